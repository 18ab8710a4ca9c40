/*
 * Keeps a path's segments as a list of size-limited parts, with one part in memory for editing and
 * the others in the local manager or in an external store. Access to a segment first brings its
 * part into memory, after storing the previous one if it changed. With an external store, changed
 * parts are recorded in a journal ordered by first segment index; reading merges that journal with
 * the external parts, and saving into the same store replays it. m_origin and m_replaced must
 * match the part in memory, because they decide which journal entry it gets. Adding, changing or
 * removing one segment leaves count, length, envelope and end points to the caller.
 */
#include "GMP_PathData.h"

#include "GMP_DataFile.h"
#include "GMP_Result.h"
#include "GMP_Segment.h"
#include "GMP_SpatialReference.h"
#include "GMP_StreamIO.h"

#include <algorithm>
#include <map>

namespace GMP {

// The part in memory starts with size 0 and gets its real limit in the body: `current` is declared
// before `local`, so `local` does not exist yet when `current` is initialised.
PathDataC::PathDataC() : current(0)
{
    // A constructor cannot answer: a stream left without its buffer refuses
    // every later write, which its callers hear.
    (void)current.SetMaxSize(local.GetMaxPartSize());
    current.Clear();
    from.SetEmpty();
    to.SetEmpty();
}

// Delegates to the default constructor first, because the assignment begins by emptying `local`
// and so needs a constructed object.
PathDataC::PathDataC(const PathDataC& other) : PathDataC()
{
    *this = other;
}

PathDataC& PathDataC::operator=(const PathDataC& other)
{
    // Without this test, self-assignment would delete the local parts before copying them.
    if (this == &other) {
        return *this;
    }
    (void)local.RemoveAllParts();  // a copy cannot answer: a part left behind only takes swap room
    from = other.from;
    to = other.to;
    current = other.current;
    local = other.local;
    m_external = other.m_external;
    m_origin = other.m_origin;
    m_replaced = other.m_replaced;
    count = other.count;
    envelope = other.envelope;
    length = other.length;
    changed = other.changed;
    m_journal = other.m_journal;
    // The copied table names the source's objects: each part is stored
    // again, and identifiers are mapped to the new objects.
    SegmentsPartManagerC own;
    (void)own.SetSpatialReference(other.local.GetSpatialReference());  // never null
    std::map<int32_t, int32_t> ids;
    for (uint32_t index = 0; index < other.local.GetPartCount(); ++index) {
        SegmentsPartC part;
        if (Failed(other.local.GetPart(index, part))) {
            continue;
        }
        // Read before AddPart, which gives the part the identifier of its new object. If source
        // part 6 is stored again as 2, the map holds 6 -> 2, and a journal entry with localId 6 is
        // changed to 2 below.
        const int32_t old = part.GetID();
        if (Succeeded(own.AddPart(part))) {
            ids[old] = part.GetID();
        }
    }
    local = own;
    const auto mapped = [&ids](int32_t id) { return ids.count(id) != 0 ? ids[id] : id; };
    for (_PARTCHANGE& entry : m_journal) {
        // Zero means that the entry has no local part, so it must stay zero rather than be looked
        // up.
        entry.localId = entry.localId != 0 ? mapped(entry.localId) : 0;
    }
    // The part in memory may already have a stored counterpart. Its identifier has to follow the
    // map too, or the next StoreCurrentPart would update under an identifier of the source.
    if (current.GetID() != 0) {
        current.SetID(mapped(current.GetID()));
    }
    return *this;
}

PathDataC::~PathDataC()
{
    // The local parts belong to this path alone.
    if (local.GetPartCount() != 0) {
        (void)local.RemoveAllParts();  // a destructor cannot answer: a part left behind only takes swap room
    }
}

void PathDataC::SetSpatialReference(const RefCountPtrC<SpatialReferenceC>& reference)
{
    // The path refuses a missing reference: nothing changes.
    if (reference) {
        (void)from.SetSpatialReference(reference);  // not null
        (void)to.SetSpatialReference(reference);  // not null
        (void)current.SetSpatialReference(reference);  // not null
        (void)local.SetSpatialReference(reference);  // not null
        (void)envelope.SetSpatialReference(reference);  // not null
        if (m_external) {
            (void)m_external->SetSpatialReference(reference);  // not null
        }
    }
}

// Sorts after each insertion, since ReadPartForSegment and ApplyJournal walk the journal once from
// front to back. Iterators and references into the journal do not survive this call.
void PathDataC::AddJournalEntry(const _PARTCHANGE& entry)
{
    m_journal.push_back(entry);
    SortJournal();
}

void PathDataC::SortJournal()
{
    // Equal indexes are normal: if a part at 10 loses its only segment, the next entry shifts from
    // 11 to 10. The emptied part must stay in front, so that the read walk passes it with a count
    // of 0 and then meets the other one at 10.
    std::stable_sort(m_journal.begin(), m_journal.end(),
                     [](const _PARTCHANGE& a, const _PARTCHANGE& b) { return a.firstIndex < b.firstIndex; });
}

// Keeps journal positions valid after one segment was inserted into or removed from the part that
// starts at `after`. The comparison is strict, so the edited part keeps its own start: after an
// insertion into the part at 10, an entry at 15 moves to 16 and the one at 10 stays. Removal
// entries hold no position in the list and are left alone.
void PathDataC::ShiftJournal(uint32_t after, int32_t delta)
{
    for (_PARTCHANGE& entry : m_journal) {
        if (entry.state != eRemove && entry.firstIndex > after) {
            entry.firstIndex = uint32_t(int64_t(entry.firstIndex) + delta);
        }
    }
}

// Covers removed parts only. A replaced external part is passed over in ReadPartForSegment, which
// moves its external position beyond it.
bool PathDataC::IsRemoved(int32_t externalId) const
{
    return std::any_of(m_journal.begin(), m_journal.end(), [externalId](const _PARTCHANGE& entry) {
        return entry.state == eRemove && entry.externalId == externalId;
    });
}

// Makes the part holding `index` the one in memory and sets m_origin and m_replaced to match. The
// edits call it first and then work on `current` alone. An empty current part matches no index, so
// it leads to a read.
int32_t PathDataC::SelectPartForSegment(uint32_t index)
{
    const uint32_t first = current.GetFirstSegmentIndex();
    if (index >= first && index < first + current.GetSegmentCount()) {
        return S_OK;
    }
    // Must come before the read: `current` is about to be overwritten, and the walk takes segment
    // counts from the managers, where edits not yet stored would be missing.
    int32_t result = StoreCurrentPart();
    if (Failed(result)) {
        return result;
    }
    bool fromExternal = false;
    if (Failed(result = ReadPartForSegment(index, current, fromExternal))) {
        return result;
    }
    if (fromExternal) {
        // The part was read from the external store, which is not changed until saving. Identifier
        // 0 makes StoreCurrentPart add a local copy, journaled as the replacement of m_replaced.
        m_origin = eReplace;
        m_replaced = current.GetID();
        current.SetID(0);
    } else {
        // A part read from the local manager keeps its local identifier, so storing it again
        // updates that object and needs no new journal entry.
        m_origin = eAppend;
        m_replaced = -1;
    }
    return S_OK;
}

// Writes the part in memory to the local manager if it changed. Identifier 0 means it has no local
// object yet: it is added and, on a path with an external store, journaled. Otherwise the existing
// object is updated. The change mark is cleared only on success, so a failed store can be
// repeated.
int32_t PathDataC::StoreCurrentPart()
{
    if (!current.IsDirty()) {
        return S_FALSE;
    }
    int32_t result = S_OK;
    if (current.GetID() != 0) {
        result = local.UpdatePart(current);
    } else {
        // Kept across AddPart, because the journal entry and later lookups need the index within
        // the whole path.
        const uint32_t first = current.GetFirstSegmentIndex();
        result = local.AddPart(current);
        current.SetFirstSegmentIndex(first);
        if (Succeeded(result) && m_external) {
            // A slot left for the replacing part (after emptying the path)
            // takes it; otherwise the part gets an entry of its own.
            auto slot = std::find_if(m_journal.begin(), m_journal.end(), [this](const _PARTCHANGE& entry) {
                // Matches the entry that Reset leaves with localId 0. Filling it avoids two
                // entries that replace the same external part.
                return m_origin == eReplace && entry.localId == 0 && entry.externalId == m_replaced &&
                       entry.state == eReplace;
            });
            if (slot != m_journal.end()) {
                slot->localId = current.GetID();
                slot->firstIndex = first;
                SortJournal();
            } else {
                AddJournalEntry(_PARTCHANGE{first, current.GetID(), m_replaced, m_origin});
            }
        }
    }
    if (Succeeded(result)) {
        current.SetDirty(false);
    }
    return result;
}

// Finds the part holding `index` and fills in its identifier and its first index within the path.
// Changes in the part in memory must be stored beforehand if another part is wanted. On failure
// fromExternal is false.
int32_t PathDataC::ReadPartForSegment(uint32_t index, SegmentsPartC& part, bool& fromExternal)
{
    fromExternal = false;
    const uint32_t first = current.GetFirstSegmentIndex();
    if (index >= first && index < first + current.GetSegmentCount()) {
        if (&part != &current) {
            part = current;
        }
        // For the part in memory the flag tells that it stands for an external part, even if a
        // local copy has been stored since.
        fromExternal = m_replaced > 0;
        return S_OK;
    }
    // Without an external store there is no journal, and the order of the local manager is the
    // order of the path.
    if (!m_external) {
        return local.GetPartBySegmentIndex(index, part);
    }
    // Journaled parts are taken where their first index comes; between them
    // the external parts in order, less those replaced or removed.
    size_t i = 0;
    // Here `i` walks the journal, `j` the external parts, and `s` is the path index where the next
    // part starts. Take external parts of 3, 4 and 2 segments, the second replaced by a local part
    // of 5 at index 3. For index 9 the walk takes the first part (s becomes 3), then the
    // replacement (s becomes 8, j becomes 2), then the third external part, which covers 8 and 9.
    uint32_t j = 0;
    uint32_t s = 0;
    const uint32_t externalCount = m_external->GetPartCount();
    SegmentsPartManagerC::_PARTINFO info;
    bool found = false;
    while (i < m_journal.size() || j < externalCount) {
        if (i < m_journal.size() && m_journal[i].state == eRemove) {
            ++i;
            continue;
        }
        // Tested before the external parts, so that a replacement is taken in place of the part it
        // stands for. The match is exact, which is why every insertion and removal must shift the
        // later entries.
        if (i < m_journal.size() && m_journal[i].firstIndex == s) {
            if (Failed(local.GetPartInfoByPartID(m_journal[i].localId, info))) {
                break;
            }
            if (m_journal[i].state == eReplace) {
                SegmentsPartManagerC::_PARTINFO replaced;
                if (Failed(m_external->GetPartInfoByPartID(m_journal[i].externalId, replaced))) {
                    break;
                }
                // Continues after the replaced part; the maximum keeps the walk from going back to
                // external parts already passed.
                j = std::max(j, replaced.index + 1);
            }
            ++i;
            fromExternal = false;
        } else if (j < externalCount) {
            if (Failed(m_external->GetPartInfo(j, info))) {
                break;
            }
            ++j;
            if (IsRemoved(info.id)) {
                continue;
            }
            fromExternal = true;
        } else {
            break;
        }
        if (index >= s && index < s + info.count) {
            found = true;
            break;
        }
        s += info.count;
    }
    if (!found) {
        fromExternal = false;
        return E_FAIL;
    }
    SegmentsPartManagerC* manager = fromExternal ? m_external.Get() : &local;
    if (Failed(manager->GetPart(info.index, part))) {
        return E_FAIL;
    }
    part.SetID(info.id);
    // The index counted over the merged list, which can differ from the part's index in its own
    // manager when other parts grew or shrank.
    part.SetFirstSegmentIndex(s);
    return S_OK;
}

// Carries out one journal entry on `target`. A replacement without segments becomes a removal, so
// no empty part takes the place of the old one. ePlaceOnSave is not accepted: ApplyJournal turns
// it into an insertion or an append first.
int32_t PathDataC::ApplyPartChange(SegmentsPartManagerC* target, int32_t externalId, int32_t state,
                                   SegmentsPartC& part)
{
    if (target == nullptr) {
        return E_POINTER;
    }
    if (state == eReplace && part.GetSegmentCount() == 0) {
        state = eRemove;
    }
    const int32_t id = part.GetID();
    const uint32_t first = part.GetFirstSegmentIndex();
    int32_t result = S_OK;
    switch (state) {
    case eAppend:
        return target->AddPart(part);
    case eInsertBefore: {
        SegmentsPartManagerC::_PARTINFO info;
        if (Failed(result = target->GetPartInfoByPartID(externalId, info))) {
            return result;
        }
        result = target->InsertPart(part, info.index);
        break;
    }
    case eReplace:
        // UpdatePart finds the object to overwrite by the part's own identifier, so the part takes
        // the external one for the call. The local identifier and first index are put back at the
        // end.
        part.SetID(externalId);
        result = target->UpdatePart(part);
        break;
    case eRemove:
        return target->RemovePartByID(externalId);
    default:
        return E_UNEXPECTED;
    }
    part.SetID(id);
    part.SetFirstSegmentIndex(first);
    return result;
}

// Empties the path without touching the external store: its parts are marked for removal, except
// one that is kept as the slot for the part in memory. With external parts 1, 2 and 3, where 2 was
// replaced at index 3 by local part 9, the journal becomes: replace 1, remove 3, remove 2. Local
// part 9 is deleted, and the next segments added go to the part that replaces 1.
int32_t PathDataC::Reset()
{
    // The current part is marked changed, so that saving empties the part
    // it stands for even when nothing is added again.
    if (Failed(current.RemoveAllSegments())) {
        return E_FAIL;
    }
    m_origin = eAppend;
    m_replaced = -1;
    if (m_external) {
        SegmentsPartManagerC::_PARTINFO info;
        for (uint32_t j = 0; j < m_external->GetPartCount(); ++j) {
            if (Failed(m_external->GetPartInfo(j, info))) {
                continue;
            }
            auto named = std::find_if(m_journal.begin(), m_journal.end(),
                                      [&info](const _PARTCHANGE& entry) { return entry.externalId == info.id; });
            if (named != m_journal.end()) {
                named->state = eRemove;
            } else {
                AddJournalEntry(_PARTCHANGE{0, 0, info.id, eRemove});
            }
        }
        std::vector<_PARTCHANGE> kept;
        bool slotTaken = false;
        for (_PARTCHANGE entry : m_journal) {
            // Positive identifiers name external parts; entries for purely local parts carry 0 or
            // -1. The first external entry becomes the slot, and `current` takes over its local
            // object if it has one.
            if (!slotTaken && entry.externalId > 0) {
                slotTaken = true;
                entry.state = eReplace;
                entry.firstIndex = 0;
                m_origin = eReplace;
                m_replaced = entry.externalId;
                current.SetID(entry.localId);
                kept.push_back(entry);
                continue;
            }
            if (entry.localId != 0) {
                (void)local.RemovePartByID(entry.localId);  // one left behind only takes swap room
                entry.localId = 0;
            }
            // Parts that were only local are gone; external ones are removed on saving.
            if (entry.externalId > 0) {
                kept.push_back(entry);
            }
        }
        m_journal = kept;
    } else {
        m_journal.clear();
        if (Failed(local.RemoveAllParts())) {
            return E_FAIL;
        }
    }
    current.SetDirty(true);
    from.SetEmpty();
    to.SetEmpty();
    envelope.SetEmpty();
    count = 0;
    length = 0.0;
    changed = true;
    return S_OK;
}

// Adds to the last part and opens a new one when that is full. A part starting at 40 with 25
// segments is stored, and the new part starts at 65. If the segment does not fit even an empty
// part, GMP_E_PART_FULL is returned. The caller raises `count`, on which the next call relies to
// find the last part.
int32_t PathDataC::Append(const SegmentC& segment)
{
    if (count != 0 && Failed(SelectPartForSegment(count - 1))) {
        return E_FAIL;
    }
    int32_t result = current.AddSegment(segment);
    if (result == GMP_E_PART_FULL && current.GetSegmentCount() != 0) {
        const uint32_t next = current.GetFirstSegmentIndex() + current.GetSegmentCount();
        if (Failed(StoreCurrentPart())) {
            return E_FAIL;
        }
        m_origin = eAppend;
        m_replaced = -1;
        current.Clear();
        current.SetFirstSegmentIndex(next);
        result = current.AddSegment(segment);
    }
    return result;
}

// Shared by Insert and Update. `index` must belong to an existing segment, so adding at the end
// goes through Append. If the part overflows, the segments moved out become a part of their own
// directly behind it.
int32_t PathDataC::Edit(bool insert, const SegmentC& segment, uint32_t index, double& lengthChange)
{
    lengthChange = 0.0;
    if (Failed(SelectPartForSegment(index))) {
        return E_FAIL;
    }
    const double lengthBefore = current.GetLength();
    // A part emptied or overflowed keeps its place in the list.
    const int32_t id = current.GetID();
    const uint32_t first = current.GetFirstSegmentIndex();
    SegmentsPartC overflow(local.GetMaxPartSize());
    bool moved = false;
    const int32_t result = insert ? current.InsertSegment(segment, index, overflow, moved)
                                  : current.UpdateSegment(index, segment, overflow, moved);
    current.SetID(id);
    current.SetFirstSegmentIndex(first);
    if (Failed(result)) {
        return E_FAIL;
    }
    // Stored now because the overflow is placed relative to this part's position in the local
    // manager, which a part read from the external store does not have yet.
    if (moved && Failed(StoreCurrentPart())) {
        return E_FAIL;
    }
    if (insert && m_external) {
        // Done before the overflow is journaled, whose index is already final and must not be
        // shifted.
        ShiftJournal(first, 1);
    }
    // Both halves count. If a part of length 10 gains a segment of length 2 and splits into 7 and
    // 5, the change is 7 + 5 - 10 = 2.
    lengthChange = current.GetLength() + (moved ? overflow.GetLength() : 0.0) - lengthBefore;
    if (!moved) {
        return S_OK;
    }
    const uint32_t overflowFirst = first + current.GetSegmentCount();
    SegmentsPartManagerC::_PARTINFO info;
    if (Failed(local.GetPartInfoByPartID(current.GetID(), info))) {
        return E_FAIL;
    }
    // The place in the local manager matters for a path without an external store, where lookups
    // follow that order. With one, the journal entry below fixes the place.
    const int32_t stored = info.index + 1 == local.GetPartCount() ? local.AddPart(overflow)
                                                                    : local.InsertPart(overflow, info.index + 1);
    if (Failed(stored)) {
        return E_FAIL;
    }
    overflow.SetFirstSegmentIndex(overflowFirst);
    if (m_external) {
        AddJournalEntry(_PARTCHANGE{overflowFirst, overflow.GetID(), 0, ePlaceOnSave});
    }
    return S_OK;
}

int32_t PathDataC::Insert(const SegmentC& segment, uint32_t index, double& lengthChange)
{
    return Edit(true, segment, index, lengthChange);
}

int32_t PathDataC::Update(uint32_t index, const SegmentC& segment, double& lengthChange)
{
    return Edit(false, segment, index, lengthChange);
}

// Takes one segment out of its part. A part that becomes empty is not dropped here: it keeps its
// place, and if it replaces an external part, saving removes that part.
int32_t PathDataC::Remove(uint32_t index, double& lengthChange, bool& envelopeChanged)
{
    lengthChange = 0.0;
    envelopeChanged = false;
    if (Failed(SelectPartForSegment(index))) {
        return E_FAIL;
    }
    const double lengthBefore = current.GetLength();
    EnvelopeC envelopeBefore;
    (void)current.GetEnvelope(envelopeBefore);  // an empty part has none: it stays empty
    const int32_t id = current.GetID();
    const uint32_t first = current.GetFirstSegmentIndex();
    const int32_t result = current.RemoveSegments(index, 1);
    current.SetID(id);
    current.SetFirstSegmentIndex(first);
    if (Failed(result)) {
        return E_FAIL;
    }
    if (m_external) {
        ShiftJournal(first, -1);
    }
    lengthChange = current.GetLength() - lengthBefore;
    EnvelopeC envelopeAfter;
    (void)current.GetEnvelope(envelopeAfter);  // an empty part has none: it stays empty
    // An envelope can be widened by a union but not narrowed, so the caller needs to know whether
    // the part's extent changed.
    envelopeChanged = !(envelopeAfter == envelopeBefore);
    return S_OK;
}

int32_t PathDataC::GetStreamSizeForSegments(uint32_t& size)
{
    // Parts are counted as SaveSegments writes them, the current one as stored.
    size = 4;
    if (Failed(StoreCurrentPart())) {
        return E_FAIL;
    }
    // Adds a 4-byte size field for each part to the 4 bytes of the part count: parts of 100 and 40
    // bytes give 4 + 104 + 44 = 152.
    for (uint32_t index = 0; index < count;) {
        SegmentsPartC part;
        bool fromExternal = false;
        const int32_t result = ReadPartForSegment(index, part, fromExternal);
        if (Failed(result)) {
            return result;
        }
        size += 4 + part.GetSize();
        // Advances by at least one, so that a part without segments cannot keep the loop at the
        // same index.
        index += std::max(1u, part.GetSegmentCount());
    }
    return S_OK;
}

int32_t PathDataC::SaveSegments(StreamC& stream)
{
    int32_t result = StoreCurrentPart();
    if (Failed(result)) {
        return result;
    }
    // The number of parts is known only after the walk, so a zero is written first and overwritten
    // at the end. The stream must therefore be able to seek back; it is finally left behind the
    // last part.
    const int64_t start = StreamOffset(stream);
    if (Failed(result = WriteU32(stream, 0))) {
        return result;
    }
    uint32_t parts = 0;
    for (uint32_t index = 0; index < count; ++parts) {
        SegmentsPartC part;
        bool fromExternal = false;
        if (Failed(result = ReadPartForSegment(index, part, fromExternal))) {
            return result;
        }
        std::vector<uint8_t> bytes(part.GetSize());
        part.Seek(0, StreamC::eSeekBegin);
        if (Failed(result = part.Read(bytes.data(), uint32_t(bytes.size()))) ||
            Failed(result = WriteU32(stream, uint32_t(bytes.size()))) ||
            Failed(result = stream.Write(bytes.data(), uint32_t(bytes.size())))) {
            return result;
        }
        index += std::max(1u, part.GetSegmentCount());
    }
    const int64_t end = StreamOffset(stream);
    if (start < 0 || end < 0 || stream.Seek(int32_t(start), StreamC::eSeekBegin) == nullptr ||
        Failed(result = WriteU32(stream, parts))) {
        return Failed(result) ? result : E_FAIL;
    }
    stream.Seek(int32_t(end), StreamC::eSeekBegin);
    return S_OK;
}

// Replaces the contents by the parts in the stream, read as a part count followed by a size and
// the bytes of each part. The first part goes into the one Reset left in memory, so on a path with
// an external store it takes the slot kept there. Each later part is appended: after parts of 3
// and 4 segments, a third starts at 7.
int32_t PathDataC::LoadSegments(StreamC& stream)
{
    uint32_t parts = 0;
    int32_t result = Reset();
    if (Failed(result) || Failed(result = ReadU32(stream, parts))) {
        return result;
    }
    envelope.SetEmpty();
    for (uint32_t k = 0; k < parts; ++k) {
        uint32_t size = 0;
        if (Failed(result = ReadU32(stream, size))) {
            return result;
        }
        if (k != 0) {
            if (Failed(result = StoreCurrentPart())) {
                return result;
            }
            current.Clear();
            current.SetFirstSegmentIndex(count);
            m_origin = eAppend;
            m_replaced = -1;
        }
        std::vector<uint8_t> bytes(size);
        if (Failed(result = stream.Read(bytes.data(), size))) {
            return result;
        }
        const uint32_t first = current.GetFirstSegmentIndex();
        current.Seek(0, StreamC::eSeekBegin);
        if (Failed(result = current.Write(bytes.data(), size))) {
            return result;
        }
        // The index is put back because Write replaces the contents of the part. The change mark
        // is needed as well, since StoreCurrentPart skips a part without it.
        current.SetFirstSegmentIndex(first);
        current.SetDirty(true);
        count += current.GetSegmentCount();
        length += current.GetLength();
        EnvelopeC partEnvelope;
        if (Succeeded(current.GetEnvelope(partEnvelope))) {
            if (envelope.IsEmpty()) {
                envelope = partEnvelope;
            } else {
                (void)partEnvelope.SetSpatialReference(envelope.GetSpatialReference());  // never null
                if (Failed(result = envelope.Union(partEnvelope))) {
                    return result;
                }
            }
        }
    }
    // Reset set this flag, but contents just loaded do not count as an edit.
    changed = false;
    // The last part read is still to be stored.
    return S_OK;
}

// Called once `target` holds all segments, so count, length, envelope and end points stay valid.
// The part in memory is cleared because its local object is gone; the next access reads from
// `target`.
int32_t PathDataC::Rebind(SegmentsPartManagerC* target)
{
    m_journal.clear();
    const int32_t removed = local.RemoveAllParts();
    if (Failed(removed)) {
        return removed;
    }
    current.Clear();
    m_origin = eAppend;
    m_replaced = -1;
    m_external = target;
    return S_OK;
}

// Replays the journal on the store in list order. Every entry but a removal needs its local part,
// so StoreCurrentPart must have filled the slot left by Reset. Example: part 7 was replaced and
// overflowed, and 8 follows it. After the replacement the anchor is 8, so the overflow is inserted
// before 8, and a second overflow also goes before 8, behind the first. If 7 was the last part,
// the anchor is 0 and both are appended.
int32_t PathDataC::ApplyJournal(SegmentsPartManagerC* target)
{
    // Where a part placed on saving goes: before this external part, or
    // appended when 0; until a part was placed, before the first one.
    bool placed = false;
    int32_t anchor = 0;
    for (_PARTCHANGE& entry : m_journal) {
        SegmentsPartC part;
        int32_t result = S_OK;
        if (entry.state != eRemove) {
            SegmentsPartManagerC::_PARTINFO info;
            if (Failed(result = local.GetPartInfoByPartID(entry.localId, info)) ||
                Failed(result = local.GetPart(info.index, part))) {
                return result;
            }
            part.SetFirstSegmentIndex(entry.firstIndex);
        }
        if (entry.state == ePlaceOnSave) {
            if (!placed) {
                SegmentsPartManagerC::_PARTINFO first;
                anchor = Succeeded(target->GetPartInfo(0, first)) ? first.id : 0;
            }
            entry.externalId = anchor;
            entry.state = anchor != 0 ? eInsertBefore : eAppend;
        }
        // ApplyPartChange turns an empty replacement into a removal in its own copy of the state,
        // so the case is noted here. The external part is then gone and cannot give the next
        // anchor.
        const bool emptied = entry.state == eReplace && part.GetSegmentCount() == 0;
        if (Failed(result = ApplyPartChange(target, entry.externalId, entry.state, part))) {
            return result;
        }
        if (entry.state == eAppend) {
            placed = true;
            anchor = 0;
        } else if (entry.state == eInsertBefore) {
            placed = true;
            anchor = entry.externalId;
        } else if (entry.state == eReplace && !emptied) {
            SegmentsPartManagerC::_PARTINFO info;
            SegmentsPartManagerC::_PARTINFO next;
            placed = true;
            anchor = Succeeded(target->GetPartInfoByPartID(entry.externalId, info)) &&
                             Succeeded(target->GetPartInfo(info.index + 1, next))
                         ? next.id
                         : 0;
        }
    }
    return S_OK;
}

// Saves into the store the path is bound to by applying the journal, or into a different, empty
// one by copying every part. In the second case the former store is not written to. Both end with
// the path bound to `target`.
int32_t PathDataC::SaveSegments(SegmentsPartManagerC* target)
{
    if (target == nullptr) {
        return E_FAIL;
    }
    const bool same = m_external && m_external->IsEqualObject(target);
    if (!same && target->GetPartCount() != 0) {
        return E_FAIL;
    }
    // Nothing to write, and the binding stays as it was. A path emptied after being bound to a
    // store with parts does not leave here, because its journal holds their removal.
    if (count == 0 && m_journal.empty() && !(same && current.IsDirty())) {
        return S_OK;
    }
    int32_t result = S_OK;
    if (same) {
        // The current part joins the journal first, so every part is
        // applied in list order.
        if (Failed(result = StoreCurrentPart()) || Failed(result = ApplyJournal(target))) {
            return result;
        }
    } else {
        if (Failed(result = StoreCurrentPart())) {
            return result;
        }
        for (uint32_t index = 0; index < count;) {
            SegmentsPartC part;
            bool fromExternal = false;
            if (Failed(ReadPartForSegment(index, part, fromExternal))) {
                return E_FAIL;
            }
            if (Failed(result = target->AddPart(part))) {
                return result;
            }
            index += std::max(1u, part.GetSegmentCount());
        }
    }
    return Rebind(target);
}

// Binds the path to a store and takes the totals from it; the segments themselves are read on
// demand. It is refused while local parts hold segments, which those totals would not include. A
// null manager only ends the binding and leaves the totals as they are.
int32_t PathDataC::SetSegmentsPartManager(SegmentsPartManagerC* manager)
{
    if (local.GetSegmentCount() != 0) {
        return E_FAIL;
    }
    m_external = manager;
    if (manager == nullptr) {
        return S_OK;
    }
    count = manager->GetSegmentCount();
    length = manager->GetLength();
    if (Failed(manager->GetEnvelope(envelope))) {
        envelope.SetEmpty();
    }
    return S_OK;
}

} // namespace GMP
