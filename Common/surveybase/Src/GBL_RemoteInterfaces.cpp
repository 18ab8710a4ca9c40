/*
 * Runs the table of the receiver's ports, on which a device can be chosen, configured, connected
 * or taken off, and a status variant of that table. The selected row gives the port number, and
 * the key handlers look up its device afresh in the page's configuration set instead of keeping
 * it. UpdateFunctionKeys derives the offered keys from that device, the port type and the port's
 * user, so the ways back to the table end in RefreshSelected. Choosing a device runs as an
 * application of its own: OnF5Pressed fills a device model that outlasts the list,
 * OnDeviceListClosed reads the result from it, and ApplyChosenDevice writes it to the set.
 */
#include "GBL_RemoteInterfaces.h"

#include "GBL_Assert.h"
#include "GBL_DeviceConfigPage.h"
#include "GBL_DeviceStatusPage.h"
#include "GBL_DeviceSupportInfoTester.h"
#include "GBL_PortCheck.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxy.h"
#include "Cpi/CPI_ResultCodes.h"
#include "GBL_Firmware.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "appframe/ABL_ConfigIPPortModel.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_DevicesController.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_InterfacesDialog.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_SingleControllerApp.h"
#include "appframe/ABL_StatusDeviceEth.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"

#include <array>
#include <utility>

namespace GBL {

namespace {

constexpr unsigned short REMOTE_INTERFACES_TOK_TITLE = 4067;
constexpr unsigned short REMOTE_INTERFACES_TOK_HELP = 5489;
constexpr unsigned short TOK_STATUS_CAPTION = 6915;
constexpr unsigned short TOK_STATUS_HELP = 5485;
constexpr unsigned short REMOTE_INTERFACES_TOK_CONFIGURE = 6521;
constexpr unsigned short REMOTE_INTERFACES_TOK_DEVICE_STATUS = 6949;
constexpr unsigned short TOK_CHOOSE = 6949;
constexpr unsigned short TOK_FREE = 7775;
constexpr unsigned short TOK_NO_USER = 4314;
constexpr unsigned short TOK_RECEIVER_PORT = 4313;
constexpr unsigned short REMOTE_INTERFACES_TOK_ETHERNET = 5413;
// Network ports 6, 7 and 8.
constexpr std::array<unsigned short, 3> REMOTE_INTERFACES_TOK_NET_PORTS = {4312, 4311, 4310};
// Subtracting this gives the zero-based network port: 6 becomes 0 and 8 becomes 2, both for the
// text array above and for SetNETPort.
constexpr unsigned char REMOTE_INTERFACES_FIRST_NET_PORT = 6;
// The sensor type whose receiver has the network ports.
constexpr unsigned short SENSOR_WITH_NETWORK = 11;
// The interface that uses a port, by the set's port-user mask.
constexpr std::array<std::pair<unsigned long, unsigned short>, 9> PORT_USERS = {{
    {0x1, 5500},  // hidden-point device
    {0x2, 5499},  // meteo sensor
    {0x4, 5502},  // tilt sensor
    {0x8, 5504},  // NMEA output
    {0x10, 5506}, // real-time input
    {0x20, 5506}, // real-time output
    {0x40, 5505}, // ASCII input
    {0x80, 5501}, // export
    {0x800, 8286} // internet
}};
constexpr long REMOTE_INTERFACES_CTRL_IP_PORT = 428;
constexpr unsigned long REMOTE_INTERFACES_MSG_NO_DEVICE = 4315;
constexpr long REMOTE_INTERFACES_BOX_INFORMATION = 0;
constexpr long REMOTE_INTERFACES_ANSWER_ACKNOWLEDGE = 2;
constexpr long REMOTE_INTERFACES_CLOSE_NO_DEVICE = 2;
constexpr char16_t NO_CONFIGURATION[] = u"Interface configuration not supported";
constexpr char16_t NOT_FREED[] = u"The port could not be freed";
constexpr char16_t NOT_PUT[] = u"The device could not be put on the port";
constexpr char16_t REMOTE_INTERFACES_NONE[] = u"-";

// A failed load is reported by Expect but does not stop the caller, which gets the string as
// LoadTxt left it.
StringC remoteText(unsigned short token)
{
    StringC loaded;
    (void)Expect(loaded.LoadTxt(0, token), __FILE__, __LINE__, "strName.LoadTxt( 0, token )");
    return loaded;
}

void showBoxNoDevice()
{
    (void)ABL::ShowMessage(ABL::MsgDefC(REMOTE_INTERFACES_BOX_INFORMATION, REMOTE_INTERFACES_MSG_NO_DEVICE, ABL::MsgDefC::FRAMEWORK_TEXT_APP,
                                        REMOTE_INTERFACES_MSG_NO_DEVICE, 0, REMOTE_INTERFACES_ANSWER_ACKNOWLEDGE)); // acknowledged only
}

} // namespace

// The observer is only bound to its callback here. OnF5Pressed attaches it for as long as a device
// list is open.
GpsConfigRemoteInterfacesCtrlC::GpsConfigRemoteInterfacesCtrlC()
    : m_listClosed(&GpsConfigRemoteInterfacesCtrlC::OnDeviceListClosed, this)
{
    // The set whose ports are shown: the current user set, unless the page
    // that opens this one hands over its own.
    (void)SetModel(new ABL::ConfigModelC); // a configuration model: taken
}

// Reads the set from the model at each call, so a model handed over later takes effect without
// further steps. Gives an empty pointer when the model is no configuration model.
CCF::ConfigSetProxyPtrT GpsConfigRemoteInterfacesCtrlC::PageSet() const
{
    const auto* model = dynamic_cast<const ABL::ConfigModelC*>(GetModel());
    return model != nullptr ? model->GetConfigSetProxy() : CCF::ConfigSetProxyPtrT();
}

// Null until OnF5Pressed has set a model for the first time, and also when the model held is of
// another type.
ABL::DevicesModelC* GpsConfigRemoteInterfacesCtrlC::GetDeviceModel() const
{
    return dynamic_cast<ABL::DevicesModelC*>(m_mhDeviceModel.GetModel());
}

// A negative selection means no row and becomes 255, which the port lookups then receive like a
// port number.
unsigned char GpsConfigRemoteInterfacesCtrlC::GetSelectedPort() const
{
    const long selected = GetSelectedInterface();
    return selected >= 0 ? static_cast<unsigned char>(selected) : static_cast<unsigned char>(255);
}

void GpsConfigRemoteInterfacesCtrlC::OnInitController()
{
    ABL::InterfacesControllerC::OnInitController();
    GetInterfacesDialog()->SetHelpTok(REMOTE_INTERFACES_TOK_HELP);
    GetInterfacesDialog()->SetTitleTok(REMOTE_INTERFACES_TOK_TITLE);
    // The connector works the Shift-F4 key of this controller. UpdateFunctionKeys therefore hands
    // it a device instead of setting that key itself.
    m_connector.SetControledFk(GUI::FK_SHF4, this);
}

void GpsConfigRemoteInterfacesCtrlC::OnControllerActivated()
{
    ABL::InterfacesControllerC::OnControllerActivated();
    (void)GetPortType(0); // refreshes the port list
    for (const short port : {1, 2, 3, 4}) {
        (void)AddInterface(port); // refused only when shown already
    }
    BSS::HAL::CommonNvRamControllerC* nvRam = NvRamController();
    unsigned short sensorType = 0;
    // The type is compared only after a successful read. Without the controller, or when the read
    // fails, no network rows are added.
    if (nvRam != nullptr && nvRam->getSensorType(&sensorType) == CPI::RC_OK && sensorType == SENSOR_WITH_NETWORK) {
        for (const short port : {6, 7, 8}) {
            (void)AddInterface(port); // as above
        }
    }
    // Comes last because the keys depend on the selected row, and the rows are added above.
    UpdateFunctionKeys();
}

// Gives 1 for a network port, 0 for another listed port and 255 for one not in the list, which
// includes the case without a configurator. Callers compare with 1, so 255 counts as no network
// port. Each call rebuilds m_oPortList, so no reference into the list may be kept across it.
unsigned char GpsConfigRemoteInterfacesCtrlC::GetPortType(unsigned int port)
{
    // Cleared first, since without an interface controller nothing refills the list and the
    // entries of an earlier call would still answer.
    m_oPortList.clear();
    QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
    if (CCF::ITF::CommonInterfControllerC* interfaces =
            configurator != nullptr ? configurator->getCommonInterfaceController() : nullptr) {
        interfaces->getPortList(m_oPortList);
    }
    for (const CCF::ITF::PortListElementC& entry : m_oPortList) {
        if (entry.getIndex() == port) {
            return entry.isNetworkPort() ? 1 : 0;
        }
    }
    return 255;
}

// The return value tells whether the page has a configuration model, not whether a device was
// found. True with an empty device means that the port has none or that the port configuration
// could not be read, so callers test both.
bool GpsConfigRemoteInterfacesCtrlC::GetDeviceOnSelectedPort(CCF::ITF::DeviceProxyPtrT& device)
{
    // Emptied before any return, so the caller never goes on with a device from an earlier lookup.
    device = CCF::ITF::DeviceProxyPtrT();
    if (dynamic_cast<const ABL::ConfigModelC*>(GetModel()) == nullptr) {
        return false;
    }
    CCF::PortDeviceConfigC ports;
    if (ports.get(PageSet()) == CPI::RC_OK) {
        device = ports.getDeviceOnPort(GetSelectedPort());
    }
    return true;
}

// True when the user mask equals one row of PORT_USERS. A port used by the NMEA output gives 0x8
// and counts as used; 0 is in no row, so a port without a user is free.
bool GpsConfigRemoteInterfacesCtrlC::IsPortUsedByInterface(unsigned char port)
{
    QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
    if (configurator == nullptr || dynamic_cast<const ABL::ConfigModelC*>(GetModel()) == nullptr) {
        return false;
    }
    CCF::ConfigSetProxyPtrT set = PageSet();
    const unsigned long users = configurator->IsPortUsed(port, set);
    for (const auto& [mask, token] : PORT_USERS) {
        if (users == mask) {
            return true;
        }
    }
    return false;
}

// Sets a default for all three texts and then replaces those it can find out, so a failed lookup
// leaves a readable row. Port 2 with the NMEA output shows the text 5504, "2" and the name of its
// device; port 7 shows the port text 4311 and the Ethernet text as its device.
bool GpsConfigRemoteInterfacesCtrlC::GetInterfaceInfo(short id, StringC& name, StringC& portText, StringC& device)
{
    const auto port = static_cast<unsigned char>(id);
    name = remoteText(TOK_NO_USER);
    portText = StringC(REMOTE_INTERFACES_NONE);
    device = StringC(REMOTE_INTERFACES_NONE);
    if (port >= 1 && port <= 3) {
        (void)portText.Format(u"%d", static_cast<int>(port)); // an integer: never refused
    } else if (port == RECEIVER_PORT) {
        portText = remoteText(TOK_RECEIVER_PORT);
    } else if (port >= REMOTE_INTERFACES_FIRST_NET_PORT && port < REMOTE_INTERFACES_FIRST_NET_PORT + REMOTE_INTERFACES_TOK_NET_PORTS.size()) {
        portText = remoteText(REMOTE_INTERFACES_TOK_NET_PORTS[port - REMOTE_INTERFACES_FIRST_NET_PORT]);
    }
    CCF::PortDeviceConfigC ports;
    if (ports.get(PageSet()) == CPI::RC_OK) {
        if (const CCF::ITF::DeviceProxyPtrT onPort = ports.getDeviceOnPort(port)) {
            // Zeroed, so the name is an empty string if getName writes nothing.
            char16_t deviceName[CCF::ITF::DeviceProxyC::NAME_LENGTH] = {};
            onPort->getName(deviceName);
            device = StringC(deviceName);
        }
    }
    // Stands after the device lookup because on a network port the Ethernet text replaces whatever
    // name was found there.
    if (GetPortType(port) == 1) {
        device = remoteText(REMOTE_INTERFACES_TOK_ETHERNET);
    }
    QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
    if (configurator != nullptr && dynamic_cast<const ABL::ConfigModelC*>(GetModel()) != nullptr) {
        CCF::ConfigSetProxyPtrT set = PageSet();
        const unsigned long users = configurator->IsPortUsed(port, set);
        // Runs to the end without a break: the masks differ, so at most one row matches.
        for (const auto& [mask, token] : PORT_USERS) {
            if (users == mask) {
                name = remoteText(token);
            }
        }
    }
    return true;
}

// Clears the keys that depend on the selected row. Without this a key of the row selected before
// would stay, because UpdateFunctionKeys only adds keys.
void GpsConfigRemoteInterfacesCtrlC::UnsetFunctionKeys()
{
    ABL::InterfacesControllerC::UnsetFunctionKeys();
    HideFunctionKey(GUI::FK_F4);
    HideFunctionKey(GUI::FK_F5);
    HideFunctionKey(GUI::FK_F6);
    HideFunctionKey(GUI::FK_SHF4);
}

// Choosing and freeing exclude each other: F5 needs a port without a user, F6 one with a user. A
// free port 2 with a configurable device offers F4 and F5; once an interface uses it, F4 and F6. A
// free network port offers F4 alone, as its device cannot be exchanged.
void GpsConfigRemoteInterfacesCtrlC::UpdateFunctionKeys()
{
    UnsetFunctionKeys();
    ABL::InterfacesControllerC::UpdateFunctionKeys();
    const unsigned char port = GetSelectedPort();
    CCF::ITF::DeviceProxyPtrT device;
    const bool found = GetDeviceOnSelectedPort(device);
    const bool network = GetPortType(port) == 1;
    const bool used = IsPortUsedByInterface(port);
    const DeviceSupportInfoTesterC support(device);
    if (found && (network || support.IsConfigurable())) {
        SetFunctionKey(GUI::FK_F4, FKDef(0, REMOTE_INTERFACES_TOK_CONFIGURE));
    }
    if (!used && !network) {
        SetFunctionKey(GUI::FK_F5, FKDef(0, TOK_CHOOSE));
    }
    if (used) {
        SetFunctionKey(GUI::FK_F6, FKDef(0, TOK_FREE));
    }
    // The connect key belongs to the selected port alone.
    (void)m_connector.SetDevice(device && !used && support.IsConnectable() ? device
                                                                           : CCF::ITF::DeviceProxyPtrT()); // the key says
}

// Updates the row as well as the keys, since a change of device or user affects both.
void GpsConfigRemoteInterfacesCtrlC::RefreshSelected()
{
    (void)RefreshInterface(GetSelectedPort()); // refused only without a selected row
    UpdateFunctionKeys();
}

// The base class handles the close first; only then is the table made active again and its row
// renewed, as the closed page may have changed the device.
void GpsConfigRemoteInterfacesCtrlC::OnActiveControllerClosed(long id, long result)
{
    ABL::InterfacesControllerC::OnActiveControllerClosed(id, result);
    (void)SetActiveDialog(DIALOG_ID, true); // the table, there from the start
    RefreshSelected();
}

void GpsConfigRemoteInterfacesCtrlC::OnActiveDialogClosed(long id, long result)
{
    // Only the closing of the table itself goes to the base class. Other dialogs are removed here
    // and the table takes over again.
    if (id == DIALOG_ID) {
        ABL::InterfacesControllerC::OnActiveDialogClosed(id, result);
        return;
    }
    (void)DestroyDialog(id); // a dialog destroyed inside its own Close is gone already
    (void)SetActiveDialog(DIALOG_ID, true); // the table, there from the start
    RefreshSelected();
}

// Stores nothing: ApplyChosenDevice and OnF6Pressed activate their changes at once, so closing
// only ends the page.
void GpsConfigRemoteInterfacesCtrlC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

// Opens the page that fits the port: the configuration page of its device or, without one, the IP
// port page for a network port. A port with neither gives the no-device box.
void GpsConfigRemoteInterfacesCtrlC::OnF4Pressed()
{
    CCF::ITF::DeviceProxyPtrT device;
    if (!GetDeviceOnSelectedPort(device)) {
        GUI::DesktopC::Instance()->MessageShow(StringC(NO_CONFIGURATION));
        return;
    }
    const unsigned char port = GetSelectedPort();
    if (device) {
        // An earlier page under the same id has to go before the new one can take its place.
        if (GetDialog(eF4Ctrl) != nullptr) {
            (void)DestroyDialog(eF4Ctrl); // there: never refused
        }
        DeviceConfigPageC page(device, DeviceConfigPageC::GP_SERIAL_DIALOG);
        if (page.HasPage()) {
            (void)page.OpenIn(*this, eF4Ctrl, PageSet()); // a refusal is logged; the table stays
        }
        return;
    }
    if (GetPortType(port) != 1) {
        showBoxNoDevice();
        return;
    }
    GUI::ControllerC* ipPort = ABL::ControllerFactoryContainerC::Instance()->CreateController(REMOTE_INTERFACES_CTRL_IP_PORT);
    if (ipPort == nullptr) {
        return;
    }
    // Port 8 is passed on as network port 2. With a model of another type the page opens without a
    // port being set.
    if (auto* model = dynamic_cast<ABL::ConfigIPPortModelC*>(ipPort->GetModel())) {
        (void)Expect(model->SetNETPort(port - REMOTE_INTERFACES_FIRST_NET_PORT), __FILE__, __LINE__, "poModel->SetNETPort( port - 6 )");
    }
    // The controller belongs to this method until AddController accepts it, so a refusal has to
    // delete it.
    if (!Expect(AddController(eF4Ctrl, ipPort, false), __FILE__, __LINE__, "AddController( eF4Ctrl, pCtrl, false )")) {
        delete ipPort;
        return;
    }
    // The table's keys are not the port page's: back when it goes.
    (void)Expect(SetActiveController(eF4Ctrl, true, GUI::ParentKeysT::Hidden), __FILE__, __LINE__,
                 "SetActiveController( eF4Ctrl, true )");
}

// Opens the device list as an application of its own and returns at once; the choice arrives later
// in OnDeviceListClosed. Until the hand-overs succeed, the list and the application belong to this
// method, and each early return deletes what it still owns.
void GpsConfigRemoteInterfacesCtrlC::OnF5Pressed()
{
    GUI::ControllerC* list =
        ABL::ControllerFactoryContainerC::Instance()->CreateController(ABL::DevicesControllerC::CONTROLLER_ID);
    if (list == nullptr) {
        return;
    }
    // Done at the first opening only. The model the list brings along is adopted, or a new one is
    // made; later lists are given the model already held.
    if (GetDeviceModel() == nullptr) {
        if (list->GetModel() != nullptr) {
            (void)Expect(m_mhDeviceModel.SetModel(list->GetModel()), __FILE__, __LINE__,
                         "m_mhDeviceModel.SetModel( pCtrl->GetModel() )");
        } else {
            auto* devices = new ABL::DevicesModelC;
            if (!Expect(m_mhDeviceModel.SetModel(devices), __FILE__, __LINE__,
                        "m_mhDeviceModel.SetModel( new ABL::DevicesModelC )")) {
                delete devices;
            }
        }
    }
    // Read back through the handle, so a refused model and one of the wrong type both end here as
    // null.
    ABL::DevicesModelC* devices = GetDeviceModel();
    if (devices == nullptr) {
        delete list;
        return;
    }
    const unsigned char port = GetSelectedPort();
    // The receiver port has its own device selection, while the other ports share the one that
    // OnF6Pressed also gives to its port check.
    devices->SetDeviceMgntConfig(port == RECEIVER_PORT ? ABL::DevicesModelC::DMC_GENERAL_7
                                                       : ABL::DevicesModelC::DMC_GENERAL_2);
    devices->SetPort(port);
    CCF::ITF::DeviceProxyPtrT device;
    (void)GetDeviceOnSelectedPort(device); // without a set model the list starts at no device
    // Port and current device are set before the list gets the model, so the list starts from the
    // state of the selected port.
    devices->SetDevice(device);
    auto* app = new ABL::SingleControllerAppC;
    // The conditions stop at the first refusal. In both cases the application has not taken the
    // list, so the two are deleted separately.
    if (!Expect(list->SetModel(devices), __FILE__, __LINE__, "pCtrl->SetModel( GetDeviceModel() )") ||
        !Expect(app->SetController(list), __FILE__, __LINE__, "poApp->SetController( pCtrl )")) {
        delete list;
        delete app;
        return;
    }
    // Attached before the application becomes active, so that its closing cannot be missed.
    m_listClosed.Attach(app->GetOnApplicationClosedSubject());
    if (!GUI::AppMgntC::Instance()->SetActiveApp(app)) {
        m_listClosed.Detach();
        // Deletes the application alone: SetController has already handed the list over to it. The
        // observer is detached first because the subject belongs to the application.
        delete app;
    }
}

// Any result other than RESULT_CHOSEN skips ApplyChosenDevice and leaves the port as it was. The
// message appears only when a chosen device could not be applied.
void GpsConfigRemoteInterfacesCtrlC::OnDeviceListClosed(unsigned short, unsigned long result)
{
    m_listClosed.Detach();
    const ABL::DevicesModelC* devices = GetDeviceModel();
    if (devices != nullptr && result == ABL::DevicesControllerC::RESULT_CHOSEN && !ApplyChosenDevice(devices->GetDevice())) {
        GUI::DesktopC::Instance()->MessageShow(StringC(NOT_PUT));
    }
    RefreshSelected();
}

// Takes the present device off the port, puts the chosen one on it and then activates the set, in
// that order. An empty choice only frees the port. A failing step returns false before activate is
// reached.
bool GpsConfigRemoteInterfacesCtrlC::ApplyChosenDevice(const CCF::ITF::DeviceProxyPtrT& chosen)
{
    const CCF::ConfigSetProxyPtrT set = PageSet();
    CCF::PortDeviceConfigC ports;
    if (ports.get(set) != CPI::RC_OK) {
        return false;
    }
    const unsigned char port = GetSelectedPort();
    if (const CCF::ITF::DeviceProxyPtrT onPort = ports.getDeviceOnPort(port)) {
        if (ports.setDeviceInactive(onPort) != CPI::RC_OK) {
            return false;
        }
    }
    if (chosen && !Expect(ports.setDeviceActiveOnPort(chosen, port) == CPI::RC_OK, __FILE__, __LINE__,
                          "RC_OK == oPortConfig.setDeviceActiveOnPort( GetDeviceModel()->GetDevice(), GetSelectedPort() )")) {
        return false;
    }
    return ports.activate(set, true) == CPI::RC_OK;
}

// Lets PortCheckC examine the port with the remote interface as the applicant, and removes the
// device only for one of its results. Row and keys are renewed whatever the outcome.
void GpsConfigRemoteInterfacesCtrlC::OnF6Pressed()
{
    if (dynamic_cast<const ABL::ConfigModelC*>(GetModel()) == nullptr) {
        return;
    }
    const unsigned char port = GetSelectedPort();
    const CCF::ConfigSetProxyPtrT set = PageSet();
    CCF::ITF::DeviceProxyPtrT device;
    (void)GetDeviceOnSelectedPort(device); // a configuration model: found, or none
    // The check gets port, set, interface, device selection and present device before Execute,
    // which works on them.
    PortCheckC check;
    (void)check.SetPort(port); // a port byte: always taken
    check.SetCommonConfigSetProxy(set);
    check.SetInterfaceConfigID(REMOTE_INTERFACE_ID);
    check.SetInterfaceConfig(ABL::DevicesModelC::DMC_GENERAL_2);
    check.SetVisitorDevice(device);
    // Only result 2 together with a device on the port leads to removal; any other outcome changes
    // nothing here.
    if (check.Execute() == 2 && device) {
        // The device does not suit the remote control: it leaves the port.
        CCF::PortDeviceConfigC ports;
        // The steps build on each other and stop at the first failure, so there is one message
        // whichever of them failed.
        if (ports.get(set) != CPI::RC_OK || ports.setDeviceInactive(device) != CPI::RC_OK ||
            ports.activate(set, true) != CPI::RC_OK) {
            GUI::DesktopC::Instance()->MessageShow(StringC(NOT_FREED));
        }
    }
    RefreshSelected();
}

void GpsConfigRemoteInterfacesCtrlC::OnSHF4Pressed()
{
    CCF::ITF::DeviceProxyPtrT device;
    // UpdateFunctionKeys gives the connector a device only on a port without a user and with a
    // connectable device. HasDevice therefore repeats the condition under which the key is
    // offered.
    if (!GetDeviceOnSelectedPort(device) || !m_connector.HasDevice()) {
        return;
    }
    // The device reports a failed call or hang-up itself; the key shows
    // the state it reached.
    if (m_connector.IsConnected()) {
        (void)m_connector.DisConnect();
    } else {
        (void)m_connector.Connect();
    }
}

// The base class sets the help text of the configuration page, so the status help has to be set
// after it. The title of the base class stays.
void GpsStatusRemoteInterfacesCtrlC::OnInitController()
{
    GpsConfigRemoteInterfacesCtrlC::OnInitController();
    GetInterfacesDialog()->SetCaptionTok(TOK_STATUS_CAPTION);
    GetInterfacesDialog()->SetHelpTok(TOK_STATUS_HELP);
}

// Calls the update of ABL::InterfacesControllerC directly and passes over the one of the
// configuration page. Its configure, choose, free and connect keys are thus not offered; F5 opens
// the status instead.
void GpsStatusRemoteInterfacesCtrlC::UpdateFunctionKeys()
{
    UnsetFunctionKeys();
    ABL::InterfacesControllerC::UpdateFunctionKeys();
    CCF::ITF::DeviceProxyPtrT device;
    const bool found = GetDeviceOnSelectedPort(device);
    if (found && (GetPortType(GetSelectedPort()) == 1 || DeviceSupportInfoTesterC(device).HasStatus())) {
        SetFunctionKey(GUI::FK_F5, FKDef(0, REMOTE_INTERFACES_TOK_DEVICE_STATUS));
    }
}

// Follows the same choice as the configuration key: the device first, then the network port.
// Unlike there, a port with neither closes the page after the box.
void GpsStatusRemoteInterfacesCtrlC::OnF5Pressed()
{
    CCF::ITF::DeviceProxyPtrT device;
    if (!GetDeviceOnSelectedPort(device)) {
        GUI::DesktopC::Instance()->MessageShow(StringC(NO_CONFIGURATION));
        return;
    }
    const unsigned char port = GetSelectedPort();
    if (device) {
        if (GetDialog(eF5Ctrl) != nullptr) {
            (void)DestroyDialog(eF5Ctrl); // there: never refused
        }
        DeviceStatusPageC status(device, DeviceStatusPageC::OT_CONFIG_PAGE);
        (void)status.OpenIn(*this, eF5Ctrl, eF4Ctrl, PageSet()); // a refusal is logged or on the message line
        return;
    }
    if (GetPortType(port) != 1) {
        showBoxNoDevice();
        (void)Close(REMOTE_INTERFACES_CLOSE_NO_DEVICE, false); // refused only when closed already
        return;
    }
    auto* ethernet = new ABL::StatusDeviceEthControllerC;
    (void)Expect(ethernet->GetStatusModel()->SetNETPort(port - REMOTE_INTERFACES_FIRST_NET_PORT), __FILE__, __LINE__,
                 "poModel->SetNETPort( port - 6 )");
    // As long as AddController has not accepted the controller it belongs to this method, hence
    // the delete on refusal.
    if (!Expect(AddController(eF5Ctrl, ethernet, false), __FILE__, __LINE__,
                "AddController( eF5Ctrl, new StatusDeviceEthControllerC, false )")) {
        delete ethernet;
        return;
    }
    // The table's keys are not the status page's: back when it goes.
    (void)Expect(SetActiveController(eF5Ctrl, true, GUI::ParentKeysT::Hidden), __FILE__, __LINE__,
                 "SetActiveController( eF5Ctrl, true )");
}

} // namespace GBL
