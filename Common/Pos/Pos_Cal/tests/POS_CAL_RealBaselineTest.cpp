// Rover positions on a real 3.3 km baseline, code-differential and with
// carrier phases, compared with independent solutions of the same files.
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Cal/CCompInfo.h"
#include "Pos/Pos_Cal/CElevAzimuth.h"
#include "Pos/Pos_Cal/CFlags.h"
#include "Pos/Pos_Cal/CIOAmbs.h"
#include "Pos/Pos_Cal/CInitStaInfo.h"
#include "Pos/Pos_Cal/CPosition.h"
#include "Pos/Pos_Cal/CRtcmMsg.h"
#include "Pos/Pos_Cal/CTimeManagement.h"
#include "Pos/Pos_Cal/CTimeTag.h"
#include "Pos/Pos_Cal/CPosKalman.h"
#include "Pos/Pos_Cal/CPosRes.h"
#include "Pos/Pos_Cal/CPosUpdate.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using namespace RealBaseline;

class RealBaselineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REAL_BASELINE_REQUIRE_DATA();
        ASSERT_TRUE(load(&m_rover, &m_base, &m_nav));
        ASSERT_EQ(m_rover.epochs.size(), 120u);

        POS::CAL::clearStations(&m_stations);
        m_stations.aStation[0].lType = 1;
        m_stations.aStation[0].lMode = OBS_CODE_DIFF;
        std::memcpy(m_stations.aStation[0].pos.adXyz, kBase, sizeof kBase);
        POS::CAL::blockFromXyz(&m_stations.aStation[0].pos);
        ASSERT_EQ(m_store.init(false), 0);
        m_satellites.pOrbits = &m_table.data();
        for (int16_t& h : m_satellites.asHealth) {
            h = -1;
        }
    }

    // The recordings' epoch pairs, with the fixture's orbits.
    void forEachPair(const std::function<void(POS::CTL::StationObsT* obs)>& epoch)
    {
        RealBaseline::forEachPair(m_rover, m_base, m_nav, &m_table, m_satellites.asHealth,
                                  [&](size_t, POS::CTL::StationObsT* obs) { epoch(obs); });
    }

    // A position component of a fresh engine object with the base at its
    // known position.
    static void setUpComponent(CCalEngine* engine, int32_t procMode)
    {
        ASSERT_EQ(engine->position.init(nullptr), 0);
        engine->general.buildProcessingSteps(2, 2, procMode, 0);
        POS::CAL::PosBlockT base{};
        std::memcpy(base.adXyz, kBase, sizeof kBase);
        POS::CAL::blockFromXyz(&base);
        engine->general.setStationPosition(0, base.adGeo, nullptr, nullptr);
    }

    // Both stations' epochs through the observation conversion, the
    // geometry and the first processing step, repeated while the step
    // re-establishes the rover; `beforeSolve` sees each epoch's stations.
    std::vector<Solution> run(int32_t procMode, const std::function<void(POS::CTL::StationObsT*)>& beforeSolve,
                              std::vector<CompInfoRecT>* records = nullptr)
    {
        m_control.setDefaults(0);
        m_control.buildProcessingSteps(2, 2, procMode, 0);
        EngineSettingsT settings;
        m_control.getSettings(&settings);
        EXPECT_EQ(settings.m_sStepCount, 1);
        CPosKalman& kalman = m_engine->position;
        CPosRes& res = m_engine->position;
        CPosUpdate& update = m_engine->position;
        POS::CAL::KalmanFilterT filter{};
        EXPECT_EQ(kalman.initRow(0, &filter, m_control.usesTropoState(0)), 0);
        res.initStats(0);
        std::vector<Solution> solutions;
        forEachPair([&](POS::CTL::StationObsT* obs) {
            bool force = false;
            int16_t rc = 0;
            for (int repeat = 0; repeat <= 10; ++repeat) {
                EXPECT_EQ(POS::CAL::updateGeometry(m_satellites, settings, &m_stations, obs, 2,
                                                   settings.m_lCorrectionMode, force, false, 1, nullptr),
                          0);
                beforeSolve(obs);
                BaselineInputT in{obs, &settings, &m_stations, &filter, nullptr, 0, 2, false, m_amb, nullptr};
                rc = update.solveBaseline(in, &settings.m_aSteps[0], 0);
                if (rc != POS_REESTABLISHED) {
                    break;
                }
                force = true;
            }
            CompInfoRecT record;
            EXPECT_EQ(m_store.getRecord(&record, 2), 0);
            if (records != nullptr) {
                records->push_back(record);
            }
            if (rc == 0 || rc == POS_HEIGHT_AIDED) {
                solutions.push_back({{record.adXyz[0], record.adXyz[1], record.adXyz[2]}});
            }
        });
        return solutions;
    }

    // The ambiguities a search would have fixed, formed from the static
    // rover position for each satellite and frequency that has none (at its
    // first epoch and after each slip), on the stations' geometry of the
    // epoch. Returns how many were formed.
    static int formAmbiguities(const POS::CTL::StationObsT* obs, const POS::CAL::EngineStationsT& stations,
                               POS::CAL::FixedAmbOutputT* table, int* nextSlot)
    {
        int formed = 0;
        const POS::CAL::StationRecT& rover = stations.aStation[1];
        for (int k = 0; k < 12; ++k) {
            const POS::CTL::StationObsSatT& sR = obs[1].sat[k];
            const POS::CAL::ChannelGeoT& gR = stations.aGeo[1][k];
            if (sR.prn <= 0 || gR.cValid != 1) {
                continue;
            }
            int r = -1;
            for (int j = 0; j < 12; ++j) {
                if (obs[0].sat[j].prn == sR.prn && stations.aGeo[0][j].cValid == 1) {
                    r = j;
                }
            }
            if (r < 0) {
                continue;
            }
            const POS::CTL::StationObsSatT& sS = obs[0].sat[r];
            const POS::CAL::ChannelGeoT& gS = stations.aGeo[0][r];
            double toReference = 0.0; // range change from the stored to the static rover position
            for (int i = 0; i < 3; ++i) {
                toReference += gR.adLos[i] * (kStaticRover[i] - rover.pos.adXyz[i]);
            }
            for (int f = 0; f < 2; ++f) {
                const bool phase = (sR.flags[f] & POS::CTL::SO_SLOT_PHASE) && (sS.flags[f] & POS::CTL::SO_SLOT_PHASE);
                int8_t& slot = table->acSlot[f][sR.prn - 1];
                if (!phase || (slot >= 0 && (table->aulFlags[slot] & POS::CAL::AMB_VALUE))) {
                    continue;
                }
                if (slot < 0) {
                    slot = static_cast<int8_t>((*nextSlot)++);
                }
                const double lambda = f == 0 ? 0.1902936727983649 : 0.2442102134245683;
                table->adValue[slot] = sR.phase[f] + gR.adCorrCycles[f] - sS.phase[f] - gS.adCorrCycles[f] -
                                      (gR.dRange + toReference - gS.dRange) / lambda;
                table->aulFlags[slot] = POS::CAL::AMB_VALUE | POS::CAL::AMB_IN_USE;
                ++formed;
            }
        }
        return formed;
    }

    // The epoch's slips of both stations taken into the table, then the
    // ambiguities it lacks formed; returns how many were formed.
    static int formAfterSlips(POS::CTL::StationObsT* obs, const POS::CAL::EngineStationsT& stations,
                              POS::CAL::SlipRecT* slips, POS::CAL::FixedAmbOutputT* table, int* nextSlot)
    {
        for (int s = 0; s < 2; ++s) {
            if (POS::CAL::updateSlipRec(&slips[s], &obs[s])) {
                POS::CAL::mergeSlipsIntoTable(slips[s], table);
            }
        }
        const int formed = formAmbiguities(obs, stations, table, nextSlot);
        for (int s = 0; s < 2; ++s) {
            POS::CAL::clearPendingSlips(&slips[s], obs[s]);
        }
        return formed;
    }

    // The epochs through an engine object's position component, the
    // ambiguity task's part (slips, the ambiguity table) posted to it before
    // each epoch, formed on the geometry of the epoch; from epoch
    // `staticFrom` on the rover reports a static occupation begun at that
    // epoch. Returns the records of the phase solutions; `formed` counts the
    // ambiguities formed.
    std::vector<CompInfoRecT> phaseThroughThePositionComponent(size_t staticFrom, int* formed)
    {
        const auto engine = std::make_unique<CCalEngine>();
        CCalGeneral& general = engine->general;
        CCompInfo& store = engine->tools;
        CPosition& position = engine->position;
        std::vector<CompInfoRecT> records;
        setUpComponent(engine.get(), 3);
        if (HasFatalFailure()) {
            return records;
        }
        EngineSettingsT settings;
        general.getSettings(&settings);
        EXPECT_EQ(settings.m_aSteps[0].lObsType, OBS_PHASE);

        POS::CAL::FixedAmbOutputT table;
        POS::CAL::resetAmbTable(&table, false);
        table.bUsable = 1;
        POS::CAL::SlipRecT slips[2];
        POS::CAL::initSlipRec(&slips[0]);
        POS::CAL::initSlipRec(&slips[1]);
        int nextSlot = 0;
        double staticStart = 0.0;
        RealBaseline::forEachPair(m_rover, m_base, m_nav, &m_table, m_satellites.asHealth,
                                  [&](size_t k, POS::CTL::StationObsT* obs) {
            if (records.empty()) {
                // The rover is established at its header position until its
                // first phase solution.
                POS::CAL::StationRecT& rover = position.stations().aStation[1];
                std::memcpy(rover.pos.adXyz, m_rover.approxXyz, sizeof m_rover.approxXyz);
                POS::CAL::blockFromXyz(&rover.pos);
                rover.lMode = OBS_CODE_DIFF;
            }
            if (k == staticFrom) {
                staticStart = obs[1].tow;
            }
            if (k >= staticFrom) {
                obs[1].avail_flg |= POS::CTL::SO_AVAIL_STATIC;
            }
            // The slip records go with the table as they were before this
            // epoch: the position component detects this epoch's slips itself.
            const POS::CAL::SlipRecT previousSlips[2] = {slips[0], slips[1]};
            // The geometry the position component will compute: its stations
            // with the known positions of the station information (whether
            // one moved is the position component's to answer).
            POS::CAL::EngineStationsT geometry = position.stations();
            static_cast<void>(general.copyStations(&geometry));
            POS::CTL::StationObsT copy[2] = {obs[0], obs[1]};
            ASSERT_EQ(POS::CAL::updateGeometry(m_satellites, settings, &geometry, copy, 2,
                                               settings.m_lCorrectionMode, false, false, 1, nullptr),
                      0);
            *formed += formAfterSlips(copy, geometry, slips, &table, &nextSlot);
            position.postAmbiguities(table, previousSlips);
            OutRequestT request{};
            const double time = k >= staticFrom ? staticStart : obs[1].tow;
            EXPECT_EQ(position.computeEpoch(obs, 2, 1, m_satellites, &request, time), 0);
            CompInfoRecT pos;
            if (store.getOutput(1, 1, &pos, nullptr) != COMP_NO_POSITION && pos.dTime == obs[1].tow &&
                pos.lQuality == OBS_PHASE) {
                records.push_back(pos);
            }
        });
        position.cleanup();
        return records;
    }

    PosTest::RinexObsFile m_rover, m_base;
    std::vector<POS_SAT_EPHEMERIS> m_nav;
    std::unique_ptr<CCalEngine> m_engine = std::make_unique<CCalEngine>();
    CProcControl& m_control = m_engine->general;
    POS::CAL::EngineStationsT m_stations{};
    CCompInfo& m_store = m_engine->tools;
    POS::ORB::OrbitTableC m_table;
    POS::CAL::GeometrySatDataT m_satellites{};
    AmbiguityContextT m_amb{};
};

TEST_F(RealBaselineTest, CodeDifferentialPositionsAgreeWithIndependentDgps)
{
    // The rover starts where a reset leaves it and finds its own position.
    for (double& v : m_stations.aStation[1].pos.adXyz) {
        v = 1.0;
    }
    POS::CAL::blockFromXyz(&m_stations.aStation[1].pos);
    const std::vector<Solution> solutions = run(2, [](POS::CTL::StationObsT*) {});
    EXPECT_EQ(m_stations.aStation[1].lMode, OBS_CODE_DIFF);
    // The independent solution rejects no epoch; neither does the engine.
    ASSERT_EQ(solutions.size(), 120u);
    double mean[3], spread[3];
    statistics(solutions, mean, spread);
    for (int i = 0; i < 3; ++i) {
        std::printf("code: ECEF axis %d mean %.4f (ref %.4f); NEU axis %d spread %.4f (ref %.4f)\n", i, mean[i],
                    kRefMean[i], i, spread[i], kRefSpreadNeu[i]);
        EXPECT_NEAR(mean[i], kRefMean[i], 0.15) << "axis " << i;
        EXPECT_NEAR(spread[i], kRefSpreadNeu[i], 0.15) << "axis " << i;
    }
}

TEST_F(RealBaselineTest, EpochsThroughThePositionComponent)
{
    const auto engine = std::make_unique<CCalEngine>();
    CCompInfo& store = engine->tools;
    CPosition& position = engine->position;
    setUpComponent(engine.get(), 2);
    ASSERT_FALSE(HasFatalFailure());

    std::vector<Solution> solutions;
    forEachPair([&](POS::CTL::StationObsT* obs) {
        OutRequestT request{};
        EXPECT_EQ(position.computeEpoch(obs, 2, 1, m_satellites, &request, obs[1].tow), 0);
        CompInfoRecT pos;
        if (store.getOutput(1, 1, &pos, nullptr) != COMP_NO_POSITION && pos.dTime == obs[1].tow) {
            solutions.push_back({{pos.adXyz[0], pos.adXyz[1], pos.adXyz[2]}});
        }
        // The reference output copy of station 0 is reduced in place.
        EXPECT_EQ(obs[2].num_sats, obs[0].num_sats);
    });
    EXPECT_EQ(position.stations().aStation[0].lType, 1);
    EXPECT_EQ(position.stations().aStation[1].lMode, OBS_CODE_DIFF);
    ASSERT_EQ(solutions.size(), 120u);
    double mean[3], spread[3];
    statistics(solutions, mean, spread);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(mean[i], kRefMean[i], 0.15) << "axis " << i;
        EXPECT_NEAR(spread[i], kRefSpreadNeu[i], 0.15) << "axis " << i;
    }
    position.cleanup();
}

TEST_F(RealBaselineTest, ThreeSatellitesAreHelpedByTheHeight)
{
    for (double& v : m_stations.aStation[1].pos.adXyz) {
        v = 1.0;
    }
    POS::CAL::blockFromXyz(&m_stations.aStation[1].pos);
    // Every tenth epoch from the twentieth on the rover keeps its three
    // highest satellites.
    const auto keepThree = [this](POS::CTL::StationObsT* obs) {
        const int epoch = static_cast<int>((obs[1].tow - 518400.0) / 30.0 + 0.5);
        if (epoch < 20 || epoch % 10 != 0) {
            return;
        }
        for (int kept = 0; kept < 3;) {
            int best = -1;
            for (int k = 0; k < 12; ++k) {
                const POS::CAL::ChannelGeoT& g = m_stations.aGeo[1][k];
                if (obs[1].sat[k].prn > 0 && g.cValid == 1 && (best < 0 || g.dZenith < m_stations.aGeo[1][best].dZenith)) {
                    best = k;
                }
            }
            obs[1].sat[best].prn = static_cast<int8_t>(-obs[1].sat[best].prn); // set aside
            ++kept;
        }
        for (POS::CTL::StationObsSatT& sat : obs[1].sat) {
            sat.prn = static_cast<int8_t>(sat.prn < 0 ? -sat.prn : 0);
        }
    };
    std::vector<CompInfoRecT> records;
    run(2, keepThree, &records);
    ASSERT_EQ(records.size(), 120u);
    int aided = 0;
    for (size_t k = 0; k < records.size(); ++k) {
        const CompInfoRecT& r = records[k];
        if (k >= 20 && k % 10 == 0) {
            EXPECT_EQ(r.sStatus, POS_HEIGHT_AIDED) << k;
            EXPECT_EQ(r.afDop[0], 1e10f);
            EXPECT_EQ(r.afDop[1], 1e10f);
            EXPECT_EQ(r.afDop[3], 1e10f);
            EXPECT_LT(r.afDop[2], 100.0f);
            EXPECT_EQ(r.afDop[5], 3.0f);
            // Horizontally still within a few metres of the full solutions.
            EXPECT_NEAR(r.adXyz[0], kRefMean[0], 10.0);
            ++aided;
        } else {
            EXPECT_EQ(r.sStatus, 0) << k;
        }
    }
    EXPECT_EQ(aided, 10);
}

TEST_F(RealBaselineTest, PhasePositionsWithAGivenAmbiguityTable)
{
    // The rover's position is known to the metre (its header position);
    // the ambiguity table holds, per satellite and frequency, what a search
    // would have fixed: formed once at the satellite's first epoch (and
    // after each slip) from the static rover position.
    std::memcpy(m_stations.aStation[1].pos.adXyz, m_rover.approxXyz, sizeof m_rover.approxXyz);
    POS::CAL::blockFromXyz(&m_stations.aStation[1].pos);
    m_stations.aStation[1].lMode = OBS_CODE_DIFF;
    POS::CAL::FixedAmbOutputT table;
    POS::CAL::resetAmbTable(&table, false);
    table.bUsable = 1;
    POS::CAL::SlipRecT slips[2];
    POS::CAL::initSlipRec(&slips[0]);
    POS::CAL::initSlipRec(&slips[1]);
    m_amb = {&table, slips};
    int nextSlot = 0;
    int formed = 0;
    const auto beforeSolve = [&](POS::CTL::StationObsT* obs) {
        formed += formAfterSlips(obs, m_stations, slips, &table, &nextSlot);
    };
    const std::vector<Solution> solutions = run(3, beforeSolve);
    ASSERT_GE(solutions.size(), 114u);
    double mean[3], spread[3];
    statistics(solutions, mean, spread);
    for (int i = 0; i < 3; ++i) {
        std::printf("phase: ECEF axis %d mean %.4f (ref %.4f); NEU axis %d spread %.4f\n", i, mean[i], kFixedMean[i], i,
                    spread[i]);
        EXPECT_NEAR(mean[i], kFixedMean[i], 0.02) << "axis " << i;
        EXPECT_LT(spread[i], 0.015) << "axis " << i;
    }
    EXPECT_LT(formed, 60); // once per satellite and frequency, not every epoch
}

TEST_F(RealBaselineTest, PhasePositionsThroughThePositionComponent)
{
    int formed = 0;
    const std::vector<CompInfoRecT> records = phaseThroughThePositionComponent(SIZE_MAX, &formed);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GE(records.size(), 114u);
    std::vector<Solution> solutions;
    for (const CompInfoRecT& r : records) {
        solutions.push_back({{r.adXyz[0], r.adXyz[1], r.adXyz[2]}});
    }
    double mean[3], spread[3];
    statistics(solutions, mean, spread);
    for (int i = 0; i < 3; ++i) {
        std::printf("engine phase: ECEF axis %d mean %.4f (ref %.4f); NEU axis %d spread %.4f\n", i, mean[i],
                    kFixedMean[i], i, spread[i]);
        EXPECT_NEAR(mean[i], kFixedMean[i], 0.02) << "axis " << i;
        EXPECT_LT(spread[i], 0.015) << "axis " << i;
    }
    EXPECT_LT(formed, 60);
}

TEST_F(RealBaselineTest, AStaticOccupationKeepsItsUnitWeightAndQuality)
{
    // Kinematic for the first 40 epochs, then static: the filter carries the
    // position from epoch to epoch. The independent static solution of the
    // whole recording and the kinematic epochs' spread (4.3, 3.0, 10 mm NEU)
    // bound what the static epochs may report.
    constexpr size_t kStaticFrom = 40;
    int formed = 0;
    const std::vector<CompInfoRecT> records = phaseThroughThePositionComponent(kStaticFrom, &formed);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_GE(records.size(), 114u);
    const double kinematicSpread = std::sqrt(0.0043 * 0.0043 + 0.0030 * 0.0030 + 0.0100 * 0.0100);
    int statics = 0;
    for (const CompInfoRecT& r : records) {
        const double quality = r.dSigma0 * std::sqrt(r.adCov[0] + r.adCov[2] + r.adCov[5]);
        const bool isStatic = r.dTime >= 518400.0 + 30.0 * kStaticFrom - 0.005;
        std::printf("%s %.0f: sigma0 %.3f quality %.4f\n", isStatic ? "static" : "kinematic", r.dTime, r.dSigma0,
                    quality);
        EXPECT_LT(r.dSigma0, 3.0) << r.dTime;
        EXPECT_LT(quality, 3.0 * kinematicSpread) << r.dTime;
        if (isStatic) {
            ++statics;
            double d2 = 0.0;
            for (int i = 0; i < 3; ++i) {
                d2 += (r.adXyz[i] - kStaticRover[i]) * (r.adXyz[i] - kStaticRover[i]);
            }
            EXPECT_LT(std::sqrt(d2), 3.0 * kinematicSpread) << r.dTime;
        }
    }
    EXPECT_GE(statics, 70);
}

} // namespace
