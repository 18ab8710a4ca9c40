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

namespace BSS::TSK::TEST {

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
    bool waitPassed() { return m_done.wait(-1); }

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
