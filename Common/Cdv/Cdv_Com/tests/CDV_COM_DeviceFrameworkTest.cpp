#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Com/CDV_COM_CTDeviceBase.h"
#include "Cdv/Cdv_Com/CDV_COM_DevCtrlTask.h"
#include "Cdv/Cdv_Com/CDV_COM_PortExchange.h"
#include "Cdv/Cdv_Com/CDV_COM_RS232Controller.h"
#include "Cdv/Cdv_Com/tests/SerialLineFixture.h"
#include "Cdv/Cdv_Com/tests/StubbornDevice.h"
#include "Cpi/CPI_ResultCodes.h"
#include "TestSupport.h"

#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>

namespace CDV::COM::TEST {
namespace {

const auto* textBytes(const char* text)
{
    return reinterpret_cast<const unsigned char*>(text);
}

using PortSwitchTest = SerialLineFixture;

TEST_F(PortSwitchTest, AHeldPortFeedsOnlyItsHolderAndRefusesTheOtherUsers)
{
    CollectorC user;
    CollectorC device;
    m_port->attach(&user);
    m_pty.write("free\r");
    ASSERT_TRUE(user.waitForTail("free\r")) << user.text();

    ExclusiveLockC* lock = m_port->getExclAccessLock();
    lock->acquire(-1);
    lock->acquire(-1);
    m_port->setExclusiveConsumer(&device);
    EXPECT_EQ(CPI::RC_NA, m_port->write(textBytes("user"), 4)) << "a user's bytes do not go while the port is held";
    ASSERT_EQ(CPI::RC_OK, lock->write(textBytes("AT\r"), 3));
    EXPECT_EQ("AT\r", farEndReads(3)) << "only the holder's bytes are on the line";
    m_pty.write("OK\r\n");
    ASSERT_TRUE(device.waitForTail("OK\r\n")) << device.text();

    // Holds nest: one release leaves the port switched.
    lock->release();
    m_pty.write("still\r");
    ASSERT_TRUE(device.waitForTail("OK\r\nstill\r")) << device.text();
    lock->release();
    m_port->setExclusiveConsumer(nullptr);
    m_pty.write("back\r");
    ASSERT_TRUE(user.waitForTail("back\r")) << user.text();
    EXPECT_EQ("free\rback\r", user.text()) << "the user saw nothing of the device's exchange";
    ASSERT_EQ(CPI::RC_OK, m_port->write(textBytes("user"), 4));
    EXPECT_EQ("user", farEndReads(4));
    m_port->detach(&user);
}

TEST_F(PortSwitchTest, AnExclusiveConsumerAloneKeepsTheLineOpen)
{
    EXPECT_FALSE(lineOpen());
    CollectorC device;
    m_port->getExclAccessLock()->acquire(-1);
    m_port->setExclusiveConsumer(&device);
    EXPECT_TRUE(lineOpen()) << "the first consumer opens the line";

    // A list consumer that comes and goes does not close it under the device.
    CollectorC user;
    m_port->attach(&user);
    m_port->detach(&user);
    EXPECT_TRUE(lineOpen());
    m_pty.write("reply\r");
    EXPECT_TRUE(device.waitForTail("reply\r")) << device.text();

    m_port->setExclusiveConsumer(nullptr);
    m_port->getExclAccessLock()->release();
    EXPECT_FALSE(lineOpen()) << "no consumer left";
}

TEST_F(PortSwitchTest, AnExchangedReaderKeepsFeedingTheHolder)
{
    CollectorC device;
    m_port->getExclAccessLock()->acquire(-1);
    m_port->setExclusiveConsumer(&device);
    m_port->setReader(nullptr);
    EXPECT_FALSE(lineOpen());
    m_port->setReader(m_reader.get());
    EXPECT_TRUE(lineOpen());
    m_pty.write("again\r");
    EXPECT_TRUE(device.waitForTail("again\r")) << device.text();
    m_port->setExclusiveConsumer(nullptr);
    m_port->getExclAccessLock()->release();
}

TEST_F(PortSwitchTest, TheSerialPortIsFoundThroughPortsThatNoDeviceUses)
{
    EXPECT_EQ(m_serial.get(), m_port->getRS232Port());
    InBetweenPortC outer;
    outer.setWriter(m_port.get());
    EXPECT_EQ(m_serial.get(), outer.getRS232Port());
    m_port->setUsage(true);
    EXPECT_EQ(nullptr, outer.getRS232Port()) << "the inner port's device has the serial port";
    m_port->setUsage(false);
    InBetweenPortC unconnected;
    EXPECT_EQ(nullptr, unconnected.getRS232Port());
}

// A dialogue that throws while a collector listens leaves the port to the
// hold's idle consumer: nothing that arrives later reaches the collector.
TEST_F(PortSwitchTest, ACollectorLeavesTheLineWhenTheDialogueThrows)
{
    PortHoldC hold(m_port.get());
    // Past the switch: it is handed each chunk after the switch had it.
    CollectorC past;
    m_port->attachExtra(&past);
    unsigned char reply[16];
    unsigned short fill = 0;
    ReplyCollectorC collector(
        reply, sizeof reply, fill, [](const unsigned char*, unsigned short) { return CPI::RC_TIME_OUT; },
        CPI::RC_IVRESULT);
    EXPECT_THROW((void)hold.collectWhile(collector, [] { throw std::runtime_error("the line went away"); }),
                 std::runtime_error);
    m_pty.write("late\r");
    ASSERT_TRUE(past.waitForTail("late\r")) << past.text();
    EXPECT_EQ(0, fill) << "the collector was still fed";
    m_port->detachExtra(&past, false);
}

// Answers each line it is handed through the port it reads, as a device
// protocol acknowledges each message it receives. The answers are shorter
// than the lines, so however long the far end is kept from reading them,
// they never fill the line back up to where the port's write waits out its
// bound: answering every byte, they would after a backlog of the far end's
// words.
class AnsweringUserC : public BSS::BIO::ReadConsumerC {
public:
    explicit AnsweringUserC(InBetweenPortC& port) : ReadConsumerC(BSS::BIO::ReadLimitsC(-1, '\n')), m_port(port) {}
    void procReadData(const unsigned char*, unsigned short) override
    {
        EXPECT_EQ(CPI::RC_OK, m_port.write(textBytes("ok\r"), 3));
        ++m_chunks;
    }
    int chunks() const { return m_chunks; }

private:
    InBetweenPortC& m_port;
    std::atomic<int> m_chunks{0};
};

// The last user to leave closes the line, the next one opens it again, while
// the far end never stops talking: the port's reader task is handing bytes
// through the port whenever it is closed, and each user writes back from
// inside the delivery.
TEST_F(PortSwitchTest, UsersComeAndGoWhileTheFarEndKeepsTalking)
{
    std::atomic<bool> stop{false};
    std::thread farEnd([&] {
        const char word[] = "31..00+00004567 \r\n";
        char answers[512];
        while (!stop) {
            // While the line is closed the bytes may not go; they are not needed.
            if (::write(m_pty.master(), word, sizeof word - 1) < 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            while (::read(m_pty.master(), answers, sizeof answers) > 0) {
            }
        }
    });
    int failedRound = -1;
    for (int round = 0; round < 300 && failedRound < 0; ++round) {
        AnsweringUserC user(*m_port);
        m_port->attach(&user);
        if (!eventually([&] { return user.chunks() > 0; })) {
            failedRound = round;
        }
        m_port->detach(&user);
        if (lineOpen()) {
            failedRound = round;
        }
    }
    stop = true;
    farEnd.join();
    EXPECT_EQ(-1, failedRound) << "a user was not fed, or the line stayed open after the last user left";
}

using SerialControllerTest = SerialLineFixture;

TEST_F(SerialControllerTest, SettingsAndCommandsGoToTheConfiguredPortOnly)
{
    RS232ControllerC controller;
    std::vector<DevNameAddressPairT> found;
    EXPECT_EQ(CPI::RC_NA, controller.getRemoteDevices(found));
    unsigned char command[] = {'A', 'T', '\r'};
    EXPECT_EQ(CPI::RC_NA, controller.sendCommand(command, 3));
    EXPECT_EQ(CPI::RC_NA, controller.setBaudRate(19200));
    EXPECT_EQ(CPI::RC_NA, controller.setOptLocal(false));

    ASSERT_EQ(CPI::RC_OK, m_serial->open()) << m_serial->getDeviceError();
    controller.configurePort(m_serial.get());
    EXPECT_EQ(CPI::RC_OK, controller.setBaudRate(19200));
    EXPECT_EQ(CPI::RC_OK, controller.setOptTwoStopBits(true));
    const termios settings = m_pty.lineSettings();
    EXPECT_EQ(speed_t(B19200), ::cfgetospeed(&settings));
    EXPECT_TRUE(settings.c_cflag & CSTOPB);
    ASSERT_EQ(CPI::RC_OK, controller.sendCommand(command, 3));
    EXPECT_EQ("AT\r", farEndReads(3));

    // A setting the line cannot be opened again with is the port's failure.
    BSS::HAL::ExtRS232PortC::setDevicePath(PORT_NO, "/nonexistent/tty");
    EXPECT_EQ(BSS::HAL::RC_PORT_SETTING, controller.setBaudRate(9600));
    BSS::HAL::ExtRS232PortC::setDevicePath(PORT_NO, m_pty.slaveName());

    controller.configurePort(nullptr);
    EXPECT_EQ(CPI::RC_NA, controller.setBaudRate(9600));
    EXPECT_EQ(CPI::RC_OK, m_serial->close());
}

// A device whose periodic step counts and can be waited for.
class CountingDeviceC : public CTDeviceBaseC {
public:
    CountingDeviceC(unsigned short portNumber, unsigned long timeoutMs) { addControlTask(portNumber, timeoutMs); }
    ~CountingDeviceC() override { stopControlTask(); }

    void handleCommandQueueTimeout() override
    {
        std::lock_guard lock(m_mutex);
        ++m_steps;
        m_stepped.notify_all();
    }
    bool waitForSteps(int count)
    {
        std::unique_lock lock(m_mutex);
        return m_stepped.wait_for(lock, TestSupport::HANG_BOUND, [&] { return m_steps >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_stepped;
    int m_steps = 0;
};

TEST(DeviceControlTaskTest, TheTaskOfThePortStepsTheDeviceAndMarksItStopped)
{
    BSS::TSK::TEST::ensureTaskManager();
    // An hour between steps: only the wake-up of a shorter time-out can
    // bring a step within the test's bound.
    CountingDeviceC device(3, 3600000);
    ASSERT_NE(nullptr, device.getControlTask());
    EXPECT_EQ(25, device.getControlTask()->getTaskId()) << "tC_DevCtrl3";
    device.init(BSS::TSK::StartModeT{});
    device.start(BSS::TSK::StartModeT{});
    EXPECT_TRUE(device.getControlTask()->isRunning()) << "started with its device";

    device.getControlTask()->setTimeoutValue(5);
    EXPECT_TRUE(device.waitForSteps(3));
    device.getControlTask()->setTimeoutValue(DevCtrlTaskC::NO_TIMEOUT);

    EXPECT_FALSE(device.isStopRequested());
    device.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(device.waitForStop(TestSupport::HANG_BOUND_MS));
    EXPECT_TRUE(device.isStopRequested()) << "a stopped device takes no more commands";
    device.cleanup(BSS::TSK::StopModeT{});
}

// The destructor's stop of a control task that does not end in time kills
// it: the step that calls into the device has ended before the device's
// members go.
TEST(DeviceControlTaskTest, AControlTaskThatDoesNotStopIsKilledBeforeItsDeviceGoes)
{
    BSS::TSK::TEST::ensureTaskManager();
    StubbornStepsT steps;
    auto device = std::make_unique<StubbornDeviceC>(3, steps);
    device->init(BSS::TSK::StartModeT{});
    device->start(BSS::TSK::StartModeT{});
    EXPECT_TRUE(TestSupport::eventually([&] { return steps.stepping.load(); })) << "the step began";
    device.reset();
    EXPECT_FALSE(steps.ranOnAfterTaskStop);
}

} // namespace
} // namespace CDV::COM::TEST
