#pragma once
// How the map layers put the geometry library's objects on a map page:
// points converted into the frame a layer draws in, and a geometry drawn
// with its symbol.
//
// Decisions of this stand-in:
// - A geometry's vertices are in the geometry's spatial reference. A point
//   is converted into the target spatial reference unless it is in that
//   reference already (the same object, or an equal geographic one), the
//   target is null or the point's reference is unknown (kind 0): then its
//   X and Y are taken as they are. A point of a local datum goes, while a
//   coordinate system is active (the job's), through that system into
//   WGS84 geographic coordinates, shifting the datum, and from there into
//   the target (the map's plane is laid on WGS84 coordinates), so that a
//   feature of the job's grid lies on the measured points it was made
//   from. Any other point is converted without datum shift, a grid's
//   points through the geographic coordinates of its own ellipsoid and
//   datum kind; a point that cannot be converted is left off the map.
// - With a view transform (GUI_MapDialog.h) the transform places every
//   point instead.
// - A geometry is drawn as chains of vertices: a point or each point of a
//   multipoint alone; a curve (line, arc, clothoid, ...) from its start to
//   its end; a polyline segment by segment. Given a tolerance (the layers
//   drawing give a pixel), a curved element is followed piece by piece, each
//   piece halved (up to 14 times) until the curve's point in its middle lies
//   within the tolerance of its chord; without one (extents), every element
//   goes from its start to its end. A circular arc that ends where it
//   starts (and has a centre elsewhere) is the full circle (IsFullCircle),
//   drawn as its two halves; its extent is that of the four points where
//   it crosses the axes through its centre.
// - Symbols: a line symbol draws the chains as one-pixel lines in its
//   colour (width, pattern and arrows are kept by the symbol, not drawn);
//   a point icon draws a circle of 3 pixels around each vertex in its
//   colour; a text symbol writes its text at each vertex with its offsets,
//   centred on the vertex with anchor 1, on a box of its background colour
//   when it fills. Without a symbol vertices are black circles of 2 pixels
//   and chains black lines.
#include "uikit/GUI_MapDialog.h"

#include "GMP_ProjectionHelper.h"

#include <functional>
#include <vector>

namespace GMP {
class CircularArcC;
class GeometryBaseC;
class Point3DC;
}

namespace GUI {
class SymbolC;
}

namespace ABL {

class MapDrawingC {
public:
    using ChainT = std::vector<GUI::MapPointT>;

    explicit MapDrawingC(GUI::SpatialReferencePtrT target, const GUI::ViewTransformI* view = nullptr)
        : m_target(std::move(target)), m_view(view)
    {
    }
    // In the frame the layer draws in: its reference and view transform.
    explicit MapDrawingC(const GUI::LayerC& layer)
        : MapDrawingC(layer.GetSpatialReference(), layer.GetViewTransform())
    {
    }

    // `point`, in `reference`, in the target frame; false when it cannot be
    // converted.
    [[nodiscard]] bool ToMap(const GMP::Point3DC& point, const GUI::SpatialReferencePtrT& reference,
                             GUI::MapPointT& mapPoint) const;
    // The vertex chains of `geometry` in the target frame; curved elements
    // within `tolerance` (target units; 0: as chords).
    [[nodiscard]] std::vector<ChainT> ChainsOf(const GMP::GeometryBaseC& geometry, double tolerance = 0.0) const;
    [[nodiscard]] static GUI::MapExtentT ExtentOf(const std::vector<ChainT>& chains);
    [[nodiscard]] static bool IsFullCircle(const GMP::CircularArcC& arc);
    // One pixel of the painting of `map`, in map units.
    [[nodiscard]] static double PixelOf(const GUI::MapDialogC& map) { return map.GetScale() > 0.0 ? 1.0 / map.GetScale() : 0.0; }
    static void Draw(GUI::MapDialogC& map, const std::vector<ChainT>& chains, const GUI::SymbolC* symbol);
    // Runs `read` in the task's active transaction or a read transaction
    // of its own; false on a job error, logged as the job's `what` not read.
    [[nodiscard]] static bool ReadFromJob(const char* what, const std::function<void()>& read);

private:
    GUI::SpatialReferencePtrT m_target;
    const GUI::ViewTransformI* m_view = nullptr;
    // The steps of the conversion from `reference`; false when one cannot
    // be prepared.
    [[nodiscard]] bool PrepareSteps(const GUI::SpatialReferencePtrT& reference) const;

    // The conversion from the reference last converted from.
    mutable GUI::SpatialReferencePtrT m_stepsFrom;
    mutable std::vector<GMP::ProjectionHelperC> m_steps;
    mutable bool m_stepsReady = false;
};

} // namespace ABL
