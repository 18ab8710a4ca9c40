#pragma once
// One piece of work that a command task runs once a delay has passed (its
// timer queues it to the task's thread). Destroying it before then drops
// the work.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"

#include <atomic>
#include <functional>

namespace BSS::TSK {
class CommandTaskC;
}

namespace OWI {

class DelayedWorkC final : public BSS::TSK::CommandC {
public:
    explicit DelayedWorkC(std::function<void()> work) : m_work(std::move(work)) {}
    ~DelayedWorkC() { m_timer.detach(); }
    DelayedWorkC(const DelayedWorkC&) = delete;
    DelayedWorkC& operator=(const DelayedWorkC&) = delete;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override
    {
        dispatch(param0, event, param);
    }
    // RC_OK when the timer took it.
    long schedule(unsigned long delayMs, BSS::TSK::CommandTaskC& task)
    {
        m_timer.setProperties(delayMs, BSS::TSK::Param0T(&DelayedWorkC::run), this);
        return m_timer.attach(&task);
    }
    bool isDone() const { return m_done; }

private:
    void run(unsigned short, unsigned long)
    {
        m_work();
        m_done = true;
    }

    std::function<void()> m_work;
    std::atomic<bool> m_done{false};
    BSS::TSK::TimeServiceRequestC m_timer;
};

} // namespace OWI
