// Features stored through their mapper in a real job: committed by the
// object layer with a geometry of each kind the record takes, read back
// field by field after reopening; selected through their extent in every
// order, by the record filter their filters map to and by the filters
// tested on loaded features; and committed by a writer killed before each
// of its file-changing calls.
#include "ODM_ST4MapperFixture.h"
#include "ODM_ST4SweptJob.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/ODM_ExtentImplI.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureFilterMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4FeatureMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"
#include "ODB/Odb_Dbs/St4/ST4I_GeometryFiles.h"
#include "ODB/Odb_Dbs/St4/ST4_FeatureData.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_AnyFilterList.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_CodeGroup.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureFilters.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_SortCriterion.h"
#include "ODB/Odb_Ool/ODM_Variant.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include "GMP_Area2D.h"
#include "GMP_Envelope.h"
#include "GMP_Line.h"
#include "GMP_Multipoint.h"
#include "GMP_Point3D.h"
#include "GMP_Polyline2D.h"
#include "GMP_Polyline3D.h"
#include "GMP_SpatialReference.h"
#include "GMP_TerrainModel.h"
#include "GMP_Triangle.h"
#include "KillSweep.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ODM::FeatureC;
using FeatureGeometryPtr = FeatureC::GeometryPtrT;

// Sixteen characters of three UTF-8 bytes each: the longest feature id.
const std::u16string kLongestFeatureId(FeatureC::MAX_FEATURE_ID_SIZE, u'\u20AC');

// Each call makes a projected coordinate system of its own, so no two geometries built here share
// their spatial reference.
GMP::RefCountPtrC<GMP::SpatialReferenceC> featurePlane()
{
    return new GMP::ProjectedCoordinateSystemC();
}

// Lines through the corners, closed when `ring`.
template <class CollectionT>
void addFeatureLines(CollectionT& collection, const std::vector<GMP::Point3DC>& corners, bool ring)
{
    // An open chain through four corners has three segments, a ring four. The corners must not be
    // empty: for an open chain size() - 1 would wrap round to a huge count.
    const std::size_t lines = ring ? corners.size() : corners.size() - 1;
    for (std::size_t i = 0; i < lines; ++i) {
        // The modulo only matters for a ring, where the last segment runs from the last corner
        // back to corner 0. A failed ASSERT leaves this helper alone; the test that called it goes
        // on with the lines added so far.
        ASSERT_EQ(GMP::S_OK, collection.AddSegment(GMP::LineC(corners[i], corners[(i + 1) % corners.size()])));
    }
}

// A geometry of `type` around (x, y); the terrain is built in the job's
// feature geometry file of `handle`.
FeatureGeometryPtr featureGeometry(GMP::GeometryBaseC::TypeT type, double x, double y, short handle)
{
    // A square with sides of 10 and its lower left corner at (x, y), the corners in ring order and
    // each with a height of its own from 1 to 4. The multipoint, line, area and terrain cases all
    // take their coordinates from it, so they share the same envelope.
    const std::vector<GMP::Point3DC> corners = {{x, y, 1}, {x + 10, y, 2}, {x + 10, y + 10, 3}, {x, y + 10, 4}};
    switch (type) {
    case GMP::GeometryBaseC::ePoint3D: {
        GMP::RefCountPtrC<GMP::Point3DC> point = new GMP::Point3DC(x, y, 30.75);
        EXPECT_EQ(GMP::S_OK, point->SetSpatialReference(featurePlane()));
        // The counted pointer to return is built from the raw one before `point` is destroyed, so
        // the object still has an owner at the moment the second pointer takes it. The other cases
        // return in the same way.
        return point.Get();
    }
    case GMP::GeometryBaseC::eMultipoint: {
        GMP::RefCountPtrC<GMP::MultipointC> cloud = new GMP::MultipointC();
        EXPECT_EQ(GMP::S_OK, cloud->SetSpatialReference(featurePlane()));
        for (const GMP::Point3DC& corner : corners) {
            EXPECT_EQ(GMP::S_OK, cloud->AddPoint(corner));
        }
        return cloud.Get();
    }
    case GMP::GeometryBaseC::ePolyline2D: {
        GMP::RefCountPtrC<GMP::Polyline2DC> line = new GMP::Polyline2DC(featurePlane());
        // Left open: three segments for the four corners. The deletes test counts on this number
        // for its line "M".
        addFeatureLines(*line, corners, false);
        return line.Get();
    }
    case GMP::GeometryBaseC::ePolyline3D: {
        GMP::RefCountPtrC<GMP::Polyline3DC> road = new GMP::Polyline3DC();
        EXPECT_EQ(GMP::S_OK, road->SetSpatialReference(featurePlane()));
        addFeatureLines(*road, corners, false);
        // The vertical alignment is a second chain of three segments with fixed coordinates; it
        // does not move with (x, y).
        addFeatureLines(*road->GetVerticalAlignment(), {{0, 100, 0}, {10, 101, 0}, {20, 99, 0}, {30, 100, 0}}, false);
        return road.Get();
    }
    case GMP::GeometryBaseC::eArea2D: {
        GMP::RefCountPtrC<GMP::Area2DC> area = new GMP::Area2DC(featurePlane());
        // As a ring the four corners give four segments, the last one closing the area.
        addFeatureLines(*area, corners, true);
        return area.Get();
    }
    case GMP::GeometryBaseC::eTerrainModel: {
        // A job gets its feature geometry file with its first geometry.
        EXPECT_EQ(ST4_OK, ST4I_CheckProjectHandle(handle));
        // Opening fails as long as the job has no such file, and only then is it created; a later
        // terrain in the same job finds it there. Both steps come before the model is built,
        // because its constructor is handed the file.
        if (ST4I_OpenFileSlot(16) != ST4_OK) {
            EXPECT_EQ(ST4_OK, ST4I_CreateFileSlot(16));
        }
        GMP::RefCountPtrC<GMP::TerrainModelC> terrain = new GMP::TerrainModelC(ST4I_FeatureGeometryFile());
        EXPECT_EQ(GMP::S_OK, terrain->SetSpatialReference(featurePlane()));
        const auto vertex = [&](int i) { return GMP::VertexC(corners[i].GetX(), corners[i].GetY(), corners[i].GetZ()); };
        // The two triangles share the diagonal from corner 0 to corner 2 and together cover the
        // square. The deletes test expects exactly these two in its model "T".
        EXPECT_EQ(GMP::S_OK, terrain->AddTriangle(GMP::TriangleC(vertex(0), vertex(1), vertex(2))));
        EXPECT_EQ(GMP::S_OK, terrain->AddTriangle(GMP::TriangleC(vertex(0), vertex(2), vertex(3))));
        return terrain.Get();
    }
    // A type without a case, eTypeNone among them, gives a null geometry; the round trip test
    // stores its seventh feature that way.
    default: return nullptr;
    }
}

// Type and extent of a geometry, exactly ("none" for none).
std::string geometryDigest(const FeatureGeometryPtr& geometry)
{
    if (!geometry) {
        return "none";
    }
    std::ostringstream text;
    // Hexadecimal floating point writes a double without rounding, so two digests are equal only
    // if the bounds agree to the last bit.
    text << std::hexfloat << geometry->GetGeometryType();
    GMP::EnvelopeC envelope;
    auto* object = dynamic_cast<GMP::GeometryC*>(geometry.Get());
    // The envelope belongs to GeometryC, not to the base type the pointer has. A geometry that is
    // no GeometryC, or whose envelope fails, is described by its type alone, without an error.
    if (object != nullptr && object->GetEnvelope(envelope) >= 0) {
        text << " " << envelope.GetXMin() << " " << envelope.GetYMin() << " " << envelope.GetXMax() << " "
             << envelope.GetYMax();
    }
    // The envelope cannot tell a whole cloud from one that lost points: two opposite corners of
    // the square span the same bounds as all four. Hence the count.
    if (auto* cloud = dynamic_cast<GMP::MultipointC*>(geometry.Get())) {
        text << " points " << cloud->GetPointCount();
    }
    return text.str();
}

std::unique_ptr<ODM::GenericResultC> featureBlock(std::int32_t value)
{
    // The block gets the capacity a feature's block may have, and one variable "v" that the round
    // trip test looks up by name.
    auto block = std::make_unique<ODM::GenericResultC>("block", FeatureC::c_blockCapacity);
    block->setVariant("v", ODM::VariantC(ODM::VariantC::VT_Long, value));
    return block;
}

// The tests share the open job and current transaction of the fixture's base. Objects are created
// in m_database between begin() and commit(); what a test needs beyond that is kept as unique ids
// or copies, since after a commit or reopen() the features are looked up afresh.
class ST4FeatureMapperTest : public OdmTest::ST4MapperFixture {
protected:
    // Each application gets the same name and type, so tests that create several can tell them
    // apart only by their unique ids.
    ODM::ApplicationC* newApplication()
    {
        return new (m_database.get(), "ApplicationC")
            ODM::ApplicationC(u"App", ODM::ApplicationC::ApplDomainKindT(1), 15000);
    }

    // Creates a feature in m_database, to be stored by the next checkpoint or commit. Without a
    // creator that reference stays as constructed; without a geometry the geometry type does.
    FeatureC* newFeature(const std::u16string& id, ODM::ApplicationC* creator, double time,
                         const FeatureGeometryPtr& geometry = nullptr)
    {
        auto* feature = new (m_database.get(), "FeatureC") FeatureC();
        feature->setFeatureId(id.c_str());
        if (creator != nullptr) {
            feature->setCreatorApplication(ODM::d_RefC<ODM::ApplicationC>(creator));
        }
        feature->setCreationTime(time);
        feature->setGeometry(geometry);
        if (geometry) {
            // The type is a field of the feature in its own right and is set beside the geometry,
            // here from the geometry itself so that the two agree.
            feature->setGeometryType(geometry->GetGeometryType());
        }
        return feature;
    }

    // This overload hides the template of the same name in the base class, which is why the call
    // names the base explicitly.
    FeatureC* load(std::uint32_t uniqueId) { return ST4MapperFixture::load<FeatureC>(uniqueId); }

    // The feature ids of the elements, in iteration order.
    std::vector<std::u16string> selected(const ODM::AnyFilterC* filter, ODM::SortorderEnumT order,
                                         std::int32_t key = 0)
    {
        ODM::d_ExtentC<FeatureC> extent(m_database.get(), false);
        const ODM::SortCriterionC<FeatureC> sort(order, key);
        ODM::d_IteratorC<ODM::d_RefC<FeatureC>> iterator;
        // Single filters and lists both arrive as AnyFilterC and are cast to what the extent
        // takes. Null stays null and selects every feature, but a filter that is not one for
        // features would become null as well, so callers must pass feature filters only.
        extent.select(dynamic_cast<const ODM::FilterC<FeatureC>*>(filter), &sort, iterator, nullptr);
        std::vector<std::u16string> ids;
        for (; iterator.not_done(); iterator.advance()) {
            ids.emplace_back(iterator.get_element()->getFeatureId());
        }
        return ids;
    }
};

// Stores seven features whose field values are derived from their number n, so that a value read
// from the wrong field or the wrong record shows up as a difference. The expected side is a copy
// of each feature made before the commit, and a digest of its geometry.
TEST_F(ST4FeatureMapperTest, FeaturesOfEveryStoredGeometryTypeReadBackFieldByFieldAfterReopening)
{
    using G = GMP::GeometryBaseC;
    const G::TypeT types[] = {G::ePoint3D,    G::eMultipoint, G::ePolyline2D, G::ePolyline3D,
                              G::eArea2D,     G::eTerrainModel, G::eTypeNone};
    begin();
    ODM::ApplicationC* creator = newApplication();
    // The digest and the copy outlive the reopening. The plain pointer is the stored object itself
    // and is used only to ask for its unique id before the commit.
    struct StoredT {
        std::string geometry;
        std::unique_ptr<FeatureC> expected;
        FeatureC* feature;
    };
    std::vector<StoredT> stored;
    std::uint32_t n = 0;
    for (const G::TypeT type : types) {
        ++n;
        const FeatureGeometryPtr geometry = featureGeometry(type, 1000.0 * n, 5000.0, handle());
        std::u16string id = kLongestFeatureId;
        // The last character makes the ids distinct: n = 1 ends in 'B', n = 7 in 'H'. The other
        // fifteen keep three bytes each in UTF-8, so an id takes 46 bytes.
        id.back() = char16_t(u'A' + n);
        FeatureC* feature = newFeature(id, creator, 61234.5 + n, geometry);
        feature->setModificationTime(61300.25 + n);
        // The types run from 201 to 207, above 127, so a byte read back as signed would not match.
        feature->setFeatureType(std::uint8_t(200 + n));
        feature->setStoredPointKind(300);  // only the low byte is stored
        // Besides two fixed bits each feature sets one above the low 16: n = 1 gives 0x28002 and n
        // = 7 gives 0x808002. A status cut to 16 bits on its way through the record would lose it.
        feature->modifyStatus(0x8000u | 0x2u | (0x10000u << n), 0);
        ODM::DisplayAttributesC display;
        display.setColour(0x00FF8000u + n);
        display.setPointSize(std::uint16_t(3 + n));
        display.setIconReference(std::uint16_t(40 + n));
        display.setRotationAngle(std::uint16_t(900 + n));
        display.setLineThickness(std::uint16_t(2 + n));
        display.setLineStyle(std::uint16_t(5 + n));
        display.setShadingStyle(std::uint16_t(7 + n));
        display.setShadingColour(0x123456u + n);
        feature->setDisplayAttributes(display);
        if (n % 2 == 1) {
            // Features 1, 3, 5 and 7 carry a block, the others none, so both states are read back.
            // The product is unsigned and wraps, and the cast turns it back into the negative
            // number, such as -27 for n = 3. release() hands the block over to the feature.
            feature->setGenericResult(featureBlock(std::int32_t(-9 * n)).release());
        }
        // Taken once every field is set, since later changes to the feature would not reach the
        // copy.
        stored.push_back({geometryDigest(geometry), std::make_unique<FeatureC>(*feature), feature});
    }
    m_transaction->checkpoint();  // gives the features their ids
    std::vector<std::uint32_t> uniqueIds;
    for (const StoredT& s : stored) {
        // The ids exist only after the checkpoint, and they are the way to find the features again
        // once the job has been reopened.
        uniqueIds.push_back(s.feature->get_unique_id());
    }
    const std::uint32_t creatorId = creator->get_unique_id();
    m_transaction->commit();
    // The features must come from the job's files below, not from objects the session still holds.
    reopen();

    begin();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const FeatureC& expected = *stored[i].expected;
        SCOPED_TRACE(stored[i].geometry);
        FeatureC* loaded = load(uniqueIds[i]);
        ASSERT_NE(nullptr, loaded);
        EXPECT_EQ(std::u16string(expected.getFeatureId()), std::u16string(loaded->getFeatureId()));
        // Only the identity of the reference is compared: its number and, in the next line, its
        // class. A record that kept the number but not the class would fail there.
        EXPECT_EQ(creatorId, loaded->getCreatorApplication().get_object_id().get_unique_id());
        EXPECT_EQ(ODM::DCI_Application, loaded->getCreatorApplication().get_object_id().get_class_id());
        EXPECT_EQ(expected.getCreationTime(), loaded->getCreationTime());
        EXPECT_EQ(expected.getModificationTime(), loaded->getModificationTime());
        EXPECT_EQ(expected.getFeatureType(), loaded->getFeatureType());
        // 300 % 256 is 44. This one field is not compared with the copy, which was given the full
        // 300.
        EXPECT_EQ(300 % 256, loaded->getStoredPointKind());
        EXPECT_EQ(expected.getStatus(), loaded->getStatus());
        EXPECT_EQ(expected.getGeometryType(), loaded->getGeometryType());
        const ODM::DisplayAttributesC want = expected.getDisplayAttributes();
        const ODM::DisplayAttributesC got = loaded->getDisplayAttributes();
        EXPECT_EQ(want.getColour(), got.getColour());
        EXPECT_EQ(want.getPointSize(), got.getPointSize());
        EXPECT_EQ(want.getIconReference(), got.getIconReference());
        EXPECT_EQ(want.getRotationAngle(), got.getRotationAngle());
        EXPECT_EQ(want.getLineThickness(), got.getLineThickness());
        EXPECT_EQ(want.getLineStyle(), got.getLineStyle());
        EXPECT_EQ(want.getShadingStyle(), got.getShadingStyle());
        EXPECT_EQ(want.getShadingColour(), got.getShadingColour());
        EXPECT_EQ(stored[i].geometry, geometryDigest(loaded->getGeometry()));
        // Both must have a block or both must lack one. For a feature with a null geometry the
        // line above has already compared "none" with "none".
        ASSERT_EQ(expected.peekGenericResult() != nullptr, loaded->peekGenericResult() != nullptr);
        if (loaded->peekGenericResult() != nullptr) {
            ODM::VariantC value;
            ASSERT_TRUE(loaded->peekGenericResult()->getVariant("v", value));
            // Here i counts from 0 while n counted from 1, so -9 * (i + 1) is the value stored for
            // the same feature.
            ODM::VariantC want(ODM::VariantC::VT_Long, -9 * std::int32_t(i + 1));
            EXPECT_TRUE(value == want);
        }
    }
}

// A single LineC is a geometry, but not one of the kinds the record takes. The refusal must leave
// nothing of the feature in the job.
TEST_F(ST4FeatureMapperTest, AGeometryTheRecordDoesNotTakeIsRefusedAndNothingIsWritten)
{
    GMP::RefCountPtrC<GMP::LineC> line = new GMP::LineC(GMP::Point3DC(0, 0, 0), GMP::Point3DC(1, 1, 1));
    begin();
    newFeature(u"Line", nullptr, 1.0, line.Get());
    std::string text;
    // Setting the geometry goes through without an error; it is the commit that refuses. The outer
    // code is 10005, and the text must also carry that of 20013, which names the cause.
    EXPECT_EQ(10005u, OdmTest::dbErrorOf([&] { m_transaction->commit(); }, &text));
    EXPECT_TRUE(OdmTest::carriesTextOf(text, 20013u)) << text;
    // The transaction whose commit failed is dropped before a new one begins, and the count is
    // then taken in the new one.
    m_transaction.reset();
    begin();
    EXPECT_EQ(0u, ODM::d_ExtentC<FeatureC>(m_database.get(), false).cardinality());
}

// A block built from a record must have the same capacity as one attached by the application, or a
// loaded feature could be filled beyond what a feature may store.
TEST_F(ST4FeatureMapperTest, ALoadedFeaturesBlockKeepsTheFeaturesLimit)
{
    begin();
    FeatureC* feature = newFeature(u"Kerb", nullptr, 1.0);
    feature->setGenericResult(featureBlock(5).release());
    m_transaction->checkpoint();
    const std::uint32_t uniqueId = feature->get_unique_id();
    m_transaction->commit();
    reopen();
    begin();
    ODM::GenericResultC* block = load(uniqueId)->peekGenericResult();
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(FeatureC::c_blockCapacity, block->getCapacity());
    // Texts of 255 characters: the block is full long before 15000 bytes.
    const std::string text(ODM::VariantC::kMaxStringLength, 'x');
    // Stays 0 as long as every text is taken, and the loop ends at the first refusal. Twenty texts
    // of 255 characters come to 5,100, so a block limited only by 15,000 bytes would take them all
    // and the last check would fail.
    unsigned long refused = 0;
    for (int i = 0; i < 20 && refused == 0; ++i) {
        // Each text goes in under a new name, t0, t1 and so on, so the variables add up instead of
        // replacing one another.
        refused = OdmTest::dbErrorOf(
            [&] { block->setVariant(("t" + std::to_string(i)).c_str(), ODM::VariantC(text.c_str(), 255)); });
    }
    EXPECT_EQ(20020u, refused);
}

// Creates three features in the order C, A, B and selects them by different sort keys. Key 6 is
// the spatial order: it works only ascending and only with a filter that gives an area.
TEST_F(ST4FeatureMapperTest, SortKeysOrderTheFeaturesAndTheSpatialOrderNeedsAnAscendingArea)
{
    begin();
    ODM::ApplicationC* creator = newApplication();
    // Ids, creation times and places out of step with the storage order.
    newFeature(u"C", creator, 3.0, featureGeometry(GMP::GeometryBaseC::ePoint3D, 100, 100, handle()));
    newFeature(u"A", creator, 1.0, featureGeometry(GMP::GeometryBaseC::ePoint3D, 300, 300, handle()));
    newFeature(u"B", creator, 2.0, featureGeometry(GMP::GeometryBaseC::eMultipoint, 5000, 5000, handle()));
    m_transaction->commit();
    begin();
    using Ids = std::vector<std::u16string>;
    // Key 0 gives the order of storage, which is neither that of the ids nor that of the times.
    EXPECT_EQ((Ids{u"C", u"A", u"B"}), selected(nullptr, ODM::SO_Ascending, 0));
    EXPECT_EQ((Ids{u"A", u"B", u"C"}), selected(nullptr, ODM::SO_Ascending, 1));
    // Descending by key 2 gives C, B, A, the features with the times 3, 2 and 1.
    EXPECT_EQ((Ids{u"C", u"B", u"A"}), selected(nullptr, ODM::SO_Descending, 2));
    EXPECT_EQ((Ids{u"A", u"B", u"C"}), selected(nullptr, ODM::SO_Ascending, 4));
    // For key 5 only the number of features is checked; their order is left open.
    EXPECT_EQ(3u, selected(nullptr, ODM::SO_Ascending, 5).size());

    // Without an area the spatial order is refused, both with no filter at all and, below, with a
    // status filter that gives no rectangle.
    EXPECT_EQ(20030u, OdmTest::dbErrorOf([&] { (void)selected(nullptr, ODM::SO_Ascending, 6); }));
    ODM::FeatureStatusFilterC status(0x2, 0);
    EXPECT_EQ(20030u, OdmTest::dbErrorOf([&] { (void)selected(&status, ODM::SO_Ascending, 6); }));
    const ODM::CoordinateReferenceSystemC plane(ODM::CoordinateReferenceSystemC::CoordSystemKindT(3),
                                                ODM::CoordinateReferenceSystemC::GeodeticDatumKindT(1),
                                                ODM::CoordinateReferenceSystemC::HeightKindT(2));
    // The area from 0 to 1000 on both axes holds C at (100, 100) and A at (300, 300); B at (5000,
    // 5000) lies outside.
    ODM::FeatureRectangleFilterC around(
        ODM::RectangleC(plane, ODM::CoordinatePointC(0, 0, 0), ODM::CoordinatePointC(1000, 1000, 0)));
    // The area is given now, so the direction is what is refused, and with a code of its own.
    EXPECT_EQ(20001u, OdmTest::dbErrorOf([&] { (void)selected(&around, ODM::SO_Descending, 6); }));
    Ids inside = selected(&around, ODM::SO_Ascending, 6);
    // Which of the two the spatial order returns first is not part of the check, so the ids are
    // sorted before comparing.
    std::sort(inside.begin(), inside.end());
    EXPECT_EQ((Ids{u"A", u"C"}), inside);

    // find() is called on the implementation directly, which needs an iterator from a finished
    // select and a feature to look for. A plain select over the extent supplies both.
    ODM::d_ExtentC<FeatureC> extent(m_database.get(), false);
    ODM::d_IteratorC<ODM::d_RefC<FeatureC>> iterator;
    extent.select(nullptr, nullptr, iterator, nullptr);
    const ODM::SortCriterionC<FeatureC> spatial(ODM::SO_Ascending, 6);
    FeatureC* probe = iterator.get_element().get();
    // The spatial key is refused here with the same 20030 as in a select without an area.
    EXPECT_EQ(20030u, OdmTest::dbErrorOf([&] { (void)extent.get_impl()->find(iterator.get_impl(), probe, &spatial, 1); }));
}

// With an application filter the default key 0 no longer means storage order: the features come by
// creation time. Those of the first application are stored as F2, F0, F1 and must come as F0, F1,
// F2, at -7.5, 0.5 and 2.0. The negative times show that the sign takes part in the order.
TEST_F(ST4FeatureMapperTest, AnApplicationsFeaturesComeInCreationOrderAlsoBeforeTimeZero)
{
    begin();
    ODM::ApplicationC* first = newApplication();
    ODM::ApplicationC* second = newApplication();
    ODM::ApplicationC* idle = newApplication();
    newFeature(u"S1", second, 5.0);
    newFeature(u"F2", first, 2.0);
    newFeature(u"F0", first, -7.5);  // created before the time scale's epoch
    newFeature(u"S0", second, -1.0);
    // The status bit 0x4 sets F1 apart for the list below, which excludes it.
    newFeature(u"F1", first, 0.5)->modifyStatus(0x4, 0);
    m_transaction->checkpoint();
    // The ids are copied before the commit, and the filters below refer to the applications by
    // these numbers instead of by the objects.
    const std::uint32_t ids[] = {first->get_unique_id(), second->get_unique_id(), idle->get_unique_id()};
    m_transaction->commit();
    begin();
    using Ids = std::vector<std::u16string>;
    ODM::FeatureApplicationFilterC ofFirst(refTo<ODM::ApplicationC>(ids[0]));
    // No bit is asked for, and 0x4 must not be set.
    ODM::FeatureStatusFilterC notLocked(0, 0x4);
    // A feature must pass both members: F1 fails the status, S0 and S1 fail the application. The
    // application filter is appended second, and the result must still come in creation order.
    ODM::FilterListC<FeatureC, ODM::FT_FeatureList> list(false);
    list.appendFilter(&notLocked);
    list.appendFilter(&ofFirst);
    EXPECT_EQ((Ids{u"F0", u"F2"}), selected(&list, ODM::SO_Ascending));
    EXPECT_EQ((Ids{u"F0", u"F1", u"F2"}), selected(&ofFirst, ODM::SO_Ascending));
    EXPECT_EQ((Ids{u"F2", u"F1", u"F0"}), selected(&ofFirst, ODM::SO_Descending));
    ODM::FeatureApplicationFilterC ofSecond(refTo<ODM::ApplicationC>(ids[1]));
    EXPECT_EQ((Ids{u"S0", u"S1"}), selected(&ofSecond, ODM::SO_Ascending));
    EXPECT_EQ((Ids{u"S1", u"S0"}), selected(&ofSecond, ODM::SO_Descending));
    // An application without features gives an empty result in both directions, not an error and
    // not the features of a neighbour.
    ODM::FeatureApplicationFilterC ofIdle(refTo<ODM::ApplicationC>(ids[2]));
    EXPECT_TRUE(selected(&ofIdle, ODM::SO_Ascending).empty());
    EXPECT_TRUE(selected(&ofIdle, ODM::SO_Descending).empty());
}

TEST_F(ST4FeatureMapperTest, AFilterNeitherMappedNorTestableIsRefused)
{
    begin();
    newFeature(u"F", nullptr, 1.0);
    m_transaction->commit();
    begin();
    // This filter is one for applications. It has no place in the record filter for features and
    // cannot be tested on a loaded feature either.
    ODM::ApplTypeFilterC ofApplications(15000, false);
    ODM::d_ExtentC<FeatureC> extent(m_database.get(), false);
    ODM::d_IteratorC<ODM::d_RefC<FeatureC>> iterator;
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)ODM::mapFeatureFilter(&ofApplications); }));
    // One such member makes the whole list fail. Dropping it and mapping just the status filter
    // would return features the caller had filtered out.
    ODM::AnyFilterListC mixed(false);
    ODM::FeatureStatusFilterC status(0x2, 0);
    mixed.appendFilter(&status);
    mixed.appendFilter(&ofApplications);
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)ODM::mapFeatureFilter(&mixed); }));
}

// A spatial search takes its area from the filter it puts on the project
// first: a filter the record layer refuses ends the search with its code.
TEST_F(ST4FeatureMapperTest, ASpatialSearchWhoseFilterIsRefusedReportsIt)
{
    begin();
    newFeature(u"P", nullptr, 1.0, featureGeometry(GMP::GeometryBaseC::ePoint3D, 10, 10, handle()));
    m_transaction->commit();
    auto wrapper = std::make_unique<ODM::ST4FeatureFilterWrapperC>();
    ST4_FEATUREFILTER& filter = wrapper->editFilter().filter;
    // An active rectangle from (0, 0) to (100, 100), with the stored point (10, 10) inside it, so
    // an empty result could not be blamed on the area.
    filter.astRects[0] = {1, 1, 3, {0, 0, 0, 0}, {100, 100, 0, 0}};
    filter.lTypeMode = 7;  // no mode of the record layer's
    // The iterator is used directly here, below the extent, so the test brackets it with a
    // transaction of the storage itself.
    storage().beginTransaction(false);
    // The iterator takes over the wrapper; `filter` refers into it and is not used after this
    // line.
    ODM::ST4FilteredFeatureIteratorC records(handle(), std::move(wrapper));
    EXPECT_EQ(ST4_ERR_INVALID_DATA, records.findFirst(ST4_KEY_AREA));
    storage().commitTransaction();
}

// One row of the table: the two masks given, the error expected (0 for none) and the two modes
// expected in the record filter. A mode is 0 for no condition, 1 for bits asked for and 2 for bits
// excluded.
struct StatusCaseT {
    const char* name;
    std::uint32_t positive;
    std::uint32_t negative;
    unsigned long error;
    std::int32_t positiveMode;
    std::int32_t negativeMode;
};

// One row of the table: the mask of geometry type bits, whether it excludes, the expected error,
// and the type numbers and mode expected in the record filter. An empty list with mode 0 means no
// condition is set.
struct GeometryCaseT {
    const char* name;
    std::uint32_t mask;
    bool exclude;
    unsigned long error;
    std::vector<std::uint32_t> types;
    std::int32_t mode;
};

// Maps single filters without a database and compares the record filter field by field. A filter
// that asks for nothing must give no wrapper at all, not one with an empty condition.
TEST(ST4FeatureFilterMappingTest, FiltersBecomeTheRecordFilterBytes)
{
    // The bits 0, 8 and 16 lie outside 0xEE86 and are refused, in the positive mask as well as in
    // the negative one.
    const StatusCaseT statusCases[] = {
        {"both masks 0", 0, 0, 0, 0, 0},
        {"every feature status bit", 0xEE86, 0, 0, 1, 0},
        {"positive and negative", 0x2, 0x8000, 0, 1, 2},
        {"bit 0", 0x1, 0, 20006, 0, 0},
        {"bit 16 negative", 0, 0x10000, 20006, 0, 0},
        {"bit 8", 0x100, 0, 20006, 0, 0},
    };
    for (const StatusCaseT& c : statusCases) {
        SCOPED_TRACE(c.name);
        ODM::FeatureStatusFilterC status(c.positive, c.negative);
        ODM::FeatureFilterMappingT mapping;
        // If the mapping throws, the assignment does not take place and `mapping` stays empty. The
        // next check therefore also holds for the refused rows, whose modes are 0.
        EXPECT_EQ(c.error, OdmTest::dbErrorOf([&] { mapping = ODM::mapFeatureFilter(&status); }));
        ASSERT_EQ(c.positiveMode != 0 || c.negativeMode != 0, mapping.wrapper != nullptr);
        // A status filter goes into the record filter completely; nothing is left to test on
        // loaded features.
        EXPECT_EQ(nullptr, mapping.rest);
        if (mapping.wrapper) {
            const ST4_FEATUREFILTER& f = mapping.wrapper->getFilter();
            EXPECT_EQ(c.positiveMode, f.lStatusMode);
            // The mask of a side without a condition must be 0.
            EXPECT_EQ(c.positiveMode != 0 ? c.positive : 0u, f.ulStatusMask);
            EXPECT_EQ(c.negativeMode, f.lStatusExclMode);
            EXPECT_EQ(c.negativeMode != 0 ? c.negative : 0u, f.ulStatusExclMask);
        }
    }

    // Bits 0 to 12 stand for the type of the same number and bits 13 to 16 for the next higher
    // one, so type 13 has no bit: bits 12 and 13 give the types 12 and 14. The mask with every bit
    // set yields 17 types.
    const GeometryCaseT geometryCases[] = {
        {"mask 0", 0, false, 0, {}, 0},
        {"bits 12 and 13", (1u << 12) | (1u << 13), false, 0, {12, 14}, 1},
        {"bits 0, 1, 16 excluded", 0x10003, true, 0, {0, 1, 17}, 2},
        {"every bit", 0x1FFFF, false, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17}, 1},
        {"bit 17", 1u << 17, false, 20006, {}, 0},
    };
    for (const GeometryCaseT& c : geometryCases) {
        SCOPED_TRACE(c.name);
        ODM::FeatureGeometryTypeFilterC geometry(c.mask, c.exclude);
        ODM::FeatureFilterMappingT mapping;
        EXPECT_EQ(c.error, OdmTest::dbErrorOf([&] { mapping = ODM::mapFeatureFilter(&geometry); }));
        ASSERT_EQ(c.mode != 0, mapping.wrapper != nullptr);
        if (mapping.wrapper) {
            const ST4_FEATUREFILTER& f = mapping.wrapper->getFilter();
            EXPECT_EQ(c.mode, f.lRef2Mode);
            ASSERT_EQ(c.types.size(), f.usRef2Count);
            for (std::size_t i = 0; i < std::size(f.aulRef2); ++i) {
                // The entries behind the listed types must be 0 up to the end of the array.
                EXPECT_EQ(i < c.types.size() ? c.types[i] : 0u, f.aulRef2[i]) << i;
            }
        }
    }

    // No type, as many as the record filter holds, and one more.
    for (const std::uint32_t count : {0u, 16u, 17u}) {
        SCOPED_TRACE(count);
        ODM::FeatureTypeFilterC types;
        for (std::uint32_t i = 0; i < count; ++i) {
            // 0x300 to 0x30F are thus taken as the types 0 to 15.
            types.appendFeatureType(0x300 + i);  // only the low byte is a feature type
        }
        types.setExclusionMode(true);
        ODM::FeatureFilterMappingT mapping;
        // One type too many is refused. Cutting the list to 16 would silently change what the
        // filter excludes.
        EXPECT_EQ(count > 16 ? 20012u : 0u, OdmTest::dbErrorOf([&] { mapping = ODM::mapFeatureFilter(&types); }));
        // An empty list sets no condition even in exclusion mode, so there is again no wrapper.
        ASSERT_EQ(count == 16, mapping.wrapper != nullptr);
        if (mapping.wrapper) {
            const ST4_FEATUREFILTER& f = mapping.wrapper->getFilter();
            EXPECT_EQ(2, f.lTypeMode);
            EXPECT_EQ(16, f.usTypeCount);
            for (std::size_t i = 0; i < std::size(f.aucTypes); ++i) {
                EXPECT_EQ(i < 16 ? i : 0u, f.aucTypes[i]) << i;
            }
        }
    }
}

// Maps a list of three filters and checks which part of the mapping each one ends up in: the
// rectangle and the code descriptors in the record filter, the application filter in `rest`.
// Single refusals follow at the end.
TEST(ST4FeatureFilterMappingTest, RectanglesCodesAndTheApplicationFilterGoWhereTheyBelong)
{
    using CRS = ODM::CoordinateReferenceSystemC;
    // Corners the wrong way round are the record layer's to order.
    ODM::FeatureRectangleFilterC rectangle(ODM::RectangleC(
        CRS(CRS::CoordSystemKindT(3), CRS::GeodeticDatumKindT(2), CRS::HeightKindT(1)),
        ODM::CoordinatePointC(500.5, 700.25, 3), ODM::CoordinatePointC(100, 200, -4)));
    ODM::FeatureCodeDescriptorFilterC descriptors;
    // The ids are deliberately out of order, because the mapping must pass them on as they were
    // appended. The references have an empty database, so the mapping has to manage with the ids
    // alone and cannot load the descriptors.
    for (const std::uint32_t id : {17u, 4u, 9u}) {
        descriptors.appendCodeDescriptor(
            ODM::d_RefC<ODM::CodeDescriptorC>(ODM::ObjectIdC(ODM::DatabaseRefC(), ODM::DCI_CodeDescriptor, id)));
    }
    ODM::FeatureApplicationFilterC application;
    ODM::FilterListC<FeatureC, ODM::FT_FeatureList> list(false);
    list.appendFilter(&rectangle);
    // The filter that cannot be mapped stands between two that can; the mapping must carry on
    // behind it.
    list.appendFilter(&application);
    list.appendFilter(&descriptors);
    ODM::FeatureFilterMappingT mapping = ODM::mapFeatureFilter(&list);
    ASSERT_NE(nullptr, mapping.wrapper);
    const ST4_FEATUREFILTER& f = mapping.wrapper->getFilter();
    EXPECT_EQ(1, f.astRects[0].lActive);
    // The class is taken from the datum kind, 2, and the system kind from the coordinate system,
    // 3. The three kinds given are different numbers, so a mix-up would show.
    EXPECT_EQ(2, f.astRects[0].ucCoordClass);
    EXPECT_EQ(3, f.astRects[0].ucCoordSysKind);
    // The first corner goes to adLow although it is the greater one, 500.5 against 100. The third
    // coordinates, 3 and -4, are not looked for in the rectangle.
    EXPECT_EQ(500.5, f.astRects[0].adLow[0]);
    EXPECT_EQ(700.25, f.astRects[0].adLow[1]);
    EXPECT_EQ(100.0, f.astRects[0].adHigh[0]);
    EXPECT_EQ(200.0, f.astRects[0].adHigh[1]);
    // A single rectangle takes up the first entry only.
    EXPECT_EQ(0, f.astRects[1].lActive);
    ASSERT_EQ(3u, f.ulCodeDescrCount);
    EXPECT_EQ((std::vector<std::uint32_t>{17, 4, 9}),
              std::vector<std::uint32_t>(f.pulCodeDescrNums, f.pulCodeDescrNums + 3));
    EXPECT_EQ(0u, f.ulGroupCount);
    EXPECT_EQ(nullptr, f.pulGroupNums);
    // The application filter is tested on loaded features: a clone of it.
    ASSERT_NE(nullptr, mapping.rest);
    // What is left over comes as a list even when it has only one member.
    const auto* rest = dynamic_cast<const ODM::FilterListC<FeatureC, ODM::FT_FeatureList>*>(mapping.rest.get());
    ASSERT_NE(nullptr, rest);
    ASSERT_EQ(1u, rest->members().getMembers().size());
    EXPECT_EQ(ODM::FT_FeatureApplication, rest->members().getMembers()[0]->getFilterType());
    // The pointer must differ from that of the caller's filter: the mapping owns its copy.
    EXPECT_NE(&application, rest->members().getMembers()[0]);

    // System kind 4 is refused for a rectangle, where kind 3 above was taken.
    ODM::FeatureRectangleFilterC planeless(ODM::RectangleC(
        CRS(CRS::CoordSystemKindT(4), CRS::GeodeticDatumKindT(1), CRS::HeightKindT(1)),
        ODM::CoordinatePointC(0, 0, 0), ODM::CoordinatePointC(1, 1, 1)));
    EXPECT_EQ(20024u, OdmTest::dbErrorOf([&] { (void)ODM::mapFeatureFilter(&planeless); }));
    // A null filter is an error for the mapping itself, unlike for a select over the extent, where
    // it means no filter.
    EXPECT_EQ(20003u, OdmTest::dbErrorOf([&] { (void)ODM::mapFeatureFilter(nullptr); }));
}

// A list holds one filter of each kind: an untyped list with two of one
// kind is refused as the typed list refuses the second append, so the
// second never replaces the first's condition.
TEST(ST4FeatureFilterMappingTest, AnUntypedListWithTwoFiltersOfOneKindIsRefused)
{
    // Builds a filter for one code group from its id alone; as with the descriptors above no group
    // has to exist.
    const auto group = [](std::uint32_t id) {
        return ODM::FeatureCodeGroupFilterC(
            ODM::d_RefC<ODM::CodeGroupC>(ODM::ObjectIdC(ODM::DatabaseRefC(), ODM::DCI_CodeGroup, id)));
    };
    ODM::FeatureCodeGroupFilterC firstGroup = group(3);
    ODM::FeatureCodeGroupFilterC secondGroup = group(5);
    ODM::FeatureStatusFilterC firstStatus(0x2, 0);
    ODM::FeatureStatusFilterC secondStatus(0x4, 0);
    struct CaseT {
        const char* name;
        std::vector<ODM::AnyFilterC*> members;
        unsigned long error;
    };
    // In the second row a filter of another kind stands between the two status filters, so
    // comparing a member only with the one before it would miss the repetition.
    const CaseT cases[] = {
        {"two code group filters", {&firstGroup, &secondGroup}, 20023},
        {"two status filters apart", {&firstStatus, &firstGroup, &secondStatus}, 20023},
        {"one of each kind", {&firstGroup, &secondStatus}, 0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        ODM::AnyFilterListC list(false);
        for (ODM::AnyFilterC* member : c.members) {
            list.appendFilter(member);
        }
        ODM::FeatureFilterMappingT mapping;
        EXPECT_EQ(c.error, OdmTest::dbErrorOf([&] { mapping = ODM::mapFeatureFilter(&list); }));
        // Only the accepted row has a mapping to look at. It must hold the conditions of both
        // members side by side: group 3 and the status mask 0x4.
        if (c.error == 0) {
            ASSERT_NE(nullptr, mapping.wrapper);
            const ST4_FEATUREFILTER& f = mapping.wrapper->getFilter();
            ASSERT_EQ(1u, f.ulGroupCount);
            EXPECT_EQ(3u, f.pulGroupNums[0]);
            EXPECT_EQ(0x4u, f.ulStatusMask);
        }
    }
}

// An id list condition takes the ids below the count; a count of 0 or
// below sets none (no list length the ids do not fill).
TEST(ST4FeatureFilterMappingTest, AnIdListOfNoIdsSetsNoCondition)
{
    // The ids follow from the index: a count of 3 gives 10, 11 and 12.
    const auto idAt = [](int i) { return std::uint32_t(10 + i); };
    for (const int count : {0, -1, -7}) {
        SCOPED_TRACE(count);
        std::unique_ptr<ODM::ST4FeatureFilterWrapperC> wrapper;
        // The wrapper is passed by reference and still null. mapIdList makes one only when there
        // is an id to put in, so after a count of 0 or below it must still be null. The member
        // pointers say which list of the block is filled and which count and pointer fields of the
        // record filter describe it.
        ODM::mapIdList(wrapper, count, idAt, &ODM::ST4FeatureFilterBlockT::codeGroupIds,
                       &ST4_FEATUREFILTER::ulGroupCount, &ST4_FEATUREFILTER::pulGroupNums);
        EXPECT_EQ(nullptr, wrapper);
    }
    std::unique_ptr<ODM::ST4FeatureFilterWrapperC> wrapper;
    ODM::mapIdList(wrapper, 3, idAt, &ODM::ST4FeatureFilterBlockT::codeGroupIds, &ST4_FEATUREFILTER::ulGroupCount,
                   &ST4_FEATUREFILTER::pulGroupNums);
    ASSERT_NE(nullptr, wrapper);
    const ST4_FEATUREFILTER& f = wrapper->getFilter();
    ASSERT_EQ(3u, f.ulGroupCount);
    EXPECT_EQ((std::vector<std::uint32_t>{10, 11, 12}), std::vector<std::uint32_t>(f.pulGroupNums, f.pulGroupNums + 3));
    // The list of code descriptors, of which nothing was said, stays empty.
    EXPECT_EQ(0u, f.ulCodeDescrCount);
}

// The writer: commits kKilledFeatures features, one per transaction, each
// a cloud of n + 1 points at (1000 n, 2000 n), and closes the job.
constexpr int kKilledFeatures = 4;
// The number under which the writer notes its progress and the check reads it back.
constexpr std::int32_t kFeaturesCommitted = 1;

void writeKilledFeatures(const std::string& work)
{
    OdmTest::ST4SweptJobC swept(work);
    swept.open();
    ODM::d_DatabaseC& database = swept.database();
    for (int n = 1; n <= kKilledFeatures; ++n) {
        ODM::d_TransactionC transaction;
        transaction.begin();
        auto* feature = new (&database, "FeatureC") FeatureC();
        const std::u16string id = u"K" + std::u16string(1, char16_t(u'0' + n));
        feature->setFeatureId(id.c_str());
        GMP::RefCountPtrC<GMP::MultipointC> cloud = new GMP::MultipointC();
        // Feature n gets n + 1 points, two for the first and five for the fourth, so a feature
        // that reads with another one's geometry has the wrong count.
        for (int i = 0; i <= n; ++i) {
            (void)cloud->AddPoint(GMP::Point3DC(1000.0 * n + i, 2000.0 * n, i));  // a fresh cloud takes every point
        }
        feature->setGeometry(cloud.Get());
        feature->setGeometryType(GMP::GeometryBaseC::eMultipoint);
        transaction.commit();
        // Noted only after the commit has returned. A writer killed between the two leaves one
        // feature more than its note says, and the check allows for exactly that one.
        TestSupport::KillSweep::note(kFeaturesCommitted, n);
    }
    // Closing belongs to the writer, so the file-changing calls it makes are swept too.
    database.close();
}

// Kills the writer at one point after another and compares the features in the job with the last
// commit it had noted. A feature must come with its own geometry, and a gap in the sequence counts
// as an error.
TEST(ST4FeatureKilledWriterTest, EachFeatureReadsWithItsGeometryOrIsAbsent)
{
    TestSupport::TempDir dir("st4featkill");
    const std::string work = (dir / "work").string();
    const auto makeJob = [&] {
        // What an earlier run left is removed first, so the features found by the check come from
        // one run only.
        std::filesystem::remove_all(work);
        OdmTest::ST4SweptJobC(work).connection().createDatabase("Job");
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        return OdmTest::checkSweptJob(work, run, [&](ODM::d_DatabaseC& database) {
            const auto committed = static_cast<int>(run.last(kFeaturesCommitted));
            ODM::d_ExtentC<FeatureC> extent(&database, false);
            ODM::d_IteratorC<ODM::d_RefC<FeatureC>> iterator;
            extent.select(nullptr, nullptr, iterator, nullptr);
            std::vector<int> found;
            for (; iterator.not_done(); iterator.advance()) {
                FeatureC* feature = iterator.get_element().get();
                // The number is the single digit behind the "K", which is enough as long as
                // kKilledFeatures stays below 10.
                const int n = feature->getFeatureId()[1] - u'0';
                found.push_back(n);
                const FeatureGeometryPtr geometry = feature->getGeometry();
                auto* cloud = dynamic_cast<GMP::MultipointC*>(geometry.Get());
                EXPECT_NE(nullptr, cloud) << "K" << n << " reads without its geometry";
                // A missing geometry is already reported above; here it counts as 0 points, so the
                // check goes on with the next feature instead of following a null pointer.
                EXPECT_EQ(std::uint32_t(n + 1), cloud != nullptr ? cloud->GetPointCount() : 0u) << "K" << n;
            }
            // Every commit that returned, and at most the one cut short.
            EXPECT_GE(int(found.size()), committed);
            // If the writer dies in its third commit, the last note is 2 and either two or three
            // features may be there. After the fourth note the bound is 4, not 5.
            EXPECT_LE(int(found.size()), std::min(committed + 1, kKilledFeatures));
            for (std::size_t i = 0; i < found.size(); ++i) {
                // The features must be the first ones without a gap, in the order they were
                // stored: 1 and 3 without 2 would have the right number and still be wrong.
                EXPECT_EQ(int(i + 1), found[i]);
            }
        });
    };
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(work)
                                                  .before(makeJob)
                                                  .budget(40)
                                                  .sweep([&] { writeKilledFeatures(work); }, check);
    // The writer must have noted its last commit in the run returned here; otherwise the sweep
    // would have covered only part of its work.
    EXPECT_EQ(kKilledFeatures, whole.last(kFeaturesCommitted));
}

// The deletes' job: a terrain model "T" (its triangles in the feature
// geometry file), a line "L" too long for its record (its segments there
// too) and a short line "M" that stays.
constexpr std::uint32_t kLongLineSegments = 1200;
// Its own number, different from that of the feature writer's notes.
constexpr std::int32_t kDeletesCommitted = 2;

// Builds the job that each run of the deletes starts from: the three features go in with one
// commit, and the job is closed so that the writer can open it.
void makeDeletesJob(const std::string& work)
{
    std::filesystem::remove_all(work);
    OdmTest::ST4SweptJobC swept(work);
    swept.connection().createDatabase("Job");
    swept.open();
    ODM::d_DatabaseC& database = swept.database();
    ODM::d_TransactionC transaction;
    transaction.begin();
    // The geometry must not be null, since its type is read from it without a check.
    const auto add = [&](const char16_t* id, const FeatureGeometryPtr& geometry) {
        auto* feature = new (&database, "FeatureC") FeatureC();
        feature->setFeatureId(id);
        feature->setGeometry(geometry);
        feature->setGeometryType(geometry->GetGeometryType());
    };
    // The terrain model needs the project handle to reach the geometry file. Only the ST4 storage
    // has one; for another storage the cast to a reference would throw.
    const short handle = dynamic_cast<ODM::ST4StorageC&>(*database.get_storage()).getProjectHandle();
    add(u"T", featureGeometry(GMP::GeometryBaseC::eTerrainModel, 100.0, 200.0, handle));
    GMP::RefCountPtrC<GMP::Polyline2DC> line = new GMP::Polyline2DC(featurePlane());
    std::vector<GMP::Point3DC> vertices;
    // 1,201 vertices for 1,200 segments. The northing climbs from 0 to 6 above 600 and falls back,
    // so vertex 8 lies at (508, 601).
    for (std::uint32_t i = 0; i <= kLongLineSegments; ++i) {
        vertices.emplace_back(500.0 + i, 600.0 + (i % 7), 0.0);
    }
    addFeatureLines(*line, vertices, false);
    add(u"L", line.Get());
    add(u"M", featureGeometry(GMP::GeometryBaseC::ePolyline2D, 900.0, 900.0, handle));
    transaction.commit();
    database.close();
}

// What a feature of the deletes' job holds: the triangles of a terrain
// model, the segments of a line, each read from where it is kept; -1 for a
// geometry of which one does not read.
long geometryCount(const FeatureC& feature)
{
    // Held to the end of the function, because the pointers cast from it below do not own the
    // geometry.
    const FeatureGeometryPtr geometry = feature.getGeometry();
    if (auto* terrain = dynamic_cast<GMP::TerrainModelC*>(geometry.Get())) {
        for (std::uint32_t i = 0; i < terrain->GetTriangleCount(); ++i) {
            GMP::TriangleC triangle;
            // Each triangle is really read: the count alone could be right while the data in the
            // geometry file is gone.
            if (terrain->GetTriangle(i, triangle) < 0) {
                return -1;
            }
        }
        return terrain->GetTriangleCount();
    }
    if (auto* line = dynamic_cast<GMP::Polyline2DC*>(geometry.Get())) {
        for (std::uint32_t i = 0; i < line->GetSegmentCount(); ++i) {
            GMP::RefCountPtrC<GMP::SegmentC> segment;
            // A call that reports success without giving a segment counts as unreadable too.
            if (line->GetSegment(i, segment) < 0 || !segment) {
                return -1;
            }
        }
        return line->GetSegmentCount();
    }
    // No geometry, or one of another kind. The -1 differs from every count the check expects, so
    // the feature is reported.
    return -1;
}

// The terrain model and the long line deleted in one commit, the writer
// killed before each of its file-changing calls: both are there whole
// (their triangles, their segments) or both are gone, the line that stays
// reads whole, and after the commit returned both are gone.
TEST(ST4FeatureKilledWriterTest, FeaturesDeletedInOneCommitAreThereWholeOrGoneTogether)
{
    TestSupport::TempDir dir("st4featdel");
    const std::string work = (dir / "work").string();
    const auto writer = [&] {
        OdmTest::ST4SweptJobC swept(work);
        swept.open();
        ODM::d_DatabaseC& database = swept.database();
        ODM::d_TransactionC transaction;
        transaction.begin();
        ODM::d_ExtentC<FeatureC> extent(&database, false);
        ODM::d_IteratorC<ODM::d_RefC<FeatureC>> iterator;
        extent.select(nullptr, nullptr, iterator, nullptr);
        // The features are collected first and deleted after the iteration, so the iterator does
        // not walk over a set that changes under it.
        std::vector<ODM::d_RefC<FeatureC>> doomed;
        for (; iterator.not_done(); iterator.advance()) {
            if (std::u16string(iterator.get_element()->getFeatureId()) != u"M") {
                doomed.push_back(iterator.get_element());
            }
        }
        for (ODM::d_RefC<FeatureC>& feature : doomed) {
            feature.delete_object();
        }
        transaction.commit();
        // From here on a killed run must show both features gone; before it both outcomes are
        // allowed.
        TestSupport::KillSweep::note(kDeletesCommitted, 1);
        database.close();
    };
    // Counts the outcomes over all runs, keyed by what was still there: "TL", "T", "L" or the
    // empty text for neither.
    std::map<std::string, int> left;
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        return OdmTest::checkSweptJob(work, run, [&](ODM::d_DatabaseC& database) {
            std::map<std::u16string, long> found;
            for (FeatureC* feature : OdmTest::selectAll<FeatureC>(database, nullptr)) {
                // Each geometry is read in full here, so the checks below work with plain counts
                // by id.
                found[feature->getFeatureId()] = geometryCount(*feature);
            }
            // count() has to come before the access with [], which would insert a missing "M" with
            // the value 0.
            EXPECT_EQ(found.count(u"M"), 1u) << "the line that stays is gone";
            EXPECT_EQ(found[u"M"], 3) << "the line that stays reads torn";
            // Likewise taken before any access by [] could add an entry for "T" or "L".
            const bool terrain = found.count(u"T") != 0;
            const bool line = found.count(u"L") != 0;
            if (terrain) {
                EXPECT_EQ(found[u"T"], 2) << "the terrain model is left half deleted";
            }
            if (line) {
                EXPECT_EQ(found[u"L"], long(kLongLineSegments)) << "the line is left half deleted";
            }
            // Either outcome is right as long as both features share it. One of them left alone
            // means that only half of the commit took effect.
            EXPECT_EQ(terrain, line) << "the commit cut in two";
            if (run.last(kDeletesCommitted) != 0) {
                EXPECT_FALSE(terrain || line) << "the delete returned";
            }
            // Entered for failing runs as well, so the line printed at the end also shows the
            // mixed outcomes.
            ++left[std::string(terrain ? "T" : "") + (line ? "L" : "")];
        });
    };
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(work)
                                                  .before([&] { makeDeletesJob(work); })
                                                  .quickOnRequest(40)
                                                  .sweep(writer, check);
    // The delete must have returned in the run handed back; without that note the stricter check
    // above might not have been reached.
    EXPECT_EQ(whole.last(kDeletesCommitted), 1);
    // An outcome that did not occur has no entry yet; [] adds it as 0. When the checks above hold,
    // both middle numbers are 0.
    std::printf("feature deletes: %zu calls; left both %d, terrain only %d, line only %d, neither %d\n",
                whole.calls.size(), left["TL"], left["T"], left["L"], left[""]);
}

}  // namespace
