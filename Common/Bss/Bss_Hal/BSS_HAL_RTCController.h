#pragma once
// The real-time clock of the board. Nothing is programmed in this system;
// the alarm time is only rounded to the minute.
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"

namespace BSS::TIM {
class GpsTimeC;
}

namespace BSS::HAL {

class RTCControllerC : public BSS::TSK::SysComponentC {
public:
    long setAlarmTime(BSS::TIM::GpsTimeC& time);
    long clearAlarm();
    long setBackupTime(BSS::TIM::GpsTimeC& time);
    // The alarm time the last setAlarmTime computed (local time, whole minutes).
    const BSS::TIM::YmdhmsC& getAlarmTime() const;

private:
    BSS::TSK::MutexC m_mutex;
    BSS::TIM::YmdhmsC m_alarm;
};

} // namespace BSS::HAL
