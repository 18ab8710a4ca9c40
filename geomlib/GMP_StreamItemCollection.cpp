/*
 * Keeps a numbered list of items of which one part is held in memory and the rest in part
 * managers. AddItem fills the current part and flushes it to the local manager when full; GetItem
 * flushes it too before loading another part in its place, so even const reads change the shared
 * data object. With a reader set, parts flushed for the first time are also logged, and LocatePart
 * lays that log over the reader's parts to find an index. SaveItems either writes the changes back
 * or copies the whole list, depending on the target.
 */
#include "GMP_StreamItemCollection.h"

#include "GMP_DataFile.h"
#include "GMP_Result.h"
#include "GMP_StreamItemsPart.h"
#include "GMP_StreamItemsPartManager.h"

#include <vector>

namespace GMP {

namespace {

// How the current part goes back to the reader's manager.
enum WriteModeT : int32_t { eAddMode = 0, eInsertMode = 1, eReplaceMode = 2 };

} // namespace

class StreamItemCollectionDataC {
public:
    // Records one part stored locally while a reader is set: the list index it starts at, its
    // local id, the id of the reader part it stands for (0 for none) and how it is written back.
    struct _PARTCHANGE {
        uint32_t firstIndex = 0;
        int32_t id = 0;
        int32_t replaced = 0;
        int32_t mode = eAddMode;
    };

    // Refused only without memory, which refuses the part's writes as well.
    StreamItemCollectionDataC() { (void)current.SetMaxSize(DataFileC::GetMaxObjectSize()); }

    // The part being filled or read. It is created with room for an empty table only, hence the
    // larger maximum set in the constructor.
    StreamItemsPartC current;
    StreamItemsPartManagerC local;
    RefCountPtrC<StreamItemsPartManagerC> reader;
    // `mode` and `replaced` describe the current part; Flush copies them into the log when it
    // first stores that part.
    int32_t mode = eAddMode;
    int32_t replaced = 0;
    // Counts the whole list, including items in the current part that are not flushed yet.
    uint32_t count = 0;
    // Concerns the list as a whole; whether the current part needs storing is decided by that
    // part's own flag.
    bool changed = false;
    std::vector<_PARTCHANGE> log;
};

StreamItemCollectionC::StreamItemCollectionC() : m_data(new StreamItemCollectionDataC) {}

// Copies the current part with its unflushed items, the log and the counters; the reader pointer
// is copied too, so both lists read through the same manager.
StreamItemCollectionC::StreamItemCollectionC(const StreamItemCollectionC& other)
    : m_data(new StreamItemCollectionDataC(*other.m_data))
{
}

StreamItemCollectionC& StreamItemCollectionC::operator=(const StreamItemCollectionC& other)
{
    if (this != &other) {
        *m_data = *other.m_data;
    }
    return *this;
}

StreamItemCollectionC::~StreamItemCollectionC()
{
    delete m_data;
}

bool StreamItemCollectionC::IsDirty() const
{
    return m_data->changed;
}

void StreamItemCollectionC::SetDirty(bool dirty)
{
    m_data->changed = dirty;
}

StreamItemsPartManagerC* StreamItemCollectionC::GetStreamItemsPartManager()
{
    return &m_data->local;
}

const StreamItemsPartManagerC* StreamItemCollectionC::GetStreamItemsPartManager() const
{
    return &m_data->local;
}

// Parts loaded straight into the local manager bypass AddItem, so the total has to be taken from
// the manager.
void StreamItemCollectionC::OnStreamItemsPartManagerChanged()
{
    m_data->count = m_data->local.GetItemCount();
}

uint32_t StreamItemCollectionC::GetItemCount() const
{
    return m_data->count;
}

// Returns S_FALSE, which is not a failure, when there is nothing to store. Id 0 means the local
// manager does not hold the part yet, so it is added; any other id updates the stored part.
int32_t StreamItemCollectionC::Flush() const
{
    StreamItemCollectionDataC* d = m_data;
    if (!d->current.IsDirty()) {
        return S_FALSE;
    }
    int32_t result = S_OK;
    if (d->current.GetID() == 0) {
        const uint32_t first = d->current.GetFirstItemIndex();
        result = d->local.AddPart(d->current);
        // The id is read after AddPart, as it was 0 before. A later update keeps the same id, so
        // the existing log entry still leads to the part and no second one is needed.
        if (Succeeded(result) && d->reader) {
            d->log.push_back({first, d->current.GetID(), d->replaced, d->mode});
        }
    } else {
        result = d->local.UpdatePart(d->current);
    }
    // After a failure the part stays dirty, so the next flush tries again.
    if (Succeeded(result)) {
        d->current.SetDirty(false);
    }
    return result;
}

// Fills `part` with the part covering `index` and sets its id and first index; `fromReader` tells
// which manager the id belongs to. Without a reader the local manager answers directly.
int32_t StreamItemCollectionC::LocatePart(uint32_t index, StreamItemsPartC& part, bool& fromReader) const
{
    const StreamItemCollectionDataC* d = m_data;
    fromReader = false;
    if (!d->reader) {
        return d->local.GetPartByItemIndex(index, part);
    }
    // The reader's parts in order, each logged part taken where its first
    // index comes in place of the reader part it replaced; parts added after
    // the reader's last part follow at their first index.
    uint32_t start = 0;
    size_t next = 0;
    uint32_t readerIndex = 0;
    const uint32_t readerParts = d->reader->GetPartCount();
    // Take reader parts of 10 items each and a log entry at first index 10 that replaces the
    // second. For index 25 the walk passes reader part 0 (0 to 9), then the logged part (10 to
    // 19), which moves readerIndex to 2, and finds reader part 2 with start 20.
    for (;;) {
        int32_t id = 0;
        uint32_t count = 0;
        bool local = false;
        if (next < d->log.size() && d->log[next].firstIndex == start) {
            StreamItemsPartManagerC::_PARTINFO info;
            if (Failed(d->local.GetPartInfoByPartID(d->log[next].id, info))) {
                return E_FAIL;
            }
            StreamItemsPartManagerC::_PARTINFO replaced;
            if (d->log[next].replaced != 0 && Succeeded(d->reader->GetPartInfoByPartID(d->log[next].replaced, replaced))) {
                readerIndex = replaced.index + 1;
            }
            id = info.id;
            count = info.count;
            local = true;
            ++next;
        } else if (readerIndex < readerParts) {
            StreamItemsPartManagerC::_PARTINFO info;
            if (Failed(d->reader->GetPartInfo(readerIndex++, info))) {
                return E_FAIL;
            }
            id = info.id;
            count = info.count;
        } else {
            return E_FAIL;
        }
        if (index >= start && index < start + count) {
            const StreamItemsPartManagerC& manager = local ? d->local : *d->reader;
            StreamItemsPartManagerC::_PARTINFO info;
            if (Failed(manager.GetPartInfoByPartID(id, info)) || Failed(manager.GetPart(info.index, part))) {
                return E_FAIL;
            }
            // The first index follows from the counts of the parts walked before, so it is set
            // here from `start`.
            part.SetID(id);
            part.SetFirstItemIndex(start);
            fromReader = !local;
            return S_OK;
        }
        start += count;
    }
}

int32_t StreamItemCollectionC::GetItem(uint32_t index, PersistStreamC& item) const
{
    StreamItemCollectionDataC* d = m_data;
    StreamItemsPartC& current = d->current;
    // An index inside the current part is served from memory, including items not stored yet. For
    // any other index the flush must come first, because LocatePart overwrites the current part
    // and its unsaved items would be lost.
    if (index < current.GetFirstItemIndex() || index >= current.GetFirstItemIndex() + current.GetItemCount()) {
        bool fromReader = false;
        if (Failed(Flush()) || Failed(LocatePart(index, current, fromReader))) {
            return E_FAIL;
        }
        // The reader's id means nothing to the local manager. It is kept in `replaced` and the
        // part's id is zeroed, so that a later flush adds the part locally and logs the
        // replacement instead of updating an unrelated local part.
        if (fromReader) {
            d->mode = eReplaceMode;
            d->replaced = current.GetID();
            current.SetID(0);
        }
    }
    return current.GetItem(index, item);
}

int32_t StreamItemCollectionC::AddItem(const PersistStreamC& item)
{
    StreamItemCollectionDataC* d = m_data;
    StreamItemsPartC& current = d->current;
    int32_t result = current.AddItem(item);
    if (result == GMP_E_PART_FULL) {
        // Has to be computed before Clear, which zeroes the item count: a part starting at 200
        // with 50 items is followed by one starting at 250. Clear also zeroes the id, so the new
        // part is added and does not overwrite the stored one.
        const uint32_t next = current.GetFirstItemIndex() + current.GetItemCount();
        if (Failed(Flush())) {
            d->changed = true;
            return E_FAIL;
        }
        current.Clear();
        current.SetFirstItemIndex(next);
        // An item too large even for an empty part is refused again, and GMP_E_PART_FULL then
        // reaches the caller.
        result = current.AddItem(item);
    }
    if (Succeeded(result)) {
        ++d->count;
    }
    d->changed = true;
    return result;
}

int32_t StreamItemCollectionC::WriteByMode(StreamItemsPartManagerC* target, int32_t mode, int32_t replaced,
                                           StreamItemsPartC& part) const
{
    if (target == nullptr) {
        return E_POINTER;
    }
    switch (mode) {
    case eAddMode:
        return target->AddPart(part);
    case eInsertMode: {
        StreamItemsPartManagerC::_PARTINFO info;
        const int32_t result = target->GetPartInfoByPartID(replaced, info);
        return Failed(result) ? result : target->InsertPart(part, info.index);
    }
    case eReplaceMode: {
        // The part is handed over under the id it replaces and gets its own id back afterwards,
        // whether or not the update succeeded.
        const int32_t id = part.GetID();
        part.SetID(replaced);
        const int32_t result = target->UpdatePart(part);
        part.SetID(id);
        return result;
    }
    default:
        return E_UNEXPECTED;
    }
}

// Three cases: the reader as target receives only the changed parts, the list's own manager needs
// just a flush, and a different manager must have no parts and receives them all.
int32_t StreamItemCollectionC::SaveItems(StreamItemsPartManagerC* target)
{
    StreamItemCollectionDataC* d = m_data;
    if (target == nullptr) {
        return E_INVALIDARG;
    }
    if (d->reader && d->reader->IsEqualObject(target)) {
        int32_t result = S_OK;
        if (d->current.IsDirty() && Failed(result = WriteByMode(target, d->mode, d->replaced, d->current))) {
            return result;
        }
        for (const StreamItemCollectionDataC::_PARTCHANGE& change : d->log) {
            StreamItemsPartManagerC::_PARTINFO info;
            StreamItemsPartC part;
            if (Failed(result = d->local.GetPartInfoByPartID(change.id, info)) ||
                Failed(result = d->local.GetPart(info.index, part)) ||
                Failed(result = WriteByMode(target, change.mode, change.replaced, part))) {
                return result;
            }
        }
        return S_OK;
    }
    if (!d->reader && d->local.IsEqualObject(target)) {
        return Flush();
    }
    if (target->GetPartCount() != 0) {
        return E_FAIL;
    }
    for (uint32_t index = 0; index < d->count;) {
        // A copy goes to the target, so the part in memory keeps its own identity.
        StreamItemsPartC part;
        // The part in memory takes precedence over its stored form, since it may hold unflushed
        // items.
        const StreamItemsPartC& current = d->current;
        if (index >= current.GetFirstItemIndex() && index < current.GetFirstItemIndex() + current.GetItemCount()) {
            part = current;
        } else {
            bool fromReader = false;
            if (Failed(LocatePart(index, part, fromReader))) {
                return E_FAIL;
            }
        }
        const int32_t result = target->AddPart(part);
        if (Failed(result)) {
            return result;
        }
        // Steps from part to part: sizes 100, 100 and 30 give indexes 0, 100, 200 and the end at
        // 230. An empty part advances by 1 so that the loop ends.
        index += part.GetItemCount() != 0 ? part.GetItemCount() : 1;
    }
    return S_OK;
}

int32_t StreamItemCollectionC::RemoveAllItems()
{
    StreamItemCollectionDataC* d = m_data;
    // Items read through another list's parts are not this list's to remove.
    if (d->reader) {
        return E_NOTIMPL;
    }
    // The stored parts go first; if that fails, the current part, count and log are left as they
    // were.
    const int32_t result = d->local.RemoveAllParts();
    d->changed = true;
    if (Failed(result)) {
        return result;
    }
    d->current.Clear();
    d->current.SetID(0);
    d->current.SetFirstItemIndex(0);
    d->mode = eAddMode;
    d->replaced = 0;
    d->count = 0;
    d->log.clear();
    return S_OK;
}

int32_t StreamItemCollectionC::InsertItem(const PersistStreamC&, uint32_t)
{
    m_data->changed = true;
    return E_NOTIMPL;
}

int32_t StreamItemCollectionC::UpdateItem(uint32_t, const PersistStreamC&)
{
    m_data->changed = true;
    return E_NOTIMPL;
}

int32_t StreamItemCollectionC::RemoveItems(uint32_t, uint32_t)
{
    m_data->changed = true;
    return E_NOTIMPL;
}

int32_t StreamItemCollectionC::SetStreamItemsPartReader(const RefCountPtrC<StreamItemsPartManagerC>& reader)
{
    // LocatePart reaches local parts only through the log once a reader is set, so parts stored
    // earlier, which have no entry, could no longer be found.
    if (m_data->local.GetItemCount() != 0) {
        return E_FAIL;
    }
    m_data->reader = reader;
    if (reader) {
        m_data->count = reader->GetItemCount();
    }
    return S_OK;
}

RefCountPtrC<StreamItemsPartManagerC> StreamItemCollectionC::GetStreamItemsPartReader() const
{
    return m_data->reader;
}

} // namespace GMP
