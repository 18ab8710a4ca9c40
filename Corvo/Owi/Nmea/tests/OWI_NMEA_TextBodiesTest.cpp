#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_AXC_ExchangeInformation.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/Nmea/OWI_NMEA_Format.h"
#include "Qsc/Qsc_Evt/QSC_EVT_EventController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace OWI;
using namespace OWI::NMEA;

namespace {

constexpr double TEXT_BODIES_RADIANS_PER_DEGREE = 3.14159265358979323846 / 180.0;

double degrees(double d, double minutes = 0) { return (d < 0 ? d - minutes / 60 : d + minutes / 60) * TEXT_BODIES_RADIANS_PER_DEGREE; }

// A maker sentence framed here independently of the code under test.
std::string maker(const std::string& code, const std::string& body)
{
    const std::string inner = "PKVAR," + code + "," + body;
    unsigned char sum = 0;
    for (unsigned char c : inner) {
        sum ^= c;
    }
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", sum);
    return "$" + inner + "*" + digits + "\r\n";
}

class TextBodiesCollectingWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        writes.emplace_back(reinterpret_cast<const char*>(data), length);
        return length;
    }
    void discardWr() override {}
    std::vector<std::string> writes;
};

BSS::TIM::YmdhmsC utc(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second,
                      uint8_t hundredths)
{
    BSS::TIM::YmdhmsC t;
    t.year = year;
    t.month = month;
    t.day = day;
    t.hour = hour;
    t.minute = minute;
    t.second = second;
    t.hundredths = hundredths;
    t.setTimeBase(BSS::TIM::TB_UTC);
    return t;
}

std::string latLon(double latitude, double longitude)
{
    char text[64];
    char* end = appendLatLon(text, text + sizeof text, latitude, longitude);
    return end != nullptr ? std::string(text, end) : std::string("(null)");
}

PositionQualityRecT position()
{
    PositionQualityRecT r;
    r.time = utc(2024, 3, 9, 13, 5, 7, 25);
    r.latencyMs = 12;
    r.measurementPresent = 1;
    r.confidence = 300;
    r.positionType = 4;
    r.positionFlag = 1;
    r.noPositionType = 0;
    r.coordinates[0] = degrees(47, 30.5);
    r.coordinates[1] = degrees(-8, 15.25);
    r.coordinates[2] = 512.3456;
    r.quality[0] = 0.012f;
    r.quality[1] = 0.0105f;
    r.quality[2] = 0.25f;
    return r;
}

POS_OBS_CHANNEL channel(uint8_t prn, uint8_t chan, uint32_t flags)
{
    POS_OBS_CHANNEL c{};
    c.uiPrn = prn;
    c.chan = chan;
    c.flags = flags;
    return c;
}

} // namespace

// Degrees and minutes with seven decimals; the rounding never leaves 60
// minutes standing but carries into the degree, on either side of zero.
TEST(NmeaFormat, LatitudeAndLongitudeCarryRoundedMinutesIntoTheDegree)
{
    const struct {
        const char* name;
        double latitude;
        double longitude;
        std::string text;
    } cases[] = {
        {"plain", degrees(47, 30.5), degrees(8, 15.25), ",4730.5000000,00815.2500000"},
        {"southwest", degrees(-47, 30.5), degrees(-122, 1.0000001), ",-4730.5000000,-12201.0000001"},
        {"zero has no sign", 0.0, 0.0, ",0000.0000000,00000.0000000"},
        {"north rounds up", degrees(47, 59.99999996), degrees(8, 59.99999996), ",4800.0000000,00900.0000000"},
        {"south rounds up", degrees(-47, 59.99999996), degrees(-179, 59.99999996), ",-4800.0000000,-18000.0000000"},
        {"just below the edge", degrees(47, 59.99999994), degrees(-8, 59.99999994), ",4759.9999999,-00859.9999999"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(latLon(c.latitude, c.longitude), c.text) << c.name;
    }
}

TEST(NmeaFormat, AnglesThatCannotBePrintedOrDoNotFitAreRefused)
{
    char text[64];
    EXPECT_EQ(appendLatLon(text, text + sizeof text, std::nan(""), 0.0), nullptr);
    EXPECT_EQ(appendLatLon(text, text + sizeof text, 0.0, INFINITY), nullptr);
    EXPECT_EQ(appendLatLon(text, text + sizeof text, 0.0, 100.0), nullptr); // thousands of degrees
    // ",4730.5000000,00815.2500000" needs 27 characters and the NUL.
    EXPECT_EQ(appendLatLon(text, text + 27, degrees(47, 30.5), degrees(8, 15.25)), nullptr);
    EXPECT_NE(appendLatLon(text, text + 28, degrees(47, 30.5), degrees(8, 15.25)), nullptr);
}

TEST(NmeaFormat, SplitGivesTheCarriedDegreeToOtherPrinters)
{
    DegreesMinutesT dm;
    ASSERT_TRUE(splitDegreesMinutes(degrees(-12, 59.999999999), dm));
    EXPECT_TRUE(dm.negative);
    EXPECT_EQ(dm.degrees, 13u);
    EXPECT_EQ(dm.minutes, 0u);
    EXPECT_EQ(dm.fraction, 0u);
}

// Each case: one encode call; the sentence written, checksum included.
TEST(NmeaTextBodies, EveryCodePrintsItsRecordFieldsInOrder)
{
    struct CaseT {
        const char* code;
        std::function<long(EncoderC&)> encode;
        std::string body;
    };
    const std::vector<CaseT> cases = {
        {"AHT", [](EncoderC& e) { return e.encodeAHT({0, 0, 1.5f, 1}); }, "0,1.500,1"},
        {"ANT",
         [](EncoderC& e) {
             AntRequestT r;
             r.target = 1;
             std::strcpy(r.name, "CHOKE-RING");
             std::strcpy(r.secondName, "NONE");
             for (int i = 0; i < 8; ++i) {
                 r.values[i] = 0.25f * static_cast<float>(i);
             }
             return e.encodeANT(r);
         },
         "1,CHOKE-RING,NONE,0.000,0.250,0.500,0.750,1.000,1.250,1.500,1.750"},
        {"BAT",
         [](EncoderC& e) {
             PowerStatusRecT r;
             r.sensorTemperature = 25;
             r.battery[0] = {true, 80};
             r.battery[2] = {true, 55};
             return e.encodeBAT(r);
         },
         "25,5,-1,8,-1,-1,-1"},
        {"CFG",
         [](EncoderC& e) {
             CfgRequestT r;
             r.flags = 0x3E;
             r.meteoRate = 4;
             r.meteoFlag = 1;
             r.tiltRate = 5;
             r.tiltFlag = 0;
             r.satelliteOption = 2;
             r.asciiMode = 3;
             r.asciiValue = 9;
             return e.encodeCFG(r);
         },
         "62,4,1,5,0,0,2,3,9"},
        {"CMD",
         [](EncoderC& e) {
             CmdRequestT r;
             r.splitOn = 1;
             r.deletionOn = 1;
             r.splitInterval = 3;
             r.splitOption = 1;
             r.deletionAge = 7;
             r.options[0] = 1;
             return e.encodeCMD(r);
         },
         "0,1,1,3,1,7,1,0"},
        {"CNF", [](EncoderC& e) { return e.encodeCNF({"RTK_ROV", "Rover with radio"}); }, "RTK_ROV,Rover with radio"},
        {"CTL",
         [](EncoderC& e) {
             CtlRequestT r;
             r.flags = 0x67;
             r.meteoOn = 1;
             r.meteoPort = 2;
             r.meteoDevice = 3;
             r.tiltPort = 4;
             r.asciiOn = 1;
             r.asciiParameter = 6;
             r.rtmeOption = 7;
             return e.encodeCTL(r);
         },
         "103,0,0,1,2,3,0,4,0,1,6,7"},
        {"CUT",
         [](EncoderC& e) {
             CutRequestT r;
             r.cutOff = 20; // half degrees
             return e.encodeCUT(r);
         },
         "10"},
        {"DCF",
         [](EncoderC& e) {
             DcfRequestT r;
             r.action = 0;
             std::strcpy(r.deviceName, "MyPhone");
             r.deviceClass = 2;
             r.baudCode = 6;
             r.dataBits = 8;
             r.stopBits = 1;
             r.handshake = 5;
             r.linkValues[0] = 300;
             r.linkValues[1] = 12;
             r.model = 0;
             std::strcpy(r.init1, "ATZ");
             std::strcpy(r.dial, "ATD");
             std::strcpy(r.hangUp, "ATH");
             std::strcpy(r.escape, "+++");
             return e.encodeDCF(r);
         },
         "0,MyPhone,2,6,0,8,1,5,300,12,0,,,ATZ,,ATD,ATH,+++"},
        {"DCF",
         [](EncoderC& e) {
             DcfRequestT r;
             r.action = 2;
             std::strcpy(r.deviceName, "Not,printed");
             return e.encodeDCF(r);
         },
         "2"},
        {"DCT",
         [](EncoderC& e) {
             DctRequestT r;
             r.stationIndex = 1;
             std::strcpy(r.deviceName, "GSM");
             r.deviceClass = 2;
             std::strcpy(r.stationPhone, "0041715551234");
             r.dialMode = 1;
             r.positionGiven = 1;
             r.coordinateKind = 0;
             r.coordinateFlags = 1;
             r.coordinates[0] = degrees(47, 30.5);
             r.coordinates[1] = degrees(9, 40);
             r.coordinates[4] = 400.5;
             r.speedCode = 7;
             r.connectionElement = 1;
             r.connect = 1;
             return e.encodeDCT(r);
         },
         "1,GSM,2,0041715551234,1,1,0,1,4730.5000000,00940.0000000,400.500000,7,1,1"},
        {"DCT",
         [](EncoderC& e) {
             DctRequestT r;
             std::strcpy(r.deviceName, "Radio");
             r.deviceClass = 1;
             r.channel = 513;
             return e.encodeDCT(r);
         },
         "0,Radio,1,513"},
        {"DPM",
         [](EncoderC& e) {
             DevicePortListRecT r;
             r.usage = 1;
             r.lastPage = 1;
             r.count = 2;
             r.entry[0] = {1, "Radio A", 1};
             r.entry[1] = {3, "Modem", 3};
             return e.encodeDPM(r);
         },
         "1,1,2,1,Radio A,1,3,Modem,3"},
        {"DYN", [](EncoderC& e) { return e.encodeDYN(2); }, "2"},
        {"GDB",
         [](EncoderC& e) {
             GdbRequestT r;
             r.kind = 100;
             r.action = 4;
             r.memDevice = 1;
             std::strcpy(r.name, "DB1");
             std::strcpy(r.text1, "A");
             return e.encodeGDB(r);
         },
         "100,4,1,DB1,A,"},
        {"HPT", [](EncoderC& e) { return e.encodeHPT(4000000000u, 7); }, "4000000000,7"},
        {"INI",
         [](EncoderC& e) {
             IniRequestT r;
             r.flags = 7;
             r.timeSetting = -4;
             r.initialPosition[0] = degrees(-33, 52.25);
             r.initialPosition[1] = degrees(151, 12.5);
             r.initialPosition[2] = 58.12346;
             return e.encodeINI(r);
         },
         "6,-3352.2500000,15112.5000000,58.1235,-4"},
        {"INI",
         [](EncoderC& e) {
             IniRequestT r;
             r.flags = 1;
             r.timeSetting = 2;
             return e.encodeINI(r);
         },
         "4,2"},
        {"LOG",
         [](EncoderC& e) {
             LogRequestT r;
             r.rate1 = 4;
             r.rate2 = 10;
             r.autoRate = 0;
             r.memDevice = 1;
             r.sessionLength = 3600;
             std::strcpy(r.jobName, "JOB1");
             std::strcpy(r.instrumentId, "A7");
             r.antennaHeight = 1.25f;
             r.heightKind = 2;
             return e.encodeLOG(r);
         },
         "4,10,0,1,3600,JOB1,A7,1.250000,2"},
        {"MST",
         [](EncoderC& e) {
             MemoryStatusRecT r;
             r.device[0] = {true, 64u << 20, 16u << 20}; // internal memory: flag bit 1
             r.device[2] = {true, 8u << 20, 8u << 20};   // RAM disk: flag bit 0
             return e.encodeMST(r);
         },
         "3,8192,0,65536,49152"},
        {"OPC", [](EncoderC& e) { return e.encodeOPC({0, 3, 1, 1}); }, "3,1,1"},
        {"PPR",
         [](EncoderC& e) {
             PprRequestT r;
             r.set = 1;
             std::strcpy(r.pointId, "BASE");
             r.accuracyClass = 2;
             r.geodetic[0] = degrees(46, 1);
             r.geodetic[1] = degrees(7, 2);
             r.geodetic[2] = 1234.56789;
             return e.encodePPR(r);
         },
         "1,BASE,0,2,4601.0000000,00702.0000000,1234.5679"},
        {"PPR",
         [](EncoderC& e) {
             PprRequestT r;
             r.set = 1;
             std::strcpy(r.pointId, "XYZ");
             r.coordinateKind = 1;
             r.cartesian[0] = 4300000.5;
             r.cartesian[1] = 600000.25;
             r.cartesian[2] = -4600000.125;
             return e.encodePPR(r);
         },
         "1,XYZ,1,0,4300000.500000,600000.250000,-4600000.125000"},
        {"PRT",
         [](EncoderC& e) {
             CCF::ITF::RS232PortSettingsT s;
             s.baudRate = 115200;
             s.parityEnabled = true;
             s.parityOdd = true;
             s.dataBits = 8;
             s.twoStopBits = false;
             s.local = false;
             return e.encodePRT(2, s);
         },
         "2,10,2,8,1,2"},
        {"PUR", [](EncoderC& e) { return e.encodePUR(4); }, "4"},
        {"PWR", [](EncoderC& e) { return e.encodePWR({3, 30}); }, "3,30"},
        {"RBC",
         [](EncoderC& e) {
             const uint8_t enabled[10] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 1};
             return e.encodeRBC(enabled);
         },
         "10,1,1,1,2,1,0,3,1,0,4,1,0,5,1,0,6,1,0,7,1,0,8,1,0,9,1,0,10,1,1"},
        {"RBF",
         [](EncoderC& e) {
             RbfRequestT r;
             r.id = 2;
             r.kind = 1;
             r.state = 1;
             r.rate = 4;
             r.span = 86400;
             r.format = 0;
             return e.encodeRBF(r);
         },
         "2,1,1,4,86400,0"},
        {"RTD",
         [](EncoderC& e) {
             RealTimeStatusRecT r;
             r.count = 2;
             r.entry[0] = {3, 1, 120, 9950};
             r.entry[1] = {1, 0, 4000000000u, 10000};
             return e.encodeRTD(r);
         },
         "2,3,1,120,9950,0,1,0,4000000000,10000,0"},
        {"RTK",
         [](EncoderC& e) {
             RtkRequestT r;
             r.linkKind = 0;
             r.format = 0;
             r.port = 2;
             r.stationId = 17;
             std::strcpy(r.pointId, "REF1");
             r.optionFlag = 1;
             r.rtcmInput = 6;
             r.rtcmVariant = 4;
             r.referencePosition[0] = degrees(47, 1);
             r.referencePosition[1] = degrees(9, 2);
             r.referencePosition[2] = 450.25;
             r.accuracyClass = 3;
             r.rates[0] = 4;
             r.rates[1] = 5;
             r.rates[2] = 6;
             return e.encodeRTK(r, true);
         },
         "0,0,2,17,REF1,1,6,4,4701.0000000,00902.0000000,450.250,3,0,0,0,4,5,6,0"},
        {"RTK",
         [](EncoderC& e) {
             RtkRequestT r;
             r.linkKind = 3;
             r.format = 13;
             r.stationId = -1;
             r.referenceId1 = 1;
             r.rates[0] = 1;
             r.rates[1] = 2;
             r.rates[2] = 3;
             r.rtcm3Option = 9;
             return e.encodeRTK(r, false);
         },
         "3,13,0,65535,,1,0,0,0,0,,,,,1,2,3,9"},
        {"RTK",
         [](EncoderC& e) {
             RtkRequestT r;
             r.linkKind = 1;
             r.format = 3;
             r.inputByte = 8;
             return e.encodeRTK(r, false);
         },
         "1,3,0,0,,0,0,0,8"},
        {"RTP",
         [](EncoderC& e) {
             ReferenceStationPositionRecT r;
             r.referenceKind = 1;
             r.latitude = degrees(47, 1);
             r.longitude = degrees(-9, 2);
             r.height = 450.25;
             return e.encodeRTP(r);
         },
         "1,0,0,4701.0000000,-00902.0000000,450.2500"},
        {"RTP",
         [](EncoderC& e) {
             ReferenceStationPositionRecT r;
             r.referenceKind = 2;
             r.coordinateKind = 1;
             r.gridFlag = 1;
             r.easting = 600000.12346;
             r.northing = 200000.5;
             r.height = 450.25;
             return e.encodeRTP(r);
         },
         "2,1,1,600000.1235,200000.5000,450.2500"},
        {"SVP",
         [](EncoderC& e) {
             SatelliteVisibilityRecT r;
             r.count = 2;
             r.entry[0] = {5, 1, 271, 45};
             r.entry[1] = {12, 0, 3, 0};
             return e.encodeSVP(r, utc(2024, 3, 9, 13, 5, 7, 25));
         },
         "130507.25,09032024,2,5,271,45,1,12,3,0,0"},
        {"USR",
         [](EncoderC& e) {
             UsrRequestT r;
             r.number = 3;
             r.rate = 4;
             r.port = 1;
             std::strcpy(r.definition, "$GGA,*,");
             r.factors[0] = 1;
             r.factors[1] = 0.5f;
             r.framing = 1;
             return e.encodeUSR(r);
         },
         "3,4,1,7,$GGA,*,,1.000000,0.500000,0.000000,1"},
        {"VEL",
         [](EncoderC& e) {
             VelocityRecT r;
             r.time = utc(2024, 3, 9, 13, 5, 7, 25);
             r.horizontalSpeed = 1.5f;
             r.speedQuality = 2000;
             r.course = 90.25f;
             r.courseQuality = 0.0001f; // radians: 20.626 arc seconds
             r.trueNorth = 1;
             r.verticalVelocity = -0.125f;
             r.verticalQuality = 0.5f;
             return e.encodeVEL(r);
         },
         "130507.25,090324,1.500,999.990,90.250,20.626,1,-0.125,0.500"},
        {"POS", [](EncoderC& e) { return e.encodePOS(position()); },
         "130507.25,090324,12,1,300,4,1,0,0,0,4730.5000000,-00815.2500000,512.346,0.012,0.010,0.250"},
        {"POS",
         [](EncoderC& e) {
             PositionQualityRecT r = position();
             r.localGrid = 1;
             r.coordinates[0] = 600000.1234;
             r.coordinates[1] = 200000.5;
             return e.encodePOS(r);
         },
         "130507.25,090324,12,1,300,4,1,0,1,1,600000.123,200000.500,512.346,0.012,0.010,0.250"},
        {"TPV",
         [](EncoderC& e) {
             PositionQualityRecT r = position();
             r.velocityValid = true;
             r.dopValid = true;
             r.horizontalSpeed = 1852.0f / 3600.0f * 10.0f; // 10 knots
             r.course = 45.5f;
             r.dopTenths[0] = 12;
             r.dopTenths[1] = 0xFFFF; // unknown
             r.dopTenths[2] = 25;
             r.satellitesVisible = 11;
             r.satellitesTracked = 9;
             r.satellitesUsedL1 = 8;
             r.satellitesUsedL2 = 7;
             return e.encodeTPV(r);
         },
         "130507.25,090324,12,1,300,4,1,0,0,0,4730.5000000,-00815.2500000,512.346,0.012,0.010,0.250,10.000,45.500,"
         "1.200,,2.500,11,9,8"},
        {"TPV",
         [](EncoderC& e) {
             PositionQualityRecT r = position();
             r.velocityValid = true;
             r.satellitesVisible = -1;
             return e.encodeTPV(r);
         },
         "130507.25,090324,12,1,300,4,1,0,0,0,4730.5000000,-00815.2500000,512.346,0.012,0.010,0.250,0.000,0.000,,,,0,0,"
         "0"},
        {"EI2",
         [](EncoderC& e) {
             QSC::EVT::ExtEventRawT ev;
             ev.week = 2300;
             ev.msOfWeek = 345600000;
             ev.nanoseconds = 123456;
             ev.count = 4;
             ev.value = 9;
             return e.encodeEI(ev, 2);
         },
         "345600000,123456,2300,4,9"},
        {"MSG",
         [](EncoderC& e) {
             MessageLogPageT p;
             p.pageFlag = 1;
             p.count = 2;
             p.entry[0].time = utc(2024, 3, 9, 13, 5, 7, 0);
             std::strcpy(p.entry[0].text, "Logging started");
             p.entry[1].time = utc(2025, 12, 31, 23, 59, 58, 0);
             std::strcpy(p.entry[1].text, "Battery low");
             return e.encodeMSG(p);
         },
         "1,2,130507,090324,Logging started,235958,311225,Battery low"},
        {"MSG",
         [](EncoderC& e) {
             MessageLogPageT p;
             p.pageFlag = 1;
             return e.encodeMSG(p);
         },
         "1,0"},
    };
    for (const CaseT& c : cases) {
        TextBodiesCollectingWriterC writer;
        EncoderC encoder(&writer);
        const std::string expected = maker(c.code, c.body);
        const long result = c.encode(encoder);
        ASSERT_EQ(writer.writes.size(), 1u) << c.code << " " << c.body;
        EXPECT_EQ(writer.writes[0], expected) << c.code;
        EXPECT_EQ(result, static_cast<long>(expected.size())) << c.code;
    }
}

TEST(NmeaTextBodies, DirectoryEntriesOfLoggedDataCarryTheirTimes)
{
    DirectoryPageT page;
    page.lastPage = 1;
    page.count = 2;
    page.entry[0].kind = 54;
    std::strcpy(page.entry[0].name, "DATA\\0001.LOG");
    page.entry[0].size = 4096;
    page.entry[0].modified = utc(2024, 3, 9, 13, 5, 7, 25);
    page.entry[0].currentFile = 1;
    page.entry[0].startMs = 3600000;
    page.entry[0].startWeek = 2300;
    page.entry[0].endMs = 7200000;
    page.entry[0].endWeek = 2301;
    page.entry[1].kind = 100;
    std::strcpy(page.entry[1].name, "NOTES.TXT");
    page.entry[1].size = 12;
    page.entry[1].modified = utc(2023, 1, 2, 3, 4, 5, 6);
    page.entry[1].currentFile = 1;
    page.entry[1].startMs = 99;

    TextBodiesCollectingWriterC writer;
    EncoderC encoder(&writer);
    encoder.encodeDIR(page);
    ASSERT_EQ(writer.writes.size(), 1u);
    EXPECT_EQ(writer.writes[0], maker("DIR", "1,2,54,DATA\\0001.LOG,4096,130507.25,090324,1,0,3600000,2300,7200000,2301,"
                                             "100,NOTES.TXT,12,030405.06,020123"));
}

// The C/N0 goes out in dB-Hz as in the binary form (from quarter dB-Hz), the
// lock-time count is the signal's lock time (not its phase noise); the
// Doppler in Hz on the wavelength of the signal.
TEST(NmeaTextBodies, ObservationsScaleSignalAndDopplerByTheSignalKind)
{
    POS_OBSERVATION o{};
    o.time = BSS::TIM::GpsC(2000, 0); // 6 May 2018, 00:00:00
    o.status = 0x40 | 0x04 | 0x01;
    o.status2 = 5;
    o.chan[0] = channel(7, 3, 0x80 | 0x40 | 0x04 | (0x15u << 8) | (1u << 15));
    o.chan[0].sn = 180; // 45 dB-Hz
    o.chan[0].cont = 40;    // locked for 2 s
    o.chan[0].ph_rms = 250; // 2.5 mm phase noise: not sent
    o.chan[0].time_offset = 11;
    o.chan[0].phase = 12345.6789;
    o.chan[0].range = 21000000.125;
    o.chan[0].doppler = static_cast<float>(-100.0 * 299792458.0 / 1227.60e6); // 100 Hz on L2
    o.chan[1] = channel(40, 4, 0x01 | 0x20);                                  // not valid: flags only
    o.chan[5] = channel(9, 6, 0x80);
    o.chan[5].sn = 141; // 35.25 dB-Hz
    o.chan[5].doppler = static_cast<float>(50.0 * 299792458.0 / 1575.42e6); // -50 Hz on L1

    TextBodiesCollectingWriterC writer;
    EncoderC encoder(&writer);
    encoder.encodeSOB(o, true);
    ASSERT_EQ(writer.writes.size(), 1u);
    EXPECT_EQ(writer.writes[0], maker("SOB", "000000.00,050618,5,1,0,1,2,1,3"
                                             ",3,7,2,1,1,1,0,21,0,1,180,40,11,45.00,12345.6789,21000000.1250,100.0000"
                                             ",4,40,1,0,0,0,1,0,0,0"
                                             ",6,9,0,1,0,1,0,0,0,0,141,0,0,35.25,0.0000,0.0000,-50.0000"));

    writer.writes.clear();
    encoder.encodeSOB(o, false);
    ASSERT_EQ(writer.writes.size(), 1u);
    EXPECT_EQ(writer.writes[0].find("100.0000"), std::string::npos);
    EXPECT_NE(writer.writes[0].find(",2,0,3,"), std::string::npos); // Doppler flag 0
}

// An epoch with every channel tracked, carrier phase, range and Doppler at
// their usual sizes, goes out whole: it needs more than the small work buffer.
TEST(NmeaTextBodies, FullObservationEpochIsSentWhole)
{
    POS_OBSERVATION o{};
    o.time = BSS::TIM::GpsC(2000, 0);
    o.status = 0x40;
    const auto channels = static_cast<unsigned>(std::size(o.chan));
    for (unsigned i = 0; i < channels; ++i) {
        POS_OBS_CHANNEL& c = o.chan[i];
        c = channel(static_cast<uint8_t>(i + 1), static_cast<uint8_t>(i), 0x80 | 0x40 | (0x1Fu << 8));
        c.sn = 255;
        c.cont = 65535;
        c.time_offset = -32768;
        c.phase = -123456789.1234;
        c.range = 25123456.7891;
        c.doppler = static_cast<float>(4321.5 * 299792458.0 / 1227.60e6);
    }

    TextBodiesCollectingWriterC writer;
    EncoderC encoder(&writer);
    const long length = encoder.encodeSOB(o, true);
    ASSERT_EQ(writer.writes.size(), 1u);
    const std::string& sentence = writer.writes[0];
    EXPECT_EQ(static_cast<size_t>(length), sentence.size());
    EXPECT_GT(sentence.size(), EncoderC::BUFFER_SIZE);
    // Signal kind 2, Doppler flag, entry count, then the first channel.
    EXPECT_NE(sentence.find(",2,1," + std::to_string(channels) + ",0,1,"), std::string::npos);
    EXPECT_NE(sentence.find(",-123456789.1234,25123456.7891,-4321.5"), std::string::npos);
    EXPECT_EQ(sentence, maker("SOB", sentence.substr(11, sentence.size() - 16)));
}

// Data bytes of the block transfers go unchanged behind the length field,
// zero bytes and '*' included; the checksum covers them.
TEST(NmeaTextBodies, BlockTransfersCarryTheirDataUnchanged)
{
    const std::string data("A*\0,\r\nZ", 7);
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const auto length = static_cast<unsigned short>(data.size());

    FileBlockRecT file;
    file.totalBlocks = 3;
    file.blockNumber = 2;
    file.fileKind = 54;
    std::strcpy(file.fileName, "DATA\\A.LOG");
    JobBlockRecT job;
    std::strcpy(job.jobName, "JOB7");
    job.fileCount = 2;
    job.fileNumber = 1;
    job.blockCount = 4;
    job.blockNumber = 3;
    job.fileKind = 9;
    std::strcpy(job.fileName, "POINTS.DBX");
    RingBufferBlockRecT ring;
    ring.ringBuffer = 2;
    ring.fileCount = 5;
    ring.fileNumber = 4;
    ring.blockCount = 1;
    ring.blockNumber = 1;
    std::strcpy(ring.fileName, "RB2\\X.RB");

    TextBodiesCollectingWriterC writer;
    EncoderC encoder(&writer);
    encoder.encodeDLF(file, bytes, length);
    encoder.encodeJOB(job, bytes, length);
    encoder.encodeRBD(ring, bytes, length);
    ASSERT_EQ(writer.writes.size(), 3u);
    EXPECT_EQ(writer.writes[0], maker("DLF", "3,2,54,DATA\\A.LOG,7," + data));
    EXPECT_EQ(writer.writes[1], maker("JOB", "JOB7,2,1,4,3,9,POINTS.DBX,7," + data));
    EXPECT_EQ(writer.writes[2], maker("RBD", "2,5,4,1,1,RB2\\X.RB,7," + data));
}

// A body that does not fit its work buffer is a failure; nothing is cut.
TEST(NmeaTextBodies, BodiesBeyondTheirWorkBufferAreRefusedWhole)
{
    TextBodiesCollectingWriterC writer;
    EncoderC encoder(&writer);
    // A full page of the message log's longest entries is sent whole.
    MessageLogPageT log;
    log.count = MessageLogPageT::MAX_ENTRIES;
    for (auto& entry : log.entry) {
        std::memset(entry.text, 'm', sizeof entry.text - 1);
    }
    const long logLength = encoder.encodeMSG(log);
    EXPECT_GT(logLength, static_cast<long>(MessageLogPageT::MAX_ENTRIES * (MessageLogPageT::TEXT_SIZE - 1)));
    writer.writes.clear();

    FileBlockRecT file;
    std::strcpy(file.fileName, "A");
    const std::vector<unsigned char> block(EncoderC::LARGE_BUFFER_SIZE, 'x');
    EXPECT_EQ(encoder.encodeDLF(file, block.data(), static_cast<unsigned short>(block.size())), CPI::RC_OVERFLOW);
    // The largest block that fits: header 11, "0,0,0,A,NNNN," and the trailer.
    const auto fits = static_cast<unsigned short>(EncoderC::LARGE_BUFFER_SIZE - 11 - 13 - 5);
    EXPECT_EQ(encoder.encodeDLF(file, block.data(), fits), EncoderC::LARGE_BUFFER_SIZE);
    EXPECT_EQ(encoder.encodeDLF(file, block.data(), static_cast<unsigned short>(fits + 1)), CPI::RC_OVERFLOW);

    PositionQualityRecT huge = position();
    huge.localGrid = 1;
    huge.coordinates[0] = huge.coordinates[1] = huge.coordinates[2] = 1e307; // 308 digits each
    EXPECT_EQ(encoder.encodePOS(huge), CPI::RC_OVERFLOW);
    const std::string longText(EncoderC::BUFFER_SIZE, 'u');
    EXPECT_EQ(encoder.encodeUserDefined(longText.c_str(), 1, true), CPI::RC_OVERFLOW);

    ASSERT_EQ(writer.writes.size(), 1u);
    EXPECT_EQ(writer.writes[0].size(), EncoderC::LARGE_BUFFER_SIZE);
}

// A text field holding a separator, the checksum mark or a line end would
// give a reader other fields than were sent: the sentence is refused.
TEST(NmeaTextBodies, TextFieldsThatWouldBreakTheSentenceAreRefused)
{
    const char* hostile[] = {"A,B", "A*B", "A\r", "A\nB"};
    for (const char* text : hostile) {
        TextBodiesCollectingWriterC writer;
        EncoderC encoder(&writer);
        CurrentConfigurationRecT cnf;
        std::strcpy(cnf.name, "SET");
        std::strcpy(cnf.description, text);
        EXPECT_EQ(encoder.encodeCNF(cnf), CPI::RC_IVPARAM) << text;
        DevicePortListRecT dpm;
        dpm.count = 1;
        std::strcpy(dpm.entry[0].deviceName, text);
        EXPECT_EQ(encoder.encodeDPM(dpm), CPI::RC_IVPARAM) << text;
        MessageLogPageT log;
        log.count = 1;
        std::strcpy(log.entry[0].text, text);
        EXPECT_EQ(encoder.encodeMSG(log), CPI::RC_IVPARAM) << text;
        FileBlockRecT file;
        std::strcpy(file.fileName, text);
        EXPECT_EQ(encoder.encodeDLF(file, nullptr, 0), CPI::RC_IVPARAM) << text;
        EXPECT_TRUE(writer.writes.empty()) << text;
    }
    // The user-defined text is the whole body: its own commas stay.
    TextBodiesCollectingWriterC writer;
    EncoderC encoder(&writer);
    EXPECT_GT(encoder.encodeUserDefined("1,2,3", 7, true), 0);
    EXPECT_EQ(encoder.encodeUserDefined("1*2", 7, true), CPI::RC_IVPARAM);
    EXPECT_EQ(encoder.encodeUserDefined("x", 100, true), CPI::RC_IVPARAM); // "U%02u" has two digits
    ASSERT_EQ(writer.writes.size(), 1u);
    EXPECT_EQ(writer.writes[0], maker("U07", "1,2,3"));
}

TEST(NmeaTextBodies, UserDefinedMessageWithoutHeaderStillChecksTheWholeSentence)
{
    TextBodiesCollectingWriterC writer;
    EncoderC encoder(&writer);
    const long length = encoder.encodeUserDefined("12.5,N", 42, false);
    const std::string whole = maker("U42", "12.5,N");
    ASSERT_EQ(writer.writes.size(), 1u);
    EXPECT_EQ(writer.writes[0], whole.substr(11));
    EXPECT_EQ(length, static_cast<long>(whole.size() - 11));
}

// Velocity not valid: no position-and-quality sentence, the position goes.
TEST(NmeaTextBodies, PositionAndQualityWithoutVelocityIsNotSent)
{
    TextBodiesCollectingWriterC writer;
    EncoderC encoder(&writer);
    PositionQualityRecT r = position();
    r.dopValid = true;
    EXPECT_EQ(encoder.encodeTPV(r), CPI::RC_NA);
    EXPECT_GT(encoder.encodePOS(r), 0);
    ASSERT_EQ(writer.writes.size(), 1u);
    EXPECT_EQ(writer.writes[0].substr(0, 11), "$PKVAR,POS,");
}

// Entries go in while the sentence fits its 2800 bytes; the count printed
// is the number that went.
TEST(NmeaTextBodies, InformationListEndsAtTheLastEntryThatFits)
{
    InformationListHeadT head{3, 123456, 1};
    std::vector<CSC::AXC::SystemInformationEntryT> entries(40);
    for (unsigned i = 0; i < entries.size(); ++i) {
        entries[i].name = "ITEM" + std::to_string(i);
        entries[i].text = std::string(100, static_cast<char>('a' + i % 26));
    }
    TextBodiesCollectingWriterC writer;
    EncoderC encoder(&writer);
    const long length = encoder.encodeINF(head, entries);
    ASSERT_EQ(writer.writes.size(), 1u);
    const std::string& s = writer.writes[0];
    EXPECT_EQ(length, static_cast<long>(s.size()));
    EXPECT_LE(s.size(), EncoderC::LARGE_BUFFER_SIZE);

    // Rebuild the body from the entries until one more would not fit.
    std::string list;
    unsigned included = 0;
    for (const auto& e : entries) {
        const std::string entry = "," + e.name + "," + e.text;
        if (11 + std::string("3,123456,1,").size() + 2 + list.size() + entry.size() + 5 > EncoderC::LARGE_BUFFER_SIZE) {
            break;
        }
        list += entry;
        ++included;
    }
    ASSERT_LT(included, entries.size());
    EXPECT_EQ(s, maker("INF", "3,123456,1," + std::to_string(included) + list));

    // Short lists go whole; types with numbers print them.
    writer.writes.clear();
    entries.resize(2);
    entries[1].number1 = 7;
    entries[1].number2 = 65535;
    encoder.encodeINF({3, 1, 5}, entries);
    ASSERT_EQ(writer.writes.size(), 1u);
    EXPECT_EQ(writer.writes[0], maker("INF", "3,1,5,2,0,0,0,0,7,65535"));
}
