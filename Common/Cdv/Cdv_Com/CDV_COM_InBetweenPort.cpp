/*
 * Passes bytes between a port and its users, or, while the lock count is above 0, only between the
 * port and its holder. Reads then go to the exclusive consumer, and the holder writes through the
 * exclusive lock, which calls the base class directly. The count and the consumer have separate
 * mutexes, so a hold can be taken or given up while a delivery is running.
 */
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"

#include "Bss/Bss_Bio/BSS_BIO_Reader.h"
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CDV::COM {

void ExclusiveLockC::acquire(long)
{
    m_port->incrLock();
}

void ExclusiveLockC::release()
{
    m_port->decrLock();
}

long ExclusiveLockC::write(const unsigned char* data, unsigned short length)
{
    // The qualified call goes round the override, which would refuse the holder's own bytes with
    // RC_NA.
    return m_port->InBetweenPortBaseC::write(data, length);
}

void ExclusiveLockC::discardWr()
{
    m_port->InBetweenPortBaseC::discardWr();
}

void ExclusiveLockC::discardRd()
{
    m_port->InBetweenPortBaseC::discardRd();
}

InBetweenPortC::~InBetweenPortC()
{
    // The consumer is removed first, which waits for a running delivery. The last hold is not
    // given back, so later reads find no consumer and later writes are refused.
    setExclusiveConsumer(nullptr);
    InBetweenPortBaseC::closeR();
    incrLock();
}

void InBetweenPortC::incrLock()
{
    BSS::TSK::GuardC guard(m_lockMutex);
    ++m_lockCount;
}

void InBetweenPortC::decrLock()
{
    BSS::TSK::GuardC guard(m_lockMutex);
    // A release without a matching hold leaves the count at 0 and cannot cancel a later hold.
    if (m_lockCount > 0) {
        --m_lockCount;
    }
}

int InBetweenPortC::getLockCount() const
{
    BSS::TSK::GuardC guard(m_lockMutex);
    return m_lockCount;
}

void InBetweenPortC::setUsage(bool used)
{
    BSS::TSK::GuardC guard(m_lockMutex);
    m_usage = used;
}

bool InBetweenPortC::getUsage() const
{
    BSS::TSK::GuardC guard(m_lockMutex);
    return m_usage;
}

void InBetweenPortC::setExclusiveConsumer(BSS::BIO::ReadConsumerC* consumer)
{
    bool hadNone = false;
    bool noneLeft = false;
    {
        BSS::TSK::GuardC guard(m_consumerMutex);
        // Both answers are taken in one locked step with the exchange. The first consumer on an
        // idle port opens reading and the last one closes it; replacing one exclusive consumer by
        // another does neither.
        hadNone = getNumConsumers() == 0 && m_exclusiveConsumer == nullptr;
        m_exclusiveConsumer = consumer;
        noneLeft = getNumConsumers() == 0 && consumer == nullptr;
    }
    // List consumers keep the reading open themselves.
    if (hadNone && consumer != nullptr) {
        openR();
    } else if (noneLeft) {
        // Called after the mutex is released, because closeR takes it itself.
        closeR();
    }
}

void InBetweenPortC::closeR()
{
    {
        BSS::TSK::GuardC guard(m_consumerMutex);
        if (m_exclusiveConsumer != nullptr) {
            return;
        }
    }
    InBetweenPortBaseC::closeR();
}

BSS::HAL::ExtRS232PortC* InBetweenPortC::getRS232Port()
{
    BSS::BIO::WriterC* writer = getPhysicalWriter();
    if (auto* serial = dynamic_cast<BSS::HAL::ExtRS232PortC*>(writer)) {
        return serial;
    }
    // An in-between port is followed only while no device uses it, so a port in use hides the
    // serial port behind it.
    auto* inner = dynamic_cast<InBetweenPortC*>(writer);
    return inner != nullptr && !inner->getUsage() ? inner->getRS232Port() : nullptr;
}

void InBetweenPortC::attachExtra(BSS::BIO::ReadConsumerC* consumer)
{
    if (BSS::BIO::ReaderC* reader = getPhysicalReader()) {
        reader->attach(consumer);
    }
}

void InBetweenPortC::detachExtra(BSS::BIO::ReadConsumerC* consumer, bool inCallback)
{
    BSS::BIO::ReaderC* reader = getPhysicalReader();
    if (reader == nullptr) {
        return;
    }
    // A consumer that removes itself from within its own delivery has to say so, as the reader has
    // a separate call for that case.
    if (inCallback) {
        reader->detachWhileInCallback(consumer);
    } else {
        reader->detach(consumer);
    }
}

const BSS::BIO::ReadLimitsC* InBetweenPortC::getReadLimits() const
{
    BSS::TSK::GuardC guard(m_consumerMutex);
    // Starts from the list consumers' limits and merges in the exclusive ones. The result points
    // to a member, so the next call overwrites it.
    m_limits = *InBetweenPortBaseC::getReadLimits();
    if (m_exclusiveConsumer != nullptr) {
        m_limits.mergeLimits(*m_exclusiveConsumer->getReadLimits());
    }
    return &m_limits;
}

void InBetweenPortC::procReadData(const unsigned char* data, unsigned short length)
{
    if (getLockCount() == 0) {
        InBetweenPortBaseC::procReadData(data, length);
        return;
    }
    // Without an exclusive consumer the bytes are dropped.
    BSS::TSK::GuardC guard(m_consumerMutex);
    if (m_exclusiveConsumer != nullptr) {
        m_exclusiveConsumer->procReadData(data, length);
    }
}

long InBetweenPortC::write(const unsigned char* data, unsigned short length)
{
    if (getLockCount() > 0) {
        return CPI::RC_NA;
    }
    return InBetweenPortBaseC::write(data, length);
}

void InBetweenPortC::discardWr()
{
    // While the port is held, a user's discard is ignored so that it cannot drop the holder's
    // bytes; the same goes for discardRd.
    if (getLockCount() == 0) {
        InBetweenPortBaseC::discardWr();
    }
}

void InBetweenPortC::discardRd()
{
    if (getLockCount() == 0) {
        InBetweenPortBaseC::discardRd();
    }
}

} // namespace CDV::COM
