/*
 * Evaluates satellite orbits stored as polynomials around a centre time and turns them into ranges
 * for a station. satelliteState yields position, its derivatives and clock terms, which
 * rangeAndLos then combines with the station's coordinates. satelliteClock is a shorter path that
 * reads only the clock polynomial through a satellite-to-slot map. The class keeps no state
 * between calls.
 */
#include "Pos/Pos_Cal/COrbit.h"

#include "Pos/Pos_Orb/POS_ORB_Orbit.h"

#include <cmath>

namespace {
constexpr double ORBIT_SPEED_OF_LIGHT = 299792458.0;
constexpr double SQRT_MU = 19964981.84322;
constexpr double RELATIVITY = 4.442809305e-10;
constexpr double TWO_OVER_C2 = 2.2253001121e-17;
constexpr double EARTH_ROTATION_OVER_C = 2.432387742e-13;
constexpr double HALF_WEEK = 302400.0;
constexpr double WEEK = 604800.0;

// Corrects by one week at most. A time of 100 against a reference of 604700 gives -604600, which
// becomes 200 seconds.
double orbitWrapHalfWeek(double dt)
{
    if (dt < -HALF_WEEK) {
        return dt + WEEK;
    }
    if (dt > HALF_WEEK) {
        return dt - WEEK;
    }
    return dt;
}

double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
} // namespace

uint16_t COrbit::satelliteState(uint16_t week, double secondsOfWeek, const POS::ORB::OrbitT& orbit, SatStateT* state,
                                int16_t* iodc) const
{
    uint16_t status = 0;
    double t = secondsOfWeek;
    if (week != static_cast<uint16_t>(orbit.sCentreWeek)) {
        // Times are seconds of the orbit's own week. Second 100 of the following week becomes
        // 604900, so the difference to the centre time stays continuous.
        t += (static_cast<int>(week) - static_cast<int>(static_cast<uint16_t>(orbit.sCentreWeek))) * WEEK;
        status |= STATE_OTHER_WEEK;
    }
    const double tau = t - orbit.dCentreTime;
    // Allows 600 seconds beyond the window; a half window of 7200 is flagged from 7800 on. The
    // status only informs: the state is still computed.
    if (std::fabs(tau) > orbit.dHalfWindow + 600.0) {
        status |= STATE_OUTSIDE_WINDOW;
    }

    *state = SatStateT{};
    for (int c = 0; c < 3; ++c) {
        double p = 0.0;
        double v = 0.0;
        double a = 0.0;
        double j = 0.0;
        // Horner's scheme from the highest coefficient down, with each derivative skipping the
        // terms it loses. For degree 2 this gives p = c0 + c1 tau + c2 tau^2, v = c1 + 2 c2 tau
        // and a = 2 c2.
        for (int k = orbit.uiDegree; k >= 0; --k) {
            const double ck = orbit.adCoeff[c][k];
            p = p * tau + ck;
            if (k > 0) {
                v = v * tau + k * ck;
            }
            if (k > 1) {
                a = a * tau + k * (k - 1) * ck;
            }
            if (k > 2) {
                j = j * tau + k * (k - 1) * (k - 2) * ck;
            }
        }
        state->adPos[c] = p;
        state->adVel[c] = v;
        state->adAcc[c] = a;
        state->adJerk[c] = j;
    }

    const double dtc = orbitWrapHalfWeek(t - orbit.dClockRefTime);
    for (int k = orbit.uiClockDegree; k >= 0; --k) {
        const double af = orbit.adClock[k];
        state->dClock = state->dClock * dtc + af;
        state->dClockRate = state->dClockRate * dtc + k * af;
        state->dClockAcc = state->dClockAcc * dtc + k * (k - 1) * af;
    }

    const double sqrtA = orbit.dSqrtA;
    // Relativistic clock term from the orbit's eccentricity, with two iterations of Kepler's
    // equation, enough for nearly circular orbits. An eccentricity of 0.01 and a root of 5153.7
    // give at most 23 ns, about 6.9 m. A zero root would divide by zero and skips the term.
    if (sqrtA > 0.0) {
        const double m = dtc * (SQRT_MU / (sqrtA * sqrtA * sqrtA) + orbit.dDeltaN) + orbit.dM0;
        const double e1 = m + orbit.dE * std::sin(m);
        const double e2 = m + orbit.dE * std::sin(e1);
        state->dClock -= RELATIVITY * orbit.dE * sqrtA * std::sin(e2);
    }
    state->dClockRate -= TWO_OVER_C2 * (dot(state->adPos, state->adAcc) + dot(state->adVel, state->adVel));
    state->dGroupDelay = orbit.dTgd * ORBIT_SPEED_OF_LIGHT;
    if (iodc != nullptr) {
        *iodc = orbit.sIodc;
    }
    return status;
}

double COrbit::satelliteClock(double secondsOfWeek, int prn, const POS::ORB::OrbitT* slots, const int16_t* map) const
{
    // The satellite number is checked before it indexes the map. An unmapped satellite gives 0.0,
    // which callers cannot tell from a true zero offset.
    if (prn < 1 || prn >= POS::ORB::ORBIT_MAP_SIZE || map[prn] < 0 || map[prn] >= POS::ORB::ORBIT_SLOTS) {
        return 0.0;
    }
    const POS::ORB::OrbitT& orbit = slots[map[prn]];
    const double dtc = orbitWrapHalfWeek(secondsOfWeek - orbit.dClockRefTime);
    double clock = 0.0;
    for (int k = orbit.uiClockDegree; k >= 0; --k) {
        clock = clock * dtc + orbit.adClock[k];
    }
    return clock;
}

void COrbit::rangeAndLos(const double station[3], const SatStateT& s, RangeT* range, LineOfSightT* los) const
{
    const double d0[3] = {s.adPos[0] - station[0], s.adPos[1] - station[1], s.adPos[2] - station[2]};
    // The Earth turns while the signal travels, so the satellite is rotated by that angle: about
    // 5.4e-6 rad for 22000 km, over 100 m at orbit height.
    const double theta = std::sqrt(dot(d0, d0)) * EARTH_ROTATION_OVER_C;
    const double f = std::sin(theta);
    const double g = std::sqrt(1.0 - f * f);
    const double rotated[3] = {s.adPos[0] * g + s.adPos[1] * f, s.adPos[1] * g - s.adPos[0] * f, s.adPos[2]};
    // Points from satellite to station, so the unit vector is directly the derivative of the range
    // with respect to the station's position.
    const double d[3] = {station[0] - rotated[0], station[1] - rotated[1], station[2] - rotated[2]};
    const double rho = std::sqrt(dot(d, d));
    double u[3] = {0.0, 0.0, 0.0};
    if (rho > 0.0) {
        u[0] = d[0] / rho;
        u[1] = d[1] / rho;
        u[2] = d[2] / rho;
    }
    const double* v = s.adVel;
    range->dRange = rho - ORBIT_SPEED_OF_LIGHT * s.dClock;
    range->dRate = -((u[0] - f * u[1]) * v[0] + (u[1] + f * u[0]) * v[1] + u[2] * v[2]) - ORBIT_SPEED_OF_LIGHT * s.dClockRate;
    const double vu = dot(v, u);
    // The last term is the range curvature caused by motion across the line of sight; it is left
    // out at zero distance.
    range->dAcc = -dot(s.adAcc, u) - ORBIT_SPEED_OF_LIGHT * s.dClockAcc + (rho > 0.0 ? (dot(v, v) - vu * vu) / rho : 0.0);
    for (int i = 0; i < 3; ++i) {
        los->adUnit[i] = u[i];
        los->adRate[i] = rho > 0.0 ? -v[i] / rho - (range->dRange != 0.0 ? range->dRate / range->dRange : 0.0) * u[i]
                                   : 0.0;
    }
}
