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
#include "GBL_DeviceSubPage.h"

#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"

namespace GBL {

class DeviceConfigPageC : public DeviceSubPageC {
public:
    enum GatewayPageT { GP_OWN_DIALOG, GP_SERIAL_DIALOG };

    DeviceConfigPageC(const CCF::ITF::DeviceProxyPtrT& device, GatewayPageT gateway);

    void visitRS232(CCF::ITF::RS232ProxyC* proxy) override;
    void visitConnectBlue(CCF::ITF::ConnectBlueProxyC* proxy) override;
    void visitRadio(CCF::ITF::RadioProxyC* proxy) override;
    void visitPacCrestRadio(CCF::ITF::PacCrestRadioProxyC* proxy) override;
    void visitSat3ASRadio(CCF::ITF::Sat3ASRadioProxyC* proxy) override;
    void visitRelaygate(CCF::ITF::RelaygateProxyC* proxy) override;
    void visitPhone(CCF::ITF::PhoneProxyC* proxy) override;
    void visitPhoneUS(CCF::ITF::PhoneUSProxyC* proxy) override;

private:
    GatewayPageT m_gateway;
};

} // namespace GBL
