/*
 * Keeps a reader's list of consumers, merges their read limits into one set, and opens or closes
 * the reader as the first consumer comes and the last one goes. Attaching and detaching change the
 * list and the limits and raise flags that a derived reader collects later through
 * takeChangedLimits. Received data passes along the list in handleToConsumers, after which the
 * limits are rebuilt. Where locks nest, the order is open/close mutex, list lock, limits mutex.
 */
#include "Bss/Bss_Hal/BSS_HAL_ReaderBase.h"

#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"

namespace BSS::HAL {

using BSS::BIO::ReadConsumerC;
using BSS::BIO::ReadLimitsC;

ReaderBaseC::ReaderBaseC(short numBytes) : m_startBytes(numBytes)
{
    m_limits.setNumBytes(numBytes);
}

ReadLimitsC ReaderBaseC::getMergedLimits() const
{
    std::lock_guard lock(m_limitsMutex);
    return m_limits;
}

void ReaderBaseC::attach(ReadConsumerC* consumer)
{
    if (consumer == nullptr) {
        return;
    }
    std::lock_guard openClose(m_openCloseMutex);
    bool first = false;
    {
        BSS::TSK::GuardC guard(*m_consumers.getWriteLock());
        {
            // This inner scope ends before updateReaderLimits, which takes the same non-recursive
            // mutex and would otherwise deadlock.
            std::lock_guard lock(m_limitsMutex);
            m_limits.mergeLimits(*consumer->getReadLimits());
        }
        updateReaderLimits(true);
        // The consumer is not in the list yet, so a count of 0 means it is the first. An inactive
        // reader is not opened here; ReaderTaskC::start opens it if consumers are waiting.
        first = m_consumers.getNumOfNodes() == 0 && isActive();
    }
    if (first) {
        openR();
    }
    m_consumers.add(consumer);
}

void ReaderBaseC::detach(ReadConsumerC* consumer)
{
    if (consumer == nullptr || consumer->getListOf() != &m_consumers) {
        return;
    }
    std::lock_guard openClose(m_openCloseMutex);
    m_consumers.remove(consumer);
    bool last = false;
    {
        BSS::TSK::GuardC guard(*m_consumers.getWriteLock());
        rebuildLimits(false);
        last = m_consumers.getNumOfNodes() == 0 && isActive();
    }
    if (last) {
        closeR();
    }
}

// Not under the open/close mutex: a detach that holds it may be waiting for
// the very delivery this call comes from.
void ReaderBaseC::detachWhileInCallback(ReadConsumerC* consumer)
{
    if (consumer == nullptr || consumer->getListOf() != &m_consumers) {
        return;
    }
    m_consumers.removeWhileTraversing(consumer);
    rebuildLimits(false);
    if (m_consumers.getNumOfNodes() == 0 && isActive()) {
        closeR();
    }
}

void ReaderBaseC::rebuildLimits(bool reportEarlier)
{
    // Merging starts from the reader's own byte count, with 0 raised to 1. ReaderTaskC passes
    // 8192, so that count remains when the list is empty.
    ReadLimitsC merged(m_startBytes == 0 ? 1 : m_startBytes, -1);
    for (auto* node = m_consumers.getFirst(); node != nullptr; node = m_consumers.getNext(node)) {
        merged.mergeLimits(*static_cast<ReadConsumerC*>(node)->getReadLimits());
    }
    bool earlier = false;
    {
        std::lock_guard lock(m_limitsMutex);
        // The comparison needs the old limits and so must come before the assignment.
        earlier = merged < m_limits;
        m_limits = merged;
    }
    updateReaderLimits(reportEarlier && earlier);
}

void ReaderBaseC::handleToConsumers(const unsigned char* data, unsigned short length)
{
    BSS::TSK::GuardC guard(*m_consumers.getReadLock());
    for (auto* node = m_consumers.getFirst(); node != nullptr;) {
        auto* next = m_consumers.getNext(node); // the consumer may leave during its call
        static_cast<ReadConsumerC*>(node)->procReadData(data, length);
        node = next;
    }
    rebuildLimits(true);
}

void ReaderBaseC::updateReaderLimits(bool earlier)
{
    std::lock_guard lock(m_limitsMutex);
    m_changed = true;
    // A request for earlier calls stays set through later changes until takeChangedLimits clears
    // it.
    m_earlier = m_earlier || earlier;
}

bool ReaderBaseC::limitsChanged(bool* earlier) const
{
    std::lock_guard lock(m_limitsMutex);
    if (earlier) {
        *earlier = m_earlier;
    }
    return m_changed;
}

bool ReaderBaseC::takeChangedLimits(ReadLimitsC& limits, bool& earlier)
{
    // Limits and flags are copied and cleared under one lock, so a change made meanwhile raises
    // the flag again instead of being lost.
    std::lock_guard lock(m_limitsMutex);
    if (!m_changed) {
        return false;
    }
    limits = m_limits;
    earlier = m_earlier;
    m_changed = false;
    m_earlier = false;
    return true;
}

void ReaderBaseC::updateReadLimits(short, const unsigned char (*)[32], bool)
{
    SYS_PANIC("W: ReaderBaseC.updateReadLimits(this = 0x%lx): should never be called\r\n",
              reinterpret_cast<intptr_t>(this), 0);
}

} // namespace BSS::HAL
