#pragma once
// Readers-first reader/writer lock: any number of readers together, one
// writer alone. A steady stream of readers can hold writers off.
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Tsk/BSS_TSK_ReadersFirst.h"

namespace BSS::TSK {

class ReaderWriterLockC;

class ReadLockC : public LockC {
public:
    // The wait is unbounded; the time-out is ignored.
    void acquire(long milliseconds) override;
    void release() override;

private:
    friend class ReaderWriterLockC;
    explicit ReadLockC(ReaderWriterLockC& owner) : m_owner(owner) {}
    ReaderWriterLockC& m_owner;
};

class WriteLockC : public LockC {
public:
    void acquire(long milliseconds) override;
    void release() override;

private:
    friend class ReaderWriterLockC;
    explicit WriteLockC(ReaderWriterLockC& owner) : m_owner(owner) {}
    ReaderWriterLockC& m_owner;
};

class ReaderWriterLockC {
public:
    ReaderWriterLockC();
    // Waits until no reader or writer is inside.
    virtual ~ReaderWriterLockC();
    ReaderWriterLockC(const ReaderWriterLockC&) = delete;
    ReaderWriterLockC& operator=(const ReaderWriterLockC&) = delete;

    ReadLockC* getReadLock() { return &m_readLock; }
    WriteLockC* getWriteLock() { return &m_writeLock; }

protected:
    friend class ReadLockC;
    friend class WriteLockC;
    void enterRead() { m_scheme.enterRead(); }
    void exitRead() { m_scheme.exitRead(); }
    void enterWrite() { m_scheme.enterWrite(); }
    void exitWrite() { m_scheme.exitWrite(); }

private:
    ReadersFirstC m_scheme;
    ReadLockC m_readLock{*this};
    WriteLockC m_writeLock{*this};
};

} // namespace BSS::TSK
