#pragma once
// Rectangles of the quadtree may overlap several leaves, so each is stored
// once, in a rectangle data object (a directory of stable slots in front of a
// packed record list), and the leaves hold lists of 8-byte references
// (data object, slot). A rectangle carries the number of leaf lists that
// refer to it.

#include "GMP_ObjectSet.h"

namespace GMP {

// Stores the rectangles, many to one data object.
class RectObjectDataMgrC : public DataObjectMgrC<DataObjectC> {
public:
    RectObjectDataMgrC(DataFileC* file, int32_t id);
    ~RectObjectDataMgrC() override;

    // The number of stored rectangles.
    uint32_t GetObjectCount() const override { return m_rectCount; }
    // The own changed flag, or a changed cached data object.
    bool IsDirty() const override;

    [[nodiscard]] int32_t AddRect(const QuadTreeRectC* rect, _ITEMID& out);
    [[nodiscard]] int32_t ReadRect(const _ITEMID& ref, QuadTreeRectC* rect);
    [[nodiscard]] int32_t UpdateRect(const _ITEMID& ref, const QuadTreeRectC* rect);
    [[nodiscard]] int32_t RemoveRect(const _ITEMID& ref);
    // The count itself, or E_FAIL.
    [[nodiscard]] int32_t GetRefCount(const _ITEMID& ref);
    [[nodiscard]] int32_t SetRefCount(const _ITEMID& ref, uint32_t count);
    [[nodiscard]] int32_t RemoveAllObjects();

    uint32_t GetRectsPerObject() const { return m_rectsPerObject; }

protected:
    [[nodiscard]] int32_t WriteHeader() override;
    [[nodiscard]] int32_t ReadHeader() override;

private:
    // A rectangle data object with its list and directory, checked against
    // the layout this manager expects.
    struct RectObjectT {
        DataObjectC* object = nullptr;
        uint8_t* directory = nullptr;
        RecordListViewC list;
    };
    [[nodiscard]] int32_t OpenRectObject(int32_t id, RectObjectT& out);
    // The list position of a reference.
    [[nodiscard]] int32_t Lookup(const _ITEMID& ref, RectObjectT& out, uint32_t& position);
    uint32_t DirectorySize() const { return 4 * m_rectsPerObject; }
    [[nodiscard]] int32_t CreateRectObject(RectObjectT& out);

    uint32_t m_rectCount = 0;
    int32_t m_currentObject = -1;
    uint32_t m_rectsPerObject;
};

class RectSetCollectionC : public ListSetCollectionC<RectListTraits> {
public:
    using ListSetCollectionC::ListSetCollectionC;
};

class RectListHandleC : public ListHandleC<RectListTraits> {
public:
    RectListHandleC() = default;
    RectListHandleC(RectObjectSetMgrC* owner, const _ITEMID& id);

    // Also takes the owner's rectangle data manager.
    void SetOwner(RectObjectSetMgrC* owner);
    // The rectangle that reference i names.
    [[nodiscard]] int32_t GetRect(uint32_t index, QuadTreeRectC* rect);

private:
    RectObjectDataMgrC* m_rects = nullptr;
};

class RectObjectSetMgrC : public ListSetMgrC<RectListTraits> {
public:
    RectObjectSetMgrC(DataFileC* file, int32_t id);
    ~RectObjectSetMgrC() override;

    [[nodiscard]] int32_t SetDataFile(DataFileC* file) override;
    [[nodiscard]] int32_t Load(int32_t id, DataFileC* file) override;
    // The rectangle store first, then the reference lists.
    [[nodiscard]] int32_t Store(DataFileC* file, int32_t* id) override;
    // The reference lists, the rectangle store, then the manager record.
    [[nodiscard]] int32_t CollectRecords(std::vector<int32_t>& ids) override;
    bool IsDirty() const override;
    // The number of stored rectangles.
    uint32_t GetObjectCount() const override { return m_rects.GetObjectCount(); }

    RectObjectDataMgrC& GetRectDataMgr() { return m_rects; }

protected:
    [[nodiscard]] int32_t WriteKindFields() override;
    [[nodiscard]] int32_t ReadKindFields() override;
    [[nodiscard]] int32_t PlanItem(const _ITEMID& item, double cx, double cy, SpreadT& plan) override;
    [[nodiscard]] int32_t SetReferenceCounts(std::span<const _ITEMID> items, std::span<const SpreadT> plan,
                                             bool undo) override;

private:
    RectObjectDataMgrC m_rects;
};

} // namespace GMP
