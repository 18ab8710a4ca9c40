/*
 * Holds the position engine's control state and steers its ambiguity initialisations.
 * Configuration with antenna, initialisation state and history each sit in a function-local static
 * with a lock of its own, and initControl resets them. A static or known-point start or stop takes
 * initialisationLock first and then changes the kind through changeInitState, which takes the
 * state lock inside, so the two locks have to be taken in that order. changeInitState also times
 * the run and notifies the subjects; once a run has ended, POS_CTL_GetAmbInitData delivers its
 * data.
 */
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"

#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"
#include "Pos/Pos_Cal/POS_CAL_NswVersion.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitManager.h"
#include "Pos/Pos_Orb/POS_ORB_Orbit.h"
#include "Pos/Pos_Pcc/POS_PCC_NswCfg.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include <algorithm>
#include <atomic>
#include <cstring>

using namespace CPI;
using BSS::TSK::GuardC;

namespace {

constexpr uint8_t DEFAULT_RECEIVER_TYPE = 17;

// changeInitState tests kinds and results against the bare numbers 1 and 2, so the values of both
// enums cannot be changed here alone.
enum InitKindT : uint8_t { INIT_NONE = 0, INIT_STATIC = 1, INIT_KNOWN_POINT = 2 };
enum InitResultT : int { RESULT_STARTED = 0, RESULT_STATIC_STOPPED = 1, RESULT_KNOWN_POINT_STOPPED = 2 };
// Known-point state of the main engine's ambiguity table while one runs.
constexpr int32_t KNOWN_POINT_RUNNING = 2;
constexpr int32_t KNOWN_POINT_GEODETIC = 2;

constexpr int HISTORY = 20;

struct ConfigT {
    BSS::TSK::MutexC lock;
    POS_CTL_CONFIG config{};
    POS_ANT_INFO antenna{};
};

// kind is the initialisation running now, while data.kind keeps the last static or known-point one
// after it has ended. knownPoint tells that data.known_point has been set, dataAvailable that a
// finished run can be read.
struct InitStateT {
    BSS::TSK::MutexC lock;
    uint8_t kind = 0;
    bool knownPoint = false;
    bool dataAvailable = false;
    POS_CTL_AMB_INIT_DATA data{};
};

struct HistoryT {
    BSS::TSK::MutexC lock;
    POS_CTL_HISTORY history{};
};

// Built on the first call, so it is ready even for a caller that runs during static
// initialisation; the same holds for the two accessors below.
ConfigT& config()
{
    static ConfigT c;
    return c;
}
InitStateT& initState()
{
    static InitStateT s;
    return s;
}
HistoryT& history()
{
    static HistoryT h;
    return h;
}

// Atomics outside ConfigT, so that both values can be read and written without the configuration
// lock.
std::atomic<uint8_t> g_receiverType{DEFAULT_RECEIVER_TYPE};
std::atomic<uint8_t> g_manipulation{0};

// Objects of static lifetime: the pointers handed out by the getters below stay valid until the
// program ends and must not be deleted.
BSS::TSK::SubjectC g_ambInit, g_ambInitDone, g_antenna, g_config, g_ambCheck, g_badRefPos, g_badRefOutPos, g_refLink,
    g_dopLimit;

POS_CTL_CONFIG defaultConfig() { return POS_CTL_CONFIG{0, 1, 2, 20.0f, 0, 0.0f, 0}; }

// Field by field: padding does not count as a difference.
bool sameConfig(const POS_CTL_CONFIG& a, const POS_CTL_CONFIG& b)
{
    return a.rt_option0 == b.rt_option0 && a.pos_option == b.pos_option && a.param_mode == b.param_mode &&
           a.param_value == b.param_value && a.pos_mode == b.pos_mode && a.pos_param == b.pos_param &&
           a.rt_option1 == b.rt_option1;
}

uint8_t ownStation() { return static_cast<uint8_t>(POS_PCC_OwnStationIndex()); }

// The antenna stands still for as long as an initialisation runs: one
// reason of the rover's static counter, taken when the first one starts
// and given back when the running one stops, so that stops without a
// start cannot wrap the counter. Both run under the initialisation lock,
// so that the kind they look at is the kind they change.
void beginInitialisation(InitKindT kind)
{
    // The kind has to be read before changeInitState overwrites it. Going straight from static to
    // known-point finds a kind other than INIT_NONE and leaves the counter alone, since the first
    // start has already counted.
    if (POS::CTL::getInitKind() == INIT_NONE) {
        POS::ROV::changeStaticCounter(true);
    }
    POS::CTL::changeInitState(RESULT_STARTED, kind);
}

void stopInitialisation(int result)
{
    const bool running = POS::CTL::getInitKind() != INIT_NONE;
    POS::CTL::changeInitState(result, INIT_NONE);
    if (running) {
        POS::ROV::changeStaticCounter(false);
    }
}

template <size_t N>
void terminate(char (&text)[N])
{
    text[N - 1] = '\0';
}

} // namespace

long POS_CTL_SetConfig(const POS_CTL_CONFIG& c)
{
    // The test is written as !(x > 0) so that a NaN is refused together with zero and negative
    // values. In pos_mode 0 pos_param is not looked at.
    if (c.pos_mode > 5 || (c.pos_mode >= 1 && !(c.pos_param > 0.0f))) {
        return RC_NA;
    }
    if (c.param_mode < 1 || c.param_mode > 5 || !(c.param_value > 0.0f)) {
        return RC_NA;
    }
    ConfigT& s = config();
    GuardC guard(s.lock);
    if (!sameConfig(s.config, c)) {
        s.config = c;
        // Notified with the lock still held, so notifications come in the order in which the
        // configurations were stored.
        g_config.notify(0, 0);
    }
    return RC_OK;
}

long POS_CTL_GetConfig(POS_CTL_CONFIG* c)
{
    ConfigT& s = config();
    GuardC guard(s.lock);
    *c = s.config;
    return RC_OK;
}

long POS_CTL_SetAntennaInfo(const POS_ANT_INFO& antenna)
{
    // A descriptor that fills its whole field is cut to the field's
    // capacity, so every reader finds it terminated.
    POS_ANT_INFO stored = antenna;
    terminate(stored.szAntName);
    terminate(stored.szAntNo);
    stored.name[30] = u'\0';
    ConfigT& s = config();
    GuardC guard(s.lock);
    // Unlike sameConfig this compares raw bytes, including padding and text behind a terminator,
    // so descriptors that read alike can still count as a change and cause a notification.
    if (std::memcmp(&s.antenna, &stored, sizeof stored) != 0) {
        s.antenna = stored;
        g_antenna.notify(0, 0);
    }
    return RC_OK;
}

long POS_CTL_GetAntennaInfo(POS_ANT_INFO* antenna)
{
    ConfigT& s = config();
    GuardC guard(s.lock);
    *antenna = s.antenna;
    return RC_OK;
}

long POS_CTL_GetAntennaOffset(POS_ANT_OFFSET* offset)
{
    ConfigT& s = config();
    GuardC guard(s.lock);
    *offset = POS_ANT_OFFSET{s.antenna.vert_offset, s.antenna.horz_offset};
    return RC_OK;
}

long POS_CTL_SetReceiverType(uint8_t type)
{
    g_receiverType = type;
    return RC_OK;
}

bool POS_CTL_IsL2Active()
{
    // Read once, so that all tests below judge the same type even if POS_CTL_SetReceiverType runs
    // meanwhile.
    const uint8_t type = g_receiverType;
    if (type == 15) {
        return false;
    }
    // These types leave the decision to the antenna: the default type 17 has L2 unless the stored
    // antenna carries the single-frequency flag.
    if (type >= 16 && type <= 20) {
        ConfigT& s = config();
        GuardC guard(s.lock);
        return (s.antenna.flags & POS_ANT_SINGLE_FREQ) == 0;
    }
    SYS_PANIC("incorrect receiver-type", type, 0);
    return true;
}

long POS_CTL_DbgSetPosManipulation(uint8_t manipulation)
{
    g_manipulation = manipulation;
    return RC_OK;
}

long POS_CTL_SetKnownInitPos(const POS_POINT& point)
{
    InitStateT& s = initState();
    GuardC guard(s.lock);
    POS_POINT& known = s.data.known_point;
    // The copy comes first because the marks are added to the caller's own status and validity
    // bits. Both times are reset here; changeInitState fills them in when a known-point run starts
    // and ends.
    known = point;
    known.status |= POS_ST_KNOWN_POINT;
    known.valid3 |= POS_V3_STATIC;
    known.static_flag |= 1;
    known.epoch_time = BSS::TIM::GpsC();
    known.occupation_time = BSS::TIM::GpsC();
    s.knownPoint = true;
    return RC_OK;
}

long POS_CTL_StartKinematicAmbInit()
{
    GuardC guard(POS::CTL::initialisationLock());
    // A kinematic start gives way to a running static or known-point one. It changes neither the
    // kind nor the static counter, so it leaves no data for POS_CTL_GetAmbInitData.
    const uint8_t kind = POS::CTL::getInitKind();
    if (kind == INIT_STATIC || kind == INIT_KNOWN_POINT) {
        return RC_NA;
    }
    getMainEngine()->floatStage.StartKinematic(ownStation());
    return RC_OK;
}

long POS_CTL_StartStaticAmbInit()
{
    GuardC guard(POS::CTL::initialisationLock());
    // A known-point run in progress is not refused but replaced: changeInitState closes it and
    // announces its end before it records the static one.
    beginInitialisation(INIT_STATIC);
    getMainEngine()->floatStage.StartStatic(ownStation());
    return RC_OK;
}

long POS_CTL_StopStaticAmbInit()
{
    GuardC guard(POS::CTL::initialisationLock());
    CCalEngine* main = getMainEngine();
    const uint8_t own = ownStation();
    // A known point taken over from the check solution is in use.
    if (POS::CTL::mainKnownPointState() == KNOWN_POINT_RUNNING) {
        main->floatStage.CancelKnownPoint(own);
    } else {
        main->floatStage.StopStatic(own);
    }
    stopInitialisation(RESULT_STATIC_STOPPED);
    return RC_OK;
}

long POS_CTL_StartKnownPntAmbInit(int32_t limitMs)
{
    POS_POINT point{};
    if (POS::CTL::getKnownPoint(&point) != RC_OK || !(point.valid1 & POS_V1_COORDS)) {
        return POS_RC_NO_KNOWN_POS;
    }
    POS_ANT_INFO antenna{};
    POS_CTL_GetAntennaInfo(&antenna);
    // Works on the local copy with the antenna now stored, so the known point itself stays at the
    // ground mark and a later start converts it afresh.
    if (POS::UTI::convertPoint(&point, antenna, POS_PK_GROUND_MARK, POS_PK_L1_PHASE_CENTRE) != RC_OK) {
        return POS_RC_NO_KNOWN_POS;
    }
    // Angles go from radians to degrees for the engine; the height passes unchanged.
    const double geo[3] = {point.coords.c[0] * POS::CAL::RAD_TO_DEG, point.coords.c[1] * POS::CAL::RAD_TO_DEG,
                           point.coords.c[2]};
    double cofactors[6] = {};
    if (point.valid1 & POS_V1_QUALITY) {
        const POS_PNT_ERR& q = point.quality;
        // Upper triangle column by column: element (row, col), counted from 0, lies at col * (col
        // + 1) / 2 + row, so q23 (1, 2) lands at index 4. Without the quality flag the engine gets
        // zeros.
        const double ordered[6] = {q.q11, q.q12, q.q22, q.q13, q.q23, q.q33};
        std::copy(ordered, ordered + 6, cofactors);
    }
    // Taken only after the checks above, so a start refused for want of a known point leaves kind,
    // counter and engine untouched.
    GuardC guard(POS::CTL::initialisationLock());
    beginInitialisation(INIT_KNOWN_POINT);
    CCalEngine* main = getMainEngine();
    const uint8_t own = ownStation();
    main->floatStage.SetKnownPointTimeLimit(CInitMode::TimeLimitFromMilliseconds(limitMs));
    main->floatStage.StartKnownPoint(own, geo, cofactors, KNOWN_POINT_GEODETIC);
    return RC_OK;
}

long POS_CTL_StopKnownPntAmbInit()
{
    GuardC guard(POS::CTL::initialisationLock());
    getMainEngine()->floatStage.StopKnownPoint(ownStation());
    stopInitialisation(RESULT_KNOWN_POINT_STOPPED);
    return RC_OK;
}

long POS_CTL_GetAmbInitData(POS_CTL_AMB_INIT_DATA* data)
{
    InitStateT& s = initState();
    GuardC guard(s.lock);
    if (!s.dataAvailable) {
        return RC_NA;
    }
    *data = s.data;
    return RC_OK;
}

long POS_CTL_Cart2Geo(const POS_COORDS& in, POS_COORDS* out)
{
    // Locals take the result, so all of the input has been read before the output is written, even
    // when both are the same record.
    double lat = 0.0, lon = 0.0, h = 0.0;
    if (POS::CAL::cartToGeo(in.c[0], in.c[1], in.c[2], &lat, &lon, &h)) {
        *out = POS_COORDS{{lat * POS::CAL::DEG_TO_RAD, lon * POS::CAL::DEG_TO_RAD, h}};
    }
    return RC_OK;
}

long POS_CTL_Geo2Cart(const POS_COORDS& in, POS_COORDS* out)
{
    double x = 0.0, y = 0.0, z = 0.0;
    POS::CAL::geoToCart(in.c[0] * POS::CAL::RAD_TO_DEG, in.c[1] * POS::CAL::RAD_TO_DEG, in.c[2], &x, &y, &z);
    *out = POS_COORDS{{x, y, z}};
    return RC_OK;
}

long POS_CTL_GetHistory(POS_CTL_HISTORY* h)
{
    HistoryT& s = history();
    GuardC guard(s.lock);
    *h = s.history;
    return RC_OK;
}

long POS_CTL_GetNswVersion(POS_CTL_NSW_VERSION* version)
{
    POS::CAL::NswVersionT record{};
    POS::CAL::makeNswVersion(&record);
    uint8_t bytes[2];
    std::memcpy(bytes, &record, sizeof bytes);
    *version = POS_CTL_NSW_VERSION{bytes[0], bytes[1]};
    return RC_OK;
}

namespace POS::CTL {

BSS::TSK::SubjectC* getAmbInitSubject() { return &g_ambInit; }
BSS::TSK::SubjectC* getAmbInitDoneSubject() { return &g_ambInitDone; }
BSS::TSK::SubjectC* getAntennaSubject() { return &g_antenna; }
BSS::TSK::SubjectC* getConfigSubject() { return &g_config; }
BSS::TSK::SubjectC* getAmbCheckSubject() { return &g_ambCheck; }
BSS::TSK::SubjectC* getBadRefPosSubject() { return &g_badRefPos; }
BSS::TSK::SubjectC* getBadRefOutPosSubject() { return &g_badRefOutPos; }
BSS::TSK::SubjectC* getRefLinkSubject() { return &g_refLink; }
BSS::TSK::SubjectC* getDopLimitSubject() { return &g_dopLimit; }

// Takes the locks one after another, never two together. No subject is notified, so observers do
// not learn of the reset from here, and the rover's static counter is not touched.
long initControl()
{
    {
        ConfigT& s = config();
        GuardC guard(s.lock);
        s.config = defaultConfig();
        s.antenna = POS_ANT_INFO{};
    }
    g_manipulation = 0;
    g_receiverType = DEFAULT_RECEIVER_TYPE;
    {
        HistoryT& s = history();
        GuardC guard(s.lock);
        s.history = POS_CTL_HISTORY{};
    }
    {
        InitStateT& s = initState();
        GuardC guard(s.lock);
        s.kind = 0;
        s.knownPoint = false;
        s.dataAvailable = false;
        s.data = POS_CTL_AMB_INIT_DATA{};
    }
    return RC_OK;
}

long cleanupControl() { return RC_OK; }

uint8_t getReceiverType() { return g_receiverType; }
uint8_t getPosManipulation() { return g_manipulation; }

// The answer may be outdated at once unless the caller holds initialisationLock, which is why
// starts and stops ask under it.
uint8_t getInitKind()
{
    InitStateT& s = initState();
    GuardC guard(s.lock);
    return s.kind;
}

long getKnownPoint(POS_POINT* point)
{
    InitStateT& s = initState();
    GuardC guard(s.lock);
    if (!s.knownPoint) {
        return RC_NA;
    }
    *point = s.data.known_point;
    return RC_OK;
}

void changeInitState(int result, int kind)
{
    InitStateT& s = initState();
    GuardC guard(s.lock);
    bool resultChanged = false;
    // A stop result (1 or 2) is taken only while the stored result is still 0. If it is already 3,
    // a static stop passing 1 leaves the 3 in place.
    if (result >= 0 && result != s.data.result && !((result == 1 || result == 2) && s.data.result != 0)) {
        s.data.result = static_cast<uint8_t>(result);
        resultChanged = true;
    }
    if (kind >= 0 && kind != s.kind) {
        const BSS::TIM::GpsC now = BSS::TIM::GpsC::getCurrentTime();
        // Closes the old run before a new one overwrites its data. A static stop (result 1, kind
        // 0) stores result 1 above, then notifies done with (1, 1) and at the end g_ambInit with
        // (0, 1).
        if (s.kind == 1 || s.kind == 2) {
            // If the clock was set back during the run, the duration is a default GpsC instead of
            // a difference below zero.
            s.data.duration = now > s.data.start_time ? now - s.data.start_time : BSS::TIM::GpsC();
            if (s.kind == 2 && s.knownPoint) {
                s.data.known_point.epoch_time = s.data.start_time;
                s.data.known_point.occupation_time = s.data.duration;
            }
            s.dataAvailable = true;
            g_ambInitDone.notify(s.data.kind, s.data.result);
        }
        if (kind == 1 || kind == 2) {
            // From here until this run ends, POS_CTL_GetAmbInitData answers RC_NA, because start
            // time and duration are being reused.
            s.dataAvailable = false;
            s.data.kind = static_cast<uint8_t>(kind);
            s.data.start_time = now;
            s.data.duration = BSS::TIM::GpsC();
            if (kind == 2 && s.knownPoint) {
                s.data.known_point.epoch_time = s.data.start_time;
                s.data.known_point.occupation_time = s.data.duration;
            }
        }
        s.kind = static_cast<uint8_t>(kind);
        g_ambInit.notify(s.kind, s.data.result);
    } else if (resultChanged) {
        g_ambInit.notify(s.kind, s.data.result);
    }
}

int32_t mainKnownPointState()
{
    POS::CAL::FixedAmbOutputT table{};
    getMainEngine()->general.getAmbTable(&table);
    return table.lKnownPointState;
}

BSS::TSK::MutexC& initialisationLock()
{
    static BSS::TSK::MutexC lock;
    return lock;
}

void appendHistory(uint8_t code, uint16_t value)
{
    HistoryT& s = history();
    GuardC guard(s.lock);
    // Ring of HISTORY entries with last on the newest: from 0 the next entry goes to 1, from 19
    // back to 0, over the oldest.
    s.history.last = static_cast<uint8_t>(s.history.last >= HISTORY - 1 ? 0 : s.history.last + 1);
    s.history.entry[s.history.last] =
        POS_CTL_HISTORY_ENTRY{code, value, static_cast<uint32_t>(BSS::TIM::GpsC::getCurrentTime().getMilliseconds())};
}

} // namespace POS::CTL

long POS_CTL_GetOrbitIods(int16_t iods[32][2])
{
    // Filled beforehand, so that a missing manager or an orbit skipped below leaves -1.
    for (int i = 0; i < 32; ++i) {
        iods[i][0] = -1;
        iods[i][1] = -1;
    }
    POS::ORB::OrbitManagerC* manager = POS::ORB::OrbitManagerC::getInstance();
    if (manager == nullptr) {
        return RC_OK;
    }
    const POS::ORB::OrbitDataT* data = manager->getOrbits();
    for (int i = 0; i < 32; ++i) {
        for (int k = 0; k < 2; ++k) {
            // The second set of orbits follows 32 places behind the first: PRN 5 (i = 4) uses
            // elements 4 and 36.
            const POS::ORB::OrbitT& o = data->aOrbits[i + 32 * k];
            if (o.sPrn != 0 && o.uiSource == POS::ORB::SOURCE_EPHEMERIS) {
                // The low eight bits give 0 to 255, which cannot be confused with the -1 for no
                // orbit: 0x0123 yields 35.
                iods[i][k] = static_cast<int16_t>(o.sIod & 0xFF);
            }
        }
    }
    // Pairs with getOrbits above; an early return added to the loop would have to release the
    // orbits as well.
    manager->releaseOrbits();
    return RC_OK;
}

long POS_CTL_WakeupOrbitTask()
{
    // Without a manager there is no task to wake, which counts as success.
    if (POS::ORB::OrbitManagerC* manager = POS::ORB::OrbitManagerC::getInstance()) {
        return manager->wakeUp();
    }
    return RC_OK;
}
