// The task shifts of every kind and a point against a straight line in the
// cross section, held against numpy's arithmetic of the same geometry
// (shift_lineoffset_expected.py beside this file).
#include "WYM_LineOffsetData.h"
#include "WYM_ObjectWizardModel.h"
#include "WYM_RoadValues.h"
#include "WYM_ShiftedLine.h"

#include "RoadJob.h"
#include "RoadPeer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <vector>

namespace WymShiftTests {

using namespace WYM;

// Checks shift profiles and line offsets in two ways. Two tests write their cases as text, one
// line each, pass them to a Python script through pythonPeer and compare row i of the answer with
// case i, so both sides must keep the same order. The other two use cases that can be worked out
// by hand: range limits, outside rules, task shifts, and vertical or level lines. Each test builds
// its own objects and shares no state with the others.
TEST(ShiftedLine, EveryKindAgainstNumpy)
{
    struct ProfileT {
        long kind;
        double c0, c1, s0, s1;
    } const profiles[] = {{0, 100, 200, 0, 1}, {1, 100, 200, 0.3, 1},  {2, 100, 200, 0, 1},
                          {3, 100, 200, 0, 1}, {3, 0, 40, 2, -1},      {4, 0, 10, 0, 1},
                          {4, 50, 90, 1.5, -0.5}, {4, 0, 10, 0.7, 0.7}};
    std::ostringstream input;
    // 17 significant digits carry a double through text unchanged, so the script computes with the
    // same inputs.
    input.precision(17);
    std::vector<double> got;
    for (const ProfileT& p : profiles) {
        WYM_ShiftedLineC profile;
        profile.Init(p.kind, p.c0, p.c1, p.s0, p.s1);
        // Nine points per profile with both ends included: 100 to 200 is sampled at 100, 112.5,
        // 125 and so on up to 200.
        for (int i = 0; i <= 8; ++i) {
            const double x = p.c0 + (p.c1 - p.c0) * i / 8;
            // Starts as NaN, so a GetShift that returns 0 without writing a shift fails the
            // comparison below.
            double s = std::nan("");
            ASSERT_EQ(0, profile.GetShift(x, &s));
            got.push_back(s);
            input << "shift " << p.kind << ' ' << p.c0 << ' ' << p.c1 << ' ' << p.s0 << ' ' << p.s1 << ' ' << x << '\n';
        }
    }
    const std::vector<std::vector<double>> expected = WymTest::pythonPeer("shift_lineoffset_expected.py", input.str());
    // Stops here on a differing count, as the loop indexes both lists with the same i.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(expected[i][0], got[i], 1e-9) << "case " << i;
    }
}

TEST(ShiftedLine, OutsideTheRangeAndTheTaskSettings)
{
    WYM_ShiftedLineC profile;
    profile.Init(2, 100, 200, 0, 1);
    double s = 9;
    EXPECT_EQ(0, profile.GetShift(150, &s));
    EXPECT_DOUBLE_EQ(0.5, s);
    // Until an outside rule is set, a chainage beyond either end is answered with a code that
    // tells which end was passed.
    EXPECT_EQ(SHIFT_ABOVE_RANGE, profile.GetShift(250, &s));
    EXPECT_EQ(SHIFT_BELOW_RANGE, profile.GetShift(50, &s));
    profile.SetOutsideRule(1);
    EXPECT_EQ(0, profile.GetShift(250, &s));
    // Rule 1 carries the shift at the end of the range, 1.0 at 200, on to 250.
    EXPECT_DOUBLE_EQ(1.0, s);
    profile.SetOutsideRule(2);
    EXPECT_EQ(0, profile.GetShift(250, &s));
    EXPECT_DOUBLE_EQ(0.0, s);
    profile.SetOutsideRule(7);
    // An unknown rule shows up in the result of GetShift, at a chainage where the rule is needed.
    EXPECT_EQ(SHIFT_UNKNOWN_RULE, profile.GetShift(250, &s));
    WYM_ShiftedLineC tiny;
    tiny.Init(2, 10, 10.00005, 0, 1);
    // The range is 0.00005 long. The refusal comes from GetShift, even for a chainage at the very
    // start of the range.
    EXPECT_EQ(SHIFT_RANGE_TOO_SHORT, tiny.GetShift(10, &s));

    // A task whose shift type is 4 shifts nothing.
    ObjectWizardModelC task;
    WymTest::TaskShiftT horizontal;
    horizontal.shiftType = 4;
    horizontal.shiftBegin = 3;
    horizontal.chainageBegin = ChainageC(0.0);
    horizontal.chainageEnd = ChainageC(10.0);
    WymTest::TaskShiftT vertical;
    vertical.shiftType = 1; // linear
    vertical.beforeAfter = 1;
    vertical.chainageBegin = ChainageC(0.0);
    vertical.chainageEnd = ChainageC(10.0);
    vertical.shiftBegin = 0;
    vertical.shiftEnd = 0.2;
    WymTest::SetShifts(task, horizontal, vertical);
    const WYM_ShiftedLine3DC shifts(task);
    DoubleC hz, vt;
    EXPECT_EQ(0, shifts.GetShifts(DoubleC(5, true), &hz, &vt));
    // Zero although shiftBegin is 3, so the type decides and not the values entered.
    EXPECT_TRUE(hz == 0.0);
    // Halfway from 0 to 10 the linear shift is halfway from 0 to 0.2.
    EXPECT_TRUE(vt == 0.1);
    EXPECT_EQ(0, shifts.GetShifts(DoubleC(20, true), &hz, &vt));
    // Chainage 20 is past the end at 10; with beforeAfter 1 the end shift of 0.2 is held.
    EXPECT_TRUE(vt == 0.2);
}

TEST(LineOffsetData, RandomLinesAgainstNumpy)
{
    // The fixed seed repeats the same lines on each run, so a failing index can be looked up
    // again.
    std::mt19937 random(132);
    std::uniform_real_distribution<double> coordinate(-20, 20);
    struct LineT {
        double aO, aH, bO, bH, pO, pH;
    };
    // Two fixed lines come first, the second running right to left. The first rises 2 over 4,
    // gradient 0.5, so at offset 6 it is at height 3 and the point at height 1 has a vertical
    // difference of 2.
    std::vector<LineT> lines = {{0, 0, 4, 2, 6, 1}, {5, 1, -3, 4, 0, 0}};
    for (int i = 0; i < 60; ++i) {
        lines.push_back({coordinate(random), coordinate(random), coordinate(random), coordinate(random),
                         coordinate(random), coordinate(random)});
    }
    std::ostringstream input;
    input.precision(17);
    for (const LineT& l : lines) {
        input << "line " << l.aO << ' ' << l.aH << ' ' << l.bO << ' ' << l.bH << ' ' << l.pO << ' ' << l.pH << '\n';
    }
    const std::vector<std::vector<double>> expected = WymTest::pythonPeer("shift_lineoffset_expected.py", input.str());
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LineT& l = lines[i];
        LineOffsetDataC data;
        data.Set(DoubleC(l.aO, true), DoubleC(l.aH, true), DoubleC(l.bO, true), DoubleC(l.bH, true), DoubleC(l.pO, true),
                 DoubleC(l.pH, true));
        const std::vector<double>& x = expected[i];
        // A steep line has a large gradient, so the tolerance grows with the value; the 1 keeps it
        // from vanishing near zero. The percentage below is treated likewise.
        const double scale = 1e-9 * (1 + std::fabs(x[0]));
        EXPECT_NEAR(x[0], data.GetGradient().GetDbl(), scale) << i;
        EXPECT_NEAR(x[1], data.GetLineHeight().GetDbl(), 1e-9) << i;
        EXPECT_NEAR(x[2], data.GetVertDiff().GetDbl(), 1e-9) << i;
        EXPECT_NEAR(x[3], data.GetHorzDiff().GetDbl(), 1e-8) << i;
        EXPECT_NEAR(x[4], data.GetSquareOffset().GetDbl(), 1e-9) << i;
        EXPECT_NEAR(x[5], data.GetSlopeDist().GetDbl(), 1e-9) << i;
        EXPECT_NEAR(x[6], data.GetPercent().GetDbl(), 1e-7 * (1 + std::fabs(x[6]))) << i;
        EXPECT_NEAR(x[7], data.GetAngleDeg().GetDbl(), 1e-9) << i;
    }
}

TEST(LineOffsetData, VerticalAndLevelLines)
{
    LineOffsetDataC data;
    // The default: a level line at 1e10, the point at the origin.
    EXPECT_NEAR(1e10, data.GetVertDiff().GetDbl(), 1);
    // B straight above A: dO becomes +1e-10; straight below: -1e-10, which
    // gives the same steep rise per offset.
    data.Set(DoubleC(2, true), DoubleC(0, true), DoubleC(2, true), DoubleC(5, true), DoubleC(3, true), DoubleC(1, true));
    // The rise of 5 over 1e-10 is 5e10. With A and B swapped both signs turn, -5 over -1e-10, and
    // the quotient stays the same.
    EXPECT_DOUBLE_EQ(5e10, data.GetGradient().GetDbl());
    data.Set(DoubleC(2, true), DoubleC(5, true), DoubleC(2, true), DoubleC(0, true), DoubleC(3, true), DoubleC(1, true));
    EXPECT_DOUBLE_EQ(5e10, data.GetGradient().GetDbl());
    // A level line running right to left still rises very slightly to the right.
    data.Set(DoubleC(5, true), DoubleC(1, true), DoubleC(-5, true), DoubleC(1, true), DoubleC(0, true), DoubleC(0.25, true));
    EXPECT_DOUBLE_EQ(1e-10, data.GetGradient().GetDbl());
    // At offset 0, five to the left of A, the line is at 1 - 5e-10, so the difference from 0.25
    // misses 0.75 by 5e-10, within the tolerance.
    EXPECT_NEAR(0.75, data.GetVertDiff().GetDbl(), 1e-9);
    // On the line: nothing to go.
    data.Set(DoubleC(0, true), DoubleC(0, true), DoubleC(4, true), DoubleC(2, true), DoubleC(2, true), DoubleC(1, true));
    // The line rises 0.5 per offset and is at height 1 at offset 2, exactly where the point lies.
    EXPECT_NEAR(0, data.GetVertDiff().GetDbl(), 1e-12);
    EXPECT_NEAR(0, data.GetHorzDiff().GetDbl(), 1e-12);
    EXPECT_NEAR(0, data.GetSquareOffset().GetDbl(), 1e-12);
}

} // namespace WymShiftTests
