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

constexpr double kRadiusSet = 0.0001;
constexpr double kMinimumLength = 0.0001;
constexpr double kDefinitionSolver = 0.0001;
constexpr double kDefinitionEnd = 0.002;
constexpr double kBasicSolver = 0.0002;
constexpr int kSolverPasses = 100;
constexpr int kAbscissaEvaluations = 20;
// Stations are turned into abscissae to far below a station's precision, so
// that a point, its direction and its projection name the same station.
constexpr double kAbscissaTolerance = 1e-9;
constexpr double kRadiusSearch = 0.0001;
constexpr double kStraightRadius = 1e10;
constexpr double kMinimumCoefficient = 1e-10;
constexpr int kProjectionSteps = 30;
constexpr double kProjectionStep = 0.00002;
constexpr double kFinishStep = 1e-11;
constexpr int kFinishSteps = 5;
const double kSqrt3 = std::sqrt(3.0);

bool IsRadiusSet(double radius)
{
    return !IsNAN(radius) && std::fabs(radius) > kRadiusSet;
}

double Normalized(double angle)
{
    GMP_NormalizeAngle(angle);
    return angle;
}

double DirectionTo(const Point3DC& from, const Point3DC& to)
{
    double direction = 0.0;
    GMP_RectToPolar(&to, &from, &direction, nullptr);
    return direction;
}

double Signed(double value, bool negative)
{
    return negative ? -std::fabs(value) : std::fabs(value);
}

// The coefficient of the cubic whose radius at abscissa x is r: sigma, the
// sine of the tangent angle there, is the smallest root of
// sigma^3 - sigma + x / (2r) = 0.
int32_t CalcCubicCoefficient(double radius, double x, double& c)
{
    const double r = std::fabs(radius);
    x = std::fabs(x);
    const double t = -0.75 * kSqrt3 * x / r;
    if (t < -1.0) {
        return GMP_E_ELEMENT_INCONSISTENT;
    }
    const double sigma = 2.0 / kSqrt3 * std::cos((std::acos(t) + 4.0 * kPi) / 3.0);
    c = std::tan(std::asin(sigma)) / (3.0 * x * x);
    return S_OK;
}

// Abscissa at which the cubic of coefficient c has the radius r: a walk
// from x = 1 until the radius passes r, then halving of the last step.
int32_t FindCubicAbscissa(double radius, double c, double& x)
{
    const double r = std::fabs(radius);
    const double h = r >= 300.0 ? 10.0 : (r >= 200.0 ? 7.5 : 5.0);
    double atX = 0.0;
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
    for (int pass = 0;; ++pass) {
        if (std::fabs(diffHi) <= kRadiusSearch) {
            x = hi;
            return S_OK;
        }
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
        xb += length - d;
        if (Failed(result = CalcCubicCoefficient(smaller, xb, c)) ||
            Failed(result = FindCubicAbscissa(larger, c, xa))) {
            return result;
        }
    }
    return GMP_E_NO_CONVERGENCE;
}

} // namespace

double CalcCubicLength(double x, double c)
{
    const double cx2 = c * x * x;
    const double w = cx2 * cx2;
    return x * (1.0 + w * (0.9 + w * (-1.125 + w * (3.504807692 + w * (-15.07582721 + w * 76.88671875)))));
}

int32_t CalcCubicAbscissa(double s, double c, double tolerance, double& x)
{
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

int32_t CalcCubicRadius(double c, double x, double& radius)
{
    c = std::fabs(c);
    if (c < kMinimumCoefficient) {
        return GMP_E_ELEMENT_INCONSISTENT;
    }
    if (std::fabs(x) < 0.0001) {
        radius = kStraightRadius;
        return S_OK;
    }
    const double t = 3.0 * c * x * x;
    radius = std::pow(1.0 + t * t, 1.5) / (6.0 * c * std::fabs(x));
    return S_OK;
}

struct Parabola3C::DataC {
    Point3DC pi;
    Point3DC phantom;
    double frameDirection = GetQuietNAN4Double();
    double startLength = GetQuietNAN4Double();
    double signedCoefficient = GetQuietNAN4Double();
    double length = GetQuietNAN4Double();
    double fromRadius = GetQuietNAN4Double();
    double toRadius = GetQuietNAN4Double();
    double fromDirection = GetQuietNAN4Double();
    double toDirection = GetQuietNAN4Double();
    bool clockwise = true;
    SpirType kind = eFullEntry;
    double coefficient = GetQuietNAN4Double();
    int16_t creationKind = 0;

    bool IsExit() const { return kind == eFullExit || kind == ePartialExit; }
};

Parabola3C::Parabola3C(const RefCountPtrC<SpatialReferenceC>& reference) : m_data(std::make_unique<DataC>())
{
    m_data->pi.SetEmpty();
    m_data->phantom.SetEmpty();
    if (reference) {
        SetSpatialReference(reference);
    }
}

Parabola3C::Parabola3C(const Parabola3C& other) : SegmentC(other), m_data(std::make_unique<DataC>(*other.m_data)) {}

Parabola3C& Parabola3C::operator=(const Parabola3C& other)
{
    if (this != &other) {
        SegmentC::operator=(other);
        *m_data = *other.m_data;
    }
    return *this;
}

Parabola3C::~Parabola3C() = default;

bool Parabola3C::IsEmpty() const
{
    const DataC& d = *m_data;
    return SegmentC::IsEmpty() || IsNAN(d.fromDirection) || IsNAN(d.toDirection) ||
           (IsNAN(d.fromRadius) && IsNAN(d.toRadius)) || IsNAN(d.length);
}

void Parabola3C::SetEmpty()
{
    SegmentC::SetEmpty();
    const RefCountPtrC<SpatialReferenceC> reference = GetSpatialReference();
    const int16_t creationKind = m_data->creationKind;
    *m_data = DataC();
    m_data->creationKind = creationKind;
    m_data->pi.SetEmpty();
    m_data->phantom.SetEmpty();
    m_data->pi.SetSpatialReference(reference);
    m_data->phantom.SetSpatialReference(reference);
    m_built = false;
}

int32_t Parabola3C::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    int32_t result = m_data->pi.SetSpatialReference(reference);
    if (Failed(result) || Failed(result = m_data->phantom.SetSpatialReference(reference))) {
        return result;
    }
    return SegmentC::SetSpatialReference(reference);
}

double Parabola3C::GetFromRadius() const
{
    return m_data->fromRadius;
}

double Parabola3C::GetToRadius() const
{
    return m_data->toRadius;
}

bool Parabola3C::IsClockwise() const
{
    return m_data->clockwise;
}

const Point3DC* Parabola3C::GetPIPoint() const
{
    return CanComputeOnCoordSystem() ? &m_data->pi : nullptr;
}

const Point3DC* Parabola3C::GetPhantomPoint() const
{
    return CanComputeOnCoordSystem() ? &m_data->phantom : nullptr;
}

double Parabola3C::GetFromDir() const
{
    return CanComputeOnCoordSystem() ? m_data->fromDirection : GetQuietNAN4Double();
}

double Parabola3C::GetToDir() const
{
    return CanComputeOnCoordSystem() ? m_data->toDirection : GetQuietNAN4Double();
}

double Parabola3C::GetLength() const
{
    return CanComputeOnCoordSystem() ? m_data->length : GetQuietNAN4Double();
}

double Parabola3C::GetArea() const
{
    return (!IsEmpty() && CanComputeOnCoordSystem()) ? 0.0 : GetQuietNAN4Double();
}

Parabola3C::SpirType Parabola3C::GetSpiralSubType() const
{
    const bool fromSet = IsRadiusSet(m_data->fromRadius);
    const bool toSet = IsRadiusSet(m_data->toRadius);
    if (!fromSet && toSet) {
        return eFullEntry;
    }
    if (fromSet && !toSet) {
        return eFullExit;
    }
    return std::fabs(m_data->toRadius) < std::fabs(m_data->fromRadius) ? ePartialEntry : ePartialExit;
}

int32_t Parabola3C::AbscissaAt(double station, double& x) const
{
    const DataC& d = *m_data;
    const double s = d.IsExit() ? d.startLength + d.length - station : d.startLength + station;
    return CalcCubicAbscissa(s, d.coefficient, kAbscissaTolerance, x);
}

int32_t Parabola3C::CalcDirectionAtDist(double& direction, double station, double* radius) const
{
    const DataC& d = *m_data;
    if (IsNAN(d.startLength) || IsNAN(d.coefficient) || IsNAN(d.signedCoefficient) || IsNAN(d.frameDirection) ||
        IsNAN(d.length)) {
        return E_FAIL;
    }
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (d.kind > ePartialExit) {
        return E_NOTIMPL;
    }
    double x = 0.0;
    int32_t result = AbscissaAt(station, x);
    if (Failed(result)) {
        return result;
    }
    double theta = std::fabs(std::atan(3.0 * d.coefficient * x * x));
    if (d.signedCoefficient > 0.0) {
        theta = -theta;
    }
    direction = Normalized(d.frameDirection + theta + (d.IsExit() ? kPi : 0.0));
    if (radius != nullptr) {
        if (Failed(result = CalcCubicRadius(d.coefficient, x, *radius))) {
            return result;
        }
        // The sign follows the turning sense, also at a straight end.
        if (!d.clockwise) {
            *radius = -*radius;
        }
    }
    return S_OK;
}

int32_t Parabola3C::CalcRadiusAtDist(double& radius, double station)
{
    const int32_t result = Create();
    if (Failed(result)) {
        return result;
    }
    double direction = 0.0;
    return CalcDirectionAtDist(direction, station, &radius);
}

int32_t Parabola3C::CalcSpiral(double station, double offset, Point3DC& point) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    const DataC& d = *m_data;
    if (d.kind > ePartialExit) {
        return E_NOTIMPL;
    }
    double x = 0.0;
    int32_t result = AbscissaAt(station, x);
    if (Failed(result)) {
        return result;
    }
    Point3DC onCurve(GetSpatialReference());
    GMP_Traverse(onCurve, &d.phantom, d.frameDirection, x, d.signedCoefficient * x * x * x);
    double direction = 0.0;
    if (Failed(result = CalcDirectionAtDist(direction, station, nullptr))) {
        return result;
    }
    GMP_Traverse(point, &onCurve, direction, 0.0, offset);
    return S_OK;
}

int32_t Parabola3C::CalculatePI()
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    Point3DC pi;
    const int32_t result = GMP_IntersectLines(pi, GetFromPoint(), m_data->fromDirection, GetToPoint(),
                                              m_data->toDirection, nullptr, nullptr);
    if (Failed(result)) {
        return result;
    }
    m_data->pi.SetSpatialReference(GetSpatialReference());
    m_data->pi.SetCoords(pi.GetX(), pi.GetY(), GetQuietNAN4Double());
    return S_OK;
}

int32_t Parabola3C::DeriveEnds(bool fromDirectionToo)
{
    DataC& d = *m_data;
    int32_t result = CalcDirectionAtDist(d.toDirection, d.length, nullptr);
    if (Succeeded(result) && fromDirectionToo) {
        result = CalcDirectionAtDist(d.fromDirection, 0.0, nullptr);
    }
    if (Failed(result)) {
        return result;
    }
    // Parallel end tangents leave no PI point; the element itself is sound.
    CalculatePI();
    return S_OK;
}

// ------------------------------------------------------------ construction

int32_t Parabola3C::CheckDefinition(const Point3DC& from, const Point3DC* to, double radius1, double radius2,
                                    double length, const double* fromDirection) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (!CheckSpatialReference(from) || (to != nullptr && !CheckSpatialReference(*to))) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    if (IsNAN(from.GetX()) || IsNAN(from.GetY()) || (to != nullptr && (IsNAN(to->GetX()) || IsNAN(to->GetY())))) {
        return E_INVALIDARG;
    }
    // Any direction is a valid start direction, due east (0) included.
    if (from.IsEmpty() || (to != nullptr && to->IsEmpty()) || !IsRadiusSet(radius1) || !IsRadiusSet(radius2) ||
        IsNAN(length) || length <= kMinimumLength || (fromDirection != nullptr && IsNAN(*fromDirection))) {
        return GMP_E_ELEMENT_INCONSISTENT;
    }
    return S_OK;
}

void Parabola3C::StoreDefinition(const Point3DC& from, const Point3DC* to, double fromRadius, double toRadius,
                                 double length, bool clockwise, SpirType kind)
{
    DataC& d = *m_data;
    SetFromPoint(from);
    if (to != nullptr) {
        SetToPoint(*to);
    }
    d.length = length;
    d.clockwise = clockwise;
    d.fromRadius = IsNAN(fromRadius) ? fromRadius : Signed(fromRadius, !clockwise);
    d.toRadius = IsNAN(toRadius) ? toRadius : Signed(toRadius, !clockwise);
    d.kind = kind;
}

int32_t Parabola3C::Finish(int32_t built, int16_t creationKind)
{
    m_built = built == S_OK;
    if (m_built) {
        m_data->creationKind = creationKind;
    }
    return built;
}

int32_t Parabola3C::CreateEntry(Point3DC from, Point3DC to, double radius, double length, bool clockwise)
{
    const int32_t result = CheckDefinition(from, &to, radius, radius, length, nullptr);
    if (Failed(result)) {
        return result;
    }
    StoreDefinition(from, &to, GetQuietNAN4Double(), radius, length, clockwise, eFullEntry);
    return Finish(BuildFullEntryFromCoordsAndRadius(kDefinitionSolver, kDefinitionEnd), 1);
}

int32_t Parabola3C::CreateEntry(Point3DC from, Point3DC to, double fromRadius, double toRadius, double length,
                                bool clockwise)
{
    const int32_t result = CheckDefinition(from, &to, fromRadius, toRadius, length, nullptr);
    if (Failed(result)) {
        return result;
    }
    StoreDefinition(from, &to, fromRadius, toRadius, length, clockwise, ePartialEntry);
    return Finish(BuildPartialFromCoordsAndRadius(kDefinitionEnd), 1);
}

int32_t Parabola3C::CreateEntry(Point3DC from, double fromDirection, double fromRadius, double toRadius,
                                double length, bool clockwise)
{
    const int32_t result = CheckDefinition(from, nullptr, fromRadius, toRadius, length, &fromDirection);
    if (Failed(result)) {
        return result;
    }
    StoreDefinition(from, nullptr, fromRadius, toRadius, length, clockwise, ePartialEntry);
    m_data->fromDirection = fromDirection;
    return Finish(BuildPartialBasic(), 1);
}

int32_t Parabola3C::CreateEntry(Point3DC from, double fromDirection, double radius, double length, bool clockwise)
{
    const int32_t result = CheckDefinition(from, nullptr, radius, radius, length, &fromDirection);
    if (Failed(result)) {
        return result;
    }
    StoreDefinition(from, nullptr, GetQuietNAN4Double(), radius, length, clockwise, eFullEntry);
    m_data->fromDirection = fromDirection;
    return Finish(BuildFullEntryBasic(), 2);
}

int32_t Parabola3C::CreateExit(Point3DC from, Point3DC to, double radius, double length, bool clockwise)
{
    const int32_t result = CheckDefinition(from, &to, radius, radius, length, nullptr);
    if (Failed(result)) {
        return result;
    }
    StoreDefinition(from, &to, radius, GetQuietNAN4Double(), length, clockwise, eFullExit);
    return Finish(BuildFullExitFromCoordsAndRadius(kDefinitionSolver, kDefinitionEnd), 1);
}

int32_t Parabola3C::CreateExit(Point3DC from, Point3DC to, double fromRadius, double toRadius, double length,
                               bool clockwise)
{
    const int32_t result = CheckDefinition(from, &to, fromRadius, toRadius, length, nullptr);
    if (Failed(result)) {
        return result;
    }
    StoreDefinition(from, &to, fromRadius, toRadius, length, clockwise, ePartialExit);
    return Finish(BuildPartialFromCoordsAndRadius(kDefinitionEnd), 1);
}

int32_t Parabola3C::CreateExit(Point3DC from, double fromDirection, double radius, double length, bool clockwise)
{
    const int32_t result = CheckDefinition(from, nullptr, radius, radius, length, &fromDirection);
    if (Failed(result)) {
        return result;
    }
    StoreDefinition(from, nullptr, radius, GetQuietNAN4Double(), length, clockwise, eFullExit);
    m_data->fromDirection = fromDirection;
    return Finish(BuildFullExitBasic(), 2);
}

int32_t Parabola3C::CreateExit(Point3DC from, double fromDirection, double fromRadius, double toRadius,
                               double length, bool clockwise)
{
    const int32_t result = CheckDefinition(from, nullptr, fromRadius, toRadius, length, &fromDirection);
    if (Failed(result)) {
        return result;
    }
    StoreDefinition(from, nullptr, fromRadius, toRadius, length, clockwise, ePartialExit);
    m_data->fromDirection = fromDirection;
    return Finish(BuildPartialBasic(), 1);
}

int32_t Parabola3C::Create()
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (m_built) {
        return S_OK;
    }
    const DataC& d = *m_data;
    const bool clockwise = !(d.toRadius < 0.0 || d.fromRadius < 0.0);
    const double fromRadius = std::fabs(d.fromRadius);
    const double toRadius = std::fabs(d.toRadius);
    const double length = d.length;
    const Point3DC from(*GetFromPoint());
    const Point3DC to(*GetToPoint());
    const bool fromSet = IsRadiusSet(fromRadius);
    const bool toSet = IsRadiusSet(toRadius);
    if (toSet && !fromSet) {
        return CreateEntry(from, to, toRadius, length, clockwise);
    }
    if (fromSet && !toSet) {
        return CreateExit(from, to, fromRadius, length, clockwise);
    }
    if (fromRadius > toRadius) {
        return CreateEntry(from, to, fromRadius, toRadius, length, clockwise);
    }
    if (fromRadius < toRadius) {
        return CreateExit(from, to, fromRadius, toRadius, length, clockwise);
    }
    return E_UNEXPECTED;
}

int32_t Parabola3C::Derive() const
{
    // Queries are const to their callers; deriving only completes the
    // definition the element already holds.
    return const_cast<Parabola3C*>(this)->Create();
}

int32_t Parabola3C::BuildFromCoords()
{
    switch (m_data->kind) {
    case eFullEntry:
        return BuildFullEntryFromCoordsAndRadius(kDefinitionSolver, kDefinitionEnd);
    case eFullExit:
        return BuildFullExitFromCoordsAndRadius(kDefinitionSolver, kDefinitionEnd);
    case ePartialEntry:
    case ePartialExit:
        return BuildPartialFromCoordsAndRadius(kDefinitionEnd);
    }
    return E_NOTIMPL;
}

int32_t Parabola3C::BuildFullEntryFromCoordsAndRadius(double solverTolerance, double endTolerance)
{
    DataC& d = *m_data;
    const double chord = DirectionTo(*GetFromPoint(), *GetToPoint());
    double xEnd = 0.0;
    double c = 0.0;
    if (Failed(SolveFullCubic(d.toRadius, d.length, xEnd, c, solverTolerance))) {
        return GMP_E_NO_SOLUTION;
    }
    const bool counter = d.toRadius < 0.0;
    c = Signed(c, counter);
    const double yEnd = Signed(c * xEnd * xEnd * xEnd, counter);
    const double theta = Signed(std::atan(yEnd / xEnd), counter);
    d.fromDirection = Normalized(chord + theta);
    d.startLength = 0.0;
    d.frameDirection = d.fromDirection;
    d.phantom = *GetFromPoint();
    d.signedCoefficient = c;
    d.coefficient = std::fabs(c);
    int32_t result = DeriveEnds(false);
    if (Failed(result)) {
        return result;
    }
    Point3DC end(GetSpatialReference());
    GMP_Traverse(end, &d.phantom, d.frameDirection, xEnd, yEnd);
    return GMP_RectToPolar(&end, GetToPoint(), nullptr, nullptr) < endTolerance ? S_OK : GMP_E_ELEMENT_INCONSISTENT;
}

int32_t Parabola3C::BuildFullExitFromCoordsAndRadius(double solverTolerance, double endTolerance)
{
    DataC& d = *m_data;
    const double chord = DirectionTo(*GetFromPoint(), *GetToPoint());
    double xEnd = 0.0;
    double c = 0.0;
    if (Failed(SolveFullCubic(d.fromRadius, d.length, xEnd, c, solverTolerance))) {
        return GMP_E_NO_SOLUTION;
    }
    // Seen from the straight end the exit turns the other way.
    c = Signed(c, d.fromRadius < 0.0);
    const double theta = Signed(std::atan(std::fabs(c * xEnd * xEnd * xEnd) / xEnd), d.fromRadius > 0.0);
    d.toDirection = Normalized(chord + theta);
    d.startLength = 0.0;
    d.frameDirection = Normalized(d.toDirection + kPi);
    d.phantom = *GetToPoint();
    d.signedCoefficient = -c;
    d.coefficient = std::fabs(c);
    int32_t result = DeriveEnds(true);
    if (Failed(result)) {
        return result;
    }
    const double yEnd = d.signedCoefficient * xEnd * xEnd * xEnd;
    Point3DC start(GetSpatialReference());
    GMP_Traverse(start, &d.phantom, d.frameDirection, xEnd, yEnd);
    return GMP_RectToPolar(&start, GetFromPoint(), nullptr, nullptr) < endTolerance ? S_OK
                                                                                     : GMP_E_ELEMENT_INCONSISTENT;
}

int32_t Parabola3C::BuildPartialFromCoordsAndRadius(double endTolerance)
{
    DataC& d = *m_data;
    if (!GMP_SameSign(d.fromRadius, d.toRadius)) {
        return GMP_E_RADII_SIGNS;
    }
    double xa = 0.0;
    double xb = 0.0;
    double c = 0.0;
    int32_t result = SolvePartialCubic(d.toRadius, d.fromRadius, d.length, xa, xb, c, kBasicSolver);
    if (Failed(result)) {
        return result;
    }
    d.startLength = CalcCubicLength(xa, c);
    const double chord = DirectionTo(*GetFromPoint(), *GetToPoint());
    // The curve bends towards the positive-offset side for a clockwise
    // entry, and for a counter-clockwise exit seen from its larger radius.
    const bool entry = !d.IsExit();
    const bool negative = entry ? d.toRadius < 0.0 : d.toRadius > 0.0;
    c = Signed(c, negative);
    const double ya = c * xa * xa * xa;
    const double yb = c * xb * xb * xb;
    const double theta = Signed(std::atan((ya - yb) / (xa - xb)), negative);
    d.frameDirection = Normalized(chord + theta + (entry ? 0.0 : kPi));
    d.phantom.SetSpatialReference(GetSpatialReference());
    GMP_TraverseBack(d.phantom, entry ? GetFromPoint() : GetToPoint(), d.frameDirection, xa, ya);
    d.phantom.SetZ(GetQuietNAN4Double());
    d.signedCoefficient = c;
    d.coefficient = std::fabs(c);
    if (Failed(result = DeriveEnds(true))) {
        return result;
    }
    // The far end must come out on the given point.
    Point3DC end(GetSpatialReference());
    GMP_Traverse(end, &d.phantom, d.frameDirection, xb, yb);
    return GMP_RectToPolar(&end, entry ? GetToPoint() : GetFromPoint(), nullptr, nullptr) < endTolerance
               ? S_OK
               : GMP_E_ELEMENT_INCONSISTENT;
}

int32_t Parabola3C::BuildFullEntryBasic()
{
    DataC& d = *m_data;
    double xEnd = 0.0;
    double c = 0.0;
    int32_t result = SolveFullCubic(d.toRadius, d.length, xEnd, c, kBasicSolver);
    if (Failed(result)) {
        return result;
    }
    c = Signed(c, d.toRadius < 0.0);
    Point3DC to(*GetFromPoint());
    GMP_Traverse(to, GetFromPoint(), d.fromDirection, xEnd, c * xEnd * xEnd * xEnd);
    if (Failed(result = SetToPoint(to))) {
        return result;
    }
    d.startLength = 0.0;
    d.frameDirection = d.fromDirection;
    d.phantom = *GetFromPoint();
    d.signedCoefficient = c;
    d.coefficient = std::fabs(c);
    return DeriveEnds(false);
}

int32_t Parabola3C::BuildFullExitBasic()
{
    DataC& d = *m_data;
    double xEnd = 0.0;
    double c = 0.0;
    int32_t result = SolveFullCubic(d.fromRadius, d.length, xEnd, c, kBasicSolver);
    if (Failed(result)) {
        return result;
    }
    const bool negative = d.fromRadius > 0.0;
    c = Signed(c, negative);
    const double theta = Signed(std::atan(3.0 * c * xEnd * xEnd), negative);
    d.frameDirection = Normalized(d.fromDirection + kPi + theta);
    Point3DC to(*GetFromPoint());
    GMP_TraverseBack(to, GetFromPoint(), d.frameDirection, xEnd, c * xEnd * xEnd * xEnd);
    if (Failed(result = SetToPoint(to))) {
        return result;
    }
    d.phantom = *GetToPoint();
    d.startLength = 0.0;
    d.signedCoefficient = c;
    d.coefficient = std::fabs(c);
    return DeriveEnds(false);
}

int32_t Parabola3C::BuildPartialBasic()
{
    DataC& d = *m_data;
    if (!GMP_SameSign(d.fromRadius, d.toRadius)) {
        return GMP_E_RADII_SIGNS;
    }
    double xa = 0.0;
    double xb = 0.0;
    double c = 0.0;
    int32_t result = SolvePartialCubic(d.toRadius, d.fromRadius, d.length, xa, xb, c, kBasicSolver);
    if (Failed(result)) {
        return result;
    }
    d.startLength = CalcCubicLength(xa, c);
    // An entry starts at the larger radius (xa), an exit at the smaller (xb).
    const bool entry = !d.IsExit();
    const double xStart = entry ? xa : xb;
    const double xEnd = entry ? xb : xa;
    const bool negative = entry ? d.toRadius < 0.0 : d.toRadius > 0.0;
    c = Signed(c, negative);
    const double theta = Signed(std::atan(3.0 * c * xStart * xStart), negative);
    d.frameDirection = Normalized(d.fromDirection + theta + (entry ? 0.0 : kPi));
    d.phantom.SetSpatialReference(GetSpatialReference());
    GMP_TraverseBack(d.phantom, GetFromPoint(), d.frameDirection, xStart, c * xStart * xStart * xStart);
    d.phantom.SetZ(GetQuietNAN4Double());
    Point3DC to(*GetFromPoint());
    GMP_Traverse(to, &d.phantom, d.frameDirection, xEnd, c * xEnd * xEnd * xEnd);
    if (Failed(result = SetToPoint(to))) {
        return result;
    }
    d.signedCoefficient = c;
    d.coefficient = std::fabs(c);
    return DeriveEnds(true);
}

// ------------------------------------------------------------ curve queries

int32_t Parabola3C::IsExtensionValid(double station, CurveProjType type, SegmentExtension extension) const
{
    double extent = 0.0;
    switch (type) {
    case eProjAlongX:
        extent = GetToPoint()->GetX() - GetFromPoint()->GetX();
        break;
    case eProjAlongY:
        extent = GetToPoint()->GetY() - GetFromPoint()->GetY();
        break;
    case eProjAlongCurve:
        extent = GetLength();
        break;
    default:
        return E_NOTIMPL;
    }
    return CheckExtension(station, extent, extension, false);
}

int32_t Parabola3C::GetLengthFromProjection(double& length, CurveProjType type, double end, double start) const
{
    if (type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    length = end - start;
    return S_OK;
}

int32_t Parabola3C::ComputeTangentDir(double station, CurveProjType type, SegmentExtension extension,
                                      double& direction) const
{
    int32_t result = Derive();
    if (Failed(result) || Failed(result = IsExtensionValid(station, type, extension))) {
        return result;
    }
    if (type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    return CalcDirectionAtDist(direction, station, nullptr);
}

int32_t Parabola3C::ComputePointAlongCurve(double station, double offset, Point3DC& point, CurveProjType type,
                                           SegmentExtension extension) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    int32_t result = Derive();
    if (Failed(result) || Failed(result = IsExtensionValid(station, type, extension))) {
        return result;
    }
    point.SetSpatialReference(GetSpatialReference());
    if (type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    return CalcSpiral(station, offset, point);
}

int32_t Parabola3C::ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                        SegmentExtension extension, double* station, double* offset,
                                        double* direction) const
{
    int32_t result = CheckProbe(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point), point);
    if (Failed(result)) {
        return result;
    }
    foot.SetSpatialReference(GetSpatialReference());
    if (Failed(result = Derive())) {
        return result;
    }
    if (type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    const DataC& d = *m_data;
    double a0 = 0.0;
    double a1 = 0.0;
    GMP_StationOffset(*GetFromPoint(), d.fromDirection, point, &a0, nullptr);
    GMP_StationOffset(*GetToPoint(), d.toDirection, point, &a1, nullptr);
    // A point before the start is refused where the start may not be
    // extended, one beyond the end where the end may not: the station rule
    // decides, with such a point standing for station -1 or 2 of a unit
    // element.
    if (Failed(result = CheckExtension(a0 < -kStationTolerance ? -1.0 : 0.0, 1.0, extension, false)) ||
        Failed(result = CheckExtension(a1 > kStationTolerance ? 2.0 : 0.0, 1.0, extension, false))) {
        return result;
    }
    double s = a0 == a1 ? a0 : a0 * d.length / (a0 - a1);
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
            reference = s;
        } else {
            const double q = reference != 0.0 ? std::fabs((step - reference) / reference) : 1.0;
            step /= std::clamp(q, 0.707, 1.414);
            reference = step;
        }
        s += step;
        if (++count > kProjectionSteps) {
            return GMP_E_NO_CONVERGENCE;
        }
        settled = std::fabs(step) < kProjectionStep;
    }
    if (Failed(result = IsExtensionValid(s, eProjAlongCurve, extension))) {
        return result;
    }
    if (station != nullptr) {
        *station = s;
    }
    if (offset != nullptr) {
        *offset = delta > 0.0 ? -r : r;
    }
    if (direction != nullptr) {
        *direction = theta;
    }
    return S_OK;
}

int32_t Parabola3C::Intersect(const CurveC& other, Point3DCollectionC& points, SegmentExtension extension,
                              double* station) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    if (other.IsEmpty()) {
        return E_INVALIDARG;
    }
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (!CheckSpatialReference(other)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    int32_t result = Derive();
    if (Failed(result)) {
        return result;
    }
    points.SetSpatialReference(GetSpatialReference());
    const int type = other.GetGeometryType();
    if (type < ePolyline2D || type > eMultipointCurve) {
        return E_INVALIDARG;
    }
    if (const auto* line = dynamic_cast<const LineC*>(&other); line != nullptr && type == eLine) {
        return IntersectLineTransition(*this, m_data->pi, *line, extension, points, station, nullptr);
    }
    return E_NOTIMPL;
}

int32_t Parabola3C::QueryLine(double station, double length, double turn, LineC& out,
                              SegmentExtension extension) const
{
    int32_t result = Derive();
    if (Failed(result)) {
        return result;
    }
    Point3DC start(GetSpatialReference());
    double direction = 0.0;
    if (Failed(result = ComputePointAlongCurve(station, 0.0, start, eProjAlongCurve, extension)) ||
        Failed(result = ComputeTangentDir(station, eProjAlongCurve, extension, direction))) {
        return result;
    }
    Point3DC end(start);
    GMP_Traverse(end, &start, direction + turn, length, 0.0);
    out.SetSpatialReference(GetSpatialReference());
    if (Failed(result = out.SetFromPoint(start)) || Failed(result = out.SetToPoint(end))) {
        return result;
    }
    return out.SetSpatialReference(GetSpatialReference());
}

int32_t Parabola3C::QueryNormal(double station, double length, LineC& normal, SegmentExtension extension) const
{
    return QueryLine(station, length, -kHalfPi, normal, extension);
}

int32_t Parabola3C::QueryTangent(double station, double length, LineC& tangent, SegmentExtension extension) const
{
    return QueryLine(station, length, 0.0, tangent, extension);
}

int32_t Parabola3C::GetClosestDistance(const Point3DC& point, double& /*distance*/, Dimension dimension) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (!CheckSpatialReference(point)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    if (dimension != eDim2D) {
        return E_NOTIMPL;
    }
    if (IsNAN(point.GetX()) || IsNAN(point.GetY())) {
        return E_INVALIDARG;
    }
    return E_NOTIMPL;
}

int32_t Parabola3C::GetEnvelope(EnvelopeC& envelope) const
{
    envelope.SetEmpty();
    if (IsEmpty()) {
        return E_FAIL;
    }
    int32_t result = Derive();
    if (Failed(result)) {
        return result;
    }
    const DataC& d = *m_data;
    const Point3DC& from = *GetFromPoint();
    const Point3DC& to = *GetToPoint();
    double xMin = std::min(from.GetX(), to.GetX());
    double xMax = std::max(from.GetX(), to.GetX());
    double yMin = std::min(from.GetY(), to.GetY());
    double yMax = std::max(from.GetY(), to.GetY());
    const int crossing = GMP_QuadrantPair(d.fromDirection, d.toDirection);
    if (crossing > 0) {
        // The element reaches furthest out where its tangent runs along the
        // axis it turns across: there atan(3 c x^2) is the angle between the
        // frame and that axis.
        double g = (crossing - 1) * kHalfPi - d.frameDirection - (d.IsExit() ? kPi : 0.0);
        GMP_NormalizeAngleSigned(g);
        const double x = std::sqrt(std::tan(std::fabs(g)) / (3.0 * d.coefficient));
        Point3DC extreme(GetSpatialReference());
        GMP_Traverse(extreme, &d.phantom, d.frameDirection, x, d.signedCoefficient * x * x * x);
        xMin = std::min(xMin, extreme.GetX());
        xMax = std::max(xMax, extreme.GetX());
        yMin = std::min(yMin, extreme.GetY());
        yMax = std::max(yMax, extreme.GetY());
    }
    envelope.SetXYCoords(xMin, yMin, xMax, yMax);
    if (!IsNAN(from.GetZ()) && !IsNAN(to.GetZ())) {
        envelope.SetZCoords(from.GetZ(), to.GetZ());
    }
    return envelope.SetSpatialReference(GetSpatialReference());
}

int32_t Parabola3C::Move(const TranslationC& translation)
{
    if (!IsLocalGrid(GetSpatialReference())) {
        return GMP_E_COORD_SYSTEM;
    }
    int32_t result = Derive();
    if (Failed(result)) {
        return result;
    }
    DataC& d = *m_data;
    Point3DC points[4] = {*GetFromPoint(), *GetToPoint(), d.phantom, d.pi};
    if (Failed(result = translation.Move(4, points, points))) {
        return result;
    }
    SetFromPoint(points[0]);
    SetToPoint(points[1]);
    d.phantom = points[2];
    d.pi = points[3];
    return S_OK;
}

int32_t Parabola3C::Rotate(const RotationC& rotation, const Point3DC* centre)
{
    if (!IsRotationAboutZ(rotation) || !IsLocalGrid(GetSpatialReference())) {
        return GMP_E_COORD_SYSTEM;
    }
    int32_t result = Derive();
    if (Failed(result)) {
        return result;
    }
    DataC& d = *m_data;
    Point3DC points[4] = {*GetFromPoint(), *GetToPoint(), d.phantom, d.pi};
    if (Failed(result = rotation.Rotate(4, points, points, centre))) {
        return result;
    }
    SetFromPoint(points[0]);
    SetToPoint(points[1]);
    d.phantom = points[2];
    d.pi = points[3];
    m_built = false;
    return Create();
}

int32_t Parabola3C::Scale(const ScaleC& /*scale*/)
{
    return E_NOTIMPL;
}

int32_t Parabola3C::Transform(const TransformationC& /*transformation*/)
{
    return E_NOTIMPL;
}

int32_t Parabola3C::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    int32_t result = m_data->pi.Project(target, set);
    if (Failed(result) || Failed(result = m_data->phantom.Project(target, set)) ||
        Failed(result = SegmentC::Project(target, set))) {
        return result;
    }
    // The element is rebuilt as what it is: entry or exit, full or partial.
    result = BuildFromCoords();
    m_built = result == S_OK;
    return result;
}

uint32_t Parabola3C::GetStreamSize() const
{
    return GetStreamHeaderSize() + 42;
}

int32_t Parabola3C::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    const DataC& d = *m_data;
    uint32_t stored = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, stored);
    if (Failed(result) || Failed(result = WriteI16(stream, d.creationKind)) ||
        Failed(result = WriteF64(stream, d.fromDirection)) || Failed(result = WriteF64(stream, d.toDirection)) ||
        Failed(result = WriteF64(stream, d.fromRadius)) || Failed(result = WriteF64(stream, d.toRadius)) ||
        Failed(result = WriteF64(stream, d.length))) {
        return result;
    }
    if (!asNew) {
        AdjustStreamPointer(stream, stored);
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t Parabola3C::Load(StreamC& stream)
{
    DataC& d = *m_data;
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t stored = 0;
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, stored);
    if (Failed(result)) {
        return result;
    }
    if (major >= 1 &&
        (Failed(result = ReadI16(stream, d.creationKind)) || Failed(result = ReadF64(stream, d.fromDirection)) ||
         Failed(result = ReadF64(stream, d.toDirection)) || Failed(result = ReadF64(stream, d.fromRadius)) ||
         Failed(result = ReadF64(stream, d.toRadius)) || Failed(result = ReadF64(stream, d.length)))) {
        return result;
    }
    // The frame and everything else are derived from these by the rebuild.
    m_built = false;
    SetDirty(false);
    return AdjustStreamPointer(stream, stored);
}

} // namespace GMP
