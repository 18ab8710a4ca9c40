/*
 * Models a clothoid, a spiral whose curvature grows in proportion to the distance from a straight
 * end. The builders turn a stored definition (two points with radii, or a start direction with one
 * radius) into a shared frame: the phantom point where the curvature is zero, the direction of the
 * tangent there, and the length and radius at the far end. Queries convert a station to a distance
 * from the phantom point, sum two power series for local coordinates and traverse these into plan.
 * An exit spiral uses the same frame, run backwards. Position, direction and extreme point queries
 * therefore need a builder to have filled the frame first.
 */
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

// Series tolerance while building from points. It bounds the last term added, so it is a length in
// coordinate units, as is the allowed end miss below it.
constexpr double kDefinitionSeries = 0.0001;
constexpr double kClothoidDefinitionEnd = 0.002;
// Deliberate pairing: this limit is above kMaximumTerms, so a series still too coarse after nine
// correction terms reports no convergence instead of returning a cut-off sum.
constexpr int kTermLimit = 15;
constexpr int kMaximumTerms = 9;
constexpr int kClothoidProjectionSteps = 35;
constexpr double kClothoidProjectionStep = 0.00002;
constexpr double kClothoidStraightRadius = 1000000.0;

// One series by the ratio of consecutive terms; `numeratorShift` and
// `denominatorShift` select the x (-3, +1) or y (-1, +3) series.
int32_t SumSeries(double first, double tau, int numeratorShift, int denominatorShift, int oddShift,
                  double tolerance, int termLimit, double& sum)
{
    double term = first;
    sum = first;
    for (int i = 1;; ++i) {
        // Each term follows from the one before, without powers or factorials. For x the first
        // ratio is -tau² · 1/5/1/2/1 = -tau²/10, for y it is -tau² · 3/7/1/2/3 = -tau²/14.
        term *= -tau * tau * (4 * i + numeratorShift) / (4 * i + denominatorShift) / i / 2 / (2 * i + oddShift);
        sum += term;
        // Tested before the hard maximum, so a caller passing a limit of nine or less accepts the
        // truncated sum as success.
        if (i == termLimit || std::fabs(term) <= tolerance) {
            return S_OK;
        }
        if (i == kMaximumTerms) {
            return GMP_E_NO_CONVERGENCE;
        }
    }
}

} // namespace

// Local coordinates at distance l from the straight end, x along the tangent there. tau is the
// angle turned so far. A negative radius makes tau and y negative and leaves x unchanged, since x
// uses only even powers. For l = fullLength = 100 and radius 500, tau is 0.1, x about 99.900 and y
// about 3.331.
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

// The frame of the spiral: its origin is the phantom point.
struct ClothoidC::DataC {
    // The members start as NaN, which CalcDirectionAtDist uses to recognise a frame that has not
    // been built. The product fullLength · fullRadius is the constant of the spiral: radius times
    // distance from the phantom point equals it everywhere.
    double originDirection = GetQuietNAN4Double();
    double fullLength = GetQuietNAN4Double();
    double fullRadius = GetQuietNAN4Double();
    double seriesTolerance = 0.0002;
};

ClothoidC::ClothoidC(const RefCountPtrC<SpatialReferenceC>& reference) : m_data(std::make_unique<DataC>())
{
    if (reference) {
        (void)SetSpatialReference(reference);  // refused only without a reference
    }
}

// The frame is copied deeply, so the two spirals never share a DataC and changing one leaves the
// other alone.
ClothoidC::ClothoidC(const ClothoidC& other)
    : TransitionCurveC(other), m_data(std::make_unique<DataC>(*other.m_data))
{
}

ClothoidC& ClothoidC::operator=(const ClothoidC& other)
{
    if (this != &other) {
        TransitionCurveC::operator=(other);
        *m_data = *other.m_data;
    }
    return *this;
}

// Defined here because unique_ptr needs the complete DataC to delete it.
ClothoidC::~ClothoidC() = default;

int16_t ClothoidC::GetDefinitionMethod() const
{
    return m_def.creationKind;
}

// Converts a station, counted from the from point, to a distance from the phantom point. With a
// full length of 150 and a piece of 100, station 0 of an entry is at 50 and station 0 of an exit
// at 150, from where the distance falls.
double ClothoidC::DistanceFromPhantom(double station) const
{
    const DataC& d = *m_data;
    if (!m_def.IsExit()) {
        return station + d.fullLength - m_def.length;
    }
    return d.fullLength - station;
}

void ClothoidC::LocalToPlan(Point3DC& out, double x, double y) const
{
    GMP_Traverse(out, &m_def.phantom, m_data->originDirection, x, y);
}

// Tangent direction in the sense of travel, as a counterclockwise angle. A positive fullRadius
// bends to the right, so the angle turned is subtracted. The optional radius carries the sign of
// fullRadius, which for an exit is the opposite of m_def.fromRadius.
int32_t ClothoidC::CalcDirectionAtDist(double& direction, double station, double* radius) const
{
    const DataC& d = *m_data;
    if (IsNAN(m_def.length) || IsNAN(d.originDirection) || IsNAN(d.fullLength) || IsNAN(d.fullRadius)) {
        return E_FAIL;
    }
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (m_def.kind > ePartialExit) {
        return E_NOTIMPL;
    }
    const double l = DistanceFromPhantom(station);
    const double tau = std::fabs(l * l / (2.0 * d.fullRadius * d.fullLength));
    direction = d.originDirection + (d.fullRadius > 0.0 ? -tau : tau);
    // An exit is travelled towards the phantom point, against the frame's own direction, hence the
    // half turn.
    if (m_def.IsExit()) {
        direction += kPi;
    }
    GMP_NormalizeAngle(direction);
    if (radius != nullptr) {
        // The radius grows without bound near the phantom point, so at or behind it a large finite
        // radius of the same sign stands for the straight.
        if (l > 0.000001) {
            *radius = d.fullRadius * d.fullLength / l;
        } else {
            *radius = d.fullRadius > 0.0 ? kClothoidStraightRadius : -kClothoidStraightRadius;
        }
    }
    return S_OK;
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
    if (m_def.kind > ePartialExit) {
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
    // (sin, -cos) is the unit vector to the right of travel, so a positive offset lies right for
    // entries and exits alike. The direction already includes the half turn of an exit.
    point.SetX(point.GetX() + offset * std::sin(direction));
    point.SetY(point.GetY() - offset * std::cos(direction));
    return S_OK;
}

// Finds the start tangent from the chord: the length and radius fix the angle phi between them.
// Right-hand curves have their tangent to the left of the chord, so phi is added for a positive
// radius and subtracted for a negative one.
int32_t ClothoidC::BuildFullEntryFromCoordsAndRadius(double seriesTolerance, double endTolerance)
{
    DataC& d = *m_data;
    const double chord = DirectionTo(*GetFromPoint(), *GetToPoint());
    double x = 0.0;
    double y = 0.0;
    if (Failed(CalcClothoidCoords(m_def.length, m_def.toRadius, m_def.length, seriesTolerance, kTermLimit, x, y))) {
        return GMP_E_NO_SOLUTION;
    }
    double phi = std::fabs(std::atan(y / x));
    if (m_def.toRadius < 0.0) {
        phi = -phi;
    }
    m_def.fromDirection = Normalized(chord + phi);
    d.fullLength = m_def.length;
    d.originDirection = m_def.fromDirection;
    m_def.phantom = *GetFromPoint();
    d.fullRadius = m_def.toRadius;
    const int32_t result = DeriveEnds(false);
    if (Failed(result)) {
        return result;
    }
    Point3DC end(GetSpatialReference());
    LocalToPlan(end, x, y);
    // The chord gave only a direction; its length was not used. This check is what refuses a
    // length and radius that do not fit the distance between the two points.
    return CheckEnd(end, *GetToPoint(), endTolerance);
}

// Solves the exit as an entry seen from its to point, which is the straight end. A right-hand
// curve becomes left-hand in that view, so fullRadius takes the opposite sign of fromRadius.
int32_t ClothoidC::BuildFullExitFromCoordsAndRadius(double seriesTolerance, double endTolerance)
{
    DataC& d = *m_data;
    const double chord = DirectionTo(*GetToPoint(), *GetFromPoint());
    double x = 0.0;
    double y = 0.0;
    if (Failed(CalcClothoidCoords(m_def.length, std::fabs(m_def.fromRadius), m_def.length, seriesTolerance, kTermLimit,
                                  x, y))) {
        return GMP_E_NO_SOLUTION;
    }
    double phi = std::atan(y / x);
    if (m_def.fromRadius > 0.0) {
        phi = -phi;
    }
    d.originDirection = Normalized(chord + phi);
    d.fullLength = m_def.length;
    m_def.phantom = *GetToPoint();
    d.fullRadius = -m_def.fromRadius;
    const int32_t result = DeriveEnds(true);
    if (Failed(result)) {
        return result;
    }
    // The series ran on the absolute radius, so y is positive until given the side of fullRadius
    // here.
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
    const double r1 = m_def.fromRadius;
    const double r2 = m_def.toRadius;
    if (!GMP_SameSign(r1, r2)) {
        return GMP_E_RADII_SIGNS;
    }
    // The phantom point lies l1 before the from point, where r1 · l1 = r2 · (l1 + length). For r1
    // = 1000, r2 = 500 and length 100, l1 is 100 and the full length 200. l1 is positive only if
    // r1 is the larger in magnitude.
    const double l1 = r2 * m_def.length / (r1 - r2);
    d.fullLength = l1 + m_def.length;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    // The stretch up to the from point is a full clothoid in itself, of length l1 and end radius
    // r1, because r1 · l1 equals r2 · fullLength.
    int32_t result = CalcClothoidCoords(l1, std::fabs(r1), l1, seriesTolerance, kTermLimit, x1, y1);
    if (Failed(result) ||
        Failed(result = CalcClothoidCoords(d.fullLength, std::fabs(r2), d.fullLength, seriesTolerance, kTermLimit,
                                           x2, y2))) {
        return result;
    }
    const double chord = DirectionTo(*GetFromPoint(), *GetToPoint());
    // Angle of the chord in the local frame. Subtracting it from the chord's plan direction
    // orients the frame; the y values must change side together with phi, before the traverse back
    // uses them.
    double phi = std::fabs(std::atan((y2 - y1) / (x2 - x1)));
    if (r2 < 0.0) {
        phi = -phi;
        y1 = -y1;
        y2 = -y2;
    }
    d.originDirection = Normalized(chord + phi);
    (void)m_def.phantom.SetSpatialReference(GetSpatialReference());  // never null
    GMP_TraverseBack(m_def.phantom, GetFromPoint(), d.originDirection, x1, y1);
    // This origin is a constructed point off the stored piece of curve, so it has no height.
    m_def.phantom.SetZ(GetQuietNAN4Double());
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
    const double r1 = m_def.fromRadius;
    const double r2 = m_def.toRadius;
    if (!GMP_SameSign(r1, r2)) {
        return GMP_E_RADII_SIGNS;
    }
    // Mirror of the partial entry: l1 now runs from the phantom point to the to point, and the
    // from point is at fullLength. For r1 = 500, r2 = 1000 and length 100, l1 is again 100. Here
    // r2 must be the larger in magnitude.
    const double l1 = r1 * m_def.length / (r2 - r1);
    d.fullLength = l1 + m_def.length;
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
    (void)m_def.phantom.SetSpatialReference(GetSpatialReference());  // never null
    GMP_TraverseBack(m_def.phantom, GetToPoint(), d.originDirection, x2, y2);
    m_def.phantom.SetZ(GetQuietNAN4Double());
    d.fullRadius = -r1;
    if (Failed(result = DeriveEnds(true))) {
        return result;
    }
    Point3DC start(GetSpatialReference());
    LocalToPlan(start, x1, y1);
    return CheckEnd(start, *GetFromPoint(), endTolerance);
}

// Works forward from the start, which is the phantom point itself. The frame must be set before
// LocalToPlan reads it, and the signed radius already puts y on the proper side.
int32_t ClothoidC::BuildFullEntryBasic()
{
    DataC& d = *m_data;
    d.fullLength = m_def.length;
    d.originDirection = m_def.fromDirection;
    m_def.phantom = *GetFromPoint();
    d.fullRadius = m_def.toRadius;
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
    int32_t result = CalcClothoidCoords(m_def.length, std::fabs(m_def.fromRadius), m_def.length, d.seriesTolerance,
                                        kTermLimit, x, y);
    if (Failed(result)) {
        return result;
    }
    // The whole spiral turns by length / (2 · radius), and the half turn makes the end tangent
    // look back along the curve. From direction 0, length 100 and radius 500 give pi - 0.1.
    d.originDirection = Normalized(m_def.fromDirection - m_def.length / (2.0 * m_def.fromRadius) + kPi);
    if (m_def.fromRadius > 0.0) {
        y = -y;
    }
    Point3DC to(*GetFromPoint());
    // The start is known and the phantom point is not, so the local offset of the start is taken
    // off to reach the to point, which then becomes the phantom point.
    GMP_TraverseBack(to, GetFromPoint(), d.originDirection, x, y);
    if (Failed(result = SetToPoint(to))) {
        return result;
    }
    d.fullLength = m_def.length;
    m_def.phantom = to;
    d.fullRadius = -m_def.fromRadius;
    return DeriveEnds(true);
}

int32_t ClothoidC::CreateEntry(Point3DC from, double fromDirection, double radius, double length, bool clockwise)
{
    // NaN marks the straight end, which has no finite radius; CreateExit passes it for the other
    // end.
    return CreateFromStart(from, fromDirection, GetQuietNAN4Double(), radius, length, clockwise, eFullEntry);
}

int32_t ClothoidC::CreateExit(Point3DC from, double fromDirection, double radius, double length, bool clockwise)
{
    return CreateFromStart(from, fromDirection, radius, GetQuietNAN4Double(), length, clockwise, eFullExit);
}

int32_t ClothoidC::BuildFromCoords()
{
    switch (m_def.kind) {
    case eFullEntry:
        return BuildFullEntryFromCoordsAndRadius(kDefinitionSeries, kClothoidDefinitionEnd);
    case eFullExit:
        return BuildFullExitFromCoordsAndRadius(kDefinitionSeries, kClothoidDefinitionEnd);
    case ePartialEntry:
        return BuildPartialEntryFromCoordsAndRadii(kDefinitionSeries, kClothoidDefinitionEnd);
    case ePartialExit:
        return BuildPartialExitFromCoordsAndRadii(kDefinitionSeries, kClothoidDefinitionEnd);
    }
    return E_NOTIMPL;
}

// Only the full kinds can be built from a start direction; the partial ones need both end points.
int32_t ClothoidC::BuildFromStart()
{
    switch (m_def.kind) {
    case eFullEntry:
        return BuildFullEntryBasic();
    case eFullExit:
        return BuildFullExitBasic();
    case ePartialEntry:
    case ePartialExit:
        break;
    }
    return E_NOTIMPL;
}

// Finds the foot of the perpendicular by iteration: it walks along the curve until the vector to
// the point has no component along the tangent. Only x and y of the foot are written here.
int32_t ClothoidC::ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                       SegmentExtension extension, double* station, double* offset,
                                       double* direction) const
{
    int32_t result = CheckProbe(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point), point);
    if (Failed(result)) {
        return result;
    }
    (void)foot.SetSpatialReference(GetSpatialReference());  // never null
    // Must precede the range tests, which read the end directions and the length from the
    // definition.
    if (Failed(result = Derive())) {
        return result;
    }
    if (type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    double cs = 0.0;
    double ce = 0.0;
    // cs is how far the point lies past the start, measured along the start tangent; ce is the
    // same at the end, so it is negative for a point short of the end.
    GMP_StationOffset(*GetFromPoint(), m_def.fromDirection, point, &cs, nullptr);
    GMP_StationOffset(*GetToPoint(), m_def.toDirection, point, &ce, nullptr);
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
    // First guess by linear interpolation between the two end tangents: cs = 30 and ce = -70 on a
    // length of 100 give 30. Equal values would divide by zero.
    double s = cs == ce ? cs : cs * m_def.length / (cs - ce);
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
        // Component of the vector to the point along the tangent, which is zero at the foot.
        step = std::cos(delta) * r;
        if (settled) {
            s += step;
            r = std::fabs(std::sin(delta) * r);
            break;
        }
        if (count == 0) {
            previous = s;
        } else {
            // Scales the step by how much the previous one achieved: after a step of 1.0, a
            // remaining 0.2 gives k = 0.8 and a step of 0.25. The clamp keeps the scaling between
            // about 0.7 and 1.43, so one poor ratio cannot throw the station far off.
            double k = previous != 0.0 ? std::fabs((step - previous) / previous) : 1.0;
            k = std::clamp(k, 0.7, 1.429);
            step /= k;
            previous = step;
        }
        s += step;
        if (++count > kClothoidProjectionSteps) {
            return GMP_E_NO_CONVERGENCE;
        }
        settled = std::fabs(step) < kClothoidProjectionStep;
    }
    if (station != nullptr) {
        *station = s;
    }
    // A positive delta puts the point left of the tangent, so its offset is negative, the same
    // sign rule as in CalcSpiral.
    if (offset != nullptr) {
        *offset = delta > 0.0 ? -r : r;
    }
    if (direction != nullptr) {
        *direction = theta;
    }
    return S_OK;
}

int32_t ClothoidC::ExtremePoint(int crossing, Point3DC& extreme) const
{
    const DataC& d = *m_data;
    const bool exitLike = m_def.IsExit();
    // Axis direction for the tangent to match, in quarter turns: crossing 1 is 0, crossing 2 is
    // pi/2. An exit adds two quarters because its frame points against travel.
    const double axis = ((crossing - 1 + (exitLike ? 2 : 0)) % 4) * kHalfPi;
    double g = d.originDirection - axis;
    GMP_NormalizeAngleSigned(g);
    // Inverts tau = t² / (2 · fullRadius · fullLength) for the distance at which the tangent has
    // turned by g. Radius 500, length 100 and g = 0.1 give 100. The root is real only if g and
    // fullRadius share their sign.
    const double t = std::sqrt(2.0 * d.fullRadius * d.fullLength * g);
    const double h = exitLike ? m_def.length - t : t - (d.fullLength - m_def.length);
    return CalcSpiral(h, 0.0, extreme);
}

} // namespace GMP
