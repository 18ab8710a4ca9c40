#include "GMP_Clothoid.h"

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
constexpr double kDefinitionSeries = 0.0001;
constexpr double kDefinitionEnd = 0.002;
constexpr int kTermLimit = 15;
constexpr int kMaximumTerms = 9;
constexpr int kProjectionSteps = 35;
constexpr double kProjectionStep = 0.00002;
constexpr double kStraightRadius = 1000000.0;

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

// One series by the ratio of consecutive terms; `numeratorShift` and
// `denominatorShift` select the x (-3, +1) or y (-1, +3) series.
int32_t SumSeries(double first, double tau, int numeratorShift, int denominatorShift, int oddShift,
                  double tolerance, int termLimit, double& sum)
{
    double term = first;
    sum = first;
    for (int i = 1;; ++i) {
        term *= -tau * tau * (4 * i + numeratorShift) / (4 * i + denominatorShift) / i / 2 / (2 * i + oddShift);
        sum += term;
        if (i == termLimit || std::fabs(term) <= tolerance) {
            return S_OK;
        }
        if (i == kMaximumTerms) {
            return GMP_E_NO_CONVERGENCE;
        }
    }
}

} // namespace

int32_t CalcClothoidCoords(double l, double radius, double fullLength, double tolerance, int termLimit, double& x,
                           double& y)
{
    const double tau = l * l / (2.0 * radius * fullLength);
    int32_t result = SumSeries(l, tau, -3, 1, -1, tolerance, termLimit, x);
    if (Failed(result)) {
        return result;
    }
    return SumSeries(l * tau / 3.0, tau, -1, 3, 1, tolerance, termLimit, y);
}

struct ClothoidC::DataC {
    Point3DC pi;
    Point3DC phantom;
    double originDirection = GetQuietNAN4Double();
    double fullLength = GetQuietNAN4Double();
    double fullRadius = GetQuietNAN4Double();
    double length = GetQuietNAN4Double();
    double fromRadius = GetQuietNAN4Double();
    double toRadius = GetQuietNAN4Double();
    double fromDirection = GetQuietNAN4Double();
    double toDirection = GetQuietNAN4Double();
    bool clockwise = true;
    SpirType subType = eFullEntry;
    double seriesTolerance = 0.0002;
    int16_t definitionMethod = 0;
};

ClothoidC::ClothoidC(const RefCountPtrC<SpatialReferenceC>& reference) : m_data(std::make_unique<DataC>())
{
    m_data->pi.SetEmpty();
    m_data->phantom.SetEmpty();
    if (reference) {
        SetSpatialReference(reference);
    }
}

ClothoidC::ClothoidC(const ClothoidC& other) : SegmentC(other), m_data(std::make_unique<DataC>(*other.m_data)) {}

ClothoidC& ClothoidC::operator=(const ClothoidC& other)
{
    if (this != &other) {
        SegmentC::operator=(other);
        *m_data = *other.m_data;
    }
    return *this;
}

ClothoidC::~ClothoidC() = default;

bool ClothoidC::IsEmpty() const
{
    const DataC& d = *m_data;
    return SegmentC::IsEmpty() || IsNAN(d.fromDirection) || IsNAN(d.toDirection) ||
           (IsNAN(d.fromRadius) && IsNAN(d.toRadius)) || IsNAN(d.length);
}

void ClothoidC::SetEmpty()
{
    SegmentC::SetEmpty();
    const RefCountPtrC<SpatialReferenceC> reference = GetSpatialReference();
    *m_data = DataC();
    m_data->pi.SetEmpty();
    m_data->phantom.SetEmpty();
    m_data->pi.SetSpatialReference(reference);
    m_data->phantom.SetSpatialReference(reference);
}

int32_t ClothoidC::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    int32_t result = m_data->pi.SetSpatialReference(reference);
    if (Failed(result) || Failed(result = m_data->phantom.SetSpatialReference(reference))) {
        return result;
    }
    return SegmentC::SetSpatialReference(reference);
}

double ClothoidC::GetFromRadius() const
{
    return m_data->fromRadius;
}

double ClothoidC::GetToRadius() const
{
    return m_data->toRadius;
}

bool ClothoidC::IsClockwise() const
{
    return m_data->clockwise;
}

const Point3DC* ClothoidC::GetPIPoint() const
{
    return CanComputeOnCoordSystem() ? &m_data->pi : nullptr;
}

const Point3DC* ClothoidC::GetPhantomPoint() const
{
    return CanComputeOnCoordSystem() ? &m_data->phantom : nullptr;
}

double ClothoidC::GetFromDir() const
{
    return CanComputeOnCoordSystem() ? m_data->fromDirection : GetQuietNAN4Double();
}

double ClothoidC::GetToDir() const
{
    return CanComputeOnCoordSystem() ? m_data->toDirection : GetQuietNAN4Double();
}

int16_t ClothoidC::GetDefinitionMethod() const
{
    return m_data->definitionMethod;
}

ClothoidC::SpirType ClothoidC::GetSpiralSubType() const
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

double ClothoidC::DistanceFromPhantom(double station) const
{
    const DataC& d = *m_data;
    if (d.subType == eFullEntry || d.subType == ePartialEntry) {
        return station + d.fullLength - d.length;
    }
    return d.fullLength - station;
}

void ClothoidC::LocalToPlan(Point3DC& out, double x, double y) const
{
    GMP_Traverse(out, &m_data->phantom, m_data->originDirection, x, y);
}

int32_t ClothoidC::CalcDirectionAtDist(double& direction, double station, double* radius) const
{
    const DataC& d = *m_data;
    if (IsNAN(d.length) || IsNAN(d.originDirection) || IsNAN(d.fullLength) || IsNAN(d.fullRadius)) {
        return E_FAIL;
    }
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (d.subType > ePartialExit) {
        return E_NOTIMPL;
    }
    const double l = DistanceFromPhantom(station);
    const double tau = std::fabs(l * l / (2.0 * d.fullRadius * d.fullLength));
    direction = d.originDirection + (d.fullRadius > 0.0 ? -tau : tau);
    if (d.subType == eFullExit || d.subType == ePartialExit) {
        direction += kPi;
    }
    GMP_NormalizeAngle(direction);
    if (radius != nullptr) {
        if (l > 0.000001) {
            *radius = d.fullRadius * d.fullLength / l;
        } else {
            *radius = d.fullRadius > 0.0 ? kStraightRadius : -kStraightRadius;
        }
    }
    return S_OK;
}

int32_t ClothoidC::CalcRadiusAtDist(double& radius, double station)
{
    const int32_t result = Create();
    if (Failed(result)) {
        return result;
    }
    double direction = 0.0;
    return CalcDirectionAtDist(direction, station, &radius);
}

int32_t ClothoidC::CalcSpiral(double station, double offset, Point3DC& point) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (!CheckSpatialReference(point)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    const DataC& d = *m_data;
    if (d.subType > ePartialExit) {
        return E_NOTIMPL;
    }
    double x = 0.0;
    double y = 0.0;
    int32_t result = CalcClothoidCoords(DistanceFromPhantom(station), d.fullRadius, d.fullLength,
                                        d.seriesTolerance, kTermLimit, x, y);
    if (Failed(result)) {
        return result;
    }
    LocalToPlan(point, x, y);
    double direction = 0.0;
    if (Failed(result = CalcDirectionAtDist(direction, station, nullptr))) {
        return result;
    }
    point.SetX(point.GetX() + offset * std::sin(direction));
    point.SetY(point.GetY() - offset * std::cos(direction));
    return S_OK;
}

int32_t ClothoidC::CalculatePI()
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

int32_t ClothoidC::DeriveEnds(bool fromDirectionToo)
{
    DataC& d = *m_data;
    int32_t result = CalcDirectionAtDist(d.toDirection, d.length, nullptr);
    if (Succeeded(result) && fromDirectionToo) {
        result = CalcDirectionAtDist(d.fromDirection, 0.0, nullptr);
    }
    if (Failed(result)) {
        return result;
    }
    // Parallel end tangents leave the PI point as it was; the element itself
    // is still sound.
    CalculatePI();
    return S_OK;
}

int32_t ClothoidC::CheckEnd(const Point3DC& computed, const Point3DC& given, double tolerance) const
{
    return GMP_RectToPolar(&computed, &given, nullptr, nullptr) >= tolerance ? GMP_E_ELEMENT_INCONSISTENT : S_OK;
}

int32_t ClothoidC::BuildFullEntryFromCoordsAndRadius(double seriesTolerance, double endTolerance)
{
    DataC& d = *m_data;
    const double chord = DirectionTo(*GetFromPoint(), *GetToPoint());
    double x = 0.0;
    double y = 0.0;
    if (Failed(CalcClothoidCoords(d.length, d.toRadius, d.length, seriesTolerance, kTermLimit, x, y))) {
        return GMP_E_NO_SOLUTION;
    }
    double phi = std::fabs(std::atan(y / x));
    if (d.toRadius < 0.0) {
        phi = -phi;
    }
    d.fromDirection = Normalized(chord + phi);
    d.fullLength = d.length;
    d.originDirection = d.fromDirection;
    d.phantom = *GetFromPoint();
    d.fullRadius = d.toRadius;
    const int32_t result = DeriveEnds(false);
    if (Failed(result)) {
        return result;
    }
    Point3DC end(GetSpatialReference());
    LocalToPlan(end, x, y);
    return CheckEnd(end, *GetToPoint(), endTolerance);
}

int32_t ClothoidC::BuildFullExitFromCoordsAndRadius(double seriesTolerance, double endTolerance)
{
    DataC& d = *m_data;
    const double chord = DirectionTo(*GetToPoint(), *GetFromPoint());
    double x = 0.0;
    double y = 0.0;
    if (Failed(CalcClothoidCoords(d.length, std::fabs(d.fromRadius), d.length, seriesTolerance, kTermLimit, x, y))) {
        return GMP_E_NO_SOLUTION;
    }
    double phi = std::atan(y / x);
    if (d.fromRadius > 0.0) {
        phi = -phi;
    }
    d.originDirection = Normalized(chord + phi);
    d.fullLength = d.length;
    d.phantom = *GetToPoint();
    d.fullRadius = -d.fromRadius;
    const int32_t result = DeriveEnds(true);
    if (Failed(result)) {
        return result;
    }
    if (d.fullRadius < 0.0) {
        y = -y;
    }
    Point3DC start(GetSpatialReference());
    LocalToPlan(start, x, y);
    return CheckEnd(start, *GetFromPoint(), endTolerance);
}

int32_t ClothoidC::BuildPartialEntryFromCoordsAndRadii(double seriesTolerance, double endTolerance)
{
    DataC& d = *m_data;
    const double r1 = d.fromRadius;
    const double r2 = d.toRadius;
    if (!GMP_SameSign(r1, r2)) {
        return GMP_E_RADII_SIGNS;
    }
    const double l1 = r2 * d.length / (r1 - r2);
    d.fullLength = l1 + d.length;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    int32_t result = CalcClothoidCoords(l1, std::fabs(r1), l1, seriesTolerance, kTermLimit, x1, y1);
    if (Failed(result) ||
        Failed(result = CalcClothoidCoords(d.fullLength, std::fabs(r2), d.fullLength, seriesTolerance, kTermLimit,
                                           x2, y2))) {
        return result;
    }
    const double chord = DirectionTo(*GetFromPoint(), *GetToPoint());
    double phi = std::fabs(std::atan((y2 - y1) / (x2 - x1)));
    if (r2 < 0.0) {
        phi = -phi;
        y1 = -y1;
        y2 = -y2;
    }
    d.originDirection = Normalized(chord + phi);
    d.phantom.SetSpatialReference(GetSpatialReference());
    GMP_TraverseBack(d.phantom, GetFromPoint(), d.originDirection, x1, y1);
    d.phantom.SetZ(GetQuietNAN4Double());
    d.fullRadius = r2;
    if (Failed(result = DeriveEnds(true))) {
        return result;
    }
    Point3DC end(GetSpatialReference());
    LocalToPlan(end, x2, y2);
    return CheckEnd(end, *GetToPoint(), endTolerance);
}

int32_t ClothoidC::BuildPartialExitFromCoordsAndRadii(double seriesTolerance, double endTolerance)
{
    DataC& d = *m_data;
    const double r1 = d.fromRadius;
    const double r2 = d.toRadius;
    if (!GMP_SameSign(r1, r2)) {
        return GMP_E_RADII_SIGNS;
    }
    const double l1 = r1 * d.length / (r2 - r1);
    d.fullLength = l1 + d.length;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    int32_t result = CalcClothoidCoords(d.fullLength, std::fabs(r1), d.fullLength, seriesTolerance, kTermLimit, x1,
                                        y1);
    if (Failed(result) ||
        Failed(result = CalcClothoidCoords(l1, std::fabs(r2), l1, seriesTolerance, kTermLimit, x2, y2))) {
        return result;
    }
    const double chord = DirectionTo(*GetToPoint(), *GetFromPoint());
    double phi = std::fabs(std::atan((y2 - y1) / (x2 - x1)));
    if (r2 > 0.0) {
        phi = -phi;
        y1 = -y1;
        y2 = -y2;
    }
    d.originDirection = Normalized(chord + phi);
    d.phantom.SetSpatialReference(GetSpatialReference());
    GMP_TraverseBack(d.phantom, GetToPoint(), d.originDirection, x2, y2);
    d.phantom.SetZ(GetQuietNAN4Double());
    d.fullRadius = -r1;
    if (Failed(result = DeriveEnds(true))) {
        return result;
    }
    Point3DC start(GetSpatialReference());
    LocalToPlan(start, x1, y1);
    return CheckEnd(start, *GetFromPoint(), endTolerance);
}

int32_t ClothoidC::BuildFullEntryBasic()
{
    DataC& d = *m_data;
    d.fullLength = d.length;
    d.originDirection = d.fromDirection;
    d.phantom = *GetFromPoint();
    d.fullRadius = d.toRadius;
    double x = 0.0;
    double y = 0.0;
    int32_t result = CalcClothoidCoords(d.fullLength, d.fullRadius, d.fullLength, d.seriesTolerance, kTermLimit, x,
                                        y);
    if (Failed(result)) {
        return result;
    }
    Point3DC to(*GetFromPoint());
    LocalToPlan(to, x, y);
    if (Failed(result = SetToPoint(to))) {
        return result;
    }
    return DeriveEnds(false);
}

int32_t ClothoidC::BuildFullExitBasic()
{
    DataC& d = *m_data;
    double x = 0.0;
    double y = 0.0;
    int32_t result = CalcClothoidCoords(d.length, std::fabs(d.fromRadius), d.length, d.seriesTolerance, kTermLimit,
                                        x, y);
    if (Failed(result)) {
        return result;
    }
    d.originDirection = Normalized(d.fromDirection - d.length / (2.0 * d.fromRadius) + kPi);
    if (d.fromRadius > 0.0) {
        y = -y;
    }
    Point3DC to(*GetFromPoint());
    GMP_TraverseBack(to, GetFromPoint(), d.originDirection, x, y);
    if (Failed(result = SetToPoint(to))) {
        return result;
    }
    d.fullLength = d.length;
    d.phantom = to;
    d.fullRadius = -d.fromRadius;
    return DeriveEnds(true);
}

int32_t ClothoidC::CheckDefinition(const Point3DC& from, const Point3DC* to, double radius1, double radius2,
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

int32_t ClothoidC::Finish(int32_t built, int16_t method)
{
    m_computed = built == S_OK;
    if (m_computed) {
        m_data->definitionMethod = method;
    }
    return built;
}

int32_t ClothoidC::CreateEntry(Point3DC from, Point3DC to, double radius, double length, bool clockwise)
{
    const int32_t result = CheckDefinition(from, &to, radius, radius, length, nullptr);
    if (Failed(result)) {
        return result;
    }
    DataC& d = *m_data;
    SetFromPoint(from);
    SetToPoint(to);
    d.clockwise = clockwise;
    d.length = std::fabs(length);
    d.fromRadius = GetQuietNAN4Double();
    d.toRadius = clockwise ? std::fabs(radius) : -std::fabs(radius);
    d.subType = eFullEntry;
    return Finish(BuildFullEntryFromCoordsAndRadius(kDefinitionSeries, kDefinitionEnd), 1);
}

int32_t ClothoidC::CreateExit(Point3DC from, Point3DC to, double radius, double length, bool clockwise)
{
    const int32_t result = CheckDefinition(from, &to, radius, radius, length, nullptr);
    if (Failed(result)) {
        return result;
    }
    DataC& d = *m_data;
    SetFromPoint(from);
    SetToPoint(to);
    d.clockwise = clockwise;
    d.length = std::fabs(length);
    d.toRadius = GetQuietNAN4Double();
    d.fromRadius = clockwise ? std::fabs(radius) : -std::fabs(radius);
    d.subType = eFullExit;
    return Finish(BuildFullExitFromCoordsAndRadius(kDefinitionSeries, kDefinitionEnd), 1);
}

int32_t ClothoidC::CreateEntry(Point3DC from, Point3DC to, double fromRadius, double toRadius, double length,
                               bool clockwise)
{
    const int32_t result = CheckDefinition(from, &to, fromRadius, toRadius, length, nullptr);
    if (Failed(result)) {
        return result;
    }
    DataC& d = *m_data;
    SetFromPoint(from);
    SetToPoint(to);
    d.length = std::fabs(length);
    d.clockwise = clockwise;
    d.fromRadius = clockwise ? std::fabs(fromRadius) : -std::fabs(fromRadius);
    d.toRadius = clockwise ? std::fabs(toRadius) : -std::fabs(toRadius);
    d.subType = ePartialEntry;
    return Finish(BuildPartialEntryFromCoordsAndRadii(kDefinitionSeries, kDefinitionEnd), 1);
}

int32_t ClothoidC::CreateExit(Point3DC from, Point3DC to, double fromRadius, double toRadius, double length,
                              bool clockwise)
{
    const int32_t result = CheckDefinition(from, &to, fromRadius, toRadius, length, nullptr);
    if (Failed(result)) {
        return result;
    }
    DataC& d = *m_data;
    SetFromPoint(from);
    SetToPoint(to);
    d.length = std::fabs(length);
    d.clockwise = clockwise;
    d.fromRadius = clockwise ? std::fabs(fromRadius) : -std::fabs(fromRadius);
    d.toRadius = clockwise ? std::fabs(toRadius) : -std::fabs(toRadius);
    d.subType = ePartialExit;
    return Finish(BuildPartialExitFromCoordsAndRadii(kDefinitionSeries, kDefinitionEnd), 1);
}

int32_t ClothoidC::CreateEntry(Point3DC from, double fromDirection, double radius, double length, bool clockwise)
{
    const int32_t result = CheckDefinition(from, nullptr, radius, radius, length, &fromDirection);
    if (Failed(result)) {
        return result;
    }
    DataC& d = *m_data;
    SetFromPoint(from);
    d.clockwise = clockwise;
    d.toRadius = clockwise ? std::fabs(radius) : -std::fabs(radius);
    d.fromRadius = GetQuietNAN4Double();
    d.length = std::fabs(length);
    d.fromDirection = fromDirection;
    d.subType = eFullEntry;
    return Finish(BuildFullEntryBasic(), 2);
}

int32_t ClothoidC::CreateExit(Point3DC from, double fromDirection, double radius, double length, bool clockwise)
{
    const int32_t result = CheckDefinition(from, nullptr, radius, radius, length, &fromDirection);
    if (Failed(result)) {
        return result;
    }
    DataC& d = *m_data;
    SetFromPoint(from);
    d.clockwise = clockwise;
    d.fromRadius = clockwise ? std::fabs(radius) : -std::fabs(radius);
    d.toRadius = GetQuietNAN4Double();
    d.length = std::fabs(length);
    d.fromDirection = fromDirection;
    d.subType = eFullExit;
    return Finish(BuildFullExitBasic(), 2);
}

int32_t ClothoidC::Create()
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (m_computed) {
        return S_OK;
    }
    DataC& d = *m_data;
    const bool clockwise = !(d.toRadius < 0.0 || d.fromRadius < 0.0);
    const double fromRadius = std::fabs(d.fromRadius);
    const double toRadius = std::fabs(d.toRadius);
    const Point3DC from(*GetFromPoint());
    const Point3DC to(*GetToPoint());
    const bool fromSet = IsRadiusSet(fromRadius);
    const bool toSet = IsRadiusSet(toRadius);
    if (toSet && !fromSet) {
        return CreateEntry(from, to, toRadius, d.length, clockwise);
    }
    if (fromSet && !toSet) {
        return CreateExit(from, to, fromRadius, d.length, clockwise);
    }
    if (fromRadius > toRadius) {
        return CreateEntry(from, to, fromRadius, toRadius, d.length, clockwise);
    }
    if (fromRadius < toRadius) {
        return CreateExit(from, to, fromRadius, toRadius, d.length, clockwise);
    }
    return E_UNEXPECTED;
}

int32_t ClothoidC::Derive() const
{
    // Queries are const to their callers; deriving only completes the
    // definition the element already holds.
    return const_cast<ClothoidC*>(this)->Create();
}

int32_t ClothoidC::BuildFromCoords(double seriesTolerance, double endTolerance)
{
    switch (m_data->subType) {
    case eFullEntry:
        return BuildFullEntryFromCoordsAndRadius(seriesTolerance, endTolerance);
    case eFullExit:
        return BuildFullExitFromCoordsAndRadius(seriesTolerance, endTolerance);
    case ePartialEntry:
        return BuildPartialEntryFromCoordsAndRadii(seriesTolerance, endTolerance);
    case ePartialExit:
        return BuildPartialExitFromCoordsAndRadii(seriesTolerance, endTolerance);
    }
    return E_NOTIMPL;
}

double ClothoidC::GetLength() const
{
    return CanComputeOnCoordSystem() ? m_data->length : GetQuietNAN4Double();
}

double ClothoidC::GetArea() const
{
    return (!IsEmpty() && CanComputeOnCoordSystem()) ? 0.0 : GetQuietNAN4Double();
}

int32_t ClothoidC::IsExtensionValid(double station, CurveProjType type, SegmentExtension extension) const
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
        extent = m_data->length;
        break;
    default:
        return E_NOTIMPL;
    }
    return CheckExtension(station, extent, extension, false);
}

int32_t ClothoidC::GetLengthFromProjection(double& length, CurveProjType type, double a, double b) const
{
    if (type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    length = a - b;
    return S_OK;
}

int32_t ClothoidC::ComputeTangentDir(double station, CurveProjType type, SegmentExtension extension,
                                     double& direction) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    int32_t result = Derive();
    if (Failed(result) || Failed(result = IsExtensionValid(station, type, extension))) {
        return result;
    }
    if (type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    return CalcDirectionAtDist(direction, station, nullptr);
}

int32_t ClothoidC::ComputePointAlongCurve(double station, double offset, Point3DC& point, CurveProjType type,
                                          SegmentExtension extension) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    int32_t result = Derive();
    if (Failed(result)) {
        return result;
    }
    point.SetSpatialReference(GetSpatialReference());
    if (Failed(result = IsExtensionValid(station, type, extension))) {
        return result;
    }
    if (type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    return CalcSpiral(station, offset, point);
}

int32_t ClothoidC::ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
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
    double cs = 0.0;
    double ce = 0.0;
    GMP_StationOffset(*GetFromPoint(), d.fromDirection, point, &cs, nullptr);
    GMP_StationOffset(*GetToPoint(), d.toDirection, point, &ce, nullptr);
    // A point before the start is refused where the start may not be
    // extended, one beyond the end where the end may not.
    const bool before = cs + kStationTolerance < 0.0;
    const bool beyond = ce > kStationTolerance;
    switch (extension) {
    case eExtNone:
        if (before || beyond) {
            return GMP_E_OUT_OF_RANGE;
        }
        break;
    case eExtCurveBoth:
        break;
    case eExtCurveBeforeStart:
        if (beyond) {
            return GMP_E_OUT_OF_RANGE;
        }
        break;
    case eExtCurveAfterEnd:
        if (before) {
            return GMP_E_OUT_OF_RANGE;
        }
        break;
    default:
        return E_NOTIMPL;
    }
    double s = cs == ce ? cs : cs * d.length / (cs - ce);
    double previous = 0.0;
    double step = 0.0;
    double theta = 0.0;
    double r = 0.0;
    double delta = 0.0;
    // Once the damped steps have settled, one undamped step finishes the
    // station, so that it and the foot agree to far below the step limit.
    bool settled = false;
    for (int count = 0;;) {
        Point3DC onCurve(GetSpatialReference());
        if (Failed(result = ComputePointAlongCurve(s, 0.0, onCurve, eProjAlongCurve, extension))) {
            return result;
        }
        foot.SetX(onCurve.GetX());
        foot.SetY(onCurve.GetY());
        if (Failed(result = ComputeTangentDir(s, eProjAlongCurve, extension, theta))) {
            return result;
        }
        double alpha = 0.0;
        GMP_RectToPolar(&point, &onCurve, &alpha, &r);
        delta = alpha - theta;
        GMP_NormalizeAngleSigned(delta);
        step = std::cos(delta) * r;
        if (settled) {
            s += step;
            r = std::fabs(std::sin(delta) * r);
            break;
        }
        if (count == 0) {
            previous = s;
        } else {
            double k = previous != 0.0 ? std::fabs((step - previous) / previous) : 1.0;
            k = std::clamp(k, 0.7, 1.429);
            step /= k;
            previous = step;
        }
        s += step;
        if (++count > kProjectionSteps) {
            return GMP_E_NO_CONVERGENCE;
        }
        settled = std::fabs(step) < kProjectionStep;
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

int32_t ClothoidC::Intersect(const CurveC& other, Point3DCollectionC& points, SegmentExtension extension,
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

int32_t ClothoidC::QueryLine(double station, double length, double turn, LineC& out,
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

int32_t ClothoidC::QueryNormal(double station, double length, LineC& normal, SegmentExtension extension) const
{
    return QueryLine(station, length, -kHalfPi, normal, extension);
}

int32_t ClothoidC::QueryTangent(double station, double length, LineC& tangent, SegmentExtension extension) const
{
    return QueryLine(station, length, 0.0, tangent, extension);
}

int32_t ClothoidC::GetClosestDistance(const Point3DC& point, double& /*distance*/, Dimension dimension) const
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

int32_t ClothoidC::GetEnvelope(EnvelopeC& envelope) const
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
        const bool exitLike = d.subType == eFullExit || d.subType == ePartialExit;
        const double axis = ((crossing - 1 + (exitLike ? 2 : 0)) % 4) * kHalfPi;
        double g = d.originDirection - axis;
        GMP_NormalizeAngleSigned(g);
        const double t = std::sqrt(2.0 * d.fullRadius * d.fullLength * g);
        const double h = exitLike ? d.length - t : t - (d.fullLength - d.length);
        Point3DC extreme(GetSpatialReference());
        if (Failed(result = CalcSpiral(h, 0.0, extreme))) {
            return result;
        }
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

int32_t ClothoidC::Move(const TranslationC& translation)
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
    return result;
}

int32_t ClothoidC::Rotate(const RotationC& rotation, const Point3DC* centre)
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
    m_computed = false;
    return Create();
}

int32_t ClothoidC::Scale(const ScaleC& /*scale*/)
{
    return E_NOTIMPL;
}

int32_t ClothoidC::Transform(const TransformationC& /*transformation*/)
{
    return E_NOTIMPL;
}

int32_t ClothoidC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    int32_t result = m_data->pi.Project(target, set);
    if (Failed(result) || Failed(result = m_data->phantom.Project(target, set)) ||
        Failed(result = SegmentC::Project(target, set))) {
        return result;
    }
    return BuildFromCoords(kDefinitionSeries, kDefinitionEnd);
}

uint32_t ClothoidC::GetStreamSize() const
{
    return GetStreamHeaderSize() + 42;
}

int32_t ClothoidC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    const DataC& d = *m_data;
    uint32_t stored = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, stored);
    if (Failed(result) || Failed(result = WriteI16(stream, d.definitionMethod)) ||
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

int32_t ClothoidC::Load(StreamC& stream)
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
        (Failed(result = ReadI16(stream, d.definitionMethod)) || Failed(result = ReadF64(stream, d.fromDirection)) ||
         Failed(result = ReadF64(stream, d.toDirection)) || Failed(result = ReadF64(stream, d.fromRadius)) ||
         Failed(result = ReadF64(stream, d.toRadius)) || Failed(result = ReadF64(stream, d.length)))) {
        return result;
    }
    SetDirty(false);
    return AdjustStreamPointer(stream, stored);
}

} // namespace GMP
