#pragma once
// A device whose periodic step ignores the stop: the step runs until its
// thread is asked to end, as a kill asks (TaskC::kill). A wait for the stop
// of its control task runs out at once, as a wait of any length does for
// such a task, so that a test need not wait the seconds an owner gives a
// device to stop. What it records tells whether the step still ran when the
// device's destruction began, and once the destructor had stopped the
// control task.
#include "Cdv/Cdv_Com/CDV_COM_CTDeviceBase.h"
#include "Cdv/Cdv_Com/CDV_COM_DevCtrlTask.h"
#include "os/Thread.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace CDV::COM::TEST {

struct StubbornStepsT {
    std::atomic<bool> stepping{false};
    bool ranOnWhenDeleted = false;
    bool ranOnAfterTaskStop = false;
};

class StubbornDeviceC : public CTDeviceBaseC {
public:
    StubbornDeviceC(unsigned short portNumber, StubbornStepsT& steps) : m_steps(steps)
    {
        addControlTask(std::make_unique<TaskT>(this, DevCtrlTaskC::taskIdOfPort(portNumber)), 1);
    }
    ~StubbornDeviceC() override
    {
        m_steps.ranOnWhenDeleted = m_steps.stepping;
        stopControlTask();
        m_steps.ranOnAfterTaskStop = m_steps.stepping;
    }

    void handleCommandQueueTimeout() override
    {
        m_steps.stepping = true;
        while (!OS::ThisThread::stopRequested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_steps.stepping = false;
    }

private:
    struct TaskT : DevCtrlTaskC {
        using DevCtrlTaskC::DevCtrlTaskC;
        [[nodiscard]] bool waitForStop(long) override { return DevCtrlTaskC::waitForStop(0); }
    };

    StubbornStepsT& m_steps;
};

} // namespace CDV::COM::TEST
