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

// Both stations' recordings below `dataDir` carried to their nominal
// epochs, and the broadcast ephemerides; false when one of the recordings
// is not there.
inline bool loadFrom(const std::filesystem::path& dataDir, PosTest::RinexObsFile* rover, PosTest::RinexObsFile* base,
                     std::vector<POS_SAT_EPHEMERIS>* nav)
{
    for (const char* name : {kRoverFile, kBaseFile, kNavFile}) {
        std::error_code ec;
        if (!std::filesystem::exists(dataDir / name, ec)) {
            return false;
        }
    }
    *rover = PosTest::readRinexObs((dataDir / kRoverFile).string(), 0, 10000);
    *base = PosTest::readRinexObs((dataDir / kBaseFile).string(), kBaseStation, 10000);
    PosTest::alignToNominalTime(&rover->epochs);
    PosTest::alignToNominalTime(&base->epochs);
    *nav = PosTest::readRinexNav((dataDir / kNavFile).string());
    return true;
}

// The same from the shared data folder.
inline bool load(PosTest::RinexObsFile* rover, PosTest::RinexObsFile* base, std::vector<POS_SAT_EPHEMERIS>* nav)
{
    return loadFrom(TestSupport::dataDir(), rover, base, nav);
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

// The kinematic solution epoch by epoch (seconds after the first epoch,
// 1316/518400; ECEF; Q: 1 fixed, 2 float); 114 of 120 epochs fixed, the
// first at the first epoch. Run time 0.085 s for the 120 epochs.
struct KinematicEpochT {
    int seconds;
    double xyz[3];
    int q;
};
inline constexpr KinematicEpochT kKinematic[] = {
    {0, {-3978242.2831, 3382841.1978, 3649902.7000}, 1},
    {30, {-3978242.2852, 3382841.2031, 3649902.7044}, 1},
    {60, {-3978242.2833, 3382841.2010, 3649902.7043}, 1},
    {90, {-3978242.2778, 3382841.1940, 3649902.6994}, 1},
    {120, {-3978242.2786, 3382841.2008, 3649902.6968}, 1},
    {150, {-3978242.2811, 3382841.2012, 3649902.6994}, 1},
    {180, {-3978242.2726, 3382841.1915, 3649902.6936}, 1},
    {210, {-3978242.2701, 3382841.1869, 3649902.6925}, 1},
    {240, {-3978242.2743, 3382841.1894, 3649902.6911}, 1},
    {270, {-3978242.2796, 3382841.2034, 3649902.6988}, 1},
    {300, {-3978242.2809, 3382841.1989, 3649902.6931}, 1},
    {330, {-3978242.2790, 3382841.1928, 3649902.6878}, 1},
    {360, {-3978242.2845, 3382841.1991, 3649902.6926}, 1},
    {390, {-3978242.2836, 3382841.1986, 3649902.6945}, 1},
    {420, {-3978242.2798, 3382841.1915, 3649902.6940}, 1},
    {450, {-3978242.2790, 3382841.1906, 3649902.6928}, 1},
    {480, {-3978242.2810, 3382841.1958, 3649902.6951}, 1},
    {510, {-3978242.2822, 3382841.1928, 3649902.6974}, 1},
    {540, {-3978242.2785, 3382841.1944, 3649902.6990}, 1},
    {570, {-3978242.2916, 3382841.2141, 3649902.7094}, 1},
    {600, {-3978242.2805, 3382841.1998, 3649902.6979}, 1},
    {630, {-3978242.2837, 3382841.1985, 3649902.7000}, 1},
    {660, {-3978242.2835, 3382841.2015, 3649902.6993}, 1},
    {690, {-3978242.2857, 3382841.2067, 3649902.6990}, 1},
    {720, {-3978242.2777, 3382841.1973, 3649902.6936}, 1},
    {750, {-3978242.2832, 3382841.2047, 3649902.6972}, 1},
    {780, {-3978242.2788, 3382841.1981, 3649902.6913}, 1},
    {810, {-3978242.2828, 3382841.1968, 3649902.6931}, 1},
    {840, {-3978242.2747, 3382841.1895, 3649902.6882}, 1},
    {870, {-3978242.2804, 3382841.1985, 3649902.6925}, 1},
    {900, {-3978242.2750, 3382841.1958, 3649902.6940}, 1},
    {930, {-3978242.2789, 3382841.1967, 3649902.6955}, 1},
    {960, {-3978242.2806, 3382841.2012, 3649902.6980}, 1},
    {990, {-3978242.2771, 3382841.1969, 3649902.6951}, 1},
    {1020, {-3978242.2763, 3382841.1957, 3649902.6931}, 1},
    {1050, {-3978242.2741, 3382841.1942, 3649902.6960}, 1},
    {1080, {-3978242.2720, 3382841.1958, 3649902.6896}, 1},
    {1110, {-3978242.2806, 3382841.2021, 3649902.6989}, 1},
    {1140, {-3978242.2715, 3382841.1956, 3649902.6941}, 1},
    {1170, {-3978242.2719, 3382841.1950, 3649902.6937}, 1},
    {1200, {-3978242.2681, 3382841.1905, 3649902.6879}, 1},
    {1230, {-3978242.2727, 3382841.1942, 3649902.6897}, 1},
    {1260, {-3978242.2749, 3382841.1987, 3649902.6902}, 1},
    {1290, {-3978242.2733, 3382841.1934, 3649902.6833}, 1},
    {1320, {-3978242.2679, 3382841.1868, 3649902.6829}, 1},
    {1350, {-3978242.2729, 3382841.1904, 3649902.6884}, 1},
    {1380, {-3978242.2686, 3382841.1902, 3649902.6825}, 1},
    {1410, {-3978242.2682, 3382841.1882, 3649902.6833}, 1},
    {1440, {-3978242.2735, 3382841.2006, 3649902.6855}, 1},
    {1470, {-3978242.2663, 3382841.1935, 3649902.6795}, 1},
    {1500, {-3978242.2660, 3382841.1888, 3649902.6813}, 1},
    {1530, {-3978242.2635, 3382841.1879, 3649902.6792}, 1},
    {1560, {-3978242.2653, 3382841.1928, 3649902.6806}, 1},
    {1590, {-3978242.2621, 3382841.1939, 3649902.6812}, 1},
    {1620, {-3978242.2608, 3382841.1892, 3649902.6756}, 1},
    {1650, {-3978242.2578, 3382841.1852, 3649902.6750}, 1},
    {1680, {-3978242.2648, 3382841.1891, 3649902.6780}, 1},
    {1710, {-3978242.3937, 3382841.0934, 3649902.6292}, 2},
    {1740, {-3978242.3945, 3382841.0994, 3649902.6307}, 2},
    {1770, {-3978242.3959, 3382841.0959, 3649902.6279}, 2},
    {1800, {-3978242.2750, 3382841.1977, 3649902.6935}, 1},
    {1830, {-3978242.2794, 3382841.1997, 3649902.7014}, 1},
    {1860, {-3978242.2719, 3382841.1959, 3649902.6969}, 1},
    {1890, {-3978242.2793, 3382841.1983, 3649902.7009}, 1},
    {1920, {-3978242.2855, 3382841.2103, 3649902.7018}, 1},
    {1950, {-3978242.2785, 3382841.1989, 3649902.6963}, 1},
    {1980, {-3978242.2732, 3382841.1939, 3649902.6970}, 1},
    {2010, {-3978242.2737, 3382841.1981, 3649902.6905}, 1},
    {2040, {-3978242.2742, 3382841.1913, 3649902.6864}, 1},
    {2070, {-3978242.2802, 3382841.1993, 3649902.6926}, 1},
    {2100, {-3978242.2762, 3382841.1974, 3649902.6904}, 1},
    {2130, {-3978242.2861, 3382841.2043, 3649902.7031}, 1},
    {2160, {-3978242.2739, 3382841.1995, 3649902.6889}, 1},
    {2190, {-3978242.2826, 3382841.2047, 3649902.7005}, 1},
    {2220, {-3978242.2775, 3382841.1967, 3649902.6941}, 1},
    {2250, {-3978242.2801, 3382841.1986, 3649902.7006}, 1},
    {2280, {-3978242.2788, 3382841.1995, 3649902.7006}, 1},
    {2310, {-3978242.2769, 3382841.1998, 3649902.7006}, 1},
    {2340, {-3978242.2793, 3382841.1957, 3649902.7016}, 1},
    {2370, {-3978242.2794, 3382841.1962, 3649902.7035}, 1},
    {2400, {-3978242.2819, 3382841.1984, 3649902.6972}, 1},
    {2430, {-3978242.2759, 3382841.1986, 3649902.6929}, 1},
    {2460, {-3978242.2809, 3382841.2013, 3649902.7041}, 1},
    {2490, {-3978242.2819, 3382841.2002, 3649902.7014}, 1},
    {2520, {-3978242.2743, 3382841.1920, 3649902.7000}, 1},
    {2550, {-3978242.2761, 3382841.1960, 3649902.7042}, 1},
    {2580, {-3978242.2790, 3382841.1947, 3649902.7059}, 1},
    {2610, {-3978242.2800, 3382841.1933, 3649902.7099}, 1},
    {2640, {-3978242.2780, 3382841.1967, 3649902.7039}, 1},
    {2670, {-3978242.2754, 3382841.1910, 3649902.6940}, 1},
    {2700, {-3978242.2774, 3382841.1982, 3649902.6974}, 1},
    {2730, {-3978242.2863, 3382841.2022, 3649902.7036}, 1},
    {2760, {-3978242.2860, 3382841.2014, 3649902.6997}, 1},
    {2790, {-3978242.2883, 3382841.2057, 3649902.7016}, 1},
    {2820, {-3978242.2918, 3382841.2021, 3649902.7032}, 1},
    {2850, {-3978242.2853, 3382841.1960, 3649902.6982}, 1},
    {2880, {-3978242.2829, 3382841.1916, 3649902.6974}, 1},
    {2910, {-3978242.2887, 3382841.1977, 3649902.7075}, 1},
    {2940, {-3978242.2804, 3382841.1967, 3649902.6925}, 1},
    {2970, {-3978242.2853, 3382841.1959, 3649902.7017}, 1},
    {3000, {-3978242.2848, 3382841.1974, 3649902.6999}, 1},
    {3030, {-3978242.2859, 3382841.1974, 3649902.7040}, 1},
    {3060, {-3978242.2808, 3382841.1944, 3649902.6977}, 1},
    {3090, {-3978242.2792, 3382841.1956, 3649902.7076}, 1},
    {3120, {-3978242.2790, 3382841.1991, 3649902.7076}, 1},
    {3150, {-3978242.2845, 3382841.2009, 3649902.7169}, 1},
    {3180, {-3978242.2811, 3382841.2009, 3649902.7081}, 1},
    {3210, {-3978242.3288, 3382841.1563, 3649902.6686}, 2},
    {3240, {-3978242.3244, 3382841.1527, 3649902.6602}, 2},
    {3270, {-3978242.3286, 3382841.1532, 3649902.6627}, 2},
    {3300, {-3978242.2783, 3382841.1955, 3649902.6922}, 1},
    {3330, {-3978242.2714, 3382841.1913, 3649902.6823}, 1},
    {3360, {-3978242.2714, 3382841.1882, 3649902.6943}, 1},
    {3390, {-3978242.2761, 3382841.1892, 3649902.6864}, 1},
    {3420, {-3978242.2751, 3382841.1879, 3649902.6895}, 1},
    {3450, {-3978242.2756, 3382841.1959, 3649902.6857}, 1},
    {3480, {-3978242.2877, 3382841.2000, 3649902.6935}, 1},
    {3510, {-3978242.2814, 3382841.1950, 3649902.6921}, 1},
    {3540, {-3978242.2797, 3382841.1941, 3649902.6840}, 1},
    {3570, {-3978242.2806, 3382841.1972, 3649902.6858}, 1},
};

// The rover's true position `ms` after the first epoch, as the engine's
// fixed positions are held against it: the kinematic solution where it
// fixed, the static one where it stayed float; null when no epoch of the
// recording lies there.
inline const double* roverTruth(int64_t ms)
{
    for (const KinematicEpochT& e : kKinematic) {
        if (e.seconds * int64_t{1000} == ms) {
            return e.q == 1 ? e.xyz : kStaticRover;
        }
    }
    return nullptr;
}

// The epochs the kinematic solution fixed.
inline int kinematicFixedEpochs()
{
    int fixed = 0;
    for (const KinematicEpochT& e : kKinematic) {
        fixed += e.q == 1 ? 1 : 0;
    }
    return fixed;
}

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
