#pragma once
// One epoch of code and carrier-phase single differences (rover minus
// reference) into the float ambiguity filter, one scalar update each with
// an outlier test. Rejected or slip-flagged phase is tested for a cycle
// slip, repaired by whole (or half) cycles when the residual allows it,
// otherwise the ambiguity is reset. Also the epoch's dilution of precision
// and whether the epoch's float solution is acceptable.
#include <cstdint>

class CCalAmbiguityFloat;
struct AmbiguityPeersT;
struct EngineSettingsT;
struct ResidualBufT;

namespace POS::CAL {
struct EngineStationsT;
struct KalmanFilterT;
struct SlipRecT;
} // namespace POS::CAL

namespace POS::CTL {
struct StationObsT;
}

constexpr int16_t FLOAT_EPOCH_REJECTED = 15121;
constexpr int16_t FLOAT_NO_PAIRS = 15122;

struct PhaseCountsT {
    int16_t asAccepted[3];
    int16_t asRejected[3];
    uint32_t aulAcceptedSats[3]; // bit s - 1 for satellite s
    uint32_t aulRejectedSats[3];
};

// Dilution of precision of an epoch and the observations it was formed of.
struct EpochDopT {
    float fPdop, fGdop, fHdop, fVdop, fTdop;
    int16_t sCount;
};

// What one epoch's update works on. residuals: the code buffer, then the
// phase buffer; observations and slips: reference (station 0), rover.
struct FloatEpochT {
    ResidualBufT* pResiduals;
    POS::CTL::StationObsT* pObs;
    const EngineSettingsT* pSettings;
    POS::CAL::EngineStationsT* pGeometry;
    EpochDopT* pDop;
    POS::CAL::SlipRecT* pSlips;
    POS::CAL::KalmanFilterT* pFilter;
    int32_t lRoverMode; // the rover's initialisation mode of the epoch
};

class CMeasurementUpdate {
public:
    virtual ~CMeasurementUpdate() = default;
    virtual CCalAmbiguityFloat* GetOwner() { return nullptr; }

    // Peers used: flags, index array, fixing stage, reset check, slip log,
    // pairing of the position update.
    void attach(const AmbiguityPeersT* peers) { m_peers = peers; }

    // 0, 15121 (not acceptable; a float restart is requested) or 15122.
    [[nodiscard]] int16_t UpdateEpoch(const FloatEpochT& epoch, PhaseCountsT* counts);
    int16_t UpdateCode(const FloatEpochT& epoch, const int8_t referenceList[12], const int8_t roverList[12],
                       int16_t rejected[3], int16_t accepted[3], double varianceFactor);
    bool ShouldResetAfterRejection(const EngineSettingsT& settings, int8_t sat, int8_t freq) const;
    void AddCycles(int8_t sat, int entry, double cycles, POS::CAL::KalmanFilterT* filter) const;
    void ResetAmbiguity(int8_t sat, int8_t freq, const EngineSettingsT& settings, POS::CAL::KalmanFilterT* filter);

    // The slip test of one phase observation whose row is in the filter.
    struct SlipTestT {
        double dVariance;
        double dLambda;
        int iReference; // channels
        int iRover;
        int iEntry;
    };
    enum SlipResultT {
        SLIP_ACCEPTED,   // applied and counted here
        SLIP_APPLIED,    // applied; dResult tells whether it was accepted
        SLIP_NOT_APPLIED // continue with the normal update
    };
    SlipResultT TestSlipAndRepair(const FloatEpochT& epoch, const SlipTestT& test, double* result);
    SlipResultT TestSlipIonoFree(const FloatEpochT& epoch, const SlipTestT& test, double* result);

private:
    // Innovation variance V (positive) and predicted residual of the row
    // without updating; false when the innovation is zero.
    static bool predict(POS::CAL::KalmanFilterT* filter, double variance, double* innovationVariance,
                        double* residual);
    void addToDop(const POS::CAL::EngineStationsT& geometry, const double* position, double accumulator[10]) const;
    static void writeDop(double accumulator[10], int16_t count, EpochDopT* dop);

    const AmbiguityPeersT* m_peers = nullptr;
    double m_adStart[44] = {}; // the filter's state at the start of the epoch's update
};
