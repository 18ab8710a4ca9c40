/*
 * Cuts CMR packets out of a byte stream and provides those with a correct checksum. decode returns
 * how many bytes it is done with and sets the read limit for what is still needed.
 */
#include "Cio/Cio_Cmr/CIO_CMR_CMRDecoder.h"

#include "Cio/Cio_Cmr/CIO_CMR_Frame.h"

namespace CIO::CMR {

CMRDecoderC::CMRDecoderC() : BSS::BIO::DecoderC(MAX_PACKET_LENGTH)
{
    reset_();
}

void CMRDecoderC::reset_()
{
    m_readLimits.clearTriggerSet();
    m_readLimits.setNumBytes(MIN_PACKET_LENGTH);
}

void CMRDecoderC::reset()
{
    BSS::BIO::DecoderC::reset();
    reset_();
}

unsigned short CMRDecoderC::decode(const unsigned char* buffer, unsigned short length)
{
    unsigned p = 0;
    unsigned wanted = MIN_PACKET_LENGTH;
    while (p < length) {
        if (buffer[p] != STX) {
            ++p;
            continue;
        }
        if (length - p < 4) {
            break;
        }
        // A length byte of 10 means 16 bytes in all; with fewer at hand the packet stays
        // unconsumed and 16 becomes the limit.
        const unsigned packetLength = buffer[p + 3] + 6u;
        if (length - p < packetLength) {
            wanted = packetLength;
            break;
        }
        if (isCorrectCMR(buffer + p)) {
            provideCMR(buffer + p);
            p += packetLength;
        } else {
            // Moves on by one byte only, as a real packet may start inside the false one.
            ++p;
        }
    }
    m_readLimits.setNumBytes(static_cast<short>(wanted));
    return static_cast<unsigned short>(p);
}

} // namespace CIO::CMR
