// The survey screen (controller 114) on the running firmware with a
// measurement job: the keys of its states, a stopped point stored with F1
// and read back through a fresh connection, a point the job refuses, the
// raw-data hint of the first occupation and the close questions, an
// occupation the firmware refuses told by a box, and the line and area
// that coded points make on its map.
#include "GblMeasuringFirmwareFixture.h"
#include "GblSurveyScreen.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbInstrumentInfo.h"
#include "GBL_Config.h"
#include "uikit/GUI_SubSystem.h"
#include "uikit/GUI_SimWindow.h"
#include "Cpi/CPI_Archive.h"
#include "SDI_InstrumentInfo.h"
#include "Api/ODM_DbCodeDescriptor.h"
#include "GBL_InitMenuPanel.h"
#include "GblInitMenuKeys.h"
#include "GMP_Point3D.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Qcf/QCF_RawDataAutoLogConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "appframe/ABL_CodeConfigSet.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_Survey.h"
#include "appframe/ABL_SurveyTabbedDlg.h"
#include "appframe/ABL_MapDrawing.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_LinesAreasManager.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/tests/AblCodeList.h"
#include "appframe/tests/AblPointStore.h"
#include "Qsc/Qsc_Svy/QSC_SVY_AmbInitOccupation.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_KeyScript.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/tests/GoldenScreen.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>

namespace {

using GBL::SurveyControllerC;

// The host's window: remembers whether any screen it was shown had the
// hourglass in its title bar (the mark's top bar, left of the six status
// icon cells).
class SurveyHourglassWindowC : public GUI::SimWindowI {
public:
    void postUserMessage(unsigned) override {}
    void screenChanged() override
    {
        const GUI::CanvasC& canvas = GUI::DesktopC::Instance()->GetCanvas();
        const int left = GUI::CanvasC::WIDTH - 7 * GUI::DesktopC::ICON_CELL;
        bool mark = true;
        for (int x = left + 2; x <= left + 11; ++x) {
            mark = mark && canvas.GetPixel(x, 2) == GUI::CanvasC::WHITE;
        }
        hourglassSeen = hourglassSeen || mark;
    }
    void beep() override {}

    bool hourglassSeen = false;
};

class GblSurveyControllerTest : public GBL::TEST::MeasuringFirmwareTest {
protected:
    void TearDown() override
    {
        GBL::TEST::closeSurveyScreensAndJobs();
        GBL::TEST::MeasuringFirmwareTest::TearDown();
    }

    static unsigned short KeyToken(const SurveyControllerC& screen, GUI::FncKeys key)
    {
        const FKDef* definition = screen.GetFunctionKey(key);
        return definition != nullptr ? definition->usTok : FKDef::NO_KEY;
    }
    // A measured point waiting in SS_Stopped: measured with no antenna
    // height, to be stored with 0.3 m.
    static void StopWithPoint(SurveyControllerC& screen, const char16_t* id,
                              const SDI::PositionC& at = ABL::TEST::measuredAt(0.8, 0.12, 410.0))
    {
        GBL::SurveyModelC& model = *screen.GetModel();
        model.SetPointId(id, true);
        model.SetPosition(at);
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
    // A rover taking RTCM 3 on port 1: the receiver predicts RTK, so the
    // screen offers the initialisation key.
    static void RoverOnPortOne()
    {
        QCF::RtmeInConfigC input;
        QCF::RtmeInConfigItemC entry;
        entry.setActive(true);
        entry.setPort(1);
        entry.m_ucFormat = QCF::FORMAT_RTCM3;
        input.m_vecItems = {entry};
        ASSERT_EQ(CPI::RC_OK, input.activate(false));
    }
    static bool EngineInitialises(uint8_t kind)
    {
        return TestSupport::eventually([kind] { return POS::CTL::getInitKind() == kind; });
    }
    static int LoggedCount(const std::string& start)
    {
        int count = 0;
        for (const std::string& line : loggedTexts()) {
            count += line.rfind(start, 0) == 0 ? 1 : 0;
        }
        return count;
    }
    // The survey screen on a new job `job`, the raw data log started, and
    // two measurements of point A1 stored.
    static void OpenWithA1StoredTwice(const char* job, SurveyControllerC*& screen)
    {
        GBL::TEST::activateSurveyJob(job);
        screen = GBL::TEST::openSurveyScreen();
        ASSERT_NE(screen, nullptr);
        GBL::TEST::startSurveyRawDataLog();
        for (int stored = 0; stored < 2; ++stored) {
            StopWithPoint(*screen, u"A1");
            GBL::TEST::pressKeys({GUI::KEY_F1});
            ASSERT_EQ(screen->GetSurveyState(), GBL::SS_Ready) << loggedTexts().back();
        }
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
    const std::string shown = ScreenTest::Utf8(GUI::DesktopC::Instance()->GetMessage().View());
    GBL::TEST::pressKeys({GUI::KEY_F1});
    EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Ready);
    EXPECT_EQ(KeyToken(*screen, GUI::FK_F1), SurveyControllerC::TOK_OCCUPY);
    EXPECT_EQ(ScreenTest::Utf8(GUI::DesktopC::Instance()->GetMessage().View()), shown)
        << "a new id: nothing averaged, nothing told of it";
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

// From the desktop to the survey screen while another occupation holds the
// survey (an initialisation started elsewhere): the firmware refuses the
// screen's occupation, a box on the screen says so, and once it is
// answered the screen is ready again and offers the occupation once more.
TEST_F(GblSurveyControllerTest, AnOccupationTheSurveyRefusesIsToldByABoxAndTheScreenStaysReady)
{
    GBL::TEST::activateSurveyJob("REFUSAL");
    QSC::SVY::StaticAmbInitOccupationC holder;
    ASSERT_EQ(holder.attach(*GBL::SurveyController()), CPI::RC_OK);
    ABL::InstallMenuKeys(); // as the presentation task does when its loop starts
    ABL::MessageAnswersC::SetHeadless(false); // the box on screen, answered by a key
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_CONT); // the raw-data hint of the first F1
    GUI::KeyScriptC script;
    script.SetKeys({GUI::KEY_PROG, '1', GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_ENTER});
    std::vector<GUI::ScreenTextT> looks;
    ASSERT_TRUE(script.Run([&](std::size_t step, uint16_t, const GUI::ScreenTextT& screen) {
        looks.push_back(screen);
        if (step == 3) {
            ScreenTest::ExpectScreenLikeGolden(
                TestSupport::sourcePath("Common/surveybase/tests/data/survey-occupation-refused.bmp.gz"),
                "survey-occupation-refused");
        }
    }));
    ASSERT_EQ(looks.size(), 5u);
    EXPECT_EQ(LoggedCount("Message 1712: "), 1) << "the hint took the queued answer";
    EXPECT_NE(looks[3].Dump().find("The occupation could not be started"), std::string::npos) << looks[3].Dump();
    EXPECT_EQ(looks[4].Dump().find("The occupation could not be started"), std::string::npos) << looks[4].Dump();
    GUI::ApplicationC* survey = GUI::AppMgntC::Instance()->GetActiveApp();
    auto* screen = survey != nullptr ? dynamic_cast<SurveyControllerC*>(survey->ShownLeaf()) : nullptr;
    ASSERT_NE(screen, nullptr) << looks[4].Dump();
    EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Ready);
    EXPECT_EQ(KeyToken(*screen, GUI::FK_F1), SurveyControllerC::TOK_OCCUPY);
    EXPECT_TRUE(holder.isAttached()) << "the holder's occupation is left as it was";
    holder.detach();
    ABL::RemoveMenuKeys();
}

// A rover hearing a station that sent no name asks before the survey
// closes whether to go on without it (message 1731): only a yes goes on. A
// box that ends without an answer (a wake-up session's end closes it) is
// no answer, and the screen stays.
TEST_F(GblSurveyControllerTest, AStationWithoutANameClosesTheSurveyOnlyOnYes)
{
    RoverOnPortOne();
    constexpr uint32_t STATION = 759;
    POS_REF_PARAMETERS parameters{};
    parameters.station_id = STATION;
    parameters.rcv_type = 17;
    POS_REF_POINT point{};
    point.station_id = STATION;
    point.coord_flags = POS_PK_L1_PHASE_CENTRE | POS_CF_CARTESIAN;
    point.point.valid1 = POS_V1_COORDS;
    point.point.coords = POS_COORDS{{-3978000.0, 3383000.0, 3650000.0}};
    ASSERT_EQ(CPI::RC_OK, POS_REF_NewParameters(parameters));
    ASSERT_EQ(CPI::RC_OK, POS_REF_NewPosition(point, nullptr, nullptr));
    SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->GetSurveyState(), GBL::SS_Ready);

    const struct {
        long answer;
        bool closes;
    } cases[] = {
        {GUI::MessageDialogC::MBR_YES, true},
        {GUI::MessageDialogC::MBR_NO, false},
        {GUI::MessageDialogC::MBR_NONE, false},
    };
    for (const auto& c : cases) {
        const int asked = LoggedCount("Message 1731: ");
        ABL::MessageAnswersC::Push(c.answer);
        EXPECT_EQ(screen->ConfirmClose(false), c.closes) << "answer " << c.answer;
        EXPECT_EQ(LoggedCount("Message 1731: "), asked + 1) << "answer " << c.answer;
    }
}

// SHIFT+F4 opens the initialisation menu; its choice starts the firmware's
// static initialisation, or the one on the job point chosen, whose id the
// screen then takes.
TEST_F(GblSurveyControllerTest, TheInitialisationMenuStartsTheStaticAndTheKnownPointInitialisation)
{
    constexpr uint16_t SHIFT_F4 = GUI::KEY_F10;
    constexpr uint8_t ENGINE_INIT_STATIC = 1;
    constexpr uint8_t ENGINE_INIT_KNOWN_POINT = 2;
    ASSERT_NO_FATAL_FAILURE(RoverOnPortOne());
    GBL::TEST::activateSurveyJob("INIT");
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    ASSERT_NE(database, nullptr);
    const SDI::PositionC known = ABL::TEST::measuredAt(0.8, 0.12, 410.0);
    const unsigned long uniqueId = ABL::TEST::storeMeasurement(database, u"BASE1", known, 1.0);
    SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(KeyToken(*screen, GUI::FK_SHF4), SurveyControllerC::TOK_INIT);

    GBL::TEST::pressKeys({SHIFT_F4});
    ASSERT_NE(screen->GetController(SurveyControllerC::CTL_InitMenu), nullptr);
    GBL::TEST::pressKeys({'2'});
    EXPECT_EQ(screen->GetController(SurveyControllerC::CTL_InitMenu), nullptr) << "the menu is gone";
    EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Occupying);
    EXPECT_TRUE(screen->GetModel()->IsInitOccupation());
    EXPECT_TRUE(EngineInitialises(ENGINE_INIT_STATIC));
    EXPECT_TRUE(screen->AbortOccupation());
    screen->SetSurveyState(GBL::SS_Ready);

    // The known point: the job's only point, taken with CONT.
    GBL::TEST::pressKeys({SHIFT_F4, '3', GUI::KEY_F1});
    EXPECT_EQ(screen->GetController(SurveyControllerC::CTL_InitMenu), nullptr);
    EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Occupying);
    EXPECT_EQ(std::u16string(screen->GetModel()->GetPointId().c_str()), u"BASE1");
    ASSERT_TRUE(EngineInitialises(ENGINE_INIT_KNOWN_POINT));
    POS_POINT point{};
    ASSERT_EQ(POS::CTL::getKnownPoint(&point), CPI::RC_OK);
    EXPECT_EQ(point.db_id, uniqueId);
    EXPECT_EQ(std::u16string(point.name), u"BASE1");
    EXPECT_NEAR(point.coords.c[0], 0.8, 1e-9);
    EXPECT_NEAR(point.coords.c[1], 0.12, 1e-9);
    EXPECT_NEAR(point.coords.c[2], 410.0, 1e-6);
    EXPECT_TRUE(screen->AbortOccupation());
    screen->SetSurveyState(GBL::SS_Ready);

    // Quitting the menu starts nothing.
    GBL::TEST::pressKeys({SHIFT_F4, GUI::KEY_F12});
    EXPECT_EQ(screen->GetController(SurveyControllerC::CTL_InitMenu), nullptr);
    EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Ready);
}

// Over the initialisation menu only the menu's keys are on the bar and
// answer: the survey screen's keys below it do nothing until it goes.
TEST_F(GblSurveyControllerTest, TheInitialisationMenuShowsOnlyItsOwnKeys)
{
    ASSERT_NO_FATAL_FAILURE(RoverOnPortOne());
    GBL::TEST::activateSurveyJob("INIT");
    SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        GBL::TEST::ExpectTheInitialisationMenuShowsOnlyItsOwnKeys(*screen, SurveyControllerC::CTL_InitMenu));
    EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Ready);
    EXPECT_EQ(screen->GetActiveControllerID(), -1) << "no screen opened by a key of the survey screen";
}

// The averaging editor (SHIFT F2 after a point stored twice) and the
// settings (SHIFT F2 once averaging is over) are screens of their own: over
// each the bar holds its keys alone, and the survey screen's keys below it
// (HIDDN, the initialisation menu) do nothing until it goes.
TEST_F(GblSurveyControllerTest, TheAveragingEditorAndTheSettingsShowOnlyTheirOwnKeys)
{
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8;
    constexpr uint16_t SHIFT_F3 = GUI::KEY_F9;
    constexpr uint16_t SHIFT_F4 = GUI::KEY_F10;
    SurveyControllerC* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWithA1StoredTwice("OWNKEYS", screen));
    const struct {
        const char* name;
        long averaging; // the results' averaging state: 0 averaging (SHIFT F2 the editor), 2 over (the settings)
        long id;
        const char* bar;
        const char* shiftBar;
    } children[] = {
        {"averaging editor", 0, SurveyControllerC::CTL_PointAveraging, "STORE||||||", "||||||"},
        {"settings", 2, SurveyControllerC::CTL_SurveyConfig, "CONT||||||", "||||||"},
    };
    for (const auto& child : children) {
        SCOPED_TRACE(child.name);
        screen->GetMeasResults()->SetPointAveragingState(child.averaging);
        screen->UpdateDisplay(GBL::SS_Ready);
        GBL::TEST::pressKeys({SHIFT_F2});
        ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheChildShowsOnlyItsOwnKeys(
            *screen, child.id, child.bar, child.shiftBar,
            {GUI::KEY_F2, GUI::KEY_F3, GUI::KEY_F4, GUI::KEY_F5, GUI::KEY_F6, SHIFT_F3, SHIFT_F4}));
        EXPECT_EQ(screen->GetController(SurveyControllerC::CTL_InitMenu), nullptr);
        GBL::TEST::pressKeys({GUI::KEY_ESC});
        EXPECT_EQ(screen->GetActiveControllerID(), -1) << "back on the survey screen";
        EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Ready);
    }
    // The settings open again, under their title and the framework's texts
    // of their tabs, and give the survey screen back as it was.
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheSettingsOpenOverTheScreen("Auto points", " Auto points Hidden point",
                                                                          "CONT||||||"));
}

// The map follows the antenna: the first position centres the map on it,
// the antenna is drawn there and hidden while the receiver has no position.
TEST_F(GblSurveyControllerTest, TheMapTracksTheAntennaWhileThereIsAPosition)
{
    GBL::TEST::activateSurveyJob("TRACK");
    {
        ABL::JobHelperC job;
        ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
        ASSERT_NE(database, nullptr);
        // Points about 100 m apart, so that the map lays its grid here.
        (void)ABL::TEST::storeMeasurement(database, u"P1", ABL::TEST::measuredAt(0.8, 0.12, 400.0), 1.0);
        (void)ABL::TEST::storeMeasurement(database, u"P2", ABL::TEST::measuredAt(0.80001, 0.12002, 400.0), 2.0);
    }
    SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    ABL::MapDialogC* map = screen->GetMapDialog();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(screen->SetActiveDialog(ABL::MapControllerC::c_mapDialogId, true));
    GUI::PresentationLoopC::ProcessPending();

    const SDI::PositionC antenna = ABL::TEST::measuredAt(0.800004, 0.120003, 401.0);
    GMP::Point3DC geographic;
    ASSERT_TRUE(ABL::DBCommonFunctionsC::MapPosition2GeoPoint(antenna, geographic));
    GUI::MapPointT at;
    ASSERT_TRUE(ABL::MapDrawingC(map->GetMapView()->GetSpatialReference())
                    .ToMap(geographic, geographic.GetSpatialReference(), at));
    const auto centreOfMap = [&] {
        const GUI::MapExtentT shown = map->GetMapView()->GetFilterExtent();
        return GUI::MapPointT{(shown.minX + shown.maxX) / 2, (shown.minY + shown.maxY) / 2};
    };
    const auto antennaPixel = [&] {
        screen->DrawSelected();
        GUI::PresentationLoopC::ProcessPending();
        const GUI::PointT pixel = map->ToScreen(at);
        return GUI::DesktopC::Instance()->GetCanvas().GetPixel(pixel.x + 3, pixel.y); // the icon's ring
    };
    EXPECT_EQ(antennaPixel(), GUI::CanvasC::WHITE) << "no antenna before a position";

    screen->GetModel()->SetPosition(antenna);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_NEAR(centreOfMap().x, at.x, 1e-6) << "the map came to the antenna";
    EXPECT_NEAR(centreOfMap().y, at.y, 1e-6);
    EXPECT_EQ(antennaPixel(), GUI::CanvasC::BLACK);

    screen->OnPosStateChanged(false);
    EXPECT_EQ(antennaPixel(), GUI::CanvasC::WHITE) << "hidden without a position";
    screen->OnPosStateChanged(true);
    EXPECT_EQ(antennaPixel(), GUI::CanvasC::BLACK);

    // A later position moves the antenna and leaves the map where it is;
    // map SHIFT+F4 brings it back to the antenna.
    const GUI::MapPointT before = centreOfMap();
    const GUI::MapPointT first = at;
    screen->GetModel()->SetPosition(ABL::TEST::measuredAt(0.80001, 0.12002, 401.0));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_NEAR(centreOfMap().x, before.x, 1e-6);
    EXPECT_NEAR(centreOfMap().y, before.y, 1e-6);
    EXPECT_EQ(antennaPixel(), GUI::CanvasC::WHITE) << "moved away";
    ASSERT_TRUE(ABL::DBCommonFunctionsC::MapPosition2GeoPoint(screen->GetModel()->GetPosition(), geographic));
    ASSERT_TRUE(ABL::MapDrawingC(map->GetMapView()->GetSpatialReference())
                    .ToMap(geographic, geographic.GetSpatialReference(), at));
    screen->OnMapSHF4Pressed();
    EXPECT_NEAR(centreOfMap().x, at.x, 1e-6);
    EXPECT_NEAR(centreOfMap().y, at.y, 1e-6);
    EXPECT_EQ(antennaPixel(), GUI::CanvasC::BLACK);

    // Map SHIFT+F5 draws the path come along once; the next redraw shows
    // the antenna alone.
    const GUI::MapPointT middle{(first.x + at.x) / 2, (first.y + at.y) / 2};
    const GUI::PointT onPath = map->ToScreen(middle);
    ASSERT_TRUE(map->GetArea().Contains(onPath.x, onPath.y)) << "the path's middle is on the map";
    screen->OnMapSHF5Pressed();
    EXPECT_EQ(GUI::DesktopC::Instance()->GetCanvas().GetPixel(onPath.x, onPath.y), GUI::CanvasC::BLACK);
    screen->DrawSelected();
    GUI::PresentationLoopC::ProcessPending();
    (void)GUI::DesktopC::Instance()->GetScreenText(); // repaints
    EXPECT_EQ(GUI::DesktopC::Instance()->GetCanvas().GetPixel(onPath.x, onPath.y), GUI::CanvasC::WHITE);
}

// What follows an average, by the job's averaging mode, the number of
// points averaged and whether one lies beyond the job's limits.
TEST(GblAveragingReport, TheDecisionTable)
{
    using M = GBL::MeasurementC;
    struct RowT {
        long mode;
        unsigned long points;
        bool outOfLimit;
        unsigned short message;
        bool withCount, page;
    };
    const RowT rows[] = {
        {0, 2, true, M::TOK_AVERAGE_OUT_OF_LIMIT, false, true},
        {0, 5, true, M::TOK_AVERAGE_OUT_OF_LIMIT, false, true},
        {0, 1, true, M::TOK_AVERAGE_OUT_OF_LIMIT, false, true},
        {0, 3, false, M::TOK_AVERAGED, true, false},
        {0, 1, false, 0, false, false},
        {0, 0, false, 0, false, false},
        {1, 2, true, M::TOK_DIFFERENCE_OUT_OF_LIMIT, false, true},
        {1, 2, false, M::TOK_AVERAGED, true, false},
        {1, 3, true, M::TOK_TWO_POINTS_NEEDED, true, false},
        {1, 3, false, M::TOK_TWO_POINTS_NEEDED, true, false},
        {1, 1, true, 0, false, false},
        {1, 0, false, 0, false, false},
        {2, 3, true, 0, false, false},
        {-1, 2, true, 0, false, false},
    };
    for (const RowT& r : rows) {
        SCOPED_TRACE(::testing::Message() << "mode " << r.mode << " points " << r.points << " beyond the limits "
                                          << r.outOfLimit);
        const M::AveragingReportT report = M::AveragingReport(r.mode, r.points, r.outOfLimit);
        EXPECT_EQ(report.message, r.message);
        EXPECT_EQ(report.withCount, r.withCount);
        EXPECT_EQ(report.page, r.page);
    }
}

// A point stored twice is averaged; SHIFT+F2 opens the point editor on the
// averaging page of the average point the job keeps, and its ESC closes it.
TEST_F(GblSurveyControllerTest, ShiftF2OpensTheAveragingEditorOnTheStoredAverage)
{
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8;
    SurveyControllerC* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWithA1StoredTwice("AVERAGE", screen));
    EXPECT_EQ(ScreenTest::Utf8(GUI::DesktopC::Instance()->GetMessage().View()), "2 positions averaged");
    ASSERT_EQ(KeyToken(*screen, GUI::FK_SHF2), SurveyControllerC::TOK_AVERAGE_NONE);

    GBL::TEST::pressKeys({SHIFT_F2});
    ASSERT_NE(screen->GetController(SurveyControllerC::CTL_PointAveraging), nullptr);
    const GUI::ScreenTextT text = GUI::DesktopC::Instance()->GetScreenText();
    EXPECT_EQ(ScreenTest::Utf8(text.title), "Edit point");
    ASSERT_EQ(text.lines.size(), 4u) << "tabs, headings and the two measurements";
    EXPECT_EQ(ScreenTest::Utf8(text.lines[0]), " Coordinates Averaging");

    GBL::TEST::pressKeys({GUI::KEY_ESC});
    EXPECT_EQ(screen->GetController(SurveyControllerC::CTL_PointAveraging), nullptr) << "closed and destroyed";
    EXPECT_EQ(KeyToken(*screen, GUI::FK_SHF2), SurveyControllerC::TOK_AVERAGE_NONE) << "two points: averaging stays";
}

// SHIFT F2 opens the averaging editor while an occupation runs, so the
// store that may end the occupation on its own comes with the editor up. A
// third measurement beyond the limit then shows the editor again, made on
// the average as it is now: it lists all three measurements.
TEST_F(GblSurveyControllerTest, AStoreBeyondTheLimitUnderTheAveragingEditorShowsItOnTheNewAverage)
{
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8;
    SurveyControllerC* screen = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWithA1StoredTwice("REAVERAGE", screen));
    GBL::TEST::pressKeys({SHIFT_F2});
    ASSERT_EQ(screen->GetActiveControllerID(), SurveyControllerC::CTL_PointAveraging);
    ASSERT_EQ(GUI::DesktopC::Instance()->GetScreenText().lines.size(), 4u) << "tabs, headings and two measurements";

    // About 6 m north of the first two: beyond the job's limit.
    StopWithPoint(*screen, u"A1", ABL::TEST::measuredAt(0.8 + 1e-6, 0.12, 410.0));
    ASSERT_TRUE(screen->Store()); // as the end of an automatic occupation stores
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Ready);
    EXPECT_EQ(std::u16string(GUI::DesktopC::Instance()->GetMessage().c_str()),
              StringC(0, GBL::MeasurementC::TOK_AVERAGE_OUT_OF_LIMIT).c_str())
        << "the average is out of limit";
    ASSERT_EQ(screen->GetActiveControllerID(), SurveyControllerC::CTL_PointAveraging);
    const GUI::ScreenTextT text = GUI::DesktopC::Instance()->GetScreenText();
    EXPECT_EQ(ScreenTest::Utf8(text.title), "Edit point");
    EXPECT_EQ(text.lines.size(), 5u) << "tabs, headings and the three measurements";

    GBL::TEST::pressKeys({GUI::KEY_ESC});
    EXPECT_EQ(screen->GetController(SurveyControllerC::CTL_PointAveraging), nullptr) << "closed and destroyed";
    EXPECT_EQ(screen->GetActiveControllerID(), -1) << "back on the survey screen";
}

// A quick code chosen on the survey page: a point code occupies as F1
// does; a line or an area code does not, becomes the last line or area code
// of the temporary code configuration and is cleared from the model; a code
// of another use changes nothing.
TEST_F(GblSurveyControllerTest, APointQuickCodeOccupiesALineOrAreaCodeIsKeptForItsCommand)
{
    GBL::TEST::activateSurveyJob("CODES");
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    ASSERT_NE(database, nullptr);
    SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    auto* page = dynamic_cast<ABL::SurveyTabbedDlgC*>(screen->GetDialog(SurveyControllerC::DLG_SURVEY));
    ASSERT_NE(page, nullptr);
    GBL::TEST::pressKeys({GUI::KEY_F1}); // the raw-data hint of the first occupation is out of the way
    ASSERT_TRUE(screen->AbortOccupation());
    screen->SetSurveyState(GBL::SS_Ready);

    const struct {
        const char* what;
        const char16_t* code;
        long use;
        GBL::SurveyStateT state;
        const char16_t* lineCode;
        const char16_t* areaCode;
        bool cleared;
    } cases[] = {
        {"a line code", u"FENCE", 4, GBL::SS_Ready, u"FENCE", u"", true},
        {"an area code", u"FIELD", 5, GBL::SS_Ready, u"FENCE", u"FIELD", true},
        {"a code of another use", u"NOTE", 1, GBL::SS_Ready, u"FENCE", u"FIELD", false},
        {"a point code", u"TREE", 2, GBL::SS_Occupying, u"FENCE", u"FIELD", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ODM::DbCodeDescriptorRefC code;
        {
            ABL::TransactionManagerC transaction;
            transaction.Begin(true, false);
            ODM::DbCodeDescriptorC source(c.code);
            source.SetIntendedUse(ODM::DbCodeDescriptorC::IntendedUseKindT(c.use));
            code = ODM::DbCodeDescriptorRefC(ODM::DbCodeDescriptorC::CreateCodeDescriptor(database, &source));
            transaction.Commit();
        }
        screen->GetModel()->SetQuickCodeDescriptorRef(code);
        page->GetQuickCodeSubject()->Notify(ABL::QuickCodeHandlerC::EV_QUICK_CODE_TAKEN, 0);
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(screen->GetSurveyState(), c.state);
        ABL::CodeConfigSetC codes;
        ASSERT_TRUE(codes.LoadTempConfig());
        EXPECT_EQ(std::u16string(codes.GetLastStoredLineCode().c_str()), c.lineCode);
        EXPECT_EQ(std::u16string(codes.GetLastStoredAreaCode().c_str()), c.areaCode);
        EXPECT_EQ(screen->GetModel()->GetQuickCodeDescriptorRef().IsNull(), c.cleared);
    }
    EXPECT_TRUE(screen->AbortOccupation());
    screen->SetSurveyState(GBL::SS_Ready);
}

// Line and area coding seen on the map, by keys from the desktop: on a new
// job whose code list has the line code FENCE (quick code 2) and the area
// code FIELD (quick code 3), the survey's code line takes 2 and 3, which
// open a line and an area; three points stored with F1 join both. The map
// page, which had no point to lay its grid at when it opened, lays it at
// the points and shows them all: the line from the first point over the
// second to the third and the area's ring back from the third to the first
// (its last edge, which the line has not); inside the ring the map stays
// white.
TEST_F(GblSurveyControllerTest, TheMapDrawsTheLineAndTheAreaTheStoredPointsMake)
{
    ABL::MessageAnswersC::SetHeadless(true);
    ABL::LinesAreasManagerC::CloseAll();
    GBL::TEST::activateSurveyJob("LINES");
    {
        ABL::JobHelperC job;
        ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
        ASSERT_NE(database, nullptr);
        (void)ABL::TEST::makeCodeList(database);
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbCodeDescriptorC* field = ODM::DbCodeDescriptorC::CreateCodeDescriptor(database);
        field->SetCodeId(u"FIELD");
        field->SetIntendedUse(ODM::DbCodeDescriptorC::IntendedUseKindT(5));
        field->SetShortCut(3);
        transaction.Commit();
    }
    ABL::InstallMenuKeys(); // as the presentation task does when its loop starts
    GBL::TEST::pressKeys({GUI::KEY_PROG, '1', GUI::KEY_F1});
    GUI::ApplicationC* survey = GUI::AppMgntC::Instance()->GetActiveApp();
    auto* screen = survey != nullptr ? dynamic_cast<SurveyControllerC*>(survey->ShownLeaf()) : nullptr;
    ASSERT_NE(screen, nullptr) << GUI::DesktopC::Instance()->GetScreenText().Dump();
    GBL::TEST::startSurveyRawDataLog();
    // Down to the code line, the line's and the area's quick codes, back up.
    std::vector<uint16_t> keys(8, GUI::KEY_CURSOR_DOWN);
    keys.insert(keys.end(), {'2', '3'});
    keys.insert(keys.end(), 8, GUI::KEY_CURSOR_UP);
    for (const uint16_t key : keys) {
        GUI::PresentationLoopC::PostKey(key);
    }
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(ABL::LinesAreasManagerC::GetOpenLines().size(), 1u);
    ASSERT_EQ(ABL::LinesAreasManagerC::GetOpenAreas().size(), 1u);
    EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Ready) << "line and area codes measure nothing";

    constexpr double deg = std::numbers::pi / 180.0;
    const SDI::PositionC places[] = {ABL::TEST::measuredAt(48.0 * deg, 9.0 * deg, 410.0),
                                     ABL::TEST::measuredAt(48.0008 * deg, 9.0003 * deg, 410.0),
                                     ABL::TEST::measuredAt(48.0002 * deg, 9.0012 * deg, 410.0)};
    for (std::size_t i = 0; i < std::size(places); ++i) {
        StopWithPoint(*screen, i == 0 ? u"A1" : i == 1 ? u"A2" : u"A3", places[i]);
        GBL::TEST::pressKeys({GUI::KEY_F1});
        ASSERT_EQ(screen->GetSurveyState(), GBL::SS_Ready) << loggedTexts().back();
    }

    ABL::MapDialogC* map = screen->GetMapDialog();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(screen->SetActiveDialog(ABL::MapControllerC::c_mapDialogId, true));
    screen->DrawSelected();
    GUI::PresentationLoopC::ProcessPending();
    (void)GUI::DesktopC::Instance()->GetScreenText(); // repaints
    std::vector<GUI::MapPointT> at;
    for (const SDI::PositionC& place : places) {
        GMP::Point3DC geographic;
        ASSERT_TRUE(ABL::DBCommonFunctionsC::MapPosition2GeoPoint(place, geographic));
        GUI::MapPointT point;
        ASSERT_TRUE(ABL::MapDrawingC(map->GetMapView()->GetSpatialReference())
                        .ToMap(geographic, geographic.GetSpatialReference(), point));
        at.push_back(point);
    }
    // The map draws in metres: A1 to A2 as long as the geodesic between them (PROJ).
    ASSERT_TRUE(map->GetMapView()->GetSpatialReference()) << "the grid laid at the stored points";
    const std::unique_ptr<PJ, PJ* (*)(PJ*)> ellipsoid(proj_create(PJ_DEFAULT_CTX, "+proj=longlat +ellps=WGS84"),
                                                      proj_destroy);
    ASSERT_NE(ellipsoid, nullptr);
    const double geodesic =
        proj_lp_dist(ellipsoid.get(), proj_coord(9.0 * deg, 48.0 * deg, 0, 0), proj_coord(9.0003 * deg, 48.0008 * deg, 0, 0));
    EXPECT_NEAR(std::hypot(at[1].x - at[0].x, at[1].y - at[0].y), geodesic, geodesic * 1e-3);
    // Black at the pixel of the map point or one beside it.
    const auto drawn = [&](const GUI::MapPointT& point) {
        const GUI::PointT pixel = map->ToScreen(point);
        EXPECT_TRUE(map->GetArea().Contains(pixel.x, pixel.y)) << "on the map";
        bool black = false;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                black = black ||
                        GUI::DesktopC::Instance()->GetCanvas().GetPixel(pixel.x + dx, pixel.y + dy) == GUI::CanvasC::BLACK;
            }
        }
        return black;
    };
    const auto between = [](const GUI::MapPointT& a, const GUI::MapPointT& b, double share) {
        return GUI::MapPointT{a.x + (b.x - a.x) * share, a.y + (b.y - a.y) * share};
    };
    for (const double share : {0.3, 0.5, 0.7}) {
        SCOPED_TRACE(share);
        EXPECT_TRUE(drawn(between(at[0], at[1], share))) << "A1 to A2";
        EXPECT_TRUE(drawn(between(at[1], at[2], share))) << "A2 to A3";
        EXPECT_TRUE(drawn(between(at[2], at[0], share))) << "the area back from A3 to A1";
    }
    const GUI::MapPointT inside{(at[0].x + at[1].x + at[2].x) / 3, (at[0].y + at[1].y + at[2].y) / 3};
    EXPECT_FALSE(drawn(inside)) << "the area is not filled";
    ABL::RemoveMenuKeys();
    ABL::LinesAreasManagerC::CloseAll();
}

// The survey application that runs the screen lends it its settings: the
// screen follows the application's auto-points settings, not the
// receiver's stored ones, and a change made in the application reaches the
// screen at once.
TEST_F(GblSurveyControllerTest, TheRunningSurveyApplicationsSettingsReachTheScreen)
{
    QCF::RawDataAutoLogConfigC stored;
    QCF::RawDataAutoLogConfigC::DataT data;
    data.autoLoggingOn = true;
    data.startCriteria = 1; // no automatic start
    stored.setData(data);
    ASSERT_EQ(CPI::RC_OK, stored.activate(false));

    GBL::TEST::activateSurveyJob("SETTINGS");
    auto* settings = new GBL::SurveyConfigModelC;
    GBL::AutoPntsConfigModelC* autoPoints = settings->GetAutoPntsConfigModel();
    autoPoints->SetAutoStartMode(false);
    auto* app = new ABL::SurveyC;
    app->SetApplicationNumber(static_cast<long>(SurveyControllerC::APPL_SURVEY));
    ASSERT_TRUE(app->SetConfigModel(settings));
    auto* screen = dynamic_cast<SurveyControllerC*>(
        ABL::ControllerFactoryContainerC::Instance()->CreateController(SurveyControllerC::ID));
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(app->SetController(screen));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    auto* page = dynamic_cast<ABL::SurveyTabbedDlgC*>(screen->GetDialog(SurveyControllerC::DLG_SURVEY));
    ASSERT_NE(page, nullptr);
    const int pagesWithout = page->GetPageCount();
    EXPECT_EQ(screen->GetAutoLogEngine(), nullptr) << "the application's settings have no auto points";

    autoPoints->SetAutoLogAvailable(true);
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_NE(screen->GetAutoLogEngine(), nullptr);
    EXPECT_EQ(screen->GetAutoLogEngine()->GetAutoPntsModel(), autoPoints);
    EXPECT_EQ(page->GetPageCount(), pagesWithout + 1) << "the auto-points page";

    autoPoints->SetAutoLogAvailable(false);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(screen->GetAutoLogEngine(), nullptr);
    EXPECT_EQ(page->GetPageCount(), pagesWithout);
}

// The screen shows the hourglass while it opens, unless the temporary
// archive (0, 300) holds a negative first value for a rover's screen.
TEST_F(GblSurveyControllerTest, TheHourglassShowsWhileTheScreenOpensUnlessArchive300AsksOtherwise)
{
    const struct {
        const char* what;
        std::optional<short> flag; // none: no archive
        bool hourglass;
    } cases[] = {
        {"without the archive", std::nullopt, true},
        {"with a negative value", -1, false},
        {"with 0", 0, true},
        {"with a positive value", 1, true},
    };
    SurveyHourglassWindowC window;
    GUI::SubSystemC::SetSimWindowHandle(&window);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.flag) {
            CPI::TemporaryArchiveC archive(0, SurveyControllerC::ARCHIVE_NO_HOURGLASS, 1);
            archive << *c.flag;
            ASSERT_TRUE(archive.Store());
        }
        window.hourglassSeen = false;
        SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(window.hourglassSeen, c.hourglass);
        window.hourglassSeen = false;
        GUI::DesktopC::Instance()->Invalidate();
        GUI::DesktopC::Instance()->RepaintIfChanged();
        EXPECT_FALSE(window.hourglassSeen) << "gone once the screen is open";
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
    GUI::SubSystemC::SetSimWindowHandle(nullptr);
}

TEST_F(GblSurveyControllerTest, F2SaysNotImplemented)
{
    SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    screen->OnF2Pressed();
    EXPECT_EQ(std::u16string(GUI::DesktopC::Instance()->GetMessage().c_str()), u"Not implemented");
}

} // namespace
