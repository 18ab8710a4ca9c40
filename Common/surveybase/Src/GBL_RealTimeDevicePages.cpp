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

using Rtm = ConfigRealTimeModeModelC;

Rtm LoadRealTimeMode(const CCF::ConfigSetProxyPtrT& set, Rtm::ReferenceNumberT reference)
{
    Rtm model;
    model.SetConfigSetProxy(set);
    model.SetRefNo(reference);
    (void)Expect(model.LoadConfigData(), __FILE__, __LINE__, "oRealTimeModeModel.LoadConfigData()");
    return model;
}

// ----- the base -----

ConfigBaseRTDeviceCtrlC::ConfigBaseRTDeviceCtrlC(Rtm::ReferenceNumberT reference) : m_reference(reference)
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

CCF::ITF::DeviceProxyPtrT ConfigBaseRTDeviceCtrlC::DeviceOnRealTimePort(const Rtm& model) const
{
    CCF::PortDeviceConfigC ports;
    if (!ReadStoredItem(ports, PageSet(), __FILE__, __LINE__, "RC_OK == oPortDevConfig.get()")) {
        return {};
    }
    // A mode without a port reports port 0, which carries no device.
    return ports.getDeviceOnPort(static_cast<short>(model.GetPort()));
}

void ConfigBaseRTDeviceCtrlC::OnControllerActivated()
{
    ABL::ConfigControllerC::OnControllerActivated();
    if (GetDialog(eConfigDlg) != nullptr || GetController(eConfigCtrl) != nullptr) {
        return; // shown again over what it opened (a scan from the radio dialog ended)
    }
    const Rtm model = LoadPageMode();
    if (OpensDeviceIn(model)) {
        if (const CCF::ITF::DeviceProxyPtrT device = DeviceOnRealTimePort(model)) {
            device->accept(this);
        }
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

// ----- the wizard's page: the set its model names -----

ConfigRTDeviceControllerC::ConfigRTDeviceControllerC() : ConfigBaseRTDeviceCtrlC(Rtm::RN_Reference1)
{
    (void)SetModel(new ABL::ConfigModelC); // a configuration model: taken
}

CCF::ConfigSetProxyPtrT ConfigRTDeviceControllerC::PageSet() const
{
    const ABL::ConfigModelC* model = GetConfigModelC();
    return model != nullptr ? model->GetConfigSetProxy() : CCF::ConfigSetProxyPtrT();
}

bool ConfigRTDeviceControllerC::OpensDeviceIn(const Rtm& model) const { return model.GetRealTimeMode() != Rtm::RTM_None; }

bool ConfigRTDeviceControllerC::PageApplies()
{
    const Rtm model = LoadPageMode();
    return OpensDeviceIn(model) && DeviceOnRealTimePort(model);
}

} // namespace GBL
