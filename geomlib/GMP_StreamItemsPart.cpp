/*
 * Packs items into one stream image: a 4-byte item count, an 8-byte entry of offset and size for
 * each item, then the items' bytes. An image is built item by item with AddItem or taken over
 * whole by a Write at position 0, and GetItem follows an entry back to its item. The count in
 * memory mirrors the one in the image, and the size of the table is derived from it, so the two
 * must change together. Internal steps call the StreamC versions explicitly to bypass the rules of
 * the overrides.
 */
#include "GMP_StreamItemsPart.h"

#include "GMP_PersistStream.h"
#include "GMP_Result.h"
#include "GMP_StreamIO.h"

#include <vector>

namespace GMP {

namespace {

// Two little-endian 32-bit values: the item's offset from the end of the table and its size.
constexpr uint32_t kStreamItemEntryBytes = 8;

} // namespace

// Apart from `count`, these values are not in the stream image, so whoever loads a part has to set
// its id and first index.
class StreamItemsPartDataC {
public:
    int32_t id = 0;
    bool changed = false;
    uint32_t firstIndex = 0;
    uint32_t count = 0;
};

// The table sits at the start of the stream's own content, the items after it.
StreamItemsPartC::StreamItemsPartC() : StreamC(4), m_data(new StreamItemsPartDataC)
{
    ResetTable();
}

StreamItemsPartC::StreamItemsPartC(const StreamItemsPartC& other) : StreamItemsPartC()
{
    *this = other;
}

StreamItemsPartC& StreamItemsPartC::operator=(const StreamItemsPartC& other)
{
    if (this == &other) {
        return *this;
    }
    *m_data = *other.m_data;
    // The cast is needed because reading moves the source's position, which is put back
    // afterwards.
    CopyStreamImage(*this, const_cast<StreamItemsPartC&>(other));
    return *this;
}

StreamItemsPartC::~StreamItemsPartC()
{
    delete m_data;
}

uint32_t StreamItemsPartC::TableSize() const
{
    return 4 + kStreamItemEntryBytes * m_data->count;
}

// The base Clear is named explicitly because this class's own Clear calls ResetTable and would
// recurse.
void StreamItemsPartC::ResetTable()
{
    m_data->count = 0;
    StreamC::Clear();
    const uint8_t empty[4] = {0, 0, 0, 0};
    // The part is made with room for its empty table.
    (void)StreamC::Write(empty, 4);
}

int32_t StreamItemsPartC::SetMaxSize(uint32_t size)
{
    const int32_t result = StreamC::SetMaxSize(size);
    if (Succeeded(result)) {
        // Leaves the position behind the table, at 4 for an empty part, so that a following Write
        // is taken as item data and not as a whole image.
        StreamC::Seek(int32_t(TableSize()), eSeekBegin);
    }
    return result;
}

// The position decides the meaning: at 0 the bytes are a complete image, inside the table they are
// refused, and behind it they are item data.
int32_t StreamItemsPartC::Write(const void* source, uint32_t length)
{
    if (source == nullptr) {
        return E_POINTER;
    }
    const int64_t position = StreamOffset(*this);
    if (position < 0) {
        return E_POINTER;
    }
    if (position == 0) {
        const auto* bytes = static_cast<const uint8_t*>(source);
        if (length < 4) {
            return E_INVALIDARG;
        }
        const uint32_t count = GetU32(bytes);
        const uint64_t table = 4 + uint64_t(kStreamItemEntryBytes) * count;
        // The table must stay below half the maximum: with 1000 bytes, 61 entries (492 bytes) pass
        // and 62 (500 bytes) do not. The 64-bit size keeps a huge count from wrapping past the
        // test.
        if (length > GetMaxSize() || length < table || table * 2 >= GetMaxSize()) {
            return E_INVALIDARG;
        }
        // Copied out first so that the bytes survive Clear even if `source` points into this
        // stream's own buffer.
        std::vector<uint8_t> copy(bytes, bytes + length);
        StreamC::Clear();
        if (Failed(StreamC::Write(copy.data(), length))) {
            ResetTable();
            return E_FAIL;
        }
        m_data->count = count;
        return S_OK;
    }
    if (position < TableSize()) {
        return E_FAIL;
    }
    const uint64_t end = uint64_t(position) + length;
    // Only bytes beyond the present end need room: 30 bytes at position 90 of a 100-byte stream
    // grow it by 20.
    const uint64_t growth = end > GetSize() ? end - GetSize() : 0;
    if (growth > GetUnusedSize()) {
        return E_FAIL;
    }
    return StreamC::Write(source, length);
}

// The first item index is kept; a caller starting a new part sets it separately.
int32_t StreamItemsPartC::Clear()
{
    m_data->id = 0;
    m_data->changed = false;
    ResetTable();
    return S_OK;
}

bool StreamItemsPartC::IsDirty() const
{
    return m_data->changed;
}

void StreamItemsPartC::SetDirty(bool dirty)
{
    m_data->changed = dirty;
}

int32_t StreamItemsPartC::GetID() const
{
    return m_data->id;
}

void StreamItemsPartC::SetID(int32_t id)
{
    m_data->id = id;
}

uint32_t StreamItemsPartC::GetItemCount() const
{
    return m_data->count;
}

uint32_t StreamItemsPartC::GetFirstItemIndex() const
{
    return m_data->firstIndex;
}

void StreamItemsPartC::SetFirstItemIndex(uint32_t index)
{
    m_data->firstIndex = index;
}

// An empty part returns its first index, the same as a part with one item, so the count has to be
// checked as well.
uint32_t StreamItemsPartC::GetLastItemIndex() const
{
    return m_data->count == 0 ? m_data->firstIndex : m_data->firstIndex + m_data->count - 1;
}

int32_t StreamItemsPartC::AddItem(const PersistStreamC& item)
{
    StreamItemsPartDataC* d = m_data;
    const uint32_t size = item.GetStreamSize();
    if (size == 0) {
        return E_FAIL;
    }
    if (GetUnusedSize() < uint64_t(size) + kStreamItemEntryBytes) {
        return GMP_E_PART_FULL;
    }
    const uint32_t oldSize = GetSize();
    // Offsets count from the end of the table, so they stay valid as it grows. With one 20-byte
    // item the stream has 32 bytes and the table 12, giving a new item offset 20; once the table
    // has grown to 20, the item lies at 40.
    const uint32_t offset = oldSize - TableSize();
    if (StreamC::Seek(int32_t(oldSize), eSeekBegin) == nullptr || Failed(item.Save(*this, true, true))) {
        // Drops whatever a failed save left behind, so the old table and items remain as they
        // were.
        SetNewSize(int32_t(oldSize), eSeekBegin);
        return E_FAIL;
    }
    // The entry goes at the end of the table; the items move up behind it.
    if (StreamC::Seek(int32_t(TableSize()), eSeekBegin) == nullptr || Failed(StreamC::Insert(kStreamItemEntryBytes))) {
        SetNewSize(int32_t(oldSize), eSeekBegin);
        return E_OUTOFMEMORY;
    }
    // The count is not raised yet, so TableSize still gives the start of the new gap. The pointer
    // is fetched after the insert, which may have moved the buffer.
    auto* at = static_cast<uint8_t*>(StreamC::Seek(int32_t(TableSize()), eSeekBegin));
    PutU32(at, offset);
    PutU32(at + 4, size);
    ++d->count;
    PutU32(static_cast<uint8_t*>(StreamC::Seek(0, eSeekBegin)), d->count);
    d->changed = true;
    StreamC::Seek(0, eSeekEnd);
    return S_OK;
}

int32_t StreamItemsPartC::GetItem(uint32_t index, PersistStreamC& item)
{
    const StreamItemsPartDataC* d = m_data;
    // `index` is numbered across the whole list: in a part starting at 200, item 203 uses the
    // entry at 4 + 8 * 3 = 28.
    if (index < d->firstIndex || index >= d->firstIndex + d->count) {
        return E_FAIL;
    }
    const auto* entry =
        static_cast<const uint8_t*>(StreamC::Seek(int32_t(4 + kStreamItemEntryBytes * (index - d->firstIndex)), eSeekBegin));
    if (entry == nullptr || StreamC::Seek(int32_t(TableSize() + GetU32(entry)), eSeekBegin) == nullptr) {
        return E_UNEXPECTED;
    }
    return item.Load(*this);
}

int32_t StreamItemsPartC::InsertItem(const PersistStreamC&, uint32_t)
{
    m_data->changed = true;
    return E_NOTIMPL;
}

int32_t StreamItemsPartC::UpdateItem(uint32_t, const PersistStreamC&)
{
    m_data->changed = true;
    return E_NOTIMPL;
}

int32_t StreamItemsPartC::RemoveItems(uint32_t, uint32_t)
{
    m_data->changed = true;
    return E_NOTIMPL;
}

int32_t StreamItemsPartC::RemoveAllItems()
{
    m_data->changed = true;
    Clear();
    return E_NOTIMPL;
}

} // namespace GMP
