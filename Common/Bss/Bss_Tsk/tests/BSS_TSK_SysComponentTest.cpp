#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

#include "TestSupport.h"
#include "os/Semaphore.h"
#include "os/Thread.h"
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace BSS::TSK;

namespace {

struct NodeT : NodeC {};

// Records every phase it runs into a shared journal.
class RecorderC : public SysComponentC {
public:
    RecorderC(std::string name, std::vector<std::string>& journal) : m_name(std::move(name)), m_journal(journal) {}

    void init(StartModeT m) override { note("init"); SysComponentC::init(m); }
    void start(StartModeT m) override { note("start"); SysComponentC::start(m); }
    void stop(StopModeT m) override
    {
        note("stop");
        SysComponentC::stop(m);
        if (m_leaveOnStop) {
            static_cast<SysComponentContainerC*>(m_container)->removeWhileTraversing(this);
        }
    }
    [[nodiscard]] bool waitForStop(long ms) override
    {
        note("wait" + std::to_string(ms));
        return m_stops;
    }
    void kill(StopModeT m) override { note("kill"); SysComponentC::kill(m); }
    void cleanup(StopModeT m) override { note("cleanup"); SysComponentC::cleanup(m); }

    bool m_stops = true;
    bool m_leaveOnStop = false;
    SysComponentContainerC* m_container = nullptr;

protected:
    void note(const std::string& phase) { m_journal.push_back(m_name + "." + phase); }

private:
    std::string m_name;
    std::vector<std::string>& m_journal;
};

} // namespace

TEST(ListC, AddTwiceRemoveForeignAndEnds)
{
    ListC list;
    ListC other;
    NodeT a, b, stranger;
    EXPECT_EQ(list.getFirst(), nullptr);
    EXPECT_EQ(list.getLast(), nullptr);
    list.add(&a);
    list.add(&a);
    list.add(&b);
    EXPECT_EQ(list.getNumOfNodes(), 2u);
    list.remove(&stranger);
    list.remove(nullptr);
    EXPECT_EQ(list.getNumOfNodes(), 2u);
    EXPECT_EQ(list.getNext(&b), nullptr);
    EXPECT_EQ(list.getPrevious(&a), nullptr);

    // A node of another list is refused (with a panic report).
    testing::internal::CaptureStdout();
    other.add(&a);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("node in two lists?"), std::string::npos);
    EXPECT_EQ(other.getNumOfNodes(), 0u);
    EXPECT_EQ(a.getListOf(), &list);
}

TEST(ListC, DestroyedNodeLeavesItsList)
{
    ListC list;
    NodeT keep;
    {
        NodeT gone;
        list.add(&gone);
        list.add(&keep);
    }
    EXPECT_EQ(list.getNumOfNodes(), 1u);
    EXPECT_EQ(list.getFirst(), &keep);
}

class ContainerTest : public testing::Test {
protected:
    std::vector<std::string> journal;
    SysComponentContainerC container;
    RecorderC a{"a", journal}, b{"b", journal}, c{"c", journal};
};

TEST_F(ContainerTest, PhasesRunForwardsThenBackwards)
{
    container.addComponent(&a);
    container.addComponent(&b);
    container.insertBefore(&a, &c);
    EXPECT_EQ(c.getState(), SysComponentC::STATE_CLEAN); // container not yet initialised
    container.init(StartModeT{});
    container.start(StartModeT{});
    container.stop(StopModeT{});
    EXPECT_TRUE(container.waitForStop(0));
    container.cleanup(StopModeT{});
    const std::vector<std::string> expected{"c.init",  "a.init",  "b.init",    "c.start",   "a.start",
                                            "b.start", "b.stop",  "a.stop",    "c.stop",    "b.wait0",
                                            "a.wait0", "c.wait0", "b.cleanup", "a.cleanup", "c.cleanup"};
    EXPECT_EQ(journal, expected);
    EXPECT_EQ(container.getState(), SysComponentC::STATE_CLEAN);
}

TEST_F(ContainerTest, ChildrenFollowTheContainerWhenAddedAndRemoved)
{
    container.init(StartModeT{});
    container.start(StartModeT{});
    container.addComponent(&a);
    EXPECT_EQ(a.getState(), SysComponentC::STATE_STARTED);
    a.m_stops = false;
    container.removeComponent(&a);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.init", "a.start", "a.stop", "a.wait3000", "a.kill", "a.cleanup"}));
    EXPECT_EQ(container.getNumOfNodes(), 0u);
    EXPECT_EQ(a.getState(), SysComponentC::STATE_CLEAN);
}

TEST_F(ContainerTest, FirstChildNotStoppingEndsTheWaitWithFalse)
{
    for (RecorderC* r : {&a, &b, &c}) {
        container.addComponent(r);
    }
    b.m_stops = false;
    EXPECT_FALSE(container.waitForStop(-1));
    EXPECT_EQ(journal, (std::vector<std::string>{"c.wait-1", "b.wait-1"}));
}

TEST_F(ContainerTest, ChildLeavingDuringItsOwnPhaseKeepsTheWalkGoing)
{
    for (RecorderC* r : {&a, &b, &c}) {
        container.addComponent(r);
    }
    container.init(StartModeT{});
    container.start(StartModeT{});
    journal.clear();
    b.m_leaveOnStop = true;
    b.m_container = &container;
    container.stop(StopModeT{});
    EXPECT_EQ(container.getNumOfNodes(), 2u);
    EXPECT_EQ(journal, (std::vector<std::string>{"c.stop", "b.stop", "b.wait3000", "b.cleanup", "a.stop"}));
}

TEST_F(ContainerTest, DestroyedChildLeavesWithoutAPhase)
{
    {
        RecorderC temporary("t", journal);
        container.addComponent(&temporary);
        container.addComponent(&a);
    }
    EXPECT_EQ(container.getNumOfNodes(), 1u);
    EXPECT_TRUE(journal.empty());
}

// A stop with a bound stops only what is started, and kills only what has
// not stopped by the end of its wait.
TEST(SysComponentC, StopWithinStopsWhatRunsAndKillsWhatDoesNotStopInTime)
{
    const struct {
        bool started;
        bool stops;
        std::vector<std::string> phases;
    } cases[] = {
        {true, true, {"x.stop", "x.wait500"}},
        {true, false, {"x.stop", "x.wait500", "x.kill"}},
        {false, true, {"x.wait500"}},
        {false, false, {"x.wait500", "x.kill"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "started " << c.started << ", stops " << c.stops);
        std::vector<std::string> journal;
        RecorderC x("x", journal);
        x.init(StartModeT{});
        if (c.started) {
            x.start(StartModeT{});
        }
        journal.clear();
        x.m_stops = c.stops;
        EXPECT_EQ(x.stopWithin(500), !c.stops) << "the answer says whether it was killed";
        EXPECT_EQ(journal, c.phases);
        EXPECT_EQ(x.getState(), SysComponentC::STATE_INITIALISED);
    }
}

// A kill after a stop's wait ran out is logged with the time-out once: by
// the component itself, or by the container's wait, which names the child
// that did not stop, with the container's kill after it.
TEST(SysComponentC, AKillAfterTheStopsWaitLogsTheTimeOutOnce)
{
    const struct {
        bool container;
        std::vector<std::string> lines; // what the log's lines say of the time-out and the kill
    } cases[] = {
        {false, {"not stopped within 500 ms: killed"}},
        {true, {"waitForStop-timeout (500) for component ", "killed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.container ? "container" : "component");
        TestSupport::TempDir temp{"sctimeout"};
        const std::string path = temp.slashed() + "component.log";
        BSS::DBG::DbgLogMgrC::addFile("Component", path.c_str());
        std::vector<std::string> journal;
        SysComponentContainerC container;
        RecorderC child("x", journal); // leaves the container when it goes
        container.addComponent(&child);
        SysComponentC& stopped = c.container ? static_cast<SysComponentC&>(container) : child;
        stopped.init(StartModeT{});
        stopped.start(StartModeT{});
        child.m_stops = false;
        EXPECT_TRUE(stopped.stopWithin(500));
        BSS::DBG::DbgLogMgrC::removeFile("Component");
        std::vector<std::string> lines;
        std::istringstream log(TestSupport::readText(path));
        // "<address>\t<what>\t<class name>": the words are looked for in what.
        for (std::string line; std::getline(log, line);) {
            const std::string what = line.substr(line.find('\t') + 1, line.rfind('\t') - line.find('\t') - 1);
            if (what.find("500") != std::string::npos || what.find("killed") != std::string::npos) {
                lines.push_back(what);
            }
        }
        EXPECT_EQ(lines, c.lines);
    }
}

namespace {

// A container whose walks hold the lock its children are added and removed
// under on other threads.
class GuardedContainerC : public SysComponentContainerC {
public:
    GuardedContainerC() { guardWalksWith(lock); }
    MutexC lock;
};

// A child whose init waits until the test lets it go on.
class HeldInitC : public RecorderC {
public:
    using RecorderC::RecorderC;
    void init(StartModeT m) override
    {
        note("init");
        SysComponentC::init(m);
        (void)entered.signal(); // one init
        (void)goOn.wait(TestSupport::HANG_BOUND_MS);
    }
    OS::SemaphoreC entered{0, 1};
    OS::SemaphoreC goOn{0, 1};
};

} // namespace

// A child removed under the walk lock while the container's init walks its
// children waits until the walk is done: the walk has fetched it as the next
// child, and would otherwise initialise it once it is out of the container.
TEST(SysComponentContainerC, AChildRemovedWhileTheInitWalksWaitsForTheWalk)
{
    std::vector<std::string> journal; // written by one thread at a time: the lock orders them
    GuardedContainerC container;
    HeldInitC a("a", journal);
    RecorderC b("b", journal);
    container.addComponent(&a);
    container.addComponent(&b);
    TestSupport::LockWaits lockWaits;
    std::atomic<uint32_t> walker{0};
    std::atomic<uint32_t> remover{0};
    std::atomic<bool> removed{false};
    std::thread walk([&] {
        walker = OS::ThisThread::id();
        container.init(StartModeT{});
    });
    EXPECT_TRUE(a.entered.wait(TestSupport::HANG_BOUND_MS));
    std::thread removal([&] {
        remover = OS::ThisThread::id();
        GuardC guard(container.lock);
        container.removeComponent(&b);
        removed = true;
    });
    const bool blocked = TestSupport::eventually(
        [&] { return removed || (remover != 0 && lockWaits.seen(remover, walker)); });
    EXPECT_FALSE(removed) << "the removal did not wait for the walk";
    EXPECT_TRUE(a.goOn.signal());
    walk.join();
    removal.join();
    EXPECT_TRUE(blocked);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.init", "b.init", "b.wait3000", "b.cleanup"}));
    EXPECT_EQ(b.getState(), SysComponentC::STATE_CLEAN);
    EXPECT_EQ(container.getNumOfNodes(), 1u);
}
