/*
 * Shapes a transition curve as the cubic y = c x^3, which starts straight and tightens along its
 * length. The Build methods solve for c and the end abscissae from radii and arc length, then
 * place the cubic by a frame whose origin is the phantom point. Entries run away from that origin
 * and exits towards it, so one solution serves both. Queries turn a station into an abscissa and
 * read point, direction and radius from the cubic, so the frame must be built before they are
 * called.
 */
#include "GMP_Parabola3.h"

#include "GMP_CurveSupport.h"
#include "GMP_Envelope.h"
#include "GMP_Line.h"
#include "GMP_Numeric.h"
#include "GMP_PlaneGeometry.h"
#include "GMP_Point3DCollection.h"
#include "GMP_SpatialReference.h"
#include "GMP_StreamIO.h"
#include "GMP_TransformOperands.h"

#include <algorithm>
#include <cmath>

namespace GMP {

using namespace curve;

namespace {

// Arc length tolerance for full transitions built from both end points; the other builds use
// kBasicSolver.
constexpr double kDefinitionSolver = 0.0001;
constexpr double kParabola3DefinitionEnd = 0.002;
constexpr double kBasicSolver = 0.0002;
constexpr int kSolverPasses = 100;
constexpr int kAbscissaEvaluations = 20;
// Stations are turned into abscissae to far below a station's precision, so
// that a point, its direction and its projection name the same station.
constexpr double kAbscissaTolerance = 1e-9;
// Compared with a difference of radii, not of abscissae.
constexpr double kRadiusSearch = 0.0001;
// Reported near the origin of the cubic, where the true radius is infinite.
constexpr double kParabola3StraightRadius = 1e10;
// A flatter cubic is treated as having no usable radius.
constexpr double kMinimumCoefficient = 1e-10;
constexpr int kParabola3ProjectionSteps = 30;
constexpr double kParabola3ProjectionStep = 0.00002;
// Ends the undamped steps in ProjectPointToCurve; kFinishSteps ends them when the step stays above
// this.
constexpr double kFinishStep = 1e-11;
constexpr int kFinishSteps = 5;
const double kSqrt3 = std::sqrt(3.0);

// Replaces the sign of value whatever it was, since in the Build methods the sign depends on kind
// and turning sense.
double Signed(double value, bool negative)
{
    return negative ? -std::fabs(value) : std::fabs(value);
}

// The coefficient of the cubic whose radius at abscissa x is r: sigma, the
// sine of the tangent angle there, is the smallest root of
// sigma^3 - sigma + x / (2r) = 0.
int32_t CalcCubicCoefficient(double radius, double x, double& c)
{
    // With tan(theta) = 3 c x^2 the radius of y = c x^3 becomes x / (2 sigma (1 - sigma^2)), which
    // gives the equation above. For r = 300 and x = 60 its constant term is 0.1, sigma about
    // 0.1010 and c about 9.40e-6, a little more than the rough 1 / (6 r x) = 9.26e-6. x must not
    // be zero, as c is found by dividing by x^2.
    const double r = std::fabs(radius);
    x = std::fabs(x);
    const double t = -0.75 * kSqrt3 * x / r;
    // No cubic has so small a radius so far out: the root is lost once x exceeds 4 / (3 sqrt(3)),
    // about 0.77, of the radius.
    if (t < -1.0) {
        return GMP_E_ELEMENT_INCONSISTENT;
    }
    // Trigonometric solution for three real roots. Adding 4 pi picks the one that goes to 0 with x
    // and reaches at most 1 / sqrt(3). The tangent angle thus stays within about 35.3 degrees, the
    // stretch on which the radius still falls along the curve.
    const double sigma = 2.0 / kSqrt3 * std::cos((std::acos(t) + 4.0 * kPi) / 3.0);
    c = std::tan(std::asin(sigma)) / (3.0 * x * x);
    return S_OK;
}

// Abscissa at which the cubic of coefficient c has the radius r: a walk
// from x = 1 until the radius passes r, then halving of the last step.
int32_t FindCubicAbscissa(double radius, double c, double& x)
{
    const double r = std::fabs(radius);
    // Wider steps for larger radii. With 100 steps the walk gets as far as x = 1001, 751 or 501.
    const double h = r >= 300.0 ? 10.0 : (r >= 200.0 ? 7.5 : 5.0);
    double atX = 0.0;
    // The difference is positive where the cubic is tighter than r and negative where it is
    // flatter.
    auto diffAt = [&](double at, double& diff) {
        const int32_t result = CalcCubicRadius(c, at, atX);
        diff = r - atX;
        return result;
    };
    double lo = 1.0;
    double diffLo = 0.0;
    int32_t result = diffAt(lo, diffLo);
    if (Failed(result)) {
        return result;
    }
    double hi = lo;
    double diffHi = diffLo;
    // For c = 9.40e-6 and r = 300 the walk meets a radius of about 350 at x = 51 and about 295 at
    // x = 61, so the abscissa near 60 lies between them.
    for (int pass = 0;; ++pass) {
        if (std::fabs(diffHi) <= kRadiusSearch) {
            x = hi;
            return S_OK;
        }
        // On the first pass lo and hi are the same point, so there is no interval to test yet.
        if (pass > 0 && !GMP_SameSign(diffLo, diffHi)) {
            break;
        }
        if (pass == kSolverPasses) {
            return GMP_E_NO_CONVERGENCE;
        }
        lo = hi;
        diffLo = diffHi;
        hi += h;
        if (Failed(result = diffAt(hi, diffHi))) {
            return result;
        }
    }
    for (int pass = 0; pass < kSolverPasses; ++pass) {
        // The middle replaces the end whose sign it shares, so diffLo keeps the right sign for lo
        // although its value is not updated.
        x = (lo + hi) / 2.0;
        double diff = 0.0;
        if (Failed(result = diffAt(x, diff))) {
            return result;
        }
        if (std::fabs(diff) <= kRadiusSearch) {
            return S_OK;
        }
        (GMP_SameSign(diff, diffLo) ? lo : hi) = x;
    }
    return GMP_E_NO_CONVERGENCE;
}

// End abscissa and coefficient of a full transition reaching |radius| after
// the arc length `length`.
int32_t SolveFullCubic(double radius, double length, double& xEnd, double& c, double tolerance)
{
    // The arc length is the first guess, slightly too far out. Each pass corrects x by the missing
    // length and finds c again, so the radius condition holds for each x tried and only the length
    // is iterated. For radius 300 and length 60 the first arc is about 60.062, which moves x to
    // 59.938.
    double x = length;
    int32_t result = CalcCubicCoefficient(radius, x, c);
    if (Failed(result)) {
        return result;
    }
    for (int pass = 0; pass < kSolverPasses; ++pass) {
        const double d = CalcCubicLength(x, c);
        if (std::fabs(d - length) < tolerance) {
            xEnd = x;
            return S_OK;
        }
        x += length - d;
        if (Failed(result = CalcCubicCoefficient(radius, x, c))) {
            return result;
        }
    }
    return GMP_E_NO_CONVERGENCE;
}

// Start abscissa of a partial transition: the distance from the straight of
// a clothoid with the same radii and length, scaled by an empirical divisor.
double EstimatePartialStart(double larger, double smaller, double length)
{
    // Radii 500 and 300 over a length of 100 give f = 2, e = 300 * 100 / 200 = 150 and a start at
    // 150 / 1.44, about 104. Equal radii make the result infinite, and CalcCubicCoefficient then
    // refuses it.
    const double f = (larger - smaller) / length;
    const double e = smaller * length / (larger - smaller);
    double g = 1.0;
    if (f <= 2.7) {
        g = 1.44;
    } else if (f <= 6.8) {
        g = (6.8 - f) / 1.107 + 1.17;
    } else if (f <= 22.0) {
        g = (22.0 - f) / 2.128 + 1.03;
    }
    return e / g;
}

// Abscissae of the larger (xa) and the smaller radius (xb) and the
// coefficient of a partial transition of arc length `length`.
int32_t SolvePartialCubic(double radiusA, double radiusB, double length, double& xa, double& xb, double& c,
                          double tolerance)
{
    // Sorted by size without sign, so the order in which the caller hands over the radii does not
    // matter.
    const double larger = std::max(std::fabs(radiusA), std::fabs(radiusB));
    const double smaller = std::min(std::fabs(radiusA), std::fabs(radiusB));
    xa = EstimatePartialStart(larger, smaller, length);
    int32_t result = CalcCubicCoefficient(larger, xa, c);
    if (Failed(result)) {
        return result;
    }
    c *= 1.1;
    if (Failed(result = FindCubicAbscissa(smaller, c, xb))) {
        return result;
    }
    for (int pass = 0; pass < kSolverPasses; ++pass) {
        const double d = CalcCubicLength(xb, c) - CalcCubicLength(xa, c);
        if (std::fabs(d - length) < tolerance) {
            return S_OK;
        }
        // xb takes up the missing length, c is then set so that xb has the smaller radius, and xa
        // is searched for the larger radius on that same c. The order matters, as each step uses
        // the result of the one before.
        xb += length - d;
        if (Failed(result = CalcCubicCoefficient(smaller, xb, c)) ||
            Failed(result = FindCubicAbscissa(larger, c, xa))) {
            return result;
        }
    }
    return GMP_E_NO_CONVERGENCE;
}

} // namespace

// Integral of sqrt(1 + 9 c^2 x^4) from 0 to x, as a series in w = (c x^2)^2 cut off after the
// fifth power. The series converges for 3 c x^2 below 1, a tangent under 45 degrees, and is most
// accurate well inside that. The sign of c does not matter, and a negative x gives a negative
// length.
double CalcCubicLength(double x, double c)
{
    const double cx2 = c * x * x;
    const double w = cx2 * cx2;
    return x * (1.0 + w * (0.9 + w * (-1.125 + w * (3.504807692 + w * (-15.07582721 + w * 76.88671875)))));
}

int32_t CalcCubicAbscissa(double s, double c, double tolerance, double& x)
{
    // Starts just below s, since an arc is longer than its abscissa, then scales x by wanted over
    // actual length. For s = 0 the test succeeds at once with x = 0, ahead of a division by zero
    // length.
    x = 0.998 * s;
    for (int evaluation = 0; evaluation < kAbscissaEvaluations; ++evaluation) {
        const double length = CalcCubicLength(x, c);
        if (!(std::fabs(length - s) > tolerance)) {
            return S_OK;
        }
        x = s * x / length;
    }
    return GMP_E_NO_CONVERGENCE;
}

// Curvature formula (1 + y'^2)^1.5 / |y''| for y = c x^3. For c = 9.40e-6 and x = 60 it gives
// 1.0155 / 0.003385, about 300. The result has no sign; CalcDirectionAtDist adds it.
int32_t CalcCubicRadius(double c, double x, double& radius)
{
    c = std::fabs(c);
    if (c < kMinimumCoefficient) {
        return GMP_E_ELEMENT_INCONSISTENT;
    }
    if (std::fabs(x) < 0.0001) {
        radius = kParabola3StraightRadius;
        return S_OK;
    }
    const double t = 3.0 * c * x * x;
    radius = std::pow(1.0 + t * t, 1.5) / (6.0 * c * std::fabs(x));
    return S_OK;
}

// The frame of the cubic: its origin is the phantom point.
struct Parabola3C::DataC {
    // Direction in which the x axis of the cubic leaves the phantom point, towards the tighter
    // end. For an exit this is against the direction of travel.
    double frameDirection = GetQuietNAN4Double();
    // Arc length along the cubic from its origin to the end of larger radius; zero for a full
    // transition.
    double startLength = GetQuietNAN4Double();
    // Its sign gives the side to which the cubic bends and is used for ordinates. The plain
    // coefficient is its absolute value, used for lengths, radii and angles.
    double signedCoefficient = GetQuietNAN4Double();
    double coefficient = GetQuietNAN4Double();
};

Parabola3C::Parabola3C(const RefCountPtrC<SpatialReferenceC>& reference) : m_data(std::make_unique<DataC>())
{
    if (reference) {
        (void)SetSpatialReference(reference);  // refused only without a reference
    }
}

Parabola3C::Parabola3C(const Parabola3C& other)
    : TransitionCurveC(other), m_data(std::make_unique<DataC>(*other.m_data))
{
}

Parabola3C& Parabola3C::operator=(const Parabola3C& other)
{
    if (this != &other) {
        TransitionCurveC::operator=(other);
        *m_data = *other.m_data;
    }
    return *this;
}

Parabola3C::~Parabola3C() = default;

int32_t Parabola3C::AbscissaAt(double station, double& x) const
{
    const DataC& d = *m_data;
    // The solvers measure from the origin of the cubic, while a station counts from the start of
    // the element. With a start length of 40 and a length of 100, station 30 lies at 70 on an
    // entry and at 40 + 100 - 30 = 110 on an exit.
    const double s = m_def.IsExit() ? d.startLength + m_def.length - station : d.startLength + station;
    return CalcCubicAbscissa(s, d.coefficient, kAbscissaTolerance, x);
}

int32_t Parabola3C::CalcDirectionAtDist(double& direction, double station, double* radius) const
{
    const DataC& d = *m_data;
    if (IsNAN(d.startLength) || IsNAN(d.coefficient) || IsNAN(d.signedCoefficient) || IsNAN(d.frameDirection) ||
        IsNAN(m_def.length)) {
        return E_FAIL;
    }
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (m_def.kind > ePartialExit) {
        return E_NOTIMPL;
    }
    double x = 0.0;
    int32_t result = AbscissaAt(station, x);
    if (Failed(result)) {
        return result;
    }
    // Angle of the tangent against the frame's axis. A positive signed coefficient bends
    // clockwise, which lowers the direction. An exit is travelled towards the origin, hence the
    // half turn added below.
    double theta = std::fabs(std::atan(3.0 * d.coefficient * x * x));
    if (d.signedCoefficient > 0.0) {
        theta = -theta;
    }
    direction = Normalized(d.frameDirection + theta + (m_def.IsExit() ? kPi : 0.0));
    if (radius != nullptr) {
        if (Failed(result = CalcCubicRadius(d.coefficient, x, *radius))) {
            return result;
        }
        // The sign follows the turning sense, also at a straight end.
        if (!m_def.clockwise) {
            *radius = -*radius;
        }
    }
    return S_OK;
}

int32_t Parabola3C::CalcSpiral(double station, double offset, Point3DC& point) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    const DataC& d = *m_data;
    if (m_def.kind > ePartialExit) {
        return E_NOTIMPL;
    }
    double x = 0.0;
    int32_t result = AbscissaAt(station, x);
    if (Failed(result)) {
        return result;
    }
    Point3DC onCurve(GetSpatialReference());
    // The point on the cubic comes first, x along the frame's axis and c x^3 across it. The offset
    // is then laid off square to the tangent, whose direction already holds the half turn of an
    // exit, so its side is taken looking along the travel.
    GMP_Traverse(onCurve, &m_def.phantom, d.frameDirection, x, d.signedCoefficient * x * x * x);
    double direction = 0.0;
    if (Failed(result = CalcDirectionAtDist(direction, station, nullptr))) {
        return result;
    }
    GMP_Traverse(point, &onCurve, direction, 0.0, offset);
    return S_OK;
}

int32_t Parabola3C::CreateEntry(Point3DC from, double fromDirection, double fromRadius, double toRadius,
                                double length, bool clockwise)
{
    return CreateFromStart(from, fromDirection, fromRadius, toRadius, length, clockwise, ePartialEntry);
}

// NaN stands for the radius at the straight end, which a full transition leaves open.
int32_t Parabola3C::CreateEntry(Point3DC from, double fromDirection, double radius, double length, bool clockwise)
{
    return CreateFromStart(from, fromDirection, GetQuietNAN4Double(), radius, length, clockwise, eFullEntry);
}

int32_t Parabola3C::CreateExit(Point3DC from, double fromDirection, double radius, double length, bool clockwise)
{
    return CreateFromStart(from, fromDirection, radius, GetQuietNAN4Double(), length, clockwise, eFullExit);
}

int32_t Parabola3C::CreateExit(Point3DC from, double fromDirection, double fromRadius, double toRadius,
                               double length, bool clockwise)
{
    return CreateFromStart(from, fromDirection, fromRadius, toRadius, length, clockwise, ePartialExit);
}

// For elements given by both end points: the direction is derived from the chord, and the solved
// curve is compared with the given far point.
int32_t Parabola3C::BuildFromCoords()
{
    switch (m_def.kind) {
    case eFullEntry:
        return BuildFullEntryFromCoordsAndRadius(kDefinitionSolver, kParabola3DefinitionEnd);
    case eFullExit:
        return BuildFullExitFromCoordsAndRadius(kDefinitionSolver, kParabola3DefinitionEnd);
    case ePartialEntry:
    case ePartialExit:
        return BuildPartialFromCoordsAndRadius(kParabola3DefinitionEnd);
    }
    return E_NOTIMPL;
}

// For elements given by start point and direction: the to point is a result here, so there is no
// far end to compare.
int32_t Parabola3C::BuildFromStart()
{
    switch (m_def.kind) {
    case eFullEntry:
        return BuildFullEntryBasic();
    case eFullExit:
        return BuildFullExitBasic();
    case ePartialEntry:
    case ePartialExit:
        return BuildPartialBasic();
    }
    return E_NOTIMPL;
}

int32_t Parabola3C::BuildFullEntryFromCoordsAndRadius(double solverTolerance, double endTolerance)
{
    DataC& d = *m_data;
    const double chord = DirectionTo(*GetFromPoint(), *GetToPoint());
    double xEnd = 0.0;
    double c = 0.0;
    // The solver's own error is replaced by GMP_E_NO_SOLUTION here, while the partial build passes
    // it on.
    if (Failed(SolveFullCubic(m_def.toRadius, m_def.length, xEnd, c, solverTolerance))) {
        return GMP_E_NO_SOLUTION;
    }
    const bool counter = m_def.toRadius < 0.0;
    c = Signed(c, counter);
    const double yEnd = Signed(c * xEnd * xEnd * xEnd, counter);
    // The chord leaves the start tangent by atan(yEnd / xEnd). A clockwise curve falls to the
    // right of its tangent, so the angle is added to the chord direction, and subtracted for a
    // counter-clockwise curve.
    const double theta = Signed(std::atan(yEnd / xEnd), counter);
    m_def.fromDirection = Normalized(chord + theta);
    d.startLength = 0.0;
    d.frameDirection = m_def.fromDirection;
    m_def.phantom = *GetFromPoint();
    d.signedCoefficient = c;
    d.coefficient = std::fabs(c);
    int32_t result = DeriveEnds(false);
    if (Failed(result)) {
        return result;
    }
    // Radius and length already fix how long the chord is, while its direction was taken from the
    // given points. A miss here means those points are too close together or too far apart for
    // that radius and length.
    Point3DC end(GetSpatialReference());
    GMP_Traverse(end, &m_def.phantom, d.frameDirection, xEnd, yEnd);
    return CheckEnd(end, *GetToPoint(), endTolerance);
}

int32_t Parabola3C::BuildFullExitFromCoordsAndRadius(double solverTolerance, double endTolerance)
{
    DataC& d = *m_data;
    const double chord = DirectionTo(*GetFromPoint(), *GetToPoint());
    double xEnd = 0.0;
    double c = 0.0;
    if (Failed(SolveFullCubic(m_def.fromRadius, m_def.length, xEnd, c, solverTolerance))) {
        return GMP_E_NO_SOLUTION;
    }
    // Seen from the straight end the exit turns the other way.
    c = Signed(c, m_def.fromRadius < 0.0);
    // The travel ends on the straight and has by then turned further than the chord: a clockwise
    // exit finishes to the right of it, so its angle is negative.
    const double theta = Signed(std::atan(std::fabs(c * xEnd * xEnd * xEnd) / xEnd), m_def.fromRadius > 0.0);
    m_def.toDirection = Normalized(chord + theta);
    d.startLength = 0.0;
    // The frame sits at the to point and looks back along the element.
    d.frameDirection = Normalized(m_def.toDirection + kPi);
    m_def.phantom = *GetToPoint();
    d.signedCoefficient = -c;
    d.coefficient = std::fabs(c);
    int32_t result = DeriveEnds(true);
    if (Failed(result)) {
        return result;
    }
    const double yEnd = d.signedCoefficient * xEnd * xEnd * xEnd;
    Point3DC start(GetSpatialReference());
    // In this frame the from point is the far end, so it is the one to compare.
    GMP_Traverse(start, &m_def.phantom, d.frameDirection, xEnd, yEnd);
    return CheckEnd(start, *GetFromPoint(), endTolerance);
}

int32_t Parabola3C::BuildPartialFromCoordsAndRadius(double endTolerance)
{
    DataC& d = *m_data;
    // Opposite signs would mean turning both ways, which the part of the cubic on one side of its
    // origin cannot do.
    if (!GMP_SameSign(m_def.fromRadius, m_def.toRadius)) {
        return GMP_E_RADII_SIGNS;
    }
    double xa = 0.0;
    double xb = 0.0;
    double c = 0.0;
    int32_t result = SolvePartialCubic(m_def.toRadius, m_def.fromRadius, m_def.length, xa, xb, c, kBasicSolver);
    if (Failed(result)) {
        return result;
    }
    d.startLength = CalcCubicLength(xa, c);
    const double chord = DirectionTo(*GetFromPoint(), *GetToPoint());
    // The curve bends towards the positive-offset side for a clockwise
    // entry, and for a counter-clockwise exit seen from its larger radius.
    const bool entry = !m_def.IsExit();
    const bool negative = entry ? m_def.toRadius < 0.0 : m_def.toRadius > 0.0;
    c = Signed(c, negative);
    const double ya = c * xa * xa * xa;
    const double yb = c * xb * xb * xb;
    // The chord joins two points of the cubic away from its origin, so its angle against the frame
    // is that of the secant from xa to xb, not of a tangent.
    const double theta = Signed(std::atan((ya - yb) / (xa - xb)), negative);
    d.frameDirection = Normalized(chord + theta + (entry ? 0.0 : kPi));
    (void)m_def.phantom.SetSpatialReference(GetSpatialReference());  // never null
    // Walks back to the origin of the cubic from the end of larger radius, which is the start of
    // an entry and the end of an exit.
    GMP_TraverseBack(m_def.phantom, entry ? GetFromPoint() : GetToPoint(), d.frameDirection, xa, ya);
    m_def.phantom.SetZ(GetQuietNAN4Double());
    d.signedCoefficient = c;
    d.coefficient = std::fabs(c);
    if (Failed(result = DeriveEnds(true))) {
        return result;
    }
    // The far end must come out on the given point.
    Point3DC end(GetSpatialReference());
    GMP_Traverse(end, &m_def.phantom, d.frameDirection, xb, yb);
    return CheckEnd(end, entry ? *GetToPoint() : *GetFromPoint(), endTolerance);
}

int32_t Parabola3C::BuildFullEntryBasic()
{
    DataC& d = *m_data;
    double xEnd = 0.0;
    double c = 0.0;
    int32_t result = SolveFullCubic(m_def.toRadius, m_def.length, xEnd, c, kBasicSolver);
    if (Failed(result)) {
        return result;
    }
    c = Signed(c, m_def.toRadius < 0.0);
    Point3DC to(*GetFromPoint());
    // The frame starts at the from point along the given direction, so the end lies xEnd along it
    // and c xEnd^3 across it.
    GMP_Traverse(to, GetFromPoint(), m_def.fromDirection, xEnd, c * xEnd * xEnd * xEnd);
    if (Failed(result = SetToPoint(to))) {
        return result;
    }
    d.startLength = 0.0;
    d.frameDirection = m_def.fromDirection;
    m_def.phantom = *GetFromPoint();
    d.signedCoefficient = c;
    d.coefficient = std::fabs(c);
    return DeriveEnds(false);
}

int32_t Parabola3C::BuildFullExitBasic()
{
    DataC& d = *m_data;
    double xEnd = 0.0;
    double c = 0.0;
    int32_t result = SolveFullCubic(m_def.fromRadius, m_def.length, xEnd, c, kBasicSolver);
    if (Failed(result)) {
        return result;
    }
    const bool negative = m_def.fromRadius > 0.0;
    c = Signed(c, negative);
    // Angle between the tangent at the start, where the radius is reached, and the straight at the
    // end; for radius 300 and length 60 about 5.8 degrees. Turning the reversed start direction by
    // it gives the frame's axis.
    const double theta = Signed(std::atan(3.0 * c * xEnd * xEnd), negative);
    d.frameDirection = Normalized(m_def.fromDirection + kPi + theta);
    Point3DC to(*GetFromPoint());
    // The start is the far end of the cubic, so going back by its coordinates leads to the origin,
    // which is the new to point.
    GMP_TraverseBack(to, GetFromPoint(), d.frameDirection, xEnd, c * xEnd * xEnd * xEnd);
    if (Failed(result = SetToPoint(to))) {
        return result;
    }
    // Must follow SetToPoint, as the phantom point of a full exit is the to point just computed.
    m_def.phantom = *GetToPoint();
    d.startLength = 0.0;
    d.signedCoefficient = c;
    d.coefficient = std::fabs(c);
    return DeriveEnds(false);
}

int32_t Parabola3C::BuildPartialBasic()
{
    DataC& d = *m_data;
    if (!GMP_SameSign(m_def.fromRadius, m_def.toRadius)) {
        return GMP_E_RADII_SIGNS;
    }
    double xa = 0.0;
    double xb = 0.0;
    double c = 0.0;
    int32_t result = SolvePartialCubic(m_def.toRadius, m_def.fromRadius, m_def.length, xa, xb, c, kBasicSolver);
    if (Failed(result)) {
        return result;
    }
    d.startLength = CalcCubicLength(xa, c);
    // An entry starts at the larger radius (xa), an exit at the smaller (xb).
    const bool entry = !m_def.IsExit();
    const double xStart = entry ? xa : xb;
    const double xEnd = entry ? xb : xa;
    const bool negative = entry ? m_def.toRadius < 0.0 : m_def.toRadius > 0.0;
    c = Signed(c, negative);
    // The tangent at the start is known here instead of the chord, so the angle comes from the
    // slope 3 c x^2 at xStart.
    const double theta = Signed(std::atan(3.0 * c * xStart * xStart), negative);
    d.frameDirection = Normalized(m_def.fromDirection + theta + (entry ? 0.0 : kPi));
    (void)m_def.phantom.SetSpatialReference(GetSpatialReference());  // never null
    // The phantom point has to be placed first, because the to point is laid off from it on the
    // same cubic.
    GMP_TraverseBack(m_def.phantom, GetFromPoint(), d.frameDirection, xStart, c * xStart * xStart * xStart);
    m_def.phantom.SetZ(GetQuietNAN4Double());
    Point3DC to(*GetFromPoint());
    GMP_Traverse(to, &m_def.phantom, d.frameDirection, xEnd, c * xEnd * xEnd * xEnd);
    if (Failed(result = SetToPoint(to))) {
        return result;
    }
    d.signedCoefficient = c;
    d.coefficient = std::fabs(c);
    return DeriveEnds(true);
}

// ------------------------------------------------------------ curve queries

int32_t Parabola3C::ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                        SegmentExtension extension, double* station, double* offset,
                                        double* direction) const
{
    int32_t result = CheckProbe(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point), point);
    if (Failed(result)) {
        return result;
    }
    (void)foot.SetSpatialReference(GetSpatialReference());  // never null
    if (Failed(result = Derive())) {
        return result;
    }
    if (type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    double a0 = 0.0;
    double a1 = 0.0;
    // Distances along the two end tangents: a0 counts from the start and a1 from the end, so a
    // point beside the element usually has a positive a0 and a negative a1.
    GMP_StationOffset(*GetFromPoint(), m_def.fromDirection, point, &a0, nullptr);
    GMP_StationOffset(*GetToPoint(), m_def.toDirection, point, &a1, nullptr);
    // A point before the start is refused where the start may not be
    // extended, one beyond the end where the end may not: the station rule
    // decides, with such a point standing for station -1 or 2 of a unit
    // element.
    if (Failed(result = CheckExtension(a0 < -kStationTolerance ? -1.0 : 0.0, 1.0, extension, false)) ||
        Failed(result = CheckExtension(a1 > kStationTolerance ? 2.0 : 0.0, 1.0, extension, false))) {
        return result;
    }
    // Divides the length in the ratio of the two distances: a0 = 30 and a1 = -70 on a length of
    // 101 give 30.3. Equal values would divide by zero, so a0 itself is taken.
    double s = a0 == a1 ? a0 : a0 * m_def.length / (a0 - a1);
    double reference = 0.0;
    double theta = 0.0;
    double r = 0.0;
    double delta = 0.0;
    // Once the damped steps have settled, a few undamped steps finish the
    // station, so that it and the foot agree to far below the step limit.
    bool settled = false;
    int finishing = 0;
    // The steps run on the continued curve, so that a point whose foot lies
    // near an end is not refused on the way; the foot itself must lie where
    // the extension rule allows.
    for (int count = 0;;) {
        if (Failed(result = ComputePointAlongCurve(s, 0.0, foot, eProjAlongCurve, eExtCurveBoth)) ||
            Failed(result = ComputeTangentDir(s, eProjAlongCurve, eExtCurveBoth, theta))) {
            return result;
        }
        double beta = 0.0;
        GMP_RectToPolar(&point, &foot, &beta, &r);
        delta = beta - theta;
        GMP_NormalizeAngleSigned(delta);
        double step = std::cos(delta) * r;
        if (settled) {
            s += step;
            if (std::fabs(step) < kFinishStep || ++finishing == kFinishSteps) {
                r = std::fabs(std::sin(delta) * r);
                break;
            }
            continue;
        }
        if (count == 0) {
            // The first step is taken undamped and leaves the station estimate as reference; later
            // passes leave their damped step.
            reference = s;
        } else {
            // The further the step is from the reference, the more it is shortened, but the clamp
            // keeps the change between a factor of about 0.71 and 1.41. A zero reference gives the
            // divisor 1 and leaves the step alone.
            const double q = reference != 0.0 ? std::fabs((step - reference) / reference) : 1.0;
            step /= std::clamp(q, 0.707, 1.414);
            reference = step;
        }
        s += step;
        if (++count > kParabola3ProjectionSteps) {
            return GMP_E_NO_CONVERGENCE;
        }
        settled = std::fabs(step) < kParabola3ProjectionStep;
    }
    // The search was free to run past the ends, so the extension rule is applied to the station
    // found.
    if (Failed(result = IsExtensionValid(s, eProjAlongCurve, extension, kStationRule))) {
        return result;
    }
    if (station != nullptr) {
        *station = s;
    }
    // A point counter-clockwise of the tangent gets a negative offset.
    if (offset != nullptr) {
        *offset = delta > 0.0 ? -r : r;
    }
    if (direction != nullptr) {
        *direction = theta;
    }
    return S_OK;
}

int32_t Parabola3C::ExtremePoint(int crossing, Point3DC& extreme) const
{
    // The element reaches furthest out where its tangent runs along the axis
    // it turns across: there atan(3 c x^2) is the angle between the frame
    // and that axis.
    const DataC& d = *m_data;
    // crossing counts axis directions in quarter turns: 1 stands for direction 0, 2 for 90
    // degrees. The half turn of an exit is taken out, since the frame looks against the travel.
    double g = (crossing - 1) * kHalfPi - d.frameDirection - (m_def.IsExit() ? kPi : 0.0);
    GMP_NormalizeAngleSigned(g);
    // Solves tan|g| = 3 c x^2 for x. With c = 9.40e-6 and |g| = 0.1 this is sqrt(0.10033 /
    // 2.82e-5), about 59.6. The caller has to choose a crossing that lies on the element: x is not
    // compared with the ends, and an angle beyond a quarter turn would put a negative number under
    // the root.
    const double x = std::sqrt(std::tan(std::fabs(g)) / (3.0 * d.coefficient));
    GMP_Traverse(extreme, &m_def.phantom, d.frameDirection, x, d.signedCoefficient * x * x * x);
    return S_OK;
}

} // namespace GMP
