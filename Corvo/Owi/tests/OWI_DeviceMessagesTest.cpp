// The device requests and answers of the interface, sent as QX2 frames on a
// serial line (a pseudo-terminal) to a receiver whose configurator keeps
// its device and station lists in a real directory: device settings and
// their round trip, assigning devices to ports, the paged device port list,
// device control, the sensor switches and settings, and answers that did
// not go out.
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneProxy.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RadioProxy.h"
#include "Ccf/Ccf_Itf/tests/CcfItfTestDoubles.h"
#include "Owi/OWI_CodeTables.h"
#include "Owi/OWI_MsgDeviceKind.h"
#include "Owi/OWI_MsgSensor.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OwiConfiguredLine.h"
#include "Owi/tests/OwiTestSupport.h"
#include "Qcf/QCF_MeteoTiltConfig.h"

#include <gtest/gtest.h>

#include <string>

namespace OWI {
namespace {

using namespace CPI;
using namespace OWI::TEST;

using OwiDeviceTest = ConfiguredLineTest;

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
    EXPECT_EQ(settings, answer(OnceC(EXTENDED, 172).text("Field GSM").frame(), settings));
    // The text form leaves them empty as well.
    const MsgRequestT text = MsgRequestBuilderC(EXTENDED, 172).code("DCF").rate(RATE_ONCE).text("Field GSM");
    ASSERT_EQ(RESULT_DONE, m_owi->getContainer().getSubController(LINE_PORT)->procOneShotRequest(text));
    const std::string sentence = makerSentence("DCF", "1,Field GSM,2,7,2,8,1,0,0,,,ATZ,AT+CBST=7,ATD,ATH,+++");
    const BytesT got = m_pty.read(sentence.size(), TestSupport::HANG_BOUND_MS);
    EXPECT_EQ(sentence, std::string(got.begin(), got.end()));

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
    EXPECT_EQ(builtIn->getBaudRate(baud), RC_OK);
    EXPECT_EQ(builtIn->getOptParityEnabled(parity), RC_OK);
    EXPECT_EQ(builtIn->getOptParityOdd(odd), RC_OK);
    EXPECT_EQ(builtIn->getOptDataBits(dataBits), RC_OK);
    EXPECT_EQ(builtIn->getOptTwoStopBits(twoStopBits), RC_OK);
    EXPECT_EQ(builtIn->getOptLocal(local), RC_OK);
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
    EXPECT_EQ(factory, answer(OnceC(EXTENDED, 172).text("Siemens TC35").frame(), factory));

    // A name that no device has.
    EXPECT_EQ(acknowledgement(EXTENDED, 172, RESULT_REFUSED),
              answer(OnceC(EXTENDED, 172).text("No Such Device").frame(), acknowledgement(EXTENDED, 172, 0)));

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
    const auto listing = [](unsigned type) { return OnceC(EXTENDED, 171).u8(200).u8(6).u8(type).frame(); };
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
        m_pty.write(OnceC(EXTENDED, 171).u8(c.usage).u8(c.kind).u8(0).frame());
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
              answer(OnceC(EXTENDED, 173).u8(1).frame(), acknowledgement(EXTENDED, 173, 0)));
}

TEST_F(OwiDeviceTest, ADeviceWhoseStoredSettingsCannotBeReadIsNeitherAnsweredNorControlled)
{
    const BytesT settings = OnceC(EXTENDED, 172).text("Satelline 3AS").frame();
    const BytesT control = BodyC().u8(1).str("Satelline 3AS").u8(1).u16(12).frame(EXTENDED, 173);
    const CDT::FIL::DeviceT whole = CCF::ITF::TEST::cutStoredSettings(m_deviceList, u"Satelline 3AS", 1);
    EXPECT_EQ(acknowledgement(EXTENDED, 172, RESULT_REFUSED), answer(settings, acknowledgement(EXTENDED, 172, 0)));
    EXPECT_EQ(acknowledgement(EXTENDED, 173, RESULT_NOT_AVAILABLE),
              answer(control, acknowledgement(EXTENDED, 173, 0)));

    ASSERT_EQ(RC_OK, m_deviceList.changeDevice(whole, whole));
    m_pty.write(settings);
    const BytesT reply = nextFrame();
    ASSERT_GE(reply.size(), 6u);
    EXPECT_EQ(171, reply[5]) << "the settings reply";
    EXPECT_EQ(acknowledgement(EXTENDED, 173, RESULT_DONE), answer(control, acknowledgement(EXTENDED, 173, 0)));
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
    EXPECT_EQ(state, answer(OnceC(EXTENDED, 173).u8(DEVICE_PORT).frame(), state));

    // The port list shows it there.
    const BytesT page =
        BodyC().u8(106).u8(1).u8(1).u8(DEVICE_PORT).str("Field GSM").u8(2).frame(EXTENDED, 171);
    m_pty.write(OnceC(EXTENDED, 171).u8(200).u8(DEVICE_PORT).u8(0).frame());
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
    (void)meteo.activate(false); // the sensor cannot start without its device; the item is kept
    EXPECT_EQ(acknowledgement(EXTENDED, 165, RESULT_REFUSED),
              answer(OnceC(EXTENDED, 165).u32(0x02).frame(), acknowledgement(EXTENDED, 165, 0)))
        << "a switched-on sensor without device";

    // Settings: meteo rate 7 s gives index 10; tilt has no entry and stays out.
    const BytesT settings = BodyC().u32(0x02 | 0x08 | 0x10).u8(10).u8(1).u8(0).u8(0).frame(EXTENDED, 167);
    EXPECT_EQ(settings, answer(OnceC(EXTENDED, 167).u32(0x02 | 0x04 | 0x08 | 0x10).frame(), settings));

    // The active set's name and description.
    CCF::InfoConfigC info;
    ASSERT_EQ(RC_OK, info.get());
    char name[9] = {};
    char description[31] = {};
    BSS_UTI_WCharToAscii(info.getName(), name, sizeof name - 1);
    BSS_UTI_WCharToAscii(info.getDescription(), description, sizeof description - 1);
    const BytesT current = BodyC().str(name).str(description).frame(EXTENDED, 153);
    EXPECT_EQ(current, answer(OnceC(EXTENDED, 153).frame(), current));
}

// The answers of another port whose line refuses every write: none is
// reported done, and each is once the line takes it again.
TEST_F(OwiDeviceTest, AnswersThatDidNotGoOutAreNotReportedDone)
{
    ASSERT_EQ(acknowledgement(EXTENDED, 171, RESULT_DONE),
              answer(BodyC().u8(108).str("Meteo Met3").u8(DEVICE_PORT).frame(EXTENDED, 171),
                     acknowledgement(EXTENDED, 171, 0)));
    devices().loadDeviceList(0, 0);
    TEST::NullReaderC reader;
    TEST::KeepingWriterC line;
    SubControllerC port{m_owi->getContainer(), &reader, line, 5};
    struct CaseT {
        const char* what;
        MsgRequestT request;
    };
    const auto once = [](unsigned char msgClass, unsigned char subClass = 0) {
        return MsgRequestBuilderC(msgClass, subClass).rate(RATE_ONCE);
    };
    const CaseT cases[] = {
        {"active configuration set", once(EXTENDED, 153)},
        {"sensor switches", once(EXTENDED, 165).u32(0x20)},
        {"sensor settings", once(EXTENDED, 167).u32(0x10)},
        {"device port list", once(EXTENDED, 171).u8(200).u8(5).u8(0)},
        {"device settings", once(EXTENDED, 172).text("Satelline 3AS")},
        {"device on a port", once(EXTENDED, 173).u8(DEVICE_PORT)},
        {"satellite tracking", once(134).u8(0x04)},
    };
    for (const CaseT& c : cases) {
        for (const bool binary : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (binary ? ", binary" : ", text"));
            MsgRequestT request = c.request;
            request.binary = binary ? 1 : 0;
            line.failing = true;
            EXPECT_EQ(RESULT_ANSWER_FAILED, port.procOneShotRequest(request));
            line.failing = false;
            EXPECT_EQ(RESULT_DONE, port.procOneShotRequest(request));
            EXPECT_FALSE(line.written.empty());
            line.written.clear();
        }
    }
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
