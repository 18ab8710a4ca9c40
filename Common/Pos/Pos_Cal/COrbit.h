#pragma once
// Satellite position, velocity, clock and ranges from the polynomial orbit
// records of the orbit table.
#include <cstdint>

namespace POS::ORB {
struct OrbitT;
}

struct SatStateT {
    double adPos[3];
    double adVel[3];
    double adAcc[3];
    double adJerk[3];
    double dClock;      // s, relativistic term included
    double dClockRate;  // s/s
    double dClockAcc;   // s/s^2
    double dGroupDelay; // m
};

struct RangeT {
    double dRange;
    double dRate;
    double dAcc;
};

struct LineOfSightT {
    double adUnit[3]; // satellite to station
    double adRate[3];
};

class COrbit {
public:
    enum : uint16_t { STATE_OUTSIDE_WINDOW = 0x01, STATE_OTHER_WEEK = 0x02 };

    virtual ~COrbit() = default;

    uint16_t satelliteState(uint16_t week, double secondsOfWeek, const POS::ORB::OrbitT& orbit, SatStateT* state,
                            int16_t* iodc) const;
    // 0 when the satellite has no record in the map.
    double satelliteClock(double secondsOfWeek, int prn, const POS::ORB::OrbitT* slots, const int16_t* map) const;
    void rangeAndLos(const double station[3], const SatStateT& satellite, RangeT* range, LineOfSightT* los) const;
};
