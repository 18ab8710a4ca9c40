#include "GMP_RefCount.h"

#include <new>

namespace GMP {

namespace {

// Blocks handed out by the class operator new whose object has not been
// constructed yet. An object is marked only when it lies inside the most
// recent such block, so temporaries built while a new-expression evaluates
// its arguments are never taken for the heap object.
struct PendingBlock {
    const char* begin;
    std::size_t size;
};

// Trivially destructible, so that objects released while the process ends
// (after thread-local objects are gone) still find it. Nesting of pending
// allocations is shallow; a block beyond the capacity simply stays unmarked.
struct PendingBlocksC {
    static constexpr std::size_t kCapacity = 64;
    PendingBlock blocks[kCapacity];
    std::size_t count;
};

thread_local PendingBlocksC t_pending{};

void ForgetBlock(const void* p)
{
    for (std::size_t i = t_pending.count; i > 0; --i) {
        if (t_pending.blocks[i - 1].begin == p) {
            for (std::size_t j = i; j < t_pending.count; ++j) {
                t_pending.blocks[j - 1] = t_pending.blocks[j];
            }
            --t_pending.count;
            return;
        }
    }
}

} // namespace

RefCountC::RefCountC()
{
    OnObjectConstructed();
}

RefCountC::RefCountC(const RefCountC& other) : m_count(other.m_count), m_onHeap(other.m_onHeap)
{
}

RefCountC& RefCountC::operator=(const RefCountC& other)
{
    m_count = other.m_count;
    m_onHeap = other.m_onHeap;
    return *this;
}

RefCountC::~RefCountC() = default;

uint32_t RefCountC::AddRef()
{
    return IncrementReferenceCount();
}

uint32_t RefCountC::Release()
{
    if (m_count == 0) {
        return 0;
    }
    const uint32_t count = DecrementReferenceCount();
    if (count != 0) {
        return count;
    }
    if (m_onHeap) {
        delete this;
    }
    return 0;
}

void RefCountC::OnObjectConstructed()
{
    if (t_pending.count == 0) {
        return;
    }
    const PendingBlock& last = t_pending.blocks[t_pending.count - 1];
    const char* self = reinterpret_cast<const char*>(this);
    if (self >= last.begin && self < last.begin + last.size) {
        m_onHeap = true;
        --t_pending.count;
    }
}

void RefCountC::OnHeapAllocated(void* block, std::size_t size)
{
    if (t_pending.count < PendingBlocksC::kCapacity) {
        t_pending.blocks[t_pending.count++] = {static_cast<const char*>(block), size};
    }
}

int32_t RefCountC::GetPendingAllocationCount()
{
    return static_cast<int32_t>(t_pending.count);
}

void* RefCountC::operator new(std::size_t size)
{
    void* p = ::operator new(size);
    OnHeapAllocated(p, size);
    return p;
}

// Elements of an array are never deleted one by one, so array allocations
// and placement construction leave the objects unmarked.
void* RefCountC::operator new[](std::size_t size)
{
    return ::operator new[](size);
}

void* RefCountC::operator new(std::size_t, void* where)
{
    return where;
}

void* RefCountC::operator new[](std::size_t, void* where)
{
    return where;
}

void RefCountC::operator delete(void* p)
{
    // Also reached when a constructor throws: the block is no longer pending.
    ForgetBlock(p);
    ::operator delete(p);
}

void RefCountC::operator delete[](void* p)
{
    ::operator delete[](p);
}

void RefCountC::operator delete(void*, void*)
{
}

void RefCountC::operator delete[](void*, void*)
{
}

} // namespace GMP
