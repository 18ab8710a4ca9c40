/*
 * Derives the constants of an ellipsoid from its axis and flattening, then uses them to convert
 * between latitude, longitude and height and earth-centred coordinates. The constants are computed
 * once in the constructor and the conversions only read them. Angles are in radians.
 */
#include "CVT_EllipsoidShape.h"

#include <cmath>
#include <numbers>

namespace CVT {

// Members are initialised in declaration order, and e, ep2 depend on e2, so e2 must stay declared
// before them. For WGS84 f = 0.00335281 gives e2 = 0.00670562 − 0.00001124 = 0.00669438.
EllipsoidShapeC::EllipsoidShapeC(double semiMajorAxis, double flattening)
    : a(semiMajorAxis)
    , f(flattening)
    , e2(2.0 * flattening - flattening * flattening)
    , e(std::sqrt(e2))
    , b((1.0 - flattening) * semiMajorAxis)
    , ep2(e2 / (1.0 - e2))
    , n(flattening / (2.0 - flattening))
{
}

const EllipsoidShapeC& EllipsoidShapeC::wgs84()
{
    // Built on the first call and shared from then on; the language guarantees a single
    // initialisation even with several threads.
    static const EllipsoidShapeC shape(kWgs84SemiMajorAxis, kWgs84Flattening);
    return shape;
}

void EllipsoidShapeC::toCartesian(const double ellipsoidal[3], double cartesian[3]) const
{
    const double lat = ellipsoidal[0];
    const double lon = ellipsoidal[1];
    const double h = ellipsoidal[2];
    const double sinLat = std::sin(lat);
    const double radius = a / std::sqrt(1.0 - e2 * sinLat * sinLat);
    cartesian[0] = (radius + h) * std::cos(lat) * std::cos(lon);
    cartesian[1] = (radius + h) * std::cos(lat) * std::sin(lon);
    cartesian[2] = ((1.0 - e2) * radius + h) * sinLat;
}

void EllipsoidShapeC::toEllipsoidal(const double cartesian[3], double ellipsoidal[3]) const
{
    const double x = cartesian[0];
    const double y = cartesian[1];
    const double z = cartesian[2];
    if (x == 0.0 && y == 0.0) {
        // On the polar axis the longitude is undefined; 0 is chosen.
        ellipsoidal[0] = z == 0.0 ? 0.0 : (z > 0.0 ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0);
        ellipsoidal[1] = 0.0;
        // The general height formula divides by cos(lat), which vanishes at the poles, so the
        // height is measured directly from the semi-minor axis. The earth's centre therefore
        // yields latitude 0 and height −b.
        ellipsoidal[2] = std::fabs(z) - b;
        return;
    }
    const double p = std::sqrt(x * x + y * y);
    // Approximate parametric latitude, the starting angle that makes a single pass sufficient.
    const double theta = std::atan2(a * z, b * p);
    const double sinTheta = std::sin(theta);
    const double cosTheta = std::cos(theta);
    const double lat = std::atan2(z + a * a * e2 * sinTheta * sinTheta * sinTheta / b,
                                  p - a * e2 * cosTheta * cosTheta * cosTheta);
    const double sinLat = std::sin(lat);
    ellipsoidal[0] = lat;
    ellipsoidal[1] = std::atan2(y, x);
    ellipsoidal[2] = p / std::cos(lat) - a / std::sqrt(1.0 - e2 * sinLat * sinLat);
}

} // namespace CVT
