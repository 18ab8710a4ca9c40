/*
 * Passes calls and a stop request to a thread that may be asleep. The state changes under m_mutex
 * first and the wake follows, so the woken thread finds the change when it looks.
 */
#include "os/AlertSlot.h"

namespace OS {

void AlertSlotC::queueCall(std::function<void()> call)
{
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    wake();
}

void AlertSlotC::requestStop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    wake();
}

bool AlertSlotC::stopRequested() const
{
    std::lock_guard lock(m_mutex);
    return m_stop;
}

bool AlertSlotC::alerted() const
{
    std::lock_guard lock(m_mutex);
    return m_stop || !m_calls.empty();
}

std::size_t AlertSlotC::runQueuedCalls()
{
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(m_mutex);
            if (m_calls.empty()) {
                return ran;
            }
            call = std::move(m_calls.front());
            m_calls.pop_front();
        }
        // Runs without the lock, so a call may queue another; that one still runs in this loop and
        // is counted.
        call();
        ++ran;
    }
}

void AlertSlotC::setWaitTarget(std::shared_ptr<WaitTargetT> target)
{
    std::lock_guard lock(m_mutex);
    m_target = std::move(target);
}

void AlertSlotC::wake()
{
    // The copy keeps the target alive if the thread sets another one meanwhile, and lets wake run
    // outside the lock.
    std::shared_ptr<WaitTargetT> target;
    {
        std::lock_guard lock(m_mutex);
        target = m_target;
    }
    if (target) {
        // The waiter read the target's sequence before it looked at this
        // slot: advancing it keeps the waiter from sleeping through this.
        target->wake();
    }
}

} // namespace OS
