#pragma once
// Internal helpers of the time types: the firmware clock and the mutex that
// serialises changes of the clock's settings.
#include <cstdint>

namespace BSS::TSK {
class MutexC;
}

namespace BSS::TIM {

class GpsC;

namespace CLOCK {

constexpr int64_t GPS_EPOCH_UNIX_MS = 315964800000LL; // 1980-01-06 00:00:00
constexpr int64_t TICKS_PER_MS = 10000;                 // 100 ns units

// Now, as 100 ns units since 1970 read as GPS time.
int64_t now100ns();
int64_t toTicks(const GpsC& time);
BSS::TSK::MutexC& timeSettingsMutex();

} // namespace CLOCK
} // namespace BSS::TIM
