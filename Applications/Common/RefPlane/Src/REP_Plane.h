#pragma once
// The reference plane: a plane of the geometry model fitted through the
// definition points of a stored plane, with two systems of its own:
// - the local plane system: the normal maps onto +Y (a point's local Y is
//   its signed offset from the plane), local X runs horizontally within the
//   plane, local Z up it; after SetOrigin the origin's foot maps onto
//   (origin X, 0, origin Z);
// - the map system: the normal maps onto +Z, and the scale (1, -1, 1)
//   mirrors the map's Y axis.
// Points are points of the job's local grid (X easting, Y northing, Z
// height), as MapGridPosition2Point3D makes them.
//
// Decisions:
// - Only the usable points of the multipoint take part in a fit: enabled
//   and with coordinates. An empty vertex is skipped whatever its enabled
//   flag says, so the fit, its point count and the figures computed from
//   it never see an empty vertex.
// - Geometry results are 32-bit signed: every failure code (0x8014xxxx) is
//   negative, success is 0.
#include "GMP_Multipoint.h"
#include "GMP_Plane.h"
#include "GMP_SpatialReference.h"
#include "GMP_TransformOperands.h"
#include "MAT_Matrix.h"

#include <cstdint>

namespace ODM {
class DbTechnicalPointRefC;
}

namespace SDI {
class PositionC;
}

class StringC;

namespace REP {

class PlaneC : public GMP::PlaneC {
public:
    PlaneC() = default;
    PlaneC(const PlaneC& other) = default;
    PlaneC& operator=(const PlaneC& other) = default;
    ~PlaneC() override = default;

    // True when a plane was fitted; otherwise the plane is empty and, with
    // `report`, the reason has been shown (61: fewer than two points, 60:
    // the points span no plane).
    bool CalcBestFit(const GMP::MultipointC* points, bool report);
    // Whether the columns (X, Y, Z) of the 3 x m matrix span a plane: two
    // points not vertically above each other, or a consecutive triple that
    // is not collinear.
    static bool CheckPointDistribution(const MAT::MatrixC& points);
    // Turns the normal away from the side point; false (the plane emptied)
    // when the side point lies within 1e-7 of the plane or has no distance.
    bool OrientBySidePoint(const GMP::Point3DC& sidePoint);
    void SetOrigin(const GMP::Point3DC& origin, double localX, double localZ);
    void CalcLocalSystems();
    void CalcSystemRotations(GMP::RotationC& a, GMP::RotationC& b, bool mapSystem) const;
    static bool CombineRotations(GMP::RotationC& a, GMP::RotationC& b);
    void SetFallbackRotations(GMP::RotationC& a, GMP::RotationC& b, bool mapSystem) const;
    // The point in the local plane system.
    void TransformToLocal(GMP::Point3DC& point) const;
    const GMP::TransformationC& GetLocalTrafo() const { return m_local; }
    const GMP::TransformationC& GetMapTrafo() const { return m_map; }
    // The normal within 1 degree of the vertical.
    bool IsHorizontal() const;
    // The normal between 89 and 91 degrees from the vertical.
    bool IsVertical() const;
    // Signed: dimension 0 positive on or above the plane, the others
    // positive on the normal's side. The base's failure codes unchanged.
    [[nodiscard]] int32_t GetClosestDistance(const GMP::Point3DC& point, double& distance,
                                             Dimension dimension) const override;

private:
    double NormalInclination() const;

    GMP::TransformationC m_local;
    GMP::TransformationC m_map;
};

// Helpers on 3 x 1 matrices.
MAT::MatrixC CrossProduct(const MAT::MatrixC& a, const MAT::MatrixC& b);
double DotProduct(const MAT::MatrixC& a, const MAT::MatrixC& b);
double VectorLength(const MAT::MatrixC& a);

// The number of enabled points with coordinates.
uint32_t UsablePointCount(const GMP::MultipointC& points);

// A 3-dimensional position into the local grid of the active coordinate
// system with an orthometric height, else an ellipsoidal one (then labelled
// height kind 2); false, the position unchanged, when that fails.
bool ConvertToLocalGrid(SDI::PositionC& position);
// The same, with the reason shown when `report` is set (tokens 63, 62, 64
// formatted with the point id).
bool ConvertPointToLocalGrid(const StringC& pointId, bool report, SDI::PositionC& position);
// A usable technical point's position, unique id and point id (left as it
// is without an abstract point); false for a null, refused (status bit 0)
// or unreadable point.
bool ReadTechnicalPoint(ODM::DbTechnicalPointRefC point, SDI::PositionC* position, StringC* pointId,
                        unsigned long* uniqueId);
// A job point read, converted (silently) and mapped into the grid frame.
bool ReadGridPoint(const ODM::DbTechnicalPointRefC& point, GMP::Point3DC& out);

} // namespace REP
