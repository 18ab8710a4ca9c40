/*
 * Converts between latitude and longitude in radians and Hungarian grid coordinates by way of a
 * Gauss sphere. The forward method moves the latitude onto the sphere, rotates the point so that
 * 47.1° on the central meridian lies on an oblique equator, and applies a Mercator formula; the
 * inverse undoes these steps in reverse order. Both check the input range first and assign their
 * outputs only at the end.
 */
#include "CVT_CountryPrjCalc.h"
#include "CVT_ProjectionMath.h"

namespace CVT {

namespace {

constexpr const char* kHungaryOutsideText = "Outside of Hungarian projection";
constexpr double kPhi0Degrees = 47.166666666666664;
// Latitude of the origin on the Gauss sphere.
constexpr double kB0Degrees = 47.122238277777775;
constexpr double kLambda0Degrees = 19.048571777777777;
constexpr double kN = 1.0007197049;
constexpr double kInverseN = 0.9992808127026219;
// Latitude of the cylinder's axis.
constexpr double kAxisDegrees = 47.1;
constexpr double kHungaryR = 6379296.41898993;
constexpr double kHungaryInverseR = 1.5675709895266718e-07;
constexpr double kSecondsPerRadian = 648000.0 / kPi;

} // namespace

void HungaryPrjCalcC::geo2Grid(double lat, double lon, double& north, double& east)
{
    // The limits are 44.95° to 49.1° in latitude and 14.6° to 24° in longitude.
    if (outsideRange(lat, 0.24972222222222223 * kPi, 0.2727777777777778 * kPi)
        || outsideRange(lon, 0.0811111111111111 * kPi, 0.13333333333333333 * kPi)) {
        throwOutside(kHungaryOutsideText);
    }
    // The polynomial below takes arcseconds, so its result must be divided by the same factor
    // again.
    const double d = (lat - kPhi0Degrees * kDegree) * kSecondsPerRadian;
    const double phiS = (d * (d * 2.4323e-8 + 0.99844601) - d * d * d * 5.3e-15) / kSecondsPerRadian + kB0Degrees * kDegree;
    const double bigL = (lon - kLambda0Degrees * kDegree) * kN;
    const double axis = kAxisDegrees * kDegree;
    const double phiBar = std::asin(std::cos(axis) * std::sin(phiS) - std::sin(axis) * std::cos(phiS) * std::cos(bigL));
    const double lambdaBar = std::asin(std::cos(phiS) * std::sin(bigL) / std::cos(phiBar));
    const double phiBar3 = phiBar * phiBar * phiBar;
    east = 650000.0 + kHungaryR * lambdaBar;
    // These are the terms x + x^3/6 + x^5/24 of ln(tan(pi/4 + x/2)), with the radius multiplied
    // in. At the origin latitude and central meridian phiBar is about 0.02224°, so north is about
    // 202476 rather than 200000.
    north = 200000.0 + kHungaryR * phiBar + 1063216.069831655 * phiBar3 + 265804.0174579137 * phiBar3 * phiBar * phiBar;
}

void HungaryPrjCalcC::grid2Geo(double north, double east, double& lat, double& lon)
{
    if (outsideRange(north, -30125.0, 417831.5) || outsideRange(east, 330700.0, 1041000.0)) {
        throwOutside(kHungaryOutsideText);
    }
    // Closed form of the Mercator inverse, where the forward method uses a truncated series.
    const double phiBar = 2.0 * (std::atan(std::pow(2.7182818285, (north - 200000.0) * kHungaryInverseR)) - kQuarterPi);
    const double lambdaBar = (east - 650000.0) * kHungaryInverseR;
    const double axis = kAxisDegrees * kDegree;
    const double phiS = std::asin(std::cos(axis) * std::sin(phiBar) + std::sin(axis) * std::cos(phiBar) * std::cos(lambdaBar));
    const double bigL = std::asin(std::cos(phiBar) * std::sin(lambdaBar) / std::cos(phiS));
    const double d = (phiS - kB0Degrees * kDegree) * kSecondsPerRadian;
    lat = (d * 1.00155641 - d * d * 2.4436e-8 + d * d * d * 6.5e-15) / kSecondsPerRadian + kPhi0Degrees * kDegree;
    lon = bigL * kInverseN + kLambda0Degrees * kDegree;
}

} // namespace CVT
