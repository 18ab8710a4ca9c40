// A curved element on the map: an arc is followed to within the tolerance
// the drawing layers give (a pixel), each vertex on the circle and each
// chord's middle within the tolerance of it; without a tolerance it is its
// chord, as extents take it. A straight line stays two vertices.
#include "appframe/ABL_MapDrawing.h"

#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(MapDrawingTest, AnArcIsFollowedWithinTheToleranceAndALineIsItsChord)
{
    constexpr double cx = 100.0, cy = 200.0, radius = 50.0;
    GMP::CircularArcC arc;
    ASSERT_EQ(GMP::S_OK, arc.Create(GMP::Point3DC(cx + radius, cy, 0.0), GMP::Point3DC(cx, cy + radius, 0.0),
                                    GMP::Point3DC(cx, cy, 0.0), false));
    const ABL::MapDrawingC drawing(nullptr); // no target: the element's own coordinates
    for (const double tolerance : {0.5, 0.01}) {
        SCOPED_TRACE(tolerance);
        const std::vector<ABL::MapDrawingC::ChainT> chains = drawing.ChainsOf(arc, tolerance);
        ASSERT_EQ(chains.size(), 1u);
        const ABL::MapDrawingC::ChainT& chain = chains[0];
        ASSERT_GE(chain.size(), 3u);
        EXPECT_NEAR(chain.front().x, cx + radius, 1e-9);
        EXPECT_NEAR(chain.front().y, cy, 1e-9);
        EXPECT_NEAR(chain.back().x, cx, 1e-9);
        EXPECT_NEAR(chain.back().y, cy + radius, 1e-9);
        double widest = 0.0;
        for (std::size_t i = 0; i < chain.size(); ++i) {
            EXPECT_NEAR(std::hypot(chain[i].x - cx, chain[i].y - cy), radius, 1e-9) << "vertex " << i;
            if (i > 0) {
                const double mx = (chain[i - 1].x + chain[i].x) / 2;
                const double my = (chain[i - 1].y + chain[i].y) / 2;
                widest = std::max(widest, radius - std::hypot(mx - cx, my - cy)); // the chord's sagitta
                EXPECT_GT(chain[i].y, chain[i - 1].y) << "along the arc, vertex " << i;
            }
        }
        EXPECT_LE(widest, tolerance);
        // Not needlessly fine: halving once more would bring the widest
        // chord well under the tolerance.
        EXPECT_GT(widest, tolerance / 8);
    }
    const std::vector<ABL::MapDrawingC::ChainT> chord = drawing.ChainsOf(arc);
    ASSERT_EQ(chord.size(), 1u);
    EXPECT_EQ(chord[0].size(), 2u);

    const GMP::LineC line(GMP::Point3DC(0.0, 0.0, 0.0), GMP::Point3DC(30.0, 40.0, 0.0));
    const std::vector<ABL::MapDrawingC::ChainT> straight = drawing.ChainsOf(line, 0.01);
    ASSERT_EQ(straight.size(), 1u);
    EXPECT_EQ(straight[0].size(), 2u);
}

} // namespace
