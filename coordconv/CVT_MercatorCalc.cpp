/*
 * Maps latitude and longitude to Mercator grid coordinates in closed form and back by iterating on
 * the latitude, through references to parameters and an ellipsoid that must outlive the
 * calculator.
 */
#include "CVT_MercatorCalc.h"

namespace CVT {

MercatorCalcC::MercatorCalcC(const MercatorPrjParamImplC& p, const EllipsoidShapeC& ellipsoid)
    : m_p(p), m_ell(ellipsoid)
{
    if (outsideRange(p.lambda0, -kPi, kPi)) {
        throwInvalidParameter("Invalid Mercator Projection Parameter: Central Meridian");
    }
}

void MercatorCalcC::geo2Grid(double lat, double lon, double& north, double& east, PointFactorsT& factors) const
{
    const double s = std::sin(lat);
    // Gives 1 on the equator and, with e2 = 0, 2 at 60 degrees. The convergence is not written
    // here.
    factors.scale = std::sqrt(1.0 - m_ell.e2 * s * s) / std::cos(lat);
    east = m_p.falseE + m_ell.a * (lon - m_p.lambda0);
    north = m_p.falseN + m_ell.a * std::log(std::tan(kQuarterPi + lat / 2.0) * conformalFactor(m_ell.e, lat));
}

void MercatorCalcC::grid2Geo(double north, double east, double& lat, double& lon) const
{
    // At the false northing t is 1 and chi is 0, the equator.
    const double t = std::exp(-(north - m_p.falseN) / m_ell.a);
    const double chi = kHalfPi - 2.0 * std::atan(t);
    lat = iterateUntilStable(latitudeFromConformal(chi, m_ell.e2), 1e-9, [&](double phi) {
        return kHalfPi - 2.0 * std::atan(t * conformalFactor(m_ell.e, phi));
    });
    lon = m_p.lambda0 + (east - m_p.falseE) / m_ell.a;
}

} // namespace CVT
