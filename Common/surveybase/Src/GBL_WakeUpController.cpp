/*
 * Lists the stored wake-up sessions and leads from there to creating, editing and deleting them.
 * The dialog builds its rows from the firmware's store, while the controller turns function keys
 * into store calls or into an editor controller placed above the table. A row's id is the
 * session's id throughout, and 0 stands for no session. Table, controller and editors share one
 * model, so when an editor closes, the working session in it tells which row to select. Three of
 * the function keys depend on the store holding a session, so they are refreshed after a change to
 * it.
 */
#include "GBL_WakeUpController.h"

#include "GBL_Assert.h"
#include "GBL_WakeUpNewEdit.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Wup/WUP_DataManager.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_MessageDialog.h"

namespace GBL {

namespace {

constexpr unsigned short WAKE_UP_CONTROLLER_TOK_CAPTION = 5258;
constexpr unsigned short WAKE_UP_CONTROLLER_TOK_TITLE = 5346;
constexpr unsigned short WAKE_UP_CONTROLLER_TOK_HELP = 5344;
constexpr unsigned short TOK_SESSION_ID = 5340;
constexpr unsigned short TOK_START_DATE = 5341;
constexpr unsigned short TOK_START_TIME = 5342;
constexpr unsigned short TOK_REPEAT = 5335;
constexpr unsigned short WAKE_UP_CONTROLLER_TOK_CONT = 6225;
constexpr unsigned short WAKE_UP_CONTROLLER_TOK_NEW = 6364;
constexpr unsigned short WAKE_UP_CONTROLLER_TOK_EDIT = 6365;
constexpr unsigned short WAKE_UP_CONTROLLER_TOK_DELETE = 6500;
constexpr unsigned short TOK_DELETE_ALL = 5252;
constexpr unsigned short TOK_DELETE_SESSION = 4956;
constexpr unsigned short TOK_DELETE_ALL_SESSIONS = 4957;
// Rows are removed by id up to this one when the table is rebuilt.
constexpr long HIGHEST_ROW_ID = 29;

StringC Number(long value)
{
    StringC text;
    (void)text.Format(u"%d", value); // a number always formats
    return text;
}

} // namespace

// ----- table -----

const char16_t WakeUpDlgC::ACTIVE_FLAG[] = u"*";

// Builds the table in a fixed order: columns first, then their headings, then the finished list is
// added to the dialog. RefreshControls comes last because it works on the table that GetTable
// returns.
WakeUpDlgC::WakeUpDlgC(WakeUpModelC* model)
{
    (void)SetModel(model); // any model is taken
    SetCaptionTok(WAKE_UP_CONTROLLER_TOK_CAPTION);
    SetTitleTok(WAKE_UP_CONTROLLER_TOK_TITLE);
    SetHelpTok(WAKE_UP_CONTROLLER_TOK_HELP);
    auto* list = new GUI::ListMultiColCtrlC();
    GUI::ListConfigColsC columns;
    (void)columns.AddCol(27, GUI::ListConfigColsC::AL_LEFT, colSessionId); // distinct ids: never refused
    (void)columns.AddCol(99, GUI::ListConfigColsC::AL_RIGHT, colStartDate);
    (void)columns.AddCol(99, GUI::ListConfigColsC::AL_RIGHT, colStartTime);
    (void)columns.AddCol(36, GUI::ListConfigColsC::AL_RIGHT, colRepeat);
    (void)list->AddColConfig(columns, true);
    list->AddColTok(TOK_SESSION_ID, 0, colSessionId);
    list->AddColTok(TOK_START_DATE, 0, colStartDate);
    list->AddColTok(TOK_START_TIME, 0, colStartTime);
    list->AddColTok(TOK_REPEAT, 0, colRepeat);
    (void)list->SetConfig(0); // the configuration just added
    (void)AddTable(list);     // the table's only list
    RefreshControls();
}

// Empties the table and fills it again from the store; without a store it stays empty. The
// selection is not put back here, so a caller that wants to keep it reads the selected id
// beforehand and calls SelectSession afterwards.
void WakeUpDlgC::RefreshControls()
{
    GUI::ListMultiColCtrlC* table = GetTable();
    BeginDraw();
    // Goes by row id, not by position. With rows 2 and 5, the ids 1, 3 and 4 find nothing, and the
    // loop ends after 5 because the row count has reached 0. HIGHEST_ROW_ID must cover the ids the
    // store gives out, or an old row would survive the rebuild.
    for (long id = 1; id <= HIGHEST_ROW_ID && table->GetRowCount() > 0; ++id) {
        (void)table->RemoveRow(id); // ids not in the table are passed over
    }
    if (WUP::DataManagerC* store = WakeUpModelC::GetDataManager()) {
        WUP::InfoC info;
        for (long rc = store->getFirstWakeUpSession(info); rc == CPI::RC_OK;
             rc = store->getNextWakeUpSession(info)) {
            const long row = info.unSessionId;
            Expect(table->AddRow(row), __FILE__, __LINE__, "m_poSessionsCtrl->AddRow( ulSessionId )");
            // One day count with a fraction holds both date and time, so the two cells are
            // formatted from the same number.
            const double start = info.start.getDate();
            Expect(table->SetCellStr(row, colSessionId, Number(info.unSessionId)) &&
                       table->SetCellStr(row, colStartDate, GUI::EditDateCtrlC::Date2String(start, false)) &&
                       table->SetCellStr(row, colStartTime, GUI::EditTimeCtrlC::Time2String(start, false)) &&
                       table->SetCellStr(row, colRepeat, Number(info.executions)),
                   __FILE__, __LINE__, "m_poSessionsCtrl->SetCellStr( ... )");
            Expect(table->SetCellAddOn(row, info.active != 0 ? StringC(ACTIVE_FLAG) : StringC()), __FILE__, __LINE__,
                   "m_poSessionsCtrl->SetCellAddOn( ... )");
        }
    }
    EndDraw();
    GUI::TableDialogC::RefreshControls();
}

unsigned short WakeUpDlgC::GetSelectedSessionId() const
{
    const GUI::ListMultiColCtrlC* table = GetTable();
    // The row count is asked first, so that an empty table gives 0 whatever it reports as its
    // selected id. The cast narrows a row id that RefreshControls took from a session id.
    return table->GetRowCount() == 0 ? 0 : static_cast<unsigned short>(table->GetSelectedId());
}

void WakeUpDlgC::SelectSession(unsigned short id)
{
    Expect(GetTable()->SetSelectedId(id), __FILE__, __LINE__, "m_poSessionsCtrl->SetSelectedId( unSessionId )");
}

// Takes away the row only; the session itself has to be deleted from the store by the caller
// beforehand.
bool WakeUpDlgC::RemoveSession(unsigned short id)
{
    return GetTable()->RemoveRow(id);
}

// ----- list controller -----

WakeUpControllerC::WakeUpControllerC() : m_tableObserver(&WakeUpControllerC::OnTableEvent, this)
{
    auto* model = new WakeUpModelC;
    (void)SetModel(model); // a new model is always taken
    SetTitleTok(0, WAKE_UP_CONTROLLER_TOK_TITLE);
    RefreshFktKeys();
}

WakeUpControllerC::~WakeUpControllerC()
{
    // The observer calls back into this object, so its link to the table is cut before the members
    // are destroyed.
    m_tableObserver.Detach();
}

void WakeUpControllerC::OnInitController()
{
    m_poDlg = new WakeUpDlgC(GetWakeUpModel());
    Expect(AddDialog(eWakeUpDlg, m_poDlg), __FILE__, __LINE__, "AddDialog( eWakeUpDlg, m_poDlg )");
    Expect(SetActiveDialog(eWakeUpDlg), __FILE__, __LINE__, "SetActiveDialog( eWakeUpDlg )");
    // Attached here and not in the constructor, because the table first exists once the dialog has
    // been created.
    m_tableObserver.Attach(m_poDlg->GetTableSubject());
    RefreshFktKeys();
}

// Asking the store for its first session serves as the test for an empty store. F1 and F2 are
// offered in either case; editing and the two deleting keys appear only when there is a session to
// work on.
void WakeUpControllerC::RefreshFktKeys()
{
    SetFunctionKey(GUI::FK_F1, FKDef(WAKE_UP_CONTROLLER_TOK_CONT, this));
    SetFunctionKey(GUI::FK_F2, FKDef(WAKE_UP_CONTROLLER_TOK_NEW, this));
    WUP::DataManagerC* store = WakeUpModelC::GetDataManager();
    WUP::InfoC first;
    if (store != nullptr && store->getFirstWakeUpSession(first) == CPI::RC_OK) {
        SetFunctionKey(GUI::FK_F3, FKDef(WAKE_UP_CONTROLLER_TOK_EDIT, this));
        SetFunctionKey(GUI::FK_F4, FKDef(WAKE_UP_CONTROLLER_TOK_DELETE, this));
        SetFunctionKey(GUI::FK_SHF4, FKDef(TOK_DELETE_ALL, this));
    } else {
        HideFunctionKey(GUI::FK_F3);
        HideFunctionKey(GUI::FK_F4);
        HideFunctionKey(GUI::FK_SHF4);
    }
}

void WakeUpControllerC::OnTableEvent(unsigned short event, unsigned long)
{
    // Only while the table itself is on the screen, not an editor above it.
    if (event == WakeUpDlgC::ROW_ACCEPTED && GetActiveController() == nullptr) {
        // Accepting a row has the same effect as F1: it closes the list and does not open the
        // session for editing.
        OnF1Pressed();
    }
}

void WakeUpControllerC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

void WakeUpControllerC::OnF2Pressed()
{
    WakeUpModelC* model = GetWakeUpModel();
    WUP::DataManagerC* store = WakeUpModelC::GetDataManager();
    if (model == nullptr || store == nullptr) {
        return;
    }
    if (store->isMaxNumberOfWakeUpSessionsReached()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(MSG_LIST_FULL, 0)); // an information
        return;
    }
    // A controller that still exists is activated again as it is. OnActiveControllerClosed resets
    // the pointer, so the next press after closing builds a fresh editor.
    if (m_poNewController == nullptr) {
        // The model is prepared before the editor is built, because the editor's constructor
        // already reads it. A new session takes over the point input mode of the selected session;
        // with an empty table the id is 0, the mode becomes 0 and the model later falls back on
        // the stored default.
        model->SetPointInputMode(m_poDlg != nullptr ? m_poDlg->GetSelectedSessionId() : 0);
        model->SetNewMode(true);
        model->Modified(false);
        m_poNewController = new WakeUpNewEditControllerC(model);
        if (!Expect(AddController(eNewController, m_poNewController), __FILE__, __LINE__,
                    "AddController( eNewController, m_poNewController )")) {
            // The controller was not taken over, so it is deleted here; clearing the pointer lets
            // the next key press try again.
            delete m_poNewController;
            m_poNewController = nullptr;
            return;
        }
    }
    Expect(SetActiveController(eNewController), __FILE__, __LINE__, "SetActiveController( eNewController )");
}

void WakeUpControllerC::OnF3Pressed()
{
    WakeUpModelC* model = GetWakeUpModel();
    if (model == nullptr || m_poDlg == nullptr || m_poDlg->GetSelectedSessionId() == 0) {
        return;
    }
    if (m_poEditController == nullptr) {
        // Mode and session are put into the model before the editor is constructed: its title, its
        // check of the stored job and point, and the first contents of its pages all come from
        // there.
        model->SetNewMode(false);
        model->Modified(false);
        Expect(model->LoadSession(m_poDlg->GetSelectedSessionId()), __FILE__, __LINE__,
               "poModel->LoadSession( unSessionId )");
        m_poEditController = new WakeUpNewEditControllerC(model);
        if (!Expect(AddController(eEditController, m_poEditController), __FILE__, __LINE__,
                    "AddController( eEditController, m_poEditController )")) {
            delete m_poEditController;
            m_poEditController = nullptr;
            return;
        }
    }
    Expect(SetActiveController(eEditController), __FILE__, __LINE__, "SetActiveController( eEditController )");
}

// Deletes the selected session after a confirmation. The session is loaded first to learn whether
// it is the active one, then it leaves the store, then the table, so that a row never disappears
// for a session that the store refused to delete.
void WakeUpControllerC::OnF4Pressed()
{
    WakeUpModelC* model = GetWakeUpModel();
    WUP::DataManagerC* store = WakeUpModelC::GetDataManager();
    if (model == nullptr || store == nullptr || m_poDlg == nullptr) {
        return;
    }
    const unsigned short id = m_poDlg->GetSelectedSessionId();
    if (id == 0) {
        return;
    }
    const bool loaded = model->LoadSession(id);
    Expect(loaded, __FILE__, __LINE__, "poModel->LoadSession( unSessionId )");
    // Has to be read before the deletion, after which the store no longer has the session. When
    // loading failed, the working session belongs to something else and its flag is not looked at.
    const bool wasActive = loaded && model->GetInfo()->active != 0;
    StringC question;
    (void)question.Format(StringC(0, TOK_DELETE_SESSION), static_cast<long>(id)); // the token's own format
    if (ABL::ShowMessage(ABL::MsgDefC(MSG_DELETE, 0, question)) != GUI::MessageDialogC::MBR_YES) {
        return;
    }
    // A session the store could not delete (its file could not be written)
    // keeps its row: the file still holds it.
    if (!Expect(store->deleteWakeUpSession(id) == CPI::RC_OK, __FILE__, __LINE__,
                "RC_OK == poDataMgr->deleteWakeUpSession( unSessionId )")) {
        return;
    }
    Expect(m_poDlg->RemoveSession(id), __FILE__, __LINE__, "m_poDlg->RemoveSession( unSessionId )");
    if (wasActive) {
        // Read after the row was removed and before the rebuild. If the table now has session 4
        // selected, the rows are rebuilt with the flag on the new active session and 4 is selected
        // again; 0 means that no row is left.
        const unsigned short selected = m_poDlg->GetSelectedSessionId();
        m_poDlg->RefreshControls(); // the store has chosen a new active session
        if (selected != 0) {
            m_poDlg->SelectSession(selected);
        }
    }
    RefreshFktKeys();
}

void WakeUpControllerC::OnSHF4Pressed()
{
    WUP::DataManagerC* store = WakeUpModelC::GetDataManager();
    if (GetWakeUpModel() == nullptr || store == nullptr || m_poDlg == nullptr) {
        return;
    }
    if (ABL::ShowMessage(ABL::MsgDefC(MSG_DELETE, 0, StringC(0, TOK_DELETE_ALL_SESSIONS))) !=
        GUI::MessageDialogC::MBR_YES) {
        return;
    }
    // Unlike in OnF4Pressed, a failure does not return here: part of the sessions may be gone
    // already, so table and keys are rebuilt from the store in both cases.
    Expect(store->deleteAllWakeUpSessions() == CPI::RC_OK, __FILE__, __LINE__,
           "RC_OK == poDataMgr->deleteAllWakeUpSessions()");
    m_poDlg->RefreshControls(); // what the store kept, if anything
    RefreshFktKeys();
}

void WakeUpControllerC::OnActiveControllerClosed(long id, long code)
{
    if (id != eNewController && id != eEditController) {
        GUI::ControllerC::OnActiveControllerClosed(id, code);
        return;
    }
    // The editor is gone after this call, so its pointer is cleared right away; F2 and F3 take a
    // null pointer as the sign to build a new one.
    Expect(DestroyController(id), __FILE__, __LINE__, "DestroyController( lId )");
    (id == eNewController ? m_poNewController : m_poEditController) = nullptr;
    WakeUpModelC* model = GetWakeUpModel();
    // The editor closes with EC_KEY_CONT once its session was stored. With another code the table
    // is left as it is.
    if (code == GUI::EC_KEY_CONT && m_poDlg != nullptr && model != nullptr) {
        m_poDlg->RefreshControls();
        // For a new session the editor has written the id it was given into the working session,
        // so a session stored as number 4 ends up selected in row 4.
        if (model->GetInfo()->unSessionId != 0) {
            m_poDlg->SelectSession(model->GetInfo()->unSessionId);
        }
    }
    RefreshFktKeys();
}

// ----- application -----

WakeUpApplC::WakeUpApplC()
{
    SetType(APPLICATION_TYPE);
    SetCaptionTok(WAKE_UP_CONTROLLER_TOK_CAPTION);
    Expect(SetController(new WakeUpControllerC), __FILE__, __LINE__, "SetController( new WakeUpControllerC )");
}

} // namespace GBL
