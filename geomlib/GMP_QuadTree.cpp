#include "GMP_QuadTree.h"

#include "GMP_Envelope.h"
#include "GMP_Point3D.h"
#include "GMP_QuadTreeIterator.h"
#include "GMP_StreamIO.h"

#include <algorithm>
#include <map>
#include <span>
#include <vector>

namespace GMP {

namespace {

// The root may grow while its side is at most this.
constexpr double kMaximumSide = 1e15;
// A quadrant smaller than this is not split.
constexpr double kMinimumSide = 1e-12;
// Splits one rectangle insertion may cause: rectangles that all reach the
// same quadrants are copied into every child, so such a leaf is not relieved
// by splitting and each further split multiplies the work.
constexpr int kMaximumRectSplits = 128;
constexpr uint16_t kHeaderVersion = 1;

// A leaf slot: node index and quadrant.
struct LeafSlotT {
    uint32_t node;
    int32_t quadrant;
};

_ITEMID NodeRef(uint32_t index)
{
    _ITEMID ref;
    ref.SetNodeIndex(static_cast<int32_t>(index));
    return ref;
}

// The slot of a bucket that takes new entries: its last one in use.
int32_t BucketFillSlot(const QuadTreeNodeC& bucket)
{
    int32_t q = eLowerLeft;
    while (q > eUpperLeft && !bucket.GetChild(q)->IsSet()) {
        --q;
    }
    return q;
}

// The four children of a node that a leaf was split into.
[[nodiscard]] int32_t SetChildren(QuadTreeNodeC& node, const _ITEMID (&children)[4])
{
    for (int32_t q = 0; q < 4; ++q) {
        const int32_t rc = node.SetChild(q, children[q]);
        if (Failed(rc)) {
            return rc;
        }
    }
    return S_OK;
}

// The tree takes the four lists of a split leaf: `node` becomes their node,
// added below the leaf's node, or in its place while the tree is one leaf
// (`split` not yet set, which it is then). A failure before the new node is
// added changes no node; replacing the parent after it fails only for a slot
// that is not there, which the owner's check rules out.
[[nodiscard]] int32_t PlaceSplit(QuadTreeNodeManagerC& nodes, const LeafSlotT& slot, bool& split, QuadTreeNodeC node,
                                 const _ITEMID (&children)[4])
{
    const QuadTreeNodeC* owner = nodes.GetNodePtr(slot.node);
    int32_t rc = owner != nullptr ? SetChildren(node, children) : E_FAIL;
    if (Failed(rc)) {
        return rc;
    }
    if (!split) {
        rc = nodes.ReplaceNode(slot.node, node);
        split = Succeeded(rc);
        return rc;
    }
    QuadTreeNodeC parent(*owner);
    if (Failed(rc = parent.SetChild(slot.quadrant, NodeRef(nodes.GetNodeCount()))) || Failed(rc = nodes.AddNode(node))) {
        return rc;
    }
    return nodes.ReplaceNode(slot.node, parent);
}

// Centre of the grown root and the slots of the new list and the old root,
// by the quadrant of the new object against the old root's centre.
struct GrowthT {
    double dx;
    double dy;
    int32_t oldRootSlot;
};
constexpr GrowthT kGrowth[4] = {{-1, +1, eLowerRight}, {+1, +1, eLowerLeft}, {+1, -1, eUpperLeft}, {-1, -1, eUpperRight}};

// Deletes the records in order; the first that cannot go ends the walk.
int32_t DeleteRecords(DataFileC* file, std::span<const int32_t> ids)
{
    for (const int32_t id : ids) {
        DataObjectC record(file, id);
        if (Failed(record.Delete(false))) {
            return E_FAIL;
        }
    }
    return S_OK;
}

} // namespace

class QuadTreeDataC {
public:
    explicit QuadTreeDataC(DataFileC* file) : header(file, 0) { CreateManagers(); }

    void CreateManagers()
    {
        pointNodes = new QuadTreeNodeManagerC(nullptr, 0);
        pointLists = new PointObjectSetMgrC(nullptr, 0);
        rectNodes = new QuadTreeNodeManagerC(nullptr, 0);
        rectLists = new RectObjectSetMgrC(nullptr, 0);
    }
    bool HasManagers() const { return pointNodes && pointLists && rectNodes && rectLists; }
    // The header is not attached here: a loaded one keeps its file.
    [[nodiscard]] int32_t AttachManagers(DataFileC* file)
    {
        int32_t rc = pointNodes->SetDataFile(file);
        if (Succeeded(rc) && Succeeded(rc = pointLists->SetDataFile(file)) &&
            Succeeded(rc = rectNodes->SetDataFile(file))) {
            rc = rectLists->SetDataFile(file);
        }
        return rc;
    }

    [[nodiscard]] int32_t Insert(const QuadTreeObjectC& object, bool& structural);
    [[nodiscard]] int32_t Remove(const QuadTreeObjectC& object);
    [[nodiscard]] int32_t InsertPoint(const QuadTreePointC& point, bool& structural);
    // The leaf that holds or takes the point; `bucket`, when given, learns
    // the first bucket node on the way (or keeps its value when there is
    // none). S_FALSE: the point is outside the root square, or, unless
    // `forInsertion`, in a quadrant without a leaf; an insertion gives such
    // a quadrant a new list.
    [[nodiscard]] int32_t FindPointLeaf(const QuadTreePointC& point, bool forInsertion, LeafSlotT& slot,
                                        PointListHandleC& handle, uint32_t* bucket = nullptr);
    [[nodiscard]] int32_t SplitPointLeaf(const LeafSlotT& slot, const PointListHandleC& handle);
    // S_OK when a split can relieve the full leaf of a split tree, S_FALSE
    // when it cannot (its points and the new one are one position, or its
    // square is the smallest); a failure when a stored point cannot be read.
    [[nodiscard]] int32_t CanSplitPointLeaf(const LeafSlotT& slot, PointListHandleC& handle,
                                            const QuadTreePointC& point);
    [[nodiscard]] int32_t RemovePoint(const QuadTreePointC& point);

    [[nodiscard]] int32_t InsertRect(const QuadTreeRectC& rect, bool& structural);
    // The leaves the rectangle reaches: of a bucket, every list when
    // `forInsertion` is false, else only the one that takes new entries.
    [[nodiscard]] int32_t FindRectLeaves(const QuadTreeRectC& rect, std::vector<LeafSlotT>& slots, bool forInsertion);
    [[nodiscard]] int32_t CollectRectLeaves(uint32_t index, const QuadBoxT& box, std::vector<LeafSlotT>& slots,
                                            bool forInsertion);
    // S_OK when the rectangles of the full list and the new one have a point
    // in common (every split would copy all of them into one child again),
    // S_FALSE when they have none; a failure when a rectangle cannot be read.
    [[nodiscard]] int32_t ShareAPoint(RectListHandleC& handle, const QuadTreeRectC& rect);
    [[nodiscard]] int32_t InsertReference(const LeafSlotT& slot, const QuadTreeRectC& rect, const _ITEMID& ref,
                                          uint32_t& lists, int& splits);
    // Removes the rectangle's references from every leaf it reaches; with
    // `ref` unset the rectangle is identified by object identifier and data
    // item on the way. Then removes it from the store.
    [[nodiscard]] int32_t RemoveRect(const QuadTreeRectC& rect, _ITEMID ref);

    // Gives the full leaf `full` a new list beside it in a bucket: the next
    // free slot of its bucket, else a new bucket node in its place that holds
    // the full list and the new one. The list is made once everything else
    // that can fail has passed, so that a failure leaves none behind.
    template <class Lists, class Handle>
    [[nodiscard]] int32_t AddBucketList(QuadTreeNodeManagerC& nodes, Lists& lists, const LeafSlotT& full,
                                        Handle& handle);

    // Grows the root towards (x, y) by one doubling; `newList` fills the
    // slot on the object's side when set.
    [[nodiscard]] int32_t Grow(QuadTreeNodeManagerC& nodes, double x, double y, const _ITEMID& newList);
    // Bounding square of the objects of an unsplit tree, or the root square
    // of a split one. S_FALSE: an unsplit tree whose list is empty.
    [[nodiscard]] int32_t BoundingSquare(bool rects, QuadBoxT& square, const QuadTreeRectC* extra = nullptr);
    // Gives an unsplit root the square whose upper-right quadrant is the
    // bounding square of its objects, so that searches reach its list.
    [[nodiscard]] int32_t RefreshRoot(bool rects);

    // Identifiers of every record of the index but its header: node chains,
    // list collections and the rectangle store, each before its manager.
    int32_t CollectObjectRecords(std::vector<int32_t>& ids) const;

    template <class Visit>
    bool WalkLeaves(const QuadTreeNodeManagerC& nodes, uint32_t index, Visit visit) const;

    bool modified = false;
    DataObjectC header;
    bool pointSplit = false;
    bool rectSplit = false;
    uint32_t objectCount = 0;
    RefCountPtrC<QuadTreeNodeManagerC> pointNodes;
    RefCountPtrC<PointObjectSetMgrC> pointLists;
    RefCountPtrC<QuadTreeNodeManagerC> rectNodes;
    RefCountPtrC<RectObjectSetMgrC> rectLists;
};

int32_t QuadTreeDataC::CollectObjectRecords(std::vector<int32_t>& ids) const
{
    int32_t rc = S_OK;
    for (QuadTreeNodeManagerC* nodes : {pointNodes.Get(), rectNodes.Get()}) {
        if (rc == S_OK && nodes->GetID() != 0) {
            rc = nodes->CollectRecords(ids);
        }
    }
    if (Succeeded(rc)) {
        rc = pointLists->CollectRecords(ids);
    }
    if (Succeeded(rc)) {
        rc = rectLists->CollectRecords(ids);
    }
    return rc;
}

// Points --------------------------------------------------------------------------------------

int32_t QuadTreeDataC::FindPointLeaf(const QuadTreePointC& point, bool forInsertion, LeafSlotT& slot,
                                     PointListHandleC& handle, uint32_t* bucket)
{
    uint32_t index = 0;
    if (Failed(pointNodes->GetRootIndex(index))) {
        return E_FAIL;
    }
    const QuadTreeNodeC* node = pointNodes->GetNodePtr(index);
    if (!pointSplit) {
        const _ITEMID list = *node->GetChild(eUpperRight);
        if (!list.IsLeaf() || Failed(pointLists->OpenList(list, &handle))) {
            return E_FAIL;
        }
        slot = {index, eUpperRight};
        return S_OK;
    }
    if (!QuadBoxT::Square(*node).Widened().Contains(point.GetX(), point.GetY())) {
        return S_FALSE;
    }
    for (;;) {
        double cx = 0;
        double cy = 0;
        node->GetCenter(cx, cy);
        if (node->IsBucket() && bucket != nullptr) {
            *bucket = index;
            bucket = nullptr;
        }
        const int32_t quadrant = node->IsBucket() ? BucketFillSlot(*node) : point.DetermineQuadrant(cx, cy);
        const _ITEMID child = *node->GetChild(quadrant);
        slot = {index, quadrant};
        if (child.IsLeaf()) {
            return Failed(pointLists->OpenList(child, &handle)) ? E_FAIL : S_OK;
        }
        if (child.IsSet()) {
            index = static_cast<uint32_t>(child.GetNodeIndex());
            node = pointNodes->GetNodePtr(index);
            if (node == nullptr) {
                return E_FAIL;
            }
            continue;
        }
        if (!forInsertion) {
            return S_FALSE;
        }
        int32_t rc = pointLists->CreateList(handle);
        if (Failed(rc)) {
            return rc;
        }
        QuadTreeNodeC changed(*node);
        if (Failed(rc = changed.SetChild(quadrant, handle.GetItemID()))) {
            return rc;
        }
        return pointNodes->ReplaceNode(index, changed);
    }
}

int32_t QuadTreeDataC::SplitPointLeaf(const LeafSlotT& slot, const PointListHandleC& handle)
{
    QuadTreeNodeC node;
    if (pointSplit) {
        const QuadBoxT square = QuadBoxT::Quadrant(*pointNodes->GetNodePtr(slot.node), slot.quadrant);
        if (!(square.xMax - square.xMin >= kMinimumSide)) {
            return E_FAIL;
        }
        node.SetSquare((square.xMin + square.xMax) / 2, (square.yMin + square.yMax) / 2, square.xMax - square.xMin);
    } else {
        QuadBoxT square;
        if (BoundingSquare(false, square) != S_OK) {
            return E_FAIL;
        }
        node.SetSquare((square.xMin + square.xMax) / 2, (square.yMin + square.yMax) / 2, square.xMax - square.xMin);
    }
    double cx = 0;
    double cy = 0;
    node.GetCenter(cx, cy);
    return pointLists->SplitList(handle.GetItemID(), cx, cy, [&](const _ITEMID (&children)[4]) {
        return PlaceSplit(*pointNodes, slot, pointSplit, node, children);
    });
}

int32_t QuadTreeDataC::InsertPoint(const QuadTreePointC& point, bool& structural)
{
    for (;;) {
        uint32_t root = 0;
        if (Failed(pointNodes->GetRootIndex(root))) {
            PointListHandleC handle;
            int32_t rc = pointLists->CreateList(handle);
            if (Succeeded(rc)) {
                rc = handle.AddItem(&point);
            }
            if (Failed(rc)) {
                return rc;
            }
            QuadTreeNodeC node;
            if (Failed(rc = node.SetChild(eUpperRight, handle.GetItemID())) || Failed(rc = pointNodes->AddNode(node))) {
                return rc;
            }
            structural = true;
            return pointNodes->SetRootIndex(pointNodes->GetNodeCount() - 1);
        }
        LeafSlotT slot{};
        PointListHandleC handle;
        int32_t rc = FindPointLeaf(point, true, slot, handle);
        if (rc == S_FALSE) {
            PointListHandleC fresh;
            const QuadTreeNodeC* rootNode = pointNodes->GetNodePtr(root);
            if (!(rootNode->GetSide() <= kMaximumSide)) {
                return E_FAIL;
            }
            rc = pointLists->CreateList(fresh);
            if (Succeeded(rc)) {
                rc = Grow(*pointNodes, point.GetX(), point.GetY(), fresh.GetItemID());
            }
            if (Failed(rc)) {
                return rc;
            }
            structural = true;
            continue;
        }
        if (Failed(rc)) {
            return rc;
        }
        ListBindGuardC<PointListHandleC> guard(&handle);
        if (!guard.IsOk() || handle.GetCapacity() == 0) {
            return E_FAIL;
        }
        if (handle.GetCount() < handle.GetCapacity()) {
            return handle.AddItem(&point);
        }
        const int32_t splittable = pointSplit ? CanSplitPointLeaf(slot, handle, point) : S_OK;
        if (Failed(splittable)) {
            return splittable;
        }
        if (splittable == S_FALSE) {
            PointListHandleC added;
            rc = AddBucketList(*pointNodes, *pointLists, slot, added);
        } else {
            rc = SplitPointLeaf(slot, handle);
        }
        if (Failed(rc)) {
            return rc;
        }
        structural = true;
    }
}

int32_t QuadTreeDataC::CanSplitPointLeaf(const LeafSlotT& slot, PointListHandleC& handle,
                                         const QuadTreePointC& point)
{
    const QuadTreeNodeC* owner = pointNodes->GetNodePtr(slot.node);
    if (owner == nullptr) {
        return E_FAIL;
    }
    if (owner->IsBucket()) {
        return S_FALSE;
    }
    const QuadBoxT square = QuadBoxT::Quadrant(*owner, slot.quadrant);
    if (!(square.xMax - square.xMin >= kMinimumSide)) {
        return S_FALSE;
    }
    for (uint32_t i = 0; i < handle.GetCount(); ++i) {
        double x = 0;
        double y = 0;
        if (Failed(handle.GetCoords(i, x, y))) {
            return E_FAIL;
        }
        if (x != point.GetX() || y != point.GetY()) {
            return S_OK;
        }
    }
    return S_FALSE;
}

template <class Lists, class Handle>
int32_t QuadTreeDataC::AddBucketList(QuadTreeNodeManagerC& nodes, Lists& lists, const LeafSlotT& full, Handle& handle)
{
    const QuadTreeNodeC* current = nodes.GetNodePtr(full.node);
    const _ITEMID* fullList = current != nullptr ? current->GetChild(full.quadrant) : nullptr;
    if (fullList == nullptr || !fullList->IsLeaf()) {
        return E_FAIL;
    }
    QuadTreeNodeC owner(*current);
    if (owner.IsBucket() && full.quadrant < eLowerLeft && !owner.GetChild(full.quadrant + 1)->IsSet()) {
        int32_t rc = lists.CreateList(handle);
        if (Failed(rc) || Failed(rc = owner.SetChild(full.quadrant + 1, handle.GetItemID()))) {
            return rc;
        }
        return nodes.ReplaceNode(full.node, owner);
    }
    const QuadBoxT square = QuadBoxT::Quadrant(owner, full.quadrant);
    QuadTreeNodeC bucket;
    bucket.SetBucket((square.xMin + square.xMax) / 2, (square.yMin + square.yMax) / 2, square.xMax - square.xMin);
    int32_t rc = bucket.SetChild(eUpperLeft, *fullList);
    if (Failed(rc) || Failed(rc = owner.SetChild(full.quadrant, NodeRef(nodes.GetNodeCount())))) {
        return rc;
    }
    if (Failed(rc = lists.CreateList(handle)) || Failed(rc = bucket.SetChild(eUpperRight, handle.GetItemID())) ||
        Failed(rc = nodes.AddNode(bucket))) {
        return rc;
    }
    return nodes.ReplaceNode(full.node, owner);
}

int32_t QuadTreeDataC::RemovePoint(const QuadTreePointC& point)
{
    LeafSlotT slot{};
    PointListHandleC handle;
    constexpr uint32_t kNoBucket = UINT32_MAX;
    uint32_t bucket = kNoBucket;
    if (FindPointLeaf(point, false, slot, handle, &bucket) != S_OK) {
        return E_FAIL;
    }
    bool removed = false;
    int32_t rc = S_OK;
    const auto removeFrom = [&](PointListHandleC& list) {
        ListBindGuardC<PointListHandleC> guard(&list);
        if (!guard.IsOk()) {
            rc = E_FAIL;
            return false;
        }
        for (uint32_t i = list.GetCount(); i > 0; --i) {
            uint32_t id = 0;
            if (Succeeded(list.GetObjectID(i - 1, id)) && id == point.GetObjectID()) {
                if (Failed(rc = list.RemoveItems(i - 1, 1))) {
                    return false;
                }
                removed = true;
            }
        }
        return true;
    };
    if (bucket == kNoBucket) {
        (void)removeFrom(handle);
    } else {
        // The point may be in any list of its bucket.
        const bool walked = WalkLeaves(*pointNodes, bucket, [&](const _ITEMID& leaf) {
            PointListHandleC list;
            if (Failed(pointLists->OpenList(leaf, &list))) {
                rc = E_FAIL;
                return false;
            }
            return removeFrom(list);
        });
        if (!walked && Succeeded(rc)) {
            rc = E_FAIL;
        }
    }
    if (Failed(rc)) {
        return rc;
    }
    return removed ? S_OK : E_FAIL;
}

int32_t QuadTreeDataC::Grow(QuadTreeNodeManagerC& nodes, double x, double y, const _ITEMID& newList)
{
    uint32_t root = 0;
    if (Failed(nodes.GetRootIndex(root))) {
        return E_FAIL;
    }
    const QuadTreeNodeC old = *nodes.GetNodePtr(root);
    double cx = 0;
    double cy = 0;
    old.GetCenter(cx, cy);
    const double d = old.GetSide();
    if (!(d <= kMaximumSide)) {
        return E_FAIL;
    }
    const int32_t quadrant = QuadTreePointC(x, y).DetermineQuadrant(cx, cy);
    const GrowthT& growth = kGrowth[quadrant];
    QuadTreeNodeC grown;
    grown.SetSquare(cx + growth.dx * d / 2, cy + growth.dy * d / 2, 2 * d);
    int32_t rc = newList.IsSet() ? grown.SetChild(quadrant, newList) : S_OK;
    if (Failed(rc) || Failed(rc = grown.SetChild(growth.oldRootSlot, NodeRef(root))) ||
        Failed(rc = nodes.AddNode(grown))) {
        return rc;
    }
    return nodes.SetRootIndex(nodes.GetNodeCount() - 1);
}

// Rectangles -------------------------------------------------------------------------------------

int32_t QuadTreeDataC::CollectRectLeaves(uint32_t index, const QuadBoxT& box, std::vector<LeafSlotT>& slots,
                                         bool forInsertion)
{
    for (int32_t q = 0; q < 4; ++q) {
        const QuadTreeNodeC* node = rectNodes->GetNodePtr(index);
        if (node == nullptr) {
            return E_FAIL;
        }
        if (node->IsBucket() && forInsertion && q != BucketFillSlot(*node)) {
            continue;
        }
        if (!QuadBoxT::Quadrant(*node, q).Widened().Overlaps(box)) {
            continue;
        }
        const _ITEMID child = *node->GetChild(q);
        if (child.IsLeaf()) {
            slots.push_back({index, q});
        } else if (child.IsSet()) {
            const int32_t rc =
                CollectRectLeaves(static_cast<uint32_t>(child.GetNodeIndex()), box, slots, forInsertion);
            if (Failed(rc)) {
                return rc;
            }
        } else if (!node->IsBucket()) {
            RectListHandleC handle;
            int32_t rc = rectLists->CreateList(handle);
            QuadTreeNodeC changed(*node);
            if (Failed(rc) || Failed(rc = changed.SetChild(q, handle.GetItemID())) ||
                Failed(rc = rectNodes->ReplaceNode(index, changed))) {
                return rc;
            }
            slots.push_back({index, q});
        }
    }
    return S_OK;
}

int32_t QuadTreeDataC::FindRectLeaves(const QuadTreeRectC& rect, std::vector<LeafSlotT>& slots, bool forInsertion)
{
    slots.clear();
    uint32_t root = 0;
    if (Failed(rectNodes->GetRootIndex(root))) {
        return E_FAIL;
    }
    const QuadTreeNodeC* node = rectNodes->GetNodePtr(root);
    if (!rectSplit) {
        if (!node->GetChild(eUpperRight)->IsLeaf()) {
            return E_FAIL;
        }
        slots.push_back({root, eUpperRight});
        return S_OK;
    }
    const QuadBoxT box{rect.GetXMin(), rect.GetYMin(), rect.GetXMax(), rect.GetYMax()};
    if (!QuadBoxT::Square(*node).Widened().Contains(box)) {
        return S_FALSE;
    }
    return CollectRectLeaves(root, box, slots, forInsertion);
}

int32_t QuadTreeDataC::ShareAPoint(RectListHandleC& handle, const QuadTreeRectC& rect)
{
    ListBindGuardC<RectListHandleC> guard(&handle);
    if (!guard.IsOk()) {
        return E_FAIL;
    }
    QuadBoxT common{rect.GetXMin(), rect.GetYMin(), rect.GetXMax(), rect.GetYMax()};
    const uint32_t count = handle.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        QuadTreeRectC stored;
        if (Failed(handle.GetRect(i, &stored))) {
            return E_FAIL;
        }
        common = {std::max(common.xMin, stored.GetXMin()), std::max(common.yMin, stored.GetYMin()),
                  std::min(common.xMax, stored.GetXMax()), std::min(common.yMax, stored.GetYMax())};
        if (!(common.xMin <= common.xMax && common.yMin <= common.yMax)) {
            return S_FALSE;
        }
    }
    return S_OK;
}

int32_t QuadTreeDataC::InsertReference(const LeafSlotT& slot, const QuadTreeRectC& rect, const _ITEMID& ref,
                                       uint32_t& lists, int& splits)
{
    const QuadTreeNodeC* owner = rectNodes->GetNodePtr(slot.node);
    const _ITEMID* child = owner != nullptr ? owner->GetChild(slot.quadrant) : nullptr;
    if (child == nullptr) {
        return E_FAIL;
    }
    RectListHandleC handle;
    if (Failed(rectLists->OpenList(*child, &handle))) {
        return E_FAIL;
    }
    {
        ListBindGuardC<RectListHandleC> guard(&handle);
        if (!guard.IsOk() || handle.GetCapacity() == 0) {
            return E_FAIL;
        }
        if (handle.GetCount() < handle.GetCapacity()) {
            const int32_t rc = handle.AddItem(&ref);
            if (Succeeded(rc)) {
                ++lists;
            }
            return rc;
        }
    }
    const QuadBoxT leafSquare = QuadBoxT::Quadrant(*owner, slot.quadrant);
    int32_t inBucket = S_FALSE;
    if (rectSplit) {
        inBucket = owner->IsBucket() || !(leafSquare.xMax - leafSquare.xMin >= kMinimumSide) ? S_OK
                                                                                              : ShareAPoint(handle, rect);
        if (Failed(inBucket)) {
            return inBucket;
        }
    }
    if (inBucket == S_OK) {
        RectListHandleC added;
        int32_t rc = AddBucketList(*rectNodes, *rectLists, slot, added);
        if (Succeeded(rc)) {
            ListBindGuardC<RectListHandleC> guard(&added);
            rc = guard.IsOk() ? added.AddItem(&ref) : E_FAIL;
        }
        if (Succeeded(rc)) {
            ++lists;
            ++splits;  // not a split, but a structural change all the same
        }
        return rc;
    }
    if (++splits > kMaximumRectSplits) {
        return GMP_E_PART_FULL;
    }
    QuadBoxT square = leafSquare;
    if (!rectSplit && BoundingSquare(true, square, &rect) != S_OK) {
        return E_FAIL;
    }
    QuadTreeNodeC node;
    node.SetSquare((square.xMin + square.xMax) / 2, (square.yMin + square.yMax) / 2, square.xMax - square.xMin);
    double cx = 0;
    double cy = 0;
    node.GetCenter(cx, cy);
    // The node of the split: a new one below the leaf's node, or that node
    // itself when the root leaf splits.
    const uint32_t index = rectSplit ? rectNodes->GetNodeCount() : slot.node;
    int32_t rc = rectLists->SplitList(handle.GetItemID(), cx, cy, [&](const _ITEMID (&children)[4]) {
        return PlaceSplit(*rectNodes, slot, rectSplit, node, children);
    });
    if (Failed(rc)) {
        return rc;
    }
    bool reaches[4];
    rect.DetermineQuadrants(cx, cy, reaches);
    for (int32_t q = 0; q < 4; ++q) {
        if (reaches[q]) {
            rc = InsertReference({index, q}, rect, ref, lists, splits);
            if (Failed(rc)) {
                return rc;
            }
        }
    }
    return S_OK;
}

int32_t QuadTreeDataC::InsertRect(const QuadTreeRectC& rect, bool& structural)
{
    RectObjectDataMgrC& store = rectLists->GetRectDataMgr();
    std::vector<LeafSlotT> slots;
    for (;;) {
        uint32_t root = 0;
        if (Failed(rectNodes->GetRootIndex(root))) {
            RectListHandleC handle;
            int32_t rc = rectLists->CreateList(handle);
            QuadTreeNodeC node;
            if (Failed(rc) || Failed(rc = node.SetChild(eUpperRight, handle.GetItemID())) ||
                Failed(rc = rectNodes->AddNode(node)) ||
                Failed(rc = rectNodes->SetRootIndex(rectNodes->GetNodeCount() - 1))) {
                return rc;
            }
            slots = {{rectNodes->GetNodeCount() - 1, eUpperRight}};
            structural = true;
            break;
        }
        const int32_t rc = FindRectLeaves(rect, slots, true);
        if (rc == S_OK) {
            break;
        }
        if (rc != S_FALSE) {
            return rc;
        }
        const int32_t grown = Grow(*rectNodes, (rect.GetXMin() + rect.GetXMax()) / 2,
                                   (rect.GetYMin() + rect.GetYMax()) / 2, _ITEMID());
        if (Failed(grown)) {
            return grown;
        }
        structural = true;
    }
    _ITEMID ref;
    int32_t rc = store.AddRect(&rect, ref);
    if (Failed(rc)) {
        return rc;
    }
    uint32_t lists = 0;
    int splits = 0;
    for (const LeafSlotT& slot : slots) {
        rc = InsertReference(slot, rect, ref, lists, splits);
        if (Failed(rc)) {
            break;
        }
    }
    if (splits > 0) {
        structural = true;
    }
    if (Failed(rc)) {
        // Take the references made so far back out, so that the rectangle
        // is not found by queries after the insertion failed. The caller
        // hears the insertion's failure whether or not this succeeds.
        (void)RemoveRect(rect, ref);
        return rc == GMP_E_PART_FULL ? rc : E_FAIL;
    }
    return store.SetRefCount(ref, lists);
}

int32_t QuadTreeDataC::RemoveRect(const QuadTreeRectC& rect, _ITEMID ref)
{
    std::vector<LeafSlotT> slots;
    if (FindRectLeaves(rect, slots, false) != S_OK) {
        return E_FAIL;
    }
    for (const LeafSlotT& slot : slots) {
        RectListHandleC handle;
        if (Failed(rectLists->OpenList(*rectNodes->GetNodePtr(slot.node)->GetChild(slot.quadrant), &handle))) {
            return E_FAIL;
        }
        ListBindGuardC<RectListHandleC> guard(&handle);
        if (!guard.IsOk()) {
            return E_FAIL;
        }
        for (uint32_t i = 0; i < handle.GetCount();) {
            _ITEMID entry;
            if (Failed(handle.GetItem(i, &entry))) {
                return E_FAIL;
            }
            if (!ref.IsSet()) {
                QuadTreeRectC stored;
                if (Succeeded(handle.GetRect(i, &stored)) && stored.GetObjectID() == rect.GetObjectID() &&
                    stored.GetDataItem() == rect.GetDataItem()) {
                    ref = entry;
                }
            }
            if (ref.IsSet() && entry.IsEqual(ref)) {
                const int32_t rc = handle.RemoveItems(i, 1);
                if (Failed(rc)) {
                    return rc;
                }
                continue;
            }
            ++i;
        }
    }
    return ref.IsSet() ? rectLists->GetRectDataMgr().RemoveRect(ref) : E_FAIL;
}

// Shared steps ---------------------------------------------------------------------------------------

int32_t QuadTreeDataC::BoundingSquare(bool rects, QuadBoxT& square, const QuadTreeRectC* extra)
{
    QuadTreeNodeManagerC& nodes = rects ? *rectNodes : *pointNodes;
    uint32_t root = 0;
    if (Failed(nodes.GetRootIndex(root))) {
        return E_FAIL;
    }
    const QuadTreeNodeC* node = nodes.GetNodePtr(root);
    if (rects ? rectSplit : pointSplit) {
        square = QuadBoxT::Square(*node);
        return S_OK;
    }
    const _ITEMID list = *node->GetChild(eUpperRight);
    if (!list.IsLeaf()) {
        return E_FAIL;
    }
    QuadBoxT box = QuadBoxT::Empty();
    const auto unite = [&box](const QuadBoxT& other) {
        box = box.IsEmpty() ? other
                            : QuadBoxT{std::min(box.xMin, other.xMin), std::min(box.yMin, other.yMin),
                                       std::max(box.xMax, other.xMax), std::max(box.yMax, other.yMax)};
    };
    if (rects) {
        RectListHandleC handle;
        if (Failed(rectLists->OpenList(list, &handle))) {
            return E_FAIL;
        }
        ListBindGuardC<RectListHandleC> guard(&handle);
        for (uint32_t i = 0; guard.IsOk() && i < handle.GetCount(); ++i) {
            QuadTreeRectC rect;
            if (Failed(handle.GetRect(i, &rect))) {
                return E_FAIL;
            }
            unite({rect.GetXMin(), rect.GetYMin(), rect.GetXMax(), rect.GetYMax()});
        }
        if (!guard.IsOk()) {
            return E_FAIL;
        }
    } else {
        PointListHandleC handle;
        if (Failed(pointLists->OpenList(list, &handle))) {
            return E_FAIL;
        }
        ListBindGuardC<PointListHandleC> guard(&handle);
        for (uint32_t i = 0; guard.IsOk() && i < handle.GetCount(); ++i) {
            QuadTreePointC point;
            if (Failed(handle.GetItem(i, &point))) {
                return E_FAIL;
            }
            unite({point.GetX(), point.GetY(), point.GetX(), point.GetY()});
        }
        if (!guard.IsOk()) {
            return E_FAIL;
        }
    }
    if (extra != nullptr) {
        // The rectangle that caused the split must lie inside the new root.
        unite({extra->GetXMin(), extra->GetYMin(), extra->GetXMax(), extra->GetYMax()});
    }
    if (box.IsEmpty()) {
        return S_FALSE;
    }
    const double cx = (box.xMin + box.xMax) / 2;
    const double cy = (box.yMin + box.yMax) / 2;
    const double half = std::max(box.xMax - box.xMin, box.yMax - box.yMin) / 2 + kMinimumSide;
    square = {cx - half, cy - half, cx + half, cy + half};
    return S_OK;
}

int32_t QuadTreeDataC::RefreshRoot(bool rects)
{
    QuadTreeNodeManagerC& nodes = rects ? *rectNodes : *pointNodes;
    uint32_t root = 0;
    if ((rects ? rectSplit : pointSplit) || Failed(nodes.GetRootIndex(root))) {
        return S_OK;
    }
    QuadBoxT square;
    const int32_t rc = BoundingSquare(rects, square);
    if (rc != S_OK) {
        // An emptied tree keeps its square: there is nothing to reach.
        return rc == S_FALSE ? S_OK : E_FAIL;
    }
    QuadTreeNodeC node(*nodes.GetNodePtr(root));
    node.SetSquare(square.xMin, square.yMin, 2 * (square.xMax - square.xMin));
    return nodes.ReplaceNode(root, node);
}

int32_t QuadTreeDataC::Insert(const QuadTreeObjectC& object, bool& structural)
{
    switch (object.GetType()) {
    case QuadTreeObjectC::eTypePoint: {
        const auto* point = dynamic_cast<const QuadTreePointC*>(&object);
        return point != nullptr ? InsertPoint(*point, structural) : E_FAIL;
    }
    case QuadTreeObjectC::eTypeRect2:
    case QuadTreeObjectC::eTypeRect4:
    case QuadTreeObjectC::eTypeRect8:
    case QuadTreeObjectC::eTypeRect16: {
        const auto* rect = dynamic_cast<const QuadTreeRectC*>(&object);
        return rect != nullptr ? InsertRect(*rect, structural) : E_INVALIDARG;
    }
    default:
        return E_FAIL;
    }
}

int32_t QuadTreeDataC::Remove(const QuadTreeObjectC& object)
{
    switch (object.GetType()) {
    case QuadTreeObjectC::eTypePoint: {
        const auto* point = dynamic_cast<const QuadTreePointC*>(&object);
        return point != nullptr ? RemovePoint(*point) : E_FAIL;
    }
    case QuadTreeObjectC::eTypeRect2:
    case QuadTreeObjectC::eTypeRect4:
    case QuadTreeObjectC::eTypeRect8:
    case QuadTreeObjectC::eTypeRect16: {
        const auto* rect = dynamic_cast<const QuadTreeRectC*>(&object);
        return rect != nullptr ? RemoveRect(*rect, _ITEMID()) : E_INVALIDARG;
    }
    default:
        return E_FAIL;
    }
}

int32_t QuadTreeC::WriteBack(bool structural)
{
    const DataFileC::SecurityLevel level = GetSecurityLevel();
    if (level == DataFileC::eSecurityHigh || (level == DataFileC::eSecurityNormal && structural)) {
        return Store(nullptr, nullptr);
    }
    // Not written through: the owner learns from IsDirty that a Store is due.
    m_data->modified = true;
    return S_OK;
}

template <class Visit>
bool QuadTreeDataC::WalkLeaves(const QuadTreeNodeManagerC& nodes, uint32_t index, Visit visit) const
{
    const QuadTreeNodeC* node = nodes.GetNodePtr(index);
    if (node == nullptr) {
        return false;
    }
    for (int32_t q = 0; q < 4; ++q) {
        const _ITEMID child = *node->GetChild(q);
        if (child.IsLeaf() ? !visit(child)
                           : child.IsSet() && !WalkLeaves(nodes, static_cast<uint32_t>(child.GetNodeIndex()), visit)) {
            return false;
        }
    }
    return true;
}

// Index ---------------------------------------------------------------------------------------------

QuadTreeC::QuadTreeC(DataFileC* file) : m_data(new QuadTreeDataC(file))
{
    // Attaching only stores the file in the fresh managers, which cannot
    // fail; a constructor could not answer anyway.
    (void)SetDataFile(file);
}

QuadTreeC::QuadTreeC(const QuadTreeC&) : m_data(new QuadTreeDataC(nullptr)) {}

QuadTreeC::~QuadTreeC()
{
    delete m_data;
}

int32_t QuadTreeC::AddObject(const QuadTreeObjectC& object)
{
    if (!object.IsValid()) {
        return E_INVALIDARG;
    }
    if (m_data == nullptr) {
        return E_UNEXPECTED;
    }
    if (!m_data->HasManagers()) {
        return E_FAIL;
    }
    bool structural = false;
    const int32_t rc = m_data->Insert(object, structural);
    if (Failed(rc)) {
        if (structural) {
            m_data->modified = true;
        }
        return rc;
    }
    // Counted before the write-back, so that the stored header holds it.
    ++m_data->objectCount;
    return WriteBack(structural);
}

int32_t QuadTreeC::RemoveObject(const QuadTreeObjectC& object)
{
    if (!object.IsValid()) {
        return E_INVALIDARG;
    }
    if (m_data == nullptr) {
        return E_UNEXPECTED;
    }
    if (!m_data->HasManagers()) {
        return E_FAIL;
    }
    const int32_t rc = m_data->Remove(object);
    if (Failed(rc)) {
        return rc;
    }
    --m_data->objectCount;
    m_data->modified = true;
    return S_OK;
}

int32_t QuadTreeC::UpdateObject(const QuadTreeObjectC& oldObject, const QuadTreeObjectC& newObject)
{
    if (!oldObject.IsValid() || !newObject.IsValid()) {
        return E_INVALIDARG;
    }
    if (m_data == nullptr) {
        return E_UNEXPECTED;
    }
    if (!m_data->HasManagers()) {
        return E_FAIL;
    }
    const bool oldPoint = oldObject.GetType() == QuadTreeObjectC::eTypePoint;
    const bool newPoint = newObject.GetType() == QuadTreeObjectC::eTypePoint;
    if (oldPoint != newPoint) {
        return E_INVALIDARG;
    }
    if (Failed(m_data->Remove(oldObject))) {
        return E_FAIL;
    }
    m_data->modified = true;
    bool structural = false;
    const int32_t rc = m_data->Insert(newObject, structural);
    if (Failed(rc)) {
        // The old object goes back rather than being lost; the caller hears
        // why the new one could not be inserted either way.
        bool restored = false;
        (void)m_data->Insert(oldObject, restored);
        return rc;
    }
    return WriteBack(structural);
}

int32_t QuadTreeC::RemoveAllObjects()
{
    if (m_data == nullptr) {
        return E_UNEXPECTED;
    }
    if (!m_data->HasManagers()) {
        return E_FAIL;
    }
    // The index is emptied as a whole or not at all. Every record of the
    // objects is found first (a damaged index fails here, unchanged); an
    // empty index then takes the full one's place, in the file through the
    // header's one store; only then do the old records go. A failure before
    // the header is stored leaves the index as it was, one after it an
    // empty index beside old records that nothing names any more.
    std::vector<int32_t> ids;
    int32_t rc = m_data->CollectObjectRecords(ids);
    if (Failed(rc)) {
        return rc;
    }
    DataFileC* file = m_data->header.GetDataFile();
    QuadTreeDataC* full = m_data;
    m_data = new QuadTreeDataC(nullptr);
    rc = m_data->AttachManagers(file);
    // The header keeps its record: a stored index is replaced in place.
    m_data->header = full->header;
    m_data->modified = true;
    if (Succeeded(rc) && m_data->header.GetID() != 0) {
        rc = Store(nullptr, nullptr);
    }
    if (Failed(rc)) {
        delete m_data;
        m_data = full;
        return rc;
    }
    delete full;
    return DeleteRecords(file, ids);
}

int32_t QuadTreeC::QueryObjects(int32_t typeMask, const EnvelopeC& envelope, QuadTreeIteratorC& iterator) const
{
    if (m_data == nullptr) {
        return E_UNEXPECTED;
    }
    if (iterator.GetData() == nullptr || !m_data->HasManagers()) {
        return E_FAIL;
    }
    if (Failed(m_data->RefreshRoot(false)) || Failed(m_data->RefreshRoot(true))) {
        return E_FAIL;
    }
    return iterator.GetData()->Init(typeMask, envelope, Point3DC(), m_data->pointNodes, m_data->pointLists,
                                    m_data->rectNodes, m_data->rectLists);
}

int32_t QuadTreeC::GetClosestObjects(int32_t typeMask, const EnvelopeC& envelope, const Point3DC& reference,
                                     QuadTreeIteratorC& iterator) const
{
    return ClosestObjects(typeMask, envelope, reference, false, iterator);
}

int32_t QuadTreeC::GetClosestObjectsOnEllipsoid(int32_t typeMask, const Point3DC& reference,
                                                QuadTreeIteratorC& iterator) const
{
    return ClosestObjects(typeMask, EnvelopeC(), reference, true, iterator);
}

int32_t QuadTreeC::ClosestObjects(int32_t typeMask, const EnvelopeC& envelope, const Point3DC& reference,
                                  bool onEllipsoid, QuadTreeIteratorC& iterator) const
{
    if (m_data == nullptr) {
        return E_UNEXPECTED;
    }
    if (iterator.GetData() == nullptr || !m_data->HasManagers()) {
        return E_FAIL;
    }
    if (!envelope.IsEmpty()) {
        return E_NOTIMPL;
    }
    // As for an envelope query: a root square that could not be brought up
    // to date would hide points from the search.
    if (Failed(m_data->RefreshRoot(false))) {
        return E_FAIL;
    }
    return iterator.GetData()->Init(typeMask, envelope, reference, m_data->pointNodes, m_data->pointLists,
                                    m_data->rectNodes, m_data->rectLists, onEllipsoid);
}

int32_t QuadTreeC::GetEnvelope(EnvelopeC& envelope) const
{
    if (m_data == nullptr) {
        return E_UNEXPECTED;
    }
    if (!m_data->HasManagers()) {
        return E_FAIL;
    }
    QuadBoxT total = QuadBoxT::Empty();
    for (const bool rects : {false, true}) {
        QuadTreeNodeManagerC& nodes = rects ? *m_data->rectNodes : *m_data->pointNodes;
        if (nodes.GetNodeCount() == 0) {
            continue;
        }
        QuadBoxT square;
        if (m_data->BoundingSquare(rects, square) != S_OK) {
            return E_FAIL;
        }
        total = total.IsEmpty() ? square
                                : QuadBoxT{std::min(total.xMin, square.xMin), std::min(total.yMin, square.yMin),
                                           std::max(total.xMax, square.xMax), std::max(total.yMax, square.yMax)};
    }
    if (total.IsEmpty()) {
        return E_FAIL;
    }
    envelope.SetEmpty();
    total.ToEnvelope(envelope);
    return S_OK;
}

uint32_t QuadTreeC::GetObjectCount() const
{
    return m_data != nullptr ? m_data->objectCount : 0;
}

int32_t QuadTreeC::GetID() const
{
    return m_data != nullptr ? m_data->header.GetID() : 0;
}

DataFileC* QuadTreeC::GetDataFile() const
{
    return m_data != nullptr ? m_data->header.GetDataFile() : nullptr;
}

int32_t QuadTreeC::SetDataFile(DataFileC* file)
{
    if (m_data == nullptr) {
        return E_UNEXPECTED;
    }
    if (!m_data->HasManagers()) {
        return E_FAIL;
    }
    const int32_t rc = m_data->AttachManagers(file);
    return Failed(rc) ? rc : m_data->header.SetDataFile(file);
}

DataFileC::SecurityLevel QuadTreeC::GetSecurityLevel() const
{
    const DataFileC* file = GetDataFile();
    return file != nullptr ? file->GetSecurityLevel() : DataFileC::eSecurityHigh;
}

int32_t QuadTreeC::SetSecurityLevel(DataFileC::SecurityLevel level)
{
    DataFileC* file = GetDataFile();
    return file != nullptr ? file->SetSecurityLevel(level) : S_OK;
}

int32_t QuadTreeC::Store(DataFileC* file, int32_t* id)
{
    if (m_data == nullptr) {
        return E_UNEXPECTED;
    }
    if (!m_data->HasManagers()) {
        return E_FAIL;
    }
    QuadTreeDataC& d = *m_data;
    d.header.Clear();
    int32_t rc = WriteI16(d.header, static_cast<int16_t>(kHeaderVersion));
    const auto storeNodes = [&](QuadTreeNodeManagerC& nodes) {
        if (rc == S_OK && nodes.IsDirty()) {
            rc = nodes.Store(file, nullptr);
        }
        if (rc == S_OK) {
            rc = WriteU32(d.header, nodes.GetID());
        }
    };
    const auto storeLists = [&](auto& lists) {
        if (rc == S_OK && lists.IsDirty()) {
            rc = lists.Store(file, nullptr);
        }
        if (rc == S_OK) {
            rc = WriteI32(d.header, lists.GetID());
        }
    };
    storeNodes(*d.pointNodes);
    storeLists(*d.pointLists);
    storeNodes(*d.rectNodes);
    storeLists(*d.rectLists);
    if (rc == S_OK) {
        rc = WriteU8(d.header, d.pointSplit ? 1 : 0);
    }
    if (rc == S_OK) {
        rc = WriteU8(d.header, d.rectSplit ? 1 : 0);
    }
    if (rc == S_OK) {
        rc = WriteU32(d.header, d.objectCount);
    }
    if (rc == S_OK) {
        rc = d.header.Store(file, id);
    }
    if (Failed(rc)) {
        // What did not reach the file is still to be stored.
        d.modified = true;
        return rc;
    }
    d.modified = false;
    return S_OK;
}

int32_t QuadTreeC::Load(int32_t id, DataFileC* file)
{
    if (m_data == nullptr) {
        return E_UNEXPECTED;
    }
    QuadTreeDataC& d = *m_data;
    int32_t rc = d.header.Load(id, file);
    if (Failed(rc)) {
        return rc;
    }
    // A loaded index starts from fresh managers: nothing of the previous
    // content may stay beside what the file holds.
    d.CreateManagers();
    DataFileC* const source = d.header.GetDataFile();
    if (Failed(rc = d.AttachManagers(source))) {
        return rc;
    }
    uint16_t version = 0;
    d.header.Seek(0, StreamC::eSeekBegin);
    rc = ReadI16(d.header, reinterpret_cast<int16_t&>(version));
    if (rc != S_OK) {
        return rc;
    }
    if (version != kHeaderVersion) {
        return E_FAIL;
    }
    const auto loadNodes = [&](QuadTreeNodeManagerC& nodes) {
        uint32_t first = 0;
        if (rc == S_OK) {
            rc = ReadU32(d.header, first);
        }
        if (rc == S_OK && first >= 1) {
            rc = nodes.Load(first, source);
        }
    };
    const auto loadLists = [&](auto& lists) {
        int32_t first = 0;
        if (rc == S_OK) {
            rc = ReadI32(d.header, first);
        }
        if (rc == S_OK && first >= 1) {
            rc = lists.Load(first, source);
        }
    };
    loadNodes(*d.pointNodes);
    loadLists(*d.pointLists);
    loadNodes(*d.rectNodes);
    loadLists(*d.rectLists);
    uint8_t pointSplit = 0;
    uint8_t rectSplit = 0;
    if (rc == S_OK) {
        rc = ReadU8(d.header, pointSplit);
    }
    if (rc == S_OK) {
        rc = ReadU8(d.header, rectSplit);
    }
    if (rc == S_OK) {
        rc = ReadU32(d.header, d.objectCount);
    }
    if (rc != S_OK) {
        return rc;
    }
    d.pointSplit = pointSplit != 0;
    d.rectSplit = rectSplit != 0;
    d.modified = false;
    return S_OK;
}

int32_t QuadTreeC::Delete()
{
    if (m_data == nullptr) {
        return E_UNEXPECTED;
    }
    if (!m_data->HasManagers()) {
        return E_FAIL;
    }
    QuadTreeDataC& d = *m_data;
    if (d.header.GetID() == 0) {
        return E_FAIL;
    }
    // Every record is found before the first one goes, so that a damaged
    // index is left whole rather than half deleted. The header goes first:
    // once it is gone the index is gone, and a failure after it leaves only
    // records that nothing names.
    std::vector<int32_t> ids{d.header.GetID()};
    const int32_t rc = d.CollectObjectRecords(ids);
    if (Failed(rc)) {
        return rc;
    }
    DataFileC* file = d.header.GetDataFile();
    DataObjectC header(file, ids.front());
    if (Failed(header.Delete(false))) {
        return E_FAIL;
    }
    delete m_data;
    m_data = new QuadTreeDataC(nullptr);
    const int32_t attached = SetDataFile(file);
    const int32_t deleted = DeleteRecords(file, std::span(ids).subspan(1));
    return Failed(deleted) ? deleted : attached;
}

bool QuadTreeC::IsDirty() const
{
    return m_data != nullptr && m_data->modified;
}

bool QuadTreeC::TestTree() const
{
    if (m_data == nullptr || !m_data->HasManagers()) {
        return false;
    }
    QuadTreeDataC& d = *m_data;
    uint32_t points = 0;
    uint32_t root = 0;
    if (Succeeded(d.pointNodes->GetRootIndex(root)) &&
        !d.WalkLeaves(*d.pointNodes, root, [&](const _ITEMID& leaf) {
            PointListHandleC handle;
            if (Failed(d.pointLists->OpenList(leaf, &handle))) {
                return false;
            }
            ListBindGuardC<PointListHandleC> guard(&handle);
            for (uint32_t i = 0; i < handle.GetCount(); ++i) {
                QuadTreePointC point;
                if (!guard.IsOk() || Failed(handle.GetItem(i, &point))) {
                    return false;
                }
                ++points;
            }
            return guard.IsOk();
        })) {
        return false;
    }
    // Rectangle references: each distinct rectangle once, and its count of
    // referring lists must be the one it carries.
    std::map<std::pair<int32_t, int32_t>, uint32_t> references;
    if (Succeeded(d.rectNodes->GetRootIndex(root)) &&
        !d.WalkLeaves(*d.rectNodes, root, [&](const _ITEMID& leaf) {
            RectListHandleC handle;
            if (Failed(d.rectLists->OpenList(leaf, &handle))) {
                return false;
            }
            ListBindGuardC<RectListHandleC> guard(&handle);
            std::vector<std::pair<int32_t, int32_t>> inList;
            for (uint32_t i = 0; i < handle.GetCount(); ++i) {
                _ITEMID ref;
                if (!guard.IsOk() || Failed(handle.GetItem(i, &ref))) {
                    return false;
                }
                inList.emplace_back(ref.GetObjectID(), ref.GetItemNumber());
            }
            std::sort(inList.begin(), inList.end());
            inList.erase(std::unique(inList.begin(), inList.end()), inList.end());
            for (const auto& ref : inList) {
                ++references[ref];
            }
            return guard.IsOk();
        })) {
        return false;
    }
    for (const auto& [ref, lists] : references) {
        QuadTreeRectC rect;
        if (Failed(d.rectLists->GetRectDataMgr().ReadRect(_ITEMID(ref.first, ref.second), &rect)) ||
            rect.GetRefCount() != lists) {
            return false;
        }
    }
    return points + references.size() == d.objectCount;
}

} // namespace GMP
