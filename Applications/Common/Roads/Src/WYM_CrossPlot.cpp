/*
 * Draws a road's cross section, plan or profile, with the pole and the design point, by mapping
 * metres to pixels. A drawing first fills a list of items in pixels; the toolkit's paint then
 * replays that list in Draw(), so painting reads no road data. Centre and scale are fitted on the
 * first drawing and then kept, so zoom and pan survive new positions until a change of plot type
 * clears the drawn and scaled flags. Redraws are set off by events of the set-out model and the
 * road configuration. The wizard's plot shares the list but rebuilds it from its own section at
 * each paint.
 */
#include "WYM_CrossPlot.h"

#include "WYM_ConfigContainer.h"
#include "WYM_Layer.h"
#include "WYM_ModelManager.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_RoadModel.h"
#include "WYM_SetoutMethod.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"
#include "WYM_Stringline.h"

#include "GMP_CircularArc.h"
#include "GMP_Envelope.h"
#include "GMP_MultipointCurve.h"
#include "GMP_Parabola2.h"
#include "GMP_Polyline3D.h"
#include "GMP_Result.h"
#include "GMP_TransitionCurve.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "obs/OBS_Observer.h"
#include "uikit/RSC_Bitmap.h"
#include "utilkit/UTL_LogManagement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace WYM {

// State of one plot. The area fields hold the whole drawing area and the plot fields the rectangle
// left inside margins and heading. The point worldX, worldY in metres appears at pixel centreX,
// centreY, and scale is pixels per metre before the horizontal and vertical exaggerations are
// applied.
struct CrossPlotDrawCtrlDataC {
    OBS::ObserverC roadConfigObserver;
    OBS::ObserverC setoutObserver;
    short marginX = 4, marginY = 4, headingHeight = 15;
    short areaLeft = 0, areaTop = 0, areaRight = 0, areaBottom = 0;
    short originX = 0, originY = 0;
    short plotLeft = 0, plotTop = 0, plotRight = 0, plotBottom = 0;
    short centreX = 0, centreY = 0;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    double worldX = 0, worldY = 0;
    double scaleX = 1.0, scaleY = 1.0;
    double scale = 1.0;
    double horizontal = 1.0, vertical = 2.0;
    short zoomButtonSize = 18;
    short zoomInX = 1, zoomInY = 21, zoomOutX = 1, zoomOutY = 41;
    short poleHalfWidth = 0, poleHeightLessOne = 0;
    unsigned short poleBitmap = CrossPlotDrawCtrlC::BMP_POLE;
    bool drawn = false;
    bool scaled = false;
    short crossArm = 3;
    bool reversed = false;
    PoleGraphicT poleGraphic = 0;
    GUI::ColorT colour;
    double chordTolerance = 0.05;
    std::vector<PlotItemT> items;

    CrossPlotDrawCtrlDataC(CrossPlotDrawCtrlC* plot)
        : roadConfigObserver(&CrossPlotDrawCtrlC::OnRoadConfigModelChanged, plot),
          setoutObserver(&CrossPlotDrawCtrlC::OnSetoutModelChanged, plot)
    {
    }
};

namespace {

// Replaces a smaller extent in SetScale, so that a single point or a level line does not lead to a
// division by zero.
constexpr double SMALLEST_EXTENT = 0.0001;
// Start value of the search for the smallest and largest coordinates, far beyond real ones, so the
// first valid point replaces it.
constexpr double NO_EXTENT = 1e10;
constexpr unsigned long PLOT_LOG_LEVEL = 100;
constexpr std::size_t THINNED_ABOVE = 1000, THINNING_STEP = 5;
constexpr short PAN_PIXELS = 20;
constexpr unsigned short EV_SETOUT_CHANGED = 5001;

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
    // Written as a negated comparison so that NaN also ends here; converting NaN or an outlying
    // value to short would be undefined. So 40000 becomes 32767, and -40000 becomes -32768.
    if (!(value > LOW)) {
        return std::numeric_limits<short>::min();
    }
    return value >= HIGH ? std::numeric_limits<short>::max() : static_cast<short>(value);
}

// Odd weights give one pixel and even ones two. Any other weight gives 0, for which Draw() paints
// no line at all.
int widthOf(CrossSectionPointC::LineWeightT weight)
{
    switch (weight) {
    case 1: case 3: case 5: return 1;
    case 2: case 4: case 6: return 2;
    default: return 0;
    }
}

bool bothValid(const DoubleC& a, const DoubleC& b) { return a.IsValid() && b.IsValid(); }

RoadModelC* plotRoadModel() { return GetRegisteredModel<RoadModelC>(MODEL_ROAD); }

bool plotOnGnss()
{
    return ABL::AppSystemInfoC::Instance()->GetInstrumentType() == ABL::AppSystemInfoC::INSTRUMENT_GNSS;
}

// The stringline's polyline in plan, or its vertical alignment.
const GMP::Polyline2DC* geometryOf(const StringlineC& stringline, bool plan,
                                   GMP::RefCountPtrC<GMP::Polyline3DC>& holder)
{
    // The caller's holder keeps the polyline referenced while the returned raw pointer is in use,
    // so the pointer must not outlive the holder.
    holder = stringline.GetPolyline();
    if (holder.Get() == nullptr) {
        return nullptr;
    }
    return plan ? holder.Get() : holder->GetVerticalAlignment();
}

// Rectangles of the machine graphics, in metres around the pole's foot:
// x from, x to, height from, height to, and the pen.
struct BoxT {
    double x1, x2, h1, h2;
    unsigned char pen;
};
struct StrokeT {
    double x1, h1, x2, h2;
    unsigned char pen;
};
// Boxes enter the drawing list in table order, so where two overlap the later one is painted over
// the earlier.
constexpr BoxT MACHINE_2_BOXES[] = {{-1.72, 1.72, 0, 1.28, 3},       {-1.144, -0.624, 0, 1.76, 0}, {0.624, 1.144, 0, 1.76, 0},
                                    {-0.994, 0.994, 1.76, 2.24, 7}, {-0.624, 0.624, 0.6, 1.76, 7}};
constexpr StrokeT MACHINE_2_STROKES[] = {
    {-0.7436, 2.24, -0.6292, 3.2, 7}, {-0.6292, 3.2, 0.6292, 3.2, 7}, {0.6292, 3.2, 0.7436, 2.24, 7}};
constexpr BoxT MACHINE_3_BOXES[] = {{-1.6, -0.96, 0, 0.62, 7},     {0.96, 1.6, 0, 0.62, 7},     {-0.48, 0.48, 0, 0.31, 7},
                                    {-0.528, 0.528, 1.736, 2.232, 7}, {-0.96, -0.48, 0, 0.96, 3}, {0.48, 0.96, 0, 0.96, 3},
                                    {-0.336, 0.336, 0.96, 1.736, 3}};
constexpr StrokeT MACHINE_3_STROKES[] = {
    {-0.48, 0.96, -0.768, 2.48, 3}, {-0.768, 2.48, 0.768, 2.48, 3}, {0.768, 2.48, 0.48, 0.96, 3}};

} // namespace

// The data is made first because SetModel writes into it. Called from a constructor, SetModel is
// this class's version even when a derived plot is being built.
CrossPlotDrawCtrlC::CrossPlotDrawCtrlC() : m_data(std::make_unique<CrossPlotDrawCtrlDataC>(this))
{
    (void)SetModel(plotRoadModel()); // refused without a road model: the plot then draws only what it is given
}

CrossPlotDrawCtrlC::~CrossPlotDrawCtrlC()
{
    // Both observers call back into this plot, so they are detached before its data is destroyed.
    D().roadConfigObserver.Detach();
    D().setoutObserver.Detach();
}

bool CrossPlotDrawCtrlC::SetModel(GUI::ModelC* model)
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    RoadConfigModelC* config = configs->GetActiveRoadConfigModel();
    auto* road = dynamic_cast<RoadModelC*>(model);
    // Everything needed is tested before the base takes the model and before an observer is
    // attached, so a refused model leaves the plot's own state as it was.
    if (config == nullptr || GetRegisteredModel<ProjectConfigModelC>(MODEL_PROJECT_CONFIG) == nullptr || road == nullptr ||
        !GUI::ModelHandlerC::SetModel(model)) {
        return false;
    }
    D().poleBitmap = plotOnGnss() ? BMP_POLE_OTHER : BMP_POLE;
    // Bitmaps are placed by their top left corner. Half the width and the height less one move
    // that corner so that the middle of the bottom row stands on the pole's foot: a bitmap 11 wide
    // and 30 high starts at x - 5, y - 29.
    D().poleHalfWidth = static_cast<short>(RSC::BitmapManagerC::GetWidth(D().poleBitmap) / 2);
    D().poleHeightLessOne = static_cast<short>(RSC::BitmapManagerC::GetHeight(D().poleBitmap) - 1);
    // Follows the set-out model that is active at this moment. Having none is no reason to refuse:
    // the plot is then not redrawn by new positions.
    if (SetoutModelC* setout = configs->GetActiveSetoutModel()) {
        D().setoutObserver.Attach(setout->GetSubject());
    }
    D().roadConfigObserver.Attach(config->GetSubject());
    D().poleGraphic = config->GetPoleGraphic();
    D().vertical = GetVerticalExgFromConfigModel();
    return true;
}

double GetVerticalExgFromConfigModel()
{
    const RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    // Setting 2, an unknown setting and a missing road configuration (-1) all give 2.0, which is
    // also the start value of the plot's data.
    switch (config != nullptr ? config->GetVerticalExaggeration() : -1) {
    case 0: return 0.5;
    case 1: return 1.0;
    case 3: return 5.0;
    case 4: return 10.0;
    default: return 2.0;
    }
}

// ---- mapping ----------------------------------------------------------------

void CrossPlotDrawCtrlC::SetDrawArea(short left, short top, short right, short bottom, short originX, short originY)
{
    CrossPlotDrawCtrlDataC& d = D();
    d.areaLeft = left;
    d.areaTop = top;
    d.areaRight = right;
    d.areaBottom = bottom;
    // With margins of 4 and a heading of 15, an area from 0, 0 to 200, 150 leaves the plot 4 to
    // 196 across and 19 to 146 down, centred at 100, 82.
    d.plotLeft = static_cast<short>(left + d.marginX);
    d.plotTop = static_cast<short>(top + d.headingHeight + d.marginY);
    d.plotRight = static_cast<short>(right - d.marginX);
    d.plotBottom = static_cast<short>(bottom - d.marginY);
    d.centreX = static_cast<short>((d.plotLeft + d.plotRight) / 2);
    d.centreY = static_cast<short>((d.plotTop + d.plotBottom) / 2);
    // Subtracted from touch coordinates by GetWorldX, GetWorldY and the zoom button tests; the
    // drawing itself does not use it.
    d.originX = originX;
    d.originY = originY;
}

// Takes effect with the next SetDrawArea, which works out the top of the plot from it. The
// wizard's plot sets 0 and so gives the strip to the drawing.
void CrossPlotDrawCtrlC::SetHeadingHeight(short height) { D().headingHeight = height; }
short CrossPlotDrawCtrlC::GetHeadingHeight() const { return D().headingHeight; }

// Vertical comes first. The scale is not fitted again here, so the new factors stretch the drawing
// around its present centre.
void CrossPlotDrawCtrlC::SetExagerations(double vertical, double horizontal)
{
    D().vertical = vertical;
    D().horizontal = horizontal;
}

void CrossPlotDrawCtrlC::SetDrawReversed(bool reversed) { D().reversed = reversed; }
void CrossPlotDrawCtrlC::SetPoleGraphic(PoleGraphicT graphic) { D().poleGraphic = graphic; }
void CrossPlotDrawCtrlC::SetColours(unsigned char a, unsigned char b, unsigned char c) { D().colour = colour(a, b, c); }
void CrossPlotDrawCtrlC::SetDrawn(bool drawn) { D().drawn = drawn; }
bool CrossPlotDrawCtrlC::IsDrawn() const { return D().drawn; }
void CrossPlotDrawCtrlC::SetScaled(bool scaled) { D().scaled = scaled; }
bool CrossPlotDrawCtrlC::IsScaled() const { return D().scaled; }
double CrossPlotDrawCtrlC::GetScale() const { return D().scale; }
double CrossPlotDrawCtrlC::GetVerticalExaggeration() const { return D().vertical; }
const std::vector<PlotItemT>& CrossPlotDrawCtrlC::GetItems() const { return D().items; }

void CrossPlotDrawCtrlC::SetMaxMinValues(const CrossSectionC* section, bool withPole)
{
    CrossPlotDrawCtrlDataC& d = D();
    // Smallest starts high and largest low, so each valid point narrows them to real values.
    d.minX = d.minY = NO_EXTENT;
    d.maxX = d.maxY = -NO_EXTENT;
    for (const CrossSectionPointC* point = section->GetStart(); point != nullptr; point = point->GetNext()) {
        if (bothValid(point->GetOff(), point->GetHgt())) {
            d.minX = std::min(d.minX, point->GetOff().GetDbl());
            d.maxX = std::max(d.maxX, point->GetOff().GetDbl());
            d.minY = std::min(d.minY, point->GetHgt().GetDbl());
            d.maxY = std::max(d.maxY, point->GetHgt().GetDbl());
        }
    }
    // The extents are widened by the pole's foot and top, so that the fitted plot shows the pole
    // beside the section.
    if (withPole && bothValid(section->GetPoleLev(), section->GetPoleOff())) {
        const double level = section->GetPoleLev().GetDbl();
        d.minX = std::min(d.minX, section->GetPoleOff().GetDbl());
        d.maxX = std::max(d.maxX, section->GetPoleOff().GetDbl());
        d.minY = std::min(d.minY, level);
        const DoubleC height = section->GetPoleHgt();
        // A missing, zero or negative pole height counts as 1 m. With the foot at 100.0, a height
        // of 2.0 raises the top to at least 102.0, and no height to at least 101.0.
        d.maxY = std::max(d.maxY, level + (height.IsValid() && height.GetDbl() > 0 ? height.GetDbl() : 1.0));
    }
    d.worldX = (d.minX + d.maxX) / 2;
    d.worldY = (d.minY + d.maxY) / 2;
    for (int i = 0; i < 2; ++i) {
        UTL::LogManagementC::Log(__FILE__, __LINE__, PLOT_LOG_LEVEL, "m_dMinWX: %lf, %lf, %lf, %lf\n", d.minX, d.maxX, d.minY,
                                 d.maxY);
    }
}

void CrossPlotDrawCtrlC::SetMaxMinValues(const StringlineC* stringline, bool plan)
{
    GMP::RefCountPtrC<GMP::Polyline3DC> holder;
    const GMP::Polyline2DC* geometry = stringline != nullptr ? geometryOf(*stringline, plan, holder) : nullptr;
    GMP::EnvelopeC envelope;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    // A missing or unreadable geometry leaves the former extents and centre untouched, because the
    // members are written only after this test.
    if (geometry == nullptr || GMP::Failed(geometry->GetEnvelope(envelope)) ||
        GMP::Failed(envelope.GetXYCoords(minX, minY, maxX, maxY))) {
        return;
    }
    CrossPlotDrawCtrlDataC& d = D();
    d.minX = minX;
    d.minY = minY;
    d.maxX = maxX;
    d.maxY = maxY;
    d.worldX = (minX + maxX) / 2;
    d.worldY = (minY + maxY) / 2;
}

// Moves the centre only; extents and scale stay. With the pole, the centre is midway between it
// and the PI: offsets 4 and 6 give 5.
void CrossPlotDrawCtrlC::SetMaxMinValuesPI(const CrossSectionC* section, bool withPole)
{
    CrossPlotDrawCtrlDataC& d = D();
    d.worldX = section->GetPIOffset().GetDbl();
    d.worldY = section->GetPIHeight().GetDbl();
    if (withPole) {
        d.worldX = (d.worldX + section->GetPoleOff().GetDbl()) / 2;
        d.worldY = (d.worldY + section->GetPoleLev().GetDbl()) / 2;
    }
}

void CrossPlotDrawCtrlC::SetPI(const DoubleC& x, const DoubleC& y)
{
    D().worldX = x.GetDbl();
    D().worldY = y.GetDbl();
}

void CrossPlotDrawCtrlC::SetScale()
{
    CrossPlotDrawCtrlDataC& d = D();
    double dx = d.maxX - d.minX, dy = d.maxY - d.minY;
    if (std::fabs(dx) < SMALLEST_EXTENT) {
        dx = SMALLEST_EXTENT;
    }
    if (std::fabs(dy) < SMALLEST_EXTENT) {
        dy = SMALLEST_EXTENT;
    }
    // The scale at which the extent just fills the width. A plot 192 pixels wide showing 20 m
    // without horizontal exaggeration gives 9.6 pixels per metre.
    d.scaleX = (d.plotRight - d.plotLeft) / (d.horizontal * dx);
    d.scaleY = (d.plotBottom - d.plotTop) / (dy * d.vertical);
    // The smaller scale lets both directions fit. If 127 pixels of height show 4 m at exaggeration
    // 2, that direction alone allows 15.875; against 9.6 across, 9.6 is taken.
    d.scale = std::min(d.scaleX, d.scaleY);
    // Keeps the next drawing from fitting again and so undoing a later zoom.
    d.scaled = true;
}

void CrossPlotDrawCtrlC::Zoom(double factor)
{
    CrossPlotDrawCtrlDataC& d = D();
    // At either limit only a factor that leads back is taken, and a factor of 1 is refused there.
    // The test comes before the multiplication, so the last step may pass the limit.
    if ((d.scale >= ZOOM_LIMIT && factor >= 1) || (d.scale <= 1.0 / ZOOM_LIMIT && factor <= 1)) {
        return;
    }
    d.scale *= factor;
    d.scaled = true;
}

void CrossPlotDrawCtrlC::Pan(PanDirectionT direction)
{
    CrossPlotDrawCtrlDataC& d = D();
    // Turns 20 pixels across into metres: 2 m at scale 10 without horizontal exaggeration.
    // Vertical moves use the same metres, so at vertical exaggeration 2 they shift the drawing by
    // 40 pixels.
    const double step = WorldX(static_cast<short>(d.centreX + PAN_PIXELS)) - d.worldX;
    switch (direction) {
    case PAN_UP: d.worldY += step; break;
    case PAN_DOWN: d.worldY -= step; break;
    case PAN_LEFT: d.worldX -= step; break;
    case PAN_RIGHT: d.worldX += step; break;
    }
}

short CrossPlotDrawCtrlC::ScreenX(double x) const
{
    const CrossPlotDrawCtrlDataC& d = D();
    const double across = (x - d.worldX) * d.horizontal * d.scale;
    // With the centre at pixel 100 showing 5 m and a scale of 10, x = 7 m lands on 120, or on 80
    // in a reversed plot.
    return toScreen(d.reversed ? d.centreX - across : d.centreX + across);
}

short CrossPlotDrawCtrlC::ScreenY(double y) const
{
    const CrossPlotDrawCtrlDataC& d = D();
    // Subtracted because pixels count downwards while heights grow upwards. With 100 m at pixel
    // 82, scale 10 and vertical exaggeration 2, a height of 101 m lands on 62.
    return toScreen(d.centreY - (y - d.worldY) * d.vertical * d.scale);
}

// The inverse of ScreenX, apart from the fraction of a pixel that ScreenX cuts off. WorldY does
// the same for ScreenY, which has no reversed form.
double CrossPlotDrawCtrlC::WorldX(short sx) const
{
    const CrossPlotDrawCtrlDataC& d = D();
    const double across = (sx - d.centreX) / (d.horizontal * d.scale);
    return d.reversed ? d.worldX - across : d.worldX + across;
}

double CrossPlotDrawCtrlC::WorldY(short sy) const
{
    const CrossPlotDrawCtrlDataC& d = D();
    return d.worldY - (sy - d.centreY) / (d.vertical * d.scale);
}

// Takes a coordinate that still includes the origin given to SetDrawArea; WorldX expects it
// already removed.
double CrossPlotDrawCtrlC::GetWorldX(short sx) const { return WorldX(static_cast<short>(sx - D().originX)); }
double CrossPlotDrawCtrlC::GetWorldY(short sy) const { return WorldY(static_cast<short>(sy - D().originY)); }

// Converts a size and not a position, so no centre is involved. Without exaggeration a figure
// keeps its true proportions, which is how DrawPole sizes the machines.
double CrossPlotDrawCtrlC::ScreenWidth(double w, bool exaggerated) const
{
    return w * D().scale * (exaggerated ? D().horizontal : 1.0);
}

double CrossPlotDrawCtrlC::ScreenHeight(double h, bool exaggerated) const
{
    return h * D().scale * (exaggerated ? D().vertical : 1.0);
}

bool CrossPlotDrawCtrlC::IsTouchScreenUsed() const
{
    // A plot whose SetModel was refused has no road model here and so answers no touch on the zoom
    // buttons.
    auto* road = dynamic_cast<RoadModelC*>(GetModel());
    return road != nullptr && road->TouchScreenUsed();
}

bool CrossPlotDrawCtrlC::WasZoomIn(short x, short y) const
{
    const CrossPlotDrawCtrlDataC& d = D();
    const int rx = x - d.originX, ry = y - d.originY;
    // Both edges count as hits. With the default places the zoom-in button takes 21 to 39 down and
    // the zoom-out button 41 to 59, so no touch hits both.
    return IsTouchScreenUsed() && rx >= d.zoomInX && rx <= d.zoomInX + d.zoomButtonSize && ry >= d.zoomInY &&
           ry <= d.zoomInY + d.zoomButtonSize;
}

bool CrossPlotDrawCtrlC::WasZoomOut(short x, short y) const
{
    const CrossPlotDrawCtrlDataC& d = D();
    const int rx = x - d.originX, ry = y - d.originY;
    return IsTouchScreenUsed() && rx >= d.zoomOutX && rx <= d.zoomOutX + d.zoomButtonSize && ry >= d.zoomOutY &&
           ry <= d.zoomOutY + d.zoomButtonSize;
}

// ---- the drawing list -------------------------------------------------------

void CrossPlotDrawCtrlC::BeginDrawing() { D().items.clear(); }

void CrossPlotDrawCtrlC::EndDrawing()
{
    // From now on the Draw methods keep centre and scale instead of fitting them to each new
    // position.
    D().drawn = true;
    BeginDraw();
    EndDraw(); // the toolkit paints the list
}

// Replays the list in the order it was filled, so later items lie over earlier ones.
void CrossPlotDrawCtrlC::Draw()
{
    for (const PlotItemT& item : D().items) {
        switch (item.kind) {
        case PlotItemT::LINE:
            // A thick line is made of one-pixel lines, each one pixel lower than the last.
            for (int w = 0; w < item.width; ++w) {
                Line(item.x1, item.y1 + w, item.x2, item.y2 + w, item.colour);
            }
            break;
        // A circle keeps its radius in x2, and a bitmap its index; AddCircle and AddBitmap must
        // fill them the same way.
        case PlotItemT::CIRCLE: Circle(item.x1, item.y1, item.x2, item.colour); break;
        case PlotItemT::RECTANGLE: Rectangle(item.x1, item.y1, item.x2, item.y2, item.colour); break;
        case PlotItemT::TEXT: Text(item.x1, item.y1, item.text, 4, item.colour, -1); break;
        case PlotItemT::BITMAP: Bitmap(item.x1, item.y1, static_cast<unsigned short>(item.x2), item.frame); break;
        }
    }
}

void CrossPlotDrawCtrlC::AddLine(int x1, int y1, int x2, int y2, const GUI::ColorT& colour, int width)
{
    PlotItemT item;
    item.kind = PlotItemT::LINE;
    item.x1 = x1;
    item.y1 = y1;
    item.x2 = x2;
    item.y2 = y2;
    item.width = width;
    item.colour = colour;
    D().items.push_back(std::move(item));
}

void CrossPlotDrawCtrlC::AddCircle(int x, int y, int radius, const GUI::ColorT& colour)
{
    PlotItemT item;
    item.kind = PlotItemT::CIRCLE;
    item.x1 = x;
    item.y1 = y;
    item.x2 = radius;
    item.colour = colour;
    D().items.push_back(std::move(item));
}

void CrossPlotDrawCtrlC::AddRectangle(int left, int top, int right, int bottom, const GUI::ColorT& colour)
{
    PlotItemT item;
    item.kind = PlotItemT::RECTANGLE;
    item.x1 = left;
    item.y1 = top;
    item.x2 = right;
    item.y2 = bottom;
    item.colour = colour;
    D().items.push_back(std::move(item));
}

void CrossPlotDrawCtrlC::AddText(int x, int y, const StringC& text, const GUI::ColorT& colour)
{
    PlotItemT item;
    item.kind = PlotItemT::TEXT;
    item.x1 = x;
    item.y1 = y;
    item.colour = colour;
    item.text = text;
    D().items.push_back(std::move(item));
}

void CrossPlotDrawCtrlC::AddBitmap(int x, int y, unsigned short index, bool frame)
{
    PlotItemT item;
    item.kind = PlotItemT::BITMAP;
    item.x1 = x;
    item.y1 = y;
    item.x2 = index;
    item.frame = frame;
    D().items.push_back(std::move(item));
}

// The arms are in pixels, 3 to each side by default, so the cross keeps its size at any zoom.
void CrossPlotDrawCtrlC::AddCross(int x, int y, const GUI::ColorT& colour)
{
    const int arm = D().crossArm;
    AddLine(x - arm, y, x + arm, y, colour);
    AddLine(x, y - arm, x, y + arm, colour);
}

// An arrow pointing down at y from above. With gap 4, size 3 and factor 4 at y = 100, the tip is
// at 96, the barbs end at 93 and the shaft at 84.
void CrossPlotDrawCtrlC::DrawArrow(int x, int y, int gap, int size, int factor)
{
    const GUI::ColorT arrow = colour(0, 15, 1);
    const int tip = y - gap;
    AddLine(x, tip, x - size, tip - size, arrow);
    AddLine(x, tip, x + size, tip - size, arrow);
    AddLine(x, tip, x, y - size * factor - gap, arrow);
}

void CrossPlotDrawCtrlC::DrawLine(double x1, double y1, double x2, double y2)
{
    const CrossPlotDrawCtrlDataC& d = D();
    const int ax = ScreenX(x1), ay = ScreenY(y1), bx = ScreenX(x2), by = ScreenY(y2);
    // Dropped only when both ends lie beyond the same edge. A line that crosses the plot with both
    // ends outside is kept, and nothing is cut at the edges here.
    if ((ax < d.plotLeft && bx < d.plotLeft) || (ax > d.plotRight && bx > d.plotRight) ||
        (ay < d.plotTop && by < d.plotTop) || (ay > d.plotBottom && by > d.plotBottom)) {
        return;
    }
    AddLine(ax, ay, bx, by, d.colour);
}

void CrossPlotDrawCtrlC::DrawDeltas(const CrossSectionC& section, const GUI::ColorT& colour)
{
    char16_t deltas[CrossSectionC::DELTAS_CHARS] = {};
    section.GetDeltasString(deltas);
    AddText(1, 1, StringC(deltas), colour);
}

// ---- the cross section --------------------------------------------------------

void CrossPlotDrawCtrlC::DrawSection(CrossSectionC* section)
{
    DrawDeltas(*section, colour(0, 15, 0));
    for (CrossSectionPointC* point = section->GetStart(); point != nullptr; point = point->GetNext()) {
        if (!bothValid(point->GetOff(), point->GetHgt())) {
            continue;
        }
        const int x = ScreenX(point->GetOff().GetDbl());
        const int y = ScreenY(point->GetHgt().GetDbl());
        // The walk goes by GetNext but the surface line by GetNextOnSurface, so a point off the
        // surface can have its symbol without breaking the line.
        const CrossSectionPointC* next = point->GetNextOnSurface();
        const auto weight = point->GetLineWeight();
        int midX = x, midY = y; // the middle of the point's surface line, where it has one
        // A surface line needs a point on the surface, a weight other than LW_NONE and a following
        // surface point with valid coordinates.
        if (point->IsOnLayerSurface() && weight != CrossSectionPointC::LW_NONE && next != nullptr &&
            bothValid(next->GetOff(), next->GetHgt())) {
            const int nx = ScreenX(next->GetOff().GetDbl());
            const int ny = ScreenY(next->GetHgt().GetDbl());
            midX = (x + nx) / 2;
            midY = (y + ny) / 2;
            // Weights up to 4 are drawn with pen 0 and higher ones with pen 3; widthOf chooses the
            // thickness separately, so weight 6 is pen 3 and two pixels.
            AddLine(x, y, nx, ny, weight <= 4 ? colour(0, 15, 0) : colour(3, 15, 0), widthOf(weight));
            if (weight == CrossSectionPointC::LW_THIN_ARROW || weight == CrossSectionPointC::LW_THICK_ARROW) {
                DrawArrow(midX, midY, 4, 3, 4);
            }
        }
        // Symbols enter the list after the point's own line and are therefore painted over it.
        switch (point->GetSymbol()) {
        case CrossSectionPointC::SYM_STRINGLINE: AddCircle(x, y, 2, colour(0, 15, 1)); break;
        case CrossSectionPointC::SYM_REFERENCE: AddCircle(x, y, 2, colour(3, 3, 1)); break;
        case CrossSectionPointC::SYM_REFERENCE_ARROW:
            AddCircle(x, y, 2, colour(3, 3, 1));
            DrawArrow(x, y, 4, 3, 4);
            break;
        case CrossSectionPointC::SYM_SETOUT_STRINGLINE: AddCross(x, y, colour(3, 15, 1)); break;
        // If the point has no surface line, midX and midY are still the point itself, and the
        // arrow stands there.
        case CrossSectionPointC::SYM_ARROW_HALFWAY: DrawArrow(midX, midY, 4, 3, 4); break;
        case CrossSectionPointC::SYM_ARROW: DrawArrow(x, y, 4, 3, 4); break;
        default: break;
        }
    }
    // Set here as well as in EndDrawing because the wizard's plot draws a section without calling
    // EndDrawing.
    D().drawn = true;
}

void CrossPlotDrawCtrlC::DrawPoleBitmap(double x, double y)
{
    AddBitmap(ScreenX(x) - D().poleHalfWidth, ScreenY(y) - D().poleHeightLessOne, D().poleBitmap, false);
}

void CrossPlotDrawCtrlC::DrawPole(const CrossSectionC* section)
{
    // Without a valid level and offset there is no place for the pole, and only the section is
    // shown.
    if (!bothValid(section->GetPoleLev(), section->GetPoleOff())) {
        return;
    }
    const double offset = section->GetPoleOff().GetDbl(), level = section->GetPoleLev().GetDbl();
    const int x = ScreenX(offset), y = ScreenY(level);
    // Sizes are taken without exaggeration so that the machine keeps its shape. h2 is the upper
    // edge and gives the smaller y. At scale 10 the edge at -1.72 m lies 17 pixels left of the
    // foot, as the cast cuts off the fraction.
    const auto box = [&](const BoxT& b) {
        AddRectangle(x + static_cast<int>(ScreenWidth(b.x1, false)), y - static_cast<int>(ScreenHeight(b.h2, false)),
                     x + static_cast<int>(ScreenWidth(b.x2, false)), y - static_cast<int>(ScreenHeight(b.h1, false)),
                     colour(0, b.pen, 1));
    };
    const auto stroke = [&](const StrokeT& s) {
        AddLine(x + static_cast<int>(ScreenWidth(s.x1, false)), y - static_cast<int>(ScreenHeight(s.h1, false)),
                x + static_cast<int>(ScreenWidth(s.x2, false)), y - static_cast<int>(ScreenHeight(s.h2, false)),
                colour(0, s.pen, 1));
    };
    // Graphic 0 is the bitmap, 1 a line with a circle on top, 2 and 3 the machines from the
    // tables; any other number draws nothing.
    switch (D().poleGraphic) {
    case 0: DrawPoleBitmap(offset, level); break;
    case 1: {
        const SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
        if (setout == nullptr) {
            break;
        }
        // The pole's top goes through ScreenY, so unlike the machines it is stretched by the
        // vertical exaggeration. The height comes from the set-out model and not from the section.
        const int top = ScreenY(level + setout->GetDouble(SV_POLE_HEIGHT).GetDbl());
        AddLine(x, y, x, top, colour(0, 0, 1));
        // The radius is 0.05 m at the present scale but at least 3 pixels: 5 at scale 100, and 3
        // at scale 10, where 0.5 would be cut to 0.
        AddCircle(x, top, std::max(3, static_cast<int>(D().scale * 0.05)), colour(0, 0, 1));
        break;
    }
    case 2:
        std::for_each(std::begin(MACHINE_2_BOXES), std::end(MACHINE_2_BOXES), box);
        std::for_each(std::begin(MACHINE_2_STROKES), std::end(MACHINE_2_STROKES), stroke);
        break;
    case 3:
        std::for_each(std::begin(MACHINE_3_BOXES), std::end(MACHINE_3_BOXES), box);
        std::for_each(std::begin(MACHINE_3_STROKES), std::end(MACHINE_3_STROKES), stroke);
        break;
    default: break;
    }
}

// ---- plan and profile ---------------------------------------------------------

bool CrossPlotDrawCtrlC::ProfileDistance(const ChainageC& chainage, double& distance) const
{
    // A profile is drawn over distance, so a chainage is converted through the active layer. False
    // means no layer, no valid chainage or no distance for it, and the callers then leave their
    // symbol out.
    LayerC* layer = ConfigContainerC::Instance()->GetActiveLayer();
    ChainageC at = chainage;
    return layer != nullptr && at.IsChainageValid() && layer->GetDistance(at, &distance);
}

// Puts the pole at the measured position: east and north in plan, distance and height in profile.
// It is the bitmap here whatever pole graphic is chosen, and other plot types draw nothing.
void CrossPlotDrawCtrlC::DrawPole(PlotT type)
{
    const SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (setout == nullptr || ConfigContainerC::Instance()->GetActiveLayer() == nullptr) {
        return;
    }
    if (type == PLOT_PLAN) {
        const DoubleC e = setout->GetDouble(SV_MEAS_E), n = setout->GetDouble(SV_MEAS_N);
        if (!bothValid(e, n)) {
            return;
        }
        const Pt3DC joined = setout->GetPt3D(SV_CTL_POINT);
        if (joined.IsValid()) {
            // Joins the pole to the point of SV_CTL_POINT. The line is added before the bitmap, so
            // the pole is painted over it.
            AddLine(ScreenX(e.GetDbl()), ScreenY(n.GetDbl()), ScreenX(joined.GetX()), ScreenY(joined.GetY()),
                    colour(3, 3, 1));
        }
        DrawPoleBitmap(e.GetDbl(), n.GetDbl());
    } else if (type == PLOT_PROFILE) {
        double distance = 0;
        const DoubleC height = setout->GetDouble(SV_MEAS_H);
        if (height.IsValid() && ProfileDistance(setout->GetChainage(SV_CUR_CHAINAGE), distance)) {
            DrawPoleBitmap(distance, height.GetDbl());
        }
    }
}

// The counterpart of DrawPole for the design position. In profile it places the cross by
// SV_DEF_CHAINAGE, where the pole uses SV_CUR_CHAINAGE.
void CrossPlotDrawCtrlC::DrawSetoutPoint(PlotT type)
{
    const SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
    if (setout == nullptr || ConfigContainerC::Instance()->GetActiveLayer() == nullptr) {
        return;
    }
    if (type == PLOT_PLAN) {
        const DoubleC e = setout->GetDouble(SV_DESIGN_E), n = setout->GetDouble(SV_DESIGN_N);
        if (bothValid(e, n)) {
            AddCross(ScreenX(e.GetDbl()), ScreenY(n.GetDbl()), colour(0, 15, 1));
        }
    } else if (type == PLOT_PROFILE) {
        double distance = 0;
        const DoubleC height = setout->GetDouble(SV_DESIGN_H);
        if (height.IsValid() && ProfileDistance(setout->GetChainage(SV_DEF_CHAINAGE), distance)) {
            AddCross(ScreenX(distance), ScreenY(height.GetDbl()), colour(0, 15, 1));
        }
    }
}

void CrossPlotDrawCtrlC::DrawStation(PlotT type)
{
    RoadModelC* road = plotRoadModel();
    // The station symbol belongs to the plan alone and is left out with a GNSS instrument.
    if (type != PLOT_PLAN || plotOnGnss() || road == nullptr) {
        return;
    }
    Pt3DC station;
    road->QueryPoint(station);
    if (station.GetE().IsValid() && station.GetN().IsValid()) {
        AddBitmap(ScreenX(station.GetX()), ScreenY(station.GetY()), BMP_STATION, true);
    }
}

bool CrossPlotDrawCtrlC::CanDraw(const GMP::SegmentC& segment) const
{
    GMP::EnvelopeC envelope;
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    if (GMP::Failed(segment.GetEnvelope(envelope)) || GMP::Failed(envelope.GetXYCoords(minX, minY, maxX, maxY))) {
        // A segment whose envelope cannot be had counts as visible; DrawLine still tests each of
        // its chords.
        return true;
    }
    const CrossPlotDrawCtrlDataC& d = D();
    const int x1 = ScreenX(minX), x2 = ScreenX(maxX), y1 = ScreenY(minY), y2 = ScreenY(maxY);
    // Both values are compared with each edge, because the mapping can swap them: y runs downwards
    // on the screen and a reversed plot turns x round.
    return !((x1 < d.plotLeft && x2 < d.plotLeft) || (x1 > d.plotRight && x2 > d.plotRight) ||
             (y1 < d.plotTop && y2 < d.plotTop) || (y1 > d.plotBottom && y2 > d.plotBottom));
}

double CrossPlotDrawCtrlC::AdjustPlotLengthToScreenScale(double length) const
{
    // k is the chord's length in pixels under the larger exaggeration. Below one pixel the chord
    // is lengthened to exactly one: 0.4 m at scale 0.5 and exaggeration 2 gives k = 0.4 and a
    // chord of 1 m.
    const double k = std::max(D().horizontal, D().vertical) * D().scale * length;
    return k < 1 ? length / k : length;
}

// The chord step of a curve and the length it is stepped over; 0 when the
// curve is not drawn as chords.
double CrossPlotDrawCtrlC::ChordStep(const GMP::SegmentC& segment, double& length) const
{
    const double tolerance = D().chordTolerance;
    // Length of arc whose chord strays from it by the tolerance: a chord over angle a strays by
    // radius * (1 - cos(a / 2)), solved here for a and multiplied by the radius. Tolerance 0.05
    // and radius 100 give about 6.32.
    const auto arcStep = [tolerance](double radius) {
        // A radius at or below half the tolerance: half circles stay within it.
        return 2 * radius * std::acos(std::max(-1.0, 1 - tolerance / radius));
    };
    double step = 0;
    length = segment.GetLength();
    switch (segment.GetGeometryType()) {
    case GMP::GeometryBaseC::eCircularArc:
        step = arcStep(std::fabs(static_cast<const GMP::CircularArcC&>(segment).GetRadius()));
        break;
    case GMP::GeometryBaseC::eClothoid:
    case GMP::GeometryBaseC::eParabola3: {
        const auto& transition = static_cast<const GMP::TransitionCurveC&>(segment);
        // The smaller radius bends most and so sets the step for the whole transition. An end
        // whose radius is NaN is passed over in favour of the other.
        const double from = std::fabs(transition.GetFromRadius()), to = std::fabs(transition.GetToRadius());
        if (std::isnan(from) && std::isnan(to)) {
            return 0;
        }
        step = arcStep(std::isnan(from) ? to : std::isnan(to) ? from : std::min(from, to));
        break;
    }
    case GMP::GeometryBaseC::eParabola2: {
        const auto& parabola = static_cast<const GMP::Parabola2C&>(segment);
        const double bend = std::fabs(parabola.GetGradeIn() - parabola.GetGradeOut());
        length = parabola.GetToPoint()->GetX() - parabola.GetFromPoint()->GetX();
        // A chord of length s strays from the parabola by bend * s * s / (8 * length), solved here
        // for s. Tolerance 0.05, a grade change of 0.04 and a length of 100 give about 31.6.
        step = std::sqrt(tolerance / bend * std::fabs(length) * 8);
        length = std::fabs(length);
        break;
    }
    default: return 0;
    }
    // The negated comparison also catches NaN. A radius of 0 ends here too, since arcStep then
    // gives 0.
    if (!(step > 0) || !std::isfinite(step)) {
        step = 0; // no radius to go by: the one-pixel chord
    }
    step = step > 0 ? AdjustPlotLengthToScreenScale(step) : 1 / (std::max(D().horizontal, D().vertical) * D().scale);
    // The caller steps by this value until the length is reached, so a step or length that would
    // never get there is turned into 0.
    return std::isfinite(step) && step > 0 && std::isfinite(length) ? step : 0;
}

// Gives the corner points of the line that stands for the segment. An empty result draws nothing,
// and neither does a single point, as DrawStringline needs two for a line; a curve that fails part
// way is drawn up to there.
std::vector<GMP::Point3DC> CrossPlotDrawCtrlC::ChordPoints(const GMP::SegmentC& segment) const
{
    std::vector<GMP::Point3DC> points;
    const GMP::Point3DC* from = segment.GetFromPoint();
    const GMP::Point3DC* to = segment.GetToPoint();
    const auto ends = [&] {
        if (from != nullptr && to != nullptr) {
            points = {*from, *to};
        }
    };
    const GMP::GeometryBaseC::TypeT type = segment.GetGeometryType();
    switch (type) {
    // Exaggeration and scale keep a straight line straight, so its two ends are enough.
    case GMP::GeometryBaseC::eLine: ends(); return points;
    case GMP::GeometryBaseC::eMultipointCurve: {
        const auto& curve = static_cast<const GMP::MultipointCurveC&>(segment);
        if (from == nullptr || to == nullptr) {
            return points;
        }
        points.push_back(*from);
        // The curve's own points go between the two ends and are joined by straight lines, without
        // a tolerance.
        for (uint32_t i = 0; i < curve.GetPointCount(); ++i) {
            GMP::Point3DC point;
            if (GMP::Failed(curve.GetPoint(i, point))) {
                return points; // drawn up to the point that cannot be read
            }
            points.push_back(point);
        }
        points.push_back(*to);
        return points;
    }
    case GMP::GeometryBaseC::eCircularArc:
    case GMP::GeometryBaseC::eClothoid:
    case GMP::GeometryBaseC::eParabola3:
    case GMP::GeometryBaseC::eParabola2: break;
    default: return points;
    }
    GMP::SegmentC& curve = const_cast<GMP::SegmentC&>(segment); // Create() builds the curve's cached form only
    // Arcs and transitions are built before ChordStep and ComputePointAlongCurve use them below;
    // if that fails, nothing is drawn.
    if (type == GMP::GeometryBaseC::eCircularArc && GMP::Failed(static_cast<GMP::CircularArcC&>(curve).Create())) {
        return points;
    }
    if ((type == GMP::GeometryBaseC::eClothoid || type == GMP::GeometryBaseC::eParabola3) &&
        GMP::Failed(static_cast<GMP::TransitionCurveC&>(curve).Create())) {
        return points;
    }
    if (type == GMP::GeometryBaseC::eParabola2) {
        const auto& parabola = static_cast<const GMP::Parabola2C&>(segment);
        // Equal grades make a straight line. ChordStep would divide by the grade change, so this
        // case must leave before it.
        if (std::fabs(parabola.GetGradeIn() - parabola.GetGradeOut()) < 1e-10) {
            ends();
            return points;
        }
    }
    double length = 0;
    const double step = ChordStep(segment, length);
    // A step of 0 means that the curve cannot be stepped; the loop below would not end with it.
    if (step <= 0 || from == nullptr) {
        return points;
    }
    // A parabola is measured along x, the others along the curve; one that
    // runs backwards is stepped in its own direction.
    const bool alongX = type == GMP::GeometryBaseC::eParabola2;
    const double sign = alongX && to != nullptr && to->GetX() < from->GetX() ? -1.0 : 1.0;
    const auto at = [&](double station) {
        GMP::Point3DC point;
        const auto projection = alongX ? GMP::CurveC::eProjAlongX : GMP::CurveC::eProjAlongCurve;
        // Stations count up from 0, and the sign turns them for a parabola that runs backwards:
        // from x = 150 to x = 100, station 10 is asked for as -10.
        if (GMP::Failed(segment.ComputePointAlongCurve(sign * station, 0, point, projection, GMP::CurveC::eExtCurveBoth)) ||
            !std::isfinite(point.GetX()) || !std::isfinite(point.GetY())) {
            return false; // the curve ends at a point that cannot be computed (an arc of radius 0)
        }
        points.push_back(point);
        return true;
    };
    if (!at(0)) {
        return points;
    }
    double station = 0;
    // Stops short of the end, which is added separately, so that the end point is not doubled. A
    // length of 10 with step 4 gives 0, 4, 8 and 10; a length of 8 gives 0, 4 and 8.
    while (station + step < length) {
        station += step;
        if (!at(station)) {
            return points;
        }
    }
    (void)at(length); // the last chord reaches the end
    return points;
}

// Draws the segments one by one in the colour last set with SetColours; holder keeps the polyline
// alive until the last one is done.
void CrossPlotDrawCtrlC::DrawStringline(const StringlineC* stringline, bool plan)
{
    GMP::RefCountPtrC<GMP::Polyline3DC> holder;
    const GMP::Polyline2DC* geometry = stringline != nullptr ? geometryOf(*stringline, plan, holder) : nullptr;
    if (geometry == nullptr) {
        return;
    }
    const std::size_t count = geometry->GetSegmentCount();
    // Limits the work for long lines: of 1001 segments the indices 0, 5 and so on up to 1000 are
    // drawn, 201 in all, while 1000 segments are all drawn.
    const std::size_t every = count > THINNED_ABOVE ? THINNING_STEP : 1;
    for (std::size_t index = 0; index < count; index += every) {
        GMP::RefCountPtrC<GMP::SegmentC> segment;
        // A segment that cannot be read or lies outside the plot is passed over, and the rest are
        // still drawn.
        if (GMP::Failed(geometry->GetSegment(static_cast<uint32_t>(index), segment)) || segment.Get() == nullptr ||
            !CanDraw(*segment.Get())) {
            continue;
        }
        const std::vector<GMP::Point3DC> points = ChordPoints(*segment.Get());
        for (std::size_t i = 1; i < points.size(); ++i) {
            DrawLine(points[i - 1].GetX(), points[i - 1].GetY(), points[i].GetX(), points[i].GetY());
        }
    }
}

// ---- the three drawings -------------------------------------------------------

void CrossPlotDrawCtrlC::Draw(CrossSectionC* section)
{
    if (section == nullptr) {
        return;
    }
    // Fits only when neither flag is set: a drawing already made or a scale already chosen keeps
    // its view, and new positions then move the pole and not the picture.
    if (!IsDrawn() && !IsScaled()) {
        // An empty section has no extents to fit to, so the fitting waits for the first section
        // with points.
        if (section->GetStart() == nullptr) {
            return;
        }
        SetMaxMinValues(section, true);
        SetScale();
    }
    // The order of the calls is the order of painting: the pole comes last and lies over the
    // section.
    BeginDrawing();
    DrawSection(section);
    DrawPole(section);
    EndDrawing();
}

void CrossPlotDrawCtrlC::DrawLayer(LayerC* layer, PlotT type)
{
    RoadModelC* road = plotRoadModel();
    if (road == nullptr || ConfigContainerC::Instance()->GetActiveSetoutModel() == nullptr || layer == nullptr ||
        type != PLOT_PLAN) {
        return;
    }
    const StringlineC* centreline = layer->GetCenterline();
    if (!IsDrawn() && !IsScaled()) {
        // Fitted to the centreline alone, so a pole or design point far from it can lie outside
        // the first view.
        SetMaxMinValues(centreline, true);
        SetScale();
    }
    BeginDrawing();
    // Sets the colour for the centreline and also for the deltas text below, both of which read it
    // from the plot's data.
    SetColours(0, 15, 1);
    DrawStringline(centreline, true);
    DrawSetoutPoint(PLOT_PLAN);
    DrawPole(PLOT_PLAN);
    DrawStation(PLOT_PLAN);
    DrawDeltas(*road->GetCrossSection(), D().colour);
    EndDrawing();
}

void CrossPlotDrawCtrlC::Draw(const StringlineC* stringline, PlotT type)
{
    auto* road = dynamic_cast<RoadModelC*>(GetModel());
    // Cross sections have their own Draw and are turned away here, as is a plot without a road
    // model, whose section supplies the deltas.
    if (stringline == nullptr || road == nullptr || (type != PLOT_PLAN && type != PLOT_PROFILE)) {
        return;
    }
    const bool plan = type == PLOT_PLAN;
    if (!IsDrawn() && !IsScaled()) {
        SetMaxMinValues(stringline, plan);
        SetScale();
    }
    BeginDrawing();
    DrawStringline(stringline, plan);
    if (plan) {
        DrawPole(PLOT_PLAN);
        // Added after the pole, so the design point's cross is painted over the bitmap.
        DrawSetoutPoint(PLOT_PLAN);
    } else {
        DrawPole(PLOT_PROFILE);
        DrawSetoutPoint(PLOT_PROFILE);
    }
    DrawDeltas(*road->GetCrossSection(), D().colour);
    EndDrawing();
}

// ---- notifications ------------------------------------------------------------

void CrossPlotDrawCtrlC::Redraw(CrossSectionC* section)
{
    // An empty section leaves the last drawing standing instead of clearing it.
    if (section != nullptr && section->GetStart() != nullptr) {
        Draw(section);
    }
}

// The cross section comes from the road model; plan and profile both draw the layer's centreline.
// Without a road model nothing is redrawn, whatever the type.
void CrossPlotDrawCtrlC::DrawPlot(PlotT type, LayerC& layer)
{
    RoadModelC* road = plotRoadModel();
    if (road == nullptr) {
        return;
    }
    switch (type) {
    case PLOT_CROSS_SECTION: Redraw(road->GetCrossSection()); break;
    case PLOT_PLAN: DrawLayer(&layer, PLOT_PLAN); break;
    case PLOT_PROFILE: Draw(layer.GetCenterline(), PLOT_PROFILE); break;
    default: break;
    }
}

void CrossPlotDrawCtrlC::OnSetoutModelChanged(unsigned short event, unsigned long)
{
    ConfigContainerC* configs = ConfigContainerC::Instance();
    const RoadConfigModelC* config = configs->GetActiveRoadConfigModel();
    LayerC* layer = configs->GetActiveLayer();
    // A plot out of sight is not drawn on each position: the page draws it
    // afresh when it is shown again.
    const GUI::BaseDialogC* page = GetDialog();
    // A plot that belongs to no page is treated as one out of sight.
    if (event != EV_SETOUT_CHANGED || config == nullptr || layer == nullptr || page == nullptr || !page->IsShown()) {
        return;
    }
    DrawPlot(config->GetPlotType(), *layer);
}

void CrossPlotDrawCtrlC::OnRoadConfigModelChanged(unsigned short event, unsigned long param)
{
    RoadModelC* road = plotRoadModel();
    if (road == nullptr) {
        return;
    }
    switch (event) {
    case EV_VERTICAL_EXAGGERATION_CHANGED:
        // The plot holds a copy of the factor, so it is read again before the redraw. The scale
        // stays, and only the vertical stretch changes.
        D().vertical = GetVerticalExgFromConfigModel();
        Redraw(road->GetCrossSection());
        break;
    case EV_PLOT_TYPE_CHANGED:
        // The old section and both flags are cleared before the method handles the new position,
        // so that a drawing it sets off is fitted to the new type and not to the old view.
        road->GetCrossSection()->Destroy();
        SetDrawn(false);
        SetScaled(false);
        if (SetoutMethodI* method = ConfigContainerC::Instance()->GetActiveSetoutMethod()) {
            method->OnRoadModelChanged(EV_NEW_POSITION, 0);
        }
        break;
    case EV_POLE_GRAPHIC_CHANGED:
        // The same graphic again causes no redraw.
        if (static_cast<PoleGraphicT>(param) != D().poleGraphic) {
            D().poleGraphic = static_cast<PoleGraphicT>(param);
            Redraw(road->GetCrossSection());
        }
        break;
    default: break;
    }
}

// ---- the wizard's plot --------------------------------------------------------

CrossPlotWizardDrawC::CrossPlotWizardDrawC() { SetHeadingHeight(0); }

CrossPlotWizardDrawC::~CrossPlotWizardDrawC()
{
    if (m_section != nullptr) {
        // Called before the unique_ptr deletes the section object; a plot that was never asked for
        // a section has none to destroy.
        m_section->Destroy();
    }
}

// Makes the section on the first request and keeps owning it, so the caller fills it but must not
// delete it. Until then Draw() paints nothing.
CrossSectionC* CrossPlotWizardDrawC::GetCrossSection()
{
    if (m_section == nullptr) {
        m_section = std::make_unique<CrossSectionC>();
    }
    return m_section.get();
}

// Rebuilds the list within the paint itself, so changes to the section show at the next paint
// without a separate drawing call. No pole is drawn.
void CrossPlotWizardDrawC::Draw()
{
    if (m_section == nullptr) {
        return;
    }
    BeginDrawing();
    DrawSection(m_section.get());
    // The class name is needed: a plain Draw() would call this method again without end.
    CrossPlotDrawCtrlC::Draw(); // paints the list just made
}

} // namespace WYM
