/*
 * Presents a path of stored segments as a closed outline with rings nested inside it. While the
 * last segment does not end at m_start the ring is open, and a closing line made on demand stands
 * in as one more segment at the end. The edit methods keep m_start and m_closed in step with the
 * path; loading segments or binding to a store works them out afresh through ApplyClosureRule.
 * Nested rings point back to their parent and have the opposite type, which decides the sign of
 * their area.
 */
#include "GMP_Ring.h"

#include "GMP_Envelope.h"
#include "GMP_Line.h"
#include "GMP_Numeric.h"
#include "GMP_Result.h"
#include "GMP_Segment.h"
#include "GMP_SegmentsPartManager.h"
#include "GMP_SpatialReference.h"
#include "GMP_Stream.h"
#include "GMP_StreamIO.h"

namespace GMP {

namespace {

constexpr unsigned char kRingMajor = 1;
// Minor 1 appends the ring type to the 1.0 record.
constexpr unsigned char kRingMinor = 1;
constexpr uint32_t kTypeSize = 1;
// The type follows the ring's header and the path's header.
constexpr uint32_t kTypeOffset = 12;

// The path's header stands for the whole object, so after it the position
// may lie past the type field: the field is found from the record's start.
int32_t SeekTypeField(StreamC& stream, int64_t slotStart)
{
    if (slotStart < 0 || stream.Seek(static_cast<int32_t>(slotStart + kTypeOffset), StreamC::eSeekBegin) == nullptr) {
        return E_FAIL;
    }
    return S_OK;
}

} // namespace

// Saving writes a ring in its closed form without changing it: an open ring
// gets its closing segment for the time of the save and loses it again after,
// with its changed mark as it was.
class RingC::ClosedForSaving {
public:
    // m_dirty is read before the added segment can change the mark. A ring that is closed or has
    // no segments needs nothing and reports S_OK.
    explicit ClosedForSaving(RingC& ring) : m_ring(ring), m_dirty(ring.IsDirty())
    {
        if (ring.m_closed || ring.PathC::GetSegmentCount() == 0) {
            return;
        }
        RefCountPtrC<SegmentC> closing;
        m_result = ring.MakeClosingSegment(closing);
        if (Succeeded(m_result)) {
            // RingC::AddSegment sees that the line ends at m_start and sets m_closed, so the count
            // stays right: with 3 stored segments an open ring counts 4, and with the line stored
            // it still counts 4.
            m_result = ring.AddSegment(*closing);
        }
        m_added = Succeeded(m_result);
        if (!m_added) {
            m_result = E_FAIL;
        }
    }
    ~ClosedForSaving()
    {
        if (!m_added) {
            return;
        }
        // A save that cleared the mark leaves it cleared.
        const bool dirty = m_dirty && m_ring.IsDirty();
        // Removed through PathC, because RingC::RemoveSegment would drop a vertex instead of just
        // taking the line off. The mark is set afterwards, so whatever the removal does to it does
        // not stay.
        if (Succeeded(m_ring.PathC::RemoveSegment(m_ring.PathC::GetSegmentCount() - 1))) {
            m_ring.m_closed = false;
        }
        m_ring.SetDirty(dirty);
    }
    ClosedForSaving(const ClosedForSaving&) = delete;
    ClosedForSaving& operator=(const ClosedForSaving&) = delete;

    int32_t Result() const { return m_result; }

private:
    RingC& m_ring;
    bool m_dirty;
    bool m_added = false;
    int32_t m_result = S_OK;
};

RingC::RingC(const RefCountPtrC<SpatialReferenceC>& reference)
{
    if (reference) {
        (void)SetSpatialReference(reference);  // refused only without a reference
    }
}

RingC::RingC(const RingC& other)
    : PathC(other), RingCollectionC(other), m_closed(other.m_closed), m_start(other.m_start), m_type(other.m_type)
{
}

// The parent is not taken over: the ring keeps the one it has, whatever ring the source is nested
// in.
RingC& RingC::operator=(const RingC& other)
{
    if (this != &other) {
        PathC::operator=(other);
        RingCollectionC::operator=(other);
        m_closed = other.m_closed;
        m_start = other.m_start;
        m_type = other.m_type;
    }
    return *this;
}

RingC::~RingC()
{
    // A nested ring may live on through other references and must not keep pointing to a destroyed
    // parent.
    for (uint32_t i = 0; i < GetRingCount(); ++i) {
        OnRingLeaving(*GetRing(i));
    }
}

void RingC::OnRingLeaving(RingC& ring)
{
    if (ring.m_parent == this) {
        ring.m_parent = nullptr;
    }
}

void RingC::ClearRingData()
{
    m_closed = false;
    m_start.SetEmpty();
}

void RingC::SetEmpty()
{
    ClearRingData();
    // SetEmpty answers nothing; IsEmpty tells what stayed.
    (void)PathC::RemoveAllSegments();
    (void)RemoveAllRings();
}

int32_t RingC::SetType(RingTypeT type)
{
    if (type != eRingInner && type != eRingOuter) {
        return E_INVALIDARG;
    }
    // Parent and nested ring must differ in type, so neither can change its type alone once they
    // are joined.
    if (GetRingCount() != 0 || m_parent != nullptr) {
        return E_FAIL;
    }
    m_type = type;
    return S_OK;
}

RefCountPtrC<RingC> RingC::GetParentRing() const
{
    return m_parent;
}

int32_t RingC::SetParentRing(const RingC* parent)
{
    m_parent = const_cast<RingC*>(parent);
    return S_OK;
}

int32_t RingC::AddRing(const RefCountPtrC<RingC>& ring)
{
    // An outer ring takes inner rings and the other way round, so the types alternate with depth.
    if (!ring || ring->m_type == m_type) {
        return E_INVALIDARG;
    }
    const int32_t result = ring->SetParentRing(this);
    return Failed(result) ? result : RingCollectionC::AddRing(ring);
}

int32_t RingC::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    int32_t nested = S_OK;
    for (uint32_t i = 0; i < GetRingCount(); ++i) {
        if (Failed(GetRing(i)->SetSpatialReference(reference)) && Succeeded(nested)) {
            nested = E_FAIL;
        }
    }
    if (Failed(nested)) {
        return nested;
    }
    const int32_t result = m_start.SetSpatialReference(reference);
    return Failed(result) ? result : PathC::SetSpatialReference(reference);
}

int32_t RingC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    if (!target) {
        return E_INVALIDARG;
    }
    if (IsEmpty()) {
        return SetSpatialReference(target);
    }
    if (!HoldsSpatialReference()) {
        return E_UNEXPECTED;
    }
    if (GetSpatialReference()->IsEqual(target)) {
        return S_OK;
    }
    int32_t result = S_OK;
    // An open ring needs its start point in the new coordinates, because the closing line is made
    // from it.
    if (!m_closed && Failed(result = m_start.Project(target, set))) {
        return result;
    }
    // The nested rings go before the path, whose last step hands the new
    // reference to everything this ring holds.
    for (uint32_t i = 0; i < GetRingCount(); ++i) {
        if (Failed(GetRing(i)->Project(target, set))) {
            return E_FAIL;
        }
    }
    return PathC::Project(target, set);
}

// The closing line of an open ring is counted too: 3 stored segments give 4 when open and 3 when
// closed. An empty ring has none.
uint32_t RingC::GetSegmentCount() const
{
    const uint32_t n = PathC::GetSegmentCount();
    return !m_closed && n >= 1 ? n + 1 : n;
}

// Each call builds a new line from the end of the last stored segment to m_start, so changing the
// returned line does not change the ring. segment is set only on success.
int32_t RingC::MakeClosingSegment(RefCountPtrC<SegmentC>& segment) const
{
    const uint32_t n = PathC::GetSegmentCount();
    RefCountPtrC<SegmentC> last;
    if (n == 0 || Failed(PathC::GetSegment(n - 1, last)) || last->GetToPoint()->IsEmpty()) {
        return E_FAIL;
    }
    RefCountPtrC<LineC> closing = new LineC(GetSpatialReference());
    const int32_t result = closing->Create(*last->GetToPoint(), m_start);
    if (Failed(result)) {
        return result;
    }
    segment = closing.Get();
    return S_OK;
}

int32_t RingC::GetSegment(uint32_t index, RefCountPtrC<SegmentC>& segment) const
{
    if (!m_closed && index == PathC::GetSegmentCount() && index != 0) {
        return MakeClosingSegment(segment);
    }
    return PathC::GetSegment(index, segment);
}

int32_t RingC::AddSegment(const SegmentC& segment)
{
    if (segment.IsEmpty()) {
        return E_INVALIDARG;
    }
    if (m_closed) {
        return E_FAIL;
    }
    // Both facts are read before the path grows. The first segment cannot close the ring, as
    // m_start is not set yet. After (0,0) to (10,0) and (10,0) to (10,10), a third segment ending
    // at (0,0) meets m_start and closes the ring; a fourth is then refused.
    const bool first = GetSegmentCount() == 0;
    const bool closes = !first && *segment.GetToPoint() == m_start;
    const int32_t result = PathC::AddSegment(segment);
    if (Failed(result)) {
        return result;
    }
    if (first) {
        // The start point must be in the ring's spatial reference, whatever the copied point
        // brings along.
        m_start = *segment.GetFromPoint();
        (void)m_start.SetSpatialReference(GetSpatialReference());  // never null
    }
    m_closed = closes;
    return result;
}

int32_t RingC::InsertSegment(const SegmentC& segment, uint32_t index)
{
    if (PathC::GetSegmentCount() == 0) {
        return E_FAIL;
    }
    const uint32_t c = GetSegmentCount();
    // c includes the closing line of an open ring. With 2 stored segments c is 3: index 1 goes
    // straight to the path, index 0 also moves the start, index 2 appends through AddSegment and
    // may close the ring, and index 3 fails.
    if (m_closed || (index > 0 && index < c - 1)) {
        return PathC::InsertSegment(segment, index);
    }
    if (index == 0) {
        if (Failed(PathC::InsertSegment(segment, 0))) {
            return E_FAIL;
        }
        m_start = *segment.GetFromPoint();
        (void)m_start.SetSpatialReference(GetSpatialReference());  // never null
        return S_OK;
    }
    if (index == c - 1) {
        return Failed(AddSegment(segment)) ? E_FAIL : S_OK;
    }
    return E_FAIL;
}

int32_t RingC::InsertSegments(uint32_t, const RefCountPtrC<SegmentC>*, uint32_t)
{
    return E_NOTIMPL;
}

int32_t RingC::RemoveSegment(uint32_t index)
{
    const uint32_t n = PathC::GetSegmentCount();
    if (n == 0) {
        return E_FAIL;
    }
    const uint32_t c = GetSegmentCount();
    // With two segments left, either index shrinks the ring instead of leaving a single segment.
    // An open ring with the one stored line (0,0) to (5,0) first becomes (0,0) to (0,0); the next
    // removal finds both ends equal and empties it.
    if (c == 2) {
        // Segment 0 collapses onto its start; a collapsed one empties the ring.
        RefCountPtrC<SegmentC> segment;
        if (Failed(GetSegment(0, segment)) || segment->GetFromPoint()->IsEmpty() ||
            segment->GetToPoint()->IsEmpty()) {
            return E_FAIL;
        }
        if (*segment->GetFromPoint() == *segment->GetToPoint()) {
            return RemoveAllSegments();
        }
        const Point3DC from = *segment->GetFromPoint();
        const int32_t result = segment->SetToPoint(from);
        return Failed(result) ? result : UpdateSegment(0, *segment);
    }
    // With AB, BC and CD stored, the closing line is DA. Dropping A leaves BC and CD, m_start
    // becomes B, and the closing line then runs from D to B.
    if (index == c - 1 && !m_closed) {
        // The closing segment: the first vertex leaves the ring.
        if (Failed(DropFirstVertex())) {
            return E_FAIL;
        }
        if (PathC::GetSegmentCount() == 0) {
            ClearRingData();
            return S_OK;
        }
        RefCountPtrC<SegmentC> first;
        if (Failed(PathC::GetSegment(0, first)) || first->GetFromPoint()->IsEmpty()) {
            return E_FAIL;
        }
        m_start = *first->GetFromPoint();
        (void)m_start.SetSpatialReference(GetSpatialReference());  // never null
        return S_OK;
    }
    // On a closed ring AB, BC, CD, DA the last segment is turned into DB while AB is still there
    // to give B; dropping A then leaves BC, CD, DB.
    if (index == c - 1) {
        // The segment that closes the ring now ends where segment 0 ended.
        RefCountPtrC<SegmentC> first;
        RefCountPtrC<SegmentC> last;
        if (Failed(PathC::GetSegment(0, first)) || first->GetToPoint()->IsEmpty() ||
            Failed(PathC::GetSegment(index, last))) {
            return E_FAIL;
        }
        if (Failed(last->SetToPoint(*first->GetToPoint())) || Failed(PathC::UpdateSegment(index, *last))) {
            return E_FAIL;
        }
        return DropFirstVertex();
    }
    // Removing index 0 here gives segment 1 the first vertex, so the m_start of an open ring still
    // holds.
    return PathC::RemoveSegment(index);
}

// Changes the path alone; m_start and m_closed are left to RemoveSegment.
int32_t RingC::DropFirstVertex()
{
    // The path keeps its segments joined: removing segment 0 alone would
    // give segment 1 the first vertex. Segment 1 is put back as it was.
    RefCountPtrC<SegmentC> second;
    if (PathC::GetSegmentCount() >= 2 && Failed(PathC::GetSegment(1, second))) {
        return E_FAIL;
    }
    int32_t result = PathC::RemoveSegment(0);
    if (Succeeded(result) && second) {
        result = PathC::UpdateSegment(0, *second);
    }
    return result;
}

int32_t RingC::UpdateSegment(uint32_t index, const SegmentC& segment)
{
    const uint32_t n = PathC::GetSegmentCount();
    const uint32_t c = GetSegmentCount();
    // The closing segment of an open ring is made from the ring's ends and
    // cannot be replaced: the segments it joins are changed instead.
    if (index >= c || (!m_closed && index == n)) {
        return E_FAIL;
    }
    if (index == 0) {
        const Point3DC* from = segment.GetFromPoint();
        if (from->IsEmpty()) {
            return E_FAIL;
        }
        if (m_closed) {
            // The last segment has to end at the new start point, or the ring would stay marked
            // closed with its ends apart.
            RefCountPtrC<SegmentC> last;
            if (Failed(PathC::GetSegment(n - 1, last)) || Failed(last->SetToPoint(*from)) ||
                Failed(PathC::UpdateSegment(n - 1, *last))) {
                return E_FAIL;
            }
        } else {
            m_start = *from;
            (void)m_start.SetSpatialReference(GetSpatialReference());  // never null
        }
    } else if (index == c - 1) {
        // Only a closed ring gets here, since the closing line of an open one was refused above.
        // Segment 0 must start where the new last segment ends.
        const Point3DC* to = segment.GetToPoint();
        if (to->IsEmpty()) {
            return E_FAIL;
        }
        RefCountPtrC<SegmentC> first;
        if (Failed(PathC::GetSegment(0, first)) || Failed(first->SetFromPoint(*to)) ||
            Failed(PathC::UpdateSegment(0, *first))) {
            return E_FAIL;
        }
    }
    return PathC::UpdateSegment(index, segment);
}

// The type and the nested rings stay; SetEmpty drops the rings as well.
int32_t RingC::RemoveAllSegments()
{
    if (Failed(PathC::RemoveAllSegments())) {
        return E_FAIL;
    }
    ClearRingData();
    return S_OK;
}

// Works from the stored segments alone, for those that arrived without AddSegment. A lone segment
// counts as open even if it ends where it starts, just as when it is added first.
int32_t RingC::ApplyClosureRule()
{
    const uint32_t n = PathC::GetSegmentCount();
    if (n == 0) {
        ClearRingData();
        return S_OK;
    }
    RefCountPtrC<SegmentC> first;
    if (Failed(PathC::GetSegment(0, first)) || first->GetFromPoint()->IsEmpty()) {
        return E_FAIL;
    }
    m_start = *first->GetFromPoint();
    (void)m_start.SetSpatialReference(GetSpatialReference());  // never null
    if (n == 1) {
        m_closed = false;
        return S_OK;
    }
    RefCountPtrC<SegmentC> last;
    if (Failed(PathC::GetSegment(n - 1, last)) || last->GetToPoint()->IsEmpty()) {
        return E_FAIL;
    }
    m_closed = *last->GetToPoint() == m_start;
    return S_OK;
}

double RingC::GetArea() const
{
    const double nan = GetQuietNAN4Double();
    const uint32_t c = GetSegmentCount();
    if (PathC::GetSegmentCount() == 0 || !CanComputeOnCoordSystem() || c < 2) {
        return nan;
    }
    std::vector<RefCountPtrC<SegmentC>> segments(c);
    for (uint32_t i = 0; i < c; ++i) {
        // A segment without its ends gives no area at all, rather than a
        // number that would be summed with the others.
        if (Failed(GetSegment(i, segments[i])) || segments[i]->GetFromPoint()->IsEmpty() ||
            segments[i]->GetToPoint()->IsEmpty()) {
            return nan;
        }
    }
    // Shoelace sum over the chords: each x times the previous y less the next y, which is positive
    // for clockwise order with y upwards. The square (0,0), (10,0), (10,10), (0,10) runs
    // counterclockwise and gives -100 - 100 = -200, so s * 0.5 is -100; g adds the segments' own
    // areas to that.
    double s = 0.0;
    for (uint32_t i = 0; i < c; ++i) {
        const Point3DC* a = segments[i]->GetFromPoint();
        // Adding c before taking 1 away keeps the unsigned index from wrapping: i = 0 with c = 4
        // gives 3.
        const Point3DC* previous = segments[(i + c - 1) % c]->GetFromPoint();
        s += a->GetX() * (previous->GetY() - segments[i]->GetToPoint()->GetY());
    }
    double g = segments[c - 1]->GetArea();
    for (uint32_t i = 0; i + 1 < c; ++i) {
        g += segments[i]->GetArea();
    }
    double area = s * 0.5 + g;
    // The type, not the drawing direction, sets the sign: the square above counts 100 as an outer
    // ring and -100 as an inner one. An outer 100 with a nested total of -20 then gives 80.
    if ((area > 0.0 && m_type == eRingInner) || (area < 0.0 && m_type == eRingOuter)) {
        area = -area;
    }
    const double nested = RingCollectionC::GetArea();
    return IsNAN(nested) ? area : area + nested;
}

double RingC::GetLength() const
{
    const double nan = GetQuietNAN4Double();
    if (!CanComputeOnCoordSystem() || PathC::GetSegmentCount() == 0) {
        return nan;
    }
    const double length = PathC::GetLength();
    if (m_closed || IsNAN(length)) {
        return length;
    }
    // Stored lengths 3 and 4 with a closing line of 5 give 12.
    RefCountPtrC<SegmentC> closing;
    return Failed(MakeClosingSegment(closing)) ? nan : length + closing->GetLength();
}

// Measured in the closed form that SaveSegments writes, so an open ring with 3 stored segments is
// sized for 4. size is set only on success.
int32_t RingC::GetStreamSizeForSegments(uint32_t& size)
{
    const ClosedForSaving closed(*this);
    if (Failed(closed.Result())) {
        return closed.Result();
    }
    uint32_t path = 0;
    uint32_t rings = 0;
    int32_t result = PathC::GetStreamSizeForSegments(path);
    if (Succeeded(result) && Succeeded(result = GetStreamSizeForRings(rings))) {
        size = GetStreamSize() + path + rings;
    }
    return result;
}

// Writes the ring's record, its segments and then its nested rings, the order in which
// LoadSegmentsAs reads them. The guard has to live until the last of these steps.
int32_t RingC::SaveSegments(StreamC& stream)
{
    const ClosedForSaving closed(*this);
    int32_t result = closed.Result();
    if (Succeeded(result) && Succeeded(result = Save(stream, true, true)) &&
        Succeeded(result = PathC::SaveSegments(stream))) {
        result = SaveRings(stream);
    }
    return result;
}

int32_t RingC::LoadSegments(StreamC& stream)
{
    // A nested ring keeps the type of its depth.
    return LoadSegmentsAs(stream, m_parent == nullptr);
}

int32_t RingC::LoadSegmentsAs(StreamC& stream, bool takeStoredType)
{
    RingTypeT stored = RingTypeT(0);
    int32_t result = RemoveAllSegments();
    if (Failed(result) || Failed(result = LoadRecord(stream, stored)) || Failed(result = PathC::LoadSegments(stream)) ||
        Failed(result = ApplyClosureRule())) {
        return result;
    }
    (void)RemoveAllRings();  // cannot fail
    // A stored value of 0 means the record gave no usable type, and m_type stays. The type must be
    // settled before the nested rings load, because theirs is derived from it through
    // OppositeType.
    if (takeStoredType && stored != 0) {
        m_type = stored;
    }
    return Failed(LoadRings(stream, GetSpatialReference(), OppositeType())) ? E_FAIL : S_OK;
}

int32_t RingC::SaveSegments(SegmentsPartManagerC* manager)
{
    const ClosedForSaving closed(*this);
    int32_t result = closed.Result();
    if (Succeeded(result) && Succeeded(result = PathC::SaveSegments(manager))) {
        result = SaveRingsInto(*manager);
    }
    return result;
}

// Once bound, the path's segments come from the store, so start and closure are worked out before
// the nested rings are attached. With a null manager there is nothing to attach.
int32_t RingC::SetSegmentsPartManager(SegmentsPartManagerC* manager)
{
    // A ring bound to a store holds segments too: it is refused like any other.
    if (PathC::GetSegmentCount() != 0 || Failed(PathC::SetSegmentsPartManager(manager))) {
        return E_FAIL;
    }
    (void)RemoveAllRings();  // cannot fail
    const int32_t result = ApplyClosureRule();
    if (Failed(result) || manager == nullptr) {
        return result;
    }
    return AttachRings(*manager, GetSpatialReference(), OppositeType());
}

int32_t RingC::Move(const TranslationC&)
{
    return E_NOTIMPL;
}

int32_t RingC::Rotate(const RotationC&, const Point3DC*)
{
    return E_NOTIMPL;
}

int32_t RingC::Scale(const ScaleC&)
{
    return E_NOTIMPL;
}

int32_t RingC::Transform(const TransformationC&)
{
    return E_NOTIMPL;
}

void RingC::GetVersion(unsigned char& major, unsigned char& minor) const
{
    major = kRingMajor;
    minor = kRingMinor;
}

uint32_t RingC::GetStreamSize() const
{
    return GetStreamHeaderSize() + PathC::GetStreamSize() + kTypeSize;
}

int32_t RingC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    // Noted before the stream moves, because the type field and the end of the slot are both found
    // from it.
    const int64_t slotStart = StreamOffset(stream);
    uint32_t storedSize = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, storedSize);
    if (Failed(result)) {
        return result;
    }
    const bool nestedAsNew = asNew || storedSize < GetStreamSize();
    if (Failed(result = PathC::Save(stream, nestedAsNew, clearChanged)) ||
        Failed(result = SeekTypeField(stream, slotStart)) ||
        Failed(result = WriteU8(stream, static_cast<uint8_t>(m_type)))) {
        return result;
    }
    if (!asNew && Failed(SkipToSlotEnd(stream, slotStart, storedSize))) {
        return E_FAIL;
    }
    return S_OK;
}

// Hands the type back instead of setting it, since the callers decide whether this ring may take
// it.
int32_t RingC::LoadRecord(StreamC& stream, RingTypeT& storedType)
{
    storedType = RingTypeT(0);
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t storedSize = 0;
    const int64_t slotStart = StreamOffset(stream);
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, storedSize);
    if (Failed(result)) {
        return major != kRingMajor ? E_FAIL : result;
    }
    if (Failed(result = PathC::Load(stream))) {
        return result;
    }
    // A record of minor 0, or one shorter than 12 + 1 = 13 bytes, has no type byte and leaves
    // storedType at 0. A byte that is neither type is likewise ignored.
    if (minor >= 1 && storedSize >= kTypeOffset + kTypeSize) {
        uint8_t type = 0;
        if (Failed(result = SeekTypeField(stream, slotStart)) || Failed(result = ReadU8(stream, type))) {
            return result;
        }
        if (type == eRingInner || type == eRingOuter) {
            storedType = static_cast<RingTypeT>(type);
        }
    }
    SetDirty(false);
    return SkipToSlotEnd(stream, slotStart, storedSize);
}

int32_t RingC::Load(StreamC& stream)
{
    RingTypeT stored = RingTypeT(0);
    const int32_t result = LoadRecord(stream, stored);
    // The same condition as in SetType: a nested ring, or one holding rings, keeps its type.
    if (Succeeded(result) && stored != 0 && m_parent == nullptr && GetRingCount() == 0) {
        m_type = stored;
    }
    return result;
}

} // namespace GMP
