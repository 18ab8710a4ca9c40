/*
 * Checks how device proxies answer for themselves, for their stored settings and for the
 * controller on their port. The visitor and kind tests create proxies with a null collection and
 * expect the answers that need no port. The tests that go through the device list call connectList
 * first, then fetch a proxy with stored or place one with putOnPort. On a port the interface
 * double m_interf holds a fake controller, whose calls list shows what the proxy sent and whose
 * answer field makes it fail. Changes to a stored proxy need activateChanges before a proxy put on
 * a port later can show them.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_CDDevProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyVisitor.h"
#include "Ccf/Ccf_Itf/CCF_ITF_ExportJobProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_NetPortDeviceProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateProxy.h"
#include "Bss/Bss_Net/BSS_NET_NetPort.h"
#include "Bss/Bss_Net/CDV_NET_NetPortPseudoDevice.h"
#include "CcfItfTestDoubles.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace CCF::ITF;
using namespace CCF::ITF::TEST;

namespace {

using DeviceProxyTest = ProxyFixture;

// Every kind; visiting needs no collection.
std::vector<DeviceProxyPtrT> everyKind(DeviceProxyCollectionC* c = nullptr)
{
    // The order is a contract: KindsAnswerTheirCodesTypesAndProperties pairs this list with its
    // rows by index, so a new kind has to go to the same position in both. The network port proxy
    // also takes a port number, here 1.
    return {new RS232ProxyC(c),        new HazelProxyC(c),         new ConnectBlueProxyC(c),
            new GeodimeterProxyC(c),   new ArvenaSpruceProxyC(c),  new ZeissRec500ProxyC(c),
            new SokkiaSDR33ProxyC(c),  new PacCrestRadioProxyC(c), new Sat3ASRadioProxyC(c),
            new PhoneProxyC(c),        new PhoneUSProxyC(c),       new CDDevProxyC(c),
            new CnnctDevProxyC(c),     new RelaygateProxyC(c),     new ATRXM500RadioProxyC(c),
            new Sat2ASxRadioProxyC(c), new PacCrRFMRadioProxyC(c), new Sat2ASxeRadioProxyC(c),
            new NetPortDeviceProxyC(c, 1)};
}

// Records the class codes of the proxies that reach the one visit it
// overrides.
class OnlyPhoneVisitorC : public DeviceProxyVisitorC {
public:
    void visitPhone(PhoneProxyC* proxy) override { seen.insert(proxy->getDeviceProxyClass()); }
    // A set drops order and repeats, so the comparison tells which kinds arrive, not how often one
    // does.
    std::set<unsigned short> seen;
};

// Overrides nothing but the radio visit, so a radio with a more specific visit of its own arrives
// here through the base class's defaults.
class OnlyRadioVisitorC : public DeviceProxyVisitorC {
public:
    void visitRadio(RadioProxyC* proxy) override { seen.insert(proxy->getDeviceProxyClass()); }
    std::set<unsigned short> seen;
};

// Phones arrive here as well when their own visit is not overridden: 12 and 13 join 3, 15 and 16,
// while the Relaygate's 20 does not.
class OnlyCDDeviceVisitorC : public DeviceProxyVisitorC {
public:
    void visitCDDevice(CDDevProxyC* proxy) override { seen.insert(proxy->getDeviceProxyClass()); }
    std::set<unsigned short> seen;
};

// Overrides the most general visit, where a kind ends up when nothing closer to it is overridden.
class OnlyDeviceVisitorC : public DeviceProxyVisitorC {
public:
    void visitDevice(DeviceProxyC* proxy) override { seen.insert(proxy->getDeviceProxyClass()); }
    std::set<unsigned short> seen;
};

// Works for a visitor that can be built without arguments and has a member named seen. The vector
// from everyKind lives until the loop ends, so the proxies outlast their visits, and a new visitor
// per call keeps results from mixing.
template <class VisitorT>
std::set<unsigned short> visitAll()
{
    VisitorT visitor;
    for (const DeviceProxyPtrT& proxy : everyKind()) {
        proxy->accept(&visitor);
    }
    return visitor.seen;
}

} // namespace

// Goes from narrow to general. PhoneUSProxyC, for example, has code 13 and shows up in visitPhone,
// visitCDDevice and visitDevice, depending on which one is overridden. The last set holds the
// codes of all 19 kinds, so a kind whose chain breaks before visitDevice is missed there.
TEST(DeviceProxyVisitorTest, EachVisitFallsThroughToTheMoreGeneralKind)
{
    EXPECT_EQ((std::set<unsigned short>{12, 13}), visitAll<OnlyPhoneVisitorC>());
    EXPECT_EQ((std::set<unsigned short>{10, 11, 21, 22, 23, 24}), visitAll<OnlyRadioVisitorC>());
    EXPECT_EQ((std::set<unsigned short>{3, 12, 13, 15, 16}), visitAll<OnlyCDDeviceVisitorC>());
    EXPECT_EQ((std::set<unsigned short>{1, 2, 3, 4, 5, 7, 8, 10, 11, 12, 13, 15, 16, 20, 21, 22, 23, 24, 32000}),
              visitAll<OnlyDeviceVisitorC>());
}

TEST_F(DeviceProxyTest, KindsAnswerTheirCodesTypesAndProperties)
{
    struct Row {
        unsigned short proxyClass;
        unsigned short deviceType;
        unsigned char props;
        std::u16string name;
        bool mayHaveBridge;
    };
    // The name does not identify a kind: codes 1, 2, 15 and 16 all answer RS232, and 12 and 13
    // both answer Phone. The device type is shared too, 1019 by 3, 15 and 16, so the class code is
    // what tells them apart.
    const Row rows[] = {
        {1, 0, 1, u"RS232", true},           {2, 1, 1, u"RS232", true},
        {3, 1019, 0, u"Connect Blue", false}, {4, 2, 1, u"Geodimeter", false},
        {5, 3, 1, u"Arvena Sequoia", false}, {7, 5, 1, u"ZeissRec500", false},
        {8, 6, 1, u"SokkiaSDR33", false},    {10, 1001, 1, u"PacificCrest PDL", false},
        {11, 1005, 1, u"Satelline 3AS", false}, {12, 1008, 6, u"Phone", false},
        {13, 1009, 6, u"Phone", false},      {15, 1019, 0, u"RS232", false},
        {16, 1019, 0, u"RS232", false},      {20, 1018, 6, u"Relaygate", false},
        {21, 1000, 1, u"ATRXM500", false},   {22, 1003, 1, u"Satelline 2ASx", false},
        {23, 1002, 1, u"PacificCrest RFM", false}, {24, 1004, 1, u"Satelline 2ASxe", false},
        {32000, 32000, 0, u"Internet", false},
    };
    const std::vector<DeviceProxyPtrT> proxies = everyKind(devices());
    // Stops the test when a kind was added in one place alone; the loop below would otherwise read
    // past the rows or pair the wrong ones.
    ASSERT_EQ(std::size(rows), proxies.size());
    for (size_t i = 0; i < proxies.size(); ++i) {
        const Row& row = rows[i];
        DeviceProxyC& proxy = *proxies[i];
        // Adds the class code to a failure message, since the line number is the same for each
        // row.
        SCOPED_TRACE(row.proxyClass);
        EXPECT_EQ(row.proxyClass, proxy.getDeviceProxyClass());
        EXPECT_EQ(row.deviceType, proxy.getDeviceType());
        EXPECT_EQ(row.props, proxy.getConnectivityProps());
        char16_t name[DeviceProxyC::NAME_LENGTH];
        // The buffer starts uninitialised, so getName has to write the terminating zero that the
        // string constructor looks for.
        proxy.getName(name);
        EXPECT_EQ(row.name, std::u16string(name));
        // A kind that is no RS232ProxyC gives null here, and its row must then say false.
        auto* serial = dynamic_cast<RS232ProxyC*>(&proxy);
        EXPECT_EQ(row.mayHaveBridge, serial != nullptr && serial->mayHaveBridgeDevice());
    }
}

TEST(DeviceProxyKindTest, NewSerialProxyHasDefaultPortSettingsAndNoControllerAnswersNotAvailable)
{
    DeviceProxyPtrT proxy(new RS232ProxyC(nullptr));
    auto* serial = static_cast<RS232ProxyC*>(proxy.get());
    RS232PortSettingsT settings;
    // A value that differs from the expected 115200, so the check below proves that
    // getPortSettings wrote the field.
    settings.baudRate = 1;
    serial->getPortSettings(settings);
    EXPECT_TRUE(settings.local);
    EXPECT_FALSE(settings.parityEnabled);
    EXPECT_FALSE(settings.parityOdd);
    EXPECT_FALSE(settings.twoStopBits);
    EXPECT_EQ(8, settings.dataBits);
    EXPECT_EQ(115200u, settings.baudRate);
    EXPECT_TRUE(proxy->isNewDevice());
    EXPECT_FALSE(proxy->isActive());
    unsigned char command[] = "x";
    EXPECT_EQ(CPI::RC_NA, proxy->sendCommand(command, 1));
}

TEST(DeviceProxyKindTest, PhoneNamedGsmOrTdmaMayHaveBridgeAndPhoneTypeChoosesDeviceType)
{
    DeviceProxyPtrT phone(new PhoneProxyC(nullptr));
    auto* p = static_cast<PhoneProxyC*>(phone.get());
    for (const auto& [name, bridge] : {std::pair{u"GSM", true}, {u"TDMA", true}, {u"Siemens TC35", false}}) {
        // The answer follows the name just set, on one and the same proxy, so it is worked out
        // anew and not fixed at construction.
        p->setName(name);
        EXPECT_EQ(bridge, p->mayHaveBridgeDevice());
    }
    EXPECT_EQ(1008, p->getDeviceType());
    // The device type is derived from the phone type in the data: 1008 before, 1007 once the phone
    // type is 0.
    p->getDeviceData(false)->setPhoneType(0);
    EXPECT_EQ(1007, p->getDeviceType());
    // The loop left the name at Siemens TC35, the one for which no bridge is possible.
    EXPECT_EQ(CPI::RC_NA, p->setDeviceBridge(1));
}

TEST(DeviceProxyKindTest, ExportJobTypeWithoutControllerAsEachInstrumentAnswersIt)
{
    // 9 is neither of the expected answers, 3 and 0, so a getType that returns RC_OK without
    // writing is noticed.
    unsigned short type = 9;
    DeviceProxyPtrT geodimeterProxy(new GeodimeterProxyC(nullptr));
    auto& geodimeter = static_cast<GeodimeterProxyC&>(*geodimeterProxy);
    EXPECT_EQ(CPI::RC_NA, geodimeter.getType(type)); // answers only from loaded data
    geodimeter.getDeviceData(false)->setExportType(3);
    EXPECT_EQ(CPI::RC_OK, geodimeter.getType(type));
    EXPECT_EQ(3, type);
    DeviceProxyPtrT zeissProxy(new ZeissRec500ProxyC(nullptr));
    auto& zeiss = static_cast<ZeissRec500ProxyC&>(*zeissProxy);
    // Unlike the Geodimeter, this kind answers with no data loaded. The variable still holds 3
    // from above, so the 0 is a fresh answer.
    EXPECT_EQ(CPI::RC_OK, zeiss.getType(type));
    EXPECT_EQ(0, type);
    EXPECT_EQ(CPI::RC_NA, zeiss.open());
    EXPECT_EQ(CPI::RC_NA, zeiss.write("job"));
    EXPECT_EQ(CPI::RC_NA, zeiss.close());
}

TEST_F(DeviceProxyTest, SerialSetterPassesValueFirstAndKeepsStoredValueOnControllerError)
{
    connectList();
    DeviceProxyPtrT proxy = putOnPort(u"RS232", 2);
    auto* controller = m_interf->controllerOn<FakeRS232C>(2);
    ASSERT_NE(nullptr, controller);
    // Attaching alone sends these six settings, before the test calls a setter.
    EXPECT_EQ((Calls{"local=1", "baud=115200", "parity=0", "odd=0", "bits=8", "stop2=0"}), controller->calls);
    auto* serial = static_cast<RS232ProxyC*>(proxy.get());

    EXPECT_EQ(CPI::RC_OK, serial->setBaudRate(9600));
    // An arbitrary error code, chosen to show that the setter hands back the controller's own code
    // and does not turn it into a general one.
    controller->answer = 0x3104005;
    EXPECT_EQ(0x3104005, serial->setBaudRate(4800));
    EXPECT_EQ(0x3104005, serial->setOptDataBits(7));
    unsigned long baud = 0;
    unsigned char bits = 0;
    ASSERT_EQ(serial->getBaudRate(baud), CPI::RC_OK);
    ASSERT_EQ(serial->getOptDataBits(bits), CPI::RC_OK);
    // 9600 was accepted before the error was set, while 4800 and 7 were refused, so the baud rate
    // stays at 9600 and the data bits at their initial 8.
    EXPECT_EQ(9600u, baud);
    EXPECT_EQ(8, bits);
    // The refused value did reach the controller, which proves that it is asked before anything is
    // stored.
    EXPECT_EQ("bits=7", controller->calls.back());
}

TEST_F(DeviceProxyTest, RemoteBridgeInquiryInstallsConnectBlueForTheInquiryOnly)
{
    connectList();
    DeviceProxyPtrT proxy = putOnPort(u"RS232", 3);
    auto* serial = static_cast<RS232ProxyC*>(proxy.get());
    {
        // The bridge setting is stored without installing a bridge.
        auto* data = static_cast<RS232DevDataC*>(serial->getDeviceDataPtr());
        data->setDeviceBridge(1);
    }
    // An address that is too long is cut, not refused: of 60 characters 47 remain, and the call
    // still answers RC_OK.
    EXPECT_EQ(CPI::RC_OK, serial->setRemoteBridgeAddr(std::string(60, 'a').c_str()));
    char address[64];
    ASSERT_EQ(serial->getRemoteBridgeAddr(address, sizeof address), CPI::RC_OK);
    EXPECT_EQ(std::string(47, 'a'), address);
    // Forgets what putting the device on the port recorded, so the list below holds the inquiry's
    // own steps.
    m_interf->events.clear();

    std::vector<CDV::COM::DevNameAddressPairT> found;
    EXPECT_EQ(CPI::RC_OK, serial->getRemoteBridgeDevices(found));
    ASSERT_EQ(1u, found.size());
    EXPECT_STREQ("00:11:22:33:44:55", found[0].address);
    // The port is cleared before the inquiry's bridge is added, and the bridge is taken away again
    // afterwards, although the stored setting asks for one.
    EXPECT_EQ((std::vector<std::string>{"remove bridge 3", "add bridge 3", "remove bridge 3"}), m_interf->events);
    EXPECT_TRUE(m_interf->bridges.empty());
}

TEST_F(DeviceProxyTest, DeviceOnNoPortPutsNoBridgeAnywhere)
{
    connectList();
    DeviceProxyPtrT proxy = stored(u"RS232"); // stored on no port
    // -1 stands for no port. Cut to an unsigned char it would become 255, which is the port the
    // check on events below guards against.
    ASSERT_EQ(-1, proxy->getPortNum());
    auto* serial = static_cast<RS232ProxyC*>(proxy.get());
    serial->getDeviceData(true)->setDeviceBridge(1);
    m_interf->events.clear();

    std::vector<CDV::COM::DevNameAddressPairT> found;
    EXPECT_EQ(CPI::RC_NA, serial->getRemoteBridgeDevices(found));
    EXPECT_TRUE(found.empty());
    // The streamed part is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(m_interf->events.empty()) << m_interf->events.front(); // not port 255
    EXPECT_TRUE(m_interf->bridges.empty());
}

TEST_F(DeviceProxyTest, BridgeOnAttachGetsSerialSettingsAndRemoteAddress)
{
    // Takes the steps of putting a device on a port by hand. The bridge and its address are set
    // before the port number, so what the bridge receives comes from attaching and not from the
    // setters.
    connectList();
    DeviceProxyPtrT proxy = stored(u"Hazel Terminal");
    auto* serial = static_cast<RS232ProxyC*>(proxy.get());
    ASSERT_EQ(serial->setDeviceBridge(1), CPI::RC_OK);
    ASSERT_EQ(serial->setRemoteBridgeAddr("00:AA"), CPI::RC_OK);
    proxy->setPortNum(4);
    ASSERT_EQ(CPI::RC_OK, proxy->activateChanges());
    ASSERT_EQ(CPI::RC_OK, m_interf->setRS232PortDevice(4, proxy));
    ASSERT_EQ(CPI::RC_OK, devices()->setActive(proxy));
    proxy->attached(4);

    auto* bridge = dynamic_cast<FakeBluetoothC*>(m_interf->findRS232BridgeDevice(4));
    ASSERT_NE(nullptr, bridge);
    // Without a bridge the RS232 device sent local=1; the bridge gets local=0. The address is sent
    // twice, empty first, so the remote address has to come last to remain in force.
    EXPECT_EQ((Calls{"local=0", "baud=115200", "parity=0", "odd=0", "bits=8", "stop2=0", "address=",
                     "address=00:AA"}),
              bridge->calls);
}

TEST_F(DeviceProxyTest, RadioChannelRangeAndReadWindow)
{
    connectList();
    DeviceProxyPtrT proxy = putOnPort(u"PacificCrest PDL", 0);
    auto* radio = static_cast<RadioProxyC*>(proxy.get());
    auto* controller = m_interf->controllerOn<FakeRadioC>(0);
    ASSERT_NE(nullptr, controller);
    // Removes the calls made on attaching, so that the comparison below can be exact.
    controller->calls.clear();

    // The proxy checks the range itself: 16 is refused and does not appear in the controller's
    // calls, while 15 is the highest channel this radio takes.
    EXPECT_EQ(CPI::RC_IVPARAM, radio->setChannel(16));
    EXPECT_EQ(CPI::RC_OK, radio->setChannel(15));
    short channel = 0;
    EXPECT_EQ(CPI::RC_OK, radio->getChannel(channel));
    EXPECT_EQ(CPI::RC_OK, radio->getChannel(channel));
    EXPECT_EQ(15, channel);
    EXPECT_EQ((Calls{"channel=15"}), controller->calls); // the radio was not asked within 1.5 s

    // The range belongs to the radio kind, and here negative channels count too: -80 is accepted
    // and 81 refused. No controller is needed for the check.
    DeviceProxyPtrT satelline(new Sat3ASRadioProxyC(nullptr));
    EXPECT_EQ(CPI::RC_OK, static_cast<RadioProxyC&>(*satelline).setChannel(-80));
    EXPECT_EQ(CPI::RC_IVPARAM, static_cast<RadioProxyC&>(*satelline).setChannel(81));
}

TEST_F(DeviceProxyTest, RadioThatFailsToAnswerKeepsTheStoredChannel)
{
    connectList();
    // The local variable hides the fixture's method of the same name even in its own initialiser,
    // hence this->.
    DeviceProxyPtrT stored = this->stored(u"PacificCrest PDL");
    ASSERT_EQ(CPI::RC_OK, static_cast<RadioProxyC*>(stored.get())->setChannel(7));
    ASSERT_EQ(CPI::RC_OK, stored->activateChanges());
    DeviceProxyPtrT proxy = putOnPort(u"PacificCrest PDL", 0);
    auto* radio = static_cast<RadioProxyC*>(proxy.get());
    auto* controller = m_interf->controllerOn<FakeRadioC>(0);
    ASSERT_NE(nullptr, controller);

    // Differs from the stored 7, so the test can tell whose channel is answered.
    controller->liveChannel = 12;
    controller->answer = CPI::RC_NOTOK;
    short channel = -1;
    EXPECT_EQ(CPI::RC_NOTOK, radio->getChannel(channel));
    // On a real error the caller's variable is left alone; neither 12 nor the stored 7 is passed
    // off as an answer.
    EXPECT_EQ(-1, channel);
    controller->answer = CPI::RC_NA; // now the stored channel answers
    EXPECT_EQ(CPI::RC_OK, radio->getChannel(channel));
    EXPECT_EQ(7, channel);
}

TEST_F(DeviceProxyTest, RefreshFailsWhenTheStoredSettingsCannotBeRead)
{
    connectList();
    DeviceProxyPtrT proxy = stored(u"PacificCrest PDL");
    auto* radio = static_cast<RadioProxyC*>(proxy.get());
    ASSERT_EQ(CPI::RC_OK, radio->setChannel(7));
    ASSERT_EQ(CPI::RC_OK, proxy->activateChanges());
    ASSERT_EQ(CPI::RC_OK, radio->setChannel(9)); // open, not stored

    // Keeps the record that has to be written back below, since the same proxy must be able to
    // refresh again afterwards.
    const CDT::FIL::DeviceT whole = cutStoredSettings(m_list, u"PacificCrest PDL", 1);
    EXPECT_EQ(CPI::RC_NOTOK, proxy->refresh());

    ASSERT_EQ(CPI::RC_OK, m_list.changeDevice(whole, whole));
    ASSERT_EQ(CPI::RC_OK, proxy->refresh());
    short channel = 0;
    ASSERT_EQ(CPI::RC_OK, radio->getChannel(channel));
    // Refresh drops the open 9 and returns to the 7 that activateChanges stored.
    EXPECT_EQ(7, channel);
}

TEST_F(DeviceProxyTest, InactiveProxyReachesNoController)
{
    connectList();
    DeviceProxyPtrT proxy = putOnPort(u"RS232", 2);
    // The proxy is not taken off port 2, so the refusal comes from its being inactive; setActive
    // alone is enough to let the command through again.
    ASSERT_EQ(CPI::RC_OK, devices()->setInactive(proxy));
    unsigned char command[] = "AT";
    EXPECT_EQ(CPI::RC_NA, proxy->sendCommand(command, 2));
    ASSERT_EQ(CPI::RC_OK, devices()->setActive(proxy));
    EXPECT_EQ(CPI::RC_OK, proxy->sendCommand(command, 2));
}

TEST_F(DeviceProxyTest, NetworkPortDeviceAnswersFromThePortsMode)
{
    DeviceProxyPtrT proxy(new NetPortDeviceProxyC(devices(), 1));
    EXPECT_EQ(0, proxy->getConnectivityProps()); // no pseudo device
    EXPECT_EQ(CPI::RC_NA, proxy->connect());
    EXPECT_FALSE(proxy->isConnected());
    // Being active does not depend on a pseudo device, unlike the properties and the connection.
    EXPECT_TRUE(proxy->isActive());

    BSS::NET::NetPortC port(1);
    CDV::NET::NetPortPseudoDeviceC pseudo(&port);
    m_interf->netPortDevice = &pseudo;
    // A pseudo device alone changes nothing; the properties stay 0 until the port is given a mode.
    EXPECT_EQ(0, proxy->getConnectivityProps());
    BSS::NET::NetPortCfgT config;
    config.mode = BSS::NET::NETPORT_CLIENT;
    ASSERT_EQ(CPI::RC_OK, port.setConfig(config));
    EXPECT_EQ(6, proxy->getConnectivityProps());
    pseudo.setClientAutoConnect(true);
    // Auto connect replaces the client's 6 by 24 and does not add to it.
    EXPECT_EQ(24, proxy->getConnectivityProps());
    config.mode = BSS::NET::NETPORT_SERVER;
    ASSERT_EQ(CPI::RC_OK, port.setConfig(config));
    // Auto connect is still set on the pseudo device, yet in server mode it has no effect on the
    // properties.
    EXPECT_EQ(4, proxy->getConnectivityProps());
    EXPECT_EQ(0, proxy->getOnlineState());
    unsigned char command[] = "x";
    EXPECT_EQ(CPI::RC_NA, proxy->sendCommand(command, 1));
    // The pseudo device is a local of this test, while the interface belongs to the fixture and
    // outlives it, so the raw pointer is taken back.
    m_interf->netPortDevice = nullptr;
}
