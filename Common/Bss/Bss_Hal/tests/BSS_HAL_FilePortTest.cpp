#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Bss/Bss_Hal/BSS_HAL_FilePort.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "HalTestRoot.h"
#include "../../Bss_Tsk/tests/TestTaskManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

using namespace BSS::HAL;

namespace {

class TextConsumerC : public BSS::BIO::ReadConsumerC {
public:
    TextConsumerC() : ReadConsumerC(BSS::BIO::ReadLimitsC(-1, '\r')) {}
    void procReadData(const unsigned char* data, unsigned short length) override
    {
        std::lock_guard lock(m_mutex);
        m_text.append(reinterpret_cast<const char*>(data), length);
        m_cv.notify_all();
    }
    bool waitFor(const std::string& text, std::chrono::milliseconds bound = std::chrono::seconds(10))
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
};

TEST(FilePort, ReplaysTheFileThenFollowsAppendedBytes)
{
    BSS::TSK::TEST::ensureTaskManager();
    TEST::TestRootT root;
    const std::string file = root.dir() + "replay.txt";
    std::ofstream(file, std::ios::binary) << "hello\rworld\r";
    {
        FilePortC port(file.c_str(), 13);
        ReaderTaskC reader(2, &port);
        TextConsumerC consumer;
        reader.attach(&consumer);
        reader.start(BSS::TSK::StartModeT{});
        EXPECT_TRUE(consumer.waitFor("hello\rworld\r")) << consumer.text();
        std::ofstream(file, std::ios::binary | std::ios::app) << "more\r";
        EXPECT_TRUE(consumer.waitFor("hello\rworld\rmore\r")) << consumer.text();
        reader.detach(&consumer);
        reader.stop(BSS::TSK::StopModeT{});
        reader.waitForStop(3000);
    }
}

TEST(FilePort, AWriteToTheFileWakesTheReaderWaitingAtItsEnd)
{
    BSS::TSK::TEST::ensureTaskManager();
    TEST::TestRootT root;
    const std::string file = root.dir() + "replay.txt";
    std::ofstream(file, std::ios::binary) << "first\r";
    FilePortC port(file.c_str(), 13);
    ReaderTaskC reader(2, &port);
    TextConsumerC consumer;
    reader.attach(&consumer);
    reader.start(BSS::TSK::StartModeT{});
    EXPECT_TRUE(consumer.waitFor("first\r")) << consumer.text();
    // A wait at the end of the file that outlasts the waits below: once the
    // reader has come back from the wait begun before (a write ends it, or
    // its usual bound), appended bytes come only through the wake.
    constexpr std::chrono::minutes longWait(10);
    port.getDriverTask()->setGrowthWaitMs(std::chrono::milliseconds(longWait).count());
    std::ofstream(file, std::ios::binary | std::ios::app) << "second\r";
    EXPECT_TRUE(consumer.waitFor("first\rsecond\r")) << consumer.text();
    std::ofstream(file, std::ios::binary | std::ios::app) << "third\r";
    EXPECT_TRUE(consumer.waitFor("first\rsecond\rthird\r", longWait / 5)) << consumer.text();
    // The usual wait again; a last write ends the long one, so that the
    // reader stops.
    port.getDriverTask()->setGrowthWaitMs(FileSioSimC::RETRY_MS);
    std::ofstream(file, std::ios::binary | std::ios::app) << "last\r";
    EXPECT_TRUE(consumer.waitFor("first\rsecond\rthird\rlast\r", longWait / 5)) << consumer.text();
    reader.detach(&consumer);
    reader.stop(BSS::TSK::StopModeT{});
    reader.waitForStop(3000);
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
