/*
 * Defines the plain records that carry decoded RTCM 2 fields between the codec and its users. Each
 * message record starts with the common header, followed by its own fields and, for list messages,
 * a fixed array of entries. Values stay as unscaled integers, so a user must apply the scale flags
 * and units before comparing or adding them. The observation messages exist in two forms, one for
 * version 21 and one shared by 22 and 23, and structRTCM2HiDecSettings holds the version number.
 */
#pragma once
// RTCM 2 message records: the raw integer fields, sign-extended where the
// field is signed. Lists hold at most 12 entries; the count travels beside.
#include <cstdint>

namespace CIO::RTCM2 {

// Sizes the array in each list record, so changing it changes their layout. The arrays have no end
// marker.
constexpr unsigned MAX_ENTRIES = 12;

struct CommonHeaderT {
    uint8_t uiPreamble;
    uint16_t unStationId;
    uint8_t uiMessageId;
    // Counts of 0.6 s within the hour: 1000 means 600 s past it.
    uint16_t unZCount;
    uint8_t uiSeqNo;
    uint8_t uiHealth;
    uint8_t uiNumWords;
};

struct Msg1EntryT {
    uint8_t uiSatId;
    uint8_t uiUdre;
    // Applies to both nPrc and cRrc. A raw nPrc of 100 is 2 m at 0.02 m per count with the flag
    // clear, but 32 m at 0.32 m with it set.
    uint8_t uiScaleFactor;
    int16_t nPrc;
    int8_t cRrc;
    uint8_t uiIod;
};
using Msg2EntryT = Msg1EntryT;

struct Msg1T {
    CommonHeaderT header;
    Msg1EntryT entries[MAX_ENTRIES];
};
using Msg2T = Msg1T;

struct Msg3T {
    CommonHeaderT header;
    // Counts of 0.01 m; 32 signed bits reach about 21,474 km, enough for any point on the Earth's
    // surface.
    int32_t lX;
    int32_t lY;
    int32_t lZ;
};

// Held once per record, so the entries share one frequency indicator and one time of measurement.
struct Msg18to21HeaderT {
    uint8_t uiSmoothingInterval;
    uint8_t uiFreqIndicator;
    uint32_t ulTimeOfMeasurement;
};

struct Msg18_v22_23EntryT {
    uint8_t uiSatId;
    uint8_t bPCode;
    uint8_t uiLossCount;
    uint8_t uiDataQuality;
    int32_t lCarrierPhase;
    uint8_t bGlonass;
    uint8_t bMultipleMsg;
};
struct Msg18_v21EntryT {
    uint8_t uiSatId;
    uint8_t bPCode;
    uint8_t uiLossCount;
    uint8_t uiDataQuality;
    int32_t lCarrierPhase;
    uint8_t bMultipleMsg;
};
struct Msg19_v22_23EntryT {
    uint8_t uiSatId;
    uint8_t bPCode;
    uint8_t uiMultipath;
    uint8_t uiDataQuality;
    uint32_t ulPseudorange;
    uint8_t bGlonass;
    uint8_t bMultipleMsg;
};
// Has neither bGlonass nor bMultipleMsg, whereas the version 21 phase entries for 18 and 20 lack
// only bGlonass.
struct Msg19_v21EntryT {
    uint8_t uiSatId;
    uint8_t bPCode;
    uint8_t uiMultipath;
    uint8_t uiDataQuality;
    uint32_t ulPseudorange;
};
struct Msg20_v22_23EntryT {
    uint8_t uiSatId;
    uint8_t bPCode;
    uint8_t uiLossCount;
    uint8_t uiDataQuality;
    uint8_t uiIod;
    int32_t lPhaseCorr;
    uint8_t bGlonass;
    uint8_t bMultipleMsg;
};
struct Msg20_v21EntryT {
    uint8_t uiSatId;
    uint8_t bPCode;
    uint8_t uiLossCount;
    uint8_t uiDataQuality;
    uint8_t uiIod;
    int32_t lPhaseCorr;
    uint8_t bMultipleMsg;
};
struct Msg21_v22_23EntryT {
    uint8_t uiSatId;
    uint8_t bPCode;
    uint8_t uiMultipath;
    // Unlike Msg1EntryT, the correction and its rate have separate scales here.
    uint8_t uiPrcScale;
    uint8_t uiDataQuality;
    uint8_t uiRrcScale;
    uint8_t uiIod;
    int16_t nPrc;
    int8_t cRrc;
    uint8_t bGlonass;
    uint8_t bMultipleMsg;
};
struct Msg21_v21EntryT {
    uint8_t uiSatId;
    uint8_t bPCode;
    uint8_t uiMultipath;
    uint8_t uiPrcScale;
    uint8_t uiDataQuality;
    uint8_t uiRrcScale;
    uint8_t uiIod;
    int16_t nPrc;
    int8_t cRrc;
};

// One layout for eight records, so code templated on EntryT can treat both headers alike.
template <class EntryT>
struct Msg18to21T {
    CommonHeaderT header;
    Msg18to21HeaderT obsHeader;
    EntryT entries[MAX_ENTRIES];
};
using Msg18_v22_23T = Msg18to21T<Msg18_v22_23EntryT>;
using Msg18_v21T = Msg18to21T<Msg18_v21EntryT>;
using Msg19_v22_23T = Msg18to21T<Msg19_v22_23EntryT>;
using Msg19_v21T = Msg18to21T<Msg19_v21EntryT>;
using Msg20_v22_23T = Msg18to21T<Msg20_v22_23EntryT>;
using Msg20_v21T = Msg18to21T<Msg20_v21EntryT>;
using Msg21_v22_23T = Msg18to21T<Msg21_v22_23EntryT>;
using Msg21_v21T = Msg18to21T<Msg21_v21EntryT>;

struct Msg22T {
    CommonHeaderT header;
    int8_t cL1DeltaX;
    int8_t cL1DeltaY;
    int8_t cL1DeltaZ;
    // A field of this message, distinct from header.uiNumWords.
    uint8_t uiNumWords;
    uint8_t bNoHeight;
    uint8_t bFlagC;
    uint8_t bFlagB;
    uint8_t bFlagA;
    uint32_t ulAntennaHeight;
    int8_t cL2DeltaX;
    int8_t cL2DeltaY;
    int8_t cL2DeltaZ;
};

struct Msg23T {
    CommonHeaderT header;
    uint8_t uiDescLen;
    uint8_t bSerialFollows;
    uint8_t bAntennaFlag;
    // A five-bit length allows 31 characters, which leaves one byte for a terminator.
    char szDesc[32];
    uint8_t uiSetupId;
    uint8_t uiSerialLen;
    char szSerialNo[32];
};

// Coordinates: 38-bit counts of 0.0001 m held as whole numbers.
struct Msg24T {
    CommonHeaderT header;
    // 38 bits do not fit an int32_t, while a double holds whole numbers exactly up to 2^53.
    double dEcefX;
    double dEcefY;
    double dEcefZ;
    uint8_t bSystemFlag;
    uint8_t bHeightFollows;
    uint32_t ulAntennaHeight;
};

struct Msg59SPVRHeaderT {
    // Three characters leave no room for a terminator, so compare by length, not as a C string.
    char acTag[3];
    int32_t lX;
    int32_t lY;
    int32_t lZ;
    int8_t cDeltaX;
    int8_t cDeltaY;
    int8_t cDeltaZ;
    // The entries carry no satellite id, so this mask is what ties them to satellites. It has 32
    // bits, but the list holds only 12 entries.
    uint32_t ulSatMask;
};
struct Msg59SPVREntryT {
    int16_t anCorr[4];
};
struct Msg59SPVRT {
    CommonHeaderT header;
    Msg59SPVRHeaderT spHeader;
    Msg59SPVREntryT entries[MAX_ENTRIES];
};

struct Msg59AdVVRHeaderT {
    char acTag[3];
    uint8_t uiKind;
    uint8_t uiSeq;
    uint32_t ulSatMask;
};
struct Msg59AdVVREntryT {
    uint8_t uiIod;
    uint8_t bScale10;
    uint8_t bScale11;
    int16_t nCorr10a;
    int16_t nCorr11a;
    int16_t nCorr10b;
    int16_t nCorr11b;
};
struct Msg59AdVVRT {
    CommonHeaderT header;
    Msg59AdVVRHeaderT advHeader;
    Msg59AdVVREntryT entries[MAX_ENTRIES];
};

struct structRTCM2HiDecSettings {
    // RTCM 2 frames do not state their version, so it has to be set from outside.
    uint16_t unVersion; // 21, 22 or 23
    uint8_t bAcceptSPVR;
    uint8_t bAcceptAdVVR;
};

} // namespace CIO::RTCM2
