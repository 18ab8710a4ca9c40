// The inverse on the receiver's screens, reached from the calculations
// menu, on points of a real job in UTM zone 32 on WGS84: what it shows and
// stores equals numpy's arithmetic on PROJ's grid coordinates, its
// ellipsoid distance GeographicLib's geodesic (GeodSolve), its ground
// distance that at the points' mean height; the keys of a value not
// computed are absent. A point outside the zone is refused with 5512 and
// nothing is stored.
#include "COG_CogoApplication.h"
#include "COG_Inverse.h"
#include "COG_InverseMapView.h"
#include "COG_InverseRecords.h"
#include "COG_LastInverse.h"
#include "COG_LastInverseTest.h"

#include "CVT_GeoidFileWriter.h"
#include "CVT_GeoidModel.h"
#include "CogoJobFixture.h"
#include "GBL_SurveyController.h"
#include "GblInitMenuKeys.h"
#include "KillSweep.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "CVT_ActiveCoordSys.h"
#include "mathkit/MAT_Survey.h"
#include "CVT_ControlPointPairSet.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_StartApplication.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/tests/AblJobFixture.h"
#include "appframe/tests/AblPointStore.h"
#include "testsupport/TestSupport.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_MessageDialog.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

extern "C" unsigned long Start10020(unsigned long a, unsigned long b);

namespace CogInverseTests {

using namespace CogTest;

constexpr double MM = 1e-3;

struct ExpectedT {
    double bearing, horizontal, dh, slope, grade, de, dn;
};

// numpy's inverse of the two places on PROJ's grid (inverse_expected.py).
ExpectedT numpyInverse(const PlaceT& a, const PlaceT& b)
{
    TestSupport::TempDir dir("cog-numpy");
    const std::filesystem::path input = dir.path() / "pairs.txt";
    {
        std::ofstream file(input);
        file.precision(17);
        const auto [n1, e1] = projGrid(a);
        const auto [n2, e2] = projGrid(b);
        file << n1 << ' ' << e1 << ' ' << a.h << ' ' << n2 << ' ' << e2 << ' ' << b.h << '\n';
    }
    ExpectedT x{};
    const std::optional<std::string> out =
        peer({"/usr/bin/python3",
              TestSupport::sourcePath("Applications/Common/COGO/tests/inverse_expected.py").string(), input.string()});
    std::istringstream in(out.value_or(""));
    EXPECT_TRUE(in >> x.bearing >> x.horizontal >> x.dh >> x.slope >> x.grade >> x.de >> x.dn)
        << "python3 with numpy (python3-numpy) is needed: " << out.value_or("");
    return x;
}

// GeographicLib's geodesic length between the places.
double geodesic(const PlaceT& a, const PlaceT& b)
{
    std::ostringstream line;
    line.precision(15);
    line << a.latDeg << ' ' << a.lonDeg << ' ' << b.latDeg << ' ' << b.lonDeg;
    const std::optional<std::string> out =
        peer({"/usr/bin/GeodSolve", "-i", "-p", "9", "--input-string", line.str()});
    std::istringstream in(out.value_or(""));
    double azi1 = 0, azi2 = 0, s12 = std::nan("");
    in >> azi1 >> azi2 >> s12;
    return s12;
}

double gaussianRadius(double latDeg)
{
    const double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
    const double s = std::sin(latDeg * DEG);
    return a * std::sqrt(1 - e2) / (1 - e2 * s * s);
}

// Some 9 km apart, near the zone's central meridian.
const PlaceT A{u"A", 48.0, 9.5, 500.0};
const PlaceT B{u"B", 48.05, 9.6, 620.0};
const PlaceT OUTSIDE_ZONE{u"FAR", 48.0, 60.0, 100.0}; // 51 degrees east of the zone

class CogoInverseTest : public CogTest::CogoJobTest {
protected:
    // The menu's first item, from the desktop.
    COG::InverseControllerC* OpenInverse()
    {
        EXPECT_EQ(Start10020(0, 0), ABL::START_OK);
        GUI::PresentationLoopC::ProcessPending();
        Press({'1'});
        auto* app = dynamic_cast<COG::CogoApplicationC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        EXPECT_NE(app, nullptr);
        auto* inverse = app != nullptr ? dynamic_cast<COG::InverseControllerC*>(
                                             app->GetController(COG::CogoApplicationC::SLOT_INVERSE))
                                       : nullptr;
        EXPECT_NE(inverse, nullptr) << Screen().Dump();
        return inverse;
    }
    // Chooses the points as a key on the line does.
    static void Choose(COG::InverseControllerC* inverse, const char16_t* from, const char16_t* to)
    {
        COG::InverseInputDialogC* page = inverse->GetInputPage()->GetDialog();
        CogTest::choose(page->GetFromPointDataManagementCtrl(), from);
        CogTest::choose(page->GetToPointDataManagementCtrl(), to);
    }
    static std::string Utf8(const std::u16string& s) { return ScreenTest::Utf8(s); }
    // What a reader of the reopened job finds of an inverse record.
    struct StoredT {
        std::set<std::string> keys;
        double bearing, horizontal, dh, slope, grade, de, dn, created;
        StringC quadrant, from, to, record;
        unsigned long recordType = 0;
    };
    std::vector<StoredT> Records()
    {
        std::vector<StoredT> found;
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        for (const ODM::DbPointResultRefC& result : ABL::TEST::pointResultsOf(m_job)) {
            if (std::string(result->GetRoleName()) != "PointTo") {
                continue;
            }
            COG::DbCogoInversePointResultAccessorC r(const_cast<ODM::DbGenericResultC*>(result->PeekGenericPointResData()));
            StoredT s;
            char key[64] = {};
            ODM::DbVariantC value;
            for (bool more = r.GetFirstVariant(key, value); more; more = r.GetNextVariant(key, value)) {
                s.keys.insert(key);
            }
            s.bearing = r.GetBearing();
            s.horizontal = r.GetHorizDist();
            s.dh = r.GetDiffHeight();
            s.slope = r.GetSlopeDist();
            s.grade = r.GetGrade();
            s.de = r.GetDiffEasting();
            s.dn = r.GetDiffNorthing();
            s.created = r.GetCreationTime();
            s.quadrant = r.GetQuadrant();
            if (!r.GetPoint1().IsNull()) {
                s.from = StringC(r.GetPoint1()->GetAbstractPoint()->GetPointId());
            }
            s.to = StringC(result->GetTechnicalPoint()->GetAbstractPoint()->GetPointId());
            const ODM::DbApplicationRefC run = result->GetApplication();
            if (!run.IsNull()) {
                s.record = StringC(run->GetApplId());
                s.recordType = run->GetApplType();
            }
            found.push_back(s);
        }
        transaction.Commit();
        return found;
    }
    std::vector<std::string> Messages() { return m_system.LoggedTexts(); }
};

TEST_F(CogoInverseTest, ShownAndStoredAsNumpyComputesOnProjGrid)
{
    Store(A);
    Store(B);
    COG::InverseControllerC* inverse = OpenInverse();
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(Utf8(Screen().title), "Inverse");
    Choose(inverse, u"A", u"B");
    const ExpectedT x = numpyInverse(A, B);
    COG::InverseModelC* model = inverse->GetInverseModel();
    EXPECT_TRUE(model->m_positionsValid);
    EXPECT_TRUE(model->m_heightsValid);
    EXPECT_NEAR(model->m_horizDist, x.horizontal, MM);
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.3f m", x.horizontal);
    EXPECT_EQ(Shown("Horizontal distance"), shown) << Screen().Dump();
    std::snprintf(shown, sizeof shown, "%.3f m", x.dh);
    EXPECT_EQ(Shown("Height difference"), shown);

    Press({GUI::KEY_F1});
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u) << Screen().Dump();
    const StoredT& r = records[0];
    EXPECT_EQ(r.keys, (std::set<std::string>{"_Point1", "_Bearing", "_Quadrant", "_HorizDist", "_DiffEasting",
                                             "_DiffNorthing", "_DiffHeight", "_SlopeDist", "_Grade", "_CreationTime"}));
    EXPECT_NEAR(r.bearing, x.bearing, 1e-9);
    EXPECT_EQ(r.quadrant, StringC(u"NE"));
    EXPECT_NEAR(r.horizontal, x.horizontal, MM);
    EXPECT_NEAR(r.dh, x.dh, MM);
    EXPECT_NEAR(r.slope, x.slope, MM);
    EXPECT_NEAR(r.grade, x.grade, 1e-9);
    EXPECT_NEAR(r.de, x.de, MM);
    EXPECT_NEAR(r.dn, x.dn, MM);
    EXPECT_GT(r.created, 0.0);
    EXPECT_EQ(r.from, StringC(u"A"));
    EXPECT_EQ(r.to, StringC(u"B"));
    EXPECT_EQ(r.record, StringC(u"COGO"));
    EXPECT_EQ(r.recordType, 10021u);
}

// With a geoid in the active system the points' heights reach the inverse
// as orthometric heights h - N: a geoid file written node by node with a
// separation linear in latitude and longitude (any interpolation gives N
// exactly), and numpy's inverse on PROJ's grid with those heights.
TEST_F(CogoInverseTest, WithAGeoidTheHeightsAreOrthometric)
{
    CVT::test::TempDirC dir;
    CVT::test::GeoidSpecT raster;
    raster.lower = 47.5 * DEG;
    raster.left = 9.0 * DEG;
    raster.ns = raster.ew = 0.25 * DEG;
    raster.rows = raster.columns = 9;
    raster.separation = [](uint32_t row, uint32_t column) { return 40.0 + 2.0 * row + 1.0 * column; };
    const auto separation = [](const PlaceT& p) { return 40.0 + 2.0 * (p.latDeg - 47.5) / 0.25 + (p.lonDeg - 9.0) / 0.25; };
    CVT::GeoidModelC geoid;
    geoid.SetFileName(dir.write("geoid.bin", CVT::test::geoidFile(raster)).c_str());
    geoid.SetSystemKind(SDI::CoordinateReferenceSystemC::CoordSystemKindT(2));
    geoid.SetDatumKind(SDI::CoordinateReferenceSystemC::GeodeticDatumKindT(0));
    CVT::TransformationSetC system = ABL::TEST::Utm32OnWgs84();
    system.SetGeoidModel(&geoid);
    CVT::ActiveCoordSysC().SetActiveCoordinateSystem(system);
    Store(A);
    Store(B);
    PlaceT orthoA = A;
    PlaceT orthoB = B;
    orthoA.h -= separation(A);
    orthoB.h -= separation(B);
    ASSERT_NEAR(separation(B) - separation(A), 0.8, 1e-9) << "the geoid changes the height difference";

    COG::InverseControllerC* inverse = OpenInverse();
    ASSERT_NE(inverse, nullptr);
    Choose(inverse, u"A", u"B");
    const ExpectedT x = numpyInverse(orthoA, orthoB);
    const COG::InverseModelC* model = inverse->GetInverseModel();
    EXPECT_TRUE(model->m_heightsValid);
    EXPECT_NEAR(model->m_heightDiff, x.dh, MM);
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.3f m", x.dh);
    EXPECT_EQ(Shown("Height difference"), shown) << Screen().Dump();
    Press({GUI::KEY_F1});
    const auto records = Records();
    ASSERT_EQ(records.size(), 1u) << Screen().Dump();
    EXPECT_NEAR(records[0].dh, x.dh, MM);
    EXPECT_NEAR(records[0].slope, x.slope, MM);
    EXPECT_NEAR(records[0].grade, x.grade, 1e-9);
    EXPECT_NEAR(records[0].horizontal, x.horizontal, MM) << "the grid distance is the geoid's no business";
}

// Kind 4 is GeographicLib's geodesic, kind 2 that at the mean height.
TEST_F(CogoInverseTest, EllipsoidAndGroundDistances)
{
    Store(A);
    Store(B);
    COG::InverseControllerC* inverse = OpenInverse();
    ASSERT_NE(inverse, nullptr);
    COG::InverseModelC* model = inverse->GetInverseModel();
    ASSERT_NE(model->GetConfigModel(), nullptr);
    const double s12 = geodesic(A, B);
    const double r = gaussianRadius((A.latDeg + B.latDeg) / 2);
    struct CaseT {
        unsigned short kind;
        double expected;
        const char* label;
    };
    for (const CaseT& c : {CaseT{1, s12, "Ellipsoid distance"}, CaseT{2, s12 * (r + (A.h + B.h) / 2) / r, "Ground distance"}}) {
        SCOPED_TRACE(c.kind);
        model->GetConfigModel()->m_usDistanceKind = c.kind;
        Choose(inverse, u"A", u"B");
        EXPECT_NEAR(model->m_horizDist, c.expected, MM);
        Press({GUI::KEY_F1});
        EXPECT_NEAR(Records().back().horizontal, c.expected, MM);
    }
}

// A point without a height, and two at one place: the keys of what was not
// computed are absent.
TEST_F(CogoInverseTest, KeysOfValuesNotComputedAreAbsent)
{
    Store(A);
    Store(PlaceT{u"P2D", 48.01, 9.51, 0.0}, 0);
    Store(PlaceT{u"TWIN", A.latDeg, A.lonDeg, 530.0});
    COG::InverseControllerC* inverse = OpenInverse();
    ASSERT_NE(inverse, nullptr);
    Choose(inverse, u"A", u"P2D");
    Press({GUI::KEY_F1});
    Choose(inverse, u"A", u"TWIN");
    Press({GUI::KEY_F1});
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    // A position without a height: no height difference, slope or grade.
    EXPECT_EQ(records[0].keys, (std::set<std::string>{"_Point1", "_Bearing", "_Quadrant", "_HorizDist", "_DiffEasting",
                                                      "_DiffNorthing", "_CreationTime"}));
    // One place: the distance, no bearing or quadrant, the grade 0.
    EXPECT_EQ(records[1].keys, (std::set<std::string>{"_Point1", "_HorizDist", "_DiffEasting", "_DiffNorthing",
                                                      "_DiffHeight", "_SlopeDist", "_Grade", "_CreationTime"}));
    EXPECT_EQ(records[1].grade, 0.0);
    EXPECT_NEAR(records[1].dh, 30.0, MM);
}

TEST_F(CogoInverseTest, APointOutsideTheZoneIsRefusedAndNothingStored)
{
    Store(A);
    Store(OUTSIDE_ZONE);
    COG::InverseControllerC* inverse = OpenInverse();
    ASSERT_NE(inverse, nullptr);
    Choose(inverse, u"A", u"FAR");
    const std::size_t before = Messages().size();
    Press({GUI::KEY_F1});
    const std::vector<std::string> messages = Messages();
    ASSERT_GT(messages.size(), before);
    EXPECT_EQ(messages[before].rfind("Message 5512", 0), 0u) << messages[before];
    EXPECT_TRUE(Records().empty());
}

// Opened by the traverse, the inverse closes with 1 once it stored.
TEST_F(CogoInverseTest, OpenedByACalculationItClosesOnceStored)
{
    Store(A);
    Store(B);
    auto* inverse = dynamic_cast<COG::InverseControllerC*>(
        ABL::ControllerFactoryContainerC::Instance()->CreateController(COG::InverseControllerC::CONTROLLER_ID));
    ASSERT_NE(inverse, nullptr);
    inverse->GetInverseModel()->m_callingApplication = 10022;
    auto* app = new GUI::SingleControllerAppC;
    long closedWith = 0;
    struct Watch : OBS::CommandC {
        long* code;
        void On(unsigned short event, unsigned long) { *code = event; }
    } watch;
    watch.code = &closedWith;
    OBS::ObserverC observer(&Watch::On, &watch);
    observer.Attach(app->GetOnApplicationClosedSubject());
    ASSERT_TRUE(app->SetController(inverse));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    Choose(inverse, u"A", u"B");
    Press({GUI::KEY_F1});
    EXPECT_EQ(Records().size(), 1u);
    EXPECT_EQ(closedWith, 1);
}

// F5 on a point line measures a new point (the survey screen 114, here
// closed as it closes once it stored a point): the line takes it and the
// inverse is computed to it; the settings' survey option sets bit 0x1.
TEST_F(CogoInverseTest, F5MeasuresANewPointThatTheFocusedLineTakes)
{
    Store(A);
    Store(B);
    COG::InverseControllerC* inverse = OpenInverse();
    ASSERT_NE(inverse, nullptr);
    EXPECT_EQ(Utf8(Screen().keys[4]), "MEAS");
    COG::InverseInputControllerC* input = inverse->GetInputPage();
    auto survey = [&]() -> GUI::ControllerC* {
        GUI::ControllerC* host = input->GetController(ABL::DataManagementPointCtrlC::SURVEY_CHILD_ID);
        return host != nullptr ? host->GetController(ABL::DataManagementPointCtrlC::SURVEY_CONTROLLER) : nullptr;
    };
    auto modifier = [&] { return dynamic_cast<ABL::SurveyModelC*>(survey()->GetModel())->GetSurveyModifier(); };

    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_F5}); // on the to line
    ASSERT_NE(dynamic_cast<GBL::SurveyControllerC*>(survey()), nullptr) << Screen().Dump();
    EXPECT_EQ(modifier() & 0x3ul, ABL::SurveyModelC::SM_EndSurvey) << "survey mode 2";
    inverse->GetInverseModel()->GetConfigModel()->m_bSurveyModifierBit0 = true;
    Press({GUI::KEY_ESC});
    EXPECT_EQ(survey(), nullptr) << Screen().Dump();
    EXPECT_EQ(inverse->GetInverseModel()->m_toId, StringC(u"B")) << "back without a point";

    Press({GUI::KEY_F5});
    ASSERT_NE(survey(), nullptr);
    EXPECT_EQ(modifier() & 0x3ul, ABL::SurveyModelC::SM_EndSurvey | 0x1ul) << "survey mode 3";
    const PlaceT C{u"C", 48.02, 9.55, 540.0};
    const unsigned long measured =
        ABL::TEST::storeMeasurement(m_job, C.id, ABL::TEST::measuredAt(C.latDeg * DEG, C.lonDeg * DEG, C.h), 9.0);
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        dynamic_cast<ABL::SurveyModelC*>(survey()->GetModel())->SetPointRef(ABL::TEST::pointOf(m_job, measured));
        transaction.Commit();
    }
    ASSERT_TRUE(survey()->Close(1, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(inverse->GetInverseModel()->m_toId, StringC(u"C"));
    EXPECT_EQ(inverse->GetInverseModel()->m_fromId, StringC(u"A"));
    const auto [nA, eA] = CogTest::projGrid(A);
    const auto [nC, eC] = CogTest::projGrid(C);
    EXPECT_NEAR(inverse->GetInverseModel()->m_diffNorthing, nC - nA, 1e-3);
    EXPECT_NEAR(inverse->GetInverseModel()->m_diffEasting, eC - eA, 1e-3);
    COG::InverseInputDialogC* page = input->GetDialog();
    EXPECT_TRUE(page->GetFromPointDataManagementCtrl()->SelectedPoint(u"C", false)) << "both lines list it";
}

// The survey screen F5 opens over the input page shows its own keys alone:
// neither the page's nor those of the inverse and the calculations above it
// (SHIFT F2, the settings) run under it. ESC takes it back and leaves the
// inverse as it was.
TEST_F(CogoInverseTest, TheSurveyScreenOverAPointLineShowsOnlyItsOwnKeys)
{
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8;
    Store(A);
    Store(B);
    COG::InverseControllerC* inverse = OpenInverse();
    ASSERT_NE(inverse, nullptr);
    COG::InverseInputControllerC* input = inverse->GetInputPage();
    const std::string inverseKeys = GBL::TEST::KeyBar(false);
    const std::string inverseShiftKeys = GBL::TEST::KeyBar(true);
    ASSERT_NE(inverseShiftKeys.find("CONF"), std::string::npos) << inverseShiftKeys;

    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_F5}); // on the to line
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheChildShowsOnlyItsOwnKeys(
        *input, ABL::DataManagementPointCtrlC::SURVEY_CHILD_ID, "OCUPY||||HIDDN||", "||||INDIV|QUIT|",
        {GUI::KEY_F2, GUI::KEY_F3, GUI::KEY_F4, SHIFT_F2}));
    EXPECT_EQ(inverse->GetController(COG::InverseControllerC::CONFIG_CONTROLLER_ID), nullptr) << "no settings opened";

    Press({GUI::KEY_ESC});
    auto* app = dynamic_cast<COG::CogoApplicationC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    ASSERT_NE(app, nullptr);
    ASSERT_EQ(app->GetActiveController(), inverse) << Screen().Dump();
    EXPECT_EQ(input->GetController(ABL::DataManagementPointCtrlC::SURVEY_CHILD_ID), nullptr);
    EXPECT_EQ(GBL::TEST::KeyBar(false), inverseKeys);
    EXPECT_EQ(GBL::TEST::KeyBar(true), inverseShiftKeys);
}

// F1's store killed before each of its file calls: the job reopens with the
// inverse whole or absent, and whole once F1 returned having stored.
class CogoInverseSweep : public CogoInverseTest {
protected:
    static constexpr std::int32_t kStored = 1;
    // A new job with the two points, closed.
    void prepare()
    {
        ASSERT_NO_FATAL_FAILURE(makeSweepJob());
        Store(A);
        Store(B);
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        m_job = nullptr;
    }
    // The screen from the menu, the points chosen, F1.
    void storeWithF1()
    {
        if (!activateSweepJob()) {
            return;
        }
        COG::InverseControllerC* inverse = OpenInverse();
        if (inverse == nullptr) {
            return;
        }
        Choose(inverse, u"A", u"B");
        Press({GUI::KEY_F1});
        TestSupport::KillSweep::note(kStored, inverse->GetInverseModel()->AreResultsStored() ? 1 : 0);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
    }
    std::vector<StoredT> reopened()
    {
        EXPECT_TRUE(activateSweepJob()) << "the job opens";
        std::vector<StoredT> records = m_job != nullptr ? Records() : std::vector<StoredT>{};
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        m_job = nullptr;
        return records;
    }
    static bool whole(const StoredT& r)
    {
        return r.keys.size() == 10 && r.from == StringC(u"A") && r.to == StringC(u"B") && r.recordType == 10021;
    }
};

TEST_F(CogoInverseSweep, AStoreKilledAnywhereLeavesTheInverseWholeOrAbsent)
{
    std::size_t absent = 0;
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        const std::vector<StoredT> records = reopened();
        EXPECT_LE(records.size(), 1u);
        if (records.empty()) {
            ++absent;
            EXPECT_NE(run.last(kStored, 0), 1) << "acknowledged, then lost";
        } else {
            EXPECT_TRUE(whole(records[0]));
        }
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run counted = TestSupport::KillSweep(work())
                                                    .before([this] { prepare(); })
                                                    .budget(24)
                                                    .sweep([this] { storeWithF1(); }, check);
    EXPECT_EQ(counted.last(kStored, 0), 1) << "the unkilled run stored";
    const std::vector<StoredT> records = reopened();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(whole(records[0]));
    EXPECT_GT(absent, 0u) << "no kill came before the store";
}

// The last inverse list opened from the test screen (5002) with F4 on its
// distance line: every load lists the job's inverses once; a same place
// lists "-----" as bearing; a bearing counted from south adds pi; search;
// F1 hands the distance back; a delete stays deleted in the reopened job.
TEST_F(CogoInverseTest, TheLastInverseListListsHandsBackAndDeletes)
{
    const PlaceT a1{u"A1", 48.0, 9.5, 500.0}, b2{u"B2", 48.01, 9.52, 510.0}, c3{u"C3", 48.02, 9.5, 505.0};
    const PlaceT twin{u"TWIN", c3.latDeg, c3.lonDeg, 540.0};
    for (const PlaceT& p : {a1, b2, c3, twin}) {
        Store(p);
    }
    COG::InverseControllerC* inverse = OpenInverse();
    ASSERT_NE(inverse, nullptr);
    for (auto [from, to] : {std::pair{u"A1", u"B2"}, std::pair{u"B2", u"C3"}, std::pair{u"C3", u"TWIN"},
                            std::pair{u"A1", u"TWIN"}}) {
        Choose(inverse, from, to);
        Press({GUI::KEY_F1});
    }
    const std::vector<StoredT> stored = Records();
    ASSERT_EQ(stored.size(), 4u);
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    auto* test = dynamic_cast<COG::LastInverseTestControllerC*>(
        ABL::ControllerFactoryContainerC::Instance()->CreateController(COG::LastInverseTestControllerC::CONTROLLER_ID));
    ASSERT_NE(test, nullptr);
    OpenScreen(test);
    EXPECT_EQ(Utf8(Screen().title), "Last Inverse Test");
    EXPECT_EQ(test->GetTestModel()->m_sFocusedLine, 0) << "no line had the focus";
    ASSERT_TRUE(test->GetTestDialog()->SetFocusCtrl(test->GetTestDialog()->GetLine(2)));
    EXPECT_EQ(test->GetTestModel()->m_sFocusedLine, 2);
    Press({GUI::KEY_F4});
    auto* list = dynamic_cast<COG::LastInverseControllerC*>(test->GetController(COG::LastInverseTestControllerC::LIST_ID));
    ASSERT_NE(list, nullptr) << Screen().Dump();
    COG::LastInverseDynListCtrl* rows = list->GetTable()->GetList();
    EXPECT_EQ(rows->GetConfig(), 1) << "the distance column";
    EXPECT_EQ(rows->GetRowCount(), 4);
    std::unique_ptr<GUI::ListIteratorC> again(rows->CreateIterator());
    EXPECT_EQ(again->GetItemCount(), 4u) << "a second load lists each inverse once";
    again.reset();
    EXPECT_EQ(list->GetListModel()->GetEntries().size(), 4u);

    // Rows: the same place without bearing; from south, a bearing turned by pi.
    GUI::RowC row;
    auto* iterator = dynamic_cast<COG::PointResultIteratorC*>(rows->GetIterator());
    ASSERT_NE(iterator, nullptr);
    ASSERT_TRUE(iterator->Search(StringC(u"C3"), false));
    ASSERT_TRUE(rows->GetRow(iterator, &row));
    EXPECT_EQ(row.GetCellStr(COG::LastInverseModelC::COL_BEARING), StringC(u"-----"));
    EXPECT_EQ(row.GetCellStr(COG::LastInverseModelC::COL_TO), StringC(u"TWIN"));
    ASSERT_TRUE(iterator->Search(StringC(u"B2"), false));
    GUI::ConfigC::SetFormatAngleHoriz(2);
    ASSERT_TRUE(rows->GetRow(iterator, &row));
    double turned = stored[1].bearing + std::numbers::pi;
    (void)MAT::AdjustAngle(turned, 0.0, 2 * std::numbers::pi);
    EXPECT_EQ(row.GetCellStr(COG::LastInverseModelC::COL_BEARING), GUI::EditAngleCtrlC::Value2String(turned, 8, false));
    GUI::ConfigC::SetFormatAngleHoriz(0);
    // Partial search: the smallest id from the text on, else the first.
    ASSERT_TRUE(iterator->Search(StringC(u"B"), true));
    EXPECT_EQ(iterator->GetElementStr(), StringC(u"B2"));
    ASSERT_TRUE(iterator->Search(StringC(u"Z"), true));
    EXPECT_EQ(iterator->GetElementStr(), StringC(u"A1"));

    // F1 on B2 -> C3 (chosen in the list) hands its distance back to the test screen.
    ASSERT_TRUE(rows->SetSelectedStr(StringC(u"B2"), false));
    Press({GUI::KEY_F1});
    EXPECT_EQ(test->GetController(COG::LastInverseTestControllerC::LIST_ID), nullptr);
    EXPECT_NEAR(test->GetTestModel()->m_dHorizDist, stored[1].horizontal, 1e-9);
    EXPECT_EQ(test->GetTestModel()->m_dBearing, 0.0) << "the distance mode takes the distance only";

    // Delete C3 -> TWIN: gone from the list and from the reopened job.
    Press({GUI::KEY_F4});
    list = dynamic_cast<COG::LastInverseControllerC*>(test->GetController(COG::LastInverseTestControllerC::LIST_ID));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->GetTable()->GetList()->SetSelectedStr(StringC(u"C3"), false));
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_F4});
    EXPECT_EQ(list->GetListModel()->GetEntries().size(), 3u);
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    ABL::AppSystemInfoC::Instance()->ClearJobs();
    const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
    ODM::DbDatabaseInfoC listed;
    ABL::JobHelperC jobs;
    ASSERT_TRUE(jobs.GetFirstDatabaseInfo(device, 0, listed));
    ABL::AppSystemInfoC::Instance()->SetMeasJob(listed, device);
    m_job = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
    const std::vector<StoredT> left = Records();
    ASSERT_EQ(left.size(), 3u);
    for (const StoredT& r : left) {
        EXPECT_FALSE(r.from == StringC(u"C3")) << "deleted";
    }
}

// The map page: the prompt asks for the from point, then the to point; the
// cursor and ENTER pick them; the arrowed line is drawn between them; F3
// opens a fresh editor of the picked point each time; the input page shows
// the results for the picked points.
TEST_F(CogoInverseTest, TheMapPicksTheTwoPointsAndDrawsTheLine)
{
    Store(A);
    Store(B);
    Store(PlaceT{u"C", 48.03, 9.52, 480.0});
    COG::InverseControllerC* inverse = OpenInverse();
    ASSERT_NE(inverse, nullptr);
    Choose(inverse, u"C", u"C");
    ASSERT_TRUE(inverse->SelectPage(COG::InverseControllerC::TAB_MAP));
    GUI::PresentationLoopC::ProcessPending();
    COG::InverseMapViewControllerC* map = inverse->GetMapPage();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Utf8(Screen().message), "Choose the from point") << Screen().Dump();
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_ENTER});
    EXPECT_EQ(inverse->GetInverseModel()->m_fromId, StringC(u"A"));
    EXPECT_EQ(Utf8(Screen().message), "Choose the to point");
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_ENTER});
    EXPECT_EQ(inverse->GetInverseModel()->m_toId, StringC(u"B"));
    EXPECT_EQ(Utf8(Screen().message), "Choose the from point");
    ASSERT_NE(map->GetLine(), nullptr);
    EXPECT_FALSE(map->GetLine()->IsEmpty()) << "the line A to B";
    Press({GUI::KEY_SHIFT, GUI::KEY_F4}); // fits the line
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/COGO/tests/data/inverse-map.bmp.gz"), "inverse-map");

    // F3 twice: a fresh editor of the picked point each time.
    map->OnMapF3Pressed();
    GUI::ControllerC* first = map->GetController(COG::COGOMapViewControllerC::EDIT_CONTROLLER_ID);
    ASSERT_NE(first, nullptr);
    map->OnMapF3Pressed();
    ASSERT_NE(map->GetController(COG::COGOMapViewControllerC::EDIT_CONTROLLER_ID), nullptr);
    Press({GUI::KEY_ESC});
    EXPECT_EQ(map->GetController(COG::COGOMapViewControllerC::EDIT_CONTROLLER_ID), nullptr) << Screen().Dump();

    // A pick with nothing selected is ignored.
    map->GetSurveyPointLayer()->GetSelection()->RemoveAll();
    map->OnMapEvent(COG::COGOMapViewControllerC::EVENT_PICK, 0);
    EXPECT_EQ(map->GetActiveControl(), COG::InverseInputDialogC::CCF_FROM);

    ASSERT_TRUE(inverse->SelectPage(COG::InverseControllerC::TAB_INPUT));
    GUI::PresentationLoopC::ProcessPending();
    const ExpectedT x = numpyInverse(A, B);
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.3f m", x.horizontal);
    EXPECT_EQ(Shown("Horizontal distance"), shown) << Screen().Dump();
}

// The shown order of the coordinate differences and the bearing's label
// follow the settings while the screen is open.
TEST_F(CogoInverseTest, TheLinesFollowTheCoordinateOrderAndTheAngleFormat)
{
    Store(A);
    Store(B);
    COG::InverseControllerC* inverse = OpenInverse();
    ASSERT_NE(inverse, nullptr);
    Choose(inverse, u"A", u"B");
    const auto position = [](const std::string& label) {
        const std::vector<std::string> lines = ScreenTest::Utf8(Screen().lines);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].rfind(label, 0) == 0) {
                return static_cast<long>(i);
            }
        }
        return -1L;
    };
    const long gridFormat = GUI::ConfigC::GetFormatGrid();
    for (const long format : {0L, 1L}) {
        SCOPED_TRACE(format);
        GUI::ConfigC::SetFormatGrid(format);
        GUI::PresentationLoopC::ProcessPending();
        ASSERT_GE(position("Delta E"), 0) << Screen().Dump();
        EXPECT_EQ(position("Delta N") < position("Delta E"), format != 0) << Screen().Dump();
    }
    GUI::ConfigC::SetFormatGrid(gridFormat);
    EXPECT_GE(position("Azimuth"), 0);
    GUI::ConfigC::SetFormatAngleHoriz(3);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_GE(position("Bearing"), 0) << Screen().Dump();
    GUI::ConfigC::SetFormatAngleHoriz(0);
}

TEST(CogoQuadrantTest, ABoundaryBearingBelongsToTheQuadrantItBegins)
{
    const double q = std::numbers::pi / 2;
    const struct {
        double bearing;
        const char16_t* quadrant;
    } cases[] = {{0, u"NE"}, {q, u"SE"}, {2 * q, u"SW"}, {3 * q, u"NW"}, {4 * q, u"NE"}, {-0.1, u"NW"}, {0.5, u"NE"}};
    for (const auto& c : cases) {
        EXPECT_EQ(COG::InverseControllerC::DetermineQuadrant(c.bearing), StringC(c.quadrant)) << c.bearing;
    }
}

} // namespace CogInverseTests
