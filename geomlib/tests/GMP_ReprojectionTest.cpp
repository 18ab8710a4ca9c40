// Re-projection of geometries between spatial references through the real
// coordinate converter, checked against PROJ.

#include "GMP_CoordSysDef.h"
#include "GMP_Envelope.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_Line.h"
#include "GMP_Multipoint.h"
#include "GMP_MultipointCurve.h"
#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "GMP_ProjectionHelper.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"
#include "GMP_TestProjection.h"

#include "CVT_ControlPointPairSet.h"
#include "CVT_Ellipsoid.h"
#include "CVT_GeoidModel.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParam.h"
#include "CVT_TESSELModel.h"
#include "CVT_Transformation.h"
#include "CVT_TransformationParam.h"
#include "CVT_TransformationSet.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <string>

namespace {

using namespace GMP;
using GMP::test::GaussKruegerDefinition;

constexpr double kDeg = std::numbers::pi / 180.0;
constexpr double kNoHeight = std::numeric_limits<double>::quiet_NaN();

struct GridCaseT {
    double lonDeg, latDeg, height;
    double east, north, gridHeight;
};

// printf "10.2 48.5 400\n9.3 47.9 1200\n8.6 49.4 150\n9.0 48.0 0\n" | cs2cs --3d -f %.6f
//   +proj=longlat +datum=WGS84 +to +proj=tmerc +approx +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +y_0=0
//   +ellps=bessel +towgs84=582,105,414
// (the last row converts without height: PROJ's with height 0, whose height is not kept)
const GridCaseT kToGrid[] = {
    {10.2, 48.5, 400, 3588668.238249, 5374274.620876, 400.662887},
    {9.3, 47.9, 1200, 3522418.167128, 5306906.071580, 1199.679726},
    {8.6, 49.4, 150, 3470953.764762, 5473743.854069, 152.518121},
    {9.0, 48.0, kNoHeight, 3499987.337583, 5317981.452406, kNoHeight},
};

// printf "3500000 5300000 500\n3560000.5 5420000.25 0\n" | cs2cs --3d -f %.12f
//   +proj=tmerc +approx +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +y_0=0 +ellps=bessel
//   +towgs84=582,105,414 +to +proj=longlat +datum=WGS84
const GridCaseT kFromGrid[] = {
    {9.000169138608, 47.838280002119, 500.383177454583, 3500000, 5300000, 500},
    {9.818771969653, 48.914535226073, -1.433749216609, 3560000.5, 5420000.25, 0},
};

constexpr double kGridTolerance = 1e-5;   // metres
constexpr double kAngleTolerance = 1e-11; // radians, about 0.06 mm
constexpr double kHeightTolerance = 1e-5; // metres

class Reprojection : public ::testing::Test {
protected:
    Reprojection() : m_set(GaussKruegerDefinition(-582)), m_grid(m_set.GetToSpatialReference()) {}

    Point3DC Geographic(const GridCaseT& c) const
    {
        Point3DC point(m_wgs84);
        point.SetCoords(c.lonDeg * kDeg, c.latDeg * kDeg, c.height);
        return point;
    }

    Point3DC Grid(const GridCaseT& c) const
    {
        Point3DC point(m_grid);
        point.SetCoords(c.east, c.north, c.gridHeight);
        return point;
    }

    static void ExpectGrid(const Point3DC& point, const GridCaseT& c)
    {
        EXPECT_NEAR(point.GetX(), c.east, kGridTolerance) << c.lonDeg << " " << c.latDeg;
        EXPECT_NEAR(point.GetY(), c.north, kGridTolerance) << c.lonDeg << " " << c.latDeg;
        if (IsNAN(c.gridHeight)) {
            EXPECT_TRUE(IsNAN(point.GetZ()));
        } else {
            EXPECT_NEAR(point.GetZ(), c.gridHeight, kHeightTolerance);
        }
    }

    GeoTransformationSetC m_set;
    RefCountPtrC<SpatialReferenceC> m_wgs84 = new GeographicCoordinateSystemC();
    RefCountPtrC<SpatialReferenceC> m_grid;
};

TEST_F(Reprojection, PointsBetweenWGS84AndALocalGridAgreeWithPROJ)
{
    ASSERT_TRUE(m_grid);
    ASSERT_EQ(m_grid->GetType(), SpatialReferenceC::eProjected);
    for (const GridCaseT& c : kToGrid) {
        Point3DC point = Geographic(c);
        ASSERT_EQ(S_OK, point.Project(m_grid, m_set));
        ExpectGrid(point, c);
        EXPECT_EQ(point.GetSpatialReference().Get(), m_grid.Get());
    }
    for (const GridCaseT& c : kFromGrid) {
        Point3DC point = Grid(c);
        ASSERT_EQ(S_OK, point.Project(m_wgs84, m_set));
        EXPECT_NEAR(point.GetX(), c.lonDeg * kDeg, kAngleTolerance);
        EXPECT_NEAR(point.GetY(), c.latDeg * kDeg, kAngleTolerance);
        EXPECT_NEAR(point.GetZ(), c.height, kHeightTolerance);
        EXPECT_EQ(point.GetSpatialReference().Get(), m_wgs84.Get());
    }
}

CVT::ProjectionC TransverseMercator(double lambda0Deg, double scale, double falseE, double falseN, double widthDeg)
{
    CVT::TransverseMercatorPrjParamC tm;
    tm.SetPhi0(0);
    tm.SetLambda0(lambda0Deg * kDeg);
    tm.SetScale0(scale);
    tm.SetFalseE(falseE);
    tm.SetFalseN(falseN);
    tm.SetZoneWidth(widthDeg * kDeg);
    return CVT::ProjectionC(u"TM", &tm);
}

struct GridPointT {
    double east, north, height;
};

// Points of the fixture's grid: two of kToGrid's and one without height.
constexpr GridPointT kGridPoints[] = {
    {3588668.238249, 5374274.620876, 400},
    {3470953.764762, 5473743.854069, 150},
    {3522418.167128, 5306906.071580, kNoHeight},
};

struct GridToGridCaseT {
    const char* name;
    bool equalReferences;
    CVT::ProjectionC (*projection)();
    GridPointT expected[std::size(kGridPoints)];
};

// Grids on the fixture's Bessel datum that differ from its grid only in the
// projection. Expected: the points through
//   printf "3588668.238249 5374274.620876 400\n3470953.764762 5473743.854069 150\n3522418.167128 5306906.071580 0\n"
//   | cs2cs --3d -f %.6f +proj=tmerc +approx +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +y_0=0 +ellps=bessel +to <P>
// with <P> as in each row (one ellipsoid: the heights stay).
const GridToGridCaseT kGridToGrid[] = {
    // P: +proj=tmerc +approx +lat_0=0 +lon_0=10.5 +k=1 +x_0=4500000 +y_0=0 +ellps=bessel
    // (within 2 degrees of the meridian, where the two series agree to 0.01 mm)
    {"another zone",
     false,
     [] { return TransverseMercator(10.5, 1, 4500000, 0, 6); },
     {{4477832.410584, 5373622.602804, 400},
      {4362097.015282, 5475403.445749, 150},
      {4410280.122252, 5307559.793938, kNoHeight}}},
    // P: +proj=tmerc +approx +lat_0=0 +lon_0=9 +k=0.9996 +x_0=500000 +y_0=-5000000 +ellps=bessel
    {"other parameters",
     false,
     [] { return TransverseMercator(9, 0.9996, 500000, -5000000, 6); },
     {{588632.770954, 372124.911028, 400}, {470965.383256, 471554.356527, 150}, {522409.199861, 304783.309151, kNoHeight}}},
    // P: +proj=lcc +lat_1=48 +lat_2=50 +lat_0=47 +lon_0=10 +x_0=400000 +y_0=300000 +ellps=bessel
    {"another kind",
     false,
     [] {
         CVT::Lambert2PrjParamC lambert;
         lambert.SetPhi0(47 * kDeg);
         lambert.SetLambda0(10 * kDeg);
         lambert.SetPhi1(48 * kDeg);
         lambert.SetPhi2(50 * kDeg);
         lambert.SetFalseE(400000);
         lambert.SetFalseN(300000);
         return CVT::ProjectionC(u"LCC", &lambert);
     },
     {{414776.242271, 466900.230564, 400}, {298398.772910, 567891.366730, 150}, {347658.136967, 400408.883907, kNoHeight}}},
    // The fixture's own projection under another name: nothing to convert.
    {"the same projection",
     true,
     [] { return TransverseMercator(9, 1, 3500000, 0, 3); },
     {kGridPoints[0], kGridPoints[1], kGridPoints[2]}},
};

TEST_F(Reprojection, GridsThatDifferOnlyInTheirProjectionConvertAsPROJDoes)
{
    // Back into the fixture's grid, the series of the forward and inverse
    // transverse Mercator 2 degrees off the meridian meet within 0.1 mm.
    constexpr double kRoundTrip = 1e-4;
    const auto expectAt = [](const Point3DC& point, const GridPointT& p, const char* name,
                             double tolerance = kGridTolerance) {
        EXPECT_NEAR(point.GetX(), p.east, tolerance) << name;
        EXPECT_NEAR(point.GetY(), p.north, tolerance) << name;
        if (IsNAN(p.height)) {
            EXPECT_TRUE(IsNAN(point.GetZ())) << name;
        } else {
            EXPECT_NEAR(point.GetZ(), p.height, kHeightTolerance) << name;
        }
    };
    for (const bool device : {false, true}) {
        ProjectionHelperC::UseDeviceConversions(device);
        for (const GridToGridCaseT& c : kGridToGrid) {
            RefCountPtrC<ProjectedCoordinateSystemC> grid = new ProjectedCoordinateSystemC();
            *grid = *dynamic_cast<ProjectedCoordinateSystemC*>(m_grid.Get());
            const CVT::ProjectionC projection = c.projection();
            ASSERT_EQ(S_OK, grid->SetProjection(&projection));
            const RefCountPtrC<SpatialReferenceC> other = grid.Get();
            EXPECT_EQ(c.equalReferences, m_grid->IsEqual(other)) << c.name;
            EXPECT_EQ(c.equalReferences, other->IsEqual(m_grid)) << c.name;

            ProjectionHelperC there;
            ProjectionHelperC back;
            ASSERT_EQ(S_OK, there.Init(m_grid, other, m_set)) << c.name;
            ASSERT_EQ(S_OK, back.Init(other, m_grid, m_set)) << c.name;
            for (std::size_t i = 0; i < std::size(kGridPoints); ++i) {
                Point3DC point(m_grid);
                point.SetCoords(kGridPoints[i].east, kGridPoints[i].north, kGridPoints[i].height);
                Point3DC converted;
                ASSERT_EQ(S_OK, there.Project(point, converted)) << c.name;
                expectAt(converted, c.expected[i], c.name);
                ASSERT_EQ(S_OK, back.Project(converted)) << c.name;
                expectAt(converted, kGridPoints[i], c.name, kRoundTrip);
                EXPECT_EQ(converted.GetSpatialReference().Get(), m_grid.Get());

                ASSERT_EQ(S_OK, point.Project(other, m_set)) << c.name;
                expectAt(point, c.expected[i], c.name);
                EXPECT_EQ(point.GetSpatialReference().Get(), c.equalReferences ? m_grid.Get() : other.Get()) << c.name;
            }
        }
    }
    ProjectionHelperC::UseDeviceConversions(false);
}

TEST_F(Reprojection, GeographicCoordinatesOfTheGridDatumGoIntoAnotherZone)
{
    // printf "10.2 48.5 400\n" | cs2cs --3d -f %.6f +proj=longlat +ellps=bessel
    //   +to +proj=tmerc +approx +lat_0=0 +lon_0=10.5 +k=1 +x_0=4500000 +y_0=0 +ellps=bessel
    RefCountPtrC<SpatialReferenceC> bessel = new GeographicCoordinateSystemC();
    ASSERT_EQ(S_OK, bessel->SetReferenceEllipsoid(m_grid->GetReferenceEllipsoid()));
    ASSERT_EQ(S_OK, bessel->SetDatumKind(SpatialReferenceC::GeodeticDatumKindT(1)));
    RefCountPtrC<ProjectedCoordinateSystemC> zone = new ProjectedCoordinateSystemC();
    *zone = *dynamic_cast<ProjectedCoordinateSystemC*>(m_grid.Get());
    const CVT::ProjectionC projection = TransverseMercator(10.5, 1, 4500000, 0, 6);
    ASSERT_EQ(S_OK, zone->SetProjection(&projection));
    const RefCountPtrC<SpatialReferenceC> target = zone.Get();
    EXPECT_FALSE(bessel->IsEqual(target));

    Point3DC point(bessel);
    point.SetCoords(10.2 * kDeg, 48.5 * kDeg, 400);
    ASSERT_EQ(S_OK, point.Project(target, m_set));
    EXPECT_NEAR(point.GetX(), 4477832.285534, kGridTolerance);
    EXPECT_NEAR(point.GetY(), 5373520.027985, kGridTolerance);
    EXPECT_NEAR(point.GetZ(), 400, kHeightTolerance);
    ASSERT_EQ(S_OK, point.Project(bessel, m_set));
    EXPECT_NEAR(point.GetX(), 10.2 * kDeg, kAngleTolerance);
    EXPECT_NEAR(point.GetY(), 48.5 * kDeg, kAngleTolerance);
}

TEST_F(Reprojection, CollectionsAndCurveElementsProjectEveryPoint)
{
    MultipointC points;
    ASSERT_EQ(S_OK, points.SetSpatialReference(m_wgs84));
    for (const GridCaseT& c : kToGrid) {
        ASSERT_EQ(S_OK, points.AddPoint(Geographic(c)));
    }
    ASSERT_EQ(S_OK, points.Project(m_grid, m_set));
    for (uint32_t i = 0; i < points.GetPointCount(); ++i) {
        ExpectGrid(*points.GetPoint(i), kToGrid[i]);
    }
    EXPECT_EQ(points.GetSpatialReference().Get(), m_grid.Get());

    LineC line(m_wgs84);
    ASSERT_EQ(S_OK, line.SetFromPoint(Geographic(kToGrid[0])));
    ASSERT_EQ(S_OK, line.SetToPoint(Geographic(kToGrid[1])));
    ASSERT_EQ(S_OK, line.Project(m_grid, m_set));
    ExpectGrid(*line.GetFromPoint(), kToGrid[0]);
    ExpectGrid(*line.GetToPoint(), kToGrid[1]);
    EXPECT_EQ(line.GetSpatialReference().Get(), m_grid.Get());
}

TEST_F(Reprojection, EnvelopeTakesTheBoundsOfItsProjectedCorners)
{
    // The corners (8.6 47.9 150), (8.6 49.4 150), (10.2 49.4 400), (10.2 47.9 400)
    // through the cs2cs command above:
    //   3470079.578319 5306939.977108 149.787680, 3470953.764762 5473743.854069 152.518121,
    //   3587087.197916 5474359.493223 402.363012, 3589710.035053 5307559.710266 399.627886
    EnvelopeC box(m_wgs84);
    box.SetXYCoords(8.6 * kDeg, 47.9 * kDeg, 10.2 * kDeg, 49.4 * kDeg);
    box.SetZCoords(150, 400);
    ASSERT_EQ(S_OK, box.Project(m_grid, m_set));
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    ASSERT_EQ(S_OK, box.GetXYCoords(xMin, yMin, xMax, yMax));
    EXPECT_NEAR(xMin, 3470079.578319, kGridTolerance);
    EXPECT_NEAR(yMin, 5306939.977108, kGridTolerance);
    EXPECT_NEAR(xMax, 3589710.035053, kGridTolerance);
    EXPECT_NEAR(yMax, 5474359.493223, kGridTolerance);
    Point3DC lowerLeft;
    ASSERT_EQ(S_OK, box.GetLowerLeft(lowerLeft));
    EXPECT_NEAR(lowerLeft.GetZ(), 149.787680, kHeightTolerance);
    EXPECT_EQ(box.GetSpatialReference().Get(), m_grid.Get());
}

TEST_F(Reprojection, EnvelopeReachingPastThePoleShrinksAndGrowsBack)
{
    // Latitudes above 90 degrees do not convert: the box is shrunk towards
    // its lower left corner until it converts and then grown back to its
    // size in the grid. The lower left corner through the cs2cs command above:
    //   8.6 80 150 -> 3492230.203276 8884684.576480 315.017649
    EnvelopeC box(m_wgs84);
    box.SetXYCoords(8.6 * kDeg, 80 * kDeg, 10.2 * kDeg, 100 * kDeg);
    box.SetZCoords(150, 400);
    ASSERT_EQ(S_OK, box.Project(m_grid, m_set));
    EXPECT_EQ(box.GetSpatialReference().Get(), m_grid.Get());
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    ASSERT_EQ(S_OK, box.GetXYCoords(xMin, yMin, xMax, yMax));
    EXPECT_NEAR(xMin, 3492230.203276, kGridTolerance);
    // The lower edge bends with the meridian convergence, below the corner.
    EXPECT_LE(yMin, 8884684.576480);
    EXPECT_GT(yMin, 8884684.576480 - 1000);
    // Twenty degrees of latitude: twice the meridian arc from 80 degrees to
    // the pole (about 1116 km).
    EXPECT_GT(yMax - yMin, 2 * 1100e3);
    EXPECT_LT(yMax - yMin, 2 * 1130e3);
}

TEST_F(Reprojection, HelpersKeepTheConversionTheyWerePreparedFor)
{
    // A second set with another shift (cs2cs as above with +towgs84=600,105,414):
    // 10.2 48.5 400 -> 3588671.217352 5374287.938048 388.924456
    const GridCaseT shifted = {10.2, 48.5, 400, 3588671.217352, 5374287.938048, 388.924456};
    for (const bool device : {false, true}) {
        ProjectionHelperC::UseDeviceConversions(device);
        GeoTransformationSetC other(GaussKruegerDefinition(-600));
        ProjectionHelperC first;
        ProjectionHelperC second;
        ASSERT_EQ(S_OK, first.Init(m_wgs84, m_grid, m_set));
        ASSERT_EQ(S_OK, second.Init(m_wgs84, other.GetToSpatialReference(), other));
        Point3DC point;
        ASSERT_EQ(S_OK, first.Project(Geographic(kToGrid[0]), point));
        ExpectGrid(point, kToGrid[0]);
        ASSERT_EQ(S_OK, second.Project(Geographic(kToGrid[0]), point));
        ExpectGrid(point, shifted);

        // The same set object changed in place is prepared anew.
        ASSERT_EQ(S_OK, other.SetTransformationSet(GaussKruegerDefinition(-582)));
        ProjectionHelperC third;
        ASSERT_EQ(S_OK, third.Init(m_wgs84, other.GetToSpatialReference(), other));
        ASSERT_EQ(S_OK, third.Project(Geographic(kToGrid[0]), point));
        ExpectGrid(point, kToGrid[0]);

        // Dropping the process converter leaves prepared helpers working.
        ProjectionHelperC::UnInitialize();
        ProjectionHelperC copy(second);
        ASSERT_EQ(S_OK, copy.Project(Geographic(kToGrid[0]), point));
        ExpectGrid(point, shifted);
    }
    ProjectionHelperC::UseDeviceConversions(false);
}

TEST_F(Reprojection, FailedPreparationIsReportedEveryTime)
{
    RefCountPtrC<CoordSysDefI> active = GetActiveCoordSysDef();
    const TestSupport::TempDir geoids("geoids");
    ASSERT_EQ(S_OK, active->SetGeoidDirectory(geoids.slashed().c_str()));
    RefCountPtrC<ProjectedCoordinateSystemC> withGeoid = new ProjectedCoordinateSystemC();
    *withGeoid = *dynamic_cast<ProjectedCoordinateSystemC*>(m_grid.Get());
    using Crs = SDI::CoordinateReferenceSystemC;
    const CVT::GeoidModelC missing(u"missing", "no-such-geoid.gem", Crs::CoordSystemKindT(2),
                                   Crs::GeodeticDatumKindT(0));
    ASSERT_EQ(S_OK, withGeoid->SetGeoidModel(&missing));
    const RefCountPtrC<SpatialReferenceC> target = withGeoid.Get();

    for (int attempt = 0; attempt < 2; ++attempt) {
        ProjectionHelperC helper;
        EXPECT_EQ(GMP_E_SPATIAL_REFERENCE, helper.Init(m_wgs84, target, m_set)) << attempt;
        // The references are kept, but nothing converts.
        EXPECT_EQ(helper.GetToSpatialReference().Get(), target.Get());
        Point3DC point = Geographic(kToGrid[0]);
        EXPECT_EQ(E_FAIL, helper.Project(point));
        EXPECT_EQ(point.GetX(), kToGrid[0].lonDeg * kDeg);
        EXPECT_EQ(point.GetSpatialReference().Get(), m_wgs84.Get());
    }
    Point3DC point = Geographic(kToGrid[0]);
    EXPECT_EQ(GMP_E_SPATIAL_REFERENCE, point.Project(target, m_set));
    EXPECT_EQ(point.GetSpatialReference().Get(), m_wgs84.Get());

    // A joined grid file path that does not fit the 260-byte buffer is refused.
    ASSERT_EQ(S_OK, active->SetGeoidDirectory(std::string(250, 'd').c_str()));
    ProjectionHelperC helper;
    EXPECT_EQ(E_INVALIDARG, helper.Init(m_wgs84, target, m_set));
    ASSERT_EQ(S_OK, active->SetGeoidDirectory(""));
}

// A grid file name comes with the stored model: it names a file in the
// active grid directory, subdirectories allowed. A name climbing out, an
// absolute name, or a way through a link out of the directory is refused
// before any file is opened, though the files there exist; a name inside
// reaches the converter (which finds no such grid).
TEST_F(Reprojection, GridFileNamesStayInTheirDirectory)
{
    namespace fs = std::filesystem;
    const TestSupport::TempDir root("grids");
    const fs::path grids = root / "grids";
    fs::create_directories(grids / "sub");
    for (const fs::path& file : {root / "outside.gem", root / "outside.tesl"}) {
        std::ofstream(file) << "not a grid";
    }
    fs::create_symlink(root / "outside.gem", grids / "link.gem");
    fs::create_symlink(root.path(), grids / "up");
    RefCountPtrC<CoordSysDefI> active = GetActiveCoordSysDef();
    // Without its trailing separator: the join adds it.
    ASSERT_EQ(S_OK, active->SetGeoidDirectory(grids.string().c_str()));
    ASSERT_EQ(S_OK, active->SetTESSELDirectory(grids.string().c_str()));
    using Crs = SDI::CoordinateReferenceSystemC;
    const struct {
        std::string name;
        bool tessel;
        int32_t result;
    } cases[] = {
        {"../outside.gem", false, E_INVALIDARG},
        {"sub/../../outside.gem", false, E_INVALIDARG},
        {"..\\outside.gem", false, E_INVALIDARG},
        {(root / "outside.gem").string(), false, E_INVALIDARG},
        {"link.gem", false, E_INVALIDARG},
        {"up/outside.gem", false, E_INVALIDARG},
        {"../outside.tesl", true, E_INVALIDARG},
        {"missing.gem", false, GMP_E_SPATIAL_REFERENCE},
        {"sub/missing.gem", false, GMP_E_SPATIAL_REFERENCE},
        {"sub\\missing.gem", false, GMP_E_SPATIAL_REFERENCE},
        {"missing.tesl", true, GMP_E_SPATIAL_REFERENCE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefCountPtrC<ProjectedCoordinateSystemC> projected = new ProjectedCoordinateSystemC();
        *projected = *dynamic_cast<ProjectedCoordinateSystemC*>(m_grid.Get());
        if (c.tessel) {
            const CVT::TESSELModelC model(u"grid", c.name.c_str(), "", CVT::TESSELModelC::TESSELModelKindT(0));
            ASSERT_EQ(S_OK, projected->SetTESSELModel(&model));
        } else {
            const CVT::GeoidModelC model(u"grid", c.name.c_str(), Crs::CoordSystemKindT(2), Crs::GeodeticDatumKindT(0));
            ASSERT_EQ(S_OK, projected->SetGeoidModel(&model));
        }
        ProjectionHelperC helper;
        EXPECT_EQ(c.result, helper.Init(m_wgs84, projected.Get(), m_set));
    }
    ASSERT_EQ(S_OK, active->SetGeoidDirectory(""));
    ASSERT_EQ(S_OK, active->SetTESSELDirectory(""));
}

// A multipoint curve projects its inner points with its ends; one that the
// grid cannot take (three degrees east of the central meridian, outside
// the zone) fails the whole projection.
TEST_F(Reprojection, AMultipointCurveProjectsItsInnerPointsOrFails)
{
    const struct {
        GridCaseT inner;
        int32_t result;
    } cases[] = {
        {kToGrid[2], S_OK},
        {{12.0, 48.5, 400, 0, 0, 0}, GMP_E_SPATIAL_REFERENCE},
    };
    for (const auto& c : cases) {
        MultipointCurveC curve(m_wgs84);
        ASSERT_EQ(S_OK, curve.SetFromPoint(Geographic(kToGrid[0])));
        ASSERT_EQ(S_OK, curve.SetToPoint(Geographic(kToGrid[1])));
        const Point3DC inner = Geographic(c.inner);
        ASSERT_EQ(S_OK, curve.AddPoints(1, &inner));
        EXPECT_EQ(c.result, curve.Project(m_grid, m_set)) << c.inner.lonDeg;
        if (c.result == S_OK) {
            ExpectGrid(*curve.GetFromPoint(), kToGrid[0]);
            ExpectGrid(*curve.GetToPoint(), kToGrid[1]);
            Point3DC projected;
            ASSERT_EQ(S_OK, curve.GetPoint(0, projected));
            ExpectGrid(projected, c.inner);
        }
    }
}

TEST_F(Reprojection, ConversionErrorsLeaveThePointAsItWas)
{
    // The converter refuses a source of system kind 4 (height only).
    const RefCountPtrC<SpatialReferenceC> heights =
        new UnknownCoordinateSystemC(UnknownCoordinateSystemC::CoordSystemKindT(4));
    ProjectionHelperC helper;
    ASSERT_EQ(S_OK, helper.Init(heights, m_grid, GeoTransformationSetC()));
    Point3DC point(heights);
    point.SetCoords(1, 2, 3);
    EXPECT_EQ(GMP_E_SPATIAL_REFERENCE, helper.Project(point));
    EXPECT_EQ(point.GetX(), 1.0);
    EXPECT_EQ(point.GetY(), 2.0);
    EXPECT_EQ(point.GetZ(), 3.0);
    EXPECT_EQ(point.GetSpatialReference().Get(), heights.Get());
}

} // namespace

namespace {

// The plane made for the whole earth (a transverse Mercator about the
// meridian 0, zone width pi): a point taken into it comes back to a tenth
// of a millimetre as far out as 57 degrees from its central meridian, near
// the pole too; its eastings and northings are within 0.3 mm of PROJ's
// exact transverse Mercator within 311 km of that meridian and within 1 cm
// at 534 km (PROJ 9.1.1, proj_trans of +proj=tmerc +ellps=WGS84 +lat_0=0
// +lon_0=0 +k=1 +x_0=0 +y_0=0).
TEST(ProjectionHelperPlane, TheWholeEarthsPlaneGivesItsPointsBack)
{
    const RefCountPtrC<SpatialReferenceC> wgs84 = new GeographicCoordinateSystemC();
    EnvelopeC area(wgs84);
    area.SetXYCoords(-std::numbers::pi, -std::numbers::pi / 2, std::numbers::pi, std::numbers::pi / 2);
    RefCountPtrC<SpatialReferenceC> plane;
    ASSERT_EQ(S_OK, ProjectionHelperC::CreateProjectedCoordinateSystem(area, plane));
    ProjectionHelperC there;
    ProjectionHelperC back;
    ASSERT_EQ(S_OK, there.Init(wgs84, plane, GeoTransformationSetC()));
    ASSERT_EQ(S_OK, back.Init(plane, wgs84, GeoTransformationSetC()));
    const struct {
        double lon, lat;        // rad
        double east, north;     // PROJ, m; NaN: not compared
        double tolerance;       // m
    } cases[] = {
        {0.03, 0.8, 133540.387151, 5079363.839858, 3e-4},
        {0.07, 0.8, 311588.314562, 5085756.214482, 3e-4},
        {0.12, 0.8, 534125.512955, 5100970.981641, 1e-2},
        {0.2, 1.3, kNoHeight, kNoHeight, 0.0},
        {0.1, 1.4, kNoHeight, kNoHeight, 0.0},
        {0.029, 1.5, kNoHeight, kNoHeight, 0.0},
        {1.0, 0.3, kNoHeight, kNoHeight, 0.0},
        {-0.6, -0.9, kNoHeight, kNoHeight, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lon << " " << c.lat);
        Point3DC point(wgs84);
        point.SetCoords(c.lon, c.lat, 0.0);
        Point3DC inPlane;
        ASSERT_EQ(S_OK, there.Project(point, inPlane));
        if (!IsNAN(c.east)) {
            EXPECT_NEAR(inPlane.GetX(), c.east, c.tolerance);
            EXPECT_NEAR(inPlane.GetY(), c.north, c.tolerance);
        }
        Point3DC again;
        ASSERT_EQ(S_OK, back.Project(inPlane, again));
        EXPECT_NEAR((again.GetX() - c.lon) * 6378137.0 * std::cos(c.lat), 0.0, 1e-4);
        EXPECT_NEAR((again.GetY() - c.lat) * 6378137.0, 0.0, 1e-4);
    }
}

} // namespace
