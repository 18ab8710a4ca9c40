#include "Bss/Bss_Tsk/BSS_TSK_DelayClock.h"

#include "os/Semaphore.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <thread>

namespace BSS::TSK {

namespace {

// The manual clock: its time and the ends of the delays and answer waits
// on it. One condition serves every side: sleepers wait for the time to
// reach their end (an answer wait also for its answer), the test waits for
// a sleeper. `manual` and `manualAnswers` change only under the mutex; a
// wait reads its flag first without the mutex, so that waits on the
// machine's clock never contend for it.
struct ManualDelayClockT {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> manual = false;
    std::atomic<bool> manualAnswers = false;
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

void DelayClockC::setManualAnswers()
{
    ManualDelayClockT& clock = manualDelayClock();
    std::lock_guard lock(clock.mutex);
    clock.manualAnswers = true;
}

void DelayClockC::setReal()
{
    ManualDelayClockT& clock = manualDelayClock();
    std::lock_guard lock(clock.mutex);
    clock.manual = false;
    clock.manualAnswers = false;
    clock.changed.notify_all();
}

bool DelayClockC::isManual()
{
    return manualDelayClock().manual;
}

bool DelayClockC::waitForAnswer(OS::SemaphoreC& answered, long milliseconds)
{
    ManualDelayClockT& clock = manualDelayClock();
    if (clock.manualAnswers) {
        std::unique_lock lock(clock.mutex);
        if (clock.manualAnswers) {
            const bool bounded = milliseconds >= 0;
            const int64_t end = clock.nowMs + (bounded ? milliseconds : 0);
            const auto entry = bounded ? clock.ends.insert(end) : clock.ends.end();
            clock.changed.notify_all();
            bool taken = false;
            clock.changed.wait(lock, [&] {
                taken = answered.wait(0);
                return taken || !clock.manualAnswers || (bounded && clock.nowMs >= end);
            });
            if (bounded) {
                clock.ends.erase(entry);
            }
            return taken;
        }
    }
    return answered.wait(milliseconds);
}

void DelayClockC::answerSignalled()
{
    ManualDelayClockT& clock = manualDelayClock();
    if (clock.manualAnswers) {
        std::lock_guard lock(clock.mutex);
        clock.changed.notify_all();
    }
}

void DelayClockC::advance(long milliseconds)
{
    ManualDelayClockT& clock = manualDelayClock();
    std::lock_guard lock(clock.mutex);
    if ((clock.manual || clock.manualAnswers) && milliseconds > 0) {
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
    const auto manual = [&] { return clock.manual || clock.manualAnswers; };
    if (!clock.changed.wait_for(lock, bound, [&] { return !manual() || waiting() != clock.ends.end(); }) ||
        !manual()) {
        return false;
    }
    dueInMs = static_cast<long>(*waiting() - clock.nowMs);
    return true;
}

bool DelayClockC::waitForDelayEndingIn(long dueInMs, std::chrono::milliseconds bound)
{
    ManualDelayClockT& clock = manualDelayClock();
    std::unique_lock lock(clock.mutex);
    const auto manual = [&] { return clock.manual || clock.manualAnswers; };
    return clock.changed.wait_for(lock, bound, [&] {
        return !manual() || (dueInMs > 0 && clock.ends.count(clock.nowMs + dueInMs) > 0);
    }) && manual();
}

} // namespace BSS::TSK
