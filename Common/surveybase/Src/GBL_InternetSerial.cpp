/*
 * Edits the receiver's single PPP link: the controller makes the model and the page, the page
 * copies the model's item into its lines and back, and the model checks and activates it in its
 * configuration set. F1 drives the work in a fixed order: the port is activated, the lines are
 * copied into the model, the port list is fetched if the link is going from on to off, the item is
 * saved, and the network ports are released last. The page closes when the whole chain has
 * succeeded; a step that fails leaves it open. The states of the lines follow two observers, one
 * on the on/off line and one on the address type line.
 */
#include "GBL_InternetSerial.h"

#include "GBL_Assert.h"
#include "GBL_PortCheck.h"
#include "GBL_SecretWipe.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortList.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DevicesModel.h"
#include "appframe/ABL_MessageLog.h"
#include "appframe/ABL_OnOffLine.h"
#include "appframe/ABL_TextLine.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_EditCtrl.h"
#include "utilkit/UTL_TextConvert.h"

#include <cstdio>

namespace GBL {

namespace {

constexpr unsigned short INTERNET_SERIAL_TOK_CAPTION = 7546;
constexpr unsigned short INTERNET_SERIAL_TOK_TITLE = 8322;
constexpr unsigned short INTERNET_SERIAL_TOK_HELP = 5887;
constexpr short INTERNET_SERIAL_COLON_POSITION = 99;
constexpr unsigned short P_INTERNET_TOK = 8286;
constexpr unsigned short P_IP_ADDRESS_TOK = 4648;
constexpr unsigned short P_SET_IP_ADDRESS_TOK = 8287;
constexpr unsigned short INTERNET_SERIAL_P_USER_ID_TOK = 7569;
constexpr unsigned short INTERNET_SERIAL_P_CONTINUE_TOK = 5431;
constexpr unsigned short INTERNET_SERIAL_P_PASSWORD_TOK = 8253;
constexpr unsigned short V_STATIC_TOK = 8041;
constexpr unsigned short V_DYNAMIC_TOK = 8298;
constexpr long INTERNET_OFF = ABL::OnOffLineCtrlC::ID_OFF;

} // namespace

// ----- model -----

SerialNetConfModelC::SerialNetConfModelC() { EnsureItem(); }

// GetConfig and SetConfig use front(), which needs at least one entry, so the constructor and
// LoadConfigData both end here. One push_back ends the loop, and entries that were read from the
// set are left alone. The default link is switched off, so making it connects nothing.
void SerialNetConfModelC::EnsureItem()
{
    while (m_config.getEntries().empty()) {
        CCF::PPPConfigItemC item;
        item.setDefault();
        item.setActive(false);
        item.setPortKind(PORT_KIND_SERIAL);
        item.setPort(1);
        item.setDynamicAddresses(true);
        item.setAddress(CCF::NetConfigItemC::toAddress(DEFAULT_LOCAL_ADDRESS));
        item.setUserName("");
        item.setPassword("");
        m_config.getEntries().push_back(item);
    }
}

bool SerialNetConfModelC::LoadConfigData()
{
    // Read into a local item first: when the read fails, m_config keeps what it held and the
    // caller just gets false.
    CCF::SerialNetConfigC item;
    if (item.get(GetConfigSetProxy()) != CPI::RC_OK) {
        return false;
    }
    m_config = item;
    EnsureItem();
    return true;
}

bool SerialNetConfModelC::StoreConfigData()
{
    const CCF::ConfigSetProxyPtrT proxy = GetConfigSetProxy();
    // A refusal left from an earlier attempt would otherwise still be reported after a store that
    // succeeded.
    m_refusal.clear();
    long result = m_config.checkConsistency(proxy);
    const char* step = "consistency check";
    // Activation runs only on a consistent item. The variable step names the last step that ran,
    // so the text below blames the check or the activation correctly.
    if (result == CPI::RC_OK) {
        result = m_config.activate(proxy, true);
        step = "activation";
    }
    if (result != CPI::RC_OK) {
        // The longest text fits: 33 characters up to the step, 17 for "consistency check", 11 up
        // to the number, at most 16 hex digits and the bracket make 78, plus the terminator.
        char text[96];
        std::snprintf(text, sizeof text, "Internet settings refused by the %s (result 0x%lx)", step,
                      static_cast<unsigned long>(result));
        m_refusal = text;
    }
    return result == CPI::RC_OK;
}

// ----- dialog -----

SerialNetConfDlgC::SerialNetConfDlgC(SerialNetConfModelC* model, SerialNetConfControllerC* controller)
    : m_internet(ABL::NewOnOffLine(LINE_INTERNET, P_INTERNET_TOK)),
      m_addressType(ABL::NewChoiceLine(LINE_ADDRESS_TYPE, P_IP_ADDRESS_TOK,
                                       {{V_STATIC_TOK, SerialNetConfModelC::ADT_Static},
                                        {V_DYNAMIC_TOK, SerialNetConfModelC::ADT_Dynamic}})),
      m_address(new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String)),
      m_user(ABL::NewTextLine(LINE_USER, INTERNET_SERIAL_P_USER_ID_TOK, m_unMaxUserIDLen)),
      m_userCont(ABL::NewTextLine(LINE_USER_CONT, INTERNET_SERIAL_P_CONTINUE_TOK, m_unMaxUserIDLen)),
      m_password(ABL::NewTextLine(LINE_PASSWORD, INTERNET_SERIAL_P_PASSWORD_TOK, m_unMaxPasswordLen)),
      m_internetObserver(&SerialNetConfDlgC::OnInternetChoosed, this),
      m_addressTypeObserver(&SerialNetConfDlgC::OnAddrTypeChoosed, this),
      m_controller(controller)
{
    SetCaptionTok(INTERNET_SERIAL_TOK_CAPTION);
    SetTitleTok(INTERNET_SERIAL_TOK_TITLE);
    SetHelpTok(INTERNET_SERIAL_TOK_HELP);
    SetColonPosLong(INTERNET_SERIAL_COLON_POSITION);
    (void)SetModel(model); // a page takes any model
    m_address->SetId(LINE_ADDRESS);
    m_address->SetTextTok(P_SET_IP_ADDRESS_TOK);
    (void)m_address->SetInputCtrl(new GUI::EditIpCtrlC); // not null
    m_password->GetStringInputCtrl()->SetPasswordMode(true);
    (void)m_portDevice.SetModel(model); // a configuration model: never refused
    m_portDevice.EnableF5OnParent(ABL::DevicesModelC::DMC_GPRS_PHONES, true);
    m_portDevice.SetInterfaceId(INTERFACE_ID);
    // New lines with ids of their own: never refused.
    (void)AddCtrl(m_internet);
    (void)InsertEmptyLine();
    (void)m_portDevice.AddToDialog(this);
    (void)InsertEmptyLine();
    // The order in this list is the order of the lines below the port lines.
    for (GUI::ComboLineCtrlC* line : {m_addressType, m_address, m_user, m_userCont, m_password}) {
        (void)AddCtrl(line);
    }
    // Attached last, when the lines the handlers read and lock all exist.
    m_internetObserver.Attach(m_internet->GetSubject());
    m_addressTypeObserver.Attach(m_addressType->GetSubject());
}

SerialNetConfDlgC::~SerialNetConfDlgC()
{
    // The observers call back into this object, so they are cut off before its members and the
    // lines go.
    m_internetObserver.Detach();
    m_addressTypeObserver.Detach();
}

GUI::ComboLineCtrlC* SerialNetConfDlgC::GetLine(LineIdT id) const
{
    // The port and device lines have no id here; they are reached through GetPortDevice. An id
    // outside the enumeration gives null.
    switch (id) {
    case LINE_INTERNET:
        return m_internet;
    case LINE_ADDRESS_TYPE:
        return m_addressType;
    case LINE_ADDRESS:
        return m_address;
    case LINE_USER:
        return m_user;
    case LINE_USER_CONT:
        return m_userCont;
    case LINE_PASSWORD:
        return m_password;
    }
    return nullptr;
}

void SerialNetConfDlgC::OnInitDialog() { RefreshControls(); }

// Whatever selection is not the off entry counts as on.
bool SerialNetConfDlgC::IsInternetOn() const { return ABL::SelectedChoice(m_internet) != INTERNET_OFF; }

// Copies the item into the lines, then sets which lines can be edited. Without a model the lines
// keep their contents, but their states and the base class are still refreshed.
void SerialNetConfDlgC::RefreshControls()
{
    if (const SerialNetConfModelC* model = Model()) {
        const CCF::PPPConfigItemC item = model->GetConfig();
        ABL::SelectChoice(m_internet, item.isActive() ? ABL::OnOffLineCtrlC::ID_ON : INTERNET_OFF);
        (void)m_portDevice.SetPort(item.getPort()); // a port the line does not offer shows none
        ABL::SelectChoice(m_addressType,
                          item.isDynamicAddresses() ? SerialNetConfModelC::ADT_Dynamic : SerialNetConfModelC::ADT_Static);
        static_cast<GUI::EditIpCtrlC*>(m_address->GetInputCtrl())->SetIpNetworkByteOrder(item.getAddress());
        const std::u16string user = UTL::AsciiToUnicode(item.getUserName()).Text();
        // The user name is split over two lines of 17 characters: a name of 20 shows 17 in the
        // first line and 3 in the continuation. The size test below matters because substr throws
        // when its start lies beyond the end, as it would for a name of 5.
        const auto first = static_cast<std::size_t>(m_unMaxUserIDLen);
        ABL::ShowText(m_user, StringC(user.substr(0, first)));
        ABL::ShowText(m_userCont, StringC(user.size() > first ? user.substr(first) : u""));
        ABL::ShowText(m_password, UTL::AsciiToUnicode(item.getPassword()));
    }
    // The address type handler looks at the type alone, the on/off handler at both. The on/off
    // handler therefore runs last, so that the address line ends up locked while the internet is
    // off, even with a static address.
    OnAddrTypeChoosed(1, 0);
    OnInternetChoosed(1, 0);
    GUI::BaseDialogC::RefreshControls();
}

// The reverse of RefreshControls. It starts from a copy of the model's item, so fields without a
// line on this page survive, and puts the copy back in one go at the end.
void SerialNetConfDlgC::UpdateData()
{
    SerialNetConfModelC* model = Model();
    if (model == nullptr) {
        return;
    }
    CCF::PPPConfigItemC item = model->GetConfig();
    item.setActive(IsInternetOn());
    item.setPortKind(SerialNetConfModelC::PORT_KIND_SERIAL);
    // A negative port means that none is selected; the item then keeps the port it had.
    if (m_portDevice.GetPort() >= 0) {
        item.setPort(static_cast<unsigned char>(m_portDevice.GetPort()));
    }
    item.setDynamicAddresses(ABL::SelectedChoice(m_addressType) == SerialNetConfModelC::ADT_Dynamic);
    item.setAddress(static_cast<GUI::EditIpCtrlC*>(m_address->GetInputCtrl())->GetIpNetworkByteOrder());
    // One buffer serves the user name and then the password, which is why it is wiped only after
    // the second use. The two user lines are joined again, 17 and 17 characters giving at most 34.
    char text[CCF::PPPConfigItemC::TEXT_LENGTH + 1] = {};
    (void)UTL::UnicodeToAscii(ABL::TextOf(m_user) + ABL::TextOf(m_userCont), text); // the lines hold 34 characters
    item.setUserName(text);
    (void)UTL::UnicodeToAscii(ABL::TextOf(m_password), text); // the line holds 18 characters
    item.setPassword(text);
    WipeSecret(text); // it held the password
    model->SetConfig(item);
    model->Modified(true);
}

bool SerialNetConfDlgC::ActivatePort() { return !IsInternetOn() || m_portDevice.Activate(); }

// Off locks the port control and the other lines. On opens them, except the address line, which
// also needs the static type: on with dynamic leaves it locked, on with static opens it.
void SerialNetConfDlgC::OnInternetChoosed(unsigned short event, unsigned long)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    const bool on = IsInternetOn();
    m_portDevice.SetCtrlState(on ? GUI::BaseCtrlC::CS_ReadWrite : GUI::BaseCtrlC::CS_Disabled);
    for (GUI::ComboLineCtrlC* line : {m_addressType, m_user, m_userCont, m_password}) {
        ABL::SetLineEditable(line, on);
    }
    ABL::SetLineEditable(m_address, on && ABL::SelectedChoice(m_addressType) == SerialNetConfModelC::ADT_Static);
}

void SerialNetConfDlgC::OnAddrTypeChoosed(unsigned short event, unsigned long)
{
    if (event != GUI::ComboLineCtrlC::EV_CHANGED) {
        return;
    }
    // The on/off state need not be asked here, since OnInternetChoosed locks the type line while
    // the internet is off.
    ABL::SetLineEditable(m_address, ABL::SelectedChoice(m_addressType) != SerialNetConfModelC::ADT_Dynamic);
}

// ----- controller -----

SerialNetConfControllerC::SerialNetConfControllerC()
{
    // The controller and the page share this one model, so what UpdateData writes is what
    // SaveChanges stores.
    auto* model = new SerialNetConfModelC;
    (void)SetModel(model); // a configuration model: never refused
    (void)Expect(AddDialog(DLG_Main, new SerialNetConfDlgC(model, this), true), __FILE__, __LINE__,
                 "AddDialog( DLG_Main, poDlg, true )");
    SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT));
}

void SerialNetConfControllerC::OnInitController()
{
    ABL::ConfigControllerC::OnInitController();
    (void)Expect(SetActiveDialog(DLG_Main, true), __FILE__, __LINE__, "SetActiveDialog( DLG_Main, true )");
}

void SerialNetConfControllerC::OnF1Pressed()
{
    SerialNetConfDlgC* page = GetPage();
    if (page == nullptr) {
        return;
    }
    // Comes before UpdateData, so a refused port leaves the model untouched.
    if (!page->ActivatePort()) {
        page->ShowMsgTok(ABL::MSG_NOT_STORED); // the port was refused: nothing stored, said
        return;
    }
    SerialNetConfModelC* model = GetNetModel();
    // Has to be read before UpdateData overwrites the item. Only on followed by off counts as
    // switching off; off to off and on to on need no ports released.
    const bool wasActive = model->IsActive();
    page->UpdateData();
    CCF::ITF::PortListC ports;
    const bool switchedOff = wasActive && !model->IsActive();
    if (switchedOff) {
        QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
        CCF::ITF::CommonInterfControllerC* interfaces =
            configurator != nullptr ? configurator->getCommonInterfaceController() : nullptr;
        if (interfaces == nullptr) {
            // Without the ports the network ports that ran over the link
            // could not be freed: nothing is stored.
            ABL::LogMessage("Internet not switched off: no interface controller to free the network ports");
            page->ShowMsgTok(ABL::MSG_NOT_STORED);
            return;
        }
        // Fetched before the save, while the link is still configured, and used after it to
        // release the ports.
        interfaces->getPortList(ports);
    }
    if (!SaveChanges(false)) {
        page->GetPortDevice().PutBack(); // all or nothing: the port and its old users as they were
        if (!model->GetRefusal().empty()) {
            ABL::LogMessage(model->GetRefusal().c_str());
        }
        page->ShowMsgTok(ABL::MSG_NOT_STORED);
        return; // the page stays with what was entered
    }
    if (switchedOff) {
        PortCheckC check;
        // The check works on the set the model has just been stored in, so it sees the link as
        // switched off.
        check.SetCommonConfigSetProxy(model->GetConfigSetProxy());
        if (!check.ReleaseNetPorts(ports)) {
            return; // the check named what it could not switch off; the page stays
        }
    }
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

} // namespace GBL
