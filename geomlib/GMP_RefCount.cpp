#include "GMP_RefCount.h"

#include <new>
#include <vector>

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

std::vector<PendingBlock>& PendingBlocks()
{
    thread_local std::vector<PendingBlock> blocks;
    return blocks;
}

void ForgetBlock(const void* p)
{
    auto& blocks = PendingBlocks();
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        if (it->begin == p) {
            blocks.erase(std::next(it).base());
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
    auto& blocks = PendingBlocks();
    if (blocks.empty()) {
        return;
    }
    const PendingBlock& last = blocks.back();
    const char* self = reinterpret_cast<const char*>(this);
    if (self >= last.begin && self < last.begin + last.size) {
        m_onHeap = true;
        blocks.pop_back();
    }
}

void RefCountC::OnHeapAllocated(void* block, std::size_t size)
{
    PendingBlocks().push_back({static_cast<const char*>(block), size});
}

int32_t RefCountC::GetPendingAllocationCount()
{
    return static_cast<int32_t>(PendingBlocks().size());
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
