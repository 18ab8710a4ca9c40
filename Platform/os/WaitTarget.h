#pragma once
// What a wait sleeps on: a sequence word that every event a waiter must not
// sleep through advances (a count added, a lock let go of, a call queued to
// the waiting thread, a stop request), with the kernel's futex wait and wake
// on it. A waiter reads the word, looks whether what it waits for is there,
// and sleeps only while the word still holds what it read: an event between
// its look and its sleep has advanced the word, so no wake-up is missed.
// The word's lowest bit says that a waiter sleeps or is about to: an event
// makes a system call only then, so a second event before the woken waiter
// looks again costs none.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

namespace OS {

// The end of a wait on the steady clock; none: no limit.
using DeadlineT = std::optional<std::chrono::steady_clock::time_point>;

// The end of a wait of `milliseconds` from now; -1 (any negative): no limit.
DeadlineT deadlineIn(long milliseconds);
bool passed(const DeadlineT& deadline);

class WaitTargetT {
public:
    // The word as a waiter reads it before its look.
    uint32_t sequence() const { return m_word.load(std::memory_order_seq_cst); }
    // True from a waiter's mark (it sleeps or is about to) until the next
    // event: only then does an event make a kernel wake-up.
    bool hasSleeper() const { return (sequence() & SLEEPING) != 0; }
    // Sleeps while the word holds `seen`, until woken or until `deadline`.
    // It may return early: the caller looks again.
    void sleep(uint32_t seen, const DeadlineT& deadline);
    // Advances the word and wakes every sleeper (held back while the
    // calling thread has a DeferredWakesC open).
    void wake();
    // The kernel's wake-up of every sleeper on `word`.
    static void wakeSleepers(std::atomic<uint32_t>* word);

private:
    static constexpr uint32_t SLEEPING = 1;

    std::atomic<uint32_t> m_word{0};
};

} // namespace OS
