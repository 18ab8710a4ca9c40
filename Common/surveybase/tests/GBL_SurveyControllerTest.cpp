// The survey screen (controller 114) on the running firmware with a
// measurement job: the keys of its states, a stopped point stored with F1
// and read back through a fresh connection, a point the job refuses, the
// raw-data hint of the first occupation and the close questions.
#include "GblMeasuringFirmwareFixture.h"
#include "GblSurveyScreen.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbInstrumentInfo.h"
#include "GBL_Config.h"
#include "SDI_InstrumentInfo.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/tests/AblPointStore.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GBL::SurveyControllerC;

class GblSurveyControllerTest : public GBL::TEST::MeasuringFirmwareTest {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        if (GBL::SurveyController() != nullptr) {
            GBL::SurveyController()->deactivateSurvey();
        }
        ABL::TEST::JobFixture::system().ClearJobs();
        GBL::ConfigC::Cleanup();
        GBL::TEST::MeasuringFirmwareTest::TearDown();
    }

    static unsigned short KeyToken(const SurveyControllerC& screen, GUI::FncKeys key)
    {
        const FKDef* definition = screen.GetFunctionKey(key);
        return definition != nullptr ? definition->usTok : FKDef::NO_KEY;
    }
    // A measured point waiting in SS_Stopped: measured with no antenna
    // height, to be stored with 0.3 m.
    static void StopWithPoint(SurveyControllerC& screen, const char16_t* id)
    {
        GBL::SurveyModelC& model = *screen.GetModel();
        model.SetPointId(id, true);
        model.SetPosition(ABL::TEST::measuredAt(0.8, 0.12, 410.0));
        SDI::GPSMeasDataC meas;
        meas.GetImpl()->occupationTime = SDI::GPSTimeC(0, 5000);
        meas.GetImpl()->setSatInfo(9, 8);
        model.SetMeasData(meas);
        SDI::GPSAntHeightC height;
        height.SetHeight(0.3f, true);
        model.SetStaticAntHeight(height);
        screen.SetSurveyState(GBL::SS_Stopped);
    }
    static void SetCQ(GBL::ConfigC::CQControlT control, double maximum)
    {
        CCF::ConfigSetProxyPtrT active;
        GBL::ConfigC* config = GBL::ConfigC::Instance();
        config->SetCQControl(control);
        config->SetCQMaximum(maximum);
        ASSERT_TRUE(config->Store(active));
    }
    static int LoggedCount(const std::string& start)
    {
        int count = 0;
        for (const std::string& line : loggedTexts()) {
            count += line.rfind(start, 0) == 0 ? 1 : 0;
        }
        return count;
    }
};

TEST_F(GblSurveyControllerTest, F1StoresTheStoppedPointUnderApplSurveyAndTheKeysFollowTheState)
{
    GBL::TEST::activateSurveyJob("SURVEY");
    SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    GBL::TEST::startSurveyRawDataLog();
    EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Ready);
    EXPECT_EQ(KeyToken(*screen, GUI::FK_F1), SurveyControllerC::TOK_OCCUPY);
    EXPECT_EQ(KeyToken(*screen, GUI::FK_SHF6), SurveyControllerC::TOK_QUIT);
    EXPECT_EQ(KeyToken(*screen, GUI::FK_SHF2), SurveyControllerC::TOK_AVERAGE_NONE) << "the survey application";

    StopWithPoint(*screen, u"S1");
    EXPECT_EQ(KeyToken(*screen, GUI::FK_F1), SurveyControllerC::TOK_STORE);
    EXPECT_EQ(KeyToken(*screen, GUI::FK_SHF6), FKDef::NO_KEY) << "no quitting with a point not stored";
    GBL::TEST::pressKeys({GUI::KEY_F1});
    EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Ready);
    EXPECT_EQ(KeyToken(*screen, GUI::FK_F1), SurveyControllerC::TOK_OCCUPY);
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GBL::SurveyController()->deactivateSurvey();
    ABL::TEST::JobFixture::system().ClearJobs();

    GBL::TEST::FreshJobC job("SURVEY");
    const auto points = ABL::TEST::pointsOf(job.database(), u"S1", 32);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_NEAR(points[0]->GetPosition().GetCoords().GetOrd3(), 410.0 - 0.3, 1e-4);
    SDI::GPSMeasDataC stored;
    ASSERT_TRUE(points[0]->GetGPSMeasData(&stored)) << "the GNSS data went with the point";
    const ODM::DbApplicationRefC creator = points[0]->GetCreatorApplication();
    ASSERT_FALSE(creator.IsNull());
    EXPECT_EQ(std::u16string(creator->GetApplId()), u"ApplSurvey");
    EXPECT_EQ(creator->GetApplType(), 10001u);
    const ODM::DbInstrumentInfoRefC instrument = creator->GetInstrumentInfo();
    ASSERT_FALSE(instrument.IsNull());
    EXPECT_EQ(std::string(instrument->GetInstrumentInfoData().GetInstrumentFamily()), "GPSZento");
    EXPECT_EQ(std::string(instrument->GetInstrumentInfoData().GetInstrumentSerialNum()), "4711");
}

TEST_F(GblSurveyControllerTest, APointTheJobRefusesShowsTheErrorAndStaysStopped)
{
    GBL::TEST::activateSurveyJob("REFUSED");
    SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    // The job keeps ids of at most 16 characters.
    StopWithPoint(*screen, u"P23456789012345678");
    EXPECT_FALSE(screen->Store());
    EXPECT_EQ(LoggedCount("Message 9997: "), 1) << "the job's error is shown";
    EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Stopped);
    EXPECT_EQ(KeyToken(*screen, GUI::FK_F1), SurveyControllerC::TOK_STORE) << "F1 stores again";
    EXPECT_TRUE(screen->GetModel()->GetPointRef().IsNull());
}

// Good, refused, good into one open job with the raw-data log running: the
// refusal leaves nothing behind that fails the next point.
TEST_F(GblSurveyControllerTest, AfterARefusedPointTheNextOneStoresWithItsGnssData)
{
    struct RowT {
        const char* job;
        // Refuses the stopped point on `screen`.
        void (*refuse)(SurveyControllerC& screen);
    };
    const RowT rows[] = {
        {"JOBREF",
         [](SurveyControllerC& screen) {
             // The job keeps ids of at most 16 characters.
             StopWithPoint(screen, u"P23456789012345678");
             EXPECT_FALSE(screen.Store());
             EXPECT_EQ(screen.GetSurveyState(), GBL::SS_Stopped);
         }},
        {"CQREF",
         [](SurveyControllerC& screen) {
             SetCQ(GBL::ConfigC::CQ_Position, 0.0);
             StopWithPoint(screen, u"Q1");
             ABL::MessageAnswersC::Push(8);
             EXPECT_FALSE(screen.Store());
             EXPECT_EQ(screen.GetSurveyState(), GBL::SS_Ready);
             SetCQ(GBL::ConfigC::CQ_Off, 0.0);
         }},
    };
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.job);
        GBL::TEST::activateSurveyJob(row.job);
        SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
        ASSERT_NE(screen, nullptr);
        GBL::TEST::startSurveyRawDataLog();

        StopWithPoint(*screen, u"G1");
        GBL::TEST::pressKeys({GUI::KEY_F1});
        ASSERT_EQ(screen->GetSurveyState(), GBL::SS_Ready) << loggedTexts().back();
        row.refuse(*screen);
        const int errors = LoggedCount("Message 9997: ");
        StopWithPoint(*screen, u"G2");
        GBL::TEST::pressKeys({GUI::KEY_F1});
        EXPECT_EQ(LoggedCount("Message 9997: "), errors) << loggedTexts().back();
        EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Ready);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GBL::SurveyController()->deactivateSurvey();
        ABL::TEST::JobFixture::system().ClearJobs();

        GBL::TEST::FreshJobC job(row.job);
        for (const char16_t* id : {u"G1", u"G2"}) {
            const auto points = ABL::TEST::pointsOf(job.database(), id, 32);
            ASSERT_EQ(points.size(), 1u) << "point " << ScreenTest::Utf8(id);
            SDI::GPSMeasDataC stored;
            EXPECT_TRUE(points[0]->GetGPSMeasData(&stored)) << "point " << ScreenTest::Utf8(id);
        }
    }
}

TEST_F(GblSurveyControllerTest, TheRawDataHintComesAtTheFirstOccupationOnly)
{
    SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    // Neither real time nor raw-data logging is configured.
    GBL::TEST::pressKeys({GUI::KEY_F1});
    EXPECT_EQ(LoggedCount("Message 1712: "), 1);
    ASSERT_EQ(screen->GetSurveyState(), GBL::SS_Occupying);
    EXPECT_EQ(KeyToken(*screen, GUI::FK_F1), SurveyControllerC::TOK_STOP);
    EXPECT_EQ(KeyToken(*screen, GUI::FK_SHF6), FKDef::NO_KEY);

    // While occupying a close that asks is refused without a question, and
    // a close that does not ask aborts the occupation.
    const int messages = static_cast<int>(loggedTexts().size());
    EXPECT_FALSE(screen->ConfirmClose(true));
    EXPECT_EQ(static_cast<int>(loggedTexts().size()), messages);
    EXPECT_TRUE(screen->ConfirmClose(false));
    screen->SetSurveyState(GBL::SS_Ready);

    GBL::TEST::pressKeys({GUI::KEY_F1});
    EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Occupying);
    EXPECT_EQ(LoggedCount("Message 1712: "), 1) << "once per screen";
}

TEST_F(GblSurveyControllerTest, F2SaysNotImplemented)
{
    SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    screen->OnF2Pressed();
    EXPECT_EQ(std::u16string(GUI::DesktopC::Instance()->GetMessage().c_str()), u"Not implemented");
}

} // namespace
