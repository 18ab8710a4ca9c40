/*
 * Turns an ephemeris or almanac into a degree 7 polynomial per axis and works out which slot
 * expires first. Both public fits share one routine that samples satellite positions through a
 * function pointer and solves for the coefficients with the table's own filter; they then add the
 * clock and orbit terms of their source. The filter is working memory shared by the fits, so two
 * fits must not run on one table at the same time. After a slot changes, refreshSchedule has to
 * run before the expiry getters are read.
 */
#include "Pos/Pos_Orb/POS_ORB_OrbitTable.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

using namespace CPI;

namespace POS::ORB {

namespace {

constexpr double PI = 3.141592653589793;

// Adapts the store's function to PositionFnT; the ephemeris version needs no week, so that
// argument is dropped.
long ephemerisPosition(const void* source, uint16_t, double secondsOfWeek, double xyz[3])
{
    return POS::SAT::satPosFromEphemeris(*static_cast<const POS_SAT_EPHEMERIS*>(source), secondsOfWeek, xyz);
}

long almanacPosition(const void* source, uint16_t week, double secondsOfWeek, double xyz[3])
{
    return POS::SAT::satPosFromAlmanac(*static_cast<const POS_SAT_ALM_ORBIT_DATA*>(source), week, secondsOfWeek, xyz);
}

} // namespace

POS_GPS_TIME orbitCentre(const OrbitT& orbit)
{
    // Rounded, because seconds made from milliseconds by a factor of 0.001 may fall just below the
    // true value, and a plain cast would then lose a millisecond.
    return POS_GPS_TIME(static_cast<uint16_t>(orbit.sCentreWeek), static_cast<uint32_t>(std::llround(orbit.dCentreTime * 1000.0)));
}

OrbitTableC::OrbitTableC() : m_filter{}
{
    // Throwing here means that no table exists without a filter for fit to use.
    if (POS::CAL::allocateFilter(&m_filter, ORBIT_COEFFICIENTS) != 0) {
        throw std::bad_alloc();
    }
    // Zero would be a valid slot index, so the zeroed maps are set to -1, meaning no orbit.
    for (int i = 0; i < ORBIT_MAP_SIZE; ++i) {
        m_data.asCurrent[i] = -1;
        m_data.asPrevious[i] = -1;
    }
}

OrbitTableC::~OrbitTableC() { POS::CAL::freeFilter(&m_filter); }

long OrbitTableC::fit(PositionFnT position, const void* source, const POS_GPS_TIME& now, OrbitT* orbit)
{
    // The window is centred on the whole second of `now`, the epoch the
    // receiver is measuring, not on the moment the task got to the fit: a
    // fit then depends on the firmware clock's epoch alone, and a recording
    // replayed gives the same orbits however the tasks were scheduled. The
    // second is cut, never rounded up, so the centre never lies 890 s or
    // more ahead of `now` and a fresh fit is never due for a refit.
    const int64_t nowMs = now.getTotalMs();
    // A time of 519000999 ms is cut to 519000000 and gives a centre at 519890000 ms. Going through
    // total milliseconds carries the week: 604799 s plus 890 s is 889 s of the next week.
    const POS_GPS_TIME centre = POS_GPS_TIME::fromTotalMs(nowMs - nowMs % 1000 + CENTRE_AHEAD_MS);
    const double centreTime = centre.getMilliseconds() * 0.001;
    double tau[ORBIT_COEFFICIENTS];
    double xyz[ORBIT_COEFFICIENTS][3];
    for (int k = 0; k < ORBIT_COEFFICIENTS; ++k) {
        // Chebyshev nodes, which crowd towards the window's ends and keep the polynomial's error
        // small there. They run from about +882.7 s for k = 0 to -882.7 s for k = 7.
        tau[k] = std::cos((k + 0.5) * PI / ORBIT_COEFFICIENTS) * ORBIT_HALF_WINDOW_S;
        // The time may fall below 0 or beyond the end of the centre's week. The caller's orbit is
        // still untouched if a position fails.
        const long rc = position(source, centre.getWeek(), centreTime + tau[k], xyz[k]);
        if (rc != RC_OK) {
            return rc;
        }
    }
    *orbit = OrbitT{};
    const double variance = 1.0;
    // Each axis is solved by itself: eight samples for eight coefficients, with the powers of tau
    // as the row and the coordinate in its last column. The reset keeps one axis from leaking into
    // the next.
    for (int c = 0; c < 3; ++c) {
        (void)POS::CAL::resetFilter(&m_filter); // allocated for its states at construction
        for (int k = 0; k < ORBIT_COEFFICIENTS; ++k) {
            double power = 1.0;
            for (int j = 0; j < ORBIT_COEFFICIENTS; ++j) {
                m_filter.pdRow[j] = power;
                power *= tau[k];
            }
            m_filter.pdRow[ORBIT_COEFFICIENTS] = xyz[k][c];
            double result = 0.0;
            POS::CAL::updateScalar(&m_filter, &variance, &result, 100.0);
        }
        std::memcpy(orbit->adCoeff[c], m_filter.pdState, sizeof orbit->adCoeff[c]);
    }
    orbit->uiDegree = ORBIT_DEGREE;
    orbit->sCentreWeek = static_cast<int16_t>(centre.getWeek());
    orbit->dCentreTime = centreTime;
    orbit->dHalfWindow = ORBIT_HALF_WINDOW_S;
    orbit->dHalfWindow2 = ORBIT_HALF_WINDOW_S;
    return RC_OK;
}

long OrbitTableC::fitEphemeris(const POS_SAT_EPHEMERIS& e, const POS_GPS_TIME& now, OrbitT* orbit)
{
    // The age is checked before the fit, so an ephemeris outside its span costs no position
    // computations.
    long rc = POS::SAT::checkEphemerisAge(e, now);
    if (rc == RC_OK) {
        rc = fit(&ephemerisPosition, &e, now, orbit);
    }
    if (rc != RC_OK) {
        return rc;
    }
    orbit->sPrn = e.prn;
    orbit->uiSource = SOURCE_EPHEMERIS;
    orbit->sIodc = static_cast<int16_t>(e.iodc);
    orbit->sIod = e.iode;
    orbit->dClockRefTime = e.toc;
    orbit->uiClockDegree = 2;
    orbit->adClock[0] = e.af0;
    orbit->adClock[1] = e.af1;
    orbit->adClock[2] = e.af2;
    orbit->dOmegaDot = e.omega_dot;
    orbit->dDeltaN = e.delta_n;
    orbit->dM0 = e.m0;
    orbit->dSqrtA = e.sqrt_a;
    orbit->dE = e.e;
    orbit->dTgd = e.tgd;
    return RC_OK;
}

long OrbitTableC::fitAlmanac(const POS_SAT_ALM_ORBIT_DATA& a, const POS_GPS_TIME& now, OrbitT* orbit)
{
    const long rc = fit(&almanacPosition, &a, now, orbit);
    if (rc != RC_OK) {
        return rc;
    }
    orbit->sPrn = a.prn;
    orbit->uiSource = SOURCE_ALMANAC;
    orbit->dClockRefTime = a.ref_time.getMilliseconds() * 0.001;
    orbit->uiClockDegree = 0;
    orbit->adClock[0] = a.af0;
    orbit->adClock[1] = a.af1;
    orbit->dOmegaDot = a.omega_dot;
    orbit->dM0 = a.m0;
    orbit->dSqrtA = a.sqrt_a;
    orbit->dE = a.e;
    return RC_OK;
}

// Scans all the slots, as one change can alter which is earliest. The expiry is a fixed 890 s
// after the centre, so comparing centres is enough: a centre at 519890 s expires at 520780 s, 10 s
// before the window ends. If a kind has no slot, its index stays NO_INDEX and its expiry keeps an
// old value.
void OrbitTableC::refreshSchedule()
{
    m_ephIndex = NO_INDEX;
    m_almIndex = NO_INDEX;
    for (int i = 0; i < ORBIT_SLOTS; ++i) {
        const OrbitT& o = m_data.aOrbits[i];
        if (o.sPrn == 0) {
            continue;
        }
        const POS_GPS_TIME centre = orbitCentre(o);
        uint8_t& index = o.uiSource == SOURCE_EPHEMERIS ? m_ephIndex : m_almIndex;
        POS_GPS_TIME& expiry = o.uiSource == SOURCE_EPHEMERIS ? m_ephExpiry : m_almExpiry;
        if (index == NO_INDEX || centre < orbitCentre(m_data.aOrbits[index])) {
            index = static_cast<uint8_t>(i);
            expiry = centre + CENTRE_AHEAD_MS;
        }
    }
}

} // namespace POS::ORB
