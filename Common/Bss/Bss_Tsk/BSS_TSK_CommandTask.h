#pragma once
// A task whose body takes queued commands from a bounded queue and runs them
// one at a time on its own thread. A full queue refuses posts until it has
// been worked off, then the overflow subject is notified. A post that must
// not be lost is kept through the overflow instead (requestExecutionKept).
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"

#include <atomic>
#include <memory>

namespace BSS::TSK {

template <class T>
class BoundedQueueC;
struct MsgT;
using MsgQueueC = BoundedQueueC<MsgT>;
class TimeServiceRequestC;

class CommandTaskC : public TaskC {
public:
    CommandTaskC(unsigned char id, unsigned short queueLength);
    // A task still running is reported, stopped and, failing that, killed.
    ~CommandTaskC() override;

    void start(StartModeT mode) override;
    // Queues the stop marker of a running task; the commands queued before
    // it still run. A task that does not run is left as it is.
    void stop(StopModeT mode) override;
    // Killed on its own thread, the run ends at once: the thread, let go,
    // finishes the command that killed it without touching the queue a
    // restart takes from.
    void kill(StopModeT mode) override;
    // Until the run's end drops what it left: a post from then on waits for
    // the next run, and no waiter of a run that has ended sees the task run.
    bool isRunning() const override;

    // RC_OK when queued; RC_NOTOK when the queue is full or still in
    // overflow (the message is dropped). Callable from any thread. A run
    // takes the commands queued before its start and while it runs; what is
    // left when it ends (queued behind its stop marker, or when it was
    // killed) is dropped, since its receivers may be gone by a restart.
    [[nodiscard]] long requestExecution(Param0T param0, CommandC* receiver, unsigned short event, unsigned long param);
    // Queues a command that must not be lost: one the full queue refuses is
    // kept and runs on the task's thread once the queue has been worked off,
    // before the overflow subject is told and before anything posted after
    // it; kept commands run in the order of their posts. The end of a run
    // drops them with the queue. Returns runsEnded() as of the post: the
    // command has run or been dropped once runsEnded() says more. Callable
    // from any thread.
    unsigned long requestExecutionKept(Param0T param0, CommandC* receiver, unsigned short event, unsigned long param);
    // Takes the commands for `receiver` that are queued or kept out: none of
    // them runs, in this run or a later one. A receiver that goes while its
    // task lives calls it first (a queue of a task that does not run keeps
    // its commands for the next run). The command the task runs at the call
    // may still be running. True when any was taken out. Callable from any
    // thread.
    bool withdraw(const CommandC* receiver);
    // How many runs have ended and dropped what they left.
    unsigned long runsEnded() const { return m_runsEnded; }
    SubjectC* getOverflowSubject() { return &m_overflowSubject; }
    // Told on the task's thread at the end of a run, once runsEnded()
    // counts it and the task no longer runs: a poster waiting for a kept
    // command learns it was dropped. A run ends on every way out of it: its
    // stop marker, a kill, a command that throws.
    SubjectC* getRunEndSubject() { return &m_runEndSubject; }

    // Timer requests run their commands on this task's thread.
    [[nodiscard]] long attachTimeRequest(TimeServiceRequestC* request);
    void detachTimeRequest(TimeServiceRequestC* request);
    // Runs on the task's thread when a timer request fired.
    static void c_signalHandler(TimeServiceRequestC* request);

    static constexpr long DEFAULT_QUEUE_TIMEOUT_MS = 550;
    // How long a destroyed task that still runs is given to work off its queue.
    static constexpr long STOP_ON_DESTRUCTION_MS = 3000;

protected:
    void main() override;
    // Runs on the task's thread each time the queue stayed empty for the
    // time-out period.
    virtual void commandQueueTimeout();

    long m_lQueueTimeout = DEFAULT_QUEUE_TIMEOUT_MS;

private:
    struct KeptPostsT;
    // Clears the overflow, runs the commands kept through it and tells the
    // overflow subject.
    void endOverflow();
    // The loop of main(): takes and runs commands until the run ends.
    void takeCommands();
    // Ends the run that began when runsEnded() said `run`, unless it has
    // ended already: the task stops running, drops what the run left in the
    // queue and kept, counts the run and tells its end.
    void endRun(unsigned long run);

    SubjectC m_overflowSubject;
    SubjectC m_runEndSubject;
    std::unique_ptr<MsgQueueC> m_queue;
    std::unique_ptr<KeptPostsT> m_kept;
    std::atomic<bool> m_overflow{false};
    std::atomic<bool> m_stop{false};
    // From the start until the run's end; changed under the kept posts' lock.
    std::atomic<bool> m_taking{false};
    std::atomic<unsigned long> m_runsEnded{0};
};

} // namespace BSS::TSK
