#pragma once
// The table of fixed carrier-phase ambiguities handed from the ambiguity
// task to the position component, and the lock-counter slip detection that
// keeps it consistent with the receivers' tracking: per station a record of
// the lock counters, a slip buffer by satellite, and the functions that
// carry pending slips into observations, the buffer and the table.
#include <cstdint>

namespace POS::CTL {
struct StationObsT;
}

namespace POS::CAL {

constexpr int AMB_SLOTS = 24;
constexpr int8_t AMB_NO_SLOT = -1;
constexpr int16_t AMB_NO_SUCH_SLOT = 15284;
constexpr uint32_t AMB_VALUE = 0x01;
constexpr uint32_t AMB_IN_USE = 0x02;

struct FixedAmbOutputT {
    int8_t acSlot[2][32]; // [kind][PRN - 1]
    uint32_t aulFlags[AMB_SLOTS];
    double adValue[AMB_SLOTS];
    int16_t sCount;
    uint8_t bUsable;
    uint8_t cQuality;
    int16_t sConfirmations;
    double dFixTime[2];
    int32_t lTableFlags;
    int32_t lKnownPointState;
};

struct SlipRecT {
    int16_t asLock[12][3];
    uint8_t acSlip[12][3];
    int8_t acPrn[12];
    double dTime;
};

struct SlipBufT {
    uint8_t bAny;
    uint8_t aucPending[32][3];
};

void resetAmbTable(FixedAmbOutputT* table, bool keep);
int16_t removeAmbSlot(FixedAmbOutputT* table, int sat, int kind);

void initSlipRec(SlipRecT* record);
uint8_t updateSlipRec(SlipRecT* record, POS::CTL::StationObsT* observations);
bool markSlip(SlipRecT* record, int slot, int channel);
void clearPendingSlips(SlipRecT* record, const POS::CTL::StationObsT& observations);
int16_t slipsToBuffer(const SlipRecT& record, SlipBufT* buffer);
int applySlipBuffer(SlipBufT* buffer, POS::CTL::StationObsT* observations);
void mergeSlipsIntoTable(const SlipRecT& record, FixedAmbOutputT* table);

} // namespace POS::CAL
