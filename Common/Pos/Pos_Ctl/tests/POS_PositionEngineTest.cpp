// The engine component's life cycle: the three tasks in order, the stores
// back to their defaults at every start, a clean stop whatever the clock
// does meanwhile.
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Amb/POS_AMB_AmbiguitySolver.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitManager.h"
#include "Pos/Pos_Pcc/POS_PCC_PosCalcController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using namespace CPI;

TEST(PositionEngineTest, InitCreatesTheThreeTasksInOrderAndCleanupRemovesThem)
{
    BSS::TSK::TEST::ensureTaskManager();
    POS_CTL_CONFIG changed{1, 0, 3, 5.0f, 1, 4.0f, 1};
    {
        PosTest::RunningEngine running;
        POS::PositionEngineC& engine = running.engine;
        ASSERT_EQ(engine.getNumOfNodes(), 3u);
        BSS::TSK::SysComponentC* child = engine.getFirst();
        EXPECT_NE(dynamic_cast<POS::PCC::PosCalcControllerC*>(child), nullptr);
        child = engine.getNext(child);
        EXPECT_EQ(child, POS::ORB::OrbitManagerC::getInstance());
        child = engine.getNext(child);
        EXPECT_NE(dynamic_cast<POS::AMB::AmbiguitySolverC*>(child), nullptr);
        for (int task = PosTest::TASK_POSITION; task <= PosTest::TASK_AMBIGUITY; ++task) {
            ASSERT_NE(PosTest::engineTask(engine, task), nullptr);
            EXPECT_EQ(PosTest::engineTask(engine, task)->getTaskId(), 19 + task);
        }
        ASSERT_EQ(POS_CTL_SetConfig(changed), RC_OK);
        ASSERT_EQ(POS_CTL_DbgSetPosManipulation(3), RC_OK);
    }
    EXPECT_EQ(POS::ORB::OrbitManagerC::getInstance(), nullptr);
    // A new start begins from the defaults again.
    PosTest::RunningEngine running;
    POS_CTL_CONFIG config{};
    ASSERT_EQ(POS_CTL_GetConfig(&config), RC_OK);
    EXPECT_EQ(config.param_mode, 2);
    EXPECT_EQ(config.param_value, 20.0f);
    EXPECT_EQ(config.pos_option, 1);
    // The position test aid is off until set again.
    EXPECT_EQ(POS::CTL::getPosManipulation(), 0);
}

// The engine, with orbits fitted and a position computed, is stopped and
// destroyed while another thread steps the firmware clock back and forth
// (every step makes the orbit task refit and move its timer): the clock's
// subject is left with the observers it had before the engine came.
TEST(PositionEngineTest, StopsWhileTheClockStepsLeaveNothingOnTheClock)
{
    REAL_BASELINE_REQUIRE_DATA();
    BSS::TSK::TEST::ensureTaskManager();
    BSS::TSK::SubjectC* clock = BSS::TIM::GpsC::getCurrentTimeSubject();
    const uint16_t idle = clock->getNumObservers();
    for (int round = 0; round < 5; ++round) {
        auto run = std::make_unique<PosTest::BaselineFeedC>();
        ASSERT_TRUE(run->load());
        ASSERT_TRUE(run->configure(true));
        ASSERT_TRUE(run->feed(0));
        const POS_GPS_TIME first = run->rover.front().time;
        std::atomic<bool> done{false};
        std::thread stepper([&] {
            for (uint32_t i = 0; !done; ++i) {
                POS_GPS_TIME t = first;
                t += (i % 2) * 1800000u;
                t.makeToCurrentTime();
                std::this_thread::yield();
            }
        });
        run.reset();
        done = true;
        stepper.join();
        EXPECT_EQ(clock->getNumObservers(), idle) << "round " << round;
    }
    BSS::TIM::GpsC::c_llSysTimeOffset = 0;
}

} // namespace
