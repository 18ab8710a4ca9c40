/*
 * Converts between geographic coordinates and a Finnish grid with five zones of three degrees,
 * whose number leads the easting as its millions digit. Both directions pass through a uniform
 * system on the 27° meridian, where a small plane similarity transformation is applied. Zone 3 has
 * that same meridian and needs nothing more; other zones are carried over by an inverse and a
 * forward Krüger series. Coordinates outside fixed limits are refused before calculation.
 */
#include "CVT_CountryPrjCalc.h"
#include "CVT_ProjectionMath.h"

#include <cstdint>

namespace CVT {

namespace {

constexpr const char* kFinlandOutsideText = "Outside of Finish projection";
// International ellipsoid; A1 is the rectifying radius at scale 1.
constexpr double kFinlandE2 = 0.006722670022333227;
constexpr double kA1 = 6367654.500057584;
// Reciprocal of A1, turning metres into the unit-sphere values the inverse series expects; it must
// change together with A1.
constexpr double kInverseA1 = 1.5704369638631568e-07;
constexpr double kUniformMeridianDegrees = 27.0;
constexpr double kForwardSeries[4] = {0.0008412759910095592, 7.673066862840761e-7, 1.2129122957736518e-9,
                                      2.485082278782491e-12};
constexpr double kInverseSeries[4] = {0.0008412763388185882, 5.956192977992011e-8, 1.694852087629423e-10,
                                      2.2047389640658204e-13};

double eccentricity()
{
    return std::sqrt(kFinlandE2);
}

double zoneMeridian(int zone)
{
    // Zone 0 lies on 18°, zone 3 on 27° and zone 4 on 30°.
    return (3.0 * zone + 18.0) * kDegree;
}

// Krüger's series in hyperbolic form: (φ, Δλ) to (ξ, η) on the unit rectifying sphere.
void forwardKrueger(double phi, double dLambda, double& xi, double& eta)
{
    const double e = eccentricity();
    const double tanPhi = std::tan(phi);
    const double es = e * std::sin(phi);
    // Isometric latitude: asinh(tan φ) written out as a logarithm, less the ellipsoidal
    // correction. The next line turns it into the conformal latitude.
    const double q = std::log(tanPhi + std::sqrt(tanPhi * tanPhi + 1.0)) - (e / 2.0) * std::log((1.0 + es) / (1.0 - es));
    const double beta = std::atan(std::sinh(q));
    const double cbs = std::cos(beta) * std::sin(dLambda);
    // This is atanh(cos β · sin Δλ), the transverse Mercator ordinate on the sphere; the series
    // below adds the ellipsoidal terms.
    const double eta0 = 0.5 * std::log((1.0 + cbs) / (1.0 - cbs));
    const double xi0 = std::asin(std::sin(beta) * std::cosh(eta0));
    xi = xi0;
    eta = eta0;
    for (int j = 1; j <= 4; ++j) {
        const double h = kForwardSeries[j - 1];
        xi += h * std::sin(2.0 * j * xi0) * std::cosh(2.0 * j * eta0);
        eta += h * std::cos(2.0 * j * xi0) * std::sinh(2.0 * j * eta0);
    }
}

void inverseKrueger(double xi, double eta, double& phi, double& dLambda)
{
    const double e = eccentricity();
    double xi0 = xi;
    double eta0 = eta;
    for (int j = 1; j <= 4; ++j) {
        const double g = kInverseSeries[j - 1];
        // The terms use the original xi and eta, not the partly corrected xi0 and eta0; mixing
        // them would change the series.
        xi0 -= g * std::sin(2.0 * j * xi) * std::cosh(2.0 * j * eta);
        eta0 -= g * std::cos(2.0 * j * xi) * std::sinh(2.0 * j * eta);
    }
    const double beta = std::asin(std::sin(xi0) / std::cosh(eta0));
    dLambda = std::asin(std::tanh(eta0) / std::cos(beta));
    const double tanBeta = std::tan(beta);
    const double q = std::log(tanBeta + std::sqrt(tanBeta * tanBeta + 1.0));
    // Fixed-point iteration for the ellipsoidal isometric latitude. The correction depends on the
    // unknown itself, because tanh(value) is the sine of the latitude sought. The spherical value
    // q is a close start since the correction is small.
    const double psi = iterateUntilStable(q, 1e-10, [&](double value) {
        const double et = e * std::tanh(value);
        return q + (e / 2.0) * std::log((1.0 + et) / (1.0 - et));
    });
    phi = std::atan(std::sinh(psi));
}

} // namespace

void FinlandPrjCalcC::geo2Grid(double lat, double lon, double& north, double& east)
{
    // In degrees the limits are 58.9 to 71.1 north and 19 to 33 east.
    if (outsideRange(lat, 0.32722222222222225 * kPi, 0.39499999999999996 * kPi)
        || outsideRange(lon, 0.10555555555555556 * kPi, 0.18333333333333335 * kPi)) {
        throwOutside(kFinlandOutsideText);
    }
    const double uniformMeridian = kUniformMeridianDegrees * kDegree;
    double xi = 0.0;
    double eta = 0.0;
    forwardKrueger(lat, lon - uniformMeridian, xi, eta);
    // The northing is reduced by 6,000,000 so that the rotation and scale below act about a point
    // near the area; the constant is added back afterwards.
    const double n = xi * kA1 - 6000000.0;
    const double eu = eta * kA1 + 500000.0;

    // Boundaries lie midway between zone meridians: longitude 25° falls below 25.5° and gets zone
    // 2 with meridian 24°. Zone 4 takes everything from 28.5° eastwards.
    int zone = 4;
    if (lon < 19.5 * kDegree) {
        zone = 0;
    } else if (lon < 22.5 * kDegree) {
        zone = 1;
    } else if (lon < 25.5 * kDegree) {
        zone = 2;
    } else if (lon < 28.5 * kDegree) {
        zone = 3;
    }

    const double northUniform = n * 1.00000075 - 57.0718 - eu * 4.39e-6 + 6000000.0;
    const double eastUniform = n * 4.39e-6 + eu * 1.00000075 + 122.0325 + zone * 1000000.0;
    if (zone == 3) {
        north = northUniform;
        east = eastUniform;
        return;
    }
    double phi = 0.0;
    double dLambda = 0.0;
    // Zone prefix and false easting have to be removed first, because the series expects distances
    // from the meridian. The resulting difference refers to 27° and is re-referred to the zone's
    // meridian in the next line.
    inverseKrueger(northUniform * kInverseA1, (eastUniform - 500000.0 - zone * 1000000.0) * kInverseA1, phi, dLambda);
    forwardKrueger(phi, dLambda + uniformMeridian - zoneMeridian(zone), xi, eta);
    north = xi * kA1;
    east = eta * kA1 + zone * 1000000.0 + 500000.0;
}

void FinlandPrjCalcC::grid2Geo(double north, double east, double& lat, double& lon)
{
    if (outsideRange(north, 6543210.0, 7883400.0) || outsideRange(east, 530000.0, 4675000.0)) {
        throwOutside(kFinlandOutsideText);
    }
    const double uniformMeridian = kUniformMeridianDegrees * kDegree;
    // The easting limits checked above keep this between 0 and 4; an easting of 2,480,000 gives
    // zone 2.
    const int zone = static_cast<uint8_t>(east * 1e-6);
    double northUniform = north;
    // Removes only the prefix of zone 3 and keeps the 500,000 false easting, which is subtracted
    // further below. Other zones overwrite the value with one of the same form.
    double eastUniform = east - 3000000.0;
    if (zone != 3) {
        double phi = 0.0;
        double dLambda = 0.0;
        inverseKrueger(north * kInverseA1, (east - zone * 1000000.0 - 500000.0) * kInverseA1, phi, dLambda);
        double xi = 0.0;
        double eta = 0.0;
        forwardKrueger(phi, zoneMeridian(zone) + dLambda - uniformMeridian, xi, eta);
        northUniform = xi * kA1;
        eastUniform = eta * kA1 + 500000.0;
    }
    const double u = northUniform - 6000000.0;
    // First-order inverse of the similarity transformation in geo2Grid, with the scale factor and
    // the cross terms reversed. The constants of the two directions belong together.
    const double n = eastUniform * 4.39e-6 + u * 0.99999925 + 57.0708 + 6000000.0;
    const double e = eastUniform * 0.99999925 - (u * 4.39e-6 + 122.0335) - 500000.0;
    double dLambda = 0.0;
    inverseKrueger(n * kInverseA1, e * kInverseA1, lat, dLambda);
    lon = dLambda + uniformMeridian;
}

} // namespace CVT
