/*
 * Runs the two Bluetooth bridge lines as one group between a dialog and the serial proxy of a
 * device. Settings come in through SetDeviceProxy, which shows them, and go back through
 * WriteDeviceBridge, called when the user changes the bridge line or the page stores. The F4
 * search opens the device list as an application of its own and returns at once; the choice
 * arrives later, when that application closes and OnDeviceListClosed copies the address into the
 * line. The shown flag records whether the address line is visible, so that the search key can be
 * set up whenever the dialog or its state changes.
 */
#include "GBL_BluetoothCtrl.h"

#include "GBL_Assert.h"
#include "GBL_BluetoothDevicesController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_ShowMessage.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_Services.h"
#include "utilkit/UTL_TextConvert.h"

namespace GBL {

namespace {

// The proxy keeps longer addresses; the line shows and writes 17 characters.
constexpr unsigned short ADDRESS_BUFFER = 18;
constexpr char16_t NO_DEVICE_FOUND[] = u"No Bluetooth Device Found";

} // namespace

BluetoothCtrlC::BluetoothCtrlC()
    : m_poBridgeLine(new ABL::OnOffLineCtrlC),
      m_poAddressLine(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)),
      m_bridgeObserver(&BluetoothCtrlC::OnBridgeChanged, this),
      m_listObserver(&BluetoothCtrlC::OnDeviceListClosed, this)
{
    m_poBridgeLine->SetTextTok(TOK_BRIDGE);
    m_bridgeObserver.Attach(m_poBridgeLine->GetSubject());

    m_poAddressLine->SetTextTok(TOK_ADDRESS);
    (void)m_poAddressLine->SetCtrlState(GUI::BaseCtrlC::CS_ReadWrite); // a state of a line
    m_poAddressLine->SetEmptyAllowed(true);
    m_poAddressLine->GetStringInputCtrl()->SetCharsCountMax(ADDRESS_CHARACTERS);
    // The address line starts hidden, matching m_bShown; ShowBridgeAddress changes both together.
    m_poAddressLine->SetInvisible(true);
}

BluetoothCtrlC::~BluetoothCtrlC()
{
    // A device list still open must not write its choice into this group.
    if (m_listObserver.IsAttached()) {
        if (auto* list = dynamic_cast<BluetoothDevicesControllerC*>(m_listApp->GetSingleController())) {
            list->SetSelectionTarget(nullptr);
        }
    }
    // Once AddToDialog has run, the dialog deletes the lines, and deleting them here as well would
    // free them twice.
    if (m_poDialog == nullptr) {
        delete m_poBridgeLine;
        m_poBridgeLine = nullptr;
        delete m_poAddressLine;
        m_poAddressLine = nullptr;
    }
    // The members go in reverse order of declaration: the found devices, the
    // device proxy's reference, the list observer, the bridge observer.
}

void BluetoothCtrlC::AddToDialog(GUI::StandardDialogC* dialog)
{
    if (m_poDialog != nullptr || dialog == nullptr) {
        return;
    }
    m_poDialog = dialog;
    (void)Expect(dialog->AddCtrl(m_poBridgeLine), __FILE__, __LINE__, "m_poDialog->AddCtrl( m_poBridgeLine )");
    (void)Expect(dialog->AddCtrl(m_poAddressLine), __FILE__, __LINE__, "m_poDialog->AddCtrl( m_poAddressLine )");
    // SetDeviceProxy may have switched the bridge on before there was a dialog. DefineSearchKey
    // did nothing then, so F4 is defined now.
    if (m_bShown) {
        DefineSearchKey(true);
    }
}

bool BluetoothCtrlC::SetCtrlState(GUI::BaseCtrlC::CtrlStateT state)
{
    (void)m_poBridgeLine->SetCtrlState(state); // a state of a line
    // While the group can be edited the address line still takes no focus: its text comes from the
    // proxy or the device search. Other states are passed on unchanged.
    const bool editable = state == GUI::BaseCtrlC::CS_ReadWrite || state == GUI::BaseCtrlC::CS_Selectable;
    (void)m_poAddressLine->SetCtrlState(editable ? GUI::BaseCtrlC::CS_FocusUnable : state);
    if (m_bShown && m_poDialog != nullptr) {
        // Narrower than the test for the address line: in the selectable state F4 remains defined
        // but is disabled.
        DefineSearchKey(state == GUI::BaseCtrlC::CS_ReadWrite);
        m_poDialog->ActivateFunctionKeys();
    }
    return true;
}

void BluetoothCtrlC::SetDeviceProxy(CCF::ITF::RS232ProxyC* proxy)
{
    m_spDeviceProxy = proxy;
    if (!m_spDeviceProxy) {
        return;
    }
    unsigned char bridge = BRIDGE_OFF;
    if (m_spDeviceProxy->getDeviceBridge(bridge) != CPI::RC_OK) {
        m_spDeviceProxy = nullptr;
        return;
    }
    // Selecting the id sends no notification, so OnBridgeChanged does not run and nothing is
    // written back to the proxy just read; the address line has to be shown explicitly. The other
    // branch needs no selection here because ShowBridgeAddress selects off itself.
    if (bridge == BRIDGE_ON) {
        (void)m_poBridgeLine->GetComboBoxCtrl()->SetSelectedId(BRIDGE_ON); // chosen by the program: no notification
        ShowBridgeAddress(true);
    } else {
        ShowBridgeAddress(false);
    }
}

void BluetoothCtrlC::ApplyDeviceBridge()
{
    if (m_spDeviceProxy) {
        WriteDeviceBridge(IsBridgeChosen());
    }
}

bool BluetoothCtrlC::IsBridgeChosen() const
{
    return m_poBridgeLine->GetComboBoxCtrl()->GetSelectedId() == BRIDGE_ON;
}

void BluetoothCtrlC::WriteDeviceBridge(bool on)
{
    if (!m_spDeviceProxy) {
        return;
    }
    // Both branches only set values on the proxy; the single activateChanges call at the end
    // covers the bridge setting and the address together.
    CCF::ITF::RS232ProxyC& proxy = *m_spDeviceProxy;
    if (on) {
        (void)Expect(proxy.setDeviceBridge(BRIDGE_ON) == CPI::RC_OK, __FILE__, __LINE__,
                     "RC_OK == m_spDeviceProxy->setDeviceBridge( 1 )");
        const StringC& address = m_poAddressLine->GetStringInputCtrl()->GetValueStr();
        // With an empty line only the bridge setting is written, so the address already in the
        // device survives.
        if (!address.IsEmpty()) {
            // Room for the 17 characters the line accepts and the terminating zero, 18 in all.
            char text[ADDRESS_BUFFER] = {};
            (void)UTL::UnicodeToAscii(address, text); // the line holds at most 17 characters
            (void)Expect(proxy.setRemoteBridgeAddr(text) == CPI::RC_OK, __FILE__, __LINE__,
                         "RC_OK == m_spDeviceProxy->setRemoteBridgeAddr( szAddress )");
        }
    } else {
        (void)Expect(proxy.setDeviceBridge(BRIDGE_OFF) == CPI::RC_OK, __FILE__, __LINE__,
                     "RC_OK == m_spDeviceProxy->setDeviceBridge( 0 )");
    }
    (void)Expect(proxy.activateChanges() == CPI::RC_OK, __FILE__, __LINE__, "RC_OK == m_spDeviceProxy->activateChanges()");
}

void BluetoothCtrlC::ShowBridgeAddress(bool on)
{
    if (on) {
        m_poAddressLine->SetInvisible(false);
        m_bShown = true;
        DefineSearchKey(true);
        if (m_spDeviceProxy) {
            char address[ADDRESS_BUFFER] = {};
            (void)Expect(m_spDeviceProxy->getRemoteBridgeAddr(address, ADDRESS_BUFFER) == CPI::RC_OK, __FILE__,
                         __LINE__, "RC_OK == m_spDeviceProxy->getRemoteBridgeAddr( szAddress, 18 )");
            m_poAddressLine->GetStringInputCtrl()->SetValueStr(UTL::AsciiToUnicode(address));
        }
    } else {
        (void)m_poBridgeLine->GetComboBoxCtrl()->SetSelectedId(BRIDGE_OFF); // an id of the line
        // The text is only hidden, not cleared, so switching the bridge on again starts from the
        // same address.
        m_poAddressLine->SetInvisible(true);
        m_bShown = false;
        if (m_poDialog != nullptr) {
            m_poDialog->HideFunctionKey(GUI::FK_F4);
        }
    }
    // Activated last, after F4 was defined or hidden above, so that the dialog's key bar follows
    // the change.
    if (m_poDialog != nullptr) {
        m_poDialog->ActivateFunctionKeys();
    }
}

void BluetoothCtrlC::DefineSearchKey(bool enabled)
{
    if (m_poDialog != nullptr) {
        // Passing this group as the handler is what brings a press of F4 to OnF4Pressed.
        m_poDialog->SetFunctionKey(GUI::FK_F4, FKDef(0, TOK_SEARCH, enabled ? FKDef::FLAG_ENABLED : 0, this));
    }
}

void BluetoothCtrlC::OnBridgeChanged(unsigned short, unsigned long)
{
    const bool on = IsBridgeChosen();
    // Write before show: an address still in the line from earlier goes to the proxy first. The
    // other way round, ShowBridgeAddress would replace it with the proxy's address before it was
    // stored.
    WriteDeviceBridge(on);
    ShowBridgeAddress(on);
}

void BluetoothCtrlC::SetEmpty()
{
    m_poBridgeLine->GetComboBoxCtrl()->SetEmpty();
    m_poAddressLine->GetStringInputCtrl()->SetEmpty();
}

GUI::InputValidationC::ResultT BluetoothCtrlC::Validate()
{
    // A missing address matters only while the bridge is on; with the bridge off the hidden line
    // may stay empty.
    if (!IsBridgeChosen() || !m_poAddressLine->IsEmpty()) {
        return IV_Valid;
    }
    (void)ABL::ShowMessage(ABL::MsgDefC(MSG_NO_ADDRESS, 0)); // acknowledged only
    (void)m_poAddressLine->SetFocus(); // refused only while the line cannot take the focus
    return IV_Invalid;
}

bool BluetoothCtrlC::IsEmpty() const
{
    return m_poBridgeLine->IsEmpty() && m_poAddressLine->IsEmpty();
}

void BluetoothCtrlC::SetEmptyAllowed(bool allowed)
{
    // The address line is left out: the constructor lets it be empty, and Validate demands an
    // address when the bridge is on.
    m_poBridgeLine->SetEmptyAllowed(allowed);
}

bool BluetoothCtrlC::GetEmptyAllowed() const
{
    return m_poBridgeLine->GetEmptyAllowed() && m_poAddressLine->GetEmptyAllowed();
}

bool BluetoothCtrlC::GetChangedByUser() const
{
    return m_poBridgeLine->GetChangedByUser() || m_poAddressLine->GetChangedByUser();
}

void BluetoothCtrlC::OnF4Pressed()
{
    if (!m_spDeviceProxy) {
        return;
    }
    const GUI::HourGlasC hourGlass;
    // Emptied before the search, so that a failed one leaves no devices from an earlier search
    // behind.
    m_foundDevices.clear();
    if (m_spDeviceProxy->getRemoteBridgeDevices(m_foundDevices) != CPI::RC_OK) {
        if (m_poDialog != nullptr) {
            m_poDialog->ShowMsgTok(MSG_SEARCH_FAILED);
        }
        return;
    }
    if (m_foundDevices.empty()) {
        if (m_poDialog != nullptr) {
            m_poDialog->ShowMsgStr(NO_DEVICE_FOUND);
        }
        return;
    }
    GUI::ControllerC* pCtrl = ABL::ControllerFactoryContainerC::Instance()->CreateController(DEVICE_LIST_CONTROLLER);
    auto* poList = dynamic_cast<BluetoothDevicesControllerC*>(pCtrl);
    auto* poApp = new GUI::SingleControllerAppC;
    // Until SetController succeeds the application does not hold the controller, so both are
    // deleted here. After that, deleting the application is enough, as the next failure branch
    // does.
    if (!Expect(poList != nullptr && poApp->SetController(pCtrl), __FILE__, __LINE__,
                "poApp->SetController( pCtrl )")) {
        delete pCtrl;
        delete poApp;
        return;
    }
    if (!Expect(GUI::AppMgntC::Instance()->SetActiveApp(poApp), __FILE__, __LINE__,
                "GUI::AppMgntC::Instance()->SetActiveApp( poApp )")) {
        delete poApp;
        return;
    }
    GUI::ListMultiColCtrlC* rows = poList->GetListCtrl();
    if (!Expect(rows != nullptr, __FILE__, __LINE__, "NULL != pList")) {
        return; // no row to choose: nothing to hear back
    }
    // A row chosen in an earlier list means nothing in this one.
    m_chosenRow = NO_ROW;
    // The list gets the address of a member of this group, which is why the destructor has to
    // withdraw it while the list is open.
    poList->SetSelectionTarget(&m_chosenRow);
    m_listApp = poApp;
    m_listObserver.Attach(poApp->GetOnApplicationClosedSubject());
    // The row id is the index into m_foundDevices, so the choice leads straight back to its
    // device: the third device gets id 2, and choosing it later reads m_foundDevices[2].
    for (std::size_t row = 0; row < m_foundDevices.size(); ++row) {
        const long id = static_cast<long>(row);
        (void)Expect(rows->AddRow(id), __FILE__, __LINE__, "pList->AddRow( i )");
        (void)Expect(rows->SetCellStr(id, BluetoothDevicesDialogC::colName, UTL::AsciiToUnicode(m_foundDevices[row].name)),
                     __FILE__, __LINE__, "pList->SetCellStr( i, colName, oName )");
        (void)Expect(rows->SetCellStr(id, BluetoothDevicesDialogC::colIDAddress,
                                      UTL::AsciiToUnicode(m_foundDevices[row].address)),
                     __FILE__, __LINE__, "pList->SetCellStr( i, colIDAddress, oAddress )");
    }
    rows->Refresh();
}

void BluetoothCtrlC::OnDeviceListClosed(unsigned short, unsigned long)
{
    // Detaching also tells the destructor that no list is open any more, so it will not reach for
    // the closed application.
    m_listObserver.Detach();
    m_listApp = nullptr;
    // A list left without a choice still holds NO_ROW, which is -1, and ends here with the address
    // line unchanged.
    if (m_chosenRow < 0 || static_cast<std::size_t>(m_chosenRow) >= m_foundDevices.size()) {
        return;
    }
    // Only the line changes here; the proxy receives the address with the next WriteDeviceBridge,
    // for instance when the page stores.
    m_poAddressLine->GetStringInputCtrl()->SetValueStr(UTL::AsciiToUnicode(m_foundDevices[m_chosenRow].address));
}

} // namespace GBL
