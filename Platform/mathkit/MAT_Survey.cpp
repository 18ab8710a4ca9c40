/*
 * Solves line, arc, intersection and hidden-point problems in flat northing and easting, with
 * helpers to compare positions and convert angles and distances. The plane calculations first
 * reject positions off the grid system, then work on PointT values and turn the answer back into
 * positions with planeResult. Both ways of defining an arc lead to one ArcT, so station and offset
 * have a single implementation; two of the hidden-point functions build on the intersections in
 * the same way. Outputs are assigned after the last check that can fail, so a refused calculation
 * leaves them as they were.
 */
#include "mathkit/MAT_Survey.h"

#include "mathkit/MAT_Plane.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <cmath>
#include <numbers>
#include <optional>

namespace MAT {

using namespace PLANE;

namespace {

constexpr double SURVEY_PI = std::numbers::pi;
constexpr double TURN = 2 * SURVEY_PI;

// A circular arc: centre, |radius|, direction, start bearing seen from the
// centre and sweep (0, 2*pi).
struct ArcT {
    PointT centre;
    double radius = 0;
    bool clockwise = true;
    double startBearing = 0;
    double sweep = 0;

    double signedRadius() const { return clockwise ? radius : -radius; }
    // Angle travelled from the start to the direction of p from the centre.
    double travelled(PointT p) const
    {
        const double b = bearingOf(p - centre);
        // Counted in the direction of travel and never negative: from startBearing 3*pi/2 to a
        // point at pi/2, clockwise, the difference -pi becomes pi. A point just before the start
        // therefore comes out as nearly a full turn; arcBase sorts that out.
        return normalise(clockwise ? b - startBearing : startBearing - b);
    }
    double bearingAt(double along) const
    {
        const double angle = along / radius;
        return clockwise ? startBearing + angle : startBearing - angle;
    }
};

std::optional<ArcT> arcThrough(PointT s, PointT m, PointT e, long& code)
{
    const PointT chord = e - s;
    const double side = cross(chord, m - s);
    // side over the squared chord is m's distance from the chord as a fraction of the chord's
    // length. Below 1e-12 the points count as collinear, because d below would be zero or nearly
    // so.
    if (length(chord) < SAME_POSITION_TOLERANCE || length(m - s) < SAME_POSITION_TOLERANCE ||
        length(e - m) < SAME_POSITION_TOLERANCE || std::fabs(side) < 1e-12 * dot(chord, chord)) {
        code = RC_SAME_POSITION;
        return std::nullopt;
    }
    // Circumcentre relative to s.
    const PointT b = m - s;
    // Working relative to s keeps large grid coordinates out of the squares. For s (0, 0), m (1,
    // 1), e (0, 2): d = -4, c2 = 4, b2 = 2, so rel is (0, 1) and the radius 1; side is -2, hence
    // clockwise.
    const double d = 2 * cross(chord, b);
    const double c2 = dot(chord, chord), b2 = dot(b, b);
    const PointT rel{(b.e * c2 - chord.e * b2) / d, (chord.n * b2 - b.n * c2) / d};
    ArcT arc;
    arc.centre = s + rel;
    arc.radius = length(rel);
    arc.clockwise = side < 0; // second point left of the chord: the path turns right
    arc.startBearing = bearingOf(s - arc.centre);
    // travelled reads centre, clockwise and startBearing, so these must be set first.
    arc.sweep = arc.travelled(e);
    return arc;
}

std::optional<ArcT> arcByRadius(PointT s, PointT e, double signedRadius, long& code)
{
    const PointT chord = e - s;
    const double c = length(chord);
    const double r = std::fabs(signedRadius);
    if (c < SAME_POSITION_TOLERANCE || r == 0) {
        code = RC_SAME_POSITION;
        return std::nullopt;
    }
    // The chord may exceed the diameter by one part in 1e9, so a half circle with a rounded radius
    // still passes.
    if (2 * r < c) {
        if (c - 2 * r > 1e-9 * c) {
            code = RC_NO_SOLUTION;
            return std::nullopt;
        }
    }
    // Distance from the chord's middle to the centre: radius 2 over a chord of 2 gives sqrt(4 - 1)
    // = 1.732. A radius let through just below half the chord makes the difference negative, and
    // the clamp keeps sqrt from returning NaN.
    const double h = std::sqrt(std::max(0.0, r * r - c * c / 4));
    const double chordBearing = bearingOf(chord);
    ArcT arc;
    arc.clockwise = signedRadius > 0;
    // The shorter arc has its centre on the side it curves to.
    arc.centre = 0.5 * (s + e) + (arc.clockwise ? h : -h) * right(chordBearing);
    arc.radius = r;
    arc.startBearing = bearingOf(s - arc.centre);
    // From (0, 0) to (0, 2) with radius 2 the centre is (-1.732, 1), which sees the ends at 330
    // and 30 degrees: a sweep of pi/3.
    arc.sweep = arc.travelled(e);
    if (arc.sweep == 0) {
        arc.sweep = TURN;
    }
    return arc;
}

// Station, offset and foot of p on an arc; false for p at the centre.
bool arcBase(const ArcT& arc, PointT p, double& along, double& offset, PointT& foot)
{
    const PointT radial = p - arc.centre;
    const double d = length(radial);
    // At the centre no direction is nearest, and the division by d below would break down.
    if (d < SAME_POSITION_TOLERANCE) {
        return false;
    }
    foot = arc.centre + (arc.radius / d) * radial;
    double angle = arc.travelled(p);
    // The half of the gap next to the start counts backwards. A sweep of pi/2 leaves a gap of
    // 3*pi/2 and a limit of 5*pi/4: a point at 1.9*pi becomes -0.1*pi, while one at pi stays and
    // lies beyond the end.
    if (angle > arc.sweep + (TURN - arc.sweep) / 2) {
        angle -= TURN; // nearer to the start: before it
    }
    along = angle * arc.radius;
    // On a clockwise arc the centre is to the right, so radius 10 and d 7 give offset 3;
    // counter-clockwise the same point has -3.
    offset = arc.clockwise ? arc.radius - d : d - arc.radius;
    return true;
}

PointT arcOffsetPoint(const ArcT& arc, double along, double offset, PointT& foot)
{
    // along is not held to the sweep: a negative or overlong station simply continues round the
    // circle.
    const double b = arc.bearingAt(along);
    foot = arc.centre + arc.radius * unit(b);
    // The right of travel points to the centre on a clockwise arc.
    return arc.centre + (arc.clockwise ? arc.radius - offset : arc.radius + offset) * unit(b);
}

bool allGrid(std::initializer_list<const SDI::PositionC*> positions)
{
    return std::all_of(positions.begin(), positions.end(), [](const SDI::PositionC* p) { return isGrid(*p); });
}

} // namespace

// The foot is taken on the endless line, so along may also exceed length. On the line (0, 0) to
// (10, 0), the point (4, 3) has along 4 and offset 3, east being to the right when heading north.
long CalcLineBase(SDI::PositionC& foot, double& along, double& offset, double& length, double& bearing,
                  const SDI::PositionC& start, const SDI::PositionC& end, const SDI::PositionC& point, DistanceKindT)
{
    if (!allGrid({&start, &end, &point})) {
        return RC_NOT_COMPUTABLE;
    }
    const PointT s = pointOf(start), e = pointOf(end), p = pointOf(point);
    // Qualified because the output parameter length hides the function.
    const double l = PLANE::length(e - s);
    if (l < SAME_POSITION_TOLERANCE) {
        return RC_SAME_POSITION;
    }
    const double b = bearingOf(e - s);
    const PointT u = unit(b);
    const double a = dot(p - s, u);
    const double o = dot(p - s, right(b));
    foot = planeResult(start, s + a * u);
    along = a;
    offset = o;
    length = l;
    bearing = b;
    return RC_OK;
}

long CalcLineOffset(SDI::PositionC& out, double& length, double& bearing, const SDI::PositionC& start,
                    const SDI::PositionC& end, double along, double offset, DistanceKindT)
{
    if (!allGrid({&start, &end})) {
        return RC_NOT_COMPUTABLE;
    }
    const PointT s = pointOf(start), e = pointOf(end);
    const double l = PLANE::length(e - s);
    if (l < SAME_POSITION_TOLERANCE) {
        return RC_SAME_POSITION;
    }
    const double b = bearingOf(e - s);
    // Reverses CalcLineBase: its along and offset, put in here, lead back to the point.
    out = planeResult(start, s + along * unit(b) + offset * right(b));
    length = l;
    bearing = b;
    return RC_OK;
}

long CalcArcBase(SDI::PositionC& foot, SDI::PositionC& centre, double& radius, double& along, double& offset,
                 const SDI::PositionC& start, const SDI::PositionC& second, const SDI::PositionC& end,
                 const SDI::PositionC& point, DistanceKindT)
{
    if (!allGrid({&start, &second, &end, &point})) {
        return RC_NOT_COMPUTABLE;
    }
    long code = RC_OK;
    const std::optional<ArcT> arc = arcThrough(pointOf(start), pointOf(second), pointOf(end), code);
    PointT f;
    double a = 0, o = 0;
    if (!arc || !arcBase(*arc, pointOf(point), a, o, f)) {
        // If the arc exists, arcBase refused a point at the centre; if not, code holds the
        // builder's reason.
        return arc ? RC_SAME_POSITION : code;
    }
    // A copy of start, so that writing foot cannot disturb the template for centre when both are
    // one object.
    const SDI::PositionC like(start);
    foot = planeResult(like, f);
    centre = planeResult(like, arc->centre);
    radius = arc->signedRadius();
    along = a;
    offset = o;
    return RC_OK;
}

long CalcArcBase(SDI::PositionC& foot, SDI::PositionC& centre, double& along, double& offset,
                 const SDI::PositionC& start, const SDI::PositionC& end, double signedRadius,
                 const SDI::PositionC& point, DistanceKindT)
{
    if (!allGrid({&start, &end, &point})) {
        return RC_NOT_COMPUTABLE;
    }
    long code = RC_OK;
    // Differs from the three-point form in the arc builder, which can also answer RC_NO_SOLUTION
    // for a radius too short to span the ends.
    const std::optional<ArcT> arc = arcByRadius(pointOf(start), pointOf(end), signedRadius, code);
    PointT f;
    double a = 0, o = 0;
    if (!arc || !arcBase(*arc, pointOf(point), a, o, f)) {
        return arc ? RC_SAME_POSITION : code;
    }
    const SDI::PositionC like(start);
    foot = planeResult(like, f);
    centre = planeResult(like, arc->centre);
    along = a;
    offset = o;
    return RC_OK;
}

long CalcArcOffset(SDI::PositionC& out, SDI::PositionC& centre, double& radius, const SDI::PositionC& start,
                   const SDI::PositionC& second, const SDI::PositionC& end, double along, double offset,
                   DistanceKindT)
{
    if (!allGrid({&start, &second, &end})) {
        return RC_NOT_COMPUTABLE;
    }
    long code = RC_OK;
    const std::optional<ArcT> arc = arcThrough(pointOf(start), pointOf(second), pointOf(end), code);
    if (!arc) {
        return code;
    }
    PointT foot;
    const PointT p = arcOffsetPoint(*arc, along, offset, foot);
    const SDI::PositionC like(start);
    out = planeResult(like, p);
    centre = planeResult(like, arc->centre);
    radius = arc->signedRadius();
    return RC_OK;
}

long CalcArcOffset(SDI::PositionC& out, SDI::PositionC& centre, SDI::PositionC& foot, const SDI::PositionC& start,
                   const SDI::PositionC& end, double signedRadius, double along, double offset, DistanceKindT)
{
    if (!allGrid({&start, &end})) {
        return RC_NOT_COMPUTABLE;
    }
    long code = RC_OK;
    const std::optional<ArcT> arc = arcByRadius(pointOf(start), pointOf(end), signedRadius, code);
    if (!arc) {
        return code;
    }
    PointT f;
    const PointT p = arcOffsetPoint(*arc, along, offset, f);
    const SDI::PositionC like(start);
    out = planeResult(like, p);
    centre = planeResult(like, arc->centre);
    foot = planeResult(like, f);
    return RC_OK;
}

long IntersectLineLine(SDI::PositionC& out, const SDI::PositionC& p1, const SDI::PositionC& p2, double bearing1,
                       double bearing2, double offset1, double offset2, long extension, DistanceKindT)
{
    if (!allGrid({&p1, &p2})) {
        return RC_NOT_COMPUTABLE;
    }
    const PointT q1 = pointOf(p1) + offset1 * right(bearing1);
    const PointT q2 = pointOf(p2) + offset2 * right(bearing2);
    const PointT u1 = unit(bearing1), u2 = unit(bearing2);
    // Sine of the angle between the directions; near 0 the lines are parallel and the divisions
    // below have no usable result.
    const double denominator = cross(u1, u2);
    if (std::fabs(denominator) < 1e-12) {
        return RC_NO_SOLUTION;
    }
    const double t1 = cross(q2 - q1, u2) / denominator;
    const double t2 = cross(q2 - q1, u1) / denominator;
    if (extension == 0 && (t1 < 0 || t2 < 0)) {
        return RC_NO_SOLUTION;
    }
    out = planeResult(p1, q1 + t1 * u1);
    return RC_ONE_SOLUTION;
}

long IntersectLineCircle(SDI::PositionC& out1, SDI::PositionC& out2, const SDI::PositionC& linePoint,
                         const SDI::PositionC& centre, double radius, double bearing, double offset, long extension,
                         DistanceKindT)
{
    if (!allGrid({&linePoint, &centre})) {
        return RC_NOT_COMPUTABLE;
    }
    // Written as a negation so that a NaN radius is refused too.
    if (!(radius > 0)) {
        return RC_NO_SOLUTION;
    }
    const PointT u = unit(bearing);
    const PointT q = pointOf(linePoint) + offset * right(bearing);
    const PointT w = q - pointOf(centre);
    // The line is q + t * u, and along is the t nearest to the centre. From (0, 0) heading north,
    // with centre (10, 3) and radius 5: along 10, miss -3, rest 16, half 4, so t is 6 and 14.
    const double along = -dot(w, u);
    const double miss = cross(u, w); // distance of the centre from the line
    const double rest = radius * radius - miss * miss;
    // A line that misses by no more than rounding is kept and treated as a tangent.
    if (rest < -1e-9 * radius * radius) {
        return RC_NO_SOLUTION;
    }
    const double half = rest > 0 ? std::sqrt(rest) : 0.0;
    double t[2] = {along - half, along + half};
    // The two points lie 2 * half apart; closer than the tolerance they count as one.
    int count = half < SAME_POSITION_TOLERANCE / 2 ? 1 : 2;
    if (count == 1) {
        t[0] = t[1] = along;
    }
    if (extension == 0) {
        if (t[1] < 0) {
            return RC_NO_SOLUTION;
        }
        // The ray starts inside the circle, so only the crossing ahead remains; copying it fills
        // both outputs.
        if (t[0] < 0) {
            t[0] = t[1];
            count = 1;
        }
    }
    const SDI::PositionC like(linePoint);
    out1 = planeResult(like, q + t[0] * u);
    out2 = planeResult(like, q + t[1] * u);
    return count == 2 ? RC_TWO_SOLUTIONS : RC_ONE_SOLUTION;
}

long IntersectCircleCircle(SDI::PositionC& out1, SDI::PositionC& out2, const SDI::PositionC& c1,
                           const SDI::PositionC& c2, double r1, double r2, DistanceKindT)
{
    if (!allGrid({&c1, &c2})) {
        return RC_NOT_COMPUTABLE;
    }
    const PointT a = pointOf(c1), b = pointOf(c2);
    const double d = length(b - a);
    if (d < SAME_POSITION_TOLERANCE) {
        return RC_SAME_POSITION;
    }
    const double tolerance = 1e-9 * (d + std::fabs(r1) + std::fabs(r2));
    // The circles are too far apart, or one lies inside the other. The tolerance, scaled to the
    // sizes involved, lets touching circles through despite rounding.
    if (!(r1 > 0) || !(r2 > 0) || d > r1 + r2 + tolerance || d < std::fabs(r1 - r2) - tolerance) {
        return RC_NO_SOLUTION;
    }
    // Station along c1->c2 of the line joining the solutions; h is their distance to either side.
    // With d 10, r1 6 and r2 8: x = 72 / 20 = 3.6 and h = sqrt(36 - 12.96) = 4.8. x is negative
    // when the solutions lie behind c1.
    const double x = (d * d + r1 * r1 - r2 * r2) / (2 * d);
    const double h = std::sqrt(std::max(0.0, r1 * r1 - x * x));
    const double b12 = bearingOf(b - a);
    const PointT base = a + x * unit(b12);
    const SDI::PositionC like(c1);
    const int count = h < SAME_POSITION_TOLERANCE / 2 ? 1 : 2;
    out1 = planeResult(like, base + (count == 2 ? h : 0.0) * right(b12));
    out2 = planeResult(like, base - (count == 2 ? h : 0.0) * right(b12));
    return count == 2 ? RC_TWO_SOLUTIONS : RC_ONE_SOLUTION;
}

namespace {

// The horizontal distance in metres: on the ellipsoid for ellipsoidal
// positions (their ordinates are angles), in the plane otherwise. Two
// positions the inverse cannot relate are infinitely far apart; only its
// same-position answer is a distance of 0.
double horizontalDistance(const SDI::PositionC& a, const SDI::PositionC& b)
{
    if (a.GetCRS().GetSystemKind() != SYSTEM_ELLIPSOIDAL) {
        return length(pointOf(a) - pointOf(b));
    }
    double bearing = 0.0, zenith = 0.0, slope = 0.0, horizontal = 0.0, height = 0.0;
    const long code = Inverse(bearing, zenith, slope, horizontal, height, a, b, DIST_ELLIPSOID, 0.0, 0.0, 1);
    switch (code) {
    case RC_PLANE:
    case RC_PLANE_AND_HEIGHT:
        return horizontal;
    case RC_SAME_POSITION:
        return 0.0;
    default:
        return std::numeric_limits<double>::infinity();
    }
}

} // namespace

long SamePosition(const SDI::PositionC& a, const SDI::PositionC& b, long dimension, long, double tol1, double tol2)
{
    // Ordinates can only be compared within one system and datum, so this test comes before any
    // distance.
    if (a.GetCRS().GetSystemKind() != b.GetCRS().GetSystemKind() ||
        a.GetCRS().GetDatumKind() != b.GetCRS().GetDatumKind()) {
        return RC_DIFFERENT_POSITION;
    }
    const bool plane = dimension == 1 || dimension == 3;
    const bool height = dimension == 2 || dimension == 3;
    if (!plane && !height) {
        return RC_DIFFERENT_POSITION;
    }
    // A distance of exactly tol1 still counts as the same place.
    if (plane && (a.GetNumOfDimensions() < 2 || a.GetCRS().GetSystemKind() == SYSTEM_HEIGHT_ONLY ||
                  horizontalDistance(a, b) > tol1)) {
        return RC_DIFFERENT_POSITION;
    }
    if (height && (!hasHeight(a) || !hasHeight(b) ||
                   std::fabs(a.GetCoords().GetOrd3() - b.GetCoords().GetOrd3()) > tol2)) {
        return RC_DIFFERENT_POSITION;
    }
    return RC_SAME_POSITION;
}

bool CalcAngleFromThreePoints(const SDI::PositionC& a, const SDI::PositionC& b, const SDI::PositionC& c,
                              double& angle)
{
    // Only plane coordinates make an angle; ordinates that are not numbers
    // make none either.
    if (!allGrid({&a, &b, &c})) {
        return false;
    }
    const PointT ba = pointOf(a) - pointOf(b), bc = pointOf(c) - pointOf(b);
    if (length(ba) < SAME_POSITION_TOLERANCE || length(bc) < SAME_POSITION_TOLERANCE) {
        return false;
    }
    // fabs drops the side on which c lies, which limits the result to [0, pi]. ba (1, 0) and bc
    // (0, 1) give atan2(1, 0) = pi/2. Unlike acos, atan2 stays accurate near 0 and pi.
    const double at = std::atan2(std::fabs(cross(ba, bc)), dot(ba, bc));
    // A NaN ordinate slips through the length tests, since comparisons with NaN are false, and is
    // stopped here.
    if (!std::isfinite(at)) {
        return false;
    }
    angle = at;
    return true;
}

double AdjustAngle(double& angle, double lower, double upper)
{
    const double span = upper - lower;
    // An empty or reversed range leaves the angle alone. For [-pi, pi) and 3*pi/2, shifted is
    // 5*pi/2 reduced to pi/2, giving -pi/2.
    if (span > 0) {
        double shifted = std::fmod(angle - lower, span);
        if (shifted < 0) {
            shifted += span;
        }
        // A tiny negative remainder plus span can round to span itself, which would give the
        // excluded upper bound.
        angle = lower + (shifted >= span ? 0.0 : shifted);
    }
    return angle;
}

double SwitchMathSurveyAngle(double a)
{
    // Its own inverse: east is 0 in the mathematical sense and pi/2 as a bearing, and back again.
    return normalise(SURVEY_PI / 2 - a);
}

double ConvertDist(double value, long toUnit, long fromUnit)
{
    static constexpr double metresPer[] = {1.0, 1000.0, 1609.344, 0.3048, 1200.0 / 3937.0};
    constexpr long units = static_cast<long>(std::size(metresPer));
    // Checked before indexing, because the unit codes are the positions in the table.
    if (toUnit < 0 || toUnit >= units || fromUnit < 0 || fromUnit >= units) {
        return std::nan("");
    }
    // Goes through metres: 1 mile into feet is 1609.344 / 0.3048 = 5280.
    return value * metresPer[fromUnit] / metresPer[toUnit];
}

long CalcHiddenPoint(SDI::PositionC& P, const SDI::PositionC& A, double bearing, double dist, long direction,
                     bool withHeight, double heightDiff, double instrumentHeight, double targetHeight)
{
    if (!isGrid(A)) {
        return RC_NOT_COMPUTABLE;
    }
    // P may be the same object as A, and A's height is still needed after P is written.
    const SDI::PositionC a(A);
    P = planeResult(a, pointOf(a) + dist * unit(direction == 1 ? bearing + SURVEY_PI : bearing));
    if (withHeight && hasHeight(a)) {
        // planeResult has cleared the height kind; taking over the whole reference system restores
        // it before the height is set. 100 + 1.5 + 2 - 1.8 gives 101.7.
        P.SetCRS(a.GetCRS());
        P.GetCoords().SetOrd3(a.GetCoords().GetOrd3() + instrumentHeight + heightDiff - targetHeight);
        return RC_PLANE_AND_HEIGHT;
    }
    return RC_PLANE;
}

long CalcHiddenPoint(SDI::PositionC& P, double& dAB, double& dAP, double& dBP, double& azimuthAB,
                     const SDI::PositionC& A, const SDI::PositionC& B, double bearingA, double bearingB)
{
    if (!allGrid({&A, &B})) {
        return RC_NOT_COMPUTABLE;
    }
    const PointT a = pointOf(A), b = pointOf(B);
    // Needed here because IntersectLineLine accepts rays from one point and would return that
    // point as the solution.
    if (length(b - a) < SAME_POSITION_TOLERANCE) {
        return RC_SAME_POSITION;
    }
    SDI::PositionC result(A);
    if (IntersectLineLine(result, A, B, bearingA, bearingB, 0, 0, 0, DIST_GRID) != RC_ONE_SOLUTION) {
        return RC_NO_SOLUTION;
    }
    const PointT p = pointOf(result);
    dAB = length(b - a);
    dAP = length(p - a);
    dBP = length(p - b);
    azimuthAB = bearingOf(b - a);
    P = result;
    return RC_PLANE;
}

long CalcHiddenPoint(SDI::PositionC& P, double& dAB, double& chainageA, double& chainageB, double& offset,
                     const SDI::PositionC& A, const SDI::PositionC& B, double distA, double distB, LocationT side)
{
    if (!allGrid({&A, &B})) {
        return RC_NOT_COMPUTABLE;
    }
    SDI::PositionC right1(A), left2(A);
    // Solved into local positions, so P stays unchanged when the circles do not meet.
    const long code = IntersectCircleCircle(right1, left2, A, B, distA, distB, DIST_GRID);
    if (code == RC_SAME_POSITION || code == RC_NO_SOLUTION || code == RC_NOT_COMPUTABLE) {
        return code;
    }
    const SDI::PositionC result = side == LOC_LEFT ? left2 : right1;
    const PointT a = pointOf(A), b = pointOf(B), p = pointOf(result);
    const double bab = bearingOf(b - a);
    dAB = length(b - a);
    chainageA = dot(p - a, unit(bab));
    // With |AB| 10 and distances 6 and 8, chainageA is 3.6 and chainageB -6.4, negative because P
    // lies before B; offset is 4.8 on the right, -4.8 on the left.
    chainageB = chainageA - dAB;
    offset = dot(p - a, right(bab));
    P = result;
    return RC_PLANE;
}

long CalcHiddenPoint(SDI::PositionC& P, double& dAB, double& dAP, double& dBP, const SDI::PositionC& A,
                     const SDI::PositionC& B, double chainage, double offset)
{
    if (!allGrid({&A, &B})) {
        return RC_NOT_COMPUTABLE;
    }
    const PointT a = pointOf(A), b = pointOf(B);
    if (length(b - a) < SAME_POSITION_TOLERANCE) {
        return RC_SAME_POSITION;
    }
    const double bab = bearingOf(b - a);
    // The offset turns right from A->B: chainage 3 and offset 4 put P at 5 from A.
    const PointT p = a + chainage * unit(bab) + offset * right(bab);
    dAB = length(b - a);
    dAP = length(p - a);
    dBP = length(p - b);
    P = planeResult(A, p);
    return RC_PLANE;
}

long CalcHiddenPointHeight(SDI::PositionC& P, double sigmaH, const SDI::PositionC* A, double heightDiffA,
                           double instrumentHeightA, double targetHeightA, const SDI::PositionC* B,
                           double heightDiffB, double instrumentHeightB, double targetHeightB)
{
    struct SourceT {
        const SDI::PositionC* point;
        double dh, instrument, target;
    };
    const SourceT sources[] = {{A, heightDiffA, instrumentHeightA, targetHeightA},
                               {B, heightDiffB, instrumentHeightB, targetHeightB}};
    double sum = 0, lowest = 0, highest = 0;
    int count = 0;
    const SDI::PositionC* crs = nullptr;
    for (const SourceT& s : sources) {
        if (s.point == nullptr || !hasHeight(*s.point)) {
            continue;
        }
        const double h = s.point->GetCoords().GetOrd3() + s.instrument + s.dh - s.target;
        lowest = count == 0 ? h : std::min(lowest, h);
        highest = count == 0 ? h : std::max(highest, h);
        sum += h;
        // The first point with a height, A before B, supplies the height kind.
        crs = crs != nullptr ? crs : s.point;
        ++count;
    }
    if (count == 0) {
        return RC_PLANE;
    }
    const SDI::CoordinateReferenceSystemC::HeightKindT heightKind = crs->GetCRS().GetHeightKind();
    // Only height kind and height of P change, so its plane coordinates must come from an earlier
    // calculation.
    P.GetCRS().SetHeightKind(heightKind);
    P.GetCoords().SetOrd3(sum / count);
    // The difference of two heights of equal sigma has sigma * sqrt(2), and three times that is
    // allowed. With sigmaH 0.01 the limit is 0.042: heights 100.00 and 100.05 are questionable,
    // and P holds 100.025. A single height has no spread to test.
    return highest - lowest > 3 * std::numbers::sqrt2 * sigmaH ? RC_QUESTIONABLE : RC_PLANE_AND_HEIGHT;
}

} // namespace MAT
