#pragma once
// The orbit task (id 20): keeps, per GPS satellite, a polynomial orbit fitted
// from the broadcast ephemeris or, failing a healthy one, from the almanac,
// and refits each shortly before its window ends. Passes over all satellites
// run one satellite per command, so that new ephemerides interleave.
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Tsk/BSS_TSK_Command.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace BSS::TSK {
class CommandTaskC;
class ObserverCmdGenC;
class TimeServiceRequestC;
} // namespace BSS::TSK

struct POS_SAT_EPHEMERIS;

namespace POS::ORB {

class OrbitTableC;
struct OrbitDataT;
struct OrbitT;

class OrbitManagerC : public BSS::TSK::SysComponentContainerC, public BSS::TSK::CommandC {
public:
    static constexpr unsigned char TASK_ID = 20;
    static constexpr unsigned short QUEUE_LENGTH = 48;

    OrbitManagerC();
    ~OrbitManagerC() override;
    OrbitManagerC(const OrbitManagerC&) = delete;
    OrbitManagerC& operator=(const OrbitManagerC&) = delete;

    // The manager in service, null before one is made.
    static OrbitManagerC* getInstance();

    void start(BSS::TSK::StartModeT mode) override;
    void stop(BSS::TSK::StopModeT mode) override;
    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override;

    // Queues a time resynchronisation on the task at once: RC_OK, or RC_NOTOK
    // when the task's queue refused it.
    [[nodiscard]] long wakeUp();
    // Every getOrbits is paired with one releaseOrbits around one engine call.
    const OrbitDataT* getOrbits();
    void releaseOrbits();

private:
    void onNewEphemeris(unsigned short prn, unsigned long iod);
    void onNewAlmanac(unsigned short event, unsigned long param);
    void onTimeResync(unsigned short event, unsigned long param);
    void onOrbitStart(unsigned short first, unsigned long param);
    void onOrbitTimer(unsigned short event, unsigned long param);

    void reschedule();
    // Posts the timer's step; when the queue refuses it, the timer runs it
    // shortly after.
    void runTimerSoon();
    void readAlmanacData();
    void ephemerisPassStep();
    void almanacPassStep();
    void ephemerisTimedOut();
    void almanacTimedOut();
    // Fits a healthy ephemeris and logs the outcome.
    [[nodiscard]] long fitEphemerisLogged(const POS_SAT_EPHEMERIS& ephemeris, const char* success, OrbitT* orbit);
    // Almanac fallback of PRN `prn`, logging with the given texts.
    [[nodiscard]] long fitAlmanacLogged(int prn, const char* missing, const char* failed, const char* success,
                                        OrbitT* orbit);
    // Under the write lock: slot `index` takes `orbit` (or is cleared when
    // null) and `map` of `prn` points at it (or is -1).
    void storeSlot(int index, const OrbitT* orbit, int16_t* map, int prn);
    int atMs() const;

    // Guards the observers' attachments and the timer request between
    // start and stop: stop may come from any thread while the task
    // reschedules, and once stop has cancelled them nothing on the task
    // attaches them again.
    std::mutex m_subscriptionMutex;
    bool m_subscribed = false;
    // Destroyed in reverse: the table, the timer request, the observers, the task.
    std::unique_ptr<BSS::TSK::CommandTaskC> m_task;
    std::unique_ptr<BSS::TSK::ObserverCmdGenC> m_observers[4];
    std::unique_ptr<BSS::TSK::TimeServiceRequestC> m_timer;
    std::unique_ptr<OrbitTableC> m_table;
    uint8_t m_ephCursor = 255;
    uint8_t m_almCursor = 255;
    BSS::DBG::DbgLogFileC m_log{"Orbit"};
};

} // namespace POS::ORB
