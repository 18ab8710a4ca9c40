/*
 * Checks the ellipsoid handle class and the shape math behind the coordinate conversions. The
 * handle tests cover name length, null names, deep copies and the tie between a handle and its
 * implementation object. The shape tests derive e2 and b from the semi-major axis and flattening,
 * then take a point from geodetic to Cartesian coordinates and back. Each test builds its own
 * objects, and the WGS84 axis and flattening are shared constants.
 */
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidImpl.h"
#include "CVT_EllipsoidShape.h"
#include "CVT_TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>

namespace {

using CVT::EllipsoidC;
using CVT::EllipsoidShapeC;

using CVT::test::kDeg;
constexpr double kWgs84A = 6378137.0;
constexpr double kWgs84F = 1.0 / 298.257223563;

TEST(Ellipsoid, NameIsCutToThirtyTwoCharacters)
{
    const std::u16string forty = u"0123456789012345678901234567890123456789";
    EllipsoidC ellipsoid(forty.c_str(), 6377397.155, 1.0 / 299.1528128);
    // Of the forty characters the first 32 survive, so the stored name ends in "01". A null name
    // gives an empty string, not a null pointer.
    EXPECT_EQ(std::u16string(ellipsoid.GetName()), forty.substr(0, 32));
    ellipsoid.SetName(nullptr);
    EXPECT_EQ(std::u16string(ellipsoid.GetName()), u"");

    const EllipsoidC unnamed(nullptr, 6378388.0, 1.0 / 297.0);
    EXPECT_EQ(std::u16string(unnamed.GetName()), u"");
    EXPECT_EQ(unnamed.GetSemiMajorAxis(), 6378388.0);
    EXPECT_EQ(unnamed.GetFlattening(), 1.0 / 297.0);

    const EllipsoidC empty;
    EXPECT_EQ(empty.GetSemiMajorAxis(), 0.0);
    EXPECT_EQ(empty.GetFlattening(), 0.0);
}

TEST(Ellipsoid, CopiesAreIndependentAndPairsDeleteEachOther)
{
    EllipsoidC original(u"WGS84", kWgs84A, kWgs84F);
    EllipsoidC copy(original);
    copy.SetSemiMajorAxis(1.0);
    copy.SetName(u"changed");
    EXPECT_EQ(original.GetSemiMajorAxis(), kWgs84A);
    EXPECT_EQ(std::u16string(original.GetName()), u"WGS84");

    copy = original;
    EXPECT_EQ(copy.GetSemiMajorAxis(), kWgs84A);
    // Equal values but distinct implementation objects: with a shared one, a setter on the copy
    // would change the original.
    EXPECT_NE(copy.GetImpl(), original.GetImpl());
    copy = std::as_const(copy); // assigned to itself
    EXPECT_EQ(std::u16string(copy.GetName()), u"WGS84");

    // An implementation object that handed out its handle takes it along.
    auto* impl = new CVT::EllipsoidImplC(u"X", 1.0, 0.0);
    auto* handle = static_cast<EllipsoidC*>(impl->GetApiBase());
    EXPECT_EQ(handle->GetImpl(), impl);
    EXPECT_EQ(impl->GetApiBase(), handle);
    delete impl;
}

TEST(Ellipsoid, DerivedQuantities)
{
    const EllipsoidShapeC wgs84(kWgs84A, kWgs84F);
    // These follow from e2 = f(2 − f) and b = a(1 − f).
    EXPECT_DOUBLE_EQ(wgs84.e2, 0.0066943799901413165);
    EXPECT_NEAR(wgs84.b, 6356752.314245179, 1e-8);
}

TEST(Ellipsoid, CartesianConversions)
{
    // Arrays hold latitude, longitude, height with angles in radians, whereas the reference
    // command takes longitude first.
    const EllipsoidShapeC wgs84(kWgs84A, kWgs84F);
    // echo "8.5 47 0" | cct -d 6 +proj=cart +ellps=WGS84
    const double geodetic[3] = {47.0 * kDeg, 8.5 * kDeg, 0.0};
    double xyz[3];
    wgs84.toCartesian(geodetic, xyz);
    EXPECT_NEAR(xyz[0], 4309822.272057, 1e-6);
    EXPECT_NEAR(xyz[1], 644107.254196, 1e-6);
    EXPECT_NEAR(xyz[2], 4641764.788820, 1e-6);

    double back[3];
    wgs84.toEllipsoidal(xyz, back);
    // 1e-12 rad is about 6 µm on the ground.
    EXPECT_NEAR(back[0], geodetic[0], 1e-12);
    EXPECT_NEAR(back[1], geodetic[1], 1e-12);
    EXPECT_NEAR(back[2], 0.0, 1e-6);

    // The polar axis: longitude 0, latitude ±90° or 0, height |Z| − b.
    struct Axis {
        double z;
        double lat;
        double h;
    };
    // With b near 6356752.314, the first two points lie about 99.686 m above the poles; the third
    // is the Earth's centre, at height −b.
    const Axis axis[] = {{6356852.0, std::numbers::pi / 2.0, 6356852.0 - wgs84.b},
                         {-6356852.0, -std::numbers::pi / 2.0, 6356852.0 - wgs84.b},
                         {0.0, 0.0, -wgs84.b}};
    for (const Axis& a : axis) {
        const double point[3] = {0.0, 0.0, a.z};
        wgs84.toEllipsoidal(point, back);
        EXPECT_EQ(back[0], a.lat);
        EXPECT_EQ(back[1], 0.0);
        EXPECT_DOUBLE_EQ(back[2], a.h);
    }
}

} // namespace
