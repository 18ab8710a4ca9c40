#pragma once
// The configuration page of the device on a port, as the interfaces pages
// open it (F4): made by the device's kind, and run in a slot of the page
// that opens it, over that page's configuration set.
//
//   serial device, Bluetooth device, the receiver's sensors and
//   hidden-point devices (taken for serial devices)  serial connection dialog
//   Satelline 3AS / Pacific Crest PDL                 their radio dialogs
//   any other radio                                   radio channel dialog
//   internet gateway                                  its own dialog, or the
//                                                     serial connection dialog
//                                                     where the page says so
//   GSM phone (proxy class 12)                        GSM page
//   CDMA/TDMA phone                                   TDMA page
//
// Any other device (the field terminal, a plain connect device, a phone of
// another class) has no page here.
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Ccf/CCF_ConfigBase.h"
#include "Qcf/Qcf_Dev/QCF_ITF_CorvoDeviceProxyVisitor.h"

namespace GUI {
class BaseDialogC;
class ControllerC;
} // namespace GUI

namespace GBL {

class DeviceConfigPageC : public QCF::ITF::CorvoDeviceProxyVisitorC {
public:
    enum GatewayPageT { GP_OWN_DIALOG, GP_SERIAL_DIALOG };

    DeviceConfigPageC(const CCF::ITF::DeviceProxyPtrT& device, GatewayPageT gateway);
    // Deletes a page that was not opened.
    ~DeviceConfigPageC() override;
    DeviceConfigPageC(const DeviceConfigPageC&) = delete;
    DeviceConfigPageC& operator=(const DeviceConfigPageC&) = delete;

    bool HasPage() const { return m_dialog != nullptr || m_controller != nullptr; }
    // Runs the page as `owner`'s sub-page `slot`, a page controller over
    // `set`; false (logged) when the owner refuses it or there is none.
    [[nodiscard]] bool OpenIn(GUI::ControllerC& owner, long slot, const CCF::ConfigSetProxyPtrT& set);

    void visitRS232(CCF::ITF::RS232ProxyC* proxy) override;
    void visitHazel(CCF::ITF::HazelProxyC* proxy) override;
    void visitCDDevice(CCF::ITF::CDDevProxyC* proxy) override;
    void visitConnectDevice(CCF::ITF::CnnctDevProxyC* proxy) override;
    void visitConnectBlue(CCF::ITF::ConnectBlueProxyC* proxy) override;
    void visitRadio(CCF::ITF::RadioProxyC* proxy) override;
    void visitPacCrestRadio(CCF::ITF::PacCrestRadioProxyC* proxy) override;
    void visitSat3ASRadio(CCF::ITF::Sat3ASRadioProxyC* proxy) override;
    void visitRelaygate(CCF::ITF::RelaygateProxyC* proxy) override;
    void visitPhone(CCF::ITF::PhoneProxyC* proxy) override;
    void visitPhoneUS(CCF::ITF::PhoneUSProxyC* proxy) override;

private:
    void Dialog(GUI::BaseDialogC* dialog, const char* expression);
    void Controller(GUI::ControllerC* controller, const char* expression);

    GatewayPageT m_gateway;
    GUI::BaseDialogC* m_dialog = nullptr;
    GUI::ControllerC* m_controller = nullptr;
    const char* m_expression = "";
};

} // namespace GBL
