// The one-point localisation of one-step and two-step systems keyed from
// the desktop: the common point (panel 20), the rotation (21), the scale
// (22 with its grid and height scale sub-panels) and the coordinate system
// panel (23) that stores it. The stored system is held against a
// hand-written PROJ pipeline of its parameters, the height scale against
// mpmath, the grid scale against PROJ's point factors, the azimuth against
// PROJ's geodesic.
#include "DetJobFixture.h"
#include "GblInitMenuKeys.h"

#include "DET_AngleLines.h"
#include "DET_CommonPntPanel.h"
#include "DET_CompAzimuthPanel.h"
#include "DET_CrdSysPanel.h"
#include "DET_RotationPanel.h"
#include "DET_ScalePanel.h"
#include "DET_TrafoTypePanel.h"

#include "Api/ODM_DbControlPointPairSet.h"
#include "Api/ODM_DbGeoidModel.h"
#include "Api/ODM_DbTransaction.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "Api/ODM_DbTransformationSet.h"
#include "CVT_ActiveCoordSys.h"
#include "KillSweep.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_CommonDbList.h"
#include "appframe/ABL_CoordSysRecords.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_TextLine.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/tests/GoldenScreen.h"

#include <geodesic.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include <fstream>

namespace DetLocalisationTests {

using namespace DetTest;

constexpr double WGS84_A = 6378137;
constexpr double WGS84_F = 1 / 298.257223563;

// mpmath's R / (R + h) of each case (a, f, latitude, h).
std::vector<double> MpmathHeightScales(const std::vector<std::array<double, 4>>& cases)
{
    TestSupport::TempDir dir("det-height-scale");
    const std::filesystem::path input = dir.path() / "cases.txt";
    {
        std::ofstream file(input);
        file.precision(17);
        for (const auto& c : cases) {
            file << c[0] << ' ' << c[1] << ' ' << c[2] << ' ' << c[3] << '\n';
        }
    }
    const std::optional<std::string> out =
        peer({"/usr/bin/python3",
              TestSupport::sourcePath("Applications/Common/csysapp/tests/height_scale_expected.py").string(),
              input.string()});
    std::istringstream in(out.value_or(""));
    std::vector<double> scales;
    for (double v; in >> v;) {
        scales.push_back(v);
    }
    EXPECT_EQ(scales.size(), cases.size()) << "python3 with mpmath is needed: " << out.value_or("");
    return scales;
}

// PROJ's point factors of TM9 (Bessel) at a geodetic position.
PJ_FACTORS Tm9Factors(double lat, double lon)
{
    PJ* pj = proj_create(PJ_DEFAULT_CTX,
                         "+proj=tmerc +lat_0=0 +lon_0=9 +k=1 +x_0=500000 +y_0=0 +a=6377397.155 +rf=299.1528128");
    const PJ_FACTORS factors = proj_factors(pj, proj_coord(lon, lat, 0, 0));
    proj_destroy(pj);
    return factors;
}

// Bessel latitude and longitude of a TM9 grid position.
std::pair<double, double> Tm9Geodetic(const Vec3& grid)
{
    PJ* pj = proj_create(PJ_DEFAULT_CTX,
                         "+proj=tmerc +lat_0=0 +lon_0=9 +k=1 +x_0=500000 +y_0=0 +a=6377397.155 +rf=299.1528128");
    const PJ_COORD g = proj_trans(pj, PJ_INV, proj_coord(grid[1], grid[0], 0, 0));
    proj_destroy(pj);
    return {g.lp.phi, g.lp.lam};
}

SDI::PositionC LocalOf(double lat, double lon, double h)
{
    SDI::PositionC grid;
    CVT::ActiveCoordSysC().Convert2LocalGridPosition(ABL::TEST::measuredAt(lat, lon, h), grid);
    return grid;
}

// A choice made as a key makes it: the line tells its observers.
void Choose(GUI::ComboLineCtrlC* line, long value)
{
    ABL::SelectChoice(line, value);
    line->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, static_cast<unsigned long>(line->GetId()));
}

class DetLocalisationTest : public DetJobTest {
protected:
    // The common point "CP": WGS84 at 47.5 N 9.2 E, 1000 m; local grid
    // coordinates of its own.
    static constexpr double CP_LAT = 47.5 * DEG;
    static constexpr double CP_LON = 9.2 * DEG;
    static constexpr double CP_H = 1000;
    static constexpr Vec3 CP_LOCAL = {5262345.678, 516789.012, 951.234};

    void StoreCommonPoint(const Vec3& local = CP_LOCAL)
    {
        Store({{u"CP", CP_LAT, CP_LON, CP_H, local}});
    }
    // From the desktop to the common points panel of a new localisation of
    // the type (1 one-step, 2 two-step: datum "Datum", Bessel, TM9).
    void KeyToCommonPoint(const char16_t* name, long type)
    {
        ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
        auto* begin = dynamic_cast<DET::BeginPanelControllerC*>(App()->GetController(0));
        ASSERT_NE(begin, nullptr);
        ABL::ShowText(begin->GetDialog()->GetNameLine(), StringC(name));
        ABL::SelectChoice(begin->GetDialog()->GetProcedureLine(), 1);
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 1) << Screen().Dump();
        auto* typePanel = dynamic_cast<DET::TrafoTypePanelControllerC*>(App()->GetController(1));
        ABL::SelectChoice(typePanel->GetTypeDialog()->GetLine(DET::TrafoTypeDialogC::LINE_TYPE), type);
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 2) << Screen().Dump();
        if (type == 2) {
            auto* parameters = dynamic_cast<DET::ParameterPanelControllerC*>(App()->GetController(2));
            DET::ParameterDialogC* dialog = parameters->GetParameterDialog();
            ASSERT_TRUE(dialog->GetDatumLine()->SelectName(StringC(u"Datum"))) << Screen().Dump();
            ASSERT_TRUE(dialog->GetEllipsoidLine()->SelectName(StringC(u"Bessel")));
            ASSERT_TRUE(dialog->GetProjectionLine()->SelectName(StringC(u"TM9")));
        }
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 20) << Screen().Dump();
        auto* common = dynamic_cast<DET::CommonPntPanelControllerC*>(App()->GetController(20));
        ASSERT_NE(common, nullptr);
        ASSERT_TRUE(common->GetCommonPntDialog()->GetSourceList()->SelectedPoint(StringC(u"CP"), false));
        ASSERT_TRUE(common->GetCommonPntDialog()->GetDestinationList()->SelectedPoint(StringC(u"CP"), false));
    }
    // On the rotation panel: the entered rotation, F1.
    void EnterRotation(double radians)
    {
        auto* rotation = dynamic_cast<DET::DetRotationPanelControllerC*>(App()->GetController(21));
        ASSERT_NE(rotation, nullptr) << Screen().Dump();
        DET::DetRotationDialogC* dialog = rotation->GetRotationDialog();
        Choose(dialog->GetMethodLine(), DET::DetRotationDialogC::METHOD_ENTERED);
        DET::ShowLineValue(*dialog->GetRotationLine(), radians);
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 22) << Screen().Dump();
    }
    // From the desktop to panel 23 of a two-step localisation on the
    // common point `id`: no rotation, the scale entered. A system of that
    // name is updated (6123 answered yes).
    void KeyTwoStepToCrdSys(const char16_t* name, const char16_t* id, double scale, bool existing)
    {
        ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
        auto* begin = dynamic_cast<DET::BeginPanelControllerC*>(App()->GetController(0));
        ASSERT_NE(begin, nullptr);
        ABL::ShowText(begin->GetDialog()->GetNameLine(), StringC(name));
        ABL::SelectChoice(begin->GetDialog()->GetProcedureLine(), 1);
        if (existing) {
            ABL::MessageAnswersC::Push(4);
        }
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 1) << Screen().Dump();
        auto* typePanel = dynamic_cast<DET::TrafoTypePanelControllerC*>(App()->GetController(1));
        ABL::SelectChoice(typePanel->GetTypeDialog()->GetLine(DET::TrafoTypeDialogC::LINE_TYPE), 2);
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 2) << Screen().Dump();
        DET::ParameterDialogC* parameters =
            dynamic_cast<DET::ParameterPanelControllerC*>(App()->GetController(2))->GetParameterDialog();
        ASSERT_TRUE(parameters->GetDatumLine()->SelectName(StringC(u"Datum"))) << Screen().Dump();
        ASSERT_TRUE(parameters->GetEllipsoidLine()->SelectName(StringC(u"Bessel")));
        ASSERT_TRUE(parameters->GetProjectionLine()->SelectName(StringC(u"TM9")));
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 20) << Screen().Dump();
        DET::CommonPntDialogC* common =
            dynamic_cast<DET::CommonPntPanelControllerC*>(App()->GetController(20))->GetCommonPntDialog();
        ASSERT_TRUE(common->GetSourceList()->SelectedPoint(StringC(id), false));
        ASSERT_TRUE(common->GetDestinationList()->SelectedPoint(StringC(id), false));
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 21) << Screen().Dump();
        EnterRotation(0);
        DET::DetScale2StepDialogC* dialog =
            dynamic_cast<DET::DetScalePanelControllerC*>(App()->GetController(22))->GetScale2StepDialog();
        Choose(dialog->GetMethodLine(), DET::DetScale2StepDialogC::METHOD_ENTERED);
        DET::ShowLineValue(*dialog->GetScaleLine(), scale);
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 23) << Screen().Dump();
    }

    struct StoredPlaneT {
        bool found = false;
        int kind = -1;
        int distribution = -1;
        std::u16string projection;
        ODM::DbHelmert2dTrfParamC plane;
        double phi0 = 0, lambda0 = 0;
        unsigned long pairs = 0;
        // Both parts of the hybrid there.
        bool whole = false;
        // The names of the hybrid and of its location and height parts.
        std::vector<std::u16string> partNames;
        std::map<std::u16string, int> transformationNames;
    };
    // The system of that name as a fresh connection reads it.
    static StoredPlaneT ReadBack(const char16_t* name)
    {
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        StoredPlaneT stored;
        ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const ODM::DbTransformationSetRefC set = ABL::FindRecordByName<ODM::DbTransformationSetKindT>(systems, name);
        if (set.IsNull()) {
            return stored;
        }
        stored.found = true;
        stored.kind = static_cast<int>(set->GetKind());
        stored.distribution = static_cast<int>(set->GetResidualDistributionKind());
        if (!set->GetProjection().IsNull()) {
            stored.projection = set->GetProjection()->GetName();
            if (const auto* tm = dynamic_cast<const ODM::DbTransverseMercatorPrjParamC*>(
                    set->GetProjection()->GetProjectionParameters())) {
                stored.phi0 = tm->GetPhi0();
                stored.lambda0 = tm->GetLambda0();
            }
        }
        stored.transformationNames = TransformationNames(systems);
        const ODM::DbTransformationRefC hybrid = set->GetProjectedTransformation();
        if (!hybrid.IsNull()) {
            stored.pairs = hybrid->GetControlPointPairSet()->Cardinality();
            stored.partNames.emplace_back(hybrid->GetName());
            if (const auto* parts = dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(hybrid->GetTransformationParameters())) {
                const ODM::DbTransformationRefC location = parts->GetLocationTransformation();
                stored.whole = !location.IsNull() && location.Ptr() != nullptr &&
                               !parts->GetHeightTransformation().IsNull() &&
                               parts->GetHeightTransformation().Ptr() != nullptr;
                if (stored.whole) {
                    stored.partNames.emplace_back(location->GetName());
                    stored.partNames.emplace_back(parts->GetHeightTransformation()->GetName());
                }
                if (!location.IsNull()) {
                    if (const auto* p =
                            dynamic_cast<const ODM::DbHelmert2dTrfParamC*>(location->GetTransformationParameters())) {
                        stored.plane = *p;
                    }
                }
            }
        }
        return stored;
    }
};

// R / (R + h): mpmath's at 45 degrees and 1000 m (the 0.99984323810 of the
// WGS84 ellipsoid), exactly 1 at the ellipsoid, and on Bessel.
TEST_F(DetLocalisationTest, TheHeightScaleIsMpmaths)
{
    const std::vector<std::array<double, 4>> cases = {{WGS84_A, WGS84_F, 45 * DEG, 1000},
                                                      {BESSEL_A, 1 / BESSEL_RF, 47.5 * DEG, 2500},
                                                      {WGS84_A, WGS84_F, -12 * DEG, -40}};
    const std::vector<double> expected = MpmathHeightScales(cases);
    ASSERT_EQ(expected.size(), cases.size());
    EXPECT_NEAR(expected[0], 0.99984323810, 5e-12) << "mpmath's own check of the case";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_NEAR(DET::HeightScale(cases[i][0], cases[i][1], cases[i][2], cases[i][3]), expected[i], 1e-15) << i;
    }
    EXPECT_EQ(DET::HeightScale(WGS84_A, WGS84_F, 0.3, 0), 1.0);
    EXPECT_EQ(DET::HeightScale(BESSEL_A, 1 / BESSEL_RF, 1.2, 0), 1.0);
}

// One-step, keyed from the desktop: the common point turned into WGS84
// cartesian and local grid, an entered rotation, the scale R / (R + h) at
// the common point (mpmath), the plain panel showing the determined plane
// part, stored as 2 - s. The stored system is PROJ's tmerc at the point
// followed by the 2D Helmert written out; the common point lands on its
// local coordinates; a ground distance of 1 km at 1000 m is kept.
TEST_F(DetLocalisationTest, AOneStepLocalisationKeepsTheCommonPointAndGroundDistances)
{
    StoreCommonPoint();
    ASSERT_NO_FATAL_FAILURE(KeyToCommonPoint(u"Loc1", 1));
    // F5 measures on the list of the receiver's side, the WGS84 one.
    EXPECT_NE(Screen().Dump().find("keys: CONT||||MEAS|"), std::string::npos) << Screen().Dump();
    Press({GUI::KEY_CURSOR_DOWN});
    EXPECT_NE(Screen().Dump().find("keys: CONT|||||"), std::string::npos) << Screen().Dump();
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 21) << Screen().Dump();
    DET::DetCrdSysModelC* model = App()->GetDetModel();
    ASSERT_EQ(model->GetCtrlPntPairs().size(), 1u);
    const CVT::ControlPointPairC& pair = model->GetCtrlPntPairs().front();
    const Vec3 cartesian = m_proj.wgsCartesian(CP_LAT, CP_LON, CP_H);
    EXPECT_EQ(static_cast<int>(pair.GetSourcePoint().GetCoordinateReferenceSystem().GetSystemKind()), 1);
    EXPECT_NEAR(pair.GetSourcePoint().GetCoordinatePoint().GetOrd1(), cartesian[0], 1e-4);
    EXPECT_NEAR(pair.GetSourcePoint().GetCoordinatePoint().GetOrd3(), cartesian[2], 1e-4);
    EXPECT_EQ(model->GetRefPointId(), StringC(u"CP"));
    EXPECT_EQ(model->GetAzimuthFromPointId(), StringC(u"CP"));

    constexpr double ROTATION = 0.00001;
    EnterRotation(ROTATION);
    auto* scalePanel = dynamic_cast<DET::DetScalePanelControllerC*>(App()->GetController(22));
    ASSERT_NE(scalePanel, nullptr);
    DET::DetScale1StepDialogC* scaleDialog = scalePanel->GetScale1StepDialog();
    ASSERT_NE(scaleDialog, nullptr);
    Choose(scaleDialog->GetMethodLine(), 0); // at a WGS84 point
    ASSERT_NE(scaleDialog->GetPointList(), nullptr);
    // F5 measures while the point list has the focus, on no other line.
    (void)scaleDialog->SetFocusCtrl(scaleDialog->GetMethodLine());
    Press({GUI::KEY_CURSOR_DOWN});
    ASSERT_EQ(scaleDialog->GetFocusCtrl(), scaleDialog->GetPointList()) << Screen().Dump();
    EXPECT_NE(Screen().Dump().find("keys: CONT|||VALUE|MEAS|"), std::string::npos) << Screen().Dump();
    Press({GUI::KEY_CURSOR_UP});
    EXPECT_NE(Screen().Dump().find("keys: CONT|||VALUE||"), std::string::npos) << Screen().Dump();
    ASSERT_TRUE(scaleDialog->GetPointList()->SelectedPoint(StringC(u"CP"), false));
    scaleDialog->GetPointList()->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED,
                                                      DET::PointScaleDialogC::CTRL_POINT);
    const std::vector<double> expected = MpmathHeightScales({{WGS84_A, WGS84_F, CP_LAT, CP_H}});
    ASSERT_EQ(expected.size(), 1u);
    ASSERT_TRUE(scaleDialog->GetShownScale().has_value()) << Screen().Dump();
    EXPECT_NEAR(*scaleDialog->GetShownScale(), expected[0], 1e-12);
    const double s = scaleDialog->GetScaleValue();

    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 23) << Screen().Dump();
    auto* crdSys = dynamic_cast<DET::CrdSysPanelControllerC*>(App()->GetController(23));
    ASSERT_NE(crdSys, nullptr);
    DET::CrdSystemDialogC* plain = crdSys->GetPlainDialog();
    ASSERT_NE(plain, nullptr) << "the plain form for a one-step system";
    using LineT = DET::CrdSystemDialogC::LineT;
    EXPECT_NEAR(ABL::ValueOf(plain->GetLine(LineT::LINE_ROTATION)), 2.0626480624709636, 1e-12) << "arc seconds";
    EXPECT_NEAR(ABL::ValueOf(plain->GetLine(LineT::LINE_SCALE)), s - 1, 1e-15) << "the deviation from 1";
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/csysapp/tests/data/localisation_plane_part.bmp.gz"),
        "det-localisation-plane-part");
    Press({GUI::KEY_F4});
    EXPECT_EQ(plain->GetScaleDisplayMode(), 1);
    EXPECT_NEAR(ABL::ValueOf(plain->GetLine(LineT::LINE_SCALE)), s, 1e-15) << "the factor";
    // The plane part puts the common point's grid (0, 0 at the point) on
    // its local coordinates.
    EXPECT_NEAR(ABL::ValueOf(plain->GetLine(LineT::LINE_SHIFT_X)) +
                    ABL::ValueOf(plain->GetLine(LineT::LINE_ORIGIN_X)), CP_LOCAL[0], 1e-3);

    Press({GUI::KEY_F1});
    ASSERT_EQ(App(), nullptr) << Screen().Dump();
    const StoredPlaneT stored = ReadBack(u"Loc1");
    ASSERT_TRUE(stored.found);
    EXPECT_EQ(stored.kind, 3) << "one-step, stored in the converter's numbers";
    EXPECT_EQ(stored.distribution, 0) << "a localisation distributes no residuals";
    EXPECT_EQ(stored.projection, u"Loc1~Map");
    EXPECT_EQ(stored.pairs, 1u);
    EXPECT_EQ(stored.plane.GetScale(), 1 - (s - 1)) << "stored as 2 - s";
    EXPECT_EQ(stored.plane.GetRotation(), ROTATION) << "as entered";
    EXPECT_NEAR(stored.phi0, CP_LAT, 1e-12);
    EXPECT_NEAR(stored.lambda0, CP_LON, 1e-12);

    const SDI::PositionC cp = LocalOf(CP_LAT, CP_LON, CP_H);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(cp.GetCoords().GetOrd1() * (k == 0) + cp.GetCoords().GetOrd2() * (k == 1) +
                        cp.GetCoords().GetOrd3() * (k == 2),
                    CP_LOCAL[k], 1e-4)
            << "the common point, ordinate " << k;
    }
    // Points round it as the pipeline: tmerc at the stored origin, the
    // stored 2D Helmert.
    for (const auto& [dLat, dLon] : {std::pair{0.004, -0.006}, {-0.007, 0.003}, {0.01, 0.01}}) {
        const double lat = CP_LAT + dLat * DEG;
        const double lon = CP_LON + dLon * DEG;
        const Vec3 expectedGrid = Plane(stored.plane, TmGrid(stored.phi0, stored.lambda0, lat, lon));
        const SDI::PositionC local = LocalOf(lat, lon, CP_H);
        EXPECT_NEAR(local.GetCoords().GetOrd1(), expectedGrid[0], 1e-3);
        EXPECT_NEAR(local.GetCoords().GetOrd2(), expectedGrid[1], 1e-3);
    }
    // Ground distance: Q 1 km from the common point (PROJ's geodesic), both
    // at 1000 m; their chord is the distance on the ground.
    geod_geodesic g;
    geod_init(&g, WGS84_A, WGS84_F);
    double qLat = 0, qLon = 0;
    geod_direct(&g, CP_LAT / DEG, CP_LON / DEG, 37, 1000, &qLat, &qLon, nullptr);
    const Vec3 a = m_proj.wgsCartesian(CP_LAT, CP_LON, CP_H);
    const Vec3 b = m_proj.wgsCartesian(qLat * DEG, qLon * DEG, CP_H);
    const double ground = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    const SDI::PositionC q = LocalOf(qLat * DEG, qLon * DEG, CP_H);
    const double kept =
        std::hypot(q.GetCoords().GetOrd1() - cp.GetCoords().GetOrd1(), q.GetCoords().GetOrd2() - cp.GetCoords().GetOrd2());
    EXPECT_NEAR(kept, ground, 1e-3) << "the ground distance through the stored system";
    EXPECT_GT(std::fabs(kept / stored.plane.GetScale() * s - ground), 0.3) << "with s itself it would be 31 cm off";
}

// Two-step, keyed from the desktop: no rotation; the scale composed on the
// grid scale sub-panel (TM9's point scale factor at the common point's
// local point, PROJ's) and the height scale sub-panel (R / (R + h) on
// Bessel at that point, mpmath); F1 refuses the scale until both are
// given. Stored as 2 - (grid x height); the common point lands on its
// local coordinates.
TEST_F(DetLocalisationTest, ATwoStepLocalisationComposesGridAndHeightScale)
{
    StoreDatum();
    // The local point: the common point through the datum onto TM9, moved.
    const Vec3 onTm9 = m_proj.grid(TRUE_HELMERT.apply(m_proj.wgsCartesian(CP_LAT, CP_LON, CP_H)));
    const Vec3 local = {onTm9[0] + 3.21, onTm9[1] - 1.234, onTm9[2] - 47.6};
    StoreCommonPoint(local);
    ASSERT_NO_FATAL_FAILURE(KeyToCommonPoint(u"Loc2", 2));
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 21) << Screen().Dump();
    auto* rotation = dynamic_cast<DET::DetRotationPanelControllerC*>(App()->GetController(21));
    Choose(rotation->GetRotationDialog()->GetMethodLine(), DET::DetRotationDialogC::METHOD_NONE);
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 22) << Screen().Dump();
    auto* scalePanel = dynamic_cast<DET::DetScalePanelControllerC*>(App()->GetController(22));
    ASSERT_NE(scalePanel, nullptr);
    DET::DetScale2StepDialogC* dialog = scalePanel->GetScale2StepDialog();
    ASSERT_NE(dialog, nullptr) << "the two-step form";
    Choose(dialog->GetMethodLine(), DET::DetScale2StepDialogC::METHOD_COMPOSED);

    std::size_t from = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(from), std::vector<unsigned long>{6127}) << "neither scale given";
    EXPECT_EQ(Panel(), 22);

    Press({GUI::KEY_F2});
    auto* grid = dynamic_cast<DET::DetGridScale2StepControllerC*>(scalePanel->GetController(1));
    ASSERT_NE(grid, nullptr) << Screen().Dump();
    DET::PointScaleDialogC* gridDialog = grid->GetScaleDialog();
    Choose(gridDialog->GetMethodLine(), 0);
    ASSERT_NE(gridDialog->GetPointList(), nullptr);
    EXPECT_EQ(gridDialog->GetPointList()->GetSelectedPointStr(false), StringC(u"CP")) << "the common point first";
    const auto [lat, lon] = Tm9Geodetic(local);
    const double gridScale = Tm9Factors(lat, lon).meridional_scale;
    ASSERT_TRUE(gridDialog->GetShownScale().has_value()) << Screen().Dump();
    EXPECT_NEAR(*gridDialog->GetShownScale(), gridScale, 1e-11) << "PROJ's point scale factor";
    Press({GUI::KEY_F1});
    ASSERT_EQ(scalePanel->GetController(1), nullptr);
    EXPECT_TRUE(scalePanel->GetScaleRecord()->gridScaleGiven);

    from = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(from), std::vector<unsigned long>{6126}) << "the height scale missing";

    Press({GUI::KEY_F3});
    auto* height = dynamic_cast<DET::DetHeightScale2StepControllerC*>(scalePanel->GetController(2));
    ASSERT_NE(height, nullptr) << Screen().Dump();
    DET::PointScaleDialogC* heightDialog = height->GetScaleDialog();
    Choose(heightDialog->GetMethodLine(), 0);
    ASSERT_TRUE(heightDialog->GetPointList()->SelectedPoint(StringC(u"CP"), false));
    heightDialog->GetPointList()->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED,
                                                       DET::PointScaleDialogC::CTRL_POINT);
    const std::vector<double> expected = MpmathHeightScales({{BESSEL_A, 1 / BESSEL_RF, lat, local[2]}});
    ASSERT_EQ(expected.size(), 1u);
    ASSERT_TRUE(heightDialog->GetShownScale().has_value()) << Screen().Dump();
    EXPECT_NEAR(*heightDialog->GetShownScale(), expected[0], 1e-12) << "mpmath's R / (R + h) on Bessel";
    Press({GUI::KEY_F1});
    ASSERT_EQ(scalePanel->GetController(2), nullptr);
    const double combined = scalePanel->GetScaleRecord()->gridScale * scalePanel->GetScaleRecord()->heightScale;
    ASSERT_TRUE(DET::ScaleOf(*dialog->GetScaleLine(), dialog->IsFactorForm()).has_value()) << Screen().Dump();
    EXPECT_NEAR(*DET::ScaleOf(*dialog->GetScaleLine(), true), gridScale * expected[0], 2e-11);

    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 23) << Screen().Dump();
    Press({GUI::KEY_F1});
    ASSERT_EQ(App(), nullptr) << Screen().Dump();
    const StoredPlaneT stored = ReadBack(u"Loc2");
    ASSERT_TRUE(stored.found);
    EXPECT_EQ(stored.kind, 4) << "two-step, stored in the converter's numbers";
    EXPECT_EQ(stored.projection, u"TM9");
    EXPECT_EQ(stored.pairs, 1u);
    EXPECT_EQ(stored.plane.GetRotation(), 0);
    EXPECT_EQ(stored.plane.GetScale(), 1 - (combined - 1));
    const SDI::PositionC cp = LocalOf(CP_LAT, CP_LON, CP_H);
    EXPECT_NEAR(cp.GetCoords().GetOrd1(), local[0], 1e-4);
    EXPECT_NEAR(cp.GetCoords().GetOrd2(), local[1], 1e-4);
    EXPECT_NEAR(cp.GetCoords().GetOrd3(), local[2], 1e-4);
    // Points round it as the pipeline: the datum's Helmert, Bessel, TM9
    // (PROJ), the stored 2D Helmert.
    for (const auto& [dLat, dLon] : {std::pair{0.006, 0.002}, {-0.004, -0.009}}) {
        const double pLat = CP_LAT + dLat * DEG;
        const double pLon = CP_LON + dLon * DEG;
        const Vec3 expectedGrid = Plane(stored.plane, m_proj.grid(TRUE_HELMERT.apply(m_proj.wgsCartesian(pLat, pLon, 600))));
        const SDI::PositionC converted = LocalOf(pLat, pLon, 600);
        EXPECT_NEAR(converted.GetCoords().GetOrd1(), expectedGrid[0], 1e-3);
        EXPECT_NEAR(converted.GetCoords().GetOrd2(), expectedGrid[1], 1e-3);
    }
}

// Entered scales compose as they are (0.9996 x 0.99984 = 0.999440064), the
// entered scale and the composed one each survive a change of method.
TEST_F(DetLocalisationTest, EnteredScalesComposeAndSurviveAChangeOfMethod)
{
    StoreDatum();
    StoreCommonPoint(m_proj.grid(TRUE_HELMERT.apply(m_proj.wgsCartesian(CP_LAT, CP_LON, CP_H))));
    ASSERT_NO_FATAL_FAILURE(KeyToCommonPoint(u"Loc3", 2));
    Press({GUI::KEY_F1});
    EnterRotation(0);
    auto* scalePanel = dynamic_cast<DET::DetScalePanelControllerC*>(App()->GetController(22));
    DET::DetScale2StepDialogC* dialog = scalePanel->GetScale2StepDialog();
    Choose(dialog->GetMethodLine(), DET::DetScale2StepDialogC::METHOD_COMPOSED);
    Press({GUI::KEY_F2});
    DET::PointScaleDialogC* grid = dynamic_cast<DET::DetGridScale2StepControllerC*>(scalePanel->GetController(1))->GetScaleDialog();
    Choose(grid->GetMethodLine(), 1);
    DET::ShowLineValue(*grid->GetScaleLine(), 0.9996);
    Press({GUI::KEY_F1});
    Press({GUI::KEY_F3});
    DET::PointScaleDialogC* height =
        dynamic_cast<DET::DetHeightScale2StepControllerC*>(scalePanel->GetController(2))->GetScaleDialog();
    Choose(height->GetMethodLine(), 2);
    DET::ShowLineValue(*height->GetScaleLine(), 0.99984);
    Press({GUI::KEY_F1});
    ASSERT_TRUE(DET::ScaleOf(*dialog->GetScaleLine(), true).has_value()) << Screen().Dump();
    EXPECT_NEAR(*DET::ScaleOf(*dialog->GetScaleLine(), true), 0.999440064, 1e-15);

    Choose(dialog->GetMethodLine(), DET::DetScale2StepDialogC::METHOD_ENTERED);
    DET::ShowLineValue(*dialog->GetScaleLine(), 1.00002);
    Choose(dialog->GetMethodLine(), DET::DetScale2StepDialogC::METHOD_COMPOSED);
    EXPECT_NEAR(*DET::ScaleOf(*dialog->GetScaleLine(), true), 0.999440064, 1e-15) << "the composed scale kept";
    Choose(dialog->GetMethodLine(), DET::DetScale2StepDialogC::METHOD_ENTERED);
    EXPECT_NEAR(*DET::ScaleOf(*dialog->GetScaleLine(), true), 1.00002, 1e-15) << "the entered scale kept";
    Press({GUI::KEY_F4});
    EXPECT_NEAR(DET::LineValue(*dialog->GetScaleLine()).value_or(0), 0.00002, 1e-15) << "the deviation form";
    Press({GUI::KEY_F4});
    EXPECT_NEAR(DET::LineValue(*dialog->GetScaleLine()).value_or(0), 1.00002, 1e-15) << "back: the same value";

    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 23) << Screen().Dump();
    auto* plain = dynamic_cast<DET::CrdSysPanelControllerC*>(App()->GetController(23))->GetPlainDialog();
    EXPECT_NEAR(ABL::ValueOf(plain->GetLine(DET::CrdSystemDialogC::LINE_SCALE)), 0.00002, 1e-15);
    Press({GUI::KEY_F1});
    ASSERT_EQ(App(), nullptr) << Screen().Dump();
    EXPECT_NEAR(ReadBack(u"Loc3").plane.GetScale(), 0.99998, 1e-15) << "1.00002 stored as 0.99998";
}

// A store that fails (refused inside an active transaction) and F1 again
// store 2 - s once: the replacement is not made twice. Back to the scale
// panel the determined scale is shown again.
TEST_F(DetLocalisationTest, TheScaleIsReplacedOncePerDeterminedScale)
{
    StoreCommonPoint();
    ASSERT_NO_FATAL_FAILURE(KeyToCommonPoint(u"Loc4", 1));
    Press({GUI::KEY_F1});
    EnterRotation(0);
    auto* scalePanel = dynamic_cast<DET::DetScalePanelControllerC*>(App()->GetController(22));
    DET::DetScale1StepDialogC* scaleDialog = scalePanel->GetScale1StepDialog();
    Choose(scaleDialog->GetMethodLine(), 2); // entered
    DET::ShowLineValue(*scaleDialog->GetScaleLine(), 0.99990);
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 23) << Screen().Dump();
    {
        ABL::TransactionManagerC held; // the store refuses inside it
        held.Begin(false, true);
        const std::size_t from = LogSize();
        Press({GUI::KEY_F1});
        EXPECT_EQ(Panel(), 23) << "refused";
        EXPECT_EQ(MessagesSince(from), std::vector<unsigned long>{9997});
        held.Commit();
    }
    Press({GUI::KEY_ESC});
    ASSERT_EQ(Panel(), 22) << Screen().Dump();
    scaleDialog = dynamic_cast<DET::DetScalePanelControllerC*>(App()->GetController(22))->GetScale1StepDialog();
    ASSERT_TRUE(scaleDialog->GetShownScale().has_value()) << Screen().Dump();
    EXPECT_NEAR(*scaleDialog->GetShownScale(), 0.9999, 1e-15) << "the scale entered, not 2 - s";
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 23) << Screen().Dump();
    Press({GUI::KEY_F1});
    ASSERT_EQ(App(), nullptr) << Screen().Dump();
    EXPECT_NEAR(ReadBack(u"Loc4").plane.GetScale(), 1.0001, 1e-15) << "2 - s, once";
}

// Azimuths: the rotation is the known azimuth minus PROJ's geodesic
// azimuth between two WGS84 points, not reduced to any range; the
// meridian convergence of a stored system (combo line 70) at a WGS84
// point, negated, is PROJ's on TM9 at the point's local position.
TEST_F(DetLocalisationTest, RotationsFromAzimuthsAndFromAStoredSystemsConvergence)
{
    StoreDatum();
    geod_geodesic g;
    geod_init(&g, WGS84_A, WGS84_F);
    double qLat = 0, qLon = 0;
    geod_direct(&g, CP_LAT / DEG, CP_LON / DEG, 200, 1500, &qLat, &qLon, nullptr);
    Store({{u"CP", CP_LAT, CP_LON, CP_H, CP_LOCAL}, {u"Q", qLat * DEG, qLon * DEG, CP_H, CP_LOCAL}});
    {
        // "Old": a stored classic system on the datum, Bessel and TM9.
        ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbTransformationSetC set(ODM::DbTransformationSetC::KindT(2), u"Old", 0,
                                      ODM::DbTransformationSetC::GeodeticDatumKindT(1), 0.0,
                                      ODM::DbTransformationSetC::ResidualDistributionKindT(0));
        ODM::DbTransformationSetC* made = ODM::DbTransformationSetC::CreateTransformationSet(systems, &set);
        made->SetReferenceEllipsoid(ABL::FindRecordByName<ODM::DbEllipsoidKindT>(systems, u"Bessel"));
        made->SetProjection(ABL::FindRecordByName<ODM::DbProjectionKindT>(systems, u"TM9"));
        made->SetDatumTransformation(ABL::FindRecordByName<ODM::DbTransformationKindT>(systems, u"Datum"));
        transaction.Commit();
    }
    ASSERT_NO_FATAL_FAILURE(KeyToCommonPoint(u"Loc5", 1));
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 21) << Screen().Dump();
    DET::DetRotationDialogC* dialog =
        dynamic_cast<DET::DetRotationPanelControllerC*>(App()->GetController(21))->GetRotationDialog();

    Choose(dialog->GetMethodLine(), DET::DetRotationDialogC::METHOD_AZIMUTHS);
    ASSERT_NE(dialog->GetFromList(), nullptr);
    EXPECT_EQ(dialog->GetFromList()->GetSelectedPointStr(false), StringC(u"CP")) << "the common point first";
    ASSERT_TRUE(dialog->GetToList()->SelectedPoint(StringC(u"Q"), false));
    DET::ShowLineValue(*dialog->GetKnownAzimuthLine(), 0.1);
    dialog->GetToList()->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, DET::DetRotationDialogC::CTRL_TO);
    double azi1 = 0, azi2 = 0, s12 = 0;
    geod_inverse(&g, CP_LAT / DEG, CP_LON / DEG, qLat, qLon, &s12, &azi1, &azi2);
    const double azimuth = (azi1 < 0 ? azi1 + 360 : azi1) * DEG;
    ASSERT_TRUE(DET::LineValue(*dialog->GetComputedAzimuthLine()).has_value()) << Screen().Dump();
    EXPECT_NEAR(*DET::LineValue(*dialog->GetComputedAzimuthLine()), azimuth, 1e-9) << "PROJ's geodesic azimuth";
    ASSERT_TRUE(DET::LineValue(*dialog->GetRotationLine()).has_value());
    EXPECT_NEAR(*DET::LineValue(*dialog->GetRotationLine()), 0.1 - azimuth, 1e-9) << "not reduced";
    EXPECT_LT(*DET::LineValue(*dialog->GetRotationLine()), -3.2);
    GUI::PresentationLoopC::ProcessPending(); // the screen drawn anew
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/csysapp/tests/data/localisation_rotation_azimuths.bmp.gz"),
        "det-localisation-rotation-azimuths");

    Choose(dialog->GetMethodLine(), DET::DetRotationDialogC::METHOD_CONVERGENCE);
    ASSERT_NE(dialog->GetCrdSysLine(), nullptr) << "combo line 70";
    EXPECT_FALSE(DET::LineValue(*dialog->GetRotationLine()).has_value()) << "no system chosen: no rotation";
    std::size_t from = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(from), std::vector<unsigned long>{6118}) << "an empty rotation is refused";
    ASSERT_EQ(Panel(), 21);
    ASSERT_TRUE(dialog->GetCrdSysLine()->SelectName(StringC(u"Old"))) << Screen().Dump();
    dialog->GetCrdSysLine()->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED,
                                                  DET::DetRotationDialogC::CTRL_CRD_SYS);
    const Vec3 onBessel = TRUE_HELMERT.apply(m_proj.wgsCartesian(CP_LAT, CP_LON, CP_H));
    const auto [lat, lon] = Tm9Geodetic(m_proj.grid(onBessel));
    const double convergence = Tm9Factors(lat, lon).meridian_convergence;
    ASSERT_TRUE(DET::LineValue(*dialog->GetRotationLine()).has_value()) << Screen().Dump();
    EXPECT_NEAR(std::fabs(*DET::LineValue(*dialog->GetRotationLine())), std::fabs(convergence), 1e-9);
    EXPECT_LT(*DET::LineValue(*dialog->GetRotationLine()), 0) << "east of the central meridian: minus the convergence";

    Choose(dialog->GetMethodLine(), DET::DetRotationDialogC::METHOD_AZIMUTHS);
    EXPECT_EQ(dialog->GetToList()->GetSelectedPointStr(false), StringC(u"Q")) << "the point ids kept";
    EXPECT_NEAR(DET::LineValue(*dialog->GetKnownAzimuthLine()).value_or(0), 0.1, 1e-12) << "the known azimuth kept";
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 22) << Screen().Dump();
    EXPECT_NEAR(App()->GetDetModel()->GetPlaneParameters()->GetRotation(), 0.1 - azimuth, 1e-9);
}

// A stored system whose geoid file is on no drive cannot convert the
// point: the rotation stays empty and the box tells why.
TEST_F(DetLocalisationTest, AConvergenceThatCannotBeComputedTellsWhy)
{
    StoreDatum();
    Store({{u"CP", CP_LAT, CP_LON, CP_H, CP_LOCAL}});
    {
        ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbTransformationSetC set(ODM::DbTransformationSetC::KindT(2), u"Lost", 0,
                                      ODM::DbTransformationSetC::GeodeticDatumKindT(1), 0.0,
                                      ODM::DbTransformationSetC::ResidualDistributionKindT(0));
        ODM::DbTransformationSetC* made = ODM::DbTransformationSetC::CreateTransformationSet(systems, &set);
        made->SetReferenceEllipsoid(ABL::FindRecordByName<ODM::DbEllipsoidKindT>(systems, u"Bessel"));
        made->SetProjection(ABL::FindRecordByName<ODM::DbProjectionKindT>(systems, u"TM9"));
        made->SetDatumTransformation(ABL::FindRecordByName<ODM::DbTransformationKindT>(systems, u"Datum"));
        ODM::DbGeoidModelC geoid(u"Gone", "gone.gem", ODM::DbGeoidModelC::CoordSystemKindT{2},
                                 ODM::DbGeoidModelC::GeodeticDatumKindT{1}, 0.0);
        made->SetGeoidModel(ODM::DbGeoidModelRefC(ODM::DbGeoidModelC::CreateGeoidModel(systems, &geoid)));
        transaction.Commit();
    }
    ASSERT_NO_FATAL_FAILURE(KeyToCommonPoint(u"Loc5", 1));
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 21) << Screen().Dump();
    DET::DetRotationDialogC* dialog =
        dynamic_cast<DET::DetRotationPanelControllerC*>(App()->GetController(21))->GetRotationDialog();
    Choose(dialog->GetMethodLine(), DET::DetRotationDialogC::METHOD_CONVERGENCE);
    ASSERT_TRUE(dialog->GetCrdSysLine()->SelectName(StringC(u"Lost"))) << Screen().Dump();
    const std::size_t from = LogSize();
    dialog->GetCrdSysLine()->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED,
                                                  DET::DetRotationDialogC::CTRL_CRD_SYS);
    EXPECT_FALSE(DET::LineValue(*dialog->GetRotationLine()).has_value());
    const std::vector<unsigned long> shown = MessagesSince(from);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], 9997u) << "the conversion library's error box";
}

// A two-step system localised again under its name and stored: one
// hybrid with its two parts, the new pair only. Each write of that store
// failing in turn (an I/O error, a full disk): the database holds the old
// system or the new one, whole with its parts under their own names, and a
// store that failed leaves the old one somewhere; where F1 again stores,
// the new one with its scale 2 - s (replaced once). Killed before each of
// its file calls: old or new, whole, and new once F1 returned.
TEST_F(DetLocalisationTest, ATwoStepSystemStoredAgainIsWholeWhereverAWriteFailsOrItIsKilled)
{
    constexpr std::int32_t kStored = PanelStoreSweepT::kStored;
    constexpr std::int32_t kStoredAgain = PanelStoreSweepT::kStoredAgain;
    StoreDatum();
    const Vec3 onTm9 = m_proj.grid(TRUE_HELMERT.apply(m_proj.wgsCartesian(CP_LAT, CP_LON, CP_H)));
    Store({{u"CP", CP_LAT, CP_LON, CP_H, {onTm9[0] + 10, onTm9[1] - 20, onTm9[2]}},
           {u"CQ", CP_LAT, CP_LON, CP_H, {onTm9[0] - 30, onTm9[1] + 40, onTm9[2]}}});
    ASSERT_NO_FATAL_FAILURE(KeyTwoStepToCrdSys(u"Loc6", u"CP", 0.9999, false));
    const double oldShift = App()->GetDetModel()->GetPlaneParameters()->GetShiftdX();
    Press({GUI::KEY_F1});
    ASSERT_EQ(App(), nullptr) << Screen().Dump();
    ASSERT_NO_FATAL_FAILURE(KeyTwoStepToCrdSys(u"Loc6", u"CQ", 1.0002, true));
    const std::map<std::u16string, int> tidy = {{u"Datum", 1}, {u"Loc6", 1}, {u"Loc6~1d", 1}, {u"Loc6~2d", 1}};
    // The system's parts under their names, each name held once.
    const auto named = [&](const StoredPlaneT& s) {
        return s.partNames == std::vector<std::u16string>{u"Loc6", u"Loc6~2d", u"Loc6~1d"} &&
               std::all_of(s.partNames.begin(), s.partNames.end(),
                           [&](const std::u16string& name) { return s.transformationNames.at(name) == 1; });
    };
    const auto isOld = [&](const StoredPlaneT& s) {
        return s.found && s.whole && named(s) && s.pairs == 1 && s.plane.GetShiftdX() == oldShift &&
               s.plane.GetScale() == 1 - (0.9999 - 1);
    };
    const auto isNew = [&](const StoredPlaneT& s) {
        return s.found && s.whole && named(s) && s.pairs == 1 &&
               std::fabs(s.plane.GetShiftdX() - oldShift + 40) < 1e-3 && s.plane.GetScale() == 1 - (1.0002 - 1);
    };

    const DataFolderSnapshotT snapshot;
    const PanelStoreSweepT store(snapshot, [&] {
        Press({GUI::KEY_F1});
        return App() == nullptr;
    });
    const long calls = store.CountCalls();
    ASSERT_GT(calls, 4);
    {
        const StoredPlaneT stored = ReadBack(u"Loc6");
        EXPECT_TRUE(isNew(stored)) << "stored again: the new system";
        EXPECT_EQ(stored.transformationNames, tidy) << "one hybrid and its parts";
    }
    std::size_t keptOld = 0;
    // What the failed store left, then what F1 again makes of it.
    const std::size_t storedAgain =
        store.FailEachCall(calls, true, [&](const PanelStoreSweepT::RunT& run, bool again) {
            const StoredPlaneT stored = ReadBack(u"Loc6");
            EXPECT_TRUE(isOld(stored) || isNew(stored)) << "half a system";
            EXPECT_EQ(stored.transformationNames, tidy) << "a part left over";
            keptOld += run.last(kStored, 0) == 0 && !again && isOld(stored) ? 1 : 0;
            if (run.last(kStored, 0) == 1 || run.last(kStoredAgain, 0) == 1) {
                EXPECT_TRUE(isNew(stored)) << "acknowledged, but not the new system (its scale 2 - s once)";
            }
        });
    EXPECT_GT(keptOld, 0u) << "no failed write left the old system";
    EXPECT_GT(storedAgain, 0u) << "no second F1 stored after a failed one";

    // Killed before each file call instead: old or new, whole; the new one
    // once F1 returned.
    const TestSupport::KillSweep::Run swept = store.KillEachCall(true, [&](const PanelStoreSweepT::RunT& run) {
        const StoredPlaneT stored = ReadBack(u"Loc6");
        EXPECT_TRUE(isOld(stored) || isNew(stored)) << "half a system";
        EXPECT_EQ(stored.transformationNames, tidy) << "a part left over";
        if (run.last(kStored, 0) == 1) {
            EXPECT_TRUE(isNew(stored)) << "acknowledged, but not the new system";
        }
        return !::testing::Test::HasFailure();
    });
    EXPECT_EQ(swept.last(kStored, 0), 1) << "the unkilled run stored";
    snapshot.Restore();
}

// A two-step model without ellipsoid or projection (the parameter panel
// asks for both; the sub-panels must not rely on it): the grid and the
// height scale at a point stay empty, nothing is dereferenced.
TEST_F(DetLocalisationTest, WithoutEllipsoidOrProjectionTheGridAndHeightScalesStayEmpty)
{
    StoreCommonPoint();
    auto* model = new DET::DetCrdSysModelC(nullptr);
    model->AddRef(); // the test's own, over the dialogs'
    model->GetTrafoSet()->SetKind(ODM::DbTransformationSetC::KindT(3));
    model->SetGridScaleMethod(0);
    model->SetHeightScaleMethod(0);
    {
        DET::DetGridScale2StepDialogC grid(10030, model);
        ASSERT_NE(grid.GetPointList(), nullptr);
        EXPECT_TRUE(grid.GetPointList()->IsPointValid()) << "a point to take the scale at";
        EXPECT_FALSE(grid.GetShownScale().has_value());
        DET::DetHeightScale2StepDialogC height(10030, model);
        EXPECT_TRUE(height.GetPointList()->IsPointValid());
        EXPECT_FALSE(height.GetShownScale().has_value());
    }
    (void)model->Release();
}

// F2 on the rotation panel: the azimuth between two local points (the
// common point's first), taken on F1 as the known azimuth and the
// rotation; an empty azimuth is refused (5508).
TEST_F(DetLocalisationTest, TheComputedAzimuthBecomesKnownAzimuthAndRotation)
{
    const Vec3 q = {CP_LOCAL[0] - 120.5, CP_LOCAL[1] + 310.25, CP_LOCAL[2]};
    Store({{u"CP", CP_LAT, CP_LON, CP_H, CP_LOCAL}, {u"Q", CP_LAT + 1e-4, CP_LON, CP_H, q}});
    ASSERT_NO_FATAL_FAILURE(KeyToCommonPoint(u"Loc7", 1));
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 21) << Screen().Dump();
    auto* rotation = dynamic_cast<DET::DetRotationPanelControllerC*>(App()->GetController(21));
    Choose(rotation->GetRotationDialog()->GetMethodLine(), DET::DetRotationDialogC::METHOD_ENTERED);
    Press({GUI::KEY_F2});
    auto* azimuth = dynamic_cast<DET::CompAzimuthPanelControllerC*>(rotation->GetController(3));
    ASSERT_NE(azimuth, nullptr) << Screen().Dump();
    DET::CompAzimuthDialogC* dialog = azimuth->GetAzimuthDialog();
    EXPECT_EQ(dialog->GetFromList()->GetSelectedPointStr(false), StringC(u"CP")) << "the common point's local point";
    ASSERT_TRUE(dialog->GetToList()->SelectedPoint(StringC(u"CP"), false));
    dialog->GetToList()->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, DET::CompAzimuthDialogC::CTRL_TO);
    EXPECT_FALSE(DET::LineValue(*dialog->GetAzimuthLine()).has_value()) << "one place: no azimuth";
    const std::size_t from = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(from), std::vector<unsigned long>{5508});
    ASSERT_NE(rotation->GetController(3), nullptr) << "the panel stays";

    ASSERT_TRUE(dialog->GetToList()->SelectedPoint(StringC(u"Q"), false));
    dialog->GetToList()->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, DET::CompAzimuthDialogC::CTRL_TO);
    const double expected = std::atan2(q[1] - CP_LOCAL[1], q[0] - CP_LOCAL[0]); // from grid north, clockwise
    ASSERT_TRUE(DET::LineValue(*dialog->GetAzimuthLine()).has_value()) << Screen().Dump();
    EXPECT_NEAR(*DET::LineValue(*dialog->GetAzimuthLine()), expected, 1e-12);
    Press({GUI::KEY_F1});
    ASSERT_EQ(rotation->GetController(3), nullptr) << Screen().Dump();
    EXPECT_NEAR(App()->GetDetModel()->GetKnownAzimuth(), expected, 1e-12);
    EXPECT_NEAR(App()->GetDetModel()->GetPlaneParameters()->GetRotation(), expected, 1e-12);
    ASSERT_TRUE(DET::LineValue(*rotation->GetRotationDialog()->GetRotationLine()).has_value());
    EXPECT_NEAR(*DET::LineValue(*rotation->GetRotationDialog()->GetRotationLine()), expected, 1e-12)
        << "the entered rotation shows it";
}

// F5 on the WGS84 list of the common points panel: the survey screen,
// marked to end after one point; a point stored there becomes the pair's
// WGS84 point and the list's choice. Back from it without a point changes
// nothing.
TEST_F(DetLocalisationTest, F5OnTheCommonPointsPanelMeasuresTheWgs84Point)
{
    StoreCommonPoint();
    ASSERT_NO_FATAL_FAILURE(KeyToCommonPoint(u"Loc8", 1));
    auto* common = dynamic_cast<DET::CommonPntPanelControllerC*>(App()->GetController(20));
    const auto survey = [&] { return common->GetController(DET::CommonPntPanelControllerC::SUB_SURVEY); };
    Press({GUI::KEY_F5});
    ASSERT_NE(survey(), nullptr) << Screen().Dump();
    auto* model = dynamic_cast<ABL::SurveyModelC*>(survey()->GetModel());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetSurveyModifier() & 0x7eul, 0x2ul) << "ends after one point, no other mode";
    Press({GUI::KEY_ESC});
    EXPECT_EQ(survey(), nullptr) << Screen().Dump();
    EXPECT_EQ(common->GetCommonPntDialog()->GetSourceList()->GetSelectedPointStr(false), StringC(u"CP"));

    Press({GUI::KEY_F5});
    ASSERT_NE(survey(), nullptr);
    model = dynamic_cast<ABL::SurveyModelC*>(survey()->GetModel());
    const SDI::PositionC at = ABL::TEST::measuredAt(CP_LAT + 1e-6, CP_LON, CP_H);
    const unsigned long measured = ABL::TEST::storeMeasurement(m_wgs, u"M1", at, ++m_time);
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        model->SetPointRef(ABL::TEST::pointOf(m_wgs, measured));
        transaction.Commit();
    }
    model->SetPointId(StringC(u"M1"), false);
    model->SetPosition(at);
    ASSERT_TRUE(survey()->Close(1, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(survey(), nullptr);
    EXPECT_EQ(common->GetCommonPntDialog()->GetSourceList()->GetSelectedPointStr(false), StringC(u"M1"))
        << Screen().Dump();
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 21) << Screen().Dump();
    EXPECT_EQ(App()->GetDetModel()->GetRefPointId(), StringC(u"M1")) << "the measured point is the common point";
}

// The survey screen F5 opens on a panel's point list shows its own keys
// alone: none of the panel's (VALUE, the computed azimuth's F2, ...) runs
// under it, and ESC gives the panel back with its keys. On the common
// points, the rotation from azimuths and the one-step scale at a point.
TEST_F(DetLocalisationTest, TheSurveyScreenOverAPanelShowsOnlyItsOwnKeys)
{
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8, SHIFT_F4 = GUI::KEY_F10;
    StoreCommonPoint();
    const auto measureAndBack = [&](long panel, long slot) {
        SCOPED_TRACE(panel);
        const GUI::ControllerC* owner = App()->GetController(panel);
        ASSERT_NE(owner, nullptr);
        const std::string panelKeys = GBL::TEST::KeyBar(false);
        const std::string panelShiftKeys = GBL::TEST::KeyBar(true);
        ASSERT_NE(panelKeys.find("MEAS"), std::string::npos) << panelKeys;
        Press({GUI::KEY_F5});
        ASSERT_NE(owner->GetController(slot), nullptr) << Screen().Dump();
        ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheChildShowsOnlyItsOwnKeys(
            *owner, slot, "OCUPY||||HIDDN||", "||||INDIV|QUIT|",
            {GUI::KEY_F2, GUI::KEY_F3, GUI::KEY_F4, SHIFT_F2, SHIFT_F4}));
        Press({GUI::KEY_ESC});
        ASSERT_EQ(Panel(), panel) << Screen().Dump();
        EXPECT_EQ(owner->GetController(slot), nullptr);
        EXPECT_EQ(GBL::TEST::KeyBar(false), panelKeys);
        EXPECT_EQ(GBL::TEST::KeyBar(true), panelShiftKeys);
    };

    ASSERT_NO_FATAL_FAILURE(KeyToCommonPoint(u"Loc9", 1));
    ASSERT_NO_FATAL_FAILURE(measureAndBack(20, DET::CommonPntPanelControllerC::SUB_SURVEY));

    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 21) << Screen().Dump();
    DET::DetRotationDialogC* rotation =
        dynamic_cast<DET::DetRotationPanelControllerC*>(App()->GetController(21))->GetRotationDialog();
    Choose(rotation->GetMethodLine(), DET::DetRotationDialogC::METHOD_AZIMUTHS);
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_TRUE(rotation->SetFocusCtrl(rotation->GetFromList()));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_NO_FATAL_FAILURE(measureAndBack(21, DET::DetRotationPanelControllerC::SUB_SURVEY_FROM));

    ASSERT_NO_FATAL_FAILURE(EnterRotation(0));
    DET::DetScale1StepDialogC* scale =
        dynamic_cast<DET::DetScalePanelControllerC*>(App()->GetController(22))->GetScale1StepDialog();
    ASSERT_NE(scale, nullptr);
    Choose(scale->GetMethodLine(), 0); // at a WGS84 point
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_TRUE(scale->SetFocusCtrl(scale->GetPointList()));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_NO_FATAL_FAILURE(measureAndBack(22, DET::DetScalePanelControllerC::SUB_SURVEY));
}

// The settings' procedure switched by keys from the desktop rebuilds the
// localisation pages of an existing system with their choice lines, and
// switched back and forth again rebuilds them once more.
TEST_F(DetLocalisationTest, TheSettingsOfAnExistingSystemOfferTheLocalisationPages)
{
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    Press({GUI::KEY_F2});
    ASSERT_EQ(ScreenTest::Utf8(Screen().title), "Settings") << Screen().Dump();
    for (const char* procedure : {"Existing system", "New system", "Existing system"}) {
        SCOPED_TRACE(procedure);
        Press({GUI::KEY_CURSOR_RIGHT});
        const std::vector<std::string> lines = ScreenTest::Utf8(Screen().lines);
        ASSERT_GE(lines.size(), 2u) << Screen().Dump();
        EXPECT_NE(lines[1].find(procedure), std::string::npos) << Screen().Dump();
        const bool existing = std::string(procedure) == "Existing system";
        EXPECT_EQ(lines[0].find("One-step Two-step") != std::string::npos, existing) << Screen().Dump();
    }
    Press({GUI::KEY_ESC});
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Coordinate system") << "the begin panel again";
}

} // namespace DetLocalisationTests
