#include "Bss/Bss_Tsk/BSS_TSK_Task.h"

#include "Bss/Bss_Tsk/BSS_SysServiceError.h"
#include "Bss/Bss_Tsk/BSS_TSK_ComponentLog.h"
#include "Bss/Bss_Tsk/BSS_TSK_DelayClock.h"
#include "Bss/Bss_Tsk/BSS_TSK_TaskMgr.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"

#include "os/Semaphore.h"
#include "os/Thread.h"

#include <atomic>
#include <cstdlib>
#include <exception>

namespace BSS::TSK {

// What the task's thread shares with the task. The thread keeps its own
// reference, so a thread that killed its own task and runs on never
// touches a newer run.
struct TaskC::RunStateT {
    // Held by the task from start until its thread has finished.
    OS::SemaphoreC runSemaphore{1, 1};
    // 0 while not running, 1 while starting, then the thread's id.
    std::atomic<uint32_t> threadId{0};
};

namespace {

constexpr uint32_t c_starting = 1;

// The task table orders the firmware's own tasks, as on a processor that
// runs nothing else. Here the tasks share the machine with other programs,
// and a thread below the normal priority waits for all of their work: an
// idle-priority task got a sixtieth of a busy processor, so a command
// handed to it waited up to a tenth of a second. Tasks below normal
// therefore run at the normal priority; those above keep their order.
OS::ThreadC::PriorityT osPriority(TaskC::ThreadPriorityT priority)
{
    using P = OS::ThreadC::PriorityT;
    switch (priority) {
    case TaskC::ThreadPriorityT::TimeCritical: return P::TimeCritical;
    case TaskC::ThreadPriorityT::Highest: return P::Highest;
    case TaskC::ThreadPriorityT::AboveNormal: return P::AboveNormal;
    case TaskC::ThreadPriorityT::Normal:
    case TaskC::ThreadPriorityT::BelowNormal:
    case TaskC::ThreadPriorityT::Lowest:
    case TaskC::ThreadPriorityT::Idle: return P::Normal;
    }
    return P::Normal;
}

} // namespace

TaskC::TaskC(unsigned char id)
    : m_id(id), m_priority(-1), m_options(-1), m_stackSize(-1), m_name(TaskMgrC::aTaskOptions[0].name),
      m_run(std::make_shared<RunStateT>()), m_thread(std::make_unique<OS::ThreadC>())
{
    if (TaskMgrC* mgr = TaskMgrC::getInstance()) {
        m_priority = mgr->getPriority(id);
        m_options = mgr->getOptions(id);
        m_stackSize = mgr->getStackSize(id);
        m_name = mgr->getName(id);
    }
}

TaskC::~TaskC()
{
    if (!waitForStop(0)) {
        SYS_PANIC("W: ~TaskC(this = 0x%lx): not stopped before destructor call\r\n", reinterpret_cast<intptr_t>(this),
                  0);
        // The thread would otherwise run on with a destroyed task.
        kill(StopModeT{});
    }
}

TaskC::ThreadPriorityT TaskC::threadPriorityOf(long tablePriority)
{
    switch (tablePriority / 37) {
    case 0: return ThreadPriorityT::TimeCritical;
    case 1: return ThreadPriorityT::Highest;
    case 2: return ThreadPriorityT::AboveNormal;
    case 3: return ThreadPriorityT::Normal;
    case 4: return ThreadPriorityT::BelowNormal;
    case 5: return ThreadPriorityT::Lowest;
    case 6: return ThreadPriorityT::Idle;
    default: return ThreadPriorityT::Normal;
    }
}

void TaskC::start(StartModeT mode)
{
    SysComponentC::start(mode);
    const std::shared_ptr<RunStateT> run = this->run();
    uint32_t idle = 0;
    if (!run->threadId.compare_exchange_strong(idle, c_starting)) {
        throw TaskingExceptionC(RC_TASKRUNNING);
    }
    run->runSemaphore.wait(-1);
    // A thread of an earlier run that has finished is reaped first.
    m_thread->waitForEnd(-1);

    const auto stackSize = static_cast<std::size_t>(m_stackSize > 0 ? m_stackSize : 0);
    if (!m_thread->start([this, run] { c_main(this, run); }, stackSize)) {
        run->threadId = 0;
        run->runSemaphore.signal();
        throw TaskingExceptionC(RC_TASKSTARTERR);
    }
    // The thread may have finished already; only a still starting task
    // takes the id here.
    uint32_t starting = c_starting;
    run->threadId.compare_exchange_strong(starting, m_thread->id());
    m_thread->setPriority(osPriority(threadPriorityOf(m_priority)));
}

void TaskC::stop(StopModeT mode)
{
    if (isRunning()) {
        SysComponentC::stop(mode);
    }
}

bool TaskC::waitForStop(long milliseconds)
{
    const std::shared_ptr<RunStateT> run = this->run();
    if (run->threadId == 0) {
        return true;
    }
    if (!run->runSemaphore.wait(milliseconds)) {
        return false;
    }
    const bool ended = m_thread->waitForEnd(milliseconds);
    // Given back in either case, so a later wait can take it again.
    run->runSemaphore.signal();
    return ended;
}

void TaskC::kill(StopModeT mode)
{
    const std::shared_ptr<RunStateT> run = this->run();
    if (run->threadId != 0) {
        // The thread runs the task's main(): a thread let go would go on
        // with a task its owner frees once kill() returns, so kill() waits
        // for it, and reports one that does not answer the request soon.
        // Only the task's own thread, which cannot wait for itself, is let
        // go: it ends when its caller returns.
        const bool ended = m_thread->endOrLetGo([this] {
            SYS_PANIC("W: TaskC::kill(this = 0x%lx): the thread still runs after %ld ms; waiting for its end\r\n",
                      reinterpret_cast<intptr_t>(this), OS::ThreadC::END_REPORT_MS);
        });
        endRun(*run);
        if (!ended) {
            std::lock_guard lock(m_runLock);
            m_run = std::make_shared<RunStateT>();  // the thread keeps the old run state
        }
    }
    SysComponentC::kill(mode);
}

std::shared_ptr<TaskC::RunStateT> TaskC::run() const
{
    std::lock_guard lock(m_runLock);
    return m_run;
}

uint32_t TaskC::runThreadId() const
{
    std::lock_guard lock(m_runLock);
    return m_run->threadId;
}

bool TaskC::isRunning() const
{
    return runThreadId() != 0;
}

bool TaskC::onOwnThread() const
{
    return runThreadId() == OS::ThisThread::id();
}

bool TaskC::queueCall(std::function<void()> call)
{
    return isRunning() && m_thread->queueCall(std::move(call)) == OS::ThreadC::QueuedT::Queued;
}

TaskC* TaskC::getSelf()
{
    TaskMgrC* mgr = TaskMgrC::getInstance();
    if (mgr == nullptr) {
        return nullptr;
    }
    TaskC* task = mgr->getCurrentTask();
    if (task == nullptr || !task->onOwnThread()) {
        return nullptr;
    }
    return task;
}

void TaskC::delay(long milliseconds)
{
    DelayClockC::sleep(milliseconds);
}

void TaskC::endRun(RunStateT& run)
{
    run.threadId = 0;
    run.runSemaphore.signal();
}

void TaskC::c_main(TaskC* task, std::shared_ptr<RunStateT> run)
{
    run->threadId = OS::ThisThread::id();
    if (TaskMgrC* mgr = TaskMgrC::getInstance()) {
        mgr->setCurrentTask(task);
    }
    BSS::DBG::DbgLogFileC& log = componentLog();
    const unsigned long address = traceAddress(task);
    try {
        log.logPrintf("%08lX\ttask starting\r\n", address);
        task->main();
        log.logPrintf("%08lX\ttask returned\r\n", address);
        endRun(*run);
    } catch (const std::exception& exc) {
        log.logPrintf("%08lX\ttask exception: %s\r\n", address, exc.what());
        endRun(*run);
        SYS_PANIC("TaskC/main(): exception catched! (&exc 0x%lx, &what 0x%lx)", reinterpret_cast<intptr_t>(&exc),
                  reinterpret_cast<intptr_t>(exc.what()));
    } catch (...) {
        log.logPrintf("%08lX\ttask unknown exception\r\n", address);
        endRun(*run);
        SYS_PANIC("TaskC/main(): throw (...) catched!", 0, 0);
    }
}

void TaskC::handleTerminate()
{
    if (TaskC* self = getSelf()) {
        endRun(*self->run());
    }
    SYS_PANIC("task terminate\npr=%08lX\nr14=%08lX", 0, 0);
    // A terminate handler must not return.
    std::abort();
}

} // namespace BSS::TSK
