#pragma once
// The engine's own form of an observation epoch: a station observation of
// 12 satellite records with three signal slots (0 L1, 1 L2, 2 the second L1
// signal), and the frame record that keeps what does not pass through the
// engine. Satellites keep their record from epoch to epoch through a slot
// assignment state owned by whoever converts a stream.
#include "Pos/Pos_Ctl/POS_Records.h"

#include <cstdint>

namespace BSS::DBG {
class DbgLogFileC;
}

namespace POS::CTL {

struct StationObsSatT {
    int8_t prn;
    uint8_t issue;
    int16_t time_offset;
    double phase[POS_SIGNAL_SLOTS];
    double range[POS_SIGNAL_SLOTS];
    float doppler[POS_SIGNAL_SLOTS];
    float vel[POS_SIGNAL_SLOTS];
    float acc[POS_SIGNAL_SLOTS];
    uint16_t ph_rms[POS_SIGNAL_SLOTS];
    uint16_t rng_rms[POS_SIGNAL_SLOTS];
    uint8_t multip[POS_SIGNAL_SLOTS];
    uint8_t sn[POS_SIGNAL_SLOTS];
    uint8_t costas[POS_SIGNAL_SLOTS];
    uint32_t flags[POS_SIGNAL_SLOTS];
    uint16_t cont[POS_SIGNAL_SLOTS];
};

struct StationObsT {
    double tow;
    int16_t week;
    int16_t num_sats;
    int16_t smooth_int;
    uint16_t doppler_rate; // 0.05 s
    uint32_t avail_flg;
    double clk_offs;
    StationObsSatT sat[POS_STA_OBS_SATS];
};

struct ObsFrameChannelT {
    uint8_t uiPrn;
    uint32_t flags;
    uint32_t doppler; // bits of the float
    uint16_t unAvFlags;
};

struct ObsFrameT {
    uint8_t status;
    uint32_t aux_time[2]; // week, milliseconds
    uint8_t status2;
    uint32_t station_id;
    ObsFrameChannelT chan[POS_OBS_CHANNELS];
};

// Bits of avail_flg and of a slot's flags.
constexpr uint32_t SO_AVAIL_STATIC = 0x01;
constexpr uint32_t SO_AVAIL_ALWAYS = 0x02;
constexpr uint32_t SO_AVAIL_REFERENCE = 0x04;
constexpr uint32_t SO_AVAIL_NOT_SMOOTHED = 0x20;
constexpr uint32_t SO_AVAIL_NOT_PRODUCER = 0x40;
constexpr uint32_t SO_AVAIL_CLOCK = 0x80;
constexpr uint32_t SO_SLOT_LOSS_OF_LOCK = 0x01;
constexpr uint32_t SO_SLOT_SELECTED = 0x02;
constexpr uint32_t SO_SLOT_P_CODE = 0x20;
constexpr uint32_t SO_SLOT_PHASE = 0x4000;
constexpr uint32_t SO_SLOT_CODE = 0x8000;
constexpr uint32_t SO_SLOT_DOPPLER = 0x10000;

struct SlotStateT {
    uint8_t record[33]; // by PRN: record of the previous epoch, 0xFF none
};

void initSlotState(SlotStateT* state);
// roundTo50ms: the time plus 25 ms cut down to a multiple of 50 ms.
long observationToStation(SlotStateT* state, const POS_OBSERVATION& observation, bool roundTo50ms,
                          StationObsT* station, ObsFrameT* frame);
// Selector 1 returns only the slots marked selected, selector 0 the others.
long stationToObservations(const StationObsT* stations, const ObsFrameT& frame, const uint8_t* selectors,
                           int count, POS_OBSERVATION* observations);
// The epoch's time cut to whole milliseconds.
POS_GPS_TIME stationEpochTime(const StationObsT& station);
// Seconds, first minus second.
double epochTimeDifference(const StationObsT& first, const StationObsT& second);
void dumpStationObs(const StationObsT* stations, uint8_t count, BSS::DBG::DbgLogFileC& log);

} // namespace POS::CTL
