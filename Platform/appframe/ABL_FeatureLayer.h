#pragma once
// A map layer of a job's features: each feature's geometry drawn in the
// layer's symbol colour.
//
// Decisions of this stand-in:
// - Every feature of the job is shown, in the job's order, its geometry
//   converted into the layer's spatial reference (MapDrawingC); the
//   features are read when the layer is drawn or its extent asked, in the
//   task's active transaction or a read transaction of the layer's own. A
//   job error leaves the layer empty and is logged with its reason.
// - Features are not picked: the map's selection holds points. The
//   selectable flag and the text colours are kept (LayerLookC).
#include "appframe/ABL_LayerLook.h"
#include "appframe/ABL_MapDrawing.h"

#include <vector>

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class FeatureLayerC : public GUI::LayerC, public LayerLookC {
public:
    explicit FeatureLayerC(ODM::DbDatabaseC* database = nullptr, long layerId = 0)
        : LayerC(layerId), m_database(database)
    {
    }

    void SetDatabase(ODM::DbDatabaseC* database) { m_database = database; }
    [[nodiscard]] ODM::DbDatabaseC* GetDatabase() const { return m_database; }

    GUI::MapExtentT GetExtent() const override;
    void Draw(GUI::MapDialogC& map) override;

private:
    // The chains of every feature's geometry, read afresh; curved elements
    // within `tolerance`.
    [[nodiscard]] std::vector<MapDrawingC::ChainT> ReadChains(double tolerance = 0.0) const;

    ODM::DbDatabaseC* m_database;
};

} // namespace ABL
