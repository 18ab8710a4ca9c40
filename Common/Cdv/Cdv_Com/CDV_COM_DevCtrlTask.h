#pragma once
// The control task of one device: a command task whose queue time-out
// drives the device's cyclic step. The task of the device on port n has the
// task id 22 + n.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"

#include <atomic>

namespace CDV::COM {

class CTDeviceBaseC;

class DevCtrlTaskC : public BSS::TSK::CommandTaskC, public BSS::TSK::CommandC {
public:
    static constexpr unsigned char FIRST_TASK_ID = 22;
    static constexpr unsigned short QUEUE_LENGTH = 16;
    // A queue time-out that waits for ever: no cyclic step.
    static constexpr unsigned long NO_TIMEOUT = 0xFFFFFFFF;

    DevCtrlTaskC(CTDeviceBaseC* device, unsigned char taskId);
    // The task id of the device on `portNumber`, cut to a byte.
    static unsigned char taskIdOfPort(unsigned short portNumber)
    {
        return static_cast<unsigned char>(FIRST_TASK_ID + portNumber);
    }

    // Marks the device as stopped, then ends the task.
    void stop(BSS::TSK::StopModeT mode) override;
    // The new time-out of the cyclic step. A shorter one (or none after a
    // finite one) wakes the task so that it waits with the new value at
    // once; a longer one applies after the wait under way.
    void setTimeoutValue(unsigned long milliseconds);

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

protected:
    void commandQueueTimeout() override;

private:
    // Posted only to wake the waiting task.
    void doShorterTimeout(unsigned short event, unsigned long param);
    // The stored time-out becomes the queue's; on the task's own thread.
    void applyTimeout();

    CTDeviceBaseC* m_device;
    std::atomic<long> m_timeout;
};

} // namespace CDV::COM
