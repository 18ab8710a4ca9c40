#pragma once
// Multi-byte values of stored and sent layouts, assembled byte by byte in the
// layout's order: no alignment needed, and the host's own order never shows.
// The cursor and sink (ByteCursor.h, ByteSink.h) read and write whole layouts
// with these; a field read in place goes through them directly.
#include <cstdint>

namespace OS {

// The order of a layout's multi-byte values; a cursor or sink is told it.
enum class ByteOrderT : unsigned char { LITTLE, BIG };

// An unsigned value of n (1 to 8) bytes in the given order; the cursor moves
// past it.
inline uint64_t inUnsigned(const unsigned char*& cursor, unsigned n, ByteOrderT order)
{
    uint64_t value = 0;
    for (unsigned i = 0; i < n; ++i) {
        const unsigned shift = order == ByteOrderT::LITTLE ? 8 * i : 8 * (n - 1 - i);
        value |= static_cast<uint64_t>(cursor[i]) << shift;
    }
    cursor += n;
    return value;
}

inline void outUnsigned(unsigned char*& cursor, uint64_t value, unsigned n, ByteOrderT order)
{
    for (unsigned i = 0; i < n; ++i) {
        const unsigned shift = order == ByteOrderT::LITTLE ? 8 * i : 8 * (n - 1 - i);
        cursor[i] = static_cast<unsigned char>(value >> shift);
    }
    cursor += n;
}

} // namespace OS
