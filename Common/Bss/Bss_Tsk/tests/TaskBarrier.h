#pragma once
// A barrier for tests: a command that runs after everything queued on a
// command task before it, so a test can wait until the task has worked off
// what its notifications posted.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Cpi/CPI_ResultCodes.h"
#include "TestSupport.h"
#include "os/DeferredWakes.h"
#include "os/Semaphore.h"

#include <gtest/gtest.h>

#include <chrono>

namespace BSS::TSK::TEST {

// How long a pass waits for its task: far beyond what any test leaves a task
// to work off, on a loaded machine too, so that only a task that hangs (or
// waits for the thread that waits here) runs into it, and the test fails
// saying so instead of hanging until the test run's own time-out.
constexpr std::chrono::milliseconds kBarrierBound = std::chrono::minutes(2);

// Waits for a barrier's signal up to `bound`; false, and the test fails with
// the reason, when it does not come. A barrier whose wait failed stays
// queued on its task, which signals it if it ever comes to it.
inline bool waitForBarrier(OS::SemaphoreC& done, std::chrono::milliseconds bound, const char* what)
{
    if (done.wait(long(bound.count()))) {
        return true;
    }
    ADD_FAILURE() << what << " did not pass within " << bound.count()
                  << " ms: its task hangs, or waits for the thread that waits for it";
    return false;
}

// A command that runs after everything queued on its task before it.
class BarrierC : public CommandC {
public:
    void execute(Param0T param0, unsigned short event, unsigned long param) override
    {
        dispatch(param0, event, param);
    }

    // A task that refuses commands (a full queue is being worked off) is
    // asked again; false when it keeps refusing.
    bool pass(CommandTaskC* task) { return post(task) && waitPassed(); }

    // The two halves of pass(), for a caller that queues the barrier behind
    // work whose wake-ups it holds back (os/DeferredWakes) and lets them go
    // before it waits.
    bool post(CommandTaskC* task)
    {
        return TestSupport::eventually([&] {
            if (task->requestExecution(&BarrierC::reached, this, 0, 0) == CPI::RC_OK) {
                return true;
            }
            // The task cannot work off its full queue while its wake-up is
            // held back by this thread.
            OS::DeferredWakesC::release();
            return false;
        });
    }
    bool waitPassed(std::chrono::milliseconds bound = kBarrierBound)
    {
        return waitForBarrier(m_done, bound, "a task barrier");
    }

private:
    // One pass at a time: the count goes up once and the pass takes it, so
    // it is never at its maximum here.
    void reached(unsigned short, unsigned long) { (void)m_done.signal(); }

    OS::SemaphoreC m_done{0, 1};
};

// The task a component runs its work on: the first command task among its
// children; null when it has none.
inline CommandTaskC* commandTaskOf(SysComponentContainerC& component)
{
    for (SysComponentC* c = component.getFirst(); c != nullptr; c = component.getNext(c)) {
        if (auto* task = dynamic_cast<CommandTaskC*>(c)) {
            return task;
        }
    }
    return nullptr;
}

} // namespace BSS::TSK::TEST
