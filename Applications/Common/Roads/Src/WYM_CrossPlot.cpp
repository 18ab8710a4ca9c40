#include "WYM_CrossPlot.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace WYM {

namespace {

constexpr double SMALLEST_EXTENT = 0.0001;
constexpr double NO_EXTENT = 1e10;

// The plot's colours are triples of pen, background and a flag; the
// toolkit draws in the colour of a ColorT's middle byte, so the pen goes
// there.
GUI::ColorT colour(unsigned char pen, unsigned char, unsigned char flag) { return GUI::ColorT{pen, pen, flag}; }

// A screen coordinate in the 16 bits the drawing takes: a point far off the
// plot (or none at all) lies at the edge of that range, never wrapped round.
short toScreen(double value)
{
    constexpr double LOW = std::numeric_limits<short>::min();
    constexpr double HIGH = std::numeric_limits<short>::max();
    if (!(value > LOW)) {
        return std::numeric_limits<short>::min();
    }
    return value >= HIGH ? std::numeric_limits<short>::max() : static_cast<short>(value);
}

int widthOf(CrossSectionPointC::LineWeightT weight)
{
    switch (weight) {
    case 1: case 3: case 5: return 1;
    case 2: case 4: case 6: return 2;
    default: return 0;
    }
}

} // namespace

void CrossPlotDrawCtrlC::SetDrawArea(short left, short top, short right, short bottom, short, short)
{
    m_plotLeft = static_cast<short>(left + m_marginX);
    m_plotTop = static_cast<short>(top + m_headingHeight + m_marginY);
    m_plotRight = static_cast<short>(right - m_marginX);
    m_plotBottom = static_cast<short>(bottom - m_marginY);
    m_centreX = static_cast<short>((m_plotLeft + m_plotRight) / 2);
    m_centreY = static_cast<short>((m_plotTop + m_plotBottom) / 2);
}

void CrossPlotDrawCtrlC::SetExagerations(double vertical, double horizontal)
{
    m_vertical = vertical;
    m_horizontal = horizontal;
}

void CrossPlotDrawCtrlC::SetMaxMinValues(const CrossSectionC* section, bool withPole)
{
    m_minX = m_minY = NO_EXTENT;
    m_maxX = m_maxY = -NO_EXTENT;
    for (const CrossSectionPointC* point = section->GetStart(); point != nullptr; point = point->GetNext()) {
        if (point->GetOff().IsValid() && point->GetHgt().IsValid()) {
            m_minX = std::min(m_minX, point->GetOff().GetDbl());
            m_maxX = std::max(m_maxX, point->GetOff().GetDbl());
            m_minY = std::min(m_minY, point->GetHgt().GetDbl());
            m_maxY = std::max(m_maxY, point->GetHgt().GetDbl());
        }
    }
    if (withPole && section->GetPoleLev().IsValid() && section->GetPoleOff().IsValid()) {
        const double level = section->GetPoleLev().GetDbl();
        m_minX = std::min(m_minX, section->GetPoleOff().GetDbl());
        m_maxX = std::max(m_maxX, section->GetPoleOff().GetDbl());
        m_minY = std::min(m_minY, level);
        const DoubleC height = section->GetPoleHgt();
        m_maxY = std::max(m_maxY, level + (height.IsValid() && height.GetDbl() > 0 ? height.GetDbl() : 1.0));
    }
    m_worldX = (m_minX + m_maxX) / 2;
    m_worldY = (m_minY + m_maxY) / 2;
}

void CrossPlotDrawCtrlC::SetMaxMinValuesPI(const CrossSectionC* section, bool withPole)
{
    m_worldX = section->GetPIOffset().GetDbl();
    m_worldY = section->GetPIHeight().GetDbl();
    if (withPole) {
        m_worldX = (m_worldX + section->GetPoleOff().GetDbl()) / 2;
        m_worldY = (m_worldY + section->GetPoleLev().GetDbl()) / 2;
    }
}

void CrossPlotDrawCtrlC::SetScale()
{
    double dx = m_maxX - m_minX, dy = m_maxY - m_minY;
    if (std::fabs(dx) < SMALLEST_EXTENT) {
        dx = SMALLEST_EXTENT;
    }
    if (std::fabs(dy) < SMALLEST_EXTENT) {
        dy = SMALLEST_EXTENT;
    }
    const double scaleX = (m_plotRight - m_plotLeft) / (m_horizontal * dx);
    const double scaleY = (m_plotBottom - m_plotTop) / (dy * m_vertical);
    m_scale = std::min(scaleX, scaleY);
    m_scaled = true;
}

void CrossPlotDrawCtrlC::Zoom(double factor)
{
    if ((m_scale >= ZOOM_LIMIT && factor >= 1) || (m_scale <= 1.0 / ZOOM_LIMIT && factor <= 1)) {
        return;
    }
    m_scale *= factor;
    m_scaled = true;
}

short CrossPlotDrawCtrlC::ScreenX(double offset) const
{
    return toScreen(m_centreX + (offset - m_worldX) * m_horizontal * m_scale);
}

short CrossPlotDrawCtrlC::ScreenY(double height) const
{
    return toScreen(m_centreY - (height - m_worldY) * m_vertical * m_scale);
}

void CrossPlotDrawCtrlC::DrawArrow(int x, int y, int gap, int size, int factor)
{
    const GUI::ColorT arrow = colour(0, 15, 1);
    const int tip = y - gap;
    Line(x, tip, x - size, tip - size, arrow);
    Line(x, tip, x + size, tip - size, arrow);
    Line(x, tip, x, y - size * factor - gap, arrow);
}

void CrossPlotDrawCtrlC::DrawSection(CrossSectionC* section)
{
    char16_t deltas[CrossSectionC::DELTAS_CHARS] = {};
    section->GetDeltasString(deltas);
    Text(1, 1, StringC(deltas), 4, colour(0, 15, 0), -1);
    for (CrossSectionPointC* point = section->GetStart(); point != nullptr; point = point->GetNext()) {
        if (!point->GetOff().IsValid() || !point->GetHgt().IsValid()) {
            continue;
        }
        const int x = ScreenX(point->GetOff().GetDbl());
        const int y = ScreenY(point->GetHgt().GetDbl());
        const CrossSectionPointC* next = point->GetNextOnSurface();
        const auto weight = point->GetLineWeight();
        if (point->IsOnLayerSurface() && weight != CrossSectionPointC::LW_NONE && next != nullptr &&
            next->GetOff().IsValid() && next->GetHgt().IsValid()) {
            const int nx = ScreenX(next->GetOff().GetDbl());
            const int ny = ScreenY(next->GetHgt().GetDbl());
            const GUI::ColorT line = weight <= 4 ? colour(0, 15, 0) : colour(3, 15, 0);
            for (int w = 0; w < widthOf(weight); ++w) {
                Line(x, y + w, nx, ny + w, line);
            }
            if (weight == CrossSectionPointC::LW_THIN_ARROW || weight == CrossSectionPointC::LW_THICK_ARROW) {
                DrawArrow((x + nx) / 2, (y + ny) / 2, 4, 3, 4);
            }
        }
        switch (point->GetSymbol()) {
        case CrossSectionPointC::SYM_STRINGLINE: Circle(x, y, 2, colour(0, 15, 1)); break;
        case CrossSectionPointC::SYM_REFERENCE: Circle(x, y, 2, colour(3, 3, 1)); break;
        case CrossSectionPointC::SYM_REFERENCE_ARROW:
            Circle(x, y, 2, colour(3, 3, 1));
            DrawArrow(x, y, 4, 3, 4);
            break;
        case CrossSectionPointC::SYM_SETOUT_STRINGLINE:
            Line(x - 3, y, x + 3, y, colour(3, 15, 1));
            Line(x, y - 3, x, y + 3, colour(3, 15, 1));
            break;
        case CrossSectionPointC::SYM_ARROW: DrawArrow(x, y, 4, 3, 4); break;
        default: break;
        }
    }
    m_drawn = true;
}

CrossPlotWizardDrawC::CrossPlotWizardDrawC() { SetHeadingHeight(0); }

CrossPlotWizardDrawC::~CrossPlotWizardDrawC()
{
    if (m_section != nullptr) {
        m_section->Destroy();
    }
}

CrossSectionC* CrossPlotWizardDrawC::GetCrossSection()
{
    if (m_section == nullptr) {
        m_section = std::make_unique<CrossSectionC>();
    }
    return m_section.get();
}

void CrossPlotWizardDrawC::Draw()
{
    if (m_section == nullptr) {
        return;
    }
    BeginDraw();
    Clear();
    DrawSection(m_section.get());
    EndDraw();
}

} // namespace WYM
