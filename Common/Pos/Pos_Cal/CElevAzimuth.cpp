/*
 * Maintains a direction table per station from two sources. update computes directions from the
 * orbits for satellites that have no recent merged entry, within a budget per call, and
 * mergeStation lays the caller's own entries over them. getStation hands out a copy of the whole
 * table. All three work under the mutex when one was created, and init must have cleared the
 * tables first.
 */
#include "Pos/Pos_Cal/CElevAzimuth.h"

#include "Pos/Pos_Cal/COSShellPsi.h"
#include "Pos/Pos_Cal/COrbit.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Orb/POS_ORB_Orbit.h"

#include <cmath>
#include <cstring>

namespace {

double wrapHalfWeek(double dt)
{
    // Times of week jump at the week change: 10 minus 604790 is -604780, which wraps to 20 s.
    if (dt > 302400.0) {
        return dt - 604800.0;
    }
    if (dt < -302400.0) {
        return dt + 604800.0;
    }
    return dt;
}

const POS::ORB::OrbitT* orbitOf(const POS::ORB::OrbitDataT& orbits, int sat)
{
    // The index table may name no slot, and a slot with PRN 0 is empty; both give null.
    const int16_t index = orbits.asCurrent[sat];
    if (index < 0 || index >= POS::ORB::ORBIT_SLOTS || orbits.aOrbits[index].sPrn == 0) {
        return nullptr;
    }
    return &orbits.aOrbits[index];
}

} // namespace

CElevAzimuth::~CElevAzimuth() { cleanup(); }

void CElevAzimuth::lock()
{
    if (m_mutex) {
        COSShellPsi().lock(m_mutex);
    }
}

void CElevAzimuth::unlock()
{
    if (m_mutex) {
        COSShellPsi().unlock(m_mutex);
    }
}

int32_t CElevAzimuth::init(bool createMutex)
{
    for (ElevAzTableT& table : m_tables) {
        std::memset(table.aEntry, 0, sizeof table.aEntry);
        table.dMergeTime = -1.0;
    }
    return createMutex && m_mutex == nullptr ? COSShellPsi().createMutex(&m_mutex) : 0;
}

void CElevAzimuth::cleanup()
{
    COSShellPsi().deleteMutex(m_mutex);
    m_mutex = nullptr;
}

int16_t CElevAzimuth::update(int station, double t, uint16_t week, const POS::ORB::OrbitDataT& orbits,
                             const double* stationXyz)
{
    if (stationXyz == nullptr) {
        return 0;
    }
    lock();
    ElevAzTableT& table = m_tables[station];
    bool candidate[33] = {};
    double age[33] = {};
    int fresh = 0, stale = 0;
    double freshAges = 0.0;
    for (int s = 1; s <= 32; ++s) {
        ElevAzEntryT& e = table.aEntry[s];
        // Without an orbit the direction cannot be kept up, so the entry is wiped and does not
        // become a candidate.
        if (orbitOf(orbits, s) == nullptr) {
            std::memset(&e, 0, sizeof e);
            continue;
        }
        age[s] = std::fabs(wrapHalfWeek(t - e.dTime));
        // An entry that is in use, valid and at most 20 s old is left alone. All others are
        // candidates for computing here.
        candidate[s] = e.lInUse == 0 || e.lValid == 0 || age[s] > MAX_AGE_S;
        if (!candidate[s]) {
            continue;
        }
        // Directions computed earlier and still young stay valid and only compete for the spare
        // budget; the rest lose cComputed, which puts them first in line below.
        if (e.cComputed == 1 && age[s] <= MAX_AGE_S) {
            e.lValid = 1;
            ++fresh;
            freshAges += age[s];
        } else {
            e.cComputed = 0;
            ++stale;
        }
    }
    if (fresh + stale > 0) {
        // Every stale entry gets a turn, plus one refresh for each 20 s of summed age: ten fresh
        // entries of 7 s give 0.05 x 70 = 3.5, so three more.
        int budget = static_cast<int>(0.05 * freshAges) + stale;
        if (budget > 32) {
            budget = fresh + stale;
        }
        POS::CAL::PosBlockT block{};
        std::memcpy(block.adXyz, stationXyz, sizeof block.adXyz);
        POS::CAL::blockFromXyz(&block);
        const COrbit orbit;
        int16_t health[32];
        POS::SAT::getEphemerisHealth(POS_GPS_TIME(week, static_cast<uint32_t>(std::llround(t * 1000.0))), health);
        for (int n = 0; n < budget; ++n) {
            int chosen = 0;
            // Satellites without a computed direction are served first, in order of number.
            for (int s = 1; s <= 32 && chosen == 0; ++s) {
                if (candidate[s] && table.aEntry[s].cComputed == 0) {
                    chosen = s;
                }
            }
            for (int s = 1; s <= 32 && chosen == 0; ++s) {
                // Strictly larger wins: the earliest satellite takes a tie.
                if (candidate[s] && (chosen == 0 || age[s] > age[chosen])) {
                    chosen = s;
                }
            }
            if (chosen == 0) {
                break;
            }
            // Dropping the flag keeps a satellite from being computed twice in one call.
            candidate[chosen] = false;
            ElevAzEntryT& e = table.aEntry[chosen];
            SatStateT state{};
            const uint16_t orbitResult = orbit.satelliteState(week, t, *orbitOf(orbits, chosen), &state, nullptr);
            RangeT range{};
            LineOfSightT los{};
            orbit.rangeAndLos(block.adXyz, state, &range, &los);
            // The line of sight points from the satellite to the station.
            const double rho = range.dRange + 299792458.0 * state.dClock;
            // Going back from the station against the unit vector, by the range with the clock
            // term added, gives the satellite's ECEF position.
            const double satellite[3] = {block.adXyz[0] - los.adUnit[0] * rho, block.adXyz[1] - los.adUnit[1] * rho,
                                         block.adXyz[2] - los.adUnit[2] * rho};
            double zenith = 0.0, azimuth = 0.0, distance = 0.0;
            POS::CAL::directionTo(block, satellite, &zenith, &azimuth, &distance);
            e.cSat = static_cast<uint8_t>(chosen);
            e.dTime = t;
            e.cComputed = 1;
            // Elevation is the complement of the zenith angle: 65 degrees from the zenith is 25
            // above the horizon.
            e.dElevation = 90.0 - zenith;
            e.dAzimuth = azimuth;
            // A failed orbit result is only flagged; the direction is still stored and marked
            // valid.
            e.lOrbitError = orbitResult != 0 ? 1 : 0;
            e.lHealthy = health[chosen - 1] == 0 ? 1 : 0;
            // Only a positive health value withdraws the use flags. A negative one clears lHealthy
            // and leaves them.
            if (health[chosen - 1] > 0) {
                e.lUse1 = 0;
                e.lUse2 = 0;
                e.cUnhealthy = 1;
            }
            e.lValid = 1;
            e.cRising = static_cast<int8_t>(range.dRate <= 0.0 ? 1 : -1);
        }
    }
    table.dMergeTime = t;
    unlock();
    return 0;
}

int16_t CElevAzimuth::mergeStation(int station, const ElevAzTableT& source)
{
    lock();
    ElevAzTableT& table = m_tables[station];
    for (int s = 0; s < 33; ++s) {
        const ElevAzEntryT& in = source.aEntry[s];
        ElevAzEntryT& e = table.aEntry[s];
        // Three cases: cKeepGeometry passes on the in-use flag alone, a used and valid entry
        // replaces the whole row, and otherwise only the flags are taken so that a direction
        // computed by update survives.
        if (in.cKeepGeometry == 1) {
            e.lInUse = in.lInUse;
        } else if (in.lInUse != 0 && in.lValid != 0) {
            e = in;
        } else {
            e.lInUse = in.lInUse;
            e.lValid = in.lValid;
            e.lUse1 = in.lUse1;
            e.lUse2 = in.lUse2;
        }
    }
    table.dMergeTime = source.dMergeTime;
    unlock();
    return 0;
}

void CElevAzimuth::getStation(int station, ElevAzTableT* out)
{
    lock();
    *out = m_tables[station];
    unlock();
}
