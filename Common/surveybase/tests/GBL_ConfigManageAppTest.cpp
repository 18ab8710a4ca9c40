// The configuration wizard over real configuration sets on a temporary
// drive root: the pages the flow offers per real-time mode and wizard kind,
// Next and Back, the short-wizard flag read again when Next leaves the first
// page and its record against bytes written by hand, and a key script
// through command 602 over the pages that exist.
#include "GBL_ConfigManageApp.h"
#include "GblConfigScreenFixture.h"
#include "LinkFirmwareFixture.h"
#include "uikit/tests/ScreenFixture.h"

#include "GBL_ConfigRealTimeModeModel.h"
#include "Ccf/CCF_CommonConfigurator.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_Archive.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_MessageDialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

using Mode = GBL::ConfigRealTimeModeModelC;
using PanelsT = std::vector<long>;

class GblConfigWizardTest : public GBL::TEST::ConfigScreenFixture {
protected:
    // A set of its own in `mode` with the short-wizard flag `shortWizard`.
    CCF::ConfigSetProxyPtrT SetIn(const char* name, Mode::RealTimeModeT mode, bool shortWizard)
    {
        CCF::ConfigSetProxyPtrT proxy = OtherSet(name);
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        in.m_vecItems.resize(1);
        out.m_vecItems.resize(2);
        in.m_vecItems[0].setActive(mode == Mode::RTM_Rover);
        out.m_vecItems[0].setActive(mode == Mode::RTM_Reference);
        EXPECT_EQ(CPI::RC_OK, in.activate(proxy, false));
        EXPECT_EQ(CPI::RC_OK, out.activate(proxy, false));
        StoreFlag(proxy, shortWizard);
        return proxy;
    }
    static void StoreFlag(const CCF::ConfigSetProxyPtrT& proxy, bool shortWizard)
    {
        ABL::ConfigSetModelC model;
        model.SetConfigSetProxy(proxy);
        model.SetShortWizard(shortWizard);
        ASSERT_TRUE(model.StoreShortWizardFlag());
    }
    // A flow over the set, as the management application makes it.
    static std::unique_ptr<GBL::GpsConfigPanelFlowC> FlowOn(const CCF::ConfigSetProxyPtrT& proxy)
    {
        auto flow = std::make_unique<GBL::GpsConfigPanelFlowC>();
        auto* model = new ABL::ConfigSetModelC;
        model->SetConfigSetProxy(proxy);
        EXPECT_TRUE(flow->SetModel(model));
        return flow;
    }
    // Next from the first page to the end, then Back to before the first.
    static void Walk(GBL::GpsConfigPanelFlowC& flow, PanelsT& forward, PanelsT& backward)
    {
        for (long id = flow.GetFirstPanel(); id != -1 && forward.size() < 40; id = flow.GetNextPanel()) {
            forward.push_back(id);
        }
        EXPECT_EQ(flow.GetNextPanel(), -1) << "Next past the last page";
        for (long id = flow.GetPreviousPanel(); id != -1 && backward.size() < 40; id = flow.GetPreviousPanel()) {
            backward.push_back(id);
        }
    }
};

TEST_F(GblConfigWizardTest, PagesPerModeAndWizardKindForwardAndBack)
{
    // No set here has a device on its real-time port: the device page (430)
    // is skipped both ways.
    const PanelsT shortRover = {13, 415, 400, 4, 2, 405, 413, 414, 7};
    const PanelsT shortReference = {13, 415, 400, 2, 405};
    const PanelsT fullRover = {13, 8, 11, 415, 400, 4, 2, 405, 413, 414, 7, 419, 6, 9, 10, 418, 422, 404};
    const PanelsT fullReference = {13, 8, 11, 415, 400, 2, 405, 7, 419, 6, 9, 10, 418, 422, 404};
    const struct {
        const char* set;
        Mode::RealTimeModeT mode;
        bool shortWizard;
        const PanelsT& pages;
    } rows[] = {
        {"short-rover", Mode::RTM_Rover, true, shortRover},
        {"short-none", Mode::RTM_None, true, shortRover},
        {"short-reference", Mode::RTM_Reference, true, shortReference},
        {"full-rover", Mode::RTM_Rover, false, fullRover},
        {"full-none", Mode::RTM_None, false, fullRover},
        {"full-reference", Mode::RTM_Reference, false, fullReference},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.set);
        std::unique_ptr<GBL::GpsConfigPanelFlowC> flow = FlowOn(SetIn(row.set, row.mode, row.shortWizard));
        PanelsT forward;
        PanelsT backward;
        Walk(*flow, forward, backward);
        EXPECT_EQ(forward, row.pages);
        PanelsT expectedBack(row.pages.rbegin(), row.pages.rend());
        EXPECT_EQ(backward, expectedBack) << "Back from past the end to the first page, then -1";
    }
}

// The device page (430) shows between the real-time mode page and the
// antenna page, both ways, where the set's real-time port carries a device;
// a set without real time, or with nothing on the port, passes it.
TEST_F(GblConfigWizardTest, TheDevicePageShowsForADeviceOnTheRealTimePort)
{
    constexpr unsigned char PORT = 2;
    const struct {
        const char* set;
        Mode::RealTimeModeT mode;
        const char16_t* device;
        PanelsT pages;
    } rows[] = {
        {"rover-radio", Mode::RTM_Rover, u"Satelline 3AS", {13, 415, 430, 400, 4, 2, 405, 413, 414, 7}},
        {"reference-gateway", Mode::RTM_Reference, u"Relaygate", {13, 415, 430, 400, 2, 405}},
        {"none-radio", Mode::RTM_None, u"Satelline 3AS", {13, 415, 400, 4, 2, 405, 413, 414, 7}},
        {"rover-nothing", Mode::RTM_Rover, nullptr, {13, 415, 400, 4, 2, 405, 413, 414, 7}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.set);
        const CCF::ConfigSetProxyPtrT set = SetIn(row.set, row.mode, true);
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        ASSERT_EQ(CPI::RC_OK, in.get(set));
        ASSERT_EQ(CPI::RC_OK, out.get(set));
        in.m_vecItems.at(0).setPort(PORT);
        out.m_vecItems.at(0).setPort(PORT);
        ASSERT_EQ(CPI::RC_OK, in.activate(set, false));
        ASSERT_EQ(CPI::RC_OK, out.activate(set, false));
        if (row.device != nullptr) {
            CCF::PortDeviceConfigC ports;
            ASSERT_EQ(CPI::RC_OK, ports.get(set));
            ASSERT_EQ(CPI::RC_OK, ports.setDeviceActiveOnPort(m_devices->Find(row.device), PORT));
            ASSERT_EQ(CPI::RC_OK, ports.activate(set, false));
        }
        std::unique_ptr<GBL::GpsConfigPanelFlowC> flow = FlowOn(set);
        PanelsT forward;
        PanelsT backward;
        Walk(*flow, forward, backward);
        EXPECT_EQ(forward, row.pages);
        EXPECT_EQ(backward, PanelsT(row.pages.rbegin(), row.pages.rend()));
    }
}

TEST_F(GblConfigWizardTest, TheFlagIsReadAgainWhenNextLeavesTheFirstPage)
{
    const CCF::ConfigSetProxyPtrT set = SetIn("toggled", Mode::RTM_None, false);
    std::unique_ptr<GBL::GpsConfigPanelFlowC> flow = FlowOn(set);
    ASSERT_EQ(flow->GetFirstPanel(), 13);
    EXPECT_FALSE(flow->GetConfigSetModel()->IsShortWizard());
    StoreFlag(set, true); // as the first page stores the user's choice
    EXPECT_EQ(flow->GetNextPanel(), 415) << "the short wizard from here on";
    EXPECT_EQ(flow->GetNextPanel(), 400);
    StoreFlag(set, false); // not read again past the first page
    EXPECT_EQ(flow->GetNextPanel(), 4);
    EXPECT_EQ(flow->GetPreviousPanel(), 400);
    EXPECT_EQ(flow->GetPreviousPanel(), 415);
    EXPECT_EQ(flow->GetPreviousPanel(), 13);
    EXPECT_EQ(flow->GetPreviousPanel(), -1);
}

TEST_F(GblConfigWizardTest, TheFlagRecordEqualsTheHandWrittenBytes)
{
    const CCF::ConfigSetProxyPtrT set = OtherSet("flag");
    StoreFlag(set, true);
    // Header: sync, application 0, record 1, length 18 + 4, version 1,
    // checksum -(1 + 0x16 + 1) = 0xFFE8. Data: tag 5 with 1, checksum
    // -(5 + 1) = 0xFFFA.
    const std::vector<unsigned char> golden{0x9C, 0xAE, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x16,
                                            0x00, 0x01, 0x00, 0x00, 0x00, 0xE8, 0xFF, 0x05, 0x01, 0xFA, 0xFF};
    const std::vector<unsigned char> file = ConfigFile("flag.afg");
    EXPECT_NE(std::search(file.begin(), file.end(), golden.begin(), golden.end()), file.end())
        << "the set's archive file holds no such record";

    ABL::ConfigSetModelC model;
    model.SetConfigSetProxy(set);
    EXPECT_TRUE(model.LoadShortWizardFlag());
    model.SetConfigSetProxy(OtherSet("no-flag"));
    EXPECT_FALSE(model.LoadShortWizardFlag()) << "no record: the full wizard";
}

TEST_F(GblConfigWizardTest, AFlowWithoutASetModelAnswersZero)
{
    GBL::GpsConfigPanelFlowC flow;
    EXPECT_EQ(flow.GetFirstPanel(), 0);
    EXPECT_EQ(flow.GetNextPanel(), 0);
    EXPECT_EQ(flow.GetPreviousPanel(), 0);
    EXPECT_FALSE(flow.IsPanelShown(true));
}

// The set page and the wizard on the running receiver, whose configurator
// lists the sets of the RAM disk.
class GblConfigWizardScreenTest : public GBL::TEST::LinkFirmwareTest, protected ScreenTest::Keys {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        ABL::MessageAnswersC::Clear();
        LinkFirmwareTest::TearDown();
    }
    static std::u16string Title() { return GUI::DesktopC::Instance()->GetScreenText().title; }
    // The active set in `mode` with the short-wizard flag `shortWizard`.
    static void ActiveSetIn(Mode::RealTimeModeT mode, bool shortWizard)
    {
        QCF::RtmeInConfigC in;
        QCF::RtmeOutConfigC out;
        ASSERT_EQ(CPI::RC_OK, in.get());
        ASSERT_EQ(CPI::RC_OK, out.get());
        in.m_vecItems.resize(std::max<std::size_t>(in.m_vecItems.size(), 1));
        out.m_vecItems.resize(std::max<std::size_t>(out.m_vecItems.size(), 1));
        in.m_vecItems[0].setPort(GBL::TEST::LINK_PORT);
        out.m_vecItems[0].setPort(GBL::TEST::LINK_PORT);
        in.m_vecItems[0].setActive(mode == Mode::RTM_Rover);
        out.m_vecItems[0].setActive(mode == Mode::RTM_Reference);
        // The side that lets the port go first: both may not hold it.
        if (mode == Mode::RTM_Rover) {
            ASSERT_EQ(CPI::RC_OK, out.activate(false));
            ASSERT_EQ(CPI::RC_OK, in.activate(false));
        } else {
            ASSERT_EQ(CPI::RC_OK, in.activate(false));
            ASSERT_EQ(CPI::RC_OK, out.activate(false));
        }
        ABL::ConfigSetModelC flag;
        flag.SetShortWizard(shortWizard);
        ASSERT_TRUE(flag.StoreShortWizardFlag());
    }
    // The id the wizard's page was made as; 0 when no wizard page shows.
    static long Page()
    {
        GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
        GUI::ControllerC* setPage = app != nullptr ? app->GetController(ABL::ConfigManagementAppC::CONTROLLER_ID) : nullptr;
        GUI::ControllerC* wizard =
            setPage != nullptr ? setPage->GetController(ABL::QuickAccessControllerC::WIZARD_SLOT) : nullptr;
        GUI::ControllerC* page =
            wizard != nullptr ? wizard->GetController(ABL::ConfigWizardControllerC::PAGE_SLOT) : nullptr;
        return page != nullptr ? page->GetType() : 0;
    }
    // The value the line labelled `label` shows (labels show ten characters
    // at most).
    static std::u16string ValueOf(const std::u16string& label)
    {
        for (const std::u16string& line : GUI::DesktopC::Instance()->GetScreenText().lines) {
            const std::size_t colon = line.find(u": ");
            if (line.starts_with(label.substr(0, 10)) && colon != std::u16string::npos) {
                const std::size_t value = line.find_first_not_of(u' ', colon + 2);
                return value == std::u16string::npos ? std::u16string() : line.substr(value);
            }
        }
        return u"(no line)";
    }
};

// The short wizard of a rover over the pages made so far; every other id is
// reported and passed.
TEST_F(GblConfigWizardScreenTest, KeyScriptThroughCommand602WalksThePagesThatExist)
{
    roverOnLinkPort();
    ABL::ConfigSetModelC active;
    active.SetShortWizard(true);
    ASSERT_TRUE(active.StoreShortWizardFlag());
    ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(602));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(Title(), u"Configuration sets");

    Press({GUI::KEY_F3});
    std::vector<std::u16string> pages;
    while (Title() != u"Configuration sets" && pages.size() < 10) {
        pages.push_back(Title());
        Press({GUI::KEY_F1});
    }
    ASSERT_EQ(pages.size(), 7u) << "CONT past the last page returns to the set page";
    EXPECT_EQ(pages[0], u"Configuration wizard");
    EXPECT_EQ(pages[1], u"Real-time reference") << "the real-time mode page";
    EXPECT_EQ(pages[2], u"Antenna");
    EXPECT_EQ(pages[5], u"Point occupation");
    EXPECT_EQ(pages[6], u"Quality control");

    // Back from the fifth page to before the first.
    Press({GUI::KEY_F3, GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F1});
    ASSERT_EQ(Title(), pages[4]);
    for (int page = 3; page >= 0; --page) {
        Press({GUI::KEY_ESC});
        EXPECT_EQ(Title(), pages[static_cast<std::size_t>(page)]) << "Back";
    }
    Press({GUI::KEY_ESC});
    EXPECT_EQ(Title(), u"Configuration sets") << "Back on the first page ends the wizard";

    Press({GUI::KEY_F3, GUI::KEY_SHIFT, GUI::KEY_F6});
    EXPECT_EQ(Title(), u"Configuration sets") << "QUIT ends the wizard";
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "CONT activates the set and closes";
}

// Per real-time mode and wizard kind, the pages CONT walks through command
// 602 (by the ids their screens were made as) and the same pages backwards
// with ESC; pages not made yet (2, 6, 7, 8, 404, 430) are passed.
TEST_F(GblConfigWizardScreenTest, KeyScriptsPerModeAndWizardKindForwardAndBack)
{
    const PanelsT shortRover = {13, 415, 400, 4, 405, 413, 414};
    const PanelsT shortReference = {13, 415, 400, 405};
    const PanelsT fullRover = {13, 11, 415, 400, 4, 405, 413, 414, 419, 9, 10, 418, 422};
    const PanelsT fullReference = {13, 11, 415, 400, 405, 419, 9, 10, 418, 422};
    const struct {
        const char* name;
        Mode::RealTimeModeT mode;
        bool shortWizard;
        const PanelsT& pages;
    } rows[] = {
        {"short rover", Mode::RTM_Rover, true, shortRover},
        {"short none", Mode::RTM_None, true, shortRover},
        {"short reference", Mode::RTM_Reference, true, shortReference},
        {"full rover", Mode::RTM_Rover, false, fullRover},
        {"full none", Mode::RTM_None, false, fullRover},
        {"full reference", Mode::RTM_Reference, false, fullReference},
    };
    // The logging page asks, in mode none, whether to go on without
    // logging: yes, on both walks to the end.
    constexpr long ANSWER_YES = GUI::MessageDialogC::MBR_YES;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ABL::MessageAnswersC::Clear();
        if (row.mode == Mode::RTM_None) {
            ABL::MessageAnswersC::Push(ANSWER_YES);
            ABL::MessageAnswersC::Push(ANSWER_YES);
        }
        ActiveSetIn(row.mode, row.shortWizard);
        ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(602));
        GUI::PresentationLoopC::ProcessPending();
        Press({GUI::KEY_F3});
        PanelsT forward;
        for (long id = Page(); id != 0 && forward.size() < 20; id = Page()) {
            forward.push_back(id);
            Press({GUI::KEY_F1});
        }
        EXPECT_EQ(forward, row.pages);

        // To the last page again, then Back to before the first.
        Press({GUI::KEY_F3});
        for (std::size_t i = 1; i < row.pages.size(); ++i) {
            Press({GUI::KEY_F1});
        }
        PanelsT backward;
        for (long id = Page(); id != 0 && backward.size() < 20; id = Page()) {
            backward.push_back(id);
            Press({GUI::KEY_ESC});
        }
        EXPECT_EQ(backward, PanelsT(row.pages.rbegin(), row.pages.rend()));
        EXPECT_EQ(Title(), u"Configuration sets");
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// The first page's yes/no line chooses the wizard: stored with CONT into the
// set's record, and Next offers the pages of the new choice from there on.
TEST_F(GblConfigWizardScreenTest, TheShortWizardLineOfTheFirstPageChangesTheWalk)
{
    ActiveSetIn(Mode::RTM_None, false);
    ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(602));
    GUI::PresentationLoopC::ProcessPending();
    Press({GUI::KEY_F3});
    ASSERT_EQ(Page(), 13);
    EXPECT_EQ(ValueOf(u"Wizard"), u"Full");
    Press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(ValueOf(u"Wizard"), u"Short");
    Press({GUI::KEY_F1});
    EXPECT_EQ(Page(), 415) << "the short wizard leaves out the units page (11)";
    ABL::ConfigSetModelC stored;
    EXPECT_TRUE(stored.LoadShortWizardFlag()) << "CONT stored the choice in the set";

    Press({GUI::KEY_ESC, GUI::KEY_CURSOR_RIGHT, GUI::KEY_F1});
    EXPECT_EQ(Page(), 11) << "back to the full wizard";
    EXPECT_FALSE(stored.LoadShortWizardFlag());
}

// A wizard record of a version the framework does not know is refused with
// the reason on the message log: its first value may mean anything, so the
// set gets the full wizard.
TEST_F(GblConfigWizardScreenTest, AWizardRecordOfAnotherVersionIsRefusedWithItsReason)
{
    CPI::ConfigSetArchiveC record(ABL::ConfigSetModelC::FLAG_APPLICATION, ABL::ConfigSetModelC::FLAG_KEY);
    ASSERT_TRUE(record.SetVersionNumber(2));
    record << true;
    ASSERT_TRUE(record.Store());

    ABL::ConfigSetModelC model;
    model.SetShortWizard(true);
    EXPECT_FALSE(model.LoadShortWizardFlag());
    EXPECT_FALSE(model.IsShortWizard()) << "the full wizard";
    EXPECT_TRUE(logged("Configuration set: wizard setting of unknown version 2 ignored"));
}

// The set page of a flow that was handed a model of another kind has no set
// to walk: F3 says so and the page stays.
TEST_F(GblConfigWizardScreenTest, TheWizardKeyOfAFlowWithoutASetModelIsRefused)
{
    auto* page = new GBL::GpsQuickAccessControllerC;
    ASSERT_TRUE(page->GetFlow()->SetModel(new ABL::ConfigModelC));
    auto* app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(page));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_EQ(Title(), u"Configuration sets");

    Press({GUI::KEY_F3});
    EXPECT_EQ(message(), "Screen not available");
    EXPECT_EQ(Title(), u"Configuration sets");
    EXPECT_EQ(page->GetController(ABL::QuickAccessControllerC::WIZARD_SLOT), nullptr);
}

// A screen with the configuration set line (combo line 90) alone.
class GblSetLineTestScreenC : public GUI::ControllerC {
public:
    void OnInitController() override
    {
        auto* page = new GUI::StandardDialogC;
        line = ABL::ComboLineFactoryContainerC::Instance()->CreateComboLineCtrl(GBL::ConfigSetComboLineCtrlC::COMBO_LINE_ID);
        ASSERT_NE(line, nullptr);
        ASSERT_TRUE(page->AddCtrl(line));
        ASSERT_TRUE(AddDialog(1, page));
        ASSERT_TRUE(SetActiveDialog(1, true));
    }
    ABL::ConfigSetModelC* Model() const { return dynamic_cast<ABL::ConfigSetModelC*>(dynamic_cast<GUI::ModelHandlerC*>(line)->GetModel()); }
    GUI::ComboLineCtrlC* line = nullptr;
};

// ENTER on the set line opens the set management in combo-box mode on the
// line's model: CONT there hands the chosen set back to the line and its
// model without activating it; ESC leaves the line as it was.
TEST_F(GblConfigWizardScreenTest, TheSetLineOpensTheManagementAndTakesThePickedSetBack)
{
    CCF::CommonConfiguratorC& configurator = *CMN::CommonSystemAccessorC::getCommonConfigurator();
    CCF::USR::CommonUserConfigSetC* sets = nullptr;
    configurator.getCommonConfigSet(sets);
    ASSERT_NE(sets, nullptr);
    CCF::InfoConfigC active;
    sets->getInfoConfig(active);
    CCF::InfoConfigC second;
    second.setName(u"Second");
    second.setFileName("Second");
    ASSERT_EQ(CPI::RC_OK, configurator.copyUserConfig(active, second, false));
    const std::u16string activeName = active.getName();

    auto* screen = new GblSetLineTestScreenC;
    auto* app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(screen));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_NE(screen->Model(), nullptr) << "the line's model is its box's";
    ASSERT_EQ(ValueOf(u"Configuration set"), activeName);

    Press({GUI::KEY_ENTER});
    ASSERT_EQ(Title(), u"Configuration sets") << "the management application opened";
    ASSERT_TRUE(GUI::AppMgntC::Instance()->GetActiveApp()->IsInComboBoxMode());
    Press({GUI::KEY_ESC});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), app);
    EXPECT_EQ(ValueOf(u"Configuration set"), activeName) << "ESC picks nothing";

    Press({GUI::KEY_ENTER});
    for (int i = 0; i < 4 && ValueOf(u"Configuration set") != u"Second"; ++i) {
        Press({GUI::KEY_CURSOR_RIGHT});
    }
    ASSERT_EQ(ValueOf(u"Configuration set"), u"Second");
    Press({GUI::KEY_F1});
    ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), app) << "CONT closes the management";
    EXPECT_EQ(ValueOf(u"Configuration set"), u"Second") << "the line stands on the set picked";
    EXPECT_EQ(screen->Model()->GetSelectedInfoConfig(), StringC(u"Second"));
    ASSERT_TRUE(screen->Model()->GetConfigSetProxy());
    CCF::InfoConfigC picked;
    ASSERT_EQ(CPI::RC_OK, picked.get(screen->Model()->GetConfigSetProxy()));
    EXPECT_EQ(std::u16string(picked.getName()), u"Second") << "the model works on the picked set";
    CCF::InfoConfigC stillActive;
    sets->getInfoConfig(stillActive);
    EXPECT_EQ(std::u16string(stillActive.getName()), activeName) << "picking activates nothing";
}

} // namespace
