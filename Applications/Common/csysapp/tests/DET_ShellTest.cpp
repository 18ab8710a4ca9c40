// The determination's shell on the receiver's screens: its registration
// (linked, and coming and going with dlopen), the program menu reaching the
// begin panel, the panel flow by close kinds, the refusals of the begin
// panel and the settings record (bytes written out by hand).
#include "DET_BeginPanel.h"
#include "DET_ConfigPanelController.h"
#include "DET_DetCrdSysApplication.h"
#include "DET_TrafoTypePanel.h"

#include "DetScreenFixture.h"

#include "Api/ODM_DbTransformationParam.h"
#include "Api/ODM_DbTransformationSet.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_SharedTexts.h"
#include "appframe/ABL_StartApplication.h"
#include "appframe/ABL_TextLine.h"
#include "testsupport/TestSupport.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

extern "C" unsigned long Start10030(unsigned long a, unsigned long b);

namespace DetShellTests {

using ScreenTest::Utf8;

class DetShellTest : public DetTest::DetScreenTest {
protected:
    // The numbers of the messages logged since `from`.
    std::vector<unsigned long> MessagesSince(std::size_t from) { return m_system.MessagesSince(from); }
    std::size_t LogSize() { return m_system.LoggedTexts().size(); }
    static DET::BeginPanelControllerC* Begin()
    {
        return dynamic_cast<DET::BeginPanelControllerC*>(App()->GetController(DET::DetCrdSysApplicationC::PANEL_BEGIN));
    }
    static void Name(const char16_t* name) { ABL::ShowText(Begin()->GetDialog()->GetNameLine(), StringC(name)); }
    // From the desktop to the type panel, with `name` given on the begin panel; null, the test
    // failed, where the type panel is not reached.
    DET::TrafoTypePanelControllerC* OpenTypePanel(const char16_t* name)
    {
        StartFromProgramMenu();
        if (HasFatalFailure()) {
            return nullptr;
        }
        Name(name);
        Press({GUI::KEY_F1});
        if (App()->GetActiveControllerID() != DET::DetCrdSysApplicationC::PANEL_TRAFO_TYPE) {
            ADD_FAILURE() << "the type panel is not shown\n" << Screen().Dump();
            return nullptr;
        }
        auto* type = dynamic_cast<DET::TrafoTypePanelControllerC*>(
            App()->GetController(DET::DetCrdSysApplicationC::PANEL_TRAFO_TYPE));
        EXPECT_NE(type, nullptr) << "the type panel's controller";
        return type;
    }
    // The data of the set's (10030, 0) record, its header and checksum left out.
    static std::vector<unsigned char> StoredRecord() { return StoredRecordData(10030, 0); }
};

TEST_F(DetShellTest, TheCommandIsRegisteredWhileLinked)
{
    ABL::CommandFactoryI* command = ABL::CommandFactoryContainerC::Instance()->GetFactory(10030);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->StartsApplication());
    EXPECT_EQ(command->GetCommandType(), 2);
    EXPECT_EQ(command->GetListTok(), 0);
    EXPECT_EQ(command->GetMenuTok(), 1);
    EXPECT_EQ(command->GetApplId(), 10030u);
}

// A program that links what the host links loads the plug-in with dlopen:
// the command comes with the load and goes with the unload.
TEST(DetLoadTest, LoadingRegistersTheCommandAndUnloadingWithdrawsIt)
{
    const std::filesystem::path probe =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "surveybase_loadprobe";
    TestSupport::TempDir dir("detprobe");
    const std::filesystem::path output = dir.path() / "probe.txt";
    const std::vector<std::string> registered = {"m10030"};
    std::vector<std::string> arguments = {TestSupport::builtModule("csysapp").string()};
    arguments.insert(arguments.end(), registered.begin(), registered.end());
    {
        TestSupport::ChildProcess child(probe, arguments, TestSupport::environmentWith({}), output);
        const std::optional<int> status = child.wait(120000);
        ASSERT_TRUE(status.has_value()) << "the probe did not end";
        ASSERT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << TestSupport::readText(output);
    }
    std::istringstream stages(TestSupport::readText(output));
    bool loaded = false;
    for (std::string line; std::getline(stages, line);) {
        std::istringstream in(line);
        const std::vector<std::string> words{std::istream_iterator<std::string>(in),
                                             std::istream_iterator<std::string>()};
        ASSERT_GE(words.size(), 4u) << line;
        const std::vector<std::string> keys(words.begin() + 4, words.end());
        if (words[0] == "loaded") {
            loaded = true;
            EXPECT_EQ(keys, registered);
        } else {
            EXPECT_EQ(keys, std::vector<std::string>{}) << words[0];
        }
    }
    EXPECT_TRUE(loaded) << TestSupport::readText(output);
}

// From the desktop: PROG lists the application, its digit shows the begin
// panel with its lines and keys.
TEST_F(DetShellTest, TheProgramMenuReachesTheBeginPanel)
{
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    EXPECT_EQ(App()->GetType(), 10030);
    EXPECT_EQ(App()->GetActiveControllerID(), DET::DetCrdSysApplicationC::PANEL_BEGIN);
    EXPECT_EQ(Utf8(Screen().title), "Coordinate system") << Screen().Dump();
    for (const char* label : {"Name", "WGS84 job", "Local job", "Procedure"}) {
        EXPECT_TRUE(ScreenTest::ScreenShows(label)) << label << "\n" << Screen().Dump();
    }
    EXPECT_EQ(Shown("Procedure"), "New system");
    EXPECT_EQ(Utf8(Screen().keys[0]), "CONT");
    EXPECT_EQ(Utf8(Screen().keys[1]), "CONF");
    // No key leads to a screen the system does not have, whichever the procedure.
    for (const int procedure : {0, 1}) {
        ABL::SelectChoice(Begin()->GetDialog()->GetProcedureLine(), procedure);
        Begin()->GetDialog()->GetProcedureLine()->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, 4);
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(Utf8(Screen().keys[5]), "") << procedure << "\n" << Screen().Dump();
    }
    Press({GUI::KEY_ESC});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 0) << "back from the begin panel ends the application";
}

// Names the begin panel refuses, each with its message, the panel staying.
TEST_F(DetShellTest, TheBeginPanelRefusesEmptyAndReservedNames)
{
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    struct CaseT {
        const char16_t* name;
        unsigned long message;
    };
    const CaseT cases[] = {{u"", 66}, {u"WGS84", 65}, {u"<None>", 65}, {u"WGS 84", 65}, {u"None", 65}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(Utf8(StringC(c.name)));
        Name(c.name);
        const std::size_t before = LogSize();
        Press({GUI::KEY_F1});
        EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{c.message});
        EXPECT_EQ(App()->GetActiveControllerID(), DET::DetCrdSysApplicationC::PANEL_BEGIN);
    }
}

// The type panel refuses the none entry that the lists offer as the
// transformation's name with message 65, the panel staying.
TEST_F(DetShellTest, TheTypePanelRefusesTheListsNoneAsAName)
{
    DET::TrafoTypePanelControllerC* type = OpenTypePanel(u"Site");
    ASSERT_NE(type, nullptr);
    ABL::ShowText(type->GetTypeDialog()->GetLine(DET::TrafoTypeDialogC::LINE_NAME), StringC(0, ABL::TOK_NONE));
    const std::size_t before = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{65});
    EXPECT_EQ(App()->GetActiveControllerID(), DET::DetCrdSysApplicationC::PANEL_TRAFO_TYPE);
}

// The type panel shows the begin panel's name; the line emptied, F1 gives
// message 66 with the name line in focus and the panel stays, the name
// kept for the line to show again.
TEST_F(DetShellTest, TheTypePanelRefusesAnEmptiedName)
{
    DET::TrafoTypePanelControllerC* type = OpenTypePanel(u"Site");
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(Shown("Name"), "Site");
    GUI::ComboLineCtrlC* name = type->GetTypeDialog()->GetLine(DET::TrafoTypeDialogC::LINE_NAME);
    ABL::ShowText(name, StringC());
    const std::size_t before = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{66});
    EXPECT_EQ(App()->GetActiveControllerID(), DET::DetCrdSysApplicationC::PANEL_TRAFO_TYPE);
    EXPECT_EQ(type->GetTypeDialog()->GetFocusCtrl(), name);
    EXPECT_EQ(Utf8(StringC(App()->GetDetModel()->GetTransformation()->GetName())), "Site");
}

// A new name goes on to the type panel with caption 134; back returns to
// the begin panel; SHIFT F6 ends the application from any panel.
TEST_F(DetShellTest, PanelsFollowTheCloseKinds)
{
    ASSERT_NE(OpenTypePanel(u"Site"), nullptr);
    EXPECT_EQ(App()->GetController(DET::DetCrdSysApplicationC::PANEL_BEGIN), nullptr) << "the closed panel goes";
    EXPECT_EQ(Utf8(App()->GetCaptionStr()), "Determine coordinate system");
    EXPECT_EQ(Utf8(Screen().title), "Transformation type");
    EXPECT_EQ(Shown("Name"), "Site");
    EXPECT_EQ(Shown("Type"), "Classic 3D");
    Press({GUI::KEY_ESC});
    ASSERT_EQ(App()->GetActiveControllerID(), DET::DetCrdSysApplicationC::PANEL_BEGIN) << Screen().Dump();
    EXPECT_EQ(App()->GetController(DET::DetCrdSysApplicationC::PANEL_TRAFO_TYPE), nullptr);
    // The begin panel resets the system: a new one has no kind.
    EXPECT_EQ(App()->GetDetModel()->GetKind(), 0);
    Name(u"Site");
    Press({GUI::KEY_F1});
    ASSERT_EQ(App()->GetActiveControllerID(), DET::DetCrdSysApplicationC::PANEL_TRAFO_TYPE);
    Press({GUI::KEY_SHIFT, GUI::KEY_F6});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 0) << Screen().Dump();
}

// While a measuring application (command listing type 64) runs, the
// command is refused with message 955, once; a tester told to keep quiet
// shows nothing.
TEST_F(DetShellTest, AMeasuringApplicationBlocksTheStart)
{
    auto* survey = new GUI::SingleControllerAppC;
    survey->SetType(10005); // stake-out measures
    ASSERT_TRUE(survey->SetController(new GUI::ControllerC));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(survey));
    GUI::PresentationLoopC::ProcessPending();
    ABL::CommandFactoryI* command = ABL::CommandFactoryContainerC::Instance()->GetFactory(10030);
    ASSERT_NE(command, nullptr);
    std::size_t before = LogSize();
    const std::unique_ptr<UTL::CommandI> made(command->CreateCommandObject());
    const std::unique_ptr<UTL::ExecuteTesterI> tester = made->CreateExecuteTester();
    EXPECT_FALSE(tester->CanExecute());
    EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{955});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 1);
    before = LogSize();
    tester->SetMessagesDisabled(true);
    EXPECT_FALSE(tester->CanExecute());
    EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{});
    ASSERT_TRUE(survey->Close(GUI::EC_KEY_QUIT, false));
    GUI::PresentationLoopC::ProcessPending();
    const std::unique_ptr<UTL::ExecuteTesterI> free = made->CreateExecuteTester();
    EXPECT_TRUE(free->CanExecute()) << "nothing measures now";
}

// The record after F1 on the settings: the 24 values in their order.
TEST_F(DetShellTest, TheSettingsStoreTheirRecord)
{
    ASSERT_EQ(Start10030(0, 0), ABL::START_OK);
    GUI::PresentationLoopC::ProcessPending();
    DET::ConfigModelC* config = App()->GetDetModel()->GetConfigModel();
    EXPECT_DOUBLE_EQ(config->GetResidLimitA(), 0.05) << "no record: the defaults";
    Press({GUI::KEY_F2});
    auto* settings = dynamic_cast<DET::ConfigPanelControllerC*>(
        Begin()->GetController(DET::BeginPanelControllerC::CHILD_CONFIG));
    ASSERT_NE(settings, nullptr) << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().title), "Settings");
    ODM::DbHelmert3dTrfParamC fixed;
    fixed.SetModelKind(ODM::TransformationModelKindT(2));
    fixed.SetShiftdX(1.5);
    fixed.SetScale(1.000001);
    fixed.SetFlags(0x41);
    config->SetClassic3dParams(&fixed);
    config->SetLoc2StepChoice4(2);
    // The classic page shows what the model holds and stores it back.
    settings->GetConfigDialog()->LoadFromModel();
    ABL::SelectChoice(settings->GetConfigDialog()->GetMethodPage()->GetPairUseLine(), 3);
    Press({GUI::KEY_F1});
    EXPECT_EQ(Begin()->GetActiveController(), nullptr) << "back on the begin panel";

    const std::vector<unsigned char> expected = {
        0x07, 0x00, 0x00, // procedure 0
        0x07, 0x00, 0x00, // default type classic 3D
        0x07, 0x00, 0x00, // height choice
        0x07, 0x03, 0x00, // new pairs not used
        0x0B, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xA9, 0x3F, // limit 6482: 0.05
        0x0B, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xA9, 0x3F, // limit 6481
        0x0B, 0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xA9, 0x3F, // height limit
        0x07, 0x00, 0x00, // residual distribution
        0x07, 0x02, 0x00, // model kind 2
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F, // dX 1.5
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // dY
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // dZ
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // rotation X
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // rotation Y
        0x0B, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // rotation Z
        0x0B, 0x0B, 0x7A, 0x6F, 0x0C, 0x01, 0x00, 0xF0, 0x3F, // scale 1.000001
        0x06, 0x41, 0x00, // flags: dX and scale fixed
        0x07, 0x00, 0x00, 0x07, 0x00, 0x00, // one-step choices
        0x07, 0x00, 0x00, 0x07, 0x00, 0x00, 0x07, 0x00, 0x00, 0x07, 0x02, 0x00, // two-step choices
        0x07, 0x00, 0x00, // classic localisation
    };
    EXPECT_EQ(StoredRecord(), expected);
    // A settings screen built anew reads them back.
    DET::ConfigModelC* again = new DET::ConfigModelC;
    again->AddRef();
    {
        const DET::ConfigPanelControllerC reader(nullptr, 10030, again);
    }
    EXPECT_EQ(again->GetDefaultPairUse(), 3);
    ASSERT_NE(again->GetClassic3dParams(), nullptr);
    EXPECT_DOUBLE_EQ(again->GetClassic3dParams()->GetScale(), 1.000001);
    EXPECT_EQ(again->GetClassic3dParams()->GetFlags(), 0x41);
    EXPECT_EQ(again->GetLoc2StepChoice4(), 2);
    (void)again->Release();
}

// Settings stored again at once (F1 on the method page): the residuals and
// classic 3D pages, never shown, keep what the record held.
TEST_F(DetShellTest, SettingsStoredAgainAtOnceKeepThePagesNeverShown)
{
    ASSERT_EQ(Start10030(0, 0), ABL::START_OK);
    GUI::PresentationLoopC::ProcessPending();
    DET::ConfigModelC* stored = new DET::ConfigModelC;
    stored->AddRef();
    {
        DET::ConfigPanelControllerC writer(nullptr, 10030, stored);
        stored->SetResidualDistribution(3);
        ODM::DbHelmert3dTrfParamC fixed;
        fixed.SetModelKind(ODM::TransformationModelKindT(2));
        fixed.SetShiftdX(1.5);
        fixed.SetFlags(0x01);
        stored->SetClassic3dParams(&fixed);
        ASSERT_TRUE(writer.Store());
    }
    (void)stored->Release();
    const std::vector<unsigned char> record = StoredRecord();

    Press({GUI::KEY_F2});
    ASSERT_EQ(Utf8(Screen().title), "Settings") << Screen().Dump();
    Press({GUI::KEY_F1});
    EXPECT_EQ(Begin()->GetActiveController(), nullptr) << "back on the begin panel";
    EXPECT_EQ(StoredRecord(), record);
    DET::ConfigModelC* again = new DET::ConfigModelC;
    again->AddRef();
    {
        const DET::ConfigPanelControllerC reader(nullptr, 10030, again);
    }
    EXPECT_EQ(again->GetResidualDistribution(), 3);
    ASSERT_NE(again->GetClassic3dParams(), nullptr);
    EXPECT_EQ(static_cast<int>(again->GetClassic3dParams()->GetModelKind()), 2);
    EXPECT_DOUBLE_EQ(again->GetClassic3dParams()->GetShiftdX(), 1.5);
    EXPECT_EQ(again->GetClassic3dParams()->GetFlags(), 0x01);
    (void)again->Release();
}

} // namespace DetShellTests

namespace DetShellTests {

// The settings by keys from the desktop: LEFT and RIGHT change the choice
// of the line in focus, SHIFT then LEFT or RIGHT the tab, also on the
// localisation pages, whose lines are all choices.
TEST_F(DetShellTest, TheSettingsTabsChangeWithShiftAndTheArrows)
{
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    Press({GUI::KEY_F2});
    auto* settings = dynamic_cast<DET::ConfigPanelControllerC*>(
        Begin()->GetController(DET::BeginPanelControllerC::CHILD_CONFIG));
    ASSERT_NE(settings, nullptr) << Screen().Dump();
    const DET::ConfigDialogC* tabs = settings->GetConfigDialog();
    ASSERT_EQ(Utf8(Screen().lines.at(0)), " Method Residuals Classic 3D");
    Press({GUI::KEY_CURSOR_RIGHT});
    ASSERT_EQ(Utf8(Screen().lines.at(0)), " Method One-step Two-step Classic 3D") << "an existing system";
    ASSERT_EQ(tabs->GetActivePage(), 0);

    const struct {
        uint16_t arrow;
        int page;
        const char* shown; // a line of the page
    } steps[] = {
        {GUI::KEY_CURSOR_RIGHT, 1, "Rotation  : None"},
        {GUI::KEY_CURSOR_RIGHT, 2, "Scale     : From grid and height scale"},
        {GUI::KEY_CURSOR_RIGHT, 3, "Height sou: WGS84 height"},
        {GUI::KEY_CURSOR_RIGHT, 3, "Height sou: WGS84 height"}, // the last tab
        {GUI::KEY_CURSOR_LEFT, 2, "Scale     : From grid and height scale"},
        {GUI::KEY_CURSOR_LEFT, 1, "Rotation  : None"},
        {GUI::KEY_CURSOR_LEFT, 0, "Procedure        : Existing system"},
        {GUI::KEY_CURSOR_LEFT, 0, "Procedure        : Existing system"}, // the first tab
        {GUI::KEY_CURSOR_RIGHT, 1, "Rotation  : None"},
    };
    for (const auto& step : steps) {
        Press({GUI::KEY_SHIFT, step.arrow});
        EXPECT_EQ(tabs->GetActivePage(), step.page) << Screen().Dump();
        EXPECT_TRUE(ScreenTest::ScreenShows(step.shown)) << Screen().Dump();
    }
    // Without SHIFT the arrow changes the one-step page's choice in focus.
    Press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(tabs->GetActivePage(), 1);
    EXPECT_FALSE(ScreenTest::ScreenShows("Rotation  : None")) << Screen().Dump();
}

} // namespace DetShellTests
