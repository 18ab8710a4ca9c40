#pragma once
// Holds back the kernel wake-ups that the calling thread's events (a count
// added, a lock let go of) would make while an object of this class lives on
// its stack, and makes them when the outermost one ends. The events
// themselves take effect at once: a thread that is awake sees them, only a
// sleeping one is woken later. For a lock that announces work under it:
// declared before the lock's guard, the thread woken by the announcement
// starts after the lock is let go, instead of starting at once, meeting the
// lock held and sleeping on it again. Before the thread itself sleeps
// (WaitTargetT, and PeriodicTimerC::cancel waiting for its running event),
// the wake-ups held back so far are made, so nothing it waits for can wait
// for them. Only those waits make them: inside such a scope a thread blocks
// on nothing else for long (a condition variable, a sleep; a plain mutex
// whose holder may sleep on the platform's waits), or the thread it holds
// back stays asleep.
#include <atomic>
#include <cstdint>

namespace OS {

class DeferredWakesC {
public:
    DeferredWakesC();
    ~DeferredWakesC();
    DeferredWakesC(const DeferredWakesC&) = delete;
    DeferredWakesC& operator=(const DeferredWakesC&) = delete;

    // For WaitTargetT: true when the wake-up of the sleepers on `word` is
    // held back (a scope is open on the calling thread and has room).
    static bool hold(std::atomic<uint32_t>* word);
    // Makes the calling thread's wake-ups held back so far.
    static void release();
    // How many words' wake-ups the calling thread holds back now.
    static int heldWakes();
};

} // namespace OS
