/*
 * Maps a named block that holds a control block with a mutex, a table of user process ids and the
 * data, in that order. Opening and closing take the mutex before they touch the table. Opening
 * drops the ids of dead processes, zeroes the data if no user is left and enters its own id;
 * closing clears that id and unmaps the block.
 */
#include "os/SharedMemory.h"

#include "os/NamedBlock.h"
#include "os/Process.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace OS {

namespace {

constexpr std::size_t kMaxUsers = 128;

struct UserTable {
    std::uint32_t sizeOfData;  // set by the maker; openers asking another size are refused
    std::int32_t pids[kMaxUsers];  // 0: free
};

// Rounded up to a multiple of 64, so that the data starts at a 64-byte step within the block: a
// sum of 580 gives 643 / 64 = 10, and so 640.
constexpr std::size_t kDataOffset = (sizeof(Named::ControlBlock) + sizeof(UserTable) + 63) / 64 * 64;

UserTable* usersOf(void* block)
{
    return reinterpret_cast<UserTable*>(static_cast<unsigned char*>(block) + sizeof(Named::ControlBlock));
}

}  // namespace

SharedMemoryC::~SharedMemoryC()
{
    close();
}

int SharedMemoryC::open(const char* name, std::size_t size, bool& fresh)
{
    close();
    fresh = false;
    if (size == 0) {
        return EINVAL;
    }
    void* block = nullptr;
    const std::size_t blockSize = kDataOffset + size;
    int rc = Named::mapBlock(name, blockSize, block);
    if (rc != 0) {
        return rc;
    }
    auto* control = static_cast<Named::ControlBlock*>(block);
    bool ownerDied = false;
    rc = Named::lockRobust(&control->mutex, -1, ownerDied);
    if (rc != 0) {
        Named::unmapBlock(block, blockSize);
        return rc;
    }
    UserTable* users = usersOf(block);
    // 0 means that no size has been recorded yet. The test comes before the scan for living users,
    // so a recorded size counts even when the table holds only dead ones.
    if (users->sizeOfData != 0 && users->sizeOfData != size) {
        rc = EINVAL;
    } else {
        bool anyAlive = false;
        std::int32_t* freeSlot = nullptr;
        for (std::int32_t& pid : users->pids) {
            // A process that died without close() leaves its id behind. Clearing it frees the slot
            // and keeps it from counting as a user.
            if (pid != 0 && !processAlive(pid)) {
                pid = 0;
            }
            anyAlive = anyAlive || pid != 0;
            if (pid == 0 && freeSlot == nullptr) {
                freeSlot = &pid;
            }
        }
        if (freeSlot == nullptr) {
            rc = ENOSPC;
        } else {
            unsigned char* data = static_cast<unsigned char*>(block) + kDataOffset;
            // Done while the mutex is held, so that another opener cannot get in between the
            // zeroing and the entry of this process.
            if (!anyAlive) {
                std::memset(data, 0, size);
                users->sizeOfData = std::uint32_t(size);
                fresh = true;
            }
            *freeSlot = std::int32_t(getpid());
            // The members are filled on this path alone; after EINVAL or ENOSPC the object stays
            // closed and the block is unmapped below.
            m_block = block;
            m_blockSize = blockSize;
            m_data = data;
            m_size = size;
        }
    }
    pthread_mutex_unlock(&control->mutex);
    if (rc != 0) {
        Named::unmapBlock(block, blockSize);
    }
    return rc;
}

void SharedMemoryC::close()
{
    if (m_block == nullptr) {
        return;
    }
    auto* control = static_cast<Named::ControlBlock*>(m_block);
    bool ownerDied = false;
    if (Named::lockRobust(&control->mutex, -1, ownerDied) == 0) {
        const std::int32_t self = std::int32_t(getpid());
        for (std::int32_t& pid : usersOf(m_block)->pids) {
            // A process that opened the memory through two objects stands in the table twice, so
            // only one of its entries may go.
            if (pid == self) {
                pid = 0;
                break;
            }
        }
        pthread_mutex_unlock(&control->mutex);
    }
    Named::unmapBlock(m_block, m_blockSize);
    m_block = nullptr;
    m_data = nullptr;
    m_size = 0;
}

int SharedMemoryC::remove(const char* name)
{
    return Named::removeBlock(name);
}

}  // namespace OS
