/*
 * Plain records that carry decoded RTCM 3 fields to the consumers, with the limits that size their
 * arrays. The observation messages 1001 to 1004 pair one MsgHeader1T with an array of entries,
 * whose type depends on the message number. 1013 likewise has a header and an entry array, while
 * the station messages are single records.
 */
#pragma once
// RTCM 3 message records: the raw integer fields of the messages, unscaled.
// Signed 20-bit and 14-bit fields keep the missing-value pattern as the
// positive numbers 0x80000 and 0x2000.
#include <cstdint>

namespace CIO::RTCM3 {

// Sign extension would make this pattern -524288. Kept positive, it lies just above the largest
// real value, 524287, and cannot be mistaken for a measurement.
constexpr int32_t PHASE_MISSING = 0x80000;  // 20-bit phase-minus-range fields
constexpr int16_t L2_RANGE_MISSING = 0x2000; // 14-bit L2-minus-L1 range
// The largest number the header's five-bit satellite count can express, so an array of this size
// fits every count.
constexpr unsigned MAX_OBS_SATELLITES = 31;
// The five-bit count in the message could announce up to 31; the decoder rejects more than this.
constexpr unsigned MAX_1013_ENTRIES = 10;
// Does not include the terminating zero, for which the text arrays add one byte.
constexpr unsigned MAX_DESCRIPTOR_LENGTH = 32;

struct MsgHeader1T {
    uint16_t unMsgNum;
    uint16_t unStationId;
    uint32_t ulEpochTime;
    uint8_t bSmoothing;
    bool bSynchronous;
    uint8_t uiSmoothingInterval;
    uint8_t uiNumOfSatProc;
};

struct Msg1001EntryT {
    uint8_t uiSatId;
    bool bL1PCode;
    uint32_t ulL1Pseudorange;
    int32_t lL1PhaseMinusRange;
    uint8_t uiL1LockTime;
};

struct Msg1002EntryT {
    uint8_t uiSatId;
    bool bL1PCode;
    uint32_t ulL1Pseudorange;
    int32_t lL1PhaseMinusRange;
    uint8_t uiL1LockTime;
    uint8_t uiL1Ambiguity;
    uint8_t uiL1Cnr;
};

struct Msg1003EntryT {
    uint8_t uiSatId;
    bool bL1PCode;
    uint32_t ulL1Pseudorange;
    int32_t lL1PhaseMinusRange;
    uint8_t uiL1LockTime;
    uint8_t uiL2CodeInd;
    int16_t nL2MinusL1Range;
    int32_t lL2PhaseMinusL1Range;
    uint8_t uiL2LockTime;
};

struct Msg1004EntryT {
    uint8_t uiSatId;
    bool bL1PCode;
    uint32_t ulL1Pseudorange;
    int32_t lL1PhaseMinusRange;
    uint8_t uiL1LockTime;
    uint8_t uiL2CodeInd;
    int16_t nL2MinusL1Range;
    int32_t lL2PhaseMinusL1Range;
    uint8_t uiL2LockTime;
    uint8_t uiL1Ambiguity;
    uint8_t uiL1Cnr;
    uint8_t uiL2Cnr;
};

// Messages 1005 and 1006; the coordinates are 38-bit counts of 0.0001 m.
struct Msg1005ContentT {
    uint16_t unMsgNum;
    uint16_t unStationId;
    uint8_t uiItrfYear;
    bool bGps;
    bool bGlonass;
    bool bGalileo;
    bool bRefStation;
    // A 38-bit count does not fit a 32-bit integer, but a double holds it exactly.
    double dEcefX;
    // The two bits that lie between X and Y in the message.
    uint8_t uiXBits;
    double dEcefY;
    uint8_t uiQuarterCycle;
    double dEcefZ;
};

struct Msg1007ContentT {
    uint16_t unMsgNum;
    uint16_t unStationId;
    uint8_t uiSetupId;
    char szDesc[MAX_DESCRIPTOR_LENGTH + 1];
};

struct Msg1008ContentT {
    Msg1007ContentT msg1007;
    char szSerialNo[MAX_DESCRIPTOR_LENGTH + 1];
};

struct Msg1013HeaderT {
    uint16_t unMsgNum;
    uint16_t unStationId;
    double dMjd;
    uint32_t ulSecondsOfDay;
    uint8_t uiNumOfMsgIds;
    uint8_t uiLeapSeconds;
};

struct Msg1013EntryT {
    uint16_t unMsgId;
    bool bSynchronous;
    uint16_t unInterval;
};

} // namespace CIO::RTCM3
