/*
 * Packs and unpacks bit fields through a running bit position. Both classes compare a request with
 * the bits left before they touch anything, so a refused one leaves buffer and position as they
 * were. popBits joins the two, reading from one and pushing into the other.
 */
#include "Bss/Bss_Bio/BSS_BIO_BitCollector.h"

#include <algorithm>
#include <cstring>

namespace BSS::BIO {

// A start bit behind the end is cut to the end, so getRemainingBits() gives 0 and does not wrap.
BitCollectorC::BitCollectorC(unsigned char* buffer, unsigned short size, unsigned short startBit)
    : m_buffer(buffer), m_totalBits(8u * size), m_position(std::min<uint32_t>(startBit, 8u * size))
{
    std::memset(m_buffer, 0, size);
}

bool BitCollectorC::push(uint32_t value, unsigned short n)
{
    if (n > getRemainingBits()) {
        m_overflow += n;
        return false;
    }
    // The bits up to the next byte boundary at a time, highest first.
    while (n > 0) {
        // Example: 6 bits of 101101 at position 5 put 101 into the low three bits of the first
        // byte, then 101 into the top three of the next.
        const unsigned used = m_position & 7u;
        const unsigned take = std::min<unsigned>(8u - used, n);
        const unsigned shift = 8u - used - take;
        const unsigned field = (1u << take) - 1u;
        const unsigned bits = (value >> (n - take)) & field;
        unsigned char& target = m_buffer[m_position >> 3];
        target = static_cast<unsigned char>((target & ~(field << shift)) | (bits << shift));
        m_position += take;
        n = static_cast<unsigned short>(n - take);
    }
    return true;
}

bool BitCollectorC::skip(unsigned short n)
{
    if (n > getRemainingBits()) {
        m_overflow += n;
        return false;
    }
    // The bits passed over keep the zeros from the constructor.
    m_position += n;
    return true;
}

BitExtractorC::BitExtractorC(const unsigned char* buffer, unsigned short size, unsigned short startBit)
    : m_buffer(buffer), m_totalBits(8u * size), m_position(std::min<uint32_t>(startBit, 8u * size))
{
}

bool BitExtractorC::popBits(BitCollectorC* destination, unsigned short n)
{
    // Checking both sides first means no push below can fail halfway; 70 bits move as 32, 32 and
    // 6.
    if (destination == nullptr || n > getRemainingBits() || n > destination->getRemainingBits()) {
        return false;
    }
    while (n > 0) {
        const unsigned short step = std::min<unsigned short>(n, 32);
        destination->pushBitsUl(pop(step), step);
        n = static_cast<unsigned short>(n - step);
    }
    return true;
}

bool BitExtractorC::skip(unsigned short n)
{
    if (n > getRemainingBits()) {
        return false;
    }
    m_position += n;
    return true;
}

} // namespace BSS::BIO
