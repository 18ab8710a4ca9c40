/*
 * Runs a polled sensor over a port it shares with other consumers. Commands go out through send,
 * while what the sensor answers arrives separately at the attached processor, whose sink
 * getLastData reads. The control task's timeout is the polling clock: each timeout sends one poll.
 * A serial-number query puts a second, short-lived consumer on the same port.
 */
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Cdv/Cdv_Com/CDV_COM_DevCtrlTask.h"
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Qdv/QDV_ReadingSink.h"
#include "Owi/Qdv/QDV_SensorControllers.h"
#include "Owi/Qdv/QDV_SerialNoCatcher.h"

#include <algorithm>
#include <cstring>

namespace QDV {

// The protocol is kept by reference, so it must outlive the controller.
SensorControllerC::SensorControllerC(CDV::COM::InBetweenPortC* port, short portNumber, const ProtocolT& protocol,
                                     std::unique_ptr<SensorProcC> processor)
    : m_port(port), m_protocol(protocol), m_processor(std::move(processor))
{
    addControlTask(static_cast<unsigned short>(portNumber), CDV::COM::DevCtrlTaskC::NO_TIMEOUT);
    if (m_port != nullptr) {
        m_port->attach(&m_processor->getReadConsumer());
    }
}

SensorControllerC::~SensorControllerC()
{
    // The stop comes first because the timeout handler sends through m_port. The processor still
    // exists for the detach, as members are destroyed only after this body.
    stopControlTask();
    if (m_port != nullptr) {
        m_port->detach(&m_processor->getReadConsumer());
    }
}

void SensorControllerC::start(BSS::TSK::StartModeT mode)
{
    sendSetUp();
    CTDeviceBaseC::start(mode);
}

long SensorControllerC::send(const char* command)
{
    if (m_port == nullptr) {
        return CPI::RC_NA;
    }
    return m_port->write(reinterpret_cast<const unsigned char*>(command), static_cast<unsigned short>(std::strlen(command)));
}

void SensorControllerC::sendSetUp()
{
    for (const char* command : m_protocol.setUp) {
        send(command);
    }
}

void SensorControllerC::setRate(unsigned long rate)
{
    if (rate != CDV::COM::DevCtrlTaskC::NO_TIMEOUT) {
        sendSetUp();
    }
    getControlTask()->setTimeoutValue(rate);
}

void SensorControllerC::handleCommandQueueTimeout()
{
    send(m_protocol.poll);
}

bool SensorControllerC::getLastData(QDV_DATA& data)
{
    return m_processor->getSink().getLast(data);
}

long SensorControllerC::getSerialNo(char* buffer, unsigned short size)
{
    std::unique_ptr<SerialNoCatcherC> catcher = m_protocol.makeCatcher();
    // Attached before the query is sent, so that a quick answer is not missed.
    catcher->attachTo(m_port);
    // The catcher leaves the port when it goes, also when no answer came.
    const long sent = send(m_protocol.serialQuery);
    if (sent != CPI::RC_OK) {
        return sent;
    }
    if (catcher->wait(SERIAL_NO_TIMEOUT_MS) != CPI::RC_OK) {
        return CPI::RC_TIME_OUT;
    }
    // With size 4 and the answer K5607, four bytes are copied and the last becomes the terminator,
    // which leaves K56. Size 0 writes nothing.
    const unsigned short copied = std::min<unsigned short>(size, SERIAL_NO_SIZE);
    if (copied > 0) {
        std::memcpy(buffer, catcher->getAnswer(), copied);
        buffer[copied - 1] = '\0';
    }
    return CPI::RC_OK;
}

} // namespace QDV
