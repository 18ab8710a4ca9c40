/*
 * Decides whether the best integer candidate of a search may be accepted. Variances are compared
 * by a two-sided F test, which rests on the incomplete beta function and, below that, on the log
 * gamma function. Validate first fills the record, then checks the fixed variance, searches for
 * the significance level and, unless there was just one pass, compares the passes. The degrees of
 * freedom and m_dOmega must be set beforehand, because the tests read them from the object.
 */
#include "Pos/Pos_Cal/CAmbiguityTest.h"

#include "Pos/Pos_Cal/CAmbiguityLambda.h"
#include "Pos/Pos_Cal/CIndexArray.h"
#include "Pos/Pos_Cal/CProcControl.h"

#include <cmath>

namespace {

constexpr double AMBIGUITY_TEST_HELD_VARIANCE = 0.001;
constexpr uint8_t NO_SATELLITE = 255;

// Normalised three-term recurrence of the incomplete beta function.
double continuedFraction(double a, double b, double x)
{
    const double s = a + b;
    double am = 1.0;
    double bm = 1.0;
    double az = 1.0;
    double bz = 1.0 - s * x / (a + 1.0);
    for (int m = 1; m <= 100; ++m) {
        double d = m * (b - m) * x / ((a - 1.0 + 2.0 * m) * (a + 2.0 * m));
        const double ap = az + d * am;
        const double bp = bz + d * bm;
        d = -(a + m) * (s + m) * x / ((a + 2.0 * m) * (a + 1.0 + 2.0 * m));
        const double app = ap + d * az;
        const double bpp = bp + d * bz;
        const double old = az;
        // Dividing by bpp at each step keeps the terms in range and lets bz restart at 1.
        az = app / bpp;
        am = ap / bpp;
        bm = bp / bpp;
        bz = 1.0;
        if (std::fabs(az - old) < 3e-7 * std::fabs(az)) {
            return az;
        }
    }
    // Without convergence in 100 steps the result is 0, so IncompleteBeta then returns exactly 0
    // or 1.
    return 0.0;
}

bool usesL1Phase(const EngineSettingsT& s) { return s.m_abUsePhase[0] || s.m_abUsePhase[2]; }
bool usesL2Phase(const EngineSettingsT& s) { return s.m_abUsePhase[1]; }

// The L1 variance wins when both frequencies are in use; entry 2 counts as L1.
double phaseVariance(const EngineSettingsT& s) { return usesL1Phase(s) ? s.m_adPhaseVar[0] : s.m_adPhaseVar[1]; }

} // namespace

// Lanczos approximation for positive x. It stays in logarithms because gamma itself overflows a
// double above about 171, while a count of 10000 leads to arguments near 5000.
double CAmbiguityTest::LogGamma(double x)
{
    static const double c[6] = {76.18009173, -86.50532033, 24.01409822, -1.231739516, 0.00120858003, -5.36382e-06};
    const double y = x - 1.0;
    const double t = y + 5.5;
    double series = 1.0;
    for (int j = 0; j < 6; ++j) {
        series += c[j] / (y + j + 1.0);
    }
    return -(t - (y + 0.5) * std::log(t)) + std::log(2.50662827465 * series);
}

double CAmbiguityTest::IncompleteBeta(double a, double b, double x)
{
    if (x < 0.0 || x > 1.0 || x == 0.0) {
        return 0.0;
    }
    if (x == 1.0) {
        return 1.0;
    }
    const double prefactor =
        std::exp(LogGamma(a + b) - LogGamma(a) - LogGamma(b) + a * std::log(x) + b * std::log(1.0 - x));
    // The fraction converges quickly only below this bound; above it the symmetry I(a, b, x) = 1 -
    // I(b, a, 1 - x) is used.
    if (x < (a + 1.0) / (a + b + 2.0)) {
        return prefactor * continuedFraction(a, b, x) / a;
    }
    return 1.0 - prefactor * continuedFraction(b, a, 1.0 - x) / b;
}

double CAmbiguityTest::FTestProbability(double v1, int32_t n1, double v2, int32_t n2)
{
    if (n1 <= 0 || n2 <= 0 || v1 <= 0.0 || v2 <= 0.0 || (n1 == 1 && n2 == 1)) {
        return 2.0;
    }
    double f;
    double nu1;
    double nu2;
    // The larger variance goes on top, so f is at least 1 and the degrees of freedom swap with it.
    // Variances 2 (n 11) and 6 (n 21) give f = 3, nu1 = 20, nu2 = 10 and x = 10 / 70.
    if (v1 > v2) {
        f = v1 / v2;
        nu1 = n1 - 1.0;
        nu2 = n2 - 1.0;
    } else {
        f = v2 / v1;
        nu1 = n2 - 1.0;
        nu2 = n1 - 1.0;
    }
    if (nu2 + nu1 * f <= 0.0) {
        return 2.0;
    }
    const double p = 2.0 * IncompleteBeta(nu2 / 2.0, nu1 / 2.0, nu2 / (nu2 + nu1 * f));
    return p > 1.0 ? 2.0 - p : p;
}

bool CAmbiguityTest::IsFTestBelow(double v1, int32_t n1, double v2, int32_t n2, double level)
{
    // The 2.0 of a test that cannot be formed lies above the levels used here, so it counts as not
    // significant.
    return FTestProbability(v1, n1, v2, n2) < level;
}

int16_t CAmbiguityTest::TestFloatVariance(double aprioriVariance, double floatVariance) const
{
    // Only a float variance that is too large is rejected. The count of 10000 treats the a-priori
    // value as practically known.
    if (aprioriVariance < floatVariance && IsFTestBelow(floatVariance, m_lDofPhase, aprioriVariance, 10000, 0.05)) {
        return AMB_FLOAT_VARIANCE_REJECTED;
    }
    return 0;
}

int16_t CAmbiguityTest::Validate(int16_t count, const double* variancesA, const double* variancesB,
                                 const EngineSettingsT& settings, AmbFixRecordT* record, const AmbCandidateT* first,
                                 const AmbCandidateT* last, int16_t passes, const int16_t* referenceSlots,
                                 const CIndexArray& index) const
{
    const int32_t dof = settings.m_sUseTotalDof ? m_lDofTotal : m_lDofPhase;
    const double sigma2 = phaseVariance(settings);
    const double r1 = first[0].dDistance;
    const double r2 = first[1].dDistance;
    // Both pairs need two candidates. With m_dOmega 6, distances 4 and 24, dof 10 and sigma2
    // 0.0001, the variance is 0.0001, dSigma0 is 0.01 and the ratio is 30 / 10 = 3.
    const double fixedVariance = (r1 + m_dOmega) / dof * sigma2;

    ++record->sValidations;
    record->sCount = 0;
    const AmbCandidateT* ratioPair = passes == 2 ? last : first;
    record->dRatio = (m_dOmega + ratioPair[1].dDistance) / (m_dOmega + ratioPair[0].dDistance);
    record->dSigma0 = std::sqrt(fixedVariance);

    const bool takesPart[2] = {usesL1Phase(settings), usesL2Phase(settings)};
    for (int f = 0; f < 2; ++f) {
        record->acRefSat[f] =
            takesPart[f] ? static_cast<uint8_t>(index.GetSnapSat(referenceSlots[f])) : NO_SATELLITE;
    }
    for (int16_t i = 0; i < count; ++i) {
        const bool reference = (takesPart[0] && referenceSlots[0] == i) || (takesPart[1] && referenceSlots[1] == i);
        // Slots already held before the search are left out, but a datum slot stays in although
        // its variance is small. The kept slots must fit into AMB_FIX_MAX entries.
        if (!(variancesA[i] > AMBIGUITY_TEST_HELD_VARIANCE) && !reference) {
            continue;
        }
        const int16_t k = record->sCount++;
        record->adValue[k] = first[0].adValue[i];
        record->acSat[k] = static_cast<uint8_t>(index.GetSnapSat(i));
        record->acFreq[k] = static_cast<uint8_t>(index.GetSnapFreq(i));
        record->asHeld[k] = variancesB[i] < AMBIGUITY_TEST_HELD_VARIANCE && !reference ? 1 : 0;
    }

    const double apriori = settings.m_dAprioriLimit * settings.m_dAprioriLimit;
    // A rejection here leaves the values in the record, but dSignificance keeps its earlier
    // content.
    if (apriori < fixedVariance && IsFTestBelow(fixedVariance, dof, apriori, 10000, 0.05)) {
        record->lStatus = AMB_FIXED_VARIANCE_REJECTED;
        return AMB_FIXED_VARIANCE_REJECTED;
    }

    static const double ladder[7] = {0.1, 0.05, 0.01, 0.001, 0.0001, 1e-5, 1e-6};
    int16_t code = AMB_NOT_DISCRIMINATED;
    record->lStatus = AMB_NOT_DISCRIMINATED;
    record->dSignificance = 0.1;
    // The levels fall, so the last one passed, the strictest, remains. With m_dMinAlpha 0.01 and a
    // probability of 0.0005, 0.1 and 0.05 are skipped, 0.01 and 0.001 pass, and 0.001 is recorded.
    // The common factor sigma2 / dof cancels in the F ratio and is left out.
    for (double alpha : ladder) {
        if (alpha <= settings.m_dMinAlpha && IsFTestBelow(m_dOmega + r1, dof, m_dOmega + r2, dof, alpha)) {
            code = 0;
            record->lStatus = 1;
            record->dSignificance = alpha;
        }
    }
    if (code == AMB_NOT_DISCRIMINATED || passes == 1) {
        return code;
    }

    // Only slots still free in both variance sets are compared; the tolerance of 0.1 absorbs
    // rounding, as different integers are at least 1 apart.
    for (int16_t i = 0; i < count; ++i) {
        if (variancesA[i] > AMBIGUITY_TEST_HELD_VARIANCE && variancesB[i] > AMBIGUITY_TEST_HELD_VARIANCE &&
            std::fabs(first[0].adValue[i] - last[0].adValue[i]) > 0.1) {
            record->lStatus = AMB_PASSES_DISAGREE;
            code = AMB_PASSES_DISAGREE;
        }
    }
    if (code != 0) {
        return code;
    }
    record->dRatio = (m_dOmega + last[1].dDistance) / (m_dOmega + last[0].dDistance);
    record->dSigma0 = std::sqrt((m_dOmega + last[0].dDistance) / dof * sigma2);
    return 0;
}

uint8_t CAmbiguityTest::QualityOfSignificance(double significance)
{
    // Confidence 1 - level against the ladder 0.6, 0.7, 0.8, 0.9, 0.99,
    // 0.999, 0.9999, 0.99999, compared on the level to stay exact.
    static const double levels[8] = {0.4, 0.3, 0.2, 0.1, 0.01, 0.001, 0.0001, 0.00001};
    if (!(significance > 0.0)) {
        return 3;
    }
    uint8_t quality = 3;
    for (double level : levels) {
        // Equality counts as reached: 0.001 gives 8, 0.05 and 0.01 both give 7, and 1e-6 passes
        // the whole ladder and gives 11.
        if (significance >= level) {
            return quality;
        }
        ++quality;
    }
    return quality;
}
