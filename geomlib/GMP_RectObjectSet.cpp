/*
 * Stores each quadtree rectangle once and keeps the leaf lists' references to it valid. A
 * reference names a data object and a directory slot; the slot's entry gives the rectangle's
 * current place in the packed list, so a removal can shift records without touching references.
 * Reads, updates and removals all go through Lookup and OpenRectObject. The list manager owns this
 * store, loads and saves it together with the lists in a fixed order, and adjusts the rectangles'
 * reference counts when a list is split.
 */
#include "GMP_RectObjectSet.h"

#include "GMP_StreamIO.h"

#include <bit>

namespace GMP {

namespace {

// An entry is four bytes, low byte first: 0 marks a free slot, otherwise it is the list position
// plus 1. Bytes 01 02 00 00 give 513, hence position 512. Reading single bytes needs no alignment
// of the buffer.
uint32_t GetEntry(const uint8_t* directory, uint32_t slot)
{
    const uint8_t* at = directory + 4 * static_cast<std::size_t>(slot);
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

void SetEntry(uint8_t* directory, uint32_t slot, uint32_t value)
{
    uint8_t* at = directory + 4 * static_cast<std::size_t>(slot);
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

constexpr int16_t kRectDataVersion = 2;

} // namespace

// Rectangle store ---------------------------------------------------------------

RectObjectDataMgrC::RectObjectDataMgrC(DataFileC* file, int32_t id)
    : DataObjectMgrC(file, id),
      m_rectsPerObject((DataFileC::GetMaxObjectSize() - RecordListViewC::kHeaderSize) / (QuadTreeRectC::Size() + 4))
{
}

RectObjectDataMgrC::~RectObjectDataMgrC() = default;

// UpdateRect marks only the data object it changes, so the manager's own flag alone would miss a
// replaced rectangle.
bool RectObjectDataMgrC::IsDirty() const
{
    return DataObjectMgrC::IsDirty() || AnyCachedDirty();
}

int32_t RectObjectDataMgrC::WriteHeader()
{
    int32_t rc = WriteI16(Record(), kRectDataVersion);
    if (rc == S_OK) {
        rc = WriteI32(Record(), m_currentObject);
    }
    if (rc == S_OK) {
        rc = WriteU32(Record(), m_rectCount);
    }
    if (rc == S_OK) {
        rc = WriteU32(Record(), m_rectsPerObject);
    }
    if (rc != S_OK) {
        return rc;
    }
    return DataObjectMgrC::WriteHeader();
}

// The stored m_rectsPerObject replaces the figure worked out in the constructor, because existing
// objects must be opened with the directory and list sizes they were written with.
int32_t RectObjectDataMgrC::ReadHeader()
{
    int16_t version = 0;
    int32_t rc = ReadI16(Record(), version);
    if (rc != S_OK) {
        return rc;
    }
    if (version != kRectDataVersion) {
        return E_FAIL;
    }
    rc = ReadI32(Record(), m_currentObject);
    if (rc == S_OK) {
        rc = ReadU32(Record(), m_rectCount);
    }
    if (rc == S_OK) {
        rc = ReadU32(Record(), m_rectsPerObject);
    }
    if (rc != S_OK) {
        return rc;
    }
    return DataObjectMgrC::ReadHeader();
}

// Fills out with pointers into the object's own buffer, so they hold only while that buffer stays
// in place. An id below 1, such as the -1 of a manager without a current object, fails at once.
int32_t RectObjectDataMgrC::OpenRectObject(int32_t id, RectObjectT& out)
{
    DataObjectC* object = id >= 1 ? GetObject(id) : nullptr;
    if (object == nullptr) {
        return E_FAIL;
    }
    // The layout must be the one this manager writes: a damaged size or
    // list header would let the directory or the list reach past the data.
    const uint64_t expected =
        uint64_t(DirectorySize()) + RecordListViewC::kHeaderSize + uint64_t(QuadTreeRectC::Size()) * m_rectsPerObject;
    auto* buffer = static_cast<uint8_t*>(object->Seek(0, StreamC::eSeekBegin));
    if (buffer == nullptr || object->GetSize() != expected) {
        return E_FAIL;
    }
    out.object = object;
    out.directory = buffer;
    out.list.Attach(buffer + DirectorySize());
    const RecordListViewC::HeaderT& header = out.list.GetHeader();
    // A count above the capacity would also make GetFreeCount wrap round to a huge number and let
    // AddRect append past the list.
    if (header.recordSize != QuadTreeRectC::Size() || header.capacity != m_rectsPerObject ||
        header.count > header.capacity) {
        return E_FAIL;
    }
    return S_OK;
}

int32_t RectObjectDataMgrC::CreateRectObject(RectObjectT& out)
{
    DataObjectC fresh(GetDataFile(), 0);
    const uint32_t size = DirectorySize() + RecordListViewC::kHeaderSize + QuadTreeRectC::Size() * m_rectsPerObject;
    if (size > DataFileC::GetMaxObjectSize()) {
        return E_FAIL;
    }
    // Writing zeros sizes the object and clears the directory.
    std::vector<uint8_t> zeros(size, 0);
    if (Failed(fresh.Write(zeros.data(), size)) ||
        Failed(RecordListViewC::PackHeader(static_cast<uint8_t*>(fresh.Seek(int32_t(DirectorySize()), StreamC::eSeekBegin)),
                                           {1, 0, QuadTreeRectC::Size(), m_rectsPerObject}))) {
        return E_FAIL;
    }
    const int32_t rc = AddObject(fresh);
    if (Failed(rc)) {
        return rc;
    }
    m_currentObject = fresh.GetID();
    SetDirty(true);
    // Opened again by id because fresh ends with this call, while the pointers in out have to
    // outlast it.
    return OpenRectObject(m_currentObject, out);
}

// Only the current object is tried before a new one is made; room in older objects is not looked
// for. The slot returned in out stays the same until the rectangle is removed.
int32_t RectObjectDataMgrC::AddRect(const QuadTreeRectC* rect, _ITEMID& out)
{
    if (rect == nullptr) {
        return E_POINTER;
    }
    RectObjectT target;
    if (m_currentObject < 1 || Failed(OpenRectObject(m_currentObject, target)) || target.list.GetFreeCount() == 0) {
        const int32_t rc = CreateRectObject(target);
        if (Failed(rc)) {
            return rc;
        }
    }
    if (Failed(target.list.AppendRecord(*rect))) {
        return E_FAIL;
    }
    const uint32_t position = target.list.GetCount() - 1;
    // The slot equal to the record's position is tried first. After slots 0, 1 and 2 are filled
    // and slot 0 is removed, slots 1 and 2 hold entries 1 and 2; the next record gets position 2,
    // finds slot 2 taken, and the search gives it slot 0 with entry 3.
    uint32_t slot = position;
    if (GetEntry(target.directory, slot) != 0) {
        slot = 0;
        while (slot < m_rectsPerObject && GetEntry(target.directory, slot) != 0) {
            ++slot;
        }
        if (slot == m_rectsPerObject) {
            // Undo the append: the directory has no room for it.
            target.list.SetCount(position);
            return E_FAIL;
        }
    }
    SetEntry(target.directory, slot, position + 1);
    out = _ITEMID(m_currentObject, static_cast<int32_t>(slot));
    ++m_rectCount;
    target.object->SetDirty(true);
    SetDirty(true);
    return S_OK;
}

// A slot number outside the directory gives E_INVALIDARG, while an object that cannot be opened or
// a free slot gives E_FAIL; position is set only on success.
int32_t RectObjectDataMgrC::Lookup(const _ITEMID& ref, RectObjectT& out, uint32_t& position)
{
    if (Failed(OpenRectObject(ref.GetObjectID(), out))) {
        return E_FAIL;
    }
    if (ref.GetItemNumber() < 0 || static_cast<uint32_t>(ref.GetItemNumber()) >= m_rectsPerObject) {
        return E_INVALIDARG;
    }
    const uint32_t entry = GetEntry(out.directory, static_cast<uint32_t>(ref.GetItemNumber()));
    if (entry == 0) {
        return E_FAIL;
    }
    position = entry - 1;
    return S_OK;
}

int32_t RectObjectDataMgrC::ReadRect(const _ITEMID& ref, QuadTreeRectC* rect)
{
    RectObjectT target;
    uint32_t position = 0;
    const int32_t rc = Lookup(ref, target, position);
    if (Failed(rc)) {
        return rc;
    }
    return rect != nullptr ? target.list.GetRecord(position, *rect) : E_POINTER;
}

int32_t RectObjectDataMgrC::UpdateRect(const _ITEMID& ref, const QuadTreeRectC* rect)
{
    RectObjectT target;
    uint32_t position = 0;
    const int32_t rc = Lookup(ref, target, position);
    if (Failed(rc)) {
        return rc;
    }
    if (rect == nullptr || Failed(target.list.SetRecord(position, *rect))) {
        return E_FAIL;
    }
    target.object->SetDirty(true);
    return S_OK;
}

int32_t RectObjectDataMgrC::RemoveRect(const _ITEMID& ref)
{
    RectObjectT target;
    uint32_t position = 0;
    const int32_t rc = Lookup(ref, target, position);
    if (Failed(rc)) {
        return rc;
    }
    if (Failed(target.list.RemoveRecords(position, 1))) {
        return E_FAIL;
    }
    SetEntry(target.directory, static_cast<uint32_t>(ref.GetItemNumber()), 0);
    // Records behind the removed one move down by one, and their entries must follow. With entries
    // 1, 2, 3 in slots 0 to 2, removing slot 0 leaves 0, 1, 2; without this step slot 1 would name
    // the rectangle of slot 2.
    for (uint32_t slot = 0; slot < m_rectsPerObject; ++slot) {
        const uint32_t entry = GetEntry(target.directory, slot);
        if (entry > position + 1) {
            SetEntry(target.directory, slot, entry - 1);
        }
    }
    --m_rectCount;
    target.object->SetDirty(true);
    SetDirty(true);
    return S_OK;
}

int32_t RectObjectDataMgrC::GetRefCount(const _ITEMID& ref)
{
    QuadTreeRectC rect;
    if (Failed(ReadRect(ref, &rect))) {
        return E_FAIL;
    }
    return static_cast<int32_t>(rect.GetRefCount());
}

int32_t RectObjectDataMgrC::SetRefCount(const _ITEMID& ref, uint32_t count)
{
    QuadTreeRectC rect;
    if (Failed(ReadRect(ref, &rect))) {
        return E_FAIL;
    }
    rect.SetRefCount(count);
    return UpdateRect(ref, &rect);
}

int32_t RectObjectDataMgrC::RemoveAllObjects()
{
    const int32_t rc = DataObjectMgrC::RemoveAllObjects();
    if (Failed(rc)) {
        return rc;
    }
    m_rectCount = 0;
    // Without a current object the next AddRect starts a fresh one instead of opening a removed
    // id.
    m_currentObject = -1;
    return S_OK;
}

// Reference list handle -----------------------------------------------------------

RectListHandleC::RectListHandleC(RectObjectSetMgrC* owner, const _ITEMID& id) : ListHandleC(owner, id)
{
    m_rects = owner != nullptr ? &owner->GetRectDataMgr() : nullptr;
}

void RectListHandleC::SetOwner(RectObjectSetMgrC* owner)
{
    ListHandleC::SetOwner(owner);
    m_rects = owner != nullptr ? &owner->GetRectDataMgr() : nullptr;
}

// The guard binds the list, GetItem reads the reference, and the rectangle store resolves it. A
// handle without an owner has no store and fails.
int32_t RectListHandleC::GetRect(uint32_t index, QuadTreeRectC* rect)
{
    ListBindGuardC<RectListHandleC> guard(this);
    if (!guard.IsOk() || m_rects == nullptr) {
        return E_FAIL;
    }
    _ITEMID ref;
    if (Failed(GetItem(index, &ref))) {
        return E_FAIL;
    }
    return m_rects->ReadRect(ref, rect);
}

// Reference list manager --------------------------------------------------------------

RectObjectSetMgrC::RectObjectSetMgrC(DataFileC* file, int32_t id) : ListSetMgrC(file, id), m_rects(file, id) {}

RectObjectSetMgrC::~RectObjectSetMgrC() = default;

int32_t RectObjectSetMgrC::SetDataFile(DataFileC* file)
{
    const int32_t result = m_rects.SetDataFile(file);
    if (Failed(result)) {
        return result;
    }
    return ListSetMgrC::SetDataFile(file);
}

// ReadKindFields gives m_rects its id from the list manager's record, so that record has to be
// read before the store can load.
int32_t RectObjectSetMgrC::Load(int32_t id, DataFileC* file)
{
    if (Failed(ListSetMgrC::Load(id, file))) {
        return E_FAIL;
    }
    return m_rects.Load(0, file);
}

// The store goes first so that WriteKindFields writes the id it has once stored.
int32_t RectObjectSetMgrC::Store(DataFileC* file, int32_t* id)
{
    if (Failed(m_rects.Store(file, nullptr))) {
        return E_FAIL;
    }
    return ListSetMgrC::Store(file, id);
}

int32_t RectObjectSetMgrC::CollectRecords(std::vector<int32_t>& ids)
{
    int32_t rc = m_rects.CollectRecords(ids);
    if (Succeeded(rc)) {
        rc = ListSetMgrC::CollectRecords(ids);
    }
    return rc;
}

bool RectObjectSetMgrC::IsDirty() const
{
    return ListSetMgrC::IsDirty() || m_rects.IsDirty();
}

int32_t RectObjectSetMgrC::WriteKindFields()
{
    return WriteI32(Record(), m_rects.GetID());
}

int32_t RectObjectSetMgrC::ReadKindFields()
{
    int32_t id = 0;
    const int32_t rc = ReadI32(Record(), id);
    if (rc == S_OK) {
        m_rects.SetID(id);
    }
    return rc;
}

// plan.reaches gets one bit for each quadrant reached: quadrants 0 and 3 give 1 + 8 = 9. The count
// is noted as it stands before the split, because SetReferenceCounts needs it both to work out the
// new count and to restore the old one.
int32_t RectObjectSetMgrC::PlanItem(const _ITEMID& item, double cx, double cy, SpreadT& plan)
{
    QuadTreeRectC rect;
    const int32_t rc = m_rects.ReadRect(item, &rect);
    if (Failed(rc)) {
        return rc;
    }
    bool reaches[4];
    rect.DetermineQuadrants(cx, cy, reaches);
    plan.reaches = 0;
    for (int quadrant = eUpperLeft; quadrant <= eLowerLeft; ++quadrant) {
        if (reaches[quadrant]) {
            plan.reaches |= static_cast<uint8_t>(1u << quadrant);
        }
    }
    plan.references = rect.GetRefCount();
    return S_OK;
}

// items and plan run in parallel. A rectangle counted 5 times that reaches three quadrants gets 5
// + 3 - 1 = 7; one that reaches a single quadrant keeps its count and is skipped. Going forward, a
// failure restores the items before it and is returned; with undo set, the loop goes on past
// failures and returns the first of them.
int32_t RectObjectSetMgrC::SetReferenceCounts(std::span<const _ITEMID> items, std::span<const SpreadT> plan, bool undo)
{
    int32_t result = S_OK;
    for (std::size_t k = 0; k < items.size(); ++k) {
        // The split list's reference is replaced by one in each list reached.
        const uint32_t copies = static_cast<uint32_t>(std::popcount(plan[k].reaches));
        if (copies == 1) {
            continue;
        }
        const uint32_t count = undo ? plan[k].references : plan[k].references + copies - 1;
        const int32_t rc = m_rects.SetRefCount(items[k], count);
        if (Failed(rc) && !undo) {
            (void)SetReferenceCounts(items.first(k), plan.first(k), true);
            return rc;
        }
        if (Failed(rc) && Succeeded(result)) {
            result = rc;
        }
    }
    return result;
}

} // namespace GMP
