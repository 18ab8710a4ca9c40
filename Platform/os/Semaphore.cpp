#include "os/Semaphore.h"

#include "os/AlertSlot.h"
#include "os/Thread.h"
#include "os/WaitTarget.h"

#include <atomic>

namespace OS {

struct SemaphoreStateT : WaitTargetT {
    std::atomic<long> count{0};
    long maximum = 1;

    // Takes one count when there is one.
    bool tryTake()
    {
        long c = count.load(std::memory_order_relaxed);
        while (c > 0) {
            if (count.compare_exchange_weak(c, c - 1, std::memory_order_acquire, std::memory_order_relaxed)) {
                return true;
            }
        }
        return false;
    }
};

SemaphoreC::SemaphoreC(long initialCount, long maximumCount) : m_state(std::make_shared<SemaphoreStateT>())
{
    m_state->count = initialCount;
    m_state->maximum = maximumCount;
}

SemaphoreC::~SemaphoreC() = default;

bool SemaphoreC::wait(long milliseconds)
{
    const DeadlineT deadline = deadlineIn(milliseconds);
    for (;;) {
        const uint32_t seen = m_state->sequence();
        if (m_state->tryTake()) {
            return true;
        }
        if (passed(deadline)) {
            return false;
        }
        m_state->sleep(seen, deadline);
    }
}

WaitResultT SemaphoreC::waitAlertable(long milliseconds)
{
    const std::shared_ptr<AlertSlotC> slot = ThisThread::alertSlot();
    // Registered before the first look: a call queued or a stop requested
    // after it advances the sequence this wait sleeps on.
    slot->setWaitTarget(m_state);
    const DeadlineT deadline = deadlineIn(milliseconds);
    WaitResultT result = WaitResultT::TimedOut;
    for (;;) {
        const uint32_t seen = m_state->sequence();
        if (slot->stopRequested()) {
            result = WaitResultT::StopRequested;
            break;
        }
        // Queued calls go first, so that a thread whose semaphore is always
        // signalled (a command task that keeps queueing work for itself)
        // still runs its timer calls.
        if (slot->alerted()) {
            result = WaitResultT::CallsQueued;
            break;
        }
        if (m_state->tryTake()) {
            result = WaitResultT::Signalled;
            break;
        }
        if (passed(deadline)) {
            break;
        }
        m_state->sleep(seen, deadline);
    }
    slot->setWaitTarget(nullptr);
    return result;
}

bool SemaphoreC::signal()
{
    long c = m_state->count.load(std::memory_order_relaxed);
    do {
        if (c >= m_state->maximum) {
            return false;
        }
    } while (!m_state->count.compare_exchange_weak(c, c + 1, std::memory_order_release, std::memory_order_relaxed));
    m_state->wake();
    return true;
}

} // namespace OS
