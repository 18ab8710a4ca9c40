// The ambiguity-initialisation menu on a headless screen, under a screen
// that reads its choice when it closes, over a real measurement job: moving
// and static close at once, the known point comes from the job's point list
// as WGS84 ellipsoidal coordinates (checked against PROJ), a cancelled point
// selection leaves the menu, SHIFT F6 quits.
#include "GBL_InitMenuPanel.h"

#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/tests/AblPointStore.h"
#include "appframe/tests/AblSurveyJobFixture.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <memory>

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;

// The screen the menu is a sub-screen of: it keeps what the menu chose
// when the menu closed.
class MenuHostC : public GUI::ControllerC {
public:
    static constexpr long MENU_ID = 2;

    void OnActiveControllerClosed(long id, long code) override
    {
        auto* menu = static_cast<GBL::InitMenuPanelControllerC*>(GetController(id));
        closedWith = code;
        mode = menu->GetInitMode();
        position = menu->GetInitPosition();
        pointId = menu->GetInitPointID();
        uniqueId = menu->GetUniqueID();
        (void)DestroyController(id); // the menu that closed
    }

    long closedWith = 0;
    long mode = 0;
    SDI::PositionC position;
    StringC pointId;
    unsigned long uniqueId = 0;
};

class GblInitMenuPanelTest : public ABL::TEST::SurveyJobFixture {
protected:
    void SetUp() override
    {
        ABL::TEST::SurveyJobFixture::SetUp();
        system().SetMeasJob(m_info, ABL::AppSystemInfoC::DEVICE_CF_CARD);
        GUI::PresentationLoopC::Bind(GUI::PresentationLoopC::ClockT::Manual);
        GUI::DesktopC::Instance()->Reset();
        m_host = new MenuHostC;
        auto* app = new GUI::SingleControllerAppC;
        ASSERT_TRUE(app->SetController(m_host));
        ASSERT_TRUE(m_host->AddController(MenuHostC::MENU_ID, new GBL::InitMenuPanelControllerC, false));
        ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        ASSERT_TRUE(m_host->SetActiveController(MenuHostC::MENU_ID, true));
        GUI::PresentationLoopC::ProcessPending();
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GUI::PresentationLoopC::Unbind();
        GUI::DesktopC::Instance()->Reset();
        ABL::TEST::SurveyJobFixture::TearDown();
    }
    static void Press(std::initializer_list<uint16_t> keys)
    {
        for (uint16_t key : keys) {
            GUI::PresentationLoopC::PostKey(key);
        }
        GUI::PresentationLoopC::ProcessPending();
    }
    bool MenuOpen() const { return m_host->GetController(MenuHostC::MENU_ID) != nullptr; }

    MenuHostC* m_host = nullptr;
};

TEST_F(GblInitMenuPanelTest, MovingAndStaticCloseAtOnce)
{
    EXPECT_EQ(ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().title), "Initialisation");
    Press({'2'});
    EXPECT_FALSE(MenuOpen());
    EXPECT_EQ(m_host->closedWith, GUI::EC_KEY_CONT);
    EXPECT_EQ(m_host->mode, GBL::SurveyInitMenuC::IM_Static);
    EXPECT_TRUE(m_host->pointId.IsEmpty());
}

TEST_F(GblInitMenuPanelTest, ContinueTakesTheSelectedItem)
{
    Press({GUI::KEY_F1});
    EXPECT_EQ(m_host->closedWith, GUI::EC_KEY_CONT);
    EXPECT_EQ(m_host->mode, GBL::SurveyInitMenuC::IM_Moving) << "the first item is selected";
}

TEST_F(GblInitMenuPanelTest, ShiftF6Quits)
{
    Press({GUI::KEY_F12});
    EXPECT_FALSE(MenuOpen());
    EXPECT_EQ(m_host->closedWith, GUI::EC_KEY_QUIT);
}

TEST_F(GblInitMenuPanelTest, AKnownPointComesFromTheJobAsWgs84Ellipsoidal)
{
    // Peer: echo 4201234.567 1002345.678 4703456.789 |
    //   cs2cs +proj=geocent +datum=WGS84 +to +proj=longlat +datum=WGS84, here through PROJ's API.
    const double x = 4201234.567, y = 1002345.678, z = 4703456.789;
    SDI::PositionC cartesian;
    cartesian.SetCRS(CrsT(CrsT::CoordSystemKindT{1}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1}));
    cartesian.SetCoords(SDI::CoordinatePointC(x, y, z));
    const unsigned long uniqueId = ABL::TEST::storeMeasurement(m_database, u"BASE1", cartesian, 1.0);

    // A cancelled selection leaves the menu and reads nothing.
    Press({'3'});
    ASSERT_TRUE(MenuOpen());
    EXPECT_NE(m_host->GetController(MenuHostC::MENU_ID)->GetController(1), nullptr) << "the point selection";
    Press({GUI::KEY_ESC});
    ASSERT_TRUE(MenuOpen());
    EXPECT_EQ(ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().title), "Initialisation");

    Press({'3', GUI::KEY_F1});
    ASSERT_FALSE(MenuOpen());
    EXPECT_EQ(m_host->closedWith, GUI::EC_KEY_CONT);
    EXPECT_EQ(m_host->mode, GBL::SurveyInitMenuC::IM_KnownPoint);
    EXPECT_EQ(ScreenTest::Utf8(m_host->pointId.View()), "BASE1");
    EXPECT_EQ(m_host->uniqueId, uniqueId);

    std::unique_ptr<PJ, PJ* (*)(PJ*)> pj(proj_create(PJ_DEFAULT_CTX, "+proj=cart +ellps=WGS84"), proj_destroy);
    ASSERT_NE(pj, nullptr);
    const PJ_COORD peer = proj_trans(pj.get(), PJ_INV, proj_coord(x, y, z, 0));
    EXPECT_EQ(m_host->position.GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{2});
    const SDI::CoordinatePointC got = m_host->position.GetCoords();
    EXPECT_NEAR(got.GetOrd1(), peer.lpz.phi, 1e-10) << "latitude";
    EXPECT_NEAR(got.GetOrd2(), peer.lpz.lam, 1e-10) << "longitude";
    EXPECT_NEAR(got.GetOrd3(), peer.lpz.z, 1e-4) << "ellipsoidal height";
}

} // namespace
