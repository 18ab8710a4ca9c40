// The stake-out's map page: the difference texts in its corner (labels by
// sign, values without sign, the too-large and the no-value forms), the
// track of the current position with the arrow towards the design point,
// a pick that becomes the design point, and the page held against a stored
// image.
#include "StoReferenceLineStore.h"
#include "StoStakeScreen.h"

#include "STO_GPS_StakePageDialog.h"
#include "STO_MapViewController.h"

#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "appframe/ABL_DataManagementPointCtrl.h"
#include "appframe/ABL_MapDialog.h"
#include "appframe/ABL_Selection.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_Symbol.h"
#include "uikit/tests/GoldenScreen.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace StoMapViewTests {

namespace SG = STO::GPS;
using STO::MapViewControllerC;
using STO::ValueC;

// The value part of a difference text, for every form it takes.
TEST(StakeMapTextTest, DifferenceValues)
{
    struct CaseT {
        ValueC value;
        const char* shown;
    };
    const CaseT cases[] = {
        {ValueC(), ":     -----"},
        {ValueC::Of(-0.004), ":     0.004"},
        {ValueC::Of(12.3456), ":    12.346"},
        {ValueC::Of(999999.4), ":999999.400"},
        {ValueC::Of(999999.5), ":XXXXXX.XXX"},
        {ValueC::Of(-1234567.0), ":XXXXXX.XXX"},
    };
    for (const CaseT& c : cases) {
        EXPECT_EQ(ScreenTest::Utf8(MapViewControllerC::DifferenceValueText(c.value).View()), c.shown);
    }
    EXPECT_EQ(ScreenTest::Utf8(MapViewControllerC::PaddedLabel(StringC(u"Cut")).View()), "Cut ");
    EXPECT_EQ(ScreenTest::Utf8(MapViewControllerC::PaddedLabel(StringC(u"Delta height")).View()), "Delta height");
}

class StakeMapTest : public STO::TEST::StakeScreenFixture {
protected:
    void Open(const std::vector<STO::TEST::StakeDesignT>& points)
    {
        ASSERT_NO_FATAL_FAILURE(MakeJob(points));
        m_controller = OpenStakeout();
        ASSERT_NE(m_controller, nullptr);
        Config()->SetStakeMode(SG::MODE_POLAR);
        Config()->SetOrientation(SG::ORI_NORTH);
        GUI::PresentationLoopC::ProcessPending();
        ASSERT_TRUE(m_controller->SetDlgPageActive(STO::StakeoutControllerC::PAGE_MAP));
        GUI::PresentationLoopC::ProcessPending();
    }
    SG::ConfigModelC* Config() { return m_controller->GetModel()->GetConfigModel(); }
    std::string Text(long element)
    {
        auto graphics = m_controller->GetMapDialog()->GetStaticGraphicsLayer();
        auto* symbol = dynamic_cast<GUI::TextSymbolC*>(graphics->GetElement(element)->GetSymbol().Get());
        return symbol != nullptr ? ScreenTest::Utf8(symbol->GetText().View()) : "(none)";
    }

    SG::StakeoutControllerC* m_controller = nullptr;
};

// The height text says "Cut" or "Delta height" by the sign; an invalid
// height keeps the label it had. The distance text follows the 2D
// difference.
TEST_F(StakeMapTest, DifferenceTextsFollowTheResults)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 6.0, 8.0, 1.0}}));
    EXPECT_EQ(Text(MapViewControllerC::ELEMENT_HEIGHT), "Cut :     -----");
    EXPECT_EQ(Text(MapViewControllerC::ELEMENT_DISTANCE), "Delta distance:     -----");
    StandAt(*m_controller, 0.0, 0.0, 0.0);
    const SG::StakeoutModelC& model = *m_controller->GetModel();
    ASSERT_TRUE(model.GetDeltaHt().IsValid());
    EXPECT_EQ(Text(MapViewControllerC::ELEMENT_HEIGHT),
              "Delta height" + ScreenTest::Utf8(MapViewControllerC::DifferenceValueText(model.GetDeltaHt()).View()));
    EXPECT_EQ(Text(MapViewControllerC::ELEMENT_DISTANCE),
              "Delta distance" + ScreenTest::Utf8(MapViewControllerC::DifferenceValueText(model.GetDelta2D()).View()));
    StandAt(*m_controller, 0.0, 0.0, 1.5);
    EXPECT_EQ(Text(MapViewControllerC::ELEMENT_HEIGHT), "Cut :     0.500") << "the design point lies 0.5 m lower";

    // A design point without height: the label stays, the value goes.
    m_controller->GetModel()->SetDeltaHt(ValueC());
    m_controller->RefreshTrackPos();
    EXPECT_EQ(Text(MapViewControllerC::ELEMENT_HEIGHT), "Cut :     -----");
}

// The current position and the arrow a third of the way to the design
// point are on the track layer; the map page as stored.
TEST_F(StakeMapTest, TrackAndMapLikeTheStoredImage)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 6.0, 8.0, 1.0}, {u"D2", -10.0, -4.0, 0.0}}));
    StandAt(*m_controller, 0.0, 0.0, 0.0);
    auto track = m_controller->GetMapDialog()->GetTrackLayer();
    EXPECT_EQ(track->RemoveTrackingObject(STO::TO_DIRECTION_ARROW), 0) << "the arrow was there";
    StandAt(*m_controller, 0.0, 0.0, 0.0);
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Applications/Common/Stakeout/tests/data/stake-map.bmp.gz"),
                                       "stake-map");
}

// The screen's pixels as drawn now.
std::vector<uint32_t> stakeMapPixels()
{
    GUI::PresentationLoopC::ProcessPending();
    GUI::DesktopC::Instance()->RepaintIfChanged();
    const GUI::CanvasC& canvas = GUI::DesktopC::Instance()->GetCanvas();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < GUI::CanvasC::HEIGHT; ++y) {
        for (int x = 0; x < GUI::CanvasC::WIDTH; ++x) {
            pixels.push_back(canvas.GetPixel(x, y));
        }
    }
    return pixels;
}

// Without a position the target leaves the map (the map keeps its
// scale); it comes back with the next position.
TEST_F(StakeMapTest, TheTrackHidesWhileThereIsNoPosition)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 6.0, 8.0, 1.0}}));
    StandAt(*m_controller, 0.0, 0.0, 0.0);
    const auto track = m_controller->GetMapDialog()->GetTrackLayer();
    const auto shown = [&] {
        std::vector<bool> visible;
        for (const long id : {STO::TO_CURRENT_POSITION, STO::TO_DIRECTION_ARROW}) {
            visible.push_back(track->IsTrackingObjectVisible(id));
        }
        return visible;
    };
    ASSERT_EQ(shown(), std::vector<bool>(2, true)) << "the target and the arrow are tracked";
    const std::vector<uint32_t> tracked = stakeMapPixels();
    m_controller->OnPosStateChanged(false);
    EXPECT_EQ(shown(), std::vector<bool>(2, false)) << "hidden at once";
    const std::vector<uint32_t> hidden = stakeMapPixels();
    StandAt(*m_controller, 0.0, 0.0, 0.0);
    EXPECT_EQ(shown(), std::vector<bool>(2, false)) << "still hidden while the position is not valid";
    EXPECT_EQ(stakeMapPixels(), hidden);
    m_controller->OnPosStateChanged(true);
    StandAt(*m_controller, 0.0, 0.0, 0.0);
    EXPECT_EQ(shown(), std::vector<bool>(2, true));
    EXPECT_EQ(stakeMapPixels(), tracked);
}

// A point picked on the map becomes the design point and the stake page's
// list chooses it; only the newest pick stays selected.
TEST_F(StakeMapTest, APickBecomesTheDesignPoint)
{
    ASSERT_NO_FATAL_FAILURE(Open({{u"D1", 6.0, 8.0, 1.0}, {u"D2", -10.0, -4.0, 0.0}, {u"D3", 3.0, -9.0, 0.0}}));
    EXPECT_EQ(ScreenTest::Utf8(m_controller->GetModel()->GetStakePtId().View()), "D1");
    // The cross steps over the points in drawing order; ENTER picks.
    for (int step = 0; step < 3; ++step) {
        Press({GUI::KEY_CURSOR_RIGHT, GUI::KEY_ENTER});
        ABL::SelectionC* selection = m_controller->GetSelection();
        ASSERT_NE(selection, nullptr);
        EXPECT_EQ(selection->GetCount(), 1) << "step " << step;
        const std::string picked = ScreenTest::Utf8(m_controller->GetModel()->GetStakePtId().View());
        EXPECT_EQ(ScreenTest::Utf8(m_controller->GetStakeDlgPage()->GetDmPointCtrl()->GetSelectedPointStr(false).View()),
                  picked);
    }
}

// A stake-out made without its stake dialog shows the map as its own
// screen, the job's design point and the difference texts on it.
TEST_F(StakeMapTest, WithoutTheStakeDialogTheControllerShowsItsMap)
{
    ASSERT_NO_FATAL_FAILURE(MakeJob({{u"D1", 6.0, 8.0, 1.0}}));
    m_controller = new SG::StakeoutControllerC(nullptr, nullptr, nullptr, false, false, false);
    ASSERT_NO_FATAL_FAILURE(OpenScreen(m_controller));
    EXPECT_EQ(m_controller->GetDialog(SG::StakeoutControllerC::STAKEOUT_DIALOG_ID), nullptr);
    ABL::MapDialogC* map = m_controller->GetMapDialog();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(m_controller->GetDialog(ABL::MapControllerC::c_mapDialogId), map);
    EXPECT_EQ(m_controller->GetActiveDialog(), map);
    EXPECT_TRUE(map->IsShown());
    // On the screen: the design point of the job and the difference texts.
    const std::string shown = Screen().Dump();
    EXPECT_NE(shown.find("D1"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Delta distance"), std::string::npos) << shown;
}

// Orientations 5 and 6 show their reference line on the map's graphics
// layer (green, one pixel, solid), read afresh when the line's name or the
// orientation changes; the line of the orientation left before goes, and
// other orientations show none.
TEST_F(StakeMapTest, TheOrientationLineIsDrawnOnTheMap)
{
    ASSERT_NO_FATAL_FAILURE(Open({}));
    ODM::DbDatabaseC* job = ABL::TEST::JobFixture::system().GetDataJobDatabase(false);
    ASSERT_NE(job, nullptr);
    const double at[3][2] = {{0.0, 0.0}, {40.0, 10.0}, {20.0, 60.0}}; // north, east
    unsigned long ids[3] = {};
    for (int i = 0; i < 3; ++i) {
        const char16_t id[] = {u'R', static_cast<char16_t>(u'1' + i), 0};
        ids[i] = ABL::TEST::storeMeasurement(job, id, STO::TEST::stakeWgs(at[i][0], at[i][1], 0.0), 1.0 + i);
    }
    ASSERT_NO_FATAL_FAILURE(STO::TEST::storeReferenceLine(job, u"L1", ids[0], ids[1]));
    ASSERT_NO_FATAL_FAILURE(STO::TEST::storeReferenceLine(job, u"L2", ids[1], ids[2]));
    const auto layer = m_controller->GetMapDialog()->GetGraphicsLayer();
    ASSERT_TRUE(layer);

    // The lines the layer shows, by the points they join ("R1-R2").
    const auto shown = [&] {
        std::vector<std::string> lines;
        for (long i = 0; i < layer->GetElementCount(); ++i) {
            const auto element = layer->GetElement(i);
            const auto* line = dynamic_cast<const GMP::LineC*>(element->GetGeometry().Get());
            const auto* symbol = dynamic_cast<const GUI::LineSymbolC*>(element->GetSymbol().Get());
            if (line == nullptr || symbol == nullptr) {
                lines.push_back("(not a line)");
                continue;
            }
            EXPECT_EQ(symbol->GetWidth(), 1);
            EXPECT_EQ(symbol->GetStyle(), 0);
            EXPECT_EQ(symbol->GetColor().ucColor, 15);
            std::string joins;
            for (const GMP::Point3DC* end : {line->GetFromPoint(), line->GetToPoint()}) {
                std::string name = "?";
                for (int p = 0; p < 3; ++p) {
                    const SDI::PositionC wgs = STO::TEST::stakeWgs(at[p][0], at[p][1], 0.0);
                    if (std::abs(end->GetX() - wgs.GetCoords().GetOrd2()) < 1e-11 &&
                        std::abs(end->GetY() - wgs.GetCoords().GetOrd1()) < 1e-11) {
                        name = "R" + std::to_string(p + 1);
                    }
                }
                joins += joins.empty() ? name : "-" + name;
            }
            lines.push_back(joins);
        }
        return lines;
    };
    using Lines = std::vector<std::string>;
    const struct {
        const char* what;
        std::function<void(SG::ConfigModelC&)> change;
        Lines lines;
    } steps[] = {
        {"orientation 5 to L1",
         [](SG::ConfigModelC& c) {
             c.SetOrientLineStake(StringC(u"L1"));
             c.SetOrientation(SG::ORI_LINE_STAKE);
         },
         Lines{"R1-R2"}},
        {"its line renamed to L2", [](SG::ConfigModelC& c) { c.SetOrientLineStake(StringC(u"L2")); }, Lines{"R2-R3"}},
        {"orientation 6 to L1",
         [](SG::ConfigModelC& c) {
             c.SetOrientLineStore(StringC(u"L1"));
             c.SetOrientation(SG::ORI_LINE_STORE);
         },
         Lines{"R1-R2"}},
        {"orientation 6 to a line the job lacks", [](SG::ConfigModelC& c) { c.SetOrientLineStore(StringC(u"NONE")); },
         Lines{}},
        {"back to L1", [](SG::ConfigModelC& c) { c.SetOrientLineStore(StringC(u"L1")); }, Lines{"R1-R2"}},
        {"orientation to a known point", [](SG::ConfigModelC& c) { c.SetOrientation(SG::ORI_KNOWN_POINT_STAKE); },
         Lines{}},
        {"orientation 5 again", [](SG::ConfigModelC& c) { c.SetOrientation(SG::ORI_LINE_STAKE); }, Lines{"R2-R3"}},
        {"north", [](SG::ConfigModelC& c) { c.SetOrientation(SG::ORI_NORTH); }, Lines{}},
    };
    EXPECT_EQ(shown(), Lines{}) << "north";
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(*Config());
        GUI::PresentationLoopC::ProcessPending();
        EXPECT_EQ(shown(), step.lines);
    }
}

} // namespace StoMapViewTests
