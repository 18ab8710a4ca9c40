#pragma once
// Time-tagged point occupations: the position interpolated at the tagged
// time, or the first periodic position after it. Both stop by themselves.
#include "Qsc/Qsc_Svy/QSC_SVY_Occupation.h"

namespace QSC::SVY {

class TTPOccupationC : public OccupationC {
public:
    TTPOccupationC();
    void setTTPTime(const BSS::TIM::GpsC& time);
    void clearTTPTime();

protected:
    // Takes the current time when none is tagged.
    long onStart() override;
    bool getTTPTime(BSS::TIM::GpsC& time);

private:
    bool m_timeSet = false;
    BSS::TIM::GpsC m_time;
};

class InstantOccupationC : public TTPOccupationC {
public:
    void onNewInstantPosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;
    void onInstantCalcFailed() override;

protected:
    long onStart() override;
    [[nodiscard]] long onStop(bool abort) override;

private:
    bool m_done = false;
};

class NextEpochOccupationC : public TTPOccupationC {
public:
    void onNewPeriodicPosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas) override;
    void onCalcFailed(BSS::TIM::GpsC epoch) override;
};

} // namespace QSC::SVY
