/*
 * Presents a list of outer rings as a single curve. Area-wide segment indices are resolved to a
 * ring and a local index by GetRingBySegmentIndex; inserts, removals and updates pass through
 * OnRingAt, which marks the area changed once the ring has accepted the edit. Length, envelope and
 * segment count are folded over the rings, and reference changes reach the rings before the area
 * itself. Point, distance, intersection, normal and tangent queries return a status without
 * computing geometry. The area's record is stored by Save and Load, the rings separately by
 * SaveSegments and LoadSegments.
 */
#include "GMP_Area2D.h"

#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_Result.h"
#include "GMP_Segment.h"
#include "GMP_SegmentsPartManager.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_StreamIO.h"

namespace GMP {

Area2DC::Area2DC(const RefCountPtrC<SpatialReferenceC>& reference)
{
    if (reference) {
        (void)SetSpatialReference(reference);  // refused only without a reference
    }
}

Area2DC::Area2DC(const Area2DC& other) : PolycurveC(other), HitTestC(other), RingCollectionC(other) {}

Area2DC& Area2DC::operator=(const Area2DC& other)
{
    if (this != &other) {
        PolycurveC::operator=(other);
        RingCollectionC::operator=(other);
    }
    return *this;
}

Area2DC::~Area2DC() = default;

bool Area2DC::IsEmpty() const
{
    return GetRingCount() == 0;
}

void Area2DC::SetEmpty()
{
    (void)RemoveAllRings();  // cannot fail
}

int32_t Area2DC::AddRing(const RefCountPtrC<RingC>& ring)
{
    // The pointer is tested before its type is read. Refusing other ring types lets the loops
    // below count each ring's length and segments as the area's own.
    if (!ring || ring->GetType() != RingC::eRingOuter) {
        return E_INVALIDARG;
    }
    return RingCollectionC::AddRing(ring);
}

double Area2DC::GetArea() const
{
    return RingCollectionC::GetArea();
}

double Area2DC::GetLength() const
{
    // NaN stands for "no length yet": rings of NaN, 10 and 5 give 15, while an area without rings,
    // or whose rings all return NaN, gives NaN rather than 0.
    double length = GetQuietNAN4Double();
    if (!CanComputeOnCoordSystem()) {
        return length;
    }
    for (uint32_t i = 0; i < GetRingCount(); ++i) {
        const double ring = GetRing(i)->GetLength();
        if (!IsNAN(ring)) {
            length = IsNAN(length) ? ring : length + ring;
        }
    }
    return length;
}

int32_t Area2DC::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    // The rings come first and the area last, so when a ring refuses the reference the area still
    // has its old one.
    for (uint32_t i = 0; i < GetRingCount(); ++i) {
        const int32_t result = GetRing(i)->SetSpatialReference(reference);
        if (Failed(result)) {
            return result;
        }
    }
    return GeometryC::SetSpatialReference(reference);
}

int32_t Area2DC::GetEnvelope(EnvelopeC& envelope) const
{
    envelope.SetEmpty();
    (void)envelope.SetSpatialReference(GetSpatialReference());  // never null
    // The envelope is in the area's system: a ring in a system the area's
    // cannot take fails it, one it can take counts in the area's. An empty
    // ring adds nothing.
    for (uint32_t i = 0; i < GetRingCount(); ++i) {
        EnvelopeC ring;
        int32_t result = GetRing(i)->GetEnvelope(ring);
        if (Failed(result)) {
            return result;
        }
        if (ring.IsEmpty()) {
            continue;
        }
        if (!CheckSpatialReference(ring)) {
            return GMP_E_SPATIAL_REFERENCE;
        }
        (void)ring.SetSpatialReference(envelope.GetSpatialReference());  // never null
        if (Failed(result = envelope.Union(ring))) {
            return result;
        }
    }
    return S_OK;
}

int32_t Area2DC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    if (!target) {
        return E_INVALIDARG;
    }
    // Without rings there are no coordinates to convert, so the target is simply adopted. The test
    // precedes HoldsSpatialReference, so an empty area needs no source system.
    if (IsEmpty()) {
        return SetSpatialReference(target);
    }
    if (!HoldsSpatialReference()) {
        return E_UNEXPECTED;
    }
    if (GetSpatialReference()->IsEqual(target)) {
        return S_OK;
    }
    for (uint32_t i = 0; i < GetRingCount(); ++i) {
        const int32_t result = GetRing(i)->Project(target, set);
        if (Failed(result)) {
            return result;
        }
    }
    // The base version is called because the rings have already been projected; the area's own
    // override would set the reference on each of them again.
    return GeometryC::SetSpatialReference(target);
}

// The distance argument is not written; the state of the area and of the point is only turned into
// a result code.
int32_t Area2DC::GetClosestDistance(const Point3DC& point, double&, Dimension dimension) const
{
    return UncomputedDistanceQuery(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point), point,
                                   dimension);
}

int32_t Area2DC::ProjectPointToCurve(const Point3DC& point, CurveProjType, Point3DC&, SegmentExtension, double*,
                                     double*, double*) const
{
    return UncomputedPointQuery(IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(point), point);
}

int32_t Area2DC::ComputePointAlongCurve(double, double, Point3DC&, CurveProjType, SegmentExtension) const
{
    return CanComputeOnCoordSystem() ? E_NOTIMPL : GMP_E_COORD_SYSTEM;
}

int32_t Area2DC::Intersect(const CurveC& other, Point3DCollectionC&, SegmentExtension, double*) const
{
    return UncomputedIntersection(IsEmpty(), other.IsEmpty(), CanComputeOnCoordSystem(), CheckSpatialReference(other));
}

int32_t Area2DC::QueryNormal(double, double, LineC&, SegmentExtension) const
{
    return UncomputedLineQuery(IsEmpty(), CanComputeOnCoordSystem());
}

int32_t Area2DC::QueryTangent(double, double, LineC&, SegmentExtension) const
{
    return UncomputedLineQuery(IsEmpty(), CanComputeOnCoordSystem());
}

int32_t Area2DC::Move(const TranslationC&)
{
    return E_NOTIMPL;
}

int32_t Area2DC::Rotate(const RotationC&, const Point3DC*)
{
    return E_NOTIMPL;
}

int32_t Area2DC::Scale(const ScaleC&)
{
    return E_NOTIMPL;
}

int32_t Area2DC::Transform(const TransformationC&)
{
    return E_NOTIMPL;
}

uint32_t Area2DC::GetStreamSize() const
{
    return GetStreamHeaderSize() + GeometryC::GetStreamSize();
}

int32_t Area2DC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    // Taken before the header is handled, because SkipToSlotEnd counts the slot from its start.
    const int64_t slotStart = StreamOffset(stream);
    uint32_t storedSize = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, storedSize);
    if (Failed(result)) {
        return result;
    }
    // A slot being overwritten may be smaller than the present record: with 40 stored and 48
    // needed, the nested geometry is saved as new although the area itself is not.
    const bool nestedAsNew = asNew || storedSize < GetStreamSize();
    if (Failed(result = GeometryC::Save(stream, nestedAsNew, clearChanged))) {
        return result;
    }
    if (!asNew && Failed(SkipToSlotEnd(stream, slotStart, storedSize))) {
        return E_FAIL;
    }
    return S_OK;
}

int32_t Area2DC::Load(StreamC& stream)
{
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t storedSize = 0;
    const int64_t slotStart = StreamOffset(stream);
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, storedSize);
    if (Failed(result)) {
        // major is still 0 when the header fails before its version is read; that case, like a
        // version other than 1, is reported as E_FAIL.
        return major != 1 ? E_FAIL : result;
    }
    if (Failed(result = GeometryC::Load(stream))) {
        return result;
    }
    SetDirty(false);
    return SkipToSlotEnd(stream, slotStart, storedSize);
}

uint32_t Area2DC::GetSegmentCount() const
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < GetRingCount(); ++i) {
        count += GetRing(i)->GetSegmentCount();
    }
    return count;
}

int32_t Area2DC::GetRingBySegmentIndex(uint32_t index, RefCountPtrC<RingC>& ring, uint32_t* ringIndex) const
{
    uint32_t first = 0;
    for (uint32_t i = 0; i < GetRingCount(); ++i) {
        RefCountPtrC<RingC> candidate = GetRing(i);
        const uint32_t count = candidate->GetSegmentCount();
        // The unsigned subtraction wraps when index is below first, which the second test rules
        // out. With rings of 4 and 3 segments, index 5 misses the first ring, then 5 - 4 = 1 is
        // below 3, giving local index 1 in the second.
        if (index - first < count && index >= first) {
            ring = candidate;
            if (ringIndex != nullptr) {
                *ringIndex = index - first;
            }
            return S_OK;
        }
        first += count;
    }
    return E_INVALIDARG;
}

int32_t Area2DC::GetSegment(uint32_t index, RefCountPtrC<SegmentC>& segment) const
{
    RefCountPtrC<RingC> ring;
    uint32_t local = 0;
    const int32_t result = GetRingBySegmentIndex(index, ring, &local);
    return Failed(result) ? result : ring->GetSegment(local, segment);
}

template <class Operation>
int32_t Area2DC::OnRingAt(uint32_t index, Operation operation)
{
    RefCountPtrC<RingC> ring;
    uint32_t local = 0;
    int32_t result = GetRingBySegmentIndex(index, ring, &local);
    // The operation must not run after a failed lookup, since ring is then still null; the
    // short-circuit ensures that.
    if (Failed(result) || Failed(result = operation(*ring, local))) {
        return result;
    }
    SetDirty(true);
    return S_OK;
}

int32_t Area2DC::AddSegment(const SegmentC& segment)
{
    RefCountPtrC<RingC> target;
    // Skips back over empty rings to the last one with segments and examines that one alone, hence
    // the unconditional break. The counter is tested before it is decremented, so the unsigned
    // loop ends cleanly at 0.
    for (uint32_t i = GetRingCount(); i-- > 0;) {
        RefCountPtrC<RingC> ring = GetRing(i);
        // The qualified call takes PathC's own count, bypassing an override in the ring class.
        if (ring->PathC::GetSegmentCount() == 0) {
            continue;
        }
        const Point3DC* end = ring->GetToPoint();
        if (end == nullptr || end->IsEmpty() || segment.GetFromPoint()->IsEmpty()) {
            return E_FAIL;
        }
        if (*end == *segment.GetFromPoint()) {
            target = ring;
        }
        break;
    }
    // With nothing to continue, the first empty ring is used before a new one is opened.
    for (uint32_t i = 0; !target && i < GetRingCount(); ++i) {
        RefCountPtrC<RingC> ring = GetRing(i);
        if (ring->PathC::GetSegmentCount() == 0) {
            target = ring;
        }
    }
    if (!target) {
        // The ring must be an outer one as constructed, or AddRing would refuse it.
        RefCountPtrC<RingC> ring = new RingC(GetSpatialReference());
        const int32_t result = AddRing(ring);
        if (Failed(result)) {
            return result;
        }
        target = ring;
    }
    const int32_t result = target->AddSegment(segment);
    if (Failed(result)) {
        return result;
    }
    SetDirty(true);
    return S_OK;
}

int32_t Area2DC::InsertSegment(const SegmentC& segment, uint32_t index)
{
    // An index equal to the segment count belongs to no ring and is refused, so appending has to
    // go through AddSegment.
    return OnRingAt(index, [&segment](RingC& ring, uint32_t local) { return ring.InsertSegment(segment, local); });
}

int32_t Area2DC::InsertSegments(uint32_t count, const RefCountPtrC<SegmentC>* segments, uint32_t index)
{
    return OnRingAt(index, [&](RingC& ring, uint32_t local) { return ring.InsertSegments(count, segments, local); });
}

int32_t Area2DC::RemoveSegment(uint32_t index)
{
    return OnRingAt(index, [](RingC& ring, uint32_t local) { return ring.RemoveSegment(local); });
}

int32_t Area2DC::UpdateSegment(uint32_t index, const SegmentC& segment)
{
    return OnRingAt(index, [&segment](RingC& ring, uint32_t local) { return ring.UpdateSegment(local, segment); });
}

int32_t Area2DC::RemoveAllSegments()
{
    // The emptied rings stay in the list, so an area that had rings still reports IsEmpty as
    // false.
    for (uint32_t i = 0; i < GetRingCount(); ++i) {
        const int32_t result = GetRing(i)->RemoveAllSegments();
        if (Failed(result)) {
            return result;
        }
    }
    SetDirty(true);
    return S_OK;
}

int32_t Area2DC::GetStreamSizeForSegments(uint32_t& size)
{
    return GetStreamSizeForRings(size);
}

int32_t Area2DC::SaveSegments(StreamC& stream)
{
    uint32_t size = 0;
    const int32_t result = GetStreamSizeForSegments(size);
    if (Failed(result)) {
        return result;
    }
    // Checked up front so that a full part is reported before a ring is written.
    if (size > stream.GetUnusedSize()) {
        return GMP_E_PART_FULL;
    }
    return SaveRings(stream);
}

int32_t Area2DC::LoadSegments(StreamC& stream)
{
    return LoadRings(stream, GetSpatialReference(), RingC::eRingOuter);
}

int32_t Area2DC::SaveSegments(SegmentsPartManagerC* manager)
{
    if (manager == nullptr) {
        return E_INVALIDARG;
    }
    return SaveRingsInto(*manager);
}

int32_t Area2DC::SetSegmentsPartManager(SegmentsPartManagerC* manager)
{
    // The manager can be changed only while there are no segments; rings without segments do not
    // prevent it.
    if (GetSegmentCount() != 0) {
        return E_FAIL;
    }
    m_manager = manager;
    if (manager == nullptr) {
        return S_OK;
    }
    return AttachRings(*manager, GetSpatialReference(), RingC::eRingOuter);
}

const SegmentsPartManagerC* Area2DC::GetSegmentsPartManager() const
{
    return m_manager.Get();
}

} // namespace GMP
