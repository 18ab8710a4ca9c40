#pragma once
// Proxy of a hidden-point device (laser range finder or binocular) on a
// serial port. Its kind, kept in the device data, selects the protocol of
// the controller and the device type.
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Qcf/Qcf_Dev/QCF_ITF_HiddenPointDevData.h"

namespace QDV::HPT {
class HiddenPointControllerC;
}

namespace QCF::ITF {

class HiddenPointProxyC : public CCF::ITF::RS232ProxyC {
public:
    static constexpr unsigned short PROXY_CLASS = 14;

    explicit HiddenPointProxyC(CCF::ITF::DeviceProxyCollectionC* collection);

    void accept(CCF::ITF::DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return PROXY_CLASS; }
    // By kind: 1014, 1013, 1011, 1010, 1012 for kinds 0 to 4, else 0.
    unsigned short getDeviceType() override;
    // Takes the proxy's lock only: the kind comes from the device data, not
    // from a controller on the port.
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    HiddenPointDevDataC* getDeviceData(bool load) override;
    // Only the device named "Lasko5" is reached through a bridge.
    bool mayHaveBridgeDevice() override;

    // The controller's kind while one is on the port, else the stored kind.
    long getType(unsigned short& kind);
    // RC_NA without a controller.
    [[nodiscard]] long initMeasurement();

private:
    QDV::HPT::HiddenPointControllerC* getController();
};

} // namespace QCF::ITF
