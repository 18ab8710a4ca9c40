// The text of the NMEA sentences: coordinate fields (rounding, the carry
// of 60 minutes, the sides of 0), the empty forms, optional fields, the
// zone of ZDA, the GSV groups and the "$PTNL" header; every sentence is
// also read back by the independent reader with its checksum.
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/Nmea/OWI_NMEA_Format.h"
#include "OWI_NMEA_MsgTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace OWI::NMEA {
namespace {

constexpr double SENTENCE_FORMAT_RADIANS_PER_DEGREE = 0.017453292519943295;

std::string printed(const std::function<void(BodyPrinterC&)>& print)
{
    char buffer[100];
    BodyPrinterC out(buffer, buffer + sizeof buffer);
    print(out);
    return std::string(buffer, out.end());
}

// The sentence without its checksum and line end.
std::string withoutTrailer(const std::string& sentence)
{
    const size_t star = sentence.rfind('*');
    return star == std::string::npos ? sentence : sentence.substr(0, star);
}

struct AngleCaseT {
    const char* name;
    double degrees;
    bool latitude;
    bool signedForm;
    const char* expected;
};

TEST(OwiNmeaSentenceFormat, AnglesPrintDegreesAndMinutesAndCarryRoundedMinutesIntoTheDegree)
{
    const AngleCaseT cases[] = {
        {"north", 47.5083333333, true, false, "4730.5000000,N"},
        {"south", -33.5, true, false, "3330.0000000,S"},
        {"zero latitude counts as south", 0.0, true, false, "0000.0000000,S"},
        {"zero longitude counts as west", 0.0, false, false, "00000.0000000,W"},
        {"east", 8.5, false, false, "00830.0000000,E"},
        {"minutes rounding to 60 carry", 47.0 + 59.99999996 / 60.0, true, false, "4800.0000000,N"},
        {"west minutes rounding to 60 carry", -(8.0 + 59.99999997 / 60.0), false, false, "00900.0000000,W"},
        {"just below the carry", 47.0 + 59.99999994 / 60.0, true, false, "4759.9999999,N"},
        {"signed south", -33.5, true, true, "-3330.0000000"},
        {"signed east", 8.5, false, true, "00830.0000000"},
        {"three-digit longitude", -123.25, false, false, "12315.0000000,W"},
    };
    for (const AngleCaseT& c : cases) {
        const double radians = c.degrees * SENTENCE_FORMAT_RADIANS_PER_DEGREE;
        const std::string text = printed([&](BodyPrinterC& out) {
            c.latitude ? formatLatitude(radians, c.signedForm, out) : formatLongitude(radians, c.signedForm, out);
        });
        EXPECT_EQ(c.expected, text) << c.name;
    }
    EXPECT_EQ("-33.5000", printed([](BodyPrinterC& out) { formatDecimalDegrees(-33.5 * SENTENCE_FORMAT_RADIANS_PER_DEGREE, 4, out); }));
    EXPECT_EQ("8.50", printed([](BodyPrinterC& out) { formatDecimalDegrees(8.5 * SENTENCE_FORMAT_RADIANS_PER_DEGREE, 2, out); }));
}

TEST(OwiNmeaSentenceFormat, TextThatDoesNotFitOrCannotBePrintedFailsTheSentence)
{
    char buffer[8];
    BodyPrinterC out(buffer, buffer + sizeof buffer);
    out.print("%s", "1234");
    out.print("%s", "56789");
    EXPECT_TRUE(out.failed());
    EXPECT_EQ("1234", std::string(buffer, out.end()));

    TEST::CaptureWriterC writer;
    EncoderC encoder(&writer);
    GgaRecordT broken;
    broken.flags = GgaRecordT::POSITION;
    broken.latitude = std::nan("");
    EXPECT_EQ(0, encodeGGA(encoder, broken, "GP"));
    EXPECT_EQ("", writer.take()) << "nothing of a sentence that cannot be printed is written";
}

GgaRecordT fullGga()
{
    GgaRecordT r;
    r.flags = GgaRecordT::POSITION | GgaRecordT::SEPARATION | GgaRecordT::QUALITY | GgaRecordT::SATELLITES |
              GgaRecordT::HDOP | GgaRecordT::STATION | GgaRecordT::AGE;
    r.time = {12, 35, 19, 7};
    r.latitude = 47.5083333333 * SENTENCE_FORMAT_RADIANS_PER_DEGREE;
    r.longitude = 8.5 * SENTENCE_FORMAT_RADIANS_PER_DEGREE;
    r.quality = 4;
    r.satellites = 8;
    r.hdop = 0.9;
    r.height = 545.4;
    r.separation = 46.9f;
    r.age = 1.5f;
    r.stationId = 17;
    return r;
}

SurveyRecordT surveyRecord(double first, double second, double value)
{
    SurveyRecordT r;
    r.time = {10, 29, 39, 0};
    r.date = {19, 5, 10};
    r.first = first;
    r.second = second;
    r.quality = 3;
    r.satellites = 9;
    r.dopOrQuality = value;
    r.dopOrQualityValid = true;
    r.height = 150.79;
    r.valid = true;
    return r;
}

GsvRecordT satellitesInView(unsigned count)
{
    GsvRecordT r;
    for (unsigned i = 0; i < count; ++i) {
        r.entries[i] = {static_cast<uint16_t>(i + 1), static_cast<uint8_t>(10 + i), static_cast<uint16_t>(20 * i),
                        static_cast<uint8_t>(40 + i % 5), i % 3 != 0};
    }
    r.count = static_cast<uint8_t>(count);
    return r;
}

struct SentenceCaseT {
    const char* name;
    std::function<unsigned short(EncoderC&)> encode;
    std::string expected; // up to the checksum; several sentences each followed by "\n"
};

TEST(OwiNmeaSentenceFormat, SentencesHaveTheirExactTextAndTheIndependentReaderAcceptsThem)
{
    GgaRecordT withoutAge = fullGga();
    withoutAge.flags &= static_cast<uint8_t>(~GgaRecordT::AGE);
    GgaRecordT unknownDop = fullGga();
    unknownDop.flags &= static_cast<uint8_t>(~(GgaRecordT::HDOP | GgaRecordT::STATION | GgaRecordT::AGE));
    GgaRecordT timeOnly;
    timeOnly.flags = GgaRecordT::SATELLITES;
    timeOnly.time = {1, 2, 3, 4};
    timeOnly.satellites = 5;
    GsaRecordT gsa;
    gsa.valid = true;
    gsa.fix = 3;
    gsa.count = 5;
    gsa.satellites = {3, 7, 12, 21, 30};
    GsaRecordT gsaWithDops = gsa;
    gsaWithDops.pdop = 1.84f;
    gsaWithDops.hdop = 0.96f;
    gsaWithDops.vdop = -1.0f;
    ZdaRecordT zdaEast{{12, 0, 1, 50}, 14, 12, 2026, true, false, 1, 0};
    ZdaRecordT zdaWest{{12, 0, 1, 50}, 14, 12, 2026, true, true, 5, 0};
    VtgRecordT vtg{45.0f, 43.0f, 10.0f, 18.52f, 'D'};
    GllRecordT gll{{8, 9, 10, 11}, -33.5 * SENTENCE_FORMAT_RADIANS_PER_DEGREE, 151.25 * SENTENCE_FORMAT_RADIANS_PER_DEGREE, true, 'D', 'A'};
    GnsRecordT gns{{8, 9, 10, 11}, 47.5 * SENTENCE_FORMAT_RADIANS_PER_DEGREE, -8.25 * SENTENCE_FORMAT_RADIANS_PER_DEGREE, 'R', 12, 0.8f, true,
                   400.123, 48.5f, true, 2.25f, true, 1023, true};
    const double lat = 50.0162206 * SENTENCE_FORMAT_RADIANS_PER_DEGREE;
    const double lon = 8.4603351 * SENTENCE_FORMAT_RADIANS_PER_DEGREE;

    const SentenceCaseT cases[] = {
        {"GGA without position", [](EncoderC& e) { return encodeGGA(e, GgaRecordT(), "GP"); }, "$GPGGA,,,,,,0,,,,,,,,\n"},
        {"GGA whole", [&](EncoderC& e) { return encodeGGA(e, fullGga(), "GP"); },
         "$GPGGA,123519.07,4730.5000000,N,00830.0000000,E,4,08,0.9,545.400,M,46.900,M,1.50,0017\n"},
        {"GGA station without age", [&](EncoderC& e) { return encodeGGA(e, withoutAge, "GN"); },
         "$GNGGA,123519.07,4730.5000000,N,00830.0000000,E,4,08,0.9,545.400,M,46.900,M,,0017\n"},
        {"GGA unknown HDOP stays empty", [&](EncoderC& e) { return encodeGGA(e, unknownDop, "GP"); },
         "$GPGGA,123519.07,4730.5000000,N,00830.0000000,E,4,08,,545.400,M,46.900,M,,\n"},
        {"GGA time without position", [&](EncoderC& e) { return encodeGGA(e, timeOnly, "GP"); },
         "$GPGGA,010203.04,,,,,0,05,,,,,,,\n"},
        {"GSA without dilutions", [&](EncoderC& e) { return encodeGSA(e, gsa, "GP"); },
         "$GPGSA,A,3,03,07,12,21,30,,,,,,,,,,\n"},
        {"GSA unknown VDOP stays empty", [&](EncoderC& e) { return encodeGSA(e, gsaWithDops, "GP"); },
         "$GPGSA,A,3,03,07,12,21,30,,,,,,,,1.8,1.0,\n"},
        {"GSA not valid", [](EncoderC& e) { return encodeGSA(e, GsaRecordT(), "GP"); },
         "$GPGSA,A,1,,,,,,,,,,,,,,,\n"},
        {"GSV without satellites", [](EncoderC& e) { return encodeGSV(e, GsvRecordT(), "GP"); },
         "$GPGSV,1,1,00,,,,,,,,,,,,,,,,\n"},
        {"GSV five satellites", [](EncoderC& e) { return encodeGSV(e, satellitesInView(5), "GP"); },
         "$GPGSV,2,1,05,01,10,000,,02,11,020,41,03,12,040,42,04,13,060,\n"
         "$GPGSV,2,2,05,05,14,080,44,,,,,,,,,,,,\n"},
        {"ZDA zone east of UTC", [&](EncoderC& e) { return encodeZDA(e, zdaEast, "GP"); },
         "$GPZDA,120001.50,14,12,2026,-01,00\n"},
        {"ZDA zone west of UTC", [&](EncoderC& e) { return encodeZDA(e, zdaWest, "GP"); },
         "$GPZDA,120001.50,14,12,2026,05,00\n"},
        {"VTG", [&](EncoderC& e) { return encodeVTG(e, vtg, "GP"); },
         "$GPVTG,45.0000,T,43.0000,M,10.000,N,18.520,K,D\n"},
        {"VTG without motion", [](EncoderC& e) { return encodeVTG(e, VtgRecordT(), "GP"); }, "$GPVTG,,,,,,,,,N\n"},
        {"GLL", [&](EncoderC& e) { return encodeGLL(e, gll, "GP"); },
         "$GPGLL,3330.0000000,S,15115.0000000,E,080910.11,A,D\n"},
        {"GLL without data", [](EncoderC& e) { return encodeGLL(e, GllRecordT(), "GP"); }, "$GPGLL,,,,,,V,N\n"},
        {"GNS", [&](EncoderC& e) { return encodeGNS(e, gns, "GN"); },
         "$GNGNS,080910.11,4730.0000000,N,00815.0000000,W,R,12,0.8,400.123,48.500,2.25,1023\n"},
        {"GNS without position", [](EncoderC& e) { return encodeGNS(e, GnsRecordT(), "GP"); },
         "$GPGNS,,,,,,N,,,,,,\n"},
        {"GGK with the PTNL header", [&](EncoderC& e) { return encodeGGK(e, surveyRecord(lat, lon, 1.9), "GP", true); },
         "$PTNL,GGK,102939.00,051910,5000.9732360,N,00827.6201060,E,3,09,1.9,EHT150.790,M\n"},
        {"GGK with the talker", [&](EncoderC& e) { return encodeGGK(e, surveyRecord(lat, lon, 1.9), "GP", false); },
         "$GPGGK,102939.00,051910,5000.9732360,N,00827.6201060,E,3,09,1.9,EHT150.790,M\n"},
        {"GGQ", [&](EncoderC& e) { return encodeGGQ(e, surveyRecord(lat, lon, 0.0123), "GP"); },
         "$GPGGQ,102939.00,051910,5000.9732360,N,00827.6201060,E,3,09,0.012,150.790,M\n"},
        {"GGQ without data", [](EncoderC& e) { return encodeGGQ(e, SurveyRecordT(), "GP"); }, "$GPGGQ,,,,,,,0,,,,\n"},
        {"LLQ quality below 100", [](EncoderC& e) { return encodeLLQ(e, surveyRecord(1000.5, 2000.25, 2.5), "GP"); },
         "$GPLLQ,102939.00,051910,1000.500,M,2000.250,M,3,09,2.500,150.790,M\n"},
        {"LLQ quality from 100", [](EncoderC& e) { return encodeLLQ(e, surveyRecord(1000.5, 2000.25, 150.5), "GP"); },
         "$GPLLQ,102939.00,051910,1000.500,M,2000.250,M,3,09,150.50,150.790,M\n"},
        {"LLK", [](EncoderC& e) { return encodeLLK(e, surveyRecord(1000.5, 2000.25, 2.46), "GP"); },
         "$GPLLK,102939.00,051910,1000.500,M,2000.250,M,3,09,2.5,150.790,M\n"},
        {"LLK without data", [](EncoderC& e) { return encodeLLK(e, SurveyRecordT(), "GP"); }, "$GPLLK,,,,,,,0,,,,\n"},
    };
    std::string all;
    size_t sentences = 0;
    for (const SentenceCaseT& c : cases) {
        TEST::CaptureWriterC writer;
        EncoderC encoder(&writer);
        const unsigned short length = c.encode(encoder);
        const std::string text = writer.take();
        EXPECT_EQ(text.size(), length) << c.name;
        std::string lines;
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find("\r\n", at);
            ASSERT_NE(std::string::npos, end) << c.name << ": every sentence ends in CR LF";
            lines += withoutTrailer(text.substr(at, end - at)) + "\n";
            at = end + 2;
            ++sentences;
        }
        EXPECT_EQ(c.expected, lines) << c.name;
        all += text;
    }
    const std::vector<TEST::ParsedT> parsed = TEST::parseIndependently(all);
    ASSERT_EQ(sentences, parsed.size());
    for (const TEST::ParsedT& p : parsed) {
        EXPECT_NE("error", p.status) << p.type;
    }
    // pynmea2 reads the coordinates and the time back as printed.
    EXPECT_NEAR(47.5083333, parsed[1].number("latitude"), 1e-7);
    EXPECT_NEAR(8.5, parsed[1].number("longitude"), 1e-7);
    EXPECT_EQ("12:35:19.070000", parsed[1].at("time"));
    EXPECT_EQ("0017", parsed[1].at("ref_station_id"));
    EXPECT_EQ("", parsed[3].at("horizontal_dil"));
    EXPECT_NEAR(-33.5, parsed[15].number("latitude"), 1e-9);
}

TEST(OwiNmeaSentenceFormat, GsvCarriesEverySatelliteInViewInGroupsOfFour)
{
    TEST::CaptureWriterC writer;
    EncoderC encoder(&writer);
    ASSERT_GT(encodeGSV(encoder, satellitesInView(18), "GP"), 0);
    const std::vector<TEST::ParsedT> parsed = TEST::parseIndependently(writer.take());
    ASSERT_EQ(5u, parsed.size());
    std::vector<std::string> numbers;
    for (size_t g = 0; g < parsed.size(); ++g) {
        const TEST::ParsedT& p = parsed[g];
        ASSERT_EQ("ok", p.status) << p.type;
        EXPECT_EQ("5", p.at("num_messages"));
        EXPECT_EQ(std::to_string(g + 1), p.at("msg_num"));
        EXPECT_EQ("18", p.at("num_sv_in_view"));
        for (int slot = 1; slot <= 4; ++slot) {
            const std::string& number = p.at("sv_prn_num_" + std::to_string(slot));
            if (!number.empty()) {
                numbers.push_back(number);
            }
        }
    }
    std::vector<std::string> expected;
    for (int n = 1; n <= 18; ++n) {
        char text[4];
        std::snprintf(text, sizeof text, "%02d", n);
        expected.push_back(text);
    }
    EXPECT_EQ(expected, numbers);
}

TEST(OwiNmeaSentenceFormat, OneLetterTalkerIsPaddedWithABlankInFront)
{
    TEST::CaptureWriterC writer;
    EncoderC encoder(&writer);
    encodeGGA(encoder, GgaRecordT(), "P");
    EXPECT_EQ("$ PGGA,", writer.take().substr(0, 7));
}

} // namespace
} // namespace OWI::NMEA
