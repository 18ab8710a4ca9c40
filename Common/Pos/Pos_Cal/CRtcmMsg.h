#pragma once
// Reduction of the reference station's observations to corrections for the
// correction outputs: each observation minus the computed range to the
// satellite, minus a receiver clock term estimated over all satellites
// with elevation weights and smoothed against the previous epoch's
// corrections. Runs at the end of each position epoch per output slot.
#include <cstdint>

class CCalPositionTools;

namespace POS::CAL {
struct EngineStationsT;
struct GeometrySatDataT;
} // namespace POS::CAL

namespace POS::CTL {
struct StationObsT;
}

constexpr int16_t RTCM_NOT_FOUND = 2857;
constexpr int16_t RTCM_CLOCK_JUMP = 15264;
constexpr int16_t RTCM_NO_DT = 15126;

// The issue of data to use per channel and the mode (0: the engine's own
// geometry; otherwise ranges from the ephemeris of the requested issue).
struct OutRequestT {
    uint16_t ausIode[12];
    uint8_t cMode;
    uint8_t cPad;
};
static_assert(sizeof(OutRequestT) == 26, "output request is 26 bytes");

struct RefCorrSatT {
    uint8_t cSat;
    uint8_t cIode;
    double adCode[3];
    double adRate[3];
    uint8_t abCodeValid[3];
    uint8_t abRateValid[3];
};

struct RefCorrRecT {
    double dTime;
    uint8_t aucSatTable[33];
    RefCorrSatT aSat[12];
    uint16_t ausWeighted[3];
    uint16_t ausPredicted[3];
};

class CRtcmMsg {
public:
    virtual ~CRtcmMsg() = default;
    virtual CCalPositionTools* GetOwner() { return nullptr; }

    void reset();
    int16_t reduce(POS::CTL::StationObsT* records, const POS::CAL::EngineStationsT& stations,
                   const OutRequestT* requests, const POS::CAL::GeometrySatDataT& satellites, int first, int count,
                   int frequencies);
    int16_t checkComplete(const POS::CTL::StationObsT& observations, bool mask[12]) const;
    int16_t findPrevious(uint8_t issue, uint8_t sat, int frequency) const;
    double predictPrevious(int kind, double value, int frequency, uint8_t sat, double dt) const;
    // terms[kind][frequency], kind 0 code, 1 rate.
    int16_t smoothClock(int frequencies, double dt, double current[2][3], const double previous[2][3]) const;
    int16_t rangeFor(const POS::CAL::EngineStationsT& stations, const POS::CAL::GeometrySatDataT& satellites,
                     int channel, uint16_t issue, double out[3]) const;

    const RefCorrRecT& previous() const { return m_previous; }

private:
    RefCorrRecT m_previous{};
    double m_dSmoothBase = 0.99;
    double m_dZenithLimit = 70.0;
    double m_adJumpLimit[2][3] = {};
};
