#include "CVT_CustProjection.h"
#include "CVT_Ellipsoid.h"
#include "CVT_EllipsoidImpl.h"
#include "CVT_Error.h"
#include "CVT_MapProjection.h"
#include "CVT_MapProjectionImpl.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionImpl.h"
#include "CVT_ProjectionParam.h"
#include "CVT_ProjectionParamImpl.h"
#include "CVT_TestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>

namespace {

using namespace CVT;

using test::kDeg;
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
using Kind = CustomizedPrjParamC::CustomizedPrjKindT;

struct EllipsoidT {
    double a;
    double inverseF;
};
constexpr EllipsoidT kWgs84 = {6378137.0, 298.257223563};
constexpr EllipsoidT kGrs80 = {6378137.0, 298.257222101};
constexpr EllipsoidT kBessel = {6377397.155, 299.1528128};
constexpr EllipsoidT kAiry = {6377563.396, 299.3249646};
constexpr EllipsoidT kClarke1880Ign = {6378249.2, 293.4660212936269};
constexpr EllipsoidT kClarke1866 = {6378206.4, 294.9786982};
constexpr EllipsoidT kEverest1830 = {6377298.556, 300.8017};

using ParamFactory = std::function<std::unique_ptr<ProjectionParamC>()>;

std::unique_ptr<ProjectionParamC> transverseMercator(double phi0, double lambda0, double k0, double falseE,
                                                     double falseN, double zoneWidth)
{
    auto p = std::make_unique<TransverseMercatorPrjParamC>();
    p->SetPhi0(phi0 * kDeg);
    p->SetLambda0(lambda0 * kDeg);
    p->SetScale0(k0);
    p->SetFalseE(falseE);
    p->SetFalseN(falseN);
    p->SetZoneWidth(zoneWidth * kDeg);
    return p;
}

std::unique_ptr<ProjectionParamC> utm(uint16_t zone, UtmPrjParamC::HemisphereT hemisphere)
{
    auto p = std::make_unique<UtmPrjParamC>();
    p->SetZoneNumber(zone);
    p->SetHemisphere(hemisphere);
    return p;
}

std::unique_ptr<ProjectionParamC> lambert(double phi0, double lambda0, double phi, double k0, double falseE,
                                          double falseN)
{
    auto p = std::make_unique<LambertPrjParamC>();
    p->SetPhi0(phi0 * kDeg);
    p->SetLambda0(lambda0 * kDeg);
    p->SetPhi(phi * kDeg);
    p->SetScale(k0);
    p->SetFalseE(falseE);
    p->SetFalseN(falseN);
    return p;
}

std::unique_ptr<ProjectionParamC> lambert2(double phi0, double lambda0, double phi1, double phi2)
{
    auto p = std::make_unique<Lambert2PrjParamC>();
    p->SetPhi0(phi0 * kDeg);
    p->SetLambda0(lambda0 * kDeg);
    p->SetPhi1(phi1 * kDeg);
    p->SetPhi2(phi2 * kDeg);
    return p;
}

template <class Param>
std::unique_ptr<ProjectionParamC> stereographic(double phi0, double lambda0, double k0, double falseE, double falseN)
{
    auto p = std::make_unique<Param>();
    p->SetPhi0(phi0 * kDeg);
    p->SetLambda0(lambda0 * kDeg);
    p->SetScale(k0);
    p->SetFalseE(falseE);
    p->SetFalseN(falseN);
    return p;
}

std::unique_ptr<ProjectionParamC> mercator(double lambda0, double falseE, double falseN)
{
    auto p = std::make_unique<MercatorPrjParamC>();
    p->SetLambda0(lambda0 * kDeg);
    p->SetFalseE(falseE);
    p->SetFalseN(falseN);
    return p;
}

std::unique_ptr<ProjectionParamC> cassini(double phi0, double lambda0, double falseE, double falseN)
{
    auto p = std::make_unique<CassiniSoldnerPrjParamC>();
    p->SetPhi0(phi0 * kDeg);
    p->SetLambda0(lambda0 * kDeg);
    p->SetFalseE(falseE);
    p->SetFalseN(falseN);
    return p;
}

template <class Param>
std::unique_ptr<Param> skew(double phi0, double lambdaC, double angle, double k0, int32_t angleChoice, double falseE,
                            double falseN)
{
    auto p = std::make_unique<Param>();
    p->SetPhi0(phi0);
    p->SetLambda0(lambdaC);
    p->SetAngle(angle);
    p->SetScale(k0);
    p->SetAngleChoice(static_cast<typename Param::AngleChoiceT>(angleChoice));
    p->SetFalseE(falseE);
    p->SetFalseN(falseN);
    return p;
}

// A skew definition centred at 4°N 115°E whose central line has azimuth 53.31582047°.
template <class Param>
std::unique_ptr<Param> borneoSkew()
{
    return skew<Param>(4.0 * kDeg, 115.0 * kDeg, 53.31582047 * kDeg, 0.99984, 1, 590476.87, 442857.65);
}

std::unique_ptr<ProjectionParamC> rectified(bool rectify)
{
    auto p = borneoSkew<RectifiedSkewedOrthoPrjParamC>();
    p->SetRectify(rectify);
    return p;
}

// The first zone of the Alaska state plane system, which has its own formulas.
std::unique_ptr<ObliqueMercatorPrjParamC> alaskaZoneOne(double k0)
{
    return skew<ObliqueMercatorPrjParamC>(0.31666666666666665 * std::numbers::pi,
                                          -0.7425925925925926 * std::numbers::pi,
                                          -0.20483276543205556 * std::numbers::pi, k0, 1, 5000000.0, -5000000.0);
}

std::unique_ptr<ProjectionParamC> country(Kind kind)
{
    return std::make_unique<CustomizedPrjParamC>(kind);
}

// A projection definition and its calculator on one ellipsoid.
struct Calculator {
    Calculator(const ProjectionParamC& parameters, EllipsoidT e)
        : projection(u"test", &parameters), ellipsoid(u"test", e.a, 1.0 / e.inverseF), map(&projection, &ellipsoid)
    {
    }
    ProjectionC projection;
    EllipsoidC ellipsoid;
    MapProjectionC map;
};

struct ProjectionCase {
    const char* name;
    ParamFactory parameters;
    EllipsoidT ellipsoid;
    double lat; // degrees
    double lon;
    double north;
    double east;
    double convergence; // degrees; kNone where the kind gives none
    double scale;       // kNone where the kind gives none
    double tolerance;   // metres, against the reference
    double roundTrip;   // metres, grid → geodetic → grid
};

// Reference values, generated once:
//  P:  echo "lon lat" | proj -f %.6f <definition>   (grid)
//      echo "lon lat" | proj -V <definition>         (scale h = k, convergence)
//  Series kinds use PROJ's +approx, the same series.
// Where a projection has no PROJ equivalent the comment says how the value was made.
// Round trips: 1e-6 m where the inverse is exact (the latitude iterations stop at 1e-9 to 1e-11 rad);
// where forward and inverse are separate series or polynomials, their own agreement.
const ProjectionCase kCases[] = {
    // P: +proj=tmerc +approx +lat_0=0 +lon_0=9 +k=1 +x_0=3500000 +ellps=bessel
    {"TM Gauss-Krueger", [] { return transverseMercator(0, 9, 1, 3500000, 0, 3); }, kBessel, 48.5, 10.2,
     5374172.054039, 3588670.124633, 0.89880508, 1.00009658, 2e-6, 1e-6},
    // P: +proj=tmerc +approx +lat_0=49 +lon_0=-2 +k=0.9996012717 +x_0=400000 +y_0=-100000 +ellps=airy
    {"TM origin off the equator", [] { return transverseMercator(49, -2, 0.9996012717, 400000, -100000, 6); },
     kAiry, 52.5, -1.5, 289280.164195, 433938.158586, 0.39668043, 0.99961541, 2e-6, 1e-6},
    // P: +proj=utm +approx +zone=32 +ellps=WGS84
    {"UTM 32 north", [] { return utm(32, UtmPrjParamC::Northern); }, kWgs84, 47, 8.5, 5205285.415386, 461987.245007,
     -0.36568121, 0.99961776, 2e-6, 1e-6},
    // P: +proj=utm +approx +zone=33 +south +ellps=WGS84 (3.4° off the meridian the two series part by 0.1 mm)
    {"UTM 33 south", [] { return utm(33, UtmPrjParamC::Southern); }, kWgs84, -33.9, 18.4, 6243724.840075,
     814420.330960, -1.89788945, 1.00081890, 2e-4, 2e-3},
    // P: +proj=lcc +lat_1=46.8 +lat_0=46 +lon_0=2.337229 +k_0=0.99987742 +x_0=600000 +y_0=2200000
    //    +a=6378249.2 +rf=293.4660212936269
    {"Lambert one parallel", [] { return lambert(46, 2.337229, 46.8, 0.99987742, 600000, 2200000); },
     kClarke1880Ign, 48.85, 2.35, 2516872.527527, 600937.816829, 0.00930966, 1.00052417, 2e-6, 1e-6},
    // P: +proj=lcc +lat_1=33 +lat_2=45 +lat_0=23 +lon_0=-96 +ellps=WGS84
    {"Lambert two parallels", [] { return lambert2(23, -96, 33, 45); }, kWgs84, 39, -90, 1803754.479711,
     516545.456802, 3.78297751, 0.99454078, 2e-6, 1e-6},
    // P: +proj=lcc +lat_1=-18 +lat_2=-36 +lat_0=0 +lon_0=134 +ellps=GRS80
    {"Lambert southern cone", [] { return lambert2(0, 134, -18, -36); }, kGrs80, -27, 140, -3074810.536053,
     588008.537640, -2.73550772, 0.98774644, 2e-6, 1e-6},
    // P: +proj=stere +lat_0=52.156160556 +lon_0=5.387638889 +k=0.9999079 +x_0=155000 +y_0=463000 +ellps=bessel
    {"stereographic oblique", [] { return stereographic<PolarStereographicPrjParamC>(52.156160556, 5.387638889, 0.9999079, 155000, 463000); },
     kBessel, 53, 6, 557059.562174, 196107.255742, kNone, 1.00002053, 2e-6, 1e-6},
    {"stereographic oblique, south of origin", [] { return stereographic<PolarStereographicPrjParamC>(52.156160556, 5.387638889, 0.9999079, 155000, 463000); },
     kBessel, 51, 4, 335314.404712, 57612.254202, kNone, 1.00000133, 2e-6, 1e-6},
    // P: +proj=stere +lat_0=90 +lon_0=0 +k=0.994 +x_0=2000000 +y_0=2000000 +ellps=WGS84 (and lat_0=-90)
    {"stereographic north polar", [] { return stereographic<PolarStereographicPrjParamC>(90, 0, 0.994, 2000000, 2000000); },
     kWgs84, 85, 30, 1518959.788343, 2277728.695691, kNone, 0.99589479, 2e-6, 1e-6},
    {"stereographic south polar", [] { return stereographic<PolarStereographicPrjParamC>(-90, 0, 0.994, 2000000, 2000000); },
     kWgs84, -85, 30, 2481040.211657, 2277728.695691, kNone, 0.99589479, 2e-6, 1e-6},
    // P: +proj=stere +lat_0=0 +lon_0=0 +k=1 +ellps=WGS84
    {"stereographic equatorial", [] { return stereographic<PolarStereographicPrjParamC>(0, 0, 1, 0, 0); }, kWgs84, 5,
     -5, 554289.222465, -555901.368295, kNone, 1.00381255, 2e-6, 1e-6},
    {"stereographic equatorial, south", [] { return stereographic<PolarStereographicPrjParamC>(0, 0, 1, 0, 0); },
     kWgs84, -5, -5, -554289.222465, -555901.368295, kNone, 1.00381255, 2e-6, 1e-6},
    // P: +proj=sterea +lat_0=52.156160555555556 +lon_0=5.387638888888889 +k=0.9999079 +x_0=155000 +y_0=463000
    //    +ellps=bessel. The point scale of this kind is that of the sphere, 1e-8 off PROJ's.
    {"double stereographic", [] { return stereographic<DoubleStereographicPrjParamC>(52 + 9 / 60.0 + 22.178 / 3600.0, 5 + 23 / 60.0 + 15.5 / 3600.0, 0.9999079, 155000, 463000); },
     kBessel, 53, 6, 557057.739388, 196105.282992, 0.48634139, 0.99997256, 2e-6, 1e-6},
    // P: +proj=merc +lon_0=10 +x_0=100000 +y_0=200000 +ellps=WGS84
    {"Mercator", [] { return mercator(10, 100000, 200000); }, kWgs84, 60, 20, 8562698.548501, 1213194.907933, kNone,
     1.99497290, 2e-6, 1e-8},
    // P: +proj=cass +lat_0=10.441666667 +lon_0=-61.333333333 +x_0=86501.46392052 +y_0=65379.0134283 +ellps=clrk66
    // scale along grid north = 1/rk of: echo "10.5 -60.6" | GeodesicProj -c 10.441666667 -61.333333333
    //    -e 6378206.4 1/294.9786982 -p 12   (rk 0.9999202913958394), equal to PROJ's meridian scale h
    {"Cassini-Soldner", [] { return cassini(10.441666667, -61.333333333, 86501.46392052, 65379.0134283); },
     kClarke1866, 10.5, -60.6, 71924.558095, 166778.607027, kNone, 1.0000797150, 2e-6, 5e-5},
    // Oblique Mercator counted from the centre, no rotation: from
    //   echo "lon lat" | proj -f %.6f +proj=omerc +lat_0=4 +lonc=115 +alpha=53.31582047 +k=0.99984 +x_0=0 +y_0=0
    //     +a=6377298.556 +rf=300.8017 +no_rot     at the point (901334.257093 -69702.787084) and at the centre
    //   (738096.094078 0): E = FE + v, N = FN + u − u(centre); convergence from +gamma=0 +no_uoff with proj -V.
    {"oblique Mercator", [] { return std::unique_ptr<ProjectionParamC>(borneoSkew<ObliqueMercatorPrjParamC>()); },
     kEverest1830, 5.3872535833, 115.8055054444, 606095.813015, 520774.082916, 53.37366843, 0.99990013, 2e-6, 1e-6},
    // P: +proj=omerc +lat_0=4 +lonc=115 +alpha=53.31582047 +gamma=53.31582047 +k=0.99984 +x_0=590476.87
    //    +y_0=442857.65 +a=6377298.556 +rf=300.8017 +no_uoff
    {"rectified skew orthomorphic", [] { return rectified(true); }, kEverest1830, 5.3872535833, 115.8055054444,
     1037215.601755, 1271652.725945, 0.05784796, 0.99990013, 2e-6, 1e-6},
    // as above with +gamma=53.130102345131 (the skew angle)
    {"skew orthomorphic, not rectified", [] { return rectified(false); }, kEverest1830, 5.3872535833, 115.8055054444,
     1039420.434030, 1269722.603330, 0.24356609, 0.99990013, 2e-6, 1e-6},
    // P: +proj=omerc +lat_0=57 +lonc=-133.666666666667 +alpha=323.130102361111 +gamma=323.130102361111 +k=0.9999
    //    +x_0=5000000 +y_0=-5000000 +no_uoff +ellps=GRS80   (this zone's own series part by about 1 mm)
    {"Alaska zone 1", [] { return std::unique_ptr<ProjectionParamC>(alaskaZoneOne(0.9999)); }, kGrs80, 57.5, -134.5,
     631079.664849, 768720.082156, -0.70121106, 0.99990050, 1.5e-3, 2e-3},
    // P: +proj=somerc +lat_0=46.95240555555556 +lon_0=7.439583333333333 +k_0=1 +x_0=600000 +y_0=200000 +ellps=bessel
    {"Switzerland", [] { return country(CustomizedPrjParamC::CustSwiss); }, kWgs84, 46.9, 7.5, 194176.530537,
     604603.059049, kNone, kNone, 5e-4, 1e-6},
    {"Switzerland, large offsets", [] { return country(CustomizedPrjParamC::CustSwissLargeOffsets); }, kWgs84, 46.9,
     7.5, 1194176.530537, 2604603.059049, kNone, kNone, 5e-4, 1e-6},
    // P: +proj=nzmg +lat_0=-41 +lon_0=173 +x_0=2510000 +y_0=6023150 +ellps=intl
    {"New Zealand", [] { return country(CustomizedPrjParamC::CustNewZealand); }, kWgs84, -36.85, 174.76,
     6482219.908298, 2667368.262927, kNone, kNone, 2e-6, 0.05},
    // P: +proj=omerc +lat_0=4 +lonc=102.25 +alpha=-36.974209437118 +gamma=-36.974209437118 +k=0.99984
    //    +x_0=804671.299784 +y_0=0 +no_uoff +a=6377304.063181056 +rf=300.8017 (alpha = asin(D·sin γ0) by python)
    {"Malaya", [] { return country(CustomizedPrjParamC::CustMalaya); }, kWgs84, 3.5, 101.5, 386574.266338,
     388735.112966, kNone, kNone, 2e-6, 1e-6},
    // P: +proj=somerc +lat_0=47.14439372222222 +lon_0=19.04857177777778 +k_0=0.99993 +x_0=650000 +y_0=200000
    //    +ellps=GRS67   (the latitude polynomials of this kind part by about 1 mm)
    {"Hungary", [] { return country(CustomizedPrjParamC::CustHungary); }, kWgs84, 47.5, 19.5, 239631.130032,
     684010.421548, kNone, kNone, 2e-3, 0.1},
    // the double stereographic reference above
    {"Netherlands", [] { return country(CustomizedPrjParamC::CustNetherlands); }, kWgs84, 53, 6, 557057.739388,
     196105.282992, kNone, kNone, 1e-4, 1e-6},
    // PROJ's exact Krüger transverse Mercator (+proj=tmerc +lon_0=27 +k=1 +x_0=500000 +ellps=intl), then this
    // system's similarity in python; zone 2 through invproj and +lon_0=24 +x_0=2500000
    {"Finland zone 3", [] { return country(CustomizedPrjParamC::CustFinland); }, kWgs84, 62, 27.5, 6877138.406772,
     3526326.536237, kNone, kNone, 2e-6, 2e-3},
    {"Finland zone 2", [] { return country(CustomizedPrjParamC::CustFinland); }, kWgs84, 61.5, 24.3, 6821357.605938,
     2516105.662113, kNone, kNone, 2e-6, 2e-3},
    // P: +proj=krovak +lat_0=49.5 +lon_0=24.83333333333333 +alpha=30.28813972222222 +k=0.9999 +x_0=0 +y_0=0
    //    +ellps=bessel  (southing and westing, both negated by PROJ)
    {"Czech Republic and Slovakia", [] { return country(CustomizedPrjParamC::CustCzechSlovakia); }, kWgs84,
     50 + 12 / 60.0 + 32.442 / 3600.0, 16 + 50 / 60.0 + 59.179 / 3600.0, 1050538.630916, 568990.995477, kNone, kNone,
     2e-4, 2e-3},
    // P: +proj=sterea +lat_0=46 +lon_0=25 +k=0.99975 +x_0=500000 +y_0=500000 +ellps=krass
    {"Romania", [] { return country(CustomizedPrjParamC::CustRomania); }, kWgs84, 45.5, 26, 444927.836743,
     578140.244350, kNone, kNone, 1e-3, 0.02},
    // UTM 33 from P: +proj=utm +zone=33 +ellps=intl (6106057.007228 493618.755144), then the Bornholm
    // coefficients evaluated term by term in python
    {"Bornholm", [] { return country(CustomizedPrjParamC::CustBornholm); }, kWgs84, 55.1, 14.9, 48630.016096,
     49386.249591, kNone, kNone, 2e-6, 2e-3},
    {"Bornholm, east positive", [] { return country(CustomizedPrjParamC::CustBornholmEastPositive); }, kWgs84, 55.1,
     14.9, 48630.016096, -49386.249591, kNone, kNone, 2e-6, 2e-3},
};

class ProjectionTable : public testing::TestWithParam<ProjectionCase> {};

TEST_P(ProjectionTable, ForwardMatchesReference)
{
    const ProjectionCase& c = GetParam();
    const auto parameters = c.parameters();
    Calculator calc(*parameters, c.ellipsoid);
    double north = 0.0;
    double east = 0.0;
    calc.map.Geo2Grid(c.lat * kDeg, c.lon * kDeg, north, east);
    EXPECT_NEAR(north, c.north, c.tolerance);
    EXPECT_NEAR(east, c.east, c.tolerance);
    if (!std::isnan(c.convergence)) {
        EXPECT_NEAR(calc.map.GetConvergence(false, c.lat * kDeg, c.lon * kDeg) / kDeg, c.convergence, 5e-8);
        EXPECT_NEAR(calc.map.GetConvergence(true, north, east) / kDeg, c.convergence, 5e-8);
    }
    if (!std::isnan(c.scale)) {
        EXPECT_NEAR(calc.map.GetPosScaleFactor(false, c.lat * kDeg, c.lon * kDeg), c.scale, 5e-8);
    }
}

TEST_P(ProjectionTable, GridRoundTrip)
{
    const ProjectionCase& c = GetParam();
    const auto parameters = c.parameters();
    Calculator calc(*parameters, c.ellipsoid);
    double lat = 0.0;
    double lon = 0.0;
    calc.map.Grid2Geo(c.north, c.east, lat, lon);
    double north = 0.0;
    double east = 0.0;
    calc.map.Geo2Grid(lat, lon, north, east);
    EXPECT_NEAR(north, c.north, c.roundTrip);
    EXPECT_NEAR(east, c.east, c.roundTrip);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ProjectionTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ProjectionCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

struct ErrorCase {
    const char* name;
    ParamFactory parameters;
    bool forward;
    double c1; // degrees forward, metres inverse
    double c2;
    long kind;
    const char* text;
};

std::unique_ptr<ProjectionParamC> withTransverseMercator(const std::function<void(TransverseMercatorPrjParamC&)>& change)
{
    auto p = std::make_unique<TransverseMercatorPrjParamC>();
    p->SetLambda0(9 * kDeg);
    p->SetScale0(1.0);
    p->SetFalseE(500000.0);
    p->SetZoneWidth(6 * kDeg);
    change(*p);
    return p;
}

constexpr const char* kSevere = "A severe projection failure has occured. ";
constexpr const char* kOutside = "Point is outside the projection! ";

const ErrorCase kErrorCases[] = {
    {"UTM zone 0 forward", [] { return utm(0, UtmPrjParamC::Northern); }, true, 47, 9, 20,
     "Invalid Universe Transverse Mercator Projection Parameter: zone number"},
    {"UTM zone 61 inverse", [] { return utm(61, UtmPrjParamC::Northern); }, false, 5000000, 500000, 20,
     "Invalid Universal Transverse Mercator Projection Parameter"},
    {"TM negative scale forward", [] { return withTransverseMercator([](auto& p) { p.SetScale0(-1.0); }); }, true, 47,
     9, 20, "Invalid Transverse Mercator Projection Parameter:Scale Factor"},
    {"TM negative scale inverse", [] { return withTransverseMercator([](auto& p) { p.SetScale0(-1.0); }); }, false,
     5000000, 500000, 20, "Invalid Transverse Mercator Projection Parameter: Scale Factor"},
    {"TM zone width 0 forward", [] { return withTransverseMercator([](auto& p) { p.SetZoneWidth(0.0); }); }, true, 47,
     9, 20, "Invalid Transverse Mercator Projection Parameter:zone width"},
    {"TM zone width 0 inverse", [] { return withTransverseMercator([](auto& p) { p.SetZoneWidth(0.0); }); }, false,
     5000000, 500000, 20, "Invalid Transverse Mercator Projection Parameter: zone width"},
    {"TM central meridian forward", [] { return withTransverseMercator([](auto& p) { p.SetLambda0(4.0); }); }, true, 47,
     9, 20, "Invalid Transverse Mercator Projection Parameter:Central Meridian"},
    {"TM latitude of origin", [] { return withTransverseMercator([](auto& p) { p.SetPhi0(2.0); }); }, false, 5000000,
     500000, 20, "Invalid Transverse Mercator Projection Parameter: Latitude of Origin"},
    {"TM 4.1 degrees off the meridian", [] { return withTransverseMercator([](auto&) {}); }, true, 47, 13.1, 21,
     "Point outside zone width"},
    {"Lambert parallel on the equator", [] { return lambert(0, 0, 0, 1, 0, 0); }, true, 47, 9, 20,
     "Invalid Lambert Projection Parameter: Standard Parallel"},
    {"Lambert negative scale", [] { return lambert(40, 0, 40, -1, 0, 0); }, false, 0, 0, 20,
     "Invalid Lambert Projection Parameter: Scale Factor"},
    {"Lambert2 identical parallels", [] { return lambert2(40, 0, 45, 45); }, true, 47, 9, 20,
     "Invalid Lambert2 Projection Parameter: Standard Parallel are identical"},
    {"Lambert2 second parallel", [] { return lambert2(40, 0, 45, 95); }, false, 0, 0, 20,
     "Invalid Lambert2 Projection Parameter: Second Standard Parallel"},
    {"stereographic scale", [] { return stereographic<PolarStereographicPrjParamC>(52, 5, 1.2, 0, 0); }, true, 47, 9,
     20, "Invalid PolarStereographic Projection Parameter: Scale Factor"},
    {"double stereographic latitude", [] { return stereographic<DoubleStereographicPrjParamC>(95, 5, 1, 0, 0); },
     false, 0, 0, 20, "Invalid DoubleStereographic Projection Parameter: Latitude of Origin"},
    {"Mercator central meridian", [] { return mercator(200, 0, 0); }, true, 47, 9, 20,
     "Invalid Mercator Projection Parameter: Central Meridian"},
    {"Cassini latitude of origin", [] { return cassini(-100, 0, 0, 0); }, true, 47, 9, 20,
     "Invalid Cassisi-Soldner Projection Parameter: Latitude of Origin"},
    {"oblique Mercator centre on the equator forward",
     [] { return std::unique_ptr<ProjectionParamC>(skew<ObliqueMercatorPrjParamC>(0, 0, 0.5, 1, 1, 0, 0)); }, true, 1,
     1, 20, "Invalid Oblique Mercator Projection Parameter: Latitude of Origin"},
    {"oblique Mercator centre on the equator inverse",
     [] { return std::unique_ptr<ProjectionParamC>(skew<ObliqueMercatorPrjParamC>(0, 0, 0.5, 1, 1, 0, 0)); }, false,
     0, 0, 20, "Invalid Oblique Mercator Projection Parameter: Latitude Of Origin"},
    {"skew angle beyond the cylinder",
     [] { return std::unique_ptr<ProjectionParamC>(skew<RectifiedSkewedOrthoPrjParamC>(45 * kDeg, 0, 60 * kDeg, 1, 0, 0, 0)); },
     true, 45, 0, 20, "Invalid Oblique Mercator Projection Parameter: Angle"},
    {"undefined kind", [] { return std::make_unique<UndefinedPrjParamC>(); }, true, 47, 9, 20, "Wrong Projection Type"},
    {"country kind 5", [] { return country(static_cast<Kind>(5)); }, true, 47, 9, 20,
     "Wrong Customized Projection Type"},
    {"country kind 17", [] { return country(static_cast<Kind>(17)); }, false, 0, 0, 20,
     "Wrong Customized Projection Type"},
    {"Switzerland south of the area", [] { return country(CustomizedPrjParamC::CustSwiss); }, true, 45.6, 7.5, 21,
     "Outside of Swiss projection"},
    {"Switzerland north of the grid", [] { return country(CustomizedPrjParamC::CustSwiss); }, false, 350000.1, 600000,
     21, "Outside of Swiss projection"},
    {"New Zealand", [] { return country(CustomizedPrjParamC::CustNewZealand); }, true, -49, 174, 21,
     "Outside of New Zealand projection"},
    {"Malaya", [] { return country(CustomizedPrjParamC::CustMalaya); }, true, 8.2, 102, 21,
     "Outside of Malayan projection"},
    {"Hungary", [] { return country(CustomizedPrjParamC::CustHungary); }, false, 500000, 650000, 21,
     "Outside of Hungarian projection"},
    {"Finland", [] { return country(CustomizedPrjParamC::CustFinland); }, true, 58, 25, 21,
     "Outside of Finish projection"},
    {"Czech Republic and Slovakia", [] { return country(CustomizedPrjParamC::CustCzechSlovakia); }, false, 800000,
     500000, 21, "Outside of Chech. rep. & Slovakia projection"},
    {"Romania", [] { return country(CustomizedPrjParamC::CustRomania); }, true, 43.4, 25, 21,
     "Outside of Romania projection"},
    {"Bornholm on the bound", [] { return country(CustomizedPrjParamC::CustBornholm); }, false, 150000, 50000, 21,
     "Outside of Bornholm projection"},
    {"Bornholm beyond UTM area", [] { return country(CustomizedPrjParamC::CustBornholm); }, true, 56.5, 14.9, 21,
     "Outside of Bornholm projection"},
    {"Sjaelland beyond zone 32", [] { return country(CustomizedPrjParamC::CustSjaelland); }, true, 55.6, 13.5, 21,
     "Point outside zone width"},
    {"Sjaelland north of the area", [] { return country(CustomizedPrjParamC::CustSjaelland); }, true, 58.5, 10, 21,
     "Outside of Sjelland projection"},
    {"Jylland outside", [] { return country(CustomizedPrjParamC::CustJyllandEastPositive); }, false, 600000, 0, 21,
     "Outside of Jylland projection"},
    // The coefficients of these two systems are not available: refused, never a wrong grid.
    {"Jylland forward", [] { return country(CustomizedPrjParamC::CustJylland); }, true, 56, 9.5, 20,
     "Jylland projection not supported"},
    {"Jylland inverse", [] { return country(CustomizedPrjParamC::CustJyllandEastPositive); }, false, 180000, -260000,
     20, "Jylland projection not supported"},
    {"Sjaelland forward", [] { return country(CustomizedPrjParamC::CustSjaellandEastPositive); }, true, 55.6, 12, 20,
     "Sjaelland projection not supported"},
    {"Sjaelland inverse", [] { return country(CustomizedPrjParamC::CustSjaelland); }, false, 108580, 118032, 20,
     "Sjaelland projection not supported"},
};

class ProjectionErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(ProjectionErrors, NumberAndText)
{
    const ErrorCase& c = GetParam();
    const auto parameters = c.parameters();
    Calculator calc(*parameters, kWgs84);
    double out1 = -1.0;
    double out2 = -1.0;
    try {
        if (c.forward) {
            calc.map.Geo2Grid(c.c1 * kDeg, c.c2 * kDeg, out1, out2);
        } else {
            calc.map.Grid2Geo(c.c1, c.c2, out1, out2);
        }
        FAIL() << "nothing thrown";
    } catch (const ErrorC& error) {
        EXPECT_EQ(error.GetKind(), c.kind);
        EXPECT_EQ(std::string(error.what()), std::string(c.kind == 20 ? kSevere : kOutside) + c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(Refused, ProjectionErrors, testing::ValuesIn(kErrorCases),
                         [](const testing::TestParamInfo<ErrorCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p != '\0'; ++p) {
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

TEST(MapProjection, FailedValidationLeavesZeroOutputs)
{
    const ProjectionC undefined;
    EXPECT_EQ(undefined.GetProjectionKind(), PrjUndefined);
    ProjectionC projection(undefined);
    EllipsoidC ellipsoid(u"WGS84", kWgs84.a, 1.0 / kWgs84.inverseF);
    MapProjectionC map(&projection, &ellipsoid);
    double north = 5.0;
    double east = 5.0;
    EXPECT_THROW(map.Geo2Grid(0.8, 0.1, north, east), ErrorC);
    EXPECT_EQ(north, 0.0);
    EXPECT_EQ(east, 0.0);
}

TEST(MapProjection, ConvergenceAndScaleOnlyForKindsThatHaveThem)
{
    for (const auto& parameters : {mercator(0, 0, 0), country(CustomizedPrjParamC::CustSwiss),
                                   stereographic<PolarStereographicPrjParamC>(90, 0, 0.994, 0, 0),
                                   cassini(10, 0, 0, 0)}) {
        Calculator calc(*parameters, kWgs84);
        try {
            calc.map.GetConvergence(false, 47 * kDeg, 7.5 * kDeg);
            FAIL() << "convergence given";
        } catch (const ErrorC& error) {
            EXPECT_EQ(error.GetKind(), 20);
            EXPECT_STREQ(error.what(), "A severe projection failure has occured. Not implemented for thease projections");
        }
    }
    Calculator swiss(*country(CustomizedPrjParamC::CustSwiss), kWgs84);
    EXPECT_THROW(swiss.map.GetPosScaleFactor(false, 47 * kDeg, 7.5 * kDeg), ErrorC);

    // The Mercator scale on the equator is 1.
    Calculator merc(*mercator(0, 0, 0), kWgs84);
    EXPECT_DOUBLE_EQ(merc.map.GetPosScaleFactor(false, 0.0, 0.3), 1.0);
}

TEST(MapProjection, PointValuesAreThoseOfThePointAsked)
{
    // A fresh or reused calculator answers for the point asked, never with a
    // value left by an earlier calculation.
    auto skewParameters = rectified(true);
    Calculator calc(*skewParameters, kEverest1830);
    const double far = calc.map.GetConvergence(false, 6 * kDeg, 117 * kDeg);
    const double near = calc.map.GetConvergence(false, 5.3872535833 * kDeg, 115.8055054444 * kDeg);
    EXPECT_NE(far, near);
    EXPECT_NEAR(near / kDeg, 0.05784796, 1e-8);

    Calculator cass(*cassini(10.441666667, -61.333333333, 0, 0), kClarke1866);
    EXPECT_DOUBLE_EQ(cass.map.GetPosScaleFactor(false, 10.441666667 * kDeg, -61.333333333 * kDeg), 1.0);
}

TEST(MapProjection, HeightScaleFactor)
{
    Calculator calc(*utm(32, UtmPrjParamC::Northern), kWgs84);
    // At h = 0 the factor is 1, computed rather than refused.
    EXPECT_EQ(calc.map.GetHgtScaleFactor(false, 0.0, 9 * kDeg, 0.0), 1.0);
    // 1/(1 + 1000/(R + 1000)) with R = √(M·N) = b on the equator (python).
    EXPECT_NEAR(calc.map.GetHgtScaleFactor(false, 0.0, 9 * kDeg, 1000.0), 0.99984273644410393, 1e-15);
    EXPECT_NEAR(calc.map.GetHgtScaleFactor(true, 0.0, 500000.0, 1000.0), 0.99984273644410393, 1e-15);
}

TEST(MapProjection, DefinitionChangesAreSeen)
{
    ProjectionC projection(u"UTM", utm(32, UtmPrjParamC::Northern).get());
    EllipsoidC ellipsoid(u"WGS84", kWgs84.a, 1.0 / kWgs84.inverseF);
    MapProjectionC map(&projection, &ellipsoid);
    double north32 = 0.0;
    double east32 = 0.0;
    map.Geo2Grid(47 * kDeg, 12 * kDeg, north32, east32);
    projection.SetProjectionParameters(utm(33, UtmPrjParamC::Northern).get());
    double north33 = 0.0;
    double east33 = 0.0;
    map.Geo2Grid(47 * kDeg, 12 * kDeg, north33, east33);
    EXPECT_LT(east33, east32 - 300000.0);
}

TEST(MapProjection, ACalculatorServesAgainOnlyWhileItsDefinitionStaysTheSame)
{
    // Each change, whether of the kind, of one field or of the ellipsoid,
    // gives what a calculator made anew gives, both ways, and moves the grid.
    ProjectionC projection(u"TM", transverseMercator(0, 9, 1, 3500000, 0, 3).get());
    EllipsoidC ellipsoid(u"WGS84", kWgs84.a, 1.0 / kWgs84.inverseF);
    MapProjectionC map(&projection, &ellipsoid);
    double north = 0.0;
    double east = 0.0;
    const auto expectAsMadeAnew = [&](const char* change) {
        MapProjectionC fresh(&projection, &ellipsoid);
        double n = 0.0, e = 0.0, freshN = 0.0, freshE = 0.0;
        map.Geo2Grid(48.5 * kDeg, 10.2 * kDeg, n, e);
        fresh.Geo2Grid(48.5 * kDeg, 10.2 * kDeg, freshN, freshE);
        EXPECT_EQ(n, freshN) << change;
        EXPECT_EQ(e, freshE) << change;
        EXPECT_TRUE(n != north || e != east) << change;
        north = n;
        east = e;
        double lat = 0.0, lon = 0.0, freshLat = 0.0, freshLon = 0.0;
        map.Grid2Geo(5374000.0, e - 1000.0, lat, lon);
        fresh.Grid2Geo(5374000.0, e - 1000.0, freshLat, freshLon);
        EXPECT_EQ(lat, freshLat) << change;
        EXPECT_EQ(lon, freshLon) << change;
    };
    expectAsMadeAnew("first use");
    projection.SetProjectionParameters(transverseMercator(0, 9, 1, 3400000, 0, 3).get());
    expectAsMadeAnew("false easting");
    projection.SetProjectionParameters(transverseMercator(0, 9, 0.9996, 3400000, 0, 3).get());
    expectAsMadeAnew("scale");
    ellipsoid.SetFlattening(1 / 299.1528128);
    expectAsMadeAnew("flattening");
    ellipsoid.SetSemiMajorAxis(6377397.155);
    expectAsMadeAnew("semi-major axis");
    projection.SetProjectionParameters(utm(32, UtmPrjParamC::Northern).get());
    expectAsMadeAnew("another kind");
    projection.SetProjectionParameters(utm(32, UtmPrjParamC::Southern).get());
    expectAsMadeAnew("hemisphere");
    projection.SetProjectionParameters(transverseMercator(0, 10, 0.9996, 500000, 10000000, 6).get());
    expectAsMadeAnew("central meridian");

    // A definition made invalid is refused every time, then works again.
    projection.SetProjectionParameters(transverseMercator(0, 9, 2, 3400000, 0, 3).get());
    EXPECT_THROW(map.Geo2Grid(48.5 * kDeg, 10.2 * kDeg, north, east), ErrorC);
    EXPECT_THROW(map.Geo2Grid(48.5 * kDeg, 10.2 * kDeg, north, east), ErrorC);
    projection.SetProjectionParameters(utm(32, UtmPrjParamC::Northern).get());
    expectAsMadeAnew("valid again");
}

TEST(MapProjection, ADefinitionInThePlaceOfAnotherIsSeen)
{
    // A converter replaces its definition with one that may take the freed
    // place of the one before: made in the same storage here, the new
    // definition gives what a calculator made for it gives.
    EllipsoidImplC ellipsoid(u"WGS84", kWgs84.a, 1.0 / kWgs84.inverseF);
    std::optional<ProjectionImplC> place;
    place.emplace(u"UTM", *utm(32, UtmPrjParamC::Northern)->GetImpl());
    MapProjectionImplC map(&*place, &ellipsoid);
    double north = 0.0, east = 0.0;
    map.geo2Grid(47 * kDeg, 12 * kDeg, north, east);
    place.reset();
    place.emplace(u"UTM", *utm(33, UtmPrjParamC::Northern)->GetImpl());
    MapProjectionImplC fresh(&*place, &ellipsoid);
    double n = 0.0, e = 0.0, freshN = 0.0, freshE = 0.0;
    map.geo2Grid(47 * kDeg, 12 * kDeg, n, e);
    fresh.geo2Grid(47 * kDeg, 12 * kDeg, freshN, freshE);
    EXPECT_EQ(n, freshN);
    EXPECT_EQ(e, freshE);
    EXPECT_LT(e, east - 300000.0);
    double lat = 0.0, lon = 0.0, freshLat = 0.0, freshLon = 0.0;
    map.grid2Geo(5207000.0, 500000.0, lat, lon);
    fresh.grid2Geo(5207000.0, 500000.0, freshLat, freshLon);
    EXPECT_EQ(lat, freshLat);
    EXPECT_EQ(lon, freshLon);
}

TEST(MapProjection, TransverseMercatorRoundTripsOverTheZone)
{
    // Forward then inverse on random points of a whole zone, north and south,
    // on a small and a large ellipsoid: the footpoint latitude settles on
    // the point it came from.
    std::mt19937_64 random(3);
    std::uniform_real_distribution<double> latitude(-84.0, 84.0), offset(-3.9, 3.9);
    for (const EllipsoidT e : {kWgs84, kBessel, kClarke1880Ign}) {
        Calculator calc(*utm(32, UtmPrjParamC::Northern), e);
        for (int i = 0; i < 20000; ++i) {
            const double lat = latitude(random) * kDeg;
            const double lon = (9.0 + offset(random)) * kDeg;
            double north = 0, east = 0, backLat = 0, backLon = 0;
            calc.map.Geo2Grid(lat, lon, north, east);
            calc.map.Grid2Geo(north, east, backLat, backLon);
            // The series of the formulas hold to a few millimetres at the
            // zone's edge; the round trip itself closes to a tenth of a
            // millimetre on the ground, refined or not.
            ASSERT_NEAR(backLat, lat, 2e-9) << lat / kDeg << " " << lon / kDeg;
            ASSERT_NEAR(backLon, lon, 2e-9) << lat / kDeg << " " << lon / kDeg;
            ASSERT_LT(std::hypot(backLat - lat, (backLon - lon) * std::cos(lat)) * 6378137.0, 1e-4)
                << lat / kDeg << " " << lon / kDeg;
        }
    }
}

TEST(MapProjection, ZoneWidthToleranceAndLongitudeWrap)
{
    Calculator calc(*withTransverseMercator([](auto&) {}), kWgs84);
    double north = 0.0;
    double east = 0.0;
    EXPECT_NO_THROW(calc.map.Geo2Grid(47 * kDeg, 12.9 * kDeg, north, east));

    // 179° seen from −179° is 2° west.
    Calculator dateLine(*transverseMercator(0, -179, 1, 500000, 0, 6), kWgs84);
    double northWrapped = 0.0;
    double eastWrapped = 0.0;
    dateLine.map.Geo2Grid(10 * kDeg, 179 * kDeg, northWrapped, eastWrapped);
    Calculator plain(*transverseMercator(0, 0, 1, 500000, 0, 6), kWgs84);
    plain.map.Geo2Grid(10 * kDeg, -2 * kDeg, north, east);
    EXPECT_NEAR(northWrapped, north, 1e-6);
    EXPECT_NEAR(eastWrapped, east, 1e-6);
}

TEST(MapProjection, AlaskaZoneOneHasItsOwnFormulas)
{
    const double lat = 0.31666666666666665 * std::numbers::pi;
    const double lon = -0.7425925925925926 * std::numbers::pi;
    Calculator zone(*alaskaZoneOne(0.9999), kGrs80);
    EXPECT_NEAR(zone.map.GetPosScaleFactor(false, lat, lon), 0.9999, 1e-9);
    double north = 0.0;
    double east = 0.0;
    zone.map.Geo2Grid(57.5 * kDeg, -134.5 * kDeg, north, east);

    Calculator general(*alaskaZoneOne(0.99990000001), kGrs80);
    double generalNorth = 0.0;
    double generalEast = 0.0;
    general.map.Geo2Grid(57.5 * kDeg, -134.5 * kDeg, generalNorth, generalEast);
    // The general path counts the unrotated northing from the centre.
    EXPECT_GT(std::fabs(north - generalNorth), 1000.0);
}

TEST(CustProjection, SpecialPointsOfTheCountryGrids)
{
    struct Case {
        Kind kind;
        double lat;
        double lon;
        double north;
        double east;
        double tolerance;
    };
    const Case cases[] = {
        {CustomizedPrjParamC::CustSwiss, 46 + 57 / 60.0 + 8.66 / 3600.0, 7 + 26 / 60.0 + 22.50 / 3600.0, 200000, 600000,
         1e-3},
        {CustomizedPrjParamC::CustSwissLargeOffsets, 46 + 57 / 60.0 + 8.66 / 3600.0, 7 + 26 / 60.0 + 22.50 / 3600.0,
         1200000, 2600000, 1e-3},
        {CustomizedPrjParamC::CustHungary, 47.144393, 19.048572, 200000, 650000, 0.1},
        {CustomizedPrjParamC::CustRomania, 46, 25, 500000, 500000, 1e-6},
    };
    for (const Case& c : cases) {
        const CustProjectionC calc(CustomizedPrjParamC(c.kind));
        double north = 0.0;
        double east = 0.0;
        calc.Geo2Grid(c.lat * kDeg, c.lon * kDeg, north, east);
        EXPECT_NEAR(north, c.north, c.tolerance) << c.kind;
        EXPECT_NEAR(east, c.east, c.tolerance) << c.kind;
    }

    const CustProjectionC dutch{CustomizedPrjParamC(CustomizedPrjParamC::CustNetherlands)};
    double lat = 0.0;
    double lon = 0.0;
    dutch.Grid2Geo(463000, 155000, lat, lon);
    double north = -1.0;
    double east = -1.0;
    // At the origin the formulas divide by a vanishing sin ψ; the result is their limit.
    dutch.Geo2Grid(lat, lon, north, east);
    EXPECT_NEAR(north, 463000.0, 1e-6);
    EXPECT_NEAR(east, 155000.0, 1e-6);

    // Finnish zones: the bounds between zones belong to the eastern zone, whose
    // digit leads the easting.
    const CustProjectionC finland{CustomizedPrjParamC(CustomizedPrjParamC::CustFinland)};
    finland.Geo2Grid(65 * kDeg, 28.5 * kDeg, north, east);
    EXPECT_EQ(static_cast<int>(east * 1e-6), 4);
    finland.Geo2Grid(65 * kDeg, 28.4999 * kDeg, north, east);
    EXPECT_EQ(static_cast<int>(east * 1e-6), 3);

    // The Swiss grid's northern bound is inclusive.
    const CustProjectionC swiss{CustomizedPrjParamC(CustomizedPrjParamC::CustSwiss)};
    EXPECT_NO_THROW(swiss.Grid2Geo(350000.0, 600000.0, lat, lon));
}

TEST(Projection, DefinitionHoldsOneParameterObject)
{
    ProjectionC projection;
    EXPECT_EQ(projection.GetProjectionKind(), PrjUndefined);
    ASSERT_NE(projection.GetProjectionParameters(), nullptr);

    TransverseMercatorPrjParamC tm;
    tm.SetScale0(0.9996);
    projection.SetProjectionParameters(&tm);
    tm.SetScale0(2.0);
    EXPECT_EQ(projection.GetProjectionKind(), PrjTransverseMercator);
    const auto* held = dynamic_cast<const TransverseMercatorPrjParamC*>(projection.GetProjectionParameters());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetScale0(), 0.9996);

    ProjectionC copy(projection);
    copy.SetName(u"copy");
    const UndefinedPrjParamC undefined;
    copy.SetProjectionParameters(&undefined);
    EXPECT_EQ(projection.GetProjectionKind(), PrjTransverseMercator);
    EXPECT_EQ(copy.GetProjectionKind(), PrjUndefined);
    copy = projection;
    EXPECT_EQ(copy.GetProjectionKind(), PrjTransverseMercator);

    std::unique_ptr<ProjectionParamC> clone(held->Clone());
    EXPECT_NE(clone.get(), held);
    EXPECT_EQ(dynamic_cast<TransverseMercatorPrjParamC&>(*clone).GetScale0(), 0.9996);
}

} // namespace
