/*
 * Translates the engine's messages into position-engine records and state-machine bookkeeping, one
 * callback per message. Measurement epochs (0D) go through buildObservation, where lockTime
 * carries lock durations from epoch to epoch, and then to the rover store; 0D and 20 also re-arm
 * the state machine's watchdog through procPeriodicMsg. Version, error, tracking-mode and ping
 * answers are copied into the state machine under m_storeLock, because code on other threads reads
 * them. Navigation records (88) are reduced to a slot index and a reference number for
 * procNavRecord. Bluetooth text (CB) is gathered under m_cbLock, cut into lines and judged by
 * handleReplyLine.
 */
#include "Cdv/Cdv_Mec/CDV_MEC_QX2Processor.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cdv/Cdv_Mec/CDV_MEC_StateMachine.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_ROV_RoverStore.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

using namespace CIO::QX2;
using BSS::TSK::GuardC;
using Ctl = CDV::MEC::MeasEngControllerC;

namespace CDV::MEC {

namespace {

// buildObservation passes a status from this list on as the epoch's kind and turns a value outside
// it into 0, so a further status has to be added here before it comes through.
constexpr uint8_t TIME_STATUSES[] = {20, 60, 80, 100, 120, 130, 140, 160, 180};
constexpr uint32_t CHAN_NUMBER_MASK = 0x1F;
// The band sits in bits 5 and 6 of the channel status: 1 and 2 become the flags 0x20 and 0x40, 3
// makes the whole epoch invalid. Bit 6 is also CHAN_L2_WAVELENGTH, so band 2 is computed with the
// L2 wavelength and bands 0 and 1 with that of L1.
constexpr unsigned BAND_SHIFT = 5;
constexpr uint32_t BAND_INVALID = 3;
constexpr uint32_t CHAN_L2_WAVELENGTH = 1u << 6;
constexpr uint32_t CHAN_MEASURED = 1u << 7;
constexpr uint32_t CHAN_BIT8 = 1u << 8;
constexpr uint32_t CHAN_BIT10 = 1u << 10;
constexpr uint32_t CHAN_PHASE_VALID = 1u << 25;
constexpr unsigned CODE_SHIFT = 19;
constexpr uint16_t KIND_WITH_RANGE_RATE = 0x77;
constexpr uint16_t KIND_WITHOUT_RANGE_RATE = 0x73;
constexpr uint8_t MAX_GPS_PRN = 32;
constexpr uint32_t FLAG_CONTINUOUS = 0x01;
constexpr int64_t MS_PER_LOCK_COUNT = 50;
constexpr double SN_PER_DB_HZ = 4.0;
constexpr unsigned WAAS_ENTRIES = 2;

bool isKnownTimeStatus(uint8_t status)
{
    return std::find(std::begin(TIME_STATUSES), std::end(TIME_STATUSES), status) != std::end(TIME_STATUSES);
}

// Has to run after the epoch is cleared, or clearing would wipe both fields again. In the signed
// 16-bit smooth_int, 0xFFFF is stored as -1.
void initEpochTail(POS_OBSERVATION& epoch)
{
    epoch.smooth_int = static_cast<int16_t>(0xFFFF);
    epoch.clk_offs = POS_CLK_OFFS_NA;
}

// The log is constructed at the first call and lives until the program ends; a local static is
// initialised once even when several threads arrive together.
BSS::DBG::DbgLogFileC& blueLog()
{
    static BSS::DBG::DbgLogFileC log("bluetrc");
    return log;
}

BSS::DBG::DbgLogFileC& devLog()
{
    static BSS::DBG::DbgLogFileC log("devtrc");
    return log;
}

} // namespace

// Reads the continuous flag and the signal kind from `c`, so the caller has to fill uiPrn and
// flags first. A signal seen for the first time gets an entry that starts at this epoch and yields
// 0. Entries are not removed; a signal that returns after a gap reuses its entry with a new start.
uint16_t MeQX2ProcessorC::lockTime(const POS_OBS_CHANNEL& c, int64_t epochMs)
{
    auto [it, fresh] = m_locks.try_emplace({c.uiPrn, POS_ChannelSignal(c)}, SignalLockT{epochMs, epochMs});
    SignalLockT& lock = it->second;
    // m_previousEpochMs still holds the epoch before this one, since buildObservation updates it
    // after its channel loop. A signal left out of that epoch has an older seenMs and starts
    // again. The last condition catches a clock that jumped back before the start, which would
    // give a negative duration.
    const bool continuous = !fresh && (c.flags & FLAG_CONTINUOUS) && lock.seenMs == m_previousEpochMs &&
                            epochMs >= lock.startMs;
    if (!continuous) {
        lock.startMs = epochMs;
    }
    lock.seenMs = epochMs;
    // Adding half a count rounds to the nearest one: a lock begun at 1000 ms and measured at 2030
    // ms gives (1030 + 25) / 50 = 21. The result stays at 65535 from about 54.6 minutes on instead
    // of wrapping to 0.
    const int64_t counts = (epochMs - lock.startMs + MS_PER_LOCK_COUNT / 2) / MS_PER_LOCK_COUNT;
    return static_cast<uint16_t>(std::min<int64_t>(counts, UINT16_MAX));
}

// An invalid band does not end the work early: the channels are still walked and the lock times
// advanced, so the epoch after a rejected one can continue the locks. `channels` may be null only
// when `count` is 0.
bool MeQX2ProcessorC::buildObservation(const Msg0DHdrT& header, const Msg0DChanT* channels, unsigned count,
                                       POS_OBSERVATION& epoch, WAASQualityT (&waas)[2], unsigned char& waasCount)
{
    epoch = POS_OBSERVATION{};
    waasCount = 0;
    bool valid = true;
    epoch.time = BSS::TIM::GpsC(header.unWeek, header.ulMsOfWeek);
    epoch.kind = isKnownTimeStatus(header.uiEpochInfo) ? header.uiEpochInfo : 0;
    uint8_t flags = (header.uiFlags & MSG0D_FLAG_LOCK) ? 2 : 0;
    // Bits 3 and 4 of the header flags use the same coding as a channel's band: 1 gives 0x20, 2
    // gives 0x40 and 3 rejects the epoch.
    switch ((header.uiFlags >> 3) & 3) {
    case 1: flags |= 0x20; break;
    case 2: flags |= 0x40; break;
    case 3: valid = false; break;
    default: break;
    }
    epoch.status = flags;
    initEpochTail(epoch);
    const bool withDoppler = (header.uiFlags & MSG0D_FLAG_DOPPLER) != 0;
    // The count comes from the message, the array has a set size: channels beyond POS_OBS_CHANNELS
    // are dropped.
    const unsigned used = std::min<unsigned>(count, POS_OBS_CHANNELS);
    const int64_t epochMs = epoch.time.getTotalMs();
    for (unsigned i = 0; i < used; ++i) {
        const Msg0DChanT& in = channels[i];
        POS_OBS_CHANNEL& c = epoch.chan[i];
        const uint32_t s = in.ulStatus;
        const uint32_t band = (s >> BAND_SHIFT) & 3;
        if (band == BAND_INVALID) {
            valid = false;
        }
        c.uiPrn = in.uiPrn;
        c.chan = static_cast<uint8_t>(s & CHAN_NUMBER_MASK);
        // Status bit 10 becomes 0x01, which is FLAG_CONTINUOUS, the flag lockTime examines.
        uint32_t f = ((s & CHAN_BIT10) ? 0x01u : 0) | ((s & CHAN_BIT8) ? 0x04u : 0);
        f |= band == 1 ? 0x20u : band == 2 ? 0x40u : 0;
        const uint32_t code = (s >> CODE_SHIFT) & 0x1F;
        // Codes 1 to 11 are stored from flag bit 8 upwards, for example 5 as 0x500. Other values
        // leave these bits 0, the same as code 0.
        if (code >= 1 && code <= 11) {
            f |= code << 8;
        }
        // Moves status bits 24 to 28 down to flag bits 13 to 17, so CHAN_PHASE_VALID (bit 25)
        // appears as 0x4000.
        for (unsigned bit = 0; bit < 5; ++bit) {
            if (s & (1u << (24 + bit))) {
                f |= 0x2000u << bit;
            }
        }
        const bool measured = (s & CHAN_MEASURED) && (s & CHAN_PHASE_VALID);
        if (measured) {
            f |= 0x80;
        }
        // Must be stored before lockTime is called below, which reads the flags from the channel.
        c.flags = f;
        // Stands before the test for a measurement, so an augmentation satellite delivers its
        // quality even when it was not measured. PRNs above 32 count as such, and the first two
        // found fill the array.
        if (in.uiPrn > MAX_GPS_PRN && waasCount < WAAS_ENTRIES) {
            waas[waasCount++] = WAASQualityT{in.uiPrn, in.uiQuality};
        }
        // An unmeasured channel keeps its PRN, channel number and flags; its measurement fields
        // stay at the zeros set on entry, and its lock entry is not touched.
        if (!measured) {
            continue;
        }
        const double lambda = (s & CHAN_L2_WAVELENGTH) ? LAMBDA_L2 : LAMBDA_L1;
        c.cont = lockTime(c, epochMs);
        // A negative, absurd or non-numeric C/N0 from the wire must not overflow the byte.
        const double quarters = std::round(in.fCn0 * SN_PER_DB_HZ);
        // A quarter dB-Hz is one unit: 45.3 gives 181, and 70 would give 280 and is held at 255. A
        // NaN fails the comparison and so ends as 0.
        c.sn = quarters > 0.0 ? static_cast<uint8_t>(std::min(quarters, 255.0)) : 0;
        // The phase is in cycles with a fraction of 1/65536, so 32768 means half a cycle. The
        // range adds the offset between the two in 1/32 cycle (16 is half a cycle) and turns the
        // sum into metres with the wavelength.
        c.phase = in.ulRangeWhole + in.unRangeFraction / 65536.0;
        c.range = lambda * (c.phase + in.nPhaseOffset / 32.0);
        // Two things can take the range rate away: the header says the message carries none, or
        // the channel holds the MSG0D_NO_DOPPLER mark. The mark must not be scaled like a
        // measurement. unAvFlags then lacks bit 0x04 (0x73 instead of 0x77).
        const bool rangeRate = withDoppler && in.lDoppler != MSG0D_NO_DOPPLER;
        if (rangeRate) {
            c.doppler = static_cast<float>(-lambda * in.lDoppler / 1024.0);
        }
        // One quality byte holds two exponents, the high four bits for the phase and the low four
        // for the range. A low part of 5 gives exp(2) * 20 = 147; the largest, 15, gives 8068,
        // which still fits the 16 bits.
        const unsigned high = in.uiQuality >> 4;
        const unsigned low = in.uiQuality & 0x0F;
        c.ph_rms = static_cast<uint16_t>(lambda * std::exp(high / (2.0 * std::sqrt(3.0))) * 390.625);
        c.rng_rms = static_cast<uint16_t>(std::exp(0.4 * low) * 20.0);
        c.unAvFlags = rangeRate ? KIND_WITH_RANGE_RATE : KIND_WITHOUT_RANGE_RATE;
    }
    // Set after the loop and also for an invalid epoch: lockTime compares against it at the next
    // epoch, and moving it before the loop would make the running signals look interrupted.
    m_previousEpochMs = epochMs;
    return valid;
}

void MeQX2ProcessorC::sendEmptyObservation()
{
    POS_OBSERVATION epoch{};
    epoch.time = BSS::TIM::GpsC::getCurrentTime();
    // One of the values in TIME_STATUSES, so the epoch does not carry the 0 that stands for an
    // unknown status.
    epoch.kind = 60;
    initEpochTail(epoch);
    POS_ROV_NewObservation(epoch);
}

// The substitute epochs are stopped before the real one is stored, so the two sources do not run
// side by side. An epoch that buildObservation rejects still updates the time status, but it
// reaches neither the store nor procPeriodicMsg and so does not hold off the watchdog.
void MeQX2ProcessorC::proc0D(const Msg0DHdrT& header, const Msg0DChanT* channels, unsigned count)
{
    MeQX2StateMachineC& sm = *m_pOwnerController;
    Ctl& owner = *sm.m_owner;
    owner.trace(Ctl::DBG_OBSERVATIONS, "CDV::MEC::MeQX2ProcessorC::proc0D\n");
    if (sm.m_bEnableDummyObs) {
        sm.stopDummyObs();
        owner.trace(Ctl::DBG_OBSERVATIONS,
                    "dbg>  CDV::MEC::MeQX2ProcessorC::proc0D  --- eQX2StateMachineC.detach  <<<<<<<<<<<<\r\n");
    }
    sm.m_timeStatus = header.uiEpochInfo;
    POS_OBSERVATION epoch;
    WAASQualityT waas[WAAS_ENTRIES];
    unsigned char waasCount = 0;
    if (!buildObservation(header, channels, channels != nullptr ? count : 0, epoch, waas, waasCount)) {
        return;
    }
    owner.setWaasQuality(epoch.time, waas, waasCount);
    POS_ROV_NewObservation(epoch);
    sm.procPeriodicMsg();
}

void MeQX2ProcessorC::proc16(const Msg16T& msg)
{
    // Fields: milliseconds of week, week, time status.
    if (msg.uiValue3 < 60) {
        return;
    }
    // Stored before the clock is set: the state machine observes the clock, and its timeChanged
    // sends the time to the engine only at status 20. With a status of 60 or more here, the
    // engine's own time is not sent back to it.
    m_pOwnerController->m_timeStatus = msg.uiValue3;
    const BSS::TIM::GpsC engineTime(msg.unValue2, msg.ulValue1);
    // The 10 ms are added to the total count, not to the milliseconds of week, so a time just
    // before the end of a week carries over into the next one.
    BSS::TIM::GpsC::fromTotalMs(engineTime.getTotalMs() + 10).makeToCurrentTime();
}

// Builds an epoch in the form of a reference station's observations, with the negated correction
// as the range. Without augmentation enabled or without entries nothing is sent on, and the
// watchdog is not re-armed either.
void MeQX2ProcessorC::proc20(const Msg20HdrT& header, const Msg20BodyT* items)
{
    MeQX2StateMachineC& sm = *m_pOwnerController;
    sm.m_owner->trace(Ctl::DBG_MESSAGES, "proc20.\n");
    if (!sm.m_bWaasEnabled || header.uiEntries == 0 || items == nullptr) {
        return;
    }
    POS_OBSERVATION epoch{};
    epoch.time = BSS::TIM::GpsC(header.unValue2, header.ulValue1);
    epoch.status |= 3;
    epoch.status2 |= 0x21;
    epoch.station_id = 0xE000;
    initEpochTail(epoch);
    const unsigned used = std::min<unsigned>(header.uiEntries, POS_OBS_CHANNELS);
    for (unsigned i = 0; i < used; ++i) {
        const Msg20BodyT& item = items[i];
        POS_OBS_CHANNEL& c = epoch.chan[i];
        c.uiPrn = item.uiValue1;
        c.range = -static_cast<double>(item.fValue3);
        // Scales by 1000 and rounds, with the result held within 16 bits: 1.2346 gives 1235.1 and
        // is stored as 1235.
        c.rng_rms = static_cast<uint16_t>(std::clamp(item.fValue4 * 1000.0 + 0.5, 0.0, 65535.0));
        c.issue = item.uiValue2;
        c.unAvFlags |= 0x42;
        // A correction of practically zero leaves the channel without 0x80, the flag
        // buildObservation gives to measured channels.
        if (std::fabs(item.fValue3) > 0.0001) {
            c.flags |= 0x80;
        }
    }
    // The store takes the epoch only while it accepts the station; the
    // periodic processing goes on either way.
    (void)POS_REF_NewObservation(epoch);
    sm.procPeriodicMsg();
    sm.m_owner->notifyNewWAASObs();
}

void MeQX2ProcessorC::proc08(const Msg08HdrT& header, const Msg08BodyT* body)
{
    m_pOwnerController->m_owner->trace(Ctl::DBG_MESSAGES, "proc08.\n");
    if ((header.uiFlags & 0x01) && body != nullptr) {
        m_pOwnerController->m_owner->processEvent(body);
    }
}

void MeQX2ProcessorC::proc21(const Msg21T&) { m_pOwnerController->m_owner->trace(Ctl::DBG_MESSAGES, "proc21.\n"); }

void MeQX2ProcessorC::proc15(const Msg15T&) { m_pOwnerController->m_owner->trace(Ctl::DBG_MESSAGES, "proc15.\n"); }

// Parts that did not come with the message keep their earlier values. The lock is m_storeLock, not
// m_lock: a step holds m_lock while it waits for its answer, and taking that one here would hold
// up the reading thread.
void MeQX2ProcessorC::proc13(const Msg13HdrT& header, const Msg13ComponentHdrT* component,
                             const Msg13ComponentME2T* me2)
{
    MeQX2StateMachineC& sm = *m_pOwnerController;
    sm.m_owner->trace(Ctl::DBG_MESSAGES, "proc13.\n");
    GuardC guard(sm.m_storeLock);
    sm.m_versionHeader = header;
    if (component != nullptr) {
        sm.m_versionComponent = *component;
    }
    if (me2 != nullptr) {
        sm.m_versionME2 = *me2;
    }
}

// Bit 0 of the second error word gives severity 2 and is tested first; a bit within 0x3C7D0 gives
// 1. A word of 0x11 is therefore 2 and 0x10 is 1. The observers are called after the lock is
// released, so they can use the stored data themselves.
void MeQX2ProcessorC::procF0(const MsgF0HdrT& header, const MsgF0BodyT* body)
{
    MeQX2StateMachineC& sm = *m_pOwnerController;
    sm.m_owner->trace(Ctl::DBG_MESSAGES, "procF0.\n");
    unsigned short severity = 0;
    {
        GuardC guard(sm.m_storeLock);
        sm.m_errorHeader = header;
        if (body != nullptr) {
            sm.m_errorBody = *body;
            const uint32_t word = body->ulValue[1];
            severity = (word & 0x1) ? 2 : (word & 0x3C7D0) ? 1 : 0;
        }
    }
    sm.m_owner->m_errorStatusSubject.notify(severity, reinterpret_cast<unsigned long>(sm.m_owner));
}

void MeQX2ProcessorC::procFA_A0(const MsgFA_A0T& msg)
{
    m_pOwnerController->m_owner->trace(Ctl::DBG_MESSAGES, "procFA_A0.\n");
    m_pOwnerController->m_owner->m_timeMarkSubject.notify(msg.unValue2, msg.ulValue1);
}

void MeQX2ProcessorC::procB0(const MsgB0HdrT& header, const unsigned char* data, unsigned short length)
{
    MeQX2StateMachineC& sm = *m_pOwnerController;
    sm.m_owner->trace(Ctl::DBG_MESSAGES, "procB0.\n");
    GuardC guard(sm.m_storeLock);
    sm.m_pingHeader = header.uiValue;
    // Records the full length received, even when the copy below is cut to the size of the reply
    // buffer.
    sm.m_pingReceived = length;
    if (sm.m_pingReply != nullptr && data != nullptr) {
        std::memcpy(sm.m_pingReply, data, std::min(sm.m_pingReplySize, length));
    }
}

// Only the tracking-mode group is kept: the settings compare the engine's
// own mode with theirs; the smoothing and loop groups are not read back.
void MeQX2ProcessorC::proc8D(const Msg8DHdrT& header, const Msg8DTrackModeT* mode, const Msg8DSmoothIntervalT*,
                             const Msg8DPLLConfigT*)
{
    MeQX2StateMachineC& sm = *m_pOwnerController;
    sm.m_owner->trace(Ctl::DBG_MESSAGES, "proc8D.\n");
    GuardC guard(sm.m_storeLock);
    // Stored whether or not the mode came along; sndTrackingMode0 tests this flag before it
    // compares m_8DTrackMode.
    sm.m_8DFlags = header.uiFlags;
    if ((header.uiFlags & MSG8D_FLAG_TRACK_MODE) && mode != nullptr) {
        sm.m_8DTrackMode = *mode;
    }
}

void MeQX2ProcessorC::proc14(const Msg14T& msg) { m_pOwnerController->procMsg14(msg); }

// The PRN check keeps the slot index, PRN - 1, within 0 to 31. The record goes to the satellite
// store first and is then announced to the bookkeeping by its iodc, without raw data.
void MeQX2ProcessorC::proc88Eph(const Msg88EphHdrT& header, const Msg88EphBodyT* body, const Msg88EphExtT*)
{
    if (body == nullptr || header.uiPrn < 1 || header.uiPrn > MAX_GPS_PRN) {
        return;
    }
    POS_SAT_EPHEMERIS e{};
    e.prn = header.uiPrn;
    e.valid = header.uiPresent;
    const uint16_t* v = body->unValues;
    e.health = static_cast<int16_t>(v[0]);
    e.week = v[1];
    e.iodc = v[2];
    std::copy(v + 3, v + 8, e.producer);
    e.iode = static_cast<int16_t>(v[8]);
    e.tgd = body->fValue1;
    e.m0 = body->dValue2;
    e.delta_n = body->fValue3;
    e.e = body->dValues4[0];
    e.sqrt_a = body->dValues4[1];
    e.omega0 = body->dValues4[2];
    e.i0 = body->dValues4[3];
    e.omega = body->dValues4[4];
    // The order of this list is the order of the eight floats in the message; swapping two entries
    // would silently exchange two orbit terms.
    float* const floats[] = {&e.omega_dot, &e.idot, &e.cuc, &e.cus, &e.crc, &e.crs, &e.cic, &e.cis};
    for (unsigned i = 0; i < 8; ++i) {
        *floats[i] = body->fValues5[i];
    }
    e.toe = body->ulValues6[0];
    e.toc = body->ulValues6[1];
    e.af0 = body->fValues7[0];
    e.af1 = body->fValues7[1];
    e.af2 = body->fValues7[2];
    // An ephemeris the store refuses (not marked present) is not kept:
    // there is nothing of it to use.
    (void)POS_SAT_NewEphemeris(e);

    MeQX2StateMachineC& sm = *m_pOwnerController;
    // The issue of data (clock) names the ephemeris message 14 announces.
    const int32_t issue = e.iodc;
    sm.m_owner->trace(Ctl::DBG_SCAN, "eph rec: old %lx, new %x  (prn [%d])\n",
                      static_cast<unsigned long>(sm.m_received[header.uiPrn - 1]), issue, header.uiPrn);
    sm.procNavRecord(header.uiPrn - 1, issue, nullptr);
}

// The reference joins two bytes, for example 0x4A and 0x90 to 0x4A90. The slot is reported as
// empty only when there is no body and the header says not present; other incomplete combinations
// are ignored.
void MeQX2ProcessorC::proc88Alm(const Msg88AlmDataHdrT& header, const Msg88AlmDataBodyT* body,
                                const Msg88AlmDataExtT* ext)
{
    if (header.uiPrn < 1 || header.uiPrn > MAX_GPS_PRN) {
        return;
    }
    MeQX2StateMachineC& sm = *m_pOwnerController;
    const int index = MeQX2StateMachineC::NAV_ALMANAC + header.uiPrn - 1;
    if (body != nullptr && ext != nullptr) {
        const int32_t reference = ext->auiData[0] << 8 | body->auiWords[5];
        sm.m_owner->trace(Ctl::DBG_SCAN, "alm rec: w %x t %x (trprn %x)\n", ext->auiData[0], body->auiWords[5],
                          ext->auiData[1]);
        sm.m_owner->trace(Ctl::DBG_SCAN, "alm rec: old %lx, new %lx (prn [%d])\n",
                          static_cast<unsigned long>(sm.m_received[index]), static_cast<unsigned long>(reference),
                          header.uiPrn);
        sm.procNavRecord(index, reference, body->auiWords);
    } else if (body == nullptr && header.uiPresent == 0) {
        sm.procNavRecordMissing(index, MeQX2StateMachineC::NAV_ENGINE_HAS_NONE);
    }
}

void MeQX2ProcessorC::proc88Iono(const Msg88IonoUTCHdrT& header, const Msg88IonoBodyT* iono,
                                 const Msg88UTCBodyT* utc, const Msg88IonoUTCExtT* ext)
{
    MeQX2StateMachineC& sm = *m_pOwnerController;
    constexpr int index = MeQX2StateMachineC::NAV_IONO;
    if (iono != nullptr && utc != nullptr && ext != nullptr) {
        const int32_t reference = ext->uiAlmWeek << 8 | ext->uiAlmTime;
        sm.m_owner->trace(Ctl::DBG_SCAN, "alm/iono rec: w %x t %x (prn %x)\n", ext->uiAlmWeek, ext->uiAlmTime,
                          ext->uiTxPrn);
        sm.m_owner->trace(Ctl::DBG_SCAN, "alm/iono rec: old %lx, new %lx\n",
                          static_cast<unsigned long>(sm.m_received[index]), static_cast<unsigned long>(reference));
        // The two parts are joined, ionosphere first, into one record on the stack, which exists
        // only during this call.
        uint8_t record[sizeof iono->auiData + sizeof utc->auiData];
        std::memcpy(record, iono->auiData, sizeof iono->auiData);
        std::memcpy(record + sizeof iono->auiData, utc->auiData, sizeof utc->auiData);
        sm.procNavRecord(index, reference, record);
    } else if (header.uiPresent == 0) {
        sm.procNavRecordMissing(index, MeQX2StateMachineC::NAV_NONE);
    }
}

void MeQX2ProcessorC::proc88Sf5(const Msg88Sf5P25HdrT& header, const Msg88Sf5P25BodyT* body,
                                const Msg88Sf5P25ExtT* ext)
{
    MeQX2StateMachineC& sm = *m_pOwnerController;
    constexpr int index = MeQX2StateMachineC::NAV_SF5;
    if (body != nullptr && ext != nullptr) {
        // Here the two reference bytes come from the start of the page itself, while proc88Iono
        // and proc88Sf4 take them from the extension.
        const int32_t reference = body->auiWords[0] << 8 | body->auiWords[1];
        sm.m_owner->trace(Ctl::DBG_SCAN, "alm/sf5 rec: w %x t %x (prn %x)\n", body->auiWords[0], body->auiWords[1],
                          ext->uiTxPrn);
        sm.m_owner->trace(Ctl::DBG_SCAN, "alm/sf5 rec: old %lx, new %lx\n",
                          static_cast<unsigned long>(sm.m_received[index]), static_cast<unsigned long>(reference));
        sm.procNavRecord(index, reference, body->auiWords);
    } else if (header.uiPresent == 0) {
        sm.procNavRecordMissing(index, MeQX2StateMachineC::NAV_NONE);
    }
}

void MeQX2ProcessorC::proc88Sf4(const Msg88Sf4P25HdrT& header, const Msg88Sf4P25BodyT* body,
                                const Msg88Sf4P25ExtT* ext)
{
    MeQX2StateMachineC& sm = *m_pOwnerController;
    constexpr int index = MeQX2StateMachineC::NAV_SF4;
    if (body != nullptr && ext != nullptr) {
        const int32_t reference = ext->uiAlmWeek << 8 | ext->uiAlmTime;
        sm.m_owner->trace(Ctl::DBG_SCAN, "alm/sf4 rec: w %x t %x (prn %x)\n", ext->uiAlmWeek, ext->uiAlmTime,
                          ext->uiTxPrn);
        sm.m_owner->trace(Ctl::DBG_SCAN, "alm/sf4 rec: old %lx, new %lx\n",
                          static_cast<unsigned long>(sm.m_received[index]), static_cast<unsigned long>(reference));
        sm.procNavRecord(index, reference, body->auiWords);
    } else if (header.uiPresent == 0) {
        sm.procNavRecordMissing(index, MeQX2StateMachineC::NAV_NONE);
    }
}

// Text may arrive split at any point, so it is appended to m_lineBuffer and scanned from
// m_lineStart. Scanning goes on only while the status is RC_TIME_OUT, the mark of an undecided
// reply. For CR LF, "OK", CR LF the empty first line is just counted, and the second, four
// characters long, is judged and ends the wait.
void MeQX2ProcessorC::procCB(const MsgCBHdrT& header, const unsigned char* data, unsigned short length)
{
    MeQX2StateMachineC& sm = *m_pOwnerController;
    Ctl& owner = *sm.m_owner;
    if (data == nullptr || length == 0) {
        return;
    }
    GuardC guard(sm.m_cbLock);
    sm.m_cbHeader = header.uiValue1;
    sm.m_unCBReceivedLength = length;
    const unsigned copy = std::min<unsigned>(MeQX2StateMachineC::CB_COPY_SIZE, length);
    std::memcpy(sm.m_cbCopy, data, copy);
    // Lines accumulate in a buffer of 2047 characters and a zero; what does
    // not fit is cut off and reported below.
    const unsigned room = MeQX2StateMachineC::LINE_BUFFER_SIZE - 1 - sm.m_lineFill;
    const unsigned append = std::min<unsigned>(room, length);
    std::memcpy(sm.m_lineBuffer + sm.m_lineFill, data, append);
    sm.m_lineFill += append;
    // The scan below uses strchr and looks one character past a CR; both rely on this zero.
    sm.m_lineBuffer[sm.m_lineFill] = 0;
    while (owner.m_btReplyStatus == CPI::RC_TIME_OUT) {
        char* start = sm.m_lineBuffer + sm.m_lineStart;
        char* cr = std::strchr(start, '\r');
        if (cr == nullptr) {
            break;
        }
        if (cr[1] == '\n') {
            ++sm.m_lineEnds;
            const unsigned lineLength = static_cast<unsigned>(cr + 2 - start);
            sm.m_lineStart += lineLength;
            if (sm.m_lineEnds >= 2) {
                owner.m_btReplyStatus = handleReplyLine(start, static_cast<unsigned short>(lineLength));
            }
        } else if (cr[1] == 0) {
            // The CR is the last character so far, and its LF may come with the next message. A CR
            // followed by something else is overwritten below, so the next search does not stop at
            // it again.
            break;
        } else {
            *cr = '#';
        }
    }
    // With the buffer full and the reply undecided, further text could not be added, so the wait
    // ends with a failure here.
    if (owner.m_btReplyStatus == CPI::RC_TIME_OUT && sm.m_lineFill >= MeQX2StateMachineC::LINE_BUFFER_SIZE - 1) {
        std::printf("E: MeQX2ProcessorC::procCB: reply of the Bluetooth module longer than its buffer\n");
        owner.m_btReplyStatus = CPI::RC_NOTOK;
    }
}

// Lines with a known prefix store their value in the owner and, like unknown lines, return
// RC_TIME_OUT, which keeps procCB scanning until OK or ERROR. `line` points into the line buffer
// and has no zero at its own end, hence the explicit length in the log calls and the view.
long MeQX2ProcessorC::handleReplyLine(const char* line, unsigned short length)
{
    Ctl& owner = *m_pOwnerController->m_owner;
    // An echoed PIN command stays out of the logs.
    if (std::strncmp(line, "AT*AGFP", 7) != 0) {
        blueLog().logPrintf("bluereply: (%d) %.*s\n", length, static_cast<int>(length), line);
        devLog().logPrintf("bluereply: (%d) %.*s\n", length, static_cast<int>(length), line);
    }
    const std::string_view reply(line, length);
    if (reply.starts_with("OK")) {
        return CPI::RC_OK;
    }
    if (reply.starts_with("ERROR")) {
        return CPI::RC_NA;
    }
    if (reply.starts_with("*AILBA:")) {
        std::sscanf(line + 7, " %63s", owner.m_btAddress);
    } else if (reply.starts_with("*AGLN:")) {
        std::sscanf(line + 6, " \"%242[^\"] ", owner.m_btLocalName);
    } else if (reply.starts_with("*AGDM:")) {
        owner.m_btMode1 = std::strtol(line + 6, nullptr, 10);
    } else if (reply.starts_with("*AGCM:")) {
        owner.m_btMode2 = std::strtol(line + 6, nullptr, 10);
    } else if (reply.starts_with("*AILVI:")) {
        char a[230] = {};
        char b[31] = {};
        char c[11] = {};
        // The widths are one less than the arrays, leaving room for the zero. The version is
        // replaced only when all three quoted parts were read.
        if (std::sscanf(line + 7, " \"%229[^\"]\",\"%30[^\"]\",\"%10[^\"]\"", a, b, c) == 3) {
            std::snprintf(owner.m_btFirmwareVersion, sizeof owner.m_btFirmwareVersion, "%s,%s,%s", a, b, c);
        }
    }
    return CPI::RC_TIME_OUT;
}

} // namespace CDV::MEC
