// The cross-slope set-out on the straight road's batter, between its right
// edge (the set-out stringline) and the toe 4 m further out and 2 m lower:
// the slope's height, the differences to it, its width and the square
// offset against numpy's line through the two stringlines; the zig-zag
// design point on the nearer stringline.
#include "StraightRoad.h"

#include "WYM_ProjectConfigModel.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_XSlopeSetoutMethod.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace WymXSlopeSetoutTests {

using namespace WYM;

class XSlopeSetoutTest : public WymTest::StraightRoadFixture {
protected:
    void SetUp() override
    {
        StraightRoadFixture::SetUp();
        ASSERT_TRUE(ModelManagerC::Instance()->AddModel(new ProjectConfigModelC(), MODEL_PROJECT_CONFIG));
        m_method = new StakeXSlopeSetoutMethodC();
        ASSERT_TRUE(m_config->Methods().Add(m_method));
        ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(ST_STAKE_XSLOPE));
        ASSERT_TRUE(m_wizard->SetSelectedLine(m_ids[3], 0)); // left: the right edge
        ASSERT_TRUE(m_wizard->SetSelectedLine(m_ids[4], 2)); // right: the right toe
        m_wizard->SetTaskName(StringC(u"Batter"));
        m_method->Init();
        ASSERT_TRUE(m_method->SetFixedModelData());
        ASSERT_TRUE(m_method->Activate());
        m_road->SetPositionReceived(true);
    }
    SetoutModelC& Model() { return *m_method->GetSetoutModel(); }
    void StandAt(double distance, double offset, double h)
    {
        const GMP::Point3DC p = At(distance, offset);
        Model().SetPt3D(SV_MEAS_POS, Pt3DC(p.GetX(), p.GetY(), &h));
        m_method->OnRoadModelChanged(EV_NEW_POSITION, 0);
    }
    double Value(long id) { return Model().GetDouble(id).GetDbl(); }

    StakeXSlopeSetoutMethodC* m_method = nullptr;
};

TEST_F(XSlopeSetoutTest, TheSlopeBetweenTheTwoStringlinesAgainstNumpy)
{
    EXPECT_EQ(StringC(u"RE"), Model().GetStr(SV_L_SL_NAME));
    EXPECT_EQ(StringC(u"RT"), Model().GetStr(SV_R_SL_NAME));
    EXPECT_EQ(StringC(u"Batter"), Model().GetStr(SV_XS_TASK));
    EXPECT_EQ(StringC(ROADS_TEXT_APP, 316), Model().GetStr(SV_XS_REF_SL_NAME));
    struct CaseT {
        double distance, offset, height;
    } cases[] = {{30, 5, 100.0}, {64.5, 4.2, 101.2}, {150, 7, 100.1}, {101, 9, 99}};
    std::ostringstream queries;
    queries.precision(17);
    for (const CaseT& c : cases) {
        queries << "xslope " << c.distance << " 3 4 " << c.offset << ' ' << c.height << '\n'
                << "cut " << c.distance << " 3\ncut " << c.distance << " 4\n";
    }
    const std::vector<std::vector<double>> expected = Peer(queries.str());
    ASSERT_EQ(expected.size(), 3 * std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CaseT& c = cases[i];
        SCOPED_TRACE(i);
        const std::vector<double>& slope = expected[3 * i];
        const std::vector<double>& edge = expected[3 * i + 1];
        const std::vector<double>& toe = expected[3 * i + 2];
        StandAt(c.distance, c.offset, c.height);
        EXPECT_NEAR(slope[1], Value(SV_XS_HDIFF), 1e-6);
        EXPECT_NEAR(slope[2], Value(SV_XS_OFFSET), 1e-6);
        EXPECT_NEAR(slope[3], Value(SV_XS_WIDTH), 1e-6);
        EXPECT_NEAR(slope[4], std::fabs(Value(SV_SQUARE_OFFSET)), 1e-6);
        EXPECT_NEAR(slope[0], Value(SV_CUR_DESIGN_H), 1e-6) << "the slope's height where the user stands";
        EXPECT_NEAR(slope[0] - c.height, Value(SV_CUT_FILL), 1e-6);
        EXPECT_NEAR(edge[0] - c.offset, Value(SV_DELTA_OFFSET), 1e-6) << "to the set-out stringline";
        EXPECT_NEAR(c.offset - edge[0], Value(SV_L_SL_OFFSET), 1e-6);
        EXPECT_NEAR(c.height - edge[1], Value(SV_L_SL_HDIFF), 1e-6);
        EXPECT_NEAR(c.offset - toe[0], Value(SV_R_SL_OFFSET), 1e-6);
        EXPECT_NEAR(c.height - toe[1], Value(SV_R_SL_HDIFF), 1e-6);
        EXPECT_NEAR(c.offset - edge[0], Value(SV_XS_REF_OFFSET), 1e-6);
    }
}

// With zig-zag the design point is the nearer stringline's (midway counts
// as the right one), moved by the stake offset into the slope: the
// set-out stringline is the left one, so the offset keeps its sign there
// and turns at the right one.
TEST_F(XSlopeSetoutTest, ZigZagTakesTheNearerStringline)
{
    m_wizard->SetUseZigZag(true);
    ChainageC defined;
    ASSERT_TRUE(m_layer->GetChainage(defined, 80));
    Model().SetChainage(SV_DEF_CHAINAGE, defined);
    Model().SetDouble(SV_STAKE_OFFSET, DoubleC(1, true));
    const std::vector<std::vector<double>> expected = Peer("cut 80 3\ncut 80 4\npoint 80 4.5\npoint 80 6.5\n");
    ASSERT_EQ(expected.size(), 4u);
    struct StepT {
        double offset;
        bool left;
    } steps[] = {{4.0, true}, {5.4, true}, {5.5, false}, {8.0, false}, {3.0, true}};
    for (const StepT& s : steps) {
        SCOPED_TRACE(s.offset);
        StandAt(80, s.offset, 100);
        const std::vector<double>& line = expected[s.left ? 0 : 1];
        const double designOffset = line[0] + (s.left ? 1 : -1);
        EXPECT_NEAR(designOffset, Value(SV_DESIGN_OFFSET), 1e-6);
        EXPECT_NEAR(line[1], Value(SV_CUR_DESIGN_H), 1e-6);
        EXPECT_EQ(s.left ? 0 : 1, Model().GetShort(SV_ZIGZAG_SIDE).GetSht());
        EXPECT_EQ(StringC(ROADS_TEXT_APP, s.left ? 316 : 242), Model().GetStr(SV_XS_REF_SL_NAME));
        const std::vector<double>& point = expected[s.left ? 2 : 3];
        EXPECT_NEAR(point[0], Value(SV_DESIGN_E), 1e-6);
        EXPECT_NEAR(point[1], Value(SV_DESIGN_N), 1e-6);
    }
    // An entered height changes only the heights.
    Model().SetDesignHeightType(SetoutModelC::DH_Entered);
    Model().SetDouble(SV_DESIGN_H_ENTERED, DoubleC(104, true));
    const double offsetBefore = Value(SV_DESIGN_OFFSET);
    StandAt(80, 4, 100);
    EXPECT_NEAR(4.0, Value(SV_CUT_FILL), 1e-9);
    EXPECT_NEAR(104, Value(SV_CUR_DESIGN_H), 1e-9);
    EXPECT_DOUBLE_EQ(offsetBefore, Value(SV_DESIGN_OFFSET));
}

// The ratio is shown with the sense of the side of the road the user
// stands on, by the project's sign convention; an unknown one shows none.
TEST_F(XSlopeSetoutTest, TheRatioTakesTheSenseOfTheSide)
{
    ProjectConfigModelC* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    ASSERT_NE(project, nullptr);
    struct CaseT {
        long mode;
        double offset;
    } cases[] = {{0, 5}, {0, -2}, {1, 5}, {1, -2}, {2, 5}, {2, -2}};
    std::ostringstream queries;
    queries.precision(17);
    for (const CaseT& c : cases) {
        queries << "ratio 50 3 4 " << c.offset << ' ' << c.mode << '\n';
    }
    const std::vector<std::vector<double>> expected = Peer(queries.str());
    ASSERT_EQ(expected.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "convention " << cases[i].mode << ", offset " << cases[i].offset);
        project->SetGradeSignConvention(cases[i].mode);
        StandAt(50, cases[i].offset, 100);
        EXPECT_NEAR(expected[i][0], Model().GetGrade(SV_XS_RATIO).GetDbl(), 1e-9);
    }
    project->SetGradeSignConvention(3);
    StandAt(50, 5, 100);
    EXPECT_FALSE(Model().GetGrade(SV_XS_RATIO).IsValid());
}

} // namespace WymXSlopeSetoutTests
