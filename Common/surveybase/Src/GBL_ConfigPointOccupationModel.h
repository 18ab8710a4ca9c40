#pragma once
// How the user occupies a point, as the point occupation page edits it: the
// occupation mode, automatic start, stop and store, the beeps, the end of a
// survey, and two sets of stop criteria. Auto stop chooses the set in force
// (off: set 0, on: set 1); the criteria accessors act on that set, except the
// position and height quality setters, which write both.
//
// The values come from the receiver's occupation item of the model's
// configuration set; the real-time mode and the logging rate are read beside
// it, from the real-time and raw-data logging items, because they decide
// which criteria apply and what the sub-pages show.
#include "GBL_ConfigRealTimeModeModel.h"
#include "appframe/ABL_ConfigModel.h"

#include <cstdint>

namespace GBL {

class ConfigPointOccupationModelC : public ABL::ConfigModelC {
public:
    using RealTimeModeT = ConfigRealTimeModeModelC::RealTimeModeT;
    static constexpr unsigned SAT_TIMES = 5;
    static constexpr uint8_t BEEP_ON_STOP = 0x01;
    static constexpr uint8_t BEEP_ON_STORE = 0x02;

    RealTimeModeT GetRealTimeMode() const { return m_realTimeMode; }
    void SetRealTimeMode(RealTimeModeT mode) { m_realTimeMode = mode; }
    uint8_t GetPntOccupation() const { return m_pntOccupation; }
    void SetPntOccupation(uint8_t occupation) { m_pntOccupation = occupation; }
    uint8_t GetAutoOccupy() const { return m_autoOccupy; }
    void SetAutoOccupy(uint8_t autoOccupy) { m_autoOccupy = autoOccupy; }
    // Also switches the criteria set in force.
    bool GetAutoStop() const { return m_autoStop; }
    void SetAutoStop(bool autoStop) { m_autoStop = autoStop; }
    bool GetAutoStore() const { return m_autoStore; }
    void SetAutoStore(bool autoStore) { m_autoStore = autoStore; }
    uint8_t GetEndSurvey() const { return m_endSurvey; }
    void SetEndSurvey(uint8_t endSurvey) { m_endSurvey = endSurvey; }
    bool GetBeepOnStop() const { return (m_beepFlags & BEEP_ON_STOP) != 0; }
    void SetBeepOnStop(bool beep) { SetBeep(BEEP_ON_STOP, beep); }
    bool GetBeepOnStore() const { return (m_beepFlags & BEEP_ON_STORE) != 0; }
    void SetBeepOnStore(bool beep) { SetBeep(BEEP_ON_STORE, beep); }
    // Raw-data logging rate, ms.
    uint32_t GetLoggingRate() const { return m_loggingRate; }
    void SetLoggingRate(uint32_t rate) { m_loggingRate = rate; }

    // The set in force.
    uint8_t GetRealTimeStopCriteria() const { return InForce().realTimeStop; }
    void SetRealTimeStopCriteria(uint8_t criterion) { InForce().realTimeStop = criterion; }
    uint8_t GetPostProcessStopCriteria() const { return InForce().postProcessStop; }
    void SetPostProcessStopCriteria(uint8_t criterion) { InForce().postProcessStop = criterion; }
    uint16_t GetNumberPositions() const { return InForce().numberPositions; }
    void SetNumberPositions(uint16_t positions) { InForce().numberPositions = positions; }
    // Stop time, ms.
    uint32_t GetTimeStop() const { return InForce().timeStop; }
    void SetTimeStop(uint32_t ms) { InForce().timeStop = ms; }
    uint32_t GetNumberObservations() const { return InForce().numberObservations; }
    void SetNumberObservations(uint32_t observations) { InForce().numberObservations = observations; }
    // All five times out (ms); in, only those that are not 0.
    void GetSatellitesTime(uint32_t (&times)[SAT_TIMES]) const;
    void SetSatellitesTime(const uint32_t (&times)[SAT_TIMES]);
    // Metres; read from the set in force, written into both.
    double GetPositionQuality() const { return InForce().positionQuality; }
    void SetPositionQuality(double quality);
    double GetHeightQuality() const { return InForce().heightQuality; }
    void SetHeightQuality(double quality);

private:
    struct CriteriaT {
        uint8_t realTimeStop;
        uint8_t postProcessStop;
        uint16_t numberPositions = 5;
        double positionQuality = 0.05;
        double heightQuality = 0.07;
        uint32_t timeStop = 180000;
        uint32_t numberObservations = 5;
        uint32_t satellitesTime[SAT_TIMES] = {1200000, 360000, 300000, 240000, 180000};
    };

    CriteriaT& InForce() { return m_criteria[m_autoStop ? 1 : 0]; }
    const CriteriaT& InForce() const { return m_criteria[m_autoStop ? 1 : 0]; }
    void SetBeep(uint8_t bit, bool on) { m_beepFlags = on ? (m_beepFlags | bit) : (m_beepFlags & ~bit); }

    RealTimeModeT m_realTimeMode = ConfigRealTimeModeModelC::RTM_None;
    uint8_t m_pntOccupation = 0;
    uint8_t m_autoOccupy = 0;
    bool m_autoStop = true;
    bool m_autoStore = true;
    uint8_t m_endSurvey = 0;
    uint8_t m_beepFlags = 0;
    CriteriaT m_criteria[2] = {{.realTimeStop = 0, .postProcessStop = 0}, {.realTimeStop = 1, .postProcessStop = 0}};
    uint32_t m_loggingRate = 0;
};

} // namespace GBL
