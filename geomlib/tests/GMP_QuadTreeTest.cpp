// The spatial index against a brute-force model: many points of several
// layouts and overlapping rectangles, stored at each write-through level and
// reopened, answer envelope and nearest-point queries exactly as a scan of
// the model does, also after removals and updates.

#include "GMP_DataFile.h"
#include "GMP_Envelope.h"
#include "GMP_Point3D.h"
#include "GMP_QuadTree.h"
#include "GMP_QuadTreeIterator.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace GMP;

// The id is not kept here: it is the key of the map in Model that holds the point, and MakePoint
// joins the two again.
struct ModelPoint {
    double x;
    double y;
    uint32_t item;
};

// Holds its corners in order, minimum before maximum. RectsOver relies on that; equal bounds are
// allowed and give a line or a single place.
struct ModelRect {
    double xMin, yMin, xMax, yMax;
    uint32_t item;
    // The stored kind of rectangle. It goes into the index with the object, and the envelope query
    // expects the same kind back.
    QuadTreeObjectC::TypeT type;
};

// Builds the object to hand to the index, both for adding and for naming a stored one in a removal
// or update. The same id and model entry therefore give an equal object each time.
QuadTreePointC MakePoint(uint32_t id, const ModelPoint& p)
{
    QuadTreePointC point(p.x, p.y);
    point.SetObjectID(id);
    point.SetDataItem(p.item);
    return point;
}

QuadTreeRectC MakeRect(uint32_t id, const ModelRect& r)
{
    QuadTreeRectC rect;
    rect.SetCoords(r.xMin, r.yMin, r.xMax, r.yMax);
    // EXPECT instead of ASSERT, because gtest's fatal assertions can stand only in functions that
    // return void.
    EXPECT_EQ(S_OK, rect.SetType(r.type));
    rect.SetObjectID(id);
    rect.SetDataItem(r.item);
    return rect;
}

EnvelopeC QuadTreeBox(double xMin, double yMin, double xMax, double yMax)
{
    EnvelopeC box;
    box.SetXYCoords(xMin, yMin, xMax, yMax);
    return box;
}

// The index and the objects it should hold.
struct Model {
    // Keyed by id, so an id can occur once among the points. The test bodies must change these
    // maps in step with the index, after each successful call.
    std::map<uint32_t, ModelPoint> points;
    std::map<uint32_t, ModelRect> rects;

    // The bounds are closed on all four sides. An envelope with xMin == xMax and yMin == yMax
    // therefore still finds the points lying exactly there.
    std::set<uint32_t> PointsIn(double xMin, double yMin, double xMax, double yMax) const
    {
        std::set<uint32_t> ids;
        for (const auto& [id, p] : points) {
            if (p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax) {
                ids.insert(id);
            }
        }
        return ids;
    }
    std::set<uint32_t> RectsOver(double xMin, double yMin, double xMax, double yMax) const
    {
        std::set<uint32_t> ids;
        for (const auto& [id, r] : rects) {
            // Two boxes overlap when each begins no later than the other ends, on both axes.
            // Touching counts: a rectangle from x 0 to 10 meets an envelope from 10 to 20, as 0 <=
            // 20 and 10 <= 10.
            if (r.xMin <= xMax && xMin <= r.xMax && r.yMin <= yMax && yMin <= r.yMax) {
                ids.insert(id);
            }
        }
        return ids;
    }
    // Throws for an id the model does not hold, so ExpectNearest checks the id before it calls
    // this for a delivered object.
    double Distance(uint32_t id, double x, double y) const
    {
        const ModelPoint& p = points.at(id);
        const double dx = p.x - x;
        const double dy = p.y - y;
        return std::sqrt(dx * dx + dy * dy);
    }
};

// Envelope query: each point inside once, then each overlapping rectangle
// once, with the data items the model holds.
void ExpectEnvelopeQuery(const QuadTreeC& index, const Model& model, double xMin, double yMin, double xMax, double yMax)
{
    // Adds the bounds to the message of any failure below, as one test asks many envelopes through
    // this same code.
    SCOPED_TRACE(::testing::Message() << "envelope " << xMin << " " << yMin << " " << xMax << " " << yMax);
    QuadTreeIteratorC iterator;
    ASSERT_EQ(S_OK, index.QueryObjects(QuadTreeObjectC::eTypeAll, QuadTreeBox(xMin, yMin, xMax, yMax), iterator));
    // Multisets keep an object that is delivered twice; a set would swallow the second one and the
    // comparison at the end would still pass.
    std::multiset<uint32_t> points;
    std::multiset<uint32_t> rects;
    RefCountPtrC<QuadTreeObjectC> object;
    // Starts at a value that no distance can have, so a first Next that leaves it unwritten fails
    // the check for 0.
    double distance = -1;
    // The loop ends at the first failing Next, whatever the cause. An iteration that stops too
    // early shows up in the comparisons after the loop, where ids are then missing.
    while (Succeeded(iterator.Next(object, &distance, false))) {
        EXPECT_EQ(0.0, distance);
        if (object->GetType() == QuadTreeObjectC::eTypePoint) {
            // Once a rectangle has arrived no further point may follow, so the two kinds come as
            // two separate runs.
            ASSERT_TRUE(rects.empty()) << "a point after the rectangles";
            points.insert(object->GetObjectID());
            const auto found = model.points.find(object->GetObjectID());
            ASSERT_NE(model.points.end(), found);
            EXPECT_EQ(found->second.item, object->GetDataItem());
        } else {
            rects.insert(object->GetObjectID());
            const auto found = model.rects.find(object->GetObjectID());
            ASSERT_NE(model.rects.end(), found);
            EXPECT_EQ(found->second.type, object->GetType());
        }
    }
    const std::set<uint32_t> expectedPoints = model.PointsIn(xMin, yMin, xMax, yMax);
    const std::set<uint32_t> expectedRects = model.RectsOver(xMin, yMin, xMax, yMax);
    // The expected ids are widened to multisets in which each occurs once; equality then rules out
    // missing, surplus and repeated objects together.
    EXPECT_EQ(std::multiset<uint32_t>(expectedPoints.begin(), expectedPoints.end()), points);
    EXPECT_EQ(std::multiset<uint32_t>(expectedRects.begin(), expectedRects.end()), rects);
}

// Nearest query: the first `count` points (all when 0) in the order of a
// sort of the model by distance; ties may come in any order.
void ExpectNearest(const QuadTreeC& index, const Model& model, double x, double y, std::size_t count)
{
    SCOPED_TRACE(::testing::Message() << "nearest to " << x << " " << y);
    std::vector<std::pair<double, uint32_t>> sorted;
    for (const auto& [id, p] : model.points) {
        sorted.emplace_back(model.Distance(id, x, y), id);
    }
    // Pairs sort by distance first and by id second. The id only makes the order definite; among
    // equal distances the index may choose another one.
    std::sort(sorted.begin(), sorted.end());
    // A count beyond the model's size is cut to that size, so asking for 300 of 200 points checks
    // the 200 and then the end of the iteration.
    if (count == 0 || count > sorted.size()) {
        count = sorted.size();
    }
    QuadTreeIteratorC iterator;
    // The model sorts all its points, so the default-constructed envelope has to leave the search
    // without a limit for the results to agree.
    ASSERT_EQ(S_OK, index.GetClosestObjects(QuadTreeObjectC::eTypePoint, EnvelopeC(), Point3DC(x, y, 0), iterator));
    std::set<uint32_t> seen;
    RefCountPtrC<QuadTreeObjectC> object;
    for (std::size_t i = 0; i < count; ++i) {
        double distance = -1;
        ASSERT_EQ(S_OK, iterator.Next(object, &distance, true)) << "result " << i;
        const uint32_t id = object->GetObjectID();
        ASSERT_TRUE(model.points.count(id)) << id;
        EXPECT_TRUE(seen.insert(id).second) << "point " << id << " delivered twice";
        // Compares the distance at this rank and not the id. With three points at distance 5, each
        // rank expects 5 and any order of the three passes. The comparison is exact, so the index
        // must arrive at the same double as Model::Distance.
        EXPECT_EQ(sorted[i].first, distance) << "result " << i;
        // Ties the delivered distance to the delivered object; the check by rank alone would
        // accept a right distance paired with the wrong point.
        EXPECT_EQ(model.Distance(id, x, y), distance);
    }
    if (count == sorted.size()) {
        // After the last point the iterator must report failure and not deliver a surplus object.
        // This can be asked only when the loop has used up the whole model.
        EXPECT_EQ(E_FAIL, iterator.Next(object, nullptr, true));
    }
}

class QuadTreeModelTest : public ::testing::TestWithParam<DataFileC::SecurityLevel> {
protected:
    void SetUp() override
    {
        m_path = (m_dir / "index.gdf").string();
        m_file = std::make_unique<DataFileC>(m_path.c_str());
        ASSERT_EQ(S_OK, m_file->Create(nullptr));
        // The level is set before the index exists, so that everything the index writes is written
        // under it.
        ASSERT_EQ(S_OK, m_file->SetSecurityLevel(GetParam()));
        m_index = std::make_unique<QuadTreeC>(m_file.get());
    }

    // Stores, closes the file and opens the index again from it.
    void Reopen()
    {
        ASSERT_EQ(S_OK, m_index->Store(nullptr, nullptr));
        EXPECT_FALSE(m_index->IsDirty());
        // The id is the only handle for finding the index in the file again, so it is read before
        // the index object goes away.
        const int32_t id = m_index->GetID();
        ASSERT_GT(id, 0);
        // The index was built on a raw pointer to the file, so it goes first. The file is then
        // released before the new one is made: a plain assignment would construct the second
        // DataFileC on the same path while the first was still alive.
        m_index.reset();
        m_file.reset();
        m_file = std::make_unique<DataFileC>(m_path.c_str());
        ASSERT_EQ(S_OK, m_file->Open(nullptr));
        // The reopened file is a new object, so the level is set again for the writes that follow.
        ASSERT_EQ(S_OK, m_file->SetSecurityLevel(GetParam()));
        m_index = std::make_unique<QuadTreeC>(m_file.get());
        ASSERT_EQ(S_OK, m_index->Load(id, m_file.get()));
    }

    void AddPoint(uint32_t id, const ModelPoint& p)
    {
        // On failure ASSERT leaves only this method, before the model is changed. The callers look
        // at HasFatalFailure to stop the test itself.
        ASSERT_EQ(S_OK, m_index->AddObject(MakePoint(id, p))) << id;
        m_model.points[id] = p;
    }
    void AddRect(uint32_t id, const ModelRect& r)
    {
        ASSERT_EQ(S_OK, m_index->AddObject(MakeRect(id, r))) << id;
        m_model.rects[id] = r;
    }

    // The full round of checks for the present state of index and model. The generator comes in by
    // reference, so each round continues the sequence and asks other envelopes. The model must
    // hold at least one point, as one is picked from it below.
    void ExpectQueries(std::mt19937& random)
    {
        // The tree's own check comes first and is fatal, so no query runs on a tree that fails it.
        ASSERT_TRUE(m_index->TestTree());
        EXPECT_EQ(m_model.points.size() + m_model.rects.size(), m_index->GetObjectCount());
        // Reaches 500 beyond the range from 0 to 10000 used for the layouts, so envelopes can hang
        // over the edge of the data.
        std::uniform_real_distribution<double> coord(-500, 10500);
        std::uniform_real_distribution<double> size(0, 3000);
        for (int i = 0; i < 12; ++i) {
            const double x = coord(random);
            const double y = coord(random);
            ExpectEnvelopeQuery(*m_index, m_model, x, y, x + size(random), y + size(random));
        }
        // Bounds through stored coordinates: the border belongs to the envelope.
        const ModelPoint& some = std::next(m_model.points.begin(), m_model.points.size() / 3)->second;
        ExpectEnvelopeQuery(*m_index, m_model, some.x, some.y, some.x + 700, some.y + 700);
        ExpectEnvelopeQuery(*m_index, m_model, some.x - 700, some.y - 700, some.x, some.y);
        // An envelope without extent must still find this point and any others stored at the very
        // same coordinates.
        ExpectEnvelopeQuery(*m_index, m_model, some.x, some.y, some.x, some.y);
        // Everything, and nothing.
        ExpectEnvelopeQuery(*m_index, m_model, -1e6, -1e6, 1e6, 1e6);
        ExpectEnvelopeQuery(*m_index, m_model, 5e5, 5e5, 6e5, 6e5);
        // A count of 0 walks through every point and on to the failing Next after the last; the
        // three calls below stop after 300.
        ExpectNearest(*m_index, m_model, 5000.5, 5000.25, 0);
        ExpectNearest(*m_index, m_model, some.x, some.y, 300);
        // Asked from far outside the data, where no point is close by.
        ExpectNearest(*m_index, m_model, -30000, 25000, 300);
        ExpectNearest(*m_index, m_model, coord(random), coord(random), 300);
    }

    TestSupport::TempDir m_dir{"quadtree"};
    std::string m_path;
    std::unique_ptr<DataFileC> m_file;
    std::unique_ptr<QuadTreeC> m_index;
    Model m_model;
};

TEST_P(QuadTreeModelTest, TenThousandPointsAndOverlappingRectanglesAgreeWithAScan)
{
    // At level 2 every insertion is written and flushed to the disk at once,
    // a few synchronous writes each: that level runs a fifth of the layout.
    const int n = GetParam() == DataFileC::eSecurityHigh ? 1 : 5;
    // A fixed seed for each level makes a failing run repeatable while the levels get different
    // data.
    std::mt19937 random(20261213u + static_cast<unsigned>(GetParam()));
    std::uniform_real_distribution<double> uniform(0, 10000);
    std::normal_distribution<double> spread(0, 5);
    std::uniform_int_distribution<uint32_t> item(0, 0xFFFFFFFFu);

    std::vector<ModelPoint> layout;
    for (int i = 0; i < 800 * n; ++i) {
        layout.push_back({uniform(random), uniform(random), item(random)});
    }
    // Dense clusters of 300 points with a standard deviation of 5, against a field 10000 wide, so
    // the tree has to divide much more finely here than elsewhere.
    for (int c = 0; c < 2 * n; ++c) {
        const double cx = uniform(random);
        const double cy = uniform(random);
        for (int i = 0; i < 300; ++i) {
            layout.push_back({cx + spread(random), cy + spread(random), item(random)});
        }
    }
    // Collinear: a diagonal, and an axis-parallel line through many centres.
    for (int i = 0; i < 200 * n; ++i) {
        const double x = uniform(random);
        layout.push_back({x, 0.5 * x + 100, item(random)});
        layout.push_back({5000, uniform(random), item(random)});
    }
    // Duplicates: groups of identical coordinates, some on the points above.
    for (int g = 0; g < 8 * n; ++g) {
        // Even groups copy an earlier point, so 26 objects then share its place. The index stays
        // within the evenly spread points at the front: g is at most 38 when n is 5, and 38 * 97 =
        // 3686 is below 4000. The base is a copy, so the push_back calls below may reallocate the
        // vector.
        const ModelPoint base = g % 2 == 0 ? layout[static_cast<std::size_t>(g * 97)]
                                           : ModelPoint{uniform(random), uniform(random), 0};
        for (int i = 0; i < 25; ++i) {
            layout.push_back({base.x, base.y, item(random)});
        }
    }
    // Mixes the patterns, so that clusters, lines and duplicates arrive scattered over the whole
    // insertion and not one pattern after another.
    std::shuffle(layout.begin(), layout.end(), random);
    // The parts add up to 800 + 600 + 400 + 200 for each n, so 2000 points at n = 1 and 10000 at n
    // = 5.
    ASSERT_EQ(2000u * n, layout.size());

    // Rectangles inserted between the points, so that both trees grow together.
    const QuadTreeObjectC::TypeT kinds[] = {QuadTreeObjectC::eTypeRect2, QuadTreeObjectC::eTypeRect4,
                                            QuadTreeObjectC::eTypeRect8, QuadTreeObjectC::eTypeRect16};
    std::uniform_real_distribution<double> side(0, 300);
    uint32_t rectId = 100000;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        AddPoint(static_cast<uint32_t>(i + 1), layout[i]);
        if (i % 8 == 0) {
            const double x = uniform(random);
            const double y = uniform(random);
            const bool large = i % 400 == 0;
            const double w = large ? 3000 : side(random);
            const double h = i % 80 == 0 ? 0 : (large ? 2500 : side(random));
            // Rectangle ids begin at 100001, above the highest point id of 10000, so no id stands
            // for both a point and a rectangle.
            AddRect(++rectId, {x, y, x + w, y + h, item(random), kinds[i % 4]});
        }
        // The assertions in AddPoint and AddRect end only those methods. Without this check the
        // loop would go on after a failed insertion and bury the first error under others.
        if (HasFatalFailure()) {
            return;
        }
    }
    ExpectQueries(random);
    Reopen();
    ExpectQueries(random);

    // Removals and updates, checked before and after the next reopening.
    std::vector<uint32_t> ids;
    // The ids are copied out first, because the loop below erases entries from the map and needs a
    // random order, which the map cannot give.
    for (const auto& entry : m_model.points) {
        ids.push_back(entry.first);
    }
    std::shuffle(ids.begin(), ids.end(), random);
    for (std::size_t i = 0; i < 300u * n; ++i) {
        const uint32_t id = ids[i];
        // A copy, since the entry is overwritten or erased below. The index is given the old
        // coordinates together with the id; among duplicates at one place only the id tells which
        // object is meant.
        const ModelPoint old = m_model.points[id];
        // Of each three points one moves and two go: at n = 5, 500 are updated and 1000 removed,
        // which leaves 9000.
        if (i % 3 == 0) {
            ModelPoint moved{uniform(random), uniform(random), item(random)};
            ASSERT_EQ(S_OK, m_index->UpdateObject(MakePoint(id, old), MakePoint(id, moved))) << id;
            m_model.points[id] = moved;
        } else {
            ASSERT_EQ(S_OK, m_index->RemoveObject(MakePoint(id, old))) << id;
            m_model.points.erase(id);
        }
    }
    std::vector<uint32_t> rectIds;
    for (const auto& entry : m_model.rects) {
        rectIds.push_back(entry.first);
    }
    std::shuffle(rectIds.begin(), rectIds.end(), random);
    for (std::size_t i = 0; i < 80u * n; ++i) {
        const uint32_t id = rectIds[i];
        const ModelRect old = m_model.rects[id];
        if (i % 2 == 0) {
            const double x = uniform(random);
            const double y = uniform(random);
            // Item and kind stay, only the place and size change, so the type check in the
            // envelope query still holds for moved rectangles.
            ModelRect moved{x, y, x + side(random), y + side(random), old.item, old.type};
            ASSERT_EQ(S_OK, m_index->UpdateObject(MakeRect(id, old), MakeRect(id, moved))) << id;
            m_model.rects[id] = moved;
        } else {
            ASSERT_EQ(S_OK, m_index->RemoveObject(MakeRect(id, old))) << id;
            m_model.rects.erase(id);
        }
    }
    ExpectQueries(random);
    Reopen();
    ExpectQueries(random);
}

TEST_P(QuadTreeModelTest, HundredsOfObjectsAtOnePlaceAgreeWithAScan)
{
    std::mt19937 random(20261217u + static_cast<unsigned>(GetParam()));
    std::uniform_real_distribution<double> uniform(0, 10000);
    std::uniform_int_distribution<uint32_t> item(0, 0xFFFFFFFFu);
    // One list for both kinds, so that a single shuffle mixes them. The flag says which of the two
    // members is filled; the other is left empty and is not read.
    struct Entry {
        bool rect;
        ModelPoint point;
        ModelRect box;
    };
    std::vector<Entry> layout;
    for (int i = 0; i < 1500; ++i) {
        layout.push_back({false, {uniform(random), uniform(random), item(random)}, {}});
    }
    // A station measured again and again, and a place whose points differ in
    // the last bits only: no split separates either group.
    for (int i = 0; i < 350; ++i) {
        layout.push_back({false, {4321.5, 1234.25, item(random)}, {}});
        double x = 7000;
        // Steps x up by 0 to 6 neighbouring doubles. Near 7000 these lie about 9e-13 apart, so the
        // group has seven distinct x values with hardly anything between them.
        for (int k = 0; k < i % 7; ++k) {
            x = std::nextafter(x, 8000.0);
        }
        layout.push_back({false, {x, std::nextafter(6000.0, 7000.0 + i % 3), item(random)}, {}});
    }
    // Lines from one station to all sides, identical boxes, and small
    // rectangles around them.
    const QuadTreeObjectC::TypeT kinds[] = {QuadTreeObjectC::eTypeRect2, QuadTreeObjectC::eTypeRect4,
                                            QuadTreeObjectC::eTypeRect8, QuadTreeObjectC::eTypeRect16};
    std::uniform_real_distribution<double> reach(-400, 400);
    for (int i = 0; i < 330; ++i) {
        const double x = 2500 + reach(random);
        const double y = 8000 + reach(random);
        layout.push_back(
            {true, {}, {std::min(2500.0, x), std::min(8000.0, y), std::max(2500.0, x), std::max(8000.0, y),
                        item(random), kinds[i % 4]}});
        if (i < 130) {
            layout.push_back({true, {}, {9000, 9000, 9100, 9050, item(random), kinds[i % 4]}});
        }
        const double sx = uniform(random);
        const double sy = uniform(random);
        layout.push_back({true, {}, {sx, sy, sx + 20, sy + 20, item(random), kinds[i % 4]}});
    }
    std::shuffle(layout.begin(), layout.end(), random);
    // Points and rectangles draw from one counter here, so the ids are unique across both maps.
    uint32_t id = 0;
    for (const Entry& entry : layout) {
        ++id;
        if (entry.rect) {
            AddRect(id, entry.box);
        } else {
            AddPoint(id, entry.point);
        }
        if (HasFatalFailure()) {
            return;
        }
    }
    ExpectQueries(random);
    ExpectEnvelopeQuery(*m_index, m_model, 4321.5, 1234.25, 4321.5, 1234.25);
    // Surrounds the shared corner at 2500, 8000, so each of the 330 boxes that meet there has to
    // be returned.
    ExpectEnvelopeQuery(*m_index, m_model, 2400, 7900, 2600, 8100);
    // A single place inside the 130 identical boxes, which must come back as 130 separate objects.
    ExpectEnvelopeQuery(*m_index, m_model, 9050, 9040, 9050, 9040);
    // 400 results reach past the 350 points crowded at this place, so the search must empty the
    // pile and then go on in the right order.
    ExpectNearest(*m_index, m_model, 7000, 6000, 400);
    Reopen();
    ExpectQueries(random);

    // Out of the piles and back: removals, moves away and onto them.
    std::vector<uint32_t> points;
    for (const auto& [key, p] : m_model.points) {
        points.push_back(key);
    }
    std::shuffle(points.begin(), points.end(), random);
    for (std::size_t i = 0; i < 900; ++i) {
        const uint32_t key = points[i];
        const ModelPoint old = m_model.points[key];
        if (i % 3 == 0) {
            // Only every third i gets here, so an even one is a multiple of 6: 150 of the 900
            // points move onto the crowded station and 150 go elsewhere, while the other 600 are
            // removed.
            const ModelPoint moved = i % 2 == 0 ? ModelPoint{4321.5, 1234.25, item(random)}
                                                : ModelPoint{uniform(random), uniform(random), item(random)};
            ASSERT_EQ(S_OK, m_index->UpdateObject(MakePoint(key, old), MakePoint(key, moved))) << key;
            m_model.points[key] = moved;
        } else {
            ASSERT_EQ(S_OK, m_index->RemoveObject(MakePoint(key, old))) << key;
            m_model.points.erase(key);
        }
    }
    std::vector<uint32_t> rects;
    for (const auto& [key, r] : m_model.rects) {
        rects.push_back(key);
    }
    std::shuffle(rects.begin(), rects.end(), random);
    for (std::size_t i = 0; i < 400; ++i) {
        const uint32_t key = rects[i];
        const ModelRect old = m_model.rects[key];
        if (i % 4 == 0) {
            // The lower left corner lies on the shared corner and the size varies: i = 0 gives a
            // box without extent, i = 40 one 40 wide and 0 high, i = 44 the largest, 80 by 20.
            ModelRect moved{2500, 8000, 2500 + 10.0 * (i % 9), 8000 + 5.0 * (i % 5), old.item, old.type};
            ASSERT_EQ(S_OK, m_index->UpdateObject(MakeRect(key, old), MakeRect(key, moved))) << key;
            m_model.rects[key] = moved;
        } else {
            ASSERT_EQ(S_OK, m_index->RemoveObject(MakeRect(key, old))) << key;
            m_model.rects.erase(key);
        }
    }
    ExpectQueries(random);
    ExpectEnvelopeQuery(*m_index, m_model, 4321.5, 1234.25, 4321.5, 1234.25);
    ExpectEnvelopeQuery(*m_index, m_model, 2400, 7900, 2600, 8100);
    Reopen();
    ExpectQueries(random);
    // A single place that the moved rectangles and the remaining ones of the 330 all touch with a
    // corner; overlap at the border alone has to be enough, also after loading.
    ExpectEnvelopeQuery(*m_index, m_model, 2500, 8000, 2500, 8000);
}

// Nearest on the ellipsoid, for a tree of WGS84 longitudes and latitudes:
// every point in the order of a sort by the straight line between the
// points on the ellipsoid (earth-centred coordinates worked out here), from
// places where that order is furthest from the plain one: at 60 degrees
// north, by the date line (the nearest points across it) and by the pole
// (the nearest points half the longitudes away).
TEST(QuadTreeOnEllipsoidTest, PointsComeByTheirDistanceOnTheEllipsoid)
{
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    TestSupport::TempDir dir{"quadtree-ellipsoid"};
    const std::string path = (dir / "index.gdf").string();
    DataFileC file(path.c_str());
    ASSERT_EQ(S_OK, file.Create(nullptr));
    QuadTreeC index(&file);
    std::map<uint32_t, std::pair<double, double>> points; // longitude, latitude
    std::mt19937 random(20261219u);
    // Takes degrees and stores radians, in the index and in the model alike. The assertion inside
    // leaves only the lambda, which is why the calls are wrapped in ASSERT_NO_FATAL_FAILURE.
    const auto add = [&](double lonDegrees, double latDegrees) {
        const uint32_t id = static_cast<uint32_t>(points.size() + 1);
        points[id] = {lonDegrees * kDegree, latDegrees * kDegree};
        ASSERT_EQ(S_OK, index.AddObject(MakePoint(id, {lonDegrees * kDegree, latDegrees * kDegree, 0})));
    };
    std::uniform_real_distribution<double> near(-1.0, 1.0);
    for (const auto& [lon, lat] : {std::pair{10.0, 60.0}, std::pair{179.9, -20.0}, std::pair{-45.0, 89.5}}) {
        for (int i = 0; i < 150; ++i) {
            double east = lon + near(random) * 2;
            // Wraps past the date line: 179.9 + 2 = 181.9 becomes -178.1, so neighbours on the
            // ground get longitudes almost 360 degrees apart.
            east = east > 180 ? east - 360 : east;
            // Around 89.5 the random offset could lead to 90.5, beyond the pole, so the latitude
            // is cut at 89.99.
            ASSERT_NO_FATAL_FAILURE(add(east, std::min(89.99, lat + near(random))));
        }
    }
    for (int i = 0; i < 40; ++i) { // the poleward half of the longitudes
        // Longitudes from 95 to 175 lie across the pole from -45. Seen from -45, 89.7, a point at
        // 135, 89.9 is only 0.3 + 0.1 = 0.4 degrees away over the pole, though the longitudes
        // differ by 180.
        ASSERT_NO_FATAL_FAILURE(add(135.0 + near(random) * 40, 89.0 + near(random) * 0.9));
    }
    for (int i = 0; i < 200; ++i) {
        ASSERT_NO_FATAL_FAILURE(add(near(random) * 180, near(random) * 90));
    }
    // Longitude and latitude in radians to earth-centred metres at height 0, with the WGS84
    // semi-major axis and squared eccentricity. n is the radius of curvature in the prime
    // vertical: at the equator it equals a, and at the pole z becomes a * sqrt(1 - e2), about
    // 6356752 m.
    const auto cartesian = [](double lon, double lat) {
        const double a = 6378137.0;
        const double e2 = 0.00669437999014;
        const double n = a / std::sqrt(1 - e2 * std::sin(lat) * std::sin(lat));
        return std::array<double, 3>{n * std::cos(lat) * std::cos(lon), n * std::cos(lat) * std::sin(lon),
                                     n * (1 - e2) * std::sin(lat)};
    };
    for (const auto& [lon, lat] : {std::pair{10.2, 60.1}, std::pair{-179.95, -20.3}, std::pair{-45.0, 89.7}}) {
        SCOPED_TRACE(::testing::Message() << "from " << lon << " " << lat);
        const std::array<double, 3> from = cartesian(lon * kDegree, lat * kDegree);
        std::vector<std::pair<double, uint32_t>> sorted;
        for (const auto& [id, p] : points) {
            const std::array<double, 3> to = cartesian(p.first, p.second);
            sorted.emplace_back(std::hypot(to[0] - from[0], to[1] - from[1], to[2] - from[2]), id);
        }
        std::sort(sorted.begin(), sorted.end());
        QuadTreeIteratorC iterator;
        ASSERT_EQ(S_OK, index.GetClosestObjectsOnEllipsoid(QuadTreeObjectC::eTypePoint,
                                                           Point3DC(lon * kDegree, lat * kDegree, 0), iterator));
        RefCountPtrC<QuadTreeObjectC> object;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            double distance = -1;
            ASSERT_EQ(S_OK, iterator.Next(object, &distance, true)) << "result " << i;
            // Here the id itself is compared by rank, unlike in ExpectNearest: the points have
            // random coordinates, so no equal distances are expected.
            EXPECT_EQ(sorted[i].second, object->GetObjectID()) << "result " << i << " at " << sorted[i].first << " m";
            // The two sides reach the distance by separate calculations, so a micrometre is
            // allowed instead of exact equality.
            EXPECT_NEAR(sorted[i].first, distance, 1e-6);
        }
        EXPECT_EQ(E_FAIL, iterator.Next(object, nullptr, true));
    }
}

INSTANTIATE_TEST_SUITE_P(WriteThroughLevels, QuadTreeModelTest,
                         ::testing::Values(DataFileC::eSecurityNone, DataFileC::eSecurityNormal,
                                           DataFileC::eSecurityHigh),
                         [](const auto& info) { return "Level" + std::to_string(static_cast<int>(info.param)); });

} // namespace
