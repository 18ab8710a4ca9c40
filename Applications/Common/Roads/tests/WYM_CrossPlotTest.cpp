// The road plot's mapping, scale, zoom, pan and reversal held against an
// independent model of them (plot_expected.py), and the chords its curves
// are drawn with held against the curves themselves (shapely, scipy's
// Fresnel integrals): within the chord tolerance, every chord end on the
// curve, finite for the tightest radii and for a parabola drawn backwards.
#include "WYM_CrossPlot.h"
#include "WYM_Stringline.h"

#include "RoadPeer.h"

#include "GMP_CircularArc.h"
#include "GMP_Clothoid.h"
#include "GMP_Line.h"
#include "GMP_Parabola2.h"
#include "GMP_Polyline3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace WymCrossPlotTests {

using WYM::CrossPlotDrawCtrlC;
using WYM::DoubleC;

namespace {

// A section of two points spanning the extent.
void spanSection(WYM::CrossSectionC& section, double x0, double y0, double x1, double y1)
{
    // Cleared first, so that only the two corner points determine the extent.
    section.Destroy();
    section.AddEnd(DoubleC(x0, true), DoubleC(y0, true), WYM::CrossSectionPointC::SYM_NONE,
                   WYM::CrossSectionPointC::LW_THIN, 1, true);
    section.AddEnd(DoubleC(x1, true), DoubleC(y1, true), WYM::CrossSectionPointC::SYM_NONE,
                   WYM::CrossSectionPointC::LW_NONE, 2, true);
}

std::string pointList(const std::vector<GMP::Point3DC>& points)
{
    // Each number is preceded by a space, so the list can be appended directly to a peer line; 17
    // digits carry a double through text unchanged.
    std::ostringstream out;
    out.precision(17);
    for (const GMP::Point3DC& p : points) {
        out << ' ' << p.GetX() << ' ' << p.GetY();
    }
    return out.str();
}

} // namespace

TEST(CrossPlot, FarPointsAreClampedToTheSixteenBitRange)
{
    CrossPlotDrawCtrlC plot;
    plot.SetDrawArea(0, 0, 320, 240, 0, 0);
    const short low = std::numeric_limits<short>::min();
    const short high = std::numeric_limits<short>::max();
    // Screen y grows downwards, so a very low height ends at the high limit and an infinite one at
    // the low limit. Offset 40000 exceeds 32767 and would wrap to 40000 - 65536 = -25536, on the
    // wrong side of the plot. NaN compares false with both limits and is expected at the low one.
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
    // SetScale has not been called here, so this also pins the initial scale: 10 units are 10
    // pixels.
    EXPECT_EQ(plot.ScreenX(0.0) + 10, plot.ScreenX(10.0)) << "on the plot the mapping is unchanged";
}

// Each view: a drawing area, an extent, exaggerations and the direction;
// then points mapped, touches turned back into world values, zooms up to
// and away from the limits, and the four pans.
TEST(CrossPlot, MappingZoomPanAndReversalAgreeWithTheModel)
{
    const struct ViewT {
        short left, top, right, bottom, originX, originY;
        double x0, y0, x1, y1, horizontal, vertical;
        bool reversed;
    } views[] = {
        {0, 0, 320, 200, 0, 20, -12.5, 98.2, 9.75, 101.4, 1.0, 2.0, false}, // a cross section
        {0, 0, 320, 200, 0, 20, -12.5, 98.2, 9.75, 101.4, 1.0, 2.0, true},  // the same, stepping backwards
        {10, 5, 300, 180, 10, 25, 5.0, 50.0, 5.0, 50.0, 1.0, 0.5, false},   // one offset, one height: the 0.0001 width
        {0, 0, 320, 200, 0, 0, 0.0, 0.0, 0.004, 0.003, 1.0, 1.0, false},    // beyond the upper zoom limit
        {0, 0, 320, 200, 0, 0, -4e5, -3e5, 4e5, 3e5, 1.0, 1.0, true},       // below the lower one
        {0, 0, 320, 200, 0, 0, 2.0e5, 6.0e6, 2.0e5 + 300, 6.0e6 + 400, 1.0, 10.0, false}, // plan coordinates
    };
    const double worlds[][2] = {{0, 100}, {-12.5, 98.2}, {9.75, 101.4}, {100.0, 0.0}, {-100.0, 250.0}, {2.0e5 + 10, 6.0e6 + 7}};
    const short touches[][2] = {{0, 0}, {160, 120}, {319, 239}, {17, 44}};
    // The running product climbs to 6, then falls through 4 and 2 back to 1. A view that meets a
    // zoom limit on the way need not return to its first scale, so the order of the factors
    // matters.
    const double zooms[] = {1.5, 2.0, 2.0, 2.0 / 3.0, 0.5, 0.5, 1.0};

    std::ostringstream script;
    script.precision(17);
    // One row for each answer expected from the peer, in script order. A view gives 1 scale, 10
    // mapped points and touches, 7 zooms and 10 mapped again, 28 rows in all; the pans give none.
    // A new query must be added to both sides.
    std::vector<std::vector<double>> ours;
    for (const ViewT& v : views) {
        CrossPlotDrawCtrlC plot;
        WYM::CrossSectionC section;
        spanSection(section, v.x0, v.y0, v.x1, v.y1);
        plot.SetDrawArea(v.left, v.top, v.right, v.bottom, v.originX, v.originY);
        // The vertical factor goes first here, but second in the view table and in the peer's
        // extent line.
        plot.SetExagerations(v.vertical, v.horizontal);
        plot.SetDrawReversed(v.reversed);
        plot.SetMaxMinValues(&section, false);
        // The scale depends on the area, the exaggerations and the extent, so SetScale comes after
        // all of them.
        plot.SetScale();
        script << "area " << v.left << ' ' << v.top << ' ' << v.right << ' ' << v.bottom << ' ' << v.originX << ' '
               << v.originY << " 15\n";
        script << "extent " << v.x0 << ' ' << v.y0 << ' ' << v.x1 << ' ' << v.y1 << ' ' << v.horizontal << ' ' << v.vertical
               << ' ' << (v.reversed ? 1 : 0) << '\n';
        ours.push_back({plot.GetScale()});
        // Writes each query and our answer together, which keeps the two lists in step; it
        // captures the plot by reference and so sees its state at the time of the call.
        const auto mapped = [&] {
            for (const auto& w : worlds) {
                script << "screen " << w[0] << ' ' << w[1] << '\n';
                ours.push_back({double(plot.ScreenX(w[0])), double(plot.ScreenY(w[1]))});
            }
            for (const auto& t : touches) {
                script << "world " << t[0] << ' ' << t[1] << '\n';
                ours.push_back({plot.GetWorldX(t[0]), plot.GetWorldY(t[1])});
            }
        };
        mapped();
        for (double factor : zooms) {
            // Zooms accumulate: each factor applies to the scale the previous one left.
            plot.Zoom(factor);
            script << "zoom " << factor << '\n';
            ours.push_back({plot.GetScale()});
        }
        // With equal steps, up and down cancel and so do right and the first left. The second left
        // leaves a net shift, without which a Pan that did nothing would pass. The direction is
        // written as its enumerator's number, which the peer has to share.
        for (WYM::PanDirectionT direction : {WYM::PAN_UP, WYM::PAN_RIGHT, WYM::PAN_DOWN, WYM::PAN_LEFT, WYM::PAN_LEFT}) {
            plot.Pan(direction);
            script << "pan " << direction << '\n';
        }
        mapped(); // the pans seen through the same points and touches
    }
    const std::vector<std::vector<double>> model = WymTest::pythonPeer("plot_expected.py", script.str());
    // Checked before the values, because one missing row would shift all later comparisons. A peer
    // that failed to run returns no rows and stops here too.
    ASSERT_EQ(ours.size(), model.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(ours[i].size(), model[i].size());
        for (std::size_t j = 0; j < ours[i].size(); ++j) {
            // Absolute below 1 and relative above: a northing of 6.0e6 may differ by 0.006, a
            // pixel position of 320 by only 3.2e-7, so whole pixels have to match exactly.
            EXPECT_NEAR(model[i][j], ours[i][j], 1e-9 * std::max(1.0, std::fabs(model[i][j])));
        }
    }
}

namespace {

// A plot whose scale is `scale` pixels per unit, both exaggerations 1.
void plotAtScale(CrossPlotDrawCtrlC& plot, double scale)
{
    WYM::CrossSectionC section;
    // The height is almost nothing, so the width decides the scale: 312 / scale units are meant to
    // fill 312 of the 320 pixels, the other 8 being margin. For scale 2000 that is a width of
    // 0.156.
    spanSection(section, 0, 0, 312.0 / scale, 1e-6);
    plot.SetDrawArea(0, 0, 320, 240, 0, 0);
    plot.SetExagerations(1.0, 1.0);
    plot.SetMaxMinValues(&section, false);
    plot.SetScale();
}

} // namespace

// Chord ends on the curve (vertex column), chords within the 0.05 tolerance
// of it (Hausdorff column); the tightest radii and a backward parabola give
// a bounded number of finite chords.
TEST(CrossPlot, CurveChordsStayWithinTheToleranceOfTheCurve)
{
    // In world units, not pixels: the peer receives the same 0.05 for the cases at scale 1 and at
    // scale 5000.
    constexpr double TOLERANCE = 0.05;
    struct CaseT {
        const char* name;
        double scale; // pixels per unit
        std::unique_ptr<GMP::SegmentC> segment;
        std::string peer; // the peer's line up to the chord points
    };
    std::vector<CaseT> cases;
    // The ends are computed from the angles a0 and a1, but the peer line carries only centre,
    // radius and tolerance. That the chords run from one end to the other is therefore checked in
    // the loop below, not by the peer.
    const auto arc = [&](const char* name, double scale, double cx, double cy, double r, double a0, double a1, bool clockwise) {
        auto segment = std::make_unique<GMP::CircularArcC>();
        const GMP::Point3DC from(cx + r * std::cos(a0), cy + r * std::sin(a0), 0), to(cx + r * std::cos(a1), cy + r * std::sin(a1), 0);
        EXPECT_EQ(GMP::S_OK, segment->Create(from, to, GMP::Point3DC(cx, cy, 0), clockwise)) << name;
        std::ostringstream peer;
        peer.precision(17);
        peer << "arc " << cx << ' ' << cy << ' ' << r << ' ' << TOLERANCE;
        cases.push_back({name, scale, std::move(segment), peer.str()});
    };
    arc("arc R 50, a quarter", 1.0, 1000, 2000, 50, 0.3, 0.3 + M_PI / 2, false);
    // Clockwise, so the angle falls from 2.0 to 0.5.
    arc("arc R 50 clockwise", 1.0, 1000, 2000, 50, 2.0, 0.5, true);
    arc("arc R 0.04, below the tolerance", 2000.0, 5, 5, 0.04, 0.0, 2.5, false);
    // The whole circle is smaller than the tolerance. A step found as acos(1 - tolerance / R)
    // would need acos(1 - 5) = acos(-4), which is NaN; for R 0.04 the argument is -0.25 and still
    // has a value.
    arc("arc R 0.01", 5000.0, 5, 5, 0.01, 1.0, 4.0, false);
    {
        auto clothoid = std::make_unique<GMP::ClothoidC>();
        const double R = 60, L = 40;
        EXPECT_EQ(GMP::S_OK, clothoid->CreateEntry(GMP::Point3DC(500, 800, 0), 0.7, R, L, false));
        std::ostringstream peer;
        peer.precision(17);
        // The peer takes the clothoid parameter A = sqrt(R * L), here sqrt(2400), about 48.99, in
        // place of the end radius.
        peer << "clothoid 500 800 0.7 " << std::sqrt(R * L) << ' ' << L << ' ' << TOLERANCE;
        cases.push_back({"clothoid entry to R 60", 4.0, std::move(clothoid), peer.str()});
    }
    {
        auto clothoid = std::make_unique<GMP::ClothoidC>();
        // The direction turns by L / (2R) = 1 radian within 0.02 units, against 1/3 radian over 40
        // units in the case above.
        const double R = 0.01, L = 0.02;
        EXPECT_EQ(GMP::S_OK, clothoid->CreateEntry(GMP::Point3DC(0, 0, 0), 0.0, R, L, true));
        std::ostringstream peer;
        peer.precision(17);
        peer << "clothoid 0 0 0 " << std::sqrt(R * L) << ' ' << L << ' ' << TOLERANCE;
        cases.push_back({"clothoid entry to R 0.01", 1000.0, std::move(clothoid), peer.str()});
    }
    const auto parabola = [&](const char* name, double scale, double x0, double y0, double x1, double gi, double go) {
        auto segment = std::make_unique<GMP::Parabola2C>();
        // The grade of a parabola changes linearly, so the height difference is the mean grade
        // times the length, and the end has to agree with both grades. The crest rises 0.005 * 80
        // = 0.4 to 52.4; the backward sag has -0.015 * -80 = 1.2 and ends at 41.2.
        const double y1 = y0 + (gi + go) / 2 * (x1 - x0);
        EXPECT_EQ(GMP::S_OK, segment->Create(GMP::Point3DC(x0, y0, 0), GMP::Point3DC(x1, y1, 0), gi, go)) << name;
        std::ostringstream peer;
        peer.precision(17);
        peer << "parabola " << x0 << ' ' << y0 << ' ' << x1 << ' ' << gi << ' ' << go << ' ' << TOLERANCE;
        cases.push_back({name, scale, std::move(segment), peer.str()});
    };
    parabola("crest parabola", 3.0, 100, 52, 180, 0.04, -0.03);
    // x runs from 300 down to 220, so a step along x has to be negative to reach the end.
    parabola("sag parabola drawn backwards", 3.0, 300, 40, 220, 0.02, -0.05);

    std::string script;
    std::vector<std::size_t> counts;
    for (const CaseT& c : cases) {
        CrossPlotDrawCtrlC plot;
        plotAtScale(plot, c.scale);
        const std::vector<GMP::Point3DC> points = plot.ChordPoints(*c.segment);
        SCOPED_TRACE(c.name);
        // Fatal, because front() and back() below need points to read.
        ASSERT_GE(points.size(), 2u);
        EXPECT_LT(points.size(), 2000u) << "a bounded number of chords";
        for (const GMP::Point3DC& p : points) {
            ASSERT_TRUE(std::isfinite(p.GetX()) && std::isfinite(p.GetY()));
        }
        EXPECT_NEAR(c.segment->GetFromPoint()->GetX(), points.front().GetX(), 1e-9);
        EXPECT_NEAR(c.segment->GetToPoint()->GetX(), points.back().GetX(), 1e-6) << "the last chord reaches the end";
        EXPECT_NEAR(c.segment->GetToPoint()->GetY(), points.back().GetY(), 1e-6);
        // Stays parallel to cases, since a failed ASSERT above leaves the test altogether.
        counts.push_back(points.size());
        script += c.peer + pointList(points) + "\n";
    }
    const std::vector<std::vector<double>> model = WymTest::pythonPeer("plot_expected.py", script);
    ASSERT_EQ(cases.size(), model.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_GE(model[i].size(), 2u);
        // Column 0 is the largest distance between chords and curve. For R 50 over a quarter
        // circle, 17 equal chords would stray 0.053 and 18 stray 0.048, so 18 is the fewest that
        // pass.
        EXPECT_LE(model[i][0], TOLERANCE * 1.0001) << "a chord leaves the curve by more than the tolerance";
        // A single chord cannot be made coarser, so the lower bound applies from three points on.
        // On the same quarter circle it admits at most 39 equal chords, which stray just over
        // 0.01.
        if (counts[i] > 2) {
            EXPECT_GT(model[i][0], TOLERANCE * 0.2) << "chords far shorter than needed (" << counts[i] << " points)";
        }
        EXPECT_LT(model[i][1], 1e-5) << "a chord end off the curve";
        // Only rows with a third column have a clothoid end to compare.
        if (model[i].size() > 2) {
            EXPECT_LT(model[i][2], 1e-5) << "the clothoid's end";
        }
    }
}

// An arc of radius 0 makes no chord step: what it draws is finite.
TEST(CrossPlot, AnArcOfRadiusZeroDrawsNothingInfinite)
{
    CrossPlotDrawCtrlC plot;
    plotAtScale(plot, 10.0);
    GMP::CircularArcC point;
    // Start, end and centre coincide, which Create accepts, so the radius is 0 and a division by
    // it would give infinity or NaN.
    ASSERT_EQ(GMP::S_OK, point.Create(GMP::Point3DC(1, 1, 0), GMP::Point3DC(1, 1, 0), GMP::Point3DC(1, 1, 0), false));
    // An empty list passes as well: the rule is only that no point drawn is infinite or NaN.
    for (const GMP::Point3DC& p : plot.ChordPoints(point)) {
        EXPECT_TRUE(std::isfinite(p.GetX()) && std::isfinite(p.GetY())) << "an arc of radius 0";
    }
}

// Segments past the first 1000 are thinned to every fifth; a line with both
// ends above the plot is left out, one crossing the plot drawn whole.
TEST(CrossPlot, LongPolylinesAreThinnedAndLinesOffThePlotLeftOut)
{
    // The two sides of the limit: 1000 segments are all drawn, one more starts the thinning.
    for (const std::size_t count : {1000u, 1001u}) {
        GMP::RefCountPtrC<GMP::Polyline3DC> polyline(new GMP::Polyline3DC());
        for (std::size_t i = 0; i < count; ++i) {
            const double x = static_cast<double>(i) * 0.1;
            // The ends alternate between -1 and 1, which gives the extent a height; segment i
            // starts at x = 0.1 * i.
            ASSERT_EQ(GMP::S_OK, polyline->AddSegment(GMP::LineC(GMP::Point3DC(x, 0, 0), GMP::Point3DC(x + 0.1, i % 2 ? 1 : -1, 0))));
        }
        WYM::StringlineC stringline;
        stringline.SetPolyline(polyline);
        CrossPlotDrawCtrlC plot;
        plot.SetDrawArea(0, 0, 320, 240, 0, 0);
        plot.SetExagerations(1.0, 1.0);
        plot.SetMaxMinValues(&stringline, true);
        plot.SetScale();
        plot.DrawStringline(&stringline, true);
        const std::vector<WYM::PlotItemT>& items = plot.GetItems();
        // Above the limit the whole polyline is thinned, not just its tail: segments 0, 5, ...
        // 1000 remain, 1000 / 5 + 1 = 201.
        ASSERT_EQ(count == 1000u ? 1000u : 201u, items.size()) << count << " segments";
        if (count == 1001u) {
            // Segment 5 starts at x = 0.5; without thinning at the beginning, the second line
            // would start at 0.1.
            EXPECT_EQ(plot.ScreenX(0.5), items[1].x1) << "the second line drawn is segment 5";
        }
    }
    GMP::RefCountPtrC<GMP::Polyline3DC> polyline(new GMP::Polyline3DC());
    ASSERT_EQ(GMP::S_OK, polyline->AddSegment(GMP::LineC(GMP::Point3DC(0, 0, 0), GMP::Point3DC(5, 5, 0))));
    // One end lies inside the view, so this line has to be kept.
    ASSERT_EQ(GMP::S_OK, polyline->AddSegment(GMP::LineC(GMP::Point3DC(5, 5, 0), GMP::Point3DC(-50, 500, 0)))); // up and away
    ASSERT_EQ(GMP::S_OK, polyline->AddSegment(GMP::LineC(GMP::Point3DC(-50, 500, 0), GMP::Point3DC(60, 400, 0)))); // above the plot
    // Both ends are outside, but to the left and to the right, so the line still passes through
    // the view. Leaving out every line without an end in view would lose it.
    ASSERT_EQ(GMP::S_OK, polyline->AddSegment(GMP::LineC(GMP::Point3DC(-400, 5, 0), GMP::Point3DC(400, 6, 0))));   // across it
    WYM::StringlineC stringline;
    stringline.SetPolyline(polyline);
    CrossPlotDrawCtrlC plot;
    plot.SetDrawArea(0, 0, 320, 240, 0, 0);
    plot.SetExagerations(1.0, 1.0);
    WYM::CrossSectionC section;
    // The extent comes from a small section instead of the stringline, whose own extent would
    // bring all four lines into view.
    spanSection(section, 0, 0, 10, 10);
    plot.SetMaxMinValues(&section, false);
    plot.SetScale();
    plot.DrawStringline(&stringline, true);
    const std::vector<WYM::PlotItemT>& items = plot.GetItems();
    ASSERT_EQ(3u, items.size()) << "the line above the plot is left out";
    // Item 2 is the fourth segment, as the third made no item. Its ends are expected where ScreenX
    // puts them, not cut at the plot's border.
    EXPECT_EQ(plot.ScreenX(-400), items[2].x1) << "the crossing line keeps its ends";
    EXPECT_EQ(plot.ScreenX(400), items[2].x2);
}

} // namespace WymCrossPlotTests
