#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Bss/Bss_Hal/BSS_HAL_FilePort.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "HalTestRoot.h"
#include "../../Bss_Tsk/tests/TestTaskManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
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
    bool waitFor(const std::string& text)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_text == text; });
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
