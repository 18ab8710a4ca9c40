#pragma once
// Computation information store: one record per solution of the baseline
// solution, the output slots (station 0 or 1, kind 0 position or 1
// velocity) that name the current records, a snapshot of the mapped records
// and the hand-out in the frame a reader asks for. The position task writes
// it, the ambiguity solver's task reads it, so slots and whole records go
// through the mutex.
#include <cstdint>

class CCalPositionTools;

namespace BSS::TSK {
class MutexC;
}

struct CompInfoRecT {
    uint8_t aucReserved0[8];
    double adXyz[3];   // ECEF position (m) or velocity (m/s)
    double adLocal[3]; // latitude, longitude, height; or north, east, up velocity
    double adRotNorth[3];
    double adRotEast[2];
    double adRotUp[3];
    uint8_t aucStationData[2][18]; // of the second station, then of the first
    uint8_t aucReserved1[4];
    double adClock[2];
    int32_t lQuality;     // observation type of the producing step
    int32_t lCombination; // combination mode of the step
    uint8_t cStation;
    double dSigma0;
    double dScale;
    int32_t lCovKind; // 1 ECEF, 2 or 3 local
    double adCov[6];  // xx, xy, yy, xz, yz, zz
    uint8_t aucCounters[48];
    float afDop[6]; // PDOP, GDOP, HDOP, VDOP, TDOP, accepted count
    double dTime;
    double dWeek;
    int16_t sFlags;
    int16_t sCorrAge; // 0.05 s
    int16_t sStatus;
    int16_t sSolutionStation;
    int16_t sRefStation;
};

constexpr int16_t COMP_NO_POSITION = 2848;
constexpr int16_t COMP_NO_VELOCITY = 2849;
constexpr int16_t COMP_LIMIT_EXCEEDED = 2839;
constexpr int16_t COMP_BAD_SLOT = 15249;
constexpr uint8_t COMP_NO_RECORD = 0xFF;

void initCompInfoRec(CompInfoRecT* record);
// The record's covariance (and a velocity's local components) in frame 1
// ECEF or 2, 3 local.
void convertRecord(CompInfoRecT* record, int32_t frame, bool velocity);
// Packed covariance between ECEF and the record's local frame.
void rotateCovToLocal(double cov[6], const CompInfoRecT& rotation);
void rotateCovToEcef(double cov[6], const CompInfoRecT& rotation);

class CCompInfo {
public:
    static constexpr int RECORDS = 8;
    static constexpr int SLOTS = 2;
    static constexpr int KINDS = 2;

    virtual ~CCompInfo();
    virtual CCalPositionTools* GetOwner() { return nullptr; }

    [[nodiscard]] int32_t init(bool createMutex);
    void cleanup();
    void setSlot(int slot, uint8_t record, int kind);
    uint8_t getSlot(int slot, int kind);
    void getSlotPair(int slot, uint32_t* pair);
    void setStatus(int record, int16_t code);
    void storeRecord(const CompInfoRecT& record, int index);
    // Locked as one: stores the record at `index` and maps it to the slot's
    // kind, unless the slot maps a record of a later epoch: a solver that
    // lags behind the position task keeps its older solution from standing
    // in for the epoch the position task hands out. False when the later
    // record stays mapped.
    bool publishRecord(const CompInfoRecT& record, int index, int slot, int kind);
    int32_t getQuality(int index) const { return m_records[index].lQuality; }
    int16_t getSolutionStation(int index) const { return m_records[index].sSolutionStation; }
    double getTime(int index) const { return m_records[index].dTime; }
    [[nodiscard]] int16_t getPosition(int index, double xyz[3]) const;
    [[nodiscard]] int16_t getRecord(CompInfoRecT* record, int index) const;
    // Records 2 to 7 only; -1 when none matches.
    int findRecord(uint8_t station, int32_t quality) const;
    void takeSnapshot(int slots);
    void getSnapshot(int slot, CompInfoRecT records[KINDS]);
    // frame: 1 ECEF, 2 or 3 local.
    [[nodiscard]] int16_t getOutput(int slot, int32_t frame, CompInfoRecT* position, CompInfoRecT* velocity);

private:
    void lock();
    void unlock();

    BSS::TSK::MutexC* m_mutex = nullptr;
    uint8_t m_slots[SLOTS][KINDS] = {{COMP_NO_RECORD, COMP_NO_RECORD}, {COMP_NO_RECORD, COMP_NO_RECORD}};
    CompInfoRecT m_records[RECORDS]{};
    CompInfoRecT m_snapshot[SLOTS][KINDS]{};
};
