/*
 * Projects along an oblique central line, with u counted along the line from the natural origin
 * and v across it. The constructor turns centre, scale and angle into constants that both
 * directions use. geo2Grid derives u and v from them, then either shifts u to the centre or
 * rotates both onto the grid; grid2Geo takes these steps backwards and iterates for the latitude.
 * The constructor does not run validate, so the range checks are a separate step for the caller.
 */
#include "CVT_ObliqueMercatorCalc.h"

namespace CVT {

namespace {

constexpr const char* kAngleText = "Invalid Oblique Mercator Projection Parameter: Angle";

double checkedAsin(double value)
{
    if (std::fabs(value) > 1.0) {
        throwInvalidParameter(kAngleText);
    }
    return std::asin(value);
}

} // namespace

void ObliqueMercatorCalcC::validate(const SkewOrthoFieldsT& p)
{
    if (outsideRange(p.phi0, -kHalfPi, kHalfPi)) {
        throwInvalidParameter("Invalid Oblique Mercator Projection Parameter: Latitude of Origin");
    }
    if (outsideRange(p.lambda0, -kPi, kPi)) {
        throwInvalidParameter("Invalid Oblique Mercator Projection Parameter: Central Meridian");
    }
    if (outsideRange(p.scale, 0.9, 1.1)) {
        throwInvalidParameter("Invalid Oblique Mercator Projection Parameter: Scale Factor");
    }
    if (outsideRange(p.angle, -2.0 * kPi, 2.0 * kPi)) {
        throwInvalidParameter(kAngleText);
    }
}

ObliqueMercatorCalcC::ObliqueMercatorCalcC(const SkewOrthoFieldsT& p, GridT grid, const EllipsoidShapeC& ellipsoid,
                                           PrjDirectionT direction)
    : m_p(p), m_ell(ellipsoid), m_grid(grid)
{
    const double phi0 = p.phi0;
    if (phi0 == 0.0 || std::fabs(phi0) == kHalfPi) {
        throwInvalidParameter(direction == PrjDirectionT::Forward
                                  ? "Invalid Oblique Mercator Projection Parameter: Latitude of Origin"
                                  : "Invalid Oblique Mercator Projection Parameter: Latitude Of Origin");
    }
    const double e2 = ellipsoid.e2;
    const double s0 = std::sin(phi0);
    const double cos0 = std::cos(phi0);
    const double w0 = 1.0 - e2 * s0 * s0;
    m_bigB = std::sqrt(1.0 + e2 * cos0 * cos0 * cos0 * cos0 / (1.0 - e2));
    m_bigA = ellipsoid.a * m_bigB * p.scale * std::sqrt(1.0 - e2) / w0;
    const double t0 = t(phi0);
    double d = m_bigB * std::sqrt(1.0 - e2) / (cos0 * std::sqrt(w0));
    // By its definition d is at least 1, but rounding can take it just below near the equator, and
    // the root needs a non-negative argument.
    if (d * d < 1.0) {
        d = 1.0;
    }
    const double root = std::sqrt(d * d - 1.0);
    // d + root and d - root are reciprocal, so g below is root with the sign of phi0. With d =
    // 1.25 and root 0.75, the north gets f = 2 and g = 0.75, the south f = 0.5 and g = -0.75.
    const double f = phi0 >= 0.0 ? d + root : d - root;
    m_h = f * std::pow(t0, m_bigB);
    const double g = (f - 1.0 / f) / 2.0;

    double alphaC = 0.0;
    if (p.angleChoice == ObliqueMercatorPrjParamC::AngleIsAzimuth) {
        alphaC = p.angle;
        // Azimuth and skew angle obey sin(alphaC) = d * sin(gamma0). As d >= 1, this branch stays
        // within the arcsine's range, while a skew angle of 60 degrees with d = 1.25 asks for the
        // arcsine of 1.083 and throws.
        m_gamma0 = checkedAsin(std::sin(p.angle) / d);
    } else {
        m_gamma0 = p.angle;
        alphaC = checkedAsin(d * std::sin(p.angle));
    }
    m_lambda0 = p.lambda0 - std::asin(g * std::tan(m_gamma0)) / m_bigB;
    m_uc = (m_bigA / m_bigB) * std::atan2(root, std::cos(alphaC));
    // atan2 with root >= 0 is never negative, so a southern centre gets its sign here.
    if (phi0 < 0.0) {
        m_uc = -m_uc;
    }
    m_rotation = grid == GridT::RotatedByAzimuth ? alphaC : m_gamma0;
}

double ObliqueMercatorCalcC::t(double phi) const
{
    return std::tan(kQuarterPi - phi / 2.0) / conformalFactor(m_ell.e, phi);
}

void ObliqueMercatorCalcC::geo2Grid(double lat, double lon, double& north, double& east,
                                    PointFactorsT& factors) const
{
    const double a = m_bigA;
    const double b = m_bigB;
    const double q = m_h / std::pow(t(lat), b);
    const double s = (q - 1.0 / q) / 2.0;
    const double tt = (q + 1.0 / q) / 2.0;
    const double bl = b * (lon - m_lambda0);
    const double v0 = std::sin(bl);
    const double sinG = std::sin(m_gamma0);
    const double cosG = std::cos(m_gamma0);
    const double u0 = (s * sinG - v0 * cosG) / tt;
    // At u0 = 1 or -1 the logarithm for v has no finite value.
    if (std::fabs(u0) == 1.0) {
        throwInvalidParameter("divide by zero in Geo2OM");
    }

    double v = 0.0;
    // At a pole u0 tends to plus or minus sin(m_gamma0) whatever the longitude, so v takes its
    // limit directly instead of through an infinite or huge q.
    if (lat == kHalfPi) {
        v = (a / b) * std::log(std::tan(kQuarterPi - m_gamma0 / 2.0));
    } else if (lat == -kHalfPi) {
        v = (a / b) * std::log(std::tan(kQuarterPi + m_gamma0 / 2.0));
    } else {
        v = a * std::log((1.0 - u0) / (1.0 + u0)) / (2.0 * b);
    }
    double u = 0.0;
    if (std::cos(bl) == 0.0) {
        u = a * b * (lon - m_lambda0);
    } else if (std::fabs(lat) == kHalfPi) {
        u = a * lat / b;
    } else {
        u = (a / b) * std::atan2(s * cosG + v0 * sinG, std::cos(bl));
    }

    const double sl = std::sin(lat);
    // Needs u as counted from the natural origin, before the shift or rotation below.
    factors.scale = a * std::cos(b * u / a) * std::sqrt(1.0 - m_ell.e2 * sl * sl)
        / (m_ell.a * std::cos(lat) * std::cos(bl));
    // Direction of the meridian in the skew frame, from the derivatives of u
    // and v along the meridian; the rotated grids turn it by their angle.
    const double skewConvergence = std::atan2(sinG + s * v0 * cosG, tt * cosG * std::cos(bl));

    if (m_grid == GridT::SkewFromCentre) {
        east = m_p.falseE + v;
        north = m_p.falseN + u - m_uc;
        factors.convergence = skewConvergence;
    } else {
        const double cosR = std::cos(m_rotation);
        const double sinR = std::sin(m_rotation);
        // With a rotation of 30 degrees, u = 100 and v = 0 give 50 east and 86.6 north; grid2Geo
        // applies the transposed rotation to get them back.
        east = m_p.falseE + v * cosR + u * sinR;
        north = m_p.falseN + u * cosR - v * sinR;
        factors.convergence = skewConvergence - m_rotation;
    }
}

void ObliqueMercatorCalcC::grid2Geo(double north, double east, double& lat, double& lon) const
{
    double u = 0.0;
    double v = 0.0;
    if (m_grid == GridT::SkewFromCentre) {
        v = east - m_p.falseE;
        u = north - m_p.falseN + m_uc;
    } else {
        const double x = east - m_p.falseE;
        const double y = north - m_p.falseN;
        const double cosR = std::cos(m_rotation);
        const double sinR = std::sin(m_rotation);
        v = x * cosR - y * sinR;
        u = y * cosR + x * sinR;
    }
    const double a = m_bigA;
    const double b = m_bigB;
    const double sinG = std::sin(m_gamma0);
    const double cosG = std::cos(m_gamma0);
    const double q = std::pow(2.718281828459045, -b * v / a);
    const double s = (q - 1.0 / q) / 2.0;
    const double tt = (q + 1.0 / q) / 2.0;
    const double v0 = std::sin(b * u / a);
    const double u0 = (v0 * cosG + s * sinG) / tt;

    if (u0 == 1.0 || u0 == -1.0) {
        // All longitudes meet at a pole, so that of the natural origin is returned.
        lat = u0 * kHalfPi;
        lon = m_lambda0;
    } else {
        // tp is the value t(lat) must have. Solving it for the latitude takes a loop because
        // conformalFactor depends on the latitude sought.
        const double tp = std::pow(m_h / std::sqrt((1.0 + u0) / (1.0 - u0)), 1.0 / b);
        lat = iterateUntilStable(kHalfPi - 2.0 * std::atan(tp), 1e-11, [&](double phi) {
            return kHalfPi - 2.0 * std::atan(tp * conformalFactor(m_ell.e, phi));
        });
        lon = m_lambda0 - std::atan2(s * cosG - v0 * sinG, std::cos(b * u / a)) / b;
    }
    if (std::fabs(lon) > kPi) {
        // Wraps into -pi to pi; 190 degrees becomes -170.
        lon = std::remainder(lon, 2.0 * kPi);
    }
}

} // namespace CVT
