/*
 * Cleans an observation epoch and adds phase rates and quality values to it. preprocess() comes
 * first: it detects slips, removes code outliers and feeds the phase history and the smoothing
 * filters. predict() then works from that stored state: it applies the buffered slips, derives
 * rates from the history, runs the quadratic fit where configured, smooths the code and fills in
 * default qualities. The fit accepts only the epoch stored last, so the two calls belong together
 * for each epoch. Removed data stay in the arrays; only their flag bits are cleared.
 */
#include "Pos/Pos_Cal/CPreProcessing.h"
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"

#include <cmath>
#include <cstring>

using POS::CAL::PhaseHistoryT;
using POS::CAL::wrapWeek;
using POS::CTL::StationObsSatT;
using POS::CTL::StationObsT;

namespace {

constexpr double LAMBDA[2] = {POS::CAL::L1_WAVELENGTH, POS::CAL::L2_WAVELENGTH};
// The third signal slot is scaled with the L1 wavelength, as the first one is.
constexpr float LAMBDA_F[3] = {static_cast<float>(LAMBDA[0]), static_cast<float>(LAMBDA[1]), static_cast<float>(LAMBDA[0])};
constexpr uint32_t PHASE = POS::CTL::SO_SLOT_PHASE;
constexpr uint32_t CODE = POS::CTL::SO_SLOT_CODE;
constexpr uint32_t RATE_VALID = 0x10000;
constexpr uint32_t PHASE_RMS_VALID = 0x20000;
constexpr uint32_t RANGE_RMS_VALID = 0x40000;
constexpr uint32_t REL_RATE = 0x80000;
constexpr uint32_t REL_RATE_CHANGE = 0x100000;
constexpr uint32_t MULTIPATH_VALID = 0x200000;
constexpr uint32_t EPOCH_VALID = 0x04;
constexpr uint32_t SMOOTHING_REQUESTED = 0x20;
constexpr uint16_t HISTORY_EPOCHS = 141;

// Weighted quadratic y = c0 + c1 dt + c2 dt^2 over the newest epochs of a
// run within 10 s; the normal matrix inverse can be reused.
struct QuadFitT {
    // The upper triangle of the symmetric 3 x 3 inverse, which makes six elements.
    double adInverse[6];
    double adSolution[3];
    int iEpochs;
    int iFirstBack;
};

double fitWeight(double dt)
{
    // The weight falls smoothly with age: 1 at the newest epoch, 0.25 at 2.5 s (x = 1, d = 2) and
    // about 0.0002 at 10 s (x = 4, d = 65).
    const double x = std::fabs(0.4 * dt);
    const double d = 1.0 + x * x * x;
    return 1.0 / (d * d);
}

} // namespace

// Fits the phase of each satellite against a reference satellite, signal by signal. A smooth fit
// gives relative rates; a misfit at the newest epoch restarts the channel. The result is a class
// telling which rates the epoch carries, or a failure code.
int16_t CPrediction::predict(const PreProcConfigT& config, PhaseHistoryT* h, StationObsT* o) const
{
    int16_t receiverClass = PRED_CLASS_BASIC;
    // With kind 2 the epoch may already carry relative rates. More than three satellites with both
    // rate and rate change make a fit of its own needless; otherwise the class found here is the
    // fallback.
    if (config.lPredictionKind == 2) {
        int both = 0, rates = 0;
        for (const StationObsSatT& s : o->sat) {
            if (s.prn == 0) {
                continue;
            }
            both += (s.flags[0] & REL_RATE) && (s.flags[0] & REL_RATE_CHANGE) ? 1 : 0;
            rates += (s.flags[0] & REL_RATE) ? 1 : 0;
        }
        if (both > 3) {
            return PRED_CLASS_RATE_CHANGES;
        }
        receiverClass = rates > 3 ? PRED_CLASS_RATES : PRED_CLASS_BASIC;
    }
    // For kind 2 a failed fit is no error: the class of the rates already in the epoch is returned
    // in place of the code.
    const auto failed = [&](int16_t code) { return config.lPredictionKind == 2 ? receiverClass : code; };
    if (h->usCount < 2) {
        return failed(PRED_NOT_POSSIBLE);
    }
    // The fit describes the newest history epoch, so the observations must be that same epoch to
    // within 5 ms.
    if (std::fabs(wrapWeek(o->tow - h->pdTime[h->usNewest])) > 0.005) {
        return failed(PRED_TIME);
    }
    const double tNewest = h->pdTime[h->usNewest];
    double rate[12][2] = {}, change[12][2] = {};
    bool hasRate[12][2] = {}, hasChange[12][2] = {}, restart[12][2] = {};
    int rateCount[2] = {}, changeCount[2] = {};

    // Fit over the newest `epochs` epochs of a run, from `back` 0 on; y(back).
    const auto fit = [&](int run, const auto& y, QuadFitT* out, const QuadFitT* reuse) -> int16_t {
        double n[6] = {}, r[4] = {};
        int used = 0;
        double oldest = 0.0;
        for (int back = 0; back < run; ++back) {
            const double dt = wrapWeek(h->pdTime[POS::CAL::historyIndex(*h, back)] - tNewest);
            // The margin of 0.01 s leaves out an epoch exactly 10 s old: at one epoch per second,
            // the ages 0 to 9 s are used, ten epochs in all.
            if (std::fabs(dt) + 0.01 > 10.0) {
                break;
            }
            const double w = fitWeight(dt);
            const double v[3] = {1.0, dt, dt * dt};
            for (int j = 0; j < 3; ++j) {
                for (int i = 0; i <= j; ++i) {
                    n[POS::CAL::packedIndex(i, j)] += w * v[i] * v[j];
                }
                r[j] += w * v[j] * y(back);
            }
            oldest = dt;
            ++used;
        }
        // Three coefficients need a span of at least 5 s and four epochs. At one epoch per second
        // the span decides, and six epochs are needed; at one every 3 s the count decides, and the
        // four epochs from 0 to 9 s are just enough.
        if (std::fabs(oldest) < 5.0) {
            return PRED_TIME;
        }
        if (used < 4) {
            return PRED_TOO_FEW;
        }
        out->iEpochs = used;
        // Both fits start at the newest epoch and use the same times, so an equal epoch count
        // means an equal normal matrix. Its inverse then only has to be multiplied by the new
        // right-hand side.
        if (reuse != nullptr && reuse->iEpochs == used) {
            std::memcpy(out->adInverse, reuse->adInverse, sizeof out->adInverse);
            for (int i = 0; i < 3; ++i) {
                double x = 0.0;
                for (int j = 0; j < 3; ++j) {
                    // Only elements with i <= j are stored, so the indices are swapped for the
                    // lower half.
                    x += out->adInverse[i <= j ? POS::CAL::packedIndex(i, j) : POS::CAL::packedIndex(j, i)] * r[j];
                }
                out->adSolution[i] = x;
            }
            return 0;
        }
        int16_t singular = 0;
        POS::CAL::solvePacked(1, 5, n, r, 3, 1e-14, &singular, 0);
        if (singular != 0) {
            return PRED_NOT_POSSIBLE;
        }
        // After the solution n holds the inverse and r the coefficients.
        std::memcpy(out->adInverse, n, sizeof out->adInverse);
        std::memcpy(out->adSolution, r, sizeof out->adSolution);
        return 0;
    };

    // A failure on the first signal ends the prediction; on the second it only leaves the loop,
    // and the results of the first signal remain.
    for (int sig = 0; sig < 2; ++sig) {
        // Reference channel: longest run; on a tie the nearer satellite.
        int ref = -1;
        const auto firstRange = [&](int j) {
            const StationObsSatT& s = o->sat[j];
            // Without any code the range is 0.0, so a reference lacking code is not displaced by a
            // satellite with a positive range.
            return (s.flags[0] & CODE) ? s.range[0] : (s.flags[1] & CODE) ? s.range[1] : 0.0;
        };
        for (int j = 0; j < 12; ++j) {
            const uint16_t run = h->aRun[j][sig].usRun;
            if (o->sat[j].prn == 0 || run == 0) {
                continue;
            }
            if (ref < 0 || run > h->aRun[ref][sig].usRun) {
                ref = j;
            } else if (run == h->aRun[ref][sig].usRun) {
                const double current = firstRange(ref);
                for (int k = 0; k < 2; ++k) {
                    if ((o->sat[j].flags[k] & CODE) && o->sat[j].range[k] < current) {
                        ref = j;
                        break;
                    }
                }
            }
        }
        if (ref < 0 || h->aRun[ref][sig].usRun < 4) {
            if (sig == 0) {
                return failed(PRED_NOT_POSSIBLE);
            }
            break;
        }
        const POS::CAL::HistoryRunT& refRun = h->aRun[ref][sig];
        const double refNewest = refRun.pdPhase[h->usNewest];
        // Subtracting the newest phase removes the unknown constant of the run and makes y(0)
        // exactly 0.
        const auto refY = [&](int back) { return refRun.pdPhase[POS::CAL::historyIndex(*h, back)] - refNewest; };
        QuadFitT refFit{};
        const int16_t rc = fit(refRun.usRun, refY, &refFit, nullptr);
        if (rc != 0) {
            if (sig == 0) {
                return failed(rc);
            }
            break;
        }
        bool anyRate = false, anyChange = false;
        for (int j = 0; j < 12; ++j) {
            POS::CAL::HistoryRunT& run = h->aRun[j][sig];
            if (j == ref || o->sat[j].prn == 0 || run.usRun <= 3) {
                continue;
            }
            const double newest = run.pdPhase[h->usNewest];
            const auto y = [&](int back) {
                const uint16_t i = POS::CAL::historyIndex(*h, back);
                // The difference to the reference satellite cancels what both channels share, such
                // as the receiver clock.
                return (run.pdPhase[i] - newest) - (refRun.pdPhase[i] - refNewest);
            };
            // A difference exists only where both runs have data, so the shorter run sets the
            // limit.
            const int common = run.usRun < refRun.usRun ? run.usRun : refRun.usRun;
            QuadFitT channelFit{};
            const int16_t channelRc = fit(common, y, &channelFit, &refFit);
            if (channelRc == PRED_NOT_POSSIBLE) {
                run.usRun = 0;
            }
            if (channelRc != 0) {
                continue;
            }
            // Since y(0) is 0, c0 should be near 0 too. A slip of one cycle at the newest epoch
            // shifts all older values by one cycle against it and pulls c0 away. Below 0.1 cycle
            // the channel counts as continuous.
            if (std::fabs(channelFit.adSolution[0]) < 0.1) {
                if (config.bRates) {
                    rate[j][sig] = channelFit.adSolution[1] * LAMBDA[sig];
                    hasRate[j][sig] = true;
                    ++rateCount[sig];
                    anyRate = true;
                }
                if (config.bRateChanges) {
                    change[j][sig] = channelFit.adSolution[2] * LAMBDA[sig];
                    hasChange[j][sig] = true;
                    ++changeCount[sig];
                    anyChange = true;
                }
            } else {
                // The stored phases no longer fit the newest one, so the run is emptied; restart
                // later sets the continuity counter of the observation to 0.
                run.usRun = 0;
                restart[j][sig] = true;
            }
        }
        // Rates are relative to the reference, whose own rate is therefore 0, the initial value of
        // the array. It is marked valid as soon as another channel has a rate.
        if (anyRate) {
            hasRate[ref][sig] = true;
            ++rateCount[sig];
        }
        if (anyChange) {
            hasChange[ref][sig] = true;
            ++changeCount[sig];
        }
    }
    // The class depends on the first signal alone. The count includes the reference, so three
    // other satellites are enough to exceed 3.
    const int16_t computed = changeCount[0] > 3 ? PRED_CLASS_RATE_CHANGES
                             : rateCount[0] > 3 ? PRED_CLASS_RATES
                                                : PRED_CLASS_BASIC;
    // The class constants rise with the content of the epoch, so >= means that the rates it came
    // with are at least as good. They are then left in place and nothing is written below.
    if (config.lPredictionKind == 2 && receiverClass != PRED_CLASS_BASIC && receiverClass >= computed) {
        return receiverClass;
    }
    for (int j = 0; j < 12; ++j) {
        StationObsSatT& s = o->sat[j];
        if (s.prn == 0) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            // The third slot has no fit: its rate and rate change are set to 0 and both flags are
            // cleared.
            const bool r = k < 2 && hasRate[j][k];
            const bool c = k < 2 && hasChange[j][k];
            s.vel[k] = r ? static_cast<float>(rate[j][k]) : 0.0f;
            s.acc[k] = c ? static_cast<float>(change[j][k]) : 0.0f;
            s.flags[k] = r ? (s.flags[k] | REL_RATE) : (s.flags[k] & ~REL_RATE);
            s.flags[k] = c ? (s.flags[k] | REL_RATE_CHANGE) : (s.flags[k] & ~REL_RATE_CHANGE);
            if (k < 2 && restart[j][k]) {
                s.cont[k] = 0;
            }
        }
    }
    return computed;
}

CPreProcessing::CPreProcessing(CCalEngine* engine, int kind, const char*) : CPreProcessingBase(engine)
{
    m_config.lDualMode = 3;
    m_config.dWindow = -1.0;
    m_config.lPredictionKind = kind;
    m_config.bPrediction = m_config.bRates = m_config.bRateChanges = kind != 0 ? 1 : 0;
    m_config.bHistory = 1;
    m_config.bCodeOutlierTest = 1;
    m_config.bCodeJumpTest = 1;
    m_config.bDefaultPhaseQuality = m_config.bClearMultipath = m_config.bDefaultCodeQuality = 1;
    // Kind 0 runs no prediction, so two epochs suffice: phaseRates() needs just the newest and the
    // one before. The result is kept for constructionResult(), as a constructor cannot return it.
    m_construction = POS::CAL::allocHistory(&m_history, kind == 0 ? 2 : HISTORY_EPOCHS);
    POS::CAL::initSlipRec(&m_slips);
    POS::CAL::initSmoothing(m_config.lDualMode, true, 0, m_smooth);
}

CPreProcessing::~CPreProcessing()
{
    POS::CAL::freeHistory(&m_history);
    std::memset(m_smooth, 0, sizeof m_smooth);
}

// Clears what was gathered from earlier epochs; the configuration stays as it was set.
void CPreProcessing::reset()
{
    POS::CAL::clearHistory(&m_history);
    POS::CAL::initSlipRec(&m_slips);
    std::memset(&m_buffer, 0, sizeof m_buffer);
    std::memset(m_smooth, 0, sizeof m_smooth);
}

// Compares the code difference between the two signals with the median over the satellites. For
// the differences 3, 4, 5, 6 and 40 the median is 5, and only the satellite with 40 is more than
// 16 away.
void CPreProcessing::codeOutlierTest(StationObsT* o) const
{
    double d[12];
    // Entries of d without this mark are never set and must not be read.
    uint8_t use[12] = {};
    for (int j = 0; j < 12; ++j) {
        const StationObsSatT& s = o->sat[j];
        if (s.prn != 0 && (s.flags[0] & CODE) && (s.flags[1] & CODE)) {
            d[j] = s.range[1] - s.range[0];
            use[j] = 1;
        }
    }
    const double m = POS::CAL::median(12, use, d);
    for (int j = 0; j < 12; ++j) {
        if (use[j] && std::fabs(d[j] - m) > 16.0) {
            // The difference does not tell which signal is wrong, so both lose their code, and
            // their phase with it.
            o->sat[j].flags[0] &= ~(CODE | PHASE);
            o->sat[j].flags[1] &= ~(CODE | PHASE);
        }
    }
}

void CPreProcessing::preprocess(StationObsT* o)
{
    POS::CAL::updateSlipRec(&m_slips, o);
    // Slips go into the buffer even when the epoch is not valid, so predict() can still apply
    // them.
    POS::CAL::slipsToBuffer(m_slips, &m_buffer);
    if (o->avail_flg & EPOCH_VALID) {
        // The test runs before the history and the smoothing, so both see the flags it has
        // cleared.
        if (m_config.bCodeOutlierTest) {
            codeOutlierTest(o);
        }
        if (m_config.bHistory || m_config.bPrediction) {
            POS::CAL::storeHistory(*o, &m_slips, &m_history);
        }
        // The jump test needs the smoothing filters kept up to date, even when no smoothed code
        // was requested.
        if (m_config.bCodeJumpTest || (m_config.lDualMode != 0 && (o->avail_flg & SMOOTHING_REQUESTED))) {
            const POS::CAL::SmoothConfigT smooth{m_config.lDualMode, m_config.dWindow, m_config.bSecondL1,
                                                 m_config.bCodeJumpTest};
            POS::CAL::updateSmoothing(o, &m_slips, nullptr, m_smooth, smooth);
        }
    }
    // Pending slips are cleared last because the history and the smoothing still have to see them.
    POS::CAL::clearPendingSlips(&m_slips, *o);
}

void CPreProcessing::phaseRates(StationObsT* o)
{
    const PhaseHistoryT& h = m_history;
    if (h.usCount < 2) {
        o->doppler_rate = 0;
        return;
    }
    if (wrapWeek(h.pdTime[h.usNewest] - o->tow) > 0.005) {
        return;
    }
    const uint16_t previous = POS::CAL::historyIndex(h, 1);
    const double dt = wrapWeek(h.pdTime[h.usNewest] - h.pdTime[previous]);
    // A shorter interval would divide by almost nothing; after more than 60 s the two phases are
    // too far apart for a rate.
    if (std::fabs(dt) <= 0.005 || std::fabs(dt) > 60.0) {
        return;
    }
    // The interval is stored in steps of 0.05 s, with 0 standing for no rate: dt = 1 s gives 20.
    o->doppler_rate = static_cast<uint16_t>(std::fabs(20.0 * dt + 0.5));
    for (int j = 0; j < 12; ++j) {
        StationObsSatT& s = o->sat[j];
        for (int k = 0; k < 3; ++k) {
            // The flag is cleared before the run is tested, so a rate that came with the
            // observation does not pass as one computed here.
            s.flags[k] &= ~RATE_VALID;
            const POS::CAL::HistoryRunT& run = h.aRun[j][k];
            if (s.prn == 0 || run.usRun <= 1) {
                continue;
            }
            // Cycles per second times the wavelength give a velocity; the phases come from the
            // history, not from the observation.
            s.doppler[k] = static_cast<float>((run.pdPhase[h.usNewest] - run.pdPhase[previous]) / dt * LAMBDA_F[k]);
            s.flags[k] |= RATE_VALID;
        }
        for (int k = 1; k < 3; ++k) {
            // Both signals follow the same range, so their changes over the interval must agree.
            // With dt = 1, rates of -500 and -511 differ by 11, and both lose phase and rate. If
            // this happens at k = 1, the first signal has no rate left and k = 2 is not compared.
            if ((s.flags[k] & RATE_VALID) && (s.flags[0] & RATE_VALID) &&
                std::fabs(dt * (s.doppler[k] - s.doppler[0])) > 10.0) {
                s.flags[k] &= ~(PHASE | RATE_VALID);
                s.flags[0] &= ~(PHASE | RATE_VALID);
            }
        }
    }
}

int16_t CPreProcessing::predict(StationObsT* o, bool prediction)
{
    // The slips collected by preprocess() are applied first, even to an epoch that is then left
    // otherwise untouched.
    POS::CAL::applySlipBuffer(&m_buffer, o);
    int16_t result = 0;
    if (!(o->avail_flg & EPOCH_VALID)) {
        return result;
    }
    if (m_config.bHistory) {
        phaseRates(o);
    }
    // The result stays 0 when no prediction runs, which differs from every class and failure code.
    if (prediction && m_config.bPrediction && m_config.bRates) {
        result = m_prediction.predict(m_config, &m_history, o);
    }
    if (m_config.lDualMode != 0 && (o->avail_flg & SMOOTHING_REQUESTED)) {
        const POS::CAL::SmoothConfigT smooth{m_config.lDualMode, m_config.dWindow, m_config.bSecondL1,
                                             m_config.bCodeJumpTest};
        POS::CAL::applySmoothing(o, m_smooth, smooth);
    }
    for (StationObsSatT& s : o->sat) {
        if (s.prn == 0) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            // The defaults replace values that came with the data, and only for signals whose
            // flags survived the steps above; a phase dropped by phaseRates() gets none.
            if (m_config.bDefaultPhaseQuality && (s.flags[k] & PHASE)) {
                s.ph_rms[k] = 200;
                s.flags[k] |= PHASE_RMS_VALID;
            }
            if (m_config.bClearMultipath && (s.flags[k] & (PHASE | CODE))) {
                s.multip[k] = 0;
                s.flags[k] &= ~MULTIPATH_VALID;
            }
            if (m_config.bDefaultCodeQuality && (s.flags[k] & CODE)) {
                s.rng_rms[k] = 300;
                s.flags[k] |= RANGE_RMS_VALID;
            }
        }
    }
    return result;
}
