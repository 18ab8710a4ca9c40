/*
 * Drives the application from screen to screen: a page where task and plane are chosen, and a flow
 * in which the code a screen closes with selects the next slot. The page fills its lines from the
 * plane model, previews the selected plane in a temporary edit model, and writes task, mode and
 * plane back once F1 has passed the check. The application object builds the controller for a
 * slot, adds it and makes it active, then waits for it to close. The plane model has to be set
 * before the base initialisation, and the job opened before the choice page is built, because that
 * page takes its database from the job.
 */
#include "REP_RefPlaneAppl.h"

#include "REP_ConfigController.h"
#include "REP_PlaneManage.h"
#include "REP_PlaneNewEdit.h"
#include "REP_PlaneNewEditModel.h"
#include "REP_ShownLine.h"
#include "REP_Survey.h"
#include "REP_Texts.h"

#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_BeginPanelController.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_GenericFeatureList.h"
#include "appframe/ABL_MsgInfo.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditCtrl.h"

#include <memory>

namespace REP {

namespace {

constexpr unsigned short CH_TITLE = 8;
constexpr unsigned short CH_TASK = 9;
constexpr unsigned short CH_POINTS = 11;
constexpr unsigned short CH_RMS = 12;
constexpr unsigned short CH_MAXIMUM = 13;
constexpr unsigned short CH_MEASURE = 27;
constexpr unsigned short CH_SCAN = 28;
constexpr unsigned short CH_HELP = 33;
constexpr unsigned short CH_THROUGH_POINT = 46;
constexpr unsigned short CH_BY_VALUE = 47;
constexpr unsigned short CH_NO_OFFSET = 48;
constexpr unsigned short CH_MODE = 51;
constexpr unsigned short CH_NEW = 52;
constexpr unsigned short CH_STORED = 53;
constexpr unsigned short CH_NO_PLANE = 54;
constexpr unsigned short CH_NOT_COMPUTED = 55;
constexpr unsigned short CH_OFFSET_KIND = 66;
constexpr unsigned short CH_COORD_TYPE = 67;
constexpr unsigned short CH_LOCAL = 38;
constexpr unsigned short CH_GRID = 39;
constexpr unsigned long MSG_NO_PLANE_STORED = 6305;
constexpr unsigned long MSG_NOT_COMPUTED = 6310;
constexpr short CH_COLON_POSITION = 150;

// Leaves the field empty for an invalid figure, so that a missing RMS is not mistaken for a real
// 0. The value is ignored in that case, which is why callers pass 0.
void showNumber(GUI::ComboLineCtrlC* line, bool valid, double value)
{
    if (valid) {
        line->GetValueInputCtrl()->SetValueStd(value);
    } else {
        line->GetValueInputCtrl()->SetEmpty();
    }
}

void showText(GUI::ComboLineCtrlC* line, const StringC& text)
{
    line->GetStringInputCtrl()->SetValueStr(text);
}

} // namespace

// The observers get their callbacks in the initialiser list but are attached at the end of the
// body, because their subjects belong to lines created further down the list. Without a plane
// model the plane line is built on a null database.
ChooseTaskAndPlaneDialogC::ChooseTaskAndPlaneDialogC(RefPlaneModelC* planeModel, GUI::ModelC* model)
    : m_model(planeModel),
      m_modeObserver(&ChooseTaskAndPlaneDialogC::OnPlaneModeChanged, this),
      m_planeObserver(&ChooseTaskAndPlaneDialogC::OnPlaneChanged, this),
      m_task(ABL::NewChoiceLine(LINE_TASK, CH_TASK,
                                ABL::AppSystemInfoC::Instance()->GetInstrumentType() == 0
                                    ? ABL::ChoiceItemsT{{CH_MEASURE, RefPlaneModelC::TASK_MEASURE},
                                                        {CH_SCAN, RefPlaneModelC::TASK_SCAN}}
                                    : ABL::ChoiceItemsT{{CH_MEASURE, RefPlaneModelC::TASK_MEASURE}},
                                TXT::APP)),
      m_mode(ABL::NewChoiceLine(LINE_MODE, CH_MODE,
                                {{CH_NEW, RefPlaneModelC::MODE_NEW}, {CH_STORED, RefPlaneModelC::MODE_STORED}},
                                TXT::APP)),
      m_plane(new PlaneComboLineCtrlC(planeModel != nullptr ? planeModel->GetJob().GetDatabase() : nullptr)),
      m_points(NewShownLine(LINE_POINTS, GUI::ComboLineCtrlC::IC_Integer, CH_POINTS)),
      m_rms(NewShownLine(LINE_RMS, GUI::ComboLineCtrlC::IC_Distance, CH_RMS)),
      m_maximum(NewShownLine(LINE_MAXIMUM, GUI::ComboLineCtrlC::IC_Distance, CH_MAXIMUM)),
      m_offset(NewShownLine(LINE_OFFSET, GUI::ComboLineCtrlC::IC_String, CH_OFFSET_KIND)),
      m_coordType(NewShownLine(LINE_COORD_TYPE, GUI::ComboLineCtrlC::IC_String, CH_COORD_TYPE))
{
    (void)SetModel(model); // a dialog takes any model
    SetTxtApplicationId(TXT::APP);
    SetTitleTok(CH_TITLE);
    SetHelpTok(CH_HELP);
    SetColonPosLong(CH_COLON_POSITION);
    m_task->SetTextTok(CH_TASK, TXT::APP);
    m_mode->SetTextTok(CH_MODE, TXT::APP);
    m_plane->SetId(LINE_PLANE);
    // The same test as in the initialiser list: on these instruments the measuring task is the
    // single choice, so there is nothing to select on the line.
    if (ABL::AppSystemInfoC::Instance()->GetInstrumentType() != 0) {
        (void)m_task->SetCtrlState(GUI::BaseCtrlC::CS_FocusUnable); // a valid state
    }
    // New lines of this page: never refused.
    (void)AddCtrl(m_task);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_mode);
    (void)InsertEmptyLineHalf();
    (void)AddCtrl(m_plane);
    (void)AddCtrl(m_points);
    (void)AddCtrl(m_rms);
    (void)AddCtrl(m_maximum);
    (void)AddCtrl(m_offset);
    (void)AddCtrl(m_coordType);
    // Attached last, so no change event raised while the page is being put together reaches the
    // handlers.
    m_modeObserver.Attach(m_mode->GetSubject());
    m_planeObserver.Attach(m_plane->GetSubject());
}

// A value outside LineT matches no case and gives null.
GUI::ComboLineCtrlC* ChooseTaskAndPlaneDialogC::GetLine(LineT line) const
{
    switch (line) {
    case LINE_TASK: return m_task;
    case LINE_MODE: return m_mode;
    case LINE_PLANE: return m_plane;
    case LINE_POINTS: return m_points;
    case LINE_RMS: return m_rms;
    case LINE_MAXIMUM: return m_maximum;
    case LINE_OFFSET: return m_offset;
    case LINE_COORD_TYPE: return m_coordType;
    }
    return nullptr;
}

// The lines are filled first, so the base initialisation already finds the model's task, mode and
// plane in them.
void ChooseTaskAndPlaneDialogC::OnInitDialog()
{
    RefreshControls();
    GUI::StandardDialogC::OnInitDialog();
}

// Copies the model's choice into the lines, the reverse of UpdateData. Selections the user has
// made since the last UpdateData are replaced.
void ChooseTaskAndPlaneDialogC::RefreshControls()
{
    if (m_model != nullptr) {
        ABL::SelectChoice(m_task, static_cast<long>(m_model->GetTask()));
        ABL::SelectChoice(m_mode, static_cast<long>(m_model->GetPlaneMode()));
        if (PlaneComboBoxCtrlC* box = m_plane->GetBox()) {
            (void)box->SetSelectedStr(m_model->GetPlaneId(), false); // a plane gone leaves the first
        }
    }
    // Called directly so that the figures and the visibility of the lines are right whether or not
    // the selections above raised an event. Both handlers ignore events other than EV_CHANGED, so
    // that is what they are given.
    OnPlaneChanged(GUI::ComboLineCtrlC::EV_CHANGED, LINE_PLANE);
    OnPlaneModeChanged(GUI::ComboLineCtrlC::EV_CHANGED, LINE_MODE);
    GUI::StandardDialogC::RefreshControls();
}

// A new plane has no figures yet, so the plane line and the five lines describing it are hidden in
// that mode; task and mode stay visible.
void ChooseTaskAndPlaneDialogC::OnPlaneModeChanged(unsigned short event, unsigned long /*parameter*/)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    const bool hidden = ABL::SelectedChoice(m_mode) == RefPlaneModelC::MODE_NEW;
    // The cast gives the braced list a single element type; with the derived pointer of m_plane
    // among base pointers the loop would not compile.
    for (GUI::ComboLineCtrlC* line : {static_cast<GUI::ComboLineCtrlC*>(m_plane), m_points, m_rms, m_maximum,
                                      m_offset, m_coordType}) {
        line->SetInvisible(hidden);
    }
}

// Shows the figures of the plane selected in the line. The work is done on a local edit model, so
// browsing through planes leaves the plane in use unchanged until UpdateData runs.
void ChooseTaskAndPlaneDialogC::OnPlaneChanged(unsigned short event, unsigned long /*parameter*/)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    ABL::GenericFeatureListIteratorC* planes = m_plane->GetIterator();
    // The lines are emptied, otherwise the figures of a plane selected earlier would remain on the
    // page.
    if (planes == nullptr || planes->IsEmpty() || m_model == nullptr) {
        showNumber(m_points, false, 0);
        showNumber(m_rms, false, 0);
        showNumber(m_maximum, false, 0);
        showText(m_offset, StringC());
        showText(m_coordType, StringC());
        return;
    }
    // The order matters: the definition is loaded, its points are refreshed, and the plane is
    // computed before the RMS and maximum are read. Check and the model's LoadPlane follow the
    // same steps.
    PlaneNewEditModelC plane(m_model->GetJob().GetDatabase());
    plane.LoadPlane(planes->GetCurrentFeatureRef());
    plane.RefreshPoints(false, true);
    PlaneC computed;
    (void)plane.ComputePlane(computed, false); // the figures tell whether it computed
    // The count is shown in any case, so a plane that did not compute still tells how many of its
    // points are enabled; RMS and maximum stay empty unless the edit model calls them valid.
    showNumber(m_points, true, plane.GetEnabledPointCount());
    showNumber(m_rms, plane.IsRmsValid(), plane.GetRms());
    showNumber(m_maximum, plane.IsMaximumValid(), plane.GetMaximum());
    // A kind that is neither point nor value is shown as no offset, so an unexpected number still
    // gets a text.
    const int32_t kind = plane.GetOffsetKind();
    const unsigned short offset = kind == PlaneNewEditModelC::OFFSET_POINT   ? CH_THROUGH_POINT
                                  : kind == PlaneNewEditModelC::OFFSET_VALUE ? CH_BY_VALUE
                                                                             : CH_NO_OFFSET;
    showText(m_offset, StringC(TXT::APP, offset));
    // Only 0 reads as local. Type 1, the default of the plane's settings record, therefore shows
    // as grid.
    showText(m_coordType, StringC(TXT::APP, plane.GetCoordType() != 0 ? CH_GRID : CH_LOCAL));
}

// Writes the page's choice into the model, which the application reads after the page has closed.
void ChooseTaskAndPlaneDialogC::UpdateData()
{
    if (m_model == nullptr) {
        return;
    }
    m_model->SetTask(static_cast<unsigned long>(ABL::SelectedChoice(m_task)));
    m_model->SetPlaneMode(static_cast<unsigned long>(ABL::SelectedChoice(m_mode)));
    ABL::GenericFeatureListIteratorC* planes = m_plane->GetIterator();
    // The mode tested is the one stored just above. In new mode the plane in use stays as it is;
    // the plane defined next is loaded when its editor closes with continue.
    if (m_model->GetPlaneMode() == RefPlaneModelC::MODE_STORED && planes != nullptr && !planes->IsEmpty()) {
        (void)m_model->LoadPlane(planes->GetCurrentFeatureRef()); // a plane that does not compute is edited
    }
}

// Decides the closing code and leaves the model untouched, so staying on the page has no side
// effect. New mode is answered first because it needs neither a model nor a stored plane.
long ChooseTaskAndPlaneDialogC::Check()
{
    if (ABL::SelectedChoice(m_mode) == RefPlaneModelC::MODE_NEW) {
        return RESULT_NEW_PLANE;
    }
    if (m_model == nullptr) {
        return RESULT_STAY;
    }
    ABL::GenericFeatureListIteratorC* planes = m_plane->GetIterator();
    if (planes == nullptr || planes->IsEmpty()) {
        // Yes leads to the new plane screen although the mode line still says stored; UpdateData
        // then finds an empty list and loads nothing. Any other answer keeps the user on the page.
        if (ABL::ShowMessageBox(BOX::INFO, MSG_NO_PLANE_STORED, ABL::MsgInfoC(TXT::APP, CH_NO_PLANE), BOX::MASK_YES_NO) ==
            BOX::YES) {
            return RESULT_NEW_PLANE;
        }
        (void)SetFocusCtrl(m_plane); // a line of this page
        return RESULT_STAY;
    }
    PlaneNewEditModelC plane(m_model->GetJob().GetDatabase());
    plane.LoadPlane(planes->GetCurrentFeatureRef());
    plane.RefreshPoints(false, true);
    PlaneC computed;
    // A plane that does not compute cannot be measured to, so the flow goes to its editor with
    // code 1004. UpdateData still hands this plane to LoadPlane, which keeps the reference before
    // it computes, and so the editor opens on the right plane.
    if (!plane.ComputePlane(computed, false)) {
        (void)ABL::ShowMessageBox(BOX::INFO, MSG_NOT_COMPUTED, ABL::MsgInfoC(TXT::APP, CH_NOT_COMPUTED),
                                  BOX::MASK_CONT); // acknowledged only
        return RESULT_EDIT_CHOSEN;
    }
    return RESULT_CONTINUE;
}

ChooseTaskAndPlaneControllerC::ChooseTaskAndPlaneControllerC(RefPlaneModelC* planeModel, GUI::ModelC* model)
    : m_dialog(new ChooseTaskAndPlaneDialogC(planeModel, model))
{
    (void)SetModel(model); // a controller takes any model
    SetTxtApplicationId(TXT::APP);
    if (AddDialog(DLG_CHOOSE, m_dialog)) {
        (void)SetActiveDialog(DLG_CHOOSE, false); // added just above
    }
    // F1 is enabled from the start and not tied to a stored plane being there; what is missing is
    // found by Check when the key is pressed.
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::COMMON, TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF2, FKDef(TXT::COMMON, TXT::CONF, FKDef::FLAG_ENABLED, this));
}

// Check comes first so that a refused choice changes nothing, and UpdateData comes before Close
// because the application reads the task and plane on closing. With measuring and a stored plane
// that computes, Check gives 1, the model is updated, and the application moves on to slot 5.
void ChooseTaskAndPlaneControllerC::OnF1Pressed()
{
    const long result = m_dialog->Check();
    if (result == RESULT_STAY) {
        return;
    }
    m_dialog->UpdateData();
    (void)Close(result, false);
}

void ChooseTaskAndPlaneControllerC::OnSHF2Pressed()
{
    // The settings controller is made on the first press and destroyed when it closes, so the next
    // press builds another one.
    if (GetController(SUB_CONFIG) == nullptr) {
        auto* config = new ConfigControllerC;
        // A controller that was not accepted still belongs to this method and has to be deleted
        // here.
        if (!AddController(SUB_CONFIG, config, false)) {
            delete config;
            return;
        }
    }
    // Present; the settings screen has keys of its own: the choice's are not offered on it.
    (void)SetActiveController(SUB_CONFIG, true, GUI::ParentKeysT::Hidden);
}

// The figures are updated through OnPlaneChanged and not through RefreshControls, which would put
// the model's task, mode and plane back over what the user has selected since.
void ChooseTaskAndPlaneControllerC::OnActiveControllerClosed(long id, long /*code*/)
{
    (void)DestroyController(id); // the settings, or a chooser of a line
    m_dialog->OnPlaneChanged(GUI::ComboLineCtrlC::EV_CHANGED, ChooseTaskAndPlaneDialogC::LINE_PLANE); // planes may have changed
    (void)SetActiveDialog(DLG_CHOOSE, true);
}

RefPlaneApplC::RefPlaneApplC()
{
    SetTxtApplicationId(TXT::APP);
    SetApplicationNumber(APPLICATION_NUMBER);
    SetCaptionTok(TXT::CAPTION);
}

// The GPS variant sets its model through the survey model, so this cast finds the plane model only
// while both are parts of one object. The result is null for any other model, and callers have to
// test it.
RefPlaneModelC* RefPlaneApplC::GetPlaneModel() const
{
    return dynamic_cast<RefPlaneModelC*>(GetModel());
}

// There are two ways to start. With a begin panel the job is opened later, when the panel closes
// with continue; without one it is opened here, before the choice page asks the job for its
// database.
void RefPlaneApplC::OnInitApplication()
{
    GUI::ApplicationC::OnInitApplication();
    if (ABL::SystemStateC::Instance()->ShowBeginPanel(this)) {
        (void)ActivateController(SLOT_BEGIN_PANEL, false); // without a panel nothing is shown
        return;
    }
    if (RefPlaneModelC* model = GetPlaneModel()) {
        (void)model->GetJob().Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    }
    (void)ActivateController(SLOT_CHOOSE, false);
}

// Fills the slot if it is empty and makes its controller active. True does not mean that a screen
// is shown: an id without a controller also returns true, so a caller that needs to know has to
// ask GetController.
bool RefPlaneApplC::ActivateController(long id, bool show)
{
    RefPlaneModelC* model = GetPlaneModel();
    // A rebuilt screen takes the database and plane the model holds now. The begin panel, id 0, is
    // outside the range and is kept.
    if (id >= SLOT_CHOOSE && id <= SLOT_SCAN) {
        (void)DestroyController(id); // rebuilt each time; none is no failure
    }
    if (GetController(id) == nullptr) {
        std::unique_ptr<GUI::ControllerC> made;
        ODM::DbDatabaseC* database = model != nullptr ? model->GetJob().GetDatabase() : nullptr;
        switch (id) {
        case SLOT_BEGIN_PANEL: {
            made.reset(ABL::ControllerFactoryContainerC::Instance()->CreateController(BEGIN_PANEL_CONTROLLER));
            // If the factory delivers nothing or a controller of another type, the slot stays
            // empty and the unique_ptr frees what was made.
            auto* panel = dynamic_cast<ABL::BeginPanelControllerC*>(made.get());
            if (panel == nullptr) {
                return false;
            }
            panel->SetTxtApplicationId(TXT::APP);
            panel->SetTitleTok(TXT::APP, TXT::BEGIN_PANEL_TITLE);
            panel->ModifyConfig(ABL::BeginPanelControllerC::CI_CODES, 0);
            (void)panel->AddConfigPanelController(new ConfigControllerC); // the first: taken
            break;
        }
        case SLOT_CHOOSE: made = std::make_unique<ChooseTaskAndPlaneControllerC>(model, GetModel()); break;
        case SLOT_NEW: made = std::make_unique<PlaneNewEditTabbedControllerC>(database, nullptr); break;
        // Both slots build the same editor on the plane in use; they differ in where closing
        // leads, slot 3 to measuring and slot 4 to the choice. The address passed is that of a
        // local, valid only while the constructor runs.
        case SLOT_EDIT_MEASURING:
        case SLOT_EDIT_CHOICE: {
            const ODM::DbFeatureRefC plane = model != nullptr ? model->GetPlaneRef() : ODM::DbFeatureRefC();
            made = std::make_unique<PlaneNewEditTabbedControllerC>(database, &plane);
            break;
        }
        case SLOT_MEASURE: made.reset(CreateSurveyController()); break;
        case SLOT_SCAN: made.reset(CreateScanController()); break;
        default: break;
        }
        // Null is tested before AddController sees the pointer. A controller that is refused is
        // still held by the unique_ptr and is freed on return.
        if (made == nullptr || !AddController(id, made.get(), false)) {
            return true; // nothing to show for this id
        }
        (void)made.release(); // the slot's now
    }
    (void)SetActiveController(id, show); // present
    return true;
}

// The id tells which screen closed and the code how. For a new plane to measure to, the choice
// closes with 1003 and slot 2 follows; its editor closes with 1, the plane is loaded and slot 5
// follows; code 1001 from there opens slot 3, which returns to slot 5.
void RefPlaneApplC::OnActiveControllerClosed(long id, long code)
{
    RefPlaneModelC* model = GetPlaneModel();
    if (model == nullptr) {
        return;
    }
    // Tested ahead of the slots, so quitting works the same from each screen.
    if (code == RESULT_QUIT) {
        (void)Close(RESULT_QUIT, false); // an application closes unasked
        return;
    }
    // A task that is neither measuring nor scanning leads to the slot given by the caller, which
    // is the screen that has just closed.
    const auto byTask = [&](long otherwise) {
        const unsigned long task = model->GetTask();
        return task == RefPlaneModelC::TASK_MEASURE ? SLOT_MEASURE
               : task == RefPlaneModelC::TASK_SCAN  ? SLOT_SCAN
                                                    : otherwise;
    };
    // The closed editor is still in its slot here, so its plane can be read from it. False means
    // there is no editor to read, and the callers then leave without changing the screen.
    const auto loadEdited = [&]() {
        auto* editor = dynamic_cast<PlaneNewEditTabbedControllerC*>(GetController(id));
        if (editor == nullptr || editor->GetPlaneModel() == nullptr) {
            return false;
        }
        (void)model->LoadPlane(editor->GetPlaneModel()->GetPlaneRef()); // one that does not compute is edited again
        return true;
    };
    // Each case below either sets a slot or returns, so -1 does not reach ActivateController.
    long next = -1;
    switch (id) {
    case SLOT_BEGIN_PANEL:
        if (code != RESULT_CONTINUE) {
            (void)Close(code, false);
            return;
        }
        (void)model->GetJob().Open(ABL::JobHelperC::USAGE_MEAS_JOB);
        next = SLOT_CHOOSE;
        break;
    case SLOT_CHOOSE:
        if (code == RESULT_NEW_PLANE) {
            next = SLOT_NEW;
        } else if (code == RESULT_EDIT_CHOSEN) {
            next = SLOT_EDIT_CHOICE;
        } else if (code == RESULT_CONTINUE) {
            // The page has already stored the task in the model, which is what byTask reads.
            next = byTask(SLOT_CHOOSE);
        } else if (GetController(SLOT_BEGIN_PANEL) == nullptr) {
            (void)Close(code, false);
            return;
        } else {
            // The screens go before the job is closed, since the choice page has a plane line
            // built on the job's database pointer.
            for (long slot : {SLOT_CHOOSE, SLOT_NEW, SLOT_EDIT_MEASURING, SLOT_MEASURE, SLOT_SCAN}) {
                (void)DestroyController(slot); // those there
            }
            model->GetJob().Close();
            next = SLOT_BEGIN_PANEL;
        }
        break;
    case SLOT_NEW:
        // Only continue takes over the new plane; any other code returns to the choice with the
        // model's plane unchanged.
        if (code == RESULT_CONTINUE) {
            if (!loadEdited()) {
                return;
            }
            next = byTask(SLOT_NEW);
        } else {
            next = SLOT_CHOOSE;
        }
        break;
    case SLOT_EDIT_MEASURING:
        // Loaded whatever the closing code is, so that the measuring screen works with the plane
        // as the database holds it now.
        if (!loadEdited()) {
            return;
        }
        next = SLOT_MEASURE;
        break;
    // Nothing is loaded here: the rebuilt choice page computes its selected plane again, and F1
    // loads it.
    case SLOT_EDIT_CHOICE: next = SLOT_CHOOSE; break;
    case SLOT_MEASURE: next = code == RESULT_EDIT_CURRENT ? SLOT_EDIT_MEASURING : SLOT_CHOOSE; break;
    case SLOT_SCAN: next = SLOT_CHOOSE; break;
    default: (void)Close(code, false); return;
    }
    (void)ActivateController(next, true);
    // The choice itself is left out of the test, so a choice page that could not be made is not
    // tried a second time.
    if (GetController(next) == nullptr && next != SLOT_CHOOSE) {
        // No screen for it (the scan task has none): back to the choice
        // rather than an application with nothing shown.
        (void)ActivateController(SLOT_CHOOSE, true);
    }
}

namespace GPS {

// The model has to be in place before the base runs. Otherwise GetPlaneModel gives null there, the
// job is not opened and the choice page is built without a model.
void RefPlaneApplC::OnInitApplication()
{
    auto* model = new GPS::RefPlaneModelC;
    (void)SetModel(model->GetSurveyModel()); // a handler takes any model
    REP::RefPlaneApplC::OnInitApplication();
}

// Null leaves the measuring slot empty, and the flow then returns to the choice.
GUI::ControllerC* RefPlaneApplC::CreateSurveyController()
{
    auto* model = dynamic_cast<GPS::RefPlaneModelC*>(GetPlaneModel());
    return model != nullptr ? new GPS::SurveyControllerC(model) : nullptr;
}

} // namespace GPS

} // namespace REP
