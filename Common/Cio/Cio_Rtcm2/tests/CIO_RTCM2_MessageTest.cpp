/*
 * Tests the RTCM 2 message layer with round trips and against the results of an independent
 * decoder. Records go into the encoder, whose log writer receives plain frames; the message
 * decoder turns these back into records, and a collector keeps copies for comparison. The codec
 * tests built on LoopT bypass parity and the port's byte form, while the tests on the recording,
 * the station filter and the fixed stream bring those in. Many field values sit at the ends of
 * their ranges, where a wrong width or a lost sign shows.
 */
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Cio/Cio_Com/tests/CIO_TestStream.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_Frame.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Consumer.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Decoder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiDecoder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiEncoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace CIO::RTCM2;
using CIO::TEST::BytesT;

namespace {

// Keeps the same data in two forms: bytes is one continuous stream, as needed for port output, and
// frames has one element per write call. As a log writer it gets one write per message, so
// frames[k] is the k-th encoded frame.
class MessageBufferWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        bytes.insert(bytes.end(), data, data + length);
        frames.emplace_back(data, data + length);
        return 0;
    }
    void discardWr() override {}
    BytesT bytes;
    std::vector<BytesT> frames;
};

// Stores a copy of each record, since the pointer is only good for the duration of the callback as
// far as these tests are concerned. In the pairs, second is the entry count that came with the
// record.
class MessageCollectorC : public RTCM2HiConsumerC {
public:
    void procMsg1(const Msg1T* m, long n) override { msg1.emplace_back(*m, n); }
    void procMsg2(const Msg2T* m, long n) override { msg2.emplace_back(*m, n); }
    void procMsg3(const Msg3T* m) override { msg3.push_back(*m); }
    void procMsg18_v22_23(const Msg18_v22_23T* m, long n) override { msg18.emplace_back(*m, n); }
    void procMsg18_v21(const Msg18_v21T* m, long n) override { msg18_21.emplace_back(*m, n); }
    void procMsg19_v22_23(const Msg19_v22_23T* m, long n) override { msg19.emplace_back(*m, n); }
    void procMsg19_v21(const Msg19_v21T* m, long n) override { msg19_21.emplace_back(*m, n); }
    void procMsg20_v22_23(const Msg20_v22_23T* m, long n) override { msg20.emplace_back(*m, n); }
    void procMsg21_v21(const Msg21_v21T* m, long n) override { msg21_21.emplace_back(*m, n); }
    void procMsg21_v22_23(const Msg21_v22_23T* m, long n) override { msg21.emplace_back(*m, n); }
    void procMsg22(const Msg22T* m) override { msg22.push_back(*m); }
    void procMsg23(const Msg23T* m) override { msg23.push_back(*m); }
    void procMsg24(const Msg24T* m) override { msg24.push_back(*m); }
    void procMsg59_SPVR(const Msg59SPVRT* m, long n) override { sp.emplace_back(*m, n); }
    void procMsg59_AdVVR(const Msg59AdVVRT* m, long n) override { adv.emplace_back(*m, n); }

    std::vector<std::pair<Msg1T, long>> msg1, msg2;
    std::vector<Msg3T> msg3;
    std::vector<std::pair<Msg18_v22_23T, long>> msg18;
    std::vector<std::pair<Msg18_v21T, long>> msg18_21;
    std::vector<std::pair<Msg19_v22_23T, long>> msg19;
    std::vector<std::pair<Msg19_v21T, long>> msg19_21;
    std::vector<std::pair<Msg20_v22_23T, long>> msg20;
    std::vector<std::pair<Msg21_v22_23T, long>> msg21;
    std::vector<std::pair<Msg21_v21T, long>> msg21_21;
    std::vector<Msg22T> msg22;
    std::vector<Msg23T> msg23;
    std::vector<Msg24T> msg24;
    std::vector<std::pair<Msg59SPVRT, long>> sp;
    std::vector<std::pair<Msg59AdVVRT, long>> adv;
};

// Frames straight into the message decoder (the frame layer is tested on its own).
class FrameFeederC : public BSS::BIO::WriterC {
public:
    explicit FrameFeederC(RTCM2HiDecoderC& decoder) : m_decoder(decoder) {}
    // The length is ignored, because the decoder takes it from N in the frame header. That is why
    // some tests pass 0 here.
    long write(const unsigned char* data, unsigned short) override
    {
        m_decoder.procRTCM2(data);
        return 0;
    }
    void discardWr() override {}

private:
    RTCM2HiDecoderC& m_decoder;
};

// Station, Z count, sequence number and health get the largest values of their fields: 1023 for 10
// bits, 8191 for 13 bits and 7 for 3 bits. A field that is cut short or spills into its neighbour
// then fails the round trip.
CommonHeaderT header(unsigned type, unsigned station = 1023)
{
    return {DEFAULT_PREAMBLE, static_cast<uint16_t>(station), static_cast<uint8_t>(type), 8191, 7, 7, 0};
}

// Decoder, collector and encoder wired up for one test. The encoder has no port, so a test must
// choose its log writer: log keeps the frames for inspection, feeder decodes them at once. The
// feeder refers to the decoder and is therefore declared after it, and the collector is detached
// before either member is destroyed.
struct LoopT {
    LoopT() { decoder.attach(&collector); }
    ~LoopT() { decoder.detach(&collector); }
    RTCM2HiDecoderC decoder;
    MessageCollectorC collector;
    FrameFeederC feeder{decoder};
    MessageBufferWriterC log;
    RTCM2HiEncoderC encoder{nullptr};
};

} // namespace

// RTKLIB 2.4.3 b34, once:
//   convbin testglo.rtcm2 -r rtcm2 -tr 2012/10/12 23:07:00 -v 2.11 -od -os -o r2.obs
//   APPROX POSITION XYZ -3869297.5100 3436571.3300 3717369.3800 (message 3)
//   12 10 12 23 12 26.0000000  0  6R14R17R13R23R15R08
//     R14: C1 19331123.460  P2 19331131.340;  R17: C1 21007865.620  P2 21007867.380
TEST(RTCM2Recording, TestgloMessagesAgreeWithIndependentDecoder)
{
    TS_REQUIRE_DATA(CIO::TEST::recordingName("testglo.rtcm2"));
    const BytesT stream = CIO::TEST::readRecording("testglo.rtcm2");
    RTCM2DecoderC frames;
    RTCM2HiDecoderC messages;
    MessageCollectorC collector;
    // The chain has two stages: the frame decoder delivers frames to the message decoder, which is
    // itself a frame consumer and delivers records to the collector.
    frames.attach(&messages);
    messages.attach(&collector);
    CIO::TEST::feedInChunks(frames, stream, 11);
    EXPECT_EQ(collector.msg1.size(), 186u);
    EXPECT_EQ(collector.msg3.size(), 18u);
    EXPECT_EQ(collector.msg18.size(), 744u);
    EXPECT_EQ(collector.msg19.size(), 744u);
    EXPECT_EQ(collector.msg22.size(), 36u);
    EXPECT_EQ(messages.getRejectedMessages(), 0u);
    ASSERT_FALSE(collector.msg3.empty());
    // Message 3 coordinates are whole centimetres, so the reference's X of -3869297.5100 m has to
    // arrive as -386929751.
    EXPECT_EQ(collector.msg3[0].lX, -386929751);
    EXPECT_EQ(collector.msg3[0].lY, 343657133);
    EXPECT_EQ(collector.msg3[0].lZ, 371736938);

    struct RangeT {
        unsigned sat;
        unsigned frequency;
        double metres;
    };
    // Frequency indicator 0 is paired with the reference's C1 values and 2 with its P2 values.
    for (const RangeT want : {RangeT{14, 0, 19331123.460}, RangeT{14, 2, 19331131.340}, RangeT{17, 0, 21007865.620},
                              RangeT{17, 2, 21007867.380}}) {
        bool found = false;
        // A match in any message 19 of the recording is enough; the time of measurement is not
        // compared.
        for (const auto& [m, n] : collector.msg19) {
            // The frequency belongs to the whole message, so testing it in the loop condition
            // skips all entries of a record for the other frequency.
            for (long i = 0; i < n && m.obsHeader.uiFreqIndicator == want.frequency; ++i) {
                const Msg19_v22_23EntryT& e = m.entries[i];
                // Pseudoranges count in steps of 0.02 m: 19331123.460 m is the count 966556173.
                // The tolerance only absorbs floating-point rounding, as the neighbouring counts
                // are 0.02 m away.
                found = found || (e.bGlonass && e.uiSatId == want.sat && std::abs(e.ulPseudorange * 0.02 - want.metres) < 1e-6);
            }
        }
        EXPECT_TRUE(found) << "R" << want.sat << " frequency " << want.frequency;
    }

    // Every message re-encoded decodes to itself.
    MessageBufferWriterC log;
    // Without a port the output goes to the log writer alone. It gets plain frame bytes, which
    // procRTCM2 can take directly without a frame decoder in between.
    RTCM2HiEncoderC encoder(nullptr);
    encoder.setLogWriter(&log);
    for (const auto& [m, n] : collector.msg19) {
        encoder.procMsg19_v22_23(&m, n);
    }
    RTCM2HiDecoderC again;
    MessageCollectorC second;
    again.attach(&second);
    for (const BytesT& f : log.frames) {
        again.procRTCM2(f.data());
    }
    ASSERT_EQ(second.msg19.size(), collector.msg19.size());
    for (size_t k = 0; k < second.msg19.size(); ++k) {
        // The counts must agree before the entries are compared, since the loop below runs over
        // the second record's count and indexes both records with it.
        ASSERT_EQ(second.msg19[k].second, collector.msg19[k].second);
        EXPECT_EQ(std::memcmp(&second.msg19[k].first.obsHeader, &collector.msg19[k].first.obsHeader, sizeof(Msg18to21HeaderT)), 0);
        for (long i = 0; i < second.msg19[k].second; ++i) {
            EXPECT_EQ(second.msg19[k].first.entries[i].ulPseudorange, collector.msg19[k].first.entries[i].ulPseudorange);
        }
    }
    // Both decoders hold pointers to local consumers, so the links are undone before these go out
    // of scope.
    again.detach(&second);
    messages.detach(&collector);
    frames.detach(&messages);
}

TEST(RTCM2Codec, Message1LengthsFillAndRoundTrip)
{
    LoopT loop;
    loop.encoder.setLogWriter(&loop.log);
    Msg1T m{header(9), {}};
    // Corrections alternate between the two ends of their signed ranges, so both signs are checked
    // in neighbouring entries. Satellite number 0 is included and must come back as 0.
    for (unsigned i = 0; i < MAX_ENTRIES; ++i) {
        m.entries[i] = {static_cast<uint8_t>(i == 0 ? 0 : 31 - i), 3, 1, static_cast<int16_t>(i % 2 ? -32768 : 32767),
                        static_cast<int8_t>(i % 2 ? -128 : 127), static_cast<uint8_t>(255 - i)};
    }
    // A count of 13 is more than the record holds; the encoder has to stop at 12. Twelve entries
    // of 40 bits are 480 bits, exactly 20 data words of 24 bits.
    loop.encoder.procMsg1(&m, 13);
    loop.encoder.procMsg1(&m, 1);
    ASSERT_EQ(loop.log.frames.size(), 2u);
    EXPECT_EQ(loop.log.frames[0].size(), 22u * 3); // N = 20, no fill
    EXPECT_EQ(loop.log.frames[0][5] >> 3, 20);
    // One entry of 40 bits needs two data words, 48 bits, which leaves 8 bits to fill. With the
    // two header words the frame has four words.
    ASSERT_EQ(loop.log.frames[1].size(), 4u * 3);
    EXPECT_EQ(loop.log.frames[1].back(), 0xAA); // 8 fill bits 1, 0, 1, 0 ...

    for (const BytesT& f : loop.log.frames) {
        loop.feeder.write(f.data(), static_cast<unsigned short>(f.size()));
    }
    ASSERT_EQ(loop.collector.msg1.size(), 2u);
    EXPECT_EQ(loop.collector.msg1[0].second, 12);
    EXPECT_EQ(loop.collector.msg1[1].second, 1);
    const Msg1T& got = loop.collector.msg1[0].first;
    EXPECT_EQ(got.header.uiMessageId, 9);
    EXPECT_EQ(std::tie(got.header.unStationId, got.header.unZCount, got.header.uiSeqNo, got.header.uiHealth),
              std::make_tuple(uint16_t{1023}, uint16_t{8191}, uint8_t{7}, uint8_t{7}));
    for (unsigned i = 0; i < MAX_ENTRIES; ++i) {
        const Msg1EntryT& a = m.entries[i];
        const Msg1EntryT& b = got.entries[i];
        EXPECT_EQ(std::tie(a.uiSatId, a.uiUdre, a.uiScaleFactor, a.nPrc, a.cRrc, a.uiIod),
                  std::tie(b.uiSatId, b.uiUdre, b.uiScaleFactor, b.nPrc, b.cRrc, b.uiIod));
    }

    // 15 data words carry 9 entries.
    BytesT frame(3 * 17, 0);
    std::memcpy(frame.data(), loop.log.frames[0].data(), frame.size());
    // N is in the top five bits of byte 5 and the health in the low three, which are kept: 15 << 3
    // | 7 gives 127. The 15 words are 360 bits, or nine entries of 40.
    frame[5] = static_cast<unsigned char>((15 << 3) | (frame[5] & 7));
    loop.decoder.procRTCM2(frame.data());
    EXPECT_EQ(loop.collector.msg1.back().second, 9);
}

TEST(RTCM2Codec, ObservationLayoutsOfBothVersions)
{
    LoopT loop;
    // With the feeder as log writer, each proc call below encodes, decodes and collects before it
    // returns, so the collector can be checked straight afterwards.
    loop.encoder.setLogWriter(&loop.feeder);
    Msg18_v22_23T m18{header(18), {0, 2, 0xFFFFF}, {}};
    Msg19_v21T m19{header(19), {3, 0, 123456}, {}};
    Msg20_v22_23T m20{header(20), {0, 0, 1}, {}};
    Msg21_v21T m21{header(21), {1, 2, 3}, {}};
    for (unsigned i = 0; i < MAX_ENTRIES; ++i) {
        m18.entries[i] = {static_cast<uint8_t>(i), 1, 31, 7, i % 2 ? INT32_MIN : INT32_MAX, 1, 1};
        m19.entries[i] = {static_cast<uint8_t>(31 - i), 1, 15, 15, 0xFFFFFFFFu - i};
        // The phase correction is a signed 24-bit field. Its limits, -8388608 and 8388607, come
        // back right only if the decoder extends the sign from bit 23.
        m20.entries[i] = {static_cast<uint8_t>(i), 0, 17, 5, 200, i % 2 ? -8388608 : 8388607, 1, 0};
        m21.entries[i] = {static_cast<uint8_t>(i), 1, 15, 1, 7, 1, 99, -32768, -128};
    }
    loop.encoder.procMsg18_v22_23(&m18, 12);
    loop.encoder.procMsg20_v22_23(&m20, 12);
    ASSERT_EQ(loop.collector.msg18.size(), 1u);
    ASSERT_EQ(loop.collector.msg20.size(), 1u);
    EXPECT_EQ(loop.collector.msg18[0].second, 12);
    EXPECT_EQ(loop.collector.msg18[0].first.obsHeader.ulTimeOfMeasurement, 0xFFFFFu);
    for (unsigned i = 0; i < MAX_ENTRIES; ++i) {
        const Msg18_v22_23EntryT& a = m18.entries[i];
        const Msg18_v22_23EntryT& b = loop.collector.msg18[0].first.entries[i];
        EXPECT_EQ(std::tie(a.uiSatId, a.bPCode, a.uiLossCount, a.uiDataQuality, a.lCarrierPhase, a.bGlonass, a.bMultipleMsg),
                  std::tie(b.uiSatId, b.bPCode, b.uiLossCount, b.uiDataQuality, b.lCarrierPhase, b.bGlonass, b.bMultipleMsg));
    }
    EXPECT_EQ(loop.collector.msg20[0].first.entries[1].lPhaseCorr, -8388608);
    EXPECT_EQ(loop.collector.msg20[0].first.entries[0].lPhaseCorr, 8388607);

    // A frame does not tell which version's layout it uses, so the decoder has to be told. From
    // here on it reads 19 and 21 as version 2.1 and delivers the _v21 records.
    structRTCM2HiDecSettings v21{21, 1, 1};
    loop.decoder.applySettings(&v21);
    loop.encoder.procMsg19_v21(&m19, 12);
    loop.encoder.procMsg21_v21(&m21, 12);
    ASSERT_EQ(loop.collector.msg19_21.size(), 1u);
    ASSERT_EQ(loop.collector.msg21_21.size(), 1u);
    EXPECT_EQ(loop.collector.msg19_21[0].first.obsHeader.uiSmoothingInterval, 3);
    for (unsigned i = 0; i < MAX_ENTRIES; ++i) {
        const Msg19_v21EntryT& a = m19.entries[i];
        const Msg19_v21EntryT& b = loop.collector.msg19_21[0].first.entries[i];
        EXPECT_EQ(std::tie(a.uiSatId, a.bPCode, a.uiMultipath, a.uiDataQuality, a.ulPseudorange),
                  std::tie(b.uiSatId, b.bPCode, b.uiMultipath, b.uiDataQuality, b.ulPseudorange));
        const Msg21_v21EntryT& c = m21.entries[i];
        const Msg21_v21EntryT& d = loop.collector.msg21_21[0].first.entries[i];
        EXPECT_EQ(std::tie(c.uiSatId, c.bPCode, c.uiMultipath, c.uiPrcScale, c.uiDataQuality, c.uiRrcScale, c.uiIod, c.nPrc, c.cRrc),
                  std::tie(d.uiSatId, d.bPCode, d.uiMultipath, d.uiPrcScale, d.uiDataQuality, d.uiRrcScale, d.uiIod, d.nPrc, d.cRrc));
    }
    // In 2.1 the first bit of a 19 entry is not read: the 2.2/2.3 multiple-message bit changes nothing.
    Msg19_v22_23T m19new{header(19), {3, 0, 123456}, {}};
    m19new.entries[0] = {5, 1, 2, 3, 77, 1, 1};
    loop.encoder.procMsg19_v22_23(&m19new, 1);
    m19new.entries[0].bMultipleMsg = 0;
    loop.encoder.procMsg19_v22_23(&m19new, 1);
    // One record comes from the 2.1 message above and two from the frames just written in the
    // 2.2/2.3 layout, which this decoder also delivers as 2.1 records.
    ASSERT_EQ(loop.collector.msg19_21.size(), 3u);
    // The comparison covers the whole record, so the unused entries after the first must come out
    // equal too.
    EXPECT_EQ(std::memcmp(&loop.collector.msg19_21[1].first, &loop.collector.msg19_21[2].first, sizeof(Msg19_v21T)), 0);
}

TEST(RTCM2Codec, StationMessagesAndOptionalWords)
{
    LoopT loop;
    loop.encoder.setLogWriter(&loop.log);
    Msg22T m22{header(22), -128, 127, -1, 1, 1, 1, 0, 1, 0x3FFFF, -128, 0, 127};
    // uiNumWords sets how many data words are written. With the two header words the frames have
    // 3, 4 and 5 words, or 9, 12 and 15 bytes.
    for (uint8_t words : {1, 2, 3}) {
        m22.uiNumWords = words;
        loop.encoder.procMsg22(&m22);
    }
    ASSERT_EQ(loop.log.frames.size(), 3u);
    EXPECT_EQ(loop.log.frames[0].size(), 9u);
    EXPECT_EQ(loop.log.frames[1].size(), 12u);
    EXPECT_EQ(loop.log.frames[2].size(), 15u);

    Msg23T m23{header(23), 31, 1, 1, {}, 200, 31, {}};
    // The arrays start out zeroed, so filling 31 characters leaves what follows them untouched.
    // The two texts take 62 of the 66 bytes in the 22 data words.
    std::memset(m23.szDesc, 'D', 31);
    std::memset(m23.szSerialNo, 'S', 31);
    loop.encoder.procMsg23(&m23);
    ASSERT_EQ(loop.log.frames.size(), 4u);
    EXPECT_EQ(loop.log.frames[3].size(), 72u); // 2 + 22 words

    // The coordinates are 38-bit signed integers held in doubles: 137438953471 is 2^37 - 1 and
    // -137438953472 is -2^37. A double represents both exactly, so the checks below can use plain
    // equality.
    Msg24T m24{header(24), 137438953471.0, -137438953472.0, -1.0, 1, 1, 0x3FFFF};
    loop.encoder.procMsg24(&m24);
    Msg3T m3{header(3), INT32_MIN, INT32_MAX, -1};
    loop.encoder.procMsg3(&m3);

    for (const BytesT& f : loop.log.frames) {
        loop.feeder.write(f.data(), 0);
    }
    ASSERT_EQ(loop.collector.msg22.size(), 3u);
    const Msg22T& one = loop.collector.msg22[0];
    // The record that was sent had a height, a set flag A and an L2 offset, but one data word has
    // no room for them. The decoder must deliver the fields of absent words as zero.
    EXPECT_EQ(std::tie(one.uiNumWords, one.ulAntennaHeight, one.bFlagA, one.cL2DeltaX),
              std::make_tuple(uint8_t{1}, uint32_t{0}, uint8_t{0}, int8_t{0}));
    const Msg22T& three = loop.collector.msg22[2];
    EXPECT_EQ(std::tie(three.cL1DeltaX, three.cL1DeltaY, three.cL1DeltaZ, three.uiNumWords, three.bNoHeight, three.bFlagC,
                       three.bFlagB, three.bFlagA, three.ulAntennaHeight, three.cL2DeltaX, three.cL2DeltaZ),
              std::make_tuple(int8_t{-128}, int8_t{127}, int8_t{-1}, uint8_t{3}, uint8_t{1}, uint8_t{1}, uint8_t{0},
                              uint8_t{1}, uint32_t{262143}, int8_t{-128}, int8_t{127}));
    ASSERT_EQ(loop.collector.msg23.size(), 1u);
    // Building a string from the array relies on the decoder ending the text with a zero after its
    // 31 characters.
    EXPECT_EQ(std::string(loop.collector.msg23[0].szDesc), std::string(31, 'D'));
    EXPECT_EQ(std::string(loop.collector.msg23[0].szSerialNo), std::string(31, 'S'));
    EXPECT_EQ(loop.collector.msg23[0].uiSetupId, 200);
    ASSERT_EQ(loop.collector.msg24.size(), 1u);
    EXPECT_EQ(loop.collector.msg24[0].dEcefX, 137438953471.0);
    EXPECT_EQ(loop.collector.msg24[0].dEcefY, -137438953472.0);
    EXPECT_EQ(loop.collector.msg24[0].dEcefZ, -1.0);
    EXPECT_EQ(loop.collector.msg24[0].ulAntennaHeight, 0x3FFFFu);
    ASSERT_EQ(loop.collector.msg3.size(), 1u);
    EXPECT_EQ(loop.collector.msg3[0].lX, INT32_MIN);
    EXPECT_EQ(loop.collector.msg3[0].lY, INT32_MAX);

    // A message 23 whose descriptor claims more than the frame holds is dropped and counted.
    BytesT shortFrame = loop.log.frames[3];
    // Three data words are 9 bytes, too few for a descriptor of 31 characters. Only N is changed;
    // the health bits beside it stay.
    shortFrame[5] = static_cast<unsigned char>((3 << 3) | (shortFrame[5] & 7));
    loop.decoder.procRTCM2(shortFrame.data());
    EXPECT_EQ(loop.collector.msg23.size(), 1u);
    EXPECT_EQ(loop.decoder.getRejectedMessages(), 1u);
}

TEST(RTCM2Codec, Type59LayoutsAndSwitches)
{
    LoopT loop;
    loop.encoder.setLogWriter(&loop.log);
    Msg59SPVRT sp{header(59), {{'S', 'P', 'x'}, -1, INT32_MAX, INT32_MIN, -128, 0, 127, 0xFFFFFFFFu}, {}};
    for (unsigned i = 0; i < MAX_ENTRIES; ++i) {
        // These are signed 12-bit fields, from -2048 to 2047, and four of them make an entry of 48
        // bits, exactly two data words.
        sp.entries[i] = {{-2048, 2047, static_cast<int16_t>(i), -1}};
    }
    Msg59AdVVRT adv{header(59), {{'A', 'd', 'V'}, 31, 3, 0x80000001u}, {}};
    for (unsigned i = 0; i < MAX_ENTRIES; ++i) {
        // The corrections are signed fields of 10 bits, -512 to 511, and 11 bits, -1024 to 1023.
        // Giving the two of each width opposite limits also reveals swapped fields.
        adv.entries[i] = {static_cast<uint8_t>(i), 1, 0, -512, 1023, 511, -1024};
    }
    loop.encoder.procMsg59_SPVR(&sp, 12);
    loop.encoder.procMsg59_AdVVR(&adv, 12);
    for (const BytesT& f : loop.log.frames) {
        loop.feeder.write(f.data(), 0);
    }
    ASSERT_EQ(loop.collector.sp.size(), 1u);
    ASSERT_EQ(loop.collector.adv.size(), 1u);
    // Twelve entries would need 34 words: the frame ends after eleven, N stays right.
    EXPECT_EQ(loop.log.frames[0].size(), 96u);
    // Eleven entries give 30 data words, with the header 32 words or 96 bytes. A twelfth would
    // make 32 data words, and N, a five-bit number, ends at 31.
    EXPECT_EQ(loop.collector.sp[0].second, 11);
    EXPECT_EQ(std::memcmp(loop.collector.sp[0].first.entries, sp.entries, 11 * sizeof(Msg59SPVREntryT)), 0);
    EXPECT_EQ(loop.collector.sp[0].first.spHeader.lZ, INT32_MIN);
    EXPECT_EQ(loop.collector.adv[0].second, 12);
    EXPECT_EQ(loop.collector.adv[0].first.advHeader.ulSatMask, 0x80000001u);
    for (unsigned i = 0; i < MAX_ENTRIES; ++i) {
        const Msg59AdVVREntryT& a = adv.entries[i];
        const Msg59AdVVREntryT& b = loop.collector.adv[0].first.entries[i];
        EXPECT_EQ(std::tie(a.uiIod, a.bScale10, a.bScale11, a.nCorr10a, a.nCorr11a, a.nCorr10b, a.nCorr11b),
                  std::tie(b.uiIod, b.bScale10, b.bScale11, b.nCorr10a, b.nCorr11a, b.nCorr10b, b.nCorr11b));
    }

    // Both type 59 switches are off now. The same frames were decoded above, so if the counts stay
    // at one, it is the switches that hold the messages back.
    structRTCM2HiDecSettings off{22, 0, 0};
    loop.decoder.applySettings(&off);
    for (const BytesT& f : loop.log.frames) {
        loop.feeder.write(f.data(), 0);
    }
    EXPECT_EQ(loop.collector.sp.size(), 1u);
    EXPECT_EQ(loop.collector.adv.size(), 1u);
}

TEST(RTCM2Codec, StationFilterAndPortOutput)
{
    MessageBufferWriterC port;
    // Here the encoder writes to a port, so the bytes carry parity and the transmission byte form
    // and must pass through the frame decoder first.
    RTCM2HiEncoderC encoder(&port);
    Msg3T from5{header(3, 5), 1, 2, 3};
    Msg3T from6{header(3, 6), 4, 5, 6};
    encoder.procMsg3(&from5);
    encoder.procMsg3(&from6);
    encoder.procMsg3(&from5);

    RTCM2DecoderC frames;
    RTCM2HiDecoderC messages;
    MessageCollectorC collector;
    frames.attach(&messages);
    messages.attach(&collector);
    // ACCEPT_FIRST takes the station from the first message that arrives. That is station 5, so
    // the message from 6 is dropped and the third, again from 5, passes.
    messages.SetRefStnAcceptance({CIO::ACCEPT_FIRST, 0});
    CIO::TEST::feedInChunks(frames, port.bytes, 3, 5);
    ASSERT_EQ(collector.msg3.size(), 2u);
    EXPECT_EQ(collector.msg3[1].lX, 1);
    // The station picked by the filter can be read back: the 0 set above has become 5.
    EXPECT_EQ(messages.getRefStnAcceptance().unStationId, 5);
    messages.detach(&collector);
    frames.detach(&messages);
}

// These records were encoded once and the byte stream decoded by RTKLIB 2.4.3 b34:
//   convbin ours.rtcm2 -r rtcm2 -tr 2012/10/12 23:07:00 -v 2.11 -od -os -o ours2.obs
//   APPROX POSITION XYZ -3869297.5100 3436571.3300 3717369.3800 (message 3)
//   G03: L1 -482253.082 (message 18, RTKLIB's sign), C1 20213931.120 (message 19)
// The encoder must keep writing exactly this stream.
TEST(RTCM2Codec, EncodedStreamReadByIndependentDecoder)
{
    const char* hex =
        "6641636c6e4571777e46575c7f7541556262775253554b5a776b77576a5e6649616c6545717b795540436b40607f7c7f474f5a4f"
        "4b6a6c59765c53457a4e4c465340436b40607f7c7f7065437e577274597e5c53517a4e4841796863404a7e6a5d5d486d6c6a7465"
        "485448685561";
    BytesT expected;
    // Two hex digits make one byte. Testing p[1] as well keeps the step of two from jumping over
    // the terminating zero.
    for (const char* p = hex; p[0] != '\0' && p[1] != '\0'; p += 2) {
        expected.push_back(static_cast<unsigned char>(std::stoi(std::string(p, 2), nullptr, 16)));
    }
    MessageBufferWriterC port;
    RTCM2HiEncoderC encoder(&port);
    // The headers are written out in full here, as station, Z count and sequence number are part
    // of the expected bytes.
    Msg3T m3{{0x66, 77, 3, 3000, 1, 0, 0}, -386929751, 343657133, 371736938};
    encoder.procMsg3(&m3);
    Msg18_v22_23T m18{{0x66, 77, 18, 3000, 2, 0, 0}, {0, 0, 200000}, {}};
    m18.entries[0] = {3, 0, 0, 0, 123456789, 0, 0};
    Msg19_v22_23T m19{{0x66, 77, 19, 3000, 3, 0, 0}, {0, 0, 200000}, {}};
    m19.entries[0] = {3, 0, 0, 0, 1010696556, 0, 0};
    encoder.procMsg18_v22_23(&m18, 1);
    encoder.procMsg19_v22_23(&m19, 1);
    // Parity depends on the last two bits of the word before, across frame borders too, so the
    // expected bytes hold only for this order of calls.
    encoder.procMsg3(&m3);
    // The frames have 6, 5, 5 and 6 words of 30 bits. At six bits to a byte that makes 110 bytes.
    EXPECT_EQ(port.bytes, expected);
    // Ties the encoded integers to the values the other decoder printed: 123456789 / 256 is
    // 482253.082 cycles, and 1010696556 * 0.02 is 20213931.12 m.
    EXPECT_NEAR(m18.entries[0].lCarrierPhase / 256.0, 482253.082, 1e-3);
    EXPECT_NEAR(m19.entries[0].ulPseudorange * 0.02, 20213931.120, 1e-6);
}
