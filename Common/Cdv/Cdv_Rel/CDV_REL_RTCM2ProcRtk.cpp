// The RTK half of the RTCM 2 processor: messages 18/19 or 20/21 of L1 and
// L2 collected into one epoch and delivered as one reference observation.
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2InController.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2Proc.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"

#include <algorithm>
#include <cmath>

namespace CDV::REL {

using namespace CIO::RTCM2;

namespace {

constexpr int RTCM_2_PROC_RTK_L1 = 0;
constexpr int RTCM_2_PROC_RTK_L2 = 1;
constexpr double RTCM_2_PROC_RTK_LIGHT_MS = 299792.458;
constexpr double RTCM_2_PROC_RTK_LAMBDA[2] = {299792458.0 / 1575.42e6, 299792458.0 / 1227.6e6};
// Lock times are stored in 50 ms steps in a 16-bit field. This limit gives 3276749 * 0.02 =
// 65534.98, which rounds to 65535, so anything longer is set to 0xFFFF instead of wrapping.
constexpr uint32_t LOCK_TIME_LIMIT_MS = 3276749;

// One GLONASS entry is enough to mark the whole message, which procRtk then leaves out of the
// epoch.
bool anyGlonass(const auto* entries, long count)
{
    for (long i = 0; i < count; ++i) {
        if (entries[i].bGlonass) {
            return true;
        }
    }
    return false;
}

// Turns a quality code into a phase sigma in 0.01 mm units, growing exponentially from 1/256 of a
// wavelength. Quality 0 on L1 gives 0.19029 m / 256 = 0.743 mm, stored as 74. The cap keeps large
// codes from overflowing the 16-bit field.
uint16_t phaseSigma(int frequency, uint8_t quality)
{
    const double metres = RTCM_2_PROC_RTK_LAMBDA[frequency] * std::exp(quality / std::sqrt(3.0)) / 256.0;
    return static_cast<uint16_t>(std::min(65535.0, std::round(metres * 1e5)));
}

uint16_t mm(double metres) { return static_cast<uint16_t>(std::min(65535.0, std::round(metres * 1000.0))); }

// Multipath in the channel's 0.1 mm units; the field holds at most 255.
uint8_t multipathUnits(double metres) { return static_cast<uint8_t>(std::min(255.0, std::round(metres * 1e4))); }

// The entries of every layout in the common form the collection keeps.
template <class EntryT>
RTCM2ProcessorC::RtkEntryT toRtkEntry(const EntryT& e)
{
    // The requires tests copy a field just where the layout has it; the others stay zero from the
    // initialisation. Carrier phases and phase corrections share lPhase, so the message kind must
    // be kept beside the entry to interpret it.
    RTCM2ProcessorC::RtkEntryT r{};
    r.uiSatId = e.uiSatId;
    r.bPCode = e.bPCode;
    if constexpr (requires { e.uiLossCount; }) {
        r.uiLossCount = e.uiLossCount;
    }
    r.uiDataQuality = e.uiDataQuality;
    if constexpr (requires { e.uiMultipath; }) {
        r.uiMultipath = e.uiMultipath;
    }
    if constexpr (requires { e.uiIod; }) {
        r.uiIod = e.uiIod;
    }
    if constexpr (requires { e.lCarrierPhase; }) {
        r.lPhase = e.lCarrierPhase;
    }
    if constexpr (requires { e.lPhaseCorr; }) {
        r.lPhase = e.lPhaseCorr;
    }
    if constexpr (requires { e.ulPseudorange; }) {
        r.ulRange = e.ulPseudorange;
    }
    if constexpr (requires { e.nPrc; }) {
        r.nPrc = e.nPrc;
        r.cRrc = e.cRrc;
        r.uiPrcScale = e.uiPrcScale;
        r.uiRrcScale = e.uiRrcScale;
    }
    if constexpr (requires { e.bMultipleMsg; }) {
        r.bMultipleMsg = e.bMultipleMsg;
    }
    return r;
}

} // namespace

// Converts any layout to common entries and passes them to procRtk. The count is checked first
// because the local array and the epoch slot both hold MAX_ENTRIES; a larger count drops the
// message.
template <class RecordT>
void RTCM2ProcessorC::procRtkRecord(RtkKindT kind, bool code, const RecordT& m, long count)
{
    if (count > static_cast<long>(MAX_ENTRIES)) {
        SYS_PANIC("nChannels <= 12", count, 0);
        return;
    }
    bool glonass = false;
    if constexpr (requires { m.entries[0].bGlonass; }) {
        glonass = anyGlonass(m.entries, count);
    }
    RtkEntryT entries[MAX_ENTRIES];
    for (long i = 0; i < count; ++i) {
        entries[i] = toRtkEntry(m.entries[i]);
    }
    procRtk(kind, code, m.header, m.obsHeader, entries, static_cast<unsigned>(count), glonass);
}

// Lets only the configured message set through, so a link that carries both 18/19 and 20/21 does
// not have the two mixed or keep restarting each other's epoch.
bool RTCM2ProcessorC::takesRtk(bool corrections) const
{
    if (corrections) {
        return m_eTypeObsMsg == eRtcm2Msg20_21Set || m_eTypeObsMsg == eRtcm2Msg1And20_21;
    }
    return m_eTypeObsMsg == eRtcm2Msg18_19Set || m_eTypeObsMsg == eRtcm2Msg1And18_19;
}

// A phase message and its code message pass the same kind, which is what lets them meet in one
// epoch; the bool selects the slot. Versions 2.2 and 2.3 share a kind, while 2.1 has its own
// because its quality fields are scaled differently.
void RTCM2ProcessorC::procMsg18_v22_23(const Msg18_v22_23T* m, long n) { procRtkRecord(RTK_18_V22, false, *m, n); }
void RTCM2ProcessorC::procMsg18_v21(const Msg18_v21T* m, long n) { procRtkRecord(RTK_18_V21, false, *m, n); }
void RTCM2ProcessorC::procMsg19_v22_23(const Msg19_v22_23T* m, long n) { procRtkRecord(RTK_18_V22, true, *m, n); }
void RTCM2ProcessorC::procMsg19_v21(const Msg19_v21T* m, long n) { procRtkRecord(RTK_18_V21, true, *m, n); }
void RTCM2ProcessorC::procMsg20_v22_23(const Msg20_v22_23T* m, long n) { procRtkRecord(RTK_20_V22, false, *m, n); }
void RTCM2ProcessorC::procMsg20_v21(const Msg20_v21T* m, long n) { procRtkRecord(RTK_20_V21, false, *m, n); }
void RTCM2ProcessorC::procMsg21_v22_23(const Msg21_v22_23T* m, long n) { procRtkRecord(RTK_20_V22, true, *m, n); }
void RTCM2ProcessorC::procMsg21_v21(const Msg21_v21T* m, long n) { procRtkRecord(RTK_20_V21, true, *m, n); }

// Files one message into the epoch being collected and delivers the epoch once rtkComplete is
// satisfied. A change of kind, station or measurement time ends the old collection, and what it
// held is dropped unless the special case for a missing L2 message 21 applies.
void RTCM2ProcessorC::procRtk(RtkKindT kind, bool code, const CommonHeaderT& header, const Msg18to21HeaderT& obsHeader,
                              const RtkEntryT* entries, unsigned count, bool glonass)
{
    const bool corrections = kind == RTK_20_V21 || kind == RTK_20_V22;
    if (!takesRtk(corrections)) {
        return;
    }
    const uint32_t station = header.unStationId | STATION_ID_TAG;
    // Both terms are in microseconds, as a Z-count step is 0.6 s. Z-count 100 with a measurement
    // time of 200000 gives 60200000. The Z-counts of one hour stay below 3.6e9 and so fit the
    // unsigned 32 bits.
    const uint32_t key = obsHeader.ulTimeOfMeasurement + header.unZCount * 600000u;
    if (m_rtk.kind != kind || m_rtk.stationId != station || m_rtk.key != key) {
        const bool onlyTime = m_rtk.kind == kind && m_rtk.stationId == station;
        // The next epoch has begun and the last one lacked just the L2 message 21. The station
        // evidently does not send it, so the old epoch is delivered now and later ones no longer
        // wait for it. This must happen before m_rtk is cleared, because deliverRtk reads from it.
        if (onlyTime && corrections && m_rtk.code[RTCM_2_PROC_RTK_L1].present && m_rtk.phase[RTCM_2_PROC_RTK_L1].present &&
            m_rtk.phase[RTCM_2_PROC_RTK_L2].present) {
            m_bL2Msg21Optional = true;
            deliverRtk();
        }
        m_rtk = RtkEpochT{};
        m_rtk.kind = kind;
        m_rtk.stationId = station;
        m_rtk.key = key;
    }
    const int frequency = obsHeader.uiFreqIndicator == 0 ? RTCM_2_PROC_RTK_L1 : obsHeader.uiFreqIndicator == 2 ? RTCM_2_PROC_RTK_L2 : -1;
    // Messages of other frequencies and GLONASS messages are not stored, but by now they have
    // already had their effect on the epoch change above.
    if (frequency < 0 || glonass) {
        return;
    }
    RtkMessageT& slot = code ? m_rtk.code[frequency] : m_rtk.phase[frequency];
    slot.present = true;
    slot.header = header;
    slot.obsHeader = obsHeader;
    slot.count = count;
    std::copy(entries, entries + count, slot.entries);
    // An L2 message 21 did arrive, so the following epochs wait for it again.
    if (code && corrections && frequency == RTCM_2_PROC_RTK_L2) {
        m_bL2Msg21Optional = false;
    }
    if (!code && (kind == RTK_18_V21 || kind == RTK_20_V21) && frequency == RTCM_2_PROC_RTK_L1 && count > 0 &&
        entries[count - 1].bMultipleMsg && m_locals != nullptr) {
        m_locals->m_versionCheckSubject.notify(0, 0);
    }
    // Clearing after delivery means a repeated message starts an empty collection instead of
    // sending the same epoch twice.
    if (rtkComplete()) {
        deliverRtk();
        m_rtk = RtkEpochT{};
    }
}

// Messages 18/19 need phase and code on both frequencies. For 20/21 the L2 code may be absent once
// m_bL2Msg21Optional has been learned from an earlier epoch.
bool RTCM2ProcessorC::rtkComplete() const
{
    const RtkEpochT& e = m_rtk;
    if (e.kind == RTK_18_V21 || e.kind == RTK_18_V22) {
        return e.phase[RTCM_2_PROC_RTK_L1].present && e.code[RTCM_2_PROC_RTK_L1].present && e.phase[RTCM_2_PROC_RTK_L2].present && e.code[RTCM_2_PROC_RTK_L2].present;
    }
    return e.phase[RTCM_2_PROC_RTK_L1].present && e.code[RTCM_2_PROC_RTK_L1].present && e.phase[RTCM_2_PROC_RTK_L2].present &&
           (e.code[RTCM_2_PROC_RTK_L2].present || m_bL2Msg21Optional);
}

// Derives the continuous lock time from the loss counter: while the counter stays the same, time
// runs from the epoch where it was last seen to change. The satellite must be 1 to 32, and
// m_rtkTime must already hold the time of this epoch.
void RTCM2ProcessorC::applyRtkLock(uint8_t sat, int frequency, uint8_t lossCount, POS_OBS_CHANNEL* c)
{
    LockT& lock = m_locks[sat - 1][frequency];
    if (lock.valid && lock.lossCount == lossCount) {
        c->flags |= 0x01;
        const int64_t ms = m_rtkTime.getTotalMs() - lock.lossTime.getTotalMs();
        // Ten seconds of lock give 10000 * 0.02 = 200 steps.
        c->cont = ms > LOCK_TIME_LIMIT_MS ? 0xFFFF : static_cast<uint16_t>(std::lround(ms * 0.02));
        return;
    }
    // A first sighting or a changed counter restarts the lock time at zero and leaves flag 0x01
    // clear.
    lock.valid = true;
    lock.lossTime = m_rtkTime;
    lock.lossCount = lossCount;
    c->cont = 0;
}

// Builds a full observation from a phase entry and its pseudorange. Without the pseudorange the
// channel is refused, since the range is needed to give the phase its whole-cycle offset.
bool RTCM2ProcessorC::fillFrom18_19(int f, const RtkEntryT& p, const RtkEntryT* code, POS_OBS_CHANNEL* c)
{
    if (code == nullptr) {
        return false;
    }
    // The id field sends satellite 32 as 0; the mapping also keeps the sat - 1 indices within the
    // tables.
    const uint8_t sat = p.uiSatId == 0 ? 32 : p.uiSatId;
    const double lambda = RTCM_2_PROC_RTK_LAMBDA[f];
    c->uiPrn = sat;
    c->flags |= f == RTCM_2_PROC_RTK_L2 ? 0xC0 : (0x80 | (p.bPCode ? 0x20 : 0));
    c->range = code->ulRange * 0.02;
    c->unAvFlags = 0x02;
    PhaseT& record = m_phases[sat - 1][f];
    if (!record.valid) {
        record.valid = true;
        // The message phase has the opposite sign to the range and counts 1/256 cycles. The offset
        // is picked once so that phase times wavelength lies within a cycle of the range. On L1,
        // raw 2560 (10 cycles) and 20000000 m give offset 105100719 and phase 105100709.
        record.offset = static_cast<int32_t>((p.lPhase * lambda / 256.0 + c->range) / lambda);
    } else if (static_cast<int64_t>(p.lPhase) - record.lastRaw < -(int64_t(1) << 30)) {
        record.offset -= 1 << 23;
    } else if (static_cast<int64_t>(p.lPhase) - record.lastRaw > (int64_t(1) << 30)) {
        record.offset += 1 << 23;
    }
    record.lastRaw = p.lPhase;
    c->phase = record.offset - p.lPhase / 256.0;
    c->unAvFlags |= 0x01;
    applyRtkLock(sat, f, p.uiLossCount, c);
    // Removes whole milliseconds between phase and range, leaving smaller differences alone. A
    // difference of 1.02 ms moves an L1 phase by 1575420 cycles. Only the output changes; the
    // stored offset stays, so the test is made afresh each epoch.
    const double differenceMs = (lambda * c->phase - c->range) / RTCM_2_PROC_RTK_LIGHT_MS;
    if (std::fabs(differenceMs) > 0.5) {
        c->phase -= std::round(differenceMs) * RTCM_2_PROC_RTK_LIGHT_MS / lambda;
    }
    c->ph_rms = phaseSigma(f, p.uiDataQuality);
    // Quality 0 gives 20 mm and quality 5 gives 0.02 * e^2 = 148 mm.
    c->rng_rms = mm(0.02 * std::exp(0.4 * code->uiDataQuality));
    c->unAvFlags |= 0x60;
    // Code 15 carries no multipath estimate, so the field and its flag 0x80 stay unset.
    if (code->uiMultipath < 15) {
        c->multip = multipathUnits(0.1 * std::exp(0.4 * code->uiMultipath));
        c->unAvFlags |= 0x80;
    }
    return true;
}

// Builds a channel from corrections instead of raw measurements. L1 needs its code correction, but
// L2 may go without one and then carries phase only, which matches the optional L2 message 21.
bool RTCM2ProcessorC::fillFrom20_21(int f, const RtkEntryT& p, const RtkEntryT* code, POS_OBS_CHANNEL* c)
{
    if (code == nullptr && f == RTCM_2_PROC_RTK_L1) {
        return false;
    }
    const uint8_t sat = p.uiSatId == 0 ? 32 : p.uiSatId;
    c->uiPrn = sat;
    c->flags |= f == RTCM_2_PROC_RTK_L2 ? 0xC0 : (0x80 | (p.bPCode ? 0x20 : 0));
    if (code != nullptr) {
        // Corrections are stored with reversed sign. An nPrc of 100 becomes -2 m at the fine scale
        // and -32 m at the coarse one.
        c->range = -code->nPrc * (code->uiPrcScale ? 0.32 : 0.02);
        c->vel = static_cast<float>(-code->cRrc * (code->uiRrcScale ? 0.032 : 0.002));
        // This assigns instead of adding, so it has to come before the other availability bits are
        // set.
        c->unAvFlags = 0x102;
        if (m_rtk.kind == RTK_20_V21) {
            c->rng_rms = mm((code->uiPrcScale ? 0.4907 : 0.02) * std::exp(0.4 * code->uiDataQuality));
            c->unAvFlags |= 0x40;
            if (code->uiMultipath < 15) {
                c->multip = multipathUnits(0.1 * std::exp(0.4 * code->uiMultipath));
                c->unAvFlags |= 0x80;
            }
        } else {
            // In this layout the quality is an index into steps, not an exponent: 3 means 1000 mm.
            // Multipath 7 means no value, and testing for it also keeps the index inside the
            // seven-entry table.
            static constexpr uint16_t kSigmaMm[] = {100, 250, 500, 1000, 2000, 3500, 5000, 5000};
            static constexpr double kMultipathM[] = {0.1, 0.25, 0.5, 1.0, 2.5, 5.0, 5.0};
            c->rng_rms = kSigmaMm[code->uiDataQuality & 7];
            c->unAvFlags |= 0x40;
            if ((code->uiMultipath & 7) < 7) {
                c->multip = multipathUnits(kMultipathM[code->uiMultipath & 7]);
                c->unAvFlags |= 0x80;
            }
        }
    }
    // Phase corrections need no whole-cycle offset, so m_phases is not used here.
    c->phase = -p.lPhase / 256.0;
    c->unAvFlags |= 0x01;
    applyRtkLock(sat, f, p.uiLossCount, c);
    c->issue = p.uiIod;
    c->ph_rms = phaseSigma(f, p.uiDataQuality);
    c->unAvFlags |= 0x20;
    return true;
}

// Joins the collected messages into one observation and hands it to the engine. The L1 code
// message must be present, as it supplies the time and the first smoothing value; both call paths
// ensure that.
void RTCM2ProcessorC::deliverRtk()
{
    const bool corrections = m_rtk.kind == RTK_20_V21 || m_rtk.kind == RTK_20_V22;
    const bool v21 = m_rtk.kind == RTK_18_V21 || m_rtk.kind == RTK_20_V21;
    const RtkMessageT& l1Code = m_rtk.code[RTCM_2_PROC_RTK_L1];
    POS_OBSERVATION epoch{};
    BSS::TIM::GpsC time;
    time.setFromRTCMZCount(l1Code.header.unZCount);
    // The measurement time is in microseconds and is rounded to milliseconds. m_rtkTime is set
    // before the channels are filled because applyRtkLock measures against it.
    m_rtkTime = BSS::TIM::GpsC::fromTotalMs(time.getTotalMs() +
                                            std::lround(l1Code.obsHeader.ulTimeOfMeasurement / 1000.0));
    epoch.time = m_rtkTime;
    if (m_bIonoApplied || (m_locals != nullptr && m_locals->isFKPApplied())) {
        epoch.status2 = 0x10;
    }
    epoch.station_id = m_rtk.stationId;
    epoch.clk_offs = POS_CLK_OFFS_NA;
    epoch.status = 3;
    if (corrections) {
        epoch.status2 |= 5;
    }
    uint8_t smoothing = l1Code.obsHeader.uiSmoothingInterval;
    const RtkMessageT& l2Code = m_rtk.code[RTCM_2_PROC_RTK_L2];
    // Code 3 on either frequency wins; otherwise the shorter interval is taken. L1 code 2 with L2
    // code 1 gives 60 s, and L1 code 1 with L2 code 3 gives -1.
    if (l2Code.present &&
        (l2Code.obsHeader.uiSmoothingInterval == 3 || (smoothing != 3 && l2Code.obsHeader.uiSmoothingInterval < smoothing))) {
        smoothing = l2Code.obsHeader.uiSmoothingInterval;
    }
    static constexpr int16_t kSmoothing[] = {0, 60, 300, -1};
    epoch.smooth_int = kSmoothing[smoothing & 3];
    if (smoothing == 1 || smoothing == 2) {
        epoch.status |= 4;
    }
    int n = 0;
    for (int f = RTCM_2_PROC_RTK_L1; f <= RTCM_2_PROC_RTK_L2; ++f) {
        const RtkMessageT& phase = m_rtk.phase[f];
        const RtkMessageT& code = m_rtk.code[f];
        // Phase entries drive the loop, so a satellite with code alone yields no channel. Raw ids
        // are compared on both sides, before 0 is mapped to 32.
        for (unsigned i = 0; i < phase.count && n < POS_OBS_CHANNELS; ++i) {
            const RtkEntryT& p = phase.entries[i];
            const RtkEntryT* partner = nullptr;
            for (unsigned j = 0; code.present && j < code.count && partner == nullptr; ++j) {
                if (code.entries[j].uiSatId == p.uiSatId) {
                    partner = &code.entries[j];
                }
            }
            POS_OBS_CHANNEL c{};
            // Set before the fill functions, which only add bits to flags. A refused channel does
            // not advance n, so the array has no gaps.
            c.flags = v21 && p.bMultipleMsg ? 2 : 0;
            if (corrections ? fillFrom20_21(f, p, partner, &c) : fillFrom18_19(f, p, partner, &c)) {
                epoch.chan[n++] = c;
            }
        }
    }
    // A refusal is noted, but the listeners are still notified and the message is still counted.
    if (POS_REF_NewObservation(epoch) != CPI::RC_OK && m_locals != nullptr) {
        m_locals->noteEngineRefusal();
    }
    if (m_locals != nullptr) {
        m_locals->m_obsMsgSubject.notify(0, 0);
        m_locals->countObservationMessage();
    }
}

} // namespace CDV::REL
