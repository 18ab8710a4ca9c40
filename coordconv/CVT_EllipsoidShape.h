#pragma once
// The quantities every calculation derives from an ellipsoid's a and f, in
// the one form they are always derived (e² from f, never from a and b), and
// the conversions between ellipsoidal and earth-centred cartesian coordinates.

namespace CVT {

class EllipsoidShapeC {
public:
    // The WGS84 ellipsoid, used wherever the library needs it.
    static constexpr double kWgs84SemiMajorAxis = 6378137.0;
    static constexpr double kWgs84Flattening = 0.0033528106647474805;

    EllipsoidShapeC(double semiMajorAxis, double flattening);
    static const EllipsoidShapeC& wgs84();

    // (latitude, longitude, height) to (X, Y, Z).
    void toCartesian(const double ellipsoidal[3], double cartesian[3]) const;
    // (X, Y, Z) to (latitude, longitude, height), Bowring's closed form in
    // one pass.
    void toEllipsoidal(const double cartesian[3], double ellipsoidal[3]) const;

    double a;
    double f;
    double e2;  // first eccentricity squared
    double e;   // first eccentricity
    double b;   // semi-minor axis
    double ep2; // second eccentricity squared
    double n;   // third flattening
};

} // namespace CVT
