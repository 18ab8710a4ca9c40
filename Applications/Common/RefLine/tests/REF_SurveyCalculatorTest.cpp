// Measuring relative to a reference: station, offset, remaining distance,
// the spatial distances to and along the reference, the plan distances to
// its ends and the height difference by height setting, at points on,
// beside, before and beyond an inclined line and an arc, against numpy. On
// an arc, heights along it (setting 0) follow the arc between its end
// heights as on a line.
#include "REF_GPS_ConfigModel.h"
#include "REF_RefLineModel.h"
#include "REF_SurveyCalculator.h"
#include "REF_SurveyModel.h"

#include "STO_CrsKinds.h"

#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "SDI_Position.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

namespace RefSurveyCalculatorTests {

using REF::ConfigModelC;
using Model = REF::RefLineModelC;
using Calc = REF::SurveyCalculatorC;

SDI::PositionC surveyed(double east, double north, double height)
{
    SDI::PositionC position;
    position.SetCoords(SDI::CoordinatePointC(north, east, height));
    position.SetCRS(SDI::CoordinateReferenceSystemC(STO::SYSTEM_GRID, STO::DATUM_LOCAL, STO::HEIGHT_ORTHOMETRIC));
    return position;
}

// A position and what numpy gives for it; the height difference of
// heights along the reference (setting 0).
struct ResultT {
    double east, north, height;
    double station, offset, remaining, along, toReference, toStart, toEnd, heightDifference;
};

class SurveyCalculatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The computations' log lines go to a drive of the test's own.
        BSS::HAL::PathMapC::setRootPath(m_root.slashed().c_str());
        BSS::HAL::PathMapC::setCFCardPath((m_root.slashed() + "ata0a/").c_str());
        m_settings = new REF::GPS::ConfigModelC;
        m_settings->AddRef();
        m_reference = new Model(m_settings);
        m_reference->AddRef();
    }
    void TearDown() override
    {
        BSS::HAL::PathMapC::setCFCardPath("");
        BSS::HAL::PathMapC::setRootPath("");
        (void)m_reference->Release();
        (void)m_settings->Release();
    }

    void Check(const ResultT& r, double startHeight)
    {
        SCOPED_TRACE(testing::Message() << "E " << r.east << " N " << r.north);
        REF::SurveyModelC model(m_reference);
        m_settings->SetHeightSetting(ConfigModelC::HS_INTERPOLATED);
        EXPECT_FALSE(Calc::Calc(model, surveyed(r.east, r.north, r.height), true, Calc::HS_REFERENCE).has_value());
        const std::pair<STO::ValueC, double> expected[] = {
            {model.GetStation(), r.station},
            {model.GetOffset(), r.offset},
            {model.GetRemaining(), r.remaining},
            {model.GetDistanceAlong(), r.along},
            {model.GetDistanceToReference(), r.toReference},
            {model.GetDistanceToStart(), r.toStart},
            {model.GetDistanceToEnd(), r.toEnd},
            {model.GetHeightDifference(), r.heightDifference},
        };
        for (const auto& [value, number] : expected) {
            EXPECT_TRUE(value.IsValid());
            EXPECT_NEAR(value.GetValue(), number, 1e-6);
        }
        m_settings->SetHeightSetting(ConfigModelC::HS_START_POINT);
        (void)Calc::Calc(model, surveyed(r.east, r.north, r.height), true, Calc::HS_REFERENCE);
        EXPECT_NEAR(model.GetHeightDifference().GetValue(), r.height - startHeight, 1e-9);
        // A reference height typed on the page.
        model.SetReferenceHeight(STO::ValueC::Of(90.0));
        (void)Calc::Calc(model, surveyed(r.east, r.north, r.height), true, Calc::HS_ENTERED);
        EXPECT_NEAR(model.GetHeightDifference().GetValue(), r.height - 90.0, 1e-9);
        // Without a grid position nothing is related.
        (void)Calc::Calc(model, surveyed(r.east, r.north, r.height), false, Calc::HS_REFERENCE);
        for (const STO::ValueC& v : {model.GetStation(), model.GetOffset(), model.GetHeightDifference(),
                                     model.GetDistanceToStart(), model.GetDistanceAlong()}) {
            EXPECT_FALSE(v.IsValid());
        }
    }

    TestSupport::TempDir m_root{"refline"};
    REF::GPS::ConfigModelC* m_settings = nullptr;
    Model* m_reference = nullptr;
};

// The line from (E 1000, N 2000, H 100) to (E 1060, N 2080, H 110).
// numpy 1.24.2 (/usr/bin/python3): u = (0.6, 0.8), r = (0.8, -0.6),
// s = (P-A)@u, o = (P-A)@r, rise = 10 s/100, z_ref = 100 + rise,
// dz = z_ref - z_P, t = arcsin(10/|AB|), along = hypot(rise, s) - sin(t) dz,
// to the line = hypot(cos(t) dz, o); the last three positions from
// np.random.seed(84), np.random.uniform([990, 1990, 95], [1070, 2090, 115])
// rounded to mm.
TEST_F(SurveyCalculatorTest, PositionsRelativeToAnInclinedLine)
{
    const ResultT rows[] = {
        {1038.0, 2034.0, 107.0, 50.0, 10.0, 50.0, 50.448385543646445, 10.19609709838054, 50.99019513592785,
         50.99019513592785, 2.0},
        {997.0, 1996.0, 98.0, -5.0, 0.0, 105.0, 4.875682232028947, 1.4925557853149833, 5.0, 105.0, -1.5},
        {1066.0, 2088.0, 111.5, 110.0, 0.0, -10.0, 110.59838369184028, 0.49751859510499447, 110.0, 10.0, 0.5},
        {993.683, 2027.024, 99.846, 17.82899999999991, -21.267999999999937, 82.17100000000009, 17.725194491524572,
         21.35514601302508, 27.75249655436415, 84.87874330478752, -1.93689999999998},
        {1040.278, 2089.011, 97.612, 95.37559999999999, -21.18419999999996, 4.6244000000000085, 94.66465415756969,
         24.28129325690296, 97.69992530703387, 21.683067241513562, -11.925560000000004},
        {1003.887, 2015.831, 103.368, 14.99699999999989, -6.388999999999986, 85.00300000000011, 15.25770126724182,
         6.653969194368411, 16.3012063970737, 85.24276702454009, 1.868300000000005},
    };
    m_reference->SetTask(Model::TASK_MEASURE_LINE);
    m_reference->SetDefinedLine(GMP::LineC(GMP::Point3DC(1000.0, 2000.0, 100.0), GMP::Point3DC(1060.0, 2080.0, 110.0)));
    for (const ResultT& r : rows) {
        Check(r, 100.0);
    }
}

// The arc about (E 500, N 500), radius 50, clockwise from (500, 550, H 10)
// to (550, 500, H 20). numpy 1.24.2: s = 50 (pi/2 - arctan2(P-C)),
// o = 50 - |P-C|, rise = 10 s/(25 pi), along = hypot(rise, s), to the arc
// hypot(z_ref - z_P, o); the last position from the same generator as for
// the line, np.random.uniform([470, 470, 5], [570, 570, 25]).
TEST_F(SurveyCalculatorTest, PositionsRelativeToAnArcFollowItsEndHeights)
{
    const ResultT rows[] = {
        {515.0, 525.981, 14.0, 26.17974054255392, 19.999793984040714, 52.360075797190916, 26.391092393421143,
         20.01090296570778, 28.31805715440239, 43.58913122557044, 0.6666919070313959},
        {560.622, 535.0, 15.0, 52.35995675071594, -20.000192028308007, 26.179859589028894, 52.78266429254982,
         20.069516500322834, 62.45019522787735, 36.57631588883712, -1.666676749563436},
        {490.449, 554.164, 9.0, -8.72702712961122, -4.999640880645742, 87.26684346935605, 8.797481354832195,
         5.000876462500798, 10.419236872247394, 80.4988229541277, 0.1111596049397594},
        {566.7, 499.739, 18.036, 78.73546751506429, -16.700510650219215, -0.19565117531945475, 79.37110738174502,
         16.81852619189799, 83.51681340305082, 16.70203942636951, -1.9889110813390616},
    };
    const double diagonal = 500.0 + 50.0 * std::numbers::sqrt2 / 2;
    GMP::CircularArcC arc;
    ASSERT_EQ(arc.Create(GMP::Point3DC(500.0, 550.0, 10.0), GMP::Point3DC(diagonal, diagonal, 15.0),
                         GMP::Point3DC(550.0, 500.0, 20.0)),
              GMP::S_OK);
    m_reference->SetTask(Model::TASK_MEASURE_ARC);
    m_reference->SetDefinedArc(arc);
    for (const ResultT& r : rows) {
        Check(r, 10.0);
    }
}

// An end without height: no reference height between the ends, so no
// height difference, distance along or distance to the reference; the
// plan values stay.
TEST_F(SurveyCalculatorTest, AnEndWithoutHeightGivesNoHeights)
{
    m_settings->SetHeightSetting(ConfigModelC::HS_INTERPOLATED);
    m_reference->SetTask(Model::TASK_MEASURE_LINE);
    m_reference->SetDefinedLine(GMP::LineC(GMP::Point3DC(1000.0, 2000.0, 100.0),
                                           GMP::Point3DC(1060.0, 2080.0, std::numeric_limits<double>::quiet_NaN())));
    REF::SurveyModelC model(m_reference);
    (void)Calc::Calc(model, surveyed(1038.0, 2034.0, 107.0), true, Calc::HS_REFERENCE);
    EXPECT_NEAR(model.GetStation().GetValue(), 50.0, 1e-9);
    EXPECT_NEAR(model.GetOffset().GetValue(), 10.0, 1e-9);
    EXPECT_FALSE(model.GetHeightDifference().IsValid());
    EXPECT_FALSE(model.GetDistanceAlong().IsValid());
    EXPECT_FALSE(model.GetDistanceToReference().IsValid());
}

} // namespace RefSurveyCalculatorTests
