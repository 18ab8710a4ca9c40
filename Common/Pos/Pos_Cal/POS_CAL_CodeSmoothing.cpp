/*
 * Smooths code ranges with carrier phase and keeps a ring buffer of past phases per channel.
 * updateSmoothing averages the difference between range and phase for each satellite and slot;
 * applySmoothing then rebuilds the range from the current phase plus that mean, so it runs second
 * on the same epoch. In mode 2 a term formed from two phases is removed before averaging and added
 * back afterwards, which keeps ionospheric divergence out of the mean. Pending marks in the slip
 * record restart both the means and the history runs. The ring buffer needs allocHistory before
 * storeHistory and freeHistory at the end.
 */
#include "Pos/Pos_Cal/POS_CAL_CodeSmoothing.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace POS::CAL {

using POS::CTL::StationObsSatT;
using POS::CTL::StationObsT;

namespace {

// Slot 2 holds a second L1 measurement, hence the L1 wavelength again.
constexpr double LAMBDA[3] = {POS::CAL::L1_WAVELENGTH, POS::CAL::L2_WAVELENGTH, POS::CAL::L1_WAVELENGTH};
constexpr uint32_t PHASE = POS::CTL::SO_SLOT_PHASE;
constexpr uint32_t CODE = POS::CTL::SO_SLOT_CODE;
constexpr uint32_t CORRECTIONS = 0x02;

bool hasPhase(const StationObsSatT& s, int k) { return (s.flags[k] & PHASE) != 0; }

// Divergence term per slot, or false when the two phases are not there.
bool divergence(const StationObsSatT& s, int f, double terms[3])
{
    if (!hasPhase(s, f) || !hasPhase(s, 1)) {
        return false;
    }
    // The two phases in metres drift apart with the ionospheric delay. That delay depends on
    // frequency, so slot 1 gets its own scale while both L1 slots share one term.
    const double d = (s.phase[1] * LAMBDA[1] - LAMBDA[f] * s.phase[f]) * DIVERGENCE_FACTOR;
    terms[0] = d;
    terms[2] = d;
    terms[1] = d * L2_IONO_FACTOR;
    return true;
}

} // namespace

int16_t allocHistory(PhaseHistoryT* h, uint16_t length)
{
    // Overwrites the pointers, so a history that still owns buffers has to go through freeHistory
    // first.
    std::memset(h, 0, sizeof *h);
    h->usLength = length;
    h->pdTime = new (std::nothrow) double[length]();
    bool ok = h->pdTime != nullptr;
    for (auto& channel : h->aRun) {
        for (HistoryRunT& run : channel) {
            run.pdPhase = new (std::nothrow) double[length]();
            run.pusLock = new (std::nothrow) uint16_t[length]();
            ok = ok && run.pdPhase != nullptr && run.pusLock != nullptr;
        }
    }
    // After a failure the buffers that were obtained stay in place; freeHistory releases them, as
    // deleting a null pointer does nothing.
    return ok ? 0 : SMOOTH_NO_MEMORY;
}

void freeHistory(PhaseHistoryT* h)
{
    delete[] h->pdTime;
    for (auto& channel : h->aRun) {
        for (HistoryRunT& run : channel) {
            delete[] run.pdPhase;
            delete[] run.pusLock;
        }
    }
    // Null pointers and zero length make a second freeHistory harmless and let storeHistory refuse
    // the record.
    std::memset(h, 0, sizeof *h);
}

void clearHistory(PhaseHistoryT* h)
{
    h->usNewest = h->usCount = 0;
    if (h->pdTime == nullptr) {
        return;
    }
    std::fill(h->pdTime, h->pdTime + h->usLength, 0.0);
    for (auto& channel : h->aRun) {
        for (HistoryRunT& run : channel) {
            std::fill(run.pdPhase, run.pdPhase + h->usLength, 0.0);
            std::fill(run.pusLock, run.pusLock + h->usLength, uint16_t(0));
            run.usRun = 0;
            run.cCorrections = run.cIssue = 0;
        }
    }
}

uint16_t historyIndex(const PhaseHistoryT& h, int back)
{
    // Taking back modulo the length keeps the sum positive: newest 2, length 10, back 5 gives 7.
    // The length must not be zero.
    return static_cast<uint16_t>((h.usNewest + h.usLength - back % h.usLength) % h.usLength);
}

int16_t storeHistory(const StationObsT& o, const SlipRecT* slips, PhaseHistoryT* h)
{
    if (h->pdTime == nullptr || h->usLength == 0) {
        return SMOOTH_NOTHING_STORED;
    }
    // Storing the same epoch twice would lengthen the runs without adding new data.
    if (h->usCount > 0 && std::fabs(wrapWeek(o.tow - h->pdTime[h->usNewest])) <= 0.005) {
        return SMOOTH_NOTHING_STORED;
    }
    const uint16_t index = static_cast<uint16_t>((h->usNewest + 1) % h->usLength);
    bool stored = false;
    for (int j = 0; j < 12; ++j) {
        const StationObsSatT& sat = o.sat[j];
        for (int k = 0; k < 3; ++k) {
            HistoryRunT& run = h->aRun[j][k];
            if (sat.prn == 0 || !hasPhase(sat, k)) {
                // usRun counts the unbroken epochs up to the newest one, so a single epoch without
                // phase ends it.
                run.usRun = 0;
                continue;
            }
            const uint8_t corrections = (sat.flags[k] & CORRECTIONS) ? 1 : 0;
            // Switching corrections on or off, or a new issue of them, breaks the series just as a
            // slip does.
            if ((slips != nullptr && slips->acSlip[j][k]) || corrections != run.cCorrections ||
                (corrections && sat.issue != run.cIssue)) {
                run.usRun = 0;
            }
            run.pdPhase[index] = sat.phase[k];
            run.pusLock[index] = sat.cont[k];
            run.cCorrections = corrections;
            run.cIssue = sat.issue;
            // After a restart the current epoch is the first of the new run. The cap reflects that
            // older samples have been overwritten.
            run.usRun = static_cast<uint16_t>(std::min<int>(run.usRun + 1, h->usLength));
            stored = true;
        }
    }
    if (!stored) {
        return SMOOTH_NOTHING_STORED;
    }
    // The index moves only now, so an epoch without any phase uses up no place in the ring.
    h->usNewest = index;
    h->pdTime[index] = o.tow;
    h->usCount = static_cast<uint16_t>(std::min<int>(h->usCount + 1, h->usLength));
    return 0;
}

void initSmoothing(int32_t mode, bool all, int channel, SmoothRecT records[12])
{
    for (int j = all ? 0 : channel; j < (all ? 12 : channel + 1); ++j) {
        std::memset(&records[j], 0, sizeof records[j]);
        records[j].lMode = mode;
    }
}

double smoothingWindow(double configured, int32_t mode)
{
    if (configured != -1.0) {
        return configured;
    }
    // The longer window goes with mode 2, whose mean is free of divergence; in mode 1 the mean
    // drifts with the ionosphere.
    return mode == 1 ? 60.0 : mode == 2 ? 600.0 : 0.0;
}

double windowInForce(const SmoothConfigT& config, const SmoothRecT records[12])
{
    if (config.dWindow != -1.0) {
        return config.dWindow;
    }
    bool dual = false, single = false;
    for (int j = 0; j < 12; ++j) {
        dual = dual || records[j].lMode == 2;
        single = single || records[j].lMode == 1;
    }
    // One value stands for all channels: a single channel in mode 2 makes it 600 s even if the
    // others are in mode 1.
    return dual ? smoothingWindow(-1.0, 2) : single ? smoothingWindow(-1.0, 1) : 0.0;
}

void updateSmoothing(StationObsT* o, const SlipRecT* slips, const SmoothRejectionT* rejection, SmoothRecT records[12],
                     const SmoothConfigT& config)
{
    const int f = config.bSecondL1 ? 2 : 0;
    for (int j = 0; j < 12; ++j) {
        StationObsSatT& sat = o->sat[j];
        SmoothRecT& rec = records[j];
        // Chooses the mode per satellite from the phases present. A change wipes the record,
        // because means taken with and without the divergence term cannot be combined.
        if (config.lDualMode == 3) {
            const int32_t mode = !hasPhase(sat, f) ? 0 : hasPhase(sat, 1) ? 2 : 1;
            if (mode != rec.lMode) {
                initSmoothing(mode, false, j, records);
            }
        }
        if (sat.prn == 0) {
            continue;
        }
        const bool rejected = rejection != nullptr &&
                              (rejection->lKind == 2 || (rejection->lKind == 1 && rejection->cSat == sat.prn));
        const bool dual = rec.lMode == 2;
        bool clearAll = false;
        bool clear[3] = {};
        for (int k = 0; k < 3; ++k) {
            if (!hasPhase(sat, k) || (slips != nullptr && slips->acSlip[j][k])) {
                clear[k] = true;
                // In mode 2 both phases of the divergence term enter every slot's mean, so losing
                // either one clears all three slots.
                clearAll = clearAll || (dual && (k == 1 || k == f)) || rejected;
            }
        }
        for (int k = 0; k < 3; ++k) {
            if (clearAll || clear[k]) {
                std::memset(&rec.aSlot[k], 0, sizeof rec.aSlot[k]);
            }
        }
        double terms[3] = {};
        if (dual && !divergence(sat, f, terms)) {
            continue;
        }
        rec.sSat = sat.prn;
        for (int k = 0; k < 3; ++k) {
            SmoothSlotT& slot = rec.aSlot[k];
            if (!(sat.flags[k] & CODE) || !hasPhase(sat, k)) {
                continue;
            }
            // While lock holds, this difference is constant apart from code noise and, in mode 1,
            // the divergence; that is why it can be averaged.
            const double m = sat.range[k] - LAMBDA[k] * sat.phase[k] - (dual ? terms[k] : 0.0);
            // A step of more than 10 m from the previous epoch's difference drops this code
            // measurement and restarts the slot's mean.
            if (config.bCodeJumpTest && slot.lEpochs != 0 && std::fabs(m - slot.dLatest) > 10.0) {
                sat.flags[k] &= ~CODE;
                std::memset(&slot, 0, sizeof slot);
                continue;
            }
            slot.dLatest = m;
            if (rec.lMode == 0) {
                continue;
            }
            if (slot.lEpochs == 0) {
                slot.dFirstTime = o->tow;
            }
            const double w = smoothingWindow(config.dWindow, rec.lMode);
            // The count grows until the window has passed and is then held. With 1 s epochs and a
            // 60 s window it reaches 60, and from there each new value moves the mean by 1/60 of
            // its deviation.
            if (wrapWeek(o->tow - slot.dFirstTime) < w) {
                ++slot.lSamples;
            } else {
                slot.lSamples = std::min<int32_t>(slot.lSamples, static_cast<int32_t>(w));
            }
            // A zero window leaves the count at 0, so this also guards the division. The first
            // sample has count 1 and becomes the mean itself.
            if (slot.lSamples > 0) {
                slot.dMean += (m - slot.dMean) / slot.lSamples;
            }
            ++slot.lEpochs;
        }
    }
}

void applySmoothing(StationObsT* o, SmoothRecT records[12], const SmoothConfigT& config)
{
    const int f = config.bSecondL1 ? 2 : 0;
    for (int j = 0; j < 12; ++j) {
        StationObsSatT& sat = o->sat[j];
        const SmoothRecT& rec = records[j];
        if (sat.prn == 0) {
            continue;
        }
        double terms[3] = {};
        const bool dual = rec.lMode == 2;
        if (dual && !divergence(sat, f, terms)) {
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            // Without samples the measured range stays as it is.
            if (!(sat.flags[k] & CODE) || !hasPhase(sat, k) || rec.aSlot[k].lSamples == 0) {
                continue;
            }
            const double s = terms[k] + LAMBDA[k] * sat.phase[k] + rec.aSlot[k].dMean;
            // The smoothed range replaces the measured one only if they agree within 20 m.
            if (std::fabs(s - sat.range[k]) < 20.0) {
                sat.range[k] = s;
                continue;
            }
            // Beyond that limit the phase is dropped along with the code. A lock count of 0 is
            // also what updateSlipRec takes as a slip.
            sat.flags[k] &= ~(CODE | PHASE);
            sat.cont[k] = 0;
            // Slot 1 falls together with either L1 slot, the same coupling markSlip applies.
            if (k == 0 || k == 2) {
                sat.flags[1] &= ~(CODE | PHASE);
            }
        }
    }
    const double window = windowInForce(config, records);
    // The cast reports the window in whole seconds and drops any fraction.
    o->smooth_int = static_cast<int16_t>(window);
    if (window > 0.0) {
        o->avail_flg &= ~POS::CTL::SO_AVAIL_NOT_SMOOTHED;
    }
}

} // namespace POS::CAL
