/*
 * Projects ellipsoidal coordinates to a stereographic plane and back, by way of the conformal
 * latitude. The constructor checks the definition and prepares the one constant that the polar
 * formulas share. Both directions calculate on one hemisphere and obtain the other by changing the
 * sign of the coordinates, the origin and the results together. Exact comparisons of the origin
 * latitude with 0 and a right angle then choose between the equatorial, polar and oblique
 * formulas.
 */
#include "CVT_StereographicCalc.h"

namespace CVT {

// The parameters and the ellipsoid are held by reference, so both must outlive this object. The
// polar factor is taken once from e and would not follow a later change of the ellipsoid.
StereographicCalcC::StereographicCalcC(const PolarStereographicPrjParamImplC& p, const EllipsoidShapeC& ellipsoid)
    : m_p(p), m_ell(ellipsoid)
{
    if (outsideRange(p.phi0, -kHalfPi, kHalfPi)) {
        throwInvalidParameter("Invalid PolarStereographic Projection Parameter: Latitude of Origin");
    }
    if (outsideRange(p.lambda0, -kPi, kPi)) {
        throwInvalidParameter("Invalid PolarStereographic Projection Parameter: Central Meridian");
    }
    if (outsideRange(p.scale, 0.9, 1.1)) {
        throwInvalidParameter("Invalid PolarStereographic Projection Parameter: Scale Factor");
    }
    const double e = ellipsoid.e;
    m_polarRhoFactor = std::sqrt(std::pow(1.0 + e, 1.0 + e) * std::pow(1.0 - e, 1.0 - e));
}

double StereographicCalcC::conformalLatitude(double phi) const
{
    // Maps -90°, 0° and 90° to themselves and moves the latitudes between them slightly towards
    // the equator. The iteration at the end of grid2Geo solves this same relation for phi.
    return 2.0 * std::atan(conformalFactor(m_ell.e, phi) * std::tan(kQuarterPi + phi / 2.0)) - kHalfPi;
}

double StereographicCalcC::reducedRadius(double phi) const
{
    // Gives the radius of the parallel divided by the semi-major axis: 1 at the equator, falling
    // to practically 0 at the poles.
    const double s = std::sin(phi);
    return std::cos(phi) / std::sqrt(1.0 - m_ell.e2 * s * s);
}

void StereographicCalcC::geo2Grid(double lat, double lon, double& north, double& east, PointFactorsT& factors) const
{
    // The southern half is calculated as the mirror image of the northern.
    const bool mirrored = lat < 0.0;
    // The sign goes on longitude and central meridian as well, so the difference dl changes sign
    // too; multiplying x and y by the sign at the end restores the orientation.
    const double sign = mirrored ? -1.0 : 1.0;
    const double phi = sign * lat;
    const double lambda = sign * lon;
    const double phi0 = sign * m_p.phi0;
    const double lambda0 = sign * m_p.lambda0;

    const double a = m_ell.a;
    const double k0 = m_p.scale;
    const double chi = conformalLatitude(phi);
    const double chi1 = conformalLatitude(phi0);
    const double dl = lambda - lambda0;
    const double m = reducedRadius(phi);
    const double m1 = reducedRadius(phi0);
    const double t = std::tan(kQuarterPi - phi / 2.0) / conformalFactor(m_ell.e, phi);
    const double rho = 2.0 * a * k0 * t / m_polarRhoFactor;
    const double bigA = 2.0 * a * k0 * m1
        / (std::cos(chi1) * (1.0 + std::sin(chi1) * std::sin(chi) + std::cos(chi1) * std::cos(chi) * std::cos(dl)));

    // The point scale is the only member of factors that is set here.
    factors.scale = phi0 == kHalfPi ? rho / (a * m) : std::cos(chi) * bigA / (a * m);

    double x = 0.0;
    double y = 0.0;
    if (phi0 == 0.0) {
        x = bigA * std::cos(chi) * std::sin(dl);
        y = 2.0 * a * k0 * std::sin(chi) / (1.0 + std::cos(chi) * std::cos(dl));
    } else if (phi0 == kHalfPi) {
        // On the central meridian dl is 0, so the point lies at distance rho straight below the
        // north pole in the grid.
        x = rho * std::sin(dl);
        y = -rho * std::cos(dl);
    } else {
        x = bigA * std::cos(chi) * std::sin(dl);
        y = bigA * (std::cos(chi1) * std::sin(chi) - std::sin(chi1) * std::cos(chi) * std::cos(dl));
    }
    east = m_p.falseE + sign * x;
    north = m_p.falseN + sign * y;
}

double StereographicCalcC::latitudeFromPolarT(double t) const
{
    // The latitude stands on both sides of the equation. The start value leaves out the conformal
    // factor, and each round puts the last latitude into it.
    return iterateUntilStable(kHalfPi - 2.0 * std::atan(t), 1e-9, [&](double phi) {
        return kHalfPi - 2.0 * std::atan(t * conformalFactor(m_ell.e, phi));
    });
}

void StereographicCalcC::polarGrid2Geo(double x, double y, double lambda0, double& lat, double& lon) const
{
    const double rho = std::sqrt(x * x + y * y);
    const double t = rho * m_polarRhoFactor / (2.0 * m_ell.a * m_p.scale);
    lat = latitudeFromPolarT(t);
    // Here x is the northing and y the easting, the other way round from geo2Grid. That method
    // makes the northing -rho · cos(dl), so -x restores the cosine.
    lon = lambda0 + std::atan2(y, -x);
    // One turn is enough, as both summands lie within ±180°: 170° + 20° = 190° becomes -170°.
    if (lon > kPi) {
        lon -= 2.0 * kPi;
    } else if (lon < -kPi) {
        lon += 2.0 * kPi;
    }
}

void StereographicCalcC::grid2Geo(double north, double east, double& lat, double& lon) const
{
    double x = north - m_p.falseN;
    double y = east - m_p.falseE;

    if (std::fabs(m_p.phi0) == kHalfPi) {
        // The south-polar aspect is the mirror image of the north-polar one.
        const double sign = m_p.phi0 > 0.0 ? 1.0 : -1.0;
        polarGrid2Geo(sign * x, sign * y, sign * m_p.lambda0, lat, lon);
        lat *= sign;
        lon *= sign;
        return;
    }

    // The side of the false northing decides the mirroring here, since the latitude is not known
    // yet.
    const bool mirrored = x < 0.0;
    const double sign = mirrored ? -1.0 : 1.0;
    x *= sign;
    y *= sign;
    const double phi0 = sign * m_p.phi0;
    const double lambda0 = sign * m_p.lambda0;

    const double chi1 = conformalLatitude(phi0);
    const double m1 = reducedRadius(phi0);
    const double rho = std::sqrt(x * x + y * y);
    const double c = 2.0 * std::atan2(rho * std::cos(chi1), 2.0 * m_ell.a * m_p.scale * m1);
    // At the origin rho is 0 and the general formula would divide by it, so the origin's own
    // values are used, here and for lambda.
    const double chi = rho != 0.0
        ? std::asin(std::cos(c) * std::sin(chi1) + std::sin(c) * std::cos(chi1) * x / rho)
        : chi1;
    const double phi = iterateUntilStable(latitudeFromConformal(chi, m_ell.e2), 1e-9, [&](double value) {
        return 2.0 * std::atan(std::tan(kQuarterPi + chi / 2.0) / conformalFactor(m_ell.e, value)) - kHalfPi;
    });
    const double lambda = rho != 0.0
        ? lambda0
            + std::atan(y * std::sin(c)
                        / (rho * std::cos(chi1) * std::cos(c) - x * std::sin(chi1) * std::sin(c)))
        : lambda0;
    lat = sign * phi;
    lon = sign * lambda;
}

} // namespace CVT
