#pragma once
// A serial port on a pseudo-terminal with its reader task and an in-between
// port over it, as the receiver wires a port for a device; the far end of
// the line is the test's (or a scripted device's).
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"
#include "os/SerialDevice.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace CDV::COM::TEST {

using TestSupport::eventually;

// Collects what it is given.
class CollectorC : public BSS::BIO::ReadConsumerC {
public:
    CollectorC() : ReadConsumerC(BSS::BIO::ReadLimitsC(1, -1)) {}
    void procReadData(const unsigned char* data, unsigned short length) override
    {
        std::lock_guard lock(m_mutex);
        m_text.append(reinterpret_cast<const char*>(data), length);
        m_changed.notify_all();
    }
    // Waits until the collected text ends with `tail`.
    bool waitForTail(const std::string& tail)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, TestSupport::HANG_BOUND, [&] {
            return m_text.size() >= tail.size() && m_text.compare(m_text.size() - tail.size(), tail.size(), tail) == 0;
        });
    }
    std::string text()
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_text;
};

class SerialLineFixture : public testing::Test {
public:
    static constexpr unsigned char PORT_NO = 2;
    static constexpr unsigned char READER_TASK_ID = PORT_NO + 1;

protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        BSS::HAL::ExtRS232PortC::setDevicePath(PORT_NO, m_pty.slaveName());
        m_serial = std::make_unique<BSS::HAL::ExtRS232PortC>(PORT_NO);
        m_reader = std::make_unique<BSS::HAL::ReaderTaskC>(READER_TASK_ID, m_serial.get());
        m_port = std::make_unique<InBetweenPortC>();
        m_port->setReader(m_reader.get());
        m_port->setWriter(m_serial.get());
        m_reader->start(BSS::TSK::StartModeT{});
    }
    void TearDown() override
    {
        m_port.reset();
        m_reader->stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_reader->waitForStop(TestSupport::HANG_BOUND_MS));
        m_reader->cleanup(BSS::TSK::StopModeT{});
        m_reader.reset();
        m_serial.reset();
        BSS::HAL::ExtRS232PortC::setDevicePath(PORT_NO, "");
    }

    bool lineOpen() const { return m_serial->getHandle()->isOpen(); }
    // What the far end received, at most `count` bytes.
    std::string farEndReads(std::size_t count)
    {
        const std::vector<std::uint8_t> bytes = m_pty.read(count, TestSupport::HANG_BOUND_MS);
        return std::string(bytes.begin(), bytes.end());
    }

    TestSupport::PtyPair m_pty;
    std::unique_ptr<BSS::HAL::ExtRS232PortC> m_serial;
    std::unique_ptr<BSS::HAL::ReaderTaskC> m_reader;
    std::unique_ptr<InBetweenPortC> m_port;
};

} // namespace CDV::COM::TEST
