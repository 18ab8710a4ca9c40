// The GNSS bull's-eye on a headless screen: where the rover is drawn, what
// each orientation view shows, and the whole screen against a stored image.
#include "GBL_BullsEyeDrawCtrl.h"

#include "uikit/GUI_FrameBuffer.h"
#include "uikit/GUI_SubSystem.h"
#include "uikit/tests/GoldenScreen.h"
#include "uikit/tests/ScreenFixture.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace GblBullsEyeTests {

using GBL::BullsEyeDrawCtrlC;

// The drawing fills the lower 160 pixels of the body: its area starts at
// (0, 48) and its centre is (160, 80) within it.
constexpr int AREA_LEFT = 0;
constexpr int AREA_TOP = GUI::DesktopC::MESSAGE_TOP - 160;
constexpr int CENTRE_X = 160, CENTRE_Y = 80;
constexpr int SCALE_LENGTH = 50;

// A bull's-eye whose scale the test sets.
class FixedScaleBullsEyeC : public BullsEyeDrawCtrlC {
public:
    FixedScaleBullsEyeC()
    {
        SetSize({0, 0, 0, 160});
        SetScaleLength(SCALE_LENGTH);
    }
    void FixScale(double factor, long type) { SetScale(factor, type); }
};

class BullsEyeAppC : public GUI::ApplicationC {
public:
    explicit BullsEyeAppC(FixedScaleBullsEyeC* bullsEye) : m_bullsEye(bullsEye) {}
    void OnInitApplication() override
    {
        auto* controller = new GUI::ControllerC();
        controller->SetTitleStr(u"Stake");
        auto* page = new GUI::StandardDialogC();
        EXPECT_TRUE(page->AddMap(m_bullsEye));
        EXPECT_TRUE(controller->AddDialog(1, page, true));
        EXPECT_TRUE(controller->SetActiveDialog(1, false));
        EXPECT_TRUE(AddController(1, controller, false));
        EXPECT_TRUE(SetActiveController(1, false));
    }

private:
    FixedScaleBullsEyeC* m_bullsEye;
};

class BullsEyeTest : public ScreenTest::HeadlessScreen {
protected:
    void SetUp() override
    {
        HeadlessScreen::SetUp();
        ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(new BullsEyeAppC(bullsEye)));
    }
    // The screen's pixels once the drawing is painted again.
    std::vector<uint32_t> Painted()
    {
        GUI::DesktopC::Instance()->Invalidate();
        (void)Screen(); // paints what changed
        return GUI::SubSystemC::GetFrameBuffer().snapshot();
    }

    FixedScaleBullsEyeC* bullsEye = new FixedScaleBullsEyeC; // the page owns it
};

struct ChangedT {
    int count = 0;
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
};

ChangedT Changed(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after)
{
    ChangedT changed;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) {
            const int x = static_cast<int>(i % GUI::FrameBufferC::WIDTH), y = static_cast<int>(i / GUI::FrameBufferC::WIDTH);
            ++changed.count;
            changed.left = std::min(changed.left, x);
            changed.top = std::min(changed.top, y);
            changed.right = std::max(changed.right, x);
            changed.bottom = std::max(changed.bottom, y);
        }
    }
    return changed;
}

// The rover is the only piece a valid north view adds: what changes between
// the invalid and the valid drawing is the rover's 16x16 bitmap, its hot
// spot (5, 23) on the rover's pixel. Pixels by hand: scale length 50 px.
TEST_F(BullsEyeTest, TheRoverStandsWhereItsDistancesPutIt)
{
    const struct {
        const char* what;
        double x, y, factor;
        long type;
        bool reverse;
        int right, down; // from the centre, in pixels
    } rows[] = {
        {"3 m east at 10 m", 3.0, 0.0, 10.0, 0, false, 15, 0},
        {"reversed", 3.0, 0.0, 10.0, 0, true, -15, 0},
        {"4 m south", 0.0, -4.0, 10.0, 0, false, 0, 20},
        {"9.95 and 10.05 px truncated", 1.99, 2.01, 10.0, 0, false, 9, -10},
        {"truncated toward zero", -1.99, -2.01, 10.0, 0, false, -9, 10},
        {"reversed, truncated", -1.99, -2.01, 10.0, 0, true, 9, -10},
        {"direction only, far", 3000.0, 4000.0, 1000.0, 8, false, 15, -20},
        {"direction only, near", 3.0, 4.0, 1000.0, 8, false, 15, -20},
        {"direction only, on the point", 0.0, 0.0, 1000.0, 8, false, 0, 0},
    };
    bullsEye->SetOrientation(BullsEyeDrawCtrlC::OT_North);
    for (const auto& row : rows) {
        bullsEye->SetPointDistances(row.x, row.y);
        bullsEye->FixScale(row.factor, row.type);
        bullsEye->SetReverse(row.reverse);
        bullsEye->SetValid(false);
        const std::vector<uint32_t> without = Painted();
        bullsEye->SetValid(true);
        const ChangedT rover = Changed(without, Painted());
        const int left = AREA_LEFT + CENTRE_X + row.right - 5, top = AREA_TOP + CENTRE_Y + row.down - 23;
        EXPECT_GT(rover.count, 20) << row.what;
        EXPECT_GE(rover.left, left) << row.what;
        EXPECT_GE(rover.top, top) << row.what;
        EXPECT_LE(rover.right, left + 15) << row.what;
        EXPECT_LE(rover.bottom, top + 15) << row.what;
        // The bitmap's diagonals reach at least two opposite corners.
        EXPECT_TRUE((rover.left == left && rover.right == left + 15) || (rover.top == top && rover.bottom == top + 15))
            << row.what;
    }
}

bool ScaleShown()
{
    for (const std::u16string& line : GUI::DesktopC::Instance()->GetScreenText().lines) {
        if (line.find(u" m") != std::u16string::npos) {
            return true;
        }
    }
    return false;
}

TEST_F(BullsEyeTest, TheArrowViewFarAwayShowsDashesAndTheArrowInsteadOfScaleAndRover)
{
    bullsEye->SetOrientation(BullsEyeDrawCtrlC::OT_Arrow);
    bullsEye->SetArrowAngle(std::numbers::pi / 2.0); // east
    bullsEye->SetValid(true);
    bullsEye->SetPointDistances(3.0, 0.0);
    (void)Painted();
    EXPECT_TRUE(ScaleShown()) << "near: the scale, the design point and the rover";
    const uint32_t alongArrow = GUI::SubSystemC::GetFrameBuffer().getPixel(AREA_LEFT + CENTRE_X + 30, AREA_TOP + CENTRE_Y);
    EXPECT_EQ(alongArrow, GUI::FrameBufferC::WHITE) << "no arrow";

    bullsEye->SetPointDistances(3000.0, 0.0);
    ASSERT_EQ(bullsEye->GetScaleFactorType(), BullsEyeDrawCtrlC::SFT_DIRECTION_ONLY);
    const std::vector<uint32_t> far = Painted();
    EXPECT_FALSE(ScaleShown());
    EXPECT_EQ(far[(AREA_TOP + CENTRE_Y) * GUI::FrameBufferC::WIDTH + AREA_LEFT + CENTRE_X + 30], 0u) << "the arrow";
    bullsEye->SetValid(false);
    EXPECT_EQ(Changed(far, Painted()).count > 0, true) << "compass, dashes and arrow only while valid";
}

// The pixel at `right`, `down` from the centre of the drawing.
uint32_t At(const std::vector<uint32_t>& screen, int right, int down)
{
    return screen[(AREA_TOP + CENTRE_Y + down) * GUI::FrameBufferC::WIDTH + AREA_LEFT + CENTRE_X + right];
}

// Whether a pixel within one of `right`, `down` from the centre differs.
bool ChangedNear(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int right, int down)
{
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (At(before, right + dx, down + dy) != At(after, right + dx, down + dy)) {
                return true;
            }
        }
    }
    return false;
}

// The drawing is oriented: the sun or the orientation point, whose bearing
// is the orientation angle, stands straight up (down when reversed) whatever
// that bearing is, and the compass puts north at minus the orientation
// angle. Pixels by hand: scale length 50 px, the sun's middle 12 px inside
// the ring, the point's triangle tip 6 px inside it, compass ticks from 44
// to 53 px out.
TEST_F(BullsEyeTest, OrientationSymbolsStandInTheReferenceDirectionAndNorthAtMinusTheAngle)
{
    const double pi = std::numbers::pi;
    const struct {
        const char* what;
        BullsEyeDrawCtrlC::OrientationT orientation;
        double angle;
        bool reverse;
    } rows[] = {
        {"sun at 30 degrees", BullsEyeDrawCtrlC::OT_Sun, pi / 6.0, false},
        {"sun at 30 degrees, reversed", BullsEyeDrawCtrlC::OT_Sun, pi / 6.0, true},
        {"point at 200 degrees", BullsEyeDrawCtrlC::OT_OriPoint, 200.0 * pi / 180.0, false},
        {"point at 200 degrees, reversed", BullsEyeDrawCtrlC::OT_OriPoint, 200.0 * pi / 180.0, true},
        {"point at -70 degrees", BullsEyeDrawCtrlC::OT_OriPoint, -70.0 * pi / 180.0, false},
    };
    bullsEye->SetOriPointId(u"K1");
    bullsEye->SetPointDistances(0.0, 0.0);
    bullsEye->FixScale(10.0, BullsEyeDrawCtrlC::SFT_NEAR);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        bullsEye->SetOrientationAngle(row.angle);
        bullsEye->SetReverse(row.reverse);
        const int up = row.reverse ? -1 : 1; // screen sign of the reference direction
        // The symbol alone: the line view without a line draws none.
        bullsEye->SetValid(false);
        bullsEye->SetOrientation(BullsEyeDrawCtrlC::OT_OriLine);
        const std::vector<uint32_t> bare = Painted();
        bullsEye->SetOrientation(row.orientation);
        const std::vector<uint32_t> symbol = Painted();
        const ChangedT drawn = Changed(bare, symbol);
        ASSERT_GT(drawn.count, 8);
        if (row.orientation == BullsEyeDrawCtrlC::OT_Sun) {
            const int sunY = -up * 38; // 50 - 12 px along the reference direction
            EXPECT_EQ(drawn.left, AREA_LEFT + CENTRE_X - 6);
            EXPECT_EQ(drawn.right, AREA_LEFT + CENTRE_X + 6);
            EXPECT_EQ(drawn.top, AREA_TOP + CENTRE_Y + sunY - 6);
            EXPECT_EQ(drawn.bottom, AREA_TOP + CENTRE_Y + sunY + 6);
        } else {
            const int tipY = -up * 44; // 50 - 6 px along the reference direction
            EXPECT_EQ(drawn.left, AREA_LEFT + CENTRE_X - 3) << "the triangle's left corner; the id is to its right";
            EXPECT_EQ(At(symbol, -3, tipY + 3), 0u) << "its base";
            EXPECT_EQ(At(symbol, 3, tipY + 3), 0u);
            EXPECT_EQ(At(symbol, 0, tipY - 3), 0u) << "its tip";
        }
        // The compass comes with a valid drawing; its north tick points at
        // minus the orientation angle, not at plus it.
        bullsEye->SetValid(true);
        const std::vector<uint32_t> compass = Painted();
        const auto tick = [&](double direction) {
            const double shown = row.reverse ? direction + pi : direction;
            return ChangedNear(symbol, compass, static_cast<int>(std::lround(52.0 * std::sin(shown))),
                               -static_cast<int>(std::lround(52.0 * std::cos(shown))));
        };
        for (int quarter = 0; quarter < 4; ++quarter) {
            EXPECT_TRUE(tick(-row.angle + quarter * pi / 2.0)) << "tick " << quarter;
        }
        EXPECT_FALSE(tick(row.angle)) << "nothing at plus the angle";
    }
}

TEST_F(BullsEyeTest, OrientationPointViewLikeTheStoredImage)
{
    bullsEye->SetOrientation(BullsEyeDrawCtrlC::OT_OriPoint);
    bullsEye->SetOriPointId(u"P7");
    bullsEye->SetOrientationAngle(std::numbers::pi / 6.0);
    bullsEye->SetOriLine(1.0, std::numbers::pi / 3.0);
    bullsEye->ShowOriLine(true);
    bullsEye->SetPointDistances(2.0, -1.5);
    bullsEye->SetValid(true);
    (void)Painted();
    ScreenTest::ExpectScreenLikeGolden(TestSupport::sourcePath("Common/surveybase/tests/data/bullseye-oripoint.bmp.gz"),
                                       "bullseye-oripoint");
}

} // namespace GblBullsEyeTests
