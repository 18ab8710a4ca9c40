#pragma once
// What every screen of the reference plane application shares: the job,
// the task and plane mode, the plane in use (computed from the job, with
// its offset applied), its name, stored reference and coordinate type, the
// signed distances of the current position and of a compare point, and a
// subject (EV_COMPARE: the compare point was set, EV_CURRENT: the current
// distances were recomputed). The GPS model adds the survey model of the
// measuring screens.
//
// Task, plane mode and plane id live in the configuration set's archive of
// (10035, key 1), version 1: unsigned long, unsigned long, wide string; an
// id longer than the archive's string limit (512 bytes) is not taken.
//
// Decisions:
// - The origin keys of "REPApplSettings" are written only when the origin
//   point converts into the grid; the compare position is kept only when it
//   converts (its system kind 0 otherwise), so the offset calculation never
//   shows or stores coordinates of a position it could not place.
// - A distance result is valid only when the plane answered success (a
//   32-bit code of 0): every failure code is negative.
#include "REP_Plane.h"

#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "SDI_Position.h"
#include "GBL_SurveyModel.h"
#include "appframe/ABL_JobHelper.h"
#include "obs/OBS_Subject.h"
#include "utilkit/String.h"

namespace REP {

class RefPlaneModelC {
public:
    enum TaskT : unsigned long { TASK_MEASURE = 0, TASK_SCAN = 1 };
    enum PlaneModeT : unsigned long { MODE_NEW = 0, MODE_STORED = 1 };
    // Distance kinds and sources of GetDistance.
    enum KindT : unsigned { KIND_HEIGHT = 0, KIND_PERPENDICULAR = 1 };
    enum SourceT : unsigned { SOURCE_CURRENT = 0, SOURCE_COMPARE = 1 };
    static constexpr unsigned short EV_COMPARE = 0;
    static constexpr unsigned short EV_CURRENT = 1;
    static constexpr unsigned long ARCHIVE_APPLICATION = 10035;
    static constexpr unsigned long ARCHIVE_KEY = 1;
    static constexpr unsigned long ARCHIVE_VERSION = 1;

    struct DistanceT {
        bool valid = false;
        double value = 0.0;
    };

    // Loads the stored task, plane mode and plane id.
    RefPlaneModelC();
    // Stores them.
    virtual ~RefPlaneModelC();
    RefPlaneModelC(const RefPlaneModelC&) = delete;
    RefPlaneModelC& operator=(const RefPlaneModelC&) = delete;

    virtual GBL::SurveyModelC* GetSurveyModel() = 0;
    virtual void UpdateCurrentDistances();
    [[nodiscard]] virtual bool StorePlaneSettings(const ODM::DbApplicationRefC& application);

    [[nodiscard]] bool LoadPlane(const ODM::DbFeatureRefC& plane);
    void SetComparePoint(const ODM::DbTechnicalPointRefC& point, bool compute);

    ABL::JobHelperC& GetJob() { return m_job; }
    unsigned long GetTask() const { return m_task; }
    void SetTask(unsigned long task) { m_task = task; }
    unsigned long GetPlaneMode() const { return m_planeMode; }
    void SetPlaneMode(unsigned long mode) { m_planeMode = mode; }
    long GetCoordType() const { return m_coordType; }
    const StringC& GetPlaneId() const { return m_planeId; }
    const ODM::DbFeatureRefC& GetPlaneRef() const { return m_planeRef; }
    const ODM::DbTechnicalPointRefC& GetComparePointRef() const { return m_comparePoint; }
    const SDI::PositionC& GetComparePosition() const { return m_comparePosition; }
    OBS::SubjectC* GetSubject() { return &m_subject; }
    const DistanceT& GetDistance(unsigned kind, unsigned source) const;
    const PlaneC& GetPlane() const { return m_plane; }

protected:
    // The distances of a grid point from the plane in use into the slots of
    // `source`.
    void ComputeDistances(const SDI::PositionC& grid, unsigned source);

private:
    ABL::JobHelperC m_job;
    PlaneC m_plane;
    unsigned long m_task = TASK_MEASURE;
    unsigned long m_planeMode = MODE_STORED;
    long m_coordType = 0;
    StringC m_planeId;
    ODM::DbFeatureRefC m_planeRef;
    DistanceT m_distances[2][2];
    ODM::DbTechnicalPointRefC m_comparePoint;
    SDI::PositionC m_comparePosition;
    OBS::SubjectC m_subject;
};

namespace GPS {

class RefPlaneModelC : public REP::RefPlaneModelC, public GBL::SurveyModelC {
public:
    RefPlaneModelC() = default;
    ~RefPlaneModelC() override = default;

    GBL::SurveyModelC* GetSurveyModel() override { return this; }
};

} // namespace GPS

} // namespace REP
