#pragma once
// The orbit table: 64 polynomial orbit slots with their maps, the fit that
// makes a slot from an ephemeris or an almanac, and the expiry schedule.
// Task 20 is the only writer; readers hold the read lock for one engine call.
#include "Bss/Bss_Tsk/BSS_TSK_ReaderWriterLock.h"
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"
#include "Pos/Pos_Ctl/POS_Records.h"
#include "Pos/Pos_Orb/POS_ORB_Orbit.h"

namespace POS::ORB {

constexpr uint8_t NO_INDEX = 255;
// Window centre ahead of the fit time, and a slot's expiry after its centre.
constexpr uint32_t CENTRE_AHEAD_MS = 890000;

class OrbitTableC {
public:
    OrbitTableC();
    ~OrbitTableC();
    OrbitTableC(const OrbitTableC&) = delete;
    OrbitTableC& operator=(const OrbitTableC&) = delete;

    // Fits at time `now` (the window centred 890 s after its whole second);
    // POS_RC_SAT_EPH_TOO_OLD or POS_RC_SAT_BAD_ORBIT on failure.
    [[nodiscard]] long fitEphemeris(const POS_SAT_EPHEMERIS& ephemeris, const POS_GPS_TIME& now, OrbitT* orbit);
    [[nodiscard]] long fitAlmanac(const POS_SAT_ALM_ORBIT_DATA& almanac, const POS_GPS_TIME& now, OrbitT* orbit);

    // Slots and maps; writers take the write lock around a change.
    OrbitDataT& data() { return m_data; }
    BSS::TSK::ReaderWriterLockC& lock() { return m_lock; }

    // Earliest-expiring ephemeris and almanac slots; run after a slot change.
    void refreshSchedule();
    uint8_t ephemerisExpiryIndex() const { return m_ephIndex; }
    uint8_t almanacExpiryIndex() const { return m_almIndex; }
    const POS_GPS_TIME& ephemerisExpiry() const { return m_ephExpiry; }
    const POS_GPS_TIME& almanacExpiry() const { return m_almExpiry; }

private:
    using PositionFnT = long (*)(const void* source, uint16_t week, double secondsOfWeek, double xyz[3]);
    [[nodiscard]] long fit(PositionFnT position, const void* source, const POS_GPS_TIME& now, OrbitT* orbit);

    POS::CAL::KalmanFilterT m_filter;
    uint8_t m_ephIndex = NO_INDEX;
    POS_GPS_TIME m_ephExpiry;
    uint8_t m_almIndex = NO_INDEX;
    POS_GPS_TIME m_almExpiry;
    BSS::TSK::ReaderWriterLockC m_lock;
    OrbitDataT m_data{};
};

// Window centre of a slot as a GPS time.
POS_GPS_TIME orbitCentre(const OrbitT& orbit);

} // namespace POS::ORB
