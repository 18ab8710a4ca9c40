#pragma once
// Code-carrier smoothing of a station's channels: per channel and signal
// slot a running mean of code minus carrier over a window, with the
// ionospheric divergence removed in dual-frequency mode; and the carrier
// phase history of the preprocessor that the smoothing shares.
#include <cstdint>

namespace POS::CTL {
struct StationObsT;
}

namespace POS::CAL {

struct SlipRecT;

constexpr int16_t SMOOTH_NO_MEMORY = 2838;
constexpr int16_t SMOOTH_NOTHING_STORED = 15158;
constexpr double DIVERGENCE_FACTOR = -3.09145556032632;

struct SmoothSlotT {
    double dMean;
    double dLatest;
    int32_t lSamples;
    int32_t lEpochs;
    double dFirstTime;
};

struct SmoothRecT {
    int16_t sSat;
    int32_t lMode; // 0 none, 1 single, 2 dual frequency (3 until decided)
    SmoothSlotT aSlot[3];
};

struct SmoothConfigT {
    int32_t lDualMode; // 0, 1, 2, or 3 decide per channel
    double dWindow;    // s; -1 the default of the mode
    uint8_t bSecondL1; // slot 2 as the first frequency
    uint8_t bCodeJumpTest;
};

struct HistoryRunT {
    double* pdPhase;
    uint16_t* pusLock;
    uint16_t usRun;
    uint8_t cCorrections;
    uint8_t cIssue;
};

struct PhaseHistoryT {
    uint16_t usLength;
    uint16_t usNewest;
    uint16_t usCount;
    double* pdTime;
    HistoryRunT aRun[12][3];
};

// Who rejected what in the last position update: kind 2 every satellite,
// kind 1 the one satellite.
struct SmoothRejectionT {
    uint8_t cSat;
    int32_t lKind;
};

[[nodiscard]] int16_t allocHistory(PhaseHistoryT* history, uint16_t length);
void freeHistory(PhaseHistoryT* history);
void clearHistory(PhaseHistoryT* history);
int16_t storeHistory(const POS::CTL::StationObsT& observations, const SlipRecT* slips, PhaseHistoryT* history);
// Index of the epoch `back` epochs before the newest.
uint16_t historyIndex(const PhaseHistoryT& history, int back);

void initSmoothing(int32_t mode, bool all, int channel, SmoothRecT records[12]);
double smoothingWindow(double configured, int32_t mode);
double windowInForce(const SmoothConfigT& config, const SmoothRecT records[12]);
void updateSmoothing(POS::CTL::StationObsT* observations, const SlipRecT* slips, const SmoothRejectionT* rejection,
                     SmoothRecT records[12], const SmoothConfigT& config);
void applySmoothing(POS::CTL::StationObsT* observations, SmoothRecT records[12], const SmoothConfigT& config);

} // namespace POS::CAL
