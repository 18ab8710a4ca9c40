/*
 * Writes claim their bytes through take(), which advances the position or fails the sink, and fill
 * them only when the claim succeeds. Once failed, the sink refuses even a claim of zero bytes
 * until rewind() clears the failure. Integers and the bit patterns of floats share putUnsigned(),
 * which applies the byte order.
 */
#include "os/ByteSink.h"

#include <bit>
#include <cstring>

namespace OS {

namespace {

std::size_t textLength(const char* s, std::size_t maxLength) { return s != nullptr ? strnlen(s, maxLength) : 0; }

} // namespace

void ByteSinkC::rewind(std::size_t size)
{
    // A size beyond the position is ignored and leaves a failure standing.
    if (size <= m_at) {
        m_at = size;
        m_ok = true;
    }
}

unsigned char* ByteSinkC::take(std::size_t n)
{
    if (!fits(n)) {
        m_ok = false;
        return nullptr;
    }
    unsigned char* taken = m_data + m_at;
    m_at += n;
    return taken;
}

void ByteSinkC::putUnsigned(uint64_t v, unsigned n)
{
    unsigned char* p = take(n);
    if (p != nullptr) {
        outUnsigned(p, v, n, m_order);
    }
}

void ByteSinkC::f32(float v) { putUnsigned(std::bit_cast<uint32_t>(v), 4); }

void ByteSinkC::f64(double v) { putUnsigned(std::bit_cast<uint64_t>(v), 8); }

void ByteSinkC::bytes(const void* from, std::size_t n)
{
    unsigned char* p = take(n);
    // text() passes a null source on with n 0, which memcpy must not be given.
    if (p != nullptr && n != 0) {
        std::memcpy(p, from, n);
    }
}

void ByteSinkC::zeros(std::size_t n)
{
    unsigned char* p = take(n);
    if (p != nullptr && n != 0) {
        std::memset(p, 0, n);
    }
}

void ByteSinkC::text(const char* s, std::size_t maxLength)
{
    bytes(s, textLength(s, maxLength));
    u8(0);
}

void ByteSinkC::fixedText(const char* s, std::size_t n)
{
    unsigned char* p = take(n);
    if (p == nullptr || n == 0) {
        return;
    }
    const std::size_t used = textLength(s, n);
    if (used != 0) {
        std::memcpy(p, s, used);
    }
    // With n 4, "ab" gets two zeros; "abcd" fills the field and has no terminator.
    std::memset(p + used, 0, n - used);
}

} // namespace OS
