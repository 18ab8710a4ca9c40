#pragma once
// The cross-section plot: a cross section (offsets across, heights up)
// mapped into the control with one scale and a vertical and a horizontal
// exaggeration, zoomed around a point of interest. The task wizard's
// selection page draws the cross section it owns (CrossPlotWizardDrawC).
//
// Decisions:
// - Screen values are truncated towards zero; screen y grows downwards.
// - A section of one offset or one height gets a width of 0.0001 so that
//   the scale never divides by zero; zooming stops at 1200 pixels per
//   metre and at its reciprocal.
// - The plot draws the section's segments (from each surface point with a
//   line weight to the next surface point) and the points' symbols; width
//   2 is drawn as two lines a pixel apart. Colours are given as (pen,
//   background, flag): the pen is what the toolkit draws in.
#include "WYM_CrossSection.h"
#include "WYM_RoadValues.h"

#include "uikit/GUI_DrawCtrl.h"

#include <memory>

namespace WYM {

class CrossPlotDrawCtrlC : public GUI::SelectableDrawCtrlC {
public:
    static constexpr double ZOOM_LIMIT = 1.2e3;

    CrossPlotDrawCtrlC() = default;

    void SetDrawArea(short left, short top, short right, short bottom, short originX, short originY);
    void SetHeadingHeight(short height) { m_headingHeight = height; }
    void SetExagerations(double vertical, double horizontal);
    void SetDrawn(bool drawn) { m_drawn = drawn; }
    bool IsDrawn() const { return m_drawn; }
    void SetScaled(bool scaled) { m_scaled = scaled; }
    bool IsScaled() const { return m_scaled; }
    double GetScale() const { return m_scale; }

    // The section's extent; the world centre its middle.
    void SetMaxMinValues(const CrossSectionC* section, bool withPole);
    // The world centre at the section's point of interest.
    void SetMaxMinValuesPI(const CrossSectionC* section, bool withPole);
    void SetScale();
    void Zoom(double factor);

    short ScreenX(double offset) const;
    short ScreenY(double height) const;

    void DrawSection(CrossSectionC* section);

private:
    void DrawArrow(int x, int y, int gap, int size, int factor);

    short m_marginX = 4, m_marginY = 4, m_headingHeight = 15;
    short m_plotLeft = 0, m_plotTop = 0, m_plotRight = 0, m_plotBottom = 0;
    short m_centreX = 0, m_centreY = 0;
    double m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
    double m_worldX = 0, m_worldY = 0;
    double m_scale = 1.0;
    double m_horizontal = 1.0, m_vertical = 2.0;
    bool m_drawn = false;
    bool m_scaled = false;
};

class CrossPlotWizardDrawC : public CrossPlotDrawCtrlC {
public:
    CrossPlotWizardDrawC();
    ~CrossPlotWizardDrawC() override;

    CrossSectionC* GetCrossSection();
    void Draw() override;

private:
    std::unique_ptr<CrossSectionC> m_section;
};

} // namespace WYM
