// The Stake page of the measuring screen reached by keys from the start:
// a new project on the card's road job, a stringline task on its
// centreline, F1 to the measuring screen and F6 to the Stake page. The
// antenna stands at a scripted grid position 1.3 m left of the
// centreline; with graphic guidance the whole screen is held against
// stored 320x240 images with the bull's eye turned north (orientation 0),
// to the orientation point PT17 of the data job (2) and along the road's
// tangent (7).
#include "DriveRoadJob.h"
#include "ProjectFixture.h"
#include "WYM_ConfigContainer.h"
#include "WYM_MeasController.h"
#include "WYM_RoadApplication.h"
#include "WYM_RoadConfig.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"
#include "WYM_Layer.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "GblConfigScreenFixture.h"
#include "GblSurveyScreen.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_StartApplication.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

extern "C" unsigned long Start10040(unsigned long a, unsigned long b);

namespace WymStakeScreenByKeysTests {

using namespace WYM;
using CrsT = SDI::CoordinateReferenceSystemC;

class StakeScreenByKeysTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        m_system.configurator = m_configurator.get(); // the begin screen's configuration sets
        ABL::MessageAnswersC::SetHeadless(true);
        ReleaseCurrentProject();
        TearDownRoadsPlugin();
        SetUpRoadsPlugin();
        ConfigContainerC::Instance()->SetActiveApplId(APPL_ROADS);
        ABL::InstallMenuKeys();
        // The road model's clock moves a second at each reading: its
        // throttle holds back no scripted position.
        SetTimeOfDayClock([this] { return m_clock = std::fmod(m_clock + 1.0, 86400.0); });
    }
    void TearDown() override
    {
        ConfigScreenFixture::TearDown();
        SetTimeOfDayClock({});
        m_system.configurator = nullptr;
        ReleaseCurrentProject();
        (void)WymTest::ProjectFixture::RoadJob().Close();
        *GetRoadJobContext() = RoadJobContextC();
        ConfigContainerC::Instance()->SetActiveApplId(0);
        ABL::AppSystemInfoC::Instance()->ClearJobs();
    }
    static RoadApplicationC* App() { return dynamic_cast<RoadApplicationC*>(GUI::AppMgntC::Instance()->GetActiveApp()); }

    // A grid point `id` of the measurement job, entered.
    static void StorePoint(const char16_t* id, double north, double east, double height)
    {
        ODM::DbDatabaseC* database = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
        ASSERT_NE(database, nullptr);
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        SDI::PositionC position;
        position.SetCRS(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{1}));
        position.SetCoords(SDI::CoordinatePointC(north, east, height));
        position.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{30}); // entered
        ODM::DbAbstractPointC source(id);
        ODM::DbAbstractPointRefC owner(ODM::DbAbstractPointC::CreateAbstractPoint(database, &source));
        ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(database);
        point->SetAbstractPoint(owner);
        point->SetPosition(position);
        transaction.Commit();
    }
    // The antenna at the grid position, as the receiver tells it.
    static void StandAt(MeasControllerC& measuring, double north, double east, double height)
    {
        SDI::PositionC here;
        here.SetCRS(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{1}));
        here.SetCoords(SDI::CoordinatePointC(north, east, height));
        measuring.GetSurveyModel()->SetPosition(here);
        GUI::PresentationLoopC::ProcessPending();
    }

    double m_clock = 0.0;
};

TEST_F(StakeScreenByKeysTest, TheBullsEyeInThreeOrientationsAtAScriptedPosition)
{
    WymTest::MakeRoadJob(u"ROAD A", true);
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("STAKED"));
    ASSERT_NO_FATAL_FAILURE(StorePoint(u"PT17", 2030.0, 1060.0, 100.0));
    ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
    GUI::PresentationLoopC::ProcessPending();
    Press({GUI::KEY_F2});
    Type("BRIDGE");
    Press({GUI::KEY_F1, GUI::KEY_F1});                                          // stored, then opened
    Press({'2', '1'});                                                          // stake out, stringline
    Press({GUI::KEY_F2, GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F1}); // a new task's pages
    ASSERT_EQ(RoadApplicationBaseC::ID_LAST_USED_TASKS, App()->GetActiveControllerID()) << Screen().Dump();
    // The General page: the defined chainage 45 (its third line), then the Stake page.
    Press({GUI::KEY_F1, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    Type("45");
    Press({GUI::KEY_ENTER});
    const std::string general = Screen().Dump();
    EXPECT_NE(general.find("Def. chain: 45.000 m"), std::string::npos) << general;
    // The design point of the defined chainage, as the screen's check of
    // the entry finds it on a road of one scope.
    SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod();
    SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
    const ObjectWizardModelC* task = ConfigContainerC::Instance()->GetActiveObjectWizardModel();
    ASSERT_TRUE(method != nullptr && setout != nullptr && task != nullptr && task->GetSelectedLayer() != nullptr);
    ChainageC defined(45.0, 0);
    double distance = 0.0;
    ASSERT_TRUE(task->GetSelectedLayer()->GetDistance(defined, &distance));
    defined.SetDistance(distance);
    setout->SetChainage(SV_DEF_CHAINAGE, defined);
    ASSERT_EQ(method->SetDefCoordsToDefChainage(), 0);
    Press({GUI::KEY_F6});
    auto* measuring = dynamic_cast<MeasControllerC*>(App()->ShownLeaf());
    ASSERT_NE(measuring, nullptr) << Screen().Dump();

    RoadConfigModelC* road = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    ASSERT_NE(road, nullptr);
    // The settings as the road settings screen changes them, each told.
    road->SetGuidance(3); // the bull's eye and the arrows
    road->GetSubject()->Notify(EV_GUIDANCE_CHANGED, 3);
    road->SetToPoint(StringC(u"PT17"));
    road->GetSubject()->Notify(EV_TO_POINT_CHANGED, 0);
    for (long orientation : {0L, 2L, 7L}) {
        road->SetOrientate(orientation, true);
        road->GetSubject()->Notify(EV_ORIENTATION_CHANGED, static_cast<unsigned long>(orientation));
        StandAt(*measuring, 2001.3, 1042.0, 100.12);
        const std::string name = "stake-screen-bullseye-" + std::to_string(orientation);
        ASSERT_NO_FATAL_FAILURE(ScreenTest::ExpectScreenLikeGolden(
            TestSupport::sourcePath("Applications/Common/Roads/tests/data/" + name + ".bmp.gz"), name))
            << Screen().Dump();
    }
}

} // namespace WymStakeScreenByKeysTests
