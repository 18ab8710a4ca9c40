// Device records against bytes written by hand from their layouts, the
// upgrade of an older phone record, and records cut short or of a foreign
// version.
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneData.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RelaygateDevData.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace CCF::ITF;
using Bytes = std::vector<unsigned char>;

Bytes serialize(DeviceDataC& data)
{
    unsigned char buffer[1500];
    // The length goes in as the room available and comes back as the bytes written; 1500 is enough
    // for the longest record here, 1311 bytes.
    unsigned short length = sizeof buffer;
    EXPECT_EQ(data.serialize2Buffer(length, buffer), CPI::RC_OK);
    return Bytes(buffer, buffer + length);
}

// Builds expected records by hand, field by field, so that they do not depend on the serializer
// being tested. Each call returns the writer for chaining.
struct ByteWriter {
    Bytes bytes;
    ByteWriter& u8(unsigned v)
    {
        bytes.push_back(static_cast<unsigned char>(v));
        return *this;
    }
    // Low byte first: 0x1234 becomes 0x34, 0x12.
    ByteWriter& u16(unsigned v) { return u8(v & 0xFF).u8(v >> 8); }
    // Low half first: 9600 is 0x2580 and becomes 0x80, 0x25, 0, 0.
    ByteWriter& u32(unsigned long v) { return u16(v & 0xFFFF).u16(v >> 16); }
    ByteWriter& text(const std::string& t, size_t size)
    {
        // Fixed-size field: a short text is padded with zeros, and a text of full size gets no
        // terminator.
        for (size_t i = 0; i < size; ++i) {
            u8(i < t.size() ? static_cast<unsigned char>(t[i]) : 0);
        }
        return *this;
    }
    ByteWriter& rs232(unsigned flags, unsigned long baud, unsigned bridge = 0, const std::string& addr = "")
    {
        // Leading zero, version 2, flags, 8 data bits, baud rate, bridge, address: 1+1+1+1+4+1+47
        // = 56 bytes. The flag bits are 0x01 local, 0x02 parity enabled, 0x04 odd parity and 0x08
        // two stop bits.
        return u8(0).u8(2).u8(flags).u8(8).u32(baud).u8(bridge).text(addr, 47);
    }
};

TEST(DeviceDataTest, SerialRecordDefaultsAndRoom)
{
    RS232DevDataC data;
    // A new serial record is local with 115200 baud, no bridge and an empty address.
    const Bytes expected = ByteWriter{}.rs232(0x01, 115200).bytes;
    ASSERT_EQ(expected.size(), 56u);
    EXPECT_EQ(serialize(data), expected);

    unsigned char buffer[56];
    // One byte too few is refused; exactly 56 is enough.
    unsigned short length = 55;
    EXPECT_EQ(data.serialize2Buffer(length, buffer), CPI::RC_IVPARAM);
    length = 56;
    EXPECT_EQ(data.serialize2Buffer(length, buffer), CPI::RC_OK);
    EXPECT_EQ(length, 56);
}

TEST(DeviceDataTest, SerialRecordReadBack)
{
    // 0x0E is 0x02 + 0x04 + 0x08: every option except local.
    const Bytes record = ByteWriter{}.rs232(0x0E, 19200, 1, "00:12:34:56:78:9A").bytes;
    RS232DevDataC data;
    unsigned short used = 0;
    ASSERT_EQ(data.deserializeFromBuffer(static_cast<unsigned short>(record.size()), record.data(), &used),
              CPI::RC_OK);
    EXPECT_EQ(used, 56);
    EXPECT_FALSE(data.getOptLocal());
    EXPECT_TRUE(data.getOptParityEnabled());
    EXPECT_TRUE(data.getOptParityOdd());
    EXPECT_TRUE(data.getOptTwoStopBits());
    EXPECT_EQ(data.getBaudRate(), 19200u);
    EXPECT_EQ(data.getDeviceBridge(), 1);
    EXPECT_STREQ(data.getRemoteBridgeAddr(), "00:12:34:56:78:9A");
    // Writing the record again must give the same bytes, which also covers what no getter above
    // has checked.
    EXPECT_EQ(serialize(data), record);
}

TEST(DeviceDataTest, RemoteBridgeAddressKeepsFortySevenCharacters)
{
    RS232DevDataC data;
    const std::string longAddress(60, 'A');
    data.setRemoteBridgeAddr(longAddress.c_str());
    // Of the 60 characters given, the first 47 stay, as many as the stored field holds.
    EXPECT_EQ(std::string(data.getRemoteBridgeAddr()), longAddress.substr(0, 47));

    // A stored address filling its 47 bytes is terminated on reading.
    const Bytes record = ByteWriter{}.rs232(0x01, 115200, 0, std::string(47, 'B')).bytes;
    // The record has no terminator after the 47th B, so the reader has to add its own.
    RS232DevDataC read;
    ASSERT_EQ(read.deserializeFromBuffer(56, record.data(), nullptr), CPI::RC_OK);
    EXPECT_EQ(std::string(read.getRemoteBridgeAddr()), std::string(47, 'B'));
}

// Bytes of a new phone: serial block with local off and 9600 baud, empty
// address, auto connect off, then the version-5 phone block.
ByteWriter newPhoneRecord(const std::string& pin = "")
{
    ByteWriter w;
    // The blocks before the phone block take 56 + 50 + 3 = 109 bytes.
    w.rs232(0x00, 9600);
    w.u8(0).u8(2).text("", 48);
    w.u8(0).u8(2).u8(0);
    // The phone block's fixed part is 11 bytes: zero, version 5, flags, speed, phone type and one
    // more 16-bit value.
    w.u8(0).u8(5).u8(0x09).u32(9600).u16(2).u16(1);
    w.text(pin, 48).text("", 48);
    // These four texts are what version 5 has over version 4, the APN among them.
    w.text("", 96).text("", 96).text("", 96).text("", 96);
    w.text("AT&FE0Q0V1X4S0=1^MAT+CMEE=0^MAT&W0^M", 96).text("AT+CBST=^S,0,^C^M", 96).text("ATD^#^M", 96);
    w.text("ATH^M", 96).text("ATO^M", 96).text("", 96);
    // Station name: 17 wide characters of two bytes each.
    w.text("", 34);
    w.text("~~~~+++", 96);
    return w;
}

TEST(DeviceDataTest, NewPhoneRecord)
{
    PhoneDataC phone;
    const Bytes expected = newPhoneRecord().bytes;
    // 109 bytes before the phone block and 1197 in it.
    ASSERT_EQ(expected.size(), 1306u);
    EXPECT_EQ(serialize(phone), expected);

    phone.setPin("4711");
    // Only the PIN field may differ from the record of a new phone.
    EXPECT_EQ(serialize(phone), newPhoneRecord("4711").bytes);

    PhoneUSDataC us;
    const Bytes usRecord = serialize(us);
    ASSERT_EQ(usRecord.size(), 1311u);
    // The US phone appends a block of five bytes to the common phone record: 1306 + 5 = 1311.
    EXPECT_EQ(Bytes(usRecord.end() - 5, usRecord.end()), (Bytes{0, 2, 4, 4, 4}));
    PhoneUSDataC usRead;
    // Set to another value first, so that the 4 read below must come from the record.
    usRead.setBurstClass(1);
    ASSERT_EQ(usRead.deserializeFromBuffer(1311, usRecord.data(), nullptr), CPI::RC_OK);
    EXPECT_EQ(usRead.getBurstClass(), 4);
    EXPECT_STREQ(usRead.getCommandInit1(), "AT&FE0Q0V1X4S0=0^MAT*ECTS=^B,^A,^T,4^MAT+FLO=2^M");
}

TEST(DeviceDataTest, PhoneRecordRoundTrip)
{
    PhoneDataC phone;
    // The values differ from a new phone's, for example type 0 against 2 and speed 14400 against
    // 9600, so a field lost on the way shows up.
    phone.setGprsCmdValidity(true);
    phone.setMissingSimPinOk(true);
    phone.setPhoneType(0);
    phone.setApn("internet.example");
    phone.setPuk("12345678");
    phone.setCommandDialI("ATD*99***1#^M");
    phone.setStationName(u"Base North");
    phone.setSpeedValue(14400);
    const Bytes record = serialize(phone);

    PhoneDataC read;
    unsigned short used = 0;
    ASSERT_EQ(read.deserializeFromBuffer(static_cast<unsigned short>(record.size()), record.data(), &used),
              CPI::RC_OK);
    EXPECT_EQ(used, 1306);
    EXPECT_TRUE(read.getGprsCmdValidity());
    EXPECT_TRUE(read.getMissingSimPinOk());
    EXPECT_EQ(read.getPhoneType(), 0);
    EXPECT_STREQ(read.getApn(), "internet.example");
    EXPECT_STREQ(read.getPuk(), "12345678");
    EXPECT_STREQ(read.getCommandDialI(), "ATD*99***1#^M");
    EXPECT_EQ(std::u16string(read.getStationName()), u"Base North");
    EXPECT_EQ(read.getSpeedValue(), 14400u);
    EXPECT_EQ(serialize(read), record);
}

TEST(DeviceDataTest, PhoneVersionFourIsUpgraded)
{
    ByteWriter w;
    // The blocks before the phone block are the same as in version 5; the last byte turns auto
    // connect on.
    w.rs232(0x00, 9600).u8(0).u8(2).text("", 48).u8(0).u8(2).u8(1);
    // Version 4: bit 5 set in the flags, PIN and PUK followed by init 1.
    w.u8(0).u8(4).u8(0x3F).u32(4800).u16(3).u16(0);
    w.text("1111", 48).text("2222", 48);
    w.text("INIT1", 96).text("INIT2", 96).text("DIAL", 96).text("HANG", 96).text("ONL", 96).text("USER", 96);
    w.u16('S').u16('t').text("", 30); // 17 wide characters
    w.text("ESC", 96);
    // Shorter than version 5 by its four extra texts: 1306 - 384 = 922 bytes.
    ASSERT_EQ(w.bytes.size(), 109u + 1197u - 4u * 96u);

    PhoneDataC phone;
    // Version 4 has no field for these two texts, so they must keep their values through the read.
    phone.setApn("kept");
    phone.setCommandInit1I("kept too");
    unsigned short used = 0;
    ASSERT_EQ(phone.deserializeFromBuffer(static_cast<unsigned short>(w.bytes.size()), w.bytes.data(), &used),
              CPI::RC_OK);
    EXPECT_EQ(used, w.bytes.size());
    // Reported as not valid although all six low flag bits are set in the record.
    EXPECT_FALSE(phone.getGprsCmdValidity());
    EXPECT_TRUE(phone.getMissingSimPinOk());
    EXPECT_TRUE(phone.getAutoConnect());
    EXPECT_EQ(phone.getSpeedValue(), 4800u);
    EXPECT_EQ(phone.getPhoneType(), 3);
    EXPECT_STREQ(phone.getPin(), "1111");
    EXPECT_STREQ(phone.getCommandInit1(), "INIT1");
    EXPECT_STREQ(phone.getUserCommand(), "USER");
    EXPECT_EQ(std::u16string(phone.getStationName()), u"St");
    EXPECT_STREQ(phone.getCommandEscape(), "ESC");
    EXPECT_STREQ(phone.getApn(), "kept");
    EXPECT_STREQ(phone.getCommandInit1I(), "kept too");
    // Written back, it is a version-5 record.
    const Bytes upgraded = serialize(phone);
    ASSERT_EQ(upgraded.size(), 1306u);
    // Offset 109 is where the phone block starts; its second byte is the version.
    EXPECT_EQ(upgraded[109], 0);
    EXPECT_EQ(upgraded[110], 5);
}

TEST(DeviceDataTest, RelaygateRecord)
{
    RelaygateDevDataC gateway;
    gateway.setSelection(RelaygateDevDataC::SELECTION_SERVER_ADDRESS);
    gateway.setFrequency(1.5);
    gateway.setStationNumber(0x1234);
    gateway.setProfile(3);
    gateway.setPhoneNumber("+41 71 000 00 00");
    gateway.setServerAdress("192.0.2.1:2101");
    ByteWriter w;
    // The gateway block follows the 56 serial bytes: zero, version 1, then the selection at offset
    // 58, where 2 stands for the server address.
    w.rs232(0x01, 115200).u8(0).u8(1).u8(2);
    for (unsigned char b : {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x3F}) { // 1.5 little-endian
        w.u8(b);
    }
    w.u16(0x1234).u8(3).text("+41 71 000 00 00", 31).text("192.0.2.1:2101", 21);
    // 56 + 3 + 8 for the frequency + 2 for the station + 1 for the profile + 31 + 21 = 122.
    ASSERT_EQ(w.bytes.size(), 122u);
    EXPECT_EQ(serialize(gateway), w.bytes);

    RelaygateDevDataC read;
    ASSERT_EQ(read.deserializeFromBuffer(122, w.bytes.data(), nullptr), CPI::RC_OK);
    EXPECT_EQ(read.getSelection(), RelaygateDevDataC::SELECTION_SERVER_ADDRESS);
    EXPECT_EQ(read.getFrequency(), 1.5);
    EXPECT_STREQ(read.getServerAdress(), "192.0.2.1:2101");

    // A selection outside the known values does not spoil the record: it is read as no selection.
    w.bytes[58] = 7;
    ASSERT_EQ(read.deserializeFromBuffer(122, w.bytes.data(), nullptr), CPI::RC_OK);
    EXPECT_EQ(read.getSelection(), RelaygateDevDataC::SELECTION_NONE);
}

TEST(DeviceDataTest, RelaygateTextTooLongIsCut)
{
    RelaygateDevDataC gateway;
    gateway.setPhoneNumber(std::string(40, '9').c_str());
    // The 31-byte field leaves room for 30 characters and the terminator.
    EXPECT_EQ(std::string(gateway.getPhoneNumber()), std::string(30, '9'));
}

// One kind of record: how to make a fresh default object, its full size, and where its own block
// starts after the blocks it shares with other kinds.
struct RecordCase {
    const char* name;
    std::function<std::unique_ptr<DeviceDataC>()> make;
    size_t size;
    size_t lastBlock; // offset of the kind's own block
};

// Offsets add up from the shared blocks: a connect device is 56 + 50 + 3 = 109 bytes, with its own
// block at 106, and the phone goes on from 109.
const RecordCase RECORD_CASES[] = {
    {"RS232", [] { return std::make_unique<RS232DevDataC>(); }, 56, 0},
    {"Radio", [] { return std::make_unique<RadioDevDataC>(); }, 60, 56},
    {"ExportJob", [] { return std::make_unique<SokkiaSDR33DevDataC>(); }, 60, 56},
    {"CDDevice", [] { return std::make_unique<CDDevDataC>(); }, 106, 56},
    {"ConnectDevice", [] { return std::make_unique<CnnctDevDataC>(); }, 109, 106},
    {"Phone", [] { return std::make_unique<PhoneDataC>(); }, 1306, 109},
    {"PhoneUS", [] { return std::make_unique<PhoneUSDataC>(); }, 1311, 1306},
    {"Relaygate", [] { return std::make_unique<RelaygateDevDataC>(); }, 122, 56},
};

TEST(DeviceDataTest, EveryRecordChecksLengthAndVersion)
{
    for (const RecordCase& c : RECORD_CASES) {
        SCOPED_TRACE(c.name);
        auto data = c.make();
        const Bytes record = serialize(*data);
        ASSERT_EQ(record.size(), c.size);

        auto read = c.make();
        unsigned short used = 0;
        EXPECT_EQ(read->deserializeFromBuffer(static_cast<unsigned short>(c.size), record.data(), &used),
                  CPI::RC_OK);
        EXPECT_EQ(used, c.size);
        // Cut anywhere, the record is refused without reading past its end.
        for (size_t cut : {c.size - 1, c.lastBlock + 1, size_t{1}, size_t{0}}) {
            // Copied into a vector of exactly the cut size, so the bytes left out are not there to
            // be read.
            const Bytes shortRecord(record.begin(), record.begin() + static_cast<long>(cut));
            EXPECT_EQ(read->deserializeFromBuffer(static_cast<unsigned short>(cut), shortRecord.data(), nullptr),
                      CPI::RC_IVPARAM)
                << "cut at " << cut;
        }
        Bytes foreign = record;
        // The second byte of a block is its version. A full-length record with a foreign one
        // answers RC_NOTOK, not the RC_IVPARAM of a short record.
        foreign[c.lastBlock + 1] = 3 + 6; // no kind knows version 9
        EXPECT_EQ(read->deserializeFromBuffer(static_cast<unsigned short>(c.size), foreign.data(), nullptr),
                  CPI::RC_NOTOK);
        foreign = record;
        // The same for the serial block in front, which every kind checks too; for RS232 it is the
        // only block.
        foreign[1] = 3;
        EXPECT_EQ(read->deserializeFromBuffer(static_cast<unsigned short>(c.size), foreign.data(), nullptr),
                  CPI::RC_NOTOK);
    }
}

} // namespace
