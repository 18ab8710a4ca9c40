#include "Cio/Cio_Rtcm2/CIO_RTCM2_Frame.h"

#include "Cio/Cio_Rtcm2/CIO_RTCM2_ParityTable.h"

namespace CIO::RTCM2 {

unsigned char calcParity(uint32_t data, bool d29Star, bool d30Star)
{
    unsigned parity = (d29Star ? D29_STAR_TERMS : 0u) ^ (d30Star ? D30_STAR_TERMS : 0u);
    for (unsigned i = 0; i < 24; ++i) {
        if ((data >> (23 - i)) & 1u) {
            parity ^= c_parityTerms[i];
        }
    }
    // The table counts D25 in bit 0; the word carries D25 first, in bit 5.
    unsigned char word = 0;
    for (unsigned b = 0; b < 6; ++b) {
        word = static_cast<unsigned char>(word | (((parity >> b) & 1u) << (5 - b)));
    }
    return word;
}

} // namespace CIO::RTCM2
