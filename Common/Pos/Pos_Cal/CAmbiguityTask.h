#pragma once
// Float and fixed ambiguity processing of one engine object for one
// synchronised rover and reference epoch: restart decision, time update,
// code check, measurement update, datum, reset of lost ambiguities, search
// decision, search, take-over of an accepted fix and hand-over of the
// solution. Also the set-up of the float filter from the settings.
#include "Pos/Pos_Cal/CMeasurementUpdate.h"
#include "Pos/Pos_Cal/CPosRes.h"
#include "Pos/Pos_Cal/CProcControl.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"
#include "Pos/Pos_Cal/POS_CAL_GeometryFreeSlips.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"

#include <cstdint>

class CCalAmbiguityTask;
struct AmbiguityPeersT;
struct EngineSettingsT;

constexpr int16_t AMB_KNOWN_POINT_REJECTED = 2928;
constexpr int16_t AMB_STATION_COUNT = 2834;
constexpr int16_t AMB_STATIONS_NOT_VALID = 2880;
constexpr int16_t AMB_EPOCHS_APART = 15126;
constexpr int16_t AMB_POSITION_CORRECTED = 15113;
constexpr int16_t AMB_FEW_CODE = 15141;
constexpr int16_t AMB_POSITION_NOT_SETTLED = 15184;

// The epoch's solution: the stations with their geometry (the reference's
// first field, its initialisation mode, is 1 when the set-up is valid; the
// rover's is its initialisation mode of the epoch) and the DOPs.
struct AmbSolutionT {
    POS::CAL::EngineStationsT stations;
    EpochDopT dop;
};

class CAmbiguityTask {
public:
    // The output table reads "no slot" from the start, not slot 0.
    CAmbiguityTask() { POS::CAL::resetAmbTable(&m_Out, false); }
    virtual ~CAmbiguityTask() = default;
    virtual CCalAmbiguityTask* GetOwner() { return nullptr; }

    // Peers used: all of AmbiguityPeersT.
    void attach(const AmbiguityPeersT* peers) { m_peers = peers; }

    void Init();
    void Cleanup();
    // observations: reference (station 0), rover (station 1) of one epoch.
    // published: set when a new fix was taken over and posted.
    int16_t ProcessEpoch(POS::CTL::StationObsT* observations, int stations,
                         const POS::CAL::GeometrySatDataT& satellites, bool* published);

    POS::CAL::KalmanFilterT* GetFilter() { return &m_Filter; }
    const AmbSolutionT& solution() const { return m_Sol; }
    uint32_t status() const { return m_ulStatus; }
    // Every change of the known-point state goes to the output, to the
    // position component's posted table and to the stored table at once.
    void SetKnownPointState(int32_t value);
    const POS::CAL::FixedAmbOutputT& output() const { return m_Out; }

    // Float filter set-up.
    void BuildFrequencyTable(const EngineSettingsT& settings);
    // 0, 2832 (too many states) or 2928 (known point rejected).
    [[nodiscard]] int16_t SetUpFilter(POS::CAL::KalmanFilterT* filter, EngineSettingsT& settings, uint16_t week, double time);
    // May rewrite the settings' clock model to 1.
    static int16_t CountClockStates(EngineSettingsT& settings);
    // type 1 to 3: code of entry 0 to 2, 4 to 6: phase of entry 0 to 2.
    static int16_t SetClockPartials(const EngineSettingsT& settings, double* clockRow, int type);
    static int16_t ConstrainClocks(const EngineSettingsT& settings, POS::CAL::KalmanFilterT* filter);
    int16_t ConstrainKnownPoint(POS::CAL::KalmanFilterT* filter);

    int16_t CodeCheck(POS::CTL::StationObsT* observations, const EngineSettingsT& settings, int32_t mode);
    bool IsDatumMissing(const EngineSettingsT& settings) const;
    bool ShouldSearch(const EngineSettingsT& settings, bool published);
    void DefineDatum(double time);
    void TakeOverFix();
    void PublishSolution(const EngineSettingsT& settings, int32_t mode);

private:
    [[nodiscard]] int16_t SetUpFloat(EngineSettingsT& settings, bool rebuildTable, uint16_t week, double time);
    int16_t geometry(POS::CTL::StationObsT* observations, const EngineSettingsT& settings, bool skipElevation);
    void partialReset();

    static constexpr int FLOAT_RECORD = 1; // record of the float solution in the store

    const AmbiguityPeersT* m_peers = nullptr;
    ResidualBufT m_aResiduals[2]{}; // code, phase of the epoch
    POS::CAL::GeometrySatDataT m_satellites{}; // orbits of the epoch
    EngineSettingsT m_settings{};               // copy of the epoch

    AmbSolutionT m_Sol{};
    POS::CAL::KalmanFilterT m_Filter{};
    int16_t m_sFloatRestarts = 0;
    POS::CAL::FixedAmbOutputT m_Out{};
    uint32_t m_ulStatus = 2;
    POS::CAL::SlipRecT m_aSlipRec[2]{};
    POS::CAL::GeometryFreeSlipsC m_geometryFree;
    PhaseCountsT m_Counts{};
    double m_dBaseline = 0.0;
    uint8_t m_bPrevNoPhase = 0;
};
