/*
 * Tests the QX2 framing helpers and the stream decoder against frames written by hand. The fixture
 * feeds bytes to a decoder that counts checksum errors, and a collector attached to it copies the
 * delivered frames, so a test compares whole frame lists and with them content, number and order.
 * Cases cover frame building, garbage between frames, split reads, false frame starts, bad lengths
 * and consumers that leave during delivery.
 */
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Consumer.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Decoder.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

using namespace CIO::QX2;
using BytesT = std::vector<unsigned char>;

namespace {

// Frame of message 0x16 without sub-id and with an empty body, built by hand:
// sum 0x05 + 0x00 + 0x16 = 0x1B, checksum 0xFFE5.
const BytesT c_empty16 = {0x9C, 0xAE, 0x05, 0x00, 0x16, 0xE5, 0xFF};
// Message 0x0D, sub-id 2, body 01 02 03: L = 9, sum 09+00+0D+02+01+02+03 = 0x1E, checksum 0xFFE2.
const BytesT c_sub0D = {0x9C, 0xAE, 0x09, 0x00, 0x0D, 0x02, 0x01, 0x02, 0x03, 0xE2, 0xFF};

class CollectorC : public QX2ConsumerC {
public:
    void procQX2(const unsigned char* frame) override
    {
        // L stands low byte first and counts itself, the id, the body and the checksum but not the
        // two sync bytes, hence + 2: 05 00 gives a frame of 7 bytes.
        const unsigned length = (frame[2] | (frame[3] << 8)) + 2u;
        frames.emplace_back(frame, frame + length);
        if (leaveAfterFirst && reader) {
            reader->detachWhileInCallback(this);
        }
    }
    std::vector<BytesT> frames;
    bool leaveAfterFirst = false;
    QX2ReaderC* reader = nullptr;
};

class CountingDecoderC : public QX2DecoderC {
public:
    void onChecksumError(const unsigned char*) override { ++errors; }
    int errors = 0;
};

class QX2DecoderTest : public testing::Test {
protected:
    void SetUp() override { decoder.attach(&collector); }
    // collector is declared after decoder and so destroyed before it; detaching here keeps the
    // decoder's list from pointing at a dead consumer.
    void TearDown() override { decoder.detach(&collector); }
    void feed(const BytesT& bytes) { decoder.procReadData(bytes.data(), static_cast<unsigned short>(bytes.size())); }
    static BytesT join(std::initializer_list<BytesT> parts)
    {
        BytesT all;
        for (const auto& p : parts) {
            all.insert(all.end(), p.begin(), p.end());
        }
        return all;
    }
    CountingDecoderC decoder;
    CollectorC collector;
};

} // namespace

TEST(QX2Frame, GoldenFramesCheckAndWrap)
{
    EXPECT_TRUE(isCorrectQX2(c_empty16.data()));
    EXPECT_TRUE(isCorrectQX2(c_sub0D.data()));
    EXPECT_EQ(calcQX2Checksum(c_empty16.data()), 0xFFE5);
    EXPECT_EQ(storedQX2Length(c_empty16.data()), 5);
    EXPECT_EQ(storedQX2Length(c_sub0D.data()), 9);
    const unsigned char longHead[4] = {0x9C, 0xAE, 0x02, 0x01}; // low byte first
    EXPECT_EQ(storedQX2Length(longHead), 0x0102);

    unsigned char buffer[32] = {};
    EXPECT_EQ(wrapQX2Msg(0x16, -1, 0, sizeof buffer, buffer), 7);
    EXPECT_EQ(BytesT(buffer, buffer + 7), c_empty16);

    unsigned char withSub[32] = {};
    // The body has to be in place before wrapping: it starts at offset 6 with a sub-id and at
    // offset 5 without one (-1).
    withSub[6] = 1;
    withSub[7] = 2;
    withSub[8] = 3;
    EXPECT_EQ(wrapQX2Msg(0x0D, 2, 3, sizeof withSub, withSub), 11);
    EXPECT_EQ(BytesT(withSub, withSub + 11), c_sub0D);

    unsigned char body[16] = {};
    EXPECT_EQ(wrapQX2Msg(0x20, -1, 7, sizeof body, body), 14);
    EXPECT_EQ(wrapQX2Msg(0x20, 5, 7, sizeof body, body), 15);
    EXPECT_EQ(body[5], 5);
    // Two sync, two length, one id, one sub-id, seven body and two checksum bytes make 15, one
    // more than fits.
    unsigned char tiny[14] = {};
    EXPECT_EQ(wrapQX2Msg(0x20, 5, 7, sizeof tiny, tiny), 0);
    EXPECT_EQ(tiny[0], 0); // nothing written
}

TEST(QX2Frame, RateAndPortCodes)
{
    EXPECT_EQ(encodeOutputRate(1000), 4);
    EXPECT_EQ(encodeOutputRate(50), 150);
    EXPECT_EQ(encodeOutputRate(3600000), 26);
    EXPECT_EQ(encodeOutputRate(250), 0);
    EXPECT_EQ(encodeSerialPortConfig(9600, 3, 0, 1), 0xB6);
    EXPECT_EQ(encodeSerialPortConfig(230400, 0, 0, 0), 11);
    EXPECT_EQ(encodeSerialPortConfig(14400, 3, 0, 1), 0);
}

TEST(QX2Frame, SynchronizeOnAFile)
{
    // 9C 00 is a false start, and in 9C 9C AE the second 9C has to be tried as a new start rather
    // than dropped.
    BytesT content = {0x01, 0x9C, 0x00, 0x9C, 0x9C, 0xAE, 0x05, 0x00};
    std::FILE* file = ::fmemopen(content.data(), content.size(), "r");
    ASSERT_NE(file, nullptr);
    unsigned char sync[2] = {};
    EXPECT_EQ(SynchronizeToQX2Msg(file, sync), CPI::RC_OK);
    EXPECT_EQ(sync[0], 0x9C);
    EXPECT_EQ(sync[1], 0xAE);
    EXPECT_EQ(std::fgetc(file), 0x05); // positioned on L
    EXPECT_EQ(SynchronizeToQX2Msg(file, nullptr), CPI::RC_NOTOK);
    std::fclose(file);
}

TEST_F(QX2DecoderTest, GarbageIsSkippedAndFramesComeInOrder)
{
    feed(join({{0x00, 0x9C, 0x01, 0xAE, 0x55}, c_empty16, c_sub0D}));
    EXPECT_EQ(collector.frames, (std::vector<BytesT>{c_empty16, c_sub0D}));
}

TEST_F(QX2DecoderTest, FrameSplitOverReadsIsDeliveredOnce)
{
    const BytesT all = join({c_sub0D, c_empty16});
    // With one byte per read the decoder has to keep the partial frame from call to call.
    for (unsigned char byte : all) {
        feed({byte});
    }
    EXPECT_EQ(collector.frames, (std::vector<BytesT>{c_sub0D, c_empty16}));
}

TEST_F(QX2DecoderTest, CorruptedChecksumIsReportedAndAFrameInsideItIsStillFound)
{
    BytesT corrupt = c_sub0D;
    corrupt[9] ^= 0x01;
    EXPECT_FALSE(isCorrectQX2(corrupt.data()));
    // A long false frame start whose bytes hide a good frame.
    BytesT hiding = {0x9C, 0xAE, 0x0F, 0x00, 0x01};
    hiding.insert(hiding.end(), c_empty16.begin(), c_empty16.end());
    // L = 0x0F claims 17 bytes: 5 of the false head, 7 of the good frame and these 5. The false
    // frame is thus complete and fails on its checksum.
    hiding.insert(hiding.end(), {0x00, 0x00, 0x00, 0x00, 0x00});
    feed(join({corrupt, hiding}));
    EXPECT_EQ(decoder.errors, 2);
    EXPECT_EQ(collector.frames, (std::vector<BytesT>{c_empty16}));
}

TEST_F(QX2DecoderTest, ImpossibleLengthsAreSkipped)
{
    // Waiting for L = 0x0FFF would take 4097 bytes, so the good frame arrives in this read only if
    // such lengths are refused at once.
    feed(join({{0x9C, 0xAE, 0xFF, 0x0F, 0x9C, 0xAE, 0xFF, 0xFF}, c_empty16}));
    EXPECT_EQ(collector.frames, (std::vector<BytesT>{c_empty16}));
}

TEST_F(QX2DecoderTest, ResynchronisesInRandomGarbageAndRandomChunks)
{
    // The fixed seed makes each run use the same stream and the same chunks.
    std::mt19937 rng(42);
    BytesT stream;
    std::vector<BytesT> sent;
    for (int i = 0; i < 200; ++i) {
        for (unsigned g = rng() % 20; g > 0; --g) {
            stream.push_back(static_cast<unsigned char>(rng() % 0x9C)); // never a sync byte
        }
        unsigned char frame[64] = {};
        const auto bodyLength = static_cast<unsigned short>(rng() % 40);
        for (unsigned short k = 0; k < bodyLength; ++k) {
            frame[5 + k] = static_cast<unsigned char>(rng());
        }
        const uint16_t length = wrapQX2Msg(static_cast<unsigned char>(i), -1, bodyLength, sizeof frame, frame);
        sent.emplace_back(frame, frame + length);
        stream.insert(stream.end(), frame, frame + length);
    }
    for (size_t pos = 0; pos < stream.size();) {
        // Chunks of 1 to 50 bytes against frames of 7 to 46 both split frames and join several in
        // one read.
        const size_t chunk = std::min<size_t>(1 + rng() % 50, stream.size() - pos);
        decoder.procReadData(stream.data() + pos, static_cast<unsigned short>(chunk));
        pos += chunk;
    }
    EXPECT_EQ(collector.frames, sent);
}

TEST_F(QX2DecoderTest, ConsumersLeaveInsideTheCallbackAndCountOnce)
{
    CollectorC leaving;
    leaving.leaveAfterFirst = true;
    leaving.reader = &decoder;
    decoder.attach(&leaving);
    decoder.attach(&collector); // again: no second delivery
    // Both frames come in one read, so leaving drops out while the second is still to be delivered
    // and must not see it.
    feed(join({c_empty16, c_sub0D}));
    EXPECT_EQ(leaving.frames, (std::vector<BytesT>{c_empty16}));
    EXPECT_EQ(collector.frames, (std::vector<BytesT>{c_empty16, c_sub0D}));
}
