#pragma once
// Proxies of the meteo and tilt sensors on a serial port. The sensors are
// never reached through a bridge; while one sits on its port its serial
// number, latest reading and polling rate come from its controller.
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"

namespace CDV {
class DeviceDataControllerC;
}
namespace QDV {
struct QDV_DATA;
class SensorControllerMakerI;
namespace MET {
class Met3ControllerC;
}
namespace TLT {
class MD900TControllerC;
class DMCSXControllerC;
} // namespace TLT
} // namespace QDV

namespace QCF::ITF {

class CorvoDeviceProxyVisitorC;

// The operations every sensor proxy answers: RC_NA without a controller on
// the port; getLastData RC_NOTOK before the sensor's first reading.
class SensorProxyI {
public:
    virtual long getSerialNo(char* buffer, unsigned short size) = 0;
    virtual long getLastData(QDV::QDV_DATA& data) = 0;
    virtual long setRate(unsigned long rate) = 0;

protected:
    ~SensorProxyI() = default;
};

class MeteoProxyC : public CCF::ITF::RS232ProxyC, public SensorProxyI {
public:
    using RS232ProxyC::RS232ProxyC;
};

class TiltProxyC : public CCF::ITF::RS232ProxyC, public SensorProxyI {
public:
    using RS232ProxyC::RS232ProxyC;
};

// One concrete sensor: its proxy class and device type, the controller class
// it drives, how that controller is made and which visit it takes.
template <class SelfT, class BaseT, class ControllerT> class SensorProxyT : public BaseT {
public:
    using MakeT = ControllerT* (QDV::SensorControllerMakerI::*)(CDV::COM::InBetweenPortC*, short,
                                                                CDV::DeviceDataControllerC*);
    using VisitT = void (CorvoDeviceProxyVisitorC::*)(SelfT*);

    SensorProxyT(CCF::ITF::DeviceProxyCollectionC* collection, const char16_t* name) : BaseT(collection)
    {
        this->setName(name);
    }

    void accept(CCF::ITF::DeviceProxyVisitorC* visitor) override;
    unsigned short getDeviceProxyClass() override { return SelfT::PROXY_CLASS; }
    unsigned short getDeviceType() override { return SelfT::DEVICE_TYPE; }
    CDV::COM::DevControllerC* createDeviceController(CDV::COM::InBetweenPortC* port) override;
    bool mayHaveBridgeDevice() override { return false; }
    long getSerialNo(char* buffer, unsigned short size) override;
    long getLastData(QDV::QDV_DATA& data) override;
    long setRate(unsigned long rate) override;
};

class Met3ProxyC : public SensorProxyT<Met3ProxyC, MeteoProxyC, QDV::MET::Met3ControllerC> {
public:
    static constexpr unsigned short PROXY_CLASS = 17;
    static constexpr unsigned short DEVICE_TYPE = 1015;
    static const MakeT MAKE;
    static const VisitT VISIT;

    explicit Met3ProxyC(CCF::ITF::DeviceProxyCollectionC* collection) : SensorProxyT(collection, u"Meteo Met3A") {}
};

class TiltMD900TProxyC : public SensorProxyT<TiltMD900TProxyC, TiltProxyC, QDV::TLT::MD900TControllerC> {
public:
    static constexpr unsigned short PROXY_CLASS = 18;
    static constexpr unsigned short DEVICE_TYPE = 1016;
    static const MakeT MAKE;
    static const VisitT VISIT;

    explicit TiltMD900TProxyC(CCF::ITF::DeviceProxyCollectionC* collection)
        : SensorProxyT(collection, u"Tilt MD900-T")
    {
    }
};

class TiltDMCSXProxyC : public SensorProxyT<TiltDMCSXProxyC, TiltProxyC, QDV::TLT::DMCSXControllerC> {
public:
    static constexpr unsigned short PROXY_CLASS = 19;
    static constexpr unsigned short DEVICE_TYPE = 1017;
    static const MakeT MAKE;
    static const VisitT VISIT;

    explicit TiltDMCSXProxyC(CCF::ITF::DeviceProxyCollectionC* collection)
        : SensorProxyT(collection, u"Tilt DMC-SX")
    {
    }
};

// Made once, beside the visits and makers, in the proxies' source.
extern template class SensorProxyT<Met3ProxyC, MeteoProxyC, QDV::MET::Met3ControllerC>;
extern template class SensorProxyT<TiltMD900TProxyC, TiltProxyC, QDV::TLT::MD900TControllerC>;
extern template class SensorProxyT<TiltDMCSXProxyC, TiltProxyC, QDV::TLT::DMCSXControllerC>;

} // namespace QCF::ITF
