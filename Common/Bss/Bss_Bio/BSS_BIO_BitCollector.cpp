#include "Bss/Bss_Bio/BSS_BIO_BitCollector.h"

#include <algorithm>
#include <cstring>

namespace BSS::BIO {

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
    for (unsigned short i = n; i-- > 0; ++m_position) {
        const auto mask = static_cast<unsigned char>(0x80u >> (m_position & 7));
        if ((value >> i) & 1u) {
            m_buffer[m_position >> 3] |= mask;
        } else {
            m_buffer[m_position >> 3] &= static_cast<unsigned char>(~mask);
        }
    }
    return true;
}

bool BitCollectorC::skip(unsigned short n)
{
    if (n > getRemainingBits()) {
        m_overflow += n;
        return false;
    }
    m_position += n;
    return true;
}

BitExtractorC::BitExtractorC(const unsigned char* buffer, unsigned short size, unsigned short startBit)
    : m_buffer(buffer), m_totalBits(8u * size), m_position(std::min<uint32_t>(startBit, 8u * size))
{
}

uint32_t BitExtractorC::pop(unsigned short n)
{
    if (n > getRemainingBits()) {
        return 0;
    }
    uint32_t value = 0;
    for (unsigned short i = 0; i < n; ++i, ++m_position) {
        value = (value << 1) | ((m_buffer[m_position >> 3] >> (7 - (m_position & 7))) & 1u);
    }
    return value;
}

bool BitExtractorC::popBits(BitCollectorC* destination, unsigned short n)
{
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
