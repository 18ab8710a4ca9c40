#pragma once
// Transverse Mercator (and UTM through derived parameters) on an ellipsoid.

#include "CVT_EllipsoidShape.h"
#include "CVT_ProjectionMath.h"
#include "CVT_ProjectionParamImpl.h"

namespace CVT {

class TransverseMercatorCalcC {
public:
    static void validate(const TransverseMercatorPrjParamImplC& p, PrjDirectionT direction);
    static void validateUtm(const UtmPrjParamImplC& p, PrjDirectionT direction);
    // The transverse Mercator parameters of a UTM zone (not validated).
    static TransverseMercatorPrjParamImplC utmParameters(const UtmPrjParamImplC& p);

    TransverseMercatorCalcC(const TransverseMercatorPrjParamImplC& p, const EllipsoidShapeC& ellipsoid);

    // Throws 21 for a point more than about one degree beyond the half zone width.
    void geo2Grid(double lat, double lon, double& north, double& east, PointFactorsT& factors) const;
    void grid2Geo(double north, double east, double& lat, double& lon) const;

private:
    double meridianArc(double phi) const;

    const TransverseMercatorPrjParamImplC& m_p;
    const EllipsoidShapeC& m_ell;
    // Meridian arc in units of a/(1+n): m_a·φ + Σ m_series[k]·sin(2(k+1)φ).
    double m_a;
    std::array<double, 4> m_series;
    // Latitude from the rectifying latitude μ: μ + Σ m_footpointSeries[k]·sin(2(k+1)μ).
    std::array<double, 4> m_footpointSeries;
    double m_m0;
};

} // namespace CVT
