/*
 * Calendar fields are public and can be written without range checks, while the base label is
 * private. Conversions trust that label, so it must match the fields before toTimeBase or a makeTo
 * method is called.
 */
#pragma once
// Calendar time with hundredths of a second and its time base.
#include "Bss/Bss_Tim/BSS_TIM_TimeBase.h"

#include <cstdint>
#include <ctime>

namespace BSS::TIM {

class GpsC;
class GpsTimeC;
class ModJulC;
class FileTimeDateC;

class YmdhmsC {
public:
    YmdhmsC() = default;
    YmdhmsC(const ModJulC& date);
    YmdhmsC(const GpsC& time);
    YmdhmsC(const GpsTimeC& time);
    YmdhmsC(const FileTimeDateC& time);

    TimeBaseT getTimeBase() const { return m_base; }
    void setTimeBase(TimeBaseT base) { m_base = base; }
    bool toTimeBase(TimeBaseT target);

    YmdhmsC& setFromCurrentTime();
    static YmdhmsC getCurrentTime();
    YmdhmsC& setFromLocalTime();
    YmdhmsC& setFromRTCMZCount(unsigned short zCount);
    long makeToCurrentTime() const;
    long makeToAlarmTime() const;

    void convertToAnsiTime(std::tm* out) const;
    void convertFromAnsiTime(const std::tm* in);

    uint16_t year = 0;
    uint8_t month = 0;
    uint8_t day = 0;
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
    // Filled in when the fields are built from a day count; writing another date does not update
    // it, and conversion to a day count ignores it.
    uint8_t dayOfWeek = 0; // 1 Sunday to 7 Saturday, 0 not set

private:
    TimeBaseT m_base = TB_LOCAL;
};

} // namespace BSS::TIM
