/*
 * Checks the receiver's device proxies against fakes. The fixture puts the receiver's factory on a
 * device collection and installs fake makers; a test then connects a device list, puts a device on
 * a port, and compares what the proxy answers with what the fake controller was told or set to
 * say. The fake maker notes each controller it makes, which shows the port and kind that reached
 * it. The tests cover the default devices, the factory's refusals, the stored hidden-point record,
 * and the proxies with and without a controller.
 */
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/Ccf_Itf/CCF_ITF_ExportJobProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_ListHeaders.h"
#include "Ccf/Ccf_Itf/CCF_ITF_NetPortDeviceProxy.h"
#include "Ccf/Ccf_Itf/tests/CcfItfTestDoubles.h"
#include "Owi/Qdv/QDV_SensorControllers.h"
#include "Qcf/Qcf_Dev/QCF_ITF_CorvoDeviceProxyFactory.h"
#include "Qcf/Qcf_Dev/QCF_ITF_CorvoDeviceProxyVisitor.h"
#include "Qcf/Qcf_Dev/QCF_ITF_HiddenPointProxy.h"
#include "Qcf/Qcf_Dev/QCF_ITF_SensorProxies.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace QCF::ITF;
using CCF::ITF::DeviceProxyPtrT;
using CCF::ITF::TEST::Calls;
using CCF::ITF::TEST::SerialFakeT;

namespace {

// Answers with a kind the test can change at any time, so it can differ from the one stored in the
// proxy's device data.
class FakeHiddenPointC : public SerialFakeT<QDV::HPT::HiddenPointControllerC> {
public:
    explicit FakeHiddenPointC(unsigned short kind) : SerialFakeT(nullptr, 0, kind, nullptr), kind(kind) {}
    long getType(unsigned short& k) override
    {
        k = kind;
        return CPI::RC_OK;
    }
    long initMeasurement() override
    {
        // Only the laser distance meter protocol sends a request.
        return kind == 0 ? record("measure") : CPI::RC_OK;
    }
    unsigned short kind;
};

// One fake for all three sensor controllers: readings are served from public fields, and the other
// calls are recorded for the test to look up.
template <class BaseT>
class FakeSensorT : public SerialFakeT<BaseT> {
public:
    explicit FakeSensorT(short port) : SerialFakeT<BaseT>(nullptr, port, nullptr) {}
    long getSerialNo(char* buffer, unsigned short size) override
    {
        // The number carries the buffer size it was given, so a size of 8 yields SN-8 and proves
        // that the proxy passed the size on.
        std::snprintf(buffer, size, "SN-%u", static_cast<unsigned>(size));
        return this->record("serial");
    }
    bool getLastData(QDV::QDV_DATA& data) override
    {
        // Until the test sets hasReading, data stays untouched and the answer is false, which the
        // proxy turns into RC_NOTOK.
        if (!hasReading) {
            return false;
        }
        data = reading;
        return true;
    }
    void setRate(unsigned long rate) override { this->record("rate=" + std::to_string(rate)); }
    bool hasReading = false;
    QDV::QDV_DATA reading;
};

// Makes fakes in place of controllers and logs port and kind in made, in the order of the calls.
// The pointers to the port and the device data controller are ignored, so a test may pass a null
// port.
class FakeSensorMakerC : public QDV::SensorControllerMakerI {
public:
    QDV::HPT::HiddenPointControllerC* makeHiddenPoint(CDV::COM::InBetweenPortC*, short port, unsigned short kind,
                                                      CDV::DeviceDataControllerC*) override
    {
        made.push_back("hidden point on " + std::to_string(port) + " kind " + std::to_string(kind));
        return new FakeHiddenPointC(kind);
    }
    QDV::MET::Met3ControllerC* makeMet3(CDV::COM::InBetweenPortC*, short port, CDV::DeviceDataControllerC*) override
    {
        made.push_back("met3 on " + std::to_string(port));
        return new FakeSensorT<QDV::MET::Met3ControllerC>(port);
    }
    QDV::TLT::MD900TControllerC* makeMD900T(CDV::COM::InBetweenPortC*, short port,
                                            CDV::DeviceDataControllerC*) override
    {
        made.push_back("md900t on " + std::to_string(port));
        return new FakeSensorT<QDV::TLT::MD900TControllerC>(port);
    }
    QDV::TLT::DMCSXControllerC* makeDMCSX(CDV::COM::InBetweenPortC*, short port, CDV::DeviceDataControllerC*) override
    {
        made.push_back("dmcsx on " + std::to_string(port));
        return new FakeSensorT<QDV::TLT::DMCSXControllerC>(port);
    }
    std::vector<std::string> made;
};

// Counts the look-ups of a port's controller, each of which takes the
// interface lock in the receiver's controller.
class CountingInterfControllerC : public CCF::ITF::TEST::FakeInterfControllerC {
public:
    using FakeInterfControllerC::FakeInterfControllerC;
    CDV::COM::DevControllerC* getRS232DeviceController(unsigned char port) override
    {
        ++lookups;
        return FakeInterfControllerC::getRS232DeviceController(port);
    }
    int lookups = 0;
};

// Remembers which visit each proxy reached.
class RecordingVisitorC : public CorvoDeviceProxyVisitorC {
public:
    // The three overrides sit at different levels: a Met3A proxy arrives at visitMeteo through the
    // default forwarding, a DMCSX proxy at its own visit, and a hidden-point proxy falls through
    // to here.
    void visitRS232(CCF::ITF::RS232ProxyC*) override { seen.push_back("rs232"); }
    void visitMeteo(MeteoProxyC*) override { seen.push_back("meteo"); }
    void visitTiltDMCSX(TiltDMCSXProxyC*) override { seen.push_back("dmcsx"); }
    std::vector<std::string> seen;
};

// Not a CorvoDeviceProxyVisitorC, so getCorvoVisitor gives null for it and accept takes the
// visitRS232 branch.
class SerialOnlyVisitorC : public CCF::ITF::DeviceProxyVisitorC {
public:
    void visitRS232(CCF::ITF::RS232ProxyC*) override { ++serial; }
    int serial = 0;
};

std::set<std::u16string> namesIn(CDT::FIL::DeviceListC& list)
{
    std::vector<CDT::FIL::DeviceHeaderT> headers;
    list.getDeviceHeader(headers);
    std::set<std::u16string> names;
    for (const auto& header : headers) {
        names.insert(header.name);
    }
    return names;
}

// The receiver's factory on a collection of a fake interface controller,
// with the fake controller makers installed.
class CorvoDeviceProxyTest : public testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        m_task = std::make_unique<BSS::TSK::CommandTaskC>(16, 16);
        m_task->start(BSS::TSK::StartModeT{});
        m_interf = std::make_unique<CountingInterfControllerC>(m_task.get());
        // The factory is set before a list is connected, because connecting an empty list fills it
        // with the factory's defaults.
        devices()->setProxyFactory(&m_factory);
        CDV::COM::DevControllerMakerI::install(&m_maker);
        QDV::SensorControllerMakerI::install(&m_sensors);
    }
    void TearDown() override
    {
        QDV::SensorControllerMakerI::install(nullptr);
        CDV::COM::DevControllerMakerI::install(nullptr);
        // A test that connects the list itself must set m_connected, or the list stays connected
        // here.
        if (m_connected) {
            devices()->disconnect(&m_list);
        }
        m_task->stop(BSS::TSK::StopModeT{});
        // The task must have come to rest before the interface controller, which was built on it,
        // is destroyed; the task object goes last.
        EXPECT_TRUE(m_task->waitForStop(TestSupport::HANG_BOUND_MS));
        m_interf.reset();
        m_task.reset();
    }

    CCF::ITF::DeviceProxyCollectionC* devices() { return m_interf->getDeviceProxyCollection(); }

    void connectList()
    {
        // A failed ASSERT leaves only this helper, not the test; m_connected then stays false and
        // TearDown skips the disconnect.
        ASSERT_TRUE(m_list.setup((m_dir + "list.dev").c_str()));
        devices()->connect(&m_list);
        devices()->loadDeviceList(0, 0);
        m_connected = true;
    }

    // A stored device put on a port and made active, as the port item does.
    DeviceProxyPtrT putOnPort(const char16_t* name, unsigned char port)
    {
        // The name must be in the list, as the proxy is used right away and a failed EXPECT does
        // not stop the helper.
        DeviceProxyPtrT proxy = devices()->findByName(name);
        EXPECT_TRUE(proxy);
        proxy->setPortNum(port);
        // The port is stored with change and the list loaded again; the proxy is then fetched
        // anew, so the last two calls work on what the collection now holds.
        EXPECT_EQ(CPI::RC_OK, devices()->change(proxy));
        devices()->loadDeviceList(0, 0);
        proxy = devices()->findByName(name);
        EXPECT_EQ(CPI::RC_OK, m_interf->setRS232PortDevice(port, proxy));
        EXPECT_EQ(CPI::RC_OK, devices()->setActive(proxy));
        return proxy;
    }

    TestSupport::TempDir m_temp{"qcfdev"};
    const std::string m_dir = m_temp.slashed();
    CorvoDeviceProxyFactoryC m_factory;
    CCF::ITF::TEST::FakeMakerC m_maker;
    FakeSensorMakerC m_sensors;
    std::unique_ptr<BSS::TSK::CommandTaskC> m_task;
    std::unique_ptr<CountingInterfControllerC> m_interf;
    CDT::FIL::DeviceListC m_list;
    bool m_connected = false;
};

} // namespace

TEST_F(CorvoDeviceProxyTest, FreshDeviceListHoldsTheFrameworksDevicesAndTheReceivers)
{
    // The framework's own devices, as its factory alone writes them.
    CDT::FIL::DeviceListC frameworkList;
    ASSERT_TRUE(frameworkList.setup((m_dir + "framework.dev").c_str()));
    // With no factory set, the collection falls back to the framework's own, and connecting the
    // empty list fills it with that factory's devices.
    devices()->setProxyFactory(nullptr);
    devices()->connect(&frameworkList);
    devices()->disconnect(&frameworkList);
    devices()->setProxyFactory(&m_factory);
    const std::set<std::u16string> framework = namesIn(frameworkList);
    // An empty set here would let the comparison below pass without showing that the framework's
    // devices are kept.
    ASSERT_FALSE(framework.empty());

    connectList();
    std::set<std::u16string> expected = framework;
    const std::u16string receivers[] = {u"Criterion compat", u"Criterion 400", u"Lasko / Lasko4",  u"Lasko5",
                                        u"Laser Ace 300",    u"Locator / Vector", u"Meteo Met3",  u"Meteo Met3A",
                                        u"Tilt MD900-T",     u"Tilt D2K-PL",     u"Arvena Sequoia"};
    expected.insert(std::begin(receivers), std::end(receivers));
    // Eleven more entries show that no receiver name repeats or matches a framework name; one
    // clash would leave the set one short.
    EXPECT_EQ(framework.size() + 11, expected.size());
    EXPECT_EQ(expected, namesIn(m_list));

    // Each built-in device: on no port, built in, with its kind and settings.
    struct ExpectedT {
        const char16_t* name;
        unsigned short proxyClass;
        unsigned short deviceType;
        unsigned long baud;
        bool parity;
        unsigned dataBits;
        unsigned bridge;
    };
    const ExpectedT table[] = {
        {u"Criterion compat", 14, 1012, 4800, false, 8, 0}, {u"Criterion 400", 14, 1010, 4800, false, 8, 0},
        {u"Lasko / Lasko4", 14, 1014, 9600, true, 7, 0},    {u"Lasko5", 14, 1014, 9600, true, 7, 1},
        {u"Laser Ace 300", 14, 1011, 9600, false, 8, 0},    {u"Locator / Vector", 14, 1013, 1200, false, 8, 0},
        {u"Meteo Met3", 17, 1015, 9600, false, 8, 0},       {u"Meteo Met3A", 17, 1015, 9600, false, 8, 0},
        {u"Tilt MD900-T", 18, 1016, 9600, false, 8, 0},     {u"Tilt D2K-PL", 19, 1017, 9600, false, 8, 0},
        {u"Arvena Sequoia", 5, 5, 19200, false, 8, 0},
    };
    std::vector<CDT::FIL::DeviceHeaderT> headers;
    m_list.getDeviceHeader(headers);
    for (const ExpectedT& row : table) {
        SCOPED_TRACE(std::string(row.name, row.name + std::char_traits<char16_t>::length(row.name)));
        const auto header = std::find_if(headers.begin(), headers.end(), [&](const auto& h) {
            return std::u16string(h.name) == row.name;
        });
        ASSERT_NE(headers.end(), header);
        EXPECT_EQ(-1, header->port);
        EXPECT_EQ(1, header->generator);
        EXPECT_EQ(row.proxyClass, header->proxyClass);
        DeviceProxyPtrT proxy = devices()->findByName(row.name);
        ASSERT_TRUE(proxy);
        auto* serial = dynamic_cast<CCF::ITF::RS232ProxyC*>(proxy.get());
        ASSERT_NE(nullptr, serial);
        // Arvena Sequoia is the one row of class 5 and is left out here; its proxy class is
        // checked by the cast after the loop.
        if (row.proxyClass != 5) {
            EXPECT_EQ(row.deviceType, proxy->getDeviceType());
        }
        CCF::ITF::RS232PortSettingsT settings;
        // The result is not needed; the call has the stored data loaded before the settings are
        // read.
        serial->getDeviceData(true);
        serial->getPortSettings(settings);
        EXPECT_EQ(row.baud, settings.baudRate);
        EXPECT_EQ(row.parity, settings.parityEnabled);
        EXPECT_EQ(row.dataBits, settings.dataBits);
        // The start value 9 is not among the table's bridge values, so a call that leaves bridge
        // unset fails the comparison.
        unsigned char bridge = 9;
        EXPECT_EQ(CPI::RC_OK, serial->getDeviceBridge(bridge));
        EXPECT_EQ(row.bridge, bridge);
    }
    EXPECT_NE(nullptr, dynamic_cast<CCF::ITF::ArvenaSpruceProxyC*>(devices()->findByName(u"Arvena Sequoia").get()));
}

TEST_F(CorvoDeviceProxyTest, DefaultsAreAddedByNameOrRefused)
{
    ASSERT_TRUE(m_list.setup((m_dir + "list.dev").c_str()));
    // A list that already holds a device gets no defaults when connected.
    devices()->setProxyFactory(nullptr);
    // Connecting without the receiver's factory and then removing all but RS232 leaves exactly one
    // device, enough to keep the second connect from adding defaults.
    devices()->connect(&m_list);
    devices()->disconnect(&m_list);
    devices()->setProxyFactory(&m_factory);
    std::vector<CDT::FIL::DeviceHeaderT> all;
    m_list.getDeviceHeader(all);
    // The loop runs over a copy of the headers, so removing devices from the list does not disturb
    // it.
    for (const auto& header : all) {
        if (std::u16string(header.name) != u"RS232") {
            ASSERT_EQ(CPI::RC_OK, m_list.removeDevice(header));
        }
    }
    devices()->connect(&m_list);
    m_connected = true;
    EXPECT_EQ(std::set<std::u16string>{u"RS232"}, namesIn(m_list));

    // The first name is the receiver's own and the last comes from the framework; the unknown one
    // between them answers RC_NA and adds nothing, as the set below shows.
    EXPECT_EQ(CPI::RC_OK, m_factory.addDefaultProxiesToList(u"Meteo Met3"));
    EXPECT_EQ(CPI::RC_NA, m_factory.addDefaultProxiesToList(u"No such device"));
    EXPECT_EQ(CPI::RC_OK, m_factory.addDefaultProxiesToList(u"Modem"));
    EXPECT_EQ((std::set<std::u16string>{u"RS232", u"Meteo Met3", u"Modem"}), namesIn(m_list));
    devices()->loadDeviceList(0, 0);
    DeviceProxyPtrT meteo = devices()->findByName(u"Meteo Met3");
    ASSERT_NE(nullptr, dynamic_cast<Met3ProxyC*>(meteo.get()));
    unsigned long baud = 0;
    EXPECT_EQ(CPI::RC_OK, static_cast<Met3ProxyC*>(meteo.get())->getBaudRate(baud));
    EXPECT_EQ(9600u, baud);
}

TEST_F(CorvoDeviceProxyTest, DeviceTypesAndSpecialProxies)
{
    const std::map<unsigned short, bool> known = {{0, false}, {1, true},  {3, true},   {4, false}, {5, true},
                                                  {6, false}, {7, false}, {8, false},  {9, true},  {14, true},
                                                  {17, true}, {18, true}, {19, true},  {24, true}, {25, false}};
    for (const auto& [type, expected] : known) {
        EXPECT_EQ(expected, m_factory.verifyDeviceType(type)) << "type " << type;
    }

    DeviceProxyPtrT proxy;
    CDT::FIL::DeviceHeaderT header;
    header.proxyClass = 25;
    EXPECT_EQ(CPI::RC_NA, m_factory.generateProxy(header, proxy));
    EXPECT_FALSE(proxy);

    // Ports 0 and 4 lie just outside the range 1 to 3, and 31999 is one below NET_PORT_PROXY.
    EXPECT_EQ(CPI::RC_NA, m_factory.generateSpecialProxy(32000, 0, proxy));
    EXPECT_EQ(CPI::RC_NA, m_factory.generateSpecialProxy(32000, 4, proxy));
    EXPECT_EQ(CPI::RC_NA, m_factory.generateSpecialProxy(31999, 1, proxy));
    EXPECT_FALSE(proxy);
    EXPECT_EQ(CPI::RC_OK, m_factory.generateSpecialProxy(32000, 3, proxy));
    EXPECT_NE(nullptr, dynamic_cast<CCF::ITF::NetPortDeviceProxyC*>(proxy.get()));
    // The collection hands out the network ports' pseudo devices through it.
    EXPECT_NE(nullptr, dynamic_cast<CCF::ITF::NetPortDeviceProxyC*>(devices()->getNetPortDevice(2).get()));
    EXPECT_FALSE(devices()->getNetPortDevice(4));

    // A made proxy carries the header's name over its own.
    CCF::ITF::setHeaderName(header.name, u"My tilt");
    header.proxyClass = 19;
    ASSERT_EQ(CPI::RC_OK, m_factory.generateProxy(header, proxy));
    char16_t name[CCF::ITF::DeviceProxyC::NAME_LENGTH];
    proxy->getName(name);
    // The constructor had set Tilt DMC-SX, so this fails if the factory does not apply the
    // header's name afterwards.
    EXPECT_EQ(std::u16string(u"My tilt"), name);
    EXPECT_EQ(1017, proxy->getDeviceType());
    EXPECT_FALSE(static_cast<TiltDMCSXProxyC*>(proxy.get())->mayHaveBridgeDevice());
}

TEST_F(CorvoDeviceProxyTest, HiddenPointRecordRoundTripsAndShortOrForeignRecordsAreRefused)
{
    HiddenPointDevDataC written;
    written.setType(3);
    written.setBaudRate(4800);
    written.setOptParityEnabled(true);
    unsigned char buffer[CDT::FIL::DEVICE_DATA_CAPACITY] = {};
    // The length goes in as the room available and comes back as the bytes written.
    unsigned short length = sizeof(buffer);
    ASSERT_EQ(CPI::RC_OK, written.serialize2Buffer(length, buffer));
    const unsigned short size = written.getRecordSize();
    ASSERT_EQ(size, length);
    // The record ends in 0, 1, 3, 0: the 1 is HIDDEN_POINT_VERSION, followed by kind 3 in two
    // bytes.
    EXPECT_EQ(0, buffer[size - 4]);
    EXPECT_EQ(1, buffer[size - 3]);
    EXPECT_EQ(3, buffer[size - 2]); // little-endian kind
    EXPECT_EQ(0, buffer[size - 1]);

    HiddenPointDevDataC read;
    unsigned short used = 0;
    ASSERT_EQ(CPI::RC_OK, read.deserializeFromBuffer(length, buffer, &used));
    EXPECT_EQ(size, used);
    EXPECT_EQ(3, read.getType());
    EXPECT_EQ(4800u, read.getBaudRate());
    EXPECT_TRUE(read.getOptParityEnabled());

    // Room short by one byte: nothing written beyond it.
    std::vector<unsigned char> tooSmall(size - 1 + 8, 0xEE);
    // The buffer really is eight bytes longer than the room stated, and its 0xEE fill reveals a
    // write past that room.
    unsigned short room = static_cast<unsigned short>(size - 1);
    EXPECT_EQ(CPI::RC_IVPARAM, written.serialize2Buffer(room, tooSmall.data()));
    for (size_t i = size - 1; i < tooSmall.size(); ++i) {
        EXPECT_EQ(0xEE, tooSmall[i]) << "byte " << i;
    }

    // Every cut of the record is refused without reading past its end: the
    // bytes are copied into buffers of exactly the given length.
    for (unsigned short cut = 0; cut < size; ++cut) {
        std::vector<unsigned char> shortRecord(buffer, buffer + cut);
        // A fresh object for each length keeps one refused read from influencing the next; the
        // null last argument leaves out the count of bytes used.
        HiddenPointDevDataC data;
        EXPECT_EQ(CPI::RC_IVPARAM, data.deserializeFromBuffer(cut, shortRecord.data(), nullptr)) << "cut " << cut;
    }

    // Version 2 in a record of the right length gives RC_NOTOK rather than RC_IVPARAM, and the
    // kind 4 set beforehand must survive the refusal.
    buffer[size - 3] = 2;
    HiddenPointDevDataC other;
    other.setType(4);
    EXPECT_EQ(CPI::RC_NOTOK, other.deserializeFromBuffer(length, buffer, nullptr));
    EXPECT_EQ(4, other.getType());
}

TEST_F(CorvoDeviceProxyTest, HiddenPointProxyWithoutAndWithItsController)
{
    connectList();
    // A new proxy on no port and without a stored record: kind 0.
    DeviceProxyPtrT made;
    CDT::FIL::DeviceHeaderT header;
    CCF::ITF::setHeaderName(header.name, u"Unstored");
    header.proxyClass = 14;
    ASSERT_EQ(CPI::RC_OK, m_factory.generateProxy(header, made));
    auto* fresh = static_cast<HiddenPointProxyC*>(made.get());
    unsigned short kind = 0xFFFF;
    EXPECT_EQ(CPI::RC_OK, fresh->getType(kind));
    EXPECT_EQ(0, kind);
    EXPECT_EQ(1014, fresh->getDeviceType());
    EXPECT_EQ(CPI::RC_NA, fresh->initMeasurement());

    // Lasko5 may be reached through a bridge until the user renames it.
    DeviceProxyPtrT lasko5 = devices()->findByName(u"Lasko5");
    auto* hidden = static_cast<HiddenPointProxyC*>(lasko5.get());
    EXPECT_TRUE(hidden->mayHaveBridgeDevice());
    hidden->setName(u"My Lasko");
    EXPECT_FALSE(hidden->mayHaveBridgeDevice());

    // On a port the controller is made with the stored kind; making it does
    // not look up the port's controller (no interface lock under the
    // proxy's).
    DeviceProxyPtrT ace = putOnPort(u"Laser Ace 300", 2);
    // Kind 2 was stored with the default device, the entry that stands for type 1011 in the
    // proxy's table.
    ASSERT_EQ(std::vector<std::string>{"hidden point on 2 kind 2"}, m_sensors.made);
    const int lookups = m_interf->lookups;
    // The fake maker ignores the port, so null will do; the test owns this second controller and
    // deletes it.
    std::unique_ptr<CDV::COM::DevControllerC> second(ace->createDeviceController(nullptr));
    EXPECT_NE(nullptr, second);
    EXPECT_EQ(lookups, m_interf->lookups);

    auto* onPort = static_cast<HiddenPointProxyC*>(ace.get());
    auto* controller = m_interf->controllerOn<FakeHiddenPointC>(2);
    ASSERT_NE(nullptr, controller);
    controller->kind = 4; // the controller's answer wins while it is there
    EXPECT_EQ(CPI::RC_OK, onPort->getType(kind));
    EXPECT_EQ(4, kind);
    // getDeviceType asks getType, so it follows the controller: kind 4 gives 1012 although the
    // stored kind 2 would give 1011.
    EXPECT_EQ(1012, onPort->getDeviceType());
    controller->kind = 2;
    // With kind 2 the fake answers RC_OK without recording, and with kind 0 it records measure, so
    // the count below must be 1 after two calls.
    EXPECT_EQ(CPI::RC_OK, onPort->initMeasurement());
    controller->kind = 0;
    EXPECT_EQ(CPI::RC_OK, onPort->initMeasurement());
    EXPECT_EQ(1, std::count(controller->calls.begin(), controller->calls.end(), "measure"));
}

TEST_F(CorvoDeviceProxyTest, SensorProxiesReachTheirControllerOnly)
{
    connectList();
    DeviceProxyPtrT meteo = putOnPort(u"Meteo Met3A", 1);
    DeviceProxyPtrT tilt = putOnPort(u"Tilt D2K-PL", 3);
    // One entry per device shows that activating each made exactly one controller, with the port
    // number of its proxy.
    EXPECT_EQ((std::vector<std::string>{"met3 on 1", "dmcsx on 3"}), m_sensors.made);

    auto* met3 = static_cast<Met3ProxyC*>(meteo.get());
    char serial[8] = {};
    EXPECT_EQ(CPI::RC_OK, met3->getSerialNo(serial, sizeof(serial)));
    EXPECT_STREQ("SN-8", serial);
    QDV::QDV_DATA data;
    // The controller is there but has no reading yet, hence RC_NOTOK and not RC_NA.
    EXPECT_EQ(CPI::RC_NOTOK, met3->getLastData(data));
    auto* controller = m_interf->controllerOn<FakeSensorT<QDV::MET::Met3ControllerC>>(1);
    ASSERT_NE(nullptr, controller);
    controller->hasReading = true;
    controller->reading.pressure = 1013.25;
    EXPECT_EQ(CPI::RC_OK, met3->getLastData(data));
    EXPECT_EQ(1013.25, data.pressure);
    EXPECT_EQ(CPI::RC_OK, met3->setRate(5000));
    EXPECT_EQ("rate=5000", controller->calls.back());

    // A tilt proxy on the meteo sensor's port finds no controller of its class.
    DeviceProxyPtrT stray;
    CDT::FIL::DeviceHeaderT header = {};
    CCF::ITF::setHeaderName(header.name, u"Meteo Met3A");
    header.proxyClass = 18;
    header.port = 1;
    // Port 1 holds a Met3 controller; the typed look-up for an MD900T controller gives null, so
    // setRate answers RC_NA and the foreign controller is not touched.
    ASSERT_EQ(CPI::RC_OK, m_factory.generateProxy(header, stray));
    EXPECT_EQ(CPI::RC_NA, static_cast<TiltMD900TProxyC*>(stray.get())->setRate(1));

    // Off the port every operation answers RC_NA.
    ASSERT_EQ(CPI::RC_OK, devices()->setInactive(tilt));
    auto* dmcsx = static_cast<TiltDMCSXProxyC*>(tilt.get());
    EXPECT_EQ(CPI::RC_NA, dmcsx->getSerialNo(serial, sizeof(serial)));
    EXPECT_EQ(CPI::RC_NA, dmcsx->getLastData(data));
    EXPECT_EQ(CPI::RC_NA, dmcsx->setRate(1000));

    // Visits: the receiver's visitor sees each kind, a plain one serial devices.
    RecordingVisitorC corvo;
    SerialOnlyVisitorC plain;
    for (DeviceProxyPtrT* proxy : {&meteo, &tilt}) {
        (*proxy)->accept(&corvo);
        (*proxy)->accept(&plain);
    }
    DeviceProxyPtrT hidden = devices()->findByName(u"Lasko5");
    hidden->accept(&corvo);
    hidden->accept(&plain);
    // Meteo Met3A is seen as meteo because visitMeteoMet3A forwards to the overridden visitMeteo,
    // and Lasko5 as rs232 because visitHiddenPoint forwards there.
    EXPECT_EQ((std::vector<std::string>{"meteo", "dmcsx", "rs232"}), corvo.seen);
    // The plain visitor counts all three devices, each through the fallback in accept.
    EXPECT_EQ(3, plain.serial);
}
