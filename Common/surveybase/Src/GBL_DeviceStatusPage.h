#pragma once
// The status view of the device on a port, as the status pages open it
// (F5): made by the device's kind and run in a slot of the page.
//
//   phone (GSM)                               phone status
//   Satelline 3AS                             its radio status
//   any other radio                           radio status
//   internet gateway                          gateway status
//   serial device and the receiver's sensors  serial status, or, where the
//                                             page says so, the device's
//                                             configuration page
//   CDMA/TDMA phone                           none, or, where the page says
//                                             so, the device's configuration
//                                             page
//   Bluetooth device                          none: the message line says
//                                             "Device <name> not supported"
//
// Any other device has no status view.
#include "GBL_DeviceSubPage.h"

#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"

namespace GBL {

class DeviceStatusPageC : public DeviceSubPageC {
public:
    // What serial devices and US phones get: a status view of their own
    // (and none for a US phone), or the configuration page.
    enum OthersT { OT_STATUS, OT_CONFIG_PAGE };

    DeviceStatusPageC(const CCF::ITF::DeviceProxyPtrT& device, OthersT others);

    // Opens what the device has: a status view as `owner`'s sub-page
    // `statusSlot`, the configuration page as `configSlot` over `set`, or
    // the message line. True when a sub-page opened.
    [[nodiscard]] bool OpenIn(GUI::ControllerC& owner, long statusSlot, long configSlot,
                              const CCF::ConfigSetProxyPtrT& set);

    void visitRS232(CCF::ITF::RS232ProxyC* proxy) override;
    void visitConnectBlue(CCF::ITF::ConnectBlueProxyC* proxy) override;
    void visitRadio(CCF::ITF::RadioProxyC* proxy) override;
    void visitSat3ASRadio(CCF::ITF::Sat3ASRadioProxyC* proxy) override;
    void visitRelaygate(CCF::ITF::RelaygateProxyC* proxy) override;
    void visitPhone(CCF::ITF::PhoneProxyC* proxy) override;
    void visitPhoneUS(CCF::ITF::PhoneUSProxyC* proxy) override;

private:
    CCF::ITF::DeviceProxyPtrT m_device;
    OthersT m_others;
    bool m_configPage = false;
    bool m_unsupported = false;
};

} // namespace GBL
