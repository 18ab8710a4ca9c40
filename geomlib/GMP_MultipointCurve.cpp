/*
 * Computes lengths, stations, directions, projections and intersections on a broken line by
 * cutting it into straight chords on demand. GetChord builds one chord as a LineC, and the
 * measuring methods walk the chords in order while adding up the length already passed, so a
 * station is a distance from the from point. Normals and tangents go through QueryLine, which
 * combines ComputePointAlongCurve with GetDirection. The end points belong to the base segment and
 * the intermediate points to m_points, so changing the reference, projecting, moving or rotating
 * has to treat both parts alike.
 */
#include "GMP_MultipointCurve.h"

#include "GMP_CurveSupport.h"
#include "GMP_Envelope.h"
#include "GMP_Line.h"
#include "GMP_Numeric.h"
#include "GMP_PlaneGeometry.h"
#include "GMP_SpatialReference.h"
#include "GMP_TransformOperands.h"

#include <cmath>

namespace GMP {

using namespace curve;

namespace {

// Starting offset for the nearest-foot search. A chord replaces it with a strictly smaller
// absolute offset, so a foot 1e10 or more away is not taken.
constexpr double kBestStart = 1e10;
// Two chords meeting in a vertex both find a line through it.
constexpr double kSamePoint = 0.0001;

// Works on a copy, so the stored end point keeps its height. NaN stands for a missing Z, as the
// tests in GetEnvelope also assume.
Point3DC Plan(const Point3DC& point)
{
    Point3DC plan(point);
    plan.SetZ(GetQuietNAN4Double());
    return plan;
}

} // namespace

MultipointCurveC::MultipointCurveC(const RefCountPtrC<SpatialReferenceC>& reference)
{
    if (reference) {
        (void)SetSpatialReference(reference);  // refused only without a reference
    }
}

MultipointCurveC::MultipointCurveC(const MultipointCurveC& other) : SegmentC(other), m_points(other.m_points) {}

MultipointCurveC& MultipointCurveC::operator=(const MultipointCurveC& other)
{
    if (this != &other) {
        SegmentC::operator=(other);
        m_points = other.m_points;
    }
    return *this;
}

MultipointCurveC::~MultipointCurveC() = default;

void MultipointCurveC::SetEmpty()
{
    SegmentC::SetEmpty();
    (void)m_points.Clear();  // cannot fail
}

int32_t MultipointCurveC::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    // The collection goes first, so a refusal there returns before the segment's own reference is
    // touched.
    const int32_t result = m_points.SetSpatialReference(reference);
    return Failed(result) ? result : SegmentC::SetSpatialReference(reference);
}

uint32_t MultipointCurveC::GetPointCount() const
{
    return m_points.GetPointCount();
}

int32_t MultipointCurveC::GetPoint(uint32_t index, Point3DC& point) const
{
    // The collection answers with null when it has no such point. That becomes E_FAIL, and the
    // caller's point stays unchanged.
    const Point3DC* stored = m_points.GetPoint(index);
    if (stored == nullptr) {
        return E_FAIL;
    }
    point = *stored;
    return S_OK;
}

int32_t MultipointCurveC::AddPoints(uint32_t count, const Point3DC* points)
{
    return m_points.AddPoints(count, points);
}

int32_t MultipointCurveC::InsertPoints(uint32_t index, const Point3DC* points, uint32_t count)
{
    // The collection expects the count first and the index last, the reverse of this method. Both
    // are uint32_t, so a swap would compile.
    return m_points.InsertPoints(count, points, index);
}

int32_t MultipointCurveC::RemovePoints(uint32_t index, uint32_t count)
{
    return m_points.RemovePoints(index, count);
}

int32_t MultipointCurveC::UpdatePoint(uint32_t index, const Point3DC& point)
{
    return m_points.UpdatePoint(index, point);
}

uint32_t MultipointCurveC::GetChordCount() const
{
    // Without intermediate points there is one chord straight from end to end; three points give
    // four chords.
    return m_points.GetPointCount() + 1;
}

// Chord i runs from intermediate point i - 1 to point i, with the end points filling in at both
// extremes. With two points, chord 0 is from point to P0, chord 1 is P0 to P1 and chord 2 is P1 to
// the to point. The index must not exceed the point count and the end points must exist, because
// the pointers are dereferenced directly.
int32_t MultipointCurveC::GetChord(uint32_t index, LineC& chord) const
{
    const uint32_t n = m_points.GetPointCount();
    const Point3DC start = index == 0 ? Plan(*GetFromPoint()) : *m_points.GetPoint(index - 1);
    const Point3DC end = index == n ? Plan(*GetToPoint()) : *m_points.GetPoint(index);
    (void)chord.SetSpatialReference(GetSpatialReference());  // never null
    const int32_t result = chord.SetFromPoint(start);
    return Failed(result) ? result : chord.SetToPoint(end);
}

double MultipointCurveC::GetLength() const
{
    if (!CanComputeOnCoordSystem()) {
        return GetQuietNAN4Double();
    }
    // One LineC is refilled for each chord. A chord that can't be built turns the whole length
    // into NaN instead of giving a partial sum.
    double length = 0.0;
    LineC chord;
    for (uint32_t i = 0; i < GetChordCount(); ++i) {
        if (Failed(GetChord(i, chord))) {
            return GetQuietNAN4Double();
        }
        length += chord.GetLength();
    }
    return length;
}

double MultipointCurveC::GetArea() const
{
    // A chain of chords encloses nothing, so its area is zero. NaN is kept for an empty curve or
    // an unsuitable coordinate system.
    return (!IsEmpty() && CanComputeOnCoordSystem()) ? 0.0 : GetQuietNAN4Double();
}

// Finds the chord that contains the station, then places the point on that chord from the
// remaining local distance. For eProjAlongX the station is an X distance from the from point, and
// chords are measured by their X difference instead of their length.
int32_t MultipointCurveC::ComputePointAlongCurve(double station, double offset, Point3DC& point, CurveProjType type,
                                                 SegmentExtension extension) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    // The chords are continued nowhere: only stations on the curve are answered.
    int32_t result = extension == eExtNone ? IsExtensionValid(station, type, extension, kStationRule) : E_NOTIMPL;
    if (Failed(result)) {
        return result;
    }
    (void)point.SetSpatialReference(GetSpatialReference());  // never null
    if (type != eProjAlongCurve && type != eProjAlongX) {
        return E_NOTIMPL;
    }
    const uint32_t last = GetChordCount() - 1;
    // Along X the last chord accepts a station slightly past its end, so rounding in summed X
    // differences doesn't push the end point out of range.
    const double lastSlack = type == eProjAlongX ? kStationTolerance : 0.0;
    LineC chord;
    double accumulated = 0.0;
    for (uint32_t i = 0; i <= last; ++i) {
        if (Failed(result = GetChord(i, chord))) {
            return result;
        }
        const Point3DC& start = *chord.GetFromPoint();
        const double extent =
            type == eProjAlongX ? chord.GetToPoint()->GetX() - start.GetX() : chord.GetLength();
        // With several chords, a station exactly on a vertex belongs to the chord that starts
        // there, and the last chord includes its own end. For chord lengths 5 and 6, station 5
        // fails 5 < 5 and lands on the second chord with local 0, station 8 gives local 3, and
        // station 11 still passes as 11 <= 11.
        const bool inside = last == 0 ? (type == eProjAlongX || station >= 0.0) && station < extent
                            : i < last ? station < accumulated + extent
                                       : station <= accumulated + extent + lastSlack;
        if (!inside) {
            accumulated += extent;
            continue;
        }
        const double local = station - accumulated;
        if (type == eProjAlongCurve) {
            GMP_Traverse(point, &start, chord.GetDirection(), local, offset);
            return S_OK;
        }
        double y = 0.0;
        if (Failed(result = GMP_PointOnLineAtX(start, *chord.GetToPoint(), local, &y, nullptr, nullptr, nullptr))) {
            return result;
        }
        // Along X the offset is added straight to Y, not laid off square to the chord, and the
        // height is left as NaN.
        point.SetCoords(start.GetX() + local, y + offset, GetQuietNAN4Double());
        return S_OK;
    }
    return GMP_E_OUT_OF_RANGE;
}

int32_t MultipointCurveC::GetDirection(double station, double& direction) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    LineC chord;
    double accumulated = 0.0;
    for (uint32_t i = 0; i < GetChordCount(); ++i) {
        const int32_t result = GetChord(i, chord);
        if (Failed(result)) {
            return result;
        }
        // Written before the station is tested, so after GMP_E_OUT_OF_RANGE it still holds the
        // last chord's direction. QueryLine depends on this at the end of the curve.
        direction = chord.GetDirection();
        const double length = chord.GetLength();
        const bool first = i == 0;
        if ((first && station >= 0.0 && station < length) || (!first && station < accumulated + length)) {
            return S_OK;
        }
        accumulated += length;
    }
    return GMP_E_OUT_OF_RANGE;
}

// Projects the point on each chord in turn and keeps the foot with the smallest absolute offset.
// The reported station is the length of the chords before the winning one plus the station on that
// chord.
int32_t MultipointCurveC::ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                              SegmentExtension extension, double* station, double* offset,
                                              double* direction) const
{
    int32_t result = CheckProbe(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point), point);
    if (Failed(result)) {
        return result;
    }
    (void)foot.SetSpatialReference(GetSpatialReference());  // never null
    if (type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    LineC chord;
    // A single chord has no corners and no length before it, so the line's own answer, with its
    // extension handling, holds for the curve.
    if (GetChordCount() == 1) {
        if (Failed(result = GetChord(0, chord))) {
            return result;
        }
        return chord.ProjectPointToCurve(point, type, foot, extension, station, offset, direction);
    }
    double bestStation = kBestStart;
    double bestOffset = kBestStart;
    double bestDirection = 0.0;
    Point3DC bestFoot;
    bool taken = false;
    double accumulated = 0.0;
    double previousStation = 0.0;
    double previousLength = 0.0;
    const uint32_t last = GetChordCount() - 1;
    for (uint32_t i = 0; i <= last; ++i) {
        if (Failed(result = GetChord(i, chord))) {
            return result;
        }
        Point3DC chordFoot;
        double t = 0.0;
        double o = 0.0;
        double d = 0.0;
        result = chord.ProjectPointToCurve(point, type, chordFoot, extension, &t, &o, &d);
        // How far the previous chord's foot lay past that chord's end. A positive value together
        // with a foot before this chord's start means that the point faces the outside of the
        // corner and neither chord has a foot of its own.
        const double beyondPrevious = previousStation - previousLength;
        const double thisStation = t;
        // Take chords (0,0) to (10,0) and (10,0) to (10,-10) with the point (13,4). The first foot
        // is at 13, 3 beyond the length of 10, and the second is at -4. The vertex (10,0) becomes
        // the foot, at distance 5 and station 10. The test reads t whatever result the chord's own
        // projection returned.
        if (i > 0 && (i == last ? t <= 0.0 : t < 0.0) && beyondPrevious > 0.0) {
            // Outside a convex corner: the vertex is the foot.
            const Point3DC& vertex = *chord.GetFromPoint();
            double toPoint = 0.0;
            const double distance = GMP_RectToPolar(&point, &vertex, &toPoint, nullptr);
            // The vertex counts as a valid foot even if the chord itself refused the projection;
            // otherwise the comparison below would drop it.
            result = S_OK;
            t = 0.0;
            // At a vertex there is no single chord direction, so the direction is taken square to
            // the ray between point and vertex. The sign of o picks the side, and the new offset
            // keeps that sign.
            d = toPoint + (o < 0.0 ? -kHalfPi : kHalfPi);
            GMP_NormalizeAngle(d);
            o = o < 0.0 ? -distance : distance;
            chordFoot = vertex;
        }
        // Offsets are signed by side, hence the absolute values. The strict comparison leaves a
        // tie with the earlier chord.
        if (result == S_OK && std::fabs(o) < std::fabs(bestOffset)) {
            bestStation = accumulated + t;
            bestOffset = o;
            bestDirection = d;
            bestFoot = chordFoot;
            taken = true;
        }
        previousStation = thisStation;
        previousLength = chord.GetLength();
        accumulated += previousLength;
    }
    if (station != nullptr) {
        *station = bestStation;
    }
    if (offset != nullptr) {
        *offset = bestOffset;
    }
    if (direction != nullptr) {
        *direction = bestDirection;
    }
    // Copying the coordinates one by one keeps the spatial reference that foot was given above.
    foot.SetX(bestFoot.GetX());
    foot.SetY(bestFoot.GetY());
    foot.SetZ(bestFoot.GetZ());
    // If no chord supplied a foot, the last chord's result is passed on and the outputs above hold
    // just their starting values.
    return taken ? S_OK : result;
}

int32_t MultipointCurveC::Intersect(const CurveC& other, Point3DCollectionC& points, SegmentExtension extension,
                                    double* station) const
{
    const int32_t result = CheckPartner(IsEmpty(), other, CanComputeOnCoordSystem(), CheckSpatialReference(other));
    if (Failed(result)) {
        return result;
    }
    (void)points.SetSpatialReference(GetSpatialReference());  // never null
    const int type = other.GetGeometryType();
    // Types outside this range are refused as bad arguments, while those inside it that are not
    // lines get E_NOTIMPL below.
    if (type < ePolyline2D || type > eMultipointCurve) {
        return E_INVALIDARG;
    }
    // Both tests are needed: an object derived from LineC that reports another type is not handled
    // as a plain line.
    if (const auto* line = dynamic_cast<const LineC*>(&other); line != nullptr && type == eLine) {
        return IntersectLine(*line, points, extension, station);
    }
    return E_NOTIMPL;
}

// Takes at most one point from each chord, in order along the curve. The station belongs to the
// first intersection alone.
int32_t MultipointCurveC::IntersectLine(const LineC& line, Point3DCollectionC& points, SegmentExtension extension,
                                        double* station) const
{
    (void)points.Clear();  // cannot fail
    double accumulated = 0.0;
    LineC chord;
    const uint32_t last = GetChordCount() - 1;
    for (uint32_t i = 0; i <= last; ++i) {
        int32_t result = GetChord(i, chord);
        if (Failed(result)) {
            return result;
        }
        Point3DCollectionC found;
        // A chord that fails to intersect counts as having no crossing, so the walk goes on to the
        // next one.
        if (Succeeded(chord.Intersect(line, found, extension, nullptr)) && !found.IsEmpty()) {
            const Point3DC& first = *found.GetPoint(0);
            // Comparing with the last stored point is enough, since a crossing in a vertex is
            // found by two neighbouring chords.
            const bool repeated =
                !points.IsEmpty() &&
                GMP_RectToPolar(points.GetPoint(points.GetPointCount() - 1), &first, nullptr, nullptr) < kSamePoint;
            // Must run before the point is added, because an empty collection marks the first hit.
            // If the first chord is 5 long and the line crosses 2 into the second, the station
            // becomes 5 + 2 = 7.
            if (points.IsEmpty()) {
                accumulated += GMP_RectToPolar(&first, chord.GetFromPoint(), nullptr, nullptr);
            }
            if (!repeated && Failed(result = points.AddPoint(first))) {
                return result;
            }
        }
        // The sum stands still once a point is stored, so later chords can't shift the first
        // intersection's station.
        if (points.IsEmpty() && i < last) {
            accumulated += chord.GetLength();
        }
    }
    if (points.IsEmpty()) {
        return GMP_E_NO_INTERSECTION;
    }
    if (station != nullptr) {
        *station = accumulated;
    }
    return S_OK;
}

int32_t MultipointCurveC::GetLengthFromProjection(double& length, CurveProjType type, double a, double b) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (type == eProjAlongCurve) {
        // The difference is signed: a smaller than b gives a negative length.
        length = a - b;
        return S_OK;
    }
    if (type != eProjAlongX) {
        return E_NOTIMPL;
    }
    // Plan length along the chords between the X distances b and a.
    Point3DC pointA;
    Point3DC pointB;
    // Each X distance is turned into a point on the curve, and projecting that point back gives
    // its station. For (0,0), (3,4), (9,4), a = 6 lies at (6,4) with station 5 + 3 = 8 and b = 0
    // has station 0, so the length is 8.
    int32_t result = ComputePointAlongCurve(a, 0.0, pointA, eProjAlongX, eExtNone);
    if (Failed(result) || Failed(result = ComputePointAlongCurve(b, 0.0, pointB, eProjAlongX, eExtNone))) {
        return result;
    }
    double stationA = 0.0;
    double stationB = 0.0;
    Point3DC foot;
    if (Failed(result = ProjectPointToCurve(pointA, eProjAlongCurve, foot, eExtNone, &stationA, nullptr, nullptr)) ||
        Failed(result = ProjectPointToCurve(pointB, eProjAlongCurve, foot, eExtNone, &stationB, nullptr, nullptr))) {
        return result;
    }
    length = stationA - stationB;
    return S_OK;
}

int32_t MultipointCurveC::QueryLine(double station, double length, double turn, LineC& out,
                                    SegmentExtension extension) const
{
    Point3DC start;
    int32_t result = ComputePointAlongCurve(station, 0.0, start, eProjAlongCurve, extension);
    if (Failed(result)) {
        return result;
    }
    double direction = 0.0;
    // GetDirection refuses the exact end of the curve but has already stored the last chord's
    // direction. On a curve 11 long, station 11 fails there, passes this test and uses that value.
    if (Failed(result = GetDirection(station, direction)) && station < GetLength() + kStationTolerance) {
        // The end of the last chord keeps that chord's direction.
        result = S_OK;
    }
    if (Failed(result)) {
        return result;
    }
    return SetDirectedLine(start, direction + turn, length, GetSpatialReference(), out);
}

int32_t MultipointCurveC::QueryNormal(double station, double length, LineC& normal, SegmentExtension extension) const
{
    // The normal is the tangent direction turned by minus a quarter turn.
    return QueryLine(station, length, -kHalfPi, normal, extension);
}

int32_t MultipointCurveC::QueryTangent(double station, double length, LineC& tangent,
                                       SegmentExtension extension) const
{
    return QueryLine(station, length, 0.0, tangent, extension);
}

int32_t MultipointCurveC::GetClosestDistance(const Point3DC& point, double& /*distance*/, Dimension dimension) const
{
    const int32_t result = CheckDistanceProbe(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point),
                                              dimension, point);
    return Failed(result) ? result : E_NOTIMPL;
}

int32_t MultipointCurveC::GetEnvelope(EnvelopeC& envelope) const
{
    envelope.SetEmpty();
    // The corners are taken only in the envelope's own system: it gets the
    // curve's before they are set.
    int32_t result = envelope.SetSpatialReference(GetSpatialReference());
    if (Failed(result) || Failed(result = envelope.SetLowerLeft(*GetFromPoint())) ||
        Failed(result = envelope.SetUpperRight(*GetToPoint()))) {
        return result;
    }
    // Straight chords reach their extremes at their ends, so visiting the points is enough and no
    // chord has to be built.
    for (uint32_t i = 0; i < m_points.GetPointCount(); ++i) {
        const Point3DC& p = *m_points.GetPoint(i);
        if (p.GetX() < envelope.GetXMin()) {
            envelope.SetXMin(p.GetX());
        }
        if (p.GetY() < envelope.GetYMin()) {
            envelope.SetYMin(p.GetY());
        }
        // Points without a height are passed over. Comparisons with NaN are false, so without the
        // second test an unknown minimum would stay unknown: a point at Z 12 replaces NaN with 12.
        if (!IsNAN(p.GetZ()) && (IsNAN(envelope.GetZMin()) || p.GetZ() < envelope.GetZMin())) {
            envelope.SetZMin(p.GetZ());
        }
        if (p.GetX() > envelope.GetXMax()) {
            envelope.SetXMax(p.GetX());
        }
        if (p.GetY() > envelope.GetYMax()) {
            envelope.SetYMax(p.GetY());
        }
        if (!IsNAN(p.GetZ()) && (IsNAN(envelope.GetZMax()) || p.GetZ() > envelope.GetZMax())) {
            envelope.SetZMax(p.GetZ());
        }
    }
    return S_OK;
}

int32_t MultipointCurveC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    // Both parts must end up in the same system, since GetChord mixes them under one reference.
    const int32_t result = m_points.Project(target, set);
    return Failed(result) ? result : SegmentC::Project(target, set);
}

// Runs apply on copies of the points and writes them back through the setters: first both end
// points as a pair, then the intermediate points one at a time. A failure ends the work at once,
// so points handled before it have already been changed.
template <class Apply>
int32_t MultipointCurveC::TransformPoints(Apply apply)
{
    if (IsEmpty()) {
        return GMP_E_EMPTY;
    }
    Point3DC ends[2] = {*GetFromPoint(), *GetToPoint()};
    int32_t result = apply(2, ends);
    if (Failed(result)) {
        return result;
    }
    if (Failed(result = SetFromPoint(ends[0])) || Failed(result = SetToPoint(ends[1]))) {
        return result;
    }
    for (uint32_t i = 0; i < m_points.GetPointCount(); ++i) {
        Point3DC moved(*m_points.GetPoint(i));
        if (Failed(result = apply(1, &moved)) || Failed(result = m_points.UpdatePoint(i, moved))) {
            return result;
        }
    }
    return S_OK;
}

int32_t MultipointCurveC::Move(const TranslationC& translation)
{
    // The same array is source and destination, so the translation works in place on the copies.
    return TransformPoints([&](uint32_t n, Point3DC* p) { return translation.Move(n, p, p); });
}

int32_t MultipointCurveC::Rotate(const RotationC& rotation, const Point3DC* centre)
{
    return TransformPoints([&](uint32_t n, Point3DC* p) { return rotation.Rotate(n, p, p, centre); });
}

int32_t MultipointCurveC::Scale(const ScaleC& /*scale*/)
{
    return E_NOTIMPL;
}

int32_t MultipointCurveC::Transform(const TransformationC& /*transformation*/)
{
    return E_NOTIMPL;
}

uint32_t MultipointCurveC::GetStreamSize() const
{
    // Has to agree with Save, which writes the points after the header.
    return GetStreamHeaderSize() + m_points.GetStreamSize();
}

int32_t MultipointCurveC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    uint32_t stored = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, stored);
    if (Failed(result) || Failed(result = m_points.Save(stream, asNew, clearChanged))) {
        return result;
    }
    // The stored size matters just when an existing record is overwritten; a new one has no
    // earlier extent to respect.
    if (!asNew && Failed(result = AdjustStreamPointer(stream, stored))) {
        return result;
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t MultipointCurveC::Load(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t stored = 0;
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, stored);
    // Records with major version 0 carry no points to read here, so the collection is loaded from
    // version 1 on.
    if (Failed(result) || (major >= 1 && Failed(result = m_points.Load(stream)))) {
        return result;
    }
    // What was just read equals what is stored, so the object must not count as changed.
    SetDirty(false);
    return AdjustStreamPointer(stream, stored);
}

} // namespace GMP
