/*
 * Converts between geographic and grid coordinates for one fixed oblique Mercator definition,
 * which isAlaskaZone recognises. The constructor derives constants that both directions read and
 * neither changes. geo2Grid turns latitude into psi, finds distances along and across a slanted
 * central line and rotates them to north and east; grid2Geo undoes these steps in reverse. Angles
 * are in radians, with west longitudes negative outside and positive inside.
 */
#include "CVT_AlaskaZoneCalc.h"

namespace CVT {

namespace {

// Azimuth of the central line: arctan(−3/4).
const double kAzimuth = std::atan(-0.75);

[[noreturn]] void throwDivideByZero(PrjDirectionT direction)
{
    throwInvalidParameter(direction == PrjDirectionT::Forward ? "divide by zero in Geo2AlaskaZoneOne"
                                                             : "divide by zero in AlaskaZoneOne2Geo");
}

} // namespace

bool AlaskaZoneCalcC::isAlaskaZone(const SkewOrthoFieldsT& p)
{
    // False coordinates and scale must match exactly, while the angles get a tolerance for
    // rounding in the conversion from degrees: 57° is 0.31666… times pi, and 1e-7 rad is about
    // 0.02 seconds of arc. The formulas use kAzimuth instead of p.angle, so the last test must
    // stay narrow.
    return p.falseN == -5000000.0 && p.falseE == 5000000.0 && p.scale == 0.9999
        && p.angleChoice == ObliqueMercatorPrjParamC::AngleIsAzimuth
        && std::fabs(p.lambda0 - (-0.7425925925925926 * kPi)) < 1e-7
        && std::fabs(p.phi0 - 0.31666666666666665 * kPi) < 1e-7
        && std::fabs(p.angle - (-0.20483276543205556 * kPi)) < 1e-6;
}

// Keeps references to p and ellipsoid, so both must outlive this object. The direction only
// selects the wording of an error.
AlaskaZoneCalcC::AlaskaZoneCalcC(const SkewOrthoFieldsT& p, const EllipsoidShapeC& ellipsoid,
                                 PrjDirectionT direction)
    : m_p(p), m_ell(ellipsoid)
{
    const double phi0 = p.phi0;
    if (phi0 == 0.0 || std::fabs(phi0) == kHalfPi) {
        throwInvalidParameter(direction == PrjDirectionT::Forward
                                  ? "Invalid Oblique Mercator Projection Parameter: Latitude Of Origin"
                                  : "Invalid Oblique Mercator Projection Parameter: Latitude of Origin");
    }
    const double e2 = ellipsoid.e2;
    const double s0 = std::sin(phi0);
    const double cos0 = std::cos(phi0);
    m_b = std::sqrt(1.0 + cos0 * cos0 * cos0 * cos0 * e2 / (1.0 - e2));
    const double w0 = std::sqrt(1.0 - e2 * s0 * s0);
    m_aPrime = std::sqrt(1.0 - e2) * m_b * ellipsoid.a / (w0 * w0);
    const double d = m_b * std::sqrt(1.0 - e2) / (w0 * cos0);
    // This is arcosh(d), the positive root, which suits a centre north of the equator. m_c is then
    // set so that m_c + m_b * psi(phi0) gives m_l0 again.
    m_l0 = std::log(std::sqrt(d * d - 1.0) + d);
    m_c = m_l0 - m_b * psi(phi0);
    // Equals sin(kAzimuth) / d. On a sphere at 57°, d is 1.836, so the value is -0.6 / 1.836 =
    // -0.327 and m_gamma0 about -19.1°.
    const double sinGamma0 = ellipsoid.a * cos0 * std::sin(kAzimuth) / (w0 * m_aPrime);
    if (std::fabs(sinGamma0) > 1.0) {
        throwInvalidParameter("Invalid Oblique Mercator Projection Parameter: Angle");
    }
    m_gamma0 = std::asin(sinGamma0);
    // Longitude, positive west, from which geo2Grid counts p. On the same sphere it is 133.67° -
    // 32.17° = 101.5°.
    m_lambda0 = std::fabs(p.lambda0) + std::asin(std::sinh(m_l0) * sinGamma0 / std::cos(m_gamma0)) / m_b;
}

// Isometric latitude: 0 at the equator and unbounded at the poles, which is why the poles are
// refused before it is called.
double AlaskaZoneCalcC::psi(double phi) const
{
    const double s = std::sin(phi);
    const double e = m_ell.e;
    return (std::log((1.0 + s) / (1.0 - s)) - e * std::log((1.0 + e * s) / (1.0 - e * s))) / 2.0;
}

void AlaskaZoneCalcC::geo2Grid(double lat, double lon, double& north, double& east, PointFactorsT& factors) const
{
    if (lat == 0.0 || std::fabs(lat) == kHalfPi) {
        throwDivideByZero(PrjDirectionT::Forward);
    }
    const double k0 = m_p.scale;
    const double sinG = std::sin(m_gamma0);
    const double cosG = std::cos(m_gamma0);
    // Longitudes are counted positive west here.
    const double p = m_b * (std::fabs(lon) - m_lambda0);
    const double k = m_c + m_b * psi(lat);
    const double y = std::sinh(k);
    const double z = std::cosh(k);
    const double ua = std::atan((y * cosG - sinG * std::sin(p)) / std::cos(p));
    const double d = z + cosG * std::sin(p) + sinG * y;
    if (d == 0.0) {
        throwDivideByZero(PrjDirectionT::Forward);
    }
    const double va = std::log((z - sinG * y - cosG * std::sin(p)) / d);
    const double o = k0 * m_aPrime / m_b;
    // u and v are both zero where k and p are zero, not at phi0 and lambda0, so the false
    // coordinates belong to that point.
    const double u = ua * o;
    const double v = o * va / 2.0;
    // Rotation by kAzimuth, whose cosine is 0.8 and sine -0.6: u = 1000, v = 0 adds 800 to north
    // and -600 to east.
    north = m_p.falseN + u * std::cos(kAzimuth) - v * std::sin(kAzimuth);
    east = m_p.falseE + u * std::sin(kAzimuth) + v * std::cos(kAzimuth);

    const double sl = std::sin(lat);
    const double cosLatCosP = std::cos(lat) * std::cos(p);
    // north and east are already written if this or the convergence check throws.
    if (m_ell.e2 * sl * sl > 1.0 || cosLatCosP == 0.0) {
        throwInvalidParameter("No ScaleFactor Available");
    }
    factors.scale = std::sqrt(1.0 - m_ell.e2 * sl * sl) * std::cos(ua) * (k0 * m_aPrime / m_ell.a) / cosLatCosP;
    const double c = cosG * z * std::cos(p);
    if (c == 0.0) {
        throwInvalidParameter("No Convergence Angle Available");
    }
    factors.convergence = std::atan((sinG - cosG * y * std::sin(p)) / c) - kAzimuth;
}

void AlaskaZoneCalcC::grid2Geo(double north, double east, double& lat, double& lon) const
{
    const double e2 = m_ell.e2;
    const double e4 = e2 * e2;
    const double e6 = e4 * e2;
    const double e8 = e4 * e4;
    const double l4 = 0.14583333333333331 * e4 + 0.12083333333333333 * e6 + 0.07039930555555556 * e8;
    const double m6 = 0.058333333333333334 * e6 + 0.07232142857142856 * e8;
    const double o8 = 0.026531498015873015 * e8;
    // Regroups a series in sines of multiples of chi into powers of cos². For example sin 4chi =
    // sin chi cos chi (8 cos² chi - 4), so l4 enters c2 with -4 and c4 with 8.
    const double c2 = 2.0 * ((0.5 * e2 + 0.20833333333333331 * e4 + 0.08333333333333333 * e6 + 0.036111111111111115 * e8)
                             - 2.0 * l4 + 3.0 * m6 - 4.0 * o8);
    const double c4 = 8.0 * (l4 - 4.0 * m6 + 10.0 * o8);
    const double c6 = 32.0 * (m6 - 6.0 * o8);
    const double c8 = 128.0 * o8;

    const double x = east - m_p.falseE;
    const double y = north - m_p.falseN;
    const double scale = m_b / (m_p.scale * m_aPrime);
    const double v = (std::cos(kAzimuth) * x - std::sin(kAzimuth) * y) * scale;
    const double u = (std::sin(kAzimuth) * x + std::cos(kAzimuth) * y) * scale;
    const double sinG = std::sin(m_gamma0);
    const double cosG = std::cos(m_gamma0);

    const double k1 = std::sin(u) * cosG + std::cosh(v) - sinG * std::sinh(v);
    const double k2 = std::cosh(v) + sinG * std::sinh(v) - std::sin(u) * cosG;
    if (k1 == 0.0 || k2 == 0.0) {
        throwDivideByZero(PrjDirectionT::Inverse);
    }
    // The inner bracket is m_c again, so this solves k = m_c + m_b * psi(lat) for psi.
    const double pz = (std::log(k1 / k2) / 2.0 - (m_l0 - m_b * psi(m_p.phi0))) / m_b;
    const double ep = std::exp(pz);
    if (ep + 1.0 == 0.0) {
        throwDivideByZero(PrjDirectionT::Inverse);
    }
    const double chi = 2.0 * std::atan((ep - 1.0) / (ep + 1.0));
    const double cc = std::cos(chi) * std::cos(chi);
    lat = chi + std::sin(chi) * std::cos(chi) * (c2 + c4 * cc + c6 * cc * cc + c8 * cc * cc * cc);
    if (std::cos(u) == 0.0) {
        throwDivideByZero(PrjDirectionT::Inverse);
    }
    lon = -(m_lambda0 - std::atan((cosG * std::sinh(v) + sinG * std::sin(u)) / std::cos(u)) / m_b);
}

} // namespace CVT
