// Calculation objects: every component reaches its owner.
#include "Pos/Pos_Cal/CCalPositionTools.h"

#include <gtest/gtest.h>

namespace {

TEST(CalculationObjects, ToolsComponentsReturnTheirOwner)
{
    auto* general = reinterpret_cast<CCalGeneral*>(0x1000);
    auto* position = reinterpret_cast<CCalPosition*>(0x2000);
    CCalPositionTools tools(general, position, nullptr, nullptr, nullptr);
    CCompInfo& store = tools;
    CElevAzimuth& elevations = tools;
    CTimeTag& tags = tools;
    CRtcmMsg& reduction = tools;
    EXPECT_EQ(store.GetOwner(), &tools);
    EXPECT_EQ(elevations.GetOwner(), &tools);
    EXPECT_EQ(tags.GetOwner(), &tools);
    EXPECT_EQ(reduction.GetOwner(), &tools);
    EXPECT_EQ(tools.general(), general);
    EXPECT_EQ(tools.position(), position);
    // Each base is a component of its own, reached through its base.
    EXPECT_EQ(store.init(true), 0);
    EXPECT_EQ(elevations.init(true), 0);
    EXPECT_EQ(store.getSlot(0, 0), COMP_NO_RECORD);
}

} // namespace
