/*
 * Turns the system clock into GPS week and milliseconds, and lets an atomically swapped function
 * pointer replace that source while other threads read it.
 */
#include "Pos/Pos_Ctl/POS_CTL_Clock.h"

#include <atomic>
#include <chrono>

namespace POS::CTL {

namespace {

// Seconds from the Unix epoch to the GPS epoch (1980-01-06) and the
// GPS-UTC offset in force.
constexpr int64_t GPS_EPOCH_UNIX_S = 315964800;
constexpr int64_t GPS_UTC_LEAP_S = 18;

POS_GPS_TIME systemTime()
{
    const auto sinceUnix =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    // The leap seconds are added back because GPS time runs ahead of UTC: Unix second 315964800
    // gives 18000 ms in week 0.
    const int64_t gpsMs = sinceUnix.count() - (GPS_EPOCH_UNIX_S - GPS_UTC_LEAP_S) * 1000;
    const int64_t week = gpsMs / SDI::GPSTimeC::MSECS_PER_WEEK;
    return POS_GPS_TIME(static_cast<uint16_t>(week),
                        static_cast<uint32_t>(gpsMs - week * static_cast<int64_t>(SDI::GPSTimeC::MSECS_PER_WEEK)));
}

std::atomic<TimeSourceT> g_source{&systemTime};

} // namespace

POS_GPS_TIME currentTime() { return g_source.load()(); }

void setTimeSource(TimeSourceT source) { g_source.store(source != nullptr ? source : &systemTime); }

} // namespace POS::CTL
