// Storing a determined classic 3D system from the store panel, keyed from
// the desktop: what a fresh connection to the coordinate-system database
// reads back, the current system's conversions against PROJ with the
// stored parameters written out by hand, the overwrite question, a store
// refused inside an active transaction, and the store killed before each
// of its file calls (the old system or the new one, whole).
#include "DetJobFixture.h"

#include "DET_CommonPntPanel.h"
#include "DET_CrdSysPanel.h"
#include "DET_ParameterPanel.h"
#include "DET_StorePanel.h"
#include "DET_Utilities.h"

#include "Api/ODM_DbControlPointPair.h"
#include "Api/ODM_DbControlPointPairSet.h"
#include "Api/ODM_DbEllipsoid.h"
#include "Api/ODM_DbProjection.h"
#include "Api/ODM_DbProjectionParam.h"
#include "Api/ODM_DbTransaction.h"
#include "Api/ODM_DbTransformation.h"
#include "Api/ODM_DbTransformationParam.h"
#include "Api/ODM_DbTransformationSet.h"
#include "CVT_ActiveCoordSys.h"
#include "KillSweep.h"
#include "appframe/ABL_CoordSysRecords.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/ABL_TextLine.h"
#include "appframe/ABL_ValueLine.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_CommonDbList.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/tests/GoldenScreen.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <fstream>
#include <sstream>

namespace DetStoreTests {

using namespace DetTest;

constexpr long ANSWER_YES = 4;
constexpr long ANSWER_NO = 8;
// The parameter panel's line labels, whole, by the system's kind.
const std::vector<std::string> CLASSIC_LABELS = {"Ellipsoid", "Projection", "Geoid model", "Grid model"};
const std::vector<std::string> TWO_STEP_LABELS = {"Datum transformation", "Ellipsoid", "Projection", "Geoid model"};

// A stored system as a fresh connection reads it.
struct StoredT {
    bool found = false;
    int kind = -1;
    int distribution = -1;
    std::u16string ellipsoid, projection, datum, geoid, tessel;
    bool projected = false;
    double shift[3] = {};
    double scale = 0;
    unsigned long pairs = 0;
    unsigned long transformationsOfName = 0;
    // Transformations parked by a store and not swept.
    unsigned long parked = 0;
};

class DetStoreTest : public DetJobTest {
protected:
    // Keys from the desktop to the store panel of a classic system over
    // the points given, six of the fixture's by default.
    void KeyToStorePanel(const char16_t* name, std::vector<ControlPointT> points = {})
    {
        m_points = points.empty() ? MakePoints(6) : std::move(points);
        Store(m_points);
        ASSERT_NO_FATAL_FAILURE(KeyToPairTable(name));
        Press({GUI::KEY_F6});
        ASSERT_EQ(App()->GetDetModel()->GetCtrlPntPairs().size(), m_points.size()) << Screen().Dump();
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 11) << Screen().Dump();
        Press({GUI::KEY_F1});
        ASSERT_EQ(Panel(), 12) << Screen().Dump();
        const auto* p = dynamic_cast<const ODM::DbHelmert3dTrfParamC*>(
            App()->GetDetModel()->GetTransformation()->GetTransformationParameters());
        ASSERT_NE(p, nullptr);
        m_determined = {{p->GetShiftdX(), p->GetShiftdY(), p->GetShiftdZ()},
                        {p->GetRotationX(), p->GetRotationY(), p->GetRotationZ()},
                        p->GetScale()};
        m_transformationName = App()->GetDetModel()->GetTransformation()->GetName();
    }
    DET::StorePanelControllerC* StorePanel() const
    {
        return App() != nullptr ? dynamic_cast<DET::StorePanelControllerC*>(App()->GetController(12)) : nullptr;
    }
    // Closes every connection, then reads the system afresh.
    StoredT ReadBack(const char16_t* name)
    {
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        StoredT stored;
        ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
        EXPECT_NE(systems, nullptr) << ABL::AppSystemInfoC::Instance()->GetLastJobError();
        if (systems == nullptr) {
            return stored;
        }
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const ODM::DbTransformationSetRefC set = ABL::FindRecordByName<ODM::DbTransformationSetKindT>(systems, name);
        if (set.IsNull()) {
            return stored;
        }
        const auto nameOf = [](const auto& reference) {
            return reference.IsNull() ? std::u16string() : std::u16string(reference->GetName());
        };
        stored.found = true;
        stored.kind = static_cast<int>(set->GetKind());
        stored.distribution = static_cast<int>(set->GetResidualDistributionKind());
        stored.ellipsoid = nameOf(set->GetReferenceEllipsoid());
        stored.projection = nameOf(set->GetProjection());
        stored.datum = nameOf(set->GetDatumTransformation());
        stored.geoid = nameOf(set->GetGeoidModel());
        stored.tessel = nameOf(set->GetTESSELModel());
        stored.projected = !set->GetProjectedTransformation().IsNull();
        const ODM::DbTransformationRefC datum = set->GetDatumTransformation();
        if (!datum.IsNull()) {
            if (const auto* p = dynamic_cast<const ODM::DbHelmert3dTrfParamC*>(datum->GetTransformationParameters())) {
                stored.shift[0] = p->GetShiftdX();
                stored.shift[1] = p->GetShiftdY();
                stored.shift[2] = p->GetShiftdZ();
                stored.scale = p->GetScale();
            }
            stored.pairs = datum->GetControlPointPairSet()->Cardinality();
            stored.transformationsOfName = static_cast<unsigned long>(TransformationNames(systems)[stored.datum]);
        }
        for (const auto& [named, count] : TransformationNames(systems)) {
            stored.parked += ABL::IsParkedName(named.c_str()) ? static_cast<unsigned long>(count) : 0;
        }
        return stored;
    }
    // An old classic system of that name: shifts 1, 2, 3 and one pair.
    void StoreOldSystem(const char16_t* name)
    {
        ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbHelmert3dTrfParamC helmert;
        helmert.SetShiftdX(1);
        helmert.SetShiftdY(2);
        helmert.SetShiftdZ(3);
        helmert.SetScale(1);
        ODM::DbTransformationC old(m_transformationName.c_str(), 0.0, 0, &helmert);
        ODM::DbTransformationC* transformation = ODM::DbTransformationC::CreateTransformation(systems, &old);
        const std::unique_ptr<ODM::DbControlPointPairC> pair(
            DET::UtilitiesC().MakeDbPair(App()->GetDetModel()->GetCtrlPntPairs().front()));
        ODM::DbControlPointPairC* stored = ODM::DbControlPointPairC::CreateControlPointPair(systems, pair.get());
        stored->SetTransformation(ODM::DbTransformationRefC(transformation));
        ODM::DbTransformationSetC set(ODM::DbTransformationSetC::KindT(2), name, 0,
                                      ODM::DbTransformationSetC::GeodeticDatumKindT(1), 0.0,
                                      ODM::DbTransformationSetC::ResidualDistributionKindT(2));
        ODM::DbTransformationSetC* made = ODM::DbTransformationSetC::CreateTransformationSet(systems, &set);
        made->SetReferenceEllipsoid(ABL::FindRecordByName<ODM::DbEllipsoidKindT>(systems, u"Bessel"));
        made->SetProjection(ABL::FindRecordByName<ODM::DbProjectionKindT>(systems, u"TM9"));
        made->SetDatumTransformation(ODM::DbTransformationRefC(transformation));
        transaction.Commit();
    }
    // An old hybrid system "Twin" on Bessel with its hybrid and two parts:
    // two-step with the datum "D" (shifts 7, 8, 9) and TM9, or one-step
    // with its map projection "Twin~Map".
    void StoreHybridSystem(bool twoStep)
    {
        ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
        ASSERT_NE(systems, nullptr);
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbHelmert2dTrfParamC plane;
        plane.SetScale(1);
        ODM::DbTransformationC location(u"Twin~2d", 0.0, 1, &plane);
        ODM::DbApprox1dTrfParamC heights;
        ODM::DbTransformationC height(u"Twin~1d", 0.0, 1, &heights);
        ODM::DbHybrid3dTrfParamC block;
        block.SetLocationTransformation(
            ODM::DbTransformationRefC(ODM::DbTransformationC::CreateTransformation(systems, &location)));
        block.SetHeightTransformation(
            ODM::DbTransformationRefC(ODM::DbTransformationC::CreateTransformation(systems, &height)));
        ODM::DbTransformationC hybrid(u"Twin", 0.0, 1, &block);
        ODM::DbTransformationSetC set(ODM::DbTransformationSetC::KindT(twoStep ? 4 : 3), u"Twin", 0,
                                      ODM::DbTransformationSetC::GeodeticDatumKindT(1), 0.0,
                                      ODM::DbTransformationSetC::ResidualDistributionKindT(0));
        ODM::DbTransformationSetC* made = ODM::DbTransformationSetC::CreateTransformationSet(systems, &set);
        made->SetReferenceEllipsoid(ABL::FindRecordByName<ODM::DbEllipsoidKindT>(systems, u"Bessel"));
        if (twoStep) {
            ODM::DbHelmert3dTrfParamC helmert;
            helmert.SetShiftdX(7);
            helmert.SetShiftdY(8);
            helmert.SetShiftdZ(9);
            helmert.SetScale(1);
            ODM::DbTransformationC datum(u"D", 0.0, 0, &helmert);
            made->SetProjection(ABL::FindRecordByName<ODM::DbProjectionKindT>(systems, u"TM9"));
            made->SetDatumTransformation(
                ODM::DbTransformationRefC(ODM::DbTransformationC::CreateTransformation(systems, &datum)));
        } else {
            ODM::DbTransverseMercatorPrjParamC tm;
            tm.SetScale0(1);
            tm.SetZoneWidth(0.1);
            ODM::DbProjectionC map(u"Twin~Map", 0.0, 2, &tm);
            made->SetProjection(ODM::DbProjectionRefC(ODM::DbProjectionC::CreateProjection(systems, &map)));
        }
        made->SetProjectedTransformation(
            ODM::DbTransformationRefC(ODM::DbTransformationC::CreateTransformation(systems, &hybrid)));
        transaction.Commit();
    }
    // From the pair table back to the parameter panel and on with its
    // lines as they were loaded: the user's path to a store of a picked
    // system. The line of the part the system keeps (the panel's `line`,
    // its value on the row below the label) shows it by the system's name,
    // not "None". Every line's label shows whole: the `labels` of the
    // system's kind, in order.
    void KeyThroughParameterPanel(std::size_t line, const std::string& shown, const std::vector<std::string>& labels)
    {
        ASSERT_EQ(Panel(), 10) << Screen().Dump();
        Press({GUI::KEY_ESC});
        ASSERT_EQ(Panel(), 2) << Screen().Dump();
        const std::vector<std::string> rows = ScreenTest::Utf8(Screen().lines);
        ASSERT_LT(2 * line + 1, rows.size()) << Screen().Dump();
        EXPECT_EQ(rows[2 * line + 1], "  " + shown) << Screen().Dump();
        std::vector<std::string> captions;
        for (const std::string& text : rows) {
            const std::size_t colon = text.find(':');
            if (colon != std::string::npos) {
                captions.push_back(text.substr(0, text.find_last_not_of(' ', colon - 1) + 1));
            }
        }
        EXPECT_EQ(captions, labels) << Screen().Dump();
        const std::size_t before = LogSize();
        Press({GUI::KEY_F1});
        EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{}) << "the panel refused its own lines";
        ASSERT_EQ(Panel(), 10) << Screen().Dump();
    }
    bool IsNew(const StoredT& s) const
    {
        return s.found && s.kind == 2 && s.datum == m_transformationName && s.ellipsoid == u"Bessel" &&
               s.projection == u"TM9" && !s.projected && std::fabs(s.shift[0] - m_determined.t[0]) < 1e-9 &&
               std::fabs(s.shift[1] - m_determined.t[1]) < 1e-9 && std::fabs(s.shift[2] - m_determined.t[2]) < 1e-9 &&
               s.pairs == m_points.size() && s.transformationsOfName == 1;
    }
    // The old system with its transformation under its own name, the only
    // one of that name.
    bool IsOld(const StoredT& s) const
    {
        return s.found && s.kind == 2 && s.shift[0] == 1 && s.shift[1] == 2 && s.shift[2] == 3 && s.pairs == 1 &&
               s.distribution == 2 && s.datum == m_transformationName && s.transformationsOfName == 1;
    }

    std::vector<ControlPointT> m_points;
    HelmertT m_determined{};
    std::u16string m_transformationName;
};

TEST_F(DetStoreTest, AClassicSystemStoredFromTheDesktopIsReadBackWholeAndConvertsAsPROJ)
{
    ASSERT_NO_FATAL_FAILURE(KeyToStorePanel(u"Site"));
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Coordinate system") << Screen().Dump();
    DET::StoreDialogC* dialog = StorePanel()->GetStoreDialog();
    EXPECT_EQ(ABL::TextOf(dialog->GetSummary()->GetLine(DET::SummaryDialogC::LINE_NAME)), StringC(u"Site"));
    EXPECT_EQ(ABL::TextOf(dialog->GetSummary()->GetLine(DET::SummaryDialogC::LINE_TYPE)), StringC(u"Classic 3D"));
    EXPECT_EQ(ABL::ValueOf(dialog->GetSummary()->GetLine(DET::SummaryDialogC::LINE_PAIRS)), 6.0);
    EXPECT_NE(dialog->GetCrdSys()->GetLine(DET::CrdSysDialogC::LINE_TESSEL), nullptr) << "classic: the grid line";
    EXPECT_EQ(ABL::TextOf(dialog->GetCrdSys()->GetLine(DET::CrdSysDialogC::LINE_ELLIPSOID)), StringC(u"Bessel"))
        << "the second page is filled before it is shown";
    const std::string screen = Screen().Dump();
    EXPECT_NE(screen.find("STORE"), std::string::npos) << screen;
    const int distribution = App()->GetDetModel()->GetConfigModel()->GetResidualDistribution();
    // The largest residuals' ordinate lines follow the grid format while
    // the panel is shown: easting first for format 0, northing first else.
    const long format = GUI::ConfigC::GetFormatGrid();
    for (const long shown : {1L, 0L}) {
        GUI::ConfigC::SetFormatGrid(shown);
        GUI::PresentationLoopC::ProcessPending();
        const std::string lines = Screen().Dump();
        EXPECT_EQ(lines.find("Easting") < lines.find("Northing"), shown == 0) << lines;
    }
    GUI::ConfigC::SetFormatGrid(format);

    Press({GUI::KEY_F1});
    EXPECT_EQ(App(), nullptr) << "a stored system ends the application: " << Screen().Dump();
    EXPECT_EQ(std::u16string(ABL::AppSystemInfoC::Instance()->GetCurrentTransformationSet().GetName()), u"Site");

    // The current system: WGS84 to the local grid and back as PROJ's
    // cartesian and transverse Mercator steps around the stored Helmert
    // parameters written out by hand.
    for (const ControlPointT& p : m_points) {
        SDI::PositionC grid;
        CVT::ActiveCoordSysC().Convert2LocalGridPosition(ABL::TEST::measuredAt(p.lat, p.lon, p.h), grid);
        const Vec3 expected = m_proj.grid(m_determined.apply(m_proj.wgsCartesian(p.lat, p.lon, p.h)));
        EXPECT_NEAR(grid.GetCoords().GetOrd1(), expected[0], 1e-3);
        EXPECT_NEAR(grid.GetCoords().GetOrd2(), expected[1], 1e-3);
        SDI::PositionC back;
        CVT::ActiveCoordSysC().Convert2WGS84EllipsoidalPosition(grid, back);
        EXPECT_NEAR(back.GetCoords().GetOrd1(), p.lat, 1.6e-10) << "1 mm of latitude";
        EXPECT_NEAR(back.GetCoords().GetOrd2(), p.lon, 2.4e-10) << "1 mm of longitude at 47.5 N";
    }

    const StoredT stored = ReadBack(u"Site");
    EXPECT_TRUE(IsNew(stored));
    EXPECT_EQ(stored.distribution, distribution) << "the configuration's distribution";
    EXPECT_EQ(stored.geoid, u"");
    EXPECT_EQ(stored.tessel, u"");
    EXPECT_EQ(stored.transformationsOfName, 1u);
}

// A classic system stored with the inverse-distance distribution and set
// current again from a fresh connection: each control point converts onto
// its local coordinates and points between them take the residuals as
// numpy spreads them, where the plain fit misses by centimetres.
TEST_F(DetStoreTest, AStoredClassicSystemSpreadsTheResidualsOverItsConversions)
{
    std::vector<ControlPointT> points = MakePoints(6, 11);
    // Local coordinates off the fit by a few centimetres.
    const double offsets[6][3] = {{0.03, -0.02, 0.025}, {-0.025, 0.03, -0.02}, {0.02, 0.025, -0.03},
                                  {-0.03, -0.025, 0.02}, {0.025, -0.03, -0.025}, {-0.02, 0.02, 0.03}};
    for (std::size_t i = 0; i < points.size(); ++i) {
        for (int k = 0; k < 3; ++k) {
            points[i].grid[k] += offsets[i][k];
        }
    }
    ASSERT_NO_FATAL_FAILURE(KeyToStorePanel(u"Spread", points));
    std::map<std::u16string, unsigned> status; // each pair's use, by point
    for (const CVT::ControlPointPairC& pair : App()->GetDetModel()->GetCtrlPntPairs()) {
        status[std::u16string(pair.GetSourcePoint().GetPointId())] = static_cast<unsigned>(pair.GetStatus());
    }
    ABL::SelectChoice(StorePanel()->GetStoreDialog()->GetCrdSys()->GetLine(DET::CrdSysDialogC::LINE_DISTRIBUTION), 1);
    Press({GUI::KEY_F1});
    ASSERT_EQ(App(), nullptr) << Screen().Dump();

    ABL::AppSystemInfoC::Instance()->ClearJobs();
    ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
    ASSERT_NE(systems, nullptr) << ABL::AppSystemInfoC::Instance()->GetLastJobError();
    HelmertT stored{};
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const ODM::DbTransformationSetRefC set = ABL::FindRecordByName<ODM::DbTransformationSetKindT>(systems, u"Spread");
        ASSERT_FALSE(set.IsNull());
        EXPECT_EQ(static_cast<int>(set->GetKind()), 2) << "classic, in the converter's numbers";
        EXPECT_EQ(static_cast<int>(set->GetResidualDistributionKind()), 1);
        const ODM::DbTransformationRefC datum = set->GetDatumTransformation();
        ASSERT_FALSE(datum.IsNull());
        const auto* p = dynamic_cast<const ODM::DbHelmert3dTrfParamC*>(datum->GetTransformationParameters());
        ASSERT_NE(p, nullptr);
        stored = {{p->GetShiftdX(), p->GetShiftdY(), p->GetShiftdZ()},
                  {p->GetRotationX(), p->GetRotationY(), p->GetRotationZ()},
                  p->GetScale()};
        ASSERT_TRUE(ABL::AppSystemInfoC::Instance()->SetCurrentTransformationSet(*set.Ptr(), true))
            << ABL::AppSystemInfoC::Instance()->GetLastJobError();
        transaction.Commit();
    }

    // The residuals, computed minus given in the local cartesian frame, at
    // the WGS84 cartesian control points; asked at every control point, at
    // the midpoints of neighbours and at the field's centre.
    std::vector<std::array<double, 3>> asked; // latitude, longitude, height
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const ControlPointT& a = m_points[i];
        const ControlPointT& b = m_points[(i + 1) % m_points.size()];
        asked.push_back({a.lat, a.lon, a.h});
        asked.push_back({(a.lat + b.lat) / 2, (a.lon + b.lon) / 2, (a.h + b.h) / 2});
    }
    std::array<double, 3> centre{};
    for (const ControlPointT& p : m_points) {
        centre = {centre[0] + p.lat / 6, centre[1] + p.lon / 6, centre[2] + p.h / 6};
    }
    asked.push_back(centre);
    TestSupport::TempDir dir("det-spread");
    const std::filesystem::path input = dir.path() / "field.txt";
    {
        std::ofstream file(input);
        file.precision(17);
        file << 1 << ' ' << m_points.size() << '\n';
        for (const ControlPointT& p : m_points) {
            const Vec3 w = m_proj.wgsCartesian(p.lat, p.lon, p.h);
            const Vec3 computed = stored.apply(w);
            const Vec3 given = m_proj.localCartesian(p.grid);
            file << w[0] << ' ' << w[1] << ' ' << w[2] << ' ' << computed[0] - given[0] << ' ' << computed[1] - given[1]
                 << ' ' << computed[2] - given[2] << ' ' << status[p.id] << '\n';
        }
        for (const std::array<double, 3>& q : asked) {
            const Vec3 w = m_proj.wgsCartesian(q[0], q[1], q[2]);
            file << w[0] << ' ' << w[1] << ' ' << w[2] << '\n';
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
        const Vec3 w = m_proj.wgsCartesian(asked[i][0], asked[i][1], asked[i][2]);
        const Vec3 fitted = stored.apply(w);
        const Vec3 plain = m_proj.grid(fitted);
        const Vec3 expected = m_proj.grid({fitted[0] - r[0], fitted[1] - r[1], fitted[2] - r[2]});
        if (i % 2 == 0 && i / 2 < m_points.size()) {
            const ControlPointT& p = m_points[i / 2];
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(expected[k], p.grid[k], 1e-5) << "the peer puts a control point on its own";
            }
        }
        largestSpread = std::max({largestSpread, std::fabs(expected[0] - plain[0]), std::fabs(expected[1] - plain[1])});
        SDI::PositionC grid;
        CVT::ActiveCoordSysC().Convert2LocalGridPosition(ABL::TEST::measuredAt(asked[i][0], asked[i][1], asked[i][2]),
                                                        grid);
        EXPECT_NEAR(grid.GetCoords().GetOrd1(), expected[0], 1e-3) << "point " << i;
        EXPECT_NEAR(grid.GetCoords().GetOrd2(), expected[1], 1e-3) << "point " << i;
        EXPECT_NEAR(grid.GetCoords().GetOrd3(), expected[2], 1e-3) << "point " << i;
    }
    EXPECT_GT(largestSpread, 0.01) << "the spread residuals move points by centimetres";
}

// An existing name not picked on the begin panel: no keeps the old system
// as it was; yes replaces its transformation and pairs, one of each name.
TEST_F(DetStoreTest, AnExistingNameIsAskedForAndReplacedWhole)
{
    ASSERT_NO_FATAL_FAILURE(KeyToStorePanel(u"Site"));
    StoreOldSystem(u"Site");
    ABL::MessageAnswersC::Push(ANSWER_NO);
    const std::size_t before = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{6100});
    ASSERT_NE(StorePanel(), nullptr) << "the panel stays after a refused store";
    EXPECT_EQ(Panel(), 12);
    EXPECT_TRUE(IsOld(ReadBack(u"Site")));

    ABL::MessageAnswersC::Push(ANSWER_YES);
    const std::size_t asked = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(asked), std::vector<unsigned long>{6100});
    EXPECT_EQ(App(), nullptr) << Screen().Dump();
    const StoredT stored = ReadBack(u"Site");
    EXPECT_TRUE(IsNew(stored));
    EXPECT_EQ(stored.transformationsOfName, 1u);
    EXPECT_EQ(stored.parked, 0u) << "the old transformation and its pair swept";
}

// Inside a transaction of its caller the store refuses (20048) and writes
// nothing; without a name it asks for one (the framework's 66).
TEST_F(DetStoreTest, AStoreInsideATransactionOrWithoutANameWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(KeyToStorePanel(u"Site"));
    DET::DetCrdSysModelC* model = App()->GetDetModel();
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const std::size_t before = LogSize();
        EXPECT_FALSE(DET::UtilitiesC().StoreCrdSys(10030, model));
        EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{9997});
        transaction.Commit();
    }
    EXPECT_FALSE(ReadBack(u"Site").found);
    ABL::ShowText(StorePanel()->GetStoreDialog()->GetSummary()->GetLine(DET::SummaryDialogC::LINE_NAME), StringC());
    const std::size_t before = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{66});
    EXPECT_EQ(LoggedText(before).rfind("Message 66: Name: no value entered", 0), 0u) << LoggedText(before);
    EXPECT_EQ(Panel(), 12);
}

// "~" and digits is the form old parts are parked under while a store
// runs: a system of that name is refused as a reserved name (the
// framework's 65), and a transformation that only looks parked (stored so
// elsewhere) outlives the sweep of the store that follows.
TEST_F(DetStoreTest, AParkedLookingNameIsRefusedAndSuchARecordIsNotSwept)
{
    ASSERT_NO_FATAL_FAILURE(KeyToStorePanel(u"Site"));
    ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
    ASSERT_NE(systems, nullptr);
    std::u16string lookalike;
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbHelmert3dTrfParamC helmert;
        helmert.SetScale(1);
        ODM::DbTransformationC user(u"~0", 0.0, 0, &helmert);
        ODM::DbTransformationC* made = ODM::DbTransformationC::CreateTransformation(systems, &user);
        // Digits that are not its own id: a record parked under its id is the store's.
        StringC named;
        (void)named.Format(u"~%lu", made->GetUniqueId() + 1);
        lookalike = named.c_str();
        made->SetName(named.c_str());
        made->mark_modified();
        transaction.Commit();
    }
    ABL::ShowText(StorePanel()->GetStoreDialog()->GetSummary()->GetLine(DET::SummaryDialogC::LINE_NAME),
                  StringC(u"~12"));
    const std::size_t before = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{65});
    EXPECT_EQ(LoggedText(before).rfind("Message 65: ~12: this name is already used", 0), 0u) << LoggedText(before);
    EXPECT_EQ(Panel(), 12);
    EXPECT_FALSE(ReadBack(u"~12").found);

    ABL::ShowText(StorePanel()->GetStoreDialog()->GetSummary()->GetLine(DET::SummaryDialogC::LINE_NAME),
                  StringC(u"Site"));
    Press({GUI::KEY_F1});
    EXPECT_EQ(App(), nullptr) << Screen().Dump();
    EXPECT_TRUE(IsNew(ReadBack(u"Site")));
    ABL::TransactionManagerC transaction;
    transaction.Begin(false, true);
    EXPECT_EQ(TransformationNames(ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase())[lookalike], 1)
        << "the user's transformation was swept";
    transaction.Commit();
}

// F1 over an old system of the name, killed before each of its file calls
// or with one of them failing (an I/O error, a full disk): a fresh
// connection reads the old system or the new one, whole, each part under
// its own name (never the old parts renamed out of the way, nor the new
// parts beside the old system), and no parked record; once F1 returned,
// the new one. After a failed F1 the panel stays, and F1 again stores.
TEST_F(DetStoreTest, AStoreKilledOrFailingAnywhereLeavesTheOldSystemOrTheNewWhole)
{
    constexpr std::int32_t kStored = PanelStoreSweepT::kStored;
    constexpr std::int32_t kStoredAgain = PanelStoreSweepT::kStoredAgain;
    ASSERT_NO_FATAL_FAILURE(KeyToStorePanel(u"Site"));
    StoreOldSystem(u"Site");
    const DataFolderSnapshotT snapshot; // the panel reopens what it needs
    const PanelStoreSweepT store(snapshot, [&] {
        ABL::MessageAnswersC::Push(ANSWER_YES);
        Press({GUI::KEY_F1});
        return App() == nullptr;
    });
    std::size_t old = 0;
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        const StoredT stored = ReadBack(u"Site");
        EXPECT_EQ(stored.parked, 0u) << "an old part left renamed";
        if (IsOld(stored)) {
            ++old;
            EXPECT_NE(run.last(kStored, 0), 1) << "acknowledged, then lost";
            EXPECT_NE(run.last(kStoredAgain, 0), 1) << "acknowledged, then lost";
        } else {
            EXPECT_TRUE(IsNew(stored)) << "neither the old system nor the new one";
        }
        return !::testing::Test::HasFailure();
    };
    const long calls = store.CountCalls();
    ASSERT_GT(calls, 4);
    // What the failed store left, then what F1 again makes of it.
    const std::size_t storedAgain =
        store.FailEachCall(calls, true, [&](const PanelStoreSweepT::RunT& run, bool) { (void)check(run); });
    EXPECT_GT(storedAgain, 0u) << "no second F1 stored after a failed one";

    old = 0;
    const TestSupport::KillSweep::Run counted = store.KillEachCall(false, check);
    EXPECT_EQ(counted.last(kStored, 0), 1) << "the unkilled run stored";
    EXPECT_GT(old, 0u) << "no kill came before the store";
    snapshot.Restore();
}

// The transformation name the new system takes is held by another
// system's transformation: that one stays the other system's, whole with
// its pair, under a parked name the list of transformations leaves out; a
// parked record no system names (an older store cut short) goes with the
// store. The other system picked again shows its own name for the parked
// transformation, and its store removes the parked one.
TEST_F(DetStoreTest, APartAnotherSystemNamesStaysItsOwnAndOutOfTheList)
{
    ASSERT_NO_FATAL_FAILURE(KeyToStorePanel(u"Site"));
    StoreOldSystem(u"Other");
    ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
    ASSERT_NE(systems, nullptr);
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbHelmert3dTrfParamC helmert;
        helmert.SetScale(1);
        ODM::DbTransformationC stray(u"Stray", 0.0, 0, &helmert);
        (void)ODM::DbTransformationC::CreateTransformation(systems, &stray);
        transaction.Commit();
    }
    { // parked under its unique id, which the commit gave it
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        const ODM::DbTransformationRefC stray = ABL::FindRecordByName<ODM::DbTransformationKindT>(systems, u"Stray");
        ASSERT_FALSE(stray.IsNull());
        StringC parked;
        (void)parked.Format(u"~%lu", stray->GetUniqueId());
        stray->SetName(parked.c_str());
        stray->mark_modified();
        transaction.Commit();
    }
    Press({GUI::KEY_F1});
    ASSERT_EQ(App(), nullptr) << Screen().Dump();
    EXPECT_TRUE(IsNew(ReadBack(u"Site")));
    const StoredT other = ReadBack(u"Other");
    EXPECT_TRUE(other.found && other.shift[0] == 1 && other.shift[1] == 2 && other.shift[2] == 3 && other.pairs == 1)
        << "the other system lost its transformation";
    EXPECT_TRUE(ABL::IsParkedName(other.datum.c_str())) << std::string(other.datum.begin(), other.datum.end());
    EXPECT_EQ(other.parked, 1u) << "the stray parked record stays, or the other system's is gone";

    ABL::CommonDbListIteratorC list(ABL::COMBO_LINE_TRANSFORMATION);
    std::vector<std::u16string> listed;
    for (list.Reset(false); list.Advance();) {
        listed.emplace_back(list.GetElementStr().c_str());
    }
    EXPECT_EQ(std::count(listed.begin(), listed.end(), m_transformationName), 1);
    EXPECT_TRUE(std::none_of(listed.begin(), listed.end(),
                             [](const std::u16string& name) { return ABL::IsParkedName(name.c_str()); }))
        << "a parked name offered";

    // The other system picked and stored again: its transformation takes
    // the system's name, and the parked one goes.
    ASSERT_NO_FATAL_FAILURE(PickStoredSystem(u"Other"));
    EXPECT_EQ(std::u16string(App()->GetDetModel()->GetTransformation()->GetName()), u"Other");
    EXPECT_EQ(App()->GetDetModel()->GetCtrlPntPairs().size(), 1u) << "its stored pair is back in the table";
    // Stored as it was picked (its shifts and its pair).
    ASSERT_TRUE(DET::UtilitiesC().StoreCrdSys(10030, App()->GetDetModel()));
    const StoredT again = ReadBack(u"Other");
    EXPECT_EQ(again.datum, u"Other");
    EXPECT_EQ(again.shift[0], 1);
    EXPECT_EQ(again.pairs, 1u);
    EXPECT_EQ(again.parked, 0u) << "the parked transformation no system names is left";
    EXPECT_TRUE(IsNew(ReadBack(u"Site")));
}

// A record only named like a parked one (the number is not its own id: an
// ellipsoid, whose names are not reserved, or one imported) is the user's:
// its list offers it.
TEST_F(DetStoreTest, ARecordOnlyNamedLikeAParkedOneIsListed)
{
    ASSERT_NO_FATAL_FAILURE(KeyToStorePanel(u"Site"));
    ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
    ASSERT_NE(systems, nullptr);
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbEllipsoidC user(u"~999999", 6378137.0, 1 / 298.257223563, 0.0, 0);
        (void)ODM::DbEllipsoidC::CreateEllipsoid(systems, &user);
        transaction.Commit();
    }
    ABL::CommonDbListIteratorC list(ABL::COMBO_LINE_ELLIPSOID);
    EXPECT_TRUE(list.Search(StringC(u"~999999"), false)) << "a user's ellipsoid left out of the list";
}

// A two-step system's datum "D" whose name a classic system "D" takes:
// the datum stays the two-step system's under its parked name. The
// two-step system picked, taken through the parameter panel unchanged and
// stored again keeps that datum (its set names it, so it is not swept) and
// stores; both systems read back whole, and a
// parked record no system names goes with that store.
TEST_F(DetStoreTest, ASystemWhosePartWasParkedIsStoredAgainWithIt)
{
    ASSERT_NO_FATAL_FAILURE(StoreHybridSystem(true));
    const auto isTwin = [](const StoredT& s) {
        return s.found && s.kind == 4 && s.projected && s.ellipsoid == u"Bessel" && s.projection == u"TM9" &&
               s.shift[0] == 7 && s.shift[1] == 8 && s.shift[2] == 9;
    };

    ABL::MessageAnswersC::Push(ANSWER_YES); // the transformation "D" taken over
    ASSERT_NO_FATAL_FAILURE(KeyToStorePanel(u"D"));
    ASSERT_EQ(m_transformationName, u"D");
    long unasked = 0;
    ASSERT_FALSE(ABL::MessageAnswersC::Take(unasked)) << "not asked to take the transformation over";
    Press({GUI::KEY_F1});
    ASSERT_EQ(App(), nullptr) << Screen().Dump();
    ASSERT_TRUE(IsNew(ReadBack(u"D")));
    const StoredT parked = ReadBack(u"Twin");
    ASSERT_TRUE(isTwin(parked)) << "the two-step system lost its datum";
    ASSERT_TRUE(ABL::IsParkedName(parked.datum.c_str())) << std::string(parked.datum.begin(), parked.datum.end());

    { // a parked record no system names, left by an older store
        ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        ODM::DbHelmert3dTrfParamC helmert;
        helmert.SetScale(1);
        ODM::DbTransformationC stray(u"Stray", 0.0, 0, &helmert);
        (void)ODM::DbTransformationC::CreateTransformation(systems, &stray);
        transaction.Commit();
        transaction.Begin(true, false); // parked under the id the commit gave it
        const ODM::DbTransformationRefC found = ABL::FindRecordByName<ODM::DbTransformationKindT>(systems, u"Stray");
        ASSERT_FALSE(found.IsNull());
        found->SetName(ABL::ParkedName(found->GetUniqueId()).c_str());
        found->mark_modified();
        transaction.Commit();
    }
    ASSERT_EQ(ReadBack(u"Twin").parked, 2u);

    ASSERT_NO_FATAL_FAILURE(PickStoredSystem(u"Twin"));
    ASSERT_NO_FATAL_FAILURE(KeyThroughParameterPanel(0, "Twin", TWO_STEP_LABELS));
    ASSERT_NE(App()->GetDetModel()->GetDatumTransformation(), nullptr);
    EXPECT_EQ(std::u16string(App()->GetDetModel()->GetDatumTransformation()->GetName()), parked.datum);
    const std::size_t before = LogSize();
    EXPECT_TRUE(DET::UtilitiesC().StoreCrdSys(10030, App()->GetDetModel()));
    EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{}) << "an error shown";
    const StoredT again = ReadBack(u"Twin");
    EXPECT_TRUE(isTwin(again)) << "stored again without its datum";
    EXPECT_EQ(again.datum, parked.datum) << "its own datum, not the classic system's";
    EXPECT_EQ(again.parked, 1u) << "its datum swept, or the stray parked record left";
    EXPECT_TRUE(IsNew(ReadBack(u"D")));

    // None chosen instead of the kept datum is no datum: F1 refuses it.
    for (int panel = 0; panel < 4 && App() != nullptr; ++panel) {
        Press({GUI::KEY_ESC}); // back to the desktop
    }
    ASSERT_EQ(App(), nullptr) << Screen().Dump();
    ASSERT_NO_FATAL_FAILURE(PickStoredSystem(u"Twin"));
    Press({GUI::KEY_ESC});
    auto* parameters = dynamic_cast<DET::ParameterPanelControllerC*>(App()->GetController(2));
    ASSERT_NE(parameters, nullptr) << Screen().Dump();
    ASSERT_EQ(ScreenTest::Utf8(Screen().lines).at(1), "  Twin") << Screen().Dump();
    parameters->GetParameterDialog()->GetDatumLine()->SelectNone();
    const std::size_t refused = LogSize();
    Press({GUI::KEY_F1});
    EXPECT_EQ(MessagesSince(refused), std::vector<unsigned long>{6122}) << "none taken as the kept datum";
    EXPECT_EQ(Panel(), 2) << Screen().Dump();
}

// A one-step system's map projection "Twin~Map" that a classic system
// took from the list of projections: the one-step system stored again
// parks it for the classic one, which keeps it (its set names it, so it is
// not swept) when it is picked, taken through the parameter panel
// unchanged and stored again in turn.
TEST_F(DetStoreTest, AProjectionParkedForAnotherSystemIsKeptWhenThatSystemIsStoredAgain)
{
    ASSERT_NO_FATAL_FAILURE(KeyToStorePanel(u"Site"));
    StoreOldSystem(u"Other");
    Press({GUI::KEY_F1});
    ASSERT_EQ(App(), nullptr) << Screen().Dump();
    ASSERT_NO_FATAL_FAILURE(StoreHybridSystem(false));
    { // "Other" on the projection taken from the list
        ODM::DbDatabaseC* systems = ABL::AppSystemInfoC::Instance()->GetCoordSysDatabase();
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        const ODM::DbTransformationSetRefC other =
            ABL::FindRecordByName<ODM::DbTransformationSetKindT>(systems, u"Other");
        ASSERT_FALSE(other.IsNull());
        other->SetProjection(ABL::FindRecordByName<ODM::DbProjectionKindT>(systems, u"Twin~Map"));
        other->mark_modified();
        transaction.Commit();
    }
    ASSERT_EQ(ReadBack(u"Twin").projection, u"Twin~Map");
    ASSERT_EQ(ReadBack(u"Other").projection, u"Twin~Map");

    ASSERT_NO_FATAL_FAILURE(PickStoredSystem(u"Twin"));
    { // the grid the one-step run makes
        ODM::DbTransverseMercatorPrjParamC tm;
        tm.SetScale0(1);
        tm.SetZoneWidth(0.1);
        const ODM::DbProjectionC grid(u"", 0.0, 0, &tm);
        App()->GetDetModel()->SetProjection(&grid);
    }
    ASSERT_TRUE(DET::UtilitiesC().StoreCrdSys(10030, App()->GetDetModel()));
    ASSERT_EQ(ReadBack(u"Twin").projection, u"Twin~Map");
    const std::u16string parked = ReadBack(u"Other").projection;
    ASSERT_TRUE(ABL::IsParkedName(parked.c_str())) << std::string(parked.begin(), parked.end());

    for (int panel = 0; panel < 4 && App() != nullptr; ++panel) {
        Press({GUI::KEY_ESC}); // back to the desktop
    }
    ASSERT_EQ(App(), nullptr) << Screen().Dump();
    ASSERT_NO_FATAL_FAILURE(PickStoredSystem(u"Other"));
    ASSERT_NO_FATAL_FAILURE(KeyThroughParameterPanel(1, "Other", CLASSIC_LABELS));
    const std::size_t before = LogSize();
    EXPECT_TRUE(DET::UtilitiesC().StoreCrdSys(10030, App()->GetDetModel()));
    EXPECT_EQ(MessagesSince(before), std::vector<unsigned long>{}) << "an error shown";
    const StoredT other = ReadBack(u"Other");
    EXPECT_EQ(other.projection, parked) << "its own projection, not the one-step system's";
    EXPECT_EQ(other.shift[0], 1);
    EXPECT_EQ(ReadBack(u"Twin").projection, u"Twin~Map");
}

// The classic one-point localisation keyed from the desktop: the shifts
// are PROJ's local minus WGS84 cartesian of the common point (rotations 0,
// scale 1), F2 shows them as grid differences at the point (PROJ's grid
// with and without the shifts), and the stored system takes the common
// point onto its local coordinates.
TEST_F(DetStoreTest, AClassicLocalisationShiftsTheCommonPointOntoItsLocalCoordinates)
{
    m_points = MakePoints(3);
    Store(m_points);
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    auto* begin = dynamic_cast<DET::BeginPanelControllerC*>(App()->GetController(0));
    ASSERT_NE(begin, nullptr);
    ABL::ShowText(begin->GetDialog()->GetNameLine(), StringC(u"One"));
    ABL::SelectChoice(begin->GetDialog()->GetProcedureLine(), 1);
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 1) << Screen().Dump();
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 2) << Screen().Dump();
    auto* parameters = dynamic_cast<DET::ParameterPanelControllerC*>(App()->GetController(2));
    ASSERT_TRUE(parameters->GetParameterDialog()->GetEllipsoidLine()->SelectName(StringC(u"Bessel")));
    ASSERT_TRUE(parameters->GetParameterDialog()->GetProjectionLine()->SelectName(StringC(u"TM9")));
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 20) << Screen().Dump();
    auto* common = dynamic_cast<DET::CommonPntPanelControllerC*>(App()->GetController(20));
    ASSERT_NE(common, nullptr);
    DET::CommonPntDialogC* dialog = common->GetCommonPntDialog();

    const ControlPointT& p = m_points[1];
    ASSERT_TRUE(dialog->GetSourceList()->SelectedPoint(StringC(p.id.c_str()), false)) << Screen().Dump();
    ASSERT_TRUE(dialog->GetDestinationList()->SelectedPoint(StringC(p.id.c_str()), false)) << Screen().Dump();
    ASSERT_NE(dialog->GetHeightSourceLine(), nullptr);
    ABL::SelectChoice(dialog->GetHeightSourceLine(), 1); // the local point keeps its height
    Press({GUI::KEY_F1});
    ASSERT_EQ(Panel(), 23) << Screen().Dump();
    ASSERT_EQ(App()->GetDetModel()->GetCtrlPntPairs().size(), 1u);
    const auto* helmert = dynamic_cast<const ODM::DbHelmert3dTrfParamC*>(
        App()->GetDetModel()->GetTransformation()->GetTransformationParameters());
    ASSERT_NE(helmert, nullptr);
    EXPECT_EQ(helmert->GetRotationX(), 0);
    EXPECT_EQ(helmert->GetRotationY(), 0);
    EXPECT_EQ(helmert->GetRotationZ(), 0);
    EXPECT_EQ(helmert->GetScale(), 1);
    const Vec3 wgs = m_proj.wgsCartesian(p.lat, p.lon, p.h);
    const Vec3 local = m_proj.localCartesian(p.grid);
    auto* crdSys = dynamic_cast<DET::CrdSysPanelControllerC*>(App()->GetController(23));
    ASSERT_NE(crdSys, nullptr);
    DET::StrictCrdSystemDialogC* strict = crdSys->GetStrictDialog();
    using LineT = DET::StrictCrdSystemDialogC::LineT;
    const LineT lines[3] = {LineT::LINE_X, LineT::LINE_Y, LineT::LINE_Z};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(ABL::ValueOf(strict->GetLine(lines[k])), local[k] - wgs[k], 1e-4) << "shift " << k;
    }

    Press({GUI::KEY_F2});
    ASSERT_TRUE(strict->IsShowingGridDifferences()) << Screen().Dump();
    const Vec3 shifted = m_proj.grid(local); // the WGS84 point moved by the shifts
    const Vec3 unshifted = m_proj.grid(wgs);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(ABL::ValueOf(strict->GetLine(lines[k])), shifted[k] - unshifted[k], 1e-4) << "grid difference " << k;
    }
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/csysapp/tests/data/localisation_grid_differences.bmp.gz"),
        "det-localisation-grid-differences");
    Press({GUI::KEY_F2});
    EXPECT_FALSE(strict->IsShowingGridDifferences());
    EXPECT_NEAR(ABL::ValueOf(strict->GetLine(LineT::LINE_X)), local[0] - wgs[0], 1e-4) << "the shifts again";

    Press({GUI::KEY_F1});
    EXPECT_EQ(App(), nullptr) << Screen().Dump();
    SDI::PositionC grid;
    CVT::ActiveCoordSysC().Convert2LocalGridPosition(ABL::TEST::measuredAt(p.lat, p.lon, p.h), grid);
    EXPECT_NEAR(grid.GetCoords().GetOrd1(), p.grid[0], 1e-4);
    EXPECT_NEAR(grid.GetCoords().GetOrd2(), p.grid[1], 1e-4);
    EXPECT_NEAR(grid.GetCoords().GetOrd3(), p.grid[2], 1e-4);
    m_transformationName = u"One";
    const StoredT stored = ReadBack(u"One");
    EXPECT_TRUE(stored.found);
    EXPECT_EQ(stored.kind, 2) << "classic, stored in the converter's numbers";
    EXPECT_EQ(stored.distribution, 0) << "a localisation distributes no residuals";
    EXPECT_EQ(stored.pairs, 1u);
}

} // namespace DetStoreTests
