#pragma once
// The real 3.3 km baseline of the test recordings (rover 3040, base 0759,
// 2005-04-02): independent reference solutions of the same files, the
// orbit refresh and the statistics the tests compare.
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"
#include "Pos/Pos_Ctl/POS_Records.h"
#include "Pos/Pos_Ctl/tests/RinexObs.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitTable.h"
#include "Pos/Pos_Orb/tests/RinexNav.h"
#include "TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace RealBaseline {

// The recordings, below the shared data folder.
inline constexpr const char* kRoverFile = "gnss/30400920.05o";
inline constexpr const char* kBaseFile = "gnss/07590920.05o";
inline constexpr const char* kNavFile = "gnss/30400920.05n";
constexpr uint32_t kBaseStation = 759;

// Skips the running test when one of the recordings is not there.
#define REAL_BASELINE_REQUIRE_DATA()                 \
    do {                                             \
        TS_REQUIRE_DATA(::RealBaseline::kRoverFile); \
        TS_REQUIRE_DATA(::RealBaseline::kBaseFile);  \
        TS_REQUIRE_DATA(::RealBaseline::kNavFile);   \
    } while (0)

// Both stations' recordings carried to their nominal epochs, and the
// broadcast ephemerides; false when the recordings are not there.
inline bool load(PosTest::RinexObsFile* rover, PosTest::RinexObsFile* base, std::vector<POS_SAT_EPHEMERIS>* nav)
{
    for (const char* name : {kRoverFile, kBaseFile, kNavFile}) {
        if (!TestSupport::dataPresent(name)) {
            return false;
        }
    }
    *rover = PosTest::readRinexObs(TestSupport::dataPath(kRoverFile).string(), 0, 10000);
    *base = PosTest::readRinexObs(TestSupport::dataPath(kBaseFile).string(), kBaseStation, 10000);
    PosTest::alignToNominalTime(&rover->epochs);
    PosTest::alignToNominalTime(&base->epochs);
    *nav = PosTest::readRinexNav(TestSupport::dataPath(kNavFile).string());
    return true;
}

// Reference: RTKLIB 2.4.3 rnx2rtkp in DGPS mode, L1, 10 degree mask, base
// at the header position of 0759, 120 epochs, all of them DGPS solutions:
//   rnx2rtkp -p 1 -m 10 -f 1 -e -r -3976219.5082 3382372.5671 3652512.9849
//            30400920.05o 07590920.05o 30400920.05n -o dgps.pos
// Mean ECEF and the spread (population standard deviation) of north, east
// and up about that mean.
constexpr double kRefMean[3] = {-3978242.2964, 3382841.0881, 3649902.4847};
constexpr double kRefSpreadNeu[3] = {0.2807, 0.1991, 0.5654};
// The base's header position, taken as its L1 phase centre.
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

// North, east, up of the ECEF difference `d` at `origin`.
inline void toNeu(const double origin[3], const double d[3], double neu[3])
{
    POS::CAL::PosBlockT block{};
    std::memcpy(block.adXyz, origin, sizeof block.adXyz);
    POS::CAL::blockFromXyz(&block);
    neu[0] = block.adRotNorth[0] * d[0] + block.adRotNorth[1] * d[1] + block.adRotNorth[2] * d[2];
    neu[1] = block.adRotEast[0] * d[0] + block.adRotEast[1] * d[1];
    neu[2] = block.adRotUp[0] * d[0] + block.adRotUp[1] * d[1] + block.adRotUp[2] * d[2];
}

// Mean ECEF and the NEU spread about it, of anything with an `xyz`.
template <class Point>
void statistics(const std::vector<Point>& points, double mean[3], double spread[3])
{
    std::fill(mean, mean + 3, 0.0);
    std::fill(spread, spread + 3, 0.0);
    for (const Point& p : points) {
        for (int i = 0; i < 3; ++i) {
            mean[i] += p.xyz[i] / static_cast<double>(points.size());
        }
    }
    for (const Point& p : points) {
        const double d[3] = {p.xyz[0] - mean[0], p.xyz[1] - mean[1], p.xyz[2] - mean[2]};
        double neu[3];
        toNeu(mean, d, neu);
        for (int i = 0; i < 3; ++i) {
            spread[i] += neu[i] * neu[i];
        }
    }
    for (int i = 0; i < 3; ++i) {
        spread[i] = std::sqrt(spread[i] / static_cast<double>(points.size()));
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

// Each rover epoch with the base epoch of its time, in time order: both
// converted to engine stations (base 0, rover 1; station 2 is room for the
// reference output copy) and the orbits refreshed for the epoch. `epoch`
// gets the rover epoch's index.
inline void forEachPair(const PosTest::RinexObsFile& rover, const PosTest::RinexObsFile& base,
                        const std::vector<POS_SAT_EPHEMERIS>& nav, POS::ORB::OrbitTableC* table, int16_t health[32],
                        const std::function<void(size_t, POS::CTL::StationObsT*)>& epoch)
{
    POS::CTL::SlotStateT slots[2];
    POS::CTL::initSlotState(&slots[0]);
    POS::CTL::initSlotState(&slots[1]);
    size_t b = 0;
    for (size_t k = 0; k < rover.epochs.size(); ++k) {
        const POS_OBSERVATION& r = rover.epochs[k];
        while (b < base.epochs.size() && base.epochs[b].time.getTotalMs() < r.time.getTotalMs()) {
            ++b;
        }
        if (b == base.epochs.size() || base.epochs[b].time.getTotalMs() != r.time.getTotalMs()) {
            continue;
        }
        POS::CTL::StationObsT obs[3];
        POS::CTL::ObsFrameT frame;
        POS::CTL::observationToStation(&slots[0], base.epochs[b], false, &obs[0], &frame);
        POS::CTL::observationToStation(&slots[1], r, false, &obs[1], &frame);
        refreshOrbits(nav, r.time, table, health);
        epoch(k, obs);
    }
}

} // namespace RealBaseline
