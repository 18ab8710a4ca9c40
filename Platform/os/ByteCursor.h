#pragma once
// Reads the fields of a binary layout (a frame body, a stored record, a file
// header) from a byte range, never past its end.
//
// A read that does not fit fails the cursor for good: it yields zero (a byte
// copy writes zeros), moves nothing, and every later read fails as well. So a
// decoder reads a whole record and then asks ok() once, instead of checking
// the room before each field. The byte order is given at construction.
#include "os/ByteOrder.h"

#include <cstddef>
#include <cstdint>

namespace OS {

class ByteCursorC {
public:
    ByteCursorC(const unsigned char* data, std::size_t size, ByteOrderT order)
        : m_data(data), m_size(size), m_order(order)
    {
    }

    bool ok() const { return m_ok; }
    // Every byte read, and no read failed.
    bool atEnd() const { return m_ok && m_at == m_size; }
    std::size_t position() const { return m_at; }
    std::size_t size() const { return m_size; }
    // Bytes left to read; none once the cursor failed.
    std::size_t remaining() const { return m_ok ? m_size - m_at : 0; }
    bool fits(std::size_t n) const { return m_ok && n <= m_size - m_at; }
    const unsigned char* here() const { return m_data + m_at; }

    // An offset beyond the end fails the cursor.
    void moveTo(std::size_t offset);
    void skip(std::size_t n) { take(n); }
    // The next n bytes, passed over; null when they do not fit.
    const unsigned char* take(std::size_t n);

    uint8_t u8() { return static_cast<uint8_t>(unsignedOf(1)); }
    int8_t i8() { return static_cast<int8_t>(u8()); }
    uint16_t u16() { return static_cast<uint16_t>(unsignedOf(2)); }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    uint32_t u24() { return static_cast<uint32_t>(unsignedOf(3)); }
    uint32_t u32() { return static_cast<uint32_t>(unsignedOf(4)); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32();
    double f64();
    void bytes(void* out, std::size_t n);
    // A zero-terminated text into `to` of `size` units, cut to fit as
    // copyText does (terminated, the rest cleared); the cursor moves past its
    // terminator. A text the end cuts off keeps the characters that are there
    // and fails the cursor.
    void text(char* to, std::size_t size);

private:
    uint64_t unsignedOf(unsigned n);

    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
    ByteOrderT m_order;
    bool m_ok = true;
};

} // namespace OS
