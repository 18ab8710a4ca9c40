#pragma once
// The terrain model of the system's DTM layer, as the stake-out and the
// measuring relative to a reference line take it when they start.
#include "GMP_RefCountPtr.h"
#include "GMP_TerrainModel.h"

namespace STO {

// Read in the task's transaction when one is active, else in one of its own.
// Null when no layer is chosen, the layer's geometry is no terrain model, or
// the job cannot be read: the error is then shown under the terrain model's
// message and the caller goes on without heights from the terrain.
[[nodiscard]] GMP::RefCountPtrC<GMP::TerrainModelC> ReadDtmTerrainModel();

} // namespace STO
