#pragma once
// Checks and iterations shared by the curve elements: the station range rule
// of the extension modes, the validation of a probe point, normals and
// tangents as lines, the transform preconditions and the line intersection
// of the transition curves.

#include "GMP_Curve.h"

#include <cstdint>

namespace GMP {

class LineC;
class Point3DC;
class RotationC;
class SpatialReferenceC;

namespace curve {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kHalfPi = kPi / 2.0;
// Stations may pass an element's ends by this much.
constexpr double kStationTolerance = 0.0002;
// Stands for a station that an intersection did not write.
constexpr double kNoStation = 1e50;

// The angle brought into [0, 2 pi).
double Normalized(double angle);
// Direction of the line from `from` to `to`.
double DirectionTo(const Point3DC& from, const Point3DC& to);
// A construction whose far end misses the given point by the tolerance or
// more is refused with GMP_E_ELEMENT_INCONSISTENT.
[[nodiscard]] int32_t CheckEnd(const Point3DC& computed, const Point3DC& given, double tolerance);

// The range rule of the extension modes for a station s on an element of
// extent L. The straight line treats 1 to 3 like 4 to 6; the curved elements
// answer 1 to 3 with E_NOTIMPL (straightOnes false).
[[nodiscard]] int32_t CheckExtension(double s, double extent, CurveC::SegmentExtension extension, bool straightOnes);

// The validation every projection starts with, in its order.
[[nodiscard]] int32_t CheckProbe(bool empty, bool computable, bool compatible, const Point3DC& point);
// The validation every intersection starts with, in its order.
[[nodiscard]] int32_t CheckPartner(bool empty, const CurveC& other, bool computable, bool compatible);
// The same for a closest distance, which is known in the plan only.
[[nodiscard]] int32_t CheckDistanceProbe(bool empty, bool computable, bool compatible, GeometryC::Dimension dimension,
                                         const Point3DC& point);

// Makes `out` the line of `length` from `start` in `direction`, in the
// reference given: the normals and tangents of the elements.
[[nodiscard]] int32_t SetDirectedLine(const Point3DC& start, double direction, double length,
                                      const RefCountPtrC<SpatialReferenceC>& reference, LineC& out);

// Only rotations about the vertical axis keep a plan element plane.
bool IsRotationAboutZ(const RotationC& rotation);
// Move and Rotate need a local grid (datum kind 1, system kind 3).
bool IsLocalGrid(const RefCountPtrC<SpatialReferenceC>& reference);

// Up to two intersections of a line with a transition element (clothoid or
// cubic parabola) whose tangents meet in `pi`. Start values come from the
// element's two tangent lines and its chord, taken as unbounded lines, and are
// refined by alternating projections; each point that the element and the
// line both accept under `extension` is appended. Points closer than the
// tolerance count once. The optional outputs take the smallest station of the
// points on the element and on the line.
[[nodiscard]] int32_t IntersectLineTransition(const CurveC& element, const Point3DC& pi, const LineC& line,
                                              CurveC::SegmentExtension extension, Point3DCollectionC& points,
                                              double* elementStation, double* lineStation);

} // namespace curve
} // namespace GMP
