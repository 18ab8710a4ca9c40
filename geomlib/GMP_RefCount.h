#pragma once
// Intrusive reference count with a heap mark. Only an object created through
// the class's own operator new carries the mark, and only a marked object is
// deleted by its last Release: objects on the stack or inside other objects
// live on at count 0 and end with their scope or owner.

#include <cstddef>
#include <cstdint>

namespace GMP {

class RefCountC {
public:
    RefCountC();
    // Takes the source's count and heap mark. Geometry classes build their
    // copies fresh instead (GeometryC copy constructor).
    RefCountC(const RefCountC& other);
    RefCountC& operator=(const RefCountC& other);
    virtual ~RefCountC();

    uint32_t AddRef();
    // Deletes a heap-marked object when the count reaches 0; returns the new count.
    uint32_t Release();
    bool IsOnHeapAllocated() const { return m_onHeap; }
    uint32_t GetReferenceCount() const { return m_count; }

    static void* operator new(std::size_t size);
    static void* operator new[](std::size_t size);
    static void* operator new(std::size_t size, void* where);
    static void* operator new[](std::size_t size, void* where);
    static void operator delete(void* p);
    static void operator delete[](void* p);
    static void operator delete(void* p, void* where);
    static void operator delete[](void* p, void* where);

    // Allocations made through the class operator new whose object has not
    // yet been constructed.
    static int32_t GetPendingAllocationCount();

protected:
    uint32_t IncrementReferenceCount() { return ++m_count; }
    uint32_t DecrementReferenceCount() { return --m_count; }
    void OnObjectConstructed();
    static void OnHeapAllocated(void* block, std::size_t size);

private:
    uint32_t m_count = 0;
    bool m_onHeap = false;
};

} // namespace GMP
