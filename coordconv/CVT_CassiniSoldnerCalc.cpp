/*
 * Projects latitude and longitude to a grid by short power series around a central meridian, and
 * back. The constructor checks the origin and prepares the meridian arc coefficients and the arc
 * to the origin latitude, which both directions share. geo2Grid adds offsets to the arc at the
 * point's latitude; grid2Geo first finds the latitude on the central meridian with the same
 * northing, then corrects it for the easting. The parameter and ellipsoid objects are held by
 * reference and must outlive the calculator.
 */
#include "CVT_CassiniSoldnerCalc.h"

namespace CVT {

CassiniSoldnerCalcC::CassiniSoldnerCalcC(const CassiniSoldnerPrjParamImplC& p, const EllipsoidShapeC& ellipsoid)
    : m_p(p), m_ell(ellipsoid)
{
    if (outsideRange(p.phi0, -kHalfPi, kHalfPi)) {
        throwInvalidParameter("Invalid Cassisi-Soldner Projection Parameter: Latitude of Origin");
    }
    if (outsideRange(p.lambda0, -kPi, kPi)) {
        throwInvalidParameter("Invalid Cassisi-Soldner Projection Parameter: Central Meridian");
    }
    const double e2 = ellipsoid.e2;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    m_m1 = 1.0 - e2 / 4.0 - 0.046875 * e4 - 0.01953125 * e6;
    m_m2 = 0.375 * e2 + 0.09375 * e4 + 0.0439453125 * e6;
    m_m3 = 0.05859375 * e4 + 0.0439453125 * e6;
    m_m4 = 0.011393229166666666 * e6;
    // Must come last, because meridianArc reads m_m1 to m_m4.
    m_arc0 = meridianArc(p.phi0);
}

double CassiniSoldnerCalcC::meridianArc(double phi) const
{
    return m_ell.a * (m_m1 * phi + sineSeries<3>(phi, {-m_m2, m_m3, -m_m4}));
}

void CassiniSoldnerCalcC::geo2Grid(double lat, double lon, double& north, double& east,
                                   PointFactorsT& factors) const
{
    const double e2 = m_ell.e2;
    const double s = std::sin(lat);
    const double cosLat = std::cos(lat);
    const double dl = lon - m_p.lambda0;
    // On the central meridian a is 0, so east is falseE, north is falseN plus the arc difference,
    // and the scale is 1. factors.convergence is not written here.
    const double a = cosLat * dl;
    const double a2 = a * a;
    const double t = std::tan(lat) * std::tan(lat);
    const double c = e2 * cosLat * cosLat / (1.0 - e2);
    const double w = 1.0 - e2 * s * s;
    const double nPhi = m_ell.a / std::sqrt(w);

    const double x = nPhi * (a - t * a2 * a / 6.0 - (8.0 - t + 8.0 * c) * t * a2 * a2 * a / 120.0);
    east = m_p.falseE + x;
    north = m_p.falseN + meridianArc(lat) - m_arc0
        + nPhi * std::tan(lat) * (a2 / 2.0 + (5.0 - t + 6.0 * c) * a2 * a2 / 24.0);

    // The offset from the central meridian runs along a geodesic square to
    // it, so the scale along grid north is the reciprocal of that geodesic's
    // reduced length ratio, cos(x/√(ρν)) with the Gaussian curvature at the point.
    const double rhoNu = m_ell.a * m_ell.a * (1.0 - e2) / (w * w);
    // With x = 100 km and a mean radius of 6371 km the ratio is 0.0157 and the scale about
    // 1.000123.
    factors.scale = 1.0 / std::cos(x / std::sqrt(rhoNu));
}

void CassiniSoldnerCalcC::grid2Geo(double north, double east, double& lat, double& lon) const
{
    const double a = m_ell.a;
    const double e2 = m_ell.e2;
    // Dividing by a * m_m1 undoes the linear term of meridianArc; the sine series in e1 then turns
    // mu into phi1, the latitude whose arc gives this northing.
    const double mu = (m_arc0 + north - m_p.falseN) / (a * m_m1);
    const double root = std::sqrt(1.0 - e2);
    const double e1 = (1.0 - root) / (1.0 + root);
    const double e1p2 = e1 * e1;
    const double e1p3 = e1p2 * e1;
    const double e1p4 = e1p2 * e1p2;
    const double phi1 = mu
        + sineSeries<4>(mu, {1.5 * e1 - 0.84375 * e1p3, 1.3125 * e1p2 - 1.71875 * e1p4, 1.5729166666666665 * e1p3,
                             2.142578125 * e1p4});

    const double s1 = std::sin(phi1);
    const double tan1 = std::tan(phi1);
    const double t1 = tan1 * tan1;
    const double w1 = std::sqrt(1.0 - e2 * s1 * s1);
    const double n1 = a / w1;
    const double r1 = a * (1.0 - e2) / (w1 * w1 * w1);
    const double d = (east - m_p.falseE) / n1;
    const double d2 = d * d;

    // n1 / r1 is the ratio of the radii of curvature across and along the meridian. For d = 0 the
    // results are phi1 and lambda0; otherwise the latitude moves from phi1 towards the equator.
    lat = phi1 - tan1 * (n1 / r1) * (d2 / 2.0 - (1.0 + 3.0 * t1) * d2 * d2 / 24.0);
    lon = m_p.lambda0 + (d - t1 * d2 * d / 3.0 + (1.0 + 3.0 * t1) * t1 * d2 * d2 * d / 15.0) / std::cos(phi1);
}

} // namespace CVT
