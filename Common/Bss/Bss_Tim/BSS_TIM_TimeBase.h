#pragma once
#include <cstdint>

namespace BSS::TIM {

// GPS time, UTC, or UTC shifted by the system time zone.
enum TimeBaseT : int32_t { TB_GPS = 0, TB_UTC = 1, TB_LOCAL = 2 };

inline bool isTimeBase(TimeBaseT base)
{
    return base == TB_GPS || base == TB_UTC || base == TB_LOCAL;
}

} // namespace BSS::TIM
