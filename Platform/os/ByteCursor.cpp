/*
 * Reads advance through take, which either passes over the bytes or marks the cursor failed. The
 * number readers turn its null into zero, and the floating-point ones reinterpret the bits of that
 * integer.
 */
#include "os/ByteCursor.h"

#include "os/FixedText.h"

#include <bit>
#include <cstring>

namespace OS {

void ByteCursorC::moveTo(std::size_t offset)
{
    if (!m_ok || offset > m_size) {
        m_ok = false;
        return;
    }
    m_at = offset;
}

const unsigned char* ByteCursorC::take(std::size_t n)
{
    if (!fits(n)) {
        m_ok = false;
        return nullptr;
    }
    const unsigned char* taken = m_data + m_at;
    m_at += n;
    return taken;
}

uint64_t ByteCursorC::unsignedOf(unsigned n)
{
    const unsigned char* p = take(n);
    return p != nullptr ? inUnsigned(p, n, m_order) : 0;
}

float ByteCursorC::f32() { return std::bit_cast<float>(static_cast<uint32_t>(unsignedOf(4))); }

double ByteCursorC::f64() { return std::bit_cast<double>(unsignedOf(8)); }

void ByteCursorC::bytes(void* out, std::size_t n)
{
    const unsigned char* p = take(n);
    // An empty copy may come with null pointers, which memcpy and memset do not accept.
    if (n == 0) {
        return;
    }
    if (p != nullptr) {
        std::memcpy(out, p, n);
    } else {
        std::memset(out, 0, n);
    }
}

void ByteCursorC::text(char* to, std::size_t size)
{
    const std::size_t left = remaining();
    const char* at = reinterpret_cast<const char*>(here());
    const std::size_t length = left != 0 ? strnlen(at, left) : 0;
    copyText(to, size, at, length);
    // The bytes "ab" and a terminator give length 2 and skip 3. Without the terminator the skip
    // does not fit and fails the cursor.
    skip(length + 1);
}

} // namespace OS
