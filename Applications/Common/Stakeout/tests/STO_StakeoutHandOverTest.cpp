// What an opener of controller 1001 hands over before it is shown: hidden
// keys (never F6 or SHIFT F1), a display mask, the terrain-model use (with
// use 1 and no terrain job the stake-out says 5204 and closes), and the
// near-point beep's distance.
#include "StoStakeScreen.h"

#include "STO_DbStakeOutApplSettingsAccessor.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbVariant.h"
#include "GBL_MeasResults.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace StoHandOverTests {

namespace SG = STO::GPS;

class StakeoutHandOverTest : public STO::TEST::StakeScreenFixture {
protected:
    // Controller 1001 made by id, given `values` before it is shown.
    SG::StakeoutControllerC* OpenWith(const std::function<void(SG::StakeoutModelC&)>& values)
    {
        auto* controller = dynamic_cast<SG::StakeoutControllerC*>(
            ABL::ControllerFactoryContainerC::Instance()->CreateController(SG::StakeoutControllerC::CONTROLLER_ID));
        EXPECT_NE(controller, nullptr);
        if (controller != nullptr) {
            values(*controller->GetModel());
            OpenScreen(controller);
        }
        return controller;
    }
};

TEST_F(StakeoutHandOverTest, HiddenKeysStayHidden)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({{u"D1", 5.0, 5.0, 0.0}}));
    SG::StakeoutControllerC* controller = OpenWith([](SG::StakeoutModelC& model) {
        model.SetValue("HideFK5", true);
        model.SetValue("HideFK2", true);
        model.SetValue("HideSHFK4", true);
        model.SetValue("HideFK1", false); // held but false: shown
    });
    ASSERT_NE(controller, nullptr);
    const GUI::ScreenTextT screen = Screen();
    EXPECT_EQ(screen.keys[0], u"OCUPY");
    EXPECT_EQ(screen.keys[1], u"") << "F2 hidden";
    EXPECT_EQ(screen.keys[2], u"TURN");
    EXPECT_EQ(screen.keys[4], u"") << "F5 hidden: no survey screen from this stake-out";
    const FKDef* shiftF4 = controller->GetFunctionKey(GUI::FK_SHF4);
    EXPECT_TRUE(shiftF4 == nullptr || !shiftF4->IsDefined());
    // The state keys are set again on every change of state: still hidden.
    controller->UpdateDisplay(GBL::SS_Occupying);
    EXPECT_EQ(Screen().keys[4], u"");
    EXPECT_EQ(Screen().keys[0], u"STOP");

    // F6 and SHIFT F1 take no hiding: the names built for them are not read.
    controller->GetModel()->SetValue("HideFK6", true);
    controller->SetFunctionKey(GUI::FK_F6, FKDef(0, 7031));
    EXPECT_TRUE(controller->GetFunctionKey(GUI::FK_F6)->IsDefined());
}

TEST_F(StakeoutHandOverTest, F1AndF4TextsOfTheOpener)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({{u"D1", 5.0, 5.0, 0.0}}));
    SG::StakeoutControllerC* controller = OpenWith([](SG::StakeoutModelC& model) {
        model.SetValue("F1Cont", true);
        model.SetValue("F4Posit", true);
    });
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(Screen().keys[0], u"CONT");
    controller->SetFunctionKey(GUI::FK_F4, FKDef(10005, 99, 0, nullptr));
    EXPECT_EQ(Screen().keys[3], u"POSIT");
    EXPECT_TRUE(controller->GetFunctionKey(GUI::FK_F4)->IsEnabled());
}

TEST_F(StakeoutHandOverTest, DisplayMaskAndTerrainUse)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({{u"D1", 5.0, 5.0, 0.0}}));
    SG::StakeoutControllerC* controller = OpenWith([](SG::StakeoutModelC& model) {
        model.SetString("DspMask", StringC(u"Mask 2"));
        model.SetValue("DtmUse", 2L);
    });
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->GetModel()->GetConfigModel()->GetDisplayMask(), StringC(u"Mask 2"));
    EXPECT_EQ(controller->GetModel()->GetConfigModel()->GetDtmUse(), STO::DTM_WITH_POINTS);
    EXPECT_TRUE(controller->IsNoneDtmJob()) << "no terrain job: design points without terrain heights";
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 1) << "it stays open";
}

TEST_F(StakeoutHandOverTest, TerrainOnlyWithoutTerrainJobCloses)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({}));
    SG::StakeoutControllerC* controller =
        OpenWith([](SG::StakeoutModelC& model) { model.SetValue("DtmUse", 1L); });
    ASSERT_NE(controller, nullptr);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_TRUE(Shows("Message 5204: No DTM job available")) << ::testing::PrintToString(Messages());
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 0) << "closed with back";
}

// The near-point beep sounds within the beep distance, the distance itself
// included; not without a plane difference.
TEST_F(StakeoutHandOverTest, NearPointIncludesTheBeepDistance)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({{u"D1", 5.0, 5.0, 0.0}}));
    SG::StakeoutControllerC* controller = OpenWith([](SG::StakeoutModelC&) {});
    ASSERT_NE(controller, nullptr);
    SG::StakeoutModelC& model = *controller->GetModel();
    model.GetConfigModel()->SetBeepDist(0.5);
    struct CaseT {
        STO::ValueC north;
        STO::ValueC east;
        bool near;
    };
    const CaseT cases[] = {
        {STO::ValueC::Of(0.3), STO::ValueC::Of(0.4), true},   // exactly 0.5
        {STO::ValueC::Of(0.3), STO::ValueC::Of(0.41), false},
        {STO::ValueC::Of(-0.1), STO::ValueC::Of(0.0), true},
        {STO::ValueC(), STO::ValueC::Of(0.0), false},
    };
    for (const CaseT& c : cases) {
        model.SetDeltaNorthing(c.north);
        model.SetDeltaEasting(c.east);
        EXPECT_EQ(controller->IsNearPoint(), c.near) << c.north.GetValue() << ", " << c.east.GetValue();
    }
}

} // namespace StoHandOverTests

namespace StoHandOverTests {

// At activation the measurement job gets the stake-out's application
// record, which the points stored name, with its settings record.
TEST_F(StakeoutHandOverTest, ActivationMakesTheApplicationRecord)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({{u"D1", 5.0, 5.0, 0.0}}));
    SG::StakeoutControllerC* controller = OpenWith([](SG::StakeoutModelC&) {});
    ASSERT_NE(controller, nullptr);
    const ODM::DbApplicationRefC application = controller->GetMeasResults()->GetApplication();
    ASSERT_FALSE(application.IsNull());
    ABL::TransactionManagerC reading;
    reading.Begin(false, true);
    EXPECT_EQ(std::u16string(application->GetApplId()), u"ApplStakeout");
    EXPECT_EQ(application->GetApplType(), 10005u);
    EXPECT_EQ(static_cast<long>(application->GetApplDomainKind()), 3);
    STO::DbStakeOutApplSettingsAccessorC settings;
    settings.AttachApplSettings(application.Ptr());
    ODM::DbVariantC jobName;
    EXPECT_TRUE(settings.GetVariant("_DTM_JobName", jobName)) << "the settings record is there";
    reading.Commit();
}

} // namespace StoHandOverTests
