/*
 * Fills CMR message structures from an observation epoch or a reference point and passes each to
 * the matching provide call. The epoch path picks up to twelve satellites, ties both carrier
 * phases and the L2 code to one rounded L1 range, and returns a summary for the statistics. Phase
 * alignment, slip counters and the CMR+ page counter carry over from epoch to epoch, so one object
 * should see one stream in time order. In CMR+, ask plusCycleStarts and build the station blocks
 * before generateObservations, which advances the page counter.
 */
#include "Cdv/Cdv_Rel/CDV_REL_CMRGenerator.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace CDV::REL {

using namespace CIO::CMR;

namespace {

// Metres that light travels in one millisecond, the modulus of the L1 range sent.
constexpr double CMR_GENERATOR_LIGHT_MS = 299792.458;
constexpr double CMR_GENERATOR_LAMBDA1 = 299792458.0 / 1575.42e6;
constexpr double CMR_GENERATOR_LAMBDA2 = 299792458.0 / 1227.6e6;
// The 20-bit carrier-minus-code fields reach 2048 cycles (1024 for a
// half-cycle L2 phase) either side: 240 m holds on both frequencies.
constexpr double CMR_GENERATOR_PHASE_REACH_M = 240.0;

// Halves go away from zero here, -2.5 to -3, while roundHalfUp takes -2.5 to -2; the two are not
// interchangeable for negative values.
int32_t cmrRoundAway(double v) { return static_cast<int32_t>(std::lround(v)); }
double roundHalfUp(double v) { return std::floor(v + 0.5); }

// Scales everything by 1000, so an antenna height of 1.5 becomes 1500. Height and offsets have to
// stay within about 32.767 either side before scaling to fit their 16-bit fields.
void putCoordinates(const POS_REF_POINT& point, float antennaHeight, const POS_PNT_HORZ_OFFSET& offset, double& x,
                    double& y, double& z, int16_t& height, int16_t& east, int16_t& north, uint8_t& accuracy)
{
    x = point.point.coords.c[0] * 1000.0;
    y = point.point.coords.c[1] * 1000.0;
    z = point.point.coords.c[2] * 1000.0;
    height = static_cast<int16_t>(cmrRoundAway(antennaHeight * 1000.0));
    east = static_cast<int16_t>(cmrRoundAway(offset.east * 1000.0));
    north = static_cast<int16_t>(cmrRoundAway(offset.north * 1000.0));
    accuracy = CMRGeneratorC::accuracyCode(point.point);
}

} // namespace

// Works in quarter units with the fraction cut off: 160 gives (40 - 28) / 2 = 6. The formula ends
// at 12 for 208, and anything above jumps to 15, so 13 and 14 do not occur.
uint8_t CMRGeneratorC::l1SnrCode(uint8_t sn)
{
    if (sn > 208) {
        return 15;
    }
    return sn >= 120 ? static_cast<uint8_t>((sn / 4.0 - 28.0) / 2.0) : 0;
}

// Integer division by 16: 100 gives 6 and 220 gives 13. Below 100 the code is 0, above 220 it is
// 15.
uint8_t CMRGeneratorC::l2SnrCode(uint8_t sn)
{
    if (sn > 220) {
        return 15;
    }
    return sn >= 100 ? static_cast<uint8_t>(sn / 16) : 0;
}

uint8_t CMRGeneratorC::accuracyCode(const POS_POINT& point)
{
    if (!(point.valid1 & POS_V1_QUALITY)) {
        return 0;
    }
    // Limits fall, and the first one exceeded gives the code: 0.03 is not above 0.05 but is above
    // 0.01, hence code 11. The comparison is strict, so exactly 1 gives 8, not 7. Code 0 stands
    // both for a missing quality and for values above 5000.
    static constexpr double kAbove[] = {5000, 1000, 500, 100, 50, 10, 5, 1, 0.5, 0.1, 0.05, 0.01, 0.005, 0.001, 1e-10};
    const double cq = POS_UTI_GetCQ(point.quality);
    for (uint8_t code = 0; code < 15; ++code) {
        if (cq > kAbove[code]) {
            return code;
        }
    }
    return 15;
}

uint8_t CMRGeneratorC::slipCount(uint8_t sat, int frequency, uint16_t cont, bool restarted)
{
    // Satellite numbers count from 1 to 32, so the caller must have checked the PRN before this
    // index. A lock count lower than the last one means that lock was lost in between; together
    // with a restart it still counts as one slip. The counter wraps after 255.
    uint16_t& last = m_lastCont[sat - 1][frequency];
    uint8_t& slips = m_slips[sat - 1][frequency];
    if (cont < last || restarted) {
        ++slips;
    }
    last = cont;
    return slips;
}

RtmeOutEpochSummaryT CMRGeneratorC::generateObservations(const POS_OBSERVATION& epoch)
{
    RtmeOutEpochSummaryT summary;
    CMR0HdrT header{};
    header.uiVersion = 3;
    header.uiStationId = m_stationId;
    header.ulEpochTime = epoch.time.calcCMREpoch();
    header.uiClockBiasValid = 3;
    CMR0ChanT entries[MAX_SATELLITES] = {};
    Arvena7_0ChanT extras[MAX_SATELLITES] = {};
    unsigned count = 0;
    unsigned extraCount = 0;
    POS_OBS_CHAN_ASSIGN table[32];
    POS_UTI_GetObsChanAssignment(epoch, table);
    summary.sent.unWeek = epoch.time.getWeek();
    summary.sent.ulMs = epoch.time.getMilliseconds();
    for (const POS_OBS_CHAN_ASSIGN& entry : table) {
        // The table can name 32 satellites but the message arrays hold MAX_SATELLITES; later ones
        // are dropped, from the statistics too.
        if (count >= MAX_SATELLITES) {
            break;
        }
        // 0xFF marks an empty slot. Slot 0 is preferred; slot 1 is used, and flagged as P-code,
        // just when slot 0 is empty.
        const bool pCode = entry.chan[0] == 0xFF;
        const uint8_t l1 = pCode ? entry.chan[1] : entry.chan[0];
        if (l1 == 0xFF) {
            continue;
        }
        const POS_OBS_CHANNEL& c1 = epoch.chan[l1];
        // A satellite without an L1 code is left out altogether, since every other value is sent
        // relative to that range. The PRN check also keeps the slip tables in bounds.
        if (c1.uiPrn == 0 || c1.uiPrn > 32 || !(c1.flags & 0x80) || !(c1.unAvFlags & 0x02)) {
            continue;
        }
        CMR0ChanT& e = entries[count++];
        const uint8_t sat = c1.uiPrn;
        // PRN 32 goes out as 0; the aligner, slip counters and statistics keep using the real
        // number.
        e.uiPrn = sat % 32;
        e.bPCode = pCode;
        // The range within one light millisecond, in eighths of an L1 cycle. For 22000000 m, 73
        // whole milliseconds leave 115150.566 m, about 605120.31 cycles, sent as 4840962.
        e.ulL1Range = static_cast<uint32_t>(roundHalfUp(std::fmod(c1.range, CMR_GENERATOR_LIGHT_MS) / CMR_GENERATOR_LAMBDA1 * 8.0));
        // The full range rounded to the same eighth. A light millisecond is exactly 1575420 L1
        // cycles, so this matches the reduced range sent, and differences taken from it fit what
        // the receiver rebuilds.
        const double wholeRange = roundHalfUp(c1.range / CMR_GENERATOR_LAMBDA1 * 8.0) / 8.0; // cycles
        bool moved = false;
        if (c1.unAvFlags & 0x01) {
            e.bPhaseValid = true;
            const double phase = m_phases.align(sat, 0, c1.phase, CMR_GENERATOR_LAMBDA1, wholeRange * CMR_GENERATOR_LAMBDA1, CMR_GENERATOR_PHASE_REACH_M, &moved);
            // In 1/256 cycle: a code 3.5 cycles above the aligned phase is sent as 896.
            e.lL1CarrierMinusCode = cmrRoundAway((wholeRange - phase) * 256.0);
        }
        e.uiL1Snr = (c1.unAvFlags & 0x10) ? l1SnrCode(c1.sn) : 0;
        e.uiL1SlipCount = slipCount(sat, 0, c1.cont, moved);
        // When the summary is full the satellite is still sent, just not recorded. The summary
        // gets the measured range and phase, not the rounded or aligned ones.
        RtmeInSatObsT* stat =
            summary.sent.ucNumSats < RTME_OBS_MAX_SATS ? &summary.sent.aSats[summary.sent.ucNumSats++] : nullptr;
        if (stat != nullptr) {
            stat->uiPrn = sat;
            stat->ucValid = RTME_L1_CODE | ((c1.unAvFlags & 0x01) ? RTME_L1_PHASE : 0);
            stat->dL1Code = c1.range;
            stat->dL1Phase = c1.phase;
        }
        const POS_OBS_CHANNEL* c2 = entry.chan[2] != 0xFF ? &epoch.chan[entry.chan[2]] : nullptr;
        if (c2 != nullptr && c2->uiPrn != 0) {
            e.bL2Present = true;
            e.bL2CodeAvail = true;
            e.bL2PCode = (c2->flags & 0x04) != 0;
            e.bL2PhaseFull = (c2->flags & 0x02) == 0;
            if (c2->unAvFlags & 0x02) {
                // In centimetres against the rounded L1 range, so the 16-bit field reaches about
                // 327 m either side.
                const int32_t diff = cmrRoundAway((c2->range - CMR_GENERATOR_LAMBDA1 * wholeRange) * 100.0);
                // Beyond the 16-bit field the difference cannot be sent.
                e.bL2CodeValid = diff >= INT16_MIN && diff <= INT16_MAX;
                e.nL2MinusL1Range = e.bL2CodeValid ? static_cast<int16_t>(diff) : 0;
            }
            // Cleared so that a shift of the L1 phase is not counted as an L2 slip when L2 has no
            // phase.
            moved = false;
            if (c2->unAvFlags & 0x01) {
                e.bL2PhaseValid = true;
                const double phase =
                    m_phases.align(sat, 1, c2->phase, CMR_GENERATOR_LAMBDA2, wholeRange * CMR_GENERATOR_LAMBDA1, CMR_GENERATOR_PHASE_REACH_M, &moved);
                // A half-cycle phase is counted in half waves, hence the factor 2. The reach of
                // 240 m is about 983 L2 cycles, or 1966 half cycles, still below 2048.
                e.lL2CarrierMinusCode =
                    cmrRoundAway((CMR_GENERATOR_LAMBDA1 * wholeRange / CMR_GENERATOR_LAMBDA2 - phase) * 256.0 * (e.bL2PhaseFull ? 1 : 2));
            }
            e.uiL2Snr = (c2->unAvFlags & 0x10) ? l2SnrCode(c2->sn) : 0;
            e.uiL2SlipCount = slipCount(sat, 1, c2->cont, moved);
            if (e.bL2CodeValid || e.bL2PhaseValid) {
                ++summary.numSatsL2;
            }
            if (stat != nullptr) {
                if (e.bL2CodeValid) {
                    stat->ucValid |= RTME_L2_CODE;
                    stat->dL2Code = c2->range;
                }
                if (e.bL2PhaseValid) {
                    stat->ucValid |= RTME_L2_PHASE;
                    stat->dL2Phase = c2->phase;
                }
            }
        }
        // Both rate bits must be set, or the satellite gets no extra record; extraCount can
        // therefore be smaller than count.
        if (m_format == EXTENDED && (c1.unAvFlags & 0x300) == 0x300) {
            Arvena7_0ChanT& x = extras[extraCount++];
            x.uiPrn = e.uiPrn;
            x.lL1Velocity = cmrRoundAway(c1.vel / CMR_GENERATOR_LAMBDA1 * 1638.4);
            x.nL1Acceleration = static_cast<int16_t>(cmrRoundAway(c1.acc / CMR_GENERATOR_LAMBDA1 * 10485.76));
            if (c2 != nullptr && (c2->unAvFlags & 0x300) == 0x300) {
                if (c2->uiPrn != c1.uiPrn) {
                    SYS_PANIC("rPosObsChanL1.uiPrn == rPosObsChanL2.uiPrn", c1.uiPrn, c2->uiPrn);
                    continue;
                }
                x.bL2Present = true;
                // The L2 differences are scaled with the L1 wavelength, as the L1 values are, so
                // the receiver can add them directly.
                x.nL2VelocityDiff = static_cast<int16_t>(cmrRoundAway((c2->vel - c1.vel) / CMR_GENERATOR_LAMBDA1 * 1638.4));
                x.nL2AccelerationDiff = static_cast<int16_t>(cmrRoundAway((c2->acc - c1.acc) / CMR_GENERATOR_LAMBDA1 * 10485.76));
            }
        }
    }
    summary.numSats = static_cast<uint8_t>(count);
    if (m_format == EXTENDED) {
        const Arvena7_0HdrT extraHeader{0, m_stationId, header.ulEpochTime, 3};
        provideArvena7_0(&extraHeader, extras, extraCount);
    }
    provideCMR0(&header, entries, count);
    if (m_format == PLUS) {
        // The flag is true on the first page of a cycle, taken before the counter moves on. The
        // counter runs from 0 to 14 and stands still in the other formats.
        scheduleScrollingMsg(m_plusCounter == 0, m_stationId);
        m_plusCounter = static_cast<uint8_t>((m_plusCounter + 1) % PLUS_CYCLE);
    }
    return summary;
}

CMR1_2HdrT CMRGeneratorC::header1_2(const BSS::TIM::GpsC& time, StatusBitsT status) const
{
    CMR1_2HdrT h{};
    h.uiVersion = 3;
    h.uiStationId = m_stationId;
    h.ulEpochTime = time.calcCMREpoch();
    h.bLowBattery = status.lowBattery;
    h.bLowMemory = status.lowMemory;
    h.bL2Enabled = m_l2;
    h.uiMotion = 1;
    return h;
}

void CMRGeneratorC::generateCoordinates(const POS_REF_POINT& point, float antennaHeight,
                                        const POS_PNT_HORZ_OFFSET& offset, const BSS::TIM::GpsC& time,
                                        StatusBitsT status)
{
    CMR1MsgT m{};
    m.hdr = header1_2(time, status);
    putCoordinates(point, antennaHeight, offset, m.dX, m.dY, m.dZ, m.nAntHeight, m.nEastOffset, m.nNorthOffset,
                   m.uiPosAccuracy);
    provideCMR1(&m);
}

void CMRGeneratorC::describe(const POS_REF_POINT& point, uint8_t stationId, char (&shortId)[8], char (&cogoCode)[16],
                             char (&longId)[MAX_LONG_ID + 1])
{
    const bool coded = (point.ref_flags & 0x01) != 0;
    std::memset(shortId, ' ', sizeof shortId);
    if (coded) {
        // Right-aligned without a terminator: a code AB12 gives four spaces and AB12. The code
        // must not be longer than the eight characters of shortId.
        const size_t n = strnlen(point.station_code, sizeof point.station_code);
        std::memcpy(shortId + sizeof shortId - n, point.station_code, n);
        std::memcpy(cogoCode, point.code_text, sizeof cogoCode);
    } else {
        char id[8];
        // Station 5 becomes ID05; the largest number, 255, still fits as ID255.
        std::snprintf(id, sizeof id, "ID%02u", stationId);
        std::memcpy(shortId + sizeof shortId - std::strlen(id), id, std::strlen(id));
        std::memset(cogoCode, 0, sizeof cogoCode);
    }
    char name[21];
    // Padded to 20 characters although at most 16 are copied, so the fields after the name in the
    // long id keep their positions.
    std::memset(name, ' ', 20);
    name[20] = '\0';
    if (point.has_name != 0) {
        const size_t n = std::min<size_t>(16, strnlen(point.station_name, sizeof point.station_name));
        std::memcpy(name, point.station_name, n);
    }
    // Either of the two low flag bits selects AC, so a point with a station code always gets it.
    const char* producer = (point.ref_flags & 0x03) != 0 ? "AC" : "KN";
    std::snprintf(longId, sizeof longId, "@A%sB                D%s@       ", name, producer);
}

void CMRGeneratorC::generateDescription(const POS_REF_POINT& point, const BSS::TIM::GpsC& time, StatusBitsT status)
{
    CMR2MsgT m{};
    m.hdr = header1_2(time, status);
    describe(point, m_stationId, m.szShortId, m.szCogoCode, m.szLongId);
    // The length can be fixed because describe fills its texts to constant widths whatever the
    // point holds.
    m.uiLength = 76;
    provideCMR2(&m);
}

void CMRGeneratorC::generatePlusBlocks(const POS_REF_POINT& point, float antennaHeight,
                                       const POS_PNT_HORZ_OFFSET& offset, StatusBitsT status)
{
    CMRPlus1MsgT b1{};
    b1.uiStationId = m_stationId;
    b1.bLowBattery = status.lowBattery;
    b1.bLowMemory = status.lowMemory;
    b1.bL2Enabled = m_l2;
    b1.uiMotion = 1;
    provideCMRPlus1(&b1);
    CMRPlus2MsgT b2{};
    b2.uiStationId = m_stationId;
    putCoordinates(point, antennaHeight, offset, b2.dX, b2.dY, b2.dZ, b2.nAntHeight, b2.nEastOffset, b2.nNorthOffset,
                   b2.uiPosAccuracy);
    provideCMRPlus2(&b2);
    CMRPlus3MsgT b3{};
    b3.uiStationId = m_stationId;
    describe(point, m_stationId, b3.szShortId, b3.szCogoCode, b3.szLongId);
    b3.uiLength = 76;
    provideCMRPlus3(&b3);
}

void CMRGeneratorC::generateArvena7_1(Arvena7_1MsgT message, const BSS::TIM::GpsC& time)
{
    // The message is a copy, so the caller's structure stays as it was; these header fields are
    // replaced whatever it put there.
    message.uiVersion = 3;
    message.uiStationId = m_stationId;
    message.ulEpochTime = time.calcCMREpoch();
    message.uiHdrBits = 0;
    message.bFlag = true;
    provideArvena7_1(&message);
}

} // namespace CDV::REL
