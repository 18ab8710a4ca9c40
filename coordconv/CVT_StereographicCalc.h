#pragma once
// Stereographic projection on the conformal sphere: polar, equatorial and
// oblique aspects.

#include "CVT_EllipsoidShape.h"
#include "CVT_ProjectionMath.h"
#include "CVT_ProjectionParamImpl.h"

namespace CVT {

class StereographicCalcC {
public:
    // Validates the definition.
    StereographicCalcC(const PolarStereographicPrjParamImplC& p, const EllipsoidShapeC& ellipsoid);

    void geo2Grid(double lat, double lon, double& north, double& east, PointFactorsT& factors) const;
    void grid2Geo(double north, double east, double& lat, double& lon) const;

private:
    double conformalLatitude(double phi) const;
    double reducedRadius(double phi) const;
    // Latitude from the polar distance parameter t of the north-polar aspect.
    double latitudeFromPolarT(double t) const;
    void polarGrid2Geo(double x, double y, double lambda0, double& lat, double& lon) const;

    const PolarStereographicPrjParamImplC& m_p;
    const EllipsoidShapeC& m_ell;
    double m_polarRhoFactor;
};

} // namespace CVT
