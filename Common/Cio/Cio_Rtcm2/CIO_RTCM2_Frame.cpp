#include "Cio/Cio_Rtcm2/CIO_RTCM2_Frame.h"

#include "Cio/Cio_Rtcm2/CIO_RTCM2_ParityTable.h"

namespace CIO::RTCM2 {

namespace {

// The parity terms of a whole data byte at each of the word's three byte
// positions (d1..d8, d9..d16, d17..d24): a word takes three look-ups
// instead of one step per data bit.
struct ByteTermsT {
    unsigned char at[3][256];
};

constexpr ByteTermsT byteTerms()
{
    ByteTermsT terms{};
    for (unsigned position = 0; position < 3; ++position) {
        for (unsigned value = 0; value < 256; ++value) {
            unsigned parity = 0;
            for (unsigned bit = 0; bit < 8; ++bit) {
                if ((value >> (7 - bit)) & 1u) {
                    parity ^= c_parityTerms[8 * position + bit];
                }
            }
            terms.at[position][value] = static_cast<unsigned char>(parity);
        }
    }
    return terms;
}

// The table counts D25 in bit 0; the word carries D25 first, in bit 5.
struct WordOrderT {
    unsigned char of[64];
};

constexpr WordOrderT wordOrder()
{
    WordOrderT order{};
    for (unsigned parity = 0; parity < 64; ++parity) {
        for (unsigned b = 0; b < 6; ++b) {
            order.of[parity] = static_cast<unsigned char>(order.of[parity] | (((parity >> b) & 1u) << (5 - b)));
        }
    }
    return order;
}

constexpr ByteTermsT c_byteTerms = byteTerms();
constexpr WordOrderT c_wordOrder = wordOrder();

} // namespace

unsigned char calcParity(uint32_t data, bool d29Star, bool d30Star)
{
    const unsigned parity = (d29Star ? D29_STAR_TERMS : 0u) ^ (d30Star ? D30_STAR_TERMS : 0u) ^
                            c_byteTerms.at[0][(data >> 16) & 0xFFu] ^ c_byteTerms.at[1][(data >> 8) & 0xFFu] ^
                            c_byteTerms.at[2][data & 0xFFu];
    return c_wordOrder.of[parity];
}

} // namespace CIO::RTCM2
