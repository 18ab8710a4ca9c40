// The framework's display masks: names and numbers of masks 0 to 3, the
// settings line that chooses one by name.
#include "appframe/ABL_AppConfigModel.h"
#include "appframe/ABL_DisplayMask.h"
#include "uikit/GUI_EditCtrl.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayMaskTest, MasksAreNamedAndNumberedBothWays)
{
    for (long index = 0; index < ABL::DisplayMaskDialogC::MASK_COUNT; ++index) {
        SCOPED_TRACE(index);
        StringC name;
        ASSERT_TRUE(ABL::DisplayMaskDialogC::GetMaskName(index, 0, name));
        EXPECT_FALSE(name.IsEmpty());
        EXPECT_EQ(ABL::DisplayMaskDialogC::GetMaskNumber(name), index);
        EXPECT_FALSE(ABL::DisplayMaskDialogC::GetMaskLines(index, 0).empty());
    }
    const struct {
        long index;
        long kind;
    } none[] = {{-1, 0}, {ABL::DisplayMaskDialogC::MASK_COUNT, 0}, {0, 1}};
    for (const auto& c : none) {
        StringC name(u"left");
        EXPECT_FALSE(ABL::DisplayMaskDialogC::GetMaskName(c.index, c.kind, name));
        EXPECT_TRUE(name.IsEmpty());
        EXPECT_TRUE(ABL::DisplayMaskDialogC::GetMaskLines(c.index, c.kind).empty());
    }
    EXPECT_EQ(ABL::DisplayMaskDialogC::GetMaskNumber(StringC()), -1);
    EXPECT_EQ(ABL::DisplayMaskDialogC::GetMaskNumber(StringC(u"No such mask")), -1);
}

// The line shows the model's mask at first, a name it does not know as
// none, and answers the name chosen (empty for none).
TEST(DisplayMaskTest, TheSettingsLineChoosesAMaskByName)
{
    StringC second;
    ASSERT_TRUE(ABL::DisplayMaskDialogC::GetMaskName(1, 0, second));
    auto* model = new ABL::AppConfigModelC;
    model->AddRef();
    model->SetDisplayMask(second);
    {
        ABL::DisplayMaskCtrlC line(model);
        EXPECT_EQ(line.GetSelectedDisplayMask(), second);
        EXPECT_EQ(line.GetComboBoxCtrl()->GetSelectedId(), 1);
        line.SetDisplayMask(StringC(u"No such mask"));
        EXPECT_TRUE(line.GetSelectedDisplayMask().IsEmpty());
        EXPECT_EQ(line.GetComboBoxCtrl()->GetSelectedId(), ABL::DisplayMaskCtrlC::ITEM_NONE);
        ASSERT_TRUE(line.GetComboBoxCtrl()->SetSelectedId(3));
        StringC fourth;
        ASSERT_TRUE(ABL::DisplayMaskDialogC::GetMaskName(3, 0, fourth));
        EXPECT_EQ(line.GetSelectedDisplayMask(), fourth);
    }
    model->Release();
}

} // namespace
