// Baseline filter rows: storage, residual statistics, time update and the
// due and repeat checks of the epoch solution.
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Cal/CCompInfo.h"
#include "Pos/Pos_Cal/CFlags.h"
#include "Pos/Pos_Cal/CPosKalman.h"
#include "Pos/Pos_Cal/CPosRes.h"
#include "Pos/Pos_Cal/CPosUpdate.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"

#include <gtest/gtest.h>

#include <memory>

#include <cmath>
#include <cstring>

namespace {

using POS::CAL::KalmanFilterT;
using POS::CAL::packedIndex;

// Exercises the baseline filter first in pieces and then through the epoch solution. The plain
// tests hand a filter row, a residual buffer or a statistics record to the component under test,
// seed it with known values and read the outcome back from the same structure. A row is
// initialised before it is used, and a row's statistics before residuals are accumulated into
// them. The fixture further down ties the parts of one engine object together, so that
// solveBaseline can be run and its status read from the record store.
TEST(PositionFilter, RowsWithAndWithoutTroposphereState)
{
    CPosKalman kalman;
    KalmanFilterT plain{}, tropo{};
    ASSERT_EQ(kalman.initRow(0, &plain, false), 0);
    ASSERT_EQ(kalman.initRow(1, &tropo, true), 0);
    EXPECT_EQ(plain.sStates, 5);
    EXPECT_EQ(tropo.sStates, 6);
    EXPECT_EQ(plain.dTime, 1.0);
    // A variance this large leaves the state practically free, so the first observations decide
    // its value.
    EXPECT_EQ(plain.pdUD[packedIndex(4, 4)], 1e20);
    // The troposphere scale starts at 1 with about 0.001 variance.
    EXPECT_NEAR(tropo.pdState[5], 1.0, 1e-9);
    EXPECT_NEAR(tropo.pdUD[packedIndex(5, 5)], 0.001, 1e-9);
    KalmanFilterT other{};
    // The two refusals have different causes and codes: row 6 is out of range, whereas 7 states
    // are one more than the six of the troposphere row above.
    EXPECT_EQ(kalman.initRow(6, &other, false), POS_BAD_ROW);
    EXPECT_EQ(kalman.setupRow(2, &other, 7), POS_TOO_MANY_STATES);
}

TEST(PositionFilter, RestartGivesTheClocksTheirProcessVariance)
{
    CPosKalman kalman;
    CPosUpdate update;
    KalmanFilterT f{};
    ASSERT_EQ(kalman.initRow(0, &f, false), 0);
    // Each state gets its own value and process variance, so the checks below can tell which entry
    // went where: state 2 holds 5.0, and clocks 0 and 1 must end with variances 10 and 11.
    for (int i = 0; i < 5; ++i) {
        f.pdState[i] = 3.0 + i;
        f.pdProcNoise[i] = 10.0 + i;
    }
    f.pdUD[packedIndex(0, 3)] = 0.5; // a correlation that the restart removes
    PosStatsT stats{};
    // Non-zero beforehand, so the zero read after the update shows that the restart emptied the
    // window.
    stats.window.lEpochs = 4;
    // Apart from the time, the fifth argument is the only one that differs between the two calls:
    // with 1 the position survives, with 2 it is restarted and the return code says so.
    EXPECT_EQ(update.timeUpdate(&f, nullptr, false, 100.0, 1, &stats, 1, false, 0), 0);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(f.pdState[i], 0.0);
        EXPECT_EQ(f.pdUD[packedIndex(i, i)], 10.0 + i);
        EXPECT_EQ(stats.aucFlags[i], 1);
    }
    EXPECT_EQ(f.pdUD[packedIndex(0, 3)], 0.0);
    EXPECT_EQ(f.pdState[2], 5.0); // positions kept outside mode 0
    EXPECT_EQ(stats.window.lEpochs, 0);

    // A moving rover without velocity filter restarts its position.
    EXPECT_EQ(update.timeUpdate(&f, nullptr, false, 101.0, 2, &stats, 1, false, 0), POS_VELOCITY_RESTART);
    EXPECT_EQ(f.pdState[2], 0.0);
}

TEST(PositionFilter, ResidualRecordsKeepSixPartialsInStateOrder)
{
    ResidualBufT buffer;
    CPosRes::clearResiduals(&buffer);
    // The zero at index 1 takes no place in the record. The six places go to indices 0, 2, 3, 4, 5
    // and 6, and the partial at index 7 no longer fits.
    const double row[8] = {1.0, 0.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0};
    EXPECT_EQ(CPosRes::addResidual(&buffer, 1.0, row, 0.5, 9, 8), 0);
    const ResidualT& r = buffer.aRecord[0];
    ASSERT_EQ(r.cPartials, 6);
    const int16_t indices[6] = {0, 2, 3, 4, 5, 6};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(r.asIndex[i], indices[i]);
    }
    // Counting starts at 1 because one record is already stored; the loop fills the buffer
    // exactly.
    for (int i = 1; i < POS_RESIDUALS; ++i) {
        EXPECT_EQ(CPosRes::addResidual(&buffer, 1.0, row, 0.5, 9, 8), 0);
    }
    // A full buffer answers 1 and keeps its count, so the surplus residual is reported rather than
    // written past the end.
    EXPECT_EQ(CPosRes::addResidual(&buffer, 1.0, row, 0.5, 9, 8), 1);
    EXPECT_EQ(buffer.usCount, POS_RESIDUALS);
}

TEST(PositionFilter, QualityOfCodeSolutions)
{
    CPosKalman kalman;
    CPosRes res;
    KalmanFilterT f{};
    ASSERT_EQ(kalman.initRow(0, &f, false), 0);
    res.initStats(0);
    // A tiny position covariance: 1e-6 m^2 per axis.
    for (int i = 0; i < 5; ++i) {
        f.pdUD[packedIndex(i, i)] = 1e-6;
    }
    // Negative start values make it visible that computeQuality writes both results even when no
    // residuals have been accumulated.
    double sigma0 = -1.0, scale = -1.0, cov[6];
    res.computeQuality(f, 0, 3, kalman.covarianceArea(), &sigma0, &scale, cov);
    EXPECT_EQ(sigma0, 0.0); // no redundancy
    EXPECT_EQ(scale, 1.0);

    // One epoch of 8 residuals over 5 states: sigma0 from vTPv / 3.
    ResidualBufT buffer;
    CPosRes::clearResiduals(&buffer);
    const double row[5] = {1.0, 0.0, 0.3, 0.4, 0.5};
    // State 1 has a zero partial in all eight rows and so does not count as touched. State 3 is
    // scaled by k, which is zero only in the first row, so it does count.
    for (int k = 0; k < 8; ++k) {
        const double rowK[5] = {row[0], 0.0, row[2], row[3] * k, row[4]};
        CPosRes::addResidual(&buffer, 1.0, rowK, 1.0, static_cast<uint8_t>(k + 1), 5);
    }
    // Zero corrections leave the residuals at 1.0 with unit weight, so their weighted square sum
    // is 8 and sigma0 becomes sqrt(8 / (8 - 4)), about 1.414.
    const double corrections[5] = {};
    EXPECT_EQ(CPosRes::accumulateStats(10.0, &buffer, res.stats(0, 0), corrections, false), 0);
    res.computeQuality(f, 0, 3, kalman.covarianceArea(), &sigma0, &scale, cov);
    // The symmetric 3x3 covariance is packed as a triangle, which puts its diagonal at 0, 2 and 5.
    // The seeded variances add up to 3e-6 m^2, under 2 mm, so the limit of 2 below must come from
    // the scale.
    const double trace = cov[0] + cov[2] + cov[5];
    // 4 states touched (clock 0 and three positions): redundancy 4.
    EXPECT_NEAR(sigma0, std::sqrt(8.0 / 4.0), 1e-12);
    EXPECT_GE(scale * std::sqrt(trace), 2.0 - 1e-9); // first epoch: at least 2
    // Passing 4 instead of 3 lowers the limit from 2 to 0.1. The trace is still the one taken
    // after the preceding call; only the scale is new.
    res.computeQuality(f, 0, 4, kalman.covarianceArea(), &sigma0, &scale, cov);
    EXPECT_GE(scale * std::sqrt(trace), 0.1 - 1e-9);

    // Fewer residuals than states is refused.
    ResidualBufT few;
    CPosRes::clearResiduals(&few);
    CPosRes::addResidual(&few, 1.0, row, 1.0, 1, 5);
    // Row 1 has statistics of its own, so the epoch accumulated for row 0 does not count here.
    res.initStats(1);
    EXPECT_EQ(CPosRes::accumulateStats(10.0, &few, res.stats(1, 0), corrections, false), POS_FEW_RESIDUALS);
}

TEST(PositionFilter, UraVarianceUsesTheLowFourBits)
{
    // Index 15 gets 60 m squared, far less than the 6144 m squared of index 14. For 16 the low
    // four bits are zero, so it reads as index 0, which is 2.4 m squared.
    EXPECT_EQ(CPosUpdate::uraVariance(15), 3600.0);
    EXPECT_NEAR(CPosUpdate::uraVariance(16), 5.76, 1e-12);
    EXPECT_NEAR(CPosUpdate::uraVariance(14), 37748736.0, 1e-6);
    EXPECT_EQ(CPosUpdate::frequencyKind(2), 0);
    EXPECT_EQ(CPosUpdate::frequencyKind(5), 3);
}

class BaselineDueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_control.setDefaults(0);
        m_control.buildProcessingSteps(2, 2, 2, 0);
        m_control.getSettings(&m_settings);
        POS::CAL::clearStations(&m_stations);
        ASSERT_EQ(m_kalman.initRow(0, &m_filter, false), 0);
        m_res.initStats(0);
        ASSERT_EQ(m_store.init(false), 0);
        // Zeroed observations carry no satellites, which is what stops an epoch that is due.
        std::memset(m_obs, 0, sizeof m_obs);
        // The step is copied so that its interval can be lengthened without touching the settings.
        // One second makes epochs between full seconds not due.
        m_step = m_settings.m_aSteps[0];
        m_step.dOutInterval = 1.0;
    }

    int16_t solveAt(double t)
    {
        m_obs[0].tow = m_obs[1].tow = t;
        BaselineInputT in{m_obs, &m_settings, &m_stations, &m_filter, nullptr, 0, 2, false, {}, nullptr};
        return m_update.solveBaseline(in, &m_step, 0);
    }

    // Members are initialised in declaration order, so the engine must stand before the references
    // that bind into it.
    std::unique_ptr<CCalEngine> m_engine = std::make_unique<CCalEngine>();
    CProcControl& m_control = m_engine->general;
    EngineSettingsT m_settings{};
    POS::CAL::EngineStationsT m_stations{};
    POS::CTL::StationObsT m_obs[2];
    ProcStepT m_step{};
    // These three references view one position object, so the row and statistics prepared in SetUp
    // belong to the object that solves.
    CPosKalman& m_kalman = m_engine->position;
    CPosRes& m_res = m_engine->position;
    CPosUpdate& m_update = m_engine->position;
    CCompInfo& m_store = m_engine->tools;
    KalmanFilterT m_filter{};
};

TEST_F(BaselineDueTest, DueWithinFiftyMillisecondsOfTheInterval)
{
    // 100.06 lies 60 ms from the full second and is refused; 100.04 lies 40 ms from it and goes on
    // to the satellite check.
    EXPECT_EQ(solveAt(100.06), POS_NOT_DUE);
    CompInfoRecT record;
    // Step records begin at slot 2, so the status of step 0 is found there.
    EXPECT_EQ(m_store.getRecord(&record, 2), 0);
    EXPECT_EQ(record.sStatus, POS_NOT_DUE);
    // Due, then stopped because neither station reports satellites.
    EXPECT_EQ(solveAt(100.04), POS_NO_SATELLITES);
}

TEST_F(BaselineDueTest, SecondCallForTheSameEpochLeavesTheStatus)
{
    CompInfoRecT record;
    initCompInfoRec(&record);
    // A stored record with the same time marks the epoch as solved. The odd status 1234 would
    // reveal any overwriting by the second call.
    record.dTime = 200.0;
    record.sStatus = 1234;
    m_store.storeRecord(record, 2);
    EXPECT_EQ(solveAt(200.0), POS_ALREADY_DONE);
    ASSERT_EQ(m_store.getRecord(&record, 2), 0);
    EXPECT_EQ(record.sStatus, 1234);
}

} // namespace
