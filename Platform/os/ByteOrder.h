#pragma once
// Multi-byte values of stored and sent layouts, assembled byte by byte in the
// layout's order: no alignment needed, and the host's own order never shows.
// The cursor and sink (ByteCursor.h, ByteSink.h) read and write whole layouts
// with these; a field read in place goes through them directly.
#include <bit>
#include <cstdint>
#include <cstring>

namespace OS {

// The order of a layout's multi-byte values; a cursor or sink is told it.
enum class ByteOrderT : unsigned char { LITTLE, BIG };

// The host's own order.
inline constexpr ByteOrderT c_hostOrder = std::endian::native == std::endian::little ? ByteOrderT::LITTLE : ByteOrderT::BIG;

// An unsigned value of n (1 to 8) bytes in the given order; the cursor moves
// past it. A value of 2, 4 or 8 bytes in the host's order is one load: the
// compiler does not merge the byte reads of the general form into one, and
// stored fields read in place (a record file's, on every step) take it.
inline uint64_t inUnsigned(const unsigned char*& cursor, unsigned n, ByteOrderT order)
{
    uint64_t value = 0;
    if (order == c_hostOrder && (n == 2 || n == 4 || n == 8)) {
        if (n == 2) {
            uint16_t v;
            std::memcpy(&v, cursor, sizeof v);
            value = v;
        } else if (n == 4) {
            uint32_t v;
            std::memcpy(&v, cursor, sizeof v);
            value = v;
        } else {
            std::memcpy(&value, cursor, sizeof value);
        }
    } else {
        for (unsigned i = 0; i < n; ++i) {
            const unsigned shift = order == ByteOrderT::LITTLE ? 8 * i : 8 * (n - 1 - i);
            value |= static_cast<uint64_t>(cursor[i]) << shift;
        }
    }
    cursor += n;
    return value;
}

// As inUnsigned: one store for 2, 4 or 8 bytes in the host's order.
inline void outUnsigned(unsigned char*& cursor, uint64_t value, unsigned n, ByteOrderT order)
{
    if (order == c_hostOrder && (n == 2 || n == 4 || n == 8)) {
        if (n == 2) {
            const auto v = static_cast<uint16_t>(value);
            std::memcpy(cursor, &v, sizeof v);
        } else if (n == 4) {
            const auto v = static_cast<uint32_t>(value);
            std::memcpy(cursor, &v, sizeof v);
        } else {
            std::memcpy(cursor, &value, sizeof value);
        }
    } else {
        for (unsigned i = 0; i < n; ++i) {
            const unsigned shift = order == ByteOrderT::LITTLE ? 8 * i : 8 * (n - 1 - i);
            cursor[i] = static_cast<unsigned char>(value >> shift);
        }
    }
    cursor += n;
}

} // namespace OS
