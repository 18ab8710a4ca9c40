/*
 * Runs request and reply dialogues over a port that others share. A hold takes the port's
 * exclusive lock and directs input to a consumer that drops it; for each exchange a collector
 * takes that place, gathers bytes on the reader task and signals the waiting controller once its
 * judge has a verdict. A collector keeps its first verdict for good, so every exchange needs a new
 * one.
 */
#include "Cdv/Cdv_Com/CDV_COM_PortExchange.h"

#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstring>

namespace CDV::COM {

PortHoldC::PortHoldC(InBetweenPortC* port) : m_port(port), m_lock(port->getExclAccessLock())
{
    // The lock comes first, so that the consumer of another holder is never replaced.
    m_lock->acquire(-1);
    m_port->setExclusiveConsumer(&m_idle);
}

PortHoldC::~PortHoldC()
{
    // Taken back before the release: afterwards the next holder may have installed its own
    // consumer, and m_idle ends with this object.
    m_port->setExclusiveConsumer(nullptr);
    m_lock->release();
}

long PortHoldC::write(const unsigned char* data, unsigned short length)
{
    return m_lock->write(data, length);
}

long PortHoldC::write(const char* text)
{
    return write(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned short>(std::strlen(text)));
}

long PortHoldC::writeEmpty()
{
    return write(reinterpret_cast<const unsigned char*>(""), 0);
}

void PortHoldC::discardRd()
{
    m_lock->discardRd();
}

void PortHoldC::discardWr()
{
    m_lock->discardWr();
}

PortHoldC::CollectingC::CollectingC(PortHoldC& hold, ExchangeConsumerC& collector) : m_hold(hold)
{
    m_hold.m_port->setExclusiveConsumer(&collector);
}

PortHoldC::CollectingC::~CollectingC()
{
    m_hold.m_port->setExclusiveConsumer(&m_hold.m_idle);
}

long PortHoldC::exchange(const unsigned char* request, unsigned short length, long timeout,
                         ExchangeConsumerC& collector)
{
    // Old input is dropped before the collector is installed, so that it cannot be taken for the
    // reply. If the write fails, there is no wait.
    discardRd();
    const CollectingC collecting(*this, collector);
    long result = write(request, length);
    if (result == CPI::RC_OK) {
        result = collector.wait(timeout);
        if (result == CPI::RC_OK) {
            result = collector.getStatus();
        }
    }
    return result;
}

long PortHoldC::exchange(const char* request, long timeout, ExchangeConsumerC& collector)
{
    return exchange(reinterpret_cast<const unsigned char*>(request), static_cast<unsigned short>(std::strlen(request)),
                    timeout, collector);
}

long PortHoldC::collectWhile(ExchangeConsumerC& collector, const std::function<void()>& during)
{
    {
        // The inner scope puts the idle consumer back before the verdict is read, so no later
        // delivery can change it.
        const CollectingC collecting(*this, collector);
        during();
    }
    return collector.getStatus();
}

ReplyCollectorC::ReplyCollectorC(unsigned char* buffer, unsigned short size, unsigned short& fill, JudgeT judge,
                                 long fullVerdict, unsigned short frameLength)
    : m_buffer(buffer), m_size(size), m_fill(fill), m_judge(std::move(judge)), m_fullVerdict(fullVerdict),
      m_frameLength(frameLength), m_status(CPI::RC_TIME_OUT)
{
    // `fill` belongs to the controller and is updated in place. The size must be at least 1 for
    // the terminator.
    m_fill = 0;
    m_buffer[0] = 0;
    updateLimits();
}

void ReplyCollectorC::updateLimits()
{
    // With size 256, frame length 10 and 4 bytes received, room is 251 and 6 bytes are wanted. A
    // full buffer would give 0, which is raised to 1; the upper bound fits the limit's short.
    const int room = m_size - 1 - m_fill;
    const int wanted = m_frameLength == 0 ? room : std::min(room, m_frameLength - m_fill);
    m_readLimits = BSS::BIO::ReadLimitsC(static_cast<short>(std::clamp(wanted, 1, 0x7FFF)), -1);
}

void ReplyCollectorC::procReadData(const unsigned char* data, unsigned short length)
{
    if (m_status != CPI::RC_TIME_OUT) {
        return; // answered: later bytes belong to no one
    }
    // What exceeds the free room is dropped, keeping the last byte for the terminator.
    const unsigned short taken = std::min<unsigned short>(static_cast<unsigned short>(m_size - 1 - m_fill), length);
    std::memcpy(m_buffer + m_fill, data, taken);
    m_fill = static_cast<unsigned short>(m_fill + taken);
    m_buffer[m_fill] = 0;
    updateLimits();
    long status = m_judge(m_buffer, m_fill);
    // The judge has the first word, so a reply that exactly fills the buffer can still be
    // complete.
    if (status == CPI::RC_TIME_OUT && m_fill >= m_size - 1) {
        status = m_fullVerdict;
    }
    if (status != CPI::RC_TIME_OUT) {
        // Stored before the signal, because the woken controller reads it at once.
        m_status = status;
        signal();
    }
}

} // namespace CDV::COM
