#include "os/Semaphore.h"

#include "os/AlertSlot.h"
#include "os/Thread.h"
#include "os/WaitTarget.h"

#include <chrono>

namespace OS {

struct SemaphoreStateT : WaitTargetT {
    long count = 0;
    long maximum = 1;
};

namespace {

// Waits on the state's condition until `ready` holds; false on time-out.
template <class Pred>
bool waitFor(std::unique_lock<std::mutex>& lock, SemaphoreStateT& state, long milliseconds, Pred ready)
{
    if (milliseconds < 0) {
        state.cv.wait(lock, ready);
        return true;
    }
    return state.cv.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
}

} // namespace

SemaphoreC::SemaphoreC(long initialCount, long maximumCount) : m_state(std::make_shared<SemaphoreStateT>())
{
    m_state->count = initialCount;
    m_state->maximum = maximumCount;
}

SemaphoreC::~SemaphoreC() = default;

bool SemaphoreC::wait(long milliseconds)
{
    std::unique_lock lock(m_state->mutex);
    if (!waitFor(lock, *m_state, milliseconds, [this] { return m_state->count > 0; })) {
        return false;
    }
    --m_state->count;
    return true;
}

WaitResultT SemaphoreC::waitAlertable(long milliseconds)
{
    const std::shared_ptr<AlertSlotC> slot = ThisThread::alertSlot();
    std::unique_lock lock(m_state->mutex);
    slot->setWaitTarget(m_state);
    const bool ready = waitFor(lock, *m_state, milliseconds,
                               [&] { return m_state->count > 0 || slot->alerted(); });
    slot->setWaitTarget(nullptr);
    if (!ready) {
        return WaitResultT::TimedOut;
    }
    if (slot->stopRequested()) {
        return WaitResultT::StopRequested;
    }
    // Queued calls go first, so that a thread whose semaphore is always
    // signalled (a command task that keeps queueing work for itself) still
    // runs its timer calls.
    if (slot->alerted()) {
        return WaitResultT::CallsQueued;
    }
    --m_state->count; // woken with no calls queued: signalled
    return WaitResultT::Signalled;
}

bool SemaphoreC::signal()
{
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->count >= m_state->maximum) {
            return false;
        }
        ++m_state->count;
    }
    m_state->cv.notify_all();
    return true;
}

} // namespace OS
