/*
 * XORs the range byte by byte and prints the high nibble first: "AB" gives "03", an empty range
 * "00".
 */
#include "Owi/Nmea/OWI_NMEA_Checksum.h"

namespace OWI::NMEA {

void computeChecksum(const unsigned char* from, const unsigned char* to, char out[3])
{
    static constexpr char digits[] = "0123456789ABCDEF";
    unsigned char sum = 0;
    for (; from < to; ++from) {
        sum ^= *from;
    }
    out[0] = digits[sum >> 4];
    out[1] = digits[sum & 0x0F];
    out[2] = '\0';
}

} // namespace OWI::NMEA
