// The roads application driven by keys from its start, on a road job of
// one layer on the card: a new project with that job, the stake menu's
// stringline, a new task walked through its pages to the begin screen;
// then the application ended with back and started again, where the
// recently used projects offer the project and F4 reopens its last task,
// whose begin screen continues with F1 to the measuring screen.
#include "ProjUtm32.h"
#include "RoadsKeyFixture.h"
#include "WYM_SetoutModel.h"

#include "GBL_MeasResults.h"
#include "AblPointStore.h"
#include "AblUtm32.h"
#include "CVT_ActiveCoordSys.h"
#include "WYM_InfoPageConfig.h"
#include "WYM_ModelManager.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutValueIds.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbVariant.h"
#include "SDI_NexoMdbInterface.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/GUI_SimWindow.h"
#include "uikit/GUI_SubSystem.h"

#include "uikit/GUI_AppMgnt.h"
#include "utilkit/UTL_TextTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace WymRoadsKeyScriptTests {

using namespace WYM;

// What the receiver answers when a point's raw-data record is to be saved.
int s_rawDataAnswer = 0;

using WymTest::ProjUtm32;

class RoadsKeyScriptTest : public WymTest::RoadsKeyFixture {
protected:
    // The help text of the page on the screen (the keypad has no help key).
    static std::string ShownHelp()
    {
        GUI::ControllerC* page = App()->GetActiveController();
        while (page != nullptr && page->GetActiveController() != nullptr) {
            page = page->GetActiveController();
        }
        const GUI::BaseDialogC* dialog = page != nullptr ? page->GetActiveDialog() : nullptr;
        return dialog != nullptr ? ScreenTest::Utf8(dialog->GetHelpStr()) : std::string("no page shown");
    }
};

TEST_F(RoadsKeyScriptTest, FromTheStartThroughANewProjectToTheBeginScreenAndBackAfterARestart)
{
    WymTest::MakeRoadJob(u"ROAD A", true);
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("STAKED"));
    ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ("Projects (CF card) | Project", Shown()) << "no project used yet: the project list";

    Press({GUI::KEY_F2});
    EXPECT_EQ("New project", ScreenTest::Utf8(Screen().title));
    Type("BRIDGE");
    Press({GUI::KEY_CURSOR_UP, GUI::KEY_CURSOR_RIGHT});
    const std::string jobs = Shown();
    EXPECT_NE(std::string::npos, jobs.find("Measurement job : STAKED | Road job        : ROAD A")) << jobs;
    Press({GUI::KEY_F1});
    EXPECT_EQ("Projects (CF card) | BRIDGE | Project", Shown()) << "stored and listed first";

    Press({GUI::KEY_F1});
    EXPECT_EQ(RoadApplicationBaseC::ID_MAIN_MENU, App()->GetActiveControllerID()) << Shown();
    EXPECT_NE(std::string::npos, Shown().find("2 Stake out")) << Shown();
    Press({'2'});
    EXPECT_EQ("Stake out | 1 Stringline | 2 Individual stringline | 3 Cross slope | 4 Manual slope | 5 Slope | "
              "6 Crown | 7 Layer",
              Shown());
    Press({'1'});
    EXPECT_EQ("Stringline | Recently used tasks", Shown()) << "no task yet";

    // The new task: start, view, map and define pages.
    Press({GUI::KEY_F2});
    EXPECT_EQ("New task", ScreenTest::Utf8(Screen().title));
    EXPECT_NE(std::string::npos, Shown().find("Task type        : Stringline | Task name        : Stringline1 | "
                                              "Zig-zag          : No | Horizontal shift : None | Vertical shift   : None"))
        << "the labels whole: " << Shown();
    Press({GUI::KEY_F1});
    EXPECT_EQ("Layer and view", ScreenTest::Utf8(Screen().title));
    EXPECT_NE(std::string::npos, Shown().find("Layers          : L1 | Choose lines on : ")) << Shown();
    Press({GUI::KEY_F1});
    EXPECT_EQ("Map", ScreenTest::Utf8(Screen().title));
    EXPECT_NE(std::string::npos, Shown().find("|  CL")) << "the centreline chosen: " << Shown();
    Press({GUI::KEY_F1});
    EXPECT_EQ("Task settings", ScreenTest::Utf8(Screen().title));
    const std::string define = Shown();
    EXPECT_NE(std::string::npos, define.find("Stringline       : CL")) << define;
    EXPECT_NE(std::string::npos, define.find("Start chainage   : 0.000 m | End chainage     : 100.000 m"))
        << "the layer's range, its labels whole: " << define;
    EXPECT_EQ("END", Keys());
    Press({GUI::KEY_F1});
    EXPECT_EQ(RoadApplicationBaseC::ID_LAST_USED_TASKS, App()->GetActiveControllerID());
    EXPECT_EQ("Stake out | Job       : STAKED | Data job  : STAKED | Config set: SafeConfig | Antenna   :", Shown()) << "the begin screen";

    // Back out to the end of the application: the task is listed on the way.
    Press({GUI::KEY_ESC});
    EXPECT_EQ("Stringline | Recently used tasks |     Stringline1", Shown());
    Press({GUI::KEY_ESC, GUI::KEY_ESC, GUI::KEY_ESC});
    EXPECT_EQ(RoadApplicationBaseC::ID_LAST_USED_PROJECTS, App()->GetActiveControllerID()) << Shown();
    EXPECT_EQ("Projects | Recently used projects |     BRIDGE (CARD)", Shown()) << "listed at once";
    Press({GUI::KEY_ESC});
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(nullptr, App());

    ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ("Projects | Recently used projects |     BRIDGE (CARD)", Shown());
    EXPECT_EQ("LAST", ScreenTest::Utf8(Screen().keys[3]));
    Press({GUI::KEY_F4});
    EXPECT_EQ("Stake out | Job       : STAKED | Data job  : STAKED | Config set: SafeConfig | Antenna   :", Shown()) << "the last task's begin screen";
    EXPECT_EQ(RoadApplicationBaseC::ID_BEGIN, App()->GetActiveControllerID());

    // F1 continues to the measuring screen: a stringline's General, Stake,
    // Info and Plot pages, the occupation ready to start.
    Press({GUI::KEY_F1});
    GUI::ControllerC* begin = App()->GetActiveController();
    ASSERT_NE(nullptr, begin);
    EXPECT_EQ(BaseBeginControllerC::ID_MEASURING, begin->GetActiveControllerID());
    EXPECT_EQ("Stringline |  General Stake Info Plot | Point ID           : | Antenna height     : 0.000 m | "
              "Def. chainage      : | Increment          : | Stake offset       : | Stake height diff. :",
              Shown());
    EXPECT_EQ("OCUPY", Keys());
    // The run's application record in the measurement job, the set-out
    // model's as well: a stringline stakes under type 10041.
    auto* measuring = dynamic_cast<MeasControllerC*>(begin->GetActiveController());
    ASSERT_NE(nullptr, measuring);
    const ODM::DbApplicationRefC application = measuring->GetMeasResults()->GetApplication();
    ASSERT_FALSE(application.IsNull());
    {
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        EXPECT_EQ(std::u16string(application->GetApplId()), u"ApplWaymaker");
        EXPECT_EQ(application->GetApplType(), 10041u);
        EXPECT_EQ(application.Ptr(), ConfigContainerC::Instance()->GetActiveSetoutModel()->GetDbApplication().Ptr());
        reading.Commit();
    }
    EXPECT_EQ("CH+", ScreenTest::Utf8(Screen().keys[3]));
    Press({GUI::KEY_F6});
    EXPECT_EQ("Stringline |  General Stake Info Plot | Chainage | CL offset        : | Angle to pt      : | "
              "Dist. to pt      : | Fill             : | Quality          : | To tangent point :",
              Shown())
        << "F6: the Stake page, every caption whole";
    // F6 again: the Info page, every caption whole: the centreline's height
    // difference and height, the offset and height difference to the
    // reference.
    Press({GUI::KEY_F6});
    EXPECT_EQ("Stringline |  General Stake Info Plot | Task       : Stringline1 | Chainage   : | CL offset  : | "
              "Off. ref.  : | dH ref.    : | CL ht diff : | CL height  :",
              Shown());
}

// A point staked from the measuring screen by keys: in state 3 F1 offers
// STORE; a store that fails keeps nothing and the point, F1 then stores it
// once; the user's close (ESC) asks 1650, No cancels the point and Yes stores
// it, the screen staying either way; a point out of tolerance that the user
// does not keep (554, QUIT) is dropped, one kept (CONT) is stored. A fresh
// connection finds each stored point with its "staked" result under type
// 10041 and the stringline values the set-out model held. The point stored
// last becomes the to-point and values 60 to 62 (the job held none at first:
// they were invalid and the to-point as configured).
// Each page of a slope task's wizard has a title of its own and shows its
// labels whole, the shift pages' longest shift type among them: with rails
// (method 2) and with a reference offset and traveller (method 3).
TEST_F(RoadsKeyScriptTest, TheSlopeTaskPagesAreTitledAndShowTheirLabelsWhole)
{
    WymTest::MakeRoadJob(u"ROAD A", true);
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("STAKED"));
    ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
    GUI::PresentationLoopC::ProcessPending();
    Press({GUI::KEY_F2});
    Type("BRIDGE");
    Press({GUI::KEY_F1, GUI::KEY_F1, '2', '5'});
    ASSERT_EQ("Slope | Recently used tasks", Shown());
    RoadConfigModelC* settings = GetRegisteredModel<RoadConfigModelC>(MODEL_ROAD_CONFIG);
    ASSERT_NE(nullptr, settings);
    const struct {
        long method;
        const char* slopePage;
    } cases[] = {
        {2, "Slope settings | Batter           : Cut | Rail over batter : 0.000 m | Rail over ground : 0.000 m"},
        {3, "Slope settings | Reference offset : 0.000 m | Traveller height : 0.000 m"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        settings->SetSlopeMethod(c.method);
        Press({GUI::KEY_F2});
        // A constant horizontal and a linear vertical shift: both shift pages follow the slope page.
        Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_DOWN,
               GUI::KEY_CURSOR_RIGHT});
        EXPECT_NE(std::string::npos, Shown().find("Horizontal shift : Constant | Vertical shift   : Linear")) << Shown();
        std::vector<std::string> titles{ScreenTest::Utf8(Screen().title)};
        std::vector<std::string> pages;
        while (titles.size() < 10 && App()->GetActiveControllerID() == RoadApplicationBaseC::ID_LAST_USED_TASKS &&
               titles.back() != "Stake out") {
            pages.push_back(Shown());
            const std::string help = ShownHelp();
            EXPECT_TRUE(!help.empty() && help.find("[10040:") == std::string::npos) << titles.back() << ": " << help;
            if (titles.back() == "Shift settings") {
                EXPECT_EQ("Shift the line over a chainage range", ShownHelp());
            }
            Press({GUI::KEY_F1});
            titles.push_back(ScreenTest::Utf8(Screen().title));
        }
        EXPECT_EQ((std::vector<std::string>{"New task", "Layer and view", "Map", "Task settings", "Slope settings",
                                            "Shift settings", "Shift settings", "Stake out"}),
                  titles);
        ASSERT_EQ(7u, pages.size());
        EXPECT_EQ(0u, pages[0].rfind("New task | Task type        : Slope | ", 0)) << pages[0];
        EXPECT_NE(std::string::npos, pages[1].find("Choose lines on : Cross section")) << pages[1];
        EXPECT_EQ(c.slopePage, pages[4]);
        EXPECT_NE(std::string::npos, pages[5].find("Shift type        : Constant horizontal | Start chainage    : 0.000 m | "
                                                   "Shift at start    : 0.000 m | End chainage      : 100.000 m"))
            << pages[5];
        EXPECT_NE(std::string::npos, pages[6].find("Shift type        : Linear vertical | ")) << pages[6];
        EXPECT_NE(std::string::npos, pages[6].find("| Outside the range : ")) << pages[6];
        Press({GUI::KEY_ESC});
        ASSERT_EQ(0u, Shown().rfind("Slope | Recently used tasks", 0)) << Shown();
    }
}

// A crown task walked from the start to its measuring screen: its Stake
// and Info pages show every caption whole.
TEST_F(RoadsKeyScriptTest, ACrownTasksStakeAndInfoPagesShowTheirCaptionsWhole)
{
    // A carriageway falling 2 % to both edges from the centreline.
    std::vector<WymTest::RoadJobLineT> lines;
    for (const auto& [name, y, height] : {std::tuple{u"LE", 2003.5, 99.93}, std::tuple{u"CL", 2000.0, 100.0},
                                          std::tuple{u"RE", 1996.5, 99.93}}) {
        GMP::Polyline3DC polyline;
        ASSERT_EQ(0, polyline.AddSegment(GMP::LineC(GMP::Point3DC(1000, y, std::nan("")), GMP::Point3DC(1100, y, std::nan("")))));
        ASSERT_EQ(0, polyline.GetVerticalAlignment()->AddSegment(
                         GMP::LineC(GMP::Point3DC(0, height, std::nan("")), GMP::Point3DC(100, height, std::nan("")))));
        lines.push_back({name, polyline, std::u16string_view(name) == u"CL", {{0, 0, 0.0, 100.0}}});
    }
    ASSERT_NO_FATAL_FAILURE(WymTest::WriteRoadJob(u"ROAD C", lines));
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("STAKED"));
    ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
    GUI::PresentationLoopC::ProcessPending();
    Press({GUI::KEY_F2});
    Type("BRIDGE");
    Press({GUI::KEY_F1, GUI::KEY_F1, '2', '6'});
    ASSERT_EQ("Crown | Recently used tasks", Shown());
    // The new task: its lines chosen on the cross section at 50 m.
    Press({GUI::KEY_F2, GUI::KEY_F1, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    Type("50");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    ASSERT_EQ("Map | Left line : LE | Right line: RE", Shown());
    Press({GUI::KEY_F1});
    ASSERT_EQ("Task settings", ScreenTest::Utf8(Screen().title));
    Press({GUI::KEY_F1});
    ASSERT_EQ(0u, Shown().rfind("Stake out | Job       : STAKED", 0)) << "the begin screen: " << Shown();
    Press({GUI::KEY_F1, GUI::KEY_F6});
    EXPECT_EQ("Crown |  General Stake Info Plot | Chainage | CL offset        : | Angle to pt      : | "
              "Dist. to pt      : | Delta ht L       : | Delta ht R       : | Quality          : | To tangent point :",
              Shown());
    Press({GUI::KEY_F6});
    EXPECT_EQ("Crown |  General Stake Info Plot | Task        : Crown1 | Chainage    : | CL offset   : | "
              "dH crown    : | Active line : | dH L slope  : | dH R slope  :",
              Shown());
}

// Every title and help that a roads screen looks up by its panel id, for
// every set-out type, is a text of the roads table: no screen shows an empty
// title or help line where it names one.
TEST_F(RoadsKeyScriptTest, EveryPanelTitleAndHelpTheScreensLookUpHasItsText)
{
    constexpr unsigned short NONE = UTL::TextTableC::NO_TEXT;
    const long setoutTypes[] = {0, 1, 2, 3, 4, 5, 6, 7, 501, 502, 503, 504, 505, 506, 507, 508};
    for (long panel = 0; panel <= 51; ++panel) {
        for (const long type : setoutTypes) {
            SCOPED_TRACE(testing::Message() << "panel " << panel << ", set-out type " << type);
            for (const unsigned short token : {PanelInfoC::TitleTok(panel, type), PanelInfoC::HelpTok(panel, type)}) {
                if (token != NONE) {
                    const std::optional<std::u16string> text =
                        UTL::TextTableC::Find(static_cast<unsigned short>(APPL_ROADS), token);
                    EXPECT_TRUE(text.has_value() && !text->empty()) << "token " << token;
                }
            }
        }
    }
}

// The begin screen's settings menu (F2) opens as often as it is asked for:
// closed with ESC it gives the begin screen back with its keys, and F2
// opens it again.
TEST_F(RoadsKeyScriptTest, TheBeginScreensSettingsMenuOpensAgainAfterItIsClosed)
{
    ASSERT_NO_FATAL_FAILURE(ToANewBeginScreen("MENU"));
    const std::string begin = Shown();
    ASSERT_EQ(0u, begin.rfind("Stake out | Job       : STAKED", 0)) << begin;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        Press({GUI::KEY_F2});
        EXPECT_EQ("Settings | 1 Project settings | 2 Road settings", Shown());
        Press({GUI::KEY_ESC});
        EXPECT_EQ(begin, Shown());
        EXPECT_EQ("CONT", Keys());
    }
    // Its measuring screen likewise: left with ESC, F1 shows it again.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        Press({GUI::KEY_F1});
        EXPECT_EQ(0u, Shown().rfind("Stringline |  General Stake Info Plot |", 0)) << Shown();
        Press({GUI::KEY_ESC});
        EXPECT_EQ(begin, Shown());
    }
}

TEST_F(RoadsKeyScriptTest, FromTheMeasuringScreenTheStoppedPointIsStoredAsStakedWithItsSetoutValues)
{
    constexpr double kLatitude = 0.8, kLongitude = 0.12; // radians, in UTM zone 32
    ASSERT_NO_FATAL_FAILURE(ToANewBeginScreen("KERB"));
    RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    ASSERT_NE(nullptr, config);
    config->SetToPoint(StringC(u"BM1"));
    const WymTest::ActiveUtm32T grid;
    MeasControllerC* measuring = ContinueToMeasuring();
    ASSERT_NE(nullptr, measuring);
    SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
    ASSERT_NE(nullptr, setout);
    // Nothing stored in the job yet: no last point to orient to.
    EXPECT_EQ(std::u16string(u"BM1"), std::u16string(config->GetToPoint().c_str()));
    for (const long id : {SV_ORIENT_POINT_E, SV_ORIENT_POINT_N, SV_ORIENT_POINT_H}) {
        EXPECT_FALSE(setout->GetDouble(id).IsValid()) << id;
    }
    // The test gives the set-out values of each point itself: the road
    // model computes none from the points' positions (which reach it at
    // most every quarter second of the system clock).
    measuring->GetRoadModel()->DetachPositionObserver();
    config->SetQualityCheck(4); // the position against its limit
    config->SetPosLimit(0.05);
    // No receiver runs a raw-data log here: it keeps no record of the
    // points (0), or refuses them as a full card would.
    SDI::NexoMdbInterface& receiver = *SDI::NexoMdbInterface::getNexoMdbInterface();
    const SDI::NexoMdbInterface::SaveFn saved = receiver.get_pfSaveMdbPointRecord();
    receiver.set_pfSaveMdbPointRecord(
        [](const ODM::PositionC*, const SDI::GPSMeasDataImplC*, SDI::NexoMdbInterface::SDI_ADDITIONAL_POINTDATA&) {
            return s_rawDataAnswer;
        });
    struct RestoreT {
        SDI::NexoMdbInterface& receiver;
        SDI::NexoMdbInterface::SaveFn saved;
        ~RestoreT() { receiver.set_pfSaveMdbPointRecord(saved); }
    } restore{receiver, saved};

    // What the screen shows of a point occupied and stopped at `guideDist`
    // from the design point.
    const auto stopAt = [&](const char16_t* id, double offset, double guideDist) {
        GBL::SurveyModelC& model = *measuring->GetSurveyModel();
        model.SetPointId(id, true);
        model.SetPosition(ABL::TEST::measuredAt(kLatitude, kLongitude, 410.0));
        SDI::GPSMeasDataC meas;
        meas.GetImpl()->occupationTime = SDI::GPSTimeC(0, 5000);
        meas.GetImpl()->setSatInfo(9, 8);
        model.SetMeasData(meas);
        setout->SetDouble(SV_SL_OFFSET, DoubleC(offset, true));
        setout->SetStr(SV_SL_NAME, StrC(StringC(u"CL"), true));
        setout->SetDouble(SV_GUIDE_DIST, DoubleC(guideDist, true));
        measuring->SetSurveyState(GBL::SS_Stopped);
        GUI::PresentationLoopC::ProcessPending();
    };
    // A point whose raw-data record the receiver refuses: nothing of it is
    // kept, the point waits for F1 again, which stores it once.
    const auto resultsInTheJob = [] {
        GBL::TEST::FreshJobC job("STAKED");
        return ABL::TEST::pointResultsOf(job.database()).size();
    };
    s_rawDataAnswer = -1;
    stopAt(u"K0", -0.125, 0.01);
    EXPECT_EQ("STORE", Keys());
    Press({GUI::KEY_F1});
    EXPECT_EQ(GBL::SS_Stopped, measuring->GetSurveyState());
    EXPECT_EQ("STORE", Keys());
    EXPECT_EQ(0u, resultsInTheJob());
    s_rawDataAnswer = 0;
    Press({GUI::KEY_F1});
    EXPECT_EQ(GBL::SS_Ready, measuring->GetSurveyState());
    EXPECT_EQ(1u, resultsInTheJob());

    const std::size_t asked = m_system.LoggedTexts().size();
    stopAt(u"K1", -0.25, 0.01);
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_NO);
    Press({GUI::KEY_ESC});
    EXPECT_TRUE(IsShown(measuring)) << "the screen stays";
    EXPECT_EQ(GBL::SS_Ready, measuring->GetSurveyState()) << "No cancels the point";
    stopAt(u"K2", -0.5, 0.02);
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_ESC});
    EXPECT_TRUE(IsShown(measuring));
    EXPECT_EQ(GBL::SS_Ready, measuring->GetSurveyState()) << "Yes stores the point";
    // The stored point is the last one: the to-point, its grid position
    // (PROJ's) values 60 to 62.
    EXPECT_EQ(std::u16string(u"K2"), std::u16string(config->GetToPoint().c_str()));
    const PJ_COORD utm = ProjUtm32(kLatitude, kLongitude, 410.0);
    EXPECT_NEAR(utm.enu.e, setout->GetDouble(SV_ORIENT_POINT_E).GetDbl(), 0.001);
    EXPECT_NEAR(utm.enu.n, setout->GetDouble(SV_ORIENT_POINT_N).GetDbl(), 0.001);
    EXPECT_NEAR(410.0, setout->GetDouble(SV_ORIENT_POINT_H).GetDbl(), 0.001);
    const std::vector<std::string> logged = m_system.LoggedTexts();
    std::size_t questions = 0;
    for (std::size_t i = asked; i < logged.size(); ++i) {
        questions += logged[i].rfind("Message 1650", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(2u, questions) << ::testing::PrintToString(logged);

    stopAt(u"K3", -0.75, 0.5);
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_QUIT); // 554: not kept
    Press({GUI::KEY_F1});
    EXPECT_EQ(GBL::SS_Ready, measuring->GetSurveyState()) << "out of tolerance: dropped";
    stopAt(u"K4", -1.0, 0.5);
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_CONT); // 554: kept all the same
    Press({GUI::KEY_F1});
    EXPECT_EQ(GBL::SS_Ready, measuring->GetSurveyState());
    EXPECT_EQ("OCUPY", Keys());

    GBL::TEST::FreshJobC job("STAKED");
    std::map<std::u16string, double> offsets;
    for (const ODM::DbPointResultRefC& result : ABL::TEST::pointResultsOf(job.database())) {
        const std::u16string id = result->GetTechnicalPoint()->GetAbstractPoint()->GetPointId();
        EXPECT_EQ(std::string(result->GetRoleName()), "staked") << std::string(id.begin(), id.end());
        EXPECT_EQ(result->GetApplication()->GetApplType(), 10041u);
        ODM::DbVariantC value;
        const ODM::DbGenericResultC* block = result->PeekGenericPointResData();
        ASSERT_NE(nullptr, block);
        ASSERT_TRUE(block->GetVariant("_OffsetStrline", value)) << std::string(id.begin(), id.end());
        offsets[id] = value.GetDoubleVal();
    }
    const std::map<std::u16string, double> expected = {{u"K0", -0.125}, {u"K2", -0.5}, {u"K4", -1.0}};
    EXPECT_EQ(expected, offsets);
}

// The host's window: counts the beeps.
class BeepCountingWindowC : public GUI::SimWindowI {
public:
    void postUserMessage(unsigned) override {}
    void screenChanged() override {}
    void beep() override { ++beeps; }

    int beeps = 0;
};

// On the manual clock, with the beep near the point on at 0.5 m: every
// 330 ms a beep while the antenna is nearer than that, none at 0.5 m
// exactly; the road configuration's setting switched off (5018, 1) and on
// again (5018, 0) while the screen is shown; none once it is closed.
TEST_F(RoadsKeyScriptTest, TheMeasuringScreenBeepsBelowTheDistanceToThePointNotAtIt)
{
    BeepCountingWindowC window;
    GUI::SubSystemC::SetSimWindowHandle(&window);
    struct WindowT {
        ~WindowT() { GUI::SubSystemC::SetSimWindowHandle(nullptr); }
    } host;
    ASSERT_NO_FATAL_FAILURE(ToANewBeginScreen("BEEP"));
    RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    ASSERT_NE(nullptr, config);
    config->SetBeepNearPt(0);
    config->SetDistToPt(0.5);
    MeasControllerC* measuring = ContinueToMeasuring();
    ASSERT_NE(nullptr, measuring);
    SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
    ASSERT_NE(nullptr, setout);
    setout->SetDouble(SV_DESIGN_E, DoubleC(100.0, true));
    setout->SetDouble(SV_DESIGN_N, DoubleC(200.0, true));
    const double height = 10.0;
    // The beeps of the next second (three periods of 330 ms) at `east`.
    const auto beepsAt = [&](double east) {
        setout->SetPt3D(SV_MEAS_POS, Pt3DC(east, 200.0, &height));
        const int before = window.beeps;
        GUI::PresentationLoopC::AdvanceTime(990);
        GUI::PresentationLoopC::ProcessPending();
        return window.beeps - before;
    };
    EXPECT_EQ(0, beepsAt(100.5)) << "at the distance";
    EXPECT_EQ(3, beepsAt(100.25)) << "below it";
    EXPECT_EQ(3, beepsAt(99.5 + 1.0 / 1024)) << "below it, west";
    EXPECT_EQ(0, beepsAt(103.0));

    config->SetBeepNearPt(1);
    config->GetSubject()->Notify(EV_BEEP_NEAR_POINT_CHANGED, 1);
    EXPECT_EQ(0, beepsAt(100.25)) << "switched off";
    config->SetBeepNearPt(0);
    config->GetSubject()->Notify(EV_BEEP_NEAR_POINT_CHANGED, 0);
    EXPECT_EQ(3, beepsAt(100.25)) << "switched on again";

    Press({GUI::KEY_ESC}); // closed: the begin screen again
    ASSERT_EQ(0u, Shown().rfind("Stake out | Job       : STAKED", 0)) << Shown();
    EXPECT_EQ(0, beepsAt(100.25)) << "the screen closed";
}

TEST_F(RoadsKeyScriptTest, ANewProjectStoredFromItsGeneralTabTakesTheJobsTabDefaultsAndContinues)
{
    WymTest::MakeRoadJob(u"ROAD A", true);
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("STAKED"));
    ASSERT_EQ(ABL::START_OK, Start10040(0, 0));
    GUI::PresentationLoopC::ProcessPending();
    Press({GUI::KEY_F2});
    Type("CULVERT");
    Press({GUI::KEY_F1}); // stored without ever showing the Jobs tab
    EXPECT_EQ("Projects (CF card) | CULVERT | Project", Shown());
    Press({GUI::KEY_F1});
    EXPECT_EQ(RoadApplicationBaseC::ID_MAIN_MENU, App()->GetActiveControllerID()) << Shown();
    EXPECT_NE(std::string::npos, Shown().find("2 Stake out")) << Shown();
}

} // namespace WymRoadsKeyScriptTests
