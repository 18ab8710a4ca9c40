/*
 * Keeps a run of consecutive segments in one byte stream: a header, an index of fixed-size
 * entries, then vertices and segment objects in turn. Neighbours share a vertex, so an edit also
 * rewrites the segment that follows it. Edits change the vertex and object bytes before the index
 * and the count, because the place where those bytes begin is computed from the count, and they
 * write the header last. Callers use indices of the whole list, from which the part subtracts its
 * first index. An insert that does not fit moves the tail of the part into a spill part.
 */
#include "GMP_SegmentsPart.h"

#include "GMP_DataFile.h"
#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "GMP_ProjectionHelper.h"
#include "GMP_Result.h"
#include "GMP_Segment.h"
#include "GMP_SegmentFactory.h"
#include "GMP_SpatialReference.h"
#include "GMP_StreamIO.h"

#include <cstring>
#include <vector>

namespace GMP {

namespace {

// Plan bounds of a segment; false when it has none.
bool PlanBounds(const SegmentC& segment, double& xMin, double& yMin, double& xMax, double& yMax)
{
    EnvelopeC envelope;
    // NaN coordinates count as no bounds even when both calls succeed: comparisons with NaN are
    // false, so minima and maxima would depend on the order of the arguments.
    return Succeeded(segment.GetEnvelope(envelope)) && Succeeded(envelope.GetXYCoords(xMin, yMin, xMax, yMax)) && !IsNAN(xMin) && !IsNAN(yMin) &&
           !IsNAN(xMax) && !IsNAN(yMax);
}

} // namespace

// State of a part beside its bytes. The header fields here are the working copy, so a change to
// them must be followed by WriteHeader. The id, first index, dirty flag and reference are not part
// of the image, and loading an image leaves them as they were.
class SegmentsPartDataC {
public:
    int32_t id = 0;
    // Entry k of the index belongs to segment firstIndex + k of the whole list.
    uint32_t firstIndex = 0;
    bool dirty = false;
    // The header as fields; WriteHeader puts them into the image.
    uint32_t count = 0;
    // Bytes taken by the closing vertex, the end point of the last segment. The offset of the next
    // added segment is computed from it, so it must follow every change of the last segment.
    uint32_t lastVertexSize = 0;
    double length = 0.0;
    // NaN bounds stand for an empty envelope, which zeros could not do because 0 is a valid
    // coordinate.
    double xMin = GetQuietNAN4Double();
    double yMin = GetQuietNAN4Double();
    double xMax = GetQuietNAN4Double();
    double yMax = GetQuietNAN4Double();
    double reserved = 0.0;
    // Mutable because the const GetSpatialReference creates a reference on first use.
    mutable RefCountPtrC<SpatialReferenceC> reference;

    // Resets just what the image header stores; the id, first index, dirty flag and reference
    // stay.
    void ResetHeader()
    {
        count = 0;
        lastVertexSize = 0;
        length = 0.0;
        xMin = yMin = xMax = yMax = GetQuietNAN4Double();
        reserved = 0.0;
    }

    bool EnvelopeEmpty() const { return IsNAN(xMin) || IsNAN(yMin) || IsNAN(xMax) || IsNAN(yMax); }

    // Expects ordered bounds, minimum before maximum. An empty envelope takes them over as they
    // are; otherwise x bounds 0 to 10 united with 5 to 15 become 0 to 15.
    void Unite(double x0, double y0, double x1, double y1)
    {
        if (EnvelopeEmpty()) {
            xMin = x0;
            yMin = y0;
            xMax = x1;
            yMax = y1;
            return;
        }
        xMin = std::min(xMin, x0);
        yMin = std::min(yMin, y0);
        xMax = std::max(xMax, x1);
        yMax = std::max(yMax, y1);
    }
};

SegmentsPartC::SegmentsPartC(uint32_t maximumSize)
    : StreamC(maximumSize != 0 ? maximumSize : DataFileC::GetMaxObjectSize()), m_data(new SegmentsPartDataC)
{
    ResetImage();
    // The position is left behind the header, because a Write at position 0 is taken as a whole
    // part image.
    StreamC::Seek(int32_t(kHeaderSize), eSeekBegin);
}

SegmentsPartC::SegmentsPartC(const SegmentsPartC& other)
    : StreamC(other.GetMaxSize()), TransformC(other), m_data(new SegmentsPartDataC)
{
    // The stream gets a valid empty image before the assignment copies the other part's state and
    // bytes over it.
    ResetImage();
    *this = other;
}

// Copies the state by value, so each part keeps its own data object while the spatial reference
// object is shared. The id, first index and dirty flag come along too, which Project has to undo.
SegmentsPartC& SegmentsPartC::operator=(const SegmentsPartC& other)
{
    if (this == &other) {
        return *this;
    }
    *m_data = *other.m_data;
    CopyStreamImage(*this, const_cast<SegmentsPartC&>(other));
    return *this;
}

SegmentsPartC::~SegmentsPartC()
{
    delete m_data;
}

// Size of header and index together, and so the position where the first vertex begins. It follows
// the count, so positions taken from it are valid only until the count or the index changes.
uint32_t SegmentsPartC::ImageSize() const
{
    return kHeaderSize + kEntrySize * m_data->count;
}

// Bytes of vertices and objects behind the index, 0 when there are none.
uint32_t SegmentsPartC::StreamSize() const
{
    const uint32_t size = StreamC::GetSize();
    return size > ImageSize() ? size - ImageSize() : 0;
}

// Offset for a segment about to be appended: the start of the closing vertex, which serves as its
// start point. With 20-byte vertices and 30-byte objects, one segment takes 20 + 30 + 20 = 70
// bytes, so the second gets offset 70 - 20 = 50. An empty part gives 0.
uint32_t SegmentsPartC::GetSegmentStreamOffset() const
{
    const uint32_t size = StreamSize();
    return size > m_data->lastVertexSize ? size - m_data->lastVertexSize : 0;
}

// Copies the fields into the start of the image, where Write reads them back from the same byte
// offsets. Both places must change together.
void SegmentsPartC::WriteHeader()
{
    const SegmentsPartDataC* d = m_data;
    uint8_t header[kHeaderSize];
    PutU32(header, d->count);
    PutU32(header + 4, d->lastVertexSize);
    PutF64(header + 8, d->length);
    PutF64(header + 16, d->xMin);
    PutF64(header + 24, d->yMin);
    PutF64(header + 32, d->xMax);
    PutF64(header + 40, d->yMax);
    PutF64(header + 48, d->reserved);
    // The caller's position is remembered and restored, since writing the header moves it to the
    // start.
    const int64_t position = StreamOffset(*this);
    auto* at = static_cast<uint8_t*>(StreamC::Seek(0, eSeekBegin));
    if (at != nullptr && StreamC::GetSize() >= kHeaderSize) {
        std::memcpy(at, header, kHeaderSize);
    } else {
        // Refused only by a part too small for its header or out of memory,
        // which refuses the segment writes after it as well.
        (void)StreamC::Write(header, kHeaderSize);
    }
    StreamC::Seek(int32_t(position < 0 ? 0 : position), eSeekBegin);
}

void SegmentsPartC::ResetImage()
{
    m_data->ResetHeader();
    StreamC::Clear();
    WriteHeader();
}

// Entry layout: a 4-byte offset, a type byte, then the length as a double at byte 5. The offset
// counts from the end of the index, so entries stay valid when the index itself grows or shrinks.
int32_t SegmentsPartC::ReadEntry(uint32_t local, EntryT& entry)
{
    if (local >= m_data->count) {
        return E_FAIL;
    }
    const auto* at = static_cast<const uint8_t*>(StreamC::Seek(int32_t(kHeaderSize + kEntrySize * local), eSeekBegin));
    if (at == nullptr) {
        return E_FAIL;
    }
    entry.offset = GetU32(at);
    entry.type = at[4];
    entry.length = GetF64(at + 5);
    return S_OK;
}

int32_t SegmentsPartC::WriteEntry(uint32_t local, const EntryT& entry)
{
    auto* at = static_cast<uint8_t*>(StreamC::Seek(int32_t(kHeaderSize + kEntrySize * local), eSeekBegin));
    // The bound is the stream size and not the count, because InsertEntry fills a new entry before
    // its caller raises the count.
    if (at == nullptr || StreamC::GetSize() < kHeaderSize + kEntrySize * (local + 1)) {
        return E_FAIL;
    }
    PutU32(at, entry.offset);
    at[4] = entry.type;
    PutF64(at + 5, entry.length);
    return S_OK;
}

// Opens a gap in the index and fills it, which pushes all vertex and object bytes back by one
// entry. The caller raises the count afterwards; until then ImageSize is one entry short.
int32_t SegmentsPartC::InsertEntry(uint32_t local, const EntryT& entry)
{
    if (StreamC::Seek(int32_t(kHeaderSize + kEntrySize * local), eSeekBegin) == nullptr ||
        Failed(StreamC::Insert(kEntrySize))) {
        return E_OUTOFMEMORY;
    }
    return WriteEntry(local, entry);
}

// Removes index bytes only. The caller must lower the count at once, or ImageSize would point past
// the first vertex.
int32_t SegmentsPartC::RemoveEntries(uint32_t local, uint32_t count)
{
    if (StreamC::Seek(int32_t(kHeaderSize + kEntrySize * local), eSeekBegin) == nullptr) {
        return E_FAIL;
    }
    return StreamC::Cut(kEntrySize * count);
}

// Corrects the offsets of the entries behind an edit after the vertex and object bytes have grown
// (positive delta) or shrunk (negative). The sum is formed in 64 bits so that a negative delta
// works on the unsigned offset.
int32_t SegmentsPartC::ShiftEntryOffsets(uint32_t fromLocal, int64_t delta)
{
    for (uint32_t local = fromLocal; local < m_data->count; ++local) {
        EntryT entry;
        if (Failed(ReadEntry(local, entry))) {
            return E_FAIL;
        }
        entry.offset = uint32_t(int64_t(entry.offset) + delta);
        if (Failed(WriteEntry(local, entry))) {
            return E_FAIL;
        }
    }
    return S_OK;
}

// Only widens the envelope. Shrinking it after a removal takes RebuildEnvelope.
void SegmentsPartC::UniteEnvelope(const SegmentC& segment)
{
    double x0 = 0.0;
    double y0 = 0.0;
    double x1 = 0.0;
    double y1 = 0.0;
    if (PlanBounds(segment, x0, y0, x1, y1)) {
        m_data->Unite(x0, y0, x1, y1);
    }
    // The stored end points are bounded too, also where an element's own
    // envelope does not follow a moved end point.
    for (const Point3DC* point : {segment.GetFromPoint(), segment.GetToPoint()}) {
        if (!IsNAN(point->GetX()) && !IsNAN(point->GetY())) {
            m_data->Unite(point->GetX(), point->GetY(), point->GetX(), point->GetY());
        }
    }
}

// Starts from an empty envelope and reads back every segment of the part, so the cost grows with
// the count. Segments that cannot be read are passed over.
void SegmentsPartC::RebuildEnvelope()
{
    SegmentsPartDataC* d = m_data;
    d->xMin = d->yMin = d->xMax = d->yMax = GetQuietNAN4Double();
    // The count is tested as well because GetLastSegmentIndex returns the first index for an empty
    // part, which would allow one round.
    for (uint32_t index = d->firstIndex; d->count != 0 && index <= GetLastSegmentIndex(); ++index) {
        RefCountPtrC<SegmentC> segment;
        if (Succeeded(GetSegment(index, segment))) {
            UniteEnvelope(*segment);
        }
    }
}

// Finds the size by loading the vertex at that offset, which moves the stream position.
int32_t SegmentsPartC::VertexSizeAt(uint32_t streamOffset, uint32_t& size)
{
    Point3DC vertex;
    if (StreamC::Seek(int32_t(ImageSize() + streamOffset), eSeekBegin) == nullptr ||
        Failed(vertex.LoadVertex(*this))) {
        return E_FAIL;
    }
    size = vertex.GetVertexStreamSize();
    return S_OK;
}

// Byte view ------------------------------------------------------------------

int32_t SegmentsPartC::Write(const void* source, uint32_t length)
{
    if (source == nullptr) {
        return E_POINTER;
    }
    // The position decides what the bytes are: at 0 a whole part image, inside the header or index
    // nothing that may be written, and behind the index vertex or object data.
    const int64_t position = StreamOffset(*this);
    if (position < 0) {
        return E_POINTER;
    }
    SegmentsPartDataC* d = m_data;
    if (position == 0) {
        // A whole part image: its index is checked before it is taken.
        const auto* bytes = static_cast<const uint8_t*>(source);
        if (length < 4) {
            return E_INVALIDARG;
        }
        const uint32_t count = GetU32(bytes);
        // Computed in 64 bits, because a large count read from the bytes would overflow a 32-bit
        // product and pass the size test.
        const uint64_t imageSize = kHeaderSize + uint64_t(kEntrySize) * count;
        if (length > GetMaxSize() || length < imageSize || imageSize * 2 >= GetMaxSize()) {
            return E_INVALIDARG;
        }
        // The length test above has made sure that the bytes hold the complete index, so each
        // entry can be read here. Its type must be one that CreateSegment knows, as GetSegment
        // relies on that.
        for (uint32_t local = 0; local < count; ++local) {
            const uint8_t* entry = bytes + kHeaderSize + kEntrySize * local;
            if (!IsSegmentTypeValid(entry[4]) || GetU32(entry) >= GetMaxSize() - imageSize) {
                return E_INVALIDARG;
            }
        }
        // The bytes are copied before Clear, so a source inside this stream's own buffer is still
        // intact when it is written.
        std::vector<uint8_t> copy(bytes, bytes + length);
        StreamC::Clear();
        if (Failed(StreamC::Write(copy.data(), length))) {
            // A failed write falls back to an empty image, so that the fields and the bytes still
            // agree.
            ResetImage();
            return E_FAIL;
        }
        d->count = count;
        d->lastVertexSize = GetU32(bytes + 4);
        d->length = GetF64(bytes + 8);
        d->xMin = GetF64(bytes + 16);
        d->yMin = GetF64(bytes + 24);
        d->xMax = GetF64(bytes + 32);
        d->yMax = GetF64(bytes + 40);
        d->reserved = GetF64(bytes + 48);
        return S_OK;
    }
    if (position < ImageSize()) {
        return E_FAIL;
    }
    // Bytes written over the stream take no room; only growth must fit.
    const uint64_t end = uint64_t(position) + length;
    // With a size of 100, writing 30 bytes at position 90 ends at 120 and needs room for 20 only.
    const uint64_t growth = end > StreamC::GetSize() ? end - StreamC::GetSize() : 0;
    if (growth > GetUnusedSize()) {
        return E_FAIL;
    }
    return StreamC::Write(source, length);
}

// Raw inserts and cuts are refused because they would leave the index offsets wrong. The edits in
// this class call StreamC::Insert and StreamC::Cut by their qualified names and correct the index
// themselves.
int32_t SegmentsPartC::Insert(const void*, uint32_t, StreamC&)
{
    return E_NOTIMPL;
}

int32_t SegmentsPartC::Cut(uint32_t)
{
    return E_NOTIMPL;
}

// Resets the id, first index and dirty flag along with the image but keeps the spatial reference.
// The position ends at 0, so a Write that follows is taken as a whole part image.
int32_t SegmentsPartC::Clear()
{
    SegmentsPartDataC* d = m_data;
    d->id = 0;
    d->firstIndex = 0;
    d->dirty = false;
    ResetImage();
    StreamC::Seek(0, eSeekBegin);
    return S_OK;
}

bool SegmentsPartC::IsDirty() const
{
    return m_data->dirty;
}

// Edits of the segments set the flag themselves, while loading a whole image through Write leaves
// it unchanged.
void SegmentsPartC::SetDirty(bool dirty)
{
    m_data->dirty = dirty;
}

// Identity and totals ----------------------------------------------------------

void SegmentsPartC::SetID(int32_t id)
{
    m_data->id = id;
}

int32_t SegmentsPartC::GetID() const
{
    return m_data->id;
}

// Renumbers the whole part without touching its bytes, since the entries are stored by their place
// in the part.
void SegmentsPartC::SetFirstSegmentIndex(uint32_t index)
{
    m_data->firstIndex = index;
}

uint32_t SegmentsPartC::GetFirstSegmentIndex() const
{
    return m_data->firstIndex;
}

uint32_t SegmentsPartC::GetSegmentCount() const
{
    return m_data->count;
}

// With first index 100 and 5 segments this gives 104. An empty part gives its first index, so
// callers must test the count before relying on the result.
uint32_t SegmentsPartC::GetLastSegmentIndex() const
{
    return m_data->count == 0 ? m_data->firstIndex : m_data->firstIndex + m_data->count - 1;
}

double SegmentsPartC::GetLength() const
{
    return m_data->length;
}

int32_t SegmentsPartC::GetEnvelope(EnvelopeC& envelope) const
{
    const SegmentsPartDataC* d = m_data;
    if (d->count == 0) {
        return E_FAIL;
    }
    envelope.SetEmpty();
    envelope.SetXYCoords(d->xMin, d->yMin, d->xMax, d->yMax);
    return envelope.SetSpatialReference(GetSpatialReference());
}

// Creates an unknown coordinate system when none has been set, so callers get a reference they can
// compare or pass on without a null test.
RefCountPtrC<SpatialReferenceC> SegmentsPartC::GetSpatialReference() const
{
    if (!m_data->reference) {
        m_data->reference = new UnknownCoordinateSystemC(UnknownCoordinateSystemC::CoordSystemKindT(3));
    }
    return m_data->reference;
}

int32_t SegmentsPartC::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    if (!reference) {
        return E_INVALIDARG;
    }
    m_data->reference = reference;
    return S_OK;
}

// Segments ---------------------------------------------------------------------

int32_t SegmentsPartC::GetSegment(uint32_t index, RefCountPtrC<SegmentC>& segment)
{
    const SegmentsPartDataC* d = m_data;
    // Indices are those of the whole list: a part with first index 100 and 5 segments accepts 100
    // to 104.
    if (d->count == 0 || index < d->firstIndex || index > GetLastSegmentIndex()) {
        return E_FAIL;
    }
    EntryT entry;
    if (Failed(ReadEntry(index - d->firstIndex, entry))) {
        return E_FAIL;
    }
    if (!IsSegmentTypeValid(entry.type)) {
        return E_INVALIDARG;
    }
    if (StreamC::Seek(int32_t(ImageSize() + entry.offset), eSeekBegin) == nullptr) {
        return E_FAIL;
    }
    segment = CreateSegment(entry.type);
    Point3DC vertex;
    if (Failed(vertex.LoadVertex(*this))) {
        return E_FAIL;
    }
    // The order is that of the bytes: start vertex, object, end vertex. The start point must be
    // set before Load, because the object is read relative to it, and the end vertex is also the
    // start vertex of the next segment.
    if (Failed(segment->SetFromPoint(vertex)) || Failed(segment->Load(*this)) || Failed(vertex.LoadVertex(*this)) || Failed(segment->SetToPoint(vertex))) {
        return E_FAIL;
    }
    // Set last because loading the object resets the reference.
    return segment->SetSpatialReference(GetSpatialReference());
}

// Counts the object, its end vertex and one index entry. The start vertex costs nothing in a part
// that has segments, since the closing vertex serves for it. A lack of room has its own result
// code, which sets it apart from an empty segment.
int32_t SegmentsPartC::CanAdd(const SegmentC& segment) const
{
    if (segment.IsEmpty()) {
        return E_FAIL;
    }
    uint64_t needed = uint64_t(segment.GetStreamSize()) + segment.GetToPoint()->GetVertexStreamSize() + kEntrySize;
    // An empty part also writes the from vertex, whatever its first index.
    if (m_data->count == 0) {
        needed += segment.GetFromPoint()->GetStreamSize();
    }
    return GetUnusedSize() < needed ? GMP_E_PART_FULL : S_OK;
}

// Appends a segment behind the closing vertex. The segment's own start point is stored only in an
// empty part; otherwise it reads back as starting where the last segment ends, so the caller must
// pass segments that join.
int32_t SegmentsPartC::AddSegment(const SegmentC& segment)
{
    SegmentsPartDataC* d = m_data;
    if (!IsSegmentTypeValid(segment.GetGeometryType())) {
        return E_INVALIDARG;
    }
    if (!ProjectionHelperC::CheckSpatialReference(GetSpatialReference(), segment.GetSpatialReference())) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    const int32_t result = CanAdd(segment);
    if (Failed(result)) {
        return result;
    }
    const Point3DC& from = *segment.GetFromPoint();
    const Point3DC& to = *segment.GetToPoint();
    // The entry is built before anything is written, because its offset depends on the current
    // stream size.
    const EntryT entry{GetSegmentStreamOffset(), uint8_t(segment.GetGeometryType()), segment.GetLength()};
    const uint32_t oldSize = StreamC::GetSize();
    bool written = StreamC::Seek(int32_t(oldSize), eSeekBegin) != nullptr;
    if (written && d->count == 0) {
        written = Succeeded(from.SaveVertex(*this, false));
    }
    written = written && Succeeded(segment.Save(*this, true, false)) && Succeeded(to.SaveVertex(*this, false));
    if (!written) {
        // The stream is cut back to its old size, so a failed append leaves the index and the
        // count in step with the bytes.
        SetNewSize(int32_t(oldSize), eSeekBegin);
        return E_UNEXPECTED;
    }
    // The entry goes in after the vertex and object bytes, as those were placed with the old index
    // size. The count follows only when both have succeeded.
    if (Failed(InsertEntry(d->count, entry))) {
        SetNewSize(int32_t(oldSize), eSeekBegin);
        return E_OUTOFMEMORY;
    }
    ++d->count;
    d->lastVertexSize = to.GetVertexStreamSize();
    d->length += entry.length;
    UniteEnvelope(segment);
    d->dirty = true;
    WriteHeader();
    StreamC::Seek(0, eSeekEnd);
    return S_OK;
}

// Inserts before the segment now at index, which must exist; appending is the work of AddSegment.
// The old segment there is rewritten to start at the new one's end point. When the part lacks
// room, Overflow moves segments to spill, and moved tells the caller so.
int32_t SegmentsPartC::InsertSegment(const SegmentC& segment, uint32_t index, SegmentsPartC& spill, bool& moved)
{
    moved = false;
    SegmentsPartDataC* d = m_data;
    if (segment.GetToPoint()->IsEmpty() || !IsSegmentTypeValid(segment.GetGeometryType())) {
        return E_INVALIDARG;
    }
    if (!ProjectionHelperC::CheckSpatialReference(GetSpatialReference(), segment.GetSpatialReference())) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    RefCountPtrC<SegmentC> old;
    if (Failed(GetSegment(index, old))) {
        return E_FAIL;
    }
    const Point3DC oldFrom = *old->GetFromPoint();
    if (oldFrom.IsEmpty()) {
        return E_FAIL;
    }
    const uint32_t local = index - d->firstIndex;
    // Inside the part the new segment starts where the previous one ends.
    RefCountPtrC<SegmentC> stored;
    if (Failed(CopySegment(segment, stored))) {
        return E_FAIL;
    }
    // At the front of the part there is no previous segment here to give the start, so the new
    // segment must bring its own.
    if (local == 0) {
        if (segment.GetFromPoint()->IsEmpty()) {
            return E_FAIL;
        }
    } else if (!(*segment.GetFromPoint() == oldFrom) && Failed(stored->SetFromPoint(oldFrom))) {
        return E_FAIL;
    }
    const uint32_t oldObjectSize = old->GetStreamSize();
    const uint32_t oldFromSize = oldFrom.GetVertexStreamSize();
    // Changing the start point can change the size of the old object, so its old size was taken
    // just before.
    if (Failed(old->SetFromPoint(*segment.GetToPoint()))) {
        return E_FAIL;
    }
    const Point3DC& from = *stored->GetFromPoint();
    const Point3DC& to = *stored->GetToPoint();
    const uint32_t leadSize = from.GetVertexStreamSize() + stored->GetStreamSize();
    // [old from vertex, old object] becomes [from, new object, to, old object].
    const int64_t grown = int64_t(leadSize) + to.GetVertexStreamSize() + old->GetStreamSize() - oldFromSize -
                          oldObjectSize;
    if (grown + kEntrySize > int64_t(GetUnusedSize())) {
        const int32_t result = Overflow(segment, index, *stored, *old, grown + kEntrySize, spill);
        moved = Succeeded(result);
        return result;
    }
    EntryT at;
    if (Failed(ReadEntry(local, at))) {
        return E_FAIL;
    }
    // Taken before the index grows. The gap is opened at the old start vertex and all four pieces
    // are then written over it in order.
    const uint32_t start = ImageSize() + at.offset;
    if (StreamC::Seek(int32_t(start), eSeekBegin) == nullptr ||
        (grown > 0 && Failed(StreamC::Insert(uint32_t(grown)))) || (grown < 0 && Failed(StreamC::Cut(uint32_t(-grown))))) {
        return E_FAIL;
    }
    StreamC::Seek(int32_t(start), eSeekBegin);
    if (Failed(from.SaveVertex(*this, false)) || Failed(stored->Save(*this, true, false)) ||
        Failed(to.SaveVertex(*this, false)) || Failed(old->Save(*this, true, false))) {
        return E_FAIL;
    }
    // The old segment now starts at the new end vertex: with a start vertex of 20 bytes and an
    // object of 30, an offset of 100 becomes 150.
    const EntryT shifted{at.offset + leadSize, uint8_t(old->GetGeometryType()), old->GetLength()};
    // Both corrections use the old numbering, so they come before the new entry is inserted at
    // local. The closing vertex is unchanged, since a segment still follows the new one.
    if (Failed(WriteEntry(local, shifted)) || Failed(ShiftEntryOffsets(local + 1, grown)) ||
        Failed(InsertEntry(local, EntryT{at.offset, uint8_t(stored->GetGeometryType()), stored->GetLength()}))) {
        return E_FAIL;
    }
    ++d->count;
    // Both rewritten segments take the lengths of what reads back, so the
    // header stays the sum of the entries.
    double lengths[2] = {0.0, 0.0};
    for (uint32_t k = 0; k < 2; ++k) {
        RefCountPtrC<SegmentC> back;
        EntryT entry;
        if (Failed(GetSegment(index + k, back)) || Failed(ReadEntry(local + k, entry))) {
            return E_FAIL;
        }
        entry.length = back->GetLength();
        lengths[k] = entry.length;
        if (Failed(WriteEntry(local + k, entry))) {
            return E_FAIL;
        }
        UniteEnvelope(*back);
    }
    // The length of the old entry is replaced by those of its two successors: an entry of 10 that
    // gives way to 4 and 7 adds 1.
    d->length += lengths[0] + lengths[1] - at.length;
    d->dirty = true;
    WriteHeader();
    StreamC::Seek(0, eSeekEnd);
    return S_OK;
}

// Splits the part for an insert that does not fit. The tail from the chosen cut goes to spill and
// the new segment stays here if possible; if not, it becomes the first segment of spill, followed
// by the shortened old one.
int32_t SegmentsPartC::Overflow(const SegmentC& segment, uint32_t index, const SegmentC& lead,
                                const SegmentC& shiftedOld, int64_t needed, SegmentsPartC& spill)
{
    SegmentsPartDataC* d = m_data;
    const uint32_t first = d->firstIndex;
    const uint32_t last = GetLastSegmentIndex();
    // The highest cut that leaves this part room for the new segment: cutting
    // at index appends it, cutting further on inserts it.
    bool found = false;
    uint32_t cut = index;
    // Runs from the last segment down to index, so that as few segments as possible move. The
    // decrement in the test keeps the unsigned counter from wrapping when index is 0.
    for (uint32_t candidate = last + 1; candidate-- > index;) {
        EntryT entry;
        uint32_t vertexSize = 0;
        if (Failed(ReadEntry(candidate - first, entry)) || Failed(VertexSizeAt(entry.offset, vertexSize))) {
            return E_FAIL;
        }
        // Bytes left if the part ended before the candidate: header, earlier entries, and the data
        // up to and including the candidate's start vertex, which becomes the closing vertex.
        uint64_t kept = kHeaderSize + uint64_t(kEntrySize) * (candidate - first) + entry.offset + vertexSize;
        uint64_t cost = uint64_t(needed);
        // With the cut at index the new segment is only appended, so the old segment's rewrite
        // costs nothing here. If that also empties the part, the start vertex has to be stored
        // again.
        if (candidate == index) {
            cost = uint64_t(lead.GetStreamSize()) + lead.GetToPoint()->GetVertexStreamSize() + kEntrySize;
            if (candidate == first) {
                kept = kHeaderSize;
                cost += lead.GetFromPoint()->GetStreamSize();
            }
        }
        if (kept + cost <= GetMaxSize()) {
            found = true;
            cut = candidate;
            break;
        }
    }
    if (Failed(spill.RemoveAllSegments()) || Failed(spill.SetSpatialReference(GetSpatialReference()))) {
        return E_FAIL;
    }
    if (!found && Failed(spill.AddSegment(lead))) {
        return E_FAIL;
    }
    // The tail is copied to spill before it is removed here. The segment at index goes in its
    // shifted form, starting at the new segment's end point.
    for (uint32_t i = cut; i <= last; ++i) {
        RefCountPtrC<SegmentC> moving;
        if (i != index && Failed(GetSegment(i, moving))) {
            return E_FAIL;
        }
        if (Failed(spill.AddSegment(i == index ? shiftedOld : *moving))) {
            return E_FAIL;
        }
    }
    // Cutting the whole part must not lose its place in the list.
    const int32_t id = d->id;
    if (Failed(RemoveSegments(cut, last - cut + 1))) {
        return E_FAIL;
    }
    d->id = id;
    d->firstIndex = first;
    if (found) {
        SegmentsPartC unused(GetMaxSize());
        bool again = false;
        // A cut further on leaves the old segment in place, so the ordinary insert runs again and
        // shortens it. That call has room by the choice of cut, and a second overflow counts as
        // failure.
        const int32_t result = cut == index ? AddSegment(lead) : InsertSegment(segment, index, unused, again);
        if (Failed(result) || again) {
            return E_FAIL;
        }
    }
    d->dirty = true;
    return S_OK;
}

// Removes the old segment and puts the new one in its place. RemoveSegments joins the next segment
// to the old start, and the insert then moves that start to the new end point.
int32_t SegmentsPartC::UpdateSegment(uint32_t index, const SegmentC& segment, SegmentsPartC& spill, bool& moved)
{
    if (!ProjectionHelperC::CheckSpatialReference(GetSpatialReference(), segment.GetSpatialReference())) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    moved = false;
    const int32_t result = RemoveSegments(index, 1);
    if (Failed(result)) {
        return result;
    }
    // With segments 10 to 12, removing 11 leaves 11 as the last index, so the new one is inserted
    // before it; removing 12 also leaves 11, so the new one is appended.
    if (m_data->count != 0 && GetLastSegmentIndex() >= index) {
        return InsertSegment(segment, index, spill, moved);
    }
    return AddSegment(segment);
}

// Removes a run and closes the gap: the segment after it is made to start where the run started.
// At the end of the part, the start vertex of the run becomes the closing vertex instead.
int32_t SegmentsPartC::RemoveSegments(uint32_t first, uint32_t count)
{
    SegmentsPartDataC* d = m_data;
    if (count == 0 || d->count == 0 || first < d->firstIndex ||
        uint64_t(first) + count - 1 > GetLastSegmentIndex()) {
        return E_INVALIDARG;
    }
    if (first == d->firstIndex && count == d->count) {
        return RemoveAllSegments();
    }
    double removedLength = 0.0;
    double x0 = GetQuietNAN4Double();
    double y0 = x0;
    double x1 = x0;
    double y1 = x0;
    Point3DC start;
    for (uint32_t i = first; i < first + count; ++i) {
        RefCountPtrC<SegmentC> segment;
        const int32_t result = GetSegment(i, segment);
        if (Failed(result)) {
            return result;
        }
        if (i == first) {
            start = *segment->GetFromPoint();
            if (start.IsEmpty()) {
                return E_FAIL;
            }
        }
        double a = 0.0;
        double b = 0.0;
        double c = 0.0;
        double e = 0.0;
        if (PlanBounds(*segment, a, b, c, e)) {
            x0 = IsNAN(x0) ? a : std::min(x0, a);
            y0 = IsNAN(y0) ? b : std::min(y0, b);
            x1 = IsNAN(x1) ? c : std::max(x1, c);
            y1 = IsNAN(y1) ? e : std::max(y1, e);
        }
    }
    const uint32_t local = first - d->firstIndex;
    EntryT head;
    int32_t result = ReadEntry(local, head);
    if (Failed(result)) {
        return result;
    }
    for (uint32_t k = 0; k < count; ++k) {
        EntryT removed;
        if (Failed(result = ReadEntry(local + k, removed))) {
            return result;
        }
        removedLength += removed.length;
    }
    const uint32_t startSize = start.GetVertexStreamSize();
    const uint32_t imageSize = ImageSize();
    RefCountPtrC<SegmentC> next;
    int64_t cut = 0;
    uint32_t lastVertexSize = d->lastVertexSize;
    if (first + count - 1 == GetLastSegmentIndex()) {
        // The segment before the range ends the part now.
        RefCountPtrC<SegmentC> previous;
        // A segment before the range exists here: a range that reaches both ends of the part was
        // handled by RemoveAllSegments.
        if (Failed(result = GetSegment(first - 1, previous))) {
            return result;
        }
        if (previous->GetToPoint()->IsEmpty()) {
            return E_FAIL;
        }
        lastVertexSize = previous->GetToPoint()->GetVertexStreamSize();
        cut = int64_t(StreamSize()) - (int64_t(head.offset) + startSize);
    } else {
        // The segment after the range now starts at the range's start.
        EntryT nextEntry;
        if (Failed(result = GetSegment(first + count, next)) || Failed(result = ReadEntry(local + count, nextEntry))) {
            return result;
        }
        const uint32_t nextFromSize = next->GetFromPoint()->GetVertexStreamSize();
        const uint32_t nextOldSize = next->GetStreamSize();
        // The next segment's old length is taken off too, because its changed start gives it a new
        // length, which is added back below.
        removedLength += nextEntry.length;
        if (Failed(next->SetFromPoint(start))) {
            return E_FAIL;
        }
        // Bytes saved behind the start vertex. Removing one segment with 20-byte vertices and
        // 30-byte objects gives 50 + 20 + 30 - (30 + 20) = 50. It is negative when the next object
        // grows by more than the removal frees.
        cut = int64_t(nextEntry.offset) - head.offset + nextFromSize + nextOldSize -
              (int64_t(next->GetStreamSize()) + startSize);
    }
    // The start vertex of the range is kept, so the cut begins just behind it. The position uses
    // the old index size and is therefore used before RemoveEntries.
    const uint32_t at = imageSize + head.offset + startSize;
    if (cut < 0 && uint64_t(-cut) > GetUnusedSize()) {
        return E_FAIL;
    }
    if (StreamC::Seek(int32_t(at), eSeekBegin) == nullptr || (cut > 0 && Failed(StreamC::Cut(uint32_t(cut)))) ||
        (cut < 0 && Failed(StreamC::Insert(uint32_t(-cut))))) {
        return E_FAIL;
    }
    if (next) {
        StreamC::Seek(int32_t(at), eSeekBegin);
        if (Failed(next->Save(*this, true, false))) {
            return E_FAIL;
        }
    }
    if (Failed(RemoveEntries(local, count))) {
        return E_FAIL;
    }
    d->count -= count;
    d->lastVertexSize = lastVertexSize;
    d->length -= removedLength;
    if (next) {
        // The moved segment takes the length of what reads back.
        RefCountPtrC<SegmentC> back;
        // The entry is written twice: GetSegment needs its offset and type before the new length
        // can be read back.
        if (Failed(WriteEntry(local, EntryT{head.offset, uint8_t(next->GetGeometryType()), 0.0})) ||
            Failed(ShiftEntryOffsets(local + 1, -cut)) || Failed(GetSegment(first, back)) ||
            Failed(WriteEntry(local, EntryT{head.offset, uint8_t(next->GetGeometryType()), back->GetLength()}))) {
            return E_FAIL;
        }
        d->length += back->GetLength();
        next = back;
    }
    // Removed segments strictly inside the envelope leave it as it was.
    const bool inside = !IsNAN(x0) && !d->EnvelopeEmpty() && x0 > d->xMin && x0 < d->xMax && y0 > d->yMin &&
                        y0 < d->yMax && x1 < d->xMax && x1 > d->xMin && y1 < d->yMax && y1 > d->yMin;
    if (!inside) {
        RebuildEnvelope();
    } else if (next) {
        UniteEnvelope(*next);
    }
    d->dirty = true;
    WriteHeader();
    StreamC::Seek(0, eSeekEnd);
    return S_OK;
}

int32_t SegmentsPartC::RemoveAllSegments()
{
    Clear();
    // Clear has reset the flag, but an emptied part is a change to be kept. The id and first index
    // are reset as well, so a caller that keeps the part in its place must restore them, as
    // Overflow does.
    m_data->dirty = true;
    return S_OK;
}

// Builds the projected segments in a separate part and takes it over only when all have succeeded,
// so a segment that cannot be projected or no longer fits leaves the stored segments as they were.
int32_t SegmentsPartC::Project(const RefCountPtrC<SpatialReferenceC>& target, const GeoTransformationSetC& set)
{
    SegmentsPartDataC* d = m_data;
    if (!target) {
        return E_INVALIDARG;
    }
    if (d->count == 0) {
        return S_OK;
    }
    if (GetSpatialReference()->IsEqual(target)) {
        return S_OK;
    }
    // The part is rebuilt from the projected segments, so that every index
    // entry, offset and the closing vertex size follow the new bytes.
    SegmentsPartC projected(GetMaxSize());
    const int32_t referenced = projected.SetSpatialReference(target);
    if (Failed(referenced)) {
        return referenced;
    }
    for (uint32_t index = d->firstIndex; index <= GetLastSegmentIndex(); ++index) {
        RefCountPtrC<SegmentC> segment;
        if (Failed(GetSegment(index, segment))) {
            return E_FAIL;
        }
        int32_t result = segment->Project(target, set);
        if (Failed(result) || Failed(result = projected.AddSegment(*segment))) {
            return result;
        }
    }
    // The temporary part has id 0 and first index 0, which the assignment would bring along, so
    // this part's own values are kept and put back.
    const int32_t id = d->id;
    const uint32_t first = d->firstIndex;
    *this = projected;
    d->id = id;
    d->firstIndex = first;
    d->dirty = true;
    return SetSpatialReference(target);
}

// Of the transformations, only Project is carried out on a part; moving, rotating, scaling and
// general transforms return E_NOTIMPL and change nothing.
int32_t SegmentsPartC::Move(const TranslationC&)
{
    return E_NOTIMPL;
}

int32_t SegmentsPartC::Rotate(const RotationC&, const Point3DC*)
{
    return E_NOTIMPL;
}

int32_t SegmentsPartC::Scale(const ScaleC&)
{
    return E_NOTIMPL;
}

int32_t SegmentsPartC::Transform(const TransformationC&)
{
    return E_NOTIMPL;
}

} // namespace GMP
