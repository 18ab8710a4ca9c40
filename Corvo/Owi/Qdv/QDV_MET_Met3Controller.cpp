/*
 * Binds the MET3 sensor's command strings, serial number catcher and sentence reader to the common
 * meteo controller.
 */
#include "Owi/Qdv/QDV_MET_Met3Proc.h"
#include "Owi/Qdv/QDV_SerialNoCatcher.h"

namespace QDV::MET {

namespace {

constexpr const char* SET_UP[] = {"*0100EW*0100NH=$PASHS,\r\n"};

const SensorControllerC::ProtocolT& met3Protocol()
{
    // Built once and static, since a reference to it is handed out.
    static const SensorControllerC::ProtocolT protocol{
        SET_UP, "*0100P9\r\n", "*0100SN\r\n",
        &makeSerialNoCatcher};
    return protocol;
}

} // namespace

Met3ControllerC::Met3ControllerC(CDV::COM::InBetweenPortC* port, short portNumber, DeviceDataControllerC* store)
    : MeteoControllerC(port, portNumber, met3Protocol(),
                       std::make_unique<Met3ProcC>(static_cast<unsigned short>(portNumber), store))
{
}

} // namespace QDV::MET
