#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortList.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Ccf/Ccf_Itf/tests/CcfItfTestDoubles.h"
#include "Cdv/Cdv_Com/CDV_InterfaceBase.h"
#include "Cdv/Cdv_Com/CDV_COM_Bluetooth1.h"
#include "Cdv/Cdv_Com/CDV_COM_DevCtrlTask.h"
#include "Cdv/Cdv_Com/CDV_COM_PhoneBase.h"
#include "Cdv/Cdv_Com/CDV_COM_RS232Controller.h"
#include "Cdv/Cdv_Com/CDV_COM_SystemDevControllerMaker.h"
#include "Cdv/Cdv_Com/tests/ScriptedModem.h"
#include "Cdv/Cdv_Com/tests/ScriptedPeer.h"
#include "Cdv/Cdv_Com/tests/StubbornDevice.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Cdv/Cdv_Com/CDV_COM_SLRadio.h"
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cdv/Cdv_Mec/tests/CDV_MEC_EngineSim.h"
#include "Cdv/tests/CDV_RxBoardDoubles.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Cdv/Cdv_Rel/CDV_REL_RTCM3InController.h"
#include "Cio/Cio_Log/CIO_LOGGER_CIOFileLogger.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Consumer.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Decoder.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <termios.h>
#include <thread>
#include <vector>

using namespace QCF::ITF;
using CCF::ITF::DeviceProxyPtrT;
using CCF::ITF::RS232PortSettingsT;

namespace {

// Records what the controller hands it; tells the test when it is deleted.
class RecordingInterfaceC : public CDV::InterfaceBaseC {
public:
    RecordingInterfaceC(unsigned char type, bool* deleted) : InterfaceBaseC(type), m_deleted(deleted) {}
    ~RecordingInterfaceC() override
    {
        if (m_deleted != nullptr) {
            *m_deleted = true;
        }
    }
    void setReader(BSS::BIO::ReaderC* r) override { reader = r; }
    void setWriter(BSS::BIO::WriterC* w) override { writer = w; }
    // Like the PPP link, it speaks to the device it held when told of another.
    void setDeviceController(CDV::COM::DevControllerC* d) override
    {
        if (device != nullptr) {
            heldWasOnline = device->isOnline();
        }
        device = d;
    }

    BSS::BIO::ReaderC* reader = nullptr;
    BSS::BIO::WriterC* writer = nullptr;
    CDV::COM::DevControllerC* device = nullptr;
    bool heldWasOnline = false;

private:
    bool* m_deleted;
};

// The receiver's controller over a device list in a temporary directory,
// with controllers made by the recording maker.
// A command task that tells when it is next asked whether it runs (the
// controller's destructor asks while it waits for its batch).
class AskedCommandTaskC : public BSS::TSK::CommandTaskC {
public:
    using CommandTaskC::CommandTaskC;
    std::future<void> nextQuestion()
    {
        std::lock_guard lock(m_mutex);
        m_asked = std::promise<void>();
        m_watching = true;
        return m_asked.get_future();
    }
    bool isRunning() const override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_watching) {
                m_watching = false;
                m_asked.set_value();
            }
        }
        return CommandTaskC::isRunning();
    }

private:
    mutable std::mutex m_mutex;
    mutable std::promise<void> m_asked;
    mutable bool m_watching = false;
};

class CorvoInterfControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        m_task = std::make_unique<AskedCommandTaskC>(16, 16);
        m_task->start(BSS::TSK::StartModeT{});
        m_interf = std::make_unique<CorvoInterfControllerC>(m_task.get());
        CDV::COM::DevControllerMakerI::install(&m_maker);
        ASSERT_TRUE(m_list.setup((m_dir + "list.dev").c_str()));
        m_interf->getDeviceProxyCollection()->connect(&m_list);
        m_interf->getDeviceProxyCollection()->loadDeviceList(0, 0);
    }
    void TearDown() override
    {
        if (m_interf) {
            m_interf->getDeviceProxyCollection()->disconnect(&m_list);
        }
        m_task->stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_task->waitForStop(TestSupport::HANG_BOUND_MS));
        m_interf.reset();
        CDV::COM::DevControllerMakerI::install(nullptr);
        m_task.reset();
    }

    // A copy of a stored device with its own serial settings.
    DeviceProxyPtrT device(const char16_t* name, unsigned long baud)
    {
        DeviceProxyPtrT proxy = m_interf->getDeviceProxyCollection()->clone(
            m_interf->getDeviceProxyCollection()->findByName(name));
        EXPECT_TRUE(proxy);
        if (auto* serial = dynamic_cast<CCF::ITF::RS232ProxyC*>(proxy.get())) {
            EXPECT_EQ(CPI::RC_OK, serial->setBaudRate(baud));
        }
        return proxy;
    }

    TestSupport::TempDir m_temp{"qcfitf"};
    const std::string m_dir = m_temp.slashed();
    CCF::ITF::TEST::FakeMakerC m_maker;
    std::unique_ptr<AskedCommandTaskC> m_task;
    std::unique_ptr<CorvoInterfControllerC> m_interf;
    CDT::FIL::DeviceListC m_list;
};

} // namespace

TEST(CorvoPortNumbersTest, NumbersIndicesAndKindsMapBothWays)
{
    // Port numbers 0..4 keep their number as index, 6..8 become 5..7;
    // serial port 5 and anything past 8 have no index.
    const int indexOf[] = {0, 1, 2, 3, 4, -1, 5, 6, 7, -1, -1};
    for (unsigned char number = 0; number < std::size(indexOf); ++number) {
        unsigned char index = 0xAA;
        const long rc = portNumberToIndex(number, index);
        if (indexOf[number] < 0) {
            EXPECT_EQ(CPI::RC_NOTOK, rc) << int(number);
            EXPECT_EQ(0xAA, index);
            continue;
        }
        ASSERT_EQ(CPI::RC_OK, rc) << int(number);
        EXPECT_EQ(indexOf[number], index);
        unsigned char back = 0xAA;
        ASSERT_EQ(CPI::RC_OK, indexToPortNumber(index, back));
        EXPECT_EQ(number, back);
    }
    unsigned char out = 0xAA;
    EXPECT_EQ(CPI::RC_NOTOK, indexToPortNumber(8, out));

    struct KindCase {
        unsigned char port, kind;
        long rc;
        unsigned char number;
    };
    const KindCase kinds[] = {
        {0, 0, CPI::RC_OK, 0}, {4, 0, CPI::RC_OK, 4}, {5, 0, CPI::RC_NA, 0}, {1, 1, CPI::RC_OK, 6},
        {2, 1, CPI::RC_OK, 7}, {3, 1, CPI::RC_NA, 0}, {0, 1, CPI::RC_NA, 0}, {1, 2, CPI::RC_NA, 0},
    };
    for (const KindCase& c : kinds) {
        unsigned char number = 0;
        EXPECT_EQ(c.rc, kindPortToPortNumber(c.port, c.kind, number)) << int(c.port) << "/" << int(c.kind);
        EXPECT_EQ(c.number, number) << int(c.port) << "/" << int(c.kind);
    }
}

TEST_F(CorvoInterfControllerTest, PortListGrowsByTheNetworkPortsWhileNetworkingIsOn)
{
    CCF::ITF::PortListC ports;
    m_interf->getPortList(ports);
    ASSERT_EQ(5U, ports.size());
    for (unsigned char n = 0; n < 5; ++n) {
        EXPECT_EQ(CCF::ITF::PortListElementC(n, 0, n), ports[n]);
    }

    m_interf->setNetworkFlags(0x04, true);
    ports.clear();
    m_interf->getPortList(ports);
    ASSERT_EQ(8U, ports.size());
    EXPECT_EQ(CCF::ITF::PortListElementC(6, 1, 1), ports[5]);
    EXPECT_EQ(CCF::ITF::PortListElementC(7, 1, 2), ports[6]);
    EXPECT_EQ(CCF::ITF::PortListElementC(8, 1, 3), ports[7]);

    m_interf->setNetworkFlags(0x04, false);
    EXPECT_FALSE(m_interf->hasExtraPorts());
}

TEST_F(CorvoInterfControllerTest, InterfacesGoOnlyToFreePortsAndAreDeletedWhenRemovedOrReplaced)
{
    struct Case {
        unsigned char port, type;
        long rc;
    };
    // Port 0 is restricted, port 5 reserved, types from 10 on unknown.
    const Case refused[] = {{0, 2, CPI::RC_NOTOK}, {5, 2, CPI::RC_NOTOK}, {9, 2, CPI::RC_NOTOK},
                            {1, 10, CPI::RC_NOTOK}, {1, 255, CPI::RC_NOTOK}};
    for (const Case& c : refused) {
        RecordingInterfaceC interface(c.type, nullptr);
        EXPECT_EQ(c.rc, m_interf->attachInterface(c.port, &interface)) << int(c.port) << "/" << int(c.type);
    }

    bool firstDeleted = false;
    auto* first = new RecordingInterfaceC(2, &firstDeleted);
    ASSERT_EQ(CPI::RC_OK, m_interf->attachInterface(1, first));
    EXPECT_EQ(m_interf->getPortAccess(1), first->writer);
    EXPECT_EQ(m_interf->getPortAccess(1), first->reader);

    bool secondDeleted = false;
    auto* second = new RecordingInterfaceC(2, &secondDeleted);
    ASSERT_EQ(CPI::RC_OK, m_interf->attachInterface(1, second));
    EXPECT_TRUE(firstDeleted);

    bool otherDeleted = false;
    ASSERT_EQ(CPI::RC_OK, m_interf->attachInterface(3, new RecordingInterfaceC(0, &otherDeleted)));
    m_interf->removeInterfaces(2);
    EXPECT_TRUE(secondDeleted);
    EXPECT_FALSE(otherDeleted);

    // A used port takes no free write.
    const unsigned char data[] = {1, 2, 3};
    EXPECT_EQ(CPI::RC_NOTOK, m_interf->writeToFreePort(3, 0, data, sizeof data, 0));
    EXPECT_EQ(CPI::RC_NOTOK, m_interf->writeToFreePort(0, 0, data, sizeof data, 0));
    // Serial port 5 and network port 3 cannot be named.
    EXPECT_EQ(CPI::RC_NA, m_interf->writeToFreePort(5, 0, data, sizeof data, 0));
    EXPECT_EQ(CPI::RC_NA, m_interf->writeToFreePort(3, 1, data, sizeof data, 0));

    // Removed while its flag lives: the controller's teardown would tell a
    // flag gone with this test's frame.
    m_interf->removeInterfaces(0);
    EXPECT_TRUE(otherDeleted);
}

// Interfaces put on a port and removed over and over from another thread
// (a configuration activated from the screens or a remote command) while the
// firmware stops and starts the controller: the walks over the ports' tasks,
// devices and interfaces see each child whole (under the address sanitizer
// an interface deleted under a walk fails, under the thread sanitizer a
// change unordered with a walk).
TEST_F(CorvoInterfControllerTest, InterfacesAttachedAndRemovedWhileTheControllerStopsAndStarts)
{
    m_interf->init(BSS::TSK::StartModeT{});
    m_interf->start(BSS::TSK::StartModeT{});
    for (int round = 0; round < 3; ++round) {
        std::atomic<bool> stopped{false};
        std::atomic<int> changes{0};
        std::thread configuration([&] {
            while (!stopped.load()) {
                EXPECT_EQ(CPI::RC_OK, m_interf->attachInterface(1, new RecordingInterfaceC(2, nullptr)));
                m_interf->removeInterfaces(2);
                changes.fetch_add(1);
                changes.notify_all();
            }
        });
        changes.wait(0);
        m_interf->stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_interf->waitForStop(TestSupport::HANG_BOUND_MS));
        stopped = true;
        configuration.join();
        m_interf->cleanup(BSS::TSK::StopModeT{});
        m_interf->init(BSS::TSK::StartModeT{});
        m_interf->start(BSS::TSK::StartModeT{});
    }
    bool deleted = false;
    ASSERT_EQ(CPI::RC_OK, m_interf->attachInterface(1, new RecordingInterfaceC(2, &deleted)));
    m_interf->stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(deleted) << "the stop removes the interfaces";
    EXPECT_TRUE(m_interf->waitForStop(TestSupport::HANG_BOUND_MS));
    m_interf->cleanup(BSS::TSK::StopModeT{});
}

TEST_F(CorvoInterfControllerTest, PortsOfTheDebuggerAndTheConsoleTakeEveryOperationWithoutEffect)
{
    CorvoInterfControllerC interf(m_task.get(), 3, 4);
    EXPECT_EQ(PORT_DEBUGGER, interf.getPortState(3));
    EXPECT_EQ(PORT_CONSOLE, interf.getPortState(4));
    EXPECT_EQ(PORT_RESTRICTED, interf.getPortState(0));
    EXPECT_EQ(PORT_RESERVED, interf.getPortState(5));

    bool deleted = false;
    EXPECT_EQ(CPI::RC_OK, interf.attachInterface(3, new RecordingInterfaceC(2, &deleted)));
    EXPECT_TRUE(deleted);
    EXPECT_EQ(CPI::RC_OK, interf.addRS232PortDevice(4, device(u"RS232", 9600)));
    EXPECT_EQ(nullptr, interf.getRS232DeviceController(4));
    EXPECT_EQ(CPI::RC_OK, interf.removeRS232PortDevice(4));
    EXPECT_EQ(nullptr, interf.getPortAccess(3));
    bool ordex = true;
    EXPECT_EQ(CPI::RC_NOTOK, interf.isOrdexPort(3, &ordex));
    EXPECT_FALSE(ordex);
}

TEST_F(CorvoInterfControllerTest, DevicesReachTheInterfacesAndTheBridgeSettingsWinWhileItIsThere)
{
    auto* interface = new RecordingInterfaceC(2, nullptr);
    ASSERT_EQ(CPI::RC_OK, m_interf->attachInterface(2, interface));
    RS232PortSettingsT own;
    own.baudRate = 19200;
    ASSERT_EQ(CPI::RC_OK, m_interf->setRS232PortSettings(2, own));
    EXPECT_EQ(19200U, m_interf->getAppliedPortSettings(2)->baudRate);

    ASSERT_EQ(CPI::RC_OK, m_interf->addRS232PortDevice(2, device(u"RS232", 38400)));
    CDV::COM::DevControllerC* main = m_interf->getRS232DeviceController(2);
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(main, interface->device);
    EXPECT_EQ(38400U, m_interf->getAppliedPortSettings(2)->baudRate);

    ASSERT_EQ(CPI::RC_OK, m_interf->addRS232BridgeDevice(2, device(u"RS232", 57600)));
    EXPECT_NE(nullptr, m_interf->findRS232BridgeDevice(2));
    EXPECT_EQ(57600U, m_interf->getAppliedPortSettings(2)->baudRate);
    EXPECT_EQ(main, interface->device);
    ASSERT_EQ(CPI::RC_OK, m_interf->removeRS232BridgeDevice(2));
    EXPECT_EQ(38400U, m_interf->getAppliedPortSettings(2)->baudRate);

    // A device replaced on the port is let go by the interfaces while it lives.
    ASSERT_EQ(CPI::RC_OK, m_interf->addRS232PortDevice(2, device(u"RS232", 38400)));
    EXPECT_TRUE(interface->heldWasOnline);
    main = m_interf->getRS232DeviceController(2);
    EXPECT_EQ(main, interface->device);

    ASSERT_EQ(CPI::RC_OK, m_interf->removeRS232PortDevice(2));
    EXPECT_EQ(nullptr, m_interf->getRS232DeviceController(2));
    EXPECT_EQ(nullptr, interface->device);
    EXPECT_EQ(19200U, m_interf->getAppliedPortSettings(2)->baudRate);

    // Port 0 takes a device but keeps it; port 5 takes none.
    EXPECT_EQ(CPI::RC_OK, m_interf->addRS232PortDevice(0, device(u"RS232", 9600)));
    EXPECT_NE(nullptr, m_interf->getRS232DeviceController(0));
    EXPECT_EQ(CPI::RC_NOTOK, m_interf->removeRS232PortDevice(0));
    EXPECT_EQ(CPI::RC_NOTOK, m_interf->addRS232PortDevice(5, device(u"RS232", 9600)));
    EXPECT_EQ(CPI::RC_NOTOK, m_interf->setRS232PortSettings(0, own));
    EXPECT_EQ(CPI::RC_NOTOK, m_interf->setRS232PortSettings(5, own));
    EXPECT_EQ(CPI::RC_OK, m_interf->setRS232PortSettings(6, own));
    EXPECT_EQ(CPI::RC_NA, m_interf->setNetPortSettings(4, BSS::NET::NetPortCfgT{}, false));
    EXPECT_EQ(CPI::RC_OK, m_interf->setNetPortSettings(3, BSS::NET::NetPortCfgT{}, true));
}

TEST_F(CorvoInterfControllerTest, NetworkPortsKeepTheirConfigurationWhileNetworkingIsOff)
{
    for (unsigned char net = 1; net <= 3; ++net) {
        ASSERT_NE(nullptr, m_interf->getNetPortPseudoDevice(net)) << int(net);
    }
    EXPECT_EQ(nullptr, m_interf->getNetPortPseudoDevice(0));
    EXPECT_EQ(nullptr, m_interf->getNetPortPseudoDevice(4));
    CDV::NET::NetPortPseudoDeviceC* device = m_interf->getNetPortPseudoDevice(2);

    BSS::NET::NetPortCfgT client;
    client.mode = BSS::NET::NETPORT_CLIENT;
    // Stored but not applied while networking is off.
    ASSERT_EQ(CPI::RC_OK, m_interf->setNetPortSettings(2, client, false));
    EXPECT_EQ(BSS::NET::NETPORT_NONE, device->getMode());

    m_interf->setNetworkFlags(0x01, true);
    EXPECT_EQ(BSS::NET::NETPORT_CLIENT, device->getMode());
    EXPECT_EQ(BSS::NET::NETPORT_NONE, m_interf->getNetPortPseudoDevice(1)->getMode());
    m_interf->setNetworkFlags(0x01, false);
    EXPECT_EQ(BSS::NET::NETPORT_NONE, device->getMode());
    m_interf->setNetworkFlags(0x02, true);
    EXPECT_EQ(BSS::NET::NETPORT_CLIENT, device->getMode());

    // An interface on network port 2 (port number 7) uses the port and its device.
    auto* interface = new RecordingInterfaceC(2, nullptr);
    ASSERT_EQ(CPI::RC_OK, m_interf->attachInterface(7, interface));
    EXPECT_EQ(device, interface->device);
    EXPECT_NE(nullptr, interface->writer);
    m_interf->removeInterfaces(2);
    m_interf->setNetworkFlags(0x02, false);
}

TEST_F(CorvoInterfControllerTest, NetworkPortStatesReachTheNetPortSubjectMapped)
{
    struct RecordingObserverC : BSS::TSK::ObserverC {
        void update(unsigned short event, unsigned long param) override { seen.emplace_back(event, param); }
        std::vector<std::pair<unsigned short, unsigned long>> seen;
    } observer;
    observer.attach(m_interf->getNetPortSubject());
    BSS::TSK::SubjectC* online = m_interf->getNetPortPseudoDevice(3)->getOnlineSubject();
    for (unsigned long state : {0UL, 1UL, 2UL, 3UL, 0x80000003UL, 4UL, 0x80UL}) {
        online->notify(0, state);
    }
    const std::vector<std::pair<unsigned short, unsigned long>> expected = {
        {3, 0}, {3, 1}, {3, 3}, {3, 2}, {3, 0x80}};
    EXPECT_EQ(expected, observer.seen);
}

namespace {

// The outside world's side of the ports: every call as one line.
class RecordingConnectorC : public CCF::ITF::PortConnectorI {
public:
    long connectPort(unsigned char index, BSS::BIO::ReaderC* reader, BSS::BIO::WriterC* writer) override
    {
        return record("connect " + std::to_string(index) + (reader ? " reader" : "") + (writer ? " writer" : ""));
    }
    long setTerminalMode(unsigned char index, bool on) override
    {
        return record("terminal " + std::to_string(index) + (on ? " on" : " off"));
    }
    long setPortReader(unsigned char index, BSS::BIO::ReaderC* reader) override
    {
        return record("reader " + std::to_string(index) + (reader ? " set" : " none"));
    }
    long disconnectPort(unsigned char index) override { return record("disconnect " + std::to_string(index)); }

    std::vector<std::string> calls()
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    bool waitForCalls(std::size_t count)
    {
        return TestSupport::eventually([&] { return calls().size() >= count; });
    }

private:
    long record(const std::string& call)
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
        return CPI::RC_OK;
    }
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// Whatever reaches it, kept as it came.
class ByteCollectorC : public BSS::BIO::ReadConsumerC {
public:
    void procReadData(const unsigned char* data, unsigned short length) override
    {
        std::lock_guard lock(m_mutex);
        m_bytes.append(reinterpret_cast<const char*>(data), length);
    }
    std::string bytes()
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }

private:
    std::mutex m_mutex;
    std::string m_bytes;
};

class CorvoInterfControllerFrameCollectorC : public CIO::QX2::QX2ConsumerC {
public:
    void procQX2(const unsigned char* frame) override
    {
        const unsigned short checksumAt = static_cast<unsigned short>(frame[2] | frame[3] << 8);
        frames.emplace_back(frame, frame + checksumAt + 2);
    }
    std::vector<std::vector<unsigned char>> frames;
};

constexpr unsigned char PTY_PORT = 3;

// The receiver's controller with serial port 3 on a pseudo-terminal, started
// so that the port's reader task runs.
class CorvoInterfPortsTest : public CorvoInterfControllerTest {
protected:
    void SetUp() override
    {
        BSS::HAL::ExtRS232PortC::setDevicePath(PTY_PORT, m_pty.slaveName());
        CorvoInterfControllerTest::SetUp();
        m_interf->start(BSS::TSK::StartModeT{});
    }
    void TearDown() override
    {
        if (m_interf) {
            m_interf->setOWIPortConnector(nullptr);
            m_interf->stop(BSS::TSK::StopModeT{});
            m_interf->cleanup(BSS::TSK::StopModeT{});
        }
        CorvoInterfControllerTest::TearDown();
        BSS::HAL::ExtRS232PortC::setDevicePath(PTY_PORT, "");
    }

    speed_t lineSpeed() const
    {
        const termios settings = m_pty.lineSettings();
        return ::cfgetospeed(&settings);
    }

    TestSupport::PtyPair m_pty;
};

} // namespace

TEST_F(CorvoInterfPortsTest, AnApplicationMessageWrittenToAFreePortIsAQX2FrameOnTheLine)
{
    // An application message as the applications frame it: QX2 message 204,
    // body 3, the application id (little-endian), the data.
    const std::string text = "stake 17 set out";
    unsigned char frame[522] = {};
    frame[5] = 3;
    frame[6] = 0x34;
    frame[7] = 0x12;
    std::memcpy(frame + 8, text.data(), text.size());
    const unsigned short length = CIO::QX2::wrapQX2Msg(204, -1, static_cast<unsigned short>(3 + text.size()),
                                                       sizeof frame, frame);
    ASSERT_GT(length, 0);

    ASSERT_EQ(CPI::RC_OK, m_interf->writeToFreePort(PTY_PORT, 0, frame, length, 0));
    const std::vector<std::uint8_t> line = m_pty.read(length, TestSupport::HANG_BOUND_MS);
    ASSERT_EQ(length, line.size());

    CIO::QX2::QX2DecoderC decoder;
    CorvoInterfControllerFrameCollectorC collector;
    decoder.attach(&collector);
    decoder.procReadData(line.data(), static_cast<unsigned short>(line.size()));
    decoder.detach(&collector);
    ASSERT_EQ(1U, collector.frames.size());
    const std::vector<unsigned char>& got = collector.frames[0];
    EXPECT_EQ(204, got[4]);
    ASSERT_EQ(length, got.size());
    EXPECT_EQ(3, got[5]);
    EXPECT_EQ(0x1234, got[6] | got[7] << 8);
    EXPECT_EQ(text, std::string(got.begin() + 8, got.end() - 2));

    // A terminal on the port takes only writes of mode 2.
    ASSERT_EQ(CPI::RC_OK, m_interf->closePort(PTY_PORT));
    EXPECT_EQ(CPI::RC_NA, m_interf->writeToFreePort(PTY_PORT, 0, frame, length, 0));
    EXPECT_EQ(CPI::RC_OK, m_interf->writeToFreePort(PTY_PORT, 0, frame, length, 2));
    EXPECT_EQ(length, m_pty.read(length, TestSupport::HANG_BOUND_MS).size());
}

TEST_F(CorvoInterfPortsTest, TheLineReachesTheInterfaceThroughTheBridgeAndTheMainSlot)
{
    auto* interface = new RecordingInterfaceC(0, nullptr);
    ASSERT_EQ(CPI::RC_OK, m_interf->attachInterface(PTY_PORT, interface));
    ByteCollectorC consumer;
    interface->reader->attach(&consumer);
    m_pty.write("$GPGGA,1*00\r\n");
    EXPECT_TRUE(TestSupport::eventually([&] { return consumer.bytes() == "$GPGGA,1*00\r\n"; })) << consumer.bytes();
    ASSERT_EQ(CPI::RC_OK, interface->writer->write(reinterpret_cast<const unsigned char*>("ack"), 3));
    const std::vector<std::uint8_t> answer = m_pty.read(3, TestSupport::HANG_BOUND_MS);
    EXPECT_EQ("ack", std::string(answer.begin(), answer.end()));
    interface->reader->detach(&consumer);
}

TEST_F(CorvoInterfPortsTest, TheSettingsOfTheNearestDeviceReachTheSerialPort)
{
    RS232PortSettingsT own;
    own.baudRate = 9600;
    ASSERT_EQ(CPI::RC_OK, m_interf->setRS232PortSettings(PTY_PORT, own));
    EXPECT_EQ(speed_t(B9600), lineSpeed());
    unsigned long baud = 0;
    ASSERT_EQ(CPI::RC_OK, m_interf->getBaudRate(PTY_PORT, baud));
    EXPECT_EQ(9600U, baud);
    BSS::HAL::ExtRS232PortC* port = m_interf->getRS232Port(PTY_PORT, false);
    ASSERT_NE(nullptr, port);

    ASSERT_EQ(CPI::RC_OK, m_interf->addRS232PortDevice(PTY_PORT, device(u"RS232", 19200)));
    auto* main = dynamic_cast<CDV::COM::RS232ControllerC*>(m_interf->getRS232DeviceController(PTY_PORT));
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(speed_t(B19200), lineSpeed());
    EXPECT_EQ(port, main->getRS232Port());

    // A bridge device takes the port from the main device while it is there.
    ASSERT_EQ(CPI::RC_OK, m_interf->addRS232BridgeDevice(PTY_PORT, device(u"RS232", 38400)));
    auto* bridge = dynamic_cast<CDV::COM::RS232ControllerC*>(m_interf->findRS232BridgeDevice(PTY_PORT));
    ASSERT_NE(nullptr, bridge);
    EXPECT_EQ(speed_t(B38400), lineSpeed());
    EXPECT_EQ(port, bridge->getRS232Port());
    EXPECT_EQ(nullptr, main->getRS232Port());
    ASSERT_EQ(CPI::RC_OK, m_interf->removeRS232BridgeDevice(PTY_PORT));
    EXPECT_EQ(speed_t(B19200), lineSpeed());
    EXPECT_EQ(port, main->getRS232Port());

    ASSERT_EQ(CPI::RC_OK, m_interf->removeRS232PortDevice(PTY_PORT));
    EXPECT_EQ(speed_t(B9600), lineSpeed());

    // Serial port 5 has no baud rate to tell, network ports have none.
    EXPECT_EQ(CPI::RC_NOTOK, m_interf->getBaudRate(5, baud));
    EXPECT_EQ(CPI::RC_NOTOK, m_interf->getBaudRate(6, baud));
}

// The system's own controllers: a serial device with a Bluetooth module as
// its bridge. The module holds the port until its link is in data mode;
// then the port's users reach the remote device through it.
TEST_F(CorvoInterfPortsTest, ABluetoothBridgeFromTheSystemsMakerHandsThePortOverOnceLinked)
{
    CDV::COM::SystemDevControllerMakerC systemMaker;
    CDV::COM::TEST::ScriptedModemC module(m_pty);
    module.answer("///", {"\r\nOK\r\n"});
    module.answer("AT*ADWDRP=0,0012F3000001,3,0,\"\",1\r", {"\r\nOK\r\n"});
    module.answer("AT*ADDM\r", {"\r\nOK\r\n"});
    module.dataModeAfter("AT*ADDM\r");

    ASSERT_EQ(CPI::RC_OK, m_interf->addRS232PortDevice(PTY_PORT, device(u"RS232", 115200)));
    CDT::FIL::DeviceHeaderT header;
    std::char_traits<char16_t>::copy(header.name, u"Connect Blue", 13);
    header.proxyClass = 3; // the Bluetooth module proxies' class
    DeviceProxyPtrT bridgeProxy;
    EXPECT_EQ(m_interf->getDeviceProxyCollection()->getProxyFactory()->generateProxy(header, bridgeProxy), CPI::RC_OK);
    ASSERT_TRUE(bridgeProxy);
    ASSERT_EQ(CPI::RC_OK, m_interf->addRS232BridgeDevice(PTY_PORT, bridgeProxy));
    auto* bluetooth = dynamic_cast<CDV::COM::Bluetooth1C*>(m_interf->findRS232BridgeDevice(PTY_PORT));
    ASSERT_NE(nullptr, bluetooth) << "made by the system's maker";
    EXPECT_NE(nullptr, dynamic_cast<CDV::COM::RS232ControllerC*>(m_interf->getRS232DeviceController(PTY_PORT)));

    const auto* data = reinterpret_cast<const unsigned char*>("$PKVAQ,1");
    EXPECT_EQ(CPI::RC_NOTOK, m_interf->writeToFreePort(PTY_PORT, 0, data, 8, 2)) << "the module holds the port";
    bluetooth->setAddress("0012F3000001");
    bluetooth->getControlTask()->setTimeoutValue(20);
    ASSERT_TRUE(module.waitForCommand("AT*ADDM\r"));
    EXPECT_TRUE(TestSupport::eventually([&] {
        return m_interf->writeToFreePort(PTY_PORT, 0, data, 8, 2) == CPI::RC_OK;
    })) << "the port is the users' once the link is up";
    EXPECT_TRUE(module.waitForData("$PKVAQ,1"));
    ASSERT_EQ(CPI::RC_OK, m_interf->removeRS232BridgeDevice(PTY_PORT));
    ASSERT_EQ(CPI::RC_OK, m_interf->removeRS232PortDevice(PTY_PORT));
}

// The system's own phone on the receiver's port: made by the system's
// maker, set up by its proxy and started with the port, it initialises the
// handset and holds the port while it is not in data mode.
TEST_F(CorvoInterfPortsTest, AGsmPhoneFromTheSystemsMakerInitialisesTheHandsetOnThePort)
{
    CDV::COM::SystemDevControllerMakerC systemMaker;
    CDV::COM::TEST::ScriptedModemC handset(m_pty);
    for (const char* command : {"AT\r", "AT&FE0Q0V1X4S0=1\r", "AT+CMEE=0\r", "AT&W0\r", "AT+CBST=71,0,1\r"}) {
        handset.answer(command, {"\r\nOK\r\n"});
    }
    handset.answer("AT+CPIN?\r", {"\r\n+CPIN: READY\r\n\r\nOK\r\n"});
    handset.answer("AT+CREG?\r", {"\r\n+CREG: 0,1\r\n\r\nOK\r\n"});

    ASSERT_EQ(CPI::RC_OK, m_interf->addRS232PortDevice(PTY_PORT, device(u"GSM", 19200)));
    auto* phone = dynamic_cast<CDV::COM::PhoneBaseC*>(m_interf->getRS232DeviceController(PTY_PORT));
    ASSERT_NE(nullptr, phone) << "made by the system's maker";
    ASSERT_TRUE(handset.waitForCommand("AT+CBST=71,0,1\r")) << "initialised, unlocked, registered";
    EXPECT_TRUE(TestSupport::eventually([&] { return phone->getState() == CDV::COM::CDDeviceBaseC::READY; }));
    const auto* data = reinterpret_cast<const unsigned char*>("$PKVAQ,1");
    EXPECT_EQ(CPI::RC_NOTOK, m_interf->writeToFreePort(PTY_PORT, 0, data, 8, 2)) << "the phone holds the port";
    ASSERT_EQ(CPI::RC_OK, m_interf->removeRS232PortDevice(PTY_PORT));
}

// The system's radio controller on the receiver's port: the proxy's channel
// reaches the radio as its command, and the port is the users' again after.
TEST_F(CorvoInterfPortsTest, ARadioFromTheSystemsMakerTakesItsChannelThroughThePort)
{
    CDV::COM::SystemDevControllerMakerC systemMaker;
    CDV::COM::TEST::ScriptedPeerC radio(m_pty);
    radio.answer("SL&-=03\r", {"OK\r\n"});

    auto* devices = m_interf->getDeviceProxyCollection();
    DeviceProxyPtrT proxy = devices->findByName(u"Satelline 3AS");
    ASSERT_TRUE(proxy);
    proxy->setPortNum(PTY_PORT);
    ASSERT_EQ(CPI::RC_OK, devices->change(proxy));
    devices->loadDeviceList(0, 0);
    ASSERT_EQ(CPI::RC_OK, m_interf->addRS232PortDevice(PTY_PORT, proxy));
    ASSERT_EQ(CPI::RC_OK, devices->setActive(proxy));
    auto* controller = dynamic_cast<CDV::COM::Sat3ASControllerC*>(m_interf->getRS232DeviceController(PTY_PORT));
    ASSERT_NE(nullptr, controller) << "made by the system's maker";
    controller->setAnswerTimeout(CDV::COM::TEST::ANSWERED_WITHIN_MS);

    auto* radioProxy = dynamic_cast<CCF::ITF::Sat3ASRadioProxyC*>(proxy.get());
    ASSERT_NE(nullptr, radioProxy);
    EXPECT_EQ(CPI::RC_OK, radioProxy->setChannel(-3));
    EXPECT_EQ("SL&-=03\rSL**>\r", radio.transcriptOf(14));
    const auto* data = reinterpret_cast<const unsigned char*>("$PKVAQ,1");
    EXPECT_EQ(CPI::RC_OK, m_interf->writeToFreePort(PTY_PORT, 0, data, 8, 2));
    EXPECT_EQ("SL&-=03\rSL**>\r$PKVAQ,1", radio.transcriptOf(22));
    ASSERT_EQ(CPI::RC_OK, m_interf->removeRS232PortDevice(PTY_PORT));
}

TEST_F(CorvoInterfPortsTest, AnExclusiveHolderWritesAloneUntilItReleasesThePort)
{
    BSS::HAL::ExtRS232PortC* port = m_interf->getRS232Port(PTY_PORT, true);
    ASSERT_NE(nullptr, port);
    EXPECT_EQ(nullptr, m_interf->getRS232Port(PTY_PORT, true)) << "held already";
    EXPECT_EQ(port, m_interf->getRS232Port(PTY_PORT, false));

    // The port's users are refused; the holder writes to the port itself.
    const auto* other = reinterpret_cast<const unsigned char*>("user");
    EXPECT_EQ(CPI::RC_NOTOK, m_interf->writeToFreePort(PTY_PORT, 0, other, 4, 0));
    ASSERT_EQ(CPI::RC_OK, port->write(reinterpret_cast<const unsigned char*>("holder"), 6));
    const std::vector<std::uint8_t> line = m_pty.read(6, TestSupport::HANG_BOUND_MS);
    EXPECT_EQ("holder", std::string(line.begin(), line.end()));

    ASSERT_EQ(CPI::RC_OK, m_interf->releaseRS232Port(PTY_PORT));
    ASSERT_EQ(CPI::RC_OK, m_interf->writeToFreePort(PTY_PORT, 0, other, 4, 0));
    const std::vector<std::uint8_t> after = m_pty.read(4, TestSupport::HANG_BOUND_MS);
    EXPECT_EQ("user", std::string(after.begin(), after.end()));
    EXPECT_NE(nullptr, m_interf->getRS232Port(PTY_PORT, true)) << "free again";
    EXPECT_EQ(CPI::RC_OK, m_interf->releaseRS232Port(PTY_PORT));

    EXPECT_EQ(CPI::RC_NOTOK, m_interf->releaseRS232Port(6));
    EXPECT_EQ(nullptr, m_interf->getRS232Port(6, false));
    CorvoInterfControllerC withDebugger(m_task.get(), PTY_PORT);
    EXPECT_EQ(nullptr, withDebugger.getRS232Port(PTY_PORT, false));
}

TEST_F(CorvoInterfPortsTest, ADeviceThatDoesNotStopIsKilledBeforeItIsDeleted)
{
    struct StubbornMakerC : CCF::ITF::TEST::FakeMakerC {
        CDV::COM::RS232ControllerC* makeRS232Controller(CDV::COM::InBetweenPortC*) override
        {
            return new CDV::COM::TEST::StubbornDeviceC(PTY_PORT, steps);
        }
        CDV::COM::TEST::StubbornStepsT steps;
    } maker;
    CDV::COM::DevControllerMakerI::install(&maker);
    EXPECT_EQ(CPI::RC_OK, m_interf->addRS232PortDevice(PTY_PORT, device(u"RS232", 9600)));
    CDV::COM::DevControllerMakerI::install(&m_maker);
    EXPECT_TRUE(TestSupport::eventually([&] { return maker.steps.stepping.load(); })) << "the device was started";

    // Stopped and cleaned up with the device still in its step, then
    // deleted with the device (here, while the steps it records live): the
    // controller has ended the device's thread before the device goes.
    m_interf->stop(BSS::TSK::StopModeT{});
    m_interf->cleanup(BSS::TSK::StopModeT{});
    m_interf.reset();
    EXPECT_FALSE(maker.steps.ranOnWhenDeleted);
}

TEST_F(CorvoInterfPortsTest, TheConnectorIsToldOfInterfacesInTheOrderTheyComeAndGo)
{
    RecordingConnectorC connector;
    m_interf->setOWIPortConnector(&connector);

    // An input leaves the port to the outside world for writing only; an
    // export job takes it whole; removing them hands the port back.
    ASSERT_EQ(CPI::RC_OK, m_interf->attachInterface(1, new RecordingInterfaceC(2, nullptr)));
    ASSERT_EQ(CPI::RC_OK, m_interf->attachInterface(7, new RecordingInterfaceC(1, nullptr)));
    m_interf->removeInterfaces(2);
    m_interf->removeInterfaces(1);
    ASSERT_TRUE(connector.waitForCalls(5));
    const std::vector<std::string> expected = {"disconnect 1", "connect 1 writer", "disconnect 6",
                                               "connect 1 reader writer", "connect 6 reader writer"};
    EXPECT_EQ(expected, connector.calls());

    // Configuring offers every port with an index but the reserved one.
    RecordingConnectorC offered;
    m_interf->setOWIPortConnector(&offered);
    m_interf->refreshPorts();
    const std::vector<std::string> all = {"connect 0 reader writer", "connect 1 reader writer",
                                          "connect 2 reader writer", "connect 3 reader writer",
                                          "connect 4 reader writer", "connect 5 reader writer",
                                          "connect 6 reader writer", "connect 7 reader writer"};
    EXPECT_EQ(all, offered.calls());
}

namespace {

// Keeps a command task inside one command until released, so that what is
// posted meanwhile fills its queue.
class CorvoInterfTaskHoldC : public BSS::TSK::CommandC {
public:
    void execute(BSS::TSK::Param0T param0, unsigned short event, unsigned long param) override
    {
        dispatch(param0, event, param);
    }
    // False when the task keeps refusing the hold.
    bool take(BSS::TSK::CommandTaskC* task)
    {
        if (!TestSupport::eventually(
                [&] { return task->requestExecution(&CorvoInterfTaskHoldC::hold, this, 0, 0) == CPI::RC_OK; })) {
            return false;
        }
        m_held.get_future().wait();
        return true;
    }
    void release() { m_release.set_value(); }
    void nothing(unsigned short, unsigned long) {}

private:
    void hold(unsigned short, unsigned long)
    {
        const std::shared_future<void> released = m_released;
        m_held.set_value();
        released.wait();
    }

    std::promise<void> m_held;
    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
};

// Stops the command task with the batch of the connector's calls that port 1's
// interface makes queued behind its stop marker: the end of the run drops it.
void dropABatchAtTheRunsEnd(BSS::TSK::CommandTaskC& task, CorvoInterfControllerC& interf,
                            RecordingConnectorC& connector)
{
    CorvoInterfTaskHoldC holder;
    ASSERT_TRUE(holder.take(&task));
    task.stop(BSS::TSK::StopModeT{});
    EXPECT_EQ(CPI::RC_OK, interf.attachInterface(1, new RecordingInterfaceC(2, nullptr)));
    holder.release();
    ASSERT_TRUE(task.waitForStop(TestSupport::HANG_BOUND_MS));
    EXPECT_TRUE(connector.calls().empty()) << "the batch went with the run";
}

} // namespace

// The device list's notifications or any other burst can fill the command
// queue; calls for the connector made while it refuses commands still reach
// the connector, in order, once the task is through.
TEST_F(CorvoInterfControllerTest, ConnectorCallsMadeWhileTheCommandQueueIsFullStillArriveInOrder)
{
    RecordingConnectorC connector;
    m_interf->setOWIPortConnector(&connector);
    CorvoInterfTaskHoldC holder;
    ASSERT_TRUE(holder.take(m_task.get()));
    while (m_task->requestExecution(&CorvoInterfTaskHoldC::nothing, &holder, 0, 0) == CPI::RC_OK) {
    }

    // Nothing returns early while the task is held.
    EXPECT_EQ(CPI::RC_OK, m_interf->attachInterface(1, new RecordingInterfaceC(2, nullptr)));
    EXPECT_EQ(CPI::RC_OK, m_interf->attachInterface(7, new RecordingInterfaceC(1, nullptr)));
    m_interf->removeInterfaces(2);
    m_interf->removeInterfaces(1);
    EXPECT_TRUE(connector.calls().empty()) << "the task is held";
    holder.release();
    ASSERT_TRUE(connector.waitForCalls(5));
    const std::vector<std::string> expected = {"disconnect 1", "connect 1 writer", "disconnect 6",
                                               "connect 1 reader writer", "connect 6 reader writer"};
    EXPECT_EQ(expected, connector.calls());
}

// The command task stops with the batch of the connector's calls queued
// behind its stop marker, and the end of its run drops the batch: the calls
// wait, and reach the connector in order with those made once the task runs
// again.
TEST_F(CorvoInterfControllerTest, ConnectorCallsQueuedBehindTheTasksStopArriveAfterItsRestart)
{
    RecordingConnectorC connector;
    m_interf->setOWIPortConnector(&connector);
    ASSERT_NO_FATAL_FAILURE(dropABatchAtTheRunsEnd(*m_task, *m_interf, connector));
    m_task->start(BSS::TSK::StartModeT{});
    m_interf->removeInterfaces(2);
    ASSERT_TRUE(connector.waitForCalls(3));
    const std::vector<std::string> expected = {"disconnect 1", "connect 1 writer", "connect 1 reader writer"};
    EXPECT_EQ(expected, connector.calls());
}

// The calls whose batch the end of the task's run dropped, and those added
// to it up to the drop, are posted again for the next run: they reach the
// connector once the task runs again, with no later call needed.
TEST_F(CorvoInterfControllerTest, ConnectorCallsOfABatchTheRunsEndDroppedArriveAtTheRestart)
{
    RecordingConnectorC connector;
    m_interf->setOWIPortConnector(&connector);
    ASSERT_NO_FATAL_FAILURE(dropABatchAtTheRunsEnd(*m_task, *m_interf, connector));
    m_task->start(BSS::TSK::StartModeT{});
    ASSERT_TRUE(connector.waitForCalls(2));
    const std::vector<std::string> expected = {"disconnect 1", "connect 1 writer"};
    EXPECT_EQ(expected, connector.calls());
}

// The controller goes while the batch of its calls waits behind the command
// task's stop marker: its destructor waits for the batch until the end of
// the task's run drops it, and returns.
TEST_F(CorvoInterfControllerTest, TheControllerGoesOnceTheTasksStopDropsItsQueuedBatch)
{
    RecordingConnectorC connector;
    m_interf->setOWIPortConnector(&connector);
    CorvoInterfTaskHoldC holder;
    ASSERT_TRUE(holder.take(m_task.get()));
    m_task->stop(BSS::TSK::StopModeT{});
    EXPECT_EQ(CPI::RC_OK, m_interf->attachInterface(1, new RecordingInterfaceC(2, nullptr)));
    m_interf->getDeviceProxyCollection()->disconnect(&m_list);
    std::future<void> waiting = m_task->nextQuestion();
    std::thread going([this] { m_interf.reset(); });
    // The destructor asks whether the task runs as it waits, under the lock
    // that the notice of the run's end takes.
    const std::future_status asked = waiting.wait_for(TestSupport::HANG_BOUND);
    holder.release();
    EXPECT_EQ(asked, std::future_status::ready) << "the destructor never asked whether the task runs";
    going.join();
    EXPECT_FALSE(m_interf);
    EXPECT_TRUE(connector.calls().empty());
}

// The controller goes while the batch of its calls waits in the queue of a
// command task that does not run: the task's restart runs nothing for it
// (the sanitizer build reports a use after free otherwise), and the restarted
// task runs what is posted to it.
TEST_F(CorvoInterfControllerTest, ARestartRunsNoBatchOfAControllerThatWentWhileTheTaskWasStopped)
{
    RecordingConnectorC connector;
    m_interf->setOWIPortConnector(&connector);
    m_task->stop(BSS::TSK::StopModeT{});
    ASSERT_TRUE(m_task->waitForStop(TestSupport::HANG_BOUND_MS));
    EXPECT_EQ(CPI::RC_OK, m_interf->attachInterface(1, new RecordingInterfaceC(2, nullptr)));
    m_interf->getDeviceProxyCollection()->disconnect(&m_list);
    m_interf.reset();
    m_task->start(BSS::TSK::StartModeT{});
    CorvoInterfTaskHoldC holder;
    ASSERT_TRUE(holder.take(m_task.get()));
    holder.release();
    EXPECT_TRUE(connector.calls().empty());
}

TEST_F(CorvoInterfPortsTest, ATerminalHeardOnceTimesOutAndTheConnectorIsTold)
{
    RecordingConnectorC connector;
    m_interf->setOWIPortConnector(&connector);
    CDV::RxCommunicationControllerC* board = nullptr;
    EXPECT_EQ(CPI::RC_NA, m_interf->getRxController(board)) << "no terminal yet";

    // Heard once and then silent: dropped when its time is up.
    m_interf->notifyTerminalDetection(1, 0);
    ASSERT_TRUE(connector.waitForCalls(2));
    const std::vector<std::string> expected = {"terminal 1 on", "terminal 1 off"};
    EXPECT_EQ(expected, connector.calls());
    EXPECT_EQ(TERMINAL_NONE, m_interf->getTerminalState(1));
    EXPECT_EQ(CPI::RC_NA, m_interf->getRxController(board));

    // Terminals fixed on two ports never time out and are not reported.
    // One terminal: its port's board link.
    ASSERT_EQ(CPI::RC_OK, m_interf->closePort(1));
    ASSERT_EQ(CPI::RC_OK, m_interf->getRxController(board));
    ASSERT_NE(nullptr, board);
    CCF::RemoteKeyboardDisplayConfigC settings;
    EXPECT_EQ(CPI::RC_NOTOK, board->getRxSettings(settings)) << "no QX2 reader handed over yet";
    ASSERT_EQ(CPI::RC_OK, m_interf->closePort(3));
    EXPECT_EQ(CPI::RC_OVERFLOW, m_interf->getRxController(board));
    EXPECT_EQ(TERMINAL_FIXED, m_interf->getTerminalState(3));

    // The reserved port hears no terminal (detections run in order).
    m_interf->setOWIPortConnector(nullptr);
    EXPECT_EQ(CPI::RC_NOTOK, m_interf->closePort(9));
    m_interf->disableTerminalTimout(4, true);
    m_interf->notifyTerminalDetection(5, 0);
    m_interf->notifyTerminalDetection(4, 0);
    ASSERT_TRUE(TestSupport::eventually([&] { return m_interf->getTerminalState(4) == TERMINAL_LIVE; }));
    EXPECT_EQ(TERMINAL_NONE, m_interf->getTerminalState(5));
}

TEST_F(CorvoInterfPortsTest, TerminalBroadcastsGoToThePortsWithATerminalOnly)
{
    const auto* hello = reinterpret_cast<const unsigned char*>("hello");
    EXPECT_EQ(CPI::RC_OK, m_interf->broadcastRequest(hello, 5)) << "no terminal, nothing written";
    ASSERT_EQ(CPI::RC_OK, m_interf->closePort(PTY_PORT));
    ASSERT_EQ(CPI::RC_OK, m_interf->broadcastRequest(hello, 5));
    const std::vector<std::uint8_t> line = m_pty.read(5, TestSupport::HANG_BOUND_MS);
    EXPECT_EQ("hello", std::string(line.begin(), line.end()));
    // Another terminal on a port without a host device fails to be written.
    ASSERT_EQ(CPI::RC_OK, m_interf->closePort(1));
    EXPECT_NE(CPI::RC_OK, m_interf->broadcastRequest(hello, 5));
}

namespace {

// The version record a board answers with (message 13): component code
// 0x16, four numbers, two texts and a last number.
CDV::TEST::Bytes versionRecord(const char* text1, const char* text2)
{
    CDV::TEST::Bytes record = {1, 2, 9, 0x16};
    for (int i = 0; i < 16; ++i) {
        record.push_back(static_cast<unsigned char>(i + 1));
    }
    for (const char* text : {text1, text2}) {
        record.push_back(static_cast<unsigned char>(std::strlen(text)));
        record.insert(record.end(), text, text + std::strlen(text));
    }
    record.push_back(0x34);
    record.push_back(0x12);
    return record;
}

bool isVersionRequest(const CDV::TEST::Bytes& f)
{
    return f.size() > 8 && f[4] == 0x82 && f[8] == 0x13;
}

// A board on the pty that answers version requests, with the port's QX2
// input decoded into its link and the version announcements recorded; all
// of it leaves the port again when it goes.
class VersionBoardC {
public:
    VersionBoardC(TestSupport::PtyPair& line, CorvoInterfControllerC& interf)
        : board(line,
                [](const CDV::TEST::Bytes& f) {
                    return isVersionRequest(f) ? CDV::TEST::frame(0x13, -1, versionRecord("Board", "2026-12-01"))
                                               : CDV::TEST::Bytes{};
                }),
          m_interf(interf)
    {
        m_decoder.attach(&link);
        m_interf.getPortAccess(PTY_PORT)->attach(&m_decoder);
        events.attach(m_interf.getRxVersionInfoSubject());
    }
    ~VersionBoardC()
    {
        m_interf.setRxReaderEncoder(PTY_PORT, nullptr, nullptr);
        m_interf.getPortAccess(PTY_PORT)->detach(&m_decoder);
        events.detach();
    }
    VersionBoardC(const VersionBoardC&) = delete;
    VersionBoardC& operator=(const VersionBoardC&) = delete;

    CDV::TEST::ScriptedBoardC board;
    CDV::TEST::BoardLinkC link;
    CDV::TEST::VersionEventsC events;

private:
    CorvoInterfControllerC& m_interf;
    CIO::QX2::QX2DecoderC m_decoder;
};

} // namespace

// The board on the pty answers version requests; the port's QX2 input is
// decoded into receiver messages as the outside world hands it over.
TEST_F(CorvoInterfPortsTest, ATerminalsVersionIsAskedOverItsBoardLinkAndForgottenWhenItFallsSilent)
{
    VersionBoardC peer(m_pty, *m_interf);

    // Heard, but without a link the board is not asked. It is heard again
    // while the test looks: heard once, it is live for only 1.5 s, which a
    // loaded machine can let pass between two looks.
    ASSERT_TRUE(TestSupport::eventually([&] {
        m_interf->notifyTerminalDetection(PTY_PORT, 0);
        return m_interf->getTerminalState(PTY_PORT) == TERMINAL_LIVE;
    }));
    CDV::RxVersionInfoC info;
    EXPECT_EQ(CPI::RC_NA, m_interf->getRxVersionInfo(info));

    // The link handed over: asked once, answered, announced.
    m_interf->setRxReaderEncoder(PTY_PORT, &peer.link, m_interf->getPortAccess(PTY_PORT));
    ASSERT_TRUE(TestSupport::eventually([&] {
        m_interf->notifyTerminalDetection(PTY_PORT, 0);
        return !peer.events.seen().empty();
    }));
    const std::vector<std::pair<unsigned short, unsigned long>> known = {{1, 0}};
    EXPECT_EQ(known, peer.events.seen());
    ASSERT_EQ(CPI::RC_OK, m_interf->getRxVersionInfo(info));
    EXPECT_EQ(2, info.kind);
    EXPECT_STREQ("Board", info.text1);
    EXPECT_STREQ("2026-12-01", info.text2);
    EXPECT_EQ(1u, peer.board.frames().size());

    // Silent: the terminal is dropped and its version forgotten.
    ASSERT_TRUE(TestSupport::eventually([&] { return peer.events.seen().size() == 2; }));
    const std::vector<std::pair<unsigned short, unsigned long>> forgotten = {{1, 0}, {0, 0}};
    EXPECT_EQ(forgotten, peer.events.seen());
    EXPECT_EQ(TERMINAL_NONE, m_interf->getTerminalState(PTY_PORT));
    EXPECT_EQ(CPI::RC_NA, m_interf->getRxVersionInfo(info));
}

namespace {

// The port's writer with a switch: while refusing, every write fails at once
// (a line that cannot take the request) and is counted.
class RefusingWriterC : public BSS::BIO::WriterC {
public:
    explicit RefusingWriterC(BSS::BIO::WriterC* line) : m_line(line) {}
    long write(const unsigned char* data, unsigned short length) override
    {
        if (refusing) {
            ++refused;
            return CPI::RC_NOTOK;
        }
        return m_line->write(data, length);
    }
    void discardWr() override { m_line->discardWr(); }

    std::atomic<bool> refusing{true};
    std::atomic<int> refused{0};

private:
    BSS::BIO::WriterC* m_line;
};

} // namespace

// A version request that cannot be written is asked again after a pause on
// the configurator's own timer, for as long as the terminal is live, and
// the board's answer is taken once the line takes the request again.
TEST_F(CorvoInterfPortsTest, AVersionRequestThatCannotBeWrittenIsAskedAgainAfterAPause)
{
    // Made first: the board's link lets go of it when the board goes.
    RefusingWriterC writer(m_interf->getPortAccess(PTY_PORT));
    VersionBoardC peer(m_pty, *m_interf);
    m_interf->setRxReaderEncoder(PTY_PORT, &peer.link, &writer);

    // Heard once: asked, asked again, until the terminal falls silent; the
    // retries keep to their pause, so the terminal's time-out leaves room
    // for only a few of them.
    m_interf->notifyTerminalDetection(PTY_PORT, 0);
    ASSERT_TRUE(TestSupport::eventually([&] { return writer.refused >= 2; }));
    ASSERT_TRUE(TestSupport::eventually([&] { return m_interf->getTerminalState(PTY_PORT) == TERMINAL_NONE; }));
    EXPECT_LE(writer.refused, static_cast<int>(TERMINAL_TIMEOUT_MS / VERSION_RETRY_MS) + 2);
    EXPECT_TRUE(peer.events.seen().empty());

    // Heard again (and kept live): refused once more, then the line takes
    // the retry and the answer is announced.
    const int before = writer.refused;
    m_interf->notifyTerminalDetection(PTY_PORT, 0);
    ASSERT_TRUE(TestSupport::eventually([&] { return writer.refused > before; }));
    writer.refusing = false;
    ASSERT_TRUE(TestSupport::eventually([&] {
        m_interf->notifyTerminalDetection(PTY_PORT, 0);
        return !peer.events.seen().empty();
    }));
    const std::vector<std::pair<unsigned short, unsigned long>> known = {{1, 0}};
    EXPECT_EQ(known, peer.events.seen());
    CDV::RxVersionInfoC info;
    ASSERT_EQ(CPI::RC_OK, m_interf->getRxVersionInfo(info));
    EXPECT_STREQ("Board", info.text1);

}

TEST_F(CorvoInterfPortsTest, ABoardTakingFirmwareHearsNoBroadcast)
{
    ASSERT_EQ(CPI::RC_OK, m_interf->closePort(PTY_PORT));
    CDV::RxCommunicationControllerC* board = nullptr;
    ASSERT_EQ(CPI::RC_OK, m_interf->getRxController(board));
    board->setDownloadMode(true);
    const auto* first = reinterpret_cast<const unsigned char*>("first");
    const auto* again = reinterpret_cast<const unsigned char*>("again");
    EXPECT_EQ(CPI::RC_OK, m_interf->broadcastRequest(first, 5));
    board->setDownloadMode(false);
    EXPECT_EQ(CPI::RC_OK, m_interf->broadcastRequest(again, 5));
    const std::vector<std::uint8_t> line = m_pty.read(5, TestSupport::HANG_BOUND_MS);
    EXPECT_EQ("again", std::string(line.begin(), line.end()));
}

TEST_F(CorvoInterfPortsTest, ARecordingLoggerKeepsTheCorrectionsAnInputDecodes)
{
    TS_REQUIRE_DATA("gnss/testglo.rtcm3");
    BSS::HAL::TEST::TestRootT root;
    std::filesystem::create_directories(root.dir() + "ata0a/dbg/log");
    ASSERT_EQ(CPI::RC_OK, m_interf->attachInterface(PTY_PORT, new CDV::REL::RTCM3InControllerC()));
    auto* logger = new CIO::LOGGER::CIOFileLoggerC("rec.qx2", false, true);
    ASSERT_TRUE(logger->isOpen());
    m_interf->setRecordingLogger(logger, CorvoInterfControllerC::RECORD_FRAMES);
    EXPECT_EQ(logger, m_interf->getRecordingLogger());

    const std::vector<std::uint8_t> recording = TestSupport::readBytes(TestSupport::dataPath("gnss/testglo.rtcm3"));
    m_pty.write(std::span<const std::uint8_t>(recording.data(), std::min<std::size_t>(recording.size(), 4000)));
    // Every decoded frame is kept as a QX2 frame of the RTCM 3 id.
    const std::string path = logger->getPath();
    ASSERT_TRUE(TestSupport::eventually([&] { return std::filesystem::file_size(path) > 100; }));
    const std::vector<std::uint8_t> log = TestSupport::readBytes(path);
    ASSERT_GT(log.size(), 5u);
    EXPECT_EQ(CIO::QX2::SYNC1, log[0]);
    EXPECT_EQ(CIO::LOGGER::CIOFileLoggerC::RTCM3_ID, log[4]);
    m_interf->removeInterfaces(INTERFACE_TYPE_RTME_IN);
}

TEST(CorvoForwardingObserversTest, PhoneAndGatewayEventsReachTheirSubjects)
{
    struct RecordingObserverC : BSS::TSK::ObserverC {
        void update(unsigned short event, unsigned long param) override { seen.emplace_back(event, param); }
        std::vector<std::pair<unsigned short, unsigned long>> seen;
    };
    BSS::TSK::SubjectC phones, gateways, device;
    RecordingObserverC phoneEvents, gatewayEvents;
    phoneEvents.attach(&phones);
    gatewayEvents.attach(&gateways);
    PhoneForwardingObserverC mainPhone(&phones, 3, 0);
    PhoneForwardingObserverC bridgePhone(&phones, 3, BRIDGE_PHONE_EVENT_OFFSET);
    RelaygateForwardingObserverC gateway(&gateways);
    mainPhone.update(77, 9);
    bridgePhone.update(77, 4);
    gateway.update(12, 34);
    const std::vector<std::pair<unsigned short, unsigned long>> phoneExpected = {{3, 9}, {259, 4}};
    EXPECT_EQ(phoneExpected, phoneEvents.seen);
    const std::vector<std::pair<unsigned short, unsigned long>> gatewayExpected = {{12, 34}};
    EXPECT_EQ(gatewayExpected, gatewayEvents.seen);
}

TEST_F(CorvoInterfPortsTest, TheMeasurementEngineTalksOverThePortItIsGiven)
{
    RecordingConnectorC connector;
    m_interf->setOWIPortConnector(&connector);
    EXPECT_EQ(CPI::RC_NA, m_interf->setMeasEngPort(PTY_PORT)) << "no engine";

    // The engine as the configurator makes it: passive until it has a port.
    CDV::MEC::MeasEngControllerC engine(nullptr, true);
    engine.setEnableWatchdog(false);
    engine.init(BSS::TSK::StartModeT{});
    engine.start(BSS::TSK::StartModeT{});
    for (unsigned char refused : {6, 8, 9}) {
        EXPECT_EQ(CPI::RC_NOTOK, m_interf->setMeasEngPort(refused)) << int{refused};
    }
    CDV::MEC::TEST::EngineSimC far(m_pty);
    ASSERT_EQ(CPI::RC_OK, m_interf->setMeasEngPort(PTY_PORT));
    // The outside world stops reading the port; the engine reads and writes
    // it through the port's main in-between port.
    ASSERT_TRUE(connector.waitForCalls(1));
    EXPECT_EQ(std::vector<std::string>{"reader 3 none"}, connector.calls());
    EXPECT_EQ(m_interf->getPortAccess(PTY_PORT), engine.getReadPort());
    EXPECT_EQ(B9600, lineSpeed()) << "the engine's own speed";

    // Out of download mode it runs its initialisation over the line to the end.
    engine.setDownloadMode(false);
    EXPECT_TRUE(TestSupport::eventually([&] { return engine.getInitLevel() == 13; }));
    EXPECT_FALSE(far.sent().empty());
    CDV::MEC::MeQX2EventInputControlT input;
    input.enable = 1;
    input.value2 = 500;
    far.clearSent();
    EXPECT_EQ(CPI::RC_OK, engine.setEventInputCtrl(1, input));
    EXPECT_TRUE(far.waitFor([](const std::vector<CDV::MEC::TEST::SentT>& sent) {
        return std::any_of(sent.begin(), sent.end(), [](const auto& frame) { return frame.id == 0x8B; });
    }));

    // The controller takes its ports back when it goes.
    engine.setDownloadMode(true);
    m_interf->setOWIPortConnector(nullptr);
    m_interf->stop(BSS::TSK::StopModeT{});
    m_interf->cleanup(BSS::TSK::StopModeT{});
    m_interf->getDeviceProxyCollection()->disconnect(&m_list);
    m_interf.reset();
    EXPECT_EQ(nullptr, engine.getReadPort());
    EXPECT_EQ(nullptr, engine.getWritePort());
    engine.stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(engine.waitForStop(TestSupport::HANG_BOUND_MS));
    engine.cleanup(BSS::TSK::StopModeT{});
}

TEST(CorvoInterfDeviceListTest, AFreshDeviceListGetsTheReceiversDevices)
{
    BSS::TSK::TEST::ensureTaskManager();
    TestSupport::TempDir temp{"qcfitflist"};
    BSS::TSK::CommandTaskC task(16, 16);
    CDT::FIL::DeviceListC list;
    ASSERT_TRUE(list.setup((temp.slashed() + "list.dev").c_str()));
    CorvoInterfControllerC interfaces(&task);
    interfaces.connect(&list);
    EXPECT_TRUE(interfaces.getDeviceProxyCollection()->findByName(u"Lasko5"));
    interfaces.disconnect(&list);
}
