/*
 * Keeps a path as an ordered run of segments stored in parts, of which one at a time is current,
 * and maintains running totals beside them: count, length, envelope, end points and a changed
 * flag. Edits go to the shared data object first, and the totals are adjusted only after it
 * succeeds. Reads by index first select the part that holds the segment, so even a const call can
 * replace the current part. Projection works part by part, while moving and rotating rebuild the
 * path from its transformed segments. Geometric queries such as distance or intersection compute
 * nothing here and answer with result codes alone.
 */
#include "GMP_Path.h"

#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_PathData.h"
#include "GMP_Point3DCollection.h"
#include "GMP_Polycurve.h"
#include "GMP_Result.h"
#include "GMP_Segment.h"
#include "GMP_SpatialReference.h"
#include "GMP_TransformOperands.h"

#include <cfloat>
#include <cmath>
#include <vector>

namespace GMP {

PathC::PathC(const RefCountPtrC<SpatialReferenceC>& reference) : m_data(new PathDataC)
{
    if (reference) {
        (void)SetSpatialReference(reference);  // refused only without a reference
    }
}

// The data object must exist before the body runs, because the assignment writes through m_data.
// The assignment then fills it from the source.
PathC::PathC(const PathC& other)
    : CurveC(other), SegmentCollectionC(other), HitTestC(other), m_data(new PathDataC)
{
    *this = other;
}

PathC& PathC::operator=(const PathC& other)
{
    // Assigning a path to itself must not mark it as changed.
    if (this != &other) {
        CurveC::operator=(other);
        SegmentCollectionC::operator=(other);
        *m_data = *other.m_data;
        // Set after the data is copied, since that copy brings the source's flag along; the target
        // counts as changed even when the source did not.
        m_data->changed = true;
    }
    return *this;
}

PathC::~PathC()
{
    delete m_data;
}

bool PathC::IsEmpty() const
{
    return m_data->count == 0;
}

void PathC::SetEmpty()
{
    (void)RemoveAllSegments();  // SetEmpty answers nothing; IsEmpty tells what stayed
}

bool PathC::IsDirty() const
{
    return m_data->changed;
}

void PathC::SetDirty(bool dirty)
{
    m_data->changed = dirty;
}

// The reference is held both by the segment data and by the geometry base, so both are set here to
// keep them in step. The base decides the result.
int32_t PathC::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    m_data->SetSpatialReference(reference);
    return GeometryC::SetSpatialReference(reference);
}

void PathC::UniteEnvelope(const EnvelopeC& envelope)
{
    // An empty box has no bounds to add, so it must not reach the union below.
    if (envelope.IsEmpty()) {
        return;
    }
    // The first box is taken over whole, as there is nothing to unite it with. Later boxes are
    // given the reference of the stored one before the union.
    if (m_data->envelope.IsEmpty()) {
        m_data->envelope = envelope;
        (void)m_data->envelope.SetSpatialReference(GetSpatialReference());  // never null
    } else {
        EnvelopeC other = envelope;
        (void)other.SetSpatialReference(m_data->envelope.GetSpatialReference());  // never null
        // Both hold bounds, in one system: the union is not refused.
        (void)m_data->envelope.Union(other);
    }
}

template <class SourceT>
void PathC::UniteEnvelopeOf(const SourceT& source)
{
    // One that answers no envelope (outside a grid) widens nothing.
    if (EnvelopeC envelope; Succeeded(source.GetEnvelope(envelope))) {
        UniteEnvelope(envelope);
    }
}

// An empty path also answers S_OK, so callers must test the envelope itself for emptiness.
int32_t PathC::GetEnvelope(EnvelopeC& envelope) const
{
    envelope = m_data->envelope;
    return S_OK;
}

// Answers NaN rather than zero for an empty path or a coordinate system that allows no
// computation, so test the result before adding it to a sum.
double PathC::GetLength() const
{
    return CanComputeOnCoordSystem() && m_data->count != 0 ? m_data->length : GetQuietNAN4Double();
}

// The start point is a cache filled on demand: an empty one is read from segment 0 and kept. Code
// that makes it stale only has to empty it. The pointer returned refers to the path's own member,
// so its content changes with later edits and it must not outlive the path.
const Point3DC* PathC::GetFromPoint() const
{
    PathDataC* d = m_data;
    RefCountPtrC<SegmentC> segment;
    if (d->from.IsEmpty() && d->count != 0 && Succeeded(GetSegment(0, segment))) {
        d->from = *segment->GetFromPoint();
    }
    return &d->from;
}

const Point3DC* PathC::GetToPoint() const
{
    PathDataC* d = m_data;
    RefCountPtrC<SegmentC> segment;
    // Same lazy refill as for the start point, here from the last segment; the count test also
    // keeps count - 1 from wrapping round at zero.
    if (d->to.IsEmpty() && d->count != 0 && Succeeded(GetSegment(d->count - 1, segment))) {
        d->to = *segment->GetToPoint();
    }
    return &d->to;
}

uint32_t PathC::GetSegmentCount() const
{
    return m_data->count;
}

int32_t PathC::GetSegment(uint32_t index, RefCountPtrC<SegmentC>& segment) const
{
    PathDataC* d = m_data;
    // Selecting the part brings the one with this segment into d->current, which is then asked
    // with the index in the whole path, not one within the part. The count and range tests come
    // first so that no part is looked up for a bad index.
    if (d->count == 0 || index >= d->count || Failed(d->SelectPartForSegment(index))) {
        return E_FAIL;
    }
    return d->current.GetSegment(index, segment);
}

int32_t PathC::AddSegment(const SegmentC& segment)
{
    PathDataC* d = m_data;
    // Nothing in the totals is touched until the append has succeeded, so a refused segment leaves
    // count, length and end points as they were.
    const int32_t result = d->Append(segment);
    if (Failed(result)) {
        return result;
    }
    ++d->count;
    d->length += segment.GetLength();
    d->changed = true;
    // Only the first segment sets the start point; every appended one moves the end point.
    if (d->count == 1) {
        d->from = *segment.GetFromPoint();
        (void)d->from.SetSpatialReference(GetSpatialReference());  // never null
    }
    d->to = *segment.GetToPoint();
    (void)d->to.SetSpatialReference(GetSpatialReference());  // never null
    UniteEnvelopeOf(segment);
    return S_OK;
}

int32_t PathC::InsertSegment(const SegmentC& segment, uint32_t index)
{
    PathDataC* d = m_data;
    // An index beyond the count is an invalid argument, while one equal to the count gives E_FAIL
    // below. Insertion needs an existing segment to go before, so an empty path gets its first
    // segment through AddSegment.
    if (index > d->count) {
        return E_INVALIDARG;
    }
    double lengthChange = 0.0;
    if (index == d->count || Failed(d->Insert(segment, index, lengthChange))) {
        return E_FAIL;
    }
    ++d->count;
    d->length += lengthChange;
    // The end point needs no update: insertion at the end is refused, so the last segment stays
    // last. Only a new segment 0 changes the start.
    if (index == 0) {
        d->from = *segment.GetFromPoint();
        (void)d->from.SetSpatialReference(GetSpatialReference());  // never null
    }
    UniteEnvelopeOf(segment);
    d->changed = true;
    return S_OK;
}

int32_t PathC::InsertSegments(uint32_t count, const RefCountPtrC<SegmentC>* segments, uint32_t index)
{
    if (segments == nullptr || count == 0 || index > m_data->count) {
        return E_INVALIDARG;
    }
    // Each segment goes one place further than the one before, which keeps their order: three
    // segments inserted at 2 end up at 2, 3 and 4. A null entry or a failed insertion stops the
    // loop, and the segments already inserted stay in the path.
    for (uint32_t i = 0; i < count; ++i) {
        if (!segments[i]) {
            return E_INVALIDARG;
        }
        if (Failed(InsertSegment(*segments[i], index + i))) {
            return E_FAIL;
        }
    }
    return S_OK;
}

int32_t PathC::UpdateSegment(uint32_t index, const SegmentC& segment)
{
    PathDataC* d = m_data;
    double lengthChange = 0.0;
    if (index >= d->count || Failed(d->Update(index, segment, lengthChange))) {
        return E_FAIL;
    }
    d->length += lengthChange;
    if (index == 0) {
        d->from = *segment.GetFromPoint();
        (void)d->from.SetSpatialReference(GetSpatialReference());  // never null
    }
    // Tested separately from index 0, because in a path of one segment the same update replaces
    // both end points.
    if (index + 1 == d->count) {
        d->to = *segment.GetToPoint();
        (void)d->to.SetSpatialReference(GetSpatialReference());  // never null
    }
    UniteEnvelopeOf(segment);
    d->changed = true;
    return S_OK;
}

int32_t PathC::RemoveSegment(uint32_t index)
{
    PathDataC* d = m_data;
    double lengthChange = 0.0;
    bool envelopeChanged = false;
    if (index >= d->count || Failed(d->Remove(index, lengthChange, envelopeChanged))) {
        return E_FAIL;
    }
    // The count drops before the end points are handled, so the tests below see the new count.
    --d->count;
    d->length += lengthChange;
    RefCountPtrC<SegmentC> segment;
    if (index == 0) {
        d->from.SetEmpty();
        if (d->count != 0 && Succeeded(GetSegment(0, segment))) {
            if (segment->GetFromPoint()->IsEmpty()) {
                return E_FAIL;
            }
            d->from = *segment->GetFromPoint();
        }
    }
    // With the count already lowered, equality means the last segment went: removing index 3 of 4
    // leaves a count of 3. Removing the only segment meets both tests, and both end points stay
    // empty.
    if (index == d->count) {
        d->to.SetEmpty();
        if (d->count != 0 && Succeeded(GetSegment(d->count - 1, segment))) {
            if (segment->GetToPoint()->IsEmpty()) {
                return E_FAIL;
            }
            d->to = *segment->GetToPoint();
        }
    }
    // A box can't be shrunk by subtracting one segment, so it is rebuilt from the parts when the
    // removal reports that it may have changed.
    if (envelopeChanged) {
        // The current part first, then the parts after it, then those before.
        d->envelope.SetEmpty();
        UniteEnvelopeOf(d->current);
        const uint32_t first = d->current.GetFirstSegmentIndex();
        const uint32_t end = first + d->current.GetSegmentCount();
        // The two ranges are what the current part does not cover. If it holds segments 10 to 19
        // of 30, they are 20 to 30 and 0 to 10, each with its end excluded.
        std::vector<std::pair<uint32_t, uint32_t>> ranges{{end, d->count}, {0, first}};
        for (const auto& [from, to] : ranges) {
            for (uint32_t i = from; i < to;) {
                SegmentsPartC part;
                bool fromExternal = false;
                if (Failed(d->ReadPartForSegment(i, part, fromExternal))) {
                    break;
                }
                UniteEnvelopeOf(part);
                // Jumps to the first segment after the part: one starting at 20 with 5 segments
                // leads to 25. The minimum of 1 keeps a part that reports no segments from
                // stalling the loop.
                i = part.GetFirstSegmentIndex() + std::max(1u, part.GetSegmentCount());
            }
        }
    }
    d->changed = true;
    return S_OK;
}

int32_t PathC::RemoveAllSegments()
{
    return m_data->Reset();
}

int32_t PathC::LoadSegments(StreamC& stream)
{
    const int32_t result = m_data->LoadSegments(stream);
    if (Succeeded(result)) {
        m_data->SetSpatialReference(GetSpatialReference());
        // Emptied end points are read again from the loaded segments when next asked for.
        m_data->from.SetEmpty();
        m_data->to.SetEmpty();
        (void)m_data->envelope.SetSpatialReference(GetSpatialReference());  // never null
    }
    return result;
}

int32_t PathC::SaveSegments(SegmentsPartManagerC* manager)
{
    return m_data->SaveSegments(manager);
}

int32_t PathC::SaveSegments(StreamC& stream)
{
    return m_data->SaveSegments(stream);
}

int32_t PathC::GetStreamSizeForSegments(uint32_t& size)
{
    return m_data->GetStreamSizeForSegments(size);
}

int32_t PathC::SetSegmentsPartManager(SegmentsPartManagerC* manager)
{
    const int32_t result = m_data->SetSegmentsPartManager(manager);
    // Without a manager there is no reference to take over, so the path keeps its own; otherwise
    // it adopts the manager's.
    if (Failed(result) || manager == nullptr) {
        return result;
    }
    return SetSpatialReference(manager->GetSpatialReference());
}

const SegmentsPartManagerC* PathC::GetSegmentsPartManager() const
{
    return m_data->GetSegmentsPartManager();
}

int32_t PathC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    PathDataC* d = m_data;
    if (!target) {
        return E_INVALIDARG;
    }
    // With no coordinates to convert, an empty path merely takes the new reference.
    if (d->count == 0) {
        return SetSpatialReference(target);
    }
    if (!HoldsSpatialReference()) {
        return E_UNEXPECTED;
    }
    if (GetSpatialReference()->IsEqual(target)) {
        return S_OK;
    }
    // Projection alters both lengths and bounds, so these totals start from nothing and are
    // gathered again from the projected parts.
    d->length = 0.0;
    d->envelope.SetEmpty();
    for (uint32_t index = 0; index < d->count;) {
        if (Failed(d->SelectPartForSegment(index))) {
            return E_FAIL;
        }
        const int32_t result = d->current.Project(target, set);
        if (Failed(result)) {
            return result;
        }
        d->length += d->current.GetLength();
        UniteEnvelopeOf(d->current);
        // Moves on by whole parts, so that each is projected once; the minimum of 1 guarantees
        // progress.
        index = d->current.GetFirstSegmentIndex() + std::max(1u, d->current.GetSegmentCount());
    }
    // The cached points still hold coordinates in the old system. Emptying them makes the getters
    // read the projected segments.
    d->from.SetEmpty();
    d->to.SetEmpty();
    d->changed = true;
    // The path takes the target only after all parts are projected. Until then the box was given
    // the path's old reference as parts were united, so it needs the target set as well.
    const int32_t result = SetSpatialReference(target);
    (void)d->envelope.SetSpatialReference(target);  // checked above: not null
    return result;
}

// Segment index stays as the last one of this path and those after it go to a new path. The tail
// is filled completely before anything is removed here. Splitting at the last segment succeeds
// with an empty tail.
int32_t PathC::Split(uint32_t index, RefCountPtrC<PathC>& tail)
{
    PathDataC* d = m_data;
    if (index >= d->count) {
        return E_INVALIDARG;
    }
    tail = new PathC(GetSpatialReference());
    // Taken beforehand because the count shrinks during removal. With 5 segments split at 1, 3 are
    // moved.
    const uint32_t moved = d->count - index - 1;
    for (uint32_t i = index + 1; i < d->count; ++i) {
        RefCountPtrC<SegmentC> segment;
        if (Failed(GetSegment(i, segment)) || Failed(tail->AddSegment(*segment))) {
            return E_FAIL;
        }
    }
    for (uint32_t k = 0; k < moved; ++k) {
        // Later segments close up after each removal, so the same index is removed every time: in
        // the example above, index 2 three times.
        if (Failed(RemoveSegment(index + 1))) {
            return E_FAIL;
        }
    }
    return S_OK;
}

template <class Apply>
int32_t PathC::TransformSegments(Apply apply)
{
    // Every segment must be read and transformed before the path changes.
    std::vector<RefCountPtrC<SegmentC>> copies;
    for (uint32_t i = 0; i < m_data->count; ++i) {
        RefCountPtrC<SegmentC> segment;
        if (Failed(GetSegment(i, segment))) {
            return E_FAIL;
        }
        const int32_t result = apply(*segment);
        // Anything other than S_OK stops the work, even another success code, and is handed to the
        // caller before the removal below.
        if (result != S_OK) {
            return result;
        }
        copies.push_back(segment);
    }
    if (const int32_t result = RemoveAllSegments(); Failed(result)) {
        return result;
    }
    // Adding the segments one by one in their old order also rebuilds count, length, envelope and
    // end points, so no total needs adjusting for the transformation.
    for (const RefCountPtrC<SegmentC>& segment : copies) {
        const int32_t result = AddSegment(*segment);
        if (Failed(result)) {
            return result;
        }
    }
    return S_OK;
}

int32_t PathC::Move(const TranslationC& translation)
{
    return TransformSegments([&translation](SegmentC& segment) { return segment.Move(translation); });
}

int32_t PathC::Rotate(const RotationC& rotation, const Point3DC* centre)
{
    // Only rotation about Z is accepted. The threshold is the smallest normal double, so even an
    // angle of 1e-300 about X or Y is refused.
    if (std::fabs(rotation.GetXRotation()) >= DBL_MIN || std::fabs(rotation.GetYRotation()) >= DBL_MIN) {
        return GMP_E_COORD_SYSTEM;
    }
    const RefCountPtrC<SpatialReferenceC> reference = GetSpatialReference();
    if (reference->GetDatumKind() != SpatialReferenceC::GeodeticDatumKindT(1) ||
        reference->GetSystemKind() != SpatialReferenceC::CoordSystemKindT(3)) {
        return GMP_E_COORD_SYSTEM;
    }
    return TransformSegments([&rotation, centre](SegmentC& segment) { return segment.Rotate(rotation, centre); });
}

int32_t PathC::Scale(const ScaleC&)
{
    return E_NOTIMPL;
}

int32_t PathC::Transform(const TransformationC&)
{
    return E_NOTIMPL;
}

// The distance is never written; the helper picks a result code from the state of the path and the
// point.
int32_t PathC::GetClosestDistance(const Point3DC& point, double&, Dimension dimension) const
{
    return UncomputedDistanceQuery(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point), point,
                                   dimension);
}

int32_t PathC::ProjectPointToCurve(const Point3DC& point, CurveProjType, Point3DC&, SegmentExtension, double*,
                                  double*, double*) const
{
    return UncomputedPointQuery(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point), point);
}

int32_t PathC::ComputePointAlongCurve(double, double, Point3DC&, CurveProjType, SegmentExtension) const
{
    return CanComputeOnCoordSystem() ? E_NOTIMPL : GMP_E_COORD_SYSTEM;
}

int32_t PathC::Intersect(const CurveC& other, Point3DCollectionC& points, SegmentExtension, double*) const
{
    const int32_t result =
        UncomputedIntersection(IsEmpty(), other.IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(other));
    // This code means that the checks raised no other objection, and only then does the collection
    // receive the path's reference. No points are added.
    if (result == E_NOTIMPL) {
        (void)points.SetSpatialReference(GetSpatialReference());  // never null
    }
    return result;
}

int32_t PathC::QueryNormal(double, double, LineC&, SegmentExtension) const
{
    return UncomputedLineQuery(IsEmpty(), CanComputeOnCoordSystem());
}

// Gives the same result code as QueryNormal, which does not write the line either.
int32_t PathC::QueryTangent(double station, double length, LineC& tangent, SegmentExtension extension) const
{
    return QueryNormal(station, length, tangent, extension);
}

// Counts the header alone; the segments are sized and written through their own calls,
// GetStreamSizeForSegments and SaveSegments.
uint32_t PathC::GetStreamSize() const
{
    return GetStreamHeaderSize();
}

int32_t PathC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    uint32_t slot = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, slot);
    if (Failed(result)) {
        return result;
    }
    // The result is assigned inside the condition, so that the code of a failed adjustment is the
    // one returned. A stream saved as new skips this step.
    if (!asNew && Failed(result = AdjustStreamPointer(stream, slot))) {
        return result;
    }
    if (clearChanged) {
        m_data->changed = false;
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

int32_t PathC::Load(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t slot = 0;
    const int32_t result = PrepareStreamToLoadObject(stream, major, minor, slot);
    if (Failed(result)) {
        // The major number read from the stream decides the error: any value but 1 gives a plain
        // E_FAIL, while for 1 the original code is passed on.
        return major != 1 ? E_FAIL : result;
    }
    // A path just read has no edits of its own yet, so the flag is cleared once the header is
    // accepted.
    m_data->changed = false;
    return AdjustStreamPointer(stream, slot);
}

} // namespace GMP
