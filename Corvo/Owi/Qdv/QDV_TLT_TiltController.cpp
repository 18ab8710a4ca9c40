/*
 * Supplies the commands both tilt sensors share and gives the common controller a sentence
 * processor, with the port number as the key of its readings.
 */
#include "Owi/Qdv/QDV_SerialNoCatcher.h"
#include "Owi/Qdv/QDV_TLT_MD900TProc.h"

namespace QDV::TLT {

namespace {

constexpr const char* SET_UP[] = {"*0100XY-SP\r\n", "*0100XY-SE\r\n", "*0100SO-XDR\r\n"};

const SensorControllerC::ProtocolT& tiltProtocol()
{
    // A static, because the base class keeps only a reference to the protocol.
    static const SensorControllerC::ProtocolT protocol{
        SET_UP, "*0100XY\r\n", "*0100XYVR\r\n",
        &makeSerialNoCatcher};
    return protocol;
}

} // namespace

TiltControllerC::TiltControllerC(CDV::COM::InBetweenPortC* port, short portNumber, unsigned short deviceType,
                                 DeviceDataControllerC* store)
    : SensorControllerC(port, portNumber, tiltProtocol(),
                        std::make_unique<MD900TProcC>(static_cast<unsigned short>(portNumber), deviceType, store))
{
}

} // namespace QDV::TLT
