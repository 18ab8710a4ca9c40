// The cross-section plot's mapping from offsets and heights to the screen:
// a point far off the plot, or none at all, is held at the edge of the 16
// bits the drawing takes instead of wrapping round onto the screen.
#include "WYM_CrossPlot.h"

#include <gtest/gtest.h>

#include <limits>

namespace WymCrossPlotTests {

TEST(CrossPlot, FarPointsAreClampedToTheSixteenBitRange)
{
    WYM::CrossPlotDrawCtrlC plot;
    plot.SetDrawArea(0, 0, 320, 240, 0, 0);
    const short low = std::numeric_limits<short>::min();
    const short high = std::numeric_limits<short>::max();
    const struct CaseT {
        double offset, height;
        short x, y;
    } cases[] = {
        {1e12, -1e12, high, high},
        {-1e12, 1e12, low, low},
        {40000.0, -20000.0, high, high}, // just past the range, where a plain conversion wraps
        {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), low, low},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(c.x, plot.ScreenX(c.offset));
        EXPECT_EQ(c.y, plot.ScreenY(c.height));
    }
    EXPECT_EQ(plot.ScreenX(0.0) + 10, plot.ScreenX(10.0)) << "on the plot the mapping is unchanged";
}

} // namespace WymCrossPlotTests
