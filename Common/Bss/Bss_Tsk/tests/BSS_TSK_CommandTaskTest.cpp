#include "Bss/Bss_Tsk/BSS_TSK_CommandGenerator.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Cpi/CPI_ResultCodes.h"
#include "TestSupport.h"
#include "TaskBarrier.h"
#include "TestTaskManager.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <future>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace BSS::TSK;

namespace {

// Receives commands and records, per poster, the sequence numbers it ran.
class RecordingReceiverC : public CommandC {
public:
    virtual ~RecordingReceiverC() = default; // GatedReceiverC derives from it
    void execute(Param0T param0, unsigned short event, unsigned long param) override { dispatch(param0, event, param); }

    void onCommand(unsigned short poster, unsigned long sequence)
    {
        std::lock_guard lock(m_mutex);
        m_runs[poster].push_back(sequence);
        m_threads.insert(TaskC::getSelf());
    }
    void onOther(unsigned short, unsigned long) { ++m_others; }

    std::mutex m_mutex;
    std::map<unsigned short, std::vector<unsigned long>> m_runs;
    std::set<TaskC*> m_threads;
    std::atomic<int> m_others{0};
};

class CountingObserverC : public ObserverC {
public:
    void update(unsigned short event, unsigned long param) override
    {
        if (event == 0 && param == 0) {
            ++m_count;
        }
    }
    std::atomic<int> m_count{0};
};

class CommandTaskTest : public testing::Test {
protected:
    void SetUp() override { BSS::TSK::TEST::ensureTaskManager(); }
};

} // namespace

TEST_F(CommandTaskTest, ContainerOfTasksRunsEveryCommandOnceInOrderAndNoneAfterStop)
{
    constexpr int taskCount = 3;
    constexpr int postersPerTask = 4;
    constexpr unsigned long commandsPerPoster = 300;

    SysComponentContainerC container;
    std::vector<std::unique_ptr<CommandTaskC>> tasks;
    std::vector<std::unique_ptr<RecordingReceiverC>> receivers;
    for (int i = 0; i < taskCount; ++i) {
        tasks.push_back(std::make_unique<CommandTaskC>(static_cast<unsigned char>(22 + i), 48));
        receivers.push_back(std::make_unique<RecordingReceiverC>());
        container.addComponent(tasks.back().get());
    }
    container.init(StartModeT{});
    container.start(StartModeT{});

    std::atomic<unsigned long> accepted[taskCount] = {};
    std::vector<std::thread> posters;
    for (int t = 0; t < taskCount; ++t) {
        for (int p = 0; p < postersPerTask; ++p) {
            posters.emplace_back([&, t, p] {
                for (unsigned long seq = 0; seq < commandsPerPoster;) {
                    const long rc = tasks[t]->requestExecution(&RecordingReceiverC::onCommand, receivers[t].get(),
                                                               static_cast<unsigned short>(p), seq);
                    if (rc == CPI::RC_OK) {
                        ++accepted[t];
                        ++seq;
                    } else {
                        std::this_thread::yield(); // queue in overflow: post again later
                    }
                }
            });
        }
    }
    for (auto& t : posters) {
        t.join();
    }
    container.stop(StopModeT{});
    ASSERT_TRUE(container.waitForStop(TestSupport::HANG_BOUND_MS));
    container.cleanup(StopModeT{});

    for (int t = 0; t < taskCount; ++t) {
        EXPECT_EQ(accepted[t], postersPerTask * commandsPerPoster);
        std::lock_guard lock(receivers[t]->m_mutex);
        ASSERT_EQ(receivers[t]->m_runs.size(), static_cast<size_t>(postersPerTask));
        for (const auto& [poster, runs] : receivers[t]->m_runs) {
            ASSERT_EQ(runs.size(), commandsPerPoster) << "task " << t << " poster " << poster;
            for (unsigned long i = 0; i < runs.size(); ++i) {
                ASSERT_EQ(runs[i], i);
            }
        }
        EXPECT_EQ(receivers[t]->m_threads, std::set<TaskC*>{tasks[t].get()});
    }

    // A post after stop waits in the queue; nothing runs it. Nothing can
    // be waited on for a call that must not run: the pause gives a wrong run
    // time to show, and a loaded machine can only hide one, never fail here.
    EXPECT_EQ(tasks[0]->requestExecution(&RecordingReceiverC::onOther, receivers[0].get(), 0, 0), CPI::RC_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(receivers[0]->m_others, 0);
}

TEST_F(CommandTaskTest, OverflowRefusesUntilWorkedOffAndIsReportedOnce)
{
    CommandTaskC task(23, 4);
    RecordingReceiverC receiver;
    CountingObserverC overflow;
    task.getOverflowSubject()->attach(&overflow);

    for (unsigned long i = 0; i < 4; ++i) {
        EXPECT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, i), CPI::RC_OK);
    }
    CommandGeneratorC generator(&RecordingReceiverC::onCommand, &task, &receiver);
    EXPECT_EQ(generator.generate(0, 4), CPI::RC_NOTOK); // full: refused, and reported as such
    task.start(StartModeT{});
    // Still refused while the overflow lasts, even with room in the queue.
    for (int i = 0; i < 3; ++i) {
        // Refused, or taken when the task has already worked the queue off.
        (void)task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 100);
    }
    // Wait for recovery: the overflow is cleared once the queue was worked off.
    ASSERT_TRUE(TestSupport::eventually([&] { return overflow.m_count != 0; }));
    EXPECT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 5), CPI::RC_OK);
    // Let the task work the queue off before stopping: a stop marker posted
    // into a full queue would start (and report) a second overflow.
    ASSERT_TRUE(TestSupport::eventually([&] {
        std::lock_guard lock(receiver.m_mutex);
        const auto& runs = receiver.m_runs[0];
        return !runs.empty() && runs.back() == 5u;
    }));
    EXPECT_EQ(overflow.m_count, 1);
    task.stop(StopModeT{});
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    std::lock_guard lock(receiver.m_mutex);
    const std::vector<unsigned long> ran = receiver.m_runs[0];
    ASSERT_GE(ran.size(), 5u);
    EXPECT_EQ(std::vector<unsigned long>(ran.begin(), ran.begin() + 4), (std::vector<unsigned long>{0, 1, 2, 3}));
    EXPECT_EQ(ran.back(), 5u);
}

TEST_F(CommandTaskTest, StopInOverflowStillEndsTheTask)
{
    CommandTaskC task(24, 2);
    RecordingReceiverC receiver;
    for (unsigned long i = 0; i < 3; ++i) {
        EXPECT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, i),
                  i < 2 ? CPI::RC_OK : CPI::RC_NOTOK);
    }
    task.start(StartModeT{});
    task.stop(StopModeT{}); // the stop marker itself is refused
    EXPECT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    std::lock_guard lock(receiver.m_mutex);
    EXPECT_EQ(receiver.m_runs[0], (std::vector<unsigned long>{0, 1}));
}

namespace {

// Notes how many commands the receiver had run when the overflow was told.
class RunsAtOverflowObserverC : public ObserverC {
public:
    explicit RunsAtOverflowObserverC(RecordingReceiverC& receiver) : m_receiver(receiver) {}
    void update(unsigned short, unsigned long) override
    {
        std::lock_guard lock(m_receiver.m_mutex);
        m_runs = static_cast<int>(m_receiver.m_runs[0].size());
    }
    RecordingReceiverC& m_receiver;
    std::atomic<int> m_runs{-1};
};

} // namespace

TEST_F(CommandTaskTest, KeptPostsOutlastTheOverflowInOrderBeforeItIsTold)
{
    CommandTaskC task(29, 2);
    RecordingReceiverC receiver;
    RunsAtOverflowObserverC overflow(receiver);
    task.getOverflowSubject()->attach(&overflow);
    task.requestExecutionKept(&RecordingReceiverC::onCommand, &receiver, 0, 0); // room: queued
    EXPECT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 1), CPI::RC_OK);
    task.requestExecutionKept(&RecordingReceiverC::onCommand, &receiver, 0, 2); // full: kept
    EXPECT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 99), CPI::RC_NOTOK);
    task.requestExecutionKept(&RecordingReceiverC::onCommand, &receiver, 0, 3);
    task.start(StartModeT{});
    ASSERT_TRUE(TestSupport::eventually([&] { return overflow.m_runs != -1; }));
    EXPECT_EQ(overflow.m_runs, 4) << "the kept commands ran before the overflow was told";
    EXPECT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 4), CPI::RC_OK);
    task.stop(StopModeT{});
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    std::lock_guard lock(receiver.m_mutex);
    EXPECT_EQ(receiver.m_runs[0], (std::vector<unsigned long>{0, 1, 2, 3, 4}));
}

TEST_F(CommandTaskTest, AStopInOverflowRunsTheKeptPostsFirst)
{
    CommandTaskC task(30, 1);
    RecordingReceiverC receiver;
    EXPECT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 0), CPI::RC_OK);
    task.requestExecutionKept(&RecordingReceiverC::onCommand, &receiver, 0, 1);
    task.start(StartModeT{});
    task.stop(StopModeT{});
    EXPECT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    std::lock_guard lock(receiver.m_mutex);
    EXPECT_EQ(receiver.m_runs[0], (std::vector<unsigned long>{0, 1}));
}

namespace {

// Its first command holds the task until the gate opens; later commands are
// recorded as by RecordingReceiverC.
class GatedReceiverC : public RecordingReceiverC {
public:
    void execute(Param0T param0, unsigned short event, unsigned long param) override
    {
        if (event == 1) {
            m_entered = true;
            std::unique_lock lock(m_gateMutex);
            m_gate.wait(lock, [&] { return m_open; });
            return;
        }
        RecordingReceiverC::execute(param0, event, param);
    }
    void open()
    {
        {
            std::lock_guard lock(m_gateMutex);
            m_open = true;
        }
        m_gate.notify_all();
    }

    std::atomic<bool> m_entered{false};

private:
    std::mutex m_gateMutex;
    std::condition_variable m_gate;
    bool m_open = false;
};

} // namespace

TEST_F(CommandTaskTest, AStopMarkerQueuedBeforeTheOverflowRunsTheKeptPostsBeforeTheTaskEnds)
{
    CommandTaskC task(31, 2);
    GatedReceiverC receiver;
    CountingObserverC overflow;
    task.getOverflowSubject()->attach(&overflow);
    task.start(StartModeT{});
    ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 1, 0), CPI::RC_OK);
    ASSERT_TRUE(TestSupport::eventually([&] { return receiver.m_entered.load(); }));
    // The task is held: the stop marker and one command fill the queue.
    task.stop(StopModeT{});
    EXPECT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 1), CPI::RC_OK);
    EXPECT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 99), CPI::RC_NOTOK);
    task.requestExecutionKept(&RecordingReceiverC::onCommand, &receiver, 0, 2);
    receiver.open();
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    std::lock_guard lock(receiver.m_mutex);
    // What was queued behind the marker does not run; what was kept does.
    EXPECT_EQ(receiver.m_runs[0], (std::vector<unsigned long>{2}));
    EXPECT_EQ(overflow.m_count, 1);
}

// What a run left behind its stop marker is dropped with the run: a restart
// runs only what is queued for it, and the end is counted for the posters
// that keep track of their posts.
TEST_F(CommandTaskTest, ARestartRunsNothingTheLastRunLeftBehindItsStopMarker)
{
    CommandTaskC task(33, 4);
    GatedReceiverC receiver;
    task.start(StartModeT{});
    ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 1, 0), CPI::RC_OK);
    ASSERT_TRUE(TestSupport::eventually([&] { return receiver.m_entered.load(); }));
    task.stop(StopModeT{});
    EXPECT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 1), CPI::RC_OK);
    EXPECT_EQ(task.requestExecutionKept(&RecordingReceiverC::onCommand, &receiver, 0, 2), 0ul);
    receiver.open();
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    EXPECT_EQ(task.runsEnded(), 1ul);
    task.start(StartModeT{});
    EXPECT_EQ(task.requestExecutionKept(&RecordingReceiverC::onCommand, &receiver, 0, 3), 1ul);
    task.stop(StopModeT{});
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    std::lock_guard lock(receiver.m_mutex);
    EXPECT_EQ(receiver.m_runs[0], (std::vector<unsigned long>{3}));
}

// A receiver that takes its commands out of its task's queue as it goes.
class WithdrawingReceiverC : public RecordingReceiverC {
public:
    explicit WithdrawingReceiverC(CommandTaskC& task) : m_task(task) {}
    ~WithdrawingReceiverC() override { m_withdrew = m_task.withdraw(this); }

    static inline bool m_withdrew = false;

private:
    CommandTaskC& m_task;
};

// A receiver goes while its commands wait in the queue of a task that does
// not run, queued or kept through an overflow: the restart runs none of them
// (the sanitizer build reports a use after free otherwise), and runs the
// other receivers' commands around them in order.
TEST_F(CommandTaskTest, ARestartRunsNothingForAReceiverThatWentWhileItsCommandsWaited)
{
    struct CaseT {
        const char* name;
        bool overflow; // the queue is full: the last two posts are kept
        std::vector<unsigned long> staying;
    };
    const CaseT cases[] = {
        {"queued", false, {1, 3}},
        {"kept through an overflow", true, {1, 3, 5}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        CommandTaskC task(35, 3);
        RecordingReceiverC staying;
        auto going = std::make_unique<WithdrawingReceiverC>(task);
        ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &staying, 0, 1), CPI::RC_OK);
        ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, going.get(), 0, 2), CPI::RC_OK);
        ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &staying, 0, 3), CPI::RC_OK);
        if (c.overflow) {
            task.requestExecutionKept(&RecordingReceiverC::onCommand, going.get(), 0, 4);
            task.requestExecutionKept(&RecordingReceiverC::onCommand, &staying, 0, 5);
        }
        WithdrawingReceiverC::m_withdrew = false;
        going.reset();
        EXPECT_TRUE(WithdrawingReceiverC::m_withdrew);
        task.start(StartModeT{});
        task.stop(StopModeT{});
        ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
        EXPECT_EQ(task.runsEnded(), 1ul);
        std::lock_guard lock(staying.m_mutex);
        EXPECT_EQ(staying.m_runs[0], c.staying);
    }
}

// A kept command run at the end of an overflow takes a receiver away whose
// kept command comes after it: that one does not run (the sanitizer build
// reports a use after free otherwise), those of the others still do.
TEST_F(CommandTaskTest, TheEndOfAnOverflowRunsNoKeptCommandOfAReceiverThatWentMeanwhile)
{
    class DeletingReceiverC : public CommandC {
    public:
        explicit DeletingReceiverC(std::unique_ptr<WithdrawingReceiverC>& going) : m_going(going) {}
        void execute(Param0T, unsigned short, unsigned long) override { m_going.reset(); }

    private:
        std::unique_ptr<WithdrawingReceiverC>& m_going;
    };
    CommandTaskC task(37, 1);
    RecordingReceiverC staying;
    auto going = std::make_unique<WithdrawingReceiverC>(task);
    DeletingReceiverC deleting(going);
    ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &staying, 0, 1), CPI::RC_OK);
    task.requestExecutionKept(Param0T{}, &deleting, 0, 0);
    task.requestExecutionKept(&RecordingReceiverC::onCommand, going.get(), 0, 2);
    task.requestExecutionKept(&RecordingReceiverC::onCommand, &staying, 0, 3);
    WithdrawingReceiverC::m_withdrew = false;
    task.start(StartModeT{});
    task.stop(StopModeT{});
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    EXPECT_EQ(going, nullptr);
    EXPECT_TRUE(WithdrawingReceiverC::m_withdrew);
    std::lock_guard lock(staying.m_mutex);
    EXPECT_EQ(staying.m_runs[0], (std::vector<unsigned long>{1, 3}));
}

// Nothing of a receiver that has no command queued is taken out, and the
// stop marker (no receiver) is no receiver's command.
TEST_F(CommandTaskTest, AWithdrawWithoutCommandsOfItsReceiverTakesNothingOut)
{
    CommandTaskC task(36, 4);
    RecordingReceiverC other;
    GatedReceiverC gated;
    task.start(StartModeT{});
    ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &gated, 1, 0), CPI::RC_OK);
    ASSERT_TRUE(TestSupport::eventually([&] { return gated.m_entered.load(); }));
    task.stop(StopModeT{});
    EXPECT_FALSE(task.withdraw(&other));
    EXPECT_FALSE(task.withdraw(nullptr));
    gated.open();
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS)) << "the stop marker was taken out";
}

// The end of every run is told on the task's thread, once runsEnded()
// counts it.
TEST_F(CommandTaskTest, TheEndOfEveryRunIsToldOnceItIsCounted)
{
    class RunEndC : public ObserverC {
    public:
        explicit RunEndC(CommandTaskC& task) : m_task(task) {}
        void update(unsigned short, unsigned long) override
        {
            std::lock_guard lock(m_mutex);
            m_counts.push_back(m_task.runsEnded());
            m_onTask = m_onTask && TaskC::getSelf() == &m_task;
        }
        CommandTaskC& m_task;
        std::mutex m_mutex;
        std::vector<unsigned long> m_counts;
        bool m_onTask = true;
    };
    CommandTaskC task(32, 4);
    RunEndC runEnd(task);
    runEnd.attach(task.getRunEndSubject());
    for (int run = 0; run < 2; ++run) {
        task.start(StartModeT{});
        task.stop(StopModeT{});
        ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    }
    std::lock_guard lock(runEnd.m_mutex);
    EXPECT_EQ(runEnd.m_counts, (std::vector<unsigned long>{1, 2}));
    EXPECT_TRUE(runEnd.m_onTask);
}

// A stop of a task that does not run queues no marker: the next run takes
// what is posted before and after its start, and ends at its own stop.
TEST_F(CommandTaskTest, AStopOfATaskThatDoesNotRunLeavesTheNextRunWhole)
{
    for (const bool ranBefore : {false, true}) {
        SCOPED_TRACE(ranBefore ? "after a run" : "before the first start");
        CommandTaskC task(35, 4);
        RecordingReceiverC receiver;
        if (ranBefore) {
            task.start(StartModeT{});
            task.stop(StopModeT{});
            ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
        }
        task.stop(StopModeT{});
        ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 0), CPI::RC_OK);
        task.start(StartModeT{});
        ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 1), CPI::RC_OK);
        task.stop(StopModeT{});
        ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
        std::lock_guard lock(receiver.m_mutex);
        EXPECT_EQ(receiver.m_runs[0], (std::vector<unsigned long>{0, 1}));
    }
}

// At the notice of its end the run is over: the task no longer runs, a
// stop (a second one, coming late) queues no marker that would end the next
// run, and a post waits for the next run and runs there.
TEST_F(CommandTaskTest, AtTheNoticeOfARunsEndTheTaskNoLongerRuns)
{
    class LateCallerC : public ObserverC {
    public:
        LateCallerC(CommandTaskC& task, RecordingReceiverC& receiver) : m_task(task), m_receiver(receiver) {}
        void update(unsigned short, unsigned long) override
        {
            if (m_task.runsEnded() != 1) {
                return;
            }
            m_runningAtNotice = m_task.isRunning();
            m_task.stop(StopModeT{});
            m_postedAt = m_task.requestExecutionKept(&RecordingReceiverC::onCommand, &m_receiver, 0, 1);
        }
        CommandTaskC& m_task;
        RecordingReceiverC& m_receiver;
        std::atomic<bool> m_runningAtNotice{true};
        std::atomic<unsigned long> m_postedAt{0};
    };
    CommandTaskC task(36, 4);
    RecordingReceiverC receiver;
    LateCallerC late(task, receiver);
    late.attach(task.getRunEndSubject());
    task.start(StartModeT{});
    task.stop(StopModeT{});
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    EXPECT_FALSE(late.m_runningAtNotice);
    EXPECT_EQ(late.m_postedAt, 1ul) << "posted after the end was counted";

    task.start(StartModeT{});
    ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 2), CPI::RC_OK);
    task.stop(StopModeT{});
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    late.detach();
    std::lock_guard lock(receiver.m_mutex);
    EXPECT_EQ(receiver.m_runs[0], (std::vector<unsigned long>{1, 2}));
}

// A task runs from its start on: the first command of each run, taken on
// the new thread at once, finds it running (the thread mostly takes it
// before the start has returned).
TEST_F(CommandTaskTest, TheFirstCommandOfARunFindsItsTaskRunning)
{
    class RunningProbeC : public CommandC {
    public:
        explicit RunningProbeC(const CommandTaskC& task) : m_task(task) {}
        void execute(Param0T, unsigned short, unsigned long) override
        {
            if (!m_task.isRunning()) {
                ++m_notRunning;
            }
            ++m_ran;
        }
        const CommandTaskC& m_task;
        std::atomic<int> m_notRunning{0};
        std::atomic<int> m_ran{0};
    };
    CommandTaskC task(39, 4);
    RunningProbeC probe(task);
    constexpr int runs = 100;
    for (int run = 0; run < runs; ++run) {
        ASSERT_EQ(task.requestExecution(Param0T{}, &probe, 0, 0), CPI::RC_OK);
        task.start(StartModeT{});
        task.stop(StopModeT{});
        ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    }
    EXPECT_EQ(probe.m_ran, runs);
    EXPECT_EQ(probe.m_notRunning, 0) << "runs whose first command found the task not running";
}

// A command that throws ends the run as its stop marker would: what it left
// is dropped, the end is counted and told, and the next run takes only what
// is posted for it.
TEST_F(CommandTaskTest, ACommandThatThrowsEndsTheRunWholly)
{
    class ThrowingReceiverC : public RecordingReceiverC {
    public:
        void execute(Param0T param0, unsigned short event, unsigned long param) override
        {
            if (event == 1) {
                throw std::runtime_error("command failed");
            }
            RecordingReceiverC::execute(param0, event, param);
        }
    };
    CommandTaskC task(37, 4);
    ThrowingReceiverC receiver;
    CountingObserverC runEnd;
    runEnd.attach(task.getRunEndSubject());
    ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 1, 0), CPI::RC_OK);
    ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 1), CPI::RC_OK);
    testing::internal::CaptureStdout();
    task.start(StartModeT{});
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("exception"), std::string::npos);
    EXPECT_FALSE(task.isRunning());
    EXPECT_EQ(task.runsEnded(), 1ul);
    EXPECT_EQ(runEnd.m_count, 1);

    task.start(StartModeT{});
    ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 2), CPI::RC_OK);
    task.stop(StopModeT{});
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    runEnd.detach();
    std::lock_guard lock(receiver.m_mutex);
    EXPECT_EQ(receiver.m_runs[0], (std::vector<unsigned long>{2}));
}

namespace {

// Tells when the thread that first touched it ends.
struct ThreadEndT {
    ~ThreadEndT()
    {
        if (ended != nullptr) {
            ended->set_value();
        }
    }
    std::promise<void>* ended = nullptr;
};
thread_local ThreadEndT t_threadEnd;

// Its command kills the task that runs it, then holds that thread, let go by
// the kill, until the gate opens.
class SelfKillerC : public CommandC {
public:
    explicit SelfKillerC(CommandTaskC& task) : m_task(task) {}
    void execute(Param0T, unsigned short, unsigned long) override
    {
        t_threadEnd.ended = &m_threadEnded;
        m_task.kill(StopModeT{});
        m_killed.set_value();
        // Bounded: a test that fails before it opens the gate lets it go.
        (void)m_gate.get_future().wait_for(TestSupport::HANG_BOUND);
    }

    CommandTaskC& m_task;
    std::promise<void> m_killed;
    std::promise<void> m_gate;
    std::promise<void> m_threadEnded;
};

} // namespace

// A task killed by a command on its own thread ends its run there and then:
// a restart takes from the queue at once, and the killed thread, finishing
// that command afterwards, leaves the new run's commands alone.
TEST_F(CommandTaskTest, AKillOnTheTasksOwnThreadLeavesARestartedRunWhole)
{
    CommandTaskC task(38, 8);
    SelfKillerC killer(task);
    GatedReceiverC receiver;
    CountingObserverC runEnd;
    runEnd.attach(task.getRunEndSubject());
    // Both queued before the start: the kill drops the second.
    ASSERT_EQ(task.requestExecution(Param0T{}, &killer, 0, 0), CPI::RC_OK);
    ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 99), CPI::RC_OK);
    task.start(StartModeT{});
    ASSERT_EQ(killer.m_killed.get_future().wait_for(TestSupport::HANG_BOUND), std::future_status::ready);
    EXPECT_FALSE(task.isRunning());
    EXPECT_EQ(task.runsEnded(), 1ul);
    EXPECT_EQ(runEnd.m_count, 1);

    task.start(StartModeT{});
    ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 1, 0), CPI::RC_OK); // holds the run
    ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 1), CPI::RC_OK);
    ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 2), CPI::RC_OK);
    killer.m_gate.set_value();
    EXPECT_EQ(killer.m_threadEnded.get_future().wait_for(TestSupport::HANG_BOUND), std::future_status::ready);
    receiver.open();
    task.stop(StopModeT{});
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    runEnd.detach();
    EXPECT_EQ(task.runsEnded(), 2ul);
    EXPECT_EQ(runEnd.m_count, 2);
    std::lock_guard lock(receiver.m_mutex);
    EXPECT_EQ(receiver.m_runs[0], (std::vector<unsigned long>{1, 2}));
}

// A command kept through an overflow that kills the task on its own thread
// ends the run: the commands kept behind it are dropped with it and do not
// run on the thread the kill let go.
TEST_F(CommandTaskTest, AKeptCommandThatKillsItsTaskEndsTheKeptOnesBehindIt)
{
    CommandTaskC task(39, 1);
    SelfKillerC killer(task);
    RecordingReceiverC receiver;
    ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 0, 0), CPI::RC_OK);
    task.requestExecutionKept(Param0T{}, &killer, 0, 0); // full: kept
    task.requestExecutionKept(&RecordingReceiverC::onCommand, &receiver, 0, 1);
    task.start(StartModeT{});
    ASSERT_EQ(killer.m_killed.get_future().wait_for(TestSupport::HANG_BOUND), std::future_status::ready);
    killer.m_gate.set_value();
    ASSERT_EQ(killer.m_threadEnded.get_future().wait_for(TestSupport::HANG_BOUND), std::future_status::ready);
    EXPECT_EQ(task.runsEnded(), 1ul);
    std::lock_guard lock(receiver.m_mutex);
    EXPECT_EQ(receiver.m_runs[0], (std::vector<unsigned long>{0}));
}

TEST_F(CommandTaskTest, MessageWithoutReceiverIsDroppedAndTheLoopGoesOn)
{
    CommandTaskC task(25, 8);
    RecordingReceiverC receiver;
    task.start(StartModeT{});
    EXPECT_EQ(task.requestExecution(Param0T{}, nullptr, 1, 0), CPI::RC_OK);
    EXPECT_EQ(task.requestExecution(&RecordingReceiverC::onOther, &receiver, 0, 0), CPI::RC_OK);
    task.stop(StopModeT{});
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    EXPECT_EQ(receiver.m_others, 1);
}

TEST_F(CommandTaskTest, ObserverHandsNotificationsToTheTask)
{
    CommandTaskC task(26, 8);
    RecordingReceiverC receiver;
    SubjectC subject;
    ObserverCmdGenC observer(&RecordingReceiverC::onCommand, &task, &receiver);
    observer.attach(&subject);
    task.start(StartModeT{});
    subject.notify(7, 70);
    subject.notify(7, 71);
    task.stop(StopModeT{});
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    std::lock_guard lock(receiver.m_mutex);
    EXPECT_EQ(receiver.m_runs[7], (std::vector<unsigned long>{70, 71}));
    EXPECT_EQ(receiver.m_threads, std::set<TaskC*>{&task});
}

TEST_F(CommandTaskTest, DestroyingARunningTaskStopsItFirst)
{
    RecordingReceiverC receiver;
    testing::internal::CaptureStdout();
    {
        CommandTaskC task(27, 8);
        task.start(StartModeT{});
        EXPECT_EQ(task.requestExecution(&RecordingReceiverC::onOther, &receiver, 0, 0), CPI::RC_OK);
    }
    EXPECT_NE(testing::internal::GetCapturedStdout().find("not stopped before destructor call"), std::string::npos);
    EXPECT_EQ(receiver.m_others, 1);
}

TEST_F(CommandTaskTest, KillEndsABlockedQueueWait)
{
    CommandTaskC task(28, 8);
    task.start(StartModeT{});
    task.kill(StopModeT{}); // no stop marker: the thread is asked to end
    EXPECT_FALSE(task.isRunning());
    EXPECT_TRUE(task.waitForStop(0));
}

namespace {

// A running task held by the first command it took until the test opens the
// receiver's gate; let go, stopped and waited for after the test.
class HeldCommandTaskTest : public CommandTaskTest {
protected:
    void SetUp() override
    {
        task.start(StartModeT{});
        ASSERT_EQ(task.requestExecution(&RecordingReceiverC::onCommand, &receiver, 1, 0), CPI::RC_OK);
        ASSERT_TRUE(TestSupport::eventually([&] { return receiver.m_entered.load(); }));
    }
    void TearDown() override
    {
        receiver.open();
        task.stop(StopModeT{});
        EXPECT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    }

    // Before the members below: tasks need the manager.
    bool m_managerReady = (BSS::TSK::TEST::ensureTaskManager(), true);
    GatedReceiverC receiver; // outlives the task that runs its commands
    CommandTaskC task{32, 8};
};

} // namespace

// A barrier behind a task that is held fails its pass with the reason once
// its bound is over, instead of waiting for ever; once the task is let go it
// comes to the barrier, and the next wait passes.
TEST_F(HeldCommandTaskTest, ABarrierBehindAHeldTaskFailsItsWaitWithAReason)
{
    BSS::TSK::TEST::BarrierC barrier;
    ASSERT_TRUE(barrier.post(&task));
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(barrier.waitPassed(std::chrono::milliseconds(20))),
                            "did not pass within 20 ms: its task hangs");
    receiver.open();
    EXPECT_TRUE(barrier.waitPassed());
}

// A barrier whose wait failed may go out of scope (its caller returns) while
// its pass is still queued: the task that comes to the pass later signals
// memory that is still there (the sanitizer build reports any use after
// free), and a barrier behind it passes.
TEST_F(HeldCommandTaskTest, ABarrierGoneAfterAFailedWaitIsReachedSafelyByItsTask)
{
    {
        BSS::TSK::TEST::BarrierC gone;
        ASSERT_TRUE(gone.post(&task));
        EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(gone.waitPassed(std::chrono::milliseconds(20))),
                                "did not pass within 20 ms");
    }
    receiver.open();
    BSS::TSK::TEST::BarrierC after;
    EXPECT_TRUE(after.pass(&task));
}

// A task that ends without coming to a barrier's pass (here it never ran)
// drops the pass from its queue unseen; the pass is still freed, by the end
// of the test program (the sanitizer build reports a leak otherwise).
TEST_F(CommandTaskTest, ABarrierPassItsTaskNeverComesToIsFreed)
{
    CommandTaskC task(34, 8);
    BSS::TSK::TEST::BarrierC barrier; // goes first, while the queue holds its pass
    ASSERT_TRUE(barrier.post(&task));
}

// A wait without a post that its task took fails with the reason at once.
TEST_F(CommandTaskTest, ABarrierWaitedForWithoutAPostFails)
{
    BSS::TSK::TEST::BarrierC barrier;
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(barrier.waitPassed()), "without a post that its task took");
}
