#pragma once
// Statistics of the survey log's epochs for the occupations: the static or
// moving mode and since when it lasts, since when at least n satellites are
// tracked on L1 and L2, per satellite since when it is tracked without a
// break, cycle slips while static and epoch counters.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Pos/Pos_Ctl/POS_Records.h"
#include "SDI_GPSTime.h"

#include <cstdint>

namespace DAT::MDB {

class ObsStatisticsC {
public:
    static constexpr unsigned MAX_COUNT = 12;

    ObsStatisticsC();
    void reset();

    // Every epoch the survey log receives, before its logging decisions.
    void newEpoch(const POS_OBSERVATION& epoch);
    // An epoch that was written.
    void loggedEpoch(const POS_OBSERVATION& epoch);

    bool getStaticMode();
    // Last epoch time minus mode start (0 when not positive); RC_NA while
    // either is not known.
    [[nodiscard]] long getTimeIndicator(SDI::GPSTimeC& time, bool& staticMode);
    long getNumIntervalObs(uint32_t& count, bool& staticMode);
    // For n = 1..12 how long at least n satellites are tracked on L1 (or
    // L2), up to the last epoch; from the mode start when `fromModeStart`.
    [[nodiscard]] long getSatTimeIndicator(bool l2, bool fromModeStart, SDI::GPSTimeC times[MAX_COUNT]);
    // Satellites tracked without a break for at least `ms` up to the last
    // epoch; 0 while no epoch was logged in this mode.
    unsigned getNumSatsTrackedFor(uint32_t ms);
    void getCycleSlips(uint16_t& l1, uint16_t& l2);
    void getObservationCounters(uint32_t& staticTotal, uint32_t& movingTotal);

private:
    static constexpr int64_t INVALID = -1;
    void restartMode(bool staticMode, int64_t start);

    BSS::TSK::MutexC m_lock;
    bool m_static = false;
    uint16_t m_slipsL1 = 0;
    uint16_t m_slipsL2 = 0;
    uint8_t m_seen[POS_MAX_PRN] = {};
    int64_t m_modeStart = INVALID;
    int64_t m_lastEpoch = INVALID;
    int64_t m_sinceL1[MAX_COUNT];
    int64_t m_sinceL2[MAX_COUNT];
    int64_t m_trackedL1[POS_MAX_PRN];
    int64_t m_trackedL2[POS_MAX_PRN];
    uint32_t m_staticEpochs = 0;
    uint32_t m_movingEpochs = 0;
    uint32_t m_staticTotal = 0;
    uint32_t m_movingTotal = 0;
};

} // namespace DAT::MDB
