/*
 * Tests the decoder that turns complete QX2 frames into typed messages. Bodies are built byte by
 * byte with BodyC, framed and given to procQX2, and the recorder attached as consumer keeps what
 * arrives for comparison. Optional parts show up as empty optionals, and the rejected-message
 * counter separates malformed input from input that is merely ignored. The tests share no state,
 * since the fixture makes a new decoder and recorder for each of them.
 */
#include "Cio/Cio_Qx2/CIO_QX2_QX2HiDecoder.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_MessageRecorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace CIO::QX2;
using namespace CIO::QX2::TEST;

namespace {

class QX2HiDecoderTest : public testing::Test {
protected:
    void SetUp() override { decoder.attach(&recorder); }
    void TearDown() override { decoder.detach(&recorder); }
    // procQX2 takes the whole frame from its first sync byte, with no stream decoder in between.
    void decode(const BytesT& frame) { decoder.procQX2(frame.data()); }

    QX2HiDecoderC decoder;
    RecorderC recorder;
};

// The 0x0D header: H, R, flags, ms of week, week, epoch information.
BodyC header0D(unsigned h, unsigned r, unsigned flags)
{
    BodyC b;
    b.u8(h).u8(r).u8(flags).u32(345600000).u16(1316).u8(0x5A);
    // H is 13 when the header takes 10 body bytes, so H - 13 are extra. h is unsigned: a value
    // below 13 would wrap to a huge count, which is why the case with H = 12 is built by hand.
    b.fill(h - 13, 0xEE); // header bytes beyond the known ones
    return b;
}

// A full channel record without Doppler (19 bytes).
void trackingChannel(BodyC& b, uint32_t status, unsigned prn, float cn0, uint32_t whole, unsigned fraction,
                     int16_t phase)
{
    // The records built here carry status bit 0x80; the idle channel in the first test lacks it
    // and is only status and PRN, 5 bytes long.
    b.u32(status).u8(prn).f32(cn0).u8(0x34).u8(0x07).u32(whole).u16(fraction).u16(static_cast<uint16_t>(phase));
}

} // namespace

TEST_F(QX2HiDecoderTest, MeasurementsWithTrackingAndIdleChannel)
{
    // R is 23 although a record without Doppler has 19 bytes: R allows for the 4 Doppler bytes
    // even when the flag is clear, so nothing is skipped here.
    BodyC b = header0D(13, 23, 0x00);
    trackingChannel(b, 0x02000085, 7, 45.5f, 24807793, 0x5262, -1234); // channel 5, L1, phase valid
    b.u32(0x00000006).u8(33);                                          // idle SBAS channel
    decode(b.frame(0x0D));

    ASSERT_EQ(recorder.m0D.size(), 1u);
    const auto& m = recorder.m0D[0];
    EXPECT_EQ(m.header.uiHdrLength, 13);
    EXPECT_EQ(m.header.uiChanLength, 23);
    EXPECT_EQ(m.header.uiFlags, 0);
    EXPECT_EQ(m.header.ulMsOfWeek, 345600000u);
    EXPECT_EQ(m.header.unWeek, 1316);
    EXPECT_EQ(m.header.uiEpochInfo, 0x5A);
    ASSERT_EQ(m.channels.size(), 2u);
    const Msg0DChanT& t = m.channels[0];
    EXPECT_EQ(t.ulStatus, 0x02000085u);
    EXPECT_EQ(t.uiPrn, 7);
    EXPECT_EQ(t.fCn0, 45.5f);
    EXPECT_EQ(t.uiQuality, 0x34);
    EXPECT_EQ(t.uiValue, 0x07);
    EXPECT_EQ(t.ulRangeWhole, 24807793u);
    EXPECT_EQ(t.unRangeFraction, 0x5262);
    EXPECT_EQ(t.nPhaseOffset, -1234);
    // Doppler missing from the message is reported as this marker, also for the idle channel,
    // whose other unsent fields become 0.
    EXPECT_EQ(t.lDoppler, MSG0D_NO_DOPPLER);
    const Msg0DChanT& idle = m.channels[1];
    EXPECT_EQ(idle.ulStatus, 6u);
    EXPECT_EQ(idle.uiPrn, 33);
    EXPECT_EQ(idle.fCn0, 0.0f);
    EXPECT_EQ(idle.uiQuality | idle.uiValue | idle.ulRangeWhole | idle.unRangeFraction, 0u);
    EXPECT_EQ(idle.nPhaseOffset, 0);
    EXPECT_EQ(idle.lDoppler, MSG0D_NO_DOPPLER);
    EXPECT_EQ(decoder.getRejectedMessages(), 0u);
}

TEST_F(QX2HiDecoderTest, MeasurementRecordLengthsAndDoppler)
{
    // R = 27 without the Doppler flag: 4 trailing bytes skipped after each
    // full record; a longer header is skipped too.
    BodyC skip = header0D(15, 27, 0x00);
    trackingChannel(skip, 0x80, 1, 30.0f, 20000000, 1, 1);
    // R - 23 = 4 bytes to skip; without that the next record would start at AB AB AB AB and PRN 2
    // would not be found.
    skip.fill(4, 0xAB);
    trackingChannel(skip, 0x81, 2, 31.0f, 21000000, 2, 2);
    skip.fill(4, 0xAB);
    decode(skip.frame(0x0D));

    // R = 27 with the Doppler flag: Doppler read, nothing skipped after a
    // 23-byte record but the 4 extra bytes of R.
    BodyC dop = header0D(13, 27, 0x20);
    trackingChannel(dop, 0x80, 3, 40.0f, 22000000, 3, 3);
    // A negative Doppler goes out as its two's complement bits and has to come back with its sign.
    dop.u32(static_cast<uint32_t>(-2048000)).fill(4, 0xCD);
    trackingChannel(dop, 0x80, 4, 41.0f, 23000000, 4, 4);
    dop.u32(1024).fill(4, 0xCD);
    decode(dop.frame(0x0D));

    ASSERT_EQ(recorder.m0D.size(), 2u);
    ASSERT_EQ(recorder.m0D[0].channels.size(), 2u);
    EXPECT_EQ(recorder.m0D[0].channels[1].uiPrn, 2);
    EXPECT_EQ(recorder.m0D[0].channels[1].ulRangeWhole, 21000000u);
    EXPECT_EQ(recorder.m0D[0].channels[1].lDoppler, MSG0D_NO_DOPPLER);
    ASSERT_EQ(recorder.m0D[1].channels.size(), 2u);
    EXPECT_EQ(recorder.m0D[1].channels[0].lDoppler, -2048000);
    EXPECT_EQ(recorder.m0D[1].channels[1].uiPrn, 4);
    EXPECT_EQ(recorder.m0D[1].channels[1].lDoppler, 1024);
}

TEST_F(QX2HiDecoderTest, MeasurementChannelCountAtTheRecordsCapacity)
{
    auto withChannels = [](unsigned n) {
        BodyC b = header0D(13, 23, 0x20);
        for (unsigned i = 0; i < n; ++i) {
            trackingChannel(b, 0x80 | i, i + 1, 35.0f, 20000000 + i, i, static_cast<int16_t>(i));
            b.u32(i);
        }
        return b.frame(0x0D);
    };
    decode(withChannels(MSG0D_MAX_CHANNELS));
    ASSERT_EQ(recorder.m0D.size(), 1u);
    ASSERT_EQ(recorder.m0D[0].channels.size(), MSG0D_MAX_CHANNELS);
    EXPECT_EQ(recorder.m0D[0].channels[23].uiPrn, 24);
    EXPECT_EQ(recorder.m0D[0].channels[23].lDoppler, 23);

    // One channel more than the record holds: rejected, never written past it.
    decode(withChannels(MSG0D_MAX_CHANNELS + 1));
    decode(withChannels(60));
    EXPECT_EQ(recorder.m0D.size(), 1u);
    EXPECT_EQ(decoder.getRejectedMessages(), 2u);
}

TEST_F(QX2HiDecoderTest, EmptyMeasurementHasNullChannels)
{
    // H and R are valid and no channel follows: the message is still delivered, with a null
    // channel pointer, so a consumer must not read channels unconditionally.
    decode(header0D(13, 23, 0).frame(0x0D));
    ASSERT_EQ(recorder.m0D.size(), 1u);
    EXPECT_TRUE(recorder.m0D[0].nullChannels);
}

// Each case: a frame that must be dropped and counted.
TEST_F(QX2HiDecoderTest, MalformedMessagesAreRejectedAndCounted)
{
    struct Case {
        const char* what;
        BytesT frame;
    };
    // Framing the cut body again gives it a matching length and checksum, so the decoder sees a
    // well-formed frame with too little in it. bodyBytes must not exceed the body of the given
    // frame.
    auto cut = [](BytesT frame, unsigned bodyBytes) { // keep only so many body bytes, re-framed
        BytesT body(frame.begin() + 5, frame.begin() + 5 + bodyBytes);
        BodyC b;
        for (unsigned char c : body) {
            b.u8(c);
        }
        return b.frame(frame[4]);
    };
    BodyC full0D = header0D(13, 23, 0x20);
    trackingChannel(full0D, 0x80, 5, 35.0f, 1, 2, 3);
    full0D.u32(77);
    BodyC h12 = header0D(13, 23, 0);
    BodyC m14;
    m14.u8(1).u8(0x10).u8(0x20).u8(9).fill(64, 0xFF);
    BodyC m20;
    // 7 header bytes and two entries of 10; the case keeps 16, one byte short of even the first
    // entry.
    m20.u32(1).u16(2).u8(2).u8(1).u8(2).f32(1).f32(2).u8(3).u8(4).f32(3).f32(4);
    BodyC m20Over;
    // All 330 entry bytes are there, so only the limit of 32 can cause the rejection.
    m20Over.u32(1).u16(2).u8(33).fill(33 * 10, 0);
    BodyC m13Over;
    // Likewise complete, 11 components of 2 bytes, so that the limit of ten is what is tested.
    m13Over.u8(11).fill(22, 2);
    BodyC m13Short;
    m13Short.u8(1).u8(1).u8(0).fill(55, 0); // ME2 one byte short
    BodyC m85;
    m85.u8(3).fill(8, 1).u8(0).f64(1).f64(2).f64(3);
    BodyC m88;
    // 3 header, 126 body and 3 extension bytes. Kept to 129 the body is complete and only the
    // announced extension is missing, which still rejects the whole message.
    m88.u8(0x82).u8(5).u8(1).fill(126, 0).fill(3, 9);

    // Several rows miss the shortest valid body by one byte: message 08 has 14 of 15 bytes after
    // its flag, 15 and 21 have 29 of 30 data bytes, F0 has 15 of 16. The row with R = 22 has no
    // channels at all, so the header alone is refused.
    std::vector<Case> cases = {
        {"0D header cut", cut(full0D.frame(0x0D), 9)},
        {"0D channel cut", cut(full0D.frame(0x0D), static_cast<unsigned>(full0D.bytes().size()) - 1)},
        {"0D H below 13", BodyC().u8(12).u8(23).u8(0).u32(0).u16(0).u8(0).frame(0x0D)},
        {"0D R below 23", header0D(13, 22, 0).frame(0x0D)},
        {"08 body cut", BodyC().u8(1).fill(14, 0).frame(0x08)},
        {"13 count above ten", m13Over.frame(0x13)},
        {"13 count beyond payload", BodyC().u8(3).u8(2).u8(0).frame(0x13)},
        {"13 ME2 cut", m13Short.frame(0x13)},
        {"14 cut", cut(m14.frame(0x14), 67)},
        {"15 cut", BodyC().u32(1).u16(2).u8(3).fill(29, 0).frame(0x15)},
        {"16 cut", BodyC().u32(1).u16(2).frame(0x16)},
        {"20 count above 32", m20Over.frame(0x20)},
        {"20 count beyond payload", cut(m20.frame(0x20), 16)},
        {"21 cut", BodyC().u32(1).u16(2).u8(0).fill(29, 0).frame(0x21)},
        {"85 position cut", cut(m85.frame(0x85), 30)},
        {"88 ephemeris cut", cut(m88.frame(0x88), 100)},
        {"88 extension cut", cut(m88.frame(0x88), 129)},
        {"8D intervals cut", BodyC().u8(2).u32(1).u16(0).frame(0x8D)},
        {"A1 cut", BodyC().u8(0x20).frame(0xA1)},
        {"FF cut", BodyC().u8(0x82).frame(0xFF)},
        {"B0 without data", BodyC().u8(1).frame(0xB0)},
        {"CB without data", BodyC().u8(1).u8(2).frame(0xCB)},
        {"F0 body cut", BodyC().u8(1).fill(15, 0).frame(0xF0)},
        {"FA A0 cut", BodyC().u8(0xA0).u32(1).u8(0).frame(0xFA)},
    };
    unsigned long expected = 0;
    for (const Case& c : cases) {
        decode(c.frame);
        // The counter has to rise by exactly one per frame; what names the row if it does not.
        EXPECT_EQ(decoder.getRejectedMessages(), ++expected) << c.what;
        EXPECT_EQ(recorder.total, 0u) << c.what;
    }
    // The uncut messages pass.
    decode(full0D.frame(0x0D));
    decode(m14.frame(0x14));
    decode(m20.frame(0x20));
    decode(m85.frame(0x85));
    decode(m88.frame(0x88));
    EXPECT_EQ(recorder.total, 5u);
    EXPECT_EQ(decoder.getRejectedMessages(), expected);
}

TEST_F(QX2HiDecoderTest, NavigationDataKindsAndExtensions)
{
    BodyC eph;
    // Bit 0x80 announces the extension and 0x02 the ephemeris; the third byte, 1, says that the
    // body follows.
    eph.u8(0x82).u8(12).u8(1);
    for (unsigned i = 0; i < 9; ++i) {
        eph.u16(0xFFF0 + i);
    }
    eph.f32(-1.5f).f64(1e-9).f32(3.25f);
    for (unsigned i = 0; i < 5; ++i) {
        // The largest finite doubles, made distinct by the divisor, show up a wrong byte order or
        // a shifted field.
        eph.f64(-std::numeric_limits<double>::max() / (i + 1));
    }
    for (unsigned i = 0; i < 8; ++i) {
        eph.f32(static_cast<float>(i) * 0.5f);
    }
    // denorm_min has a single low mantissa bit set, so it is lost if the value is rounded or
    // flushed on the way.
    eph.u32(0xFFFFFFFF).u32(7).f32(1.0f).f32(2.0f).f32(std::numeric_limits<float>::denorm_min());
    eph.u8(0x7F).u8(0x80).u8(0x1C);
    decode(eph.frame(0x88));

    BytesT noExt = eph.frame(0x88);
    // Changing the byte spoils the checksum, so the body is framed again below. The three
    // extension bytes stay at the end and have to be ignored, not refused.
    noExt[5] = 0x02; // same bytes, extension bit clear
    BodyC reframed;
    for (size_t i = 5; i < noExt.size() - 2; ++i) {
        reframed.u8(noExt[i]);
    }
    decode(reframed.frame(0x88));
    // Present byte 0: the header alone is a complete message, in spite of the extension bit.
    decode(BodyC().u8(0x82).u8(12).u8(0).frame(0x88));

    ASSERT_EQ(recorder.m88Eph.size(), 3u);
    const auto& e = recorder.m88Eph[0];
    EXPECT_EQ(e.header.uiPrn, 12);
    EXPECT_EQ(e.header.uiPresent, 1);
    ASSERT_TRUE(e.body && e.ext);
    EXPECT_EQ(e.body->unValues[0], 0xFFF0);
    EXPECT_EQ(e.body->unValues[8], 0xFFF8);
    EXPECT_EQ(e.body->fValue1, -1.5f);
    EXPECT_EQ(e.body->dValue2, 1e-9);
    EXPECT_EQ(e.body->fValue3, 3.25f);
    EXPECT_EQ(e.body->dValues4[0], -std::numeric_limits<double>::max());
    EXPECT_EQ(e.body->dValues4[4], -std::numeric_limits<double>::max() / 5);
    EXPECT_EQ(e.body->fValues5[7], 3.5f);
    EXPECT_EQ(e.body->ulValues6[0], 0xFFFFFFFFu);
    EXPECT_EQ(e.body->ulValues6[1], 7u);
    EXPECT_EQ(e.body->fValues7[2], std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(e.ext->auiData[0], 0x7F);
    EXPECT_EQ(e.ext->auiData[2], 0x1C);
    EXPECT_TRUE(recorder.m88Eph[1].body.has_value());
    EXPECT_FALSE(recorder.m88Eph[1].ext.has_value());
    EXPECT_FALSE(recorder.m88Eph[2].body.has_value());
    EXPECT_FALSE(recorder.m88Eph[2].ext.has_value());
    EXPECT_TRUE(recorder.m88Alm.empty());
    EXPECT_EQ(decoder.getRejectedMessages(), 0u);
}

TEST_F(QX2HiDecoderTest, NavigationDataSeveralKindsReadTheSameBytes)
{
    // Almanac and subframe 4 from one frame, both from offset 6.
    BodyC b;
    // 0x11 is the almanac bit 0x01 with the subframe 4 bit 0x10. The almanac reads 09 as PRN, 02
    // as present byte and its words from 40; subframe 4 has no PRN, so it reads 09 as present byte
    // and its words from 02.
    b.u8(0x11).u8(0x09).u8(0x02).run(24, 0x40);
    decode(b.frame(0x88));
    ASSERT_EQ(recorder.m88Alm.size(), 1u);
    ASSERT_EQ(recorder.m88Sf4.size(), 1u);
    EXPECT_EQ(recorder.m88Alm[0].header.uiPrn, 9);
    ASSERT_TRUE(recorder.m88Alm[0].body.has_value());
    EXPECT_EQ(recorder.m88Alm[0].body->auiWords[0], 0x40);
    EXPECT_EQ(recorder.m88Alm[0].body->auiWords[23], 0x57);
    EXPECT_EQ(recorder.m88Sf4[0].header.uiPresent, 9);
    ASSERT_TRUE(recorder.m88Sf4[0].body.has_value());
    EXPECT_EQ(recorder.m88Sf4[0].body->auiWords[0], 0x02); // one byte earlier than the almanac's
    EXPECT_FALSE(recorder.m88Sf4[0].ext.has_value());
}

TEST_F(QX2HiDecoderTest, VersionComponents)
{
    BodyC b;
    // Count 3, then the components: type 2 bare, type 1 followed by its 56-byte ME2 block of 32
    // raw, 17 value and 7 tail bytes, and another type 1 with nothing after it.
    b.u8(3).u8(2).u8(0x11).u8(1).u8(0x22).run(32, 0x80);
    b.u8(1).u8(2).u16(0x0304).u16(0x0506).u8(7).u16(0x0809).u16(0x0A0B).u8(12).u8(13).u16(0x0E0F).u16(0x1011);
    b.run(7, 0x20);
    b.u8(1).u8(0x33); // a second type-1 component: a bare header
    decode(b.frame(0x13));
    decode(BodyC().u8(0).frame(0x13));
    decode(BodyC().u8(1).u8(4).u8(5).frame(0x13));

    ASSERT_EQ(recorder.m13.size(), 3u);
    const auto& m = recorder.m13[0];
    ASSERT_EQ(m.components.size(), 3u);
    EXPECT_EQ(m.components[0].uiType, 2);
    EXPECT_EQ(m.components[0].uiValue, 0x11);
    EXPECT_EQ(m.components[1].uiValue, 0x22);
    EXPECT_EQ(m.components[2].uiType, 1);
    EXPECT_EQ(m.components[2].uiValue, 0x33);
    ASSERT_TRUE(m.me2.has_value());
    EXPECT_EQ(m.me2->auiRaw[0], 0x80);
    EXPECT_EQ(m.me2->auiRaw[31], 0x9F);
    EXPECT_EQ(m.me2->uiValue1, 1);
    EXPECT_EQ(m.me2->unValue3, 0x0304);
    EXPECT_EQ(m.me2->unValue7, 0x0A0B);
    EXPECT_EQ(m.me2->uiValue9, 13);
    EXPECT_EQ(m.me2->unValue11, 0x1011);
    EXPECT_EQ(m.me2->auiTail[6], 0x26);
    EXPECT_TRUE(recorder.m13[1].components.empty());
    EXPECT_FALSE(recorder.m13[1].me2.has_value());
    EXPECT_FALSE(recorder.m13[2].me2.has_value());
    ASSERT_EQ(recorder.m13[2].components.size(), 1u);
    EXPECT_EQ(recorder.m13[2].components[0].uiType, 4);

    BodyC ten;
    // Ten is the largest accepted count; eleven is among the rejected messages.
    ten.u8(10).fill(20, 3);
    decode(ten.frame(0x13));
    ASSERT_EQ(recorder.m13.size(), 4u);
    EXPECT_EQ(recorder.m13[3].components.size(), 10u);
}

TEST_F(QX2HiDecoderTest, StatusAndTimeMessages)
{
    BodyC m14;
    m14.u8(1).u8(0x2A).u8(0x90).u8(17);
    for (unsigned prn = 1; prn <= 32; ++prn) {
        // PRN n goes to index n - 1: PRN 31 gives 93 at index 30. The marker for PRN 32 passes
        // through unchanged.
        m14.u16(prn == 32 ? MSG14_NO_EPHEMERIS : prn * 3);
    }
    decode(m14.frame(0x14));
    decode(BodyC().u32(0xFFFFFFFF).u16(0xFFFF).u8(0xFF).run(30, 1).frame(0x15));
    // 604799999 is the last millisecond of a week, 7 * 86400000 - 1.
    decode(BodyC().u32(604799999).u16(65535).u8(0).frame(0x16));
    decode(BodyC().u32(5).u16(6).u8(2).u8(1).u8(2).f32(-0.5f).f32(12.0f).u8(3).u8(4).f32(1e30f).f32(0.0f).frame(0x20));
    // With count 0 the message is delivered with no entries and a null entry pointer.
    decode(BodyC().u32(5).u16(6).u8(0).frame(0x20));
    // The first byte tells whether the 15-byte body follows; in the next frame it is 0 and the
    // header is all.
    decode(BodyC().u8(1).u8(0xFF).u32(0x80000000).u32(1).u16(2).u16(3).u16(0xFFFF).frame(0x08));
    decode(BodyC().u8(0).frame(0x08));
    decode(BodyC().u8(0x82).u8(0).frame(0xFF));
    decode(BodyC().u8(0x21).u8(1).frame(0xA1));

    ASSERT_EQ(recorder.m14.size(), 1u);
    EXPECT_EQ(recorder.m14[0].uiAlmFlag, 1);
    EXPECT_EQ(recorder.m14[0].uiAlmWeek, 0x2A);
    EXPECT_EQ(recorder.m14[0].uiAlmTime, 0x90);
    EXPECT_EQ(recorder.m14[0].uiPrn, 17);
    EXPECT_EQ(recorder.m14[0].unEphemeris[0], 3);
    EXPECT_EQ(recorder.m14[0].unEphemeris[30], 93);
    EXPECT_EQ(recorder.m14[0].unEphemeris[31], MSG14_NO_EPHEMERIS);
    ASSERT_EQ(recorder.m15.size(), 1u);
    EXPECT_EQ(recorder.m15[0].ulValue1, 0xFFFFFFFFu);
    EXPECT_EQ(recorder.m15[0].unValue2, 0xFFFF);
    EXPECT_EQ(recorder.m15[0].uiValue3, 0xFF);
    EXPECT_EQ(recorder.m15[0].auiData[29], 30);
    ASSERT_EQ(recorder.m16.size(), 1u);
    EXPECT_EQ(recorder.m16[0].ulValue1, 604799999u);
    EXPECT_EQ(recorder.m16[0].unValue2, 65535);
    ASSERT_EQ(recorder.m20.size(), 2u);
    ASSERT_EQ(recorder.m20[0].entries.size(), 2u);
    EXPECT_EQ(recorder.m20[0].header.ulValue1, 5u);
    EXPECT_EQ(recorder.m20[0].entries[0].fValue3, -0.5f);
    EXPECT_EQ(recorder.m20[0].entries[1].uiValue1, 3);
    EXPECT_EQ(recorder.m20[0].entries[1].fValue3, 1e30f);
    EXPECT_TRUE(recorder.nullEntries20); // the last one had none
    ASSERT_EQ(recorder.m08.size(), 2u);
    ASSERT_TRUE(recorder.m08[0].second.has_value());
    EXPECT_EQ(recorder.m08[0].second->uiValue1, 0xFF);
    EXPECT_EQ(recorder.m08[0].second->ulValue2, 0x80000000u);
    EXPECT_EQ(recorder.m08[0].second->unValue6, 0xFFFF);
    EXPECT_FALSE(recorder.m08[1].second.has_value());
    ASSERT_EQ(recorder.mFF.size(), 1u);
    EXPECT_EQ(recorder.mFF[0].uiMsgId, 0x82);
    ASSERT_EQ(recorder.mA1.size(), 1u);
    EXPECT_EQ(recorder.mA1[0].uiRequest, 0x21);
    EXPECT_EQ(recorder.mA1[0].uiCode, 1);
    EXPECT_EQ(decoder.getRejectedMessages(), 0u);
}

TEST_F(QX2HiDecoderTest, RawDataErrorStatusAndSubIds)
{
    // B0 has one header byte and CB two; the rest of the body is data, whose length follows from
    // the frame length alone.
    decode(BodyC().u8(9).u8(1).u8(2).u8(3).frame(0xB0));
    decode(BodyC().u8(2).u8(0).u8(0xAA).frame(0xCB));
    // 1 is followed by four 32-bit values, while 2 stands alone and is complete.
    decode(BodyC().u8(1).u32(1).u32(2).u32(3).u32(0xFFFFFFFF).frame(0xF0));
    decode(BodyC().u8(2).frame(0xF0));
    decode(BodyC().u8(0xA0).u32(123456).u16(789).frame(0xFA));
    decode(BodyC().u8(0xA1).u32(123456).u16(789).frame(0xFA));

    ASSERT_EQ(recorder.mB0.size(), 1u);
    EXPECT_EQ(recorder.mB0[0].header[0], 9);
    EXPECT_EQ(recorder.mB0[0].data, (BytesT{1, 2, 3}));
    ASSERT_EQ(recorder.mCB.size(), 1u);
    EXPECT_EQ(recorder.mCB[0].header[0], 2);
    EXPECT_EQ(recorder.mCB[0].data, (BytesT{0xAA}));
    ASSERT_EQ(recorder.mF0.size(), 2u);
    ASSERT_TRUE(recorder.mF0[0].second.has_value());
    EXPECT_EQ(recorder.mF0[0].second->ulValue[3], 0xFFFFFFFFu);
    EXPECT_EQ(recorder.mF0[1].first.uiValue, 2);
    EXPECT_FALSE(recorder.mF0[1].second.has_value());
    ASSERT_EQ(recorder.mFA.size(), 1u); // other sub-ids are ignored, not counted
    EXPECT_EQ(recorder.mFA[0].uiSubId, 0xA0);
    EXPECT_EQ(recorder.mFA[0].ulValue1, 123456u);
    EXPECT_EQ(recorder.mFA[0].unValue2, 789);
    EXPECT_EQ(decoder.getRejectedMessages(), 0u);
}

TEST_F(QX2HiDecoderTest, UnknownIdsAnd21ReachNoConsumer)
{
    // A complete 0x21 message is neither delivered nor counted, although a short one is counted as
    // rejected.
    decode(BodyC().u32(1).u16(2).u8(0).fill(29, 5).u8(0).frame(0x21));
    // An id the decoder does not know is ignored without touching the counter.
    decode(BodyC().fill(10, 1).frame(0x42));
    decode(BodyC().frame(0x16)); // empty body of a known id: cut short
    EXPECT_EQ(recorder.total, 0u);
    EXPECT_EQ(decoder.getRejectedMessages(), 1u);
}
