/*
 * Checks the coordinate, antenna and small math helpers against numbers obtained independently of
 * them: two reference tables for the conversions, values worked by hand for the rest. Results come
 * back through output pointers, so the tests first fill them with recognisable values, which shows
 * whether a call wrote them or left them alone. The block tests set either the Cartesian or the
 * geodetic half of a PosBlockT and call blockFromXyz or blockFromGeo before using the other half.
 */
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"

#include <gtest/gtest.h>

#include <cmath>

namespace POS::CAL {

namespace {

// One row serves both directions: x, y, z in metres are the input for one table and the expected
// result for the other.
struct CartGeoCase {
    double x, y, z;
    double lat, lon, h; // degrees, m
};

// Generated once with PROJ:
//   cct -d 10 +proj=cart +ellps=WGS84 +inv   (cartesian -> geodetic)
//   cct -d 5 +proj=cart +ellps=WGS84         (geodetic -> cartesian)
// and the first row cross-checked with GeographicLib: CartConvert -r -p 10.
const CartGeoCase kCartToGeo[] = {
    {-3978242.4348, 3382841.1715, 3649902.7667, 35.1320661405, 139.6243021302, 75.8026648574},
    {6378137.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    {1113194.9, -4900000.2, 3900000.7, 38.0033526989, -77.2006430386, -9316.9395614099},
    {-2694044.4, -4293642.5, 3857878.9, 37.4602429942, -122.1062004589, -301.8650956145},
    {4510731.0, 4510731.0, 0.0, 0.0, 45.0, 999.9564167531},
    {12345.678, 23456.789, 6356000.0, 89.7626527232, 62.2414602043, -697.4110457385},
    {-4000000.0, -100.0, -4950000.0, -51.2470207293, -179.9985676055, -1016.8810627982},
};

const CartGeoCase kGeoToCart[] = {
    {-3978242.43480, 3382841.17150, 3649902.76670, 35.1320661405, 139.6243021302, 75.8026648574},
    {1115136.74197, -4908292.70150, 3906183.07002, 38.0, -77.2, 1200.5},
    {11169.33981, 0.0, -6356712.56716, -89.9, 0.0, -30.0},
    {-6386984.99806, 111.47392, -110.72870, -0.001, 179.999, 8848.0},
};

} // namespace

TEST(PosCalGeodesy, CartToGeoMatchesProj)
{
    for (const CartGeoCase& c : kCartToGeo) {
        double lat = 0.0, lon = 0.0, h = 0.0;
        ASSERT_TRUE(cartToGeo(c.x, c.y, c.z, &lat, &lon, &h));
        // 1e-9 degrees is about 0.1 mm on the ground, tighter than the 1 mm allowed for the
        // height. The streamed x tells which row failed.
        EXPECT_NEAR(lat, c.lat, 1e-9) << c.x;
        EXPECT_NEAR(lon, c.lon, 1e-9) << c.x;
        EXPECT_NEAR(h, c.h, 1e-3) << c.x;
    }
}

TEST(PosCalGeodesy, GeoToCartMatchesProj)
{
    for (const CartGeoCase& c : kGeoToCart) {
        double x = 0.0, y = 0.0, z = 0.0;
        geoToCart(c.lat, c.lon, c.h, &x, &y, &z);
        EXPECT_NEAR(x, c.x, 1e-4);
        EXPECT_NEAR(y, c.y, 1e-4);
        EXPECT_NEAR(z, c.z, 1e-4);
    }
}

TEST(PosCalGeodesy, PointOnAxisIsNotConverted)
{
    double lat = 7.0, lon = 8.0, h = 9.0;
    // With x = y = 0 the longitude is undefined, so the conversion returns false and leaves the
    // caller's latitude and height as they were. blockFromXyz reports the same case as 1.
    EXPECT_FALSE(cartToGeo(0.0, 0.0, 6356752.0, &lat, &lon, &h));
    EXPECT_EQ(lat, 7.0);
    EXPECT_EQ(h, 9.0);
    PosBlockT block{};
    block.adXyz[2] = 6356752.0;
    EXPECT_EQ(blockFromXyz(&block), 1);
}

TEST(PosCalGeodesy, DirectionStraightUpAndToItself)
{
    PosBlockT p{};
    p.adGeo[0] = 47.0;
    p.adGeo[1] = 8.0;
    p.adGeo[2] = 500.0;
    blockFromGeo(&p);
    double up[3];
    geoToCart(47.0, 8.0, 20500.0, &up[0], &up[1], &up[2]);
    double zenith = -1.0, azimuth = -1.0, distance = -1.0;
    directionTo(p, up, &zenith, &azimuth, &distance);
    // Both points share latitude and longitude, so they lie on one ellipsoid normal and the height
    // difference 20500 - 500 is the distance itself. The azimuth is not checked here because it
    // has no meaning straight up.
    EXPECT_NEAR(zenith, 0.0, 1e-6);
    EXPECT_NEAR(distance, 20000.0, 1e-6);
    directionTo(p, p.adXyz, &zenith, &azimuth, &distance);
    // A zero-length direction must give exact zeros and not a NaN from dividing by the distance.
    EXPECT_EQ(distance, 0.0);
    EXPECT_EQ(zenith, 0.0);
    EXPECT_EQ(azimuth, 0.0);
}

TEST(PosCalGeodesy, BlockDifferenceNorthEast)
{
    PosBlockT p{}, q{};
    q.adGeo[0] = 47.0;
    q.adGeo[1] = 8.0;
    p.adGeo[0] = 47.0 + 0.001;
    p.adGeo[1] = 8.0 + 0.001;
    p.adGeo[2] = 3.0;
    blockFromGeo(&p);
    blockFromGeo(&q);
    double d[4];
    blockDifference(p, q, d);
    // The difference is p minus q, in the order north, east, up, distance. At latitude 47, 0.001
    // degrees is about 111.2 m north but only about 75.9 m east, as meridians converge.
    EXPECT_NEAR(d[0], 111.2, 0.2);
    EXPECT_NEAR(d[1], 75.9, 0.2);
    // Exact equality holds because this element is the plain difference of the heights, 3.0 - 0.0,
    // free of any rounding from a rotation.
    EXPECT_EQ(d[2], 3.0);
    EXPECT_NEAR(d[3], std::sqrt(d[0] * d[0] + d[1] * d[1] + 9.0), 0.05);
}

TEST(PosCalGeodesy, AntennaOffsetsVerticalOnly)
{
    EngineAntennaT antenna{};
    antenna.ulFlags = EngineAntennaT::OFFSETS | EngineAntennaT::NO_HORIZONTAL_OFFSETS;
    // This horizontal offset must be ignored because of the flag; otherwise it would swamp the
    // expected 0.05 m. What remains is the vertical offset times cos(60) = 0.5, one term per
    // frequency.
    antenna.afOffsets[0][0] = 0.5f;
    antenna.afOffsets[0][2] = 0.1f;
    antenna.afOffsets[1][2] = 0.2f;
    double terms[2];
    antennaCorrection(antenna, 60.0, 30.0, terms);
    EXPECT_NEAR(terms[0], 0.1 * 0.5, 1e-7);
    EXPECT_NEAR(terms[1], 0.2 * 0.5, 1e-7);
}

TEST(PosCalGeodesy, AntennaGridLastColumnAtHorizon)
{
    EngineAntennaT antenna{};
    antenna.ulFlags = EngineAntennaT::GRID;
    antenna.unAzimuths = 37;
    antenna.unZeniths = 19;
    for (int r = 0; r < 37; ++r) {
        for (int c = 0; c < 19; ++c) {
            // 37 rows cover azimuth 0 to 360 in 10 degree steps, 19 columns zenith 0 to 90 in 5
            // degree steps. A value linear in both indices makes the interpolated result easy to
            // predict.
            antenna.afTable[0][r][c] = static_cast<float>(c * 0.001 + r * 0.0001);
        }
    }
    double terms[2];
    // Zenith 90 falls on column 18, the last one, so interpolation has no column to its right. The
    // grid value 0.018 comes back with its sign reversed.
    antennaCorrection(antenna, 90.0, 0.0, terms);
    EXPECT_NEAR(terms[0], -0.018, 1e-7);
    EXPECT_EQ(terms[1], 0.0);
    // Halfway between columns 2 and 3 and rows 1 and 2: 12.5 deg, 15 deg.
    antennaCorrection(antenna, 12.5, 15.0, terms);
    EXPECT_NEAR(terms[0], -(0.0025 + 0.00015), 1e-7);
}

TEST(PosCalGeodesy, MedianAndFactorial)
{
    const double three[] = {1.0, 5.0, 3.0};
    const double four[] = {1.0, 5.0, 3.0, 7.0};
    const uint8_t all[] = {1, 1, 1, 1};
    const uint8_t none[] = {0, 0, 0, 0};
    EXPECT_EQ(median(3, all, three), 3.0);
    // An even count averages the two middle values, (3 + 5) / 2 = 4. With nothing selected by the
    // mask the result is 0.0.
    EXPECT_EQ(median(4, all, four), 4.0);
    EXPECT_EQ(median(4, none, four), 0.0);
    // 25! does not fit in 64 bits, so the result has to be floating point.
    EXPECT_EQ(factorial(25), factorial(20) * 21 * 22 * 23 * 24 * 25);
    EXPECT_EQ(factorial(5), 120.0);
}

TEST(PosCalGeodesy, LegendreKnownValues)
{
    const double theta = 0.7;
    const double x = std::cos(theta);
    const double s = std::sin(theta);
    EXPECT_NEAR(legendre(theta, 0.0, 2, 0, false), 0.5 * (3 * x * x - 1), 1e-12);
    // The expected 3 * cos * sin is positive: no (-1)^m phase factor is applied.
    EXPECT_NEAR(legendre(theta, 0.0, 2, 1, false), 3 * x * s, 1e-12);
    // A negative order selects the sine term: order -2 at longitude 0.3 gives sin(2 * 0.3). The
    // last check adds the normalisation, sqrt(2n + 1) = sqrt(3) for degree 1, order 0.
    EXPECT_NEAR(legendre(theta, 0.3, 2, -2, false), 3 * s * s * std::sin(0.6), 1e-12);
    EXPECT_NEAR(legendre(theta, 0.0, 1, 0, true), std::sqrt(3.0) * x, 1e-12);
}

} // namespace POS::CAL
