/*
 * Models a straight curve element held as two end points, with direction and length recomputed
 * from those ends on every request. The Create overloads turn two points, or a point with a
 * direction, into ends and record which way the line was defined. ComputePointAlongCurve and
 * ProjectPointToCurve convert between stations and plan positions, and the normal, tangent and
 * crossing queries are built on them. Line and arc crossings are first found on the unbounded
 * shapes, then projected back onto both partners so that the extension rule can reject them. Save
 * and Load must handle the same fields in the same order.
 */
#include "GMP_Line.h"

#include "GMP_CircularArc.h"
#include "GMP_Clothoid.h"
#include "GMP_CurveSupport.h"
#include "GMP_Envelope.h"
#include "GMP_MultipointCurve.h"
#include "GMP_Numeric.h"
#include "GMP_Parabola3.h"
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

// Half the length of a line given by a point and a direction. It is finite so that both ends stay
// ordinary coordinates; a double near 1e10 still resolves about 2e-6.
constexpr double kEndless = 1e10;
// Angle difference in radians. The angles compared with it differ by about 0 or about pi, so it
// has to tell two far-apart cases from each other and is no measure of accuracy.
constexpr double kSameDirection = 0.0001;
constexpr double kLineCircleTolerance = 0.0001;

} // namespace

LineC::LineC(const RefCountPtrC<SpatialReferenceC>& reference)
{
    if (reference) {
        (void)SetSpatialReference(reference);  // refused only without a reference
    }
}

LineC::LineC(const Point3DC& from, const Point3DC& to)
{
    // A constructor cannot answer: ends the line refuses leave it empty,
    // which every later query reports.
    (void)Create(from, to);
}

LineC::LineC(const LineC& other) : SegmentC(other) {}

LineC& LineC::operator=(const LineC& other)
{
    if (this != &other) {
        // Assignment replaces the contents, so the line counts as changed; assigning a line to
        // itself skips this and leaves the flag alone.
        SetDirty(true);
        SegmentC::operator=(other);
    }
    return *this;
}

LineC::~LineC() = default;

void LineC::SetEmpty()
{
    // m_definitionKind keeps its value here, until the next successful Create or Load sets it.
    SegmentC::SetEmpty();
}

// Stops at the first refused end. The from point is stored first, so when the to point is refused
// the new from point is already in place.
int32_t LineC::SetPlanEnds(const Point3DC& from, const Point3DC& to)
{
    int32_t result = SetFromPoint(from);
    if (Succeeded(result)) {
        result = SetToPoint(to);
    }
    return result;
}

int32_t LineC::Create(const Point3DC& from, const Point3DC& to)
{
    if (!CheckSpatialReference(from) || !CheckSpatialReference(to)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    // Only X and Y are required. A missing Z is allowed and gives a line without a height at that
    // end. Both checks come before the first store, so a line refused here keeps its old ends.
    if (IsNAN(from.GetX()) || IsNAN(from.GetY()) || IsNAN(to.GetX()) || IsNAN(to.GetY())) {
        return E_INVALIDARG;
    }
    const int32_t result = SetPlanEnds(from, to);
    if (Succeeded(result)) {
        m_definitionKind = 1;
    }
    return result;
}

// Distance is measured in plan and slope is an angle in radians, not a ratio, because the height
// difference is tan(slope) * distance.
int32_t LineC::Create(const Point3DC& from, double direction, double distance, double slope)
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (!CheckSpatialReference(from)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    if (IsNAN(from.GetX()) || IsNAN(from.GetY())) {
        return E_INVALIDARG;
    }
    Point3DC to(from);
    GMP_Traverse(to, &from, direction, distance, 0.0);
    // With a start height of 10, a slope of 0.1 and a distance of 50, the end height is 10 +
    // 0.10033 * 50, about 15.017. Without a start height the end has none either.
    to.SetZ(IsNAN(from.GetZ()) ? GetQuietNAN4Double() : from.GetZ() + std::tan(slope) * distance);
    const int32_t result = SetPlanEnds(from, to);
    if (Succeeded(result)) {
        m_definitionKind = 2;
    }
    return result;
}

// The given point ends up in the middle, so its station on the finished line is 1e10 and not 0.
// Code that reads stations from such a line has to allow for that.
int32_t LineC::Create(const Point3DC& point, double direction)
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (!CheckSpatialReference(point)) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    if (IsNAN(point.GetX()) || IsNAN(point.GetY())) {
        return E_INVALIDARG;
    }
    Point3DC from(point);
    Point3DC to(point);
    GMP_Traverse(to, &point, direction, kEndless, 0.0);
    // The negative distance walks backwards, which keeps the direction from the from point to the
    // to point equal to the one passed in.
    GMP_Traverse(from, &point, direction, -kEndless, 0.0);
    // No slope is given, so a height copied from the point would be wrong at the far ends; both
    // are marked as missing.
    from.SetZ(GetQuietNAN4Double());
    to.SetZ(GetQuietNAN4Double());
    int32_t result = SetToPoint(to);
    if (Succeeded(result)) {
        result = SetFromPoint(from);
    }
    if (Succeeded(result)) {
        m_definitionKind = 2;
    }
    return result;
}

double LineC::GetDirection() const
{
    if (!CanComputeOnCoordSystem()) {
        return GetQuietNAN4Double();
    }
    double direction = 0.0;
    // The far point comes first and the origin second. Swapping them would turn the result by half
    // a turn and reverse every station derived from it.
    GMP_RectToPolar(GetToPoint(), GetFromPoint(), &direction, nullptr);
    return direction;
}

double LineC::GetLength() const
{
    if (!CanComputeOnCoordSystem()) {
        return GetQuietNAN4Double();
    }
    return GMP_RectToPolar(GetToPoint(), GetFromPoint(), nullptr, nullptr);
}

double LineC::GetArea() const
{
    // A usable line has area 0; NaN is kept for an empty line or a coordinate system that cannot
    // be computed on.
    return (!IsEmpty() && CanComputeOnCoordSystem()) ? 0.0 : GetQuietNAN4Double();
}

// In X mode the station is a distance in X from the from point and the offset is added to Y. Along
// the curve, the station runs in the line's direction and the offset is handed to GMP_Traverse
// with it.
int32_t LineC::ComputePointAlongCurve(double station, double offset, Point3DC& point, CurveProjType type,
                                      SegmentExtension extension) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    // Range check before any geometry, so a refused station leaves the output point untouched.
    int32_t result = IsExtensionValid(station, type, extension, kStationRule);
    if (Failed(result)) {
        return result;
    }
    (void)point.SetSpatialReference(GetSpatialReference());  // never null
    const Point3DC& from = *GetFromPoint();
    if (type == eProjAlongX) {
        double y = 0.0;
        result = GMP_PointOnLineAtX(from, *GetToPoint(), station, &y, nullptr, nullptr, nullptr);
        if (Failed(result)) {
            return result;
        }
        // For a line from (10, 5) to (20, 25), station 4 and offset 1, Y on the line is 13 and the
        // result is (14, 14). The height is marked as missing.
        point.SetCoords(from.GetX() + station, y + offset, GetQuietNAN4Double());
        return S_OK;
    }
    if (type == eProjAlongCurve) {
        GMP_Traverse(point, &from, GetDirection(), station, offset);
        return S_OK;
    }
    return E_NOTIMPL;
}

// Finds the foot of a point on the line. In X mode the foot lies straight above or below the point
// and the offset is the difference in Y. The station returned is measured along the line in both
// modes, whereas ComputePointAlongCurve takes an X distance in X mode.
int32_t LineC::ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                   SegmentExtension extension, double* station, double* offset,
                                   double* direction) const
{
    int32_t result = CheckProbe(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point), point);
    if (Failed(result)) {
        return result;
    }
    (void)foot.SetSpatialReference(GetSpatialReference());  // never null
    double s = 0.0;
    double o = 0.0;
    double d = 0.0;
    const Point3DC& from = *GetFromPoint();
    const double theta = GetDirection();
    double check = 0.0;
    if (type == eProjAlongX) {
        Point3DC crossing;
        // The point together with the direction kHalfPi describes a vertical line, so the crossing
        // is the place on this line with the point's X.
        result = GMP_IntersectLines(crossing, GetToPoint(), theta, &point, kHalfPi, nullptr, nullptr);
        if (Failed(result)) {
            return result;
        }
        foot.SetX(crossing.GetX());
        foot.SetY(crossing.GetY());
        double toFoot = 0.0;
        s = GMP_RectToPolar(&foot, &from, &toFoot, nullptr);
        // The distance to the foot has no sign. A foot behind the from point is seen in the
        // opposite direction, so the difference is near pi and the station is negated: a foot 3
        // units behind the start gets station -3.
        double difference = toFoot - theta;
        GMP_NormalizeAngleSigned(difference);
        if (std::fabs(difference) > kSameDirection) {
            s = -s;
        }
        o = point.GetY() - foot.GetY();
        // The extension rule is tested in X for this mode, not with the station. On a line from
        // (0, 0) to (3, 4), a point at X = 3 has station 5 but is checked with 3.
        check = point.GetX() - from.GetX();
    } else if (type == eProjAlongCurve) {
        GMP_StationOffset(from, theta, point, &s, &o);
        d = theta;
        GMP_Traverse(foot, &from, theta, s, 0.0);
        check = s;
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
        *direction = d;
    }
    // The outputs are already written at this point, so a caller can read the foot and station
    // even when the range check refuses them. The return code alone tells whether the foot is
    // acceptable.
    return IsExtensionValid(check, type, extension, kStationRule);
}

// The result is signed: positive when station1 is the larger one. Along the curve, stations 12 and
// 5 give 7, and 5 and 12 give -7.
int32_t LineC::GetLengthFromProjection(double& length, CurveProjType type, double station1,
                                       double station2) const
{
    if (type == eProjAlongCurve) {
        length = station1 - station2;
        return S_OK;
    }
    if (type != eProjAlongX) {
        return E_NOTIMPL;
    }
    Point3DC first;
    Point3DC second;
    const Point3DC& from = *GetFromPoint();
    if (Failed(GMP_PointOnLineAtX(from, *GetToPoint(), station1, nullptr, nullptr, nullptr, &first)) ||
        Failed(GMP_PointOnLineAtX(from, *GetToPoint(), station2, nullptr, nullptr, nullptr, &second))) {
        // If the line has no usable point at one of the stations, the length is reported as 0 with
        // success, not as an error.
        length = 0.0;
        return S_OK;
    }
    first.SetX(from.GetX() + station1);
    second.SetX(from.GetX() + station2);
    // On a line from (0, 0) to (3, 4), X stations 3 and 0 give the points (3, 4) and (0, 0) and so
    // a length of 5; in the reverse order the sign test below makes it -5.
    length = GMP_RectToPolar(&first, &second, nullptr, nullptr);
    if (station1 < station2) {
        length = -length;
    }
    return S_OK;
}

int32_t LineC::Intersect(const CurveC& other, Point3DCollectionC& points, SegmentExtension extension,
                         double* station) const
{
    int32_t result = CheckPartner(IsEmpty(), other, CanComputeOnCoordSystem(), CheckSpatialReference(other));
    if (Failed(result)) {
        return result;
    }
    (void)points.SetSpatialReference(GetSpatialReference());  // never null
    const int type = other.GetGeometryType();
    // A type outside the curve range is a bad argument, while a curve type inside it that has no
    // branch below ends in E_NOTIMPL.
    if (type < ePolyline2D || type > eMultipointCurve) {
        return E_INVALIDARG;
    }
    // Both the class and the reported type must match, so a class derived from LineC that reports
    // another type does not take this branch.
    if (const auto* line = dynamic_cast<const LineC*>(&other); line != nullptr && type == eLine) {
        return IntersectLine(*line, extension, points, station);
    }
    if (const auto* arc = dynamic_cast<const CircularArcC*>(&other); arc != nullptr && type == eCircularArc) {
        return IntersectCircle(*arc, extension, points, station);
    }
    // A transition element is derived on a copy, the caller's stays as it is.
    const auto transition = [&](auto copy) {
        const int32_t derived = copy.Create();
        return Failed(derived) ? derived : IntersectTransition(copy, *copy.GetPIPoint(), extension, points, station);
    };
    if (const auto* clothoid = dynamic_cast<const ClothoidC*>(&other); clothoid != nullptr && type == eClothoid) {
        return transition(*clothoid);
    }
    if (const auto* cubic = dynamic_cast<const Parabola3C*>(&other); cubic != nullptr && type == eParabola3) {
        return transition(*cubic);
    }
    if (const auto* curve = dynamic_cast<const MultipointCurveC*>(&other);
        curve != nullptr && type == eMultipointCurve) {
        // The curve finds the crossings chord by chord; the station is this
        // line's, to the first of them.
        (void)points.Clear();  // cannot fail
        result = curve->Intersect(*this, points, extension, nullptr);
        if (Succeeded(result) && station != nullptr) {
            *station = GMP_RectToPolar(points.GetPoint(0), GetFromPoint(), nullptr, nullptr);
        }
        return result;
    }
    return E_NOTIMPL;
}

int32_t LineC::IntersectLine(const LineC& other, SegmentExtension extension, Point3DCollectionC& points,
                             double* station) const
{
    Point3DC crossing(GetSpatialReference());
    double along = 0.0;
    // Works on unbounded lines, so the crossing may lie beyond either element; the two projections
    // below decide whether that is allowed.
    int32_t result = GMP_IntersectLines(crossing, GetFromPoint(), GetDirection(), other.GetFromPoint(),
                                        other.GetDirection(), &along, nullptr);
    if (Failed(result)) {
        return result;
    }
    (void)crossing.SetSpatialReference(GetSpatialReference());  // never null
    Point3DC foot;
    // The crossing needs this line's spatial reference by now, because the projection checks it.
    // The call also replaces along with the station that is finally reported.
    result = ProjectPointToCurve(crossing, eProjAlongCurve, foot, extension, &along, nullptr, nullptr);
    if (Failed(result)) {
        return result;
    }
    result = other.ProjectPointToCurve(crossing, eProjAlongCurve, foot, extension, nullptr, nullptr, nullptr);
    if (Failed(result)) {
        return result;
    }
    if (station != nullptr) {
        *station = along;
    }
    (void)points.Clear();  // cannot fail
    return points.AddPoint(crossing);
}

int32_t LineC::IntersectCircle(const CircularArcC& arc, SegmentExtension extension, Point3DCollectionC& points,
                               double* station) const
{
    // Create derives the centre and radius used below, and it runs on a copy because the caller's
    // arc is const.
    CircularArcC copy(arc);
    int32_t result = copy.Create();
    if (Failed(result)) {
        return result;
    }
    Point3DC candidates[2];
    result = GMP_IntersectLineCircle(candidates[0], candidates[1], *GetFromPoint(), GetDirection(),
                                     *copy.GetCenterPoint(), copy.GetRadius(), kLineCircleTolerance);
    if (Failed(result)) {
        return result;
    }
    (void)points.Clear();  // cannot fail
    double nearest = kNoStation;
    for (Point3DC& candidate : candidates) {
        // An empty candidate stands for a crossing that does not exist, so fewer than two points
        // can come back from a successful call.
        if (candidate.IsEmpty()) {
            continue;
        }
        (void)candidate.SetSpatialReference(GetSpatialReference());  // never null
        Point3DC foot;
        double along = kNoStation;
        // A candidate counts only if both the line and the arc accept it under the same extension
        // rule. The foot is scratch here.
        if (Failed(ProjectPointToCurve(candidate, eProjAlongCurve, foot, extension, &along, nullptr, nullptr)) ||
            Failed(copy.ProjectPointToCurve(candidate, eProjAlongCurve, foot, extension, nullptr, nullptr,
                                            nullptr))) {
            continue;
        }
        if (Failed(result = points.AddPoint(candidate))) {
            return result;
        }
        // Smallest signed station, not smallest distance: if the extension admits stations -2 and
        // 6, the answer is -2.
        nearest = std::min(nearest, along);
    }
    if (points.IsEmpty()) {
        return GMP_E_NO_INTERSECTION;
    }
    if (station != nullptr) {
        *station = nearest;
    }
    return S_OK;
}

int32_t LineC::IntersectTransition(const CurveC& element, const Point3DC& pi, SegmentExtension extension,
                                   Point3DCollectionC& points, double* station) const
{
    return IntersectLineTransition(element, pi, *this, extension, points, nullptr, station);
}

int32_t LineC::QueryLine(double station, double length, double turn, LineC& out,
                         SegmentExtension extension) const
{
    Point3DC start;
    // The start is found through the normal station check, so a station outside the permitted
    // range is refused before out is touched.
    int32_t result = ComputePointAlongCurve(station, 0.0, start, eProjAlongCurve, extension);
    if (Failed(result)) {
        return result;
    }
    return SetDirectedLine(start, GetDirection() + turn, length, GetSpatialReference(), out);
}

int32_t LineC::QueryNormal(double station, double length, LineC& normal, SegmentExtension extension) const
{
    // The negative quarter turn fixes the side on which the normal lies: a line direction of 2.0
    // gives a normal direction of about 0.429.
    return QueryLine(station, length, -kHalfPi, normal, extension);
}

int32_t LineC::QueryTangent(double station, double length, LineC& tangent, SegmentExtension extension) const
{
    return QueryLine(station, length, 0.0, tangent, extension);
}

int32_t LineC::GetEnvelope(EnvelopeC& envelope) const
{
    // Emptied first, so that a failure cannot leave the extent of an earlier call behind.
    envelope.SetEmpty();
    if (IsEmpty()) {
        return E_FAIL;
    }
    const Point3DC& from = *GetFromPoint();
    const Point3DC& to = *GetToPoint();
    if (!IsNAN(from.GetX()) && !IsNAN(from.GetY()) && !IsNAN(to.GetX()) && !IsNAN(to.GetY())) {
        // The ends are passed in line order without sorting: a line from (8, 2) to (3, 6) passes
        // 8, 2, 3, 6.
        envelope.SetXYCoords(from.GetX(), from.GetY(), to.GetX(), to.GetY());
    }
    // Heights count only when both ends have one; otherwise the envelope is left without a Z range
    // from this line.
    if (!IsNAN(from.GetZ()) && !IsNAN(to.GetZ())) {
        envelope.SetZCoords(from.GetZ(), to.GetZ());
    }
    return envelope.SetSpatialReference(GetSpatialReference());
}

int32_t LineC::GetClosestDistance(const Point3DC& point, double& /*distance*/, Dimension dimension) const
{
    // The argument checks still run, so a bad probe gets its own error code and a good one gets
    // E_NOTIMPL. The distance is not written in either case.
    const int32_t result = CheckDistanceProbe(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point),
                                              dimension, point);
    return Failed(result) ? result : E_NOTIMPL;
}

int32_t LineC::Move(const TranslationC& translation)
{
    if (IsEmpty()) {
        return GMP_E_EMPTY;
    }
    if (!IsLocalGrid(GetSpatialReference())) {
        return GMP_E_COORD_SYSTEM;
    }
    // The translation works in place on copies of the ends, so the line keeps its position if it
    // fails.
    Point3DC ends[2] = {*GetFromPoint(), *GetToPoint()};
    const int32_t result = translation.Move(2, ends, ends);
    return Succeeded(result) ? SetPlanEnds(ends[0], ends[1]) : result;
}

int32_t LineC::Rotate(const RotationC& rotation, const Point3DC* centre)
{
    if (IsEmpty()) {
        return GMP_E_EMPTY;
    }
    // Only a turn about the Z axis on a local grid is accepted. The centre is passed on as given,
    // null included.
    if (!IsRotationAboutZ(rotation) || !IsLocalGrid(GetSpatialReference())) {
        return GMP_E_COORD_SYSTEM;
    }
    Point3DC ends[2] = {*GetFromPoint(), *GetToPoint()};
    const int32_t result = rotation.Rotate(2, ends, ends, centre);
    return Succeeded(result) ? SetPlanEnds(ends[0], ends[1]) : result;
}

int32_t LineC::Scale(const ScaleC& /*scale*/)
{
    return E_NOTIMPL;
}

int32_t LineC::Transform(const TransformationC& /*transformation*/)
{
    return E_NOTIMPL;
}

uint32_t LineC::GetStreamSize() const
{
    // The 2 is the size of the 16-bit definition kind written by Save. A field added there must be
    // counted here too.
    return GetStreamHeaderSize() + 2;
}

int32_t LineC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    uint32_t stored = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, stored);
    if (Failed(result) || Failed(result = WriteI16(stream, m_definitionKind))) {
        return result;
    }
    // Only an overwrite has an earlier stored size to account for, so a new object skips this
    // step.
    if (!asNew && Failed(result = AdjustStreamPointer(stream, stored))) {
        return result;
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t LineC::Load(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t stored = 0;
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, stored);
    if (Failed(result) || Failed(result = ReadI16(stream, m_definitionKind))) {
        return result;
    }
    // The line now matches what is stored, so it no longer counts as changed. A failed read
    // returns earlier and leaves the flag as it was.
    SetDirty(false);
    return AdjustStreamPointer(stream, stored);
}

} // namespace GMP
