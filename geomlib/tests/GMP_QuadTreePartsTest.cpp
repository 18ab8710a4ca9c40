// The pieces of the spatial index on their own: quadrant rules and records
// of the indexed objects, the record list view, the data object cache, list
// collections, the rectangle store, node chains and the leaf collection, and
// the index's own limits and failure behaviour.

#include "GMP_DataFile.h"
#include "GMP_DataObjectMgr.h"
#include "GMP_Envelope.h"
#include "GMP_NodeCursor.h"
#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "GMP_QuadTree.h"
#include "GMP_QuadTreeIterator.h"
#include "GMP_RectObjectSet.h"
#include "GMP_Stream.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace GMP;

std::vector<uint8_t> SavedBytes(const PersistStreamC& object)
{
    StreamC stream(1000);
    EXPECT_EQ(S_OK, object.Save(stream, true, true));
    std::vector<uint8_t> bytes(stream.GetSize());
    stream.Seek(0, StreamC::eSeekBegin);
    EXPECT_EQ(S_OK, stream.Read(bytes.data(), stream.GetSize()));
    return bytes;
}

EnvelopeC Box(double xMin, double yMin, double xMax, double yMax)
{
    EnvelopeC box;
    box.SetXYCoords(xMin, yMin, xMax, yMax);
    return box;
}

QuadTreePointC Point(uint32_t id, double x, double y)
{
    QuadTreePointC point(x, y);
    point.SetObjectID(id);
    return point;
}

QuadTreeRectC Rect(uint32_t id, double xMin, double yMin, double xMax, double yMax)
{
    QuadTreeRectC rect;
    rect.SetCoords(xMin, yMin, xMax, yMax);
    rect.SetObjectID(id);
    return rect;
}

// The object identifiers a query delivers, in order.
std::vector<uint32_t> Results(QuadTreeIteratorC& iterator)
{
    std::vector<uint32_t> ids;
    RefCountPtrC<QuadTreeObjectC> object;
    while (Succeeded(iterator.Next(object, nullptr, false))) {
        ids.push_back(object->GetObjectID());
    }
    return ids;
}

TEST(QuadTreeObjects, QuadrantRulesOnTheCentreLines)
{
    struct Case {
        double x, y;
        QuadTreeQuadrantT quadrant;
    };
    const Case points[] = {
        {0, 0, eUpperLeft},      {1e-300, 0, eUpperRight}, {1, -1, eLowerRight}, {-1, -1, eLowerLeft},
        {0, -1, eLowerLeft},     {1, 0, eUpperRight},      {-1, 0, eUpperLeft},  {0, 1, eUpperLeft},
    };
    for (const Case& c : points) {
        EXPECT_EQ(c.quadrant, QuadTreePointC(c.x, c.y).DetermineQuadrant(0, 0)) << c.x << " " << c.y;
    }
    struct RectCase {
        double xMin, yMin, xMax, yMax;
        bool reaches[4];
    };
    const RectCase rects[] = {
        {0, 0, 0, 0, {false, false, true, false}},    // degenerate at the centre
        {-2, -2, 0, -1, {false, false, true, true}},  // right edge on X = cx
        {-2, -2, -1, 0, {false, false, false, true}}, // top edge on Y = cy
        {-1, -1, 1, 1, {true, true, true, true}},
        {1, 1, 2, 2, {false, true, false, false}},
    };
    for (const RectCase& c : rects) {
        bool reaches[4];
        Rect(1, c.xMin, c.yMin, c.xMax, c.yMax).DetermineQuadrants(0, 0, reaches);
        for (int q = 0; q < 4; ++q) {
            EXPECT_EQ(c.reaches[q], reaches[q]) << c.xMin << " " << c.yMin << " quadrant " << q;
        }
    }
}

TEST(QuadTreeObjects, TypesRecordsAndItemIdentifiers)
{
    QuadTreeRectC rect = Rect(0x01020304, 1, 2, 3, 4);
    EXPECT_EQ(QuadTreeObjectC::eTypeRect4, rect.GetType());
    EXPECT_EQ(E_INVALIDARG, rect.SetType(QuadTreeObjectC::eTypeNone));
    EXPECT_EQ(E_INVALIDARG, rect.SetType(QuadTreeObjectC::eTypePoint));
    EXPECT_EQ(QuadTreeObjectC::eTypeRect4, rect.GetType());
    EXPECT_EQ(E_INVALIDARG, QuadTreePointC(0, 0).SetType(QuadTreeObjectC::eTypeRect2));
    rect.SetDataItem(7);
    rect.SetRefCount(3);
    const std::vector<uint8_t> bytes = SavedBytes(rect);
    ASSERT_EQ(48u, bytes.size());
    // Object identifier, then the type before the data item.
    EXPECT_EQ((std::vector<uint8_t>{4, 3, 2, 1, 4, 0, 0, 0, 7, 0, 0, 0}), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12));
    EXPECT_EQ((std::vector<uint8_t>{3, 0, 0, 0}), std::vector<uint8_t>(bytes.end() - 4, bytes.end()));
    EXPECT_EQ(28u, SavedBytes(QuadTreePointC(1, 2)).size());

    StreamC stream(1000);
    ASSERT_EQ(S_OK, rect.Save(stream, true, true));
    stream.Seek(0, StreamC::eSeekBegin);
    QuadTreeRectC loaded;
    ASSERT_EQ(S_OK, loaded.Load(stream));
    EXPECT_TRUE(loaded == rect);
    EXPECT_EQ(3.0, loaded.GetXMax());
    EXPECT_EQ(3u, loaded.GetRefCount());

    EXPECT_FALSE(QuadTreePointC().IsValid());
    EXPECT_FALSE(QuadTreeRectC().IsValid());

    EXPECT_EQ(4, _ITEMID(0, 5).GetNodeIndex());
    EXPECT_FALSE(_ITEMID(0, 0).IsSet());
    const _ITEMID odd(-1, 3);
    EXPECT_TRUE(odd.IsSet());
    EXPECT_FALSE(odd.IsLeaf());
    EXPECT_EQ(-1, odd.GetNodeIndex());
    EXPECT_TRUE(_ITEMID(2, 0).IsLeaf());
}

TEST(RecordListView, AppendRemoveAndUnbound)
{
    std::vector<uint8_t> buffer(RecordListViewC::kHeaderSize + 3 * 8);
    ASSERT_EQ(S_OK, RecordListViewC::PackHeader(buffer.data(), {1, 0, 8, 3}));
    RecordListViewC view(buffer.data());
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(S_OK, view.AppendRecord(_ITEMID(i, 10 * i)));
    }
    const std::vector<uint8_t> full = buffer;
    EXPECT_EQ(E_FAIL, view.AppendRecord(_ITEMID(9, 9)));
    EXPECT_EQ(full, buffer);
    EXPECT_EQ(3u, view.GetCount());

    EXPECT_EQ(E_INVALIDARG, view.RemoveRecords(1, 0));
    EXPECT_EQ(E_INVALIDARG, view.RemoveRecords(2, 2));
    ASSERT_EQ(S_OK, view.RemoveRecords(1, 1));
    _ITEMID second;
    ASSERT_EQ(S_OK, view.GetRecord(1, second));
    EXPECT_TRUE(second.IsEqual(_ITEMID(3, 30)));
    RecordListViewC::HeaderT header;
    ASSERT_EQ(S_OK, RecordListViewC::UnpackHeader(buffer.data(), header));
    EXPECT_EQ(2u, header.count);
    EXPECT_EQ(E_FAIL, view.GetRecord(2, second));
    ASSERT_EQ(S_OK, view.RemoveRecords(0, 2));
    EXPECT_EQ(0u, view.GetCount());

    RecordListViewC unbound;
    EXPECT_EQ(0u, unbound.GetCount());
    EXPECT_EQ(0u, unbound.GetCapacity());
    EXPECT_EQ(E_FAIL, unbound.AppendRecord(second));
    EXPECT_EQ(E_FAIL, unbound.GetRecord(0, second));
    EXPECT_EQ(E_FAIL, unbound.SetRecord(0, second));
    EXPECT_EQ(E_FAIL, unbound.RemoveRecords(0, 1));
    EXPECT_EQ(E_INVALIDARG, RecordListViewC::PackHeader(nullptr, header));
}

class IndexFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = (m_dir / "objects.gdf").string();
        m_file = std::make_unique<DataFileC>(m_path.c_str());
        ASSERT_EQ(S_OK, m_file->Create(nullptr));
        // Nothing here is about flushing each write to the disk.
        ASSERT_EQ(S_OK, m_file->SetSecurityLevel(DataFileC::eSecurityNone));
    }

    // A stored data object holding one byte.
    int32_t StoredObject(uint8_t value)
    {
        DataObjectC object(m_file.get(), 0);
        EXPECT_EQ(S_OK, object.Write(&value, 1));
        EXPECT_EQ(S_OK, m_file->CreateObject(object));
        return object.GetID();
    }

    bool Exists(int32_t id)
    {
        DataObjectC object;
        return Succeeded(m_file->GetObjectByID(id, object));
    }

    TestSupport::TempDir m_dir{"quadparts"};
    std::string m_path;
    std::unique_ptr<DataFileC> m_file;
};

TEST_F(IndexFileTest, CacheEvictsTheLeastRecentlyUsedAndStoresItFirst)
{
    std::vector<int32_t> ids;
    for (uint8_t i = 0; i < 8; ++i) {
        ids.push_back(StoredObject(i));
    }
    DataObjectMgrC<DataObjectC> manager(m_file.get(), 0);
    EXPECT_FALSE(manager.IsDirty());
    EXPECT_EQ(0u, manager.GetObjectCount());
    for (int i = 0; i < 7; ++i) {
        ASSERT_NE(nullptr, manager.GetObject(ids[static_cast<std::size_t>(i)]));
    }
    // Touch the oldest again and change the second oldest: it is the victim.
    ASSERT_NE(nullptr, manager.GetObject(ids[0]));
    DataObjectC* second = manager.GetObject(ids[1]);
    ASSERT_NE(nullptr, second);
    second->Seek(0, StreamC::eSeekBegin);
    const uint8_t changed = 0xEE;
    ASSERT_EQ(S_OK, second->Write(&changed, 1));
    second->SetDirty(true);
    ASSERT_NE(nullptr, manager.GetObject(ids[2]));
    for (int i = 3; i < 7; ++i) {
        ASSERT_NE(nullptr, manager.GetObject(ids[static_cast<std::size_t>(i)]));
    }
    ASSERT_NE(nullptr, manager.GetObject(ids[0]));
    // ids[1] is now the least recently used; the eighth object evicts it.
    ASSERT_NE(nullptr, manager.GetObject(ids[7]));
    DataObjectC reread;
    ASSERT_EQ(S_OK, m_file->GetObjectByID(ids[1], reread));
    uint8_t value = 0;
    ASSERT_EQ(S_OK, reread.Read(&value, 1));
    EXPECT_EQ(0xEE, value);

    // A missing identifier gives null; the pointers of other objects survive.
    DataObjectC* kept = manager.GetObject(ids[7]);
    EXPECT_EQ(nullptr, manager.GetObject(9999));
    EXPECT_EQ(kept, manager.GetObject(ids[7]));
}

TEST_F(IndexFileTest, ManagerStoresLoadsAndRemovesItsObjects)
{
    DataObjectMgrC<DataObjectC> manager(m_file.get(), 0);
    std::vector<int32_t> ids;
    for (uint8_t i = 0; i < 3; ++i) {
        DataObjectC object(m_file.get(), 0);
        ASSERT_EQ(S_OK, object.Write(&i, 1));
        ASSERT_EQ(S_OK, manager.AddObject(object));
        ids.push_back(object.GetID());
    }
    EXPECT_TRUE(manager.IsDirty());
    int32_t id = 0;
    ASSERT_EQ(S_OK, manager.Store(nullptr, nullptr));
    id = manager.GetID();
    EXPECT_FALSE(manager.IsDirty());

    // A change that is not stored is lost by Load; a stored one is kept.
    DataObjectC* first = manager.GetObject(ids[0]);
    ASSERT_NE(nullptr, first);
    const uint8_t changed = 0x55;
    first->Seek(0, StreamC::eSeekBegin);
    ASSERT_EQ(S_OK, first->Write(&changed, 1));
    first->SetDirty(true);
    ASSERT_EQ(S_OK, manager.Load(id, m_file.get()));
    EXPECT_EQ(3u, manager.GetObjectCount());
    first = manager.GetObject(ids[0]);
    uint8_t value = 0;
    first->Seek(0, StreamC::eSeekBegin);
    ASSERT_EQ(S_OK, first->Read(&value, 1));
    EXPECT_EQ(0, value);

    // Removing all deletes the objects' records and reports success.
    EXPECT_EQ(S_OK, manager.RemoveAllObjects());
    EXPECT_EQ(0u, manager.GetObjectCount());
    for (const int32_t object : ids) {
        EXPECT_FALSE(Exists(object)) << object;
    }
    EXPECT_TRUE(Exists(id));
    EXPECT_EQ(S_OK, manager.Delete());
    EXPECT_FALSE(Exists(id));
}

TEST_F(IndexFileTest, PointListsFillTenToASetAndSplitByQuadrant)
{
    PointObjectSetMgrC manager(m_file.get(), 0);
    std::vector<PointListHandleC> handles(11);
    for (auto& handle : handles) {
        ASSERT_EQ(S_OK, manager.CreateList(handle));
    }
    const int32_t firstSet = handles[0].GetItemID().GetObjectID();
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(handles[static_cast<std::size_t>(i)].GetItemID().IsEqual(_ITEMID(firstSet, i)));
    }
    EXPECT_NE(firstSet, handles[10].GetItemID().GetObjectID());
    EXPECT_EQ(0, handles[10].GetItemID().GetItemNumber());
    PointSetCollectionC* full = manager.GetObject(firstSet);
    ASSERT_NE(nullptr, full);
    EXPECT_EQ(0u, full->GetFreeListCount());
    PointListHandleC extra;
    EXPECT_EQ(E_FAIL, full->AllocateList(extra));
    EXPECT_EQ(E_FAIL, full->AttachList(handles[10].GetItemID(), &extra));

    // A full list of 100 spread over four lists by the quadrant rule.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> coordinate(-3, 3);
    std::vector<QuadTreePointC> points;
    for (uint32_t i = 0; i < 100; ++i) {
        points.push_back(Point(i, coordinate(random), coordinate(random)));
        ASSERT_EQ(S_OK, handles[3].AddItem(&points.back()));
    }
    EXPECT_EQ(E_FAIL, handles[3].AddItem(&points.back()));
    _ITEMID out[4];
    ASSERT_EQ(S_OK, manager.SplitList(handles[3].GetItemID(), 0, 0, [&out](const _ITEMID (&lists)[4]) {
        std::copy(lists, lists + 4, out);
        return S_OK;
    }));
    EXPECT_TRUE(out[0].IsEqual(handles[3].GetItemID()));
    uint32_t total = 0;
    for (int q = 0; q < 4; ++q) {
        PointListHandleC list;
        ASSERT_EQ(S_OK, manager.OpenList(out[q], &list));
        std::vector<uint32_t> expected;
        for (const QuadTreePointC& p : points) {
            if (p.DetermineQuadrant(0, 0) == q) {
                expected.push_back(p.GetObjectID());
            }
        }
        std::vector<uint32_t> actual;
        for (uint32_t i = 0; i < list.GetCount(); ++i) {
            QuadTreePointC p;
            ASSERT_EQ(S_OK, list.GetItem(i, &p));
            actual.push_back(p.GetObjectID());
        }
        EXPECT_EQ(expected, actual) << "quadrant " << q;
        total += list.GetCount();
    }
    EXPECT_EQ(100u, total);

    // A handle without owner reads nothing.
    PointListHandleC orphan(nullptr, handles[0].GetItemID());
    QuadTreePointC p;
    EXPECT_EQ(E_FAIL, orphan.GetItem(0, &p));
    EXPECT_EQ(0u, orphan.GetCapacity());
}

// A split whose lists the tree cannot take is undone whole: the full list
// holds its items in their order again, the lists made for it are free, and
// the rectangles' reference counts are as before. The tree refuses them, or
// runs out of memory taking them (the exception goes on to the caller).
TEST_F(IndexFileTest, ASplitTheTreeCannotTakeLeavesListsAndCountsAsTheyWere)
{
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "out of memory" : "refused");
        const auto refused = [throws](const _ITEMID (&)[4]) -> int32_t {
            if (throws) {
                throw std::bad_alloc();
            }
            return E_FAIL;
        };
        // The split's answer, E_OUTOFMEMORY for the exception.
        const auto split = [](auto& manager, const _ITEMID& id, const auto& place) -> int32_t {
            try {
                return manager.SplitList(id, 0, 0, place);
            } catch (const std::bad_alloc&) {
                return E_OUTOFMEMORY;
            }
        };
        const int32_t expected = throws ? E_OUTOFMEMORY : E_FAIL;
        std::mt19937 random(11);
        std::uniform_int_distribution<int> coordinate(-3, 3);

        PointObjectSetMgrC points(m_file.get(), 0);
        PointListHandleC pointList;
        ASSERT_EQ(S_OK, points.CreateList(pointList));
        std::vector<uint32_t> pointIds;
        for (uint32_t i = 0; i < 100; ++i) {
            const QuadTreePointC point = Point(i, coordinate(random), coordinate(random));
            ASSERT_EQ(S_OK, pointList.AddItem(&point));
            pointIds.push_back(i);
        }
        const int32_t pointSet = pointList.GetItemID().GetObjectID();
        const uint32_t freePointLists = points.GetObject(pointSet)->GetFreeListCount();
        EXPECT_EQ(expected, split(points, pointList.GetItemID(), refused));
        EXPECT_EQ(freePointLists, points.GetObject(pointSet)->GetFreeListCount());
        PointListHandleC pointsAfter;
        ASSERT_EQ(S_OK, points.OpenList(pointList.GetItemID(), &pointsAfter));
        std::vector<uint32_t> pointIdsAfter;
        for (uint32_t i = 0; i < pointsAfter.GetCount(); ++i) {
            QuadTreePointC point;
            ASSERT_EQ(S_OK, pointsAfter.GetItem(i, &point));
            pointIdsAfter.push_back(point.GetObjectID());
        }
        EXPECT_EQ(pointIds, pointIdsAfter);

        // Every third rectangle crosses the centre: the split would copy it.
        RectObjectSetMgrC rects(m_file.get(), 0);
        RectListHandleC rectList;
        ASSERT_EQ(S_OK, rects.CreateList(rectList));
        std::vector<_ITEMID> refs;
        for (uint32_t i = 0; i < 100; ++i) {
            const double x = coordinate(random);
            const double y = coordinate(random);
            const QuadTreeRectC rect = i % 3 == 0 ? Rect(i, -1, -1, 1, 1) : Rect(i, x, y, x + 0.5, y + 0.5);
            _ITEMID ref;
            ASSERT_EQ(S_OK, rects.GetRectDataMgr().AddRect(&rect, ref));
            ASSERT_EQ(S_OK, rectList.AddItem(&ref));
            refs.push_back(ref);
        }
        std::vector<int32_t> counts;
        for (const _ITEMID& ref : refs) {
            counts.push_back(rects.GetRectDataMgr().GetRefCount(ref));
        }
        const int32_t rectSet = rectList.GetItemID().GetObjectID();
        const uint32_t freeRectLists = rects.GetObject(rectSet)->GetFreeListCount();
        EXPECT_EQ(expected, split(rects, rectList.GetItemID(), refused));
        EXPECT_EQ(freeRectLists, rects.GetObject(rectSet)->GetFreeListCount());
        RectListHandleC rectsAfter;
        ASSERT_EQ(S_OK, rects.OpenList(rectList.GetItemID(), &rectsAfter));
        ASSERT_EQ(refs.size(), rectsAfter.GetCount());
        for (uint32_t i = 0; i < rectsAfter.GetCount(); ++i) {
            _ITEMID ref;
            ASSERT_EQ(S_OK, rectsAfter.GetItem(i, &ref));
            EXPECT_TRUE(ref.IsEqual(refs[i])) << i;
            EXPECT_EQ(counts[i], rects.GetRectDataMgr().GetRefCount(refs[i])) << i;
        }
    }
}

TEST_F(IndexFileTest, DamagedListCollectionsAreRefused)
{
    PointObjectSetMgrC manager(m_file.get(), 0);
    PointListHandleC handle;
    ASSERT_EQ(S_OK, manager.CreateList(handle));
    ASSERT_EQ(S_OK, manager.Store(nullptr, nullptr));
    const int32_t setId = handle.GetItemID().GetObjectID();
    DataObjectC raw;
    ASSERT_EQ(S_OK, m_file->GetObjectByID(setId, raw));
    ASSERT_EQ(28160u, raw.GetSize());

    // One byte short of its layout.
    std::vector<uint8_t> bytes(raw.GetSize());
    raw.Seek(0, StreamC::eSeekBegin);
    ASSERT_EQ(S_OK, raw.Read(bytes.data(), raw.GetSize()));
    DataObjectC shorter(m_file.get(), setId);
    ASSERT_EQ(S_OK, shorter.Write(bytes.data(), static_cast<uint32_t>(bytes.size() - 1)));
    ASSERT_EQ(S_OK, shorter.Store(nullptr, nullptr));
    PointSetCollectionC set(m_file.get(), nullptr);
    EXPECT_EQ(E_FAIL, set.Load(setId, nullptr));

    // A list header that claims more room than its slot has is not bound.
    bytes[10 + 1 + 10] = 0xFF;  // capacity low byte of slot 0's list
    DataObjectC wide(m_file.get(), setId);
    ASSERT_EQ(S_OK, wide.Write(bytes.data(), static_cast<uint32_t>(bytes.size())));
    ASSERT_EQ(S_OK, wide.Store(nullptr, nullptr));
    PointObjectSetMgrC reloaded(m_file.get(), 0);
    ASSERT_EQ(S_OK, reloaded.Load(manager.GetID(), m_file.get()));
    PointListHandleC opened;
    ASSERT_EQ(S_OK, reloaded.OpenList(handle.GetItemID(), &opened));
    EXPECT_EQ(E_FAIL, reloaded.BindList(&opened));
    QuadTreePointC p(1, 1);
    EXPECT_EQ(E_FAIL, opened.AddItem(&p));
}

TEST_F(IndexFileTest, RectangleStoreKeepsStableSlots)
{
    RectObjectDataMgrC store(m_file.get(), 0);
    EXPECT_EQ(576u, store.GetRectsPerObject());
    std::vector<_ITEMID> refs;
    for (uint32_t i = 0; i < 577; ++i) {
        _ITEMID ref;
        const QuadTreeRectC rect = Rect(i, i, i, i + 1, i + 1);
        ASSERT_EQ(S_OK, store.AddRect(&rect, ref)) << i;
        refs.push_back(ref);
    }
    EXPECT_EQ(575, refs[575].GetItemNumber());
    EXPECT_EQ(refs[0].GetObjectID(), refs[575].GetObjectID());
    EXPECT_NE(refs[0].GetObjectID(), refs[576].GetObjectID());
    EXPECT_EQ(0, refs[576].GetItemNumber());
    EXPECT_EQ(577u, store.GetObjectCount());
    QuadTreeRectC read;
    EXPECT_EQ(E_INVALIDARG, store.ReadRect(_ITEMID(refs[0].GetObjectID(), 576), &read));
    EXPECT_EQ(E_FAIL, store.GetRefCount(_ITEMID(refs[0].GetObjectID(), 576)));

    // In the current data object: remove the rectangle at list position 0,
    // the others keep their references; a new one takes the free slot.
    const int32_t current = refs[576].GetObjectID();
    std::vector<_ITEMID> more{refs[576]};
    for (uint32_t i = 1; i < 10; ++i) {
        _ITEMID ref;
        const QuadTreeRectC rect = Rect(1000 + i, 0, 0, 1, 1);
        ASSERT_EQ(S_OK, store.AddRect(&rect, ref));
        more.push_back(ref);
    }
    ASSERT_EQ(S_OK, store.RemoveRect(more[0]));
    EXPECT_EQ(E_FAIL, store.ReadRect(more[0], &read));
    for (uint32_t i = 1; i < 10; ++i) {
        ASSERT_EQ(S_OK, store.ReadRect(more[i], &read));
        EXPECT_EQ(1000 + i, read.GetObjectID());
    }
    ASSERT_EQ(S_OK, store.RemoveRect(more[3]));
    _ITEMID added;
    const QuadTreeRectC rect = Rect(2000, 0, 0, 1, 1);
    ASSERT_EQ(S_OK, store.AddRect(&rect, added));
    EXPECT_TRUE(added.IsEqual(_ITEMID(current, 0)));
    ASSERT_EQ(S_OK, store.SetRefCount(added, 4));
    EXPECT_EQ(4, store.GetRefCount(added));
}

TEST_F(IndexFileTest, NodeChainsStoreInRunsOf535)
{
    for (const uint32_t count : {0u, 535u, 536u}) {
        QuadTreeNodeManagerC nodes(m_file.get(), 0);
        for (uint32_t i = 0; i < count; ++i) {
            QuadTreeNodeC node;
            node.SetSquare(i, -double(i), 2);
            if (i > 0) {
                ASSERT_EQ(S_OK, node.SetChild(eLowerLeft, _ITEMID(0, static_cast<int32_t>(i))));  // node i - 1
            }
            ASSERT_EQ(S_OK, nodes.AddNode(node));
        }
        if (count > 0) {
            ASSERT_EQ(S_OK, nodes.SetRootIndex(count - 1));
        }
        ASSERT_EQ(S_OK, nodes.Store(nullptr, nullptr));
        std::vector<int32_t> chain;
        ASSERT_EQ(S_OK, nodes.CollectRecords(chain));
        EXPECT_EQ(count / 535 + 1, chain.size()) << count;
        DataObjectC last;
        ASSERT_EQ(S_OK, m_file->GetObjectByID(chain.back(), last));
        EXPECT_EQ(14u + 56u * (count % 535), last.GetSize()) << count;

        QuadTreeNodeManagerC loaded;
        ASSERT_EQ(S_OK, loaded.Load(nodes.GetID(), m_file.get()));
        ASSERT_EQ(count, loaded.GetNodeCount());
        if (count > 0) {
            QuadTreeNodeC node;
            ASSERT_EQ(S_OK, loaded.GetNode(count - 1, node));
            double cx = 0;
            double cy = 0;
            node.GetCenter(cx, cy);
            EXPECT_EQ(double(count - 1), cx);
        } else {
            uint32_t root = 0;
            EXPECT_EQ(E_FAIL, loaded.GetRootIndex(root));
        }
    }
}

TEST_F(IndexFileTest, DamagedNodeChainsAreRefusedOnLoad)
{
    // A chain object whose size does not fit its count.
    QuadTreeNodeManagerC nodes(m_file.get(), 0);
    ASSERT_EQ(S_OK, nodes.AddNode(QuadTreeNodeC()));
    ASSERT_EQ(S_OK, nodes.Store(nullptr, nullptr));
    const auto rewrite = [&](int32_t id, uint32_t count, int32_t next, uint32_t bytes) {
        DataObjectC object(m_file.get(), id);
        std::vector<uint8_t> image(bytes, 0);
        image[0] = 1;
        std::memcpy(&image[2], &count, 4);
        std::memcpy(&image[10], &next, 4);
        ASSERT_EQ(S_OK, object.Write(image.data(), bytes));
        ASSERT_EQ(S_OK, object.Store(nullptr, nullptr));
    };
    const int32_t first = static_cast<int32_t>(nodes.GetID());
    rewrite(first, 1, 0, 14 + 55);
    QuadTreeNodeManagerC loaded;
    EXPECT_EQ(E_FAIL, loaded.Load(static_cast<uint32_t>(first), m_file.get()));

    // Two objects naming each other: the chain would never end.
    const int32_t second = StoredObject(0);
    rewrite(first, 0, second, 14);
    rewrite(second, 0, first, 14);
    EXPECT_EQ(E_FAIL, loaded.Load(static_cast<uint32_t>(first), m_file.get()));
    std::vector<int32_t> chain;
    EXPECT_EQ(E_FAIL, loaded.CollectRecords(chain));

    // A node that names itself as its child.
    QuadTreeNodeManagerC cyclic(m_file.get(), 0);
    QuadTreeNodeC node;
    node.SetSquare(0, 0, 1);
    ASSERT_EQ(S_OK, node.SetChild(eUpperLeft, _ITEMID(0, 1)));
    ASSERT_EQ(S_OK, cyclic.AddNode(node));
    ASSERT_EQ(S_OK, cyclic.SetRootIndex(0));
    ASSERT_EQ(S_OK, cyclic.Store(nullptr, nullptr));
    EXPECT_EQ(E_FAIL, loaded.Load(cyclic.GetID(), m_file.get()));

    // Storing a modified manager to another file needs the chain to rewrite.
    DataFileC other((m_dir / "other.gdf").string().c_str());
    ASSERT_EQ(S_OK, other.Create(nullptr));
    ASSERT_EQ(S_OK, cyclic.AddNode(QuadTreeNodeC()));
    EXPECT_EQ(E_INVALIDARG, cyclic.Store(&other, nullptr));
}

TEST(QuadTreeNodes, LeavesAreCollectedDepthFirstAndByTouch)
{
    QuadTreeNodeManagerC nodes;
    QuadTreeNodeC root;
    root.SetSquare(0, 0, 4);
    ASSERT_EQ(S_OK, root.SetChild(eUpperLeft, _ITEMID(1, 0)));
    ASSERT_EQ(S_OK, root.SetChild(eUpperRight, _ITEMID(0, 2)));
    ASSERT_EQ(S_OK, root.SetChild(eLowerLeft, _ITEMID(1, 3)));
    QuadTreeNodeC inner;
    inner.SetSquare(1, 1, 2);
    ASSERT_EQ(S_OK, inner.SetChild(eLowerLeft, _ITEMID(2, 0)));
    ASSERT_EQ(S_OK, inner.SetChild(eUpperRight, _ITEMID(2, 1)));
    ASSERT_EQ(S_OK, nodes.AddNode(root));
    ASSERT_EQ(S_OK, nodes.AddNode(inner));
    const auto leaves = [&](const EnvelopeC& box, const EnvelopeC& exclusion) {
        std::vector<_ITEMID> found;
        EXPECT_EQ(S_OK, nodes.CollectLeaves(root, box, exclusion, found, nullptr));
        std::vector<std::pair<int32_t, int32_t>> ids;
        for (const _ITEMID& id : found) {
            ids.emplace_back(id.GetObjectID(), id.GetItemNumber());
        }
        return ids;
    };
    using Ids = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ((Ids{{1, 0}, {2, 1}, {2, 0}, {1, 3}}), leaves(Box(-2, -2, 2, 2), EnvelopeC()));
    // Touching the border of quadrant 0 only from the right collects it.
    EXPECT_EQ((Ids{{1, 0}, {2, 0}}), leaves(Box(0, 0.5, 0.5, 0.9), EnvelopeC()));
    // Leaves whose quadrant meets the exclusion box were collected before.
    EXPECT_EQ((Ids{{1, 0}, {1, 3}}), leaves(Box(-2, -2, 2, 2), Box(0.5, 0.5, 2, 2)));
    std::vector<_ITEMID> found;
    EXPECT_EQ(E_FAIL, nodes.CollectLeaves(root, EnvelopeC(), EnvelopeC(), found, nullptr));
    double gap = GetQuietNAN4Double();
    EXPECT_EQ(S_OK, nodes.CollectLeaves(root, Box(-0.5, -0.5, 0.5, 0.5), EnvelopeC(), found, &gap));
    EXPECT_EQ(0.5, gap);
}

TEST(SharedRectangleTable, KeepsOneEntryPerKeyInOrder)
{
    SharedRectTableC table;
    QuadTreeRectC a = Rect(5, 0, 0, 1, 1);
    QuadTreeRectC b = Rect(3, 0, 0, 1, 1);
    table.Insert({2, a});
    table.Insert({1, b});
    const auto again = table.Insert({9, a});
    EXPECT_EQ(2u, again->count);
    EXPECT_EQ(2u, table.Size());
    EXPECT_EQ(3u, table.Find(b)->key.GetObjectID());
    table.Erase(table.Find(b));
    EXPECT_EQ(table.End(), table.Find(b));
}

// The index -------------------------------------------------------------------------------

class QuadTreeIndexTest : public IndexFileTest {
protected:
    void SetUp() override
    {
        IndexFileTest::SetUp();
        m_index = std::make_unique<QuadTreeC>(m_file.get());
    }

    std::vector<uint32_t> Query(double xMin, double yMin, double xMax, double yMax, int32_t mask = 31)
    {
        QuadTreeIteratorC iterator;
        EXPECT_EQ(S_OK, m_index->QueryObjects(mask, Box(xMin, yMin, xMax, yMax), iterator));
        return Results(iterator);
    }

    // Deletes the stored index's point list collections from the file:
    // what a damaged file no longer has. Returns how many went.
    std::size_t DeletePointListSets()
    {
        DataObjectC header;
        EXPECT_EQ(S_OK, m_file->GetObjectByID(m_index->GetID(), header));
        header.Seek(6, StreamC::eSeekBegin);
        int32_t listsId = 0;
        EXPECT_EQ(S_OK, header.Read(&listsId, 4));
        DataObjectC lists(m_file.get(), listsId);
        DataObjectIteratorC children;
        EXPECT_EQ(S_OK, lists.GetChildObjects(children));
        std::vector<int32_t> sets;
        DataObjectC child;
        while (Succeeded(children.Next(child))) {
            sets.push_back(child.GetID());
        }
        for (const int32_t set : sets) {
            EXPECT_EQ(S_OK, DataObjectC(m_file.get(), set).Delete(false));
        }
        return sets.size();
    }

    // The records a record names as its children.
    std::vector<int32_t> ChildRecords(int32_t parent)
    {
        std::vector<int32_t> ids;
        DataObjectIteratorC iterator;
        EXPECT_EQ(S_OK, DataObjectC(m_file.get(), parent).GetChildObjects(iterator));
        DataObjectC child;
        while (Succeeded(iterator.Next(child))) {
            ids.push_back(child.GetID());
        }
        return ids;
    }

    // The 32-bit field at `offset` of a stored record.
    int32_t FieldAt(int32_t id, int32_t offset)
    {
        DataObjectC record;
        EXPECT_EQ(S_OK, m_file->GetObjectByID(id, record));
        record.Seek(offset, StreamC::eSeekBegin);
        int32_t value = 0;
        EXPECT_EQ(S_OK, record.Read(&value, 4));
        return value;
    }

    // The stored bytes of each record.
    std::vector<std::vector<uint8_t>> RecordImages(const std::vector<int32_t>& ids)
    {
        std::vector<std::vector<uint8_t>> images;
        for (const int32_t id : ids) {
            DataObjectC record;
            EXPECT_EQ(S_OK, m_file->GetObjectByID(id, record));
            images.emplace_back(record.GetSize());
            record.Seek(0, StreamC::eSeekBegin);
            EXPECT_EQ(S_OK, record.Read(images.back().data(), record.GetSize()));
        }
        return images;
    }

    // The index header names the point list manager at 6 and the rectangle
    // list manager at 14; the latter names the store of the rectangles at
    // 10. The records of each are its children.
    int32_t PointListsRecord() { return FieldAt(m_index->GetID(), 6); }
    int32_t RectListsRecord() { return FieldAt(m_index->GetID(), 14); }

    // Small boxes far away fill the rectangle store's first record but 60
    // rectangles; then `box(50000 + n, n)` for n < 100, meant to fill a leaf
    // of their own, the last 40 of them in the store's second record, which
    // then goes behind the index's back. Answers the store's records.
    template <class Box>
    std::vector<int32_t> FillALeafWhoseLastFortyCannotBeRead(Box box)
    {
        const uint32_t perRecord = RectObjectDataMgrC(m_file.get(), 0).GetRectsPerObject();
        for (uint32_t i = 1; i + 60 <= perRecord; ++i) {
            const double x = 10000 + (i % 50) * 20.0;
            const double y = 10000 + (i / 50) * 20.0;
            EXPECT_EQ(S_OK, m_index->AddObject(Rect(i, x, y, x + 1, y + 1))) << i;
        }
        for (uint32_t n = 0; n < 100; ++n) {
            EXPECT_EQ(S_OK, m_index->AddObject(box(50000 + n, n))) << n;
        }
        EXPECT_EQ(S_OK, m_index->Store(nullptr, nullptr));
        const std::vector<int32_t> store = ChildRecords(FieldAt(RectListsRecord(), 10));
        EXPECT_EQ(2u, store.size());
        if (store.size() == 2) {
            EXPECT_EQ(S_OK, DataObjectC(m_file.get(), store.back()).Delete(false));
        }
        return store;
    }

    std::unique_ptr<QuadTreeC> m_index;
};

TEST_F(QuadTreeIndexTest, TheHundredAndFirstPointSplitsAtTheBoundingSquare)
{
    ASSERT_EQ(S_OK, m_file->SetSecurityLevel(DataFileC::eSecurityNormal));
    for (uint32_t i = 0; i < 100; ++i) {
        ASSERT_EQ(S_OK, m_index->AddObject(Point(i + 1, i % 10, i / 10 * 2.0)));
    }
    // A list with room takes the point without storing at level 1.
    EXPECT_TRUE(m_index->IsDirty());
    EnvelopeC envelope;
    ASSERT_EQ(S_OK, m_index->GetEnvelope(envelope));
    const double half = 18.0 / 2 + 1e-12;
    EXPECT_DOUBLE_EQ(4.5 - half, envelope.GetXMin());
    EXPECT_DOUBLE_EQ(9 + half, envelope.GetYMax());
    ASSERT_EQ(S_OK, m_index->AddObject(Point(101, 4, 4)));
    EXPECT_FALSE(m_index->IsDirty()) << "a split is written through at level 1";
    // A point far outside grows the tree towards it.
    ASSERT_EQ(S_OK, m_index->AddObject(Point(102, 1000, -1000)));
    EXPECT_TRUE(m_index->TestTree());
    EXPECT_EQ((std::vector<uint32_t>{102}), Query(999, -1001, 1001, -999));
    EXPECT_EQ(E_FAIL, m_index->AddObject(Point(103, 1e16, 0)));
    EXPECT_EQ(102u, m_index->GetObjectCount());
    EXPECT_TRUE(m_index->TestTree());
}

// A removal that finds nothing changes nothing: not where a list is, not in
// a quadrant without one, not outside the root square.
TEST_F(QuadTreeIndexTest, RemovingAPointThatIsNotThereChangesNothing)
{
    for (uint32_t i = 0; i < 101; ++i) {
        ASSERT_EQ(S_OK, m_index->AddObject(Point(i + 1, i % 10, i / 10 * 2.0)));
    }
    // Growing towards a point far away puts the old root in the upper-left
    // quadrant and the point's list in the lower-right one: upper right and
    // lower left are without a list.
    ASSERT_EQ(S_OK, m_index->AddObject(Point(200, 1000, -1000)));
    ASSERT_EQ(S_OK, m_index->Store(nullptr, nullptr));
    EnvelopeC root;
    ASSERT_EQ(S_OK, m_index->GetEnvelope(root));
    const double quarter = (root.GetXMax() - root.GetXMin()) / 4;
    // The header, the point nodes (one chain record, named at 2 in the
    // header) and the point list manager with its collections.
    const auto indexRecords = [this] {
        std::vector<int32_t> ids{m_index->GetID(), FieldAt(m_index->GetID(), 2), PointListsRecord()};
        for (const int32_t collection : ChildRecords(PointListsRecord())) {
            ids.push_back(collection);
        }
        return ids;
    };
    const std::vector<int32_t> records = indexRecords();
    const auto before = RecordImages(records);
    const struct {
        double x, y;
        const char* where;
    } cases[] = {
        {4, 4, "in a leaf"},
        {root.GetXMax() - quarter, root.GetYMax() - quarter, "in the upper-right quadrant"},
        {root.GetXMin() + quarter, root.GetYMin() + quarter, "in the lower-left quadrant"},
        {1e9, 0, "outside the root square"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(E_FAIL, m_index->RemoveObject(Point(300, c.x, c.y))) << c.where;
        ASSERT_EQ(S_OK, m_index->Store(nullptr, nullptr));
        EXPECT_EQ(records, indexRecords()) << c.where;
        EXPECT_TRUE(before == RecordImages(records)) << c.where;
    }
    EXPECT_EQ(102u, m_index->GetObjectCount());
    EXPECT_EQ((std::vector<uint32_t>{200}), Query(999, -1001, 1001, -999));
    EXPECT_TRUE(m_index->TestTree());
}

TEST_F(QuadTreeIndexTest, MoreIdenticalPointsThanAListHoldsShareABucket)
{
    for (uint32_t i = 1; i <= 60; ++i) {
        ASSERT_EQ(S_OK, m_index->AddObject(Point(1000 + i, i, i)));
    }
    // Five lists of them: the bucket's four slots and one bucket more.
    for (uint32_t i = 1; i <= 450; ++i) {
        ASSERT_EQ(S_OK, m_index->AddObject(Point(i, 7.25, 7.25))) << i;
    }
    EXPECT_EQ(510u, m_index->GetObjectCount());
    EXPECT_TRUE(m_index->TestTree());
    EXPECT_EQ(450u, Query(7.25, 7.25, 7.25, 7.25).size());
    // The point next to them still finds its place.
    ASSERT_EQ(S_OK, m_index->AddObject(Point(1102, 7.25, 7.5)));
    EXPECT_EQ(452u, Query(7, 7, 7.5, 7.5).size());  // with the point at (7, 7)
    // Each of them is found to go, whichever list of the bucket holds it.
    for (uint32_t i = 1; i <= 450; i += 2) {
        ASSERT_EQ(S_OK, m_index->RemoveObject(Point(i, 7.25, 7.25))) << i;
    }
    EXPECT_EQ(E_FAIL, m_index->RemoveObject(Point(1, 7.25, 7.25)));
    EXPECT_EQ(225u, Query(7.25, 7.25, 7.25, 7.25).size());
    ASSERT_EQ(S_OK, m_index->AddObject(Point(1, 7.25, 7.25)));
    EXPECT_EQ(226u, Query(7.25, 7.25, 7.25, 7.25).size());
    EXPECT_TRUE(m_index->TestTree());
}

TEST_F(QuadTreeIndexTest, CoordinatesNear1e15)
{
    std::mt19937 random(15);
    std::uniform_real_distribution<double> offset(0, 4096);
    std::vector<QuadTreePointC> points;
    for (uint32_t i = 1; i <= 600; ++i) {
        points.push_back(Point(i, 1e15 + offset(random), -1e15 + offset(random)));
        ASSERT_EQ(S_OK, m_index->AddObject(points.back())) << i;
    }
    ASSERT_TRUE(m_index->TestTree());
    const double x0 = 1e15 + 1000;
    const double y0 = -1e15 + 1000;
    std::set<uint32_t> inside;
    for (const QuadTreePointC& p : points) {
        if (p.GetX() >= x0 && p.GetX() <= x0 + 1500 && p.GetY() >= y0 && p.GetY() <= y0 + 1500) {
            inside.insert(p.GetObjectID());
        }
    }
    const std::vector<uint32_t> found = Query(x0, y0, x0 + 1500, y0 + 1500);
    EXPECT_EQ(inside, std::set<uint32_t>(found.begin(), found.end()));
    EXPECT_EQ(inside.size(), found.size());

    std::vector<double> sorted;
    for (const QuadTreePointC& p : points) {
        const double dx = p.GetX() - x0;
        const double dy = p.GetY() - y0;
        sorted.push_back(std::sqrt(dx * dx + dy * dy));
    }
    std::sort(sorted.begin(), sorted.end());
    QuadTreeIteratorC iterator;
    ASSERT_EQ(S_OK, m_index->GetClosestObjects(1, EnvelopeC(), Point3DC(x0, y0, 0), iterator));
    RefCountPtrC<QuadTreeObjectC> object;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        double distance = -1;
        ASSERT_EQ(S_OK, iterator.Next(object, &distance, true)) << i;
        EXPECT_EQ(sorted[i], distance) << i;
    }
    EXPECT_EQ(E_FAIL, iterator.Next(object, nullptr, true));
    // Growth stops before the root passes 1e15 on a side.
    EXPECT_EQ(E_FAIL, m_index->AddObject(Point(9999, -1e15, 1e15)));
}

TEST_F(QuadTreeIndexTest, RectanglesInSeveralLeavesAreReportedOncePerQuery)
{
    // Enough small rectangles to split the tree around a large one.
    for (uint32_t i = 0; i < 120; ++i) {
        const double x = (i % 12) * 10.0;
        const double y = (i / 12) * 10.0;
        ASSERT_EQ(S_OK, m_index->AddObject(Rect(i + 1, x, y, x + 1, y + 1)));
    }
    ASSERT_EQ(S_OK, m_index->AddObject(Rect(500, 5, 5, 105, 85)));
    ASSERT_EQ(S_OK, m_index->AddObject(Point(600, 50.5, 50.5)));
    EXPECT_TRUE(m_index->TestTree());
    const std::vector<uint32_t> all = Query(-10, -10, 200, 200);
    EXPECT_EQ(122u, all.size());
    EXPECT_EQ(600u, all.front()) << "points come first";
    EXPECT_EQ(1, std::count(all.begin(), all.end(), 500u));

    // Two queries read alternately: each suppresses its own repetitions.
    QuadTreeIteratorC first;
    QuadTreeIteratorC second;
    ASSERT_EQ(S_OK, m_index->QueryObjects(QuadTreeObjectC::eTypeAllRects, Box(-10, -10, 200, 200), first));
    ASSERT_EQ(S_OK, m_index->QueryObjects(QuadTreeObjectC::eTypeAllRects, Box(-10, -10, 200, 200), second));
    std::multiset<uint32_t> a;
    std::multiset<uint32_t> b;
    RefCountPtrC<QuadTreeObjectC> object;
    bool more = true;
    while (more) {
        more = false;
        if (Succeeded(first.Next(object, nullptr, false))) {
            a.insert(object->GetObjectID());
            more = true;
        }
        if (Succeeded(second.Next(object, nullptr, false))) {
            b.insert(object->GetObjectID());
            more = true;
        }
    }
    EXPECT_EQ(1u, a.count(500));
    EXPECT_EQ(1u, b.count(500));
    EXPECT_EQ(121u, a.size());
    EXPECT_EQ(a, b);

    // Removing the large one takes every reference.
    ASSERT_EQ(S_OK, m_index->RemoveObject(Rect(500, 5, 5, 105, 85)));
    const std::vector<uint32_t> rest = Query(-10, -10, 200, 200);
    EXPECT_EQ(121u, rest.size());
    EXPECT_EQ(0, std::count(rest.begin(), rest.end(), 500u));
    EXPECT_TRUE(m_index->TestTree());
    EXPECT_EQ(E_FAIL, m_index->RemoveObject(Rect(500, 5, 5, 105, 85)));
}

TEST_F(QuadTreeIndexTest, RectanglesThatNoSplitCanSeparateShareBuckets)
{
    // Identical boxes; lines from one station at the origin to all four
    // sides; lines from a station far outside the leaves they fill (each box
    // still holds the corner of those leaves nearest the station, so no split
    // can separate them there either).
    enum class ShapeT { Identical, FromStation, FromFarStation };
    for (const ShapeT shape : {ShapeT::Identical, ShapeT::FromStation, ShapeT::FromFarStation}) {
        SCOPED_TRACE(static_cast<int>(shape));
        m_index = std::make_unique<QuadTreeC>(m_file.get());
        std::vector<QuadTreeRectC> rects;
        for (uint32_t i = 1; i <= 250; ++i) {
            double dx = 10;
            double dy = 10;
            double sx = 0;
            double sy = 0;
            if (shape == ShapeT::FromStation) {
                dx = (i % 2 == 0 ? 1.0 : -1.0) * (i % 13 + 1);
                dy = (i % 4 < 2 ? 1.0 : -1.0) * (i % 7 + 1);
            } else if (shape == ShapeT::FromFarStation) {
                dx = i % 13 + 1;
                dy = i % 7 + 1;
                sx = -5000;
                sy = -3000;
            }
            rects.push_back(Rect(i, std::min(sx, dx), std::min(sy, dy), std::max(sx, dx), std::max(sy, dy)));
            ASSERT_EQ(S_OK, m_index->AddObject(rects.back())) << i;
        }
        EXPECT_EQ(250u, m_index->GetObjectCount());
        EXPECT_TRUE(m_index->TestTree());
        EXPECT_EQ(250u, Query(0, 0, 0, 0).size());
        for (uint32_t i = 1; i <= 250; i += 3) {
            ASSERT_EQ(S_OK, m_index->RemoveObject(rects[i - 1])) << i;
        }
        EXPECT_EQ(166u, Query(0, 0, 0, 0).size());
        EXPECT_EQ(E_FAIL, m_index->RemoveObject(rects[0]));
    }
}

// A full leaf whose rectangles cannot all be read refuses the insertion
// before it chooses between a split and a bucket: the leaf lists stay as
// they were, instead of being spread by a split that stops half way.
TEST_F(QuadTreeIndexTest, AFullRectangleLeafThatCannotBeReadRefusesTheInsertionUnchanged)
{
    // 100 boxes around one point: every split would keep them together.
    const auto around = [](uint32_t id, uint32_t n) {
        const double a = 0.01 * (n % 7 + 1);
        const double b = 0.01 * (n % 5 + 1);
        return Rect(id, 100.3 - a, 100.7 - b, 100.3 + b, 100.7 + a);
    };
    FillALeafWhoseLastFortyCannotBeRead(around);
    ASSERT_FALSE(HasFailure());

    QuadTreeC loaded(m_file.get());
    ASSERT_EQ(S_OK, loaded.Load(m_index->GetID(), m_file.get()));
    const std::vector<int32_t> collections = ChildRecords(RectListsRecord());
    const auto before = RecordImages(collections);
    EXPECT_TRUE(Failed(loaded.AddObject(around(60000, 3))));
    ASSERT_EQ(S_OK, loaded.Store(nullptr, nullptr));
    EXPECT_EQ(collections, ChildRecords(RectListsRecord()));
    EXPECT_TRUE(before == RecordImages(collections)) << "the leaf lists are as they were";
}

// The same full leaf of boxes apart from each other: the first two show at
// once that a split can relieve it, so the split itself meets the rectangles
// that cannot be read, after it has read 60 that can. It refuses the
// insertion before it changes a list or a reference count.
TEST_F(QuadTreeIndexTest, ASplitThatMeetsAnUnreadableRectangleRefusesTheInsertionUnchanged)
{
    const auto apart = [](uint32_t id, uint32_t n) {
        const double x = 100.21 + (n % 10) * 0.02;
        const double y = 100.61 + (n / 10) * 0.02;
        return Rect(id, x, y, x + 0.005, y + 0.005);
    };
    const std::vector<int32_t> store = FillALeafWhoseLastFortyCannotBeRead(apart);
    ASSERT_FALSE(HasFailure());

    QuadTreeC loaded(m_file.get());
    ASSERT_EQ(S_OK, loaded.Load(m_index->GetID(), m_file.get()));
    const std::vector<int32_t> collections = ChildRecords(RectListsRecord());
    const auto lists = RecordImages(collections);
    const auto counts = RecordImages({store.front()});
    // Apart from the first box of the leaf, and from the second.
    EXPECT_TRUE(Failed(loaded.AddObject(apart(60000, 55))));
    ASSERT_EQ(S_OK, loaded.Store(nullptr, nullptr));
    EXPECT_EQ(collections, ChildRecords(RectListsRecord()));
    EXPECT_TRUE(lists == RecordImages(collections)) << "the leaf lists are as they were";
    EXPECT_TRUE(counts == RecordImages({store.front()})) << "the reference counts are as they were";
    // The readable rectangles of the leaf are all still found.
    QuadTreeIteratorC iterator;
    ASSERT_EQ(S_OK, loaded.QueryObjects(31, Box(100.2, 100.6, 100.4, 100.72), iterator));
    std::vector<uint32_t> found = Results(iterator);
    std::sort(found.begin(), found.end());
    std::vector<uint32_t> expected;
    for (uint32_t n = 0; n < 60; ++n) {
        expected.push_back(50000 + n);
    }
    EXPECT_EQ(expected, found);
}

TEST_F(QuadTreeIndexTest, ArgumentsAndQueriesOfAnEmptyIndex)
{
    EXPECT_EQ(E_INVALIDARG, m_index->AddObject(QuadTreePointC()));
    EXPECT_EQ(E_INVALIDARG, m_index->RemoveObject(QuadTreeRectC()));
    QuadTreeIteratorC iterator;
    EXPECT_EQ(S_OK, m_index->QueryObjects(31, Box(0, 0, 1, 1), iterator));
    RefCountPtrC<QuadTreeObjectC> object;
    EXPECT_EQ(E_FAIL, iterator.Next(object, nullptr, false));
    EXPECT_EQ(E_FAIL, m_index->GetClosestObjects(1, EnvelopeC(), Point3DC(0, 0, 0), iterator));
    EXPECT_EQ(E_INVALIDARG, m_index->QueryObjects(64, Box(0, 0, 1, 1), iterator));
    EnvelopeC envelope;
    EXPECT_EQ(E_FAIL, m_index->GetEnvelope(envelope));

    ASSERT_EQ(S_OK, m_index->AddObject(Point(1, 0, 0)));
    ASSERT_EQ(S_OK, m_index->AddObject(Point(2, 3, 4)));
    EXPECT_EQ(E_NOTIMPL, m_index->GetClosestObjects(1, Box(0, 0, 1, 1), Point3DC(0, 0, 0), iterator));
    EXPECT_EQ(E_INVALIDARG, m_index->UpdateObject(Point(1, 0, 0), Rect(1, 0, 0, 1, 1)));
    EXPECT_EQ(E_FAIL, m_index->RemoveObject(Point(77, 0, 0)));

    // Reused results are one object with new contents; the iterator keeps
    // the index's lists alive after the index is gone.
    ASSERT_EQ(S_OK, m_index->GetClosestObjects(1, EnvelopeC(), Point3DC(3, 4, 0), iterator));
    m_index.reset();
    RefCountPtrC<QuadTreeObjectC> firstResult;
    double distance = -1;
    ASSERT_EQ(S_OK, iterator.Next(firstResult, &distance, true));
    QuadTreeObjectC* held = firstResult.Get();
    EXPECT_EQ(2u, firstResult->GetObjectID());
    EXPECT_EQ(0.0, distance);
    ASSERT_EQ(S_OK, iterator.Next(firstResult, &distance, true));
    EXPECT_EQ(held, firstResult.Get());
    EXPECT_EQ(1u, firstResult->GetObjectID());
    EXPECT_EQ(5.0, distance);
}

TEST_F(QuadTreeIndexTest, ANearestSearchThatCannotReadALeafStopsInsteadOfGuessing)
{
    std::mt19937 random(6);
    std::uniform_real_distribution<double> coordinate(0, 1000);
    std::vector<double> distances;
    // More list collections than the cache holds.
    for (uint32_t i = 1; i <= 12000; ++i) {
        const double x = coordinate(random);
        const double y = coordinate(random);
        ASSERT_EQ(S_OK, m_index->AddObject(Point(i, x, y)));
        distances.push_back(std::sqrt((x - 500) * (x - 500) + (y - 500) * (y - 500)));
    }
    std::sort(distances.begin(), distances.end());
    ASSERT_EQ(S_OK, m_index->Store(nullptr, nullptr));
    QuadTreeIteratorC iterator;
    ASSERT_EQ(S_OK, m_index->GetClosestObjects(1, EnvelopeC(), Point3DC(500, 500, 0), iterator));

    // The list collections vanish from the file; only cached ones can still be read.
    ASSERT_GT(DeletePointListSets(), 7u);

    // Every point handed out is the true next nearest; the search ends with
    // a failure where it could not look.
    RefCountPtrC<QuadTreeObjectC> object;
    std::size_t delivered = 0;
    double distance = -1;
    while (Succeeded(iterator.Next(object, &distance, true))) {
        ASSERT_LT(delivered, distances.size());
        EXPECT_EQ(distances[delivered], distance) << delivered;
        ++delivered;
    }
    EXPECT_LT(delivered, distances.size());
}

// An unsplit index brings its root square up to date from its list before
// a query; a list it cannot read refuses the nearest search as it refuses an
// envelope query, instead of searching a stale square.
TEST_F(QuadTreeIndexTest, ANearestSearchOverAnUnreadableListIsRefused)
{
    for (uint32_t i = 1; i <= 20; ++i) {
        ASSERT_EQ(S_OK, m_index->AddObject(Point(i, i, 2.0 * i)));
    }
    ASSERT_EQ(S_OK, m_index->Store(nullptr, nullptr));
    ASSERT_GT(DeletePointListSets(), 0u);
    QuadTreeC loaded(m_file.get());
    ASSERT_EQ(S_OK, loaded.Load(m_index->GetID(), m_file.get()));
    QuadTreeIteratorC iterator;
    EXPECT_EQ(E_FAIL, loaded.QueryObjects(QuadTreeObjectC::eTypePoint, Box(0, 0, 100, 100), iterator));
    EXPECT_EQ(E_FAIL, loaded.GetClosestObjects(QuadTreeObjectC::eTypePoint, EnvelopeC(), Point3DC(5, 5, 0), iterator));
}

TEST_F(QuadTreeIndexTest, ChangesAtLevel0AreFlaggedAndAFailedStoreKeepsTheFlag)
{
    ASSERT_EQ(S_OK, m_file->SetSecurityLevel(DataFileC::eSecurityNone));
    EXPECT_FALSE(m_index->IsDirty());
    ASSERT_EQ(S_OK, m_index->AddObject(Point(1, 1, 1)));
    EXPECT_TRUE(m_index->IsDirty());
    int32_t missing = 4242;
    EXPECT_EQ(E_FAIL, m_index->Store(nullptr, &missing));
    EXPECT_TRUE(m_index->IsDirty());
    ASSERT_EQ(S_OK, m_index->Store(nullptr, nullptr));
    EXPECT_FALSE(m_index->IsDirty());
    ASSERT_EQ(S_OK, m_index->RemoveObject(Point(1, 1, 1)));
    EXPECT_TRUE(m_index->IsDirty());
}

TEST_F(QuadTreeIndexTest, RemoveAllEmptiesTheIndexAndSaysSo)
{
    for (uint32_t i = 1; i <= 250; ++i) {
        ASSERT_EQ(S_OK, m_index->AddObject(Point(i, i % 17, i % 23)));
        ASSERT_EQ(S_OK, m_index->AddObject(Rect(1000 + i, i % 13, i % 7, i % 13 + 2, i % 7 + 1)));
    }
    ASSERT_EQ(S_OK, m_index->Store(nullptr, nullptr));
    EXPECT_EQ(S_OK, m_index->RemoveAllObjects());
    EXPECT_EQ(0u, m_index->GetObjectCount());
    EXPECT_TRUE(Query(-100, -100, 100, 100).empty());
    const int32_t id = m_index->GetID();
    QuadTreeC reopened(m_file.get());
    ASSERT_EQ(S_OK, reopened.Load(id, m_file.get()));
    EXPECT_EQ(0u, reopened.GetObjectCount());
    EXPECT_TRUE(reopened.TestTree());
    ASSERT_EQ(S_OK, m_index->AddObject(Point(1, 5, 5)));
    EXPECT_EQ((std::vector<uint32_t>{1}), Query(0, 0, 10, 10));
}

TEST_F(QuadTreeIndexTest, RemoveAllIsWholeOrNothing)
{
    const auto fill = [](QuadTreeC& index) {
        for (uint32_t i = 1; i <= 250; ++i) {
            ASSERT_EQ(S_OK, index.AddObject(Point(i, i % 17, i % 23)));
            ASSERT_EQ(S_OK, index.AddObject(Rect(1000 + i, i % 13, i % 7, i % 13 + 2, i % 7 + 1)));
        }
        ASSERT_EQ(S_OK, index.Store(nullptr, nullptr));
    };
    const auto records = [this] {
        std::set<int32_t> found;
        for (int32_t object = 1; object < 4000; ++object) {
            if (Exists(object)) {
                found.insert(object);
            }
        }
        return found;
    };
    fill(*m_index);
    const int32_t id = m_index->GetID();
    const std::set<int32_t> before = records();
    const std::vector<uint32_t> everything = Query(-100, -100, 100, 100);
    ASSERT_EQ(500u, everything.size());

    // The header record removed behind the index's back: the empty index
    // cannot take the full one's place, and nothing of the full one goes.
    DataObjectC header(m_file.get(), id);
    ASSERT_EQ(S_OK, header.Delete(false));
    EXPECT_TRUE(Failed(m_index->RemoveAllObjects()));
    EXPECT_EQ(500u, m_index->GetObjectCount());
    EXPECT_EQ(everything, Query(-100, -100, 100, 100));
    for (const int32_t object : before) {
        EXPECT_EQ(object != id, Exists(object)) << object;
    }

    // A second index in the same file empties in full: of its records only
    // the header is left (beside the empty index's own), and the stored
    // index is the empty one.
    QuadTreeC second(m_file.get());
    fill(second);
    const int32_t secondId = second.GetID();
    std::set<int32_t> secondRecords;
    for (const int32_t object : records()) {
        if (before.count(object) == 0) {
            secondRecords.insert(object);
        }
    }
    ASSERT_EQ(S_OK, second.RemoveAllObjects());
    EXPECT_EQ(0u, second.GetObjectCount());
    EXPECT_EQ(secondId, second.GetID());
    for (const int32_t object : secondRecords) {
        EXPECT_EQ(object == secondId, Exists(object)) << object;
    }
    QuadTreeC emptied(m_file.get());
    ASSERT_EQ(S_OK, emptied.Load(secondId, m_file.get()));
    EXPECT_EQ(0u, emptied.GetObjectCount());
    EXPECT_TRUE(emptied.TestTree());
}

TEST_F(QuadTreeIndexTest, DeleteRemovesTheWholeIndexOrNothing)
{
    for (uint32_t i = 1; i <= 300; ++i) {
        ASSERT_EQ(S_OK, m_index->AddObject(Point(i, i * 0.37, i * 1.3)));
        ASSERT_EQ(S_OK, m_index->AddObject(Rect(1000 + i, i, i, i + 5, i + 3)));
    }
    ASSERT_EQ(S_OK, m_index->Store(nullptr, nullptr));
    const int32_t id = m_index->GetID();

    // A second index in the same file stays untouched by the first's Delete.
    QuadTreeC neighbour(m_file.get());
    ASSERT_EQ(S_OK, neighbour.AddObject(Point(1, 1, 1)));
    ASSERT_EQ(S_OK, neighbour.Store(nullptr, nullptr));

    // A list collection removed behind the index's back: nothing is deleted.
    DataObjectIteratorC all;
    ASSERT_EQ(S_OK, m_file->GetNodeObjects(all));
    std::set<int32_t> before;
    for (int32_t object = 1; object < 2000; ++object) {
        if (Exists(object)) {
            before.insert(object);
        }
    }
    {
        QuadTreeC damaged(m_file.get());
        ASSERT_EQ(S_OK, damaged.Load(id, m_file.get()));
        // The first point list collection of the index.
        PointObjectSetMgrC lists(m_file.get(), 0);
        DataObjectC header;
        ASSERT_EQ(S_OK, m_file->GetObjectByID(id, header));
        header.Seek(6, StreamC::eSeekBegin);
        int32_t listsId = 0;
        ASSERT_EQ(S_OK, header.Read(&listsId, 4));
        DataObjectC record(m_file.get(), listsId);
        DataObjectIteratorC children;
        ASSERT_EQ(S_OK, record.GetChildObjects(children));
        DataObjectC child;
        ASSERT_EQ(S_OK, children.Next(child));
        const int32_t victim = child.GetID();
        ASSERT_EQ(S_OK, child.Delete(false));
        before.erase(victim);
        // Its link is gone with it, so Delete finds no fault there; a chain
        // object of the nodes is what it needs and cannot find.
        DataObjectC chainStart;
        header.Seek(2, StreamC::eSeekBegin);
        int32_t nodes = 0;
        ASSERT_EQ(S_OK, header.Read(&nodes, 4));
        DataObjectC chain;
        ASSERT_EQ(S_OK, m_file->GetObjectByID(nodes, chain));
        std::vector<uint8_t> image(chain.GetSize());
        chain.Seek(0, StreamC::eSeekBegin);
        ASSERT_EQ(S_OK, chain.Read(image.data(), chain.GetSize()));
        const int32_t dangling = 77777;
        std::memcpy(&image[10], &dangling, 4);
        DataObjectC broken(m_file.get(), nodes);
        ASSERT_EQ(S_OK, broken.Write(image.data(), static_cast<uint32_t>(image.size())));
        ASSERT_EQ(S_OK, broken.Store(nullptr, nullptr));
        EXPECT_TRUE(Failed(damaged.Delete()));
        for (const int32_t object : before) {
            EXPECT_TRUE(Exists(object)) << object;
        }
        // Mend the chain: now everything of the index goes.
        std::memset(&image[10], 0, 4);
        DataObjectC mended(m_file.get(), nodes);
        ASSERT_EQ(S_OK, mended.Write(image.data(), static_cast<uint32_t>(image.size())));
        ASSERT_EQ(S_OK, mended.Store(nullptr, nullptr));
    }
    ASSERT_EQ(S_OK, m_index->Delete());
    EXPECT_EQ(0, m_index->GetID());
    QuadTreeC gone(m_file.get());
    EXPECT_TRUE(Failed(gone.Load(id, m_file.get())));
    int32_t left = 0;
    for (int32_t object = 1; object < 2000; ++object) {
        left += Exists(object) ? 1 : 0;
    }
    // Only the neighbour's header, node chain, list manager and one list
    // collection remain.
    EXPECT_EQ(4, left);
    QuadTreeC kept(m_file.get());
    ASSERT_EQ(S_OK, kept.Load(neighbour.GetID(), m_file.get()));
    EXPECT_TRUE(kept.TestTree());
    EXPECT_EQ(1u, kept.GetObjectCount());
}

} // namespace
