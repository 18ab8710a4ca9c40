/*
 * Keeps what the screens share: the task, the plane in use with its computed geometry, and the
 * distances of the current position and of a compare point to it. Task, plane mode and plane name
 * are read from an archive on construction and written back on destruction. Distances are taken
 * against m_plane, so LoadPlane has to succeed first; after an update the observers are notified.
 * StorePlaneSettings does not use m_plane but computes the plane again from the database and
 * writes the run's records in one transaction.
 */
#include "REP_RefPlaneModel.h"

#include "REP_ConfigController.h"
#include "REP_PlaneNewEditModel.h"
#include "REP_Records.h"
#include "REP_Texts.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Cpi/CPI_Archive.h"
#include "GMP_Multipoint.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_EditTime.h"

#include <cmath>
#include <cstdio>

namespace REP {

namespace {

// GetDistance returns a reference, so its answer for a kind or source of 2 and above needs an
// object that outlives the call.
const RefPlaneModelC::DistanceT NO_DISTANCE{};

} // namespace

RefPlaneModelC::RefPlaneModelC()
{
    CPI::ConfigSetArchiveC archive(ARCHIVE_APPLICATION, ARCHIVE_KEY);
    unsigned long version = 0;
    // An archive that is missing or has another version is ignored and the members keep their
    // defaults.
    if (archive.Load() && archive.GetVersionNumber(&version) && version == ARCHIVE_VERSION) {
        char16_t id[CPI::ArchiveC::MAX_READ_STRING / sizeof(char16_t)] = {};
        archive >> m_task >> m_planeMode >> id;
        m_planeId = StringC(id);
    }
}

// The values are written in the order the constructor reads them. A change of order or type needs
// a new ARCHIVE_VERSION, or an older archive would be read into the wrong members.
RefPlaneModelC::~RefPlaneModelC()
{
    CPI::ConfigSetArchiveC archive(ARCHIVE_APPLICATION, ARCHIVE_KEY, ARCHIVE_VERSION);
    archive << m_task << m_planeMode << m_planeId.c_str();
    (void)archive.Store(); // the next run starts from the defaults when it failed
}

const RefPlaneModelC::DistanceT& RefPlaneModelC::GetDistance(unsigned kind, unsigned source) const
{
    return kind < 2 && source < 2 ? m_distances[kind][source] : NO_DISTANCE;
}

// The reference is kept even when the plane does not compute, so that an editor can be opened on
// it; coordinate type and name then still belong to the plane loaded before.
bool RefPlaneModelC::LoadPlane(const ODM::DbFeatureRefC& plane)
{
    if (plane.IsNull()) {
        return false;
    }
    m_planeRef = plane;
    PlaneNewEditModelC edit(m_job.GetDatabase());
    edit.LoadPlane(plane);
    edit.RefreshPoints(false, true);
    if (!edit.ComputePlane(m_plane, false)) {
        return false;
    }
    // Applied to the computed plane, so the distances taken against m_plane include the offset.
    edit.ApplyOffset(m_plane);
    m_coordType = edit.GetCoordType();
    m_planeId = edit.GetName();
    return true;
}

// Both results are cleared first, so a position that cannot be mapped leaves them invalid. The
// source indexes the table unchecked and must be below 2.
void RefPlaneModelC::ComputeDistances(const SDI::PositionC& grid, unsigned source)
{
    DistanceT& perpendicular = m_distances[KIND_PERPENDICULAR][source];
    DistanceT& height = m_distances[KIND_HEIGHT][source];
    perpendicular = height = DistanceT{};
    GMP::Point3DC point;
    if (!ABL::DBCommonFunctionsC::MapGridPosition2Point3D(grid, point)) {
        return;
    }
    // GetClosestDistance returns 0 on success. A vertical plane has no single height above or
    // below a point, so the height is not asked for and stays invalid.
    perpendicular.valid = m_plane.GetClosestDistance(point, perpendicular.value, GMP::GeometryC::eDim3D) == 0;
    height.valid =
        !m_plane.IsVertical() && m_plane.GetClosestDistance(point, height.value, GMP::GeometryC::eDimHeight) == 0;
}

// Without compute only the reference changes and the distances stay as they were; the observers
// are notified in both cases.
void RefPlaneModelC::SetComparePoint(const ODM::DbTechnicalPointRefC& point, bool compute)
{
    m_comparePoint = point;
    if (compute) {
        m_comparePosition.GetCRS().SetSystemKind(SDI::CoordinateReferenceSystemC::CoordSystemKindT(0));
        // Cleared before the read, so a null, deleted or unconvertible point does not keep the
        // distances of the one before.
        m_distances[KIND_PERPENDICULAR][SOURCE_COMPARE] = DistanceT{};
        m_distances[KIND_HEIGHT][SOURCE_COMPARE] = DistanceT{};
        SDI::PositionC position;
        bool read = false;
        ABL::TransactionManagerC transaction;
        try {
            transaction.Begin(true, false);
            if (!point.IsNull() && point.IsInDB()) {
                position = point->GetPosition();
                read = true;
            }
            transaction.Commit();
        } catch (const ODM::DbErrorC& error) {
            transaction.HandleError(error, false);
        }
        // The conversion works in place on the local copy, and the compare position is set only
        // once it has succeeded.
        if (read && ConvertToLocalGrid(position)) {
            m_comparePosition = position;
            ComputeDistances(position, SOURCE_COMPARE);
        }
    }
    m_subject.Notify(EV_COMPARE, 0);
}

// Converts a copy, leaving the survey model's position alone. When the conversion fails the
// distances are cleared, so no old value stands for a new position.
void RefPlaneModelC::UpdateCurrentDistances()
{
    GBL::SurveyModelC* survey = GetSurveyModel();
    if (survey == nullptr) {
        return;
    }
    SDI::PositionC position = survey->GetPosition();
    if (ConvertToLocalGrid(position)) {
        ComputeDistances(position, SOURCE_CURRENT);
    } else {
        m_distances[KIND_PERPENDICULAR][SOURCE_CURRENT] = DistanceT{};
        m_distances[KIND_HEIGHT][SOURCE_CURRENT] = DistanceT{};
    }
    m_subject.Notify(EV_CURRENT, 0);
}

// Returns false without a commit for an unknown task or a plane that does not compute. The plane
// is loaded afresh, so the figures written come from the definition in the database.
bool RefPlaneModelC::StorePlaneSettings(const ODM::DbApplicationRefC& application)
{
    if (application.IsNull()) {
        return false;
    }
    // Made only to reach the configured distance limit; it is not added as a screen.
    ConfigControllerC config;
    const ConfigModelC* configuration = config.GetConfigModel();
    if (configuration == nullptr) {
        return false;
    }
    const double limit = configuration->GetDistanceLimit();
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        ApplSettingsAccessorC settings;
        settings.AttachApplSettings(application.Ptr());
        if (m_task == TASK_MEASURE) {
            settings.SetTaskName("Measure to Plane");
        } else if (m_task == TASK_SCAN) {
            settings.SetTaskName("Scan Plane");
        } else {
            return false; // nothing committed
        }
        PlaneNewEditModelC edit(m_job.GetDatabase());
        edit.LoadPlane(m_planeRef);
        PlaneC plane;
        if (!edit.ComputePlane(plane, false)) {
            return false; // nothing committed
        }
        settings.SetPlaneId(edit.GetName().c_str());
        settings.SetDeltaDLimit(limit);
        // A figure that is not valid is left out of the record instead of being written as a
        // number.
        if (edit.IsMaximumValid()) {
            settings.SetDeltaDMax(edit.GetMaximum());
        }
        if (edit.IsRmsValid()) {
            settings.SetStdDev(edit.GetRms());
        }
        settings.SetNoOfPoints(edit.GetEnabledPointCount());

        SDI::PositionC originPosition;
        StringC originId;
        if (ReadTechnicalPoint(edit.GetOriginPoint(), &originPosition, &originId, nullptr)) {
            GMP::Point3DC origin;
            // Only an origin that converts is written: the keys would hold
            // coordinates of no place otherwise.
            if (ConvertPointToLocalGrid(originId, false, originPosition) &&
                ABL::DBCommonFunctionsC::MapGridPosition2Point3D(originPosition, origin)) {
                // Changes the point in place, so the three origin values are stored in the plane's
                // own axes and not in grid coordinates.
                plane.TransformToLocal(origin);
                settings.SetOriginPntId(originId.c_str());
                settings.SetOriginX(origin.GetX());
                settings.SetOriginY(origin.GetY());
                settings.SetOriginZ(origin.GetZ());
            }
        }
        if (!edit.GetOffsetPoint().IsNull()) {
            settings.SetOffsetPntRef(edit.GetOffsetPoint());
        }
        settings.SetOffsetValue(edit.GetOffsetValue());

        const GMP::MultipointC* points = edit.GetMultipoint();
        ODM::DbTechnicalPointExtentC extent(m_job.GetDatabase(), true);
        const StringC yes(TXT::COMMON, TXT::YES);
        const StringC no(TXT::COMMON, TXT::NO);
        // Disabled points get a record too, marked by their use flag. Without a multipoint the
        // settings are still committed, with no point records.
        for (uint32_t i = 0; points != nullptr && i < points->GetPointCount(); ++i) {
            const GMP::Point3DC* vertex = points->GetPoint(i);
            ODM::DbPointResultC* result = ODM::DbPointResultC::CreatePointResult(m_job.GetDatabase());
            result->SetApplication(application);
            result->SetTimeStamp(GUI::EditTimeCtrlC::GetActualTime());
            // The vertex id serves as the unique id of the technical point. Going through uint32_t
            // prevents a negative id from being sign-extended where unsigned long has 64 bits.
            result->SetTechnicalPoint(
                extent.CreateRefForUniqueId(static_cast<unsigned long>(static_cast<uint32_t>(vertex->GetID()))));
            char role[32];
            // Roles count from 1, so index 0 becomes "Def Point 1". The longest text has 10
            // characters and 10 digits, which fits the 32 bytes.
            std::snprintf(role, sizeof role, "Def Point %u", i + 1);
            result->SetRoleName(role);
            result->ModifyPointResultFlag(2, 0);
            PlaneDefPntsAccessorC definition;
            definition.AttachPointResult(result);
            // A copy, because the transformation works in place and the distance below needs the
            // vertex in its original coordinates.
            GMP::Point3DC local(*vertex);
            plane.TransformToLocal(local);
            definition.SetXCoordinate(local.GetX());
            definition.SetYCoordinate(local.GetY());
            definition.SetZCoordinate(local.GetZ());
            definition.SetUseFlag(points->IsEnabled(i) ? yes : no);
            double d = 0.0;
            (void)plane.GetClosestDistance(*vertex, d, GMP::GeometryC::eDim3D); // an empty vertex: 0
            // The limit applies to the magnitude while the distance is stored with its sign: with
            // a limit of 0.05, -0.08 is marked as out of limit and written as -0.08. A distance
            // equal to the limit is still within it.
            definition.SetOutOfLimit(std::fabs(d) > limit ? yes : no);
            definition.SetDeltaDFromPlane(d);
        }
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, false);
        return false;
    }
}

} // namespace REP
