#pragma once
// Preprocessing of an observation epoch before it reaches the engine:
// lock-counter slip detection, a median test of the code differences, the
// carrier phase history with phase rates, code-carrier smoothing and, for
// the prediction, a weighted quadratic fit of the between-satellite phase
// differences that finds slips at the newest epoch and supplies relative
// phase rates. Kind 1 serves rover epochs, kind 2 reference epochs, kind 0
// the raw-data ports.
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"
#include "Pos/Pos_Cal/POS_CAL_CodeSmoothing.h"

#include <cstdint>

struct CCalEngine;

namespace POS::CTL {
struct StationObsT;
}

constexpr int16_t PRED_CLASS_BASIC = 2851;
constexpr int16_t PRED_CLASS_RATES = 2852;
constexpr int16_t PRED_CLASS_RATE_CHANGES = 2853;
constexpr int16_t PRED_NO_INTERVAL = 2850;
constexpr int16_t PRED_TIME = 15126;
constexpr int16_t PRED_TOO_FEW = 15145;
constexpr int16_t PRED_NOT_POSSIBLE = 15158;

struct PreProcConfigT {
    int32_t lDualMode;
    double dWindow;
    uint8_t bSecondL1;
    int32_t lPredictionKind;
    uint8_t bPrediction;
    uint8_t bRates;
    uint8_t bRateChanges;
    uint8_t bHistory;
    uint8_t bCodeOutlierTest;
    uint8_t bReserved;
    uint8_t bCodeJumpTest;
    uint8_t bDefaultPhaseQuality;
    uint8_t bClearMultipath;
    uint8_t bDefaultCodeQuality;
};

// The prediction algorithm; holds no data.
class CPrediction {
public:
    virtual ~CPrediction() = default;
    // On the epoch just stored in the history.
    int16_t predict(const PreProcConfigT& config, POS::CAL::PhaseHistoryT* history,
                    POS::CTL::StationObsT* observations) const;
};

class CPreProcessingBase {
public:
    explicit CPreProcessingBase(CCalEngine* engine) : m_engine(engine) {}
    virtual ~CPreProcessingBase() = default;
    CCalEngine* engine() const { return m_engine; }

protected:
    CPrediction m_prediction;
    CCalEngine* m_engine;
};

class CPreProcessing : public CPreProcessingBase {
public:
    CPreProcessing(CCalEngine* engine, int kind, const char* name);
    ~CPreProcessing() override;
    CPreProcessing(const CPreProcessing&) = delete;
    CPreProcessing& operator=(const CPreProcessing&) = delete;

    // 0, or 2838 when the history could not be had.
    int16_t constructionResult() const { return m_construction; }
    void getConfiguration(PreProcConfigT* out) const { *out = m_config; }
    void setConfiguration(const PreProcConfigT& config) { m_config = config; }
    void reset();
    void preprocess(POS::CTL::StationObsT* observations);
    int16_t predict(POS::CTL::StationObsT* observations, bool prediction);

    const POS::CAL::PhaseHistoryT& history() const { return m_history; }

private:
    void codeOutlierTest(POS::CTL::StationObsT* observations) const;
    void phaseRates(POS::CTL::StationObsT* observations);

    POS::CAL::SmoothRecT m_smooth[12]{};
    POS::CAL::PhaseHistoryT m_history{};
    POS::CAL::SlipRecT m_slips{};
    POS::CAL::SlipBufT m_buffer{};
    PreProcConfigT m_config{};
    int16_t m_construction = 0;
};
