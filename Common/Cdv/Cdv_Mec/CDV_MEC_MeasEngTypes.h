#pragma once
// Settings of the measurement engine as the controller keeps them, and the
// engine's almanac. Fields of the settings that the controller applies
// selectively have a "keep" value that leaves the stored field unchanged.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Cio/Cio_Qx2/CIO_QX2_Messages.h"

#include <cstddef>
#include <cstdint>

namespace CDV::MEC {

// What an exchange with the engine waits for: acknowledgement FF of message
// `id`, or the message `id` itself (for 0x88 and 0xFA also of sub-id `subId`).
struct ExpectT {
    uint8_t id = 0;
    bool answerIsMessage = false;
    uint8_t subId = 0;
};

constexpr uint8_t KEEP_BYTE = 0xFF;
constexpr int32_t KEEP_LONG = static_cast<int32_t>(0x80000001u);
constexpr uint32_t KEEP_ULONG = 0xFFFFFFFFu;

// Bits of the engine's status word (second word of message F0) that mean
// an engine error to its users.
constexpr uint32_t ME_STATUS_ERROR_BITS = 0xD1 | 0x3C700;

struct MeQX2SerialPortConfigT {
    uint32_t baud = 9600;
    uint8_t format1 = 0; // 2 bits on the wire
    uint8_t format2 = 0; // 1 bit
    uint8_t format3 = 0; // 1 bit
    uint8_t setting1 = 1;
    uint8_t setting2 = 1;
};

struct MeQX2USBPortConfigT {
    uint8_t setting1 = 1;
    uint8_t setting2 = 1;
};

// The oscillator component.
struct MeQX2ComponentConfigT {
    uint8_t setting1 = 1;
    uint8_t setting2 = 0;
    uint8_t setting3 = 0;
    double value1 = 1e-21;
    double value2 = 1e-20;
    double value3 = 1e-20;
    uint8_t setting4 = 1;

    bool operator==(const MeQX2ComponentConfigT&) const = default;
};

// Time, date and initial position handed to the engine; coordinates as the
// status controller keeps its initial coordinates.
struct MeQX2TimeDateInitPosT {
    BSS::TIM::GpsC time;
    double position[3] = {};
    bool positionValid = false;
    bool timeValid = true;
};

// Tracking mode; bit 0 of the mode: L1 only, bit 1: augmentation (WAAS) in use.
struct MeQX2TrackingModeT {
    static constexpr uint8_t L1_ONLY = 0x01;
    static constexpr uint8_t WAAS = 0x02;
    uint8_t mode = 0;
    uint8_t waasMode = 0;
    uint8_t waasSat = 0; // 0 or a PRN 120 to 138
    uint32_t smoothing1 = 100;
    uint32_t smoothing2 = 100;
    uint8_t loop1 = 15;
    uint8_t loop2 = 20;
    bool request20 = false;
    bool request21 = false;
};

// Satellite tracking control; keep values: pairs 3, set A 0xFF, mask 0xFF,
// byte B 0, set C 0, option 0xFF (also: not sent).
struct MeQX2TrackingCtrlT {
    static constexpr uint8_t KEEP_PAIR = 3;
    uint8_t pairs[64] = {}; // two codes per PRN 1 to 32
    uint8_t setA[32];
    uint8_t elevationMask = KEEP_BYTE; // units of 0.5 degree
    uint8_t byteB = 0;
    uint8_t setC[32] = {};
    uint8_t option = 0;

    MeQX2TrackingCtrlT()
    {
        for (uint8_t& a : setA) {
            a = 1;
        }
    }
};
static_assert(sizeof(MeQX2TrackingCtrlT) == 131);

// Pulse-per-second (time-mark) output; an interval of 0 switches it off.
struct MeQX2TimeMarkControlT {
    int32_t interval = 0; // ms
    int32_t value1 = KEEP_LONG;
    int32_t value2 = KEEP_LONG;
    uint8_t byte1 = KEEP_BYTE;
    uint8_t mode = 1;
    uint8_t byte3 = 1;
};

struct MeQX2EventInputControlT {
    uint8_t enable = 0;
    int32_t value1 = 0;
    uint32_t value2 = 0;
    uint8_t option = KEEP_BYTE;
};

struct WAASSettingsT {
    bool configured = false;
    uint32_t waasType = 0; // 1 to 5
    uint8_t waasSat = 0;   // 0 or 120 to 138
};

// Quality of the augmentation (SBAS) corrections of one satellite.
struct WAASQualityT {
    uint8_t prn = 0;
    uint8_t quality = 0;
};

// The engine's almanac: 32 satellite records of 24 bytes, then 72 bytes of
// global records (ionosphere 9, UTC 15, subframe 5 page 25 and subframe 4
// page 25, 24 each); kept and stored byte for byte in this order.
struct MeAlmanacT {
    static constexpr unsigned SATELLITES = 32;
    static constexpr unsigned ENTRY_SIZE = 24;
    static constexpr unsigned PARAMETER_SIZE = 72;
    static constexpr unsigned IONO_AT = 0;
    static constexpr unsigned UTC_AT = 9;
    static constexpr unsigned SF5_AT = 24;
    static constexpr unsigned SF4_AT = 48;

    uint8_t satellites[SATELLITES][ENTRY_SIZE] = {};
    uint8_t parameters[PARAMETER_SIZE] = {};

    uint8_t* iono() { return parameters + IONO_AT; }
    uint8_t* utc() { return parameters + UTC_AT; }
    // Its first two bytes are the almanac week and reference time.
    uint8_t* sf5() { return parameters + SF5_AT; }
    uint8_t* sf4() { return parameters + SF4_AT; }
    const uint8_t* iono() const { return parameters + IONO_AT; }
    const uint8_t* utc() const { return parameters + UTC_AT; }
    const uint8_t* sf5() const { return parameters + SF5_AT; }
    const uint8_t* sf4() const { return parameters + SF4_AT; }
};
static_assert(sizeof(MeAlmanacT) == 840);
static_assert(offsetof(MeAlmanacT, parameters) == 768);
static_assert(sizeof(CIO::QX2::Msg88IonoBodyT) == MeAlmanacT::UTC_AT - MeAlmanacT::IONO_AT);
static_assert(sizeof(CIO::QX2::Msg88UTCBodyT) == MeAlmanacT::SF5_AT - MeAlmanacT::UTC_AT);

} // namespace CDV::MEC
