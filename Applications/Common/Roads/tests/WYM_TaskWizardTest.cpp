// The task wizard driven from the recently used tasks: F2 starts it, the
// user's choices go into the lines, F1 and F6 walk the pages. The page
// sequences by set-out type and shift types, the define page's limits
// (refused when equal, the task's own after coming back), a constant
// shift ending as it begins, the slope page keeping cut and fill values,
// and a task the wizard's end cannot store.
#include "TaskJob.h"

#include "WYM_BeginController.h"
#include "WYM_LastUsed.h"
#include "WYM_ProjectManagement.h"
#include "WYM_RoadApplication.h"
#include "WYM_ObjectWizard.h"
#include "WYM_ObjectWizardList.h"
#include "WYM_ObjectWizardMap.h"
#include "WYM_CrossPlot.h"
#include "WYM_CrownSetoutMethod.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_SelectScope.h"
#include "WYM_SlopeSetoutMethod.h"
#include "WYM_StringlineSetoutMethod.h"

#include "appframe/ABL_MessageAnswers.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_PresentationLoop.h"
#include "uikit/tests/GoldenScreen.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace WymTaskWizardTests {

using namespace WYM;

class TaskWizardTest : public WymTest::TaskJobFixture, protected ScreenTest::Keys {
protected:
    void SetUp() override
    {
        TaskJobFixture::SetUp();
        GUI::PresentationLoopC::Bind(GUI::PresentationLoopC::ClockT::Manual);
        GUI::DesktopC::Instance()->Reset();
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        GUI::PresentationLoopC::Unbind();
        GUI::DesktopC::Instance()->Reset();
        TaskJobFixture::TearDown();
    }

    // The recently used tasks alone in an application, then F2.
    void StartWizard()
    {
        m_tasks = new LastUsedTasksControllerC();
        auto* app = new GUI::SingleControllerAppC;
        ASSERT_TRUE(app->SetController(m_tasks));
        ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
        GUI::PresentationLoopC::ProcessPending();
        Press({GUI::KEY_F2});
        ASSERT_NE(nullptr, Page());
    }
    // The deepest active screen below the tasks screen.
    GUI::ControllerC* Deepest() const
    {
        GUI::ControllerC* at = m_tasks;
        while (at != nullptr && at->GetActiveController() != nullptr) {
            at = at->GetActiveController();
        }
        return at;
    }
    ObjectWizardBaseControllerC* Page() const { return dynamic_cast<ObjectWizardBaseControllerC*>(Deepest()); }
    // The page id shown, 2016 for the begin screen, 0 for anything else.
    long Shown() const
    {
        if (dynamic_cast<BaseBeginControllerC*>(Deepest()) != nullptr) {
            return 2016;
        }
        if (dynamic_cast<ObjectWizardMapControllerC*>(Deepest()) != nullptr) {
            return ObjectWizardMapControllerC::PAGE_ID;
        }
        return Page() != nullptr ? Page()->GetPageId() : 0;
    }
    GUI::ComboLineCtrlC* Line(long id) const
    {
        ObjectWizardBaseDialogC* dialog = Page() != nullptr ? Page()->GetPageDialog() : nullptr;
        return dialog != nullptr ? dialog->GetComboLineCtrl(id) : nullptr;
    }
    // What the user chooses or types on a line.
    void Choose(long id, long value)
    {
        GUI::ComboLineCtrlC* line = Line(id);
        ASSERT_NE(nullptr, line) << id;
        ASSERT_TRUE(line->GetComboBoxCtrl()->SetSelectedId(value)) << id;
        line->SetChangedByUser(true);
        // as a choice on the line tells
        line->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, static_cast<unsigned long>(id));
    }
    void Enter(long id, double value)
    {
        GUI::ComboLineCtrlC* line = Line(id);
        ASSERT_NE(nullptr, line) << id;
        line->GetValueInputCtrl()->SetValueStd(value);
        line->SetChangedByUser(true);
    }
    double Value(long id) const { return Line(id) != nullptr ? Line(id)->GetValueInputCtrl()->GetValueStd() : -1; }
    void Activate(SetoutMethodI* method)
    {
        ASSERT_TRUE(m_config->Methods().Add(method));
        ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(method->GetSetoutType()));
    }

    LastUsedTasksControllerC* m_tasks = nullptr;
};

using StartLine = ObjectWizardStartDialogC;
using DefineLine = ObjectWizardDefineDialogC;

// The pages F1 walks through from the start page, by set-out type and
// the start page's choices, on a road job of one layer.
TEST_F(TaskWizardTest, ThePagesByTypeAndShifts)
{
    const struct {
        long type;
        long centreline, shiftHoriz, shiftVert;
        std::vector<long> pages; // the last is where F1 stops
    } cases[] = {
        {1, 1, 0, 0, {1, 6, 2016}},
        {1, 1, 2, 0, {1, 6, 8, 2016}},
        {1, 1, 1, 3, {1, 6, 8, 9, 2016}},
        {1, 1, 0, 5, {1, 6, 9, 2016}},
        {1, 0, 0, 0, {1, 2, 4, 6, 2016}},
        {4, 0, 0, 0, {1, 6, 2016}},
        {5, 0, 0, 0, {1, 2}},
    };
    Activate(new StakeManualSlopeSetoutMethodC());
    ASSERT_TRUE(m_config->Methods().Add(new StakeCrownSetoutMethodC()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type * 1000 + c.centreline * 100 + c.shiftHoriz * 10 + c.shiftVert);
        ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(c.type));
        StartWizard();
        ASSERT_EQ(1, Shown());
        if (c.type == 1) {
            Choose(StartLine::L_TYPE, c.centreline);
        }
        if (c.shiftHoriz != 0) {
            Choose(StartLine::L_SHIFT_HORIZ, c.shiftHoriz);
        }
        if (c.shiftVert != 0) {
            Choose(StartLine::L_SHIFT_VERT, c.shiftVert);
        }
        std::vector<long> walked{Shown()};
        for (std::size_t step = 1; step < c.pages.size(); ++step) {
            Press({GUI::KEY_F1});
            walked.push_back(Shown());
        }
        EXPECT_EQ(c.pages, walked);
        if (c.pages.back() == 2016) {
            EXPECT_TRUE(m_wizard->IsFinished()) << "the task was stored";
            EXPECT_NE(0u, m_wizard->GetTaskId());
        }
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// The view page cuts the chosen layer at the plot chainage and asks for
// enough lines: a slope needs two, a crown three (message 390).
TEST_F(TaskWizardTest, TheViewPageWantsEnoughCutLines)
{
    Begin();
    AddLayerFeature(u"NARROW", {2});
    AddLayerFeature(u"PAIR", {1, 2});
    Commit();
    Activate(new StakeSlopeSetoutMethodC());
    ASSERT_TRUE(m_config->Methods().Add(new StakeCrownSetoutMethodC()));
    const struct {
        long type;
        long layer;
        bool passes;
    } cases[] = {{2, 1, false}, {2, 2, true}, {5, 2, false}, {5, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type * 10 + c.layer);
        ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(c.type));
        StartWizard();
        Press({GUI::KEY_F1});
        ASSERT_EQ(2, Shown());
        std::string names;
        for (unsigned short i = 0; i < m_wizard->GetLayerCount(); ++i) {
            StringC name;
            (void)m_wizard->GetLayerName(name, i);
            names += ScreenTest::Utf8(name.c_str()) + " ";
        }
        ASSERT_EQ("ROAD NARROW PAIR ", names);
        Choose(ObjectWizardViewDialogC::L_LAYER, c.layer);
        Enter(ObjectWizardViewDialogC::L_CHAINAGE, 50);
        ABL::MessageAnswersC::Clear();
        ABL::MessageAnswersC::Push(2);
        Press({GUI::KEY_F1});
        long answer = 0;
        EXPECT_EQ(c.passes, ABL::MessageAnswersC::Take(answer)) << "390 shown when too few lines are cut";
        EXPECT_EQ(c.passes ? 3 : 2, Shown());
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// A layer with a line of plan geometry alone still gives a cross-section,
// with a warning that some lines have no heights (389).
TEST_F(TaskWizardTest, TheViewPageWarnsOfALineWithoutHeights)
{
    Begin();
    const unsigned long layer = AddLayerFeature(u"FLAT", {1, 2});
    GMP::Polyline3DC plan;
    ASSERT_EQ(0, plan.AddSegment(GMP::LineC(At(0, 5), At(LENGTH, 5))));
    const unsigned long kerb = AddPolyline(u"KERB", plan);
    AddStationing(m_ids[2], kerb, 0, 0, 0, LENGTH);
    ODM::DbFeatureRelationC* relation = ODM::DbFeatureRelationC::CreateFeatureRelation(m_database.get());
    relation->SetParentFeature(FeatureRef(layer));
    relation->SetChildFeature(FeatureRef(kerb));
    relation->SetChildSequenceNumber(6);
    Commit();
    Activate(new StakeSlopeSetoutMethodC());
    for (const bool flat : {false, true}) {
        SCOPED_TRACE(flat);
        StartWizard();
        Press({GUI::KEY_F1});
        ASSERT_EQ(2, Shown());
        Choose(ObjectWizardViewDialogC::L_LAYER, flat ? 1 : 0);
        Enter(ObjectWizardViewDialogC::L_CHAINAGE, 50);
        ABL::MessageAnswersC::Clear();
        ABL::MessageAnswersC::Push(2);
        Press({GUI::KEY_F1});
        long answer = 0;
        EXPECT_EQ(!flat, ABL::MessageAnswersC::Take(answer)) << "389 shown for the layer with the plan line";
        EXPECT_EQ(3, Shown()) << "a warning only";
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// The map page steps through the layer's stringlines in their order,
// around at both ends, starting on the centreline each time it is shown.
TEST_F(TaskWizardTest, TheMapPageStepsThroughTheStringlines)
{
    StartWizard();
    Press({GUI::KEY_F1, GUI::KEY_F1});
    ASSERT_EQ(4, Shown());
    auto* map = dynamic_cast<ObjectWizardMapControllerC*>(Deepest());
    const auto chosen = [&] { return ScreenTest::Utf8(m_wizard->GetMiddleStringline()->GetStringlineName().c_str()); };
    ASSERT_NE(nullptr, m_wizard->GetMiddleStringline());
    EXPECT_EQ("CL", chosen());
    const std::vector<std::string> forwards = {"RE", "RT", "LT", "LE", "CL"};
    for (const std::string& name : forwards) {
        map->OnMapF3Pressed();
        EXPECT_EQ(name, chosen());
    }
    map->OnMapF2Pressed();
    EXPECT_EQ("LE", chosen());
    Press({GUI::KEY_F1});
    ASSERT_EQ(6, Shown());
    Press({GUI::KEY_F6});
    ASSERT_EQ(4, Shown());
    EXPECT_EQ("CL", chosen()) << "shown again: the centreline";
    map->OnMapF6Pressed();
    EXPECT_EQ(2, Shown());
}

// SHIFT F4 centres the map on the middle of the chosen line, wherever the
// map was before.
TEST_F(TaskWizardTest, ShiftF4CentresTheMapOnTheChosenLine)
{
    StartWizard();
    Press({GUI::KEY_F1, GUI::KEY_F1});
    ASSERT_EQ(4, Shown());
    auto* map = dynamic_cast<ObjectWizardMapControllerC*>(Deepest());
    Press({GUI::KEY_SHIFT});
    EXPECT_EQ((std::array<std::u16string, 6>{u"", u"", u"", u"CENTRE", u"", u""}), GUI::DesktopC::Instance()->GetScreenText().keys)
        << "the map's own shifted keys hidden";
    Press({GUI::KEY_SHIFT});
    Press({GUI::KEY_F3});
    ASSERT_EQ("RE", ScreenTest::Utf8(m_wizard->GetMiddleStringline()->GetStringlineName().c_str()));
    const GUI::MapExtentT before = map->GetMapDialog()->GetMapView()->GetFilterExtent();
    Press({GUI::KEY_SHIFT, GUI::KEY_F4});
    const GUI::MapExtentT after = map->GetMapDialog()->GetMapView()->GetFilterExtent();
    // The right edge's middle: 100 m along the road, 3.5 m to the right.
    const GMP::Point3DC middle = At(LENGTH / 2, 3.5);
    EXPECT_GT(std::hypot((before.minX + before.maxX) / 2 - middle.GetX(), (before.minY + before.maxY) / 2 - middle.GetY()), 1.0)
        << "the map was centred elsewhere";
    EXPECT_NEAR(middle.GetX(), (after.minX + after.maxX) / 2, 1e-6);
    EXPECT_NEAR(middle.GetY(), (after.minY + after.maxY) / 2, 1e-6);
    EXPECT_NEAR(before.maxX - before.minX, after.maxX - after.minX, 1e-6) << "the scale kept";
}

// An individual stringline task has the map variant: the stringline list
// (SHIFT F5) makes the chosen line the layer's centreline and moves the
// plot chainage to its begin, with the marker; SHIFT F2 steps the plot
// chainage by the plot step and the marker follows on the chosen line.
TEST_F(TaskWizardTest, TheIndividualStringlineMapChoosesFromTheListAndStepsTheMarker)
{
    Activate(new StakeIndivStringlineSetoutMethodC());
    StartWizard();
    Press({GUI::KEY_F1});
    ASSERT_EQ(2, Shown());
    Enter(ObjectWizardViewDialogC::L_CHAINAGE, 50);
    Press({GUI::KEY_F1});
    auto* map = dynamic_cast<ObjectWizardStringlineMapControllerC*>(Deepest());
    ASSERT_NE(nullptr, map) << GUI::DesktopC::Instance()->GetScreenText().Dump();
    const auto chosen = [&] { return ScreenTest::Utf8(m_wizard->GetMiddleStringline()->GetStringlineName().c_str()); };
    EXPECT_EQ("CL", chosen());
    const auto marker = [&] {
        const GUI::MapViewC* view = map->GetMapDialog()->GetMapView();
        GUI::LayerC* markers = view->GetLayer(view->GetLayerCount() - 1);
        auto* layer = dynamic_cast<ABL::GraphicsLayerC*>(markers);
        auto element = layer != nullptr && layer->GetElementCount() == 1 ? layer->GetElement(0) : nullptr;
        auto* point = element ? dynamic_cast<GMP::Point3DC*>(element->GetGeometry().Get()) : nullptr;
        return point != nullptr ? *point : GMP::Point3DC();
    };
    const auto off = [](const GMP::Point3DC& a, const GMP::Point3DC& b) { return std::hypot(a.GetX() - b.GetX(), a.GetY() - b.GetY()); };
    EXPECT_NEAR(0, off(marker(), At(50, 0)), 1e-6) << "the marker at the plot chainage on the centreline";

    Press({GUI::KEY_SHIFT, GUI::KEY_F5});
    ASSERT_NE(nullptr, dynamic_cast<ObjectWizardListControllerC*>(Deepest()));
    std::vector<std::string> rows;
    for (const std::string& row : ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().lines)) {
        if (!row.empty()) {
            rows.push_back(row);
        }
    }
    ASSERT_EQ(6u, rows.size()) << GUI::DesktopC::Instance()->GetScreenText().Dump();
    EXPECT_NE(std::string::npos, rows[3].find("3")) << rows[3];
    EXPECT_NE(std::string::npos, rows[3].find("CL")) << rows[3];
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_F1});
    ASSERT_EQ(map, Deepest());
    EXPECT_EQ("RE", chosen());
    EXPECT_EQ(m_ids[3], m_wizard->GetSelectedLayer()->GetCenterlineId()) << "the layer's centreline too";
    EXPECT_DOUBLE_EQ(0, m_wizard->GetPlotChainage()->GetChainage().GetDbl()) << "the begin of its stationing";
    EXPECT_NEAR(0, off(marker(), At(0, 3.5)), 1e-6);

    const double step = m_wizard->GetPlotStep();
    ASSERT_GT(step, 0);
    Press({GUI::KEY_SHIFT, GUI::KEY_F2});
    EXPECT_DOUBLE_EQ(step, m_wizard->GetPlotChainage()->GetChainage().GetDbl());
    EXPECT_NEAR(0, off(marker(), At(step, 3.5)), 1e-6) << "the marker on the right edge";
    EXPECT_FALSE(m_wizard->GetMiddleStringline()->IsLayerStationingUsed());
}

// F6 walks back keeping the entries; the start page, activated again,
// clears the whole wizard.
TEST_F(TaskWizardTest, BackKeepsTheEntriesAndTheStartPageResets)
{
    StartWizard();
    Choose(StartLine::L_TYPE, 1);
    Choose(StartLine::L_SHIFT_HORIZ, 1);
    Press({GUI::KEY_F1});
    ASSERT_EQ(6, Shown());
    ASSERT_NE(nullptr, m_wizard->GetMiddleStringline()) << "one layer: its centreline is the task's line";
    EXPECT_EQ(m_ids[2], m_wizard->GetMiddleStringline()->GetUniqueId());
    Choose(DefineLine::L_USE_LIMITS, 1);
    Enter(DefineLine::L_MIN, 20);
    Enter(DefineLine::L_MAX, 150);
    Press({GUI::KEY_F1});
    ASSERT_EQ(8, Shown());
    Press({GUI::KEY_F6});
    ASSERT_EQ(6, Shown());
    EXPECT_TRUE(m_wizard->IsMinMaxUsed());
    EXPECT_DOUBLE_EQ(20, Value(DefineLine::L_MIN)) << "the task's limits, not the layer's range";
    EXPECT_DOUBLE_EQ(150, Value(DefineLine::L_MAX));
    Press({GUI::KEY_F6});
    ASSERT_EQ(1, Shown());
    EXPECT_EQ(0, m_wizard->GetShiftHoriz()) << "the start page reset the wizard";
    EXPECT_EQ(0, m_wizard->GetLayerCount());
    EXPECT_FALSE(Page()->GetFunctionKey(GUI::FK_F6)->IsDefined()) << "no F6 on the start page";
}

TEST_F(TaskWizardTest, LimitsMustRunForwardsAndTheRangeKeyFillsThem)
{
    StartWizard();
    Choose(StartLine::L_TYPE, 1);
    Press({GUI::KEY_F1});
    ASSERT_EQ(6, Shown());
    Choose(DefineLine::L_USE_LIMITS, 1);
    Enter(DefineLine::L_MIN, 80);
    Enter(DefineLine::L_MAX, 80);
    ABL::MessageAnswersC::Clear();
    ABL::MessageAnswersC::Push(2);
    Press({GUI::KEY_F1});
    long answer = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(answer)) << "273 shown";
    EXPECT_EQ(6, Shown()) << "equal limits in one scope";

    Press({GUI::KEY_F5});
    EXPECT_DOUBLE_EQ(0, Value(DefineLine::L_MIN));
    EXPECT_DOUBLE_EQ(LENGTH, Value(DefineLine::L_MAX));
    Press({GUI::KEY_F1});
    EXPECT_EQ(2016, Shown());
    EXPECT_DOUBLE_EQ(LENGTH, m_wizard->GetChainageMax()->GetChainage().GetDbl()) << "F5 counts as the user's";
}

// A shift's chainages run forwards (549), the page staying otherwise.
TEST_F(TaskWizardTest, ShiftChainagesMustRunForwards)
{
    const struct {
        double begin, end;
        bool passes;
    } cases[] = {{120, 120, false}, {120, 40, false}, {40, 120, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.begin * 1000 + c.end);
        StartWizard();
        Choose(StartLine::L_TYPE, 1);
        Choose(StartLine::L_SHIFT_HORIZ, 1);
        Press({GUI::KEY_F1, GUI::KEY_F1});
        ASSERT_EQ(8, Shown());
        Enter(ObjectWizardShiftDialogC::L_BEGIN, c.begin);
        Enter(ObjectWizardShiftDialogC::L_END, c.end);
        ABL::MessageAnswersC::Clear();
        ABL::MessageAnswersC::Push(2);
        Press({GUI::KEY_F1});
        long answer = 0;
        if (!c.passes) {
            EXPECT_FALSE(ABL::MessageAnswersC::Take(answer)) << "549 shown";
        }
        EXPECT_EQ(c.passes ? 2016 : 8, Shown());
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

// With station equations a chainage can lie in two scopes: the scope list
// asks which, and limits in two scopes run forwards by scope first, so a
// smaller end chainage in a later scope passes and the reverse is refused.
TEST_F(TaskWizardTest, LimitsInTwoScopesAreChosenFromTheScopeListAndOrderedByScope)
{
    // At distance 80 the chainage goes on at 120; at chainage 150
    // (distance 110) it goes back to 140: 145 and 142 lie in scopes 1 and 2.
    Begin();
    AddEquation(m_ids[2], 1, 80, 120);
    AddEquation(m_ids[2], 2, 150, 140);
    Commit();
    // The scope list writes its chainages in the project's format.
    ASSERT_TRUE(ModelManagerC::Instance()->AddModel(new ProjectConfigModelC(), MODEL_PROJECT_CONFIG));
    const struct {
        bool minInFirst;
        bool passes;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minInFirst);
        StartWizard();
        Choose(StartLine::L_TYPE, 1);
        Press({GUI::KEY_F1});
        ASSERT_EQ(6, Shown());
        Choose(DefineLine::L_USE_LIMITS, 1);
        Enter(DefineLine::L_MIN, 145);
        Enter(DefineLine::L_MAX, 142);
        // Each F1 asks about a chainage in two scopes: while it has none of
        // them, that it must be chosen (84); once chosen, whether to keep
        // it (79, F1 keeps).
        ABL::MessageAnswersC::Clear();
        ABL::MessageAnswersC::Push(0);
        Press({GUI::KEY_F1});
        ASSERT_NE(nullptr, dynamic_cast<SelectScopeControllerC*>(Deepest())) << "the scope list for the start";
        ABL::MessageAnswersC::Push(0);
        ABL::MessageAnswersC::Push(0);
        Press(c.minInFirst ? std::initializer_list<uint16_t>{GUI::KEY_F1}
                           : std::initializer_list<uint16_t>{GUI::KEY_CURSOR_DOWN, GUI::KEY_F1});
        ASSERT_NE(nullptr, dynamic_cast<SelectScopeControllerC*>(Deepest())) << "and for the end";
        ABL::MessageAnswersC::Push(0);
        ABL::MessageAnswersC::Push(0);
        ABL::MessageAnswersC::Push(2);
        Press(c.minInFirst ? std::initializer_list<uint16_t>{GUI::KEY_CURSOR_DOWN, GUI::KEY_F1}
                           : std::initializer_list<uint16_t>{GUI::KEY_F1});
        if (!c.passes) {
            long answer = 0;
            EXPECT_FALSE(ABL::MessageAnswersC::Take(answer)) << "273 shown";
        }
        ASSERT_EQ(c.passes ? 2016 : 6, Shown());
        EXPECT_EQ(c.minInFirst ? 1 : 2, m_wizard->GetChainageMin()->GetScopeId());
        EXPECT_EQ(c.minInFirst ? 2 : 1, m_wizard->GetChainageMax()->GetScopeId());
        EXPECT_DOUBLE_EQ(145, m_wizard->GetChainageMin()->GetChainage().GetDbl());
        EXPECT_DOUBLE_EQ(142, m_wizard->GetChainageMax()->GetChainage().GetDbl());
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
    }
}

TEST_F(TaskWizardTest, AConstantShiftEndsAsItBegins)
{
    StartWizard();
    Choose(StartLine::L_TYPE, 1);
    Choose(StartLine::L_SHIFT_HORIZ, 2);
    Press({GUI::KEY_F1, GUI::KEY_F1});
    ASSERT_EQ(8, Shown());
    ASSERT_NE(nullptr, Line(ObjectWizardShiftDialogC::L_SHIFT_END));
    EXPECT_TRUE(Line(ObjectWizardShiftDialogC::L_SHIFT_END)->IsInvisible());
    m_wizard->SetShiftEndHoriz(9.0);
    Enter(ObjectWizardShiftDialogC::L_SHIFT_BEGIN, 0.4);
    Enter(ObjectWizardShiftDialogC::L_END, 120);
    Press({GUI::KEY_F1});
    EXPECT_EQ(2016, Shown());
    EXPECT_DOUBLE_EQ(0.4, m_wizard->GetShiftEndHoriz());
    EXPECT_DOUBLE_EQ(120, m_wizard->GetChainageEndHoriz()->GetChainage().GetDbl());
}

TEST_F(TaskWizardTest, TheSlopePageKeepsCutAndFill)
{
    m_roadConfig->SetSlopeMethod(2);
    auto* page = new ObjectWizardSetoutSlopeControllerC();
    auto* app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(page));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    auto* dialog = dynamic_cast<ObjectWizardSlopeDialogC*>(page->GetPageDialog());
    ASSERT_NE(nullptr, dialog);
    const auto enter = [&](long id, double value) {
        GUI::ComboLineCtrlC* line = dialog->GetComboLineCtrl(id);
        ASSERT_NE(nullptr, line);
        line->GetValueInputCtrl()->SetValueStd(value);
        line->SetChangedByUser(true);
    };
    EXPECT_EQ(243, dialog->GetDrawCtrl(ObjectWizardSlopeDialogC::L_PICTURE)->GetBitmap()) << "cut";
    enter(ObjectWizardSlopeDialogC::L_BATTER, 1.5);
    GUI::ComboLineCtrlC* side = dialog->GetComboLineCtrl(ObjectWizardSlopeDialogC::L_CUT_FILL);
    ASSERT_TRUE(side->GetComboBoxCtrl()->SetSelectedId(ObjectWizardSlopeDialogC::FILL));
    side->GetSubject()->Notify(GUI::ComboLineCtrlC::EV_CHANGED, ObjectWizardSlopeDialogC::L_CUT_FILL);
    EXPECT_EQ(242, dialog->GetDrawCtrl(ObjectWizardSlopeDialogC::L_PICTURE)->GetBitmap()) << "fill";
    enter(ObjectWizardSlopeDialogC::L_BATTER, 2.5);
    EXPECT_FALSE(page->GetFunctionKey(GUI::FK_F6)->IsDefined()) << "no F6 outside the wizard";
    Press({GUI::KEY_F1});
    EXPECT_DOUBLE_EQ(1.5, m_wizard->GetRailOverBatterCut());
    EXPECT_DOUBLE_EQ(2.5, m_wizard->GetRailOverBatterFill());
}

// Without a project the wizard's end cannot store the task: it is told and
// the page stays.
TEST_F(TaskWizardTest, ATaskThatCannotBeStoredKeepsThePage)
{
    StartWizard();
    Choose(StartLine::L_TYPE, 1);
    Press({GUI::KEY_F1});
    ASSERT_EQ(6, Shown());
    CloseProject();
    ABL::MessageAnswersC::Clear();
    ABL::MessageAnswersC::Push(2);
    Press({GUI::KEY_F1});
    long answer = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(answer)) << "the failure was told";
    EXPECT_EQ(6, Shown());
    EXPECT_FALSE(m_wizard->IsFinished());
    OpenProject();
}

// The recently used tasks list the stored tasks newest first; F1 loads the
// chosen one. The project's last task (557 from the projects) opens its
// method's begin screen, the task loaded.
TEST_F(TaskWizardTest, TheRecentTasksAndTheProjectsLastTask)
{
    m_tasks = new LastUsedTasksControllerC();
    auto* app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(m_tasks));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    ABL::MessageAnswersC::Push(2);
    Press({GUI::KEY_F1});
    long answer = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(answer)) << "no task: 529";
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    for (const char16_t* name : {u"Older", u"Newer"}) {
        DefineTask(name);
        ASSERT_TRUE(m_wizard->StoreTask());
        m_mjd += 0.01;
    }
    m_tasks = new LastUsedTasksControllerC();
    app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(m_tasks));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    std::vector<std::string> lines;
    for (const std::string& line : ScreenTest::Utf8(GUI::DesktopC::Instance()->GetScreenText().lines)) {
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ("    Newer", lines[1]);
    EXPECT_EQ("    Older", lines[2]);
    m_wizard->Init(ObjectWizardModelC::STAGE_START);
    Press({GUI::KEY_ENTER}); // as F1, on the first line
    EXPECT_EQ(StringC(u"Newer"), m_wizard->GetTaskName()) << "loaded";
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    // A click released on a line acts as F1 as well; a list takes seven lines.
    m_tasks = new LastUsedTasksControllerC();
    app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(m_tasks));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    auto* list = dynamic_cast<LastUsedDlgC*>(m_tasks->GetDialog(LastUsedDlgC::ID_TASKS));
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2, list->GetLineCount());
    m_wizard->Init(ObjectWizardModelC::STAGE_START);
    EXPECT_TRUE(list->OnMouseClick(true, true, GUI::PointT{-5, -5})) << "a press beside the lines";
    EXPECT_TRUE(list->OnMouseClick(true, false, GUI::PointT{-5, -5})) << "nothing pressed: nothing runs";
    EXPECT_TRUE(m_wizard->GetTaskName().IsEmpty());
    // Down the screen until a press and release hits a line.
    int hit = -1;
    for (int y = 0; y < 240 && hit < 0; y += 2) {
        (void)list->OnMouseClick(true, true, GUI::PointT{40, y});
        if (!list->OnMouseClick(true, false, GUI::PointT{40, y})) {
            hit = y;
        }
    }
    EXPECT_GT(hit, 0) << "a line answers a click";
    EXPECT_EQ(StringC(u"Newer"), m_wizard->GetTaskName()) << "the click ran F1";
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(list->AddLine(StringC(u"more")));
    }
    EXPECT_FALSE(list->AddLine(StringC(u"eighth"))) << "at most seven lines";
    list->Fill({StringC(u"Newer"), StringC(u"Older")}, true);
    EXPECT_EQ(2, list->GetLineCount()) << "the surplus lines removed";
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();

    // The project's last task.
    GetRoadJobContext()->AttachDatabase(m_project.get());
    ASSERT_TRUE(GetRoadJobContext()->WriteLastUsed(ST_STAKE_STRINGLINE, APPL_ROADS));
    auto* roads = new RoadApplicationC();
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(roads));
    GUI::PresentationLoopC::ProcessPending();
    m_wizard->Init(ObjectWizardModelC::STAGE_START);
    ASSERT_TRUE(roads->GetController(RoadApplicationBaseC::ID_LAST_USED_PROJECTS)->Close(557, false));
    GUI::PresentationLoopC::ProcessPending();
    EXPECT_EQ(RoadApplicationBaseC::ID_BEGIN, roads->GetActiveControllerID());
    EXPECT_EQ(StringC(u"Newer"), m_wizard->GetTaskName()) << "the task of the list's first place";
    EXPECT_EQ(1, m_wizard->GetLayerCount());
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GetRoadJobContext()->AttachDatabase(nullptr);
}

// The selection page on the straight road's cross section at 50 m: left
// toe (off the surface), left edge, centreline, right edge, right toe.
class SelectionPageTest : public TaskWizardTest {
protected:
    // Start and view page of the active type, the view on the cross
    // section at 50 m; F1 on to the selection page.
    void OpenSelection()
    {
        StartWizard();
        Press({GUI::KEY_F1});
        ASSERT_EQ(2, Shown());
        if (Line(ObjectWizardViewDialogC::L_VIEW)->GetCtrlState() == GUI::BaseCtrlC::CS_ReadWrite) {
            Choose(ObjectWizardViewDialogC::L_VIEW, ObjectWizardModelC::VIEW_CROSS_SECTION);
        }
        Enter(ObjectWizardViewDialogC::L_CHAINAGE, 50);
        Press({GUI::KEY_F1});
        ASSERT_EQ(3, Shown()) << Screen().Dump();
    }
    static GUI::ScreenTextT Screen() { return GUI::DesktopC::Instance()->GetScreenText(); }
    std::string Name(const StringlineC* line) const { return line != nullptr ? ScreenTest::Utf8(line->GetStringlineName().c_str()) : "-"; }
    // Left, middle and right line of the model.
    std::string Lines() const
    {
        return Name(m_wizard->GetLeftStringline()) + " " + Name(m_wizard->GetMiddleStringline()) + " " +
               Name(m_wizard->GetRightStringline());
    }
    bool KeyEnabled(GUI::FncKeys key) const
    {
        const FKDef* definition = Page()->GetPageDialog()->GetFunctionKey(key);
        return definition != nullptr && definition->IsEnabled();
    }
};

TEST_F(SelectionPageTest, TheCrownStartsOnTheCentrelineAndStepsAlongTheSurface)
{
    Activate(new StakeCrownSetoutMethodC());
    OpenSelection();
    EXPECT_EQ("LE CL RE", Lines());
    EXPECT_FALSE(KeyEnabled(GUI::FK_F2)) << "the left edge has no surface point before it";
    EXPECT_TRUE(KeyEnabled(GUI::FK_F3));
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Applications/Common/Roads/tests/data/crown-selection.bmp.gz"),
                                       "crown-selection");
    Press({GUI::KEY_F3});
    EXPECT_EQ("CL RE RT", Lines());
    EXPECT_FALSE(KeyEnabled(GUI::FK_F3)) << "the right toe ends the surface";
    Press({GUI::KEY_F3});
    EXPECT_EQ("CL RE RT", Lines()) << "no step beyond the surface";
    Press({GUI::KEY_F2});
    EXPECT_EQ("LE CL RE", Lines());
    Press({GUI::KEY_F2});
    EXPECT_EQ("LE CL RE", Lines());
    Press({GUI::KEY_F1});
    EXPECT_EQ(6, Shown()) << "the define page";
}

TEST_F(SelectionPageTest, ASlopePairStepsOverTheSurfaceAndAStringlineOffIt)
{
    Activate(new StakeSlopeSetoutMethodC());
    OpenSelection();
    EXPECT_EQ("CL - RE", Lines()) << "the centreline and the next surface point";
    Press({GUI::KEY_F2});
    EXPECT_EQ("LE - CL", Lines());
    EXPECT_FALSE(KeyEnabled(GUI::FK_F2));
    Press({GUI::KEY_F2});
    EXPECT_EQ("LE - CL", Lines()) << "the left toe is off the surface";
    Press({GUI::KEY_F3, GUI::KEY_F3});
    EXPECT_EQ("RE - RT", Lines());
    CrossPlotWizardDrawC* plot =
        dynamic_cast<ObjectWizardSelectDialogC*>(Page()->GetPageDialog())->GetDrawCtrl(ObjectWizardSelectDialogC::L_PLOT);
    ASSERT_NE(nullptr, plot);
    const double scale = plot->GetScale();
    Press({GUI::KEY_F4, GUI::KEY_F5});
    EXPECT_NEAR(scale, plot->GetScale(), 1e-12) << "1.5 times two thirds";

    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_TRUE(m_config->Methods().SetActiveSetoutMethod(ST_STAKE_STRINGLINE));
    OpenSelection();
    EXPECT_EQ("- CL -", Lines());
    Press({GUI::KEY_F2, GUI::KEY_F2});
    EXPECT_EQ("- LT -", Lines()) << "a stringline task steps onto points off the surface";
    EXPECT_FALSE(KeyEnabled(GUI::FK_F2));
}

} // namespace WymTaskWizardTests
