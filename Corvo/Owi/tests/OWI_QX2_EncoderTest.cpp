/*
 * Checks the frames that the encoder builds, byte for byte, against bodies written by hand in
 * hexadecimal. A fixture pairs one encoder call with the frames it should produce; checkFixtures()
 * runs the call on a new encoder and writer, takes each captured frame apart with parse(), which
 * also verifies sync, length and checksum, and compares id, sub-id and body. Separate tests cover
 * the order of the two writers, refused records, the size limit of a frame and observation values
 * at their limits.
 */
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/Qdv/QDV_Data.h"
#include "Qsc/Qsc_Evt/QSC_EVT_EventController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using OWI::QX2::EncoderC;
using BytesT = std::vector<unsigned char>;

namespace {

// Stores each write as an entry of its own, so the number of entries is the number of write calls.
// The tests rely on this to see that a frame goes out in one piece and that a refused record
// causes no write.
class CollectingWriterC : public BSS::BIO::WriterC {
public:
    explicit CollectingWriterC(long result = 0) : m_result(result) {}
    long write(const unsigned char* data, unsigned short length) override
    {
        frames.emplace_back(data, data + length);
        return m_result;
    }
    void discardWr() override {}
    std::vector<BytesT> frames;

private:
    long m_result;
};

// Blanks are dropped before the digits are paired, so the expected bodies can be grouped by field
// in whatever way reads best. A single digit left over at the end is ignored.
BytesT hex(const std::string& text)
{
    BytesT bytes;
    std::string digits;
    for (char c : text) {
        if (c != ' ') {
            digits += c;
        }
    }
    for (size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<unsigned char>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// A frame taken apart independently of the encoder: sync 9C AE, L (the
// offset of the checksum), id, sub-id of id 250, body, and the checksum,
// the negated 16-bit sum of bytes 2 .. L - 1.
struct FrameT {
    int id = -1;
    // Stays -1 for an id other than 250, which is also what the expected frames give for a message
    // without sub-id.
    int subId = -1;
    BytesT body;
};

FrameT parse(const BytesT& frame)
{
    FrameT f;
    // Seven bytes are the least a frame can have: two sync, two length, one id and two checksum
    // bytes. The expectation only records a failure, so the return below is needed to keep the
    // following reads inside the vector.
    EXPECT_GE(frame.size(), 7u);
    if (frame.size() < 7) {
        return f;
    }
    EXPECT_EQ(frame[0], 0x9C);
    EXPECT_EQ(frame[1], 0xAE);
    // The length is stored low byte first and leaves out the checksum itself. The closing notice,
    // 9C AE 06 00 F1 00 09 FF, has length 6 and size 8.
    const unsigned l = frame[2] | frame[3] << 8;
    EXPECT_EQ(l + 2, frame.size());
    unsigned sum = 0;
    for (unsigned i = 2; i < l; ++i) {
        sum += frame[i];
    }
    // Both sides are cut to 16 bits, because the negated sum wraps. For the closing notice 06 + 00
    // + F1 + 00 = 0x00F7, negated 0xFF09, stored as 09 FF.
    EXPECT_EQ(static_cast<uint16_t>(-sum), static_cast<uint16_t>(frame[l] | frame[l + 1] << 8));
    f.id = frame[4];
    const unsigned bodyAt = f.id == 250 ? 6 : 5;
    if (f.id == 250) {
        f.subId = frame[5];
    }
    f.body.assign(frame.begin() + bodyAt, frame.begin() + l);
    return f;
}

// 2026-12-14 10:20:30.45 UTC: hour, minute, second, hundredths, day, month, year.
BSS::TIM::YmdhmsC utcTime()
{
    BSS::TIM::YmdhmsC t;
    t.year = 2026;
    t.month = 12;
    t.day = 14;
    t.hour = 10;
    t.minute = 20;
    t.second = 30;
    t.hundredths = 45;
    t.setTimeBase(BSS::TIM::TB_UTC);
    return t;
}
// The same moment as utcTime() in the order the frames use, one byte for each part: 10, 20, 30,
// 45, 14, 12 and the year without its century, 26.
const char* const TIME_BLOCK = "0A 14 1E 2D 0E 0C 1A";

// About 0.1903 m. The observation below is set up in cycles and converted with it, so the expected
// numbers come out round.
constexpr double ENCODER_L1_WAVELENGTH = 299792458.0 / 1575.42e6;

// One usable channel among otherwise empty ones. The argument changes only flag 0x80 of that
// channel; without it the message shrinks to its 10-byte head. The channel record takes 19 bytes,
// or 23 with Doppler, which is the 13 or 17 in the second byte of the expected bodies.
POS_OBSERVATION observationWithChannel(bool valid)
{
    POS_OBSERVATION obs{};
    obs.time = BSS::TIM::GpsC(2000, 1000);
    obs.status = 0x22; // bit 1, and 0x20 for the signal bits
    obs.status2 = 7;
    POS_OBS_CHANNEL& c = obs.chan[4];
    c.uiPrn = 7;
    c.chan = 3;
    c.flags = (valid ? 0x80u : 0u) | 0x01u | 0x04u | 0x300u;
    // The value goes out twice: as the float 45.0, a quarter of 180, and as the raw byte B4.
    c.sn = 180; // 45 dB-Hz
    // The phase is split into whole cycles and a fraction of 65536: 1000 gives E8030000 and 0.75
    // gives 0xC000, sent as 00C0.
    c.phase = 1000.75;
    // The range equals the phase in metres exactly, so the field after the phase fraction is 0000.
    c.range = 1000.75 * ENCODER_L1_WAVELENGTH;
    // Sent with the opposite sign in units of 1/1024 cycle: 2.0001 * 1024 = 2048.1, which becomes
    // 2048 or 00080000.
    c.doppler = static_cast<float>(-2.0001 * ENCODER_L1_WAVELENGTH);
    // The count runs in steps of 50 ms, so 400 is 20 s. The indicator fits 25 times the natural
    // logarithm of the seconds: 25 * 2.996 = 74.9, rounded to 75.
    c.cont = 400;   // locked for 20 s: indicator 75
    c.ph_rms = 200; // 2 mm phase noise, no part of the message
    obs.chan[5].uiPrn = 33; // out of range: left out
    obs.chan[5].flags = 0x80;
    return obs;
}

// The base record for the position tests; both validity flags are set, since the quality message
// is refused without them. Tests that need another value change a copy, so the expected body stays
// valid for all of them.
OWI::PositionQualityRecT positionRecord()
{
    OWI::PositionQualityRecT r;
    r.dopValid = true;
    r.velocityValid = true;
    r.time = utcTime();
    r.latencyMs = 250;
    r.measurementPresent = 1;
    r.confidence = 0x1234;
    r.positionType = 5;
    r.positionFlag = 4;
    r.noPositionType = 0;
    r.localGrid = 1;
    r.coordinates[0] = 1.0;
    r.coordinates[1] = -2.0;
    r.coordinates[2] = 0.5;
    r.quality[0] = 0.25f;
    r.quality[1] = 0.5f;
    r.quality[2] = 1.0f;
    r.horizontalSpeed = 0;
    r.course = 90.0f;
    // Tenths on the record's side, floats in the frame: 15 becomes 1.5 (0000C03F) and 20 becomes
    // 2.0. 0xFFFF marks a missing value and is sent as -1.0 (000080BF).
    r.dopTenths[0] = 15;
    r.dopTenths[1] = 0xFFFF;
    r.dopTenths[2] = 20;
    // A negative count of visible satellites is sent as 0. Of the two used counts, 6 and 7, a
    // single byte with 7 appears in the frame.
    r.satellitesVisible = -1;
    r.satellitesTracked = 9;
    r.satellitesUsedL1 = 6;
    r.satellitesUsedL2 = 7;
    return r;
}
// 53 bytes: 7 for the time, 10 for latency, confidence and the single-byte fields, 24 for three
// doubles and 12 for three floats. Both position messages begin with it, so a change in the shared
// part shows up in both fixtures.
const std::string POSITION_BODY = std::string(TIME_BLOCK) +
                                  " FA00 01 3412 05 04 00 01 01"
                                  " 000000000000F03F 00000000000000C0 000000000000E03F"
                                  " 0000803E 0000003F 0000803F";

struct FixtureT {
    const char* name;
    // A callable, because the encoder's methods differ in name and arguments; what it returns is
    // checked against 0.
    std::function<long(EncoderC&)> send;
    std::vector<FrameT> frames; // id, sub-id, body
};

// Pass -1 as sub-id for a message that has none, as parse() reports it that way.
FrameT expect(int id, int subId, const std::string& body) { return FrameT{id, subId, hex(body)}; }

std::string repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// Each fixture's call returns the writer's result (0) and writes the frames
// it lists.
template <size_t N>
void checkFixtures(const FixtureT (&fixtures)[N])
{
    // A new writer and encoder for each fixture keep a failing one from influencing the next. The
    // trace puts the fixture's name into each failure message.
    for (const FixtureT& f : fixtures) {
        SCOPED_TRACE(f.name);
        CollectingWriterC port;
        EncoderC encoder(&port);
        EXPECT_EQ(f.send(encoder), 0);
        // The comparison below indexes both lists with the same counter, so a differing count must
        // stop here. It leaves the whole function, and the fixtures after this one are not run.
        ASSERT_EQ(port.frames.size(), f.frames.size());
        for (size_t i = 0; i < f.frames.size(); ++i) {
            const FrameT got = parse(port.frames[i]);
            EXPECT_EQ(got.id, f.frames[i].id);
            EXPECT_EQ(got.subId, f.frames[i].subId);
            EXPECT_EQ(got.body, f.frames[i].body);
        }
    }
}

} // namespace

using OWI::PositionQualityRecT;

TEST(Qx2Encoder, BodiesMatchTheirFieldTables)
{
    // Values whose bytes differ are used where possible, so that a swapped byte order or exchanged
    // fields change the frame: 123456789 is 0x075BCD15 and has to appear as 15CD5B07.
    QSC::EVT::ExtEventRawT event;
    event.week = 2000;
    event.msOfWeek = 123456789;
    event.nanoseconds = 500;
    event.count = 3;
    event.value = 0xABCD;

    QDV::QDV_DATA meteo;
    meteo.kind = QDV::QDV_DATA::KIND_METEO;
    // In the frame the time takes three bytes and is 123456 / 100 cut to 1234, or D20400.
    meteo.time = BSS::TIM::GpsC(2000, 123456);
    // Divided by 1000 in the frame, so 1000.0 appears as the float 1.0. Temperature and humidity
    // go out unchanged.
    meteo.pressure = 1000.0;
    meteo.temperature = 20.5;
    meteo.humidity = 50.0;
    std::strcpy(meteo.sensorId, "M1");
    // Starts as a copy with pressure and humidity still set; the expected tilt body has neither of
    // them, which shows that the kind selects the fields.
    QDV::QDV_DATA tilt = meteo;
    tilt.kind = QDV::QDV_DATA::KIND_TILT;
    // The record holds radians and the frame degrees, so these two come out as 2.0 and -0.5.
    tilt.tiltN = 2.0 * M_PI / 180.0;
    tilt.tiltE = -0.5 * M_PI / 180.0;
    tilt.temperature = -4.25;
    std::strcpy(tilt.sensorId, "T");

    OWI::SatelliteDataRecT almanac;
    almanac.flags = 0x01 | 0x04; // the almanac goes, not the block
    almanac.almanac.sat[0] = {3, 2, {}};
    std::memset(almanac.almanac.sat[0].words, 0xAA, 24);
    // A number with status 0 still gets its frame, but one of three bytes without the 24 data
    // bytes. The entry between the two is left at its defaults and produces no frame.
    almanac.almanac.sat[2] = {9, 0, {}};
    OWI::SatelliteDataRecT ephemeris;
    ephemeris.flags = 0x02;
    // The slot is not the first one, so the number in the frame must come from prn and not from
    // the position in the table.
    POS_SAT_EPHEMERIS& e = ephemeris.ephemeris[1];
    e.prn = 5;
    e.valid = 1;
    e.health = 1;
    e.week = 0x0800;
    e.iodc = 0x0102;
    for (int i = 0; i < 5; ++i) {
        // The five values run from 1 to 5, which makes their order visible between iodc and iode.
        e.producer[i] = static_cast<uint16_t>(i + 1);
    }
    e.iode = 7;
    e.tgd = 1.0f;
    e.m0 = 2.0;
    e.e = 0.5;
    e.toe = 0x11223344;
    e.af0 = -1.0f;
    OWI::SatelliteDataRecT block;
    block.flags = 0x08 | 0x10; // the first block whose bit is set
    block.almanac.health1.status = 2;
    for (int i = 0; i < 24; ++i) {
        block.almanac.health1.words[i] = static_cast<uint8_t>(i);
    }

    CCF::ITF::RS232PortSettingsT even7;
    // Not local means that the handshake is on, sent as 02 in the last byte. The baud rate goes as
    // a code: 9600 is 06.
    even7.local = false;
    even7.parityEnabled = true;
    even7.twoStopBits = true;
    even7.dataBits = 7;
    even7.baudRate = 9600;
    // Only the parity is set; the rest of the expected frame, 115200 baud as 0A, eight data bits,
    // one stop bit and no handshake, comes from the defaults.
    CCF::ITF::RS232PortSettingsT odd8;
    odd8.parityEnabled = true;
    odd8.parityOdd = true;

    OWI::MemoryStatusRecT memory;
    // Total and free are bytes here, while the frame has total and used in KiB: 2 MiB with 1 MiB
    // free gives 2048 and 1024, and device 2 with 1024 bytes and nothing free gives 1 and 1.
    memory.device[0] = {true, 2u << 20, 1u << 20};
    memory.device[2] = {true, 1024, 0};

    OWI::PowerStatusRecT power;
    // The charge is sent in tens and cut, not rounded: 95 gives 09 and 100 gives 0A. Batteries
    // that are not present give FF.
    power.battery[0] = {true, 95};
    power.battery[2] = {true, 100};

    OWI::SatelliteVisibilityRecT visibility;
    visibility.count = 3;
    visibility.entry[0] = {5, 1, 10, 45};
    visibility.entry[1] = {12, 1, 300, 5};
    // The azimuth is chosen for its two different bytes, so a wrong byte order is seen as well.
    visibility.entry[2] = {30, 1, 0x0102, 90};

    OWI::VelocityRecT velocity;
    velocity.time = utcTime();
    velocity.horizontalSpeed = 2.0f;
    // Above the largest value the message takes, so 999.99 (5CFF7944) is sent in its place.
    velocity.speedQuality = 1500.0f;
    velocity.course = 45.0f;
    // Radians in the record; 0.5 * 206264.8 = 103132.4 arc seconds, the float 346EC947.
    velocity.courseQuality = 0.5f;
    velocity.trueNorth = 0;
    velocity.verticalVelocity = 0.25f;
    velocity.verticalQuality = 0.125f;

    OWI::DirectoryPageT directory;
    directory.lastPage = 1;
    directory.count = 2;
    // Kind 54 carries the current-file mark and the start and end times behind the modification
    // time. The entry of kind 100 ends after the modification time, so a reader has to look at the
    // kind to find the next entry.
    directory.entry[0].kind = 54;
    std::strcpy(directory.entry[0].name, "A.mdb");
    directory.entry[0].size = 0x1000;
    directory.entry[0].modified = utcTime();
    directory.entry[0].currentFile = 1;
    directory.entry[0].startMs = 1000;
    directory.entry[0].startWeek = 2000;
    directory.entry[0].endMs = 2000;
    directory.entry[0].endWeek = 2001;
    directory.entry[1].kind = 100;
    std::strcpy(directory.entry[1].name, "S.ffg");
    directory.entry[1].size = 5;
    directory.entry[1].modified = utcTime();

    OWI::DevicePortListRecT ports;
    ports.usage = 101;
    ports.lastPage = 1;
    ports.count = 2;
    ports.entry[0] = {1, "Radio", 1};
    ports.entry[1] = {3, "GSM", 2};

    OWI::FileBlockRecT fileBlock{3, 1, 54, "F.txt"};
    OWI::JobBlockRecT jobBlock{"Job1", 2, 1, 4, 3, 7, "Job1.x"};
    OWI::RingBufferBlockRecT ringBlock{2, 5, 4, 3, 2, "R.mdb"};
    const unsigned char data[] = {'A', 'B', 'C'};

    // Both entries are used with two list types. Type 0 sends name, text, time and date; type 6
    // sends the name and the two numbers and leaves text and date out.
    std::vector<CSC::AXC::SystemInformationEntryT> info(2);
    info[0].name = "Nm";
    info[0].text = "Tx";
    info[0].number1 = 0x0102;
    info[0].number2 = 0x0304;
    info[0].day = 14;
    info[0].month = 12;
    info[0].year = 26;
    info[0].hour = 10;
    // Copied after the first entry is complete, so the two differ in their names only.
    info[1] = info[0];
    info[1].name = "N2";

    // The callables refer to the records above by reference. This holds because checkFixtures()
    // runs them before the test body ends.
    const FixtureT fixtures[] = {
        {"acknowledgement 252", [](EncoderC& c) { return c.writeAcknowledge(250, 147, 2); },
         {expect(252, -1, "FA 93 02")}},
        {"closing notice 241", [](EncoderC& c) { return c.writeClosing(); }, {expect(241, -1, "00")}},
        {"terminal identification 178 with version",
         [](EncoderC& c) { return c.writeInterfaceInfo({103, true, 0x01020304}); },
         {expect(178, -1, "67 01 04030201")}},
        {"terminal identification 178 without version",
         [](EncoderC& c) { return c.writeInterfaceInfo({103, false, 0x01020304}); }, {expect(178, -1, "67 00")}},
        {"output setting 130", [](EncoderC& c) { return c.writeOutputSetting(0x08); },
         {expect(130, -1, "08 00 C8 82 00 00 00")}},
        {"power status 250/5: third battery first, charge in tens",
         [&](EncoderC& c) { return c.writePowerStatus(power); }, {expect(250, 5, "FF 0A FF 09 FF FF FF")}},
        {"memory status 250/16: devices 2, 0 in flag order, KiB total and used",
         [&](EncoderC& c) { return c.writeMemoryStatus(memory); },
         {expect(250, 16, "03 01000000 01000000 00080000 00040000")}},
        {"port settings 250/130, even parity, two stop bits, handshake",
         [&](EncoderC& c) { return c.writePortSettings(3, even7); }, {expect(250, 130, "03 06 01 07 02 02")}},
        {"port settings 250/130, 115200 odd, no handshake",
         [&](EncoderC& c) { return c.writePortSettings(1, odd8); }, {expect(250, 130, "01 0A 02 08 01 00")}},
        {"power configuration 250/131 mode 3 with its second byte",
         [](EncoderC& c) { return c.writePowerConfig({3, 5}); }, {expect(250, 131, "03 05")}},
        {"power configuration 250/131 mode 2", [](EncoderC& c) { return c.writePowerConfig({2, 9}); },
         {expect(250, 131, "02")}},
        {"position rate 250/152", [](EncoderC& c) { return c.writePositionRate(4); }, {expect(250, 152, "04")}},
        {"ring-buffer catalogue 250/163",
         [](EncoderC& c) {
             // One flag for each of the ten buffers. The frame lists all ten with their numbers
             // from 1 on, switched off or not, so index 0 appears as buffer 1 and index 9 as
             // buffer 0A.
             const uint8_t enabled[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
             return c.writeRingBufferCatalogue(enabled);
         },
         {expect(250, 163,
                 "0A 010101 020100 030100 040100 050100 060100 070100 080100 090100 0A0101")}},
        {"satellite visibility 4: running indices, not satellite numbers",
         [&](EncoderC& c) { return c.writeSatelliteVisibility(visibility); },
         {expect(4, -1, "03 00 0A00 2D00 01 2C01 0500 02 0201 5A00")}},
        {"event 5 of input 1", [&](EncoderC& c) { return c.writeEventData(&event, 1); },
         {expect(5, -1, "01 15CD5B07 F4010000 D007 0300 CDAB 0000")}},
        {"event 6 of input 2", [&](EncoderC& c) { return c.writeEventData(&event, 2); },
         {expect(6, -1, "01 15CD5B07 F4010000 D007 0300 CDAB 0000")}},
        {"event without a record", [](EncoderC& c) { return c.writeEventData(nullptr, 1); },
         {expect(5, -1, "00")}},
        {"observation 13 without a valid channel: 10-byte body",
         [](EncoderC& c) { return c.writeObservation(observationWithChannel(false), false); },
         {expect(13, -1, "0D 13 0C E8030000 D007 07")}},
        {"observation 13 without Doppler",
         [](EncoderC& c) { return c.writeObservation(observationWithChannel(true), false); },
         {expect(13, -1, "0D 13 0C E8030000 D007 07  83051800 07 00003442 B4 4B E8030000 00C0 0000")}},
        {"observation 13 with Doppler",
         [](EncoderC& c) { return c.writeObservation(observationWithChannel(true), true); },
         {expect(13, -1,
                 "0D 17 2C E8030000 D007 07  83051800 07 00003442 B4 4B E8030000 00C0 0000 00080000")}},
        {"meteo 16", [&](EncoderC& c) { return c.writeMeteoTiltData(meteo); },
         {expect(16, -1, "01 D20400 0000803F 0000A441 00004842 4D3100")}},
        {"tilt 16 in degrees", [&](EncoderC& c) { return c.writeMeteoTiltData(tilt); },
         {expect(16, -1, "02 D20400 00000040 000000BF 000088C0 5400")}},
        {"almanac 136: one frame per satellite, data only when valid",
         [&](EncoderC& c) { return c.writeSatelliteData(almanac); },
         {expect(136, -1, "01 03 02" + repeated("AA", 24)), expect(136, -1, "01 09 00")}},
        {"ephemeris 136", [&](EncoderC& c) { return c.writeSatelliteData(ephemeris); },
         {expect(136, -1,
                 "02 05 01  0100 0008 0201 0100 0200 0300 0400 0500 0700  0000803F 0000000000000040 00000000"
                 " 000000000000E03F" +
                     repeated("0000000000000000", 4) + repeated("00000000", 8) + " 44332211 00000000 000080BF 00000000 00000000")}},
        {"almanac parameter block 136", [&](EncoderC& c) { return c.writeSatelliteData(block); },
         {expect(136, -1, "08 02 000102030405060708090A0B0C0D0E0F1011121314151617")}},
        {"position 250/2: the first 53 bytes of 250/7",
         [](EncoderC& c) { return c.writePositionOutput(positionRecord()); }, {expect(250, 2, POSITION_BODY)}},
        {"position and quality 250/7",
         [](EncoderC& c) { return c.writePositionAndQuality(positionRecord()); },
         {expect(250, 7, POSITION_BODY + " 00000000 0000B442 0000C03F 000080BF 00000040 00 09 07")}},
        {"position and quality 250/7: 10 knots from 5.144 m/s",
         [](EncoderC& c) {
             PositionQualityRecT r = positionRecord();
             // 1852 / 360 = 5.144 m/s; times 3600 and divided by 1852 this is 10 knots, the float
             // 00002041.
             r.horizontalSpeed = 1852.0f / 360.0f;
             return c.writePositionAndQuality(r);
         },
         {expect(250, 7, POSITION_BODY + " 00002041 0000B442 0000C03F 000080BF 00000040 00 09 07")}},
        {"velocity 250/8: speed quality capped, course quality in arc seconds",
         [&](EncoderC& c) { return c.writeVelocityAndDirection(velocity); },
         {expect(250, 8,
                 std::string(TIME_BLOCK) + " 00000040 5CFF7944 00003442 346EC947 00 0000803E 0000003E")}},
        {"time mark 250/160", [](EncoderC& c) { return c.writeTimeMark(0x80000001, 0x0203); },
         {expect(250, 160, "01000080 0302")}},
        {"dynamics 250/151", [](EncoderC& c) { return c.writeDynamics(2); }, {expect(250, 151, "02")}},
        {"current configuration 250/153",
         [](EncoderC& c) { return c.writeCurrentConfiguration({"Default", "Factory settings"}); },
         {expect(250, 153, "44656661756C7400 466163746F72792073657474696E677300")}},
        {"device port list 250/171", [&](EncoderC& c) { return c.writeDevicePortList(ports); },
         {expect(250, 171, "65 01 02  01 526164696F00 01  03 47534D00 02")}},
        {"directory 250/3: times of a raw-data file, none of a configuration set",
         [&](EncoderC& c) { return c.writeDirectory(directory); },
         {expect(250, 3,
                 "01 02  36 412E6D646200 00100000 " + std::string(TIME_BLOCK) +
                     " 01 00 E8030000 D007 D0070000 D107"
                     "  64 532E66666700 05000000 " +
                     TIME_BLOCK)}},
        {"information list 250/9 of type 0",
         [&](EncoderC& c) { return c.writeInformationList({101, 0x12345678, 0}, info); },
         {expect(250, 9, "65 78563412 00 02  4E6D00 547800 0A000000 0E0C1A  4E3200 547800 0A000000 0E0C1A")}},
        {"information list 250/9 of type 6",
         [&](EncoderC& c) { return c.writeInformationList({101, 0x12345678, 6}, info); },
         {expect(250, 9, "65 78563412 06 02  4E6D00 0201 0403  4E3200 0201 0403")}},
        {"file block 250/142", [&](EncoderC& c) { return c.writeFileBlock(fileBlock, data, 3); },
         {expect(250, 142, "0300 0100 36 462E74787400 0300 414243")}},
        {"job block 250/150", [&](EncoderC& c) { return c.writeJobBlock(jobBlock, data, 3); },
         {expect(250, 150, "4A6F623100 0200 0100 0400 0300 07 4A6F62312E7800 0300 414243")}},
        {"ring-buffer block 250/164", [&](EncoderC& c) { return c.writeRingBufferBlock(ringBlock, data, 3); },
         {expect(250, 164, "02 0500 0400 0300 0200 522E6D646200 0300 414243")}},
    };
    checkFixtures(fixtures);
}

TEST(Qx2Encoder, FramesGoToThePortWriterThenTheCopyWriter)
{
    // Both writers note their id in one shared log, which shows the order of the calls across the
    // two objects; separate frame lists could not.
    struct OrderWriterC : BSS::BIO::WriterC {
        OrderWriterC(std::vector<int>& log, int id, long result) : log(log), id(id), result(result) {}
        long write(const unsigned char*, unsigned short) override
        {
            log.push_back(id);
            return result;
        }
        void discardWr() override {}
        std::vector<int>& log;
        int id;
        long result;
    };
    std::vector<int> log;
    // The two results differ on purpose: with 0 from both it could not be told whose result the
    // encoder returns.
    OrderWriterC port(log, 1, 0), copy(log, 2, CPI::RC_NOTOK);
    EncoderC encoder(&port);
    encoder.setCopyWriter(&copy);
    EXPECT_EQ(encoder.writeClosing(), CPI::RC_NOTOK); // what the last writer said
    EXPECT_EQ(log, (std::vector<int>{1, 2}));

    EncoderC unconnected(nullptr);
    EXPECT_EQ(unconnected.writeClosing(), 8); // no writer: the frame length
}

TEST(Qx2Encoder, WhatIsNotToBeSentOrDoesNotFitIsNotWritten)
{
    CollectingWriterC port;
    EncoderC encoder(&port);

    PositionQualityRecT position = positionRecord();
    // One flag is cleared at a time and the record is built anew in between, so each refusal is
    // due to that flag alone.
    position.velocityValid = false;
    EXPECT_EQ(encoder.writePositionAndQuality(position), CPI::RC_NA);
    position = positionRecord();
    position.dopValid = false;
    EXPECT_EQ(encoder.writePositionAndQuality(position), CPI::RC_NA);

    // A block too large for its frame is refused whole, not cut.
    const std::vector<unsigned char> big(EncoderC::BLOCK_BUFFER_SIZE, 0x55);
    OWI::FileBlockRecT record{1, 1, 54, "F"};
    EXPECT_EQ(encoder.writeFileBlock(record, big.data(), static_cast<unsigned short>(big.size())),
              CPI::RC_OVERFLOW);
    EXPECT_TRUE(port.frames.empty());

    // The largest block that fits goes: 2824 bytes of frame.
    const unsigned short fits = EncoderC::BLOCK_BUFFER_SIZE - 8 - (2 + 2 + 1 + 2 + 2);
    EXPECT_EQ(encoder.writeFileBlock(record, big.data(), fits), 0);
    ASSERT_EQ(port.frames.size(), 1u);
    EXPECT_EQ(port.frames[0].size(), EncoderC::BLOCK_BUFFER_SIZE);
    // One byte more than the block that was just accepted, so the limit is pinned from both sides.
    EXPECT_EQ(encoder.writeFileBlock(record, big.data(), fits + 1), CPI::RC_OVERFLOW);
}

TEST(Qx2Encoder, InformationListStopsAtTheLastEntryThatFits)
{
    // More entries than a frame can take. After 30 of them 2809 bytes are in use without the space
    // for the checksum left out, and another 92 would pass 2824.
    std::vector<CSC::AXC::SystemInformationEntryT> entries(40);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].name = std::string(30, static_cast<char>('a' + i % 26));
        entries[i].text = std::string(60, 'x');
    }
    // Each entry takes 31 + 61 bytes; the head 7 bytes behind the 6-byte frame
    // header; 2 checksum bytes: (2824 - 6 - 7 - 2) / 92 = 30 entries.
    CollectingWriterC port;
    EncoderC encoder(&port);
    // A list that is cut short still counts as success; the receiver learns the number sent only
    // from the count byte.
    EXPECT_EQ(encoder.writeInformationList({101, 1, 1}, entries), 0);
    ASSERT_EQ(port.frames.size(), 1u);
    const FrameT frame = parse(port.frames[0]);
    // Ends the test before the count at index 6 is read from a body that is too short.
    ASSERT_GE(frame.body.size(), 7u);
    EXPECT_EQ(frame.body[6], 30);
    EXPECT_EQ(frame.body.size(), 7u + 30 * 92);
    EXPECT_LE(port.frames[0].size(), EncoderC::BLOCK_BUFFER_SIZE);
}

TEST(Qx2Encoder, ObservationValuesAtTheirLimitsStayDefined)
{
    // A lock shorter than a second, no lock at all, and a phase far below
    // zero: the indicator is 0, the negative whole part its two's complement.
    POS_OBSERVATION obs = observationWithChannel(true);
    // A reference into the observation, so the changes in the loop reach the encoder with the next
    // call.
    POS_OBS_CHANNEL& c = obs.chan[4];
    CollectingWriterC port;
    EncoderC encoder(&port);
    // 0 is no lock and 10 is half a second. The logarithm is undefined for the first and negative
    // for the second, so both need the floor of 0.
    for (uint16_t lock : {uint16_t{0}, uint16_t{10}}) {
        c.cont = lock;
        c.phase = -5.0;
        c.range = -5.0 * ENCODER_L1_WAVELENGTH;
        EXPECT_EQ(encoder.writeObservation(obs, false), 0);
        // The writer collects over both passes; the last entry belongs to the current one.
        const FrameT frame = parse(port.frames.back());
        ASSERT_EQ(frame.body.size(), 10u + 19u);
        // The first 10 is the head of the message, the second the offset in the channel record
        // behind four flag bytes, the number, the float and the raw byte. The whole part of the
        // phase follows at 21.
        EXPECT_EQ(frame.body[10 + 10], 0) << "lock indicator for " << lock;
        EXPECT_EQ(BytesT(frame.body.begin() + 21, frame.body.begin() + 25), hex("FBFFFFFF"));
    }
}

TEST(Qx2Encoder, BodiesWithARequestsLayoutMatchTheirFieldTables)
{
    OWI::AntRequestT antenna;
    std::strcpy(antenna.name, "ANT1");
    std::strcpy(antenna.secondName, "X");
    // The first and the last of the eight values are set, so a list that is shifted or too short
    // cannot match.
    antenna.values[0] = 0.5f;
    antenna.values[7] = -1.0f;

    OWI::LogRequestT log;
    log.rate1 = 4;
    log.autoRate = 5;
    log.memDevice = 1;
    // 3600 is 0x0E10 and takes four bytes, 100E0000.
    log.sessionLength = 3600;
    std::strcpy(log.jobName, "Log1");
    std::strcpy(log.instrumentId, "K1");
    log.antennaHeight = 2.0f;
    log.heightKind = 1;

    // Each field has a value of its own, so the expected body shows which fields a kind and format
    // select and in what order. For kind 3 and format 6 the tail 04 05 09 06 08 07 is rates 0 and
    // 1, option 1, rate 2, option 0 and rate 3.
    OWI::RtkRequestT rtk;
    rtk.format = 3;
    rtk.port = 2;
    rtk.stationId = -2;
    std::strcpy(rtk.pointId, "P/1");
    rtk.referenceId1 = 7;
    rtk.referenceId2 = 8;
    rtk.optionFlag = 1;
    rtk.rtcmInput = 2;
    rtk.rtcmVariant = 3;
    rtk.referencePosition[0] = 1.0;
    rtk.referencePosition[1] = 2.0;
    rtk.referencePosition[2] = 0.5;
    rtk.accuracyClass = 4;
    rtk.inputByte = 0x55;
    rtk.rates[0] = 4;
    rtk.rates[1] = 5;
    rtk.rates[2] = 6;
    rtk.rates[3] = 7;
    rtk.options[0] = 8;
    rtk.options[1] = 9;
    rtk.rtcm3Option = 10;
    // Works on a copy in which only kind and format change; differences between the RTK fixtures
    // therefore come from these two alone.
    const auto rtkOf = [&](uint8_t kind, uint8_t format) {
        OWI::RtkRequestT r = rtk;
        r.linkKind = kind;
        r.format = format;
        return r;
    };
    const std::string rtkFixed = "02 FEFF 502F3100";
    const std::string position = "000000000000F03F 0000000000000040 000000000000E03F 04";

    OWI::CtlRequestT control;
    // Bits 0, 1, 2, 5 and 6. The flags are sent as four bytes and each set bit adds its group
    // behind them, in bit order: 0000, 010203, 000405, 0106 and 07.
    control.flags = 0x67;
    control.reserved[0] = 9; // not sent: the bit-0 group is always 0, 0
    control.meteoOn = 1;
    control.meteoPort = 2;
    control.meteoDevice = 3;
    control.tiltOn = 0;
    control.tiltPort = 4;
    control.tiltDevice = 5;
    control.asciiOn = 1;
    control.asciiParameter = 6;
    control.rtmeOption = 7;

    OWI::CfgRequestT configuration;
    // Bits 1 to 5, so all five groups appear: the meteo pair, the tilt pair, the fixed 0, the
    // satellite option and the ASCII mode.
    configuration.flags = 0x3E;
    configuration.meteoRate = 10;
    configuration.meteoFlag = 1;
    configuration.tiltRate = 11;
    configuration.tiltFlag = 0;
    configuration.reserved = 5; // bit 3 always sends 0
    configuration.satelliteOption = 2;
    configuration.asciiMode = 3;
    configuration.asciiValue = 9;

    OWI::DcfRequestT modem;
    modem.action = 1;
    std::strcpy(modem.deviceName, "Modem1");
    modem.deviceClass = 3;
    modem.baudCode = 6;
    modem.dataBits = 8;
    modem.stopBits = 1;
    // In the expected body this 05 is followed by the two link values, 0201 and 0403. The gateway
    // below has 0 here and goes on directly with its model.
    modem.handshake = 5;
    modem.linkValues[0] = 0x0102;
    modem.linkValues[1] = 0x0304;
    std::strcpy(modem.init1, "AT");
    std::strcpy(modem.init2, "ATZ");
    std::strcpy(modem.dial, "ATD");
    std::strcpy(modem.hangUp, "ATH");
    std::strcpy(modem.escape, "+++");
    OWI::DcfRequestT gateway;
    gateway.action = 1;
    std::strcpy(gateway.deviceName, "GW");
    gateway.deviceClass = 11;
    gateway.handshake = 0;
    gateway.model = 2;
    gateway.gatewayKind = 1;
    gateway.gatewayFrequency = 1.5f;

    OWI::DctRequestT phone;
    phone.stationIndex = 1;
    std::strcpy(phone.deviceName, "GSM");
    phone.deviceClass = 2;
    std::strcpy(phone.stationPhone, "12345");
    phone.dialMode = 1;
    phone.positionGiven = 1;
    phone.coordinateKind = 0;
    phone.coordinateFlags = 0x01; // one pair, then the last value
    phone.coordinates[0] = 1.0;
    phone.coordinates[1] = 2.0;
    phone.coordinates[2] = 9.0; // not sent without flag bits 1 and 2
    // The last of the three values in the frame; it follows the pair directly although it is at
    // index 4 of the record.
    phone.coordinates[4] = 0.5;
    phone.speedCode = 3;
    phone.connectionElement = 1;
    phone.connect = 1;

    OWI::IniRequestT ini;
    // All three groups are requested: date and time, initial position and instrument id. The
    // negative time setting goes as two bytes, FEFF.
    ini.flags = 7;
    ini.day = 14;
    ini.month = 12;
    ini.year = 26;
    ini.hour = 10;
    ini.minute = 20;
    ini.second = 30;
    ini.timeSetting = -2;
    ini.initialPosition[0] = 1.0;
    ini.initialPosition[1] = 2.0;
    ini.initialPosition[2] = 0.5;
    std::strcpy(ini.instrumentId, "AB12");

    OWI::CutRequestT cutOff;
    // Bits 2, 5 and 6, each bringing one byte: 14, 02 and 1E. Bit 0, used by the next record,
    // brings the table of 64 satellite bytes.
    cutOff.flags = 0x64;
    cutOff.cutOff = 20;
    cutOff.mode = 2;
    cutOff.option = 30;
    OWI::CutRequestT satellites;
    satellites.flags = 0x01;
    std::memset(satellites.satellites, 1, sizeof satellites.satellites);

    OWI::UsrRequestT user;
    user.number = 1;
    user.rate = 4;
    user.port = 2;
    std::strcpy(user.definition, "GGA");
    user.factors[0] = 1.0f;
    user.framing = 1;
    OWI::UsrRequestT longest = user;
    // Fills all but the last byte, which stays the terminator.
    std::memset(longest.definition, 'D', sizeof longest.definition - 1);

    OWI::GdbRequestT database;
    database.kind = 100;
    database.action = 4;
    database.memDevice = 1;
    std::strcpy(database.name, "J");
    std::strcpy(database.text1, "A");
    std::strcpy(database.text2, "B");
    OWI::GdbRequestT failed = database;
    // For kind 101 only kind and action are sent, although the names are still in the record.
    failed.kind = 101;

    // Some records appear twice to show how one value changes the layout. Observation options drop
    // the second byte when bit 0 is clear: 3 gives 03 02 01, but 2 gives 02 01. The ring buffer
    // sends either a duration of four bytes, 86400 as 80510100, or the shorter interval fields.
    const FixtureT fixtures[] = {
        {"antenna height 250/128",
         [](EncoderC& c) { return c.writeAntennaHeight({0, 1, 1.5f, 1}); }, {expect(250, 128, "01 0000C03F 01")}},
        {"antenna type 250/129", [&](EncoderC& c) { return c.writeAntennaType(antenna); },
         {expect(250, 129, "00 414E543100 5800 0000003F" + repeated("00000000", 6) + "000080BF")}},
        {"raw-data logging 250/134", [&](EncoderC& c) { return c.writeRawDataLogging(log); },
         {expect(250, 134, "04 00 05 01 100E0000 4C6F673100 4B3100 00000040 01")}},
        {"RTK 250/147, kind 0, format 3: reference position and P1 P2 P3 P5",
         [&](EncoderC& c) { return c.writeRtkConfig(rtkOf(0, 3)); },
         {expect(250, 147, "00 03 " + rtkFixed + " 01 02 03 " + position + " 04 05 06 08")}},
        {"RTK 250/147, kind 13, format 10: reference ids, no position",
         [&](EncoderC& c) { return c.writeRtkConfig(rtkOf(13, 10)); },
         {expect(250, 147, "0D 0A " + rtkFixed + " 07 08 01 02 03  00 04 00 05 00 06 07 08")}},
        {"RTK 250/147, kind 3, format 6", [&](EncoderC& c) { return c.writeRtkConfig(rtkOf(3, 6)); },
         {expect(250, 147, "03 06 " + rtkFixed + " 07 08 01 02 03 " + position + " 04 05 09 06 08 07")}},
        {"RTK 250/147, kind 1: the byte before the rates ends it",
         [&](EncoderC& c) { return c.writeRtkConfig(rtkOf(1, 3)); },
         {expect(250, 147, "01 03 " + rtkFixed + " 01 02 03 55")}},
        {"RTK 250/147, kind 10, format 16: nothing after the fixed part",
         [&](EncoderC& c) { return c.writeRtkConfig(rtkOf(10, 16)); },
         {expect(250, 147, "0A 10 " + rtkFixed + " 01 02 03")}},
        {"RTK 250/147, kind 2 has no fields", [&](EncoderC& c) { return c.writeRtkConfig(rtkOf(2, 3)); },
         {expect(250, 147, "02")}},
        {"observation options 250/155", [](EncoderC& c) { return c.writeObservationOptions({0, 3, 2, 1}); },
         {expect(250, 155, "03 02 01")}},
        {"observation options 250/155, Doppler only",
         [](EncoderC& c) { return c.writeObservationOptions({0, 2, 2, 1}); }, {expect(250, 155, "02 01")}},
        {"ring-buffer configuration 250/162 by duration",
         [](EncoderC& c) { return c.writeRingBufferConfig({0, 3, 1, 1, 4, 86400, 0, 0, 2}); },
         {expect(250, 162, "03 01 01 04 80510100 02")}},
        {"ring-buffer configuration 250/162 by interval",
         [](EncoderC& c) { return c.writeRingBufferConfig({0, 4, 2, 0, 5, 0, 3, 1, 1}); },
         {expect(250, 162, "04 02 00 05 03 01 01")}},
        {"sensor switches 250/165", [&](EncoderC& c) { return c.writeControl(control); },
         {expect(250, 165, "67000000 0000 010203 000405 0106 07")}},
        {"sensor settings 250/167", [&](EncoderC& c) { return c.writeConfiguration(configuration); },
         {expect(250, 167, "3E000000 0A01 0B00 00 02 03")}},
        {"sensor settings 250/167, slot form: the byte after the ASCII mode goes too",
         [&](EncoderC& c) {
             // The slots return nothing, so the callable supplies the 0 itself; for these fixtures
             // only the frames are a real check.
             c.procCFG(configuration);
             return 0L;
         },
         {expect(250, 167, "3E000000 0A01 0B00 00 02 03 09")}},
        {"logging file options 250/176", [](EncoderC& c) { return c.writeMeasurementConfig({0, 0, 1, 1, 2, 3, 4, {5, 6}}); },
         {expect(250, 176, "00 01 01 02 03 04 05 06")}},
        {"logging file options 250/176, deletion only",
         [](EncoderC& c) { return c.writeMeasurementConfig({0, 0, 0, 1, 2, 3, 4, {5, 6}}); },
         {expect(250, 176, "00 00 01 04 05 06")}},
        {"logging file options 250/176, reserved set",
         [](EncoderC& c) { return c.writeMeasurementConfig({0, 1, 1, 1, 2, 3, 4, {5, 6}}); },
         {expect(250, 176, "01")}},
        {"device configuration 250/171 of a modem, with link values",
         [&](EncoderC& c) { return c.writeDeviceConfiguration(modem); },
         {expect(250, 171,
                 "01 4D6F64656D3100 03 06 00 08 01 05 0201 0403 00 415400 41545A00 41544400 41544800 2B2B2B00")}},
        {"device configuration 250/171 of a gateway", [&](EncoderC& c) { return c.writeDeviceConfiguration(gateway); },
         {expect(250, 171, "01 475700 0B 00 00 00 00 00 02 01 0000C03F")}},
        {"device control 250/173 of a phone", [&](EncoderC& c) { return c.writeDeviceControl(phone); },
         {expect(250, 173,
                 "01 47534D00 02 313233343500 01 01 00 01 000000000000F03F 0000000000000040 000000000000E03F 03 01 01")}},
        {"time, date and initial position 133",
         [&](EncoderC& c) {
             c.procINI(ini);
             return 0L;
         },
         {expect(133, -1, "07 0E0C1A0A141E FEFF 00 000000000000F03F 0000000000000040 000000000000E03F 4142313200")}},
        {"satellite tracking control 134",
         [&](EncoderC& c) {
             c.procCUT(cutOff);
             return 0L;
         },
         {expect(134, -1, "64 14 02 1E")}},
        {"satellite tracking control 134, the satellite table",
         [&](EncoderC& c) {
             c.procCUT(satellites);
             return 0L;
         },
         {expect(134, -1, "01" + repeated("01", 64))}},
        {"user-defined message 250/149",
         [&](EncoderC& c) {
             c.procUSR(user);
             return 0L;
         },
         {expect(250, 149, "01 04 02 47474100 0000803F 00000000 00000000 01")}},
        {"geo database 250/174",
         [&](EncoderC& c) {
             c.procGDB(database);
             return 0L;
         },
         {expect(250, 174, "64 04 01 4A00 4100 4200")}},
        {"geo database 250/174 that failed: two bytes",
         [&](EncoderC& c) {
             c.procGDB(failed);
             return 0L;
         },
         {expect(250, 174, "65 04")}},
    };
    checkFixtures(fixtures);

    // The longest definition the record holds still goes out whole.
    CollectingWriterC port;
    // A separate writer is needed, as checkFixtures() keeps its own inside.
    EncoderC encoder(&port);
    encoder.procUSR(longest);
    ASSERT_EQ(port.frames.size(), 1u);
    // Number, rate and port, then 1023 characters with their terminator, three floats and the
    // framing byte: 1040 bytes.
    EXPECT_EQ(parse(port.frames[0]).body.size(), 3u + 1024u + 12u + 1u);
}
