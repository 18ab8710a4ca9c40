/*
 * Encodes position engine records as RTCM 3 messages: an observation epoch becomes one of 1001 to
 * 1004, a reference point becomes 1006 and an antenna record becomes 1008. Observations are built
 * in the fullest layout, 1004, and then copied down to the layout that m_compact and m_dual
 * select. Phases pass through m_phases, a member that outlives the call, and a phase it reports as
 * moved is sent with lock indicator 0. Finished contents go out through the provide functions,
 * stamped with m_stationId.
 */
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3Generator.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3Proc.h"
#include "Pos/Pos_Uti/POS_UTI_Utilities.h"

#include <cmath>
#include <cstring>

namespace CDV::REL {

using namespace CIO::RTCM3;

namespace {

constexpr double RTCM3_GENERATOR_LIGHT_MS = 299792.458;
constexpr double RTCM_3_GENERATOR_LAMBDA1 = 299792458.0 / 1575.42e6;
constexpr double RTCM_3_GENERATOR_LAMBDA2 = 299792458.0 / 1227.6e6;
// The 20-bit phase fields reach 262.1 m either side of the range.
constexpr double RTCM_3_GENERATOR_PHASE_REACH_M = 262.0;

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
int32_t rtcm3RoundAway(double v) { return static_cast<int32_t>(std::lround(v)); }

// Picks the bracket a smoothing time falls in, with exclusive upper bounds: 0 s gives 1, 30 s
// gives 2, and 480 s or more gives 6. The value -1 is tested first because it would otherwise
// count as below 30.
uint8_t rtcm3SmoothingCode(int16_t seconds)
{
    if (seconds == -1) {
        return 0;
    }
    static constexpr int16_t kBelow[] = {30, 60, 120, 240, 480};
    for (uint8_t i = 0; i < 5; ++i) {
        if (seconds < kBelow[i]) {
            return static_cast<uint8_t>(i + 1);
        }
    }
    return 6;
}

} // namespace

// Descriptors of the built-in antenna types, by group.
const char* RTCM3GeneratorC::builtInDescriptor(uint8_t type)
{
    // Several types share a descriptor. The null result tells generate1008 to send the name from
    // the antenna record instead.
    switch (type) {
    case 2: return "AZX110";
    case 3: return "AZX120";
    case 4: return "AZX120 ARVR";
    case 5: return "AZX130";
    case 6:
    case 7: return "AZX210";
    case 8:
    case 9:
    case 12: return "AZX220";
    case 10:
    case 13: return "AZX230";
    case 11:
    case 14: return "AZX240";
    default: return nullptr;
    }
}

// The lock count is in 50 ms steps, so dividing by 20 gives whole seconds, rounded down: 250
// becomes 12.
uint8_t RTCM3GeneratorC::lockIndicatorOfCont(uint16_t cont) { return RTCM3ProcessorC::lockTimeIndicator(cont / 20); }

// Encodes one epoch and returns what was sent for statistics. Each satellite needs a usable L1
// range, because the L1 phase and both L2 values are expressed relative to it.
RTCM3GeneratorC::EpochSummaryT RTCM3GeneratorC::generateObservations(const POS_OBSERVATION& epoch)
{
    EpochSummaryT summary;
    MsgHeader1T header{};
    header.unMsgNum = m_compact ? (m_dual ? 1003 : 1001) : (m_dual ? 1004 : 1002);
    header.unStationId = m_stationId;
    header.ulEpochTime = epoch.time.getMilliseconds();
    header.uiSmoothingInterval = rtcm3SmoothingCode(epoch.smooth_int);
    Msg1004EntryT entries[MAX_OBS_SATELLITES] = {};
    POS_OBS_CHAN_ASSIGN table[32];
    POS_UTI_GetObsChanAssignment(epoch, table);
    summary.sent.unWeek = epoch.time.getWeek();
    summary.sent.ulMs = epoch.time.getMilliseconds();
    for (const POS_OBS_CHAN_ASSIGN& entry : table) {
        // Slot 0 is preferred for L1 and slot 1 is the fallback; slot 2 holds L2. The value 0xFF
        // marks an empty slot and must be excluded before it is used as an index.
        const uint8_t l1 = entry.chan[0] != 0xFF ? entry.chan[0] : entry.chan[1];
        if (l1 == 0xFF) {
            continue;
        }
        const POS_OBS_CHANNEL& c1 = epoch.chan[l1];
        if (c1.uiPrn == 0 || c1.uiPrn > 32 || !(c1.flags & 0x80) || !(c1.unAvFlags & 0x02)) {
            continue;
        }
        // The loop stops one short of the array size; the satellites collected so far are still
        // sent.
        if (header.uiNumOfSatProc >= MAX_OBS_SATELLITES - 1) {
            SYS_PANIC("MsgHdr.uiNumOfSatProc < 31", header.uiNumOfSatProc, 0);
            break;
        }
        Msg1004EntryT& e = entries[header.uiNumOfSatProc++];
        // When the summary is full the pointer is null, and the satellite is sent without being
        // recorded.
        RtmeInSatObsT* stat =
            summary.sent.ucNumSats < RTME_OBS_MAX_SATS ? &summary.sent.aSats[summary.sent.ucNumSats++] : nullptr;
        const double rho = c1.range;
        // Splits the range into whole light milliseconds and a remainder in 0.02 m steps. For
        // 22000000 m that is 73 and 5757528.
        const double ambiguity = std::floor(rho / RTCM3_GENERATOR_LIGHT_MS);
        e.uiSatId = c1.uiPrn;
        e.bL1PCode = (c1.flags & 0x20) != 0;
        e.ulL1Pseudorange = static_cast<uint32_t>(std::floor(std::fmod(rho, RTCM3_GENERATOR_LIGHT_MS) * 50.0 + 0.5));
        // This is the range a receiver can rebuild from the sent fields, 21999999.994 m in the
        // example above. Measuring the other values against it keeps the rounding of the range out
        // of them.
        const double rhoPrime = ambiguity * RTCM3_GENERATOR_LIGHT_MS + e.ulL1Pseudorange * 0.02;
        bool moved = false;
        e.lL1PhaseMinusRange = PHASE_MISSING;
        if (c1.unAvFlags & 0x01) {
            const double phase = m_phases.align(c1.uiPrn, 0, c1.phase, RTCM_3_GENERATOR_LAMBDA1, rhoPrime, RTCM_3_GENERATOR_PHASE_REACH_M, &moved);
            // The unit is 0.5 mm, so the 262 m reach gives at most 524000, inside the signed
            // 20-bit limit of 524287.
            e.lL1PhaseMinusRange = rtcm3RoundAway((RTCM_3_GENERATOR_LAMBDA1 * phase - rhoPrime) * 2000.0);
        }
        // A moved phase is no longer continuous with the earlier ones, so zero lock time tells the
        // receiver to start over.
        e.uiL1LockTime = moved ? 0 : lockIndicatorOfCont(c1.cont);
        e.uiL1Ambiguity = static_cast<uint8_t>(static_cast<long>(ambiguity) & 0xFF);
        e.uiL1Cnr = (c1.unAvFlags & 0x10) ? c1.sn : 0;
        if (stat != nullptr) {
            stat->uiPrn = c1.uiPrn;
            stat->ucValid = RTME_L1_CODE | ((c1.unAvFlags & 0x01) ? RTME_L1_PHASE : 0);
            stat->dL1Code = c1.range;
            stat->dL1Phase = c1.phase;
        }
        e.nL2MinusL1Range = L2_RANGE_MISSING;
        e.lL2PhaseMinusL1Range = PHASE_MISSING;
        // The L2 fields already hold their missing markers, so skipping here leaves a valid
        // L1-only entry.
        if (!m_dual || entry.chan[2] == 0xFF) {
            continue;
        }
        const POS_OBS_CHANNEL& c2 = epoch.chan[entry.chan[2]];
        bool withL2 = false;
        if (c2.unAvFlags & 0x02) {
            // Steps of 0.02 m limit the difference to 8191 steps, or 163.82 m, either way.
            const int32_t diff = rtcm3RoundAway((c2.range - rhoPrime) * 50.0);
            // Outside the 14-bit field the difference cannot be sent.
            e.nL2MinusL1Range = (diff > -0x2000 && diff < 0x2000) ? static_cast<int16_t>(diff) : L2_RANGE_MISSING;
            withL2 = e.nL2MinusL1Range != L2_RANGE_MISSING;
        }
        // Moves flag 0x40 down to value 2: flags 0xC0 give 2 and 0x80 gives 0.
        e.uiL2CodeInd = static_cast<uint8_t>((c2.flags >> 5) & 2);
        moved = false;
        if (c2.unAvFlags & 0x01) {
            // L2 phase is also measured against the rebuilt L1 range, but aligned under its own
            // index 1.
            const double phase = m_phases.align(c1.uiPrn, 1, c2.phase, RTCM_3_GENERATOR_LAMBDA2, rhoPrime, RTCM_3_GENERATOR_PHASE_REACH_M, &moved);
            e.lL2PhaseMinusL1Range = rtcm3RoundAway((RTCM_3_GENERATOR_LAMBDA2 * phase - rhoPrime) * 2000.0);
            withL2 = true;
        }
        e.uiL2LockTime = moved ? 0 : lockIndicatorOfCont(c2.cont);
        e.uiL2Cnr = (c2.unAvFlags & 0x10) ? c2.sn : 0;
        if (withL2) {
            ++summary.numSatsL2;
        }
        if (stat != nullptr) {
            if (e.nL2MinusL1Range != L2_RANGE_MISSING) {
                stat->ucValid |= RTME_L2_CODE;
                stat->dL2Code = c2.range;
            }
            // The statistics keep the phase as measured, not the aligned one that was sent.
            if (c2.unAvFlags & 0x01) {
                stat->ucValid |= RTME_L2_PHASE;
                stat->dL2Phase = c2.phase;
            }
        }
    }
    summary.numSats = header.uiNumOfSatProc;
    const unsigned n = header.uiNumOfSatProc;
    switch (header.unMsgNum) {
    case 1004: provide1004(&header, entries, n); break;
    case 1002: {
        Msg1002EntryT out[MAX_OBS_SATELLITES] = {};
        for (unsigned i = 0; i < n; ++i) {
            const Msg1004EntryT& e = entries[i];
            // The values are matched by position, so their order must follow the member order of
            // the entry type.
            out[i] = {e.uiSatId, e.bL1PCode, e.ulL1Pseudorange, e.lL1PhaseMinusRange, e.uiL1LockTime, e.uiL1Ambiguity,
                      e.uiL1Cnr};
        }
        provide1002(&header, out, n);
        break;
    }
    case 1003: {
        Msg1003EntryT out[MAX_OBS_SATELLITES] = {};
        for (unsigned i = 0; i < n; ++i) {
            const Msg1004EntryT& e = entries[i];
            out[i] = {e.uiSatId,         e.bL1PCode,        e.ulL1Pseudorange,      e.lL1PhaseMinusRange,
                      e.uiL1LockTime,    e.uiL2CodeInd,     e.nL2MinusL1Range,      e.lL2PhaseMinusL1Range,
                      e.uiL2LockTime};
        }
        provide1003(&header, out, n);
        break;
    }
    default: {
        Msg1001EntryT out[MAX_OBS_SATELLITES] = {};
        for (unsigned i = 0; i < n; ++i) {
            const Msg1004EntryT& e = entries[i];
            out[i] = {e.uiSatId, e.bL1PCode, e.ulL1Pseudorange, e.lL1PhaseMinusRange, e.uiL1LockTime};
        }
        provide1001(&header, out, n);
        break;
    }
    }
    return summary;
}

// Sends the position in 0.1 mm units, cut toward zero. Passing a height to provide1005 adds the
// antenna height, so 1.5 m goes out as 15000. The 16-bit field needs a height from 0 to 6.5535 m.
void RTCM3GeneratorC::generate1006(const POS_REF_POINT& point, float antennaHeight)
{
    Msg1005ContentT m{};
    m.unMsgNum = 1006;
    m.unStationId = m_stationId;
    m.uiItrfYear = point.itrf_valid ? point.itrf_year : 0;
    m.bGps = true;
    m.dEcefX = std::trunc(point.point.coords.c[0] * 10000.0);
    m.dEcefY = std::trunc(point.point.coords.c[1] * 10000.0);
    m.dEcefZ = std::trunc(point.point.coords.c[2] * 10000.0);
    const uint16_t height = static_cast<uint16_t>(std::trunc(antennaHeight * 10000.0));
    provide1005(&m, &height);
}

bool RTCM3GeneratorC::generate1008(const POS_ANT_INFO& antenna)
{
    // The bounded length search stays inside the arrays even without a terminator. A result equal
    // to the array size means none was found, and the message is refused.
    const size_t nameLength = strnlen(antenna.szAntName, sizeof antenna.szAntName);
    const size_t numberLength = strnlen(antenna.szAntNo, sizeof antenna.szAntNo);
    if (nameLength >= sizeof antenna.szAntName) {
        SYS_PANIC("strlen(rAntDesc.szAntName) < 32", nameLength, 0);
        return false;
    }
    if (numberLength >= sizeof antenna.szAntNo) {
        SYS_PANIC("strlen(rAntDesc.szAntNo) < 32", numberLength, 0);
        return false;
    }
    Msg1008ContentT m{};
    m.msg1007.unMsgNum = 1008;
    m.msg1007.unStationId = m_stationId;
    m.msg1007.uiSetupId = antenna.setup;
    const char* fixed = builtInDescriptor(antenna.type);
    // No terminator is copied; the text relies on m being zeroed and on the destination being
    // longer than the text.
    std::memcpy(m.msg1007.szDesc, fixed != nullptr ? fixed : antenna.szAntName,
                fixed != nullptr ? std::strlen(fixed) : nameLength);
    std::memcpy(m.szSerialNo, antenna.szAntNo, numberLength);
    provide1008(&m, m.msg1007.szDesc, m.szSerialNo);
    return true;
}

} // namespace CDV::REL
