#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"

#include "Cpi/CPI_ResultCodes.h"

namespace CDV::COM {

void ExclusiveLockC::acquire(long) { m_port->incrLock(); }
void ExclusiveLockC::release() { m_port->decrLock(); }
long ExclusiveLockC::write(const unsigned char* data, unsigned short length) { return m_port->writePhysical(data, length); }
void ExclusiveLockC::discardWr() { m_port->InBetweenPortBaseC::discardWr(); }

InBetweenPortC::~InBetweenPortC()
{
    setExclusiveConsumer(nullptr);
    // No byte passes the switch any more.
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
    if (m_lockCount > 0) {
        --m_lockCount;
    }
}

int InBetweenPortC::getLockCount() const
{
    BSS::TSK::GuardC guard(m_lockMutex);
    return m_lockCount;
}

void InBetweenPortC::setExclusiveConsumer(BSS::BIO::ReadConsumerC* consumer)
{
    bool hadNone = false;
    bool noneLeft = false;
    {
        BSS::TSK::GuardC guard(m_consumerMutex);
        hadNone = getNumConsumers() == 0 && m_exclusiveConsumer == nullptr;
        m_exclusiveConsumer = consumer;
        noneLeft = getNumConsumers() == 0 && consumer == nullptr;
    }
    // List consumers keep the reading open themselves.
    if (hadNone && consumer != nullptr) {
        openR();
    } else if (noneLeft && !hadNone) {
        closeR();
    }
}

void InBetweenPortC::procReadData(const unsigned char* data, unsigned short length)
{
    if (getLockCount() == 0) {
        InBetweenPortBaseC::procReadData(data, length);
        return;
    }
    BSS::TSK::GuardC guard(m_consumerMutex);
    if (m_exclusiveConsumer != nullptr) {
        m_exclusiveConsumer->procReadData(data, length);
    }
}

long InBetweenPortC::write(const unsigned char* data, unsigned short length)
{
    if (getLockCount() > 0) {
        return CPI::RC_OK;
    }
    return InBetweenPortBaseC::write(data, length);
}

void InBetweenPortC::discardWr()
{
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
