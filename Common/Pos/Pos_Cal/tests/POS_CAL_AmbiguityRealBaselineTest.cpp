// The ambiguity task on the real 3.3 km baseline: the float filter
// converges on the rover position and the integer search fixes the
// ambiguities that the independent static rover position gives.
#include "AmbiguityEngine.h"

#include "Pos/Pos_Cal/CInitMode.h"

#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using namespace RealBaseline;

constexpr double LAMBDA[2] = {0.1902936727983649, 0.2442102134245683};

class AmbiguityRealBaselineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REAL_BASELINE_REQUIRE_DATA();
        ASSERT_TRUE(load(&m_rover, &m_base, &m_nav));
        m_satellites.pOrbits = &m_table.data();
        for (int16_t& h : m_satellites.asHealth) {
            h = -1;
        }
        e.peers.pElevations = nullptr;
        e.control->setDefaults(2);
        e.control->buildProcessingSteps(2, 2, 3, 0);
        POS::CAL::PosBlockT base{};
        std::memcpy(base.adXyz, kBase, sizeof kBase);
        POS::CAL::blockFromXyz(&base);
        e.stations->setStationPosition(0, base.adGeo, nullptr, nullptr);
        // a static initialisation: the rover stands still
        e.stations->setStationMode(1, 3, e.control);
        ASSERT_EQ(e.store->init(false), 0);
        e.task->Init();
        e.look->Init();
    }

    // Double differences (satellite minus the datum satellite) of the
    // ambiguities that the static rover position gives, rounded; false
    // when they are not close to integers.
    bool formedDifference(const POS::CTL::StationObsT* obs, int8_t sat, int8_t datum, int freq, double* value)
    {
        const AmbSolutionT& sol = e.task->solution();
        double sd[2] = {0.0, 0.0};
        const int8_t sats[2] = {sat, datum};
        for (int which = 0; which < 2; ++which) {
            int r = -1, b = -1;
            for (int k = 0; k < 12; ++k) {
                r = obs[1].sat[k].prn == sats[which] ? k : r;
                b = obs[0].sat[k].prn == sats[which] ? k : b;
            }
            if (r < 0 || b < 0) {
                return false;
            }
            const POS::CAL::ChannelGeoT& gR = sol.stations.aGeo[1][r];
            const POS::CAL::ChannelGeoT& gS = sol.stations.aGeo[0][b];
            double toStatic = 0.0;
            for (int i = 0; i < 3; ++i) {
                toStatic += gR.adLos[i] * (kStaticRover[i] - sol.stations.aStation[1].pos.adXyz[i]);
            }
            sd[which] = obs[1].sat[r].phase[freq] + gR.adCorrCycles[freq] - obs[0].sat[b].phase[freq] -
                        gS.adCorrCycles[freq] - (gR.dRange + toStatic - gS.dRange) / LAMBDA[freq];
        }
        *value = std::round(sd[0] - sd[1]);
        return std::fabs(sd[0] - sd[1] - *value) < 0.25;
    }

    // Epoch i of both stations in station-observation form.
    void epoch(size_t i, POS::CTL::StationObsT obs[2])
    {
        POS::CTL::SlotStateT slots[2];
        POS::CTL::initSlotState(&slots[0]);
        POS::CTL::initSlotState(&slots[1]);
        POS::CTL::ObsFrameT frame;
        POS::CTL::observationToStation(&slots[0], m_base.epochs[i], false, &obs[0], &frame);
        POS::CTL::observationToStation(&slots[1], m_rover.epochs[i], false, &obs[1], &frame);
        RealBaseline::refreshOrbits(m_nav, m_rover.epochs[i].time, &m_table, m_satellites.asHealth);
    }

    // Runs epochs until `done` holds; the number of epochs run, or -1.
    template <typename DoneT>
    int runUntil(DoneT done)
    {
        int run = 0;
        int doneAfter = -1;
        forEachPair([&](size_t, POS::CTL::StationObsT* obs) {
            if (doneAfter >= 0) {
                return;
            }
            ++run;
            bool published = false;
            e.task->ProcessEpoch(obs, 2, m_satellites, &published);
            doneAfter = done() ? run : -1;
        });
        return doneAfter;
    }

    // The recordings' epoch pairs, with the fixture's orbits.
    void forEachPair(const std::function<void(size_t, POS::CTL::StationObsT*)>& epoch)
    {
        RealBaseline::forEachPair(m_rover, m_base, m_nav, &m_table, m_satellites.asHealth, epoch);
    }

    AmbiguityEngine e;
    PosTest::RinexObsFile m_rover, m_base;
    std::vector<POS_SAT_EPHEMERIS> m_nav;
    POS::ORB::OrbitTableC m_table;
    POS::CAL::GeometrySatDataT m_satellites{};
};

TEST_F(AmbiguityRealBaselineTest, EpochsOfBothStationsMustMatch)
{
    ASSERT_EQ(m_base.epochs[0].time.getTotalMs(), m_rover.epochs[0].time.getTotalMs());
    POS::CTL::StationObsT obs[2];
    bool published = true;
    epoch(0, obs);
    EXPECT_EQ(e.task->ProcessEpoch(obs, 1, m_satellites, &published), AMB_STATION_COUNT);
    EXPECT_FALSE(published);
    obs[0].tow += 0.006;
    EXPECT_EQ(e.task->ProcessEpoch(obs, 2, m_satellites, &published), AMB_EPOCHS_APART);
    obs[0].tow -= 0.002;
    EXPECT_EQ(e.task->ProcessEpoch(obs, 2, m_satellites, &published), 0);
    // the float solution of the epoch with the dilution of precision of its phases
    const EpochDopT& dop = e.task->solution().dop;
    EXPECT_GE(dop.sCount, 4);
    EXPECT_GT(dop.fPdop, 1.0f);
    EXPECT_LT(dop.fPdop, 10.0f);
    EXPECT_GT(dop.fGdop, dop.fPdop);
    // the next epoch within the interval is skipped
    EXPECT_EQ(e.task->ProcessEpoch(obs, 2, m_satellites, &published), 0);
    EXPECT_EQ(e.time->m_dTaskTime, obs[0].tow);
}

TEST_F(AmbiguityRealBaselineTest, ReferenceWithoutKnownPositionIsRefused)
{
    e.stations->clearStationPosition(0);
    e.task->Init();
    POS::CTL::StationObsT obs[2];
    bool published = false;
    epoch(0, obs);
    EXPECT_EQ(e.task->ProcessEpoch(obs, 2, m_satellites, &published), AMB_STATIONS_NOT_VALID);
    EXPECT_TRUE(e.flags->isAmbReset());
}

TEST_F(AmbiguityRealBaselineTest, KnownPointInitialisationSucceeds)
{
    const double cov[6] = {1e-4, 0.0, 1e-4, 0.0, 0.0, 1e-4};
    e.initMode->SetKnownPointTimeLimit(CInitMode::TimeLimitFromMilliseconds(0));
    e.initMode->StartKnownPoint(1, kStaticRover, cov, 1);
    EXPECT_EQ(e.task->output().lKnownPointState, 2);
    const int epochs = runUntil([this] { return e.task->output().lKnownPointState == 1; });
    std::printf("known point: initialised after %d epochs\n", epochs);
    EXPECT_GT(epochs, 0);
    // the code position agreed with the known point
    const double* check = e.initMode->GetCheckVector(0);
    EXPECT_LT(check[0] * check[0] + check[1] * check[1] + check[2] * check[2], 400.0);
}

TEST_F(AmbiguityRealBaselineTest, KnownPointInitialisationTimesOut)
{
    const double cov[6] = {1e-4, 0.0, 1e-4, 0.0, 0.0, 1e-4};
    e.initMode->SetKnownPointTimeLimit(CInitMode::TimeLimitFromMilliseconds(20000));
    e.initMode->StartKnownPoint(1, kStaticRover, cov, 1);
    // a restart at the first epoch, then 30 s to the next: beyond 20 s
    EXPECT_EQ(runUntil([this] { return e.task->output().lKnownPointState == 5; }), 2);
}

TEST_F(AmbiguityRealBaselineTest, KnownPointFarFromTheCodePositionFailsTheCheck)
{
    const double cov[6] = {1e-4, 0.0, 1e-4, 0.0, 0.0, 1e-4};
    const double wrong[3] = {kStaticRover[0] + 30.0, kStaticRover[1], kStaticRover[2]};
    e.initMode->StartKnownPoint(1, wrong, cov, 1);
    EXPECT_EQ(runUntil([this] { return e.task->output().lKnownPointState == 3; }), 1);
    EXPECT_NEAR(e.initMode->GetCheckVector(0)[0], 30.0, 3.0);
}

TEST_F(AmbiguityRealBaselineTest, FloatOnlyFilterConverges)
{
    e.control->setFloatOnly(1);
    std::vector<double> errors;
    forEachPair([&](size_t, POS::CTL::StationObsT* obs) {
        bool published = false;
        if (e.task->ProcessEpoch(obs, 2, m_satellites, &published) != 0) {
            return;
        }
        EXPECT_FALSE(published);
        CompInfoRecT rec;
        ASSERT_EQ(e.store->getRecord(&rec, 1), 0);
        errors.push_back(std::sqrt(std::pow(rec.adXyz[0] - kStaticRover[0], 2) +
                                   std::pow(rec.adXyz[1] - kStaticRover[1], 2) +
                                   std::pow(rec.adXyz[2] - kStaticRover[2], 2)));
    });
    ASSERT_GE(errors.size(), 100u);
    std::printf("float only: first epoch %.3f m, last %.3f m from the static rover position\n", errors.front(),
                errors.back());
    EXPECT_LT(errors.back(), 0.05);
    EXPECT_LT(errors.back(), errors.front());
}

TEST_F(AmbiguityRealBaselineTest, FloatConvergesAndTheSearchFixesTheTrueIntegers)
{
    int processed = 0, fixes = 0, checked = 0, firstFix = -1;
    forEachPair([&](size_t i, POS::CTL::StationObsT* obs) {
        bool published = false;
        const int16_t rc = e.task->ProcessEpoch(obs, 2, m_satellites, &published);
        processed += rc == 0 ? 1 : 0;
        if (!published) {
            return;
        }
        ++fixes;
        firstFix = firstFix < 0 ? static_cast<int>(i) : firstFix;
        // every fixed value, as a difference to the datum of its frequency
        const POS::CAL::FixedAmbOutputT& out = e.task->output();
        // the quality follows the validated level (at most 0.1: quality 6 or more)
        EXPECT_EQ(out.cQuality, CAmbiguityTest::QualityOfSignificance(e.fix->GetCurrentFix()->dSignificance));
        EXPECT_GE(out.cQuality, 6);
        for (int f = 0; f < 2; ++f) {
            int8_t datum = 0;
            double datumValue = 0.0;
            for (int8_t sat = 1; sat <= 32 && datum == 0; ++sat) {
                const int8_t o = out.acSlot[f][sat - 1];
                if (o >= 0 && (out.aulFlags[o] & POS::CAL::AMB_VALUE)) {
                    datum = sat;
                    datumValue = out.adValue[o];
                }
            }
            for (int8_t sat = 1; sat <= 32 && datum != 0; ++sat) {
                const int8_t o = out.acSlot[f][sat - 1];
                double formed = 0.0;
                if (sat == datum || o < 0 || !(out.aulFlags[o] & POS::CAL::AMB_VALUE) ||
                    !formedDifference(obs, sat, datum, f, &formed)) {
                    continue;
                }
                // the search hands its values over divided by their scale: whole
                // cycles to within a millionth
                EXPECT_NEAR(out.adValue[o] - datumValue - formed, 0.0, 1e-3)
                    << "epoch " << i << " sat " << int(sat) << " f " << f;
                ++checked;
            }
        }
    });
    std::printf("ambiguity task: %d epochs, %d fixes taken over (first after %d s), %d values checked\n", processed,
                fixes, firstFix * 30, checked);
    EXPECT_GE(processed, 100);
    EXPECT_GE(fixes, 1);
    EXPECT_GE(checked, 8);
}

// A restart asked for over a fix: the solver's next run drops its fixes and
// tells the position component, which then holds no fixed table even where
// the solver posted its old fix only after the component's reset (a slow
// solver run). Later the search fixes the ambiguities again.
TEST_F(AmbiguityRealBaselineTest, ARestartOverAFixUnfixesThePositionComponentUntilFixedAgain)
{
    enum { FIXING, RESTARTING, REFIXING, DONE } phase = FIXING;
    int refixedAfter = 0;
    forEachPair([&](size_t i, POS::CTL::StationObsT* obs) {
        bool published = false;
        const int16_t rc = e.task->ProcessEpoch(obs, 2, m_satellites, &published);
        // A fix is published unconfirmed first, usable once confirmed.
        const bool fixed = published && e.task->output().bUsable != 0;
        switch (phase) {
        case FIXING:
            if (!fixed) {
                return;
            }
            (void)e.position->applyPosted();
            ASSERT_EQ(e.position->table().bUsable, 1) << "epoch " << i;
            // The request, the component's reset at its next epoch, then the
            // fix of the solver's run before the request, posted late.
            e.initMode->StartKinematic(1);
            e.position->softReset();
            POS::CAL::SlipRecT slips[2];
            POS::CAL::initSlipRec(&slips[0]);
            POS::CAL::initSlipRec(&slips[1]);
            e.position->postAmbiguities(e.task->output(), slips);
            phase = RESTARTING;
            return;
        case RESTARTING:
            ASSERT_EQ(rc, 0) << "epoch " << i;
            EXPECT_FALSE(published) << "epoch " << i;
            EXPECT_FALSE(e.flags->isAmbReset()) << "the request is taken";
            (void)e.position->applyPosted();
            EXPECT_EQ(e.position->table().bUsable, 0) << "epoch " << i << ": the old fix is still used";
            phase = REFIXING;
            return;
        case REFIXING:
            ++refixedAfter;
            if (fixed) {
                (void)e.position->applyPosted();
                EXPECT_EQ(e.position->table().bUsable, 1) << "epoch " << i;
                phase = DONE;
            }
            return;
        case DONE:
            return;
        }
    });
    EXPECT_EQ(phase, DONE) << "no fix again after the restart";
    std::printf("fixed again %d epochs after the restart\n", refixedAfter + 1);
}

// The rover loses a satellite's signals in epochs [from, to).
void removeFromRover(PosTest::RinexObsFile* rover, uint8_t prn, size_t from, size_t to)
{
    for (size_t k = from; k < to && k < rover->epochs.size(); ++k) {
        for (POS_OBS_CHANNEL& c : rover->epochs[k].chan) {
            c.uiPrn = c.uiPrn == prn ? 0 : c.uiPrn;
        }
    }
}

// Satellite 7 is lost for ten epochs and comes back; satellite 20 first
// appears while 7 is away. In every epoch each satellite's L1 and L2 are
// one group that no other satellite names, and a satellite that takes a
// group starts counting afresh.
TEST_F(AmbiguityRealBaselineTest, LostAndNewSatellitesKeepTheirFrequenciesInOneGroup)
{
    constexpr uint8_t GONE = 7, NEW = 20;
    removeFromRover(&m_rover, GONE, 60, 70);
    removeFromRover(&m_rover, NEW, 0, 62);
    int8_t previousOwner[12] = {};
    int checked = 0;
    forEachPair([&](size_t i, POS::CTL::StationObsT* obs) {
        bool published = false;
        e.task->ProcessEpoch(obs, 2, m_satellites, &published);
        for (int16_t group = 0; group < 12 && i < 55; ++group) {
            previousOwner[group] = e.index->GetSat(static_cast<int16_t>(2 * group));
        }
        if (i < 55) {
            return;
        }
        for (int16_t group = 0; group < 12; ++group) {
            const int16_t l1 = static_cast<int16_t>(2 * group), l2 = static_cast<int16_t>(l1 + 1);
            const int8_t sat = e.index->GetSat(l1);
            EXPECT_EQ(e.index->GetSat(l2), sat) << "epoch " << i << " group " << group;
            if (sat > 0) {
                EXPECT_EQ(e.index->FindSlot(sat, 0, 1), l1) << "epoch " << i << " sat " << int(sat);
                EXPECT_EQ(e.index->FindSlot(sat, 1, 1), l2) << "epoch " << i << " sat " << int(sat);
                if (sat != previousOwner[group]) {
                    EXPECT_LE(e.index->GetEpochs(l1), 1) << "epoch " << i << " sat " << int(sat);
                    EXPECT_LE(e.index->GetEpochs(l2), 1) << "epoch " << i << " sat " << int(sat);
                }
            }
            previousOwner[group] = sat;
        }
        EXPECT_EQ(e.index->GetSatGroup(GONE) >= 0, i < 60 || i >= 70) << "epoch " << i;
        EXPECT_EQ(e.index->GetSatGroup(NEW) >= 0, i >= 62) << "epoch " << i;
        ++checked;
    });
    EXPECT_GE(checked, 60);
}

// The length that chooses the single-ambiguity mode is the geometric one
// (3.3 km), whatever the ionosphere scale factor says.
TEST_F(AmbiguityRealBaselineTest, BaselineLengthIsGeometric)
{
    struct CaseT {
        double longBaseline;
        int32_t singleAmb;
    };
    for (const CaseT c : {CaseT{2500.0, 1}, CaseT{4000.0, 0}}) {
        AmbiguityEngine fresh;
        fresh.peers.pElevations = nullptr;
        fresh.control->setDefaults(2);
        fresh.control->buildProcessingSteps(2, 2, 3, 0);
        POS::CAL::PosBlockT base{};
        std::memcpy(base.adXyz, kBase, sizeof kBase);
        POS::CAL::blockFromXyz(&base);
        fresh.stations->setStationPosition(0, base.adGeo, nullptr, nullptr);
        fresh.stations->setStationMode(1, 3, fresh.control);
        ASSERT_EQ(fresh.store->init(false), 0);
        fresh.task->Init();
        fresh.look->Init();
        fresh.control->setFloatOnly(1);
        fresh.control->setLongBaseline(c.longBaseline);
        ASSERT_EQ(fresh.settings().m_dIonoScale59, 0.5);
        POS::CTL::StationObsT obs[2];
        epoch(0, obs);
        bool published = false;
        fresh.task->ProcessEpoch(obs, 2, m_satellites, &published);
        EXPECT_EQ(*fresh.control->singleAmbModeField(), c.singleAmb) << "long baseline from " << c.longBaseline;
    }
}

} // namespace
