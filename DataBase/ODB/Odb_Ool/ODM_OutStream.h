#pragma once
// Writes the values of a stored binary block (a generic result, an attribute
// value): every number little-endian, no padding, no type tags of its own.
// Strings carry a 16-bit length (a wide string its count of 16-bit units)
// and no terminator.
//
// Made without a buffer the stream grows as it is written; made over a
// caller's buffer it writes into that buffer only. A value that does not fit,
// or a string too long for its 16-bit length, is not written (never cut or
// wrapped): the stream goes bad and the put raises 30005.
#include "os/ByteSink.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace ODM {

class OutStreamC {
public:
    OutStreamC();
    OutStreamC(unsigned char* buffer, std::size_t length);
    OutStreamC(const OutStreamC&) = delete;
    OutStreamC& operator=(const OutStreamC&) = delete;

    void putU8(uint8_t value);
    void putU16(uint16_t value);
    void putU32(uint32_t value);
    void putFloat(float value);
    void putDouble(double value);
    // The character '1' for true, '0' for false.
    void putBoolean(bool value);
    void putString(std::string_view text);
    void putWString(std::u16string_view text);

    bool bad() const { return !m_sink.ok(); }
    // Bytes written so far, from data() on.
    std::size_t outputCount() const { return m_sink.size(); }
    const unsigned char* data() const { return m_sink.data(); }

private:
    // Makes room for n more bytes when the stream grows.
    void reserve(std::size_t n);
    // Raises 30005 once a put did not fit.
    void check(unsigned long line) const;
    // One number of `size` bytes through the sink's writer of its kind.
    template <class T>
    void put(void (OS::ByteSinkC::*write)(T), T value, std::size_t size, unsigned long line);

    bool m_grows;
    std::vector<unsigned char> m_grown;
    OS::ByteSinkC m_sink;
};

} // namespace ODM
