#pragma once
// Whether an integer candidate set may be used: the float and the fixed
// solution's variance factors against the a-priori value, and the
// discrimination of the best from the second-best candidate as an F test
// whose significance level is searched in a fixed ladder.
#include <cstdint>

class CCalAmbiguityFix;
class CIndexArray;
struct AmbCandidateT;
struct EngineSettingsT;

constexpr int AMB_FIX_MAX = 24;
constexpr int16_t AMB_FLOAT_VARIANCE_REJECTED = 15264;
constexpr int16_t AMB_FIXED_VARIANCE_REJECTED = 15265;
constexpr int16_t AMB_NOT_DISCRIMINATED = 15266;
constexpr int16_t AMB_PASSES_DISAGREE = 15267;

struct AmbFixRecordT {
    double dRatio;
    double dSigma0;
    int16_t sCount;
    uint8_t acRefSat[2]; // 255 = none
    uint8_t acSat[AMB_FIX_MAX];
    uint8_t acFreq[AMB_FIX_MAX];
    double adValue[AMB_FIX_MAX];
    int16_t asRepaired[AMB_FIX_MAX];
    double adRepairedCycles[AMB_FIX_MAX];
    int32_t lStatus; // 1 accepted, else the code of the failed test
    int16_t asHeld[AMB_FIX_MAX];
    double dSignificance;
    int16_t sValidations;
    int16_t sConfirmations;
    uint8_t bUsable;
    double dEpochTime;
};

class CAmbiguityTest {
public:
    virtual CCalAmbiguityFix* GetOwner() { return nullptr; }
    virtual ~CAmbiguityTest() = default;

    void SetDofPhase(int32_t count) { m_lDofPhase = count; }
    void SetDofTotal(int32_t count) { m_lDofTotal = count; }
    void SetOmega(double value) { m_dOmega = value; }

    int16_t TestFloatVariance(double aprioriVariance, double floatVariance) const;
    // first and last: the candidate pairs of the first and the last pass;
    // referenceSlots: the datum slot of L1 and of L2 (-1 none).
    int16_t Validate(int16_t count, const double* variancesA, const double* variancesB, const EngineSettingsT& settings,
                     AmbFixRecordT* record, const AmbCandidateT* first, const AmbCandidateT* last, int16_t passes,
                     const int16_t* referenceSlots, const CIndexArray& index) const;

    // Two-sided F test of two variances with n - 1 degrees of freedom
    // each; 2.0 when it cannot be formed.
    static double FTestProbability(double v1, int32_t n1, double v2, int32_t n2);
    static bool IsFTestBelow(double v1, int32_t n1, double v2, int32_t n2, double level);
    static double IncompleteBeta(double a, double b, double x);
    static double LogGamma(double x);
    // Quality 3 to 11 of a fix validated at the given significance level:
    // the smaller the level, the higher the quality; 3 when there is none.
    static uint8_t QualityOfSignificance(double significance);

private:
    int32_t m_lDofPhase = 0;
    int32_t m_lDofTotal = 0;
    double m_dOmega = 0.0;
};
