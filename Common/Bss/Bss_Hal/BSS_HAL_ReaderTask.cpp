#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"

#include "Bss/Bss_Hal/BSS_HAL_ActiveReadPort.h"
#include "Bss/Bss_Tsk/BSS_SysServiceError.h"
#include "Bss/Bss_Tsk/BSS_TSK_BoundedQueue.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstring>

namespace BSS::HAL {

namespace {
ActiveReadPortC* checkedPort(ActiveReadPortC* port)
{
    if (port == nullptr) {
        throw BSS::TSK::TaskingExceptionC(ReaderTaskC::RC_NO_PORT);
    }
    return port;
}
} // namespace

ReaderTaskC::ReaderTaskC(unsigned char taskId, ActiveReadPortC* port)
    : TaskC(taskId), ReaderBaseC(8192), m_ring(RING_SIZE),
      m_queue(std::make_unique<BSS::TSK::BoundedQueueC<RxMsgT>>(QUEUE_LENGTH)), m_linear(LINEAR_SIZE),
      m_port(checkedPort(port))
{
    m_port->setReaderTask(this);
}

ReaderTaskC::~ReaderTaskC()
{
    // First: the port's driver stores into the ring and announces from its
    // own thread, which would go on into the freed ring.
    m_port->leave(this);
    if (!waitForStop(0)) {
        SYS_PANIC("W: ~ReaderTaskC(this = 0x%lx): not stopped before destructor call\r\n",
                  reinterpret_cast<intptr_t>(this), 0);
        stopWithin(ActiveReadPortC::STOP_WAIT_MS);
    }
}

void ReaderTaskC::start(BSS::TSK::StartModeT mode)
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = false;
        m_overflow = false;
    }
    TaskC::start(mode);
    if (getNumConsumers() > 0) {
        openR();
    }
    m_port->discardRd();
}

void ReaderTaskC::stop(BSS::TSK::StopModeT mode)
{
    // The open that start() or the first consumer made; without consumers
    // the last one's leave has closed it already, and a second close would
    // take the port from whoever else holds it open.
    if (getNumConsumers() > 0) {
        closeR();
    }
    std::lock_guard lock(m_mutex);
    if (!post({0, STOP})) {
        ++m_rxQueueFull;
    }
    m_stop = true;
    TaskC::stop(mode);
}

bool ReaderTaskC::post(const RxMsgT& msg)
{
    return m_queue->put(msg);
}

void ReaderTaskC::openR()
{
    m_port->openR();
}

void ReaderTaskC::closeR()
{
    m_port->closeR();
}

void ReaderTaskC::updateReadLimits(short numBytes, const unsigned char (*triggers)[32], bool earlier)
{
    m_port->updateReadLimits(numBytes, triggers, earlier);
}

long ReaderTaskC::getNextRxBuffer(unsigned char** buffer, unsigned long* length)
{
    std::lock_guard lock(m_mutex);
    uint32_t free = 0;
    if (m_writePos < m_readPos) {
        free = m_writePos + 1 >= m_readPos ? 0 : m_readPos - m_writePos - 1;
    } else {
        free = RING_SIZE - m_writePos - (m_readPos == 0 ? 1 : 0);
    }
    free = std::min<uint32_t>(free, static_cast<uint32_t>(*length));
    if (free == 0) {
        *length = 0;
        ++m_rxBufferFull;
        return CPI::RC_NOTOK;
    }
    *buffer = m_ring.data() + m_writePos;
    *length = free;
    m_writePos = (m_writePos + free) % RING_SIZE;
    m_bytesHandedOut += free;
    return CPI::RC_OK;
}

long ReaderTaskC::announceData(unsigned short count)
{
    std::lock_guard lock(m_mutex);
    if (count == 0 && m_pending == 0) {
        return CPI::RC_OK;
    }
    const bool wasPending = m_pending != 0;
    m_pending += count;
    m_bytesRead += count;
    if (!post({static_cast<uint16_t>(m_pending), static_cast<uint16_t>(wasPending ? DATA_AFTER_OVERFLOW : DATA),
               m_generation})) {
        m_overflow = true;
        ++m_rxQueueFull;
        return -1;
    }
    m_pending = 0;
    return CPI::RC_OK;
}

void ReaderTaskC::discardRd()
{
    m_port->discardRd();
}

void ReaderTaskC::discardReceived()
{
    std::lock_guard lock(m_mutex);
    // No message of its own, which a full queue could refuse: the messages
    // still queued belong to an earlier generation and are dropped when
    // they are taken, whatever the state of the queue. Bytes still pending
    // were never queued: they count as discarded here.
    m_bytesDiscarded += m_pending;
    m_pending = 0;
    m_readPos = m_writePos;
    ++m_generation;
}

void ReaderTaskC::getStatistics(unsigned long* rxBufferFull, unsigned long* rxQueueFull, unsigned long* sizeOverflow,
                                unsigned long* bytesRead, unsigned long* bytesDiscarded)
{
    std::lock_guard lock(m_mutex);
    const struct {
        unsigned long* out;
        uint32_t value;
    } fields[] = {{rxBufferFull, m_rxBufferFull},
                  {rxQueueFull, m_rxQueueFull},
                  {sizeOverflow, m_sizeOverflow},
                  {bytesRead, m_bytesRead},
                  {bytesDiscarded, m_bytesDiscarded}};
    for (const auto& f : fields) {
        if (f.out) {
            *f.out = f.value;
        }
    }
}

void ReaderTaskC::clearStatistics()
{
    std::lock_guard lock(m_mutex);
    m_rxBufferFull = m_rxQueueFull = m_sizeOverflow = m_bytesRead = m_bytesDiscarded = 0;
}

void ReaderTaskC::passChangedLimits(bool onlyWhenNotEarlier)
{
    bool earlier = false;
    if (!limitsChanged(&earlier)) {
        return;
    }
    // With messages waiting, limits that ask for earlier calls wait until
    // the queue is worked off.
    if (onlyWhenNotEarlier && earlier && !m_queue->isEmpty()) {
        return;
    }
    BSS::BIO::ReadLimitsC limits;
    if (takeChangedLimits(limits, earlier)) {
        updateReadLimits(limits.getNumBytes(), &limits.getTriggerSet(), earlier);
    }
}

void ReaderTaskC::deliver(const RxMsgT& msg)
{
    {
        std::lock_guard lock(m_mutex);
        if (msg.generation != m_generation) {
            m_bytesDiscarded += msg.count; // announced before a discard
            return;
        }
        if (msg.count > LINEAR_SIZE) {
            // Larger than the linear buffer: the bytes are lost, and counted.
            ++m_sizeOverflow;
            m_readPos = (m_readPos + msg.count) % RING_SIZE;
            return;
        }
        const uint32_t first = std::min<uint32_t>(msg.count, RING_SIZE - m_readPos);
        std::memcpy(m_linear.data(), m_ring.data() + m_readPos, first);
        std::memcpy(m_linear.data() + first, m_ring.data(), msg.count - first);
        m_readPos = (m_readPos + msg.count) % RING_SIZE;
    }
    if (msg.kind == DATA) {
        handleToConsumers(m_linear.data(), msg.count);
        return;
    }
    // Bytes held back by an overflow: chunks that end after a trigger byte or
    // hold the merged byte count.
    unsigned short start = 0;
    while (start < msg.count) {
        const BSS::BIO::ReadLimitsC limits = getMergedLimits();
        const short count = limits.getNumBytes();
        unsigned short end = start;
        while (end < msg.count) {
            const unsigned char byte = m_linear[end++];
            if (limits.isTrigger(byte) || (count > 0 && end - start >= count)) {
                break;
            }
        }
        handleToConsumers(m_linear.data() + start, static_cast<unsigned short>(end - start));
        start = end;
    }
}

void ReaderTaskC::main()
{
    using TakeT = BSS::TSK::BoundedQueueC<RxMsgT>::TakeT;
    for (;;) {
        bool overflow = false;
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) {
                return;
            }
            overflow = m_overflow;
        }
        passChangedLimits(true);
        RxMsgT msg;
        const TakeT taken = m_queue->get(msg, overflow ? 0 : QUEUE_TIMEOUT_MS);
        if (taken == TakeT::StopRequested) {
            return;
        }
        if (taken == TakeT::Empty) {
            if (overflow) {
                {
                    std::lock_guard lock(m_mutex);
                    m_overflow = false;
                }
                bool earlier = false;
                limitsChanged(&earlier);
                passChangedLimits(false);
                if (!earlier) {
                    // Refused, the bytes stay pending for the next try.
                    (void)announceData(0);
                }
            }
            continue;
        }
        if ((msg.kind == DATA || msg.kind == DATA_AFTER_OVERFLOW) && msg.count > 0) {
            deliver(msg);
        }
    }
}

} // namespace BSS::HAL
