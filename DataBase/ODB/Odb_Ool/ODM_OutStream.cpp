/*
 * Serialises values through a byte sink that lies either over the caller's buffer or over a vector
 * the stream enlarges itself. Each put makes room for its whole length, writes through the sink
 * and then turns a bad sink into an error. The sink points into the vector's memory, so the two
 * are replaced together, in reserve().
 */
#include "ODB/Odb_Ool/ODM_OutStream.h"

#include "Api/ODM_DbError.h"

#include <algorithm>
#include <limits>

namespace ODM {

namespace {

constexpr const char* kOutStreamSource = "DataBase/ODB/Odb_Ool/ODM_OutStream";
constexpr std::size_t kFirstGrowth = 64;
constexpr std::size_t kMaxStringLength = std::numeric_limits<uint16_t>::max();

} // namespace

OutStreamC::OutStreamC() : m_grows(true), m_sink(nullptr, 0, OS::ByteOrderT::LITTLE)
{
}

OutStreamC::OutStreamC(unsigned char* buffer, std::size_t length)
    : m_grows(false), m_sink(buffer, length, OS::ByteOrderT::LITTLE)
{
}

void OutStreamC::reserve(std::size_t n)
{
    // A bad sink is kept, because putting a new one in its place would lose the failure.
    if (!m_grows || m_sink.fits(n) || !m_sink.ok()) {
        return;
    }
    const std::size_t used = m_sink.size();
    // Doubling keeps many small puts cheap, while used + n covers one large put: with 64 bytes
    // held and 60 used, a request for 202 gives max(128, 262, 64) = 262.
    m_grown.resize(std::max({2 * m_grown.size(), used + n, kFirstGrowth}));
    m_sink = OS::ByteSinkC(m_grown.data(), m_grown.size(), OS::ByteOrderT::LITTLE);
    (void)m_sink.take(used); // the bytes written before move with the buffer
}

void OutStreamC::check(unsigned long line) const
{
    if (bad()) {
        DbErrorC::throwSpecializedError(30005, "", "", kOutStreamSource, line);
    }
}

// `size` must equal what `write` emits, since room is made from it alone.
template <class T>
void OutStreamC::put(void (OS::ByteSinkC::*write)(T), T value, std::size_t size, unsigned long line)
{
    reserve(size);
    (m_sink.*write)(value);
    check(line);
}

// __LINE__ is taken here, so an error tells which put failed.
void OutStreamC::putU8(uint8_t value) { put(&OS::ByteSinkC::u8, value, 1, __LINE__); }

void OutStreamC::putU16(uint16_t value) { put(&OS::ByteSinkC::u16, value, 2, __LINE__); }

void OutStreamC::putU32(uint32_t value) { put(&OS::ByteSinkC::u32, value, 4, __LINE__); }

void OutStreamC::putFloat(float value) { put(&OS::ByteSinkC::f32, value, 4, __LINE__); }

void OutStreamC::putDouble(double value) { put(&OS::ByteSinkC::f64, value, 8, __LINE__); }

void OutStreamC::putBoolean(bool value)
{
    putU8(value ? '1' : '0');
}

void OutStreamC::putString(std::string_view text)
{
    // Tested before the cast below, which would turn 65536 into a length of 0.
    if (text.size() > kMaxStringLength) {
        DbErrorC::throwSpecializedError(30005, "A string of more than 65535 bytes has no length field.\n", "",
                                        kOutStreamSource, __LINE__);
    }
    reserve(2 + text.size());
    m_sink.u16(static_cast<uint16_t>(text.size()));
    m_sink.bytes(text.data(), text.size());
    check(__LINE__);
}

void OutStreamC::putWString(std::u16string_view text)
{
    if (text.size() > kMaxStringLength) {
        DbErrorC::throwSpecializedError(30005, "A string of more than 65535 characters has no length field.\n", "",
                                        kOutStreamSource, __LINE__);
    }
    // The length field counts units, not bytes: three units take 2 + 6 = 8 bytes.
    reserve(2 + 2 * text.size());
    m_sink.u16(static_cast<uint16_t>(text.size()));
    for (const char16_t c : text) {
        m_sink.u16(c);
    }
    check(__LINE__);
}

} // namespace ODM
