// Automatic point ids of the survey screen (controller 114) on the running
// firmware: a screen opened without a point id takes the next id of the
// survey points' current template, each stored point takes the id shown
// (or the one typed over it) and the screen then shows the id after it; a
// screen opened with an id keeps the ids to the user. Read back through a
// fresh connection.
#include "GblMeasuringFirmwareFixture.h"
#include "GblSurveyScreen.h"

#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdGeneratorCollection.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using GBL::SurveyControllerC;

class GblSurveyPointIdTest : public GBL::TEST::MeasuringFirmwareTest {
protected:
    void TearDown() override
    {
        GBL::TEST::closeSurveyScreensAndJobs();
        GBL::TEST::MeasuringFirmwareTest::TearDown();
    }

    // Survey points' ids run on from `text`.
    static void UseSurveyPointTemplate(const char16_t* text)
    {
        CCF::CommonConfiguratorC* configurator = CMN::CommonSystemAccessorC::getCommonConfigurator();
        ASSERT_NE(configurator, nullptr);
        CCF::IDG::IdGeneratorCollectionC& templates = *configurator->getIdGeneratorCollection();
        const long handle = templates.CreateNew(text, CPI::ID_INC_NUMERIC, 1, CPI::ID_MODE_RUNNING, 0);
        ASSERT_GT(handle, 2);
        ASSERT_EQ(templates.SetCurrent(handle, CPI::ID_CAT_SURVEY_POINTS), CPI::RC_OK);
        GUI::PresentationLoopC::ProcessPending();
    }
    // A measured point waiting in SS_Stopped, its id left as shown.
    static void StopWithMeasuredPoint(SurveyControllerC& screen, double height)
    {
        GBL::SurveyModelC& model = *screen.GetModel();
        model.SetPosition(ABL::TEST::measuredAt(0.8, 0.12, height));
        SDI::GPSMeasDataC meas;
        meas.GetImpl()->occupationTime = SDI::GPSTimeC(0, 5000);
        meas.GetImpl()->setSatInfo(9, 8);
        model.SetMeasData(meas);
        SDI::GPSAntHeightC antenna;
        antenna.SetHeight(0.0f, true);
        model.SetStaticAntHeight(antenna);
        screen.SetSurveyState(GBL::SS_Stopped);
    }
    static std::string Shown(const SurveyControllerC& screen)
    {
        return UTL::NarrowToUtf8(screen.GetModel()->GetPointId().View());
    }
};

TEST_F(GblSurveyPointIdTest, AnEmptyIdAtTheStartMakesTheIdsAutomaticAndEachStoreProposesTheNext)
{
    ASSERT_NO_FATAL_FAILURE(UseSurveyPointTemplate(u"S0100"));
    GBL::TEST::activateSurveyJob("IDS");
    SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    GBL::TEST::startSurveyRawDataLog();
    EXPECT_TRUE(screen->HasAutomaticPointIds());
    // The template's series; a change of template that reaches the screen
    // late may have handed out its first id already.
    const std::string first = Shown(*screen);
    ASSERT_TRUE(first == "S0100" || first == "S0101") << first;
    const int n = std::stoi(first.substr(1));
    const auto series = [n](int k) {
        char id[16];
        std::snprintf(id, sizeof id, "S%04d", n + k);
        return std::string(id);
    };

    const struct {
        const char* what;
        const char16_t* typed; // null: the id shown is stored
        std::string stored;
        std::string next;
    } cases[] = {
        {"the id proposed", nullptr, series(0), series(1)},
        {"the next one", nullptr, series(1), series(2)},
        {"an id typed over the proposal starts its own series", u"Q7", "Q7", "Q8"},
        {"that series goes on", nullptr, "Q8", "Q9"},
    };
    double height = 400.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.typed != nullptr) {
            screen->GetModel()->SetPointId(c.typed, true);
        }
        StopWithMeasuredPoint(*screen, height += 1.0);
        GBL::TEST::pressKeys({GUI::KEY_F1});
        ASSERT_EQ(screen->GetSurveyState(), GBL::SS_Ready);
        EXPECT_EQ(Shown(*screen), c.next);
    }
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GBL::SurveyController()->deactivateSurvey();
    ABL::TEST::JobFixture::system().ClearJobs();

    GBL::TEST::FreshJobC job("IDS");
    height = 400.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string id(c.stored.begin(), c.stored.end());
        const auto points = ABL::TEST::pointsOf(job.database(), id.c_str(), 32);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_NEAR(points[0]->GetPosition().GetCoords().GetOrd3(), height += 1.0, 1e-4);
    }
}

TEST_F(GblSurveyPointIdTest, AnIdGivenAtTheStartStaysTheUsersAndShiftF5HasNoOtherMode)
{
    ASSERT_NO_FATAL_FAILURE(UseSurveyPointTemplate(u"S0100"));
    GBL::TEST::activateSurveyJob("GIVEN");
    auto* screen = dynamic_cast<SurveyControllerC*>(
        ABL::ControllerFactoryContainerC::Instance()->CreateController(SurveyControllerC::ID));
    ASSERT_NE(screen, nullptr);
    screen->GetModel()->SetPointId(u"K1", true);
    auto* app = new GUI::SingleControllerAppC;
    app->SetApplicationNumber(static_cast<long>(SurveyControllerC::APPL_SURVEY));
    ASSERT_TRUE(app->SetController(screen));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    GBL::TEST::startSurveyRawDataLog();
    EXPECT_FALSE(screen->HasAutomaticPointIds());
    EXPECT_EQ(Shown(*screen), "K1");

    StopWithMeasuredPoint(*screen, 401.0);
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(screen->GetSurveyState(), GBL::SS_Ready);
    EXPECT_EQ(Shown(*screen), "K1") << "no id proposed";
    const FKDef* before = screen->GetFunctionKey(GUI::FK_SHF5);
    ASSERT_NE(before, nullptr);
    const unsigned short label = before->usTok;
    GBL::TEST::pressKeys({GUI::KEY_SHIFT, GUI::KEY_F5});
    EXPECT_EQ(screen->GetFunctionKey(GUI::FK_SHF5)->usTok, label);
    EXPECT_EQ(screen->GetModel()->GetPointIdMode(), 0);
}

// A measured point goes into the job whether or not the survey's raw-data
// log runs: with the log its GNSS data is kept in the log's file and read
// back with the point; without it (nothing asked the receiver to log) the
// point is stored without GNSS data, nothing is refused, and the user is
// told that the point goes without raw data.
TEST_F(GblSurveyPointIdTest, AMeasuredPointIsStoredWithOrWithoutTheSurveysRawDataLog)
{
    const struct {
        const char* job;
        bool logging;
    } cases[] = {{"LOGGED", true}, {"UNLOGGED", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        GBL::TEST::activateSurveyJob(c.job);
        SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
        ASSERT_NE(screen, nullptr);
        if (c.logging) {
            ASSERT_NO_FATAL_FAILURE(GBL::TEST::startSurveyRawDataLog());
        }
        EXPECT_EQ(GBL::SurveyController()->isLoggingRawData(), c.logging);
        screen->GetModel()->SetPointId(u"G1", true);
        StopWithMeasuredPoint(*screen, 402.5);
        const std::size_t logged = loggedTexts().size();
        GBL::TEST::pressKeys({GUI::KEY_F1});
        EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Ready) << "the point was not stored";
        const std::vector<std::string> texts = loggedTexts();
        for (std::size_t i = logged; i < texts.size(); ++i) {
            if (c.logging || texts[i].rfind("Message 1716: Raw data logging is off", 0) != 0) {
                ADD_FAILURE() << "logged: " << texts[i];
            }
        }
        EXPECT_EQ(texts.size() - logged, c.logging ? 0u : 1u);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GBL::SurveyController()->deactivateSurvey();
        ABL::TEST::JobFixture::system().ClearJobs();

        GBL::TEST::FreshJobC job(c.job);
        const auto points = ABL::TEST::pointsOf(job.database(), u"G1", 32);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_NEAR(points[0]->GetPosition().GetCoords().GetOrd3(), 402.5, 1e-4);
        SDI::GPSMeasDataC meas;
        ASSERT_EQ(points[0]->GetGPSMeasData(&meas), c.logging);
        if (c.logging) {
            unsigned char tracked = 0, used = 0;
            ASSERT_TRUE(meas.GetSatInfo(tracked, used));
            EXPECT_EQ(used, 8);
            EXPECT_EQ(meas.GetOccupationTime().getMilliseconds(), 5000u);
        }
    }
}

} // namespace
