/*
 * Walks the items of one leaf list, either in stored order with an envelope test at each step or
 * in an order by distance prepared beforehand. Fill sets the filter and the list and puts the
 * position before the first item, and Next then moves on through the shared Step. The list is
 * bound just for the duration of a call, by a guard. For rectangles, Next also consults a table
 * shared across leaves, so that one stored in several leaves is delivered once.
 */
#include "GMP_NodeCursor.h"

#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_Point3D.h"

#include <algorithm>
#include <cmath>

namespace GMP {

// Shared-rectangle table ------------------------------------------------------------

SharedRectTableC::PositionT SharedRectTableC::LowerBound(const QuadTreeObjectC& key)
{
    // A binary search, which works because Insert keeps the entries sorted. The condition is
    // written through >= alone and means that the entry is less than the key.
    return std::partition_point(m_entries.begin(), m_entries.end(),
                                [&](const EntryT& entry) { return !(entry.key >= key); });
}

SharedRectTableC::PositionT SharedRectTableC::Find(const QuadTreeObjectC& key)
{
    const PositionT found = LowerBound(key);
    return found != m_entries.end() && found->key == key ? found : m_entries.end();
}

SharedRectTableC::PositionT SharedRectTableC::Insert(const EntryT& entry)
{
    const PositionT found = LowerBound(entry.key);
    if (found != m_entries.end() && found->key == entry.key) {
        return found;
    }
    // Inserting at the found position keeps the order that LowerBound needs.
    return m_entries.insert(found, entry);
}

// Common cursor -----------------------------------------------------------------------

template <class HandleT, class ItemT>
LeafCursorC<HandleT, ItemT>::LeafCursorC() : m_box(QuadBoxT::Empty())
{
}

template <class HandleT, class ItemT>
LeafCursorC<HandleT, ItemT>::LeafCursorC(const LeafCursorC& other) : LeafCursorC()
{
    *this = other;
}

template <class HandleT, class ItemT>
LeafCursorC<HandleT, ItemT>& LeafCursorC<HandleT, ItemT>::operator=(const LeafCursorC& other)
{
    if (this == &other) {
        return *this;
    }
    m_box = other.m_box;
    m_ordered = other.m_ordered;
    m_refX = other.m_refX;
    m_refY = other.m_refY;
    m_position = other.m_position;
    m_order = other.m_order;
    // The handle is held by a unique_ptr, so the copy gets one of its own for the same owner and
    // item instead of sharing it.
    if (other.m_handle) {
        SetList(*other.m_handle);
    } else {
        m_handle.reset();
    }
    return *this;
}

template <class HandleT, class ItemT>
LeafCursorC<HandleT, ItemT>::~LeafCursorC() = default;

template <class HandleT, class ItemT>
void LeafCursorC<HandleT, ItemT>::SetList(const HandleT& handle)
{
    if (m_handle) {
        m_handle->SetOwner(handle.GetOwner());
        // Drops the binding to the previous list before the identifier changes, so old contents
        // aren't read under the new one.
        m_handle->Attach(nullptr, nullptr);
        m_handle->SetItemID(handle.GetItemID());
    } else {
        m_handle = std::make_unique<HandleT>(handle.GetOwner(), handle.GetItemID());
    }
}

template <class HandleT, class ItemT>
void LeafCursorC<HandleT, ItemT>::Prepare(const EnvelopeC& envelope, const Point3DC& reference, const HandleT& handle)
{
    SetList(handle);
    // An empty box means no filter, not a filter that rejects everything; Step and Fill both test
    // for this.
    m_box = envelope.IsEmpty() ? QuadBoxT::Empty() : QuadBoxT::Of(envelope);
    m_ordered = !reference.IsEmpty();
    m_refX = reference.GetX();
    m_refY = reference.GetY();
    m_order.clear();
}

template <class HandleT, class ItemT>
int32_t LeafCursorC<HandleT, ItemT>::Step(ItemT* item, double* distance)
{
    ListBindGuardC<HandleT> guard(m_handle.get());
    if (!guard.IsOk() || item == nullptr) {
        return E_FAIL;
    }
    const uint32_t count = ItemCount();
    // The sum is made in 64 bits, so it can't overflow and compares correctly with the unsigned
    // count. At the end the position stays where it is.
    if (count == 0 || static_cast<int64_t>(m_position) + 1 >= count) {
        return E_FAIL;
    }
    ++m_position;
    if (m_ordered) {
        // The order already holds just the items that passed the envelope, so no screening is
        // needed on this path.
        const OrderT& entry = m_order[static_cast<std::size_t>(m_position)];
        const int32_t rc = Read(entry.position, item);
        if (Succeeded(rc) && distance != nullptr) {
            *distance = entry.distance;
        }
        return rc;
    }
    if (distance != nullptr) {
        *distance = 0;
    }
    if (m_box.IsEmpty()) {
        return Read(static_cast<uint32_t>(m_position), item);
    }
    // The position itself moves past rejected items and stops on the accepted one, so Peek finds
    // the same item again.
    for (; static_cast<uint32_t>(m_position) < count; ++m_position) {
        bool qualifies = false;
        if (Failed(Screen(static_cast<uint32_t>(m_position), item, qualifies))) {
            return E_FAIL;
        }
        if (qualifies) {
            return S_OK;
        }
    }
    return E_FAIL;
}

// The member bodies live in this source file, so both forms are instantiated here for other files
// to link against.
template class LeafCursorC<PointListHandleC, QuadTreePointC>;
template class LeafCursorC<RectListHandleC, QuadTreeRectC>;

// Point cursor ------------------------------------------------------------------------------

int32_t PointNodeCursorC::Fill(const EnvelopeC& envelope, const Point3DC& reference, const PointListHandleC& handle)
{
    Prepare(envelope, reference, handle);
    if (!Ordered()) {
        return ResetIndex();
    }
    ListBindGuardC<PointListHandleC> guard(m_handle.get());
    if (!guard.IsOk()) {
        return E_FAIL;
    }
    const uint32_t count = m_handle->GetCount();
    m_order.reserve(count);
    for (uint32_t k = 0; k < count; ++k) {
        double x = 0;
        double y = 0;
        if (Failed(m_handle->GetCoords(k, x, y))) {
            return E_FAIL;
        }
        // Filtering before the distance is computed keeps rejected points out of the order, and
        // ItemCount then counts just the accepted ones.
        if (!m_box.IsEmpty() && !m_box.Contains(x, y)) {
            continue;
        }
        // Horizontal distance in the plane of the index.
        const double dx = x - m_refX;
        const double dy = y - m_refY;
        m_order.push_back({k, std::sqrt(dx * dx + dy * dy)});
    }
    // Points at equal distances come in no particular order, since std::sort is not stable.
    std::sort(m_order.begin(), m_order.end(),
              [](const OrderT& a, const OrderT& b) { return a.distance < b.distance; });
    return ResetIndex();
}

int32_t PointNodeCursorC::Next(QuadTreePointC* object, double* distance)
{
    return Step(object, distance);
}

int32_t PointNodeCursorC::Peek(QuadTreePointC* object, double* distance)
{
    ListBindGuardC<PointListHandleC> guard(m_handle.get());
    if (!guard.IsOk() || object == nullptr) {
        return E_FAIL;
    }
    // Before the first Next the position is -1, and there is no current item to give.
    if (m_position < 0 || static_cast<uint32_t>(m_position) >= ItemCount()) {
        return E_FAIL;
    }
    if (!Ordered()) {
        if (distance != nullptr) {
            *distance = 0;
        }
        return Read(static_cast<uint32_t>(m_position), object);
    }
    const OrderT& entry = m_order[static_cast<std::size_t>(m_position)];
    const int32_t rc = Read(entry.position, object);
    if (Succeeded(rc) && distance != nullptr) {
        *distance = entry.distance;
    }
    return rc;
}

int32_t PointNodeCursorC::Read(uint32_t position, QuadTreePointC* item)
{
    return m_handle->GetItem(position, item);
}

int32_t PointNodeCursorC::Screen(uint32_t position, QuadTreePointC* item, bool& qualifies)
{
    double x = 0;
    double y = 0;
    const int32_t rc = m_handle->GetCoords(position, x, y);
    qualifies = Succeeded(rc) && m_box.Contains(x, y);
    // A point outside the box returns the successful code of the coordinate read, which lets Step
    // go on; a failed read ends the walk.
    return qualifies ? Read(position, item) : rc;
}

// Rectangle cursor ---------------------------------------------------------------------------

int32_t RectNodeCursorC::Fill(const EnvelopeC& envelope, const Point3DC& reference, const RectListHandleC& handle)
{
    Prepare(envelope, reference, handle);
    if (!Ordered()) {
        return ResetIndex();
    }
    // No geometry stands behind a stored rectangle here to measure from.
    return E_FAIL;
}

// Delivers a rectangle with several references at its first sighting and skips the later ones.
// With three references, the first sighting stores a count of 2, the second lowers it to 1, and
// the third removes the entry.
int32_t RectNodeCursorC::Next(QuadTreeRectC* object, double* distance)
{
    for (;;) {
        const int32_t rc = Step(object, distance);
        // The failure test comes first, because the object may be null or unread then. A rectangle
        // with fewer than two references can't turn up again and needs no table.
        if (Failed(rc) || object->GetRefCount() < 2) {
            return rc;
        }
        if (m_shared == nullptr) {
            return E_FAIL;
        }
        const SharedRectTableC::PositionT found = m_shared->Find(*object);
        if (found == m_shared->End()) {
            m_shared->Insert({object->GetRefCount() - 1, *object});
            return rc;
        }
        if (found->count < 2) {
            m_shared->Erase(found);
        } else {
            --found->count;
        }
    }
}

int32_t RectNodeCursorC::Read(uint32_t position, QuadTreeRectC* item)
{
    return m_handle->GetRect(position, item);
}

int32_t RectNodeCursorC::Screen(uint32_t position, QuadTreeRectC* item, bool& qualifies)
{
    const int32_t rc = Read(position, item);
    // The item is read before the test, so it is overwritten even when the rectangle doesn't
    // qualify. The bounds are looked at after a successful read alone.
    qualifies = Succeeded(rc) && m_box.Overlaps({item->GetXMin(), item->GetYMin(), item->GetXMax(), item->GetYMax()});
    return rc;
}

} // namespace GMP
