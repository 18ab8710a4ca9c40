// The ambiguity solver on a running engine: which rover and reference
// epochs make a pair, and when the check engine's solution becomes the main
// engine's known point during a static initialisation.
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Amb/POS_AMB_AmbiguitySolver.h"
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"

#include <gtest/gtest.h>

namespace {

using namespace CPI;
using POS::AMB::AmbiguitySolverC;

// Without a reference configured the own receiver is station 0.
constexpr uint8_t OWN = 0;
constexpr int32_t MODE_KINEMATIC = 2;
constexpr int32_t MODE_STATIC = 3;
constexpr int32_t MODE_TAKEN_OVER = 5;
constexpr int STORE_RECORD = 2;

class AmbiguitySolverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_engine = std::make_unique<PosTest::RunningEngine>();
        POS::PositionEngineC& engine = m_engine->engine;
        m_solver = dynamic_cast<AmbiguitySolverC*>(engine.getNext(engine.getNext(engine.getFirst())));
        ASSERT_NE(m_solver, nullptr);
        ASSERT_EQ(POS_CTL_StartStaticAmbInit(), RC_OK);
    }
    void TearDown() override
    {
        POS_CTL_StopStaticAmbInit();
        m_engine.reset();
    }

    // The check engine's published position with a local covariance of
    // the given trace (sigma0 1).
    static void checkSolution(double trace)
    {
        CompInfoRecT record{};
        initCompInfoRec(&record);
        record.adLocal[0] = 47.4;
        record.adLocal[1] = 8.5;
        record.adLocal[2] = 500.0;
        record.lCovKind = 2;
        record.dSigma0 = 1.0;
        const double c = trace / 3.0;
        const double cov[6] = {c, 0.0, c, 0.0, 0.0, c};
        std::copy(cov, cov + 6, record.adCov);
        record.sStatus = 0;
        CCompInfo& store = getCheckEngine()->tools;
        store.storeRecord(record, STORE_RECORD);
        store.setSlot(OWN, STORE_RECORD, 0);
    }

    // As one epoch step of the position task: the epoch stored, then
    // handed over.
    void store(uint8_t stream, double tow)
    {
        storeOnly(stream, tow);
        m_solver->handOverEpoch();
        ASSERT_TRUE(m_engine->drain(PosTest::TASK_AMBIGUITY));
    }

    void storeOnly(uint8_t stream, double tow)
    {
        POS::CTL::StationObsT station{};
        station.week = 1316;
        station.tow = tow;
        m_solver->storeEpoch(stream, station, POS::CTL::ObsFrameT{});
    }

    // True when a pair was processed since the last call: the main engine
    // then took the check solution as its known point.
    bool paired()
    {
        CCalEngine* main = getMainEngine();
        const bool handedOver = main->general.getInitMode(OWN) == MODE_TAKEN_OVER;
        main->floatStage.CancelKnownPoint(OWN);
        return handedOver;
    }

    std::unique_ptr<PosTest::RunningEngine> m_engine;
    AmbiguitySolverC* m_solver = nullptr;
};

TEST_F(AmbiguitySolverTest, CheckSolutionIsHandedOverOnlyBelowItsPrecisionLimit)
{
    const struct {
        double trace;
        int32_t mode;
    } cases[] = {{0.29, MODE_TAKEN_OVER}, {0.30, MODE_STATIC}, {0.1, MODE_TAKEN_OVER},
                 // no precision at all cannot be raised to the floor
                 {0.0, MODE_STATIC}, {-0.2, MODE_STATIC}};
    double tow = 1000.0;
    for (const auto& c : cases) {
        getMainEngine()->floatStage.StartStatic(OWN);
        checkSolution(c.trace);
        store(AmbiguitySolverC::STREAM_ROVER, tow);
        store(AmbiguitySolverC::STREAM_REFERENCE, tow);
        EXPECT_EQ(getMainEngine()->general.getInitMode(OWN), c.mode) << c.trace;
        tow += 1.0;
    }
}

TEST_F(AmbiguitySolverTest, LateReferenceEpochsFindTheirRoverEpochs)
{
    checkSolution(0.2);
    // The reference lags the rover by 3 s: rover epochs wait in their ring.
    for (int t = 0; t < 3; ++t) {
        store(AmbiguitySolverC::STREAM_ROVER, 100.0 + t);
    }
    for (int t = 3; t < 8; ++t) {
        store(AmbiguitySolverC::STREAM_ROVER, 100.0 + t);
        EXPECT_FALSE(paired()) << t;
        store(AmbiguitySolverC::STREAM_REFERENCE, 100.0 + t - 3);
        EXPECT_TRUE(paired()) << t;
    }
    // A reference epoch newer than every rover epoch empties the rover
    // ring and pairs with nothing; an older one behind it is not found.
    store(AmbiguitySolverC::STREAM_REFERENCE, 110.0);
    EXPECT_FALSE(paired());
    store(AmbiguitySolverC::STREAM_REFERENCE, 106.0);
    EXPECT_FALSE(paired());
    // The last reference epoch (106 s) is older than this rover epoch:
    // the reference ring is emptied, 110 s included.
    store(AmbiguitySolverC::STREAM_ROVER, 110.0);
    EXPECT_FALSE(paired());
    store(AmbiguitySolverC::STREAM_ROVER, 111.0);
    store(AmbiguitySolverC::STREAM_REFERENCE, 111.0);
    EXPECT_TRUE(paired());
    EXPECT_EQ(getMainEngine()->general.getInitMode(OWN), MODE_KINEMATIC);
}

TEST_F(AmbiguitySolverTest, PairWaitsForTheHandOverOfItsEpochStep)
{
    checkSolution(0.2);
    // Stored while the position task still works on the epoch: the solver
    // does not take the pair up.
    storeOnly(AmbiguitySolverC::STREAM_ROVER, 200.0);
    storeOnly(AmbiguitySolverC::STREAM_REFERENCE, 200.0);
    ASSERT_TRUE(m_engine->drain(PosTest::TASK_AMBIGUITY));
    EXPECT_FALSE(paired());
    m_solver->handOverEpoch();
    ASSERT_TRUE(m_engine->drain(PosTest::TASK_AMBIGUITY));
    EXPECT_TRUE(paired());
}

} // namespace
