#pragma once
// Nodes of a quadtree and the manager that keeps all nodes of one tree in
// memory, writes them to the data file as a chain of data objects of up to
// 535 node records each and reads the chain back. The manager also collects
// the leaves that a search box reaches.

#include "GMP_PersistStream.h"
#include "GMP_QuadTreeObject.h"
#include "GMP_RefCount.h"

#include <cstdint>
#include <vector>

namespace GMP {

class DataFileC;
class EnvelopeC;

// A square (centre and side) with four child slots, one per quadrant; a slot
// is empty, a node reference or a leaf list. A bucket node holds the entries
// of a leaf that no split can separate (they share a point): each of its
// slots covers the whole square, and a full bucket continues in a bucket
// node in its last slot. It is stored with its side negated.
class QuadTreeNodeC : public PersistStreamC {
public:
    QuadTreeNodeC();
    QuadTreeNodeC(const QuadTreeNodeC& other);
    QuadTreeNodeC& operator=(const QuadTreeNodeC& other);
    ~QuadTreeNodeC() override;

    // Centre from the lower-left corner and half the extents; the side is
    // the X extent (the node is square).
    [[nodiscard]] int32_t SetEnvelope(const EnvelopeC& envelope);
    void SetSquare(double cx, double cy, double side);
    void SetBucket(double cx, double cy, double side);
    bool IsBucket() const { return m_side < 0; }
    void GetEnvelope(EnvelopeC& envelope) const;
    // Any other quadrant leaves the envelope unchanged.
    void GetQuadrantEnvelope(int32_t quadrant, EnvelopeC& envelope) const;
    void GetCenter(double& x, double& y) const
    {
        x = m_cx;
        y = m_cy;
    }
    double GetSide() const { return IsBucket() ? -m_side : m_side; }
    // The square has no NaN in it.
    bool HasSquare() const;

    [[nodiscard]] int32_t SetChild(int32_t quadrant, const _ITEMID& child);
    const _ITEMID* GetChild(int32_t quadrant) const;

    void GetVersion(unsigned char& major, unsigned char& minor) const override;
    uint32_t GetStreamSize() const override { return kRecordSize; }
    [[nodiscard]] int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override;
    [[nodiscard]] int32_t Load(StreamC& stream) override;

    static constexpr uint32_t kRecordSize = 56;

private:
    double m_cx;
    double m_cy;
    double m_side;
    _ITEMID m_children[4];
};

// A search box in the plane; bounds are closed (touching counts).
struct QuadBoxT {
    double xMin;
    double yMin;
    double xMax;
    double yMax;

    bool IsEmpty() const;
    bool Overlaps(const QuadBoxT& other) const
    {
        return xMin <= other.xMax && other.xMin <= xMax && yMin <= other.yMax && other.yMin <= yMax;
    }
    bool Contains(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
    bool Contains(const QuadBoxT& other) const
    {
        return other.xMin >= xMin && other.xMax <= xMax && other.yMin >= yMin && other.yMax <= yMax;
    }
    QuadBoxT Grown(double by) const { return {xMin - by, yMin - by, xMax + by, yMax + by}; }
    // Squares of different nodes are computed from their own centre and
    // side, so a child's square and its parent's quadrant meet only up to a
    // few units in the last place; searches widen squares by this much.
    double Tolerance() const;
    QuadBoxT Widened() const { return Grown(Tolerance()); }
    static QuadBoxT Empty();
    static QuadBoxT Of(const EnvelopeC& envelope);
    // The quadrant square of the slot; a bucket's slots each cover its square.
    static QuadBoxT Quadrant(const QuadTreeNodeC& node, int32_t quadrant);
    static QuadBoxT Square(const QuadTreeNodeC& node);
    void ToEnvelope(EnvelopeC& envelope) const;
};

class QuadTreeNodeManagerC : public RefCountC {
public:
    static constexpr uint32_t kNodesPerObject = 535;
    static constexpr uint32_t kChainHeaderSize = 14;

    QuadTreeNodeManagerC(DataFileC* file = nullptr, uint32_t firstObjectId = 0);
    ~QuadTreeNodeManagerC() override;

    uint32_t GetNodeCount() const { return static_cast<uint32_t>(m_nodes.size()); }
    [[nodiscard]] int32_t GetRootIndex(uint32_t& index) const;
    [[nodiscard]] int32_t SetRootIndex(uint32_t index);
    [[nodiscard]] int32_t AddNode(const QuadTreeNodeC& node);
    [[nodiscard]] int32_t GetNode(uint32_t index, QuadTreeNodeC& node) const;
    // Valid until the next AddNode.
    const QuadTreeNodeC* GetNodePtr(uint32_t index) const;
    [[nodiscard]] int32_t ReplaceNode(uint32_t index, const QuadTreeNodeC& node);
    // The root index stays as it was.
    [[nodiscard]] int32_t RemoveAllNodes();
    [[nodiscard]] int32_t SetDataFile(DataFileC* file);
    DataFileC* GetDataFile() const { return m_file; }
    bool IsDirty() const { return m_modified; }
    uint32_t GetID() const { return m_firstObjectId; }

    [[nodiscard]] int32_t Load(uint32_t id, DataFileC* file);
    [[nodiscard]] int32_t Store(DataFileC* file, const int32_t* id);
    // Deletes the stored chain (the nodes in memory stay).
    [[nodiscard]] int32_t Delete();
    // Identifiers of the stored chain, in chain order.
    [[nodiscard]] int32_t CollectRecords(std::vector<int32_t>& ids) const;

    // Appends the leaves below `node` whose quadrant overlaps `box` and not
    // `exclusion` (an empty exclusion excludes nothing), depth first in
    // quadrant order. With `smallestGap`, the smallest positive amount by
    // which a reached quadrant extends beyond the box lowers the value there
    // (NaN counts as none yet).
    [[nodiscard]] int32_t CollectLeaves(const QuadTreeNodeC& node, const EnvelopeC& box, const EnvelopeC& exclusion,
                                        std::vector<_ITEMID>& leaves, double* smallestGap) const;
    [[nodiscard]] int32_t CollectLeaves(const QuadTreeNodeC& node, const QuadBoxT& box, const QuadBoxT& exclusion,
                                        std::vector<_ITEMID>& leaves, double* smallestGap) const;

private:
    // Walks the chain from `id`, handing each object to `visit`; a chain
    // that comes back to an object it passed is refused.
    template <class Visit>
    [[nodiscard]] int32_t WalkChain(int32_t id, Visit visit) const;
    // Every node reference is in range and every node is reached once from
    // the root at most: the tree has no cycle.
    bool NodesFormTree() const;

    std::vector<QuadTreeNodeC> m_nodes;
    uint32_t m_firstObjectId;
    bool m_modified = false;
    DataFileC* m_file;
    uint32_t m_rootIndex = 0;
};

} // namespace GMP
