#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/SerialDevice.h"
#include "../../Bss_Tsk/tests/TestTaskManager.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <termios.h>
#include <thread>

using namespace BSS::HAL;

namespace {

constexpr unsigned char PORT_NO = 3;

class LineReaderC : public BSS::BIO::ReadConsumerC {
public:
    LineReaderC() : ReadConsumerC(BSS::BIO::ReadLimitsC(-1, '\r')) {}
    void procReadData(const unsigned char* data, unsigned short length) override
    {
        std::lock_guard lock(m_mutex);
        m_text.append(reinterpret_cast<const char*>(data), length);
        m_cv.notify_all();
    }
    bool waitFor(const std::string& text)
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, TestSupport::HANG_BOUND, [&] { return m_text == text; });
    }
    std::string text()
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_text.clear();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::string m_text;
};

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        ExtRS232PortC::setDevicePath(PORT_NO, m_pty.slaveName());
    }
    void TearDown() override { ExtRS232PortC::setDevicePath(PORT_NO, ""); }

    // The far end of the cable; the port opens the near end.
    TestSupport::PtyPair m_pty;
};

TEST_F(SerialPortTest, DeliversAndSendsBytesWithTheConfiguredLineSettings)
{
    ExtRS232PortC port(PORT_NO);
    EXPECT_EQ(port.getDeviceName(), "\\\\.\\COM3");
    // A pseudo-terminal keeps 8 data bits without parity whatever it is
    // told, so only the settings it keeps are checked on it.
    ASSERT_EQ(port.configure(9600, 8, 0, 2), CPI::RC_OK);
    ReaderTaskC reader(PORT_NO + 1, &port);
    LineReaderC lines;
    reader.attach(&lines);
    reader.start(BSS::TSK::StartModeT{});
    ASSERT_TRUE(port.getHandle()->isOpen()) << port.getDeviceError();

    const termios tio = m_pty.lineSettings();
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B9600));
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(tio.c_cflag & PARENB);
    EXPECT_TRUE(tio.c_cflag & CSTOPB);
    EXPECT_FALSE(tio.c_cflag & CRTSCTS);
    EXPECT_FALSE(tio.c_lflag & ICANON) << "raw transfer";

    m_pty.write("$GPGGA,1\r$GPGGA,2\r");
    EXPECT_TRUE(lines.waitFor("$GPGGA,1\r$GPGGA,2\r")) << lines.text();
    ASSERT_EQ(port.write(reinterpret_cast<const unsigned char*>("to device"), 9), CPI::RC_OK);
    const std::vector<std::uint8_t> received = m_pty.read(9, TestSupport::HANG_BOUND_MS);
    EXPECT_EQ(std::string(received.begin(), received.end()), "to device");

    // A setting changed on the open port reopens it with the new value.
    ASSERT_EQ(port.setBaudRate(38400), CPI::RC_OK);
    EXPECT_EQ(port.getBaudRate(), 38400ul);
    const termios changed = m_pty.lineSettings();
    EXPECT_EQ(::cfgetospeed(&changed), speed_t(B38400));
    m_pty.write("after\r");
    EXPECT_TRUE(lines.waitFor("$GPGGA,1\r$GPGGA,2\rafter\r")) << lines.text();

    reader.detach(&lines);
    EXPECT_FALSE(port.getHandle()->isOpen()) << "the last consumer closed the port";
    reader.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(reader.waitForStop(TestSupport::HANG_BOUND_MS));
    reader.cleanup(BSS::TSK::StopModeT{});
}

TEST_F(SerialPortTest, APortEndsOnlyAfterItsReaderHasEnded)
{
    auto port = std::make_unique<ExtRS232PortC>(PORT_NO);
    // The reader thread takes the handle mutex at every look at the device:
    // holding it here holds the thread up, as a busy machine can.
    BSS::TSK::MutexC& handle = port->getHandleMutex();
    handle.acquire(-1);
    std::mutex stateMutex;
    std::condition_variable stateChanged;
    bool endingStarted = false;
    bool ended = false;
    std::thread ending([&] {
        {
            std::lock_guard lock(stateMutex);
            endingStarted = true;
        }
        stateChanged.notify_all();
        port.reset();
        {
            std::lock_guard lock(stateMutex);
            ended = true;
        }
        stateChanged.notify_all();
    });
    bool endedBeforeRelease = false;
    {
        std::unique_lock lock(stateMutex);
        EXPECT_TRUE(stateChanged.wait_for(lock, TestSupport::HANG_BOUND, [&] { return endingStarted; }));
        // The port must not end while the handle is held, so this wait only
        // gives a port that would end early the time to do it: counted from
        // the start of the ending, longer than a fixed wait for the reader
        // would last. A port that ends early is seen at once.
        endedBeforeRelease = stateChanged.wait_for(lock, std::chrono::seconds(2), [&] { return ended; });
    }
    handle.release();
    ending.join();
    // The reader still waited for the handle: a port that ended before the
    // handle was released left the thread running in the destroyed driver.
    EXPECT_FALSE(endedBeforeRelease) << "the port ended under a running reader";
}

// A port kept open by its writer outlives the reader tasks that come and go
// on it while the far end keeps talking: the driver, which stores into the
// leaving task's ring and announces to it on its own thread, must have let
// go of the task before the task's memory goes.
TEST_F(SerialPortTest, ReaderTasksComeAndGoOnAPortThatStaysOpen)
{
    ExtRS232PortC port(PORT_NO);
    ASSERT_EQ(port.open(), CPI::RC_OK) << port.getDeviceError();
    std::atomic<bool> stop{false};
    std::thread farEnd([&] {
        while (!stop) {
            m_pty.write("$GPGGA,talking\r");
        }
    });
    for (int round = 0; round < 50; ++round) {
        ReaderTaskC reader(PORT_NO + 1, &port);
        LineReaderC lines;
        reader.attach(&lines);
        reader.start(BSS::TSK::StartModeT{});
        ASSERT_TRUE(TestSupport::eventually([&] { return lines.text().find("talking\r") != std::string::npos; }))
            << "round " << round << ": " << lines.text();
        reader.detach(&lines);
        EXPECT_TRUE(port.getHandle()->isOpen()) << "the writer still holds the port";
        reader.stop(BSS::TSK::StopModeT{});
        ASSERT_TRUE(reader.waitForStop(TestSupport::HANG_BOUND_MS));
        reader.cleanup(BSS::TSK::StopModeT{});
    }
    stop = true;
    farEnd.join();
    EXPECT_EQ(port.close(), CPI::RC_OK);
}

TEST_F(SerialPortTest, ParityOptionsFollowTheEnabledFlag)
{
    ExtRS232PortC port(PORT_NO);
    ASSERT_EQ(port.setOptParityOdd(true), CPI::RC_OK);
    EXPECT_EQ(port.getParity(), 0) << "odd without parity enabled changes nothing";
    ASSERT_EQ(port.setOptParityEnabled(true), CPI::RC_OK);
    ASSERT_EQ(port.setOptParityOdd(false), CPI::RC_OK);
    EXPECT_EQ(port.getParity(), 2) << "even";
    ASSERT_EQ(port.setOptParityOdd(true), CPI::RC_OK);
    EXPECT_EQ(port.getParity(), 1);
    ASSERT_EQ(port.configure(4800, 7, 0, 0), CPI::RC_OK);
    ASSERT_EQ(port.setOptParityOdd(true), CPI::RC_OK);
    EXPECT_EQ(port.getParity(), 0) << "configure without parity disables it";

    // Modem lines reach the device when it is reopened.
    ASSERT_EQ(port.resetOptions(), CPI::RC_OK);
    ASSERT_EQ(port.open(), CPI::RC_OK) << port.getDeviceError();
    EXPECT_FALSE(m_pty.lineSettings().c_cflag & CRTSCTS);
    ASSERT_EQ(port.setOptLocal(false), CPI::RC_OK) << port.getDeviceError();
    EXPECT_TRUE(m_pty.lineSettings().c_cflag & CRTSCTS) << "modem lines used";
    EXPECT_EQ(port.close(), CPI::RC_OK);
}

TEST_F(SerialPortTest, OpenIsCountedAndAClosedPortRefusesWrites)
{
    ExtRS232PortC port(PORT_NO);
    const auto* bytes = reinterpret_cast<const unsigned char*>("x");
    EXPECT_EQ(port.write(bytes, 1), RC_PORT_DEVICE) << "not open";
    ASSERT_EQ(port.open(), CPI::RC_OK);
    ASSERT_EQ(port.open(), CPI::RC_OK);
    EXPECT_EQ(port.close(), CPI::RC_OK);
    EXPECT_EQ(port.write(bytes, 1), CPI::RC_OK) << "still open after one close";
    EXPECT_EQ(port.close(), CPI::RC_OK);
    EXPECT_EQ(port.write(bytes, 1), RC_PORT_DEVICE);
}

TEST_F(SerialPortTest, MissingDevicesAreReportedWithTheirReason)
{
    ExtRS232PortC unmapped(7);
    EXPECT_EQ(unmapped.open(), RC_PORT_DEVICE);
    EXPECT_NE(unmapped.getDeviceError().find("no device set"), std::string::npos) << unmapped.getDeviceError();
    EXPECT_EQ(unmapped.close(), CPI::RC_OK);

    ExtRS232PortC missing("/dev/no-such-serial-device", ExtRS232PortC::SERVER_TASK_ID);
    EXPECT_EQ(missing.open(), RC_PORT_DEVICE);
    EXPECT_NE(missing.getDeviceError().find("/dev/no-such-serial-device"), std::string::npos);
    EXPECT_EQ(missing.close(), CPI::RC_OK);

    ExtRS232PortC notATty("/dev/null", ExtRS232PortC::SERVER_TASK_ID);
    EXPECT_EQ(notATty.open(), RC_PORT_DEVICE);
    EXPECT_NE(notATty.getDeviceError().find("not a serial device"), std::string::npos);
    EXPECT_EQ(notATty.close(), CPI::RC_OK);
}

TEST_F(SerialPortTest, ModemLinesAndPowerAreNotOffered)
{
    ExtRS232PortC port(PORT_NO);
    bool value = false;
    EXPECT_EQ(port.getCTS(&value), RC_PORT_STATE);
    EXPECT_EQ(port.getPowerOut(&value), RC_PORT_STATE);
    EXPECT_EQ(port.setRTS(true), RC_PORT_SETTING);
    EXPECT_EQ(port.setDTR(true), RC_PORT_SETTING);
}

// A consumer that drops what is pending before a new exchange gets exactly
// the bytes that arrive after it, never earlier ones again.
TEST_F(SerialPortTest, ADiscardBetweenTwoExchangesDeliversOnlyTheSecond)
{
    ExtRS232PortC port(PORT_NO);
    ReaderTaskC reader(PORT_NO + 1, &port);
    LineReaderC lines;
    reader.attach(&lines);
    reader.start(BSS::TSK::StartModeT{});
    for (const char* reply : {"first\r", "second\r", "third\r"}) {
        reader.discardRd();
        m_pty.write(reply);
        ASSERT_TRUE(lines.waitFor(reply)) << lines.text();
        lines.clear();
    }
    reader.detach(&lines);
    reader.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(reader.waitForStop(TestSupport::HANG_BOUND_MS));
    reader.cleanup(BSS::TSK::StopModeT{});
}

} // namespace
