/*
 * Keeps many fixed-capacity lists inside one data object and splits a full list into four by
 * quadrant. A caller's handle stores only an item identifier and an owner; each operation binds it
 * through the manager, which finds the collection, checks the slot and attaches the handle's view
 * to the list's bytes. Changes made through a handle mark the collection dirty, and the manager
 * reports itself dirty when a cached collection is. Bound memory belongs to a cached collection,
 * so identifiers are kept between operations and collections are looked up again after lists were
 * made.
 */
#include "GMP_ObjectSet.h"

#include "GMP_RectObjectSet.h"
#include "GMP_StreamIO.h"

#include <vector>

namespace GMP {

namespace {

// Used flag of a slot.
constexpr uint8_t kSlotFree = 0;
// GetListSlot compares only with kSlotFree, so a flag byte with another non-zero value counts as
// used too.
constexpr uint8_t kSlotUsed = 1;

} // namespace

// List collection ------------------------------------------------------------

template <class Traits>
ListSetCollectionC<Traits>::ListSetCollectionC(DataFileC* file, OwnerT* owner) : DataObjectC(file, 0), m_owner(owner)
{
}

// Starts without a file or identifier and leaves the copying to the assignment, so that m_slots is
// worked out in one place.
template <class Traits>
ListSetCollectionC<Traits>::ListSetCollectionC(const ListSetCollectionC& other) : DataObjectC(nullptr, 0)
{
    *this = other;
}

template <class Traits>
ListSetCollectionC<Traits>& ListSetCollectionC<Traits>::operator=(const ListSetCollectionC& other)
{
    if (this == &other) {
        return *this;
    }
    DataObjectC::operator=(other);
    m_changed = other.m_changed;
    m_version = other.m_version;
    m_usedLists = other.m_usedLists;
    m_itemsPerList = other.m_itemsPerList;
    m_owner = other.m_owner;
    // m_slots points into the object's own buffer, so the other object's pointer must not be taken
    // over. It is found again by seeking to the start of this stream, and the stream position is
    // put back afterwards.
    m_slots = nullptr;
    if (other.m_slots != nullptr) {
        const int32_t position = static_cast<int32_t>(StreamOffset(*this));
        m_slots = static_cast<uint8_t*>(Seek(0, eSeekBegin));
        Seek(position, eSeekBegin);
    }
    return *this;
}

template <class Traits>
ListSetCollectionC<Traits>::~ListSetCollectionC() = default;

// One flag byte, the list header and the items. The sum is built in 64 bits so that a huge item
// count read from a file cannot wrap to a small size. A slot larger than a data object is reported
// as the maximum plus one, which still fits the return type.
template <class Traits>
uint32_t ListSetCollectionC<Traits>::SlotSize(uint64_t itemsPerList)
{
    const uint64_t size = 1 + RecordListViewC::kHeaderSize + Traits::ItemT::Size() * itemsPerList;
    return size > DataFileC::GetMaxObjectSize() ? DataFileC::GetMaxObjectSize() + 1 : static_cast<uint32_t>(size);
}

// An oversized slot gives maximum / (maximum + 1) = 0 slots, and AllocateList refuses to work with
// that.
template <class Traits>
uint32_t ListSetCollectionC<Traits>::SlotCount(uint64_t itemsPerList)
{
    return DataFileC::GetMaxObjectSize() / SlotSize(itemsPerList);
}

template <class Traits>
uint8_t* ListSetCollectionC<Traits>::GetListSlot(uint32_t index) const
{
    if (m_slots == nullptr || index >= GetSlotCount()) {
        return nullptr;
    }
    // Slot 2, for example, starts at 10 + 2 * GetSlotSize() bytes from the start of the object,
    // behind the set header.
    uint8_t* slot = m_slots + kSetHeaderSize + static_cast<std::size_t>(index) * GetSlotSize();
    return *slot == kSlotFree ? nullptr : slot;
}

// Writes 2 + 4 + 4 bytes, which must stay equal to kSetHeaderSize because the first slot starts
// right behind them. It also sets the changed flag, so Store has to clear that flag after calling
// it.
template <class Traits>
int32_t ListSetCollectionC<Traits>::WriteSetHeader()
{
    if (Seek(0, eSeekBegin) == nullptr) {
        return E_FAIL;
    }
    int32_t rc = WriteI16(*this, m_version);
    if (rc == S_OK) {
        rc = WriteU32(*this, m_usedLists);
    }
    if (rc == S_OK) {
        rc = WriteU32(*this, m_itemsPerList);
    }
    if (rc == S_OK) {
        m_changed = true;
    }
    return rc;
}

// Creates the slots on first use and does nothing once they exist.
template <class Traits>
int32_t ListSetCollectionC<Traits>::PrepareBuffer()
{
    if (m_slots != nullptr) {
        return S_OK;
    }
    const uint32_t size = kSetHeaderSize + GetSlotCount() * GetSlotSize();
    auto* buffer = static_cast<uint8_t*>(SetNewSize(static_cast<int32_t>(size), eSeekBegin));
    if (buffer == nullptr) {
        return E_FAIL;
    }
    // Only the flags are set here. The rest of a slot gets its meaning when AllocateList packs a
    // list header into it.
    for (uint32_t i = 0; i < GetSlotCount(); ++i) {
        buffer[kSetHeaderSize + i * GetSlotSize()] = kSlotFree;
    }
    m_slots = buffer;
    m_version = 1;
    m_usedLists = 0;
    m_itemsPerList = kListCapacity;
    return WriteSetHeader();
}

template <class Traits>
int32_t ListSetCollectionC<Traits>::AllocateList(HandleT& handle)
{
    if (GetSlotCount() == 0 || GetFreeListCount() == 0 || Failed(PrepareBuffer())) {
        return E_FAIL;
    }
    uint32_t index = 0;
    uint8_t* slot = m_slots + kSetHeaderSize;
    // The index is tested before the flag is read, so the scan does not read a flag behind the
    // last slot.
    while (index < GetSlotCount() && *slot != kSlotFree) {
        ++index;
        slot += GetSlotSize();
    }
    if (index == GetSlotCount()) {
        return E_FAIL;
    }
    // The header is packed before the flag is set, so a failure here leaves the slot free and the
    // count unchanged.
    if (Failed(RecordListViewC::PackHeader(slot + 1, {1, 0, Traits::ItemT::Size(), m_itemsPerList}))) {
        return E_FAIL;
    }
    *slot = kSlotUsed;
    m_changed = true;
    ++m_usedLists;
    // The handle is named by the collection's identifier, so a collection without one must be
    // stored before the handle is filled. Flag and count are already set at this point and are
    // therefore part of what is stored.
    if (GetID() == 0 && Failed(Store(nullptr, nullptr))) {
        return E_FAIL;
    }
    handle.SetItemID(_ITEMID(GetID(), static_cast<int32_t>(index)));
    handle.SetOwner(m_owner);
    return S_OK;
}

template <class Traits>
int32_t ListSetCollectionC<Traits>::AttachList(const _ITEMID& id, HandleT* handle)
{
    if (handle == nullptr || id.GetObjectID() != GetID() || id.GetItemNumber() < 0 ||
        GetListSlot(static_cast<uint32_t>(id.GetItemNumber())) == nullptr) {
        return E_FAIL;
    }
    handle->SetItemID(id);
    handle->SetOwner(m_owner);
    return S_OK;
}

// Clears the flag only; the old list bytes stay until the slot is allocated again. The test for a
// zero count keeps m_usedLists from wrapping below zero.
template <class Traits>
int32_t ListSetCollectionC<Traits>::FreeList(const _ITEMID& id)
{
    if (id.GetObjectID() != GetID() || id.GetItemNumber() < 0) {
        return E_FAIL;
    }
    uint8_t* slot = GetListSlot(static_cast<uint32_t>(id.GetItemNumber()));
    if (slot == nullptr || m_usedLists == 0) {
        return E_FAIL;
    }
    *slot = kSlotFree;
    --m_usedLists;
    m_changed = true;
    return S_OK;
}

template <class Traits>
int32_t ListSetCollectionC<Traits>::Store(DataFileC* file, int32_t* id)
{
    // The header in the buffer is brought up to date first, since AllocateList and FreeList change
    // only the member count.
    int32_t rc = WriteSetHeader();
    if (rc != S_OK) {
        return rc;
    }
    rc = DataObjectC::Store(file, id);
    if (Failed(rc)) {
        return rc;
    }
    Seek(0, eSeekEnd);
    m_changed = false;
    return S_OK;
}

template <class Traits>
int32_t ListSetCollectionC<Traits>::Load(int32_t id, DataFileC* file)
{
    // Dropped before the base class loads, so that a failed load leaves no pointer into the former
    // buffer.
    m_slots = nullptr;
    if (Failed(DataObjectC::Load(id, file)) || GetSize() == 0 || Seek(0, eSeekBegin) == nullptr) {
        return E_FAIL;
    }
    int32_t rc = ReadI16(*this, m_version);
    if (rc != S_OK) {
        return rc;
    }
    if (m_version != 1) {
        return E_FAIL;
    }
    rc = ReadU32(*this, m_usedLists);
    if (rc == S_OK) {
        rc = ReadU32(*this, m_itemsPerList);
    }
    if (rc != S_OK) {
        return rc;
    }
    // A damaged count of used lists would make the free count wrap.
    if (GetSize() != kSetHeaderSize + uint64_t(GetSlotCount()) * GetSlotSize() || m_usedLists > GetSlotCount()) {
        return E_FAIL;
    }
    // m_slots is set last: until the header has passed the checks, GetListSlot returns null for
    // every index.
    m_changed = false;
    m_slots = static_cast<uint8_t*>(Seek(0, eSeekBegin));
    return S_OK;
}

template <class Traits>
int32_t ListSetCollectionC<Traits>::Clear()
{
    if (Failed(DataObjectC::Clear())) {
        return E_FAIL;
    }
    m_slots = nullptr;
    m_changed = false;
    m_version = 1;
    m_usedLists = 0;
    m_itemsPerList = kListCapacity;
    return S_OK;
}

// List handle ----------------------------------------------------------------

template <class Traits>
bool ListHandleC<Traits>::Bind()
{
    // BindList finds the list by the handle's identifier and calls Attach on this same handle.
    return m_owner != nullptr && Succeeded(m_owner->BindList(Self()));
}

// Passing false resets the view only. The collection keeps its flag, because other lists in it may
// have changed.
template <class Traits>
void ListHandleC<Traits>::MarkChanged(bool changed)
{
    m_view.SetModified(changed);
    if (m_set != nullptr && changed) {
        m_set->SetDirty(true);
    }
}

template <class Traits>
uint32_t ListHandleC<Traits>::GetCapacity()
{
    ListBindGuardC<HandleT> guard(Self());
    return guard.IsOk() ? m_view.GetCapacity() : 0;
}

// Zero also stands for a list that could not be bound, so it does not prove that the list is
// empty.
template <class Traits>
uint32_t ListHandleC<Traits>::GetCount()
{
    ListBindGuardC<HandleT> guard(Self());
    return guard.IsOk() ? m_view.GetCount() : 0;
}

template <class Traits>
int32_t ListHandleC<Traits>::GetItem(uint32_t index, ItemT* item)
{
    ListBindGuardC<HandleT> guard(Self());
    if (!guard.IsOk() || item == nullptr) {
        return E_FAIL;
    }
    return m_view.GetRecord(index, *item);
}

template <class Traits>
int32_t ListHandleC<Traits>::AddItem(const ItemT* item)
{
    ListBindGuardC<HandleT> guard(Self());
    if (!guard.IsOk() || item == nullptr) {
        return E_FAIL;
    }
    const int32_t rc = m_view.AppendRecord(*item);
    if (Succeeded(rc)) {
        MarkChanged(true);
    }
    return rc;
}

template <class Traits>
int32_t ListHandleC<Traits>::SetItem(uint32_t index, const ItemT* item)
{
    ListBindGuardC<HandleT> guard(Self());
    if (!guard.IsOk() || item == nullptr) {
        return E_FAIL;
    }
    const int32_t rc = m_view.SetRecord(index, *item);
    if (Succeeded(rc)) {
        MarkChanged(true);
    }
    return rc;
}

template <class Traits>
int32_t ListHandleC<Traits>::RemoveItems(uint32_t first, uint32_t count)
{
    ListBindGuardC<HandleT> guard(Self());
    if (!guard.IsOk()) {
        return E_FAIL;
    }
    const int32_t rc = m_view.RemoveRecords(first, count);
    if (Succeeded(rc)) {
        MarkChanged(true);
    }
    return rc;
}

// List manager ----------------------------------------------------------------

template <class Traits>
ListSetMgrC<Traits>::ListSetMgrC(DataFileC* file, int32_t id) : BaseT(file, id)
{
}

template <class Traits>
ListSetMgrC<Traits>::~ListSetMgrC() = default;

// The owner is set on each lookup because Load does not restore it. AllocateList and AttachList
// pass it on to handles, and a handle without an owner cannot bind.
template <class Traits>
typename ListSetMgrC<Traits>::SetT* ListSetMgrC<Traits>::GetObject(int32_t id)
{
    SetT* set = BaseT::GetObject(id);
    if (set != nullptr) {
        set->SetOwner(Owner());
    }
    return set;
}

// A handle flags the collection it changed, not the manager, so the cached collections have to be
// asked as well.
template <class Traits>
bool ListSetMgrC<Traits>::IsDirty() const
{
    return BaseT::IsDirty() || this->AnyCachedDirty();
}

// Tries the current collection only, then starts a new one; free slots in other collections are
// not searched for. The current identifier is part of the manager's header, so changing it makes
// the manager dirty.
template <class Traits>
int32_t ListSetMgrC<Traits>::CreateList(HandleT& handle)
{
    SetT* set = m_currentSet >= 1 ? GetObject(m_currentSet) : nullptr;
    if (set != nullptr && set->GetFreeListCount() > 0) {
        const int32_t rc = set->AllocateList(handle);
        if (Succeeded(rc) && m_currentSet != set->GetID()) {
            m_currentSet = set->GetID();
            this->SetDirty(true);
        }
        return rc;
    }
    SetT fresh(this->GetDataFile(), Owner());
    // AllocateList gives the handle an identifier and an owner, never an address inside this local
    // object.
    int32_t rc = fresh.AllocateList(handle);
    if (Failed(rc)) {
        return rc;
    }
    rc = this->AddObject(fresh);
    if (Failed(rc)) {
        return rc;
    }
    m_currentSet = fresh.GetID();
    this->SetDirty(true);
    return S_OK;
}

template <class Traits>
int32_t ListSetMgrC<Traits>::OpenList(const _ITEMID& id, HandleT* handle)
{
    SetT* set = GetObject(id.GetObjectID());
    return set != nullptr ? set->AttachList(id, handle) : E_FAIL;
}

template <class Traits>
int32_t ListSetMgrC<Traits>::BindList(HandleT* handle)
{
    if (handle == nullptr || handle->GetItemID().GetItemNumber() < 0) {
        return E_FAIL;
    }
    SetT* set = GetObject(handle->GetItemID().GetObjectID());
    uint8_t* slot = set != nullptr ? set->GetListSlot(static_cast<uint32_t>(handle->GetItemID().GetItemNumber()))
                                   : nullptr;
    if (slot == nullptr) {
        return E_FAIL;
    }
    // A list header that does not fit its slot (a damaged file) is not
    // bound: the view would reach past the slot.
    RecordListViewC::HeaderT header;
    // The slot was sized from the collection's items per list, so the list must state the same
    // capacity. With 100 items per list, a header stating 120 would let the view run into the next
    // slot, and it is refused.
    if (Failed(RecordListViewC::UnpackHeader(slot + 1, header)) || header.recordSize != Traits::ItemT::Size() ||
        header.capacity != set->GetItemsPerList() || header.count > header.capacity) {
        return E_FAIL;
    }
    handle->Attach(set, slot + 1);
    return S_OK;
}

template <class Traits>
int32_t ListSetMgrC<Traits>::SplitList(const _ITEMID& id, double cx, double cy, const PlaceSplitT& place)
{
    HandleT handles[4];
    std::vector<ItemT> items;
    {
        SetT* set = GetObject(id.GetObjectID());
        if (set == nullptr) {
            return E_FAIL;
        }
        const int32_t rc = set->AttachList(id, &handles[0]);
        if (Failed(rc)) {
            return rc;
        }
        // Keeps the list bound for the whole copy, since the guards inside GetCount and GetItem
        // leave a bound handle alone. The block ends the binding before new lists are made, which
        // may move the collection.
        ListBindGuardC<HandleT> guard(&handles[0]);
        if (!guard.IsOk()) {
            return E_FAIL;
        }
        items.resize(handles[0].GetCount());
        for (uint32_t k = 0; k < items.size(); ++k) {
            if (Failed(handles[0].GetItem(k, &items[k]))) {
                return E_FAIL;
            }
        }
    }
    // Planning changes nothing, so a failure here can return without undoing anything.
    std::vector<SpreadT> plan(items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
        const int32_t rc = PlanItem(items[k], cx, cy, plan[k]);
        if (Failed(rc)) {
            return rc;
        }
    }
    int32_t rc = S_OK;
    // Number of handles that hold a list, starting with the split list itself. If the third
    // allocation fails, made is 3 and handles 1 and 2 are freed; the split list is never freed.
    int made = 1;
    // The lists made for the split go back; a failure here leaves a list
    // that nothing refers to, which loses nothing.
    const auto freeMadeLists = [&]() {
        for (int i = 1; i < made; ++i) {
            SetT* set = GetObject(handles[i].GetItemID().GetObjectID());
            if (set != nullptr) {
                (void)set->FreeList(handles[i].GetItemID());
            }
        }
    };
    bool spreading = false;
    try {
        for (; made < 4; ++made) {
            // The collection may have moved in the cache while lists were made.
            SetT* set = GetObject(id.GetObjectID());
            // Prefers a slot in the split list's own collection and goes to CreateList only when
            // that one is full.
            rc = set == nullptr                  ? E_FAIL
                 : set->GetFreeListCount() > 0 ? set->AllocateList(handles[made])
                                               : CreateList(handles[made]);
            if (Failed(rc)) {
                break;
            }
        }
        if (Succeeded(rc)) {
            // Set before the counts are touched, so that an exception thrown halfway through them
            // is undone as well.
            spreading = true;
            rc = SetReferenceCounts(items, plan, false);
        }
        if (spreading && Succeeded(rc)) {
            // A failing FillLists has already restored the first list itself. After a failing
            // place the list has lost its moved items, so it is refilled below. The counts are
            // taken back in both cases.
            rc = FillLists(handles, items, plan);
            if (Succeeded(rc)) {
                const _ITEMID lists[4] = {handles[0].GetItemID(), handles[1].GetItemID(), handles[2].GetItemID(),
                                          handles[3].GetItemID()};
                if (Failed(rc = place(lists))) {
                    (void)PutBack(handles[0], items);
                }
            }
            if (Failed(rc)) {
                (void)SetReferenceCounts(items, plan, true);
            }
        }
    } catch (...) {
        // Thrown (out of memory) on the way: undone the same, from wherever
        // it came (the first list refilled whole, the counts set as before).
        if (spreading) {
            (void)PutBack(handles[0], items);
            (void)SetReferenceCounts(items, plan, true);
        }
        freeMadeLists();
        throw;
    }
    if (Failed(rc)) {
        freeMadeLists();
        return rc;
    }
    return S_OK;
}

// Works from the copied items, so overwriting places in the first list loses nothing. If items 0,
// 2 and 4 of five stay, item 2 moves to place 1 and item 4 to place 2, keep ends at 3, and the two
// places from 3 on are removed.
template <class Traits>
int32_t ListSetMgrC<Traits>::FillLists(HandleT handles[4], std::span<const ItemT> items,
                                       std::span<const SpreadT> plan)
{
    ListBindGuardC<HandleT> g0(&handles[0]);
    ListBindGuardC<HandleT> g1(&handles[1]);
    ListBindGuardC<HandleT> g2(&handles[2]);
    ListBindGuardC<HandleT> g3(&handles[3]);
    if (!g0.IsOk() || !g1.IsOk() || !g2.IsOk() || !g3.IsOk()) {
        return E_FAIL;
    }
    int32_t rc = S_OK;
    uint32_t keep = 0;
    for (uint32_t k = 0; k < items.size() && Succeeded(rc); ++k) {
        if ((plan[k].reaches & (1u << eUpperLeft)) != 0) {
            if (k != keep) {
                rc = handles[0].SetItem(keep, &items[k]);
            }
            ++keep;
        }
        // The quadrant number is both the bit in the plan and the index of the handle. Each bit is
        // tested by itself, so an item that reaches several quadrants is added to several lists.
        for (int quadrant = eUpperRight; quadrant <= eLowerLeft && Succeeded(rc); ++quadrant) {
            if ((plan[k].reaches & (1u << quadrant)) != 0) {
                rc = handles[quadrant].AddItem(&items[k]);
            }
        }
    }
    // Removal comes last: until then the places from keep on still hold their original items,
    // which is why putting back the first ones is enough after a failure.
    if (Succeeded(rc) && keep < items.size()) {
        rc = handles[0].RemoveItems(keep, static_cast<uint32_t>(items.size()) - keep);
    }
    if (Failed(rc)) {
        // Only the first `keep` places of handles[0] were written.
        (void)PutBack(handles[0], items.first(keep));
    }
    return rc;
}

template <class Traits>
int32_t ListSetMgrC<Traits>::PutBack(HandleT& first, std::span<const ItemT> items)
{
    ListBindGuardC<HandleT> guard(&first);
    if (!guard.IsOk()) {
        return E_FAIL;
    }
    int32_t rc = S_OK;
    for (uint32_t k = 0; k < items.size() && Succeeded(rc); ++k) {
        // With three of five items left, places 0 to 2 are overwritten and items 3 and 4 appended.
        // The count grows with each append, so every item lands at its old index.
        rc = k < first.GetCount() ? first.SetItem(k, &items[k]) : first.AddItem(&items[k]);
    }
    return rc;
}

// The order is version, current collection, list capacity, the fields of the kind, then the base
// header. ReadHeader reads the same sequence, so the two must be changed together.
template <class Traits>
int32_t ListSetMgrC<Traits>::WriteHeader()
{
    int32_t rc = WriteI16(this->Record(), 1);
    if (rc == S_OK) {
        rc = WriteI32(this->Record(), m_currentSet);
    }
    if (rc == S_OK) {
        rc = WriteU32(this->Record(), m_listCapacity);
    }
    if (rc == S_OK) {
        rc = WriteKindFields();
    }
    if (rc != S_OK) {
        return rc;
    }
    return BaseT::WriteHeader();
}

template <class Traits>
int32_t ListSetMgrC<Traits>::ReadHeader()
{
    int16_t version = 0;
    int32_t rc = ReadI16(this->Record(), version);
    if (rc != S_OK) {
        return rc;
    }
    // Refused before anything else is read, because the layout of the following fields is known
    // for version 1 only.
    if (version != 1) {
        return E_FAIL;
    }
    rc = ReadI32(this->Record(), m_currentSet);
    if (rc == S_OK) {
        rc = ReadU32(this->Record(), m_listCapacity);
    }
    if (rc == S_OK) {
        rc = ReadKindFields();
    }
    if (rc != S_OK) {
        return rc;
    }
    return BaseT::ReadHeader();
}

// The template bodies are in this source file, so other files can link only to the kinds
// instantiated here. A new traits type needs its own three lines.
template class ListSetCollectionC<PointListTraits>;
template class ListSetCollectionC<RectListTraits>;
template class ListHandleC<PointListTraits>;
template class ListHandleC<RectListTraits>;
template class ListSetMgrC<PointListTraits>;
template class ListSetMgrC<RectListTraits>;

// Point lists -----------------------------------------------------------------

int32_t PointListHandleC::GetObjectID(uint32_t index, uint32_t& id)
{
    ListBindGuardC<PointListHandleC> guard(this);
    return guard.IsOk() ? View().GetLeadingField(index, id) : E_FAIL;
}

int32_t PointListHandleC::GetCoords(uint32_t index, double& x, double& y)
{
    ListBindGuardC<PointListHandleC> guard(this);
    if (!guard.IsOk()) {
        return E_FAIL;
    }
    // A stored point: the object's 12 bytes, then X and Y.
    const uint32_t at = QuadTreeObjectC::Size();
    const int32_t rc = View().GetDoubleField(index, at, x);
    // X takes 8 bytes, so Y starts at byte 20 of the record. It is not read when reading X failed.
    return Succeeded(rc) ? View().GetDoubleField(index, at + 8, y) : rc;
}

int32_t PointObjectSetMgrC::PlanItem(const QuadTreePointC& item, double cx, double cy, SpreadT& plan)
{
    // A point lies in exactly one quadrant, so one bit is set: quadrant 2 gives 1 << 2 = 4. The
    // reference number stays 0, since this kind keeps the default SetReferenceCounts, which does
    // nothing.
    plan.reaches = static_cast<uint8_t>(1u << item.DetermineQuadrant(cx, cy));
    return S_OK;
}

} // namespace GMP
