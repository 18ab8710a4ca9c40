// One-step and two-step systems determined from the desktop: the position part (2D
// Helmert about the centroid of the sources on the system's own transverse
// Mercator grid, PROJ's) and the height part held against numpy's lstsq on
// the same grid coordinates; with one position pair only the shifts.
#include "DetJobFixture.h"

#include "DET_BeginPanel.h"
#include "DET_MatchPntTablePanel.h"
#include "DET_ParameterPanel.h"
#include "DET_StorePanel.h"
#include "DET_TrafoTypePanel.h"

#include "Api/ODM_DbControlPointPairExtent.h"
#include "Api/ODM_DbControlPointPairSet.h"
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbProjectionParam.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "Api/ODM_DbTransformationSet.h"
#include "CVT_ActiveCoordSys.h"
#include "appframe/ABL_CoordSysRecords.h"
#include "appframe/ABL_MessageAnswers.h"
#include "KillSweep.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_CommonDbList.h"
#include "appframe/ABL_TextLine.h"
#include "uikit/GUI_ComboLine.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>

namespace DetOneStepTests {

using namespace DetTest;

class DetOneStepTest : public DetJobTest {
protected:
    // WGS84 points and local ones: a 2D Helmert of their grid on the mean
    // point's transverse Mercator, heights with a tilt, a few mm of noise.
    std::vector<ControlPointT> MakeOneStepPoints(int count)
    {
        std::vector<ControlPointT> points = MakePoints(count, 21);
        double lat = 0, lon = 0;
        for (const ControlPointT& p : points) {
            lat += p.lat / count;
            lon += p.lon / count;
        }
        std::mt19937 random(3);
        std::normal_distribution<double> noise(0, 0.003);
        const double c = 1.0000123 * std::cos(0.0123), d = 1.0000123 * std::sin(0.0123);
        for (ControlPointT& p : points) {
            const Vec3 g = grid(lat, lon, p);
            p.grid = {c * g[0] - d * g[1] + 5261000 + noise(random), d * g[0] + c * g[1] + 515000 + noise(random),
                      p.h - 48.2 + 2e-5 * g[0] - 1e-5 * g[1] + noise(random)};
        }
        return points;
    }
    // PROJ's grid (northing, easting) of a point on the TM about (lat0, lon0).
    static Vec3 grid(double lat0, double lon0, const ControlPointT& p)
    {
        const Vec3 g = TmGrid(lat0, lon0, p.lat, p.lon);
        return {g[0], g[1], p.h};
    }
    // numpy's fit of the rows "x y n e hs hd" (one_step_expected.py) held
    // against the model's position and height parts and residuals.
    void ExpectNumpyFit(DET::DetCrdSysModelC* model, const std::vector<std::array<double, 6>>& rows)
    {
        TestSupport::TempDir dir("det-one-step");
        const std::filesystem::path input = dir.path() / "pairs.txt";
        {
            std::ofstream file(input);
            file.precision(17);
            for (const std::array<double, 6>& row : rows) {
                for (double v : row) {
                    file << v << ' ';
                }
                file << '\n';
            }
        }
        const std::optional<std::string> out =
            peer({"/usr/bin/python3",
                  TestSupport::sourcePath("Applications/Common/csysapp/tests/one_step_expected.py").string(),
                  input.string()});
        std::istringstream in(out.value_or(""));
        double position[4], positionDev[4], height[3], heightDev[3];
        for (double* row : {position, positionDev}) {
            for (int i = 0; i < 4; ++i) {
                in >> row[i];
            }
        }
        for (double* row : {height, heightDev}) {
            for (int i = 0; i < 3; ++i) {
                in >> row[i];
            }
        }
        std::vector<Vec3> residuals;
        for (Vec3 v; in >> v[0] >> v[1] >> v[2];) {
            residuals.push_back(v);
        }
        ASSERT_EQ(residuals.size(), rows.size()) << "python3 with numpy is needed: " << out.value_or("");

        const auto* plane =
            dynamic_cast<const ODM::DbHelmert2dTrfParamC*>(model->GetLocationTransformation()->GetTransformationParameters());
        ASSERT_NE(plane, nullptr);
        EXPECT_NEAR(plane->GetShiftdX(), position[0], 1e-3);
        EXPECT_NEAR(plane->GetShiftdY(), position[1], 1e-3);
        EXPECT_NEAR(plane->GetRotation(), position[2], 1e-9);
        EXPECT_NEAR(plane->GetScale(), position[3], 1e-9);
        const double* dev = model->GetPosParamStdDevs();
        ASSERT_NE(dev, nullptr);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(dev[i], positionDev[i], 1e-3 * positionDev[i]) << "position deviation " << i;
        }
        const auto* vertical =
            dynamic_cast<const ODM::DbApprox1dTrfParamC*>(model->GetHeightTransformation()->GetTransformationParameters());
        ASSERT_NE(vertical, nullptr);
        EXPECT_NEAR(vertical->GetParA(), height[0], 1e-9);
        EXPECT_NEAR(vertical->GetParB(), height[1], 1e-9);
        EXPECT_NEAR(vertical->GetParC(), height[2], 1e-4);
        const double* hdev = model->GetHeightParamStdDevs();
        ASSERT_NE(hdev, nullptr);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(hdev[i], heightDev[i], 1e-3 * heightDev[i]) << "height deviation " << i;
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const SDI::CoordinatePointC r = model->GetCtrlPntPairs()[i].GetDestinationResidual();
            EXPECT_NEAR(r.GetOrd1(), residuals[i][0], 2e-4) << "pair " << i;
            EXPECT_NEAR(r.GetOrd2(), residuals[i][1], 2e-4) << "pair " << i;
            EXPECT_NEAR(r.GetOrd3(), residuals[i][2], 2e-4) << "pair " << i;
        }
    }
    // To the parameter panel of a new system of the type given (1
    // one-step, 2 two-step); null, the failure added, when it is not shown.
    DET::ParameterDialogC* KeyToParameterPanel(long type)
    {
        StartFromProgramMenu();
        if (HasFatalFailure()) {
            return nullptr;
        }
        auto* begin = dynamic_cast<DET::BeginPanelControllerC*>(App()->GetController(0));
        if (begin == nullptr) {
            ADD_FAILURE() << "no begin panel: " << Screen().Dump();
            return nullptr;
        }
        ABL::ShowText(begin->GetDialog()->GetNameLine(), StringC(u"Steps"));
        Press({GUI::KEY_F1});
        auto* typePanel = dynamic_cast<DET::TrafoTypePanelControllerC*>(App()->GetController(1));
        if (Panel() != 1 || typePanel == nullptr) {
            ADD_FAILURE() << "no type panel: " << Screen().Dump();
            return nullptr;
        }
        ABL::SelectChoice(typePanel->GetTypeDialog()->GetLine(DET::TrafoTypeDialogC::LINE_TYPE), type);
        Press({GUI::KEY_F1});
        auto* parameters = dynamic_cast<DET::ParameterPanelControllerC*>(App()->GetController(2));
        if (Panel() != 2 || parameters == nullptr) {
            ADD_FAILURE() << "no parameter panel: " << Screen().Dump();
            return nullptr;
        }
        EXPECT_EQ(App()->GetDetModel()->GetKind(), type + 1);
        return parameters->GetParameterDialog();
    }
    // To the pair table of a new system of the type given; a two-step
    // system takes the datum "Datum", Bessel and TM9.
    void KeyToTable(long type)
    {
        DET::ParameterDialogC* dialog = KeyToParameterPanel(type);
        ASSERT_NE(dialog, nullptr) << Screen().Dump();
        if (type == 2) {
            ASSERT_NE(dialog->GetDatumLine(), nullptr);
            ASSERT_TRUE(dialog->GetDatumLine()->SelectName(StringC(u"Datum"))) << Screen().Dump();
            ASSERT_TRUE(dialog->GetEllipsoidLine()->SelectName(StringC(u"Bessel")));
            ASSERT_TRUE(dialog->GetProjectionLine()->SelectName(StringC(u"TM9")));
        }
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 10) << Screen().Dump();
    }
    void KeyToOneStepTable() { KeyToTable(1); }
};

TEST_F(DetOneStepTest, TheOneStepRunIsNumpysFitOnTheGrid)
{
    const std::vector<ControlPointT> points = MakeOneStepPoints(6);
    Store(points);
    ASSERT_NO_FATAL_FAILURE(KeyToOneStepTable());
    Press({GUI::KEY_F6});
    ASSERT_EQ(App()->GetDetModel()->GetCtrlPntPairs().size(), points.size());
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 11) << Screen().Dump();
    DET::DetCrdSysModelC* model = App()->GetDetModel();

    // The system's projection is the mean point's, as PROJ's grid takes it.
    double lat0 = 0, lon0 = 0;
    for (const ControlPointT& p : points) {
        lat0 += p.lat / points.size();
        lon0 += p.lon / points.size();
    }
    ASSERT_NE(model->GetProjection(), nullptr) << "the run made the projection";
    const auto* tm =
        dynamic_cast<const ODM::DbTransverseMercatorPrjParamC*>(model->GetProjection()->GetProjectionParameters());
    ASSERT_NE(tm, nullptr);
    EXPECT_NEAR(tm->GetPhi0(), lat0, 1e-12);
    EXPECT_NEAR(tm->GetLambda0(), lon0, 1e-12);
    std::vector<std::array<double, 6>> rows;
    for (const ControlPointT& p : points) {
        const Vec3 g = grid(lat0, lon0, p);
        rows.push_back({g[0], g[1], p.grid[0], p.grid[1], p.h, p.grid[2]});
    }
    ExpectNumpyFit(model, rows);
}

// A two-step system: the WGS84 points through the datum transformation
// onto TM9 (PROJ, and the datum's full Helmert formula), then numpy's 2D
// Helmert and height fit on that grid.
TEST_F(DetOneStepTest, TheTwoStepRunIsNumpysFitOnTheDatumsGrid)
{
    StoreDatum();
    // The local points a 2D Helmert of the datum's grid.
    std::vector<ControlPointT> points = MakePoints(6, 31);
    const double c = 0.9999912 * std::cos(-0.0021), d = 0.9999912 * std::sin(-0.0021);
    for (ControlPointT& p : points) {
        const Vec3 g = p.grid;
        p.grid = {c * g[0] - d * g[1] + 12.5, d * g[0] + c * g[1] - 7.25, g[2] + 0.8};
    }
    Store(points);
    ASSERT_NO_FATAL_FAILURE(KeyToTable(2));
    Press({GUI::KEY_F6});
    ASSERT_EQ(App()->GetDetModel()->GetCtrlPntPairs().size(), points.size());
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 11) << Screen().Dump();
    std::vector<std::array<double, 6>> rows;
    for (const ControlPointT& p : points) {
        const Vec3 g = m_proj.grid(TRUE_HELMERT.apply(m_proj.wgsCartesian(p.lat, p.lon, p.h)));
        rows.push_back({g[0], g[1], p.grid[0], p.grid[1], g[2], p.grid[2]});
    }
    ExpectNumpyFit(App()->GetDetModel(), rows);
}

// The parameter panel of a two-step system keyed from the desktop shows
// each label whole with the name chosen below it, whole too: a datum and an
// ellipsoid of 32 characters, the longest name a record may have.
TEST_F(DetOneStepTest, TheParameterPanelShowsLongNamesWhole)
{
    const std::u16string datum = u"Old town survey datum, 1903 east";
    const std::u16string ellipsoid = u"Local ellipsoid of the old grid.";
    ASSERT_EQ(datum.size(), 32u);
    ASSERT_EQ(ellipsoid.size(), 32u);
    StoreDatum(datum.c_str());
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbEllipsoidC local;
        local.SetName(ellipsoid.c_str());
        local.SetSemiMajorAxis(BESSEL_A);
        local.SetFlattening(1 / BESSEL_RF);
        (void)ODM::DbEllipsoidC::CreateEllipsoid(ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase(), &local);
        transaction.Commit();
    }
    DET::ParameterDialogC* dialog = KeyToParameterPanel(2);
    ASSERT_NE(dialog, nullptr) << Screen().Dump();
    ASSERT_TRUE(dialog->GetDatumLine()->SelectName(StringC(datum.c_str()))) << Screen().Dump();
    ASSERT_TRUE(dialog->GetEllipsoidLine()->SelectName(StringC(ellipsoid.c_str())));
    ASSERT_TRUE(dialog->GetProjectionLine()->SelectName(StringC(u"TM9")));
    EXPECT_EQ(ScreenTest::Utf8(Screen().lines),
              (std::vector<std::string>{"Datum transformation:", "  Old town survey datum, 1903 east", "Ellipsoid:",
                                        "  Local ellipsoid of the old grid.", "Projection:", "  TM9", "Geoid model:",
                                        "  None"}))
        << Screen().Dump();
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 10) << Screen().Dump();
    ASSERT_NE(App()->GetDetModel()->GetEllipsoid(), nullptr);
    EXPECT_EQ(std::u16string(App()->GetDetModel()->GetEllipsoid()->GetName()), ellipsoid) << "the whole name taken";
}

// A used pair whose WGS84 point lies outside the projection's zone fails
// the two-step run with 6119, the library's text as insert; nothing is kept.
TEST_F(DetOneStepTest, APointOutsideTheProjectionFailsTheRun)
{
    StoreDatum();
    Store(MakePoints(4, 9));
    ASSERT_NO_FATAL_FAILURE(KeyToTable(2));
    Press({GUI::KEY_F6});
    ASSERT_EQ(App()->GetDetModel()->GetCtrlPntPairs().size(), 4u);
    CVT::ControlPointPairC far = App()->GetDetModel()->GetCtrlPntPairs().back();
    CVT::TransformationControlPointC wgs = far.GetSourcePoint();
    wgs.SetPointId(u"FAR");
    wgs.SetCoordinatePoint(SDI::CoordinatePointC(47.5 * DEG, 16.5 * DEG, 400)); // 7.5 degrees east of TM9
    far.SetSourcePoint(wgs);
    App()->GetDetModel()->GetCtrlPntPairs().push_back(far);
    const std::size_t before = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{6119});
    EXPECT_EQ(Panel(), 10);
    EXPECT_EQ(App()->GetDetModel()->GetPosParamStdDevs(), nullptr) << "nothing kept";
    EXPECT_EQ(App()->GetDetModel()->GetMaxResidualOrd1(), 0.0);
}

// One pair used for position: the rotation and the scale stay 0 and 1.
TEST_F(DetOneStepTest, OnePositionPairDeterminesTheShiftsOnly)
{
    const std::vector<ControlPointT> points = MakeOneStepPoints(1);
    Store(points);
    ASSERT_NO_FATAL_FAILURE(KeyToOneStepTable());
    Press({GUI::KEY_F6});
    ASSERT_EQ(App()->GetDetModel()->GetCtrlPntPairs().size(), 1u);
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 11) << Screen().Dump();
    const auto* plane = dynamic_cast<const ODM::DbHelmert2dTrfParamC*>(
        App()->GetDetModel()->GetLocationTransformation()->GetTransformationParameters());
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->GetRotation(), 0.0);
    EXPECT_EQ(plane->GetScale(), 1.0);
    EXPECT_EQ(plane->GetFlags(), 12);
}

// A one-step system stored from the store panel, then stored again under
// its name: a fresh connection reads the set with its "~Map" projection,
// the hybrid transformation of the system's name and its "~2d" and "~1d"
// parts, one of each name and the pairs of the last store only; the
// current system takes each WGS84 point onto its local point within the
// fit's residuals.
TEST_F(DetOneStepTest, AOneStepSystemStoredTwiceKeepsOneHybridItsPartsAndTheNewPairs)
{
    const std::vector<ControlPointT> points = MakeOneStepPoints(6);
    Store(points);
    for (int store = 0; store < 2; ++store) {
        SCOPED_TRACE("store " + std::to_string(store + 1));
        if (store == 0) {
            ASSERT_NO_FATAL_FAILURE(KeyToOneStepTable());
        } else {
            // The stored system picked on the begin panel: its pairs come
            // back into the table.
            ASSERT_NO_FATAL_FAILURE(PickStoredSystem(u"Steps"));
        }
        Press({GUI::KEY_F6});
        ASSERT_EQ(App()->GetDetModel()->GetCtrlPntPairs().size(), points.size());
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 11) << Screen().Dump();
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 12) << Screen().Dump();
        const std::size_t before = LogSize();
        Press({GUI::KEY_F1});
        ASSERT_EQ(App(), nullptr) << Screen().Dump();
        EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{}) << "a picked system is not asked for again";
    }
    EXPECT_EQ(std::u16string(ABL::AppSystemInfoC::Instance()->GetCurrentTransformationSet().GetName()), u"Steps");
    for (const ControlPointT& p : points) {
        SDI::PositionC grid;
        CVT::ActiveCoordSysC().Convert2LocalGridPosition(ABL::TEST::measuredAt(p.lat, p.lon, p.h), grid);
        EXPECT_NEAR(grid.GetCoords().GetOrd1(), p.grid[0], 0.02) << "the fit's residuals are a few mm";
        EXPECT_NEAR(grid.GetCoords().GetOrd2(), p.grid[1], 0.02);
    }

    ABL::AppSystemInfoC::Instance()->ClearJobs();
    ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
    ASSERT_NE(systems, nullptr);
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    const ODM::DbTransformationSetRefC set = ABL::FindRecordByName<ODM::DbTransformationSetKindT>(systems, u"Steps");
    ASSERT_FALSE(set.IsNull());
    EXPECT_EQ(static_cast<int>(set->GetKind()), 3) << "one-step, stored in the converter's numbers";
    EXPECT_TRUE(set->GetDatumTransformation().IsNull());
    ASSERT_FALSE(set->GetProjection().IsNull());
    EXPECT_EQ(std::u16string(set->GetProjection()->GetName()), u"Steps~Map");
    EXPECT_NE(set->GetProjection()->GetStatus() & 2, 0);
    const ODM::DbTransformationRefC hybrid = set->GetProjectedTransformation();
    ASSERT_FALSE(hybrid.IsNull());
    EXPECT_EQ(std::u16string(hybrid->GetName()), u"Steps");
    const auto* parts = dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(hybrid->GetTransformationParameters());
    ASSERT_NE(parts, nullptr);
    EXPECT_EQ(std::u16string(parts->GetLocationTransformation()->GetName()), u"Steps~2d");
    EXPECT_EQ(std::u16string(parts->GetHeightTransformation()->GetName()), u"Steps~1d");
    EXPECT_NE(dynamic_cast<const ODM::DbHelmert2dTrfParamC*>(
                  parts->GetLocationTransformation()->GetTransformationParameters()),
              nullptr);
    EXPECT_EQ(hybrid->GetControlPointPairSet()->Cardinality(), points.size());

    EXPECT_EQ(TransformationNames(systems), (std::map<std::u16string, int>{{u"Steps", 1}, {u"Steps~1d", 1}, {u"Steps~2d", 1}}))
        << "nothing of the first store is left";
    ODM::DbControlPointPairExtentC pairs(systems, true);
    EXPECT_EQ(pairs.Count(nullptr, nullptr, nullptr), points.size()) << "the first store's pairs went with its hybrid";
    int maps = 0;
    ODM::DbProjectionExtentC projections(systems, true);
    ODM::DbProjectionIteratorC j;
    projections.SetupIterator(nullptr, j);
    for (; j.Not_done(); j.Advance()) {
        maps += std::u16string(j.GetElement()->GetName()) == u"Steps~Map";
    }
    EXPECT_EQ(maps, 1);
}

// A one-step system stored with the inverse-distance distribution and set
// current again from a fresh connection: the residuals of its hybrid,
// taken on its own transverse Mercator grid before the hybrid, are spread
// as numpy spreads them (the system's TM by PROJ, its 2D Helmert and
// height plane written out); each control point lands on its local one.
TEST_F(DetOneStepTest, AStoredOneStepSystemSpreadsTheResidualsOverItsConversions)
{
    std::vector<ControlPointT> points = MakeOneStepPoints(6);
    const double offsets[6][3] = {{0.03, -0.02, 0.025}, {-0.025, 0.03, -0.02}, {0.02, 0.025, -0.03},
                                  {-0.03, -0.025, 0.02}, {0.025, -0.03, -0.025}, {-0.02, 0.02, 0.03}};
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            points[i].grid[k] += offsets[i][k];
        }
    }
    Store(points);
    ASSERT_NO_FATAL_FAILURE(KeyToOneStepTable());
    Press({GUI::KEY_F6});
    ASSERT_EQ(App()->GetDetModel()->GetCtrlPntPairs().size(), points.size());
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 11) << Screen().Dump();
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 12) << Screen().Dump();
    std::map<std::u16string, unsigned> status; // each pair's use, by point
    for (const CVT::ControlPointPairC& pair : App()->GetDetModel()->GetCtrlPntPairs()) {
        status[std::u16string(pair.GetSourcePoint().GetPointId())] = static_cast<unsigned>(pair.GetStatus());
    }
    auto* store = dynamic_cast<DET::StorePanelControllerC*>(App()->GetController(12));
    ASSERT_NE(store, nullptr);
    ABL::SelectChoice(store->GetStoreDialog()->GetCrdSys()->GetLine(DET::CrdSysDialogC::LINE_DISTRIBUTION), 1);
    Press({GUI::KEY_F1});
    ASSERT_EQ(App(), nullptr) << Screen().Dump();

    ABL::AppSystemInfoC::Instance()->ClearJobs();
    ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
    ASSERT_NE(systems, nullptr) << ABL::AppSystemInfoC::Instance()->GetLastJobError();
    double lat0 = 0, lon0 = 0;
    std::optional<ODM::DbHelmert2dTrfParamC> plane;
    std::optional<ODM::DbApprox1dTrfParamC> height;
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const ODM::DbTransformationSetRefC set = ABL::FindRecordByName<ODM::DbTransformationSetKindT>(systems, u"Steps");
        ASSERT_FALSE(set.IsNull());
        EXPECT_EQ(static_cast<int>(set->GetKind()), 3) << "one-step, in the converter's numbers";
        EXPECT_EQ(static_cast<int>(set->GetResidualDistributionKind()), 1);
        ASSERT_FALSE(set->GetProjection().IsNull());
        const auto* tm =
            dynamic_cast<const ODM::DbTransverseMercatorPrjParamC*>(set->GetProjection()->GetProjectionParameters());
        ASSERT_NE(tm, nullptr);
        ASSERT_EQ(tm->GetScale0(), 1);
        ASSERT_EQ(tm->GetFalseE(), 0);
        ASSERT_EQ(tm->GetFalseN(), 0);
        lat0 = tm->GetPhi0();
        lon0 = tm->GetLambda0();
        const ODM::DbTransformationRefC hybrid = set->GetProjectedTransformation();
        ASSERT_FALSE(hybrid.IsNull());
        const auto* parts = dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(hybrid->GetTransformationParameters());
        ASSERT_NE(parts, nullptr);
        const auto* p = dynamic_cast<const ODM::DbHelmert2dTrfParamC*>(
            parts->GetLocationTransformation()->GetTransformationParameters());
        const auto* h = dynamic_cast<const ODM::DbApprox1dTrfParamC*>(
            parts->GetHeightTransformation()->GetTransformationParameters());
        ASSERT_NE(p, nullptr);
        ASSERT_NE(h, nullptr);
        plane = *p;
        height = *h;
        ASSERT_TRUE(ABL::AppSystemInfoC::Instance()->SetCurrentTransformationSet(*set.Ptr(), true))
            << ABL::AppSystemInfoC::Instance()->GetLastJobError();
        transaction.Commit();
    }
    // The hybrid written out over the system's grid (northing, easting,
    // height): the 2D Helmert and the height plane about its origin.
    const auto fitted = [&](const Vec3& g) {
        const Vec3 p = Plane(*plane, g);
        return Vec3{p[0], p[1],
                    g[2] + height->GetParA() * (g[0] - height->GetX0()) + height->GetParB() * (g[1] - height->GetY0()) +
                        height->GetParC()};
    };

    std::vector<ControlPointT> asked;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ControlPointT& a = points[i];
        const ControlPointT& b = points[(i + 1) % points.size()];
        asked.push_back(a);
        asked.push_back({u"M", (a.lat + b.lat) / 2, (a.lon + b.lon) / 2, (a.h + b.h) / 2, {}});
    }
    TestSupport::TempDir dir("det-spread");
    const std::filesystem::path input = dir.path() / "field.txt";
    {
        std::ofstream file(input);
        file.precision(17);
        file << 1 << ' ' << points.size() << '\n';
        for (const ControlPointT& p : points) {
            const Vec3 g = grid(lat0, lon0, p);
            const Vec3 f = fitted(g);
            file << g[0] << ' ' << g[1] << ' ' << g[2] << ' ' << f[0] - p.grid[0] << ' ' << f[1] - p.grid[1] << ' '
                 << f[2] - p.grid[2] << ' ' << status[p.id] << '\n';
        }
        for (const ControlPointT& q : asked) {
            const Vec3 g = grid(lat0, lon0, q);
            file << g[0] << ' ' << g[1] << ' ' << g[2] << '\n';
        }
    }
    const std::optional<std::string> out =
        peer({"/usr/bin/python3",
              TestSupport::sourcePath("Applications/Common/csysapp/tests/distribution_expected.py").string(),
              input.string()});
    std::istringstream spread(out.value_or(""));
    double largestSpread = 0;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        Vec3 r{};
        ASSERT_TRUE(spread >> r[0] >> r[1] >> r[2]) << "python3 with numpy (python3-numpy) is needed: "
                                                   << out.value_or("");
        const Vec3 f = fitted(grid(lat0, lon0, asked[i]));
        const Vec3 expected = {f[0] - r[0], f[1] - r[1], f[2] - r[2]};
        if (i % 2 == 0) {
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(expected[k], asked[i].grid[k], 1e-5) << "the peer puts a control point on its own";
            }
        }
        largestSpread = std::max({largestSpread, std::fabs(r[0]), std::fabs(r[1])});
        SDI::PositionC local;
        CVT::ActiveCoordSysC().Convert2LocalGridPosition(ABL::TEST::measuredAt(asked[i].lat, asked[i].lon, asked[i].h),
                                                        local);
        EXPECT_NEAR(local.GetCoords().GetOrd1(), expected[0], 1e-3) << "point " << i;
        EXPECT_NEAR(local.GetCoords().GetOrd2(), expected[1], 1e-3) << "point " << i;
        EXPECT_NEAR(local.GetCoords().GetOrd3(), expected[2], 1e-3) << "point " << i;
    }
    EXPECT_GT(largestSpread, 0.01) << "the spread residuals move points by centimetres";
}

// The picked one-step system stored again, killed before each file call
// of F1 or with one of them failing (an I/O error, a full disk): a fresh
// connection reads a whole one-step system (its hybrid with both parts and
// every pair, its projection) whose parts carry the system's names, each
// the only one of its name, and nothing parked is left, whether F1
// returned or not; after a failed F1, F1 again stores.
TEST_F(DetOneStepTest, AStoreOfAOneStepSystemKilledOrFailingAnywhereLeavesAWholeSystem)
{
    const std::vector<ControlPointT> points = MakeOneStepPoints(4);
    Store(points);
    ASSERT_NO_FATAL_FAILURE(KeyToOneStepTable());
    Press({GUI::KEY_F6});
    Press({GUI::KEY_F1});
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 12) << Screen().Dump();
    Press({GUI::KEY_F1});
    ASSERT_EQ(App(), nullptr) << Screen().Dump();
    ASSERT_NO_FATAL_FAILURE(PickStoredSystem(u"Steps"));
    Press({GUI::KEY_F1});
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 12) << Screen().Dump();

    const DataFolderSnapshotT snapshot; // the store opens what it needs
    // Whole: the set names a hybrid with both parts and every pair, and its
    // parts carry the system's names, each held once; tidy: besides them
    // no transformation, parked or not, is left.
    const auto read = [&](bool& whole, bool& tidy) {
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        whole = tidy = false;
        ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
        ASSERT_NE(systems, nullptr);
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const ODM::DbTransformationSetRefC set =
            ABL::FindRecordByName<ODM::DbTransformationSetKindT>(systems, u"Steps");
        ASSERT_FALSE(set.IsNull());
        const ODM::DbTransformationRefC hybrid = set->GetProjectedTransformation();
        const auto* parts = hybrid.IsNull() || hybrid.Ptr() == nullptr
                                ? nullptr
                                : dynamic_cast<const ODM::DbHybrid3dTrfParamC*>(hybrid->GetTransformationParameters());
        const bool partsThere = parts != nullptr && !parts->GetLocationTransformation().IsNull() &&
                                parts->GetLocationTransformation().Ptr() != nullptr &&
                                !parts->GetHeightTransformation().IsNull() &&
                                parts->GetHeightTransformation().Ptr() != nullptr;
        whole = partsThere && !set->GetProjection().IsNull() && set->GetProjection().Ptr() != nullptr &&
                hybrid->GetControlPointPairSet()->Cardinality() == points.size();
        if (!whole) {
            return;
        }
        std::map<std::u16string, int> names = TransformationNames(systems);
        whole = std::u16string(hybrid->GetName()) == u"Steps" &&
                std::u16string(parts->GetLocationTransformation()->GetName()) == u"Steps~2d" &&
                std::u16string(parts->GetHeightTransformation()->GetName()) == u"Steps~1d" &&
                std::u16string(set->GetProjection()->GetName()) == u"Steps~Map" && names[u"Steps"] == 1 &&
                names[u"Steps~2d"] == 1 && names[u"Steps~1d"] == 1;
        tidy = names == std::map<std::u16string, int>{{u"Steps", 1}, {u"Steps~1d", 1}, {u"Steps~2d", 1}};
        ODM::DbProjectionExtentC projections(systems, true);
        ODM::DbProjectionIteratorC projection;
        projections.SetupIterator(nullptr, projection);
        for (; projection.Not_done(); projection.Advance()) {
            tidy = tidy && !ABL::IsParkedName(projection.GetElement()->GetName());
        }
    };
    const auto check = [&]() {
        bool whole = false, tidy = false;
        read(whole, tidy);
        EXPECT_TRUE(whole) << "half a system";
        EXPECT_TRUE(tidy) << "a part left over";
        return !::testing::Test::HasFailure();
    };
    const PanelStoreSweepT store(snapshot, [&] {
        Press({GUI::KEY_F1});
        return App() == nullptr;
    });
    const long calls = store.CountCalls();
    ASSERT_GT(calls, 4);
    const std::size_t storedAgain =
        store.FailEachCall(calls, false, [&](const PanelStoreSweepT::RunT&, bool) { (void)check(); });
    EXPECT_GT(storedAgain, 0u) << "no second F1 stored after a failed one";

    const TestSupport::KillSweep::Run counted =
        store.KillEachCall(false, [&](const PanelStoreSweepT::RunT&) { return check(); });
    EXPECT_EQ(counted.last(PanelStoreSweepT::kStored, 0), 1) << "the unkilled run stored";
    snapshot.Restore();
}

} // namespace DetOneStepTests
