/*
 * Keeps a table of polynomial satellite orbits current by running the work that changes it as
 * commands of one task. Store notifications, clock changes and a timer become commands that refit,
 * replace or clear slots; a changed slot is followed by refreshSchedule and then reschedule, which
 * picks the next timer step. Two cursors drive passes over PRN 1 to 32: 255 means no pass is
 * running, a lower value is the number of PRNs already visited. The engine reads the slots between
 * getOrbits and releaseOrbits under the read lock, while changes go in under the write lock.
 */
#include "Pos/Pos_Orb/POS_ORB_OrbitManager.h"

#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/BSS_TSK_ObserverCmdGen.h"
#include "Bss/Bss_Tsk/BSS_TSK_TimeServiceRequest.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitTable.h"

#include <atomic>

using namespace CPI;

namespace POS::ORB {

namespace {

// Atomic because getInstance may be called from another thread while a manager is being made or
// destroyed.
std::atomic<OrbitManagerC*> g_instance{nullptr};

constexpr unsigned long RETRY_AFTER_REFUSAL_MS = 100;

// Indexes into m_observers, which has four entries; a new value here needs a larger array there.
enum ObserverT { OBS_EPHEMERIS, OBS_ALMANAC, OBS_TIME, OBS_START };

POS_GPS_TIME now() { return BSS::TIM::GpsC::getCurrentTime(); }

// A slot is due for a refit when its centre lies 890 s or more from now.
bool isStale(const OrbitT& orbit, const POS_GPS_TIME& t)
{
    // Tested in both directions, since a clock correction can move the time backwards as well as
    // forwards. With a centre at 1000 s, a time of 1890 s gives d = -890000 and the slot is stale,
    // 10 s before its 900 s half window ends.
    const int64_t d = orbitCentre(orbit).getTotalMs() - t.getTotalMs();
    return d >= CENTRE_AHEAD_MS || -d >= CENTRE_AHEAD_MS;
}

bool expired(uint8_t index, const POS_GPS_TIME& expiry, const POS_GPS_TIME& t)
{
    // The index is tested first: without a scheduled slot the expiry time is left over from an
    // earlier schedule and means nothing.
    return index != NO_INDEX && expiry < t;
}


} // namespace

OrbitManagerC::OrbitManagerC()
    : m_task(std::make_unique<BSS::TSK::CommandTaskC>(TASK_ID, QUEUE_LENGTH)),
      m_timer(std::make_unique<BSS::TSK::TimeServiceRequestC>()), m_table(std::make_unique<OrbitTableC>())
{
    // The observers are bound to their handlers and the task here but not attached to a subject;
    // onOrbitStart does that once the task runs.
    m_observers[OBS_EPHEMERIS] = std::make_unique<BSS::TSK::ObserverCmdGenC>(&OrbitManagerC::onNewEphemeris,
                                                                             m_task.get(), this);
    m_observers[OBS_ALMANAC] = std::make_unique<BSS::TSK::ObserverCmdGenC>(&OrbitManagerC::onNewAlmanac,
                                                                           m_task.get(), this);
    m_observers[OBS_TIME] = std::make_unique<BSS::TSK::ObserverCmdGenC>(&OrbitManagerC::onTimeResync,
                                                                        m_task.get(), this);
    m_observers[OBS_START] = std::make_unique<BSS::TSK::ObserverCmdGenC>(&OrbitManagerC::onOrbitStart,
                                                                         m_task.get(), this);
    addComponent(m_task.get());
    // Published last, when the members that getOrbits and wakeUp use exist.
    g_instance = this;
}

OrbitManagerC::~OrbitManagerC()
{
    OrbitManagerC* self = this;
    // Clears the pointer only if it still names this manager, so destroying an old one does not
    // hide a newer one.
    g_instance.compare_exchange_strong(self, nullptr);
    // No command of this manager may run once its parts go.
    m_task->stopWithin(BSS::TSK::CommandTaskC::STOP_ON_DESTRUCTION_MS);
    // Follows the task's stop, because a command still running could have armed the timer again
    // through reschedule.
    m_timer->detach();
    removeComponent(m_task.get());
}

OrbitManagerC* OrbitManagerC::getInstance() { return g_instance; }

void OrbitManagerC::start(BSS::TSK::StartModeT mode)
{
    {
        // Set before the task starts, as onOrbitStart attaches the observers only if it finds the
        // flag true.
        std::lock_guard lock(m_subscriptionMutex);
        m_subscribed = true;
    }
    SysComponentContainerC::start(mode);
    // The argument 1 marks the first run, the one that attaches the observers.
    SYS_PANIC_UNLESS_OK(m_task->requestExecution(&OrbitManagerC::onOrbitStart, this, 1, 0)); // empty queue at start
}

void OrbitManagerC::stop(BSS::TSK::StopModeT mode)
{
    {
        // Flag and detaching change under one lock, so onOrbitStart either attaches before this
        // block, and is detached here, or sees the flag false and attaches nothing. The lock is
        // given up before the container stops, so that a command waiting for it in reschedule can
        // still finish.
        std::lock_guard lock(m_subscriptionMutex);
        m_subscribed = false;
        for (auto& observer : m_observers) {
            observer->detach();
        }
        m_timer->detach();
    }
    SysComponentContainerC::stop(mode);
}

void OrbitManagerC::execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param)
{
    dispatch(param0, event, param);
}

long OrbitManagerC::wakeUp() { return m_task->requestExecution(&OrbitManagerC::onTimeResync, this, 0, 0); }

const OrbitDataT* OrbitManagerC::getOrbits()
{
    // The read lock is still held on return and keeps storeSlot waiting until releaseOrbits, so
    // the caller should hold the pointer briefly.
    m_table->lock().getReadLock()->acquire(-1);
    return &m_table->data();
}

void OrbitManagerC::releaseOrbits() { m_table->lock().getReadLock()->release(); }

int OrbitManagerC::atMs() const { return static_cast<int>(now().getMilliseconds()); }

void OrbitManagerC::readAlmanacData()
{
    POS::SAT::IonoParamsT iono{};
    POS_GPS_TIME refTime;
    // Both records are fetched before the write lock is taken, which keeps readers out only for
    // the copying. Without an almanac reference time nothing changes, even if ionosphere
    // parameters were found.
    const bool haveAlmanac = POS_SAT_GetAlmRefTime(&refTime) == RC_OK;
    const bool haveIono = POS::SAT::getIonoParams(&iono) == RC_OK;
    if (!haveAlmanac) {
        return;
    }
    BSS::TSK::GuardC guard(*m_table->lock().getWriteLock());
    OrbitAlmanacDataT& a = m_table->data().almanac;
    a.uiValid = 1;
    a.sWeek = static_cast<int16_t>(refTime.getWeek());
    a.dTimeOfWeek = refTime.getMilliseconds() * 0.001;
    // Without new parameters the alpha and beta values read earlier stay in place.
    if (haveIono) {
        for (int i = 0; i < 4; ++i) {
            a.adAlpha[i] = iono.alpha[i];
            a.adBeta[i] = iono.beta[i];
        }
    }
}

void OrbitManagerC::storeSlot(int index, const OrbitT* orbit, int16_t* map, int prn)
{
    // Slot and map entry change under one lock, so a reader never finds the map pointing at a slot
    // that was just cleared. The map must be the one that belongs to the index: asCurrent for 0 to
    // 31, asPrevious for 32 to 63.
    BSS::TSK::GuardC guard(*m_table->lock().getWriteLock());
    m_table->data().aOrbits[index] = orbit ? *orbit : OrbitT{};
    map[prn] = orbit ? static_cast<int16_t>(index) : int16_t(-1);
}

long OrbitManagerC::fitEphemerisLogged(const POS_SAT_EPHEMERIS& e, const char* success, OrbitT* orbit)
{
    const long rc = m_table->fitEphemeris(e, now(), orbit);
    if (rc == POS_RC_SAT_EPH_TOO_OLD) {
        m_log.logPrintf("   ... NOT in time-span\n");
    } else if (rc != RC_OK) {
        m_log.logPrintf("   ... error %d\n", static_cast<int>(rc));
    } else {
        // Printed through "%s", so the success text is plain text, unlike the format strings that
        // fitAlmanacLogged takes.
        m_log.logPrintf("%s", success);
    }
    return rc;
}

// The texts missing and failed are used as formats and must each hold one %d for the result code;
// success is printed as it is.
long OrbitManagerC::fitAlmanacLogged(int prn, const char* missing, const char* failed, const char* success,
                                     OrbitT* orbit)
{
    POS_SAT_ALM_ORBIT_DATA almanac{};
    long rc = POS_SAT_GetAlmOrbitData(static_cast<uint8_t>(prn), &almanac);
    if (rc != RC_OK || almanac.health != 0) {
        m_log.logPrintf(missing, static_cast<int>(rc));
        // The fetch may have succeeded for an unhealthy satellite, so rc itself could be RC_OK and
        // cannot be returned here.
        return RC_NOTOK;
    }
    rc = m_table->fitAlmanac(almanac, now(), orbit);
    if (rc != RC_OK) {
        m_log.logPrintf(failed, static_cast<int>(rc));
    } else {
        m_log.logPrintf("%s", success);
    }
    return rc;
}

void OrbitManagerC::onNewEphemeris(unsigned short prn, unsigned long iod)
{
    POS_SAT_EPHEMERIS e{};
    // The range check also guards the indexing below: PRN 1 to 32 gives slots 0 to 31 and 32 to
    // 63, and map entries up to 32.
    if (prn < 1 || prn > 32 || POS_SAT_GetEphemeris(static_cast<uint8_t>(prn), static_cast<int16_t>(iod), &e) != RC_OK) {
        return;
    }
    m_log.logPrintf("New ephemeris Prn %d Iod %d t0 %d/%d at %d\n", prn, e.iode, e.week, static_cast<int>(e.toe),
                    atMs());
    OrbitDataT& data = m_table->data();
    OrbitT orbit{};
    if (e.health == 0) {
        // The fit runs before the write lock is taken, so readers are not held up by it. If it
        // fails, the slot keeps the orbit it had.
        if (fitEphemerisLogged(e, "   ... calculated\n", &orbit) != RC_OK) {
            reschedule();
            return;
        }
        BSS::TSK::GuardC guard(*m_table->lock().getWriteLock());
        OrbitT& current = data.aOrbits[prn - 1];
        // Only an ephemeris orbit with another sIod is kept as the previous one. For PRN 5 slot 4
        // is copied to slot 36 before the new orbit overwrites it; a refit of the same sIod or an
        // almanac orbit is simply replaced.
        if (current.sPrn != 0 && current.uiSource == SOURCE_EPHEMERIS && current.sIod != orbit.sIod) {
            data.aOrbits[prn + 31] = current;
            data.asPrevious[prn] = static_cast<int16_t>(prn + 31);
        }
        current = orbit;
        data.asCurrent[prn] = static_cast<int16_t>(prn - 1);
    } else {
        // An unhealthy ephemeris outside its time span says nothing about the present, so the
        // orbits in the table stay.
        if (POS::SAT::checkEphemerisAge(e, now()) != RC_OK) {
            reschedule();
            return;
        }
        const long rc = fitAlmanacLogged(prn, "   ... unhealthy - no almanac-data available (%d)\n",
                                         "   ... unhealthy - error recalculating with almanac %d\n",
                                         "   ... unhealthy - recalculated with almanac\n", &orbit);
        // The satellite is now reported unhealthy, so its previous orbit goes too, and the current
        // slot takes the almanac fit or is emptied.
        storeSlot(prn + 31, nullptr, data.asPrevious, prn);
        storeSlot(prn - 1, rc == RC_OK ? &orbit : nullptr, data.asCurrent, prn);
    }
    // Must come before reschedule, which reads the expiries computed here.
    m_table->refreshSchedule();
    reschedule();
}

void OrbitManagerC::onNewAlmanac(unsigned short, unsigned long)
{
    m_log.logPrintf("New almanac\n");
    readAlmanacData();
    // Restarts only the almanac pass. That pass skips ephemeris orbits and almanac orbits that are
    // not stale, so those stay until they time out.
    m_almCursor = 0;
    reschedule();
}

void OrbitManagerC::onTimeResync(unsigned short, unsigned long)
{
    m_log.logPrintf("Time (re)synchronized, => update orbits\n");
    // Restarting both passes revisits the 32 PRNs, and the stale test picks out the slots whose
    // centre no longer fits the corrected time.
    m_ephCursor = 0;
    m_almCursor = 0;
    reschedule();
}

// Runs at start, and again through OBS_START when the task's queue overflows. Notifications may
// have been lost by then, so the almanac data is read anew and both passes start over.
void OrbitManagerC::onOrbitStart(unsigned short first, unsigned long)
{
    if (first == 1) {
        // A stop may have come between the request and this command; then nothing is attached.
        std::lock_guard lock(m_subscriptionMutex);
        if (m_subscribed) {
            m_observers[OBS_EPHEMERIS]->attach(POS::SAT::getEphemerisSubject());
            m_observers[OBS_ALMANAC]->attach(POS::SAT::getAlmanacSubject());
            m_observers[OBS_TIME]->attach(BSS::TIM::GpsC::getCurrentTimeSubject());
            m_observers[OBS_START]->attach(m_task->getOverflowSubject());
        }
    }
    readAlmanacData();
    m_ephCursor = 0;
    m_almCursor = 0;
    reschedule();
}

// Does one piece of work per command, so that other commands get their turn in between. Ephemeris
// work goes first: the almanac pass advances only when no ephemeris pass is running and no
// ephemeris orbit has expired.
void OrbitManagerC::onOrbitTimer(unsigned short, unsigned long)
{
    const POS_GPS_TIME t = now();
    if (m_ephCursor != 255) {
        ephemerisPassStep();
    } else if (expired(m_table->ephemerisExpiryIndex(), m_table->ephemerisExpiry(), t)) {
        ephemerisTimedOut();
    } else if (m_almCursor != 255) {
        almanacPassStep();
    } else if (expired(m_table->almanacExpiryIndex(), m_table->almanacExpiry(), t)) {
        almanacTimedOut();
    }
    reschedule();
}

// Chooses what wakes the task next and must end each command that changes a cursor or the
// schedule. A running pass asks for its next step at once; otherwise the timer is set to the
// earlier expiry, so with 5000 s for the ephemeris and 4000 s for the almanac it is set to 4000 s.
void OrbitManagerC::reschedule()
{
    if (m_ephCursor != 255 || m_almCursor != 255) {
        runTimerSoon();
        return;
    }
    const uint8_t eph = m_table->ephemerisExpiryIndex();
    const uint8_t alm = m_table->almanacExpiryIndex();
    std::lock_guard lock(m_subscriptionMutex);
    if (!m_subscribed) {
        return; // stopped: the timer stays cancelled
    }
    if (eph == NO_INDEX && alm == NO_INDEX) {
        m_timer->detach();
        return;
    }
    POS_GPS_TIME expiry = eph != NO_INDEX ? m_table->ephemerisExpiry() : m_table->almanacExpiry();
    if (eph != NO_INDEX && alm != NO_INDEX && m_table->almanacExpiry() < expiry) {
        expiry = m_table->almanacExpiry();
    }
    // An expiry already reached, or a timer that cannot be attached, falls through to an immediate
    // step.
    if (now() < expiry) {
        m_timer->detach();
        m_timer->setProperties(expiry, &OrbitManagerC::onOrbitTimer, this);
        if (m_timer->attach(m_task.get()) == RC_OK) {
            return;
        }
    }
    runTimerSoon();
}

// Must not lock m_subscriptionMutex: reschedule can call it with that mutex held, and a std::mutex
// cannot be locked twice by one thread.
void OrbitManagerC::runTimerSoon()
{
    if (m_task->requestExecution(&OrbitManagerC::onOrbitTimer, this, 0, 0) == RC_OK) {
        return;
    }
    // Refused while the task works off a full queue: the timer takes the
    // next step, or the passes and expiries would stop for good.
    m_timer->detach();
    m_timer->setProperties(RETRY_AFTER_REFUSAL_MS, &OrbitManagerC::onOrbitTimer, this);
    SYS_PANIC_UNLESS_OK(m_timer->attach(m_task.get()));
}

// Visits PRNs until one has been fitted or has failed to fit, then leaves the rest to the next
// command. Empty, stale and almanac slots are tried, so an almanac orbit gives way as soon as a
// healthy ephemeris can be fitted.
void OrbitManagerC::ephemerisPassStep()
{
    const POS_GPS_TIME t = now();
    OrbitDataT& data = m_table->data();
    while (m_ephCursor < 32) {
        // The cursor moves before the work, so a PRN whose fit fails is not tried again in this
        // pass.
        const int p = ++m_ephCursor;
        const OrbitT& slot = data.aOrbits[p - 1];
        if (slot.sPrn != 0 && slot.uiSource == SOURCE_EPHEMERIS && !isStale(slot, t)) {
            continue;
        }
        POS_SAT_EPHEMERIS e{};
        if (POS_SAT_GetEphemeris(static_cast<uint8_t>(p), -1, &e) != RC_OK || e.health != 0) {
            continue;
        }
        m_log.logPrintf("Init ephemeris Prn %d Iod %d t0 %d/%d at %d\n", p, e.iode, e.week, static_cast<int>(e.toe),
                        atMs());
        OrbitT orbit{};
        if (fitEphemerisLogged(e, "   ... calculated\n", &orbit) == RC_OK) {
            storeSlot(p - 1, &orbit, data.asCurrent, p);
            m_table->refreshSchedule();
        }
        break;
    }
    // Also reached when the last PRNs were all skipped; 255 then lets onOrbitTimer go on to the
    // other work.
    if (m_ephCursor >= 32) {
        m_ephCursor = 255;
    }
}

void OrbitManagerC::almanacPassStep()
{
    const POS_GPS_TIME t = now();
    OrbitDataT& data = m_table->data();
    while (m_almCursor < 32) {
        const int p = ++m_almCursor;
        const OrbitT& slot = data.aOrbits[p - 1];
        // An ephemeris orbit is never replaced here, even a stale one; ephemerisTimedOut decides
        // when it falls back to the almanac.
        if (slot.sPrn != 0 && (slot.uiSource == SOURCE_EPHEMERIS || !isStale(slot, t))) {
            continue;
        }
        POS_SAT_ALM_ORBIT_DATA almanac{};
        if (POS_SAT_GetAlmOrbitData(static_cast<uint8_t>(p), &almanac) != RC_OK || almanac.health != 0) {
            continue;
        }
        m_log.logPrintf("update almanac orbit Prn %d at %d\n", p, atMs());
        OrbitT orbit{};
        const long rc = m_table->fitAlmanac(almanac, t, &orbit);
        if (rc != RC_OK) {
            m_log.logPrintf("   ... error %d\n", static_cast<int>(rc));
        } else {
            m_log.logPrintf("   ... calculated\n");
            storeSlot(p - 1, &orbit, data.asCurrent, p);
            m_table->refreshSchedule();
        }
        break;
    }
    if (m_almCursor >= 32) {
        m_almCursor = 255;
    }
}

// Needs a valid expiry index, which onOrbitTimer has checked. The ephemeris with the same sIod is
// fitted again around the present time; whatever the outcome, the slot is rewritten, so the same
// expiry does not come up again.
void OrbitManagerC::ephemerisTimedOut()
{
    const int index = m_table->ephemerisExpiryIndex();
    OrbitDataT& data = m_table->data();
    const OrbitT old = data.aOrbits[index];
    const int prn = old.sPrn;
    m_log.logPrintf("ephemeris timed out: Prn %d Iod %d Index %d at %d\n", prn, old.sIod, index, atMs());
    OrbitT orbit{};
    long rc = RC_NOTOK;
    POS_SAT_EPHEMERIS e{};
    const long fetched = POS_SAT_GetEphemeris(static_cast<uint8_t>(prn), old.sIod, &e);
    if (fetched != RC_OK) {
        m_log.logPrintf("   ... ephemeris not available anymore (%d)\n", static_cast<int>(fetched));
    } else {
        m_log.logPrintf("   t0 %d/%d\n", e.week, static_cast<int>(e.toe));
        if (e.health == 0) {
            rc = fitEphemerisLogged(e, "   ... recalculated\n", &orbit);
        } else {
            m_log.logPrintf("   ... unhealthy\n");
        }
    }
    // Only a current orbit falls back to the almanac, never a previous one.
    if (rc != RC_OK && index < 32) {
        rc = fitAlmanacLogged(prn, "   ... no almanac-data available (%d)\n",
                              "   ... error recalculating with almanac %d\n", "   ... recalculated with almanac\n",
                              &orbit);
    }
    // Index 36, the previous orbit of PRN 5, is cleared through asPrevious if its refit failed;
    // index 4 may hold an almanac orbit from now on.
    storeSlot(index, rc == RC_OK ? &orbit : nullptr, index < 32 ? data.asCurrent : data.asPrevious, prn);
    m_table->refreshSchedule();
}

void OrbitManagerC::almanacTimedOut()
{
    const int index = m_table->almanacExpiryIndex();
    OrbitDataT& data = m_table->data();
    const int prn = data.aOrbits[index].sPrn;
    m_log.logPrintf("almanac-orbit timed out: Prn %d Index %d at %d\n", prn, index, atMs());
    OrbitT orbit{};
    POS_SAT_ALM_ORBIT_DATA almanac{};
    long rc = POS_SAT_GetAlmOrbitData(static_cast<uint8_t>(prn), &almanac);
    if (rc == RC_OK && almanac.health == 0) {
        rc = m_table->fitAlmanac(almanac, now(), &orbit);
    } else {
        rc = RC_NOTOK;
    }
    if (rc == RC_OK) {
        m_log.logPrintf("   ... recalculated\n");
    }
    // Almanac orbits are stored only in slots 0 to 31, so the map is asCurrent without a test. A
    // failed refit empties the slot, which takes it out of the schedule.
    storeSlot(index, rc == RC_OK ? &orbit : nullptr, data.asCurrent, prn);
    m_table->refreshSchedule();
}

} // namespace POS::ORB
