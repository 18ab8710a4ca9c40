#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortList.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Ccf/Ccf_Itf/tests/CcfItfTestDoubles.h"
#include "Cdv/Cdv_Com/CDV_InterfaceBase.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <string>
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
    void setDeviceController(CDV::COM::DevControllerC* d) override { device = d; }

    BSS::BIO::ReaderC* reader = nullptr;
    BSS::BIO::WriterC* writer = nullptr;
    CDV::COM::DevControllerC* device = nullptr;

private:
    bool* m_deleted;
};

// The receiver's controller over a device list in a temporary directory,
// with controllers made by the recording maker.
class CorvoInterfControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        m_task = std::make_unique<BSS::TSK::CommandTaskC>(16, 16);
        m_task->start(BSS::TSK::StartModeT{});
        m_interf = std::make_unique<CorvoInterfControllerC>(m_task.get());
        CDV::COM::DevControllerMakerI::install(&m_maker);
        ASSERT_TRUE(m_list.setup((m_dir + "list.dev").c_str()));
        m_interf->getDeviceProxyCollection()->connect(&m_list);
        m_interf->getDeviceProxyCollection()->loadDeviceList(0, 0);
    }
    void TearDown() override
    {
        m_interf->getDeviceProxyCollection()->disconnect(&m_list);
        m_task->stop(BSS::TSK::StopModeT{});
        m_task->waitForStop(5000);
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
    std::unique_ptr<BSS::TSK::CommandTaskC> m_task;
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
