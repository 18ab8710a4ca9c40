// A road layer committed by a writer killed before each of its
// file-changing calls: every layer whose commit returned reads back whole,
// with its stringlines, their geometry and their relations; the commit cut
// short is there whole or not at all (the job is opened exclusively, so
// its feature records and their geometry file commit with its
// transaction); searches in the spatial order return exactly the
// stringlines there whose envelopes meet the rectangle. A commit that
// rewrites stored geometry (a long stringline's segments and a terrain
// model's triangles, both kept in the geometry file) leaves both as they
// were or both as rewritten.
#include "ODM_ST4SweptJob.h"

#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"

#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureFilters.h"
#include "ODB/Odb_Ool/ODM_FeatureRelation.h"
#include "ODB/Odb_Ool/ODM_FeatureRelationParentFilter.h"
#include "ODB/Odb_Ool/ODM_SortCriterion.h"

#include <gtest/gtest.h>

#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Polyline2D.h"
#include "GMP_SpatialReference.h"
#include "GMP_TerrainModel.h"
#include "GMP_Triangle.h"
#include "KillSweep.h"
#include "TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4FeatureLayerKilledWriterTests {

using ODM::FeatureC;

constexpr int kLayers = 3;
constexpr int kStringlines = 3;
constexpr int kSegments = 4;
// The first stringline of a layer is too long for its record: its
// segments lie in the feature geometry file.
constexpr int kLongSegments = 1200;

int segmentsOf(int line)
{
    return line == 0 ? kLongSegments : kSegments;
}
constexpr std::int32_t kLayersCommitted = 1;

// Vertex v of stringline s of layer n: each line in a box of its own.
GMP::Point3DC vertex(int layer, int line, int v)
{
    return GMP::Point3DC(100.0 * layer + 10.0 * v, 100.0 * layer + 30.0 * line + (v % 2) * 5.5, v);
}

std::u16string stringlineId(int layer, int line)
{
    return u"S" + std::u16string(1, char16_t(u'0' + layer)) + std::u16string(1, char16_t(u'0' + line));
}

// Stringline `line` of layer `layer`: `segments` segments from vertex 0,
// each vertex moved by `shift` along both axes.
GMP::RefCountPtrC<GMP::Polyline2DC> stringlineGeometry(int layer, int line, int segments, double shift = 0.0)
{
    GMP::RefCountPtrC<GMP::Polyline2DC> geometry = new GMP::Polyline2DC(new GMP::ProjectedCoordinateSystemC());
    const auto at = [&](int v) {
        const GMP::Point3DC point = vertex(layer, line, v);
        return GMP::Point3DC(point.GetX() + shift, point.GetY() + shift, point.GetZ());
    };
    for (int v = 0; v < segments; ++v) {
        (void)geometry->AddSegment(GMP::LineC(at(v), at(v + 1)));  // a fresh line takes them
    }
    return geometry;
}

// A layer feature "Ln" of type 2 with its stringlines and their relations.
void addLayer(ODM::d_DatabaseC& database, int n)
{
    auto* layer = new (&database, "FeatureC") FeatureC();
    const std::u16string layerId = u"L" + std::u16string(1, char16_t(u'0' + n));
    layer->setFeatureId(layerId.c_str());
    layer->setFeatureType(2);
    for (int s = 0; s < kStringlines; ++s) {
        auto* stringline = new (&database, "FeatureC") FeatureC();
        stringline->setFeatureId(stringlineId(n, s).c_str());
        stringline->setGeometry(stringlineGeometry(n, s, segmentsOf(s)).Get());
        stringline->setGeometryType(GMP::GeometryBaseC::ePolyline2D);
        auto* relation = new (&database, "FeatureRelationC") ODM::FeatureRelationC();
        relation->setParentFeature(ODM::d_RefC<FeatureC>(layer));
        relation->setChildFeature(ODM::d_RefC<FeatureC>(stringline));
        relation->setChildSequenceNumber(std::uint32_t(s));
    }
}

// Per transaction a layer (addLayer); then the job is closed.
void writeKilledLayers(const std::string& work)
{
    OdmTest::ST4SweptJobC swept(work);
    swept.open();
    ODM::d_DatabaseC& database = swept.database();
    for (int n = 1; n <= kLayers; ++n) {
        ODM::d_TransactionC transaction;
        transaction.begin();
        addLayer(database, n);
        transaction.commit();
        TestSupport::KillSweep::note(kLayersCommitted, n);
    }
    database.close();
}

// In the geometry's axes (x easting, y northing); a filter corner gives
// the northing first.
struct BoxT {
    double xMin, yMin, xMax, yMax;
};

BoxT stringlineBox(int layer, int line)
{
    BoxT box{1e300, 1e300, -1e300, -1e300};
    for (int v = 0; v <= segmentsOf(line); ++v) {
        const GMP::Point3DC point = vertex(layer, line, v);
        box = {std::min(box.xMin, point.GetX()), std::min(box.yMin, point.GetY()), std::max(box.xMax, point.GetX()),
               std::max(box.yMax, point.GetY())};
    }
    return box;
}

// The stringline's geometry, whole.
void expectWholeStringline(FeatureC* stringline, int layer, int line)
{
    const FeatureC::GeometryPtrT geometry = stringline->getGeometry();
    const auto* polyline = dynamic_cast<const GMP::Polyline2DC*>(geometry.Get());
    ASSERT_NE(nullptr, polyline) << "S" << layer << line << " without its geometry";
    ASSERT_EQ(std::uint32_t(segmentsOf(line)), polyline->GetSegmentCount());
    for (int v = 0; v < segmentsOf(line); ++v) {
        GMP::RefCountPtrC<GMP::SegmentC> segment;
        ASSERT_EQ(GMP::S_OK, polyline->GetSegment(std::uint32_t(v), segment));
        EXPECT_EQ(vertex(layer, line, v).GetX(), segment->GetFromPoint()->GetX());
        EXPECT_EQ(vertex(layer, line, v + 1).GetY(), segment->GetToPoint()->GetY());
    }
}

// The ids of the layer's children in sequence order; each child a
// stringline of the layer.
std::vector<std::u16string> childrenOf(ODM::d_DatabaseC& database, FeatureC* layer, int n)
{
    const ODM::FeatureRelationParentFilterC children(ODM::d_RefC<FeatureC>(layer), true);
    std::vector<std::u16string> ids;
    for (ODM::FeatureRelationC* relation : OdmTest::selectAll<ODM::FeatureRelationC>(database, &children)) {
        FeatureC* stringline = relation->getChildFeature().get();
        EXPECT_NE(nullptr, stringline) << "a relation of L" << n << " without its stringline";
        if (stringline != nullptr) {
            ids.emplace_back(stringline->getFeatureId());
            EXPECT_EQ(stringlineId(n, int(relation->getChildSequenceNumber())), ids.back());
        }
    }
    return ids;
}

TEST(ST4FeatureLayerKilledWriterTest, CommittedLayersReadWholeACutOneIsWholeOrAbsentAndSearchesFindEveryLine)
{
    TestSupport::TempDir dir("st4layerkill");
    const std::string work = (dir / "work").string();
    const auto makeJob = [&] {
        std::filesystem::remove_all(work);
        OdmTest::ST4SweptJobC(work).connection().createDatabase("Job");
    };
    const std::vector<BoxT> rectangles = {{0, 0, 1000, 1000}, {150, 150, 215, 175}, {240, 300, 320, 420},
                                          {105, 260, 95, 100}};
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        return OdmTest::checkSweptJob(work, run, [&](ODM::d_DatabaseC& database) {
            const auto committed = static_cast<int>(run.last(kLayersCommitted));
            std::map<int, FeatureC*> layers;
            std::vector<std::pair<int, int>> stringlines;  // layer, line
            for (FeatureC* feature : OdmTest::selectAll<FeatureC>(database, nullptr)) {
                const std::u16string id = feature->getFeatureId();
                if (id[0] == u'L') {
                    layers[id[1] - u'0'] = feature;
                } else {
                    stringlines.emplace_back(id[1] - u'0', id[2] - u'0');
                    expectWholeStringline(feature, stringlines.back().first, stringlines.back().second);
                }
            }
            // No relation whose features are not there.
            for (ODM::FeatureRelationC* relation : OdmTest::selectAll<ODM::FeatureRelationC>(database, nullptr)) {
                EXPECT_NE(nullptr, relation->getParentFeature().get()) << "a relation without its layer";
                EXPECT_NE(nullptr, relation->getChildFeature().get()) << "a relation without its stringline";
            }
            for (int n = 1; n <= kLayers; ++n) {
                const auto lines = std::count_if(stringlines.begin(), stringlines.end(),
                                                 [n](const auto& line) { return line.first == n; });
                const auto layer = layers.find(n);
                if (n <= committed) {
                    ASSERT_NE(layers.end(), layer) << "L" << n << " committed, not there";
                    std::vector<std::u16string> all;
                    for (int s = 0; s < kStringlines; ++s) {
                        all.push_back(stringlineId(n, s));
                    }
                    EXPECT_EQ(all, childrenOf(database, layer->second, n));
                    EXPECT_EQ(kStringlines, lines) << "L" << n;
                } else if (n > committed + 1) {
                    EXPECT_EQ(layers.end(), layer) << "L" << n << " never committed";
                    EXPECT_EQ(0, lines) << "L" << n;
                } else if (layer != layers.end()) {
                    // The commit cut short is there whole.
                    EXPECT_EQ(kStringlines, lines) << "L" << n << " cut short, there in part";
                    EXPECT_EQ(std::size_t(kStringlines), childrenOf(database, layer->second, n).size());
                } else {
                    EXPECT_EQ(0, lines) << "L" << n << " cut short: stringlines without their layer";
                }
            }

            using CRS = ODM::CoordinateReferenceSystemC;
            for (const BoxT& r : rectangles) {
                const ODM::FeatureRectangleFilterC filter(
                    ODM::RectangleC(CRS(CRS::CoordSystemKindT(3), CRS::GeodeticDatumKindT(1), CRS::HeightKindT(0)),
                                    ODM::CoordinatePointC(r.yMin, r.xMin, 0), ODM::CoordinatePointC(r.yMax, r.xMax, 0)));
                ODM::d_ExtentC<FeatureC> extent(&database, false);
                const ODM::SortCriterionC<FeatureC> spatial(ODM::SO_Ascending, FeatureC::c_spatialSortKey);
                ODM::d_IteratorC<ODM::d_RefC<FeatureC>> iterator;
                extent.select(&filter, &spatial, iterator, nullptr);
                std::vector<std::u16string> found;
                for (; iterator.not_done(); iterator.advance()) {
                    found.emplace_back(iterator.get_element()->getFeatureId());
                }
                std::vector<std::u16string> expected;
                for (const auto& [layer, line] : stringlines) {
                    const BoxT box = stringlineBox(layer, line);
                    if (box.xMin <= std::max(r.xMin, r.xMax) && box.xMax >= std::min(r.xMin, r.xMax) &&
                        box.yMin <= std::max(r.yMin, r.yMax) && box.yMax >= std::min(r.yMin, r.yMax)) {
                        expected.push_back(stringlineId(layer, line));
                    }
                }
                std::sort(found.begin(), found.end());
                std::sort(expected.begin(), expected.end());
                EXPECT_EQ(expected, found) << "rectangle " << r.xMin << " " << r.yMin << " " << r.xMax << " "
                                           << r.yMax;
            }
        });
    };
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(work)
                                                  .before(makeJob)
                                                  .budget(40)
                                                  .sweep([&] { writeKilledLayers(work); }, check);
    EXPECT_EQ(kLayers, whole.last(kLayersCommitted));
    std::printf("feature layers: %zu calls\n", whole.calls.size());
}

// The rewrite's job: layer L1 (its first stringline long) and a terrain
// model "T" of the first generation, committed and closed.
constexpr int kRewrittenSegments = 1500;  // the long stringline's, rewritten
constexpr std::int32_t kRewriteCommitted = 2;

// The terrain model of a generation: 40 triangles, the second one's moved
// and half again as many.
int trianglesOf(int generation)
{
    return generation == 0 ? 40 : 60;
}

GMP::RefCountPtrC<GMP::TerrainModelC> terrainModel(ODM::d_DatabaseC& database, int generation)
{
    // The model keeps its triangles in the job's feature geometry file,
    // which a job gets with its first geometry.
    const short handle = dynamic_cast<ODM::ST4StorageC&>(*database.get_storage()).getProjectHandle();
    EXPECT_EQ(ST4_OK, ST4I_CheckProjectHandle(handle));
    if (ST4I_OpenFileSlot(16) != ST4_OK) {
        EXPECT_EQ(ST4_OK, ST4I_CreateFileSlot(16));
    }
    GMP::RefCountPtrC<GMP::TerrainModelC> terrain = new GMP::TerrainModelC(ST4I_FeatureGeometryFile());
    EXPECT_EQ(GMP::S_OK, terrain->SetSpatialReference(new GMP::ProjectedCoordinateSystemC()));
    const double shift = 1000.0 * generation;
    for (int i = 0; i < trianglesOf(generation); ++i) {
        const double x = shift + 10.0 * i;
        EXPECT_EQ(GMP::S_OK, terrain->AddTriangle(GMP::TriangleC(GMP::VertexC(x, 500.0, 1.0),
                                                                 GMP::VertexC(x, 510.0, 2.0),
                                                                 GMP::VertexC(x + 10.0, 500.0, 3.0 + generation))));
    }
    return terrain;
}

FeatureC* featureNamed(ODM::d_DatabaseC& database, const std::u16string& id)
{
    for (FeatureC* feature : OdmTest::selectAll<FeatureC>(database, nullptr)) {
        if (feature->getFeatureId() == id) {
            return feature;
        }
    }
    return nullptr;
}

// The generation the long stringline S10 holds, read whole from the
// geometry file: 0 as written, 1 as rewritten, -1 torn or unreadable.
int stringlineGeneration(FeatureC& stringline)
{
    const FeatureC::GeometryPtrT geometry = stringline.getGeometry();
    const auto* polyline = dynamic_cast<const GMP::Polyline2DC*>(geometry.Get());
    if (polyline == nullptr) {
        return -1;
    }
    const std::uint32_t count = polyline->GetSegmentCount();
    const int generation = count == std::uint32_t(kLongSegments) ? 0 : count == kRewrittenSegments ? 1 : -1;
    const double shift = generation == 1 ? 0.25 : 0.0;
    for (std::uint32_t v = 0; generation >= 0 && v < count; ++v) {
        GMP::RefCountPtrC<GMP::SegmentC> segment;
        if (polyline->GetSegment(v, segment) != GMP::S_OK || !segment ||
            segment->GetFromPoint()->GetX() != vertex(1, 0, int(v)).GetX() + shift ||
            segment->GetToPoint()->GetY() != vertex(1, 0, int(v) + 1).GetY() + shift) {
            return -1;
        }
    }
    return generation;
}

// The generation the terrain model holds, every triangle read: -1 torn.
int terrainGeneration(FeatureC& feature)
{
    const FeatureC::GeometryPtrT geometry = feature.getGeometry();
    auto* terrain = dynamic_cast<GMP::TerrainModelC*>(geometry.Get());
    if (terrain == nullptr) {
        return -1;
    }
    const std::uint32_t count = terrain->GetTriangleCount();
    const int generation = count == std::uint32_t(trianglesOf(0)) ? 0 : count == std::uint32_t(trianglesOf(1)) ? 1 : -1;
    for (std::uint32_t i = 0; generation >= 0 && i < count; ++i) {
        GMP::TriangleC triangle;
        GMP::VertexC first;
        GMP::VertexC third;
        if (terrain->GetTriangle(i, triangle) < 0 || triangle.GetNodes(&first, nullptr, &third) < 0 ||
            first.GetX() != 1000.0 * generation + 10.0 * i || third.GetZ() != 3.0 + generation) {
            return -1;
        }
    }
    return generation;
}

// One commit rewrites the stored geometry of two features (the long
// stringline's 1,200 segments as 1,500 moved ones, the terrain model's 40
// triangles as 60 moved ones); killed before each of its file-changing
// calls, the job holds both as written or both as rewritten, whole, with
// the layer's other stringlines and relations as they were; after the
// commit returned, both as rewritten.
TEST(ST4FeatureLayerKilledWriterTest, ARewriteOfStoredGeometryIsWholeOrAbsentInOneCommit)
{
    TestSupport::TempDir dir("st4layerrewrite");
    const std::string work = (dir / "work").string();
    const auto makeJob = [&] {
        std::filesystem::remove_all(work);
        OdmTest::ST4SweptJobC swept(work);
        swept.connection().createDatabase("Job");
        swept.open();
        ODM::d_DatabaseC& database = swept.database();
        {
            ODM::d_TransactionC transaction;
            transaction.begin();
            addLayer(database, 1);
            auto* model = new (&database, "FeatureC") FeatureC();
            model->setFeatureId(u"T");
            model->setGeometry(terrainModel(database, 0).Get());
            model->setGeometryType(GMP::GeometryBaseC::eTerrainModel);
            transaction.commit();
        }
        database.close();
    };
    const auto writer = [&] {
        OdmTest::ST4SweptJobC swept(work);
        swept.open();
        ODM::d_DatabaseC& database = swept.database();
        {
            ODM::d_TransactionC transaction;
            transaction.begin();
            FeatureC* stringline = featureNamed(database, stringlineId(1, 0));
            FeatureC* model = featureNamed(database, u"T");
            if (stringline == nullptr || model == nullptr) {
                std::abort();  // the prepared job lacks them: nothing a run could show
            }
            stringline->setGeometry(stringlineGeometry(1, 0, kRewrittenSegments, 0.25).Get());
            model->setGeometry(terrainModel(database, 1).Get());
            transaction.commit();
        }
        TestSupport::KillSweep::note(kRewriteCommitted, 1);
        database.close();
    };
    std::map<int, int> left;  // generation -> kill points
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        return OdmTest::checkSweptJob(work, run, [&](ODM::d_DatabaseC& database) {
            FeatureC* stringline = nullptr;
            FeatureC* model = nullptr;
            FeatureC* layer = nullptr;
            try {
                stringline = featureNamed(database, stringlineId(1, 0));
                model = featureNamed(database, u"T");
                layer = featureNamed(database, u"L1");
            } catch (const ODM::DbErrorC& error) {
                FAIL() << "the features do not load: " << error.what();
            }
            ASSERT_NE(nullptr, stringline);
            ASSERT_NE(nullptr, model);
            ASSERT_NE(nullptr, layer);
            const int line = stringlineGeneration(*stringline);
            const int terrain = terrainGeneration(*model);
            EXPECT_NE(-1, line) << "the long stringline reads torn";
            EXPECT_NE(-1, terrain) << "the terrain model reads torn";
            EXPECT_EQ(line, terrain) << "the commit cut in two";
            if (run.last(kRewriteCommitted) != 0) {
                EXPECT_EQ(1, line) << "the rewrite returned";
            }
            for (int s = 1; s < kStringlines; ++s) {
                FeatureC* other = featureNamed(database, stringlineId(1, s));
                ASSERT_NE(nullptr, other);
                expectWholeStringline(other, 1, s);
            }
            std::vector<std::u16string> all;
            for (int s = 0; s < kStringlines; ++s) {
                all.push_back(stringlineId(1, s));
            }
            EXPECT_EQ(all, childrenOf(database, layer, 1));
            ++left[line];
        });
    };
    const TestSupport::KillSweep::Run whole =
        TestSupport::KillSweep(work).before(makeJob).quickOnRequest(40).sweep(writer, check);
    EXPECT_EQ(1, whole.last(kRewriteCommitted));
    std::printf("geometry rewrite: %zu calls; left as written %d, as rewritten %d\n", whole.calls.size(), left[0],
                left[1]);
}

}  // namespace ST4FeatureLayerKilledWriterTests
