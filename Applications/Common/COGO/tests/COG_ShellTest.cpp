// The calculations application's shell on the receiver's screens: its
// registrations (once linked, and coming and going with dlopen), the menu
// reached from the program menu, the begin panel, the shared settings and
// their record (bytes written out by hand), the quality of computed points
// and the modify value screen.
#include "COG_CogoApplication.h"
#include "COG_ConfigController.h"
#include "COG_ModifyValue.h"

#include "GblDesktopScreenFixture.h"
#include "GblInitMenuKeys.h"

#include "Cpi/CPI_Archive.h"
#include "SDI_Position.h"
#include "appframe/ABL_BeginPanelController.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_ControllerFactory.h"
#include "appframe/ABL_StartApplication.h"
#include "appframe/ABL_SystemState.h"
#include "testsupport/TestSupport.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <optional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

extern "C" unsigned long Start10020(unsigned long a, unsigned long b);
extern "C" unsigned long Start10024(unsigned long a, unsigned long b);
extern "C" unsigned long Start10025(unsigned long a, unsigned long b);

namespace CogShellTests {

using ScreenTest::Utf8;

// The ids the library registers, as the load probe names them.
const std::vector<std::string> REGISTERED = {"m10020", "m10021", "m10022", "m10023", "m10024", "m10025",
                                             "c5004", "c5000", "c5001", "c5003", "c5008", "c5007",
                                             "c5009", "c5010", "c5012", "c5002"};

class CogoShellTest : public GBL::TEST::DesktopScreenFixture {
protected:
    void TearDown() override
    {
        ABL::SystemStateC::Instance()->SetShowBeginPanel(true);
        GUI::ConfigC::SetFormatAngleHoriz(0);
        DesktopScreenFixture::TearDown();
    }
    static COG::CogoApplicationC* Cogo()
    {
        return dynamic_cast<COG::CogoApplicationC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    }
    static std::vector<std::string> Lines() { return Utf8(Screen().lines); }
    std::vector<std::string> Messages() { return m_system.LoggedTexts(); }
    // The data of the set's (10020, 1) record, its header and checksum left out.
    static std::vector<unsigned char> StoredRecord() { return StoredRecordData(10020, 1); }
};

TEST_F(CogoShellTest, RegistrationsStandWhileLinked)
{
    ABL::CommandFactoryI* command = ABL::CommandFactoryContainerC::Instance()->GetFactory(10020);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->StartsApplication());
    EXPECT_EQ(command->GetCommandType(), 2);
    EXPECT_EQ(command->GetListTok(), 0);
    EXPECT_EQ(command->GetMenuTok(), 1);
    EXPECT_EQ(command->GetApplId(), 10020u);
    std::unique_ptr<GUI::ControllerC> made(ABL::ControllerFactoryContainerC::Instance()->CreateController(5004));
    EXPECT_NE(dynamic_cast<COG::ModifyValueControllerC*>(made.get()), nullptr);
}

// A program that links what the host links loads the plug-in with dlopen:
// its ids come with the load and go with the unload.
TEST(CogoLoadTest, LoadingRegistersTheIdsAndUnloadingWithdrawsThem)
{
    const std::filesystem::path probe =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "surveybase_loadprobe";
    TestSupport::TempDir dir("cogoprobe");
    const std::filesystem::path output = dir.path() / "probe.txt";
    std::vector<std::string> arguments = {TestSupport::builtModule("calcapp").string()};
    arguments.insert(arguments.end(), REGISTERED.begin(), REGISTERED.end());
    {
        TestSupport::ChildProcess child(probe, arguments, TestSupport::environmentWith({}), output);
        const std::optional<int> status = child.wait(120000);
        ASSERT_TRUE(status.has_value()) << "the probe did not end";
        ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << TestSupport::readText(output);
    }
    std::istringstream stages(TestSupport::readText(output));
    std::vector<std::vector<std::string>> words;
    for (std::string line; std::getline(stages, line);) {
        std::istringstream in(line);
        words.emplace_back(std::istream_iterator<std::string>(in), std::istream_iterator<std::string>());
    }
    // Each stage: its name, three counts, then the keys registered. Every
    // load has them all, every other stage none, with the counts of before.
    ASSERT_GE(words.size(), 3u) << TestSupport::readText(output);
    ASSERT_EQ(words[0][0], "before");
    for (const std::vector<std::string>& stage : words) {
        SCOPED_TRACE(stage[0]);
        ASSERT_GE(stage.size(), 4u);
        const std::vector<std::string> keys(stage.begin() + 4, stage.end());
        if (stage[0] == "loaded") {
            EXPECT_EQ(keys, REGISTERED);
        } else {
            EXPECT_EQ(keys, std::vector<std::string>{});
            EXPECT_EQ(std::vector<std::string>(stage.begin() + 1, stage.begin() + 4),
                      std::vector<std::string>(words[0].begin() + 1, words[0].begin() + 4));
        }
    }
}

// From the desktop: PROG lists the application under its menu text, its
// digit starts it and the calculation menu shows its six items, each of
// which opens its screen.
TEST_F(CogoShellTest, TheProgramMenuStartsTheCalculationsMenu)
{
    ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
    Press({GUI::KEY_PROG});
    ASSERT_EQ(Utf8(Screen().title), "Applications");
    const std::vector<std::string> rows = Lines();
    std::size_t line = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].find("COGO") != std::string::npos) {
            line = i;
        }
    }
    ASSERT_LT(line, rows.size()) << Screen().Dump();
    Press({static_cast<uint16_t>('1' + line)});
    ASSERT_NE(Cogo(), nullptr) << Screen().Dump();
    EXPECT_EQ(Cogo()->GetType(), 10020);
    EXPECT_EQ(Utf8(Screen().title), "COGO");
    const std::vector<std::string> items = {"Inverse", "Traverse", "Intersections", "Line calculation",
                                            "Arc calculation", "Quit"};
    for (const std::string& item : items) {
        EXPECT_TRUE(ScreenTest::ScreenShows(item)) << item << "\n" << Screen().Dump();
    }
    ASSERT_NE(Cogo()->GetFunctionKey(GUI::FK_SHF2), nullptr);
    EXPECT_EQ(Cogo()->GetFunctionKey(GUI::FK_SHF2)->GetLabel(), StringC(u"CONF"));
    // Item 4 opens the line calculations, 5 the arc calculations; ESC
    // comes back to the menu.
    Press({'4'});
    EXPECT_EQ(Utf8(Screen().title), "Line calculation") << Screen().Dump();
    Press({GUI::KEY_ESC});
    EXPECT_EQ(Cogo()->GetActiveController(), nullptr);
    Press({'5'});
    EXPECT_EQ(Utf8(Screen().title), "Arc calculation") << Screen().Dump();
    Press({GUI::KEY_ESC});
    EXPECT_TRUE(ScreenTest::ScreenShows("Quit"));
    Press({'6'});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 0) << "Quit closes the application";
}

// The line and arc calculations run alone (Start10024, Start10025): an
// application of that number showing the calculation; on a receiver without a job F1 asks for the start point (5510); ESC
// closes the application.
TEST_F(CogoShellTest, TheLineAndArcCalculationsRunAlone)
{
    using StartT = unsigned long (*)(unsigned long, unsigned long);
    const std::pair<StartT, const char*> starts[] = {{&Start10024, "Line calculation"}, {&Start10025, "Arc calculation"}};
    unsigned long number = 10024;
    for (const auto& [start, title] : starts) {
        SCOPED_TRACE(title);
        ASSERT_EQ(start(0, 0), ABL::START_OK);
        GUI::PresentationLoopC::ProcessPending();
        GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
        ASSERT_NE(app, nullptr);
        EXPECT_EQ(app->GetType(), number++);
        EXPECT_EQ(Utf8(Screen().title), title) << Screen().Dump();
        const std::size_t before = m_system.LoggedTexts().size();
        Press({GUI::KEY_F1});
        const std::vector<std::string> messages = m_system.LoggedTexts();
        ASSERT_EQ(messages.size(), before + 1);
        EXPECT_NE(messages.back().find("No point selected"), std::string::npos) << messages.back();
        Press({GUI::KEY_ESC});
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 0) << Screen().Dump();
    }
}

// With the begin panel, from the program menu: it comes first with its own
// keys alone (CONT, and CONF for its settings screen); the application's
// settings key (SHIFT F2) is neither offered nor run on it, nor are the
// panel's keys on its settings screen (ESC comes back). CONT shows the
// menu, which offers that key; ESC on the menu steps back to the panel, its
// own keys alone again, and ESC there closes the application.
TEST_F(CogoShellTest, TheBeginPanelComesBeforeTheMenu)
{
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8;
    Press({GUI::KEY_PROG});
    const uint16_t cogo = ScreenTest::MenuLineKey("COGO");
    ASSERT_NE(cogo, 0) << Screen().Dump();
    Press({cogo});
    COG::CogoApplicationC* app = Cogo();
    ASSERT_NE(app, nullptr) << Screen().Dump();
    auto* panel = dynamic_cast<ABL::BeginPanelControllerC*>(app->GetController(COG::CogoApplicationC::SLOT_BEGIN_PANEL));
    ASSERT_NE(panel, nullptr) << "controller 100 of the survey base";
    EXPECT_FALSE(panel->IsConfigOn(ABL::BeginPanelControllerC::CI_CODES));
    EXPECT_NE(panel->GetController(ABL::BeginPanelControllerC::CONFIG_PANEL_ID), nullptr) << "its settings screen";
    const std::string title = Utf8(Screen().title);
    const auto panelKeysAlone = [&] {
        ASSERT_EQ(app->GetActiveControllerID(), COG::CogoApplicationC::SLOT_BEGIN_PANEL) << Screen().Dump();
        EXPECT_EQ(GBL::TEST::KeyBar(false), "CONT|CONF|||||") << Screen().Dump();
        EXPECT_EQ(GBL::TEST::KeyBar(true), "||||||") << Screen().Dump();
        Press({SHIFT_F2});
        EXPECT_EQ(app->GetController(COG::CogoApplicationC::SLOT_CONFIG), nullptr) << "no settings opened";
        EXPECT_EQ(app->GetActiveControllerID(), COG::CogoApplicationC::SLOT_BEGIN_PANEL);
        EXPECT_EQ(Utf8(Screen().title), title) << Screen().Dump();
    };
    ASSERT_NO_FATAL_FAILURE(panelKeysAlone());
    // F2, the panel's settings: a screen of its own, without the panel's keys.
    Press({GUI::KEY_F2});
    ASSERT_EQ(panel->GetActiveControllerID(), ABL::BeginPanelControllerC::CONFIG_PANEL_ID) << Screen().Dump();
    EXPECT_TRUE(ScreenTest::ScreenShows("Position quality")) << Screen().Dump();
    EXPECT_EQ(GBL::TEST::KeyBar(false), "CONT||||DEFLT||") << Screen().Dump();
    EXPECT_EQ(GBL::TEST::KeyBar(true), "||||||") << Screen().Dump();
    Press({GUI::KEY_ESC});
    ASSERT_NO_FATAL_FAILURE(panelKeysAlone());

    ASSERT_TRUE(panel->Close(GUI::EC_KEY_CONT, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(app->GetActiveController(), nullptr);
    EXPECT_TRUE(ScreenTest::ScreenShows("Inverse")) << Screen().Dump();
    EXPECT_EQ(GBL::TEST::KeyBar(true), "|CONF|||||") << "the menu offers the settings";
    Press({GUI::KEY_ESC});
    EXPECT_EQ(Cogo(), app);
    ASSERT_NO_FATAL_FAILURE(panelKeysAlone());
    Press({GUI::KEY_ESC});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 0);
}

// The settings screen shows its title, on both its pages, whichever way it
// opens: the begin panel's CONF, SHIFT F2 on the menu and SHIFT F2 on each
// calculation. ESC steps back to the screen below, its title and keys as
// before. Opened by SHIFT F2 it holds the keys of the screen below, and
// opens again.
TEST_F(CogoShellTest, TheSettingsScreenShowsItsTitleWhicheverWayItOpens)
{
    struct WayT {
        const char* what;
        bool beginPanel;
        std::vector<uint16_t> toBelow; // from the application's first screen
        bool shifted;                  // SHIFT F2, else F2
    };
    const WayT ways[] = {
        {"the begin panel's CONF", true, {}, false},
        {"the menu's SHIFT F2", false, {}, true},
        {"the inverse's SHIFT F2", false, {'1'}, true},
        {"the traverse's SHIFT F2", false, {'2'}, true},
        {"the intersections' SHIFT F2", false, {'3'}, true},
        {"the line calculation's SHIFT F2", false, {'4'}, true},
        {"the arc calculation's SHIFT F2", false, {'5'}, true},
    };
    for (const WayT& way : ways) {
        SCOPED_TRACE(way.what);
        ABL::SystemStateC::Instance()->SetShowBeginPanel(way.beginPanel);
        Press({GUI::KEY_PROG});
        const uint16_t cogo = ScreenTest::MenuLineKey("COGO");
        ASSERT_NE(cogo, 0) << Screen().Dump();
        Press({cogo});
        ASSERT_NE(Cogo(), nullptr) << Screen().Dump();
        for (uint16_t key : way.toBelow) {
            Press({key});
        }
        const std::string below = Screen().Dump();
        const std::string belowShifted = GBL::TEST::KeyBar(true);
        if (way.shifted) {
            Press({GUI::KEY_SHIFT});
        }
        Press({GUI::KEY_F2});
        EXPECT_EQ(Utf8(Screen().title), "COGO settings") << Screen().Dump();
        EXPECT_TRUE(ScreenTest::ScreenShows("Position quality")) << Screen().Dump();
        Press({GUI::KEY_SHIFT, GUI::KEY_CURSOR_RIGHT});
        EXPECT_FALSE(ScreenTest::ScreenShows("Position quality")) << "the log page\n" << Screen().Dump();
        EXPECT_EQ(Utf8(Screen().title), "COGO settings") << Screen().Dump();
        Press({GUI::KEY_ESC});
        EXPECT_EQ(Screen().Dump(), below);
        EXPECT_EQ(GBL::TEST::KeyBar(true), belowShifted);
        if (way.shifted) {
            ASSERT_NO_FATAL_FAILURE(
                GBL::TEST::ExpectTheSettingsOpenOverTheScreen("COGO settings", " Settings Log", "CONT||||DEFLT||"));
        }
        for (int i = 0; i < 3 && GUI::AppMgntC::Instance()->GetAppCount() > 0; ++i) {
            Press({GUI::KEY_ESC});
        }
        ASSERT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 0) << Screen().Dump();
    }
}

// SHIFT F2 on the menu: the settings page on this receiver (instrument type
// 1) has four lines, the survey option left out; a set without the record
// shows the defaults; CONT stores the record, bytes as written out here,
// and leaves the values in the run's model.
TEST_F(CogoShellTest, SettingsScreenStoresTheRecord)
{
    ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
    ASSERT_EQ(Start10020(0, 0), ABL::START_OK);
    GUI::PresentationLoopC::ProcessPending();
    COG::CogoApplicationC* app = Cogo();
    ASSERT_NE(app, nullptr);
    COG::ConfigModelC* model = app->GetConfigModel();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->m_bUseOffsets);
    EXPECT_FALSE(model->m_bSurveyModifierBit0);
    EXPECT_EQ(model->m_usDistanceKind, 0);
    EXPECT_DOUBLE_EQ(model->m_dPositionQuality, 0.3);
    EXPECT_DOUBLE_EQ(model->m_dHeightQuality, 0.3);

    Press({GUI::KEY_SHIFT, GUI::KEY_F2});
    auto* settings = dynamic_cast<COG::ConfigControllerC*>(app->GetController(COG::CogoApplicationC::SLOT_CONFIG));
    ASSERT_NE(settings, nullptr) << Screen().Dump();
    EXPECT_EQ(app->GetActiveControllerID(), COG::CogoApplicationC::SLOT_CONFIG);
    EXPECT_EQ(Shown("Offsets"), "Yes");
    EXPECT_EQ(Shown("Survey option"), "(no line)");
    EXPECT_EQ(Shown("Distance"), "Grid");
    EXPECT_EQ(Shown("Position quality"), "0.300 m") << Screen().Dump() << "END";
    EXPECT_EQ(Shown("Height quality"), "0.300 m");
    EXPECT_EQ(Utf8(Screen().keys[0]), "CONT");

    COG::ConfigDialogC* page = settings->GetSettingsPage();
    ABL::SelectChoice(page->GetLine(COG::ConfigDialogC::LINE_DISTANCE_KIND), 2);
    ABL::SelectChoice(page->GetLine(COG::ConfigDialogC::LINE_OFFSETS), 0);
    model->m_bSurveyModifierBit0 = true; // loaded so: kept although no line shows it
    Press({GUI::KEY_F1});
    EXPECT_EQ(app->GetActiveController(), nullptr) << "back on the menu";
    EXPECT_EQ(model->m_usDistanceKind, 2) << "the kind comes back in the run's model";
    EXPECT_FALSE(model->m_bUseOffsets);
    EXPECT_TRUE(model->IsModified());

    const std::vector<unsigned char> expected = {
        0x05, 0x00,                                                 // offsets
        0x05, 0x01,                                                 // survey option
        0x07, 0x02, 0x00,                                           // distance kind
        0x0B, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xD3, 0x3F,       // position quality 0.3
        0x0B, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0xD3, 0x3F,       // height quality 0.3
        0x05, 0x00,                                                 // no log file
        0x02, 0x02, 0x00, 0x00, 0x00,                               // log file name ""
        0x02, 0x02, 0x00, 0x00, 0x00,                               // format file name ""
    };
    EXPECT_EQ(StoredRecord(), expected);
    // A new run reads them back.
    COG::ConfigModelC* again = new COG::ConfigModelC;
    again->AddRef();
    EXPECT_FALSE(again->m_bUseOffsets);
    EXPECT_TRUE(again->m_bSurveyModifierBit0);
    EXPECT_EQ(again->m_usDistanceKind, 2);
    EXPECT_DOUBLE_EQ(again->m_dHeightQuality, 0.3);
    (void)again->Release();
}

// Records the model cannot use give the defaults, never a quality of 0.
TEST_F(CogoShellTest, AnUnusableRecordGivesTheDefaults)
{
    struct CaseT {
        const char* what;
        bool bools; // written with their tag, else as unsigned chars
        unsigned short kind;
        double position;
        double height;
        bool usable;
    };
    const CaseT cases[] = {
        {"a usable record", true, 1, 0.05, 1.5, true},
        {"another tag", false, 1, 0.05, 1.5, false},
        {"distance kind 3", true, 3, 0.05, 1.5, false},
        {"quality 0", true, 1, 0.0, 1.5, false},
        {"quality above 10", true, 1, 0.05, 10.5, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        CPI::ConfigSetArchiveC archive(10020, 1, 0);
        if (c.bools) {
            archive << false << true;
        } else {
            archive << static_cast<unsigned char>(0) << static_cast<unsigned char>(1);
        }
        archive << c.kind << c.position << c.height;
        ASSERT_TRUE(archive.Store());
        auto* model = new COG::ConfigModelC;
        model->AddRef();
        EXPECT_EQ(model->m_bUseOffsets, !c.usable);
        EXPECT_EQ(model->m_bSurveyModifierBit0, c.usable);
        EXPECT_EQ(model->m_usDistanceKind, c.usable ? 1 : 0);
        EXPECT_DOUBLE_EQ(model->m_dPositionQuality, c.usable ? 0.05 : 0.3);
        EXPECT_DOUBLE_EQ(model->m_dHeightQuality, c.usable ? 1.5 : 0.3);
        // The settings screen's own reading agrees.
        COG::ConfigControllerC screen(model);
        model->m_dPositionQuality = 7;
        EXPECT_EQ(screen.LoadConfigData(), true) << "the record is there";
        EXPECT_DOUBLE_EQ(model->m_dPositionQuality, c.usable ? 0.05 : 0.3);
        (void)model->Release();
    }
}

TEST_F(CogoShellTest, ComputedPointsGetTheConfiguredQuality)
{
    COG::ConfigModelC* config = new COG::ConfigModelC; // no set current: the defaults
    config->AddRef();
    ASSERT_DOUBLE_EQ(config->m_dPositionQuality, 0.3);
    struct CaseT {
        int heightKind;
        uint32_t q33;
        unsigned long status;
    };
    for (const CaseT& c : {CaseT{1, 0x3DB851EC, 7}, CaseT{2, 0x3DB851EC, 7}, CaseT{0, 0, 3}}) {
        SCOPED_TRACE(c.heightKind);
        SDI::PositionC position;
        position.GetCRS().SetHeightKind(SDI::CoordinateReferenceSystemC::HeightKindT{c.heightKind});
        COG::CogoApplicationC::ComputeCQ(config, position);
        const SDI::QMatrixC q = position.GetQuality().GetQMatrix();
        EXPECT_EQ(std::bit_cast<uint32_t>(q.GetElem11()), 0x3D3851ECu); // 0.045 as float
        EXPECT_EQ(std::bit_cast<uint32_t>(q.GetElem22()), 0x3D3851ECu);
        EXPECT_EQ(std::bit_cast<uint32_t>(q.GetElem33()), c.q33); // 0.09 as float
        EXPECT_EQ(q.GetElem12(), 0.0f);
        EXPECT_EQ(position.GetQuality().GetStatus(), c.status);
        EXPECT_EQ(position.GetQuality().GetMeanError(), 1.0f);
    }
    SDI::PositionC untouched;
    untouched.GetQuality().SetStatus(5);
    COG::CogoApplicationC::ComputeCQ(nullptr, untouched);
    EXPECT_EQ(untouched.GetQuality().GetStatus(), 5u);
    (void)config->Release();
}

// The modify value screen opened as an input screen opens it: by its id,
// its model filled, keys typed into its lines.
class CogoModifyValueTest : public CogoShellTest {
protected:
    COG::ModifyValueControllerC* Open(short kind, short distanceKind, double input)
    {
        auto* screen = dynamic_cast<COG::ModifyValueControllerC*>(
            ABL::ControllerFactoryContainerC::Instance()->CreateController(5004));
        EXPECT_NE(screen, nullptr);
        screen->GetValueModel()->m_sValueKind = kind;
        screen->GetValueModel()->m_sDistanceKind = distanceKind;
        screen->GetValueModel()->m_dInputValue = input;
        m_model = screen->GetValueModel();
        m_model->AddRef();
        OpenScreen(screen);
        return screen;
    }
    void TearDown() override
    {
        if (m_model != nullptr) {
            (void)m_model->Release();
        }
        CogoShellTest::TearDown();
    }
    void Enter(COG::ModifyValueControllerC* screen, COG::ModifyValueDialogC::LineT line, const char* text)
    {
        ASSERT_TRUE(screen->GetValueDialog()->SetFocusCtrl(screen->GetValueDialog()->GetLine(line)));
        Type(text);
        Press({GUI::KEY_ENTER});
    }
    COG::ModifyValueModelC* m_model = nullptr;
};

TEST_F(CogoModifyValueTest, TheValueIsChangedByArithmetic)
{
    struct CaseT {
        const char* what;
        long format;
        short kind;
        double input;
        const char* multiply;
        const char* divide;
        const char* add;
        double output;
    };
    const CaseT cases[] = {
        {"nothing entered", 0, 2, 10.0, nullptr, nullptr, nullptr, 10.0},
        {"factor 2, add 0.5", 0, 2, 10.0, "2", nullptr, "0.5", 20.5},
        {"factor 2, add 0.5 from south", 2, 2, 10.0, "2", nullptr, "0.5", 20.5},
        {"divisor 0 counts 1", 0, 3, 10.0, "2", "0", "0.5", 20.5},
        {"a bearing from south", 2, 1, 1.0, "2", nullptr, nullptr, 2.0 + std::numbers::pi},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        GUI::ConfigC::SetFormatAngleHoriz(c.format);
        COG::ModifyValueControllerC* screen = Open(c.kind, 0, c.input);
        EXPECT_EQ(Utf8(Screen().title), "Modify value") << Screen().Dump();
        if (c.multiply != nullptr) {
            Enter(screen, COG::ModifyValueDialogC::LINE_MULTIPLY, c.multiply);
        }
        if (c.divide != nullptr) {
            Enter(screen, COG::ModifyValueDialogC::LINE_DIVIDE, c.divide);
            EXPECT_TRUE(screen->GetValueDialog()->GetLine(COG::ModifyValueDialogC::LINE_DIVIDE)->GetValueInputCtrl()->IsEmpty())
                << "a divisor of 0 is emptied";
        }
        if (c.add != nullptr) {
            Enter(screen, COG::ModifyValueDialogC::LINE_ADD, c.add);
        }
        Press({GUI::KEY_F1});
        EXPECT_NEAR(m_model->m_dOutputValue, c.output, 1e-12);
        EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 0) << "F1 closed it";
        (void)m_model->Release();
        m_model = nullptr;
    }
}

TEST_F(CogoModifyValueTest, LabelsAndLimits)
{
    // A horizontal distance in the ellipsoid kind is labelled so.
    COG::ModifyValueControllerC* screen = Open(2, 1, 10.0);
    EXPECT_EQ(Shown("Ellipsoid distance"), "10.000 m") << Screen().Dump();
    // An output below 0 is refused with the limits, upper first; the screen stays.
    Enter(screen, COG::ModifyValueDialogC::LINE_SUBTRACT, "20");
    EXPECT_DOUBLE_EQ(m_model->m_dOutputValue, -10.0);
    const std::size_t before = Messages().size();
    Press({GUI::KEY_F1});
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_NE(messages.back().find("between 30000000.000 m and 0.000 m"), std::string::npos) << messages.back();
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 1) << "the screen stays";
}

} // namespace CogShellTests
