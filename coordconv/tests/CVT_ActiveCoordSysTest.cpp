/*
 * Exercises the process-wide coordinate system through the short-lived objects that reach it:
 * ActiveCoordSysC sets or ends the system, and an ActiveCoordSysImplC converts with the definition
 * that was active when it was made. The fixture empties the shared state around each test, since a
 * system left behind would leak into the next one. The tests go from an empty system through
 * activation, replacement and a failed activation to switching while other threads convert.
 */
#include "CVT_ActiveCoordSys.h"
#include "CVT_ActiveCoordSysImpl.h"
#include "CVT_TestHelpers.h"
#include "CVT_Error.h"
#include "CVT_GeoidModel.h"

#include "ODM_Position.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

namespace {

using namespace CVT;
using test::classicalSystem;
using test::errorKindOf;
using test::expectError;
using test::kDeg;

// Takes degrees and stores radians; the height is ellipsoidal (height kind 1) and comes without an
// undulation.
ODM::PositionC wgs84(double latDeg, double lonDeg, double h)
{
    return ODM::PositionC(ConverterImplC::crs(2, 0, 1), ODM::CoordinatePointC(latDeg * kDeg, lonDeg * kDeg, h),
                          ODM::CoordinateQualityC(), ODM::UndulationMementoC());
}

// The process-wide system is shared by every test here: each starts and
// ends with it empty.
class ActiveCoordSys : public ::testing::Test {
protected:
    void SetUp() override { ActiveCoordSysC().Uninitialize(); }
    void TearDown() override { ActiveCoordSysC().Uninitialize(); }
};

// The first point of the converter test's cct table.
constexpr double kNorth = 5374268.466716;
constexpr double kEast = 3588580.069492;

TEST_F(ActiveCoordSys, EmptyThenActiveThenEnded)
{
    {
        ActiveCoordSysC empty;
        EXPECT_EQ(empty.GetKind(), 0);
        ODM::PositionC result;
        const ODM::PositionC source = wgs84(48.5, 10.2, 400);
        // With nothing defined, a WGS84 point fails with 10 on its way to the grid and a local
        // ellipsoidal one with 12, the error of a missing projection; ellipsoidal to Cartesian
        // within WGS84 needs no definition and works.
        EXPECT_EQ(errorKindOf([&] { empty.GetImpl()->convert2LocalGridPosition(source, result); }), 10);
        EXPECT_TRUE(result.isEqual(source));
        ODM::PositionC local(ConverterImplC::crs(2, 1, 1), source.getCoords(), {}, {});
        EXPECT_EQ(errorKindOf([&] { empty.GetImpl()->convert2LocalGridPosition(local, result); }), 12);
        EXPECT_EQ(errorKindOf([&] { empty.GetImpl()->convert2WGS84CartesianPosition(source, result); }), 0);
    }
    ActiveCoordSysC().SetActiveCoordinateSystem(classicalSystem());
    EXPECT_EQ(ActiveCoordSysImplC::activeKind(), 2);
    for (int i = 0; i < 2; ++i) {
        // An instance on the stack, then another: the system stays.
        ActiveCoordSysImplC instance;
        ODM::PositionC grid;
        instance.convert2LocalGridPosition(wgs84(48.5, 10.2, 400), grid);
        EXPECT_NEAR(grid.getCoords().getOrd1(), kNorth, 2e-6);
        EXPECT_NEAR(grid.getCoords().getOrd2(), kEast, 2e-6);
        ODM::PositionC back;
        instance.convert2WGS84EllipsoidalPosition(grid, back);
        EXPECT_NEAR(back.getCoords().getOrd1(), 48.5 * kDeg, 1e-12);
    }
    ActiveCoordSysC any;
    // This instance did not set the system, yet it ends it for the whole process.
    any.Uninitialize();
    EXPECT_EQ(ActiveCoordSysImplC::activeKind(), 0);
    EXPECT_EQ(ActiveCoordSysC().GetImpl()->getRefEllipsoid(), nullptr);
}

TEST_F(ActiveCoordSys, AnInstanceMadeBeforeAChangeKeepsItsSystem)
{
    ActiveCoordSysC().SetActiveCoordinateSystem(classicalSystem());
    ActiveCoordSysImplC before;
    // Another definition (the datum shifted by 10 m in X) becomes active.
    ActiveCoordSysC().SetActiveCoordinateSystem(classicalSystem(true, -572));
    ActiveCoordSysImplC after;
    ODM::PositionC a;
    ODM::PositionC b;
    before.convert2LocalGridPosition(wgs84(48.5, 10.2, 400), a);
    after.convert2LocalGridPosition(wgs84(48.5, 10.2, 400), b);
    EXPECT_NEAR(a.getCoords().getOrd1(), kNorth, 2e-6);
    // A change of 10 m in X moves the northing here by about 10 · sin 48.5° · cos 10.2° = 7.4 m,
    // far above the bound of 1 m, so the two instances cannot share one definition.
    EXPECT_GT(std::fabs(a.getCoords().getOrd1() - b.getCoords().getOrd1()), 1.0);
    // Ending the system leaves the earlier instances working too.
    ActiveCoordSysC().Uninitialize();
    before.convert2LocalGridPosition(wgs84(48.5, 10.2, 400), a);
    EXPECT_NEAR(a.getCoords().getOrd2(), kEast, 2e-6);
}

TEST_F(ActiveCoordSys, AFailedActivationLeavesNoObjects)
{
    ActiveCoordSysC().SetActiveCoordinateSystem(classicalSystem());
    TransformationSetC broken = classicalSystem();
    GeoidModelC geoid;
    geoid.SetFileName("/nonexistent/geoid.bin");
    broken.SetGeoidModel(&geoid);
    expectError([&] { ActiveCoordSysC().SetActiveCoordinateSystem(broken); }, 60, "No Geoid File");
    // The kind still reads 2 although the objects are gone, so activeKind alone does not tell
    // whether a conversion can work.
    EXPECT_EQ(ActiveCoordSysImplC::activeKind(), 2);
    ActiveCoordSysImplC instance;
    EXPECT_EQ(instance.getRefEllipsoid(), nullptr);
}

TEST_F(ActiveCoordSys, ChangesWhileOtherThreadsConvert)
{
    std::atomic<bool> stop{false};
    std::atomic<int> conversions{0};
    std::atomic<int> failures{0};
    ActiveCoordSysC().SetActiveCoordinateSystem(classicalSystem());
    std::vector<std::thread> users;
    for (int t = 0; t < 2; ++t) {
        users.emplace_back([&] {
            while (!stop) {
                ActiveCoordSysImplC instance;
                ODM::PositionC grid;
                // An exception leaving a thread's function would end the process, so errors are
                // counted here and judged after the join.
                try {
                    instance.convert2LocalGridPosition(wgs84(48.5, 10.2, 400), grid);
                    ++conversions;
                } catch (const ErrorC&) {
                    ++failures;
                }
            }
        });
    }
    // Keep switching until the other threads have converted a while.
    for (int i = 0; i < 40 || conversions < 50; ++i) {
        ActiveCoordSysC().SetActiveCoordinateSystem(classicalSystem(true, -582 + i % 40));
    }
    // Must come before the joins, because the threads leave their loop only on this flag.
    stop = true;
    for (std::thread& t : users) {
        t.join();
    }
    // Every instance saw a whole definition: none failed half-way.
    EXPECT_EQ(failures, 0);
    EXPECT_GT(conversions, 0);
}

} // namespace
