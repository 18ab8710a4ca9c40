#include "GBL_RealTimeDevicePages.h"

#include "GBL_Assert.h"
#include "GBL_ConfigRadioChannelDlg.h"
#include "GBL_ConfigStoredItem.h"
#include "GBL_GsmDevicePage.h"
#include "GBL_RS232ConnConfigDlg.h"
#include "GBL_RelaygateConnConfigDlg.h"
#include "GBL_TdmaDevicePage.h"

#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "appframe/ABL_ConfigScreenKeys.h"

namespace GBL {

namespace {

using Rtm = ConfigRealTimeModeModelC;

// Whether the current set is in `mode` for `reference`; a set that cannot
// be read is judged by what the model holds (logged).
bool CurrentSetIn(Rtm::RealTimeModeT mode, Rtm::ReferenceNumberT reference)
{
    Rtm model;
    model.SetRefNo(reference);
    (void)Expect(model.LoadConfigData(), __FILE__, __LINE__, "oRealTimeModeModel.LoadConfigData()");
    return model.GetRealTimeMode() == mode;
}

} // namespace

// ----- the base -----

ConfigBaseRTDeviceCtrlC::ConfigBaseRTDeviceCtrlC()
{
    // SHIFT F6 closes the page with EC_KEY_QUIT where what it opened has no
    // QUIT of its own.
    SetFunctionKey(GUI::FK_SHF6, FKDef(0, ABL::TOK_QUIT, FKDef::FLAG_ENABLED, this));
}

void ConfigBaseRTDeviceCtrlC::DiscardDialog()
{
    if (GetDialog(eConfigDlg) != nullptr) {
        (void)DestroyDialog(eConfigDlg); // there: destroyed
    }
}

void ConfigBaseRTDeviceCtrlC::OnF1Pressed()
{
    (void)Close(GUI::EC_KEY_CONT, false); // refused only when closed already
}

void ConfigBaseRTDeviceCtrlC::OnActiveControllerClosed(long id, long code)
{
    if (id != eConfigCtrl) {
        ABL::ConfigControllerC::OnActiveControllerClosed(id, code);
        return;
    }
    (void)DestroyController(eConfigCtrl); // the sub-page closed: it is there
    (void)Close(code, false);             // refused only when closed already
}

Rtm ConfigBaseRTDeviceCtrlC::LoadRealTimeMode(Rtm::ReferenceNumberT reference) const
{
    Rtm model;
    model.SetConfigSetProxy(PageSet());
    model.SetRefNo(reference);
    (void)Expect(model.LoadConfigData(), __FILE__, __LINE__, "oRealTimeModeModel.LoadConfigData()");
    return model;
}

CCF::ITF::DeviceProxyPtrT ConfigBaseRTDeviceCtrlC::DeviceOnRealTimePort(const Rtm& model) const
{
    CCF::PortDeviceConfigC ports;
    if (!ReadStoredItem(ports, PageSet(), __FILE__, __LINE__, "RC_OK == oPortDevConfig.get()")) {
        return {};
    }
    // A mode without a port reports port 0, which carries no device.
    return ports.getDeviceOnPort(static_cast<short>(model.GetPort()));
}

void ConfigBaseRTDeviceCtrlC::OpenDeviceSettings(const Rtm& model)
{
    if (GetDialog(eConfigDlg) != nullptr || GetController(eConfigCtrl) != nullptr) {
        return; // shown again over what it opened (a scan from the radio dialog ended)
    }
    if (const CCF::ITF::DeviceProxyPtrT device = DeviceOnRealTimePort(model)) {
        device->accept(this);
    }
    if (GetDialog(eConfigDlg) == nullptr && GetController(eConfigCtrl) == nullptr) {
        // Nothing to set for this device: the page can only be left.
        SetFunctionKey(GUI::FK_F1, FKDef(0, ABL::TOK_CONT, FKDef::FLAG_ENABLED, this));
    }
}

void ConfigBaseRTDeviceCtrlC::OpenDialog(GUI::BaseDialogC* dialog, const char* expression)
{
    if (!Expect(AddDialog(eConfigDlg, dialog, true), __FILE__, __LINE__, expression)) { // the page's from now on
        delete dialog; // never shown
        return;
    }
    (void)Expect(SetActiveDialog(eConfigDlg, true), __FILE__, __LINE__, "SetActiveDialog( eConfigDlg, true )");
}

void ConfigBaseRTDeviceCtrlC::OpenController(GUI::ControllerC* controller, const char* expression)
{
    if (auto* model = dynamic_cast<ABL::ConfigModelC*>(controller->GetModel())) {
        model->SetConfigSetProxy(PageSet());
    }
    if (!Expect(AddController(eConfigCtrl, controller, false), __FILE__, __LINE__, expression)) {
        delete controller; // never shown
        return;
    }
    (void)Expect(SetActiveController(eConfigCtrl, true), __FILE__, __LINE__, "SetActiveController( eConfigCtrl, true )");
}

void ConfigBaseRTDeviceCtrlC::visitRS232(CCF::ITF::RS232ProxyC* proxy)
{
    OpenDialog(new RS232ConnConfigDlgC(proxy), "AddDialog( eConfigDlg, new RS232ConnConfigDlgC( poProxy ), false )");
}

// Every radio without a dialog of its own comes here.
void ConfigBaseRTDeviceCtrlC::visitRadio(CCF::ITF::RadioProxyC* proxy)
{
    OpenDialog(new ConfigRadioChannelDlgC(proxy),
               "AddDialog( eConfigDlg, new ConfigRadioChannelDlgC( poProxy ), false )");
}

void ConfigBaseRTDeviceCtrlC::visitPacCrestRadio(CCF::ITF::PacCrestRadioProxyC* proxy)
{
    OpenDialog(new PacCrestConfigRadioDlgC(proxy),
               "AddDialog( eConfigDlg, new PacCrestConfigRadioDlgC( poProxy ), false )");
}

void ConfigBaseRTDeviceCtrlC::visitSat3ASRadio(CCF::ITF::Sat3ASRadioProxyC* proxy)
{
    OpenDialog(new Sat3ASConfigRadioDlgC(proxy), "AddDialog( eConfigDlg, new Sat3ASConfigRadioDlgC( poProxy ), false )");
}

// A gateway that does not answer can still be passed with CONT.
void ConfigBaseRTDeviceCtrlC::visitRelaygate(CCF::ITF::RelaygateProxyC* proxy)
{
    OpenDialog(new RelaygateConnConfigDlgC(proxy, true),
               "AddDialog( eConfigDlg, new RelaygateConnConfigDlgC( poProxy, true ), false )");
}

void ConfigBaseRTDeviceCtrlC::visitPhone(CCF::ITF::PhoneProxyC* proxy)
{
    if (proxy->getDeviceProxyClass() != GSM_PROXY_CLASS) {
        return; // no page for a phone of another class
    }
    OpenController(new ConfInterfDeviceGsmControllerC(proxy),
                   "AddController( eConfigCtrl, new ConfInterfDeviceGsmControllerC( poProxy ), false )");
}

void ConfigBaseRTDeviceCtrlC::visitPhoneUS(CCF::ITF::PhoneUSProxyC* proxy)
{
    OpenController(new ConfInterfDeviceTdmaControllerC(proxy),
                   "AddController( eConfigCtrl, new ConfInterfDeviceTdmaControllerC( poProxy ), false )");
}

void ConfigBaseRTDeviceCtrlC::visitHazel(CCF::ITF::HazelProxyC*) {}
void ConfigBaseRTDeviceCtrlC::visitCDDevice(CCF::ITF::CDDevProxyC*) {}
void ConfigBaseRTDeviceCtrlC::visitHiddenPoint(QCF::ITF::HiddenPointProxyC*) {}
void ConfigBaseRTDeviceCtrlC::visitMeteo(QCF::ITF::MeteoProxyC*) {}
void ConfigBaseRTDeviceCtrlC::visitTilt(QCF::ITF::TiltProxyC*) {}

// ----- the menu pages: the current set -----

bool ConfigRef1CtrlC::PageApplies()
{
    return CurrentSetIn(Rtm::RTM_Reference, Rtm::RN_Reference1);
}

void ConfigRef1CtrlC::OnControllerActivated()
{
    ConfigBaseRTDeviceCtrlC::OnControllerActivated();
    OpenDeviceSettings(LoadRealTimeMode(Rtm::RN_Reference1));
}

bool ConfigRef2CtrlC::PageApplies()
{
    return CurrentSetIn(Rtm::RTM_Reference, Rtm::RN_Reference2);
}

void ConfigRef2CtrlC::OnControllerActivated()
{
    ConfigBaseRTDeviceCtrlC::OnControllerActivated();
    OpenDeviceSettings(LoadRealTimeMode(Rtm::RN_Reference2));
}

bool ConfigRoverCtrlC::PageApplies()
{
    return CurrentSetIn(Rtm::RTM_Rover, Rtm::RN_Reference1);
}

void ConfigRoverCtrlC::OnControllerActivated()
{
    ConfigBaseRTDeviceCtrlC::OnControllerActivated();
    OpenDeviceSettings(LoadRealTimeMode(Rtm::RN_Reference1));
}

// ----- the wizard's page: the set its model names -----

ConfigRTDeviceControllerC::ConfigRTDeviceControllerC()
{
    (void)SetModel(new ABL::ConfigModelC); // a configuration model: taken
}

CCF::ConfigSetProxyPtrT ConfigRTDeviceControllerC::PageSet() const
{
    const ABL::ConfigModelC* model = GetConfigModelC();
    return model != nullptr ? model->GetConfigSetProxy() : CCF::ConfigSetProxyPtrT();
}

bool ConfigRTDeviceControllerC::PageApplies()
{
    const Rtm model = LoadRealTimeMode(Rtm::RN_Reference1);
    return model.GetRealTimeMode() != Rtm::RTM_None && DeviceOnRealTimePort(model);
}

void ConfigRTDeviceControllerC::OnControllerActivated()
{
    ConfigBaseRTDeviceCtrlC::OnControllerActivated();
    const Rtm model = LoadRealTimeMode(Rtm::RN_Reference1);
    if (model.GetRealTimeMode() != Rtm::RTM_None) {
        OpenDeviceSettings(model);
    }
}

// ----- the commands' testers -----

// The framework's check first; either refusal is said with message 955.
bool ConfigRef1ExecuteTesterC::CanExecute()
{
    return (DefaultExecuteTesterC::CanExecute() && CurrentSetIn(Rtm::RTM_Reference, Rtm::RN_Reference1)) ||
           RefuseWithMessage();
}

bool ConfigRef2ExecuteTesterC::CanExecute()
{
    return (DefaultExecuteTesterC::CanExecute() && CurrentSetIn(Rtm::RTM_Reference, Rtm::RN_Reference2)) ||
           RefuseWithMessage();
}

bool ConfigRoverExecuteTesterC::CanExecute()
{
    return (DefaultExecuteTesterC::CanExecute() && CurrentSetIn(Rtm::RTM_Rover, Rtm::RN_Reference1)) ||
           RefuseWithMessage();
}

} // namespace GBL
