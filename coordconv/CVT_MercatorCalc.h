#pragma once
// Mercator projection with scale 1 on the equator.

#include "CVT_EllipsoidShape.h"
#include "CVT_ProjectionMath.h"
#include "CVT_ProjectionParamImpl.h"

namespace CVT {

class MercatorCalcC {
public:
    // Validates the definition.
    MercatorCalcC(const MercatorPrjParamImplC& p, const EllipsoidShapeC& ellipsoid);

    void geo2Grid(double lat, double lon, double& north, double& east, PointFactorsT& factors) const;
    void grid2Geo(double north, double east, double& lat, double& lon) const;

private:
    const MercatorPrjParamImplC& m_p;
    const EllipsoidShapeC& m_ell;
};

} // namespace CVT
