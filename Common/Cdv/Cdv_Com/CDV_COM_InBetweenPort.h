#pragma once
// The switch between a port and its users through which a device (or a
// link protocol such as NTRIP) takes the port for itself: while the port is
// held (lock count above 0) everything read goes only to the exclusive
// consumer and the other users' writes are refused; the holder writes past
// the switch through the exclusive lock.
#include "Bss/Bss_Bio/BSS_BIO_InBetweenPortBase.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"

namespace BSS::HAL {
class ExtRS232PortC;
}

namespace CDV::COM {

class InBetweenPortC;

// What a device holds while it owns its port.
class ExclusiveLockC : public BSS::TSK::LockC, public BSS::BIO::WriterC {
public:
    explicit ExclusiveLockC(InBetweenPortC* port) : m_port(port) {}
    // The time-out is not used: holding a port never waits.
    void acquire(long milliseconds) override;
    void release() override;
    // Past the switch, to the port behind it (RC_OK without one).
    [[nodiscard]] long write(const unsigned char* data, unsigned short length) override;
    void discardWr() override;
    // Drops what the port behind has received and not yet delivered.
    void discardRd();

private:
    InBetweenPortC* m_port;
};

class InBetweenPortC : public BSS::BIO::InBetweenPortBaseC {
public:
    InBetweenPortC() : m_exclusiveLock(this) {}
    // Lets the exclusive consumer go and keeps the port held for good, so
    // that nothing passes the switch any more.
    ~InBetweenPortC() override;
    InBetweenPortC(const InBetweenPortC&) = delete;
    InBetweenPortC& operator=(const InBetweenPortC&) = delete;

    // Holds nest: the port stays switched while any hold is left.
    void incrLock();
    void decrLock();
    int getLockCount() const;
    ExclusiveLockC* getExclAccessLock() { return &m_exclusiveLock; }

    // The consumer fed while the port is held (null removes it). Returns
    // once a delivery to the previous one has ended, so a removed consumer
    // is never called again. Not to be called while holding a lock that the
    // consumer takes.
    void setExclusiveConsumer(BSS::BIO::ReadConsumerC* consumer);

    // True while a device controller is installed on the port.
    void setUsage(bool used);
    bool getUsage() const;

    // The serial port behind this one: the writer itself when it is a
    // serial port, or the serial port behind an in-between port that no
    // device uses; null otherwise.
    BSS::HAL::ExtRS232PortC* getRS232Port();

    // A consumer attached directly to the port behind, past the switch.
    void attachExtra(BSS::BIO::ReadConsumerC* consumer);
    void detachExtra(BSS::BIO::ReadConsumerC* consumer, bool inCallback);


    const BSS::BIO::ReadLimitsC* getReadLimits() const override;
    void procReadData(const unsigned char* data, unsigned short length) override;
    // While the port is held the bytes are refused with RC_NA: the holder
    // talks to its device, and the caller must know its bytes did not go.
    [[nodiscard]] long write(const unsigned char* data, unsigned short length) override;
    void discardWr() override;
    void discardRd() override;

protected:
    // Reading stays open while an exclusive consumer is set.
    void closeR() override;

private:
    friend class ExclusiveLockC;

    mutable BSS::TSK::MutexC m_lockMutex;
    // Held while the exclusive consumer is exchanged or fed.
    mutable BSS::TSK::MutexC m_consumerMutex;
    int m_lockCount = 0;
    bool m_usage = false;
    ExclusiveLockC m_exclusiveLock;
    BSS::BIO::ReadConsumerC* m_exclusiveConsumer = nullptr;
    mutable BSS::BIO::ReadLimitsC m_limits; // what getReadLimits last returned
};

} // namespace CDV::COM
