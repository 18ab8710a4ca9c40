#include "uikit/GUI_MapDialog.h"

#include "uikit/GUI_Desktop.h"

#include <algorithm>
#include <cmath>

namespace GUI {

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
    if (!valid) {
        *this = {point.x, point.y, point.x, point.y, true};
        return;
    }
    minX = std::min(minX, point.x);
    minY = std::min(minY, point.y);
    maxX = std::max(maxX, point.x);
    maxY = std::max(maxY, point.y);
}

bool MapViewC::AddLayer(LayerC* layer)
{
    if (layer == nullptr) {
        return false;
    }
    m_layers.emplace_back(layer);
    DesktopC::Instance()->Invalidate();
    return true;
}

LayerC* MapViewC::GetLayer(long index) const
{
    return index >= 0 && index < GetLayerCount() ? m_layers[static_cast<std::size_t>(index)].get() : nullptr;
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
    const double halfWidth = extent.valid ? (extent.maxX - extent.minX) / 2 : 50.0;
    const double halfHeight = extent.valid ? (extent.maxY - extent.minY) / 2 : 50.0;
    m_view.SetFilterExtent({point.x - halfWidth, point.y - halfHeight, point.x + halfWidth, point.y + halfHeight, true},
                           redraw);
}

PointT MapDialogC::ToScreen(const MapPointT& point) const
{
    const double centreX = (m_shown.minX + m_shown.maxX) / 2, centreY = (m_shown.minY + m_shown.maxY) / 2;
    const int x = (m_area.left + m_area.right) / 2 + static_cast<int>(std::lround((point.x - centreX) * m_scale));
    const int y = (m_area.top + m_area.bottom) / 2 - static_cast<int>(std::lround((point.y - centreY) * m_scale));
    return {x, y};
}

void MapDialogC::Line(const MapPointT& from, const MapPointT& to, const ColorT& color)
{
    if (m_canvas != nullptr) {
        m_canvas->Line(ToScreen(from), ToScreen(to), color.Rgb());
    }
}

void MapDialogC::Circle(const MapPointT& centre, int radiusPixels, const ColorT& color)
{
    if (m_canvas != nullptr) {
        m_canvas->Circle(ToScreen(centre), radiusPixels, color.Rgb());
    }
}

void MapDialogC::Text(const MapPointT& at, const StringC& text, const ColorT& color, int offsetX, int offsetY)
{
    if (m_canvas != nullptr) {
        const PointT pixel = ToScreen(at);
        m_canvas->Text(pixel.x + offsetX, pixel.y + offsetY, text.View(), color.Rgb());
    }
}

void MapDialogC::Paint(CanvasC& canvas, const RectT& body)
{
    m_area = {body.left + 1, body.top + 1, body.right - 1, body.bottom - 1};
    canvas.FrameRect(body, CanvasC::BLACK);
    m_shown = m_view.GetFilterExtent();
    if (!m_shown.valid) {
        m_shown = {-50.0, -50.0, 50.0, 50.0, true};
    }
    const double width = std::max(m_shown.maxX - m_shown.minX, 1e-9);
    const double height = std::max(m_shown.maxY - m_shown.minY, 1e-9);
    m_scale = std::min((m_area.Width() - 8) / width, (m_area.Height() - 8) / height);
    const RectT clip = canvas.GetClip();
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
