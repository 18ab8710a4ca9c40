/*
 * Moves a week and millisecond value between GPS, UTC and local time, and builds one from day
 * counts or calendar fields. UTC is the hub: the source is first brought to UTC, then to the
 * target, and the label changes last.
 */
#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"

#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"

namespace BSS::TIM {

GpsTimeC::GpsTimeC(const ModJulC& date) : m_base(date.getTimeBase())
{
    const double x = date.getDate() - ModJulC::GPS_EPOCH_MJD;
    const auto week = static_cast<long>(x / 7.0);
    // Adding 0.5 rounds to the nearest millisecond, as the day fraction is inexact; a result of
    // 604800000 is carried into the next week by GpsC.
    const auto ms = static_cast<unsigned long>((x - 7.0 * static_cast<double>(week)) * 86400000.0 + 0.5);
    static_cast<GpsC&>(*this) = GpsC(static_cast<unsigned short>(week), ms);
}

GpsTimeC::GpsTimeC(const YmdhmsC& time) : GpsTimeC(ModJulC(time)) {}

bool GpsTimeC::toTimeBase(TimeBaseT target)
{
    if (!isTimeBase(target) || !isTimeBase(m_base)) {
        return false;
    }
    if (target == m_base) {
        return true;
    }
    // Every change passes through UTC.
    if (m_base == TB_GPS) {
        Gps2UTC();
    } else if (m_base == TB_LOCAL) {
        Local2UTC();
    }
    if (target == TB_GPS) {
        UTC2Gps();
    } else if (target == TB_LOCAL) {
        UTC2Local();
    }
    m_base = target;
    return true;
}

YmdhmsC GpsTimeC::calcAsLocalYmdhms() const
{
    GpsTimeC local(*this);
    local.toTimeBase(TB_LOCAL);
    return YmdhmsC(local);
}

} // namespace BSS::TIM
