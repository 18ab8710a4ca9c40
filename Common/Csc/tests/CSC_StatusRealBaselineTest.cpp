// The status controller on the real 3.3 km baseline: rover 3040 and base
// 0759 fed through the position engine's flat interface at their recorded
// rate, the controller's subjects traced and compared with what the
// recording must give.
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Uti/BSS_UTI_RateList.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_LedI.h"
#include "Csc/CSC_RateController.h"
#include "Pos/Pos_Ctl/tests/EngineHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace CPI;

struct TraceEntryT {
    size_t epoch;
    std::string subject;
    unsigned long event;
    unsigned long param;
    bool operator==(const TraceEntryT&) const = default;
};

[[maybe_unused]] std::ostream& operator<<(std::ostream& os, const TraceEntryT& e)
{
 return os << "{" << e.epoch << ", " << e.subject << ", " << e.event << ", 0x" << std::hex << e.param << std::dec << "}";
}

// Records the notifications of several subjects in one trace.
class TraceC {
public:
    class ObserverT : public BSS::TSK::ObserverC {
    public:
        ObserverT(TraceC& trace, const char* name) : m_trace(trace), m_name(name) {}
        void update(unsigned short event, unsigned long param) override { m_trace.add(m_name, event, param); }

    private:
        TraceC& m_trace;
        const char* m_name;
    };

    void add(const char* subject, unsigned long event, unsigned long param)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(TraceEntryT{m_epoch, subject, event, param});
    }
    void setEpoch(size_t epoch)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_epoch = epoch;
    }
    // In epoch order; within an epoch each subject's notifications in the
    // order they came (different subjects are told on different tasks).
    std::vector<TraceEntryT> entries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<TraceEntryT> sorted = m_entries;
        std::stable_sort(sorted.begin(), sorted.end(), [](const TraceEntryT& a, const TraceEntryT& b) {
            return a.epoch != b.epoch ? a.epoch < b.epoch : a.subject < b.subject;
        });
        return sorted;
    }

private:
    std::mutex m_mutex;
    size_t m_epoch = 0;
    std::vector<TraceEntryT> m_entries;
};

// Reads the status back from inside a notification, as a screen does; it
// would wait for ever if the status lock were held across the notification
// on another thread.
class CallbackObserverC : public BSS::TSK::ObserverC {
public:
    explicit CallbackObserverC(CSC::CommonStatusControllerC& status) : m_status(status) {}
    void update(unsigned short event, unsigned long) override
    {
        POS::PositionC position;
        if (m_status.getPosition(event, &position, nullptr) == RC_OK) {
            ++read;
        }
    }
    int read = 0;

private:
    CSC::CommonStatusControllerC& m_status;
};

class LedRecorderC : public CSC::LedIC {
public:
    void setPositionLED(signed char state, signed char, signed char) override { lastState = state; }
    void setMemoryLED(bool, unsigned long, unsigned long) override {}
    signed char lastState = -1;
};

constexpr unsigned long FIXED_PARAM = 35u * 65536u + 4u;
constexpr unsigned long FLOAT_PARAM = 35u * 65536u + 2u;

struct StatusRealBaselineTaskManagerT {
    StatusRealBaselineTaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};

class StatusRealBaselineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_feed = std::make_unique<PosTest::BaselineFeedC>();
        REAL_BASELINE_REQUIRE_DATA();
        ASSERT_TRUE(m_feed->load());
        ASSERT_TRUE(m_feed->configure(true));
        m_task.init(BSS::TSK::StartModeT{});
        m_task.start(BSS::TSK::StartModeT{});
        m_status = std::make_unique<CSC::CommonStatusControllerC>(m_task, &m_led);
        m_status->connect(m_feed->engine.engine);
        m_rates.connect(*m_status);
        m_status->start(BSS::TSK::StartModeT{});
        ASSERT_TRUE(m_barrier.pass(&m_task));
    }
    void TearDown() override
    {
        if (m_status) {
            m_status->stop(BSS::TSK::StopModeT{});
            m_rates.disconnect(*m_status);
            m_status->disconnect(m_feed->engine.engine);
        }
        m_task.stop(BSS::TSK::StopModeT{});
        m_task.waitForStop(BSS::TSK::CommandTaskC::STOP_ON_DESTRUCTION_MS);
        m_status.reset();
        m_feed.reset();
    }

    // Epoch k through the engine, then the status task's work of it.
    void feed(size_t k, uint8_t roverStatus)
    {
        m_feed->rover[k].status = roverStatus;
        ASSERT_TRUE(m_feed->feed(k)) << "epoch " << k;
        ASSERT_TRUE(m_barrier.pass(&m_task));
    }

    StatusRealBaselineTaskManagerT m_manager;
    std::unique_ptr<PosTest::BaselineFeedC> m_feed;
    BSS::TSK::CommandTaskC m_task{48, 48};
    LedRecorderC m_led;
    std::unique_ptr<CSC::CommonStatusControllerC> m_status;
    CSC::RateControllerC m_rates;
    PosTest::BarrierC m_barrier;
};

// The measurement engine marks a time-synchronised epoch with bit 1.
constexpr uint8_t SYNCHRONISED = 0x02;

TEST_F(StatusRealBaselineTest, SubjectsFollowTheRecordingFromFloatToFixedWithLossOfLockAndRateLadder)
{
    TraceC trace;
    TraceC::ObserverT type(trace, "type"), used(trace, "used"), lol(trace, "lol");
    type.attach(m_status->getPositionTypeSubject());
    lol.attach(m_status->getLoLSubject());
    used.attach(m_status->getNumSatsUsedSubject());
    CallbackObserverC readBack(*m_status);
    readBack.attach(m_status->getPositionSubject());

    BSS::UTI::RateNodeC logging(200);
    std::vector<unsigned long> rateLadder;
    for (size_t k = 0; k < 12; ++k) {
        trace.setEpoch(k);
        // One epoch in which the engine lost its time synchronisation.
        feed(k, k == 6 ? 0 : SYNCHRONISED);
        if (k == 3) {
            m_rates.getPosRateList()->attach(&logging);
            rateLadder.push_back(m_status->getPositionRate());
            logging.setRate(50);
            m_rates.getPosRateList()->update();
            rateLadder.push_back(m_status->getPositionRate());
            m_rates.getPosRateList()->detach(&logging);
            rateLadder.push_back(m_status->getPositionRate());
        }
    }
    EXPECT_EQ(rateLadder, (std::vector<unsigned long>{200, 50, 1000}));

    // Code differential first, float once the base is in, ambiguity checks,
    // fixed at epoch 5; the epoch without synchronisation is a loss of lock
    // and the engine starts over from float.
    const std::vector<TraceEntryT> expected = {
        {0, "type", 3, 40 * 65536 + 2},
        {0, "used", 8 + 8 * 256, 0},
        {2, "type", 3, FLOAT_PARAM},
        {2, "type", 0x103, FLOAT_PARAM},
        {2, "used", 7 + 7 * 256, 0},
        {4, "type", 0x103, FLOAT_PARAM},
        {5, "type", 3, FIXED_PARAM},
        {6, "lol", 0, 0},
        {6, "type", 0x103, FIXED_PARAM},
        {7, "type", 3, FLOAT_PARAM},
        {8, "type", 0x103, FLOAT_PARAM},
        {10, "type", 0x103, FLOAT_PARAM},
        {11, "type", 3, FIXED_PARAM},
    };
    EXPECT_EQ(trace.entries(), expected);
    EXPECT_GT(readBack.read, 0);
    EXPECT_EQ(m_led.lastState, 3);
}

// A correction input whose reference reported a logging rate of one
// second, counting how often it is asked.
class LoggingReferenceInputC : public CDV::REL::RTCM3InControllerC {
public:
    long getRtmeInReferenceLoggingRate(unsigned long* rateMs) override
    {
        ++asked;
        *rateMs = 1000;
        return RC_OK;
    }
    int asked = 0;
};

TEST_F(StatusRealBaselineTest, ReferenceLoggingRateIsAskedOnlyWithAPhaseSolution)
{
    LoggingReferenceInputC input;
    ASSERT_EQ(m_status->attachRtmeInController(&input), RC_OK);
    unsigned long rate = 0;
    EXPECT_EQ(m_status->getRtmeInReferenceLoggingRate(&rate), RC_NA) << "no position yet";
    feed(0, SYNCHRONISED); // code differential, class 40
    EXPECT_EQ(m_status->getRtmeInReferenceLoggingRate(&rate), RC_NA);
    EXPECT_EQ(input.asked, 0);
    feed(1, SYNCHRONISED);
    feed(2, SYNCHRONISED); // float, class 35
    ASSERT_EQ(m_status->getRtmeInReferenceLoggingRate(&rate), RC_OK);
    EXPECT_EQ(rate, 1000u);
    EXPECT_EQ(input.asked, 1);
    EXPECT_EQ(m_status->detachRtmeInController(&input), RC_OK);
}

} // namespace
