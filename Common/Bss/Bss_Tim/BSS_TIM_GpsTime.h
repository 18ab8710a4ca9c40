#pragma once
// A week and milliseconds with their time base: GPS time only for TB_GPS;
// UTC or local time counted from the same epoch otherwise.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_TimeBase.h"

namespace BSS::TIM {

class ModJulC;
class YmdhmsC;

class GpsTimeC : public GpsC {
public:
    GpsTimeC() = default;
    GpsTimeC(const GpsC& time) : GpsC(time), m_base(TB_GPS) {}
    GpsTimeC(const GpsC& time, TimeBaseT base) : GpsC(time), m_base(base) {}
    GpsTimeC(const ModJulC& date);
    GpsTimeC(const YmdhmsC& time);

    TimeBaseT getTimeBase() const { return m_base; }
    // Relabels only.
    void setTimeBase(TimeBaseT base) { m_base = base; }
    // Converts the value; false (unchanged) for an unknown base.
    bool toTimeBase(TimeBaseT target);
    YmdhmsC calcAsLocalYmdhms() const;

private:
    TimeBaseT m_base = TB_GPS;
};

} // namespace BSS::TIM
