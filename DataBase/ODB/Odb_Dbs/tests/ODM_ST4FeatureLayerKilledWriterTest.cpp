// A road layer committed by a writer killed before each of its
// file-changing calls: every layer whose commit returned reads back whole,
// with its stringlines, their geometry and their relations; the commit cut
// short is there whole or not at all (the job is opened exclusively, so
// its feature records and their geometry file commit with its
// transaction); searches in the spatial order return exactly the
// stringlines there whose envelopes meet the rectangle.
#include "ODM_ST4SweptJob.h"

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

// Per transaction: a layer feature "Ln" of type 2 with its stringlines and
// their relations; then the job is closed.
void writeKilledLayers(const std::string& work)
{
    OdmTest::ST4SweptJobC swept(work);
    swept.open();
    ODM::d_DatabaseC& database = swept.database();
    for (int n = 1; n <= kLayers; ++n) {
        ODM::d_TransactionC transaction;
        transaction.begin();
        auto* layer = new (&database, "FeatureC") FeatureC();
        const std::u16string layerId = u"L" + std::u16string(1, char16_t(u'0' + n));
        layer->setFeatureId(layerId.c_str());
        layer->setFeatureType(2);
        for (int s = 0; s < kStringlines; ++s) {
            auto* stringline = new (&database, "FeatureC") FeatureC();
            stringline->setFeatureId(stringlineId(n, s).c_str());
            GMP::RefCountPtrC<GMP::Polyline2DC> line = new GMP::Polyline2DC(new GMP::ProjectedCoordinateSystemC());
            for (int v = 0; v < segmentsOf(s); ++v) {
                (void)line->AddSegment(GMP::LineC(vertex(n, s, v), vertex(n, s, v + 1)));  // a fresh line takes them
            }
            stringline->setGeometry(line.Get());
            stringline->setGeometryType(GMP::GeometryBaseC::ePolyline2D);
            auto* relation = new (&database, "FeatureRelationC") ODM::FeatureRelationC();
            relation->setParentFeature(ODM::d_RefC<FeatureC>(layer));
            relation->setChildFeature(ODM::d_RefC<FeatureC>(stringline));
            relation->setChildSequenceNumber(std::uint32_t(s));
        }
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

}  // namespace ST4FeatureLayerKilledWriterTests
