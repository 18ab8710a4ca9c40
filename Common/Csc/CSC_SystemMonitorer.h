#pragma once
// The system monitor task: keeps the memory devices' total and free space
// current every two seconds and prepares a memory card that comes in.
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"

#include <atomic>

namespace BSS::HAL {
class MemDeviceControllerC;
}

namespace CSC {

class SystemMonitorerC final : public BSS::TSK::CommandC {
public:
    static constexpr unsigned char TASK_ID = 18;
    static constexpr unsigned short QUEUE_LENGTH = 48;
    static constexpr unsigned long TICK_MS = 2000;
    static constexpr unsigned long TICK_OFFSET_MS = 730;

    SystemMonitorerC();

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;
    // Publishes the free space at once.
    void connect(BSS::HAL::MemDeviceControllerC& devices);
    BSS::TSK::CommandTaskC* getTask() { return &m_task; }
    [[nodiscard]] long requestStart();
    // No further tick or memory reaction is queued after this.
    void detachRequests();

    // One update of the devices' space figures; `forced` makes the device
    // controller take them even when they did not change.
    void updateFreeSpace(bool forced);

private:
    void onStart(unsigned short event, unsigned long param);
    void onTick(unsigned short event, unsigned long param);
    void onMemoryDevices(unsigned short event, unsigned long param);

    BSS::TSK::CommandTaskC m_task{TASK_ID, QUEUE_LENGTH};
    std::atomic<BSS::HAL::MemDeviceControllerC*> m_devices{nullptr};
    BSS::TSK::TimeServiceRequestC m_tick;
    BSS::TSK::ObserverCmdGenC m_deviceObserver;
};

} // namespace CSC
