#pragma once
// The real 3.3 km baseline of the test recordings (rover 3040, base 0759,
// 2005-04-02): independent reference solutions of the same files, the
// orbit refresh and the statistics the tests compare.
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"
#include "Pos/Pos_Ctl/POS_Records.h"
#include "Pos/Pos_Ctl/tests/RinexObs.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitTable.h"
#include "Pos/Pos_Orb/tests/RinexNav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace RealBaseline {

inline const std::string kDir = FS_TEST_DATA_DIR "/gnss/";

// Reference: RTKLIB 2.4.3 rnx2rtkp in DGPS mode, L1, 10 degree mask, base
// at the header position of 0759, 120 epochs, all of them DGPS solutions:
//   rnx2rtkp -p 1 -m 10 -f 1 -e -r -3976219.5082 3382372.5671 3652512.9849
//            30400920.05o 07590920.05o 30400920.05n -o dgps.pos
// Mean ECEF and the spread (population standard deviation) of north, east
// and up about that mean.
constexpr double kRefMean[3] = {-3978242.2964, 3382841.0881, 3649902.4847};
constexpr double kRefSpreadNeu[3] = {0.2807, 0.1991, 0.5654};
constexpr double kBase[3] = {-3976219.5082, 3382372.5671, 3652512.9849};

// Reference: the same program in kinematic mode on L1 and L2, 114 fixed
// epochs of 120:
//   rnx2rtkp -p 2 -f 2 -m 10 -e -r -3976219.5082 3382372.5671 3652512.9849
//            30400920.05o 07590920.05o 30400920.05n -o kin.pos
// Mean ECEF of the fixed epochs, their NEU spread 0.0043, 0.0030, 0.0100 m;
// the final static solution (-p 3) is the rover position the ambiguities
// are formed with.
constexpr double kFixedMean[3] = {-3978242.2778, 3382841.1965, 3649902.6950};
constexpr double kStaticRover[3] = {-3978242.2787, 3382841.1965, 3649902.6959};

struct Solution {
    double xyz[3];
};

// Mean ECEF and the NEU spread about it.
inline void statistics(const std::vector<Solution>& solutions, double mean[3], double spread[3])
{
    std::fill(mean, mean + 3, 0.0);
    std::fill(spread, spread + 3, 0.0);
    for (const Solution& s : solutions) {
        for (int i = 0; i < 3; ++i) {
            mean[i] += s.xyz[i] / static_cast<double>(solutions.size());
        }
    }
    POS::CAL::PosBlockT block{};
    std::memcpy(block.adXyz, mean, sizeof block.adXyz);
    POS::CAL::blockFromXyz(&block);
    for (const Solution& s : solutions) {
        const double d[3] = {s.xyz[0] - mean[0], s.xyz[1] - mean[1], s.xyz[2] - mean[2]};
        const double n = block.adRotNorth[0] * d[0] + block.adRotNorth[1] * d[1] + block.adRotNorth[2] * d[2];
        const double e = block.adRotEast[0] * d[0] + block.adRotEast[1] * d[1];
        const double u = block.adRotUp[0] * d[0] + block.adRotUp[1] * d[1] + block.adRotUp[2] * d[2];
        spread[0] += n * n;
        spread[1] += e * e;
        spread[2] += u * u;
    }
    for (int i = 0; i < 3; ++i) {
        spread[i] = std::sqrt(spread[i] / static_cast<double>(solutions.size()));
    }
}

// Fits each satellite's ephemeris nearest the epoch into the table when
// the satellite's orbit window does not cover the epoch; health by PRN-1.
inline void refreshOrbits(const std::vector<POS_SAT_EPHEMERIS>& nav, const POS_GPS_TIME& now,
                          POS::ORB::OrbitTableC* table, int16_t health[32])
{
    POS::ORB::OrbitDataT& d = table->data();
    const double t = now.getMilliseconds() * 0.001;
    for (int prn = 1; prn <= 32; ++prn) {
        const int16_t slot = d.asCurrent[prn];
        if (slot >= 0 && std::fabs(d.aOrbits[slot].dCentreTime - t) < 600.0) {
            continue;
        }
        const POS_SAT_EPHEMERIS* best = nullptr;
        for (const POS_SAT_EPHEMERIS& e : nav) {
            if (e.prn == prn && (best == nullptr || std::fabs(e.toe - t) < std::fabs(best->toe - t))) {
                best = &e;
            }
        }
        POS::ORB::OrbitT orbit{};
        if (best != nullptr && table->fitEphemeris(*best, now, &orbit) == 0) {
            d.aOrbits[prn - 1] = orbit;
            d.asCurrent[prn] = static_cast<int16_t>(prn - 1);
            health[prn - 1] = best->health;
        }
    }
}

} // namespace RealBaseline
