/*
 * Runs a ReaderTaskC between a simulated driver and a consumer and checks what arrives, in which
 * pieces, and what the counters say. driverWrite puts bytes into the task's ring and announces
 * them; the task's thread takes the announcements from its queue and calls the consumer. To fill
 * the queue in a controlled way, a test holds that thread inside its first delivery, writes, and
 * then releases it. Results are collected under a mutex and awaited with a time limit. A consumer
 * is local to its test and is detached before it goes, because the task belongs to the fixture and
 * outlives it.
 */
#include "Bss/Bss_Bio/BSS_BIO_Decoder.h"
#include "Bss/Bss_Hal/BSS_HAL_ActiveReadPort.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Cpi/CPI_ResultCodes.h"
#include "../../Bss_Tsk/tests/TestTaskManager.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <cstring>
#include <vector>

using namespace BSS::HAL;
using namespace BSS::BIO;

namespace {

// The port side: counts opens and closes.
class TestPortC : public ActiveReadPortC {
public:
    std::atomic<int> opens{0};
    std::atomic<int> closes{0};

protected:
    void openR() override { ++opens; }
    void closeR() override { ++closes; }
    void updateReadLimits(short, const unsigned char (*)[32], bool) override {}
};

// Records delivered chunks; can hold the reader's thread in its first call.
class ChunkConsumerC : public ReadConsumerC {
public:
    explicit ChunkConsumerC(const ReadLimitsC& limits) : ReadConsumerC(limits) {}
    void procReadData(const unsigned char* data, unsigned short length) override
    {
        // The exchange clears the flag as it reads it, so one delivery is held and the promise is
        // set once. The wait comes before the mutex is taken; otherwise the test could not look at
        // the chunks meanwhile.
        if (m_holdFirst.exchange(false)) {
            m_held.set_value();
            m_release.get_future().wait();
        }
        std::lock_guard lock(m_mutex);
        m_chunks.emplace_back(reinterpret_cast<const char*>(data), length);
        m_cv.notify_all();
    }
    // Counts bytes rather than chunks, because how the task groups bytes can depend on timing.
    // When the time runs out it returns what has arrived, so the caller's comparison fails instead
    // of the test hanging.
    std::vector<std::string> waitForBytes(size_t total)
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait_for(lock, TestSupport::HANG_BOUND, [&] { return bytes() >= total; });
        return m_chunks;
    }
    // Has to be set before the first byte is written. The test then waits on m_held, does its
    // writes, and sets m_release.
    std::atomic<bool> m_holdFirst{false};
    std::promise<void> m_held;
    std::promise<void> m_release;

private:
    // Call with m_mutex held. The wait's predicate does so, as a condition variable evaluates it
    // under the lock.
    size_t bytes() const
    {
        size_t n = 0;
        for (const auto& c : m_chunks) {
            n += c.size();
        }
        return n;
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_chunks;
};

// Collects complete lines.
class LineDecoderC : public DecoderC {
public:
    LineDecoderC() : DecoderC(256, ReadLimitsC(-1, '\n')) {}
    unsigned short decode(const unsigned char* frame, unsigned short length) override
    {
        // A frame without its newline is answered with 0 and not stored. For a full line the
        // returned length includes the newline, though the stored text does not.
        if (frame[length - 1] != '\n') {
            return 0;
        }
        std::lock_guard lock(m_mutex);
        m_lines.emplace_back(reinterpret_cast<const char*>(frame), length - 1);
        m_cv.notify_all();
        return length;
    }
    std::vector<std::string> waitForLines(size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait_for(lock, TestSupport::HANG_BOUND, [&] { return m_lines.size() >= count; });
        return m_lines;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<std::string> m_lines;
};

// The driver side: stores bytes into the ring and announces them.
long driverWrite(ReaderTaskC& task, const std::string& bytes)
{
    size_t done = 0;
    long rc = CPI::RC_OK;
    while (done < bytes.size()) {
        unsigned char* region = nullptr;
        // Carries the wanted length in and the granted length out. The grant can be smaller, so
        // the loop goes on with the remainder.
        unsigned long length = bytes.size() - done;
        // With no room in the ring this spins until the reader frees some. A test that holds the
        // reader must therefore write less than the ring takes.
        if (task.getNextRxBuffer(&region, &length) != CPI::RC_OK) {
            std::this_thread::yield();
            continue;
        }
        std::memcpy(region, bytes.data() + done, length);
        done += length;
        // The result of the last announcement is the one returned. The short texts whose result
        // the tests check are expected to go out as a single region.
        rc = task.announceData(static_cast<unsigned short>(length));
    }
    return rc;
}

class ReaderTaskTest : public testing::Test {
protected:
    void SetUp() override { BSS::TSK::TEST::ensureTaskManager(); }
    void TearDown() override
    {
        // The thread has to be finished before the members are destroyed, as it uses both the task
        // and the port.
        task.stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    }
    // Before the members below: tasks need the manager.
    bool m_managerReady = (BSS::TSK::TEST::ensureTaskManager(), true);
    // Declared before the task, which gets its address. Members are destroyed in reverse order, so
    // the port outlasts the task.
    TestPortC port;
    ReaderTaskC task{1, &port};
};

} // namespace

TEST_F(ReaderTaskTest, RingHoldsOneByteLessThanItsSize)
{
    unsigned char* region = nullptr;
    // More than the ring can give, so the grant shows its full capacity: 16383, one less than
    // 16384.
    unsigned long length = 20000;
    ASSERT_EQ(task.getNextRxBuffer(&region, &length), CPI::RC_OK);
    EXPECT_EQ(length, 16383u);
    length = 1;
    // The first call has already claimed the room, although nothing was announced. Only this
    // refusal counts as a full buffer; the shortened grant before it does not.
    EXPECT_EQ(task.getNextRxBuffer(&region, &length), CPI::RC_NOTOK);
    EXPECT_EQ(length, 0u);
    unsigned long bufferFull = 0;
    task.getStatistics(&bufferFull, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(bufferFull, 1u);
}

TEST_F(ReaderTaskTest, FirstConsumerOpensThePortAndLastClosesIt)
{
    task.start(BSS::TSK::StartModeT{});
    ChunkConsumerC consumer{ReadLimitsC()};
    task.attach(&consumer);
    // Checked without waiting: the port is open by the time attach returns, and closed by the time
    // detach does.
    EXPECT_EQ(port.opens, 1);
    task.detach(&consumer);
    EXPECT_EQ(port.closes, 1);
}

TEST_F(ReaderTaskTest, RandomChunksDeliverTriggerDelimitedMessagesIntact)
{
    LineDecoderC decoder;
    // Attached through the port here, not through the task as in the other tests.
    port.attach(&decoder);
    task.start(BSS::TSK::StartModeT{});

    // A fixed seed gives the same lines and the same cuts in every run, so a failure can be
    // repeated.
    std::mt19937 rng(7);
    std::vector<std::string> sent;
    std::string stream;
    for (int i = 0; i < 500; ++i) {
        // The longest possible line is 129 bytes: 9 for "$MSG,499,", up to 119 letters and the
        // newline.
        std::string line = "$MSG," + std::to_string(i) + "," + std::string(rng() % 120, static_cast<char>('a' + i % 26));
        sent.push_back(line);
        stream += line + "\n";
    }
    // Pieces of 1 to 700 bytes cut lines in the middle and also carry several at once, so the
    // decoder has to get its frames from the trigger, not from the writes.
    for (size_t pos = 0; pos < stream.size();) {
        const size_t chunk = std::min<size_t>(1 + rng() % 700, stream.size() - pos);
        driverWrite(task, stream.substr(pos, chunk));
        pos += chunk;
    }
    EXPECT_EQ(decoder.waitForLines(sent.size()), sent);
    port.detach(&decoder);
}

TEST_F(ReaderTaskTest, OverflowedBytesGoOutTogetherInTriggerChunks)
{
    ChunkConsumerC consumer{ReadLimitsC(-1, 0x0D)};
    task.attach(&consumer);
    task.start(BSS::TSK::StartModeT{});
    consumer.m_holdFirst = true;
    driverWrite(task, "X"); // the reader's thread is held in this delivery
    // Once this returns, "X" has left the queue, so the announcements that follow meet an empty
    // one.
    consumer.m_held.get_future().wait();

    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(driverWrite(task, "q"), CPI::RC_OK);
    }
    // The -1 reports a full queue, not a loss: the bytes stay in the ring and are delivered after
    // the release.
    EXPECT_EQ(driverWrite(task, std::string("abc\rdefghi", 10)), -1); // queue full: pending
    unsigned long queueFull = 0;
    task.getStatistics(nullptr, &queueFull, nullptr, nullptr, nullptr);
    EXPECT_EQ(queueFull, 1u);
    consumer.m_release.set_value();

    const auto chunks = consumer.waitForBytes(1 + 16 + 10);
    // How the sixteen single bytes are grouped is left open, so only the last two chunks are
    // compared. The ten pending bytes are cut after the trigger 0x0D into "abc\r" and "defghi".
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks[chunks.size() - 2], "abc\r");
    EXPECT_EQ(chunks.back(), "defghi");
    task.detach(&consumer); // consumers leave before they are destroyed
}

TEST_F(ReaderTaskTest, DiscardDropsQueuedMessagesAndCountsThem)
{
    ChunkConsumerC consumer{ReadLimitsC()};
    task.attach(&consumer);
    task.start(BSS::TSK::StartModeT{});
    consumer.m_holdFirst = true;
    driverWrite(task, "X");
    consumer.m_held.get_future().wait();
    for (const char* part : {"abc", "de", "fghi"}) {
        driverWrite(task, part);
    }
    // Called while the reader is held, so none of the three parts has been delivered yet. "X" is
    // already with the consumer and is not dropped: 3 + 2 + 4 gives the 9 counted below.
    task.discardRd();
    consumer.m_release.set_value();
    driverWrite(task, "after");
    const auto chunks = consumer.waitForBytes(1 + 5);
    EXPECT_EQ(chunks, (std::vector<std::string>{"X", "after"}));
    unsigned long discarded = 0;
    task.getStatistics(nullptr, nullptr, nullptr, nullptr, &discarded);
    EXPECT_EQ(discarded, 9u);
    task.detach(&consumer);
}

// A discard whose own message finds the queue full still drops every byte
// announced before it, and what comes after it is read from its own place.
TEST_F(ReaderTaskTest, DiscardThatCannotBeQueuedStillDropsWhatCameBefore)
{
    ChunkConsumerC consumer{ReadLimitsC()};
    task.attach(&consumer);
    task.start(BSS::TSK::StartModeT{});
    consumer.m_holdFirst = true;
    driverWrite(task, "X"); // the reader's thread is held in this delivery
    consumer.m_held.get_future().wait();
    for (int i = 0; i < ReaderTaskC::QUEUE_LENGTH; ++i) {
        EXPECT_EQ(driverWrite(task, std::string(1, static_cast<char>('a' + i))), CPI::RC_OK);
    }
    EXPECT_EQ(driverWrite(task, "pend"), -1); // queue full: pending
    task.discardRd(); // with the queue full
    consumer.m_release.set_value();
    // The result is not checked, because it depends on how far the released reader has emptied the
    // queue.
    driverWrite(task, "after");

    std::string delivered;
    // The chunks are joined, since only the order and content of the bytes matter. Should a
    // dropped byte be delivered after all, it would show up in the joined text.
    for (const std::string& chunk : consumer.waitForBytes(1 + 5)) {
        delivered += chunk;
    }
    EXPECT_EQ(delivered, "Xafter");
    unsigned long discarded = 0;
    task.getStatistics(nullptr, nullptr, nullptr, nullptr, &discarded);
    EXPECT_EQ(discarded, ReaderTaskC::QUEUE_LENGTH + 4u) << "the queued bytes and the pending ones";
    task.detach(&consumer);
}

// Bytes announced after a discard while the queue is full stay pending; they
// go out once the queue is worked off, also when nothing else comes after
// them (a request whose answer the other side waits for).
TEST_F(ReaderTaskTest, BytesPendingAfterADiscardStillGoOut)
{
    ChunkConsumerC consumer{ReadLimitsC()};
    task.attach(&consumer);
    task.start(BSS::TSK::StartModeT{});
    consumer.m_holdFirst = true;
    driverWrite(task, "X"); // the reader's thread is held in this delivery
    consumer.m_held.get_future().wait();
    // Nothing is waiting at this point, and the discard must not use up room: all QUEUE_LENGTH
    // announcements after it are still accepted.
    task.discardRd();
    std::string after;
    for (int i = 0; i < ReaderTaskC::QUEUE_LENGTH; ++i) {
        const std::string part(1, static_cast<char>('a' + i));
        EXPECT_EQ(driverWrite(task, part), CPI::RC_OK);
        after += part;
    }
    EXPECT_EQ(driverWrite(task, "last\r\n"), -1); // queue full: pending
    after += "last\r\n";
    // No write follows the release, so the pending bytes have to go out by the reader's own doing.
    consumer.m_release.set_value();

    std::string delivered;
    for (const std::string& chunk : consumer.waitForBytes(1 + after.size())) {
        delivered += chunk;
    }
    EXPECT_EQ(delivered, "X" + after);
    task.detach(&consumer);
}
