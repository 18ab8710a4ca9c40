#pragma once
// One baseline filter row per processing step: the observation model and
// the pairing of the two stations' satellites, the time update, the
// measurement update of the between-receiver single differences with a
// 5-sigma innovation test, and the epoch solution with dilution of
// precision and height aiding, stored as a computation record.
#include "Pos/Pos_Cal/CPosRes.h"

#include <cstdint>

class CCalPosition;
class CHeightSmoother;
struct EngineSettingsT;
struct ProcStepT;


namespace POS::CAL {
struct KalmanFilterT;
struct EngineStationsT;
struct FixedAmbOutputT;
struct SlipRecT;
} // namespace POS::CAL

namespace POS::CTL {
struct StationObsT;
}

constexpr int16_t POS_DOPPLER_NO_INTERVAL = 2850;
constexpr int16_t POS_PAIR_BAD_TYPE = 2868;
constexpr int16_t POS_NOT_DUE = 2870;
constexpr int16_t POS_ALREADY_DONE = 2871;
constexpr int16_t POS_HEIGHT_AIDED = 2873;
constexpr int16_t POS_PHASE_NEEDS_KNOWN = 2880;
constexpr int16_t POS_WEAK_GEOMETRY = 15112;
constexpr int16_t POS_REESTABLISHED = 15113;
constexpr int16_t POS_CORRECTION_TOO_LONG = 15124;
constexpr int16_t POS_DOP_ABOVE_LIMIT = 15125;
constexpr int16_t POS_TOO_FEW = 15141;
constexpr int16_t POS_NO_SATELLITES = 15142;
constexpr int16_t POS_REJECTIONS = 15144;
constexpr int16_t POS_BELOW_MINIMUM = 15145;
constexpr int16_t POS_MODEL_TYPE = 15147;
constexpr int16_t POS_REF_OUT_OF_DATE = 15157;
constexpr int16_t POS_PHASE_WITHOUT_FIX = 15284;
constexpr int16_t POS_AMBIGUITIES_RESET = 15148;
constexpr int16_t POS_VELOCITY_RESTART = 2849;

constexpr double CODE_IF_1 = 2.54572778016316;
constexpr double CODE_IF_2 = -1.54572778016316;
constexpr double IF_VAR_1 = 6.4807299306944515;
constexpr double IF_VAR_2 = 2.38927437036813;

struct ModelT {
    double adVar[3];
    uint8_t abEnable[3];
    int16_t asMinCount[3];
    double adCoeff[3];
    double dVarFactor;
};

struct BaselineCountersT {
    uint16_t ausAccepted[3];
    uint16_t ausRejected[3];
    uint32_t aulAccepted[3];
    uint32_t aulRejected[3];
    uint32_t aulNoAmbiguity[3];
};

// The position component's ambiguity state that the updates read and the
// rejection check changes (the check also asks the engine object for an
// ambiguity reset and renews its bookkeeping copy of the table).
struct AmbiguityContextT {
    POS::CAL::FixedAmbOutputT* pTable; // current table; its bUsable is the fix state
    const POS::CAL::SlipRecT* pSlips;  // lock-counter slip marks per station
};

// What a baseline solution works on besides its own step.
struct BaselineInputT {
    POS::CTL::StationObsT* pObs;
    const EngineSettingsT* pSettings;
    POS::CAL::EngineStationsT* pStations;
    POS::CAL::KalmanFilterT* pFilter;   // row of the step
    POS::CAL::KalmanFilterT* pVelocity; // or null
    int iRow;
    int iFirstRecord;
    bool bRestart;
    AmbiguityContextT amb;
    // Created on first use; null: no smoother holder. When one cannot be
    // had, the height smoother is switched off in the process control.
    CHeightSmoother** ppSmoother;
};

struct RejectionT {
    uint8_t cSat;
    int32_t lKind; // 0 none, 1 that satellite's ambiguities reset, 2 all reset
};

class CPosUpdate {
public:
    virtual ~CPosUpdate() = default;
    virtual CCalPosition* GetOwner() { return nullptr; }

    static double uraVariance(uint8_t index);
    static int frequencyKind(int frequency);
    static int32_t isLongBaseline(const EngineSettingsT& settings, const POS::CAL::EngineStationsT& stations, int a,
                                  int b);

    int16_t selectModel(const EngineSettingsT& settings, ProcStepT* step, const POS::CAL::EngineStationsT& stations,
                        int a, int b, uint16_t dopplerInterval, uint8_t fixState, int32_t* combMode, ModelT* model);
    // slips: per station, or null for none.
    int16_t pairSatellites(const POS::CAL::EngineStationsT& stations, const POS::CAL::SlipRecT* slips,
                           const POS::CTL::StationObsT* observations, const EngineSettingsT& settings, int32_t type,
                           int32_t combMode, bool slipCheck, int reference, int rover, int8_t referenceList[12],
                           int8_t roverList[12]);
    int16_t timeUpdate(POS::CAL::KalmanFilterT* filter, POS::CAL::KalmanFilterT* velocity, bool hold, double t,
                       int32_t mode, PosStatsT* stats, int statBlocks, bool keep, int32_t randomWalk);
    int16_t measurementUpdate(const POS::CTL::StationObsT* observations, const EngineSettingsT& settings,
                              const ProcStepT& step, ResidualBufT* residuals, int32_t combMode, int dopFrequency,
                              const ModelT& model, const POS::CAL::EngineStationsT& stations,
                              POS::CAL::KalmanFilterT* filter, const AmbiguityContextT& amb,
                              const int8_t referenceList[12], const int8_t roverList[12], int reference, int rover,
                              double dop[10]);
    int16_t checkRejections(const AmbiguityContextT& amb, int32_t resetMode, int frequency);
    void clearRejection() { m_rejection = {0, 0}; }
    RejectionT getRejection() const { return m_rejection; }
    // Works with the residual statistics, the filter storage and the
    // computation information store of the engine object.
    int16_t solveBaseline(const BaselineInputT& input, ProcStepT* step, int stepIndex);

    const BaselineCountersT& counters() const { return m_counters; }

private:
    BaselineCountersT m_counters{};
    RejectionT m_rejection{};
    ResidualBufT m_residuals{};
};
