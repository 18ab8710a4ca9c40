/*
 * Turns database points and computed positions into places on the map and adds geometries with
 * their symbols to a layer. Both MapPlaceOf forms first get a geographic point and then share
 * mpProjected, so points of either origin land in the same frame. Any failed step gives an empty
 * result, which callers must test before drawing.
 */
#include "COG_MapPlaces.h"

#include "GMP_CoordSysDef.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_GraphicsLayer.h"
#include "appframe/ABL_GraphicsSimpleElement.h"
#include "uikit/GUI_MapDialog.h"

namespace COG {

namespace {

// The active coordinate system's reference is used if it is projected, else the view's own. The
// transformation set still comes from the active system in both cases, with an empty set when
// there is none. The place is passed by value, so projecting it leaves the caller's point
// unchanged.
std::optional<GMP::Point3DC> mpProjected(GMP::Point3DC place, const GUI::MapViewC* view)
{
    const GMP::RefCountPtrC<GMP::CoordSysDefI> system = GMP::GetActiveCoordSysDef();
    GMP::RefCountPtrC<GMP::SpatialReferenceC> frame = system ? system->GetSpatialReference() : nullptr;
    const GMP::GeoTransformationSetC* set = system ? system->GetGeoTransformationSet() : nullptr;
    if (!frame || frame->GetType() != GMP::SpatialReferenceC::eProjected) {
        frame = view != nullptr ? view->GetSpatialReference() : nullptr;
    }
    const GMP::GeoTransformationSetC none;
    if (!frame || GMP::Failed(place.Project(frame, set != nullptr ? *set : none))) {
        return std::nullopt;
    }
    return place;
}

} // namespace

std::optional<GMP::Point3DC> MapPlaceOf(const ODM::DbTechnicalPointRefC& point, const GUI::MapViewC* view)
{
    GMP::Point3DC place;
    if (point.IsNull() || !ABL::DBCommonFunctionsC::MapTechPoint2GeoPoint(point, place)) {
        return std::nullopt;
    }
    return mpProjected(place, view);
}

std::optional<GMP::Point3DC> MapPlaceOf(const SDI::PositionC& position, const GUI::MapViewC* view)
{
    GMP::Point3DC place;
    if (!ABL::DBCommonFunctionsC::MapPosition2GeoPoint(position, place)) {
        return std::nullopt;
    }
    return mpProjected(place, view);
}

void AddDrawing(ABL::GraphicsLayerC& layer, GMP::GeometryBaseC* geometry, GUI::SymbolC* symbol)
{
    // The element holds counted references, so geometry and symbol may be shared with the caller
    // and with other elements.
    GMP::RefCountPtrC<ABL::GraphicsSimpleElementC> element = new ABL::GraphicsSimpleElementC;
    element->SetGeometry(GMP::RefCountPtrC<GMP::GeometryBaseC>(geometry));
    element->SetSymbol(GMP::RefCountPtrC<GUI::SymbolC>(symbol));
    (void)layer.AddElement(element); // not null
}

} // namespace COG
