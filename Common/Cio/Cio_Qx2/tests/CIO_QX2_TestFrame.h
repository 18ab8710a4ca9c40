#pragma once
// A QX2 frame as the tests build it: sync, length, id, the sub-id when there
// is one, the body and the checksum that makes the sum of length to checksum
// zero. Summed here rather than by the codec, so that what the code under
// test writes is checked against a frame built independently. What the code
// writes to a pseudo-terminal is cut into frames by their length field.
#include "testsupport/TestSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace CIO::QX2::TEST {

// subId -1: none.
inline std::vector<std::uint8_t> qx2Frame(std::uint8_t id, int subId, const std::vector<std::uint8_t>& body)
{
    std::vector<std::uint8_t> frame{0x9C, 0xAE, 0, 0, id};
    if (subId >= 0) {
        frame.push_back(static_cast<std::uint8_t>(subId));
    }
    frame.insert(frame.end(), body.begin(), body.end());
    const std::size_t length = frame.size(); // with the checksum, without the sync
    frame[2] = static_cast<std::uint8_t>(length);
    frame[3] = static_cast<std::uint8_t>(length >> 8);
    unsigned sum = 0;
    for (std::size_t i = 2; i < frame.size(); ++i) {
        sum += frame[i];
    }
    const auto check = static_cast<std::uint16_t>(0x10000u - (sum & 0xFFFFu));
    frame.push_back(static_cast<std::uint8_t>(check));
    frame.push_back(static_cast<std::uint8_t>(check >> 8));
    return frame;
}

// Little-endian body bytes, appended field by field.
class BodyC {
public:
    using BytesT = std::vector<std::uint8_t>;

    BodyC& u8(unsigned v)
    {
        m_bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    BodyC& u16(unsigned v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    BodyC& u32(std::uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    BodyC& f32(float v)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    BodyC& f64(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        return u32(static_cast<std::uint32_t>(bits)).u32(static_cast<std::uint32_t>(bits >> 32));
    }
    // The text and its terminator.
    BodyC& str(const std::string& text) { return chars(text).u8(0); }
    // The text without terminator.
    BodyC& chars(const std::string& text)
    {
        m_bytes.insert(m_bytes.end(), text.begin(), text.end());
        return *this;
    }
    BodyC& fill(unsigned n, unsigned v)
    {
        m_bytes.insert(m_bytes.end(), n, static_cast<std::uint8_t>(v));
        return *this;
    }
    BodyC& run(unsigned n, unsigned first) // first, first + 1, ...
    {
        for (unsigned i = 0; i < n; ++i) {
            u8(first + i);
        }
        return *this;
    }
    const BytesT& bytes() const { return m_bytes; }

    // A whole frame around these bytes; subId -1: none.
    BytesT frame(unsigned char id, short subId = -1) const { return qx2Frame(id, subId, m_bytes); }

private:
    BytesT m_bytes;
};

// The next frame on the test's end of `line`: the header, then as many bytes
// as its length field says, each read waiting up to `timeoutMs`. What came
// when the frame does not complete in time.
inline std::vector<std::uint8_t> readQx2Frame(TestSupport::PtyPair& line, int timeoutMs)
{
    std::vector<std::uint8_t> frame = line.read(4, timeoutMs);
    if (frame.size() < 4) {
        return frame;
    }
    const std::size_t length = frame[2] | (frame[3] << 8);
    const std::vector<std::uint8_t> rest = line.read(length - 2, timeoutMs);
    frame.insert(frame.end(), rest.begin(), rest.end());
    return frame;
}

} // namespace CIO::QX2::TEST
