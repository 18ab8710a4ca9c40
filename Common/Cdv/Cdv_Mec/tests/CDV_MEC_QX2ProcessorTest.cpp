// The observation epochs the measurement-engine messages become: the lock
// time each signal carries from one epoch to the next, and the C/N0.
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngTypes.h"
#include "Cdv/Cdv_Mec/CDV_MEC_QX2Processor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace CDV::MEC;
using CIO::QX2::Msg0DChanT;
using CIO::QX2::Msg0DHdrT;

namespace {

constexpr uint16_t WEEK = 1300;
// Four days into the week, in milliseconds. The largest offset used below, 3,876,750 ms, still
// ends short of the 604,800,000 ms of a full week, so WEEK can stay fixed.
constexpr uint32_t START_MS = 345600000;
constexpr uint32_t MEASURED = 1u << 7 | 1u << 25;
constexpr uint32_t CONTINUOUS = 1u << 10;
constexpr uint32_t L1 = 1u << 5;
constexpr uint32_t L2 = 2u << 5;

// Zero-initialises the message, then sets the fields the tests need. The band and continuity bits
// are ORed into the status word, so a slip is simulated just by passing continuous as false.
Msg0DChanT channel(uint8_t prn, uint32_t band, bool continuous, float cn0 = 45.0f)
{
    Msg0DChanT c{};
    c.ulStatus = band | MEASURED | (continuous ? CONTINUOUS : 0);
    c.uiPrn = prn;
    c.fCn0 = cn0;
    c.uiQuality = 0x53;
    c.ulRangeWhole = 110000000;
    c.lDoppler = CIO::QX2::MSG0D_NO_DOPPLER;
    return c;
}

// Each test gets a fresh processor with no lock history. Within a test, successive build calls
// share it, which is what lets lock time run from one epoch to the next.
class QX2ProcessorTest : public ::testing::Test {
protected:
    // The epoch that `channels` become at `ms` after the start.
    POS_OBSERVATION build(uint32_t ms, const std::vector<Msg0DChanT>& channels)
    {
        Msg0DHdrT header{};
        header.ulMsOfWeek = START_MS + ms;
        header.unWeek = WEEK;
        header.uiEpochInfo = 100;
        POS_OBSERVATION epoch{};
        WAASQualityT waas[2];
        unsigned char waasCount = 0;
        // A non-fatal check: on failure the test goes on and the epoch is still returned.
        EXPECT_TRUE(m_processor.buildObservation(header, channels.data(), static_cast<unsigned>(channels.size()),
                                                 epoch, waas, waasCount));
        return epoch;
    }

    MeQX2ProcessorC m_processor{nullptr};
};

} // namespace

TEST_F(QX2ProcessorTest, LockTimeRunsWhileTheSignalStaysLockedAndRestartsOtherwise)
{
    // One satellite on L1 and L2, epoch by epoch; the L1 lock is what each
    // step is about, L2 stays locked throughout unless the step drops it.
    struct StepT {
        const char* what;
        uint32_t ms;
        bool l1;           // L1 measured at this epoch
        bool l1Continuous; // the engine's continuity bit on L1
        bool l2;
        // One unit is 50 ms, so 1000 ms of lock reads 20.
        uint16_t l1Lock; // expected, 1/20 s
        uint16_t l2Lock;
    };
    // The rows share one processor, so their order matters and each expectation builds on the rows
    // before. L1 returns at 5500 and restarts from 0 despite its continuity bit, so at 16500 it
    // reads (16500 - 5500) / 50 = 220, while L2, held since 0, reads 330.
    const StepT steps[] = {
        {"first epoch: no lock behind it", 0, true, true, true, 0, 0},
        {"one second on", 1000, true, true, true, 20, 20},
        {"half a second more", 1500, true, true, true, 30, 30},
        {"a slip on L1 only", 2500, true, false, true, 0, 50},
        {"locked again", 3500, true, true, true, 20, 70},
        {"L1 missing", 4500, false, true, true, 0, 90},
        {"back, continuity claimed all the same", 5500, true, true, true, 0, 110},
        {"runs on from its return", 6500, true, true, true, 20, 130},
        {"a gap without any epoch keeps the lock", 16500, true, true, true, 220, 330},
        {"the satellite gone", 17500, false, true, false, 0, 0},
        {"and back on both", 18500, true, true, true, 0, 0},
    };
    for (const StepT& s : steps) {
        SCOPED_TRACE(s.what);
        std::vector<Msg0DChanT> in;
        if (s.l1) {
            in.push_back(channel(7, L1, s.l1Continuous));
        }
        if (s.l2) {
            in.push_back(channel(7, L2, true));
        }
        in.push_back(channel(9, L1, true)); // a steady neighbour keeps the epochs coming
        const POS_OBSERVATION o = build(s.ms, in);
        for (const POS_OBS_CHANNEL& c : o.chan) {
            if (c.uiPrn == 7) {
                EXPECT_EQ(c.cont, POS_ChannelSignal(c) == POS_SIG_L2 ? s.l2Lock : s.l1Lock);
            } else if (c.uiPrn == 9) {
                // Satellite 9 is never interrupted, so its lock counts from the first epoch
                // whatever happens to satellite 7.
                EXPECT_EQ(c.cont, s.ms / 50);
            }
        }
    }
}

TEST_F(QX2ProcessorTest, LockTimeSaturatesAfterAnHourAndAQuarter)
{
    build(0, {channel(3, L1, true)});
    // The largest 16-bit count, in milliseconds: 3,276,750. One second later the raw count is
    // 65555, which must be held at 65535; a wrapping counter would show 19.
    const uint32_t limitMs = 65535u * 50;
    for (const uint32_t ms : {limitMs - 1000, limitMs, limitMs + 1000, limitMs + 600000}) {
        SCOPED_TRACE(ms);
        const POS_OBSERVATION o = build(ms, {channel(3, L1, true)});
        EXPECT_EQ(o.chan[0].cont, std::min<uint32_t>(ms / 50, 65535u));
    }
}

TEST_F(QX2ProcessorTest, CarrierToNoiseGoesInQuarterDecibelsRoundedAndBounded)
{
    // Expected values are C/N0 times four, rounded, then held within 0 to 255: 45.1 gives 180.4
    // and so 180, 45.13 gives 180.52 and so 181, and 70 gives 280 and so 255. NaN must come out as
    // 0.
    const struct {
        float cn0;
        uint8_t sn;
    } cases[] = {
        {45.25f, 181}, {45.1f, 180}, {45.13f, 181}, {0.0f, 0},    {-3.0f, 0},
        {63.75f, 255}, {70.0f, 255}, {1e30f, 255},  {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cn0);
        const POS_OBSERVATION o = build(0, {channel(5, L1, true, c.cn0)});
        EXPECT_EQ(o.chan[0].sn, c.sn);
        // The flag is expected for every case, including those where the value is 0.
        EXPECT_EQ(o.chan[0].unAvFlags & 0x10, 0x10) << "the C/N0 is there";
    }
}
