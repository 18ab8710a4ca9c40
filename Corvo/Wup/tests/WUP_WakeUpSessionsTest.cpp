/*
 * Tests the stored session list and the controller that runs it, on a held clock and in a
 * temporary directory. The store tests build records with session(), pass them through
 * DataManagerC and compare result codes, listings and the bytes of the session file. Two of them
 * kill the process during a save and read back what is left. The controller tests add a chosen
 * power-up reason and a recorder of notifications, then move the firmware clock with setClock to
 * bring on starts and ends. Sessions are stored before the clock is moved past their start,
 * because a start that is not in the future is refused.
 */
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Wup/WUP_Controller.h"
#include "Wup/WUP_DataManager.h"
#include "os/Clock.h"

#include "KillSweep.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <vector>

using namespace WUP;
using BSS::TIM::GpsC;
using BSS::TIM::ModJulC;
using CPI::RC_OK;

namespace {

constexpr double DAY_S = 86400.0;

// GPS days of the firmware clock now.
double nowDays()
{
    return ModJulC(GpsC::getCurrentTime()).getDate();
}

InfoC session(unsigned short id, double startDays, uint32_t duration, uint16_t executions = 1,
              uint32_t interval = 0)
{
    InfoC info;
    info.unSessionId = id;
    info.start = ModJulC(startDays);
    info.start.setTimeBase(BSS::TIM::TB_GPS);
    info.duration = duration;
    info.executions = executions;
    info.interval = interval;
    info.pointInputMode = POINT_ENTER;
    const char16_t config[] = u"Static";
    // std::end lies behind the terminating zero of the literal, so the copied name is closed.
    std::copy(std::begin(config), std::end(config), info.configName);
    return info;
}

// Sets the firmware clock to `days` (GPS).
void setClock(double days)
{
    // Adding 0.5 rounds to the nearest millisecond, where the cast alone would cut off: a product
    // of 4999.9999 becomes 5000, not 4999. Without it the clock could stand just short of the
    // moment a test asks for. This holds for dates after the GPS epoch, where the product is
    // positive.
    const int64_t ms = static_cast<int64_t>((days - ModJulC::GPS_EPOCH_MJD) * DAY_S * 1000.0 + 0.5);
    GpsC::fromTotalMs(ms).makeToCurrentTime();
}

// A fresh RAM disk for the session file.
class WakeUpStoreTest : public testing::Test {
protected:
    WakeUpStoreTest()
    {
        BSS::TSK::TEST::ensureTaskManager();
        BSS::HAL::PathMapC::setRootPath(m_root.slashed().c_str());
    }
    ~WakeUpStoreTest() override
    {
        BSS::HAL::PathMapC::setRootPath("");
        // The root path and the clock offset are static and outlive the fixture, so both are reset
        // for the next test, whose m_tomorrow is read before its constructor body runs.
        GpsC::c_llSysTimeOffset = 0;
    }

    // Walks the store's own cursor from the first session until a call answers something other
    // than RC_OK. The cursor stays at the end afterwards, which a later getNextWakeUpSession on
    // the same store will notice.
    std::vector<unsigned short> listedIds(DataManagerC& store)
    {
        std::vector<unsigned short> ids;
        InfoC info;
        for (long rc = store.getFirstWakeUpSession(info); rc == RC_OK; rc = store.getNextWakeUpSession(info)) {
            ids.push_back(info.unSessionId);
        }
        return ids;
    }

    // The host clock held: the firmware clock stands at the moment a test
    // set, however long the controller takes to start or to look at it.
    const OS::UtcClockHoldC m_hold;
    TestSupport::TempDir m_root{"wupstore"};
    // Declared after m_hold, so it is read from the clock already held. One day ahead leaves room
    // for starts before it that are still in the future.
    const double m_tomorrow = nowDays() + 1.0;
};

// The last alarm time handed to the clock, as (week, ms of week).
class AlarmTimeRecorderC : public BSS::TSK::ObserverC {
public:
    // Attached for its own lifetime: it sees the alarm times set after its construction, and last
    // stays {0, 0} until the first of them.
    AlarmTimeRecorderC() { attach(GpsC::getAlarmTimeSubject()); }
    ~AlarmTimeRecorderC() override { detach(); }
    void update(unsigned short week, unsigned long ms) override { last = {week, ms}; }

    std::pair<unsigned short, unsigned long> last{};
};

} // namespace

// Each row stores its sessions, then asks check() and newWakeUpSession() about the same new one;
// both must give the same answer.
TEST_F(WakeUpStoreTest, NewSessionsAreCheckedAgainstEveryPlannedExecution)
{
    const double t = m_tomorrow;
    const double hour = 3600.0 / DAY_S;
    struct CaseT {
        const char* name;
        std::vector<InfoC> stored;
        InfoC added;
        long rc;
        unsigned short conflictId;
    };
    // The rows stand on both sides of two limits. Sessions need 60 s between them: one of 600 s
    // ends at t + 600, so a start at t + 659 is refused and one at t + 660 is taken. Repetitions
    // need 180 s after their own end: interval 779 less duration 600 leaves 179 and is refused,
    // 780 is taken. In a conflict the id is that of the execution which starts later, be it the
    // new or a stored session; other refusals give 0.
    const CaseT cases[] = {
        {"one execution longer than any interval", {}, session(1, t, 100000), RC_OK, 0},
        {"two executions, duration equal to the interval", {}, session(1, t, 3600, 2, 3600), RC_INVALID_SETTINGS, 0},
        {"no execution", {}, session(1, t, 60, 0), RC_INVALID_SETTINGS, 0},
        {"start not in the future", {}, session(1, nowDays() - hour, 60), RC_START_NOT_IN_FUTURE, 0},
        {"59 s after another session's end", {session(1, t, 600)}, session(2, t + 659.0 / DAY_S, 60), RC_CONFLICT, 2},
        {"60 s after another session's end", {session(1, t, 600)}, session(2, t + 660.0 / DAY_S, 60), RC_OK, 0},
        {"ends 59 s before a later session", {session(1, t, 600)}, session(2, t - 659.0 / DAY_S, 600), RC_CONFLICT, 1},
        {"repetition 179 s after its own end", {}, session(3, t, 600, 2, 779), RC_CONFLICT_REPETITION, 3},
        {"repetition 180 s after its own end", {}, session(3, t, 600, 2, 780), RC_OK, 0},
        {"runs into the earliest session's repetition",
         {session(1, t, 600, 3, 3600)},
         session(2, t + 0.5 * hour, 1800),
         RC_CONFLICT_REPETITION,
         1},
        {"between two repetitions", {session(1, t, 600, 3, 3600)}, session(2, t + 0.25 * hour, 1200), RC_OK, 0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        DataManagerC store;
        // The rows share one directory, so each begins by emptying the stored list.
        store.deleteAllWakeUpSessions();
        for (InfoC stored : c.stored) {
            ASSERT_EQ(store.newWakeUpSession(stored), RC_OK);
        }
        // No row expects 99, so the comparison also proves that check() writes the id when there
        // is no conflict.
        unsigned short conflictId = 99;
        EXPECT_EQ(store.check(c.added, false, conflictId), c.rc);
        EXPECT_EQ(conflictId, c.conflictId);
        InfoC added = c.added;
        EXPECT_EQ(store.newWakeUpSession(added), c.rc);
        // A refused session leaves the stored list as it was.
        EXPECT_EQ(listedIds(store).size(), c.stored.size() + (c.rc == RC_OK ? 1 : 0));
    }
}

TEST_F(WakeUpStoreTest, EditingChecksTheNewSettingsWithoutTheSessionsOldOnes)
{
    DataManagerC store;
    InfoC first = session(1, m_tomorrow, 600);
    ASSERT_EQ(store.newWakeUpSession(first), RC_OK);
    unsigned short conflictId = 0;

    // Moving a session by a minute overlaps only its own old execution.
    InfoC moved = session(1, m_tomorrow + 60.0 / DAY_S, 600);
    // The new time overlaps the old one by 540 s. It passes because the edit flag leaves the
    // stored session with the same id out of the comparison.
    EXPECT_EQ(store.check(moved, true, conflictId), RC_OK);
    // No session 7 is stored, so there is nothing this edit could replace.
    EXPECT_EQ(store.check(session(7, m_tomorrow, 600), true, conflictId), RC_MODIFY_MISMATCH);
    EXPECT_EQ(store.updateWakeUpSession(1, moved), RC_OK);
    // The id to update and the id inside the record must agree; here they are 2 and 1.
    EXPECT_EQ(store.updateWakeUpSession(2, moved), RC_MODIFY_MISMATCH);

    // An update that conflicts keeps the old session, in memory and on file.
    InfoC second = session(2, m_tomorrow + 1.0, 600);
    ASSERT_EQ(store.newWakeUpSession(second), RC_OK);
    // Session 1 now runs from 60 s to 660 s after m_tomorrow, so a start at 300 s falls inside it.
    InfoC clash = session(2, m_tomorrow + 300.0 / DAY_S, 600);
    EXPECT_EQ(store.updateWakeUpSession(2, clash), RC_CONFLICT);
    // A second manager has only the file to go by, so it shows what was really saved.
    DataManagerC reread;
    ASSERT_EQ(reread.loadWakeUpList(), RC_OK);
    InfoC info;
    ASSERT_EQ(reread.getFirstWakeUpSession(info), RC_OK);
    EXPECT_DOUBLE_EQ(info.start.getDate(), moved.start.getDate());
    ASSERT_EQ(reread.getNextWakeUpSession(info), RC_OK);
    EXPECT_EQ(info.unSessionId, 2);
    EXPECT_DOUBLE_EQ(info.start.getDate(), m_tomorrow + 1.0);
}

TEST_F(WakeUpStoreTest, IdsRunOutAtTwentySessionsAndComeBackWhenAllAreDeleted)
{
    DataManagerC store;
    for (int i = 0; i < 20; ++i) {
        unsigned short id = 0;
        ASSERT_EQ(store.getFreeWakeUpSessionId(id), RC_OK);
        // Ids are given out from the lowest free number up, beginning at 1.
        ASSERT_EQ(id, i + 1);
        InfoC info = session(id, m_tomorrow + i, 600);
        ASSERT_EQ(store.newWakeUpSession(info), RC_OK) << i;
    }
    EXPECT_TRUE(store.isMaxNumberOfWakeUpSessionsReached());
    unsigned short id = 0;
    EXPECT_EQ(store.getFreeWakeUpSessionId(id), RC_LIST_FULL);
    InfoC extra = session(1, m_tomorrow + 30, 600);
    EXPECT_EQ(store.newWakeUpSession(extra), RC_LIST_FULL);
    // A change of a stored session that is refused leaves the count as it was.
    InfoC clash = session(2, m_tomorrow + 2, 600);
    // Session 3 starts at m_tomorrow + 2 as well, so the two would run together.
    EXPECT_NE(store.updateWakeUpSession(2, clash), RC_OK);
    EXPECT_TRUE(store.isMaxNumberOfWakeUpSessionsReached());

    ASSERT_EQ(store.deleteWakeUpSession(5), RC_OK);
    EXPECT_EQ(store.deleteWakeUpSession(5), RC_NOT_FOUND);
    ASSERT_EQ(store.getFreeWakeUpSessionId(id), RC_OK);
    // The other 19 ids are still held, so the one just freed is the only one left.
    EXPECT_EQ(id, 5);
    // An id that a stored session holds is not given out twice.
    InfoC duplicate = session(6, m_tomorrow + 40, 600);
    // Only 19 sessions are stored and the start is free of conflicts, so the refusal can only come
    // from the id.
    EXPECT_EQ(store.newWakeUpSession(duplicate), RC_INVALID_SETTINGS);

    ASSERT_EQ(store.deleteAllWakeUpSessions(), RC_OK);
    InfoC info;
    EXPECT_EQ(store.getFirstWakeUpSession(info), RC_NO_SESSION);
    for (unsigned short expected = 1; expected <= 20; ++expected) {
        // Nothing is stored in this loop, yet each call answers the next number: giving out an id
        // already takes it.
        ASSERT_EQ(store.getFreeWakeUpSessionId(id), RC_OK);
        EXPECT_EQ(id, expected);
    }
}

TEST_F(WakeUpStoreTest, TheFileHoldsTheListBackwardsAndLoadsInStartOrder)
{
    DataManagerC store;
    InfoC info;
    // Before getFirstWakeUpSession has placed the cursor there is nothing to go on from, which has
    // its own code, different from running off the end.
    EXPECT_EQ(store.getNextWakeUpSession(info), RC_NO_FIRST);
    // Added as B, C, A: the list is ordered by start.
    for (InfoC s : {session(2, m_tomorrow + 1, 600), session(3, m_tomorrow + 2, 600), session(1, m_tomorrow, 600)}) {
        ASSERT_EQ(store.newWakeUpSession(s), RC_OK);
    }
    const auto bytes = TestSupport::readBytes(DataManagerC::getFilePath());
    ASSERT_EQ(bytes.size(), 3 * WakeUpSessionC::RECORD_SIZE);
    for (size_t i = 0; i < 3; ++i) {
        // The first byte of a record holds the low part of the session id, enough for these small
        // ids.
        EXPECT_EQ(bytes[i * WakeUpSessionC::RECORD_SIZE], 3 - i); // C, B, A
    }
    // The active flag (byte 144) marks the earliest session only.
    EXPECT_EQ(bytes[2 * WakeUpSessionC::RECORD_SIZE + 144], 1);
    EXPECT_EQ(bytes[144], 0);

    DataManagerC loaded;
    ASSERT_EQ(loaded.loadWakeUpList(), RC_OK);
    EXPECT_EQ(listedIds(loaded), (std::vector<unsigned short>{1, 2, 3}));
    // listedIds has left the cursor at the end, so the answer is RC_NOT_FOUND here and not
    // RC_NO_FIRST.
    EXPECT_EQ(loaded.getNextWakeUpSession(info), RC_NOT_FOUND);
    EXPECT_TRUE(loaded.isConfigInUse(u"Static"));
    // Names are compared whole; the beginning of a used name does not count as used.
    EXPECT_FALSE(loaded.isConfigInUse(u"Stati"));
    // Loading alone gives no active session data, even though the first record in the list carries
    // the active flag.
    ASSERT_EQ(loaded.getActiveWakeUpSessionData(info), RC_NO_SESSION);
}

// The file is replaced whole: a switch-off in the middle of saving keeps the
// sessions saved before.
TEST_F(WakeUpStoreTest, AStoreKilledWhileSavingLeavesTheLastSavedListWhole)
{
    DataManagerC store;
    for (InfoC s : {session(1, m_tomorrow, 600), session(2, m_tomorrow + 1, 600), session(3, m_tomorrow + 2, 600)}) {
        ASSERT_EQ(store.newWakeUpSession(s), RC_OK);
    }
    const auto saved = TestSupport::readBytes(DataManagerC::getFilePath());
    // The list to be written has four records and the limit is two, so the child process dies
    // partway through the write. The saved file has three records, more than the limit, so finding
    // it unchanged shows that it was not being written in place. The fourth session exists in the
    // child only; this store still holds three.
    const int status = TestSupport::runKilledAtFileSize(2 * WakeUpSessionC::RECORD_SIZE, [&] {
        InfoC fourth = session(4, m_tomorrow + 3, 600);
        (void)store.newWakeUpSession(fourth); // killed inside: never answers
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "killed while writing";
    EXPECT_EQ(TestSupport::readBytes(DataManagerC::getFilePath()), saved);
    DataManagerC loaded;
    ASSERT_EQ(loaded.loadWakeUpList(), RC_OK);
    EXPECT_EQ(listedIds(loaded), (std::vector<unsigned short>{1, 2, 3}));

    // A save that cannot take the file's place says so and changes nothing,
    // neither on file nor in memory: a change refused stays undone.
    const std::filesystem::path file = DataManagerC::getFilePath();
    std::filesystem::rename(file, file.string() + ".kept");
    // A directory under the file's name cannot be replaced by a file, so each save from here on
    // fails at its last step until the directory is removed.
    std::filesystem::create_directory(file);
    EXPECT_EQ(store.deleteWakeUpSession(1), RC_FILE_WRITE);
    EXPECT_TRUE(std::filesystem::is_directory(file));
    EXPECT_EQ(listedIds(store), (std::vector<unsigned short>{1, 2, 3}));
    // Half a day later is free of conflicts, so the failed save is the only reason left to refuse
    // the change.
    InfoC moved = session(1, m_tomorrow + 0.5, 600);
    EXPECT_EQ(store.updateWakeUpSession(1, moved), RC_FILE_WRITE);
    InfoC first;
    ASSERT_EQ(store.getFirstWakeUpSession(first), RC_OK);
    EXPECT_DOUBLE_EQ(first.start.getDate(), m_tomorrow) << "the old session stays";
    unsigned short id = 0;
    ASSERT_EQ(store.getFreeWakeUpSessionId(id), RC_OK);
    InfoC added = session(id, m_tomorrow + 3, 600);
    EXPECT_EQ(store.newWakeUpSession(added), RC_FILE_WRITE);
    EXPECT_EQ(listedIds(store), (std::vector<unsigned short>{1, 2, 3}));
    // A refused session before all others was made active while the change
    // ran: the first session is active again, and the clock's alarm is set
    // for it.
    AlarmTimeRecorderC alarm;
    // Setting the alarm by hand for the first session, with the same conversion that
    // RTCManagerC::setAlarm uses, gives the recorder the pair to expect after the refused change.
    BSS::TIM::YmdhmsC(first.start).makeToAlarmTime();
    const auto firstAlarm = alarm.last;
    // Six hours before the first session and still 18 hours ahead of the clock, so the new session
    // takes first place until its save fails.
    InfoC earlier = session(id, m_tomorrow - 0.25, 600);
    EXPECT_EQ(store.newWakeUpSession(earlier), RC_FILE_WRITE);
    EXPECT_EQ(listedIds(store), (std::vector<unsigned short>{1, 2, 3}));
    InfoC active;
    ASSERT_EQ(store.getActiveWakeUpSessionData(active), RC_OK);
    EXPECT_EQ(active.unSessionId, 1);
    EXPECT_DOUBLE_EQ(active.start.getDate(), m_tomorrow);
    ASSERT_EQ(store.getFirstWakeUpSession(first), RC_OK);
    EXPECT_EQ(first.active, 1);
    EXPECT_EQ(alarm.last, firstAlarm) << "the alarm is set for the first session again";
    std::filesystem::remove(file);
    std::filesystem::rename(file.string() + ".kept", file);
    // The id obtained before the failed saves is still usable, so a refusal does not use it up.
    EXPECT_EQ(store.newWakeUpSession(added), RC_OK) << "the refused session can be stored again";
    EXPECT_EQ(listedIds(store), (std::vector<unsigned short>{1, 2, 3, 4}));
}

// Each change is killed before each of its file calls: the file then holds
// the list before or after the change, never a third, and never one before
// a change that returned.
TEST_F(WakeUpStoreTest, EveryChangeKilledBeforeAFileCallLeavesTheListBeforeOrAfterIt)
{
    using Listing = std::vector<std::pair<unsigned short, double>>;
    // Start dates are compared exactly, so a listing matches only if the file gives back each date
    // bit for bit.
    const auto listing = [](DataManagerC& store) {
        Listing list;
        InfoC info;
        for (long rc = store.getFirstWakeUpSession(info); rc == RC_OK; rc = store.getNextWakeUpSession(info)) {
            list.emplace_back(info.unSessionId, info.start.getDate());
        }
        return list;
    };
    const double day = m_tomorrow;
    // The list after none, one, two and all three changes.
    const std::vector<Listing> states{{{1, day}, {2, day + 1}},
                                      {{1, day}, {2, day + 1}, {3, day + 2}},
                                      {{2, day + 1}, {3, day + 2}, {1, day + 3}},
                                      {{2, day + 1}, {1, day + 3}}};
    const std::filesystem::path file = DataManagerC::getFilePath();
    TestSupport::KillSweep sweep(file.parent_path());
    // Each run starts from the same two saved sessions, whatever the killed run before it left in
    // the directory.
    sweep.before([&] {
        std::filesystem::remove_all(file.parent_path());
        DataManagerC store;
        for (InfoC s : {session(1, day, 600), session(2, day + 1, 600)}) {
            ASSERT_EQ(store.newWakeUpSession(s), RC_OK);
        }
    });
    // The changes start from the file, as after a restart. Each step that fails leaves with its
    // own exit code, 3 to 6, so that a refusal cannot be taken for a completed run.
    const auto changes = [&] {
        DataManagerC store;
        if (store.loadWakeUpList() != RC_OK) {
            std::_Exit(3);
        }
        InfoC third = session(3, day + 2, 600);
        InfoC moved = session(1, day + 3, 600);
        if (store.newWakeUpSession(third) != RC_OK) {
            std::_Exit(4);
        }
        // Noted only after the call has returned: the value is the number of changes acknowledged
        // so far, and it equals the index in states of the list they lead to.
        TestSupport::KillSweep::note(1, 1);
        if (store.updateWakeUpSession(1, moved) != RC_OK) {
            std::_Exit(5);
        }
        TestSupport::KillSweep::note(1, 2);
        if (store.deleteWakeUpSession(3) != RC_OK) {
            std::_Exit(6);
        }
        TestSupport::KillSweep::note(1, 3);
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        DataManagerC reopened;
        EXPECT_EQ(reopened.loadWakeUpList(), RC_OK);
        const Listing found = listing(reopened);
        const auto at = std::find(states.begin(), states.end(), found);
        EXPECT_NE(at, states.end()) << "a list that no change made";
        const auto done = static_cast<std::ptrdiff_t>(run.last(1, 0));
        // With done acknowledged changes the file may hold state done or, if the kill came after
        // the file was replaced but before the note, state done + 1. Killed during the update,
        // done is 1: states 1 and 2 pass, state 0 would be a lost change and state 3 one not yet
        // begun.
        EXPECT_GE(at - states.begin(), done) << "an acknowledged change is lost";
        EXPECT_LE(at - states.begin(), done + 1);
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run counted = sweep.sweep(changes, check);
    // The run handed back went through without a kill and noted all three changes, so the sweep
    // reached past the last file call.
    EXPECT_FALSE(counted.killed());
    EXPECT_EQ(counted.last(1, 0), 3);
}

TEST_F(WakeUpStoreTest, OfTwoSessionsDueTogetherTheLaterInTheListIsTheYoungest)
{
    // A in its second execution and B starting with it: written last first.
    WakeUpSessionC a(session(1, m_tomorrow, 600, 3, 86400), 1);
    // One execution of A has started, so its next start is m_tomorrow plus one interval of 86400
    // s, exactly the start of B. newWakeUpSession refuses two sessions this close, so the file is
    // written by hand.
    WakeUpSessionC b(session(2, m_tomorrow + 1, 600));
    std::vector<unsigned char> file(2 * WakeUpSessionC::RECORD_SIZE);
    b.store(file.data());
    a.store(file.data() + WakeUpSessionC::RECORD_SIZE);
    // No store has saved anything in this test yet, so the directory for the file may not exist.
    std::filesystem::create_directories(std::filesystem::path(DataManagerC::getFilePath()).parent_path());
    TestSupport::writeBytes(DataManagerC::getFilePath(), file);

    DataManagerC store;
    ASSERT_EQ(store.loadWakeUpList(), RC_OK);
    ASSERT_NE(store.getYoungest(), nullptr);
    EXPECT_EQ(store.getYoungest()->info().unSessionId, 2);
}

TEST_F(WakeUpStoreTest, ExpiredExecutionsAreCountedAndFinishedSessionsRemoved)
{
    DataManagerC store;
    InfoC repeated = session(1, m_tomorrow, 600, 3, 86400);
    InfoC single = session(2, m_tomorrow + 0.5, 600);
    ASSERT_EQ(store.newWakeUpSession(repeated), RC_OK);
    ASSERT_EQ(store.newWakeUpSession(single), RC_OK);
    setClock(m_tomorrow + 1.6); // past the second execution of 1 and the only one of 2
    ASSERT_EQ(store.removeInvalidWakeupSessions(), RC_OK);
    EXPECT_EQ(listedIds(store), (std::vector<unsigned short>{1}));
    ASSERT_NE(store.getYoungest(), nullptr);
    // Session 1 is due at 0, 1 and 2 days after m_tomorrow. At 1.6 days two executions have passed
    // and one is left, so the session stays with a count of 2.
    EXPECT_EQ(store.getYoungest()->getExecutionCount(), 2);
    InfoC info;
    ASSERT_EQ(store.getFirstWakeUpSession(info), RC_OK);
    EXPECT_EQ(info.active, 1);
    unsigned short id = 0;
    ASSERT_EQ(store.getFreeWakeUpSessionId(id), RC_OK);
    // Removing the finished session also gives its id back.
    EXPECT_EQ(id, 2);
}

namespace {

// Records the wake-up subject's notifications.
class WakeUpEventsC : public BSS::TSK::ObserverC {
public:
    void update(unsigned short, unsigned long param) override
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(param);
        m_cv.notify_all();
    }
    // Waits until at least count events have come or the time bound is over, then returns all
    // events since the start. A missing or surplus event thus fails the caller's comparison and
    // does not hang the test.
    std::vector<unsigned long> waitFor(size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait_for(lock, TestSupport::HANG_BOUND, [&] { return m_events.size() >= count; });
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<unsigned long> m_events;
};

// The power board answers the reason of this power-up (the simulated board
// has none).
class PoweredUpControllerC : public ControllerC {
public:
    // Must be set before startController to have an effect on the start. A test that leaves it at
    // zero expects no alarm.
    BSS::HAL::EFI_POWER_UP_MODE powerUpMode = 0;

protected:
    long readPowerUpMode(BSS::HAL::EFI_POWER_UP_MODE* mode) override
    {
        *mode = powerUpMode;
        return RC_OK;
    }
};

class WakeUpControllerTest : public WakeUpStoreTest {
protected:
    WakeUpControllerTest()
    {
        m_controller.connect(&m_hardware);
        // Attached before the controller starts, so that its first notification is not missed.
        m_events.attach(m_controller.getWakeUpSubject());
    }
    // m_events is destroyed before m_controller, so the controller has to be stopped and waited
    // for here, while the observer still exists. This also runs for a test that never started the
    // controller, and the wait must succeed there too.
    ~WakeUpControllerTest() override
    {
        m_controller.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_controller.waitForStop(TestSupport::HANG_BOUND_MS));
        m_controller.cleanup(BSS::TSK::StopModeT{});
    }
    void startController()
    {
        m_controller.init(BSS::TSK::StartModeT{});
        m_controller.start(BSS::TSK::StartModeT{});
    }

    BSS::HAL::HardwareControllerC m_hardware;
    PoweredUpControllerC m_controller;
    WakeUpEventsC m_events;
};

} // namespace

TEST_F(WakeUpControllerTest, APowerUpByTheAlarmRunsTheExecutionUntilItsEnd)
{
    InfoC repeated = session(4, m_tomorrow, 600, 2, 86400);
    ASSERT_EQ(m_controller.getDataManager()->newWakeUpSession(repeated), RC_OK);
    // Five seconds into the first execution, as if the alarm had just switched the system on. The
    // session had to be stored first, while its start was still ahead.
    setClock(m_tomorrow + 5.0 / DAY_S);
    m_controller.powerUpMode = ControllerC::POWER_UP_BY_ALARM;
    startController();

    EXPECT_TRUE(m_controller.isAlarmOccured());
    InfoC active;
    ASSERT_EQ(m_controller.getDataManager()->getActiveWakeUpSessionData(active), RC_OK);
    EXPECT_EQ(active.unSessionId, 4);
    ASSERT_NE(m_controller.getDataManager()->getYoungest(), nullptr);
    EXPECT_EQ(m_controller.getDataManager()->getYoungest()->getExecutionCount(), 1);

    // The execution ends 600 s after its start, so this is one second past it. No RTC_ALARM is
    // expected before the end event, because the run began with the power-up.
    setClock(m_tomorrow + 601.0 / DAY_S);
    EXPECT_EQ(m_events.waitFor(1), std::vector<unsigned long>{SESSION_END_REACHED});

    // Nothing switched the system off at the end: the run is over all the
    // same, and a session added now is the programmed one.
    InfoC later = session(6, m_tomorrow + 0.5, 600);
    // Half a day is earlier than the second execution of session 4 at one day, which makes the new
    // session the next one due.
    ASSERT_EQ(m_controller.getDataManager()->newWakeUpSession(later), RC_OK);
    ASSERT_EQ(m_controller.getDataManager()->getActiveWakeUpSessionData(active), RC_OK);
    EXPECT_EQ(active.unSessionId, 6);
}

// The run reads its session as the last programmed one: sessions added or
// changed while it runs are programmed for the clock but leave it as it is.
TEST_F(WakeUpControllerTest, SessionsEditedDuringARunLeaveTheRunningSession)
{
    InfoC repeated = session(4, m_tomorrow, 600, 2, 86400);
    ASSERT_EQ(m_controller.getDataManager()->newWakeUpSession(repeated), RC_OK);
    setClock(m_tomorrow + 5.0 / DAY_S);
    m_controller.powerUpMode = ControllerC::POWER_UP_BY_ALARM;
    startController();
    DataManagerC& store = *m_controller.getDataManager();

    InfoC sooner = session(5, m_tomorrow + 0.5, 600); // before the run's next execution
    ASSERT_EQ(store.newWakeUpSession(sooner), RC_OK);
    sooner.duration = 900;
    ASSERT_EQ(store.updateWakeUpSession(5, sooner), RC_OK);
    ASSERT_NE(store.getYoungest(), nullptr);
    EXPECT_EQ(store.getYoungest()->info().unSessionId, 5) << "the clock is set for the new one";
    InfoC active;
    ASSERT_EQ(store.getActiveWakeUpSessionData(active), RC_OK);
    EXPECT_EQ(active.unSessionId, 4) << "the run keeps its session";

    // Once the run was left, a new session is the programmed one again.
    EXPECT_EQ(store.abortWakeUpSession(), RC_OK);
    // A quarter of a day comes before session 5 at half a day, so this session is the earliest in
    // the list.
    InfoC later = session(6, m_tomorrow + 0.25, 600);
    ASSERT_EQ(store.newWakeUpSession(later), RC_OK);
    ASSERT_EQ(store.getActiveWakeUpSessionData(active), RC_OK);
    EXPECT_EQ(active.unSessionId, 6);
}

TEST_F(WakeUpControllerTest, WhileRunningTheSessionStartsAndEndsOnTheFirmwareClock)
{
    startController();
    EXPECT_FALSE(m_controller.isAlarmOccured());
    InfoC first = session(1, m_tomorrow, 600);
    InfoC second = session(2, m_tomorrow + 1, 600);
    ASSERT_EQ(m_controller.getDataManager()->newWakeUpSession(first), RC_OK);
    ASSERT_EQ(m_controller.getDataManager()->newWakeUpSession(second), RC_OK);
    EXPECT_TRUE(m_controller.isConfigInUse(u"Static"));

    setClock(m_tomorrow);
    // The start has to be seen before the clock moves on to the end; otherwise both moments could
    // pass in one step.
    EXPECT_EQ(m_events.waitFor(1), std::vector<unsigned long>{RTC_ALARM});
    setClock(m_tomorrow + 600.0 / DAY_S);
    EXPECT_EQ(m_events.waitFor(2), (std::vector<unsigned long>{RTC_ALARM, SESSION_END_REACHED}));

    // The started session was its last execution: the next one is set.
    InfoC info;
    ASSERT_EQ(m_controller.getDataManager()->getFirstWakeUpSession(info), RC_OK);
    EXPECT_EQ(info.unSessionId, 2);
    EXPECT_EQ(info.active, 1);
    // The flag in the list marks the session the clock is set for, now 2, while the active session
    // data still describe the one that ran last, 1.
    ASSERT_EQ(m_controller.getDataManager()->getActiveWakeUpSessionData(info), RC_OK);
    EXPECT_EQ(info.unSessionId, 1);
}

TEST_F(WakeUpControllerTest, AConfigurationSetThatASessionNamesCannotBeDeleted)
{
    QCF::CorvoConfiguratorC configurator;
    CCF::InfoConfigC named;
    named.setName(u"Static");
    CCF::InfoConfigC other;
    other.setName(u"Rover");
    // Without the wake-up controller every set counts as needed.
    EXPECT_EQ(configurator.deleteUserConfig(other, false), CPI::RC_IVPARAM);

    configurator.connect(&m_controller);
    InfoC info = session(1, m_tomorrow, 600);
    ASSERT_EQ(m_controller.getDataManager()->newWakeUpSession(info), RC_OK);
    EXPECT_EQ(configurator.deleteUserConfig(named, false), CPI::RC_IVPARAM);
    // Only the refusal for a set in use is ruled out; the call may still fail for another reason,
    // as no set of this name was stored here.
    EXPECT_NE(configurator.deleteUserConfig(other, false), CPI::RC_IVPARAM);
    configurator.disconnect(&m_controller);
}
