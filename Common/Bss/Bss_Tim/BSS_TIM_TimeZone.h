#pragma once
// Time zones by code (0 to 37) with their shifts from UTC; one of them is the
// process-wide system zone that local time uses.
#include <atomic>
#include <cstdint>

namespace BSS::TSK {
class SubjectC;
}

namespace BSS::TIM {

class TimeZoneC {
public:
    using TimeZoneT = uint8_t;
    static constexpr TimeZoneT ZONE_COUNT = 38;
    static constexpr TimeZoneT UTC_ZONE = 16;
    // Minutes, local = UTC + shift.
    static const short c_nTimeZoneShifts[ZONE_COUNT];

    TimeZoneC() = default;
    explicit TimeZoneC(TimeZoneT zone) : m_zone(zone) {}

    uint8_t getTimeZone() const { return m_zone; }
    short getTimeShift() const { return c_nTimeZoneShifts[m_zone]; }
    // RC_NOTOK for an unknown code. Changing the system zone re-anchors the
    // clock (once the zone was known) and notifies the time-zone subject.
    [[nodiscard]] long setTimeZone(TimeZoneT zone);
    // Sets the first zone with this shift; RC_NOTOK when none has it.
    [[nodiscard]] long setTimeShift(short minutes);

    static TimeZoneC& getSystemTimeZone();
    static BSS::TSK::SubjectC* getSystemTimeZoneSubject();
    static bool isTimeZoneKnown() { return c_bTimeZoneKnown; }

private:
    std::atomic<TimeZoneT> m_zone{UTC_ZONE};
    static std::atomic<bool> c_bTimeZoneKnown;
};

} // namespace BSS::TIM
