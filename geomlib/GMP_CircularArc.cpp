/*
 * Holds a circular arc between two end points and answers curve queries on it with plane
 * trigonometry. Each Create that takes arguments reduces them to the same state in DataC: centre,
 * signed radius, the tangent directions at both ends and the point where those tangents meet.
 * Setting an end clears m_computed, and length, point and intersection queries call Derive, which
 * repeats the construction recorded as the definition method. Intersections yield two candidate
 * points, which are kept only if they project onto both curves within the requested extension.
 */
#include "GMP_CircularArc.h"

#include "GMP_CurveSupport.h"
#include "GMP_Envelope.h"
#include "GMP_Line.h"
#include "GMP_Numeric.h"
#include "GMP_PlaneGeometry.h"
#include "GMP_Point3DCollection.h"
#include "GMP_ProjectionHelper.h"
#include "GMP_SpatialReference.h"
#include "GMP_StreamIO.h"
#include "GMP_TransformOperands.h"

#include <algorithm>
#include <cmath>

namespace GMP {

using namespace curve;

namespace {

// Tolerance for reducing the centre's distances to the two ends to one radius.
constexpr double kRadiusMismatch = 0.001;
// Used both in intersecting a line with the circle and in deciding that two candidate points are
// the same.
constexpr double kArcCircleTolerance = 0.0001;

} // namespace

// Kept out of the class definition behind a pointer. Angles are measured counterclockwise from the
// X axis, as the cosine and sine in ComputePointAlongCurve show.
struct CircularArcC::DataC {
    Point3DC pi;
    Point3DC centre;
    // The sign carries the sense of travel: positive is clockwise, negative counterclockwise. It
    // has to agree with the clockwise flag, because some formulas read one and some the other.
    double radius = GetQuietNAN4Double();
    // Directions of travel along the tangent at each end, not angles seen from the centre; the two
    // differ by a quarter turn.
    double fromDirection = GetQuietNAN4Double();
    double toDirection = GetQuietNAN4Double();
    bool clockwise = false;
    // Tells Create() what to rebuild from: 0 is nothing, 1 the centre, 2, 3 and 5 the radius; 4 is
    // not implemented. The three-point form also records 1, and the tangent form records 5.
    int16_t definitionMethod = 0;
};

CircularArcC::CircularArcC(const RefCountPtrC<SpatialReferenceC>& reference) : m_data(std::make_unique<DataC>())
{
    m_data->pi.SetEmpty();
    m_data->centre.SetEmpty();
    // Must follow the creation of m_data, because SetSpatialReference writes to the points inside
    // it.
    if (reference) {
        (void)SetSpatialReference(reference);  // refused only without a reference
    }
}

// The copy gets a DataC of its own, so a later change to one arc does not show in the other.
CircularArcC::CircularArcC(const CircularArcC& other)
    : SegmentC(other), m_data(std::make_unique<DataC>(*other.m_data))
{
}

CircularArcC& CircularArcC::operator=(const CircularArcC& other)
{
    if (this != &other) {
        SegmentC::operator=(other);
        *m_data = *other.m_data;
    }
    return *this;
}

// Defined here, where DataC is complete, since the owning pointer needs the full type to delete
// it.
CircularArcC::~CircularArcC() = default;

bool CircularArcC::IsEmpty() const
{
    // Two ends alone do not make an arc; without a centre and a radius it still counts as empty.
    return SegmentC::IsEmpty() || m_data->centre.IsEmpty() || IsNAN(m_data->radius);
}

void CircularArcC::SetEmpty()
{
    SegmentC::SetEmpty();
    // Fetched before the reset and put back on the fresh points, so that they stay in the arc's
    // system. The reset also returns the definition method to 0.
    const RefCountPtrC<SpatialReferenceC> reference = GetSpatialReference();
    *m_data = DataC();
    m_data->pi.SetEmpty();
    m_data->centre.SetEmpty();
    (void)m_data->pi.SetSpatialReference(reference);  // never null
    (void)m_data->centre.SetSpatialReference(reference);  // never null
}

int32_t CircularArcC::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    int32_t result = m_data->pi.SetSpatialReference(reference);
    if (Failed(result) || Failed(result = m_data->centre.SetSpatialReference(reference))) {
        return result;
    }
    return SegmentC::SetSpatialReference(reference);
}

int32_t CircularArcC::SetFromPoint(const Point3DC& point)
{
    const int32_t result = SegmentC::SetFromPoint(point);
    if (Succeeded(result)) {
        // The centre or radius, directions and tangent point belonged to the old end. The next
        // Derive rebuilds them: an arc defined by its centre keeps that centre, one defined by its
        // radius gets a new centre.
        m_computed = false;
    }
    return result;
}

int32_t CircularArcC::SetToPoint(const Point3DC& point)
{
    const int32_t result = SegmentC::SetToPoint(point);
    if (Succeeded(result)) {
        m_computed = false;
    }
    return result;
}

// Builds the arc from its chord and radius. The caller's sign on the radius is ignored; the
// clockwise flag alone decides it, so -50 with clockwise set is stored as 50.
int32_t CircularArcC::Create(const Point3DC& from, const Point3DC& to, double radius, bool clockwise)
{
    int32_t result = CheckDefiningPoints({&from, &to});
    if (Failed(result)) {
        return result;
    }
    // Copied because the arguments may be this arc's own points. Reversing an arc by passing its
    // end as the start would otherwise overwrite one argument before it was read.
    const Point3DC start(from);
    const Point3DC end(to);
    if (Failed(result = SetFromPoint(start)) || Failed(result = SetToPoint(end))) {
        return result;
    }
    m_data->clockwise = clockwise;
    m_data->radius = clockwise ? std::fabs(radius) : -std::fabs(radius);
    Point3DC centre;
    result = GMP_ArcFromChord(start, end, m_data->radius, nullptr, nullptr, nullptr, &centre, nullptr, nullptr);
    if (Failed(result)) {
        return result;
    }
    m_data->centre.SetX(centre.GetX());
    m_data->centre.SetY(centre.GetY());
    (void)m_data->centre.SetSpatialReference(GetSpatialReference());  // never null
    // Needs the ends, the centre and the sign of the radius in place, and must itself run before
    // CalculatePI, which intersects the directions it sets.
    CalcToFromDir();
    // No meeting point is not an error. The tangents of a half circle, say from (-10, 0) to (10,
    // 0) about (0, 0), are parallel; the arc is valid and only this point is emptied.
    if (Failed(CalculatePI())) {
        m_data->pi.SetEmpty();
    }
    // Set last, because SetFromPoint and SetToPoint cleared it and a failure on the way must leave
    // the arc marked as not computed.
    m_computed = true;
    m_data->definitionMethod = 2;
    return S_OK;
}

int32_t CircularArcC::Create(const Point3DC& from, const Point3DC& to, const Point3DC& centre, bool clockwise)
{
    int32_t result = CheckDefiningPoints({&from, &to, &centre});
    if (Failed(result)) {
        return result;
    }
    const Point3DC start(from);
    const Point3DC end(to);
    // The centre is copied too: it may be the very member that is assigned below.
    const Point3DC middle(centre);
    if (Failed(result = SetFromPoint(start)) || Failed(result = SetToPoint(end))) {
        return result;
    }
    m_data->centre = middle;
    (void)m_data->centre.SetSpatialReference(GetSpatialReference());  // never null
    m_data->clockwise = clockwise;
    // GMP_RectToPolar returns the distance between the two points; its last two arguments, angle
    // and distance, are optional outputs.
    const double dFrom = GMP_RectToPolar(&start, &middle, nullptr, nullptr);
    const double dTo = GMP_RectToPolar(&end, &middle, nullptr, nullptr);
    double radius = 0.0;
    // The two ends must be equally far from the centre to lie on one circle, so a mismatch ends
    // the construction here.
    result = GMP_MeanIfClose(radius, dFrom, dTo, kRadiusMismatch);
    if (Failed(result)) {
        return result;
    }
    m_data->radius = clockwise ? radius : -radius;
    CalcToFromDir();
    if (Failed(CalculatePI())) {
        m_data->pi.SetEmpty();
    }
    m_computed = true;
    m_data->definitionMethod = 1;
    return S_OK;
}

// Rounds the corner p1, pi, p3 with an arc of the given radius. p1 and p3 serve only to give
// directions; the arc's real ends lie on the two legs. For (0, 0), (100, 0), (100, 100) and radius
// 20 the turn is a left quarter, so the radius becomes -20, the tangent length 20 * tan(45
// degrees) = 20, and the arc runs from (80, 0) to (100, 20).
int32_t CircularArcC::Create(const Point3DC& p1, const Point3DC& pi, const Point3DC& p3, double radius)
{
    int32_t result = CheckDefiningPoints({&p1, &pi, &p3});
    if (Failed(result)) {
        return result;
    }
    DataC& d = *m_data;
    d.fromDirection = DirectionTo(p1, pi);
    d.toDirection = DirectionTo(pi, p3);
    d.definitionMethod = 5;
    d.pi = pi;
    (void)d.pi.SetSpatialReference(GetSpatialReference());  // never null
    // The raw difference can be off by a full turn, so it is normalized to a signed angle before
    // its sign is used. A negative turn bends to the right, which is clockwise.
    double turn = d.toDirection - d.fromDirection;
    GMP_NormalizeAngleSigned(turn);
    d.clockwise = turn < 0.0;
    d.radius = d.clockwise ? std::fabs(radius) : -std::fabs(radius);
    const double tangent = std::fabs(std::tan(turn / 2.0) * d.radius);
    Point3DC start(GetSpatialReference());
    Point3DC end(GetSpatialReference());
    start.SetCoords(0.0, 0.0, GetQuietNAN4Double());
    end.SetCoords(0.0, 0.0, GetQuietNAN4Double());
    // The start lies back from the corner along the first leg, hence the minus sign; the end lies
    // forward along the second.
    GMP_Traverse(start, &d.pi, d.fromDirection, -tangent, 0.0);
    GMP_Traverse(end, &d.pi, d.toDirection, tangent, 0.0);
    if (Failed(result = SetFromPoint(start)) || Failed(result = SetToPoint(end))) {
        return result;
    }
    Point3DC centre;
    result = GMP_ArcFromChord(start, end, d.radius, nullptr, nullptr, nullptr, &centre, nullptr, nullptr);
    if (Failed(result)) {
        return result;
    }
    d.centre.SetCoords(centre.GetX(), centre.GetY(), GetQuietNAN4Double());
    (void)d.centre.SetSpatialReference(GetSpatialReference());  // never null
    // Neither CalcToFromDir nor CalculatePI is needed here, since the directions and the corner
    // were given by the input.
    m_computed = true;
    return S_OK;
}

// Finds the centre where the perpendicular bisectors of the two chords meet. For (-10, 0), (0,
// 10), (10, 0) these start at (-5, 5) and (5, 5) and meet at (0, 0). The direction falls by a
// quarter turn from the first chord to the second, so the arc is clockwise with radius 10.
int32_t CircularArcC::Create(const Point3DC& p1, const Point3DC& p2, const Point3DC& p3)
{
    int32_t result = CheckDefiningPoints({&p1, &p2, &p3});
    if (Failed(result)) {
        return result;
    }
    const Point3DC start(p1);
    const Point3DC end(p3);
    if (Failed(result = SetFromPoint(start)) || Failed(result = SetToPoint(end))) {
        return result;
    }
    const Point3DC m1((p1.GetX() + p2.GetX()) / 2.0, (p1.GetY() + p2.GetY()) / 2.0, GetQuietNAN4Double());
    const Point3DC m2((p2.GetX() + p3.GetX()) / 2.0, (p2.GetY() + p3.GetY()) / 2.0, GetQuietNAN4Double());
    const double beta1 = DirectionTo(p1, p2);
    const double beta2 = DirectionTo(p2, p3);
    Point3DC centre;
    result = GMP_IntersectLines(centre, &m1, beta1 + kHalfPi, &m2, beta2 + kHalfPi, nullptr, nullptr);
    // Parallel bisectors mean that the three points lie on one straight line, which has no circle.
    if (result == GMP_E_PARALLEL) {
        return GMP_E_COLLINEAR;
    }
    if (Failed(result)) {
        return result;
    }
    DataC& d = *m_data;
    d.centre.SetCoords(centre.GetX(), centre.GetY(), GetQuietNAN4Double());
    (void)d.centre.SetSpatialReference(GetSpatialReference());  // never null
    // The middle point is not stored, so a later rebuild works from the centre found here.
    d.definitionMethod = 1;
    double radius = 0.0;
    // fromDirection holds the angle from the centre to the start for the moment. The quarter turn
    // added below makes it a tangent direction, and toDirection is treated the same way.
    GMP_RectToPolar(&start, &d.centre, &d.fromDirection, &radius);
    d.toDirection = DirectionTo(d.centre, end);
    double turn = beta2 - beta1;
    GMP_NormalizeAngleSigned(turn);
    d.clockwise = turn < 0.0;
    d.radius = d.clockwise ? radius : -radius;
    d.fromDirection = Normalized(d.fromDirection + (d.clockwise ? -kHalfPi : kHalfPi));
    d.toDirection = Normalized(d.toDirection + (d.clockwise ? -kHalfPi : kHalfPi));
    if (Failed(CalculatePI())) {
        d.pi.SetEmpty();
    }
    m_computed = true;
    return S_OK;
}

// Rebuilds the derived state from the stored definition, or returns at once if it is current.
// S_FALSE means that there is no definition to build from. As that is a success code, callers that
// need the geometry compare with S_OK instead of testing Failed.
int32_t CircularArcC::Create()
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (m_computed) {
        return S_OK;
    }
    // Copies, because the Create called below sets both ends again.
    const Point3DC from(*GetFromPoint());
    const Point3DC to(*GetToPoint());
    switch (m_data->definitionMethod) {
    case 0:
        return S_FALSE;
    case 1: {
        const Point3DC centre(m_data->centre);
        return Create(from, to, centre, m_data->clockwise);
    }
    case 2:
    case 3:
    case 5:
        // This Create records method 2, so an arc that was 3 or 5 is defined by its ends and
        // radius from now on.
        return Create(from, to, m_data->radius, m_data->clockwise);
    case 4:
        return E_NOTIMPL;
    default:
        return S_FALSE;
    }
}

int32_t CircularArcC::Derive() const
{
    // Queries are const to their callers; deriving only completes the
    // definition the arc already holds.
    return const_cast<CircularArcC*>(this)->Create();
}

// Turns the angle from the centre to each end by a quarter turn in the sense of travel. With
// centre (0, 0), start (0, 10) and radius 10, the angle is 90 degrees and the direction 0: a
// clockwise arc leaves its top towards positive X.
void CircularArcC::CalcToFromDir()
{
    DataC& d = *m_data;
    const double turn = d.radius > 0.0 ? -kHalfPi : kHalfPi;
    d.fromDirection = Normalized(DirectionTo(d.centre, *GetFromPoint()) + turn);
    d.toDirection = Normalized(DirectionTo(d.centre, *GetToPoint()) + turn);
}

int32_t CircularArcC::CalculatePI()
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    // Works on a local point, so a failure leaves the stored one untouched; the Create methods
    // then empty it themselves.
    Point3DC pi;
    const int32_t result = GMP_IntersectLines(pi, GetFromPoint(), m_data->fromDirection, GetToPoint(),
                                              m_data->toDirection, nullptr, nullptr);
    if (Failed(result)) {
        return result;
    }
    m_data->pi.SetCoords(pi.GetX(), pi.GetY(), GetQuietNAN4Double());
    (void)m_data->pi.SetSpatialReference(GetSpatialReference());  // never null
    return S_OK;
}

const Point3DC* CircularArcC::GetCenterPoint() const
{
    return &m_data->centre;
}

double CircularArcC::GetRadius() const
{
    return m_data->radius;
}

const Point3DC* CircularArcC::GetPIPoint() const
{
    return &m_data->pi;
}

bool CircularArcC::IsClockwise() const
{
    return m_data->clockwise;
}

int16_t CircularArcC::GetDefinitionMethod() const
{
    return m_data->definitionMethod;
}

double CircularArcC::GetFromDir() const
{
    return CanComputeOnCoordSystem() ? m_data->fromDirection : GetQuietNAN4Double();
}

double CircularArcC::GetToDir() const
{
    return CanComputeOnCoordSystem() ? m_data->toDirection : GetQuietNAN4Double();
}

double CircularArcC::GetFromAngle() const
{
    if (!CanComputeOnCoordSystem()) {
        return GetQuietNAN4Double();
    }
    // Undoes the quarter turn of CalcToFromDir, giving the angle from the centre to the start:
    // direction 0 on a clockwise arc becomes 90 degrees.
    return Normalized(m_data->fromDirection + (m_data->clockwise ? kHalfPi : -kHalfPi));
}

double CircularArcC::GetToAngle() const
{
    if (!CanComputeOnCoordSystem()) {
        return GetQuietNAN4Double();
    }
    return Normalized(m_data->toDirection + (m_data->clockwise ? kHalfPi : -kHalfPi));
}

double CircularArcC::GetCentralAngle() const
{
    if (!CanComputeOnCoordSystem()) {
        return GetQuietNAN4Double();
    }
    double angle = m_data->toDirection - m_data->fromDirection;
    if (IsNAN(angle)) {
        return angle;
    }
    GMP_NormalizeAngleSigned(angle);
    return std::fabs(angle);
}

double CircularArcC::GetChordAngle() const
{
    // Tests only the ends, so the chord direction is available before the arc has a centre.
    if (!CanComputeOnCoordSystem() || SegmentC::IsEmpty()) {
        return GetQuietNAN4Double();
    }
    return DirectionTo(*GetFromPoint(), *GetToPoint());
}

double CircularArcC::GetLength() const
{
    if (!CanComputeOnCoordSystem() || Failed(Derive())) {
        return GetQuietNAN4Double();
    }
    double a = Normalized(m_data->fromDirection);
    double b = Normalized(m_data->toDirection);
    // Clockwise travel lowers the direction and counterclockwise raises it; a full turn is added
    // where the sweep passes zero. Clockwise from 45 to 315 degrees becomes 405 - 315 = 90
    // degrees, which on radius 10 is about 15.71. Sweeps of more than a half circle are measured
    // correctly this way.
    if (m_data->clockwise && a < b) {
        a += kTwoPi;
    }
    if (!m_data->clockwise && a > b) {
        b += kTwoPi;
    }
    return std::fabs((a - b) * m_data->radius);
}

double CircularArcC::GetArea() const
{
    return (!IsEmpty() && CanComputeOnCoordSystem()) ? 0.0 : GetQuietNAN4Double();
}

int32_t CircularArcC::GetDirection(double& direction, double station, SegmentExtension extension) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    const double r = m_data->radius;
    // Dividing by the signed radius moves the angle the right way for both senses: down for
    // clockwise, up for counterclockwise. The value is written before the range test, so it is
    // filled in even when GMP_E_OUT_OF_RANGE is returned.
    direction = Normalized(DirectionTo(m_data->centre, *GetFromPoint()) - station / r + (r >= 0.0 ? -kHalfPi : kHalfPi));
    const double length = GetLength();
    bool refused = false;
    // Each extension leaves one side of the arc open, both or neither; a station is refused only
    // on a side that is closed.
    switch (extension) {
    case eExtNone:
        refused = station < 0.0 || station > length;
        break;
    case eExtCurveBoth:
        break;
    case eExtCurveBeforeStart:
        refused = station > length;
        break;
    case eExtCurveAfterEnd:
        refused = station < 0.0;
        break;
    default:
        return E_NOTIMPL;
    }
    return refused ? GMP_E_OUT_OF_RANGE : S_OK;
}

int32_t CircularArcC::ComputePointAlongCurve(double station, double offset, Point3DC& point, CurveProjType type,
                                             SegmentExtension extension) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    int32_t result = Derive();
    // S_FALSE, an arc without a definition, must fail as well, or the formulas below would run on
    // NaN.
    if (result != S_OK) {
        return Failed(result) ? result : E_FAIL;
    }
    (void)point.SetSpatialReference(GetSpatialReference());  // never null
    if (Failed(result = IsExtensionValid(station, type, extension, kStationRule))) {
        return result;
    }
    const DataC& d = *m_data;
    const double r = d.radius;
    if (type == eProjAlongX) {
        // In this mode the station is a distance in X from the start, not an arc length, and the
        // offset is added straight to Y.
        const double x = GetFromPoint()->GetX() + station;
        point.SetX(x);
        double y = 0.0;
        if (Failed(result = GMP_CircleYAtX(y, x, &d.centre, r))) {
            return result;
        }
        point.SetY(y + offset);
        return S_OK;
    }
    if (type == eProjAlongCurve) {
        const double a0 = DirectionTo(d.centre, *GetFromPoint());
        // A positive offset lies to the right of travel, which is towards the centre when
        // clockwise and away from it otherwise. An offset of 2 gives a distance of 8 from the
        // centre for radius 10, and 12 for radius -10.
        const double rho = r >= 0.0 ? std::fabs(r) - offset : std::fabs(r) + offset;
        const double angle = a0 - station / r;
        point.SetX(d.centre.GetX() + rho * std::cos(angle));
        point.SetY(d.centre.GetY() + rho * std::sin(angle));
        return S_OK;
    }
    return E_NOTIMPL;
}

int32_t CircularArcC::ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                          SegmentExtension extension, double* station, double* offset,
                                          double* direction) const
{
    int32_t result = CheckProbe(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point), point);
    if (Failed(result)) {
        return result;
    }
    (void)foot.SetSpatialReference(GetSpatialReference());  // never null
    if ((result = Derive()) != S_OK) {
        return Failed(result) ? result : E_FAIL;
    }
    const DataC& d = *m_data;
    const double r = d.radius;
    const double absR = std::fabs(r);
    double s = 0.0;
    double o = 0.0;
    double dir = 0.0;
    double check = 0.0;
    if (type == eProjAlongCurve) {
        double thetaP = 0.0;
        double dp = 0.0;
        GMP_RectToPolar(&point, &d.centre, &thetaP, &dp);
        // The foot lies on the circle at the same angle from the centre as the point.
        foot.SetX(d.centre.GetX() + absR * std::cos(thetaP));
        foot.SetY(d.centre.GetY() + absR * std::sin(thetaP));
        const double theta0 = DirectionTo(d.centre, *GetFromPoint());
        // Angle travelled from the start to the point in the arc's own sense, hence the change of
        // sign for counterclockwise. Clockwise with radius 10, start at 90 degrees and point at 0,
        // it is 90 degrees and s about 15.71.
        double delta = theta0 - thetaP;
        if (r < 0.0) {
            delta = -delta;
        }
        s = std::fabs(r * Normalized(delta));
        // Same convention as in ComputePointAlongCurve, positive to the right of travel, so a
        // station and offset found here lead back to the point.
        o = r >= 0.0 ? absR - dp : dp - absR;
        dir = Normalized(thetaP + (r >= 0.0 ? -kHalfPi : kHalfPi));
        const double length = GetLength();
        switch (extension) {
        case eExtNone:
        case eExtCurveAfterEnd:
            break;
        case eExtCurveBeforeStart:
            // A point past the end is taken to lie before the start, with a negative station. On
            // radius 10 with length 15.71, an s of 60 becomes 60 - 62.83 = -2.83.
            if (s > length) {
                s -= GMP_CircleCircumference(r);
            }
            break;
        case eExtCurveBoth:
            if (s > length) {
                // The point is in the gap between end and start, so it goes to whichever is
                // nearer: before is the angle still to travel to the start, after the angle
                // already travelled past the end. Only if before is smaller does the station turn
                // negative.
                const double thetaTo = DirectionTo(d.centre, *GetToPoint());
                double before = thetaP - theta0;
                double after = thetaTo - thetaP;
                if (r < 0.0) {
                    before = -before;
                    after = -after;
                }
                if (Normalized(before) < Normalized(after)) {
                    s -= GMP_CircleCircumference(r);
                }
            }
            break;
        default:
            return E_NOTIMPL;
        }
        check = s;
    } else if (type == eProjAlongX) {
        double y = 0.0;
        if (Failed(result = GMP_CircleYAtX(y, point.GetX(), &d.centre, r))) {
            return result;
        }
        o = point.GetY() - y;
        dir = Normalized(DirectionTo(d.centre, point) + (r >= 0.0 ? -kHalfPi : kHalfPi));
        foot.SetCoords(point.GetX(), y, GetQuietNAN4Double());
        // The foot lies on the circle, so the arc length to it exists; a
        // failure here means the arc itself is inconsistent.
        if (Failed(result = GMP_CircleLengthBetweenX(s, d.centre.GetX(), r, GetFromPoint()->GetX(),
                                                     point.GetX()))) {
            return result;
        }
        // The range test uses the distance in X here, although the station handed out is an arc
        // length.
        check = point.GetX() - GetFromPoint()->GetX();
    } else {
        return E_NOTIMPL;
    }
    if (station != nullptr) {
        *station = s;
    }
    if (offset != nullptr) {
        *offset = o;
    }
    if (direction != nullptr) {
        *direction = dir;
    }
    // Comes last, so foot, station, offset and direction are already written when the point turns
    // out to be outside the permitted extension.
    return IsExtensionValid(check, type, extension, kStationRule);
}

// The arc length between two projected stations. Along the curve they are arc lengths already and
// are just subtracted; along X they are distances from the start and are first turned into
// coordinates.
int32_t CircularArcC::GetLengthFromProjection(double& length, CurveProjType type, double a, double b) const
{
    if (type == eProjAlongCurve) {
        length = a - b;
        return S_OK;
    }
    if (type != eProjAlongX) {
        return E_NOTIMPL;
    }
    const double x0 = GetFromPoint()->GetX();
    return GMP_CircleLengthBetweenX(length, m_data->centre.GetX(), m_data->radius, x0 + b, x0 + a);
}

int32_t CircularArcC::Intersect(const CurveC& other, Point3DCollectionC& points, SegmentExtension extension,
                                double* station) const
{
    int32_t result = CheckPartner(IsEmpty(), other, CanComputeOnCoordSystem(), CheckSpatialReference(other));
    if (Failed(result)) {
        return result;
    }
    result = Derive();
    if (result != S_OK) {
        return Failed(result) ? result : E_FAIL;
    }
    (void)points.SetSpatialReference(GetSpatialReference());  // never null
    const int type = other.GetGeometryType();
    // Types outside the curve range are invalid arguments, whereas curves for which there is no
    // solution here reach E_NOTIMPL at the end.
    if (type < ePolyline2D || type > eMultipointCurve) {
        return E_INVALIDARG;
    }
    // Both the class and the reported type must match, so a class derived from LineC that reports
    // another type is not solved as a straight line.
    if (const auto* line = dynamic_cast<const LineC*>(&other); line != nullptr && type == eLine) {
        return IntersectLine(*line, extension, points, station);
    }
    if (const auto* arc = dynamic_cast<const CircularArcC*>(&other); arc != nullptr && type == eCircularArc) {
        return IntersectCircle(*arc, extension, points, station);
    }
    return E_NOTIMPL;
}

int32_t CircularArcC::AppendAccepted(Point3DC (&candidates)[2], SegmentExtension extension,
                                     Point3DCollectionC& points, double* station) const
{
    (void)points.Clear();  // cannot fail
    double nearest = kNoStation;
    for (int i = 0; i < 2; ++i) {
        Point3DC& candidate = candidates[i];
        // Touching circles give the same point twice.
        if (candidate.IsEmpty() ||
            (i == 1 && !candidates[0].IsEmpty() &&
             GMP_RectToPolar(&candidates[0], &candidate, nullptr, nullptr) < kArcCircleTolerance)) {
            continue;
        }
        (void)candidate.SetSpatialReference(GetSpatialReference());  // never null
        Point3DC foot;
        double along = kNoStation;
        // The candidates are already on the circle; this projection decides whether they fall
        // within the arc and its extension, and supplies the station.
        if (Succeeded(ProjectPointToCurve(candidate, eProjAlongCurve, foot, extension, &along, nullptr, nullptr))) {
            const int32_t result = points.AddPoint(candidate);
            if (Failed(result)) {
                return result;
            }
            // The smallest station wins, so where the arc is extended before its start a negative
            // station is preferred to a positive one.
            nearest = std::min(nearest, along);
        }
    }
    if (points.IsEmpty()) {
        return GMP_E_NO_INTERSECTION;
    }
    if (station != nullptr) {
        *station = nearest;
    }
    return S_OK;
}

int32_t CircularArcC::IntersectLine(const LineC& line, SegmentExtension extension, Point3DCollectionC& points,
                                    double* station) const
{
    Point3DC candidates[2];
    int32_t result = GMP_IntersectLineCircle(candidates[0], candidates[1], *line.GetFromPoint(),
                                             line.GetDirection(), m_data->centre, m_data->radius,
                                             kArcCircleTolerance);
    if (Failed(result)) {
        return result;
    }
    // A candidate must lie on the line as well as on this arc.
    for (Point3DC& candidate : candidates) {
        Point3DC foot;
        if (!candidate.IsEmpty() &&
            Failed(line.ProjectPointToCurve(candidate, eProjAlongCurve, foot, extension, nullptr, nullptr,
                                            nullptr))) {
            candidate.SetEmpty();
        }
    }
    return AppendAccepted(candidates, extension, points, station);
}

int32_t CircularArcC::IntersectCircle(const CircularArcC& arc, SegmentExtension extension,
                                      Point3DCollectionC& points, double* station) const
{
    // A copy, because Create may write to the arc and the caller's is const.
    CircularArcC other(arc);
    int32_t result = other.Create();
    if (result != S_OK) {
        return Failed(result) ? result : E_FAIL;
    }
    Point3DC candidates[2];
    result = GMP_IntersectCircles(candidates[0], candidates[1], m_data->centre, m_data->radius,
                                  *other.GetCenterPoint(), other.GetRadius());
    if (Failed(result)) {
        return result;
    }
    // A candidate must lie on the other arc as well as on this one.
    for (Point3DC& candidate : candidates) {
        Point3DC foot;
        (void)candidate.SetSpatialReference(GetSpatialReference());  // never null
        if (Failed(other.ProjectPointToCurve(candidate, eProjAlongCurve, foot, extension, nullptr, nullptr,
                                             nullptr))) {
            candidate.SetEmpty();
        }
    }
    return AppendAccepted(candidates, extension, points, station);
}

int32_t CircularArcC::QueryLine(double station, double length, double turn, LineC& out,
                                SegmentExtension extension) const
{
    // Must come before GetDirection, which reads the centre and radius as they are stored.
    int32_t result = Derive();
    if (result != S_OK) {
        return Failed(result) ? result : E_FAIL;
    }
    Point3DC start;
    if (Failed(result = ComputePointAlongCurve(station, 0.0, start, eProjAlongCurve, extension))) {
        return result;
    }
    double direction = 0.0;
    if (Failed(result = GetDirection(direction, station, extension))) {
        return result;
    }
    return SetDirectedLine(start, direction + turn, length, GetSpatialReference(), out);
}

int32_t CircularArcC::QueryNormal(double station, double length, LineC& normal, SegmentExtension extension) const
{
    // A quarter turn to the right of travel, the side of positive offsets; on a clockwise arc the
    // normal therefore points at the centre.
    return QueryLine(station, length, -kHalfPi, normal, extension);
}

int32_t CircularArcC::QueryTangent(double station, double length, LineC& tangent, SegmentExtension extension) const
{
    return QueryLine(station, length, 0.0, tangent, extension);
}

int32_t CircularArcC::GetClosestDistance(const Point3DC& point, double& distance, Dimension dimension) const
{
    const int32_t result = CheckDistanceProbe(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point),
                                              dimension, point);
    if (Failed(result)) {
        return result;
    }
    const double toCentre = GMP_RectToPolar(&point, &m_data->centre, nullptr, nullptr);
    // The sign of the radius is dropped first. With radius 10, a point 13 from the centre and one
    // 7 from it both give 3.
    distance = std::fabs(toCentre - std::fabs(m_data->radius));
    return S_OK;
}

int32_t CircularArcC::GetEnvelope(EnvelopeC& envelope) const
{
    envelope.SetEmpty();
    if (IsEmpty()) {
        return E_FAIL;
    }
    const Point3DC& from = *GetFromPoint();
    const Point3DC& to = *GetToPoint();
    const DataC& d = *m_data;
    double xMin = std::min(from.GetX(), to.GetX());
    double xMax = std::max(from.GetX(), to.GetX());
    double yMin = std::min(from.GetY(), to.GetY());
    double yMax = std::max(from.GetY(), to.GetY());
    bool atZero = false;
    bool atHalfPi = false;
    bool atPi = false;
    bool atThreeHalfPi = false;
    // The ends alone give too small a box when the arc passes an extreme of its circle. Going
    // counterclockwise about (0, 0) with radius 10 from (7.07, 7.07) to (-7.07, 7.07), it crosses
    // 90 degrees, so yMax becomes 10.
    GMP_ArcAxisCrossings(DirectionTo(d.centre, from), DirectionTo(d.centre, to), d.radius, atZero, atHalfPi, atPi,
                         atThreeHalfPi);
    const double r = std::fabs(d.radius);
    if (atZero) {
        xMax = d.centre.GetX() + r;
    }
    if (atHalfPi) {
        yMax = d.centre.GetY() + r;
    }
    if (atPi) {
        xMin = d.centre.GetX() - r;
    }
    if (atThreeHalfPi) {
        yMin = d.centre.GetY() - r;
    }
    envelope.SetXYCoords(xMin, yMin, xMax, yMax);
    // Heights are used only if both ends have one, since NaN marks a missing Z.
    if (!IsNAN(from.GetZ()) && !IsNAN(to.GetZ())) {
        envelope.SetZCoords(from.GetZ(), to.GetZ());
    }
    return envelope.SetSpatialReference(GetSpatialReference());
}

// Applies a move or rotation to copies of the points and builds the arc again from them, so a
// failed operation leaves the arc unchanged. Radius and sense are reused as they are, which holds
// only for operations that keep size and handedness.
template <class Apply>
int32_t CircularArcC::TransformPoints(Apply apply)
{
    // The centre goes with the ends, so that an arc of more than a half
    // circle keeps its size.
    Point3DC points[3] = {*GetFromPoint(), *GetToPoint(), m_data->centre};
    int32_t result = apply(points);
    if (Failed(result)) {
        return result;
    }
    m_computed = false;
    // Read now, because the Create below replaces it with its own method.
    const int16_t method = m_data->definitionMethod;
    if (method == 1) {
        return Create(points[0], points[1], points[2], m_data->clockwise);
    }
    result = Create(points[0], points[1], m_data->radius, m_data->clockwise);
    // Puts the original method back, except for 5: such an arc stays with method 2, defined by its
    // ends and radius.
    if (Succeeded(result) && method != 5) {
        m_data->definitionMethod = method;
    }
    return result;
}

int32_t CircularArcC::Move(const TranslationC& translation)
{
    if (IsEmpty()) {
        return GMP_E_EMPTY;
    }
    if (!IsLocalGrid(GetSpatialReference())) {
        return GMP_E_COORD_SYSTEM;
    }
    return TransformPoints([&](Point3DC* points) { return translation.Move(3, points, points); });
}

int32_t CircularArcC::Rotate(const RotationC& rotation, const Point3DC* centre)
{
    if (IsEmpty()) {
        return GMP_E_EMPTY;
    }
    // A rotation about another axis would tilt the arc out of the XY plane in which all its
    // formulas work.
    if (!IsRotationAboutZ(rotation) || !IsLocalGrid(GetSpatialReference())) {
        return GMP_E_COORD_SYSTEM;
    }
    return TransformPoints([&](Point3DC* points) { return rotation.Rotate(3, points, points, centre); });
}

int32_t CircularArcC::Scale(const ScaleC& /*scale*/)
{
    return E_NOTIMPL;
}

int32_t CircularArcC::Transform(const TransformationC& /*transformation*/)
{
    return E_NOTIMPL;
}

int32_t CircularArcC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    int32_t result = m_data->pi.Project(target, set);
    if (Failed(result) || Failed(result = m_data->centre.Project(target, set)) ||
        Failed(result = SegmentC::Project(target, set))) {
        return result;
    }
    // Directions change with the coordinate system, so they are taken again from the projected
    // centre and ends; this has to wait until SegmentC::Project has moved the ends.
    CalcToFromDir();
    return S_OK;
}

uint32_t CircularArcC::GetStreamSize() const
{
    // Two for the definition method, eight for the radius and one for the sense; this has to
    // change together with the fields written in Save.
    return GetStreamHeaderSize() + 2 + m_data->centre.GetStreamSize() + 8 + 1;
}

int32_t CircularArcC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    uint32_t stored = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, stored);
    // The order must match Load. Directions and the tangent point are not written, as they can be
    // derived again from what is.
    if (Failed(result) || Failed(result = WriteI16(stream, m_data->definitionMethod)) ||
        Failed(result = m_data->centre.Save(stream, asNew, true)) ||
        Failed(result = WriteF64(stream, m_data->radius)) ||
        Failed(result = WriteU8(stream, m_data->clockwise ? 1 : 0))) {
        return result;
    }
    // Needed only when an existing record is overwritten, to bring the stream into line with its
    // stored size.
    if (!asNew && Failed(result = AdjustStreamPointer(stream, stored))) {
        return result;
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t CircularArcC::Load(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t stored = 0;
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, stored);
    if (Failed(result)) {
        return result;
    }
    if (major >= 1) {
        uint8_t clockwise = 0;
        if (Failed(result = ReadI16(stream, m_data->definitionMethod)) ||
            Failed(result = m_data->centre.Load(stream)) || Failed(result = ReadF64(stream, m_data->radius)) ||
            Failed(result = ReadU8(stream, clockwise))) {
            return result;
        }
        // Any nonzero byte counts as clockwise.
        m_data->clockwise = clockwise != 0;
    }
    SetDirty(false);
    return AdjustStreamPointer(stream, stored);
}

} // namespace GMP
