/*
 * Exercises small services that the engine rests on: tropospheric delay models, restart
 * bookkeeping, the build stamp and version, and the mutex wrapper. The troposphere tests first
 * reduce surface weather to a station height with reduceMeteo and then pass the result to
 * tropoDelay, checking the models against formulas and against one another. The remaining tests
 * are independent of these and follow state through a sequence of calls, so the order of their
 * statements matters.
 */
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Pos/Pos_Cal/COSShellPsi.h"
#include "Pos/Pos_Cal/CTimeManagement.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"
#include "Pos/Pos_Cal/POS_CAL_NswVersion.h"
#include "Pos/Pos_Cal/POS_CAL_Troposphere.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using POS::CAL::TropoMeteoT;

namespace {

TropoMeteoT standardAtSeaLevel(int32_t model, double humidity = 0.5)
{
    // The surface values are in degrees Celsius and hPa, but the reduced record holds kelvin,
    // which the delay formulas need. Passing the surface record straight to tropoDelay would be
    // wrong.
    TropoMeteoT surface{15.0, 1013.25, humidity, 0.0, 0.0, model};
    TropoMeteoT reduced{};
    POS::CAL::reduceMeteo(0.0, 47.0, surface, &reduced);
    return reduced;
}

double delayOf(const TropoMeteoT& m, double zenithDeg)
{
    // Both presets are values that a successful call does not leave behind, so a call that wrote
    // no status fails the check.
    double delay = -1.0;
    int16_t status = -1;
    POS::CAL::tropoDelay(zenithDeg, m, &delay, &status, nullptr, true);
    EXPECT_EQ(status, 0);
    return delay;
}

} // namespace

TEST(Troposphere, ZenithDelaysAgreeAcrossModels)
{
    // Dry air at the zenith: the quartic Hopfield profile integrates to N*h/5.
    const TropoMeteoT dry = standardAtSeaLevel(0, 0.0);
    // At 288.15 K and 1013.25 hPa this gives about 2.31 m, the usual dry zenith delay at sea
    // level.
    const double hopfield = 0.0776 * dry.dPressure / dry.dTemperature * (40.136 + 0.14872 * (dry.dTemperature - 273.16)) / 5.0;
    EXPECT_NEAR(delayOf(dry, 0.0), hopfield, 1e-9);
    EXPECT_NEAR(hopfield, 2.31, 0.01);
    // The Hopfield zenith delay of model 5 uses the same profile, rounded constants.
    TropoMeteoT m5 = dry;
    m5.lModel = 5;
    EXPECT_NEAR(delayOf(m5, 0.0), hopfield, 2e-3);
    // The continued-fraction mapping is exactly 1 at the zenith: model 4 there is Saastamoinen.
    for (double humidity : {0.0, 0.5, 1.0}) {
        TropoMeteoT m2 = standardAtSeaLevel(2, humidity);
        TropoMeteoT m4 = m2;
        m4.lModel = 4;
        EXPECT_NEAR(delayOf(m2, 0.0), delayOf(m4, 0.0), 1e-12) << humidity;
    }
}

TEST(Troposphere, SlantDelaysGrowWithZenithDistanceLikeEachOther)
{
    for (double z : {30.0, 60.0, 75.0, 85.0}) {
        double values[6];
        for (int32_t model = 0; model < 6; ++model) {
            values[model] = delayOf(standardAtSeaLevel(model), z);
        }
        // Model 3 is left out of the mean but is still compared with it below.
        const double mean = (values[0] + values[1] + values[2] + values[4] + values[5]) / 5.0;
        // The lower bound is 85 percent of a flat-atmosphere delay: at 60 degrees 2.3 / 0.5 * 0.85
        // = 3.91 m.
        EXPECT_GT(mean, 2.3 / std::cos(z * POS::CAL::DEG_TO_RAD) * 0.85) << z;
        for (int32_t model = 0; model < 6; ++model) {
            // The mappings spread apart near the horizon, so 85 degrees is allowed 5 percent and
            // the smaller angles 1 percent.
            EXPECT_NEAR(values[model], mean, mean * (z < 80.0 ? 0.01 : 0.05)) << model << " at " << z;
        }
    }
}

TEST(Troposphere, EdgeCases)
{
    // Unknown model numbers: status 10, delay untouched.
    for (int32_t model : {-1, 6, 100}) {
        TropoMeteoT m = standardAtSeaLevel(model);
        double delay = 7.0;
        int16_t status = 0;
        POS::CAL::tropoDelay(10.0, m, &delay, &status, nullptr, true);
        EXPECT_EQ(status, POS::CAL::TROPO_BAD_MODEL) << model;
        EXPECT_EQ(delay, 7.0);
    }
    // Saastamoinen's B is held at its 5 km value above 5 km.
    TropoMeteoT high = standardAtSeaLevel(2);
    high.dHeight = 7000.0;
    TropoMeteoT five = high;
    five.dHeight = 5000.0;
    EXPECT_DOUBLE_EQ(delayOf(high, 60.0), delayOf(five, 60.0));
    // Model 5 split: dry alone, wet to its own output, total their sum.
    TropoMeteoT m5 = standardAtSeaLevel(5);
    double dry = 0.0, wet = 0.0, total = delayOf(m5, 40.0);
    int16_t status = 0;
    // With the last argument false and no wet output, only the dry part comes back. The next call
    // returns the wet part separately, while delayOf passes true and gets the sum.
    POS::CAL::tropoDelay(40.0, m5, &dry, &status, nullptr, false);
    POS::CAL::tropoDelay(40.0, m5, &dry, &status, &wet, false);
    EXPECT_GT(wet, 0.0);
    EXPECT_NEAR(dry + wet, total, 1e-12);
    // Reduction: the open interval of heights.
    const TropoMeteoT surface{20.0, 1000.0, 0.6, 0.0, 0.0, 2};
    // Both limits are themselves outside the interval. There the surface values are kept and only
    // converted to kelvin, and the height stays at that of the surface.
    for (double h : {-1000.0, 40000.0}) {
        TropoMeteoT r{};
        POS::CAL::reduceMeteo(h, 10.0, surface, &r);
        EXPECT_DOUBLE_EQ(r.dTemperature, 293.15);
        EXPECT_DOUBLE_EQ(r.dPressure, 1000.0);
        EXPECT_EQ(r.dHeight, 0.0);
    }
    TropoMeteoT r{};
    POS::CAL::reduceMeteo(1000.0, 10.0, surface, &r);
    EXPECT_DOUBLE_EQ(r.dTemperature, 20.0 - 6.5 + 273.15);
    // Temperature falls by 6.5 K per km, and the pressure at 1 km is 1000 * 0.9774^5.225, about
    // 887 hPa.
    EXPECT_NEAR(r.dPressure, 1000.0 * std::pow(1.0 - 0.0226, 5.225), 1e-9);
    EXPECT_EQ(r.dLatitude, 10.0);
}

TEST(TimeManagement, RestartSlots)
{
    CTimeManagement t;
    EXPECT_EQ(t.m_sFirstRestartWeek, -1);
    EXPECT_EQ(t.m_dFirstRestartTime, -1.0);
    t.markRestart(1316, 100.0);
    // The second mark moves the current restart but leaves the first one at week 1316.
    t.markRestart(1317, 200.0);
    EXPECT_EQ(t.m_sFirstRestartWeek, 1316);
    EXPECT_EQ(t.m_dFirstRestartTime, 100.0);
    EXPECT_EQ(t.m_sRestartWeek, 1317);
    EXPECT_EQ(t.m_dLastUpdateTime, 200.0);
    t.zeroRestart();
    EXPECT_EQ(t.m_dFirstRestartTime, 100.0);
    t.clearRestart();
    EXPECT_EQ(t.m_sRestartWeek, -1);
    EXPECT_EQ(t.m_dRestartTime, -1.0);
    // clearRestart leaves -1 in the current restart and resetEpoch leaves 0, while the first
    // restart time goes back to -1. Code that looks for a missing restart has to allow for both
    // values.
    t.resetEpoch();
    EXPECT_EQ(t.m_sRestartWeek, 0);
    EXPECT_EQ(t.m_dRestartTime, 0.0);
    EXPECT_EQ(t.m_dFirstRestartTime, -1.0);
    EXPECT_EQ(t.m_bEpochValid, 0);
}

TEST(NswVersion, BuildStampAndFirstBytes)
{
    // Only the time of day counts: 14:08:57 is 50937 s, divided by 86400. The last second of a day
    // stays just below 1.
    EXPECT_NEAR(POS::CAL::buildStampToDayFraction("Oct 25 2004 14:08:57"), 0.5895486111111111, 1e-12);
    EXPECT_EQ(POS::CAL::buildStampToDayFraction("JAN 01 2000 00:00:00"), 0.0);
    EXPECT_NEAR(POS::CAL::buildStampToDayFraction("Dec 31 1999 23:59:59"), 0.9999884259259259, 1e-12);
    POS_CTL_NSW_VERSION version{};
    ASSERT_EQ(POS_CTL_GetNswVersion(&version), 0);
    EXPECT_EQ(version.major, 3);
    EXPECT_EQ(version.minor, 0);
}

TEST(OSShell, MutexLifeAndTryLockFromAnotherThread)
{
    COSShellPsi shell;
    EXPECT_EQ(shell.deleteMutex(nullptr), 0);
    BSS::TSK::MutexC* mutex = nullptr;
    ASSERT_EQ(shell.createMutex(&mutex), 0);
    ASSERT_NE(mutex, nullptr);
    ASSERT_EQ(shell.lock(mutex), 0);
    EXPECT_EQ(shell.tryLock(mutex), 0); // recursive for the owner
    int32_t other = 0;
    // Joining before the check makes the thread's write to other visible here and ends the thread
    // before the mutex is used again.
    std::thread([&] { other = shell.tryLock(mutex); }).join();
    EXPECT_NE(other, 0);
    // The owner holds the mutex twice, through lock and tryLock, so it takes two unlocks before
    // another thread can get it.
    EXPECT_EQ(shell.unlock(mutex), 0);
    EXPECT_EQ(shell.unlock(mutex), 0);
    std::thread([&] {
        other = shell.tryLock(mutex);
        // The thread that took the mutex also releases it, so it is free when it is deleted.
        shell.unlock(mutex);
    }).join();
    EXPECT_EQ(other, 0);
    EXPECT_EQ(shell.deleteMutex(mutex), 0);
}
