#pragma once
// The controllers of the external sensors on the receiver's serial ports, as
// the receiver's device proxies drive them, and the maker through which the
// proxies create them. Device control installs its maker once at start-up;
// until then no sensor controller can be made and every make answers null.
#include "Cdv/Cdv_Com/CDV_COM_RS232Controller.h"
#include "Owi/Qdv/QDV_Data.h"

namespace CDV {
class DeviceDataControllerC;
}
namespace CDV::COM {
class InBetweenPortC;
}

namespace QDV {

namespace HPT {

// A laser range finder or binocular; the kind selects its protocol.
class HiddenPointControllerC : public CDV::COM::RS232ControllerC {
public:
    virtual long getType(unsigned short& kind) = 0;
    // Triggers a measurement where the device's protocol has one; RC_OK at
    // once otherwise.
    virtual long initMeasurement() = 0;
};

} // namespace HPT

// A meteo or tilt sensor polled at an interval.
class SensorControllerC : public CDV::COM::RS232ControllerC {
public:
    // Asks the sensor; at most size - 1 characters and the terminator.
    virtual long getSerialNo(char* buffer, unsigned short size) = 0;
    // The latest reading; false before the first.
    virtual bool getLastData(QDV_DATA& data) = 0;
    // A rate other than 0xFFFFFFFF requests a reading at once; the rate
    // (ms) becomes the polling interval.
    virtual void setRate(unsigned long rate) = 0;
};

namespace MET {
class MeteoControllerC : public SensorControllerC {};
class Met3ControllerC : public MeteoControllerC {};
} // namespace MET

namespace TLT {
class TiltControllerC : public SensorControllerC {};
class MD900TControllerC : public TiltControllerC {};
class DMCSXControllerC : public TiltControllerC {};
} // namespace TLT

class SensorControllerMakerI {
public:
    // The maker in use (null for none); not owned.
    static void install(SensorControllerMakerI* maker);
    static SensorControllerMakerI* get();

    // `deviceData` is the store the readings go to (the interface
    // controller's device data controller; may be null).
    virtual HPT::HiddenPointControllerC* makeHiddenPoint(CDV::COM::InBetweenPortC* port, short portNumber,
                                                         unsigned short kind,
                                                         CDV::DeviceDataControllerC* deviceData) = 0;
    virtual MET::Met3ControllerC* makeMet3(CDV::COM::InBetweenPortC* port, short portNumber,
                                           CDV::DeviceDataControllerC* deviceData) = 0;
    virtual TLT::MD900TControllerC* makeMD900T(CDV::COM::InBetweenPortC* port, short portNumber,
                                               CDV::DeviceDataControllerC* deviceData) = 0;
    virtual TLT::DMCSXControllerC* makeDMCSX(CDV::COM::InBetweenPortC* port, short portNumber,
                                             CDV::DeviceDataControllerC* deviceData) = 0;

protected:
    ~SensorControllerMakerI() = default;
};

} // namespace QDV
