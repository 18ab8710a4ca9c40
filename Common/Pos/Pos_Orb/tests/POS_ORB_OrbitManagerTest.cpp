#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Pos/Pos_Orb/POS_ORB_Orbit.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitManager.h"
#include "Pos/Pos_Orb/POS_ORB_OrbitTable.h"
#include "Pos/Pos_Orb/tests/RinexNav.h"

#include "TestSupport.h"
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

namespace {

constexpr const char* kOrbitManagerNavFile = "gnss/30400920.05n";
constexpr uint16_t kOrbitManagerWeek = 1316;
constexpr uint32_t kStartS = 525600;

struct Iods {
    int16_t v[32][2];
};

Iods iods()
{
    Iods r{};
    POS_CTL_GetOrbitIods(r.v);
    return r;
}

} // namespace

class OrbitManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TS_REQUIRE_DATA(kOrbitManagerNavFile);
        BSS::TSK::TEST::ensureTaskManager();
        BSS::TIM::GpsC(kOrbitManagerWeek, kStartS * 1000u).makeToCurrentTime();
        POS::SAT::init();
        // Per satellite the ephemeris nearest to the start time.
        std::map<int, POS_SAT_EPHEMERIS> nearest;
        for (const POS_SAT_EPHEMERIS& e : PosTest::readRinexNav(TestSupport::dataPath(kOrbitManagerNavFile).string())) {
            auto it = nearest.find(e.prn);
            if (it == nearest.end() || std::abs(double(e.toe) - kStartS) < std::abs(double(it->second.toe) - kStartS)) {
                nearest[e.prn] = e;
            }
        }
        for (const auto& [prn, e] : nearest) {
            if (e.health == 0 && std::abs(double(e.toe) - kStartS) <= 7200.0) {
                m_loaded[prn] = e;
                ASSERT_EQ(POS_SAT_NewEphemeris(e), CPI::RC_OK);
            }
        }
        ASSERT_GT(m_loaded.size(), 8u);
        m_manager = std::make_unique<POS::ORB::OrbitManagerC>();
        m_manager->init(BSS::TSK::StartModeT{});
        m_manager->start(BSS::TSK::StartModeT{});
        ASSERT_TRUE(TestSupport::eventually([this] {
            const Iods now = iods();
            for (const auto& [prn, e] : m_loaded) {
                if (now.v[prn - 1][0] != (e.iode & 0xFF)) {
                    return false;
                }
            }
            return true;
        }));
    }

    void TearDown() override
    {
        if (m_manager) {
            m_manager->stop(BSS::TSK::StopModeT{});
            EXPECT_TRUE(m_manager->waitForStop(TestSupport::HANG_BOUND_MS));
            m_manager.reset();
        }
        EXPECT_EQ(POS::ORB::OrbitManagerC::getInstance(), nullptr);
    }

    double centreOf(int prn)
    {
        const POS::ORB::OrbitDataT* data = m_manager->getOrbits();
        const double centre = data->asCurrent[prn] >= 0 ? data->aOrbits[data->asCurrent[prn]].dCentreTime : -1.0;
        m_manager->releaseOrbits();
        return centre;
    }

    std::map<int, POS_SAT_EPHEMERIS> m_loaded;
    std::unique_ptr<POS::ORB::OrbitManagerC> m_manager;
};

TEST_F(OrbitManagerTest, StartFitsEverySatelliteAroundTheCurrentTime)
{
    for (const auto& [prn, e] : m_loaded) {
        EXPECT_NEAR(centreOf(prn), kStartS + 890.0, 5.0) << prn;
    }
    const Iods now = iods();
    for (int prn = 1; prn <= 32; ++prn) {
        EXPECT_EQ(now.v[prn - 1][1], -1) << prn;
        if (!m_loaded.count(prn)) {
            EXPECT_EQ(now.v[prn - 1][0], -1) << prn;
        }
    }
}

TEST_F(OrbitManagerTest, NewIssueKeepsThePreviousOrbitAndUnhealthyDropsBoth)
{
    const int prn = m_loaded.begin()->first;
    POS_SAT_EPHEMERIS next = m_loaded.begin()->second;
    const int16_t old = next.iode;
    next.iode = static_cast<int16_t>((old + 1) & 0xFF);
    ASSERT_EQ(POS_SAT_NewEphemeris(next), CPI::RC_OK);
    ASSERT_TRUE(TestSupport::eventually([&] { return iods().v[prn - 1][0] == next.iode; }));
    EXPECT_EQ(iods().v[prn - 1][1], old);

    // Unhealthy, and no almanac to fall back on: the satellite has no orbit.
    POS_SAT_EPHEMERIS sick = next;
    sick.iode = static_cast<int16_t>((old + 2) & 0xFF);
    sick.health = 0x3F;
    ASSERT_EQ(POS_SAT_NewEphemeris(sick), CPI::RC_OK);
    ASSERT_TRUE(TestSupport::eventually([&] { return iods().v[prn - 1][0] == -1; }));
    EXPECT_EQ(iods().v[prn - 1][1], -1);
    EXPECT_LT(centreOf(prn), 0.0);
}

TEST_F(OrbitManagerTest, EphemerisOutOfTimeSpanLeavesTheSlot)
{
    const int prn = m_loaded.begin()->first;
    const int other = std::next(m_loaded.begin())->first;
    POS_SAT_EPHEMERIS far = m_loaded.begin()->second;
    far.iode = static_cast<int16_t>((far.iode + 7) & 0xFF);
    far.toe = kStartS - 4 * 3600;
    far.toc = far.toe;
    ASSERT_EQ(POS_SAT_NewEphemeris(far), CPI::RC_OK);
    // A marker behind it on the same queue: once it is handled, so is the far one.
    POS_SAT_EPHEMERIS marker = m_loaded.at(other);
    marker.iode = static_cast<int16_t>((marker.iode + 1) & 0xFF);
    ASSERT_EQ(POS_SAT_NewEphemeris(marker), CPI::RC_OK);
    ASSERT_TRUE(TestSupport::eventually([&] { return iods().v[other - 1][0] == marker.iode; }));
    EXPECT_EQ(iods().v[prn - 1][0], m_loaded.begin()->second.iode & 0xFF);
    EXPECT_EQ(iods().v[prn - 1][1], -1);
}

TEST_F(OrbitManagerTest, TimeResynchronisationRefitsEveryStaleOrbit)
{
    BSS::TIM::GpsC(kOrbitManagerWeek, (kStartS + 1800) * 1000u).makeToCurrentTime();
    ASSERT_TRUE(TestSupport::eventually([this] {
        for (const auto& [prn, e] : m_loaded) {
            if (std::fabs(centreOf(prn) - (kStartS + 1800 + 890.0)) > 5.0) {
                return false;
            }
        }
        return true;
    }));
}

TEST_F(OrbitManagerTest, OrbitsAgreeWithTheDirectFitAfterWakeUp)
{
    ASSERT_EQ(POS_CTL_WakeupOrbitTask(), CPI::RC_OK);
    const auto& [prn, e] = *m_loaded.begin();
    POS::ORB::OrbitTableC table;
    POS::ORB::OrbitT direct{};
    const POS::ORB::OrbitDataT* data = m_manager->getOrbits();
    const POS::ORB::OrbitT fitted = data->aOrbits[prn - 1];
    m_manager->releaseOrbits();
    ASSERT_EQ(table.fitEphemeris(e, BSS::TIM::GpsC::fromTotalMs(POS::ORB::orbitCentre(fitted).getTotalMs() - POS::ORB::CENTRE_AHEAD_MS), &direct),
              CPI::RC_OK);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(direct.adCoeff[c][0], fitted.adCoeff[c][0], 1e-6);
    }
}

namespace {

// Steps the clock back and forth on a thread of its own, as fast as it can,
// until it goes; paused, it steps no more. Each step posts a refit to the
// manager's task, far more than the task works off: its queue stays full,
// and a barrier queued meanwhile would have to catch the moment it has room.
class ClockStepperC {
public:
    ClockStepperC()
        : m_thread([this] {
              for (uint32_t i = 0; !m_done; ++i) {
                  if (m_paused) {
                      std::this_thread::yield();
                      continue;
                  }
                  BSS::TIM::GpsC(kOrbitManagerWeek, (kStartS + (i % 2) * 1800) * 1000u).makeToCurrentTime();
                  std::this_thread::yield();
              }
          })
    {
    }
    ~ClockStepperC()
    {
        m_done = true;
        m_thread.join();
    }
    ClockStepperC(const ClockStepperC&) = delete;
    ClockStepperC& operator=(const ClockStepperC&) = delete;

    void pause(bool paused) { m_paused = paused; }

private:
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_paused{false};
    std::thread m_thread;
};

} // namespace

// Stops while another thread steps the clock back and forth, so that the
// task refits and reschedules its timer all the while: each stop leaves
// the current-time subject as it was before the start (neither the
// manager's observer nor its timer request stays attached), and the
// manager started again still follows new ephemerides.
TEST_F(OrbitManagerTest, StopsWhileTheClockStepsLeaveNothingAttached)
{
    BSS::TSK::SubjectC* time = BSS::TIM::GpsC::getCurrentTimeSubject();
    m_manager->stop(BSS::TSK::StopModeT{});
    ASSERT_TRUE(m_manager->waitForStop(TestSupport::HANG_BOUND_MS));
    const uint16_t idle = time->getNumObservers();
    auto* task = dynamic_cast<BSS::TSK::CommandTaskC*>(m_manager->getFirst());
    ASSERT_NE(task, nullptr);
    PosTest::BarrierC started;
    {
        ClockStepperC stepper;
        for (int round = 0; round < 20; ++round) {
            m_manager->start(BSS::TSK::StartModeT{});
            // The start has subscribed and its passes are under way. The
            // stepper waits meanwhile: the barrier's post finds room once the
            // task has worked off the steps queued before.
            stepper.pause(true);
            ASSERT_TRUE(started.pass(task)) << "round " << round;
            stepper.pause(false);
            m_manager->stop(BSS::TSK::StopModeT{});
            ASSERT_TRUE(m_manager->waitForStop(TestSupport::HANG_BOUND_MS)) << "round " << round;
            EXPECT_EQ(time->getNumObservers(), idle) << "round " << round;
        }
    }
    BSS::TIM::GpsC(kOrbitManagerWeek, kStartS * 1000u).makeToCurrentTime();

    m_manager->start(BSS::TSK::StartModeT{});
    ASSERT_TRUE(started.pass(task));
    const int prn = m_loaded.begin()->first;
    POS_SAT_EPHEMERIS next = m_loaded.begin()->second;
    next.iode = static_cast<int16_t>((next.iode + 1) & 0xFF);
    ASSERT_EQ(POS_SAT_NewEphemeris(next), CPI::RC_OK);
    EXPECT_TRUE(TestSupport::eventually([&] { return iods().v[prn - 1][0] == next.iode; }));
}
