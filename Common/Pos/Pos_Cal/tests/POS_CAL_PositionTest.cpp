// Position component: posted ambiguity state and publishing of solutions.
#include "Pos/Pos_Cal/CCalEngine.h"

#include <memory>
#include <gtest/gtest.h>

namespace {

class PositionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_position.init(nullptr), 0);
        m_control.buildProcessingSteps(2, 2, 5, 0);
    }
    void TearDown() override { m_position.cleanup(); }

    // An engine object of the test's own, so the library's two stay untouched.
    std::unique_ptr<CCalEngine> m_engine = std::make_unique<CCalEngine>();
    CProcControl& m_control = m_engine->general;
    CCompInfo& m_store = m_engine->tools;
    CPosition& m_position = m_engine->position;
};

TEST_F(PositionTest, UnfixedTableWithSlipsDoesNotReplaceAFixedOne)
{
    POS::CAL::FixedAmbOutputT table;
    POS::CAL::resetAmbTable(&table, false);
    table.bUsable = 1;
    table.adValue[0] = 5.0;
    POS::CAL::SlipRecT slips[2];
    POS::CAL::initSlipRec(&slips[0]);
    POS::CAL::initSlipRec(&slips[1]);
    m_position.postAmbiguities(table, slips);
    EXPECT_EQ(m_position.applyPosted(), 1);
    EXPECT_EQ(m_position.table().bUsable, 1);

    table.bUsable = 0;
    table.adValue[0] = 9.0;
    m_position.postAmbiguities(table, slips);
    EXPECT_EQ(m_position.applyPosted(), 0);
    EXPECT_EQ(m_position.table().adValue[0], 5.0);

    // Fix flags: a table comes with 0x2; posting without it takes the time
    // and clears it; 0x1 then makes the table unusable.
    m_position.postFixFlags(99.0, 0x2);
    EXPECT_EQ(m_position.applyPosted(), 0);
    m_position.postFixFlags(100.0, 0x0);
    m_position.postMode(2);
    EXPECT_EQ(m_position.applyPosted(), 1);
    EXPECT_EQ(m_position.table().dFixTime[1], 100.0);
    EXPECT_EQ(m_position.table().lKnownPointState, 2);
    EXPECT_EQ(m_position.table().lTableFlags, 0);
    EXPECT_EQ(m_position.table().bUsable, 1);
    m_position.postFixFlags(101.0, 0x1);
    m_position.applyPosted();
    EXPECT_EQ(m_position.table().bUsable, 0);
}

// A reset asked for after the solver posted its fix drops that fix with the
// current one: the next epoch does not take the old ambiguities back. What
// was posted beside it (the known-point state) still applies.
TEST_F(PositionTest, AResetDropsTheFixPostedBeforeItButNotThePostedState)
{
    POS::CAL::FixedAmbOutputT table;
    POS::CAL::resetAmbTable(&table, false);
    table.bUsable = 1;
    POS::CAL::SlipRecT slips[2];
    POS::CAL::initSlipRec(&slips[0]);
    POS::CAL::initSlipRec(&slips[1]);
    m_position.postAmbiguities(table, slips);
    (void)m_position.applyPosted();
    ASSERT_EQ(m_position.table().bUsable, 1);
    m_position.postAmbiguities(table, slips);
    m_position.postMode(2);
    m_position.softReset();
    EXPECT_EQ(m_position.applyPosted(), 1) << "the posted state";
    EXPECT_EQ(m_position.table().bUsable, 0);
    EXPECT_EQ(m_position.table().lKnownPointState, 2);
    EXPECT_EQ(m_position.applyPosted(), 0) << "nothing left over";
    EXPECT_EQ(m_position.table().bUsable, 0);

    // A full restart of the solver (flag 0x4) unfixes the table in use and
    // one posted before it; the next table posted is taken as it comes.
    m_position.postAmbiguities(table, slips);
    (void)m_position.applyPosted();
    ASSERT_EQ(m_position.table().bUsable, 1);
    m_position.postAmbiguities(table, slips);
    m_position.postFixFlags(200.0, 0x4 | 0x2);
    EXPECT_EQ(m_position.applyPosted(), 1);
    EXPECT_EQ(m_position.table().bUsable, 0);
    EXPECT_NE(m_position.table().lTableFlags & 0x4, 0);
    m_position.postAmbiguities(table, slips);
    EXPECT_EQ(m_position.applyPosted(), 1);
    EXPECT_EQ(m_position.table().bUsable, 1);
}

TEST_F(PositionTest, FirstPublishedSolutionOfAnEpochStaysMapped)
{
    EngineSettingsT s;
    m_control.getSettings(&s);
    // Steps 1 (code differences) and 2 (code of station 1) both solve
    // station 1, relative.
    ASSERT_EQ(s.m_aSteps[1].sStationB, 1);
    ASSERT_EQ(s.m_aSteps[2].sStationB, 1);
    for (int step = 1; step <= 2; ++step) {
        CompInfoRecT r;
        initCompInfoRec(&r);
        r.dTime = 50.0;
        r.lQuality = s.m_aSteps[step].lObsType;
        m_store.storeRecord(r, 2 + step);
    }
    EXPECT_EQ(m_position.publishSolution(s, 1, false), 0);
    EXPECT_EQ(m_store.getSlot(1, 0), 3);
    EXPECT_EQ(m_position.publishSolution(s, 2, false), 0);
    EXPECT_EQ(m_store.getSlot(1, 0), 3);
    EXPECT_EQ(m_position.stations().aStation[1].acSolution[0], 1);

    // A later epoch: the code solution of lower quality is held back.
    CompInfoRecT later;
    initCompInfoRec(&later);
    later.dTime = 51.0;
    later.lQuality = OBS_CODE;
    m_store.storeRecord(later, 4);
    EXPECT_EQ(m_position.publishSolution(s, 2, true), POS_NOT_PUBLISHED);
    EXPECT_EQ(m_store.getSlot(1, 0), 3);
}

TEST_F(PositionTest, SearchRestartedAfterTheConfiguredFixTime)
{
    EXPECT_EQ(m_position.checkReSearch(30.0, 1, 100.0), 0);
    EXPECT_EQ(m_position.checkReSearch(30.0, 1, 129.0), 0);
    EXPECT_EQ(m_position.checkReSearch(30.0, 1, 130.0), POS_SEARCH_RESTARTED);
    EXPECT_EQ(m_engine->fix.GetCopyTime(), -1.0); // the search copy is withdrawn
    EXPECT_EQ(m_position.checkReSearch(30.0, 0, 200.0), 0);
    EXPECT_EQ(m_position.checkReSearch(0.0, 1, 300.0), 0);
}

} // namespace
