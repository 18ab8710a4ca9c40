/*
 * Lets the user edit the interface of the selected table row, configure the device on its port, or
 * connect that device. UpdateFunctionKeys works out from the row, its port and its device which of
 * the three keys to show, and hands the device to m_connector. The key handlers look up the row
 * again when pressed and open sub-pages that get this page's configuration set. When a device
 * dialog closes, the table is made active again, its row refreshed and the keys worked out anew.
 */
#include "GBL_InterfacesEdit.h"

#include "GBL_Assert.h"
#include "GBL_ConfNmeaOutput.h"
#include "GBL_ConfigRealTimeMode.h"
#include "GBL_DeviceConfigPage.h"
#include "GBL_DeviceSupportInfoTester.h"

#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "appframe/ABL_ConfigIPPortModel.h"
#include "appframe/ABL_DefaultExecuteTester.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_InterfacesDialog.h"
#include "appframe/ABL_MsgDef.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_SystemState.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Services.h"
#include "utilkit/UTL_LogManagement.h"

#include <array>

namespace GBL {

namespace {

constexpr const char* INTERFACES_EDIT_SOURCE = "GBL_InterfacesEdit";
constexpr unsigned long TRACE_KEYS = 296;
constexpr unsigned short INTERFACES_EDIT_TOK_HELP = 5489;
constexpr unsigned short INTERFACES_EDIT_TOK_EDIT = 6365;
constexpr unsigned short INTERFACES_EDIT_TOK_CONFIGURE = 6521;
constexpr char16_t NOT_SUPPORTED[] = u"Interface configuration not supported";
// The applications that hold the pages of rows 1, 2 and 7 while they run:
// the real-time status screen and the hidden-point application.
constexpr long APP_REAL_TIME_STATUS = 412;
constexpr long APP_HIDDEN_POINT = 10000;
// The framework's IP port page of a network port.
constexpr long INTERFACES_EDIT_CTRL_IP_PORT = 428;
// The page of each row, by row (index 0 unused); -1: none.
constexpr std::array<long, 15> ROW_PAGES = {-1,  415, 415, 0,   408, 409, 410, 403,
                                            420, 406, 412, 402, 416, 431, 424};

} // namespace

GpsConfigInterfacesEditCtrlC::GpsConfigInterfacesEditCtrlC()
{
    // The set this page and every page it opens edit: the current user set.
    (void)SetModel(new ABL::ConfigModelC); // a configuration model: taken
}

void GpsConfigInterfacesEditCtrlC::OnInitController()
{
    GPSConfigInterfacesControllerC::OnInitController();
    GetInterfacesDialog()->SetHelpTok(INTERFACES_EDIT_TOK_HELP);
    // The connector shows its connect or disconnect text on this key, and OnSHF4Pressed later
    // reads that text to decide what to do.
    m_connector.SetControledFk(GUI::FK_SHF4, this);
}

// Rows whose page a running application already holds cannot be edited: both real-time rows wait
// for application 412 to end, the hidden-point row for 10000. Other rows only have to lie between
// PIT_AsciiInput and PIT_ExtOscillator, so a value outside the table gets no edit key.
bool GpsConfigInterfacesEditCtrlC::MayEdit(PIT_InterfaceType row) const
{
    switch (row) {
    case PIT_RealTime:
    case PIT_RealTime2:
        return GUI::AppMgntC::Instance()->GetApplication(APP_REAL_TIME_STATUS) == nullptr;
    case PIT_HiddenPoint:
        return GUI::AppMgntC::Instance()->GetApplication(APP_HIDDEN_POINT) == nullptr;
    default:
        return row >= PIT_AsciiInput && row <= PIT_ExtOscillator;
    }
}

void GpsConfigInterfacesEditCtrlC::OnControllerActivated()
{
    // The base class goes first, because the keys depend on the row selected in the table.
    GPSConfigInterfacesControllerC::OnControllerActivated();
    UpdateFunctionKeys();
}

void GpsConfigInterfacesEditCtrlC::UnsetFunctionKeys()
{
    GPSConfigInterfacesControllerC::UnsetFunctionKeys();
    HideFunctionKey(GUI::FK_F3);
    HideFunctionKey(GUI::FK_F4);
    HideFunctionKey(GUI::FK_SHF4);
}

void GpsConfigInterfacesEditCtrlC::UpdateFunctionKeys()
{
    // Everything is hidden first and then only the fitting keys are set, so a key of the
    // previously selected row cannot linger.
    UnsetFunctionKeys();
    GPSConfigInterfacesControllerC::UpdateFunctionKeys();
    const PIT_InterfaceType row = GetSelectedInterface();
    if (MayEdit(row)) {
        SetFunctionKey(GUI::FK_F3, FKDef(0, INTERFACES_EDIT_TOK_EDIT));
    }

    CCF::ITF::DeviceProxyPtrT device;
    unsigned port = NO_PORT;
    // Both the return value and the pointer are tested, so a lookup that succeeds without a device
    // does not enable the key.
    bool enable = GetDeviceForInterface(device, port) && device;
    UTL::LogManagementC::Log(INTERFACES_EDIT_SOURCE, __LINE__, TRACE_KEYS,
                             "GpsConfigInterfacesEditCtrlC::UpdateFunctionKeys1<enable:%d Port:%d>\n", enable ? 1 : 0,
                             static_cast<int>(port));
    // On a network port the device found above is replaced by the one registered for that port,
    // and enable is worked out again from it. A missing configurator gives an empty pointer and so
    // no configure key.
    if (GetPortType(port) == PORT_TYPE_NETWORK) {
        QCF::CorvoConfiguratorC* configurator = QCF::CorvoConfigBaseC::getCorvoConfigurator();
        // The collection counts network ports from 1, so FIRST_NET_PORT gives 1 and the next port
        // 2. SetNETPort in OnF4Pressed counts from 0 and gets 0 and 1 for the same ports.
        device = configurator != nullptr
                     ? configurator->getCorvoInterfController()->getDeviceProxyCollection()->getNetPortDevice(
                           static_cast<unsigned char>(port - (FIRST_NET_PORT - 1)))
                     : CCF::ITF::DeviceProxyPtrT();
        enable = static_cast<bool>(device);
        UTL::LogManagementC::Log(INTERFACES_EDIT_SOURCE, __LINE__, TRACE_KEYS,
                                 "GpsConfigInterfacesEditCtrlC::UpdateFunctionKeys2<enable:%d>\n", enable ? 1 : 0);
    }
    // The connect key follows the selected row: without a device the row
    // may configure, the connector holds none.
    CCF::ITF::DeviceProxyPtrT connected;
    // The order matters: enable stands for a device that is not null, so the tester is built only
    // when there is one to ask.
    if (enable && IsInterfaceUsed(row) && DeviceSupportInfoTesterC(device).IsConfigurable()) {
        connected = device;
        SetFunctionKey(GUI::FK_F4, FKDef(0, INTERFACES_EDIT_TOK_CONFIGURE));
    }
    (void)m_connector.SetDevice(connected); // the key shows whether it took the device
}

void GpsConfigInterfacesEditCtrlC::OnActiveDialogClosed(long id, long result)
{
    // The table itself is left to the base class; the steps below are for device dialogs on top of
    // it.
    if (id == DIALOG_ID) {
        GPSConfigInterfacesControllerC::OnActiveDialogClosed(id, result);
        return;
    }
    (void)DestroyDialog(id); // a dialog destroyed inside its own Close is gone already
    (void)SetActiveDialog(DIALOG_ID, true); // the table, there from the start
    (void)RefreshInterface(GetSelectedInterface()); // refused only without a selected row
    UpdateFunctionKeys();
}

void GpsConfigInterfacesEditCtrlC::OnF3Pressed()
{
    const PIT_InterfaceType row = GetSelectedInterface();
    // Tested before the row is used as an index into ROW_PAGES, since the array access has no
    // range check of its own.
    if (row < PIT_RealTime || row > PIT_ExtOscillator) {
        GUI::DesktopC::Instance()->MessageShow(StringC(NOT_SUPPORTED));
        return;
    }
    if (row == PIT_HiddenPoint && ABL::SystemStateC::Instance()->IsSensorActivated()) {
        // The hidden-point page is not for a running sensor.
        (void)ABL::ShowMessage(ABL::MsgDefC(ABL::DefaultExecuteTesterC::MSG_NOT_POSSIBLE, 0)); // an information
        return;
    }
    // The page is made from its id alone: entries 1 and 2 both give 415, entry 7 gives 403. An id
    // for which no page comes back ends here, with the table still up.
    GUI::ControllerC* page = ABL::ControllerFactoryContainerC::Instance()->CreateController(ROW_PAGES[row]);
    if (!Expect(page != nullptr, __FILE__, __LINE__, "NULL != pCtrl")) {
        return;
    }
    // Both real-time rows open the same page, so the second one has to be switched to its own part
    // before it is shown.
    if (row == PIT_RealTime2) {
        if (auto* realTime = dynamic_cast<ConfigRealTimeModeControllerC*>(page)) {
            realTime->ShowPage2();
        }
    }
    // The model must know which of the two outputs it edits before the page runs.
    if (row == PIT_NmeaOut1 || row == PIT_NmeaOut2) {
        if (auto* nmea = dynamic_cast<ConfigNmeaOutputControllerC*>(page)) {
            nmea->GetNmeaModel()->SetInterfaceType(row == PIT_NmeaOut2 ? ConfigNmeaOutputModelC::IT_SECOND
                                                                       : ConfigNmeaOutputModelC::IT_FIRST);
        }
    }
    (void)Expect(ApplyConfigSetProxy(page->GetModel()), __FILE__, __LINE__, "ApplyConfigSetProxy( pCtrl->GetModel() )");
    RunSubPage(eF3Ctrl, page, "AddController( eF3Ctrl, pCtrl, false )", "SetActiveController( eF3Ctrl, true )");
}

void GpsConfigInterfacesEditCtrlC::OnF4Pressed()
{
    GUI::HourGlasC hourGlass;
    CCF::ITF::DeviceProxyPtrT device;
    unsigned port = NO_PORT;
    // The lookup has already dealt with the cases it refuses, so nothing more is shown here.
    if (!RowDeviceFor(eF4Ctrl, NOT_SUPPORTED, device, port)) {
        return;
    }
    // A device takes precedence over the port's type: the IP port page is reached only when the
    // row has none. A device without a page of its own opens nothing.
    if (device) {
        DeviceConfigPageC page(device, DeviceConfigPageC::GP_OWN_DIALOG);
        if (page.HasPage()) {
            // A refusal is logged; the table stays.
            (void)page.OpenIn(*this, eF4Ctrl, GetConfigModelC()->GetConfigSetProxy());
        }
        return;
    }
    if (GetPortType(port) == PORT_TYPE_NETWORK) {
        GUI::ControllerC* page = ABL::ControllerFactoryContainerC::Instance()->CreateController(INTERFACES_EDIT_CTRL_IP_PORT);
        if (!Expect(page != nullptr, __FILE__, __LINE__, "NULL != pCtrl")) {
            return;
        }
        // The port is set before the page runs, counted from 0: FIRST_NET_PORT + 1 becomes 1.
        if (auto* model = dynamic_cast<ABL::ConfigIPPortModelC*>(page->GetModel())) {
            (void)Expect(model->SetNETPort(port - FIRST_NET_PORT), __FILE__, __LINE__,
                         "poModel->SetNETPort( port - 6 )");
        }
        RunSubPage(eF4Ctrl, page, "AddController( eF4Ctrl, pCtrl, false )", "SetActiveController( eF4Ctrl, true )");
        return;
    }
    // Reached only without a device on a port that is not a network port; the table stays open
    // afterwards.
    ShowNoDevice();
}

void GpsConfigInterfacesEditCtrlC::OnSHF4Pressed()
{
    if (!m_connector.HasDevice()) {
        return;
    }
    // The key's present text tells the direction, so what happens is what the user saw on the key.
    // A key with any other text does nothing.
    const FKDef* key = GetFunctionKey(GUI::FK_SHF4);
    if (key == nullptr) {
        return;
    }
    // The device reports a failed call or hang-up itself; the key shows
    // the state it reached.
    if (key->usTok == ConnectDeviceC::TOK_CONNECT) {
        (void)m_connector.Connect();
    } else if (key->usTok == ConnectDeviceC::TOK_DISCONNECT) {
        (void)m_connector.DisConnect();
    }
}

} // namespace GBL
