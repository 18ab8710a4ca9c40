#pragma once
// The map page: a frame the map library fills. The toolkit keeps the view
// (its layers and the extent shown) and turns map coordinates into pixels;
// what a layer shows is drawn by the layer (the map library's layers
// derive LayerC).
//
// Decisions of this toolkit:
// - Map coordinates are plane easting (x) and northing (y), north up. The
//   filter extent (the part of the map shown) is fitted into the dialog's
//   body keeping the scale equal in both directions; with no filter extent
//   the full extent is shown.
// - The full extent is the union of the extents of the layers that do not
//   ignore theirs (IgnoreExtent).
// - The view owns its layers.
// - RedrawChanges repaints and answers 0; Center(point, redraw) moves the
//   filter extent's centre to the point.
// - The drawing primitives of the dialog take map coordinates and work
//   only while the dialog paints (inside Draw and the layers' Draw).
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_DrawCtrl.h"

#include <memory>
#include <vector>

namespace GUI {

class MapDialogC;

struct MapPointT {
    double x = 0.0;
    double y = 0.0;
};

struct MapExtentT {
    double minX = 0.0, minY = 0.0, maxX = 0.0, maxY = 0.0;
    bool valid = false;

    void Include(const MapExtentT& other);
    void Include(const MapPointT& point);
};

class LayerC {
public:
    explicit LayerC(long layerId = 0) : m_id(layerId) {}
    virtual ~LayerC() = default;

    long GetLayerId() const { return m_id; }
    void IgnoreExtent(bool ignore) { m_ignoreExtent = ignore; }
    bool IsExtentIgnored() const { return m_ignoreExtent; }
    virtual MapExtentT GetExtent() const { return {}; }
    virtual void Draw(MapDialogC& /*map*/) {}

private:
    long m_id;
    bool m_ignoreExtent = false;
};

class MapViewC {
public:
    // The view takes the layer over; false for null.
    bool AddLayer(LayerC* layer);
    long GetLayerCount() const { return static_cast<long>(m_layers.size()); }
    LayerC* GetLayer(long index) const;
    MapExtentT GetFullExtent() const;
    MapExtentT GetFilterExtent() const { return m_filter.valid ? m_filter : GetFullExtent(); }
    void SetFilterExtent(const MapExtentT& extent, bool redraw);

private:
    std::vector<std::unique_ptr<LayerC>> m_layers;
    MapExtentT m_filter;
};

class MapDialogC : public DialogC {
public:
    MapViewC* GetMapView() { return &m_view; }
    // The map library's own drawing, after the layers.
    virtual void Draw() {}
    long RedrawChanges();
    void Center(const MapPointT& point, bool redraw);

    // The pixel of a map point in the current painting, and the primitives.
    PointT ToScreen(const MapPointT& point) const;
    void Line(const MapPointT& from, const MapPointT& to, const ColorT& color);
    void Circle(const MapPointT& centre, int radiusPixels, const ColorT& color);
    void Text(const MapPointT& at, const StringC& text, const ColorT& color, int offsetX = 0, int offsetY = 0);

    void Paint(CanvasC& canvas, const RectT& body) override;

private:
    MapViewC m_view;
    CanvasC* m_canvas = nullptr;
    RectT m_area;
    MapExtentT m_shown;
    double m_scale = 1.0; // pixels per map unit
};

} // namespace GUI
