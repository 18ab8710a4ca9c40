#pragma once
// The framework's part of automatic point logging: it listens to the
// sensor's measurements while it runs, decides by the condition of the
// auto-points settings which measurement becomes a point and hands that
// measurement to the derived engine's Store. The derived engine supplies the
// measurements (their time and position), the storing itself and what it
// does around it.
//
// Decisions of this stand-in:
// - Measurements arrive on the subject GetMeasEventSubject names (by
//   default the sensor's measurement subject) as (handle, result) and go to
//   OnMeasEvent, which the derived engine implements; it sets the position
//   of the measurement (SetMeasPosition) and calls OnNewMeasurement for a
//   measurement worth considering.
// - OnNewMeasurement stores (calls Store) when the condition says so, with
//   the last stored point as reference: 0 time interval (the measurement
//   time at least the interval after the last stored one, or earlier than
//   it), 1 horizontal distance, 2 height difference, 3 either of both, 4
//   stop and go (one point each time the antenna has stood within the
//   stationary limit of where it stopped for the stationary time; moving
//   beyond the limit ends the stop), 5 no parameters (points on request
//   only). The first measurement after a start is stored for conditions 0
//   to 3. A pending StoreNextPosition stores the next measurement whatever
//   the condition. Store kind 2 (fallback) keeps the condition as it is.
// - Horizontal distances are between geographic positions (latitude and
//   longitude in radians, WGS 84), on the ellipsoid's radii of curvature at
//   their middle latitude: within a centimetre of the geodesic over the
//   few kilometres between two automatic points, and far closer over the
//   metres the limits are set to.
// - The valid last-stored flag is cleared at each start and set by the
//   base Store, which also remembers the stored position for the distance
//   conditions and counts the point in the point-description model. The
//   last stored time is set by the derived engine (SetLastStoredTime).
// - Start attaches to the measurements and marks the auto-log model
//   running (NotifyStart); Stop detaches and clears it (NotifyStop). Start
//   without a configuration or auto-log model, or without a measurement
//   subject, answers false. Starting a running engine answers true and
//   changes nothing. The flag of Start and Stop tells that the user asked
//   (true) or the screen did (false); this part treats both alike.
// - Two follow-up handlers (SetFollowUpHandler 0 and 1) may look at each
//   stored point (position, technical point, time stamp, point id); a
//   handler not set accepts.
// - Offsets to the stored points are not offered.
// - All on the presentation task.
#include "appframe/ABL_AutoLogModel.h"
#include "appframe/ABL_AutoPntsConfigModel.h"
#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "SDI_Position.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "uikit/GUI_Model.h"

#include <array>
#include <functional>

namespace BSS::TSK {
class SubjectC;
}

namespace ABL {

class AutoLogEngineC : public OBS::CommandC {
public:
    using FollowUpT = std::function<bool(const SDI::PositionC& position, const ODM::DbTechnicalPointRefC& point,
                                         double timeStamp, const StringC& pointId)>;

    AutoLogEngineC();
    ~AutoLogEngineC() override;
    AutoLogEngineC(const AutoLogEngineC&) = delete;
    AutoLogEngineC& operator=(const AutoLogEngineC&) = delete;

    [[nodiscard]] virtual bool Start(bool user);
    virtual void Stop(bool user);
    virtual void StoreNextPosition();
    virtual void ShowConfigPanel() = 0;
    virtual void QuitSurvey() = 0;
    [[nodiscard]] virtual ODM::DbApplicationRefC GetApplication() = 0;

    [[nodiscard]] bool IsRunning() const;
    [[nodiscard]] AutoPntsConfigModelC* GetConfigModel() const;
    [[nodiscard]] SurveyModelC* GetSurveyModel() const;
    [[nodiscard]] AutoLogModelC* GetAutoLogModel() const;
    // Index 0 or 1; an empty handler accepts every point.
    void SetFollowUpHandler(int index, FollowUpT handler);

protected:
    // Records the stored point (see above); true.
    [[nodiscard]] virtual bool Store(unsigned short handle);
    virtual void OnNewMeasurement(unsigned short handle);
    virtual void OnMeasEvent(unsigned short handle, unsigned long result) = 0;
    virtual void OnConfigChanged(unsigned short event, unsigned long param);
    [[nodiscard]] virtual BSS::TSK::SubjectC* GetMeasEventSubject();
    // Milliseconds of week of the measurement.
    [[nodiscard]] virtual unsigned long GetMeasTime(unsigned short handle) = 0;

    void NotifyStart();
    void NotifyStop();
    // Whether every follow-up handler accepts the stored point.
    [[nodiscard]] bool AcceptFollowUp(const ODM::DbTechnicalPointRefC& point, double timeStamp,
                                      const StringC& pointId) const;

    void SetMeasPosition(const SDI::PositionC& position) { m_measPosition = position; }
    [[nodiscard]] const SDI::PositionC& GetMeasPosition() const { return m_measPosition; }
    [[nodiscard]] bool IsLastStoredTimeValid() const { return m_lastStoredValid; }
    [[nodiscard]] unsigned long GetLastStoredTime() const { return m_lastStoredTime; }
    void SetLastStoredTime(unsigned long milliseconds) { m_lastStoredTime = milliseconds; }
    [[nodiscard]] bool IsStoreNextPending() const { return m_storeNext; }
    void DropStoreNext() { m_storeNext = false; }

    GUI::ModelHandlerC m_oConfigModelHandler;
    GUI::ModelHandlerC m_oSurveyModelHandler;
    GUI::ModelHandlerC m_oAutoLogModelHandler;
    // Bound to OnConfigChanged; the derived engine attaches it to the
    // configuration model's subject.
    OBS::ObserverC m_oConfigObserver;

private:
    // Whether the condition asks for a point at this measurement.
    [[nodiscard]] bool IsDue(const AutoPntsConfigModelC& config, unsigned long time);

    OBS::ObserverC m_measObserver;
    SDI::PositionC m_measPosition;
    SDI::PositionC m_lastStoredPosition;
    unsigned long m_lastStoredTime = 0;
    bool m_lastStoredValid = false;
    bool m_storeNext = false;
    // Stop and go: where and when the antenna stopped, and whether that
    // stop gave its point.
    bool m_stopped = false;
    SDI::PositionC m_stopPosition;
    unsigned long m_stopTime = 0;
    bool m_stopStored = false;
    std::array<FollowUpT, 2> m_followUps;
};

// Horizontal metres between two geographic WGS 84 positions (radians), as
// the engine measures them.
[[nodiscard]] double AutoLogHorizontalDistance(const SDI::PositionC& from, const SDI::PositionC& to);

} // namespace ABL
