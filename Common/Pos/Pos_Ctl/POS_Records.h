/*
 * Defines the fixed-size structs, flag bits and result codes through which observations, points,
 * antennas, reference stations, configuration and satellite orbits are exchanged. Larger records
 * embed smaller ones: a reference point holds a POS_POINT, an observation its array of channels.
 * The structs declare arrays of fixed length and no pointers of their own, so a copy does not
 * share buffers with its source. Whether optional content is present is told by a valid, status or
 * flag byte beside it, which a writer has to set together with the data. Tables of 32 satellites
 * are indexed by PRN minus 1.
 */
#pragma once
// Records that cross the position engine's flat interface, copied whole by
// value. Angles are radians and lengths metres unless a field says
// otherwise; bits are numbered from 0.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"

#include <cstdint>

// GPS time of the records: 16-bit week, 32-bit milliseconds of week.
using POS_GPS_TIME = BSS::TIM::GpsC;

constexpr int POS_OBS_CHANNELS = 24;
constexpr int POS_STA_OBS_SATS = 12;
constexpr int POS_SIGNAL_SLOTS = 3;
constexpr int POS_MAX_PRN = 32;
constexpr double POS_CLK_OFFS_NA = -1e100;
constexpr float POS_NO_QUALITY = 1e10f;

// Signal kind of a channel: bits 5 and 6 of its flags.
enum POS_SIGNAL_KIND : uint8_t { POS_SIG_L1CA = 0, POS_SIG_L1P = 1, POS_SIG_L2 = 2, POS_SIG_INVALID = 3 };

// Result codes of the engine.
constexpr long POS_RC_NO_KNOWN_POS = 0x3801001;
constexpr long POS_RC_REF_OUT_BUSY = 0x3811002;
constexpr long POS_RC_SAT_BAD_ORBIT = 0x3813001;
constexpr long POS_RC_SAT_EPH_TOO_OLD = 0x3813002;
constexpr long POS_RC_SAT_ALM_MISMATCH = 0x3813003;

struct POS_OBS_CHANNEL {
    uint8_t uiPrn;
    uint8_t chan;
    // Bits 5 and 6 choose the signal: 0x40 >> 5 is 2, which POS_ChannelSignal returns as L2,
    // whatever the other bits hold.
    uint32_t flags;
    uint16_t cont;
    uint8_t sn;
    double phase;
    double range;
    float doppler;
    float vel;
    float acc;
    uint8_t issue;
    int16_t time_offset;
    uint16_t ph_rms;
    uint16_t rng_rms;
    uint8_t multip;
    uint16_t unAvFlags;
};

struct POS_OBSERVATION {
    POS_GPS_TIME time;
    uint8_t kind;
    uint8_t status;
    POS_GPS_TIME aux_time;
    uint8_t status2;
    uint32_t station_id;
    int16_t smooth_int;
    double clk_offs;
    POS_OBS_CHANNEL chan[POS_OBS_CHANNELS];
};

// Signal kind of a channel from its flags.
inline uint8_t POS_ChannelSignal(const POS_OBS_CHANNEL& c) { return static_cast<uint8_t>((c.flags >> 5) & 3); }

struct POS_OBS_NUM_SATS {
    uint8_t num_sats;
    uint8_t num_l1;
    uint8_t num_l2;
};

struct POS_OBS_CHAN_ASSIGN {
    uint8_t chan[3]; // L1 C/A, L1 P, L2; 0xFF none
};

struct POS_OBS_COSTAS_CN0 {
    uint8_t state[3]; // 0 not tracked, 1 tracked, 2 valid measurement
    uint8_t cn0[3];
};

// The triple does not tell its own coordinate system. In a POS_REF_POINT the POS_CF_CARTESIAN bit
// of coord_flags says that it is Cartesian; the points handed to a position request are geodetic
// and need POS_CTL_Geo2Cart first.
struct POS_COORDS {
    double c[3];
};

struct POS_PNT_ERR {
    float m0;
    float q11, q12, q13, q22, q23, q33;
};

struct POS_PNT_HORZ_OFFSET {
    float east;
    float north;
};

// The order is north, east, up, whereas POS_PNT_HORZ_OFFSET starts with east, so a positional
// initialiser cannot be carried over from one to the other.
struct POS_VELOCITY {
    float north;
    float east;
    float up;
};

struct POS_UTI_HOR_VERT_VELO {
    float vert;
    float hor;
    float bearing;
};

struct POS_UTI_HOR_VERT_VELO_CQ {
    float vert;
    float hor;
    float bearing;
    float vert_cq;
    float hor_cq;
    float bearing_cq;
};

struct POS_POINT {
    POS_GPS_TIME epoch_time;
    POS_GPS_TIME occupation_time;
    uint8_t valid1;
    uint8_t valid2;
    uint16_t status;
    char16_t name[20];
    uint32_t db_id;
    uint8_t num_extra;
    uint32_t extra_word;
    float ant_height;
    uint8_t ant_height_kind;
    int16_t conf_indic;
    // Bits 1 to 3 (mask 0x0E) give the kind of solution; POS_SOL_GIVEN_COORDS is bit 4, so it can
    // be set without changing that kind.
    uint8_t solution;
    POS_COORDS coords;
    POS_PNT_ERR quality;
    int16_t side_offset[2];
    uint16_t hdop, vdop, tdop;
    uint8_t sats_seen, sats_used;
    POS_VELOCITY velocity;
    uint8_t valid3;
    uint8_t valid4;
    float ant_vert_offset;
    float ant_radius;
    POS_PNT_HORZ_OFFSET horz_offset;
    uint32_t sats_mask_l1, sats_mask_l2;
    uint8_t static_flag;
    uint16_t latency_ms;
    POS_PNT_ERR quality2;
    uint32_t static_count;
    uint8_t num_iono_ids;
    uint32_t iono_id;
    uint8_t pos_kind, pos_subkind;
};

// Bits of the POS_POINT valid and flag bytes that the engine's helpers use.
constexpr uint8_t POS_V1_NAME = 0x01;
constexpr uint8_t POS_V1_ANT_HEIGHT = 0x04;
constexpr uint8_t POS_V1_COORDS = 0x08;
constexpr uint8_t POS_V1_QUALITY = 0x20;
constexpr uint8_t POS_V3_ANT_RADIUS = 0x01;
constexpr uint8_t POS_V3_HORZ_OFFSET = 0x02;
constexpr uint8_t POS_V3_STATIC = 0x08;
constexpr uint16_t POS_ST_KNOWN_POINT = 0x0020;
constexpr uint8_t POS_SOL_GIVEN_COORDS = 0x10;

struct POS_ANT_INFO {
    char16_t name[31];
    char szAntName[32];
    char szAntNo[32];
    uint8_t setup;
    uint8_t creator;
    uint8_t type;
    uint8_t flags;
    float vert_offset;
    float horz_offset;
    float l1_pco_up, l2_pco_up;
    float l1_pco_e, l1_pco_n, l2_pco_e, l2_pco_n;
    uint8_t pcv_rows;
    uint8_t pcv_cols;
    int16_t pcv[2][37][19];
};

constexpr uint8_t POS_ANT_PCO_VALID = 0x01;
constexpr uint8_t POS_ANT_SINGLE_FREQ = 0x80;

struct POS_ANT_OFFSET {
    float vert_offset;
    float horz_offset;
};

// Point kinds of coord_flags bits 0-1 and the other coord_flags bits.
enum POS_POINT_KIND : uint8_t { POS_PK_GROUND_MARK = 0, POS_PK_ARP = 1, POS_PK_L1_PHASE_CENTRE = 2 };
// Take the kind out with this mask before comparing: an L1 phase centre in Cartesian coordinates
// has coord_flags 2 | 4 = 6, and 6 & 3 gives back 2.
constexpr uint8_t POS_CF_KIND_MASK = 0x03;
constexpr uint8_t POS_CF_CARTESIAN = 0x04;
constexpr uint8_t POS_CF_HEIGHT_CORR = 0x08;

struct POS_REF_POINT {
    int32_t station_id;
    uint16_t pos_quality;
    uint8_t coord_flags;
    uint8_t has_name;
    char station_name[17];
    uint8_t ref_flags;
    char station_code[4];
    char code_text[16];
    uint8_t itrf_valid;
    uint8_t itrf_year;
    POS_POINT point;
};

struct POS_REF_STATION_DATA {
    POS_REF_POINT ref_point;
    POS_ANT_INFO antenna;
    uint8_t coord_flags;
    double coords[3];
};

struct POS_REF_PARAMETERS {
    uint32_t station_id;
    POS_ANT_INFO antenna;
    uint8_t rcv_type;
};

struct POS_REF_PARAMETER_CFG {
    uint8_t rcv_type;
    POS_ANT_INFO antenna;
};

struct POS_REF_RTIME_CFG {
    uint8_t rt_input;
    uint8_t rtk_enabled;
};

struct POS_REF_VR_ENTRY {
    uint8_t prn;
    uint8_t iod_check;
    uint8_t iod;
    int16_t corr[4];
};

struct POS_REF_VR_CORRECTION {
    uint8_t kind;
    uint32_t station_id;
    POS_GPS_TIME time;
    uint8_t valid;
    double xyz[3];
    uint16_t count;
    POS_REF_VR_ENTRY entry[12];
};

struct POS_CTL_CONFIG {
    uint8_t rt_option0;
    uint8_t pos_option;
    uint8_t param_mode;
    float param_value;
    uint8_t pos_mode;
    float pos_param;
    uint8_t rt_option1;
};

struct POS_CTL_AMB_INIT_DATA {
    uint8_t kind;
    uint8_t result;
    POS_GPS_TIME start_time;
    POS_GPS_TIME duration;
    POS_POINT known_point;
};

struct POS_CTL_HISTORY_ENTRY {
    uint8_t code;
    uint16_t value;
    uint32_t time_ms;
};

struct POS_CTL_HISTORY {
    uint8_t last;
    POS_CTL_HISTORY_ENTRY entry[20];
};

struct POS_CTL_NSW_VERSION {
    uint8_t major;
    uint8_t minor;
};

struct POS_SAT_EPHEMERIS {
    uint8_t prn;
    uint8_t valid;
    int16_t health;
    uint16_t week;
    uint16_t iodc;
    uint16_t producer[5];
    int16_t iode;
    float tgd;
    double m0;
    float delta_n;
    double e;
    double sqrt_a;
    double omega0;
    double i0;
    double omega;
    float omega_dot;
    float idot;
    float cuc, cus, crc, crs, cic, cis;
    // Seconds of the week, not milliseconds; the age check multiplies it by 1000 before it builds
    // a POS_GPS_TIME.
    uint32_t toe;
    uint32_t toc;
    float af0, af1, af2;
};

struct POS_SAT_ALM_ENTRY {
    uint8_t id;
    uint8_t status;
    uint8_t words[24]; // words 3 to 10, three bytes each, least significant first
};

// Has no id byte in front, so byte number k of a message means words[k - 1] here but words[k - 2]
// in a POS_SAT_ALM_ENTRY.
struct POS_SAT_ALM_PAGE {
    uint8_t status;
    uint8_t words[24];
};

struct POS_SAT_ALMANAC {
    // Filled in by POS_SAT_SetAlmanac from health1; what a caller puts here is overwritten and
    // does not count when two almanacs are compared.
    POS_GPS_TIME ref_time;
    POS_SAT_ALM_ENTRY sat[32];
    POS_SAT_ALM_PAGE iono_utc; // subframe 4 page 18
    POS_SAT_ALM_PAGE health1;  // subframe 5 page 25: satellites 1 to 24, toa and WNa
    POS_SAT_ALM_PAGE health2;  // subframe 4 page 25: satellites 25 to 32
};

struct POS_SAT_ALM_ORBIT_DATA {
    uint8_t prn;
    uint8_t status;
    POS_GPS_TIME ref_time;
    uint8_t health;
    double m0, e, sqrt_a, omega0, incl, omega;
    float omega_dot, af0, af1;
};

// The satellite store sets elev to minus pi where valid is 0, which ranks such a satellite below
// any elevation that can occur.
struct POS_SAT_ELEV_AZIMUTH {
    uint32_t valid;
    float elev;
    float azim;
    uint32_t state;
};

struct POS_SAT_HEALTH {
    uint8_t prn[32]; // 0 none, 1 healthy, 2 unhealthy
};

// A non-zero automatic switches off the forced values. Otherwise prn[i][0] speaks for PRN i + 1: 0
// leaves the broadcast health in force, 1 forces healthy, and another value forces unhealthy.
struct POS_SAT_HEALTH_OVERRIDES {
    uint8_t automatic;
    uint8_t prn[32][2];
};
