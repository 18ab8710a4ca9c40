/*
 * Computes the Lambert conformal conic in both directions, with point scale and convergence on the
 * forward way. Either constructor checks its parameters and ends in setCone, which leaves a single
 * standard parallel with a scale factor; after that the two conversions only read the stored cone.
 * Southern cones have a negative constant and radius, and the formulas carry these signs through.
 */
#include "CVT_LambertCalc.h"

namespace CVT {

namespace {

double exponential(double x)
{
    return std::pow(2.718281828459045, x);
}

} // namespace

// The object keeps references to the ellipsoid and to the origin fields of p, so both must outlive
// it.
LambertCalcC::LambertCalcC(const LambertPrjParamImplC& p, const EllipsoidShapeC& ellipsoid)
    : m_ell(ellipsoid), m_origin(p)
{
    if (outsideRange(p.phi0, -kHalfPi, kHalfPi)) {
        throwInvalidParameter("Invalid Lambert Projection Parameter: Latitude of Origin");
    }
    if (outsideRange(p.lambda0, -kPi, kPi)) {
        throwInvalidParameter("Invalid Lambert Projection Parameter: Central Meridian");
    }
    // A parallel on the equator would make tan(phiS) zero in setCone, where it is a divisor.
    if (outsideRange(p.phi, -kHalfPi, kHalfPi) || p.phi == 0.0) {
        throwInvalidParameter("Invalid Lambert Projection Parameter: Standard Parallel");
    }
    if (outsideRange(p.scale, 0.9, 1.1)) {
        throwInvalidParameter("Invalid Lambert Projection Parameter: Scale Factor");
    }
    m_nc = std::sin(p.phi);
    setCone(p.phi, p.scale);
}

LambertCalcC::LambertCalcC(const Lambert2PrjParamImplC& p, const EllipsoidShapeC& ellipsoid)
    : m_ell(ellipsoid), m_origin(p)
{
    if (outsideRange(p.phi0, -kHalfPi, kHalfPi)) {
        throwInvalidParameter("Invalid Lambert2 Projection Parameter: Latitude of Origin");
    }
    if (outsideRange(p.lambda0, -kPi, kPi)) {
        throwInvalidParameter("Invalid Lambert2 Projection Parameter: Central Meridian");
    }
    if (outsideRange(p.phi1, -kHalfPi, kHalfPi)) {
        throwInvalidParameter("Invalid Lambert2 Projection Parameter: First Standard Parallel");
    }
    if (outsideRange(p.phi2, -kHalfPi, kHalfPi)) {
        throwInvalidParameter("Invalid Lambert2 Projection Parameter: Second Standard Parallel");
    }
    // Equal parallels would make the cone constant below 0 / 0.
    if (p.phi1 == p.phi2) {
        throwInvalidParameter("Invalid Lambert2 Projection Parameter: Standard Parallel are identical");
    }
    const double m1 = radius(p.phi1) * std::cos(p.phi1);
    const double m2 = radius(p.phi2) * std::cos(p.phi2);
    m_nc = (std::log(m1) - std::log(m2)) / (isometricLatitude(p.phi2) - isometricLatitude(p.phi1));
    const double phiS = std::asin(m_nc);
    // Chosen so that the point scale comes out as 1 on phi1; the cone constant above makes it 1 on
    // phi2 as well.
    const double k0 = m1 / (std::cos(phiS) * radius(phiS))
        * exponential(m_nc * (isometricLatitude(p.phi1) - isometricLatitude(phiS)));
    setCone(phiS, k0);
}

// m_nc must be set before this call, because m_f0 depends on it.
void LambertCalcC::setCone(double phiS, double k0)
{
    m_phiS = phiS;
    m_k0 = k0;
    m_qS = isometricLatitude(phiS);
    m_rhoS = radius(phiS) * k0 / std::tan(phiS);
    m_f0 = exponential(-m_nc * (isometricLatitude(m_origin.phi0) - m_qS));
}

double LambertCalcC::isometricLatitude(double phi) const
{
    return std::log(std::tan(kQuarterPi + phi / 2.0) * conformalFactor(m_ell.e, phi));
}

double LambertCalcC::radius(double phi) const
{
    const double s = std::sin(phi);
    return m_ell.a / std::sqrt(1.0 - m_ell.e2 * s * s);
}

void LambertCalcC::geo2Grid(double lat, double lon, double& north, double& east, PointFactorsT& factors) const
{
    const double i = exponential(-m_nc * (isometricLatitude(lat) - m_qS));
    const double dl = normalizedLongitudeDifference(lon, m_origin.lambda0);
    east = m_origin.falseE + m_rhoS * std::sin(m_nc * dl) * i;
    // i is the point's cone radius divided by m_rhoS. At the origin latitude on the central
    // meridian i equals m_f0 and the terms cancel, leaving falseN.
    north = m_origin.falseN + m_rhoS * (1.0 - i * std::cos(m_nc * dl)) - m_rhoS * (1.0 - m_f0);
    factors.scale = i * m_k0 * radius(m_phiS) * std::cos(m_phiS) / (std::cos(lat) * radius(lat));
    factors.convergence = dl * m_nc;
}

void LambertCalcC::grid2Geo(double north, double east, double& lat, double& lon) const
{
    const double e = m_ell.e;
    const double coneRadius = radius(m_phiS) / std::tan(m_phiS);
    const double ex = east - m_origin.falseE;
    // Moves the northing's zero from the origin latitude to the standard parallel.
    const double yx = (north - m_origin.falseN) + m_rhoS * (1.0 - m_f0);
    // For a southern cone sigma turns both the atan2 argument and the negative m_nc around, so
    // longitude still grows eastward.
    const double sigma = coneRadius < 0.0 ? -1.0 : 1.0;
    const double theta = std::atan2(ex, std::fabs(coneRadius) * m_k0 - sigma * yx);
    lon = m_origin.lambda0 + sigma * theta / m_nc;

    const double rho = (m_rhoS - yx) / std::cos(theta);
    // The logarithm needs a positive ratio whatever the signs of the two radii.
    const double w = rho / coneRadius > 0.0 ? rho / m_rhoS : -rho / m_rhoS;
    const double q = m_qS - std::log(w) / m_nc;
    const double eq = exponential(q);
    // The start value puts sin(phi) = 1 into the eccentricity term. On a sphere e is 0, the power
    // is 1 and the start is already the answer.
    const double start = 2.0 * (std::atan(eq * std::pow((1.0 + e) / (1.0 - e), e / 2.0)) - kQuarterPi);
    lat = iterateUntilStable(start, 1e-10, [&](double phi) {
        const double es = e * std::sin(phi);
        return 2.0 * (std::atan(eq * std::pow((1.0 + es) / (1.0 - es), e / 2.0)) - kQuarterPi);
    });
}

} // namespace CVT
