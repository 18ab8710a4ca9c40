/*
 * Ties together a table of stations, the station model and the receiver's station list. The
 * table's UpdateData loads the selected row into the shared model before a take, an edit or a
 * delete, and the editors work on that same model. StoreStation carries the model's station into
 * the list; when an editor closes with CONT, only the table is brought up to date from the model.
 * The table is built in OnInitController, so the handlers that use it test m_poTable first.
 */
#include "GBL_ConfigStnToDialMgntController.h"

#include "GBL_Assert.h"
#include "GBL_EditStnToDialDlgController.h"
#include "GBL_Firmware.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_MessageDialog.h"

namespace GBL {

namespace {

constexpr unsigned short CONFIG_STN_TO_DIAL_MGNT_CONTROLLER_CONT_TOK = 6225;
constexpr unsigned short NEW_TOK = 6364;
constexpr unsigned short EDIT_TOK = 6365;
constexpr unsigned short DELETE_TOK = 6500;
constexpr unsigned short FIRST_TOK = 6512;
constexpr unsigned short LAST_TOK = 6368;
constexpr unsigned long MSG_DELETE = 67;

// Null when there is no interface controller, so callers test the result before they use the list.
CCF::ITF::StationProxyCollectionC* Stations()
{
    QCF::ITF::CorvoInterfControllerC* interfaces = InterfaceController();
    return interfaces != nullptr ? interfaces->getStationProxyCollection() : nullptr;
}

// A refusal of the station list, on the message line.
void ShowNotStored()
{
    GUI::DesktopC::Instance()->MessageShow(ABL::MSG_NOT_STORED);
}

} // namespace

// F3 and F4 are left out here because they need a row to act on; ShowRowKeys sets them once the
// table exists. The observer is bound to its handler now but attached only in OnInitController.
ConfigStnToDialMgntControllerC::ConfigStnToDialMgntControllerC(StnToDialModelC* model)
    : m_tableObserver(&ConfigStnToDialMgntControllerC::OnTableEvent, this)
{
    (void)SetModel(model); // any model is taken
    SetFunctionKey(GUI::FK_F1, FKDef(CONFIG_STN_TO_DIAL_MGNT_CONTROLLER_CONT_TOK, this));
    SetFunctionKey(GUI::FK_F2, FKDef(NEW_TOK, this));
    SetFunctionKey(GUI::FK_SHF2, FKDef(FIRST_TOK, this));
    SetFunctionKey(GUI::FK_SHF3, FKDef(LAST_TOK, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(ABL::TOK_QUIT, this));
}

ConfigStnToDialMgntControllerC::~ConfigStnToDialMgntControllerC()
{
    m_tableObserver.Detach();
}

void ConfigStnToDialMgntControllerC::OnInitController()
{
    if (!Expect(Model() != nullptr, __FILE__, __LINE__, "NULL != poModel")) {
        return;
    }
    m_poTable = new StnsToDialTableDlgC(Model());
    Expect(AddDialog(TABLE_DIALOG, m_poTable), __FILE__, __LINE__, "AddDialog( 1, poTableDlg )");
    Expect(SetActiveDialog(TABLE_DIALOG), __FILE__, __LINE__, "SetActiveDialog( 1 )");
    m_tableObserver.Attach(m_poTable->GetSubject());
    ShowRowKeys();
}

void ConfigStnToDialMgntControllerC::ShowRowKeys()
{
    // Has to run after each change to the number of rows: the first station added brings the two
    // keys up, the last one deleted takes them away.
    if (m_poTable != nullptr && m_poTable->GetTable()->GetRowCount() != 0) {
        SetFunctionKey(GUI::FK_F3, FKDef(EDIT_TOK, this));
        SetFunctionKey(GUI::FK_F4, FKDef(DELETE_TOK, this));
    } else {
        HideFunctionKey(GUI::FK_F3);
        HideFunctionKey(GUI::FK_F4);
    }
}

void ConfigStnToDialMgntControllerC::OnTableEvent(unsigned short event, unsigned long)
{
    if (event == StnsToDialTableDlgC::ROW_ACCEPTED && !m_bTaken) {
        OnF1Pressed();
    }
}

void ConfigStnToDialMgntControllerC::OnF1Pressed()
{
    // m_bTaken is never cleared, so a controller hands over a station once; later presses do
    // nothing.
    if (m_poTable == nullptr || m_bTaken) {
        return;
    }
    m_bTaken = true; // the table's own notice below comes back here
    m_poTable->UpdateData();
    // Sent on the table's subject and on the controller's own, after the model has been loaded and
    // before the screen closes, so observers of either can read the station from the model.
    m_poTable->GetSubject()->Notify(STATION_TAKEN, 0);
    m_subject.Notify(STATION_TAKEN, 0);
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

void ConfigStnToDialMgntControllerC::OnF2Pressed()
{
    OpenEditor(NEW_STATION);
}

void ConfigStnToDialMgntControllerC::OnF3Pressed()
{
    OpenEditor(EDIT_STATION);
}

void ConfigStnToDialMgntControllerC::OpenEditor(long id)
{
    if (m_poTable == nullptr) {
        return;
    }
    m_poTable->UpdateData();
    if (GetController(id) != nullptr) {
        (void)DestroyController(id); // the one there is replaced
    }
    // The id is both the editor's slot and the choice of its type; OnActiveControllerClosed uses
    // it again to tell an added station from an edited one.
    const auto type = id == NEW_STATION ? EditStnToDialDlgControllerC::eNewStation
                                        : EditStnToDialDlgControllerC::eEditStation;
    Expect(AddController(id, new EditStnToDialDlgControllerC(Model(), type)), __FILE__, __LINE__,
           "AddController( id, poEditCtrl )");
    Expect(SetActiveController(id), __FILE__, __LINE__, "SetActiveController( id )");
}

bool ConfigStnToDialMgntControllerC::StoreStation(bool isNew)
{
    CCF::ITF::StationProxyCollectionC* stations = Stations();
    if (!Expect(stations != nullptr && Model() != nullptr, __FILE__, __LINE__,
                "NULL != poStationColl && NULL != poModel")) {
        ShowNotStored();
        return false;
    }
    // An edit of a model without a proxy is treated as a new station: isNew false and a null proxy
    // still lead to generateNew and insert.
    const bool inserting = isNew || !Model()->GetStationProxy();
    CCF::ITF::StationProxyPtrT station = inserting ? stations->generateNew() : Model()->GetStationProxy();
    Model()->UpdateStationProxy(station);
    const long result = inserting ? stations->insert(station) : stations->change(station);
    if (!Expect(result == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == poStationColl->insert/change( poStation )")) {
        ShowNotStored();
        return false;
    }
    // Only an accepted station becomes the model's own; after a refused insert the model keeps the
    // proxy it had.
    Model()->SetStationProxy(station);
    return true;
}

void ConfigStnToDialMgntControllerC::OnActiveControllerClosed(long id, long code)
{
    GUI::ControllerC::OnActiveControllerClosed(id, code);
    if (code != GUI::EC_KEY_CONT || m_poTable == nullptr) {
        return;
    }
    if (id == NEW_STATION) {
        m_poTable->AppendModelsStation();
    } else if (id == EDIT_STATION) {
        m_poTable->ChangeSelectedRow();
    }
    ShowRowKeys();
}

void ConfigStnToDialMgntControllerC::OnF4Pressed()
{
    if (m_poTable == nullptr || m_poTable->GetTable()->GetRowCount() == 0) {
        return;
    }
    // Loads the selected row into the model, so that the name asked about, searched for and
    // removed is that row's.
    m_poTable->UpdateData();
    const StringC name = Model()->GetStationName();
    const StringC quoted = StringC(u" \"") + name + StringC(u"\" ");
    if (ABL::ShowMessage(ABL::MsgDefC(MSG_DELETE, 0, quoted)) != GUI::MessageDialogC::MBR_YES) {
        return;
    }
    CCF::ITF::StationProxyCollectionC* stations = Stations();
    if (!Expect(stations != nullptr, __FILE__, __LINE__, "NULL != poStationColl")) {
        ShowNotStored();
        return;
    }
    CCF::ITF::StationProxyPtrT station = stations->findByName(name.c_str());
    // A name the list does not know needs no removal there; the row is then just dropped from the
    // table.
    if (station &&
        !Expect(stations->remove(station) == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == poStationColl->remove( poStation )")) {
        ShowNotStored();
        return; // the row stays as the list is
    }
    // The row goes only after the list has let the station go, and observers are told after both.
    Expect(m_poTable->RemoveSelectedRow(), __FILE__, __LINE__, "RemoveSelectedRow()");
    m_poTable->GetSubject()->Notify(StnsToDialTableDlgC::STATIONS_CHANGED, 0);
    ShowRowKeys();
}

void ConfigStnToDialMgntControllerC::OnSHF2Pressed()
{
    if (m_poTable != nullptr) {
        m_poTable->SelectFirstRow();
    }
}

void ConfigStnToDialMgntControllerC::OnSHF3Pressed()
{
    if (m_poTable != nullptr) {
        m_poTable->SelectLastRow();
    }
}

void ConfigStnToDialMgntControllerC::OnSHF6Pressed()
{
    (void)Close(GUI::EC_KEY_QUIT, false); // refused only when closed already
}

} // namespace GBL
