/*
 * Converts calendar fields to and from the other time forms, with the day count of ModJulC as the
 * common step. A base change turns the fields into a day count, converts that and rebuilds the
 * fields. The current-time setters start from the firmware clock, and the makeTo methods convert a
 * copy to GPS time before they set the clock or the alarm.
 */
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"

#include "Bss/Bss_Tim/BSS_TIM_FileTimeDate.h"
#include "Bss/Bss_Tim/BSS_TIM_GpsTime.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"

#include <cmath>

namespace BSS::TIM {

namespace {
constexpr long HUNDREDTHS_PER_DAY = 8640000;
}

YmdhmsC::YmdhmsC(const ModJulC& date) : m_base(date.getTimeBase())
{
    // Leaves the fields at zero, including dayOfWeek, and keeps only the base of the date.
    if (date.getDate() <= 0.0) {
        return;
    }
    long whole = static_cast<long>(std::floor(date.getDate()));
    long h = std::lround((date.getDate() - static_cast<double>(whole)) * HUNDREDTHS_PER_DAY);
    // A fraction just below one can round up to a full day; without the carry it would show as
    // hour 0 of the wrong day.
    if (h >= HUNDREDTHS_PER_DAY) {
        whole += 1;
        h -= HUNDREDTHS_PER_DAY;
    }
    // Calendar date from the Julian day (Meeus).
    const double z = static_cast<double>(whole) + 2400001.0;
    // Day 51544 gives z 2451545, alpha 15, b 2453082, c 6715, d 2452653 and e 14, hence day 429 -
    // 428 = 1, month 1 and year 2000.
    const double alpha = std::floor((z - 1867216.25) / 36524.25);
    const double b = z + 1.0 + alpha - std::floor(alpha / 4.0) + 1524.0;
    const double c = std::floor((b - 122.1) / 365.25);
    const double d = std::floor(365.25 * c);
    const double e = std::floor((b - d) / 30.6001);
    day = static_cast<uint8_t>(b - d - std::floor(30.6001 * e));
    month = static_cast<uint8_t>(e < 14 ? e - 1 : e - 13);
    year = static_cast<uint16_t>(month >= 3 ? c - 4716 : c - 4715);

    const double rebuilt = static_cast<double>(whole) + static_cast<double>(h) / HUNDREDTHS_PER_DAY;
    // Adding 3 makes Sunday the zero of the remainder: (44244 + 3) mod 7 is 0, so 1980-01-06 gets
    // 1.
    dayOfWeek = static_cast<uint8_t>(std::floor(std::fmod(rebuilt + 3.0, 7.0)) + 1);
    hundredths = static_cast<uint8_t>(h % 100);
    second = static_cast<uint8_t>((h / 100) % 60);
    minute = static_cast<uint8_t>((h / 6000) % 60);
    hour = static_cast<uint8_t>((h / 360000) % 24);
}

YmdhmsC::YmdhmsC(const GpsC& time) : YmdhmsC(ModJulC(time)) {}

YmdhmsC::YmdhmsC(const GpsTimeC& time) : YmdhmsC(ModJulC(time)) {}

// DOS seconds are stored halved, so an odd second comes back one lower. dayOfWeek stays 0, as the
// packed form has none.
YmdhmsC::YmdhmsC(const FileTimeDateC& time)
    : year(static_cast<uint16_t>(FileTimeDateC::YEAR_BASE + (time.getDate() >> 9))),
      month(static_cast<uint8_t>((time.getDate() >> 5) & 0x0F)), day(static_cast<uint8_t>(time.getDate() & 0x1F)),
      hour(static_cast<uint8_t>(time.getTime() >> 11)), minute(static_cast<uint8_t>((time.getTime() >> 5) & 0x3F)),
      second(static_cast<uint8_t>((time.getTime() & 0x1F) * 2)), m_base(TB_LOCAL)
{
}

bool YmdhmsC::toTimeBase(TimeBaseT target)
{
    // The conversion runs on a separate date, so a failure leaves these fields and their base as
    // they were.
    ModJulC date(*this);
    if (!date.toTimeBase(target)) {
        return false;
    }
    *this = YmdhmsC(date);
    return true;
}

YmdhmsC& YmdhmsC::setFromCurrentTime()
{
    *this = YmdhmsC(GpsC::getCurrentTime());
    return *this;
}

YmdhmsC YmdhmsC::getCurrentTime()
{
    return YmdhmsC().setFromCurrentTime();
}

YmdhmsC& YmdhmsC::setFromLocalTime()
{
    GpsTimeC now(GpsC::getCurrentTime());
    now.toTimeBase(TB_LOCAL);
    *this = YmdhmsC(now);
    return *this;
}

YmdhmsC& YmdhmsC::setFromRTCMZCount(unsigned short zCount)
{
    const GpsC now = GpsC::getCurrentTime();
    YmdhmsC value(now);
    const long nowHundredths = value.minute * 6000L + value.second * 100L + value.hundredths;
    const long zHundredths = 60L * zCount; // 0.6 s steps
    // A Z-count holds only the time within an hour, 0 to 5999. If it lies later in the hour than
    // now, it belongs to the hour before: 5999 is 59:59.40, and received at 05:00:01 it becomes
    // 04:59:59.40.
    if (nowHundredths < zHundredths) {
        value = YmdhmsC(GpsC::fromTotalMs(now.getTotalMs() - 3600000));
    }
    minute = static_cast<uint8_t>(zHundredths / 6000);
    second = static_cast<uint8_t>((zHundredths / 100) % 60);
    hundredths = static_cast<uint8_t>(zHundredths % 100);
    year = value.year;
    month = value.month;
    day = value.day;
    hour = value.hour;
    dayOfWeek = value.dayOfWeek;
    m_base = TB_GPS;
    return *this;
}

long YmdhmsC::makeToCurrentTime() const
{
    GpsTimeC time(*this);
    time.toTimeBase(TB_GPS);
    return static_cast<const GpsC&>(time).makeToCurrentTime();
}

long YmdhmsC::makeToAlarmTime() const
{
    GpsTimeC time(*this);
    time.toTimeBase(TB_GPS);
    return static_cast<const GpsC&>(time).makeToAlarmTime();
}

void YmdhmsC::convertToAnsiTime(std::tm* out) const
{
    out->tm_year = year - 1900;
    out->tm_mon = month - 1;
    out->tm_mday = day;
    out->tm_hour = hour;
    out->tm_min = minute;
    out->tm_sec = second;
    out->tm_wday = dayOfWeek - 1;
    // -1 marks the day of the year as not set; a negative tm_isdst tells the C library that
    // daylight saving is unknown.
    out->tm_yday = -1;
    out->tm_isdst = -1;
}

// Leaves the time base alone, so the caller must set it to match the source. std::tm has no
// hundredths, so they become 0.
void YmdhmsC::convertFromAnsiTime(const std::tm* in)
{
    year = static_cast<uint16_t>(in->tm_year + 1900);
    month = static_cast<uint8_t>(in->tm_mon + 1);
    day = static_cast<uint8_t>(in->tm_mday);
    hour = static_cast<uint8_t>(in->tm_hour);
    minute = static_cast<uint8_t>(in->tm_min);
    second = static_cast<uint8_t>(in->tm_sec);
    hundredths = 0;
    dayOfWeek = static_cast<uint8_t>(in->tm_wday + 1);
}

} // namespace BSS::TIM
