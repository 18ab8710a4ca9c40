/*
 * Checks the byte-stream classes from single bits up to whole frames: read limits, framing in the
 * decoder, byte order, 38-bit integers, bit fields, the answer semaphore and the port's writer.
 * Most cases feed fixed input and compare against values worked out by hand, while the bit fields
 * are also compared with a layout built one bit at a time. One case runs a second thread, which
 * delivers bytes while the main thread asks for resets.
 */
#include "Bss/Bss_Bio/BSS_BIO_BitCollector.h"
#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Bio/BSS_BIO_Decoder.h"
#include "Bss/Bss_Bio/BSS_BIO_InBetweenPortBase.h"
#include "Bss/Bss_Bio/BSS_BIO_XferProc.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace BSS::BIO;

namespace {

// Records every frame offered and uses as many bytes as it is told to.
class RecordingDecoderC : public DecoderC {
public:
    RecordingDecoderC(unsigned short capacity, const ReadLimitsC& limits, bool useAll)
        : DecoderC(capacity, limits), m_useAll(useAll)
    {
    }
    // The return value is the number of bytes used; 0 tells the decoder that the frame was of no
    // use and its bytes are still wanted.
    unsigned short decode(const unsigned char* frame, unsigned short length) override
    {
        m_frames.emplace_back(reinterpret_cast<const char*>(frame), length);
        return m_useAll ? length : 0;
    }
    std::vector<std::string> m_frames;

private:
    bool m_useAll;
};

} // namespace

TEST(ReadLimitsC, CountsTriggersMergeAndOrder)
{
    ReadLimitsC limits;
    // A count of 0 is raised to 1, and counting down stops at 0: 10 less 4 leaves 6, and 6 less 9
    // gives 0 and not -3.
    limits.setNumBytes(0);
    EXPECT_EQ(limits.getNumBytes(), 1);
    limits.setNumBytes(10);
    EXPECT_EQ(limits.decNumBytes(4), 6);
    EXPECT_EQ(limits.decNumBytes(9), 0);

    // A count of -1 means no count limit. Both comparisons hold at once here, so operator< is no
    // ordering to sort by.
    ReadLimitsC a(-1, 0x0A), b(100, 0x0D);
    EXPECT_TRUE(b < a);  // a count against none
    EXPECT_TRUE(a < b);  // a trigger the other lacks
    // Merging keeps the one real count, 100, and joins the two trigger sets.
    a.mergeLimits(b);
    EXPECT_EQ(a.getNumBytes(), 100);
    EXPECT_TRUE(a.isTrigger(0x0A) && a.isTrigger(0x0D));
    EXPECT_FALSE(a < a);
}

TEST(DecoderC, OffersFramesEndingAtTriggersAndKeepsTheRest)
{
    RecordingDecoderC decoder(64, ReadLimitsC(-1, 0x0A), true);
    const unsigned char input[] = {0x61, 0x62, 0x0A, 0x63, 0x64};
    // The trigger belongs to its frame. "cd" has no trigger yet, so it stays in the decoder until
    // the single 0x0A of the next call completes it.
    decoder.procReadData(input, sizeof input);
    ASSERT_EQ(decoder.m_frames.size(), 1u);
    EXPECT_EQ(decoder.m_frames[0], "ab\n");
    const unsigned char rest[] = {0x0A};
    decoder.procReadData(rest, 1);
    ASSERT_EQ(decoder.m_frames.size(), 2u);
    EXPECT_EQ(decoder.m_frames[1], "cd\n");
}

TEST(DecoderC, FullBufferThatCannotBeUsedIsDiscardedAndCounted)
{
    // With no trigger set, a frame is offered when the 4 bytes are full. Since decode uses none of
    // them, "abcd" and then "efgh" are thrown away, which makes two discards; "ij" does not fill
    // the buffer and is not offered.
    RecordingDecoderC decoder(4, ReadLimitsC(), false);
    const std::string input = "abcdefghij";
    decoder.procReadData(reinterpret_cast<const unsigned char*>(input.data()), 10);
    EXPECT_EQ(decoder.m_frames, (std::vector<std::string>{"abcd", "efgh"}));
    EXPECT_EQ(decoder.getDiscardedFrames(), 2u);
}

// The owner of a decoder resets it on its own thread while the reader's
// thread delivers bytes to it: what the decoder held before is dropped when
// the next bytes come, and each frame is whole or a tail of one.
TEST(DecoderC, AResetRequestedBesideTheDeliveriesDropsWhatWasHeldBeforeTheNextBytes)
{
    const auto feed = [](RecordingDecoderC& decoder, const char* text) {
        const auto length = static_cast<unsigned short>(std::strlen(text));
        decoder.procReadData(reinterpret_cast<const unsigned char*>(text), length);
    };
    RecordingDecoderC decoder(64, ReadLimitsC(-1, 0x0A), true);
    feed(decoder, "ab");
    // The request comes between two deliveries, so "ab" must be gone from the frame that the
    // newline ends.
    decoder.requestReset();
    feed(decoder, "cd\n");
    EXPECT_EQ(decoder.m_frames, (std::vector<std::string>{"cd\n"}));

    RecordingDecoderC delivered(64, ReadLimitsC(-1, 0x0A), true);
    constexpr int ROUNDS = 2000;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        // Bytes go in one at a time so that a reset can fall between any two of them. The newline
        // always ends a frame, even an otherwise empty one, so the number of frames equals the
        // number of rounds whatever the resets drop.
        for (int round = 0; round < ROUNDS; ++round) {
            feed(delivered, "x");
            feed(delivered, "y");
            feed(delivered, "\n");
        }
        done = true;
    });
    while (!done) {
        delivered.requestReset();
        std::this_thread::yield();
    }
    // m_frames is filled on the reader's thread without a lock, so it is read only after the join.
    reader.join();
    ASSERT_EQ(delivered.m_frames.size(), static_cast<std::size_t>(ROUNDS));
    for (const std::string& frame : delivered.m_frames) {
        // A reset drops everything held, so "x" cannot survive where "y" is lost, and "x\n" is not
        // among the allowed frames.
        EXPECT_TRUE(frame == "xy\n" || frame == "y\n" || frame == "\n") << frame;
    }
}

TEST(ByteOrder, ReadsAndWritesBothOrders)
{
    const unsigned char be[] = {0x12, 0x34};
    const unsigned char* cursor = be;
    // Each read moves the cursor past what it took, so it is set back before the same two bytes
    // are read in the other order.
    EXPECT_EQ(inBEUint16_t(cursor), 0x1234);
    cursor = be;
    EXPECT_EQ(inUint16_t(cursor), 0x3412);
    EXPECT_EQ(cursor, be + 2);

    unsigned char buffer[64];
    unsigned char* out = buffer;
    outUint8_t(out, 0xAB);
    outUint16_t(out, 0xBEEF);
    // Only the low three bytes are written: 0x12345678 loses its 0x12 and reads back as 0x345678.
    outUint24_t(out, 0x12345678);
    outUint32_t(out, 0xDEADBEEF);
    outBEUint16_t(out, 0xCAFE);
    outBEUint32_t(out, 0x01020304);
    outFloat(out, -1.5f);
    // The value needs 26 significant bits, more than a float holds, so it would not survive a
    // detour through one.
    outDouble(out, 6378137.125);
    EXPECT_EQ(out - buffer, 1 + 2 + 3 + 4 + 2 + 4 + 4 + 8);
    EXPECT_EQ(buffer[1], 0xEF); // little-endian low byte first
    EXPECT_EQ(buffer[10], 0xCA);

    const unsigned char* in = buffer + 1;
    EXPECT_EQ(inUint16_t(in), 0xBEEF);
    EXPECT_EQ(inUint24_t(in), 0x345678u);
    EXPECT_EQ(inUint32_t(in), 0xDEADBEEFu);
    EXPECT_EQ(inBEUint16_t(in), 0xCAFE);
    EXPECT_EQ(inBEUint32_t(in), 0x01020304u);
    EXPECT_EQ(inFloat(in), -1.5f);
    EXPECT_EQ(inDouble(in), 6378137.125);

    // The big-endian value starts after 1 + 2 + 3 + 4 + 2 = 12 bytes and fills 12 to 15. The
    // reverse read starts at its last byte and leaves the cursor one before its first, at 11.
    const unsigned char* last = buffer + 15; // last byte of the big-endian 0x01020304
    EXPECT_EQ(inRevBEUint32_t(last), 0x01020304u);
    EXPECT_EQ(last, buffer + 11);
    unsigned char reversed[4];
    const unsigned char* end = buffer + 15;
    inRevInvByteBufferN(reversed, end, 4);
    EXPECT_EQ(reversed[0], 0x04);
    EXPECT_EQ(reversed[3], 0x01);
}

TEST(ByteOrder, Int38RoundTripsAtItsExtremes)
{
    // The top byte carries bits 32 to 37, and 0x20 is the sign bit, so it stands for -2^37 on its
    // own. For -1 all 38 bits are set, giving 0x3F and 0xFFFFFFFF.
    EXPECT_EQ(int38TODouble(0x20, 0), -std::ldexp(1.0, 37));
    unsigned char top = 0;
    unsigned long bottom = 0;
    const double minusOne = -1.0;
    doubleTOInt38(&minusOne, &top, &bottom);
    EXPECT_EQ(top, 0x3F);
    EXPECT_EQ(bottom, 0xFFFFFFFFUL);

    // The range ends are 2^37 - 1 and -2^37. Plus and minus 2^32 leave the low word 0, with 1 and
    // 0x3F in the top byte, which tests the carry between the two parts.
    const double values[] = {0.0, 1.0, -1.0, std::ldexp(1.0, 37) - 1, -std::ldexp(1.0, 37), 4294967296.0,
                             -4294967296.0, 12345678901.0, -98765432109.0};
    for (double v : values) {
        doubleTOInt38(&v, &top, &bottom);
        EXPECT_LE(top, 0x3F);
        EXPECT_EQ(int38TODouble(top, bottom), v) << v;
    }
    // Fractions are cut towards zero; rounding down would give -8.
    const double fraction = -7.9;
    doubleTOInt38(&fraction, &top, &bottom);
    EXPECT_EQ(int38TODouble(top, bottom), -7.0);
}

TEST(BitFields, RoundTripAtTheExtremesAndOverflow)
{
    unsigned char buffer[12];
    // Starting at bit 3 puts the fields across byte borders: the 32-bit one covers bits 23 to 54
    // and so touches five bytes.
    BitCollectorC collector(buffer, sizeof buffer, 3);
    EXPECT_TRUE(collector.pushBitsUl(0xABCDE, 20));
    EXPECT_TRUE(collector.pushBitsUl(0xFFFFFFFFUL, 32));
    EXPECT_TRUE(collector.pushBitsUi(0, 8));
    EXPECT_TRUE(collector.pushBitsUn(0x8001, 16));
    EXPECT_TRUE(collector.pushBitsUi(1, 1));
    EXPECT_TRUE(collector.pushBitsUl(0, 0));
    // The fields end at bit 80, which leaves 16 of the 96 bits. The push of width 0 succeeds and
    // takes no room.
    EXPECT_EQ(collector.getRemainingBits(), 96u - 3 - 20 - 32 - 8 - 16 - 1);

    BitExtractorC extractor(buffer, sizeof buffer, 3);
    EXPECT_EQ(extractor.popBitsUl(20), 0xABCDEUL);
    EXPECT_EQ(extractor.popBitsUl(32), 0xFFFFFFFFUL);
    EXPECT_EQ(extractor.popBitsUi(8), 0);
    EXPECT_EQ(extractor.popBitsUn(16), 0x8001);
    EXPECT_EQ(extractor.popBitsUi(1), 1);
    // A result of 0 can also be a real field, so only the unchanged count of 16 remaining bits
    // shows that the read was refused.
    EXPECT_EQ(extractor.popBitsUl(32), 0UL); // fewer left: 0, nothing consumed
    EXPECT_EQ(extractor.getRemainingBits(), 16u);

    unsigned char small[1];
    // Three bits from bit 5 fill the byte exactly. The next push must fail as a whole, with its 4
    // bits counted and the stored byte untouched.
    BitCollectorC full(small, 1, 5);
    EXPECT_TRUE(full.pushBitsUi(0x5, 3));
    const unsigned char before = small[0];
    EXPECT_FALSE(full.pushBitsUi(0xF, 4));
    EXPECT_EQ(full.getOverflowBits(), 4u);
    EXPECT_EQ(small[0], before);

    unsigned char copy[4];
    BitCollectorC target(copy, sizeof copy, 0);
    BitExtractorC source(buffer, sizeof buffer, 3);
    // The field moves from bit offset 3 to offset 0, so it has to be shifted and cannot be copied
    // bytewise.
    EXPECT_TRUE(source.popBits(&target, 20));
    BitExtractorC check(copy, sizeof copy, 0);
    EXPECT_EQ(check.popBitsUl(20), 0xABCDEUL);
}

// Fields of every width at every bit offset, against a writer and reader
// that go one bit at a time: the layout is most significant bit first.
TEST(BitFields, AnyWidthAtAnyOffsetMatchesBitByBitLayout)
{
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(1316);
    for (int round = 0; round < 2000; ++round) {
        unsigned char buffer[64];
        const auto start = static_cast<unsigned short>(random() % 8);
        BitCollectorC collector(buffer, sizeof buffer, start);
        // The buffer itself is left uninitialised but is compared in full with these zeros, so the
        // collector has to clear the bits before the start and after the last field.
        std::vector<unsigned char> expected(sizeof buffer, 0);
        std::vector<std::pair<uint32_t, unsigned short>> fields;
        uint32_t position = start;
        for (;;) {
            const auto width = static_cast<unsigned short>(random() % 33);
            const uint32_t value = static_cast<uint32_t>(random());
            if (position + width > 8 * sizeof buffer) {
                break;
            }
            ASSERT_TRUE(collector.pushBitsUl(value, width));
            for (unsigned short i = width; i-- > 0; ++position) {
                if ((value >> i) & 1u) {
                    // Position 10, for example, is byte 1 with mask 0x80 >> 2 = 0x20.
                    expected[position >> 3] = static_cast<unsigned char>(expected[position >> 3] | (0x80u >> (position & 7)));
                }
            }
            // Bits above the width are not stored, so they are masked off; width 5 keeps the low
            // 0x1F. Width 32 is a case of its own because shifting a 32-bit value by 32 is
            // undefined.
            fields.emplace_back(width == 32 ? value : value & ((1u << width) - 1u), width);
        }
        ASSERT_EQ(std::vector<unsigned char>(buffer, buffer + sizeof buffer), expected) << "round " << round;
        BitExtractorC extractor(buffer, sizeof buffer, start);
        for (const auto& [value, width] : fields) {
            ASSERT_EQ(extractor.popBitsUl(width), value) << "round " << round << ", width " << width;
        }
    }
}

TEST(XferProcBaseC, WaitTimesOutWithoutSignal)
{
    XferProcBaseC xfer;
    EXPECT_EQ(xfer.wait(100), CPI::RC_TIME_OUT);
    xfer.signal();
    xfer.signal(); // lost
    // A wait of 0 only polls. The first takes the one signal that was kept, and the second finds
    // nothing.
    EXPECT_EQ(xfer.wait(0), CPI::RC_OK);
    EXPECT_EQ(xfer.wait(0), CPI::RC_TIME_OUT);
}

TEST(InBetweenPortBaseC, WritesWithoutWriterAreDroppedAsSuccess)
{
    struct CountingWriterC : WriterC {
        long write(const unsigned char*, unsigned short length) override
        {
            bytes += length;
            // A failure code differs from the port's own RC_OK without a writer, so the test can
            // tell that the writer's result is passed through.
            return CPI::RC_NOTOK;
        }
        void discardWr() override {}
        unsigned long bytes = 0;
    } writer;
    InBetweenPortBaseC port;
    const unsigned char data[] = {1, 2, 3};
    EXPECT_EQ(port.write(data, 3), CPI::RC_OK);
    port.setWriter(&writer);
    EXPECT_EQ(port.write(data, 3), CPI::RC_NOTOK);
    // Three bytes and not six: the write made before the writer was set was not kept for later.
    EXPECT_EQ(writer.bytes, 3u);
}
