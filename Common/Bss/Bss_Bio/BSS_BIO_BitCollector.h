#pragma once
// Writes bit fields, most significant bit of the first byte first.
#include <cstdint>

namespace BSS::BIO {

class BitCollectorC {
public:
    // Zeroes the whole buffer; writing starts `startBit` bits into it.
    BitCollectorC(unsigned char* buffer, unsigned short size, unsigned short startBit);

    // Write the low n bits of the value. When fewer bits are free, nothing is
    // written, the overflow count grows by n and the result is false. The
    // collector keeps count of what it refused: an encoder writes its fields
    // and checks getOverflowBits() once before it sends.
    bool pushBitsUi(unsigned char value, unsigned short n) { return n <= 8 && push(value, n); }
    bool pushBitsUn(unsigned short value, unsigned short n) { return n <= 16 && push(value, n); }
    bool pushBitsUl(unsigned long value, unsigned short n) { return n <= 32 && push(value, n); }
    bool skip(unsigned short n);
    uint32_t getRemainingBits() const { return m_totalBits - m_position; }
    uint32_t getOverflowBits() const { return m_overflow; }

private:
    bool push(uint32_t value, unsigned short n);

    unsigned char* m_buffer;
    uint32_t m_totalBits;
    uint32_t m_position;
    uint32_t m_overflow = 0;
};

class BitExtractorC {
public:
    BitExtractorC(const unsigned char* buffer, unsigned short size, unsigned short startBit);

    // The next n bits as an unsigned number; 0, nothing consumed, when fewer
    // are left.
    unsigned char popBitsUi(unsigned short n) { return n <= 8 ? static_cast<unsigned char>(pop(n)) : 0; }
    unsigned short popBitsUn(unsigned short n) { return n <= 16 ? static_cast<unsigned short>(pop(n)) : 0; }
    unsigned long popBitsUl(unsigned short n) { return n <= 32 ? pop(n) : 0; }
    // Moves n bits into a collector; false, nothing moved, when fewer are left
    // here or free there.
    [[nodiscard]] bool popBits(BitCollectorC* destination, unsigned short n);
    // False, nothing skipped, when fewer are left; like the pops, for readers
    // that checked the size before they read.
    bool skip(unsigned short n);
    uint32_t getRemainingBits() const { return m_totalBits - m_position; }

private:
    // Inline: the message decoders read their fields with constant widths.
    uint32_t pop(unsigned short n)
    {
        if (n == 0 || n > getRemainingBits()) {
            return 0;
        }
        // The (at most five) bytes that hold the bits as one big-endian
        // number, less the bits behind the last one.
        const uint32_t first = m_position >> 3;
        const uint32_t last = (m_position + n - 1u) >> 3;
        uint64_t window = 0;
        for (uint32_t at = first; at <= last; ++at) {
            window = (window << 8) | m_buffer[at];
        }
        const uint32_t behind = 8u * (last + 1u) - (m_position + n);
        m_position += n;
        return static_cast<uint32_t>((window >> behind) & ((uint64_t{1} << n) - 1u));
    }

    const unsigned char* m_buffer;
    uint32_t m_totalBits;
    uint32_t m_position;
};

} // namespace BSS::BIO
