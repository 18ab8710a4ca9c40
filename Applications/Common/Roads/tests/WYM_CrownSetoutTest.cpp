// The crown set-out on the straight road's carriageway: the left edge,
// the centreline as the crown and the right edge, each side falling at
// 2 %. The two slopes' height differences, the active side, the
// differences to the three stringlines against numpy's lines through the
// stringlines; a constant horizontal shift moves the set-out stringline
// along its slope.
#include "StraightRoad.h"

#include "WYM_CrownSetoutMethod.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include <gtest/gtest.h>

#include <sstream>

namespace WymCrownSetoutTests {

using namespace WYM;

// Drives the crown set-out method over a straight road and compares the values it leaves in its
// set-out model with rows calculated outside the program. SetUp selects three stringlines and lets
// the method take over its fixed data, so names and task are readable before a position exists.
// StandAt then writes a measured position and runs the calculation, and the tests read the results
// through the model. Shifts and the sign convention have to be set before StandAt, as the values
// read afterwards belong to that calculation.
class CrownSetoutTest : public WymTest::StraightRoadFixture {
protected:
    void SetUp() override
    {
        StraightRoadFixture::SetUp();
        // The third test fetches this same object through MODEL_PROJECT_CONFIG to switch the sign
        // convention.
        ASSERT_TRUE(ModelManagerC::Instance()->AddModel(new ProjectConfigModelC(), MODEL_PROJECT_CONFIG));
        m_method = new StakeCrownSetoutMethodC();
        ASSERT_TRUE(m_config->Methods().Add(m_method));
        ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(ST_STAKE_CROWN));
        // Selection places 0, 1 and 2 become left edge, crown and right edge; the first test
        // checks this order by the names LE, CL and RE.
        ASSERT_TRUE(m_wizard->SetSelectedLine(m_ids[1], 0));
        ASSERT_TRUE(m_wizard->SetSelectedLine(m_ids[2], 1));
        ASSERT_TRUE(m_wizard->SetSelectedLine(m_ids[3], 2));
        // Set ahead of Init and SetFixedModelData, because the first test expects the task name in
        // the model without having stood anywhere.
        m_wizard->SetTaskName(StringC(u"Carriageway"));
        m_method->Init();
        ASSERT_TRUE(m_method->SetFixedModelData());
        m_road->SetPositionReceived(true);
    }
    SetoutModelC& Model() { return *m_method->GetSetoutModel(); }
    long StandAt(double distance, double offset, double h)
    {
        // At supplies the plan position alone; the measured height is h, so a case can stand above
        // or below the design.
        const GMP::Point3DC p = At(distance, offset);
        Model().SetPt3D(SV_MEAS_POS, Pt3DC(p.GetX(), p.GetY(), &h));
        return m_method->CalculateLevel(nullptr);
    }
    double Value(long id) { return Model().GetDouble(id).GetDbl(); }

    StakeCrownSetoutMethodC* m_method = nullptr;
};

TEST_F(CrownSetoutTest, BothSlopesAgainstNumpy)
{
    EXPECT_EQ(StringC(u"LE"), Model().GetStr(SV_L_SL_NAME));
    EXPECT_EQ(StringC(u"CL"), Model().GetStr(SV_CROWN_M_NAME));
    EXPECT_EQ(StringC(u"RE"), Model().GetStr(SV_R_SL_NAME));
    EXPECT_EQ(StringC(u"Carriageway"), Model().GetStr(SV_CROWN_TASK));
    // Both stake values stay set for all cases. The 0.1 enters the DH values and the design
    // height, but not the plain height differences to the slopes.
    Model().SetDouble(SV_STAKE_OFFSET, DoubleC(0.3, true));
    Model().SetDouble(SV_STAKE_HDIFF, DoubleC(0.1, true));
    // Two positions lie on each side. Offset 0.01 is barely right of the crown and -3.4 is 0.1
    // inside the left edge, so the choice of side is tried close to its limits.
    struct CaseT {
        double distance, offset, height;
    } cases[] = {{20, -2, 100.3}, {85, 1.25, 101.6}, {150, 0.01, 103.05}, {199, -3.4, 104}};
    std::ostringstream queries;
    // 17 significant digits carry a double through text unchanged, so both calculations start from
    // the same input.
    queries.precision(17);
    for (const CaseT& c : cases) {
        queries << "xslope " << c.distance << " 1 2 " << c.offset << ' ' << c.height << '\n'
                << "xslope " << c.distance << " 2 3 " << c.offset << ' ' << c.height << '\n'
                << "cut " << c.distance << " 1\ncut " << c.distance << " 2\ncut " << c.distance << " 3\n";
    }
    const std::vector<std::vector<double>> expected = Peer(queries.str());
    ASSERT_EQ(expected.size(), 5 * std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CaseT& c = cases[i];
        SCOPED_TRACE(i);
        const std::vector<double>& left = expected[5 * i];
        const std::vector<double>& right = expected[5 * i + 1];
        const std::vector<double>& edgeL = expected[5 * i + 2];
        const std::vector<double>& crown = expected[5 * i + 3];
        const std::vector<double>& edgeR = expected[5 * i + 4];
        ASSERT_EQ(SR_OK, StandAt(c.distance, c.offset, c.height));
        const bool leftSide = c.offset < 0;
        const std::vector<double>& active = leftSide ? left : right;
        // Both slopes are evaluated at every position, also the one the user is not standing on;
        // the active values repeat those of the side chosen by the sign of the offset.
        EXPECT_NEAR(left[1], Value(SV_CROWN_L_HDIFF), 1e-6);
        EXPECT_NEAR(right[1], Value(SV_CROWN_R_HDIFF), 1e-6);
        EXPECT_NEAR(active[1], Value(SV_CROWN_HDIFF), 1e-6);
        EXPECT_NEAR(active[2], Value(SV_XS_OFFSET), 1e-6);
        // The sign turns and the stake height difference is added: a slope difference of 0.04
        // gives -0.04 + 0.1 = 0.06.
        EXPECT_NEAR(-left[1] + 0.1, Value(SV_CROWN_DH_LEFT), 1e-6);
        EXPECT_NEAR(-right[1] + 0.1, Value(SV_CROWN_DH_RIGHT), 1e-6);
        EXPECT_NEAR(3.5, Value(SV_CROWN_L_WIDTH), 1e-6);
        EXPECT_NEAR(3.5, Value(SV_CROWN_R_WIDTH), 1e-6);
        EXPECT_EQ(StringC(ROADS_TEXT_APP, leftSide ? 316 : 242), Model().GetStr(SV_CROWN_ACT_XSLOPE));
        // Measured minus stringline: at offset -2 the left edge at -3.5 gives 1.5 and the right
        // edge at 3.5 gives -5.5.
        EXPECT_NEAR(c.offset - edgeL[0], Value(SV_L_SL_OFFSET), 1e-6);
        EXPECT_NEAR(c.height - edgeL[1], Value(SV_L_SL_HDIFF), 1e-6);
        EXPECT_NEAR(c.offset - crown[0], Value(SV_CROWN_M_OFFSET), 1e-6);
        EXPECT_NEAR(c.height - crown[1], Value(SV_CROWN_M_HDIFF), 1e-6);
        EXPECT_NEAR(c.offset - edgeR[0], Value(SV_R_SL_OFFSET), 1e-6);
        EXPECT_NEAR(c.height - edgeR[1], Value(SV_R_SL_HDIFF), 1e-6);
        // The set-out stringline is the left edge.
        EXPECT_NEAR(edgeL[0] + 0.3, Value(SV_DESIGN_OFFSET), 1e-6);
        // The stake offset of 0.3 leaves the height alone, unlike the horizontal task shift in the
        // next test, which follows the slope.
        EXPECT_NEAR(edgeL[1] + 0.1, Value(SV_CUR_DESIGN_H), 1e-6);
        EXPECT_NEAR(edgeL[1] + 0.1 - c.height, Value(SV_CUT_FILL), 1e-6);
        // Design minus measured, the reverse of the stringline differences above: -3.5 + 0.3 -
        // (-2) = -1.2.
        EXPECT_NEAR(edgeL[0] + 0.3 - c.offset, Value(SV_DELTA_OFFSET), 1e-6);
    }
}

TEST_F(CrownSetoutTest, AHorizontalShiftMovesTheSetoutStringlineAlongItsSlope)
{
    ChainageC begin, end;
    ASSERT_TRUE(m_layer->GetChainage(begin, 0));
    ASSERT_TRUE(m_layer->GetChainage(end, 200));
    WymTest::TaskShiftT horizontal;
    horizontal.beforeAfter = 1;
    horizontal.shiftType = 2; // constant
    horizontal.chainageBegin = begin;
    horizontal.chainageEnd = end;
    // Equal values at both ends keep the shift at 0.5 over the whole range from 0 to 200, which
    // includes the position at 70.
    horizontal.shiftBegin = horizontal.shiftEnd = 0.5;
    WymTest::SetShifts(*m_wizard, horizontal, WymTest::TaskShiftT{});
    const std::vector<std::vector<double>> edge = Peer("cut 70 1\n");
    ASSERT_EQ(edge.size(), 1u);
    ASSERT_EQ(SR_OK, StandAt(70, -1, 101));
    // Confirms that the shift has reached the model before its effect on the stringline is judged.
    ASSERT_NEAR(0.5, Value(SV_SHIFT_HZ), 1e-12);
    EXPECT_NEAR(edge[0][0] + 0.5, Value(SV_SL_CUT_OFFSET), 1e-6);
    // Moving right from the left edge leads towards the crown and so uphill: 0.02 * 0.5 raises the
    // design by 0.01.
    EXPECT_NEAR(edge[0][1] + 0.02 * 0.5, Value(SV_CUR_DESIGN_H), 1e-6) << "0.5 m up the 2 % slope";
}

// Both crossfalls and the active one are shown with the sense of the side
// of the road the user stands on, by the project's sign convention.
TEST_F(CrownSetoutTest, TheRatiosTakeTheSenseOfTheSide)
{
    ProjectConfigModelC* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    ASSERT_NE(project, nullptr);
    struct CaseT {
        long mode;
        double offset;
    } cases[] = {{0, 1.5}, {0, -1.5}, {1, 1.5}, {1, -1.5}, {2, 1.5}, {2, -1.5}};
    std::ostringstream queries;
    queries.precision(17);
    for (const CaseT& c : cases) {
        // The convention goes into the query as well, so the peer applies the sign itself; each
        // case yields two rows, left then right.
        queries << "ratio 70 1 2 " << c.offset << ' ' << c.mode << "\nratio 70 2 3 " << c.offset << ' ' << c.mode
                << '\n';
    }
    const std::vector<std::vector<double>> expected = Peer(queries.str());
    ASSERT_EQ(expected.size(), 2 * std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CaseT& c = cases[i];
        SCOPED_TRACE(testing::Message() << "convention " << c.mode << ", offset " << c.offset);
        // Distance and height stay the same in all cases, so a changed ratio can come only from
        // the convention or the side.
        project->SetGradeSignConvention(c.mode);
        ASSERT_EQ(SR_OK, StandAt(70, c.offset, 101));
        const double left = expected[2 * i][0];
        const double right = expected[2 * i + 1][0];
        EXPECT_NEAR(left, Model().GetGrade(SV_CROWN_L_RATIO).GetDbl(), 1e-9);
        EXPECT_NEAR(right, Model().GetGrade(SV_CROWN_R_RATIO).GetDbl(), 1e-9);
        EXPECT_NEAR(c.offset < 0 ? left : right, Model().GetGrade(SV_CROWN_ACT_RATIO).GetDbl(), 1e-9);
    }
}

} // namespace WymCrownSetoutTests
