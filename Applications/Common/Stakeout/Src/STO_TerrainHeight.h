#pragma once
// Design heights from the terrain model of the job's DTM layer: the height
// of the surface under a position (its plan coordinates, ordinate 2 as x
// and ordinate 1 as y). The stake-out controller and the stake page take
// heights this way.
//
// The model's triangles are read in the task's transaction (one of their
// own when none is active). A job-database error is logged and shown
// (message 10005001, or the caller's application's message); the height
// then counts as not found.
#include "STO_DbErrorReport.h"

#include "SDI_Position.h"

namespace GMP {
class TerrainModelC;
}

namespace STO {

class TerrainHeightC {
public:
    // Found: ordinate 3 is the surface height, height kind 2 (orthometric).
    // Not found (outside the model, or no model): ordinate 3 is 0 and the
    // position has no height.
    static bool Query(const GMP::TerrainModelC* terrain, SDI::PositionC& position,
                      DbMessageT errorMessage = MSG_DB_HEIGHT_QUERY);

    // The design position of a terrain-model-only stake-out: the query, and
    // with `heightOnly` the plan coordinates cleared: found, a height-only
    // position; not found, no position at all.
    static bool Level(const GMP::TerrainModelC* terrain, SDI::PositionC& position, bool heightOnly);
};

} // namespace STO
