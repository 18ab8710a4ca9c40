// The serial-port model loads and stores one port's settings and device
// through the user set and keeps the other ports as they are.
#include "Ccf/tests/CcfItemTestSupport.h"
#include "appframe/ABL_ConfigRS232Model.h"

#include <gtest/gtest.h>

namespace {

using ProxyPtrT = ABL::ConfigRS232ModelC::DeviceProxyPtrT;

class ConfigRS232ModelTest : public CCF::TEST::DeviceListTestBase {
protected:
    // A missing device answers false instead of being dereferenced; expected must not be null.
    // Devices are compared with isSameDevice because a reread model need not hand back the same
    // proxy object.
    static bool isDevice(ProxyPtrT device, const ProxyPtrT& expected)
    {
        return device && device->isSameDevice(*expected);
    }
};

TEST_F(ConfigRS232ModelTest, APortsSettingsAndDeviceAreStoredAndTheOtherPortsKept)
{
    const CCF::ConfigSetProxyPtrT proxy = CCF::TEST::activeProxy(m_bed);
    ABL::ConfigRS232ModelC edited(proxy);
    ASSERT_TRUE(edited.LoadConfigData());
    EXPECT_EQ(edited.GetPort(), 0);
    for (short refused : {short{-1}, short{255}}) {
        EXPECT_FALSE(edited.SetPort(refused)) << refused;
        // A refused number leaves the model on the port it had.
        EXPECT_EQ(edited.GetPort(), 0);
    }
    ASSERT_TRUE(edited.SetPort(3));
    // This is a copy: the changes reach the model only through SetPortSettings.
    CCF::ITF::RS232PortSettingsT settings = edited.GetPortSettings();
    settings.baudRate = 38400;
    settings.parityEnabled = true;
    edited.SetPortSettings(settings);
    ASSERT_TRUE(edited.SetDevice(m_first));
    // Changing the port keeps the unsaved edits of port 3; the one store below writes both ports.
    ASSERT_TRUE(edited.SetPort(1));
    ASSERT_TRUE(edited.SetDevice(m_second));
    ASSERT_TRUE(edited.StoreConfigData());

    ABL::ConfigRS232ModelC reread(proxy);
    ASSERT_TRUE(reread.LoadConfigData());
    ASSERT_TRUE(reread.SetPort(3));
    EXPECT_EQ(reread.GetPortSettings().baudRate, 38400u);
    EXPECT_TRUE(reread.GetPortSettings().parityEnabled);
    EXPECT_TRUE(isDevice(reread.GetDevice(), m_first));
    ASSERT_TRUE(reread.SetPort(1));
    EXPECT_TRUE(isDevice(reread.GetDevice(), m_second));
    // Port 1 was given a device but no settings, so it must show the default rate and not the
    // 38400 of port 3.
    EXPECT_EQ(reread.GetPortSettings().baudRate, CCF::ITF::RS232PortSettingsT().baudRate);
    ASSERT_TRUE(reread.SetPort(2));
    EXPECT_FALSE(reread.GetDevice());
}

TEST_F(ConfigRS232ModelTest, ADeviceMovesToTheChosenPortAndANullDeviceEmptiesIt)
{
    const CCF::ConfigSetProxyPtrT proxy = CCF::TEST::activeProxy(m_bed);
    ABL::ConfigRS232ModelC edited(proxy);
    ASSERT_TRUE(edited.LoadConfigData());
    ASSERT_TRUE(edited.SetPort(1));
    ASSERT_TRUE(edited.SetDevice(m_first));
    ASSERT_TRUE(edited.SetPort(2));
    ASSERT_TRUE(edited.SetDevice(m_second));
    ASSERT_TRUE(edited.SetPort(3));
    // A device sits on one port at a time, so choosing it here takes it away from port 1 without a
    // call for that port.
    ASSERT_TRUE(edited.SetDevice(m_first)); // leaves port 1
    ASSERT_TRUE(edited.SetPort(2));
    ASSERT_TRUE(edited.SetDevice(ProxyPtrT()));
    ASSERT_TRUE(edited.SetDevice(ProxyPtrT())); // an empty port stays empty
    ASSERT_TRUE(edited.StoreConfigData());

    ABL::ConfigRS232ModelC reread(proxy);
    ASSERT_TRUE(reread.LoadConfigData());
    // Port 1 is empty because its device moved, port 2 because it was given a null device.
    for (short port : {short{1}, short{2}}) {
        ASSERT_TRUE(reread.SetPort(port));
        EXPECT_FALSE(reread.GetDevice()) << port;
    }
    ASSERT_TRUE(reread.SetPort(3));
    EXPECT_TRUE(isDevice(reread.GetDevice(), m_first));
}

} // namespace
