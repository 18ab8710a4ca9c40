/*
 * Keeps the firmware's GPS clock and converts between it, correction-message epochs, UTC and local
 * time. The clock is the system time plus an atomic offset, so setting it changes the offset and
 * leaves the system clock alone. Arithmetic goes through total milliseconds since the GPS epoch,
 * which avoids handling week changes by hand. Truncated epochs are completed from the current
 * time, so the clock must be roughly right before they are decoded. The leap second parameters are
 * shared and have a mutex of their own.
 */
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"

#include "Bss/Bss_Tim/BSS_TIM_Clock.h"
#include "Bss/Bss_Tim/BSS_TIM_TimeZone.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/Clock.h"

#include <cstdlib>

namespace BSS::TIM {

namespace {
constexpr int64_t W = SDI::GPSTimeC::MSECS_PER_WEEK;
constexpr int64_t CMR_PERIOD_MS = 240000;
constexpr int64_t HOUR_MS = 3600000;
constexpr int64_t CLOCK_NOTIFY_TICKS = 20 * CLOCK::TICKS_PER_MS;

// Rounds down for negative values too: floorDiv(-1, 10000) is -1, where plain division gives 0. b
// must be positive.
int64_t floorDiv(int64_t a, int64_t b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
} // namespace

signed char GpsC::c_iDeltaTls = 13;
signed char GpsC::c_iDeltaTlsf = 13;
GpsC GpsC::c_oEffectivityTime;
double GpsC::c_dA0 = 0.0;
double GpsC::c_dA1 = 0.0;
GpsC GpsC::c_oRefTime;
bool GpsC::c_bUTCParamKnown = false;
BSS::TSK::MutexC GpsC::c_UTCParamProtect;
// In units of 100 ns, added to the system time at each reading.
std::atomic<int64_t> GpsC::c_llSysTimeOffset{0};

namespace CLOCK {

int64_t now100ns()
{
    return OS::utcNow100ns() + GpsC::c_llSysTimeOffset.load();
}

int64_t toTicks(const GpsC& time)
{
    return (time.getTotalMs() + GPS_EPOCH_UNIX_MS) * TICKS_PER_MS;
}

BSS::TSK::MutexC& timeSettingsMutex()
{
    static BSS::TSK::MutexC mutex;
    return mutex;
}

} // namespace CLOCK

// Milliseconds beyond a week are carried into the week number.
GpsC::GpsC(unsigned short week, unsigned long ms)
    : SDI::GPSTimeC(static_cast<uint16_t>(week + ms / W), static_cast<uint32_t>(ms % W))
{
}

GpsC::GpsC(unsigned long cmrEpoch)
{
    setFromCMREpochTime(cmrEpoch);
}

int64_t GpsC::getTotalMs() const
{
    return static_cast<int64_t>(getWeek()) * W + getMilliseconds();
}

GpsC GpsC::fromTotalMs(int64_t totalMs)
{
    // Times before the GPS epoch cannot be represented and become week 0, 0 ms.
    if (totalMs < 0) {
        totalMs = 0;
    }
    return GpsC(static_cast<unsigned short>(totalMs / W), static_cast<unsigned long>(totalMs % W));
}

void GpsC::shiftMs(int64_t ms)
{
    *this = fromTotalMs(getTotalMs() + ms);
}

GpsC& GpsC::setFromCurrentTime()
{
    *this = fromTotalMs(floorDiv(CLOCK::now100ns(), CLOCK::TICKS_PER_MS) - CLOCK::GPS_EPOCH_UNIX_MS);
    return *this;
}

GpsC GpsC::getCurrentTime()
{
    return GpsC().setFromCurrentTime();
}

GpsC& GpsC::setFromCMREpochTime(unsigned long epochMs)
{
    const GpsC now = getCurrentTime();
    const int64_t n = now.getTotalMs();
    // The epoch counts within a 240 s period, so it is first placed in the current one.
    int64_t t = static_cast<int64_t>(now.getWeek()) * W + (now.getMilliseconds() / CMR_PERIOD_MS) * CMR_PERIOD_MS +
                static_cast<int64_t>(epochMs);
    // Moves the result into the window from 60 s before now to 180 s after. At 10 s into the
    // period, an epoch of 239 s lies 229 s ahead and becomes 11 s ago.
    if (t - n > 180000) {
        t -= CMR_PERIOD_MS;
    } else if (n - t > 60000) {
        t += CMR_PERIOD_MS;
    }
    *this = fromTotalMs(t);
    return *this;
}

GpsC& GpsC::setFromRtcm3EpochTime(unsigned long epochMs)
{
    const GpsC now = getCurrentTime();
    const int64_t n = now.getTotalMs();
    int64_t t = static_cast<int64_t>(now.getWeek()) * W + static_cast<int64_t>(epochMs);
    // Takes the week nearest to now: 1 s after the week began, an epoch of 604799000 ms means 2 s
    // ago.
    if (t - n > W / 2) {
        t -= W;
    } else if (n - t > W / 2) {
        t += W;
    }
    *this = fromTotalMs(t);
    return *this;
}

GpsC& GpsC::setFromRTCMZCount(unsigned short zCount)
{
    const GpsC now = getCurrentTime();
    const int64_t h = now.getMilliseconds() % HOUR_MS;
    const int64_t z = 600LL * zCount;
    int64_t t = now.getTotalMs() - h + z;
    // The count restarts each hour. At 10 s past the hour, a count of 5990 is 3594 s, more than a
    // minute ahead, so it belongs to the previous hour, 16 s ago.
    if (z > h + 60000) {
        t -= HOUR_MS;
    } else if (z + 3540000 < h) {
        t += HOUR_MS;
    }
    *this = fromTotalMs(t);
    return *this;
}

unsigned long GpsC::calcCMREpoch() const
{
    return getMilliseconds() % CMR_PERIOD_MS;
}

void GpsC::calcRTCMZCountAndTime(unsigned short& zCount, unsigned long& rest) const
{
    const unsigned long h = getMilliseconds() % HOUR_MS;
    zCount = static_cast<unsigned short>(h / 600);
    // The remainder is scaled to microseconds: 1234 ms into the hour gives a count of 2 and a rest
    // of 34000.
    rest = (h % 600) * 1000;
}

long GpsC::makeToCurrentTime() const
{
    const int64_t target = CLOCK::toTicks(*this);
    const int64_t now = CLOCK::now100ns();
    GpsC::c_llSysTimeOffset += target - now;
    // Corrections of up to 20 ms are applied without telling the observers. They are notified
    // after the offset has changed, so they read the new time.
    if (std::llabs(target - now) > CLOCK_NOTIFY_TICKS) {
        getCurrentTimeSubject()->notify(getWeek(), getMilliseconds());
    }
    return CPI::RC_OK;
}

long GpsC::makeToAlarmTime() const
{
    // Notifies the alarm observers of this time; the clock is not changed.
    getAlarmTimeSubject()->notify(getWeek(), getMilliseconds());
    return CPI::RC_OK;
}

signed char GpsC::getGpsUTCLeapSeconds()
{
    const GpsC now = getCurrentTime();
    BSS::TSK::GuardC guard(c_UTCParamProtect);
    return now < c_oEffectivityTime ? c_iDeltaTls : c_iDeltaTlsf;
}

void GpsC::setGpsUTCParameters(signed char deltaTls, signed char deltaTlsf, const GpsC& effectivity, double a0,
                               double a1, const GpsC& refTime)
{
    // Held to the end, so that two parameter changes cannot interleave.
    BSS::TSK::GuardC settings(CLOCK::timeSettingsMutex());
    const GpsC before = getCurrentTime();
    bool wasKnown = false;
    {
        BSS::TSK::GuardC guard(c_UTCParamProtect);
        c_iDeltaTls = deltaTls;
        c_iDeltaTlsf = deltaTlsf;
        c_oEffectivityTime = effectivity;
        c_dA0 = a0;
        c_dA1 = a1;
        c_oRefTime = refTime;
        wasKnown = c_bUTCParamKnown;
        c_bUTCParamKnown = true;
    }
    if (wasKnown) {
        before.makeToCurrentTime();
    }
}

void GpsC::setGpsUTCParameters(signed char deltaTls)
{
    setGpsUTCParameters(deltaTls, deltaTls, GpsC(), 0.0, 0.0, GpsC());
}

BSS::TSK::SubjectC* GpsC::getCurrentTimeSubject()
{
    static BSS::TSK::SubjectC subject;
    return &subject;
}

BSS::TSK::SubjectC* GpsC::getAlarmTimeSubject()
{
    static BSS::TSK::SubjectC subject;
    return &subject;
}

void GpsC::Gps2UTC()
{
    BSS::TSK::GuardC guard(c_UTCParamProtect);
    // Leap seconds become milliseconds: 13 s shift the time by -13000 ms.
    shiftMs(-1000LL * (*this <= c_oEffectivityTime ? c_iDeltaTls : c_iDeltaTlsf));
}

void GpsC::UTC2Gps()
{
    BSS::TSK::GuardC guard(c_UTCParamProtect);
    shiftMs(1000LL * (*this <= c_oEffectivityTime ? c_iDeltaTls : c_iDeltaTlsf));
}

void GpsC::UTC2Local()
{
    // The time shift is in minutes: 60 gives 3600000 ms.
    shiftMs(60000LL * TimeZoneC::getSystemTimeZone().getTimeShift());
}

void GpsC::Local2UTC()
{
    shiftMs(-60000LL * TimeZoneC::getSystemTimeZone().getTimeShift());
}

} // namespace BSS::TIM
