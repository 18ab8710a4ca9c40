#pragma once
// The event loop of the presentation task: the one thread on which the
// screens, their key handlers, timer ticks and observer notifications run,
// one at a time.
//
// Decisions of this toolkit:
// - The thread that binds the loop is the presentation task (the task's
//   main in the system, the test's own thread headless). Binding also binds
//   the observer layer's presentation queue, so notifications from other
//   threads reach the screens through this loop.
// - Keys and calls may be posted from any thread; they are handled in the
//   order posted. After each one the loop deletes what the screens gave up
//   (DeleteLater) and, when nothing more is queued, repaints the screen if
//   it changed.
// - Modal calls (message boxes, delays) run a nested loop (RunUntil) on the
//   same thread: keys, calls, notifications and ticks go on inside it, and
//   whatever ends the wait (a key, a notification, a tick) may come from any
//   of them.
// - Time counts in ticks of MS_PER_TICK milliseconds. With the real clock
//   ticks follow the machine's monotonic clock. With the manual clock (for
//   headless runs) time stands still until AdvanceTime; a nested loop that
//   has nothing to do jumps to the next timer expiry, so modal delays end
//   without waiting.
// - A timer that is due several periods at once (a loop kept busy, or a
//   long AdvanceTime) expires once per period, in order: tick counts stay
//   right.
// - Quit ends the outer loop and every nested one; Unbind drops what is
//   still queued.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace GUI {

class TimerC;

class PresentationLoopC {
public:
    static constexpr long MS_PER_TICK = 10;

    enum class ClockT { Real, Manual };

    PresentationLoopC() = delete;

    static void Bind(ClockT clock);
    static void Unbind();
    static bool IsBound();
    // True on the bound thread, and on every thread while none is bound.
    static bool IsLoopThread();

    // From any thread; dropped while no loop is bound.
    static void PostKey(uint16_t key);
    // Takes the first press of `key` still queued out of the queue: a long
    // operation on the loop thread sees so that the user asked it to stop.
    // What else is queued stays, in its order. True when one was queued.
    [[nodiscard]] static bool TakeQueuedKey(uint16_t key);
    static void Post(std::function<void()> call);
    static void Quit();

    // On the loop thread only.
    static void Run();
    // Handles everything queued now (and what that queues), without waiting;
    // the number of keys and calls handled.
    static std::size_t ProcessPending();
    // A nested loop until `done` answers true; false when the loop was quit
    // or unbound first.
    [[nodiscard]] static bool RunUntil(const std::function<bool()>& done);
    // Manual clock: moves time on, firing the timers that fall due in order,
    // and handles what they queued.
    static void AdvanceTime(long milliseconds);
    static long GetTicks();
    // The nesting depth of modal loops (0 in the outer loop).
    static int GetModalDepth();

    // Deletes an object the screens gave up once the outer loop has finished
    // the current key or call (never inside a modal loop, whose caller may
    // still use it), or at Unbind.
    static void DeleteLater(std::function<void()> deleter);

private:
    friend class TimerC;
    static void AddTimer(TimerC* timer);
    static void RemoveTimer(TimerC* timer);
};

} // namespace GUI
