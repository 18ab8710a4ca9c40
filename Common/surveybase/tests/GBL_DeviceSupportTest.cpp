// What the interfaces pages may do with each kind of device of the
// receiver's device list (configure, show the status, connect), and the
// device connector that the pages feed with the device of the selected
// row: which devices it takes, the key it shows for them, and that taking
// another device lets go of the first.
#include "GBL_DeviceConnector.h"
#include "GBL_DeviceSupportInfoTester.h"
#include "GblInterfacesFixture.h"

#include "appframe/ABL_ConnectGsmImpl.h"

#include <gtest/gtest.h>

namespace GblDeviceSupportTests {

using DeviceSupportTest = GBL::TEST::InterfacesFixture;

// A screen's keys, without a screen.
class KeyHolderC : public GUI::FunctionKeyEventI {};

constexpr const char16_t* NETWORK_PORT = u"(network port 1)";

TEST_F(DeviceSupportTest, EachKindOfDeviceIsConfigurableShownOrConnectable)
{
    ASSERT_NO_FATAL_FAILURE(AddBluetooth());
    m_configurator->getCorvoInterfController()->setNetworkFlags(0x7, true);
    struct CaseT {
        const char16_t* device; // null: no device
        bool configurable, status, connectable;
    };
    // clang-format off
    const CaseT cases[] = {
        {nullptr,            false, false, false},
        {u"RS232",           true,  false, false},
        {u"Hazel Terminal",  false, false, false},
        {BLUETOOTH,          true,  false, false},
        {u"Tilt MD900-T",    true,  false, false},
        {u"Meteo Met3",      true,  false, false},
        {u"Satelline 3AS",   true,  true,  false},
        {u"PacificCrest PDL",true,  true,  false},
        {u"Satelline 2ASx",  true,  true,  false},
        {u"AT-RXM500",       true,  true,  false},
        {u"GSM",             true,  true,  true},
        {u"TDMA",            true,  true,  true},
        {u"Relaygate",       true,  true,  true},
        {NETWORK_PORT,       true,  true,  true},
        {u"Lasko5",          true,  true,  false}, // may sit behind a bridge device
        {u"Laser Ace 300",   false, false, false},
    };
    // clang-format on
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.device == nullptr ? "no device" : UTL::NarrowToUtf8(std::u16string_view(c.device)));
        CCF::ITF::DeviceProxyPtrT device;
        if (c.device == NETWORK_PORT) {
            device = Devices()->getNetPortDevice(1);
        } else if (c.device != nullptr) {
            device = m_devices->Find(c.device);
        }
        ASSERT_EQ(c.device != nullptr, static_cast<bool>(device));
        const GBL::DeviceSupportInfoTesterC tester(device);
        EXPECT_EQ(tester.IsConfigurable(), c.configurable);
        EXPECT_EQ(tester.HasStatus(), c.status);
        EXPECT_EQ(tester.IsConnectable(), c.connectable);
    }
}

TEST_F(DeviceSupportTest, TheConnectorTakesPhonesGatewaysAndNetworkPortsOnly)
{
    using DataT = ABL::ConnectGsmDataC;
    ASSERT_NO_FATAL_FAILURE(AddBluetooth());
    m_configurator->getCorvoInterfController()->setNetworkFlags(0x7, true);
    struct CaseT {
        const char16_t* device;
        bool taken;
        DataT::UsedDeviceT used;
        unsigned short key;
    };
    const CaseT cases[] = {
        {u"GSM", true, DataT::UD_PHONE, GBL::ConnectDeviceC::TOK_CONNECT},
        {u"Relaygate", true, DataT::UD_RELAYGATE, GBL::ConnectDeviceC::TOK_CONNECT},
        {NETWORK_PORT, false, DataT::UD_NETPORT, GBL::ConnectDeviceC::TOK_CONNECT},
        {BLUETOOTH, false, DataT::UD_NONE, FKDef::NO_KEY},
        {u"RS232", false, DataT::UD_NONE, FKDef::NO_KEY},
        {u"Satelline 3AS", false, DataT::UD_NONE, FKDef::NO_KEY},
        {nullptr, false, DataT::UD_NONE, FKDef::NO_KEY},
    };
    KeyHolderC keys;
    GBL::ConnectDeviceC connector;
    connector.SetControledFk(GUI::FK_SHF4, &keys);
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.device == nullptr ? "no device" : UTL::NarrowToUtf8(std::u16string_view(c.device)));
        // Each device after a phone: the phone is let go.
        ASSERT_TRUE(connector.SetDevice(m_devices->Find(u"GSM")));
        ASSERT_TRUE(connector.GetData().PhoneStatusObserver().IsAttached());
        const CCF::ITF::DeviceProxyPtrT device = c.device == NETWORK_PORT ? Devices()->getNetPortDevice(1)
                                                 : c.device != nullptr    ? m_devices->Find(c.device)
                                                                          : CCF::ITF::DeviceProxyPtrT();
        EXPECT_EQ(connector.SetDevice(device), c.taken);
        EXPECT_EQ(connector.GetData().GetUsedDevice(), c.used);
        EXPECT_EQ(connector.GetData().PhoneStatusObserver().IsAttached(), c.used == DataT::UD_PHONE);
        if (c.used != DataT::UD_RELAYGATE) { // a gateway's state is heard only while it runs on a port
            EXPECT_FALSE(connector.GetData().RelaygateStateObserver().IsAttached());
        }
        EXPECT_EQ(Key(keys, GUI::FK_SHF4), c.key);
    }
}

} // namespace GblDeviceSupportTests
