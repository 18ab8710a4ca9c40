// The framework's menu state: a menu's last choice kept in the framework's
// record, held against its bytes written out by hand; menus of other
// applications or keys keep their own; a choice the menu does not offer,
// a record of another version or one cut short leave the menu's own
// selection; a keeping killed at each file call leaves the record before or
// after it.
#include "AblConfigScreenTest.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_MenuState.h"
#include "uikit/GUI_TableDialog.h"

#include "KillSweep.h"

#include <gtest/gtest.h>

#include <vector>

namespace AblMenuStateTests {

using BytesT = std::vector<unsigned char>;

// Saves and reloads menu selections through short-lived MenuStateC objects, so what one finds can
// only have come from the stored record. Fresh menus from Menu() start at item 1, which makes a
// loaded 2 or 3 distinguishable from no load. Record() gives the stored payload for exact byte
// comparison, while the damaged-record test writes the same archive, 10000 and 20, directly. The
// last test repeats a save under KillSweep and reloads after each kill.
class MenuStateTest : public ABL::TEST::AblConfigScreenTest {
protected:
    // A menu of the items 1, 2 and 3.
    static std::unique_ptr<GUI::MenuDialogC> Menu()
    {
        auto menu = std::make_unique<GUI::MenuDialogC>();
        for (long id : {1, 2, 3}) {
            // EXPECT rather than ASSERT, since a fatal gtest assertion can't be used in a function
            // that returns a value.
            EXPECT_TRUE(menu->AddItemTok(static_cast<unsigned short>(100 + id), 10040, id));
        }
        return menu;
    }
    static BytesT Record()
    {
        CPI::ConfigSetArchiveC archive(10000, 20);
        if (!archive.Load()) {
            return {};
        }
        unsigned long version = 0;
        EXPECT_TRUE(archive.GetVersionNumber(&version));
        EXPECT_EQ(1u, version);
        BytesT image;
        archive.appendRecordTo(image);
        // Cuts 18 bytes off the front and 2 off the end, leaving the values alone. The size check
        // keeps the two iterators from crossing on a shorter image; an empty result also stands
        // for a record that did not load.
        return image.size() < 20 ? BytesT{} : BytesT{image.begin() + 18, image.end() - 2};
    }
};

TEST_F(MenuStateTest, ALastChoiceIsKeptPerApplicationAndKey)
{
    auto menu = Menu();
    EXPECT_FALSE(ABL::MenuStateC(menu.get(), 10040, 0).LoadLastSelected()) << "nothing kept yet";
    EXPECT_EQ(1, menu->GetSelected());
    ASSERT_TRUE(menu->SetSelected(3));
    ASSERT_TRUE(ABL::MenuStateC(menu.get(), 10040, 0).StoreLastSelected());
    ASSERT_TRUE(menu->SetSelected(2));
    // The same menu object is stored under a second application number, so the entry must follow
    // the numbers passed in and not the menu.
    ASSERT_TRUE(ABL::MenuStateC(menu.get(), 10035, 0).StoreLastSelected());
    // Each value is a type byte followed by its bytes, lowest first: 10040 is 0x2738 and so reads
    // 38 27 00 00.
    const BytesT expected = {
        0x07, 0x02, 0x00,                                                 // two menus
        0x09, 0x38, 0x27, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00,       // 10040, key 0
        0x06, 0x03, 0x00,                                                 // item 3
        0x09, 0x33, 0x27, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00,       // 10035, key 0
        0x06, 0x02, 0x00,                                                 // item 2
    };
    EXPECT_EQ(expected, Record());

    auto again = Menu();
    EXPECT_TRUE(ABL::MenuStateC(again.get(), 10040, 0).LoadLastSelected());
    EXPECT_EQ(3, again->GetSelected());
    EXPECT_TRUE(ABL::MenuStateC(again.get(), 10035, 0).LoadLastSelected());
    EXPECT_EQ(2, again->GetSelected());
    // A match on the application alone would select item 3 here.
    auto other = Menu();
    EXPECT_FALSE(ABL::MenuStateC(other.get(), 10040, 1).LoadLastSelected()) << "another key has its own";
    EXPECT_EQ(1, other->GetSelected());

    // Keeping again replaces the menu's entry.
    ASSERT_TRUE(again->SetSelected(1));
    ASSERT_TRUE(ABL::MenuStateC(again.get(), 10040, 0).StoreLastSelected());
    BytesT replaced = expected;
    // Three bytes of count, ten of application and key, then the type byte at 13 put the item's
    // low byte at 14. Comparing the whole record also shows that no entry was added or moved.
    replaced[14] = 0x01; // item 1, in its place
    EXPECT_EQ(replaced, Record());

    // An item the menu no longer offers, or has disabled, leaves its selection.
    auto fewer = std::make_unique<GUI::MenuDialogC>();
    // The record now holds item 1 for 10040 and item 2 for 10035. This menu lacks 1, so the first
    // load fails; the second fails only once item 2 is disabled.
    ASSERT_TRUE(fewer->AddItemTok(101, 10040, 7));
    ASSERT_TRUE(fewer->AddItemTok(102, 10040, 2));
    EXPECT_FALSE(ABL::MenuStateC(fewer.get(), 10040, 0).LoadLastSelected());
    EXPECT_EQ(7, fewer->GetSelected());
    ASSERT_TRUE(fewer->DisableMenuItem(2));
    EXPECT_FALSE(ABL::MenuStateC(fewer.get(), 10035, 0).LoadLastSelected());
    EXPECT_EQ(7, fewer->GetSelected());
}

TEST_F(MenuStateTest, ARecordOfAnotherVersionOrCutShortLeavesTheSelection)
{
    {
        CPI::ConfigSetArchiveC archive(10000, 20, 2);
        // Apart from its version this is a well-formed entry for 10040 choosing item 3, so a
        // selection still at 1 shows that the version alone ruled it out.
        archive << static_cast<unsigned short>(1) << 10040ul << 0ul << static_cast<short>(3);
        ASSERT_TRUE(archive.Store());
    }
    auto menu = Menu();
    EXPECT_FALSE(ABL::MenuStateC(menu.get(), 10040, 0).LoadLastSelected());
    EXPECT_EQ(1, menu->GetSelected());
    {
        // Says two menus, holds one and a half.
        CPI::ConfigSetArchiveC archive(10000, 20, 1);
        // The 10035 entry is whole; the 10040 one stops after the application number, without key
        // or item.
        archive << static_cast<unsigned short>(2) << 10035ul << 0ul << static_cast<short>(2) << 10040ul;
        ASSERT_TRUE(archive.Store());
    }
    EXPECT_TRUE(ABL::MenuStateC(menu.get(), 10035, 0).LoadLastSelected());
    EXPECT_EQ(2, menu->GetSelected());
    EXPECT_FALSE(ABL::MenuStateC(menu.get(), 10040, 0).LoadLastSelected());
    ASSERT_TRUE(menu->SetSelected(3));
    ASSERT_TRUE(ABL::MenuStateC(menu.get(), 10040, 0).StoreLastSelected()) << "the whole part is kept";
    auto again = Menu();
    EXPECT_TRUE(ABL::MenuStateC(again.get(), 10035, 0).LoadLastSelected());
    EXPECT_EQ(2, again->GetSelected());
    EXPECT_TRUE(ABL::MenuStateC(again.get(), 10040, 0).LoadLastSelected());
    EXPECT_EQ(3, again->GetSelected());
}

TEST_F(MenuStateTest, AKeepingKilledAtEachFileCallLeavesTheOldChoiceOrTheNew)
{
    auto menu = Menu();
    ASSERT_TRUE(menu->SetSelected(2));
    ASSERT_TRUE(ABL::MenuStateC(menu.get(), 10040, 0).StoreLastSelected());
    const BytesT before = Record();
    ASSERT_TRUE(menu->SetSelected(3));
    constexpr std::int32_t kKept = 1;
    const auto writer = [&] {
        // Noted only after the store has answered true, so a kill during the store leaves no note.
        if (ABL::MenuStateC(menu.get(), 10040, 0).StoreLastSelected()) {
            TestSupport::KillSweep::note(kKept, 1);
        }
    };
    TestSupport::KillSweep sweep(BSS::HAL::PathMapC::getRamDiskPath());
    // Uses a menu of its own, because the writer's menu must stay at item 3. Without going back to
    // 2, a run that had already written 3 would leave no old choice to check against.
    const auto restore = [&] {
        auto old = Menu();
        ASSERT_TRUE(old->SetSelected(2));
        ASSERT_TRUE(ABL::MenuStateC(old.get(), 10040, 0).StoreLastSelected());
    };
    sweep.before(restore);
    long kills = 0;
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        ++kills;
        auto reread = Menu();
        const bool loaded = ABL::MenuStateC(reread.get(), 10040, 0).LoadLastSelected();
        EXPECT_TRUE(loaded) << "the old choice or the new, never none";
        if (run.last(kKept) != 0) {
            EXPECT_EQ(3, reread->GetSelected()) << "a kept choice is there";
        } else {
            // Without a note the kill may have come before or after the new record took effect, so
            // both are right; item 1 would mean nothing was loaded.
            EXPECT_TRUE(reread->GetSelected() == 2 || reread->GetSelected() == 3);
        }
        return true;
    };
    const TestSupport::KillSweep::Run counted = sweep.sweep(writer, check);
    EXPECT_FALSE(counted.calls.empty());
    // Guards against an empty pass: if the sweep never called check, none of its expectations
    // would have run.
    EXPECT_GT(kills, 0);
    EXPECT_FALSE(before.empty());
}

} // namespace AblMenuStateTests
