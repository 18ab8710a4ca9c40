// The engine component's life cycle: the three tasks in order, the stores
// back to their defaults at every start.
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Amb/POS_AMB_AmbiguitySolver.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitManager.h"
#include "Pos/Pos_Pcc/POS_PCC_PosCalcController.h"

#include <gtest/gtest.h>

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

} // namespace
