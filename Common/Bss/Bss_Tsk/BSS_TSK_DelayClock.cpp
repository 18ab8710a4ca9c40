#include "Bss/Bss_Tsk/BSS_TSK_DelayClock.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>

namespace BSS::TSK {

namespace {

// The manual clock: its time and the ends of the delays waiting on it.
// One condition serves both sides: sleepers wait for the time to reach
// their end, the test waits for a sleeper.
struct ManualDelayClockT {
    std::mutex mutex;
    std::condition_variable changed;
    bool manual = false;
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
    std::unique_lock lock(clock.mutex);
    if (!clock.manual) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    const int64_t end = clock.nowMs + milliseconds;
    const auto entry = clock.ends.insert(end);
    clock.changed.notify_all();
    clock.changed.wait(lock, [&] { return !clock.manual || clock.nowMs >= end; });
    clock.ends.erase(entry);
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
    ManualDelayClockT& clock = manualDelayClock();
    std::lock_guard lock(clock.mutex);
    return clock.manual;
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
