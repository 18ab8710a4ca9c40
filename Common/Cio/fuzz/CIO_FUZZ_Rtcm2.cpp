// Fuzz target: an RTCM 2 byte stream in both byte forms through the frame and
// message decoders, and the same bytes as a frame of data words for both
// message layouts.
#include "Cio/Cio_Rtcm2/CIO_RTCM2_Frame.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2Decoder.h"
#include "Cio/Cio_Rtcm2/CIO_RTCM2_RTCM2HiDecoder.h"
#include "Cio/fuzz/CIO_FUZZ_Feed.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CIO::RTCM2;
    if (size < 2) {
        return 0;
    }
    const structRTCM2DecEncSettings settings{static_cast<uint8_t>(data[0] & 1 ? 8 : 6), (data[0] & 2) != 0,
                                             DEFAULT_PREAMBLE};
    const structRTCM2HiDecSettings layout{static_cast<uint16_t>(data[0] & 4 ? 21 : 22), 1, 1};
    RTCM2DecoderC frames;
    RTCM2HiDecoderC messages;
    frames.applySettings(&settings);
    messages.applySettings(&layout);
    messages.SetRefStnAcceptance({static_cast<int32_t>((data[0] >> 3) % 3), data[1]});
    frames.attach(&messages);
    CIO::FUZZ::feedInChunks(frames, data + 1, size - 1, data[0]);

    unsigned char frame[MAX_FRAME_LENGTH] = {};
    const size_t words = std::min<size_t>((size - 1) / 3, MAX_FRAME_WORDS);
    if (words >= 2) {
        std::memcpy(frame, data + 1, 3 * words);
        frame[5] = static_cast<unsigned char>(((words - 2) << 3) | (frame[5] & 7));
        messages.procRTCM2(frame);
    }
    frames.detach(&messages);
    return 0;
}
