/*
 * Models a quadratic parabola as the vertical curve between two grade lines, held as two end
 * points and the tangent angles there; the coefficients are worked out from these at each use.
 * Each Create overload turns one kind of input into ends, directions, length, PI point and
 * parameter. Stations along the curve are arc lengths, turned into abscissae by iteration, and
 * projecting a point repeats that search until the foot settles. The stream carries no PI point or
 * parameter, so a loaded element gets them from the Create() without arguments.
 */
#include "GMP_Parabola2.h"

#include "GMP_CurveSupport.h"
#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_PlaneGeometry.h"
#include "GMP_SpatialReference.h"
#include "GMP_StreamIO.h"
#include "GMP_TransformOperands.h"

#include <algorithm>
#include <cmath>

namespace GMP {

using namespace curve;

namespace {

constexpr double kArcLengthTolerance = 0.0001;
// Grades closer than this count as equal, because the parameter is the x extent divided by their
// difference and would grow without bound.
constexpr double kGradeDifference = 0.0001;
// Least size of both the parameter and the x extent in CalcGradesFromParameter, which divides by
// each of them.
constexpr double kParameterLimit = 0.0001;
// The abscissa of an arc length is found to far below a station's precision,
// so that a point and its projection name the same station.
constexpr double kInversionTolerance = 1e-9;
// Counts arc length evaluations, the first guess included, so at most 50 corrections of the
// abscissa are made.
constexpr int kInversionEvaluations = 51;
constexpr double kParabola2ProjectionStep = 0.0002;
constexpr int kParabola2ProjectionSteps = 10;
// A point this far outside the x range is before or beyond the element.
constexpr double kProjectionMargin = 1.0;

} // namespace

// NaN marks a value that is not known yet. Directions are tangent angles in radians, and their
// tangents are the grades.
struct Parabola2C::DataC {
    double fromDirection = GetQuietNAN4Double();
    double toDirection = GetQuietNAN4Double();
    double length = GetQuietNAN4Double();
    // Where the two end tangents meet. It may be empty on a usable element, since IsEmpty does not
    // look at it.
    Point3DC pi;
    // Equals 1 / (2a) for y = a u^2 + b u + c, so its sign tells the bend: positive for a sag,
    // negative for a crest.
    double parameter = GetQuietNAN4Double();
    // 1 for a curve made from grades, 2 from a parameter, 3 from a PI point and a length.
    int16_t creationKind = 0;
};

Parabola2C::Parabola2C(const RefCountPtrC<SpatialReferenceC>& reference) : m_data(std::make_unique<DataC>())
{
    m_data->pi.SetEmpty();
    if (reference) {
        (void)SetSpatialReference(reference);  // refused only without a reference
    }
}

// The copy gets a DataC of its own, so the two elements share no state. Its m_built starts out
// false, so its next Create() derives again.
Parabola2C::Parabola2C(const Parabola2C& other) : SegmentC(other), m_data(std::make_unique<DataC>(*other.m_data)) {}

// Assigns into the existing DataC instead of replacing it, so a pointer handed out by GetPIPoint
// stays valid and shows the new values.
Parabola2C& Parabola2C::operator=(const Parabola2C& other)
{
    if (this != &other) {
        SegmentC::operator=(other);
        *m_data = *other.m_data;
    }
    return *this;
}

Parabola2C::~Parabola2C() = default;

bool Parabola2C::IsEmpty() const
{
    const DataC& d = *m_data;
    return SegmentC::IsEmpty() || IsNAN(d.fromDirection) || IsNAN(d.toDirection) || IsNAN(d.length);
}

void Parabola2C::SetEmpty()
{
    SegmentC::SetEmpty();
    DataC& d = *m_data;
    d.fromDirection = d.toDirection = d.length = d.parameter = GetQuietNAN4Double();
    d.pi.SetEmpty();
    // Otherwise the next Create() could answer S_OK at once without deriving anything.
    m_built = false;
}

// The PI point takes the reference first: if it refuses, the base segment is left unchanged.
int32_t Parabola2C::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    const int32_t result = m_data->pi.SetSpatialReference(reference);
    if (Failed(result)) {
        return result;
    }
    return SegmentC::SetSpatialReference(reference);
}

// The getters for direction, grade, length and PI point answer NaN or null when the coordinate
// system does not allow computing; GetParameter returns the stored value without that test.
double Parabola2C::GetFromDir() const
{
    return CanComputeOnCoordSystem() ? m_data->fromDirection : GetQuietNAN4Double();
}

double Parabola2C::GetToDir() const
{
    return CanComputeOnCoordSystem() ? m_data->toDirection : GetQuietNAN4Double();
}

double Parabola2C::GetGradeIn() const
{
    return CanComputeOnCoordSystem() ? std::tan(m_data->fromDirection) : GetQuietNAN4Double();
}

double Parabola2C::GetGradeOut() const
{
    return CanComputeOnCoordSystem() ? std::tan(m_data->toDirection) : GetQuietNAN4Double();
}

double Parabola2C::GetLength() const
{
    return CanComputeOnCoordSystem() ? m_data->length : GetQuietNAN4Double();
}

// The pointer refers to this element's own data: do not free it or keep it past the element's
// life.
const Point3DC* Parabola2C::GetPIPoint() const
{
    return CanComputeOnCoordSystem() ? &m_data->pi : nullptr;
}

double Parabola2C::GetParameter() const
{
    return m_data->parameter;
}

// The slope runs evenly from the grade in at u = 0 to the grade out, which gives a = (out - in) /
// (2 dx). Grades -0.015 and 0.035 over dx = 100 give a = 0.05 / 200 = 0.00025 and b = -0.015. The
// x extent must not be zero.
void Parabola2C::GetQuadraticParameters(double& a, double& b, double& c) const
{
    const double gradeIn = std::tan(m_data->fromDirection);
    const double gradeOut = std::tan(m_data->toDirection);
    a = (gradeOut - gradeIn) / (2.0 * (GetToPoint()->GetX() - GetFromPoint()->GetX()));
    b = gradeIn;
    c = GetFromPoint()->GetY();
}

double Parabola2C::Slope(double u) const
{
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    GetQuadraticParameters(a, b, c);
    return 2.0 * a * u + b;
}

// c plays no part, because lifting the curve does not change its length.
int32_t Parabola2C::ArcLength(double u1, double u2, double& length) const
{
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    GetQuadraticParameters(a, b, c);
    return GMP_QuadraticArcLength(a, b, u1, u2, length, kArcLengthTolerance);
}

void Parabola2C::DeriveLength()
{
    // A length that cannot be computed leaves the element empty.
    if (Failed(ArcLength(0.0, GetToPoint()->GetX() - GetFromPoint()->GetX(), m_data->length))) {
        m_data->length = GetQuietNAN4Double();
    }
}

// Works from the end points and directions already held. m_built lets repeated calls return at
// once and is set only on full success, so a failed rebuild is tried again. The steps are tested
// against S_OK because kEqualGrades is positive and would pass a plain Failed test.
int32_t Parabola2C::Create()
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (m_built) {
        return S_OK;
    }
    DeriveLength();
    int32_t result = CalculatePI();
    if (result == S_OK) {
        result = CalcParameterFromGrades();
    }
    m_built = result == S_OK;
    return result;
}

int32_t Parabola2C::Create(const Point3DC& from, const Point3DC& to, double gradeIn, double gradeOut)
{
    int32_t result = CheckDefiningPoints({&from, &to});
    if (Failed(result)) {
        return result;
    }
    DataC& d = *m_data;
    d.fromDirection = std::atan(gradeIn);
    d.toDirection = std::atan(gradeOut);
    if (Failed(result = SetFromPoint(from)) || Failed(result = SetToPoint(to))) {
        return result;
    }
    // Length, PI point and parameter come last, since each needs both the directions and the end
    // points.
    DeriveLength();
    result = CalculatePI();
    if (result == S_OK) {
        result = CalcParameterFromGrades();
    }
    d.creationKind = 1;
    return result;
}

int32_t Parabola2C::Create(const Point3DC& from, const Point3DC& to, double parameter)
{
    int32_t result = CheckDefiningPoints({&from, &to});
    if (Failed(result)) {
        return result;
    }
    DataC& d = *m_data;
    d.parameter = parameter;
    if (Failed(result = SetFromPoint(from)) || Failed(result = SetToPoint(to))) {
        return result;
    }
    // Here the grades are the unknowns. They must be found before CalculatePI and DeriveLength,
    // which both read the directions stored by this call.
    result = CalcGradesFromParameter();
    if (result == S_OK) {
        result = CalculatePI();
    }
    d.creationKind = 2;
    DeriveLength();
    return result;
}

// p1 and p3 serve to give the two grade lines their directions; the ends of the curve itself are
// computed from the PI point and the length.
int32_t Parabola2C::Create(const Point3DC& p1, const Point3DC& pi, const Point3DC& p3, double length)
{
    int32_t result = CheckDefiningPoints({&p1, &pi, &p3});
    if (Failed(result)) {
        return result;
    }
    // Written as a negation so that a NaN abscissa is refused too.
    if (!(p1.GetX() < pi.GetX() && pi.GetX() < p3.GetX())) {
        return GMP_E_ELEMENT_INCONSISTENT;
    }
    DataC& d = *m_data;
    d.fromDirection = DirectionTo(p1, pi);
    d.toDirection = DirectionTo(pi, p3);
    d.creationKind = 3;
    (void)d.pi.SetSpatialReference(GetSpatialReference());  // never null
    d.pi.SetCoords(pi.GetX(), pi.GetY(), GetQuietNAN4Double());
    // The end tangents of a parabola with a vertical axis meet halfway between the ends in x, so
    // each end lies half the length from the PI point. For a PI point at (100, 10), grades -0.02
    // and 0.03 and a length of 80, h is 40 and the ends are (60, 10.8) and (140, 11.2).
    const double h = std::fabs(length) / 2.0;
    Point3DC end(GetSpatialReference());
    end.SetCoords(pi.GetX() - h, pi.GetY() - std::tan(d.fromDirection) * h, GetQuietNAN4Double());
    if (Failed(result = SetFromPoint(end))) {
        return result;
    }
    end.SetCoords(pi.GetX() + h, pi.GetY() + std::tan(d.toDirection) * h, GetQuietNAN4Double());
    if (Failed(result = SetToPoint(end))) {
        return result;
    }
    if ((result = CalcParameterFromGrades()) != S_OK) {
        return result;
    }
    DeriveLength();
    return S_OK;
}

int32_t Parabola2C::Create(const Point3DC& p1, const Point3DC& p2, const Point3DC& p3)
{
    int32_t result = CheckDefiningPoints({&p1, &p2, &p3});
    if (Failed(result)) {
        return result;
    }
    if (!(p1.GetX() < p2.GetX() && p2.GetX() < p3.GetX())) {
        return GMP_E_ELEMENT_INCONSISTENT;
    }
    // Moving the origin to p1 removes c and leaves y = a d^2 + b d for p2 and p3, two equations
    // for a and b. For (0, 0), (1, 1) and (2, 4), t = 2, a = (4 - 2) / 2 = 1 and b = (4 - 4) / -2
    // = 0.
    const double d2 = p2.GetX() - p1.GetX();
    const double d3 = p3.GetX() - p1.GetX();
    const double y2 = p2.GetY() - p1.GetY();
    const double y3 = p3.GetY() - p1.GetY();
    const double t = d2 * d3 * (d3 - d2);
    // After the order test this product can be zero only through rounding; the test guards the
    // divisions below.
    if (t == 0.0) {
        return E_INVALIDARG;
    }
    const double b = (y3 * d2 * d2 - y2 * d3 * d3) / (d2 * d3 * (d2 - d3));
    const double a = (y3 * d2 - y2 * d3) / t;
    DataC& d = *m_data;
    d.fromDirection = std::atan(b);
    d.toDirection = std::atan(2.0 * a * d3 + b);
    if (Failed(GMP_QuadraticArcLength(a, b, 0.0, d3, d.length, kArcLengthTolerance))) {
        d.length = GetQuietNAN4Double();
    }
    // The chain stops at the first answer other than S_OK, so points on one straight line end with
    // kEqualGrades and no new PI point.
    if ((result = SetFromPoint(p1)) == S_OK && (result = SetToPoint(p3)) == S_OK &&
        (result = CalcParameterFromGrades()) == S_OK) {
        result = CalculatePI();
    }
    return result;
}

// Intersects the tangent at the from point with the tangent at the to point. The z is cleared
// because the curve lives in x and y.
int32_t Parabola2C::CalculatePI()
{
    const DataC& d = *m_data;
    if (IsNAN(d.fromDirection) || IsNAN(d.toDirection)) {
        return E_FAIL;
    }
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    Point3DC pi(GetSpatialReference());
    const int32_t result =
        GMP_IntersectLines(pi, GetFromPoint(), d.fromDirection, GetToPoint(), d.toDirection, nullptr, nullptr);
    if (Failed(result)) {
        return result;
    }
    (void)pi.SetSpatialReference(GetSpatialReference());  // never null
    pi.SetZ(GetQuietNAN4Double());
    return SetPIPoint(pi);
}

// Replaces the stored point alone: directions, length and parameter are not adapted to it.
int32_t Parabola2C::SetPIPoint(const Point3DC& point)
{
    if (!CheckSpatialReference(point)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    m_data->pi = point;
    SetDirty(true);
    return S_OK;
}

int32_t Parabola2C::CalcParameterFromGrades()
{
    DataC& d = *m_data;
    const double difference = std::tan(d.toDirection) - std::tan(d.fromDirection);
    // The negated comparison also catches NaN grades, which get the same answer as equal ones. The
    // parameter then keeps its former value.
    if (!(std::fabs(difference) > kGradeDifference)) {
        return kEqualGrades;
    }
    d.parameter = (GetToPoint()->GetX() - GetFromPoint()->GetX()) / difference;
    return S_OK;
}

int32_t Parabola2C::CalcGradesFromParameter()
{
    DataC& d = *m_data;
    const double dx = GetToPoint()->GetX() - GetFromPoint()->GetX();
    const double dy = GetToPoint()->GetY() - GetFromPoint()->GetY();
    // A NaN parameter or extent fails these tests as well, and the directions are left alone.
    if (!(std::fabs(d.parameter) > kParameterLimit) || !(std::fabs(dx) > kParameterLimit)) {
        return GMP_E_EMPTY;
    }
    // The rise is dy = in * dx + dx^2 / (2p), solved here for the grade in; the grade out is
    // larger by dx / p. With dx = 100, dy = 1 and p = 2000, in = (1 - 2.5) / 100 = -0.015 and out
    // = -0.015 + 0.05 = 0.035.
    const double gradeIn = (dy - dx * dx / (2.0 * d.parameter)) / dx;
    d.fromDirection = std::atan(gradeIn);
    d.toDirection = std::atan((gradeIn * d.parameter + dx) / d.parameter);
    return S_OK;
}

bool Parabola2C::IsHighLowPoint(double* x, double* y, bool* isHigh) const
{
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    GetQuadraticParameters(a, b, c);
    const double gradeIn = std::tan(m_data->fromDirection);
    const double gradeOut = std::tan(m_data->toDirection);
    const double span = GetToPoint()->GetX() - GetFromPoint()->GetX();
    // Zero of the slope. Grades -0.015 and 0.035 over 100 put it at 0.015 * 100 / 0.05 = 30, a
    // sag. Equal grades divide by zero, and the infinite or NaN result fails the range test at the
    // end, so the answer is false.
    const double vertex = -gradeIn * span / (gradeOut - gradeIn);
    if (x != nullptr) {
        *x = vertex;
    }
    if (y != nullptr) {
        *y = GMP_EvalQuadratic(a, b, &c, vertex);
    }
    if (isHigh != nullptr) {
        *isHigh = gradeOut - gradeIn < 0.0;
    }
    return vertex >= 0.0 && vertex <= span;
}

double Parabola2C::GetArea() const
{
    return (!IsEmpty() && CanComputeOnCoordSystem()) ? 0.0 : GetQuietNAN4Double();
}

// Along the curve both positions are arc lengths already, so their difference is enough; along x
// they are abscissae, and the curve is integrated between them.
int32_t Parabola2C::GetLengthFromProjection(double& length, CurveProjType type, double end, double start) const
{
    switch (type) {
    case eProjAlongCurve:
        length = end - start;
        return S_OK;
    case eProjAlongX:
        return ArcLength(start, end, length);
    default:
        return E_NOTIMPL;
    }
}

int32_t Parabola2C::ComputePointAlongCurve(double station, double offset, Point3DC& point, CurveProjType type,
                                           SegmentExtension extension) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    // The extension rule comes before point is touched, so a refused station leaves the caller's
    // point as it was.
    int32_t result = IsExtensionValid(station, type, extension, kStationRule);
    if (Failed(result)) {
        return result;
    }
    (void)point.SetSpatialReference(GetSpatialReference());  // never null
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    GetQuadraticParameters(a, b, c);
    const double fromX = GetFromPoint()->GetX();
    // Along x the station is the abscissa itself, and the offset is added to the height instead of
    // being laid off square to the curve.
    if (type == eProjAlongX) {
        point.SetX(fromX + station);
        point.SetY(GMP_EvalQuadratic(a, b, &c, station) + offset);
        return S_OK;
    }
    if (type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    const DataC& d = *m_data;
    // First guess: the station's share of the length applied to the x extent, which is exact for a
    // straight grade.
    double u = (GetToPoint()->GetX() - fromX) * station / d.length;
    for (int evaluation = 1;; ++evaluation) {
        double s = 0.0;
        if (Failed(result = ArcLength(0.0, u, s))) {
            return result;
        }
        if (std::fabs(s - station) < kInversionTolerance) {
            break;
        }
        if (evaluation == kInversionEvaluations) {
            return GMP_E_NO_CONVERGENCE;
        }
        // Adds the missing arc length to the abscissa. Arc grows faster than x by the factor
        // sqrt(1 + slope^2), so the error left over is about 1 minus that factor: at a slope of
        // 0.1 some 0.5 percent, with opposite sign. The search closes in while the slope stays
        // below sqrt(3), where the factor reaches 2.
        u += station - s;
    }
    Point3DC onCurve(GetSpatialReference());
    onCurve.SetCoords(fromX + u, GMP_EvalQuadratic(a, b, &c, u), point.GetZ());
    const double theta = std::atan(2.0 * a * u + b);
    GMP_Traverse(point, &onCurve, theta, 0.0, offset);
    return S_OK;
}

int32_t Parabola2C::ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                        SegmentExtension extension, double* station, double* offset,
                                        double* direction) const
{
    int32_t result = CheckProbe(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point), point);
    if (Failed(result)) {
        return result;
    }
    (void)foot.SetSpatialReference(GetSpatialReference());  // never null
    const double fromX = GetFromPoint()->GetX();
    // Along x the foot lies straight above or below the point, so no search is needed. The station
    // handed back is still an arc length.
    if (type == eProjAlongX) {
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        GetQuadraticParameters(a, b, c);
        const double u = point.GetX() - fromX;
        const double height = GMP_EvalQuadratic(a, b, &c, u);
        foot.SetCoords(point.GetX(), height, GetQuietNAN4Double());
        if (offset != nullptr) {
            *offset = point.GetY() - height;
        }
        if (station != nullptr && Failed(result = ArcLength(0.0, u, *station))) {
            return result;
        }
        if (direction != nullptr) {
            *direction = std::atan(2.0 * a * u + b);
        }
        // Tested last, so the foot and the requested outputs are already written when the
        // extension rule refuses the point.
        return IsExtensionValid(u, eProjAlongX, extension, kStationRule);
    }
    if (type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    const bool before = point.GetX() < fromX - kProjectionMargin;
    const bool beyond = point.GetX() > GetToPoint()->GetX() + kProjectionMargin;
    // The station rule decides: a point before the start stands for station
    // -1 of a unit element, one beyond the end for station 2.
    if (Failed(result = CheckExtension(before ? -1.0 : 0.0, 1.0, extension, false)) ||
        Failed(result = CheckExtension(beyond ? 2.0 : 0.0, 1.0, extension, false))) {
        return result;
    }
    // The x distance from the start is a close first station on gentle grades; the steps below
    // make up the difference.
    double s = point.GetX() - fromX;
    double theta = 0.0;
    double r = 0.0;
    double delta = 0.0;
    // Once the steps are below the limit, one more step finishes the
    // station, so that it and the foot agree to far below the limit.
    bool settled = false;
    // The steps run on the continued curve, so that a point whose foot lies
    // near an end is not refused on the way; the foot itself must lie where
    // the extension rule allows.
    for (int count = 0;;) {
        if (Failed(result = ComputePointAlongCurve(s, 0.0, foot, eProjAlongCurve, eExtCurveBoth))) {
            return result;
        }
        theta = std::atan(Slope(foot.GetX() - fromX));
        double alpha = 0.0;
        GMP_RectToPolar(&point, &foot, &alpha, &r);
        delta = alpha - theta;
        GMP_NormalizeAngleSigned(delta);
        // The part of the distance from foot to point that runs along the tangent tells how far
        // the foot still has to move. It vanishes once the point lies square to the curve.
        const double step = std::cos(delta) * r;
        s += step;
        if (settled) {
            // What remains across the tangent is the size of the offset.
            r = std::fabs(std::sin(delta) * r);
            break;
        }
        if (++count > kParabola2ProjectionSteps) {
            return GMP_E_NO_CONVERGENCE;
        }
        settled = std::fabs(step) < kParabola2ProjectionStep;
    }
    if (Failed(result = IsExtensionValid(s, eProjAlongCurve, extension, kStationRule))) {
        return result;
    }
    if (station != nullptr) {
        *station = s;
    }
    // delta is positive for a point counter-clockwise of the tangent, and such a point gets a
    // negative offset.
    if (offset != nullptr) {
        *offset = delta > 0.0 ? -r : r;
    }
    if (direction != nullptr) {
        *direction = theta;
    }
    return S_OK;
}

// No intersection is computed and points stays untouched: once the common checks pass, the type of
// the other curve decides between E_NOTIMPL and E_INVALIDARG.
int32_t Parabola2C::Intersect(const CurveC& other, Point3DCollectionC& /*points*/, SegmentExtension /*extension*/,
                              double* /*station*/) const
{
    const int32_t result = CheckPartner(IsEmpty(), other, CanComputeOnCoordSystem(), CheckSpatialReference(other));
    if (Failed(result)) {
        return result;
    }
    const int type = other.GetGeometryType();
    return (type >= ePolyline2D && type <= eMultipointCurve) ? E_NOTIMPL : E_INVALIDARG;
}

int32_t Parabola2C::QueryNormal(double /*station*/, double /*length*/, LineC& /*normal*/,
                                SegmentExtension /*extension*/) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    return CanComputeOnCoordSystem() ? E_NOTIMPL : GMP_E_COORD_SYSTEM;
}

int32_t Parabola2C::QueryTangent(double /*station*/, double /*length*/, LineC& /*tangent*/,
                                 SegmentExtension /*extension*/) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    return CanComputeOnCoordSystem() ? E_NOTIMPL : GMP_E_COORD_SYSTEM;
}

// Checks the input but computes nothing: distance is not written even when the checks pass.
int32_t Parabola2C::GetClosestDistance(const Point3DC& point, double& /*distance*/, Dimension dimension) const
{
    const int32_t result = CheckDistanceProbe(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point),
                                              dimension, point);
    return Failed(result) ? result : E_NOTIMPL;
}

int32_t Parabola2C::GetEnvelope(EnvelopeC& envelope) const
{
    envelope.SetEmpty();
    if (IsEmpty()) {
        return E_FAIL;
    }
    const Point3DC& from = *GetFromPoint();
    const Point3DC& to = *GetToPoint();
    double yMin = std::min(from.GetY(), to.GetY());
    double yMax = std::max(from.GetY(), to.GetY());
    double vertexHeight = 0.0;
    // The ends bound the height unless the crest or sag lies between them. With grades -0.015 and
    // 0.035 over 100, starting at height 0, the vertex adds -0.225 to the ends' 0 and 1.
    if (IsHighLowPoint(nullptr, &vertexHeight, nullptr)) {
        yMin = std::min(yMin, vertexHeight);
        yMax = std::max(yMax, vertexHeight);
    }
    envelope.SetXYCoords(from.GetX(), yMin, to.GetX(), yMax);
    if (!IsNAN(from.GetZ()) && !IsNAN(to.GetZ())) {
        envelope.SetZCoords(from.GetZ(), to.GetZ());
    }
    return envelope.SetSpatialReference(GetSpatialReference());
}

int32_t Parabola2C::Move(const TranslationC& translation)
{
    if (IsEmpty()) {
        return GMP_E_EMPTY;
    }
    if (!IsLocalGrid(GetSpatialReference())) {
        return GMP_E_COORD_SYSTEM;
    }
    // Works on copies, so a failed translation leaves the element as it was. A shift keeps the
    // grades, and with them length and parameter; the PI point has to be found again.
    Point3DC points[2] = {*GetFromPoint(), *GetToPoint()};
    int32_t result = translation.Move(2, points, points);
    if (Failed(result) || Failed(result = SetFromPoint(points[0])) || Failed(result = SetToPoint(points[1]))) {
        return result;
    }
    // Grade lines that no longer meet leave no PI point; the curve is sound.
    if (CalculatePI() != S_OK) {
        m_data->pi.SetEmpty();
    }
    return S_OK;
}

int32_t Parabola2C::Rotate(const RotationC& rotation, const Point3DC* centre)
{
    if (IsEmpty()) {
        return GMP_E_EMPTY;
    }
    if (!IsRotationAboutZ(rotation) || !IsLocalGrid(GetSpatialReference())) {
        return GMP_E_COORD_SYSTEM;
    }
    int32_t result = Create();
    if (result != S_OK) {
        return result;
    }
    // A parabola turned about z generally has no vertical axis any more, so this class cannot hold
    // it exactly. The two ends and the point at half the length are turned and a new parabola is
    // fitted, which meets the turned curve at those three points.
    Point3DC points[3] = {*GetFromPoint(), Point3DC(GetSpatialReference()), *GetToPoint()};
    if (Failed(result = ComputePointAlongCurve(m_data->length / 2.0, 0.0, points[1], eProjAlongCurve, eExtNone)) ||
        Failed(result = rotation.Rotate(3, points, points, centre))) {
        return result;
    }
    // A half turn, for instance, swaps the ends in x, and the fit needs its points in increasing
    // x.
    if (points[2].GetX() <= points[0].GetX()) {
        return GMP_E_COORD_SYSTEM;
    }
    return Create(points[0], points[1], points[2]);
}

int32_t Parabola2C::Scale(const ScaleC& /*scale*/)
{
    return E_NOTIMPL;
}

int32_t Parabola2C::Transform(const TransformationC& /*transformation*/)
{
    return E_NOTIMPL;
}

int32_t Parabola2C::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    int32_t result = m_data->pi.Project(target, set);
    if (Failed(result) || Failed(result = SegmentC::Project(target, set))) {
        return result;
    }
    // The parameter is carried over unchanged, and the grades follow from it and the projected end
    // points. The parameter must therefore be known before projecting.
    return CalcGradesFromParameter();
}

uint32_t Parabola2C::GetStreamSize() const
{
    // 2 bytes for the creation kind and three doubles of 8 bytes. The sum has to follow any change
    // to the fields in Save and Load.
    return GetStreamHeaderSize() + 26;
}

int32_t Parabola2C::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    const DataC& d = *m_data;
    uint32_t stored = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, stored);
    // Load reads these fields in the same order.
    if (Failed(result) || Failed(result = WriteI16(stream, d.creationKind)) ||
        Failed(result = WriteF64(stream, d.fromDirection)) || Failed(result = WriteF64(stream, d.toDirection)) ||
        Failed(result = WriteF64(stream, d.length))) {
        return result;
    }
    if (!asNew && Failed(result = AdjustStreamPointer(stream, stored))) {
        return result;
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t Parabola2C::Load(StreamC& stream)
{
    DataC& d = *m_data;
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t stored = 0;
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, stored);
    if (Failed(result)) {
        return result;
    }
    // For a major version of 0 nothing is read here and the members keep their values.
    if (major >= 1 &&
        (Failed(result = ReadI16(stream, d.creationKind)) || Failed(result = ReadF64(stream, d.fromDirection)) ||
         Failed(result = ReadF64(stream, d.toDirection)) || Failed(result = ReadF64(stream, d.length)))) {
        return result;
    }
    // Loaded values are derived afresh by the next rebuild.
    m_built = false;
    SetDirty(false);
    return AdjustStreamPointer(stream, stored);
}

} // namespace GMP
