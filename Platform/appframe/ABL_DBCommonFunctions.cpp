/*
 * Finds points and features in a job database and carries positions between the local grid and the
 * WGS84 geographic frame. Lookups by point id go through firstOf, while conversions go through
 * localGridOf and MapPosition2GeoPoint, which ask the active coordinate system and turn its
 * conversion errors into false. Reads of records sit between Begin and Commit of a
 * TransactionManagerC, and these pairs nest when one method calls another. The search by place
 * joins both halves: it maps job points into the frame of the point sought and compares them in
 * plan.
 */
#include "appframe/ABL_DBCommonFunctions.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointExtent.h"
#include "Api/ODM_DbTechnicalPointFilter.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "CVT_ActiveCoordSys.h"
#include "CVT_Error.h"
#include "GMP_CoordSysDef.h"
#include "GMP_GeometryEnvironment.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "SDI_Position.h"
#include "appframe/ABL_TransactionManager.h"
#include "utilkit/String.h"

#include <cmath>
#include <optional>

namespace ABL {

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;

constexpr CrsT::CoordSystemKindT c_noSystem{0};
constexpr CrsT::CoordSystemKindT c_dbCommonFunctionsEllipsoidal{2};
constexpr CrsT::GeodeticDatumKindT c_dbCommonFunctionsWgs84{0};
constexpr CrsT::HeightKindT c_ellipsoidalHeight{1};
constexpr CrsT::HeightKindT c_orthometricHeight{2};
constexpr CrsT::CoordSystemKindT c_dbCommonFunctionsGrid{3};
constexpr CrsT::GeodeticDatumKindT c_dbCommonFunctionsLocal{1};
constexpr std::uint8_t c_geographicReference = 1;
// Two places closer than this in plan are one point (metres; radians times
// the earth's radius for the geographic frame).
constexpr double c_samePlace = 0.001;
constexpr double c_earthRadius = 6378137.0;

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
    // The list is given the addresses of filters that live on this stack frame, so they have to
    // stay in scope until SelectElement has run.
    filters.AppendFilter(&ofId);
    // Without a status filter the selection leaves deleted points out; adding this one is what
    // lets them in.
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

// `position` in the local grid; false when the active system cannot place it.
bool localGridOf(const SDI::PositionC& position, SDI::PositionC& grid)
{
    const CrsT& crs = position.GetCRS();
    // A position already in the local grid is copied without asking the active system, so it needs
    // no coordinate system to be set.
    if (crs.GetSystemKind() == c_dbCommonFunctionsGrid && crs.GetDatumKind() == c_dbCommonFunctionsLocal) {
        grid = position;
        return true;
    }
    if (crs.GetSystemKind() == c_noSystem) {
        return false;
    }
    try {
        CVT::ActiveCoordSysC().Convert2LocalGridPosition(position, grid);
    } catch (const CVT::ErrorC&) {
        return false; // no local system places it
    }
    return true;
}

// A reference of the caller's own for a local grid point: the active
// system's target copied, with `height` as its height kind.
GMP::RefCountPtrC<GMP::SpatialReferenceC> localGridReference(CrsT::HeightKindT height)
{
    const GMP::RefCountPtrC<GMP::SpatialReferenceC> active = GMP::GetActiveCoordSysDef()->GetSpatialReference();
    GMP::RefCountPtrC<GMP::SpatialReferenceC> own;
    // The type is tested first because the static_cast below does no check of its own. With no
    // active reference, or one that is not projected, the point gets an unknown system of the grid
    // kind instead.
    if (active && active->GetType() == GMP::SpatialReferenceC::eProjected) {
        own = GMP::RefCountPtrC<GMP::SpatialReferenceC>(
            new GMP::ProjectedCoordinateSystemC(static_cast<const GMP::ProjectedCoordinateSystemC&>(*active)));
    } else {
        own = GMP::RefCountPtrC<GMP::SpatialReferenceC>(new GMP::UnknownCoordinateSystemC(c_dbCommonFunctionsGrid));
    }
    (void)own->SetHeightKind(height); // a kind the reference refuses leaves its own
    // The height kind was set on the copy, so the reference held by the active system keeps its
    // own.
    return own;
}

} // namespace

// Goes from the id to its first technical point, deleted ones included, and from there to the
// abstract point. The outer transaction covers both steps, with the one in firstOf nested inside
// it.
ODM::DbAbstractPointRefC DBCommonFunctionsC::GetAbstractPoint(const StringC& id, ODM::DbDatabaseC* database)
{
    TransactionManagerC transaction;
    transaction.Begin(false, true);
    const ODM::DbTechnicalPointRefC point = firstOf(id, database, nullptr, true);
    ODM::DbAbstractPointRefC abstractPoint = point.IsNull() ? ODM::DbAbstractPointRefC() : point->GetAbstractPoint();
    transaction.Commit();
    return abstractPoint;
}

// Searches again by the abstract point's id, this time with the main point filter. Deleted points
// are left out, so an id with only deleted points gives null here although GetAbstractPoint still
// finds its record.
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

// True says only that the point exists. Its position may still have no coordinate system, which
// the mapping methods test for themselves.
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

// An id held only by deleted points counts as not existing here.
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
    // The copy is already the result for a WGS84 ellipsoidal position; for any other the
    // conversion overwrites it.
    SDI::PositionC wgs84(position);
    if (crs.GetSystemKind() != c_dbCommonFunctionsEllipsoidal || crs.GetDatumKind() != c_dbCommonFunctionsWgs84) {
        try {
            CVT::ActiveCoordSysC().Convert2WGS84EllipsoidalPosition(position, wgs84);
        } catch (const CVT::ErrorC&) {
            return false; // the active system cannot place it: it maps to nothing
        }
    }
    GMP::Point3DC mapped(GMP::GeometryEnvironmentC::GetDefaultSpatialReference(c_geographicReference));
    // The first ordinate is latitude and the second longitude, so they change places: latitude 0.8
    // and longitude 0.2 become X 0.2 and Y 0.8. The caller's point is assigned only once all three
    // values are set.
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

bool DBCommonFunctionsC::GetPoint3dFromTechPointRef(const ODM::DbTechnicalPointRefC& point, GMP::Point3DC& out,
                                                    long datumKind, bool)
{
    // Every datum kind other than DATUM_LOCAL_GRID takes the geographic path, not just
    // DATUM_GEOGRAPHIC.
    if (datumKind != DATUM_LOCAL_GRID) {
        return MapTechPoint2GeoPoint(point, out);
    }
    SDI::PositionC position;
    SDI::PositionC grid;
    // The steps run left to right and stop at the first that fails; only the last one writes to
    // the caller's point.
    return GetPosition(point, position) && localGridOf(position, grid) && MapGridPosition2Point3D(grid, out);
}

bool DBCommonFunctionsC::MapGeoPoint2GridPosition(double longitude, double latitude, double height,
                                                  SDI::PositionC& grid)
{
    SDI::PositionC geographic;
    geographic.SetCRS(CrsT(c_dbCommonFunctionsEllipsoidal, c_dbCommonFunctionsWgs84, c_ellipsoidalHeight));
    // Latitude goes first, the reverse of the parameter order. A NaN would carry on through the
    // arithmetic of the conversion, so a missing height is replaced before it starts.
    geographic.SetCoords(SDI::CoordinatePointC(latitude, longitude, std::isnan(height) ? 0.0 : height));
    return localGridOf(geographic, grid);
}

bool DBCommonFunctionsC::MapGridPosition2Point3D(const SDI::PositionC& grid, GMP::Point3DC& out)
{
    const CrsT& crs = grid.GetCRS();
    // This method checks the frame but does not convert; a position in another system has to go
    // through localGridOf first.
    if (crs.GetSystemKind() != c_dbCommonFunctionsGrid || crs.GetDatumKind() != c_dbCommonFunctionsLocal) {
        return false;
    }
    GMP::Point3DC mapped(localGridReference(crs.GetHeightKind()));
    // Northing is the first ordinate and easting the second: northing 5000 and easting 300 give X
    // 300 and Y 5000.
    mapped.SetX(grid.GetCoords().GetOrd2());
    mapped.SetY(grid.GetCoords().GetOrd1());
    mapped.SetZ(grid.GetCoords().GetOrd3());
    out = mapped;
    return true;
}

ODM::DbFeatureRefC DBCommonFunctionsC::CheckIfFeatureExistsRef(const StringC& name, ODM::DbDatabaseC* database, bool)
{
    TransactionManagerC transaction;
    transaction.Begin(false, true);
    ODM::DbFeatureC probe;
    // Only the id is filled in, because Find compares by the byId criterion, the same one that
    // orders the iterator.
    probe.SetFeatureId(name.c_str());
    ODM::DbFeatureSortCriterionC byId(ODM::SO_Ascending, ODM::DbFeatureC::SC_FeatureId);
    ODM::DbFeatureExtentC features(database, true);
    ODM::DbFeatureIteratorC found;
    features.SetupIterator(&byId, found);
    ODM::DbFeatureRefC feature;
    if (features.Find(found, probe, &byId, ODM::CT_Equal, nullptr)) {
        feature = found.GetElement();
    }
    transaction.Commit();
    return feature;
}

ODM::DbTechnicalPointRefC DBCommonFunctionsC::GetTechPointRefFromPoint3DC(const GMP::Point3DC& point,
                                                                          ODM::DbDatabaseC* database)
{
    const GMP::Point3DC* const points[] = {&point};
    // One point asked for gives a vector of one element, so front() is valid even when nothing was
    // found; the element is then a null reference.
    return GetTechPointRefsFromPoint3DCs(points, database).front();
}

// Element i of the result answers points[i], and stays null when no job point matches. The
// pointers must not be null. An empty span gives an empty vector, since missing starts at 0 and
// the loop never runs.
std::vector<ODM::DbTechnicalPointRefC>
DBCommonFunctionsC::GetTechPointRefsFromPoint3DCs(std::span<const GMP::Point3DC* const> points,
                                                  ODM::DbDatabaseC* database)
{
    const auto isGeographic = [](const GMP::Point3DC& point) {
        const GMP::RefCountPtrC<GMP::SpatialReferenceC> reference = point.GetSpatialReference();
        // A point without a reference, or with one of another type, is taken as a local grid
        // point.
        return reference && reference->GetType() == GMP::SpatialReferenceC::eGeographic;
    };
    std::vector<ODM::DbTechnicalPointRefC> found(points.size());
    std::size_t missing = points.size();
    TransactionManagerC transaction;
    transaction.Begin(false, true);
    ODM::DbTechnicalPointIteratorC candidates;
    ODM::DbTechnicalPointExtentC(database, true).Select(nullptr, nullptr, candidates, nullptr);
    ODM::DbTechnicalPointRefC candidate;
    // One pass over the job's points serves every point asked for; each
    // candidate is placed in a frame only when a point still looks for it.
    while (missing > 0 && candidates.Next(candidate)) {
        // Each candidate is converted at most once per frame successfully: the first point that
        // needs a frame fills its slot and later points reuse it.
        std::optional<GMP::Point3DC> places[2]; // grid, geographic
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (!found[i].IsNull()) {
                continue;
            }
            const GMP::Point3DC& point = *points[i];
            const bool geographic = isGeographic(point);
            std::optional<GMP::Point3DC>& place = places[geographic ? 1 : 0];
            if (!place) {
                GMP::Point3DC mapped;
                if (!GetPoint3dFromTechPointRef(candidate, mapped, geographic ? DATUM_GEOGRAPHIC : DATUM_LOCAL_GRID,
                                                geographic)) {
                    // Only this point is passed over; the candidate may still have a place in the
                    // other frame for another point.
                    continue;
                }
                place = mapped;
            }
            const double scale = geographic ? c_earthRadius : 1.0;
            // Meridians draw together away from the equator, so the longitude difference shrinks
            // with the cosine of latitude. A difference of 2e-10 radians is about 1.28 mm at the
            // equator but 0.64 mm at 60 degrees, where it counts as the same place.
            const double dx = (place->GetX() - point.GetX()) * scale * (geographic ? std::cos(point.GetY()) : 1.0);
            const double dy = (place->GetY() - point.GetY()) * scale;
            // Height plays no part: of two points one above the other, the first in the pass is
            // taken.
            if (std::hypot(dx, dy) < c_samePlace) {
                found[i] = candidate;
                --missing;
            }
        }
    }
    transaction.Commit();
    return found;
}

// When the position carries neither kind of height, both flags are false and the two height values
// are left as the caller had them.
void DBCommonFunctionsC::GetHeightsOfPos(const SDI::PositionC& position, double& orthometric, bool& hasOrthometric,
                                         double& ellipsoidal, bool& hasEllipsoidal)
{
    const CrsT::HeightKindT kind = position.GetCRS().GetHeightKind();
    hasOrthometric = kind == c_orthometricHeight;
    hasEllipsoidal = kind == c_ellipsoidalHeight;
    if (!hasOrthometric && !hasEllipsoidal) {
        return;
    }
    // The conversion changes its argument in place, so it works on a copy and the position's own
    // height is still read from the original.
    SDI::PositionC other(position);
    bool converted = false;
    try {
        CVT::ActiveCoordSysC system;
        converted = hasOrthometric ? system.Transform2EllipsHgt(other) : system.Transform2OrthoHgt(other);
    } catch (const CVT::ErrorC&) {
        converted = false; // the other height cannot be had
    }
    (hasOrthometric ? orthometric : ellipsoidal) = position.GetCoords().GetOrd3();
    // The height has to be stored before the flag, because hasOrthometric also tells the
    // direction. For an ellipsoidal input, setting it first would write the converted height over
    // the ellipsoidal one.
    if (converted) {
        (hasOrthometric ? ellipsoidal : orthometric) = other.GetCoords().GetOrd3();
        (hasOrthometric ? hasEllipsoidal : hasOrthometric) = true;
    }
}

} // namespace ABL
