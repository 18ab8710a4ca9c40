// Map pages and drawings: layers and extents, map coordinates to pixels,
// a drawing below the lines of a standard dialog.
#include "ScreenFixture.h"

#include "uikit/GUI_DrawCtrl.h"
#include "uikit/GUI_MapDialog.h"
#include "uikit/GUI_Symbol.h"

namespace {

using namespace ScreenTest;

// A layer of named points.
class PointsLayer : public GUI::LayerC {
public:
    PointsLayer(long id, std::vector<std::pair<GUI::MapPointT, std::u16string>> points)
        : LayerC(id), m_points(std::move(points))
    {
    }
    GUI::MapExtentT GetExtent() const override
    {
        GUI::MapExtentT extent;
        for (const auto& [point, name] : m_points) {
            extent.Include(point);
        }
        return extent;
    }
    void Draw(GUI::MapDialogC& map) override
    {
        for (const auto& [point, name] : m_points) {
            map.Circle(point, 2, GUI::ColorT{0, 0, 0});
            map.Text(point, name, GUI::ColorT{0, 0, 0}, 4, -6);
        }
    }

private:
    std::vector<std::pair<GUI::MapPointT, std::u16string>> m_points;
};

using MapDraw = HeadlessScreen;

// Shows the map page alone in an application.
void show(GUI::MapDialogC* map)
{
    auto* app = new GUI::ApplicationC();
    EXPECT_TRUE(app->AddDialog(1, map, true));
    EXPECT_TRUE(app->SetActiveDialog(1, false));
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
}

TEST_F(MapDraw, TheMapShowsItsLayersFittedIntoThePage)
{
    auto* map = new GUI::MapDialogC();
    GUI::MapViewC* view = map->GetMapView();
    ASSERT_TRUE(view->AddLayer(new PointsLayer(1, {{{1000, 2000}, u"A"}, {{1100, 2050}, u"B"}})));
    auto* far = new PointsLayer(2, {{{9000, 9000}, u"far"}});
    far->IgnoreExtent(true);
    ASSERT_TRUE(view->AddLayer(far));
    EXPECT_FALSE(view->AddLayer(nullptr));
    EXPECT_EQ(view->GetLayerCount(), 2);
    EXPECT_EQ(view->GetLayer(1)->GetLayerId(), 2);

    const GUI::MapExtentT full = view->GetFullExtent();
    EXPECT_EQ(full.minX, 1000.0);
    EXPECT_EQ(full.maxY, 2050.0) << "the ignored layer stays out";

    show(map);
    const GUI::CanvasC& canvas = GUI::DesktopC::Instance()->GetCanvas();
    // 100 m by 50 m in a body of 318 by 189 pixels: the width decides.
    const GUI::PointT a = map->ToScreen({1000, 2000});
    const GUI::PointT b = map->ToScreen({1100, 2050});
    EXPECT_LT(a.x, b.x);
    EXPECT_GT(a.y, b.y) << "north is up";
    EXPECT_EQ(b.x - a.x, 310 - 0) << "fitted with a margin";
    EXPECT_EQ(canvas.GetPixel(a.x + 2, a.y), GUI::CanvasC::BLACK) << "the point's circle";
    EXPECT_EQ(Utf8(Screen().lines), std::vector<std::string>{" A"}) << "B's name runs off the edge, the far point is outside";

    map->Center({9000, 9000}, true);
    EXPECT_EQ(map->RedrawChanges(), 0);
    GUI::PresentationLoopC::ProcessPending();
    const std::vector<std::string> lines = Utf8(Screen().lines);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("far"), std::string::npos);
}

// A layer of one line.
class LineLayer : public GUI::LayerC {
public:
    LineLayer(GUI::MapPointT from, GUI::MapPointT to) : m_from(from), m_to(to) {}
    void Draw(GUI::MapDialogC& map) override { map.Line(m_from, m_to, GUI::ColorT{0, 0, 0}); }

private:
    GUI::MapPointT m_from, m_to;
};

// Zoomed far in, a line whose ends lie millions of pixels off the page is
// drawn where it crosses the page (and the painting ends): its ends are not
// turned into pixels that do not fit.
TEST_F(MapDraw, ALineFromFarOffIsDrawnWhereItCrossesThePage)
{
    auto* map = new GUI::MapDialogC();
    ASSERT_TRUE(map->GetMapView()->AddLayer(new LineLayer({-1e6, 0.0005}, {1e6, 0.0005})));
    map->GetMapView()->SetFilterExtent({-0.001, -0.001, 0.001, 0.001, true}, false);
    show(map);
    const GUI::CanvasC& canvas = GUI::DesktopC::Instance()->GetCanvas();
    const int y = map->ToScreen({0.0, 0.0005}).y;
    for (const int x : {2, 160, 317}) {
        EXPECT_EQ(canvas.GetPixel(x, y), GUI::CanvasC::BLACK) << x;
    }
    EXPECT_EQ(map->ToScreen({1e6, 0.0}).x, 319 + 1024) << "a far point is kept near the page";
}

// The view holds a count of its layers: a page that keeps one keeps it
// after the view is gone, and a layer joins a view once.
TEST_F(MapDraw, TheViewSharesItsLayers)
{
    GMP::RefCountPtrC<PointsLayer> kept = new PointsLayer(3, {});
    {
        GUI::MapViewC view;
        ASSERT_TRUE(view.AddLayer(kept.Get()));
        EXPECT_FALSE(view.AddLayer(kept.Get()));
        EXPECT_EQ(kept->GetRefCount(), 2);
    }
    EXPECT_EQ(kept->GetRefCount(), 1);
    EXPECT_EQ(kept->GetLayerId(), 3);
}

// A bull's eye: rings and a label, below the lines of a page.
class BullsEye : public GUI::DrawCtrlC {
public:
    void Draw() override
    {
        for (int radius : {10, 20, 30}) {
            Circle(160, 40, radius, GUI::ColorT{0, 0, 0});
        }
        Text(200, 60, u"0.12 m", 0, GUI::ColorT{0, 0, 0});
    }
};

TEST_F(MapDraw, ADrawingTakesTheBottomOfAStandardDialog)
{
    auto* page = new GUI::StandardDialogC();
    auto* line = new GUI::ComboLineCtrlC(GUI::ComboLineCtrlC::IC_String);
    line->GetTextCtrl()->SetTextStr(u"Point");
    EXPECT_TRUE(page->AddCtrl(line));
    auto* eye = new BullsEye();
    eye->SetSize({0, 0, 320, 90});
    eye->SetFrame(true);
    ASSERT_TRUE(page->AddMap(eye));
    auto* second = new BullsEye();
    EXPECT_FALSE(page->AddMap(second)) << "one drawing a page";
    delete second;
    auto* app = new GUI::ApplicationC();
    EXPECT_TRUE(app->AddDialog(1, page, true));
    EXPECT_TRUE(app->SetActiveDialog(1, false));
    EXPECT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    const std::vector<std::string> lines = Utf8(Screen().lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Point     :");
    EXPECT_NE(lines[1].find("0.12 m"), std::string::npos);
    const GUI::CanvasC& canvas = GUI::DesktopC::Instance()->GetCanvas();
    const int top = GUI::DesktopC::MESSAGE_TOP - 90;
    EXPECT_EQ(canvas.GetPixel(160 + 30, top + 40), GUI::CanvasC::BLACK) << "the outer ring";
    EXPECT_EQ(canvas.GetPixel(0, top + 10), GUI::CanvasC::BLACK) << "the frame";
}

TEST_F(MapDraw, SymbolsKeepTheirLook)
{
    GUI::LineSymbolC* line = new GUI::LineSymbolC();
    line->AddRef();
    line->SetWidth(1);
    line->SetColor(GUI::ColorT{0, 15, 1});
    line->SetStyle(GUI::LineSymbolC::LS_Pattern);
    line->SetLinePattern(0x33333333);
    GUI::ArrowDefC arrow;
    arrow.SetStyle(4);
    line->SetArrow(arrow, 2);
    EXPECT_EQ(line->GetArrow().GetStyle(), 4);
    EXPECT_EQ(line->GetArrowPosition(), 2);
    EXPECT_EQ(line->GetColor().Rgb(), 0xFFFFFFu);
    EXPECT_EQ((GUI::ColorT{3, 9, 0}.Rgb()), 0xFF0000u);
    EXPECT_EQ(line->Release(), 0);
}

} // namespace
