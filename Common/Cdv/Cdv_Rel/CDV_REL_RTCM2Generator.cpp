/*
 * Turns observation epochs and reference point data into RTCM 2 messages and hands them to the
 * provideMsg functions. generateEpoch decides by type, interval and set what is due: code
 * corrections (1 or 9, with 2 after an ephemeris change), raw observations (18 and 19) or RTK
 * corrections (20 and 21). header() has to run before a message's entries are computed, because it
 * leaves in m_restUs the time by which code corrections are shifted. Loss counters, ephemeris
 * issues, message 9 send times and the sequence number carry over between epochs. Messages 3 and
 * 22 to 24 describe the station and have calls of their own.
 */
#include "Cdv/Cdv_Rel/CDV_REL_RTCM2Generator.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3Generator.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace CDV::REL {

using namespace CIO::RTCM2;

namespace {

constexpr double RTCM2_GENERATOR_SPEED_OF_LIGHT = 299792458.0;
// Wavelengths in metres, about 0.1903 for L1 and 0.2442 for L2, indexed by the two frequency
// constants below.
constexpr double RTCM_2_GENERATOR_LAMBDA[2] = {299792458.0 / 1575.42e6, 299792458.0 / 1227.6e6};
constexpr uint8_t PREAMBLE = 0x66;
constexpr int RTCM2_GENERATOR_L1 = 0;
constexpr int RTCM2_GENERATOR_L2 = 1;

long rtcm2RoundAway(double v) { return std::lround(v); }

// Code of the first threshold a value is at or below; `above` beyond.
template <size_t N>
uint8_t codeOf(float value, const float (&limits)[N], uint8_t above)
{
    // The limits must ascend, since the first match wins, and a value equal to a limit still gets
    // that limit's code.
    for (size_t i = 0; i < N; ++i) {
        if (value <= limits[i]) {
            return static_cast<uint8_t>(i);
        }
    }
    return above;
}

uint8_t rtcm2SmoothingCode(int16_t seconds)
{
    // A negative or very long interval gets code 3. Otherwise 59 s gives 0, 60 s gives 1 and 300 s
    // gives 2.
    if (seconds < 0 || seconds >= 900) {
        return 3;
    }
    return seconds >= 300 ? 2 : seconds >= 60 ? 1 : 0;
}

bool isL1CA(const POS_OBS_CHANNEL& c) { return (c.flags & 0x60) == 0; }

} // namespace

uint8_t RTCM2GeneratorC::phaseQuality(double sigmaCycles)
{
    // Limits in thousandths of a cycle: a sigma of 0.005 cycles is 5.0 here, above 3.91 and within
    // 6.96, so the code is 1.
    static constexpr float kLimits[] = {3.91f, 6.96f, 12.39f, 22.08f, 39.33f, 70.06f, 124.8f};
    return codeOf(static_cast<float>(sigmaCycles * 1000.0), kLimits, 7);
}

uint8_t RTCM2GeneratorC::codeQuality(double sigmaM)
{
    // Limits in metres; a sigma of 0.3 m is first covered by 0.329 and gets code 7.
    static constexpr float kLimits[] = {0.02f,  0.03f, 0.045f, 0.066f, 0.099f, 0.148f, 0.22f, 0.329f,
                                        0.491f, 0.732f, 1.092f, 1.629f, 2.43f, 3.625f, 5.409f};
    return codeOf(static_cast<float>(sigmaM), kLimits, 15);
}

uint8_t RTCM2GeneratorC::multipathCode(bool known, double metres)
{
    static constexpr float kLimits[] = {0.1f,  0.149f, 0.223f, 0.332f, 0.495f, 0.739f, 1.102f,
                                        1.644f, 2.453f, 3.66f, 5.46f,  8.145f, 12.151f, 18.127f};
    return known ? codeOf(static_cast<float>(metres), kLimits, 15) : 15;
}

CommonHeaderT RTCM2GeneratorC::header(uint8_t type, const BSS::TIM::GpsC& time)
{
    CommonHeaderT h{};
    h.uiPreamble = PREAMBLE;
    h.unStationId = m_stationId;
    h.uiMessageId = type;
    // Fills the Z-count and, in m_restUs, the microseconds of the time that the Z-count does not
    // express. The observation headers and the code corrections read m_restUs afterwards, so it
    // always belongs to the header made last.
    time.calcRTCMZCountAndTime(h.unZCount, m_restUs);
    h.uiSeqNo = m_seq;
    // The sequence number runs from 0 to 7 over all message types, so headers have to be made in
    // the order in which their messages are provided.
    m_seq = static_cast<uint8_t>((m_seq + 1) % 8);
    return h;
}

bool RTCM2GeneratorC::qualifiesForCorrection(const POS_OBS_CHANNEL& c)
{
    // All three bits of 0x142 must be set, not just one of them. The PRN range also protects the
    // tables that callers index with PRN - 1.
    return c.uiPrn != 0 && c.uiPrn <= 32 && (c.unAvFlags & 0x142) == 0x142 && isL1CA(c);
}

namespace {

// PRC and RRC of a correction c (m) and a range rate (m/s), scale chosen by
// their size.
void scaleCorrection(double c, double rate, Msg1EntryT* e)
{
    // One scale bit covers both values, so either of them being too large makes both coarse. The
    // fine steps are 0.02 m and 0.002 m/s: 655.34 m gives 32767 and 0.254 m/s gives 127, the
    // largest values used. With c = 100 and a rate of 0.1, the fields become -5000 and -50.
    if (std::fabs(c) <= 655.34 && std::fabs(rate) <= 0.254) {
        e->uiScaleFactor = 0;
        e->nPrc = static_cast<int16_t>(-rtcm2RoundAway(c * 50.0));
        e->cRrc = static_cast<int8_t>(-rtcm2RoundAway(rate * 499.99997f));
    } else {
        e->uiScaleFactor = 1;
        // The coarse steps are 0.32 m and 0.032 m/s: c = 1000 gives -3125. What still does not fit
        // is clamped to plus or minus 32767 and 127, so the casts cannot wrap to the opposite
        // sign.
        e->nPrc = static_cast<int16_t>(-std::clamp(rtcm2RoundAway(c * 3.125), -32767L, 32767L));
        e->cRrc = static_cast<int8_t>(-std::clamp(rtcm2RoundAway(rate * 31.249998f), -127L, 127L));
    }
}

// The sigma is in millimetres: 999 gives 0, 1000 gives 1, 4000 gives 2 and 8000 gives 3.
uint8_t udreOf(uint16_t sigmaMm) { return sigmaMm < 1000 ? 0 : sigmaMm < 4000 ? 1 : sigmaMm <= 7999 ? 2 : 3; }

} // namespace

// Computes one entry of message 1 or 9. On failure it returns false and leaves the entry
// untouched, so the caller can use the same slot for the next channel.
bool RTCM2GeneratorC::codeCorrection(const POS_OBS_CHANNEL& c, Msg1EntryT* e) const
{
    POS_SAT_EPHEMERIS ephemeris{};
    // The ephemeris is fetched by the channel's own issue, so that the group delay taken off below
    // belongs to the issue sent as IOD.
    if (!qualifiesForCorrection(c) || POS_SAT_GetEphemeris(c.uiPrn, c.issue, &ephemeris) != CPI::RC_OK) {
        return false;
    }
    // Moves the correction back from the epoch to the time of the Z-count, using its rate. With a
    // rate of 0.5 m/s and m_restUs = 200000, 0.1 m is taken off. The group delay is in seconds and
    // becomes metres through the speed of light.
    const double corr = c.range - c.vel * (m_restUs * 1e-6) - ephemeris.tgd * RTCM2_GENERATOR_SPEED_OF_LIGHT;
    *e = Msg1EntryT{};
    scaleCorrection(corr, c.vel, e);
    e->uiIod = c.issue;
    // PRN 32 is sent as satellite 0; the others keep their number.
    e->uiSatId = c.uiPrn % 32;
    e->uiUdre = udreOf(c.rng_rms);
    return true;
}

// Computes one entry of message 2, the difference between the corrections of the same satellite
// under its old and its fresh ephemeris. Both channels must qualify, so an empty slot on one side
// is skipped quietly, while two different satellites in the same slot are a panic.
bool RTCM2GeneratorC::deltaCorrection(const POS_OBS_CHANNEL& fresh, const POS_OBS_CHANNEL& old, Msg2EntryT* e) const
{
    if (!qualifiesForCorrection(fresh) || !qualifiesForCorrection(old)) {
        return false;
    }
    if (fresh.uiPrn != old.uiPrn) {
        SYS_PANIC("rPosObsChanL1NewEphem.uiPrn == rPosObsChanL1OldEphem.uiPrn", fresh.uiPrn, old.uiPrn);
        return false;
    }
    POS_SAT_EPHEMERIS oldEphemeris{}, freshEphemeris{};
    if (POS_SAT_GetEphemeris(old.uiPrn, old.issue, &oldEphemeris) != CPI::RC_OK ||
        POS_SAT_GetEphemeris(fresh.uiPrn, fresh.issue, &freshEphemeris) != CPI::RC_OK) {
        return false;
    }
    const double rateDelta = old.vel - fresh.vel;
    // Each range gets the group delay of its own ephemeris, as in codeCorrection, and the
    // difference is moved to the Z-count with the difference of the rates.
    const double corr = (old.range - fresh.range) - oldEphemeris.tgd * RTCM2_GENERATOR_SPEED_OF_LIGHT +
                        freshEphemeris.tgd * RTCM2_GENERATOR_SPEED_OF_LIGHT - rateDelta * (m_restUs * 1e-6);
    *e = Msg2EntryT{};
    scaleCorrection(corr, rateDelta, e);
    // The entry carries the old issue, because it serves receivers that still use that ephemeris.
    e->uiIod = old.issue;
    e->uiSatId = old.uiPrn % 32;
    e->uiUdre = udreOf(old.rng_rms);
    return true;
}

// Tells whether message 2 goes out in this epoch: at once on an ephemeris change that meets a
// message 1 epoch, then again at the configured interval until the repetitions are used up. It
// updates its state with every call.
bool RTCM2GeneratorC::msg2Due(const POS_OBSERVATION& corrections, bool msg1Epoch)
{
    if (!m_msg2Initialised) {
        m_msg2Initialised = true;
        m_lastMsg2 = corrections.time;
        m_msg2Left = 0;
    }
    bool changed = false;
    bool seen[32] = {};
    for (const POS_OBS_CHANNEL& c : corrections.chan) {
        if (c.uiPrn == 0 || c.uiPrn > 32 || !isL1CA(c)) {
            continue;
        }
        const int k = c.uiPrn - 1;
        // Compared before the stored issue is overwritten. A satellite without a known issue is no
        // change.
        changed = changed || (m_iodeKnown[k] && m_iode[k] != c.issue);
        m_iode[k] = c.issue;
        m_iodeKnown[k] = true;
        seen[k] = true;
    }
    for (int k = 0; k < 32; ++k) {
        // Forgets satellites missing from this epoch, so that one coming back later with another
        // issue does not trigger a message 2.
        m_iodeKnown[k] = m_iodeKnown[k] && seen[k];
    }
    if (changed) {
        if (!msg1Epoch || m_config.numMsg2 == 0) {
            return false;
        }
        m_lastMsg2 = corrections.time;
        // The message sent now counts as the first. With numMsg2 = 3, two repetitions remain.
        m_msg2Left = static_cast<uint8_t>(m_config.numMsg2 - 1);
        return true;
    }
    const int64_t since = corrections.time.getTotalMs() - m_lastMsg2.getTotalMs();
    // Repeats only at an exact multiple of the interval since the last message 2. With 30000 ms,
    // an epoch at 30 s is due and one at 31 s is not; if the epoch at 30 s is missing, the next
    // chance is at 60 s. The test for 0 comes before the modulo, which would divide by it.
    if (m_msg2Left > 0 && m_config.msg2Interval != 0 && since > 0 && since % m_config.msg2Interval == 0) {
        m_lastMsg2 = corrections.time;
        --m_msg2Left;
        return true;
    }
    return false;
}

// sets[0] feeds the raw messages, sets[1] holds the corrections for the fresh ephemeris and
// sets[2] those for the old one; the last two are used only if `all` is set. Code and RTK messages
// have separate intervals and may both fall into one epoch.
RTCM2GeneratorC::EpochResultT RTCM2GeneratorC::generateEpoch(const POS_OBSERVATION sets[3], bool all)
{
    EpochResultT result;
    const eRtcm2TypeObsMsg type = m_config.typeObsMsg;
    const bool codeSets = type == eRtcm2Msg1 || type == eRtcm2Msg9 || type == eRtcm2Msg1And18_19 ||
                          type == eRtcm2Msg1And20_21;
    if (codeSets && all) {
        const POS_OBSERVATION& fresh = sets[1];
        const POS_OBSERVATION& old = sets[2];
        const bool msg1Epoch = m_config.msg1Interval != 0 && fresh.time.getMilliseconds() % m_config.msg1Interval == 0;
        if (msg2Due(fresh, msg1Epoch)) {
            Msg2T m{};
            // Stamped with the time of the old set, and made before the entries because
            // deltaCorrection reads m_restUs.
            m.header = header(2, old.time);
            long n = 0;
            for (int i = 0; i < POS_OBS_CHANNELS && n < static_cast<long>(MAX_ENTRIES); ++i) {
                // Both sets must keep a satellite in the same channel slot. n advances only on
                // success, so the entries stay without gaps.
                if (deltaCorrection(fresh.chan[i], old.chan[i], &m.entries[n])) {
                    ++n;
                }
            }
            provideMsg2(&m, n);
            result.sent = true;
        }
        if (msg1Epoch) {
            const bool msg9 = type == eRtcm2Msg9;
            Msg1T m{};
            m.header = header(msg9 ? 9 : 1, fresh.time);
            bool chosen[POS_OBS_CHANNELS] = {};
            if (msg9) {
                int candidates[POS_OBS_CHANNELS];
                int count = 0;
                Msg1EntryT probe{};
                for (int i = 0; i < POS_OBS_CHANNELS; ++i) {
                    // A trial run whose entry is thrown away: only satellites that really yield a
                    // correction may compete for the few places of message 9. It also ensures PRNs
                    // of 1 to 32 for the index in the sort.
                    if (codeCorrection(fresh.chan[i], &probe)) {
                        candidates[count++] = i;
                    }
                }
                // The satellites sent longest ago come first, and ties keep their channel order.
                // With eight candidates of equal, older send times and maxSatMsg9 = 3, the first
                // epoch takes candidates 0 to 2, the next 3 to 5 and the third 6, 7 and 0.
                std::stable_sort(candidates, candidates + count, [&](int a, int b) {
                    return m_msg9Sent[fresh.chan[a].uiPrn - 1].getTotalMs() <
                           m_msg9Sent[fresh.chan[b].uiPrn - 1].getTotalMs();
                });
                for (int i = 0; i < std::min<int>(count, m_config.maxSatMsg9); ++i) {
                    chosen[candidates[i]] = true;
                    m_msg9Sent[fresh.chan[candidates[i]].uiPrn - 1] = fresh.time;
                }
            } else {
                std::fill(std::begin(chosen), std::end(chosen), true);
            }
            long n = 0;
            result.rtcm1_2.time = fresh.time;
            for (int i = 0; i < POS_OBS_CHANNELS && n < static_cast<long>(MAX_ENTRIES); ++i) {
                // With message 1 every channel is chosen, and codeCorrection alone sorts out the
                // unusable ones.
                if (chosen[i] && codeCorrection(fresh.chan[i], &m.entries[n])) {
                    const POS_OBS_CHANNEL& c = fresh.chan[i];
                    result.rtcm1_2.aSats[n] = {c.uiPrn, c.range, c.vel, c.issue};
                    ++n;
                }
            }
            result.rtcm1_2.uiNumSat = static_cast<uint8_t>(n);
            provideMsg1(&m, n);
            result.sent = true;
            result.codeCorrections = true;
            // For the types combined with RTK messages the summary is left to the RTK part below,
            // which fills it from its own observations.
            if (type == eRtcm2Msg1 || type == eRtcm2Msg9) {
                result.counts = true;
                result.summary.numSats = static_cast<uint8_t>(n);
                result.summary.sent.unWeek = fresh.time.getWeek();
                result.summary.sent.ulMs = fresh.time.getMilliseconds();
                result.summary.sent.ucNumSats = static_cast<uint8_t>(n);
            }
        }
    }
    // Epochs are due by their millisecond count, not by the time since the last message: with an
    // interval of 1000, a time ending in 000 is due and one ending in 200 is not. An interval of 0
    // turns the RTK messages off.
    const bool rtkEpoch = m_config.rtkInterval != 0 && sets[0].time.getMilliseconds() % m_config.rtkInterval == 0;
    if (!sendsRtk() || !rtkEpoch) {
        return result;
    }
    const bool raw = type == eRtcm2Msg18_19Set || type == eRtcm2Msg1And18_19;
    if (raw && sets[0].status2 != 1) {
        generateRtkRaw(sets[0], &result);
    } else if (!raw && all && sets[1].status2 == 1 && sets[2].status2 == 1) {
        generateRtkCorrections(sets[1], sets[2], &result);
    }
    result.sent = true;
    result.counts = true;
    return result;
}

// Counts the breaks of lock of a satellite (1 to 32) on one frequency, modulo 32. A continuity
// value lower than the previous one is a break: 50, 51, 0, 1 adds one at the 0 and nothing at the
// 1.
uint8_t RTCM2GeneratorC::lossCount(uint8_t sat, int frequency, uint16_t cont)
{
    LossT& loss = m_loss[sat - 1][frequency];
    if (cont < loss.lastCont) {
        loss.count = static_cast<uint8_t>((loss.count + 1) % 32);
    }
    loss.lastCont = cont;
    return loss.count;
}

namespace {

// Fields the raw and the correction messages share.
template <class EntryT>
bool phaseEntry(const POS_OBS_CHANNEL& c, int frequency, EntryT* e)
{
    // Both bits of 0x21 are required. When they are missing the entry is not written, and the
    // caller keeps its slot for the next satellite.
    if ((c.unAvFlags & 0x21) != 0x21) {
        return false;
    }
    e->uiSatId = c.uiPrn % 32;
    e->bPCode = (c.flags & 0x60) != 0;
    // ph_rms counts in 0.00001 m. A value of 100 on L1 is 0.001 m, or about 0.00525 cycles, which
    // is quality code 1.
    e->uiDataQuality = RTCM2GeneratorC::phaseQuality(c.ph_rms * 1e-5 / RTCM_2_GENERATOR_LAMBDA[frequency]);
    return true;
}

// Collects what was sent for the epoch summary. L1 and L2 of a satellite share one entry, found by
// its PRN; once the table is full, further satellites are left out.
void recordSatellite(RtmeInObservationDataT& sent, const POS_OBS_CHANNEL& c, int frequency)
{
    RtmeInSatObsT* s = nullptr;
    for (uint8_t i = 0; i < sent.ucNumSats; ++i) {
        if (sent.aSats[i].uiPrn == c.uiPrn) {
            s = &sent.aSats[i];
        }
    }
    if (s == nullptr) {
        if (sent.ucNumSats >= RTME_OBS_MAX_SATS) {
            return;
        }
        s = &sent.aSats[sent.ucNumSats++];
        s->uiPrn = c.uiPrn;
    }
    if (c.unAvFlags & 0x02) {
        s->ucValid |= frequency == RTCM2_GENERATOR_L1 ? RTME_L1_CODE : RTME_L2_CODE;
        (frequency == RTCM2_GENERATOR_L1 ? s->dL1Code : s->dL2Code) = c.range;
    }
    if (c.unAvFlags & 0x01) {
        s->ucValid |= frequency == RTCM2_GENERATOR_L1 ? RTME_L1_PHASE : RTME_L2_PHASE;
        (frequency == RTCM2_GENERATOR_L1 ? s->dL1Phase : s->dL2Phase) = c.phase;
    }
}

} // namespace

// Builds messages 18 (phase) and 19 (code) for one or two frequencies in the layout of the given
// types. The headers are made in the same order in which the messages are provided at the end, 18
// then 19 for L1 and the same for L2, so that the sequence numbers ascend.
template <class Msg18T, class Msg19T>
void RTCM2GeneratorC::rawMessages(const POS_OBSERVATION& epoch, EpochResultT* result)
{
    constexpr bool v21 = std::is_same_v<Msg18T, Msg18_v21T>;
    const bool withL2 = !m_config.l1Only;
    Msg18T m18[2]{};
    Msg19T m19[2]{};
    long n18[2] = {}, n19[2] = {};
    for (int f = RTCM2_GENERATOR_L1; f <= (withL2 ? RTCM2_GENERATOR_L2 : RTCM2_GENERATOR_L1); ++f) {
        m18[f].header = header(18, epoch.time);
        m18[f].obsHeader = {0, static_cast<uint8_t>(f == RTCM2_GENERATOR_L1 ? 0 : 2), static_cast<uint32_t>(m_restUs)};
        m19[f].header = header(19, epoch.time);
        m19[f].obsHeader = {rtcm2SmoothingCode(epoch.smooth_int), static_cast<uint8_t>(f == RTCM2_GENERATOR_L1 ? 0 : 2), static_cast<uint32_t>(m_restUs)};
    }
    POS_OBS_CHAN_ASSIGN table[32];
    POS_UTI_GetObsChanAssignment(epoch, table);
    RtmeOutEpochSummaryT& summary = result->summary;
    summary.sent.unWeek = epoch.time.getWeek();
    summary.sent.ulMs = epoch.time.getMilliseconds();
    for (const POS_OBS_CHAN_ASSIGN& entry : table) {
        // 0xFF marks a channel that is not assigned. For L1 the first assignment is preferred and
        // the second is only a substitute.
        const uint8_t channels[2] = {entry.chan[0] != 0xFF ? entry.chan[0] : entry.chan[1], entry.chan[2]};
        for (int f = RTCM2_GENERATOR_L1; f <= (withL2 ? RTCM2_GENERATOR_L2 : RTCM2_GENERATOR_L1); ++f) {
            if (channels[f] == 0xFF) {
                continue;
            }
            const POS_OBS_CHANNEL& c = epoch.chan[channels[f]];
            ++(f == RTCM2_GENERATOR_L1 ? summary.numSats : summary.numSatsL2);
            recordSatellite(summary.sent, c, f);
            // Called before the phase is checked, so a break of lock is counted even in an epoch
            // whose phase cannot be sent.
            const uint8_t loss = lossCount(c.uiPrn, f, c.cont);
            if (n18[f] < static_cast<long>(MAX_ENTRIES)) {
                auto& e = m18[f].entries[n18[f]];
                if (phaseEntry(c, f, &e)) {
                    e.uiLossCount = loss;
                    // Wraps the phase to 2^23 cycles, reverses its sign and counts in 1/256 cycle:
                    // 10.5 cycles gives (8388608 - 10.5) * 256 = 2147480960. A phase of 0 gives
                    // 2^31, which no int32_t can hold, hence the detour over int64_t and uint32_t.
                    const double wrapped = std::fmod(c.phase, 8388608.0);
                    const int64_t raw = static_cast<int64_t>((8388608.0 - (wrapped < 0 ? wrapped + 8388608.0 : wrapped)) * 256.0);
                    e.lCarrierPhase = static_cast<int32_t>(static_cast<uint32_t>(raw));
                    ++n18[f];
                }
            }
            if (n19[f] < static_cast<long>(MAX_ENTRIES) && (c.unAvFlags & 0x42) == 0x42) {
                auto& e = m19[f].entries[n19[f]++];
                e.uiSatId = c.uiPrn % 32;
                e.bPCode = (c.flags & 0x60) != 0;
                e.uiMultipath = multipathCode((c.unAvFlags & 0x80) != 0, c.multip * 1e-4);
                e.uiDataQuality = codeQuality(c.rng_rms * 0.001);
                // In steps of 0.02 m, cut off rather than rounded; 21000000 m becomes 1050000000.
                e.ulPseudorange = static_cast<uint32_t>(c.range * 50.0);
            }
        }
    }
    // Every message but the epoch's last says that more follow, so that a
    // receiver keeps collecting until the last one.
    if constexpr (!v21) {
        for (int f = RTCM2_GENERATOR_L1; f <= (withL2 ? RTCM2_GENERATOR_L2 : RTCM2_GENERATOR_L1); ++f) {
            const bool last = f == (withL2 ? RTCM2_GENERATOR_L2 : RTCM2_GENERATOR_L1);
            for (long i = 0; i < n18[f]; ++i) {
                m18[f].entries[i].bMultipleMsg = 1;
            }
            for (long i = 0; i < n19[f]; ++i) {
                m19[f].entries[i].bMultipleMsg = last ? 0 : 1;
            }
        }
    }
    for (int f = RTCM2_GENERATOR_L1; f <= (withL2 ? RTCM2_GENERATOR_L2 : RTCM2_GENERATOR_L1); ++f) {
        if constexpr (v21) {
            provideMsg18_v21(&m18[f], n18[f]);
            provideMsg19_v21(&m19[f], n19[f]);
        } else {
            provideMsg18_v22_23(&m18[f], n18[f]);
            provideMsg19_v22_23(&m19[f], n19[f]);
        }
    }
}

// Versions 2.2 and 2.3 share one layout, so only 2.1 needs message types of its own.
void RTCM2GeneratorC::generateRtkRaw(const POS_OBSERVATION& epoch, EpochResultT* result)
{
    if (m_config.version == eRtcm2V21) {
        rawMessages<Msg18_v21T, Msg19_v21T>(epoch, result);
    } else {
        rawMessages<Msg18_v22_23T, Msg19_v22_23T>(epoch, result);
    }
}

// Builds messages 20 (phase corrections) and 21 (code corrections), with the same header order as
// rawMessages. For each satellite it chooses whether the old or the fresh ephemeris set supplies
// the values.
template <class Msg20T, class Msg21T>
void RTCM2GeneratorC::correctionMessages(const POS_OBSERVATION& fresh, const POS_OBSERVATION& old,
                                         EpochResultT* result)
{
    constexpr bool v21 = std::is_same_v<Msg20T, Msg20_v21T>;
    const bool withL2 = !m_config.l1Only;
    // How long a satellite stays with its old ephemeris after a change, in milliseconds; it
    // depends on the version.
    const int64_t switchMs = v21 ? 60000 : 90000;
    Msg20T m20[2]{};
    Msg21T m21[2]{};
    long n20[2] = {}, n21[2] = {};
    for (int f = RTCM2_GENERATOR_L1; f <= (withL2 ? RTCM2_GENERATOR_L2 : RTCM2_GENERATOR_L1); ++f) {
        m20[f].header = header(20, fresh.time);
        m20[f].obsHeader = {0, static_cast<uint8_t>(f == RTCM2_GENERATOR_L1 ? 0 : 2), static_cast<uint32_t>(m_restUs)};
        m21[f].header = header(21, fresh.time);
        m21[f].obsHeader = {rtcm2SmoothingCode(fresh.smooth_int), static_cast<uint8_t>(f == RTCM2_GENERATOR_L1 ? 0 : 2), static_cast<uint32_t>(m_restUs)};
    }
    POS_OBS_CHAN_ASSIGN freshTable[32], oldTable[32];
    POS_UTI_GetObsChanAssignment(fresh, freshTable);
    POS_UTI_GetObsChanAssignment(old, oldTable);
    RtmeOutEpochSummaryT& summary = result->summary;
    summary.sent.unWeek = fresh.time.getWeek();
    summary.sent.ulMs = fresh.time.getMilliseconds();
    for (int k = 0; k < 32; ++k) {
        const uint8_t l1 = freshTable[k].chan[0] != 0xFF ? freshTable[k].chan[0] : freshTable[k].chan[1];
        if (l1 == 0xFF && freshTable[k].chan[2] == 0xFF) {
            continue;
        }
        // After an ephemeris change the corrections of the old ephemeris
        // go on for a while.
        SwitchT& sw = m_switch[k];
        // The issue comes from the fresh set even while the old one is being sent, as otherwise
        // the next change would not be noticed. L2 supplies it if the satellite has no L1 channel.
        const uint8_t iode = l1 != 0xFF ? fresh.chan[l1].issue : fresh.chan[freshTable[k].chan[2]].issue;
        if (!sw.known) {
            // A satellite seen for the first time starts directly with the fresh set, as there is
            // no earlier issue to bridge.
            sw = {true, iode, false, fresh.time};
        } else if (sw.iode != iode) {
            // Each further change starts the waiting time anew. With 90000 ms, a change at 0 s
            // keeps the old set up to 89 s, and the epoch at 90 s uses the fresh one.
            sw = {true, iode, true, fresh.time};
        }
        if (sw.switched && fresh.time.getTotalMs() - sw.time.getTotalMs() >= switchMs) {
            sw.switched = false;
        }
        const POS_OBSERVATION& source = sw.switched ? old : fresh;
        // The channel table has to change together with the set, since its indices are only valid
        // in the set it was made from. A satellite without channels in the old set is left out
        // while it is switched.
        const POS_OBS_CHAN_ASSIGN& assign = sw.switched ? oldTable[k] : freshTable[k];
        const uint8_t channels[2] = {assign.chan[0] != 0xFF ? assign.chan[0] : assign.chan[1], assign.chan[2]};
        for (int f = RTCM2_GENERATOR_L1; f <= (withL2 ? RTCM2_GENERATOR_L2 : RTCM2_GENERATOR_L1); ++f) {
            if (channels[f] == 0xFF) {
                continue;
            }
            const POS_OBS_CHANNEL& c = source.chan[channels[f]];
            ++(f == RTCM2_GENERATOR_L1 ? summary.numSats : summary.numSatsL2);
            recordSatellite(summary.sent, c, f);
            const uint8_t loss = lossCount(c.uiPrn, f, c.cont);
            if (n20[f] < static_cast<long>(MAX_ENTRIES)) {
                auto& e = m20[f].entries[n20[f]];
                if (phaseEntry(c, f, &e)) {
                    e.uiLossCount = loss;
                    // In 1/256 cycle with the sign reversed, so 2.5 cycles become -640.
                    e.lPhaseCorr = static_cast<int32_t>(-rtcm2RoundAway(c.phase * 256.0));
                    e.uiIod = c.issue;
                    ++n20[f];
                }
            }
            if (n21[f] < static_cast<long>(MAX_ENTRIES) && (c.unAvFlags & 0x142) == 0x142) {
                auto& e = m21[f].entries[n21[f]++];
                e.uiSatId = c.uiPrn % 32;
                e.bPCode = (c.flags & 0x60) != 0;
                e.uiIod = c.issue;
                const bool multipath = (c.unAvFlags & 0x80) != 0;
                const double metres = c.multip * 1e-4;
                const float sigma = static_cast<float>(c.rng_rms * 0.001);
                // A first choice by size alone. In version 2.1 the sigma may still change it
                // below, so the range must not be scaled before that.
                e.uiPrcScale = std::fabs(c.range) > 655.34 ? 1 : 0;
                if constexpr (v21) {
                    e.uiMultipath = multipathCode(multipath, metres);
                    static constexpr float kLower[] = {0.02f, 0.03f, 0.045f, 0.066f, 0.099f, 0.148f, 0.22f, 0.329f};
                    static constexpr float kUpper[] = {0.491f, 0.732f, 1.092f, 1.629f, 2.43f, 3.625f, 5.409f};
                    // Here the scale bit also selects the quality table. A sigma of 0.5 m needs
                    // the upper one and forces the coarse scale with code 1, while 0.1 m at the
                    // fine scale gives code 5.
                    if (sigma > 0.329f) {
                        e.uiPrcScale = 1;
                        e.uiDataQuality = codeOf(sigma, kUpper, 7);
                    } else {
                        // If the size of the correction has already forced the coarse scale, a
                        // small sigma falls into the first class of the upper table, code 0.
                        e.uiDataQuality = e.uiPrcScale ? 0 : codeOf(sigma, kLower, 7);
                    }
                } else {
                    static constexpr float kMultipath[] = {0.1f, 0.25f, 0.5f, 1.0f, 2.5f, 5.0f};
                    static constexpr float kQuality[] = {0.1f, 0.25f, 0.5f, 1.0f, 2.0f, 3.5f, 5.0f};
                    e.uiMultipath = multipath ? codeOf(static_cast<float>(metres), kMultipath, 6) : 6;
                    e.uiDataQuality = codeOf(sigma, kQuality, 7);
                }
                // The range is not moved to the Z-count as in codeCorrection; the observation
                // header carries m_restUs instead. 100 m gives -5000 at the fine scale and -313 at
                // the coarse one.
                e.nPrc = static_cast<int16_t>(
                    -std::clamp(rtcm2RoundAway(c.range * (e.uiPrcScale ? 3.125 : 50.0)), -32767L, 32767L));
                // Range and rate have separate scale bits here, unlike in scaleCorrection, so a
                // fast rate does not coarsen the range.
                e.uiRrcScale = std::fabs(c.vel) > 0.254 ? 1 : 0;
                e.cRrc = static_cast<int8_t>(
                    -std::clamp(rtcm2RoundAway(c.vel * (e.uiRrcScale ? 31.249998f : 499.99997f)), -127L, 127L));
            }
        }
    }
    if constexpr (!v21) {
        for (int f = RTCM2_GENERATOR_L1; f <= (withL2 ? RTCM2_GENERATOR_L2 : RTCM2_GENERATOR_L1); ++f) {
            const bool last = f == (withL2 ? RTCM2_GENERATOR_L2 : RTCM2_GENERATOR_L1);
            for (long i = 0; i < n20[f]; ++i) {
                // Message 20 is followed by message 21 of the same frequency, so it can never be
                // the last one.
                m20[f].entries[i].bMultipleMsg = 1;
            }
            for (long i = 0; i < n21[f]; ++i) {
                m21[f].entries[i].bMultipleMsg = last ? 0 : 1;
            }
        }
    }
    for (int f = RTCM2_GENERATOR_L1; f <= (withL2 ? RTCM2_GENERATOR_L2 : RTCM2_GENERATOR_L1); ++f) {
        if constexpr (v21) {
            provideMsg20_v21(&m20[f], n20[f]);
            provideMsg21_v21(&m21[f], n21[f]);
        } else {
            provideMsg20_v22_23(&m20[f], n20[f]);
            provideMsg21_v22_23(&m21[f], n21[f]);
        }
    }
}

void RTCM2GeneratorC::generateRtkCorrections(const POS_OBSERVATION& fresh, const POS_OBSERVATION& old,
                                             EpochResultT* result)
{
    if (m_config.version == eRtcm2V21) {
        correctionMessages<Msg20_v21T, Msg21_v21T>(fresh, old, result);
    } else {
        correctionMessages<Msg20_v22_23T, Msg21_v22_23T>(fresh, old, result);
    }
}

// Sends the reference position: message 3 in whole centimetres for every configuration, and before
// it, for RTK outputs above version 2.1, message 22 with the remainder and the antenna data.
void RTCM2GeneratorC::generateMsg3And22(const POS_REF_POINT& point, const POS_ANT_INFO* antenna, float antennaHeight)
{
    const BSS::TIM::GpsC now = BSS::TIM::GpsC::getCurrentTime();
    const POS_COORDS& x = point.point.coords;
    long whole[3];
    for (int k = 0; k < 3; ++k) {
        whole[k] = rtcm2RoundAway(x.c[k] * 100.0);
    }
    if (m_config.version != eRtcm2V21 && sendsRtk()) {
        Msg22T m{};
        m.header = header(22, now);
        // The part that rounding to centimetres took away, in 1/256 cm. An X of 1234567.8912 m is
        // 123456789 cm plus 0.12 cm, which is sent as 30.
        m.cL1DeltaX = static_cast<int8_t>((x.c[0] * 100.0 - whole[0]) * 256.0);
        m.cL1DeltaY = static_cast<int8_t>((x.c[1] * 100.0 - whole[1]) * 256.0);
        m.cL1DeltaZ = static_cast<int8_t>((x.c[2] * 100.0 - whole[2]) * 256.0);
        m.bFlagB = m.bFlagC = m_config.version == eRtcm2V23;
        // The limit is 262143 steps of 1/256 cm; 1.5 m becomes 38400. A negative height or NaN
        // fails the comparison too and counts as not fitting.
        const bool heightFits = antennaHeight >= 0.0f && antennaHeight <= 10.2399609375f;
        m.uiNumWords = heightFits ? 2 : 1;
        if (heightFits) {
            m.ulAntennaHeight = static_cast<uint32_t>(antennaHeight * 25600.0);
        }
        POS_COORDS geo{}, l2Geo{}, l2{};
        // The shift to the L2 phase centre works on geographic coordinates, hence the way there
        // and back. If there is no antenna or one step fails, the message goes out without the L2
        // word.
        if (antenna != nullptr && POS_CTL_Cart2Geo(x, &geo) == CPI::RC_OK &&
            POS_UTI_L1ToL2PhaseCenter(geo, *antenna, &l2Geo) == CPI::RC_OK &&
            POS_CTL_Geo2Cart(l2Geo, &l2) == CPI::RC_OK) {
            // Measured from the same whole centimetres as L1, not from a rounded L2 position, and
            // in coarser steps of 1/16 cm.
            m.cL2DeltaX = static_cast<int8_t>((l2.c[0] * 100.0 - whole[0]) * 16.0);
            m.cL2DeltaY = static_cast<int8_t>((l2.c[1] * 100.0 - whole[1]) * 16.0);
            m.cL2DeltaZ = static_cast<int8_t>((l2.c[2] * 100.0 - whole[2]) * 16.0);
            // The third word needs the second: a height that does not fit
            // is sent as none rather than as 0 m.
            m.bNoHeight = !heightFits;
            m.uiNumWords = 3;
        }
        provideMsg22(&m);
    }
    Msg3T m3{};
    // Made only after message 22 has been provided, so that the sequence numbers follow the order
    // of sending.
    m3.header = header(3, now);
    m3.lX = static_cast<int32_t>(whole[0]);
    m3.lY = static_cast<int32_t>(whole[1]);
    m3.lZ = static_cast<int32_t>(whole[2]);
    provideMsg3(&m3);
}

// Describes the antenna by its descriptor and serial number; sent only for version 2.3 with RTK
// messages.
void RTCM2GeneratorC::generateMsg23(const POS_ANT_INFO& antenna)
{
    if (m_config.version != eRtcm2V23 || !sendsRtk()) {
        return;
    }
    Msg23T m{};
    m.header = header(23, BSS::TIM::GpsC::getCurrentTime());
    m.uiSetupId = antenna.setup;
    m.bAntennaFlag = 1;
    // Bounded by the array size, so a number that fills its field without a terminator is not read
    // beyond it. At most 31 characters are sent, and an empty number clears the flag below.
    const size_t serial = std::min<size_t>(31, strnlen(antenna.szAntNo, sizeof antenna.szAntNo));
    m.bSerialFollows = serial > 0;
    m.uiSerialLen = static_cast<uint8_t>(serial);
    std::memcpy(m.szSerialNo, antenna.szAntNo, serial);
    const char* fixed = RTCM3GeneratorC::builtInDescriptor(antenna.type);
    // A built-in descriptor for the antenna type takes precedence over the stored name.
    const char* desc = fixed != nullptr ? fixed : antenna.szAntName;
    const size_t length = std::min<size_t>(31, strnlen(desc, sizeof antenna.szAntName));
    std::memcpy(m.szDesc, desc, length);
    m.uiDescLen = static_cast<uint8_t>(length);
    provideMsg23(&m);
}

void RTCM2GeneratorC::generateMsg24(const POS_REF_POINT& point, float antennaHeight)
{
    if (m_config.version != eRtcm2V23 || !sendsRtk()) {
        return;
    }
    Msg24T m{};
    m.header = header(24, BSS::TIM::GpsC::getCurrentTime());
    m.dEcefX = static_cast<double>(rtcm2RoundAway(point.point.coords.c[0] * 10000.0));
    m.dEcefY = static_cast<double>(rtcm2RoundAway(point.point.coords.c[1] * 10000.0));
    m.dEcefZ = static_cast<double>(rtcm2RoundAway(point.point.coords.c[2] * 10000.0));
    // A height outside the range, or NaN, leaves the flag at 0 and the message goes out without
    // one. Inside it, the steps are 0.1 mm: 1.5 m becomes 15000.
    if (antennaHeight >= 0.0f && antennaHeight <= 26.2144f) {
        m.bHeightFollows = 1;
        m.ulAntennaHeight = static_cast<uint32_t>(antennaHeight * 10000.0);
    }
    provideMsg24(&m);
}

} // namespace CDV::REL
