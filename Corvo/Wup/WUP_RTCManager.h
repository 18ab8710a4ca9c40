#pragma once
// Turns the next session start into the alarm time of the real-time clock.
// The board has no clock chip here: the simulated clock is the firmware
// clock, so while the wake-up controller runs (it gives the manager its task
// and the power board) the manager raises the board's clock alarm itself
// when the firmware clock reaches the alarm time, as the chip would.
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"

namespace BSS::HAL {
class EFIControllerC;
}
namespace BSS::TSK {
class CommandTaskC;
}

namespace WUP {

class RTCManagerC : public BSS::TSK::CommandC {
public:
    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override
    {
        dispatch(param0, event, param);
    }

    // Where the alarm is raised; null task or board: the alarm time is only
    // handed to the clock controller.
    void connect(BSS::TSK::CommandTaskC* task, BSS::HAL::EFIControllerC* efi);
    void setAlarm(const BSS::TIM::ModJulC& start);
    void clearAlarm();

private:
    void raiseAlarm(unsigned short event, unsigned long param);

    BSS::TSK::CommandTaskC* m_task = nullptr;
    BSS::HAL::EFIControllerC* m_efi = nullptr;
    BSS::TSK::TimeServiceRequestC m_alarm;
};

} // namespace WUP
