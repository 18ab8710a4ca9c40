/*
 * Draws a map into a dialog's body, turning map coordinates into pixels. The view holds the
 * counted layers and the filter extent. Paint first fixes the area, the extent shown and the
 * scale, which Pixel uses for each conversion, and only then lets the layers and the dialog's own
 * Draw run. They call back into the primitives here, which reach the canvas through a pointer that
 * Paint sets for that time alone.
 */
#include "uikit/GUI_MapDialog.h"

#include "uikit/GUI_Desktop.h"

#include <algorithm>
#include <cmath>

namespace GUI {

namespace {

// How far off the area a point may lie and still be drawn, in pixels: the
// texts beside a point show while the point is a little off, and every
// pixel stays well inside int.
constexpr double c_far = 1024.0;

// The pixel colour of a layer's colour drawn straight on the map, whose
// background is white: white (15), the layers' drawing colour, is drawn
// black. A text on a box of its own keeps the palette's colours, so that a
// white text on a dark box stays white.
uint32_t onMap(const ColorT& color)
{
    // Only the low four bits are compared, so 0x1F counts as white just as 0x0F does.
    return (color.ucColor & 0x0F) == 15 ? CanvasC::BLACK : color.Rgb();
}

} // namespace

void MapExtentT::Include(const MapExtentT& other)
{
    if (!other.valid) {
        return;
    }
    Include(MapPointT{other.minX, other.minY});
    Include(MapPointT{other.maxX, other.maxY});
}

void MapExtentT::Include(const MapPointT& point)
{
    // The zeros of an invalid extent are no real corner. The first point replaces them, so
    // including (5, 7) gives 5, 7, 5, 7 and not a box that stretches to the origin.
    if (!valid) {
        *this = {point.x, point.y, point.x, point.y, true};
        return;
    }
    minX = std::min(minX, point.x);
    minY = std::min(minY, point.y);
    maxX = std::max(maxX, point.x);
    maxY = std::max(maxY, point.y);
}

MapViewC::~MapViewC()
{
    for (LayerC* layer : m_layers) {
        (void)layer->Release(); // the count left belongs to the layer's other holders
    }
}

bool MapViewC::AddLayer(LayerC* layer)
{
    if (layer == nullptr || std::find(m_layers.begin(), m_layers.end(), layer) != m_layers.end()) {
        return false;
    }
    layer->AddRef();
    m_layers.push_back(layer);
    DesktopC::Instance()->Invalidate();
    return true;
}

LayerC* MapViewC::GetLayer(long index) const
{
    return index >= 0 && index < GetLayerCount() ? m_layers[static_cast<std::size_t>(index)] : nullptr;
}

MapExtentT MapViewC::GetFullExtent() const
{
    MapExtentT full;
    for (const auto& layer : m_layers) {
        if (!layer->IsExtentIgnored()) {
            full.Include(layer->GetExtent());
        }
    }
    return full;
}

void MapViewC::SetFilterExtent(const MapExtentT& extent, bool redraw)
{
    // An invalid extent takes the filter away: GetFilterExtent then answers with the full extent
    // again.
    m_filter = extent;
    if (redraw) {
        DesktopC::Instance()->Invalidate();
    }
}

long MapDialogC::RedrawChanges()
{
    DesktopC::Instance()->Invalidate();
    return 0;
}

void MapDialogC::Center(const MapPointT& point, bool redraw)
{
    MapExtentT extent = m_view.GetFilterExtent();
    // With no filter set, the extent read here is the full one, and its size becomes the new
    // filter's; layers added later then no longer widen what is shown. The 50s give the same 100
    // by 100 map that Paint falls back to.
    const double halfWidth = extent.valid ? (extent.maxX - extent.minX) / 2 : 50.0;
    const double halfHeight = extent.valid ? (extent.maxY - extent.minY) / 2 : 50.0;
    m_view.SetFilterExtent({point.x - halfWidth, point.y - halfHeight, point.x + halfWidth, point.y + halfHeight, true},
                           redraw);
}

MapDialogC::PixelT MapDialogC::Pixel(const MapPointT& point) const
{
    const double centreX = (m_shown.minX + m_shown.maxX) / 2, centreY = (m_shown.minY + m_shown.maxY) / 2;
    // Pixel rows grow downwards while northings grow upwards, hence the minus for y. At scale 2, a
    // point 10 units north of the centre lands 20 pixels above the middle of the area.
    return {(m_area.left + m_area.right) / 2 + (point.x - centreX) * m_scale,
            (m_area.top + m_area.bottom) / 2 - (point.y - centreY) * m_scale};
}

bool MapDialogC::IsNear(const PixelT& pixel) const
{
    // A NaN coordinate fails these comparisons, so such a point counts as not near and is left out
    // before any rounding.
    return pixel.x > m_area.left - c_far && pixel.x < m_area.right + c_far && pixel.y > m_area.top - c_far &&
           pixel.y < m_area.bottom + c_far;
}

PointT MapDialogC::ToScreen(const MapPointT& point) const
{
    const PixelT pixel = Pixel(point);
    // Clamped before rounding, because far zoomed in a pixel may exceed the range of int. With the
    // area's left at 0, a pixel at -5000 becomes -1024.
    return {static_cast<int>(std::lround(std::clamp(pixel.x, m_area.left - c_far, m_area.right + c_far))),
            static_cast<int>(std::lround(std::clamp(pixel.y, m_area.top - c_far, m_area.bottom + c_far)))};
}

void MapDialogC::Line(const MapPointT& from, const MapPointT& to, const ColorT& color)
{
    // The part of the line inside the area (Liang-Barsky), so that a line
    // from far off the page is drawn only where it shows.
    const PixelT a = Pixel(from), b = Pixel(to);
    const double dx = b.x - a.x, dy = b.y - a.y;
    double enter = 0.0, leave = 1.0;
    // Each row {p, q} is one edge, and the line is inside it where t * p <= q. For x from -50 to
    // 150 in an area from 0 to 100, the left row {-200, -50} gives enter 0.25 and the right row
    // {200, 149} gives leave 0.745, so x runs from 0 to 99.
    const double tests[4][2] = {{-dx, a.x - m_area.left},
                                {dx, m_area.right - 1 - a.x},
                                {-dy, a.y - m_area.top},
                                {dy, m_area.bottom - 1 - a.y}};
    for (const auto& [p, q] : tests) {
        // The line runs parallel to this edge, so there is no crossing to divide for: it lies
        // wholly outside when q is negative, and otherwise the edge does not limit it.
        if (p == 0.0) {
            if (q < 0.0) {
                return;
            }
            continue;
        }
        const double t = q / p;
        if (p < 0.0) {
            enter = std::max(enter, t);
        } else {
            leave = std::min(leave, t);
        }
    }
    // The line leaves one edge's inner side before it has entered another's, so it misses the
    // area.
    if (!(enter <= leave)) {
        return;
    }
    LineAt({static_cast<int>(std::lround(a.x + enter * dx)), static_cast<int>(std::lround(a.y + enter * dy))},
           {static_cast<int>(std::lround(a.x + leave * dx)), static_cast<int>(std::lround(a.y + leave * dy))}, color);
}

void MapDialogC::Circle(const MapPointT& centre, int radiusPixels, const ColorT& color)
{
    // IsNear has to come first: ToScreen would pull a far centre to the limit and the circle would
    // appear in a place where it is not.
    if (m_canvas != nullptr && IsNear(Pixel(centre))) {
        m_canvas->Circle(ToScreen(centre), radiusPixels, onMap(color));
    }
}

void MapDialogC::Text(const MapPointT& at, const StringC& text, const ColorT& color, int offsetX, int offsetY)
{
    if (IsNear(Pixel(at))) {
        const PointT pixel = ToScreen(at);
        // The offset is added after the conversion, so the text keeps its distance in pixels from
        // the point at any zoom.
        TextAt({pixel.x + offsetX, pixel.y + offsetY}, text, color);
    }
}

void MapDialogC::TextOn(const MapPointT& at, const StringC& text, const ColorT& color, const ColorT& background,
                        int offsetX, int offsetY)
{
    if (IsNear(Pixel(at))) {
        const PointT pixel = ToScreen(at);
        TextAt({pixel.x + offsetX, pixel.y + offsetY}, text, color, &background);
    }
}

void MapDialogC::LineAt(const PointT& from, const PointT& to, const ColorT& color)
{
    if (m_canvas != nullptr) {
        m_canvas->Line(from, to, onMap(color));
    }
}

void MapDialogC::TextAt(const PointT& at, const StringC& text, const ColorT& color, const ColorT* background)
{
    if (m_canvas == nullptr) {
        return;
    }
    if (background != nullptr) {
        m_canvas->FillRect({at.x, at.y, at.x + CanvasC::TextWidth(text.View()), at.y + CanvasC::LineHeight()},
                           background->Rgb());
    }
    m_canvas->Text(at.x, at.y, text.View(), background != nullptr ? color.Rgb() : onMap(color));
}

void MapDialogC::Paint(CanvasC& canvas, const RectT& body)
{
    // One pixel on each side is left to the frame, which the clip set below then keeps the layers
    // from painting over.
    m_area = {body.left + 1, body.top + 1, body.right - 1, body.bottom - 1};
    canvas.FrameRect(body, CanvasC::BLACK);
    m_shown = m_view.GetFilterExtent();
    if (!m_shown.valid) {
        m_shown = {-50.0, -50.0, 50.0, 50.0, true};
    }
    // An extent of a single point has no width or height; the lower bound keeps the divisions
    // below from dividing by zero.
    const double width = std::max(m_shown.maxX - m_shown.minX, 1e-9);
    const double height = std::max(m_shown.maxY - m_shown.minY, 1e-9);
    // The smaller ratio makes both directions fit, with 4 pixels free at either side. An area of
    // 208 by 108 showing 100 by 100 units gives min(2, 1) = 1.
    m_scale = std::min((m_area.Width() - 8) / width, (m_area.Height() - 8) / height);
    const RectT clip = canvas.GetClip();
    // Intersected, so that the map cannot paint outside the clip the caller had set; that clip is
    // put back at the end.
    canvas.SetClip(clip.Intersect(m_area));
    m_canvas = &canvas;
    for (long i = 0; i < m_view.GetLayerCount(); ++i) {
        m_view.GetLayer(i)->Draw(*this);
    }
    Draw();
    m_canvas = nullptr;
    canvas.SetClip(clip);
}

} // namespace GUI
