#include "os/NamedMutex.h"

#include "os/NamedBlock.h"

#include <cerrno>

namespace OS {

namespace {

pthread_mutex_t* mutexOf(void* block)
{
    return &static_cast<Named::ControlBlock*>(block)->mutex;
}

}  // namespace

NamedMutexC::~NamedMutexC()
{
    close();
}

int NamedMutexC::open(const char* name)
{
    close();
    return Named::mapBlock(name, sizeof(Named::ControlBlock), m_block);
}

void NamedMutexC::close()
{
    Named::unmapBlock(m_block, sizeof(Named::ControlBlock));
    m_block = nullptr;
}

NamedMutexC::Result NamedMutexC::lock(long milliseconds)
{
    if (m_block == nullptr) {
        return Result::Failed;
    }
    bool ownerDied = false;
    const int rc = Named::lockRobust(mutexOf(m_block), milliseconds, ownerDied);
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
    return m_block != nullptr && pthread_mutex_unlock(mutexOf(m_block)) == 0;
}

int NamedMutexC::remove(const char* name)
{
    return Named::removeBlock(name);
}

}  // namespace OS
