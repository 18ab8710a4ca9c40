/*
 * Turns decoded RTCM 3 messages into records for the position engine. Messages 1001 to 1004 go
 * through procObservations: beginMessage opens or continues an epoch, the fill methods add
 * channels, and endMessage passes the epoch on once no further message is announced for it.
 * m_epoch, m_epochTime and m_channels carry an epoch across messages, and a nonzero m_channels
 * marks it as open. Lock start times outlive the epoch, since continuity is judged from one epoch
 * to the next. Station and antenna messages update a record fetched from the engine and go back to
 * it at once.
 */
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3Proc.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Rel/CDV_REL_RtmeInController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace CDV::REL {

using namespace CIO::RTCM3;

namespace {

constexpr double RTCM3_PROC_LIGHT_MS = 299792.458; // one light millisecond in metres
constexpr double RTCM3_PROC_LAMBDA1 = 299792458.0 / 1575.42e6;
constexpr double RTCM3_PROC_LAMBDA2 = 299792458.0 / 1227.6e6;
constexpr int64_t RTCM_3_PROC_ROVER_AGE_LIMIT_MS = 300000;
constexpr int RTCM3_PROC_L1 = 0;
constexpr int RTCM3_PROC_L2 = 1;

// Gives -1 both for unsmoothed data and for interval code 0; the mask keeps the index inside the
// table.
int16_t smoothingSeconds(const MsgHeader1T& h)
{
    static constexpr int16_t kSeconds[8] = {-1, 15, 45, 90, 180, 360, 480, 480};
    return h.bSmoothing ? kSeconds[h.uiSmoothingInterval & 7] : -1;
}

// Counts in 50 ms units, so 10 s gives 200. Values stop at 65535, about 55 minutes, instead of
// wrapping to a short lock time.
uint16_t rtcm3ContOf(double lockSeconds)
{
    return static_cast<uint16_t>(std::min(65535.0, std::round(lockSeconds * 20.0)));
}

} // namespace

// Squeezes seconds into 0 to 127 with steps that widen from 1 s to 32 s. The branches join without
// gaps: 71 s gives 47 and 72 s gives 48. As an example, 100 s gives (100 + 120) / 4 = 55. The
// clamp holds long times at 127 and negative ones at 0.
uint8_t RTCM3ProcessorC::lockTimeIndicator(long s)
{
    long indicator;
    if (s < 24) {
        indicator = s;
    } else if (s <= 71) {
        indicator = (s + 24) / 2;
    } else if (s <= 167) {
        indicator = (s + 120) / 4;
    } else if (s <= 359) {
        indicator = (s + 408) / 8;
    } else if (s <= 743) {
        indicator = (s + 1176) / 16;
    } else {
        indicator = (s + 3096) / 32;
    }
    return static_cast<uint8_t>(std::clamp(indicator, 0L, 127L));
}

void RTCM3ProcessorC::beginMessage(const MsgHeader1T& h)
{
    const uint32_t station = h.unStationId | STATION_ID_TAG;
    BSS::TIM::GpsC time;
    time.setFromRtcm3EpochTime(h.ulEpochTime);
    // A further message of the same station and time adds its channels to the open epoch. The
    // channel count has to be tested too, because m_epochTime keeps its value after an epoch is
    // completed.
    if (m_channels > 0 && time == m_epochTime && m_epoch.station_id == station) {
        return;
    }
    if (m_channels > 0) {
        // The previous epoch never saw its last message.
        m_locals->noteInterruptedEpoch();
    }
    m_epoch = POS_OBSERVATION{};
    m_channels = 0;
    m_epoch.time = time;
    m_epochTime = time;
    m_epoch.status = h.bSmoothing ? 7 : 3;
    m_epoch.station_id = station;
    m_epoch.smooth_int = smoothingSeconds(h);
    m_epoch.clk_offs = POS_CLK_OFFS_NA;
    if (m_ionoApplied || m_locals->isFKPApplied()) {
        m_epoch.status2 |= 0x10;
    }
}

void RTCM3ProcessorC::endMessage(const MsgHeader1T& h)
{
    // A set flag announces another message for the same epoch, so the channels are kept until the
    // last one arrives.
    if (!h.bSynchronous) {
        completeEpoch();
    }
}

void RTCM3ProcessorC::completeEpoch()
{
    // A refused epoch is only noted: it is cleared, announced and counted like an accepted one,
    // and is not offered again.
    if (POS_REF_NewObservation(m_epoch) != CPI::RC_OK) {
        m_locals->noteEngineRefusal();
    }
    m_epoch = POS_OBSERVATION{};
    m_channels = 0;
    m_locals->m_obsMsgSubject.notify(0, 0);
    m_locals->countObservationMessage();
}

// The message that ends an epoch may be of a type not handled here. Completing the open epoch now
// saves it from being dropped as interrupted when the next one begins.
void RTCM3ProcessorC::procUnknown()
{
    if (m_channels > 0) {
        completeEpoch();
    }
}

void RTCM3ProcessorC::loadRover(RoverT* rover) const
{
    // Stays false unless every test below passes, so resolveRange does not use a missing or
    // outdated rover epoch.
    rover->usable = false;
    if (POS_ROV_GetObservation(0, &rover->epoch) != CPI::RC_OK || !(rover->epoch.status & 0x02)) {
        return;
    }
    // The rover epoch may be older or newer than the message, so the five-minute limit is tested
    // in both directions.
    const int64_t age = rover->epoch.time.getTotalMs() - m_epochTime.getTotalMs();
    if (age >= RTCM_3_PROC_ROVER_AGE_LIMIT_MS || -age >= RTCM_3_PROC_ROVER_AGE_LIMIT_MS) {
        return;
    }
    POS_UTI_GetObsChanAssignment(rover->epoch, rover->table);
    rover->usable = true;
}

// Restores a full range from one sent modulo a light millisecond, choosing the whole number n that
// lands nearest the rover's own range. With modulo 5000000, m is 100000 m; a rover range of
// 21100000 m gives 70.05, so n is 70 and the range 21085472.06 m. This holds while the station's
// and the rover's ranges differ by less than half a light millisecond, about 150 km.
bool RTCM3ProcessorC::resolveRange(const RoverT& rover, uint8_t sat, bool pCode, uint32_t modulo, double* range)
{
    if (!rover.usable) {
        return false;
    }
    // The caller has limited sat to 1 to 32, which keeps this index valid. C/A and P code have
    // separate entries, and 0xFF means that the rover has no such channel.
    const uint8_t chan = rover.table[sat - 1].chan[pCode ? 1 : 0];
    if (chan == 0xFF || !(rover.epoch.chan[chan].unAvFlags & 0x02)) {
        return false;
    }
    const double m = modulo * 0.02;
    const double n = std::floor((rover.epoch.chan[chan].range - m) / RTCM3_PROC_LIGHT_MS + 0.5);
    *range = m + n * RTCM3_PROC_LIGHT_MS;
    return true;
}

// Decides whether tracking went on without a break by comparing the received indicator with the
// one expected for the time since the stored start. If that was 100 s ago, 55 is expected: 55 or
// more keeps the lock and gives a cont of 2000, while 30 means that the receiver locked again, so
// the start moves to this epoch and cont is 0.
void RTCM3ProcessorC::applyLock(uint8_t sat, int frequency, uint8_t indicator, POS_OBS_CHANNEL* channel)
{
    BSS::TIM::GpsC& start = m_lockStart[sat - 1][frequency];
    double lockSeconds = 0.0;
    bool continuous = false;
    // Week 0 marks a signal for which no start has been stored yet.
    if (start.getWeek() != 0) {
        const double t = (m_epochTime.getTotalMs() - start.getTotalMs()) * 0.001;
        if (indicator >= lockTimeIndicator(std::lround(t))) {
            lockSeconds = t;
            continuous = true;
        }
    }
    if (!continuous) {
        start = m_epochTime;
    }
    if (continuous) {
        channel->flags |= 0x01;
    }
    channel->cont = rtcm3ContOf(lockSeconds);
}

void RTCM3ProcessorC::fillL1(uint8_t sat, bool pCode, double range, int32_t phaseMinusRange, uint8_t lock,
                             POS_OBS_CHANNEL* c)
{
    c->uiPrn = sat;
    c->flags = 0x80 | (pCode ? 0x20 : 0);
    c->range = range;
    c->unAvFlags = 0x02;
    // Without a phase the channel still counts with its range; only the phase flag 0x01 stays
    // clear.
    if (phaseMinusRange != PHASE_MISSING) {
        // The message gives phase minus range in 0.5 mm steps. Adding the range and dividing by
        // the wavelength gives cycles, so a value of 1000 puts the phase 0.5 m beyond the range.
        c->phase = (phaseMinusRange * 0.0005 + range) / RTCM3_PROC_LAMBDA1;
        c->unAvFlags |= 0x01;
    }
    applyLock(sat, RTCM3_PROC_L1, lock, c);
}

void RTCM3ProcessorC::fillL2(uint8_t sat, double l1Range, int16_t rangeDiff, int32_t phaseDiff, uint8_t lock,
                             POS_OBS_CHANNEL* c)
{
    c->uiPrn = sat;
    // An L2 channel without code and phase still takes its slot; its signal
    // kind stays L2, or it would read as an L1 channel of the satellite and
    // stand in for the one that holds its L1 values.
    c->flags = 0x40;
    // Both L2 values are differences to the L1 range, the phase as well. A rangeDiff of -100
    // therefore means 2 m less than L1.
    if (rangeDiff != L2_RANGE_MISSING) {
        c->range = rangeDiff * 0.02 + l1Range;
        c->unAvFlags |= 0x02;
        c->flags |= 0xC0;
    }
    if (phaseDiff != PHASE_MISSING) {
        c->phase = (phaseDiff * 0.0005 + l1Range) / RTCM3_PROC_LAMBDA2;
        c->unAvFlags |= 0x01;
        c->flags |= 0xC0;
    }
    // 0x80 is set only if a code or phase value came in, so an empty channel leaves the stored
    // lock start untouched.
    if (c->flags & 0x80) {
        applyLock(sat, RTCM3_PROC_L2, lock, c);
    }
}

// Handles the four entry layouts in one body and tells them apart at compile time by their fields.
// An entry with an L1 ambiguity yields the full range by itself; without one, the rover's epoch
// has to resolve it. An entry with an L2 lock time takes two channels.
template <class EntryT>
void RTCM3ProcessorC::procObservations(const MsgHeader1T& h, const EntryT* entries, unsigned count)
{
    constexpr bool extended = requires(EntryT e) { e.uiL1Ambiguity; };
    constexpr bool dual = requires(EntryT e) { e.uiL2LockTime; };
    // Has to come before loadRover, which measures the rover's age against the m_epochTime set
    // here.
    beginMessage(h);
    RoverT rover;
    if (!extended) {
        loadRover(&rover);
    }
    for (unsigned i = 0; i < count; ++i) {
        const EntryT& e = entries[i];
        // The number later indexes the lock and rover tables as uiSatId - 1, so values outside 1
        // to 32 must not get past this point.
        if (e.uiSatId == 0 || e.uiSatId > 32) {
            continue;
        }
        // A dual entry needs two free slots, hence the lower limit. The count includes channels
        // from earlier messages of the same epoch.
        if (m_channels >= (dual ? POS_OBS_CHANNELS - 1 : POS_OBS_CHANNELS)) {
            break;
        }
        double range = 0.0;
        if constexpr (extended) {
            range = e.uiL1Ambiguity * RTCM3_PROC_LIGHT_MS + e.ulL1Pseudorange * 0.02;
        } else if (!resolveRange(rover, e.uiSatId, e.bL1PCode, e.ulL1Pseudorange, &range)) {
            // Phase and L2 values are relative to this range, so the satellite is useless without
            // it. No slot has been taken yet.
            continue;
        }
        POS_OBS_CHANNEL& c1 = m_epoch.chan[m_channels++];
        fillL1(e.uiSatId, e.bL1PCode, range, e.lL1PhaseMinusRange, e.uiL1LockTime, &c1);
        if constexpr (extended) {
            // Zero means that no signal strength was sent; flag 0x10 then stays clear.
            if (e.uiL1Cnr != 0) {
                c1.sn = e.uiL1Cnr;
                c1.unAvFlags |= 0x10;
            }
        }
        if constexpr (dual) {
            POS_OBS_CHANNEL& c2 = m_epoch.chan[m_channels++];
            fillL2(e.uiSatId, range, e.nL2MinusL1Range, e.lL2PhaseMinusL1Range, e.uiL2LockTime, &c2);
            if constexpr (extended) {
                if (e.uiL2Cnr != 0) {
                    c2.sn = e.uiL2Cnr;
                    c2.unAvFlags |= 0x10;
                }
            }
        }
    }
    // Also reached when the channels ran out, so a full epoch is still completed.
    endMessage(h);
}

void RTCM3ProcessorC::proc1001(const MsgHeader1T* h, const Msg1001EntryT* e, unsigned n)
{
    // A wrong number is turned away before the open epoch is touched; the three methods below do
    // the same.
    if (h->unMsgNum != 1001) {
        SYS_PANIC("rMsgHdr1.unMsgNum == 1001", h->unMsgNum, 0);
        return;
    }
    procObservations(*h, e, n);
}

void RTCM3ProcessorC::proc1002(const MsgHeader1T* h, const Msg1002EntryT* e, unsigned n)
{
    if (h->unMsgNum != 1002) {
        SYS_PANIC("rMsgHdr1.unMsgNum == 1002", h->unMsgNum, 0);
        return;
    }
    procObservations(*h, e, n);
}

void RTCM3ProcessorC::proc1003(const MsgHeader1T* h, const Msg1003EntryT* e, unsigned n)
{
    if (h->unMsgNum != 1003) {
        SYS_PANIC("rMsgHdr1.unMsgNum == 1003", h->unMsgNum, 0);
        return;
    }
    procObservations(*h, e, n);
}

void RTCM3ProcessorC::proc1004(const MsgHeader1T* h, const Msg1004EntryT* e, unsigned n)
{
    if (h->unMsgNum != 1004) {
        SYS_PANIC("rMsgHdr1.unMsgNum == 1004", h->unMsgNum, 0);
        return;
    }
    procObservations(*h, e, n);
}

// Serves 1005 and 1006 alike; a null antennaHeight stands for a message without one and gives a
// height of 0.
void RTCM3ProcessorC::proc1005(const Msg1005ContentT* m, const uint16_t* antennaHeight)
{
    if (m->unMsgNum != 1005 && m->unMsgNum != 1006) {
        SYS_PANIC("rMsg1005Content.unMsgNum == 1005 || rMsg1005Content.unMsgNum == 1006", m->unMsgNum, 0);
        return;
    }
    const uint32_t station = m->unStationId | STATION_ID_TAG;
    POS_REF_POINT point{};
    // Starting from the engine's record keeps the fields that the message does not carry. If there
    // is none, the record is cleared again and gets just the station number.
    if (POS_REF_GetPosition(station, POS_CF_CARTESIAN | POS_PK_ARP, &point) != CPI::RC_OK) {
        point = POS_REF_POINT{};
        point.station_id = static_cast<int32_t>(station);
    }
    point.coord_flags = POS_CF_CARTESIAN | POS_PK_ARP;
    point.has_name = 3;
    std::memset(point.station_name, 0, sizeof point.station_name);
    // The mask limits the number to 4095, so it fits the four digits.
    std::snprintf(point.station_name, sizeof point.station_name, "RTCM-Ref %04d", m->unStationId & 0xFFF);
    point.pos_quality |= 0x1000;
    point.itrf_valid = 1;
    point.itrf_year = m->uiItrfYear;
    // The message has no time of its own, so the point takes that of the latest observation
    // message.
    point.point.epoch_time = m_epochTime;
    // Coordinates and height arrive in units of 0.1 mm; a height of 15000 becomes 1.5 m.
    point.point.coords = POS_COORDS{{m->dEcefX * 0.0001, m->dEcefY * 0.0001, m->dEcefZ * 0.0001}};
    point.point.valid1 |= POS_V1_COORDS;
    point.point.status = 0x0C00;
    const float height = antennaHeight != nullptr ? static_cast<float>(*antennaHeight * 0.0001) : 0.0f;
    if (POS_REF_NewPosition(point, &height, nullptr) != CPI::RC_OK) {
        m_locals->noteEngineRefusal();
    }
}

namespace {

// Copies a descriptor into a 32-character field, the rest cleared; false
// when it does not fit.
bool copyDescriptor(char (&field)[32], const char* text)
{
    // Exactly 32 characters are accepted and leave no room for a terminating zero, so readers of
    // the field must stop at its size.
    const size_t n = std::strlen(text);
    if (n > sizeof field) {
        return false;
    }
    // Clearing first removes the tail of a longer name from the fetched record.
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text, n);
    return true;
}

} // namespace

void RTCM3ProcessorC::proc1007(const Msg1007ContentT* m, const char* descriptor)
{
    if (m->unMsgNum != 1007) {
        SYS_PANIC("rMsg1007Content.unMsgNum == 1007", m->unMsgNum, 0);
        return;
    }
    POS_REF_PARAMETERS parameters{};
    // No reference station known yet: the parameters start empty.
    (void)POS_REF_GetParameters(0, &parameters);
    // The fetched record may hold another antenna's type, while the message identifies the antenna
    // by name.
    parameters.antenna.type = 0;
    if (!copyDescriptor(parameters.antenna.szAntName, descriptor)) {
        SYS_PANIC("strlen(rMsg1007.szDesc) <= 32", std::strlen(descriptor), 0);
        return;
    }
    parameters.antenna.setup = m->uiSetupId;
    parameters.station_id = m->unStationId | STATION_ID_TAG;
    if (POS_REF_NewParameters(parameters) != CPI::RC_OK) {
        m_locals->noteEngineRefusal();
    }
}

void RTCM3ProcessorC::proc1008(const Msg1008ContentT* m, const char* descriptor, const char* serialNo)
{
    if (m->msg1007.unMsgNum != 1008) {
        SYS_PANIC("rMsg1008Content.msg1007.unMsgNum == 1008", m->msg1007.unMsgNum, 0);
        return;
    }
    POS_REF_PARAMETERS parameters{};
    // No reference station known yet: the parameters start empty.
    (void)POS_REF_GetParameters(0, &parameters);
    parameters.antenna.type = 0;
    // Works on a local copy, so if either text is too long the engine keeps its old parameters
    // whole, even if the name was already copied.
    if (!copyDescriptor(parameters.antenna.szAntName, descriptor) ||
        !copyDescriptor(parameters.antenna.szAntNo, serialNo)) {
        SYS_PANIC("strlen(rMsg1007.szDesc) <= 32", std::strlen(descriptor), std::strlen(serialNo));
        return;
    }
    parameters.antenna.setup = m->msg1007.uiSetupId;
    parameters.station_id = m->msg1007.unStationId | STATION_ID_TAG;
    if (POS_REF_NewParameters(parameters) != CPI::RC_OK) {
        m_locals->noteEngineRefusal();
    }
}

} // namespace CDV::REL
