#pragma once
// Cursors over one leaf list of the quadtree. A cursor filters the list by a
// query envelope and, given a reference point, orders it by horizontal
// distance from that point. The rectangle cursor reports a rectangle that
// lies in several leaves once per query, through the shared-rectangle table
// of the query it serves.

#include "GMP_QuadTreeNode.h"
#include "GMP_RectObjectSet.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace GMP {

class EnvelopeC;
class Point3DC;

// Rectangles with more than one reference already delivered by a running
// query, each with the number of further sightings to skip. Ordered by the
// rectangle's object key (type, object identifier, data item).
class SharedRectTableC {
public:
    struct EntryT {
        uint32_t count = 0;
        QuadTreeObjectC key;
    };
    using PositionT = std::vector<EntryT>::iterator;

    // The entry with an equal key, or End().
    PositionT Find(const QuadTreeObjectC& key);
    // An entry with an equal key is returned and nothing inserted.
    PositionT Insert(const EntryT& entry);
    void Erase(PositionT position) { m_entries.erase(position); }
    void Clear() { m_entries.clear(); }
    PositionT End() { return m_entries.end(); }
    std::size_t Size() const { return m_entries.size(); }

private:
    // The first entry not less than the key.
    PositionT LowerBound(const QuadTreeObjectC& key);

    std::vector<EntryT> m_entries;
};

template <class HandleT, class ItemT>
class LeafCursorC {
public:
    LeafCursorC();
    LeafCursorC(const LeafCursorC& other);
    LeafCursorC& operator=(const LeafCursorC& other);
    virtual ~LeafCursorC();

    // The cursor's own handle takes the owner and item identifier.
    void SetList(const HandleT& handle);
    [[nodiscard]] int32_t ResetIndex()
    {
        m_position = -1;
        return S_OK;
    }

protected:
    struct OrderT {
        uint32_t position;
        double distance;
    };

    // The envelope filter, the reference point and an emptied order.
    void Prepare(const EnvelopeC& envelope, const Point3DC& reference, const HandleT& handle);
    bool Ordered() const { return m_ordered; }
    // Next item by the common rules; the kind reads and filters.
    [[nodiscard]] int32_t Step(ItemT* item, double* distance);
    uint32_t ItemCount() { return m_ordered ? static_cast<uint32_t>(m_order.size()) : m_handle->GetCount(); }
    [[nodiscard]] virtual int32_t Read(uint32_t position, ItemT* item) = 0;
    // Whether the item at `position` passes the envelope; `item` holds it
    // when it does.
    [[nodiscard]] virtual int32_t Screen(uint32_t position, ItemT* item, bool& qualifies) = 0;

    QuadBoxT m_box;
    bool m_ordered = false;
    double m_refX = 0;
    double m_refY = 0;
    int32_t m_position = -1;
    std::unique_ptr<HandleT> m_handle;
    std::vector<OrderT> m_order;
};

class PointNodeCursorC : public LeafCursorC<PointListHandleC, QuadTreePointC> {
public:
    PointNodeCursorC() = default;
    PointNodeCursorC(const PointNodeCursorC& other) = default;
    PointNodeCursorC& operator=(const PointNodeCursorC& other) = default;
    virtual ~PointNodeCursorC() = default;

    [[nodiscard]] int32_t Fill(const EnvelopeC& envelope, const Point3DC& reference, const PointListHandleC& handle);
    [[nodiscard]] int32_t Next(QuadTreePointC* object, double* distance);
    // The current item again, without moving.
    [[nodiscard]] int32_t Peek(QuadTreePointC* object, double* distance);

protected:
    [[nodiscard]] int32_t Read(uint32_t position, QuadTreePointC* item) override;
    // Looks at the stored coordinates in place and reads only a point that
    // passes.
    [[nodiscard]] int32_t Screen(uint32_t position, QuadTreePointC* item, bool& qualifies) override;
};

class RectNodeCursorC : public LeafCursorC<RectListHandleC, QuadTreeRectC> {
public:
    RectNodeCursorC() = default;
    RectNodeCursorC(const RectNodeCursorC& other) = default;
    RectNodeCursorC& operator=(const RectNodeCursorC& other) = default;
    virtual ~RectNodeCursorC() = default;

    // The table through which repeated sightings are skipped; the caller
    // keeps it for the length of its query.
    void SetSharedTable(SharedRectTableC* table) { m_shared = table; }
    // Rectangles are not ordered by distance: a reference point gives E_FAIL.
    [[nodiscard]] int32_t Fill(const EnvelopeC& envelope, const Point3DC& reference, const RectListHandleC& handle);
    [[nodiscard]] int32_t Next(QuadTreeRectC* object, double* distance);

protected:
    [[nodiscard]] int32_t Read(uint32_t position, QuadTreeRectC* item) override;
    [[nodiscard]] int32_t Screen(uint32_t position, QuadTreeRectC* item, bool& qualifies) override;

private:
    SharedRectTableC* m_shared = nullptr;
};

} // namespace GMP
