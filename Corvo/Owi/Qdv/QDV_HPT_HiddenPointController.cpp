/*
 * Picks the protocol reader for the device kind and attaches it to the port for as long as the
 * controller lives. Measurements then reach the store through that reader, with no call here. Kind
 * 0 also has to be asked for a measurement, so initMeasurement sends it a request and waits for
 * the answer with a second, short-lived reader on the same port.
 */
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Qdv/QDV_HPT_Procs.h"
#include "Owi/Qdv/QDV_SensorControllers.h"

#include <cstring>

namespace QDV::HPT {

namespace {

constexpr long MEASUREMENT_TIMEOUT_MS = 500;
constexpr char MEASUREMENT_REQUEST[] = "sm 4\r\n";

std::unique_ptr<BSS::BIO::ReadConsumerC> makeProcessor(unsigned short key, unsigned short kind,
                                                       DeviceDataControllerC* store)
{
    switch (kind) {
    case 0:
        return std::make_unique<LaskoProcC>(key, store);
    case 1:
        return std::make_unique<VectorProcC>(key, store);
    case 2:
    case 3:
    case 4:
        return std::make_unique<LaserProcC>(key, kind, store);
    default:
        return nullptr;
    }
}

} // namespace

HiddenPointControllerC::HiddenPointControllerC(CDV::COM::InBetweenPortC* port, short portNumber, unsigned short kind,
                                               DeviceDataControllerC* store)
    : m_port(port), m_kind(kind), m_processor(makeProcessor(static_cast<unsigned short>(portNumber), kind, store))
{
    if (m_port != nullptr && m_processor != nullptr) {
        m_port->attach(m_processor.get());
    }
}

HiddenPointControllerC::~HiddenPointControllerC()
{
    // Detaching comes before the members are destroyed, or the port would keep a pointer to a dead
    // reader.
    if (m_port != nullptr && m_processor != nullptr) {
        m_port->detach(m_processor.get());
    }
}

long HiddenPointControllerC::getType(unsigned short& kind)
{
    kind = m_kind;
    return CPI::RC_OK;
}

long HiddenPointControllerC::initMeasurement()
{
    if (m_kind != 0) {
        return CPI::RC_OK;
    }
    if (m_port == nullptr) {
        return CPI::RC_NA;
    }
    // Listens before the request goes out, so that a quick answer is not missed; its destructor
    // detaches it on each return below.
    LaskoCmdProcC catcher(m_port);
    const long sent = m_port->write(reinterpret_cast<const unsigned char*>(MEASUREMENT_REQUEST),
                                    static_cast<unsigned short>(std::strlen(MEASUREMENT_REQUEST)));
    if (sent != CPI::RC_OK) {
        return sent;
    }
    if (catcher.wait(MEASUREMENT_TIMEOUT_MS) != CPI::RC_OK) {
        return CPI::RC_TIME_OUT;
    }
    return catcher.getVerdict();
}

} // namespace QDV::HPT
