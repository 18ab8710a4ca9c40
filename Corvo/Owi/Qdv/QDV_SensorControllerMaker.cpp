/*
 * Creates the sensor controllers through one process-wide maker. Constructing the system maker
 * publishes it with install, and get hands it out from then on. Each make call narrows the given
 * device data controller with storeOf and returns a controller made with new; nothing here keeps
 * or deletes it, so that falls to the caller.
 */
#include "Owi/Qdv/QDV_DeviceDataController.h"
#include "Owi/Qdv/QDV_SensorControllers.h"

#include <atomic>

namespace QDV {

namespace {

// Atomic, so install and get may run on different threads. It holds a bare pointer: an installed
// maker must stay alive until it is replaced.
std::atomic<SensorControllerMakerI*> g_maker{nullptr};

// The readings go to the device data controller when it is the external
// sensors' store; to none otherwise.
DeviceDataControllerC* storeOf(CDV::DeviceDataControllerC* deviceData)
{
    // The cast gives null for a null argument as well as for a controller of another type, so
    // callers need no check of their own.
    return dynamic_cast<DeviceDataControllerC*>(deviceData);
}

} // namespace

void SensorControllerMakerI::install(SensorControllerMakerI* maker)
{
    g_maker = maker;
}

SensorControllerMakerI* SensorControllerMakerI::get()
{
    return g_maker;
}

SystemSensorControllerMakerC::SystemSensorControllerMakerC()
{
    install(this);
}

SystemSensorControllerMakerC::~SystemSensorControllerMakerC()
{
    // Only the maker still in place clears the pointer; one installed later stays in use.
    if (get() == this) {
        install(nullptr);
    }
}

HPT::HiddenPointControllerC* SystemSensorControllerMakerC::makeHiddenPoint(CDV::COM::InBetweenPortC* port,
                                                                           short portNumber, unsigned short kind,
                                                                           CDV::DeviceDataControllerC* deviceData)
{
    return new HPT::HiddenPointControllerC(port, portNumber, kind, storeOf(deviceData));
}

MET::Met3ControllerC* SystemSensorControllerMakerC::makeMet3(CDV::COM::InBetweenPortC* port, short portNumber,
                                                             CDV::DeviceDataControllerC* deviceData)
{
    return new MET::Met3ControllerC(port, portNumber, storeOf(deviceData));
}

TLT::MD900TControllerC* SystemSensorControllerMakerC::makeMD900T(CDV::COM::InBetweenPortC* port, short portNumber,
                                                                 CDV::DeviceDataControllerC* deviceData)
{
    return new TLT::MD900TControllerC(port, portNumber, storeOf(deviceData));
}

TLT::DMCSXControllerC* SystemSensorControllerMakerC::makeDMCSX(CDV::COM::InBetweenPortC* port, short portNumber,
                                                               CDV::DeviceDataControllerC* deviceData)
{
    return new TLT::DMCSXControllerC(port, portNumber, storeOf(deviceData));
}

} // namespace QDV
