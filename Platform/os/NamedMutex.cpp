#include "os/NamedMutex.h"

#include "os/NamedBlock.h"

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace OS {

namespace {

// The shared block of a mutex: the robust mutex and the count of the
// threads in lock(), which a holder reads to know whether anybody waits.
struct MutexBlock {
    Named::ControlBlock control;
    std::atomic<std::uint32_t> waiting;  // zero in a new block
};

MutexBlock& blockOf(void* block)
{
    return *static_cast<MutexBlock*>(block);
}

}  // namespace

NamedMutexC::~NamedMutexC()
{
    close();
}

int NamedMutexC::open(const char* name)
{
    close();
    return Named::mapBlock(name, sizeof(MutexBlock), m_block);
}

void NamedMutexC::close()
{
    Named::unmapBlock(m_block, sizeof(MutexBlock));
    m_block = nullptr;
}

NamedMutexC::Result NamedMutexC::lock(long milliseconds)
{
    if (m_block == nullptr) {
        return Result::Failed;
    }
    MutexBlock& block = blockOf(m_block);
    bool ownerDied = false;
    block.waiting.fetch_add(1);
    const int rc = Named::lockRobust(&block.control.mutex, milliseconds, ownerDied);
    block.waiting.fetch_sub(1);
    if (rc == ETIMEDOUT) {
        return Result::TimedOut;
    }
    if (rc != 0) {
        return Result::Failed;
    }
    return ownerDied ? Result::OwnerDied : Result::Acquired;
}

bool NamedMutexC::unlock()
{
    return m_block != nullptr && pthread_mutex_unlock(&blockOf(m_block).control.mutex) == 0;
}

unsigned NamedMutexC::waiting() const
{
    return m_block != nullptr ? blockOf(m_block).waiting.load() : 0;
}

int NamedMutexC::remove(const char* name)
{
    return Named::removeBlock(name);
}

}  // namespace OS
