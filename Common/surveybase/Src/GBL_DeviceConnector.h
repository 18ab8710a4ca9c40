#pragma once
// The device connector of the interfaces pages: the page hands it the
// device of the selected row or port, and SHIFT+F4 (the key the page hands
// over with SetControledFk) connects or disconnects that device. Only a
// phone, the internet gateway and a network port device are taken; any
// other device (a Bluetooth device among them) leaves the connector without
// a device and the key hidden.
//
// The key reads the framework's connect labels (TOK_CONNECT while the device
// is not connected, TOK_DISCONNECT while it is); a phone is followed through the receiver's phone
// subject, a gateway through its own state subject.
#include "GBL_ConnectGsmImpl.h"

#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Qcf/Qcf_Dev/QCF_ITF_CorvoDeviceProxyVisitor.h"

namespace GBL {

class ConnectDeviceC : public ConnectGsmImplC, public QCF::ITF::CorvoDeviceProxyVisitorC {
public:
    // Makes `device` the one connect and disconnect act on; true when it is
    // a phone or a gateway (a network port is kept but is not a used
    // device). Null clears the connector.
    bool SetDevice(const CCF::ITF::DeviceProxyPtrT& device);
    // Whether the connector has a device to connect (phone, gateway or
    // network port).
    bool HasDevice() { return GetData().GetUsedDevice() != ABL::ConnectGsmDataC::UD_NONE; }

    void UpdateFunktionKeys() override;

    void visitPhone(CCF::ITF::PhoneProxyC* proxy) override;
    void visitRelaygate(CCF::ITF::RelaygateProxyC* proxy) override;
    void visitNetPortDevice(CCF::ITF::NetPortDeviceProxyC* proxy) override;

private:
    // The device being visited, while SetDevice runs.
    CCF::ITF::DeviceProxyPtrT m_visited;
};

} // namespace GBL
