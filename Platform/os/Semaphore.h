#pragma once
// Counting semaphore with a maximum count, plain and alertable waits.
#include <memory>

namespace OS {

struct SemaphoreStateT;

enum class WaitResultT {
    Signalled,     // a count was taken
    TimedOut,      // nothing was taken
    CallsQueued,   // calls were queued to the waiting thread (run them with ThisThread::runQueuedCalls)
    StopRequested  // the waiting thread was asked to end
};

class SemaphoreC {
public:
    SemaphoreC(long initialCount, long maximumCount);
    ~SemaphoreC();
    SemaphoreC(const SemaphoreC&) = delete;
    SemaphoreC& operator=(const SemaphoreC&) = delete;

    // Takes one count; -1 waits without limit. False on time-out.
    bool wait(long milliseconds);
    // As wait, but also ends when calls are queued to the calling thread or it
    // is asked to stop; a count is then not taken.
    WaitResultT waitAlertable(long milliseconds);
    // Adds one count; false (count unchanged) when already at the maximum.
    bool signal();

private:
    std::shared_ptr<SemaphoreStateT> m_state;
};

} // namespace OS
