// The survey screen (controller 114) of a reference receiver on the running
// firmware, over a real job: the reference survey page shows the point and
// the occupation's lines read only, and F1 ends the reference survey: the
// occupation stops, the screen closes with code 3 and archive 314 says that
// no reference survey runs.
#include "GBL_SurveyController.h"
#include "GBL_SurveySetupRefPanel.h"
#include "LinkFirmwareFixture.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/tests/AblJobFixture.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using GBL::SurveyControllerC;

class GblSurveyRefPageTest : public GBL::TEST::LinkFirmwareTest {
protected:
    void SetUp() override
    {
        LinkFirmwareTest::SetUp();
        ABL::MessageAnswersC::SetHeadless(true);
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        LinkFirmwareTest::TearDown();
    }
    // Whether archive 314 says a reference survey runs; false when it does
    // not load.
    static bool ReferenceSurveyRuns()
    {
        CPI::SystemArchiveC archive(0, SurveyControllerC::ARCHIVE_REFERENCE_SURVEY);
        bool running = false;
        if (archive.Load()) {
            archive >> running;
        }
        return running;
    }
};

TEST_F(GblSurveyRefPageTest, TheReferencePageShowsThePointAndF1EndsTheReferenceSurvey)
{
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::referenceOnLinkPort());
    const ODM::DbDatabaseInfoC info =
        ABL::TEST::JobFixture::createJob("BASE", ABL::AppSystemInfoC::DEVICE_CF_CARD, u"Base camp");
    ASSERT_TRUE(ABL::AppSystemInfoC::Instance()->ActivateMeasJob(info, ABL::AppSystemInfoC::DEVICE_CF_CARD));
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    ASSERT_NE(database, nullptr);
    const SDI::PositionC at = ABL::TEST::measuredAt(0.8, 0.12, 410.0);
    const unsigned long uniqueId = ABL::TEST::storeMeasurement(database, u"REF1", at, 1.0);

    // The point the set-up panel chose, in the screen's model before the
    // screen opens.
    auto* screen = dynamic_cast<SurveyControllerC*>(
        ABL::ControllerFactoryContainerC::Instance()->CreateController(SurveyControllerC::ID));
    ASSERT_NE(screen, nullptr);
    GBL::SurveyModelC& model = *screen->GetModel();
    model.SetPointId(u"REF1", true);
    model.SetPosition(at);
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        model.SetPointRef(ABL::TEST::pointOf(database, uniqueId));
    }
    auto* app = new GUI::SingleControllerAppC;
    app->SetApplicationNumber(static_cast<long>(SurveyControllerC::APPL_SURVEY));
    ASSERT_TRUE(app->SetController(screen));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(screen->GetSurveyState(), GBL::SS_Occupying) << "the reference occupation runs";
    EXPECT_NE(dynamic_cast<GBL::SurveyRefDlgC*>(screen->GetDialog(SurveyControllerC::DLG_SURVEY)), nullptr);
    EXPECT_TRUE(ReferenceSurveyRuns());

    // The page's lines as the screen shows them, every label whole (empty
    // lines leave no text; the static observations show only while raw
    // data is logged).
    const std::vector<std::u16string> golden = {
        u"Point ID       : REF1",
        u"Antenna height : 0.000 m",
        u"Start time     : 00:00:00",
        u"GDOP           :",
    };
    EXPECT_EQ(GUI::DesktopC::Instance()->GetScreenText().lines, golden);
    EXPECT_EQ(GUI::DesktopC::Instance()->GetScreenText().title, u"Job: Base camp") << "the job's name";
    const auto key = [&](GUI::FncKeys index) {
        const FKDef* definition = screen->GetFunctionKey(index);
        return definition != nullptr ? definition->usTok : FKDef::NO_KEY;
    };
    EXPECT_EQ(key(GUI::FK_F1), SurveyControllerC::TOK_STOP);
    EXPECT_EQ(key(GUI::FK_F5), FKDef::NO_KEY);
    EXPECT_EQ(key(GUI::FK_SHF6), SurveyControllerC::TOK_QUIT);

    // Every line is read only: the cursor keys find nothing to edit.
    GUI::PresentationLoopC::PostKey(GUI::KEY_CURSOR_DOWN);
    GUI::PresentationLoopC::PostKey('7');
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(std::u16string(model.GetPointId().c_str()), u"REF1");

    GUI::PresentationLoopC::PostKey(GUI::KEY_F1);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "the screen closed";
    EXPECT_FALSE(ReferenceSurveyRuns());
}

} // namespace
