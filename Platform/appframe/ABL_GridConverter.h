#pragma once
// Brings WGS84 positions into a local grid laid at a start point, so that
// the stake-out and reference screens compute in metres: northing, easting
// and the height the position carries.
//
// Decisions of this stand-in:
// - While the conversion library has an active coordinate system with a
//   projection (the job's system made current), the grid is that system's:
//   positions land in the grid the job's local grid points are kept in, so
//   that a measured position and a design point of the job are differenced
//   in one grid. The system in force when Initialize runs is kept.
// - Without such a system the local grid of a start point is a transverse
//   Mercator projection on the WGS84 ellipsoid with its origin at the point
//   (scale 1, no false easting or northing, zone 6 degrees wide), without
//   datum shift.
// - Either way its positions are of system kind 3 (grid) in datum kind 1
//   (local), the local grid the job database's averaging uses as well.
// - The start is a geometry point of ellipsoidal coordinates (X longitude,
//   Y latitude, radians; a geographic frame, or an unknown frame of that
//   kind) or a WGS84 ellipsoidal position; anything else, or an empty
//   point, leaves the converter as it was and answers false. A point of a
//   projection (a job's grid point), of an unknown grid frame (a local
//   site grid, even near its origin) or one whose coordinates cannot be a
//   latitude and longitude is no start of a grid of its own: it starts the
//   converter only on the active system's grid, which does not depend on
//   the start.
// - Convert answers whether the position is in the grid afterwards: a
//   local grid position already is (unchanged); a WGS84 ellipsoidal or
//   cartesian position is converted, keeping its height and height kind;
//   before Initialize, for other positions or a failed conversion the
//   position stays as it was and the answer is false.
// - Copies convert alike and independently.
#include "CVT_Converter.h"
#include "CVT_TransformationSet.h"

#include <optional>

namespace GMP {
class Point3DC;
}

namespace SDI {
class PositionC;
}

namespace ABL {

class GridConverterC {
public:
    GridConverterC() = default;

    [[nodiscard]] bool Initialize(const GMP::Point3DC& start);
    [[nodiscard]] bool Initialize(const SDI::PositionC& start);
    [[nodiscard]] bool IsInitialized() const { return m_initialized; }
    [[nodiscard]] bool Convert(SDI::PositionC& position);
    // The local grid's ellipsoid and projection; empty before Initialize.
    [[nodiscard]] const CVT::TransformationSetC& GetTransformationSet() const { return m_set; }

private:
    struct GeographicStartT {
        double latitude;
        double longitude;
    };
    // Lays the active system's grid, else the local grid of a geographic
    // start; false without either.
    bool layAt(const std::optional<GeographicStartT>& start);

    CVT::TransformationSetC m_set;
    CVT::ConverterC m_converter;
    bool m_initialized = false;
};

} // namespace ABL
