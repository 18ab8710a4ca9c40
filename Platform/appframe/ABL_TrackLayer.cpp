/*
 * Keeps moving objects in a vector, found by id with a linear search, and draws them with the way
 * they have come. AddTrackingObject creates an entry, AddTrackingPoint moves it and lengthens its
 * path, and Draw joins path and present place into one line. Refused calls return -1 before
 * anything is changed.
 */
#include "appframe/ABL_TrackLayer.h"

namespace ABL {

namespace {

bool isMode(TrackLayerC::T_ShowPath mode)
{
    // An enum based on long can carry other values, such as 1 from a cast; those are refused.
    return mode == TrackLayerC::TSP_NoPath || mode == TrackLayerC::TSP_ShowPath;
}

} // namespace

long TrackLayerC::IndexOf(long id) const
{
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        if (m_objects[i].id == id) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

long TrackLayerC::AddTrackingPoint(long id, const GeometryPtrT& geometry, const SymbolPtrT& symbol,
                                   T_ShowPath showPath)
{
    const long index = IndexOf(id);
    if (index < 0 || !geometry || !isMode(showPath)) {
        return -1;
    }
    ObjectT& object = m_objects[static_cast<std::size_t>(index)];
    // Read before the geometry is replaced below, or the old place would be lost. Moving from A to
    // B to C leaves the path A, B; C joins it at the next move.
    const std::vector<MapDrawingC::ChainT> former = MapDrawingC(*this).ChainsOf(*object.geometry);
    if (!former.empty()) {
        object.path.push_back(former.front().front());
    }
    object.geometry = geometry;
    object.symbol = symbol;
    object.showPath = showPath;
    return index;
}

long TrackLayerC::AddTrackingObject(const GeometryPtrT& geometry, const SymbolPtrT& symbol, long id,
                                    T_ShowPath showPath, bool visible)
{
    if (IndexOf(id) >= 0 || !geometry || !isMode(showPath)) {
        return -1;
    }
    m_objects.push_back({id, geometry, symbol, showPath, visible, {}});
    return static_cast<long>(m_objects.size()) - 1;
}

long TrackLayerC::RemoveTrackingObject(long id)
{
    const long index = IndexOf(id);
    if (index < 0) {
        return -1;
    }
    // Later objects move down one place, so indexes returned earlier may no longer fit: removing
    // index 0 of three turns 2 into 1. Ids stay valid.
    m_objects.erase(m_objects.begin() + index);
    return 0;
}

long TrackLayerC::ShowPath(long id, T_ShowPath mode)
{
    const long index = IndexOf(id);
    if (index < 0 || !isMode(mode)) {
        return -1;
    }
    m_objects[static_cast<std::size_t>(index)].showPath = mode;
    return 0;
}

long TrackLayerC::ShowTrackingObject(long id, bool visible)
{
    const long index = IndexOf(id);
    if (index < 0) {
        return -1;
    }
    m_objects[static_cast<std::size_t>(index)].visible = visible;
    return 0;
}

bool TrackLayerC::IsTrackingObjectVisible(long id) const
{
    const long index = IndexOf(id);
    return index >= 0 && m_objects[static_cast<std::size_t>(index)].visible;
}

GUI::MapExtentT TrackLayerC::GetExtent() const
{
    const MapDrawingC drawing(*this);
    GUI::MapExtentT extent;
    // Hidden objects count too; paths do not.
    for (const ObjectT& object : m_objects) {
        extent.Include(MapDrawingC::ExtentOf(drawing.ChainsOf(*object.geometry)));
    }
    return extent;
}

void TrackLayerC::Draw(GUI::MapDialogC& map)
{
    const MapDrawingC drawing(*this);
    for (const ObjectT& object : m_objects) {
        if (!object.visible) {
            continue;
        }
        const std::vector<MapDrawingC::ChainT> now = drawing.ChainsOf(*object.geometry);
        if (object.showPath == TSP_ShowPath && !object.path.empty()) {
            // The present place is added to a copy, so the stored path keeps only places already
            // left. One stored point is thus enough for a line.
            MapDrawingC::ChainT path = object.path;
            if (!now.empty()) {
                path.push_back(now.front().front());
            }
            GUI::LineSymbolC line;
            line.SetColor(m_symbolColor);
            MapDrawingC::Draw(map, {path}, &line);
        }
        // Drawn after the path, so the symbol lies on top of the line.
        MapDrawingC::Draw(map, now, object.symbol.Get());
    }
}

} // namespace ABL
