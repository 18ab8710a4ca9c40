// Observation synchronisation: late and missing reference epochs, the link
// watch, and one rover and one reference epoch per full second for the
// ambiguity solver.
#include "Pos/Pos_Pcc/tests/PccTestSupport.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"

#include <gtest/gtest.h>

namespace {

using namespace CPI;
using POS::CTL::ObsFrameT;
using POS::CTL::StationObsT;

constexpr uint32_t kObsSyncRefId = 0x4001;
constexpr int16_t kObsSyncWeek = 1316;
constexpr double kStart = 518400.0;

StationObsT epochAt(double tow, int16_t sats = 6)
{
    StationObsT s{};
    s.week = kObsSyncWeek;
    s.tow = tow;
    s.num_sats = sats;
    s.avail_flg = POS::CTL::SO_AVAIL_REFERENCE;
    return s;
}

class ObsSyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        POS_REF_SetRealtimeCfg(POS_REF_RTIME_CFG{1, 1});
        m_objects.cfg->configureAll();
        m_objects.ambCheckActive = true;
        POS::PCC::calcObjects().storeEpoch = [this](uint8_t stream, const StationObsT& s, const ObsFrameT&) {
            m_fed.emplace_back(stream, s.tow);
        };
        // No preprocessing: these cases are about timing alone.
        POS::PCC::calcObjects().poRovPreProc = nullptr;
        POS::PCC::calcObjects().poRefPreProc = nullptr;
    }
    void TearDown() override { BSS::TIM::GpsC::c_llSysTimeOffset = 0; }

    // The firmware clock at an epoch time plus a delay.
    static void clockAt(double tow, double delay = 0.0)
    {
        BSS::TIM::GpsC(static_cast<unsigned short>(kObsSyncWeek), static_cast<unsigned long>((tow + delay) * 1000.0 + 0.5))
            .makeToCurrentTime();
    }

    long rover(double tow, uint8_t status = 0)
    {
        clockAt(tow, 0.05);
        StationObsT e = epochAt(tow);
        ObsFrameT f{};
        f.status = status;
        return sync().synchroniseRover(false, &e, &f, m_stations, m_frames, &m_count);
    }

    long reference(double tow, double delay, uint8_t status2 = 0, int16_t sats = 6)
    {
        clockAt(tow, delay);
        sync().noteReferenceArrival(status2);
        StationObsT e = epochAt(tow, sats);
        ObsFrameT f{};
        f.station_id = kObsSyncRefId;
        f.status2 = status2;
        return sync().synchroniseReference(&e, &f, m_stations, m_frames, &m_count);
    }

    POS_PCC_CObsSync& sync() { return m_objects.calc->obsSync(); }

    PccTest::CalcObjects m_objects;
    std::vector<std::pair<uint8_t, double>> m_fed;
    StationObsT m_stations[5]{};
    ObsFrameT m_frames[2]{};
    uint8_t m_count = 0;
};

TEST_F(ObsSyncTest, LateReferenceIsComputedWithTheBufferedRoverEpoch)
{
    EXPECT_EQ(rover(kStart), RC_OK); // no reference yet: computed alone
    EXPECT_EQ(m_stations[0].num_sats, 0);
    EXPECT_EQ(reference(kStart, 0.8), RC_NA); // that rover epoch was computed already
    EXPECT_EQ(m_objects.cfg->referenceId(), kObsSyncRefId);
    for (int k = 1; k <= 3; ++k) {
        const double t = kStart + k;
        EXPECT_EQ(rover(t), RC_NA) << k; // waits for its reference
        m_stations[1] = StationObsT{};
        ASSERT_EQ(reference(t, 0.8), RC_OK) << k;
        EXPECT_EQ(m_count, 2);
        EXPECT_EQ(m_stations[0].tow, t);
        EXPECT_EQ(m_stations[1].tow, t);
        EXPECT_EQ(m_stations[1].num_sats, 6);
    }
    EXPECT_GT(sync().refLatency(), 700);
    EXPECT_EQ(sync().refInterval(), 1000u);
}

TEST_F(ObsSyncTest, RoverEpochOfTheLastReferenceTimeUsesThatReference)
{
    EXPECT_EQ(reference(kStart, 0.0, 0x08), RC_NA); // nothing buffered
    EXPECT_EQ(reference(kStart + 1, 0.0), RC_NA);
    // The reference is already there when the rover epoch comes.
    ASSERT_EQ(rover(kStart + 1), RC_OK);
    EXPECT_EQ(m_stations[0].tow, kStart + 1);
    // A later rover epoch without its reference: the held (older) one.
    ASSERT_EQ(reference(kStart + 2, 0.0, 0, 3), POS_RC_PCC_OBS_INVALID); // 3 satellites refused
    clockAt(kStart + 8);
    ASSERT_EQ(rover(kStart + 8), RC_OK); // the link timed out: computed now
    EXPECT_EQ(m_stations[0].tow, kStart);
    EXPECT_EQ(m_stations[1].tow, kStart + 8);
}

TEST_F(ObsSyncTest, MissingReferenceGivesAZeroedReferenceRecordOnceTimedOut)
{
    EXPECT_EQ(rover(kStart), RC_OK);
    EXPECT_EQ(reference(kStart, 0.1), RC_NA);
    // The rover keeps waiting while the reference may still come ...
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(rover(kStart + k), RC_NA) << k;
    }
    // ... and goes on without it once the link timed out (5 s).
    ASSERT_EQ(rover(kStart + 6), RC_OK);
    EXPECT_EQ(m_stations[0].num_sats, 0);
    EXPECT_EQ(m_stations[1].tow, kStart + 6);
}

TEST_F(ObsSyncTest, LinkLostOnceAndBackOnce)
{
    PccTest::Recorder link(POS::CTL::getRefLinkSubject());
    for (int k = 0; k < 4; ++k) {
        reference(kStart + k, 0.05);
        rover(kStart + k);
    }
    ASSERT_EQ(link.events.size(), 1u);
    EXPECT_EQ(link.events[0].first, POS::CTL::EV_REF_LINK_UP); // first reference
    for (int k = 4; k < 11; ++k) {
        rover(kStart + k); // no reference for 7 s
    }
    ASSERT_EQ(link.events.size(), 2u);
    EXPECT_EQ(link.events[1].first, POS::CTL::EV_REF_LINK_DOWN);
    EXPECT_TRUE(sync().isRefTimedOut());
    reference(kStart + 11, 0.05);
    rover(kStart + 11);
    rover(kStart + 12);
    ASSERT_EQ(link.events.size(), 3u);
    EXPECT_EQ(link.events[2].first, POS::CTL::EV_REF_LINK_UP);
}

TEST_F(ObsSyncTest, LongReferenceIntervalStretchesTheTimeOut)
{
    PccTest::Recorder link(POS::CTL::getRefLinkSubject());
    reference(kStart, 0.0);
    reference(kStart + 10, 0.0);
    EXPECT_EQ(sync().refInterval(), 10000u);
    rover(kStart + 10);
    // 2.2 x 10 s: still up after 21 s, down after 23 s.
    rover(kStart + 31);
    EXPECT_FALSE(sync().isRefTimedOut());
    rover(kStart + 33);
    EXPECT_TRUE(sync().isRefTimedOut());
    ASSERT_FALSE(link.events.empty());
    EXPECT_EQ(link.events.back().first, POS::CTL::EV_REF_LINK_DOWN);
}

TEST_F(ObsSyncTest, SolverGetsOneRoverAndOneReferenceEpochPerFullSecond)
{
    sync().epochRate().setRate(200);
    for (int k = 0; k < 15; ++k) {
        const double t = kStart + 0.2 * k;
        rover(t);
        if (k % 5 == 0) {
            reference(t, 0.05);
        }
    }
    // A rover epoch of the measurement engine's other code set is not fed.
    rover(kStart + 3.0, 0x20);
    std::vector<std::pair<uint8_t, double>> expected;
    for (int s = 0; s < 3; ++s) {
        expected.emplace_back(1, kStart + s);
        expected.emplace_back(2, kStart + s);
    }
    EXPECT_EQ(m_fed, expected);

    // Without the ambiguity check nothing is fed.
    m_objects.ambCheckActive = false;
    m_fed.clear();
    rover(kStart + 4.0);
    reference(kStart + 4.0, 0.05);
    EXPECT_TRUE(m_fed.empty());
}

TEST_F(ObsSyncTest, RoverEpochWithoutMeasurementsIsInvalid)
{
    StationObsT e = epochAt(kStart);
    e.num_sats = 0;
    ObsFrameT f{};
    EXPECT_EQ(sync().synchroniseRover(false, &e, &f, m_stations, m_frames, &m_count), POS_RC_PCC_OBS_INVALID);
}

TEST_F(ObsSyncTest, UsageModeDecidesWhetherAHeldReferenceServesAtOnce)
{
    // A reference with range-acceleration terms is held; the next rover
    // epoch comes before its own reference.
    struct Case {
        uint8_t usage;
        uint8_t roverStatus; // bit 0: static
        long expected;       // RC_NA: waits for its reference
    } cases[] = {{2, 0x01, RC_OK}, {0, 0x00, RC_OK}, {0, 0x01, RC_NA}, {1, 0x00, RC_NA}};
    double t = kStart;
    for (const Case& c : cases) {
        sync().setRefUsage(c.usage);
        reference(t, 0.1, 0x08);
        EXPECT_EQ(rover(t + 1, c.roverStatus), c.expected) << int(c.usage) << "/" << int(c.roverStatus);
        if (c.expected == RC_OK) {
            EXPECT_EQ(m_stations[0].tow, t); // the held reference
        }
        t += 10;
    }
}

} // namespace
