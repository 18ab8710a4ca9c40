#include "os/WaitTarget.h"

#include "os/DeferredWakes.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace OS {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the kernel waits on the word itself");

DeadlineT deadlineIn(long milliseconds)
{
    if (milliseconds < 0) {
        return std::nullopt;
    }
    // A wait longer than the clock can count to is a wait without limit, not
    // a deadline that wrapped into the past.
    const auto now = std::chrono::steady_clock::now();
    if (milliseconds >= std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::time_point::max() - now).count()) {
        return std::nullopt;
    }
    return now + std::chrono::milliseconds(milliseconds);
}

bool passed(const DeadlineT& deadline)
{
    return deadline && std::chrono::steady_clock::now() >= *deadline;
}

void WaitTargetT::sleep(uint32_t seen, const DeadlineT& deadline)
{
    // The mark is set only on the word as seen: an event since has advanced
    // the word, so the mark fails and the caller looks again. An event after
    // the mark finds it and wakes the sleeper.
    uint32_t expected = seen;
    if ((seen & SLEEPING) == 0 &&
        !m_word.compare_exchange_strong(expected, seen | SLEEPING, std::memory_order_seq_cst)) {
        return;
    }
    // What this thread held back may be what it is about to wait for.
    DeferredWakesC::release();
    timespec until{};
    if (deadline) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline->time_since_epoch()).count();
        until.tv_sec = static_cast<time_t>(ns / 1000000000);
        until.tv_nsec = static_cast<long>(ns % 1000000000);
    }
    // The absolute deadline is on CLOCK_MONOTONIC (no FUTEX_CLOCK_REALTIME),
    // the clock of the steady clock on Linux. Woken, timed out, interrupted
    // or finding the word moved on, the caller looks again.
    (void)syscall(SYS_futex, reinterpret_cast<uint32_t*>(&m_word), FUTEX_WAIT_BITSET_PRIVATE, seen | SLEEPING,
                  deadline ? &until : nullptr, nullptr, FUTEX_BITSET_MATCH_ANY);
}

void WaitTargetT::wake()
{
    // Advances the count above the mark's bit and clears the mark; `word`
    // ends as the word before.
    uint32_t word = m_word.load(std::memory_order_relaxed);
    while (!m_word.compare_exchange_weak(word, (word | SLEEPING) + 1, std::memory_order_seq_cst)) {
    }
    if ((word & SLEEPING) != 0 && !DeferredWakesC::hold(&m_word)) {
        wakeSleepers(&m_word);
    }
}

void WaitTargetT::wakeSleepers(std::atomic<uint32_t>* word)
{
    (void)syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace OS
