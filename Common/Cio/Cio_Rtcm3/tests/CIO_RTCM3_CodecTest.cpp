/*
 * Tests the RTCM 3 frame decoder, message decoder and encoder, alone and chained. Bytes are fed in
 * pieces to the frame decoder, whose frames go to the message decoder, whose records end in a
 * collector or in the encoder. Expected values come from hand-built frames, from recordings
 * compared with RTKLIB's results, and from round trips through the encoder. The helpers at the top
 * copy what they receive, so the checks can run after the feeding is done.
 */
#include "Cio/Cio_Com/tests/CIO_TestStream.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_Frame.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3Consumer.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3Decoder.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiDecoder.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiEncoder.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

using namespace CIO::RTCM3;
using CIO::TEST::BytesT;

namespace {

// Copies whole frames, because the pointer it is given is only known to be good during the call.
class CodecFrameCollectorC : public RTCM3ConsumerC {
public:
    void procRTCM3(const unsigned char* frame) override
    {
        // The payload length leaves out the three header bytes and the three checksum bytes, hence
        // the 6.
        frames.emplace_back(frame, frame + payloadLength(frame) + 6);
    }
    std::vector<BytesT> frames;
};

// Keeps what the decoder hands on.
class CodecMessageCollectorC : public RTCM3HiConsumerC {
public:
    void proc1004(const MsgHeader1T* h, const Msg1004EntryT* e, unsigned n) override
    {
        // Header and entries are pushed together, so headers1004[i] belongs to epochs1004[i].
        headers1004.push_back(*h);
        epochs1004.emplace_back(e, e + n);
    }
    void proc1001(const MsgHeader1T*, const Msg1001EntryT* e, unsigned n) override { obs1001.assign(e, e + n); }
    void proc1005(const Msg1005ContentT* c, const uint16_t* height) override
    {
        points.push_back(*c);
        // A missing height is stored as -1, which no 16-bit height can equal, so heights stays in
        // step with points.
        heights.push_back(height != nullptr ? static_cast<int>(*height) : -1);
    }
    void proc1007(const Msg1007ContentT* c, const char* d) override
    {
        ++count1007;
        descriptor = d;
        setupId = c->uiSetupId;
    }
    void proc1008(const Msg1008ContentT*, const char* d, const char* s) override
    {
        ++count1008;
        // This is the member proc1007 fills as well, so it shows the text of whichever message
        // came last.
        descriptor = d;
        serial = s;
    }
    void proc1013(const Msg1013HeaderT* h, const Msg1013EntryT* e, unsigned n) override
    {
        header1013 = *h;
        entries1013.assign(e, e + n);
    }
    void procUnknown() override { ++unknown; }

    std::vector<MsgHeader1T> headers1004;
    std::vector<std::vector<Msg1004EntryT>> epochs1004;
    std::vector<Msg1001EntryT> obs1001;
    std::vector<Msg1005ContentT> points;
    std::vector<int> heights;
    int count1007 = 0;
    int count1008 = 0;
    std::string descriptor;
    std::string serial;
    int setupId = -1;
    Msg1013HeaderT header1013{};
    std::vector<Msg1013EntryT> entries1013;
    int unknown = 0;
};

// Stores the bytes even when it answers with a failure, so a test can see what was offered to a
// port that refused it.
class CodecBufferWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        bytes.insert(bytes.end(), data, data + length);
        ++writes;
        return answer;
    }
    void discardWr() override {}
    BytesT bytes;
    int writes = 0;
    // The carriage return test relies on this default counting as CPI::RC_OK, since the encoder
    // ends a frame only after that answer.
    long answer = 0; // what every write answers
};

// Frame decoder, message decoder and collector chained as a port would drive them.
struct ChainT {
    // Attaches by address, so a chain has to stay where it was built.
    ChainT()
    {
        frames.attach(&messages);
        messages.attach(&collector);
    }
    // Both links are undone while all three members still exist; the members are then destroyed in
    // reverse order, the collector first.
    ~ChainT()
    {
        messages.detach(&collector);
        frames.detach(&messages);
    }
    RTCM3DecoderC frames;
    RTCM3HiDecoderC messages;
    CodecMessageCollectorC collector;
};

// Builds a valid frame around a payload. The bytes go to offset 3, and wrapRTCM3Msg fills in the
// three bytes before and the three after them. It returns the full frame length, so a payload of 5
// bytes must give 11.
BytesT frameOf(const BytesT& payload)
{
    BytesT frame(payload.size() + 6);
    std::copy(payload.begin(), payload.end(), frame.begin() + 3);
    EXPECT_EQ(wrapRTCM3Msg(0, static_cast<unsigned short>(payload.size()), static_cast<unsigned short>(frame.size()),
                           frame.data()),
              frame.size());
    return frame;
}

} // namespace

TEST(RTCM3Frame, EmptyPayloadGoldenFrameAndWrapping)
{
    // CRC-24Q of D3 00 00 is 0x47EA4B.
    const BytesT golden = {0xD3, 0x00, 0x00, 0x47, 0xEA, 0x4B};
    EXPECT_TRUE(isCorrectRTCM3(golden.data()));
    EXPECT_EQ(frameOf({}), golden);

    // Reserved bits set: still a frame, only the ten length bits count.
    BytesT reserved = {0xD3, 0xFC, 0x00, 0, 0, 0};
    // The checksum covers the header, so it is computed after the reserved bits are set, and is
    // stored with its high byte first.
    const uint32_t crc = calcRTCM3Crc24(reserved.data());
    reserved[3] = static_cast<unsigned char>(crc >> 16);
    reserved[4] = static_cast<unsigned char>(crc >> 8);
    reserved[5] = static_cast<unsigned char>(crc);
    EXPECT_TRUE(isCorrectRTCM3(reserved.data()));

    // One byte too short: 0 and untouched.
    BytesT small(9, 0xAA);
    // Four payload bytes need 4 + 6 = 10 bytes, one more than the buffer has. The 0xAA filling
    // would show any byte written before the refusal.
    EXPECT_EQ(wrapRTCM3Msg(0, 4, 9, small.data()), 0);
    EXPECT_EQ(small, BytesT(9, 0xAA));
}

TEST(RTCM3Frame, DecoderSkipsGarbageAndDamageAndWaitsForWholeFrames)
{
    RTCM3DecoderC decoder;
    CodecFrameCollectorC collector;
    decoder.attach(&collector);

    // 5 payload bytes make a frame of 11. The flipped bit below lies in the payload, so the header
    // still looks right and only the checksum can tell.
    BytesT good = frameOf({0x3E, 0xD0, 0x01, 0x02, 0x00});
    BytesT damaged = good;
    damaged[5] ^= 0x40;
    // A damaged frame with a good frame starting inside it.
    BytesT wrapper = {0xD3, 0x00, 0x10};
    // The header announces 16 bytes, so the false frame spans 22: the good frame and five zeros as
    // payload, then three zeros as checksum. The decoder has to resume its search just behind the
    // false preamble; skipping all 22 bytes would lose the good frame.
    wrapper.insert(wrapper.end(), good.begin(), good.end());
    wrapper.insert(wrapper.end(), 12, 0x00);

    BytesT stream = {'x', 'y'};
    stream.insert(stream.end(), damaged.begin(), damaged.end());
    stream.insert(stream.end(), wrapper.begin(), wrapper.end());
    stream.insert(stream.end(), good.begin(), good.end());
    CIO::TEST::feedInChunks(decoder, stream, 1, 3);
    // One frame comes from inside the wrapper and one from the end of the stream; the damaged copy
    // must not appear.
    ASSERT_EQ(collector.frames.size(), 2u);
    EXPECT_EQ(collector.frames[0], good);
    EXPECT_EQ(collector.frames[1], good);

    // A preamble among the last three bytes stays buffered, asking for 6 minus what is held.
    decoder.reset();
    // The four bytes before the preamble are dropped and two are held, so 6 - 2 = 4 are asked for.
    CIO::TEST::feed(decoder, {0x11, 0x22, 0x33, 0x44, 0xD3, 0x03});
    EXPECT_EQ(decoder.getReadLimits()->getNumBytes(), 4);

    // The largest frame needs the whole buffer.
    decoder.reset();
    collector.frames.clear();
    // 1023 is the most that ten length bits can express, and gives a frame of 1023 + 6 = 1029
    // bytes. Holding back the last byte shows that nothing is delivered early.
    BytesT largest = frameOf(BytesT(1023, 0x5A));
    CIO::TEST::feed(decoder, BytesT(largest.begin(), largest.end() - 1));
    EXPECT_TRUE(collector.frames.empty());
    CIO::TEST::feed(decoder, BytesT(largest.end() - 1, largest.end()));
    ASSERT_EQ(collector.frames.size(), 1u);
    EXPECT_EQ(collector.frames[0].size(), 1029u);
    decoder.detach(&collector);
}

// Reference values from RTKLIB 2.4.3 b34 (Debian package rtklib):
//   convbin testglo.rtcm3 -r rtcm3 -tr 2012/10/12 23:07:00 -trace 2 ...   -> message counts
//     1004: 186, 1005: 19, 1012: 186, 1019: 19, 1020: 19
//   convbin testglo.rtcm3 -r rtcm3 -tr 2012/10/12 23:07:00 -v 2.11 -od -os -o glo3.obs
//     APPROX POSITION XYZ -3869297.5138 3436571.3345 3717369.3757
//   Its first GPS epoch (convbin mixes GPS into a GLONASS epoch one second later and drops it, so
//   the 1004 and 1005 frames were copied alone with the synchronous flag cleared and the CRC
//   redone, then: convbin gps_only.rtcm3 -r rtcm3 -tr 2012/10/12 23:07:00 -v 2.11 -od -os -o gps.obs)
//     12 10 12 23 07 00.0000000  0 11G03G22G07G06G13G19G11G16G08S29S37
struct RinexObsT {
    // Ranges c1 and p2 are in metres, phases l1 and l2 in cycles of their own carrier.
    int prn;
    double c1, l1, s1, p2, l2, s2;
};
const RinexObsT c_firstEpoch[] = {
    {3, 20213931.126, 106224925.381, 50.000, 20213930.686, 82772669.679, 42.250},
    {22, 24674143.136, 129663497.512, 43.250, 24674142.116, 101036491.404, 35.250},
    {7, 21872691.096, 114941768.441, 48.500, 21872690.096, 89565014.279, 41.750},
};

TEST(RTCM3Recording, TestgloAgreesWithIndependentDecoder)
{
    TS_REQUIRE_DATA(CIO::TEST::recordingName("testglo.rtcm3"));
    const BytesT stream = CIO::TEST::readRecording("testglo.rtcm3");
    // Each seed cuts the stream at other places, and the results must not depend on the cuts.
    for (unsigned seed : {1u, 2u, 3u}) {
        ChainT chain;
        CIO::TEST::feedInChunks(chain.frames, stream, seed);
        const auto& c = chain.collector;
        EXPECT_EQ(c.headers1004.size(), 186u);
        EXPECT_EQ(c.points.size(), 19u);
        // The 1012, 1019 and 1020 messages have no record type here, so they arrive as unknown.
        EXPECT_EQ(c.unknown, 186 + 19 + 19);
        EXPECT_EQ(chain.messages.getRejectedMessages(), 0u);
        ASSERT_FALSE(c.points.empty());
        // Coordinates count tenths of a millimetre, so 1e-4 turns them into metres. The tolerance
        // is half of the last printed digit.
        EXPECT_NEAR(c.points[0].dEcefX * 1e-4, -3869297.5138, 5e-5);
        EXPECT_NEAR(c.points[0].dEcefY * 1e-4, 3436571.3345, 5e-5);
        EXPECT_NEAR(c.points[0].dEcefZ * 1e-4, 3717369.3757, 5e-5);
        EXPECT_EQ(c.heights[0], -1);

        ASSERT_FALSE(c.epochs1004.empty());
        // Milliseconds of the GPS week, which starts on Sunday. Friday 23:07:00 is 5 * 86400 +
        // 83220 = 515220 seconds.
        EXPECT_EQ(c.headers1004[0].ulEpochTime, 515220000u);
        EXPECT_EQ(c.headers1004[0].uiNumOfSatProc, 11);
        // Metres light travels in one millisecond. The L1 range is sent as whole light
        // milliseconds plus a remainder in steps of 0.02 m.
        const double lightMs = 299792.458;
        const double lambda1 = 299792458.0 / 1575.42e6;
        const double lambda2 = 299792458.0 / 1227.60e6;
        for (const RinexObsT& want : c_firstEpoch) {
            SCOPED_TRACE(want.prn);
            const auto& sats = c.epochs1004[0];
            // Looked up by satellite id, because the table does not follow the order of the
            // message.
            auto it = std::find_if(sats.begin(), sats.end(), [&](const Msg1004EntryT& e) { return e.uiSatId == want.prn; });
            ASSERT_NE(it, sats.end());
            const double c1 = it->uiL1Ambiguity * lightMs + it->ulL1Pseudorange * 0.02;
            EXPECT_NEAR(c1, want.c1, 1e-3);
            // The phase is sent as its distance from the L1 range in steps of 0.0005 m; the sum is
            // divided by the wavelength to give cycles.
            EXPECT_NEAR((c1 + it->lL1PhaseMinusRange * 0.0005) / lambda1, want.l1, 1e-3);
            EXPECT_NEAR(it->uiL1Cnr * 0.25, want.s1, 1e-9);
            EXPECT_NEAR(c1 + it->nL2MinusL1Range * 0.02, want.p2, 1e-3);
            // The L2 phase is also relative to the L1 range, not to the L2 range, so c1 is the
            // base here too.
            EXPECT_NEAR((c1 + it->lL2PhaseMinusL1Range * 0.0005) / lambda2, want.l2, 1e-3);
            EXPECT_NEAR(it->uiL2Cnr * 0.25, want.s2, 1e-9);
        }
    }
}

TEST(RTCM3Recording, ReencodedObservationsAndPointsMatchTheRecordingByteForByte)
{
    TS_REQUIRE_DATA(CIO::TEST::recordingName("testglo.rtcm3"));
    const BytesT stream = CIO::TEST::readRecording("testglo.rtcm3");
    RTCM3DecoderC frames;
    CodecFrameCollectorC original;
    RTCM3HiDecoderC messages;
    CodecBufferWriterC port;
    RTCM3HiEncoderC encoder(&port);
    frames.attach(&original);
    // Both consumers hang on the same frame decoder, so the original bytes and the encoder's
    // output stem from the same frames.
    frames.attach(&messages);
    messages.attach(&encoder);
    // The cut at 20000 bytes may fall inside a frame; an unfinished frame reaches neither consumer
    // and so does not upset the comparison.
    CIO::TEST::feed(frames, BytesT(stream.begin(), stream.begin() + 20000));
    BytesT expected;
    for (const BytesT& f : original.frames) {
        // The message number is the first 12 bits of the payload: all of byte 3 and the upper half
        // of byte 4. For 1004 these are 0x3E and 0xC.
        const unsigned number = (f[3] << 4) | (f[4] >> 4);
        // The other numbers in this recording reach the encoder as unknown messages, for which it
        // has no record to write.
        if (number == 1004 || number == 1005) {
            expected.insert(expected.end(), f.begin(), f.end());
        }
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(port.bytes, expected);
    messages.detach(&encoder);
    frames.detach(&messages);
    frames.detach(&original);
}

// RTKLIB's counts for this file (convbin crashes when tracing it, so the frames were
// counted with a plain CRC-24Q scan): 1077, 1087, 1117, 1127: 257 each; 1007 and 1008: 28
// each; 1019: 15; 1020: 16; 1033: 28; 302 bytes of a cut frame at the end.
// convbin GMSD7_20121014.rtcm3 -r rtcm3 -tr 2012/10/14 0:0:0 -v 3.02 -od -os: O=257 epochs.
TEST(RTCM3Recording, MsmStreamEndingInACutFrame)
{
    TS_REQUIRE_DATA(CIO::TEST::recordingName("GMSD7_20121014.rtcm3"));
    const BytesT stream = CIO::TEST::readRecording("GMSD7_20121014.rtcm3");
    ChainT chain;
    CIO::TEST::feedInChunks(chain.frames, stream, 7);
    const auto& c = chain.collector;
    // 4 * 257 MSM messages, 15 of 1019, 16 of 1020 and 28 of 1033 make 1087.
    EXPECT_EQ(c.unknown, 4 * 257 + 15 + 16 + 28);
    EXPECT_EQ(c.count1007, 28);
    EXPECT_EQ(c.count1008, 28);
    EXPECT_TRUE(c.headers1004.empty());
    // The cut frame at the end never completes, so it must not count as a rejected message either.
    EXPECT_EQ(chain.messages.getRejectedMessages(), 0u);
}

TEST(RTCM3Codec, RoundTripAtFieldExtremes)
{
    CodecBufferWriterC port;
    RTCM3HiEncoderC encoder(&port);
    // 604799999 is the last millisecond of a week, 4095 the highest 12-bit station id, and 31 the
    // most satellites five bits can announce.
    MsgHeader1T header{1004, 4095, 604799999, 1, true, 7, 31};
    std::vector<Msg1004EntryT> sats(31);
    for (unsigned i = 0; i < sats.size(); ++i) {
        // Highest and lowest values alternate from entry to entry, so an entry read at a wrong
        // offset shows up. The signed limits are 524287 for 20 bits and 8191 for 14, since the
        // value below the negative limit means missing.
        const bool high = i % 2 == 0;
        sats[i] = {static_cast<uint8_t>(high ? 63 : 0), high, high ? 0xFFFFFFu : 0u,
                   high ? 524287 : -524287, static_cast<uint8_t>(high ? 127 : 0), static_cast<uint8_t>(high ? 3 : 0),
                   static_cast<int16_t>(high ? 8191 : -8191), high ? PHASE_MISSING : -1,
                   static_cast<uint8_t>(high ? 127 : 0), static_cast<uint8_t>(high ? 255 : 0),
                   static_cast<uint8_t>(high ? 255 : 0), static_cast<uint8_t>(high ? 0 : 255)};
    }
    sats[1].nL2MinusL1Range = L2_RANGE_MISSING;
    encoder.proc1004(&header, sats.data(), 31);
    ASSERT_EQ(port.bytes.size(), 499u); // 3939 bits: 493 payload bytes

    // X is 2^37 - 1 and Y is -2^37, the two ends of a 38-bit signed field; Z is -1, which sets all
    // 38 bits.
    Msg1005ContentT point{1006, 1, 63, true, false, true, true, 137438953471.0, 3, -137438953472.0, 2, -1.0};
    const uint16_t height = 65535;
    encoder.proc1005(&point, &height);
    // The same record goes out again without its height, so its number has to be changed by hand:
    // the encoder writes what the record says.
    point.unMsgNum = 1005;
    encoder.proc1005(&point, nullptr);
    Msg1007ContentT antenna{1007, 12, 200, {}};
    encoder.proc1007(&antenna, "A-forty-character-antenna-descriptor-xyz");
    Msg1008ContentT serial{{1008, 12, 7, {}}, {}};
    encoder.proc1008(&serial, "", "SN-1");
    // 131071 fills the 17 bits of the seconds field, and ten announcements fill the payload room.
    Msg1013HeaderT system{1013, 12, 65535, 131071, 10, 255};
    std::vector<Msg1013EntryT> announced(10, {4095, true, 65535});
    encoder.proc1013(&system, announced.data(), 10);

    ChainT chain;
    CIO::TEST::feedInChunks(chain.frames, port.bytes, 5, 17);
    const auto& c = chain.collector;
    ASSERT_EQ(c.epochs1004.size(), 1u);
    const MsgHeader1T& h = c.headers1004[0];
    EXPECT_EQ(std::tie(h.unStationId, h.ulEpochTime, h.bSynchronous, h.uiNumOfSatProc, h.bSmoothing, h.uiSmoothingInterval),
              std::make_tuple(uint16_t{4095}, uint32_t{604799999}, true, uint8_t{31}, uint8_t{1}, uint8_t{7}));
    for (unsigned i = 0; i < 31; ++i) {
        const Msg1004EntryT& a = sats[i];
        const Msg1004EntryT& b = c.epochs1004[0][i];
        SCOPED_TRACE(i);
        // Compared field by field, so a failure cannot come from padding bytes between the
        // members.
        EXPECT_EQ(std::tie(a.uiSatId, a.bL1PCode, a.ulL1Pseudorange, a.lL1PhaseMinusRange, a.uiL1LockTime, a.uiL2CodeInd,
                           a.nL2MinusL1Range, a.lL2PhaseMinusL1Range, a.uiL2LockTime, a.uiL1Ambiguity, a.uiL1Cnr, a.uiL2Cnr),
                  std::tie(b.uiSatId, b.bL1PCode, b.ulL1Pseudorange, b.lL1PhaseMinusRange, b.uiL1LockTime, b.uiL2CodeInd,
                           b.nL2MinusL1Range, b.lL2PhaseMinusL1Range, b.uiL2LockTime, b.uiL1Ambiguity, b.uiL1Cnr, b.uiL2Cnr));
    }
    ASSERT_EQ(c.points.size(), 2u);
    // Exact comparison is right here: a double holds every 38-bit integer without rounding.
    EXPECT_EQ(c.points[0].dEcefX, 137438953471.0);
    EXPECT_EQ(c.points[0].dEcefY, -137438953472.0);
    EXPECT_EQ(c.points[0].dEcefZ, -1.0);
    EXPECT_EQ(c.points[0].uiXBits, 3);
    EXPECT_EQ(c.points[0].uiQuarterCycle, 2);
    EXPECT_EQ(c.heights, (std::vector<int>{65535, -1}));
    // Both texts are those of the 1008 message, which was sent after the 1007 message and replaced
    // its descriptor.
    EXPECT_EQ(c.descriptor, "");
    EXPECT_EQ(c.serial, "SN-1");
    EXPECT_EQ(c.count1007, 1);
    EXPECT_EQ(c.setupId, 200);
    ASSERT_EQ(c.entries1013.size(), 10u);
    EXPECT_EQ(c.header1013.dMjd, 65535.0);
    EXPECT_EQ(c.header1013.ulSecondsOfDay, 131071u);
    EXPECT_EQ(c.entries1013[9].unInterval, 65535);
}

TEST(RTCM3Codec, DescriptorCutAndCarriageReturnOnlyOnThePort)
{
    CodecBufferWriterC port;
    CodecBufferWriterC log;
    RTCM3HiEncoderC encoder(&port);
    encoder.setLogWriter(&log);
    structRTCM3EncSettings settings{true};
    encoder.applySettings(&settings);
    Msg1007ContentT antenna{1007, 12, 3, {}};
    encoder.proc1007(&antenna, "0123456789");
    // 10 characters and 5 fixed bytes make the payload, and 6 more the frame: 21 bytes, then one
    // more on the port only.
    ASSERT_EQ(log.bytes.size(), 21u); // 15-byte payload
    EXPECT_EQ(port.bytes.size(), 22u);
    EXPECT_EQ(port.bytes.back(), 0x0D);
    EXPECT_EQ(BytesT(port.bytes.begin(), port.bytes.end() - 1), log.bytes);

    // Only the log is cleared; the port keeps its earlier bytes and is not looked at again.
    log.bytes.clear();
    encoder.proc1007(&antenna, "A-forty-character-antenna-descriptor-xyz");
    ASSERT_EQ(log.bytes.size(), 31u + 5 + 6);
    // Byte 6 is the text counter, after three header bytes and three bytes of message number and
    // station id. The 40 characters were cut to 31.
    EXPECT_EQ(log.bytes[6], 31);
}

// A frame the port refused is not followed by its carriage return: alone on
// the line it would be a byte of its own.
TEST(RTCM3Codec, NoCarriageReturnAfterAFrameThePortRefused)
{
    CodecBufferWriterC port;
    port.answer = CPI::RC_NOTOK;
    RTCM3HiEncoderC encoder(&port);
    structRTCM3EncSettings settings{true};
    encoder.applySettings(&settings);
    Msg1007ContentT antenna{1007, 12, 3, {}};
    encoder.proc1007(&antenna, "0123456789");
    // A second write would be the carriage return. The writer stores bytes whatever it answers, so
    // the size below would show it as well.
    EXPECT_EQ(port.writes, 1);
    EXPECT_EQ(port.bytes.size(), 21u); // the frame alone
}

TEST(RTCM3Codec, PhaseTooFarFromTheRangeIsSentAsMissing)
{
    CodecBufferWriterC port;
    RTCM3HiEncoderC encoder(&port);
    MsgHeader1T header{1003, 1, 0, 0, false, 0, 3};
    // The first entry lies outside the signed fields: 600000 and -700000 against 524287, and 9000
    // against 8191. The second holds values at the missing pattern, and the third holds valid
    // negative ones, down to the lowest phase difference of -524287.
    Msg1003EntryT sats[3] = {{1, false, 1000, 600000, 0, 0, 9000, -700000, 0},
                             {2, false, 1000, -524288, 0, 0, -8192, 524288, 0},
                             {3, false, 1000, -1, 0, 0, -1, -524287, 0}};
    encoder.proc1003(&header, sats, 3);
    RTCM3DecoderC frames;
    struct : RTCM3HiConsumerC {
        void proc1003(const MsgHeader1T*, const Msg1003EntryT* e, unsigned n) override { got.assign(e, e + n); }
        std::vector<Msg1003EntryT> got;
    } collector;
    RTCM3HiDecoderC messages;
    frames.attach(&messages);
    messages.attach(&collector);
    CIO::TEST::feed(frames, port.bytes);
    ASSERT_EQ(collector.got.size(), 3u);
    EXPECT_EQ(collector.got[0].lL1PhaseMinusRange, PHASE_MISSING);
    EXPECT_EQ(collector.got[0].nL2MinusL1Range, L2_RANGE_MISSING);
    EXPECT_EQ(collector.got[0].lL2PhaseMinusL1Range, PHASE_MISSING);
    EXPECT_EQ(collector.got[1].lL1PhaseMinusRange, PHASE_MISSING);
    EXPECT_EQ(collector.got[1].nL2MinusL1Range, L2_RANGE_MISSING);
    // An ordinary -1 has all field bits set and must come back through sign extension, not be
    // taken for missing.
    EXPECT_EQ(collector.got[2].lL1PhaseMinusRange, -1);
    EXPECT_EQ(collector.got[2].nL2MinusL1Range, -1);
    EXPECT_EQ(collector.got[2].lL2PhaseMinusL1Range, -524287);
    messages.detach(&collector);
    frames.detach(&messages);
}

TEST(RTCM3Codec, MessagesThatDoNotFitAreRejectedAndCounted)
{
    ChainT chain;
    // 1004 announcing 12 satellites with the room of 11.
    BytesT obs(8 + (11 * 125 + 7) / 8, 0);
    obs[0] = 1004 >> 4;
    obs[1] = (1004 & 0xF) << 4;
    obs[6] = 12 >> 3;
    obs[7] = (12 & 7) << 5;
    // 1013 announcing 11 messages.
    BytesT system(9 + 40, 0);
    // The 49 bytes would be enough for eleven announcements, 70 + 11 * 29 = 389 bits, so it is the
    // record's limit of ten that rejects this message.
    system[0] = 1013 >> 4;
    system[1] = (1013 & 0xF) << 4;
    system[7] = 11 << 2; // the count sits in bits 57 to 61
    // 1007 whose counter claims more characters than the payload holds, and one beyond 32.
    BytesT antenna = {1007 >> 4, (1007 & 0xF) << 4, 0x0C, 20, 'a', 'b', 0};
    // Number and station, counter, 33 characters and setup id: the payload is long enough for its
    // counter, so only the limit of the record can reject it.
    BytesT longAntenna(3 + 1 + 33 + 1, 'x');
    longAntenna[0] = 1007 >> 4;
    longAntenna[1] = (1007 & 0xF) << 4;
    longAntenna[3] = 33;
    for (const BytesT* payload : {&obs, &system, &antenna, &longAntenna}) {
        CIO::TEST::feed(chain.frames, frameOf(*payload));
    }
    // One for each payload; the checks below make sure that no part of a rejected message was
    // handed on.
    EXPECT_EQ(chain.messages.getRejectedMessages(), 4u);
    EXPECT_TRUE(chain.collector.epochs1004.empty());
    EXPECT_TRUE(chain.collector.entries1013.empty());
    EXPECT_EQ(chain.collector.count1007, 0);
}

TEST(RTCM3Codec, StationFilter)
{
    ChainT chain;
    // The first 12 bits, 0x3F2, are message number 1010, which the decoder does not convert. The
    // station id fills the next 12: its upper four bits share the second byte with the number.
    auto unknownFrom = [](unsigned station) {
        return frameOf({0x3F, static_cast<unsigned char>(0x20 | (station >> 8)), static_cast<unsigned char>(station)});
    };
    // The first station heard is taken and the mode changes to ACCEPT_ONE with its id, so station
    // 5 passes and station 6 is dropped.
    chain.messages.SetRefStnAcceptance({CIO::ACCEPT_FIRST, 0});
    CIO::TEST::feed(chain.frames, unknownFrom(5));
    CIO::TEST::feed(chain.frames, unknownFrom(6));
    EXPECT_EQ(chain.collector.unknown, 1);
    EXPECT_EQ(chain.messages.getRefStnAcceptance().eMode, CIO::ACCEPT_ONE);
    EXPECT_EQ(chain.messages.getRefStnAcceptance().unStationId, 5);
    // A payload too short to carry a station id is dropped in mode 2.
    CIO::TEST::feed(chain.frames, frameOf({0x3F, 0x20}));
    EXPECT_EQ(chain.collector.unknown, 1);
    chain.messages.SetRefStnAcceptance({CIO::ACCEPT_ALL, 0});
    // A single byte cannot even hold the message number. With every station accepted it still
    // passes the filter and is counted as unknown.
    CIO::TEST::feed(chain.frames, frameOf({0x3F}));
    EXPECT_EQ(chain.collector.unknown, 2);
}

// These records were encoded once and the frames decoded by RTKLIB 2.4.3 b34:
//   convbin ours.rtcm3 -r rtcm3 -tr 2012/10/12 23:07:00 -v 2.11 -od -os -o ours3.obs
//   12 10 12 23 07 00.0000000  0  2G03G22
//     G03: C1 20237085.326  L1 106346597.926  S1 50.000  P2 20237084.886  L2 82867486.231  S2 42.250
//     G22: P1 24682981.556  L1 129710206.299  S1 43.250  P2 24683145.376  L2 101071864.317  S2 35.250
// The encoder must keep writing exactly these bytes.
TEST(RTCM3Codec, EncodedFramesReadByIndependentDecoder)
{
    const BytesT expected = {
        0xD3, 0x00, 0x13, 0x3E, 0xD0, 0x4D, 0x02, 0x76, 0xFD, 0xB8, 0x0D, 0xDE, 0x08, 0x00, 0x5B, 0x2B, 0xC1, 0x08,
        0xA7, 0xB9, 0x8D, 0x3D, 0x14, 0xD2, 0x10, 0xD3, 0x00, 0x28, 0x3E, 0xC0, 0x4D, 0x7A, 0xD6, 0x88, 0x80, 0x20,
        0x0C, 0xE6, 0x64, 0xB9, 0xFF, 0x65, 0xDF, 0xD0, 0xF2, 0x0F, 0xFA, 0x80, 0x24, 0xA7, 0xFD, 0x4A, 0xD4, 0xC4,
        0xB4, 0x01, 0x86, 0xA0, 0xC8, 0xA5, 0x5B, 0x3F, 0xFF, 0x3C, 0xB0, 0x16, 0xA3, 0x40, 0x71, 0x3F, 0x0C};
    CodecBufferWriterC port;
    RTCM3HiEncoderC encoder(&port);
    // The position of the recording in tenths of a millimetre: -38692975138 stands for
    // -3869297.5138 m.
    Msg1005ContentT point{1005, 77, 0, true, false, false, true, -38692975138.0, 0, 34365713345.0, 0, 37173693757.0};
    encoder.proc1005(&point, nullptr);
    MsgHeader1T header{1004, 77, 515220000, 0, false, 0, 2};
    Msg1004EntryT sats[2] = {{3, false, 7549532, -1234, 127, 0, -22, 2345, 127, 67, 200, 169},
                             {22, true, 5000000, 100000, 100, 2, 8191, -400000, 90, 82, 173, 141}};
    // Two satellites take 64 + 2 * 125 = 314 bits, so 40 payload bytes, the 0x28 in the second
    // frame's header. The port now holds 25 + 46 = 71 bytes.
    encoder.proc1004(&header, sats, 2);
    EXPECT_EQ(port.bytes, expected);

    const double lightMs = 299792.458;
    const double lambda1 = 299792458.0 / 1575.42e6;
    const double lambda2 = 299792458.0 / 1227.60e6;
    // 67 * 299792.458 = 20086094.686 m, and 7549532 * 0.02 = 150990.64 m; together 20237085.326 m,
    // the C1 value RTKLIB gave for G03.
    const double c1 = sats[0].uiL1Ambiguity * lightMs + sats[0].ulL1Pseudorange * 0.02;
    EXPECT_NEAR(c1, 20237085.326, 1e-3);
    EXPECT_NEAR((c1 + sats[0].lL1PhaseMinusRange * 0.0005) / lambda1, 106346597.926, 1e-3);
    EXPECT_NEAR((c1 + sats[0].lL2PhaseMinusL1Range * 0.0005) / lambda2, 82867486.231, 1e-3);
    // The P2 difference of -22 steps is -0.44 m, which leads from 20237085.326 to 20237084.886.
    EXPECT_NEAR(c1 + sats[0].nL2MinusL1Range * 0.02, 20237084.886, 1e-3);
}
