#include "Bss/Bss_Bio/BSS_BIO_XferProc.h"
#include "Bss/Bss_Tsk/BSS_SysServiceError.h"
#include "Bss/Bss_Tsk/BSS_TSK_DelayClock.h"
#include "Bss/Bss_Tsk/BSS_TSK_Task.h"
#include "DelaysFallDue.h"
#include "TestSupport.h"
#include "TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/Semaphore.h"
#include "os/Thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>
#include <chrono>
#include <future>
#include <string>
#include <thread>

using namespace BSS::TSK;

namespace {

class QuickTaskC : public TaskC {
public:
    QuickTaskC() : TaskC(15) {}
    void main() override
    {
        self = getSelf();
        ++runs;
    }
    std::atomic<TaskC*> self{nullptr};
    std::atomic<int> runs{0};
};

class TaskTest : public testing::Test {
protected:
    void SetUp() override { BSS::TSK::TEST::ensureTaskManager(); }
};

// A task whose thread waits on `release` is let go, and its end waited for, on every way out of
// the test (a failed assertion too): the task's destructor, or a kill() in flight, would
// otherwise wait for the thread without end and the test would hang instead of failing. Once
// the test has let the thread go itself, the task may be gone: only a kill() in flight is
// waited for then.
class LetGoOnExitC {
public:
    LetGoOnExitC(TaskC& task, std::promise<void>& release) : m_task(task), m_release(release) {}
    ~LetGoOnExitC()
    {
        const bool held = !m_letGo;
        letGo();
        if (kill.valid()) {
            kill.wait();
        } else if (held) {
            (void)m_task.waitForStop(-1); // true: an unbounded wait returns once the thread has ended
        }
    }
    LetGoOnExitC(const LetGoOnExitC&) = delete;
    LetGoOnExitC& operator=(const LetGoOnExitC&) = delete;

    void letGo()
    {
        if (!m_letGo) {
            m_letGo = true;
            m_release.set_value();
        }
    }

    // A kill() of the task running on a thread of its own: waited for before the task is freed.
    std::future<bool> kill;

private:
    TaskC& m_task;
    std::promise<void>& m_release;
    bool m_letGo = false;
};

} // namespace

TEST_F(TaskTest, TableRowsAndDefaultsAboveTheTable)
{
    TaskMgrC* mgr = TaskMgrC::getInstance();
    ASSERT_NE(mgr, nullptr);
    EXPECT_STREQ(mgr->getName(36), "tDUMMY");
    EXPECT_EQ(mgr->getPriority(36), -1);
    EXPECT_EQ(mgr->getOptions(36), -1);
    EXPECT_EQ(mgr->getStackSize(36), -1);
    EXPECT_STREQ(mgr->getName(35), "tC_NetPort3");
    EXPECT_EQ(mgr->getPriority(19), 90);
    EXPECT_EQ(mgr->getStackSize(13), 20480);
    EXPECT_EQ(mgr->getOptions(0), -1);
}

TEST_F(TaskTest, TablePriorityMapsOntoThreadPriority)
{
    using P = TaskC::ThreadPriorityT;
    const struct {
        long table;
        P thread;
    } cases[] = {{250, P::Idle},        {147, P::Normal},       {148, P::BelowNormal}, {10, P::TimeCritical},
                 {300, P::Normal},      {-1, P::TimeCritical},  {37, P::Highest},      {90, P::AboveNormal},
                 {200, P::Lowest},      {221, P::Lowest},       {222, P::Idle}};
    for (const auto& c : cases) {
        EXPECT_EQ(TaskC::threadPriorityOf(c.table), c.thread) << c.table;
    }
}

// A task of the table's lowest priority (idle) shares the machine with
// other programs' work: it must not wait for all of it, so its thread runs
// no lower than the thread that started it.
TEST_F(TaskTest, TaskBelowNormalPriorityRunsAtTheStartersPriority)
{
    class ReportingTaskC : public TaskC {
    public:
        ReportingTaskC() : TaskC(15) {}
        void main() override
        {
            go.get_future().wait();
            nice.set_value(getpriority(PRIO_PROCESS, static_cast<id_t>(OS::ThisThread::id())));
        }
        std::promise<void> go;
        std::promise<int> nice;
    };
    ASSERT_EQ(TaskC::threadPriorityOf(TaskMgrC::getInstance()->getPriority(15)), TaskC::ThreadPriorityT::Idle);
    ReportingTaskC task;
    std::future<int> nice = task.nice.get_future();
    task.start(StartModeT{});
    task.go.set_value(); // start() has set the thread's priority
    EXPECT_LE(nice.get(), getpriority(PRIO_PROCESS, static_cast<id_t>(OS::ThisThread::id())));
    EXPECT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
}

TEST_F(TaskTest, TaskThatReturnsAtOnceEndsAndStartsAgain)
{
    QuickTaskC task;
    EXPECT_TRUE(task.waitForStop(0)); // never started
    EXPECT_EQ(TaskC::getSelf(), nullptr);
    for (int run = 1; run <= 2; ++run) {
        task.start(StartModeT{});
        EXPECT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
        EXPECT_FALSE(task.isRunning());
        EXPECT_EQ(task.runs, run);
        EXPECT_EQ(task.self, &task);
    }
}

TEST_F(TaskTest, StartingARunningTaskThrows)
{
    struct BlockingTaskC : TaskC {
        BlockingTaskC() : TaskC(16) {}
        void main() override { release.get_future().wait(); }
        std::promise<void> release;
    } task;
    LetGoOnExitC letGo(task, task.release);
    task.start(StartModeT{});
    try {
        task.start(StartModeT{});
        FAIL() << "second start accepted";
    } catch (const TaskingExceptionC& e) {
        EXPECT_EQ(e.getCode(), RC_TASKRUNNING);
    }
    EXPECT_FALSE(task.waitForStop(0));
    letGo.letGo();
    EXPECT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
}

// A task whose thread does not answer the request to end is waited for:
// its owner frees the task once kill() returns, and the thread would go on
// with it. Past OS::ThreadC::END_REPORT_MS kill() reports the thread (on standard output,
// into a file here); the thread is let go only once that report is out.
TEST_F(TaskTest, KillWaitsForAThreadThatDoesNotEndAndReportsIt)
{
    struct DeafTaskC : TaskC {
        DeafTaskC() : TaskC(16) {}
        void main() override
        {
            started.set_value();
            release.get_future().wait();  // no alertable wait: the request to end goes unheard
            ended = true;
        }
        std::promise<void> started;
        std::promise<void> release;
        std::atomic<bool> ended{false};
    };
    auto task = std::make_unique<DeafTaskC>();
    LetGoOnExitC letGo(*task, task->release);
    task->start(StartModeT{});
    task->started.get_future().wait();

    TestSupport::TempDir dir("taskkill");
    const std::string reportPath = (dir / "stdout").string();
    std::fflush(stdout);
    const int console = ::dup(1);
    const int report = ::open(reportPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(console, 0);
    ASSERT_GE(report, 0);
    ASSERT_EQ(1, ::dup2(report, 1));
    letGo.kill = std::async(std::launch::async, [&task] {
        task->kill(StopModeT{});
        return task->ended.load();
    });
    const bool reported = TestSupport::eventually([&reportPath] {
        std::ifstream in(reportPath);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        return text.find("the thread still runs") != std::string::npos;
    });
    std::fflush(stdout);
    ::dup2(console, 1);
    ::close(console);
    ::close(report);
    EXPECT_TRUE(reported) << "kill() did not report the thread";
    letGo.letGo();
    EXPECT_TRUE(letGo.kill.get()) << "kill() returned while the task's thread still ran";
    EXPECT_FALSE(task->isRunning());
    task.reset();  // as an owner frees it after kill(): no thread runs on with it
}

// A task killed on its own thread lets that thread go on to its end and
// takes a new run state, while another thread asks whether it runs (under
// the thread sanitizer a replacement the question races with shows); it
// refuses calls then, can be started again, and the thread let go leaves
// the new run alone.
TEST_F(TaskTest, ATaskKilledOnItsOwnThreadWhileOthersAskAfterItStartsAgain)
{
    struct SelfKillingTaskC : TaskC {
        SelfKillingTaskC() : TaskC(16) {}
        void main() override
        {
            if (++runs == 1) {
                (void)go.wait(TestSupport::HANG_BOUND_MS);
                kill(StopModeT{});
                (void)killed.signal();
            }
        }
        std::atomic<int> runs{0};
        OS::SemaphoreC go{0, 1};
        OS::SemaphoreC killed{0, 1};
    } task;
    task.start(StartModeT{});
    std::atomic<bool> done{false};
    std::atomic<int> asked{0};
    std::thread asker([&] {
        while (!done) {
            (void)task.isRunning();
            asked.fetch_add(1, std::memory_order_relaxed);
        }
    });
    EXPECT_TRUE(TestSupport::eventually([&] { return asked > 0; }));
    EXPECT_TRUE(task.go.signal());
    const bool killed = task.killed.wait(TestSupport::HANG_BOUND_MS);
    done = true;
    asker.join();
    ASSERT_TRUE(killed);
    EXPECT_FALSE(task.isRunning());
    EXPECT_FALSE(task.queueCall([] {}));
    task.start(StartModeT{});
    EXPECT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    EXPECT_EQ(task.runs, 2);
}

TEST_F(TaskTest, KillOfAnIdleTaskOnlySetsTheState)
{
    QuickTaskC task;
    task.kill(StopModeT{});
    EXPECT_EQ(task.getState(), SysComponentC::STATE_INITIALISED);
    EXPECT_FALSE(task.isRunning());
}

// A firmware run in the test process installs a manager of its own and
// leaves none when it ends; the tasks a later test constructs and starts
// still find one, without a panic.
TEST_F(TaskTest, TasksOfALaterTestFindAManagerOnceAFirmwareRunsManagerIsGone)
{
    struct FirmwareManagerT : TaskMgrC {
        FirmwareManagerT() { setInstance(this); }
    };
    {
        FirmwareManagerT firmware;
        ASSERT_EQ(TaskMgrC::getInstance(), &firmware);
    }
    BSS::TSK::TEST::ensureTaskManager(); // the later test's set-up

    testing::internal::CaptureStdout();
    TaskMgrC* manager = TaskMgrC::getInstance();
    QuickTaskC task;
    task.start(StartModeT{});
    const bool stopped = task.waitForStop(TestSupport::HANG_BOUND_MS);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(manager, nullptr);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(task.self, &task) << "the task knows itself through the manager";
    EXPECT_EQ(printed.find("PANIC"), std::string::npos) << printed;
}

// Task delays on the manual delay clock.
namespace {

class DelayClockTest : public testing::Test {
protected:
    void TearDown() override { DelayClockC::setReal(); }
};

// A thread that delays on the manual clock. A test left early (a failed
// assertion) turns the machine's clock back on first, so the sleeper ends
// and is joined instead of terminating the process.
class DelayingThreadC {
public:
    template <class Body>
    explicit DelayingThreadC(Body body) : m_thread(std::move(body))
    {
    }
    ~DelayingThreadC()
    {
        if (m_thread.joinable()) {
            DelayClockC::setReal();
            m_thread.join();
        }
    }
    DelayingThreadC(const DelayingThreadC&) = delete;
    DelayingThreadC& operator=(const DelayingThreadC&) = delete;
    void join() { m_thread.join(); }

private:
    std::thread m_thread;
};

} // namespace

TEST_F(DelayClockTest, AManualDelayEndsOnlyOnceTheClockReachesItsEnd)
{
    DelayClockC::setManual();
    std::atomic<bool> ended{false};
    DelayingThreadC sleeper([&] {
        TaskC::delay(1000);
        ended = true;
    });
    long due = 0;
    ASSERT_TRUE(DelayClockC::waitForDelay(due, TestSupport::HANG_BOUND));
    EXPECT_EQ(due, 1000);
    DelayClockC::advance(999);
    ASSERT_TRUE(DelayClockC::waitForDelay(due, TestSupport::HANG_BOUND));
    EXPECT_EQ(due, 1);
    EXPECT_FALSE(ended);
    DelayClockC::advance(1);
    sleeper.join();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(DelayClockC::waitForDelay(due, std::chrono::milliseconds(0))) << "no delay waits any more";
}

TEST_F(DelayClockTest, TheEarliestEndFallsDueFirstAndDelaysFallingDueEndTheRest)
{
    DelayClockC::setManual();
    DelayingThreadC longer([] { TaskC::delay(60000); });
    long due = 0;
    ASSERT_TRUE(DelayClockC::waitForDelay(due, TestSupport::HANG_BOUND));
    DelayingThreadC shorter([] { TaskC::delay(11000); });
    // The earliest waiting delay is the one just begun.
    EXPECT_TRUE(TestSupport::eventually([&] { return DelayClockC::waitForDelay(due, TestSupport::HANG_BOUND) && due == 11000; }));
    DelayClockC::advance(11000);
    shorter.join();
    ASSERT_TRUE(DelayClockC::waitForDelay(due, TestSupport::HANG_BOUND));
    EXPECT_EQ(due, 49000) << "the longer delay still waits";
    {
        BSS::TSK::TEST::DelaysFallDueC delays;
        longer.join();
        TaskC::delay(0); // nothing to wait for
    }
    EXPECT_FALSE(DelayClockC::isManual());
}

TEST_F(DelayClockTest, ATaskDelayingOnTheMachinesClockTakesTheManualOneOnceItIsSet)
{
    std::atomic<bool> stop{false};
    DelayingThreadC sleeper([&] {
        while (!stop) {
            TaskC::delay(5);
        }
    });
    DelayClockC::setManual();
    long due = 0;
    const bool waits = DelayClockC::waitForDelay(due, TestSupport::HANG_BOUND);
    stop = true;
    ASSERT_TRUE(waits) << "the task's next delay waits on the manual clock";
    EXPECT_EQ(due, 5);
    DelayClockC::advance(due);
    sleeper.join();
}

TEST_F(DelayClockTest, TheMachinesClockAgainEndsTheManualDelaysAndHasNoneToWaitFor)
{
    DelayClockC::setManual();
    DelayingThreadC sleeper([] { TaskC::delay(3600000); });
    long due = 0;
    ASSERT_TRUE(DelayClockC::waitForDelay(due, TestSupport::HANG_BOUND));
    DelayClockC::setReal();
    sleeper.join(); // would wait an hour without the change of clock
    EXPECT_FALSE(DelayClockC::waitForDelay(due, TestSupport::HANG_BOUND)) << "answers at once on the machine's clock";
    DelayClockC::advance(1000); // nothing to move
    TaskC::delay(1);            // the machine's clock
}

// A wait for a device's answer on the manual clock runs out only once the
// clock reaches its end, an answer ends it at once, and the task delays keep
// the machine's clock meanwhile.
TEST_F(DelayClockTest, AnAnswerWaitOnTheManualClockRunsOutAtItsEndAndAnAnswerEndsItAtOnce)
{
    DelayClockC::setManualAnswers();
    EXPECT_FALSE(DelayClockC::isManual());
    TaskC::delay(1); // the machine's clock
    BSS::BIO::XferProcBaseC exchange;
    std::atomic<long> result{CPI::RC_OK};
    DelayingThreadC silent([&] { result = exchange.wait(10000); });
    long due = 0;
    ASSERT_TRUE(DelayClockC::waitForDelay(due, TestSupport::HANG_BOUND));
    EXPECT_EQ(due, 10000);
    DelayClockC::advance(9999);
    ASSERT_TRUE(DelayClockC::waitForDelay(due, TestSupport::HANG_BOUND));
    EXPECT_EQ(due, 1) << "still waiting";
    DelayClockC::advance(1);
    silent.join();
    EXPECT_EQ(result, CPI::RC_TIME_OUT);

    // Found by its end beside an earlier wait of another exchange.
    BSS::BIO::XferProcBaseC other;
    DelayingThreadC earlier([&] { (void)other.wait(2000); }); // answered below: only its end counts
    ASSERT_TRUE(DelayClockC::waitForDelay(due, TestSupport::HANG_BOUND));
    DelayingThreadC answered([&] { result = exchange.wait(60000); });
    ASSERT_TRUE(DelayClockC::waitForDelayEndingIn(60000, TestSupport::HANG_BOUND));
    ASSERT_TRUE(DelayClockC::waitForDelay(due, TestSupport::HANG_BOUND));
    EXPECT_EQ(due, 2000) << "the earliest";
    other.signal();
    earlier.join();
    exchange.signal();
    answered.join();
    EXPECT_EQ(result, CPI::RC_OK);
    EXPECT_FALSE(DelayClockC::waitForDelay(due, std::chrono::milliseconds(0))) << "no wait is left";
}
