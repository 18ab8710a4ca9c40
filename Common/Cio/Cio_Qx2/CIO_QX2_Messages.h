#pragma once
// Records of the measurement-engine messages. Each holds its message's
// fields in wire order with the wire widths; the bytes are read and written
// field by field (little-endian), never as a whole struct. Fields whose
// meaning belongs to the measurement engine keep neutral names.
#include <cstdint>

namespace CIO::QX2 {

// Capacities of the records; a message with more components is rejected.
constexpr unsigned MSG0D_MAX_CHANNELS = 24;
constexpr unsigned MSG13_MAX_COMPONENTS = 10;
constexpr unsigned MSG20_MAX_ENTRIES = 32;

// 0x08, external event.
struct Msg08HdrT {
    uint8_t uiFlags; // bit 0: the body follows
};
struct Msg08BodyT {
    uint8_t uiValue1;
    uint32_t ulValue2;
    uint32_t ulValue3;
    uint16_t unValue4;
    uint16_t unValue5;
    uint16_t unValue6;
};

// 0x0D, measurements.
constexpr uint8_t MSG0D_MIN_HDR_LENGTH = 13;
constexpr uint8_t MSG0D_MIN_CHAN_LENGTH = 23;
constexpr uint8_t MSG0D_FLAG_LOCK = 0x04;          // the engine holds lock: becomes the epoch's lock flag
constexpr uint8_t MSG0D_FLAG_DOPPLER = 0x20;       // full channel records end with a Doppler value
constexpr uint32_t MSG0D_STATUS_MEASURED = 0x80;   // the channel record carries a measurement
constexpr int32_t MSG0D_NO_DOPPLER = static_cast<int32_t>(0x80000001u);

struct Msg0DHdrT {
    uint8_t uiHdrLength;  // counted from offset 2: channel records start at offset uiHdrLength + 2
    uint8_t uiChanLength; // length of a full channel record with its Doppler
    uint8_t uiFlags;
    uint32_t ulMsOfWeek;
    uint16_t unWeek;
    uint8_t uiEpochInfo;
};
struct Msg0DChanT {
    uint32_t ulStatus; // bits 0-4 channel, 5-6 signal kind, 7 measured, 25 carrier phase valid
    uint8_t uiPrn;     // above 32: SBAS
    float fCn0;        // dB-Hz
    uint8_t uiQuality; // two 4-bit quality indices
    uint8_t uiValue;
    uint32_t ulRangeWhole;
    uint16_t unRangeFraction; // units of 2^-16
    int16_t nPhaseOffset;     // units of 1/32 cycle, relative to the range
    int32_t lDoppler;         // units of 1/1024 Hz; MSG0D_NO_DOPPLER when absent
};

// 0x13, version information.
constexpr uint8_t MSG13_COMPONENT_ME2 = 1;
struct Msg13HdrT {
    uint8_t uiComponents;
};
struct Msg13ComponentHdrT {
    uint8_t uiType;
    uint8_t uiValue;
};
struct Msg13ComponentME2T {
    uint8_t auiRaw[32];
    uint8_t uiValue1;
    uint8_t uiValue2;
    uint16_t unValue3;
    uint16_t unValue4;
    uint8_t uiValue5;
    uint16_t unValue6;
    uint16_t unValue7;
    uint8_t uiValue8;
    uint8_t uiValue9;
    uint16_t unValue10;
    uint16_t unValue11;
    uint8_t auiTail[7];
};

// 0x14, ephemeris and almanac status.
constexpr uint16_t MSG14_NO_EPHEMERIS = 0xFFFF;
struct Msg14T {
    uint8_t uiAlmFlag; // non-zero: week, time and PRN are valid
    uint8_t uiAlmWeek;
    uint8_t uiAlmTime;
    uint8_t uiPrn;
    uint16_t unEphemeris[32]; // PRN 1 to 32
};

// 0x15 and 0x16.
struct Msg15T {
    uint32_t ulValue1;
    uint16_t unValue2;
    uint8_t uiValue3;
    uint8_t auiData[30];
};
struct Msg16T {
    uint32_t ulValue1;
    uint16_t unValue2;
    uint8_t uiValue3;
};

// 0x20.
struct Msg20HdrT {
    uint32_t ulValue1;
    uint16_t unValue2;
    uint8_t uiEntries;
};
struct Msg20BodyT {
    uint8_t uiValue1;
    uint8_t uiValue2;
    float fValue3;
    float fValue4;
};

// 0x21, read but not passed on.
struct Msg21T {
    uint32_t ulValue1;
    uint16_t unValue2;
    uint8_t auiData[29];
};

// 0x85, time, date and initial position.
constexpr uint8_t MSG85_FLAG_DATE_TIME = 0x01;
constexpr uint8_t MSG85_FLAG_INIT_POS = 0x02;
struct Msg85HdrT {
    uint8_t uiFlags;
};
struct Msg85DateTimeT {
    uint8_t uiDay;
    uint8_t uiMonth;
    uint8_t uiYear; // modulo 100
    uint8_t uiHour;
    uint8_t uiMinute;
    uint8_t uiSecond;
    uint16_t unValue;
};
struct Msg85InitPosT {
    uint8_t uiValue;
    double dX;
    double dY;
    double dZ;
};

// 0x88, navigation data: kind bits and the parts of each kind.
constexpr uint8_t MSG88_ALMANAC = 0x01;
constexpr uint8_t MSG88_EPHEMERIS = 0x02;
constexpr uint8_t MSG88_IONO_UTC = 0x04;
constexpr uint8_t MSG88_SF5_P25 = 0x08;
constexpr uint8_t MSG88_SF4_P25 = 0x10;
constexpr uint8_t MSG88_EXTENSION = 0x80;

struct Msg88EphHdrT {
    uint8_t uiPrn;
    uint8_t uiPresent; // non-zero: the body follows
};
struct Msg88EphBodyT {
    uint16_t unValues[9];
    float fValue1;
    double dValue2;
    float fValue3;
    double dValues4[5];
    float fValues5[8];
    uint32_t ulValues6[2];
    float fValues7[3];
};
struct Msg88EphExtT {
    uint8_t auiData[3];
};
struct Msg88AlmDataHdrT {
    uint8_t uiPrn;
    uint8_t uiPresent;
};
struct Msg88AlmDataBodyT {
    uint8_t auiWords[24]; // navigation words as broadcast
};
struct Msg88AlmDataExtT {
    uint8_t auiData[3]; // almanac week byte and transmitting PRN
};
struct Msg88IonoUTCHdrT {
    uint8_t uiPresent;
};
struct Msg88IonoBodyT {
    uint8_t auiData[9];
};
struct Msg88UTCBodyT {
    uint8_t auiData[15];
};
struct Msg88IonoUTCExtT {
    uint8_t uiAlmWeek;
    uint8_t uiAlmTime;
    uint8_t uiTxPrn;
};
struct Msg88Sf5P25HdrT {
    uint8_t uiPresent;
};
struct Msg88Sf5P25BodyT {
    uint8_t auiWords[24];
};
struct Msg88Sf5P25ExtT {
    uint8_t uiTxPrn;
};
struct Msg88Sf4P25HdrT {
    uint8_t uiPresent;
};
struct Msg88Sf4P25BodyT {
    uint8_t auiWords[24];
};
struct Msg88Sf4P25ExtT {
    uint8_t uiAlmWeek;
    uint8_t uiAlmTime;
    uint8_t uiTxPrn;
};

// 0x8D, tracking settings.
constexpr uint8_t MSG8D_FLAG_TRACK_MODE = 0x01;
constexpr uint8_t MSG8D_FLAG_SMOOTH_INTERVAL = 0x02;
constexpr uint8_t MSG8D_FLAG_PLL_CONFIG = 0x04;
struct Msg8DHdrT {
    uint8_t uiFlags;
};
struct Msg8DTrackModeT {
    uint8_t uiMode[3];
};
struct Msg8DSmoothIntervalT {
    uint32_t ulInterval[2];
};
struct Msg8DPLLConfigT {
    uint8_t uiValue[2];
};

// 0xFF and 0xA1, acknowledgements.
struct MsgFFT {
    uint8_t uiMsgId;
    uint8_t uiCode; // accept or reject
};
struct MsgA1T {
    uint8_t uiRequest;
    uint8_t uiCode;
};

// 0xB0 and 0xCB: headers in front of raw data.
struct MsgB0HdrT {
    uint8_t uiValue;
};
struct MsgCBHdrT {
    uint8_t uiValue1;
    uint8_t uiValue2;
};

// 0xF0, error status.
constexpr uint8_t MSGF0_WITH_BODY = 1;
struct MsgF0HdrT {
    uint8_t uiValue;
};
struct MsgF0BodyT {
    uint32_t ulValue[4];
};

// 0xFA with sub-id 0xA0.
constexpr uint8_t MSGFA_SUB_A0 = 0xA0;
struct MsgFA_A0T {
    uint8_t uiSubId;
    uint32_t ulValue1;
    uint16_t unValue2;
};

// Header of an application message (0xCC) of the receiver messages.
struct MsgCCHdrT {
    uint16_t unApplId; // the addressed application
};

} // namespace CIO::QX2
