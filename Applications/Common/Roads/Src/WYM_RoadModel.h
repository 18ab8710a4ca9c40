#pragma once
// The road model: it follows the survey model's positions, converts each
// into local grid coordinates, stores it as the active set-out model's
// measured position and tells the active set-out method (event 5005); it
// owns the cross section the plot draws and rebuilds it from the set-out
// values, and it remembers the measuring page shown and the bull's-eye
// display attached. Registered under id 1 (WYM_ModelManager.h).
//
// Decisions:
// - Observers call typed handlers of the model (OBS::MethodT); nothing is
//   packed into an integer.
// - The throttle reads the system's clock through GetClockSeconds
//   (WYM_RoadFunctions.h): an update with parameter 0 runs only when 0.25 s
//   have passed since the last one (the first at once); a non-zero
//   parameter forces it.
// - The plain road model has no position update; the GNSS road model
//   (GpsRoadModelC) is the one the roads application creates.
#include "WYM_CrossSection.h"

#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Model.h"

#include <memory>
#include <optional>

namespace GBL {
class SurveyModelC;
}

namespace WYM {

class BullsEyeC;

// Events of the road model's subject, as the set-out methods receive them.
enum RoadModelEventT : unsigned short {
    EV_CONVERSION_FAILED = 5002,
    EV_NEW_POSITION = 5005,
};

// The measuring pages the road model remembers.
enum MeasuringPageT : unsigned short { PAGE_BULLSEYE = 46, PAGE_CROSS_SECTION = 48 };

class RoadModelC : public OBS::CommandC, public GUI::ModelC {
public:
    static constexpr double MIN_UPDATE_INTERVAL = 0.25; // seconds

    RoadModelC();
    ~RoadModelC() override;
    RoadModelC(const RoadModelC&) = delete;
    RoadModelC& operator=(const RoadModelC&) = delete;

    [[nodiscard]] bool SetSurveyModel(GUI::ModelC* surveyModel);
    GBL::SurveyModelC* GetSurveyModel() const;
    virtual void AttachPositionObserver();
    void DetachPositionObserver();
    virtual void PositionUpdate(unsigned short event, unsigned long param);
    virtual void QueryPoint(Pt3DC& point) = 0;

    CrossSectionC* GetCrossSection() { return &m_crossSection; }
    void ClearCrossSection() { m_crossSection.Destroy(); }
    void UpdateCrossSection(bool withPI);
    [[nodiscard]] bool AttachRoadConfigObserver();
    void DetachRoadConfigObserver() { m_roadConfigObserver.Detach(); }

    void SetBullsEye(BullsEyeC* display) { m_bullsEye = display; }
    BullsEyeC* GetBullsEye() const;
    // Sets the display's validity; false without a display or while a
    // check set-out is active.
    bool SetBullsEyeValid(bool valid);
    bool IsPositionReceived() const { return m_positionReceived; }
    bool& TouchScreenUsed() { return m_touchScreenUsed; }
    unsigned short GetActiveMeasuringPage() const { return m_activePage; }
    void SetActiveMeasuringPage(unsigned short page) { m_activePage = page; }
    OBS::SubjectC* GetSubject() { return &m_subject; }

protected:
    std::unique_ptr<OBS::ObserverC> m_positionObserver;
    bool m_positionReceived = false;

private:
    void OnRoadConfigChanged(unsigned short event, unsigned long param);
    void OnProjectConfigChanged(unsigned short event, unsigned long param);

    OBS::ObserverC m_roadConfigObserver;
    OBS::ObserverC m_projectConfigObserver;
    CrossSectionC m_crossSection;
    OBS::SubjectC m_subject;
    unsigned short m_activePage = 0;
    BullsEyeC* m_bullsEye = nullptr;
    GUI::ModelHandlerC m_surveyModel;
    bool m_touchScreenUsed = false;
};

class GpsRoadModelC : public RoadModelC {
public:
    void AttachPositionObserver() override;
    void PositionUpdate(unsigned short event, unsigned long param) override;
    void QueryPoint(Pt3DC& point) override { point.Init(); }

private:
    void PositionNotified(unsigned short event, unsigned long param) { PositionUpdate(event, param); }
    void MatchAntennaHeights(GBL::SurveyModelC& survey);

    // The system clock's seconds at the last position handed on; none
    // before the first, which always goes.
    std::optional<double> m_lastUpdate;
};

} // namespace WYM
