// The desktop's menus on the running receiver, driven by keys from the
// desktop: PROG opens the program menu of the applications present, USER the
// main menu of the commands grouped; every line starts its screen, closing
// that returns to the desktop, a refused command shows its tester's message
// and ESC steps back. Each test runs without and with the survey application
// plug-ins loaded by dlopen, whose lines then appear.
#include "GBL_AntennaManagementApp.h"
#include "GBL_BeginPanel.h"
#include "GBL_ConfEventInput.h"
#include "GBL_ConfLog.h"
#include "GBL_ConfNmeaOutput.h"
#include "GBL_ConfPPSOutput.h"
#include "GBL_ConfTiltMeteo.h"
#include "GBL_ConfigAntenna.h"
#include "GBL_ConfigDisplay.h"
#include "GBL_ConfigExtOscillator.h"
#include "GBL_ConfigPointOccupation.h"
#include "GBL_ConfigQualityControl.h"
#include "GBL_ConfigRealTimeMode.h"
#include "GBL_ConfigSatSettings.h"
#include "GBL_ConfigSeismicRecord.h"
#include "GBL_ConfigTimeInitPos.h"
#include "GBL_ConfigUnitsFormats.h"
#include "GBL_GpsConfPowerUpDn.h"
#include "GBL_InterfacesEdit.h"
#include "GBL_InterfacesStatus.h"
#include "GBL_StatusTiltAndMeteo.h"
#include "GBL_SurveyController.h"
#include "GBL_UtiTransferObj.h"
#include "GBL_WakeUpController.h"
#include "GblFirmwareRun.h"
#include "GblMeasuringFirmwareFixture.h"
#include "GblSurveyScreen.h"
#include "Status/GBL_GpsStatusSurveyOccupInfo.h"
#include "Status/GBL_GpsStatusTabbed.h"
#include "Status/GBL_StatusLogging.h"
#include "Status/GBL_StatusPosition.h"
#include "Status/GBL_SystemInfo.h"

#include "appframe/ABL_ConfLightsBeepController.h"
#include "appframe/ABL_JobManagementController.h"
#include "appframe/ABL_MainMenu.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_NewJobController.h"
#include "appframe/ABL_ProgramMenu.h"
#include "appframe/ABL_QuickAccessController.h"
#include "appframe/ABL_SurveyApplication.h"
#include "appframe/tests/AblJobFixture.h"
#include "os/Module.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_KeyScript.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/GoldenScreen.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <list>
#include <span>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using ScreenTest::Utf8;

// What choosing a line does.
enum class OutcomeT {
    Opens,    // its application shows the screen
    Switches, // a switch: it runs, the menu closes, nothing opens
    Refused,  // its tester refuses on this receiver (message 955) and the menu stays
};

struct LineT {
    const char* text;
    long command;
    OutcomeT outcome;
    std::optional<std::type_index> screen; // the shown screen, when it opens
    bool plugin = false;                   // a line of a plug-in's application
};

// The program menu, top to bottom. The hidden point needs a measuring
// screen holding the sensor, which the desktop has not.
const LineT PROGRAM_LINES[] = {
    {"Survey", ABL::ProgramMenuC::LINE_SURVEY, OutcomeT::Opens, typeid(GBL::GPSBeginPanelControllerC)}, // controller 100
    {"Stake out", 10005, OutcomeT::Opens, typeid(GBL::GPSBeginPanelControllerC), true},
    {"Reference line", 10010, OutcomeT::Opens, typeid(GBL::GPSBeginPanelControllerC), true},
    {"Hidden point", 10060, OutcomeT::Refused, std::nullopt},
    {"Wake-up sessions", 10069, OutcomeT::Opens, typeid(GBL::WakeUpControllerC)},
    {"Antennas", 600, OutcomeT::Opens, typeid(GBL::AntennaMgtControllerC)},
    {"Configuration sets", 602, OutcomeT::Opens, typeid(ABL::QuickAccessControllerC)},
    {"Transfer antennas", 920, OutcomeT::Opens, typeid(GBL::UtiTransferAntennaAppC)},
};

// The main menu's groups with their lines, top to bottom. The reference
// and rover device pages and the real-time status refuse without a
// real-time link of that kind.
const LineT CONFIGURATION_LINES[] = {
    {"Real-time mode", 228, OutcomeT::Opens, typeid(GBL::ConfigRealTimeModeControllerC)}, // controller 415
    {"Rover", 226, OutcomeT::Refused, std::nullopt},
    {"Reference 1", 224, OutcomeT::Refused, std::nullopt},
    {"Reference 2", 225, OutcomeT::Refused, std::nullopt},
    {"Interfaces", 216, OutcomeT::Opens, typeid(GBL::GpsConfigInterfacesEditCtrlC)},
    {"NMEA output 1", 804, OutcomeT::Opens, typeid(GBL::ConfigNmeaOutputControllerC)}, // controller 408
    {"NMEA output 2", 805, OutcomeT::Opens, typeid(GBL::ConfigNmeaOutputControllerC)}, // controller 409
    {"PPS output", 806, OutcomeT::Opens, typeid(GBL::ConfigPPSOutputControllerC)},     // controller 412
    {"Event input", 208, OutcomeT::Opens, typeid(GBL::ConfEventInputControllerC)},     // controller 402
    {"Antenna", 201, OutcomeT::Opens, typeid(GBL::ConfigAntennaControllerC)},          // controller 400
    {"Point occupation", 222, OutcomeT::Opens, typeid(GBL::ConfigPointOccupationControllerC)}, // controller 413
    {"Quality control", 223, OutcomeT::Opens, typeid(GBL::QualityControlControllerC)},          // controller 414
    {"Units and formats", 235, OutcomeT::Opens, typeid(GBL::GblUnitsFormatsControllerC)},       // controller 11
    {"Display", 206, OutcomeT::Opens, typeid(GBL::GblConfigDisplayControllerC)},                // controller 4
    {"Lights and beep", 218, OutcomeT::Opens, typeid(ABL::ConfLightsBeepControllerC)},          // controller 9
    {"Screen illumination off", 42, OutcomeT::Switches, std::nullopt},
    {"Touch screen off", 41, OutcomeT::Switches, std::nullopt},
    {"Logging", 219, OutcomeT::Opens, typeid(GBL::ConfLogControllerC)},                   // controller 405
    {"Tracking", 809, OutcomeT::Opens, typeid(GBL::ConfigSatSettingsControllerC)},        // controller 418
    {"Maximum tracking", 24, OutcomeT::Switches, std::nullopt},
    {"Time and initial position", 808, OutcomeT::Opens, typeid(GBL::ConfigTimeInitPosControllerC)}, // controller 422
    {"Power up and down", 221, OutcomeT::Opens, typeid(GBL::GpsConfPowerUpDnControllerC)},          // controller 10
    {"Tilt sensor", 802, OutcomeT::Opens, typeid(GBL::ConfigTiltAndMeteoControllerC)},              // controller 420
    {"Meteo sensor", 807, OutcomeT::Opens, typeid(GBL::ConfigTiltAndMeteoControllerC)},             // controller 406
    {"Seismic recording", 232, OutcomeT::Opens, typeid(GBL::ConfigSeismicRecordControllerC)},       // controller 419
    {"External oscillator", 236, OutcomeT::Opens, typeid(GBL::ConfigExtOscillatorControllerC)},     // controller 424
};
const LineT STATUS_LINES[] = {
    {"Position status", 411, OutcomeT::Opens, typeid(GBL::StatusPositionControllerC)},
    {"Satellite status", 413, OutcomeT::Opens, typeid(GBL::SatelliteControllerC)},
    {"Real-time status", 412, OutcomeT::Refused, std::nullopt},
    {"Connect GSM", 6, OutcomeT::Switches, std::nullopt},
    {"Logging status", 406, OutcomeT::Opens, typeid(GBL::StatusLoggingControllerC)},
    {"Occupation information", 410, OutcomeT::Opens, typeid(GBL::StaSurveyOccupInfoControllerC)},
    {"Interfaces status", 403, OutcomeT::Opens, typeid(GBL::GpsConfigInterfacesStatusCtrlC)},
    {"Receiver information", 404, OutcomeT::Opens, typeid(GBL::VersionControllerC)}, // controller 106
    {"Meteo sensor status", 407, OutcomeT::Opens, typeid(GBL::StatusTiltAndMeteoControllerC)}, // controller 407
    {"Tilt sensor status", 416, OutcomeT::Opens, typeid(GBL::StatusTiltAndMeteoControllerC)},  // controller 421
};

const LineT JOB_LINES[] = {
    {"Jobs of the device", 940, OutcomeT::Opens, typeid(ABL::JobManagementControllerC)},
    {"Make a new job", 941, OutcomeT::Opens, typeid(ABL::NewJobControllerC)},
};

struct GroupT {
    const char* title;
    std::span<const LineT> lines;
};
const GroupT GROUPS[] = {{"Configuration", CONFIGURATION_LINES}, {"Status", STATUS_LINES}, {"Jobs", JOB_LINES}};

constexpr long MSG_NOT_POSSIBLE = 955;

class DesktopMenusTest : public GBL::TEST::MeasuringFirmwareTest,
                         public ::testing::WithParamInterface<bool>,
                         protected ScreenTest::Keys {
protected:
    void SetUp() override
    {
        if (WithPlugins()) {
            // As the program loads them, in its order.
            for (const char* name : {"stakeapp", "reflineapp"}) {
                OS::ModuleC& plugin = m_plugins.emplace_back();
                ASSERT_TRUE(plugin.open(TestSupport::builtModule(name).c_str())) << plugin.lastError();
            }
        }
        MeasuringFirmwareTest::SetUp();
        GUI::DesktopC::Instance()->Reset();
        ABL::InstallMenuKeys(); // as the presentation task does when its loop starts
    }
    void TearDown() override
    {
        GBL::TEST::closeSurveyScreensAndJobs();
        MeasuringFirmwareTest::TearDown();
        GUI::DesktopC::Instance()->Reset();
        m_plugins.clear(); // their screens went with the applications
    }

    static bool WithPlugins() { return GetParam(); }
    static std::string Suffix() { return WithPlugins() ? "-plugins" : ""; }

    // The program menu's lines present in this run.
    static std::vector<LineT> ProgramLines()
    {
        std::vector<LineT> lines;
        for (const LineT& line : PROGRAM_LINES) {
            if (!line.plugin || WithPlugins()) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    static std::size_t HiddenPointLine()
    {
        const std::vector<LineT> lines = ProgramLines();
        std::size_t line = 0;
        while (line < lines.size() && lines[line].command != 10060) {
            ++line;
        }
        return line;
    }
    // A menu's row as the screen shows it: the digit of lines 1 to 9, then
    // the text.
    static std::string Row(std::size_t index, const char* text)
    {
        return std::string(1, index < 9 ? static_cast<char>('1' + index) : ' ') + " " + text;
    }
    static std::vector<std::string> Rows(std::span<const LineT> lines, std::size_t count)
    {
        std::vector<std::string> rows;
        for (std::size_t i = 0; i < count && i < lines.size(); ++i) {
            rows.push_back(Row(i, lines[i].text));
        }
        return rows;
    }
    static GUI::ScreenTextT Screen() { return GUI::DesktopC::Instance()->GetScreenText(); }
    static std::string Title() { return Utf8(Screen().title); }
    // The shown rows, without the empty ones below the last.
    static std::vector<std::string> ShownRows()
    {
        std::vector<std::string> rows = Utf8(Screen().lines);
        while (!rows.empty() && rows.back().find_first_not_of(' ') == std::string::npos) {
            rows.pop_back();
        }
        return rows;
    }
    static GUI::ApplicationC* Active() { return GUI::AppMgntC::Instance()->GetActiveApp(); }
    // The deepest screen shown.
    static GUI::AppBaseC* ShownScreen() { return Active() != nullptr ? Active()->ShownLeaf() : nullptr; }
    static void Golden(const std::string& name)
    {
        ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Common/surveybase/tests/data/" + name + ".bmp.gz"),
                                           name);
    }
    // The selection moved down `index` lines and taken with ENTER.
    static void ChooseByCursor(std::size_t index)
    {
        for (std::size_t i = 0; i < index; ++i) {
            Press({GUI::KEY_CURSOR_DOWN});
        }
        Press({GUI::KEY_ENTER});
    }
    // ESC until nothing runs: false when something stays.
    static bool EscapeToDesktop()
    {
        for (int i = 0; i < 5 && Active() != nullptr; ++i) {
            Press({GUI::KEY_ESC});
        }
        return Active() == nullptr;
    }
    static std::size_t Refusals() { return Logged("Message " + std::to_string(MSG_NOT_POSSIBLE) + ":"); }
    static std::size_t Logged(const std::string& start)
    {
        std::size_t count = 0;
        for (const std::string& line : loggedTexts()) {
            count += line.rfind(start, 0) == 0 ? 1 : 0;
        }
        return count;
    }

    // What choosing `line` did, seen from the menu `menuTitle` it was chosen in.
    static void ExpectOutcome(const LineT& line, const std::string& menuTitle, std::size_t refusalsBefore)
    {
        switch (line.outcome) {
        case OutcomeT::Opens: {
            ASSERT_NE(Active(), nullptr);
            EXPECT_EQ(Active()->GetType(), line.command) << "the application of the command";
            const GUI::AppBaseC* screen = ShownScreen();
            ASSERT_NE(screen, nullptr);
            EXPECT_EQ(std::type_index(typeid(*screen)), *line.screen);
            EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 1) << "the menu went";
            EXPECT_TRUE(EscapeToDesktop()) << "closing the screen returns to the desktop";
            break;
        }
        case OutcomeT::Switches:
            EXPECT_EQ(Active(), nullptr) << "the menu closed, nothing opened";
            break;
        case OutcomeT::Refused:
            EXPECT_EQ(Refusals(), refusalsBefore + 1) << "the tester's message";
            EXPECT_EQ(Title(), menuTitle) << "the menu stays";
            EXPECT_TRUE(EscapeToDesktop());
            break;
        }
    }

    std::list<OS::ModuleC> m_plugins;
};

TEST_P(DesktopMenusTest, ProgramMenuShowsTheApplicationsPresent)
{
    ASSERT_EQ(Active(), nullptr) << "the desktop";
    Press({GUI::KEY_PROG});
    EXPECT_EQ(Title(), "Applications");
    const std::vector<LineT> lines = ProgramLines();
    EXPECT_EQ(ShownRows(), Rows(lines, lines.size()));
    EXPECT_EQ(Utf8(Screen().keys[0]), "CONT");
    Golden("program-menu" + Suffix());
}

TEST_P(DesktopMenusTest, EveryProgramMenuLineStartsItsScreenAndClosingItReturnsToTheDesktop)
{
    const std::vector<LineT> lines = ProgramLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineT& line = lines[i];
        SCOPED_TRACE(line.text);
        // Digits on every second line, the cursor and ENTER on the others.
        const bool byDigit = i % 2 == 0;
        SCOPED_TRACE(byDigit ? "by its digit" : "by the cursor and ENTER");
        const std::size_t refusals = Refusals();
        Press({GUI::KEY_PROG});
        if (byDigit) {
            Press({static_cast<uint16_t>('1' + i)});
        } else {
            ChooseByCursor(i);
        }
        ExpectOutcome(line, "Applications", refusals);
    }
}

TEST_P(DesktopMenusTest, MainMenuGroupsTheCommands)
{
    Press({GUI::KEY_USER});
    EXPECT_EQ(Title(), "Main menu");
    std::vector<std::string> groups;
    for (std::size_t g = 0; g < std::size(GROUPS); ++g) {
        groups.push_back(Row(g, GROUPS[g].title));
    }
    EXPECT_EQ(ShownRows(), groups);
    Golden("main-menu");

    for (std::size_t g = 0; g < std::size(GROUPS); ++g) {
        SCOPED_TRACE(GROUPS[g].title);
        Press({static_cast<uint16_t>('1' + g)});
        EXPECT_EQ(Title(), GROUPS[g].title);
        const std::vector<std::string> rows = ShownRows();
        EXPECT_EQ(rows, Rows(GROUPS[g].lines, rows.size())) << "the first rows";
        ASSERT_GE(rows.size(), std::min<std::size_t>(GROUPS[g].lines.size(), 10));
        // The page scrolls with the selection down to its last line.
        for (std::size_t i = 0; i < GROUPS[g].lines.size(); ++i) {
            Press({GUI::KEY_CURSOR_DOWN});
        }
        EXPECT_EQ(ShownRows().back(), Row(GROUPS[g].lines.size() - 1, GROUPS[g].lines.back().text));
        Press({GUI::KEY_ESC});
        EXPECT_EQ(Title(), "Main menu") << "ESC goes back to the groups";
    }
    Press({'2'});
    Golden("main-menu-status");
}

TEST_P(DesktopMenusTest, EveryMainMenuLineStartsItsScreenAndClosingItReturnsToTheDesktop)
{
    for (std::size_t g = 0; g < std::size(GROUPS); ++g) {
        for (std::size_t i = 0; i < GROUPS[g].lines.size(); ++i) {
            const LineT& line = GROUPS[g].lines[i];
            SCOPED_TRACE(line.text);
            const std::size_t refusals = Refusals();
            Press({GUI::KEY_USER});
            ChooseByCursor(g);
            ASSERT_EQ(Title(), GROUPS[g].title);
            if (i < 9 && i % 2 == 0) {
                Press({static_cast<uint16_t>('1' + i)});
            } else {
                ChooseByCursor(i);
            }
            ExpectOutcome(line, GROUPS[g].title, refusals);
            if (line.outcome == OutcomeT::Switches) {
                Press({GUI::KEY_USER});
                ChooseByCursor(g);
                ChooseByCursor(i); // switched back
                EXPECT_EQ(Active(), nullptr);
            }
        }
    }
}

// With the box open its message shows over the menu; once it is answered
// the menu is there again, still offering the line.
TEST_P(DesktopMenusTest, ARefusedCommandShowsItsTestersMessageAndTheMenuStays)
{
    ABL::MessageAnswersC::SetHeadless(false); // the box on screen, answered by a key
    const std::size_t hiddenPoint = HiddenPointLine();
    GUI::KeyScriptC script;
    script.SetKeys({GUI::KEY_PROG, static_cast<uint16_t>('1' + hiddenPoint), GUI::KEY_ENTER, GUI::KEY_ESC});
    std::vector<GUI::ScreenTextT> looks;
    ASSERT_TRUE(script.Run([&](std::size_t step, uint16_t, const GUI::ScreenTextT& screen) {
        looks.push_back(screen);
        if (step == 1) {
            Golden("program-menu-refused" + Suffix());
        }
    }));
    ASSERT_EQ(looks.size(), 4u);
    EXPECT_NE(looks[1].Dump().find("Not possible now"), std::string::npos) << looks[1].Dump();
    EXPECT_EQ(Utf8(looks[2].title), "Applications") << "the menu after the answer";
    EXPECT_EQ(Utf8(looks[2].lines[hiddenPoint]), Row(hiddenPoint, "Hidden point"));
    EXPECT_EQ(Active(), nullptr) << "ESC: the desktop";
}

// The survey opens on its begin panel; CONT takes the job and shows the
// survey screen in the survey application's slot, with the settings of the
// panel's CONF screen. A menu opened over it and left with ESC shows it
// again, and so does its own line; ESC on the screen goes back to the
// panel, ESC there to the desktop.
TEST_P(DesktopMenusTest, TheSurveyStartsOnItsBeginPanelThenItsScreen)
{
    GBL::TEST::activateSurveyJob("MENUS");
    Press({GUI::KEY_PROG, '1'});
    GUI::ApplicationC* survey = Active();
    ASSERT_NE(survey, nullptr);
    EXPECT_EQ(survey->GetType(), ABL::SurveyApplicationC::APPLICATION_TYPE);
    EXPECT_EQ(survey->GetApplicationNumber(), ABL::SurveyApplicationC::APPLICATION_NUMBER);
    EXPECT_EQ(Title(), "Survey");
    EXPECT_NE(dynamic_cast<GBL::GPSBeginPanelControllerC*>(ShownScreen()), nullptr);
    EXPECT_EQ(Utf8(Screen().keys[1]), "CONF") << "the survey's settings from the panel";

    Press({GUI::KEY_F1});
    auto* screen = dynamic_cast<GBL::SurveyControllerC*>(ShownScreen());
    ASSERT_NE(screen, nullptr) << Screen().Dump();
    EXPECT_EQ(survey->GetController(ABL::SurveyApplicationC::SLOT_SURVEY_SCREEN), screen);
    EXPECT_NE(dynamic_cast<ABL::SurveyC*>(survey)->GetConfigModel(), nullptr);

    Press({GUI::KEY_USER});
    EXPECT_EQ(Title(), "Main menu");
    Press({GUI::KEY_PROG});
    EXPECT_EQ(Title(), "Applications") << "a menu key in a menu opens its menu in place";
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 2);
    Press({GUI::KEY_ESC});
    EXPECT_EQ(Active(), survey);
    ASSERT_EQ(ShownScreen(), survey->GetController(ABL::SurveyApplicationC::SLOT_SURVEY_SCREEN));
    Press({GUI::KEY_PROG, '1'});
    EXPECT_EQ(Active(), survey) << "the running survey shown again, not a second one";
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 1);
    ASSERT_EQ(ShownScreen(), survey->GetController(ABL::SurveyApplicationC::SLOT_SURVEY_SCREEN));
    // The survey screen holds the sensor: the hidden point starts over it.
    Press({GUI::KEY_PROG, static_cast<uint16_t>('1' + HiddenPointLine())});
    ASSERT_NE(Active(), nullptr);
    EXPECT_EQ(Active()->GetType(), 10060);
    Press({GUI::KEY_ESC});
    EXPECT_EQ(Active(), survey);

    ABL::MessageAnswersC::Push(4); // yes, leave the survey
    Press({GUI::KEY_ESC});
    EXPECT_NE(dynamic_cast<GBL::GPSBeginPanelControllerC*>(ShownScreen()), nullptr) << Screen().Dump();
    EXPECT_EQ(survey->GetController(ABL::SurveyApplicationC::SLOT_SURVEY_SCREEN), nullptr);
    Press({GUI::KEY_ESC});
    EXPECT_EQ(Active(), nullptr);
}

TEST_P(DesktopMenusTest, EscStepsBackToTheDesktop)
{
    Press({GUI::KEY_PROG, GUI::KEY_ESC});
    EXPECT_EQ(Active(), nullptr);
    Press({GUI::KEY_USER, '2'});
    EXPECT_EQ(Title(), "Status");
    Press({GUI::KEY_ESC});
    EXPECT_EQ(Title(), "Main menu");
    Press({GUI::KEY_ESC});
    EXPECT_EQ(Active(), nullptr);
    EXPECT_EQ(Title(), "");
}

// The system as the host runs it: the presentation task's loop takes the
// menu keys from its start.
class DesktopMenusOnTheRunningSystemTest : public GblTest::FirmwareRunTest {};

TEST_F(DesktopMenusOnTheRunningSystemTest, ThePresentationTaskTakesTheMenuKeys)
{
    ASSERT_TRUE(startFirmware()) << QMN::FirmwareStatusC::get().failure;
    const auto shownMenu = [] {
        return onScreens([] {
            const GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
            return dynamic_cast<const ABL::ProgramMenuC*>(app) != nullptr ? std::string("program")
                   : dynamic_cast<const ABL::MainMenuC*>(app) != nullptr  ? std::string("main")
                   : app == nullptr                                       ? std::string("desktop")
                                                                          : std::string("other");
        });
    };
    EXPECT_EQ(shownMenu(), "desktop");
    GUI::PresentationLoopC::PostKey(GUI::KEY_PROG);
    EXPECT_EQ(shownMenu(), "program");
    GUI::PresentationLoopC::PostKey(GUI::KEY_ESC);
    GUI::PresentationLoopC::PostKey(GUI::KEY_USER);
    EXPECT_EQ(shownMenu(), "main");
    GUI::PresentationLoopC::PostKey(GUI::KEY_ESC);
    EXPECT_EQ(shownMenu(), "desktop");
}

INSTANTIATE_TEST_SUITE_P(Plugins, DesktopMenusTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "WithPlugins" : "WithoutPlugins";
                         });

} // namespace
