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
#include "Qcf/QCF_RtmeConfig.h"
#include "appframe/ABL_FactoryContainer.h"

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
    // The real-time device page (430) is not made yet: skipped both ways.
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
        LinkFirmwareTest::TearDown();
    }
    static std::u16string Title() { return GUI::DesktopC::Instance()->GetScreenText().title; }
};

// The short wizard of a rover over the pages made so far (real-time mode,
// antenna, display, raw-data logging, point occupation, quality control);
// every other id is reported and passed.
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
    EXPECT_EQ(message(), "Screen not available") << "13 is not made yet";
    std::vector<std::u16string> pages;
    while (Title() != u"Configuration sets" && pages.size() < 10) {
        pages.push_back(Title());
        Press({GUI::KEY_F1});
    }
    ASSERT_EQ(pages.size(), 6u) << "CONT past the last page returns to the set page";
    EXPECT_EQ(pages[0], u"Real-time reference") << "the real-time mode page";
    EXPECT_EQ(pages[1], u"Antenna");
    EXPECT_EQ(pages[4], u"Point occupation");
    EXPECT_EQ(pages[5], u"Quality control");

    // Back from the fifth page to before the first.
    Press({GUI::KEY_F3, GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F1, GUI::KEY_F1});
    ASSERT_EQ(Title(), u"Point occupation");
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

} // namespace
