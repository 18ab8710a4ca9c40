/*
 * Scans a buffer for QX2 frames and passes those with a correct checksum to provideQX2. The scan
 * returns how far it got and sets the read limit to the size it needs next.
 */
#include "Cio/Cio_Qx2/CIO_QX2_QX2Decoder.h"

#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"

namespace CIO::QX2 {

QX2DecoderC::QX2DecoderC() : BSS::BIO::DecoderC(MAX_FRAME_LENGTH)
{
    reset_();
}

void QX2DecoderC::reset_()
{
    m_readLimits.clearTriggerSet();
    m_readLimits.setNumBytes(MIN_FRAME_LENGTH);
}

void QX2DecoderC::reset()
{
    BSS::BIO::DecoderC::reset();
    reset_();
}

void QX2DecoderC::onChecksumError(const unsigned char*) {}

unsigned short QX2DecoderC::decode(const unsigned char* buffer, unsigned short length)
{
    unsigned p = 0;
    unsigned wanted = MIN_FRAME_LENGTH;
    while (p < length) {
        if (buffer[p] != SYNC1) {
            ++p;
            continue;
        }
        if (p + 1 >= length) {
            break;
        }
        if (buffer[p + 1] != SYNC2) {
            ++p;
            continue;
        }
        if (p + 3 >= length) {
            break;
        }
        const auto n = static_cast<uint16_t>(storedQX2Length(buffer + p) + 2);
        if (n > MAX_FRAME_LENGTH || n < 2) {
            ++p; // not a frame start (also a length that wraps)
            continue;
        }
        // Incomplete frame: p stays on its first byte and the whole frame length becomes the read
        // limit.
        if (p + n > length) {
            wanted = n;
            break;
        }
        if (n >= 4 && isCorrectQX2(buffer + p)) {
            provideQX2(buffer + p);
            p += n;
        } else {
            onChecksumError(buffer + p);
            // Moves one byte only, since a real frame may start inside the rejected one.
            ++p;
        }
    }
    m_readLimits.setNumBytes(static_cast<short>(wanted < 1 ? 1 : wanted));
    return static_cast<unsigned short>(p);
}

} // namespace CIO::QX2
