#pragma once
// Intrusive reference counts. A shared object is created with the count 0
// and deletes itself through its virtual destructor when the count drops
// from 1 to 0. RefCounterC is for one thread; objects shared across tasks
// derive from ProtectedRefCounterC.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"

#include <cstdint>

namespace BSS::UTI {

class RefCounterC {
public:
    RefCounterC() = default;
    RefCounterC(const RefCounterC&) : RefCounterC() {}
    RefCounterC& operator=(const RefCounterC&) { return *this; }
    virtual ~RefCounterC() = default;

    void addRef();
    void release();
    uint32_t getRefCount() const { return m_ulRefCount; }

protected:
    // Counts down; true when the count reached 0. False, with a panic, for a
    // count that already was 0.
    bool releaseOnly();
    // True after a panic for a count that wrapped.
    bool addRefOnly();

    uint32_t m_ulRefCount = 0;
};

class ProtectedRefCounterC : public RefCounterC {
public:
    void addRef();
    // The deletion happens after the mutex was given back.
    void release();

private:
    BSS::TSK::MutexC m_mutex;
};

} // namespace BSS::UTI
