/*
 * Runs position epochs for a set of stations while another task solves for the ambiguities. Posts
 * write tables, flags and known-point states to m_posted under the mutex; computeEpoch() moves
 * them into m_current through applyPosted(), so a post never changes the table a baseline is
 * using. The epoch then updates the geometry, solves each processing step with its own filter row
 * and publishes the usable results. init() has to come first, since it makes the mutex and brings
 * stores, tables and filters to their start state; softReset() later drops the ambiguities without
 * making new locks.
 */
#include "Pos/Pos_Cal/CPosition.h"
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Cal/CHeightSmoother.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"

#include <cmath>
#include <cstring>

using POS::CAL::resetAmbTable;
using POS::CTL::StationObsT;

CPosition::~CPosition()
{
    delete m_pHeightSmoother;
    COSShellPsi().deleteMutex(m_mutex);
}

void CPosition::lock()
{
    // m_mutex is null before init() and after cleanup(); calls made then run without locking
    // instead of failing.
    if (m_mutex) {
        COSShellPsi().lock(m_mutex);
    }
}

void CPosition::unlock()
{
    if (m_mutex) {
        COSShellPsi().unlock(m_mutex);
    }
}

int32_t CPosition::init(const char* configName)
{
    CCalPosition& me = *GetOwner();
    CCalGeneral& general = *me.general();
    // A second init() keeps the existing mutex. A failure here does not stop the set-up: the
    // remaining steps still run, and the first failure in the order mutex, settings, components is
    // returned at the end.
    int32_t rc = m_mutex == nullptr ? COSShellPsi().createMutex(&m_mutex) : 0;
    general.clearPositionTime();
    me.resetStorage();
    const int32_t settings = general.initSettings(true);
    const int32_t components = reset(true);
    general.setDefaults(general.getInitMode(1));
    if (configName != nullptr) {
        // The debug configuration is optional: without it the defaults hold.
        (void)general.readConfigFile(configName);
    }
    return rc != 0 ? rc : settings != 0 ? settings : components;
}

int32_t CPosition::reset(bool create)
{
    CCalGeneral& general = *GetOwner()->general();
    CCalPositionTools& tools = *GetOwner()->tools();
    // -1.0 means that no fix is being timed; checkReSearch() starts the timer when it finds this
    // value.
    m_dFixSince = -1.0;
    m_bTablePosted = m_bMarksPosted = m_bFlagsPosted = 0;
    for (int s = 0; s < 2; ++s) {
        POS::CAL::initSlipRec(&m_slips[s]);
        POS::CAL::initSlipRec(&m_postedSlips[s]);
    }
    // A new component starts without a known point; a reset of a running
    // one keeps the state the ambiguity solver posted.
    const int32_t knownPoint = create ? 0 : m_posted.lKnownPointState;
    resetAmbTable(&m_current, false);
    resetAmbTable(&m_posted, false);
    m_current.lKnownPointState = m_posted.lKnownPointState = knownPoint;
    POS::CAL::clearStations(&m_stations);
    for (POS::CAL::KalmanFilterT& f : m_filters) {
        f = POS::CAL::KalmanFilterT{};
    }
    tools.CTimeTag::reset();
    // Each component is reset whether or not an earlier one could make its lock.
    const int32_t locks[] = {general.initStations(create), general.initAmbStore(create),
                             tools.CElevAzimuth::init(create), tools.CCompInfo::init(create)};
    (void)initAllRows(); // rows 0 to 5 of at most six states always fit their storage
    for (POS::CAL::StationRecT& station : m_stations.aStation) {
        for (double& v : station.pos.adXyz) {
            v = 1.0;
        }
        POS::CAL::blockFromXyz(&station.pos);
    }
    general.setAmbResetAndPosReset();
    tools.CRtcmMsg::reset();
    delete m_pHeightSmoother;
    // solveBaseline() is handed the address of this pointer, so it must not keep the old value
    // once the object is deleted.
    m_pHeightSmoother = nullptr;
    for (const int32_t rc : locks) {
        if (rc != 0) {
            return rc;
        }
    }
    return 0;
}

// Drops the ambiguity state in use but, unlike reset(), keeps the station records, the height
// smoother object and the contents of m_posted. computeEpoch() calls it when flag 4 is set or a
// known station has moved.
void CPosition::softReset()
{
    CCalGeneral& general = *GetOwner()->general();
    CCalPositionTools& tools = *GetOwner()->tools();
    // The known-point state is the ambiguity solver's, not the table's.
    const int32_t knownPoint = m_current.lKnownPointState;
    resetAmbTable(&m_current, false);
    m_current.lKnownPointState = knownPoint;
    // A table the solver posted before the reset was asked for holds the
    // ambiguities the reset drops: taken over at the next epoch it would
    // bring the old fix straight back. Posted flags and the known-point
    // state still apply.
    lock();
    m_bTablePosted = m_bMarksPosted = 0;
    unlock();
    // Without the create flag no lock is made: none of these can fail.
    (void)general.initAmbStore(false);
    (void)tools.CElevAzimuth::init(false);
    (void)tools.CCompInfo::init(false);
    (void)initAllRows();
    POS::CAL::initSlipRec(&m_slips[0]);
    POS::CAL::initSlipRec(&m_slips[1]);
    // computeEpoch() tests this flag at its start; left set, it would cause another soft reset at
    // every epoch.
    general.clearFlag4();
    if (m_pHeightSmoother != nullptr) {
        m_pHeightSmoother->reset();
    }
    m_dFixSince = -1.0;
}

void CPosition::cleanup()
{
    COSShellPsi().deleteMutex(m_mutex);
    // The null pointer turns lock() and unlock() into no-ops and lets a later init() create a new
    // mutex.
    m_mutex = nullptr;
    GetOwner()->tools()->CElevAzimuth::cleanup();
    delete m_pHeightSmoother;
    m_pHeightSmoother = nullptr;
}

int16_t CPosition::initAllRows()
{
    CCalPosition& me = *GetOwner();
    int16_t rc = 0;
    for (int row = 0; row < ROWS; ++row) {
        const int16_t rowRc = me.initRow(row, &m_filters[row], me.general()->usesTropoState(row));
        // Every row is initialised even after a failure; the first failing code is the one
        // returned.
        rc = rc != 0 ? rc : rowRc;
        me.initStats(row);
    }
    return rc;
}

void CPosition::postAmbiguities(const POS::CAL::FixedAmbOutputT& table, const POS::CAL::SlipRecT slips[2])
{
    lock();
    // The posted copy is replaced whole, including its flags and known-point state, so later calls
    // of postFixFlags() and postMode() compare against the values of this table.
    m_posted = table;
    m_postedSlips[0] = slips[0];
    m_postedSlips[1] = slips[1];
    m_bTablePosted = m_bMarksPosted = 1;
    unlock();
}

void CPosition::postFixFlags(double time, int32_t flags)
{
    lock();
    int32_t& tableFlags = m_posted.lTableFlags;
    // Only a change against the posted flags counts, and one call handles at most one change of
    // 0x1 and 0x2. With both bits clear, flags 0x3 sets 0x1 on the first call and 0x2 on the
    // second. Each such change stamps dFixTime[1]; a repeated identical post does nothing.
    if ((flags & 0x1) && !(tableFlags & 0x1)) {
        m_posted.dFixTime[1] = time;
        tableFlags |= 0x1;
        m_bFlagsPosted = 1;
    } else if ((flags & 0x2) && !(tableFlags & 0x2)) {
        m_posted.dFixTime[1] = time;
        tableFlags |= 0x2;
        m_bFlagsPosted = 1;
    } else if (!(flags & 0x2) && (tableFlags & 0x2)) {
        m_posted.dFixTime[1] = time;
        tableFlags &= ~0x2;
        m_bFlagsPosted = 1;
    }
    // A full restart of the solver: whatever table the baselines use, or
    // was posted before it, is no longer fixed (applyPosted unfixes on 0x4).
    if ((flags & 0x4) && !(tableFlags & 0x4)) {
        tableFlags |= 0x4;
        m_bFlagsPosted = 1;
    }
    unlock();
}

void CPosition::postMode(int32_t state)
{
    lock();
    // Posting the same state again must not raise m_bFlagsPosted, because applyPosted() would then
    // copy the flags once more and could make the table unusable.
    if (m_posted.lKnownPointState != state) {
        m_posted.lKnownPointState = state;
        m_bFlagsPosted = 1;
    }
    unlock();
}

void CPosition::setFixState(uint8_t state)
{
    m_current.bUsable = state;
    if (state == 0) {
        // Bit 0x4 records the lost fix in the table in use; a later takeover of posted flags
        // replaces the whole flag word.
        m_current.lTableFlags |= 0x4;
    }
}

int CPosition::applyPosted()
{
    int applied = 0;
    // computeEpoch() already holds the mutex when it calls this method, so the mutex must allow
    // nested locking by the same thread.
    lock();
    if (m_bTablePosted && !m_bMarksPosted) {
        m_current = m_posted;
        m_bTablePosted = 0;
        applied = 1;
    } else if (m_bTablePosted && m_bMarksPosted) {
        // Both marks are cleared before the test, so a refused table is dropped and not tried
        // again at the next epoch. With bUsable 1 in use and 0 posted, the current table and its
        // slips stay; with 0 in use, whatever was posted is taken.
        m_bTablePosted = m_bMarksPosted = 0;
        // A fixed table is not replaced by an unfixed one that came with slips.
        if (m_current.bUsable == 0 || m_posted.bUsable != 0) {
            m_slips[0] = m_postedSlips[0];
            m_slips[1] = m_postedSlips[1];
            m_current = m_posted;
            applied = 1;
        }
    }
    // Flags come after the table so that they also act on one taken over just now. They apply even
    // when the table was refused, and 0x1 or 0x4 makes the table in use unusable.
    if (m_bFlagsPosted) {
        m_current.dFixTime[1] = m_posted.dFixTime[1];
        m_current.lTableFlags = m_posted.lTableFlags;
        m_current.lKnownPointState = m_posted.lKnownPointState;
        m_bFlagsPosted = 0;
        if (m_current.lTableFlags & (0x1 | 0x4)) {
            m_current.bUsable = 0;
        }
        applied = 1;
    }
    unlock();
    return applied;
}

int16_t CPosition::publishSolution(const EngineSettingsT& s, int step, bool qualityCheck)
{
    CCompInfo& store = *GetOwner()->tools();
    const ProcStepT& p = s.m_aSteps[step];
    const int b = p.sStationB;
    const int kind = p.lPosKind;
    // Records are numbered with the stations first and then one per step: with 2 stations, step 1
    // has record 3.
    const int g = s.m_sStations + step;
    m_stations.aStation[b].acSolution[kind] = 1;
    const uint8_t mapped = store.getSlot(b, kind);
    if (mapped != COMP_NO_RECORD) {
        // Times within 5 ms mean that the slot already holds a result of this epoch, so the
        // earlier step keeps it. The test also holds when the slot already points to record g
        // itself.
        if (std::fabs(store.getTime(mapped) - store.getTime(g)) <= 0.005) {
            return 0;
        }
        // The older record stays in the slot when its quality value is higher; the refused record
        // carries the reason in its status.
        if (kind == 0 && qualityCheck && store.getQuality(g) < store.getQuality(mapped)) {
            store.setStatus(g, POS_NOT_PUBLISHED);
            return POS_NOT_PUBLISHED;
        }
    }
    store.setSlot(b, static_cast<uint8_t>(g), kind);
    return 0;
}

int16_t CPosition::checkReSearch(double seconds, uint8_t fixState, double t)
{
    if (seconds <= 0.0 || fixState == 0) {
        return 0;
    }
    // The timer starts at the first call with a fix. With 60 seconds set and a start at t = 100, t
    // = 159 returns 0 and t = 160 restarts the search and clears the timer. An epoch without a fix
    // leaves the timer as it is.
    if (m_dFixSince == -1.0) {
        m_dFixSince = t;
    }
    if (POS::CAL::wrapWeek(t - m_dFixSince) < seconds) {
        return 0;
    }
    m_dFixSince = -1.0;
    GetOwner()->fix()->ClearSearchCopy();
    return POS_SEARCH_RESTARTED;
}

int16_t CPosition::computeEpoch(StationObsT* obs, int n, int outputs, const POS::CAL::GeometrySatDataT& satellites,
                                const OutRequestT* requests, double time, double reSearchSeconds)
{
    CCalPosition& me = *GetOwner();
    CCalGeneral& general = *me.general();
    CCalPositionTools& tools = *me.tools();
    if (general.isFlag4()) {
        softReset();
    }
    // The first station with a time of week other than zero supplies the position time; if none
    // has one, the previous time stays.
    for (int i = 0; i < n; ++i) {
        if (obs[i].tow != 0.0) {
            general.setPositionTime(obs[i].tow);
            break;
        }
    }
    EngineSettingsT s;
    general.getSettings(&s);
    if (n != s.m_sStations) {
        return POS_STATION_COUNT;
    }
    tools.takeSnapshot(2);
    bool force = false;
    const int16_t copied = general.copyStations(&m_stations);
    // A moved known station invalidates the ambiguities, hence the soft reset. A shifted one only
    // sets flag 3 and forces the geometry to be computed anew.
    if (copied == STA_KNOWN_MOVED) {
        general.setFlag1();
        softReset();
        force = true;
    } else if (copied == STA_KNOWN_SHIFTED) {
        general.setFlag3();
        force = true;
    }
    if (n >= 2 && (s.m_lProcMode == 5 || s.m_lProcMode == 3)) {
        // Posts wait until the table is stored: a known-point state posted
        // meanwhile is stored after this table, never overwritten by it.
        lock();
        // Posts are taken over before the new slips are merged. In the reverse order an adopted
        // table and its slip records would overwrite the slips found at this epoch.
        applyPosted();
        for (int i = 0; i < 2; ++i) {
            POS::CAL::updateSlipRec(&m_slips[i], &obs[i]);
            POS::CAL::mergeSlipsIntoTable(m_slips[i], &m_current);
        }
        if (obs[1].num_sats < 3) {
            resetAmbTable(&m_current, true);
        }
        general.putAmbTable(m_current);
        unlock();
    }
    // The context points to the live table and slip records, not to copies, so each step sees
    // their present state.
    const AmbiguityContextT amb{&m_current, m_slips};
    // A step that returns POS_REESTABLISHED sends the epoch back to the geometry, and all steps
    // start again from the first. Eleven such repeats are allowed; the twelfth request ends the
    // epoch with POS_TOO_MANY_REPEATS.
    for (int repeat = 0;;) {
        const int16_t geometry = POS::CAL::updateGeometry(satellites, s, &m_stations, obs, n, s.m_lCorrectionMode,
                                                          force, false, 1, &tools);
        if (geometry != 0) {
            // Without geometry no step can run, so each step's record gets the failure as its
            // status.
            for (int i = 0; i < s.m_sStepCount; ++i) {
                tools.setStatus(n + i, geometry);
            }
            return geometry;
        }
        bool again = false;
        for (int i = 0; i < s.m_sStepCount && !again; ++i) {
            POS::CAL::KalmanFilterT* f = &m_filters[i];
            const int b = s.m_aSteps[i].sStationB;
            const int m = tools.findRecord(static_cast<uint8_t>(b), OBS_DOPPLER);
            // A record number of n or more belongs to a step, whose filter has the index m - n:
            // with n = 2, record 3 leads to filter 1. A station's own record has no filter, so the
            // pointer stays null.
            POS::CAL::KalmanFilterT* g = m >= n && m - n < ROWS ? &m_filters[m - n] : nullptr;
            PosStatsT* stats = me.stats(i, 0);
            // Once a step has stored this epoch's time in dRestartTime, a repeat of the loop does
            // not restart it a second time.
            const bool restart =
                (obs[n - 1].avail_flg & POS::CTL::SO_AVAIL_STATIC) && std::fabs(time - stats->dRestartTime) > 0.005;
            BaselineInputT in{obs, &s, &m_stations, f, g, i, n, restart, amb, &m_pHeightSmoother};
            const int16_t rc = me.solveBaseline(in, &s.m_aSteps[i], i);
            if (rc == POS_REESTABLISHED) {
                if (repeat > 10) {
                    return POS_TOO_MANY_REPEATS;
                }
                ++repeat;
                force = true;
                again = true;
                continue;
            }
            // A failed step is skipped without ending the epoch; height-aided solutions are
            // published like full ones.
            if (rc != 0 && rc != POS_HEIGHT_AIDED) {
                continue;
            }
            if (rc == 0 && restart && b == n - 1) {
                stats->dRestartTime = time;
            }
            const bool qualityCheck = stats->window.lEpochs >= 1 && (obs[b].avail_flg & POS::CTL::SO_AVAIL_STATIC);
            publishSolution(s, i, qualityCheck);
        }
        if (!again) {
            break;
        }
    }
    if (outputs > 0) {
        for (int k = 0; k < outputs; ++k) {
            // The output entries follow the n stations in the same array, so the caller must
            // provide n + outputs elements.
            obs[n + k] = obs[0];
        }
        tools.reduce(obs, m_stations, requests, satellites, n, outputs, s.m_ucFreqEntries);
    }
    if (checkReSearch(reSearchSeconds, m_current.bUsable, m_stations.aStation[1].dEpochTime) ==
        POS_SEARCH_RESTARTED) {
        general.setAmbResetAndPosReset();
    }
    return general.checkKnownPosition(s.m_sStepCount);
}
