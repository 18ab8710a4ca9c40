#pragma once
// Leaf lists of the quadtree, many to one data object. A list collection
// cuts its data object into fixed slots, each a used flag and a record list;
// a list is named by an item identifier (collection record, slot index). The
// list manager allocates lists, opens handles on them and binds a handle to
// its list's memory inside the cached collection for one operation at a
// time. Point lists and rectangle reference lists are built alike; the
// traits name the item, the collection, the manager and the handle.

#include "GMP_DataObjectMgr.h"
#include "GMP_QuadTreeObject.h"
#include "GMP_RecordListView.h"
#include "GMP_RefCount.h"

#include <cstdint>
#include <functional>
#include <span>

namespace GMP {

class PointSetCollectionC;
class PointObjectSetMgrC;
class PointListHandleC;
class RectSetCollectionC;
class RectObjectSetMgrC;
class RectListHandleC;

struct PointListTraits {
    using ItemT = QuadTreePointC;
    using SetT = PointSetCollectionC;
    using OwnerT = PointObjectSetMgrC;
    using HandleT = PointListHandleC;
};

struct RectListTraits {
    using ItemT = _ITEMID;
    using SetT = RectSetCollectionC;
    using OwnerT = RectObjectSetMgrC;
    using HandleT = RectListHandleC;
};

// Items a new list holds at most.
constexpr uint32_t kListCapacity = 100;

template <class Traits>
class ListSetCollectionC : public DataObjectC {
public:
    using OwnerT = typename Traits::OwnerT;
    using HandleT = typename Traits::HandleT;
    static constexpr uint32_t kSetHeaderSize = 10;

    ListSetCollectionC(DataFileC* file, OwnerT* owner);
    ListSetCollectionC(const ListSetCollectionC& other);
    ListSetCollectionC& operator=(const ListSetCollectionC& other);
    ~ListSetCollectionC() override;

    // Takes the first free slot; a collection without identifier stores itself.
    [[nodiscard]] int32_t AllocateList(HandleT& handle);
    // Fills a handle for a used slot of this collection; left detached.
    [[nodiscard]] int32_t AttachList(const _ITEMID& id, HandleT* handle);
    // Gives a used slot of this collection back.
    [[nodiscard]] int32_t FreeList(const _ITEMID& id);

    uint32_t GetFreeListCount() const { return GetSlotCount() - m_usedLists; }
    uint32_t GetUsedListCount() const { return m_usedLists; }
    uint32_t GetItemsPerList() const { return m_itemsPerList; }
    uint32_t GetSlotSize() const { return SlotSize(m_itemsPerList); }
    uint32_t GetSlotCount() const { return SlotCount(m_itemsPerList); }
    // The used flag of a used slot (its list starts one byte later), else null.
    uint8_t* GetListSlot(uint32_t index) const;

    OwnerT* GetOwner() const { return m_owner; }
    void SetOwner(OwnerT* owner) { m_owner = owner; }

    [[nodiscard]] int32_t Clear() override;
    bool IsDirty() const override { return m_changed; }
    void SetDirty(bool dirty) override { m_changed = dirty; }
    [[nodiscard]] int32_t Load(int32_t id, DataFileC* file) override;
    [[nodiscard]] int32_t Store(DataFileC* file, int32_t* id) override;

    static uint32_t SlotSize(uint64_t itemsPerList);
    static uint32_t SlotCount(uint64_t itemsPerList);

private:
    [[nodiscard]] int32_t PrepareBuffer();
    [[nodiscard]] int32_t WriteSetHeader();

    bool m_changed = false;
    uint8_t* m_slots = nullptr;
    int16_t m_version = 1;
    uint32_t m_usedLists = 0;
    uint32_t m_itemsPerList = kListCapacity;
    OwnerT* m_owner = nullptr;
};

// Caller's handle of one list; attached to the list's memory only while a
// guard holds it, since that memory lives in the manager's cache.
template <class Traits>
class ListHandleC {
public:
    using ItemT = typename Traits::ItemT;
    using SetT = typename Traits::SetT;
    using OwnerT = typename Traits::OwnerT;
    using HandleT = typename Traits::HandleT;

    ListHandleC() = default;
    ListHandleC(OwnerT* owner, const _ITEMID& id) : m_id(id), m_owner(owner) {}

    // Leaves the list view as it is and the handle detached from its set.
    void SetOwner(OwnerT* owner)
    {
        m_owner = owner;
        m_set = nullptr;
    }
    OwnerT* GetOwner() const { return m_owner; }
    const _ITEMID& GetItemID() const { return m_id; }
    void SetItemID(const _ITEMID& id) { m_id = id; }

    bool Bind();
    bool IsBound() const { return m_view.IsBound(); }
    // Null, null detaches.
    void Attach(SetT* set, uint8_t* memory)
    {
        m_set = set;
        m_view.Attach(memory);
    }
    void MarkChanged(bool changed);

    uint32_t GetCapacity();
    uint32_t GetCount();
    [[nodiscard]] int32_t GetItem(uint32_t index, ItemT* item);
    [[nodiscard]] int32_t AddItem(const ItemT* item);
    [[nodiscard]] int32_t SetItem(uint32_t index, const ItemT* item);
    [[nodiscard]] int32_t RemoveItems(uint32_t first, uint32_t count);

protected:
    HandleT* Self() { return static_cast<HandleT*>(this); }
    const RecordListViewC& View() const { return m_view; }

private:
    _ITEMID m_id;
    RecordListViewC m_view;
    OwnerT* m_owner = nullptr;
    SetT* m_set = nullptr;
};

// Binds a detached handle for the length of one operation and detaches it
// again; a handle that was bound already stays bound.
template <class HandleT>
class ListBindGuardC {
public:
    explicit ListBindGuardC(HandleT* handle) : m_handle(handle)
    {
        if (handle == nullptr) {
            return;
        }
        if (handle->IsBound()) {
            m_ok = true;
        } else {
            m_ok = m_attachedHere = handle->Bind();
        }
    }
    ~ListBindGuardC()
    {
        if (m_attachedHere) {
            m_handle->Attach(nullptr, nullptr);
        }
    }
    ListBindGuardC(const ListBindGuardC&) = delete;
    ListBindGuardC& operator=(const ListBindGuardC&) = delete;

    bool IsOk() const { return m_ok; }

private:
    bool m_ok = false;
    bool m_attachedHere = false;
    HandleT* m_handle = nullptr;
};

template <class Traits>
class ListSetMgrC : public RefCountC, public DataObjectMgrC<typename Traits::SetT> {
public:
    using SetT = typename Traits::SetT;
    using OwnerT = typename Traits::OwnerT;
    using HandleT = typename Traits::HandleT;
    using ItemT = typename Traits::ItemT;
    using BaseT = DataObjectMgrC<SetT>;

    ListSetMgrC(DataFileC* file, int32_t id);
    ~ListSetMgrC() override;

    [[nodiscard]] int32_t CreateList(HandleT& handle);
    [[nodiscard]] int32_t OpenList(const _ITEMID& id, HandleT* handle);
    [[nodiscard]] int32_t BindList(HandleT* handle);
    // Makes the tree name the four lists of a split, by quadrant (the first
    // is the split list itself).
    using PlaceSplitT = std::function<int32_t(const _ITEMID (&lists)[4])>;
    // The list of `id` is full: its items are spread over four lists by
    // quadrant of (cx, cy), then `place` hands the lists to the tree. All or
    // nothing: every item is read before a list changes, and a failure (of
    // `place` as well, returned or thrown) leaves the lists and the items'
    // reference counts as they were; an exception goes on to the caller.
    [[nodiscard]] int32_t SplitList(const _ITEMID& id, double cx, double cy, const PlaceSplitT& place);

    // A collection found gets this manager as its owner.
    SetT* GetObject(int32_t id) override;
    // The own changed flag, or any cached collection changed.
    bool IsDirty() const override;
    int32_t GetCurrentSet() const { return m_currentSet; }

protected:
    [[nodiscard]] int32_t WriteHeader() override;
    [[nodiscard]] int32_t ReadHeader() override;
    // Fields a kind keeps between the list fields and the base header.
    [[nodiscard]] virtual int32_t WriteKindFields() { return S_OK; }
    [[nodiscard]] virtual int32_t ReadKindFields() { return S_OK; }
    // Where a split sends one item: a bit per quadrant it reaches, and the
    // number of leaf lists that referred to it before (kinds that count).
    struct SpreadT {
        uint8_t reaches = 0;
        uint32_t references = 0;
    };
    // Split step of the kind: what the split needs to know of one item, read
    // without changing anything.
    [[nodiscard]] virtual int32_t PlanItem(const ItemT& item, double cx, double cy, SpreadT& plan) = 0;
    // Split step of a kind that counts the lists referring to an item: the
    // counts after the planned split, or with `undo` the counts before. A
    // failure on the way forward puts back the counts it changed.
    [[nodiscard]] virtual int32_t SetReferenceCounts(std::span<const ItemT> /*items*/,
                                                     std::span<const SpreadT> /*plan*/, bool /*undo*/)
    {
        return S_OK;
    }

private:
    OwnerT* Owner() { return static_cast<OwnerT*>(this); }
    // Moves the planned items out of handles[0] into the new lists and closes
    // the gap; a failure puts handles[0] back as it was.
    [[nodiscard]] int32_t FillLists(HandleT handles[4], std::span<const ItemT> items, std::span<const SpreadT> plan);
    // `first` holds `items` in its first places again, those it lost to a
    // split appended.
    [[nodiscard]] int32_t PutBack(HandleT& first, std::span<const ItemT> items);

    int32_t m_currentSet = -1;
    uint32_t m_listCapacity = kListCapacity;
};

class PointSetCollectionC : public ListSetCollectionC<PointListTraits> {
public:
    using ListSetCollectionC::ListSetCollectionC;
};

class PointListHandleC : public ListHandleC<PointListTraits> {
public:
    using ListHandleC::ListHandleC;

    // The object identifier of point `index`, read where the point is stored
    // (its record starts with it) instead of loading the whole point.
    [[nodiscard]] int32_t GetObjectID(uint32_t index, uint32_t& id);
    // The coordinates of a stored point, read in place.
    [[nodiscard]] int32_t GetCoords(uint32_t index, double& x, double& y);
};

class PointObjectSetMgrC : public ListSetMgrC<PointListTraits> {
public:
    PointObjectSetMgrC(DataFileC* file, int32_t id) : ListSetMgrC(file, id) {}

protected:
    [[nodiscard]] int32_t PlanItem(const QuadTreePointC& item, double cx, double cy, SpreadT& plan) override;
};

} // namespace GMP
