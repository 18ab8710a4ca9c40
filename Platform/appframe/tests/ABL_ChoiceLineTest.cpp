// The choice lines of the configuration pages: items by value, and a table
// that offers a value twice costs the repeated item, never the program.
#include "appframe/ABL_ChoiceLine.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ChoiceLineTest, ItemsAreChosenByTheirValues)
{
    // The values 0, 5 and 9 differ from the item positions 0, 1 and 2, so a mix-up of value and
    // index would show below. The unique_ptr owns the line returned.
    const std::unique_ptr<GUI::ComboLineCtrlC> line(ABL::NewChoiceLine(12, 100, {{101, 0}, {102, 5}, {103, 9}}));
    EXPECT_EQ(line->GetId(), 12);
    EXPECT_EQ(line->GetCtrlState(), GUI::BaseCtrlC::CS_ReadWrite);
    EXPECT_EQ(line->GetComboBoxCtrl()->GetItemCount(), 3);
    ABL::SelectChoice(line.get(), 5);
    EXPECT_EQ(ABL::SelectedChoice(line.get()), 5);
    ABL::SelectChoice(line.get(), 7);
    EXPECT_EQ(ABL::SelectedChoice(line.get()), 5) << "a value not offered leaves the line as it was";
}

TEST(ChoiceLineTest, AValueOfferedTwiceIsOfferedOnceUnderItsFirstTextAndTheLineStillWorks)
{
    const struct {
        const char* what;
        ABL::ChoiceItemsT items;
        // Distinct values left in the list: 0, 4, 0 gives 2.
        int count;
    } cases[] = {
        {"next to each other", {{101, 1}, {102, 1}}, 1},
        {"apart, under another text", {{101, 0}, {102, 4}, {103, 0}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the assertion, whose own block would otherwise end the line's life
        // before the checks below.
        std::unique_ptr<GUI::ComboLineCtrlC> line;
        ASSERT_NO_THROW(line.reset(ABL::NewChoiceLine(31, 100, c.items)));
        GUI::ComboBoxCtrlC* list = line->GetComboBoxCtrl();
        EXPECT_EQ(list->GetItemCount(), c.count);
        // In both tables the first value is the repeated one (1, then 0), so text 101 must win
        // over 102 or 103.
        ABL::SelectChoice(line.get(), c.items.begin()->second);
        EXPECT_EQ(ABL::SelectedChoice(line.get()), c.items.begin()->second);
        EXPECT_EQ(list->GetSelectedTok(), 101) << "the value keeps the text of its first item";
    }
}

} // namespace
