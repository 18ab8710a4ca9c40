/*
 * Builds day counts from week time, calendar fields and DOS times, and changes their base. A
 * change between UTC and local time only adds or subtracts the zone shift. A change to or from GPS
 * time goes through GpsTimeC and so comes back rounded to whole milliseconds.
 */
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"

#include "Bss/Bss_Tim/BSS_TIM_FileTimeDate.h"
#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Bss/Bss_Tim/BSS_TIM_TimeZone.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"

namespace BSS::TIM {

ModJulC::ModJulC(const GpsC& time)
    : m_date(time.getMilliseconds() / 86400000.0 + time.getWeek() * 7.0 + GPS_EPOCH_MJD), m_base(TB_GPS)
{
}

ModJulC::ModJulC(const GpsTimeC& time) : ModJulC(static_cast<const GpsC&>(time))
{
    m_base = time.getTimeBase();
}

ModJulC::ModJulC(const YmdhmsC& time) : m_base(time.getTimeBase())
{
    long y = time.year;
    long m = time.month;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (m <= 2) {
        m += 12;
        y -= 1;
    }
    // For 2000-01-01, y is 1999 and m is 13: 730134 + 428 + 1 - 679006 + 2 - 19 + 4 = 51544.
    const long days = static_cast<long>(365.25 * y) + static_cast<long>(30.6001 * (m + 1)) + time.day - 679006 + 2 -
                      y / 100 + y / 400;
    m_date = days + time.hour / 24.0 + time.minute / 1440.0 + time.second / 86400.0 + time.hundredths / 8640000.0;
}

ModJulC::ModJulC(const FileTimeDateC& time) : ModJulC(YmdhmsC(time))
{
    m_base = TB_LOCAL;
}

bool ModJulC::toTimeBase(TimeBaseT target)
{
    if (!isTimeBase(target) || !isTimeBase(m_base)) {
        return false;
    }
    if (target == m_base) {
        return true;
    }
    if (target != TB_GPS && m_base != TB_GPS) {
        const double shiftDays = TimeZoneC::getSystemTimeZone().getTimeShift() / 1440.0;
        m_date += target == TB_LOCAL ? shiftDays : -shiftDays;
        m_base = target;
        return true;
    }
    GpsTimeC time(*this);
    time.toTimeBase(target);
    *this = ModJulC(time);
    return true;
}

ModJulC& ModJulC::setFromCurrentTime()
{
    *this = ModJulC(GpsC::getCurrentTime());
    return *this;
}

ModJulC& ModJulC::setFromUTCTime()
{
    GpsTimeC now(GpsC::getCurrentTime());
    now.toTimeBase(TB_UTC);
    *this = ModJulC(now);
    return *this;
}

ModJulC& ModJulC::setFromLocalTime()
{
    GpsTimeC now(GpsC::getCurrentTime());
    now.toTimeBase(TB_LOCAL);
    *this = ModJulC(now);
    return *this;
}

} // namespace BSS::TIM
