// The set-out model's guidance (distance and direction to the design
// point relative to the orientation the road configuration chooses) held
// against numpy's bearings, and the tolerance check of each quality check
// setting with its question answered by key.
#include "RoadJob.h"
#include "RoadPeer.h"

#include "WYM_BullsEye.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_StringlineSetoutMethod.h"

#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_EditCtrl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>

namespace WymGuidanceTests {

using namespace WYM;
constexpr double PI = std::numbers::pi;

class GuidanceTest : public WymTest::RoadJobFixture {
protected:
    void SetUp() override
    {
        RoadJobFixture::SetUp();
        m_method = new StakeStringlineSetoutMethodC();
        ASSERT_TRUE(m_config->Methods().Add(m_method));
        ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(ST_STAKE_STRINGLINE));
    }
    SetoutModelC& Model() { return *m_method->GetSetoutModel(); }
    void Place(double e, double n, double designE, double designN)
    {
        const double h = 10;
        Model().SetPt3D(SV_MEAS_POS, Pt3DC(e, n, &h));
        Model().SetDouble(SV_DESIGN_E, DoubleC(designE, true));
        Model().SetDouble(SV_DESIGN_N, DoubleC(designN, true));
    }
    double Value(long id) { return Model().GetDouble(id).GetDbl(); }
    static std::vector<std::vector<double>> Peer(const std::string& queries)
    {
        // A road for the script; the guidance queries do not use it.
        return WymTest::pythonPeer("setout_expected.py", "road 0 0 0 0 0\n" + queries);
    }

    StakeStringlineSetoutMethodC* m_method = nullptr;
};

TEST_F(GuidanceTest, OrientationsAgainstNumpyBearings)
{
    const double E = 1012.5, N = 2040.25, DE = 1003.75, DN = 2047.5; // design point north-west
    BullsEyeC display;
    m_road->SetBullsEye(&display);
    // Orientation point (2, 3) and the origin of the bull's-eye (5, 6).
    std::ostringstream queries;
    queries.precision(17);
    queries << "bearing " << E << ' ' << N << " 1100 1900\n"  // 2, 3: to the orientation point
            << "bearing " << E - 0.8 << ' ' << N - 0.6 << ' ' << E << ' ' << N << '\n' // 4: travel
            << "bearing 0 0 " << E << ' ' << N << '\n'       // 5: origin to the position
            << "bearing " << E << ' ' << N << " 0 0\n"       // 6: position to the origin
            << "bearing " << E << ' ' << N << ' ' << DE << ' ' << DN << '\n';
    const std::vector<std::vector<double>> bearings = Peer(queries.str());
    ASSERT_EQ(bearings.size(), 5u);
    const double travel = bearings[1][0];
    struct CaseT {
        long orientate;
        double bearing;
    } cases[] = {{0, 0}, {2, bearings[0][0]}, {3, bearings[0][0]}, {4, travel}, {5, bearings[2][0]}, {6, bearings[3][0]},
                 {7, 6.0 + PI - 2 * PI}};
    std::ostringstream guide;
    guide.precision(17);
    for (const CaseT& c : cases) {
        guide << "guide " << c.bearing << ' ' << E << ' ' << N << ' ' << DE << ' ' << DN << '\n';
    }
    const std::vector<std::vector<double>> expected = Peer(guide.str());
    ASSERT_EQ(expected.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CaseT& c = cases[i];
        SCOPED_TRACE(c.orientate);
        m_roadConfig->SetOrientate(c.orientate, true);
        m_roadConfig->SetToPoint(StringC(u"ORI1"));
        Model().InitSetoutData(0);
        Place(E, N, DE, DN);
        Model().SetDouble(SV_ORIENT_POINT_E, DoubleC(1100, true));
        Model().SetDouble(SV_ORIENT_POINT_N, DoubleC(1900, true));
        // Travel: 1 m in 2 s, more than 0.5 m from the design point.
        const double h = 10;
        Model().SetPt3D(SV_PREV_MEAS_POS, Pt3DC(E - 0.8, N - 0.6, &h));
        Model().SetDouble(SV_ORIENT_TIME, DoubleC(GetClockSeconds() - 2, true));
        // Road direction, looking towards decreasing chainage.
        Model().SetDouble(SV_CTL_TANGENT, DoubleC(6.0, true));
        Model().SetDouble(SV_CHAINAGE_INC, DoubleC(-10, true));
        Model().SetDouble(SV_DELTA_CHAINAGE, DoubleC(3.25, true));
        Model().SetDouble(SV_DELTA_OFFSET, DoubleC(-1.5, true));
        Model().CalcGuidanceValues();

        EXPECT_NEAR(c.bearing, Value(SV_ORIENT_BEARING), 1e-9);
        EXPECT_NEAR(bearings[4][0], Value(SV_GUIDE_BEARING), 1e-9);
        EXPECT_NEAR(bearings[4][0], Value(SV_DIR_TO_POINT), 1e-9);
        EXPECT_NEAR(bearings[4][1], Value(SV_GUIDE_DIST), 1e-9);
        EXPECT_NEAR(bearings[4][1], Value(SV_DIST_TO_POINT), 1e-9);
        EXPECT_NEAR(expected[i][0], Value(SV_GUIDE_ANGLE), 1e-9);
        EXPECT_GE(Value(SV_GUIDE_ANGLE), 0.0);
        EXPECT_LT(Value(SV_GUIDE_ANGLE), 2 * PI);
        EXPECT_NEAR(expected[i][0], Value(SV_GUIDE_REL_BEARING), 1e-9);
        EXPECT_NEAR(expected[i][1], Value(SV_GUIDE_FORWARD), 1e-9);
        EXPECT_NEAR(expected[i][2], Value(SV_GUIDE_RIGHT), 1e-9);
        if (c.orientate == 7) {
            EXPECT_NEAR(-3.25, Value(SV_GUIDE_ALONG), 1e-12);
            EXPECT_NEAR(1.5, Value(SV_GUIDE_ACROSS), 1e-12);
        } else {
            EXPECT_NEAR(expected[i][1], Value(SV_GUIDE_ALONG), 1e-9);
            EXPECT_NEAR(expected[i][2], Value(SV_GUIDE_ACROSS), 1e-9);
        }
        if (c.orientate == 2) {
            EXPECT_EQ(StringC(u"ORI1"), Model().GetStr(SV_ORIENT_POINT_NAME));
        }
    }
    m_road->SetBullsEye(nullptr);
}

// Travelling turns the orientation only when the user moves faster than
// 0.1 m/s more than 0.5 m from the design point; an interval of nothing
// turns nothing.
TEST_F(GuidanceTest, TheDirectionOfTravelTurnsOnlyOnTheMove)
{
    m_roadConfig->SetOrientate(4, true);
    const double h = 0;
    struct CaseT {
        const char* what;
        double elapsed;             // seconds since the last orientation
        double moved;               // metres to the north-east since the last position
        double designDistance;      // from the design point
        bool turns;
    } cases[] = {
        {"walking", 1, 1, 5, true},
        {"standing", 1, 0.05, 5, false},
        {"beside the design point", 1, 1, 0.4, false},
        {"no time passed", 0, 1, 5, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        Model().InitSetoutData(0);
        Model().SetDouble(SV_ORIENT_BEARING, DoubleC(1.0, true));
        const double d = c.moved / std::sqrt(2.0);
        Model().SetPt3D(SV_PREV_MEAS_POS, Pt3DC(-d, -d, &h));
        Place(0, 0, 0, c.designDistance);
        Wait(100);
        const double now = GetClockSeconds();
        Model().SetDouble(SV_ORIENT_TIME, DoubleC(now - c.elapsed, true));
        Model().CalcGuidanceValues();
        EXPECT_NEAR(c.turns ? PI / 4 : 1.0, Value(SV_ORIENT_BEARING), 1e-9);
        EXPECT_DOUBLE_EQ(now, Value(SV_ORIENT_TIME));
    }
}

TEST_F(GuidanceTest, WithoutADesignPointTheGuidanceIsReset)
{
    Place(1, 2, 3, 4);
    Model().CalcGuidanceValues();
    ASSERT_TRUE(Model().GetDouble(SV_GUIDE_FORWARD).IsValid());
    Model().SetDouble(SV_DESIGN_N, DoubleC());
    Model().CalcGuidanceValues();
    for (long id : {SV_GUIDE_REL_BEARING, SV_GUIDE_FORWARD, SV_GUIDE_RIGHT, SV_GUIDE_BEARING, SV_GUIDE_DIST,
                    SV_DIR_TO_POINT, SV_DIST_TO_POINT}) {
        EXPECT_FALSE(Model().GetDouble(id).IsValid()) << id;
    }
}

// Each setting tests its values in its order, each writing its own text;
// a value that was not computed is named as missing, and the question's
// answer 32 keeps the point from being stored.
TEST_F(GuidanceTest, ToleranceSettingsAndTheQuestion)
{
    m_roadConfig->SetChainLimit(0.05);
    m_roadConfig->SetOffsetLimit(0.03);
    m_roadConfig->SetPosLimit(0.04);
    m_roadConfig->SetHeightLimit(0.02);
    Model().SetDouble(SV_DELTA_CHAINAGE, DoubleC(0.06, true));   // over
    Model().SetDouble(SV_DELTA_OFFSET, DoubleC(-0.01, true));    // within
    Model().SetDouble(SV_GUIDE_DIST, DoubleC(0.045, true));      // over
    Model().InitValue(SV_CUT_FILL);                              // missing
    const StringC chainage = StringC(ROADS_TEXT_APP, 131) + StringC(u": ") +
                             GUI::EditDistanceCtrlC::Value2String(0.06, true, 0);
    const StringC position = StringC(ROADS_TEXT_APP, 157) + StringC(u": ") +
                             GUI::EditDistanceCtrlC::Value2String(0.045, true, 0);
    const StringC height = StringC(ROADS_TEXT_APP, 158) + StringC(u": -----");
    struct CaseT {
        long setting;
        bool known;
        StringC first, second, third;
    } cases[] = {
        {0, true, {}, {}, {}},           {1, true, chainage, {}, height}, {2, true, chainage, {}, {}},
        {3, true, position, height, {}}, {4, true, position, {}, {}},     {5, true, height, {}, {}},
        {6, false, {}, {}, {}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.setting);
        m_roadConfig->SetQualityCheck(c.setting);
        StringC first, second, third;
        EXPECT_EQ(c.known, Model().CheckTolerance(first, second, third));
        EXPECT_EQ(c.first, first);
        EXPECT_EQ(c.second, second);
        EXPECT_EQ(c.third, third);
    }

    m_roadConfig->SetQualityCheck(4);
    ABL::MessageAnswersC::Push(32);
    EXPECT_TRUE(Model().IsOutOfTolerance()) << "answered 32: not stored";
    ABL::MessageAnswersC::Push(2);
    EXPECT_FALSE(Model().IsOutOfTolerance()) << "answered 2: stored";
    Model().SetDouble(SV_GUIDE_DIST, DoubleC(0.01, true));
    ABL::MessageAnswersC::Push(32);
    EXPECT_FALSE(Model().IsOutOfTolerance()) << "within the limit, nothing asked";
    long answer = 0;
    EXPECT_TRUE(ABL::MessageAnswersC::Take(answer));
    // Unanswered (a headless run) the box takes its last answer, as ESC
    // does: quit, the point is not stored.
    Model().SetDouble(SV_GUIDE_DIST, DoubleC(0.5, true));
    EXPECT_TRUE(Model().IsOutOfTolerance()) << "answered 32 by default: not stored";
}

} // namespace WymGuidanceTests
