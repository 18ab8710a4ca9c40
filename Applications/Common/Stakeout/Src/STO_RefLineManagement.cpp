/*
 * Runs the screen that lists a job's reference lines or arcs and starts defining, renaming and
 * deleting them. The controller makes sure there is a model and builds the dialog from it; the
 * dialog builds the list and, once activated, puts the list's iterator into the model. The
 * function keys read that shared pointer to learn whether an element is selected, so it has to be
 * set before they are refreshed. F2 and F3 open a child screen, and its closing leads back here,
 * where the list is read again and the child destroyed.
 */
#include "STO_RefLineManagement.h"

#include "STO_DbErrorReport.h"
#include "STO_RefLineNewEditModel.h"
#include "STO_RefLineNewEditScreen.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_MessageDialog.h"

namespace STO {

namespace {

constexpr unsigned short REF_LINE_MANAGEMENT_TEXT_APP = 10005;
constexpr unsigned short TOK_TITLE_LINES = 201;
constexpr unsigned short TOK_TITLE_ARCS = 202;
constexpr unsigned short TOK_HELP_LINES = 199;
constexpr unsigned short TOK_HELP_ARCS = 200;
constexpr unsigned short TOK_COLUMN_NAME = 5540;
constexpr unsigned short TOK_COLUMN_DATE = 6404;
constexpr unsigned short TOK_KIND_LINE = 5731;
constexpr unsigned short TOK_KIND_ARC = 203;
constexpr unsigned short TOK_KEY_CONTINUE = 6225;
constexpr unsigned short TOK_KEY_NEW = 6364;
constexpr unsigned short TOK_KEY_EDIT = 6365;
constexpr unsigned short TOK_KEY_DELETE = 6500;
constexpr unsigned long MSG_CONFIRM_DELETE = 67;
constexpr short COLUMN_WIDTH = 153;
// The list's subject: a row was accepted (ENTER).
constexpr unsigned short EVENT_ACCEPTED = 2;

} // namespace

// `model` must not be null: it is used unchecked for the kind, the mode and the database. In
// chooser mode the list gets a copy of the selection line's iterator, with the same features and
// position. The list disposes of its iterator when it goes, so the line's own must not be handed
// to it.
ManageReferenceDlgC::ManageReferenceDlgC(ManageReferenceModelC* model)
    : m_listObserver(&ManageReferenceDlgC::OnListEvent, this)
{
    SetTxtApplicationId(REF_LINE_MANAGEMENT_TEXT_APP);
    (void)SetModel(model); // a dialog takes any model
    const ManageKindT kind = model->GetManageKind();
    SetHelpTok(kind == MK_ARCS ? TOK_HELP_ARCS : TOK_HELP_LINES);
    // A chooser's list starts where its selection line stands; the line
    // takes the chosen element over when the chooser is left with F1.
    ManageReferenceListIteratorC* start = model->GetInComboBoxMode() && model->GetIterator() != nullptr
                                              ? new ManageReferenceListIteratorC(*model->GetIterator())
                                              : nullptr;
    // Copied as a string, because GetElementStr answers a reference into the iterator, which
    // belongs to the list from the next statement on. It is empty outside chooser mode and for an
    // empty list, and then nothing is preselected below.
    const StringC startName = start != nullptr ? start->GetElementStr() : StringC();
    m_list = new ManageReferenceListCtrlC(kind, model->GetDatabase(), start);
    GUI::ListConfigColsC columns;
    (void)columns.AddCol(COLUMN_WIDTH, GUI::ListConfigColsC::AL_LEFT, ManageReferenceListCtrlC::COL_NAME);
    (void)columns.AddCol(COLUMN_WIDTH, GUI::ListConfigColsC::AL_RIGHT, ManageReferenceListCtrlC::COL_DATE);
    (void)m_list->AddColConfig(columns, true);
    (void)m_list->SetConfig(0); // the configuration just added
    m_list->AddColTok(TOK_COLUMN_NAME, REF_LINE_MANAGEMENT_TEXT_APP, ManageReferenceListCtrlC::COL_NAME);
    m_list->AddColTok(TOK_COLUMN_DATE, REF_LINE_MANAGEMENT_TEXT_APP, ManageReferenceListCtrlC::COL_DATE);
    m_list->SetSearchMode(true);
    (void)AddTable(m_list); // the table's only list
    m_listObserver.Attach(m_list->GetSubject());
    if (!startName.IsEmpty()) {
        (void)m_list->SetSelectedStr(startName, false); // it is in the list it came from
    }
}

ManageReferenceDlgC::~ManageReferenceDlgC()
{
    // Detached first, so that no list event reaches a dialog that is being destroyed.
    m_listObserver.Detach();
    // Clears the model's pointer only if it is this list's iterator. A dialog that was never
    // activated leaves the selection line's iterator in the model; that one lives on and stays
    // set.
    if (ManageReferenceModelC* model = Model(); model != nullptr && model->GetIterator() == m_list->GetIterator()) {
        model->SetIterator(nullptr); // the list takes its iterator along
    }
}

void ManageReferenceDlgC::OnDialogActivated()
{
    if (ManageReferenceModelC* model = Model()) {
        // From here on the model answers the list's iterator in place of the selection line's, so
        // the controller's key handlers see the row selected on the screen.
        model->SetIterator(m_list->GetReferenceIterator());
    }
    GUI::TableDialogC::OnDialogActivated();
}

void ManageReferenceDlgC::OnListEvent(unsigned short event, unsigned long)
{
    if (event != EVENT_ACCEPTED) {
        return;
    }
    // Under an owner of another type, ENTER does nothing.
    if (auto* controller = dynamic_cast<ManageReferenceControllerC*>(GetOwner())) {
        controller->OnF1Pressed(); // ENTER on a row is F1
    }
}

ManageReferenceControllerC::~ManageReferenceControllerC() = default;

void ManageReferenceControllerC::OnInitController()
{
    SetTxtApplicationId(REF_LINE_MANAGEMENT_TEXT_APP);
    // A model made here has the defaults: lines, no database and no chooser mode. The list then
    // stays empty and F3 and F4 stay hidden.
    if (GetReferenceModel() == nullptr) {
        (void)SetModel(new ManageReferenceModelC()); // a controller takes any model
    }
    ManageReferenceModelC* model = GetReferenceModel();
    SetTitleTok(REF_LINE_MANAGEMENT_TEXT_APP, model->GetManageKind() == MK_ARCS ? TOK_TITLE_ARCS : TOK_TITLE_LINES);
    SetFunctionKey(GUI::FK_F1, GUI::FKDef(REF_LINE_MANAGEMENT_TEXT_APP, TOK_KEY_CONTINUE, GUI::FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F2, GUI::FKDef(REF_LINE_MANAGEMENT_TEXT_APP, TOK_KEY_NEW, GUI::FKDef::FLAG_ENABLED, this));
    m_dialog = new ManageReferenceDlgC(model);
    (void)AddDialog(DIALOG_LIST, m_dialog, true); // the controller's only dialog
    (void)SetActiveDialog(DIALOG_LIST, true);     // added just above
    // Comes after the activation, because F3 and F4 depend on the iterator that OnDialogActivated
    // puts into the model.
    RefreshFunctionKeys();
}

// Has to run after everything that can fill or empty the list: the start, a deletion and the
// return from a child screen. A missing iterator counts as an empty list.
void ManageReferenceControllerC::RefreshFunctionKeys()
{
    const ManageReferenceModelC* model = GetReferenceModel();
    const ManageReferenceListIteratorC* iterator = model != nullptr ? model->GetIterator() : nullptr;
    if (iterator != nullptr && !iterator->IsEmpty()) {
        SetFunctionKey(GUI::FK_F3, GUI::FKDef(REF_LINE_MANAGEMENT_TEXT_APP, TOK_KEY_EDIT, GUI::FKDef::FLAG_ENABLED, this));
        SetFunctionKey(GUI::FK_F4, GUI::FKDef(REF_LINE_MANAGEMENT_TEXT_APP, TOK_KEY_DELETE, GUI::FKDef::FLAG_ENABLED, this));
    } else {
        HideFunctionKey(GUI::FK_F3);
        HideFunctionKey(GUI::FK_F4);
    }
    ActivateFunctionKeys();
}

// Nothing is handed over here: a chooser's result is the element on which the model's iterator
// stands, and the model keeps that iterator until the dialog is destroyed.
void ManageReferenceControllerC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // a screen closed already has nothing left to do
}

void ManageReferenceControllerC::OpenNewEdit(ChildT id, bool newMode)
{
    ManageReferenceModelC* model = GetReferenceModel();
    ManageReferenceListCtrlC* list = List();
    // A reference to the member itself, so the assignment below sets m_new or m_edit. If that
    // child is already open, no second one is built and the existing one is just activated.
    ManageReferenceNewEditControllerC*& open = id == CONTROLLER_NEW ? m_new : m_edit;
    if (open == nullptr && model != nullptr && list != nullptr) {
        auto* definition = new ManageReferenceNewEditModelC();
        definition->SetNewMode(newMode);
        definition->SetDatabase(model->GetDatabase());
        definition->SetManageKind(model->GetManageKind());
        if (newMode) {
            // The text typed into the list's search becomes the proposed name, so a search that
            // found nothing can go straight on to a new object.
            definition->SetNameForNew(list->GetSearchStr());
        } else if (const ManageReferenceListIteratorC* iterator = list->GetReferenceIterator()) {
            definition->SetFeatureRef(iterator->GetCurrentFeatureRef());
        }
        auto* screen = new ManageReferenceNewEditControllerC(definition);
        // A screen that could not be added has no other owner and is deleted here. The member is
        // set after success alone, so it never points to a deleted screen.
        if (!AddController(id, screen)) {
            delete screen;
            return;
        }
        open = screen;
    }
    (void)SetActiveController(id, true); // none open: nothing to show
}

void ManageReferenceControllerC::OnF2Pressed()
{
    OpenNewEdit(CONTROLLER_NEW, true);
}

void ManageReferenceControllerC::OnF3Pressed()
{
    // Checks the selection itself and does not rely on the key being hidden; without an element
    // the edit screen would get a null feature reference.
    const ManageReferenceModelC* model = GetReferenceModel();
    if (model != nullptr && model->GetIterator() != nullptr && !model->GetIterator()->IsEmpty()) {
        OpenNewEdit(CONTROLLER_EDIT, false);
    }
}

void ManageReferenceControllerC::OnF4Pressed()
{
    ManageReferenceListCtrlC* list = List();
    const ManageReferenceModelC* model = GetReferenceModel();
    if (model == nullptr || list == nullptr || model->GetIterator() == nullptr || model->GetIterator()->IsEmpty()) {
        return;
    }
    const StringC kind(REF_LINE_MANAGEMENT_TEXT_APP, model->GetManageKind() == MK_ARCS ? TOK_KIND_ARC : TOK_KIND_LINE);
    const StringC text = kind + StringC(u" ") + model->GetIterator()->GetElementStr();
    // Any answer other than yes, such as closing the question, leaves the object in the job.
    if (ABL::ShowMessage(ABL::MsgDefC(MSG_CONFIRM_DELETE, 0, text)) != GUI::MessageDialogC::MBR_YES) {
        return;
    }
    (void)list->DeleteSelectedItem(); // a failure is reported by the iterator and leaves the list as it was
    // Deleting the last element has to take F3 and F4 away.
    RefreshFunctionKeys();
}

// Handles the end of the new and edit screens; other children go to the base class. After the
// continue key the list is read again and the stored object selected. After any other code the
// list keeps its contents and selection. In both cases the child is destroyed.
void ManageReferenceControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id != CONTROLLER_NEW && id != CONTROLLER_EDIT) {
        GUI::ControllerC::OnActiveControllerClosed(id, code);
        return;
    }
    ManageReferenceNewEditControllerC*& open = id == CONTROLLER_NEW ? m_new : m_edit;
    ManageReferenceListCtrlC* list = List();
    if (code == GUI::EC_KEY_CONT && open != nullptr && list != nullptr) {
        const ManageReferenceNewEditModelC* definition = open->GetReferenceModel();
        const ODM::DbFeatureC* stored = definition != nullptr ? definition->GetFeature() : nullptr;
        // The name is copied now, because the feature is reached through the child's model and the
        // child is destroyed below.
        const StringC name = stored != nullptr ? StringC(stored->GetFeatureId()) : StringC();
        if (ManageReferenceListIteratorC* iterator = list->GetReferenceIterator()) {
            // The iterator is read again before the list redraws from it and looks for the name. A
            // new object is not among the old references, and a renamed one may have moved: A1
            // renamed to Z9 goes behind B2.
            iterator->Refresh();
        }
        list->Refresh(false);
        (void)list->SetSelectedStr(name, false); // a name the list lacks leaves the first one selected
    }
    if (open != nullptr) {
        (void)DestroyController(id); // it is this controller's child
        // Without this, the next F2 or F3 would take the destroyed screen for an open one and
        // build no new one.
        open = nullptr;
    }
    // The first object stored in an empty job makes F3 and F4 appear here.
    RefreshFunctionKeys();
}

} // namespace STO
