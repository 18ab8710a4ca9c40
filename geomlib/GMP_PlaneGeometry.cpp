/*
 * Plan geometry on X and Y: polar conversion, stations and offsets, intersections of lines and
 * circles, arcs, angle ranges and parabola lengths. The functions share no state; results go out
 * through references and pointers, and status codes report cases without a solution. Directions
 * are radians counter-clockwise from +X, a positive offset lies to the right of the direction, and
 * an arc of positive radius turns clockwise. GMP_RectToPolar and GMP_Traverse are the base of the
 * intersection functions, so a change to their conventions reaches those too.
 */
#include "GMP_PlaneGeometry.h"

#include "GMP_Numeric.h"
#include "GMP_Result.h"
#include "GMP_Point3D.h"

#include <cmath>
#include <utility>

namespace GMP {

namespace {

constexpr double kPlanePi = 3.14159265358979323846;
constexpr double kPlaneTwoPi = 2.0 * kPlanePi;
constexpr double kPlaneHalfPi = kPlanePi / 2.0;
constexpr double kThreeHalfPi = 3.0 * kPlanePi / 2.0;
// Shared by the angle test in Slope, the slope difference in GMP_IntersectLines and the distances
// in GMP_IntersectLineCircle; changing it shifts all three.
constexpr double kDirectionSlack = 1e-10;
constexpr double kVerticalSlope = 1e20;
constexpr double kVerticalSlopeLimit = 1e19;
constexpr double kChordSlack = 0.000001;
// The chord sums double their part count up to this many parts.
constexpr int32_t kMaxChordParts = 1 << 20;

// Both upright directions give the same large value, so two vertical lines have a slope difference
// of 0 and count as parallel. The direction is expected between 0 and two pi.
double Slope(double direction)
{
    if (std::fabs(direction - kPlaneHalfPi) < kDirectionSlack || std::fabs(direction - kThreeHalfPi) < kDirectionSlack) {
        return kVerticalSlope;
    }
    return std::tan(direction);
}

// The result has no height: NaN replaces whatever Z the point held.
void SetPlanPoint(Point3DC& point, double x, double y)
{
    point.SetCoords(x, y, GetQuietNAN4Double());
}

} // namespace

double GMP_PolarAngle(double dx, double dy)
{
    // Gives exact constants for upright directions. Two coincident points also end here and get
    // three half pi.
    if (dx == 0.0) {
        return dy > 0.0 ? kPlaneHalfPi : kThreeHalfPi;
    }
    double angle = std::atan2(dy, dx);
    // The arctangent returns values down to -pi; (1, -1) gives -pi/4, which becomes 7 pi/4.
    if (angle < 0.0) {
        angle += kPlaneTwoPi;
    }
    return angle;
}

// The direction runs from q to p, the second argument to the first, so callers must mind the
// order.
double GMP_RectToPolar(const Point3DC* p, const Point3DC* q, double* direction, double* distance)
{
    const double dx = p->GetX() - q->GetX();
    const double dy = p->GetY() - q->GetY();
    const double d = std::sqrt(dx * dx + dy * dy);
    if (direction != nullptr) {
        *direction = GMP_PolarAngle(dx, dy);
    }
    if (distance != nullptr) {
        *distance = d;
    }
    return d;
}

void GMP_Traverse(Point3DC& out, const Point3DC* base, const double& direction, const double& along,
                  const double& offset)
{
    const double c = std::cos(direction);
    const double s = std::sin(direction);
    // Both coordinates are computed before either is written, so out may be the base point itself.
    // Base (0, 0), direction 0, along 3 and offset 1 give (3, -1).
    const double x = base->GetX() + c * along + s * offset;
    const double y = base->GetY() + s * along - c * offset;
    out.SetX(x);
    out.SetY(y);
}

// Inverse of GMP_Traverse: from the point reached it finds the base, so (3, -1) with the same
// direction, along and offset leads back to (0, 0).
void GMP_TraverseBack(Point3DC& out, const Point3DC* base, const double& direction, const double& along,
                      const double& offset)
{
    const double c = std::cos(direction);
    const double s = std::sin(direction);
    const double x = base->GetX() - c * along - s * offset;
    const double y = base->GetY() - s * along + c * offset;
    out.SetX(x);
    out.SetY(y);
}

void GMP_StationOffset(const Point3DC& base, const double& direction, const Point3DC& point, double* station,
                       double* offset)
{
    double phi = 0.0;
    // Direction from the base to the point; its difference from the line's direction splits the
    // distance into station and offset. Point (3, -1) seen from (0, 0) in direction 0 has station
    // 3 and offset 1, as GMP_Traverse would take them.
    const double d = GMP_RectToPolar(&point, &base, &phi, nullptr);
    if (station != nullptr) {
        *station = d * std::cos(phi - direction);
    }
    if (offset != nullptr) {
        *offset = -d * std::sin(phi - direction);
    }
}

int32_t GMP_PointOnLineAtX(const Point3DC& p1, const Point3DC& p2, double dx, double* y, double* toFirst,
                           double* toSecond, Point3DC* point)
{
    if (p1.GetX() == p2.GetX()) {
        return GMP_E_LINE_PARALLEL_Y;
    }
    // Here dx counts from p1 and is not an absolute X: with p1 (0, 0), p2 (4, 2) and dx = 2 the
    // point is (2, 1).
    Point3DC result(p1.GetX() + dx, p1.GetY() + (p1.GetY() - p2.GetY()) / (p1.GetX() - p2.GetX()) * dx,
                    GetQuietNAN4Double());
    if (y != nullptr) {
        *y = result.GetY();
    }
    if (toFirst != nullptr) {
        *toFirst = GMP_RectToPolar(&result, &p1, nullptr, nullptr);
    }
    if (toSecond != nullptr) {
        *toSecond = GMP_RectToPolar(&p2, &result, nullptr, nullptr);
    }
    if (point != nullptr) {
        point->SetCoords(result.GetX(), result.GetY(), result.GetZ());
    }
    return S_OK;
}

int32_t GMP_IntersectLines(Point3DC& out, const Point3DC* p1, const double& dir1, const Point3DC* p2,
                           const double& dir2, double* station1, double* station2)
{
    if (p1->IsEmpty() || p2->IsEmpty()) {
        return E_UNEXPECTED;
    }
    const double t1 = Slope(dir1);
    const double t2 = Slope(dir2);
    if (std::fabs(t1 - t2) < kDirectionSlack) {
        return GMP_E_PARALLEL;
    }
    const double x1 = p1->GetX(), y1 = p1->GetY();
    const double x2 = p2->GetX(), y2 = p2->GetY();
    double x = 0.0;
    double y = 0.0;
    // With the first line vertical, X is known and Y comes from the second line. A vertical second
    // line needs no branch, because its large slope dominates the quotient and X comes out as x2.
    if (t1 > kVerticalSlopeLimit) {
        x = x1;
        y = y2 + t2 * (x1 - x2);
    } else {
        // Lines through (0, 0) with slope 1 and through (4, 0) with slope -1 give x = 4 / 2 = 2
        // and y = 2.
        x = (y2 - y1 + t1 * x1 - t2 * x2) / (t1 - t2);
        y = y1 + t1 * (x - x1);
    }
    SetPlanPoint(out, x, y);
    if (station1 != nullptr) {
        GMP_StationOffset(*p1, dir1, out, station1, nullptr);
    }
    if (station2 != nullptr) {
        GMP_StationOffset(*p2, dir2, out, station2, nullptr);
    }
    return S_OK;
}

void GMP_NormalizeAngle(double& angle)
{
    while (angle < 0.0) {
        angle += kPlaneTwoPi;
    }
    // Exactly two pi is kept and not turned into 0, so the result covers 0 to two pi with both
    // ends.
    while (angle > kPlaneTwoPi) {
        angle -= kPlaneTwoPi;
    }
}

bool GMP_IsAngleBetween(double a, double b, double x)
{
    // Counter-clockwise turn from b to a. Above pi the shorter way runs from a to b, so the two
    // change roles. Angles are expected between 0 and two pi.
    double d = a - b;
    if (d < 0.0) {
        d += kPlaneTwoPi;
    }
    if (d > kPlanePi) {
        std::swap(a, b);
    }
    // a now lies at most pi counter-clockwise of b.
    if (a < b) {
        return x <= a || x >= b;
    }
    return b <= x && x <= a;
}

void GMP_NormalizeAngleSigned(double& angle)
{
    // Both -pi and pi are left as they are, so the two forms of this direction stay distinct.
    while (angle < -kPlanePi) {
        angle += kPlaneTwoPi;
    }
    while (angle > kPlanePi) {
        angle -= kPlaneTwoPi;
    }
}

// The quadrant tests include both bounds, so an angle on an axis such as pi/2 belongs to two
// neighbours. Angle 0 is only in the first quadrant and two pi only in the fourth.
bool GMP_IsInQuadrant1(double angle)
{
    return angle >= 0.0 && angle <= kPlaneHalfPi;
}

bool GMP_IsInQuadrant2(double angle)
{
    return angle >= kPlaneHalfPi && angle <= kPlanePi;
}

bool GMP_IsInQuadrant3(double angle)
{
    return angle >= kPlanePi && angle <= kThreeHalfPi;
}

bool GMP_IsInQuadrant4(double angle)
{
    return angle >= kThreeHalfPi && angle <= kPlaneTwoPi;
}

int GMP_QuadrantPair(double a, double b)
{
    GMP_NormalizeAngle(a);
    GMP_NormalizeAngle(b);
    const auto pair = [a, b](bool (*first)(double), bool (*second)(double)) {
        return (first(a) && second(b)) || (first(b) && second(a));
    };
    // Codes 1 to 4 stand for neighbouring quadrants that meet at 0, pi/2, pi and three half pi.
    // The order decides when angles on axes fit several pairs: pi/2 and pi would suit 2 and 3, and
    // give 2. Other combinations give 0.
    if (pair(GMP_IsInQuadrant1, GMP_IsInQuadrant4)) {
        return 1;
    }
    if (pair(GMP_IsInQuadrant1, GMP_IsInQuadrant2)) {
        return 2;
    }
    if (pair(GMP_IsInQuadrant2, GMP_IsInQuadrant3)) {
        return 3;
    }
    if (pair(GMP_IsInQuadrant3, GMP_IsInQuadrant4)) {
        return 4;
    }
    return 0;
}

void GMP_ArcAxisCrossings(double start, double end, double radius, bool& atZero, bool& atHalfPi, bool& atPi,
                          bool& atThreeHalfPi)
{
    // Equal angles mean a full circle, where the sweep computed below would be 0.
    if (start == end) {
        atZero = atHalfPi = atPi = atThreeHalfPi = true;
        return;
    }
    const auto normalized = [](double angle) {
        GMP_NormalizeAngle(angle);
        return angle;
    };
    // Swept angle from start to end, clockwise for a positive radius. From pi/4 to 7 pi/4 that is
    // pi/2; axis 0 lies pi/4 after the start and is crossed, axis pi/2 lies 7 pi/4 after it and is
    // not.
    const double sweep = radius > 0.0 ? normalized(start - end) : normalized(end - start);
    const auto swept = [&](double axis) {
        return (radius > 0.0 ? normalized(start - axis) : normalized(axis - start)) <= sweep;
    };
    atZero = swept(0.0);
    atHalfPi = swept(kPlaneHalfPi);
    atPi = swept(kPlanePi);
    atThreeHalfPi = swept(kThreeHalfPi);
}

int32_t GMP_ArcFromChord(const Point3DC& p1, const Point3DC& p2, const double& radius, double* length,
                         double* tangentDirection, double* centralAngle, Point3DC* centre, double* chordDirection,
                         double* chordLength)
{
    double alpha = 0.0;
    const double c = GMP_RectToPolar(&p2, &p1, &alpha, nullptr);
    const double r = radius;
    // No circle of this radius spans the chord. Half a chord longer than the radius by less than
    // the slack still passes and becomes a half circle below.
    if (c / 2.0 >= std::fabs(r) + kChordSlack) {
        return GMP_E_RADIUS_TOO_SMALL;
    }
    double delta = 0.0;
    if (std::fabs(r) - c / 2.0 >= kChordSlack) {
        // The angle takes the sign of the radius and stays within half a turn, so the longer arc
        // over the same chord is not considered. Near the half circle the other branch avoids an
        // arcsine argument above 1.
        delta = 2.0 * std::asin(c / (2.0 * r));
    } else {
        delta = r >= 0.0 ? kPlanePi : -kPlanePi;
    }
    // Tangent at p1, not brought back into 0 to two pi. For (0, 0) to (2, 0) with radius 1.414,
    // delta is pi/2, psi pi/4 and the centre (1, -1).
    const double psi = alpha + delta / 2.0;
    if (length != nullptr) {
        *length = std::fabs(delta * r);
    }
    if (tangentDirection != nullptr) {
        *tangentDirection = psi;
    }
    if (centralAngle != nullptr) {
        *centralAngle = delta;
    }
    if (centre != nullptr) {
        SetPlanPoint(*centre, p1.GetX() + std::sin(psi) * r, p1.GetY() - std::cos(psi) * r);
    }
    if (chordDirection != nullptr) {
        *chordDirection = alpha;
    }
    if (chordLength != nullptr) {
        *chordLength = c;
    }
    return S_OK;
}

int32_t GMP_MeanIfClose(double& mean, const double& a, const double& b, const double& limit)
{
    // A difference equal to the limit is still accepted; on a mismatch the mean stays unset.
    if (std::fabs(a - b) > std::fabs(limit)) {
        return GMP_E_RADIUS_MISMATCH;
    }
    mean = (a + b) / 2.0;
    return S_OK;
}

int32_t GMP_CircleYAtX(double& y, const double& x, const Point3DC* centre, const double& radius)
{
    const double dx = x - centre->GetX();
    if (std::fabs(dx) > std::fabs(radius)) {
        return GMP_E_OUT_OF_RANGE;
    }
    const double root = std::sqrt(radius * radius - dx * dx);
    // The sign of the radius picks the half of the circle: centre (0, 0), radius -5 and x = 3 give
    // y = -4, radius 5 gives 4.
    y = radius < 0.0 ? centre->GetY() - root : centre->GetY() + root;
    return S_OK;
}

int32_t GMP_CircleLengthBetweenX(double& length, double centreX, double radius, double x1, double x2)
{
    const double c = std::fabs(radius);
    const double u1 = (x1 - centreX) / c;
    const double u2 = (x2 - centreX) / c;
    if (std::fabs(u1) > 1.0 || std::fabs(u2) > 1.0) {
        return GMP_E_NO_SOLUTION;
    }
    // The arccosine falls as X grows, so the length is positive when x1 lies left of x2. From one
    // end of the diameter to the other it is pi times the radius.
    length = c * (std::acos(u1) - std::acos(u2));
    return S_OK;
}

double GMP_CircleCircumference(const double& radius)
{
    return kPlaneTwoPi * std::fabs(radius);
}

int32_t GMP_IntersectLineCircle(Point3DC& out1, Point3DC& out2, const Point3DC& linePoint,
                                const double& lineDirection, const Point3DC& centre, const double& radius,
                                const double& tolerance)
{
    out1.SetEmpty();
    out2.SetEmpty();
    double phi = 0.0;
    const double d = GMP_RectToPolar(&centre, &linePoint, &phi, nullptr);
    // h is the signed distance of the centre from the line, t the station of its foot. Line point
    // (0, 0), direction 0, centre (5, 3) and radius 5 give h = -3, t = 5 and g = 4, so the points
    // are (1, 0) and (9, 0).
    const double h = d * std::sin(lineDirection - phi);
    const double t = d * std::cos(lineDirection - phi);
    if (std::fabs(radius) < std::fabs(h) - kDirectionSlack) {
        return GMP_E_NO_INTERSECTION;
    }
    // The slack keeps a tangent line (h equal to r up to rounding) from a
    // negative root.
    const double squared = radius * radius - (h * h - kDirectionSlack);
    // The miss test lets h exceed the radius slightly, and for larger radii its square then
    // outweighs the slack; hence the cut at 0.
    const double g = std::sqrt(squared > 0.0 ? squared : 0.0);
    GMP_Traverse(out1, &linePoint, lineDirection, t - g, 0.0);
    GMP_Traverse(out2, &linePoint, lineDirection, t + g, 0.0);
    // One result is reported for a touching line. At exact contact the slack makes g = 1e-5 and
    // the points 2e-5 apart, so they merge only under a larger tolerance.
    if (GMP_RectToPolar(&out1, &out2, nullptr, nullptr) < tolerance) {
        out2.SetEmpty();
    }
    return S_OK;
}

int32_t GMP_IntersectCircles(Point3DC& out1, Point3DC& out2, const Point3DC& centre1, const double& radius1,
                             const Point3DC& centre2, const double& radius2)
{
    const double r1 = std::fabs(radius1);
    const double r2 = std::fabs(radius2);
    out1.SetEmpty();
    out2.SetEmpty();
    double phi = 0.0;
    const double d = GMP_RectToPolar(&centre2, &centre1, &phi, nullptr);
    // Too far apart, one inside the other, or a common centre, which also covers identical
    // circles. The outputs are already empty then.
    if (r1 + r2 < d || std::fabs(r1 - r2) > d || d == 0.0) {
        return GMP_E_NO_INTERSECTION;
    }
    // Law of cosines for the angle at the first centre. Radii 3 and 4 at distance 5 give cosine
    // 0.6; with centres (0, 0) and (5, 0) the points are (1.8, -2.4) and (1.8, 2.4).
    const double gamma = std::acos((r2 * r2 - r1 * r1 - d * d) / (-2.0 * r1 * d));
    GMP_Traverse(out1, &centre1, phi - gamma, r1, 0.0);
    GMP_Traverse(out2, &centre1, phi + gamma, r1, 0.0);
    return S_OK;
}

double GMP_EvalQuadratic(double a, double b, const double* c, double x)
{
    return a * x * x + b * x + (c != nullptr ? *c : 0.0);
}

double GMP_ParabolaHeightAt(const double& x, const double& gradeIn, const double& gradeOut, const double& length,
                            const double& startHeight, double* grade)
{
    if (grade != nullptr) {
        *grade = gradeIn + (gradeOut - gradeIn) * x / length;
    }
    // Here x counts from the start of the curve, and length must not be 0. Grades 0.02 and -0.02
    // over 100 from height 10 give 10 + 1 - 0.5 = 10.5 at x = 50, where the grade is 0.
    return (gradeOut - gradeIn) / (2.0 * length) * x * x + gradeIn * x + startHeight;
}

double GMP_QuadraticChordLength(double a, double b, double x1, double x2, int32_t n)
{
    const double step = (x2 - x1) / n;
    double sum = 0.0;
    double xPrev = x1;
    double yPrev = GMP_EvalQuadratic(a, b, nullptr, x1);
    for (int32_t i = 1; i <= n; ++i) {
        // Computed from x1 each time, so rounding does not pile up over many parts. The constant
        // term is left out because it does not affect lengths.
        const double x = x1 + step * i;
        const double y = GMP_EvalQuadratic(a, b, nullptr, x);
        sum += std::sqrt((x - xPrev) * (x - xPrev) + (y - yPrev) * (y - yPrev));
        xPrev = x;
        yPrev = y;
    }
    return sum;
}

bool GMP_QuadraticArcLengthSeries(double a, double b, double x, double& value, double tolerance)
{
    const double u = 2.0 * a * x + b;
    // The series in the slope u converges only below 1; near that limit it would need very many
    // terms, so the value is left unset.
    if (std::fabs(u) > 0.999) {
        return false;
    }
    if (a == 0.0) {
        value = std::sqrt(x * x * (b * b + 1.0));
        return true;
    }
    // Integral of sqrt(1 + u * u) term by term, without the constant b / (2a). One value alone is
    // therefore no arc length; only the difference of two with the same a and b is. For a = 0.5, b
    // = 0 and x = 0.4 the first term is 0.0107, the next -0.000256.
    double term = u * u * u / (12.0 * a);
    value = x + term;
    for (int k = 1; std::fabs(term) > tolerance; ++k) {
        term = term * (0.5 - k) * (2.0 * k + 1.0) * u * u / ((k + 1.0) * (2.0 * k + 3.0));
        value += term;
    }
    return true;
}

int32_t GMP_QuadraticArcLength(double a, double b, double x1, double x2, double& length, double tolerance)
{
    // With a steep end the series would converge slowly, so chord sums are doubled until two in a
    // row agree.
    if (std::fabs(2.0 * a * x1 + b) > 0.5 || std::fabs(2.0 * a * x2 + b) > 0.5) {
        length = 0.0;
        // The start values differ by 1, so a tolerance below 1 gets at least one pass.
        double previous = 1.0;
        for (int32_t n = 4; std::fabs(previous - length) > tolerance; n *= 2) {
            if (n > kMaxChordParts) {
                return GMP_E_NO_CONVERGENCE;
            }
            previous = length;
            length = GMP_QuadraticChordLength(a, b, x1, x2, n);
        }
        return S_OK;
    }
    double v1 = 0.0;
    double v2 = 0.0;
    // The slope is linear in x, so it stays within 0.5 between the ends as well. That is well
    // inside the series' limit, and the returned flags need no check.
    GMP_QuadraticArcLengthSeries(a, b, x1, v1, tolerance);
    GMP_QuadraticArcLengthSeries(a, b, x2, v2, tolerance);
    length = v2 - v1;
    return S_OK;
}

bool GMP_SameSign(const double& a, const double& b)
{
    // Zero has no sign here, so it matches nothing, not even another zero.
    return (a < 0.0 && b < 0.0) || (a > 0.0 && b > 0.0);
}

bool GMP_ExceedsLimit(const double& value, const double& limit, bool absolute)
{
    if (IsNAN(value)) {
        return false;
    }
    // A value equal to the limit does not exceed it. With limit 3, -5 exceeds it only in absolute
    // mode.
    return (absolute ? std::fabs(value) : value) > limit;
}

void GMP_SwapValues(double& a, double& b)
{
    std::swap(a, b);
}

} // namespace GMP
