#pragma once
// The position component: owns the engine's stations and filter records
// and runs one position epoch - posted ambiguity state applied, geometry
// of all stations, every processing step solved and published, reference
// output reduced - and restarts the ambiguity search after a configured
// time. The ambiguity task only posts copies, under the component's mutex.
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"
#include "Pos/Pos_Cal/POS_CAL_FactoredFilter.h"
#include "Pos/Pos_Cal/POS_CAL_StationGeometry.h"

#include <cstdint>

class CCalPosition;
class CHeightSmoother;
struct OutRequestT;

namespace BSS::TSK {
class MutexC;
}

constexpr int16_t POS_STATION_COUNT = 2834;
constexpr int16_t POS_NOT_PUBLISHED = 2872;
constexpr int16_t POS_SEARCH_RESTARTED = 15152;
constexpr int16_t POS_TOO_MANY_REPEATS = 15184;

class CPosition {
public:
    static constexpr int ROWS = 6;

    virtual ~CPosition();
    virtual CCalPosition* GetOwner() { return nullptr; }

    // Every call below works on the components of the owning engine object.
    // 0, or the failure of making the component's or a component store's lock.
    [[nodiscard]] int32_t init(const char* configName);
    // With `create` the stores make their locks: 0 or the first failure.
    [[nodiscard]] int32_t reset(bool create);
    void softReset();
    void cleanup();
    [[nodiscard]] int16_t initAllRows();
    void postAmbiguities(const POS::CAL::FixedAmbOutputT& table, const POS::CAL::SlipRecT slips[2]);
    void postFixFlags(double time, int32_t flags);
    void postMode(int32_t state);
    void setFixState(uint8_t state);
    int applyPosted();
    int16_t publishSolution(const EngineSettingsT& settings, int step, bool qualityCheck);
    // options: the search option's time in seconds (0 = off).
    int16_t checkReSearch(double seconds, uint8_t fixState, double t);
    int16_t computeEpoch(POS::CTL::StationObsT* observations, int stations, int outputs,
                         const POS::CAL::GeometrySatDataT& satellites, const OutRequestT* requests, double time,
                         double reSearchSeconds = 0.0);

    POS::CAL::EngineStationsT& stations() { return m_stations; }
    const POS::CAL::FixedAmbOutputT& table() const { return m_current; }

private:
    void lock();
    void unlock();

    BSS::TSK::MutexC* m_mutex = nullptr;
    POS::CAL::FixedAmbOutputT m_current{};
    POS::CAL::FixedAmbOutputT m_posted{};
    POS::CAL::SlipRecT m_slips[2]{};
    POS::CAL::SlipRecT m_postedSlips[2]{};
    POS::CAL::EngineStationsT m_stations{};
    POS::CAL::KalmanFilterT m_filters[ROWS]{};
    double m_dFixSince = -1.0;
    uint8_t m_bTablePosted = 0, m_bMarksPosted = 0, m_bFlagsPosted = 0;
    CHeightSmoother* m_pHeightSmoother = nullptr;
};
