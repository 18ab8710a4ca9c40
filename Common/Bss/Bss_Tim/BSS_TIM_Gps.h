#pragma once
// GPS time of the firmware, with the process-wide clock ("now" = the host's
// UTC clock plus a settable offset, so setting the firmware clock never
// touches the host clock) and the GPS-UTC leap-second parameters.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"

#include "SDI_GPSTime.h"

#include <atomic>
#include <cstdint>

namespace BSS::TSK {
class SubjectC;
}

namespace BSS::TIM {

class GpsC : public SDI::GPSTimeC {
public:
    GpsC() = default;
    // Whole weeks in `ms` move into the week.
    GpsC(unsigned short week, unsigned long ms);
    GpsC(const SDI::GPSTimeC& time) : SDI::GPSTimeC(time) {}
    // A CMR epoch placed next to now.
    explicit GpsC(unsigned long cmrEpoch);

    GpsC& setFromCurrentTime();
    static GpsC getCurrentTime();

    // Short time stamps of correction formats, placed next to now.
    GpsC& setFromCMREpochTime(unsigned long epochMs);
    GpsC& setFromRtcm3EpochTime(unsigned long epochMs);
    GpsC& setFromRTCMZCount(unsigned short zCount);
    unsigned long calcCMREpoch() const;
    void calcRTCMZCountAndTime(unsigned short& zCount, unsigned long& rest) const;

    // Sets the firmware clock to this GPS time; notifies the current-time
    // subject when the clock moves by more than 20 ms.
    long makeToCurrentTime() const;
    long makeToAlarmTime() const;

    static signed char getGpsUTCLeapSeconds();
    static void setGpsUTCParameters(signed char deltaTls, signed char deltaTlsf, const GpsC& effectivity, double a0,
                                    double a1, const GpsC& refTime);
    static void setGpsUTCParameters(signed char deltaTls);
    static double getEstimatedClockBias() { return 0.0; }

    static BSS::TSK::SubjectC* getCurrentTimeSubject();
    static BSS::TSK::SubjectC* getAlarmTimeSubject();

    // Milliseconds since the GPS epoch, and back (negative values give 0).
    int64_t getTotalMs() const;
    static GpsC fromTotalMs(int64_t totalMs);

    // Process-wide UTC parameters, read and written under c_UTCParamProtect.
    static signed char c_iDeltaTls;
    static signed char c_iDeltaTlsf;
    static GpsC c_oEffectivityTime;
    static double c_dA0;
    static double c_dA1;
    static GpsC c_oRefTime;
    static bool c_bUTCParamKnown;
    static BSS::TSK::MutexC c_UTCParamProtect;
    // Firmware clock minus host UTC clock, in units of 100 ns.
    static std::atomic<int64_t> c_llSysTimeOffset;

protected:
    friend class GpsTimeC;
    void Gps2UTC();
    void UTC2Gps();
    void Local2UTC();
    void UTC2Local();
    void shiftMs(int64_t ms);
};

} // namespace BSS::TIM
