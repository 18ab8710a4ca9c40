/*
 * Shows the stored reference planes in a list where the user picks, creates, edits or deletes one,
 * and gives other dialogs a box that opens this list. The box hands its iterator to the screen,
 * which works on a clone. New and edit open the tabbed editor as a child; when that closes after
 * storing, the list is read again and stands on the stored name. When the screen itself closes,
 * the box refreshes its own iterator and selects by name, so a plane's name is what carries the
 * choice from one iterator to the other.
 */
#include "REP_PlaneManage.h"

#include "REP_PlaneNewEdit.h"
#include "REP_PlaneNewEditModel.h"
#include "REP_Texts.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "GMP_Multipoint.h"
#include "appframe/ABL_DBErrorMsgInfo.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_EditTime.h"
#include "utilkit/UTL_LogManagement.h"

namespace REP {

namespace {

// A text number counts only together with its catalogue. The name, date and time headings and the
// three keys are used with TXT::COMMON; LIST_POINTS, the title, DELETE_TEXT and LINE_PLANE are
// used with TXT::APP.
constexpr unsigned short LIST_NAME = 5540;
constexpr unsigned short LIST_DATE = 6404;
constexpr unsigned short LIST_TIME = 6399;
constexpr unsigned short LIST_POINTS = 65;
constexpr unsigned short MANAGE_TITLE = 14;
constexpr unsigned short MANAGE_HELP = 34;
constexpr unsigned short KEY_NEW = 6364;
constexpr unsigned short KEY_EDIT = 6365;
constexpr unsigned short KEY_DELETE = 6500;
constexpr unsigned short DELETE_TEXT = 57;
constexpr unsigned short LINE_PLANE = 10;
constexpr unsigned long MSG_DELETE = 67;
constexpr unsigned long MSG_JOB_ERROR = 9997;
constexpr short COLUMN_WIDTH = 153;
constexpr unsigned long LEVEL_TRACE = 100;
constexpr const char* MANAGE_SOURCE = "\\ProjectDir\\Applications\\Common\\RefPlane\\Src\\REP_PlaneManage";

} // namespace

PlaneListCtrlC::PlaneListCtrlC(ODM::DbDatabaseC* database, ABL::GenericFeatureListIteratorC* iterator)
    : ABL::GenericFeatureListCtrlC(PlaneNewEditModelC::FEATURE_TYPE, database, iterator)
{
    AddColTok(LIST_NAME, TXT::COMMON, COL_NAME);
    AddColTok(LIST_DATE, TXT::COMMON, COL_DATE);
    AddColTok(LIST_TIME, TXT::COMMON, COL_TIME);
    AddColTok(LIST_POINTS, TXT::APP, COL_POINTS);
    // Each pass adds one view of two columns: name with date, then name with time, then name with
    // point count. The order matters, because configuration 0, chosen after the loop, is the first
    // one added.
    for (long second : {COL_DATE, COL_TIME, COL_POINTS}) {
        GUI::ListConfigColsC config;
        (void)config.AddCol(COLUMN_WIDTH, GUI::ListConfigColsC::AL_LEFT, COL_NAME); // a fresh configuration
        (void)config.AddCol(COLUMN_WIDTH, GUI::ListConfigColsC::AL_RIGHT, second);
        (void)AddColConfig(config);
    }
    (void)SetConfig(0); // added above
}

// Fills one row from the feature the iterator stands on. A database error is logged and shown, yet
// the row still counts as present and keeps the cells set before the error; a wrong iterator, a
// null row or a missing feature gives false.
bool PlaneListCtrlC::GetRow(GUI::ListIteratorC* iterator, GUI::RowC* row)
{
    auto* features = dynamic_cast<ABL::GenericFeatureListIteratorC*>(iterator);
    if (features == nullptr || row == nullptr) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        const ODM::DbFeatureC* feature = features->GetCurrentFeature();
        if (feature == nullptr) {
            return false;
        }
        (void)row->SetCellStr(COL_NAME, StringC(feature->GetFeatureId())); // a fresh row takes every column
        (void)row->SetCellStr(COL_DATE, GUI::EditDateCtrlC::Date2String(feature->GetCreationTime(), false));
        (void)row->SetCellStr(COL_TIME, GUI::EditTimeCtrlC::Time2String(feature->GetCreationTime(), false));
        // The number of enabled points is not read from the feature itself, so a temporary model
        // loads the plane for this row. Without a multipoint the cell stays unset instead of
        // showing 0.
        PlaneNewEditModelC plane(features->GetDatabase());
        plane.LoadPlane(features->GetCurrentFeatureRef());
        if (plane.GetMultipoint() != nullptr) {
            StringC count;
            (void)count.Format(u"%d", static_cast<long>(plane.GetEnabledPointCount()));
            (void)row->SetCellStr(COL_POINTS, count);
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log(MANAGE_SOURCE, 140, LEVEL_TRACE, "Exception catched (%d)\n",
                                 static_cast<int>(error.GetKind()));
        UTL::LogManagementC::Log(MANAGE_SOURCE, 141, LEVEL_TRACE, "Error string: (%s)\n", error.what());
        (void)ABL::ShowMessageBox(BOX::ERROR, MSG_JOB_ERROR, ABL::DBErrorMsgInfoC(error)); // acknowledged only
    }
    return true;
}

// The list gets a clone of the iterator, so moving through this screen does not move the caller's
// own position. That is what lets the box go back to its earlier plane after ESC.
PlaneManageControllerC::PlaneManageControllerC(const ABL::GenericFeatureListIteratorC& iterator)
    : m_list(new PlaneListCtrlC(iterator.GetDatabase(),
                                static_cast<ABL::GenericFeatureListIteratorC*>(iterator.Clone()))),
      m_listObserver(&PlaneManageControllerC::OnListEvent, this)
{
    SetTxtApplicationId(TXT::APP);
    SetTitleTok(TXT::APP, MANAGE_TITLE);
    auto* table = new GUI::TableDialogC;
    table->SetTxtApplicationId(TXT::APP);
    table->SetHelpTok(MANAGE_HELP);
    (void)table->AddTable(m_list); // the table's first list
    if (AddDialog(DLG_LIST, table)) {
        (void)SetActiveDialog(DLG_LIST, false); // added just above
    }
    m_listObserver.Attach(m_list->GetSubject());
    SetFunctionKey(GUI::FK_F1, FKDef(TXT::COMMON, TXT::CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_F2, FKDef(TXT::COMMON, KEY_NEW, FKDef::FLAG_ENABLED, this));
    UpdateKeys();
}

// The plane box reads this after the screen has closed, so the list must still exist at that
// moment.
StringC PlaneManageControllerC::GetCurrentName() const
{
    ABL::GenericFeatureListIteratorC* features = m_list->GetFeatureIterator();
    return features == nullptr ? StringC() : features->GetElementStr();
}

// Edit and delete need a plane to act on, so both keys disappear while the list is empty. Call
// this after every change to the list's content; the constructor, the delete key and the closing
// editor do.
void PlaneManageControllerC::UpdateKeys()
{
    ABL::GenericFeatureListIteratorC* features = m_list->GetFeatureIterator();
    if (features == nullptr || features->IsEmpty()) {
        HideFunctionKey(GUI::FK_F3);
        HideFunctionKey(GUI::FK_F4);
    } else {
        SetFunctionKey(GUI::FK_F3, FKDef(TXT::COMMON, KEY_EDIT, FKDef::FLAG_ENABLED, this));
        SetFunctionKey(GUI::FK_F4, FKDef(TXT::COMMON, KEY_DELETE, FKDef::FLAG_ENABLED, this));
    }
    ActivateFunctionKeys();
}

void PlaneManageControllerC::OnListEvent(unsigned short event, unsigned long /*row*/)
{
    if (event == GUI::ListMultiColCtrlC::EV_ACCEPTED) {
        (void)Close(GUI::EC_KEY_CONT, false); // a row chosen
    }
}

void PlaneManageControllerC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false);
}

void PlaneManageControllerC::OnF2Pressed()
{
    (void)DestroyController(SUB_NEW); // a left-over one goes
    // The null plane makes the editor start a new one.
    auto* editor = new PlaneNewEditTabbedControllerC(m_list->GetFeatureIterator()->GetDatabase(), nullptr);
    // A refused controller has not become a child, so it is still owned here and must be deleted.
    if (!AddController(SUB_NEW, editor, false)) {
        delete editor;
        return;
    }
    // Added just above; the list's keys (new, edit, delete) do not act on the editor.
    (void)SetActiveController(SUB_NEW, true, GUI::ParentKeysT::Hidden); // added just above
}

void PlaneManageControllerC::OnF3Pressed()
{
    ABL::GenericFeatureListIteratorC* features = m_list->GetFeatureIterator();
    if (features == nullptr || features->IsEmpty()) {
        return;
    }
    (void)DestroyController(SUB_EDIT);
    // A local copy is enough: the editor's constructor loads the plane through this pointer and
    // does not keep the pointer.
    const ODM::DbFeatureRefC current = features->GetCurrentFeatureRef();
    auto* editor = new PlaneNewEditTabbedControllerC(features->GetDatabase(), &current);
    if (!AddController(SUB_EDIT, editor, false)) {
        delete editor;
        return;
    }
    // Added just above; the list's keys (new, edit, delete) do not act on the editor.
    (void)SetActiveController(SUB_EDIT, true, GUI::ParentKeysT::Hidden); // added just above
}

void PlaneManageControllerC::OnF4Pressed()
{
    ABL::GenericFeatureListIteratorC* features = m_list->GetFeatureIterator();
    if (features == nullptr || features->IsEmpty()) {
        return;
    }
    // The question names the plane, as label, blank and name.
    const StringC text = StringC(TXT::APP, DELETE_TEXT) + StringC(u" ") + features->GetElementStr();
    if (ABL::ShowMessage(ABL::MsgDefC(MSG_DELETE, 0, text)) == BOX::NO) {
        return;
    }
    (void)m_list->DeleteSelectedItem(); // a failure was shown; the plane stays listed
    // Deleting the last plane leaves an empty list, so the keys are set again after the refresh.
    m_list->Refresh(false);
    UpdateKeys();
}

// Handles the new and the edit child alike. Any close code other than EC_KEY_CONT means nothing
// was stored, so the list is left as it is.
void PlaneManageControllerC::OnActiveControllerClosed(long id, long code)
{
    if (code == GUI::EC_KEY_CONT) {
        if (auto* editor = dynamic_cast<PlaneNewEditTabbedControllerC*>(GetController(id))) {
            // The name is copied before the child is destroyed below, because the model it comes
            // from is released with the editor. It is the name as stored, so a renamed plane is
            // found again too.
            const StringC name = editor->GetPlaneModel()->GetName();
            if (ABL::GenericFeatureListIteratorC* features = m_list->GetFeatureIterator()) {
                features->Refresh();
            }
            m_list->Refresh(false);
            (void)m_list->SetSelectedStr(name, false); // the stored plane is listed
            UpdateKeys();
        }
    }
    (void)DestroyController(id); // a child of this screen
    (void)SetActiveDialog(DLG_LIST, true);
}

PlaneComboBoxCtrlC::PlaneComboBoxCtrlC(ODM::DbDatabaseC* database) : m_database(database) {}

GUI::ListIteratorC* PlaneComboBoxCtrlC::CreateIterator()
{
    return new ABL::GenericFeatureListIteratorC(PlaneNewEditModelC::FEATURE_TYPE, m_database);
}

// Remembers the selected name before the screen opens, since ChooserClosed needs it to undo.
// Without a feature iterator there is nothing to list and null is returned.
GUI::ControllerC* PlaneComboBoxCtrlC::OpenChooser()
{
    auto* features = dynamic_cast<ABL::GenericFeatureListIteratorC*>(GetIterator());
    if (features == nullptr) {
        return nullptr;
    }
    m_selected = GetSelectedStr();
    m_chooser = new PlaneManageControllerC(*features);
    return m_chooser;
}

void PlaneComboBoxCtrlC::ChooserClosed(long code)
{
    auto* features = dynamic_cast<ABL::GenericFeatureListIteratorC*>(GetIterator());
    if (features != nullptr) {
        features->Refresh(); // planes may have been stored or deleted
        // With "Roof" selected before and the list left on "Wall", F1 gives "Wall" and ESC gives
        // "Roof". The name is looked up after the refresh, so a plane stored in the meantime can
        // be selected.
        const StringC chosen = code == GUI::EC_KEY_BACK || m_chooser == nullptr ? m_selected : m_chooser->GetCurrentName();
        (void)SetSelectedStr(chosen, false); // a plane gone leaves the box where the refresh put it
    }
    m_chooser = nullptr; // the toolkit's from now on
}

PlaneComboLineCtrlC::PlaneComboLineCtrlC(ODM::DbDatabaseC* database) : GUI::ComboLineCtrlC(IC_ComboBoxDyn)
{
    (void)SetInputCtrl(new PlaneComboBoxCtrlC(database)); // a fresh input
    SetTextTok(LINE_PLANE, TXT::APP);
}

// Null when the line's input is not a plane box; GetIterator passes that on as null.
PlaneComboBoxCtrlC* PlaneComboLineCtrlC::GetBox() const
{
    return dynamic_cast<PlaneComboBoxCtrlC*>(GetInputCtrl());
}

ABL::GenericFeatureListIteratorC* PlaneComboLineCtrlC::GetIterator() const
{
    PlaneComboBoxCtrlC* box = GetBox();
    return box == nullptr ? nullptr : dynamic_cast<ABL::GenericFeatureListIteratorC*>(box->GetIterator());
}

} // namespace REP
