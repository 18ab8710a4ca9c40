#include "appframe/ABL_DBCommonFunctions.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "GMP_GeometryEnvironment.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "SDI_Position.h"
#include "appframe/ABL_TransactionManager.h"
#include "utilkit/String.h"

namespace ABL {

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;

constexpr CrsT::CoordSystemKindT c_noSystem{0};
constexpr CrsT::CoordSystemKindT c_ellipsoidal{2};
constexpr CrsT::GeodeticDatumKindT c_wgs84{0};
constexpr CrsT::HeightKindT c_ellipsoidalHeight{1};
constexpr CrsT::HeightKindT c_orthometricHeight{2};
constexpr std::uint8_t c_geographicReference = 1;

// The first technical point of `id` in `database` that passes `more` too
// (null: no further condition), deleted points included when `deleted`.
ODM::DbTechnicalPointRefC firstOf(const StringC& id, ODM::DbDatabaseC* database, ODM::DbTechnicalPointFilterC* more,
                                  bool deleted)
{
    TransactionManagerC transaction;
    transaction.Begin(false, true);
    ODM::DbTechPointIdFilterC ofId(id.c_str(), false);
    ODM::DbTechPointStatusFilterC anyStatus(0, 0);
    ODM::DbTechnicalPointFilterListC filters(false);
    filters.AppendFilter(&ofId);
    if (deleted) {
        filters.AppendFilter(&anyStatus);
    }
    if (more != nullptr) {
        filters.AppendFilter(more);
    }
    ODM::DbTechnicalPointExtentC points(database, true);
    ODM::DbTechnicalPointRefC found = points.SelectElement(&filters, nullptr, nullptr);
    transaction.Commit();
    return found;
}

} // namespace

ODM::DbAbstractPointRefC DBCommonFunctionsC::GetAbstractPoint(const StringC& id, ODM::DbDatabaseC* database)
{
    TransactionManagerC transaction;
    transaction.Begin(false, true);
    const ODM::DbTechnicalPointRefC point = firstOf(id, database, nullptr, true);
    ODM::DbAbstractPointRefC abstractPoint = point.IsNull() ? ODM::DbAbstractPointRefC() : point->GetAbstractPoint();
    transaction.Commit();
    return abstractPoint;
}

ODM::DbTechnicalPointRefC DBCommonFunctionsC::GetMain(const ODM::DbAbstractPointRefC& abstractPoint,
                                                      ODM::DbDatabaseC* database)
{
    if (abstractPoint.IsNull()) {
        return {};
    }
    TransactionManagerC transaction;
    transaction.Begin(false, true);
    ODM::DbTechPointMainPointFilterC main;
    ODM::DbTechnicalPointRefC point = firstOf(StringC(abstractPoint->GetPointId()), database, &main, false);
    transaction.Commit();
    return point;
}

bool DBCommonFunctionsC::GetPosition(const ODM::DbTechnicalPointRefC& point, SDI::PositionC& position)
{
    if (point.IsNull()) {
        return false;
    }
    TransactionManagerC transaction;
    transaction.Begin(false, true);
    position = point->GetPosition();
    transaction.Commit();
    return true;
}

bool DBCommonFunctionsC::CheckIfTechPointExists(const StringC& id, unsigned long classMask,
                                                ODM::DbDatabaseC* database, bool)
{
    ODM::DbTechPointCoordinateClassFilterC ofClass(classMask);
    return !firstOf(id, database, &ofClass, false).IsNull();
}

bool DBCommonFunctionsC::MapPosition2GeoPoint(const SDI::PositionC& position, GMP::Point3DC& geoPoint)
{
    const CrsT& crs = position.GetCRS();
    if (crs.GetSystemKind() == c_noSystem) {
        return false;
    }
    SDI::PositionC wgs84(position);
    if (crs.GetSystemKind() != c_ellipsoidal || crs.GetDatumKind() != c_wgs84) {
        try {
            CVT::ActiveCoordSysC().Convert2WGS84EllipsoidalPosition(position, wgs84);
        } catch (const CVT::ErrorC&) {
            return false; // the active system cannot place it: it maps to nothing
        }
    }
    GMP::Point3DC mapped(GMP::GeometryEnvironmentC::GetDefaultSpatialReference(c_geographicReference));
    mapped.SetX(wgs84.GetCoords().GetOrd2());
    mapped.SetY(wgs84.GetCoords().GetOrd1());
    mapped.SetZ(wgs84.GetCoords().GetOrd3());
    geoPoint = mapped;
    return true;
}

bool DBCommonFunctionsC::MapTechPoint2GeoPoint(const ODM::DbTechnicalPointRefC& point, GMP::Point3DC& geoPoint)
{
    SDI::PositionC position;
    return GetPosition(point, position) && MapPosition2GeoPoint(position, geoPoint);
}

void DBCommonFunctionsC::GetHeightsOfPos(const SDI::PositionC& position, double& orthometric, bool& hasOrthometric,
                                         double& ellipsoidal, bool& hasEllipsoidal)
{
    const CrsT::HeightKindT kind = position.GetCRS().GetHeightKind();
    hasOrthometric = kind == c_orthometricHeight;
    hasEllipsoidal = kind == c_ellipsoidalHeight;
    if (!hasOrthometric && !hasEllipsoidal) {
        return;
    }
    SDI::PositionC other(position);
    bool converted = false;
    try {
        CVT::ActiveCoordSysC system;
        converted = hasOrthometric ? system.Transform2EllipsHgt(other) : system.Transform2OrthoHgt(other);
    } catch (const CVT::ErrorC&) {
        converted = false; // the other height cannot be had
    }
    (hasOrthometric ? orthometric : ellipsoidal) = position.GetCoords().GetOrd3();
    if (converted) {
        (hasOrthometric ? ellipsoidal : orthometric) = other.GetCoords().GetOrd3();
        (hasOrthometric ? hasEllipsoidal : hasOrthometric) = true;
    }
}

} // namespace ABL
