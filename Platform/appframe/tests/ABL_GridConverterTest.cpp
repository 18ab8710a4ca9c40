// The local grid at a start point, checked against PROJ's transverse
// Mercator with the same origin.
#include "appframe/ABL_GridConverter.h"

#include "CVT_ActiveCoordSys.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidShape.h"
#include "CVT_Projection.h"
#include "GMP_Point3D.h"
#include "GMP_SpatialReference.h"
#include "SDI_Position.h"
#include "AblAngles.h"
#include "AblUtm32.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;

using ABL::TEST::c_deg;
// Both angles are in radians: 47.4 degrees is about 0.827. Where PROJ wants degrees they are
// divided by c_deg again.
constexpr double c_startLatitude = 47.4 * c_deg;
constexpr double c_startLongitude = 8.5 * c_deg;
constexpr CrsT::HeightKindT c_ellipsoidalHeight{2};

// The kinds are given by number. In these tests system 1 is cartesian, 2 ellipsoidal, 3 grid and 4
// height only; datum 0 is WGS84 and 1 the local one. The height kind is the ellipsoidal one for
// all positions built here, and the meaning of the three ordinates depends on the system.
SDI::PositionC positionOf(CrsT::CoordSystemKindT system, CrsT::GeodeticDatumKindT datum, double ord1, double ord2,
                          double ord3)
{
    SDI::PositionC position;
    position.SetCRS(CrsT(system, datum, c_ellipsoidalHeight));
    position.SetCoords(SDI::CoordinatePointC(ord1, ord2, ord3));
    return position;
}

// Latitude is the first ordinate and longitude the second, the reverse of the X and Y order in
// geographicPoint.
SDI::PositionC wgs84(double latitude, double longitude, double height)
{
    return positionOf(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, latitude, longitude, height);
}

// Northing and easting of a WGS84 latitude and longitude (radians) in the
// transverse Mercator of the start, by PROJ.
std::pair<double, double> projNorthEast(double latitude, double longitude)
{
    // Each %.17g number takes at most 24 characters, so the two of them and the fixed text stay
    // well below 200.
    char definition[200];
    // A PROJ definition takes lat_0 and lon_0 in degrees, hence the division. Seventeen
    // significant digits carry a double without loss, so PROJ's origin is not rounded away from
    // the converter's.
    std::snprintf(definition, sizeof definition, "+proj=tmerc +ellps=WGS84 +k=1 +x_0=0 +y_0=0 +lat_0=%.17g +lon_0=%.17g",
                  c_startLatitude / c_deg, c_startLongitude / c_deg);
    // The deleter frees the PROJ object on return from the function.
    std::unique_ptr<PJ, PJ* (*)(PJ*)> pj(proj_create(PJ_DEFAULT_CTX, definition), proj_destroy);
    EXPECT_NE(pj, nullptr);
    // proj_coord wants the longitude first, and the forward projection takes radians. The result
    // is returned northing first, to match Ord1 and Ord2 of a grid position.
    const PJ_COORD c = proj_trans(pj.get(), PJ_FWD, proj_coord(longitude, latitude, 0.0, 0.0));
    return {c.enu.n, c.enu.e};
}

// A point of the geographic frame: X longitude, Y latitude (radians).
GMP::Point3DC geographicPoint(double longitude, double latitude, double height)
{
    GMP::Point3DC point(longitude, latitude, height);
    // The geographic frame is what marks the numbers as longitude and latitude. Without it
    // Initialize refuses a point when no system is active, even if the values would fit as angles.
    EXPECT_EQ(point.SetSpatialReference(new GMP::GeographicCoordinateSystemC), 0);
    return point;
}

// Gives a converter started at the common start point. The check is an EXPECT because an ASSERT
// cannot be used in a function that returns a value. When a coordinate system is active at the
// time of the call, the converter takes that system's grid instead of one at the start.
ABL::GridConverterC startedConverter()
{
    ABL::GridConverterC converter;
    EXPECT_TRUE(converter.Initialize(geographicPoint(c_startLongitude, c_startLatitude, 400.0)));
    return converter;
}

// Each place is converted twice, once from latitude and longitude and once from cartesian
// coordinates, and both results have to agree with PROJ to a millimetre.
TEST(GridConverterTest, WGS84PositionsLandInTheTransverseMercatorOfTheStart)
{
    ABL::GridConverterC converter = startedConverter();
    ASSERT_TRUE(converter.IsInitialized());
    ASSERT_NE(converter.GetTransformationSet().GetProjection(), nullptr);
    ASSERT_NE(converter.GetTransformationSet().GetReferenceEllipsoid(), nullptr);
    // This is the semi-major axis of WGS84 in metres, the ellipsoid that the PROJ definition names
    // too; with another one the comparison below could not hold.
    EXPECT_DOUBLE_EQ(converter.GetTransformationSet().GetReferenceEllipsoid()->GetSemiMajorAxis(), 6378137.0);

    // Offsets from the start in degrees. The first is the origin itself; the last lies some 167 km
    // north and over 180 km east, where errors that vanish near the origin would show.
    const struct {
        double dLatitude;
        double dLongitude;
    } cases[] = {{0.0, 0.0}, {0.01, 0.0}, {0.0, -0.02}, {-0.3, 0.4}, {1.5, 2.5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dLatitude << "/" << c.dLongitude);
        const double latitude = c_startLatitude + c.dLatitude * c_deg;
        const double longitude = c_startLongitude + c.dLongitude * c_deg;
        const auto [north, east] = projNorthEast(latitude, longitude);

        // Convert rewrites the position in place: the system goes from 2 to 3 and the datum from 0
        // to 1, while the height kind stays. The height is compared exactly because it has to pass
        // through unchanged.
        SDI::PositionC ellipsoidal = wgs84(latitude, longitude, 512.25);
        ASSERT_TRUE(converter.Convert(ellipsoidal));
        EXPECT_EQ(ellipsoidal.GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{3});
        EXPECT_EQ(ellipsoidal.GetCRS().GetDatumKind(), CrsT::GeodeticDatumKindT{1});
        EXPECT_EQ(ellipsoidal.GetCRS().GetHeightKind(), c_ellipsoidalHeight);
        EXPECT_NEAR(ellipsoidal.GetCoords().GetOrd1(), north, 1e-3);
        EXPECT_NEAR(ellipsoidal.GetCoords().GetOrd2(), east, 1e-3);
        EXPECT_EQ(ellipsoidal.GetCoords().GetOrd3(), 512.25);

        // The same place as earth-centred coordinates, made from latitude, longitude and height in
        // that order. The conversion has to undo this step as well as project, and only northing
        // and easting are compared.
        const double geodetic[3] = {latitude, longitude, 512.25};
        double xyz[3] = {};
        CVT::EllipsoidShapeC::wgs84().toCartesian(geodetic, xyz);
        SDI::PositionC cartesian =
            positionOf(CrsT::CoordSystemKindT{1}, CrsT::GeodeticDatumKindT{0}, xyz[0], xyz[1], xyz[2]);
        ASSERT_TRUE(converter.Convert(cartesian));
        EXPECT_EQ(cartesian.GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{3});
        EXPECT_NEAR(cartesian.GetCoords().GetOrd1(), north, 1e-3);
        EXPECT_NEAR(cartesian.GetCoords().GetOrd2(), east, 1e-3);
    }
}

// A position the converter cannot take stays as it was; a local grid
// position is in the grid already.
TEST(GridConverterTest, OnlyWGS84PositionsAreConvertedAndOnlyOnceStarted)
{
    ABL::GridConverterC idle;
    SDI::PositionC position = wgs84(c_startLatitude, c_startLongitude, 1.0);
    EXPECT_FALSE(idle.IsInitialized());
    EXPECT_FALSE(idle.Convert(position));
    EXPECT_EQ(position.GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{2});
    EXPECT_EQ(position.GetCoords().GetOrd1(), c_startLatitude);
    // Neither a default point nor ellipsoidal coordinates on the local datum can start a
    // converter: being a latitude and longitude is not enough, they have to be on WGS84.
    EXPECT_FALSE(idle.Initialize(GMP::Point3DC()));
    EXPECT_FALSE(idle.Initialize(positionOf(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{1}, 0.8, 0.1, 0.0)));
    EXPECT_FALSE(idle.IsInitialized());

    ABL::GridConverterC converter;
    // Started from a position here, where startedConverter starts from a point; the end of the
    // test compares the two grids.
    ASSERT_TRUE(converter.Initialize(wgs84(c_startLatitude, c_startLongitude, 0.0)));
    // inGrid is the answer expected from Convert and after the system kind expected then. The kind
    // is the same as before in all four rows: the local grid position is accepted without a
    // change, the others are refused without one.
    const struct {
        const char* what;
        SDI::PositionC position;
        bool inGrid;
        CrsT::CoordSystemKindT after;
    } cases[] = {
        {"local grid", positionOf(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{1}, 10.0, 20.0, 3.0), true,
         CrsT::CoordSystemKindT{3}},
        {"local ellipsoidal", positionOf(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{1}, 0.8, 0.1, 3.0),
         false, CrsT::CoordSystemKindT{2}},
        {"WGS84 grid", positionOf(CrsT::CoordSystemKindT{3}, CrsT::GeodeticDatumKindT{0}, 10.0, 20.0, 3.0), false,
         CrsT::CoordSystemKindT{3}},
        {"height only", positionOf(CrsT::CoordSystemKindT{4}, CrsT::GeodeticDatumKindT{0}, 0.0, 0.0, 3.0), false,
         CrsT::CoordSystemKindT{4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Convert works in place, so it gets a copy and the row keeps the ordinates to compare
        // with.
        SDI::PositionC converted(c.position);
        EXPECT_EQ(converter.Convert(converted), c.inGrid);
        EXPECT_EQ(converted.GetCRS().GetSystemKind(), c.after);
        EXPECT_EQ(converted.GetCoords().GetOrd1(), c.position.GetCoords().GetOrd1());
        EXPECT_EQ(converted.GetCoords().GetOrd2(), c.position.GetCoords().GetOrd2());
    }
    // Started from a position or from a point, the grid is the same.
    SDI::PositionC fromPosition = wgs84(c_startLatitude + 0.01 * c_deg, c_startLongitude, 0.0);
    // The copy is taken before either conversion, so both converters get the same WGS84 position.
    SDI::PositionC fromPoint(fromPosition);
    ABL::GridConverterC pointStarted = startedConverter();
    ASSERT_TRUE(converter.Convert(fromPosition));
    ASSERT_TRUE(pointStarted.Convert(fromPoint));
    // The place is 0.01 degrees north of the start, about 1.1 km. The start heights differ, 0 and
    // 400, and must have no effect on the northing.
    EXPECT_NEAR(fromPosition.GetCoords().GetOrd1(), fromPoint.GetCoords().GetOrd1(), 1e-9);
}

// A copy keeps its grid when the original is laid elsewhere.
TEST(GridConverterTest, ACopyConvertsOnItsOwn)
{
    ABL::GridConverterC original = startedConverter();
    ABL::GridConverterC copy(original);
    // The original's origin moves one degree to the east, so the old start now lies one degree
    // west of it. At latitude 47.4 that is about 75 km, which is why its easting must be below
    // -70000, while the copy still puts the same place at 0/0.
    ASSERT_TRUE(original.Initialize(geographicPoint(c_startLongitude + 1.0 * c_deg, c_startLatitude, 0.0)));
    SDI::PositionC atStart = wgs84(c_startLatitude, c_startLongitude, 0.0);
    SDI::PositionC elsewhere(atStart);
    ASSERT_TRUE(copy.Convert(atStart));
    ASSERT_TRUE(original.Convert(elsewhere));
    EXPECT_NEAR(atStart.GetCoords().GetOrd1(), 0.0, 1e-6);
    EXPECT_NEAR(atStart.GetCoords().GetOrd2(), 0.0, 1e-6);
    EXPECT_LT(elsewhere.GetCoords().GetOrd2(), -70000.0);
}

// UTM zone 32 north on WGS84, the job's system made current for the
// conversion library; PROJ: +proj=utm +zone=32 +datum=WGS84.
class ActiveUtmC {
public:
    // The active system is set through one temporary ActiveCoordSysC and ended through another, so
    // it is shared state and not part of this object. The object only marks how long the system is
    // active: converters initialized during its life take the UTM grid.
    ActiveUtmC()
    {
        CVT::ActiveCoordSysC().SetActiveCoordinateSystem(ABL::TEST::Utm32OnWgs84());
    }
    ~ActiveUtmC() { CVT::ActiveCoordSysC().Uninitialize(); }
    // A copy would end the active system in its own destructor while the first object still counts
    // on it, so copying is ruled out.
    ActiveUtmC(const ActiveUtmC&) = delete;
    ActiveUtmC& operator=(const ActiveUtmC&) = delete;

    // PROJ's answer for the same zone. Near the start it is about 462 km east and 5250 km north,
    // far from the few hundred metres that a grid laid at the start gives, so the two cannot be
    // mistaken for each other.
    static std::pair<double, double> projNorthEast(double latitude, double longitude)
    {
        std::unique_ptr<PJ, PJ* (*)(PJ*)> pj(proj_create(PJ_DEFAULT_CTX, "+proj=utm +zone=32 +datum=WGS84"),
                                             proj_destroy);
        EXPECT_NE(pj, nullptr);
        const PJ_COORD c = proj_trans(pj.get(), PJ_FWD, proj_coord(longitude, latitude, 0.0, 0.0));
        return {c.enu.n, c.enu.e};
    }
};

// With the job's system current the grid is that system's, wherever the
// converter starts: a measured position lands where the job's grid points
// stand. Once the system ends a new start lays the transverse Mercator of
// the start again, while a converter started before keeps its grid.
TEST(GridConverterTest, TheActiveSystemsGridIsTakenWhileThereIsOne)
{
    // The optional lets the test end the system halfway with reset, while an assertion that leaves
    // early still ends it through the destructor. It is built in place because the class cannot be
    // copied.
    std::optional<ActiveUtmC> utm(std::in_place);
    ABL::GridConverterC converter = startedConverter();
    const double latitude = c_startLatitude + 0.003 * c_deg;
    const double longitude = c_startLongitude - 0.002 * c_deg;
    const auto [north, east] = ActiveUtmC::projNorthEast(latitude, longitude);
    SDI::PositionC position = wgs84(latitude, longitude, 480.5);
    ASSERT_TRUE(converter.Convert(position));
    EXPECT_EQ(position.GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{3});
    EXPECT_EQ(position.GetCRS().GetDatumKind(), CrsT::GeodeticDatumKindT{1});
    EXPECT_NEAR(position.GetCoords().GetOrd1(), north, 1e-3);
    EXPECT_NEAR(position.GetCoords().GetOrd2(), east, 1e-3);
    EXPECT_EQ(position.GetCoords().GetOrd3(), 480.5);

    // From here on no system is active. The next checks separate the grid a converter took at
    // Initialize from the one a new start would get.
    utm.reset();
    SDI::PositionC again = wgs84(latitude, longitude, 480.5);
    ASSERT_TRUE(converter.Convert(again));
    EXPECT_NEAR(again.GetCoords().GetOrd1(), north, 1e-3) << "started under the system, it keeps its grid";
    // This converter starts after the system has ended, so its origin is the start point. The
    // position lies 0.003 degrees north and 0.002 degrees west of it, roughly 330 m and 150 m.
    ABL::GridConverterC local = startedConverter();
    SDI::PositionC inLocal = wgs84(latitude, longitude, 480.5);
    ASSERT_TRUE(local.Convert(inLocal));
    // The unqualified name is the function above, the transverse Mercator of the start, and not
    // the UTM one of ActiveUtmC.
    const auto [localNorth, localEast] = projNorthEast(latitude, longitude);
    EXPECT_NEAR(inLocal.GetCoords().GetOrd1(), localNorth, 1e-3);
    EXPECT_NEAR(inLocal.GetCoords().GetOrd2(), localEast, 1e-3);
}

// A start point of a local grid carries metres, not latitude and longitude:
// without the job's system there is no grid to lay at it and the converter
// stays as it was; under the system the grid is the system's, wherever the
// start is. A geographic point starts the converter as always.
TEST(GridConverterTest, AGridStartPointIsNotReadAsLatitudeAndLongitude)
{
    GMP::Point3DC projected(462000.0, 5254000.0, 400.0);
    ASSERT_EQ(projected.SetSpatialReference(new GMP::ProjectedCoordinateSystemC), 0);
    // As radians 0.5 and 0.2 would pass for a longitude and a latitude, so a range check alone
    // would let this point through; its projected frame has to rule it out.
    GMP::Point3DC projectedNearOrigin(0.5, 0.2, 400.0);
    ASSERT_EQ(projectedNearOrigin.SetSpatialReference(new GMP::ProjectedCoordinateSystemC), 0);
    // Starts to be refused without an active system, for different reasons: a projected frame, no
    // frame at all, or, in the last row, a geographic frame with a latitude of 2.0 radians, which
    // is beyond the pole at about 1.571.
    const struct {
        const char* what;
        GMP::Point3DC start;
    } gridStarts[] = {
        {"a point of a projection", projected},
        {"a projected point near the origin", projectedNearOrigin},
        {"metres without a frame", GMP::Point3DC(462000.0, 5254000.0, 400.0)},
        {"a site grid point near its origin", GMP::Point3DC(0.5, 0.2, 400.0)},
        {"a latitude beyond the pole", geographicPoint(0.1, 2.0, 400.0)},
    };
    const GMP::Point3DC geographicStart = geographicPoint(c_startLongitude, c_startLatitude, 400.0);
    for (const auto& c : gridStarts) {
        SCOPED_TRACE(c.what);
        // Two converters are tried with each start: one never started, which must stay so, and one
        // with a grid already, which must keep it.
        ABL::GridConverterC idle;
        EXPECT_FALSE(idle.Initialize(c.start));
        EXPECT_FALSE(idle.IsInitialized());
        ABL::GridConverterC started;
        ASSERT_TRUE(started.Initialize(geographicStart));
        EXPECT_FALSE(started.Initialize(c.start));
        SDI::PositionC atStart = wgs84(c_startLatitude, c_startLongitude, 0.0);
        ASSERT_TRUE(started.Convert(atStart));
        EXPECT_NEAR(atStart.GetCoords().GetOrd1(), 0.0, 1e-6) << "a refused start keeps the grid it had";
        EXPECT_NEAR(atStart.GetCoords().GetOrd2(), 0.0, 1e-6);
    }

    // Made only now, since the first loop needs to run without an active system; it lasts until
    // the end of the test.
    const ActiveUtmC utm;
    const double latitude = c_startLatitude + 0.003 * c_deg;
    const double longitude = c_startLongitude - 0.002 * c_deg;
    const auto [north, east] = ActiveUtmC::projNorthEast(latitude, longitude);
    for (const auto& c : gridStarts) {
        SCOPED_TRACE(c.what);
        ABL::GridConverterC underSystem;
        // The same starts that were refused above are accepted now, and all give the same UTM
        // coordinates, because the start plays no part in the grid.
        ASSERT_TRUE(underSystem.Initialize(c.start));
        SDI::PositionC position = wgs84(latitude, longitude, 480.5);
        ASSERT_TRUE(underSystem.Convert(position));
        EXPECT_NEAR(position.GetCoords().GetOrd1(), north, 1e-3);
        EXPECT_NEAR(position.GetCoords().GetOrd2(), east, 1e-3);
    }
}

// Ellipsoidal coordinates in a frame without an ellipsoid (a stored
// geographic line of a job that has none) are a latitude and longitude all
// the same: the grid is laid at them.
TEST(GridConverterTest, AnUnknownFrameOfEllipsoidalCoordinatesStartsAGrid)
{
    // X is the longitude and Y the latitude, as in a geographic point. The frame set next has the
    // ellipsoidal kind 2, and that is what separates this start from the point without a frame,
    // which is refused.
    GMP::Point3DC start(c_startLongitude, c_startLatitude, 400.0);
    ASSERT_EQ(start.SetSpatialReference(new GMP::UnknownCoordinateSystemC(GMP::SpatialReferenceC::CoordSystemKindT{2})),
              0);
    ABL::GridConverterC converter;
    ASSERT_TRUE(converter.Initialize(start));
    SDI::PositionC atStart = wgs84(c_startLatitude, c_startLongitude, 0.0);
    ASSERT_TRUE(converter.Convert(atStart));
    EXPECT_NEAR(atStart.GetCoords().GetOrd1(), 0.0, 1e-6);
    EXPECT_NEAR(atStart.GetCoords().GetOrd2(), 0.0, 1e-6);
}

} // namespace
