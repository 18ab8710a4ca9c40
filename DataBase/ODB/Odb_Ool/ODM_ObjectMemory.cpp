#include "ODB/Odb_Ool/ODM_ObjectMemory.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <new>

namespace ODM {

void ObjectMemoryC::freed(void* memory, std::size_t size)
{
    ASAN_POISON_MEMORY_REGION(memory, size); // without the sanitiser: the arguments cast to void
}

void ObjectMemoryC::addBlock(std::size_t room)
{
    const std::size_t size = std::max(c_blockSize, c_blockHeader + room);
    auto* block = static_cast<BlockT*>(::operator new(size));
    block->previous = m_blocks;
    block->size = size;
    m_blocks = block;
    m_next = reinterpret_cast<std::byte*>(block) + c_blockHeader;
    m_end = reinterpret_cast<std::byte*>(block) + size;
}

void ObjectMemoryC::release()
{
    while (m_blocks != nullptr) {
        BlockT* block = m_blocks;
        m_blocks = block->previous;
        // The places of freed objects go back to the heap usable.
        ASAN_UNPOISON_MEMORY_REGION(block, block->size);
        ::operator delete(block);
    }
    m_next = nullptr;
    m_end = nullptr;
}

}  // namespace ODM
