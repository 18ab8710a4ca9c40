#pragma once
// The job points of a definition as geometry points. Each point is asked
// for in the local grid; all of them must answer alike. When all are in the
// grid they are used as they are; when none is, they come in the geographic
// frame (`geographic` true), for the caller to construct in a plane around
// them (STO::ConstructInPlane).
#include "Api/ODM_DbTechnicalPointRef.h"
#include "GMP_Point3D.h"

#include <vector>

namespace REF {

// False when the points answer differently, or a point outside the grid has
// no place in the geographic frame either.
[[nodiscard]] bool FetchDefinitionPoints(const std::vector<ODM::DbTechnicalPointRefC>& points,
                                         std::vector<GMP::Point3DC>& places, bool& geographic);

} // namespace REF
