// Output times of periodic messages, the output queue's order, the rate
// nodes of position and observation outputs, and a port's output timer
// sending every due message on its interval's boundaries in message-id
// order, keeping messages due together together when a pass runs long, and
// coming back to a clock set back.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_RateController.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MsgQueue.h"
#include "Owi/OWI_OutputTimer.h"
#include "Owi/OWI_RateController.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/OWI_Types.h"
#include "OwiTestSupport.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <functional>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace OWI {
namespace {

constexpr unsigned short WEEK = 2100;
constexpr uint32_t MS_PER_WEEK = 604800000;

struct SentT {
    unsigned char id;
    uint16_t week;
    uint32_t ms;
    auto key() const { return std::make_tuple(week, ms, id); }
};

// Records the output time it was sent for.
class OutputQueueProbeMsgC : public MsgBaseC {
public:
    OutputQueueProbeMsgC(unsigned char id, unsigned char rate, SubControllerC& port, std::vector<SentT>* log = nullptr,
              std::mutex* logMutex = nullptr)
        : MsgBaseC(true, id, rate, &port, true), m_log(log), m_logMutex(logMutex)
    {
        scheduleNextOutput();
    }
    long request(unsigned short, unsigned long) override
    {
        {
            std::lock_guard lock(*m_logMutex);
            m_log->push_back({getMsgId(), getNextOutputWeek(), getNextOutputMs()});
        }
        if (m_whileSending) {
            std::exchange(m_whileSending, nullptr)();
        }
        return CPI::RC_OK;
    }
    long output() override { return 0; }
    // Run once, in the next request after it was sent.
    void whileSending(std::function<void()> action) { m_whileSending = std::move(action); }

private:
    std::vector<SentT>* m_log;
    std::mutex* m_logMutex;
    std::function<void()> m_whileSending;
};

class OwiOutputQueueTest : public testing::Test {
protected:
    OwiOutputQueueTest() { BSS::TSK::TEST::ensureTaskManager(); }

    SubControllerContainerC m_container;
    TEST::NullWriterC m_writer;
    SubControllerC m_port{m_container, nullptr, m_writer, 1};
};

TEST_F(OwiOutputQueueTest, OutputTimesFollowTheIntervalFromTheWeekStart)
{
    {
        TEST::ClockT clock(WEEK, 12300);
        OutputQueueProbeMsgC second(1, 4, m_port);
        EXPECT_EQ(WEEK, second.getNextOutputWeek());
        EXPECT_EQ(13000u, second.getNextOutputMs());
        second.scheduleNextOutput(); // again at the same instant: one more interval
        EXPECT_EQ(14000u, second.getNextOutputMs());
        OutputQueueProbeMsgC fiveSeconds(2, 8, m_port);
        EXPECT_EQ(15000u, fiveSeconds.getNextOutputMs());
        OutputQueueProbeMsgC fast(3, 150, m_port);
        EXPECT_EQ(12350u, fast.getNextOutputMs());
    }
    {
        TEST::ClockT clock(WEEK, MS_PER_WEEK - 500);
        OutputQueueProbeMsgC second(1, 4, m_port);
        EXPECT_EQ(WEEK + 1, second.getNextOutputWeek());
        EXPECT_EQ(0u, second.getNextOutputMs());
    }
    for (unsigned char rate : {0, 43, 200, 201}) {
        OutputQueueProbeMsgC none(1, rate, m_port);
        EXPECT_EQ(0u, none.getNextOutputMs()) << int(rate);
        EXPECT_EQ(0u, none.getNextOutputWeek()) << int(rate);
    }
}

TEST_F(OwiOutputQueueTest, QueueOrdersByTimeThenMessageId)
{
    TEST::ClockT clock(WEEK, 12300);
    OutputQueueProbeMsgC twoSeconds(1, 5, m_port);   // 14.0 s
    OutputQueueProbeMsgC secondHigh(9, 4, m_port);   // 13.0 s
    OutputQueueProbeMsgC secondLow(3, 4, m_port);    // 13.0 s
    OutputQueueProbeMsgC fast(200, 150, m_port);     // 12.35 s
    OutputQueueProbeMsgC notQueued(0, 4, m_port);
    MsgQueueC queue;
    BSS::TIM::GpsC top;
    EXPECT_FALSE(queue.getTopTime(top));
    EXPECT_EQ(nullptr, queue.pop());
    for (MsgBaseC* message : std::initializer_list<MsgBaseC*>{&twoSeconds, &secondHigh, nullptr, &secondLow, &fast}) {
        queue.insert(message);
    }
    ASSERT_TRUE(queue.getTopTime(top));
    EXPECT_EQ(BSS::TIM::GpsC(WEEK, 12350), top);

    queue.remove(&notQueued); // not there: nothing changes
    queue.remove(&fast);
    std::vector<unsigned char> order;
    while (MsgBaseC* message = queue.pop()) {
        order.push_back(message->getMsgId());
    }
    EXPECT_EQ((std::vector<unsigned char>{3, 9, 1}), order);
}

TEST_F(OwiOutputQueueTest, RateNodesFollowTheRateCode)
{
    CSC::RateControllerC rates;
    BSS::UTI::RateListC& positions = *rates.getPosRateList();
    BSS::UTI::RateListC& observations = *rates.getObsRateList();
    // The controller keeps nodes of its own in the lists.
    const uint32_t ownPositions = positions.getNumOfNodes();
    const uint32_t ownObservations = observations.getNumOfNodes();
    {
        PositionRateControllerC position(2, &rates);
        ObservationRateControllerC observation(0, &rates);
        EXPECT_EQ(ownPositions + 1, positions.getNumOfNodes());
        EXPECT_EQ(200u, position.getInterval());
        EXPECT_TRUE(observation.isAttached()) << "code 0 stays in the list";
        EXPECT_EQ(0xFFFFFFFFUL, observation.getInterval());
        EXPECT_EQ(ownObservations + 1, observations.getNumOfNodes());

        position.setRate(201);
        EXPECT_FALSE(position.isAttached());
        EXPECT_EQ(ownPositions, positions.getNumOfNodes());
        position.setRate(4);
        EXPECT_EQ(1000u, position.getInterval());
        EXPECT_EQ(ownPositions + 1, positions.getNumOfNodes());
        observation.setRate(200);
        EXPECT_EQ(ownObservations, observations.getNumOfNodes());

        PositionRateControllerC withoutController(4, nullptr);
        EXPECT_FALSE(withoutController.isAttached());
    }
    EXPECT_EQ(ownPositions, positions.getNumOfNodes()) << "destroyed nodes leave the list";
}

// The clock set back by a year (the receiver takes the satellites' time):
// the queued message falls due again on its interval after the new time,
// and the timer is armed for it, not for the old time a year ahead.
TEST_F(OwiOutputQueueTest, AClockSetBackBringsTheTimerBackToTheNewTime)
{
    TEST::ClockT clock(WEEK, 270000);
    m_port.init(BSS::TSK::StartModeT{});
    m_port.start(BSS::TSK::StartModeT{});
    std::vector<SentT> log;
    std::mutex logMutex;
    BSS::TSK::MutexC tableLock;
    OutputTimerC timer(m_port.getPortTask(), tableLock);
    auto scheduled = [&] {
        BSS::TSK::GuardC guard(tableLock);
        return timer.getScheduledTime();
    };
    {
        // Five minutes: the new time's boundary is far from any late pass.
        OutputQueueProbeMsgC fiveMinutes(7, 19, m_port, &log, &logMutex);
        {
            BSS::TSK::GuardC guard(tableLock);
            timer.getQueue().insert(&fiveMinutes);
            timer.reschedule();
        }
        EXPECT_EQ(BSS::TIM::GpsC(WEEK, 300000), scheduled());
        constexpr unsigned short YEAR_BEFORE = WEEK - 52;
        (void)BSS::TIM::GpsC(YEAR_BEFORE, 10000).makeToCurrentTime();
        const BSS::TIM::GpsC expected(YEAR_BEFORE, 300000);
        EXPECT_TRUE(TestSupport::eventually([&] { return scheduled() == expected; }))
            << "armed for week " << scheduled().getWeek() << ", " << scheduled().getMilliseconds() << " ms";
        {
            BSS::TSK::GuardC guard(tableLock);
            timer.getQueue().remove(&fiveMinutes);
            timer.reschedule();
        }
    }
    m_port.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(m_port.waitForStop(TestSupport::HANG_BOUND_MS));
    m_port.cleanup(BSS::TSK::StopModeT{});
}

TEST_F(OwiOutputQueueTest, TimerSendsDueMessagesOnTheirBoundariesInIdOrder)
{
    // The test steps the firmware clock onto each output time the timer is
    // armed for. The intervals are long: the timer fires by itself only half
    // a minute after a step, and a pass that runs late by less than that
    // still finds the clock inside the step's interval.
    TEST::ClockT clock(WEEK, 270000);
    m_port.init(BSS::TSK::StartModeT{});
    m_port.start(BSS::TSK::StartModeT{});
    std::vector<SentT> log;
    std::mutex logMutex;
    BSS::TSK::MutexC tableLock;
    OutputTimerC timer(m_port.getPortTask(), tableLock);
    EXPECT_EQ(BSS::TIM::GpsC(OutputTimerC::IDLE_WEEK, 0), timer.getScheduledTime());
    auto scheduled = [&] {
        BSS::TSK::GuardC guard(tableLock);
        return timer.getScheduledTime();
    };
    {
        std::vector<std::unique_ptr<OutputQueueProbeMsgC>> messages;
        // One minute, one minute, half a minute, five minutes.
        for (auto [id, rate] : {std::pair{9, 15}, {4, 15}, {6, 14}, {7, 19}}) {
            messages.push_back(std::make_unique<OutputQueueProbeMsgC>(id, rate, m_port, &log, &logMutex));
        }
        {
            BSS::TSK::GuardC guard(tableLock);
            for (auto& message : messages) {
                timer.getQueue().insert(message.get());
            }
            timer.reschedule();
        }
        // From 300 s to 600 s: eleven half-minute steps.
        for (int step = 0; step < 11; ++step) {
            const BSS::TIM::GpsC due = scheduled();
            if (due != BSS::TIM::GpsC(WEEK, 300000 + 30000 * step)) {
                ADD_FAILURE() << "step " << step << " armed for " << due.getMilliseconds();
                break;
            }
            (void)due.makeToCurrentTime();
            // The pass holds the table lock until it has re-armed the timer.
            if (!TestSupport::eventually([&] { return due < scheduled(); })) {
                ADD_FAILURE() << "no pass at " << due.getMilliseconds();
                break;
            }
        }
        {
            BSS::TSK::GuardC guard(tableLock);
            for (auto& message : messages) {
                timer.getQueue().remove(message.get());
            }
            timer.reschedule();
        }
        EXPECT_EQ(BSS::TIM::GpsC(OutputTimerC::IDLE_WEEK, 0), timer.getScheduledTime());
    }
    m_port.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(m_port.waitForStop(TestSupport::HANG_BOUND_MS));
    m_port.cleanup(BSS::TSK::StopModeT{});

    // Each half minute the half-minute message, each minute both one-minute
    // messages with it and each five minutes all four, lowest id first.
    std::vector<std::tuple<uint16_t, uint32_t, unsigned char>> expected;
    for (uint32_t ms = 300000; ms <= 600000; ms += 30000) {
        for (unsigned char id : {4, 6, 7, 9}) {
            const uint32_t interval = id == 6 ? 30000 : id == 7 ? 300000 : 60000;
            if (ms % interval == 0) {
                expected.emplace_back(WEEK, ms, id);
            }
        }
    }
    std::lock_guard lock(logMutex);
    std::vector<std::tuple<uint16_t, uint32_t, unsigned char>> sent;
    for (const SentT& entry : log) {
        sent.push_back(entry.key());
    }
    EXPECT_EQ(expected, sent);
}

TEST_F(OwiOutputQueueTest, MessagesDueTogetherStayTogetherWhenAPassRunsPastTheNextBoundary)
{
    // Two one-minute messages due at 300 s; sending the second takes the
    // clock past the next boundary (a write that waits, a port task kept
    // from running). The first must not go out alone at 360 s.
    TEST::ClockT clock(WEEK, 270000);
    m_port.init(BSS::TSK::StartModeT{});
    m_port.start(BSS::TSK::StartModeT{});
    std::vector<SentT> log;
    std::mutex logMutex;
    BSS::TSK::MutexC tableLock;
    OutputTimerC timer(m_port.getPortTask(), tableLock);
    auto scheduled = [&] {
        BSS::TSK::GuardC guard(tableLock);
        return timer.getScheduledTime();
    };
    OutputQueueProbeMsgC first(1, 15, m_port, &log, &logMutex);
    OutputQueueProbeMsgC second(131, 15, m_port, &log, &logMutex);
    second.whileSending([] { (void)BSS::TIM::GpsC(WEEK, 360500).makeToCurrentTime(); });
    {
        BSS::TSK::GuardC guard(tableLock);
        timer.getQueue().insert(&first);
        timer.getQueue().insert(&second);
        timer.reschedule();
    }
    const BSS::TIM::GpsC due = scheduled();
    ASSERT_EQ(BSS::TIM::GpsC(WEEK, 300000), due);
    (void)due.makeToCurrentTime();
    // The pass at 300 s, then at once the one at 360 s, the clock past it;
    // then the timer waits for 420 s.
    EXPECT_TRUE(TestSupport::eventually([&] { return scheduled() == BSS::TIM::GpsC(WEEK, 420000); }))
        << "armed for " << scheduled().getMilliseconds();
    {
        BSS::TSK::GuardC guard(tableLock);
        timer.getQueue().remove(&first);
        timer.getQueue().remove(&second);
        timer.reschedule();
    }
    m_port.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(m_port.waitForStop(TestSupport::HANG_BOUND_MS));
    m_port.cleanup(BSS::TSK::StopModeT{});

    const std::vector<std::tuple<uint16_t, uint32_t, unsigned char>> expected{
        {WEEK, 300000, 1}, {WEEK, 300000, 131}, {WEEK, 360000, 1}, {WEEK, 360000, 131}};
    std::lock_guard lock(logMutex);
    std::vector<std::tuple<uint16_t, uint32_t, unsigned char>> sent;
    for (const SentT& entry : log) {
        sent.push_back(entry.key());
    }
    EXPECT_EQ(expected, sent);
}

} // namespace
} // namespace OWI
