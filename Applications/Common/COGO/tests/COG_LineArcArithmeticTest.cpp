// The line and arc calculations and the segmentation's figures on plane
// grid positions: base and offset points of lines against numpy's closed
// forms (feet before, on and past the line), centres, offset and base
// points of arcs against mpmath at 50 digits (both methods, both radius
// signs, stations past the ends and round the circle, arcs nearly
// straight), the refusals, the segment counts and the point ids.
#include "COG_ArcCalcs.h"
#include "COG_LineCalcs.h"
#include "COG_Segmentation.h"

#include "CogoJobFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace CogLineArcArithmeticTests {

using namespace CogTest;

constexpr double PI = std::numbers::pi;
constexpr double MM = 1e-3;
constexpr double TIGHT = 1e-6;

SDI::PositionC gridAt(double n, double e)
{
    using CrsT = SDI::CoordinateReferenceSystemC;
    return SDI::PositionC(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{0}),
                          SDI::CoordinatePointC(n, e, 0), SDI::CoordinateQualityC(), SDI::UndulationMementoC());
}

struct LineCaseT {
    const char* what;
    unsigned short task;
    double sn, se, en, ee, pn, pe, along, offset;
};

// Both tasks on lines in several directions: the foot before the start,
// on the line and past its end, on either side; the offset point at
// stations before, on and past the line.
TEST(CogoLineArithmetic, PointsAsNumpyComputesThem)
{
    const double n0 = 5318000.0, e0 = 537000.0;
    const std::vector<LineCaseT> cases = {
        {"base, foot on the line, right", 0, n0, e0, n0 + 100, e0 + 30, n0 + 40, e0 + 25, 0, 0},
        {"base, foot before the start, left", 0, n0, e0, n0 + 100, e0 + 30, n0 - 20, e0 - 30, 0, 0},
        {"base, foot past the end", 0, n0, e0, n0 - 60, e0 + 80, n0 - 100, e0 + 150, 0, 0},
        {"base, on the line itself", 0, n0, e0, n0, e0 + 50, n0, e0 + 20, 0, 0},
        {"base, line to the south-west", 0, n0, e0, n0 - 70, e0 - 10, n0 - 30, e0 + 5, 0, 0},
        {"offset point on the line, left", 1, n0, e0, n0 + 100, e0 + 30, 0, 0, 35.5, -4.25},
        {"offset point before the start", 1, n0, e0, n0 + 100, e0 + 30, 0, 0, -12, 3},
        {"offset point past the end", 1, n0, e0, n0 - 60, e0 + 80, 0, 0, 130, 7.5},
        {"offset point to the west", 1, n0, e0, n0, e0 - 40, 0, 0, 10, 0},
    };
    std::string input;
    for (const LineCaseT& c : cases) {
        input += numbers({double(c.task), c.sn, c.se, c.en, c.ee, c.pn, c.pe, c.along, c.offset});
    }
    const auto expected = oracle("line_expected.py", input, 6);
    ASSERT_EQ(expected.size(), cases.size()) << "python3 with numpy (python3-numpy) is needed";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const LineCaseT& c = cases[i];
        SCOPED_TRACE(c.what);
        COG::LineCalcsModelC model;
        model.m_usTask = c.task;
        model.m_dDeltaLine = c.along;
        model.m_dDeltaOffset = c.offset;
        const auto code = COG::LineCalcsControllerC::Compute(model, gridAt(c.sn, c.se), gridAt(c.en, c.ee),
                                                             gridAt(c.pn, c.pe), MAT::DIST_GRID);
        ASSERT_EQ(code, COG::LineCalcsControllerC::LC_OK);
        const std::vector<double>& x = expected[i];
        EXPECT_NEAR(model.m_oResultPos.GetCoords().GetOrd1(), x[0], TIGHT);
        EXPECT_NEAR(model.m_oResultPos.GetCoords().GetOrd2(), x[1], TIGHT);
        EXPECT_NEAR(model.m_dDeltaLine, x[2], TIGHT);
        EXPECT_NEAR(model.m_dDeltaOffset, x[3], TIGHT);
        EXPECT_NEAR(model.m_dLineLength, x[4], TIGHT);
        EXPECT_NEAR(model.m_dLineAzimuth, x[5], 1e-12);
        EXPECT_EQ(static_cast<long>(model.m_oResultPos.GetCoordinateClass()), 35);
        EXPECT_EQ(static_cast<long>(model.m_oResultPos.GetCoordinateSubClass()), 7);
        EXPECT_EQ(static_cast<long>(model.m_oResultPos.GetCoordinateSourcePos()), c.task == 0 ? 36 : 35);
    }
}

// A line whose ends are one place: 2, message 5508; the arithmetic's other
// answers and the conversion kinds as the screen reports them.
TEST(CogoLineArithmetic, RefusalsAndTheirMessages)
{
    using C = COG::LineCalcsControllerC;
    COG::LineCalcsModelC model;
    model.m_usTask = 1;
    EXPECT_EQ(C::Compute(model, gridAt(10, 10), gridAt(10, 10), gridAt(0, 0), MAT::DIST_GRID), C::LC_SAME_POSITION);
    EXPECT_EQ(C::MessageOf(C::LC_SAME_POSITION), 5508u);
    const std::pair<long, C::LC_ValidationErrors> codes[] = {
        {14, C::LC_SAME_POSITION}, {17, C::LC_CODE_17}, {18, C::LC_OUTSIDE_PROJECTION}, {19, C::LC_OUTSIDE_GEOID},
        {20, C::LC_OUTSIDE_GRID_FILE}, {21, C::LC_NOT_COMPUTABLE}, {6, C::LC_FAILED}, {0, C::LC_OK}};
    for (const auto& [arithmetic, error] : codes) {
        EXPECT_EQ(C::CodeOf(arithmetic), error) << arithmetic;
    }
    const std::pair<long, unsigned long> conversions[] = {{10, 1694}, {70, 1694}, {12, 5511}, {21, 5512},
                                                          {61, 6202}, {71, 5513}, {99, 5508}};
    for (const auto& [kind, message] : conversions) {
        EXPECT_EQ(C::MessageOf(C::ConversionCodeOf(kind)), message) << kind;
    }
    EXPECT_EQ(C::MessageOf(C::LC_NO_OFFSET), 5510u);
    EXPECT_EQ(C::MessageOf(C::LC_START_NO_PLANE), 5508u);
}

struct ArcCaseT {
    const char* what;
    unsigned short task, method;
    double sn, se, mn, me, en, ee, radius, along, offset, pn, pe;
};

// Every task with both methods: clockwise and counter-clockwise arcs
// (both radius signs), more and less than a half circle, stations before
// the start, past the end and round the circle; the length and the signed
// radius each calculation gives with its point.
TEST(CogoArcArithmetic, PointsAsMpmathComputesThem)
{
    const double n0 = 5318000.0, e0 = 537000.0;
    const std::vector<ArcCaseT> cases = {
        {"centre, three points clockwise", 0, 0, n0, e0, n0 + 40, e0 + 30, n0 + 50, e0 + 90, 0, 0, 0, 0, 0},
        {"centre, three points counter-clockwise", 0, 0, n0, e0, n0 + 40, e0 - 30, n0 + 50, e0 - 90, 0, 0, 0, 0, 0},
        {"centre, radius +", 0, 1, n0, e0, 0, 0, n0 + 60, e0 + 20, 75, 0, 0, 0, 0},
        {"centre, radius -", 0, 1, n0, e0, 0, 0, n0 + 60, e0 + 20, -75, 0, 0, 0, 0},
        {"offset point, three points", 1, 0, n0, e0, n0 + 40, e0 + 30, n0 + 50, e0 + 90, 0, 25, 3, 0, 0},
        {"offset point, beyond a half circle", 1, 0, n0, e0, n0 + 50, e0 - 50, n0 + 100, e0, 0, 200, -2, 0, 0},
        {"offset point, radius +", 1, 1, n0, e0, 0, 0, n0 + 60, e0 + 20, 75, 30, -4, 0, 0},
        {"offset point, radius -", 1, 1, n0, e0, 0, 0, n0 + 60, e0 + 20, -75, 30, 4, 0, 0},
        {"offset point, before the start", 1, 1, n0, e0, 0, 0, n0 + 60, e0 + 20, 75, -20, 0, 0, 0},
        {"offset point, past the end", 1, 1, n0, e0, 0, 0, n0 + 60, e0 + 20, -75, 90, 0, 0, 0},
        {"offset point, round the circle", 1, 1, n0, e0, 0, 0, n0 + 60, e0 + 20, 75, 2 * PI * 75 - 1, 0, 0, 0},
        {"base point, three points, outside", 2, 0, n0, e0, n0 + 40, e0 + 30, n0 + 50, e0 + 90, 0, 0, 0, n0 + 60, e0 + 20},
        {"base point, three points, inside", 2, 0, n0, e0, n0 + 40, e0 + 30, n0 + 50, e0 + 90, 0, 0, 0, n0 + 20, e0 + 50},
        {"base point, radius +", 2, 1, n0, e0, 0, 0, n0 + 60, e0 + 20, 75, 0, 0, n0 + 40, e0 + 30},
        {"base point, radius -", 2, 1, n0, e0, 0, 0, n0 + 60, e0 + 20, -75, 0, 0, n0 + 40, e0 + 30},
        {"base point, before the start", 2, 1, n0, e0, 0, 0, n0 + 60, e0 + 20, 75, 0, 0, n0 - 15, e0 - 10},
        {"base point, past the end", 2, 1, n0, e0, 0, 0, n0 + 60, e0 + 20, 75, 0, 0, n0 + 75, e0 + 15},
        {"nearly straight, centre", 0, 0, n0, e0, n0 + 50, e0 + 0.001, n0 + 100, e0, 0, 0, 0, 0, 0},
        {"nearly straight, offset point", 1, 0, n0, e0, n0 + 50, e0 + 0.01, n0 + 100, e0, 0, 60, 1, 0, 0},
        {"nearly straight, base point", 2, 0, n0, e0, n0 + 50, e0 - 0.01, n0 + 100, e0, 0, 0, 0, n0 + 30, e0 + 2},
    };
    std::string input;
    for (const ArcCaseT& c : cases) {
        input += numbers({double(c.task), double(c.method), c.sn, c.se, c.mn, c.me, c.en, c.ee, c.radius, c.along,
                          c.offset, c.pn, c.pe});
    }
    const auto expected = oracle("arc_expected.py", input, 8);
    ASSERT_EQ(expected.size(), cases.size()) << "python3 with mpmath (python3-mpmath) is needed";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ArcCaseT& c = cases[i];
        SCOPED_TRACE(c.what);
        COG::ArcCalcsModelC model;
        model.m_usTask = c.task;
        model.m_usMethod = c.method;
        model.m_dArcRadius = c.radius;
        model.m_dDeltaArc = c.along;
        model.m_dDeltaOffset = c.offset;
        const auto code = COG::ArcCalcsControllerC::Compute(model, gridAt(c.sn, c.se), gridAt(c.mn, c.me),
                                                            gridAt(c.en, c.ee), gridAt(c.pn, c.pe), MAT::DIST_GRID);
        ASSERT_EQ(code, COG::ArcCalcsControllerC::AC_OK);
        const std::vector<double>& x = expected[i];
        // A nearly straight arc's centre lies far off and its radius is
        // ill-conditioned: a sagitta of 1 mm known to the 1e-10 m of
        // coordinates near 5e6 m fixes the radius to about 1e-7 of itself.
        // The points on the arc stay exact to the micrometre.
        const double centreTolerance = std::fabs(x[2]) > 1e5 ? std::fabs(x[2]) * 1e-7 : TIGHT;
        const double pointTolerance = c.task == 0 ? centreTolerance : TIGHT;
        EXPECT_NEAR(model.m_oResultPos.GetCoords().GetOrd1(), x[0], pointTolerance);
        EXPECT_NEAR(model.m_oResultPos.GetCoords().GetOrd2(), x[1], pointTolerance);
        EXPECT_NEAR(model.m_dArcLength, x[3], TIGHT);
        EXPECT_NEAR(model.m_oCenterPos.GetCoords().GetOrd1(), x[6], centreTolerance);
        EXPECT_NEAR(model.m_oCenterPos.GetCoords().GetOrd2(), x[7], centreTolerance);
        if (c.method == 0) {
            EXPECT_NEAR(model.m_dArcRadius, x[2], centreTolerance) << "the signed radius of three points";
        }
        if (c.task == 2) {
            EXPECT_NEAR(model.m_dDeltaArc, x[4], TIGHT);
            EXPECT_NEAR(model.m_dDeltaOffset, x[5], TIGHT);
        }
        EXPECT_TRUE(model.m_bCalculated);
        const long sources[] = {40, 37, 39};
        EXPECT_EQ(static_cast<long>(model.m_oResultPos.GetCoordinateSourcePos()), sources[c.task]);
        EXPECT_EQ(static_cast<long>(model.m_oResultPos.GetCoordinateClass()), 35);
        if (c.task != 0) {
            // The bearing from the base point on the arc to the offset point.
            const SDI::PositionC& base = model.m_oBasePos;
            const SDI::PositionC& off = model.m_oOffsetPos;
            const double dn = off.GetCoords().GetOrd1() - base.GetCoords().GetOrd1();
            const double de = off.GetCoords().GetOrd2() - base.GetCoords().GetOrd2();
            if (std::hypot(dn, de) > MM) {
                EXPECT_NEAR(model.m_dOffsetBearing, std::fmod(std::atan2(de, dn) + 2 * PI, 2 * PI), 1e-9);
            }
        }
    }
}

// The full circle: a distance along the arc of 2 pi |r| is taken, 1 mm
// more is refused (18, message 5505, of either method); three points on
// one line with the second between the others are refused (19, 5506);
// the same place twice answers 2 (14).
TEST(CogoArcArithmetic, TheFullCircleAndStraightArcs)
{
    using C = COG::ArcCalcsControllerC;
    const double n0 = 5318000.0, e0 = 537000.0;
    COG::ArcCalcsModelC model;
    model.m_usTask = 1;
    for (unsigned short method : {0, 1}) {
        SCOPED_TRACE(method);
        model.m_usMethod = method;
        model.m_dArcRadius = 50.0;
        // Three points on the circle of radius 50 round (n0 + 50, e0).
        const SDI::PositionC s = gridAt(n0, e0), m = gridAt(n0 + 50, e0 + 50), e = gridAt(n0 + 100, e0);
        model.m_dDeltaArc = 2 * PI * 50.0;
        EXPECT_EQ(C::Compute(model, s, m, e, s, MAT::DIST_GRID), C::AC_OK);
        model.m_dArcRadius = 50.0;
        model.m_dDeltaArc = 2 * PI * 50.0 + 0.001;
        EXPECT_EQ(C::Compute(model, s, m, e, s, MAT::DIST_GRID), C::AC_BEYOND_CIRCLE);
        model.m_dArcRadius = 50.0;
        model.m_dDeltaArc = -(2 * PI * 50.0 + 0.001);
        EXPECT_EQ(C::Compute(model, s, m, e, s, MAT::DIST_GRID), C::AC_BEYOND_CIRCLE);
        EXPECT_FALSE(model.m_bCalculated);
    }
    model.m_usMethod = 0;
    model.m_dDeltaArc = 10;
    EXPECT_EQ(C::Compute(model, gridAt(n0, e0), gridAt(n0 + 50, e0), gridAt(n0 + 100, e0), gridAt(n0, e0),
                         MAT::DIST_GRID),
              C::AC_COLLINEAR);
    model.m_usMethod = 1;
    model.m_dArcRadius = 20;
    model.m_usTask = 0;
    EXPECT_EQ(C::Compute(model, gridAt(n0, e0), gridAt(0, 0), gridAt(n0, e0), gridAt(n0, e0), MAT::DIST_GRID),
              C::AC_SAME_POSITION);
    EXPECT_EQ(C::MessageOf(C::AC_SAME_POSITION), 5508u);
    EXPECT_EQ(C::MessageOf(C::AC_NO_SECOND), 5508u);
    EXPECT_EQ(C::MessageOf(C::AC_NO_END), 5510u);
    EXPECT_EQ(C::CodeOf(6), C::AC_FAILED) << "a radius shorter than half the chord";
}

struct SegmentsCaseT {
    const char* what;
    unsigned short method;
    double length;
    long segments;
    double segmentLength;
    long expectedSegments;
    double expectedLength, remainder;
    bool computed;
};

// The counts: 10 by 5; 10 by 3 m (3, remainder 1); 14.7 by 2.1 and other
// whole multiples that division leaves a hair short (7, remainder 0); a
// segment longer than the element (0); nothing to divide by.
TEST(CogoSegmentation, SegmentCounts)
{
    const SegmentsCaseT cases[] = {
        {"10 by 5 segments", 0, 10.0, 5, 0, 5, 2.0, 0, true},
        {"10 by 3 m", 1, 10.0, 0, 3.0, 3, 3.0, 1.0, true},
        {"14.7 by 2.1 m", 1, 14.7, 0, 2.1, 7, 2.1, 0, true},
        {"0.3 by 0.1 m", 1, 0.3, 0, 0.1, 3, 0.1, 0, true},
        {"10 by 2.5 m", 1, 10.0, 0, 2.5, 4, 2.5, 0, true},
        {"longer segment", 1, 10.0, 0, 12.0, 0, 12.0, 10.0, true},
        {"0 segments", 0, 10.0, 0, 7.0, 0, 7.0, 0, false},
        {"segment length 0", 1, 10.0, 4, 0.0, 4, 0.0, 0, false},
    };
    for (const SegmentsCaseT& c : cases) {
        SCOPED_TRACE(c.what);
        COG::SegmentationModelC model;
        model.m_usMethod = c.method;
        model.m_dElementLength = c.length;
        model.m_lNumberOfSegments = c.segments;
        model.m_dSegmentLength = c.segmentLength;
        EXPECT_EQ(COG::DefineSegmentationControllerC::CalculateSegments(model), c.computed);
        EXPECT_EQ(model.m_lNumberOfSegments, c.expectedSegments);
        EXPECT_NEAR(model.m_dSegmentLength, c.expectedLength, 1e-12);
        EXPECT_NEAR(model.m_dRemainder, c.remainder, 1e-12);
    }
}

struct IdsCaseT {
    const char* start;
    int increment, count;
    std::vector<std::u16string> ids;
    bool fails;
};

// Running ids: leading zeros dropped, a 0 leaves the prefix alone; a
// sequence that would give an empty id, one id twice or more than 16
// characters is refused.
TEST(CogoSegmentation, PointIds)
{
    const IdsCaseT cases[] = {
        {"P007", 1, 3, {u"P7", u"P8", u"P9"}, false},
        {"A0", 1, 3, {u"A", u"A1", u"A2"}, false},
        {"KP", 1, 3, {u"KP", u"KP1", u"KP2"}, false},
        {"PT-099", 1, 3, {u"PT-99", u"PT-100", u"PT-101"}, false},
        {" 12 ", -5, 3, {u"12", u"7", u"2"}, false},
        {"12", -5, 4, {u"12", u"7", u"2", u""}, true},
        {"P10", -5, 4, {u"P10", u"P5", u"P", u"P"}, true},
        {"ABCDEFGHIJKLMNOP", 1, 2, {u"ABCDEFGHIJKLMNOP", u"ABCDEFGHIJKLMNOP1"}, true},
        {"X9", 10, 2, {u"X9", u"X19"}, false},
    };
    for (const IdsCaseT& c : cases) {
        SCOPED_TRACE(c.start);
        COG::SegmentationPointIdGeneratorC generator;
        generator.SetStartId(StringC(std::u16string(c.start, c.start + std::strlen(c.start))));
        generator.SetIncrement(c.increment);
        EXPECT_EQ(generator.IsGoingToFail(c.count), c.fails);
        for (const std::u16string& id : c.ids) {
            EXPECT_EQ(generator.GetNextId(), StringC(id));
        }
    }
}

} // namespace CogLineArcArithmeticTests
