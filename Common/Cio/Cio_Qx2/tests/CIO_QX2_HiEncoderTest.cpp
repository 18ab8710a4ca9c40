/*
 * Tests the encoder that builds receiver command frames, and the reader that hands out receiver
 * messages. The encoder writes to a port that records frames; some tests compare them with bodies
 * written by hand, others pass them through the decoder and compare the decoded fields with the
 * arguments. The hand-written bodies are needed as well, because a layout error made alike in
 * encoder and decoder would pass a round trip. The reader test at the end uses no encoder and logs
 * deliveries as text.
 */
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiDecoder.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiEncoder.h"
#include "Cio/Cio_Qx2/CIO_QX2_RxHiConsumer.h"
#include "Cio/Cio_Qx2/CIO_QX2_RxHiReader.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_MessageRecorder.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace CIO::QX2;
using namespace CIO::QX2::TEST;

namespace {

class FrameWriterC : public BSS::BIO::WriterC {
public:
    // A distinct result per writer lets a test tell whose result the encoder returned.
    explicit FrameWriterC(long result = 0) : m_result(result) {}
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

class QX2HiEncoderTest : public testing::Test {
protected:
    // encoder takes the address of port, which is declared and so built first; the recorder is
    // attached in the body, when all members exist.
    QX2HiEncoderTest() : encoder(&port) { decoder.attach(&recorder); }
    ~QX2HiEncoderTest() override { decoder.detach(&recorder); }
    // At least one frame must have been written; the reference holds only until the next write,
    // which may move the vector's contents.
    const BytesT& last() const { return port.frames.back(); }
    void decodeLast() { decoder.procQX2(last().data()); }

    FrameWriterC port{0x1234};
    QX2HiEncoderC encoder;
    QX2HiDecoderC decoder;
    RecorderC recorder;
};

} // namespace

TEST_F(QX2HiEncoderTest, RequestMessageGoldenFrame)
{
    EXPECT_EQ(encoder.requestMessage(0x0D, 4, 0, 0, 0, 0, 0), 0x1234);
    ASSERT_EQ(port.frames.size(), 1u);
    // Seven body bytes give L = 2 + 1 + 7 + 2 = 0x0C. The bytes from L on add up to 0x9F, and
    // 0x10000 - 0x9F = 0xFF61, stored low byte first.
    EXPECT_EQ(last(), (BytesT{0x9C, 0xAE, 0x0C, 0x00, 0x82, 0x00, 0x00, 0x04, 0x0D, 0x00, 0x00, 0x00, 0x61, 0xFF}));
}

// Each operation against the body written by hand from its layout.
TEST_F(QX2HiEncoderTest, SettingsGoldenBodies)
{
    const uint8_t p1[64] = {1, 2, 3}, p2[32] = {9}, p3 = 0x33, p4 = 0x44, p6 = 0x66;
    const uint8_t cp = 7, cq = 8, cs = 9;
    const double x = 1.5, y = -2.25, z = 1e300;
    const uint8_t m2 = 2, k2 = 0xFE;
    const uint32_t i2 = 0xFFFFFFFF;
    struct Case {
        const char* what;
        long result;
        BytesT expected;
    };
    std::vector<Case> cases;
    // The encoder call is an argument of run, so the frame is already written when its case is
    // stored; frames and cases therefore share their index as long as each call writes one frame.
    auto run = [&](const char* what, long result, const BodyC& body, unsigned char id) {
        cases.push_back({what, result, body.frame(id)});
    };
    // The body order is not the argument order: the last two arguments lead, followed by the
    // second and then the message id.
    run("request", encoder.requestMessage(0x88, 201, 3, 4, 5, 6, 7),
        BodyC().u8(6).u8(7).u8(201).u8(0x88).u8(3).u8(4).u8(5), 0x82);
    run("serial", encoder.setSerialPortConfig(encodeSerialPortConfig(9600, 3, 0, 1), 0x11, 0x22, 2),
        BodyC().u8(2).u16(0xB6).u8(0x11).u8(0x22), 0x80);
    run("usb mode 3", encoder.setUSBPortConfig(5, 6, 3), BodyC().u8(4).u8(3).u8(5).u8(6), 0x9E);
    run("time mark", encoder.setTimeMarkControl(1, -2, 0x7FFFFFFF, 4, 5, 6),
        BodyC().u8(1).u8(6).u8(5).u8(4).u32(0x7FFFFFFF).u32(0xFFFFFFFE).u8(1), 0x95);
    // Bits 0x01, 0x02, 0x04 and 0x20 announce the first, second, third and sixth argument, of 64,
    // 32, 1 and 1 bytes. The fourth and fifth are given but leave neither a bit nor a byte.
    run("tracking all", encoder.setSatelliteTrackingControl(p1, p2, &p3, &p4, &p4, &p6),
        BodyC().u8(0x27).u8(1).u8(2).u8(3).fill(61, 0).u8(9).fill(31, 0).u8(0x33).u8(0x66), 0x86);
    run("tracking p3 only", encoder.setSatelliteTrackingControl(nullptr, nullptr, &p3, nullptr, nullptr, nullptr),
        BodyC().u8(0x04).u8(0x33), 0x86);
    // The first byte is a mask of the inputs, 2 for input 2, and a block per chosen input follows.
    // The values for input 1 are dropped because its switch is false.
    run("event input 2", encoder.setEventInputConfig(false, true, 1, 2, 3, 4, true, 0xA, -1, 0xFFFFFFFF, 0xB, true),
        BodyC().u8(2).u8(2).u8(0xA).u32(0xFFFFFFFF).u32(0xFFFFFFFF).u8(0xB).u8(1).u32(0), 0x8B);
    BodyC resets;
    resets.u8(3);
    for (unsigned input = 1; input <= 2; ++input) {
        resets.u8(input).u8(0xFF).u32(0x80000001).u32(0xFFFFFFFF).u8(0xFF).u8(1).u32(0);
    }
    run("event reset both", encoder.setEventInputReset(true, true), resets, 0x8B);
    run("component all", encoder.setComponentConfig(&cp, &cq, nullptr, &x, &y, &z, &cs),
        BodyC().u8(3).u8(7).u8(8).u8(0).f64(1.5).f64(-2.25).f64(1e300).u8(9), 0x8C);
    // cq governs the rest: with it, missing doubles go out as 0 and a missing last argument as 1.
    // cp has a bit and a byte of its own, both left out here.
    run("component q only", encoder.setComponentConfig(nullptr, &cq, nullptr, &x, nullptr, nullptr, nullptr),
        BodyC().u8(2).u8(8).u8(0).f64(1.5).f64(0).f64(0).u8(1), 0x8C);
    // Without cq the double has no place in the message, which shrinks to a flag byte of 0.
    run("component x only", encoder.setComponentConfig(nullptr, nullptr, nullptr, &x, nullptr, nullptr, nullptr),
        BodyC().u8(0), 0x8C);
    // A block is sent whole as soon as one of its values is given; the missing first interval
    // takes its default of 100.
    run("smooth i2 only",
        encoder.setTrackingModeSmoothInterval(nullptr, nullptr, nullptr, nullptr, &i2, nullptr, nullptr),
        BodyC().u8(2).u32(100).u32(0xFFFFFFFF), 0x8D);
    // Bits 1 and 4 announce the mode and PLL blocks; missing modes become 0 and the missing first
    // PLL value 15.
    run("mode and pll", encoder.setTrackingModeSmoothInterval(nullptr, &m2, nullptr, nullptr, nullptr, nullptr, &k2),
        BodyC().u8(5).u8(0).u8(2).u8(0).u8(15).u8(0xFE), 0x8D);
    run("reset", encoder.setGPSSubsystemReset(3), BodyC().u8(3), 0x91);
    run("assign", encoder.setChannelAssign(1, 2, 3, -4, 5), BodyC().u8(1).u8(1).u8(2).u8(3).u32(0xFFFFFFFC).u32(5),
        0x96);
    run("assign all", encoder.setChannelsAssign(1, 2, 3, 4, 0xFFFFFFFF),
        BodyC().u8(2).u8(1).u8(2).u8(3).u32(4).u32(0xFFFFFFFF), 0x96);
    run("unassign", encoder.unsetChannelAssign(6, 7), BodyC().u8(4).u8(6).u8(7), 0x96);
    run("unassign all", encoder.unsetChannelsAssign(6), BodyC().u8(8).u8(6), 0x96);
    Msg88IonoUTCExtT ext{1, 2, 3};
    Msg88UTCBodyT utc{};
    // The iono body decides: without it neither UTC nor extension bytes are sent and the present
    // byte is 0. A given extension still sets its bit, so the next case has 0x84.
    run("iono without iono body", encoder.set88Iono(nullptr, &utc, nullptr), BodyC().u8(0x04).u8(0), 0x88);
    run("iono ext only", encoder.set88Iono(nullptr, nullptr, &ext), BodyC().u8(0x84).u8(0), 0x88);
    Msg88AlmDataExtT almExt{{4, 5, 6}};
    run("almanac without body", encoder.set88Alm(17, nullptr, &almExt), BodyC().u8(0x81).u8(17).u8(0), 0x88);

    // Stops here if the number of frames differs, since the loop would then pair the wrong frames
    // or read past the end.
    ASSERT_EQ(port.frames.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(cases[i].result, 0x1234) << cases[i].what;
        EXPECT_EQ(port.frames[i], cases[i].expected) << cases[i].what;
    }
}

TEST_F(QX2HiEncoderTest, WritersAndRefusedMode)
{
    FrameWriterC log(99);
    encoder.setLogWriter(&log);
    // A refused mode is answered without writing anything, to the port or to the log.
    EXPECT_EQ(encoder.setUSBPortConfig(1, 2, 5), CPI::RC_NA);
    EXPECT_TRUE(port.frames.empty());
    EXPECT_TRUE(log.frames.empty());

    EXPECT_EQ(encoder.setGPSSubsystemReset(1), 0x1234); // the port's result, not the copy's
    // With no port the result is 0, but the log writer still gets the frame.
    encoder.setWritePort(nullptr);
    EXPECT_EQ(encoder.setGPSSubsystemReset(2), 0);
    ASSERT_EQ(log.frames.size(), 2u);
    EXPECT_EQ(port.frames.size(), 1u);
    EXPECT_EQ(log.frames[0], port.frames[0]);
    EXPECT_EQ(log.frames[1], BodyC().u8(2).frame(0x91));
}

TEST_F(QX2HiEncoderTest, TimeAndPositionRoundTrip)
{
    // 2005-04-02 00:00:30 GPS time (week 1316, Saturday).
    const BSS::TIM::GpsC time(1316, 6 * 86400000ul + 30000ul);
    // Extreme values show any loss on the way; -0.0 compares equal to 0.0, so its sign is tested
    // with signbit.
    const double x = -std::numeric_limits<double>::max(), y = std::numeric_limits<double>::denorm_min(), z = -0.0;
    EXPECT_EQ(encoder.setGPSSubsystemTimeDateAndInitialPos(&time, &x, &y, &z), 0x1234);
    decodeLast();
    EXPECT_EQ(encoder.setGPSSubsystemTimeDateAndInitialPos(nullptr, &x, nullptr, &z), 0x1234); // incomplete position: nothing
    decodeLast();
    // 2099-12-31 23:59:59: the year goes modulo 100.
    const BSS::TIM::GpsC late(6260, 4 * 86400000ul + 86399000ul);
    EXPECT_EQ(encoder.setGPSSubsystemTimeDateAndInitialPos(&late, nullptr, nullptr, nullptr), 0x1234);
    decodeLast();

    ASSERT_EQ(recorder.m85.size(), 3u);
    const auto& a = recorder.m85[0];
    EXPECT_EQ(a.header.uiFlags, 3);
    ASSERT_TRUE(a.dateTime && a.initPos);
    EXPECT_EQ(a.dateTime->uiDay, 2);
    EXPECT_EQ(a.dateTime->uiMonth, 4);
    EXPECT_EQ(a.dateTime->uiYear, 5);
    EXPECT_EQ(a.dateTime->uiHour, 0);
    EXPECT_EQ(a.dateTime->uiMinute, 0);
    // 30 s in gives 30 s out: no leap seconds are taken off GPS time.
    EXPECT_EQ(a.dateTime->uiSecond, 30);
    EXPECT_EQ(a.dateTime->unValue, 0);
    EXPECT_EQ(a.initPos->uiValue, 0);
    EXPECT_EQ(a.initPos->dX, x);
    EXPECT_EQ(a.initPos->dY, y);
    EXPECT_TRUE(std::signbit(a.initPos->dZ));
    // With y missing the position is left out entirely, and the frame still goes out with flags 0.
    EXPECT_EQ(recorder.m85[1].header.uiFlags, 0);
    EXPECT_FALSE(recorder.m85[1].dateTime || recorder.m85[1].initPos);
    ASSERT_TRUE(recorder.m85[2].dateTime.has_value());
    EXPECT_EQ(recorder.m85[2].dateTime->uiYear, 99);
    EXPECT_EQ(recorder.m85[2].dateTime->uiMonth, 12);
    EXPECT_EQ(recorder.m85[2].dateTime->uiDay, 31);
    EXPECT_EQ(recorder.m85[2].dateTime->uiHour, 23);
    EXPECT_EQ(recorder.m85[2].dateTime->uiSecond, 59);
    EXPECT_EQ(decoder.getRejectedMessages(), 0u);
}

TEST_F(QX2HiEncoderTest, TrackingSettingsRoundTrip)
{
    // A pointer to 0 is a given value and must arrive as 0; only a null pointer brings in a
    // default, such as 20 for the second PLL value.
    const uint8_t m1 = 0xFF, m3 = 0;
    const uint32_t i1 = 0, i2 = 0xFFFFFFFF;
    const uint8_t k1 = 0;
    EXPECT_EQ(encoder.setTrackingModeSmoothInterval(&m1, nullptr, &m3, &i1, &i2, &k1, nullptr), 0x1234);
    decodeLast();
    EXPECT_EQ(encoder.setTrackingModeSmoothInterval(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0x1234);
    decodeLast();
    ASSERT_EQ(recorder.m8D.size(), 2u);
    const auto& a = recorder.m8D[0];
    EXPECT_EQ(a.header.uiFlags, 7);
    ASSERT_TRUE(a.trackMode && a.smooth && a.pll);
    EXPECT_EQ(a.trackMode->uiMode[0], 0xFF);
    EXPECT_EQ(a.trackMode->uiMode[1], 0);
    EXPECT_EQ(a.smooth->ulInterval[0], 0u);
    EXPECT_EQ(a.smooth->ulInterval[1], 0xFFFFFFFFu);
    EXPECT_EQ(a.pll->uiValue[0], 0);
    EXPECT_EQ(a.pll->uiValue[1], 20);
    EXPECT_FALSE(recorder.m8D[1].trackMode || recorder.m8D[1].smooth || recorder.m8D[1].pll);
}

TEST_F(QX2HiEncoderTest, NavigationUploadsRoundTrip)
{
    Msg88AlmDataBodyT alm;
    Msg88Sf5P25BodyT sf5;
    Msg88Sf4P25BodyT sf4;
    for (unsigned i = 0; i < 24; ++i) {
        alm.auiWords[i] = static_cast<uint8_t>(0xFF - i);
        sf5.auiWords[i] = static_cast<uint8_t>(i);
        sf4.auiWords[i] = static_cast<uint8_t>(0x80 | i);
    }
    Msg88IonoBodyT iono;
    Msg88UTCBodyT utc;
    for (unsigned i = 0; i < 15; ++i) {
        utc.auiData[i] = static_cast<uint8_t>(0xF0 + i);
        if (i < 9) {
            iono.auiData[i] = static_cast<uint8_t>(i * 17);
        }
    }
    const Msg88AlmDataExtT almExt{{0xFF, 0x00, 32}};
    const Msg88Sf5P25ExtT sf5Ext{31};
    const Msg88Sf4P25ExtT sf4Ext{0xFF, 0xFF, 1};
    const Msg88IonoUTCExtT ionoExt{0, 0xFF, 2};

    EXPECT_EQ(encoder.set88Alm(32, &alm, &almExt), 0x1234);
    decodeLast();
    EXPECT_EQ(encoder.set88Alm(1, &alm, nullptr), 0x1234);
    decodeLast();
    EXPECT_EQ(encoder.set88Sf5(&sf5, &sf5Ext), 0x1234);
    decodeLast();
    EXPECT_EQ(encoder.set88Sf4(&sf4, &sf4Ext), 0x1234);
    decodeLast();
    EXPECT_EQ(encoder.set88Iono(&iono, &utc, &ionoExt), 0x1234);
    decodeLast();
    // Without a body the extension is dropped too, and the decoder sees the header alone.
    EXPECT_EQ(encoder.set88Sf4(nullptr, &sf4Ext), 0x1234);
    decodeLast();

    ASSERT_EQ(recorder.m88Alm.size(), 2u);
    EXPECT_EQ(recorder.m88Alm[0].header.uiPrn, 32);
    ASSERT_TRUE(recorder.m88Alm[0].body && recorder.m88Alm[0].ext);
    EXPECT_EQ(0, std::memcmp(recorder.m88Alm[0].body->auiWords, alm.auiWords, 24));
    EXPECT_EQ(0, std::memcmp(recorder.m88Alm[0].ext->auiData, almExt.auiData, 3));
    EXPECT_FALSE(recorder.m88Alm[1].ext.has_value());
    ASSERT_EQ(recorder.m88Sf5.size(), 1u);
    ASSERT_TRUE(recorder.m88Sf5[0].body && recorder.m88Sf5[0].ext);
    EXPECT_EQ(0, std::memcmp(recorder.m88Sf5[0].body->auiWords, sf5.auiWords, 24));
    EXPECT_EQ(recorder.m88Sf5[0].ext->uiTxPrn, 31);
    ASSERT_EQ(recorder.m88Sf4.size(), 2u);
    ASSERT_TRUE(recorder.m88Sf4[0].body && recorder.m88Sf4[0].ext);
    EXPECT_EQ(0, std::memcmp(recorder.m88Sf4[0].body->auiWords, sf4.auiWords, 24));
    EXPECT_EQ(recorder.m88Sf4[0].ext->uiAlmTime, 0xFF);
    EXPECT_EQ(recorder.m88Sf4[0].ext->uiTxPrn, 1);
    EXPECT_FALSE(recorder.m88Sf4[1].body || recorder.m88Sf4[1].ext);
    ASSERT_EQ(recorder.m88Iono.size(), 1u);
    ASSERT_TRUE(recorder.m88Iono[0].iono && recorder.m88Iono[0].utc && recorder.m88Iono[0].ext);
    EXPECT_EQ(0, std::memcmp(recorder.m88Iono[0].iono->auiData, iono.auiData, 9));
    EXPECT_EQ(0, std::memcmp(recorder.m88Iono[0].utc->auiData, utc.auiData, 15));
    EXPECT_EQ(recorder.m88Iono[0].ext->uiAlmTime, 0xFF);
    EXPECT_EQ(recorder.m88Iono[0].ext->uiTxPrn, 2);
    EXPECT_EQ(recorder.total, 6u);
    EXPECT_EQ(decoder.getRejectedMessages(), 0u);
}

namespace {

class RxReaderC : public RxHiReaderC {
public:
    using RxHiReaderC::provide13;
    using RxHiReaderC::provideCC;
    using RxHiReaderC::provideFF;
};

class RxRecorderC : public RxHiConsumerC {
public:
    // One log for all kinds records the order across them. Kinds not overridden fall to the empty
    // defaults.
    void procFF(const MsgFFT& m) override
    {
        log.push_back("FF " + std::to_string(m.uiMsgId) + "," + std::to_string(m.uiCode));
    }
    void proc13(const unsigned char* d, unsigned short n) override { log.push_back("13 " + std::string(d, d + n)); }
    void procCC(const MsgCCHdrT& h, const unsigned char* d, unsigned short n) override
    {
        log.push_back("CC " + std::to_string(h.unApplId) + " " + std::string(d, d + n));
    }
    std::vector<std::string> log;
};

} // namespace

TEST(QX2RxHiReader, DeliversToEveryConsumerInOrder)
{
    RxReaderC reader;
    RxRecorderC first, second;
    reader.attach(&first);
    reader.attach(&second);
    reader.attach(&first); // again: still called once
    const unsigned char text[] = {'a', 'b'};
    reader.provideFF(MsgFFT{0x82, 1});
    reader.provide13(text, 2);
    // Length 1 passes only the a; 0x1234 is logged in decimal as 4660.
    reader.provideCC(MsgCCHdrT{0x1234}, text, 1);
    reader.detach(&second);
    reader.provideFF(MsgFFT{1, 0});
    // Both consumers are destroyed before reader, being declared after it, so they leave first.
    reader.detach(&first);
    EXPECT_EQ(first.log, (std::vector<std::string>{"FF 130,1", "13 ab", "CC 4660 a", "FF 1,0"}));
    EXPECT_EQ(second.log, (std::vector<std::string>{"FF 130,1", "13 ab", "CC 4660 a"}));
}
