/*
 * Stores a polyline as an ordered list of shared paths and presents their segments as one
 * continuous sequence. FindPath turns a global segment index into a path and a local index, and
 * the segment edits are built on it. Distance and projection queries walk the segments in order
 * and add up the lengths passed so far. Moving and rotating change the segments first and then
 * rebuild the paths through AddSegment. Persistence has two halves: Save and Load handle the
 * header and geometry part, while the segments travel separately through SaveSegments and
 * LoadSegments or a part manager.
 */
#include "GMP_Polyline2D.h"

#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_Path.h"
#include "GMP_Point3D.h"
#include "GMP_Point3DCollection.h"
#include "GMP_Result.h"
#include "GMP_Segment.h"
#include "GMP_SegmentsPartManager.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_StreamIO.h"
#include "GMP_TransformOperands.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace GMP {

namespace {

// Slack at each end of a segment's extent when a distance is placed.
constexpr double kStationSlack = 0.0002;
// Start value of the search for the nearest foot. An offset has to be smaller than this in size to
// be accepted, and the value is also what the caller receives as station and offset when no
// segment offers a foot.
constexpr double kNoCandidate = 1e10;

} // namespace

class PolylineData2DC {
public:
    // The order of the paths fixes the global segment indices and the stations. A path without
    // segments may stand anywhere in the list.
    std::vector<RefCountPtrC<PathC>> paths;
    // Stands in for the end points while there are no paths, so GetFromPoint and GetToPoint have
    // something to point at.
    Point3DC emptyPoint;
    // The manager last given to SetSegmentsPartManager, or null; it is kept for
    // GetSegmentsPartManager to return.
    RefCountPtrC<SegmentsPartManagerC> external;
};

// The data object must exist before the reference is set, because SetSpatialReference walks its
// paths and its empty point.
Polyline2DC::Polyline2DC(const RefCountPtrC<SpatialReferenceC>& reference) : m_data(new PolylineData2DC)
{
    m_data->emptyPoint.SetEmpty();
    if (reference) {
        (void)SetSpatialReference(reference);  // refused only without a reference
    }
}

Polyline2DC::Polyline2DC(const Polyline2DC& other) : PolycurveC(other), HitTestC(other), m_data(new PolylineData2DC)
{
    *this = other;
}

Polyline2DC& Polyline2DC::operator=(const Polyline2DC& other)
{
    if (this != &other) {
        PersistStreamC::SetDirty(true);
        PolycurveC::operator=(other);
        *m_data = *other.m_data;
    }
    return *this;
}

// Each constructor allocates its own data object, so it is deleted here. The paths in it are
// counted and may live on with other holders.
Polyline2DC::~Polyline2DC()
{
    delete m_data;
}

// A new path starts with the polyline's reference, so its segments are handled in the same system.
RefCountPtrC<PathC> Polyline2DC::NewPath() const
{
    return new PathC(GetSpatialReference());
}

// Counts paths and not segments: a polyline whose paths have all lost their segments is not empty,
// although GetSegmentCount gives 0.
bool Polyline2DC::IsEmpty() const
{
    return m_data == nullptr || m_data->paths.empty();
}

void Polyline2DC::SetEmpty()
{
    m_data->paths.clear();
}

// The polyline counts as changed when its own flag is set or when one of its paths has changed,
// since a path can be edited directly through a pointer from GetPath.
bool Polyline2DC::IsDirty() const
{
    if (PersistStreamC::IsDirty()) {
        return true;
    }
    for (const RefCountPtrC<PathC>& path : m_data->paths) {
        if (path->IsDirty()) {
            return true;
        }
    }
    return false;
}

// Clearing has to reach the paths, or IsDirty would still find their flags set. Setting marks the
// polyline alone, which is enough for IsDirty.
void Polyline2DC::SetDirty(bool dirty)
{
    PersistStreamC::SetDirty(dirty);
    if (!dirty) {
        for (const RefCountPtrC<PathC>& path : m_data->paths) {
            path->SetDirty(false);
        }
    }
}

// The polyline's own reference comes last, so it stays as it was when a path refuses the new one.
int32_t Polyline2DC::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    for (const RefCountPtrC<PathC>& path : m_data->paths) {
        const int32_t result = path->SetSpatialReference(reference);
        if (Failed(result)) {
            return result;
        }
    }
    const int32_t result = m_data->emptyPoint.SetSpatialReference(reference);
    return Failed(result) ? result : GeometryC::SetSpatialReference(reference);
}

int32_t Polyline2DC::GetEnvelope(EnvelopeC& envelope) const
{
    envelope.SetEmpty();
    (void)envelope.SetSpatialReference(GetSpatialReference());  // never null
    for (const RefCountPtrC<PathC>& path : m_data->paths) {
        EnvelopeC part;
        int32_t result = path->GetEnvelope(part);
        if (Failed(result)) {
            return result;
        }
        // A path without extent is passed over and adds nothing to the result.
        if (part.IsEmpty()) {
            continue;
        }
        (void)part.SetSpatialReference(envelope.GetSpatialReference());  // never null
        // The first part with an extent is assigned, so Union is called only with two envelopes
        // that are not empty.
        if (envelope.IsEmpty()) {
            envelope = part;
        } else if (Failed(result = envelope.Union(part))) {
            return result;
        }
    }
    return S_OK;
}

// The pointer refers to data held by the polyline or its first path, so it must not outlive them.
const Point3DC* Polyline2DC::GetFromPoint() const
{
    return m_data->paths.empty() ? &m_data->emptyPoint : m_data->paths.front()->GetFromPoint();
}

const Point3DC* Polyline2DC::GetToPoint() const
{
    return m_data->paths.empty() ? &m_data->emptyPoint : m_data->paths.back()->GetToPoint();
}

// Starts from NaN and skips paths whose length is NaN: lengths 10, NaN and 5 give 15. The result
// is NaN when no path has a length or the coordinate system does not allow computing.
double Polyline2DC::GetLength() const
{
    double sum = GetQuietNAN4Double();
    if (!CanComputeOnCoordSystem()) {
        return sum;
    }
    for (const RefCountPtrC<PathC>& path : m_data->paths) {
        const double length = path->GetLength();
        if (!IsNAN(length)) {
            sum = IsNAN(sum) ? length : sum + length;
        }
    }
    return sum;
}

uint32_t Polyline2DC::GetSegmentCount() const
{
    uint32_t count = 0;
    for (const RefCountPtrC<PathC>& path : m_data->paths) {
        count += path->GetSegmentCount();
    }
    return count;
}

// Turns a global segment index into a path and an index within it. With paths of 3, 0 and 2
// segments, index 3 passes the first two and gives the third path with local index 0. An index
// equal to the total count is refused.
int32_t Polyline2DC::FindPath(uint32_t index, RefCountPtrC<PathC>& path, uint32_t& local) const
{
    uint32_t before = 0;
    for (const RefCountPtrC<PathC>& candidate : m_data->paths) {
        const uint32_t count = candidate->GetSegmentCount();
        if (index < before + count) {
            path = candidate;
            local = index - before;
            return S_OK;
        }
        before += count;
    }
    return E_INVALIDARG;
}

int32_t Polyline2DC::GetSegment(uint32_t index, RefCountPtrC<SegmentC>& segment) const
{
    RefCountPtrC<PathC> path;
    uint32_t local = 0;
    const int32_t result = FindPath(index, path, local);
    return Failed(result) ? result : path->GetSegment(local, segment);
}

// Chooses the path by looking at the last one that has segments. If that path ends where the new
// segment starts, the segment continues it; otherwise the first path without segments is used, and
// only if there is none is a new path appended.
int32_t Polyline2DC::AddSegment(const SegmentC& segment)
{
    auto& paths = m_data->paths;
    RefCountPtrC<PathC> target;
    // Searched from the back, since paths without segments may follow the last used one.
    for (auto it = paths.rbegin(); it != paths.rend(); ++it) {
        if ((*it)->GetSegmentCount() == 0) {
            continue;
        }
        const Point3DC* end = (*it)->GetToPoint();
        const Point3DC* start = segment.GetFromPoint();
        // Without two real end points it cannot be decided whether the segment continues the path.
        if (end == nullptr || start == nullptr || end->IsEmpty() || start->IsEmpty()) {
            return E_FAIL;
        }
        if (*end == *start) {
            target = *it;
        }
        // Only the last path with segments is compared; an earlier path that happens to end at
        // this point is not continued.
        break;
    }
    if (!target) {
        for (const RefCountPtrC<PathC>& path : paths) {
            if (path->GetSegmentCount() == 0) {
                target = path;
                break;
            }
        }
    }
    if (!target) {
        target = NewPath();
        paths.push_back(target);
    }
    const int32_t result = target->AddSegment(segment);
    if (Failed(result)) {
        return result;
    }
    PersistStreamC::SetDirty(true);
    return S_OK;
}

// The index must name an existing segment, so adding at the very end is left to AddSegment. With
// paths of 3 and 2 segments, index 3 inserts at the start of the second path and not at the end of
// the first.
int32_t Polyline2DC::InsertSegment(const SegmentC& segment, uint32_t index)
{
    RefCountPtrC<PathC> path;
    uint32_t local = 0;
    int32_t result = FindPath(index, path, local);
    if (Succeeded(result) && Succeeded(result = path->InsertSegment(segment, local))) {
        PersistStreamC::SetDirty(true);
        return S_OK;
    }
    return result;
}

int32_t Polyline2DC::InsertSegments(uint32_t count, const RefCountPtrC<SegmentC>* segments, uint32_t index)
{
    RefCountPtrC<PathC> path;
    uint32_t local = 0;
    int32_t result = FindPath(index, path, local);
    if (Succeeded(result) && Succeeded(result = path->InsertSegments(count, segments, local))) {
        PersistStreamC::SetDirty(true);
        return S_OK;
    }
    return result;
}

int32_t Polyline2DC::UpdateSegment(uint32_t index, const SegmentC& segment)
{
    RefCountPtrC<PathC> path;
    uint32_t local = 0;
    int32_t result = FindPath(index, path, local);
    if (Succeeded(result) && Succeeded(result = path->UpdateSegment(local, segment))) {
        PersistStreamC::SetDirty(true);
        return S_OK;
    }
    return result;
}

// The path stays in the list even when this was its last segment.
int32_t Polyline2DC::RemoveSegment(uint32_t index)
{
    RefCountPtrC<PathC> path;
    uint32_t local = 0;
    int32_t result = FindPath(index, path, local);
    if (Succeeded(result) && Succeeded(result = path->RemoveSegment(local))) {
        PersistStreamC::SetDirty(true);
        return S_OK;
    }
    return result;
}

// The paths themselves remain, now without segments, and AddSegment fills them again before it
// makes new ones. RemoveAllPathes is the call that drops the paths too.
int32_t Polyline2DC::RemoveAllSegments()
{
    if (m_data == nullptr) {
        return E_UNEXPECTED;
    }
    for (const RefCountPtrC<PathC>& path : m_data->paths) {
        const int32_t result = path->RemoveAllSegments();
        if (Failed(result)) {
            return result;
        }
    }
    PersistStreamC::SetDirty(true);
    return S_OK;
}

uint32_t Polyline2DC::GetPathCount() const
{
    return uint32_t(m_data->paths.size());
}

int32_t Polyline2DC::GetPath(uint32_t index, RefCountPtrC<PathC>& path) const
{
    if (index >= m_data->paths.size()) {
        return E_INVALIDARG;
    }
    path = m_data->paths[index];
    return S_OK;
}

int32_t Polyline2DC::AddPath(const RefCountPtrC<PathC>& path)
{
    return InsertPath(path, GetPathCount());
}

// An index equal to the path count appends, which AddPath relies on. The caller's path itself is
// stored and not a copy, so later edits through the caller's pointer show up in the polyline.
int32_t Polyline2DC::InsertPath(const RefCountPtrC<PathC>& path, uint32_t index)
{
    if (!path || index > m_data->paths.size()) {
        return E_INVALIDARG;
    }
    m_data->paths.insert(m_data->paths.begin() + std::ptrdiff_t(index), path);
    PersistStreamC::SetDirty(true);
    return S_OK;
}

int32_t Polyline2DC::RemovePath(uint32_t index)
{
    if (index >= m_data->paths.size()) {
        return E_INVALIDARG;
    }
    m_data->paths.erase(m_data->paths.begin() + std::ptrdiff_t(index));
    PersistStreamC::SetDirty(true);
    return S_OK;
}

int32_t Polyline2DC::RemoveAllPathes()
{
    m_data->paths.clear();
    PersistStreamC::SetDirty(true);
    return S_OK;
}

int32_t Polyline2DC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    if (!target) {
        return E_INVALIDARG;
    }
    if (m_data == nullptr) {
        return E_FAIL;
    }
    // Without paths there are no coordinates to convert, so taking over the target reference is
    // all that is needed.
    if (m_data->paths.empty()) {
        return SetSpatialReference(target);
    }
    if (!HoldsSpatialReference()) {
        return E_UNEXPECTED;
    }
    if (GetSpatialReference()->IsEqual(target)) {
        return S_OK;
    }
    // The paths are converted first and the polyline's own reference follows, so it names the
    // target only after each path succeeded.
    for (const RefCountPtrC<PathC>& path : m_data->paths) {
        const int32_t result = path->Project(target, set);
        if (Failed(result)) {
            return result;
        }
    }
    (void)m_data->emptyPoint.SetSpatialReference(target);  // checked above: not null
    return GeometryC::SetSpatialReference(target);
}

// Finds the segment that covers the distance and passes it the remainder. With lengths 10 and 5,
// distance 12 reaches the second segment as 2. A distance that no segment covers gives S_FALSE,
// which is not a failure code, so callers have to test for S_OK.
int32_t Polyline2DC::ComputePointAlongCurve(double distance, double offset, Point3DC& point, CurveProjType type,
                                            SegmentExtension extension) const
{
    if (!CanComputeOnCoordSystem()) {
        return GMP_E_COORD_SYSTEM;
    }
    if (type != eProjAlongX && type != eProjAlongY && type != eProjAlongCurve) {
        return E_NOTIMPL;
    }
    double start = 0.0;
    const uint32_t count = GetSegmentCount();
    for (uint32_t i = 0; i < count; ++i) {
        RefCountPtrC<SegmentC> segment;
        if (Failed(GetSegment(i, segment))) {
            return E_UNEXPECTED;
        }
        // The extent is measured in the same way as the distance: as a signed difference in X or
        // in Y, or as the length along the curve.
        const double extent = type == eProjAlongX   ? segment->GetToPoint()->GetX() - segment->GetFromPoint()->GetX()
                              : type == eProjAlongY ? segment->GetToPoint()->GetY() - segment->GetFromPoint()->GetY()
                                                    : segment->GetLength();
        const double d = distance - start;
        // The slack keeps rounding from losing a distance at a joint. After a segment of length
        // 10, distance 10.0001 still goes to that segment. A distance exactly on a joint also goes
        // to the earlier segment, unlike in GetSegmentAtDistance.
        if (d >= -kStationSlack && d <= extent + kStationSlack) {
            return segment->ComputePointAlongCurve(d, offset, point, type, extension);
        }
        start += extent;
    }
    return S_FALSE;
}

// Projects the point onto each segment and keeps the foot with the smallest offset in size. With
// lengths 10 and 5, a foot at 4 with offset 3 on the first segment loses to one at 1 with offset
// -2 on the second, which gives station 11 and offset -2.
int32_t Polyline2DC::ProjectPointToCurve(const Point3DC& point, CurveProjType type, Point3DC& foot,
                                         SegmentExtension extension, double* station, double* offset,
                                         double* direction) const
{
    int32_t result = CheckSegmentListQuery(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point));
    if (Failed(result)) {
        return result;
    }
    if (IsNAN(point.GetX()) || IsNAN(point.GetY())) {
        return E_INVALIDARG;
    }
    const RefCountPtrC<SpatialReferenceC> reference = GetSpatialReference();
    (void)foot.SetSpatialReference(reference);  // never null
    double bestStation = kNoCandidate;
    double bestOffset = kNoCandidate;
    double bestDirection = 0.0;
    // Holds the best foot so far, because each segment writes its own result into foot.
    Point3DC candidate(reference);
    bool taken = false;
    double start = 0.0;
    result = S_OK;
    const uint32_t count = GetSegmentCount();
    for (uint32_t i = 0; i < count; ++i) {
        RefCountPtrC<SegmentC> segment;
        if (Failed(GetSegment(i, segment))) {
            return E_UNEXPECTED;
        }
        double s = 0.0;
        double o = 0.0;
        double t = 0.0;
        result = segment->ProjectPointToCurve(point, type, foot, extension, &s, &o, &t);
        // The comparison is strict, so of two equally near feet the one on the earlier segment
        // stays.
        if (result == S_OK && std::fabs(o) < std::fabs(bestOffset)) {
            bestOffset = o;
            bestStation = start + s;
            bestDirection = t;
            candidate = foot;
            taken = true;
        }
        start += segment->GetLength();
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
    // When no segment offered a foot, this hands back the empty candidate and not what the last
    // segment left behind.
    foot = candidate;
    // Once a foot was taken, a failure on a later segment does not count; otherwise the last
    // segment's code is returned.
    return taken ? S_OK : result;
}

// Stops at the first segment that meets the other curve, so crossings with later segments are not
// collected.
int32_t Polyline2DC::Intersect(const CurveC& other, Point3DCollectionC& points, SegmentExtension extension,
                               double*) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    if (other.IsEmpty()) {
        return E_INVALIDARG;
    }
    int32_t result = CheckSegmentListQuery(false, CanComputeOnCoordSystem(), CheckSpatialReference(other));
    if (Failed(result)) {
        return result;
    }
    (void)points.SetSpatialReference(GetSpatialReference());  // never null
    const int32_t type = other.GetGeometryType();
    // Types outside the range of curves are an invalid argument; a curve other than a line is
    // valid but is not computed.
    if (type < ePolyline2D || type > eMultipointCurve) {
        return E_INVALIDARG;
    }
    if (type != eLine) {
        return E_NOTIMPL;
    }
    // This answer remains when the polyline has paths but no segments, since the loop then never
    // runs.
    result = GMP_E_NO_INTERSECTION;
    const uint32_t count = GetSegmentCount();
    for (uint32_t i = 0; i < count; ++i) {
        RefCountPtrC<SegmentC> segment;
        if (Failed(GetSegment(i, segment))) {
            return E_UNEXPECTED;
        }
        result = segment->Intersect(other, points, extension, nullptr);
        if (result == S_OK) {
            return S_OK;
        }
    }
    return result;
}

// Runs the checks in order and never writes the distance; a request that passes them all ends with
// E_NOTIMPL.
int32_t Polyline2DC::GetClosestDistance(const Point3DC& point, double&, Dimension dimension) const
{
    const int32_t result = CheckSegmentListQuery(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point));
    if (Failed(result)) {
        return result;
    }
    if (dimension != eDim2D) {
        return E_NOTIMPL;
    }
    return IsNAN(point.GetX()) || IsNAN(point.GetY()) ? E_INVALIDARG : E_NOTIMPL;
}

int32_t Polyline2DC::QueryNormal(double, double, LineC&, SegmentExtension) const
{
    if (IsEmpty()) {
        return E_FAIL;
    }
    return CanComputeOnCoordSystem() ? E_NOTIMPL : GMP_E_COORD_SYSTEM;
}

// The checks and their answers are the same as for the normal, so the call is passed on.
int32_t Polyline2DC::QueryTangent(double station, double length, LineC& tangent, SegmentExtension extension) const
{
    return QueryNormal(station, length, tangent, extension);
}

// Applies the operand to each segment and then builds the polyline again from the results. Any
// code other than S_OK ends the work, S_FALSE included.
template <class Apply>
int32_t Polyline2DC::TransformSegments(Apply apply)
{
    // Every segment must be read and transformed before the polyline changes.
    std::vector<RefCountPtrC<SegmentC>> copies;
    const uint32_t count = GetSegmentCount();
    for (uint32_t i = 0; i < count; ++i) {
        RefCountPtrC<SegmentC> segment;
        if (Failed(GetSegment(i, segment))) {
            return E_FAIL;
        }
        const int32_t result = apply(*segment);
        if (result != S_OK) {
            return result;
        }
        copies.push_back(segment);
    }
    // The 2D body: a 3D polyline keeps its vertical alignment.
    Polyline2DC::SetEmpty();
    // AddSegment decides anew which segments form a path, by comparing ends with starts. The
    // earlier division into paths is not carried over, so paths that touch end to start come out
    // as one.
    for (const RefCountPtrC<SegmentC>& segment : copies) {
        if (!segment) {
            return E_FAIL;
        }
        const int32_t result = AddSegment(*segment);
        if (result != S_OK) {
            return result;
        }
    }
    return S_OK;
}

int32_t Polyline2DC::Move(const TranslationC& translation)
{
    return TransformSegments([&translation](SegmentC& segment) { return segment.Move(translation); });
}

int32_t Polyline2DC::Rotate(const RotationC& rotation, const Point3DC* centre)
{
    // Only a rotation about Z is accepted. DBL_MIN is the smallest normal positive double, so a
    // tilt of even 1e-300 is refused while 0 passes.
    if (std::fabs(rotation.GetXRotation()) >= DBL_MIN || std::fabs(rotation.GetYRotation()) >= DBL_MIN) {
        return GMP_E_COORD_SYSTEM;
    }
    const RefCountPtrC<SpatialReferenceC> reference = GetSpatialReference();
    // Rotation is limited to references of datum kind 1 and system kind 3; others are refused
    // before a segment is touched.
    if (reference->GetDatumKind() != SpatialReferenceC::GeodeticDatumKindT(1) ||
        reference->GetSystemKind() != SpatialReferenceC::CoordSystemKindT(3)) {
        return GMP_E_COORD_SYSTEM;
    }
    return TransformSegments([&rotation, centre](SegmentC& segment) { return segment.Rotate(rotation, centre); });
}

int32_t Polyline2DC::Scale(const ScaleC&)
{
    return E_NOTIMPL;
}

int32_t Polyline2DC::Transform(const TransformationC&)
{
    return E_NOTIMPL;
}

// Persistence ---------------------------------------------------------------------

uint32_t Polyline2DC::GetPolyStreamSize() const
{
    // Segments are not counted here; GetStreamSizeForSegments measures them.
    return GetStreamHeaderSize() + GeometryC::GetStreamSize();
}

uint32_t Polyline2DC::GetStreamSize() const
{
    return GetPolyStreamSize();
}

int32_t Polyline2DC::PrepareStreamToSavePolyObject(StreamC& stream, bool asNew, uint32_t& storedSize) const
{
    // The header carries the virtual size: a 3D polyline's total size.
    return PrepareStreamToSaveObject(stream, asNew, storedSize);
}

// Accepts major version 1 with any minor version and refuses other major versions.
int32_t Polyline2DC::PrepareStreamToLoadPolyObject(StreamC& stream, unsigned char& major, unsigned char& minor,
                                                   uint32_t& storedSize) const
{
    const int32_t result = GetStreamHeaderInfo(stream, major, minor, storedSize);
    if (Failed(result)) {
        return result;
    }
    return major == 1 ? S_OK : E_FAIL;
}

int32_t Polyline2DC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    uint32_t slot = 0;
    int32_t result = PrepareStreamToSavePolyObject(stream, asNew, slot);
    if (Failed(result) || Failed(result = GeometryC::Save(stream, asNew, clearChanged))) {
        return result;
    }
    // On a rewrite the old slot may be longer than the new content, so the stream is moved on
    // according to the stored slot size.
    if (!asNew && Failed(result = AdjustStreamPointer(stream, slot))) {
        return result;
    }
    if (clearChanged) {
        // Save is const, but a caller that asks for the flags to be cleared expects the polyline
        // and its paths to count as unchanged afterwards.
        const_cast<Polyline2DC*>(this)->SetDirty(false);
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t Polyline2DC::Load(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t slot = 0;
    int32_t result = PrepareStreamToLoadPolyObject(stream, major, minor, slot);
    if (Failed(result) || Failed(result = GeometryC::Load(stream))) {
        return result;
    }
    PersistStreamC::SetDirty(false);
    return AdjustStreamPointer(stream, slot);
}

// Counts 4 bytes for the number of paths, then each path's own record and its segments. Two paths
// with records of 20 bytes and segments of 100 and 60 bytes need 4 + 120 + 80 = 204. It must match
// what SaveSegments writes.
int32_t Polyline2DC::GetStreamSizeForSegments(uint32_t& size)
{
    size = 4;
    for (const RefCountPtrC<PathC>& path : m_data->paths) {
        uint32_t segments = 0;
        const int32_t result = path->GetStreamSizeForSegments(segments);
        if (Failed(result)) {
            return result;
        }
        size += path->GetStreamSize() + segments;
    }
    return S_OK;
}

int32_t Polyline2DC::SaveSegments(StreamC& stream)
{
    uint32_t size = 0;
    int32_t result = GetStreamSizeForSegments(size);
    if (Failed(result)) {
        return result;
    }
    // The room is checked before the first write, so a stream that is too small receives nothing.
    if (stream.GetUnusedSize() < size) {
        return GMP_E_PART_FULL;
    }
    if (Failed(result = WriteU32(stream, GetPathCount()))) {
        return result;
    }
    for (const RefCountPtrC<PathC>& path : m_data->paths) {
        // A path's record comes directly before its segments, and LoadSegments reads them in the
        // same order.
        if (Failed(result = path->Save(stream, true, true)) || Failed(result = path->SaveSegments(stream))) {
            return result;
        }
    }
    return S_OK;
}

// Replaces the present paths. A path joins the list only after both its record and its segments
// were read, so a failure leaves just the paths completed before it.
int32_t Polyline2DC::LoadSegments(StreamC& stream)
{
    m_data->paths.clear();
    uint32_t count = 0;
    int32_t result = ReadU32(stream, count);
    if (Failed(result)) {
        return result;
    }
    for (uint32_t k = 0; k < count; ++k) {
        RefCountPtrC<PathC> path = NewPath();
        if (Failed(result = path->Load(stream)) || Failed(result = path->LoadSegments(stream))) {
            return result;
        }
        m_data->paths.push_back(path);
    }
    return S_OK;
}

// The first path is saved in the given manager itself and path k in its child k - 1. With 3 paths
// and 1 child, path 1 uses that child and path 2 gets a newly created one. SetSegmentsPartManager
// assigns the managers in the same way.
int32_t Polyline2DC::SaveSegments(SegmentsPartManagerC* manager)
{
    if (manager == nullptr) {
        return E_INVALIDARG;
    }
    const uint32_t children = manager->GetPartManagerCount();
    for (uint32_t k = 0; k < m_data->paths.size(); ++k) {
        RefCountPtrC<SegmentsPartManagerC> target = manager;
        int32_t result = S_OK;
        if (k != 0) {
            result = k - 1 < children ? manager->GetPartManager(k - 1, target) : manager->CreatePartManager(target);
        }
        if (Failed(result) || Failed(result = m_data->paths[k]->SaveSegments(target.Get()))) {
            return result;
        }
    }
    return S_OK;
}

// Attaches the polyline to a manager and is refused while it still has segments. The path list is
// replaced by one path for the manager and one for each child, so 2 children give 3 paths. A null
// manager only detaches and leaves the paths alone.
int32_t Polyline2DC::SetSegmentsPartManager(SegmentsPartManagerC* manager)
{
    if (GetSegmentCount() != 0) {
        return E_FAIL;
    }
    m_data->external = manager;
    if (manager == nullptr) {
        return S_OK;
    }
    m_data->paths.clear();
    const uint32_t children = manager->GetPartManagerCount();
    // The bound is inclusive because index 0 stands for the manager itself and the children start
    // at 1.
    for (uint32_t k = 0; k <= children; ++k) {
        RefCountPtrC<SegmentsPartManagerC> source = manager;
        if (k != 0 && Failed(manager->GetPartManager(k - 1, source))) {
            return E_FAIL;
        }
        RefCountPtrC<PathC> path = NewPath();
        if (Failed(path->SetSegmentsPartManager(source.Get()))) {
            return E_FAIL;
        }
        m_data->paths.push_back(path);
    }
    return S_OK;
}

// Null until a manager was attached. The polyline keeps its hold on the manager, so the caller
// must not release it.
const SegmentsPartManagerC* Polyline2DC::GetSegmentsPartManager() const
{
    return m_data->external.Get();
}

} // namespace GMP
