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
// - Layers are reference counted (held through GMP::RefCountPtrC by the
//   pages that keep one): the view holds one count of each of its layers
//   and lets it go when it is destroyed.
// - The view and each layer carry a spatial reference (the frame their
//   coordinates are in); a layer without one draws in the view's. The
//   toolkit keeps them and converts nothing: the map library's layers do.
// - A layer may carry a view transform (SetViewTransform, not owned): the
//   map library's layers then draw their points through it in place of
//   their spatial reference (a view in a system of the screen's own, such
//   as a plane's); the owner clears it before the transform ends.
// - RedrawChanges repaints and answers 0; Center(point, redraw) moves the
//   filter extent's centre to the point.
// - The drawing primitives of the dialog take map coordinates and work
//   only while the dialog paints (inside Draw and the layers' Draw).
//   ToScreen answers with the last painting's scale, also afterwards.
//   Lines are drawn only where they cross the map's area; points, circles
//   and texts only while they lie near it (ToScreen keeps a far point at
//   that distance), however far in the map is zoomed.
// - The map's background is white. The primitives draw a colour through the
//   palette (ColorT::Rgb), except that white (15), the colour the layers
//   draw their points, lines and ids in, is drawn black; a text on a box of
//   its own (TextOn, TextAt with a background) keeps the palette's colours,
//   so a white id on a dark box stays white.
#include "uikit/GUI_Dialog.h"
#include "uikit/GUI_DrawCtrl.h"
#include "utilkit/UTL_RefCounter.h"

#include "GMP_RefCountPtr.h"
#include "GMP_SpatialReference.h"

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

using SpatialReferencePtrT = GMP::RefCountPtrC<GMP::SpatialReferenceC>;

// Puts a point given in `reference` on the map in a view of its own; false
// leaves the point off the map.
class ViewTransformI {
public:
    virtual ~ViewTransformI() = default;
    [[nodiscard]] virtual bool ToView(double x, double y, double z, const SpatialReferencePtrT& reference,
                                      MapPointT& out) const = 0;
};

class LayerC : public UTL::RefCounterC {
public:
    explicit LayerC(long layerId = 0) : m_id(layerId) {}

    long GetLayerId() const { return m_id; }
    void IgnoreExtent(bool ignore) { m_ignoreExtent = ignore; }
    bool IsExtentIgnored() const { return m_ignoreExtent; }
    void SetSpatialReference(const SpatialReferencePtrT& reference) { m_reference = reference; }
    const SpatialReferencePtrT& GetSpatialReference() const { return m_reference; }
    void SetViewTransform(const ViewTransformI* transform) { m_transform = transform; }
    const ViewTransformI* GetViewTransform() const { return m_transform; }
    virtual MapExtentT GetExtent() const { return {}; }
    virtual void Draw(MapDialogC& /*map*/) {}

private:
    long m_id;
    bool m_ignoreExtent = false;
    SpatialReferencePtrT m_reference;
    const ViewTransformI* m_transform = nullptr;
};

class MapViewC {
public:
    MapViewC() = default;
    MapViewC(const MapViewC&) = delete;
    MapViewC& operator=(const MapViewC&) = delete;
    ~MapViewC();

    // The view takes a count of the layer, drawn above those added before;
    // false for null and for a layer the view holds already.
    [[nodiscard]] bool AddLayer(LayerC* layer);
    long GetLayerCount() const { return static_cast<long>(m_layers.size()); }
    LayerC* GetLayer(long index) const;
    MapExtentT GetFullExtent() const;
    MapExtentT GetFilterExtent() const { return m_filter.valid ? m_filter : GetFullExtent(); }
    void SetFilterExtent(const MapExtentT& extent, bool redraw);
    void SetSpatialReference(const SpatialReferencePtrT& reference) { m_reference = reference; }
    const SpatialReferencePtrT& GetSpatialReference() const { return m_reference; }

private:
    std::vector<LayerC*> m_layers;
    MapExtentT m_filter;
    SpatialReferencePtrT m_reference;
};

class MapDialogC : public DialogC {
public:
    MapViewC* GetMapView() { return &m_view; }
    const MapViewC* GetMapView() const { return &m_view; }
    // The map library's own drawing, after the layers.
    virtual void Draw() {}
    long RedrawChanges();
    void Center(const MapPointT& point, bool redraw);

    // The pixel of a map point in the current painting, and the primitives.
    PointT ToScreen(const MapPointT& point) const;
    void Line(const MapPointT& from, const MapPointT& to, const ColorT& color);
    void Circle(const MapPointT& centre, int radiusPixels, const ColorT& color);
    void Text(const MapPointT& at, const StringC& text, const ColorT& color, int offsetX = 0, int offsetY = 0);
    // The text on a filled box of `background` (inverse text).
    void TextOn(const MapPointT& at, const StringC& text, const ColorT& color, const ColorT& background,
                int offsetX = 0, int offsetY = 0);
    // The painting's map area in pixels, its scale (pixels per map unit),
    // and primitives at pixels (scale bars, labels fixed on the page).
    const RectT& GetArea() const { return m_area; }
    double GetScale() const { return m_scale; }
    void LineAt(const PointT& from, const PointT& to, const ColorT& color);
    void TextAt(const PointT& at, const StringC& text, const ColorT& color, const ColorT* background = nullptr);

    void Paint(CanvasC& canvas, const RectT& body) override;

private:
    struct PixelT {
        double x, y;
    };
    PixelT Pixel(const MapPointT& point) const;
    bool IsNear(const PixelT& pixel) const;

    MapViewC m_view;
    CanvasC* m_canvas = nullptr;
    RectT m_area;
    MapExtentT m_shown;
    double m_scale = 1.0; // pixels per map unit
};

} // namespace GUI
