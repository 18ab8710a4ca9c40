#pragma once
// Per-thread queue of asynchronous calls and stop request, with the target
// the thread currently sleeps on so that queueing wakes it.
#include "os/WaitTarget.h"

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace OS {

class AlertSlotC {
public:
    void queueCall(std::function<void()> call);
    void requestStop();
    bool stopRequested() const;
    // True when calls wait or a stop was requested.
    bool alerted() const;
    std::size_t runQueuedCalls();

    // Called by the waiting thread before it first looks at this slot.
    void setWaitTarget(std::shared_ptr<WaitTargetT> target);

private:
    void wake();

    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_calls;
    bool m_stop = false;
    std::shared_ptr<WaitTargetT> m_target;
};

} // namespace OS
