#pragma once
// The switch between a port and its users through which a device (or a
// link protocol such as NTRIP) takes the port for itself: while the port is
// held (lock count above 0) everything read goes only to the exclusive
// consumer and ordinary writes are dropped; the holder writes past the
// switch through the exclusive lock.
#include "Bss/Bss_Bio/BSS_BIO_InBetweenPortBase.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"

namespace CDV::COM {

class InBetweenPortC;

class ExclusiveLockC : public BSS::TSK::LockC, public BSS::BIO::WriterC {
public:
    explicit ExclusiveLockC(InBetweenPortC* port) : m_port(port) {}
    // The time-out is not used: holding a port never waits.
    void acquire(long milliseconds) override;
    void release() override;
    long write(const unsigned char* data, unsigned short length) override;
    void discardWr() override;

private:
    InBetweenPortC* m_port;
};

class InBetweenPortC : public BSS::BIO::InBetweenPortBaseC {
public:
    InBetweenPortC() : m_exclusiveLock(this) {}
    ~InBetweenPortC() override;

    void incrLock();
    void decrLock();
    int getLockCount() const;
    ExclusiveLockC* getExclAccessLock() { return &m_exclusiveLock; }
    // Null removes it; returns once a delivery to the previous one has
    // ended. Not to be called while holding a lock that the consumer takes.
    void setExclusiveConsumer(BSS::BIO::ReadConsumerC* consumer);

    void procReadData(const unsigned char* data, unsigned short length) override;
    long write(const unsigned char* data, unsigned short length) override;
    void discardWr() override;
    void discardRd() override;

private:
    friend class ExclusiveLockC;
    long writePhysical(const unsigned char* data, unsigned short length) { return InBetweenPortBaseC::write(data, length); }

    mutable BSS::TSK::MutexC m_lockMutex;
    BSS::TSK::MutexC m_consumerMutex; // held while the exclusive consumer is fed
    int m_lockCount = 0;
    ExclusiveLockC m_exclusiveLock;
    BSS::BIO::ReadConsumerC* m_exclusiveConsumer = nullptr;
};

} // namespace CDV::COM
