// The port and device item: its record written by hand from the layout,
// its one-device-per-port rule, and activation, which moves devices between
// the ports through the interface controller and reports its failures.
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceProxyCollection.h"
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"
#include "Cpi/CPI_ResultCodes.h"
#include "CcfItemTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace CCF;
using CCF::TEST::Bytes;
using CCF::TEST::recordImageOf;
using CallsT = std::vector<std::pair<std::string, unsigned char>>;

Bytes wideName(const char* name)
{
    Bytes bytes;
    for (unsigned i = 0; i < CDT::FIL::RECORD_NAME_LENGTH; ++i) {
        bytes.push_back(i < std::char_traits<char>::length(name) ? static_cast<unsigned char>(name[i]) : 0);
        bytes.push_back(0);
    }
    return bytes;
}

// Port settings 0 default and 1 changed, "GSM" (class 12) on port 2.
Bytes goldenRecord()
{
    Bytes bytes{0, 2, 2, 0x01, 8, 0x00, 0xC2, 0x01, 0x00, 0x0E, 7, 0x80, 0x25, 0x00, 0x00, 1};
    const Bytes name = wideName("GSM");
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), {2, 0, 12});
    return bytes;
}

// The item's record and accessors need no devices.
TEST(PortDeviceConfig, RecordSettingsAndLimits)
{
    ITF::RS232PortSettingsT changed;
    changed.local = false;
    changed.parityEnabled = true;
    changed.parityOdd = true;
    changed.twoStopBits = true;
    changed.dataBits = 7;
    changed.baudRate = 9600;
    PortDeviceConfigC written;
    ASSERT_EQ(written.setPortSettings(1, changed), CPI::RC_OK);
    const Bytes golden = goldenRecord();
    Bytes settingsOnly(golden.begin(), golden.begin() + 15);
    settingsOnly.push_back(0);
    EXPECT_EQ(recordImageOf(written), settingsOnly);

    PortDeviceConfigC reader;
    ASSERT_EQ(reader.deserializeFromBuffer(CONFIG_BUFFER_SIZE, CCF::TEST::record(goldenRecord()).data()), CPI::RC_OK);
    EXPECT_EQ(recordImageOf(reader), goldenRecord());
    ASSERT_EQ(reader.getPortSettingsList().size(), 2u);
    EXPECT_EQ(reader.getPortSettingsList()[1].dataBits, 7);
    EXPECT_TRUE(reader.getPortSettingsList()[1].parityOdd);
    ASSERT_EQ(reader.getDeviceHeaders().size(), 1u);
    EXPECT_EQ(reader.getDeviceHeaders()[0].generator, 0);
    EXPECT_EQ(reader.getDeviceHeaders()[0].proxyClass, 12);

    // Reading appends to what the item holds.
    PortDeviceConfigC appended = reader;
    ASSERT_EQ(appended.deserializeFromBuffer(CONFIG_BUFFER_SIZE, CCF::TEST::record(goldenRecord()).data()),
              CPI::RC_OK);
    EXPECT_EQ(appended.getPortSettingsList().size(), 4u);
    EXPECT_EQ(appended.getDeviceHeaders().size(), 2u);

    ITF::RS232PortSettingsT settings;
    EXPECT_EQ(reader.getPortSettings(7, settings), CPI::RC_OK);
    EXPECT_TRUE(settings.local);
    EXPECT_EQ(settings.baudRate, 115200u);
    EXPECT_EQ(reader.getPortSettings(1, settings), CPI::RC_OK);
    EXPECT_EQ(settings.baudRate, 9600u);
    EXPECT_EQ(reader.getPortSettings(-1, settings), CPI::RC_IVPARAM);
    EXPECT_EQ(reader.setPortSettings(255, settings), CPI::RC_IVPARAM);
    ASSERT_EQ(reader.setPortSettings(7, changed), CPI::RC_OK);
    ASSERT_EQ(reader.getPortSettingsList().size(), 8u);
    EXPECT_EQ(reader.getPortSettingsList()[4].baudRate, 115200u);

    // Eleven ports do not fit the record: refused, not cut.
    ASSERT_EQ(reader.setPortSettings(10, changed), CPI::RC_OK);
    unsigned char buffer[CONFIG_BUFFER_SIZE];
    unsigned short length = sizeof buffer;
    EXPECT_EQ(reader.serialize2Buffer(length, buffer), CPI::RC_IVPARAM);
    CCF::TEST::ItemTestBedT bed;
    EXPECT_EQ(reader.checkConsistency(), CPI::RC_NOTOK);

    Bytes wrong = CCF::TEST::record(goldenRecord());
    wrong[1] = 1;
    EXPECT_EQ(reader.deserializeFromBuffer(CONFIG_BUFFER_SIZE, wrong.data()), CPI::RC_NOTOK);
    EXPECT_EQ(reader.deserializeFromBuffer(PortDeviceConfigC::ROOM - 1, wrong.data()), CPI::RC_IVPARAM);
    length = PortDeviceConfigC::ROOM - 1;
    EXPECT_EQ(written.serialize2Buffer(length, buffer), CPI::RC_IVPARAM);
}

// Activation moves the list's devices through the test bed's interface
// controller.
class PortDeviceActivation : public CCF::TEST::DeviceListTestBase {
protected:
    // Activates the item, then reloads the cached headers as the
    // configurator's task does when the list reports the change.
    long activate(PortDeviceConfigC& item)
    {
        const long rc = item.activate(false);
        devices()->loadDeviceList(0, 0);
        return rc;
    }
    // The port of an active device as the device list keeps it.
    short portOf(const char16_t* name)
    {
        ITF::DeviceProxyPtrT proxy = devices()->findByName(name);
        return proxy && proxy->isActive() ? proxy->getPortNum() : short{-1};
    }
};

TEST_F(PortDeviceActivation, OneDevicePerPortAndOnePortPerDevice)
{
    PortDeviceConfigC item;
    ASSERT_EQ(item.setDeviceActiveOnPort(m_second, 2), CPI::RC_OK);
    ASSERT_EQ(item.setDeviceActiveOnPort(m_first, 5), CPI::RC_OK);
    ASSERT_EQ(item.setDeviceActiveOnPort(m_first, 2), CPI::RC_OK);
    ASSERT_EQ(item.getDeviceHeaders().size(), 1u);
    EXPECT_EQ(item.getPortToDevice(m_first), 2);
    EXPECT_EQ(item.getPortToDevice(m_second), -1);
    ITF::DeviceProxyPtrT onTwo = item.getDeviceOnPort(2);
    ASSERT_TRUE(onTwo);
    EXPECT_TRUE(onTwo->isSameDevice(*m_first));
    EXPECT_FALSE(item.getDeviceOnPort(-1));
    EXPECT_EQ(item.setDeviceActiveOnPort(m_first, 300), CPI::RC_IVPARAM);
    EXPECT_EQ(item.setDeviceInactive(m_second), CPI::RC_NOTOK);
    EXPECT_EQ(item.setDeviceInactive(m_first), CPI::RC_OK);
    EXPECT_TRUE(item.getDeviceHeaders().empty());
}

TEST_F(PortDeviceActivation, MovesDevicesBetweenPortsThroughTheInterfaceController)
{
    PortDeviceConfigC item;
    ITF::RS232PortSettingsT settings;
    settings.baudRate = 38400;
    ASSERT_EQ(item.setPortSettings(0, settings), CPI::RC_OK);
    ASSERT_EQ(item.setDeviceActiveOnPort(m_first, 1), CPI::RC_OK);
    ASSERT_EQ(item.setDeviceActiveOnPort(m_second, 3), CPI::RC_OK);
    ASSERT_EQ(activate(item), CPI::RC_OK);
    EXPECT_EQ(m_bed.interfaces.calls, (CallsT{{"add", 1}, {"add", 3}}));
    EXPECT_EQ(m_bed.interfaces.portSettings[0].baudRate, 38400u);
    EXPECT_EQ(portOf(u"RS232"), 1);
    EXPECT_EQ(portOf(u"Hazel Terminal"), 3);
    EXPECT_TRUE(m_bed.interfaces.getRS232PortDevice(1));

    // The first device moves to port 2; the second stays where it is.
    m_bed.interfaces.calls.clear();
    ASSERT_EQ(item.setDeviceActiveOnPort(m_first, 2), CPI::RC_OK);
    ASSERT_EQ(activate(item), CPI::RC_OK);
    EXPECT_EQ(m_bed.interfaces.calls, (CallsT{{"remove", 1}, {"add", 2}}));
    EXPECT_EQ(portOf(u"RS232"), 2);
    EXPECT_FALSE(m_bed.interfaces.getRS232PortDevice(1));

    // An item without devices takes every device off its port.
    m_bed.interfaces.calls.clear();
    PortDeviceConfigC none;
    ASSERT_EQ(activate(none), CPI::RC_OK);
    EXPECT_EQ(m_bed.interfaces.calls.size(), 2u);
    EXPECT_EQ(portOf(u"RS232"), -1);
    EXPECT_EQ(portOf(u"Hazel Terminal"), -1);
}

TEST_F(PortDeviceActivation, EveryMoveIsLoggedWithItsResult)
{
    const std::string log = m_bed.root.ramDisk("portcfg.txt");
    BSS::DBG::DbgLogMgrC::addFile("portcfg", log.c_str());
    PortDeviceConfigC item;
    ASSERT_EQ(item.setDeviceActiveOnPort(m_first, 1), CPI::RC_OK);
    ASSERT_EQ(activate(item), CPI::RC_OK);
    m_bed.interfaces.failingRemovePort = 1;
    PortDeviceConfigC none;
    EXPECT_EQ(activate(none), CPI::RC_NOTOK);
    BSS::DBG::DbgLogMgrC::removeFile("portcfg");

    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each line begins with the activation's time in hex, in parentheses.
    EXPECT_EQ(text.rfind('(', 0), 0u) << text;
    EXPECT_NE(text.find(") attach device RS232 to port 1 (rc 0x0)\n"), std::string::npos) << text;
    EXPECT_NE(text.find(") detach device RS232 from port 1 (rc 0x200001a)\n"), std::string::npos) << text;
}

TEST_F(PortDeviceActivation, ControllerFailureIsReportedAndTheOldPortsReturn)
{
    PortDeviceConfigC item;
    ASSERT_EQ(item.setDeviceActiveOnPort(m_first, 1), CPI::RC_OK);
    ASSERT_EQ(activate(item), CPI::RC_OK);

    m_bed.interfaces.calls.clear();
    m_bed.interfaces.failingAddPort = 4;
    ASSERT_EQ(item.setDeviceActiveOnPort(m_first, 4), CPI::RC_OK);
    EXPECT_EQ(activate(item), CPI::RC_NOTOK);
    // Taken off port 1, refused on port 4, then the set's own item put it
    // back on port 1.
    EXPECT_EQ(m_bed.interfaces.calls, (CallsT{{"remove", 1}, {"add", 4}, {"add", 1}}));
    EXPECT_EQ(portOf(u"RS232"), 1);
    PortDeviceConfigC current;
    ASSERT_EQ(current.get(), CPI::RC_OK);
    EXPECT_EQ(current.getPortToDevice(m_first), 1);

    // A device that cannot be taken off its port stays there.
    m_bed.interfaces.failingAddPort = -1;
    m_bed.interfaces.failingRemovePort = 1;
    PortDeviceConfigC none;
    EXPECT_EQ(activate(none), CPI::RC_NOTOK);
    EXPECT_EQ(portOf(u"RS232"), 1);
}

} // namespace
