#pragma once
// The reference count of the screen models, a base beside the model's
// toolkit base.
//
// Decisions of this library:
// - A new object has the count 0: nobody holds it yet. Every holder calls
//   AddRef when it takes the object and Release when it lets go; the
//   Release that leaves no holder deletes the object through its virtual
//   destructor. Release on a count of 0 deletes it as well, so a creator
//   whose object was refused by every holder frees it with one Release.
// - Only objects made with new may be counted.
// - The count is atomic: holders on different threads may take and release.
// - A copy starts with its own count of 0.
#include <atomic>

namespace UTL {

class RefCounterC {
public:
    RefCounterC() = default;
    RefCounterC(const RefCounterC&) {}
    RefCounterC& operator=(const RefCounterC&) { return *this; }
    virtual ~RefCounterC() = default;

    void AddRef() { m_count.fetch_add(1, std::memory_order_relaxed); }
    // The count left; 0 means the object is gone.
    long Release();
    long GetRefCount() const { return m_count.load(std::memory_order_relaxed); }

private:
    std::atomic<long> m_count{0};
};

} // namespace UTL
