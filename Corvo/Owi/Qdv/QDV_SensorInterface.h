#pragma once
// The port interfaces of the meteo and tilt sensors: each hands its data
// rate to the sensor controller that the port gives it.
#include "Cdv/Cdv_Com/CDV_InterfaceBase.h"
#include "Owi/Qdv/QDV_Data.h"

namespace QDV {

class SensorInterfaceC : public CDV::InterfaceBaseC {
public:
    SensorInterfaceC(unsigned char type, unsigned long rate) : InterfaceBaseC(type), m_rate(rate) {}

    unsigned long getRate() const { return m_rate; }
    // A sensor controller polls at the interface's rate from now on.
    void setDeviceController(CDV::COM::DevControllerC* controller) override;

private:
    unsigned long m_rate;
};

class MeteoInterfaceC : public SensorInterfaceC {
public:
    static constexpr unsigned char TYPE = 8;
    static constexpr uint8_t DATA_KIND = QDV_DATA::KIND_METEO;
    explicit MeteoInterfaceC(unsigned long rate) : SensorInterfaceC(TYPE, rate) {}
};

class TiltInterfaceC : public SensorInterfaceC {
public:
    static constexpr unsigned char TYPE = 9;
    static constexpr uint8_t DATA_KIND = QDV_DATA::KIND_TILT;
    explicit TiltInterfaceC(unsigned long rate) : SensorInterfaceC(TYPE, rate) {}
};

} // namespace QDV

namespace QDV {

// The port interface of a hidden-point device.
class HiddenPointInterfaceC : public CDV::InterfaceBaseC {
public:
    static constexpr unsigned char TYPE = 7;
    HiddenPointInterfaceC() : InterfaceBaseC(TYPE) {}
};

} // namespace QDV
