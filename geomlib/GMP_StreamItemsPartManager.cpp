/*
 * Keeps the table that ties a paged list's parts to objects in a data file: one identifier and one
 * item count per part, in list order. A part's first item index is not stored; it is the sum of
 * the counts before it, so lookups walk the table. Adding or updating a part stores its object
 * first and changes the table afterwards, while reading goes from a table entry to the stored
 * object and rebuilds the part from it. SetDataFile has to come before parts are added or read.
 * Save and Load carry the table, not the data file or the parts' contents.
 */
#include "GMP_StreamItemsPartManager.h"

#include "GMP_DataFile.h"
#include "GMP_Result.h"
#include "GMP_StreamIO.h"
#include "GMP_StreamItemsPart.h"

#include <vector>

namespace GMP {

namespace {

// Table entries counted to one block of capacity, in AddPart and Load.
constexpr uint32_t kStreamItemEntriesPerBlock = 10;
// Save writes this table format; Load refuses a higher one.
constexpr uint16_t kFormat = 1;

// The order of the entries is the order of the items: moving an entry would shift the first item
// index of the parts around it.
struct ItemPartEntryT {
    int32_t id = 0;
    uint32_t count = 0;
    // Needed by the vector comparison in IsEqualObject.
    bool operator==(const ItemPartEntryT& other) const { return id == other.id && count == other.count; }
};

// Rebuilds a part from its stored object.
int32_t ReadStoredStreamItemsPart(DataFileC& file, int32_t id, StreamItemsPartC& part)
{
    // SetMaxSize leaves the part's position at its item data, and only a write at the very start
    // is taken as a whole stored image. Without the seek after it, the object's bytes, table
    // included, would land among the items.
    DataObjectC object;
    if (Failed(file.GetObjectByID(id, object))) {
        return E_FAIL;
    }
    if (Failed(part.SetMaxSize(DataFileC::GetMaxObjectSize()))) {
        return E_OUTOFMEMORY;
    }
    part.Seek(0, StreamC::eSeekBegin);
    return object.Read(part);
}

} // namespace

// The manager's state in one copyable object, so that copying a manager is a plain member-wise
// copy of this class.
class StreamItemsPartManagerDataC {
public:
    bool changed = false;
    // Table capacity in blocks. It is not written to the stream, but IsEqualObject compares it.
    uint32_t blocks = 1;
    // Kept equal to the sum of the entries' counts, so that GetItemCount need not walk the table.
    uint32_t itemCount = 0;
    // Whether Save writes a table at all. A table without entries still takes its four count
    // bytes, which differs from no table.
    bool hasTable = true;
    std::vector<ItemPartEntryT> entries;
    // Not owned: the destructor leaves it alone, so the file must outlive its use here.
    DataFileC* file = nullptr;

    // With counts 5, 3 and 4, index 2 gives 5 + 3 = 8. An index past the end gives the sum of all
    // counts.
    uint32_t FirstIndexOf(size_t index) const
    {
        uint32_t first = 0;
        for (size_t i = 0; i < index && i < entries.size(); ++i) {
            first += entries[i].count;
        }
        return first;
    }
};

StreamItemsPartManagerC::StreamItemsPartManagerC() : m_data(new StreamItemsPartManagerDataC) {}

// The copy names the same stored objects in the same data file; the parts themselves are not
// duplicated. Removing them through one manager leaves the other's table naming objects that are
// gone.
StreamItemsPartManagerC::StreamItemsPartManagerC(const StreamItemsPartManagerC& other)
    : RefCountC(), PersistStreamC(other), m_data(new StreamItemsPartManagerDataC(*other.m_data))
{
}

StreamItemsPartManagerC& StreamItemsPartManagerC::operator=(const StreamItemsPartManagerC& other)
{
    if (this != &other) {
        *m_data = *other.m_data;
    }
    return *this;
}

StreamItemsPartManagerC::~StreamItemsPartManagerC()
{
    delete m_data;
}

// Neither the data file nor the changed mark takes part, so managers bound to different files can
// compare equal.
bool StreamItemsPartManagerC::IsEqualObject(const StreamItemsPartManagerC* other) const
{
    if (other == nullptr) {
        return false;
    }
    if (other == this) {
        return true;
    }
    const StreamItemsPartManagerDataC* a = m_data;
    const StreamItemsPartManagerDataC* b = other->m_data;
    return a->blocks == b->blocks && a->itemCount == b->itemCount && a->hasTable == b->hasTable &&
           a->entries == b->entries;
}

uint32_t StreamItemsPartManagerC::GetItemCount() const
{
    return m_data->itemCount;
}

uint32_t StreamItemsPartManagerC::GetPartCount() const
{
    return uint32_t(m_data->entries.size());
}

uint32_t StreamItemsPartManagerC::GetMaxPartSize() const
{
    return DataFileC::GetMaxObjectSize();
}

// Zero stands for an empty list as well as for a list of one item; GetItemCount tells them apart.
uint32_t StreamItemsPartManagerC::GetLastItemIndex() const
{
    return m_data->itemCount == 0 ? 0 : m_data->itemCount - 1;
}

int32_t StreamItemsPartManagerC::GetPartInfo(uint32_t index, _PARTINFO& info) const
{
    if (index >= m_data->entries.size()) {
        return E_FAIL;
    }
    info.index = index;
    info.id = m_data->entries[index].id;
    info.count = m_data->entries[index].count;
    return S_OK;
}

// A linear search that leaves the index in info as well, which UpdatePart uses to reach the entry.
int32_t StreamItemsPartManagerC::GetPartInfoByPartID(int32_t id, _PARTINFO& info) const
{
    for (uint32_t index = 0; index < m_data->entries.size(); ++index) {
        if (m_data->entries[index].id == id) {
            return GetPartInfo(index, info);
        }
    }
    return E_FAIL;
}

int32_t StreamItemsPartManagerC::GetPart(uint32_t index, StreamItemsPartC& part) const
{
    const StreamItemsPartManagerDataC* d = m_data;
    if (d->file == nullptr || index >= d->entries.size()) {
        return E_FAIL;
    }
    const int32_t result = ReadStoredStreamItemsPart(*d->file, d->entries[index].id, part);
    if (Failed(result)) {
        return result;
    }
    part.SetFirstItemIndex(d->FirstIndexOf(index));
    part.SetID(d->entries[index].id);
    return S_OK;
}

// Adds up counts until the sum passes the item index. With counts 5, 3 and 4, item 6 passes 5 and
// stops at 8, in the second part, whose first index is 8 - 3 = 5. A part without items cannot be
// chosen, as it does not raise the sum. An index at or beyond the total ends in E_FAIL.
int32_t StreamItemsPartManagerC::GetPartByItemIndex(uint32_t itemIndex, StreamItemsPartC& part) const
{
    const StreamItemsPartManagerDataC* d = m_data;
    uint32_t sum = 0;
    size_t index = 0;
    for (; index < d->entries.size(); ++index) {
        sum += d->entries[index].count;
        if (sum > itemIndex) {
            break;
        }
    }
    if (index == d->entries.size()) {
        return E_FAIL;
    }
    if (d->file == nullptr) {
        return E_UNEXPECTED;
    }
    part.Clear();
    if (Failed(ReadStoredStreamItemsPart(*d->file, d->entries[index].id, part))) {
        return E_FAIL;
    }
    part.SetID(d->entries[index].id);
    part.SetFirstItemIndex(sum - d->entries[index].count);
    return S_OK;
}

// The table and the total change only after the object is stored, so a failed write leaves the
// manager as it was.
int32_t StreamItemsPartManagerC::AddPart(StreamItemsPartC& part)
{
    StreamItemsPartManagerDataC* d = m_data;
    if (d->file == nullptr) {
        return E_UNEXPECTED;
    }
    DataObjectC object(d->file);
    part.Seek(0, StreamC::eSeekBegin);
    if (Failed(object.Write(part)) || Failed(object.Store(nullptr, nullptr))) {
        return E_FAIL;
    }
    // Counts the new part: the ninth gives 9 / 10 + 1 = 1 block, the tenth 10 / 10 + 1 = 2. An
    // existing table's capacity is raised here but not lowered.
    const uint32_t blocks = (uint32_t(d->entries.size()) + 1) / kStreamItemEntriesPerBlock + 1;
    if (!d->hasTable || blocks > d->blocks) {
        d->blocks = blocks;
    }
    d->hasTable = true;
    d->entries.push_back({object.GetID(), part.GetItemCount()});
    part.SetID(object.GetID());
    // The total before this part's items are added is its first index, so this line must come
    // before the sum.
    part.SetFirstItemIndex(d->itemCount);
    d->itemCount += part.GetItemCount();
    return S_OK;
}

int32_t StreamItemsPartManagerC::InsertPart(StreamItemsPartC&, uint32_t)
{
    return E_NOTIMPL;
}

int32_t StreamItemsPartManagerC::UpdatePart(StreamItemsPartC& part)
{
    // A list stored part way is stored again, and grows on, through its
    // last part: the stored object is rewritten and the table follows.
    StreamItemsPartManagerDataC* d = m_data;
    if (d->file == nullptr) {
        return E_UNEXPECTED;
    }
    // The part is found by the identifier it carries, so it must have come from AddPart or one of
    // the reading methods. The table entry and the stored object must both exist before anything
    // is written.
    _PARTINFO info;
    DataObjectC object;
    if (Failed(GetPartInfoByPartID(part.GetID(), info)) || Failed(d->file->GetObjectByID(part.GetID(), object))) {
        return E_FAIL;
    }
    part.Seek(0, StreamC::eSeekBegin);
    if (Failed(object.Write(part)) || Failed(object.Store(nullptr, nullptr))) {
        return E_FAIL;
    }
    ItemPartEntryT& entry = d->entries[info.index];
    // Takes the old count out and puts the new one in: a total of 12 with a part going from 3 to 5
    // items becomes 12 - 3 + 5 = 14. The entry's count is replaced after this, since the old value
    // is needed here.
    d->itemCount = d->itemCount - entry.count + part.GetItemCount();
    entry.count = part.GetItemCount();
    return S_OK;
}

int32_t StreamItemsPartManagerC::RemoveParts(uint32_t, uint32_t)
{
    return E_NOTIMPL;
}

int32_t StreamItemsPartManagerC::RemoveAllParts()
{
    StreamItemsPartManagerDataC* d = m_data;
    // Passes for an empty table even without a data file; with entries it fails when no file is
    // set. The loop below can therefore use the file pointer without a check of its own.
    if (Failed(CheckParts())) {
        return E_FAIL;
    }
    // Each entry goes with its object, so a failure part-way leaves the
    // table naming exactly the objects still in the file.
    while (!d->entries.empty()) {
        DataObjectC object;
        if (Failed(d->file->GetObjectByID(d->entries.front().id, object)) || Failed(object.Delete(false))) {
            return E_FAIL;
        }
        d->itemCount -= d->entries.front().count;
        d->entries.erase(d->entries.begin());
        d->changed = true;
    }
    d->itemCount = 0;
    d->blocks = 1;
    d->hasTable = true;
    d->changed = true;
    return S_OK;
}

int32_t StreamItemsPartManagerC::CheckParts() const
{
    const StreamItemsPartManagerDataC* d = m_data;
    if (d->entries.empty()) {
        return S_OK;
    }
    if (d->file == nullptr) {
        return E_UNEXPECTED;
    }
    for (const ItemPartEntryT& entry : d->entries) {
        DataObjectC object;
        if (Failed(d->file->GetObjectByID(entry.id, object))) {
            return E_FAIL;
        }
    }
    return S_OK;
}

// The identifiers in the table have meaning only within the file they were stored in, hence the
// refusal while entries exist.
int32_t StreamItemsPartManagerC::SetDataFile(DataFileC* file)
{
    if (!m_data->entries.empty()) {
        return E_FAIL;
    }
    m_data->file = file;
    return S_OK;
}

DataFileC* StreamItemsPartManagerC::GetDataFile() const
{
    return m_data->file;
}

void StreamItemsPartManagerC::GetVersion(unsigned char& major, unsigned char& minor) const
{
    major = 1;
    minor = 0;
}

// Must agree with what Save writes: format (2), table length (4), then for a table its count (4)
// and 8 bytes an entry. Three parts make a table of 4 + 8 * 3 = 28 bytes.
uint32_t StreamItemsPartManagerC::GetStreamSize() const
{
    const uint32_t table = m_data->hasTable ? 4 + 8 * uint32_t(m_data->entries.size()) : 0;
    return GetStreamHeaderSize() + 2 + 4 + table;
}

int32_t StreamItemsPartManagerC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    const StreamItemsPartManagerDataC* d = m_data;
    uint32_t slot = 0;
    int32_t result = PrepareStreamToSaveObject(stream, asNew, slot);
    if (Failed(result)) {
        return result;
    }
    // The length goes ahead of the table and is zero when there is none, which is how Load tells
    // the two cases apart.
    const uint32_t table = d->hasTable ? 4 + 8 * uint32_t(d->entries.size()) : 0;
    bool written = Succeeded(WriteI16(stream, int16_t(kFormat))) && Succeeded(WriteU32(stream, table));
    if (written && d->hasTable) {
        written = Succeeded(WriteU32(stream, uint32_t(d->entries.size())));
        for (const ItemPartEntryT& entry : d->entries) {
            written = written && Succeeded(WriteI32(stream, entry.id)) && Succeeded(WriteU32(stream, entry.count));
        }
    }
    if (!written) {
        return E_FAIL;
    }
    // Only a rewrite in place has an old slot, whose end the stream must be moved to.
    if (!asNew && Failed(result = AdjustStreamPointer(stream, slot))) {
        return result;
    }
    // The manager's own mark is left as it is.
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

// Reads into a local vector and replaces the manager's table only once every entry has been read,
// so a short or malformed stream leaves the old table in place.
int32_t StreamItemsPartManagerC::Load(StreamC& stream)
{
    StreamItemsPartManagerDataC* d = m_data;
    unsigned char major = 0;
    unsigned char minor = 0;
    uint32_t slot = 0;
    int32_t result = PrepareStreamToLoadObject(stream, major, minor, slot);
    if (Failed(result)) {
        return result;
    }
    int16_t format = 0;
    uint32_t table = 0;
    if (Failed(result = ReadI16(stream, format)) || Failed(result = ReadU32(stream, table))) {
        return result;
    }
    // Compared unsigned, so a negative stored value such as -1 counts as 65535 and is refused too.
    if (uint16_t(format) > kFormat) {
        return E_FAIL;
    }
    std::vector<ItemPartEntryT> entries;
    if (table != 0) {
        uint32_t count = 0;
        if (Failed(result = ReadU32(stream, count))) {
            return result;
        }
        // Worked out in 64 bits: in 32 bits a count of 0x20000000 would wrap to a length of 4 and
        // pass as an empty table.
        if (table != 4 + 8 * uint64_t(count)) {
            return E_FAIL;
        }
        entries.resize(count);
        for (ItemPartEntryT& entry : entries) {
            if (Failed(result = ReadI32(stream, entry.id)) || Failed(result = ReadU32(stream, entry.count))) {
                return result;
            }
        }
    }
    d->hasTable = table != 0;
    d->entries = std::move(entries);
    // Capacity is derived afresh from the entry count: 12 entries give 24 / 10 + 1 = 3 blocks.
    d->blocks = uint32_t(2 * d->entries.size()) / kStreamItemEntriesPerBlock + 1;
    d->itemCount = 0;
    for (const ItemPartEntryT& entry : d->entries) {
        d->itemCount += entry.count;
    }
    SetDirty(false);
    return AdjustStreamPointer(stream, slot);
}

bool StreamItemsPartManagerC::IsDirty() const
{
    return m_data->changed;
}

// Sets the base class's mark too, although IsDirty answers from the manager's own.
void StreamItemsPartManagerC::SetDirty(bool dirty)
{
    m_data->changed = dirty;
    PersistStreamC::SetDirty(dirty);
}

} // namespace GMP
