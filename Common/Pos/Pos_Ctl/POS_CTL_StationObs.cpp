/*
 * Converts an observation epoch from its channel form into satellite records with signal slots,
 * and back. observationToStation sorts the usable channels into records, keeps record numbers
 * steady through the caller's SlotStateT, and saves in a frame what the records do not hold.
 * stationToObservations walks the frame's channels, finds the satellite and signal of each in the
 * station records and fills the channel from that slot. Both directions share one table of
 * availability bits. initSlotState has to run before the first epoch of a stream, and each stream
 * needs a state of its own.
 */
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstring>

namespace POS::CTL {

namespace {

// Means no record in a SlotStateT and no channel in a slot table; both are byte arrays, so memset
// can fill them with it.
constexpr uint8_t NONE = 0xFF;
constexpr uint32_t ENGINE_CHANNEL = 0x88;

// Pairs of (channel unAvFlags bit, slot flags bit).
constexpr uint8_t AVAILABILITY_BITS[][2] = {{0, 14}, {1, 15}, {5, 17}, {6, 18}, {8, 19}, {9, 20}, {7, 21}, {4, 22}};

// One bit of the mask is enough. The PRN range also protects the index into SlotStateT, whose
// entry 0 stays unused.
bool usable(const POS_OBS_CHANNEL& c) { return c.uiPrn >= 1 && c.uiPrn <= 32 && (c.flags & ENGINE_CHANNEL) != 0; }

// Packs channel and epoch flags into one slot word. Bit 0 is inverted (channel bit 0 clear means
// loss of lock), and channel bits 2 and 1 go to slot bits 3 and 4, so they change order.
// stationToObservations undoes exactly this mapping, so the two must be changed together.
uint32_t slotFlags(const POS_OBS_CHANNEL& c, const POS_OBSERVATION& o)
{
    uint32_t f = 0;
    f |= (c.flags & 1) ? 0 : SO_SLOT_LOSS_OF_LOCK;
    f |= (o.status2 & 1) ? SO_SLOT_SELECTED : 0;
    f |= ((c.flags >> 2) & 1) << 3;
    f |= ((c.flags >> 1) & 1) << 4;
    f |= POS_ChannelSignal(c) != POS_SIG_L1CA ? SO_SLOT_P_CODE : 0;
    f |= static_cast<uint32_t>((o.status2 >> 5) & 1) << 13;
    for (const auto& b : AVAILABILITY_BITS) {
        f |= static_cast<uint32_t>((c.unAvFlags >> b[0]) & 1) << b[1];
    }
    return f;
}

// Inverse of the loop in slotFlags: unAvFlags 0x0003 becomes slot bits 14 and 15 (0xC000) and
// comes back as 0x0003. Bit 2 of unAvFlags is not in the table and has to come from the frame.
uint16_t availability(uint32_t slot)
{
    uint16_t a = 0;
    for (const auto& b : AVAILABILITY_BITS) {
        a = static_cast<uint16_t>(a | ((slot >> b[1]) & 1) << b[0]);
    }
    return a;
}

// Puts a channel into the three signal slots of a record.
void place(uint8_t slots[POS_SIGNAL_SLOTS], const POS_OBSERVATION& o, uint8_t channel)
{
    // The check for NONE comes first because 0xFF would index past the channel array.
    auto kindOf = [&](uint8_t ch) { return ch == NONE ? uint8_t{POS_SIG_INVALID} : POS_ChannelSignal(o.chan[ch]); };
    switch (POS_ChannelSignal(o.chan[channel])) {
    case POS_SIG_L1CA:
        // The outcome does not depend on channel order: with both L1 signals present, C/A ends in
        // slot 0 and P in slot 2. If P came first it is moved out of slot 0 here. P alone stays in
        // slot 0.
        if (kindOf(slots[0]) == POS_SIG_L1P) {
            slots[2] = slots[0];
        }
        slots[0] = channel;
        break;
    case POS_SIG_L1P:
        slots[kindOf(slots[0]) == POS_SIG_L1CA ? 2 : 0] = channel;
        break;
    case POS_SIG_L2:
        slots[1] = channel;
        break;
    default:
        break;
    }
}

} // namespace

POS_GPS_TIME stationEpochTime(const StationObsT& s)
{
    // The 0.5 rounds to the nearest millisecond: a tow of 1.2346 gives 1235. Without it, a tow
    // that floating point left just under a whole millisecond would lose one.
    return POS_GPS_TIME(static_cast<uint16_t>(s.week), static_cast<uint32_t>(s.tow * 1000.0 + 0.5));
}

void initSlotState(SlotStateT* state) { std::memset(state->record, NONE, sizeof state->record); }

long observationToStation(SlotStateT* state, const POS_OBSERVATION& o, bool roundTo50ms, StationObsT* s,
                          ObsFrameT* frame)
{
    std::memset(s, 0, sizeof *s);
    std::memset(frame, 0, sizeof *frame);
    frame->status = o.status;
    frame->aux_time[0] = o.aux_time.getWeek();
    frame->aux_time[1] = o.aux_time.getMilliseconds();
    frame->status2 = o.status2;
    frame->station_id = o.station_id;
    for (int i = 0; i < POS_OBS_CHANNELS; ++i) {
        frame->chan[i].uiPrn = o.chan[i].uiPrn;
        frame->chan[i].flags = o.chan[i].flags;
        // Copies the float bit for bit. The station's own doppler field is not filled, so this is
        // the path by which the value gets back to the channel.
        std::memcpy(&frame->chan[i].doppler, &o.chan[i].doppler, sizeof(uint32_t));
        frame->chan[i].unAvFlags = o.chan[i].unAvFlags;
    }

    // The new assignment is built apart while the old one is still read. A satellite with no
    // usable channel in this epoch is not carried over and so loses its record.
    SlotStateT map;
    initSlotState(&map);
    uint8_t table[POS_STA_OBS_SATS][POS_SIGNAL_SLOTS];
    std::memset(table, NONE, sizeof table);
    int channelsIn[POS_STA_OBS_SATS] = {};
    int count = 0;
    uint8_t waiting[POS_OBS_CHANNELS];
    int waitingCount = 0;
    for (uint8_t ch = 0; ch < POS_OBS_CHANNELS; ++ch) {
        const POS_OBS_CHANNEL& c = o.chan[ch];
        if (!usable(c)) {
            continue;
        }
        const uint8_t previous = state->record[c.uiPrn];
        if (previous == NONE) {
            // New satellites wait until the known ones have their records. If PRN 9 is new on
            // channel 0 and PRN 5 held record 0 but sits on channel 3, a single pass would give
            // record 0 to PRN 9; this way PRN 9 gets the lowest record left free.
            waiting[waitingCount++] = ch;
            continue;
        }
        map.record[c.uiPrn] = previous;
        place(table[previous], o, ch);
        if (channelsIn[previous]++ == 0) {
            ++count;
        }
    }
    for (int w = 0; w < waitingCount; ++w) {
        const uint8_t ch = waiting[w];
        const uint8_t prn = o.chan[ch].uiPrn;
        uint8_t record = map.record[prn];
        // A second channel of the same new satellite finds the record already in the map and joins
        // it, so count rises once per satellite.
        if (record == NONE) {
            for (uint8_t r = 0; r < POS_STA_OBS_SATS && record == NONE; ++r) {
                if (channelsIn[r] == 0) {
                    record = r;
                }
            }
            if (record == NONE) {
                continue; // all twelve records taken
            }
            map.record[prn] = record;
            ++count;
        }
        ++channelsIn[record];
        place(table[record], o, ch);
    }
    *state = map;

    // With rounding, 1024 ms becomes 1000 and 1025 ms becomes 1050.
    const POS_GPS_TIME t =
        roundTo50ms ? POS_GPS_TIME::fromTotalMs((o.time.getTotalMs() + 25) / 50 * 50) : POS_GPS_TIME(o.time);
    s->tow = t.getMilliseconds() * 0.001;
    s->week = static_cast<int16_t>(t.getWeek());
    s->num_sats = static_cast<int16_t>(count);
    s->smooth_int = o.smooth_int;
    // Smoothed and producer are stored as their negatives, so a clear status bit sets the flag.
    // Status 0x06 gives 0x02, 0x04 and 0x40, together 0x46, before the clock bit.
    s->avail_flg = SO_AVAIL_ALWAYS;
    s->avail_flg |= (o.status & 1) ? SO_AVAIL_STATIC : 0;
    s->avail_flg |= (o.status & 2) ? SO_AVAIL_REFERENCE : 0;
    s->avail_flg |= (o.status & 4) ? 0 : SO_AVAIL_NOT_SMOOTHED;
    s->avail_flg |= (o.status & 8) ? 0 : SO_AVAIL_NOT_PRODUCER;
    // An unknown offset stays 0 in the station; the missing SO_AVAIL_CLOCK tells it from a real
    // zero.
    if (o.clk_offs != POS_CLK_OFFS_NA) {
        s->clk_offs = o.clk_offs;
        s->avail_flg |= SO_AVAIL_CLOCK;
    }
    if (count == 0) {
        return CPI::RC_OK;
    }
    for (int r = 0; r < POS_STA_OBS_SATS; ++r) {
        StationObsSatT& sat = s->sat[r];
        // Runs downwards so that the lowest filled slot writes last and decides the issue and time
        // offset shared by the satellite's signals.
        for (int slot = POS_SIGNAL_SLOTS - 1; slot >= 0; --slot) {
            const uint8_t ch = table[r][slot];
            if (ch == NONE) {
                continue;
            }
            const POS_OBS_CHANNEL& c = o.chan[ch];
            sat.prn = static_cast<int8_t>(c.uiPrn);
            sat.issue = c.issue;
            sat.time_offset = c.time_offset;
            sat.phase[slot] = c.phase;
            sat.range[slot] = c.range;
            sat.vel[slot] = c.vel;
            sat.acc[slot] = c.acc;
            sat.ph_rms[slot] = c.ph_rms;
            sat.rng_rms[slot] = c.rng_rms;
            sat.multip[slot] = c.multip;
            sat.sn[slot] = c.sn;
            sat.cont[slot] = c.cont;
            sat.flags[slot] = slotFlags(c, o);
        }
    }
    return CPI::RC_OK;
}

long stationToObservations(const StationObsT* stations, const ObsFrameT& frame, const uint8_t* selectors, int count,
                           POS_OBSERVATION* observations)
{
    for (int e = 0; e < count; ++e) {
        const StationObsT& s = stations[e];
        POS_OBSERVATION& o = observations[e];
        o = POS_OBSERVATION{};
        o.time = stationEpochTime(s);
        // Bits 1 to 3 are rebuilt from the station's flags; the others, the static bit among them,
        // come from the frame, which is shared by all stations of the call.
        uint8_t status = frame.status & static_cast<uint8_t>(~0x0E);
        status |= (s.avail_flg & SO_AVAIL_REFERENCE) ? 0x02 : 0;
        status |= (s.avail_flg & SO_AVAIL_NOT_SMOOTHED) ? 0 : 0x04;
        status |= (s.avail_flg & SO_AVAIL_NOT_PRODUCER) ? 0 : 0x08;
        o.status = status;
        o.aux_time = POS_GPS_TIME(static_cast<uint16_t>(frame.aux_time[0]), frame.aux_time[1]);
        o.station_id = frame.station_id;
        o.status2 = static_cast<uint8_t>((frame.status2 & ~1u) | (selectors[e] == 1 ? 1u : 0u));
        o.smooth_int = s.smooth_int;
        o.clk_offs = (s.avail_flg & SO_AVAIL_CLOCK) ? s.clk_offs : POS_CLK_OFFS_NA;
        for (int i = 0; i < POS_OBS_CHANNELS; ++i) {
            const ObsFrameChannelT& f = frame.chan[i];
            POS_OBS_CHANNEL& c = o.chan[i];
            c.uiPrn = f.uiPrn;
            if (f.uiPrn == 0) {
                continue;
            }
            c.flags = f.flags;
            // Such a channel keeps only its PRN and flags; its measurements stay at their
            // defaults.
            if (!(c.flags & ENGINE_CHANNEL)) {
                continue;
            }
            int record = -1;
            for (int r = 0; r < POS_STA_OBS_SATS; ++r) {
                if (s.sat[r].prn == static_cast<int8_t>(f.uiPrn)) {
                    record = r;
                }
            }
            int slot = -1;
            if (record >= 0) {
                const StationObsSatT& sat = s.sat[record];
                // The slot's own flags decide which L1 signal it holds, since P code may be in
                // slot 0 or slot 2.
                auto pCode = [&](int k) { return (sat.flags[k] & 0xE0) != 0; };
                switch (POS_ChannelSignal(c)) {
                case POS_SIG_L2: slot = 1; break;
                // An empty slot has flags 0 and so passes as C/A here; the availability test below
                // then turns it away.
                case POS_SIG_L1CA: slot = !pCode(0) ? 0 : (!pCode(2) ? 2 : -1); break;
                case POS_SIG_L1P: slot = pCode(0) ? 0 : (pCode(2) ? 2 : -1); break;
                default: break;
                }
            }
            const StationObsSatT* sat = record >= 0 ? &s.sat[record] : nullptr;
            const uint32_t sf = slot >= 0 ? sat->flags[slot] : 0;
            const uint16_t rebuilt = availability(sf);
            // A channel is withdrawn when it has no slot, when its selected mark differs from the
            // selector, or when no measurement is available. Clearing the engine bits makes
            // usable() refuse it in a later conversion.
            if (slot < 0 || ((sf & SO_SLOT_SELECTED) != 0) != (selectors[e] == 1) || rebuilt == 0) {
                c.flags &= ~ENGINE_CHANNEL;
                continue;
            }
            c.flags = (c.flags & ~7u) | ((sf & SO_SLOT_LOSS_OF_LOCK) ? 0u : 1u) | ((sf >> 4) & 1) << 1 |
                      ((sf >> 3) & 1) << 2;
            c.cont = sat->cont[slot];
            c.sn = sat->sn[slot];
            c.phase = sat->phase[slot];
            c.range = sat->range[slot];
            c.vel = sat->vel[slot];
            c.acc = sat->acc[slot];
            c.ph_rms = sat->ph_rms[slot];
            c.rng_rms = sat->rng_rms[slot];
            c.multip = sat->multip[slot];
            c.issue = sat->issue;
            c.time_offset = sat->time_offset;
            std::memcpy(&c.doppler, &f.doppler, sizeof c.doppler);
            c.unAvFlags = static_cast<uint16_t>(rebuilt | (f.unAvFlags & 0x04));
        }
    }
    return CPI::RC_OK;
}

double epochTimeDifference(const StationObsT& first, const StationObsT& second)
{
    // Both times are rounded to whole milliseconds first, so floating-point residue in tow does
    // not reach the difference.
    return (stationEpochTime(first).getTotalMs() - stationEpochTime(second).getTotalMs()) * 0.001;
}

void dumpStationObs(const StationObsT* stations, uint8_t count, BSS::DBG::DbgLogFileC& log)
{
    if (!log.isLogging()) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        const StationObsT& s = stations[i];
        log.logPrintf("\nSTATION_OBSERVATION[%d]: Time:%4d %10.3f #Sats:%d\n", i, s.week, s.tow, s.num_sats);
        log.logPrintf("smooth-int:%d doppler-rate:%d Avail-Flg:%X clk-offs:%10.3f\n", s.smooth_int, s.doppler_rate,
                      s.avail_flg, s.clk_offs);
        for (const StationObsSatT& sat : s.sat) {
            // Unused records are zeroed by observationToStation and are skipped by their PRN of 0.
            if (sat.prn <= 0) {
                continue;
            }
            log.logPrintf("prn:%2d issue:%d time-offset:%d\n", sat.prn, sat.issue, sat.time_offset);
            for (int j = 0; j < POS_SIGNAL_SLOTS; ++j) {
                log.logPrintf("      F%d: phase%15.3f range%15.3f doppler%10.5f vel%10.5f acc%10.5f\n", j, sat.phase[j],
                              sat.range[j], sat.doppler[j], sat.vel[j], sat.acc[j]);
                log.logPrintf("          ph_rms:%d rng_rms:%d multip:%d sn:%d costas:%d flags:%X cont:%d\n",
                              sat.ph_rms[j], sat.rng_rms[j], sat.multip[j], sat.sn[j], sat.costas[j], sat.flags[j],
                              sat.cont[j]);
            }
        }
    }
}

} // namespace POS::CTL
