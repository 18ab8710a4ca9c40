/*
 * Plain records that carry decoded field values between the CMR encoders, decoders and consumers.
 * Many fields are narrower in the packet than their C++ type, so a value can fit the member and
 * still not fit the message.
 */
#pragma once
// CMR, CMR+ and own type-7 message records: raw field values in the
// format's units.
#include <cstdint>

namespace CIO::CMR {

constexpr unsigned MAX_CMR0_SATELLITES = 12;
constexpr unsigned MAX_ARVENA7_0_SATELLITES = 31;
// Characters without the closing NUL; szLongId has one more place for it.
constexpr unsigned MAX_LONG_ID = 50;

// Epoch, clock validity and clock offset share one 32-bit word: 18 + 2 + 12 bits. The offset thus
// runs from -2048 to 2047, and the validity is a number up to 3.
struct CMR0HdrT {
    uint8_t uiVersion;
    uint8_t uiStationId;
    uint32_t ulEpochTime;
    uint8_t uiClockBiasValid;
    int16_t nClockOffset;
};

// The L2 members count only when bL2Present is set; such a satellite takes 7 more bytes in the
// packet. PRN 32 is held as 0.
struct CMR0ChanT {
    uint8_t uiPrn;
    bool bPCode;
    bool bPhaseValid;
    bool bL2Present;
    uint32_t ulL1Range;
    int32_t lL1CarrierMinusCode;
    uint8_t uiL1Snr;
    uint8_t uiL1SlipCount;
    bool bL2CodeAvail;
    bool bL2PCode;
    bool bL2CodeValid;
    bool bL2PhaseValid;
    bool bL2PhaseFull;
    int16_t nL2MinusL1Range;
    int32_t lL2CarrierMinusCode;
    uint8_t uiL2Snr;
    uint8_t uiL2SlipCount;
};

struct CMR1_2HdrT {
    uint8_t uiVersion;
    uint8_t uiStationId;
    bool bLowBattery;
    bool bLowMemory;
    bool bL2Enabled;
    uint32_t ulEpochTime;
    uint8_t uiMotion;
    uint8_t uiSpare;
};

// Coordinates: 34-bit signed counts of millimetres held as whole numbers.
struct CMR1MsgT {
    CMR1_2HdrT hdr;
    double dX;
    int16_t nAntHeight;
    double dY;
    int16_t nEastOffset;
    double dZ;
    int16_t nNorthOffset;
    uint8_t uiPosAccuracy;
};

// szShortId and szCogoCode fill their arrays without a NUL, so read them with explicit lengths.
struct CMR2MsgT {
    CMR1_2HdrT hdr;
    uint8_t uiLength;
    char szShortId[8];
    char szCogoCode[16];
    char szLongId[MAX_LONG_ID + 1];
};

struct CMRPlus1MsgT {
    uint8_t uiStationId;
    bool bLowBattery;
    bool bLowMemory;
    bool bL2Enabled;
    uint8_t uiMotion;
    uint8_t uiReserved;
    uint8_t uiAntType;
};

// No epoch here, unlike CMR1MsgT, and the station id may use the whole byte.
struct CMRPlus2MsgT {
    uint8_t uiStationId;
    double dX;
    int16_t nAntHeight;
    double dY;
    int16_t nEastOffset;
    double dZ;
    int16_t nNorthOffset;
    uint8_t uiPosAccuracy;
};

struct CMRPlus3MsgT {
    uint8_t uiStationId;
    uint8_t uiLength;
    char szShortId[8];
    char szCogoCode[16];
    char szLongId[MAX_LONG_ID + 1];
};

struct Arvena7_0HdrT {
    uint8_t uiVersion;
    uint8_t uiStationId;
    uint32_t ulEpochTime;
    uint8_t uiHdrBits;
};

// The L2 differences have a meaning only when bL2Present is set.
struct Arvena7_0ChanT {
    uint8_t uiPrn;
    bool bL2Present;
    int32_t lL1Velocity;
    int16_t nL1Acceleration;
    int16_t nL2VelocityDiff;
    int16_t nL2AccelerationDiff;
};

struct Arvena7_1MsgT {
    uint8_t uiVersion;
    uint8_t uiStationId;
    uint32_t ulEpochTime;
    uint8_t uiHdrBits;
    bool bFlag;
    uint8_t uiRcvType;
    uint8_t uiRcvSubType;
    uint8_t uiAntType;
    int8_t cL2PcoDiff; // -64 to 63 mm travel
    uint8_t uiPowerSource;
    uint8_t uiBattery1;
    uint8_t uiBattery2;
    uint8_t uiBattery3;
    bool bMemDevice;
    uint8_t uiMemTime1; // codes 0 to 7
    uint8_t uiMemTime2; // codes 0 to 7
    uint8_t uiLogRate;
};

} // namespace CIO::CMR
