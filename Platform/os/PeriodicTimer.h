#pragma once
// One process-wide timer thread, asleep until its earliest event is due. It
// runs one-shot events on its own thread; callbacks must be short (the
// firmware's only queue work to other threads).
#include <cstdint>
#include <functional>
#include <memory>

namespace OS {

class PeriodicTimerC {
public:
    static PeriodicTimerC& instance();
    ~PeriodicTimerC();
    PeriodicTimerC(const PeriodicTimerC&) = delete;
    PeriodicTimerC& operator=(const PeriodicTimerC&) = delete;

    // Runs `callback` on the timer thread after `delayMs`; returns the
    // event's id, 0 when the event could not be scheduled.
    uint32_t schedule(uint32_t delayMs, std::function<void()> callback);
    // True when the event was removed before it ran. When it is running on
    // the timer thread, waits for it to finish (unless called from the
    // callback itself) and returns false.
    bool cancel(uint32_t id);

private:
    PeriodicTimerC();
    struct StateT;
    std::unique_ptr<StateT> m_state;
};

} // namespace OS
