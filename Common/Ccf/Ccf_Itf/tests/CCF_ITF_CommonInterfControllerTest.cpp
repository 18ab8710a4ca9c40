/*
 * Drives the interface controller through test doubles and checks which device sits on which port.
 * A device is first given its port number and stored with activateChanges, then put on the port;
 * the fake controller logs each add and remove in its events, so the tests can check the order of
 * calls as well as the results. Two tests build a controller of their own to reach the base
 * class's answers.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Bss/Bss_Net/BSS_NET_NetPort.h"
#include "Bss/Bss_Net/CDV_NET_NetPortPseudoDevice.h"
#include "Ccf/Ccf_Itf/CCF_ITF_NetPortDeviceProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "CcfItfTestDoubles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace CCF::ITF;
using namespace CCF::ITF::TEST;

namespace {

using CommonInterfControllerTest = ProxyFixture;
using Events = std::vector<std::string>;

// The bridge operations as the receiver's controller leaves them.
class PlainInterfControllerC : public FakeInterfControllerC {
public:
    using FakeInterfControllerC::FakeInterfControllerC;
    CDV::COM::DevControllerC* findRS232BridgeDevice(unsigned char port) override
    {
        // The qualified call goes to the base class directly and passes over the fake's override.
        return CommonInterfControllerC::findRS232BridgeDevice(port);
    }
    long removeRS232BridgeDevice(unsigned char port) override
    {
        // Logged without the port number, unlike the fake's own entries such as "remove bridge 1".
        events.push_back("remove bridge");
        return CommonInterfControllerC::removeRS232BridgeDevice(port);
    }
    long addRS232BridgeDevice(unsigned char port, DeviceProxyPtrT device) override
    {
        events.push_back("add bridge");
        return CommonInterfControllerC::addRS232BridgeDevice(port, device);
    }
};

// The receiver's factory adds the devices behind the network ports.
class NetPortFactoryC : public DeviceProxyFactoryC {
public:
    long generateSpecialProxy(short proxyClass, unsigned long netPort, DeviceProxyPtrT& proxy) override
    {
        // Any other class answers RC_NA and leaves the caller's proxy as it was.
        if (proxyClass != 32000) {
            return CPI::RC_NA;
        }
        proxy = new NetPortDeviceProxyC(getCollection(), static_cast<unsigned char>(netPort));
        return CPI::RC_OK;
    }
};

} // namespace

TEST_F(CommonInterfControllerTest, NetworkPortDeviceComesFromTheInstalledFactoryAndReachesItsPort)
{
    NetPortFactoryC factory;
    // The collection gets a plain pointer to a local object, so the test takes the factory out
    // again before it ends.
    devices()->setProxyFactory(&factory);
    BSS::NET::NetPortC port(1);
    CDV::NET::NetPortPseudoDeviceC pseudo(&port);
    m_interf->netPortDevice = &pseudo;

    DeviceProxyPtrT device = m_interf->getNetPortDevice(1);
    ASSERT_TRUE(device);
    EXPECT_EQ(1, static_cast<NetPortDeviceProxyC&>(*device).getNetPortNumber());
    EXPECT_TRUE(device->isActive());
    EXPECT_EQ(CPI::RC_NA, device->connect()); // the port is neither client nor connected to its controller
    EXPECT_FALSE(device->isConnected());
    // The factory makes a proxy for port 2 as well, but connecting it fails with RC_NA.
    EXPECT_EQ(CPI::RC_NA, static_cast<NetPortDeviceProxyC&>(*m_interf->getNetPortDevice(2)).connect());

    m_interf->netPortDevice = nullptr;
    devices()->setProxyFactory(nullptr);
    EXPECT_FALSE(m_interf->getNetPortDevice(1));
}

TEST_F(CommonInterfControllerTest, DevicesMoveOnAndOffPortsThroughTheControllers)
{
    connectList();
    // An empty pointer means taking the device off the port.
    EXPECT_EQ(CPI::RC_OK, m_interf->setRS232PortDevice(1, {}));
    EXPECT_TRUE(m_interf->events.empty()); // nothing on the port, nothing to put there

    DeviceProxyPtrT gsm = putOnPort(u"GSM", 1);
    // The order counts: the new controller is added before the bridge is cleared.
    EXPECT_EQ((Events{"add 1", "remove bridge 1"}), m_interf->events); // no bridge wanted
    DeviceProxyPtrT onPort = m_interf->getRS232PortDevice(1);
    ASSERT_TRUE(onPort);
    // Compared by isSameDevice, since a look-up may give another proxy object for the same stored
    // device.
    EXPECT_TRUE(onPort->isSameDevice(*gsm));
    auto* phone = m_interf->controllerOn<FakePhoneC>(1);
    ASSERT_NE(nullptr, phone);

    // Another device takes the port: the phone's controller goes first.
    m_interf->events.clear();
    DeviceProxyPtrT tc35 = stored(u"Siemens TC35");
    tc35->setPortNum(1);
    // The port number has to be stored before the device is put on the port.
    ASSERT_EQ(CPI::RC_OK, tc35->activateChanges());
    EXPECT_EQ(CPI::RC_OK, m_interf->setRS232PortDevice(1, tc35));
    EXPECT_EQ((Events{"remove 1", "add 1"}), m_interf->events);

    // Taking the device off reports a controller's failure.
    m_interf->events.clear();
    m_interf->removeAnswer = 0x3104003;
    // The controller's own code is not handed on; the caller sees RC_NOTOK.
    EXPECT_EQ(CPI::RC_NOTOK, m_interf->setRS232PortDevice(1, {}));
    EXPECT_EQ((Events{"remove 1"}), m_interf->events);
}

TEST_F(CommonInterfControllerTest, ControllerThatCannotBeMadeFailsThePut)
{
    connectList();
    DeviceProxyPtrT radio = stored(u"Satelline 2ASx"); // the maker has no such controller
    radio->setPortNum(0);
    ASSERT_EQ(CPI::RC_OK, radio->activateChanges());
    EXPECT_EQ(CPI::RC_NOTOK, m_interf->setRS232PortDevice(0, radio));
    // The failed put leaves no controller behind on port 0.
    EXPECT_EQ(nullptr, m_interf->getRS232DeviceController(0));
}

TEST_F(CommonInterfControllerTest, DeviceCarryingThePortButNotActiveIsNotOnThePort)
{
    connectList();
    DeviceProxyPtrT rs232 = stored(u"RS232");
    rs232->setPortNum(2);
    ASSERT_EQ(CPI::RC_OK, rs232->activateChanges());
    reloadHeaders();
    // The stored port number alone is not enough; only setActive below makes the device appear on
    // port 2.
    EXPECT_FALSE(m_interf->getRS232PortDevice(2));
    ASSERT_EQ(CPI::RC_OK, devices()->setActive(rs232));
    EXPECT_TRUE(m_interf->getRS232PortDevice(2));
    EXPECT_FALSE(m_interf->getRS232PortDevice(3));
}

TEST_F(CommonInterfControllerTest, AppliesPortSettingsOfTheDeviceItPutsOnThePort)
{
    connectList();
    putOnPort(u"PacificCrest PDL", 0);
    // The device's stored baud rate and local option reach the port as part of the put.
    EXPECT_EQ(38400u, m_interf->appliedSettings.baudRate);
    EXPECT_TRUE(m_interf->appliedSettings.local);
}

TEST_F(CommonInterfControllerTest, BaseBridgeHandlingAnswersNotOkAndNeverAdds)
{
    PlainInterfControllerC plain(m_task.get());
    DeviceProxyPtrT bridge(new RS232ProxyC(plain.getDeviceProxyCollection()));
    EXPECT_EQ(CPI::RC_NOTOK, plain.setRS232BridgeDevice(1, bridge));
    // Checked before the direct add below, which would log an entry too. The log shows that
    // setting a bridge ended after the removal.
    EXPECT_EQ((Events{"remove bridge"}), plain.events);
    EXPECT_EQ(CPI::RC_NA, plain.addRS232BridgeDevice(1, bridge));
}

TEST_F(CommonInterfControllerTest, NetworkFlagsAreSetAndClearedByMask)
{
    struct FlagsView : FakeInterfControllerC {
        using FakeInterfControllerC::FakeInterfControllerC;
        using CommonInterfControllerC::getNetworkFlags;
    } controller(m_task.get());
    EXPECT_EQ(0, controller.getNetworkFlags());
    controller.setNetworkFlags(0x03, true);
    // Only the bits of the mask change: 0x03 without 0x02 leaves 0x01.
    controller.setNetworkFlags(0x02, false);
    EXPECT_EQ(0x01, controller.getNetworkFlags());
    EXPECT_EQ(nullptr, controller.getRxVersionInfoSubject());
    CDV::RxCommunicationControllerC* rx = nullptr;
    EXPECT_EQ(CPI::RC_NOTOK, controller.getRxController(rx));
    EXPECT_FALSE(controller.getNetPortDevice(1)); // the base factory makes no network device
}
