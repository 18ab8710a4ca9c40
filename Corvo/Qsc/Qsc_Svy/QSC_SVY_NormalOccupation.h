#pragma once
// A static point occupation with a stop indicator: positions of a given
// quality counted, time, recorded observations, or time per satellite
// count.
#include "Qsc/Qsc_Svy/QSC_SVY_Occupation.h"

#include <cstdint>

namespace QSC::SVY {

class NormalOccupationC : public OccupationC {
public:
    enum IndicatorModeT : uint8_t { IND_NONE = 0, IND_POSITIONS = 1, IND_TIME = 2, IND_REC_OBS = 3, IND_NUM_SATS = 4 };
    static constexpr unsigned SAT_COUNTS = 5; // 4 to 8 satellites

    long setIndicatorPos(unsigned short count, double maxPosQuality, double maxHeightQuality);
    long setIndicatorTime(unsigned long ms);
    long setIndicatorRecObs(unsigned long count);
    long setIndicatorNumSats(const unsigned long (&times)[SAT_COUNTS]);
    void clearIndicator();

    [[nodiscard]] long getIndicatorStatus(float* progress, long* remaining) override;
    void onNewPeriodicPosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;
    void onObsStored(bool stored) override;

protected:
    long onStart() override;
    [[nodiscard]] long onStop(bool abort) override;

private:
    bool acceptable(const POS::PositionC& position) const;
    // Progress of the time, recorded-observation and satellite-time
    // criteria from the survey log's statistics.
    void updateFromLog();
    long roundToLoggingRate(long remaining) const;

    uint8_t m_mode = IND_NONE;
    unsigned short m_requiredPositions = 1;
    double m_maxPosQuality = -1.0;
    double m_maxHeightQuality = -1.0;
    unsigned long m_requiredTime = 0;
    unsigned long m_requiredRecObs = 0;
    unsigned long m_requiredSatTimes[SAT_COUNTS] = {};
    float m_progress = -1.0f;
    long m_remaining = -1;
    unsigned short m_accepted = 0;
};

} // namespace QSC::SVY
