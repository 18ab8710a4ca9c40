/*
 * Frames, sums and checks CMR packets, with one checksum routine shared by writing and checking.
 */
#include "Cio/Cio_Cmr/CIO_CMR_Frame.h"

namespace CIO::CMR {

unsigned char calcCMRChecksum(const unsigned char* packet)
{
    unsigned sum = 0;
    // Offsets 1 to 3 + N: with N = 2 that is bytes 1 to 5, without STX.
    for (unsigned i = 1; i < 4u + packet[3]; ++i) {
        sum += packet[i];
    }
    return static_cast<unsigned char>(sum);
}

bool isCorrectCMR(const unsigned char* packet)
{
    // The caller must hold all N + 6 bytes, since offset 5 + N is read.
    const unsigned n = packet[3];
    return packet[0] == STX && packet[5 + n] == ETX && packet[4 + n] == calcCMRChecksum(packet);
}

unsigned short wrapCMRMsg(unsigned char type, unsigned char dataLength, unsigned short bufferSize,
                          unsigned char* packet)
{
    const unsigned length = dataLength + 6u;
    if (bufferSize < length) {
        return 0;
    }
    packet[0] = STX;
    packet[1] = 0;
    packet[2] = type;
    packet[3] = dataLength;
    // Sums the three header bytes, so they must be set first.
    packet[4 + dataLength] = calcCMRChecksum(packet);
    packet[5 + dataLength] = ETX;
    return static_cast<unsigned short>(length);
}

} // namespace CIO::CMR
