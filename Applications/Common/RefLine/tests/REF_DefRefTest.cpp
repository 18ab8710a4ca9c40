// The definition of the reference on a headless screen over a real job (the
// measurement job on a temporary drive) holding A (N 5000, E 2000, H 100),
// B (30 m north of A, H 103) and D (N 5015, E 2015, H 101): the lines per
// task, mode and method, the lines and arcs it makes and moves against
// numpy, its input checks as one table, the kept values (bytes by hand,
// long texts cut at 17 characters, a kill before each write), a stored line
// taken from the job opened again, and the whole run from the application.
#include "REF_DefRefMainPage.h"
#include "REF_DefRefTabController.h"
#include "REF_GPS_ConfigModel.h"
#include "REF_GPS_RefLineAppl.h"
#include "REF_RefLineModel.h"

#include "StoArchiveBytes.h"
#include "StoRefLineScreen.h"
#include "StoReferenceLineStore.h"

#include "GblInitMenuKeys.h"
#include "KillSweep.h"

#include "Ccf/CCF_ConfigDirectory.h"
#include "Cpi/CPI_Archive.h"
#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "STO_RefLineChooser.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MenuKeys.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/ABL_TransactionManager.h"
#include "appframe/ABL_ValueLine.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/GoldenScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <tuple>
#include <numbers>
#include <string>
#include <vector>

namespace DefRefTests {

using Model = REF::RefLineModelC;
using Page = REF::DefRefMainPageDialogC;
using REF::DefRefTabControllerC;

class DefRefTest : public StoRefLine::ScreenFixture {
protected:
    void SetUp() override
    {
        StoRefLine::ScreenFixture::SetUp();
        ASSERT_TRUE(ABL::TEST::JobFixture::system().ActivateMeasJob(m_info, ABL::AppSystemInfoC::DEVICE_CF_CARD));
        m_settings = new REF::GPS::ConfigModelC;
        m_settings->AddRef();
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        (void)m_settings->Release();
        StoRefLine::ScreenFixture::TearDown();
    }

    // The definition screen alone, on a model of the fixture's settings
    // with `task` (after what the archives kept).
    DefRefTabControllerC* Open(int32_t task = Model::TASK_MEASURE_LINE, uint32_t mode = Model::MODE_NEW)
    {
        auto* screen = new DefRefTabControllerC(nullptr, nullptr, m_settings);
        OpenScreen(screen);
        Model* model = screen->GetRefLineModel();
        model->SetTask(task);
        model->SetDefinitionMode(mode);
        screen->GetMainPageDialog()->RefreshControls();
        return screen;
    }
    static Page* PageOf(DefRefTabControllerC* screen) { return screen->GetMainPageDialog(); }
    static ABL::DataManagementPointCtrlC* PointLine(DefRefTabControllerC* screen, Page::LineT line)
    {
        return dynamic_cast<ABL::DataManagementPointCtrlC*>(PageOf(screen)->GetLine(line));
    }
    // The point line `line` chooses the point of `id`.
    static void Choose(DefRefTabControllerC* screen, Page::LineT line, const char16_t* id)
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(false, true);
        const bool chosen = PointLine(screen, line)->SelectedPoint(StringC(id), false);
        transaction.Commit();
        ASSERT_TRUE(chosen) << "no point " << ScreenTest::Utf8(id);
    }
    static void Value(DefRefTabControllerC* screen, Page::LineT line, double value)
    {
        ABL::ShowValue(PageOf(screen)->GetLine(line), value);
    }
    // The labels of the screen's lines (their first ten characters), in order.
    static std::vector<std::string> Labels()
    {
        std::vector<std::string> labels;
        for (const std::string& line : ScreenTest::Utf8(Screen().lines)) {
            const std::size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string label = line.substr(0, colon);
                while (!label.empty() && label.back() == ' ') {
                    label.pop_back();
                }
                labels.push_back(label);
            }
        }
        return labels;
    }
    // The messages logged from `from` on ("Message <n>: ...").
    std::vector<std::string> MessagesSince(std::size_t from)
    {
        std::vector<std::string> messages;
        const std::vector<std::string> logged = m_system.LoggedTexts();
        for (std::size_t i = from; i < logged.size(); ++i) {
            if (logged[i].rfind("Message ", 0) == 0) {
                messages.push_back(logged[i]);
            }
        }
        return messages;
    }
    std::size_t Mark() { return m_system.LoggedTexts().size(); }
    // The reference line started from the program menu without its begin
    // panel: its definition screen, null (with a failure) where a step fails.
    static DefRefTabControllerC* DefinitionFromProgramMenu()
    {
        ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
        Press({GUI::KEY_PROG});
        const uint16_t refline = ScreenTest::MenuLineKey("Reference line");
        EXPECT_NE(refline, 0) << Screen().Dump();
        if (refline == 0) {
            return nullptr;
        }
        Press({refline});
        auto* app = dynamic_cast<REF::GPS::RefLineApplC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        EXPECT_NE(app, nullptr) << Screen().Dump();
        auto* definition =
            app == nullptr ? nullptr
                           : dynamic_cast<DefRefTabControllerC*>(app->GetController(REF::RefLineApplC::STEP_DEFINITION));
        EXPECT_NE(definition, nullptr) << Screen().Dump();
        return definition;
    }

    REF::GPS::ConfigModelC* m_settings = nullptr;
};

void ExpectPlace(const GMP::Point3DC* point, double x, double y)
{
    ASSERT_NE(point, nullptr);
    EXPECT_NEAR(point->GetX(), x, 1e-6);
    EXPECT_NEAR(point->GetY(), y, 1e-6);
}

void ExpectPoint(const GMP::Point3DC* point, double x, double y, double z)
{
    ExpectPlace(point, x, y);
    EXPECT_NEAR(point->GetZ(), z, 1e-6);
}

// The variable lines follow the mode, the kind of the task and the method;
// a changed method keeps the method and start lines and the focus on them.
TEST_F(DefRefTest, LinesFollowTaskModeAndMethod)
{
    struct CaseT {
        int32_t task;
        uint32_t mode;
        int32_t method;
        std::vector<std::string> labels;
    };
    const CaseT cases[] = {
        {1, 0, 1, {"Task", "Define", "Line metho", "Start poin", "End point"}},
        {2, 0, 2, {"Task", "Define", "Line metho", "Start poin", "Azimuth", "Horizontal", "Grade"}},
        {3, 0, 3, {"Task", "Define", "Line metho", "Start poin", "Azimuth", "Horizontal", "Height dif"}},
        {4, 0, 1, {"Task", "Define", "Arc method", "Start poin", "Second poi", "End point"}},
        {5, 0, 2, {"Task", "Define", "Arc method", "Start poin", "End point", "Radius"}},
        {6, 0, 7, {"Task", "Define", "Arc method", "Start poin"}},
        {1, 1, 1, {"Task", "Define", "Stored lin"}},
        {4, 1, 1, {"Task", "Define", "Stored arc"}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(testing::Message() << "task " << c.task << " mode " << c.mode << " method " << c.method);
        auto* screen = new DefRefTabControllerC(nullptr, nullptr, m_settings);
        OpenScreen(screen);
        Model* model = screen->GetRefLineModel();
        model->SetTask(c.task);
        model->SetDefinitionMode(c.mode);
        model->SetLineMethod(c.method);
        model->SetArcMethod(c.method);
        PageOf(screen)->RefreshControls();
        GUI::PresentationLoopC::ProcessPending();
        std::vector<std::string> labels = Labels();
        for (std::string& label : labels) {
            label = label.substr(0, 10);
        }
        EXPECT_EQ(labels, c.labels);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }

    // By keys: down to the method line, a new method keeps the focus there
    // and the start line under it.
    DefRefTabControllerC* screen = Open();
    Page* page = PageOf(screen);
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    ASSERT_EQ(page->GetFocusCtrl(), page->GetLine(Page::L_LINE_METHOD));
    Press({GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(screen->GetRefLineModel()->GetLineMethod(), Model::LM_GRADE);
    EXPECT_TRUE(screen->GetRefLineModel()->IsModified());
    EXPECT_EQ(page->GetFocusCtrl(), page->GetLine(Page::L_LINE_METHOD)) << "the focus stays";
    EXPECT_EQ(page->GetSlots()[1], page->GetLine(Page::L_START));
    EXPECT_EQ(page->GetSlots()[4], page->GetLine(Page::L_GRADE));
    Press({GUI::KEY_CURSOR_UP, GUI::KEY_CURSOR_UP, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(screen->GetRefLineModel()->GetTask(), Model::TASK_STAKE_LINE);
}

// Default points: the first, second and third point of the job; the end
// point of a line is the second, that of a three-point arc the third.
TEST_F(DefRefTest, DefaultPointsAreTheJobsFirstPoints)
{
    DefRefTabControllerC* screen = Open();
    EXPECT_EQ(PointLine(screen, Page::L_START)->GetSelectedPointStr(false), StringC(u"A"));
    EXPECT_EQ(PointLine(screen, Page::L_END)->GetSelectedPointStr(false), StringC(u"B"));
    screen->GetRefLineModel()->SetTask(Model::TASK_MEASURE_ARC);
    screen->GetRefLineModel()->SetArcMethod(Model::AM_THREE_POINTS);
    PageOf(screen)->RefreshControls();
    EXPECT_EQ(PointLine(screen, Page::L_SECOND)->GetSelectedPointStr(false), StringC(u"B"));
    EXPECT_EQ(PointLine(screen, Page::L_END)->GetSelectedPointStr(false), StringC(u"D"));
}

// Lines by each method and their moves. numpy 1.24.2 (/usr/bin/python3):
// method 2/3 end = A + (50 sin 0.5, 50 cos 0.5, 50 tan(pi/2 - 1.4) or -4);
// the move of A->B: start + 5 u + 2 r, end + 35 u + 2 r (u along, r right),
// turned a quarter clockwise about the new start, heights + 1.
TEST_F(DefRefTest, LinesByEachMethodAndTheirMoves)
{
    DefRefTabControllerC* screen = Open(Model::TASK_STAKE_LINE);
    Model* model = screen->GetRefLineModel();
    PageOf(screen)->UpdateData();
    GMP::LineC line;

    model->SetLineMethod(Model::LM_TWO_POINTS);
    ASSERT_TRUE(screen->DefineLine());
    ASSERT_TRUE(model->GetDefinedLine(line));
    ExpectPoint(line.GetFromPoint(), 2000.0, 5000.0, 100.0);
    ExpectPoint(line.GetToPoint(), 2000.0, 5030.0, 103.0);

    // No moves: the same line, made again from its ends.
    ASSERT_TRUE(screen->ShiftLine());
    ASSERT_TRUE(model->GetDefinedLine(line));
    ExpectPoint(line.GetFromPoint(), 2000.0, 5000.0, 100.0);
    ExpectPoint(line.GetToPoint(), 2000.0, 5030.0, 103.0);

    model->SetLineOffset(2.0);
    model->SetShiftAlong(5.0);
    model->SetRotation(std::numbers::pi / 2);
    model->SetHeightShift(1.0);
    ASSERT_TRUE(screen->DefineLine());
    ASSERT_TRUE(screen->ShiftLine());
    ASSERT_TRUE(model->GetDefinedLine(line));
    ExpectPoint(line.GetFromPoint(), 2002.0, 5005.0, 101.0);
    ExpectPoint(line.GetToPoint(), 2032.0, 5005.0, 104.0);
    EXPECT_NEAR(line.GetLength(), 30.0, 1e-9) << "a turn keeps the length";

    // Heights from the terrain model: the height shift is not applied.
    m_settings->SetHeightSetting(REF::ConfigModelC::HS_DTM);
    ASSERT_TRUE(screen->DefineLine());
    ASSERT_TRUE(screen->ShiftLine());
    ASSERT_TRUE(model->GetDefinedLine(line));
    ExpectPoint(line.GetFromPoint(), 2002.0, 5005.0, 100.0);
    m_settings->SetHeightSetting(REF::ConfigModelC::HS_START_POINT);

    model->SetAzimuth(0.5);
    model->SetHorizontalDistance(50.0);
    model->SetGrade(1.4);
    model->SetLineMethod(Model::LM_GRADE);
    ASSERT_TRUE(screen->DefineLine());
    ASSERT_TRUE(model->GetDefinedLine(line));
    ExpectPoint(line.GetToPoint(), 2023.97127693, 5043.87912809, 108.62383629);
    model->SetGrade(std::numbers::pi / 2);
    ASSERT_TRUE(screen->DefineLine());
    ASSERT_TRUE(model->GetDefinedLine(line));
    EXPECT_NEAR(line.GetToPoint()->GetZ(), 100.0, 1e-9) << "the default grade is level";

    model->SetLineMethod(Model::LM_HEIGHT_DIFF);
    for (const double difference : {-4.0, 0.0, 7.5}) {
        model->SetHeightDifference(difference);
        ASSERT_TRUE(screen->DefineLine());
        ASSERT_TRUE(model->GetDefinedLine(line));
        ExpectPoint(line.GetToPoint(), 2023.97127693, 5043.87912809, 100.0 + difference);
    }

    model->SetLineMethod(9);
    EXPECT_FALSE(screen->DefineLine());
    EXPECT_FALSE(model->GetDefinedLine(line)) << "a failed definition leaves an empty line";
}

// Arcs by each method and their offset. numpy 1.24.2: the centre of the
// 20 m arc on the chord A->B is the chord's middle plus or minus
// sqrt(20^2 - 15^2) to the right: (2013.22875656, 5015) clockwise,
// (1986.77124344, 5015) for -20.
TEST_F(DefRefTest, ArcsByEachMethodAndTheirOffset)
{
    DefRefTabControllerC* screen = Open(Model::TASK_STAKE_ARC);
    Model* model = screen->GetRefLineModel();
    Choose(screen, Page::L_START, u"A");
    Choose(screen, Page::L_SECOND, u"D");
    Choose(screen, Page::L_END, u"B");
    PageOf(screen)->UpdateData();
    GMP::CircularArcC arc;

    model->SetArcMethod(Model::AM_THREE_POINTS);
    ASSERT_TRUE(screen->DefineArc());
    ASSERT_TRUE(model->GetDefinedArc(arc));
    ExpectPlace(arc.GetCenterPoint(), 2000.0, 5015.0);
    EXPECT_NEAR(std::fabs(arc.GetRadius()), 15.0, 1e-9);
    EXPECT_FALSE(arc.IsClockwise());

    // An offset to the right moves both ends outwards about the same centre.
    model->SetArcOffset(2.0);
    model->SetHeightShift(1.0);
    ASSERT_TRUE(screen->ShiftArc());
    ASSERT_TRUE(model->GetDefinedArc(arc));
    ExpectPoint(arc.GetFromPoint(), 2000.0, 4998.0, 101.0);
    ExpectPoint(arc.GetToPoint(), 2000.0, 5032.0, 104.0);
    ExpectPlace(arc.GetCenterPoint(), 2000.0, 5015.0);
    EXPECT_NEAR(std::fabs(arc.GetRadius()), 17.0, 1e-9);

    model->SetArcMethod(Model::AM_RADIUS);
    for (const auto& [radius, centreX, clockwise] :
         {std::tuple{20.0, 2013.22875656, true}, std::tuple{-20.0, 1986.77124344, false}}) {
        model->SetRadius(radius);
        ASSERT_TRUE(screen->DefineArc());
        ASSERT_TRUE(model->GetDefinedArc(arc));
        EXPECT_EQ(arc.IsClockwise(), clockwise) << radius;
        EXPECT_NEAR(std::fabs(arc.GetRadius()), 20.0, 1e-9);
        ExpectPlace(arc.GetCenterPoint(), centreX, 5015.0);
    }
}

// The checks before a definition is completed, as one table: the message
// shown, the result and the line that takes the focus.
TEST_F(DefRefTest, InputChecks)
{
    addPoint(u"E", StoRefLine::gridAt(5000.0, 2000.03, 100.0)); // 3 cm from A
    addPoint(u"H", StoRefLine::heightOnly(120.0));
    addPoint(u"C", StoRefLine::gridAt(5060.0, 2000.0, 100.0)); // on the line A-B
    struct CaseT {
        const char* name;
        int32_t task;
        uint32_t mode;
        int32_t method;
        const char16_t* start;
        const char16_t* second;
        const char16_t* end;
        double radius;
        const char* message; // nullptr: accepted
        long result;
        Page::LineT focus;
    };
    const CaseT cases[] = {
        {"two points", 1, 0, 1, u"A", u"A", u"B", 0.0, nullptr, 0, Page::L_COUNT},
        {"the second line is not looked at", 2, 0, 1, u"A", u"E", u"B", 0.0, nullptr, 0, Page::L_COUNT},
        {"same point", 1, 0, 1, u"A", u"D", u"A", 0.0, "Message 5402", 2, Page::L_START},
        {"0.03 m apart", 1, 0, 1, u"A", u"D", u"E", 0.0, "Message 5411", 2, Page::L_START},
        {"height only", 2, 0, 2, u"H", u"D", u"B", 0.0, "Message 465", 2, Page::L_COUNT},
        {"radius 14.9 on a 30 m chord", 4, 0, 2, u"A", u"D", u"B", 14.9, "Message 5407", 2, Page::L_RADIUS},
        {"radius -14.9", 4, 0, 2, u"A", u"D", u"B", -14.9, "Message 5407", 2, Page::L_RADIUS},
        {"radius 15 passes", 4, 0, 2, u"A", u"D", u"B", 15.0, nullptr, 0, Page::L_COUNT},
        {"radius -15 passes", 5, 0, 2, u"A", u"D", u"B", -15.0, nullptr, 0, Page::L_COUNT},
        {"three points on a line", 6, 0, 1, u"A", u"B", u"C", 0.0, "Message 5404", 1, Page::L_START},
        {"three points", 6, 0, 1, u"A", u"D", u"B", 0.0, nullptr, 0, Page::L_COUNT},
        {"same place in an arc", 4, 0, 1, u"A", u"D", u"E", 0.0, "Message 5411", 2, Page::L_START},
        {"no stored line", 1, 1, 1, u"A", u"A", u"A", 0.0, "Message 5406", 1, Page::L_STORED_LINE},
        {"no stored arc", 5, 1, 1, u"A", u"A", u"A", 0.0, "Message 5406", 1, Page::L_STORED_ARC},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        DefRefTabControllerC* screen = Open(c.task, c.mode);
        screen->GetRefLineModel()->SetLineMethod(c.method);
        screen->GetRefLineModel()->SetArcMethod(c.method);
        PageOf(screen)->BuildLines(0);
        Choose(screen, Page::L_START, c.start);
        Choose(screen, Page::L_SECOND, c.second);
        Choose(screen, Page::L_END, c.end);
        Value(screen, Page::L_RADIUS, c.radius);
        const std::size_t mark = Mark();
        GUI::BaseCtrlC* failed = nullptr;
        const long result = PageOf(screen)->ValidateInput(failed);
        const std::vector<std::string> shown = MessagesSince(mark);
        EXPECT_EQ(result, c.result);
        if (c.message == nullptr) {
            EXPECT_TRUE(shown.empty()) << shown.front();
            EXPECT_EQ(failed, nullptr);
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].rfind(c.message, 0), 0u) << shown[0];
            EXPECT_EQ(failed, c.focus == Page::L_COUNT ? nullptr : PageOf(screen)->GetLine(c.focus));
        }
        if (std::string(c.name) == "radius 14.9 on a 30 m chord") {
            EXPECT_NE(shown[0].find("15"), std::string::npos) << "half the chord: " << shown[0];
        }
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// CONT on a new line: the checks, the kept values (temporary archive 6 and
// the configuration set archive, bytes by hand), the line in the model, and
// the screen closes with 1. A refused input stays on the screen.
TEST_F(DefRefTest, ContCompletesAndKeepsTheValues)
{
    DefRefTabControllerC* screen = Open(Model::TASK_STAKE_LINE);
    Choose(screen, Page::L_END, u"A");
    std::size_t mark = Mark();
    Press({GUI::KEY_F1});
    ASSERT_FALSE(MessagesSince(mark).empty());
    EXPECT_EQ(MessagesSince(mark)[0].rfind("Message 5402", 0), 0u);
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 1) << "refused: the screen stays";

    Choose(screen, Page::L_END, u"B");
    Model* model = screen->GetRefLineModel();
    model->AddRef(); // kept past the screen
    model->Modified(true);
    mark = Mark();
    Press({GUI::KEY_F1});
    EXPECT_TRUE(MessagesSince(mark).empty()) << MessagesSince(mark).front();
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetAppCount(), 0) << "the screen closed";
    GMP::LineC line;
    ASSERT_TRUE(model->GetDefinedLine(line));
    ExpectPoint(line.GetToPoint(), 2000.0, 5030.0, 103.0);
    EXPECT_FALSE(model->IsModified());

    Model::PointEntryT start;
    (void)model->GetStartEntry(start);
    const std::string startText = ScreenTest::Utf8(start.textWithFlag);
    Model::PointEntryT end;
    (void)model->GetEndEntry(end);
    const std::string endText = ScreenTest::Utf8(end.textWithFlag);
    Model::PointEntryT second;
    (void)model->GetSecondEntry(second);
    const std::string secondText = ScreenTest::Utf8(second.textWithFlag);
    (void)model->Release();

    CPI::TemporaryArchiveC values(10010, 6);
    ASSERT_TRUE(values.Load());
    std::vector<unsigned char> expected;
    STO::TEST::stoPutWide(expected, startText);
    STO::TEST::stoPutWide(expected, secondText);
    STO::TEST::stoPutWide(expected, endText);
    STO::TEST::stoPutDouble(expected, {0, 0, 0, 0, 0, 0, 0, 0});                         // azimuth 0
    STO::TEST::stoPutDouble(expected, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x59, 0x40}); // 100
    STO::TEST::stoPutDouble(expected, {0x18, 0x2D, 0x44, 0x54, 0xFB, 0x21, 0xF9, 0x3F}); // pi/2
    STO::TEST::stoPutDouble(expected, {0, 0, 0, 0, 0, 0, 0, 0});                         // 0
    STO::TEST::stoPutDouble(expected, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x59, 0x40}); // 100
    EXPECT_EQ(STO::TEST::stoArchiveData(values), expected);

    CPI::ConfigSetArchiveC choices(10010, 3);
    ASSERT_TRUE(choices.Load());
    expected.clear();
    STO::TEST::stoPutUShort(expected, 2); // task
    STO::TEST::stoPutUShort(expected, 0); // new
    STO::TEST::stoPutUShort(expected, 1); // line method
    STO::TEST::stoPutUShort(expected, 2); // arc method (the default)
    STO::TEST::stoPutWide(expected, "");
    STO::TEST::stoPutWide(expected, "");
    EXPECT_EQ(STO::TEST::stoArchiveData(choices), expected);
}

// Texts read back from the kept values hold at most 17 characters: a
// 40-character text is cut, never written past (under AddressSanitizer).
// Without kept values the defaults stand.
TEST_F(DefRefTest, KeptTextsAreCutAt17Characters)
{
    const std::u16string longText(40, u'X');
    {
        CPI::TemporaryArchiveC values(10010, 6, 1);
        values << longText.c_str() << u"B" << longText.c_str() << 0.25 << 40.0 << 1.5 << -2.0 << -30.0;
        ASSERT_TRUE(values.Store());
        CPI::ConfigSetArchiveC choices(10010, 3, 1);
        choices << static_cast<unsigned short>(5) << static_cast<unsigned short>(1) << static_cast<unsigned short>(3)
                << static_cast<unsigned short>(1) << longText.c_str() << u"Arc 7";
        ASSERT_TRUE(choices.Store());
    }
    auto* screen = new DefRefTabControllerC(nullptr, nullptr, m_settings);
    OpenScreen(screen);
    const Model* model = screen->GetRefLineModel();
    Model::PointEntryT entry;
    (void)model->GetStartEntry(entry);
    EXPECT_EQ(entry.textWithFlag, StringC(std::u16string(17, u'X')));
    (void)model->GetSecondEntry(entry);
    EXPECT_EQ(entry.textWithFlag, StringC(u"B"));
    (void)model->GetEndEntry(entry);
    EXPECT_EQ(entry.textWithFlag.GetLength(), 17u);
    EXPECT_EQ(model->GetAzimuth(), 0.25);
    EXPECT_EQ(model->GetHorizontalDistance(), 40.0);
    EXPECT_EQ(model->GetGrade(), 1.5);
    EXPECT_EQ(model->GetHeightDifference(), -2.0);
    EXPECT_EQ(model->GetRadius(), -30.0);
    EXPECT_EQ(model->GetTask(), 5);
    EXPECT_EQ(model->GetDefinitionMode(), 1u);
    EXPECT_EQ(model->GetLineMethod(), 3);
    EXPECT_EQ(model->GetArcMethod(), 1);
    StringC name;
    (void)model->GetStoredLineName(name);
    EXPECT_EQ(name, StringC(std::u16string(17, u'X')));
    (void)model->GetStoredArcName(name);
    EXPECT_EQ(name, StringC(u"Arc 7"));
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    {
        CPI::TemporaryArchiveC other(10010, 6, 9); // a layout of another version
        other << 1.0;
        ASSERT_TRUE(other.Store());
    }
    Model fresh(nullptr);
    fresh.SetConfigSetNumber(2); // a set nothing was kept in
    auto* other = new DefRefTabControllerC(nullptr, nullptr, m_settings);
    OpenScreen(other);
    EXPECT_FALSE(other->ReadTemporaryData());
    EXPECT_FALSE(other->ReadConfigSetData(&fresh));
    const Model* defaults = other->GetRefLineModel();
    EXPECT_EQ(defaults->GetHorizontalDistance(), 100.0);
    EXPECT_EQ(defaults->GetGrade(), std::numbers::pi / 2);
    EXPECT_EQ(defaults->GetRadius(), 100.0);
    EXPECT_EQ(fresh.GetTask(), 1);
    EXPECT_EQ(fresh.GetArcMethod(), 2);
}

// Saving the choices of a line taken from the job keeps what is kept for
// arcs and for new lines: the stored arc name and both methods.
TEST_F(DefRefTest, SavingAStoredLineKeepsTheOtherKinds)
{
    {
        CPI::ConfigSetArchiveC choices(10010, 3, 1);
        choices << static_cast<unsigned short>(4) << static_cast<unsigned short>(0) << static_cast<unsigned short>(3)
                << static_cast<unsigned short>(1) << u"Old line" << u"Arc 7";
        ASSERT_TRUE(choices.Store());
    }
    DefRefTabControllerC* screen = Open(Model::TASK_MEASURE_LINE, Model::MODE_STORED);
    Model* model = screen->GetRefLineModel();
    model->SetLineMethod(1);
    model->SetArcMethod(2);
    model->SetStoredLineName(StringC(u"New line"));
    model->SetStoredArcName(StringC(u"Other arc"));
    ASSERT_TRUE(screen->SaveConfigSetData());
    EXPECT_TRUE(screen->SaveTemporaryData()) << "nothing to keep for a stored line";
    CPI::ConfigSetArchiveC choices(10010, 3);
    ASSERT_TRUE(choices.Load());
    std::vector<unsigned char> expected;
    STO::TEST::stoPutUShort(expected, 1);
    STO::TEST::stoPutUShort(expected, 1);
    STO::TEST::stoPutUShort(expected, 3);
    STO::TEST::stoPutUShort(expected, 1);
    STO::TEST::stoPutWide(expected, "New line");
    STO::TEST::stoPutWide(expected, "Arc 7");
    EXPECT_EQ(STO::TEST::stoArchiveData(choices), expected);
}

// The definition takes a stored line from the job, opened again, with its
// end points.
TEST_F(DefRefTest, AStoredLineFromTheJob)
{
    for (int n = 1; n <= 3; ++n) {
        std::u16string name = u"L";
        for (const char digit : std::to_string(n)) {
            name.push_back(static_cast<char16_t>(digit));
        }
        ASSERT_NO_FATAL_FAILURE(
            STO::TEST::storeReferenceLine(m_database, name.c_str(), uniqueIdOf(u"A"), uniqueIdOf(u"B")));
    }
    ABL::AppSystemInfoC::Instance()->ClearJobs();
    using Jobs = ABL::TEST::JobFixture;
    ASSERT_TRUE(Jobs::system().ActivateMeasJob(m_info, ABL::AppSystemInfoC::DEVICE_CF_CARD));
    m_database = Jobs::system().GetMeasJobDatabase(false);

    DefRefTabControllerC* screen = Open(Model::TASK_GRID_LINE, Model::MODE_STORED);
    STO::ManageReferenceCtrlC* selector = PageOf(screen)->GetStoredLineCtrl();
    ASSERT_TRUE(selector->SelectedPoint(StringC(u"L3")));
    ASSERT_TRUE(selector->SelectedPoint(StringC(u"L1")));
    ASSERT_TRUE(selector->SelectedPoint(StringC(u"L3")));
    PageOf(screen)->ShowStoredDefinition();
    PageOf(screen)->BuildLines(1);
    EXPECT_EQ(PageOf(screen)->GetStoredLineMethod(), 1);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(Shown("Start poin"), "A");
    EXPECT_EQ(Shown("End point"), "B");

    GUI::BaseCtrlC* failed = nullptr;
    EXPECT_EQ(PageOf(screen)->ValidateInput(failed), 0);
    Model* model = screen->GetRefLineModel();
    ASSERT_TRUE(screen->ReadStoredLine());
    StringC text;
    (void)model->GetStoredStartText(text);
    EXPECT_EQ(text, StringC(u"A"));
    (void)model->GetStoredEndText(text);
    EXPECT_EQ(text, StringC(u"B"));
    GMP::LineC line;
    ASSERT_TRUE(model->GetDefinedLine(line));
    EXPECT_NEAR(line.GetLength(), 30.0, 1e-6);
    PageOf(screen)->UpdateData();
    (void)model->GetStoredLineName(text);
    EXPECT_EQ(text, StringC(u"L3"));
}

// A stored arc (three points A, D, B) taken from the job: its ends found
// again by their coordinates, its second point from its record, the arc as
// stored before it is moved.
TEST_F(DefRefTest, AStoredArcFromTheJob)
{
    {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        STO::RefLineInputT input;
        input.kind = STO::MK_ARCS;
        input.method = STO::ManageReferenceArcsAccessorC::RAM_THREE_POINTS;
        input.name = StringC(u"K1");
        input.start = ABL::TEST::pointOf(m_database, uniqueIdOf(u"A"));
        input.second = ABL::TEST::pointOf(m_database, uniqueIdOf(u"D"));
        input.end = ABL::TEST::pointOf(m_database, uniqueIdOf(u"B"));
        ODM::DbFeatureC working;
        (void)working.GetGenericResult("");
        STO::RefInputLineT focus = STO::RIL_NONE;
        ASSERT_TRUE(STO::RefLineDefinitionC::Build(input, working, focus));
        (void)ODM::DbFeatureC::CreateFeature(m_database, &working);
        transaction.Commit();
    }
    DefRefTabControllerC* screen = Open(Model::TASK_MEASURE_ARC, Model::MODE_STORED);
    ASSERT_TRUE(PageOf(screen)->GetStoredArcCtrl()->SelectedPoint(StringC(u"K1")));
    PageOf(screen)->ShowStoredDefinition();
    PageOf(screen)->BuildLines(1);
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(PageOf(screen)->GetStoredArcMethod(), 1);
    EXPECT_EQ(Shown("Start poin"), "A");
    EXPECT_EQ(Shown("Second poi"), "D");
    EXPECT_EQ(Shown("End point"), "B");

    Model* model = screen->GetRefLineModel();
    model->AddRef(); // kept past the screen
    model->SetArcOffset(-3.0);
    const std::size_t mark = Mark();
    Press({GUI::KEY_F1});
    EXPECT_TRUE(MessagesSince(mark).empty()) << MessagesSince(mark).front();
    StringC text;
    (void)model->GetStoredStartText(text);
    EXPECT_EQ(text, StringC(u"A"));
    (void)model->GetStoredSecondText(text);
    EXPECT_EQ(text, StringC(u"D"));
    (void)model->GetStoredEndText(text);
    EXPECT_EQ(text, StringC(u"B"));
    GMP::CircularArcC arc;
    ASSERT_TRUE(model->GetUnshiftedArc(arc));
    EXPECT_NEAR(std::fabs(arc.GetRadius()), 15.0, 1e-6);
    ASSERT_TRUE(model->GetDefinedArc(arc));
    EXPECT_NEAR(std::fabs(arc.GetRadius()), 12.0, 1e-6) << "3 m to the left: towards the centre";
    ExpectPlace(arc.GetCenterPoint(), 2000.0, 5015.0);
    (void)model->Release();
}

// The map page takes the definition before it is shown and gives its points
// back: a point picked on the map goes into the focused point line.
TEST_F(DefRefTest, TheMapPageTakesAndGivesThePoints)
{
    DefRefTabControllerC* screen = Open(Model::TASK_STAKE_ARC);
    screen->GetRefLineModel()->SetArcMethod(Model::AM_THREE_POINTS);
    PageOf(screen)->RefreshControls();
    Page* page = PageOf(screen);
    ASSERT_TRUE(page->SetFocusCtrl(page->GetLine(Page::L_SECOND)));
    page->PassToMapPage();
    STO::ManageReferenceNewEditModelC* map = screen->GetMapModel();
    EXPECT_FALSE(map->GetPlotMode());
    EXPECT_EQ(map->GetManageKind(), STO::MK_ARCS);
    EXPECT_EQ(map->GetArcMethod(), STO::ManageReferenceArcsAccessorC::RAM_THREE_POINTS);
    EXPECT_EQ(map->GetFocusedPointField(), STO::ManageReferenceNewEditModelC::FPF_SECOND);
    EXPECT_FALSE(map->GetStartPt().IsNull());

    map->SetSecondPt(ABL::TEST::pointOf(m_database, uniqueIdOf(u"A")));
    map->SetFocusedPointField(STO::ManageReferenceNewEditModelC::FPF_END);
    page->TakeFromMapPage();
    EXPECT_EQ(PointLine(screen, Page::L_SECOND)->GetSelectedPointStr(false), StringC(u"A"));
    EXPECT_EQ(page->GetFocusCtrl(), page->GetLine(Page::L_END));
}

// Points in WGS84 only (no coordinate system to bring them into the grid):
// a line mixing one with a grid point is not made; two of them make the line
// as delivered, in the geographic frame; a line by azimuth and distance from
// one is built in the construction plane and reaches the grid through the
// grid converter laid at its start, 50 m long as on the ellipsoid.
TEST_F(DefRefTest, GeographicPointsReachTheGrid)
{
    constexpr double degree = std::numbers::pi / 180.0;
    addPoint(u"W1", ABL::TEST::measuredAt(47.4 * degree, 8.5 * degree, 500.0));
    addPoint(u"W2", ABL::TEST::measuredAt(47.4003 * degree, 8.5 * degree, 503.0));
    DefRefTabControllerC* screen = Open(Model::TASK_STAKE_LINE);
    Model* model = screen->GetRefLineModel();
    model->SetLineMethod(Model::LM_TWO_POINTS);
    Choose(screen, Page::L_START, u"A");
    Choose(screen, Page::L_END, u"W1");
    PageOf(screen)->UpdateData();
    EXPECT_FALSE(screen->DefineLine()) << "one point in the grid, the other not";

    Choose(screen, Page::L_START, u"W1");
    Choose(screen, Page::L_END, u"W2");
    PageOf(screen)->UpdateData();
    ASSERT_TRUE(screen->DefineLine());
    GMP::LineC line;
    ASSERT_TRUE(model->GetDefinedLine(line));
    EXPECT_NEAR(line.GetFromPoint()->GetY(), 47.4 * degree, 1e-12) << "geographic, as delivered";
    EXPECT_NEAR(line.GetToPoint()->GetY(), 47.4003 * degree, 1e-12);

    model->SetLineMethod(Model::LM_GRADE);
    model->SetAzimuth(0.5);
    model->SetHorizontalDistance(50.0);
    model->SetGrade(std::numbers::pi / 2);
    ASSERT_TRUE(screen->DefineLine());
    ASSERT_TRUE(model->GetDefinedLine(line));
    EXPECT_EQ(line.GetSpatialReference()->GetDatumKind(), GMP::SpatialReferenceC::GeodeticDatumKindT{0});
    ASSERT_TRUE(screen->InitLineGridConverter());
    ASSERT_TRUE(screen->ConvertLine2Grid());
    ASSERT_TRUE(model->GetDefinedLine(line));
    EXPECT_NE(line.GetSpatialReference()->GetDatumKind(), GMP::SpatialReferenceC::GeodeticDatumKindT{0});
    EXPECT_NEAR(line.GetLength(), 50.0, 0.05);
    EXPECT_NEAR(line.GetDirection(), std::numbers::pi / 2 - 0.5, 1e-3);
}

// The kept values written by a completion killed before any of its file
// changes: each archive reads back the old values or the new ones, the new
// ones once their store returned.
TEST_F(DefRefTest, AWriteKilledAnywhereKeepsTheOldOrTheNewValues)
{
    constexpr std::int32_t kValues = 1;
    constexpr std::int32_t kChoices = 2;
    char system[CCF::CONFIG_PATH_SIZE];
    char config[CCF::CONFIG_PATH_SIZE];
    ASSERT_TRUE(CCF::getConfigDirectory(CCF::DEVICE_RAM_DISK, CCF::DIR_SYSTEM, system));
    ASSERT_TRUE(CCF::getConfigDirectory(CCF::DEVICE_RAM_DISK, CCF::DIR_CONFIG, config));
    std::filesystem::path dir;
    const std::filesystem::path a(system);
    const std::filesystem::path b(config);
    for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end() && *i == *j; ++i, ++j) {
        dir /= *i;
    }
    ASSERT_FALSE(dir.empty());

    DefRefTabControllerC* screen = Open(Model::TASK_STAKE_ARC);
    Model* model = screen->GetRefLineModel();
    const auto set = [&](int32_t task, int32_t method, double radius) {
        model->SetTask(task);
        model->SetArcMethod(method);
        model->SetRadius(radius);
    };
    const auto prepare = [&] {
        set(5, 2, 50.0);
        ASSERT_TRUE(screen->SaveTemporaryData());
        ASSERT_TRUE(screen->SaveConfigSetData());
        set(6, 1, -75.0);
    };
    const auto writer = [&] {
        if (screen->SaveTemporaryData()) {
            TestSupport::KillSweep::note(kValues, 1);
        }
        if (screen->SaveConfigSetData()) {
            TestSupport::KillSweep::note(kChoices, 1);
        }
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        EXPECT_TRUE(screen->ReadTemporaryData()) << "the values stay readable";
        const double radius = model->GetRadius();
        if (run.last(kValues, 0) != 0) {
            EXPECT_EQ(radius, -75.0) << "acknowledged values are kept";
        } else {
            EXPECT_TRUE(radius == 50.0 || radius == -75.0) << radius;
        }
        Model kept(nullptr);
        kept.SetConfigSetNumber(model->GetConfigSetNumber());
        EXPECT_TRUE(screen->ReadConfigSetData(&kept)) << "the choices stay readable";
        if (run.last(kChoices, 0) != 0) {
            EXPECT_EQ(kept.GetTask(), 6);
            EXPECT_EQ(kept.GetArcMethod(), 1);
        } else {
            EXPECT_TRUE((kept.GetTask() == 5 && kept.GetArcMethod() == 2) ||
                        (kept.GetTask() == 6 && kept.GetArcMethod() == 1))
                << kept.GetTask() << " " << kept.GetArcMethod();
        }
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(dir).before(prepare).sweep(writer, check);
    EXPECT_NE(whole.last(kChoices, 0), 0) << "the run without a kill stored";
    EXPECT_FALSE(whole.calls.empty());
}

// The application without begin panel opens the definition; CONT on a new
// line by key script defines the application's reference from the job's
// points and leaves the definition.
TEST_F(DefRefTest, TheApplicationDefinesItsReference)
{
    ABL::SystemStateC::Instance()->SetShowBeginPanel(false);
    auto* app = new REF::GPS::RefLineApplC;
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    ABL::SystemStateC::Instance()->SetShowBeginPanel(true);
    auto* screen = dynamic_cast<DefRefTabControllerC*>(app->GetController(REF::RefLineApplC::STEP_DEFINITION));
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(app->GetRefLineModel(), screen->GetRefLineModel());
    EXPECT_EQ(Shown("Task"), "Measure to line");
    EXPECT_EQ(Shown("Start poin"), "A");
    EXPECT_EQ(Shown("End point"), "B");
    const std::size_t mark = Mark();
    Press({GUI::KEY_F1});
    EXPECT_TRUE(MessagesSince(mark).empty()) << MessagesSince(mark).front();
    GMP::LineC line;
    ASSERT_TRUE(app->GetRefLineModel()->GetDefinedLine(line));
    ExpectPoint(line.GetFromPoint(), 2000.0, 5000.0, 100.0);
    ExpectPoint(line.GetToPoint(), 2000.0, 5030.0, 103.0);
}

// SHIFT F2 on each screen that opens the settings, reached from the program
// menu: the settings screen under its title with its own keys alone, the
// opener's settings key neither offered nor run on it; ESC steps back to the
// opener with its text and both bars.
TEST_F(DefRefTest, TheSettingsOverEachOpenerShowOnlyTheirOwnKeys)
{
    ABL::InstallMenuKeys(); // as the presentation task does when its loop starts
    struct OpenerT {
        const char* what;
        int32_t task;
        std::vector<uint16_t> fromDefinition;
        const char* shows; // a line of the opener
    };
    const OpenerT openers[] = {
        {"the definition", Model::TASK_MEASURE_LINE, {}, "Line metho"},
        {"the offsets", Model::TASK_MEASURE_LINE, {GUI::KEY_F4}, "Line offse"},
        {"the stake entry", Model::TASK_STAKE_LINE, {GUI::KEY_F1}, "Delta heig"},
        {"the grid definition", Model::TASK_GRID_LINE, {GUI::KEY_F1}, "Pattern"},
    };
    for (const OpenerT& opener : openers) {
        SCOPED_TRACE(opener.what);
        DefRefTabControllerC* definition = DefinitionFromProgramMenu();
        ASSERT_NE(definition, nullptr);
        definition->GetRefLineModel()->SetTask(opener.task);
        PageOf(definition)->RefreshControls();
        for (uint16_t key : opener.fromDefinition) {
            Press({key});
        }
        ASSERT_TRUE(ScreenTest::ScreenShows(opener.shows)) << Screen().Dump();
        EXPECT_NE(GBL::TEST::KeyBar(true).find("CONF"), std::string::npos) << Screen().Dump();
        ASSERT_NO_FATAL_FAILURE(GBL::TEST::ExpectTheSettingsOpenOverTheScreen(
            "Reference line", " General Checks Heights Log", "CONT||||||"));
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
    ABL::SystemStateC::Instance()->SetShowBeginPanel(true);
}

// The definition and its offsets, reached from the program menu: the
// definition's title on both of its pages; F4 gives the offsets screen with
// its own keys alone, the definition's OFFS neither offered nor run on it,
// under no tab row of the definition's, whose tabs its keys do not change;
// ESC gives back the definition with its text and both bars.
TEST_F(DefRefTest, TheDefinitionAndItsOffsetsFromTheProgramMenu)
{
    ABL::InstallMenuKeys(); // as the presentation task does when its loop starts
    DefRefTabControllerC* definition = DefinitionFromProgramMenu();
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Define reference") << Screen().Dump();
    ASSERT_TRUE(ScreenTest::ScreenShows("Line metho")) << Screen().Dump();
    const std::string below = Screen().Dump();
    const std::string belowBar = GBL::TEST::KeyBar(false);
    const std::string belowShifted = GBL::TEST::KeyBar(true);
    EXPECT_NE(belowBar.find("OFFS"), std::string::npos) << below;
    Press({GUI::KEY_F4});
    ASSERT_TRUE(ScreenTest::ScreenShows("Line offse")) << Screen().Dump();
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Offsets") << Screen().Dump();
    EXPECT_EQ(GBL::TEST::KeyBar(false), "CONT||||||") << "no key of the definition\n" << Screen().Dump();
    EXPECT_EQ(GBL::TEST::KeyBar(true), "|CONF|||||") << Screen().Dump();
    ASSERT_FALSE(Screen().lines.empty());
    EXPECT_EQ(ScreenTest::Utf8(Screen().lines.front()).rfind("Line offse", 0), 0u) << "no tab row\n" << Screen().Dump();
    ScreenTest::ExpectScreenLikeGolden(
        TestSupport::sourcePath("Applications/Common/RefLine/tests/data/refline-offsets.bmp.gz"), "refline-offsets");
    Type("2.5"); // a typed offset, not yet taken
    Press({GUI::KEY_ENTER});
    const std::string offsets = Screen().Dump();
    ASSERT_NE(offsets.find("2.5"), std::string::npos) << offsets;
    Press({GUI::KEY_F4});
    EXPECT_EQ(Screen().Dump(), offsets) << "the definition's OFFS does nothing here";
    Press({GUI::KEY_SHIFT, GUI::KEY_CURSOR_RIGHT});
    EXPECT_EQ(Screen().Dump(), offsets) << "nor does a change of the definition's tab";
    EXPECT_EQ(definition->GetActivePage(), DefRefTabControllerC::PAGE_MAIN);
    Press({GUI::KEY_ESC});
    EXPECT_EQ(Screen().Dump(), below);
    EXPECT_EQ(GBL::TEST::KeyBar(false), belowBar);
    EXPECT_EQ(GBL::TEST::KeyBar(true), belowShifted);
    ASSERT_TRUE(definition->SelectPage(DefRefTabControllerC::PAGE_MAP));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(ScreenTest::Utf8(Screen().title), "Define reference") << "on the map page too\n" << Screen().Dump();
    ABL::SystemStateC::Instance()->SetShowBeginPanel(true);
}

// The map page's prompt, reached from the program menu: the definition's
// map page asks for the start point; the screen a key opens from it and
// ESC give back the map page with its prompt, text and keys.
TEST_F(DefRefTest, TheMapPageAsksAgainWhenAScreenOpenedFromItCloses)
{
    ABL::InstallMenuKeys(); // as the presentation task does when its loop starts
    struct CaseT {
        const char* what;
        int32_t task;
        uint16_t key;
        const char* title; // of the screen the key opens
    };
    const CaseT cases[] = {
        {"the stake entry after CONT", Model::TASK_STAKE_LINE, GUI::KEY_F1, "Stake offsets"},
        {"the survey after CONT", Model::TASK_MEASURE_LINE, GUI::KEY_F1, "Survey to reference"},
        {"the point editor", Model::TASK_MEASURE_LINE, GUI::KEY_F3, "Edit point"},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.what);
        DefRefTabControllerC* definition = DefinitionFromProgramMenu();
        ASSERT_NE(definition, nullptr);
        definition->GetRefLineModel()->SetTask(c.task);
        PageOf(definition)->RefreshControls();
        Press({GUI::KEY_SHIFT, GUI::KEY_CURSOR_RIGHT});
        EXPECT_EQ(definition->GetActivePage(), DefRefTabControllerC::PAGE_MAP);
        EXPECT_EQ(ScreenTest::Utf8(Screen().message), "Choose the start point") << Screen().Dump();
        const std::string map = Screen().Dump();
        const std::string mapBar = GBL::TEST::KeyBar(false);
        const std::string mapShifted = GBL::TEST::KeyBar(true);
        Press({c.key});
        ASSERT_EQ(ScreenTest::Utf8(Screen().title), c.title) << Screen().Dump();
        EXPECT_TRUE(ScreenTest::Utf8(Screen().message).empty()) << Screen().Dump();
        Press({GUI::KEY_ESC});
        EXPECT_EQ(Screen().Dump(), map);
        EXPECT_EQ(GBL::TEST::KeyBar(false), mapBar);
        EXPECT_EQ(GBL::TEST::KeyBar(true), mapShifted);
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
    ABL::SystemStateC::Instance()->SetShowBeginPanel(true);
}

} // namespace DefRefTests
