// The differences of the GNSS stake-out for every orientation, held against
// values computed independently with numpy, a WGS84 design point through
// PROJ's transverse Mercator, and the orientation to the sun against
// astropy's sun and GeographicLib's meridian convergence.
#include "STO_GPS_ConfigModel.h"
#include "STO_GPS_StakeoutCalculator.h"
#include "STO_GPS_StakeoutModel.h"

#include "SDI_GPSMeasData.h"
#include "appframe/ABL_GridConverter.h"
#include "uikit/GUI_Config.h"

#include "GblConfigSetFixture.h"
#include "GMP_DataFile.h"
#include "GMP_TerrainModel.h"
#include "GMP_Triangle.h"
#include "GMP_Vertex.h"
#include "STO_TerrainHeight.h"
#include "StoCoordinateSystems.h"
#include "TestSupport.h"
#include "mathkit/tests/MatSunPeer.h"

#include "CVT_ActiveCoordSys.h"

#include <gtest/gtest.h>
#include <proj.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <memory>
#include <numbers>

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;
using STO::ValueC;
namespace SG = STO::GPS;

constexpr CrsT::HeightKindT c_stoEllipsoidal{1};
constexpr CrsT::HeightKindT c_stoOrthometric{2};

SDI::PositionC stoPosition(int system, int datum, CrsT::HeightKindT height, double ord1, double ord2, double ord3)
{
    SDI::PositionC p;
    p.SetCRS(CrsT(CrsT::CoordSystemKindT{system}, CrsT::GeodeticDatumKindT{datum}, height));
    p.SetCoords(SDI::CoordinatePointC(ord1, ord2, ord3));
    return p;
}

SDI::PositionC stoGrid(double north, double east, double height, CrsT::HeightKindT kind = c_stoOrthometric)
{
    return stoPosition(3, 1, kind, north, east, height);
}

// A stake-out model on a GNSS configuration, owned by the fixture.
struct StoCalcRig {
    SG::ConfigModelC* config = new SG::ConfigModelC;
    std::unique_ptr<SG::StakeoutModelC> model;
    ABL::GridConverterC grid;
    SG::StakeoutContextT context;
    SG::StakeoutCalculatorC calculator;

    StoCalcRig()
    {
        model = std::make_unique<SG::StakeoutModelC>(config);
        context.grid = &grid;
        config->SetHtOffset(0.0);
    }
    ~StoCalcRig() { config->SetHtOffset(0.0); }

    void at(const SDI::PositionC& current, const SDI::PositionC& design)
    {
        model->SetPosition(current);
        model->SetStakePos(design);
        (void)calculator.CalcResults(*model, context);
    }
};

void expectStoValue(const char* what, const ValueC& value, double expected, double tolerance = 1e-9)
{
    SCOPED_TRACE(what);
    ASSERT_TRUE(value.IsValid());
    EXPECT_NEAR(value.GetValue(), expected, tolerance);
}

// The survey model reads the occupation settings of the current set.
class StakeoutCalculatorTest : public GBL::TEST::ConfigSetFixture {};

// Magnetic north restored after a test that sets it.
struct StoNorthGuard {
    ~StoNorthGuard()
    {
        GUI::SettingsC::SetNorthDirectionBase(0);
        GUI::ConfigC::SetDeclinationMagnetic(0.0);
    }
};

// Every row from numpy 1.24.2 (/usr/bin/python3): with P = (5000, 2000, 100)
// and S the design point, dN, dE = S - P; D = np.hypot(dN, dE); the
// reference r = declination (orientation 0), the bearing
// np.mod(np.arctan2(Ke - Pe, Kn - Pn), 2*np.pi) to the last or known point K
// (2, 3, 4), or the line's bearing (5); dHz = np.mod(np.arctan2(dE, dN) - r,
// 2*np.pi); along = np.cos(dHz)*D, across = np.sin(dHz)*D; dH = Sh + offset
// - (Ph - (static - current antenna)).
TEST_F(StakeoutCalculatorTest, DifferencesOfEveryOrientationAgreeWithNumpy)
{
    struct CaseT {
        const char* name;
        SG::OrientationT orientation;
        double sN, sE, sH;
        double refN, refE;    // the last or known point; for 5 refN is the line's bearing
        double declination;   // magnetic north when not 0
        double heightOffset;
        float staticAntenna;  // stopped occupation with this static antenna (0: ready, no correction)
        double ref, dN, dE, d, dHz, along, across, dH;
    };
    const CaseT cases[] = {
        {"north", SG::ORI_NORTH, 5012.5, 1993.25, 101.75, 0, 0, 0, 0, 0,
         0.0, 12.5, -6.75, 14.206072645175372, 5.788052043711182, 12.499999999999995, -6.750000000000006, 1.75},
        {"magnetic north", SG::ORI_NORTH, 5012.5, 1993.25, 101.75, 0, 0, 0.05, 0, 0,
         0.05, 12.5, -6.75, 14.206072645175372, 5.738052043711182, 12.147018862359996, -7.366303873549505, 1.75},
        {"due north", SG::ORI_NORTH, 5015.0, 2000.0, 99.5, 0, 0, 0, 0, 0,
         0.0, 15.0, 0.0, 15.0, 0.0, 15.0, 0.0, -0.5},
        {"due east", SG::ORI_NORTH, 5000.0, 2007.5, 99.5, 0, 0, 0, 0, 0,
         0.0, 0.0, 7.5, 7.5, 1.5707963267948966, 4.592425496802575e-16, 7.5, -0.5},
        {"south-west", SG::ORI_NORTH, 4990.0, 1990.0, 100.0, 0, 0, 0, 0, 0,
         0.0, -10.0, -10.0, 14.142135623730951, 3.9269908169872414, -10.000000000000002, -10.0, 0.0},
        {"last point", SG::ORI_LAST_POINT, 5012.5, 1993.25, 101.75, 4990.0, 2010.0, 0, 0, 0,
         2.356194490192345, 12.5, -6.75, 14.206072645175372, 3.431857553518837, -13.611805537841043,
         -4.065863991822642, 1.75},
        {"known point, data job", SG::ORI_KNOWN_POINT_STAKE, 5003.0, 2021.0, 98.0, 4980.0, 1990.0, 0, 0, 0,
         3.6052402625905993, 3.0, 21.0, 21.213203435596427, 4.1068443167797195, -12.074767078498867,
         -17.44133022449836, -2.0},
        {"known point, measurement job", SG::ORI_KNOWN_POINT_STORE, 4981.0, 2004.0, 98.0, 5030.0, 2030.0, 0, 0, 0,
         0.7853981633974483, -19.0, 4.0, 19.4164878389476, 2.1486982637571423, -10.606601717798211,
         16.263455967290593, -2.0},
        {"line", SG::ORI_LINE_STAKE, 5003.0, 2021.0, 98.0, 1.2, 0, 0, 0, 0,
         1.2, 3.0, 21.0, 21.213203435596427, 0.22889927219073258, 20.659894068741778, 4.813395586108465, -2.0},
        {"height offset", SG::ORI_NORTH, 5012.5, 1993.25, 101.75, 0, 0, 0, 0.1, 0,
         0.0, 12.5, -6.75, 14.206072645175372, 5.788052043711182, 12.499999999999995, -6.750000000000006,
         1.8499999999999943},
        {"antenna, occupation stopped", SG::ORI_NORTH, 5012.5, 1993.25, 101.75, 0, 0, 0, 0, 1.8f,
         0.0, 12.5, -6.75, 14.206072645175372, 5.788052043711182, 12.499999999999995, -6.750000000000006,
         1.5499999999999972},
    };
    for (const SG::StakeModeT mode : {SG::MODE_POLAR, SG::MODE_ORTHOGONAL}) {
        for (const CaseT& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", stake mode " << mode);
            StoNorthGuard north;
            StoCalcRig rig;
            rig.config->SetStakeMode(mode);
            rig.config->SetOrientation(c.orientation);
            rig.config->SetHtOffset(c.heightOffset);
            if (c.declination != 0.0) {
                GUI::SettingsC::SetNorthDirectionBase(1);
                GUI::ConfigC::SetDeclinationMagnetic(c.declination);
            }
            rig.context.lastRecordedPoint = stoGrid(c.refN, c.refE, 0.0);
            rig.calculator.SetKnownPointPos(stoGrid(c.refN, c.refE, 0.0));
            rig.model->SetOriLineAngle(ValueC::Of(c.refN));
            if (c.staticAntenna != 0.0f) {
                SDI::GPSAntHeightC held;
                held.SetHeight(c.staticAntenna, true);
                rig.model->SetStaticAntHeight(held);
                SDI::GPSAntHeightC current;
                current.SetHeight(2.0f, true);
                SDI::GPSMeasDataC data;
                data.SetAntHeight(current);
                rig.model->SetMeasData(data);
                rig.model->SetSurveyState(GBL::SS_Stopped);
            }
            rig.at(stoGrid(5000.0, 2000.0, 100.0), stoGrid(c.sN, c.sE, c.sH));

            const SG::StakeoutModelC& m = *rig.model;
            expectStoValue("orientation angle", m.GetOriAngle(), c.ref);
            expectStoValue("delta northing", m.GetDeltaNorthing(), c.dN);
            expectStoValue("delta easting", m.GetDeltaEasting(), c.dE);
            expectStoValue("delta distance", m.GetDeltaDist(), c.d);
            expectStoValue("delta 2D", m.GetDelta2D(), c.d);
            expectStoValue("delta Hz", m.GetDeltaHz(), c.dHz);
            expectStoValue("in/out", m.GetDeltaLength(), c.along);
            expectStoValue("left/right", m.GetDeltaCross(), c.across);
            expectStoValue("delta height", m.GetDeltaHt(), c.dH, 1e-6); // antenna heights are floats
            expectStoValue("delta 3D", m.GetDelta3D(), std::hypot(c.d, c.dH), 1e-6);
            EXPECT_FALSE(m.GetArrowAngle().IsValid());
        }
    }
}

// A slant static antenna is reduced to its vertical height with the
// horizontal offset of the antenna measuring now, not with its own. From
// numpy 1.24.2: v = np.sqrt(1.8**2 - 0.6**2) = 1.6970562748477143;
// dH = 101.75 - (100 - (v - 2.0)) = 1.4470562748477107.
TEST_F(StakeoutCalculatorTest, SlantStaticAntennaTakesTheCurrentHorizontalOffset)
{
    StoCalcRig rig;
    SDI::GPSAntHeightC held;
    held.SetHeight(1.8f, false);
    held.SetHorzOffset(0.0f);
    rig.model->SetStaticAntHeight(held);
    SDI::GPSAntHeightC current;
    current.SetHeight(2.0f, true);
    current.SetHorzOffset(0.6f);
    SDI::GPSMeasDataC data;
    data.SetAntHeight(current);
    rig.model->SetMeasData(data);
    rig.model->SetSurveyState(GBL::SS_Stopped);
    rig.at(stoGrid(5000.0, 2000.0, 100.0), stoGrid(5012.5, 1993.25, 101.75));
    expectStoValue("delta height", rig.model->GetDeltaHt(), 1.4470562748477107, 1e-6); // antenna heights are floats
}

// Without a usable reference direction nothing is computed; a height-only
// design (terrain model only, height entered on the stake page) gives the
// height alone; heights of kinds that cannot be compared give no height
// difference, while the plane values stay.
TEST_F(StakeoutCalculatorTest, MissingPartsLeaveTheirDifferencesInvalid)
{
    struct CaseT {
        const char* name;
        SG::OrientationT orientation;
        STO::DtmUseT dtmUse;
        SDI::PositionC design;
        bool plane, height;
    };
    const CaseT cases[] = {
        {"line without a bearing", SG::ORI_LINE_STORE, STO::DTM_NONE, stoGrid(5010.0, 2010.0, 101.0), false, false},
        {"height only", SG::ORI_NORTH, STO::DTM_ONLY, stoPosition(4, 1, c_stoOrthometric, 0.0, 0.0, 101.0), false,
         true},
        {"ellipsoidal design, orthometric user, no geoid", SG::ORI_NORTH, STO::DTM_NONE,
         stoGrid(5010.0, 2010.0, 101.0, c_stoEllipsoidal), true, false},
        {"design without a height", SG::ORI_NORTH, STO::DTM_NONE, stoGrid(5010.0, 2010.0, 0.0, CrsT::HeightKindT{0}),
         true, false},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        StoCalcRig rig;
        rig.config->SetOrientation(c.orientation);
        rig.config->SetDtmUse(c.dtmUse);
        rig.context.heightSource = STO::HS_ENTERED;
        rig.at(stoGrid(5000.0, 2000.0, 100.0), c.design);
        const SG::StakeoutModelC& m = *rig.model;
        EXPECT_EQ(m.GetDeltaNorthing().IsValid(), c.plane);
        EXPECT_EQ(m.GetDeltaEasting().IsValid(), c.plane);
        EXPECT_EQ(m.GetDeltaDist().IsValid(), c.plane);
        EXPECT_EQ(m.GetDeltaHz().IsValid(), c.plane);
        EXPECT_EQ(m.GetDeltaLength().IsValid(), c.plane);
        EXPECT_EQ(m.GetDeltaCross().IsValid(), c.plane);
        EXPECT_EQ(m.GetDeltaHt().IsValid(), c.height);
        EXPECT_FALSE(m.GetDelta3D().IsValid());
        if (c.height) {
            EXPECT_DOUBLE_EQ(m.GetDeltaHt().GetValue(), 1.0);
        }
    }
}

// Terrain model only: the design height is the surface's under the user,
// from a model of one triangle; outside it nothing is computed. The height
// from numpy 1.24.2: the plane through the three vertices,
// a, b, c = np.linalg.solve([[1990,4990,1],[2030,4995,1],[2000,5030,1]], [95,97.5,99]),
// at x = 2000, y = 5000: 96.3870967741936.
TEST_F(StakeoutCalculatorTest, TerrainModelOnlyTakesTheSurfaceUnderTheUser)
{
    TestSupport::TempDir dir("sto-terrain");
    GMP::DataFileC file((dir / "terrain.gdf").string().c_str());
    ASSERT_EQ(GMP::S_OK, file.Create(nullptr));
    GMP::TerrainModelC terrain(&file);
    ASSERT_EQ(GMP::S_OK, terrain.AddTriangle(GMP::TriangleC(GMP::VertexC(1990, 4990, 95.0), GMP::VertexC(2030, 4995, 97.5),
                                                       GMP::VertexC(2000, 5030, 99.0))));
    struct CaseT {
        const char* name;
        double n, e;
        bool inside;
    };
    const CaseT cases[] = {{"inside", 5000.0, 2000.0, true}, {"outside", 4900.0, 2000.0, false}};
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        StoCalcRig rig;
        rig.config->SetDtmUse(STO::DTM_ONLY);
        rig.config->SetHtOffset(0.1);
        rig.context.heightSource = STO::HS_DTM_AT_POSITION;
        rig.context.dtmLevel = [&](SDI::PositionC& p, bool heightOnly) {
            return STO::TerrainHeightC::Level(&terrain, p, heightOnly);
        };
        rig.at(stoGrid(c.n, c.e, 100.0), SDI::PositionC());
        const SG::StakeoutModelC& m = *rig.model;
        EXPECT_FALSE(m.GetDeltaDist().IsValid());
        EXPECT_FALSE(m.GetDeltaHz().IsValid());
        EXPECT_FALSE(m.GetOriAngle().IsValid()) << "no orientation without design points";
        EXPECT_EQ(m.GetDeltaHt().IsValid(), c.inside);
        if (c.inside) {
            expectStoValue("delta height", m.GetDeltaHt(), 96.3870967741936 + 0.1 - 100.0, 1e-9);
            EXPECT_EQ(m.GetStakePos().GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{4});
            EXPECT_DOUBLE_EQ(m.GetStakePos().GetCoords().GetOrd3(), 96.3870967741936);
        } else {
            EXPECT_EQ(m.GetStakePos().GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{0});
        }
    }
}

// A model without a configuration has no orientation: every difference
// stays invalid.
TEST_F(StakeoutCalculatorTest, WithoutConfigurationNothingIsComputed)
{
    SG::StakeoutModelC model(nullptr);
    ABL::GridConverterC grid;
    SG::StakeoutContextT context;
    context.grid = &grid;
    SG::StakeoutCalculatorC calculator;
    model.SetPosition(stoGrid(5000.0, 2000.0, 100.0));
    model.SetStakePos(stoGrid(5012.5, 1993.25, 101.75));
    (void)calculator.CalcResults(model, context); // whether the grid was laid does not matter here
    EXPECT_FALSE(model.GetDeltaDist().IsValid());
    EXPECT_FALSE(model.GetDeltaHt().IsValid());
    EXPECT_FALSE(model.GetOriAngle().IsValid());
    EXPECT_FALSE(model.GetArrowAngle().IsValid());
}

// Standing on the design point: distance 0, no angle to it.
TEST_F(StakeoutCalculatorTest, OnThePointTheAngleStaysInvalid)
{
    StoCalcRig rig;
    EXPECT_NE(rig.model->GetSurveyModel(), nullptr); // the GNSS model is also the survey model
    rig.at(stoGrid(5000.0, 2000.0, 100.0), stoGrid(5000.0, 2000.0, 100.0));
    expectStoValue("distance", rig.model->GetDeltaDist(), 0.0);
    EXPECT_FALSE(rig.model->GetDeltaHz().IsValid());
    EXPECT_FALSE(rig.model->GetDeltaLength().IsValid());
    EXPECT_FALSE(rig.model->GetDeltaCross().IsValid());
}

// Direction of travel, one position every 200 ms: a walk at 0.2 m/s turns
// the reference with it, 0.05 m/s keeps the last direction, and within
// 0.5 m of the point the reference freezes until the user is 0.5 m away
// again. Far from the point in/out is the distance and left/right 0; the
// arrow points from the user to the point relative to the reference.
TEST_F(StakeoutCalculatorTest, DirectionOfTravelFollowsKeepsAndLocks)
{
    StoCalcRig rig;
    rig.config->SetOrientation(SG::ORI_TRAVEL);
    rig.context.displayUpdateRate = 200;
    const SDI::PositionC design = stoGrid(5010.0, 2000.0, 100.0);
    const double quarter = std::numbers::pi / 2.0;
    struct StepT {
        const char* what;
        double n, e;
        bool valid;       // a reference at all
        double ref;       // expected reference (bearing of travel)
        bool locked;
    };
    // 0.04 m in 200 ms = 0.2 m/s; 0.01 m = 0.05 m/s.
    const StepT steps[] = {
        {"first position: nothing to compare", 5000.0, 2000.0, false, 0.0, false},
        {"walk east at 0.2 m/s", 5000.0, 2000.04, true, quarter, false},
        {"walk north at 0.2 m/s", 5000.04, 2000.04, true, 0.0, false},
        {"creep east at 0.05 m/s keeps north", 5000.04, 2000.05, true, 0.0, false},
        {"arrive from the south within 0.5 m: locks north", 5009.7, 2000.05, true, 0.0, true},
        {"walk east within 0.5 m keeps the lock", 5009.7, 2000.09, true, 0.0, true},
        {"0.6 m away releases and follows again", 5010.0, 2000.6, true, std::atan2(0.51, 0.3), false},
    };
    for (const StepT& s : steps) {
        SCOPED_TRACE(s.what);
        rig.at(stoGrid(s.n, s.e, 100.0), design);
        if (!s.valid) { // no previous position to take a direction from
            EXPECT_FALSE(rig.model->GetOriAngle().IsValid());
            EXPECT_FALSE(rig.model->GetDeltaDist().IsValid());
            continue;
        }
        expectStoValue("reference", rig.model->GetOriAngle(), s.ref, 1e-9);
        EXPECT_EQ(rig.calculator.GetRefAngleLocked(), s.locked);
        const double dN = 5010.0 - s.n, dE = 2000.0 - s.e;
        const double d = std::hypot(dN, dE);
        if (!s.locked) {
            expectStoValue("in/out", rig.model->GetDeltaLength(), d);
            expectStoValue("left/right", rig.model->GetDeltaCross(), 0.0);
        }
        double arrow = std::atan2(dE, dN) - s.ref;
        arrow = arrow < 0.0 ? arrow + 2.0 * std::numbers::pi : arrow;
        expectStoValue("arrow", rig.model->GetArrowAngle(), arrow, 1e-9);
    }
}

// A WGS84 design point lands in the local grid laid at the first position:
// the differences equal PROJ's transverse Mercator with its origin there.
TEST_F(StakeoutCalculatorTest, WGS84DesignPointAgreesWithProj)
{
    constexpr double deg = std::numbers::pi / 180.0;
    const double lat0 = 47.3977 * deg, lon0 = 8.5456 * deg;
    const struct {
        double dLat, dLon; // degrees from the user
    } cases[] = {{0.0001, 0.0002}, {-0.00015, 0.00008}, {0.0002, 0.0}, {-0.00009, -0.00021}};
    char definition[200];
    std::snprintf(definition, sizeof definition, "+proj=tmerc +ellps=WGS84 +k=1 +x_0=0 +y_0=0 +lat_0=%.17g +lon_0=%.17g",
                  lat0 / deg, lon0 / deg);
    std::unique_ptr<PJ, PJ* (*)(PJ*)> pj(proj_create(PJ_DEFAULT_CTX, definition), proj_destroy);
    ASSERT_NE(pj, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dLat << "/" << c.dLon);
        StoCalcRig rig;
        const double lat = lat0 + c.dLat * deg, lon = lon0 + c.dLon * deg;
        const SDI::PositionC user = stoPosition(2, 0, c_stoEllipsoidal, lat0, lon0, 480.0);
        rig.at(user, stoPosition(2, 0, c_stoEllipsoidal, lat, lon, 481.25));
        const PJ_COORD s = proj_trans(pj.get(), PJ_FWD, proj_coord(lon, lat, 0.0, 0.0));
        expectStoValue("delta northing", rig.model->GetDeltaNorthing(), s.enu.n, 1e-3);
        expectStoValue("delta easting", rig.model->GetDeltaEasting(), s.enu.e, 1e-3);
        expectStoValue("delta height", rig.model->GetDeltaHt(), 1.25, 1e-9);
        expectStoValue("delta Hz", rig.model->GetDeltaHz(),
                       std::fmod(std::atan2(s.enu.e, s.enu.n) + 2.0 * std::numbers::pi, 2.0 * std::numbers::pi),
                       1e-6);
        // The design position is kept in the grid from now on.
        EXPECT_EQ(rig.model->GetStakePos().GetCRS().GetSystemKind(), CrsT::CoordSystemKindT{3});
    }
}

// Orientation to the sun in UTM 32 (appframe/tests/AblUtm32.h): the
// reference is the sun's true azimuth at the user less the zone's meridian
// convergence there, and the angle to the design point counts from it.
// Independently: astropy's sun at the moments bracketing CalcResults
// (MatSunPeer.h) less the convergence the row's GeographicLib command gives
// for PROJ's grid position of the user.
TEST_F(StakeoutCalculatorTest, SunOrientationIsTheSunsAzimuthInTheGrid)
{
    constexpr double deg = std::numbers::pi / 180.0;
    struct CaseT {
        const char* place;
        double latDeg, lonDeg;
        const char* convergence; // reads "x y" (easting less 500 km, northing), prints "lat lon gamma k"
    };
    const CaseT cases[] = {
        {"Oslo, near the central meridian", 59.9139, 10.7522,
         "/usr/bin/TransverseMercatorProj -r -l 9 -k 0.9996 -e 6378388 1/297"},
        {"Copenhagen, near the eastern edge", 55.6761, 12.5683,
         "/usr/bin/TransverseMercatorProj -r -l 9 -k 0.9996 -e 6378388 1/297"},
        {"Bergen, west of it", 60.3913, 5.3221, "/usr/bin/TransverseMercatorProj -r -l 9 -k 0.9996 -e 6378388 1/297"},
        {"Milan, further south", 45.4642, 9.19, "/usr/bin/TransverseMercatorProj -r -l 9 -k 0.9996 -e 6378388 1/297"},
    };
    CVT::ActiveCoordSysC().SetActiveCoordinateSystem(ABL::TEST::Utm32OnHayford());
    struct ResultT {
        bool valid;
        double ori, dHz, dN, dE;
    };
    std::vector<MatTest::SunQueryT> queries;
    std::vector<ResultT> results;
    for (const CaseT& c : cases) {
        StoCalcRig rig;
        rig.config->SetOrientation(SG::ORI_SUN);
        const SDI::PositionC user = stoPosition(2, 0, c_stoEllipsoidal, c.latDeg * deg, c.lonDeg * deg, 60.0);
        const auto [north, east] = STO::TEST::stoProjGrid(c.latDeg * deg, c.lonDeg * deg);
        const SDI::PositionC design = stoGrid(north + 12.0, east - 5.0, 0.0);
        const MatTest::ClockBracketT moments = MatTest::aroundCall([&] { rig.at(user, design); });
        const SG::StakeoutModelC& m = *rig.model;
        queries.push_back({c.latDeg, c.lonDeg, moments});
        results.push_back({m.GetOriAngle().IsValid() && m.GetDeltaHz().IsValid(), m.GetOriAngle().GetValue(),
                           m.GetDeltaHz().GetValue(), m.GetDeltaNorthing().GetValue(), m.GetDeltaEasting().GetValue()});
    }
    CVT::ActiveCoordSysC().Uninitialize();
    std::string failure;
    const std::vector<MatTest::SunAzimuthsT> astropy = MatTest::astropySunAzimuths(queries, failure);
    ASSERT_EQ(astropy.size(), queries.size()) << failure;
    for (std::size_t k = 0; k < queries.size(); ++k) {
        const CaseT& c = cases[k];
        SCOPED_TRACE(c.place);
        ASSERT_TRUE(results[k].valid);
        const auto [north, east] = STO::TEST::stoProjGrid(c.latDeg * deg, c.lonDeg * deg);
        char input[80];
        std::snprintf(input, sizeof input, "%.4f %.4f", east - 500000.0, north);
        const double gamma = MatTest::geographicLibConvergence(c.convergence, input);
        ASSERT_FALSE(std::isnan(gamma)) << c.convergence << " did not run";
        const MatTest::SunAzimuthsT grid{astropy[k].first - gamma, astropy[k].last - gamma, astropy[k].elevation};
        EXPECT_LE(MatTest::outsideBracketOnTheSkyDeg(results[k].ori / deg, grid), MatTest::SUN_ON_THE_SKY_DEG)
            << "reference " << results[k].ori / deg << " deg, astropy less " << gamma << ": " << grid.first << " to "
            << grid.last << " at elevation " << grid.elevation;
        // The design point lies 12 m north and 5 m west of the user in
        // PROJ's grid of the zone (the stake-out's agrees within 1 cm).
        EXPECT_NEAR(results[k].dN, 12.0, 1e-2);
        EXPECT_NEAR(results[k].dE, -5.0, 1e-2);
        const double bearing = std::atan2(results[k].dE, results[k].dN);
        EXPECT_NEAR(std::remainder(results[k].dHz - (bearing - results[k].ori), 2.0 * std::numbers::pi), 0.0, 1e-9);
    }
}

} // namespace
