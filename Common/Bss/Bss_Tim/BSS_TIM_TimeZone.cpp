/*
 * Keeps a zone as an index into the shift table and treats one shared instance as the system zone.
 * Other instances just store a valid code. A change of the system zone runs under the time
 * settings mutex: read the clock, switch the zone, set the clock again if a zone was known, then
 * notify.
 */
#include "Bss/Bss_Tim/BSS_TIM_TimeZone.h"

#include "Bss/Bss_Tim/BSS_TIM_Clock.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Cpi/CPI_ResultCodes.h"

namespace BSS::TIM {

// clang-format off
const short TimeZoneC::c_nTimeZoneShifts[ZONE_COUNT] = {
    -780, -720, -660, -600, -540, -480, -420, -360, -300,
    -270, -240, -210, -180, -150, -120, -60,
    0,
    60, 120, 150, 180, 210, 240, 270, 300, 330,
    360, 390, 420, 480, 510, 540,
    570, 600, 630, 660, 720, 780,
};
// clang-format on

std::atomic<bool> TimeZoneC::c_bTimeZoneKnown{false};

TimeZoneC& TimeZoneC::getSystemTimeZone()
{
    static TimeZoneC zone(UTC_ZONE);
    return zone;
}

BSS::TSK::SubjectC* TimeZoneC::getSystemTimeZoneSubject()
{
    static BSS::TSK::SubjectC subject;
    return &subject;
}

long TimeZoneC::setTimeZone(TimeZoneT zone)
{
    if (zone >= ZONE_COUNT) {
        return CPI::RC_NOTOK;
    }
    if (this != &getSystemTimeZone()) {
        m_zone = zone;
        return CPI::RC_OK;
    }
    BSS::TSK::GuardC settings(CLOCK::timeSettingsMutex());
    if (zone != m_zone) {
        // Read before the switch, so the same GPS time can be set again under the new zone.
        const GpsC now = GpsC::getCurrentTime();
        m_zone = zone;
        if (c_bTimeZoneKnown) {
            now.makeToCurrentTime();
        }
        // A negative shift such as -300 arrives as a wrapped unsigned value, so an observer must
        // cast it back to signed.
        getSystemTimeZoneSubject()->notify(zone, static_cast<unsigned long>(static_cast<long>(c_nTimeZoneShifts[zone])));
    }
    c_bTimeZoneKnown = true;
    return CPI::RC_OK;
}

long TimeZoneC::setTimeShift(short minutes)
{
    for (TimeZoneT zone = 0; zone < ZONE_COUNT; ++zone) {
        if (c_nTimeZoneShifts[zone] == minutes) {
            return setTimeZone(zone);
        }
    }
    return CPI::RC_NOTOK;
}

} // namespace BSS::TIM
