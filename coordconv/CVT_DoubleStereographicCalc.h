#pragma once
// Double stereographic projection: the ellipsoid onto the Gauss conformal
// sphere, then a stereographic projection of that sphere.

#include "CVT_EllipsoidShape.h"
#include "CVT_ProjectionMath.h"
#include "CVT_ProjectionParamImpl.h"

namespace CVT {

class DoubleStereographicCalcC {
public:
    // Validates the definition and derives the Gauss sphere.
    DoubleStereographicCalcC(const DoubleStereographicPrjParamImplC& p, const EllipsoidShapeC& ellipsoid);

    void geo2Grid(double lat, double lon, double& north, double& east, PointFactorsT& factors) const;
    void grid2Geo(double north, double east, double& lat, double& lon) const;

private:
    double g(double phi) const;

    const DoubleStereographicPrjParamImplC& m_p;
    const EllipsoidShapeC& m_ell;
    double m_r;
    double m_nu;
    double m_chi0;
    double m_k;
};

} // namespace CVT
