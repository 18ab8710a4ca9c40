// Triangles and the terrain model: node order, containment, heights on the
// triangle's plane, plan distances, the triangle record, and a grid model
// stored in a data file, reloaded and queried through its spatial index.

#include "GMP_DataFile.h"
#include "GMP_Envelope.h"
#include "GMP_Numeric.h"
#include "GMP_Result.h"
#include "GMP_Stream.h"
#include "GMP_StreamIO.h"
#include "GMP_TerrainModel.h"
#include "GMP_TestStreams.h"
#include "GMP_Triangle.h"
#include "GMP_TriangleEdge.h"
#include "GMP_Vector.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

using namespace GMP;
using namespace GMP::test;

VertexC V(double x, double y, double z = GetQuietNAN4Double())
{
    return VertexC(x, y, z);
}

// The plane Z = X + 2Y over the triangle (0,0), (10,0), (0,10).
const VertexC kP1 = V(0, 0, 0);
const VertexC kP2 = V(10, 0, 10);
const VertexC kP3 = V(0, 10, 20);

TEST(Triangle, NodeOrderKeepsNodeThreeClockwise)
{
    TriangleC kept(V(0, 0, 0), V(0, 10, 0), V(10, 0, 0));
    VertexC n2;
    ASSERT_EQ(S_OK, kept.GetNodes(nullptr, &n2, nullptr));
    EXPECT_EQ(V(0, 10, 0), n2);
    TriangleC swapped(V(0, 0, 0), V(10, 0, 0), V(0, 10, 0));
    EXPECT_EQ(kept, swapped);

    // Every input order gives the same plane; the normal points up.
    const std::array<VertexC, 3> p = {kP1, kP2, kP3};
    std::array<int, 3> order = {0, 1, 2};
    do {
        TriangleC t(p[order[0]], p[order[1]], p[order[2]]);
        double height = 0.0;
        ASSERT_EQ(S_OK, t.DropPoint(V(2, 3), height, false, nullptr));
        EXPECT_NEAR(8.0, height, 1e-12);
        VectorC normal;
        ASSERT_EQ(S_OK, t.QueryNormal(normal));
        EXPECT_GT(normal.GetZ(), 0.0);
        EXPECT_NEAR(-1.0, normal.GetX() / normal.GetZ(), 1e-12);
        EXPECT_NEAR(-2.0, normal.GetY() / normal.GetZ(), 1e-12);
    } while (std::next_permutation(order.begin(), order.end()));

    TriangleC unchanged(kP1, kP2, kP3);
    EXPECT_EQ(E_INVALIDARG, unchanged.Create(V(0, 0), kP2, kP3));
    EXPECT_EQ(TriangleC(kP1, kP2, kP3), unchanged);
    EXPECT_TRUE(TriangleC(V(0, 0), kP2, kP3).IsEmpty());
}

TEST(Triangle, ContainmentDistanceAndHeights)
{
    const TriangleC t(kP1, kP2, kP3);
    struct CaseT {
        double x, y;
        bool contained;
        double distance;
    };
    const CaseT cases[] = {
        {2, 3, true, 0.0},
        {5, 5, true, 0.0},                 // on the long edge
        {0, 4, true, 0.0},                 // on an axis edge
        {10, 0, true, 0.0},                // a node
        {20, 20, false, 30 / std::sqrt(2.0)},
        {-3, -4, false, 5.0},              // nearest to node 1
        {4, -2, false, 2.0},               // below the X edge
        {-1, 12, false, std::sqrt(5.0)},   // nearest to node (0,10)
        {6, 6, false, std::sqrt(2.0)},
    };
    for (const CaseT& c : cases) {
        EXPECT_EQ(c.contained, t.Contains(V(c.x, c.y))) << c.x << " " << c.y;
        double distance = -1.0;
        ASSERT_EQ(S_OK, t.GetClosestDistance(Point3DC(c.x, c.y, GetQuietNAN4Double()), distance, GeometryC::eDim2D));
        EXPECT_NEAR(c.distance, distance, 1e-12) << c.x << " " << c.y;
        // Inside: the plane's height; outside only when allowed.
        double height = 0.0;
        double outside = -1.0;
        EXPECT_EQ(c.contained ? S_OK : E_FAIL, t.DropPoint(V(c.x, c.y), height, false, nullptr));
        ASSERT_EQ(S_OK, t.DropPoint(V(c.x, c.y), height, true, &outside));
        EXPECT_NEAR(c.x + 2 * c.y, height, 1e-9);
        EXPECT_NEAR(c.distance, outside, 1e-12);
    }
    EXPECT_FALSE(t.Contains(V(GetQuietNAN4Double(), 1)));
    // A node's plan position at another height, or at none, lies on the
    // triangle, and takes the node's height.
    for (const VertexC& node : {kP1, kP2, kP3}) {
        const VertexC above = V(node.GetX(), node.GetY(), node.GetZ() + 5);
        EXPECT_TRUE(t.Contains(above));
        EXPECT_TRUE(t.Contains(V(node.GetX(), node.GetY())));
        double height = 0.0;
        ASSERT_EQ(S_OK, t.DropPoint(above, height, false, nullptr));
        EXPECT_NEAR(node.GetZ(), height, 1e-12);
    }

    double distance = 0.0;
    double height = 0.0;
    EXPECT_EQ(E_NOTIMPL, t.GetClosestDistance(Point3DC(1, 1, 0), distance, GeometryC::eDim3D));
    EXPECT_EQ(E_INVALIDARG, t.DropPoint(VertexC(), height, true, nullptr));
    EXPECT_EQ(E_FAIL, TriangleC().DropPoint(V(1, 1), height, true, nullptr));
    EXPECT_EQ(E_FAIL, TriangleC().GetClosestDistance(Point3DC(1, 1, 0), distance, GeometryC::eDim2D));
    // Collinear nodes give no plane.
    EXPECT_EQ(E_FAIL, TriangleC(V(0, 0, 0), V(5, 5, 1), V(10, 10, 2)).DropPoint(V(5, 5), height, true, nullptr));
}

TEST(Triangle, EdgesEnvelopeAndRecord)
{
    TriangleC t(kP1, kP2, kP3);
    TriangleEdgeC e12;
    TriangleEdgeC e31;
    ASSERT_EQ(S_OK, t.GetEdges(&e12, nullptr, &e31));
    EXPECT_EQ(kP1, *e12.GetFromPoint());
    EXPECT_EQ(kP3, *e12.GetToPoint());
    EXPECT_EQ(kP1, *e31.GetToPoint());
    EXPECT_EQ(E_NOTIMPL, e12.GetLeftTriangle(t));
    EXPECT_EQ(E_FAIL, TriangleC().GetEdges(&e12, nullptr, nullptr));

    EnvelopeC envelope;
    ASSERT_EQ(S_OK, t.GetEnvelope(envelope));
    EXPECT_EQ(0.0, envelope.GetXMin());
    EXPECT_EQ(10.0, envelope.GetYMax());
    EXPECT_EQ(20.0, envelope.GetZMax());

    // Header 1.0 and three vertex records with plan and height.
    StreamC stream(200);
    ASSERT_EQ(S_OK, t.Save(stream, true, true));
    std::vector<uint8_t> expected;
    AddHeader(expected, 1, 0, 81);
    for (const VertexC& v : {kP1, kP3, kP2}) {
        expected.push_back(3);
        AddF64(expected, v.GetX());
        AddF64(expected, v.GetY());
        AddF64(expected, v.GetZ());
    }
    EXPECT_EQ(expected, Bytes(stream));
    TriangleC loaded;
    ASSERT_EQ(S_OK, loaded.Load(stream));
    EXPECT_EQ(t, loaded);
    expected[1] = 2;
    StreamC newer(200);
    Put(newer, expected);
    EXPECT_EQ(E_FAIL, loaded.Load(newer));
}

// A grid of cells, each cut into two triangles along its rising diagonal,
// over a surface that is not a plane.
struct GridT {
    static constexpr int kCells = 40;
    static constexpr double kSize = 7.5;
    static constexpr double kX0 = 1000.0;
    static constexpr double kY0 = 5000.0;

    static double Height(int i, int j)
    {
        const double x = i * kSize;
        const double y = j * kSize;
        return 400.0 + 6.0 * std::sin(x / 23.0) + 0.01 * x * y - 0.05 * y;
    }
    static VertexC Node(int i, int j) { return VertexC(kX0 + i * kSize, kY0 + j * kSize, Height(i, j)); }
    // Both triangles of cell (i, j): lower right, upper left.
    static std::array<std::array<VertexC, 3>, 2> Cell(int i, int j)
    {
        return {{{Node(i, j), Node(i + 1, j), Node(i + 1, j + 1)}, {Node(i, j), Node(i + 1, j + 1), Node(i, j + 1)}}};
    }
};

// Height of the plane through a, b, c at (x, y), by barycentric coordinates;
// outside the triangle they extrapolate the plane.
double Barycentric(const std::array<VertexC, 3>& t, double x, double y, double* smallest = nullptr)
{
    const auto& [a, b, c] = t;
    const double det = (b.GetY() - c.GetY()) * (a.GetX() - c.GetX()) + (c.GetX() - b.GetX()) * (a.GetY() - c.GetY());
    const double l1 = ((b.GetY() - c.GetY()) * (x - c.GetX()) + (c.GetX() - b.GetX()) * (y - c.GetY())) / det;
    const double l2 = ((c.GetY() - a.GetY()) * (x - c.GetX()) + (a.GetX() - c.GetX()) * (y - c.GetY())) / det;
    const double l3 = 1.0 - l1 - l2;
    if (smallest != nullptr) {
        *smallest = std::min({l1, l2, l3});
    }
    return l1 * a.GetZ() + l2 * b.GetZ() + l3 * c.GetZ();
}

class TerrainModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = (m_dir / "terrain.gdf").string();
        m_file = std::make_unique<DataFileC>(m_path.c_str());
        ASSERT_EQ(S_OK, m_file->Create(nullptr));
        // Nothing here depends on writes reaching the disk at once.
        ASSERT_EQ(S_OK, m_file->SetSecurityLevel(DataFileC::eSecurityNone));
    }

    void Reopen()
    {
        m_file = std::make_unique<DataFileC>(m_path.c_str());
        ASSERT_EQ(S_OK, m_file->Open(nullptr));
        ASSERT_EQ(S_OK, m_file->SetSecurityLevel(DataFileC::eSecurityNone));
    }

    // The identifiers of the objects in the file.
    std::vector<int32_t> Objects()
    {
        std::vector<int32_t> ids;
        for (int32_t id = 1; id < 4000; ++id) {
            DataObjectC object;
            if (Succeeded(m_file->GetObjectByID(id, object))) {
                ids.push_back(id);
            }
        }
        return ids;
    }

    TestSupport::TempDir m_dir{"terrain"};
    std::string m_path;
    std::unique_ptr<DataFileC> m_file;
};

TEST_F(TerrainModel, StoredGridReloadsAndGivesHeightsOfItsTriangles)
{
    std::mt19937 random(38);
    StreamC record(4000);
    {
        TerrainModelC model(m_file.get());
        EXPECT_TRUE(model.IsEmpty());
        TriangleC none;
        EXPECT_EQ(E_FAIL, model.GetTriangleByPos(Point3DC(0, 0, 0), none, true));
        int added = 0;
        for (int i = 0; i < GridT::kCells; ++i) {
            for (int j = 0; j < GridT::kCells; ++j) {
                for (std::array<VertexC, 3> t : GridT::Cell(i, j)) {
                    std::shuffle(t.begin(), t.end(), random);
                    ASSERT_EQ(S_OK, model.AddTriangle(TriangleC(t[0], t[1], t[2])));
                }
            }
            // Stored once half way: later stores rewrite the record in place.
            if (i == GridT::kCells / 2) {
                ASSERT_EQ(S_OK, model.Store(nullptr, &record));
                added = int(record.GetSize());
                EXPECT_EQ(model.GetStreamSize(), uint32_t(added));
            }
        }
        EXPECT_EQ(uint32_t(2 * GridT::kCells * GridT::kCells), model.GetTriangleCount());
        record.Seek(0, StreamC::eSeekBegin);
        ASSERT_EQ(S_OK, model.Store(m_file.get(), &record));
        EXPECT_EQ(model.GetStreamSize(), record.GetSize());
        EXPECT_GT(record.GetSize(), uint32_t(added));
        EXPECT_FALSE(model.IsDirty());
        DataFileC other((m_dir / "other.gdf").string().c_str());
        EXPECT_EQ(E_NOTIMPL, model.Store(&other, nullptr));
    }
    m_file.reset();
    Reopen();

    TerrainModelC model;
    EXPECT_EQ(E_FAIL, model.Load(record, nullptr));
    record.Seek(0, StreamC::eSeekBegin);
    ASSERT_EQ(S_OK, model.Load(record, m_file.get()));
    EXPECT_EQ(record.GetSize(), uint32_t(StreamOffset(record)));
    ASSERT_EQ(uint32_t(2 * GridT::kCells * GridT::kCells), model.GetTriangleCount());

    // Inside: the triangle found contains the point, and the height is that
    // of the grid triangle under it, computed from the grid itself.
    const double extent = GridT::kCells * GridT::kSize;
    std::uniform_real_distribution<double> along(0.0, extent);
    for (int k = 0; k < 400; ++k) {
        const double x = GridT::kX0 + along(random);
        const double y = GridT::kY0 + along(random);
        const int i = std::min(GridT::kCells - 1, int((x - GridT::kX0) / GridT::kSize));
        const int j = std::min(GridT::kCells - 1, int((y - GridT::kY0) / GridT::kSize));
        const auto cell = GridT::Cell(i, j);
        const bool upper = (y - GridT::kY0 - j * GridT::kSize) > (x - GridT::kX0 - i * GridT::kSize);
        const double expected = Barycentric(cell[upper ? 1 : 0], x, y);

        const Point3DC p(x, y, GetQuietNAN4Double());
        TriangleC found;
        ASSERT_EQ(S_OK, model.GetTriangleByPos(p, found, true)) << x << " " << y;
        EXPECT_EQ(&model, found.GetTerrainModel());
        std::array<VertexC, 3> nodes;
        ASSERT_EQ(S_OK, found.GetNodes(&nodes[0], &nodes[1], &nodes[2]));
        double smallest = 0.0;
        Barycentric(nodes, x, y, &smallest);
        EXPECT_GE(smallest, -1e-12) << x << " " << y;

        double height = 0.0;
        double outside = -1.0;
        ASSERT_EQ(S_OK, model.DropPoint(p, height, false, &outside));
        EXPECT_NEAR(expected, height, 1e-9) << x << " " << y;
        EXPECT_EQ(0.0, outside);
        ASSERT_EQ(S_OK, model.DropPoint(p, height, true, nullptr));
        EXPECT_NEAR(expected, height, 1e-9);
    }

    // Every node of the grid, at no height: each lies on the surface.
    for (int i = 0; i <= GridT::kCells; ++i) {
        for (int j = 0; j <= GridT::kCells; ++j) {
            const VertexC node = GridT::Node(i, j);
            double height = 0.0;
            ASSERT_EQ(S_OK, model.DropPoint(Point3DC(node.GetX(), node.GetY(), GetQuietNAN4Double()), height, false,
                                            nullptr))
                << i << " " << j;
            EXPECT_NEAR(node.GetZ(), height, 1e-9) << i << " " << j;
        }
    }

    // Points on the edges the triangles share (diagonals and cell sides):
    // some triangle holds each, and the height runs linearly along the edge.
    for (int i = 0; i < GridT::kCells; i += 3) {
        for (int j = 0; j < GridT::kCells; j += 2) {
            const VertexC a = GridT::Node(i, j);
            for (const VertexC& b : {GridT::Node(i + 1, j + 1), GridT::Node(i + 1, j), GridT::Node(i, j + 1)}) {
                for (double f : {0.25, 0.5, 0.77}) {
                    const Point3DC p(a.GetX() + f * (b.GetX() - a.GetX()), a.GetY() + f * (b.GetY() - a.GetY()),
                                     GetQuietNAN4Double());
                    double height = 0.0;
                    ASSERT_EQ(S_OK, model.DropPoint(p, height, false, nullptr)) << p.GetX() << " " << p.GetY();
                    EXPECT_NEAR(a.GetZ() + f * (b.GetZ() - a.GetZ()), height, 1e-9);
                }
            }
        }
    }

    // Outside, beside a boundary edge: only one triangle touches it, so its
    // plane gives the extrapolated height and the distance is to that edge.
    std::uniform_int_distribution<int> cellIndex(0, GridT::kCells - 1);
    for (int k = 0; k < 40; ++k) {
        const int j = cellIndex(random);
        const double offset = 0.2 + 0.6 * (k % 5) / 4.0;
        const double away = 1.0 + k;
        const double y = GridT::kY0 + (j + offset) * GridT::kSize;
        const double x = GridT::kX0 - away;
        const double expected = Barycentric(GridT::Cell(0, j)[1], x, y);
        const Point3DC p(x, y, GetQuietNAN4Double());
        double height = 0.0;
        double outside = 0.0;
        TriangleC found;
        EXPECT_EQ(E_FAIL, model.GetTriangleByPos(p, found, true));
        EXPECT_EQ(E_FAIL, model.DropPoint(p, height, false, nullptr));
        ASSERT_EQ(S_OK, model.DropPoint(p, height, true, &outside)) << x << " " << y;
        EXPECT_NEAR(expected, height, 1e-8) << x << " " << y;
        EXPECT_NEAR(away, outside, 1e-9);
    }

    // Far beyond a corner: the corner triangle, at the corner's distance.
    const Point3DC far(GridT::kX0 + extent + 300.0, GridT::kY0 + extent + 400.0, GetQuietNAN4Double());
    double height = 0.0;
    double outside = 0.0;
    ASSERT_EQ(S_OK, model.DropPoint(far, height, true, &outside));
    EXPECT_NEAR(500.0, outside, 1e-9);
    const int last = GridT::kCells - 1;
    const double lower = Barycentric(GridT::Cell(last, last)[0], far.GetX(), far.GetY());
    const double upperLeft = Barycentric(GridT::Cell(last, last)[1], far.GetX(), far.GetY());
    EXPECT_TRUE(std::fabs(height - lower) < 1e-8 || std::fabs(height - upperLeft) < 1e-8) << height;
}

// Two grid models stored in one file. One found damaged (a triangle part
// gone behind its back) is left whole by Delete; the other, deleted after
// reloading, takes every record of its index and its triangles from the
// file and leaves the first one's alone.
TEST_F(TerrainModel, DeleteRemovesEveryRecordOfTheModelOrNone)
{
    const std::vector<int32_t> none = Objects();
    StreamC records[2] = {StreamC(4000), StreamC(4000)};
    std::vector<int32_t> after[2];
    for (StreamC& record : records) {
        TerrainModelC model(m_file.get());
        for (int i = 0; i < GridT::kCells; ++i) {
            for (int j = 0; j < GridT::kCells; ++j) {
                for (const std::array<VertexC, 3>& t : GridT::Cell(i, j)) {
                    ASSERT_EQ(S_OK, model.AddTriangle(TriangleC(t[0], t[1], t[2])));
                }
            }
        }
        ASSERT_EQ(S_OK, model.Store(nullptr, &record));
        after[&record - records] = Objects();
    }
    const auto load = [&](StreamC& record, TerrainModelC& model) {
        record.Seek(0, StreamC::eSeekBegin);
        ASSERT_EQ(S_OK, model.Load(record, m_file.get()));
        ASSERT_EQ(uint32_t(2 * GridT::kCells * GridT::kCells), model.GetTriangleCount());
    };

    // The largest object of the first model is a part of its triangles
    // (full to the object size; the index's records are small).
    int32_t part = 0;
    uint32_t largest = 0;
    for (const int32_t id : after[0]) {
        DataObjectC object;
        ASSERT_EQ(S_OK, m_file->GetObjectByID(id, object));
        if (object.GetSize() > largest) {
            part = id;
            largest = object.GetSize();
        }
    }
    ASSERT_GT(largest, DataFileC::GetMaxObjectSize() / 2);
    std::vector<int32_t> first = after[0];
    first.erase(std::find(first.begin(), first.end(), part));
    {
        TerrainModelC damaged;
        load(records[0], damaged);
        DataObjectC victim;
        ASSERT_EQ(S_OK, m_file->GetObjectByID(part, victim));
        ASSERT_EQ(S_OK, victim.Delete(false));
        std::vector<int32_t> rest = after[1];
        rest.erase(std::find(rest.begin(), rest.end(), part));
        EXPECT_EQ(E_FAIL, damaged.Delete());
        EXPECT_EQ(rest, Objects());

        TerrainModelC model;
        load(records[1], model);
        ASSERT_EQ(S_OK, model.Delete());
        EXPECT_TRUE(model.IsEmpty());
        EXPECT_EQ(first, Objects());
    }
    m_file.reset();
    Reopen();
    EXPECT_EQ(first, Objects());
    EXPECT_GT(first.size(), none.size());
}

// Stored triangles belong to the file they are stored in: another file is
// refused whole, by setting it or by loading from it; their own is taken.
TEST_F(TerrainModel, AStoredModelKeepsItsFile)
{
    TerrainModelC model(m_file.get());
    ASSERT_EQ(S_OK, model.AddTriangle(TriangleC(kP1, kP2, kP3)));
    StreamC record(4000);
    ASSERT_EQ(S_OK, model.Store(nullptr, &record));
    DataFileC other((m_dir / "other.gdf").string().c_str());
    ASSERT_EQ(S_OK, other.Create(nullptr));
    EXPECT_EQ(E_FAIL, model.SetDataFile(&other));
    EXPECT_EQ(m_file.get(), model.GetDataFile());
    record.Seek(0, StreamC::eSeekBegin);
    EXPECT_EQ(E_FAIL, model.Load(record, &other));
    EXPECT_EQ(m_file.get(), model.GetDataFile());
    EXPECT_EQ(1u, model.GetTriangleCount());
    // Its own file is no other file.
    EXPECT_EQ(S_OK, model.SetDataFile(m_file.get()));
    record.Seek(0, StreamC::eSeekBegin);
    EXPECT_EQ(S_OK, model.Load(record, m_file.get()));
    EXPECT_EQ(m_file.get(), model.GetDataFile());
    EXPECT_EQ(1u, model.GetTriangleCount());
}

TEST_F(TerrainModel, FixedAnswersAndFailures)
{
    TerrainModelC model(m_file.get());
    const TriangleC t(kP1, kP2, kP3);
    ASSERT_EQ(S_OK, model.AddTriangle(t));
    ASSERT_EQ(S_OK, model.AddTriangle(TriangleC(V(10, 0, 10), V(10, 10, 30), V(0, 10, 20))));
    TriangleC found;
    ASSERT_EQ(S_OK, model.GetTriangleByPos(Point3DC(9, 9, 0), found, true));
    EXPECT_EQ(TriangleC(V(10, 0, 10), V(10, 10, 30), V(0, 10, 20)), found);
    EXPECT_EQ(E_NOTIMPL, model.GetTriangleByPos(Point3DC(1, 1, 0), found, false));
    ASSERT_EQ(S_OK, model.GetTriangle(0, found));
    EXPECT_EQ(t, found);

    EXPECT_EQ(E_FAIL, model.UpdateTriangle(0, t));
    EXPECT_EQ(2u, model.GetTriangleCount());
    EXPECT_EQ(E_NOTIMPL, model.RemoveTriangle(0));
    EXPECT_EQ(E_FAIL, TerrainModelC().Delete()) << "without a data file";
    EXPECT_EQ(E_FAIL, model.InsertPoint(Point3DC(1, 1, 1)));
    EnvelopeC envelope;
    EXPECT_EQ(E_NOTIMPL, model.GetEnvelope(envelope));
    double distance = 0.0;
    EXPECT_EQ(E_NOTIMPL, model.GetClosestDistance(Point3DC(1, 1, 0), distance, GeometryC::eDim2D));
    EXPECT_EQ(E_INVALIDARG, model.GetClosestDistance(Point3DC(GetQuietNAN4Double(), 1, 0), distance,
                                                     GeometryC::eDim2D));
    EXPECT_EQ(E_FAIL, TerrainModelC().GetClosestDistance(Point3DC(1, 1, 0), distance, GeometryC::eDim2D));
    EXPECT_EQ(15, model.GetGeometryType());

    TerrainModelC unbound;
    StreamC stream(100);
    EXPECT_EQ(E_FAIL, unbound.Store(nullptr, &stream));
    double height = 0.0;
    EXPECT_EQ(E_FAIL, unbound.DropPoint(Point3DC(1, 1, 0), height, true, nullptr));
}

} // namespace
