// The reference of a run: a new model's values, its counted hold on the
// settings, and positions related to an inclined line and to an arc by
// station, offset, remaining distance and height, beyond the ends too,
// against numpy.
#include "REF_GPS_ConfigModel.h"
#include "REF_RefLineModel.h"

#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "SDI_Position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace RefLineModelTests {

using Model = REF::RefLineModelC;

SDI::PositionC refGridPosition(double east, double north)
{
    SDI::PositionC position;
    position.SetCoords(SDI::CoordinatePointC(north, east, 0.0));
    return position;
}

// A point on the reference, its station, offset, remaining distance and the
// height of the reference there with heights along it (setting 0).
struct RelationT {
    double east, north, station, offset, remaining, height;
};

// Settings whose holder count the model's hold is seen in.
class RefLineModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_settings = new REF::GPS::ConfigModelC;
        m_settings->AddRef();
    }
    void TearDown() override { (void)m_settings->Release(); }

    void Check(Model& model, const RelationT& r)
    {
        SCOPED_TRACE(testing::Message() << "E " << r.east << " N " << r.north);
        double station = 0.0, offset = 0.0;
        ASSERT_TRUE(model.GetStationOffset(refGridPosition(r.east, r.north), station, offset));
        EXPECT_NEAR(station, r.station, 1e-6);
        EXPECT_NEAR(offset, r.offset, 1e-6);
        EXPECT_NEAR(model.GetReferenceLength() - station, r.remaining, 1e-6);
        m_settings->SetHeightSetting(REF::ConfigModelC::HS_INTERPOLATED);
        EXPECT_NEAR(model.GetReferenceHeight(station), r.height, 1e-6);
        GMP::Point3DC back;
        ASSERT_TRUE(model.GetPointAt(r.station, r.offset, back));
        EXPECT_NEAR(back.GetX(), r.east, 1e-6);
        EXPECT_NEAR(back.GetY(), r.north, 1e-6);
    }

    REF::GPS::ConfigModelC* m_settings = nullptr;
};

TEST_F(RefLineModelTest, ANewModelAndItsHoldOnTheSettings)
{
    {
        Model model(m_settings);
        EXPECT_EQ(m_settings->GetRefCount(), 2);
        EXPECT_EQ(model.GetConfiguration(), m_settings);
        EXPECT_EQ(model.GetTask(), Model::TASK_MEASURE_LINE);
        EXPECT_TRUE(model.IsLineTask());
        EXPECT_FALSE(model.IsArcTask());
        EXPECT_EQ(model.GetDefinitionMode(), Model::MODE_NEW);
        EXPECT_EQ(model.GetLineMethod(), Model::LM_TWO_POINTS);
        EXPECT_EQ(model.GetArcMethod(), Model::AM_RADIUS);
        EXPECT_EQ(model.GetHorizontalDistance(), 100.0);
        EXPECT_EQ(model.GetGrade(), std::numbers::pi / 2);
        for (double value : {model.GetAzimuth(), model.GetHeightDifference(), model.GetRadius(), model.GetLineOffset(),
                             model.GetArcOffset(), model.GetShiftAlong(), model.GetRotation(), model.GetHeightShift()}) {
            EXPECT_EQ(value, 0.0);
        }
        StringC name(u"kept");
        EXPECT_FALSE(model.GetStoredLineName(name));
        EXPECT_TRUE(name.IsEmpty());
        GMP::LineC line;
        EXPECT_FALSE(model.GetDefinedLine(line));
        Model::PointEntryT entry;
        EXPECT_FALSE(model.GetStartEntry(entry));
        double station = 0.0, offset = 0.0;
        EXPECT_FALSE(model.GetStationOffset(refGridPosition(1.0, 1.0), station, offset)) << "nothing defined";

        for (int32_t task : {0, 7}) {
            model.SetTask(task);
            EXPECT_FALSE(model.IsLineTask());
            EXPECT_FALSE(model.IsArcTask());
        }
    }
    EXPECT_EQ(m_settings->GetRefCount(), 1) << "the model gave its hold back";
}

// The line from (E 1000, N 2000, H 100) to (E 1060, N 2080, H 110), 100 m.
// numpy 1.24.2 (/usr/bin/python3): u = (B-A)[:2]/100, r = (u[1], -u[0]),
// station = (P-A)@u, offset = (P-A)@r, height = 100 + 10*station/100; the
// last three points from np.random.seed(84), np.random.uniform([990, 1990],
// [1070, 2090]) rounded to mm.
TEST_F(RefLineModelTest, PositionsRelativeToAnInclinedLine)
{
    const RelationT rows[] = {
        {997.0, 1996.0, -5.0, 0.0, 105.0, 99.5}, // before the start
        {1038.0, 2034.0, 50.0, 10.0, 50.0, 105.0},
        {1022.0, 2046.0, 50.0, -10.0, 50.0, 105.0},
        {1066.0, 2088.0, 110.0, 0.0, -10.0, 111.0}, // beyond the end
        {993.683, 2027.024, 17.82899999999991, -21.267999999999937, 82.17100000000009, 101.78289999999998},
        {1009.385, 2052.848, 47.90939999999996, -24.20079999999998, 52.09060000000004, 104.79093999999999},
        {1069.209, 2003.059, 43.97260000000001, 53.531800000000075, 56.02739999999999, 104.39726},
    };
    Model model(m_settings);
    model.SetTask(Model::TASK_STAKE_LINE);
    model.SetDefinedLine(GMP::LineC(GMP::Point3DC(1000.0, 2000.0, 100.0), GMP::Point3DC(1060.0, 2080.0, 110.0)));
    EXPECT_NEAR(model.GetReferenceLength(), 100.0, 1e-9);
    for (const RelationT& r : rows) {
        Check(model, r);
    }
    m_settings->SetHeightSetting(REF::ConfigModelC::HS_START_POINT);
    EXPECT_EQ(model.GetReferenceHeight(47.9), 100.0);
    m_settings->SetHeightSetting(REF::ConfigModelC::HS_DTM);
    EXPECT_TRUE(std::isnan(model.GetReferenceHeight(47.9))) << "the terrain model's, not the line's";

    model.SetDefinedLine(GMP::LineC(GMP::Point3DC(1000.0, 2000.0, 100.0),
                                    GMP::Point3DC(1060.0, 2080.0, std::numeric_limits<double>::quiet_NaN())));
    m_settings->SetHeightSetting(REF::ConfigModelC::HS_INTERPOLATED);
    EXPECT_TRUE(std::isnan(model.GetReferenceHeight(50.0))) << "an end without height";

    model.SetTask(Model::TASK_STAKE_ARC);
    double station = 0.0, offset = 0.0;
    EXPECT_FALSE(model.GetStationOffset(refGridPosition(1038.0, 2034.0), station, offset)) << "an arc task, no arc";
}

// The arc about (E 500, N 500), radius 50, from (500, 550, H 10) through
// 45 degrees to (550, 500, H 20): clockwise, the centre on the right.
// numpy 1.24.2: station = 50*(pi/2 - arctan2(P-C)), offset = 50 - |P-C|,
// remaining = 50*pi/2 - station, height = 10 + 10*station/(50*pi/2).
TEST_F(RefLineModelTest, PositionsRelativeToAnArc)
{
    const RelationT rows[] = {
        {515.0, 525.981, 26.17974054255392, 19.999793984040714, 52.360075797190916, 13.333308092968604},
        {560.622, 535.0, 52.35995675071594, -20.000192028308007, 26.179859589028894, 16.666676749563436},
        {490.449, 554.164, -8.72702712961122, -4.999640880645742, 87.26684346935605, 8.88884039506024},
        {554.164, 490.449, 87.26684346935605, -4.999640880645742, -8.727027129611216, 21.111159604939758},
    };
    const double diagonal = 500.0 + 50.0 * std::numbers::sqrt2 / 2;
    GMP::CircularArcC arc;
    ASSERT_EQ(arc.Create(GMP::Point3DC(500.0, 550.0, 10.0), GMP::Point3DC(diagonal, diagonal, 15.0),
                         GMP::Point3DC(550.0, 500.0, 20.0)),
              GMP::S_OK);
    Model model(m_settings);
    model.SetTask(Model::TASK_GRID_ARC);
    model.SetDefinedArc(arc);
    EXPECT_NEAR(model.GetReferenceLength(), 78.53981633974483, 1e-9);
    for (const RelationT& r : rows) {
        Check(model, r);
    }
}

} // namespace RefLineModelTests
