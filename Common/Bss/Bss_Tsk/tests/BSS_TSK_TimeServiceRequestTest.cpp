#include "Bss/Bss_Tim/BSS_TIM_Rate.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Cpi/CPI_ResultCodes.h"
#include "TestTaskManager.h"
#include "os/Clock.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace BSS::TSK;
using BSS::TIM::GpsC;

namespace {

// Records every firing with its arguments and the task it ran on.
class FiringsC : public CommandC {
public:
    struct FiringT {
        unsigned short event;
        unsigned long param;
        TaskC* task;
    };
    void execute(Param0T param0, unsigned short event, unsigned long param) override { dispatch(param0, event, param); }
    void onFire(unsigned short event, unsigned long param)
    {
        std::lock_guard lock(m_mutex);
        m_firings.push_back({event, param, TaskC::getSelf()});
        m_cv.notify_all();
    }
    void onBusy(unsigned short, unsigned long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // Waits until `count` firings were recorded (at most the hang bound).
    std::vector<FiringT> waitFor(size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait_for(lock, TestSupport::HANG_BOUND, [&] { return m_firings.size() >= count; });
        return m_firings;
    }
    size_t count()
    {
        std::lock_guard lock(m_mutex);
        return m_firings.size();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<FiringT> m_firings;
};

class TimeServiceRequestTest : public testing::Test {
protected:
    void SetUp() override
    {
        TEST::ensureTaskManager();
        task.start(StartModeT{});
    }
    void TearDown() override
    {
        task.stop(StopModeT{});
        EXPECT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
        GpsC::c_llSysTimeOffset = 0;
    }
    // Before the members below: tasks need the manager.
    bool m_managerReady = (BSS::TSK::TEST::ensureTaskManager(), true);
    CommandTaskC task{30, 48};
    FiringsC firings;
};

// The GPS time a request last worked its schedule out from and the delay of
// its next event, as its debug dump shows them; nothing when the dump does
// not hold them.
struct ScheduleT {
    int64_t gpsTotalMs;
    unsigned long nextTime;
};
std::optional<ScheduleT> scheduleOf(const TimeServiceRequestC& request)
{
    testing::internal::CaptureStdout();
    TimeServiceRequestC::show(&request);
    const std::string dump = testing::internal::GetCapturedStdout();
    const std::size_t gpsAt = dump.find("GPS time = ");
    const std::size_t nextAt = dump.find("NextTime = ");
    unsigned week = 0;
    unsigned long ms = 0;
    unsigned long next = 0;
    if (gpsAt == std::string::npos || nextAt == std::string::npos ||
        std::sscanf(dump.c_str() + gpsAt, "GPS time = %u, %lu", &week, &ms) != 2 ||
        std::sscanf(dump.c_str() + nextAt, "NextTime = %lu", &next) != 1) {
        return std::nullopt;
    }
    return ScheduleT{GpsC(static_cast<uint16_t>(week), ms).getTotalMs(), next};
}

} // namespace

// The firmware's clock stands still where the test sets it, so a request
// works its schedule out from known times; the timer runs on the machine's
// clock, and a firing that comes late (a loaded machine) only reports a
// later time. What holds however late the firings come: each schedule aims
// its next event at a whole second, no firing reports a time before the
// second it was aimed at, and once the clock is set the request works from
// the new clock. Calls still queued on a busy task report the time of the
// latest firing, so two of them may report the same.
TEST_F(TimeServiceRequestTest, GpsAlignedRequestAimsAtWholeSecondsAndRealignsAfterClockChange)
{
    const OS::UtcClockHoldC hold;
    const GpsC start(GpsC::getCurrentTime().getWeek(), 100000250);
    start.makeToCurrentTime();
    TimeServiceRequestC request(BSS::TIM::RateC(1000), 0, &FiringsC::onFire, &firings, true);
    ASSERT_EQ(task.attachTimeRequest(&request), CPI::RC_OK);
    const auto aimsAtWholeSeconds = [&](int64_t notBefore) {
        const std::optional<ScheduleT> schedule = scheduleOf(request);
        ASSERT_TRUE(schedule.has_value());
        EXPECT_GE(schedule->gpsTotalMs, notBefore) << "worked out from the clock before";
        EXPECT_EQ((schedule->gpsTotalMs + static_cast<int64_t>(schedule->nextTime)) % 1000, 0)
            << schedule->gpsTotalMs << " + " << schedule->nextTime;
    };
    aimsAtWholeSeconds(start.getTotalMs());
    const auto totalMsOf = [](const FiringsC::FiringT& f) { return GpsC(f.event, f.param).getTotalMs(); };
    const std::vector<FiringsC::FiringT> early = firings.waitFor(2);
    ASSERT_GE(early.size(), 2u);
    aimsAtWholeSeconds(start.getTotalMs());

    // 600 ms past a whole second an hour on: the request works from the new
    // clock, aiming at its whole seconds, not at the old phase.
    const GpsC moved = GpsC::fromTotalMs((totalMsOf(early.back()) / 1000 + 3600) * 1000 + 600);
    moved.makeToCurrentTime();
    aimsAtWholeSeconds(moved.getTotalMs());
    const size_t before = firings.count();
    const std::vector<FiringsC::FiringT> seen = firings.waitFor(before + 2);
    task.detachTimeRequest(&request);
    ASSERT_GE(seen.size(), before + 2);

    const int64_t firstWholeSecond = start.getTotalMs() / 1000 * 1000 + 1000;
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].task, &task);
        EXPECT_GE(totalMsOf(seen[i]), i < before ? firstWholeSecond : moved.getTotalMs());
        if (i > 0) {
            EXPECT_GE(totalMsOf(seen[i]), totalMsOf(seen[i - 1]));
        }
    }
}

// A clock change that meets a firing of an aligned request, whose next
// event the firing worked out from the clock before: the request works from
// the new clock all the same. On a short cycle many changes meet a firing.
// Each change moves the clock an hour on and keeps its phase to the cycle,
// so the first event after it is more than the least delay away.
TEST_F(TimeServiceRequestTest, AClockChangeThatMeetsAFiringRealignsTheRequest)
{
    const OS::UtcClockHoldC hold;
    GpsC moved(GpsC::getCurrentTime().getWeek(), 100000250);
    moved.makeToCurrentTime();
    constexpr unsigned long CYCLE_MS = 4;
    TimeServiceRequestC request(BSS::TIM::RateC(CYCLE_MS), 0, &FiringsC::onFire, &firings, true);
    ASSERT_EQ(task.attachTimeRequest(&request), CPI::RC_OK);
    for (int change = 0; change < 2000; ++change) {
        moved = GpsC::fromTotalMs(moved.getTotalMs() + 3600 * 1000);
        moved.makeToCurrentTime();
        const std::optional<ScheduleT> schedule = scheduleOf(request);
        ASSERT_TRUE(schedule.has_value());
        ASSERT_GE(schedule->gpsTotalMs, moved.getTotalMs()) << "change " << change << ": from the clock before";
        ASSERT_EQ((schedule->gpsTotalMs + static_cast<int64_t>(schedule->nextTime)) % CYCLE_MS, 0)
            << "change " << change;
    }
    task.detachTimeRequest(&request);
}

TEST_F(TimeServiceRequestTest, PeriodicRequestQueuesWhileTaskIsBusyAndKeepsItsPhase)
{
    TimeServiceRequestC request(BSS::TIM::RateC(100), 0, &FiringsC::onFire, &firings, false);
    ASSERT_EQ(task.requestExecution(&FiringsC::onBusy, &firings, 0, 350), CPI::RC_OK);
    ASSERT_EQ(task.attachTimeRequest(&request), CPI::RC_OK);
    const auto seen = firings.waitFor(5);
    task.detachTimeRequest(&request);
    ASSERT_GE(seen.size(), 5u);
    for (const auto& f : seen) {
        EXPECT_EQ(f.event, 1);
        EXPECT_EQ(f.task, &task);
        EXPECT_EQ((f.param - seen[0].param) % 100, 0u);
    }
}

TEST_F(TimeServiceRequestTest, OneShotRequests)
{
    TimeServiceRequestC past(GpsC::fromTotalMs(GpsC::getCurrentTime().getTotalMs() - 5000), &FiringsC::onFire,
                             &firings);
    ASSERT_EQ(past.attach(&task), CPI::RC_OK);
    TimeServiceRequestC delayed(30, &FiringsC::onFire, &firings);
    ASSERT_EQ(delayed.attach(&task), CPI::RC_OK);
    const GpsC target = GpsC::fromTotalMs(GpsC::getCurrentTime().getTotalMs() + 50);
    TimeServiceRequestC atTime(target, &FiringsC::onFire, &firings);
    ASSERT_EQ(atTime.attach(&task), CPI::RC_OK);

    const auto seen = firings.waitFor(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].event, 1);
    EXPECT_EQ(seen[1].param, 30u);
    EXPECT_EQ(GpsC(seen[2].event, seen[2].param), target);
    EXPECT_EQ(delayed.getType(), TimeServiceRequestC::DELAY);

    // Detached after their commands ran: nothing fires again. A firing that
    // must not come cannot be waited on: the pause gives a wrong one time to
    // show, and a loaded machine can only hide one, never fail here.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(firings.count(), 3u);
    EXPECT_EQ(atTime.getSubject(), nullptr);
}

TEST_F(TimeServiceRequestTest, RequestOfAStoppedTaskStopsFiring)
{
    TimeServiceRequestC request(BSS::TIM::RateC(20), 0, &FiringsC::onFire, &firings, false);
    ASSERT_EQ(task.attachTimeRequest(&request), CPI::RC_OK);
    ASSERT_GE(firings.waitFor(2).size(), 2u);
    task.stop(StopModeT{});
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    const size_t stopped = firings.count();
    // Nothing to wait on, as above: the firings must not come.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(firings.count(), stopped);
    task.start(StartModeT{}); // for TearDown
}

TEST_F(TimeServiceRequestTest, AlignedRequestWithoutCycleIsRefused)
{
    TimeServiceRequestC request(BSS::TIM::RateC(0), 0, &FiringsC::onFire, &firings, true);
    EXPECT_EQ(request.attach(&task), CPI::RC_IVPARAM);
}
