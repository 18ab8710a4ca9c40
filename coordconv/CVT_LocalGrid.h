#pragma once
// The local grid of a place: a transverse Mercator projection laid at a
// point, and the coordinate system that converts into it without datum
// shift. The average computation, the map's working area and the stake-out
// grid all lay theirs this way.

#include "CVT_Projection.h"
#include "CVT_TransformationSet.h"

namespace CVT {

class EllipsoidC;

// Origin at `latitude`, `longitude` (radians), scale 1, no false easting or
// northing, a zone `zoneWidth` radians wide; no name.
ProjectionC LocalTransverseMercator(double latitude, double longitude, double zoneWidth);

// That projection on `ellipsoid`: kind 0, target datum 1 (local), no
// residual distribution, no name.
TransformationSetC LocalGridSystem(const EllipsoidC& ellipsoid, double latitude, double longitude, double zoneWidth);

} // namespace CVT
