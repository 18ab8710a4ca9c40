/*
 * Plans the wake-up sessions and keeps the clock's alarm on the one due next. A new or changed
 * session is first checked against a simulation of all pending executions, then put in the list,
 * after which the alarm is set and the list saved. When an execution starts,
 * setupNextWakeUpSession counts it, keeps a copy of its session for the run and moves the alarm to
 * the following one. The lock is recursive because public methods call one another while holding
 * it; the private helpers take none themselves and rely on their caller.
 */
#include "Wup/WUP_DataManager.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cmath>
#include <vector>

namespace WUP {

namespace {

using CPI::RC_OK;
using Guard = std::lock_guard<std::recursive_mutex>;

constexpr unsigned char DEVICE_RAM_DISK = 2;
using CDT::FIL::KIND_SYSTEM;

constexpr const char* FILE_NAME = "wakeup.ses";
constexpr double DATA_MANAGER_SECONDS_PER_DAY = 86400.0;
// Least gap in seconds between the end of one execution and the start of the next: the first when
// another session follows, the second when the same session repeats.
constexpr double MARGIN_OTHER_S = 60.0;
constexpr double MARGIN_REPETITION_S = 180.0;

// Whole seconds of a date given in days.
int64_t wholeSeconds(double days)
{
    // Adding one half before floor rounds to the nearest second, which removes the noise of
    // fractions of a day: 0.5 days gives 43200, and so does a value a few microseconds below it.
    return static_cast<int64_t>(std::floor(days * DATA_MANAGER_SECONDS_PER_DAY + 0.5));
}

// Stops at the first difference or the common end, so a terminated text shorter than `capacity` is
// not read past its end. Texts equal over the full capacity count as the same.
bool sameText(const char16_t* a, const char16_t* b, size_t capacity)
{
    for (size_t i = 0; i < capacity; ++i) {
        if (a[i] != b[i]) {
            return false;
        }
        if (a[i] == 0) {
            return true;
        }
    }
    return true;
}

// One session of the conflict check's simulation of all executions.
struct PlannedT {
    unsigned short id;
    double start; // GPS days
    uint32_t interval;
    uint32_t duration;
    uint16_t executions;
    uint16_t count;

    // The interval becomes a double before the multiplication, so a long interval times a high
    // count cannot wrap in 32 bits. With an interval of 3600 and a count of 2 the result is two
    // hours after `start`.
    double nextStart() const { return start + static_cast<double>(interval) * count / DATA_MANAGER_SECONDS_PER_DAY; }
};

// Index of the session whose next start is earliest, the later one in the
// list among equals.
size_t youngestOf(const std::vector<PlannedT>& plan)
{
    size_t best = 0;
    for (size_t i = 1; i < plan.size(); ++i) {
        if (plan[i].nextStart() <= plan[best].nextStart()) {
            best = i;
        }
    }
    return best;
}

// Takes the execution just looked at: the session leaves the plan after
// its last one.
void advancePlan(std::vector<PlannedT>& plan, size_t index)
{
    // `count` is the number of executions already taken, so with 3 executions the session leaves
    // at count 2, when its third has just been looked at. Erasing shifts the later indices and
    // ends references into the plan.
    if (plan[index].count + 1 >= plan[index].executions) {
        plan.erase(plan.begin() + static_cast<ptrdiff_t>(index));
    } else {
        ++plan[index].count;
    }
}

} // namespace

DataManagerC::DataManagerC() = default;

DataManagerC::~DataManagerC()
{
    clear();
}

std::string DataManagerC::getFilePath()
{
    char path[CDT::FIL::PathMapC::PATH_CAPACITY];
    (void)CDT::FIL::PathMapC::getPath(DEVICE_RAM_DISK, KIND_SYSTEM, path); // the RAM disk has every kind but the almanac
    return std::string(path) + FILE_NAME;
}

WakeUpSessionC* DataManagerC::find(unsigned short id)
{
    for (auto* node = m_sessions.getFirst(); node != nullptr; node = m_sessions.getNext(node)) {
        if (sessionAt(node)->info().unSessionId == id) {
            return sessionAt(node);
        }
    }
    return nullptr;
}

// The order follows the first start, not the next one, so counting an execution never moves a
// session. A session with the same start as a stored one goes in front of it; saveWakeUpList
// relies on this.
void DataManagerC::add(WakeUpSessionC* session)
{
    const double start = gpsDays(session->info().start);
    for (auto* node = m_sessions.getFirst(); node != nullptr; node = m_sessions.getNext(node)) {
        if (gpsDays(sessionAt(node)->info().start) >= start) {
            m_sessions.insertBefore(node, session);
            m_ids.setCount(static_cast<unsigned short>(m_ids.getCount() + 1));
            return;
        }
    }
    m_sessions.add(session);
    m_ids.setCount(static_cast<unsigned short>(m_ids.getCount() + 1));
}

void DataManagerC::erase(WakeUpSessionC* session)
{
    m_sessions.remove(session);
    m_ids.setCount(static_cast<unsigned short>(m_ids.getCount() - 1));
    // The id is read from the session, so it has to be released before the delete.
    m_ids.release(session->info().unSessionId);
    delete session;
}

void DataManagerC::clear()
{
    while (auto* node = m_sessions.getFirst()) {
        erase(sessionAt(node));
    }
}

long DataManagerC::getFirstWakeUpSession(InfoC& info)
{
    Guard guard(m_lock);
    auto* first = m_sessions.getFirst();
    if (first == nullptr) {
        m_iterating = false;
        return RC_NO_SESSION;
    }
    // The position is kept as an index, not as a node, so deleting a session between two calls
    // leaves no dangling pointer.
    m_cursor = 0;
    m_iterating = true;
    info = sessionAt(first)->info();
    return RC_OK;
}

long DataManagerC::getNextWakeUpSession(InfoC& info)
{
    Guard guard(m_lock);
    if (!m_iterating) {
        return RC_NO_FIRST;
    }
    auto* node = m_sessions.getFirst();
    // Takes m_cursor + 1 steps from the front: with the cursor at 0 this reaches the second
    // session. Past the end the cursor stays put, so a further call on the same list gives
    // RC_NOT_FOUND again.
    for (uint32_t i = 0; node != nullptr && i <= m_cursor; ++i) {
        node = m_sessions.getNext(node);
    }
    if (node == nullptr) {
        return RC_NOT_FOUND;
    }
    ++m_cursor;
    info = sessionAt(node)->info();
    return RC_OK;
}

long DataManagerC::getFreeWakeUpSessionId(unsigned short& id)
{
    Guard guard(m_lock);
    // The count covers stored sessions only. Ids handed out but not yet stored are not in it, so
    // this test can pass while no id is free.
    if (isMaxNumberOfWakeUpSessionsReached()) {
        return RC_LIST_FULL;
    }
    id = m_ids.takeFreeId();
    return RC_OK;
}

bool DataManagerC::isMaxNumberOfWakeUpSessionsReached()
{
    Guard guard(m_lock);
    return m_ids.getCount() >= MAX_SESSIONS;
}

long DataManagerC::settingsCheck(const InfoC& info) const
{
    // Interval and duration are compared only for repeated sessions, since a single execution has
    // no following start. Two executions of 3600 s every 3600 s are refused here.
    if (info.executions == 0 || (info.executions > 1 && info.duration >= info.interval)) {
        return RC_INVALID_SETTINGS;
    }
    BSS::TIM::ModJulC now;
    now.setFromLocalTime();
    if (gpsDays(info.start) <= gpsDays(now)) {
        return RC_START_NOT_IN_FUTURE;
    }
    return RC_OK;
}

long DataManagerC::check(const InfoC& info, bool modify, unsigned short& conflictId)
{
    Guard guard(m_lock);
    conflictId = 0;
    if (const long rc = settingsCheck(info); rc != RC_OK) {
        return rc;
    }
    const WakeUpSessionC* replaced = nullptr;
    if (modify && (replaced = find(info.unSessionId)) == nullptr) {
        return RC_MODIFY_MISMATCH;
    }

    // Every planned execution of every session, the new one included, in
    // time order; the stored list stays as it is.
    std::vector<PlannedT> plan;
    // A modified session takes part under id 0, which no stored session should have, so that a
    // conflict can be reported under the other session's id.
    const PlannedT added{static_cast<unsigned short>(modify ? 0 : info.unSessionId), gpsDays(info.start), info.interval,
                         info.duration, info.executions, 0};
    bool placed = false;
    for (auto* node = m_sessions.getFirst(); node != nullptr; node = m_sessions.getNext(node)) {
        const WakeUpSessionC& s = *sessionAt(node);
        if (&s == replaced) {
            continue;
        }
        const double start = gpsDays(s.info().start);
        // Placed in front of equal starts, just as add() would do it, so that ties in the plan
        // fall the same way as in the stored list.
        if (!placed && start >= added.start) {
            plan.push_back(added);
            placed = true;
        }
        plan.push_back({s.info().unSessionId, start, s.info().interval, s.info().duration, s.info().executions,
                        s.getExecutionCount()});
    }
    if (!placed) {
        plan.push_back(added);
    }

    // The plan holds at least the added session, so there is a first execution to start from. From
    // here each one is compared only with the one before it in time.
    size_t index = youngestOf(plan);
    double previousEnd = plan[index].nextStart() + plan[index].duration / DATA_MANAGER_SECONDS_PER_DAY;
    unsigned short previousId = plan[index].id;
    const unsigned short firstId = previousId;
    advancePlan(plan, index);
    while (!plan.empty()) {
        index = youngestOf(plan);
        const PlannedT& next = plan[index];
        const double margin = (next.id == previousId ? MARGIN_REPETITION_S : MARGIN_OTHER_S) / DATA_MANAGER_SECONDS_PER_DAY;
        // If an execution ends at 11:00:00, another session may start at 11:01:00 but not at
        // 11:00:59, and a repetition of the same session not before 11:03:00. A session of 3500 s
        // every 3600 s therefore passes settingsCheck but conflicts with itself here, as 3600 is
        // less than 3500 + 180.
        if (wholeSeconds(next.nextStart()) < wholeSeconds(previousEnd + margin)) {
            conflictId = next.id != 0 ? next.id : previousId;
            return next.id == firstId ? RC_CONFLICT_REPETITION : RC_CONFLICT;
        }
        // `next` refers into the plan, so its end and id are copied before advancePlan changes or
        // erases the entry.
        previousEnd = next.nextStart() + next.duration / DATA_MANAGER_SECONDS_PER_DAY;
        previousId = next.id;
        advancePlan(plan, index);
    }
    return RC_OK;
}

long DataManagerC::newWakeUpSession(InfoC& info)
{
    Guard guard(m_lock);
    if (isMaxNumberOfWakeUpSessionsReached()) {
        return RC_LIST_FULL;
    }
    // A second session under a stored id could never be told apart from it.
    if (info.unSessionId < 1 || info.unSessionId > MAX_SESSIONS || find(info.unSessionId) != nullptr) {
        return RC_INVALID_SETTINGS;
    }
    unsigned short conflictId = 0;
    if (const long rc = check(info, false, conflictId); rc != RC_OK) {
        // Gives back the id reserved by getFreeWakeUpSessionId. The earlier refusal must not do
        // this, because there the id may belong to a stored session.
        m_ids.release(info.unSessionId);
        return rc;
    }
    const SnapshotT before = snapshot();
    add(new WakeUpSessionC(info));
    // Marks the id also when the caller chose it without getFreeWakeUpSessionId; for a reserved id
    // this changes nothing.
    m_ids.take(info.unSessionId);
    activateYoungest();
    return saveOrRestore(before);
}

long DataManagerC::updateWakeUpSession(unsigned short id, InfoC& info)
{
    Guard guard(m_lock);
    WakeUpSessionC* old = find(id);
    if (old == nullptr || info.unSessionId != id) {
        return RC_MODIFY_MISMATCH;
    }
    const SnapshotT before = snapshot();
    // The old session is unlinked but not deleted, so the check does not see its executions and a
    // refusal can put it back. Its id stays taken throughout, and only the count is lowered,
    // because add() raises it again.
    m_sessions.remove(old);
    m_ids.setCount(static_cast<unsigned short>(m_ids.getCount() - 1));
    unsigned short conflictId = 0;
    if (const long rc = check(info, false, conflictId); rc != RC_OK) {
        add(old);
        return rc;
    }
    delete old;
    add(new WakeUpSessionC(info));
    activateYoungest();
    return saveOrRestore(before);
}

long DataManagerC::deleteWakeUpSession(unsigned short id)
{
    Guard guard(m_lock);
    WakeUpSessionC* session = find(id);
    if (session == nullptr) {
        return RC_NOT_FOUND;
    }
    const SnapshotT before = snapshot();
    // Read before erase() deletes the session. If another session was active, the alarm is already
    // right and stays untouched.
    const bool wasActive = session->info().active != 0;
    erase(session);
    if (wasActive) {
        setActive(getYoungest());
    }
    return saveOrRestore(before);
}

long DataManagerC::deleteAllWakeUpSessions()
{
    Guard guard(m_lock);
    const SnapshotT before = snapshot();
    clear();
    m_ids.reset(); // also ids handed out for sessions never stored
    setActive(nullptr);
    return saveOrRestore(before);
}

long DataManagerC::loadWakeUpList()
{
    Guard guard(m_lock);
    // The list is emptied before the file is opened, so a failed open leaves no sessions. Pointers
    // to the former sessions are invalid afterwards.
    clear();
    m_ids.reset();
    m_iterating = false;
    if (m_file.open(getFilePath().c_str(), "rb") != RC_OK) {
        return RC_FILE_OPEN;
    }
    unsigned char record[WakeUpSessionC::RECORD_SIZE];
    // Any result but RC_OK ends the loop: a record cut short is dropped and the sessions before it
    // stay. The active flags come from the records, and the alarm is not set here.
    while (m_file.read(record, sizeof record) == RC_OK) {
        auto* session = new WakeUpSessionC;
        session->load(record);
        add(session);
        m_ids.take(session->info().unSessionId);
    }
    m_file.close();
    return RC_OK;
}

long DataManagerC::saveWakeUpList()
{
    Guard guard(m_lock);
    const std::string path = getFilePath();
    BSS::HAL::PathMapC::makeDirStructure(path.substr(0, path.rfind('/') + 1).c_str());
    if (m_file.open(path.c_str(), "wb") != RC_OK) {
        return RC_FILE_OPEN;
    }
    long rc = RC_OK;
    unsigned char record[WakeUpSessionC::RECORD_SIZE];
    // Written from last to first because add() puts equal starts in front: for A and B with the
    // same start the file holds B, A, and loading it gives A, B again.
    for (auto* node = m_sessions.getLast(); node != nullptr && rc == RC_OK; node = m_sessions.getPrevious(node)) {
        sessionAt(node)->store(record);
        rc = m_file.write(record, sizeof record);
    }
    // Closed after a failed write too, since that drops the new contents and readies m_file for
    // the next use. The first error is the one returned.
    const long closed = m_file.close();
    return rc != RC_OK ? rc : closed;
}

// Sessions are kept as records, not pointers, because the change that follows may delete them.
// m_executionRunning is left out, as none of the changes undone this way alters it.
DataManagerC::SnapshotT DataManagerC::snapshot()
{
    SnapshotT before;
    for (auto* node = m_sessions.getFirst(); node != nullptr; node = m_sessions.getNext(node)) {
        sessionAt(node)->store(before.sessions.emplace_back().data());
    }
    before.ids = m_ids;
    m_lastProgrammed.store(before.lastProgrammed.data());
    before.haveLastProgrammed = m_haveLastProgrammed;
    return before;
}

long DataManagerC::saveOrRestore(const SnapshotT& before)
{
    const long rc = saveWakeUpList();
    if (rc == RC_OK) {
        return rc;
    }
    // The file still holds the list as it was before: so does memory again,
    // and the clock's alarm is set for the session that was active.
    clear();
    m_iterating = false;
    WakeUpSessionC* active = nullptr;
    for (const RecordT& record : before.sessions) {
        auto* session = new WakeUpSessionC;
        session->load(record.data());
        add(session);
        if (session->info().active != 0) {
            active = session;
        }
    }
    // Comes after clear() and add(), which both alter the count, and clear() the flags as well.
    // The copy also brings back ids that were reserved but not stored.
    m_ids = before.ids;
    m_lastProgrammed.load(before.lastProgrammed.data());
    m_haveLastProgrammed = before.haveLastProgrammed;
    setActive(active);
    return rc;
}

WakeUpSessionC* DataManagerC::getYoungest()
{
    Guard guard(m_lock);
    WakeUpSessionC* youngest = nullptr;
    // Needs the whole list, as it is ordered by first start. A daily session from Monday with
    // three executions counted is due on Thursday, so a single one on Tuesday comes first although
    // it stands later.
    for (auto* node = m_sessions.getFirst(); node != nullptr; node = m_sessions.getNext(node)) {
        if (youngest == nullptr || sessionAt(node)->getNextStartGpsDays() <= youngest->getNextStartGpsDays()) {
            youngest = sessionAt(node);
        }
    }
    return youngest;
}

void DataManagerC::setActive(WakeUpSessionC* session)
{
    Guard guard(m_lock);
    // All flags are cleared first, so that at most one session is active; `session` must be in the
    // list or null.
    for (auto* node = m_sessions.getFirst(); node != nullptr; node = m_sessions.getNext(node)) {
        sessionAt(node)->info().active = 0;
    }
    if (session == nullptr) {
        m_rtcManager.clearAlarm(); // no session left to wake up for
        return;
    }
    session->info().active = 1;
    m_rtcManager.setAlarm(session->getNextStart());
}

void DataManagerC::activateYoungest()
{
    WakeUpSessionC* youngest = getYoungest();
    setActive(youngest);
    // While an execution runs, the last programmed session is the one it
    // runs: the run reads its set, job and point from it until it ends.
    if (youngest != nullptr && !m_executionRunning) {
        setLastProgrammedWakeUpSession(*youngest);
    }
}

void DataManagerC::countExecution(WakeUpSessionC* session)
{
    Guard guard(m_lock);
    session->setExecutionCount(static_cast<unsigned short>(session->getExecutionCount() + 1));
    // Copied after the count is raised, so the copy includes this execution, and before erase()
    // may delete the session. The caller must not use its pointer after this call.
    setLastProgrammedWakeUpSession(*session);
    m_executionRunning = true;
    if (session->getExecutionCount() >= session->info().executions) {
        erase(session);
    }
}

long DataManagerC::setupNextWakeUpSession()
{
    Guard guard(m_lock);
    WakeUpSessionC* youngest = getYoungest();
    if (youngest == nullptr) {
        return RC_NO_SESSION;
    }
    countExecution(youngest);
    // Searched again, because the counted session may be gone or its next start may now lie behind
    // another's.
    WakeUpSessionC* next = getYoungest();
    setActive(next);
    return saveWakeUpList();
}

long DataManagerC::removeInvalidWakeupSessions()
{
    Guard guard(m_lock);
    BSS::TIM::ModJulC now;
    now.setFromCurrentTime();
    const double nowDays = gpsDays(now);
    // A removed session restarts the walk from the front.
    auto* node = m_sessions.getFirst();
    while (node != nullptr) {
        WakeUpSessionC* s = sessionAt(node);
        if (s->getNextStartGpsDays() > nowDays) {
            node = m_sessions.getNext(node);
        } else if (s->isLastExecution()) {
            erase(s);
            node = m_sessions.getFirst();
        } else {
            // The node is not advanced, so the same session is tested again until its next start
            // lies ahead. Hourly from 08:00 and looked at 10:30, the count goes from 0 to 3 and
            // 11:00 is next.
            s->setExecutionCount(static_cast<unsigned short>(s->getExecutionCount() + 1));
        }
    }
    setActive(getYoungest());
    if (const long rc = saveWakeUpList(); rc != RC_OK) {
        return rc;
    }
    // Loading builds new session objects and resets the ids, so earlier session pointers end here,
    // and so do ids reserved but not stored.
    return loadWakeUpList();
}

void DataManagerC::setLastProgrammedWakeUpSession(WakeUpSessionC& session)
{
    Guard guard(m_lock);
    m_lastProgrammed.info() = session.info();
    m_lastProgrammed.setExecutionCount(session.getExecutionCount());
    m_haveLastProgrammed = true;
}

// Answers from the copy, not from the session flagged active: during a run that flag is already on
// the next session, and the running one may have been deleted with its last execution.
long DataManagerC::getActiveWakeUpSessionData(InfoC& info)
{
    Guard guard(m_lock);
    if (!m_haveLastProgrammed) {
        return RC_NO_SESSION;
    }
    info = m_lastProgrammed.info();
    return RC_OK;
}

long DataManagerC::abortWakeUpSession()
{
    Guard guard(m_lock);
    // The timer is null until setEndTimer has been called.
    if (m_endTimer != nullptr) {
        m_endTimer->detach();
    }
    m_executionRunning = false;
    return RC_OK;
}

void DataManagerC::endExecution()
{
    Guard guard(m_lock);
    m_executionRunning = false;
}

bool DataManagerC::isConfigInUse(const char16_t* name)
{
    Guard guard(m_lock);
    for (auto* node = m_sessions.getFirst(); node != nullptr; node = m_sessions.getNext(node)) {
        const InfoC& info = sessionAt(node)->info();
        if (sameText(info.configName, name, std::size(info.configName))) {
            return true;
        }
    }
    return false;
}

} // namespace WUP
