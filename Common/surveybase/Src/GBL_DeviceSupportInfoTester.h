#pragma once
// What a page may do with the device on a port: whether the device has a
// configuration page (F4 of the interfaces pages), a status page (F5 of the
// status pages) and whether it is connected and disconnected from the page
// (SHIFT+F4). One visit of the device answers all three; the tester lives
// for one decision.
//
// Generic serial devices, Bluetooth devices and the receiver's sensors
// (taken for serial devices) are configurable only; radios are configurable
// and have a status page; phones, the internet gateway and network ports
// have all three. A hidden-point device has a page and a status when a
// bridge device may sit between it and the port. Every other kind (the
// field terminal, the export formats, plain connect devices) has none.
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Qcf/Qcf_Dev/QCF_ITF_CorvoDeviceProxyVisitor.h"

namespace GBL {

class DeviceSupportInfoTesterC : public QCF::ITF::CorvoDeviceProxyVisitorC {
public:
    explicit DeviceSupportInfoTesterC(CCF::ITF::DeviceProxyPtrT device);

    bool IsConfigurable() const { return m_configurable; }
    bool HasStatus() const { return m_status; }
    bool IsConnectable() const { return m_connectable; }

    void visitRS232(CCF::ITF::RS232ProxyC* proxy) override;
    void visitHazel(CCF::ITF::HazelProxyC* proxy) override;
    void visitCDDevice(CCF::ITF::CDDevProxyC* proxy) override;
    void visitConnectDevice(CCF::ITF::CnnctDevProxyC* proxy) override;
    void visitConnectBlue(CCF::ITF::ConnectBlueProxyC* proxy) override;
    void visitRadio(CCF::ITF::RadioProxyC* proxy) override;
    void visitPhone(CCF::ITF::PhoneProxyC* proxy) override;
    void visitRelaygate(CCF::ITF::RelaygateProxyC* proxy) override;
    void visitNetPortDevice(CCF::ITF::NetPortDeviceProxyC* proxy) override;
    void visitHiddenPoint(QCF::ITF::HiddenPointProxyC* proxy) override;

private:
    void Set(bool configurable, bool status, bool connectable);

    bool m_configurable = false;
    bool m_status = false;
    bool m_connectable = false;
};

} // namespace GBL
