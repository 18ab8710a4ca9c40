/*
 * Turns distances in metres and angles in radians into pixels and draws the pieces of a round
 * navigation target with lines, circles and text. The setters only change stored values, which the
 * pieces read when they are drawn. A bearing first passes through Oriented, then AtMetres or
 * AtPixels applies the reverse view and places the point around the centre. The pieces need the
 * size of the drawing area, so they belong inside a derived Draw, after its Clear.
 */
#include "appframe/ABL_BullsEyeDrawCtrl.h"

#include "uikit/GUI_EditCtrl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ABL {

namespace {

const GUI::ColorT BLACK{};
// Must stay ascending, because SetPointDistances takes the first entry that fits.
constexpr double SCALE_LADDER[] = {0.5, 1.0, 2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0};
constexpr double DIRECTION_ONLY_FACTOR = 1000.0;
// Compass ticks reach 3 pixels beyond the ring, so a smaller margin could push them out of the
// drawing area.
constexpr int RING_MARGIN = 8;
constexpr int SYMBOL_SIZE = 6;
constexpr int ARC_STEPS = 24;
constexpr int DASHES = 16;

} // namespace

void BullsEyeDrawCtrlC::Draw()
{
    Clear();
}

void BullsEyeDrawCtrlC::SetPointDistances(double x, double y)
{
    m_x = x;
    m_y = y;
    // A distance equal to a step keeps that step: (3, 4) gives 5 and scale factor 5, while 5.01
    // gives 10. NaN fails each comparison and ends as direction only.
    const double distance = std::hypot(x, y);
    for (double factor : SCALE_LADDER) {
        if (distance <= factor) {
            SetScale(factor, SFT_NEAR);
            return;
        }
    }
    SetScale(DIRECTION_ONLY_FACTOR, SFT_DIRECTION_ONLY);
}

// AtMetres divides by the factor, so it must not be 0. The next SetPointDistances overwrites what
// is set here.
void BullsEyeDrawCtrlC::SetScale(double factor, long type)
{
    m_scaleFactor = factor;
    m_scaleFactorType = type;
}

void BullsEyeDrawCtrlC::SetOriLine(double offset, double angle)
{
    m_oriLineOffset = offset;
    m_oriLineAngle = angle;
}

void BullsEyeDrawCtrlC::SetOriArc(double offset, double angle, double radius)
{
    m_oriArcOffset = offset;
    m_oriArcAngle = angle;
    m_oriArcRadius = radius;
}

int BullsEyeDrawCtrlC::GetScaleLength() const
{
    if (m_scaleLength > 0) {
        return m_scaleLength;
    }
    // An area of 200 by 120 gives 60 - 8 = 52. An area too small for the margin gives 0, not a
    // negative radius.
    return std::max(0, std::min(GetDrawWidth(), GetDrawHeight()) / 2 - RING_MARGIN);
}

// AtPixels and AtMetres call this themselves, so an angle passed to them must not be turned
// beforehand, or the two half turns cancel out.
double BullsEyeDrawCtrlC::Shown(double angle) const
{
    return m_reverse ? angle + std::numbers::pi : angle;
}

BullsEyeDrawCtrlC::PixelT BullsEyeDrawCtrlC::AtPixels(double angle, double pixels) const
{
    const double shown = Shown(angle);
    // Screen y grows downwards, hence the minus: angle 0 points up and pi/2 to the right.
    return {GetCenterX() + static_cast<int>(std::lround(pixels * std::sin(shown))),
            GetCenterY() - static_cast<int>(std::lround(pixels * std::cos(shown)))};
}

BullsEyeDrawCtrlC::PixelT BullsEyeDrawCtrlC::AtMetres(double angle, double metres, double aside) const
{
    // With a scale length of 52 and factor 5 a metre is 10.4 pixels, so a point 3 m ahead stands
    // 31 pixels above the centre.
    const double perMetre = GetScaleLength() / m_scaleFactor;
    const double shown = Shown(angle);
    const double east = metres * std::sin(shown) + aside * std::cos(shown);
    const double north = metres * std::cos(shown) - aside * std::sin(shown);
    return {GetCenterX() + static_cast<int>(std::lround(east * perMetre)),
            GetCenterY() - static_cast<int>(std::lround(north * perMetre))};
}

void BullsEyeDrawCtrlC::DrawScale()
{
    Text(2, 2, GUI::EditDistanceCtrlC::Value2String(m_scaleFactor, true), 0, BLACK);
}

void BullsEyeDrawCtrlC::DrawBullsEye()
{
    const int x = GetCenterX(), y = GetCenterY(), length = GetScaleLength();
    Circle(x, y, length, BLACK);
    Circle(x, y, length / 2, BLACK);
    Line(x - SYMBOL_SIZE, y, x + SYMBOL_SIZE, y, BLACK);
    Line(x, y - SYMBOL_SIZE, x, y + SYMBOL_SIZE, BLACK);
}

void BullsEyeDrawCtrlC::DrawBullsEyeDashes()
{
    // The circle is cut into 32 equal slices of 11.25 degrees; even slices are drawn as straight
    // chords and odd ones stay empty.
    const double step = 2.0 * std::numbers::pi / (2 * DASHES);
    for (int dash = 0; dash < DASHES; ++dash) {
        const PixelT from = AtPixels(2 * dash * step, GetScaleLength());
        const PixelT to = AtPixels((2 * dash + 1) * step, GetScaleLength());
        Line(from.x, from.y, to.x, to.y, BLACK);
    }
}

void BullsEyeDrawCtrlC::DrawDesignPoint()
{
    Circle(GetCenterX(), GetCenterY(), SYMBOL_SIZE / 2, BLACK);
}

// Does not look at the IsOriLineShown flag; the calling Draw has to decide.
void BullsEyeDrawCtrlC::DrawOriLine()
{
    const double reach = 2.0 * m_scaleFactor;
    const PixelT from = AtMetres(Oriented(m_oriLineAngle), -reach, m_oriLineOffset);
    const PixelT to = AtMetres(Oriented(m_oriLineAngle), reach, m_oriLineOffset);
    Line(from.x, from.y, to.x, to.y, BLACK);
}

void BullsEyeDrawCtrlC::DrawOriArc()
{
    // A zero radius would divide by zero below. The line drawn instead uses the values of
    // SetOriLine, not the arc's offset and angle.
    if (m_oriArcRadius == 0.0) {
        DrawOriLine();
        return;
    }
    // Along the arc from two scale factors behind the tangent point to two
    // ahead of it, shorter when the arc closes sooner.
    const double radius = std::abs(m_oriArcRadius);
    // With factor 5, radius 20 gives 0.5 rad to each side. Radius 2 would give 5 rad and is cut to
    // pi, where both ends meet in a full circle.
    const double sweep = std::min(2.0 * m_scaleFactor / radius, std::numbers::pi);
    const double side = m_oriArcRadius > 0.0 ? 1.0 : -1.0;
    PixelT last{};
    for (int step = 0; step <= ARC_STEPS; ++step) {
        // Runs from -sweep at step 0 through 0 at step 12, the tangent point, to +sweep at step
        // 24.
        const double turned = sweep * (2.0 * step / ARC_STEPS - 1.0);
        const double along = radius * std::sin(turned);
        const double aside = m_oriArcOffset + side * radius * (1.0 - std::cos(turned));
        const PixelT at = AtMetres(Oriented(m_oriArcAngle), along, aside);
        if (step > 0) {
            Line(last.x, last.y, at.x, at.y, BLACK);
        }
        last = at;
    }
}

void BullsEyeDrawCtrlC::DrawCompass()
{
    const int length = GetScaleLength();
    for (int quarter = 0; quarter < 4; ++quarter) {
        const double angle = Oriented(quarter * std::numbers::pi / 2.0);
        const PixelT inner = AtPixels(angle, length - SYMBOL_SIZE);
        const PixelT outer = AtPixels(angle, length + SYMBOL_SIZE / 2);
        Line(inner.x, inner.y, outer.x, outer.y, BLACK);
    }
}

void BullsEyeDrawCtrlC::DrawNorthSymbol(bool withText)
{
    // An arrow of 3 symbol sizes around a fixed middle, its head to north.
    const int x = GetDrawWidth() - 2 * SYMBOL_SIZE, top = 2, middleY = top + 3 * SYMBOL_SIZE / 2;
    // The arrow turns about its own middle, not the centre of the graphic, so AtPixels does not
    // fit and Shown is applied here.
    const double north = Shown(Oriented(0.0));
    const double along = 3.0 * SYMBOL_SIZE / 2.0, wing = SYMBOL_SIZE / 2.0;
    const auto at = [&](double ahead, double aside) {
        return PixelT{x + static_cast<int>(std::lround(ahead * std::sin(north) + aside * std::cos(north))),
                      middleY - static_cast<int>(std::lround(ahead * std::cos(north) - aside * std::sin(north)))};
    };
    const PixelT head = at(along, 0.0), tail = at(-along, 0.0);
    Line(head.x, head.y, tail.x, tail.y, BLACK);
    for (const PixelT side : {at(along - wing, -wing), at(along - wing, wing)}) {
        Line(head.x, head.y, side.x, side.y, BLACK);
    }
    if (withText) {
        // The arrow reaches 9 pixels from its middle, so the letter starts one character width
        // further left and stays clear of it even when the arrow lies flat.
        Text(x - 3 * SYMBOL_SIZE / 2 - GUI::TextCtrlC::GetMaxCharacterWidth(0), top + SYMBOL_SIZE, u"N", 0, BLACK);
    }
}

void BullsEyeDrawCtrlC::DrawSunSymbol()
{
    // The sun is the reference direction.
    const PixelT sun = AtPixels(Oriented(m_oriAngle), GetScaleLength() - 2 * SYMBOL_SIZE);
    Circle(sun.x, sun.y, SYMBOL_SIZE / 2, BLACK);
    for (int ray = 0; ray < 8; ++ray) {
        const double angle = ray * std::numbers::pi / 4.0;
        const int dx = static_cast<int>(std::lround(SYMBOL_SIZE * std::sin(angle)));
        const int dy = static_cast<int>(std::lround(SYMBOL_SIZE * std::cos(angle)));
        // Rays start near the edge of the small circle: straight ones run from 3 to 6 pixels,
        // diagonal ones from 2 to 4 on each axis.
        Line(sun.x + dx / 2, sun.y + dy / 2, sun.x + dx, sun.y + dy, BLACK);
    }
}

void BullsEyeDrawCtrlC::DrawOriPointSymbol()
{
    // The point is the reference direction.
    const PixelT tip = AtPixels(Oriented(m_oriAngle), GetScaleLength() - SYMBOL_SIZE);
    // The corners are plain screen offsets, so the triangle stays upright in the reverse view too.
    Line(tip.x, tip.y - SYMBOL_SIZE / 2, tip.x - SYMBOL_SIZE / 2, tip.y + SYMBOL_SIZE / 2, BLACK);
    Line(tip.x - SYMBOL_SIZE / 2, tip.y + SYMBOL_SIZE / 2, tip.x + SYMBOL_SIZE / 2, tip.y + SYMBOL_SIZE / 2, BLACK);
    Line(tip.x + SYMBOL_SIZE / 2, tip.y + SYMBOL_SIZE / 2, tip.x, tip.y - SYMBOL_SIZE / 2, BLACK);
    Text(tip.x + SYMBOL_SIZE, tip.y - SYMBOL_SIZE, m_oriPointId, 0, BLACK);
}

void BullsEyeDrawCtrlC::DrawArrow()
{
    const double head = std::numbers::pi / 8.0;
    const PixelT tip = AtPixels(m_arrowAngle, GetScaleLength());
    // The wings are computed directly in screen pixels, so the reverse view must be applied here.
    // They point back from the tip, 22.5 degrees to either side of the shaft.
    const double back = Shown(m_arrowAngle) + std::numbers::pi;
    const auto wing = [&](double turn) {
        return PixelT{tip.x + static_cast<int>(std::lround(2 * SYMBOL_SIZE * std::sin(back + turn))),
                      tip.y - static_cast<int>(std::lround(2 * SYMBOL_SIZE * std::cos(back + turn)))};
    };
    Line(GetCenterX(), GetCenterY(), tip.x, tip.y, BLACK);
    for (const PixelT at : {wing(head), wing(-head)}) {
        Line(tip.x, tip.y, at.x, at.y, BLACK);
    }
}

} // namespace ABL
