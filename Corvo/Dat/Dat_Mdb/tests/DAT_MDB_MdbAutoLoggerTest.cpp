// Auto points: each criterion as a table of positions against the last
// auto point, stop and go, the first point only and the quality check.
#include "Dat/Dat_Mdb/DAT_MDB_MdbAutoLogger.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using DAT::MDB::MdbAutoLoggerC;
using DAT::MDB::MdbConfigRecorderC;
using BSS::TIM::GpsC;

constexpr double kLat = 0.82; // radians
constexpr double kLon = 0.13;
constexpr double kNorthRadius = 6.3705e6; // metres per radian of latitude here

// A geographic position `north` and `east` metres from the origin, `up`
// metres above it, with a 3D quality of `cq` metres.
ODM::PositionC positionAt(double north, double east, double up, float cq = 0.01f)
{
    ODM::PositionC p;
    p.getCRS() = ODM::CoordinateReferenceSystemC(ODM::CoordinateReferenceSystemC::CoordSystemKindT{2},
                                                 ODM::CoordinateReferenceSystemC::GeodeticDatumKindT{0},
                                                 ODM::CoordinateReferenceSystemC::HeightKindT{1});
    const double eastRadius = 6.3925e6 * std::cos(kLat);
    p.getCoords() = ODM::CoordinatePointC(kLat + north / kNorthRadius, kLon + east / eastRadius, 400.0 + up);
    // Mean error 1, cofactors cq² / 3 each: a 3D quality of cq.
    const float q = cq * cq / 3.0f;
    p.setQuality(ODM::CoordinateQualityC(1.0f, ODM::QMatrixC(q, 0, 0, q, 0, q), 0x07));
    return p;
}

SDI::GPSMeasDataImplC measAt(uint32_t ms)
{
    SDI::GPSMeasDataImplC m;
    m.time = SDI::GPSTimeC(2300, ms);
    return m;
}

MdbConfigRecorderC settingsFor(uint8_t criterion)
{
    MdbConfigRecorderC s;
    s.setDefaultParams();
    s.setAutoLoggigOn(true);
    s.setAutoLoggingCriteria(criterion);
    s.setCriteriaTime(GpsC(0, 5000));
    s.setCriteriaDistance(5.0f);
    s.setCriteriaHeightDiff(2.0f);
    s.setCriteriaStopAndGoPosition(0.5f);
    s.setCriteriaStopAndGoTime(GpsC(0, 10000));
    return s;
}

TEST(MdbAutoLogger, DistanceAndHeightCriteriaAgainstTheLastAutoPoint)
{
    const struct {
        uint8_t criterion;
        double north, east, up;
        bool taken;
    } cases[] = {
        {MdbAutoLoggerC::CRITERION_DISTANCE, 4.9, 0.0, 0.0, false},
        {MdbAutoLoggerC::CRITERION_DISTANCE, 5.1, 0.0, 0.0, true},
        {MdbAutoLoggerC::CRITERION_DISTANCE, 3.0, 4.2, 0.0, true}, // 5.16 m diagonally
        {MdbAutoLoggerC::CRITERION_DISTANCE, 0.0, 0.0, 30.0, false},
        {MdbAutoLoggerC::CRITERION_HEIGHT, 0.0, 0.0, 1.9, false},
        {MdbAutoLoggerC::CRITERION_HEIGHT, 0.0, 0.0, -2.1, true},
        {MdbAutoLoggerC::CRITERION_HEIGHT, 50.0, 0.0, 0.0, false},
        {MdbAutoLoggerC::CRITERION_DISTANCE_OR_HEIGHT, 4.0, 0.0, 1.0, false},
        {MdbAutoLoggerC::CRITERION_DISTANCE_OR_HEIGHT, 6.0, 0.0, 0.0, true},
        {MdbAutoLoggerC::CRITERION_DISTANCE_OR_HEIGHT, 0.0, 0.0, 2.5, true},
        {9, 100.0, 0.0, 100.0, false}, // unknown criterion
    };
    for (const auto& c : cases) {
        MdbAutoLoggerC logger(settingsFor(c.criterion));
        logger.setLastPoint(positionAt(0, 0, 0), measAt(1000));
        EXPECT_EQ(logger.decide(positionAt(c.north, c.east, c.up), measAt(2000)), c.taken)
            << int(c.criterion) << " " << c.north << " " << c.east << " " << c.up;
    }
}

TEST(MdbAutoLogger, TimeCriterionTakesOnePointPerInterval)
{
    MdbAutoLoggerC logger(settingsFor(MdbAutoLoggerC::CRITERION_TIME));
    std::vector<uint32_t> taken;
    for (uint32_t ms = 100000; ms <= 112000; ms += 1000) {
        if (logger.decide(positionAt(0, 0, 0), measAt(ms))) {
            taken.push_back(ms);
        }
    }
    EXPECT_EQ(taken, (std::vector<uint32_t>{100000, 105000, 110000}));

    MdbConfigRecorderC never = settingsFor(MdbAutoLoggerC::CRITERION_TIME);
    never.setCriteriaTime(GpsC(0, 0));
    MdbAutoLoggerC zero(never);
    for (uint32_t ms = 0; ms <= 5000; ms += 1000) {
        EXPECT_FALSE(zero.decide(positionAt(0, 0, 0), measAt(ms)));
    }
}

TEST(MdbAutoLogger, StopAndGoTakesOnePointPerStop)
{
    MdbAutoLoggerC logger(settingsFor(MdbAutoLoggerC::CRITERION_STOP_AND_GO));
    const struct {
        uint32_t ms;
        double north;
        bool taken;
    } walk[] = {
        {0, 0.0, true},        // the first point
        {5000, 0.2, false},    // standing in the first stop
        {20000, 0.1, false},   // already stored in this stop
        {21000, 3.0, false},   // leaves: a new stop starts here
        {25000, 3.2, false},   // not long enough yet
        {31000, 3.1, true},    // 10 s inside the radius
        {40000, 3.0, false},   // one point per stop
        {41000, 9.0, false},   // leaves again
        {52000, 9.3, true},    // and the next stop
    };
    for (const auto& w : walk) {
        EXPECT_EQ(logger.decide(positionAt(w.north, 0, 0), measAt(w.ms)), w.taken) << w.ms;
    }
}

TEST(MdbAutoLogger, FirstPointOnlyAndTheQualityCheck)
{
    MdbAutoLoggerC first(settingsFor(MdbAutoLoggerC::CRITERION_FIRST_POINT));
    EXPECT_TRUE(first.decide(positionAt(0, 0, 0), measAt(0)));
    EXPECT_FALSE(first.decide(positionAt(50, 0, 0), measAt(1000)));
    first.updateSettings(settingsFor(MdbAutoLoggerC::CRITERION_FIRST_POINT));
    EXPECT_TRUE(first.decide(positionAt(0, 0, 0), measAt(2000)));

    for (uint8_t criterion : {MdbAutoLoggerC::CRITERION_STOP_AND_GO, MdbAutoLoggerC::CRITERION_FIRST_POINT}) {
        MdbConfigRecorderC checked = settingsFor(criterion);
        checked.setCQMonitorOn(true);
        checked.setCQLimit(0.05f);
        MdbAutoLoggerC logger(checked);
        EXPECT_TRUE(logger.isQualityOk(positionAt(0, 0, 0, 0.03f)));
        EXPECT_FALSE(logger.isQualityOk(positionAt(0, 0, 0, 0.08f)));
        for (uint32_t ms = 0; ms <= 60000; ms += 1000) {
            EXPECT_FALSE(logger.decide(positionAt(0, 0, 0, 0.08f), measAt(ms))) << int(criterion) << " " << ms;
        }
    }
}

} // namespace
