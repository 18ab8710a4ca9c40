/*
 * Rounds a requested alarm to the nearest local minute and keeps it for reading back; the other
 * setters just report success.
 */
#include "Bss/Bss_Hal/BSS_HAL_RTCController.h"

#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Cpi/CPI_ResultCodes.h"

namespace BSS::HAL {

long RTCControllerC::setAlarmTime(BSS::TIM::GpsTimeC& time)
{
    BSS::TSK::GuardC lock(m_mutex);
    BSS::TIM::GpsTimeC rounded(time);
    rounded.toTimeBase(BSS::TIM::TB_LOCAL);
    BSS::TIM::YmdhmsC local = rounded.calcAsLocalYmdhms();
    // A seconds value of 30 or more moves the alarm one minute on.
    if (local.second >= 30) {
        // Adding the minute to the total milliseconds carries into hour and date: 10:59:45 becomes
        // 11:00:45, and clearing the seconds below gives 11:00:00.
        rounded = BSS::TIM::GpsTimeC(BSS::TIM::GpsC::fromTotalMs(rounded.getTotalMs() + 60000), BSS::TIM::TB_LOCAL);
        local = rounded.calcAsLocalYmdhms();
    }
    local.second = 0;
    local.hundredths = 0;
    m_alarm = local;
    return CPI::RC_OK;
}

long RTCControllerC::clearAlarm()
{
    return CPI::RC_OK;
}

long RTCControllerC::setBackupTime(BSS::TIM::GpsTimeC&)
{
    return CPI::RC_OK;
}

const BSS::TIM::YmdhmsC& RTCControllerC::getAlarmTime() const
{
    // The reference stays bound to the member, so a later setAlarmTime changes what its holder
    // sees.
    return m_alarm;
}

} // namespace BSS::HAL
