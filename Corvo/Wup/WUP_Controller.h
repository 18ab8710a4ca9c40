#pragma once
// The firmware side of the wake-up sessions, on its own task: recognises a
// power-up caused by the clock alarm, arms the timer that ends the running
// execution and tells the applications of wake-up (RTC_ALARM) and end
// (SESSION_END_REACHED) through the wake-up subject.
#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Wup/WUP_DataManager.h"

namespace BSS::HAL {
class HardwareControllerC;
}

namespace WUP {

class ControllerC : public BSS::TSK::CommandC, public BSS::TSK::SysComponentContainerC {
public:
    static constexpr unsigned char TASK_ID = 50;
    static constexpr unsigned short QUEUE_LENGTH = 48;
    static constexpr BSS::HAL::EFI_POWER_UP_MODE POWER_UP_BY_ALARM = 1;

    ControllerC();
    ~ControllerC() override;

    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override
    {
        dispatch(param0, event, param);
    }
    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;

    // A null controller is a broken invariant.
    void connect(BSS::HAL::HardwareControllerC* hardwareController);
    void disconnect();

    BSS::TSK::SubjectC* getWakeUpSubject() { return &m_wakeUpSubject; }
    bool isAlarmOccured() const { return m_alarmOccurred; }
    bool isConfigInUse(const char16_t* name) { return m_store.isConfigInUse(name); }
    DataManagerC* getDataManager() { return &m_store; }

protected:
    // The power board's reason for this power-up; the board answers it.
    [[nodiscard]] virtual long readPowerUpMode(BSS::HAL::EFI_POWER_UP_MODE* mode);

private:
    void handleNextWakeUpSession();
    // Arms the end timer for the end of the youngest session's next execution.
    void armEndTimer(const WakeUpSessionC& session);
    void handleEFIReq(unsigned short event, unsigned long param);
    void handleTimerReq(unsigned short event, unsigned long param);

    BSS::TSK::CommandTaskC m_task{TASK_ID, QUEUE_LENGTH};
    BSS::TSK::SubjectC m_wakeUpSubject;
    BSS::TSK::TimeServiceRequestC m_endTimer;
    BSS::TSK::ObserverCmdGenC m_alarmObserver;
    bool m_alarmOccurred = false;
    BSS::HAL::HardwareControllerC* m_hardwareController = nullptr;
    DataManagerC m_store;
};

} // namespace WUP
