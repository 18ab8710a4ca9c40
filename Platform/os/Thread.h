#pragma once
// Threads with a per-thread queue of asynchronous calls that run on the
// thread while it waits alertably (see SemaphoreC::waitAlertable).
//
// Linux offers no safe way to terminate a thread from outside: requestStop()
// asks the thread to end (its alertable waits return StopRequested) and
// waitForEnd() waits a bounded time; a thread that does not end can only be
// abandoned, which its owner decides: the thread usually runs on state the
// owner frees next.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace OS {

class AlertSlotC;
struct ThreadStateT;

class ThreadC {
public:
    enum class PriorityT { TimeCritical, Highest, AboveNormal, Normal, BelowNormal, Lowest, Idle };

    ThreadC();
    // A thread still running is asked to end and waited for until it has
    // ended; one still running after END_REPORT_MS is reported on stderr.
    // A thread that destroys its own ThreadC, which it cannot wait for, runs
    // on to its end alone.
    ~ThreadC();
    ThreadC(const ThreadC&) = delete;
    ThreadC& operator=(const ThreadC&) = delete;

    // Starts `body` on a new thread; false when it could not be created or a
    // thread is still attached. A stack size below the platform default is
    // raised to it.
    bool start(std::function<void()> body, std::size_t stackSize);
    // Raising a priority needs rights the process may lack; such a refusal
    // is logged once per process and otherwise ignored.
    void setPriority(PriorityT priority);
    // Kernel thread id, 0 before the thread has started running.
    uint32_t id() const;
    bool isAttached() const;

    // What queueCall did with a call.
    enum class QueuedT {
        Queued,   // the thread runs it at an alertable wait, unless its body returns first
        NoThread, // refused: no thread was started, or its end was waited for or it was let go
        Ended,    // refused: the thread's body has returned, nothing runs the calls queued to it
    };
    // Queues a call to run on the thread.
    [[nodiscard]] QueuedT queueCall(std::function<void()> call);
    void requestStop();
    // Waits until the thread ended (-1: without limit) and releases it.
    bool waitForEnd(long milliseconds);
    // Lets a thread that would not end go on alone.
    void abandon();
    // Asks the thread to end and waits until it has ended: `reportSlow` runs
    // once when it still runs after END_REPORT_MS, and the wait goes on
    // without a limit. Called on the thread itself, which cannot wait for
    // itself, it lets the thread go on alone to its end and answers false.
    [[nodiscard]] bool endOrLetGo(const std::function<void()>& reportSlow);

    // How long endOrLetGo waits for a thread it asked to end before it
    // reports it (and goes on waiting).
    static constexpr long END_REPORT_MS = 1000;

private:
    // The state of the current run: start() replaces it while other threads
    // may queue calls or ask for the id.
    std::shared_ptr<ThreadStateT> state() const;
    // The waits and the let-go of one run, whichever run is current by then.
    static bool waitForEndOf(ThreadStateT& run, long milliseconds);
    static void abandonOf(ThreadStateT& run);

    mutable std::mutex m_stateLock;
    std::shared_ptr<ThreadStateT> m_state;
};

namespace ThisThread {
uint32_t id();
bool stopRequested();
// Runs the calls queued to the calling thread; returns how many ran.
std::size_t runQueuedCalls();
// The calling thread's alert slot (created on first use for threads not
// started through ThreadC).
std::shared_ptr<AlertSlotC> alertSlot();
} // namespace ThisThread

} // namespace OS
