/*
 * Projects in two conformal steps: from the ellipsoid to a sphere, then by a Mercator projection
 * whose equator passes through the grid's origin. Between the steps the sphere is rotated by the
 * origin's latitude b0. grid2Geo undoes the same steps in reverse order and has to iterate only
 * for the last one, from sphere to ellipsoid. The origin itself lands on north 200000, east
 * 600000.
 */
#include "CVT_CountryPrjCalc.h"
#include "CVT_ProjectionMath.h"

namespace CVT {

namespace {

constexpr const char* kSwissPrjCalcOutsideText = "Outside of Swiss projection";
// Bessel ellipsoid and the sphere of the projection.
constexpr double kSwissE2 = 0.006674372231;
// Stretches longitude differences from the ellipsoid to the sphere and scales the latitude
// relation as well.
constexpr double kSwissAlpha = 1.00072913847;
constexpr double kK = 0.00306673233;
constexpr double kSwissR = 6378815.9036;
// This and the next two constants are 1/R, 1/alpha and K/alpha, stored ready made; a change to R,
// alpha or K has to be carried over to them.
constexpr double kSwissInverseR = 1.5676890744497454e-07;
constexpr double kSwissInverseAlpha = 0.9992713927855497;
constexpr double kKOverAlpha = 0.003064497886699574;

double swissLongitudeOfOrigin()
{
    // This is 7.4395833°, or 7° 26' 22.5".
    return 0.041331018516666665 * kPi;
}

// Latitude of the origin on the sphere.
double swissSphereLatitudeOfOrigin()
{
    return 0.2605985080888889 * kPi;
}

} // namespace

void SwissPrjCalcC::geo2Grid(double lat, double lon, double& north, double& east)
{
    // The limits are 45.7° to 48.1° latitude and 5.8° to 10.6° longitude.
    if (outsideRange(lat, 0.25388888888888894 * kPi, 0.26722222222222225 * kPi)
        || outsideRange(lon, 0.03222222222222222 * kPi, 0.058888888888888886 * kPi)) {
        throwOutside(kSwissPrjCalcOutsideText);
    }
    const double e = std::sqrt(kSwissE2);
    const double b0 = swissSphereLatitudeOfOrigin();
    const double es = e * std::sin(lat);
    // The factor 0.500364569235 is alpha / 2, so it depends on kSwissAlpha too.
    const double s = kSwissAlpha * std::log(std::tan(kQuarterPi + lat / 2.0))
        - 0.500364569235 * e * std::log((1.0 + es) / (1.0 - es)) + kK;
    const double b = 2.0 * std::atan(std::exp(s)) - kHalfPi;
    const double l = kSwissAlpha * (lon - swissLongitudeOfOrigin());
    // The rotation takes the origin (b = b0, l = 0) to 0, 0. The atan2 with the square root below
    // acts as an arcsine.
    const double sinBBar = std::sin(b) * std::cos(b0) - std::cos(b) * std::cos(l) * std::sin(b0);
    const double bBar = std::atan2(sinBBar, std::sqrt(1.0 - sinBBar * sinBBar));
    const double lBar = std::atan2(std::cos(b) * std::sin(l), std::cos(b0) * std::cos(b) * std::cos(l) + std::sin(b) * std::sin(b0));
    const double sinB = std::sin(bBar);
    // The factor 3189407.9518 is R / 2, and half the logarithm is the Mercator ordinate of bBar.
    north = 200000.0 + 3189407.9518 * std::log((1.0 + sinB) / (1.0 - sinB));
    east = 600000.0 + kSwissR * lBar;
}

void SwissPrjCalcC::grid2Geo(double north, double east, double& lat, double& lon)
{
    if (outsideRange(north, 0.0, 350000.0) || outsideRange(east, 400000.0, 900000.0)) {
        throwOutside(kSwissPrjCalcOutsideText);
    }
    const double e = std::sqrt(kSwissE2);
    const double b0 = swissSphereLatitudeOfOrigin();
    const double bBar = 2.0 * (std::atan(std::exp((north - 200000.0) * kSwissInverseR)) - kQuarterPi);
    // East 700000 gives 100000 / R, about 0.015677 radians or 0.898°.
    const double lBar = (east - 600000.0) * kSwissInverseR;
    const double sinB = std::cos(bBar) * std::cos(lBar) * std::sin(b0) + std::sin(bBar) * std::cos(b0);
    const double b = std::atan2(sinB, std::sqrt(1.0 - sinB * sinB));
    const double l = std::atan2(std::cos(bBar) * std::sin(lBar),
                                std::cos(b0) * std::cos(bBar) * std::cos(lBar) - std::sin(b0) * std::sin(bBar));
    lon = l * kSwissInverseAlpha + swissLongitudeOfOrigin();
    const double sphereTerm = kSwissInverseAlpha * std::log(std::tan(kQuarterPi + b / 2.0)) - kKOverAlpha;
    // The ellipsoid term depends on the latitude sought, so the sphere latitude b serves as the
    // first guess and is refined with a tolerance of 1e-13.
    lat = iterateUntilStable(b, 1e-13, [&](double phi) {
        const double es = e * std::sin(phi);
        return 2.0 * (std::atan(std::exp(e * std::log((1.0 + es) / (1.0 - es)) / 2.0 + sphereTerm)) - kQuarterPi);
    });
}

} // namespace CVT
