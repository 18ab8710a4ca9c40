#include "Bss/Bss_Tsk/BSS_TSK_DelayClock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>

namespace BSS::TSK {

namespace {

// The manual clock: its time and the ends of the delays waiting on it.
// One condition serves both sides: sleepers wait for the time to reach
// their end, the test waits for a sleeper. `manual` changes only under the
// mutex; a delay reads it first without the mutex, so that delays on the
// machine's clock never contend for it.
struct ManualDelayClockT {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> manual = false;
    int64_t nowMs = 0;
    std::multiset<int64_t> ends;
};

// Never destroyed: a task thread left running at exit may still delay on it.
ManualDelayClockT& manualDelayClock()
{
    static ManualDelayClockT& clock = *new ManualDelayClockT;
    return clock;
}

} // namespace

void DelayClockC::sleep(long milliseconds)
{
    if (milliseconds <= 0) {
        return;
    }
    ManualDelayClockT& clock = manualDelayClock();
    // Checked again under the mutex: a clock made real meanwhile is the
    // machine's for this delay too.
    if (clock.manual) {
        std::unique_lock lock(clock.mutex);
        if (clock.manual) {
            const int64_t end = clock.nowMs + milliseconds;
            const auto entry = clock.ends.insert(end);
            clock.changed.notify_all();
            clock.changed.wait(lock, [&] { return !clock.manual || clock.nowMs >= end; });
            clock.ends.erase(entry);
            return;
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void DelayClockC::setManual()
{
    ManualDelayClockT& clock = manualDelayClock();
    std::lock_guard lock(clock.mutex);
    clock.manual = true;
}

void DelayClockC::setReal()
{
    ManualDelayClockT& clock = manualDelayClock();
    std::lock_guard lock(clock.mutex);
    clock.manual = false;
    clock.changed.notify_all();
}

bool DelayClockC::isManual()
{
    return manualDelayClock().manual;
}

void DelayClockC::advance(long milliseconds)
{
    ManualDelayClockT& clock = manualDelayClock();
    std::lock_guard lock(clock.mutex);
    if (clock.manual && milliseconds > 0) {
        clock.nowMs += milliseconds;
        clock.changed.notify_all();
    }
}

bool DelayClockC::waitForDelay(long& dueInMs, std::chrono::milliseconds bound)
{
    ManualDelayClockT& clock = manualDelayClock();
    std::unique_lock lock(clock.mutex);
    // A delay that has fallen due but not yet woken is no longer waiting.
    const auto waiting = [&] { return clock.ends.upper_bound(clock.nowMs); };
    if (!clock.changed.wait_for(lock, bound, [&] { return !clock.manual || waiting() != clock.ends.end(); }) ||
        !clock.manual) {
        return false;
    }
    dueInMs = static_cast<long>(*waiting() - clock.nowMs);
    return true;
}

} // namespace BSS::TSK
