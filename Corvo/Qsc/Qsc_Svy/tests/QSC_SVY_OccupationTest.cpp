// The occupation slot: one occupation at a time, stops of an occupation
// that does not run, a failed preparation that is tried again, and
// time-outs that abort only the occupation that armed them.
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qsc/Qsc_Svy/QSC_SVY_NormalOccupation.h"
#include "Qsc/Qsc_Svy/QSC_SVY_RefOccupation.h"
#include "Qsc/Qsc_Svy/QSC_SVY_SurveyController.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace QSC::SVY;

// Takes no lock, because the one test that uses it runs without a started task and reads the
// events on the thread that calls stop().
struct RecorderT : BSS::TSK::ObserverC {
    void update(unsigned short event, unsigned long param) override { events.emplace_back(event, param); }
    std::vector<std::pair<unsigned short, unsigned long>> events;
};

struct TaskManagerT {
    TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};

// The task is never started here, so these tests see only what the calls do directly. The member
// order matters: the task manager must exist before the task, and the controller, which keeps a
// reference to the task, is destroyed before it.
class OccupationTest : public ::testing::Test {
protected:
    TaskManagerT m_manager;
    BSS::TSK::CommandTaskC m_task{48, 48};
    SurveyControllerC m_survey{m_task};
};

TEST_F(OccupationTest, OneOccupationHoldsTheSlotUntilItIsDetachedOrDestroyed)
{
    NormalOccupationC first;
    NormalOccupationC second;
    EXPECT_EQ(second.start(), CPI::RC_NOTOK); // not attached
    ASSERT_EQ(first.attach(m_survey), CPI::RC_OK);
    EXPECT_EQ(second.attach(m_survey), CPI::RC_NOTOK);
    // A refused attach must leave the occupation detached, or the later attach of the same object
    // would start from a wrong state.
    EXPECT_FALSE(second.isAttached());
    first.detach();
    EXPECT_EQ(second.attach(m_survey), CPI::RC_OK);
    {
        RefOccupationC third;
        EXPECT_EQ(third.attach(m_survey), CPI::RC_NOTOK);
    }
    second.detach();
    {
        RefOccupationC destroyed;
        ASSERT_EQ(destroyed.attach(m_survey), CPI::RC_OK);
    }
    // Succeeds only if the destructor of an occupation that was still attached gave the slot back.
    EXPECT_EQ(first.attach(m_survey), CPI::RC_OK);
}

TEST_F(OccupationTest, StopOfAnOccupationThatDoesNotRunIsReportedAndStillAnnounced)
{
    NormalOccupationC occupation;
    RecorderT done;
    done.attach(occupation.getDoneSubject());
    EXPECT_EQ(occupation.stop(false), CPI::RC_NOTOK); // detached: nothing announced
    EXPECT_TRUE(done.events.empty());
    ASSERT_EQ(occupation.attach(m_survey), CPI::RC_OK);
    EXPECT_EQ(occupation.stop(false), RC_OCC_NOT_RUNNING);
    EXPECT_EQ(occupation.stop(true), RC_OCC_NOT_RUNNING);
    // Both refused stops are announced, one event each. The argument of stop() picks the event,
    // false giving EV_OCC_STOPPED and true EV_OCC_ABORTED, and the first event carries the same
    // code that stop() returned.
    ASSERT_EQ(done.events.size(), 2u);
    EXPECT_EQ(done.events[0],
              (std::pair<unsigned short, unsigned long>{EV_OCC_STOPPED, static_cast<unsigned long>(RC_OCC_NOT_RUNNING)}));
    EXPECT_EQ(done.events[1].first, EV_OCC_ABORTED);
    POS::PositionC position;
    // Nothing ran, so there is no stored position to hand out.
    EXPECT_EQ(occupation.getPosition(&position, nullptr), CPI::RC_NA);
}

TEST_F(OccupationTest, FailedPreparationIsTriedAgainAtTheNextStart)
{
    RefOccupationC reference;
    ASSERT_EQ(reference.attach(m_survey), CPI::RC_OK);
    // Without an output position the preparation fails, every time.
    EXPECT_EQ(reference.start(), CPI::RC_NA);
    // The same code again shows that a failed preparation is not remembered as done; a start that
    // skipped it would not return RC_NA.
    EXPECT_EQ(reference.start(), CPI::RC_NA);
    // A start at a given time fails at once in the same way, instead of waiting for that time to
    // report it.
    EXPECT_EQ(reference.startAt(BSS::TIM::GpsC(1316, 518400000)), CPI::RC_NA);
    float progress = 0.0f;
    long remaining = 0;
    EXPECT_EQ(m_survey.getOccupationIndicatorStatus(&progress, &remaining), CPI::RC_NA); // base: no indicator
    // A position outside the engine's system is refused.
    ODM::PositionC grid;
    grid.setCRS(ODM::CoordinateReferenceSystemC(ODM::CoordinateReferenceSystemC::CoordSystemKindT{3},
                                                ODM::CoordinateReferenceSystemC::GeodeticDatumKindT{0},
                                                ODM::CoordinateReferenceSystemC::HeightKindT{1}));
    EXPECT_EQ(reference.setRefOutPosition(grid, 1.5f, true), CPI::RC_NOTOK);
}

} // namespace

namespace {

using namespace QSC::SVY;

// Done notifications arrive on the survey task.
struct DoneT : BSS::TSK::ObserverC {
    void update(unsigned short event, unsigned long param) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.emplace_back(event, param);
    }
    // Returns a copy, so that the caller can compare the events while the survey task goes on
    // adding to them.
    std::vector<std::pair<unsigned short, unsigned long>> taken()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    // False when nothing came within the bound.
    bool waitFor(int boundMs)
    {
        // Polls until some event has come, whichever it is; the tests check afterwards which one
        // it was.
        return TestSupport::eventually([&] { return !taken().empty(); }, std::chrono::milliseconds(boundMs));
    }
    std::mutex mutex;
    std::vector<std::pair<unsigned short, unsigned long>> events;
};

// With the survey task running, so that time-outs fire.
class OccupationTimeoutTest : public ::testing::Test {
protected:
    OccupationTimeoutTest()
    {
        m_task.init(BSS::TSK::StartModeT{});
        m_task.start(BSS::TSK::StartModeT{});
    }
    ~OccupationTimeoutTest() override
    {
        // The controller is stopped while its task still runs, then the task. Waiting for the task
        // to end keeps it from working on members that are about to be destroyed.
        m_survey.stop(BSS::TSK::StopModeT{});
        m_task.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_task.waitForStop(TestSupport::HANG_BOUND_MS));
    }

    TaskManagerT m_manager;
    BSS::TSK::CommandTaskC m_task{48, 48};
    SurveyControllerC m_survey{m_task};
    PosTest::BarrierC m_barrier;
};

using EventsT = std::vector<std::pair<unsigned short, unsigned long>>;

TEST_F(OccupationTimeoutTest, TimeOutAbortsTheRunningOccupation)
{
    OccupationC occupation;
    DoneT done;
    done.attach(occupation.getDoneSubject());
    // Set before start() and far below the 5000 ms bound of the wait, so a slow machine does not
    // fail the test.
    occupation.setTimeout(20);
    ASSERT_EQ(occupation.attach(m_survey), CPI::RC_OK);
    ASSERT_EQ(occupation.start(), CPI::RC_OK);
    ASSERT_TRUE(done.waitFor(5000));
    ASSERT_TRUE(m_barrier.pass(&m_task));
    // The whole list is compared, so a second announcement would fail as well. A time-out shows as
    // an abort with RC_OK, not as an error code.
    EXPECT_EQ(done.taken(), (EventsT{{EV_OCC_ABORTED, CPI::RC_OK}}));
    // The time-out has already ended the run, so a later stop finds nothing running.
    EXPECT_EQ(occupation.stop(false), RC_OCC_NOT_RUNNING);
}

TEST_F(OccupationTimeoutTest, TimeOutOfAnEndedOccupationNeverReachesTheNext)
{
    DoneT firstDone, secondDone;
    {
        OccupationC first;
        firstDone.attach(first.getDoneSubject());
        first.setTimeout(50);
        ASSERT_EQ(first.attach(m_survey), CPI::RC_OK);
        ASSERT_EQ(first.start(), CPI::RC_OK);
        // Stopped and then destroyed long before its 50 ms are over, so a time-out left armed
        // would fire while the second occupation holds the slot.
        ASSERT_EQ(first.stop(false), CPI::RC_OK);
    }
    OccupationC second; // no time-out of its own
    secondDone.attach(second.getDoneSubject());
    ASSERT_EQ(second.attach(m_survey), CPI::RC_OK);
    ASSERT_EQ(second.start(), CPI::RC_OK);
    // Well past the first one's time-out, the second still runs.
    EXPECT_FALSE(secondDone.waitFor(300));
    ASSERT_TRUE(m_barrier.pass(&m_task));
    EXPECT_TRUE(secondDone.taken().empty());
    // RC_OK proves that it was still running; after a stray abort this would be
    // RC_OCC_NOT_RUNNING.
    EXPECT_EQ(second.stop(false), CPI::RC_OK);
    // The first occupation saw its regular stop and no abort after it.
    EXPECT_EQ(firstDone.taken(), (EventsT{{EV_OCC_STOPPED, CPI::RC_OK}}));
}

} // namespace
