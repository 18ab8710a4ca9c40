#pragma once
// The memory of the objects a transaction makes (the persistent operator
// new) and of those its class mappers load (d_ObjectC::LoadingIntoC):
// taken in turn from blocks of its own and given back all at once when the
// transaction has freed every object it owns (release). A transaction
// holds what it makes and loads until it ends, so making and freeing walk
// the blocks in order, and ending gives back a block for every 64 KB
// instead of every object one by one.
//
// An object freed before its transaction ends (deleted, or displaced in
// the registry) leaves its place unused until then: a transaction holds at
// most what it made and loaded. Under the address sanitiser that place is
// poisoned, so a use after the free is reported as it is for the heap.
//
// The blocks are of 64 KB from the heap, below the size from which the C
// library maps memory of its own for an allocation: what a transaction
// gives back is taken again by the heap, and by the next transaction's
// blocks, rather than returned to the kernel and faulted in afresh. Only
// the transaction's task makes and loads its objects, so the memory takes
// no lock.
#include <cstddef>

namespace ODM {

class ObjectMemoryC {
public:
    ObjectMemoryC() = default;
    ~ObjectMemoryC() { release(); }
    ObjectMemoryC(const ObjectMemoryC&) = delete;
    ObjectMemoryC& operator=(const ObjectMemoryC&) = delete;

    // `size` bytes aligned for any object.
    [[nodiscard]] void* allocate(std::size_t size)
    {
        const std::size_t rounded = (size + c_alignment - 1) & ~(c_alignment - 1);
        if (rounded > std::size_t(m_end - m_next)) {
            addBlock(rounded);
        }
        void* memory = m_next;
        m_next += rounded;
        return memory;
    }
    // The object at `memory` of `size` bytes was freed; its place stays
    // until release.
    static void freed(void* memory, std::size_t size);
    // Gives every block back. Every object made in them must be freed.
    void release();

    static constexpr std::size_t c_alignment = alignof(std::max_align_t);
    static constexpr std::size_t c_blockSize = std::size_t(64) << 10;

private:
    struct BlockT {
        BlockT* previous;
        std::size_t size;
    };
    static constexpr std::size_t c_blockHeader = (sizeof(BlockT) + c_alignment - 1) & ~(c_alignment - 1);

    // A block of at least `room` bytes after its header becomes the current
    // one (larger than c_blockSize only for an object that needs it).
    void addBlock(std::size_t room);

    BlockT* m_blocks = nullptr;
    std::byte* m_next = nullptr;
    std::byte* m_end = nullptr;
};

}  // namespace ODM
