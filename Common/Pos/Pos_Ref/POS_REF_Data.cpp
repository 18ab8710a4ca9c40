/*
 * Keeps the data of the one current reference station, a ring of its latest observation epochs,
 * the output reference position and the registered output requests in a single process-wide store,
 * and announces changes through subjects. Records arriving for a station go through acceptStation
 * first, which either finds the current station or clears it and starts a new one under a new
 * normalised id. The convert function brings coordinates to their stored form and, for readers, to
 * the form they ask for. Four locks divide the store; where the real-time and the station lock are
 * both needed, the real-time lock is taken first.
 */
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"
#include "os/DeferredWakes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace CPI;
using BSS::TSK::GuardC;

namespace {

// A handle carries the slot in its low byte, so the ring may not grow beyond 256 entries. With six
// slots an epoch is overwritten by the sixth epoch after it.
constexpr int DATA_RING = 6;
constexpr uint8_t SF_POSITION = 0x01;
// Set when the last position with coordinates asked for the height correction.
// POS_REF_SetParameterCfg then knows that the stored height has to follow a change of antenna or
// receiver type.
constexpr uint8_t SF_HEIGHT_CORR = 0x02;
constexpr uint8_t SF_VR_CORR = 0x04;
// Limit per Cartesian axis, 0.05 mm, below which a new position counts as unchanged.
constexpr double SAME_COORDINATE_M = 0.00005;

struct StationT {
    // Link id in the low 16 bits, generation in the high 16 bits; 0 means that there is no current
    // station.
    uint32_t paramStationId;
    uint8_t flags;
    POS_REF_POINT point;
    // The antenna and receiver type used for conversions and height corrections come from the
    // configuration. The rcvd fields only keep what the station itself reported.
    POS_ANT_INFO antenna;
    uint8_t rcvType;
    POS_ANT_INFO rcvdAntenna;
    uint8_t rcvdRcvType;
    POS_REF_VR_CORRECTION vr;
};

// Each lock guards the fields that follow it, up to the next lock.
struct StoreT {
    BSS::TSK::MutexC refLock;
    StationT station{};
    uint16_t generation = 0;
    POS_REF_PARAMETER_CFG cfg{};

    BSS::TSK::MutexC obsLock;
    POS_OBSERVATION epochs[DATA_RING]{};
    // Write counter of each slot, 1 to 255, and 0 while the slot has not been written since init.
    uint8_t sequence[DATA_RING]{};
    uint8_t valid[DATA_RING]{};
    uint8_t newest = 0;

    BSS::TSK::MutexC outLock;
    POS_REF_POINT outPoint{};
    bool outValid = false;

    BSS::TSK::MutexC rtLock;
    POS_REF_RTIME_CFG rtCfg{0, 1};
    // Borrowed pointers: a request has to stay alive until it is unregistered.
    POS_REF_COutObsRequest* requests[POS::REF::OUT_REQUEST_SLOTS]{};
    uint8_t requestCount = 0;
    bool enforced = false;
};

StoreT& refStore()
{
    static StoreT s;
    return s;
}

// The subjects stand outside the store, so init resets the data without touching the attached
// observers.
BSS::TSK::SubjectC g_invalidRef, g_param, g_position, g_stationData, g_rcvParam, g_observation, g_coordinates,
    g_correction, g_rtCfg, g_outRequest;

bool hasCoords(const POS_REF_POINT& p) { return (p.point.valid1 & POS_V1_COORDS) != 0; }
uint8_t kindOf(const POS_REF_POINT& p) { return p.coord_flags & POS_CF_KIND_MASK; }
bool isCartesian(const POS_REF_POINT& p) { return (p.coord_flags & POS_CF_CARTESIAN) != 0; }
bool hasPco(const POS_ANT_INFO& a) { return (a.flags & POS_ANT_PCO_VALID) != 0; }

bool sameAntenna(const POS_ANT_INFO& a, const POS_ANT_INFO& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether `station` names the current station: 0, its normalised id or its link id.
bool matches(const StationT& s, uint32_t station)
{
    if (s.paramStationId == 0) {
        return false;
    }
    // Link id 759 accepted under generation 1 gives the normalised id 65536 + 759 = 66295; 0, 759
    // and 66295 then all match. If 759 is accepted anew under generation 2, the id is 131831 and
    // the old 66295 no longer matches.
    return station == 0 || station == s.paramStationId ||
           (station <= 0xFFFF && station == (s.paramStationId & 0xFFFF));
}

// Correction of a reference point's height for the receiver's antenna model.
double heightCorrection(const StationT& s)
{
    // The correction exists only for receiver types 1 to 5 and for points given at the L1 phase
    // centre. The result depends on the kind of the stored point, so the point must be in place
    // before this is called.
    if (s.rcvType < 1 || s.rcvType > 5 || kindOf(s.point) != POS_PK_L1_PHASE_CENTRE) {
        return 0.0;
    }
    // Example: antenna type 1 with an L1 offset of 0.060 m up and a vertical offset of 0.010 m
    // gives 0.060 - (0.091 - 0.010) = -0.021 m. Antenna types outside 1 to 5 keep the L1 offset
    // alone.
    double c = hasPco(s.antenna) ? s.antenna.l1_pco_up : 0.0;
    switch (s.antenna.type) {
    case 1: c -= 0.091 - s.antenna.vert_offset; break;
    case 2:
    case 3:
    case 4: c -= 0.039 - s.antenna.vert_offset; break;
    case 5: c -= 0.065 - s.antenna.vert_offset; break;
    default: break;
    }
    return c;
}

// Changes a point's kind and form; each step changes the flags only on success.
void convert(POS_REF_POINT* p, uint8_t want, const POS_ANT_INFO& antenna)
{
    if (!hasCoords(*p)) {
        return;
    }
    const uint8_t wantKind = want & POS_CF_KIND_MASK;
    const bool wantCartesian = (want & POS_CF_CARTESIAN) != 0;
    // The kind can only be changed in geographic form, so a Cartesian point that needs another
    // kind takes the way Cartesian, geographic, new kind, Cartesian. If this first step fails, the
    // two steps below do nothing and the point stays as it was. Callers must therefore check kind
    // and form afterwards.
    if (isCartesian(*p) && (kindOf(*p) != wantKind || !wantCartesian)) {
        if (POS_CTL_Cart2Geo(p->point.coords, &p->point.coords) == RC_OK) {
            p->coord_flags &= static_cast<uint8_t>(~POS_CF_CARTESIAN);
        }
    }
    // Only the kind bits are replaced; the height correction bit and the form survive.
    if (!isCartesian(*p) && kindOf(*p) != wantKind &&
        POS::UTI::convertPoint(&p->point, antenna, kindOf(*p), wantKind) == RC_OK) {
        p->coord_flags = static_cast<uint8_t>((p->coord_flags & ~POS_CF_KIND_MASK) | wantKind);
    }
    if (wantCartesian && !isCartesian(*p) && POS_CTL_Geo2Cart(p->point.coords, &p->point.coords) == RC_OK) {
        p->coord_flags |= POS_CF_CARTESIAN;
    }
}

// Lock held. Zeroes the station block, keeps generation and configuration.
void clearStation(StoreT& s)
{
    // The id is announced before the block is zeroed, since afterwards it would be lost. Epochs in
    // the ring are not removed; they keep the id of the station they came from.
    if (s.station.paramStationId != 0) {
        g_invalidRef.notify(0, s.station.paramStationId);
    }
    s.station = StationT{};
}

// Lock held. The normalised id of a record's station, 0 when refused.
uint32_t acceptStation(StoreT& s, uint32_t linkId)
{
    if (linkId == 0) {
        return 0;
    }
    // Only the low 16 bits are compared, so a record may carry the link id or a normalised id and
    // still belongs to the current station. Everything known about the station is then kept.
    if (s.station.paramStationId != 0 && (linkId & 0xFFFF) == (s.station.paramStationId & 0xFFFF)) {
        return s.station.paramStationId;
    }
    // A different link id replaces the station completely, so that no position, correction or
    // received parameter of the former one is mixed with the new one.
    clearStation(s);
    // The new generation makes the normalised id differ from the one given before, even when the
    // same link id comes back after a clear.
    ++s.generation;
    const uint32_t id = (linkId & 0xFFFF) | static_cast<uint32_t>(s.generation) << 16;
    s.station.paramStationId = id;
    s.station.point.station_id = static_cast<int32_t>(id);
    s.station.vr.station_id = id;
    // A configured receiver type and a named antenna apply from the start to a new station;
    // without them the zeroed values stay.
    if (s.cfg.rcv_type != 0) {
        s.station.rcvType = s.cfg.rcv_type;
    }
    if (s.cfg.antenna.szAntName[0] != '\0') {
        s.station.antenna = s.cfg.antenna;
    }
    g_param.notify(0, id);
    return id;
}

// Observation lock held; the slot of a handle or -1.
int refSlotOf(const StoreT& s, uint16_t handle)
{
    int slot = -1;
    // Handle 0 asks for the newest epoch. A sequence of 0 there means that nothing has arrived
    // yet.
    if (handle == 0) {
        slot = s.sequence[s.newest] != 0 ? s.newest : -1;
    } else if ((handle & 0xFF) < DATA_RING && handle >= 256 && (handle >> 8) == s.sequence[handle & 0xFF]) {
        slot = handle & 0xFF;
    }
    return slot >= 0 && s.valid[slot] ? slot : -1;
}

bool sameVrCorrection(const POS_REF_VR_CORRECTION& a, const POS_REF_VR_CORRECTION& b)
{
    if (a.kind != b.kind || a.station_id != b.station_id || !(a.time == b.time) || a.valid != b.valid ||
        a.count != b.count) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        // The bytes are compared, not the values: a NaN equals an identical NaN, while 0.0 and
        // -0.0 count as a change.
        if (std::memcmp(&a.xyz[i], &b.xyz[i], sizeof(double)) != 0) {
            return false;
        }
    }
    for (int i = 0; i < 12; ++i) {
        const POS_REF_VR_ENTRY& x = a.entry[i];
        const POS_REF_VR_ENTRY& y = b.entry[i];
        if (x.prn != y.prn || x.iod_check != y.iod_check || x.iod != y.iod ||
            std::memcmp(x.corr, y.corr, sizeof x.corr) != 0) {
            return false;
        }
    }
    return true;
}

// Re-expresses the stored antenna height and offset for a new reference
// antenna (null: none) and takes it. Returns the change bits 1 to 3.
uint8_t replaceAntenna(StationT& st, const POS_ANT_INFO* next)
{
    static const POS_ANT_INFO none{};
    const POS_ANT_INFO& a = next ? *next : none;
    // A reference into the station, so it shows the former antenna only until the assignment at
    // the end.
    const POS_ANT_INFO& old = st.antenna;
    uint8_t b = 0;
    if (st.flags & SF_POSITION) {
        POS_POINT& p = st.point.point;
        const bool l1 = kindOf(st.point) == POS_PK_L1_PHASE_CENTRE;
        if (p.valid1 & POS_V1_ANT_HEIGHT) {
            // The stored height is already reduced by the antenna's offsets. Adding the old ones
            // recovers the height as given, and subtracting the new ones reduces it again. With
            // 1.900 stored at the L1 phase centre, old offsets 0.100 and 0.050 and new ones 0.060
            // and 0.080, the result is 1.900 + 0.150 - 0.140 = 1.910 m.
            double h = p.ant_height + old.vert_offset + (l1 && hasPco(old) ? old.l1_pco_up : 0.0f);
            h -= a.vert_offset + (l1 && hasPco(a) ? a.l1_pco_up : 0.0f);
            if (static_cast<float>(h) != p.ant_height) {
                p.ant_height = static_cast<float>(h);
                b |= 0x04;
            }
        }
        // The horizontal offset is reduced only by the L1 phase centre offsets, so points of other
        // kinds have nothing to re-express.
        if (l1 && (p.valid3 & POS_V3_HORZ_OFFSET)) {
            POS_PNT_HORZ_OFFSET o = p.horz_offset;
            if (hasPco(old)) {
                o.east += old.l1_pco_e;
                o.north += old.l1_pco_n;
            }
            if (hasPco(a)) {
                o.east -= a.l1_pco_e;
                o.north -= a.l1_pco_n;
            }
            if (o.east != p.horz_offset.east || o.north != p.horz_offset.north) {
                p.horz_offset = o;
                b |= 0x08;
            }
        }
        // The stored coordinates of an antenna reference point do not change, but the L1 position
        // derived from them does. This bit makes the caller announce the coordinates all the same.
        if (kindOf(st.point) == POS_PK_ARP &&
            (old.l1_pco_e != a.l1_pco_e || old.l1_pco_n != a.l1_pco_n || old.l1_pco_up != a.l1_pco_up)) {
            b |= 0x02;
        }
    }
    st.antenna = a;
    return b;
}

} // namespace

namespace POS::REF {

BSS::TSK::SubjectC* getInvalidRefSubject() { return &g_invalidRef; }
BSS::TSK::SubjectC* getParamSubject() { return &g_param; }
BSS::TSK::SubjectC* getPositionSubject() { return &g_position; }
BSS::TSK::SubjectC* getStationDataSubject() { return &g_stationData; }
BSS::TSK::SubjectC* getRcvParamSubject() { return &g_rcvParam; }
BSS::TSK::SubjectC* getObservationSubject() { return &g_observation; }
BSS::TSK::SubjectC* getCoordinatesSubject() { return &g_coordinates; }
BSS::TSK::SubjectC* getCorrectionSubject() { return &g_correction; }
BSS::TSK::SubjectC* getRealtimeCfgSubject() { return &g_rtCfg; }
BSS::TSK::SubjectC* getOutRequestSubject() { return &g_outRequest; }

long init()
{
    // The locks are taken one after the other, never two at once. No subject is notified, so
    // observers do not learn of the reset from here.
    StoreT& s = refStore();
    {
        GuardC guard(s.rtLock);
        s.rtCfg = POS_REF_RTIME_CFG{0, 1};
        std::memset(s.requests, 0, sizeof s.requests);
        s.requestCount = 0;
        s.enforced = false;
    }
    {
        GuardC guard(s.outLock);
        s.outPoint = POS_REF_POINT{};
        s.outValid = false;
    }
    {
        GuardC guard(s.obsLock);
        for (POS_OBSERVATION& e : s.epochs) {
            e = POS_OBSERVATION{};
        }
        std::memset(s.sequence, 0, sizeof s.sequence);
        std::memset(s.valid, 0, sizeof s.valid);
        s.newest = 0;
    }
    GuardC guard(s.refLock);
    s.station = StationT{};
    s.cfg = POS_REF_PARAMETER_CFG{};
    s.generation = 0;
    return RC_OK;
}

long cleanup() { return RC_OK; }

long getVirtualRefCorrection(uint32_t station, POS_REF_VR_CORRECTION* correction)
{
    StoreT& s = refStore();
    GuardC guard(s.refLock);
    if (!matches(s.station, station) || !(s.station.flags & SF_VR_CORR)) {
        return RC_NA;
    }
    *correction = s.station.vr;
    return RC_OK;
}

// Works on a copy, so the stored point keeps its kind. On success the coordinates are geographic;
// on failure they are zeroed and the id asked for is handed back unchanged.
long getReferencePositionL1(uint32_t station, POS_COORDS* coords, uint32_t* normalisedId)
{
    StoreT& s = refStore();
    GuardC guard(s.refLock);
    if (matches(s.station, station) && (s.station.flags & SF_POSITION) && hasCoords(s.station.point)) {
        POS_REF_POINT p = s.station.point;
        convert(&p, POS_PK_L1_PHASE_CENTRE, s.station.antenna);
        // The conversion reports no result of its own; kind and form of the copy tell whether it
        // worked.
        if (kindOf(p) == POS_PK_L1_PHASE_CENTRE && !isCartesian(p)) {
            *coords = p.point.coords;
            *normalisedId = s.station.paramStationId;
            return RC_OK;
        }
    }
    *coords = POS_COORDS{};
    *normalisedId = station;
    return RC_NA;
}

long getOutPositionL1(POS_COORDS* coords)
{
    POS_REF_POINT p{};
    if (POS_REF_GetOutPosition(POS_PK_L1_PHASE_CENTRE, &p, nullptr, nullptr) != RC_OK ||
        kindOf(p) != POS_PK_L1_PHASE_CENTRE) {
        return RC_NA;
    }
    *coords = p.point.coords;
    return RC_OK;
}

uint32_t getOutRate(int slot)
{
    StoreT& s = refStore();
    GuardC guard(s.rtLock);
    // An empty or invalid slot gives the rate 0, which handOutObservations treats as no output.
    if (slot < 0 || slot >= OUT_REQUEST_SLOTS || s.requests[slot] == nullptr) {
        return 0;
    }
    return s.requests[slot]->GetOutRate();
}

void handOutObservations(int slot, const POS_OBSERVATION* sets, uint8_t count)
{
    StoreT& s = refStore();
    // The request is called with the lock held, so it cannot be unregistered by another thread in
    // the middle of a call.
    GuardC guard(s.rtLock);
    if (count == 0 || slot < 0 || slot >= OUT_REQUEST_SLOTS || s.requests[slot] == nullptr) {
        return;
    }
    const uint32_t rate = s.requests[slot]->GetOutRate();
    // Epochs go out only at whole multiples of the rate. With a rate of 60000 ms, epochs at 0 and
    // 60000 ms are handed over and the one at 30000 ms is not.
    if (rate != 0 && sets[0].time.getMilliseconds() % rate == 0) {
        s.requests[slot]->NewOutObs(sets, count);
    }
}

} // namespace POS::REF

long POS_REF_NewObservation(const POS_OBSERVATION& observation)
{
    StoreT& s = refStore();
    uint32_t id = 0;
    {
        // The station lock is let go before the observation lock is taken, so the two are not
        // nested here. A station id of 0 is refused before the ring is touched.
        GuardC guard(s.refLock);
        id = acceptStation(s, observation.station_id);
    }
    if (id == 0) {
        return RC_NOTOK;
    }
    // The position task, woken by the announcement under the lock, starts
    // once the lock is let go (it reads the epoch under the same lock).
    OS::DeferredWakesC wakesAfterTheLock;
    // Constructed after the deferred wakes and therefore destroyed before them, which releases the
    // lock first. Swapping the two declarations would undo that.
    GuardC guard(s.obsLock);
    // The ring is filled downwards: after init the first epoch goes to slot 5, the next to slot 4,
    // and slot 0 is followed by slot 5.
    s.newest = static_cast<uint8_t>(s.newest == 0 ? DATA_RING - 1 : s.newest - 1);
    s.epochs[s.newest] = observation;
    s.epochs[s.newest].station_id = id;
    s.valid[s.newest] = 1;
    uint8_t& sequence = s.sequence[s.newest];
    // The sequence skips 0, which marks an unwritten slot and keeps each handle at 256 or above,
    // apart from the special handle 0. The first epoch after init gets the handle 0x0105. Handles
    // repeat after 255 * 6 = 1530 epochs.
    sequence = static_cast<uint8_t>(sequence == 255 ? 1 : sequence + 1);
    g_observation.notify(static_cast<unsigned short>(sequence << 8 | s.newest), 0);
    return RC_OK;
}

long POS_REF_GetObservation(uint16_t handle, POS_OBSERVATION* observation)
{
    StoreT& s = refStore();
    GuardC guard(s.obsLock);
    const int slot = refSlotOf(s, handle);
    if (slot < 0) {
        return RC_NA;
    }
    *observation = s.epochs[slot];
    return RC_OK;
}

long POS_REF_GetObsNumSats(uint16_t handle, POS_OBS_NUM_SATS* counts)
{
    StoreT& s = refStore();
    GuardC guard(s.obsLock);
    const int slot = refSlotOf(s, handle);
    if (slot < 0) {
        return RC_NA;
    }
    POS_UTI_CalcObsNumSats(s.epochs[slot], counts);
    return RC_OK;
}

long POS_REF_GetCostasCN0(uint16_t handle, POS_OBS_COSTAS_CN0 table[32])
{
    StoreT& s = refStore();
    GuardC guard(s.obsLock);
    const int slot = refSlotOf(s, handle);
    if (slot < 0) {
        return RC_NA;
    }
    POS::UTI::trackingTable(s.epochs[slot], table);
    return RC_OK;
}

// Takes a new position in four steps: correct the height if asked, reduce antenna height and
// offset by the antenna's own offsets, bring the coordinates to the stored form, and announce only
// what changed. The two pointers are optional; when null, the values inside the point are kept as
// they came.
long POS_REF_NewPosition(const POS_REF_POINT& point, const float* antennaHeight, const POS_PNT_HORZ_OFFSET* offset)
{
    StoreT& s = refStore();
    GuardC guard(s.refLock);
    const uint32_t id = acceptStation(s, static_cast<uint32_t>(point.station_id));
    if (id == 0) {
        return RC_NOTOK;
    }
    StationT& st = s.station;
    // The copy serves to detect changes and to restore the coordinates, the name and the database
    // id.
    const POS_REF_POINT before = st.point;
    const bool hadCoords = (st.flags & SF_POSITION) && hasCoords(before);
    bool notifyCoordinates = false;
    st.point = point;
    POS_POINT& p = st.point.point;
    // A record without coordinates withdraws the former ones; they are announced only if there
    // were some. Antenna height and offset arguments are not looked at in this case.
    if (!hasCoords(point)) {
        st.point.coord_flags = POS_PK_L1_PHASE_CENTRE | POS_CF_CARTESIAN;
        p.coords = POS_COORDS{};
        notifyCoordinates = hadCoords;
    } else {
        double c = 0.0;
        if (point.coord_flags & POS_CF_HEIGHT_CORR) {
            // Reads the kind from the station's point, which is why the new point was stored
            // above.
            c = heightCorrection(st);
            st.flags |= SF_HEIGHT_CORR;
        } else {
            st.flags &= static_cast<uint8_t>(~SF_HEIGHT_CORR);
        }
        const bool l1Offsets = kindOf(st.point) == POS_PK_L1_PHASE_CENTRE && hasPco(st.antenna);
        if (antennaHeight) {
            // The height is stored without the antenna's own offsets. Example for antenna type 2
            // at the L1 phase centre: height 2.000, vertical offset 0.010 and L1 offset 0.050 give
            // c = 0.050 - (0.039 - 0.010) = 0.021, and 2.000 + 0.021 - 0.010 - 0.050 = 1.961 m is
            // stored.
            p.ant_height = static_cast<float>(*antennaHeight + c - st.antenna.vert_offset -
                                              (l1Offsets ? st.antenna.l1_pco_up : 0.0f));
            p.valid1 |= POS_V1_ANT_HEIGHT;
            p.ant_height_kind = 0;
        }
        if (offset) {
            p.horz_offset = *offset;
            if (l1Offsets) {
                p.horz_offset.east -= st.antenna.l1_pco_e;
                p.horz_offset.north -= st.antenna.l1_pco_n;
            }
            p.valid3 |= POS_V3_HORZ_OFFSET;
        }
        const uint8_t kind = kindOf(st.point);
        // The correction is a height, so it can only be added in geographic form, where the third
        // coordinate is the height. The kind stays the same in this step.
        if (c != 0.0) {
            convert(&st.point, kind, st.antenna);
            if (!isCartesian(st.point)) {
                p.coords.c[2] += c;
            }
        }
        // The correction is now contained in the coordinates. The bit must go before the flags are
        // compared with those of the former point, which are stored without it.
        st.point.coord_flags &= static_cast<uint8_t>(~POS_CF_HEIGHT_CORR);
        // A ground mark is stored as the L1 phase centre; an antenna reference point stays one.
        // Both are stored in Cartesian form.
        const uint8_t storedKind = kind == POS_PK_GROUND_MARK ? uint8_t{POS_PK_L1_PHASE_CENTRE} : kind;
        convert(&st.point, storedKind | POS_CF_CARTESIAN,
                st.antenna);
        const uint8_t k = kindOf(st.point);
        // A failed conversion leaves another form or kind, and the former coordinates are then put
        // back below.
        bool keepOld = !isCartesian(st.point) || (k != POS_PK_ARP && k != POS_PK_L1_PHASE_CENTRE);
        if (!keepOld && hadCoords && before.coord_flags == st.point.coord_flags) {
            keepOld = true;
            for (int i = 0; i < 3; ++i) {
                // The comparison is with the coordinates kept, not with the last ones received, so
                // slow drift is not lost: after two steps of 0.03 mm the difference is 0.06 mm and
                // the new position is taken.
                keepOld = keepOld && std::fabs(before.point.coords.c[i] - p.coords.c[i]) <= SAME_COORDINATE_M;
            }
        }
        if (keepOld) {
            p.coords = before.point.coords;
            st.point.coord_flags = before.coord_flags;
        } else {
            notifyCoordinates = true;
        }
    }
    // These three values are not kept for a reference point. The output position fills them from
    // the current antenna instead.
    p.valid3 &= static_cast<uint8_t>(~POS_V3_ANT_RADIUS);
    p.ant_vert_offset = 0.0f;
    p.ant_radius = 0.0f;
    // The name and database id come only through POS_REF_SetDbInfo, so a new position must not
    // overwrite them with whatever the record contains.
    std::memcpy(p.name, before.point.name, sizeof p.name);
    p.db_id = before.point.db_id;
    p.valid1 = static_cast<uint8_t>((p.valid1 & ~POS_V1_NAME) | (before.point.valid1 & POS_V1_NAME));
    st.flags |= SF_POSITION;
    st.point.station_id = static_cast<int32_t>(id);
    if (notifyCoordinates) {
        g_coordinates.notify(0, id);
    }
    // Compares the whole record, so a change in any field is announced even if the coordinates
    // were kept.
    if (std::memcmp(&before, &st.point, sizeof before) != 0) {
        g_position.notify(0, id);
        if (hasCoords(st.point)) {
            g_stationData.notify(0, id);
        }
    }
    return RC_OK;
}

long POS_REF_GetPosition(uint32_t station, uint8_t want, POS_REF_POINT* point)
{
    StoreT& s = refStore();
    GuardC guard(s.refLock);
    const StationT& st = s.station;
    if (!(st.flags & SF_POSITION) || !matches(st, station)) {
        return RC_NA;
    }
    POS_REF_POINT p = st.point;
    if (want & POS_CF_HEIGHT_CORR) {
        // The reverse of the correction made in POS_REF_NewPosition: it is taken off the height
        // and the antenna height again, for readers that want the values as the station sent them.
        // All of this happens on a copy.
        const double c = heightCorrection(st);
        if (c != 0.0) {
            convert(&p, kindOf(p), st.antenna);
            if (!isCartesian(p)) {
                p.point.coords.c[2] -= c;
            }
            if (p.point.valid1 & POS_V1_ANT_HEIGHT) {
                p.point.ant_height = static_cast<float>(p.point.ant_height - c);
            }
        }
        p.coord_flags |= POS_CF_HEIGHT_CORR;
    }
    // Comes last, because the correction belongs to the stored kind of the point and would be
    // wrong after a change of kind.
    convert(&p, want, st.antenna);
    *point = p;
    return RC_OK;
}

long POS_REF_GetStationData(uint32_t station, POS_REF_STATION_DATA* data)
{
    StoreT& s = refStore();
    GuardC guard(s.refLock);
    const StationT& st = s.station;
    if (!(st.flags & SF_POSITION) || !hasCoords(st.point) || !matches(st, station)) {
        return RC_NA;
    }
    // The point is returned as a ground mark if the conversion succeeds, while coords and
    // coord_flags give the stored coordinates unconverted.
    data->ref_point = st.point;
    convert(&data->ref_point, POS_PK_GROUND_MARK, st.antenna);
    data->antenna = st.antenna;
    data->coord_flags = st.point.coord_flags;
    std::memcpy(data->coords, st.point.point.coords.c, sizeof data->coords);
    return RC_OK;
}

long POS_REF_SetDbInfo(uint32_t normalisedId, uint32_t dbId, const char16_t* name)
{
    constexpr int NAME_CHARS = 17;
    StoreT& s = refStore();
    GuardC guard(s.refLock);
    StationT& st = s.station;
    // Only the full normalised id is accepted here, neither 0 nor the link id. An answer for a
    // station that has been replaced in the meantime is thus refused.
    if (normalisedId == 0 || normalisedId != st.paramStationId || !(st.flags & SF_POSITION)) {
        return RC_NA;
    }
    POS_POINT& p = st.point.point;
    bool sameName = true;
    for (int i = 0; i < NAME_CHARS && sameName; ++i) {
        sameName = p.name[i] == name[i];
        // Characters after the terminator do not count, and reading beyond it could leave the
        // caller's buffer.
        if (name[i] == u'\0') {
            break;
        }
    }
    if ((p.valid1 & POS_V1_NAME) && p.db_id == dbId && sameName) {
        return RC_OK;
    }
    p.db_id = dbId;
    // The name ends at its terminator, which may come before the field's end.
    std::size_t length = 0;
    while (length < NAME_CHARS && name[length] != u'\0') {
        ++length;
    }
    // The rest of the field is filled with zeros, so that bytes of a longer former name cannot
    // appear as a difference in later comparisons.
    std::fill(std::copy(name, name + length, p.name), p.name + NAME_CHARS, u'\0');
    p.valid1 |= POS_V1_NAME;
    g_position.notify(0, normalisedId);
    if (hasCoords(st.point)) {
        // Event 1 marks a change of name or database id; the other notifications of this subject
        // send 0.
        g_stationData.notify(1, normalisedId);
    }
    return RC_OK;
}

// Applies the new configuration to the current station, if there is one, and keeps it for stations
// accepted later. The bits in b collect what changed: 0x02 derived coordinates, 0x04 antenna
// height, 0x08 horizontal offset, 0x10 receiver type, 0x20 antenna.
long POS_REF_SetParameterCfg(const POS_REF_PARAMETER_CFG& cfg)
{
    StoreT& s = refStore();
    GuardC guard(s.refLock);
    StationT& st = s.station;
    const bool corrected = (st.flags & SF_POSITION) && (st.flags & SF_HEIGHT_CORR);
    // Must be computed before the receiver type and the antenna are replaced, since only the
    // difference to the new correction is applied below.
    const double cOld = corrected ? heightCorrection(st) : 0.0;
    uint8_t b = 0;
    if (st.paramStationId != 0) {
        // A receiver type of 0 means that none is configured. It resets the station's type only if
        // the former configuration had set one.
        if (cfg.rcv_type != st.rcvType && (cfg.rcv_type != 0 || s.cfg.rcv_type != 0)) {
            st.rcvType = cfg.rcv_type;
            b |= 0x10;
        }
        if (!sameAntenna(cfg.antenna, st.antenna)) {
            if (cfg.antenna.szAntName[0] != '\0') {
                // An unnamed antenna removes the station's antenna, provided that the former
                // configuration had named one.
                b |= replaceAntenna(st, &cfg.antenna) | 0x20;
            } else if (s.cfg.antenna.szAntName[0] != '\0') {
                b |= replaceAntenna(st, nullptr) | 0x20;
            }
        }
    }
    POS_REF_PARAMETER_CFG stored = cfg;
    // Antennas are compared byte by byte, so all unnamed ones are stored in the same zeroed form.
    if (stored.antenna.szAntName[0] == '\0') {
        stored.antenna = POS_ANT_INFO{};
    }
    if (stored.rcv_type != s.cfg.rcv_type || !sameAntenna(stored.antenna, s.cfg.antenna)) {
        s.cfg = stored;
    }
    const uint32_t id = st.paramStationId;
    if (b & 0x30) {
        if (corrected) {
            // With an L1 offset of 0.060 and a vertical offset of 0.010, a change from antenna
            // type 1 to type 2 moves the correction from -0.021 to 0.031, so the stored height
            // rises by 0.052 m.
            const double d = heightCorrection(st) - cOld;
            if (d != 0.0) {
                POS_POINT& p = st.point.point;
                if (hasCoords(st.point)) {
                    // The stored coordinates are Cartesian and have no height of their own, hence
                    // the way through geographic form.
                    POS_COORDS geo{};
                    POS_CTL_Cart2Geo(p.coords, &geo);
                    geo.c[2] += d;
                    SYS_PANIC_UNLESS_OK(POS_CTL_Geo2Cart(geo, &p.coords));
                    g_coordinates.notify(0, id);
                }
                if (p.valid1 & POS_V1_ANT_HEIGHT) {
                    // The change of the antenna's offsets is already done by replaceAntenna; only
                    // the change of the correction is added here.
                    p.ant_height = static_cast<float>(p.ant_height + d);
                }
                g_position.notify(0, id);
                if (hasCoords(st.point)) {
                    g_stationData.notify(0, id);
                }
            }
        }
        g_param.notify(0, id);
    }
    if (b & 0x02) {
        g_coordinates.notify(0, id);
    }
    if (b & 0x0C) {
        g_position.notify(0, id);
    }
    // The mask takes in height, offset and antenna changes but not the receiver type, which
    // touches the station data only through the height correction above.
    if ((st.flags & SF_POSITION) && hasCoords(st.point) && (b & 0x2C)) {
        g_stationData.notify(0, id);
    }
    return RC_OK;
}

long POS_REF_GetParameterCfg(POS_REF_PARAMETER_CFG* cfg)
{
    StoreT& s = refStore();
    GuardC guard(s.refLock);
    *cfg = s.cfg;
    return RC_OK;
}

long POS_REF_NewParameters(const POS_REF_PARAMETERS& parameters)
{
    StoreT& s = refStore();
    GuardC guard(s.refLock);
    const uint32_t id = acceptStation(s, parameters.station_id);
    if (id == 0) {
        return RC_NOTOK;
    }
    StationT& st = s.station;
    // Received parameters are stored beside the ones in use and do not enter any conversion. A
    // repeated identical message causes no notification.
    if (parameters.rcv_type != st.rcvdRcvType || !sameAntenna(parameters.antenna, st.rcvdAntenna)) {
        st.rcvdRcvType = parameters.rcv_type;
        st.rcvdAntenna = parameters.antenna;
        g_rcvParam.notify(0, id);
    }
    return RC_OK;
}

long POS_REF_GetParameters(uint32_t station, POS_REF_PARAMETERS* parameters)
{
    StoreT& s = refStore();
    GuardC guard(s.refLock);
    if (!matches(s.station, station)) {
        return RC_NA;
    }
    parameters->station_id = s.station.paramStationId;
    // These are the parameters in use, taken from the configuration; the ones the station sent are
    // returned by POS_REF_GetRcvdParameters.
    parameters->antenna = s.station.antenna;
    parameters->rcv_type = s.station.rcvType;
    return RC_OK;
}

long POS_REF_GetRcvdParameters(uint32_t station, POS_REF_PARAMETERS* parameters)
{
    StoreT& s = refStore();
    GuardC guard(s.refLock);
    if (!matches(s.station, station)) {
        return RC_NA;
    }
    parameters->station_id = s.station.paramStationId;
    parameters->antenna = s.station.rcvdAntenna;
    parameters->rcv_type = s.station.rcvdRcvType;
    return RC_OK;
}

long POS_REF_NewVirtualRefStnCorr(const POS_REF_VR_CORRECTION& correction)
{
    StoreT& s = refStore();
    GuardC guard(s.refLock);
    const uint32_t id = acceptStation(s, correction.station_id);
    if (id == 0) {
        return RC_NOTOK;
    }
    if (!sameVrCorrection(correction, s.station.vr)) {
        s.station.vr = correction;
        s.station.vr.station_id = id;
        s.station.flags |= SF_VR_CORR;
        g_correction.notify(0, correction.station_id);
    }
    return RC_OK;
}

long POS_REF_SetRealtimeCfg(const POS_REF_RTIME_CFG& cfg)
{
    StoreT& s = refStore();
    GuardC guard(s.rtLock);
    if (cfg.rt_input != s.rtCfg.rt_input) {
        // The station of the former input is no longer valid. This lock is taken inside the
        // real-time lock; code that took them the other way round could deadlock with this one.
        GuardC refGuard(s.refLock);
        clearStation(s);
    }
    if (cfg.rt_input != s.rtCfg.rt_input || cfg.rtk_enabled != s.rtCfg.rtk_enabled) {
        s.rtCfg = cfg;
        g_rtCfg.notify(0, 0);
    }
    return RC_OK;
}

long POS_REF_GetRealtimeCfg(POS_REF_RTIME_CFG* cfg)
{
    StoreT& s = refStore();
    GuardC guard(s.rtLock);
    *cfg = s.rtCfg;
    return RC_OK;
}

long POS_REF_EnforceRefMode(bool on)
{
    StoreT& s = refStore();
    bool changed = false;
    {
        GuardC guard(s.rtLock);
        // Only a real change reaches the rover store, so calling this twice with the same value
        // does not shift its counter twice.
        changed = s.enforced != on;
        s.enforced = on;
    }
    if (changed) {
        // Called after the real-time lock has been released, as it is when requests are registered
        // and unregistered.
        POS::ROV::changeStaticCounter(on);
    }
    return RC_OK;
}

bool POS_REF_GetRefModeFlag()
{
    StoreT& s = refStore();
    GuardC guard(s.rtLock);
    // Reference mode holds as long as it is enforced or at least one output request is registered.
    return s.enforced || s.requestCount != 0;
}

long POS_REF_RegisterOutObsRequest(POS_REF_COutObsRequest* request)
{
    if (request == nullptr) {
        return RC_NOTOK;
    }
    StoreT& s = refStore();
    {
        GuardC guard(s.rtLock);
        int slot = 0;
        // Takes the lowest free slot and returns RC_OVERFLOW when there is none. Duplicates are
        // not looked for: a request registered twice takes two slots and counts twice.
        while (slot < POS::REF::OUT_REQUEST_SLOTS && s.requests[slot] != nullptr) {
            ++slot;
        }
        if (slot == POS::REF::OUT_REQUEST_SLOTS) {
            return RC_OVERFLOW;
        }
        s.requests[slot] = request;
        ++s.requestCount;
        // The subject is told the slot, with which getOutRate and handOutObservations address the
        // request.
        g_outRequest.notify(POS::REF::OUT_REQUEST_ASKED, static_cast<unsigned long>(slot));
    }
    POS::ROV::changeStaticCounter(true);
    return RC_OK;
}

namespace {

// Real-time lock held; -1 when the request is not registered.
int requestSlot(const StoreT& s, const POS_REF_COutObsRequest* request)
{
    for (int slot = 0; request != nullptr && slot < POS::REF::OUT_REQUEST_SLOTS; ++slot) {
        if (s.requests[slot] == request) {
            return slot;
        }
    }
    return -1;
}

} // namespace

long POS_REF_UnregisterOutObsRequest(POS_REF_COutObsRequest* request)
{
    StoreT& s = refStore();
    {
        GuardC guard(s.rtLock);
        // Once the slot is emptied under the lock, handOutObservations can no longer call the
        // request, and the caller may destroy it after the return.
        const int slot = requestSlot(s, request);
        if (slot < 0) {
            return RC_NA;
        }
        s.requests[slot] = nullptr;
        --s.requestCount;
        g_outRequest.notify(POS::REF::OUT_REQUEST_WITHDRAWN, static_cast<unsigned long>(slot));
    }
    POS::ROV::changeStaticCounter(false);
    return RC_OK;
}

long POS_REF_UpdateOutObsRequest(POS_REF_COutObsRequest* request)
{
    StoreT& s = refStore();
    GuardC guard(s.rtLock);
    const int slot = requestSlot(s, request);
    if (slot < 0) {
        return RC_NA;
    }
    // Sends the same event as a registration, so that the observer can ask for the rate again;
    // slot and count stay as they are.
    g_outRequest.notify(POS::REF::OUT_REQUEST_ASKED, static_cast<unsigned long>(slot));
    return RC_OK;
}

namespace {

POS_ANT_INFO currentAntenna()
{
    POS_ANT_INFO antenna{};
    if (POS_CTL_GetAntennaInfo(&antenna) != RC_OK) {
        // A failed call may have left something in the structure, so it is reset to an antenna
        // without offsets.
        antenna = POS_ANT_INFO{};
    }
    return antenna;
}

} // namespace

long POS_REF_SetOutPosition(const POS_REF_POINT& point)
{
    StoreT& s = refStore();
    {
        GuardC guard(s.rtLock);
        // The output position stays fixed while requests are registered; they have to be withdrawn
        // before it can be changed.
        if (s.requestCount != 0) {
            return POS_RC_REF_OUT_BUSY;
        }
    }
    // The antenna height is required as well as the coordinates; a point that lacks either is
    // refused and the former position stays.
    if ((point.point.valid1 & (POS_V1_ANT_HEIGHT | POS_V1_COORDS)) != (POS_V1_ANT_HEIGHT | POS_V1_COORDS)) {
        return RC_NOTOK;
    }
    const POS_ANT_INFO antenna = currentAntenna();
    GuardC guard(s.outLock);
    s.outPoint = point;
    s.outPoint.station_id = 0;
    // Stored as a geographic ground mark, which does not depend on the antenna. Readers convert it
    // with the antenna that is current when they ask.
    convert(&s.outPoint, POS_PK_GROUND_MARK, antenna);
    // If the conversion fails, the position is marked as not available; the former one has been
    // overwritten by then.
    s.outValid = kindOf(s.outPoint) == POS_PK_GROUND_MARK && !isCartesian(s.outPoint);
    return s.outValid ? RC_OK : RC_NOTOK;
}

long POS_REF_GetOutPosition(uint8_t want, POS_REF_POINT* point, float* antennaHeight, POS_PNT_HORZ_OFFSET* offset)
{
    // Read before the output lock is taken, so the call into the control module is made without
    // it.
    const POS_ANT_INFO antenna = currentAntenna();
    StoreT& s = refStore();
    GuardC guard(s.outLock);
    if (!s.outValid) {
        return RC_NA;
    }
    POS_REF_POINT p = s.outPoint;
    convert(&p, want, antenna);
    const uint8_t kind = kindOf(p);
    const bool l1 = kind == POS_PK_L1_PHASE_CENTRE && hasPco(antenna);
    if (antennaHeight) {
        double vertical = 0.0;
        // For a ground mark both the height and the offset are 0. Otherwise the antenna's offsets
        // are added to the height of the point: 1.800 with a vertical offset of 0.010 and an L1
        // offset of 0.060 gives 1.870 m at the L1 phase centre and 1.810 m at the antenna
        // reference point.
        if (kind != POS_PK_GROUND_MARK) {
            if (POS::UTI::verticalAntennaHeight(p.point, &vertical) != RC_OK) {
                vertical = 0.0;
            }
            vertical += antenna.vert_offset + (l1 ? antenna.l1_pco_up : 0.0f);
        }
        *antennaHeight = static_cast<float>(vertical);
    }
    if (offset) {
        *offset = POS_PNT_HORZ_OFFSET{};
        if (kind != POS_PK_GROUND_MARK) {
            if (p.point.valid3 & POS_V3_HORZ_OFFSET) {
                *offset = p.point.horz_offset;
            }
            // Adds back the phase centre offsets, the opposite of the reduction made for received
            // reference positions.
            if (l1) {
                offset->east += antenna.l1_pco_e;
                offset->north += antenna.l1_pco_n;
            }
        }
    }
    p.point.valid3 |= POS_V3_ANT_RADIUS;
    p.point.ant_vert_offset = antenna.vert_offset;
    p.point.ant_radius = antenna.horz_offset;
    *point = p;
    return RC_OK;
}

long POS_REF_GetOutAntenna(POS_ANT_INFO* antenna)
{
    StoreT& s = refStore();
    {
        GuardC guard(s.outLock);
        if (!s.outValid) {
            return RC_NA;
        }
    }
    // The antenna is not stored with the output position; the current one is returned, but only
    // while a valid output position exists.
    return POS_CTL_GetAntennaInfo(antenna) == RC_OK ? RC_OK : RC_NA;
}

long POS_REF_GetOutReceiverType(uint8_t* type)
{
    *type = POS::CTL::getReceiverType();
    return RC_OK;
}

bool POS_REF_IsL2Active() { return POS_CTL_IsL2Active(); }
