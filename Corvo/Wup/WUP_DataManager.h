#pragma once
// The store of wake-up sessions: the list ordered by start time, kept in the
// file "wakeup.ses" on the RAM disk, the check of a new session against the
// planned executions of all others, and the session the real-time clock is
// set for. Every call completes its list change and file write before it
// returns; a change the file does not take is undone in memory as well, so
// that memory and file agree on the list. Calls from several tasks are
// serialised on the store's lock.
#include "Bss/Bss_Tsk/BSS_TSK_List.h"
#include "Wup/WUP_DataIO.h"
#include "Wup/WUP_IDManager.h"
#include "Wup/WUP_Info.h"
#include "Wup/WUP_RTCManager.h"
#include "Wup/WUP_WakeUpSession.h"

#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace BSS::TSK {
class TimeServiceRequestC;
}

namespace WUP {

class DataManagerC {
public:
    DataManagerC();
    ~DataManagerC();
    DataManagerC(const DataManagerC&) = delete;
    DataManagerC& operator=(const DataManagerC&) = delete;

    // List order; RC_NO_SESSION for an empty list, RC_NOT_FOUND past the end,
    // RC_NO_FIRST for getNext without a preceding getFirst.
    [[nodiscard]] long getFirstWakeUpSession(InfoC& info);
    [[nodiscard]] long getNextWakeUpSession(InfoC& info);
    // RC_LIST_FULL at 20 sessions; else the lowest free id, marked taken (0
    // when none is free).
    [[nodiscard]] long getFreeWakeUpSessionId(unsigned short& id);
    bool isMaxNumberOfWakeUpSessionsReached();

    [[nodiscard]] long check(const InfoC& info, bool modify, unsigned short& conflictId);
    [[nodiscard]] long newWakeUpSession(InfoC& info);
    [[nodiscard]] long updateWakeUpSession(unsigned short id, InfoC& info);
    [[nodiscard]] long deleteWakeUpSession(unsigned short id);
    long deleteAllWakeUpSessions();

    [[nodiscard]] long loadWakeUpList();
    [[nodiscard]] long saveWakeUpList();

    // The session whose next start is earliest (the later one in the list
    // among equals); null without sessions.
    WakeUpSessionC* getYoungest();
    void setActive(WakeUpSessionC* session);
    // The youngest session's execution starts: it becomes the last
    // programmed session and counts the execution (it is deleted after its
    // last one); the next youngest is made active and the list saved.
    [[nodiscard]] long setupNextWakeUpSession();
    // Counts the execution of `session` that starts now and remembers the
    // session as the last programmed one, which sessions added or changed
    // while the execution runs leave as it is; the session is deleted after
    // its last execution. Nothing is saved.
    void countExecution(WakeUpSessionC* session);
    [[nodiscard]] long removeInvalidWakeupSessions();
    void setLastProgrammedWakeUpSession(WakeUpSessionC& session);
    // The last programmed session; RC_NO_SESSION when none was programmed.
    [[nodiscard]] long getActiveWakeUpSessionData(InfoC& info);
    // Detaches the end timer of the running execution; the execution no
    // longer runs.
    long abortWakeUpSession();
    // The running execution reached its end: sessions added or changed from
    // now on are programmed again, also when the system stays on.
    void endExecution();

    bool isConfigInUse(const char16_t* name);

    void setEndTimer(BSS::TSK::TimeServiceRequestC* timer) { m_endTimer = timer; }
    RTCManagerC& getRTCManager() { return m_rtcManager; }
    // Held by the controller around its own sequences of store calls.
    std::recursive_mutex& getLock() { return m_lock; }

    static std::string getFilePath();

private:
    [[nodiscard]] long settingsCheck(const InfoC& info) const;
    WakeUpSessionC* find(unsigned short id);
    WakeUpSessionC* sessionAt(BSS::TSK::NodeC* node) { return static_cast<WakeUpSessionC*>(node); }
    void add(WakeUpSessionC* session);
    void erase(WakeUpSessionC* session);
    void clear();
    void activateYoungest();
    // What a change may alter: the sessions (in list order, as the file's
    // records), the ids and the last programmed session.
    using RecordT = std::array<unsigned char, WakeUpSessionC::RECORD_SIZE>;
    struct SnapshotT {
        std::vector<RecordT> sessions;
        IDManagerC ids;
        RecordT lastProgrammed{};
        bool haveLastProgrammed = false;
    };
    SnapshotT snapshot();
    // Saves the list after a change; when the save fails, the list, the ids
    // and the alarm are those of `before` again.
    [[nodiscard]] long saveOrRestore(const SnapshotT& before);

    std::recursive_mutex m_lock;
    BSS::TSK::ListC m_sessions;
    uint32_t m_cursor = 0;
    bool m_iterating = false;
    BSS::TSK::TimeServiceRequestC* m_endTimer = nullptr;
    RTCManagerC m_rtcManager;
    WakeUpSessionC m_lastProgrammed;
    bool m_haveLastProgrammed = false;
    // An execution counted by countExecution runs until it is aborted or
    // reaches its end.
    bool m_executionRunning = false;
    IDManagerC m_ids;
    DataIOC m_file;
};

} // namespace WUP
