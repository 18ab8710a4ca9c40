// The device requests and answers of the interface, sent as QX2 frames on a
// serial line (a pseudo-terminal) to a receiver whose configurator keeps
// its device and station lists in a real directory: device settings and
// their round trip, assigning devices to ports, the paged device port list,
// device control, and the sensor switches and settings.
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_StationList.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_Controller.h"
#include "Owi/OWI_MsgDeviceKind.h"
#include "Owi/OWI_MsgSensor.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OWI_RequestRecorder.h"
#include "OwiTestSupport.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/Qcf_Itf/QCF_ITF_CorvoInterfController.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace OWI {
namespace {

using namespace CPI;
using TEST::BodyC;
using TEST::BytesT;

constexpr unsigned char LINE_PORT = 3;
// The serial port that devices are put on.
constexpr unsigned char DEVICE_PORT = 2;
constexpr int READ_TIMEOUT_MS = 5000;
constexpr unsigned char EXTENDED = 250;

BytesT acknowledgement(unsigned char id, unsigned char subId, unsigned char result)
{
    return BodyC().u8(id).u8(subId).u8(result).frame(252);
}

// A typed message request for this port, rate "once".
class OnceC {
public:
    OnceC(unsigned char subClass) : m_subClass(subClass) {}
    OnceC& u8(unsigned v)
    {
        m_items.u8(PARAM_U8).u8(v);
        ++m_count;
        return *this;
    }
    OnceC& u32(uint32_t v)
    {
        m_items.u8(PARAM_U32).u32(v);
        ++m_count;
        return *this;
    }
    OnceC& text(const std::string& v)
    {
        m_items.u8(PARAM_TEXT).str(v);
        ++m_count;
        return *this;
    }
    BytesT frame() const
    {
        return BodyC().u8(EXTENDED).u8(m_subClass).u8(0).u8(RATE_ONCE).u8(m_count).chars(
                   std::string(m_items.bytes().begin(), m_items.bytes().end()))
            .frame(251);
    }

private:
    unsigned char m_subClass;
    unsigned m_count = 0;
    BodyC m_items;
};

std::u16string wide(const char* name)
{
    char16_t buffer[NAME_SIZE] = {};
    BSS_UTI_AsciiToWChar(buffer, name, NAME_SIZE - 1);
    return buffer;
}

// The receiver's configurator with its device and station lists in a
// temporary directory; the interface serves serial port 3 on a
// pseudo-terminal, whose far end plays the remote controller.
class OwiDeviceTest : public testing::Test {
protected:
    void SetUp() override
    {
        POS::CTL::initControl();
        POS::SAT::init();
        for (const char* sub : {"System/Temp", "Config/Temp", "Config/Default"}) {
            std::filesystem::create_directories(std::string(BSS::HAL::PathMapC::getRamDiskPath()) + sub);
        }
        // Its interface controller opens the device port when it is made.
        BSS::HAL::ExtRS232PortC::setDevicePath(DEVICE_PORT, m_devicePty.slaveName());
        m_configurator = std::make_unique<QCF::CorvoConfiguratorC>();
        m_configurator->enableDirectUserConfigStore(false); // the current sets have no files
        ASSERT_TRUE(m_deviceList.setup((m_lists.slashed() + "devices.fil").c_str()));
        ASSERT_TRUE(m_stationList.setup((m_lists.slashed() + "stations.fil").c_str()));
        interfaces()->connect(&m_deviceList);
        interfaces()->getStationProxyCollection()->connect(&m_stationList);
        interfaces()->start(BSS::TSK::StartModeT{});

        BSS::HAL::ExtRS232PortC::setDevicePath(LINE_PORT, m_pty.slaveName());
        m_task = std::make_unique<BSS::TSK::CommandTaskC>(16, 16);
        m_task->start(BSS::TSK::StartModeT{});
        m_line = std::make_unique<QCF::ITF::CorvoInterfControllerC>(m_task.get());
        m_line->start(BSS::TSK::StartModeT{});
        m_owi = std::make_unique<ControllerC>();
        m_owi->init(BSS::TSK::StartModeT{});
        m_owi->start(BSS::TSK::StartModeT{});
        CDV::COM::InBetweenPortC* line = m_line->getPortAccess(LINE_PORT);
        ASSERT_NE(nullptr, line);
        ASSERT_EQ(RC_OK, m_owi->connectPort(LINE_PORT, line, line));
        m_owi->connect(*m_configurator);
    }
    void TearDown() override
    {
        m_owi->disconnect(*m_configurator);
        m_owi->stop(BSS::TSK::StopModeT{});
        m_owi->waitForStop(5000);
        m_owi->cleanup(BSS::TSK::StopModeT{});
        m_owi.reset();
        m_line->stop(BSS::TSK::StopModeT{});
        m_line->cleanup(BSS::TSK::StopModeT{});
        m_line.reset();
        m_task->stop(BSS::TSK::StopModeT{});
        m_task->waitForStop(5000);
        m_task.reset();
        BSS::HAL::ExtRS232PortC::setDevicePath(LINE_PORT, "");
        interfaces()->stop(BSS::TSK::StopModeT{});
        interfaces()->cleanup(BSS::TSK::StopModeT{});
        BSS::HAL::ExtRS232PortC::setDevicePath(DEVICE_PORT, "");
        interfaces()->getStationProxyCollection()->disconnect(&m_stationList);
        interfaces()->disconnect(&m_deviceList);
        m_configurator.reset();
    }

    QCF::ITF::CorvoInterfControllerC* interfaces() { return m_configurator->getCorvoInterfController(); }
    CCF::ITF::DeviceProxyCollectionC& devices() { return *interfaces()->getDeviceProxyCollection(); }
    CCF::ITF::DeviceProxyPtrT device(const char* name) { return devices().findByName(wide(name).c_str()); }

    // What comes back on the line for `request`: as many bytes as `expected` has.
    BytesT answer(const BytesT& request, const BytesT& expected)
    {
        m_pty.write(request);
        return m_pty.read(expected.size(), READ_TIMEOUT_MS);
    }
    // The next whole frame on the line.
    BytesT nextFrame()
    {
        BytesT head = m_pty.read(4, READ_TIMEOUT_MS);
        if (head.size() < 4) {
            return head;
        }
        const std::size_t length = head[2] | (head[3] << 8);
        const BytesT rest = m_pty.read(length - 2, READ_TIMEOUT_MS);
        head.insert(head.end(), rest.begin(), rest.end());
        return head;
    }

    TEST::RamDiskT m_disk;
    TestSupport::TempDir m_lists;
    CDT::FIL::DeviceListC m_deviceList;
    CDT::FIL::StationListC m_stationList;
    std::unique_ptr<QCF::CorvoConfiguratorC> m_configurator;
    TestSupport::PtyPair m_devicePty;
    TestSupport::PtyPair m_pty;
    std::unique_ptr<BSS::TSK::CommandTaskC> m_task;
    std::unique_ptr<QCF::ITF::CorvoInterfControllerC> m_line;
    std::unique_ptr<ControllerC> m_owi;
};

// A device settings request (create or change) for a phone of model 0.
BytesT phoneSettings(unsigned action, const std::string& name, const std::string& pin, const std::string& puk)
{
    return BodyC()
        .u8(action)
        .str(name)
        .u8(2) // GSM phone
        .u8(7) // 19200 bit/s
        .u8(2) // odd parity
        .u8(8)
        .u8(1)
        .u8(0) // local handshake
        .u8(0) // model 0: the commands follow
        .str(pin)
        .str(puk)
        .str("ATZ")
        .str("AT+CBST=7")
        .str("ATD")
        .str("ATH")
        .str("+++")
        .frame(EXTENDED, 172);
}

TEST_F(OwiDeviceTest, DeviceSettingsComeBackAsCreatedWithoutTheSimCodes)
{
    ASSERT_EQ(acknowledgement(EXTENDED, 172, RESULT_DONE),
              answer(phoneSettings(0, "Field GSM", "1234", "87654321"), acknowledgement(EXTENDED, 172, 0)));
    devices().loadDeviceList(0, 0); // the list announces the change on its own task
    // The codes are kept for the phone...
    const CCF::ITF::DeviceProxyPtrT created = device("Field GSM");
    auto* phone = dynamic_cast<CCF::ITF::PhoneProxyC*>(created.get());
    ASSERT_NE(nullptr, phone);
    EXPECT_STREQ("1234", phone->getPin());
    EXPECT_STREQ("87654321", phone->getPuk());
    EXPECT_EQ(1008, phone->getDeviceType());

    // ...and never answered: the reply carries them empty.
    const BytesT settings = BodyC()
                               .u8(1)
                               .str("Field GSM")
                               .u8(2)
                               .u8(7)
                               .u8(2)
                               .u8(8)
                               .u8(1)
                               .u8(0)
                               .u8(0)
                               .str("")
                               .str("")
                               .str("ATZ")
                               .str("AT+CBST=7")
                               .str("ATD")
                               .str("ATH")
                               .str("+++")
                               .frame(EXTENDED, 171);
    EXPECT_EQ(settings, answer(OnceC(172).text("Field GSM").frame(), settings));

    // A built-in phone with a stored PIN: its model, no commands, no codes.
    auto tc35 = device("Siemens TC35");
    auto* builtIn = dynamic_cast<CCF::ITF::PhoneProxyC*>(tc35.get());
    ASSERT_NE(nullptr, builtIn);
    ASSERT_EQ(RC_OK, builtIn->setPin("9999"));
    ASSERT_EQ(RC_OK, builtIn->activateChanges());
    unsigned long baud = 0;
    bool parity = false;
    bool odd = false;
    bool twoStopBits = false;
    bool local = false;
    unsigned char dataBits = 0;
    builtIn->getBaudRate(baud);
    builtIn->getOptParityEnabled(parity);
    builtIn->getOptParityOdd(odd);
    builtIn->getOptDataBits(dataBits);
    builtIn->getOptTwoStopBits(twoStopBits);
    builtIn->getOptLocal(local);
    const BytesT factory = BodyC()
                               .u8(1)
                               .str("Siemens TC35")
                               .u8(2)
                               .u8(encodeBaudRate(static_cast<long>(baud)))
                               .u8(parity ? (odd ? 2 : 1) : 0)
                               .u8(dataBits)
                               .u8(twoStopBits ? 2 : 1)
                               .u8(local ? 0 : 2)
                               .u8(8)
                               .str("")
                               .str("")
                               .frame(EXTENDED, 171);
    EXPECT_EQ(factory, answer(OnceC(172).text("Siemens TC35").frame(), factory));

    // A name that no device has.
    EXPECT_EQ(acknowledgement(EXTENDED, 172, RESULT_REFUSED),
              answer(OnceC(172).text("No Such Device").frame(), acknowledgement(EXTENDED, 172, 0)));

    // Removed, it is gone; removing again fails.
    const BytesT remove = BodyC().u8(2).str("Field GSM").u8(0).frame(EXTENDED, 172);
    EXPECT_EQ(acknowledgement(EXTENDED, 172, RESULT_DONE), answer(remove, acknowledgement(EXTENDED, 172, 0)));
    devices().loadDeviceList(0, 0);
    EXPECT_FALSE(device("Field GSM"));
    EXPECT_EQ(acknowledgement(EXTENDED, 172, RESULT_NOT_AVAILABLE), answer(remove, acknowledgement(EXTENDED, 172, 0)));
}

TEST_F(OwiDeviceTest, DevicesAreAssignedOnlyWhereTheyFit)
{
    struct CaseT {
        const char* what;
        unsigned char deviceClass;
        const char* name;
        unsigned char port;
        unsigned char result;
    };
    const CaseT cases[] = {
        {"the field terminal only on port 4", 200, "Hazel Terminal", 3, RESULT_OUT_OF_RANGE},
        {"no such device", 200, "No Such Device", 2, RESULT_OUT_OF_RANGE},
        {"a radio is no meteo sensor", 108, "Satelline 3AS", 2, RESULT_REFUSED},
        {"a meteo sensor on port 2", 108, "Meteo Met3", DEVICE_PORT, RESULT_DONE},
    };
    for (const CaseT& c : cases) {
        const BytesT request = BodyC().u8(c.deviceClass).str(c.name).u8(c.port).frame(EXTENDED, 171);
        EXPECT_EQ(acknowledgement(EXTENDED, 171, c.result), answer(request, acknowledgement(EXTENDED, 171, 0)))
            << c.what;
    }
    CCF::PortDeviceConfigC ports;
    ASSERT_EQ(RC_OK, ports.get());
    auto onPort = ports.getDeviceOnPort(DEVICE_PORT);
    ASSERT_TRUE(onPort);
    char name[NAME_SIZE];
    deviceName(*onPort, name);
    EXPECT_STREQ("Meteo Met3", name);
}

// One page of the all-devices listing as the collection says it must look.
BytesT expectedPage(CCF::ITF::DeviceProxyIteratorC& walk, bool first, unsigned& taken)
{
    BodyC entries;
    unsigned count = 0;
    CCF::ITF::DeviceProxyPtrT d = first ? walk.first() : walk.next();
    for (; d; d = walk.next()) {
        char name[NAME_SIZE];
        deviceReplyName(*d, true, name);
        entries.u8(0).str(name).u8(deviceKind(d->getDeviceType(), DeviceReplyT::PORT_LIST));
        if (++count == 25) {
            break;
        }
    }
    taken += count;
    const bool more = d && walk.next();
    const std::string body(entries.bytes().begin(), entries.bytes().end());
    return BodyC().u8(200).u8(more ? 0 : 1).u8(count).chars(body).frame(EXTENDED, 171);
}

TEST_F(OwiDeviceTest, TheDeviceListIsPagedAndRepeated)
{
    const auto listing = [](unsigned type) { return OnceC(171).u8(200).u8(6).u8(type).frame(); };
    const BytesT refused = acknowledgement(EXTENDED, 171, RESULT_OUT_OF_RANGE);
    // Paging before a listing started.
    EXPECT_EQ(refused, answer(listing(1), refused));

    std::size_t total = 0;
    {
        CCF::ITF::DeviceProxyIteratorC all(&devices());
        for (auto d = all.first(); d; d = all.next()) {
            ++total;
        }
    }
    ASSERT_GT(total, 25u) << "the factory list fills more than one page";
    ASSERT_LE(total, 50u);
    // The expected pages: the walk for page 2 starts after the 25th device.
    CCF::ITF::DeviceProxyIteratorC walk1(&devices());
    unsigned taken = 0;
    const BytesT page1 = expectedPage(walk1, true, taken);
    CCF::ITF::DeviceProxyIteratorC walk2(&devices());
    walk2.first();
    for (unsigned i = 1; i < 25; ++i) {
        walk2.next();
    }
    const BytesT page2 = expectedPage(walk2, false, taken);
    EXPECT_EQ(total, taken);

    m_pty.write(listing(0));
    EXPECT_EQ(page1, nextFrame());
    m_pty.write(listing(1));
    EXPECT_EQ(page2, nextFrame());
    EXPECT_EQ(refused, answer(listing(1), refused)) << "after the last page";
    m_pty.write(listing(2));
    EXPECT_EQ(page2, nextFrame()) << "the last page again";

    // Stopping ends the listing: paging must start again.
    const BytesT stopped = acknowledgement(EXTENDED, 171, RESULT_DONE);
    EXPECT_EQ(stopped, answer(listing(3), stopped));
    EXPECT_EQ(refused, answer(listing(2), refused));
}

TEST_F(OwiDeviceTest, SerialPortListingsByUse)
{
    // Nothing uses ports 1 to 4: every use lists them with no device, and
    // more than one port listed reports the use "all".
    BodyC empty;
    for (unsigned port = 1; port <= 4; ++port) {
        empty.u8(port).str("").u8(NO_DEVICE_KIND);
    }
    const std::string entries(empty.bytes().begin(), empty.bytes().end());
    struct CaseT {
        const char* what;
        unsigned char usage;
        unsigned char kind;
        BytesT page;
    };
    const CaseT cases[] = {
        {"all ports, every use", 200, 5, BodyC().u8(200).u8(1).u8(4).chars(entries).frame(EXTENDED, 171)},
        {"one port, every use", 200, 2,
         BodyC().u8(106).u8(1).u8(1).u8(2).str("").u8(NO_DEVICE_KIND).frame(EXTENDED, 171)},
        {"unused ports", 106, 5, BodyC().u8(106).u8(1).u8(4).chars(entries).frame(EXTENDED, 171)},
        {"no port carries NMEA", 103, 5, BodyC().u8(103).u8(1).u8(0).frame(EXTENDED, 171)},
    };
    for (const CaseT& c : cases) {
        m_pty.write(OnceC(171).u8(c.usage).u8(c.kind).u8(0).frame());
        EXPECT_EQ(c.page, nextFrame()) << c.what;
    }
}

TEST_F(OwiDeviceTest, DeviceControl)
{
    // A radio refusing the channel is a failed channel change, not a failed
    // request.
    const auto radio = [](unsigned channel) {
        return BodyC().u8(1).str("Satelline 3AS").u8(1).u16(channel).frame(EXTENDED, 173);
    };
    EXPECT_EQ(acknowledgement(EXTENDED, 173, RESULT_ANSWER_FAILED),
              answer(radio(200), acknowledgement(EXTENDED, 173, 0)));
    EXPECT_EQ(acknowledgement(EXTENDED, 173, RESULT_DONE), answer(radio(12), acknowledgement(EXTENDED, 173, 0)));
    const CCF::ITF::DeviceProxyPtrT satelline = device("Satelline 3AS");
    auto* stored = dynamic_cast<CCF::ITF::RadioProxyC*>(satelline.get());
    ASSERT_NE(nullptr, stored);
    short channel = 0;
    ASSERT_EQ(RC_OK, stored->refresh());
    ASSERT_EQ(RC_OK, stored->getChannel(channel));
    EXPECT_EQ(12, channel);

    // Unknown devices, and the state of a port that holds none.
    EXPECT_EQ(acknowledgement(EXTENDED, 173, RESULT_NOT_AVAILABLE),
              answer(BodyC().u8(1).str("No Such Radio").u8(1).u16(3).frame(EXTENDED, 173),
                     acknowledgement(EXTENDED, 173, 0)));
    EXPECT_EQ(acknowledgement(EXTENDED, 173, RESULT_REFUSED),
              answer(OnceC(173).u8(1).frame(), acknowledgement(EXTENDED, 173, 0)));
}

TEST_F(OwiDeviceTest, ThePhoneOnAPortReportsTheStationItDials)
{
    ASSERT_EQ(acknowledgement(EXTENDED, 172, RESULT_DONE),
              answer(phoneSettings(0, "Field GSM", "", ""), acknowledgement(EXTENDED, 172, 0)));
    devices().loadDeviceList(0, 0);
    // Station 2 with its number and a cartesian position; hanging up a
    // phone that no port drives fails, the station is kept all the same.
    const BytesT dial = BodyC()
                            .u8(2)
                            .str("Field GSM")
                            .u8(2)
                            .str("0123456")
                            .u8(1)      // dial mode
                            .u8(1)      // position given
                            .u8(0)      // coordinate kind
                            .u8(0x02)   // cartesian
                            .f64(4.1e6) // X
                            .f64(0.6e6) // Y
                            .f64(4.8e6) // Z
                            .u8(3)      // 9600 bit/s
                            .u8(1)      // connection element
                            .u8(0)      // hang up
                            .frame(EXTENDED, 173);
    EXPECT_EQ(acknowledgement(EXTENDED, 173, RESULT_NOT_AVAILABLE), answer(dial, acknowledgement(EXTENDED, 173, 0)));
    interfaces()->getStationProxyCollection()->loadStationList(0, 0);

    const BytesT assign = BodyC().u8(101).str("Field GSM").u8(DEVICE_PORT).frame(EXTENDED, 171);
    ASSERT_EQ(acknowledgement(EXTENDED, 171, RESULT_DONE), answer(assign, acknowledgement(EXTENDED, 171, 0)));
    devices().loadDeviceList(0, 0);

    const BytesT state = BodyC()
                             .u8(DEVICE_PORT)
                             .str("Field GSM") // made by the user: no mark
                             .u8(2)
                             .str("OWI_Station_2")
                             .u8(1)
                             .u8(1)
                             .u8(0)
                             .u8(0x02)
                             .f64(4.1e6)
                             .f64(0.6e6)
                             .f64(4.8e6)
                             .u8(encodeModemSpeed(9600))
                             .u8(1)
                             .u8(0) // not connected
                             .frame(EXTENDED, 173);
    EXPECT_EQ(state, answer(OnceC(173).u8(DEVICE_PORT).frame(), state));

    // The port list shows it there.
    const BytesT page =
        BodyC().u8(106).u8(1).u8(1).u8(DEVICE_PORT).str("Field GSM").u8(2).frame(EXTENDED, 171);
    m_pty.write(OnceC(171).u8(200).u8(DEVICE_PORT).u8(0).frame());
    EXPECT_EQ(page, nextFrame());
}

TEST_F(OwiDeviceTest, SensorSwitchesAndSettings)
{
    // A meteo sensor switched on at port 1, whose port holds no device.
    QCF::MeteoConfigC meteo;
    ASSERT_EQ(RC_OK, meteo.get());
    QCF::MeteoTiltCfgItemC entry;
    entry.setActive(true);
    entry.setPort(1);
    entry.m_ulRate = 7000;
    entry.m_bFlag = true;
    meteo.m_vecItems.assign(1, entry);
    meteo.activate(false); // the sensor cannot start without its device; the item is kept
    EXPECT_EQ(acknowledgement(EXTENDED, 165, RESULT_REFUSED),
              answer(OnceC(165).u32(0x02).frame(), acknowledgement(EXTENDED, 165, 0)))
        << "a switched-on sensor without device";

    // Settings: meteo rate 7 s gives index 10; tilt has no entry and stays out.
    const BytesT settings = BodyC().u32(0x02 | 0x08 | 0x10).u8(10).u8(1).u8(0).u8(0).frame(EXTENDED, 167);
    EXPECT_EQ(settings, answer(OnceC(167).u32(0x02 | 0x04 | 0x08 | 0x10).frame(), settings));

    // The active set's name and description.
    CCF::InfoConfigC info;
    ASSERT_EQ(RC_OK, info.get());
    char name[9] = {};
    char description[31] = {};
    BSS_UTI_WCharToAscii(info.getName(), name, sizeof name - 1);
    BSS_UTI_WCharToAscii(info.getDescription(), description, sizeof description - 1);
    const BytesT current = BodyC().str(name).str(description).frame(EXTENDED, 153);
    EXPECT_EQ(current, answer(OnceC(153).frame(), current));
}

TEST(OwiSensorRatesTest, IntervalsTakeTheFirstRateNotBelowThem)
{
    const std::pair<uint32_t, uint8_t> cases[] = {{0, 0}, {100, 1}, {101, 2}, {4000, 7}, {7000, 10},
                                                  {3600000, 26}, {4000000, 26}};
    for (const auto& [interval, index] : cases) {
        EXPECT_EQ(index, MsgConfigurationC::rateIndex(interval)) << interval;
    }
}

} // namespace
} // namespace OWI
