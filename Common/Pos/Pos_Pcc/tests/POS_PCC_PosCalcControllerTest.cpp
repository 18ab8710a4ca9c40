// The position calculation task on its own: configuration events
// reach the engine through queued commands, a queue overflow rebuilds the
// state from the configuration, refused requests are failed at once.
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Pos/Pos_Pcc/POS_PCC_NswCfg.h"
#include "Pos/Pos_Pcc/POS_PCC_Objects.h"
#include "Pos/Pos_Pcc/POS_PCC_PosCalcController.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <memory>
#include <vector>

namespace {

using namespace CPI;

// Runs a real position calculation controller on its task and drives it through the public
// configuration, rover and request calls. The effects arrive through the task's queue, so a test
// makes its change, calls drain to send a barrier through the task, and only then reads the
// controller or the request counters. A gate closed on the task holds it while a test fills the
// queue or the rover store, and must be opened before drain can succeed. The stub requests return
// a fixed time or rate, and two of them count their answers.
class InterpolRequest : public POS_CTL_CInterpolPosRequest {
public:
    explicit InterpolRequest(double time) : m_time(time) {}
    double GetReqTime() override { return m_time; }
    void NewInterpolPos(const POS_POINT&, double) override { ++delivered; }
    void InterpolFailed() override { ++failed; }

    // Atomic because the callbacks can run on the calculation task while the test thread reads the
    // counts.
    std::atomic<int> delivered{0};
    std::atomic<int> failed{0};

private:
    double m_time;
};

struct PeriodicRequest : POS_CTL_CPeriodicPosRequest {
    unsigned long GetRate() override { return 1000; }
    void NewPos(const POS_POINT&) override { ++answers; }
    // Failures count in the same counter as positions, so answers tells how many epochs were dealt
    // with, not how many gave a position.
    void CalcFailed(BSS::TIM::GpsC, BSS::TIM::GpsC, bool) override { ++answers; }
    std::atomic<int> answers{0};
};

struct OutRequest : POS_REF_COutObsRequest {
    uint32_t GetOutRate() override { return 1000; }
    void NewOutObs(const POS_OBSERVATION*, uint8_t) override {}
};

// The controller started on freshly initialised stores, as the engine
// component starts it.
class PosCalcControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        // The engines look for their debug configuration on the CF card.
        BSS::HAL::PathMapC::setCFCardPath(m_card.slashed().c_str());
        ASSERT_EQ(POS::SAT::init(), RC_OK);
        ASSERT_EQ(POS::ROV::init(), RC_OK);
        ASSERT_EQ(POS::REF::init(), RC_OK);
        ASSERT_EQ(POS::CTL::initControl(), RC_OK);
        ASSERT_EQ(POS::CTL::initRequests(), RC_OK);
        m_controller = std::make_unique<POS::PCC::PosCalcControllerC>();
        m_controller->init(BSS::TSK::StartModeT{});
        m_controller->start(BSS::TSK::StartModeT{});
        // Lets the start-up work finish, so that a test does not read a half-built state.
        drain();
    }
    void TearDown() override
    {
        m_controller->stop(BSS::TSK::StopModeT{});
        // The task must have ended before cleanup and reset, or it would go on using a destroyed
        // controller. EXPECT rather than ASSERT lets the rest of the tear-down run even after a
        // time-out.
        EXPECT_TRUE(m_controller->waitForStop(TestSupport::HANG_BOUND_MS));
        m_controller->cleanup(BSS::TSK::StopModeT{});
        m_controller.reset();
        BSS::HAL::PathMapC::setCFCardPath(nullptr);
    }

    POS::PCC::PosCalcControllerC* controller() { return m_controller.get(); }
    // The cast gives null if the controller's first component is not a command task.
    BSS::TSK::CommandTaskC* task() { return dynamic_cast<BSS::TSK::CommandTaskC*>(m_controller->getFirst()); }
    void drain() { ASSERT_TRUE(m_barrier.pass(task())); }

    const TestSupport::TempDir m_card{"pos_controller"};
    std::unique_ptr<POS::PCC::PosCalcControllerC> m_controller;
    PosTest::BarrierC m_barrier;
};

TEST_F(PosCalcControllerTest, RealtimeConfigurationSwitchesTheAmbiguityCheck)
{
    ASSERT_NE(controller(), nullptr);
    EXPECT_FALSE(controller()->isAmbCheckActive());
    // The check is active only when both flags are set, while the station count follows rt_input
    // alone: {1, 0} keeps two stations without the check, {0, 1} leaves one. The last row repeats
    // the first to show that the check comes back after being off.
    const struct {
        POS_REF_RTIME_CFG cfg;
        bool active;
        uint8_t stations;
    } cases[] = {{{1, 1}, true, 2}, {{1, 0}, false, 2}, {{0, 1}, false, 1}, {{1, 1}, true, 2}};
    for (const auto& c : cases) {
        ASSERT_EQ(POS_REF_SetRealtimeCfg(c.cfg), RC_OK);
        drain();
        EXPECT_EQ(controller()->isAmbCheckActive(), c.active) << int(c.cfg.rt_input) << int(c.cfg.rtk_enabled);
        EXPECT_EQ(POS::PCC::calcObjects().poNswCfg->stationCount(), c.stations);
    }
}

TEST_F(PosCalcControllerTest, QueueOverflowRebuildsTheStateFromTheConfiguration)
{
    PosTest::GateC gate;
    ASSERT_TRUE(gate.close(task()));
    // 48 configuration changes fill the queue; the real-time change after
    // them is refused, only the rebuild after the overflow can bring it.
    for (int i = 0; i < POS::PCC::PosCalcControllerC::QUEUE_LENGTH; ++i) {
        // The value alternates between 21 and 20, so each call differs from the one before it.
        ASSERT_EQ(POS_CTL_SetConfig(POS_CTL_CONFIG{0, 1, 2, i % 2 == 0 ? 21.0f : 20.0f, 0, 0.0f, 0}), RC_OK);
    }
    // The call succeeds although its command finds no room: the new configuration is stored all
    // the same, and the rebuild reads it from there.
    ASSERT_EQ(POS_REF_SetRealtimeCfg(POS_REF_RTIME_CFG{1, 1}), RC_OK);
    gate.open();
    drain();
    drain();
    EXPECT_TRUE(controller()->isAmbCheckActive());
    EXPECT_EQ(POS::PCC::calcObjects().poNswCfg->stationCount(), 2);
    // The observers are still attached once each: a change still arrives.
    ASSERT_EQ(POS_REF_SetRealtimeCfg(POS_REF_RTIME_CFG{0, 1}), RC_OK);
    drain();
    EXPECT_FALSE(controller()->isAmbCheckActive());
}

TEST_F(PosCalcControllerTest, RoverEpochsGoneFromTheStoreAreNotCalculated)
{
    PeriodicRequest periodic;
    ASSERT_EQ(POS_CTL_RegisterPosRequest(&periodic), RC_OK);
    drain();
    // 22 epochs while the task is held: the store keeps the last 20, so
    // the first two selectors are stale when their commands run.
    PosTest::GateC gate;
    ASSERT_TRUE(gate.close(task()));
    for (uint32_t i = 0; i < 22; ++i) {
        POS_OBSERVATION epoch{};
        // Epochs lie one second apart, from 100000 to 121000 ms. With the two oldest pushed out,
        // the store starts at 102000 when the task resumes.
        epoch.time = POS_GPS_TIME(1316, 100000 + 1000 * i);
        epoch.kind = 1;
        ASSERT_EQ(POS_ROV_NewObservation(epoch), RC_OK);
    }
    gate.open();
    drain();
    // Every epoch still there is answered (it has no measurements).
    EXPECT_EQ(periodic.answers, 20);
    // The request lives on this test's stack and has to be unregistered before it goes out of
    // scope.
    EXPECT_EQ(RC_OK, POS_CTL_UnregisterPosRequest(&periodic));
}

TEST_F(PosCalcControllerTest, InterpolationRequestsBeyondTheTimeTagsAreFailedAtOnce)
{
    // Far in the future: the time tags keep them waiting.
    std::vector<std::unique_ptr<InterpolRequest>> waiting;
    for (int i = 0; i < 10; ++i) {
        // Held by pointer because the atomic counters make a request impossible to copy or move,
        // and because the registered address must stay the same while the vector grows.
        waiting.push_back(std::make_unique<InterpolRequest>(600000.0));
        ASSERT_EQ(POS_CTL_RegisterPosRequest(waiting.back().get()), RC_OK);
    }
    drain();
    for (const auto& r : waiting) {
        EXPECT_EQ(r->failed, 0);
    }
    InterpolRequest eleventh(600000.0);
    // Registration itself still returns RC_OK. The refusal shows up only once the task has handled
    // the command, through InterpolFailed.
    ASSERT_EQ(POS_CTL_RegisterPosRequest(&eleventh), RC_OK);
    drain();
    EXPECT_EQ(eleventh.failed, 1);
    for (const auto& r : waiting) {
        EXPECT_EQ(RC_OK, POS_CTL_UnregisterPosRequest(r.get()));
    }
    // The ten waiting requests have been unregistered by now, so this failure comes from the
    // negative time and not from a lack of room.
    InterpolRequest negative(-1.0);
    ASSERT_EQ(POS_CTL_RegisterPosRequest(&negative), RC_OK);
    drain();
    EXPECT_EQ(negative.failed, 1);
}

TEST_F(PosCalcControllerTest, OutputReferencePositionFollowsTheFirstAndLastOutputSlot)
{
    POS_REF_POINT point{};
    point.coord_flags = POS_PK_L1_PHASE_CENTRE;
    point.point.valid1 = POS_V1_COORDS | POS_V1_ANT_HEIGHT;
    point.point.coords = POS_COORDS{{0.83, 0.15, 500.0}};
    // The position is stored before any output request exists; the checks after the first
    // registration show that it has reached the configuration object.
    ASSERT_EQ(POS_REF_SetOutPosition(point), RC_OK);
    POS_PCC_CNswCfg* cfg = POS::PCC::calcObjects().poNswCfg;
    OutRequest first, second;
    ASSERT_EQ(POS_REF_RegisterOutObsRequest(&first), RC_OK);
    drain();
    EXPECT_TRUE(cfg->isOutputActive());
    EXPECT_EQ(cfg->outputPositionState(), 1);
    ASSERT_EQ(POS_REF_RegisterOutObsRequest(&second), RC_OK);
    // The second request is registered before the first one leaves, so the number of used slots
    // goes from 1 to 2 to 1 and does not touch zero until the final unregistration.
    ASSERT_EQ(POS_REF_UnregisterOutObsRequest(&first), RC_OK);
    drain();
    EXPECT_TRUE(cfg->isOutputActive()) << "one slot is still in use";
    ASSERT_EQ(POS_REF_UnregisterOutObsRequest(&second), RC_OK);
    drain();
    EXPECT_FALSE(cfg->isOutputActive());
}

} // namespace
