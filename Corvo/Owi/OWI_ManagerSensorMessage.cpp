/*
 * Serves the device port list requests of one port and starts loads onto a device. A list request
 * is checked for its class and its three byte parameters, then goes to the list object of its
 * encoding, which is made on first use and stays until a stop request or the end of the manager.
 * Loads leave nothing behind here: each start runs on a temporary object and its result is passed
 * back.
 */
#include "Owi/OWI_ManagerSensorMessage.h"

#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_MsgDevicePortManager.h"
#include "Owi/OWI_MsgSensorDownload.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"

namespace OWI {

namespace {

constexpr unsigned char MANAGER_SENSOR_MESSAGE_EXTENDED = 250;
constexpr unsigned char DEVICE_PORTS = 171;

enum : unsigned char { LOAD_FIRMWARE = 1, LOAD_APPLICATION = 2, LOAD_LANGUAGE = 4, LOAD_FIRMWARE_TOO = 5 };

// Takes a parameter only when its type is a single byte; a wider number is refused rather than
// narrowed, and `value` then keeps what it held.
bool readByteParam(const MsgRequestT& request, unsigned i, unsigned char& value)
{
    const RequestParamT* p = request.param(i);
    if (p == nullptr || p->type != PARAM_U8) {
        return false;
    }
    value = p->value.u8;
    return true;
}

} // namespace

ManagerSensorMessageC::ManagerSensorMessageC(SubControllerC& subController) : m_subController(subController) {}

ManagerSensorMessageC::~ManagerSensorMessageC() = default;

unsigned char ManagerSensorMessageC::handleOutputRequest(const MsgRequestT& request)
{
    if (request.msgClass != MANAGER_SENSOR_MESSAGE_EXTENDED || request.subClass != DEVICE_PORTS) {
        return RESULT_DONE;
    }
    unsigned char usage = 0;
    unsigned char listKind = 0;
    unsigned char type = 0;
    if (!readByteParam(request, 0, usage) || !readByteParam(request, 1, listKind) || !readByteParam(request, 2, type)) {
        return RESULT_OUT_OF_RANGE;
    }
    const bool binary = request.binary != 0;
    std::unique_ptr<MsgDevicePortManagerC>& list = m_portList[binary ? 0 : 1];
    // Stopping needs no open list: resetting an empty slot does nothing, and the request is still
    // acknowledged in the form it came in.
    if (type == MsgDevicePortManagerC::STOP) {
        list.reset();
        if (binary) {
            m_subController.getQX2Encoder().writeAcknowledge(MANAGER_SENSOR_MESSAGE_EXTENDED, DEVICE_PORTS, RESULT_DONE);
        } else {
            m_subController.getTextEncoder().sendAck("DPM", RESULT_DONE);
        }
        return RESULT_DONE;
    }
    if (!list) {
        list = std::make_unique<MsgDevicePortManagerC>(m_subController, binary);
    }
    return list->handleRequest(usage, listKind, type);
}

unsigned char ManagerSensorMessageC::startDownload(unsigned char device, unsigned char kind, const char* fileName)
{
    switch (kind) {
    case LOAD_FIRMWARE:
    case LOAD_FIRMWARE_TOO: return MsgStartFirmwareDownloadC().start(device, fileName);
    case LOAD_APPLICATION: return MsgStartApplicationDownloadC().start(device, fileName);
    // Of the three loads, this one also needs the exchange controller of the port's container.
    case LOAD_LANGUAGE:
        return MsgStartLanguageDownloadC(m_subController.getContainer().getExchangeController()).start(device, fileName);
    default: return RESULT_UNKNOWN;
    }
}

} // namespace OWI
