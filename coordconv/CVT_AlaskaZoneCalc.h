#pragma once
// The first zone of the Alaska state plane system: an oblique Mercator
// definition with these exact parameters is calculated by its own formulas.

#include "CVT_EllipsoidShape.h"
#include "CVT_ProjectionMath.h"
#include "CVT_ProjectionParamImpl.h"

namespace CVT {

class AlaskaZoneCalcC {
public:
    static bool isAlaskaZone(const SkewOrthoFieldsT& p);

    // Derives the constants; throws 20 for a centre on the equator or a pole
    // and for an impossible angle.
    AlaskaZoneCalcC(const SkewOrthoFieldsT& p, const EllipsoidShapeC& ellipsoid, PrjDirectionT direction);

    void geo2Grid(double lat, double lon, double& north, double& east, PointFactorsT& factors) const;
    void grid2Geo(double north, double east, double& lat, double& lon) const;

private:
    double psi(double phi) const;

    const SkewOrthoFieldsT& m_p;
    const EllipsoidShapeC& m_ell;
    double m_b;
    double m_aPrime;
    double m_l0;
    double m_c;
    double m_gamma0;
    double m_lambda0;
};

} // namespace CVT
