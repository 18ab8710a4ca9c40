/*
 * Lets the user pick one point of a job from a list on a tab. The constructor fills the model,
 * OnInitController builds the dialog, loads the rows and starts listening to the list, and both F1
 * and an accepted row end in Choose. The rows are a copy of the model's point list, and the two
 * are tied by position alone: Choose takes the row id as an index and steps the point list that
 * far. Whatever filters or reorders one must do the same to the other, or the screen hands over
 * the wrong point.
 */
#include "appframe/ABL_DataManagementController.h"

#include "Api/ODM_DbError.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_JobPointListIterator.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_TabbedDialog.h"
#include "uikit/GUI_TableDialog.h"

namespace ABL {

namespace {

constexpr unsigned short DATA_MANAGEMENT_CONTROLLER_TOK_TITLE = 7062;
constexpr unsigned short TOK_POINTS = 7063;
constexpr unsigned short DATA_MANAGEMENT_CONTROLLER_TOK_POINT_ID = 6970;
constexpr unsigned long DATA_MANAGEMENT_CONTROLLER_MSG_NO_POINT = 463;
constexpr long COL_ID = 0;
constexpr int ID_CHARACTERS = 26;
constexpr unsigned short LIST_ACCEPTED = 2;

// The points of the list in their order; none when the job cannot be read
// (the user has been told why).
std::vector<JobPointListIteratorC::ElementT> ReadPoints(DataManagementModelC& model)
{
    // Stands outside the try block so that the catch branch can still hand the error to it.
    TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        // A list given to the constructor is kept with its own filter; the settings count only for
        // a list made here. It goes into the model because Choose later moves that same object.
        // With neither list nor database the result is empty.
        if (model.GetPointListIterator() == nullptr && model.GetDatabase() != nullptr) {
            const DMSettingsC* settings = model.GetSettings();
            model.SetPointListIterator(new PointListIteratorC(
                model.GetDatabase(), settings != nullptr ? &settings->GetPointFilterSetting() : nullptr, false));
        }
        std::vector<JobPointListIteratorC::ElementT> points;
        if (PointListIteratorC* list = model.GetPointListIterator()) {
            // False asks for no empty choice, so row 0 is the first point and row ids match
            // positions in the point list.
            points = JobPointListIteratorC::Read(*list, false);
        }
        transaction.Commit();
        return points;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return {};
    }
}

} // namespace

DataManagementControllerC::DataManagementControllerC(ODM::DbDatabaseC* database, PointListIteratorC* points,
                                                     DMSettingsC* settings, bool)
    : m_listObserver(&DataManagementControllerC::OnListEvent, this)
{
    auto* model = new DataManagementModelC;
    // The database is held as a bare pointer, unlike the list and settings, so it must outlive the
    // model's use of it.
    model->SetDatabase(database);
    model->SetPointListIterator(points);
    model->SetSettings(settings);
    (void)SetModel(model); // a data-management model: never refused
    SetTitleTok(0, DATA_MANAGEMENT_CONTROLLER_TOK_TITLE);
}

DataManagementControllerC::~DataManagementControllerC() = default;

bool DataManagementControllerC::SetModel(GUI::ModelC* model)
{
    // Null passes, but another model type must not: GetDataManagementModel casts without checking.
    if (model != nullptr && dynamic_cast<DataManagementModelC*>(model) == nullptr) {
        return false;
    }
    return GUI::ControllerC::SetModel(model);
}

GUI::TabbedDialogC* DataManagementControllerC::CreateDlg()
{
    // Also fills m_list, which OnInitController needs. An override that never calls this version
    // leaves it null, and then no points are read.
    m_list = new GUI::ListDynCtrlC;
    GUI::ListConfigColsC columns;
    (void)columns.AddCol(static_cast<short>(GUI::TextCtrlC::GetMaxCharacterWidth(0) * ID_CHARACTERS),
                         GUI::ListConfigColsC::AL_LEFT, COL_ID); // the only column: never refused
    m_list->AddColConfig(columns, true);
    m_list->AddColTok(DATA_MANAGEMENT_CONTROLLER_TOK_POINT_ID, 0, COL_ID);
    m_list->SetSearchMode(true);
    auto* page = new GUI::TableDialogC;
    (void)page->AddTable(m_list); // the page's first list: never refused
    auto* dialog = new GUI::TabbedDialogC;
    (void)dialog->AddPage(page, TOK_POINTS); // the first page: never refused
    return dialog;
}

void DataManagementControllerC::OnInitController()
{
    GUI::TabbedDialogC* dialog = CreateDlg();
    if (DataManagementModelC* model = GetDataManagementModel(); model != nullptr && m_list != nullptr) {
        m_list->SetIterator(new JobPointListIteratorC(ReadPoints(*model)));
        m_listObserver.Attach(m_list->GetSubject());
    }
    (void)AddDialog(DIALOG_ID, dialog, true); // the controller's only page, added once: never refused
    (void)SetActiveDialog(DIALOG_ID, true); // added just above: never refused
    SetFunctionKey(GUI::FK_F1, FKDef(0, TOK_CONT, FKDef::FLAG_ENABLED, this));
}

void DataManagementControllerC::OnF1Pressed()
{
    Choose();
}

void DataManagementControllerC::OnListEvent(unsigned short event, unsigned long)
{
    // The row parameter is ignored; Choose asks the list itself, so ENTER and F1 cannot disagree.
    if (event == LIST_ACCEPTED) {
        Choose();
    }
}

void DataManagementControllerC::Choose()
{
    DataManagementModelC* model = GetDataManagementModel();
    PointListIteratorC* points = model != nullptr ? model->GetPointListIterator() : nullptr;
    const long chosen = m_list != nullptr ? m_list->GetSelectedId() : -1;
    if (points == nullptr || chosen < 0 || static_cast<std::size_t>(chosen) >= points->GetCount()) {
        (void)ShowMessage(MsgDefC(DATA_MANAGEMENT_CONTROLLER_MSG_NO_POINT, 0)); // acknowledged: nothing to choose
        return;
    }
    // Reading left the list at some other position, so counting starts from the first point: for
    // row 3, Reset and three steps reach the fourth point.
    points->Reset();
    for (long i = 0; i < chosen; ++i) {
        (void)points->Advance(); // within the list: never at its end
    }
    (void)Close(GUI::EC_KEY_CONT, false); // ConfirmClose may keep the screen open
}

} // namespace ABL
