/*
 * Converts between latitude and longitude in radians and an oblique conic grid whose cone is laid
 * on a tilted sphere. The forward method goes from ellipsoid to sphere, from there to latitude and
 * longitude about the cone axis (s, bigD), and then to polar coordinates about the cone's apex
 * (rho, theta); the inverse runs back through the same stages. Both work out the cone constant
 * anew on each call.
 */
#include "CVT_CountryPrjCalc.h"
#include "CVT_ProjectionMath.h"

namespace CVT {

namespace {

constexpr const char* kKrovakPrjCalcOutsideText = "Outside of Chech. rep. & Slovakia projection";
// Bessel sphere radius and scale on the standard parallel of the cone.
constexpr double kKrovakPrjCalcR = 6380703.6105;
constexpr double kK0 = 0.9999;
constexpr double kConeParallelDegrees = 78.5;
constexpr double kHalfConeDegrees = 84.25;
// Angle between the cone axis and the sphere's equator plane.
constexpr double kAxisTiltDegrees = 59.711860247;
constexpr double kOriginOnSphereDegrees = 49.459957293;
constexpr double kKrovakPrjCalcPhi0Degrees = 49.5;
constexpr double kFerroDegrees = 17.666666666666668;
constexpr double kAxisLongitudeDegrees = 42.525393681;
constexpr double kKrovakAlpha = 1.000597498372;
constexpr double kKrovakInverseAlpha = 0.9994028584191224;

double coneConstant()
{
    return std::sin(kConeParallelDegrees * kDegree);
}

double coneRadiusFactor()
{
    return kKrovakPrjCalcR / std::tan(kConeParallelDegrees * kDegree);
}

} // namespace

void KrovakPrjCalcC::geo2Grid(double lat, double lon, double& north, double& east)
{
    // In degrees: latitude 47.5 to 51.5, longitude 12 to 23.
    if (outsideRange(lat, 0.2638888888888889 * kPi, 0.28611111111111115 * kPi)
        || outsideRange(lon, 0.06666666666666667 * kPi, 0.1277777777777778 * kPi)) {
        throwOutside(kKrovakPrjCalcOutsideText);
    }
    const double n = coneConstant();
    const double tilt = kAxisTiltDegrees * kDegree;
    // Longitude is counted from the cone's axis and grows westward, so east also grows to the
    // west. At 15° the result is about 9.84°.
    const double vDeg = kAxisLongitudeDegrees - (lon / kDegree + kFerroDegrees) * kKrovakAlpha;
    const double d = lat / kDegree - kKrovakPrjCalcPhi0Degrees;
    const double d2 = d * d;
    // Polynomial in degrees, not radians. At latitude 49.5° d is 0 and the sphere latitude is
    // exactly kOriginOnSphereDegrees.
    const double uDeg = kOriginOnSphereDegrees + 0.998585979496 * d + 8.650351075e-05 * d2 - 1.510901e-7 * d2 * d
        - 1.173673e-8 * d2 * d2 - 1.8e-12 * d2 * d2 * d;
    const double u = uDeg * kDegree;
    const double v = vDeg * kDegree;
    const double s = std::asin(std::sin(u) * std::sin(tilt) + std::cos(u) * std::cos(v) * std::cos(tilt));
    const double bigD = std::asin(std::cos(u) * std::sin(v) / std::cos(s));
    // 84.25° is 78.5° / 2 + 45°, so on the standard parallel the quotient is 1 and rho is about
    // 1298039. Toward the apex rho shrinks, so north grows southward.
    const double rho = std::pow(std::tan(kHalfConeDegrees * kDegree) / std::tan(s / 2.0 + kQuarterPi), n)
        * coneRadiusFactor() * kK0;
    const double theta = bigD * n;
    north = rho * std::cos(theta);
    east = rho * std::sin(theta);
}

void KrovakPrjCalcC::grid2Geo(double north, double east, double& lat, double& lon)
{
    if (outsideRange(north, 850000.0, 1400000.0) || outsideRange(east, 100000.0, 990000.0)) {
        throwOutside(kKrovakPrjCalcOutsideText);
    }
    const double n = coneConstant();
    const double tilt = kAxisTiltDegrees * kDegree;
    const double rho = std::sqrt(north * north + east * east);
    // The range check keeps north positive, so the division is defined and a plain atan finds the
    // right quadrant.
    const double theta = std::atan(east / north);
    const double s = 2.0 * std::atan(std::tan(kHalfConeDegrees * kDegree) * std::pow(coneRadiusFactor() / rho * kK0, 1.0 / n))
        - kHalfPi;
    const double bigD = theta / n;
    // The minus sign belongs to bigD being measured at the oblique pole: bigD = 0 points from
    // there toward lower sphere latitudes.
    const double u = std::asin(std::sin(s) * std::sin(tilt) - std::cos(s) * std::cos(bigD) * std::cos(tilt));
    const double v = std::asin(std::cos(s) * std::sin(bigD) / std::cos(u));
    const double d = u / kDegree - kOriginOnSphereDegrees;
    const double d2 = d * d;
    const double latDeg = kKrovakPrjCalcPhi0Degrees + 1.001416022789 * d - 8.687150417e-05 * d2 + 1.6707197e-7 * d2 * d
        - 1.175089e-8 * d2 * d2 - 4.2e-12 * d2 * d2 * d;
    lat = latDeg * kDegree;
    lon = ((kAxisLongitudeDegrees - v / kDegree) * kKrovakInverseAlpha - kFerroDegrees) * kDegree;
}

} // namespace CVT
