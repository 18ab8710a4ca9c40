#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Cio/Cio_Com/tests/CIO_TestStream.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_Frame.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Consumer.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Decoder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Encoder.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace CIO::RTCM2;
using CIO::TEST::BytesT;

namespace {

class FrameCollectorC : public RTCM2ConsumerC {
public:
    void procRTCM2(const unsigned char* frame) override
    {
        frames.emplace_back(frame, frame + frameLength(frame));
        ++types[frame[1] >> 2];
    }
    std::vector<BytesT> frames;
    std::map<int, int> types;
};

class BufferWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        bytes.insert(bytes.end(), data, data + length);
        return 0;
    }
    void discardWr() override {}
    BytesT bytes;
};

// A frame of `n` data words with a recognisable pattern.
BytesT makeFrame(unsigned type, unsigned station, unsigned n, unsigned char fill)
{
    BytesT frame(3 * (n + 2));
    frame[0] = DEFAULT_PREAMBLE;
    frame[1] = static_cast<unsigned char>((type << 2) | (station >> 8));
    frame[2] = static_cast<unsigned char>(station);
    frame[3] = 0x12;
    frame[4] = 0x35;
    frame[5] = static_cast<unsigned char>(n << 3);
    for (size_t i = 6; i < frame.size(); ++i) {
        frame[i] = static_cast<unsigned char>(fill + i * 37);
    }
    return frame;
}

BytesT encodeFrames(const std::vector<BytesT>& frames, const structRTCM2DecEncSettings& settings)
{
    BufferWriterC port;
    RTCM2EncoderC encoder;
    encoder.applySettings(&settings);
    encoder.setWriter(&port);
    for (const BytesT& f : frames) {
        encoder.writeRTCM2Msg(f.data(), static_cast<unsigned short>(f.size() / 3));
    }
    return port.bytes;
}

} // namespace

namespace {

// The six parity equations of the GPS navigation message, written out: data
// bit d1 is the word's highest, D25 comes first in the parity field.
unsigned char parityByTheEquations(uint32_t data, bool d29Star, bool d30Star)
{
    const auto sum = [data](std::initializer_list<int> bits) {
        unsigned x = 0;
        for (int d : bits) {
            x ^= (data >> (24 - d)) & 1u;
        }
        return x;
    };
    const unsigned s29 = d29Star ? 1u : 0u, s30 = d30Star ? 1u : 0u;
    const unsigned d25 = s29 ^ sum({1, 2, 3, 5, 6, 10, 11, 12, 13, 14, 17, 18, 20, 23});
    const unsigned d26 = s30 ^ sum({2, 3, 4, 6, 7, 11, 12, 13, 14, 15, 18, 19, 21, 24});
    const unsigned d27 = s29 ^ sum({1, 3, 4, 5, 7, 8, 12, 13, 14, 15, 16, 19, 20, 22});
    const unsigned d28 = s30 ^ sum({2, 4, 5, 6, 8, 9, 13, 14, 15, 16, 17, 20, 21, 23});
    const unsigned d29 = s30 ^ sum({1, 3, 5, 6, 7, 9, 10, 14, 15, 16, 17, 18, 21, 22, 24});
    const unsigned d30 = s29 ^ sum({3, 5, 6, 8, 9, 10, 11, 13, 15, 19, 22, 23, 24});
    return static_cast<unsigned char>(d25 << 5 | d26 << 4 | d27 << 3 | d28 << 2 | d29 << 1 | d30);
}

} // namespace

TEST(RTCM2Frame, ParityFollowsTheNavigationMessageEquations)
{
    std::mt19937 random(1316);
    for (int k = 0; k < 200000; ++k) {
        // Every single bit set once, then random words.
        const uint32_t data = k < 24 ? 1u << k : static_cast<uint32_t>(random()) & 0xFFFFFFu;
        for (int stars = 0; stars < 4; ++stars) {
            ASSERT_EQ(calcParity(data, stars & 1, stars & 2), parityByTheEquations(data, stars & 1, stars & 2))
                << std::hex << data << " stars " << stars;
        }
    }
}

TEST(RTCM2Frame, EncodeDecodeAcrossFramesInBothByteForms)
{
    const std::vector<BytesT> frames = {makeFrame(18, 1023, 0, 1), makeFrame(19, 5, 31, 2), makeFrame(1, 0, 7, 3),
                                        makeFrame(3, 77, 4, 0xFF)};
    for (const structRTCM2DecEncSettings settings :
         {DEFAULT_DEC_ENC_SETTINGS, structRTCM2DecEncSettings{8, false, DEFAULT_PREAMBLE},
          structRTCM2DecEncSettings{6, true, DEFAULT_PREAMBLE}}) {
        SCOPED_TRACE(int(settings.uiBitsPerByte) * 10 + settings.bLineEnd);
        // A last frame pushes the final bits of an 8-bit stream out of the encoder.
        std::vector<BytesT> sent = frames;
        sent.push_back(makeFrame(3, 1, 4, 9));
        BytesT stream = encodeFrames(sent, settings);
        if (settings.uiBitsPerByte == 6) {
            for (unsigned char b : stream) {
                EXPECT_TRUE((b & 0xC0) == 0x40 || (settings.bLineEnd && b == 13));
            }
        }
        RTCM2DecoderC decoder;
        decoder.applySettings(&settings);
        FrameCollectorC collector;
        decoder.attach(&collector);
        CIO::TEST::feedInChunks(decoder, stream, 4, 13);
        ASSERT_GE(collector.frames.size(), frames.size());
        EXPECT_EQ(std::vector<BytesT>(collector.frames.begin(), collector.frames.begin() + 4), frames);
        decoder.detach(&collector);
    }
}

TEST(RTCM2Frame, StreamStartingMidFrameAndStrayBytes)
{
    const std::vector<BytesT> frames = {makeFrame(1, 3, 5, 1), makeFrame(2, 3, 5, 2), makeFrame(3, 3, 4, 3)};
    const BytesT stream = encodeFrames(frames, DEFAULT_DEC_ENC_SETTINGS);
    RTCM2DecoderC decoder;
    FrameCollectorC collector;
    decoder.attach(&collector);
    // Starts 17 bytes into the first frame; a CR inside the second frame drops it.
    BytesT cut(stream.begin() + 17, stream.end());
    const size_t second = 7 * 30 / 6 - 17 + 10; // ten bytes into the second frame
    cut.insert(cut.begin() + static_cast<long>(second), 0x0D);
    CIO::TEST::feedInChunks(decoder, cut, 2, 9);
    EXPECT_EQ(collector.frames, std::vector<BytesT>{frames[2]});
    decoder.detach(&collector);
}

TEST(RTCM2Frame, InvertedPreambleIsFound)
{
    // After a word ending in D30 = 1 the next preamble goes out inverted (0x99 on the wire).
    std::vector<BytesT> frames;
    for (unsigned char fill = 0; fill < 40; ++fill) {
        frames.push_back(makeFrame(9, 3, 1, fill));
    }
    const BytesT stream = encodeFrames(frames, DEFAULT_DEC_ENC_SETTINGS);
    RTCM2DecoderC decoder;
    FrameCollectorC collector;
    decoder.attach(&collector);
    CIO::TEST::feed(decoder, stream);
    EXPECT_EQ(collector.frames, frames); // some of these start with D30* = 1
    decoder.detach(&collector);
}

// RTKLIB 2.4.3 b34, once:
//   convbin testglo.rtcm2 -r rtcm2 -tr 2012/10/12 23:07:00 -trace 3 -o r2.obs
//   grep -o "decode_rtcm2: type=[ 0-9]*" convbin.trace | sort | uniq -c
//     185 type=1, 18 type=3, 744 type=18, 744 type=19, 36 type=22
// RTKLIB's first frame is the type 18 at byte 2942; the type 1 before it, right after the text
// at the start of the file, is found here because the first word's D29* and D30* are not taken
// as received but tried in all four combinations: 186 frames of type 1.
TEST(RTCM2Recording, TestgloFrameCountsAgreeWithIndependentDecoder)
{
    TS_REQUIRE_DATA(CIO::TEST::recordingName("testglo.rtcm2"));
    const BytesT stream = CIO::TEST::readRecording("testglo.rtcm2");
    for (unsigned seed : {1u, 2u}) {
        RTCM2DecoderC decoder;
        FrameCollectorC collector;
        decoder.attach(&collector);
        CIO::TEST::feedInChunks(decoder, stream, seed);
        EXPECT_EQ(collector.types, (std::map<int, int>{{1, 186}, {3, 18}, {18, 744}, {19, 744}, {22, 36}}));
        decoder.detach(&collector);
    }
}
