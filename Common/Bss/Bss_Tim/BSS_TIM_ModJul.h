/*
 * Holds a day count and a base label that the converting constructors take from their source,
 * while a plain number counts as UTC. toTimeBase changes the count with the label, setTimeBase the
 * label alone.
 */
#pragma once
// Modified Julian date (days) with its time base.
#include "Bss/Bss_Tim/BSS_TIM_TimeBase.h"

namespace BSS::TIM {

class GpsC;
class GpsTimeC;
class YmdhmsC;
class FileTimeDateC;

class ModJulC {
public:
    // Start of week 0: day 51412 is (51412 - 44244) / 7 = 1024 weeks later.
    static constexpr double GPS_EPOCH_MJD = 44244.0; // 1980-01-06

    ModJulC() = default;
    explicit ModJulC(double date) : m_date(date) {}
    ModJulC(const GpsC& time);
    ModJulC(const GpsTimeC& time);
    ModJulC(const YmdhmsC& time);
    ModJulC(const FileTimeDateC& time);

    double getDate() const { return m_date; }
    TimeBaseT getTimeBase() const { return m_base; }
    void setTimeBase(TimeBaseT base) { m_base = base; }
    bool toTimeBase(TimeBaseT target);

    ModJulC& setFromCurrentTime();
    ModJulC& setFromUTCTime();
    ModJulC& setFromLocalTime();

private:
    double m_date = 0.0;
    TimeBaseT m_base = TB_UTC;
};

} // namespace BSS::TIM
