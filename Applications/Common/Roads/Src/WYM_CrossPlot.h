#pragma once
// The road plot: the current cross section (offsets across, heights up)
// with the pole, the plan of a layer's centreline (eastings across,
// northings up) with the measured and the defined positions, or the
// profile of the centreline (distance across, heights up). World values
// are mapped into the control with one scale and a vertical and a
// horizontal exaggeration, zoomed and panned around a world centre, and
// redrawn when the set-out model or the road configuration notifies. The
// task wizard's selection page draws the cross section it owns
// (CrossPlotWizardDrawC).
//
// Decisions:
// - Screen values are truncated towards zero; screen y grows downwards. A
//   value beyond the 16 bits of a screen coordinate (or none at all) is
//   held at the edge of that range instead of wrapping round.
// - A drawing is made when it is asked for: its elements are kept as a list
//   in control coordinates (GetItems) and painted from it whenever the
//   toolkit paints the control, so a paint never reaches back into a
//   section or a layer that may have gone since.
// - An extent of one offset or one height gets a width of 0.0001 so that
//   the scale never divides by zero; zooming stops at 1200 pixels per unit
//   and at its reciprocal.
// - Curves are drawn as chords that leave the curve by no more than the
//   chord tolerance and are never shorter than one pixel. A radius below
//   half the tolerance (0 too) gives half-circle chords, a radius that is
//   no number at either end of a transition the one-pixel chord, a
//   parabola that runs backwards (its end left of its start) chords along
//   its own direction: every chord step is a finite length above 0.
// - A point whose symbol puts an arrow half way along its surface line
//   but that has no drawn line of its own gets the arrow at the point.
// - Every drawing keeps scale and centre once the plot is drawn or scaled
//   (the stringline drawings too): zooming and panning a plan or profile
//   last until the view is reset.
// - The profile position of a chainage is its distance along the
//   centreline by the layer's stationing, so a chainage behind a station
//   equation lies where the alignment is.
// - Width 2 is drawn as two lines a pixel apart. Colours are given as (pen,
//   background, flag): the pen is what the toolkit draws in.
// - The extent is logged at level 100 under this file's name.
#include "WYM_CrossSection.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadValues.h"

#include "GMP_RefCountPtr.h"
#include "obs/OBS_Command.h"
#include "uikit/GUI_DrawCtrl.h"
#include "uikit/GUI_Model.h"

#include <memory>
#include <vector>

namespace GMP {
class SegmentC;
}

namespace WYM {

class LayerC;
class StringlineC;

enum PlotTypeT : long { PLOT_CROSS_SECTION = 0, PLOT_PLAN = 1, PLOT_PROFILE = 2 };
enum PanDirectionT : long { PAN_UP = 0, PAN_DOWN = 1, PAN_LEFT = 2, PAN_RIGHT = 3 };

// One element of a drawing, in control coordinates.
struct PlotItemT {
    enum KindT { LINE, CIRCLE, RECTANGLE, TEXT, BITMAP };
    KindT kind = LINE;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0; // a circle's radius and a bitmap's index in x2
    int width = 1;                      // lines
    GUI::ColorT colour;
    StringC text;
    bool frame = false; // bitmaps
};

struct CrossPlotDrawCtrlDataC;

class CrossPlotDrawCtrlC : public OBS::CommandC, public GUI::ModelHandlerC, public GUI::SelectableDrawCtrlC {
public:
    static constexpr double ZOOM_LIMIT = 1.2e3;
    static constexpr unsigned short BMP_STATION = 194, BMP_POLE = 196, BMP_POLE_OTHER = 197;

    CrossPlotDrawCtrlC();
    ~CrossPlotDrawCtrlC() override;
    CrossPlotDrawCtrlC(const CrossPlotDrawCtrlC&) = delete;
    CrossPlotDrawCtrlC& operator=(const CrossPlotDrawCtrlC&) = delete;

    // The road model only, and only while a road configuration and the
    // project configuration exist.
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;

    // The three drawings. Each keeps the current scale and centre once the
    // plot is drawn or scaled.
    void Draw() override; // the toolkit's paint
    virtual void Draw(const StringlineC* stringline, PlotT type);
    virtual void Draw(CrossSectionC* section);
    virtual void DrawLayer(LayerC* layer, PlotT type);
    // The drawing `type` asks for: the road model's cross section (only
    // when it holds one), the plan of `layer` or the profile along its
    // centreline.
    void DrawPlot(PlotT type, LayerC& layer);
    virtual void OnSetoutModelChanged(unsigned short event, unsigned long param);
    virtual void OnRoadConfigModelChanged(unsigned short event, unsigned long param);

    void SetDrawArea(short left, short top, short right, short bottom, short originX, short originY);
    void SetHeadingHeight(short height);
    short GetHeadingHeight() const;
    void SetExagerations(double vertical, double horizontal);
    void SetDrawReversed(bool reversed);
    void SetPoleGraphic(PoleGraphicT graphic);
    void SetColours(unsigned char a, unsigned char b, unsigned char c);
    void SetDrawn(bool drawn);
    bool IsDrawn() const;
    void SetScaled(bool scaled);
    bool IsScaled() const;
    double GetScale() const;
    double GetVerticalExaggeration() const;

    // The section's extent; the world centre its middle.
    void SetMaxMinValues(const CrossSectionC* section, bool withPole);
    // The envelope of the stringline in plan or of its profile; nothing
    // changes when there is none.
    void SetMaxMinValues(const StringlineC* stringline, bool plan);
    // The world centre at the section's point of interest (with the pole:
    // half way to the pole).
    void SetMaxMinValuesPI(const CrossSectionC* section, bool withPole);
    void SetPI(const DoubleC& x, const DoubleC& y);
    void SetScale();
    void Zoom(double factor);
    void Pan(PanDirectionT direction);

    short ScreenX(double x) const;
    short ScreenY(double y) const;
    double WorldX(short sx) const;
    double WorldY(short sy) const;
    // World values of a screen position (the control's origin taken off).
    double GetWorldX(short sx) const;
    double GetWorldY(short sy) const;
    bool IsTouchScreenUsed() const;
    bool WasZoomIn(short x, short y) const;
    bool WasZoomOut(short x, short y) const;

    // The drawing steps; each adds to the current drawing.
    void DrawSection(CrossSectionC* section);
    void DrawPole(const CrossSectionC* section);
    void DrawPole(PlotT type);
    void DrawStation(PlotT type);
    void DrawSetoutPoint(PlotT type);
    void DrawStringline(const StringlineC* stringline, bool plan);

    // The world points of the chords a segment is drawn with (none for a
    // segment that is not drawn). Profile segments are measured along x.
    std::vector<GMP::Point3DC> ChordPoints(const GMP::SegmentC& segment) const;
    // The elements of the last drawing.
    const std::vector<PlotItemT>& GetItems() const;

protected:
    void BeginDrawing();
    void EndDrawing();

private:
    CrossPlotDrawCtrlDataC& D() const { return *m_data; }
    void AddLine(int x1, int y1, int x2, int y2, const GUI::ColorT& colour, int width = 1);
    void AddCircle(int x, int y, int radius, const GUI::ColorT& colour);
    void AddRectangle(int left, int top, int right, int bottom, const GUI::ColorT& colour);
    void AddText(int x, int y, const StringC& text, const GUI::ColorT& colour);
    void AddBitmap(int x, int y, unsigned short index, bool frame);
    void AddCross(int x, int y, const GUI::ColorT& colour);
    void DrawArrow(int x, int y, int gap, int size, int factor);
    void DrawLine(double x1, double y1, double x2, double y2);
    void DrawPoleBitmap(double x, double y);
    void DrawDeltas(const CrossSectionC& section, const GUI::ColorT& colour);
    bool CanDraw(const GMP::SegmentC& segment) const;
    double ChordStep(const GMP::SegmentC& segment, double& length) const;
    double AdjustPlotLengthToScreenScale(double length) const;
    double ScreenWidth(double w, bool exaggerated) const;
    double ScreenHeight(double h, bool exaggerated) const;
    bool ProfileDistance(const ChainageC& chainage, double& distance) const;
    void Redraw(CrossSectionC* section);

    std::unique_ptr<CrossPlotDrawCtrlDataC> m_data;
};

// Vertical exaggeration by the road configuration's setting.
double GetVerticalExgFromConfigModel();

class CrossPlotWizardDrawC : public CrossPlotDrawCtrlC {
public:
    CrossPlotWizardDrawC();
    ~CrossPlotWizardDrawC() override;

    CrossSectionC* GetCrossSection();
    using CrossPlotDrawCtrlC::Draw;
    void Draw() override;

private:
    std::unique_ptr<CrossSectionC> m_section;
};

} // namespace WYM
