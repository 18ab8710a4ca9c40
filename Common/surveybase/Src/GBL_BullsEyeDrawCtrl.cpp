#include "GBL_BullsEyeDrawCtrl.h"

#include <cmath>

namespace GBL {

namespace {

// The rover bitmap's hot spot, from its top left corner.
constexpr int ROVER_SPOT_X = 5;
constexpr int ROVER_SPOT_Y = 23;

} // namespace

// Draw runs inside the toolkit's paint of the dialog, which holds the
// screen while it draws: no drawing bracket of its own is needed.
void BullsEyeDrawCtrlC::Draw()
{
    const bool valid = IsValid();
    const bool nearScale = GetScaleFactorType() == SFT_NEAR;
    ABL::BullsEyeDrawCtrlC::Draw();
    DrawBullsEye();
    if (m_orientation != OT_Arrow || nearScale) {
        DrawScale();
        DrawDesignPoint();
    }
    if (m_orientation != OT_Arrow && m_orientation != OT_OriLine && IsOriLineShown()) {
        DrawOriLine();
    }
    if (m_orientation != OT_Arrow && m_orientation != OT_OriArc && IsOriArcShown()) {
        DrawOriArc();
    }
    switch (m_orientation) {
    case OT_North:
        DrawNorthSymbol(true);
        break;
    case OT_Sun:
        if (valid) {
            DrawCompass();
        }
        DrawSunSymbol();
        break;
    case OT_OriPoint:
        if (valid) {
            DrawCompass();
        }
        DrawOriPointSymbol();
        break;
    case OT_OriLine:
        if (valid) {
            DrawCompass();
            DrawOriLine();
        }
        break;
    case OT_OriArc:
        if (valid) {
            DrawCompass();
            DrawOriArc();
        }
        break;
    case OT_Arrow:
        if (valid) {
            DrawCompass();
            if (!nearScale) {
                DrawBullsEyeDashes();
                DrawArrow();
                return;
            }
        }
        break;
    default:
        return;
    }
    if (valid) {
        DrawRover();
    }
}

void BullsEyeDrawCtrlC::DrawRover()
{
    double x = GetPointDistX(), y = GetPointDistY();
    if (GetScaleFactorType() == SFT_DIRECTION_ONLY) {
        // A rover on the design point has no direction: it stays there.
        const double distance = std::hypot(x, y);
        if (distance > 0.0) {
            x = x * DIRECTION_ONLY_DISTANCE / distance;
            y = y * DIRECTION_ONLY_DISTANCE / distance;
        }
    }
    int atX = GetCenterX(), atY = GetCenterY();
    if (IsValid()) {
        const double length = GetScaleLength(), factor = GetScaleFactor();
        const int right = static_cast<int>(std::trunc(length * x / factor));
        const int up = static_cast<int>(std::trunc(length * y / factor));
        atX += IsReverse() ? -right : right;
        atY += IsReverse() ? up : -up;
    }
    Bitmap(atX - ROVER_SPOT_X, atY - ROVER_SPOT_Y, BMP_ROVER, false);
}

} // namespace GBL
