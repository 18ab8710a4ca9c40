// Ids read by reference from a real job: a feature's id and a copy of it, a
// point's id and whether it is usable; null references and a point gone
// from the job. Heights from a terrain model of one triangle, against numpy.
#include "REF_Util.h"

#include "StoRefLineJob.h"

#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbFeatureIterator.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "GMP_DataFile.h"
#include "GMP_TerrainModel.h"
#include "GMP_Triangle.h"
#include "GMP_Vertex.h"
#include "TestSupport.h"
#include "appframe/ABL_TransactionManager.h"

#include <gtest/gtest.h>

#include <memory>

namespace RefUtilTests {

// Adds a lookup by feature name to the job fixture, so that a test can make a feature with
// addFeature and then get the database reference the REF functions take.
class RefUtilTest : public StoRefLine::JobFixture {
protected:
    // The reference of the feature named `name`; null when the job has none.
    ODM::DbFeatureRefC FeatureRef(const char16_t* name)
    {
        // The search runs inside one transaction, and both ways out commit it: on a match before
        // the return, and after the loop when no name fits.
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ODM::DbFeatureIteratorC all;
        ODM::DbFeatureExtentC(m_database, true).Select(nullptr, nullptr, all, nullptr);
        ODM::DbFeatureRefC element;
        while (all.Next(element)) {
            // `name` is a bare pointer, so the id is wrapped in a std::u16string to compare
            // characters and not addresses. The first match ends the search.
            if (std::u16string(element->GetFeatureId()) == name) {
                transaction.Commit();
                return element;
            }
        }
        transaction.Commit();
        return {};
    }
};

TEST_F(RefUtilTest, FeatureIdAndCopy)
{
    // Two features with different types, so that a lookup or copy that took the wrong one would
    // show in the id and in the type.
    addFeature(u"Kerb", 4);
    addFeature(u"Bend", 5);
    const ODM::DbFeatureRefC bend = FeatureRef(u"Bend");
    ASSERT_FALSE(bend.IsNull());
    EXPECT_EQ(REF::GetFeatureIdText(bend), StringC(u"Bend"));
    EXPECT_TRUE(REF::GetFeatureIdText(ODM::DbFeatureRefC()).IsEmpty());

    // The caller owns the copy, hence the unique_ptr; a null reference gives a null pointer,
    // checked below.
    const std::unique_ptr<ODM::DbFeatureC> copy = REF::GetFeatureOfRef(FeatureRef(u"Kerb"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy->GetFeatureId()), u"Kerb");
    EXPECT_EQ(copy->GetFeatureType(), 4);
    EXPECT_EQ(REF::GetFeatureOfRef(ODM::DbRefAnyC()), nullptr);
}

TEST_F(RefUtilTest, PointIdAndUsability)
{
    // gridAt takes north before east: S1 lies at N 2000, E 1000.
    const ODM::DbTechnicalPointRefC start = addPoint(u"S1", StoRefLine::gridAt(2000.0, 1000.0, 100.0));
    const ODM::DbTechnicalPointRefC gone = addPoint(u"G1", StoRefLine::gridAt(2010.0, 1000.0, 100.0));
    StringC id(u"old");
    EXPECT_TRUE(REF::GetPointIdOfTechPoint(id, start));
    EXPECT_EQ(id, StringC(u"S1"));

    // `id` still holds "S1" here, so finding it empty proves that a refused call clears it too.
    EXPECT_FALSE(REF::GetPointIdOfTechPoint(id, ODM::DbTechnicalPointRefC()));
    EXPECT_TRUE(id.IsEmpty()) << "emptied first";

    {
        // `gone` was taken before the deletion, so it is not null but refers to a deleted point, a
        // different case from the null reference above.
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        point(u"G1").DeleteObject();
        transaction.Commit();
    }
    id = StringC(u"old");
    EXPECT_FALSE(REF::GetPointIdOfTechPoint(id, gone));
    EXPECT_TRUE(id.IsEmpty()) << "a point gone from the job has no id";
}

// The surface of one triangle; numpy 1.24.2: a, b, c = np.linalg.solve(
// [[1990, 4990, 1], [2030, 4995, 1], [2000, 5030, 1]], [95, 97.5, 99]),
// height = a*E + b*N + c. Outside it, and without a model, no height.
TEST_F(RefUtilTest, HeightsFromATerrainModelOfOneTriangle)
{
    // Declared in the order directory, file, terrain and destroyed in reverse, so the model is let
    // go before the file it points to, and the file before its directory.
    TestSupport::TempDir dir("ref-terrain");
    GMP::DataFileC file((dir / "terrain.gdf").string().c_str());
    ASSERT_EQ(GMP::S_OK, file.Create(nullptr));
    GMP::RefCountPtrC<GMP::TerrainModelC> terrain(new GMP::TerrainModelC(&file));
    ASSERT_EQ(GMP::S_OK, terrain->AddTriangle(GMP::TriangleC(GMP::VertexC(1990, 4990, 95.0),
                                                             GMP::VertexC(2030, 4995, 97.5),
                                                             GMP::VertexC(2000, 5030, 99.0))));
    struct CaseT {
        double east, north;
        bool inside;
        double height;
    };
    // The plane rises by 80/1550 per metre east and 135/1550 per metre north. At E 2000, N 5000,
    // ten metres each way from the first vertex, that is 95 + 0.5161 + 0.8710 = 96.3871. The last
    // case lies south of all three vertices.
    const CaseT cases[] = {
        {2000.0, 5000.0, true, 96.3870967741936},
        {2010.0, 5010.0, true, 97.77419354838713},
        {2015.0, 4998.0, true, 96.98709677419362},
        {2000.0, 4900.0, false, 0.0},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(testing::Message() << "E " << c.east << " N " << c.north);
        // The start height of 50 is no expected result, so a height left untouched fails in either
        // case; outside the triangle it must become 0.
        SDI::PositionC position = StoRefLine::gridAt(c.north, c.east, 50.0);
        EXPECT_EQ(REF::DropPositionOnDtm(terrain, position), c.inside);
        EXPECT_NEAR(position.GetCoords().GetOrd3(), c.height, 1e-9);
        EXPECT_EQ(int(position.GetCRS().GetHeightKind()), c.inside ? 2 : 0);
        EXPECT_EQ(position.GetCoords().GetOrd1(), c.north) << "the plan coordinates stay";
    }
    // The same place as the first case, inside the triangle, so only the null model can cause the
    // refusal.
    SDI::PositionC position = StoRefLine::gridAt(5000.0, 2000.0, 50.0);
    EXPECT_FALSE(REF::DropPositionOnDtm(GMP::RefCountPtrC<GMP::TerrainModelC>(), position));
    EXPECT_EQ(position.GetCoords().GetOrd3(), 0.0);
    EXPECT_EQ(int(position.GetCRS().GetHeightKind()), 0);
}

} // namespace RefUtilTests
