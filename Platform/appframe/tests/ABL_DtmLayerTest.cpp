// The system's DTM layer: its name, and the terrain model of that name in
// the DTM job, read back from the job as stored.
#include "AblJobFixture.h"
#include "AblTerrainFeature.h"

#include "GMP_Vertex.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ABL::AppSystemInfoC;

class DtmLayerTest : public ABL::TEST::JobFixture {
protected:
    static constexpr auto c_card = AppSystemInfoC::DEVICE_CF_CARD;

    // The job "ground01" with the terrain layer "Ground" (one sloping
    // triangle) and the point layer "Marker", chosen as the DTM job.
    void SetUp() override
    {
        JobFixture::SetUp();
        ASSERT_TRUE(system().ActivateDTMJob(createJob("ground01", c_card), c_card));
        ODM::DbDatabaseC* ground = system().GetDTMJobDatabase(false);
        ASSERT_NE(ground, nullptr);
        ASSERT_NO_FATAL_FAILURE(ABL::TEST::addTerrainFeature(
            ground, u"Ground",
            {GMP::TriangleC(GMP::VertexC(0, 0, 10), GMP::VertexC(100, 0, 20), GMP::VertexC(0, 100, 30))}));
        ASSERT_NO_FATAL_FAILURE(ABL::TEST::addPointFeature(ground, u"Marker", GMP::Point3DC(5, 5, 1)));
    }
};

TEST_F(DtmLayerTest, TheLayerIsTheTerrainModelOfItsNameInTheDtmJob)
{
    EXPECT_TRUE(system().GetDTMLayerName().IsEmpty()) << "none at start";
    EXPECT_TRUE(system().GetDTMLayerFeatureRef().IsNull());

    const struct {
        const char16_t* layer;
        bool found;
    } cases[] = {{u"Ground", true}, {u"Marker", false}, {u"Nowhere", false}, {u"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layer, c.layer + std::u16string_view(c.layer).size()));
        system().SetDTMLayer(StringC(c.layer));
        EXPECT_EQ(system().GetDTMLayerName(), StringC(c.layer));
        const ODM::DbFeatureRefC feature = system().GetDTMLayerFeatureRef();
        ASSERT_EQ(!feature.IsNull(), c.found);
        if (!c.found) {
            continue;
        }
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        const auto* terrain = dynamic_cast<const GMP::TerrainModelC*>(feature->GetGeometry().Get());
        ASSERT_NE(terrain, nullptr);
        // The plane through the corners: 10 + x / 10 + y / 5.
        double height = 0.0;
        EXPECT_GE(terrain->DropPoint(GMP::Point3DC(20, 30, 0), height, false, nullptr), 0);
        EXPECT_NEAR(height, 18.0, 1e-9);
        EXPECT_LT(terrain->DropPoint(GMP::Point3DC(80, 80, 0), height, false, nullptr), 0) << "outside";
        reading.Commit();
    }
}

// The name outlives the choice of another DTM job, which is searched then;
// without a DTM job there is no layer feature; ClearJobs forgets the name.
TEST_F(DtmLayerTest, TheLayerIsLookedUpInTheDtmJobOfTheMoment)
{
    system().SetDTMLayer(StringC(u"Ground"));
    ASSERT_FALSE(system().GetDTMLayerFeatureRef().IsNull());
    ASSERT_TRUE(system().ActivateDTMJob(createJob("bare0001", c_card), c_card));
    EXPECT_EQ(system().GetDTMLayerName(), StringC(u"Ground"));
    EXPECT_TRUE(system().GetDTMLayerFeatureRef().IsNull()) << "the other job has no such layer";

    system().ClearJobs();
    EXPECT_TRUE(system().GetDTMLayerName().IsEmpty());
    system().SetDTMLayer(StringC(u"Ground"));
    EXPECT_EQ(system().GetDTMJobDatabase(false), nullptr);
    EXPECT_TRUE(system().GetDTMLayerFeatureRef().IsNull()) << "no DTM job";
}

} // namespace
