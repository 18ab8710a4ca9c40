/*
 * Keeps a quadtree as an indexed array of nodes, works out the squares they cover, and stores the
 * array in a data file. A child reference is unset, names another node by index, or is a leaf that
 * CollectLeaves passes on to its caller. Store spreads the nodes over a chain of file objects,
 * each naming the next, and Load reads the chain back through WalkChain and accepts it when
 * NodesFormTree finds no node referenced twice. CollectLeaves descends from a given node and
 * relies on that property to come to an end.
 */
#include "GMP_QuadTreeNode.h"

#include "GMP_DataFile.h"
#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_Result.h"
#include "GMP_StreamIO.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <set>

namespace GMP {

// Node ---------------------------------------------------------------------------

QuadTreeNodeC::QuadTreeNodeC() : m_cx(GetQuietNAN4Double()), m_cy(GetQuietNAN4Double()), m_side(GetQuietNAN4Double())
{
}

QuadTreeNodeC::QuadTreeNodeC(const QuadTreeNodeC& other) : PersistStreamC(other)
{
    *this = other;
}

QuadTreeNodeC& QuadTreeNodeC::operator=(const QuadTreeNodeC& other)
{
    m_cx = other.m_cx;
    m_cy = other.m_cy;
    m_side = other.m_side;
    for (int i = 0; i < 4; ++i) {
        m_children[i] = other.m_children[i];
    }
    return *this;
}

QuadTreeNodeC::~QuadTreeNodeC() = default;

// The side comes from the width alone, while the height just helps to place the centre. An
// envelope from 0 to 10 in x and 0 to 4 in y gives the centre (5, 2) and the side 10, so the
// square spans -3 to 7 in y. A refused envelope leaves the node as it was.
int32_t QuadTreeNodeC::SetEnvelope(const EnvelopeC& envelope)
{
    if (envelope.IsEmpty()) {
        return E_INVALIDARG;
    }
    if (IsNAN(envelope.GetXMin()) || IsNAN(envelope.GetYMin())) {
        return E_FAIL;
    }
    m_cx = envelope.GetXMin() + envelope.GetDeltaX() / 2.0;
    m_cy = envelope.GetYMin() + envelope.GetDeltaY() / 2.0;
    m_side = envelope.GetDeltaX();
    return S_OK;
}

void QuadTreeNodeC::SetSquare(double cx, double cy, double side)
{
    m_cx = cx;
    m_cy = cy;
    m_side = side;
}

// The sign of the stored side is what marks a bucket, so the mark is saved and loaded with the
// side and needs no field of its own. `side` has to be passed as a positive number.
void QuadTreeNodeC::SetBucket(double cx, double cy, double side)
{
    SetSquare(cx, cy, -side);
}

// The constructor fills all three values with NaN, so this tells a node that was given a square
// from a fresh one.
bool QuadTreeNodeC::HasSquare() const
{
    return !IsNAN(m_cx) && !IsNAN(m_cy) && !IsNAN(m_side);
}

void QuadTreeNodeC::GetEnvelope(EnvelopeC& envelope) const
{
    QuadBoxT::Square(*this).ToEnvelope(envelope);
}

// A quadrant number outside the range leaves `envelope` untouched, and the caller gets no sign of
// it.
void QuadTreeNodeC::GetQuadrantEnvelope(int32_t quadrant, EnvelopeC& envelope) const
{
    if (quadrant >= eUpperLeft && quadrant <= eLowerLeft) {
        QuadBoxT::Quadrant(*this, quadrant).ToEnvelope(envelope);
    }
}

int32_t QuadTreeNodeC::SetChild(int32_t quadrant, const _ITEMID& child)
{
    if (quadrant < eUpperLeft || quadrant > eLowerLeft) {
        return E_INVALIDARG;
    }
    m_children[quadrant] = child;
    return S_OK;
}

const _ITEMID* QuadTreeNodeC::GetChild(int32_t quadrant) const
{
    return quadrant >= eUpperLeft && quadrant <= eLowerLeft ? &m_children[quadrant] : nullptr;
}

void QuadTreeNodeC::GetVersion(unsigned char& major, unsigned char& minor) const
{
    major = 1;
    minor = 0;
}

// The order is centre x, centre y, side, the four children, then the base class. Load reads the
// same order, and the size test in ReadChainHeader counts on each node taking kRecordSize bytes,
// so the three have to change together. After the first failure nothing more is written.
int32_t QuadTreeNodeC::Save(StreamC& stream, bool asNew, bool clearChanged) const
{
    int32_t rc = S_OK;
    for (const double value : {m_cx, m_cy, m_side}) {
        if (rc == S_OK) {
            rc = WriteF64(stream, value);
        }
    }
    for (const _ITEMID& child : m_children) {
        if (rc == S_OK) {
            rc = child.Save(stream, asNew, clearChanged);
        }
    }
    if (rc != S_OK) {
        return rc;
    }
    return PersistStreamC::Save(stream, asNew, clearChanged);
}

// A failure part way leaves the node partly overwritten, so the caller should discard it.
int32_t QuadTreeNodeC::Load(StreamC& stream)
{
    int32_t rc = S_OK;
    for (double* value : {&m_cx, &m_cy, &m_side}) {
        if (rc == S_OK) {
            rc = ReadF64(stream, *value);
        }
    }
    for (_ITEMID& child : m_children) {
        if (rc == S_OK) {
            rc = child.Load(stream);
        }
    }
    if (rc != S_OK) {
        return rc;
    }
    return PersistStreamC::Load(stream);
}

// Search box -----------------------------------------------------------------------

bool QuadBoxT::IsEmpty() const
{
    // One NaN coordinate is enough to make the box empty. NaN fails every ordered comparison, so
    // the test has to come before any arithmetic on the box.
    return IsNAN(xMin) || IsNAN(yMin) || IsNAN(xMax) || IsNAN(yMax);
}

double QuadBoxT::Tolerance() const
{
    return 64 * DBL_EPSILON * std::max({std::fabs(xMin), std::fabs(xMax), std::fabs(yMin), std::fabs(yMax)});
}

QuadBoxT QuadBoxT::Empty()
{
    const double nan = GetQuietNAN4Double();
    return {nan, nan, nan, nan};
}

QuadBoxT QuadBoxT::Of(const EnvelopeC& envelope)
{
    return {envelope.GetXMin(), envelope.GetYMin(), envelope.GetXMax(), envelope.GetYMax()};
}

QuadBoxT QuadBoxT::Square(const QuadTreeNodeC& node)
{
    double cx = 0;
    double cy = 0;
    node.GetCenter(cx, cy);
    const double h = node.GetSide() / 2.0;
    return {cx - h, cy - h, cx + h, cy + h};
}

// With the centre (5, 5) and the side 10, the upper right quadrant runs from 5 to 10 in both
// directions; y grows upwards. Any number not named in the switch is taken as the lower left one.
QuadBoxT QuadBoxT::Quadrant(const QuadTreeNodeC& node, int32_t quadrant)
{
    double cx = 0;
    double cy = 0;
    node.GetCenter(cx, cy);
    const double h = node.GetSide() / 2.0;
    // A bucket is not divided by position: each of its four children may hold things from the
    // whole square, so each is given all of it.
    if (node.IsBucket()) {
        return {cx - h, cy - h, cx + h, cy + h};
    }
    switch (quadrant) {
    case eUpperLeft:
        return {cx - h, cy, cx, cy + h};
    case eUpperRight:
        return {cx, cy, cx + h, cy + h};
    case eLowerRight:
        return {cx, cy - h, cx + h, cy};
    default:
        return {cx - h, cy - h, cx, cy};
    }
}

void QuadBoxT::ToEnvelope(EnvelopeC& envelope) const
{
    envelope.SetXYCoords(xMin, yMin, xMax, yMax);
}

// Node manager ------------------------------------------------------------------------

QuadTreeNodeManagerC::QuadTreeNodeManagerC(DataFileC* file, uint32_t firstObjectId)
    : m_firstObjectId(firstObjectId), m_file(file)
{
}

QuadTreeNodeManagerC::~QuadTreeNodeManagerC() = default;

// Fails while there are no nodes, which is how a caller learns that the tree is empty.
int32_t QuadTreeNodeManagerC::GetRootIndex(uint32_t& index) const
{
    if (m_rootIndex >= m_nodes.size()) {
        return E_FAIL;
    }
    index = m_rootIndex;
    return S_OK;
}

int32_t QuadTreeNodeManagerC::SetRootIndex(uint32_t index)
{
    if (index >= m_nodes.size()) {
        return E_FAIL;
    }
    m_rootIndex = index;
    m_modified = true;
    return S_OK;
}

int32_t QuadTreeNodeManagerC::AddNode(const QuadTreeNodeC& node)
{
    m_nodes.push_back(node);
    m_modified = true;
    return S_OK;
}

int32_t QuadTreeNodeManagerC::GetNode(uint32_t index, QuadTreeNodeC& node) const
{
    if (index >= m_nodes.size()) {
        return E_FAIL;
    }
    node = m_nodes[index];
    return S_OK;
}

// The pointer looks straight into m_nodes, so do not hold on to it across AddNode, RemoveAllNodes
// or Load.
const QuadTreeNodeC* QuadTreeNodeManagerC::GetNodePtr(uint32_t index) const
{
    return index < m_nodes.size() ? &m_nodes[index] : nullptr;
}

int32_t QuadTreeNodeManagerC::ReplaceNode(uint32_t index, const QuadTreeNodeC& node)
{
    if (index >= m_nodes.size()) {
        return E_INVALIDARG;
    }
    m_nodes[index] = node;
    m_modified = true;
    return S_OK;
}

// m_rootIndex keeps its value, but GetRootIndex checks it against the number of nodes and so fails
// while the array is empty.
int32_t QuadTreeNodeManagerC::RemoveAllNodes()
{
    m_nodes.clear();
    m_modified = true;
    return S_OK;
}

int32_t QuadTreeNodeManagerC::SetDataFile(DataFileC* file)
{
    m_file = file;
    return S_OK;
}

namespace {

// Start of each object in the chain: the number of nodes in this object, the index of the root in
// the whole array, and the id of the next object, with 0 at the end.
struct ChainHeaderT {
    int16_t version = 1;
    uint32_t count = 0;
    uint32_t root = 0;
    int32_t next = 0;
};

// Leaves the stream just behind the header, where the first node begins, so the visitor in Load
// can read on at once.
int32_t ReadChainHeader(DataObjectC& object, ChainHeaderT& header)
{
    if (object.Seek(0, StreamC::eSeekBegin) == nullptr || ReadI16(object, header.version) != S_OK ||
        ReadU32(object, header.count) != S_OK || ReadU32(object, header.root) != S_OK ||
        ReadI32(object, header.next) != S_OK) {
        return E_FAIL;
    }
    // The size must match exactly, which proves the count before anything loops over it. The
    // 64-bit product keeps a huge count from wrapping round to a size that fits.
    if (header.version != 1 ||
        object.GetSize() != QuadTreeNodeManagerC::kChainHeaderSize + uint64_t(header.count) * QuadTreeNodeC::kRecordSize) {
        return E_FAIL;
    }
    return S_OK;
}

} // namespace

// Calls `visit` for each object of the chain in order and stops at the first failure. An id of 0
// is an empty chain and succeeds without a visit. The objects are read through m_file, which must
// not be null when there is something to read.
template <class Visit>
int32_t QuadTreeNodeManagerC::WalkChain(int32_t id, Visit visit) const
{
    std::set<int32_t> seen;
    while (id != 0) {
        // An id met twice means the chain runs in a circle, which would otherwise never end.
        if (!seen.insert(id).second) {
            return E_FAIL;
        }
        DataObjectC object;
        int32_t rc = m_file->GetObjectByID(id, object);
        if (Failed(rc)) {
            return rc;
        }
        ChainHeaderT header;
        if (Failed(ReadChainHeader(object, header))) {
            return E_FAIL;
        }
        rc = visit(object, header);
        if (Failed(rc)) {
            return rc;
        }
        id = header.next;
    }
    return S_OK;
}

// Checks that each node is referenced at most once and the root not at all, so a descent from the
// root cannot come back to a node. If nodes 1 and 2 both name node 3, the second reference fails.
// Nodes that the root does not reach are accepted, since no descent from it meets them.
bool QuadTreeNodeManagerC::NodesFormTree() const
{
    std::vector<bool> reached(m_nodes.size(), false);
    if (m_rootIndex < m_nodes.size()) {
        reached[m_rootIndex] = true;
    }
    for (const QuadTreeNodeC& node : m_nodes) {
        for (int q = 0; q < 4; ++q) {
            const _ITEMID* child = node.GetChild(q);
            // A leaf does not refer to this array and an unset child refers to nothing, so neither
            // is checked as an index.
            if (child->IsLeaf() || !child->IsSet()) {
                continue;
            }
            const int32_t index = child->GetNodeIndex();
            if (index < 0 || static_cast<uint32_t>(index) >= m_nodes.size() || reached[static_cast<std::size_t>(index)]) {
                return false;
            }
            reached[static_cast<std::size_t>(index)] = true;
        }
    }
    return true;
}

// An id of 0 means the object this manager already remembers. The old nodes are dropped before
// reading, so after a failure the array may be empty or partly filled.
int32_t QuadTreeNodeManagerC::Load(uint32_t id, DataFileC* file)
{
    if (file != nullptr) {
        m_file = file;
    }
    if (id == 0) {
        id = m_firstObjectId;
    }
    if (m_file == nullptr || id == 0) {
        return E_FAIL;
    }
    m_nodes.clear();
    uint32_t root = 0;
    const int32_t rc = WalkChain(static_cast<int32_t>(id), [&](DataObjectC& object, const ChainHeaderT& header) {
        for (uint32_t i = 0; i < header.count; ++i) {
            QuadTreeNodeC node;
            if (node.Load(object) != S_OK) {
                return E_FAIL;
            }
            m_nodes.push_back(node);
        }
        // Each object repeats the root index; the value from the last one stays.
        root = header.root;
        return S_OK;
    });
    if (Failed(rc)) {
        return rc;
    }
    // Has to be set before the check below, which treats the root as already reached.
    m_rootIndex = root;
    // A damaged file whose child references run in a cycle would make every
    // descent endless.
    if (!NodesFormTree()) {
        return E_FAIL;
    }
    m_firstObjectId = id;
    m_modified = false;
    return S_OK;
}

// Writes the nodes over the objects of an existing chain and adds new objects when there are too
// few. Without `id` the target must be the manager's own file, since its remembered first object
// means nothing in another one. A start of 0 gives an entirely new chain.
int32_t QuadTreeNodeManagerC::Store(DataFileC* file, const int32_t* id)
{
    DataFileC* target = file != nullptr ? file : m_file;
    if (target == nullptr) {
        return E_FAIL;
    }
    const bool ownFile =
        file == nullptr || file == m_file ||
        (m_file != nullptr && file->GetFilename() != nullptr && m_file->GetFilename() != nullptr &&
         std::strcmp(file->GetFilename(), m_file->GetFilename()) == 0);
    int32_t start = 0;
    if (id != nullptr) {
        start = (ownFile && *id == 0) ? static_cast<int32_t>(m_firstObjectId) : *id;
    } else {
        if (!ownFile) {
            return E_INVALIDARG;
        }
        start = static_cast<int32_t>(m_firstObjectId);
    }
    std::vector<DataObjectC> chain;
    DataFileC* const attached = m_file;
    // WalkChain reads through m_file, so the target stands in for it during the walk. It is put
    // back before the result is tested, so that a failure cannot leave the manager attached to the
    // wrong file.
    m_file = target;
    const int32_t walked = WalkChain(start, [&](DataObjectC& object, const ChainHeaderT&) {
        chain.push_back(object);
        return S_OK;
    });
    m_file = attached;
    if (Failed(walked)) {
        return E_FAIL;
    }
    // There is at least one object, even without nodes. When the nodes fill a whole number of
    // objects, an extra one with a count of 0 ends the chain: twice kNodesPerObject nodes take
    // three objects.
    const std::size_t needed = m_nodes.size() / kNodesPerObject + 1;
    // All objects are created before any is written, because each one stores the id of its
    // successor.
    while (chain.size() < needed) {
        DataObjectC fresh(target, 0);
        if (Failed(target->CreateObject(fresh))) {
            return E_FAIL;
        }
        chain.push_back(fresh);
    }
    for (std::size_t j = 0; j < needed; ++j) {
        const std::size_t first = j * kNodesPerObject;
        const bool last = j + 1 == needed;
        const std::size_t count = last ? m_nodes.size() - first : kNodesPerObject;
        DataObjectC& object = chain[j];
        // The old content must go first, or leftover bytes could break the exact size test when
        // the object is read again.
        object.Clear();
        const int32_t next = last ? 0 : chain[j + 1].GetID();
        int32_t rc = WriteI16(object, 1);
        if (rc == S_OK) {
            rc = WriteU32(object, static_cast<uint32_t>(count));
        }
        if (rc == S_OK) {
            rc = WriteU32(object, m_rootIndex);
        }
        if (rc == S_OK) {
            rc = WriteI32(object, next);
        }
        for (std::size_t i = first; i < first + count && rc == S_OK; ++i) {
            rc = m_nodes[i].Save(object, true, true);
        }
        if (rc != S_OK || Failed(object.Store(target, nullptr))) {
            return E_FAIL;
        }
    }
    // A copy written to another file changes neither the remembered first object nor the modified
    // mark, which both belong to the manager's own file.
    if (ownFile) {
        m_firstObjectId = static_cast<uint32_t>(chain[0].GetID());
        m_modified = false;
    }
    return S_OK;
}

int32_t QuadTreeNodeManagerC::CollectRecords(std::vector<int32_t>& ids) const
{
    if (m_firstObjectId == 0 || m_file == nullptr) {
        return E_FAIL;
    }
    return WalkChain(static_cast<int32_t>(m_firstObjectId), [&](DataObjectC& object, const ChainHeaderT&) {
        ids.push_back(object.GetID());
        return S_OK;
    });
}

int32_t QuadTreeNodeManagerC::Delete()
{
    // The ids are gathered before anything is deleted, because each object holds the link to the
    // next.
    std::vector<int32_t> ids;
    const int32_t rc = CollectRecords(ids);
    if (Failed(rc)) {
        return rc;
    }
    for (const int32_t id : ids) {
        DataObjectC object(m_file, id);
        if (Failed(object.Delete(false))) {
            return E_FAIL;
        }
    }
    return S_OK;
}

int32_t QuadTreeNodeManagerC::CollectLeaves(const QuadTreeNodeC& node, const EnvelopeC& box, const EnvelopeC& exclusion,
                                            std::vector<_ITEMID>& leaves, double* smallestGap) const
{
    return CollectLeaves(node, QuadBoxT::Of(box), exclusion.IsEmpty() ? QuadBoxT::Empty() : QuadBoxT::Of(exclusion),
                         leaves, smallestGap);
}

// Goes down through the quadrants that the box reaches and appends their leaves. With
// `smallestGap` it also finds how far the box can grow before it passes the nearest quadrant side.
// The caller sets that value to NaN first, and it is carried through the whole recursion.
int32_t QuadTreeNodeManagerC::CollectLeaves(const QuadTreeNodeC& node, const QuadBoxT& box, const QuadBoxT& exclusion,
                                            std::vector<_ITEMID>& leaves, double* smallestGap) const
{
    if (box.IsEmpty()) {
        return E_FAIL;
    }
    const bool excluding = !exclusion.IsEmpty();
    for (int32_t q = 0; q < 4; ++q) {
        const _ITEMID& child = *node.GetChild(q);
        // An empty quadrant has no leaf to give, but its sides still count for the gap. Without
        // them a search standing in an empty area could take it that nothing lies further out.
        if (!child.IsSet() && smallestGap == nullptr) {
            continue;
        }
        const QuadBoxT quadrant = QuadBoxT::Quadrant(node, q);
        // Widening the quadrant keeps one that only touches the box from being missed through
        // rounding.
        if (!quadrant.Widened().Overlaps(box)) {
            continue;
        }
        if (smallestGap != nullptr) {
            for (const double gap :
                 {box.xMin - quadrant.xMin, quadrant.xMax - box.xMax, box.yMin - quadrant.yMin, quadrant.yMax - box.yMax}) {
                // For a box from 3 to 5 in both directions inside a quadrant from 0 to 10, the
                // gaps are 3, 5, 3 and 5, and 3 is kept. Sides that the box has already passed
                // give a negative value and are ignored.
                if (gap > 0 && (IsNAN(*smallestGap) || gap < *smallestGap)) {
                    *smallestGap = gap;
                }
            }
            if (!child.IsSet()) {
                continue;
            }
        }
        if (child.IsLeaf()) {
            // The exclusion is applied to leaves alone. An inner quadrant that overlaps it is
            // still entered, since some of its leaves may lie outside.
            if (!(excluding && quadrant.Overlaps(exclusion))) {
                leaves.push_back(child);
            }
            continue;
        }
        // A negative index becomes a very large one in the cast, so GetNodePtr answers it with
        // null as well.
        const QuadTreeNodeC* inner = GetNodePtr(static_cast<uint32_t>(child.GetNodeIndex()));
        if (inner == nullptr) {
            return E_FAIL;
        }
        const int32_t rc = CollectLeaves(*inner, box, exclusion, leaves, smallestGap);
        if (Failed(rc)) {
            return rc;
        }
    }
    return S_OK;
}

} // namespace GMP
