// The determination run from the desktop: a classic 3D system keyed
// through the begin, type, parameter, pair and residual panels on two
// jobs of control points made with PROJ; parameters, deviations and
// residuals held against scipy's least_squares fit of the same full
// Helmert formula, grid residuals against PROJ's projection of that fit.
#include "DetJobFixture.h"

#include "DET_BeginPanel.h"
#include "DET_CheckResidPanel.h"
#include "DET_FixParamPanel.h"
#include "DET_MatchPntTablePanel.h"
#include "DET_ParameterPanel.h"

#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "CVT_TransformationControlPoint.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_CommonDbList.h"
#include "appframe/ABL_TextLine.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/tests/GoldenScreen.h"

#include <fstream>

namespace DetDeterminationTests {

using namespace DetTest;

struct FitT {
    double p[7] = {};
    double deviations[7] = {};
    std::vector<Vec3> residuals;
};

class DetDeterminationTest : public DetJobTest {
protected:
    DET::MatchPntTablePanelControllerC* Table() const
    {
        return dynamic_cast<DET::MatchPntTablePanelControllerC*>(App()->GetController(10));
    }
    DET::DetCrdSysModelC* Model() const { return App()->GetDetModel(); }
    // scipy's fit of the model's pairs as the jobs hold them.
    FitT ScipyFit(const std::vector<ControlPointT>& points, unsigned flags, int kind)
    {
        TestSupport::TempDir dir("det-fit");
        const std::filesystem::path input = dir.path() / "pairs.txt";
        {
            std::ofstream file(input);
            file.precision(17);
            file << flags << ' ' << kind << '\n';
            for (const ControlPointT& p : points) {
                const Vec3 s = m_proj.wgsCartesian(p.lat, p.lon, p.h);
                const Vec3 d = m_proj.localCartesian(p.grid);
                file << s[0] << ' ' << s[1] << ' ' << s[2] << ' ' << d[0] << ' ' << d[1] << ' ' << d[2] << '\n';
            }
        }
        const std::optional<std::string> out =
            peer({"/usr/bin/python3",
                  TestSupport::sourcePath("Applications/Common/csysapp/tests/determination_expected.py").string(),
                  input.string()});
        std::istringstream in(out.value_or(""));
        FitT fit;
        for (double& v : fit.p) {
            in >> v;
        }
        for (double& v : fit.deviations) {
            in >> v;
        }
        for (Vec3 v; in >> v[0] >> v[1] >> v[2];) {
            fit.residuals.push_back(v);
        }
        EXPECT_EQ(fit.residuals.size(), points.size()) << "python3 with scipy (python3-scipy) is needed: "
                                                       << out.value_or("");
        return fit;
    }
    void ExpectParametersOf(const FitT& fit)
    {
        const auto* p = dynamic_cast<const ODM::DbHelmert3dTrfParamC*>(
            Model()->GetTransformation()->GetTransformationParameters());
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->GetShiftdX(), fit.p[0], 2e-3);
        EXPECT_NEAR(p->GetShiftdY(), fit.p[1], 2e-3);
        EXPECT_NEAR(p->GetShiftdZ(), fit.p[2], 2e-3);
        // The library's iteration takes the rotations' partials on the
        // rotated point: its fixed point lies within a fraction of a
        // micrometre of the full formula's minimum over these baselines.
        EXPECT_NEAR(p->GetRotationX(), fit.p[3], 1e-9);
        EXPECT_NEAR(p->GetRotationY(), fit.p[4], 1e-9);
        EXPECT_NEAR(p->GetRotationZ(), fit.p[5], 1e-9);
        EXPECT_NEAR(p->GetScale(), fit.p[6], 2e-10);
        const double* deviations = Model()->GetParamStdDevs();
        ASSERT_NE(deviations, nullptr);
        for (int i = 0; i < 7; ++i) {
            EXPECT_NEAR(deviations[i], fit.deviations[i], 1e-3 * fit.deviations[i] + 1e-15) << "deviation " << i;
        }
        const std::vector<CVT::ControlPointPairC>& pairs = Model()->GetCtrlPntPairs();
        ASSERT_EQ(pairs.size(), fit.residuals.size());
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const SDI::CoordinatePointC r = pairs[i].GetDestinationResidual();
            EXPECT_NEAR(r.GetOrd1(), fit.residuals[i][0], 2e-4) << "pair " << i;
            EXPECT_NEAR(r.GetOrd2(), fit.residuals[i][1], 2e-4) << "pair " << i;
            EXPECT_NEAR(r.GetOrd3(), fit.residuals[i][2], 2e-4) << "pair " << i;
        }
    }
};

TEST_F(DetDeterminationTest, AClassicRunIsScipysFitAndTheGridResidualsPROJs)
{
    const std::vector<ControlPointT> points = MakePoints(6);
    Store(points);
    ASSERT_NO_FATAL_FAILURE(KeyToPairTable(u"Site"));
    Press({GUI::KEY_F6});
    ASSERT_EQ(Model()->GetCtrlPntPairs().size(), points.size()) << Screen().Dump();
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Point pairs: 6 used");
    Press({GUI::KEY_F6});
    EXPECT_EQ(Model()->GetCtrlPntPairs().size(), points.size()) << "a second match adds nothing";
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 11) << Screen().Dump();
    const FitT fit = ScipyFit(points, 0, 1);
    ExpectParametersOf(fit);

    // The residual check shows grid residuals: the WGS84 point through the
    // fitted system onto the grid, minus the stored grid point.
    const HelmertT fitted = {{fit.p[0], fit.p[1], fit.p[2]}, {fit.p[3], fit.p[4], fit.p[5]}, fit.p[6]};
    double maxima[3] = {};
    for (const ControlPointT& p : points) {
        const Vec3 g = m_proj.grid(fitted.apply(m_proj.wgsCartesian(p.lat, p.lon, p.h)));
        for (int k = 0; k < 3; ++k) {
            maxima[k] = std::max(maxima[k], std::fabs(g[k] - p.grid[k]));
        }
    }
    EXPECT_NEAR(Model()->GetMaxResidualOrd1(), maxima[0], 3e-4);
    EXPECT_NEAR(Model()->GetMaxResidualOrd2(), maxima[1], 3e-4);
    EXPECT_NEAR(Model()->GetMaxResidualHeight(), maxima[2], 3e-4);
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Residuals") << Screen().Dump();
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/csysapp/tests/data/classic_residuals.bmp.gz"),
        "det-classic-residuals");

    // F3: the parameters the run kept, F5 their deviations (distances in
    // the user's decimals, the toolkit's rule for distance lines).
    Press({GUI::KEY_F3});
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Results") << Screen().Dump();
    char shift[32];
    std::snprintf(shift, sizeof shift, "%.3f m", fit.p[0]);
    EXPECT_EQ(Shown("dX"), shift) << Screen().Dump();
    Press({GUI::KEY_F5});
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Standard deviations") << Screen().Dump();
    std::snprintf(shift, sizeof shift, "%.3f m", fit.deviations[0]);
    EXPECT_EQ(Shown("dX"), shift) << Screen().Dump();
    Press({GUI::KEY_F5});
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Results");
    Press({GUI::KEY_F1});
    EXPECT_EQ(Panel(), 11) << "back on the residual check";
}

// Fixed parameters (rotation X 0, scale 1, set on the fixed-parameters
// panel) are held against the same fit without their columns; a rotation
// about the centroid (model kind 2) against the fit about the centroid.
TEST_F(DetDeterminationTest, FixedParametersAndTheCentroidModel)
{
    const std::vector<ControlPointT> points = MakePoints(5, 11);
    Store(points);
    ASSERT_NO_FATAL_FAILURE(KeyToPairTable(u"Fixed"));
    Press({GUI::KEY_F6});
    Press({GUI::KEY_SHIFT, GUI::KEY_F5});
    auto* fix = dynamic_cast<DET::FixParamPanelControllerC*>(
        Table()->GetController(DET::MatchPntTablePanelControllerC::SUB_FIX_PARAMETERS));
    ASSERT_NE(fix, nullptr) << Screen().Dump();
    DET::Helmert3dLinesC& lines = fix->GetFixDialog()->GetLines();
    ABL::ShowValue(lines.Line(DET::Helmert3dLinesC::LINE_RX), 0);
    ABL::ShowValue(lines.Line(DET::Helmert3dLinesC::LINE_SCALE), 0);
    ABL::SelectChoice(lines.Line(DET::Helmert3dLinesC::LINE_MODEL_KIND), 2);
    Press({GUI::KEY_F1});
    ASSERT_EQ(Table()->GetActiveController(), nullptr) << Screen().Dump();
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 11) << Screen().Dump();
    ExpectParametersOf(ScipyFit(points, 8 | 64, 2));
    EXPECT_EQ(Model()->GetParamStdDevs()[3], 0.0) << "a fixed parameter has no deviation";
}

// Every pair unused: message 6108, nothing kept, the table stays.
TEST_F(DetDeterminationTest, ARunWithoutUsedPairsKeepsNothing)
{
    const std::vector<ControlPointT> points = MakePoints(4, 3);
    Store(points);
    ASSERT_NO_FATAL_FAILURE(KeyToPairTable(u"Unused"));
    Press({GUI::KEY_F6});
    ASSERT_EQ(Model()->GetCtrlPntPairs().size(), 4u);
    for (std::size_t i = 0; i < points.size(); ++i) {
        Press({GUI::KEY_F5}); // classic: position and height -> not used
        Press({GUI::KEY_CURSOR_UP}); // the match left the last pair selected
    }
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Point pairs: 0 used") << Screen().Dump();
    const std::size_t before = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{6108});
    EXPECT_EQ(Panel(), 10);
    EXPECT_EQ(Model()->GetParamStdDevs(), nullptr) << "no parameters kept";
    EXPECT_EQ(Model()->GetMaxResidualOrd1(), 0.0);
}

} // namespace DetDeterminationTests
