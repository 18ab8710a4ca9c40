#pragma once
// Job helpers the survey screens share: the abstract and main points of a
// point id, a point's position, whether a point id is taken, and a job point
// or a position as a point of the map's geographic frame.
//
// Decisions of this stand-in:
// - The records are read in the calling task's active transaction, or in a
//   read transaction of their own when it has none; the job database's
//   errors (ODM::DbErrorC) reach the caller.
// - Deleted technical points count for the abstract point of an id (it
//   stays the id's record, which a new point of that id must reuse) and
//   for nothing else.
// - GetMain takes the job beside the abstract point, as GetAbstractPoint
//   does: a reference does not name the job it lies in. The main point is
//   the one the job's averaging chose among the id's points.
// - CheckIfTechPointExists looks for a point of the id whose coordinate
//   class the mask names (the technical point class filter's bits: 1 class
//   50, 2 class 15, 4 class 20, ... 128 class 45; 0 any class). Its flag is
//   passed as true by one caller and false by the others and changes
//   nothing: ids are compared exactly.
// - The map's geographic frame is WGS84 longitude (X) and latitude (Y) in
//   radians with the ellipsoidal height (Z), under the geometry library's
//   geographic reference. A WGS84 position is taken as it is; any other is
//   converted with the process's active coordinate system (the current
//   coordinate system of AppSystemInfoC); a position without coordinates,
//   or one that system cannot convert, maps to nothing (false, the point
//   unchanged).
// - GetHeightsOfPos gives the orthometric height (first) and the
//   ellipsoidal height (second) of a position: the one it carries as it is,
//   the other converted with the active coordinate system; each is marked
//   absent when it cannot be had.
// - GetPoint3dFromTechPointRef gives a job point in the frame of a datum
//   kind: 1 the local grid (X easting, Y northing, Z the height the position
//   carries), a grid position taken as it is and any other converted with
//   the active coordinate system, under a reference of its own that copies
//   the active system's target with the position's height kind (callers
//   may change it); 0 the map's geographic frame (MapTechPoint2GeoPoint).
// - MapGeoPoint2GridPosition is the way back from the geographic frame:
//   its point as a WGS84 position converted into the local grid.
// - MapGridPosition2Point3D takes a position already in the local grid (as
//   a converter left it) into that grid frame, as kind 1 above: the plane
//   computations of the applications work in the grid, where the map's
//   geographic frame would give them radians. Any other position maps to
//   nothing.
//   The flag asks for that frame whatever the position is stored in; the
//   callers pass false with kind 1 and true with kind 0, so it changes
//   nothing here. False, the point unchanged, when the point maps to
//   nothing in that frame.
// - GetTechPointRefFromPoint3DC finds the job point (not deleted) whose
//   local grid position (or, for a point of the geographic frame, its WGS84
//   position) lies within 1 mm of the point in plan; the first in the job's
//   order, null when none does. GetTechPointRefsFromPoint3DCs answers the
//   same for several points in one pass over the job's points.
// - CheckIfFeatureExistsRef finds a feature of any type by its exact id
//   (the job's feature id index); its flag changes nothing.
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"

#include <span>
#include <vector>

namespace GMP {
class Point3DC;
}

namespace ODM {
class DbDatabaseC;
}

namespace SDI {
class PositionC;
}

class StringC;

namespace ABL {

class DBCommonFunctionsC {
public:
    // The frames of GetPoint3dFromTechPointRef (its datum kind).
    static constexpr long DATUM_GEOGRAPHIC = 0;
    static constexpr long DATUM_LOCAL_GRID = 1;

    // The abstract point of `id` in `database`; null when the job has no
    // point of that id.
    [[nodiscard]] static ODM::DbAbstractPointRefC GetAbstractPoint(const StringC& id,
                                                                   ODM::DbDatabaseC* database);
    // The main technical point of `abstractPoint`; null when it has none or
    // for a null abstract point.
    [[nodiscard]] static ODM::DbTechnicalPointRefC GetMain(const ODM::DbAbstractPointRefC& abstractPoint,
                                                           ODM::DbDatabaseC* database);
    // The position of `point` into `position`; false for a null point.
    [[nodiscard]] static bool GetPosition(const ODM::DbTechnicalPointRefC& point, SDI::PositionC& position);
    // Whether `database` holds a point of `id` of a class `classMask` names.
    [[nodiscard]] static bool CheckIfTechPointExists(const StringC& id, unsigned long classMask,
                                                     ODM::DbDatabaseC* database, bool);

    // `position` or the position of `point` as a point of the geographic
    // frame; false, `geoPoint` unchanged, when it maps to nothing.
    [[nodiscard]] static bool MapPosition2GeoPoint(const SDI::PositionC& position, GMP::Point3DC& geoPoint);
    [[nodiscard]] static bool MapTechPoint2GeoPoint(const ODM::DbTechnicalPointRefC& point,
                                                    GMP::Point3DC& geoPoint);

    [[nodiscard]] static bool MapGridPosition2Point3D(const SDI::PositionC& grid, GMP::Point3DC& out);
    // A point of the geographic frame (longitude, latitude, ellipsoidal
    // height; a NaN height taken as 0) in the local grid; false, `grid`
    // unchanged, when the active system cannot place it.
    [[nodiscard]] static bool MapGeoPoint2GridPosition(double longitude, double latitude, double height,
                                                       SDI::PositionC& grid);
    [[nodiscard]] static bool GetPoint3dFromTechPointRef(const ODM::DbTechnicalPointRefC& point,
                                                         GMP::Point3DC& out, long datumKind, bool);
    [[nodiscard]] static ODM::DbFeatureRefC CheckIfFeatureExistsRef(const StringC& name, ODM::DbDatabaseC* database,
                                                                    bool);
    [[nodiscard]] static ODM::DbTechnicalPointRefC GetTechPointRefFromPoint3DC(const GMP::Point3DC& point,
                                                                              ODM::DbDatabaseC* database);
    [[nodiscard]] static std::vector<ODM::DbTechnicalPointRefC>
    GetTechPointRefsFromPoint3DCs(std::span<const GMP::Point3DC* const> points, ODM::DbDatabaseC* database);

    static void GetHeightsOfPos(const SDI::PositionC& position, double& orthometric, bool& hasOrthometric,
                                double& ellipsoidal, bool& hasEllipsoidal);
};

} // namespace ABL
