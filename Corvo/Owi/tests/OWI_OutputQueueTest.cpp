// Output times of periodic messages, the output queue's order, the rate
// nodes of position and observation outputs, and a port's output timer
// sending every due message on its interval's boundaries in message-id
// order.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Lock.h"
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

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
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
        std::lock_guard lock(*m_logMutex);
        m_log->push_back({getMsgId(), getNextOutputWeek(), getNextOutputMs()});
        return CPI::RC_OK;
    }
    long output() override { return 0; }

private:
    std::vector<SentT>* m_log;
    std::mutex* m_logMutex;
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

TEST_F(OwiOutputQueueTest, TimerSendsDueMessagesOnTheirBoundariesInIdOrder)
{
    m_port.init(BSS::TSK::StartModeT{});
    m_port.start(BSS::TSK::StartModeT{});
    std::vector<SentT> log;
    std::mutex logMutex;
    BSS::TSK::MutexC tableLock;
    OutputTimerC timer(m_port.getPortTask(), tableLock);
    EXPECT_EQ(BSS::TIM::GpsC(OutputTimerC::IDLE_WEEK, 0), timer.getScheduledTime());
    {
        std::vector<std::unique_ptr<OutputQueueProbeMsgC>> messages;
        for (auto [id, rate] : {std::pair{9, 2}, {4, 2}, {6, 1}, {7, 4}}) {
            messages.push_back(std::make_unique<OutputQueueProbeMsgC>(id, rate, m_port, &log, &logMutex));
        }
        {
            BSS::TSK::GuardC guard(tableLock);
            for (auto& message : messages) {
                timer.getQueue().insert(message.get());
            }
            timer.reschedule();
        }
        // Until the one-second output went out twice.
        TestSupport::eventually([&] {
            std::lock_guard lock(logMutex);
            return std::count_if(log.begin(), log.end(), [](const SentT& sent) { return sent.id == 7; }) >= 2;
        });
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
    m_port.waitForStop(3000);
    m_port.cleanup(BSS::TSK::StopModeT{});

    std::lock_guard lock(logMutex);
    ASSERT_GE(std::count_if(log.begin(), log.end(), [](const SentT& sent) { return sent.id == 7; }), 2);
    const std::pair<unsigned char, uint32_t> intervals[] = {{9, 200}, {4, 200}, {6, 100}, {7, 1000}};
    for (const SentT& sent : log) {
        for (auto [id, interval] : intervals) {
            if (sent.id == id) {
                EXPECT_EQ(0u, sent.ms % interval) << "message " << int(id) << " at " << sent.ms;
            }
        }
    }
    for (size_t i = 1; i < log.size(); ++i) {
        EXPECT_LT(log[i - 1].key(), log[i].key()) << "sent in (time, message id) order";
    }
    // Every 200 ms instant carries both 200 ms messages, 4 before 9, and
    // each whole second all four.
    auto sentAt = [&log](uint32_t ms, unsigned char id) {
        return std::any_of(log.begin(), log.end(), [&](const SentT& sent) { return sent.ms == ms && sent.id == id; });
    };
    for (const SentT& sent : log) {
        if (sent.id == 7) {
            for (unsigned char id : {4, 6, 9}) {
                EXPECT_TRUE(sentAt(sent.ms, id)) << "message " << int(id) << " at second " << sent.ms;
            }
        }
    }
}

} // namespace
} // namespace OWI
