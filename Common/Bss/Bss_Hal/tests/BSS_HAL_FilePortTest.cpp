#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Bss/Bss_Hal/BSS_HAL_FilePort.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "HalTestRoot.h"
#include "../../Bss_Tsk/tests/TestTaskManager.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

using namespace BSS::HAL;

namespace {

class TextConsumerC : public BSS::BIO::ReadConsumerC {
public:
    TextConsumerC() : ReadConsumerC(BSS::BIO::ReadLimitsC(-1, '\r')) {}
    void procReadData(const unsigned char* data, unsigned short length) override
    {
        std::unique_lock lock(m_mutex);
        if (m_hold) {
            m_held = true;
            m_cv.notify_all();
            m_cv.wait(lock, [&] { return !m_hold; });
        }
        m_text.append(reinterpret_cast<const char*>(data), length);
        m_cv.notify_all();
    }
    // The next delivery waits in the consumer until release(): meanwhile the
    // reader task takes no bytes out of its ring.
    void holdNextDelivery()
    {
        std::lock_guard lock(m_mutex);
        m_hold = true;
    }
    bool waitUntilHeld()
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, TestSupport::HANG_BOUND, [&] { return m_held; });
    }
    void release()
    {
        std::lock_guard lock(m_mutex);
        m_hold = false;
        m_cv.notify_all();
    }
    bool waitFor(const std::string& text, std::chrono::milliseconds bound = TestSupport::HANG_BOUND)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, bound, [&] { return m_text == text; });
    }
    std::string text()
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::string m_text;
    bool m_hold = false;
    bool m_held = false;
};

// A replay port on a file of the test's root, read by a reader task into a
// text consumer.
class ReplayPortTest : public ::testing::Test {
protected:
    ReplayPortTest() { BSS::TSK::TEST::ensureTaskManager(); }
    ~ReplayPortTest() override
    {
        // A test that failed while a delivery was held leaves the reader task
        // inside the consumer, where a detach would wait for it without end.
        m_consumer.release();
        if (m_reader) {
            m_reader->detach(&m_consumer);
            m_reader->stop(BSS::TSK::StopModeT{});
            EXPECT_TRUE(m_reader->waitForStop(TestSupport::HANG_BOUND_MS));
        }
    }
    // Writes `content` to the file, then starts the port and its reader.
    void startReplay(const std::string& content)
    {
        std::ofstream(m_file, std::ios::binary) << content;
        m_port = std::make_unique<FilePortC>(m_file.c_str(), 13);
        m_reader = std::make_unique<ReaderTaskC>(2, m_port.get());
        m_reader->attach(&m_consumer);
        m_reader->start(BSS::TSK::StartModeT{});
    }
    void append(const std::string& text) const { std::ofstream(m_file, std::ios::binary | std::ios::app) << text; }

    TEST::TestRootT m_root;
    const std::string m_file = m_root.dir() + "replay.txt";
    TextConsumerC m_consumer;
    std::unique_ptr<FilePortC> m_port;
    std::unique_ptr<ReaderTaskC> m_reader;
};

TEST_F(ReplayPortTest, ReplaysTheFileThenFollowsAppendedBytes)
{
    startReplay("hello\rworld\r");
    EXPECT_TRUE(m_consumer.waitFor("hello\rworld\r")) << m_consumer.text();
    append("more\r");
    EXPECT_TRUE(m_consumer.waitFor("hello\rworld\rmore\r")) << m_consumer.text();
}

// A discard drops the region of the ring the driver stores into: the bytes
// read after it land where the reading goes on.
TEST_F(ReplayPortTest, BytesAfterADiscardArriveAsTheyWereRead)
{
    startReplay("first\r");
    EXPECT_TRUE(m_consumer.waitFor("first\r")) << m_consumer.text();
    m_reader->discardRd();
    append("second\r");
    EXPECT_TRUE(m_consumer.waitFor("first\rsecond\r")) << m_consumer.text();
}

TEST_F(ReplayPortTest, AWriteToTheFileWakesTheReaderWaitingAtItsEnd)
{
    startReplay("first\r");
    EXPECT_TRUE(m_consumer.waitFor("first\r")) << m_consumer.text();
    // A wait at the end of the file that outlasts the waits below: once the
    // reader has come back from the wait begun before (a write ends it, or
    // its usual bound), appended bytes come only through the wake.
    constexpr std::chrono::minutes longWait(10);
    m_port->getDriverTask()->setGrowthWaitMs(std::chrono::milliseconds(longWait).count());
    append("second\r");
    EXPECT_TRUE(m_consumer.waitFor("first\rsecond\r")) << m_consumer.text();
    append("third\r");
    EXPECT_TRUE(m_consumer.waitFor("first\rsecond\rthird\r", longWait / 5)) << m_consumer.text();
    // The usual wait again; a last write ends the long one, so that the
    // reader stops.
    m_port->getDriverTask()->setGrowthWaitMs(FileSioSimC::RETRY_MS);
    append("last\r");
    EXPECT_TRUE(m_consumer.waitFor("first\rsecond\rthird\rlast\r", longWait / 5)) << m_consumer.text();
}

// The reading loop stopped while the reader task takes nothing (its ring is
// full) leaves the bytes it read and could not store to the file: started
// again, it delivers them, and the consumer gets the whole file.
TEST_F(ReplayPortTest, BytesReadButNotStoredAtAStopComeAfterTheRestart)
{
    std::string content;
    for (int line = 0; content.size() < 3 * ReaderTaskC::RING_SIZE; ++line) {
        content += "line " + std::to_string(line) + "\r";
    }
    m_consumer.holdNextDelivery();
    startReplay(content);
    ASSERT_TRUE(m_consumer.waitUntilHeld());
    // The ring fills up behind the held delivery, and the loop waits for room.
    ASSERT_TRUE(TestSupport::eventually([&] {
        unsigned long full = 0;
        m_reader->getStatistics(&full, nullptr, nullptr, nullptr, nullptr);
        return full > 0;
    }));
    FileSioSimC& driver = *m_port->getDriverTask();
    driver.stopReading();
    driver.start(BSS::TSK::StartModeT{});
    m_consumer.release();
    EXPECT_TRUE(m_consumer.waitFor(content, TestSupport::HANG_BOUND))
        << m_consumer.text().size() << " of " << content.size() << " bytes";
}

// The inotify watches of this process on the file at `path`.
int inotifyWatchesOn(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        ADD_FAILURE() << "no file " << path;
        return -1;
    }
    char inode[32];
    std::snprintf(inode, sizeof inode, " ino:%lx ", static_cast<unsigned long>(st.st_ino));
    int watches = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fdinfo")) {
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("inotify wd:", 0) == 0 && line.find(inode) != std::string::npos) {
                ++watches;
            }
        }
    }
    return watches;
}

TEST(FilePort, AReplayPortWatchesOnlyTheFileItHasOpen)
{
    BSS::TSK::TEST::ensureTaskManager();
    TEST::TestRootT root;
    const std::string file = root.dir() + "replay.txt";
    const std::string before = root.dir() + "replay.old";
    std::ofstream(file, std::ios::binary) << "a\r";
    FilePortC port(file.c_str(), 13);
    EXPECT_EQ(inotifyWatchesOn(file), 0);
    ASSERT_EQ(port.open(), 0);
    EXPECT_EQ(inotifyWatchesOn(file), 1);
    // Replaced under its name while open, the file before kept.
    std::filesystem::rename(file, before);
    std::ofstream(file, std::ios::binary) << "b\r";
    ASSERT_EQ(port.close(), 0);
    EXPECT_EQ(inotifyWatchesOn(before), 0) << "a closed file is still watched";
    ASSERT_EQ(port.open(), 0);
    EXPECT_EQ(inotifyWatchesOn(before), 0);
    EXPECT_EQ(inotifyWatchesOn(file), 1);
    ASSERT_EQ(port.close(), 0);
    EXPECT_EQ(inotifyWatchesOn(file), 0);
}

TEST(FilePort, OutputOnlyPortAppends)
{
    TEST::TestRootT root;
    const std::string file = root.dir() + "out.txt";
    std::ofstream(file, std::ios::binary) << "a";
    {
        FilePortC port(file.c_str());
        const unsigned char data[] = {'b', 'c'};
        EXPECT_EQ(0, port.write(data, 2));
    }
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ("abc", std::string(std::istreambuf_iterator<char>(in), {}));
}

} // namespace
