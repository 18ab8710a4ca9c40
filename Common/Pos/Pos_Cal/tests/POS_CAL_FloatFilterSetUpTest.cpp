// Float ambiguity filter: initialisation modes, state layout and set-up.
#include "AmbiguityEngine.h"

#include <gtest/gtest.h>

#include <cmath>

using POS::CAL::KalmanFilterT;
using POS::CAL::packedIndex;

namespace {

struct InitModeFixture : ::testing::Test {
    AmbiguityEngine e;
    const double point[3] = {4027894.0, 307045.0, 4919474.0};
    // Packed upper triangle: the variances sit at indices 0, 2 and 5, here 0.04, 0.09 and 0.16.
    const double cov[6] = {0.04, 0.0, 0.09, 0.0, 0.0, 0.16};

    // Applies what has been posted before reading the table, so the value returned reflects the
    // latest mode call.
    int32_t postedState()
    {
        e.position->applyPosted();
        return e.position->table().lKnownPointState;
    }
};

TEST_F(InitModeFixture, StartAndStopSetModeFlagsAndKnownPointState)
{
    e.initMode->StartStatic(1);
    EXPECT_EQ(e.stations->getInitMode(1), 3);
    EXPECT_TRUE(e.flags->isAmbReset());
    EXPECT_TRUE(e.flags->isFlag4());

    // Flags stay up until cleared, so they are wiped between the steps; otherwise a check could be
    // met by a flag from an earlier call.
    e.flags->clearAll();
    e.initMode->StopStatic(1);
    EXPECT_EQ(e.stations->getInitMode(1), 2);
    EXPECT_TRUE(e.flags->isFlag3());
    EXPECT_FALSE(e.flags->isAmbReset());

    e.flags->clearAll();
    e.initMode->StartKnownPoint(1, point, cov, 1);
    EXPECT_EQ(e.stations->getInitMode(1), 4);
    EXPECT_EQ(e.task->output().lKnownPointState, 2);
    EXPECT_EQ(postedState(), 2);
    EXPECT_TRUE(e.flags->isAmbReset());
    EXPECT_EQ(e.initMode->GetCheckVector(2)[1], -9999.0);
    EXPECT_EQ(e.stations->getKnownFlag(1), 1);

    // cancelling keeps the known point, stopping clears it
    e.flags->clearAll();
    e.initMode->CancelKnownPoint(1);
    EXPECT_EQ(e.stations->getInitMode(1), 2);
    EXPECT_EQ(e.task->output().lKnownPointState, 0);
    EXPECT_EQ(postedState(), 0);
    EXPECT_TRUE(e.flags->isFlag3());
    EXPECT_EQ(e.stations->getKnownFlag(1), 1);

    e.initMode->RestartKnownPoint(1, point, cov, 1);
    EXPECT_EQ(e.stations->getInitMode(1), 5);
    e.initMode->StopKnownPoint(1);
    EXPECT_EQ(e.stations->getKnownFlag(1), 0);
    EXPECT_EQ(e.stations->getInitMode(1), 2);
}

TEST_F(InitModeFixture, RestartOfTheTakenOverPointRaisesNoFlags)
{
    // On a new engine the restart reports known-point state 2 just as a start does, but leaves the
    // ambiguity reset flag and flag 4 down.
    e.initMode->RestartKnownPoint(1, point, cov, 1);
    EXPECT_FALSE(e.flags->isAmbReset());
    EXPECT_FALSE(e.flags->isFlag4());
    EXPECT_EQ(e.task->output().lKnownPointState, 2);
}

TEST(InitMode, TimeLimitFromMilliseconds)
{
    // Zero stands for no limit and becomes 1e100, a negative time selects the default 30.5, and a
    // positive one is divided by 1000, so 120000 gives 120.
    EXPECT_EQ(CInitMode::TimeLimitFromMilliseconds(0), 1e100);
    EXPECT_EQ(CInitMode::TimeLimitFromMilliseconds(-1), 30.5);
    EXPECT_DOUBLE_EQ(CInitMode::TimeLimitFromMilliseconds(120000), 120.0);
    CInitMode mode;
    mode.SetKnownPointTimeLimit(5.0);
    // Reset drops the 5.0 and returns to the same 30.5 that a negative time selects.
    mode.Reset();
    EXPECT_EQ(mode.GetKnownPointTimeLimit(), 30.5);
    EXPECT_EQ(mode.GetKnownPointCheckLimit(), 400.0);
}

// One combination of settings and the layout SetUpFilter must derive from it. The state count is
// clocks + 3 position states + troposphere + ionosphere + ambiguities, for example 1 + 3 + 0 + 12
// + 24 = 40 in the last case.
struct SetUpCase {
    const char* name;
    uint8_t code[3], phase[3];
    int16_t clockModel;
    int32_t ionoStates, singleAmb, floatOnly, tropoModel;
    int16_t states;      // 0: rejected with 2832
    int16_t clocks, ambs, ionos, tropos;
    // SetUpFilter can replace the clock model in the caller's settings: models 0 and 2 come back
    // as 1 in these cases, while 3 and 5 stay.
    int16_t modelAfter;
};

TEST(FloatFilterSetUp, StateLayoutFromTheSettings)
{
    // Twelve satellites on two frequencies give 24 ambiguities, or 12 in single ambiguity mode;
    // using L1P as well adds none. With a clock for each of the six observation types, the
    // rejected case would need 6 + 3 + 12 + 24 = 45 states.
    const SetUpCase cases[] = {
        {"dual frequency, one clock", {1, 1, 0}, {1, 1, 0}, 1, 0, 0, 0, 1, 28, 1, 24, 0, 0, 1},
        {"model 3, all types, ionosphere", {1, 1, 1}, {1, 1, 1}, 3, 2, 0, 0, 1, 0, 0, 0, 0, 0, 3},
        {"model 2, code only", {1, 1, 0}, {0, 0, 0}, 2, 0, 0, 0, 1, 4, 1, 0, 0, 0, 1},
        {"model 0, L1P entry unused", {1, 1, 0}, {1, 1, 0}, 0, 0, 0, 0, 1, 29, 2, 24, 0, 0, 1},
        {"model 5", {1, 1, 1}, {1, 1, 1}, 5, 0, 0, 0, 1, 31, 4, 24, 0, 0, 5},
        {"single ambiguity, troposphere", {1, 1, 0}, {1, 1, 0}, 1, 0, 1, 1, 5, 17, 1, 12, 0, 1, 1},
        {"ionosphere states", {1, 1, 0}, {1, 1, 0}, 1, 2, 0, 0, 1, 40, 1, 24, 12, 0, 1},
    };
    for (const SetUpCase& c : cases) {
        SCOPED_TRACE(c.name);
        AmbiguityEngine e;
        EngineSettingsT s = e.settings();
        for (int i = 0; i < 3; ++i) {
            s.m_abUseCode[i] = c.code[i];
            s.m_abUsePhase[i] = c.phase[i];
        }
        s.m_ucFreqEntries = 3;
        s.m_sMaxAmbSats = 12;
        s.m_sClockModel = c.clockModel;
        s.m_lIonoStates = c.ionoStates;
        s.m_lSingleAmbMode = c.singleAmb;
        s.m_lFloatOnly = c.floatOnly;
        s.m_meteo.lModel = c.tropoModel;
        s.m_dIonoInitVar = 0.25;
        s.m_dIonoEpochVar = 0.01;
        KalmanFilterT& f = *e.task->GetFilter();
        const int16_t rc = e.task->SetUpFilter(&f, s, 1316, 518400.0);
        EXPECT_EQ(s.m_sClockModel, c.modelAfter);
        // A rejected layout leaves the filter without states, so none of the arrays below may be
        // read for it.
        if (c.states == 0) {
            EXPECT_EQ(rc, AMB_FILTER_TOO_LARGE);
            EXPECT_EQ(f.sStates, 0);
            continue;
        }
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(f.sStates, c.states);
        EXPECT_EQ(f.sClocks, c.clocks);
        EXPECT_EQ(f.sAmbs, c.ambs);
        EXPECT_EQ(f.sIonos, c.ionos);
        EXPECT_EQ(f.sTropos, c.tropos);
        EXPECT_EQ(f.dTime, 518400.0);
        if (c.ambs > 0) {
            // The pointer difference is the index of the first ambiguity, which lies behind
            // clocks, position, troposphere and ionosphere: 1 + 3 + 0 + 12 = 16 with ionosphere
            // states. Ambiguities are constant in time, hence no process noise on the last state.
            EXPECT_EQ(f.apdBlockState[POS::CAL::BLOCK_AMBIGUITY] - f.pdState, c.clocks + 3 + c.tropos + c.ionos);
            EXPECT_EQ(f.pdProcNoise[c.states - 1], 0.0);
        }
        // The clock gets 1e30 both as variance and as process noise, so it is free at the start
        // and again from epoch to epoch. The position starts at 1e10.
        EXPECT_EQ(f.pdUD[packedIndex(0, 0)], 1e30);
        EXPECT_EQ(f.pdProcNoise[0], 1e30);
        EXPECT_EQ(f.pdUD[packedIndex(c.clocks, c.clocks)], 1e10);
        if (c.ionos > 0) {
            const int i = c.clocks + 3 + c.tropos;
            EXPECT_EQ(f.pdUD[packedIndex(i, i)], 0.25);
            EXPECT_EQ(f.pdProcNoise[i], 0.01);
        }
        if (c.tropos > 0) {
            // the scale starts at 1 with the pseudo-observation's precision
            const int t = c.clocks + 3;
            EXPECT_NEAR(f.pdState[t], 1.0, 1e-12);
            EXPECT_NEAR(f.pdUD[packedIndex(t, t)], 0.001, 1e-9);
            EXPECT_EQ(f.pdProcNoise[t], 0.0025);
        }
        EXPECT_EQ(e.time->m_dRestartTime, 518400.0);
    }
}

TEST(FloatFilterSetUp, ClockPartialsFollowTheClockModel)
{
    EngineSettingsT s{};
    for (int i = 0; i < 3; ++i) {
        s.m_abUseCode[i] = 1;
        s.m_abUsePhase[i] = 1;
    }
    struct Case {
        int16_t model;
        int32_t single;
        // Types count from 1 with L1P last in each group, whereas the clock columns put L1P first.
        // In model 3, code type 3 therefore lands in column 0 and phase type 6 in column 3.
        int type;
        double expected[6];
    };
    // A type can depend on several clocks: model 4 with type 3 sets columns 0, 1 and 2. Model 9
    // sets no column at all, yet the call still returns 0.
    const Case cases[] = {
        {0, 0, 2, {0, 1, 0, 0, 0, 0}}, {1, 0, 6, {1, 0, 0, 0, 0, 0}}, {2, 0, 5, {0, 1, 0, 0, 0, 0}},
        {4, 0, 3, {1, 1, 1, 0, 0, 0}}, {5, 0, 5, {1, 1, 0, 0, 0, 0}}, {9, 0, 1, {0, 0, 0, 0, 0, 0}},
        // per type in the order code L1P, L1, L2, phase L1P, L1, L2
        {3, 0, 3, {1, 0, 0, 0, 0, 0}}, {3, 0, 1, {0, 1, 0, 0, 0, 0}}, {3, 0, 6, {0, 0, 0, 1, 0, 0}},
        {3, 0, 5, {0, 0, 0, 0, 0, 1}},
        // single ambiguity: one code clock, then the phase clocks
        {3, 1, 2, {1, 0, 0, 0, 0, 0}}, {3, 1, 4, {0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "model " << c.model << " type " << c.type);
        s.m_sClockModel = c.model;
        s.m_lSingleAmbMode = c.single;
        // Cleared for each case, since all six columns are compared and a leftover 1 would look
        // like a coefficient.
        double row[6] = {};
        EXPECT_EQ(CAmbiguityTask::SetClockPartials(s, row, c.type), 0);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(row[i], c.expected[i]) << i;
        }
    }
}

TEST(FloatFilterSetUp, KnownPointConstrainsThePosition)
{
    AmbiguityEngine e;
    const double point[3] = {4027894.0, 307045.0, 4919474.0};
    const double cov[6] = {0.04, 0.01, 0.09, 0.0, 0.02, 0.16};
    EngineSettingsT s = e.settings();
    s.m_sMaxAmbSats = 12;
    s.m_sClockModel = 1;
    s.m_lIonoStates = 0;
    s.m_lSingleAmbMode = 0;
    s.m_lFloatOnly = 0;
    for (int32_t mode : {4, 5}) {
        SCOPED_TRACE(mode);
        // The point and the mode must be stored before SetUpFilter runs, because the set-up takes
        // its position constraint from them. The second pass sets up the same filter again.
        e.stations->setKnownPoint(1, point, cov, 1);
        e.stations->setStationMode(1, mode, e.control);
        KalmanFilterT& f = *e.task->GetFilter();
        ASSERT_EQ(e.task->SetUpFilter(&f, s, 1316, 1.0), 0);
        // Sized for the packed triangle of the largest filter; the layout in use fills only the
        // front of it.
        double p[POS::CAL::FILTER_MAX_AREA];
        POS::CAL::udToCovariance(f.pdUD, f.sStates, p);
        const int c = f.sClocks;
        // the position starts at the known point's precision; mode 5 takes
        // over its correlations too
        EXPECT_NEAR(p[packedIndex(c, c)], 0.04, 1e-9);
        EXPECT_NEAR(p[packedIndex(c + 2, c + 2)], 0.16, 1e-9);
        EXPECT_NEAR(p[packedIndex(c, c + 1)], mode == 5 ? 0.01 : 0.0, 1e-9);
    }
}

} // namespace
