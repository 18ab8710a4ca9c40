// The Stake page of the measuring screen reached by keys from the start:
// a new project on the card's road job, a stringline task on its
// centreline, F1 to the measuring screen, the defined chainage 45 typed on
// the General page and F6 to the Stake page. The antenna stands at a
// scripted grid position 1.3 m left of the centreline, 3 m before the
// design point; with graphic guidance the whole screen is held against
// stored 320x240 images with the bull's eye turned north (orientation 0),
// to the orientation point PT17 of the data job (2) and along the road's
// tangent (7).
#include "RoadsKeyFixture.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadFunctions.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace WymStakeScreenByKeysTests {

using namespace WYM;
using CrsT = SDI::CoordinateReferenceSystemC;

class StakeScreenByKeysTest : public WymTest::RoadsKeyFixture {
protected:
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
    // The antenna at the grid position, as the receiver tells it a second
    // after the last one.
    static void StandAt(MeasControllerC& measuring, double north, double east, double height)
    {
        GUI::PresentationLoopC::AdvanceTime(1000);
        SDI::PositionC here;
        here.SetCRS(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{1}));
        here.SetCoords(SDI::CoordinatePointC(north, east, height));
        measuring.GetSurveyModel()->SetPosition(here);
        GUI::PresentationLoopC::ProcessPending();
    }

};

TEST_F(StakeScreenByKeysTest, TheBullsEyeInThreeOrientationsAtAScriptedPosition)
{
    MeasControllerC* measuring = OpenMeasuringScreen();
    ASSERT_NE(measuring, nullptr);
    ASSERT_NO_FATAL_FAILURE(StorePoint(u"PT17", 2030.0, 1060.0, 100.0));
    // The General page: the defined chainage 45 on its third line.
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    Type("45");
    Press({GUI::KEY_ENTER});
    EXPECT_NE(Shown().find("Def. chainage      : 45.000 m"), std::string::npos) << Shown();
    Press({GUI::KEY_F6});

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
            << Shown();
    }
}

} // namespace WymStakeScreenByKeysTests
