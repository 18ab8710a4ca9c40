// Work a request leaves for later runs in the port task, not on the thread
// that asked for it; work still pending when the port goes is dropped.
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "OwiTestSupport.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace OWI {
namespace {

// Each test makes its own port on the fixture's container and writer, starts it, hands closures to
// runLater and stops it again. The closures report back through promises or an atomic flag, since
// they run on another thread than the test body.
class SubControllerLaterTest : public testing::Test {
protected:
    SubControllerLaterTest() { BSS::TSK::TEST::ensureTaskManager(); }

    void start(SubControllerC& port)
    {
        port.init(BSS::TSK::StartModeT{});
        port.start(BSS::TSK::StartModeT{});
    }
    // The wait is bounded, so a port task that hangs fails the expectation instead of blocking the
    // run; cleanup follows either way.
    void stop(SubControllerC& port)
    {
        port.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(port.waitForStop(TestSupport::HANG_BOUND_MS));
        port.cleanup(BSS::TSK::StopModeT{});
    }

    // Fixture members outlive the ports, which are locals of the test bodies.
    SubControllerContainerC container;
    TEST::NullWriterC writer;
};

TEST_F(SubControllerLaterTest, WorkRunsInThePortTaskNotOnTheAskingThread)
{
    SubControllerC port{container, nullptr, writer, 2};
    start(port);
    std::promise<std::thread::id> first;
    std::promise<std::thread::id> second;
    // The work with the larger delay is handed over first, so the call with 1 comes while this one
    // can still be pending.
    ASSERT_EQ(CPI::RC_OK, port.runLater(300, [&] {
        second.set_value(std::this_thread::get_id());
    }));
    ASSERT_EQ(CPI::RC_OK, port.runLater(1, [&] {
        first.set_value(std::this_thread::get_id());
    }));
    auto firstRan = first.get_future();
    auto secondRan = second.get_future();
    ASSERT_EQ(std::future_status::ready, secondRan.wait_for(TestSupport::HANG_BOUND));
    ASSERT_EQ(std::future_status::ready, firstRan.wait_for(TestSupport::HANG_BOUND));
    // A future's get() may be called only once, so the id is kept for both comparisons.
    const std::thread::id portThread = firstRan.get();
    EXPECT_NE(std::this_thread::get_id(), portThread) << "the asking thread does not wait";
    EXPECT_EQ(portThread, secondRan.get()) << "both in the port task";

    // Finished work is let go by the next call; a third piece still runs.
    std::promise<void> third;
    ASSERT_EQ(CPI::RC_OK, port.runLater(1, [&] { third.set_value(); }));
    EXPECT_EQ(std::future_status::ready, third.get_future().wait_for(TestSupport::HANG_BOUND));
    stop(port);
}

TEST_F(SubControllerLaterTest, PendingWorkGoesWithThePort)
{
    // The closure holds its own share of the flag, so the flag stays valid however long the port
    // keeps the work.
    auto ran = std::make_shared<std::atomic<bool>>(false);
    {
        SubControllerC port{container, nullptr, writer, 3};
        start(port);
        ASSERT_EQ(CPI::RC_OK, port.runLater(3600000, [ran] { *ran = true; }));
        stop(port);
    }
    // Checked after the block, so that the port's destructor is covered as well as its stop.
    EXPECT_FALSE(*ran);
}

} // namespace
} // namespace OWI
