// The line and arc calculations and the segmentation on their screens,
// reached from the program menu on a real job in UTM zone 32 with points
// in WGS84 and in the local grid: the points and records they store, read
// back from the reopened job and held against numpy and mpmath on PROJ's
// grid coordinates; the kept settings (10024, 0) and (10025, 0) against
// their bytes written out by hand; stores killed before each file call.
#include "COG_ArcCalcs.h"
#include "COG_ArcCalcsInput.h"
#include "COG_ArcCalcsMapView.h"
#include "COG_ArcCalcsResult.h"
#include "COG_CogoApplication.h"
#include "COG_ElementRecords.h"
#include "COG_LineCalcs.h"
#include "COG_LineCalcsInput.h"
#include "COG_LineCalcsMapView.h"
#include "COG_LineCalcsResult.h"
#include "COG_ModifyValue.h"
#include "COG_Segmentation.h"

#include "CogoJobFixture.h"
#include "GblInitMenuKeys.h"
#include "KillSweep.h"
#include "uikit/tests/GoldenScreen.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbTechnicalPointIterator.h"
#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_DataExchange.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Config.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <dlfcn.h>
#include <functional>
#include <map>
#include <set>
#include <string>

namespace CogLineArcScreenTests {

using namespace CogTest;
using ScreenTest::Utf8;

// One millimetre in metres, the tolerance for stored coordinates held against the oracle scripts.
// Tests whose expected values follow from plain arithmetic on the inputs use 1e-6 instead.
constexpr double MM = 1e-3;
constexpr double PI = std::numbers::pi;

using CrsT = SDI::CoordinateReferenceSystemC;

// Builds a local grid position with the north as first ordinate and the east as second; PointsOf
// reads them back in the same order. The tests use height kind 1 for ellipsoidal heights, 2 for
// orthometric ones and 0 for positions without a height, where the value passed as h carries no
// meaning.
SDI::PositionC gridAt(double n, double e, double h, int heightKind)
{
    return SDI::PositionC(CrsT(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, CrsT::HeightKindT{heightKind}),
                          SDI::CoordinatePointC(n, e, h), SDI::CoordinateQualityC(), SDI::UndulationMementoC());
}

// A stored point and the record of the run that created it.
struct StoredT {
    long coordinateClass = 0, subClass = 0, source = 0, sourceHeight = 0, group = 0, heightKind = 0;
    double n = 0, e = 0, h = 0;
    float q11 = 0, q33 = 0;
    // Stays 0, with both maps below empty, when the point has no creating application, as for a
    // point that was stored directly and not by a calculation.
    unsigned long recordType = 0;
    // The record's values split by type: wide strings go into texts and whatever else the record
    // holds is read as a double into numbers. A key is therefore found in one of the two maps, and
    // looking it up with at() in the wrong one throws and fails the test.
    std::map<std::string, double> numbers;
    std::map<std::string, std::u16string> texts;
};

// A lies half a degree east of the zone's central meridian at 9 degrees. B is 0.0006 degrees north
// and 0.0009 degrees east of it, about 67 m each way, so the line from A to B is roughly 95 m long
// and runs north-east.
const PlaceT A{u"A", 48.0, 9.5, 500.0};
const PlaceT B{u"B", 48.0006, 9.5009, 510.0};
// Longitude 30 is 21 degrees from the central meridian of zone 32, far beyond the zone, whose
// edges are 3 degrees from it.
const PlaceT OUTSIDE{u"Z", 48.0, 30.0, 500.0};

// Drives the screens as a user would: points are put into the job, a calculation is opened from
// the program menu, its lines are filled by keys and the result is stored. PointsOf then reads the
// points and their records straight from the database, usually after Reopen so that nothing held
// in memory can stand in for what was written. The helpers that use ASSERT return only from
// themselves, so a test goes on after such a failure.
class CogoElementTest : public CogoJobTest {
protected:
    // The base fixture has to come first because it sets up the job and the system that the menu
    // keys and the screens work on. The angle format decides how typed azimuths are read: with
    // decimal degrees, "90" is a right angle.
    void SetUp() override
    {
        CogoJobTest::SetUp();
        ABL::InstallMenuKeys();
        GUI::ConfigC::SetFormatAngleHoriz(1); // decimal degrees
    }
    void TearDown() override
    {
        // The angle format is a static setting that outlives the fixture, so it is put back before
        // the base class tears down; otherwise tests run later in the same process would read
        // angles in degrees.
        GUI::ConfigC::SetFormatAngleHoriz(0);
        CogoJobTest::TearDown();
    }
    // Stores a point directly, without a calculation. The counter m_time is raised for each point,
    // so no two points stored this way share a time.
    void StoreGrid(const char16_t* id, double n, double e, double h, int heightKind)
    {
        (void)ABL::TEST::storeMeasurement(m_job, id, gridAt(n, e, h, heightKind), ++m_time);
    }
    // The calculation of menu item `item` (4 line, 5 arc) from the program menu.
    GUI::ControllerC* OpenFromMenu(char item, long slot)
    {
        // Runs the menu by key and then looks for the screen in the active application under its
        // slot. If the menu opened something else, the cast gives null, the expectation prints the
        // screen as it stands, and null is returned; callers have to test the result before using
        // it.
        openFromProgramMenu(item);
        auto* app = dynamic_cast<COG::CogoApplicationC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        GUI::ControllerC* screen = app != nullptr ? app->GetController(slot) : nullptr;
        EXPECT_NE(screen, nullptr) << Screen().Dump();
        return screen;
    }
    // The cast also gives null when the slot holds a screen of another class, so the caller's
    // single null check covers both a missing and a wrong screen.
    COG::LineCalcsControllerC* OpenLine()
    {
        return dynamic_cast<COG::LineCalcsControllerC*>(OpenFromMenu('4', COG::CogoApplicationC::SLOT_LINE));
    }
    COG::ArcCalcsControllerC* OpenArc()
    {
        return dynamic_cast<COG::ArcCalcsControllerC*>(OpenFromMenu('5', COG::CogoApplicationC::SLOT_ARC));
    }
    static void Choose(ABL::DataManagementPointCtrlC* line, const char16_t* id)
    {
        // The list is refreshed before choosing because points may have been stored after the page
        // filled it; without this, an id stored since then might not be found.
        line->RefreshList();
        ASSERT_TRUE(line->SelectedPoint(StringC(id), false)) << Utf8(std::u16string(id));
        // The choice is made on the control and not by keys, so the change event is sent by hand
        // with the line's own id, and the pending messages are worked off before the test reads
        // the page or the model.
        line->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, static_cast<unsigned long>(line->GetId()));
        GUI::PresentationLoopC::ProcessPending();
    }
    // Chooses item `id` of a choice line by its keys.
    static void Select(GUI::StandardDialogC* page, GUI::ComboLineCtrlC* line, long id)
    {
        // The loop compares before it presses, so an item that is already chosen costs no key. It
        // gives up after five presses, which keeps an item that is not offered from turning the
        // list forever; the assertion after the loop then reports it.
        ASSERT_TRUE(page->SetFocusCtrl(line));
        for (int turns = 0; turns < 5 && line->GetComboBoxCtrl()->GetSelectedId() != id; ++turns) {
            Press({GUI::KEY_CURSOR_RIGHT});
        }
        ASSERT_EQ(line->GetComboBoxCtrl()->GetSelectedId(), id) << Screen().Dump();
    }
    // A value typed into `line`; a leading '-' is the +/- key after it.
    static void Enter(GUI::StandardDialogC* page, GUI::BaseCtrlC* line, const char* text)
    {
        ASSERT_TRUE(page->SetFocusCtrl(line));
        // The sign is left out while typing and applied by its own key before ENTER takes the
        // value: "-60" becomes the keys 6, 0, +/- and ENTER.
        Type(text[0] == '-' ? text + 1 : text);
        if (text[0] == '-') {
            Press({GUI::KEY_PLUS_MINUS});
        }
        Press({GUI::KEY_ENTER});
    }
    // Closes the job and opens it again, so that later reads come from what was written. It takes
    // the first job on the device and so suits tests that keep a single job there. Pointers to
    // screens, dialogs or models obtained before the call are dead afterwards.
    void Reopen()
    {
        // The screens go first because their lines and models hold references to the job, which
        // would keep it open beyond ClearJobs. The pending messages are processed so that their
        // destruction is complete.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ODM::DbDatabaseInfoC info;
        const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
        ABL::JobHelperC jobs;
        ASSERT_TRUE(jobs.GetFirstDatabaseInfo(device, 0, info));
        ABL::AppSystemInfoC::Instance()->ClearJobs();
        ASSERT_TRUE(ABL::AppSystemInfoC::Instance()->ActivateMeasJob(info, device));
        // The old pointer belonged to the job just closed; the helpers below read through m_job,
        // so it has to be replaced before any of them is called.
        m_job = ABL::AppSystemInfoC::Instance()->GetMeasJobDatabase(false);
        ASSERT_NE(m_job, nullptr);
    }
    // The points of `id` with their run's record.
    std::vector<StoredT> PointsOf(const std::u16string& id)
    {
        // Walks the job's technical points and copies what the tests need into plain values, which
        // stay valid after the transaction and the job are gone. More than one entry means the id
        // was stored more than once, which is why callers check for a size of exactly 1; an
        // unknown id gives an empty list.
        std::vector<StoredT> found;
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ODM::DbTechnicalPointIteratorC iterator;
        ODM::DbTechnicalPointExtentC(m_job, true).Select(nullptr, nullptr, iterator, nullptr);
        for (ODM::DbTechnicalPointRefC point; iterator.Next(point);) {
            // The filter runs here and not in the query: Select is given no criteria, so the
            // iterator delivers the points of the whole job.
            if (StringC(point->GetAbstractPoint()->GetPointId()) != StringC(id)) {
                continue;
            }
            StoredT s;
            const SDI::PositionC p = point->GetPosition();
            s.coordinateClass = static_cast<long>(p.GetCoordinateClass());
            s.subClass = static_cast<long>(p.GetCoordinateSubClass());
            s.source = static_cast<long>(p.GetCoordinateSourcePos());
            s.sourceHeight = static_cast<long>(p.GetCoordinateSourceHgt());
            s.group = static_cast<long>(p.GetInstrumentGroup());
            s.heightKind = static_cast<long>(p.GetCRS().GetHeightKind());
            s.n = p.GetCoords().GetOrd1();
            s.e = p.GetCoords().GetOrd2();
            s.h = p.GetCoords().GetOrd3();
            s.q11 = p.GetQuality().GetQMatrix().GetElem11();
            s.q33 = p.GetQuality().GetQMatrix().GetElem33();
            // The application that created the point leads to the record of its run. Points stored
            // by StoreGrid or Store are read without this step when the reference is null, and
            // keep the defaults.
            const ODM::DbApplicationRefC run = point->GetCreatorApplication();
            if (!run.IsNull()) {
                s.recordType = run->GetApplType();
                // The record class takes a non-const result while the application hands out a
                // const one. The cast is harmless here because the record is only read.
                COG::ElementRecordC record(const_cast<ODM::DbGenericResultC*>(run->PeekGenericResult()));
                char key[64] = {};
                ODM::DbVariantC value;
                // The first call starts the walk and the following ones continue it, each
                // overwriting the same key buffer and value. The key is copied into a std::string
                // when it indexes the map, so the reuse does not disturb entries already taken.
                for (bool more = record.GetFirstVariant(key, value); more; more = record.GetNextVariant(key, value)) {
                    // The variant's type decides the reading function, since GetText and GetNumber
                    // serve different kinds. Integers such as the number of segments arrive as
                    // doubles too, which hold small counts exactly and so can be compared with
                    // EXPECT_EQ.
                    if (value.GetValueType() == ODM::VariantC::VT_WString) {
                        s.texts[key] = std::u16string(record.GetText(key).c_str());
                    } else {
                        s.numbers[key] = record.GetNumber(key);
                    }
                }
            }
            found.push_back(s);
        }
        transaction.Commit();
        return found;
    }
    // Counts the technical points of the whole job whatever their ids. Tests take it before and
    // after a step to show that nothing was stored, including under an id they would not think to
    // look for.
    std::size_t PointCount()
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        ODM::DbTechnicalPointIteratorC iterator;
        ODM::DbTechnicalPointExtentC(m_job, true).Select(nullptr, nullptr, iterator, nullptr);
        std::size_t count = 0;
        for (ODM::DbTechnicalPointRefC point; iterator.Next(point);) {
            ++count;
        }
        transaction.Commit();
        return count;
    }
};

// Joins the keys of both maps into one set. Comparing that set with a written-out one catches a
// key too many as well as a missing one, which single look-ups would not.
std::set<std::string> keysOf(const StoredT& s)
{
    std::set<std::string> keys;
    for (const auto& [key, value] : s.numbers) {
        keys.insert(key);
    }
    for (const auto& [key, value] : s.texts) {
        keys.insert(key);
    }
    return keys;
}

// From the program menu: a base point of the local grid point C on the
// line from WGS84 point A to B; the result screen shows the point and the
// line's figures; STORE keeps the point (class 35, sub-class 7, source 36,
// the settings' quality as float32) and completes the run's record, whose
// every key reads back from the reopened job as numpy computes it on
// PROJ's grid; the screen then starts the next run.
TEST_F(CogoElementTest, ABasePointIsStoredWithItsLineRecord)
{
    Store(A);
    Store(B);
    // The expected values start from grid coordinates computed outside the code under test, so an
    // error in its own projection cannot cancel itself out in the comparison.
    const auto [na, ea] = projGrid(A);
    const auto [nb, eb] = projGrid(B);
    // C lies about 64 m along the line and about 21 m to its right, so the base point falls
    // between A and B and the offset is positive. Swapped ordinates or a wrong sign would move the
    // result by many metres.
    const double nc = na + 30.0, ec = ea + 60.0;
    // C is given height kind 2, unlike A and B, so that the record has to choose its height key
    // for each point by the point's own kind.
    StoreGrid(u"C", nc, ec, 505.0, 2);
    COG::LineCalcsControllerC* screen = OpenLine();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Utf8(Screen().title), "Line calculation") << Screen().Dump();
    COG::LineCalcsInputDialogC* page = screen->GetInputPage()->GetDialog();
    using D = COG::LineCalcsInputDialogC;
    EXPECT_EQ(page->GetFocusedId(), D::CCF_START) << "the focus starts on the start point";
    // Task and method are chosen before the points because they decide which lines are on the
    // page; the end point and offset point lines used below belong to this combination.
    Select(page, page->GetLine(D::CCF_TASK), COG::LineCalcsModelC::TASK_BASE_POINT);
    Select(page, page->GetLine(D::CCF_METHOD), COG::LineCalcsModelC::METHOD_TWO_POINTS);
    Choose(page->GetPointLine(D::CCF_START), u"A");
    Choose(page->GetPointLine(D::CCF_END), u"B");
    Choose(page->GetPointLine(D::CCF_OFFSET_POINT), u"C");
    Press({GUI::KEY_F1});
    // The result screen is found as a child of the calculation. Null means that F1 refused the
    // inputs or opened something else, and the dump then shows the message or screen that came
    // instead.
    auto* result =
        dynamic_cast<COG::LineCalcsResultControllerC*>(screen->GetController(COG::LineCalcsControllerC::RESULT_ID));
    ASSERT_NE(result, nullptr) << Screen().Dump();
    EXPECT_EQ(Utf8(result->GetTitleStr()), "Base point");
    // The framework's tab beside the calculation's own, each in its texts.
    std::vector<std::string> tabs;
    for (const StringC& tab : result->GetTabTexts()) {
        tabs.push_back(Utf8(tab.View()));
    }
    EXPECT_EQ(tabs, (std::vector<std::string>{"Coordinates", "Result", "Codes", "Map"}));
    ASSERT_NE(result->GetFiguresPage(), nullptr);
    EXPECT_EQ(result->GetFiguresPage()->GetLine(COG::LineCalcsResultDialogC::LINE_OFFSET_POINT)->GetDialog(),
              result->GetFiguresPage());
    EXPECT_EQ(result->GetPageCount(), 4) << "point, figures, codes and map";
    ASSERT_NE(result->GetMapPage(), nullptr);
    EXPECT_TRUE(result->GetMapPage()->IsInPlotMode());
    // Pages are counted from 0, so 3 is the map. It is brought to the front and the messages are
    // processed before its drawing is read.
    ASSERT_TRUE(result->SelectPage(3));
    GUI::PresentationLoopC::ProcessPending();
    const auto* plot = dynamic_cast<const COG::LineCalcsMapViewControllerC*>(result->GetMapPage());
    ASSERT_NE(plot, nullptr);
    EXPECT_FALSE(plot->GetOffsetLine().IsEmpty()) << "the offset line to the base point on the result's map";
    // Back to the point page, since the id typed next has to reach its id line.
    ASSERT_TRUE(result->SelectPage(0));
    Type("BP1");
    // ENTER takes the typed id and F1 is STORE on this screen. Storing closes the result, so the
    // pointer held in result must not be used from here on.
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_EQ(screen->GetController(COG::LineCalcsControllerC::RESULT_ID), nullptr) << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().title), "Line calculation");
    EXPECT_EQ(Utf8(Screen().message), "Point stored") << Screen().Dump();

    // The oracle answers one row with six values: the base point's north and east, the distance
    // along the line, the offset, the line's length and its azimuth in radians. The size checks
    // guard the indexing that follows.
    const auto x = oracle("line_expected.py", numbers({0, na, ea, nb, eb, nc, ec, 0, 0}));
    ASSERT_EQ(x.size(), 1u);
    ASSERT_EQ(x[0].size(), 6u);
    Reopen();
    const std::vector<StoredT> points = PointsOf(u"BP1");
    ASSERT_EQ(points.size(), 1u);
    const StoredT& s = points[0];
    // The point itself is held against the oracle, and further down the record's copy of the base
    // point as well, since the two are stored separately and could differ.
    EXPECT_NEAR(s.n, x[0][0], MM);
    EXPECT_NEAR(s.e, x[0][1], MM);
    EXPECT_EQ(s.coordinateClass, 35);
    EXPECT_EQ(s.subClass, 7);
    EXPECT_EQ(s.source, 36);
    EXPECT_EQ(s.sourceHeight, 36);
    EXPECT_EQ(s.group, 3) << "a GNSS controller";
    const COG::ConfigModelC settings;
    // The quality applies to the plane position as a whole, so half of its square goes to each
    // axis: a quality of 0.02 m would give 0.0002. The equality is exact because the expected
    // value is rounded to float just as the stored one is.
    EXPECT_EQ(s.q11, static_cast<float>(settings.m_dPositionQuality * settings.m_dPositionQuality * 0.5));
    EXPECT_EQ(s.recordType, 10024u);
    using R = COG::CogoLineCalcsApplResults;
    // A and B carry ellipsoidal heights, C an orthometric one; the base
    // point is a plane position.
    EXPECT_EQ(keysOf(s),
              (std::set<std::string>{"_Task", "_SubTask", "_Method", "_LineLength", "_LineAzimuth", "_DeltaLine",
                                     "_DeltaOffset", "_NewPtDateTime", "_LineStartPtID", "_LineStartEast",
                                     "_LineStartNorth", "_LineStartEllHt", "_LineEndPtID", "_LineEndEast",
                                     "_LineEndNorth", "_LineEndEllHt", "_BasePtID", "_BasePtEast", "_BasePtNorth",
                                     "_OffsetPtID", "_OffsetPtEast", "_OffsetPtNorth", "_OffsetPtOrtHt",
                                     "_OffsetPtBrng"}));
    EXPECT_EQ(s.texts.at(R::c_szKEY_TASK), u"Line calculation");
    EXPECT_EQ(s.texts.at(R::c_szKEY_SUB_TASK), u"Base point");
    EXPECT_EQ(s.texts.at(R::c_szKEY_METHOD), u"Two points");
    EXPECT_EQ(s.texts.at(R::c_START.id), u"A");
    EXPECT_EQ(s.texts.at(R::c_END.id), u"B");
    EXPECT_EQ(s.texts.at(R::c_BASE.id), u"BP1");
    EXPECT_EQ(s.texts.at(R::c_OFFSET.id), u"C");
    EXPECT_NEAR(s.numbers.at(R::c_szKEY_DELTA_LINE), x[0][2], MM);
    EXPECT_NEAR(s.numbers.at(R::c_szKEY_DELTA_OFFSET), x[0][3], MM);
    EXPECT_NEAR(s.numbers.at(R::c_szKEY_LINE_LENGTH), x[0][4], MM);
    // An azimuth error of 1e-8 rad moves the far end of this line of about 95 m by roughly a
    // micrometre, so this is far stricter than the millimetre used for lengths.
    EXPECT_NEAR(s.numbers.at(R::c_szKEY_LINE_AZIMUTH), x[0][5], 1e-8);
    EXPECT_NEAR(s.numbers.at(R::c_START.north), na, MM);
    EXPECT_NEAR(s.numbers.at(R::c_START.east), ea, MM);
    EXPECT_NEAR(s.numbers.at(R::c_END.north), nb, MM);
    EXPECT_NEAR(s.numbers.at(R::c_END.east), eb, MM);
    EXPECT_NEAR(s.numbers.at(R::c_OFFSET.north), nc, MM);
    EXPECT_NEAR(s.numbers.at(R::c_OFFSET.orthoHt), 505.0, MM) << "C's orthometric height";
    EXPECT_NEAR(s.numbers.at(R::c_BASE.north), x[0][0], MM);
    // The bearing towards the offset point stands at a right angle to the line, clockwise from its
    // azimuth for a positive offset and anticlockwise for a negative one. The full turn added
    // before fmod keeps the sum positive: 45 degrees with a point on the left gives 45 - 90 + 360
    // = 315, and with one on the right 495, which wraps to 135.
    const double side = x[0][3] > 0 ? PI / 2 : -PI / 2;
    EXPECT_NEAR(s.numbers.at(R::c_szKEY_OFFSET_PT_BEARING), std::fmod(x[0][5] + side + 2 * PI, 2 * PI), 1e-8);
}

// A point outside the zone: 5512 with the focus on its line; nothing is
// stored and no result screen opens.
TEST_F(CogoElementTest, APointOutsideTheZoneIsRefused)
{
    Store(A);
    // Z goes into the job without trouble; the refusal is expected only when the calculation needs
    // its grid position.
    Store(OUTSIDE);
    COG::LineCalcsControllerC* screen = OpenLine();
    ASSERT_NE(screen, nullptr);
    COG::LineCalcsInputDialogC* page = screen->GetInputPage()->GetDialog();
    using D = COG::LineCalcsInputDialogC;
    Select(page, page->GetLine(D::CCF_TASK), COG::LineCalcsModelC::TASK_OFFSET_POINT);
    Select(page, page->GetLine(D::CCF_METHOD), COG::LineCalcsModelC::METHOD_TWO_POINTS);
    Choose(page->GetPointLine(D::CCF_START), u"A");
    Choose(page->GetPointLine(D::CCF_END), u"Z");
    // Both counts are taken just before F1, so messages and points from setting the scene do not
    // enter the comparison. Exactly one new message is expected, which also rules out the same
    // refusal being shown twice.
    const std::size_t before = m_system.LoggedTexts().size();
    const std::size_t points = PointCount();
    Press({GUI::KEY_F1});
    EXPECT_EQ(screen->GetController(COG::LineCalcsControllerC::RESULT_ID), nullptr);
    const std::vector<std::string> messages = m_system.LoggedTexts();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_NE(messages.back().find("outside the projection"), std::string::npos) << messages.back();
    // The focus goes to the end point's line, the one that holds the refused point, and not to the
    // start of the page.
    EXPECT_EQ(page->GetFocusedId(), D::CCF_END);
    EXPECT_EQ(PointCount(), points);
}

// The segmentation from the line screen (task 2, offered last): a line of
// 10 m from height 100 to 110 in 5 segments stores P7 to P10 at 2, 4, 6
// and 8 m with heights 102 to 108 and the run's record; the settings keep
// the task, the method and the count, as (10024, 0)'s bytes show. SHIFT F2
// on the definition opens the calculations' settings over it.
TEST_F(CogoElementTest, ALineIsSegmentedIntoRunningIds)
{
    // The end lies 6 m north and 8 m east of the start, which gives a plane length of exactly 10 m
    // and direction factors of 0.6 and 0.8. The height rises by 10 m as well, so a slope length
    // would show as 14.142 and not as the 10.000 expected below.
    const double n0 = 5318000.0, e0 = 537000.0;
    StoreGrid(u"S", n0, e0, 100.0, 1);
    StoreGrid(u"E", n0 + 6.0, e0 + 8.0, 110.0, 1);
    COG::LineCalcsControllerC* screen = OpenLine();
    ASSERT_NE(screen, nullptr);
    COG::LineCalcsInputDialogC* page = screen->GetInputPage()->GetDialog();
    using D = COG::LineCalcsInputDialogC;
    Select(page, page->GetLine(D::CCF_TASK), COG::LineCalcsModelC::TASK_SEGMENTATION);
    Select(page, page->GetLine(D::CCF_METHOD), COG::LineCalcsModelC::METHOD_TWO_POINTS);
    Choose(page->GetPointLine(D::CCF_START), u"S");
    Choose(page->GetPointLine(D::CCF_END), u"E");
    Press({GUI::KEY_F1});
    auto* define = dynamic_cast<COG::DefineSegmentationControllerC*>(
        screen->GetController(COG::LineCalcsControllerC::SEGMENTATION_ID));
    ASSERT_NE(define, nullptr) << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().title), "Segmentation") << Screen().Dump();
    EXPECT_EQ(Shown("Length"), "10.000 m") << Screen().Dump();
    EXPECT_EQ(Shown("Segment length"), "2.000 m");
    COG::DefineSegmentationDialogC* dialog = define->GetDialog();
    // F1 is pressed once with the first id still empty. The definition has to stay open without a
    // result, and the same screen then accepts the id.
    Press({GUI::KEY_F1});
    EXPECT_EQ(define->GetController(COG::DefineSegmentationControllerC::RESULT_ID), nullptr)
        << "no first id: nothing stored";
    // The ids run on from the number at the end of the first one, and the leading zeros are
    // dropped: P007 gives P7, P8, P9 and P10. The step from P9 to P10 also shows that the number
    // is counted and not just its last digit.
    Enter(dialog, dialog->GetLine(COG::DefineSegmentationDialogC::LINE_FIRST_ID), "P007");
    Press({GUI::KEY_F1});
    ASSERT_NE(define->GetController(COG::DefineSegmentationControllerC::RESULT_ID), nullptr) << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().title), "Segmentation result") << Screen().Dump();
    EXPECT_EQ(Shown("Points created"), "4");
    Press({GUI::KEY_F1});
    EXPECT_EQ(Utf8(Screen().title), "Segmentation") << "CONT: back to the definition";
    // The macro is needed because a fatal failure inside the helper would only end the helper, and
    // the keys pressed next would then go to an unexpected screen.
    ASSERT_NO_FATAL_FAILURE(
        GBL::TEST::ExpectTheSettingsOpenOverTheScreen("COGO settings", " Settings Log", "CONT||||DEFLT||"));
    // The settings record is read only after the screens have been left with ESC and the messages
    // processed.
    Press({GUI::KEY_ESC});
    Press({GUI::KEY_ESC});
    GUI::PresentationLoopC::ProcessPending();
    {
        CPI::ConfigSetArchiveC archive(10024, 0);
        ASSERT_TRUE(archive.Load());
        unsigned long version = 0;
        ASSERT_TRUE(archive.GetVersionNumber(&version));
        EXPECT_EQ(version, 1u);
        std::vector<unsigned char> image;
        archive.appendRecordTo(image);
        // The comparison below leaves out the first 18 and the last 2 bytes. The size check makes
        // sure that something remains between the two ends and that the iterators do not cross.
        ASSERT_GT(image.size(), 20u);
        // Task 2 and method 0 (16-bit), 5 segments (32-bit).
        EXPECT_EQ(std::vector<unsigned char>(image.begin() + 18, image.end() - 2),
                  (std::vector<unsigned char>{0x07, 0x02, 0x00, 0x07, 0x00, 0x00, 0x08, 0x05, 0x00, 0x00, 0x00}));
    }
    Reopen();
    // Distance along the line and height for each new point. Both grow linearly: at 6 m of 10 the
    // height is 100 + 6 = 106, and the position is 3.6 m north and 4.8 m east of the start.
    const double expected[][3] = {{2, 102}, {4, 104}, {6, 106}, {8, 108}};
    const char16_t* ids[] = {u"P7", u"P8", u"P9", u"P10"};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(Utf8(std::u16string(ids[i])));
        // Each point is read with the record of the run that created it, so the checks of the
        // record in this loop show that the four points share the values of one run.
        const std::vector<StoredT> points = PointsOf(ids[i]);
        ASSERT_EQ(points.size(), 1u);
        const StoredT& s = points[0];
        const double along = expected[i][0];
        EXPECT_NEAR(s.n, n0 + 0.6 * along, 1e-6);
        EXPECT_NEAR(s.e, e0 + 0.8 * along, 1e-6);
        EXPECT_NEAR(s.h, expected[i][1], 1e-6);
        EXPECT_EQ(s.heightKind, 1) << "both ends ellipsoidal";
        EXPECT_EQ(s.coordinateClass, 35);
        EXPECT_EQ(s.source, 0);
        EXPECT_EQ(s.recordType, 10024u);
        using R = COG::CogoSegmentationApplResults;
        EXPECT_EQ(keysOf(s), (std::set<std::string>{"_Task", "_SubTask", "_Method", "_SegmentLength", "_NbOfSegments",
                                                    "_NbOfPtsCreated"}));
        EXPECT_EQ(s.texts.at(R::c_szKEY_TASK), u"Line calculation");
        EXPECT_EQ(s.texts.at(R::c_szKEY_SUB_TASK), u"Segmentation");
        EXPECT_EQ(s.texts.at(R::c_szKEY_METHOD), u"Number of segments");
        EXPECT_NEAR(s.numbers.at(R::c_szKEY_SEGMENT_LENGTH), 10.0, 1e-9) << "the element's length";
        EXPECT_EQ(s.numbers.at(R::c_szKEY_NUMBER_OF_SEGMENTS), 5);
        // Five segments have four inner ends. The two end points already exist in the job and are
        // not stored again.
        EXPECT_EQ(s.numbers.at(R::c_szKEY_NUMBER_OF_POINTS_CREATED), 4);
    }
}

// A line by point, azimuth and length (10 m, 2-D end): five points, the
// last at the end, none with a height.
TEST_F(CogoElementTest, ALineByAzimuthEndsOnItsLastPoint)
{
    const double n0 = 5318000.0, e0 = 537000.0;
    // Only the start exists as a point. The end comes from azimuth and length, so there is no
    // stored point at it, and the segmentation has to create one there.
    StoreGrid(u"S", n0, e0, 100.0, 1);
    COG::LineCalcsControllerC* screen = OpenLine();
    ASSERT_NE(screen, nullptr);
    COG::LineCalcsInputDialogC* page = screen->GetInputPage()->GetDialog();
    using D = COG::LineCalcsInputDialogC;
    Select(page, page->GetLine(D::CCF_TASK), COG::LineCalcsModelC::TASK_SEGMENTATION);
    Select(page, page->GetLine(D::CCF_METHOD), COG::LineCalcsModelC::METHOD_AZIMUTH_DISTANCE);
    Choose(page->GetPointLine(D::CCF_START), u"S");
    // An azimuth of 90 degrees points due east in the grid, so the north of the new points stays
    // at n0 and the whole length goes into the east.
    Enter(page, page->GetLine(D::CCF_AZIMUTH), "90");
    Enter(page, page->GetLine(D::CCF_LENGTH), "10");
    Press({GUI::KEY_F1});
    auto* define = dynamic_cast<COG::DefineSegmentationControllerC*>(
        screen->GetController(COG::LineCalcsControllerC::SEGMENTATION_ID));
    ASSERT_NE(define, nullptr) << Screen().Dump();
    COG::DefineSegmentationDialogC* dialog = define->GetDialog();
    Enter(dialog, dialog->GetLine(COG::DefineSegmentationDialogC::LINE_FIRST_ID), "A0");
    Press({GUI::KEY_F1});
    ASSERT_NE(define->GetController(COG::DefineSegmentationControllerC::RESULT_ID), nullptr) << Screen().Dump();
    // The model belongs to the definition screen and is gone after Reopen, so its flag and count
    // are checked before that.
    const COG::SegmentationModelC* model = define->GetSegmentationModel();
    EXPECT_TRUE(model->m_bLastIsEnd);
    EXPECT_EQ(model->m_lPointCount, 5);
    Reopen();
    // A running number of 0 is written as the bare prefix: A0 gives A, and the next ids are A1 to
    // A4.
    const char16_t* ids[] = {u"A", u"A1", u"A2", u"A3", u"A4"};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const std::vector<StoredT> points = PointsOf(ids[i]);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_NEAR(points[0].n, n0, 1e-6);
        // The points stand at 2, 4, 6, 8 and 10 m, the last one at the end of the line. With an
        // end point taken from the job, the same five segments would give only four points.
        EXPECT_NEAR(points[0].e, e0 + 2.0 * static_cast<double>(i + 1), 1e-6);
        EXPECT_EQ(points[0].heightKind, 0) << "the traversed end has no height";
    }
}

// The arc of three local grid points, task 1 by the screen's keys: the
// offset point as mpmath computes it, stored with source 37 and the arc's
// record; then task 0 stores the centre (source 40) without a bearing,
// a distance along the arc or an offset (not computed for a centre), and
// the settings keep task 0, method 0 in (10025, 0).
// The result screens of the line and the arc show their own keys alone:
// the calculation's and the application's SHIFT F2 (the settings) is not
// offered on them and does nothing there.
TEST_F(CogoElementTest, TheResultScreensShowOnlyTheirOwnKeys)
{
    // The shifted F2 reaches the screens as a key code of its own, the one named KEY_F8, and is
    // passed to the check in that form.
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8;
    const double n0 = 5318000.0, e0 = 537000.0;
    StoreGrid(u"S", n0, e0, 100.0, 0);
    StoreGrid(u"M", n0 + 40, e0 + 30, 100.0, 0);
    StoreGrid(u"E", n0 + 50, e0 + 90, 100.0, 0);
    struct CaseT {
        const char* name;
        // Opens the calculation and fills in its lines. The result itself is computed by the F1
        // pressed in the loop below, which is the same for each case.
        std::function<GUI::ControllerC*()> open; // the calculation, its result computed
        long resultId;
        // The expected key texts, separated by bars: the first field belongs to F1 and the fifth
        // to F5, so STORE and STAKE are the only plain keys. The shifted row has to be empty.
        std::string bar, shiftBar;
    };
    const CaseT cases[] = {
        {"line base point",
         [&]() -> GUI::ControllerC* {
             COG::LineCalcsControllerC* screen = OpenLine();
             COG::LineCalcsInputDialogC* page = screen->GetInputPage()->GetDialog();
             using D = COG::LineCalcsInputDialogC;
             Select(page, page->GetLine(D::CCF_TASK), COG::LineCalcsModelC::TASK_BASE_POINT);
             Select(page, page->GetLine(D::CCF_METHOD), COG::LineCalcsModelC::METHOD_TWO_POINTS);
             Choose(page->GetPointLine(D::CCF_START), u"S");
             Choose(page->GetPointLine(D::CCF_END), u"E");
             Choose(page->GetPointLine(D::CCF_OFFSET_POINT), u"M");
             return screen;
         },
         COG::LineCalcsControllerC::RESULT_ID, "STORE||||STAKE||", "||||||"},
        {"arc centre",
         [&]() -> GUI::ControllerC* {
             COG::ArcCalcsControllerC* screen = OpenArc();
             COG::ArcCalcsInputDialogC* page = screen->GetInputPage()->GetDialog();
             using D = COG::ArcCalcsInputDialogC;
             Select(page, page->GetLine(D::CCF_TASK), COG::ArcCalcsModelC::TASK_CENTER);
             Select(page, page->GetLine(D::CCF_METHOD), COG::ArcCalcsModelC::METHOD_THREE_POINTS);
             Choose(page->GetPointLine(D::CCF_START), u"S");
             Choose(page->GetPointLine(D::CCF_SECOND), u"M");
             Choose(page->GetPointLine(D::CCF_END), u"E");
             return screen;
         },
         COG::ArcCalcsControllerC::RESULT_ID, "STORE||||STAKE||", "||||||"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        GUI::ControllerC* screen = c.open();
        ASSERT_NE(screen, nullptr) << Screen().Dump();
        Press({GUI::KEY_F1});
        // The result screen has to be the active child before its keys are checked; otherwise the
        // check would look at the keys of the calculation underneath.
        ASSERT_EQ(screen->GetActiveControllerID(), c.resultId) << Screen().Dump();
        ASSERT_NO_FATAL_FAILURE(
            GBL::TEST::ExpectTheChildShowsOnlyItsOwnKeys(*screen, c.resultId, c.bar, c.shiftBar, {SHIFT_F2}));
        EXPECT_EQ(screen->GetController(COG::ElementCalcsControllerC::CONFIG_CONTROLLER_ID), nullptr)
            << "no settings opened";
        // The applications are destroyed after each case so that the next one opens from the
        // program menu again and not on top of the screens of the one before.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(CogoElementTest, ArcOffsetPointAndCentreAreStored)
{
    const double n0 = 5318000.0, e0 = 537000.0;
    // The three points bend to the right. Their circle has its centre about 22.143 m south and
    // 71.190 m east of S and a radius of about 74.555 m, and the arc from S through M to E is
    // about 113.6 m long.
    StoreGrid(u"S", n0, e0, 100.0, 0);
    StoreGrid(u"M", n0 + 40, e0 + 30, 100.0, 0);
    StoreGrid(u"E", n0 + 50, e0 + 90, 100.0, 0);
    COG::ArcCalcsControllerC* screen = OpenArc();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Utf8(Screen().title), "Arc calculation") << Screen().Dump();
    COG::ArcCalcsInputDialogC* page = screen->GetInputPage()->GetDialog();
    using D = COG::ArcCalcsInputDialogC;
    Select(page, page->GetLine(D::CCF_TASK), COG::ArcCalcsModelC::TASK_OFFSET_POINT);
    Select(page, page->GetLine(D::CCF_METHOD), COG::ArcCalcsModelC::METHOD_THREE_POINTS);
    // A line that a method does not use is taken off the page, so it has no dialog. The control
    // itself still exists and can be asked.
    EXPECT_EQ(page->GetLine(D::CCF_RADIUS)->GetDialog(), nullptr) << "no radius for three points";
    Choose(page->GetPointLine(D::CCF_START), u"S");
    Choose(page->GetPointLine(D::CCF_SECOND), u"M");
    Choose(page->GetPointLine(D::CCF_END), u"E");
    // 25 m lies well inside the arc, so the base of the offset point is on the arc between S and E
    // and not on its extension.
    Enter(page, page->GetLine(D::CCF_DELTA_ARC), "25");
    Enter(page, page->GetLine(D::CCF_DELTA_OFFSET), "3");
    Press({GUI::KEY_F1});
    auto* result = dynamic_cast<COG::ArcCalcsResultControllerC*>(screen->GetController(COG::ArcCalcsControllerC::RESULT_ID));
    ASSERT_NE(result, nullptr) << Screen().Dump();
    EXPECT_EQ(Utf8(result->GetTitleStr()), "Offset point");
    Type("OP1");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_EQ(screen->GetController(COG::ArcCalcsControllerC::RESULT_ID), nullptr) << Screen().Dump();

    // The page keeps its points after a store, so the second run needs only another task. Any
    // input lost by storing would make this F1 fail.
    Select(page, page->GetLine(D::CCF_TASK), COG::ArcCalcsModelC::TASK_CENTER);
    Press({GUI::KEY_F1});
    // The first result screen was closed by its STORE, so the pointer is fetched anew for the
    // second run.
    result = dynamic_cast<COG::ArcCalcsResultControllerC*>(screen->GetController(COG::ArcCalcsControllerC::RESULT_ID));
    ASSERT_NE(result, nullptr) << Screen().Dump();
    EXPECT_EQ(Utf8(result->GetTitleStr()), "Centre point");
    Type("CP1");
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    Press({GUI::KEY_ESC});
    GUI::PresentationLoopC::ProcessPending();
    {
        // The first run used task 1 and the second task 0, so the kept record has to show the last
        // choice and not the one the screen was first used with.
        CPI::ConfigSetArchiveC archive(10025, 0);
        ASSERT_TRUE(archive.Load());
        std::vector<unsigned char> image;
        archive.appendRecordTo(image);
        ASSERT_GT(image.size(), 20u);
        EXPECT_EQ(std::vector<unsigned char>(image.begin() + 18, image.end() - 2),
                  (std::vector<unsigned char>{0x07, 0x00, 0x00, 0x07, 0x00, 0x00}));
    }

    // The row gives task, method, the three points as north and east, the radius, the distance
    // along the arc and the offset. The radius is 0 because three points define the arc without
    // it. One row serves both stored points: the answer starts with the offset point and ends with
    // the centre in places 6 and 7.
    const std::string row = numbers({1, 0, n0, e0, n0 + 40, e0 + 30, n0 + 50, e0 + 90, 0, 25, 3, 0, 0});
    const auto x = oracle("arc_expected.py", row);
    ASSERT_EQ(x.size(), 1u);
    ASSERT_EQ(x[0].size(), 8u);
    Reopen();
    using R = COG::CogoArcCalcsApplResults;
    {
        const std::vector<StoredT> points = PointsOf(u"OP1");
        ASSERT_EQ(points.size(), 1u);
        const StoredT& s = points[0];
        EXPECT_NEAR(s.n, x[0][0], MM);
        EXPECT_NEAR(s.e, x[0][1], MM);
        EXPECT_EQ(s.source, 37);
        EXPECT_EQ(s.recordType, 10025u);
        EXPECT_EQ(s.texts.at(R::c_szKEY_SUB_TASK), u"Offset point");
        EXPECT_EQ(s.texts.at(R::c_szKEY_METHOD), u"Three points");
        EXPECT_EQ(s.texts.at(R::c_SECOND.id), u"M");
        EXPECT_EQ(s.texts.at(R::c_OFFSET.id), u"OP1");
        EXPECT_NEAR(s.numbers.at(R::c_szKEY_ARC_RADIUS), x[0][2], MM);
        EXPECT_NEAR(s.numbers.at(R::c_szKEY_ARC_LENGTH), x[0][3], MM);
        EXPECT_NEAR(s.numbers.at(R::c_szKEY_DELTA_ARC), 25.0, 1e-9);
        EXPECT_NEAR(s.numbers.at(R::c_OFFSET.north), x[0][0], MM);
        // Only the presence of the bearing is checked here. The centre's record further down must
        // not have this key, so the two checks together show that it depends on the task.
        EXPECT_EQ(s.numbers.count(R::c_szKEY_OFFSET_PT_BEARING), 1u);
        EXPECT_EQ(s.texts.count(R::c_CENTER.id), 0u) << "no centre stored by this run";
    }
    {
        const std::vector<StoredT> points = PointsOf(u"CP1");
        ASSERT_EQ(points.size(), 1u);
        const StoredT& s = points[0];
        EXPECT_NEAR(s.n, x[0][6], MM);
        EXPECT_NEAR(s.e, x[0][7], MM);
        EXPECT_EQ(s.source, 40);
        EXPECT_EQ(s.texts.at(R::c_szKEY_SUB_TASK), u"Centre point");
        EXPECT_EQ(s.texts.at(R::c_CENTER.id), u"CP1");
        EXPECT_NEAR(s.numbers.at(R::c_CENTER.east), x[0][7], MM);
        EXPECT_EQ(s.numbers.count(R::c_szKEY_OFFSET_PT_BEARING), 0u) << "not computed for a centre";
        // The distance of 25 m is still in the page's line when the centre is computed. The key
        // has to be left out all the same, because it describes nothing about a centre.
        EXPECT_EQ(s.numbers.count(R::c_szKEY_DELTA_ARC), 0u) << "not computed for a centre";
    }
}

// An arc calculation opened from the main menu, the calculations' begin
// panel started over it, another measurement job chosen there and the panel
// left: the arc page shown again lists the job chosen now, and the job
// before, which only the page's lines still held, closes.
TEST_F(CogoElementTest, AnInputPageShownAgainListsTheMeasurementJobChosenMeanwhile)
{
    StoreGrid(u"S", 5318000.0, 537000.0, 100.0, 1);
    const auto device = ABL::AppSystemInfoC::Instance()->GetMeasJobDevice();
    // The second job gets a single point with another id, so the start point line shows by its
    // text alone which job its list comes from: S for the first and X for the second.
    const ODM::DbDatabaseInfoC other = ABL::TEST::JobFixture::createJob("other", device, u"Other");
    {
        // The helper lives only in this block, so its hold on the second job ends before the
        // screens are opened.
        ABL::JobHelperC job;
        ODM::DbDatabaseC* database = job.Open(other, device);
        ASSERT_NE(database, nullptr);
        (void)ABL::TEST::storeMeasurement(database, u"X", gridAt(5318100.0, 537100.0, 100.0, 1), ++m_time);
    }
    // As data job, too, the first job would be held by the system and would stay open whatever the
    // page did, and the last check of this test could not tell whether the page had let go of it.
    ABL::AppSystemInfoC::Instance()->SetDataJob(other, device); // the system holds "cogo" as measurement job only
    // The number key of the menu line that ends with `item`.
    const auto pick = [](const char* item) {
        const std::vector<std::string> lines = Utf8(Screen().lines);
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const std::string& text) { return text.ends_with(item); });
        EXPECT_NE(line, lines.end()) << item << "\n" << Screen().Dump();
        Press({static_cast<uint16_t>('1' + (line - lines.begin()))});
    };
    Press({GUI::KEY_USER});
    pick(" Other");
    pick(" Arc calculation");
    ASSERT_EQ(Utf8(Screen().title), "Arc calculation") << Screen().Dump();
    ASSERT_TRUE(ScreenTest::ScreenShows("Start point        : S")) << Screen().Dump();

    // With the begin panel switched on, starting the calculations shows the panel with its job
    // line first, and that is where the other job is chosen while the arc page still waits
    // underneath.
    ABL::SystemStateC::Instance()->SetShowBeginPanel(true);
    Press({GUI::KEY_PROG});
    pick(" COGO"); // its begin panel
    ASSERT_TRUE(ScreenTest::ScreenShows("Job       : Cogo")) << Screen().Dump();
    Press({GUI::KEY_CURSOR_RIGHT});
    ASSERT_TRUE(ScreenTest::ScreenShows("Job       : Other")) << Screen().Dump();
    // The first job is about to be closed by the change, and the fixture must not keep a pointer
    // to it.
    m_job = nullptr; // the system's job no more
    Press({GUI::KEY_F1}); // the calculations' menu
    // Leaves the screens above the arc page one at a time and stops as soon as its title shows.
    // The limit of three keeps a wrong screen from looping forever, and the assertion after it
    // reports that case.
    for (int i = 0; i < 3 && Utf8(Screen().title) != "Arc calculation"; ++i) {
        Press({GUI::KEY_ESC});
    }
    ASSERT_EQ(Utf8(Screen().title), "Arc calculation") << Screen().Dump();
    // The page was filled while the first job was chosen, so it has to renew its lists when it is
    // shown again; a page that kept its old lines would still name S.
    EXPECT_TRUE(ScreenTest::ScreenShows("Start point        : X")) << Screen().Dump();
    // A job closes when its last user lets go. If any line of the page still held a point or a
    // list of the first job, it would be open here.
    EXPECT_FALSE(ABL::TEST::JobFixture::isOpen("cogo", device)) << "the job before let go by its last lines";
}

// A distance along the arc beyond the full circle: 5505 naming 2 pi |r|;
// the second point between start and end on one line: 5506; nothing opens.
TEST_F(CogoElementTest, ArcRefusalsShowTheirMessages)
{
    const double n0 = 5318000.0, e0 = 537000.0;
    // The three points lie on one line to the north, 50 m apart. Start and end with a radius of 60
    // m still define an arc, since half the distance between them, 50 m, is less than the radius;
    // with M as second point there is no circle.
    StoreGrid(u"S", n0, e0, 100.0, 0);
    StoreGrid(u"M", n0 + 50, e0, 100.0, 0);
    StoreGrid(u"E", n0 + 100, e0, 100.0, 0);
    COG::ArcCalcsControllerC* screen = OpenArc();
    ASSERT_NE(screen, nullptr);
    COG::ArcCalcsInputDialogC* page = screen->GetInputPage()->GetDialog();
    using D = COG::ArcCalcsInputDialogC;
    Select(page, page->GetLine(D::CCF_TASK), COG::ArcCalcsModelC::TASK_OFFSET_POINT);
    Select(page, page->GetLine(D::CCF_METHOD), COG::ArcCalcsModelC::METHOD_RADIUS);
    Choose(page->GetPointLine(D::CCF_START), u"S");
    Choose(page->GetPointLine(D::CCF_END), u"E");
    // The negative radius shows that the limit uses its absolute value: 2 pi times 60 is 376.991,
    // and the 400 m entered go beyond it.
    Enter(page, page->GetLine(D::CCF_RADIUS), "-60");
    Enter(page, page->GetLine(D::CCF_DELTA_ARC), "400");
    std::size_t before = m_system.LoggedTexts().size();
    Press({GUI::KEY_F1});
    std::vector<std::string> messages = m_system.LoggedTexts();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_NE(messages.back().find("full circle (376.991)"), std::string::npos) << messages.back();
    // Start and end stay chosen when the method changes, so only the second point is added. The
    // distance of 400 m is still entered too, yet the message has to be about the straight line.
    Select(page, page->GetLine(D::CCF_METHOD), COG::ArcCalcsModelC::METHOD_THREE_POINTS);
    Choose(page->GetPointLine(D::CCF_SECOND), u"M");
    // The count is taken again because the first refusal has already added a message.
    before = m_system.LoggedTexts().size();
    Press({GUI::KEY_F1});
    messages = m_system.LoggedTexts();
    ASSERT_EQ(messages.size(), before + 1);
    EXPECT_NE(messages.back().find("straight line"), std::string::npos) << messages.back();
    EXPECT_EQ(screen->GetController(COG::ArcCalcsControllerC::RESULT_ID), nullptr);
}

// The line's map: an offset point 3 m past the end of S to E draws the
// arrowed line, the dashed extension of 3 m beyond E and the dashed offset
// line from the foot; -5 m extends 5 m back from S; a station on the line
// draws no extension and a plain offset line. Picks with the cursor and
// ENTER take the start and the end point in turn, prompting for each.
TEST_F(CogoElementTest, TheLineMapDrawsTheExtensionAndPicksThePoints)
{
    const double n0 = 5318000.0, e0 = 537000.0;
    StoreGrid(u"S", n0, e0, 100.0, 0);
    StoreGrid(u"E", n0 + 30.0, e0 + 40.0, 100.0, 0);
    COG::LineCalcsControllerC* screen = OpenLine();
    ASSERT_NE(screen, nullptr);
    COG::LineCalcsInputDialogC* page = screen->GetInputPage()->GetDialog();
    using D = COG::LineCalcsInputDialogC;
    Select(page, page->GetLine(D::CCF_TASK), COG::LineCalcsModelC::TASK_OFFSET_POINT);
    Select(page, page->GetLine(D::CCF_METHOD), COG::LineCalcsModelC::METHOD_TWO_POINTS);
    Choose(page->GetPointLine(D::CCF_START), u"S");
    Choose(page->GetPointLine(D::CCF_END), u"E");
    // The line is 30 m north and 40 m east, 50 m long, so a distance of 53 m ends 3 m beyond E.
    Enter(page, page->GetLine(D::CCF_DELTA_LINE), "53");
    Enter(page, page->GetLine(D::CCF_DELTA_OFFSET), "8");
    ASSERT_TRUE(screen->SelectPage(COG::LineCalcsControllerC::TAB_MAP));
    GUI::PresentationLoopC::ProcessPending();
    COG::LineCalcsMapViewControllerC* map = screen->GetMapPage();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(Utf8(Screen().message), "Choose the start point") << Screen().Dump();
    // The map's frame has a scale of its own: lengths are held in the
    // line's measure (50 m).
    const double scale = map->GetLine().GetLength() / 50.0;
    // The factor between the map's lengths and the entered ones has to be within one part in a
    // thousand of 1. The lengths below are divided by it, which lets them be checked to a
    // micrometre in spite of the difference.
    EXPECT_NEAR(scale, 1.0, 1e-3);
    EXPECT_NEAR(map->GetExtension().GetLength() / scale, 3.0, 1e-6) << "3 m past the end";
    EXPECT_NEAR(map->GetOffsetLine().GetLength() / scale, 8.0, 1e-6);
    EXPECT_TRUE(map->IsOffsetDashed());
    // The view is fitted before the picture is compared, so the image depends on what is drawn and
    // not on how the map happened to be zoomed or moved.
    Press({GUI::KEY_SHIFT, GUI::KEY_F4}); // fits the drawing
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/COGO/tests/data/line-map-extension.bmp.gz"), "line-map-extension");

    // The first tuple spells out its type so that the list's element type can be deduced. A
    // distance of -5 lies before the start and gives an extension of 5 m, while 20 lies between 0
    // and 50 and gives none.
    for (const auto& [along, extension, dashed] :
         {std::tuple<const char*, double, bool>{"-5", 5.0, true}, {"20", 0.0, false}}) {
        SCOPED_TRACE(along);
        // Values are typed on the input tab and the map is then selected again; the drawing is
        // read only after that change.
        ASSERT_TRUE(screen->SelectPage(COG::LineCalcsControllerC::TAB_INPUT));
        Enter(page, page->GetLine(D::CCF_DELTA_LINE), along);
        ASSERT_TRUE(screen->SelectPage(COG::LineCalcsControllerC::TAB_MAP));
        // An extension that is not needed is an empty line, so it counts as length 0 before any
        // length is asked for.
        EXPECT_NEAR(map->GetExtension().IsEmpty() ? 0.0 : map->GetExtension().GetLength() / scale, extension, 1e-6);
        EXPECT_EQ(map->IsOffsetDashed(), dashed);
    }
    // Picks: the start, then the end point.
    EXPECT_EQ(map->GetActiveControl(), D::CCF_START) << "from the distance line the start point is picked";
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_ENTER});
    // The id is copied before the second pick. Only that both picks gave a point is checked,
    // together with the turn from start to end and back; which of the two points the cursor
    // reached is left open.
    const StringC first = screen->GetLineCalcsModel()->m_strStartPointId;
    EXPECT_EQ(map->GetActiveControl(), D::CCF_END);
    EXPECT_EQ(Utf8(Screen().message), "Choose the end point");
    Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_ENTER});
    EXPECT_EQ(map->GetActiveControl(), D::CCF_START);
    EXPECT_FALSE(screen->GetLineCalcsModel()->m_strEndPointId.IsEmpty());
    EXPECT_FALSE(first.IsEmpty());
}

// The arc's map for an offset point 20 m past the end of a clockwise arc
// of radius 60: the arc, the extension round the circle to the base point
// and the dashed offset line; a station inside the arc draws no extension.
TEST_F(CogoElementTest, TheArcMapDrawsTheExtensionArc)
{
    const double n0 = 5318000.0, e0 = 537000.0;
    StoreGrid(u"S", n0, e0, 100.0, 0);
    StoreGrid(u"E", n0 + 60.0, e0 + 20.0, 100.0, 0);
    COG::ArcCalcsControllerC* screen = OpenArc();
    ASSERT_NE(screen, nullptr);
    COG::ArcCalcsInputDialogC* page = screen->GetInputPage()->GetDialog();
    using D = COG::ArcCalcsInputDialogC;
    Select(page, page->GetLine(D::CCF_TASK), COG::ArcCalcsModelC::TASK_OFFSET_POINT);
    Select(page, page->GetLine(D::CCF_METHOD), COG::ArcCalcsModelC::METHOD_RADIUS);
    Choose(page->GetPointLine(D::CCF_START), u"S");
    Choose(page->GetPointLine(D::CCF_END), u"E");
    // With a radius of 60 m and about 63.2 m between the end points, the arc is about 66.6 m long.
    // The 90 m entered below therefore end about 23.4 m past E, and the 30 m entered at the end
    // lie inside the arc.
    Enter(page, page->GetLine(D::CCF_RADIUS), "60");
    Enter(page, page->GetLine(D::CCF_DELTA_ARC), "90");
    Enter(page, page->GetLine(D::CCF_DELTA_OFFSET), "5");
    ASSERT_TRUE(screen->SelectPage(COG::ArcCalcsControllerC::TAB_MAP));
    GUI::PresentationLoopC::ProcessPending();
    COG::ArcCalcsMapViewControllerC* map = screen->GetMapPage();
    ASSERT_NE(map, nullptr);
    const COG::ArcCalcsModelC* model = screen->GetArcCalcsModel();
    // The map draws from the calculated model, and the lengths expected below use the model's arc
    // length. Without a completed calculation, they would mean nothing.
    ASSERT_TRUE(model->m_bCalculated);
    EXPECT_EQ(Utf8(Screen().message), "Choose the start point") << Screen().Dump();
    const double scale = map->GetArc().GetLength() / model->m_dArcLength;
    EXPECT_NEAR(scale, 1.0, 1e-3);
    // The extension is measured round the circle and not straight across, so its length is the
    // plain difference between the entered distance and the arc's length.
    EXPECT_NEAR(map->GetExtensionArc().GetLength() / scale, 90.0 - model->m_dArcLength, 1e-3) << "round to the base point";
    EXPECT_NEAR(map->GetOffsetLine().GetLength() / scale, 5.0, 1e-3);
    Press({GUI::KEY_SHIFT, GUI::KEY_F4}); // fits the drawing
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/COGO/tests/data/arc-map-extension.bmp.gz"), "arc-map-extension");
    ASSERT_TRUE(screen->SelectPage(COG::ArcCalcsControllerC::TAB_INPUT));
    // The same map object is asked again after the change, so this also shows that the extension
    // drawn before is removed and does not linger.
    Enter(page, page->GetLine(D::CCF_DELTA_ARC), "30");
    ASSERT_TRUE(screen->SelectPage(COG::ArcCalcsControllerC::TAB_MAP));
    EXPECT_TRUE(map->GetExtensionArc().IsEmpty());
}

// An arc of radius -60 (counter-clockwise) segmented into 4 from the arc
// screen's last task: three points at 1/4, 2/4 and 3/4 of its length as
// mpmath places them, and the segmented arc on the result screen's map.
TEST_F(CogoElementTest, ASegmentedArcIsDrawnOnTheResultMap)
{
    const double n0 = 5318000.0, e0 = 537000.0;
    StoreGrid(u"S", n0, e0, 100.0, 0);
    StoreGrid(u"E", n0 + 60.0, e0 + 20.0, 100.0, 0);
    COG::ArcCalcsControllerC* screen = OpenArc();
    ASSERT_NE(screen, nullptr);
    COG::ArcCalcsInputDialogC* page = screen->GetInputPage()->GetDialog();
    using D = COG::ArcCalcsInputDialogC;
    Select(page, page->GetLine(D::CCF_TASK), COG::ArcCalcsModelC::TASK_SEGMENTATION);
    Select(page, page->GetLine(D::CCF_METHOD), COG::ArcCalcsModelC::METHOD_RADIUS);
    Choose(page->GetPointLine(D::CCF_START), u"S");
    Choose(page->GetPointLine(D::CCF_END), u"E");
    // The sign of the radius chooses the side on which the centre lies and with it the direction
    // of travel. The length is the same as for +60, so only the positions and the direction of the
    // drawn arc can show a mistake in the sign.
    Enter(page, page->GetLine(D::CCF_RADIUS), "-60");
    Press({GUI::KEY_F1});
    auto* define = dynamic_cast<COG::DefineSegmentationControllerC*>(
        screen->GetController(COG::ArcCalcsControllerC::SEGMENTATION_ID));
    ASSERT_NE(define, nullptr) << Screen().Dump();
    // No point has been computed on this screen yet, so the length comes from the inputs alone. It
    // has to exceed the straight distance of about 63.2 m, which tells an arc length from a chord.
    const double length = define->GetSegmentationModel()->m_dElementLength;
    EXPECT_GT(length, std::hypot(60.0, 20.0)) << "the arc's length from the inputs as they stand";
    COG::DefineSegmentationDialogC* dialog = define->GetDialog();
    Enter(dialog, dialog->GetLine(COG::DefineSegmentationDialogC::LINE_SEGMENTS), "4");
    Enter(dialog, dialog->GetLine(COG::DefineSegmentationDialogC::LINE_FIRST_ID), "KP");
    Press({GUI::KEY_F1});
    auto* result = dynamic_cast<COG::SegmentationResultTabbedControllerC*>(
        define->GetController(COG::DefineSegmentationControllerC::RESULT_ID));
    ASSERT_NE(result, nullptr) << Screen().Dump();
    ASSERT_TRUE(result->SelectPage(COG::SegmentationResultTabbedControllerC::TAB_MAP));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_NE(result->GetMapPage(), nullptr);
    EXPECT_FALSE(result->GetMapPage()->GetArc().IsEmpty());
    EXPECT_FALSE(result->GetMapPage()->GetArc().IsClockwise()) << "a negative radius";
    Press({GUI::KEY_SHIFT, GUI::KEY_F4}); // fits the drawing
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/COGO/tests/data/segmentation-map-arc.bmp.gz"),
        "segmentation-map-arc");

    std::string rows;
    for (int i = 1; i <= 3; ++i) {
        // The rows use method 1, so the second point is given as zeros and the radius carries the
        // shape. For a length of about 66.6 m, the three points stand at about 16.7, 33.3 and 50.0
        // m along the arc.
        rows += numbers({1, 1, n0, e0, 0, 0, n0 + 60, e0 + 20, -60, i * length / 4, 0, 0, 0});
    }
    const auto x = oracle("arc_expected.py", rows);
    ASSERT_EQ(x.size(), 3u);
    // The stations in the rows were taken from the screen's own length. This check ties that
    // length to the oracle's, without which an error in it would shift the expected points along
    // with the stored ones.
    EXPECT_NEAR(x[0][3], length, 1e-6) << "mpmath's arc length";
    // A first id without a number is used as it is and counts as 0, so the next one is KP1.
    const char16_t* ids[] = {u"KP", u"KP1", u"KP2"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The points are read from the job still open here, without Reopen, so this checks their
        // positions and records and not that they survive closing.
        const std::vector<StoredT> points = PointsOf(ids[i]);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_NEAR(points[0].n, x[i][0], 1e-6);
        EXPECT_NEAR(points[0].e, x[i][1], 1e-6);
        EXPECT_EQ(points[0].recordType, 10025u);
        EXPECT_EQ(points[0].texts.at(COG::CogoSegmentationApplResults::c_szKEY_TASK), u"Arc calculation");
    }
}

// The keys of the line's input page follow the focus: F2, F4 and SHIFT+F4
// on the value lines, F5 (MEAS) on the point lines. SHIFT+F4 on the length
// doubles it in the value editor and hands it back to the line; F5 on the
// start point measures a new point, which becomes the start, and the focus
// goes on to the azimuth (method 1).
TEST_F(CogoElementTest, TheLineInputKeysFetchValuesAndPoints)
{
    Store(A);
    COG::LineCalcsControllerC* screen = OpenLine();
    ASSERT_NE(screen, nullptr);
    COG::LineCalcsInputControllerC* input = screen->GetInputPage();
    COG::LineCalcsInputDialogC* page = input->GetDialog();
    using D = COG::LineCalcsInputDialogC;
    Select(page, page->GetLine(D::CCF_METHOD), COG::LineCalcsModelC::METHOD_AZIMUTH_DISTANCE);
    // The key states are read right after the method was chosen, while the focus is still on that
    // line, where there is no value to fetch.
    EXPECT_FALSE(input->GetFunctionKey(GUI::FK_F2)->IsEnabled()) << "on the method line";
    Enter(page, page->GetLine(D::CCF_LENGTH), "12.5");
    // Enter finishes with ENTER, which may move the focus on, so it is set back to the length
    // before the keys are read.
    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(D::CCF_LENGTH)));
    EXPECT_TRUE(input->GetFunctionKey(GUI::FK_F2)->IsEnabled());
    EXPECT_TRUE(input->GetFunctionKey(GUI::FK_SHF4)->IsEnabled());
    EXPECT_FALSE(input->GetFunctionKey(GUI::FK_F5)->IsEnabled());
    Press({GUI::KEY_SHIFT, GUI::KEY_F4});
    // The editor is a child of the input page and not of the calculation's screen, so it is looked
    // up on input.
    auto* modify = dynamic_cast<COG::ModifyValueControllerC*>(input->GetController(COG::ElementInputControllerC::MODIFY_VALUE_ID));
    ASSERT_NE(modify, nullptr) << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().title), "Modify value") << Screen().Dump();
    ASSERT_TRUE(modify->GetValueDialog()->SetFocusCtrl(
        modify->GetValueDialog()->GetLine(COG::ModifyValueDialogC::LINE_MULTIPLY)));
    Type("2");
    // ENTER takes the factor and F1 hands the product back: 12.5 times 2 is 25. The model and the
    // line on the page are both checked, since a value that reached only one of them would be lost
    // or overwritten later.
    Press({GUI::KEY_ENTER, GUI::KEY_F1});
    EXPECT_EQ(input->GetController(COG::ElementInputControllerC::MODIFY_VALUE_ID), nullptr);
    EXPECT_NEAR(screen->GetLineCalcsModel()->m_dLineLength, 25.0, 1e-9);
    EXPECT_NEAR(page->GetLine(D::CCF_LENGTH)->GetValueInputCtrl()->GetValueStd(), 25.0, 1e-9);
    EXPECT_EQ(page->GetFocusedId(), D::CCF_LENGTH) << "back on the line it came from";

    ASSERT_TRUE(page->SetFocusCtrl(page->GetPointLine(D::CCF_START)));
    EXPECT_TRUE(input->GetFunctionKey(GUI::FK_F5)->IsEnabled());
    EXPECT_EQ(Utf8(Screen().keys[4]), "MEAS");
    Press({GUI::KEY_F5});
    ASSERT_NE(CogTest::measuringModel(*input), nullptr) << Screen().Dump();
    // The measurement itself is played by the test: the point is stored first and then reported by
    // its id, because the page has to find it in the job when it makes it the start point.
    Store(PlaceT{u"M1", 48.001, 9.501, 505.0});
    CogTest::measured(*input, u"M1");
    EXPECT_EQ(screen->GetLineCalcsModel()->m_strStartPointId, StringC(u"M1"));
    EXPECT_EQ(Utf8(page->GetPointLine(D::CCF_START)->GetSelectedPointStr(false)), "M1");
    // The start point is settled by the measurement, so the focus moves to the azimuth, the next
    // input of this method.
    EXPECT_EQ(page->GetFocusedId(), D::CCF_AZIMUTH);
}

// The lines on the input pages per task and method, chosen by the keys of
// the task and method lines; values typed in a line that leaves the page
// stay in the model. A line of length 0 by azimuth computes nothing (5508).
TEST_F(CogoElementTest, EachTaskAndMethodShowsItsOwnLines)
{
    // One point is enough: this test checks which lines are shown, and its only calculation goes
    // by azimuth and length from a single start.
    Store(A);
    {
        COG::LineCalcsControllerC* screen = OpenLine();
        ASSERT_NE(screen, nullptr);
        COG::LineCalcsInputDialogC* page = screen->GetInputPage()->GetDialog();
        using D = COG::LineCalcsInputDialogC;
        using M = COG::LineCalcsModelC;
        struct LayoutT {
            unsigned short task, method;
            // The start point line is not listed because the scan below begins after it.
            std::set<long> lines;
        };
        const LayoutT layouts[] = {
            {M::TASK_BASE_POINT, M::METHOD_TWO_POINTS, {D::CCF_END, D::CCF_OFFSET_POINT}},
            {M::TASK_BASE_POINT, M::METHOD_AZIMUTH_DISTANCE, {D::CCF_AZIMUTH, D::CCF_LENGTH, D::CCF_OFFSET_POINT}},
            {M::TASK_OFFSET_POINT, M::METHOD_TWO_POINTS, {D::CCF_END, D::CCF_DELTA_LINE, D::CCF_DELTA_OFFSET}},
            {M::TASK_OFFSET_POINT, M::METHOD_AZIMUTH_DISTANCE,
             {D::CCF_AZIMUTH, D::CCF_LENGTH, D::CCF_DELTA_LINE, D::CCF_DELTA_OFFSET}},
            {M::TASK_SEGMENTATION, M::METHOD_TWO_POINTS, {D::CCF_END}},
            {M::TASK_SEGMENTATION, M::METHOD_AZIMUTH_DISTANCE, {D::CCF_AZIMUTH, D::CCF_LENGTH}},
        };
        for (const LayoutT& layout : layouts) {
            SCOPED_TRACE(std::to_string(layout.task) + "/" + std::to_string(layout.method));
            Select(page, page->GetLine(D::CCF_TASK), layout.task);
            Select(page, page->GetLine(D::CCF_METHOD), layout.method);
            std::set<long> shown;
            // The scan relies on the ids from the end point to the offset being consecutive. A
            // line that is on the page although it does not belong there enters the set too, so
            // the comparison fails for extra lines as well as for missing ones.
            for (long id = D::CCF_END; id <= D::CCF_DELTA_OFFSET; ++id) {
                if (page->GetLine(id)->GetDialog() == page) {
                    shown.insert(id);
                }
            }
            EXPECT_EQ(shown, layout.lines);
            // The distance is typed while its line is on the page. The layouts that follow are
            // those of the segmentation, which have no such line, so the check after the loop
            // shows that taking it off does not clear the model.
            if (layout.task == M::TASK_OFFSET_POINT && layout.method == M::METHOD_AZIMUTH_DISTANCE) {
                Enter(page, page->GetLine(D::CCF_DELTA_LINE), "7.5");
            }
        }
        EXPECT_NEAR(screen->GetLineCalcsModel()->m_dDeltaLine, 7.5, 1e-9) << "kept off the page";
        // A line of length 0 by azimuth: the traverse places no end (5508).
        Choose(page->GetPointLine(D::CCF_START), u"A");
        // The loop has left the page on the segmentation by azimuth and length, the last layout in
        // the list. That is why F1 would open the segmentation if it accepted the length of 0, and
        // why that child is the one checked for.
        Enter(page, page->GetLine(D::CCF_LENGTH), "0");
        const std::size_t before = m_system.LoggedTexts().size();
        Press({GUI::KEY_F1});
        ASSERT_EQ(m_system.LoggedTexts().size(), before + 1);
        EXPECT_NE(m_system.LoggedTexts().back().find("Calculation failed"), std::string::npos)
            << m_system.LoggedTexts().back();
        EXPECT_EQ(screen->GetController(COG::LineCalcsControllerC::SEGMENTATION_ID), nullptr);
        // Leaves the line calculation before the arc calculation is opened from the menu.
        Press({GUI::KEY_ESC});
        GUI::PresentationLoopC::ProcessPending();
    }
    COG::ArcCalcsControllerC* screen = OpenArc();
    ASSERT_NE(screen, nullptr);
    COG::ArcCalcsInputDialogC* page = screen->GetInputPage()->GetDialog();
    using D = COG::ArcCalcsInputDialogC;
    using M = COG::ArcCalcsModelC;
    struct LayoutT {
        unsigned short task, method;
        std::set<long> lines;
    };
    const LayoutT layouts[] = {
        {M::TASK_CENTER, M::METHOD_THREE_POINTS, {D::CCF_SECOND, D::CCF_END}},
        {M::TASK_CENTER, M::METHOD_RADIUS, {D::CCF_END, D::CCF_RADIUS}},
        {M::TASK_OFFSET_POINT, M::METHOD_RADIUS, {D::CCF_END, D::CCF_RADIUS, D::CCF_DELTA_ARC, D::CCF_DELTA_OFFSET}},
        {M::TASK_BASE_POINT, M::METHOD_THREE_POINTS, {D::CCF_SECOND, D::CCF_END, D::CCF_OFFSET_POINT}},
        {M::TASK_SEGMENTATION, M::METHOD_RADIUS, {D::CCF_END, D::CCF_RADIUS}},
    };
    for (const LayoutT& layout : layouts) {
        SCOPED_TRACE(std::to_string(layout.task) + "/" + std::to_string(layout.method));
        Select(page, page->GetLine(D::CCF_TASK), layout.task);
        Select(page, page->GetLine(D::CCF_METHOD), layout.method);
        std::set<long> shown;
        // Here the scan starts at the second point, a line that only the arc page has and that
        // belongs to the three-point method alone.
        for (long id = D::CCF_SECOND; id <= D::CCF_DELTA_OFFSET; ++id) {
            if (page->GetLine(id)->GetDialog() == page) {
                shown.insert(id);
            }
        }
        EXPECT_EQ(shown, layout.lines);
    }
}

// F5 on the arc's result screen hands the shown centre to stake-out (its
// screen 1001 as the result screen's child) with the 17 hand-over keys,
// its id and position among them; nothing is stored by it.
TEST_F(CogoElementTest, TheArcCentreIsHandedToStakeOut)
{
    const double n0 = 5318000.0, e0 = 537000.0;
    StoreGrid(u"S", n0, e0, 100.0, 0);
    StoreGrid(u"E", n0 + 60.0, e0 + 20.0, 100.0, 0);
    COG::ArcCalcsControllerC* screen = OpenArc();
    ASSERT_NE(screen, nullptr);
    COG::ArcCalcsInputDialogC* page = screen->GetInputPage()->GetDialog();
    using D = COG::ArcCalcsInputDialogC;
    Select(page, page->GetLine(D::CCF_TASK), COG::ArcCalcsModelC::TASK_CENTER);
    Select(page, page->GetLine(D::CCF_METHOD), COG::ArcCalcsModelC::METHOD_RADIUS);
    Choose(page->GetPointLine(D::CCF_START), u"S");
    Choose(page->GetPointLine(D::CCF_END), u"E");
    Enter(page, page->GetLine(D::CCF_RADIUS), "50");
    Press({GUI::KEY_F1});
    auto* result = dynamic_cast<COG::ArcCalcsResultControllerC*>(screen->GetController(COG::ArcCalcsControllerC::RESULT_ID));
    ASSERT_NE(result, nullptr) << Screen().Dump();
    // The id has to be entered before the hand-over, because stake-out receives it with the
    // position.
    Type("C1");
    Press({GUI::KEY_ENTER});
    // A copy of the computed centre, taken before the hand-over, so that the values stake-out
    // receives are compared with what the model held beforehand.
    const SDI::PositionC centre = screen->GetArcCalcsModel()->m_oCenterPos;
    // The stake-out application lives in a module of its own and is loaded here before F5 asks for
    // its screen.
    void* stakeapp = dlopen(TestSupport::builtModule("stakeapp").c_str(), RTLD_NOW);
    ASSERT_NE(stakeapp, nullptr) << dlerror();
    const std::size_t points = PointCount();
    Press({GUI::KEY_F5});
    GUI::ControllerC* stake = result->GetController(COG::CalcResultControllerC::STAKEOUT_ID);
    ASSERT_NE(stake, nullptr) << Screen().Dump();
    // The hand-over keys are read from the stake-out screen's own model, so the test sees what
    // arrived there and not what the result screen meant to send.
    auto* keys = dynamic_cast<ABL::DataExchangeC*>(stake->GetModel());
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(stakeoutKeysPresent(*keys), 17u);
    double number = 0;
    StringC text;
    ASSERT_TRUE(keys->GetString("ManPtID", text));
    EXPECT_EQ(text, StringC(u"C1"));
    ASSERT_TRUE(keys->GetValue("StkPosN", number));
    EXPECT_NEAR(number, centre.GetCoords().GetOrd1(), MM);
    ASSERT_TRUE(keys->GetValue("StkPosE", number));
    EXPECT_NEAR(number, centre.GetCoords().GetOrd2(), MM);
    EXPECT_EQ(PointCount(), points) << "handing over stores nothing";
    // The stake-out screen's code lies in the loaded module, so the screens have to be destroyed
    // and the pending messages processed before dlclose. In the other order, the destructors could
    // run in code that is no longer mapped.
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(dlclose(stakeapp), 0);
}

} // namespace CogLineArcScreenTests
