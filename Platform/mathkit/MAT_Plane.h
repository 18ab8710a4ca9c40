#pragma once
// Plane helpers shared by the survey functions (northing, easting).
#include "SDI_Position.h"

#include <cmath>
#include <numbers>

namespace MAT::PLANE {

// The coordinate system and datum kinds the survey functions tell apart.
constexpr SDI::CoordinateReferenceSystemC::CoordSystemKindT SYSTEM_CARTESIAN{1};
constexpr SDI::CoordinateReferenceSystemC::CoordSystemKindT SYSTEM_ELLIPSOIDAL{2};
constexpr SDI::CoordinateReferenceSystemC::CoordSystemKindT SYSTEM_GRID{3};
constexpr SDI::CoordinateReferenceSystemC::CoordSystemKindT SYSTEM_HEIGHT_ONLY{4};
constexpr SDI::CoordinateReferenceSystemC::GeodeticDatumKindT DATUM_WGS84{0};
constexpr SDI::CoordinateReferenceSystemC::GeodeticDatumKindT DATUM_LOCAL{1};

struct PointT {
    double n = 0;
    double e = 0;
};

inline PointT operator+(PointT a, PointT b) { return {a.n + b.n, a.e + b.e}; }
inline PointT operator-(PointT a, PointT b) { return {a.n - b.n, a.e - b.e}; }
inline PointT operator*(double s, PointT a) { return {s * a.n, s * a.e}; }
inline double dot(PointT a, PointT b) { return a.n * b.n + a.e * b.e; }
// Positive when b points to the right of a.
inline double cross(PointT a, PointT b) { return a.n * b.e - a.e * b.n; }
inline double length(PointT a) { return std::hypot(a.n, a.e); }
// The unit vector of a bearing, and the one to its right.
inline PointT unit(double bearing) { return {std::cos(bearing), std::sin(bearing)}; }
inline PointT right(double bearing) { return unit(bearing + std::numbers::pi / 2); }
// [0, 2*pi).
double normalise(double angle);
inline double bearingOf(PointT v) { return normalise(std::atan2(v.e, v.n)); }

inline PointT pointOf(const SDI::PositionC& p) { return {p.GetCoords().GetOrd1(), p.GetCoords().GetOrd2()}; }
bool isGrid(const SDI::PositionC& p);
bool hasHeight(const SDI::PositionC& p);
// A copy of `like` at `at` without height.
SDI::PositionC planeResult(const SDI::PositionC& like, PointT at);

} // namespace MAT::PLANE
