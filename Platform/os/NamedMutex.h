#pragma once
// A mutex shared by name between the processes of one machine, recursive for
// the thread that holds it. A holder that dies leaves it recoverable: the
// next taker gets it and is told that the previous owner died (the state it
// guarded may be half-changed). Names are scoped as NamedBlock.h says.
#include <cstddef>

namespace OS {

class NamedMutexC {
public:
    enum class Result { Acquired, OwnerDied, TimedOut, Failed };

    NamedMutexC() = default;
    ~NamedMutexC();
    NamedMutexC(const NamedMutexC&) = delete;
    NamedMutexC& operator=(const NamedMutexC&) = delete;

    // Opens the mutex `name`, making it when it does not exist. 0 or an
    // errno value.
    int open(const char* name);
    void close();
    bool isOpen() const { return m_block != nullptr; }

    // -1 waits without limit. OwnerDied counts as taken.
    Result lock(long milliseconds);
    // False when the calling thread does not hold it.
    bool unlock();
    // How many threads of all processes are in lock() now, waiting for the
    // mutex or just past taking it; 0 for a closed mutex. A holder that
    // wants to let a waiter in gives the mutex up only while this is not 0.
    unsigned waiting() const;

    static int remove(const char* name);

private:
    void* m_block = nullptr;
};

}  // namespace OS
