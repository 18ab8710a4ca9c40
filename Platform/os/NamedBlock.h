#pragma once
// A block of memory under a machine-wide name, for the named objects that
// several processes share (SharedMemoryC, NamedMutexC). Not for callers
// outside Platform/os.
//
// A name is placed in a scope so that unrelated users of one machine do not
// meet: the scope is FS_NAMED_OBJECT_SCOPE when set (test programs give each
// run a scope of its own and pass it to their second processes), else the
// user id. The block lives in POSIX shared memory; its control part is
// prepared by the process that makes it, and later openers wait until that
// is done.
#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace OS::Named {

struct ControlBlock {
    std::atomic<std::uint32_t> ready;  // 0 until the maker has prepared the block
    pthread_mutex_t mutex;             // robust and process-shared
};

// The system name of `name` in the current scope ("/fs-<scope>-<name>"), or
// an empty text when the name is empty, holds a '/' or is too long.
std::string systemName(const char* name);

// Maps the block of that name with `size` bytes (at least a ControlBlock),
// making it when it does not exist. 0 or an errno value.
int mapBlock(const char* name, std::size_t size, void*& block);
void unmapBlock(void* block, std::size_t size);
int removeBlock(const char* name);

// Takes a robust mutex; a holder that died is taken over and the mutex made
// consistent again (`ownerDied` tells). -1 waits without limit. 0, ETIMEDOUT
// or another errno value.
int lockRobust(pthread_mutex_t* mutex, long milliseconds, bool& ownerDied);

}  // namespace OS::Named
