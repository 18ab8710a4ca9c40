// The real 3.3 km baseline through the epoch calculation: both stations'
// epochs converted as the position calculation task converts them, handed
// to the epoch calculation in arrival order, and the periodic positions
// compared with the independent code-differential solution.
#include "Pos/Pos_Pcc/tests/PccTestSupport.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Cal/tests/RealBaseline.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace CPI;
using namespace RealBaseline;

struct RealBaselinePeriodicRequest : POS_CTL_CPeriodicPosRequest {
    unsigned long GetRate() override { return 1000; }
    void NewPos(const POS_POINT& point) override { points.push_back(point); }
    void CalcFailed(BSS::TIM::GpsC, BSS::TIM::GpsC, bool inStatic) override
    {
        ++failed;
        failedInStatic += inStatic ? 1 : 0;
    }
    std::vector<POS_POINT> points;
    int failed = 0;
    int failedInStatic = 0;
};

struct RealBaselineInterpolRequest : POS_CTL_CInterpolPosRequest {
    explicit RealBaselineInterpolRequest(double t) : time(t) {}
    double GetReqTime() override { return time; }
    void NewInterpolPos(const POS_POINT& p, double t) override
    {
        point = p;
        answeredAt = t;
    }
    void InterpolFailed() override { failed = true; }
    double time;
    POS_POINT point{};
    double answeredAt = -1.0;
    bool failed = false;
};

struct OutputRequest : POS_REF_COutObsRequest {
    uint32_t GetOutRate() override { return 60000; }
    void NewOutObs(const POS_OBSERVATION* sets, uint8_t count) override
    {
        times.push_back(sets[0].time.getMilliseconds());
        counts.push_back(count);
        selectors.push_back(sets[1].status2 & 0x01);
    }
    std::vector<uint32_t> times;
    std::vector<uint8_t> counts;
    std::vector<uint8_t> selectors;
};

class CalcRealBaselineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REAL_BASELINE_REQUIRE_DATA();
        ASSERT_TRUE(load(&m_rover, &m_base, &m_nav));
        ASSERT_EQ(m_rover.epochs.size(), 120u);
    }
    void TearDown() override
    {
        // A test that stopped before registering has nothing to take back.
        (void)POS_CTL_UnregisterPosRequest(&m_request);
        BSS::TIM::GpsC::c_llSysTimeOffset = 0;
    }

    // Both recordings in arrival order: each reference epoch 0.3 s after its
    // time, then the rover epoch of that time 0.35 s after it. The base's
    // known position is given once the reference is in use; `beforeRover`
    // sees the index of each rover epoch.
    void runBaseline(PccTest::CalcObjects& objects, POS::ORB::OrbitTableC& table,
                     const std::function<void(size_t)>& beforeRover)
    {
        POS::CTL::SlotStateT roverSlots, baseSlots;
        POS::CTL::initSlotState(&roverSlots);
        POS::CTL::initSlotState(&baseSlots);
        int16_t health[32];
        std::fill(std::begin(health), std::end(health), int16_t{-1});
        bool basePositionSet = false;
        size_t b = 0;
        for (size_t k = 0; k < m_rover.epochs.size(); ++k) {
            const POS_OBSERVATION& r = m_rover.epochs[k];
            refreshOrbits(m_nav, r.time, &table, health);
            while (b < m_base.epochs.size() && m_base.epochs[b].time.getTotalMs() <= r.time.getTotalMs()) {
                const POS_OBSERVATION& o = m_base.epochs[b++];
                BSS::TIM::GpsC::fromTotalMs(o.time.getTotalMs() + 300).makeToCurrentTime();
                objects.calc->obsSync().noteReferenceArrival(o.status2);
                POS::CTL::StationObsT station;
                POS::CTL::ObsFrameT frame;
                ASSERT_EQ(POS::CTL::observationToStation(&baseSlots, o, true, &station, &frame), RC_OK);
                // Reference epochs without a rover epoch to pair with are refused.
                (void)objects.calc->processEpoch(2, station, frame);
                if (!basePositionSet) {
                    ASSERT_EQ(objects.cfg->referenceId(), 759u);
                    POS_COORDS xyz{{kBase[0], kBase[1], kBase[2]}}, geo{};
                    POS_CTL_Cart2Geo(xyz, &geo);
                    objects.cfg->setReferencePosition(759, geo);
                    basePositionSet = true;
                }
            }
            if (beforeRover) {
                beforeRover(k);
            }
            BSS::TIM::GpsC::fromTotalMs(r.time.getTotalMs() + 350).makeToCurrentTime();
            POS::CTL::StationObsT station;
            POS::CTL::ObsFrameT frame;
            ASSERT_EQ(POS::CTL::observationToStation(&roverSlots, r, false, &station, &frame), RC_OK);
            // Epochs before the first fix are refused; the positions are checked below.
            (void)objects.calc->processEpoch(1, station, frame);
        }
    }

    // Real-time input from the reference with RTK off, positions every
    // second to the periodic request.
    void startCodeDifferential(PccTest::CalcObjects& objects, POS::ORB::OrbitTableC& table)
    {
        POS_CTL_SetAntennaInfo(POS_ANT_INFO{});
        ASSERT_EQ(POS_REF_SetRealtimeCfg(POS_REF_RTIME_CFG{1, 0}), RC_OK);
        objects.cfg->configureAll();
        objects.calc->setOrbitTable(&table);
        ASSERT_EQ(POS_CTL_RegisterPosRequest(&m_request), RC_OK);
        objects.calc->setPositionRate(1000);
    }

    PosTest::RinexObsFile m_rover, m_base;
    std::vector<POS_SAT_EPHEMERIS> m_nav;
    RealBaselinePeriodicRequest m_request;
};

TEST_F(CalcRealBaselineTest, CodeDifferentialPositionsThroughTheEpochCalculation)
{
    PccTest::CalcObjects objects;
    POS::ORB::OrbitTableC table;
    startCodeDifferential(objects, table);
    ASSERT_FALSE(HasFatalFailure());
    // An event mark between two epochs, registered as the calculation task
    // registers it: a time tag of the main engine for the own station.
    const double markTime = m_rover.epochs[40].time.getMilliseconds() * 0.001 + 12.5;
    RealBaselineInterpolRequest mark(markTime);
    PccTest::Recorder registered(POS::CTL::getInterpolRequestSubject());
    ASSERT_EQ(POS_CTL_RegisterPosRequest(&mark), RC_OK);
    ASSERT_EQ(registered.events.size(), 1u);
    const auto handle = static_cast<uint16_t>(registered.events[0].first);
    ASSERT_EQ(getMainEngine()->tools.addRequest(1, handle, POS::CTL::getRequestedTime(handle)), 0);

    runBaseline(objects, table, {});
    EXPECT_EQ(objects.calc->lastSolutionKind(), 4);
    // The mark is answered once the epoch after it was computed, between
    // the positions of its neighbouring epochs.
    // An answered mark has left the engine already.
    (void)POS_CTL_UnregisterPosRequest(&mark);
    EXPECT_FALSE(mark.failed);
    ASSERT_NEAR(mark.answeredAt, markTime, 1e-6);
    EXPECT_EQ(mark.point.status & 0x0001, 0x0001);
    POS_COORDS markXyz{};
    POS_CTL_Geo2Cart(mark.point.coords, &markXyz);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(markXyz.c[i], kRefMean[i], 2.0) << i;
    }

    std::vector<Solution> solutions;
    for (const POS_POINT& p : m_request.points) {
        // Kinds 4 and 5 map to the float class, which names its reference.
        EXPECT_EQ(p.solution, 4);
        EXPECT_EQ(p.extra_word, 759u);
        POS_COORDS xyz{};
        POS_CTL_Geo2Cart(p.coords, &xyz);
        solutions.push_back({{xyz.c[0], xyz.c[1], xyz.c[2]}});
    }
    // The first epoch has no reference position yet; every other one is solved.
    EXPECT_GE(solutions.size(), 119u);
    EXPECT_LE(m_request.failed, 1);
    double mean[3], spread[3];
    statistics(solutions, mean, spread);
    for (int i = 0; i < 3; ++i) {
        std::printf("calc: ECEF axis %d mean %.4f (ref %.4f); NEU axis %d spread %.4f (ref %.4f)\n", i, mean[i],
                    kRefMean[i], i, spread[i], kRefSpreadNeu[i]);
        EXPECT_NEAR(mean[i], kRefMean[i], 0.15) << "axis " << i;
        // Both preprocessors smooth the codes with the carriers here, so the
        // spread stays below that of the unsmoothed independent solution.
        EXPECT_LT(spread[i], kRefSpreadNeu[i] + 0.02) << "axis " << i;
        EXPECT_GT(spread[i], 0.05) << "axis " << i;
    }
}

TEST_F(CalcRealBaselineTest, ReferenceStationOutputAtItsRate)
{
    // The rover recording as a reference station of its own: one station,
    // a known antenna position and an output request every 60 s.
    PccTest::CalcObjects objects;
    POS_CTL_SetAntennaInfo(POS_ANT_INFO{});
    ASSERT_EQ(POS_REF_SetRealtimeCfg(POS_REF_RTIME_CFG{0, 0}), RC_OK);
    OutputRequest output;
    ASSERT_EQ(POS_REF_RegisterOutObsRequest(&output), RC_OK);
    objects.cfg->configureAll();
    POS_COORDS xyz{{kStaticRover[0], kStaticRover[1], kStaticRover[2]}}, geo{};
    POS_CTL_Cart2Geo(xyz, &geo);
    objects.cfg->setOutputReferencePosition(geo);
    objects.cfg->setOutputActive(true);
    POS::ORB::OrbitTableC table;
    objects.calc->setOrbitTable(&table);
    ASSERT_EQ(POS_CTL_RegisterPosRequest(&m_request), RC_OK);
    objects.calc->setPositionRate(1000);
    objects.calc->setOutObsRate(0, output.GetOutRate());
    EXPECT_EQ(objects.calc->obsSync().epochRate().getRate(), 1000u);

    POS::CTL::SlotStateT slots;
    POS::CTL::initSlotState(&slots);
    int16_t health[32];
    std::fill(std::begin(health), std::end(health), int16_t{-1});
    for (const POS_OBSERVATION& r : m_rover.epochs) {
        refreshOrbits(m_nav, r.time, &table, health);
        BSS::TIM::GpsC::fromTotalMs(r.time.getTotalMs() + 100).makeToCurrentTime();
        POS::CTL::StationObsT station;
        POS::CTL::ObsFrameT frame;
        ASSERT_EQ(POS::CTL::observationToStation(&slots, r, false, &station, &frame), RC_OK);
        (void)objects.calc->processEpoch(1, station, frame); // the outputs are checked below
    }
    EXPECT_EQ(RC_OK, POS_REF_UnregisterOutObsRequest(&output));
    // Every other 30 s epoch, three reduced copies each: the engine's own
    // geometry, then the current orbits' issues of data.
    ASSERT_EQ(output.times.size(), 60u);
    for (size_t k = 0; k < output.times.size(); ++k) {
        EXPECT_EQ(output.times[k] % 60000, 0u) << k;
        EXPECT_EQ(output.counts[k], 3);
        EXPECT_EQ(output.selectors[k], 1);
    }
    // The single-station code solutions reach the periodic request as well.
    EXPECT_GE(m_request.points.size(), 110u);
    for (const POS_POINT& p : m_request.points) {
        EXPECT_EQ(p.solution, 2);
    }
}

TEST_F(CalcRealBaselineTest, AmbiguityStateChangesGoToThePositionHistory)
{
    PccTest::CalcObjects objects;
    POS_CTL_SetAntennaInfo(POS_ANT_INFO{});
    ASSERT_EQ(POS_REF_SetRealtimeCfg(POS_REF_RTIME_CFG{1, 1}), RC_OK);
    objects.ambCheckActive = true;
    objects.cfg->configureAll();
    objects.cfg->noteRoverFlags(0x00); // phase processing of the check mode
    POS::ORB::OrbitTableC table;
    objects.calc->setOrbitTable(&table);
    POS_CTL_HISTORY before{};
    POS_CTL_GetHistory(&before);
    PccTest::Recorder initState(POS::CTL::getAmbInitSubject());
    // The ambiguity task posts a usable table with two confirmations at the
    // tenth epoch; the table's known-point state says the known point held.
    runBaseline(objects, table, [](size_t k) {
        if (k != 10) {
            return;
        }
        POS::CAL::FixedAmbOutputT posted;
        POS::CAL::resetAmbTable(&posted, false);
        posted.bUsable = 1;
        posted.lTableFlags = 0x2;
        posted.sConfirmations = 2;
        posted.lKnownPointState = 1;
        POS::CAL::SlipRecT slips[2];
        POS::CAL::initSlipRec(&slips[0]);
        POS::CAL::initSlipRec(&slips[1]);
        getMainEngine()->position.postAmbiguities(posted, slips);
    });
    POS_CTL_HISTORY after{};
    POS_CTL_GetHistory(&after);
    std::vector<std::pair<uint8_t, uint16_t>> entries;
    for (int i = (before.last + 1) % 20; i != (after.last + 1) % 20; i = (i + 1) % 20) {
        entries.emplace_back(after.entry[i].code, after.entry[i].value);
    }
    const std::vector<std::pair<uint8_t, uint16_t>> expected = {{2, 0}, {4, 2}, {5, 0}};
    ASSERT_GE(entries.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), entries.begin()));
    // The known point held: the initialisation's result becomes 3, once.
    ASSERT_EQ(initState.events.size(), 1u);
    EXPECT_EQ(initState.events[0].second, 3u);
}

TEST_F(CalcRealBaselineTest, StaticReceiverGetsNoPoorerPositionWhenTheReferenceStops)
{
    // The rover stands still for the whole recording; the reference stops
    // after 30 minutes. Code-differential positions (kind 4) come first;
    // the poorer single-station code solutions that follow are held back
    // while the receiver stands still, and the periodic request is told.
    for (POS_OBSERVATION& r : m_rover.epochs) {
        r.status |= 0x01;
        r.aux_time = m_rover.epochs[0].time;
    }
    m_base.epochs.resize(60);
    PccTest::CalcObjects objects;
    POS::ORB::OrbitTableC table;
    startCodeDifferential(objects, table);
    ASSERT_FALSE(HasFatalFailure());
    runBaseline(objects, table, {});

    ASSERT_GE(m_request.points.size(), 59u);
    for (const POS_POINT& p : m_request.points) {
        EXPECT_EQ(p.solution, 4);
        EXPECT_EQ(p.static_flag, 1);
    }
    EXPECT_EQ(m_request.points.back().static_count, m_request.points.size());
    // Once the link timed out every epoch is computed alone and fails.
    EXPECT_GE(m_request.failed, 55);
    EXPECT_EQ(m_request.failedInStatic, m_request.failed);
    EXPECT_EQ(objects.calc->calcStatus().cCode, 6);
}

} // namespace
