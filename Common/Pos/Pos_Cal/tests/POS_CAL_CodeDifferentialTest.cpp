// Code-differential rover positions on a real 3.3 km baseline, compared
// with an independent DGPS solution of the same files.
#include "Pos/Pos_Cal/CCompInfo.h"
#include "Pos/Pos_Cal/CFlags.h"
#include "Pos/Pos_Cal/CPosKalman.h"
#include "Pos/Pos_Cal/CPosRes.h"
#include "Pos/Pos_Cal/CPosUpdate.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"
#include "Pos/Pos_Ctl/tests/RinexObs.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitTable.h"
#include "Pos/Pos_Orb/tests/RinexNav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

// The macro has to expand to a string literal, because it is joined to the subdirectory at compile
// time.
const std::string kDir = FS_TEST_DATA_DIR "/gnss/";

// Reference: RTKLIB 2.4.3 rnx2rtkp in DGPS mode, L1, 10 degree mask, base
// at the header position of 0759, 120 epochs, all of them DGPS solutions:
//   rnx2rtkp -p 1 -m 10 -f 1 -e -r -3976219.5082 3382372.5671 3652512.9849
//            30400920.05o 07590920.05o 30400920.05n -o dgps.pos
// Mean ECEF and the spread (population standard deviation) of north, east
// and up about that mean.
constexpr double kRefMean[3] = {-3978242.2964, 3382841.0881, 3649902.4847};
// The order is north, east, up, the same as in the spread array of the test.
constexpr double kRefSpreadNeu[3] = {0.2807, 0.1991, 0.5654};
// These are the coordinates passed with -r in the reference run. A differential position moves
// with its base, so another value here would shift every rover solution against kRefMean.
constexpr double kBase[3] = {-3976219.5082, 3382372.5671, 3652512.9849};

// A receiver's measurement engine hands over epochs at whole 50 ms with the
// measurements taken at that time. These recordings are tagged at the
// receivers' own clock (a few ms off the second), so each code and phase is
// carried to the nominal time with its rate over the neighbouring epochs.
void alignToNominalTime(std::vector<POS_OBSERVATION>* epochs)
{
    // Rates must come from unshifted data. The epochs are rewritten in place, so without this copy
    // epoch k would see epoch k - 1 already moved to its nominal time.
    const std::vector<POS_OBSERVATION> raw = *epochs;
    // Finds the same satellite and signal in another epoch. A satellite number of 0 marks an empty
    // channel and never matches.
    const auto find = [](const POS_OBSERVATION& o, const POS_OBS_CHANNEL& c) -> const POS_OBS_CHANNEL* {
        for (const POS_OBS_CHANNEL& x : o.chan) {
            if (x.uiPrn == c.uiPrn && POS_ChannelSignal(x) == POS_ChannelSignal(c) && x.uiPrn != 0) {
                return &x;
            }
        }
        return nullptr;
    };
    for (size_t k = 0; k < raw.size(); ++k) {
        const int64_t ms = raw[k].time.getTotalMs();
        // Rounds to the nearest 50 ms: a tag of 100007 ms becomes 100000 ms and the shift is
        // -0.007 s.
        const int64_t nominal = (ms + 25) / 50 * 50;
        const double shift = (nominal - ms) * 0.001;
        POS_OBSERVATION& out = (*epochs)[k];
        out.time = POS_GPS_TIME::fromTotalMs(nominal);
        out.aux_time = out.time;
        for (POS_OBS_CHANNEL& c : out.chan) {
            if (c.uiPrn == 0) {
                continue;
            }
            // At either end of the recording the missing neighbour is replaced by the epoch
            // itself, which leaves a one-sided rate. With a single epoch the span is zero and all
            // its channels are dropped.
            const POS_OBSERVATION& before = raw[k > 0 ? k - 1 : k];
            const POS_OBSERVATION& after = raw[k + 1 < raw.size() ? k + 1 : k];
            const POS_OBS_CHANNEL* a = find(before, c);
            const POS_OBS_CHANNEL* b = find(after, c);
            const double span = (after.time.getTotalMs() - before.time.getTotalMs()) * 0.001;
            if (a == nullptr || b == nullptr || span <= 0.0) {
                c.uiPrn = 0; // no rate: the channel is left out of this epoch
                continue;
            }
            // At a range rate of -500 m/s, a shift of -0.007 s adds 3.5 m, far more than the
            // tolerance of the test.
            c.range += (b->range - a->range) / span * shift;
            c.phase += (b->phase - a->phase) / span * shift;
        }
    }
}

struct Solution {
    double xyz[3];
};

class CodeDifferentialTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip raised in SetUp keeps the test body from running, so a machine without the
        // recordings reports a skip and not a failure.
        if (!std::filesystem::exists(kDir + "30400920.05o")) {
            GTEST_SKIP() << "test data missing: " << kDir << " (FS_TEST_DATA_DIR)";
        }
    }

    // Fits each satellite's ephemeris nearest the epoch when its orbit
    // window does not cover the epoch.
    void refreshOrbits(POS::ORB::OrbitTableC& table, const std::vector<POS_SAT_EPHEMERIS>& nav,
                       const POS_GPS_TIME& now, POS::CAL::GeometrySatDataT* data)
    {
        // This is a reference into the table, and the test points satellites.pOrbits at the same
        // data, so a new orbit is visible to the next geometry update without further copying.
        POS::ORB::OrbitDataT& d = table.data();
        const double t = now.getMilliseconds() * 0.001;
        for (int prn = 1; prn <= 32; ++prn) {
            const int16_t slot = d.asCurrent[prn];
            // A slot of -1 means no orbit yet. An orbit is kept while its centre is less than ten
            // minutes from the epoch.
            if (slot >= 0 && std::fabs(d.aOrbits[slot].dCentreTime - t) < 600.0) {
                continue;
            }
            const POS_SAT_EPHEMERIS* best = nullptr;
            for (const POS_SAT_EPHEMERIS& e : nav) {
                // The strict comparison lets the earlier record in the list win when two are
                // equally near.
                if (e.prn == prn && (best == nullptr || std::fabs(e.toe - t) < std::fabs(best->toe - t))) {
                    best = &e;
                }
            }
            if (best == nullptr) {
                continue;
            }
            POS::ORB::OrbitT orbit{};
            // The fit goes into a local orbit and is copied only on success, so a failed fit
            // leaves the previous orbit and health in place.
            if (table.fitEphemeris(*best, now, &orbit) == 0) {
                // Orbits and health are indexed from 0 but asCurrent by satellite number:
                // satellite 5 uses aOrbits[4] and asHealth[4], and asCurrent[5] holds 4.
                d.aOrbits[prn - 1] = orbit;
                d.asCurrent[prn] = static_cast<int16_t>(prn - 1);
                data->asHealth[prn - 1] = best->health;
            }
        }
    }
};

TEST_F(CodeDifferentialTest, RoverPositionsAgreeWithIndependentDgps)
{
    PosTest::RinexObsFile rover = PosTest::readRinexObs(kDir + "30400920.05o", 0, 10000);
    PosTest::RinexObsFile base = PosTest::readRinexObs(kDir + "07590920.05o", 759, 10000);
    alignToNominalTime(&rover.epochs);
    alignToNominalTime(&base.epochs);
    const std::vector<POS_SAT_EPHEMERIS> nav = PosTest::readRinexNav(kDir + "30400920.05n");
    ASSERT_FALSE(rover.epochs.empty());

    CFlags flags;
    CProcControl control;
    control.setDefaults(0);
    // The steps have to be built before getSettings copies the settings out, since the solver
    // below reads its step from that copy.
    control.buildProcessingSteps(flags, 2, 2, 2, 0);
    EngineSettingsT settings;
    control.getSettings(&settings);
    // Only step 0 is run in the loop, so a plan with more steps or another observation type would
    // not be tested as intended.
    ASSERT_EQ(settings.m_sStepCount, 1);
    ASSERT_EQ(settings.m_aSteps[0].lObsType, OBS_CODE_DIFF);

    POS::CAL::EngineStationsT stations;
    POS::CAL::clearStations(&stations);
    stations.aStation[0].lType = 1;
    stations.aStation[0].lMode = OBS_CODE_DIFF;
    std::memcpy(stations.aStation[0].pos.adXyz, kBase, sizeof kBase);
    // Derives the rest of the block from the Cartesian position, so it must follow every change of
    // adXyz.
    POS::CAL::blockFromXyz(&stations.aStation[0].pos);
    // The rover starts where a reset leaves it and finds its own position.
    for (double& v : stations.aStation[1].pos.adXyz) {
        v = 1.0;
    }
    POS::CAL::blockFromXyz(&stations.aStation[1].pos);

    CPosKalman kalman;
    CPosRes res;
    CPosUpdate update;
    CCompInfo store;
    store.init(false);
    // The filter, residual statistics, record store and slot states live outside the epoch loop
    // because they carry information from one epoch to the next.
    POS::CAL::KalmanFilterT filter{};
    ASSERT_EQ(kalman.initRow(0, &filter, control.usesTropoState(0)), 0);
    res.initStats(0);

    POS::ORB::OrbitTableC table;
    for (int i = 0; i < POS::ORB::ORBIT_MAP_SIZE; ++i) {
        // Slot 0 is valid, so a zeroed map would make every satellite appear to own the first
        // orbit. -1 marks the entry as empty.
        table.data().asCurrent[i] = table.data().asPrevious[i] = -1;
    }
    POS::CAL::GeometrySatDataT satellites{};
    satellites.pOrbits = &table.data();
    for (int16_t& h : satellites.asHealth) {
        // A healthy GPS satellite broadcasts 0, so an unknown health needs another value until
        // refreshOrbits stores one.
        h = -1;
    }

    POS::CTL::SlotStateT slots[2];
    POS::CTL::initSlotState(&slots[0]);
    POS::CTL::initSlotState(&slots[1]);
    std::vector<Solution> solutions;
    size_t b = 0;
    for (const POS_OBSERVATION& r : rover.epochs) {
        // Both recordings run forward in time, so b never has to go back. The exact comparison
        // works because both were aligned to whole 50 ms: tags of 998 and 1003 ms both become 1000
        // ms.
        while (b < base.epochs.size() && base.epochs[b].time.getTotalMs() < r.time.getTotalMs()) {
            ++b;
        }
        // A rover epoch without a base epoch at the same time cannot be differenced and is passed
        // over.
        if (b == base.epochs.size() || base.epochs[b].time.getTotalMs() != r.time.getTotalMs()) {
            continue;
        }
        POS::CTL::StationObsT obs[2];
        POS::CTL::ObsFrameT frame;
        POS::CTL::observationToStation(&slots[0], base.epochs[b], false, &obs[0], &frame);
        POS::CTL::observationToStation(&slots[1], r, false, &obs[1], &frame);
        refreshOrbits(table, nav, r.time, &satellites);

        bool force = false;
        int16_t rc = 0;
        // The rover starts near the centre of the Earth, so its first solutions move it far. Each
        // POS_REESTABLISHED asks for another round with geometry recomputed from the new position,
        // up to eleven rounds. An epoch still moving after that adds no solution and fails the
        // count below.
        for (int repeat = 0; repeat <= 10; ++repeat) {
            ASSERT_EQ(POS::CAL::updateGeometry(satellites, settings, &stations, obs, 2, settings.m_lCorrectionMode,
                                               force, false, 1, nullptr),
                      0);
            BaselineInputT in{obs, &settings, &stations, &filter, nullptr, 0, 2, false, 0, nullptr, nullptr};
            rc = update.solveBaseline(in, &settings.m_aSteps[0], 0, res, store, kalman.covarianceArea());
            if (rc != POS_REESTABLISHED) {
                break;
            }
            // Forces the next updateGeometry to recompute although the epoch time has not changed.
            force = true;
        }
        if (rc == 0 || rc == POS_HEIGHT_AIDED) {
            CompInfoRecT record;
            store.getRecord(&record, 2);
            solutions.push_back({{record.adXyz[0], record.adXyz[1], record.adXyz[2]}});
        }
    }
    EXPECT_EQ(stations.aStation[1].lMode, OBS_CODE_DIFF);
    // The independent solution rejects no epoch; neither does the engine.
    ASSERT_EQ(solutions.size(), 120u);

    double mean[3] = {};
    for (const Solution& s : solutions) {
        for (int i = 0; i < 3; ++i) {
            mean[i] += s.xyz[i] / static_cast<double>(solutions.size());
        }
    }
    // The local axes are taken at the mean position, as the reference spread is also measured
    // about its own mean.
    POS::CAL::PosBlockT block{};
    std::memcpy(block.adXyz, mean, sizeof mean);
    POS::CAL::blockFromXyz(&block);
    double spread[3] = {};
    for (const Solution& s : solutions) {
        const double d[3] = {s.xyz[0] - mean[0], s.xyz[1] - mean[1], s.xyz[2] - mean[2]};
        const double n = block.adRotNorth[0] * d[0] + block.adRotNorth[1] * d[1] + block.adRotNorth[2] * d[2];
        // The east axis is parallel to the equatorial plane and has no z component, hence two
        // terms instead of three.
        const double e = block.adRotEast[0] * d[0] + block.adRotEast[1] * d[1];
        const double u = block.adRotUp[0] * d[0] + block.adRotUp[1] * d[1] + block.adRotUp[2] * d[2];
        spread[0] += n * n;
        spread[1] += e * e;
        spread[2] += u * u;
    }
    for (int i = 0; i < 3; ++i) {
        // Divides by the number of solutions, not by one less, to match the population deviation
        // of the reference.
        spread[i] = std::sqrt(spread[i] / static_cast<double>(solutions.size()));
        std::printf("ECEF axis %d: mean %.4f (ref %.4f); NEU axis %d spread %.4f (ref %.4f)\n", i, mean[i], kRefMean[i], i, spread[i],
                    kRefSpreadNeu[i]);
        // Index i means X, Y, Z for the mean but north, east, up for the spread. Both are held to
        // 0.15 m.
        EXPECT_NEAR(mean[i], kRefMean[i], 0.15) << "axis " << i;
        EXPECT_NEAR(spread[i], kRefSpreadNeu[i], 0.15) << "axis " << i;
    }
}

} // namespace
