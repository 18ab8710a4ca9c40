/*
 * Converts between latitude and longitude and the Netherlands grid in two stages: the ellipsoid is
 * mapped conformally to a sphere, and the sphere stereographically to the plane. geo2Grid
 * evaluates both in closed form, while grid2Geo undoes them in reverse order and iterates for the
 * latitude. Both directions share the constants, so kHalfE must stay half of kE and
 * kNetherlandsInverseAlpha the reciprocal of kNetherlandsAlpha.
 */
#include "CVT_CountryPrjCalc.h"
#include "CVT_ProjectionMath.h"

namespace CVT {

namespace {

// Bessel ellipsoid and the sphere of the projection.
constexpr double kE = 0.081696831222;
constexpr double kHalfE = 0.040848415611;
constexpr double kNetherlandsAlpha = 1.00047585668;
constexpr double kNetherlandsInverseAlpha = 0.9995243696518783;
constexpr double kM = 0.003773953832;
constexpr double kTwoR = 12764113.458870022;
constexpr double kFalseE = 155000.0;
constexpr double kFalseN = 463000.0;

double netherlandsLongitudeOfOrigin()
{
    // In radians; 0.0299313 times 180 is about 5.3876 degrees.
    return 0.02993132716111111 * kPi;
}

// Latitude of the origin on the sphere.
double netherlandsSphereLatitudeOfOrigin()
{
    return 0.28956165138333334 * kPi;
}

} // namespace

void NetherlandsPrjCalcC::geo2Grid(double lat, double lon, double& north, double& east)
{
    const double b0 = netherlandsSphereLatitudeOfOrigin();
    const double s = std::sin(lat);
    // Isometric latitude on the ellipsoid. The latitude must be off the poles, where 1 - s or 1 +
    // s is 0.
    const double q = std::log((1.0 + s) / (1.0 - s)) / 2.0 - kHalfE * std::log((1.0 + kE * s) / (1.0 - kE * s));
    const double b = 2.0 * std::atan(std::exp(kNetherlandsAlpha * q + kM)) - kHalfPi;
    const double bigL = (lon - netherlandsLongitudeOfOrigin()) * kNetherlandsAlpha;
    const double sinHalfDb = std::sin((b - b0) / 2.0);
    const double sinHalfL = std::sin(bigL / 2.0);
    // Haversine form, accurate close to the origin: h is the squared sine of half the angular
    // distance psi. For psi of 60 degrees h is 0.25, sinPsi is 0.866 and 1 - 2h, the cosine, is
    // 0.5.
    const double h = sinHalfDb * sinHalfDb + std::cos(b0) * std::cos(b) * sinHalfL * sinHalfL;
    const double sinPsi = 2.0 * std::sqrt(h) * std::sqrt(1.0 - h);
    if (sinPsi == 0.0) {
        // The origin itself: the limit of the formulas below.
        north = kFalseN;
        east = kFalseE;
        return;
    }
    const double r = kTwoR * std::sqrt(h) / std::sqrt(1.0 - h);
    east = kFalseE + r * std::cos(b) * std::sin(bigL) / sinPsi;
    north = kFalseN + r * (std::sin(b) - std::sin(b0) * (1.0 - 2.0 * h)) / (sinPsi * std::cos(b0));
}

void NetherlandsPrjCalcC::grid2Geo(double north, double east, double& lat, double& lon)
{
    const double b0 = netherlandsSphereLatitudeOfOrigin();
    const double x = east - kFalseE;
    const double y = north - kFalseN;
    const double rho = std::sqrt(x * x + y * y);
    double psi = 0.0;
    double sinAlpha = 0.0;
    double cosAlpha = 1.0;
    // Closer than this the direction x / rho loses its meaning, at rho = 0 altogether; the
    // defaults then give the origin.
    if (rho >= 1e-6) {
        psi = 2.0 * std::atan2(rho, kTwoR);
        sinAlpha = x / rho;
        cosAlpha = y / rho;
    }
    const double sinB = std::sin(b0) * std::cos(psi) + std::cos(b0) * std::sin(psi) * cosAlpha;
    lon = netherlandsLongitudeOfOrigin() + kNetherlandsInverseAlpha * std::asin(std::sin(psi) * sinAlpha / std::sqrt(1.0 - sinB * sinB));
    const double q = (std::log(std::tan(std::asin(sinB) / 2.0 + kQuarterPi)) - kM) * kNetherlandsInverseAlpha;
    lat = iterateUntilStable(2.0 * std::atan(std::exp(q)) - kHalfPi + 2e-10, 1e-10, [&](double phi) {
        const double es = kE * std::sin(phi);
        return 2.0 * std::atan(std::exp(q + kHalfE * std::log((1.0 + es) / (1.0 - es)))) - kHalfPi;
    });
}

} // namespace CVT
