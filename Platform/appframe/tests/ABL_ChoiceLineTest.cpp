// The choice lines of the configuration pages: items by value, and a table
// that offers a value twice refused with a reason instead of losing an item.
#include "appframe/ABL_ChoiceLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

TEST(ChoiceLineTest, ItemsAreChosenByTheirValues)
{
    const std::unique_ptr<GUI::ComboLineCtrlC> line(ABL::NewChoiceLine(12, 100, {{101, 0}, {102, 5}, {103, 9}}));
    EXPECT_EQ(line->GetId(), 12);
    EXPECT_EQ(line->GetCtrlState(), GUI::BaseCtrlC::CS_ReadWrite);
    EXPECT_EQ(line->GetComboBoxCtrl()->GetItemCount(), 3);
    ABL::SelectChoice(line.get(), 5);
    EXPECT_EQ(ABL::SelectedChoice(line.get()), 5);
    ABL::SelectChoice(line.get(), 7);
    EXPECT_EQ(ABL::SelectedChoice(line.get()), 5) << "a value not offered leaves the line as it was";
}

TEST(ChoiceLineTest, AValueOfferedTwiceIsRefusedWithItsLineAndValue)
{
    const struct {
        const char* what;
        ABL::ChoiceItemsT items;
    } cases[] = {
        {"next to each other", {{101, 1}, {102, 1}}},
        {"apart, under another text", {{101, 0}, {102, 4}, {103, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            delete ABL::NewChoiceLine(31, 100, c.items);
            ADD_FAILURE() << "made a line that lost an item";
        } catch (const std::invalid_argument& error) {
            const std::string reason = error.what();
            EXPECT_NE(reason.find("31"), std::string::npos) << reason;
            EXPECT_NE(reason.find("twice"), std::string::npos) << reason;
        }
    }
}

} // namespace
