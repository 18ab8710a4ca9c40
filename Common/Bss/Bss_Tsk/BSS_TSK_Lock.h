#pragma once
// Common interface of the locks and the scoped guards over them.

namespace BSS::TSK {

class LockC {
public:
    // -1 waits without limit.
    virtual void acquire(long milliseconds) = 0;
    virtual void release() = 0;
    virtual ~LockC() = default;
};

class GuardC {
public:
    GuardC(LockC& lock, long milliseconds = -1) : m_lock(lock) { m_lock.acquire(milliseconds); }
    virtual ~GuardC() { m_lock.release(); }
    GuardC(const GuardC&) = delete;
    GuardC& operator=(const GuardC&) = delete;

private:
    LockC& m_lock;
};

// A guard over a lock that may be absent.
class CondGuardC {
public:
    CondGuardC(LockC* lock, long milliseconds = -1) : m_lock(lock)
    {
        if (m_lock) {
            m_lock->acquire(milliseconds);
        }
    }
    virtual ~CondGuardC()
    {
        if (m_lock) {
            m_lock->release();
        }
    }
    CondGuardC(const CondGuardC&) = delete;
    CondGuardC& operator=(const CondGuardC&) = delete;

private:
    LockC* m_lock;
};

} // namespace BSS::TSK
