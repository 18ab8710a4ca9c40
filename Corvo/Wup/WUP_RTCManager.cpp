/*
 * Hands each new start to the clock as its alarm time and, once a task and a board are connected,
 * also arms a time request that notifies the board's alarm subject at that moment.
 */
#include "Wup/WUP_RTCManager.h"

#include "Bss/Bss_Hal/BSS_HAL_EFIController.h"
#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"

namespace WUP {

void RTCManagerC::connect(BSS::TSK::CommandTaskC* task, BSS::HAL::EFIControllerC* efi)
{
    if (task == nullptr || efi == nullptr) {
        m_alarm.detach();
    }
    m_task = task;
    m_efi = efi;
}

void RTCManagerC::setAlarm(const BSS::TIM::ModJulC& start)
{
    BSS::TIM::YmdhmsC(start).makeToAlarmTime();
    if (m_task == nullptr || m_efi == nullptr) {
        return;
    }
    BSS::TIM::GpsTimeC at(start);
    at.toTimeBase(BSS::TIM::TB_GPS);
    // A request still pending for an earlier start is dropped first, so one alarm at most is
    // armed.
    m_alarm.detach();
    m_alarm.setProperties(at, &RTCManagerC::raiseAlarm, this);
    SYS_PANIC_UNLESS_OK(m_alarm.attach(m_task));
}

void RTCManagerC::clearAlarm()
{
    m_alarm.detach();
}

void RTCManagerC::raiseAlarm(unsigned short, unsigned long)
{
    if (m_efi != nullptr) {
        m_efi->getRTCAlarmSubject()->notify(0, 0);
    }
}

} // namespace WUP
