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

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace BSS::TSK::TEST {

// Waits for a barrier's signal up to `bound` (for a barrier the hang bound:
// only a task that hangs, or waits for the thread that waits here, runs into
// it); false, and the test fails with the reason, when it does not come.
inline bool waitForBarrier(OS::SemaphoreC& done, std::chrono::milliseconds bound, const char* what)
{
    if (done.wait(long(bound.count()))) {
        return true;
    }
    ADD_FAILURE() << what << " did not pass within " << bound.count()
                  << " ms: its task hangs, or waits for the thread that waits for it";
    return false;
}

// What a barrier queues on a task: a heap object held by the barrier that
// waits for it and by each task queue it is on, freed by the last of them
// to let go. A barrier whose wait failed may so go out of scope while its
// pass is still queued: the task that comes to it later signals a pass that
// is still there. A task that ends without coming to its pass drops it from
// its queue unseen, so a barrier that goes while a queue still holds its
// pass leaves its hold to the test program, which frees every such pass
// when it ends, once no test's task runs (a task that still comes to one
// before then only lets go of its own hold).
class BarrierPassC : public CommandC {
public:
    void execute(Param0T param0, unsigned short event, unsigned long param) override
    {
        dispatch(param0, event, param);
    }

    // Queues `handler` of this pass on `task`, which then holds it until
    // it lets go; false, and not held, when the task refuses it.
    template <class T>
    bool queueOn(CommandTaskC* task, void (T::*handler)(unsigned short, unsigned long))
    {
        // Held before the post: the task may run it and let go before
        // requestExecution returns.
        m_holders.fetch_add(1, std::memory_order_relaxed);
        if (task->requestExecution(handler, this, 0, 0) == CPI::RC_OK) {
            return true;
        }
        letGo();
        return false;
    }
    void letGo()
    {
        if (m_holders.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
        }
    }
    // The hold of the barrier that waited for it, let go when the barrier
    // goes; kept to the program's end while a task queue holds a pass its
    // task has not come to. Only a task that holds a pass adds holders, so
    // a pass held by none but the barrier stays so.
    void barrierGone()
    {
        if (m_reached.load(std::memory_order_acquire) || m_holders.load(std::memory_order_acquire) == 1) {
            letGo();
            return;
        }
        static UnreachedPassesT unreached;
        std::lock_guard lock(unreached.mutex);
        unreached.passes.push_back(this);
    }
    bool waitPassed(std::chrono::milliseconds bound, const char* what) { return waitForBarrier(m_done, bound, what); }

protected:
    BarrierPassC() = default; // held by its maker
    virtual ~BarrierPassC() = default;

    // The task's last step on the pass: the signal, then its hold let go.
    void signalAndLetGo()
    {
        m_reached.store(true, std::memory_order_release);
        // One signal a pass, so the count is never at its maximum here.
        (void)m_done.signal();
        letGo();
    }

private:
    // The passes whose barriers went while a task queue held them, freed
    // when the program ends.
    struct UnreachedPassesT {
        ~UnreachedPassesT()
        {
            for (BarrierPassC* pass : passes) {
                delete pass;
            }
        }
        std::mutex mutex;
        std::vector<BarrierPassC*> passes;
    };

    std::atomic<int> m_holders{1};
    std::atomic<bool> m_reached{false};
    OS::SemaphoreC m_done{0, 1};
};

// Lets go of a pass when it goes: the hold of the barrier that waits for it.
struct BarrierPassLetGo {
    void operator()(BarrierPassC* pass) const { pass->barrierGone(); }
};
template <class PassT>
using HeldPassT = std::unique_ptr<PassT, BarrierPassLetGo>;

// A barrier: a pass that runs after everything queued on its task before it.
// Each post queues a new pass; the barrier waits for the last one it posted.
class BarrierC {
public:
    // A task that refuses commands (a full queue is being worked off) is
    // asked again; false when it keeps refusing.
    bool pass(CommandTaskC* task) { return post(task) && waitPassed(); }

    // The two halves of pass(), for a caller that queues the barrier behind
    // work whose wake-ups it holds back (os/DeferredWakes) and lets them go
    // before it waits.
    bool post(CommandTaskC* task)
    {
        m_pass.reset(new PassC);
        const bool queued = TestSupport::eventually([&] {
            if (m_pass->queueOn(task, &PassC::reached)) {
                return true;
            }
            // The task cannot work off its full queue while its wake-up is
            // held back by this thread.
            OS::DeferredWakesC::release();
            return false;
        });
        if (!queued) {
            m_pass.reset();
        }
        return queued;
    }
    // A failed wait leaves the pass queued: a later wait waits for the same
    // pass.
    bool waitPassed(std::chrono::milliseconds bound = TestSupport::HANG_BOUND)
    {
        if (!m_pass) {
            ADD_FAILURE() << "a task barrier waited for without a post that its task took";
            return false;
        }
        return m_pass->waitPassed(bound, "a task barrier");
    }

private:
    class PassC : public BarrierPassC {
    public:
        void reached(unsigned short, unsigned long) { signalAndLetGo(); }
    };

    HeldPassT<PassC> m_pass;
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
