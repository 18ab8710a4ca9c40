/*
 * Shows the last used tasks and the last used projects as pages of selectable text lines, and acts
 * on the line that has the focus. LastUsedDlgC is the page both share: it keeps the lines and
 * turns ENTER or a left click into the F1 function key. The task controller fills it from the
 * wizard model and loads the selected task or starts the wizard. The project controller collects
 * the projects of the available devices, opens the selected one, or switches to its new, edit and
 * management screens. Both rely on line i showing item i of their list.
 */
#include "WYM_LastUsed.h"

#include "WYM_ConfigContainer.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_ProjectManagement.h"
#include "WYM_ProjectScreens.h"
#include "WYM_RoadApplication.h"
#include "WYM_RoadFunctions.h"
#include "WYM_SetoutMethod.h"

#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DatabaseListIterator.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_Services.h"
#include "utilkit/UTL_Command.h"

#include <algorithm>

namespace WYM {

namespace {

constexpr unsigned short TOK_TASKS_HEADER = 601;
constexpr unsigned short TOK_PROJECTS_HEADER = 395;
constexpr unsigned short LIST_TOK_NEW = 6364;
constexpr unsigned short TOK_TEMPORARY = 569;
constexpr unsigned short TOK_MANAGE = 419;
constexpr unsigned short TOK_LAST_TASK = 420;
constexpr unsigned short TOK_PROJECTS_TITLE = 532;
constexpr unsigned short TOK_PROJECTS_HELP = 533;
constexpr unsigned short TOK_DEVICE_1 = 387;
constexpr unsigned short TOK_DEVICE_2 = 386;
// A project database: job kind 0 (its sub kind: WYM_ProjectManagement.h).
constexpr long PROJECT_KIND = 0;

// The line pressed last, shared by every list dialog.
unsigned short& pressedLine()
{
    // Set by a press and cleared by the release, so a release counts only when its press hit a
    // line.
    static unsigned short line = LastUsedDlgC::NO_LINE;
    return line;
}

// SetLine and AddLine both use this, so a replaced text keeps the four-blank indent of a new one.
StringC indented(const StringC& text)
{
    StringC line;
    (void)line.Format(u"    %s", text);
    return line;
}

} // namespace

LastUsedDlgC::LastUsedDlgC(long id)
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetId(id);
    // Title and help texts are set only while there is an active configuration.
    if (ConfigContainerC::Instance()->GetActiveConfig() != nullptr) {
        SetHelpStr(GetDialogHelpStr(id));
        SetTitleStr(GetDialogTitleStr(id));
    }
    m_header = new GUI::TextCtrlC(0, 0, 0, -1, -1, StringC());
    if (id == ID_TASKS || id == ID_PROJECTS) {
        m_header->SetTextTok(id == ID_TASKS ? TOK_TASKS_HEADER : TOK_PROJECTS_HEADER, ROADS_TEXT_APP);
    }
    // A header the page refuses still belongs to this code: it is deleted, and the pointer cleared
    // so that it cannot dangle.
    if (!AddCtrlFix(m_header)) {
        delete m_header;
        m_header = nullptr;
    }
}

bool LastUsedDlgC::SetLine(unsigned short index, const StringC& text)
{
    auto* line = index < m_lines.size() ? dynamic_cast<GUI::TextCtrlC*>(m_lines[index]) : nullptr;
    if (line == nullptr) {
        return false;
    }
    line->SetTextStr(indented(text));
    return true;
}

// False once MAX_LINES is reached or the page refuses the control. The line enters m_lines only
// after the page took it, so both hold the same lines.
bool LastUsedDlgC::AddLine(const StringC& text)
{
    if (m_lines.size() >= MAX_LINES) {
        return false;
    }
    auto* line = new GUI::TextCtrlC(0, 0, 0, -1, -1, indented(text));
    (void)line->SetCtrlState(GUI::BaseCtrlC::CS_Selectable);
    if (!AddCtrl(line)) {
        delete line;
        return false;
    }
    m_lines.push_back(line);
    return true;
}

// The control leaves the page before it is deleted, so the page keeps no pointer to freed memory.
// Lines after it move down by one index.
bool LastUsedDlgC::RemoveLine(unsigned short index)
{
    if (index >= m_lines.size() || !RemoveCtrl(m_lines[index])) {
        return false;
    }
    delete m_lines[index];
    m_lines.erase(m_lines.begin() + index);
    return true;
}

// The focus is the selection; there is no separate selected index. NO_LINE is returned when the
// focus is elsewhere, for example in an empty list.
unsigned short LastUsedDlgC::GetSelectedLine() const
{
    for (std::size_t i = m_lines.size(); i-- > 0;) {
        if (m_lines[i]->HasFocus()) {
            return static_cast<unsigned short>(i);
        }
    }
    return NO_LINE;
}

void LastUsedDlgC::Fill(const std::vector<StringC>& texts, bool removeSurplus)
{
    const std::size_t shown = m_lines.size();
    std::size_t i = 0;
    for (; i < texts.size(); ++i) {
        const bool done = i < shown ? SetLine(static_cast<unsigned short>(i), texts[i]) : AddLine(texts[i]);
        if (!done) {
            break;
        }
    }
    if (removeSurplus) {
        // i stays put because each removal moves the next line to the same index. With 5 lines and
        // 2 texts, index 2 is removed three times.
        while (i < m_lines.size() && RemoveLine(static_cast<unsigned short>(i))) {
        }
    }
}

// Runs whatever F1 currently means on the desktop, so ENTER and a click do the same as the key,
// including doing nothing while it is disabled. A command takes precedence over a receiver. True
// means that one of them was called.
bool LastUsedDlgC::RunF1()
{
    const FKDef* f1 = GUI::DesktopC::Instance()->FKDefinitionGet(GUI::FK_F1);
    if (f1 == nullptr || !f1->IsEnabled()) {
        return false;
    }
    if (f1->poCommand != nullptr) {
        (void)f1->poCommand->Execute();
        return true;
    }
    if (f1->poReceiver != nullptr) {
        f1->poReceiver->OnF1Pressed();
        return true;
    }
    return false;
}

bool LastUsedDlgC::OnKeyPress(char16_t key, bool pressed)
{
    // Only the press of ENTER runs F1; its release would otherwise run it a second time.
    if (key == GUI::KEY_ENTER && pressed && RunF1()) {
        return false;
    }
    return true;
}

// The index is not checked, so it must be below the number of lines.
GUI::RectT LastUsedDlgC::LineRect(unsigned short index) const
{
    GUI::RectT rect;
    m_lines[index]->GetSize(rect);
    if (rect.Height() > 0) {
        return rect;
    }
    // Laid out as the page shows them: the header, then one line each.
    const int height = GUI::DialogC::GetDefaultCtrlHeight();
    const int top = GUI::DesktopC::BODY_TOP + (1 + index) * height;
    return GUI::RectT{0, top, 320, top + height};
}

bool LastUsedDlgC::OnMouseClick(bool left, bool pressed, const GUI::PointT& point)
{
    if (!left) {
        return true;
    }
    if (pressed) {
        // Reset first, so a press beside the lines cancels an earlier press whose release never
        // came.
        pressedLine() = NO_LINE;
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            if (LineRect(static_cast<unsigned short>(i)).Contains(point.x, point.y)) {
                pressedLine() = static_cast<unsigned short>(i);
                break;
            }
        }
        return true;
    }
    if (pressedLine() == NO_LINE) {
        return true;
    }
    // Cleared before F1 runs, because F1 may close this page or open another list that shares the
    // value. The F1 handler takes its line from the focus, not from here.
    pressedLine() = NO_LINE;
    return !RunF1();
}

// --- last-used tasks -------------------------------------------------------

LastUsedTasksControllerC::LastUsedTasksControllerC() { SetTxtApplicationId(ROADS_TEXT_APP); }

// Null when the page could not be added in OnInitController, so callers test it.
LastUsedDlgC* LastUsedTasksControllerC::Dialog() const
{
    return dynamic_cast<LastUsedDlgC*>(GetDialog(LastUsedDlgC::ID_TASKS));
}

void LastUsedTasksControllerC::OnInitController()
{
    (void)SetModel(ConfigContainerC::Instance()->GetActiveObjectWizardModel());
    auto* dialog = new LastUsedDlgC(LastUsedDlgC::ID_TASKS);
    if (!AddDialog(LastUsedDlgC::ID_TASKS, dialog, true)) {
        delete dialog;
    } else {
        (void)SetActiveDialog(LastUsedDlgC::ID_TASKS, true);
    }
    SetTitleStr(GetDialogTitleStr(LastUsedDlgC::ID_TASKS));
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F2, FKDef(0, LIST_TOK_NEW, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F4, FKDef(GetTxtApplicationId(), TOK_TEMPORARY, FKDef::FLAG_ENABLED, this));
}

void LastUsedTasksControllerC::FillTasks(bool removeSurplus)
{
    auto* wizard = dynamic_cast<ObjectWizardModelC*>(GetModel());
    LastUsedDlgC* dialog = Dialog();
    // The tasks are loaded before GetTask walks through them. If loading fails, the lines stay as
    // they are.
    if (dialog == nullptr || wizard == nullptr || !wizard->LoadAllTasks(true)) {
        return;
    }
    std::vector<StringC> names;
    StringC name;
    unsigned long id = 0;
    // The index runs from 0 until GetTask has no more. Names are kept in that order, because
    // OnF1Pressed passes the line number back as the task's index.
    for (unsigned short i = 0; wizard->GetTask(name, id, i); ++i) {
        names.push_back(name);
    }
    dialog->Fill(names, removeSurplus);
}

void LastUsedTasksControllerC::OnControllerActivated()
{
    // The lines are filled before the base class activates the page, so it starts with the current
    // tasks.
    FillTasks(true);
    GUI::ControllerC::OnControllerActivated();
}

// The wizard's screens are destroyed on each closing because StartWizard creates new ones under
// the same id. After a finished wizard the tasks are shown again without removing surplus lines;
// the next activation removes them.
void LastUsedTasksControllerC::OnActiveControllerClosed(long id, long /*code*/)
{
    (void)DestroyController(id);
    const auto* wizard = dynamic_cast<const ObjectWizardModelC*>(GetModel());
    if (wizard != nullptr && wizard->IsFinished()) {
        FillTasks(false);
    }
}

void LastUsedTasksControllerC::OnF1Pressed()
{
    auto* wizard = dynamic_cast<ObjectWizardModelC*>(GetModel());
    const LastUsedDlgC* dialog = Dialog();
    StringC name;
    unsigned long id = 0;
    // The task is looked up by line, then loaded by its id. The list closes with code 1 only when
    // both succeed; otherwise the message is shown and the list stays open.
    if (wizard != nullptr && dialog != nullptr && wizard->GetTask(name, id, dialog->GetSelectedLine()) &&
        wizard->LoadTask(id)) {
        (void)Close(1, false);
        return;
    }
    (void)ShowMessage(TITLE_TASK, MSG_TASK_NOT_LOADED, 2);
}

void LastUsedTasksControllerC::StartWizard(bool temporary)
{
    SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod();
    auto* wizard = dynamic_cast<ObjectWizardModelC*>(GetModel());
    if (method == nullptr || wizard == nullptr) {
        return;
    }
    // Set before the wizard's controller is created, so its screens find the flag in place. It is
    // the only difference between F2 and F4.
    wizard->SetTaskTemporary(temporary);
    GUI::ControllerC* start = method->CreateWizardController();
    if (start == nullptr) {
        return;
    }
    if (!AddController(ID_WIZARD, start, false)) {
        delete start;
        return;
    }
    (void)SetActiveController(ID_WIZARD, true, GUI::ParentKeysT::Hidden); // added just above: the list's keys are not the task's screens'
}

void LastUsedTasksControllerC::OnF2Pressed() { StartWizard(false); }

void LastUsedTasksControllerC::OnF4Pressed() { StartWizard(true); }

// --- last-used projects ----------------------------------------------------

LastUsedProjectsControllerC::LastUsedProjectsControllerC()
{
    SetTxtApplicationId(ROADS_TEXT_APP);
    SetTitleTok(ROADS_TEXT_APP, TOK_PROJECTS_TITLE);
    BuildList();
    // Remembered from the start and not updated later: OnActiveControllerClosed uses it to leave
    // altogether instead of returning to a list that had nothing to show.
    m_startedEmpty = m_entries.empty();
    auto* dialog = new LastUsedDlgC(LastUsedDlgC::ID_PROJECTS);
    dialog->SetHelpTok(TOK_PROJECTS_HELP);
    if (!AddDialog(DLG_LIST, dialog, true)) {
        delete dialog;
    } else {
        (void)SetActiveDialog(DLG_LIST, false);
    }
    // A screen that cannot be added is deleted, which is why later lookups with GetController are
    // tested for null.
    const auto add = [this](long id, GUI::ControllerC* screen) {
        if (!AddController(id, screen, false)) {
            delete screen;
        }
    };
    add(ID_NEW_PROJECT, new NewProjectControllerC());
    add(ID_MANAGE_PROJECTS, new ProjectManagementControllerC());
    add(ID_EDIT_PROJECT, new EditProjectControllerC());
    if (m_startedEmpty) {
        ShowScreen(ID_MANAGE_PROJECTS); // with no project listed the first screen is the project management
    }
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F2, FKDef(0, LIST_TOK_NEW, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F3, FKDef(ROADS_TEXT_APP, TOK_MANAGE, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F4, FKDef(ROADS_TEXT_APP, TOK_LAST_TASK, FKDef::FLAG_ENABLED, this));
}

LastUsedDlgC* LastUsedProjectsControllerC::Dialog() const { return dynamic_cast<LastUsedDlgC*>(GetDialog(DLG_LIST)); }

void LastUsedProjectsControllerC::BuildList()
{
    const GUI::HourGlasC busy(true);
    m_entries.clear();
    ABL::AppSystemInfoC* system = ABL::AppSystemInfoC::Instance();
    for (const auto device : {ABL::AppSystemInfoC::DEVICE_CF_CARD, ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY}) {
        // Each device is a bit in the mask of available devices; one that is not available is
        // skipped without being searched.
        if ((system->GetAvailableDevices() & static_cast<unsigned long>(device)) == 0) {
            continue;
        }
        ABL::DatabaseListIteratorC projects(device, PROJECT_KIND, PROJECT_SUB_KIND);
        // The loop below reads an entry before it advances, so an empty list must not reach it.
        if (projects.GetItemCount() == 0) {
            continue;
        }
        projects.Reset(false);
        do {
            const ODM::DbJobC job = projects.GetDbJob();
            // This value becomes lastUse, the sort key. Projects where it is zero or negative are
            // left out of the list.
            if (job.GetInterseptionCircle() > 0.0) {
                m_entries.push_back({StringC(job.GetName()), job.GetInterseptionCircle(), device,
                                     projects.GetDbDatabaseInfo()});
            }
        } while (projects.Advance());
    }
    // Largest lastUse first. The stable sort keeps the reading order for equal values: card 5,
    // memory 9, memory 5 becomes memory 9, card 5, memory 5.
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const EntryT& a, const EntryT& b) { return a.lastUse > b.lastUse; });
}

// The device in brackets tells apart projects of the same name on two devices.
StringC LastUsedProjectsControllerC::LineText(const EntryT& entry)
{
    StringC line;
    const StringC device(ROADS_TEXT_APP, entry.device == ABL::AppSystemInfoC::DEVICE_INTERNAL_MEMORY ? TOK_DEVICE_1
                                                                                                      : TOK_DEVICE_2);
    (void)line.Format(u"%s (%s)", entry.name, device);
    return line;
}

// Lines are written in the order of m_entries, which lets SelectedEntry use the line number as an
// index.
void LastUsedProjectsControllerC::ShowList()
{
    if (LastUsedDlgC* dialog = Dialog()) {
        std::vector<StringC> lines;
        for (const EntryT& entry : m_entries) {
            lines.push_back(LineText(entry));
        }
        dialog->Fill(lines, true);
    }
}

void LastUsedProjectsControllerC::ShowScreen(long id)
{
    (void)SetActiveController(id, true, GUI::ParentKeysT::Hidden); // made with the list: the list's keys are not the screen's
}

void LastUsedProjectsControllerC::OnControllerActivated()
{
    BuildList(); // a project opened or made since the last showing is listed
    ShowList();
    GUI::ControllerC::OnControllerActivated();
}

// Points into m_entries, so it is valid only until the next BuildList. NO_LINE must stay above
// every possible entry index, because the range test is what turns it into null.
const LastUsedProjectsControllerC::EntryT* LastUsedProjectsControllerC::SelectedEntry() const
{
    const LastUsedDlgC* dialog = Dialog();
    const unsigned short line = dialog != nullptr ? dialog->GetSelectedLine() : LastUsedDlgC::NO_LINE;
    return line < m_entries.size() ? &m_entries[line] : nullptr;
}

// True when the project is open and active. Otherwise, if the answer was to edit it, the model is
// copied into the edit screen, since the caller's model is a local that is gone by the time the
// screen is used.
bool LastUsedProjectsControllerC::Open(ProjectModelC& model)
{
    long answer = 0;
    if (OpenAndActivateProject(&model, &answer)) {
        return true;
    }
    auto* edit = dynamic_cast<EditProjectControllerC*>(GetController(ID_EDIT_PROJECT));
    if (answer == ANSWER_EDIT && edit != nullptr) {
        *edit->GetProjectModel() = model;
        ShowScreen(ID_EDIT_PROJECT);
    }
    return false;
}

// F1 and F4 differ only in the closing code, which tells the caller whether to go on with the last
// task. Without a selected line nothing happens, and a project that fails to open leaves the list
// open.
void LastUsedProjectsControllerC::OpenSelected(long code)
{
    const EntryT* entry = SelectedEntry();
    if (entry == nullptr) {
        return;
    }
    ProjectModelC project;
    project.SetProjectInfo(&entry->info);
    project.SetDevice(entry->device);
    if (Open(project)) {
        (void)WriteLogHeader(); // a failure was logged and shown; the project stays open
        (void)Close(code, false);
    }
}

void LastUsedProjectsControllerC::OnF1Pressed() { OpenSelected(1); }

void LastUsedProjectsControllerC::OnF4Pressed() { OpenSelected(RoadApplicationBaseC::CODE_LAST_TASK); }

void LastUsedProjectsControllerC::OnF2Pressed() { ShowScreen(ID_NEW_PROJECT); }

void LastUsedProjectsControllerC::OnF3Pressed()
{
    const EntryT* entry = SelectedEntry();
    auto* manage = dynamic_cast<ProjectManagementControllerC*>(GetController(ID_MANAGE_PROJECTS));
    if (entry == nullptr || manage == nullptr) {
        return;
    }
    ProjectModelC* model = manage->GetProjectModel();
    model->SetProjectInfo(&entry->info);
    model->SetDevice(entry->device);
    // Device and name are also given as the initial choice, so the management screen can start on
    // the project selected here.
    model->SetInitialDevice(entry->device);
    model->SetChosenName(entry->name);
    ShowScreen(ID_MANAGE_PROJECTS);
}

// Code 1 means the screen ended with a project to work with. A new or edited project still has to
// be opened here first; the management screen's closing is passed on at once. Other codes return
// to the list, or leave it when nothing is listed.
void LastUsedProjectsControllerC::OnActiveControllerClosed(long id, long code)
{
    if (code == 1) {
        if (id == ID_NEW_PROJECT || id == ID_EDIT_PROJECT) {
            auto* created = dynamic_cast<NewProjectControllerC*>(GetController(ID_NEW_PROJECT));
            auto* edit = dynamic_cast<EditProjectControllerC*>(GetController(ID_EDIT_PROJECT));
            ProjectModelC* model = id == ID_NEW_PROJECT ? (created != nullptr ? created->GetProjectModel() : nullptr)
                                                        : (edit != nullptr ? edit->GetProjectModel() : nullptr);
            long answer = 0;
            if (model != nullptr && !OpenAndActivateProject(model, &answer)) {
                if (answer == ANSWER_EDIT && edit != nullptr) {
                    // A new project's data is copied into the edit screen; after an edit, that
                    // screen's model already holds it.
                    if (id == ID_NEW_PROJECT) {
                        *edit->GetProjectModel() = *model;
                    }
                    // When the edit screen closes, this method runs again, so the user can correct
                    // and retry until the project opens or the edit is given up.
                    ShowScreen(ID_EDIT_PROJECT);
                    return;
                }
                // A new project that could not be opened leaves the list
                // open; the edit screen's failure keeps it too.
                ShowList();
                return;
            }
        }
        (void)Close(1, false);
        return;
    }
    if (m_startedEmpty) {
        (void)Close(code, false);
        return;
    }
    // Built again because the screen just closed may have changed which projects exist. An empty
    // result closes the list with code 2.
    BuildList();
    if (m_entries.empty()) {
        (void)Close(2, false);
        return;
    }
    ShowList();
}

} // namespace WYM
