#pragma once
// One reference plane in memory while it is created, edited, shown or
// used: its name, its definition points (a multipoint whose vertex ids are
// the unique ids of the points' technical points, grid coordinates, empty
// for a point that does not convert, an enabled flag each), the settings of
// its "REPPlaneSettings" record, and the quality figures of its last
// computation. The pages of the new/edit screen share one; the lists and
// the measuring models make short-lived ones to read and compute a plane.
//
// Decisions:
// - A stored plane whose geometry is not a multipoint loads without points
//   (the editor gives it an empty list), so it cannot be computed until its
//   points are entered again.
// - When the origin point cannot be read (or converted) the first usable
//   definition point is the origin of the local system; without one the
//   plane keeps the systems of its fit.
// - The definition points carry the job grid's spatial reference (the
//   first converted point's), so that maps draw them in place.
// - Only usable points (enabled and with coordinates) enter the fit, the
//   RMS (over n) and the maximum; the figures exist from 4 such points.
// - StorePlane hands the feature a copy of the points and keeps its own,
//   and takes the stored feature as its plane only after the commit
//   returned: a failed store leaves the model as it was, for a retry.
//   It answers whether the plane was stored.
// - The feature is written in one commit, its block and geometry with it;
//   a new feature is checkpointed once it has all its values, so its
//   unique id exists and a kill leaves either no plane or the whole one.
#include "REP_Plane.h"

#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "appframe/ABL_JobHelper.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Model.h"
#include "utilkit/String.h"

#include <cstdint>
#include <memory>

namespace ABL {
class GeometryPointIteratorC;
}

namespace ODM {
class DbDatabaseC;
}

namespace REP {

class PlaneNewEditModelC : public GUI::ModelC {
public:
    // Offset kinds.
    static constexpr int32_t OFFSET_NONE = 0;
    static constexpr int32_t OFFSET_POINT = 1;
    static constexpr int32_t OFFSET_VALUE = 2;
    // Pages a failed check asks for.
    enum PageRequestT : int32_t { PR_NONE = 0, PR_GENERAL = 1, PR_POINTS = 2, PR_ORIGIN = 3 };
    // Events of the change subject.
    static constexpr unsigned short EV_CHANGED = 0;
    static constexpr unsigned short EV_ORIGIN = 1;
    static constexpr unsigned char FEATURE_TYPE = 6;
    static constexpr uint32_t FEATURE_STATUS = 128;
    static constexpr unsigned BLOCK_CAPACITY = 4096;

    explicit PlaneNewEditModelC(ODM::DbDatabaseC* database);
    ~PlaneNewEditModelC() override;

    void LoadPlane(ODM::DbFeatureRefC feature);
    [[nodiscard]] bool StorePlane();
    bool ComputePlane(PlaneC& plane, bool report);
    void ApplyOffset(PlaneC& plane);
    void RefreshPoints(bool report, bool disableUnconvertible);
    void AddPoint(ODM::DbTechnicalPointRefC point);
    void DeletePoint();
    void ToggleUse();
    void SetOriginToCurrent();

    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_job.GetDatabase(); }
    [[nodiscard]] ABL::GeometryPointIteratorC* GetCursor() const { return m_cursor; }
    void SetCursor(ABL::GeometryPointIteratorC* cursor) { m_cursor = cursor; }
    [[nodiscard]] GMP::MultipointC* GetMultipoint() const { return m_points.get(); }
    void SetMultipoint(std::unique_ptr<GMP::MultipointC> points) { m_points = std::move(points); }
    [[nodiscard]] const ODM::DbFeatureRefC& GetPlaneRef() const { return m_feature; }
    [[nodiscard]] const StringC& GetName() const { return m_name; }
    void SetName(const StringC& name) { m_name = name; }
    [[nodiscard]] OBS::SubjectC* GetSubject() { return &m_subject; }
    [[nodiscard]] const ODM::DbTechnicalPointRefC& GetSidePoint() const { return m_sidePoint; }
    void SetSidePoint(const ODM::DbTechnicalPointRefC& point) { m_sidePoint = point; }
    [[nodiscard]] const ODM::DbTechnicalPointRefC& GetOriginPoint() const { return m_originPoint; }
    void SetOriginPoint(const ODM::DbTechnicalPointRefC& point) { m_originPoint = point; }
    [[nodiscard]] int32_t GetCoordType() const { return m_coordType; }
    void SetCoordType(int32_t type) { m_coordType = type; }
    [[nodiscard]] double GetOriginLocalX() const { return m_originX; }
    void SetOriginLocalX(double x) { m_originX = x; }
    [[nodiscard]] double GetOriginLocalZ() const { return m_originZ; }
    void SetOriginLocalZ(double z) { m_originZ = z; }
    [[nodiscard]] int32_t GetOffsetKind() const { return m_offsetKind; }
    void SetOffsetKind(int32_t kind) { m_offsetKind = kind; }
    [[nodiscard]] const ODM::DbTechnicalPointRefC& GetOffsetPoint() const { return m_offsetPoint; }
    void SetOffsetPoint(const ODM::DbTechnicalPointRefC& point) { m_offsetPoint = point; }
    [[nodiscard]] double GetOffsetValue() const { return m_offsetValue; }
    void SetOffsetValue(double value) { m_offsetValue = value; }
    [[nodiscard]] bool IsRmsValid() const { return m_rmsValid; }
    [[nodiscard]] double GetRms() const { return m_rms; }
    [[nodiscard]] bool IsMaximumValid() const { return m_maximumValid; }
    [[nodiscard]] double GetMaximum() const { return m_maximum; }
    [[nodiscard]] int32_t GetPageRequest() const { return m_pageRequest; }
    void SetPageRequest(int32_t request) { m_pageRequest = request; }
    // Enabled definition points.
    [[nodiscard]] uint32_t GetEnabledPointCount() const;

private:
    // The cursor given, or the model's own on its points.
    ABL::GeometryPointIteratorC* Cursor();
    // The origin for SetOrigin: the origin point, else the first usable
    // definition point; false when neither is there.
    bool OriginPoint(GMP::Point3DC& origin) const;

    ABL::JobHelperC m_job;
    ABL::GeometryPointIteratorC* m_cursor = nullptr;
    std::unique_ptr<ABL::GeometryPointIteratorC> m_ownCursor;
    std::unique_ptr<GMP::MultipointC> m_points;
    ODM::DbFeatureRefC m_feature;
    StringC m_name;
    OBS::SubjectC m_subject;
    ODM::DbTechnicalPointRefC m_sidePoint;
    ODM::DbTechnicalPointRefC m_originPoint;
    int32_t m_coordType = 1;
    double m_originX = 0.0;
    double m_originZ = 0.0;
    int32_t m_offsetKind = OFFSET_NONE;
    ODM::DbTechnicalPointRefC m_offsetPoint;
    double m_offsetValue = 0.0;
    bool m_rmsValid = false;
    double m_rms = 0.0;
    bool m_maximumValid = false;
    double m_maximum = 0.0;
    int32_t m_pageRequest = PR_NONE;
};

} // namespace REP
