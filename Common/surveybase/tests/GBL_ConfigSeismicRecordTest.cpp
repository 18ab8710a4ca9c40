// The seismic-record switch on real configuration sets: the archive (0,
// 167), and the fourth ASCII-input slot that follows the switch.
#include "GBL_ConfigSeismicRecord.h"
#include "GblConfigSetFixture.h"

#include "Ccf/CCF_AsciiInputConfig.h"
#include "utilkit/String.h"
#include "utilkit/UTL_TextConvert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using GBL::ConfigSeismicRecordModelC;

class GblConfigSeismicRecordTest : public GBL::TEST::ConfigSetFixture {
protected:
    static CCF::AsciiInputConfigC::PatternT Slot(const CCF::ConfigSetProxyPtrT& proxy)
    {
        CCF::AsciiInputConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get(proxy));
        return item.getPattern(ConfigSeismicRecordModelC::SEISMIC_SLOT);
    }
    // Gives the fourth slot a mark of the test's own.
    static void MarkSlot(const CCF::ConfigSetProxyPtrT& proxy)
    {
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
    EXPECT_STREQ(Slot(set).label, "");
    ConfigSeismicRecordModelC loaded;
    loaded.SetConfigSetProxy(set);
    EXPECT_TRUE(loaded.LoadConfigData());
    EXPECT_FALSE(loaded.IsSeismicRecordingEnabled());
}

} // namespace
