// The framework's auto-log engine: which measurements become points under
// each condition, the request to store the next position, the running
// flag, and the horizontal distance it measures, held against PROJ's
// geodesic (geod_inverse).
#include "appframe/ABL_AutoLogEngine.h"
#include "appframe/tests/AblPointStore.h"

#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"

#include <geodesic.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using ConfigT = ABL::AutoPntsConfigModelC;

// Radians in one degree. PROJ's geodesic calls take and return degrees while measuredAt is given
// radians, so angles are multiplied by DEG on the way to measuredAt and divided by it on the way
// to PROJ.
constexpr double DEG = std::numbers::pi / 180.0;
constexpr double START_LAT = 47.4;
constexpr double START_LON = 9.6;

// A point `north` and `east` metres from the start, at `height`, by PROJ.
SDI::PositionC autoLogOffset(double north, double east, double height)
{
    geod_geodesic wgs84;
    geod_init(&wgs84, 6378137.0, 1.0 / 298.257223563);
    double lat = START_LAT;
    double lon = START_LON;
    const double distance = std::hypot(north, east);
    // With no horizontal offset there is no direction to follow: lat and lon keep the start's
    // values and only the height counts.
    if (distance > 0.0) {
        // atan2 with east first gives the azimuth clockwise from north, as geod_direct expects:
        // north 0, east 2 gives pi/2, which is 90 degrees, at a distance of 2 m.
        geod_direct(&wgs84, START_LAT, START_LON, std::atan2(east, north) / DEG, distance, &lat, &lon, nullptr);
    }
    return ABL::TEST::measuredAt(lat * DEG, lon * DEG, height);
}

// An engine fed by the test: each measurement has the time and position
// given; Store records the time of what it stored.
class ScriptedAutoLogEngineC : public ABL::AutoLogEngineC {
public:
    // The engine gets its two models here, so each test starts from an empty point list. The
    // checks are EXPECT because gtest's ASSERT macros return from the function, which a
    // constructor does not allow.
    explicit ScriptedAutoLogEngineC(ConfigT* config)
    {
        EXPECT_TRUE(m_oConfigModelHandler.SetModel(config));
        m_oConfigObserver.Attach(config->GetSubject());
        EXPECT_TRUE(m_oAutoLogModelHandler.SetModel(new ABL::AutoLogModelC(new ABL::SurveyModelC)));
    }

    // Time and position must be in place before OnNewMeasurement, since the engine decides within
    // that call and Store reads m_time. Handles count up from 1.
    void measure(unsigned long milliseconds, const SDI::PositionC& position)
    {
        m_time = milliseconds;
        SetMeasPosition(position);
        OnNewMeasurement(++m_handle);
    }
    ABL::SurveyModelC* points() const { return GetAutoLogModel()->GetPointDescriptionModel(); }

    void ShowConfigPanel() override {}
    void QuitSurvey() override {}
    ODM::DbApplicationRefC GetApplication() override { return {}; }

    std::vector<unsigned long> stored;

protected:
    // The time is noted before the base class stores, so the list shows what the engine chose to
    // store whatever the base returns. The points that really reached the model are counted
    // separately through points().
    bool Store(unsigned short handle) override
    {
        stored.push_back(m_time);
        SetLastStoredTime(m_time);
        return ABL::AutoLogEngineC::Store(handle);
    }
    void OnMeasEvent(unsigned short, unsigned long) override {}
    // The test never notifies this subject; measurements arrive only through measure().
    BSS::TSK::SubjectC* GetMeasEventSubject() override { return &m_measurements; }
    // The handle is ignored: the answer is the time of the latest measurement.
    unsigned long GetMeasTime(unsigned short) override { return m_time; }

private:
    BSS::TSK::SubjectC m_measurements;
    unsigned long m_time = 0;
    unsigned short m_handle = 0;
};

// Time in milliseconds, offsets in metres from the start point, not from the previous step.
struct AutoLogStepT {
    unsigned long time;
    double north, east, height;
};

struct AutoLogCaseT {
    const char* name;
    ConfigT::AutoLogConditionT condition;
    std::vector<AutoLogStepT> steps;
    std::vector<unsigned long> stored; // times of the measurements stored
};

TEST(AblAutoLogEngineTest, EachConditionStoresTheMeasurementsItsLimitsLetThrough)
{
    // The limits are set in the loop below and apply to the last point stored, not to the previous
    // measurement. In the distance case the step at 4000 lies 1.9 m east of the point stored at
    // 3000 and is dropped, the one at 5000 lies 2.1 m east and is stored; its 50 m of height plays
    // no part. In the height case 100.1 is only 0.4 m below the 100.5 stored before, while 99.9 is
    // 0.6 m below it.
    const AutoLogCaseT cases[] = {
        {"time 2 s: the first, then 2 s on; a time earlier than the last point stores",
         ConfigT::ALC_Time,
         {{0, 0, 0, 0}, {1000, 0, 0, 0}, {1999, 0, 0, 0}, {2000, 0, 0, 0}, {3999, 0, 0, 0}, {4000, 0, 0, 0},
          {3000, 0, 0, 0}},
         {0, 2000, 4000, 3000}},
        {"distance 2 m from the last point stored, in any direction",
         ConfigT::ALC_Distance,
         {{0, 0, 0, 0}, {1000, 1.0, 0, 0}, {2000, 1.999, 0, 0}, {3000, 2.001, 0, 0}, {4000, 2.001, 1.9, 0},
          {5000, 2.001, 2.1, 50}},
         {0, 3000, 5000}},
        {"height difference 0.5 m, up or down",
         ConfigT::ALC_HeightDiff,
         {{0, 0, 0, 100.0}, {1000, 9, 0, 100.4}, {2000, 0, 0, 100.5}, {3000, 0, 0, 100.1}, {4000, 0, 0, 99.9}},
         {0, 2000, 4000}},
        {"distance or height difference, whichever is reached",
         ConfigT::ALC_DistanceAndHeight,
         {{0, 0, 0, 100.0}, {1000, 1.0, 0, 100.2}, {2000, 2.5, 0, 100.2}, {3000, 2.5, 0, 100.8}, {4000, 3.0, 0, 100.8}},
         {0, 2000, 3000}},
        {"stop and go: one point per stop of 3 s within 5 cm",
         ConfigT::ALC_StopAndGo,
         {{0, 0, 0, 0}, {1000, 1.0, 0, 0}, {2000, 1.01, 0, 0}, {3999, 1.02, 0, 0}, {4000, 1.03, 0, 0},
          {6000, 1.0, 0.01, 0}, {7000, 3.0, 0, 0}, {10000, 3.04, 0, 0}, {11000, 3.1, 0, 0}},
         {4000, 10000}},
        {"no parameters: points on request only", ConfigT::ALC_NoParameters, {{0, 0, 0, 0}, {60000, 500, 0, 0}}, {}},
    };
    for (const AutoLogCaseT& c : cases) {
        SCOPED_TRACE(c.name);
        auto* config = new ConfigT;
        // The test's own reference keeps the settings alive until the Release after the inner
        // block, by which time the engine using them is gone.
        config->AddRef();
        config->SetCondition(c.condition);
        // Reaching the limit is enough: 2000 ms after the point at 0 stores, 1999 ms does not.
        config->SetTimeDiff(2000);
        config->SetDistanceDiff(2.0);
        // In the combined case the point at 3000 has not moved since the one at 2000 but stands
        // 0.6 m higher, so height alone stores it; at 4000 neither 0.5 m of distance nor an
        // unchanged height suffices.
        config->SetHeightDiff(0.5);
        config->SetStationaryLimit(0.05);
        // In the stop and go case the stop begins at 1000, so 3999 is 1 ms short and 4000 stores.
        // The measurement at 6000 still belongs to that stop and adds nothing; the move to 3.0 m
        // at 7000 begins the next one, stored at 10000.
        config->SetStationaryTime(3000);
        {
            ScriptedAutoLogEngineC engine(config);
            ASSERT_TRUE(engine.Start(true));
            for (const AutoLogStepT& step : c.steps) {
                engine.measure(step.time, autoLogOffset(step.north, step.east, step.height));
            }
            EXPECT_EQ(engine.stored, c.stored);
            EXPECT_EQ(engine.points()->GetAutoStoredPointsCount(), c.stored.size());
        }
        config->Release();
    }
}

TEST(AblAutoLogEngineTest, StoreNextPositionStoresTheNextMeasurementOnceWhateverTheCondition)
{
    auto* config = new ConfigT;
    config->AddRef();
    config->SetCondition(ConfigT::ALC_NoParameters);
    {
        ScriptedAutoLogEngineC engine(config);
        engine.StoreNextPosition(); // not running: no request
        ASSERT_TRUE(engine.Start(false));
        // Would be stored if the request made before the start had been kept.
        engine.measure(1000, autoLogOffset(0, 0, 0));
        engine.StoreNextPosition();
        engine.measure(2000, autoLogOffset(0, 0, 0));
        // The measurement at 2000 used up the request, so this one is dropped.
        engine.measure(3000, autoLogOffset(0, 0, 0));
        EXPECT_EQ(engine.stored, (std::vector<unsigned long>{2000}));
        engine.StoreNextPosition();
        engine.Stop(false);
        ASSERT_TRUE(engine.Start(false));
        engine.measure(4000, autoLogOffset(0, 0, 0));
        EXPECT_EQ(engine.stored, (std::vector<unsigned long>{2000})) << "a stop drops the request";
    }
    config->Release();
}

TEST(AblAutoLogEngineTest, StartAndStopSetTheRunningFlagAndARestartBeginsAFreshSeries)
{
    auto* config = new ConfigT;
    config->AddRef();
    config->SetCondition(ConfigT::ALC_Time);
    // Far longer than the second between the two measurements below, so the one at 2000 can only
    // be stored because the restart forgot the earlier point.
    config->SetTimeDiff(10000);
    {
        ScriptedAutoLogEngineC engine(config);
        EXPECT_FALSE(engine.IsRunning());
        ASSERT_TRUE(engine.Start(true));
        EXPECT_TRUE(engine.IsRunning());
        EXPECT_TRUE(engine.Start(true)) << "running already";
        engine.measure(1000, autoLogOffset(0, 0, 0));
        engine.Stop(true);
        EXPECT_FALSE(engine.IsRunning());
        ASSERT_TRUE(engine.Start(true));
        engine.measure(2000, autoLogOffset(0, 0, 0));
        EXPECT_EQ(engine.stored, (std::vector<unsigned long>{1000, 2000})) << "the first after a start stores";
    }
    config->Release();
}

TEST(AblAutoLogEngineTest, TheSettingsTellEachChangeOnce)
{
    struct ObserverT : OBS::CommandC {
        std::vector<unsigned short> events;
        void on(unsigned short event, unsigned long) { events.push_back(event); }
    } heard;
    ConfigT config;
    OBS::ObserverC observer(&ObserverT::on, &heard);
    observer.Attach(config.GetSubject());
    config.SetAutoLogAvailable(true);
    config.SetAutoLogAvailable(true);
    config.SetStoreKind(ConfigT::ALS_RawData);
    // Writing back the current value must stay silent, like the repeated SetAutoLogAvailable
    // above. Five calls thus give three events, and a new distance is told as a change of
    // condition.
    config.SetDistanceDiff(config.GetDistanceDiff());
    config.SetDistanceDiff(3.5);
    observer.Detach();
    EXPECT_EQ(heard.events, (std::vector<unsigned short>{ConfigT::NC_ON_AUTO_LOG_AVAILABLE_CHANGED,
                                                          ConfigT::NC_ON_AUTO_LOG_STORE_KIND_CHANGED,
                                                          ConfigT::NC_ON_AUTO_LOG_CONDITION_CHANGED}));
}

TEST(AblAutoLogEngineTest, HorizontalDistanceAgreesWithTheGeodesic)
{
    geod_geodesic wgs84;
    geod_init(&wgs84, 6378137.0, 1.0 / 298.257223563);
    const struct {
        double lat, lon, azimuth, metres;
    } cases[] = {
        {47.4, 9.6, 0.0, 0.1}, {47.4, 9.6, 90.0, 2.0}, {-33.9, 151.2, 225.0, 150.0},
        {0.0, 179.9999, 90.0, 50.0}, {78.2, 15.6, 30.0, 3000.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.metres);
        double lat = 0.0;
        double lon = 0.0;
        geod_direct(&wgs84, c.lat, c.lon, c.azimuth, c.metres, &lat, &lon, nullptr);
        double s12 = 0.0;
        geod_inverse(&wgs84, c.lat, c.lon, lat, lon, &s12, nullptr, nullptr);
        const double ours = ABL::AutoLogHorizontalDistance(ABL::TEST::measuredAt(c.lat * DEG, c.lon * DEG, 0.0),
                                                           ABL::TEST::measuredAt(lat * DEG, lon * DEG, 0.0));
        // 1 mm plus a ten-thousandth of the length: about 1 mm at 0.1 m, 0.3 m at 3000 m.
        EXPECT_NEAR(ours, s12, 1e-3 + s12 * 1e-4);
    }
}

} // namespace
