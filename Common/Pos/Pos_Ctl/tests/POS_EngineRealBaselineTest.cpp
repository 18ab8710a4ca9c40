// The whole engine through its flat interface on a real 3.3 km baseline:
// rover 3040 against base 0759 fed epoch by epoch as the measurement engine
// and a correction link would, positions read back through the periodic
// request, compared with an independent processor on the same files.
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Pos/Pos_Pcc/POS_PCC_NswCfg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <numbers>
#include <thread>
#include <vector>

namespace {

using namespace CPI;
using PositionT = PosTest::BaselineFeedC::PositionT;

using RealBaseline::kBase;
using RealBaseline::kRefMean;
using RealBaseline::kRefSpreadNeu;
using RealBaseline::kStaticRover;

constexpr uint8_t KIND_CODE = 2;
constexpr uint8_t KIND_FLOAT = 4;
constexpr uint8_t KIND_FIXED = 8;
// Seconds from the first epoch to the first fixed position (30 s epochs).
constexpr int FIRST_FIX_S = 120;
// Bit 1 of a rover epoch's status: the measurement engine held its time.
constexpr uint8_t SYNCHRONISED = 0x02;

class Events : public BSS::TSK::ObserverC {
public:
    void update(unsigned short event, unsigned long param) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        events.push_back(event);
        params.push_back(param);
    }
    std::vector<unsigned short> events;
    std::vector<unsigned long> params;

private:
    std::mutex m_mutex;
};

// Results of an ambiguity initialisation.
constexpr unsigned long INIT_SUCCEEDED = 3;
constexpr unsigned long INIT_FAILED = 4;

// A ground mark with the antenna's phase centre right on it.
POS_POINT knownPoint(const double xyz[3])
{
    POS_POINT p{};
    POS_CTL_Cart2Geo(POS_COORDS{{xyz[0], xyz[1], xyz[2]}}, &p.coords);
    p.valid1 = POS_V1_COORDS | POS_V1_ANT_HEIGHT;
    p.ant_height = 0.0f;
    return p;
}

class EngineRealBaselineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_run = std::make_unique<PosTest::BaselineFeedC>();
        REAL_BASELINE_REQUIRE_DATA();
        ASSERT_TRUE(m_run->load());
        ASSERT_EQ(m_run->rover.size(), 120u);
    }
    void TearDown() override { m_run.reset(); }

    void configureRover(bool rtk, uint8_t receiverType = PosTest::BaselineFeedC::RECEIVER_PHASE)
    {
        ASSERT_TRUE(m_run->configure(rtk, receiverType));
    }
    void feed(size_t k, bool withBase = true) { ASSERT_TRUE(m_run->feed(k, withBase)) << "epoch " << k; }
    size_t epochs() const { return m_run->rover.size(); }

    std::vector<PositionT> positionsOfKind(uint8_t kind) const
    {
        std::vector<PositionT> out;
        for (const PositionT& p : m_run->request.positions) {
            if (p.kind == kind) {
                out.push_back(p);
            }
        }
        return out;
    }

    std::unique_ptr<PosTest::BaselineFeedC> m_run;
};

TEST_F(EngineRealBaselineTest, CodeDifferentialPositionsAgreeWithIndependentDgps)
{
    configureRover(false, PosTest::BaselineFeedC::RECEIVER_CODE);
    for (size_t k = 0; k < epochs(); ++k) {
        feed(k);
    }
    // Code differences make a solution of the float kind; the first epochs,
    // before the base's first epoch is in, are the rover's own (code kind).
    const std::vector<PositionT> code = positionsOfKind(KIND_FLOAT);
    ASSERT_GE(code.size(), 110u) << "failed: " << m_run->request.failed;
    double mean[3], spread[3];
    RealBaseline::statistics(code, mean, spread);
    const double d[3] = {mean[0] - kRefMean[0], mean[1] - kRefMean[1], mean[2] - kRefMean[2]};
    double neu[3];
    RealBaseline::toNeu(kBase, d, neu);
    for (int i = 0; i < 3; ++i) {
        std::printf("axis %d: mean off %.3f m, spread %.3f m (independent %.3f m)\n", i, neu[i], spread[i], kRefSpreadNeu[i]);
        EXPECT_LT(std::abs(neu[i]), 0.2) << "mean, axis " << i;
        EXPECT_LT(std::abs(spread[i] - kRefSpreadNeu[i]), 0.2) << "spread, axis " << i << ": " << spread[i];
    }
}

// The recorded rover carried along a straight line: every epoch's codes and
// carriers lengthened by the change of the antenna's distance to each
// satellite as it goes at 1.5 m/s on a course of 60 degrees (east of north)
// from its recorded place. The satellites are placed from their broadcast
// ephemerides; an error in that placement enters the distance change only
// in the second order (metres of orbit error, millimetres over the run).
// The velocity the engine derives from the carriers' rates gives the course
// and speed that VTG shows.
TEST_F(EngineRealBaselineTest, ARoverOnAStraightLineShowsItsCourseAndSpeed)
{
    constexpr double SPEED = 1.5;                              // m/s
    constexpr double COURSE = 60.0 * std::numbers::pi / 180.0; // rad
    constexpr double C = 299792458.0;
    const double lambda[3] = {C / 1575.42e6, C / 1575.42e6, C / 1227.6e6}; // C/A, P, L2
    POS_COORDS geo{};
    POS_CTL_Cart2Geo(POS_COORDS{{kRefMean[0], kRefMean[1], kRefMean[2]}}, &geo);
    const double lat = geo.c[0], lon = geo.c[1];
    // The local north and east directions in ECEF.
    const double north[3] = {-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)};
    const double east[3] = {-std::sin(lon), std::cos(lon), 0.0};
    const int64_t start = m_run->rover.front().time.getTotalMs();
    for (POS_OBSERVATION& epoch : m_run->rover) {
        // Time-synchronised, as the measurement engine marks the epochs of
        // a receiver in lock: only those are preprocessed, and the carriers'
        // rates come from the preprocessing.
        epoch.status |= SYNCHRONISED;
        const double t = (epoch.time.getTotalMs() - start) * 0.001;
        double at[3];
        for (int i = 0; i < 3; ++i) {
            at[i] = kRefMean[i] + SPEED * t * (std::cos(COURSE) * north[i] + std::sin(COURSE) * east[i]);
        }
        for (POS_OBS_CHANNEL& c : epoch.chan) {
            const auto eph = m_run->ephemerides.find(c.uiPrn);
            const uint8_t signal = POS_ChannelSignal(c);
            double sat[3];
            if (c.uiPrn == 0 || signal == POS_SIG_INVALID || eph == m_run->ephemerides.end() ||
                POS::SAT::satPosFromEphemeris(eph->second, epoch.time.getMilliseconds() * 0.001, sat) != RC_OK) {
                continue;
            }
            const double change = std::hypot(sat[0] - at[0], sat[1] - at[1], sat[2] - at[2]) -
                                  std::hypot(sat[0] - kRefMean[0], sat[1] - kRefMean[1], sat[2] - kRefMean[2]);
            c.range += change;
            c.phase += change / lambda[signal];
        }
    }
    configureRover(false);
    for (size_t k = 0; k < epochs(); ++k) {
        feed(k);
    }
    // The carriers' noise gives the velocity about 2 mm/s. The first rate,
    // from the first two epochs, is left out: it is about 0.1 m/s off.
    int moving = 0;
    for (const PositionT& p : m_run->request.positions) {
        if (!p.moving || moving++ == 0) {
            continue;
        }
        const double speed = std::hypot(p.velocity.north, p.velocity.east);
        const double course = std::atan2(p.velocity.east, p.velocity.north);
        EXPECT_NEAR(speed, SPEED, 0.005) << "at " << p.ms << " ms";
        EXPECT_NEAR(course, COURSE, 0.05 * std::numbers::pi / 180.0) << "at " << p.ms << " ms";
        EXPECT_NEAR(p.velocity.up, 0.0, 0.01) << "at " << p.ms << " ms";
    }
    // The first epochs give no carrier rate yet.
    EXPECT_GE(moving, 110) << "of " << m_run->request.positions.size() << " positions";
}

// Where the independent processor fixed too, its position is the reference;
// where it stayed float, the rover's static position is. The worst epoch,
// +3390 s at 1.9 cm, is one where the reference (10 degree mask) fixes two
// satellites at 10 to 11 degrees that the engine forms no ambiguities of
// (it does above 11 degrees only); on the same satellites they agree
// within 0.7 cm at every epoch.
TEST_F(EngineRealBaselineTest, FixedPositionsAgreeWithIndependentKinematicSolution)
{
    configureRover(true);
    Events fixTakenOver;
    POS::CTL::getAmbCheckSubject()->attach(&fixTakenOver);
    for (size_t k = 0; k < epochs(); ++k) {
        feed(k);
    }
    POS::CTL::getAmbCheckSubject()->detach(&fixTakenOver);
    EXPECT_FALSE(fixTakenOver.events.empty()) << "no epoch took over a new fix";
    const int64_t startMs = m_run->rover.front().time.getTotalMs();
    int fixed = 0;
    double worst = 0.0;
    int64_t firstFixMs = -1;
    for (const PositionT& p : m_run->request.positions) {
        if (p.kind != KIND_FIXED) {
            continue;
        }
        ++fixed;
        firstFixMs = firstFixMs < 0 ? p.ms : firstFixMs;
        const double* truth = RealBaseline::roverTruth(p.ms - startMs);
        ASSERT_NE(truth, nullptr) << p.ms;
        const double d[3] = {p.xyz[0] - truth[0], p.xyz[1] - truth[1], p.xyz[2] - truth[2]};
        const double error = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        worst = std::max(worst, error);
        EXPECT_LT(error, 0.02) << "epoch +" << (p.ms - startMs) / 1000 << " s";
    }
    const int referenceFixed = RealBaseline::kinematicFixedEpochs();
    ASSERT_GT(fixed, 0) << "no fixed position; float " << positionsOfKind(KIND_FLOAT).size();
    std::printf("fixed %d of %zu epochs, worst %.3f m (independent: %d fixed, first fix at the first epoch); "
                "time to first fix %.0f s\n",
                fixed, epochs(), worst, referenceFixed, (firstFixMs - startMs) * 0.001);
    EXPECT_GE(fixed, referenceFixed);
    // The first fix can come no sooner than the fifth epoch: the filter
    // starts at the first; a fix is used once a second search confirms it,
    // with a float restart between the two (the third epoch); and an
    // epoch's position is out before the solver has worked that epoch. From
    // then on every epoch the independent processor fixes is fixed here too.
    EXPECT_EQ(firstFixMs - startMs, FIRST_FIX_S * 1000);
    for (const RealBaseline::KinematicEpochT& e : RealBaseline::kKinematic) {
        if (e.q != 1 || e.seconds < FIRST_FIX_S) {
            continue;
        }
        const auto at = std::find_if(m_run->request.positions.begin(), m_run->request.positions.end(),
                                     [&](const PositionT& p) { return p.ms - startMs == e.seconds * int64_t{1000}; });
        EXPECT_TRUE(at != m_run->request.positions.end() && at->kind == KIND_FIXED)
            << "epoch +" << e.seconds << " s fixed by the independent processor only";
    }
}

// The engine's results depend on its input alone: a second run of the
// same recording, each epoch reaching the engine later within its second,
// gives every position bit for bit as the first.
TEST_F(EngineRealBaselineTest, SecondRunOfTheRecordingRepeatsEveryPositionExactly)
{
    const auto run = [this](std::vector<PositionT>* out) {
        configureRover(true);
        for (size_t k = 0; k < epochs(); ++k) {
            feed(k);
        }
        *out = m_run->request.positions;
    };
    std::vector<PositionT> first, second;
    run(&first);
    m_run.reset(); // one engine at a time
    m_run = std::make_unique<PosTest::BaselineFeedC>();
    ASSERT_TRUE(m_run->load());
    m_run->clockLateMs = 600;
    run(&second);
    ASSERT_EQ(first.size(), second.size());
    ASSERT_GT(first.size(), epochs() / 2);
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].ms, second[i].ms) << i;
        EXPECT_EQ(first[i].kind, second[i].kind) << "epoch " << i;
        EXPECT_EQ(std::memcmp(first[i].xyz, second[i].xyz, sizeof first[i].xyz), 0)
            << "epoch " << i << ": " << first[i].xyz[0] - second[i].xyz[0] << " "
            << first[i].xyz[1] - second[i].xyz[1] << " " << first[i].xyz[2] - second[i].xyz[2];
    }
}

TEST_F(EngineRealBaselineTest, LostReferenceLinkIsReportedOnceAndItsReturnOnce)
{
    configureRover(true);
    // Once two base epochs 30 s apart have come, the link counts as up.
    for (size_t k = 0; k < 3; ++k) {
        feed(k);
    }
    Events link;
    POS::CTL::getRefLinkSubject()->attach(&link);
    // Three missing base epochs outlast 2.2 intervals: lost once.
    for (size_t k = 3; k < 6; ++k) {
        feed(k, false);
    }
    EXPECT_EQ(link.events, (std::vector<unsigned short>{POS::CTL::EV_REF_LINK_DOWN}));
    // Back once the base's interval is known again.
    for (size_t k = 6; k < 9; ++k) {
        feed(k);
    }
    POS::CTL::getRefLinkSubject()->detach(&link);
    EXPECT_EQ(link.events, (std::vector<unsigned short>{POS::CTL::EV_REF_LINK_DOWN, POS::CTL::EV_REF_LINK_UP}));
}

// The user restarts the kinematic initialisation over a fixed solution: the
// very next position is no longer fixed, and the positions stay unfixed
// until the search fixes the ambiguities again, then agree with the
// independent solution as before.
TEST_F(EngineRealBaselineTest, ARestartedInitialisationLeavesTheFixUntilFixedAgain)
{
    configureRover(true);
    const auto lastKind = [this] {
        return m_run->request.positions.empty() ? uint8_t{0} : m_run->request.positions.back().kind;
    };
    size_t k = 0;
    for (; k < epochs() && lastKind() != KIND_FIXED; ++k) {
        feed(k);
    }
    ASSERT_EQ(lastKind(), KIND_FIXED) << "no fix in " << k << " epochs";
    // A few more fixed epochs, so that the solver has posted fixes since.
    for (const size_t until = k + 3; k < until; ++k) {
        feed(k);
    }
    ASSERT_EQ(lastKind(), KIND_FIXED);

    ASSERT_EQ(POS_CTL_StartKinematicAmbInit(), RC_OK);
    const size_t restartedAt = k;
    const size_t positionsBefore = m_run->request.positions.size();
    for (; k < epochs() && (k == restartedAt || lastKind() != KIND_FIXED); ++k) {
        feed(k);
        ASSERT_GT(m_run->request.positions.size(), positionsBefore) << "epoch " << k;
        if (k == restartedAt) {
            EXPECT_NE(lastKind(), KIND_FIXED) << "the first position after the restart is still fixed";
        }
    }
    ASSERT_EQ(lastKind(), KIND_FIXED) << "not fixed again in " << k - restartedAt << " epochs";
    std::printf("fixed again after %zu epochs\n", k - restartedAt);
    const PositionT& fixed = m_run->request.positions.back();
    const double* truth = RealBaseline::roverTruth(fixed.ms - m_run->rover.front().time.getTotalMs());
    ASSERT_NE(truth, nullptr);
    const double d[3] = {fixed.xyz[0] - truth[0], fixed.xyz[1] - truth[1], fixed.xyz[2] - truth[2]};
    EXPECT_LT(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), 0.02);
}

// Feeds epochs from `first` until the initialisation reports a result of
// success or failure; that result, or 0 when none came.
unsigned long initResult(Events& init, const std::function<void(size_t)>& feed, size_t first, size_t last)
{
    for (size_t k = first; k < last; ++k) {
        feed(k);
        for (unsigned long result : init.params) {
            if (result == INIT_SUCCEEDED || result == INIT_FAILED) {
                return result;
            }
        }
    }
    return 0;
}

TEST_F(EngineRealBaselineTest, KnownPointInitialisationSucceedsOnTheTruePoint)
{
    configureRover(true);
    feed(0);
    Events init;
    POS::CTL::getAmbInitSubject()->attach(&init);
    ASSERT_EQ(POS_CTL_SetKnownInitPos(knownPoint(kStaticRover)), RC_OK);
    ASSERT_EQ(POS_CTL_StartKnownPntAmbInit(0), RC_OK);
    EXPECT_EQ(initResult(init, [this](size_t k) { feed(k); }, 1, 40), INIT_SUCCEEDED);
    POS::CTL::getAmbInitSubject()->detach(&init);
    ASSERT_EQ(POS_CTL_StopKnownPntAmbInit(), RC_OK);
    POS_CTL_AMB_INIT_DATA data{};
    ASSERT_EQ(POS_CTL_GetAmbInitData(&data), RC_OK);
    EXPECT_EQ(data.kind, 2);
    EXPECT_EQ(data.result, INIT_SUCCEEDED);
}

TEST_F(EngineRealBaselineTest, KnownPointInitialisationTimesOutAfterItsLimit)
{
    configureRover(true);
    feed(0);
    Events init;
    POS::CTL::getAmbInitSubject()->attach(&init);
    ASSERT_EQ(POS_CTL_SetKnownInitPos(knownPoint(kStaticRover)), RC_OK);
    // 10 s: the second 30 s epoch after the start is past the limit.
    ASSERT_EQ(POS_CTL_StartKnownPntAmbInit(10000), RC_OK);
    EXPECT_EQ(initResult(init, [this](size_t k) { feed(k); }, 1, 10), INIT_FAILED);
    POS::CTL::getAmbInitSubject()->detach(&init);
    ASSERT_EQ(POS_CTL_StopKnownPntAmbInit(), RC_OK);
}

// Two users start and stop static initialisations while the ambiguity
// solver works the epochs and hands the check solution over to the main
// engine. Afterwards nothing runs, the rover's static counter is back at
// zero, the main engine is kinematic with no known point running and its
// stored state is the state of its table; a new static initialisation
// takes the check solution over again.
TEST_F(EngineRealBaselineTest, StaticStartsAndStopsFromTwoThreadsLeaveConsistentState)
{
    constexpr int32_t MODE_KINEMATIC = 2, MODE_TAKEN_OVER = 5, KNOWN_POINT_RUNNING = 2;
    configureRover(true);
    for (size_t k = 0; k < 5; ++k) {
        feed(k);
    }
    std::atomic<bool> done{false};
    std::atomic<int> running{0};
    std::atomic<int> cycles{0};
    const auto user = [&] {
        ++running;
        do {
            POS_CTL_StartStaticAmbInit();
            std::this_thread::yield();
            POS_CTL_StopStaticAmbInit();
            ++cycles;
        } while (!done);
    };
    std::thread first(user), second(user);
    // The epochs are worked while both users start and stop, however late
    // a loaded machine schedules them.
    while (running < 2) {
        std::this_thread::yield();
    }
    for (size_t k = 5; k < 20; ++k) {
        feed(k);
    }
    done = true;
    first.join();
    second.join();
    EXPECT_GT(cycles.load(), 0);
    ASSERT_TRUE(m_run->engine.drain(PosTest::TASK_AMBIGUITY));
    CCalEngine* main = getMainEngine();
    const uint8_t own = static_cast<uint8_t>(POS_PCC_OwnStationIndex());
    const auto expectSettled = [&](const char* when) {
        EXPECT_EQ(POS::CTL::getInitKind(), 0) << when;
        EXPECT_FALSE(POS_ROV_GetStaticFlag()) << when << ": the rover's static counter is not back at zero";
        EXPECT_NE(POS::CTL::mainKnownPointState(), KNOWN_POINT_RUNNING) << when;
        EXPECT_EQ(POS::CTL::mainKnownPointState(), main->task.output().lKnownPointState) << when;
        EXPECT_EQ(main->general.getInitMode(own), MODE_KINEMATIC) << when;
    };
    expectSettled("after the two users");

    // One more static initialisation: the check solution is taken over.
    ASSERT_EQ(POS_CTL_StartStaticAmbInit(), RC_OK);
    EXPECT_TRUE(POS_ROV_GetStaticFlag());
    size_t k = 20;
    for (; k < 40 && main->general.getInitMode(own) != MODE_TAKEN_OVER; ++k) {
        feed(k);
    }
    std::printf("check solution taken over after %zu epochs of the static initialisation\n", k - 20);
    EXPECT_EQ(main->general.getInitMode(own), MODE_TAKEN_OVER) << "the check solution was not taken over";
    ASSERT_EQ(POS_CTL_StopStaticAmbInit(), RC_OK);
    ASSERT_TRUE(m_run->engine.drain(PosTest::TASK_AMBIGUITY));
    expectSettled("after the last stop");
}

} // namespace
