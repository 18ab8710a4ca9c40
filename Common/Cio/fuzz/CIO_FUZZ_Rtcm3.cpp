// Fuzz target: an RTCM 3 byte stream in data-driven chunks through the frame
// and message decoders, and the same bytes as the payload of a good frame.
#include "Cio/Cio_Rtcm3/CIO_RTCM3_Frame.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3Decoder.h"
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3HiDecoder.h"
#include "Cio/fuzz/CIO_FUZZ_Feed.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CIO::RTCM3;
    if (size < 2) {
        return 0;
    }
    RTCM3DecoderC frames;
    RTCM3HiDecoderC messages;
    frames.attach(&messages);
    messages.SetRefStnAcceptance({static_cast<int32_t>(data[0] % 3), static_cast<uint16_t>(data[1] & 0x0F)});
    CIO::FUZZ::feedInChunks(frames, data + 1, size - 1, data[0]);

    unsigned char frame[MAX_FRAME_LENGTH];
    const size_t payload = std::min<size_t>(size - 1, MAX_PAYLOAD_LENGTH);
    std::memcpy(frame + 3, data + 1, payload);
    if (wrapRTCM3Msg(0, static_cast<unsigned short>(payload), sizeof frame, frame) != 0) {
        messages.procRTCM3(frame);
    }
    frames.detach(&messages);
    return 0;
}
