// The slope set-out on the straight road: a manual slope from values (the
// hinge, a ratio and a quadrant) and the design slope of the right batter
// (edge to toe), related to the position by the catch-point method and
// held against numpy's line through the hinge; the side checks with and
// without slope expansion; the reference peg; a hinge relative to a
// centreline without heights.
#include "StraightRoad.h"

#include "WYM_ProjectConfigModel.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_SlopeSetoutMethod.h"

#include "appframe/ABL_MessageAnswers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <sstream>

namespace WymSlopeSetoutTests {

using namespace WYM;

class SlopeSetoutTest : public WymTest::StraightRoadFixture {
protected:
    void SetUp() override
    {
        StraightRoadFixture::SetUp();
        auto* project = new ProjectConfigModelC();
        project->SetGradeSignConvention(0); // values as computed
        ASSERT_TRUE(ModelManagerC::Instance()->AddModel(project, MODEL_PROJECT_CONFIG));
        m_roadConfig->SetSlopeMethod(1);
        m_road->SetPositionReceived(true);
    }
    template <class Method>
    Method* Use(long type)
    {
        auto* method = new Method();
        EXPECT_TRUE(m_config->Methods().Add(method));
        EXPECT_TRUE(m_config->Methods().SetActiveSetoutMethod(type));
        method->Init();
        m_method = method;
        return method;
    }
    SetoutModelC& Model() { return *m_method->GetSetoutModel(); }
    long StandAt(double distance, double offset, double h)
    {
        const GMP::Point3DC p = At(distance, offset);
        Model().SetPt3D(SV_MEAS_POS, Pt3DC(p.GetX(), p.GetY(), &h));
        return m_method->CalculateLevel(nullptr);
    }
    double Value(long id) { return Model().GetDouble(id).GetDbl(); }
    void ManualSlope(double hingeOffset, double hingeHeight, double ratio, short quadrant)
    {
        Model().SetShort(SV_SLOPE_MAN_MODE, ShortC(0, true));
        Model().SetDouble(SV_SLOPE_DEF_HINGE_OFF, DoubleC(hingeOffset, true));
        Model().SetDouble(SV_SLOPE_DEF_HINGE_HGT, DoubleC(hingeHeight, true));
        GradeC grade;
        grade.SetSlopeHV(ratio);
        grade.SetValid(true);
        Model().SetGrade(SV_SLOPE_MAN_RATIO, grade);
        Model().SetShort(SV_SLOPE_QUADRANT, ShortC(quadrant, true));
    }

    SlopeSetoutMethodC* m_method = nullptr;
};

TEST_F(SlopeSetoutTest, AManualSlopeFromValuesAgainstNumpy)
{
    Use<StakeManualSlopeSetoutMethodC>(ST_STAKE_MANUAL_SLOPE);
    struct CaseT {
        double hingeOffset, hingeHeight, ratio;
        short quadrant;
        double distance, offset, height;
    } cases[] = {{5, 100, 2, 0, 50, 9, 101.5}, {-4, 100.5, 1.5, 1, 60, -9, 102.25}, {6, 101, 2, 2, 70, 9.5, 99.8},
                 {-7, 100, 3, 3, 80, -12, 98.5}};
    std::ostringstream queries;
    queries.precision(17);
    for (const CaseT& c : cases) {
        queries << "slope " << c.hingeOffset << ' ' << c.hingeHeight << ' ' << c.ratio << ' ' << c.quadrant << ' '
                << c.offset << ' ' << c.height << '\n'
                << "point " << c.distance << " 0\n";
    }
    const std::vector<std::vector<double>> expected = Peer(queries.str());
    ASSERT_EQ(expected.size(), 2 * std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CaseT& c = cases[i];
        SCOPED_TRACE(i);
        const std::vector<double>& e = expected[2 * i];
        ManualSlope(c.hingeOffset, c.hingeHeight, c.ratio, c.quadrant);
        ASSERT_EQ(SR_OK, StandAt(c.distance, c.offset, c.height));
        const double pO = Value(SV_CTL_OFFSET);
        ASSERT_NEAR(c.offset, pO, 1e-6);
        EXPECT_NEAR(c.height + e[2], Value(SV_DESIGN_H), 1e-6);
        EXPECT_NEAR(e[3], Value(SV_DELTA_OFFSET), 1e-6);
        EXPECT_NEAR(e[2], Value(SV_CUT_FILL), 1e-6);
        EXPECT_NEAR(e[2], Value(SV_DELTA_HEIGHT), 1e-6);
        EXPECT_NEAR(e[0], Value(SV_SLOPE_CATCH_OFFSET), 1e-6);
        EXPECT_NEAR(-e[3], Value(SV_SLOPE_OFFSET), 1e-6);
        EXPECT_NEAR(-e[2], Value(SV_SLOPE_HDIFF), 1e-6);
        EXPECT_NEAR(c.offset - c.hingeOffset, Value(SV_SLOPE_HINGE_OFFSET), 1e-6);
        EXPECT_NEAR(c.height - c.hingeHeight, Value(SV_SLOPE_HINGE_HDIFF), 1e-6);
        EXPECT_NEAR(e[4], Value(SV_SLOPE_DIST_HINGE), 1e-6);
        EXPECT_NEAR(std::fabs(e[0] - c.hingeOffset), Value(SV_XS_WIDTH), 1e-6);
        // The design point on the centreline's normal at the catch point.
        const GMP::Point3DC point = At(c.distance, e[0]);
        EXPECT_NEAR(point.GetX(), Value(SV_DESIGN_E), 1e-6);
        EXPECT_NEAR(point.GetY(), Value(SV_DESIGN_N), 1e-6);
    }
    // The first case as the numbers stand: 58 = 102, 128 = -1, 109 = sqrt(20).
    ManualSlope(5, 100, 2, 0);
    ASSERT_EQ(SR_OK, StandAt(50, 9, 101.5));
    EXPECT_NEAR(102, Value(SV_DESIGN_H), 1e-6);
    EXPECT_NEAR(-1, Value(SV_DELTA_OFFSET), 1e-6);
    EXPECT_NEAR(std::sqrt(20.0), Value(SV_SLOPE_DIST_HINGE), 1e-6);
    EXPECT_NEAR(3, Value(SV_XS_WIDTH), 1e-6);

    // Without a measured height the second point lies 2 above the hinge.
    const GMP::Point3DC plan = At(50, 9);
    Model().SetPt3D(SV_MEAS_POS, Pt3DC(plan.GetX(), plan.GetY(), nullptr));
    (void)m_method->CalculateLevel(nullptr);
    EXPECT_NEAR(2, Value(SV_SLOPE_HINGE_HDIFF) - Value(SV_SLOPE_2ND_HDIFF), 1e-6);
}

TEST_F(SlopeSetoutTest, TheDesignSlopeOfTheBatter)
{
    Use<StakeSlopeSetoutMethodC>(ST_STAKE_SLOPE);
    ASSERT_TRUE(m_wizard->SetSelectedLine(m_ids[3], 0)); // the hinge: the right edge
    ASSERT_TRUE(m_wizard->SetSelectedLine(m_ids[4], 2)); // the second line: the right toe
    ASSERT_TRUE(m_method->SetFixedModelData());
    EXPECT_EQ(StringC(u"RE"), Model().GetStr(SV_SLOPE_HINGE_NAME));
    EXPECT_EQ(StringC(u"RT"), Model().GetStr(SV_SLOPE_2ND_NAME));
    const std::vector<std::vector<double>> expected = Peer("xslope 90 3 4 9 97.3\ncut 90 3\n");
    ASSERT_EQ(expected.size(), 2u);
    ASSERT_EQ(SR_OK, StandAt(90, 9, 97.3));
    EXPECT_NEAR(expected[0][1], Value(SV_SLOPE_HDIFF), 1e-6) << "the position above the slope";
    EXPECT_NEAR(expected[0][2], Value(SV_SLOPE_OFFSET), 1e-6);
    EXPECT_NEAR(4, Value(SV_XS_WIDTH), 1e-6);
    EXPECT_NEAR(expected[1][0], Value(SV_SLOPE_DEF_HINGE_OFF), 1e-6);
    EXPECT_NEAR(expected[1][1], Value(SV_SLOPE_DEF_HINGE_HGT), 1e-6);
    EXPECT_EQ(2, Model().GetShort(SV_SLOPE_QUADRANT).GetSht()) << "down to the right: fill";

    // No second stringline: 41 before anything is projected.
    m_wizard->Init(ObjectWizardModelC::STAGE_SELECT);
    ASSERT_TRUE(m_wizard->SetSelectedLine(m_ids[3], ObjectWizardModelC::LINE_LEFT));
    EXPECT_EQ(SR_OBJECT_MISSING, StandAt(90, 9, 97.3));
}

// A position on the road's side of the hinge: 19 without expansion (the
// slope values reset), with expansion the warning once and a negative
// slope distance; with expansion 1 no check.
TEST_F(SlopeSetoutTest, TheSideChecks)
{
    Use<StakeManualSlopeSetoutMethodC>(ST_STAKE_MANUAL_SLOPE);
    ManualSlope(5, 100, 2, 0);
    m_roadConfig->SetSlopeExpand(0);
    EXPECT_EQ(SlopeSetoutMethodC::SL_ROAD_SIDE, StandAt(40, 3, 101));
    EXPECT_FALSE(Model().GetDouble(SV_SLOPE_DIST_HINGE).IsValid());
    EXPECT_EQ(SlopeSetoutMethodC::SL_CUT_BELOW, StandAt(40, 7, 99));

    m_roadConfig->SetSlopeExpand(2);
    for (int i = 0; i < 3; ++i) {
        ABL::MessageAnswersC::Push(2);
    }
    EXPECT_EQ(SR_OK, StandAt(40, 3, 101));
    EXPECT_LT(Value(SV_SLOPE_DIST_HINGE), 0.0);
    EXPECT_EQ(SR_OK, StandAt(41, 3, 101));
    int left = 0;
    for (long answer = 0; ABL::MessageAnswersC::Take(answer);) {
        ++left;
    }
    EXPECT_EQ(2, left) << "the warning once for the run";

    m_roadConfig->SetSlopeExpand(1);
    EXPECT_EQ(SR_OK, StandAt(40, 7, 99)) << "below the hinge of a cut, unchecked";
}

TEST_F(SlopeSetoutTest, TheReferencePegAndHingeModeTwoWithoutAStringline)
{
    Use<StakeManualSlopeSetoutMethodC>(ST_STAKE_MANUAL_SLOPE);
    ManualSlope(5, 100, 2, 0);
    Model().SetShort(SV_REFPEG_PLACED, ShortC(1, true));
    Model().SetDouble(SV_REFPEG_OFFSET, DoubleC(11, true));
    Model().SetDouble(SV_REFPEG_HEIGHT, DoubleC(103, true));
    ASSERT_EQ(SR_OK, StandAt(30, 9, 101.5));
    EXPECT_NEAR(103, Value(SV_DESIGN_H), 1e-9);
    EXPECT_NEAR(2, Value(SV_DELTA_OFFSET), 1e-6);
    EXPECT_NEAR(1.5, Value(SV_CUT_FILL), 1e-9);

    Model().SetShort(SV_SLOPE_MAN_MODE, ShortC(2, true));
    EXPECT_EQ(SR_OBJECT_MISSING, m_method->CalculateLevel(nullptr));
}


// A hinge height relative to a centreline without heights (hinge mode 1,
// code 20): told once per run as a failed projection, which keeps neither
// the current chainage nor the centreline offset; a hinge by absolute
// height on the same road computes and re-arms the message.
class PlanCentrelineSlopeTest : public SlopeSetoutTest {
protected:
    void SetUp() override
    {
        m_centrelineHeights = false;
        SlopeSetoutTest::SetUp();
    }
    // How many message boxes the positions showed.
    int MessagesAt(std::initializer_list<double> distances, long expected)
    {
        for (int i = 0; i < 10; ++i) {
            ABL::MessageAnswersC::Push(2);
        }
        for (double distance : distances) {
            EXPECT_EQ(expected, StandAt(distance, 9, 101.5)) << distance;
        }
        int left = 0;
        for (long answer = 0; ABL::MessageAnswersC::Take(answer);) {
            ++left;
        }
        return 10 - left;
    }
};

TEST_F(PlanCentrelineSlopeTest, AHingeRelativeToAHeightlessCentrelineIsToldOnceAndKeepsNoChainage)
{
    Use<StakeManualSlopeSetoutMethodC>(ST_STAKE_MANUAL_SLOPE);
    ManualSlope(5, 0.5, 2, 0);
    Model().SetShort(SV_SLOPE_MAN_MODE, ShortC(1, true));
    EXPECT_EQ(1, MessagesAt({50, 51, 52}, SR_NO_CUT_HEIGHT)) << "a run of three";
    EXPECT_FALSE(Model().GetChainage(SV_CUR_CHAINAGE).IsChainageValid()) << "20 keeps no chainage";
    EXPECT_FALSE(Model().GetDouble(SV_CTL_OFFSET).IsValid()) << "nor the offset";
    EXPECT_FALSE(Model().GetDouble(SV_DESIGN_H).IsValid());
    EXPECT_EQ(1, Model().GetShort(SV_SLOPE_MAN_MODE).GetSht()) << "the user's slope stays";
    EXPECT_NEAR(5, Value(SV_SLOPE_DEF_HINGE_OFF), 1e-12);
    EXPECT_NEAR(0.5, Value(SV_SLOPE_DEF_HINGE_HGT), 1e-12);
    EXPECT_NEAR(2, Model().GetGrade(SV_SLOPE_MAN_RATIO).GetSlopeHV().GetDbl(), 1e-12);

    ManualSlope(5, 100, 2, 0);
    EXPECT_EQ(0, MessagesAt({53}, SR_OK)) << "an absolute hinge height";
    EXPECT_NEAR(102, Value(SV_DESIGN_H), 1e-6);
    ManualSlope(5, 0.5, 2, 0);
    Model().SetShort(SV_SLOPE_MAN_MODE, ShortC(1, true));
    EXPECT_EQ(1, MessagesAt({54, 55}, SR_NO_CUT_HEIGHT)) << "re-armed by the success";
}

} // namespace WymSlopeSetoutTests
