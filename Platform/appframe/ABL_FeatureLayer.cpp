/*
 * Reads the geometries of a job's features as chains and passes them to MapDrawingC for the extent
 * and the drawing. GetExtent and Draw both go through ReadChains and nothing is cached, so each
 * call runs through the whole job again.
 */
#include "appframe/ABL_FeatureLayer.h"

#include "uikit/GUI_Symbol.h"

#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"

namespace ABL {

std::vector<MapDrawingC::ChainT> FeatureLayerC::ReadChains(double tolerance) const
{
    std::vector<MapDrawingC::ChainT> chains;
    if (m_database == nullptr) {
        return chains;
    }
    const MapDrawingC drawing(*this);
    const bool read = MapDrawingC::ReadFromJob("features", [&] {
        ODM::DbFeatureExtentC extent(m_database, false);
        ODM::DbFeatureIteratorC iterator;
        extent.Select(nullptr, nullptr, iterator, nullptr);
        ODM::DbFeatureRefC feature;
        while (iterator.Next(feature)) {
            const GMP::RefCountPtrC<GMP::GeometryBaseC> geometry = feature->GetGeometry();
            if (geometry) {
                std::vector<MapDrawingC::ChainT> own = drawing.ChainsOf(*geometry, tolerance);
                chains.insert(chains.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
            }
        }
    });
    // A read that fails midway may already have added chains; dropping them gives an empty layer
    // instead of a partial one.
    if (!read) {
        chains.clear();
    }
    return chains;
}

GUI::MapExtentT FeatureLayerC::GetExtent() const
{
    return MapDrawingC::ExtentOf(ReadChains());
}

void FeatureLayerC::Draw(GUI::MapDialogC& map)
{
    GUI::LineSymbolC symbol;
    symbol.SetColor(m_symbolColor);
    // The tolerance follows this map's pixel, whereas GetExtent reads with the default 0.0.
    MapDrawingC::Draw(map, ReadChains(MapDrawingC::PixelOf(map)), &symbol);
}

} // namespace ABL
