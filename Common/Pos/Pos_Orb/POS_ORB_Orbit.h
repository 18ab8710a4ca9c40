#pragma once
// Polynomial orbit records of the orbit table and the satellite data the
// engine borrows under the table's read lock.
#include <cstdint>

namespace POS::ORB {

constexpr int ORBIT_DEGREE = 7;
constexpr int ORBIT_COEFFICIENTS = ORBIT_DEGREE + 1;
constexpr int ORBIT_SLOTS = 64; // PRN-1: current orbit; PRN+31: previous ephemeris orbit
constexpr int ORBIT_MAP_SIZE = 33;
constexpr double ORBIT_HALF_WINDOW_S = 900.0;

enum OrbitSourceT : uint8_t { SOURCE_EPHEMERIS = 0, SOURCE_ALMANAC = 1 };

// All zero: empty slot.
struct OrbitT {
    int16_t sPrn;
    uint8_t uiSource;
    uint8_t uiDegree;
    int16_t sIodc;
    int16_t sIod;
    int16_t sCentreWeek;
    double dCentreTime;
    double dHalfWindow;
    double dHalfWindow2;
    double adCoeff[3][ORBIT_COEFFICIENTS]; // X, Y, Z; coefficient k multiplies (t - centre)^k
    double dClockRefTime;
    uint8_t uiClockDegree;
    double adClock[3]; // af0, af1, af2
    double adSpare[5];
    double dOmegaDot;
    double dDeltaN;
    double dM0;
    double dSqrtA;
    double dE;
    double dTgd;
    double dSpare;
};

// The broadcast model data read with the almanac.
struct OrbitAlmanacDataT {
    uint8_t uiValid;
    int16_t sWeek;
    double dTimeOfWeek;
    double adAlpha[4];
    double adBeta[4];
};

struct OrbitDataT {
    OrbitT aOrbits[ORBIT_SLOTS];
    int16_t asCurrent[ORBIT_MAP_SIZE];  // by PRN: slot or -1
    int16_t asPrevious[ORBIT_MAP_SIZE]; // by PRN: slot or -1
    OrbitAlmanacDataT almanac;
};

} // namespace POS::ORB
