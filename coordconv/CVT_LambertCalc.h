#pragma once
// Lambert conformal conic with one standard parallel, or two (reduced to the
// equivalent single parallel and scale factor).

#include "CVT_EllipsoidShape.h"
#include "CVT_ProjectionMath.h"
#include "CVT_ProjectionParamImpl.h"

namespace CVT {

class LambertCalcC {
public:
    // Validates the definition and derives the cone.
    LambertCalcC(const LambertPrjParamImplC& p, const EllipsoidShapeC& ellipsoid);
    LambertCalcC(const Lambert2PrjParamImplC& p, const EllipsoidShapeC& ellipsoid);

    void geo2Grid(double lat, double lon, double& north, double& east, PointFactorsT& factors) const;
    void grid2Geo(double north, double east, double& lat, double& lon) const;

private:
    // The cone quantities that depend on the standard parallel and scale.
    void setCone(double phiS, double k0);
    double isometricLatitude(double phi) const;
    double radius(double phi) const;

    const EllipsoidShapeC& m_ell;
    const GridOriginFieldsT& m_origin;
    double m_nc = 0.0;
    double m_phiS = 0.0;
    double m_k0 = 0.0;
    double m_qS = 0.0;
    double m_rhoS = 0.0;
    double m_f0 = 0.0;
};

} // namespace CVT
