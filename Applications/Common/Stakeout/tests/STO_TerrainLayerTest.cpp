// The terrain model of the system's DTM layer in the running stake-out: a
// real DTM job beside the stake job holds the layer "Ground" (one sloping
// triangle, about 600 m across, around the place the screens' tests stand)
// and the point layer "Marker". The design heights the stake-out takes are
// held against the plane through the triangle's corners, computed here.
#include "StoStakeScreen.h"

#include "STO_DbStakeOutApplSettingsAccessor.h"
#include "STO_GPS_StakePageDialog.h"

#include "AblTerrainFeature.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbVariant.h"
#include "GBL_MeasResults.h"
#include "GMP_Vertex.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_GridConverter.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Timer.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace StoTerrainLayerTests {

namespace SG = STO::GPS;
using CrsT = SDI::CoordinateReferenceSystemC;

class TerrainLayerTest : public STO::TEST::StakeScreenFixture {
protected:
    // The stake job with `points`, and the DTM job "ground01" (job name
    // "Ground job") with both layers, chosen as the system's DTM job.
    void MakeJobs(const std::vector<STO::TEST::StakeDesignT>& points)
    {
        ASSERT_NO_FATAL_FAILURE(MakeJob(points));
        auto& system = *ABL::AppSystemInfoC::Instance();
        const auto card = ABL::AppSystemInfoC::DEVICE_CF_CARD;
        ASSERT_TRUE(system.ActivateDTMJob(ABL::TEST::JobFixture::createJob("ground01", card, u"Ground job"), card));
        ODM::DbDatabaseC* ground = system.GetDTMJobDatabase(false);
        ASSERT_NE(ground, nullptr);
        // The grid the stake-out lays at its first position, the origin.
        ABL::GridConverterC grid;
        SDI::PositionC origin = STO::TEST::stakeWgs(0.0, 0.0, 0.0);
        ASSERT_TRUE(grid.Initialize(origin));
        ASSERT_TRUE(grid.Convert(origin));
        const double n0 = origin.GetCoords().GetOrd1(), e0 = origin.GetCoords().GetOrd2();
        m_corners = {{{e0 - 300.0, n0 - 300.0, 480.0}, {e0 + 300.0, n0 - 300.0, 486.0}, {e0, n0 + 300.0, 495.0}}};
        std::vector<GMP::TriangleC> triangles;
        triangles.emplace_back(GMP::VertexC(m_corners[0][0], m_corners[0][1], m_corners[0][2]),
                               GMP::VertexC(m_corners[1][0], m_corners[1][1], m_corners[1][2]),
                               GMP::VertexC(m_corners[2][0], m_corners[2][1], m_corners[2][2]));
        ASSERT_NO_FATAL_FAILURE(ABL::TEST::addTerrainFeature(ground, u"Ground", triangles));
        ASSERT_NO_FATAL_FAILURE(ABL::TEST::addPointFeature(ground, u"Marker", GMP::Point3DC(e0, n0, 500.0)));
    }

    // Controller 1001 with DTM use `use`, the system's layer `layer`.
    SG::StakeoutControllerC* OpenOnLayer(const char16_t* layer, long use)
    {
        ABL::AppSystemInfoC::Instance()->SetDTMLayer(StringC(layer));
        auto* controller = dynamic_cast<SG::StakeoutControllerC*>(
            ABL::ControllerFactoryContainerC::Instance()->CreateController(SG::StakeoutControllerC::CONTROLLER_ID));
        EXPECT_NE(controller, nullptr);
        if (controller != nullptr) {
            controller->GetModel()->SetValue("DtmUse", use);
            OpenScreen(controller);
        }
        return controller;
    }

    // The height of the plane through the corners at grid `north`, `east`
    // (Cramer's rule on the two edge vectors).
    double Surface(double north, double east) const
    {
        const auto& [a, b, c] = m_corners;
        const double ux = b[0] - a[0], uy = b[1] - a[1], uz = b[2] - a[2];
        const double vx = c[0] - a[0], vy = c[1] - a[1], vz = c[2] - a[2];
        const double det = ux * vy - uy * vx;
        const double s = ((east - a[0]) * vy - (north - a[1]) * vx) / det;
        const double t = (ux * (north - a[1]) - uy * (east - a[0])) / det;
        return a[2] + s * uz + t * vz;
    }
    // The surface under a place of the screens' tests, in the controller's grid.
    double SurfaceAt(SG::StakeoutControllerC& controller, double north, double east)
    {
        SDI::PositionC at = STO::TEST::stakeWgs(north, east, 0.0);
        EXPECT_TRUE(controller.GetGridConverter()->Convert(at));
        return Surface(at.GetCoords().GetOrd1(), at.GetCoords().GetOrd2());
    }

    std::array<std::array<double, 3>, 3> m_corners{};
};

// Terrain only: the design height is the surface under the antenna wherever
// it stands on the model; leaving the model starts the message at once. The
// settings record names the DTM job and the layer.
TEST_F(TerrainLayerTest, TerrainOnlyTakesTheLayersSurfaceUnderTheAntenna)
{
    ASSERT_NO_FATAL_FAILURE(MakeJobs({}));
    SG::StakeoutControllerC* controller = OpenOnLayer(u"Ground", 1);
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->GetModel()->GetTerrainModel()) << "the layer's terrain model";
    const SG::StakeoutModelC& model = *controller->GetModel();
    const struct {
        double north, east;
    } places[] = {{0.0, 0.0}, {40.0, -25.0}, {-120.0, 90.0}};
    for (const auto& place : places) {
        SCOPED_TRACE(std::to_string(place.north) + " N " + std::to_string(place.east) + " E");
        StandAt(*controller, place.north, place.east, 3.0);
        ASSERT_EQ(model.GetStakePos().GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{4}) << "height only";
        EXPECT_NEAR(model.GetStakePos().GetCoords().GetOrd3(), SurfaceAt(*controller, place.north, place.east), 1e-6);
    }
    GUI::DesktopC& desktop = *GUI::DesktopC::Instance();
    desktop.MessageClear();
    StandAt(*controller, 400.0, 0.0, 3.0);
    GUI::PresentationLoopC::AdvanceTime(GUI::TimerC::lMS_PER_TICK);
    EXPECT_EQ(ScreenTest::Utf8(desktop.GetMessage().View()), "Outside the terrain model: no design height");
    EXPECT_EQ(model.GetStakePos().GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{0});

    const ODM::DbApplicationRefC application = controller->GetMeasResults()->GetApplication();
    ASSERT_FALSE(application.IsNull());
    ABL::TransactionManagerC reading;
    reading.Begin(false, true);
    STO::DbStakeOutApplSettingsAccessorC settings;
    settings.AttachApplSettings(application.Ptr());
    ODM::DbVariantC value;
    ASSERT_TRUE(settings.GetVariant("_DTM_LayerName", value));
    EXPECT_EQ(std::u16string(value.GetWStringVal(nullptr)), u"Ground");
    ASSERT_TRUE(settings.GetVariant("_DTM_JobName", value));
    EXPECT_EQ(std::u16string(value.GetWStringVal(nullptr)), u"Ground job");
    reading.Commit();
}

// Design points with terrain heights: the chosen design point takes the
// surface under it as its height, not its own.
TEST_F(TerrainLayerTest, DesignPointsTakeTheLayersSurfaceUnderThem)
{
    ASSERT_NO_FATAL_FAILURE(MakeJobs({{u"D1", 12.0, 5.0, 1.25}, {u"D2", -60.0, 30.0, 0.0}}));
    SG::StakeoutControllerC* controller = OpenOnLayer(u"Ground", 2);
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->GetModel()->GetTerrainModel());
    EXPECT_FALSE(controller->IsNoneDtmJob());
    SG::StakePageDialogC* page = controller->GetStakeDlgPage();
    ASSERT_NE(page, nullptr);
    StandAt(*controller, 0.0, 0.0, 3.0); // lays the grid; the design point is read again in it
    const SG::StakeoutModelC& model = *controller->GetModel();
    const struct {
        const char16_t* id;
        double north, east;
    } designs[] = {{u"D1", 12.0, 5.0}, {u"D2", -60.0, 30.0}};
    for (const auto& design : designs) {
        SCOPED_TRACE(ScreenTest::Utf8(std::u16string(design.id)));
        ASSERT_TRUE(page->SelectPointId(StringC(design.id), false));
        StandAt(*controller, 0.0, 0.0, 3.0);
        EXPECT_EQ(model.GetStakePos().GetCRS().GetHeightKind(), CrsT::HeightKindT{2});
        EXPECT_NEAR(model.GetStakePos().GetCoords().GetOrd3(), SurfaceAt(*controller, design.north, design.east), 1e-6);
        EXPECT_FALSE(controller->GetOutOfDtm());
    }
}

// No layer named, a layer that is no terrain model, a layer the DTM job
// does not hold: the stake-out runs without a terrain model, no height is
// found and no message repeats.
TEST_F(TerrainLayerTest, WithoutATerrainLayerTheModelHasNone)
{
    ASSERT_NO_FATAL_FAILURE(MakeJobs({}));
    for (const char16_t* layer : {u"", u"Marker", u"Nowhere"}) {
        SCOPED_TRACE(ScreenTest::Utf8(std::u16string(layer)));
        SG::StakeoutControllerC* controller = OpenOnLayer(layer, 1);
        ASSERT_NE(controller, nullptr);
        EXPECT_FALSE(controller->GetModel()->GetTerrainModel());
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 1) << "the DTM job is there: it stays";
        GUI::DesktopC::Instance()->MessageClear();
        StandAt(*controller, 0.0, 0.0, 3.0);
        GUI::PresentationLoopC::AdvanceTime(GUI::TimerC::lMS_PER_TICK);
        EXPECT_EQ(controller->GetModel()->GetStakePos().GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{0});
        EXPECT_EQ(ScreenTest::Utf8(GUI::DesktopC::Instance()->GetMessage().View()), "");
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace StoTerrainLayerTests
