// The stake and check set-out menus made by id through the framework's
// factories, driven by keys: their entries in order, a choice activating
// its method and closing the menu, the last choice kept in (10040, dialog
// id) and restored, and nothing without an active configuration.
#include "WYM_ConfigContainer.h"
#include "WYM_RoadConfig.h"
#include "WYM_SetoutMenu.h"
#include "WYM_SetoutMethod.h"

#include "GblConfigScreenFixture.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_FactoryContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace WymSetoutMenuTests {

using namespace WYM;

// Opens the set-out menus by dialog id, drives them with keys and reads the result in three
// places: the screen lines, the active set-out type and the stored record. Open builds a new
// controller on each call, so a selection seen on a second opening has come through the record.
// Set-up loads the roads plugin afresh and then makes roads the active application. The tests that
// expect an empty record rely on starting with no choice stored for that menu.
class SetoutMenuTest : public GBL::TEST::ConfigScreenFixture {
protected:
    void SetUp() override
    {
        ConfigScreenFixture::SetUp();
        TearDownRoadsPlugin();
        SetUpRoadsPlugin();
        ConfigContainerC::Instance()->SetActiveApplId(APPL_ROADS);
    }
    void TearDown() override
    {
        ConfigScreenFixture::TearDown();
        ConfigContainerC::Instance()->SetActiveApplId(0);
    }
    static GUI::MenuDialogC* Open(long id)
    {
        // EXPECT rather than ASSERT, since a function returning a value cannot use ASSERT. Callers
        // check for null themselves, which also covers a dialog that is not a MenuDialogC.
        GUI::ControllerC* menu = ABL::ControllerFactoryContainerC::Instance()->CreateController(id);
        EXPECT_NE(menu, nullptr) << id;
        if (menu == nullptr) {
            return nullptr;
        }
        OpenScreen(menu);
        return dynamic_cast<GUI::MenuDialogC*>(menu->GetDialog(id));
    }
    static std::vector<unsigned char> Record(unsigned long key)
    {
        CPI::ConfigSetArchiveC archive(10040, key);
        // A record that cannot be loaded comes back empty, which the tests read as nothing kept.
        if (!archive.Load()) {
            return {};
        }
        std::vector<unsigned char> image;
        archive.appendRecordTo(image);
        // Cuts 18 bytes from the front and 2 from the end, leaving the stored value; the image
        // must hold at least those 20 bytes.
        return std::vector<unsigned char>(image.begin() + 18, image.end() - 2);
    }
    static std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            if (!line.empty()) {
                lines.push_back(line);
            }
        }
        return lines;
    }
    static long ActiveType() { return ConfigContainerC::Instance()->GetActiveSetoutType(); }
};

TEST_F(SetoutMenuTest, TheStakeMenuActivatesTheChosenMethodAndOpensOnItNextTime)
{
    GUI::MenuDialogC* menu = Open(2008);
    ASSERT_NE(menu, nullptr);
    const std::vector<std::string> entries = {"1 Stringline", "2 Individual stringline", "3 Cross slope",
                                              "4 Manual slope", "5 Slope", "6 Crown", "7 Layer"};
    EXPECT_EQ(entries, Lines());
    EXPECT_EQ(1, menu->GetSelected()) << "nothing kept: the first entry";
    Press({u'2'}); // the second entry: individual stringline
    EXPECT_EQ(ST_STAKE_INDIV_STRINGLINE, ActiveType());
    // The id follows the first byte, low byte first: 0x07, 0x00 is 7, the method's id and not its
    // position 2.
    EXPECT_EQ((std::vector<unsigned char>{0x06, 0x07, 0x00}), Record(2008));

    menu = Open(2008);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(7, menu->GetSelected()) << "the last choice";
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_ENTER}); // cross slope
    EXPECT_EQ(ST_STAKE_XSLOPE, ActiveType());
}

TEST_F(SetoutMenuTest, TheCheckMenuListsTheChecksAndKeepsItsOwnChoice)
{
    GUI::MenuDialogC* menu = Open(2007);
    ASSERT_NE(menu, nullptr);
    const std::vector<std::string> entries = {"1 Stringline", "2 Individual stringline", "3 Cross slope",
                                              "4 Manual slope", "5 Slope", "6 Crown", "7 Layer", "8 DTM"};
    EXPECT_EQ(entries, Lines());
    Press({u'8'});
    EXPECT_EQ(ST_CHECK_DTM, ActiveType());
    // 0xFB, 0x01 read low byte first is 0x01FB, which is 507.
    EXPECT_EQ((std::vector<unsigned char>{0x06, 0xFB, 0x01}), Record(2007)) << "507";
    EXPECT_TRUE(Record(2008).empty()) << "the stake menu's is its own";

    // A record of another version leaves the first entry.
    {
        CPI::ConfigSetArchiveC archive(10040, 2007, 1);
        archive << static_cast<short>(503);
        ASSERT_TRUE(archive.Store());
    }
    menu = Open(2007);
    ASSERT_NE(menu, nullptr);
    // 501 is the first entry's id; taking the stored record would have given 503.
    EXPECT_EQ(501, menu->GetSelected());
}

TEST_F(SetoutMenuTest, WithoutAnActiveConfigurationTheMenuIsEmpty)
{
    // Destroyed after set-up but before opening, so the menu finds no configuration when it is
    // built.
    ConfigContainerC::Instance()->DestroyConfig(APPL_ROADS);
    GUI::MenuDialogC* menu = Open(2008);
    ASSERT_NE(menu, nullptr);
    // 0xFFFF is what an empty menu reports as selected; the keys pressed next must neither
    // activate a method nor store a record.
    EXPECT_EQ(0xFFFF, menu->GetSelected());
    Press({u'1', GUI::KEY_ENTER});
    EXPECT_EQ(0, ActiveType());
    EXPECT_TRUE(Record(2008).empty());
}

} // namespace WymSetoutMenuTests
