#pragma once
// A system component that owns one thread, configured from its row of the
// task table.
//
// kill() cannot terminate a thread on this platform: it asks the thread to
// end (a command task's queue wait returns at once) and waits until it has
// ended, since the task's owner may free the task as soon as kill()
// returns. A thread still running after OS::ThreadC::END_REPORT_MS is
// reported. Called on the task's own thread, which cannot wait for itself,
// kill() lets the thread go on to its end (OS::ThreadC::endOrLetGo).
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace OS {
class ThreadC;
}

namespace BSS::TSK {

class TaskC : public SysComponentC {
public:
    enum class ThreadPriorityT { TimeCritical, Highest, AboveNormal, Normal, BelowNormal, Lowest, Idle };

    explicit TaskC(unsigned char id);
    // A task still running is reported and killed.
    ~TaskC() override;

    // Throws TaskingExceptionC: RC_TASKRUNNING when running, RC_TASKSTARTERR
    // when the thread cannot be created.
    void start(StartModeT mode) override;
    void stop(StopModeT mode) override;
    [[nodiscard]] bool waitForStop(long milliseconds) override;
    void kill(StopModeT mode) override;

    virtual void main() = 0;

    // From the start until the thread's run ends; a task whose run ends
    // before its thread returns says so from that end.
    virtual bool isRunning() const;
    // Queues a call that runs on the task's thread while it waits alertably
    // (a command task between two commands); false when no thread runs it:
    // the task was not started, its main() has returned, or it was killed.
    [[nodiscard]] bool queueCall(std::function<void()> call);
    unsigned char getTaskId() const { return m_id; }
    const char* getName() const { return m_name; }
    long getPriority() const { return m_priority; }

    // The task whose thread calls it; null on any other thread.
    static TaskC* getSelf();
    static void delay(long milliseconds);
    // The thread priority that a table priority stands for.
    static ThreadPriorityT threadPriorityOf(long tablePriority);
    // Installed by the task manager as the process's terminate handler.
    static void handleTerminate();

protected:
    // True on the thread of the task's current run.
    bool onOwnThread() const;

private:
    struct RunStateT;
    // The state of the current run: kill() replaces it when it lets the
    // thread go, while other threads ask whether the task runs or queue
    // calls to it.
    std::shared_ptr<RunStateT> run() const;
    // The current run's thread id, read under the run's lock (no copy of
    // the run: a timer's firing asks on every event).
    uint32_t runThreadId() const;
    static void c_main(TaskC* task, std::shared_ptr<RunStateT> run);
    static void endRun(RunStateT& run);

    unsigned char m_id;
    long m_priority;
    long m_options;
    long m_stackSize;
    const char* m_name;
    mutable std::mutex m_runLock;
    std::shared_ptr<RunStateT> m_run;
    std::unique_ptr<OS::ThreadC> m_thread;
};

} // namespace BSS::TSK
