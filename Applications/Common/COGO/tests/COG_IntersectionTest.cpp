// The intersections: each method, with offsets, against sympy's exact
// solutions on a plane grid, both solutions in their order, and the
// answers that compute nothing; the screen reached from the program menu
// on a real job in UTM zone 32: a two-solution bearing-distance
// intersection shown and stored solution by solution, the records read
// back from the reopened job.
#include "COG_CogoApplication.h"
#include "COG_Intersection.h"
#include "COG_IntersectionInput.h"
#include "COG_IntersectionMapView.h"
#include "COG_IntersectionRecords.h"
#include "COG_IntersectionResult.h"
#include "COG_Inverse.h"
#include "COG_InverseInput.h"
#include "COG_ModifyValue.h"

#include "CogoJobFixture.h"
#include "KillSweep.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/GoldenScreen.h"
#include "GMP_SpatialReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace CogIntersectionTests {

using namespace CogTest;
using ScreenTest::Utf8;

constexpr double PI = std::numbers::pi;
// Tolerance for grid coordinates, in metres.
constexpr double MM = 1e-3;

// A position on a plane grid with n as first ordinate, e as second and height 0. The coordinate
// system kind 3 is the one the map test below calls grid.
SDI::PositionC gridAt(double n, double e)
{
    using CrsT = SDI::CoordinateReferenceSystemC;
    return SDI::PositionC(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{0}),
                          SDI::CoordinatePointC(n, e, 0), SDI::CoordinateQualityC(), SDI::UndulationMementoC());
}

// One input for both solvers, the tested arithmetic and the sympy script. Bearings are in radians
// clockwise from north, distances and offsets in metres, and a value that the method does not use
// is 0.
struct CaseT {
    const char* what;
    unsigned short method;
    // Methods 1 to 3 list just two points in the table; aggregate initialisation sets the
    // remaining four numbers to 0.
    double p[8]; // n e of points 1 to 4
    double b1, b2, d1, d2, o1, o2;
};

// One answer of the script. The count starts at -1, so an answer that was not read cannot pass for
// a count of 0, which means no solution.
struct SolvedT {
    int count = -1;
    double n1 = 0, e1 = 0, n2 = 0, e2 = 0;
};

// sympy's solutions of the cases (intersection_expected.py).
std::vector<SolvedT> sympySolve(const std::vector<CaseT>& cases)
{
    TestSupport::TempDir dir("cog-sympy");
    const std::filesystem::path input = dir.path() / "cases.txt";
    {
        std::ofstream file(input);
        // Seventeen significant digits bring a double back unchanged from text. The stream's
        // default of six would write the bearing 0.7853981633974483 as 0.785398.
        file.precision(17);
        for (const CaseT& c : cases) {
            // A case is one line of 15 numbers: the method, eight coordinates, two bearings, two
            // distances and two offsets. The script relies on this order, and so does the single
            // line written by the stored-solutions test further down.
            file << c.method;
            for (double v : c.p) {
                file << ' ' << v;
            }
            file << ' ' << c.b1 << ' ' << c.b2 << ' ' << c.d1 << ' ' << c.d2 << ' ' << c.o1 << ' ' << c.o2 << '\n';
        }
    }
    const std::optional<std::string> out = peer(
        {"/usr/bin/python3", TestSupport::sourcePath("Applications/Common/COGO/tests/intersection_expected.py").string(),
         input.string()});
    // A script that gave no answer leaves an empty text here, so the loop below reads nothing and
    // the size check reports it.
    std::istringstream in(out.value_or(""));
    std::vector<SolvedT> solved;
    // Takes five numbers per case, so a case without a solution still needs four coordinates after
    // its count. Reading ends at the first incomplete group, which shows up as too few answers.
    for (SolvedT s; in >> s.count >> s.n1 >> s.e1 >> s.n2 >> s.e2;) {
        solved.push_back(s);
    }
    // EXPECT lets the function return its short list, so the caller has to check the size again
    // before it indexes.
    EXPECT_EQ(solved.size(), cases.size()) << "python3 with sympy (python3-sympy) is needed: " << out.value_or("");
    return solved;
}

// Every method with and without offsets, in several directions; one or two
// solutions where sympy finds them, in its order; none where it finds none
// (a ray pointing away: 5504 with the focus on point 2).
TEST(CogoIntersectionArithmetic, SolutionsAsSympySolvesThem)
{
    // Coordinates of the size found in a real UTM zone, so that rounding in the arithmetic shows
    // as it would on a job.
    const double n0 = 5318000.0, e0 = 537000.0;
    const std::vector<CaseT> cases = {
        {"bearing-bearing", 1, {n0, e0, n0 + 100, e0}, 0.7853981633974483, 2.356194490192345, 0, 0, 0, 0},
        {"bearing-bearing, offsets", 1, {n0, e0, n0 + 100, e0 + 30}, 1.2, 2.9, 0, 0, 4.5, -2.25},
        {"bearing-bearing, a ray away", 1, {n0, e0, n0 + 100, e0}, 0.7853981633974483, 5.497787143782138, 0, 0, 0, 0},
        {"bearing-distance, two", 2, {n0, e0, n0 + 50, e0 + 50}, 0.7853981633974483, 0, 0, 30, 0, 0},
        {"bearing-distance, two, offset", 2, {n0, e0, n0 + 50, e0 + 40}, 0.9, 0, 0, 25, -3, 0},
        {"bearing-distance, behind the ray", 2, {n0, e0, n0 - 50, e0 - 50}, 0.7853981633974483, 0, 0, 30, 0, 0},
        {"bearing-distance, one ahead", 2, {n0, e0, n0 + 10, e0 + 10}, 0.7853981633974483, 0, 0, 30, 0, 0},
        {"distance-distance", 3, {n0, e0, n0 + 100, e0}, 0, 0, 60, 70, 0, 0},
        {"distance-distance, apart", 3, {n0, e0, n0 + 100, e0}, 0, 0, 30, 40, 0, 0},
        {"distance-distance, slanted", 3, {n0, e0, n0 - 40, e0 + 90}, 0, 0, 80, 55, 0, 0},
        {"by points", 4, {n0, e0, n0 + 10, e0 + 10, n0, e0 + 10, n0 + 10, e0}, 0, 0, 0, 0, 0, 0},
        {"by points, offsets", 4, {n0, e0, n0 + 10, e0 + 10, n0, e0 + 10, n0 + 10, e0}, 0, 0, 0, 0, 1, -2},
    };
    const std::vector<SolvedT> expected = sympySolve(cases);
    // Stops the test here, since the loop indexes expected with the positions of cases.
    ASSERT_EQ(expected.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CaseT& c = cases[i];
        SCOPED_TRACE(c.what);
        std::array<SDI::PositionC, 4> p;
        for (std::size_t k = 0; k < 4; ++k) {
            // Point k + 1 sits at elements 2k and 2k + 1, so point 4 comes from p[6] and p[7].
            p[k] = gridAt(c.p[2 * k], c.p[2 * k + 1]);
        }
        COG::IntersectionModelC values;
        values.m_bearing1 = c.b1;
        values.m_bearing2 = c.b2;
        values.m_distance1 = c.d1;
        values.m_distance2 = c.d2;
        values.m_offset1 = c.o1;
        values.m_offset2 = c.o2;
        // Fresh positions for each case, so that a result left by the case before cannot satisfy
        // the checks.
        SDI::PositionC s1;
        SDI::PositionC s2;
        const COG::IVE_IntValidationErrors code = COG::IntersectionControllerC::Compute(c.method, p, values, 0, s1, s2);
        const SolvedT& x = expected[i];
        if (x.count == 0) {
            EXPECT_EQ(code, COG::IVE_INT_NO_SOLUTION);
            EXPECT_EQ(COG::IntersectionControllerC::MessageOf(code), 5504u);
            EXPECT_EQ(COG::IntersectionControllerC::FocusOf(code), COG::IntersectionInputDialogC::CCF_POINT_2);
            // Without a solution there are no coordinates to compare, so the checks below are
            // skipped.
            continue;
        }
        // The count and the order both matter: the first solution is compared with the script's
        // first, not with the nearest one. The second pair is compared for a single solution as
        // well, so the script's last two numbers must then match what Compute leaves in s2.
        EXPECT_EQ(code, x.count == 2 ? COG::IVE_INT_TWO_SOLUTIONS : COG::IVE_INT_ONE_SOLUTION);
        EXPECT_NEAR(s1.GetCoords().GetOrd1(), x.n1, MM);
        EXPECT_NEAR(s1.GetCoords().GetOrd2(), x.e1, MM);
        EXPECT_NEAR(s2.GetCoords().GetOrd1(), x.n2, MM);
        EXPECT_NEAR(s2.GetCoords().GetOrd2(), x.e2, MM);
        EXPECT_EQ(static_cast<long>(s1.GetCoordinateClass()), 35);
        EXPECT_EQ(static_cast<long>(s1.GetCoordinateSubClass()), 7);
        // The source tells the method: 31 for bearing-bearing up to 34 for by points. The stored
        // records are checked for the same value further down.
        EXPECT_EQ(static_cast<long>(s1.GetCoordinateSourcePos()), 30 + c.method);
    }
}

// The answers that compute nothing: distance 2 = 0 (no arithmetic), two
// points of a line 0.03 m apart (5509 on their second point), points of a
// line at one place (5502), and the arithmetic's codes as the screen takes
// them: only 7 and 8 open the result screen.
TEST(CogoIntersectionArithmetic, CodesThatComputeNothing)
{
    const double n0 = 5318000.0, e0 = 537000.0;
    // The line from point 1 to point 2 is 50 m long and points north; point 3 lies 20 m east of
    // point 1 and point 4 lies 20 m north of it. The checks below move one point at a time from
    // this layout.
    std::array<SDI::PositionC, 4> p = {gridAt(n0, e0), gridAt(n0 + 50, e0), gridAt(n0, e0 + 20), gridAt(n0 + 20, e0)};
    COG::IntersectionModelC values;
    values.m_bearing1 = 0.5;
    SDI::PositionC s1 = gridAt(1, 1);
    SDI::PositionC s2;
    // Distance 2 was not set on the model above, so it is still 0 when method 2 runs.
    EXPECT_EQ(COG::IntersectionControllerC::Compute(2, p, values, 0, s1, s2), COG::IVE_INT_NO_SOLUTION);
    // Moves point 2 to 0.03 m from point 1, which is too short a base for a line although the two
    // places differ.
    p[1] = gridAt(n0 + 0.03, e0);
    EXPECT_EQ(COG::IntersectionControllerC::Compute(4, p, values, 0, s1, s2), COG::IVE_INT_SAME_1_2);
    // Point 2 goes back to 50 m first. With both lines too short, the answer could not show that
    // the check of points 3 and 4 works.
    p[1] = gridAt(n0 + 50, e0);
    p[3] = gridAt(n0, e0 + 20.03);
    const COG::IVE_IntValidationErrors same34 = COG::IntersectionControllerC::Compute(4, p, values, 0, s1, s2);
    EXPECT_EQ(same34, COG::IVE_INT_SAME_3_4);
    EXPECT_EQ(COG::IntersectionControllerC::MessageOf(same34), 5509u);
    EXPECT_EQ(COG::IntersectionControllerC::FocusOf(same34), COG::IntersectionInputDialogC::CCF_POINT_4);
    // Now points 1 and 2 coincide exactly, while point 4 is still 0.03 m from point 3. The answer
    // is the one for the same place, so the exact match is told apart from the short line and is
    // reported ahead of the second line.
    p[1] = p[0];
    const COG::IVE_IntValidationErrors same = COG::IntersectionControllerC::Compute(4, p, values, 0, s1, s2);
    EXPECT_EQ(same, COG::IVE_INT_SAME_PLACE);
    EXPECT_EQ(COG::IntersectionControllerC::MessageOf(same), 5502u);
    EXPECT_EQ(COG::IntersectionControllerC::FocusOf(same), COG::IntersectionInputDialogC::CCF_POINT_2);

    // The arithmetic's own numbers paired with the screen's codes. The last three, 0, 9 and 13,
    // have no meaning of their own for the screen and end in the unexpected code, whose message is
    // 5508.
    const std::pair<long, COG::IVE_IntValidationErrors> codes[] = {
        {7, COG::IVE_INT_ONE_SOLUTION},       {8, COG::IVE_INT_TWO_SOLUTIONS},  {6, COG::IVE_INT_NO_SOLUTION},
        {14, COG::IVE_INT_SAME_PLACE},        {17, COG::IVE_INT_ARITHMETIC},    {18, COG::IVE_INT_OUTSIDE_PROJECTION},
        {19, COG::IVE_INT_OUTSIDE_GEOID},     {20, COG::IVE_INT_OUTSIDE_GRID_FILE}, {21, COG::IVE_INT_NOT_COMPUTABLE},
        {0, COG::IVE_INT_UNEXPECTED},         {9, COG::IVE_INT_UNEXPECTED},     {13, COG::IVE_INT_UNEXPECTED},
    };
    for (const auto& [arithmetic, code] : codes) {
        EXPECT_EQ(COG::IntersectionControllerC::CodeOf(arithmetic), code) << arithmetic;
    }
    EXPECT_EQ(COG::IntersectionControllerC::MessageOf(COG::IVE_INT_UNEXPECTED), 5508u);
}

// Plain copies of one stored solution, its point and its run, taken while the reading transaction
// is open so that the tests can compare them after it has ended.
struct StoredT {
    StringC id, p1, p2;
    std::set<std::string> keys;
    double n = 0, e = 0, b1 = 0, d2 = 0, o1 = 0;
    long coordinateClass = 0, source = 0;
    unsigned long recordType = 0;
    StringC task, quadrant1;
    std::string method;
    std::string settingsType;
    bool creatorIsRecord = false;
};

// Opens the intersections on a job with real points, types into the input page and reads the
// stored records back. Angles typed in these tests are decimal degrees, while the model and the
// records hold radians.
class CogoIntersectionTest : public CogoJobTest {
protected:
    void SetUp() override
    {
        CogoJobTest::SetUp();
        ABL::InstallMenuKeys();
        GUI::ConfigC::SetFormatAngleHoriz(1); // decimal degrees
    }
    void TearDown() override
    {
        // The format is a static setting, so it would carry over into the tests that follow if it
        // were not put back.
        GUI::ConfigC::SetFormatAngleHoriz(0);
        CogoJobTest::TearDown();
    }
    // Answers null, with the failure already recorded, when the program menu did not lead to the
    // screen. Callers have to check the pointer before they use it.
    COG::IntersectionControllerC* OpenIntersection()
    {
        openFromProgramMenu('3');
        auto* app = dynamic_cast<COG::CogoApplicationC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        // The screen is looked up in its slot of the active application, which also proves that
        // the menu key started the right application.
        auto* screen = app != nullptr ? dynamic_cast<COG::IntersectionControllerC*>(
                                            app->GetController(COG::CogoApplicationC::SLOT_INTERSECTIONS))
                                      : nullptr;
        EXPECT_NE(screen, nullptr) << Screen().Dump();
        return screen;
    }
    static COG::IntersectionInputDialogC* Page(COG::IntersectionControllerC* screen)
    {
        return screen->GetInputPage()->GetDialog();
    }
    // Focuses the line, types the text and confirms it with ENTER. A failed focus ends just this
    // helper, not the calling test, because ASSERT returns from the function it stands in.
    static void Enter(COG::IntersectionControllerC* screen, long line, const char* text)
    {
        ASSERT_TRUE(Page(screen)->SetFocusCtrl(Page(screen)->GetLine(line))) << line;
        Type(text);
        Press({GUI::KEY_ENTER});
    }
    // Reads the intersection results of the job in one reading transaction. It works from m_job,
    // so after Reopen it reads what the storage holds.
    std::vector<StoredT> Records()
    {
        std::vector<StoredT> found;
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        for (const ODM::DbPointResultRefC& result : ABL::TEST::pointResultsOf(m_job)) {
            // Results with another role carry no intersection values and are passed over.
            if (std::string(result->GetRoleName()) != "PointCalculated") {
                continue;
            }
            // The accessor takes a non-const block, hence the cast; nothing but getters and the
            // enumeration run on it here.
            COG::DbCogoIntersectionPointResultAccessorC r(
                const_cast<ODM::DbGenericResultC*>(result->PeekGenericPointResData()));
            StoredT s;
            char key[64] = {};
            ODM::DbVariantC value;
            // Collects the names of the keys that are really present. A getter could not show
            // this, since an absent key and a stored 0 would look alike.
            for (bool more = r.GetFirstVariant(key, value); more; more = r.GetNextVariant(key, value)) {
                s.keys.insert(key);
            }
            s.b1 = r.GetDirectionLine1();
            s.d2 = r.GetHorizDistLine2();
            s.o1 = r.GetOffsetLine1();
            s.quadrant1 = r.GetQuadrantLine1();
            s.p1 = StringC(r.GetPoint1()->GetAbstractPoint()->GetPointId());
            s.p2 = StringC(r.GetPoint2()->GetAbstractPoint()->GetPointId());
            const ODM::DbTechnicalPointRefC point = result->GetTechnicalPoint();
            s.id = StringC(point->GetAbstractPoint()->GetPointId());
            s.n = point->GetPosition().GetCoords().GetOrd1();
            s.e = point->GetPosition().GetCoords().GetOrd2();
            s.coordinateClass = static_cast<long>(point->GetPosition().GetCoordinateClass());
            s.source = static_cast<long>(point->GetPosition().GetCoordinateSourcePos());
            const ODM::DbApplicationRefC run = result->GetApplication();
            s.recordType = run->GetApplType();
            // The null test comes first because the creator is dereferenced next. Comparing unique
            // ids rather than references proves that the point and its result belong to the same
            // run.
            s.creatorIsRecord = !point->GetCreatorApplication().IsNull() &&
                                point->GetCreatorApplication()->GetUniqueId() == run->GetUniqueId();
            const ODM::DbGenericResultC* block = run->PeekGenericResult();
            COG::DbCogoIntersectionApplSettingsAccessorC settings(const_cast<ODM::DbGenericResultC*>(block));
            settings.GetTask(s.task);
            s.method = settings.GetIntersectionMethod();
            found.push_back(s);
        }
        transaction.Commit();
        return found;
    }
    // Closes the applications and the job and opens the job again, so that later reads come from
    // storage and not from objects still in memory. Pointers to screens and to the old job are
    // useless afterwards.
    void Reopen()
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        // Work still queued by the closed screens is run off before the job is taken away.
        GUI::PresentationLoopC::ProcessPending();
        ODM::DbDatabaseInfoC info;
        const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
        ABL::JobHelperC jobs;
        ASSERT_TRUE(jobs.GetFirstDatabaseInfo(device, 0, info));
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        ASSERT_TRUE(ABL::AppSystemInfoC::Instance()->ActivateMeasJob(info, device));
        // The old pointer refers to the job that was cleared above, so it has to be fetched again
        // before Records runs.
        m_job = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
        ASSERT_NE(m_job, nullptr);
    }
};

// B lies about 44 m north and 45 m east of A, thus some 63 m away at nearly 45 degrees. A ray from
// A at 45 degrees therefore crosses a circle of 30 m round B twice, both times ahead of A, and the
// offset of 2 m does not change that.
const PlaceT A{u"A", 48.0, 9.5, 500.0};
const PlaceT B{u"B", 48.0004, 9.5006, 510.0};

// From the program menu: bearing-distance with two solutions; the result
// screen shows solution 1 (SOL 2 on F3), F3 shows solution 2 and back;
// STORE keeps the screen on the other solution, the second STORE closes
// it; both points are in the reopened job with their records, as sympy
// solves them on PROJ's grid; the method is kept in (10023, 0).
TEST_F(CogoIntersectionTest, BothSolutionsOfABearingDistanceIntersectionAreStored)
{
    Store(A);
    Store(B);
    COG::IntersectionControllerC* screen = OpenIntersection();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Utf8(Screen().title), "Intersection") << Screen().Dump();
    COG::IntersectionInputDialogC* page = Page(screen);
    EXPECT_EQ(page->GetFocusedId(), COG::IntersectionInputDialogC::CCF_POINT_1);
    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(COG::IntersectionInputDialogC::CCF_METHOD)));
    // One step to the right leads from bearing-bearing, method 1, to bearing-distance, method 2.
    Press({GUI::KEY_CURSOR_RIGHT});
    ASSERT_EQ(page->GetMethodFromDialog(), COG::IntersectionModelC::METHOD_BEARING_DISTANCE) << Screen().Dump();
    EXPECT_EQ(Shown("Bearing 2"), "(no line)");
    {
        // The method is read from the settings archive while the input page is still open and
        // before a calculation, so changing the line is enough to save it.
        CPI::ConfigSetArchiveC archive(10023, 0);
        ASSERT_TRUE(archive.Load());
        unsigned short method = 0;
        archive >> method;
        EXPECT_EQ(method, 2);
        unsigned long version = 0;
        ASSERT_TRUE(archive.GetVersionNumber(&version));
        EXPECT_EQ(version, 1u);
        std::vector<unsigned char> image;
        archive.appendRecordTo(image);
        // The bytes 0x02 0x00 are the value 2 with the low byte first.
        ASSERT_GT(image.size(), 20u);
        // The data between the header and the checksum: one 16-bit value.
        EXPECT_EQ(std::vector<unsigned char>(image.begin() + 18, image.end() - 2),
                  (std::vector<unsigned char>{0x07, 0x02, 0x00}));
    }
    choose(page->GetPointDataManagementCtrl(1), u"A");
    choose(page->GetPointDataManagementCtrl(2), u"B");
    Enter(screen, COG::IntersectionInputDialogC::CCF_BEARING_1, "45");
    Enter(screen, COG::IntersectionInputDialogC::CCF_DISTANCE_2, "30");
    Enter(screen, COG::IntersectionInputDialogC::CCF_OFFSET_1, "2");
    // Computes and opens the result screen; on that screen the same key stores.
    Press({GUI::KEY_F1});
    auto* result = dynamic_cast<COG::IntersectionResultControllerC*>(
        screen->GetController(COG::IntersectionControllerC::RESULT_ID));
    ASSERT_NE(result, nullptr) << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().title), "Solution 1") << Screen().Dump();
    EXPECT_EQ(Utf8(result->GetTitleStr()), "Bearing-Distance Intersection");
    ASSERT_NE(result->GetFunctionKey(GUI::FK_F3), nullptr);
    EXPECT_EQ(result->GetFunctionKey(GUI::FK_F3)->GetLabel(), StringC(u"SOL 2"));
    const COG::IntersectionModelC& values = result->GetResultModel()->Intersection();
    // The positions are copied because the values belong to the result screen, which is gone after
    // the second store, while they are compared at the end of the test.
    const SDI::PositionC first = values.m_solution1;
    const SDI::PositionC second = values.m_solution2;
    // The key's label names the solution it leads to, not the one on show, so SOL 2 turns into SOL
    // 1 once solution 2 is shown.
    Press({GUI::KEY_F3});
    EXPECT_FALSE(result->GetResultModel()->m_solution1Shown);
    EXPECT_EQ(result->GetFunctionKey(GUI::FK_F3)->GetLabel(), StringC(u"SOL 1"));
    EXPECT_EQ(Utf8(Screen().title), "Solution 2");
    Press({GUI::KEY_F3});
    EXPECT_TRUE(result->GetResultModel()->m_solution1Shown);

    // Names the point, confirms the name and stores solution 1. The same screen then has to remain
    // open and offer solution 2 by itself.
    Type("I1");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    ASSERT_EQ(screen->GetController(COG::IntersectionControllerC::RESULT_ID), result) << "the screen stays";
    EXPECT_FALSE(result->GetResultModel()->m_solution1Shown) << "the other solution is offered";
    Type("I2");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    // From here on the result pointer must not be used, since the screen has closed.
    EXPECT_EQ(screen->GetController(COG::IntersectionControllerC::RESULT_ID), nullptr) << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().title), "Intersection");

    const auto [na, ea] = projGrid(A);
    const auto [nb, eb] = projGrid(B);
    TestSupport::TempDir dir("cog-sympy");
    const std::filesystem::path input = dir.path() / "case.txt";
    {
        std::ofstream file(input);
        file.precision(17);
        // Method 2 with A and B, zeros for points 3 and 4, then bearing 1 of 45 degrees in
        // radians, bearing 2 and distance 1 unused, distance 2 of 30, offset 1 of 2 and offset 2
        // of 0.
        file << "2 " << na << ' ' << ea << ' ' << nb << ' ' << eb << " 0 0 0 0 " << 45 * DEG << " 0 0 30 2 0\n";
    }
    const std::optional<std::string> out = peer(
        {"/usr/bin/python3", TestSupport::sourcePath("Applications/Common/COGO/tests/intersection_expected.py").string(),
         input.string()});
    std::istringstream in(out.value_or(""));
    SolvedT x;
    ASSERT_TRUE(in >> x.count >> x.n1 >> x.e1 >> x.n2 >> x.e2) << out.value_or("");
    ASSERT_EQ(x.count, 2);
    EXPECT_NEAR(first.GetCoords().GetOrd1(), x.n1, MM);
    EXPECT_NEAR(second.GetCoords().GetOrd2(), x.e2, MM);

    Reopen();
    // Sorted by point id, so the order in which the job hands out its results does not matter.
    std::map<std::string, StoredT> byId;
    for (const StoredT& r : Records()) {
        byId[Utf8(r.id)] = r;
    }
    // Checked before the lookups below, because operator[] on a map would quietly add an empty
    // record for a missing id.
    ASSERT_EQ(byId.size(), 2u);
    const std::pair<const char*, std::pair<double, double>> expected[] = {{"I1", {x.n1, x.e1}}, {"I2", {x.n2, x.e2}}};
    for (const auto& [id, at] : expected) {
        SCOPED_TRACE(id);
        const StoredT& r = byId[id];
        EXPECT_NEAR(r.n, at.first, MM);
        EXPECT_NEAR(r.e, at.second, MM);
        // Exactly the seven keys that method 2 needs. A leftover bearing 2, distance 1 or offset 2
        // would make the sets differ.
        EXPECT_EQ(r.keys, (std::set<std::string>{"_Point1", "_Point2", "_DirectionLine1", "_HorizDistLine2",
                                                 "_OffsetLine1", "_QuadrantLine1", "_CreationTime"}));
        EXPECT_EQ(r.p1, StringC(u"A"));
        EXPECT_EQ(r.p2, StringC(u"B"));
        EXPECT_NEAR(r.b1, 45 * DEG, 1e-9);
        EXPECT_NEAR(r.d2, 30.0, 1e-9);
        EXPECT_NEAR(r.o1, 2.0, 1e-9);
        EXPECT_EQ(r.quadrant1, StringC(u"NE"));
        EXPECT_EQ(r.coordinateClass, 35);
        // The source for method 2, which is 30 + 2.
        EXPECT_EQ(r.source, 32);
        EXPECT_EQ(r.recordType, 10023u);
        EXPECT_TRUE(r.creatorIsRecord);
        EXPECT_EQ(r.task, StringC(u"Bearing-Distance Intersection"));
        EXPECT_EQ(r.method, "") << "written empty by the defaults";
    }
}

// The lines of each method, in turn by the method line's keys, with the
// settings' offsets on: only the method's own are on the page.
TEST_F(CogoIntersectionTest, EachMethodShowsItsOwnLines)
{
    Store(A);
    Store(B);
    COG::IntersectionControllerC* screen = OpenIntersection();
    ASSERT_NE(screen, nullptr);
    COG::IntersectionInputDialogC* page = Page(screen);
    using D = COG::IntersectionInputDialogC;
    // Indexed by method - 1. Point 1 is missing from the lists because the scan below starts at
    // point 2.
    const std::vector<std::vector<long>> layouts = {
        {D::CCF_POINT_2, D::CCF_BEARING_1, D::CCF_BEARING_2, D::CCF_OFFSET_1, D::CCF_OFFSET_2},
        {D::CCF_POINT_2, D::CCF_BEARING_1, D::CCF_DISTANCE_2, D::CCF_OFFSET_1},
        {D::CCF_POINT_2, D::CCF_DISTANCE_1, D::CCF_DISTANCE_2},
        {D::CCF_POINT_2, D::CCF_POINT_3, D::CCF_POINT_4, D::CCF_OFFSET_1, D::CCF_OFFSET_2},
    };
    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(D::CCF_METHOD)));
    for (unsigned short method = 1; method <= 4; ++method) {
        SCOPED_TRACE(method);
        ASSERT_EQ(page->GetMethodFromDialog(), method);
        std::set<long> shown;
        // Relies on the line ids being consecutive from point 2 to offset 2. Up to point 4 they
        // are point lines, fetched by their number: the id of point 2 gives 2. The others are
        // fetched by id.
        for (long id = D::CCF_POINT_2; id <= D::CCF_OFFSET_2; ++id) {
            const GUI::BaseCtrlC* line = id <= D::CCF_POINT_4
                                             ? static_cast<const GUI::BaseCtrlC*>(page->GetPointDataManagementCtrl(
                                                   static_cast<int>(id - D::CCF_POINT_1 + 1)))
                                             : page->GetLine(id);
            // A line that the method does not use still exists as an object but is not attached to
            // the page, so its dialog tells whether it is shown.
            if (line->GetDialog() == page) {
                shown.insert(id);
            }
        }
        const std::vector<long>& layout = layouts[method - 1];
        EXPECT_EQ(shown, std::set<long>(layout.begin(), layout.end()));
        Press({GUI::KEY_CURSOR_RIGHT});
    }
}

// The page's keys by focus, the values the inverse (F2), the last inverse
// list (F4) and the value editor (SHIFT+F4) hand back to the focused line,
// and a point measured for the focused point line (F5); the focus moves on
// after each.
TEST_F(CogoIntersectionTest, TheAuxiliaryScreensHandBackToTheFocusedLine)
{
    Store(A);
    Store(B);
    const PlaceT C{u"C", 48.0008, 9.5002, 505.0};
    Store(C);
    COG::IntersectionControllerC* screen = OpenIntersection();
    ASSERT_NE(screen, nullptr);
    COG::IntersectionInputControllerC* input = screen->GetInputPage();
    COG::IntersectionInputDialogC* page = Page(screen);
    COG::IntersectionModelC* model = page->GetIntersectionModel();
    using D = COG::IntersectionInputDialogC;
    // Reads the key's state from the input page's controller, which changes it with the focused
    // line.
    auto enabled = [&](GUI::FncKeys key) { return input->GetFunctionKey(key)->IsEnabled(); };

    ASSERT_EQ(page->GetFocusedId(), D::CCF_POINT_1);
    EXPECT_EQ(Utf8(Screen().keys[4]), "MEAS");
    EXPECT_TRUE(enabled(GUI::FK_F5));
    // A point line can take a measured point but no number, so the three keys that hand back a
    // value are off. On the bearing line below it is the other way round.
    EXPECT_FALSE(enabled(GUI::FK_F2) || enabled(GUI::FK_F4) || enabled(GUI::FK_SHF4));

    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(D::CCF_BEARING_1)));
    EXPECT_TRUE(enabled(GUI::FK_F2) && enabled(GUI::FK_F4) && enabled(GUI::FK_SHF4));
    EXPECT_FALSE(enabled(GUI::FK_F5));
    Press({GUI::KEY_F2});
    auto* inverse = dynamic_cast<COG::InverseControllerC*>(input->GetController(COG::IntersectionInputControllerC::INVERSE_ID));
    ASSERT_NE(inverse, nullptr) << Screen().Dump();
    COG::InverseInputDialogC* inversePage = inverse->GetInputPage()->GetDialog();
    choose(inversePage->GetFromPointDataManagementCtrl(), u"A");
    choose(inversePage->GetToPointDataManagementCtrl(), u"B");
    Press({GUI::KEY_F1}); // stores and closes: called by the intersections
    const auto [nA, eA] = projGrid(A);
    const auto [nB, eB] = projGrid(B);
    // Easting difference first, because a bearing counts clockwise from north. atan2 answers from
    // -pi to pi, so the next line lifts a negative result by a full turn; -pi/2, due west, becomes
    // 3 pi/2.
    double bearing = std::atan2(eB - eA, nB - nA);
    bearing += bearing < 0 ? 2 * std::numbers::pi : 0;
    EXPECT_EQ(input->GetController(COG::IntersectionInputControllerC::INVERSE_ID), nullptr);
    EXPECT_NEAR(model->m_bearing1, bearing, 1e-9);
    EXPECT_EQ(page->GetFocusedId(), D::CCF_OFFSET_1) << "after bearing 1 with offsets";

    // The first inverse was stored, so the list opened by F4 has an entry to take. Bearing 2 was
    // untouched until now and must receive the same value.
    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(D::CCF_BEARING_2)));
    Press({GUI::KEY_F4});
    ASSERT_NE(input->GetController(COG::IntersectionInputControllerC::LAST_INVERSE_ID), nullptr) << Screen().Dump();
    Press({GUI::KEY_F1}); // the one inverse stored
    EXPECT_NEAR(model->m_bearing2, bearing, 1e-9);
    EXPECT_EQ(page->GetFocusedId(), D::CCF_OFFSET_2);

    // The offset is set on the model directly and the line refreshed, so that the editor opens on
    // a known value.
    model->m_offset2 = 1.25;
    page->RefreshControls();
    Press({GUI::KEY_SHIFT, GUI::KEY_F4});
    GUI::ControllerC* editor = input->GetController(COG::IntersectionInputControllerC::MODIFY_VALUE_ID);
    // A missing editor and an editor with another kind of model both end in a null pointer, which
    // the next check catches.
    const auto* value = editor != nullptr ? dynamic_cast<COG::ModifyValueModelC*>(editor->GetModel()) : nullptr;
    ASSERT_NE(value, nullptr) << Screen().Dump();
    EXPECT_EQ(value->m_sValueKind, COG::ModifyValueModelC::VK_OFFSET);
    EXPECT_EQ(value->m_dInputValue, 1.25);
    model->m_offset2 = 0; // what the editor hands back replaces it
    Press({GUI::KEY_F1});
    EXPECT_EQ(model->m_offset2, 1.25);

    ASSERT_TRUE(page->SetFocusCtrl(page->GetPointDataManagementCtrl(2)));
    Press({GUI::KEY_F5});
    const ABL::SurveyModelC* survey = CogTest::measuringModel(*input);
    ASSERT_NE(survey, nullptr) << Screen().Dump();
    // Compares just the low five bits of the modifier, so other bits that may be set do not
    // disturb the check.
    EXPECT_EQ(survey->GetSurveyModifier() & 0x1Ful, ABL::SurveyModelC::SM_EndSurvey);
    // Plays the end of the measurement with point C, without a real one.
    CogTest::measured(*input, u"C");
    // The ids count from 0, so index 1 is point 2.
    EXPECT_EQ(model->m_pointIds[1], StringC(u"C"));
    EXPECT_EQ(Utf8(page->GetPointDataManagementCtrl(2)->GetSelectedPointStr(false)), "C");
    EXPECT_EQ(page->GetFocusedId(), D::CCF_BEARING_2) << "after point 2 in method 1";

    Press({GUI::KEY_F5}); // on bearing 2: nothing opens
    EXPECT_EQ(CogTest::measuringModel(*input), nullptr);
}

// The map of a two-solution bearing-distance intersection: the bearing
// line from point 1 (moved sideways by its offset), the circle round point
// 2, the line between the solutions and both solutions labelled S1 and S2;
// picks fill point 1 and point 2 in turn and recompute; the result
// screen's map (plot mode) shows the known points only. Without a
// projected system the lines drawn without a solution are 10 / 6,370,000
// long.
TEST_F(CogoIntersectionTest, TheMapDrawsTheConstructionAndTakesPicks)
{
    Store(A);
    Store(B);
    COG::IntersectionControllerC* screen = OpenIntersection();
    ASSERT_NE(screen, nullptr);
    COG::IntersectionInputDialogC* page = Page(screen);
    COG::IntersectionModelC* model = page->GetIntersectionModel();
    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(COG::IntersectionInputDialogC::CCF_METHOD)));
    Press({GUI::KEY_CURSOR_RIGHT}); // bearing-distance
    choose(page->GetPointDataManagementCtrl(1), u"A");
    choose(page->GetPointDataManagementCtrl(2), u"B");
    Enter(screen, COG::IntersectionInputDialogC::CCF_BEARING_1, "45");
    Enter(screen, COG::IntersectionInputDialogC::CCF_DISTANCE_2, "30");
    Enter(screen, COG::IntersectionInputDialogC::CCF_OFFSET_1, "2");
    // The focus decides which point the map asks for first, so it is put on point 1 before the
    // page is changed.
    ASSERT_TRUE(page->SetFocusCtrl(page->GetPointDataManagementCtrl(1)));

    ASSERT_TRUE(screen->SelectPage(COG::IntersectionControllerC::TAB_MAP));
    GUI::PresentationLoopC::ProcessPending();
    COG::IntersectionMapViewControllerC* map = screen->GetMapPage();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Utf8(Screen().message), "Choose point 1") << Screen().Dump();
    EXPECT_FALSE(map->GetSolutions()[0]->IsEmpty());
    EXPECT_FALSE(map->GetSolutions()[1]->IsEmpty()) << "two solutions";
    // Bearing-distance needs one circle, the one round point 2, so the second stays empty.
    EXPECT_FALSE(map->GetCircles()[0]->IsEmpty());
    EXPECT_TRUE(map->GetCircles()[1]->IsEmpty());
    Press({GUI::KEY_SHIFT, GUI::KEY_F4}); // fits the drawing
    // Compared after the drawing was fitted, so that the picture does not depend on the map's
    // earlier scale and position.
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/COGO/tests/data/intersection-map.bmp.gz"), "intersection-map");

    ABL::SelectionC* selection = map->GetSurveyPointLayer()->GetSelection();
    // Imitates a tap on a point: the selection is replaced by the point with this id, then the map
    // gets its pick event. The event is sent after the commit, so the map's own reading does not
    // run inside this transaction. An unknown id throws at at(0).
    auto pick = [&](const char16_t* id) {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        selection->RemoveAll();
        (void)selection->Add(ABL::TEST::pointsOf(m_job, id, 32).at(0));
        transaction.Commit();
        map->OnMapEvent(COG::COGOMapViewControllerC::EVENT_PICK, 0);
    };
    // The picks below swap the two points, so the ray has to be turned by 180 degrees, from 45 to
    // 225, to hit the circle round the new point 2.
    model->m_bearing1 = 225 * DEG; // from B back towards A
    pick(u"B");
    EXPECT_EQ(model->m_pointIds[0], StringC(u"B"));
    EXPECT_EQ(Utf8(Screen().message), "Choose point 2");
    pick(u"A");
    EXPECT_EQ(model->m_pointIds[1], StringC(u"A"));
    EXPECT_EQ(Utf8(Screen().message), "Choose point 1") << "two points: back to point 1";
    const auto [nA, eA] = projGrid(A);
    const double toA = std::hypot(model->m_solution1.GetCoords().GetOrd1() - nA,
                                  model->m_solution1.GetCoords().GetOrd2() - eA);
    // A solution lies on the circle round point 2, so its distance from A is distance 2, 30 m. A
    // solution left from before the picks would lie on the circle round B.
    EXPECT_NEAR(toA, 30.0, 1e-6) << "recomputed round the new point 2";
    selection->RemoveAll();
    map->OnMapEvent(COG::COGOMapViewControllerC::EVENT_PICK, 0); // nothing picked: ignored
    // Had the empty pick been counted, the map would now be asking for point 2.
    EXPECT_EQ(map->GetActiveControl(), COG::IntersectionInputDialogC::CCF_POINT_1);

    ASSERT_TRUE(screen->SelectPage(COG::IntersectionControllerC::TAB_INPUT));
    Press({GUI::KEY_F1});
    auto* result = dynamic_cast<COG::IntersectionResultControllerC*>(
        screen->GetController(COG::IntersectionControllerC::RESULT_ID));
    ASSERT_NE(result, nullptr) << Screen().Dump();
    auto* plot = dynamic_cast<COG::IntersectionMapViewControllerC*>(result->GetMapPage());
    ASSERT_NE(plot, nullptr);
    // The map was added after the framework's pages, so it is the last one.
    ASSERT_TRUE(result->SelectPage(result->GetPageCount() - 1));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_TRUE(plot->IsInPlotMode());
    EXPECT_EQ(plot->GetShownIds().size(), 3u) << "points 1 and 2, the end";
    EXPECT_FALSE(plot->GetSolutions()[1]->IsEmpty());

    using Frame = GMP::UnknownCoordinateSystemC;
    // Kind 2 counts in radians, where 10 m are 10 / 6,370,000 = 1.57e-06; kind 3 counts in metres.
    // A missing coordinate system is treated like a grid and gives 10.
    const GMP::RefCountPtrC<Frame> geographic = new Frame(Frame::CoordSystemKindT(2));
    const GMP::RefCountPtrC<Frame> grid = new Frame(Frame::CoordSystemKindT(3));
    EXPECT_EQ(COG::IntersectionMapViewControllerC::LineLength(geographic.Get()), 1.5698587127158556e-06);
    EXPECT_EQ(COG::IntersectionMapViewControllerC::LineLength(grid.Get()), 10.0);
    EXPECT_EQ(COG::IntersectionMapViewControllerC::LineLength(nullptr), 10.0);
}

// Method 2 with distance 2 = 0: 5504 with the focus on point 2, nothing opens.
TEST_F(CogoIntersectionTest, AZeroDistanceIsRefused)
{
    Store(A);
    Store(B);
    COG::IntersectionControllerC* screen = OpenIntersection();
    ASSERT_NE(screen, nullptr);
    COG::IntersectionInputDialogC* page = Page(screen);
    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(COG::IntersectionInputDialogC::CCF_METHOD)));
    Press({GUI::KEY_CURSOR_RIGHT});
    // Distance 2 is left as it is, at 0, which is the value under test.
    Enter(screen, COG::IntersectionInputDialogC::CCF_BEARING_1, "45");
    const std::size_t before = m_system.LoggedTexts().size();
    Press({GUI::KEY_F1});
    EXPECT_EQ(screen->GetController(COG::IntersectionControllerC::RESULT_ID), nullptr);
    const std::vector<std::string> messages = m_system.LoggedTexts();
    // The count proves that one new message came, and it guards the back() below, which needs a
    // list that is not empty.
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_NE(messages.back().find("No solution"), std::string::npos) << messages.back();
    EXPECT_EQ(page->GetFocusedId(), COG::IntersectionInputDialogC::CCF_POINT_2);
}

// STORE of the first of two solutions killed before each file call: the
// job reopens with that point and its record whole, or with neither.
class CogoIntersectionSweep : public CogoIntersectionTest {
protected:
    // Key under which a run notes that the store was acknowledged. The check reads it after the
    // run, even after a killed one.
    static constexpr std::int32_t kStored = 1;
    void prepare() { prepareSweepJob({A, B}); }
    // The work of one run, from opening the job to closing it. Early returns leave no note, which
    // the check reads as not stored.
    void store()
    {
        if (!activateSweepJob()) {
            return;
        }
        COG::IntersectionControllerC* screen = OpenIntersection();
        if (screen == nullptr) {
            return;
        }
        COG::IntersectionInputDialogC* page = Page(screen);
        (void)page->SetFocusCtrl(page->GetLine(COG::IntersectionInputDialogC::CCF_METHOD));
        // Four turns bound the loop, one for each method, so it ends even if method 2 does not
        // come up.
        for (int turns = 0; turns < 4 && page->GetMethodFromDialog() != 2; ++turns) {
            Press({GUI::KEY_CURSOR_RIGHT}); // the method kept by the run before may differ
        }
        choose(page->GetPointDataManagementCtrl(1), u"A");
        choose(page->GetPointDataManagementCtrl(2), u"B");
        Enter(screen, COG::IntersectionInputDialogC::CCF_BEARING_1, "45");
        Enter(screen, COG::IntersectionInputDialogC::CCF_DISTANCE_2, "30");
        // This F1 computes and opens the result screen; the one after the name K1 stores the first
        // solution.
        Press({GUI::KEY_F1});
        Type("K1");
        Press({GUI::KEY_ENTER, GUI::KEY_F1});
        auto* result = dynamic_cast<COG::IntersectionResultControllerC*>(
            screen->GetController(COG::IntersectionControllerC::RESULT_ID));
        // The note is written after the store has returned, so a 1 means that the user was told of
        // success. The screen must still be open for it, since the second solution is not stored
        // yet.
        TestSupport::KillSweep::note(kStored, result != nullptr && result->GetResultModel()->m_solution1Stored ? 1 : 0);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::AppSystemInfoC::Instance()->ClearJobs();
    }
    // The points of id K1, and the intersection records.
    std::pair<std::size_t, std::vector<StoredT>> reopened()
    {
        std::pair<std::size_t, std::vector<StoredT>> held;
        // The points and the records are read in one visit to the job, so their counts can be
        // compared.
        readSweepJob([this, &held] { held = {pointsWithId(u"K1"), Records()}; });
        return held;
    }
};

// Repeats the store with a kill at different file calls and looks at the reopened job after each.
// The rule is that the point and its record appear together or not at all, and that an
// acknowledged store is not lost.
TEST_F(CogoIntersectionSweep, AStoreKilledAnywhereLeavesThePointWholeOrAbsent)
{
    std::size_t absent = 0;
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        const auto [points, records] = reopened();
        EXPECT_EQ(points, records.size()) << "a point without its record, or a record without its point";
        if (records.empty()) {
            ++absent;
            // The other way round is allowed: a kill between the write and the note leaves a whole
            // record without an acknowledgement.
            EXPECT_NE(run.last(kStored, 0), 1) << "acknowledged, then lost";
        } else {
            EXPECT_EQ(records.size(), 1u);
            // Offset 1 was not entered here, yet its key is written with the value 0, so the count
            // is the same seven as in the test with an offset.
            EXPECT_EQ(records[0].keys.size(), 7u);
            EXPECT_EQ(records[0].recordType, 10023u);
            EXPECT_TRUE(records[0].creatorIsRecord);
        }
        // Hands a failed check back to the sweep as false.
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run counted = TestSupport::KillSweep(work())
                                                    .before([this] { prepare(); })
                                                    .budget(24)
                                                    .sweep([this] { store(); }, check);
    EXPECT_EQ(counted.last(kStored, 0), 1) << "the unkilled run stored";
    // Reads the job once more after the sweep, where the complete run must have left one point and
    // one record.
    const auto [points, records] = reopened();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(points, 1u);
    // Without a kill ahead of the store, the branch for an absent point would not have been tested
    // and the sweep would prove too little.
    EXPECT_GT(absent, 0u) << "no kill came before the store";
}

} // namespace CogIntersectionTests
