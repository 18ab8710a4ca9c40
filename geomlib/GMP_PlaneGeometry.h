#pragma once
// Plane computations shared by the curve elements. Directions run from +X
// towards +Y; a positive offset or radius lies on the (sin t, -cos t) side of
// a direction t. Points produced from scratch carry Z = NaN.

#include <cstdint>

namespace GMP {

class Point3DC;

// Polar angle of (dx, dy) in [0, 2pi); dx exactly 0 gives pi/2 for dy > 0,
// else 3pi/2.
double GMP_PolarAngle(double dx, double dy);

// Plan distance between p and q; the direction is that of the line from q to p.
double GMP_RectToPolar(const Point3DC* p, const Point3DC* q, double* direction, double* distance);
void GMP_Traverse(Point3DC& out, const Point3DC* base, const double& direction, const double& along,
                  const double& offset);
void GMP_TraverseBack(Point3DC& out, const Point3DC* base, const double& direction, const double& along,
                      const double& offset);
void GMP_StationOffset(const Point3DC& base, const double& direction, const Point3DC& point, double* station,
                       double* offset);
[[nodiscard]] int32_t GMP_PointOnLineAtX(const Point3DC& p1, const Point3DC& p2, double dx, double* y, double* toFirst,
                                         double* toSecond, Point3DC* point);
[[nodiscard]] int32_t GMP_IntersectLines(Point3DC& out, const Point3DC* p1, const double& dir1, const Point3DC* p2,
                                         const double& dir2, double* station1, double* station2);

void GMP_NormalizeAngle(double& angle);
// True when the direction x lies in the smaller angle spanned by the
// directions a and b (all in [0, 2pi)), both bounding directions included.
bool GMP_IsAngleBetween(double a, double b, double x);
void GMP_NormalizeAngleSigned(double& angle);
bool GMP_IsInQuadrant1(double angle);
bool GMP_IsInQuadrant2(double angle);
bool GMP_IsInQuadrant3(double angle);
bool GMP_IsInQuadrant4(double angle);
// 1 to 4 for the axis direction (0, pi/2, pi, 3pi/2) between two directions
// of neighbouring quadrants, else 0.
int GMP_QuadrantPair(double a, double b);
void GMP_ArcAxisCrossings(double start, double end, double radius, bool& atZero, bool& atHalfPi, bool& atPi,
                          bool& atThreeHalfPi);

[[nodiscard]] int32_t GMP_ArcFromChord(const Point3DC& p1, const Point3DC& p2, const double& radius, double* length,
                                       double* tangentDirection, double* centralAngle, Point3DC* centre, double* chordDirection,
                                       double* chordLength);
[[nodiscard]] int32_t GMP_MeanIfClose(double& mean, const double& a, const double& b, const double& limit);
[[nodiscard]] int32_t GMP_CircleYAtX(double& y, const double& x, const Point3DC* centre, const double& radius);
[[nodiscard]] int32_t GMP_CircleLengthBetweenX(double& length, double centreX, double radius, double x1, double x2);
double GMP_CircleCircumference(const double& radius);
[[nodiscard]] int32_t GMP_IntersectLineCircle(Point3DC& out1, Point3DC& out2, const Point3DC& linePoint,
                                              const double& lineDirection, const Point3DC& centre, const double& radius,
                                              const double& tolerance);
// Coincident centres give no defined intersection: GMP_E_NO_INTERSECTION.
[[nodiscard]] int32_t GMP_IntersectCircles(Point3DC& out1, Point3DC& out2, const Point3DC& centre1, const double& radius1,
                                           const Point3DC& centre2, const double& radius2);

double GMP_EvalQuadratic(double a, double b, const double* c, double x);
double GMP_ParabolaHeightAt(const double& x, const double& gradeIn, const double& gradeOut, const double& length,
                            const double& startHeight, double* grade);
double GMP_QuadraticChordLength(double a, double b, double x1, double x2, int32_t n);
bool GMP_QuadraticArcLengthSeries(double a, double b, double x, double& value, double tolerance);
// GMP_E_NO_CONVERGENCE when the chord sums still differ after the last doubling.
[[nodiscard]] int32_t GMP_QuadraticArcLength(double a, double b, double x1, double x2, double& length, double tolerance);

bool GMP_SameSign(const double& a, const double& b);
bool GMP_ExceedsLimit(const double& value, const double& limit, bool absolute);
void GMP_SwapValues(double& a, double& b);

} // namespace GMP
