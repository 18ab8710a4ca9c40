// Every common item and device record against the image its record had
// before the records listed their fields once for both directions: each,
// filled with values off its defaults, writes exactly the stored image,
// reads it back into a fresh object and writes it again unchanged.
#include "Ccf/CCF_AsciiInputConfig.h"
#include "Ccf/CCF_ConfigSetConfig.h"
#include "Ccf/CCF_EthernetConfig.h"
#include "Ccf/CCF_ExportJobConfig.h"
#include "Ccf/CCF_IdGeneratorConfig.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_InstIdConfig.h"
#include "Ccf/CCF_NetConfig.h"
#include "Ccf/CCF_PortDeviceConfig.h"
#include "Ccf/CCF_RemoteKeyboardDisplayConfig.h"
#include "Ccf/CCF_SerialNetConfig.h"
#include "Ccf/CCF_TimeConfig.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneData.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateDevData.h"
#include "Cpi/CPI_ResultCodes.h"
#include "CcfRecordImage.h"

#include <gtest/gtest.h>

#include <string>

namespace CCF {
namespace {

using TEST::RecordBytesT;
using TEST::checkRecordImages;
using TEST::readRecordImage;
using TEST::recordImageCase;

// The serial block every device record begins with, as fillSerialSettings
// leaves it, and the blocks that connecting devices and phones add.
const std::string SERIAL_IMAGE =
    "00020607009600000130303a31313a32323a33333a34343a353500000000000000000000000000000000000000000000"
    "0000000000000000";
// Objects of one file are initialised in the order of their definitions, and the three images rely
// on that: moved above SERIAL_IMAGE, this one would append to a string not yet constructed. The
// two bytes 00 02 open the connecting device's own block, and the address follows as plain
// characters padded with zeros.
const std::string CONNECTION_IMAGE = SERIAL_IMAGE +
    "00022b343120373120303030203030203030000000000000000000000000000000000000000000000000000000000000"
    "0000000200";
// The block follows the order of the record, not that of the calls in fillPhone: the escape text
// 2b2b2b comes last, behind the station name, although it is set before the online command. Its
// start reads 00 05 as the head, 36 for the flags, 40380000 for the speed 14400, 0500 for phone
// type 5 and 0300 for connection element 3.
const std::string PHONE_IMAGE = CONNECTION_IMAGE +
    "000536403800000500030031323334000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000038373635343332310000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000696e7465726e65742e6578616d706c65000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000041542b434744434f4e543d315e4d0000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000041542b43474154543d315e4d00000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "00000000000000000000004154442a3939235e4d00000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000041545a5e4d0000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000415445305e4d00000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000415444545e235e4d0000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000415448305e4d00000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000041544f305e4d00000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000041542b4353515e4d0000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000420061007300650020006e006f0072007400680000000000000000000000000000002b2b2b"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000";

// Takes the serial base by reference, so one function fills a plain serial record and the serial
// part of the derived records below. A value changed here has to change in SERIAL_IMAGE too, which
// moves every image built on it.
void fillSerialSettings(ITF::RS232DevDataC& data)
{
    // The four options share the byte 06 of the image, from bit 0 upward in the order of these
    // calls: 0, 1, 1, 0, so 2 + 4 = 6. A set flag that changed places with a cleared one would
    // show.
    data.setOptLocal(false);
    data.setOptParityEnabled(true);
    data.setOptParityOdd(true);
    data.setOptTwoStopBits(false);
    data.setOptDataBits(7);
    // 38400 is 0x9600 and takes four bytes with the lowest first: 00 96 00 00.
    data.setBaudRate(38400);
    data.setDeviceBridge(1);
    // Stored as seventeen characters with their colons, not as six binary bytes; zeros fill the
    // rest of the field.
    data.setRemoteBridgeAddr("00:11:22:33:44:55");
}

// Fills the serial part through its base and then the values a connecting device adds. fillPhone
// calls it in turn, so the fillers nest in the same way as the images.
void fillConnection(ITF::CnnctDevDataC& data)
{
    fillSerialSettings(data);
    data.setAddress("+41 71 000 00 00");
    data.setAutoConnect(false);
}

void fillPhone(ITF::PhoneDataC& data)
{
    fillConnection(data);
    // The six flags fill one byte from bit 0 upward in the order of these calls: 0, 1, 1, 0, 1, 1,
    // so 2 + 4 + 16 + 32 = 54, the 36 in PHONE_IMAGE.
    data.setExpectPrefix(false);
    data.setCmdWithQMark(true);
    data.setExpectStrictPrefix(true);
    data.setCheckDCD(false);
    data.setMissingSimPinOk(true);
    data.setGprsCmdValidity(true);
    data.setSpeedValue(14400);
    data.setPhoneType(5);
    data.setConnectionElement(3);
    data.setPin("1234");
    data.setPuk("87654321");
    data.setApn("internet.example");
    // The ^M in the commands is two ordinary characters: the image holds 5e 4d, not a carriage
    // return.
    data.setCommandInit1I("AT+CGDCONT=1^M");
    data.setCommandInit2I("AT+CGATT=1^M");
    data.setCommandDialI("ATD*99#^M");
    data.setCommandInit1("ATZ^M");
    data.setCommandInit2("ATE0^M");
    data.setCommandDial("ATDT^#^M");
    data.setCommandHangup("ATH0^M");
    data.setCommandEscape("+++");
    data.setCommandOnline("ATO0^M");
    data.setUserCommand("AT+CSQ^M");
    // The station name is kept in 16-bit characters with the low byte first, so B is 42 00, unlike
    // the one-byte texts above.
    data.setStationName(u"Base north");
}

TEST(CommonRecordFieldsTest, EveryCommonItemWritesTheStoredImageAndReadsItBack)
{
    // Each case gives a name, a function that fills the object, and the expected image in hex
    // digits. The images are literals, not computed from the items, so a field that is added,
    // widened or moved shows as a difference. Numbers stand with their low byte first: the time
    // zone 0x1234 ends its image as 34 12.
    checkRecordImages<ConfigBaseC>({
        recordImageCase<ConfigBaseC, TimeConfigC>(
            "time zone", [](TimeConfigC& item) { item.setTimeZone(0x1234); },
            "00013412"),
        recordImageCase<ConfigBaseC, ConfigSetConfigC>(
            "set name", [](ConfigSetConfigC& item) { item.setName(u"Stake-out 3"); },
            "00015300740061006b0065002d006f007500740020003300000000000000000000000000"),
        recordImageCase<ConfigBaseC, EthernetConfigC>(
            "Ethernet",
            [](EthernetConfigC& item) {
                // The first octet sits in the lowest byte of the number, so the image shows the
                // octets in reading order: the mask 0x00FFFFFF is stored as ff ff ff 00.
                item.getItem().setAddress(0x0A01A8C0);
                item.getItem().setSubnetMask(0x00FFFFFF);
                item.getItem().setGateway(0xFE01A8C0);
            },
            "0100c0a8010affffff00c0a801fe"),
        recordImageCase<ConfigBaseC, SerialNetConfigC>(
            "serial network",
            [](SerialNetConfigC& item) {
                // Behind the head 01 01 the image holds the entry count 01, then active 01, port
                // kind 03 and port 02.
                PPPConfigItemC entry;
                entry.setActive(true);
                entry.setPortKind(3);
                entry.setPort(2);
                entry.setAddress(0x0137A8C0);
                // This flag and the next have opposite values, stored as 00 01, so exchanging them
                // would show.
                entry.setDynamicAddresses(false);
                entry.setFixedPeer(true);
                entry.setPeerAddress(0x0237A8C0);
                // In the image a byte 33, that is 51, stands before the user name and again before
                // the password. It equals the width of the zero-padded field that follows it, not
                // the length of the text.
                entry.setUserName("dial-in");
                entry.setPassword("not-a-secret");
                // Assigning the list replaces whatever entries the item held, which is what makes
                // the stored count 1.
                item.getEntries() = {entry};
            },
            "010101010302c0a837010001c0a83702336469616c2d696e000000000000000000000000000000000000000000000000"
            "0000000000000000000000000000000000000000336e6f742d612d736563726574000000000000000000000000000000"
            "000000000000000000000000000000000000000000000000"),
        recordImageCase<ConfigBaseC, ExportJobConfigC>(
            "export job",
            [](ExportJobConfigC& item) {
                // The image reads 00 01 as the head, 01 for the count, then active 01, port kind
                // 04 and port 03.
                ExportJobConfigItemC entry;
                entry.setActive(true);
                entry.setPortKind(4);
                entry.setPort(3);
                item.getItems() = {entry};
            },
            "000101010403"),
        recordImageCase<ConfigBaseC, NetConfigC>(
            "network ports",
            [](NetConfigC& item) {
                // Ports are numbered from 1 here, while the interface set below counts from 0. The
                // byte 03 behind the head is the number of ports.
                for (unsigned port = 1; port <= NetConfigC::PORT_COUNT; ++port) {
                    NetConfigC::PortEntryT& entry = item.getPort(port);
                    // Gives the modes 1, 2 and 0 for the ports 1, 2 and 3, so neighbouring entries
                    // differ.
                    entry.mode = static_cast<uint8_t>(port % 3);
                    entry.remoteAddress = 0x0100000A + port;
                    // For port 1 this is 2101, or 0x0835, stored as 35 08; its local port 6001, or
                    // 0x1771, is stored as 71 17.
                    entry.remotePort = static_cast<uint16_t>(2100 + port);
                    entry.autoConnect = port == 2;
                    entry.interface = static_cast<uint8_t>(port - 1);
                    entry.localPort = static_cast<uint16_t>(6000 + port);
                    for (unsigned r = 0; r < NetConfigC::RANGE_COUNT; ++r) {
                        // The factor lands in the highest byte, which is stored last: port 1 with
                        // r = 0 gives 00000001 and 00000002, port 3 with r = 2 has the factor 5
                        // and gives 00000005 and 0000000a. A byte 03 before each port's ranges
                        // tells their number.
                        entry.ranges[r] = {0x01000000u * (port + r), 0x02000000u * (port + r)};
                    }
                }
            },
            "010103010b00000135080000711703000000010000000200000002000000040000000300000006020c00000136080101"
            "721703000000020000000400000003000000060000000400000008000d00000137080002731703000000030000000600"
            "00000400000008000000050000000a"),
        recordImageCase<ConfigBaseC, InstIdConfigC>(
            "instrument id", [](InstIdConfigC& item) { item.setInstrumentId("R7x2"); },
            "000152003700780032000000"),
        recordImageCase<ConfigBaseC, IdGeneratorConfigC>(
            "id generators",
            [](IdGeneratorConfigC& item) {
                // The pairs are stored in the order of these calls, four bytes a number. The
                // differing bytes of 0x01020304 would reveal a wrong byte order, which a small
                // number such as 11 shows less plainly.
                item.SetUniqueIdSurveyPoint({0x01020304, 0x05060708});
                item.SetUniqueIdAutoPoint({11, 12});
                item.SetUniqueIdAuxilPoint({21, 22});
                item.SetUniqueIdLines({31, 32});
                // 0xFFFFFFFF is the largest number four bytes can hold, so a narrower field would
                // lose part of it.
                item.SetUniqueIdAreas({0xFFFFFFFF, 42});
            },
            "000304030201080706050b0000000c00000015000000160000001f00000020000000ffffffff2a000000"),
        recordImageCase<ConfigBaseC, InfoConfigC>(
            "set information",
            [](InfoConfigC& item) {
                item.setName(u"Monday");
                item.setDescription(u"Bridge survey");
                item.setCreatorText(u"Office");
                // The file name does not appear in the image: the creator text is followed by its
                // padding and then the time stamp. The comparison of images therefore says nothing
                // about this value.
                item.setFileName("monday.cfg");
                // 60000.5 is exact in binary, so its eight bytes are fixed: 00 00 00 00 10 4c ed
                // 40. The set kind 02 and the creator 04 close the record.
                item.setTimeStamp(60000.5);
                item.setSetKind(InfoConfigC::SET_USER_DEFAULT);
                item.setConfigCreator(4);
            },
            "00034d006f006e0064006100790000000000000000000000000000000000000000000000420072006900640067006500"
            "200073007500720076006500790000000000000000004f00660066006900630065000000000000000000000000000000"
            "000000000000000000000000104ced400204"),
        recordImageCase<ConfigBaseC, AsciiInputConfigC>(
            "ASCII input",
            [](AsciiInputConfigC& item) {
                item.setEnabled(true);
                item.setPort(3);
                item.setTrigger(2);
                // Pattern numbers start at 1, so this is the first one behind the count byte 04.
                item.setPattern(1, true, "depth", "D=([0-9.]+)", true, 4);
                // Pattern 2 is not set and is stored as 43 zero bytes: one for the enabled flag,
                // twenty each for label and expression, and one each for the last flag and the
                // number. The doubled backslash is a single one in memory, 5c in the image.
                item.setPattern(3, false, "code", "C:(\\w+)", false, 9);
                // Nineteen characters and the terminator fill a twenty-byte field exactly, and 255
                // is the largest value of the one-byte number.
                item.setPattern(4, true, "a-label-of-nineteen", "a-regex-of-nineteen", true, 255);
            },
            "000101030204016465707468000000000000000000000000000000443d285b302d392e5d2b2900000000000000000001"
            "040000000000000000000000000000000000000000000000000000000000000000000000000000000000000000636f64"
            "6500000000000000000000000000000000433a285c772b2900000000000000000000000000000901612d6c6162656c2d"
            "6f662d6e696e657465656e00612d72656765782d6f662d6e696e657465656e0001ff"),
        recordImageCase<ConfigBaseC, RemoteKeyboardDisplayConfigC>(
            "remote keyboard and display",
            [](RemoteKeyboardDisplayConfigC& item) {
                item.setFirstSetting(true);
                item.setSecondSetting(2);
                // The level is stored as a step of ten from 50: (80 - 50) / 10 = 3. It stands
                // behind the fifth and fourth settings and ahead of the third, which gives 05 04
                // 03 03 in the image.
                item.setLevel(80);
                item.setThirdSetting(3);
                item.setFourthSetting(4);
                item.setFifthSetting(5);
                item.setSixthSetting(6);
                item.setSeventhSetting(7);
            },
            "01ff0102050403030607"),
        recordImageCase<ConfigBaseC, PortDeviceConfigC>(
            "ports and devices",
            [](PortDeviceConfigC& item) {
                // The parity kind is not set here and stays even, so the flags are bit 1 for
                // parity and bit 3 for two stop bits: 2 + 8 = 0a in the image.
                ITF::RS232PortSettingsT settings;
                settings.local = false;
                settings.parityEnabled = true;
                settings.twoStopBits = true;
                settings.dataBits = 7;
                settings.baudRate = 19200;
                // Ports count from 0 in this call, so port 2 is the third in the image. The two
                // before it keep 01 08 00c20100: local, 8 data bits, 115200 baud. A failing
                // ASSERT_EQ leaves only this function, which must return void for it.
                ASSERT_EQ(item.setPortSettings(2, settings), CPI::RC_OK);
                // Devices come into the item from the device list only: a
                // stored record brings two.
                RecordBytesT devices{0, 2, 0, 2};
                // Each device is a name of RECORD_NAME_LENGTH two-byte characters, a two-byte
                // value and one more byte.
                for (const char* name : {"Radio", "Phone"}) {
                    for (unsigned i = 0; i < CDT::FIL::RECORD_NAME_LENGTH; ++i) {
                        // The length test comes first so that name[i] is not read beyond the
                        // literal; zeros pad the name.
                        devices.push_back(i < std::char_traits<char>::length(name) ? name[i] : 0);
                        devices.push_back(0);
                    }
                    // The first letter doubles as the two-byte value, so the devices stay
                    // distinguishable: Radio ends in 52 00 09, Phone in 50 00 09.
                    devices.insert(devices.end(), {static_cast<unsigned char>(name[0]), 0, 9});
                }
                // The third byte of this record announces no ports, and reading it leaves the port
                // settings made above in place: the expected image still shows 0a 07 004b0000.
                ASSERT_EQ(readRecordImage(item, devices), CPI::RC_OK);
            },
            "000203010800c20100010800c201000a07004b00000252006100640069006f0000000000000000000000000000000000"
            "0000000000000000520009500068006f006e006500000000000000000000000000000000000000000000000000500009"),
    });
}

TEST(CommonRecordFieldsTest, EveryDeviceRecordWritesTheStoredImageAndReadsItBack)
{
    using ITF::DeviceDataC;
    // A derived record's image is its base's image followed by its own block with its own two head
    // bytes. Since each case here starts with SERIAL_IMAGE, a change to the serial fields reaches
    // them all.
    checkRecordImages<DeviceDataC>({
        recordImageCase<DeviceDataC, ITF::RS232DevDataC>("serial", fillSerialSettings, SERIAL_IMAGE),
        recordImageCase<DeviceDataC, ITF::RadioDevDataC>(
            "radio",
            [](ITF::RadioDevDataC& data) {
                fillSerialSettings(data);
                // A negative channel shows that the sign survives: -7 in sixteen bits is 0xFFF9,
                // stored as f9 ff.
                data.setChannel(-7);
            },
            SERIAL_IMAGE + "0001f9ff"),
        recordImageCase<DeviceDataC, ITF::ExportJobDevDataC>(
            "export-job device",
            [](ITF::ExportJobDevDataC& data) {
                fillSerialSettings(data);
                // The two bytes differ, so their order shows: 5a a5.
                data.setExportType(0xA55A);
            },
            SERIAL_IMAGE + "00015aa5"),
        recordImageCase<DeviceDataC, ITF::CDDevDataC>(
            "AT device",
            [](ITF::CDDevDataC& data) {
                fillSerialSettings(data);
                // Host and port form one text, colon included, stored as plain characters.
                data.setAddress("192.0.2.7:2101");
            },
            SERIAL_IMAGE +
                "00023139322e302e322e373a323130310000000000000000000000000000000000000000000000000000000000000000"
                "0000"),
        recordImageCase<DeviceDataC, ITF::CnnctDevDataC>("connecting device", fillConnection, CONNECTION_IMAGE),
        recordImageCase<DeviceDataC, ITF::PhoneDataC>("phone", fillPhone, PHONE_IMAGE),
        recordImageCase<DeviceDataC, ITF::PhoneUSDataC>(
            "US phone",
            [](ITF::PhoneUSDataC& data) {
                fillPhone(data);
                data.setBurstClass(1);
                data.setAmpsClass(2);
                data.setTdma800Class(3);
            },
            PHONE_IMAGE + "0002010203"),
        recordImageCase<DeviceDataC, ITF::RelaygateDevDataC>(
            "relay gateway",
            [](ITF::RelaygateDevDataC& data) {
                // The record stores the selection, frequency, station number and profile ahead of
                // the two texts, whatever the order of the calls here.
                fillSerialSettings(data);
                data.setSelection(ITF::RelaygateDevDataC::SELECTION_SERVER_ADDRESS);
                data.setPhoneNumber("0800 000 000");
                data.setServerAdress("gateway.example:5017");
                // This fraction has no exact binary form; the image holds the nearest double,
                // 66666666e6e07b40, so the value must pass through at full precision.
                data.setFrequency(446.05625);
                data.setStationNumber(4711);
                data.setProfile(3);
            },
            SERIAL_IMAGE +
                "00010266666666e6e07b4067120330383030203030302030303000000000000000000000000000000000000000676174"
                "657761792e6578616d706c653a3530313700"),
    });
}

} // namespace
} // namespace CCF
