#pragma once
// A map layer of moving objects (the antenna's position, the target of a
// stake-out), each with the path it has come along.
//
// Decisions of this stand-in:
// - An object has an id of the page's choosing, a geometry drawn with its
//   symbol (MapDrawingC), a visible flag and a path. AddTrackingObject
//   makes one (-1 for an id in use or no geometry; else its index);
//   AddTrackingPoint moves an existing one to a new geometry (-1 when
//   there is no object of the id or no geometry; else its index), its
//   former place (the geometry's first vertex) joining its path.
// - The path is always kept; T_ShowPath says whether it is drawn: 0 not,
//   2 as lines in the layer's symbol colour (black at first). Every call
//   that takes the mode sets it; other modes are refused (-1).
// - RemoveTrackingObject, ShowPath and ShowTrackingObject (the visible
//   flag: a hidden object keeps its place and path) answer 0, or -1 for an
//   unknown id; IsTrackingObjectVisible reads the flag (false for an
//   unknown id).
// - The layer's extent is that of the objects' present geometries.
#include "appframe/ABL_GraphicsSimpleElement.h"
#include "appframe/ABL_MapDrawing.h"

#include <vector>

namespace ABL {

class TrackLayerC : public GUI::LayerC {
public:
    enum T_ShowPath : long { TSP_NoPath = 0, TSP_ShowPath = 2 };
    using GeometryPtrT = GraphicsSimpleElementC::GeometryPtrT;
    using SymbolPtrT = GraphicsSimpleElementC::SymbolPtrT;

    explicit TrackLayerC(long layerId = 0) : LayerC(layerId) {}

    void SetSymbolColor(const GUI::ColorT& color) { m_symbolColor = color; }
    [[nodiscard]] long AddTrackingPoint(long id, const GeometryPtrT& geometry, const SymbolPtrT& symbol,
                                        T_ShowPath showPath);
    [[nodiscard]] long AddTrackingObject(const GeometryPtrT& geometry, const SymbolPtrT& symbol, long id,
                                         T_ShowPath showPath, bool visible);
    [[nodiscard]] long RemoveTrackingObject(long id);
    [[nodiscard]] long ShowPath(long id, T_ShowPath mode);
    [[nodiscard]] long ShowTrackingObject(long id, bool visible);
    [[nodiscard]] bool IsTrackingObjectVisible(long id) const;

    GUI::MapExtentT GetExtent() const override;
    void Draw(GUI::MapDialogC& map) override;

private:
    struct ObjectT {
        long id;
        GeometryPtrT geometry;
        SymbolPtrT symbol;
        T_ShowPath showPath;
        bool visible;
        std::vector<GUI::MapPointT> path;
    };
    // The index of object `id`, or -1.
    [[nodiscard]] long IndexOf(long id) const;

    GUI::ColorT m_symbolColor{0, 0, 0};
    std::vector<ObjectT> m_objects;
};

} // namespace ABL
