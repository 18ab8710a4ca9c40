#pragma once
// Where a job point or a position lies on a calculation's map: in the
// active system's projected frame, or the map's own when the system has
// none; nothing when it cannot be placed there. A job point is read in
// the caller's transaction.
//
// AddDrawing puts a geometry with its symbol on a graphics layer.
#include "Api/ODM_DbTechnicalPointRef.h"
#include "GMP_GeometryBase.h"
#include "GMP_Point3D.h"
#include "GMP_RefCountPtr.h"
#include "SDI_Position.h"

#include <optional>

namespace ABL {
class GraphicsLayerC;
}
namespace GUI {
class MapViewC;
class SymbolC;
}

namespace COG {

std::optional<GMP::Point3DC> MapPlaceOf(const ODM::DbTechnicalPointRefC& point, const GUI::MapViewC* view);
std::optional<GMP::Point3DC> MapPlaceOf(const SDI::PositionC& position, const GUI::MapViewC* view);
void AddDrawing(ABL::GraphicsLayerC& layer, GMP::GeometryBaseC* geometry, GUI::SymbolC* symbol);

} // namespace COG
