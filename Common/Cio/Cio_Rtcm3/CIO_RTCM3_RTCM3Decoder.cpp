/*
 * Scans a buffer for frames and returns how many bytes are finished with. An incomplete frame at
 * the end is not counted, so it must be presented again from its preamble once more bytes have
 * arrived. The read limit tells how many bytes the next attempt needs.
 */
#include "Cio/Cio_Rtcm3/CIO_RTCM3_RTCM3Decoder.h"

#include "Cio/Cio_Rtcm3/CIO_RTCM3_Frame.h"

namespace CIO::RTCM3 {

RTCM3DecoderC::RTCM3DecoderC() : BSS::BIO::DecoderC(MAX_FRAME_LENGTH)
{
    reset_();
}

void RTCM3DecoderC::reset_()
{
    m_readLimits.clearTriggerSet();
    m_readLimits.setNumBytes(MIN_FRAME_LENGTH);
}

void RTCM3DecoderC::reset()
{
    BSS::BIO::DecoderC::reset();
    reset_();
}

unsigned short RTCM3DecoderC::decode(const unsigned char* buffer, unsigned short length)
{
    unsigned p = 0;
    unsigned wanted = MIN_FRAME_LENGTH;
    while (p < length) {
        if (buffer[p] != PREAMBLE) {
            ++p;
            continue;
        }
        // Too short to be worth reading a length; wanted stays at the minimum of 6.
        if (length - p < 4) {
            break;
        }
        const unsigned frameLength = payloadLength(buffer + p) + 6u;
        // A header announcing 19 payload bytes makes the next read wait for 25.
        if (length - p < frameLength) {
            wanted = frameLength;
            break;
        }
        if (isCorrectRTCM3(buffer + p)) {
            provideRTCM3(buffer + p);
            p += frameLength;
        } else {
            ++p; // a preamble inside a damaged frame may start a good one
        }
    }
    m_readLimits.setNumBytes(static_cast<short>(wanted));
    return static_cast<unsigned short>(p);
}

} // namespace CIO::RTCM3
