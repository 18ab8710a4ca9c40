#pragma once
// The settings of automatic point logging that the framework's auto-points
// engine works with: whether it is available, the condition that triggers a
// point and its limits, and where the points go. Survey applications derive
// their settings model from it and load and store it themselves.
//
// Decisions of this stand-in:
// - Conditions (AutoLogConditionT): 0 time interval, 1 distance, 2 height
//   difference, 3 distance and height difference, 4 stop and go
//   (stationary limit and time), 5 no parameters. Store kinds
//   (AutoLogStoreKindT): 0 points stored in the job, 1 raw-data logging by
//   the receiver, 2 only as a fallback default.
// - Times in milliseconds, distances in metres.
// - The model's subject (GetSubject) tells a change of availability
//   (NC_ON_AUTO_LOG_AVAILABLE_CHANGED), of the condition or its limits
//   (NC_ON_AUTO_LOG_CONDITION_CHANGED) and of the store kind
//   (NC_ON_AUTO_LOG_STORE_KIND_CHANGED), each with parameter 0 and only
//   when the value changes (the survey screen reads a non-zero parameter
//   as a change it made itself, silently); event 1 is left to a
//   derived model. The other setters only store.
// - The loaded flag says the model holds the settings of the set it was
//   loaded from; the configuration-set name is the name the pages show.
// - Reference counted like every screen model (GUI_Model.h).
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

namespace ABL {

class AutoPntsConfigModelC : public GUI::ModelC {
public:
    enum AutoLogConditionT : long {
        ALC_Time = 0,
        ALC_Distance = 1,
        ALC_HeightDiff = 2,
        ALC_DistanceAndHeight = 3,
        ALC_StopAndGo = 4,
        ALC_NoParameters = 5
    };
    enum AutoLogStoreKindT : long { ALS_Job = 0, ALS_RawData = 1, ALS_Fallback = 2 };
    enum NotificationT : unsigned short {
        NC_ON_AUTO_LOG_AVAILABLE_CHANGED = 2,
        NC_ON_AUTO_LOG_CONDITION_CHANGED = 3,
        NC_ON_AUTO_LOG_STORE_KIND_CHANGED = 4
    };

    bool IsAutoLogAvailable() const { return m_bAvailable; }
    void SetAutoLogAvailable(bool available) { change(m_bAvailable, available, NC_ON_AUTO_LOG_AVAILABLE_CHANGED); }
    AutoLogConditionT GetCondition() const { return m_eCondition; }
    void SetCondition(AutoLogConditionT condition) { change(m_eCondition, condition, NC_ON_AUTO_LOG_CONDITION_CHANGED); }
    unsigned long GetTimeDiff() const { return m_ulTimeDiff; }
    void SetTimeDiff(unsigned long milliseconds) { change(m_ulTimeDiff, milliseconds, NC_ON_AUTO_LOG_CONDITION_CHANGED); }
    double GetDistanceDiff() const { return m_dDistanceDiff; }
    void SetDistanceDiff(double metres) { change(m_dDistanceDiff, metres, NC_ON_AUTO_LOG_CONDITION_CHANGED); }
    double GetHeightDiff() const { return m_dHeightDiff; }
    void SetHeightDiff(double metres) { change(m_dHeightDiff, metres, NC_ON_AUTO_LOG_CONDITION_CHANGED); }
    double GetStationaryLimit() const { return m_dStationaryLimit; }
    void SetStationaryLimit(double metres) { change(m_dStationaryLimit, metres, NC_ON_AUTO_LOG_CONDITION_CHANGED); }
    unsigned long GetStationaryTime() const { return m_ulStationaryTime; }
    void SetStationaryTime(unsigned long milliseconds)
    {
        change(m_ulStationaryTime, milliseconds, NC_ON_AUTO_LOG_CONDITION_CHANGED);
    }
    AutoLogStoreKindT GetStoreKind() const { return m_eStoreKind; }
    void SetStoreKind(AutoLogStoreKindT kind) { change(m_eStoreKind, kind, NC_ON_AUTO_LOG_STORE_KIND_CHANGED); }

    bool IsConfigLoaded() const { return m_bLoaded; }
    void SetConfigLoaded(bool loaded) { m_bLoaded = loaded; }
    const StringC& GetConfigSetName() const { return m_oConfigSetName; }
    void SetConfigSetName(const StringC& name) { m_oConfigSetName = name; }

    OBS::SubjectC* GetSubject() { return &m_oSubject; }

private:
    template <typename T>
    void change(T& field, T value, NotificationT event)
    {
        if (field == value) {
            return;
        }
        field = value;
        m_oSubject.Notify(event, 0);
    }

    bool m_bAvailable = false;
    AutoLogConditionT m_eCondition = ALC_Time;
    unsigned long m_ulTimeDiff = 1000;
    double m_dDistanceDiff = 2.0;
    double m_dHeightDiff = 2.0;
    double m_dStationaryLimit = 0.05;
    unsigned long m_ulStationaryTime = 1000;
    AutoLogStoreKindT m_eStoreKind = ALS_Job;
    bool m_bLoaded = false;
    StringC m_oConfigSetName;
    OBS::SubjectC m_oSubject;
};

} // namespace ABL
