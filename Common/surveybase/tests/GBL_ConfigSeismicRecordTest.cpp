// The seismic-record switch on real configuration sets: the archive (0,
// 167), and the fourth ASCII-input slot that follows the switch; its page
// on a headless screen, driven by keys.
#include "GBL_ConfigSeismicRecord.h"
#include "GblConfigScreenFixture.h"
#include "GblConfigSetFixture.h"

#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Keys.h"

#include "Ccf/CCF_AsciiInputConfig.h"
#include "utilkit/String.h"
#include "utilkit/UTL_TextConvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using GBL::ConfigSeismicRecordModelC;

// The first fixture drives the switch's model without a page, storing through one object and
// reading back through a newly built one, so that a result can only come from the set and not from
// a member left over. The second fixture does the same with the page between: keys change the
// switch, and a fresh model reads what reached the set. Both tests of stored values run as a chain
// on one set, each step starting from what the step before it stored, so their order matters.
class GblConfigSeismicRecordTest : public GBL::TEST::ConfigSetFixture {
protected:
    static CCF::AsciiInputConfigC::PatternT Slot(const CCF::ConfigSetProxyPtrT& proxy)
    {
        // A non-fatal check, because a fatal one needs a function that returns void; the slot goes
        // back as a copy since the item ends here.
        CCF::AsciiInputConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get(proxy));
        return item.getPattern(ConfigSeismicRecordModelC::SEISMIC_SLOT);
    }
    // Gives the fourth slot a mark of the test's own.
    static void MarkSlot(const CCF::ConfigSetProxyPtrT& proxy)
    {
        // The whole item is read first, so that activating it writes the other slots back as they
        // were.
        CCF::AsciiInputConfigC item;
        ASSERT_EQ(CPI::RC_OK, item.get(proxy));
        CCF::AsciiInputConfigC::PatternT& slot = item.getPattern(ConfigSeismicRecordModelC::SEISMIC_SLOT);
        std::strcpy(slot.label, "mine");
        std::strcpy(slot.regex, "[0-9]+");
        slot.active = true;
        ASSERT_EQ(CPI::RC_OK, item.activate(proxy, false));
    }
    static bool Store(const CCF::ConfigSetProxyPtrT& proxy, bool on)
    {
        // The switch is set without a load before it, so the stored value depends on the argument
        // alone.
        ConfigSeismicRecordModelC model;
        model.SetConfigSetProxy(proxy);
        model.SetSeismicRecordingEnabled(on);
        return model.StoreConfigData();
    }
};

TEST_F(GblConfigSeismicRecordTest, SwitchFollowsTheArchiveAndTheSlotFollowsTheSwitch)
{
    const CCF::ConfigSetProxyPtrT set = OtherSet("seismic");
    MarkSlot(set);

    ConfigSeismicRecordModelC fresh;
    fresh.SetConfigSetProxy(set);
    // Set on beforehand: the failed load has to put the switch back to off, not just leave it.
    fresh.SetSeismicRecordingEnabled(true);
    EXPECT_FALSE(fresh.LoadConfigData()) << "no archive yet";
    EXPECT_FALSE(fresh.IsSeismicRecordingEnabled());

    // Off on a set that never had it on: the slot stays as it was.
    ASSERT_TRUE(Store(set, false));
    EXPECT_STREQ(Slot(set).label, "mine");
    EXPECT_TRUE(Slot(set).active);

    // On, twice: named by the text, inactive, no expression.
    char expected[CCF::AsciiInputConfigC::TEXT_SIZE] = {};
    (void)UTL::UnicodeToAscii(StringC(0, ConfigSeismicRecordModelC::SLOT_NAME_TOK), expected);
    // The second pass stores "on" over "on"; the first has to replace the label "mine", its
    // expression and the active mark.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(Store(set, true));
        const CCF::AsciiInputConfigC::PatternT slot = Slot(set);
        EXPECT_STREQ(slot.label, expected);
        EXPECT_STREQ(slot.regex, "");
        EXPECT_FALSE(slot.active);
        ConfigSeismicRecordModelC loaded;
        loaded.SetConfigSetProxy(set);
        EXPECT_TRUE(loaded.LoadConfigData());
        EXPECT_TRUE(loaded.IsSeismicRecordingEnabled());
    }

    // Off after on: the slot's name is cleared.
    ASSERT_TRUE(Store(set, false));
    // The first "off" kept "mine" because nothing had been switched on; this one follows an "on",
    // so the label is emptied.
    EXPECT_STREQ(Slot(set).label, "");
    ConfigSeismicRecordModelC loaded;
    loaded.SetConfigSetProxy(set);
    // The result tells that the archive is there, not that the switch is on: here it is true with
    // the switch off.
    EXPECT_TRUE(loaded.LoadConfigData());
    EXPECT_FALSE(loaded.IsSeismicRecordingEnabled());
}

class GblConfigSeismicRecordPageTest : public GBL::TEST::ConfigScreenFixture {
protected:
    static bool Stored(const CCF::ConfigSetProxyPtrT& proxy)
    {
        ConfigSeismicRecordModelC model;
        model.SetConfigSetProxy(proxy);
        // Fails on a set without an archive, so this is for use after a store.
        EXPECT_TRUE(model.LoadConfigData());
        return model.IsSeismicRecordingEnabled();
    }
    static bool Open() { return GUI::AppMgntC::Instance()->GetActiveApp() != nullptr; }
};

TEST_F(GblConfigSeismicRecordPageTest, TheSwitchChosenOnThePageIsStoredAndShownAgain)
{
    const CCF::ConfigSetProxyPtrT set = OtherSet("page");
    const struct {
        const char* what;
        uint16_t key;
        const char* shownBefore;
        const char* shownAfter;
        bool stored;
    } steps[] = {
        {"switched on", GUI::KEY_CURSOR_RIGHT, "No", "Yes", true},
        {"switched off again", GUI::KEY_CURSOR_LEFT, "Yes", "No", false},
    };
    // The second step finds "Yes" on opening only because the first stored it with CONT.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        auto* page = new GBL::ConfigSeismicRecordControllerC;
        // The set is given before the page opens, so that the page shows and stores this set's
        // value.
        page->GetConfigModelC()->SetConfigSetProxy(set);
        OpenScreen(page);
        EXPECT_EQ(Screen().title, u"Seismic recording");
        EXPECT_EQ(Shown("Store seismic record"), step.shownBefore);
        Press({step.key});
        EXPECT_EQ(Shown("Store seismic record"), step.shownAfter);
        Press({GUI::KEY_F1});
        EXPECT_FALSE(Open()) << "CONT closes the page";
        EXPECT_EQ(Stored(set), step.stored);
    }
}

TEST_F(GblConfigSeismicRecordPageTest, CommandOpensThePageAndQuitStoresNothing)
{
    ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(232));
    // Lets the presentation loop work off what the command left pending before the screen is read.
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(Screen().title, u"Seismic recording");
    EXPECT_EQ(Shown("Store seismic record"), "No");
    // The switch goes to "Yes" first, so that leaving has a change to throw away.
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_SHIFT, GUI::KEY_F6});
    EXPECT_FALSE(Open());
    // No set is given to this model, so it reads the active one, the set the command's page worked
    // on.
    ConfigSeismicRecordModelC model;
    EXPECT_FALSE(model.LoadConfigData()) << "the active set was not written";
    EXPECT_FALSE(model.IsSeismicRecordingEnabled());
}

} // namespace
