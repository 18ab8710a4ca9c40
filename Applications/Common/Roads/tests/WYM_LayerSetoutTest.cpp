// The layer set-out across the straight road's five layer stringlines:
// the pair that encloses the position follows the user across the road,
// the surface's height and the differences to it against numpy's line
// through the pair; beyond the outermost stringline the position is off
// the layer (8, 9) unless the end slope is expanded.
#include "StraightRoad.h"

#include "WYM_LayerSetoutMethod.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "appframe/ABL_MessageAnswers.h"

#include <gtest/gtest.h>

#include <sstream>

namespace WymLayerSetoutTests {

using namespace WYM;

class LayerSetoutTest : public WymTest::StraightRoadFixture {
protected:
    void SetUp() override
    {
        StraightRoadFixture::SetUp();
        ASSERT_TRUE(ModelManagerC::Instance()->AddModel(new ProjectConfigModelC(), MODEL_PROJECT_CONFIG));
        m_method = new StakeLayerSetoutMethodC();
        ASSERT_TRUE(m_config->Methods().Add(m_method));
        ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(ST_STAKE_LAYER));
        m_wizard->SetTaskName(StringC(u"Base course"));
        m_method->Init();
        ASSERT_TRUE(m_method->SetFixedModelData());
        ASSERT_TRUE(m_method->Activate());
        m_road->SetPositionReceived(true);
    }
    SetoutModelC& Model() { return *m_method->GetSetoutModel(); }
    long StandAt(double distance, double offset, double h)
    {
        const GMP::Point3DC p = At(distance, offset);
        Model().SetPt3D(SV_MEAS_POS, Pt3DC(p.GetX(), p.GetY(), &h));
        return m_method->CalculateLevel(nullptr);
    }
    double Value(long id) { return Model().GetDouble(id).GetDbl(); }

    StakeLayerSetoutMethodC* m_method = nullptr;
};

TEST_F(LayerSetoutTest, ThePairFollowsTheUserAndTheSurfaceAgainstNumpy)
{
    EXPECT_EQ(StringC(u"ROAD"), Model().GetStr(SV_LAYER_NAME));
    EXPECT_EQ(StringC(u"Base course"), Model().GetStr(SV_LAYER_TASK));
    Model().SetDouble(SV_STAKE_HDIFF, DoubleC(0.05, true));
    struct CaseT {
        double distance, offset, height;
        int a, b; // the pair's stringlines
    } cases[] = {{40, 2, 100.5, 2, 3},  {41, 6, 99.5, 3, 4},   {42, -5, 99, 0, 1},  {43, -3.6, 100.9, 0, 1},
                 {44, -1, 101.2, 1, 2}, {120, 7.4, 100.2, 3, 4}, {121, 3.4, 102.8, 2, 3}};
    std::ostringstream queries;
    queries.precision(17);
    for (const CaseT& c : cases) {
        queries << "xslope " << c.distance << ' ' << c.a << ' ' << c.b << ' ' << c.offset << ' ' << c.height << '\n'
                << "cut " << c.distance << ' ' << c.a << "\ncut " << c.distance << ' ' << c.b << '\n';
    }
    const std::vector<std::vector<double>> expected = Peer(queries.str());
    ASSERT_EQ(expected.size(), 3 * std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CaseT& c = cases[i];
        SCOPED_TRACE(i);
        const std::vector<double>& line = expected[3 * i];
        const std::vector<double>& a = expected[3 * i + 1];
        const std::vector<double>& b = expected[3 * i + 2];
        ASSERT_EQ(SR_OK, StandAt(c.distance, c.offset, c.height));
        EXPECT_EQ(StringC(STRINGS[c.a].name), Model().GetStr(SV_L_SL_NAME));
        EXPECT_EQ(StringC(STRINGS[c.b].name), Model().GetStr(SV_R_SL_NAME));
        EXPECT_NEAR(line[0] + 0.05, Value(SV_CUR_DESIGN_H), 1e-6);
        EXPECT_NEAR(line[1], Value(SV_LAYER_HDIFF), 1e-6) << "a position above the layer is positive";
        EXPECT_NEAR(-line[1], Value(SV_XS_HDIFF), 1e-6);
        EXPECT_NEAR(-line[1] + 0.05, Value(SV_CUT_FILL), 1e-6);
        EXPECT_NEAR(line[3], Value(SV_XS_WIDTH), 1e-6);
        EXPECT_NEAR(c.offset - a[0], Value(SV_L_SL_OFFSET), 1e-6);
        EXPECT_NEAR(c.height - a[1], Value(SV_L_SL_HDIFF), 1e-6);
        EXPECT_NEAR(c.offset - b[0], Value(SV_R_SL_OFFSET), 1e-6);
        EXPECT_NEAR(c.height - b[1], Value(SV_R_SL_HDIFF), 1e-6);
        if (std::abs(a[1] - b[1]) > 1e-9) { // a level surface has no horizontal difference
            EXPECT_NEAR(-line[2], Value(SV_LAYER_OFFSET), 1e-6);
            EXPECT_NEAR(line[4], std::abs(Value(SV_SQUARE_OFFSET)), 1e-6);
        }
    }
}

TEST_F(LayerSetoutTest, BeyondTheOutermostStringlines)
{
    m_wizard->SetExpandEndSlope(false); // a new task expands; this one does not
    ASSERT_EQ(SR_OK, StandAt(60, 5, 100));
    // Off the layer: told as a failed cut, the values reset.
    ABL::MessageAnswersC::Push(2);
    EXPECT_EQ(LayerSetoutMethodC::PR_BEYOND_LAST, StandAt(60, 9, 100));
    EXPECT_FALSE(Model().GetDouble(SV_CUT_FILL).IsValid());
    long answer = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(answer)) << "the cut message took the answer";
    ABL::MessageAnswersC::Push(2);
    EXPECT_EQ(LayerSetoutMethodC::PR_BEFORE_FIRST, StandAt(61, -8, 100));
    ABL::MessageAnswersC::Clear();

    // Expanded: the outermost pair's line goes on.
    m_wizard->SetExpandEndSlope(true);
    const std::vector<std::vector<double>> expected = Peer("xslope 62 0 1 -9.5 97\nxslope 63 3 4 8.25 97.5\n");
    ASSERT_EQ(expected.size(), 2u);
    ASSERT_EQ(SR_OK, StandAt(62, -9.5, 97));
    EXPECT_EQ(LayerSetoutMethodC::PR_BEFORE_FIRST, m_method->GetEdgeState());
    EXPECT_NEAR(expected[0][0], Value(SV_CUR_DESIGN_H), 1e-6);
    EXPECT_NEAR(expected[0][1], Value(SV_LAYER_HDIFF), 1e-6);
    ASSERT_EQ(SR_OK, StandAt(63, 8.25, 97.5));
    EXPECT_EQ(LayerSetoutMethodC::PR_BEYOND_LAST, m_method->GetEdgeState());
    EXPECT_NEAR(expected[1][0], Value(SV_CUR_DESIGN_H), 1e-6);
    EXPECT_EQ(StringC(u"RT"), Model().GetStr(SV_R_SL_NAME));
    ASSERT_EQ(SR_OK, StandAt(64, 0.5, 101));
    EXPECT_EQ(0, m_method->GetEdgeState());
}

TEST_F(LayerSetoutTest, WithoutALayerNothingIsFixed)
{
    m_wizard->ClearLayerVector();
    EXPECT_FALSE(m_method->SetFixedModelData());
    EXPECT_EQ(SR_OBJECT_MISSING, m_method->CutLayer());
}

// A layer without a centreline has nothing to project the position on.
TEST_F(LayerSetoutTest, ALayerWithoutACentrelineIsMissing)
{
    m_wizard->AppendLayer(std::make_unique<LayerC>());
    ASSERT_TRUE(m_wizard->SetSelectedLayer(1));
    EXPECT_EQ(SR_OBJECT_MISSING, StandAt(40, 2, 100.5));
}

// The ratio of the pair is shown with the sense of the side of the road
// the user stands on, by the project's sign convention.
TEST_F(LayerSetoutTest, TheRatioTakesTheSenseOfTheSide)
{
    ProjectConfigModelC* project = GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG);
    ASSERT_NE(project, nullptr);
    struct CaseT {
        long mode;
        double offset;
        int a, b;
    } cases[] = {{0, 2, 2, 3}, {1, 2, 2, 3}, {1, -1, 1, 2}, {2, 2, 2, 3}, {2, -1, 1, 2}, {0, -1, 1, 2}};
    std::ostringstream queries;
    queries.precision(17);
    for (const CaseT& c : cases) {
        queries << "ratio 40 " << c.a << ' ' << c.b << ' ' << c.offset << ' ' << c.mode << '\n';
    }
    const std::vector<std::vector<double>> expected = Peer(queries.str());
    ASSERT_EQ(expected.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CaseT& c = cases[i];
        SCOPED_TRACE(testing::Message() << "convention " << c.mode << ", offset " << c.offset);
        project->SetGradeSignConvention(c.mode);
        ASSERT_EQ(SR_OK, StandAt(40, c.offset, 100.5));
        EXPECT_NEAR(expected[i][0], Model().GetGrade(SV_XS_RATIO).GetDbl(), 1e-9);
        EXPECT_NEAR(expected[i][0], Model().GetGrade(SV_SLOPE_RATIO).GetDbl(), 1e-9);
    }
}

} // namespace WymLayerSetoutTests
