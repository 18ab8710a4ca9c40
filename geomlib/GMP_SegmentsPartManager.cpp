/*
 * Keeps the ordered table of a segment list's parts in memory and moves the parts themselves to
 * and from objects of a data file. Storing or changing a part writes its image first and then
 * brings the table entry, the totals and the envelope into line. Loading goes from a table
 * position to an object identifier to a rebuilt part, which then gets its identifier, first
 * segment index and reference from here. First indexes are not stored but summed from the entry
 * counts, so table order is list order. Save and Load exchange the table, the child managers and
 * the envelope in one fixed sequence, and a loaded table can be used only while the data file
 * still holds the objects it names.
 */
#include "GMP_SegmentsPartManager.h"

#include "GMP_DataFile.h"
#include "GMP_Envelope.h"
#include "GMP_GeometryEnvironment.h"
#include "GMP_Numeric.h"
#include "GMP_Result.h"
#include "GMP_SegmentsPart.h"
#include "GMP_SpatialReference.h"
#include "GMP_StreamIO.h"

#include <vector>

namespace GMP {

namespace {

// The table's capacity is counted in blocks of this many entries; see MakeRoom.
constexpr uint32_t kSegmentEntriesPerBlock = 10;
// Bytes of one entry as Save writes it: four 4-byte integers and an 8-byte length. It must change
// together with the fields written there, since Load checks the table size against it.
constexpr uint32_t kSegmentEntryBytes = 24;
constexpr uint16_t kTableFormat = 1;

// One row of the table, describing a stored part without loading it. StorePart and UpdatePart fill
// it by position, so the order of the fields matters.
struct PartEntryT {
    int32_t id = 0;
    uint32_t count = 0;
    uint32_t size = 0;
    // Zero in entries made here; a value read by Load is kept and saved again until the part is
    // updated.
    uint32_t reserved = 0;
    double length = 0.0;

    bool operator==(const PartEntryT& other) const
    {
        // NaN never equals itself, so two NaN lengths are matched explicitly; otherwise an entry
        // with such a length would differ from its own copy.
        return id == other.id && count == other.count && size == other.size && reserved == other.reserved &&
               (length == other.length || (IsNAN(length) && IsNAN(other.length)));
    }
};

} // namespace

class SegmentsPartManagerDataC {
public:
    bool dirty = false;
    // Set when the envelope has to be rebuilt from the stored parts, which GetEnvelope does on
    // demand.
    bool envelopeStale = false;
    EnvelopeC envelope;
    double length = 0.0;
    // Capacity in blocks, not the number in use. IsEqualObject compares it, so a change in how it
    // is computed also changes which managers count as equal.
    uint32_t blocks = 1;
    uint32_t segmentCount = 0;
    // A table is made by the constructor; a loaded form may have none.
    bool hasTable = true;
    std::vector<PartEntryT> entries;
    // Null until it is set or first asked for; mutable because the const getter creates it.
    mutable RefCountPtrC<SpatialReferenceC> reference;
    std::vector<RefCountPtrC<SegmentsPartManagerC>> children;

    void CopyFrom(const SegmentsPartManagerDataC& other)
    {
        // The children are left out, so an assigned manager keeps its own. The entries are copied
        // with their identifiers, so both tables then name the same stored objects.
        dirty = other.dirty;
        envelopeStale = other.envelopeStale;
        envelope = other.envelope;
        length = other.length;
        blocks = other.blocks;
        segmentCount = other.segmentCount;
        hasTable = other.hasTable;
        entries = other.entries;
        reference = other.reference;
    }

    uint32_t FirstIndexOf(uint32_t index) const
    {
        // Adds up the counts of the parts before index: with counts 4, 3 and 5, index 2 gives 7.
        // An index past the end gives the sum of all counts.
        uint32_t first = 0;
        for (uint32_t i = 0; i < index && i < entries.size(); ++i) {
            first += entries[i].count;
        }
        return first;
    }

    int32_t Find(int32_t id) const
    {
        // Linear search; the answer is the table position, or -1 when no entry has the identifier.
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].id == id) {
                return int32_t(i);
            }
        }
        return -1;
    }

    // Takes a removed entry off the totals.
    void Drop(size_t index)
    {
        // The totals are reduced first, because the entry's values are gone after the erase. The
        // index must be valid; it is not checked here.
        length -= entries[index].length;
        segmentCount -= entries[index].count;
        entries.erase(entries.begin() + std::ptrdiff_t(index));
    }
};

SegmentsPartManagerC::SegmentsPartManagerC() : m_data(new SegmentsPartManagerDataC) {}

// The reference count starts afresh, since holders of the source do not hold the copy.
SegmentsPartManagerC::SegmentsPartManagerC(const SegmentsPartManagerC& other)
    : RefCountC(), PersistStreamC(other), m_data(new SegmentsPartManagerDataC)
{
    m_data->CopyFrom(*other.m_data);
}

SegmentsPartManagerC& SegmentsPartManagerC::operator=(const SegmentsPartManagerC& other)
{
    if (this != &other) {
        m_data->CopyFrom(*other.m_data);
    }
    return *this;
}

SegmentsPartManagerC::~SegmentsPartManagerC()
{
    // Only the table goes; the stored objects stay in the data file, where a copy or a saved table
    // may still name them.
    delete m_data;
}

bool SegmentsPartManagerC::IsEqualObject(const SegmentsPartManagerC* other) const
{
    if (other == nullptr) {
        return false;
    }
    if (other == this) {
        return true;
    }
    const SegmentsPartManagerDataC* a = m_data;
    const SegmentsPartManagerDataC* b = other->m_data;
    // Envelope, reference, children and the dirty flag take no part in the comparison. Identifiers
    // do, so equal segments stored as different objects make the managers unequal.
    const bool sameLength = a->length == b->length || (IsNAN(a->length) && IsNAN(b->length));
    return sameLength && a->blocks == b->blocks && a->segmentCount == b->segmentCount &&
           a->hasTable == b->hasTable && a->entries == b->entries;
}

double SegmentsPartManagerC::GetLength() const
{
    return m_data->length;
}

DataFileC* SegmentsPartManagerC::GetDataFile() const
{
    // The other methods reach the file through this virtual call, so a derived class can keep its
    // parts elsewhere by overriding it.
    return GeometryEnvironmentC::Instance()->GetSwapFile(true);
}

uint32_t SegmentsPartManagerC::GetSegmentCount() const
{
    return m_data->segmentCount;
}

uint32_t SegmentsPartManagerC::GetPartCount() const
{
    return uint32_t(m_data->entries.size());
}

uint32_t SegmentsPartManagerC::GetMaxPartSize() const
{
    return DataFileC::GetMaxObjectSize();
}

uint32_t SegmentsPartManagerC::GetLastSegmentIndex() const
{
    // An empty list answers 0, as does a list of one segment; GetSegmentCount tells them apart.
    return m_data->segmentCount == 0 ? 0 : m_data->segmentCount - 1;
}

int32_t SegmentsPartManagerC::GetEnvelope(EnvelopeC& envelope) const
{
    SegmentsPartManagerDataC* d = m_data;
    if (d->segmentCount == 0) {
        return E_FAIL;
    }
    // The rebuild loads every part in turn. If one cannot be read the stale mark stays, and the
    // next call starts again from an empty envelope.
    if (d->envelopeStale) {
        d->envelope.SetEmpty();
        for (uint32_t index = 0; index < d->entries.size(); ++index) {
            SegmentsPartC part;
            if (Failed(GetPart(index, part))) {
                return E_FAIL;
            }
            const_cast<SegmentsPartManagerC*>(this)->UniteEnvelope(part);
        }
        d->envelopeStale = false;
    }
    envelope = d->envelope;
    return envelope.SetSpatialReference(GetSpatialReference());
}

RefCountPtrC<SpatialReferenceC> SegmentsPartManagerC::GetSpatialReference() const
{
    // Created once and kept, so later calls, loaded parts and new children all get the same
    // reference object.
    if (!m_data->reference) {
        m_data->reference = new UnknownCoordinateSystemC(UnknownCoordinateSystemC::CoordSystemKindT(3));
    }
    return m_data->reference;
}

int32_t SegmentsPartManagerC::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    if (!reference) {
        return E_INVALIDARG;
    }
    // Stored parts are not touched; each receives the reference when GetPart or
    // GetPartBySegmentIndex loads it. The children pass it on to their own children.
    m_data->reference = reference;
    for (const RefCountPtrC<SegmentsPartManagerC>& child : m_data->children) {
        const int32_t result = child->SetSpatialReference(reference);
        if (Failed(result)) {
            return result;
        }
    }
    return m_data->envelope.SetSpatialReference(reference);
}

int32_t SegmentsPartManagerC::GetPartInfo(uint32_t index, _PARTINFO& info) const
{
    if (index >= m_data->entries.size()) {
        return E_FAIL;
    }
    const PartEntryT& entry = m_data->entries[index];
    info.index = index;
    info.id = entry.id;
    info.size = entry.size;
    info.reserved = entry.reserved;
    info.count = entry.count;
    info.length = entry.length;
    return S_OK;
}

int32_t SegmentsPartManagerC::GetPartInfoByPartID(int32_t id, _PARTINFO& info) const
{
    // The loop ends when GetPartInfo refuses the index after the last entry. When the identifier
    // is unknown, info is left holding the last entry's values, so the result must be checked
    // first.
    for (uint32_t index = 0; Succeeded(GetPartInfo(index, info)); ++index) {
        if (info.id == id) {
            return S_OK;
        }
    }
    return E_FAIL;
}

namespace {

// Rebuilds a part from its stored object.
int32_t ReadStoredSegmentsPart(DataFileC& file, int32_t id, SegmentsPartC& part)
{
    DataObjectC object;
    if (Failed(file.GetObjectByID(id, object))) {
        return E_FAIL;
    }
    // The old content goes first and the limit is set to the largest object size, so that a part
    // built with a smaller maximum can take any stored image. The seek matters because only a
    // write at the start is taken as a whole image.
    part.Clear();
    if (Failed(part.SetMaxSize(DataFileC::GetMaxObjectSize()))) {
        return E_OUTOFMEMORY;
    }
    part.Seek(0, StreamC::eSeekBegin);
    return object.Read(part);
}

} // namespace

int32_t SegmentsPartManagerC::GetPart(uint32_t index, SegmentsPartC& part) const
{
    DataFileC* file = GetDataFile();
    if (file == nullptr || index >= m_data->entries.size()) {
        return E_FAIL;
    }
    const int32_t result = ReadStoredSegmentsPart(*file, m_data->entries[index].id, part);
    if (Failed(result)) {
        return result;
    }
    part.SetID(m_data->entries[index].id);
    // Set on every load, because inserting or removing earlier parts shifts the index without
    // touching this part's object.
    part.SetFirstSegmentIndex(m_data->FirstIndexOf(index));
    return part.SetSpatialReference(GetSpatialReference());
}

int32_t SegmentsPartManagerC::GetPartBySegmentIndex(uint32_t segmentIndex, SegmentsPartC& part) const
{
    const SegmentsPartManagerDataC* d = m_data;
    uint32_t sum = 0;
    size_t index = 0;
    for (; index < d->entries.size(); ++index) {
        sum += d->entries[index].count;
        // The first part whose running total exceeds the index holds the segment. With counts 4, 3
        // and 5, segment 5 passes the total 4 and stops at 7, in the second part, whose first
        // index is 7 - 3 = 4. A part without segments does not raise the total and is never
        // chosen.
        if (sum > segmentIndex) {
            break;
        }
    }
    if (index == d->entries.size()) {
        return E_FAIL;
    }
    DataFileC* file = GetDataFile();
    if (file == nullptr) {
        return E_UNEXPECTED;
    }
    if (Failed(ReadStoredSegmentsPart(*file, d->entries[index].id, part))) {
        return E_FAIL;
    }
    part.SetID(d->entries[index].id);
    part.SetFirstSegmentIndex(sum - d->entries[index].count);
    return part.SetSpatialReference(GetSpatialReference());
}

int32_t SegmentsPartManagerC::MakeRoom(uint32_t count)
{
    SegmentsPartManagerDataC* d = m_data;
    // The division rounds down and one block is added, so the capacity always exceeds the entries
    // asked for. With 9 entries and one more, 10 / 10 + 1 gives 2 blocks, room for 20.
    const uint32_t blocks = (uint32_t(d->entries.size()) + count) / kSegmentEntriesPerBlock + 1;
    // An existing table's capacity only grows here; a manager loaded without a table takes the
    // computed value even when it is smaller.
    if (!d->hasTable || blocks > d->blocks) {
        d->blocks = blocks;
    }
    d->entries.reserve(size_t(d->blocks) * kSegmentEntriesPerBlock);
    d->hasTable = true;
    return S_OK;
}

void SegmentsPartManagerC::UniteEnvelope(const SegmentsPartC& part)
{
    EnvelopeC envelope;
    // A part that cannot give an envelope adds nothing, and the union stays as it was.
    if (Failed(part.GetEnvelope(envelope))) {
        return;
    }
    // The first envelope is taken whole, together with its reference; later ones are given that
    // reference before the union.
    if (m_data->envelope.IsEmpty()) {
        m_data->envelope = envelope;
    } else {
        (void)envelope.SetSpatialReference(m_data->envelope.GetSpatialReference());  // never null
        // Both hold bounds, in one system: the union is not refused.
        (void)m_data->envelope.Union(envelope);
    }
}

int32_t SegmentsPartManagerC::AddPart(SegmentsPartC& part)
{
    return StorePart(part, GetPartCount());
}

int32_t SegmentsPartManagerC::InsertPart(SegmentsPartC& part, uint32_t index)
{
    return StorePart(part, index);
}

int32_t SegmentsPartManagerC::StorePart(SegmentsPartC& part, uint32_t index)
{
    SegmentsPartManagerDataC* d = m_data;
    DataFileC* file = GetDataFile();
    if (file == nullptr) {
        return E_UNEXPECTED;
    }
    // Checked before the object is stored, so that a bad index leaves nothing behind.
    if (index > d->entries.size()) {
        return E_FAIL;
    }
    DataObjectC object(file);
    // The object is filled by reading the part from its current position, so the part must be
    // rewound for the whole image to be stored.
    part.Seek(0, StreamC::eSeekBegin);
    if (Failed(object.Write(part)) || Failed(object.Store(nullptr, nullptr))) {
        return E_FAIL;
    }
    const int32_t result = MakeRoom(1);
    if (Failed(result)) {
        (void)object.Delete(false);  // undoing the store: the missing room is what is answered
        return result;
    }
    const PartEntryT entry{object.GetID(), part.GetSegmentCount(), part.GetSize(), 0, part.GetLength()};
    d->entries.insert(d->entries.begin() + std::ptrdiff_t(index), entry);
    part.SetID(entry.id);
    // Only the entries before index are summed, so the new entry's own count does not enter the
    // result.
    part.SetFirstSegmentIndex(d->FirstIndexOf(index));
    d->segmentCount += entry.count;
    d->length += entry.length;
    UniteEnvelope(part);
    return S_OK;
}

int32_t SegmentsPartManagerC::UpdatePart(SegmentsPartC& part)
{
    SegmentsPartManagerDataC* d = m_data;
    DataFileC* file = GetDataFile();
    if (file == nullptr) {
        return E_UNEXPECTED;
    }
    // The part is found by its identifier, so it must have come from this manager's table, through
    // GetPart or StorePart for example.
    const int32_t index = d->Find(part.GetID());
    DataObjectC object;
    if (index < 0 || Failed(file->GetObjectByID(part.GetID(), object))) {
        return E_FAIL;
    }
    part.Seek(0, StreamC::eSeekBegin);
    if (Failed(object.Write(part)) || Failed(object.Store(nullptr, nullptr))) {
        return E_FAIL;
    }
    // The totals follow the table, which knew the old version.
    PartEntryT& entry = d->entries[size_t(index)];
    // Unsigned arithmetic wraps to the right total when a part shrinks: going from 5 segments to 3
    // adds 2^32 - 2, which lowers the total by 2.
    d->segmentCount += part.GetSegmentCount() - entry.count;
    d->length += part.GetLength() - entry.length;
    entry = PartEntryT{part.GetID(), part.GetSegmentCount(), part.GetSize(), 0, part.GetLength()};
    UniteEnvelope(part);
    return S_OK;
}

int32_t SegmentsPartManagerC::DeleteStoredPart(DataFileC& file, int32_t id) const
{
    DataObjectC object;
    if (Failed(file.GetObjectByID(id, object)) || Failed(object.Delete(false))) {
        return E_FAIL;
    }
    return S_OK;
}

int32_t SegmentsPartManagerC::RemovePartByID(int32_t id)
{
    DataFileC* file = GetDataFile();
    if (file == nullptr) {
        return E_UNEXPECTED;
    }
    // The table is searched before anything is deleted, because the file is shared with other
    // managers and an identifier not listed here may be theirs. The entry is dropped only once its
    // object is gone.
    const int32_t index = m_data->Find(id);
    if (index < 0 || Failed(DeleteStoredPart(*file, id))) {
        return E_FAIL;
    }
    m_data->Drop(size_t(index));
    return S_OK;
}

int32_t SegmentsPartManagerC::RemoveParts(uint32_t first, uint32_t count)
{
    SegmentsPartManagerDataC* d = m_data;
    // A zero count is refused first, as count - 1 would otherwise step back below first. The sum
    // is 64-bit so that it cannot wrap: first 4294967295 with count 2 gives 4294967296 and is
    // refused, where 32 bits would give 0.
    if (count == 0 || uint64_t(first) + count - 1 >= d->entries.size()) {
        return E_INVALIDARG;
    }
    DataFileC* file = GetDataFile();
    if (file == nullptr) {
        return E_UNEXPECTED;
    }
    // Each entry goes with its object, so a failure part-way leaves the
    // table naming exactly the objects still in the file.
    for (uint32_t i = 0; i < count; ++i) {
        // The position stays at first throughout, because each Drop moves the following entries
        // down by one.
        if (Failed(DeleteStoredPart(*file, d->entries[first].id))) {
            return E_FAIL;
        }
        d->Drop(first);
    }
    return S_OK;
}

int32_t SegmentsPartManagerC::RemoveAllParts()
{
    SegmentsPartManagerDataC* d = m_data;
    if (!d->entries.empty()) {
        DataFileC* file = GetDataFile();
        if (file == nullptr) {
            return E_UNEXPECTED;
        }
        while (!d->entries.empty()) {
            if (Failed(DeleteStoredPart(*file, d->entries.front().id))) {
                return E_FAIL;
            }
            d->Drop(0);
        }
    }
    // From here the manager is as newly constructed, except for the dirty flag, the reference and
    // the children, which stay.
    d->dirty = true;
    d->envelope.SetEmpty();
    d->envelopeStale = false;
    // Repeated subtraction can leave a rounding residue, and a NaN total would stay NaN, so the
    // length is set outright.
    d->length = 0.0;
    d->segmentCount = 0;
    d->entries.clear();
    d->entries.shrink_to_fit();
    d->hasTable = true;
    d->blocks = 1;
    return S_OK;
}

uint32_t SegmentsPartManagerC::GetPartManagerCount() const
{
    return uint32_t(m_data->children.size());
}

int32_t SegmentsPartManagerC::GetPartManager(uint32_t index, RefCountPtrC<SegmentsPartManagerC>& manager) const
{
    if (index >= m_data->children.size()) {
        return E_INVALIDARG;
    }
    manager = m_data->children[index];
    return S_OK;
}

int32_t SegmentsPartManagerC::CreatePartManager(RefCountPtrC<SegmentsPartManagerC>& manager)
{
    // Whatever the caller's pointer held is replaced; afterwards the caller and the child list
    // both hold the new manager.
    manager = new SegmentsPartManagerC();
    return AddPartManager(manager);
}

int32_t SegmentsPartManagerC::RemovePartManager(uint32_t index)
{
    if (index >= m_data->children.size()) {
        return E_INVALIDARG;
    }
    // Only this list's hold on the child is released; the child's stored parts stay in the file.
    m_data->children.erase(m_data->children.begin() + std::ptrdiff_t(index));
    return S_OK;
}

int32_t SegmentsPartManagerC::RemoveAllPartManagers()
{
    m_data->children.clear();
    return S_OK;
}

int32_t SegmentsPartManagerC::AddPartManager(const RefCountPtrC<SegmentsPartManagerC>& manager)
{
    if (!manager) {
        return E_INVALIDARG;
    }
    m_data->children.push_back(manager);
    return manager->SetSpatialReference(GetSpatialReference());
}

// Persistence --------------------------------------------------------------------

void SegmentsPartManagerC::GetVersion(unsigned char& major, unsigned char& minor) const
{
    // Load uses this pair to decide whether an envelope follows the children, so it must match
    // what Save writes.
    major = 1;
    minor = 1;
}

uint32_t SegmentsPartManagerC::TableByteSize() const
{
    // The 4 bytes are the entry count, so three entries take 4 + 72 = 76 and an empty table takes
    // 4. Zero therefore means that there is no table at all, and Load relies on that.
    return m_data->hasTable ? 4 + kSegmentEntryBytes * uint32_t(m_data->entries.size()) : 0;
}

void SegmentsPartManagerC::EnvelopeToSave(EnvelopeC& envelope) const
{
    // An empty list has no envelope to give, yet Load expects one, so an empty envelope is written
    // in its place.
    if (Failed(GetEnvelope(envelope))) {
        envelope.SetEmpty();
    }
}

uint32_t SegmentsPartManagerC::GetStreamSize() const
{
    // The 14 bytes are the format (2), the length (8) and the table size (4); the final 2 are the
    // child count. This sum has to follow any change to Save.
    uint32_t size = GetStreamHeaderSize() + 14 + TableByteSize() + 2;
    for (const RefCountPtrC<SegmentsPartManagerC>& child : m_data->children) {
        size += child->GetStreamSize();
    }
    EnvelopeC envelope;
    // With a stale envelope this loads every stored part, so asking for the size can read the data
    // file.
    EnvelopeToSave(envelope);
    return size + envelope.GetStreamSize();
}

int32_t SegmentsPartManagerC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    const SegmentsPartManagerDataC* d = m_data;
    uint32_t slot = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, slot);
    // Each step runs only if the one before succeeded, and result keeps the first failure. Load
    // reads the fields in this same order.
    if (Failed(result) || Failed(result = WriteI16(stream, int16_t(kTableFormat))) ||
        Failed(result = WriteF64(stream, d->length)) || Failed(result = WriteU32(stream, TableByteSize()))) {
        return result;
    }
    if (d->hasTable) {
        if (Failed(result = WriteU32(stream, uint32_t(d->entries.size())))) {
            return result;
        }
        for (const PartEntryT& entry : d->entries) {
            if (Failed(result = WriteI32(stream, entry.id)) || Failed(result = WriteU32(stream, entry.count)) ||
                Failed(result = WriteU32(stream, entry.size)) || Failed(result = WriteU32(stream, entry.reserved)) ||
                Failed(result = WriteF64(stream, entry.length))) {
                return result;
            }
        }
    }
    if (clearChanged) {
        m_data->dirty = false;
    }
    if (Failed(result = WriteI16(stream, int16_t(d->children.size())))) {
        return result;
    }
    for (const RefCountPtrC<SegmentsPartManagerC>& child : d->children) {
        if (Failed(result = child->Save(stream, asNew, clearChanged))) {
            return result;
        }
    }
    EnvelopeC envelope;
    EnvelopeToSave(envelope);
    if (Failed(result = envelope.Save(stream, asNew, clearChanged))) {
        return result;
    }
    if (!asNew && Failed(result = AdjustStreamPointer(stream, slot))) {
        return result;
    }
    return S_OK;
}

int32_t SegmentsPartManagerC::Load(StreamC& stream)
{
    SegmentsPartManagerDataC* d = m_data;
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t slot = 0;
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, slot);
    if (Failed(result)) {
        return result;
    }
    int16_t format = 0;
    double length = 0.0;
    uint32_t tableBytes = 0;
    if (Failed(result = ReadI16(stream, format)) || Failed(result = ReadF64(stream, length)) ||
        Failed(result = ReadU32(stream, tableBytes))) {
        return result;
    }
    // The unsigned comparison also rejects negative values, which become larger than any known
    // format.
    if (uint16_t(format) > kTableFormat) {
        return E_FAIL;
    }
    // Read into a local table first, so a stream that fails within the table leaves the present
    // entries and totals as they were.
    std::vector<PartEntryT> entries;
    if (tableBytes != 0) {
        uint32_t count = 0;
        if (Failed(result = ReadU32(stream, count))) {
            return result;
        }
        // A table whose size does not match its count is not ours to guess at.
        if (tableBytes != 4 + uint64_t(kSegmentEntryBytes) * count) {
            return E_FAIL;
        }
        entries.resize(count);
        for (PartEntryT& entry : entries) {
            if (Failed(result = ReadI32(stream, entry.id)) || Failed(result = ReadU32(stream, entry.count)) ||
                Failed(result = ReadU32(stream, entry.size)) || Failed(result = ReadU32(stream, entry.reserved)) ||
                Failed(result = ReadF64(stream, entry.length))) {
                return result;
            }
        }
    }
    d->length = length;
    d->hasTable = tableBytes != 0;
    d->entries = std::move(entries);
    // Room is made counting the entries just read as already held.
    d->blocks = d->hasTable ? uint32_t(2 * d->entries.size()) / kSegmentEntriesPerBlock + 1 : 1;
    // The total is not in the stream; it is recomputed from the entry counts.
    d->segmentCount = 0;
    for (const PartEntryT& entry : d->entries) {
        d->segmentCount += entry.count;
    }
    d->dirty = false;
    // The old children go before the new ones are read, as CreatePartManager appends to the list.
    if (Failed(result = RemoveAllPartManagers())) {
        return result;
    }
    int16_t children = 0;
    if (Failed(result = ReadI16(stream, children))) {
        return result;
    }
    // Save narrows the count to 16 signed bits; reading it back as unsigned restores counts above
    // 32767, such as 40000, which is stored as -25536.
    for (uint16_t i = 0; i < uint16_t(children); ++i) {
        RefCountPtrC<SegmentsPartManagerC> child;
        // The child gets this manager's reference before it loads, and applies it to the envelope
        // it reads.
        if (Failed(result = CreatePartManager(child)) || Failed(result = child->Load(stream))) {
            return result;
        }
    }
    // Assumed stale until an envelope has been read, so that GetEnvelope rebuilds it from the
    // parts if none arrives.
    d->envelopeStale = true;
    // Version 1.0 streams end without an envelope; 1.1 and anything with a higher major number
    // carry one.
    if (major > 1 || minor >= 1) {
        d->envelope.SetEmpty();
        if (Failed(result = d->envelope.Load(stream))) {
            return result;
        }
        if (Failed(result = d->envelope.SetSpatialReference(GetSpatialReference()))) {
            return result;
        }
        d->envelopeStale = false;
    }
    d->dirty = false;
    PersistStreamC::SetDirty(false);
    return AdjustStreamPointer(stream, slot);
}

bool SegmentsPartManagerC::IsDirty() const
{
    if (m_data->dirty) {
        return true;
    }
    for (const RefCountPtrC<SegmentsPartManagerC>& child : m_data->children) {
        if (child->IsDirty()) {
            // The child's state is remembered here, so this manager stays dirty even if the child
            // is cleared later on its own.
            m_data->dirty = true;
            return true;
        }
    }
    return false;
}

void SegmentsPartManagerC::SetDirty(bool dirty)
{
    // The children are not changed, so after clearing this flag IsDirty still answers true while a
    // child is dirty.
    m_data->dirty = dirty;
}

} // namespace GMP
