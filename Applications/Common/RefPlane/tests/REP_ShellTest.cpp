// The reference plane application from the desktop: PROG starts it, the
// choice of task and plane leads to defining, editing and measuring, and
// the management screen lists, creates and deletes planes. Screens are
// held by their text.
#include "GblInitMenuKeys.h"
#include "RefPlaneJob.h"

#include "REP_PlaneManage.h"
#include "REP_PlaneNewEdit.h"
#include "REP_RefPlaneAppl.h"
#include "REP_CalcOffset.h"
#include "REP_ConfigController.h"
#include "REP_Survey.h"

#include "Api/ODM_DbPointResult.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MapDialog.h"
#include "appframe/ABL_Selection.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ChoiceLine.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace {

using namespace RepTest;
using ScreenTest::Utf8;

class RefPlaneShellTest : public RefPlaneJobTest {
protected:
    void SetUp() override
    {
        RefPlaneJobTest::SetUp();
        ABL::InstallMenuKeys(); // as the presentation task does when its loop starts
    }
    static REP::RefPlaneApplC* App()
    {
        return dynamic_cast<REP::RefPlaneApplC*>(GUI::AppMgntC::Instance()->GetActiveApp());
    }
    static std::string Keys() { return Utf8(Screen().keys[0]) + "|" + Utf8(Screen().keys[1]) + "|" +
                                       Utf8(Screen().keys[2]) + "|" + Utf8(Screen().keys[3]) + "|" +
                                       Utf8(Screen().keys[4]) + "|" + Utf8(Screen().keys[5]); }
    // PROG, then the digit of the reference plane's row.
    void StartFromProgramMenu()
    {
        Press({GUI::KEY_PROG});
        ASSERT_EQ(Utf8(Screen().title), "Applications");
        const uint16_t plane = ScreenTest::MenuLineKey("Reference plane");
        ASSERT_NE(plane, 0) << Screen().Dump();
        Press({plane});
        ASSERT_NE(App(), nullptr) << Screen().Dump();
    }
    REP::ChooseTaskAndPlaneControllerC* Choice()
    {
        return dynamic_cast<REP::ChooseTaskAndPlaneControllerC*>(
            App()->GetController(REP::RefPlaneApplC::SLOT_CHOOSE));
    }
    // A stored plane "Wall" of the five points.
    void StorePlane()
    {
        StoreDefinitionPoints();
        auto model = NewPlane(u"Wall");
        ASSERT_TRUE(model->StorePlane());
        m_cursor.reset();
    }
};

// The command registered as the plug-in's: type 2, menu texts 0 and 1 of
// its own text application.
TEST_F(RefPlaneShellTest, TheCommandIsRegistered)
{
    ABL::CommandFactoryI* command = ABL::CommandFactoryContainerC::Instance()->GetFactory(10035);
    ASSERT_NE(command, nullptr);
    EXPECT_TRUE(command->StartsApplication());
    EXPECT_EQ(command->GetCommandType(), 2);
    EXPECT_EQ(command->GetListTok(), 0);
    EXPECT_EQ(command->GetMenuTok(), 1);
    EXPECT_EQ(command->GetApplId(), 10035u);
}

// PROG reaches the choice of task and plane; with no plane stored, F1 on a
// stored plane offers to define one (54): no keeps the choice, yes opens
// the new plane screen (1003) on its general page; ESC there returns to
// the choice.
TEST_F(RefPlaneShellTest, TheProgramMenuLeadsToTheChoiceAndANewPlane)
{
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    EXPECT_EQ(App()->GetType(), 10035);
    ASSERT_NE(Choice(), nullptr) << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().title), "Reference plane") << Screen().Dump();
    EXPECT_EQ(Shown("Task"), "Measure to plane") << Screen().Dump();
    EXPECT_EQ(Shown("Plane"), "Stored plane") << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().keys[0]), "CONT");

    ABL::MessageAnswersC::Push(8);
    Press({GUI::KEY_F1});
    EXPECT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_CHOOSE) << "no: the choice stays";
    ABL::MessageAnswersC::Push(4);
    Press({GUI::KEY_F1});
    EXPECT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_NEW) << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().title), "New plane") << Screen().Dump();
    EXPECT_TRUE(ScreenTest::ScreenShows("Points")) << Screen().Dump();

    // An empty name: 66, the general page keeps the focus; nothing stored.
    Press({GUI::KEY_F1});
    EXPECT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_NEW);
    EXPECT_TRUE(Planes().empty());
    Press({GUI::KEY_ESC});
    EXPECT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_CHOOSE) << Screen().Dump();
}

// SHIFT F2 on the choice: the settings screen with its own keys alone. The
// choice's settings key is neither offered nor run on it: a value being
// typed there is still being typed after SHIFT F2 (a key that runs would
// first end the typing, as ENTER does); ESC steps back to the choice with
// its keys.
TEST_F(RefPlaneShellTest, TheSettingsScreenOverTheChoiceShowsOnlyItsOwnKeys)
{
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8;
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    ASSERT_NE(Choice(), nullptr) << Screen().Dump();
    const std::string choice = Screen().Dump();
    const std::string choiceShifted = GBL::TEST::KeyBar(true);
    EXPECT_EQ(choiceShifted, "|CONF|||||");
    Press({SHIFT_F2});
    ASSERT_EQ(Utf8(Screen().title), "Reference plane settings") << Screen().Dump();
    EXPECT_EQ(GBL::TEST::KeyBar(false), "CONT||||DEFLT||") << Screen().Dump();
    EXPECT_EQ(GBL::TEST::KeyBar(true), "||||||") << "no key of the choice below\n" << Screen().Dump();
    auto* settings = dynamic_cast<REP::ConfigControllerC*>(
        Choice()->GetController(REP::ChooseTaskAndPlaneControllerC::SUB_CONFIG));
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(settings->GetParamsPage()->SetFocusCtrl(
        settings->GetParamsPage()->GetLine(REP::ParamsDialogC::LINE_LIMIT)));
    Press({GUI::KEY_CE, '1', '.', '5'});
    const std::string typed = Shown("Distance limit");
    ASSERT_NE(typed, "1.500 m") << "still being typed\n" << Screen().Dump();
    Press({SHIFT_F2});
    EXPECT_EQ(Shown("Distance limit"), typed) << "the typing goes on\n" << Screen().Dump();
    Press({GUI::KEY_ENTER});
    EXPECT_EQ(Shown("Distance limit"), "1.500 m") << Screen().Dump();
    Press({GUI::KEY_ESC});
    EXPECT_EQ(Screen().Dump(), choice);
    EXPECT_EQ(GBL::TEST::KeyBar(true), choiceShifted);
}

// With a stored plane the choice shows its figures; F1 measures to it (5),
// F5 there edits it (3) and storing returns to measuring; SHIFT F6 quits.
TEST_F(RefPlaneShellTest, AStoredPlaneIsMeasuredToAndEditedFromMeasuring)
{
    StorePlane();
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    ASSERT_NE(Choice(), nullptr) << Screen().Dump();
    EXPECT_EQ(Shown("Points"), "5") << Screen().Dump();
    EXPECT_NE(Shown("Std. deviation"), "") << Screen().Dump();
    EXPECT_EQ(Shown("Offset"), "None") << Screen().Dump();
    EXPECT_EQ(Shown("Coordinates"), "Grid") << Screen().Dump();
    Press({GUI::KEY_F1});
    ASSERT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_MEASURE) << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().title), "Measure to plane") << Screen().Dump();
    EXPECT_EQ(App()->GetPlaneModel()->GetPlaneId(), StringC(u"Wall"));
    EXPECT_TRUE(ScreenTest::ScreenShows("Perp. distance")) << Screen().Dump();

    Press({GUI::KEY_F5});
    ASSERT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_EDIT_MEASURING) << Screen().Dump();
    {
        // The measuring page left: its widget id (the plane page, 1) kept
        // in the temporary archive (10035, 3) as one unsigned short.
        CPI::TemporaryArchiveC archive(10035, 3);
        ASSERT_TRUE(archive.Load());
        std::vector<unsigned char> image;
        archive.appendRecordTo(image);
        ASSERT_GT(image.size(), 20u);
        EXPECT_EQ(std::vector<unsigned char>(image.begin() + 18, image.end() - 2),
                  (std::vector<unsigned char>{0x07, 0x01, 0x00}));
    }
    EXPECT_EQ(Utf8(Screen().title), "Edit plane") << Screen().Dump();
    EXPECT_EQ(Shown("Plane"), "Wall") << Screen().Dump();
    Press({GUI::KEY_F1});
    EXPECT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_MEASURE) << Screen().Dump();
    EXPECT_EQ(Planes().size(), 1u) << "stored again, not twice";

    Press({GUI::KEY_SHIFT, GUI::KEY_F6});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 0) << "quit closes the application";
}

// A stored plane edited and stored again at once (F1 on the first page):
// the origin and offset pages, never shown, keep the plane's values.
TEST_F(RefPlaneShellTest, AStoredPlaneStoredAgainFromItsFirstPageKeepsItsOriginAndOffset)
{
    StoreDefinitionPoints();
    {
        auto model = NewPlane(u"Wall");
        model->SetOriginLocalX(2.5);
        model->SetOriginLocalZ(-1.25);
        model->SetOffsetKind(REP::PlaneNewEditModelC::OFFSET_VALUE);
        model->SetOffsetValue(0.4);
        ASSERT_TRUE(model->StorePlane());
        m_cursor.reset();
    }
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    ASSERT_NE(Choice(), nullptr) << Screen().Dump();
    Press({GUI::KEY_F1});
    ASSERT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_MEASURE) << Screen().Dump();
    Press({GUI::KEY_F5});
    ASSERT_EQ(Utf8(Screen().title), "Edit plane") << Screen().Dump();
    Press({GUI::KEY_F1});
    ASSERT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_MEASURE) << Screen().Dump();

    const std::vector<ODM::DbFeatureRefC> planes = Planes();
    ASSERT_EQ(planes.size(), 1u);
    REP::PlaneNewEditModelC stored(m_job);
    stored.LoadPlane(planes.front());
    EXPECT_EQ(stored.GetCoordType(), 1) << "grid, as stored";
    EXPECT_EQ(stored.GetOriginLocalX(), 2.5);
    EXPECT_EQ(stored.GetOriginLocalZ(), -1.25);
    EXPECT_EQ(stored.GetOffsetKind(), REP::PlaneNewEditModelC::OFFSET_VALUE);
    EXPECT_EQ(stored.GetOffsetValue(), 0.4);
}

// The management screen from the plane line: F3 and F4 only while planes
// are listed; F4 deletes after message 67 (no keeps the plane). A screen of
// its own: the choice's keys (CONT, SHIFT F2 the settings) are neither shown
// nor run under it.
TEST_F(RefPlaneShellTest, TheManagementScreenListsAndDeletesPlanes)
{
    StorePlane();
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    ASSERT_NE(Choice(), nullptr);
    REP::PlaneComboLineCtrlC* line = Choice()->GetChooseDialog()->GetPlaneLine();
    ASSERT_TRUE(Choice()->GetChooseDialog()->SetFocusCtrl(line));
    Press({GUI::KEY_ENTER});
    EXPECT_EQ(Utf8(Screen().title), "Reference planes") << Screen().Dump();
    EXPECT_TRUE(ScreenTest::ScreenShows("Wall")) << Screen().Dump();
    EXPECT_EQ(GBL::TEST::KeyBar(false), "CONT|NEW|EDIT|DELETE|||") << Screen().Dump();
    EXPECT_EQ(GBL::TEST::KeyBar(true), "||||||") << Screen().Dump();
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8;
    for (const uint16_t key : {GUI::KEY_F5, GUI::KEY_F6, SHIFT_F2}) {
        SCOPED_TRACE(key);
        Press({key});
        EXPECT_EQ(Utf8(Screen().title), "Reference planes") << Screen().Dump();
    }
    EXPECT_EQ(Choice()->GetController(REP::ChooseTaskAndPlaneControllerC::SUB_CONFIG), nullptr) << "no settings opened";
    ABL::MessageAnswersC::Push(8);
    Press({GUI::KEY_F4});
    EXPECT_EQ(Planes().size(), 1u) << "no keeps the plane";
    ABL::MessageAnswersC::Push(4);
    Press({GUI::KEY_F4});
    EXPECT_TRUE(Planes().empty());
    EXPECT_EQ(Keys(), "CONT|NEW||||") << Screen().Dump();
    Press({GUI::KEY_ESC});
    EXPECT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_CHOOSE) << Screen().Dump();
}

// A stored plane that does not compute (one point): F1 tells so (55) and
// opens it for editing (1004); leaving the editor returns to the choice.
TEST_F(RefPlaneShellTest, APlaneThatDoesNotComputeIsOpenedForEditing)
{
    StoreDefinitionPoints();
    {
        auto model = std::make_unique<REP::PlaneNewEditModelC>(m_job);
        model->SetMultipoint(std::make_unique<GMP::MultipointC>());
        m_cursor = std::make_unique<ABL::GeometryPointIteratorC>(model->GetMultipoint(), m_job);
        model->SetCursor(m_cursor.get());
        model->AddPoint(m_points[0]);
        model->SetName(StringC(u"Lone"));
        ASSERT_TRUE(model->StorePlane());
        m_cursor.reset();
    }
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    ASSERT_NE(Choice(), nullptr);
    EXPECT_EQ(Shown("Points"), "1") << Screen().Dump();
    Press({GUI::KEY_F1});
    ASSERT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_EDIT_CHOICE) << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().title), "Edit plane");
    EXPECT_EQ(Shown("Plane"), "Lone") << Screen().Dump();
    Press({GUI::KEY_ESC});
    EXPECT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_CHOOSE) << Screen().Dump();
}

// F4 on the measuring screen: the offset of a stored point. The chosen
// point's distance is the plane's; F1 stores it as a "Compare point"
// result (125), twice gives two; a point without a 3D position shows
// nothing and is refused (94); F4 closes back to measuring.
TEST_F(RefPlaneShellTest, TheOffsetOfAStoredPointIsShownAndStored)
{
    StorePlane();
    const unsigned long flat = ABL::TEST::storeMeasurement(
        m_job, u"ZFLAT", [] {
            SDI::PositionC p = ABL::TEST::measuredAt(48.0 * DEG, 9.5 * DEG, 0.0);
            p.GetCRS().SetHeightKind(SDI::CoordinateReferenceSystemC::HeightKindT{0});
            return p;
        }(), ++m_time);
    (void)flat;
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    Press({GUI::KEY_F1});
    ASSERT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_MEASURE) << Screen().Dump();
    Press({GUI::KEY_F4});
    auto* survey = dynamic_cast<REP::GPS::SurveyControllerC*>(App()->GetController(REP::RefPlaneApplC::SLOT_MEASURE));
    ASSERT_NE(survey, nullptr);
    auto* offset = dynamic_cast<REP::CalcOffsetTabbedControllerC*>(
        survey->GetController(REP::GPS::SurveyControllerC::SUB_OFFSET));
    ASSERT_NE(offset, nullptr) << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().title), "Offset calculation") << Screen().Dump();
    EXPECT_EQ(GBL::TEST::KeyBar(false), "STORE|||PLANE|||") << "no key of the measuring screen below\n" << Screen().Dump();
    EXPECT_EQ(GBL::TEST::KeyBar(true), "||||||") << Screen().Dump();

    REP::RefPlaneModelC* model = App()->GetPlaneModel();
    ABL::DataManagementPointCtrlC* line = offset->GetResultPage()->GetResultDialog()->GetPointLine();
    ASSERT_TRUE(line->SelectedPoint(StringC(u"P3"), false));
    model->SetComparePoint(line->GetSelectedPoint(), true); // as the line's choice tells it
    GUI::PresentationLoopC::ProcessPending();
    const auto& d = model->GetDistance(REP::RefPlaneModelC::KIND_PERPENDICULAR, REP::RefPlaneModelC::SOURCE_COMPARE);
    ASSERT_TRUE(d.valid);
    REP::PlaneC plane;
    GMP::Point3DC p3;
    ASSERT_TRUE(REP::ReadGridPoint(m_points[2], p3));
    double expected = 0;
    ASSERT_EQ(model->GetPlane().GetClosestDistance(p3, expected, GMP::GeometryC::eDim3D), 0);
    EXPECT_DOUBLE_EQ(d.value, expected);
    EXPECT_NE(Shown("Perp. distance"), "") << Screen().Dump();
    const auto compareResults = [&] {
        std::size_t count = 0;
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        for (const ODM::DbPointResultRefC& result : ABL::TEST::pointResultsOf(m_job)) {
            count += std::string(result->GetRoleName()) == "Compare point" ? 1 : 0;
        }
        reading.Commit();
        return count;
    };
    Press({GUI::KEY_F1});
    EXPECT_EQ(Utf8(Screen().message), "Result stored");
    Press({GUI::KEY_F1});
    EXPECT_EQ(compareResults(), 2u) << "stored twice: two results";

    ASSERT_TRUE(line->SelectedPoint(StringC(u"ZFLAT"), false));
    model->SetComparePoint(line->GetSelectedPoint(), true);
    GUI::PresentationLoopC::ProcessPending();
    for (const std::string& shown : Utf8(Screen().lines)) {
        if (shown.rfind("Easting", 0) == 0 || shown.rfind("Perp. distance", 0) == 0) {
            EXPECT_EQ(shown.back(), ':') << "no usable position: empty lines\n" << Screen().Dump();
        }
    }
    ABL::MessageAnswersC::Push(2);
    Press({GUI::KEY_F1});
    long left = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(left)) << "message 94 was shown";
    EXPECT_EQ(compareResults(), 2u) << "nothing stored";
    // Two points picked on the map page: the later is the compare point.
    ASSERT_TRUE(offset->SelectPage(1));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(Utf8(Screen().message), "Choose the point to compare") << Screen().Dump();
    ABL::MapDialogC* map = offset->GetMapPage()->GetMapDialog();
    ASSERT_NE(map, nullptr);
    (void)map->GetSelection()->Add(m_points[0]);
    (void)map->GetSelection()->Add(m_points[3]);
    map->GetSubject().Notify(ABL::MapDialogC::EV_Selection, 0);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(map->GetSelection()->GetCount(), 1);
    {
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        EXPECT_EQ(model->GetComparePointRef()->GetUniqueId(), m_points[3]->GetUniqueId()) << "the later pick";
        reading.Commit();
    }
    EXPECT_TRUE(model->GetDistance(REP::RefPlaneModelC::KIND_PERPENDICULAR, REP::RefPlaneModelC::SOURCE_COMPARE).valid);
    Press({GUI::KEY_F5});
    EXPECT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_MEASURE) << "F5 of measuring does not act";
    Press({GUI::KEY_F4});
    EXPECT_EQ(survey->GetActiveController(), nullptr) << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().title), "Measure to plane");
}

// The management screen's F3 edits the chosen plane; stored under a new
// name, the list and the plane line stand on it.
TEST_F(RefPlaneShellTest, APlaneRenamedInTheManagementScreenIsTheChosenOne)
{
    StorePlane();
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    REP::PlaneComboLineCtrlC* line = Choice()->GetChooseDialog()->GetPlaneLine();
    ASSERT_TRUE(Choice()->GetChooseDialog()->SetFocusCtrl(line));
    Press({GUI::KEY_ENTER});
    ASSERT_EQ(Utf8(Screen().title), "Reference planes") << Screen().Dump();
    Press({GUI::KEY_F3});
    ASSERT_EQ(Utf8(Screen().title), "Edit plane") << Screen().Dump();
    EXPECT_EQ(GBL::TEST::KeyBar(false), "STORE||||||") << "none of the list's keys below the editor\n" << Screen().Dump();
    EXPECT_EQ(GBL::TEST::KeyBar(true), "||||||") << Screen().Dump();
    for (const uint16_t key : {GUI::KEY_F2, GUI::KEY_F3, GUI::KEY_F4}) {
        SCOPED_TRACE(key);
        Press({key});
        EXPECT_EQ(Utf8(Screen().title), "Edit plane") << "the list's new, edit and delete do not act\n" << Screen().Dump();
    }
    auto* editor = dynamic_cast<REP::PlaneNewEditTabbedControllerC*>(GUI::AppMgntC::Instance()->GetActiveApp()->GetActiveController()
                                                                         ->GetActiveController()
                                                                         ->GetActiveController()
                                                                         ->GetActiveController());
    ASSERT_NE(editor, nullptr) << Screen().Dump();
    editor->GetGeneralPage()->GetLine(REP::PlaneNewEditGeneralPageDialogC::LINE_NAME)
        ->GetStringInputCtrl()
        ->SetValueStr(StringC(u"Facade"));
    Press({GUI::KEY_F1});
    EXPECT_EQ(Utf8(Screen().title), "Reference planes") << Screen().Dump();
    EXPECT_TRUE(ScreenTest::ScreenShows("Facade")) << Screen().Dump();
    Press({GUI::KEY_F1});
    EXPECT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_CHOOSE) << Screen().Dump();
    EXPECT_EQ(Utf8(line->GetBox()->GetSelectedStr().View()), "Facade");
    ASSERT_EQ(Planes().size(), 1u);
}

// The scan task has no screen: continuing with it returns to the choice
// rather than leaving the application with nothing shown.
TEST_F(RefPlaneShellTest, TheScanTaskLeadsBackToTheChoice)
{
    StorePlane();
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    ASSERT_NE(Choice(), nullptr);
    App()->GetPlaneModel()->SetTask(REP::RefPlaneModelC::TASK_SCAN);
    ASSERT_TRUE(Choice()->Close(REP::RESULT_CONTINUE, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(App()->GetController(REP::RefPlaneApplC::SLOT_SCAN), nullptr);
    EXPECT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_CHOOSE) << Screen().Dump();
    EXPECT_EQ(Utf8(Screen().title), "Reference plane");
}

// A new plane keyed on its pages: F2 adds job points from the point list,
// two points warn (58, no goes back to the points), F3 switches a point off
// and on, F4 deletes one, SHIFT F4 makes the origin; a name another plane
// has is refused (65); a point beyond the limit warns (59): no stays, yes
// stores, and the application goes on to measuring to the new plane.
TEST_F(RefPlaneShellTest, APlaneIsDefinedOnItsPagesByKeys)
{
    StorePlane(); // "Wall" and the points
    {
        REP::ConfigControllerC config;
        config.GetConfigModel()->SetDistanceLimit(0.001);
        ASSERT_TRUE(config.StoreConfigData());
    }
    ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
    ABL::SelectChoice(Choice()->GetChooseDialog()->GetLine(REP::ChooseTaskAndPlaneDialogC::LINE_MODE), 0);
    Press({GUI::KEY_F1});
    ASSERT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_NEW) << Screen().Dump();
    auto* editor = dynamic_cast<REP::PlaneNewEditTabbedControllerC*>(App()->GetController(REP::RefPlaneApplC::SLOT_NEW));
    ASSERT_NE(editor, nullptr);
    REP::PlaneNewEditModelC* model = editor->GetPlaneModel();
    editor->GetGeneralPage()->GetLine(REP::PlaneNewEditGeneralPageDialogC::LINE_NAME)->GetStringInputCtrl()->SetValueStr(
        StringC(u"Roof"));
    ASSERT_TRUE(editor->SelectPage(REP::PlaneNewEditTabbedControllerC::PAGE_POINTS));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(Keys(), "STORE|ADD|USE|DELETE|MEAS|") << Screen().Dump();
    const auto add = [&](const char* id) {
        Press({GUI::KEY_F2});
        for (const char* c = id; *c != '\0'; ++c) {
            Press({static_cast<uint16_t>(*c)});
        }
        Press({GUI::KEY_F1});
    };
    add("P1");
    add("P2");
    EXPECT_EQ(model->GetEnabledPointCount(), 2u) << Screen().Dump();
    ABL::MessageAnswersC::Push(8);
    Press({GUI::KEY_F1});
    EXPECT_EQ(editor->GetActivePage(), REP::PlaneNewEditTabbedControllerC::PAGE_POINTS) << "58, no: the points";
    add("P3");
    add("P4");
    add("P5");
    add("P5"); // already listed: 73, the list as it was
    EXPECT_EQ(model->GetMultipoint()->GetPointCount(), 5u);
    Press({GUI::KEY_F3});
    EXPECT_EQ(model->GetEnabledPointCount(), 4u) << "switched off";
    Press({GUI::KEY_F3});
    EXPECT_EQ(model->GetEnabledPointCount(), 5u) << "and on again";
    Press({GUI::KEY_F4});
    EXPECT_EQ(model->GetMultipoint()->GetPointCount(), 4u) << "deleted";
    Press({GUI::KEY_SHIFT, GUI::KEY_F4});
    {
        ABL::TransactionManagerC reading;
        reading.Begin(false, true);
        EXPECT_EQ(model->GetOriginPoint()->GetUniqueId(), editor->GetPlaneModel()->GetCursor()->GetCurrentPointRef()->GetUniqueId());
        reading.Commit();
    }
    // The side point on the origin page.
    ASSERT_TRUE(editor->SelectPage(REP::PlaneNewEditTabbedControllerC::PAGE_ORIGIN));
    auto* side = dynamic_cast<ABL::DataManagementPointCtrlC*>(
        editor->GetOriginPage()->GetLine(REP::PlaneNewEditOriginPageDialogC::LINE_SIDE_POINT));
    ASSERT_NE(side, nullptr);
    ASSERT_TRUE(side->SelectedPoint(StringC(u"SIDE"), false));
    side->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, REP::PlaneNewEditOriginPageDialogC::LINE_SIDE_POINT);

    // "Wall" is taken: 65, the general page.
    editor->GetGeneralPage()->GetLine(REP::PlaneNewEditGeneralPageDialogC::LINE_NAME)->GetStringInputCtrl()->SetValueStr(
        StringC(u"Wall"));
    Press({GUI::KEY_F1});
    EXPECT_EQ(editor->GetActivePage(), REP::PlaneNewEditTabbedControllerC::PAGE_GENERAL) << Screen().Dump();
    editor->GetGeneralPage()->GetLine(REP::PlaneNewEditGeneralPageDialogC::LINE_NAME)->GetStringInputCtrl()->SetValueStr(
        StringC(u"Roof"));
    ABL::MessageAnswersC::Push(8);
    Press({GUI::KEY_F1});
    EXPECT_EQ(editor->GetActivePage(), REP::PlaneNewEditTabbedControllerC::PAGE_POINTS) << "59, no: the points";
    EXPECT_EQ(Planes().size(), 1u) << "nothing stored yet";
    ABL::MessageAnswersC::Push(4);
    Press({GUI::KEY_F1});
    ASSERT_EQ(Planes().size(), 2u) << Screen().Dump();
    EXPECT_EQ(App()->GetActiveControllerID(), REP::RefPlaneApplC::SLOT_MEASURE) << Screen().Dump();
    EXPECT_EQ(App()->GetPlaneModel()->GetPlaneId(), StringC(u"Roof"));
}

// Each measuring screen of the plane editor (F5 of the points page, of the
// side point and of the offset point) shows its own keys alone: none of
// the page's or the editor's runs under it; ESC gives the page back with
// its keys.
TEST_F(RefPlaneShellTest, TheEditorsMeasuringScreensShowOnlyTheirOwnKeys)
{
    constexpr uint16_t SHIFT_F2 = GUI::KEY_F8, SHIFT_F4 = GUI::KEY_F10;
    using Editor = REP::PlaneNewEditTabbedControllerC;
    struct CaseT {
        const char* name;
        int page;
        // The screen whose child the measuring screen is, and that child's
        // id, with the focus on the line that measures.
        std::function<std::pair<GUI::ControllerC*, long>(Editor&)> focus;
    };
    const auto onLine = [](GUI::StandardDialogC* dialog, GUI::ComboLineCtrlC* line) {
        EXPECT_TRUE(dialog->SetFocusCtrl(line));
        return std::pair{dynamic_cast<GUI::ControllerC*>(dialog->GetOwner()),
                         ABL::DataManagementPointCtrlC::SURVEY_CHILD_ID};
    };
    const CaseT cases[] = {
        {"points", Editor::PAGE_POINTS,
         [](Editor& editor) {
             return std::pair<GUI::ControllerC*, long>{editor.GetPointsPage(),
                                                       REP::PlaneNewEditPointsPageControllerC::SUB_SURVEY};
         }},
        {"side point", Editor::PAGE_ORIGIN,
         [&](Editor& editor) {
             return onLine(editor.GetOriginPage(),
                           editor.GetOriginPage()->GetLine(REP::PlaneNewEditOriginPageDialogC::LINE_SIDE_POINT));
         }},
        {"offset point", Editor::PAGE_OFFSET,
         [&](Editor& editor) {
             // Through a point, by the keys of the kind line: the point line shows.
             GUI::ComboLineCtrlC* kind = editor.GetOffsetPage()->GetLine(REP::PlaneNewEditOffsetPageDialogC::LINE_KIND);
             EXPECT_TRUE(editor.GetOffsetPage()->SetFocusCtrl(kind));
             for (int turns = 0; turns < 3 && ABL::SelectedChoice(kind) != REP::PlaneNewEditModelC::OFFSET_POINT;
                  ++turns) {
                 Press({GUI::KEY_CURSOR_RIGHT});
             }
             return onLine(editor.GetOffsetPage(),
                           editor.GetOffsetPage()->GetLine(REP::PlaneNewEditOffsetPageDialogC::LINE_POINT));
         }},
    };
    StorePlane();
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(StartFromProgramMenu());
        ABL::SelectChoice(Choice()->GetChooseDialog()->GetLine(REP::ChooseTaskAndPlaneDialogC::LINE_MODE), 0);
        Press({GUI::KEY_F1});
        auto* editor = dynamic_cast<Editor*>(App()->GetController(REP::RefPlaneApplC::SLOT_NEW));
        ASSERT_NE(editor, nullptr) << Screen().Dump();
        ASSERT_TRUE(editor->SelectPage(c.page));
        GUI::PresentationLoopC::ProcessPending();
        const auto [screen, child] = c.focus(*editor);
        ASSERT_NE(screen, nullptr);
        GUI::PresentationLoopC::ProcessPending();
        const std::string pageKeys = GBL::TEST::KeyBar(false);
        const std::string pageShiftKeys = GBL::TEST::KeyBar(true);

        Press({GUI::KEY_F5});
        ASSERT_NE(screen->GetController(child), nullptr) << Screen().Dump();
        ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheChildShowsOnlyItsOwnKeys(
            *screen, child, "OCUPY||||HIDDN||", "||||INDIV|QUIT|",
            {GUI::KEY_F2, GUI::KEY_F3, GUI::KEY_F4, SHIFT_F2, SHIFT_F4}));

        Press({GUI::KEY_ESC});
        ASSERT_EQ(App()->GetActiveController(), editor) << Screen().Dump();
        EXPECT_EQ(editor->GetActivePage(), c.page);
        EXPECT_EQ(GBL::TEST::KeyBar(false), pageKeys);
        EXPECT_EQ(GBL::TEST::KeyBar(true), pageShiftKeys);

        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

} // namespace
