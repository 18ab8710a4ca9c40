// The whole engine through its flat interface on a real 3.3 km baseline:
// rover 3040 against base 0759 fed epoch by epoch as the measurement engine
// and a correction link would, positions read back through the periodic
// request, compared with an independent processor on the same files.
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Cal/CCalEngine.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_CTL_PosRequests.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"
#include "Pos/Pos_Pcc/POS_PCC_NswCfg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace CPI;
using PositionT = PosTest::BaselineFeedC::PositionT;

using RealBaseline::kBase;
using RealBaseline::kRefMean;
using RealBaseline::kRefSpreadNeu;
using RealBaseline::kStaticRover;

// Reference: the same program in kinematic mode on L1 and L2, per epoch
// (seconds after 1316/518400, ECEF, Q: 1 fixed, 2 float); 114 of 120
// epochs fixed, the first one at the first epoch. Run time 0.085 s for
// the 120 epochs on the build machine.
//   rnx2rtkp -p 2 -f 2 -m 10 -e -r -3976219.5082 3382372.5671 3652512.9849
//            30400920.05o 07590920.05o 30400920.05n -o kin.pos
struct KinematicT {
    int seconds;
    double xyz[3];
    int q;
};
const KinematicT kKinematic[] = {
    {0, -3978242.2831, 3382841.1978, 3649902.7000, 1},
    {30, -3978242.2852, 3382841.2031, 3649902.7044, 1},
    {60, -3978242.2833, 3382841.2010, 3649902.7043, 1},
    {90, -3978242.2778, 3382841.1940, 3649902.6994, 1},
    {120, -3978242.2786, 3382841.2008, 3649902.6968, 1},
    {150, -3978242.2811, 3382841.2012, 3649902.6994, 1},
    {180, -3978242.2726, 3382841.1915, 3649902.6936, 1},
    {210, -3978242.2701, 3382841.1869, 3649902.6925, 1},
    {240, -3978242.2743, 3382841.1894, 3649902.6911, 1},
    {270, -3978242.2796, 3382841.2034, 3649902.6988, 1},
    {300, -3978242.2809, 3382841.1989, 3649902.6931, 1},
    {330, -3978242.2790, 3382841.1928, 3649902.6878, 1},
    {360, -3978242.2845, 3382841.1991, 3649902.6926, 1},
    {390, -3978242.2836, 3382841.1986, 3649902.6945, 1},
    {420, -3978242.2798, 3382841.1915, 3649902.6940, 1},
    {450, -3978242.2790, 3382841.1906, 3649902.6928, 1},
    {480, -3978242.2810, 3382841.1958, 3649902.6951, 1},
    {510, -3978242.2822, 3382841.1928, 3649902.6974, 1},
    {540, -3978242.2785, 3382841.1944, 3649902.6990, 1},
    {570, -3978242.2916, 3382841.2141, 3649902.7094, 1},
    {600, -3978242.2805, 3382841.1998, 3649902.6979, 1},
    {630, -3978242.2837, 3382841.1985, 3649902.7000, 1},
    {660, -3978242.2835, 3382841.2015, 3649902.6993, 1},
    {690, -3978242.2857, 3382841.2067, 3649902.6990, 1},
    {720, -3978242.2777, 3382841.1973, 3649902.6936, 1},
    {750, -3978242.2832, 3382841.2047, 3649902.6972, 1},
    {780, -3978242.2788, 3382841.1981, 3649902.6913, 1},
    {810, -3978242.2828, 3382841.1968, 3649902.6931, 1},
    {840, -3978242.2747, 3382841.1895, 3649902.6882, 1},
    {870, -3978242.2804, 3382841.1985, 3649902.6925, 1},
    {900, -3978242.2750, 3382841.1958, 3649902.6940, 1},
    {930, -3978242.2789, 3382841.1967, 3649902.6955, 1},
    {960, -3978242.2806, 3382841.2012, 3649902.6980, 1},
    {990, -3978242.2771, 3382841.1969, 3649902.6951, 1},
    {1020, -3978242.2763, 3382841.1957, 3649902.6931, 1},
    {1050, -3978242.2741, 3382841.1942, 3649902.6960, 1},
    {1080, -3978242.2720, 3382841.1958, 3649902.6896, 1},
    {1110, -3978242.2806, 3382841.2021, 3649902.6989, 1},
    {1140, -3978242.2715, 3382841.1956, 3649902.6941, 1},
    {1170, -3978242.2719, 3382841.1950, 3649902.6937, 1},
    {1200, -3978242.2681, 3382841.1905, 3649902.6879, 1},
    {1230, -3978242.2727, 3382841.1942, 3649902.6897, 1},
    {1260, -3978242.2749, 3382841.1987, 3649902.6902, 1},
    {1290, -3978242.2733, 3382841.1934, 3649902.6833, 1},
    {1320, -3978242.2679, 3382841.1868, 3649902.6829, 1},
    {1350, -3978242.2729, 3382841.1904, 3649902.6884, 1},
    {1380, -3978242.2686, 3382841.1902, 3649902.6825, 1},
    {1410, -3978242.2682, 3382841.1882, 3649902.6833, 1},
    {1440, -3978242.2735, 3382841.2006, 3649902.6855, 1},
    {1470, -3978242.2663, 3382841.1935, 3649902.6795, 1},
    {1500, -3978242.2660, 3382841.1888, 3649902.6813, 1},
    {1530, -3978242.2635, 3382841.1879, 3649902.6792, 1},
    {1560, -3978242.2653, 3382841.1928, 3649902.6806, 1},
    {1590, -3978242.2621, 3382841.1939, 3649902.6812, 1},
    {1620, -3978242.2608, 3382841.1892, 3649902.6756, 1},
    {1650, -3978242.2578, 3382841.1852, 3649902.6750, 1},
    {1680, -3978242.2648, 3382841.1891, 3649902.6780, 1},
    {1710, -3978242.3937, 3382841.0934, 3649902.6292, 2},
    {1740, -3978242.3945, 3382841.0994, 3649902.6307, 2},
    {1770, -3978242.3959, 3382841.0959, 3649902.6279, 2},
    {1800, -3978242.2750, 3382841.1977, 3649902.6935, 1},
    {1830, -3978242.2794, 3382841.1997, 3649902.7014, 1},
    {1860, -3978242.2719, 3382841.1959, 3649902.6969, 1},
    {1890, -3978242.2793, 3382841.1983, 3649902.7009, 1},
    {1920, -3978242.2855, 3382841.2103, 3649902.7018, 1},
    {1950, -3978242.2785, 3382841.1989, 3649902.6963, 1},
    {1980, -3978242.2732, 3382841.1939, 3649902.6970, 1},
    {2010, -3978242.2737, 3382841.1981, 3649902.6905, 1},
    {2040, -3978242.2742, 3382841.1913, 3649902.6864, 1},
    {2070, -3978242.2802, 3382841.1993, 3649902.6926, 1},
    {2100, -3978242.2762, 3382841.1974, 3649902.6904, 1},
    {2130, -3978242.2861, 3382841.2043, 3649902.7031, 1},
    {2160, -3978242.2739, 3382841.1995, 3649902.6889, 1},
    {2190, -3978242.2826, 3382841.2047, 3649902.7005, 1},
    {2220, -3978242.2775, 3382841.1967, 3649902.6941, 1},
    {2250, -3978242.2801, 3382841.1986, 3649902.7006, 1},
    {2280, -3978242.2788, 3382841.1995, 3649902.7006, 1},
    {2310, -3978242.2769, 3382841.1998, 3649902.7006, 1},
    {2340, -3978242.2793, 3382841.1957, 3649902.7016, 1},
    {2370, -3978242.2794, 3382841.1962, 3649902.7035, 1},
    {2400, -3978242.2819, 3382841.1984, 3649902.6972, 1},
    {2430, -3978242.2759, 3382841.1986, 3649902.6929, 1},
    {2460, -3978242.2809, 3382841.2013, 3649902.7041, 1},
    {2490, -3978242.2819, 3382841.2002, 3649902.7014, 1},
    {2520, -3978242.2743, 3382841.1920, 3649902.7000, 1},
    {2550, -3978242.2761, 3382841.1960, 3649902.7042, 1},
    {2580, -3978242.2790, 3382841.1947, 3649902.7059, 1},
    {2610, -3978242.2800, 3382841.1933, 3649902.7099, 1},
    {2640, -3978242.2780, 3382841.1967, 3649902.7039, 1},
    {2670, -3978242.2754, 3382841.1910, 3649902.6940, 1},
    {2700, -3978242.2774, 3382841.1982, 3649902.6974, 1},
    {2730, -3978242.2863, 3382841.2022, 3649902.7036, 1},
    {2760, -3978242.2860, 3382841.2014, 3649902.6997, 1},
    {2790, -3978242.2883, 3382841.2057, 3649902.7016, 1},
    {2820, -3978242.2918, 3382841.2021, 3649902.7032, 1},
    {2850, -3978242.2853, 3382841.1960, 3649902.6982, 1},
    {2880, -3978242.2829, 3382841.1916, 3649902.6974, 1},
    {2910, -3978242.2887, 3382841.1977, 3649902.7075, 1},
    {2940, -3978242.2804, 3382841.1967, 3649902.6925, 1},
    {2970, -3978242.2853, 3382841.1959, 3649902.7017, 1},
    {3000, -3978242.2848, 3382841.1974, 3649902.6999, 1},
    {3030, -3978242.2859, 3382841.1974, 3649902.7040, 1},
    {3060, -3978242.2808, 3382841.1944, 3649902.6977, 1},
    {3090, -3978242.2792, 3382841.1956, 3649902.7076, 1},
    {3120, -3978242.2790, 3382841.1991, 3649902.7076, 1},
    {3150, -3978242.2845, 3382841.2009, 3649902.7169, 1},
    {3180, -3978242.2811, 3382841.2009, 3649902.7081, 1},
    {3210, -3978242.3288, 3382841.1563, 3649902.6686, 2},
    {3240, -3978242.3244, 3382841.1527, 3649902.6602, 2},
    {3270, -3978242.3286, 3382841.1532, 3649902.6627, 2},
    {3300, -3978242.2783, 3382841.1955, 3649902.6922, 1},
    {3330, -3978242.2714, 3382841.1913, 3649902.6823, 1},
    {3360, -3978242.2714, 3382841.1882, 3649902.6943, 1},
    {3390, -3978242.2761, 3382841.1892, 3649902.6864, 1},
    {3420, -3978242.2751, 3382841.1879, 3649902.6895, 1},
    {3450, -3978242.2756, 3382841.1959, 3649902.6857, 1},
    {3480, -3978242.2877, 3382841.2000, 3649902.6935, 1},
    {3510, -3978242.2814, 3382841.1950, 3649902.6921, 1},
    {3540, -3978242.2797, 3382841.1941, 3649902.6840, 1},
    {3570, -3978242.2806, 3382841.1972, 3649902.6858, 1},
};

constexpr uint8_t KIND_CODE = 2;
constexpr uint8_t KIND_FLOAT = 4;
constexpr uint8_t KIND_FIXED = 8;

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
        const KinematicT* ref = nullptr;
        for (const KinematicT& r : kKinematic) {
            ref = startMs + r.seconds * 1000LL == p.ms ? &r : ref;
        }
        ASSERT_NE(ref, nullptr) << p.ms;
        const double* truth = ref->q == 1 ? ref->xyz : kStaticRover;
        const double d[3] = {p.xyz[0] - truth[0], p.xyz[1] - truth[1], p.xyz[2] - truth[2]};
        const double error = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        worst = std::max(worst, error);
        EXPECT_LT(error, 0.02) << "epoch +" << ref->seconds << " s";
    }
    int referenceFixed = 0;
    for (const KinematicT& r : kKinematic) {
        referenceFixed += r.q == 1 ? 1 : 0;
    }
    ASSERT_GT(fixed, 0) << "no fixed position; float " << positionsOfKind(KIND_FLOAT).size();
    std::printf("fixed %d of %zu epochs, worst %.3f m (independent: %d fixed, first fix at the first epoch); "
                "time to first fix %.0f s\n",
                fixed, epochs(), worst, referenceFixed, (firstFixMs - startMs) * 0.001);
    EXPECT_GE(fixed, referenceFixed);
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
    EXPECT_EQ(link.events, (std::vector<unsigned short>{0}));
    // Back once the base's interval is known again.
    for (size_t k = 6; k < 9; ++k) {
        feed(k);
    }
    POS::CTL::getRefLinkSubject()->detach(&link);
    EXPECT_EQ(link.events, (std::vector<unsigned short>{0, 1}));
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
