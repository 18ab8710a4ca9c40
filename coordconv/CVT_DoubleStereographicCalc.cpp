/*
 * Converts between ellipsoidal coordinates and a plane grid in two steps, passing through a
 * conformal sphere fitted at the latitude of origin. The constructor checks the definition and
 * derives the sphere's radius, exponent, origin latitude and constant once; both directions then
 * only read them. The forward path maps latitude to the sphere, projects stereographically and
 * also yields scale and convergence. The inverse undoes the plane step in closed form but needs an
 * iteration to get from the sphere's latitude back to the ellipsoid's.
 */
#include "CVT_DoubleStereographicCalc.h"

namespace CVT {

// Only references to the parameters and the ellipsoid are stored, so both must outlive this
// object. Changing them later would leave the sphere constants derived here out of step.
DoubleStereographicCalcC::DoubleStereographicCalcC(const DoubleStereographicPrjParamImplC& p,
                                                   const EllipsoidShapeC& ellipsoid)
    : m_p(p), m_ell(ellipsoid)
{
    if (outsideRange(p.phi0, -kHalfPi, kHalfPi)) {
        throwInvalidParameter("Invalid DoubleStereographic Projection Parameter: Latitude of Origin");
    }
    if (outsideRange(p.lambda0, -kPi, kPi)) {
        throwInvalidParameter("Invalid DoubleStereographic Projection Parameter: Central Meridian");
    }
    if (outsideRange(p.scale, 0.9, 1.1)) {
        throwInvalidParameter("Invalid DoubleStereographic Projection Parameter: Scale Factor");
    }
    const double a = ellipsoid.a;
    const double e2 = ellipsoid.e2;
    const double s0 = std::sin(p.phi0);
    const double w = 1.0 - e2 * s0 * s0;
    const double cos0 = std::cos(p.phi0);
    // Geometric mean of the meridian radius a(1 − e²)/w^1.5 and the transverse radius a/√w, both
    // taken at the origin.
    m_r = std::sqrt(a * (1.0 - e2) / std::pow(w, 1.5) * a / std::sqrt(w));
    m_nu = std::sqrt(1.0 + e2 * cos0 * cos0 * cos0 * cos0 / (1.0 - e2));
    m_chi0 = std::asin(s0 / m_nu);
    // Chosen so that K·g(φ0)^ν equals tan(χ0/2 + π/4), which makes the latitude of origin map
    // exactly onto χ0.
    m_k = std::tan(m_chi0 / 2.0 + kQuarterPi) / std::pow(g(p.phi0), m_nu);
}

double DoubleStereographicCalcC::g(double phi) const
{
    return std::tan(kQuarterPi + phi / 2.0) * conformalFactor(m_ell.e, phi);
}

void DoubleStereographicCalcC::geo2Grid(double lat, double lon, double& north, double& east,
                                        PointFactorsT& factors) const
{
    const double k0 = m_p.scale;
    const double chi = 2.0 * (std::atan(std::pow(g(lat), m_nu) * m_k) - kQuarterPi);
    const double bigL = m_nu * lon - m_p.lambda0 * m_nu;
    const double sinChi0 = std::sin(m_chi0);
    const double cosChi0 = std::cos(m_chi0);
    // At the origin χ = χ0 and L = 0, so d = 1 + sin²χ0 + cos²χ0 = 2 and both plane offsets
    // vanish, leaving the false coordinates.
    const double d = 1.0 + sinChi0 * std::sin(chi) + cosChi0 * std::cos(chi) * std::cos(bigL);
    east = m_p.falseE + 2.0 * k0 * m_r * std::cos(chi) * std::sin(bigL) / d;
    north = m_p.falseN + 2.0 * k0 * m_r * (cosChi0 * std::sin(chi) - sinChi0 * std::cos(chi) * std::cos(bigL)) / d;

    const double de = east - m_p.falseE;
    const double dn = north - m_p.falseN;
    factors.scale = k0 + (de * de + dn * dn) / (4.0 * m_r * m_r * k0 * k0);
    // The angle is computed from |L| and receives its sign afterwards from the side of the central
    // meridian: in the northern hemisphere points to the west get a negative convergence.
    const double gamma = std::atan((sinChi0 + std::sin(chi)) * std::sin(std::fabs(bigL))
                                   / (cosChi0 * std::cos(chi) + std::cos(bigL) * (1.0 + sinChi0 * std::sin(chi))));
    factors.convergence = lon - m_p.lambda0 < 0.0 ? -gamma : gamma;
}

void DoubleStereographicCalcC::grid2Geo(double north, double east, double& lat, double& lon) const
{
    const double k0 = m_p.scale;
    const double x = (north - m_p.falseN) / k0;
    const double y = (east - m_p.falseE) / k0;
    const double r = std::sqrt(x * x + y * y);
    // At the origin the direction is undefined and x / r would divide by zero. The substitutes 0
    // and 1 do no harm because sin(2t) is then practically zero and cancels their effect.
    const double cosAlpha = r > 1e-20 ? x / r : 0.0;
    const double sinAlpha = r > 1e-20 ? y / r : 1.0;
    // 2t is the angular distance from the origin on the sphere; the next two lines solve the
    // spherical triangle for latitude and longitude difference.
    const double t = std::atan(r / (2.0 * m_r));
    const double chi = std::asin(std::sin(m_chi0) * std::cos(2.0 * t) + std::cos(m_chi0) * std::sin(2.0 * t) * cosAlpha);
    const double bigL = std::asin(std::sin(2.0 * t) * sinAlpha / std::cos(chi));
    lon = (bigL + m_p.lambda0 * m_nu) / m_nu;

    // Newton's method on K·g(φ)^ν − tan(π/4 + χ/2), from φ = χ.
    const double target = std::tan(kQuarterPi + chi / 2.0);
    const double e2 = m_ell.e2;
    lat = iterateUntilStable(chi, 1e-12, [&](double phi) {
        const double gn = m_k * std::pow(g(phi), m_nu);
        const double s = std::sin(phi);
        // The fraction without gn·ν is the derivative of ln g(φ), so multiplying by gn·ν gives
        // that of K·g(φ)^ν without evaluating the power a second time.
        const double derivative = gn * m_nu * (1.0 - e2) / (std::cos(phi) * (1.0 - e2 * s * s));
        return phi - (gn - target) / derivative;
    });
}

} // namespace CVT
