#pragma once
// Survey arithmetic of the applications: free functions answering `long`
// result codes, their results coming back through references.
//
// Conventions shared by every function:
// - Plane functions take local grid positions (system kind 3: ord1 northing,
//   ord2 easting, ord3 height). Angles are radians; bearings run clockwise
//   from grid north in [0, 2*pi); offsets are positive to the right of the
//   direction of travel.
// - Arcs carry a signed radius, positive for a clockwise arc (centre to the
//   right of travel).
// - A position written by a function is a copy of its first input position
//   with the new coordinates. It keeps a height only where the function
//   computes one (Traverse with height, the hidden point with heights);
//   otherwise its height kind is 0 and its height 0.
// - Inputs are copied before an output is written, so an output may be one
//   of the inputs.
// - Two positions closer than SAME_POSITION_TOLERANCE horizontally count as
//   the same place (code 14).
// - Distance kinds: 0 grid distance; 1 on the ellipsoid (Inverse with
//   compute-on 1). Inverse and Traverse on grid positions also know kind 4,
//   the distance on the ellipsoid: the grid distance over the mean scale
//   factor of the active system's projection along the line (Simpson's
//   rule over its ends and middle; CVT::MapProjectionC::GetPosScaleFactor),
//   and kind 2, the distance at the ground: that times (R + h) / R, R the
//   Gaussian radius sqrt(M N) of the system's ellipsoid at the line's
//   middle, h the mean height of the ends that have one. Traverse takes its
//   distance in the kind and goes the grid distance it stands for. Without
//   a projection the scale is 1 and R the ellipsoid's mean radius
//   (2a + b) / 3; a line the projection cannot take answers 21. The other
//   functions work in the grid for every kind.
#include "SDI_Position.h"
#include "SDI_RexaData.h"

#include <ctime>

namespace MAT {

// Result codes.
constexpr long RC_OK = 0;                 // line, arc and hidden-point success
constexpr long RC_NO_SOLUTION = 6;        // also: radius too short for the chord
constexpr long RC_ONE_SOLUTION = 7;
constexpr long RC_TWO_SOLUTIONS = 8;
constexpr long RC_HEIGHT_ONLY = 9;        // no plane position: heights only
constexpr long RC_PLANE = 10;             // plane result, no height
constexpr long RC_PLANE_AND_HEIGHT = 11;
constexpr long RC_SAME_POSITION = 14;
constexpr long RC_DIFFERENT_POSITION = 15;
// A position the caller converted into the plane failed its conversion:
// outside the projection, outside the geoid model, outside the grid file.
// The plane functions here answer none of these; their callers report them
// beside the codes above.
constexpr long RC_OUTSIDE_PROJECTION = 18;
constexpr long RC_OUTSIDE_GEOID = 19;
constexpr long RC_OUTSIDE_GRID_FILE = 20;
constexpr long RC_NOT_COMPUTABLE = 21;    // positions of a kind not computable on the asked surface
constexpr long RC_QUESTIONABLE = 24;      // hidden point: the two heights disagree

constexpr double SAME_POSITION_TOLERANCE = 0.0001; // metres

enum DistanceKindT : long { DIST_GRID = 0, DIST_ELLIPSOID = 1, DIST_GROUND = 2, DIST_REDUCED = 4 };
// Side of a line A->B.
enum LocationT : long { LOC_RIGHT = 0, LOC_LEFT = 1 };

// Bearing, zenith angle (pi/2 level), slope and horizontal distance and
// height difference from `from` to `to`. Compute-on 0: grid positions, plane
// arithmetic, the horizontal distance (and the slope distance and zenith
// angle with it) in `kind` (above), the bearing a grid bearing. Compute-on 1: WGS84 ellipsoidal positions (latitude, longitude
// in radians) or WGS84 earth-centred cartesian ones (X, Y, Z, taken at their
// latitude, longitude and ellipsoidal height), geodesic on the WGS84
// ellipsoid: the bearing is the forward azimuth, the horizontal distance the
// geodesic length. The two unnamed
// values are not used.
// Codes: 11 plane and height, 10 plane only (height outputs 0), 9 heights
// only (height difference valid), 14 same place (bearing 0, zenith pi/2),
// 21 positions not of the kind the surface needs (outputs 0, zenith pi/2).
[[nodiscard]] long Inverse(double& bearing, double& grade, double& slopeDist, double& horizDist, double& heightDiff,
             const SDI::PositionC& from, const SDI::PositionC& to, DistanceKindT kind, double, double,
             long computeOn);

// The same written into a measurement: horizontal angle = bearing,
// vertical angle = zenith angle, slope and horizontal distance, height
// difference; all 0 (vertical angle pi/2) when the code is not 10 or 11.
[[nodiscard]] long Inverse(SDI::RexaMeasDataC& meas, const SDI::PositionC& from, const SDI::PositionC& to, DistanceKindT kind,
             double, long computeOn);

// The point `horizDist` from `from` in direction `bearing`; with height, the
// result's height is from's height + heightDiff (11) when from has one.
// The distance is of `kind` (above). Codes 10/11; 14 for a zero distance
// (out equals from); 9 when from has no plane position; 21 for positions
// that are not grid positions.
[[nodiscard]] long Traverse(SDI::PositionC& out, const SDI::PositionC& from, double horizDist, double bearing, bool withHeight,
              double heightDiff, DistanceKindT kind);

// Foot of `point` on the line start->end, its station from start (negative
// before start) and signed offset, the line's length and bearing.
// 0; 14 when start and end are the same place; 21 for non-grid positions.
[[nodiscard]] long CalcLineBase(SDI::PositionC& foot, double& along, double& offset, double& length, double& bearing,
                  const SDI::PositionC& start, const SDI::PositionC& end, const SDI::PositionC& point,
                  DistanceKindT kind);
// The point at station `along` and offset `offset` of the line start->end.
[[nodiscard]] long CalcLineOffset(SDI::PositionC& out, double& length, double& bearing, const SDI::PositionC& start,
                    const SDI::PositionC& end, double along, double offset, DistanceKindT kind);

// Arcs from start through second to end (any sweep, also beyond a half
// circle), or from start to end with a signed radius (the shorter arc; a
// radius shorter than half the chord gives 6).
// CalcArcBase: foot of `point` on the circle, the arc length from start to
// the foot in the direction of travel and the signed offset (clockwise arc:
// |r| - d, counter-clockwise: d - |r|, d the distance from the centre). A
// point off the arc's sweep counts from the nearer end: stations before
// start are negative, those after end exceed the arc's length; the gap is
// split in its middle. With point = end, `along` is the arc length.
// Codes: 0; 14 for coinciding or collinear defining points or a point at
// the centre; 6 radius too short; 21 for non-grid positions.
[[nodiscard]] long CalcArcBase(SDI::PositionC& foot, SDI::PositionC& centre, double& radius, double& along, double& offset,
                 const SDI::PositionC& start, const SDI::PositionC& second, const SDI::PositionC& end,
                 const SDI::PositionC& point, DistanceKindT kind);
[[nodiscard]] long CalcArcBase(SDI::PositionC& foot, SDI::PositionC& centre, double& along, double& offset,
                 const SDI::PositionC& start, const SDI::PositionC& end, double signedRadius,
                 const SDI::PositionC& point, DistanceKindT kind);
// The point at arc length `along` from start (negative: before start) moved
// `offset` to the right of the tangent.
[[nodiscard]] long CalcArcOffset(SDI::PositionC& out, SDI::PositionC& centre, double& radius, const SDI::PositionC& start,
                   const SDI::PositionC& second, const SDI::PositionC& end, double along, double offset,
                   DistanceKindT kind);
[[nodiscard]] long CalcArcOffset(SDI::PositionC& out, SDI::PositionC& centre, SDI::PositionC& foot, const SDI::PositionC& start,
                   const SDI::PositionC& end, double signedRadius, double along, double offset, DistanceKindT kind);

// Line k runs through pk in direction bearing k, moved offset k to the
// right. Extension 0: both are rays from their points (an intersection
// behind either point is none); 1: whole lines. 7 one solution; 6 none
// (parallel, or behind a ray); 21 for non-grid positions.
[[nodiscard]] long IntersectLineLine(SDI::PositionC& out, const SDI::PositionC& p1, const SDI::PositionC& p2, double bearing1,
                       double bearing2, double offset1, double offset2, long extension, DistanceKindT kind);
// out1 is the solution met first in the direction of travel, out2 the other;
// with one solution (tangent, or one ahead on a ray) both hold it. 8, 7, 6;
// 6 also for a radius not above 0.
[[nodiscard]] long IntersectLineCircle(SDI::PositionC& out1, SDI::PositionC& out2, const SDI::PositionC& linePoint,
                         const SDI::PositionC& centre, double radius, double bearing, double offset, long extension,
                         DistanceKindT kind);
// out1 lies to the right of c1->c2, out2 to the left; a tangent point fills
// both. 8, 7, 6 (apart or one inside the other); 14 same centres.
[[nodiscard]] long IntersectCircleCircle(SDI::PositionC& out1, SDI::PositionC& out2, const SDI::PositionC& c1,
                           const SDI::PositionC& c2, double r1, double r2, DistanceKindT kind);

// 14 when the positions agree, else 15. Dimension 1: horizontally within
// tol1 metres (on the ellipsoid for ellipsoidal positions); 2: in height within tol2; 3: both. Positions of different systems,
// or without the compared part, are different. The rule is not used.
[[nodiscard]] long SamePosition(const SDI::PositionC& a, const SDI::PositionC& b, long dimension, long rule, double tol1,
                  double tol2);

// The angle at b between b->a and b->c in [0, pi]; exactly pi when b lies
// between a and c on one line. False, and `angle` untouched, when b is at a
// or c, or a position has no plane coordinates (another system, or an
// ordinate that is not a number).
[[nodiscard]] bool CalcAngleFromThreePoints(const SDI::PositionC& a, const SDI::PositionC& b, const SDI::PositionC& c,
                              double& angle);

// Brings `angle` into [lower, upper) by whole turns of (upper - lower), in
// place, and returns it.
double AdjustAngle(double& angle, double lower, double upper);
// pi/2 - a in [0, 2*pi): mathematical direction <-> survey bearing.
double SwitchMathSurveyAngle(double a);

// Distance units: 0 metre, 1 kilometre, 2 international mile, 3
// international foot, 4 US survey foot. Converts `value` given in
// `fromUnit` into `toUnit` (callers pass metres: ConvertDist(m, unit, 0));
// NaN for an unknown unit.
double ConvertDist(double value, long toUnit, long fromUnit);

// Meridian convergence of the active coordinate system's projection at pos
// (WGS84 or local ellipsoidal, or local grid): grid azimuth = true azimuth
// - gamma. False when the active system has no projection or pos cannot be
// converted into it.
[[nodiscard]] bool CalcMeridianConvergence(const SDI::PositionC& pos, double& gamma);

// True azimuth of the sun, clockwise from north in [0, 2*pi), seen from pos
// (WGS84 ellipsoidal, or any position the active system converts) now (the
// computer's clock). 0 success; 21 when pos cannot be brought to WGS84.
[[nodiscard]] long CalcWGS84SunAzimuth(double& azimuth, const SDI::PositionC& pos);
// The same for latitude and longitude (radians) at a moment of UTC.
double SunAzimuth(double latitude, double longitude, std::time_t utc);

// Hidden points.
// From A by bearing and distance (direction 0 forward, 1 backward); with
// height: H = H_A + instrumentHeight + heightDiff - targetHeight.
[[nodiscard]] long CalcHiddenPoint(SDI::PositionC& P, const SDI::PositionC& A, double bearing, double dist, long direction,
                     bool withHeight, double heightDiff, double instrumentHeight, double targetHeight);
// Intersection of the rays from A and from B; outputs |AB|, |AP|, |BP| and
// the bearing A->B. 10; 6 rays do not meet; 14 A and B the same place.
[[nodiscard]] long CalcHiddenPoint(SDI::PositionC& P, double& dAB, double& dAP, double& dBP, double& azimuthAB,
                     const SDI::PositionC& A, const SDI::PositionC& B, double bearingA, double bearingB);
// Distances from A and from B, the solution on `side` of A->B; outputs |AB|,
// P's station from A and from B along A->B and its offset. 10; 6 circles do
// not meet; 14 A and B the same place.
[[nodiscard]] long CalcHiddenPoint(SDI::PositionC& P, double& dAB, double& chainageA, double& chainageB, double& offset,
                     const SDI::PositionC& A, const SDI::PositionC& B, double distA, double distB, LocationT side);
// Station and offset on the line A->B; outputs |AB|, |AP|, |BP|.
[[nodiscard]] long CalcHiddenPoint(SDI::PositionC& P, double& dAB, double& dAP, double& dBP, const SDI::PositionC& A,
                     const SDI::PositionC& B, double chainage, double offset);
// P's height from the auxiliary points given (null: not used) that have a
// height: H = H_X + instrumentHeight + heightDiff - targetHeight, the mean
// of both when both give one. 11 with a height; 10 without any; 24 when the
// two differ by more than 3 * sqrt(2) * sigmaH (P then holds their mean).
[[nodiscard]] long CalcHiddenPointHeight(SDI::PositionC& P, double sigmaH, const SDI::PositionC* A, double heightDiffA,
                           double instrumentHeightA, double targetHeightA, const SDI::PositionC* B,
                           double heightDiffB, double instrumentHeightB, double targetHeightB);

} // namespace MAT
