#pragma once
// Writes the fields of a binary layout (a frame body, a stored record, a file
// header) into a caller's buffer, never past its capacity.
//
// A value that does not fit is not written and fails the sink: nothing after
// it is written either, so a writer writes a whole record and then asks ok()
// once. rewind() goes back to an earlier size, dropping what was written after
// it and the failure (a list entry that did not fit is left out). The byte
// order is given at construction.
#include "os/ByteOrder.h"

#include <cstddef>
#include <cstdint>

namespace OS {

class ByteSinkC {
public:
    ByteSinkC(unsigned char* data, std::size_t capacity, ByteOrderT order)
        : m_data(data), m_capacity(capacity), m_order(order)
    {
    }

    bool ok() const { return m_ok; }
    // Bytes written so far.
    std::size_t size() const { return m_at; }
    std::size_t capacity() const { return m_capacity; }
    unsigned char* data() const { return m_data; }
    bool fits(std::size_t n) const { return m_ok && n <= m_capacity - m_at; }
    // Back to a size the sink had earlier.
    void rewind(std::size_t size);
    // The next n bytes, claimed for the caller to fill; null when they do not
    // fit.
    unsigned char* take(std::size_t n);

    void u8(uint8_t v) { putUnsigned(v, 1); }
    void i8(int8_t v) { u8(static_cast<uint8_t>(v)); }
    void u16(uint16_t v) { putUnsigned(v, 2); }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void u24(uint32_t v) { putUnsigned(v, 3); }
    void u32(uint32_t v) { putUnsigned(v, 4); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v);
    void f64(double v);
    void bytes(const void* from, std::size_t n);
    void zeros(std::size_t n);
    // The text up to its terminator, at most maxLength characters (null is
    // empty), then a zero.
    void text(const char* s, std::size_t maxLength);
    // A field of n bytes: the text cut to them (null is empty), zero-filled.
    void fixedText(const char* s, std::size_t n);

private:
    void putUnsigned(uint64_t v, unsigned n);

    unsigned char* m_data;
    std::size_t m_capacity;
    std::size_t m_at = 0;
    ByteOrderT m_order;
    bool m_ok = true;
};

} // namespace OS
