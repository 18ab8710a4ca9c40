#include "ODM_WString.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ODM {

template <unsigned N>
WStringC<N>::WStringC()
{
    clear();
}

template <unsigned N>
WStringC<N>::WStringC(char c) : WStringC(static_cast<char16_t>(static_cast<unsigned char>(c)))
{
}

template <unsigned N>
WStringC<N>::WStringC(char16_t c)
{
    clear();
    if (c != 0) {
        m_chars[0] = c;
        m_length = 1;
    }
}

template <unsigned N>
WStringC<N>::WStringC(const char* s)
{
    clear();
    if (s == nullptr) {
        return;
    }
    const size_t n = std::strlen(s);
    if (n > N) {
        return;
    }
    for (size_t i = 0; i < n; ++i) {
        m_chars[i] = static_cast<unsigned char>(s[i]);
    }
    m_length = static_cast<uint32_t>(n);
}

template <unsigned N>
WStringC<N>::WStringC(const char16_t* s)
{
    clear();
    if (s == nullptr) {
        return;
    }
    const unsigned n = wstrlen(s);
    if (n > N) {
        return;
    }
    std::memcpy(m_chars, s, n * sizeof(char16_t));
    m_length = n;
}

template <unsigned N>
unsigned int WStringC<N>::wstrlen(const char16_t* s)
{
    unsigned int n = 0;
    while (s[n] != 0) {
        ++n;
    }
    return n;
}

template <unsigned N>
void WStringC<N>::clear()
{
    std::memset(m_chars, 0, sizeof(m_chars));
    m_length = 0;
}

template <unsigned N>
bool WStringC<N>::cstr(char* buf, unsigned int size) const
{
    if (buf == nullptr || size <= m_length) {
        return false;
    }
    bool narrow = true;
    for (int i = static_cast<int>(m_length); i >= 0; --i) {
        const char16_t c = m_chars[i];
        narrow = narrow && c < 0x100;
        buf[i] = static_cast<char>(c & 0xFF);
    }
    return narrow;
}

template <unsigned N>
int WStringC<N>::atoi() const
{
    char scratch[N + 1];
    return cstr(scratch, sizeof(scratch)) ? std::atoi(scratch) : 0;
}

template <unsigned N>
long WStringC<N>::atol() const
{
    char scratch[N + 1];
    return cstr(scratch, sizeof(scratch)) ? std::atol(scratch) : 0;
}

template <unsigned N>
double WStringC<N>::atof() const
{
    char scratch[N + 1];
    return cstr(scratch, sizeof(scratch)) ? std::atof(scratch) : 0.0;
}

// The text is a sequence of 16-bit units as the stored form's readers
// know it: UTF-8 as Python's codec with the "surrogatepass" handler reads
// and writes it. A surrogate pair is one character of four bytes; a unit
// that is half a pair on its own keeps its three-byte form, so that every
// text written reads back unit for unit. Reading refuses overlong forms,
// stray or missing continuation bytes and lead bytes that start no
// character (C0, C1, F5 and above), and four-byte forms beyond U+10FFFF.
namespace utf8_detail {

inline bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
inline bool isContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

} // namespace utf8_detail

template <unsigned N>
unsigned int WStringC<N>::convertToUtf8(char* out, unsigned int size) const
{
    using namespace utf8_detail;
    const unsigned int space = out == nullptr ? 0 : size;
    unsigned int needed = 0;
    unsigned int written = 0;
    for (unsigned int i = 0; m_chars[i] != 0; ++i) {
        const char16_t u = m_chars[i];
        unsigned char bytes[4];
        unsigned int count;
        if (u < 0x80) {
            bytes[0] = static_cast<unsigned char>(u);
            count = 1;
        } else if (u < 0x800) {
            bytes[0] = static_cast<unsigned char>(0xC0 | (u >> 6));
            bytes[1] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            count = 2;
        } else if (isHighSurrogate(u) && isLowSurrogate(m_chars[i + 1])) {
            const char32_t c = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (m_chars[i + 1] - 0xDC00);
            bytes[0] = static_cast<unsigned char>(0xF0 | (c >> 18));
            bytes[1] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = static_cast<unsigned char>(0x80 | (c & 0x3F));
            count = 4;
            ++i;
        } else {
            bytes[0] = static_cast<unsigned char>(0xE0 | (u >> 12));
            bytes[1] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            bytes[2] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            count = 3;
        }
        if (written + count <= space) {
            for (unsigned int k = 0; k < count; ++k) {  // one to four bytes: no call
                out[written + k] = static_cast<char>(bytes[k]);
            }
            written += count;
        }
        needed += count;
    }
    if (written < space) {
        out[written] = 0;
    }
    return needed;
}

template <unsigned N>
int WStringC<N>::assignFromUtf8(const char* in, unsigned int& len)
{
    using namespace utf8_detail;
    const unsigned int budget = len == 0xFFFFFFFFu ? kUtf8Budget : len;
    len = 0;
    if (in == nullptr) {
        return 0;
    }
    // The units past the length are zero already: the new text overwrites
    // the old one's and only what is left of the old one is cleared, once,
    // however the decoding ends (a fresh string clears nothing here). The
    // bytes read and the units written are counted in locals, stored once.
    const unsigned int held = m_length;
    unsigned int used = 0;
    unsigned int units = 0;
    const auto finish = [&](int result) {
        for (unsigned int i = units; i < held; ++i) {
            m_chars[i] = 0;
        }
        m_length = units;
        len = used;
        return result;
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    // The ASCII run the text starts with (most texts are one), a unit a
    // byte: the loop below takes what follows it, if anything does.
    const unsigned int run = budget < N ? budget : N;
    while (used < run && bytes[used] - 1u < 0x7Fu) {
        m_chars[used] = static_cast<char16_t>(bytes[used]);
        ++used;
    }
    units = used;
    unsigned int decoded = used;
    while (used < budget && bytes[used] != 0) {
        const unsigned char b = bytes[used];
        if (b < 0x80) {  // ASCII, most text: one unit, nothing to check
            if (units < N) {
                m_chars[units++] = static_cast<char16_t>(b);
            }
            ++decoded;
            ++used;
            continue;
        }
        unsigned int size;
        char32_t c;
        if (b >= 0xC2 && b <= 0xDF) {
            size = 2;
            c = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            size = 3;
            c = b & 0x0F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            size = 4;
            c = b & 0x07;
        } else {
            return finish(-3);
        }
        if (budget - used < size) {
            return finish(-2);
        }
        for (unsigned int k = 1; k < size; ++k) {
            if (!isContinuation(bytes[used + k])) {
                return finish(-3);
            }
            c = (c << 6) | (bytes[used + k] & 0x3F);
        }
        // The shortest form only, and nothing beyond U+10FFFF.
        if ((size == 3 && c < 0x800) || (size == 4 && (c < 0x10000 || c > 0x10FFFF))) {
            return finish(-3);
        }
        char16_t pair[2];
        unsigned int count = 1;
        if (c >= 0x10000) {
            pair[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            pair[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            count = 2;
        } else {
            pair[0] = static_cast<char16_t>(c);
        }
        for (unsigned int k = 0; k < count; ++k) {
            if (units < N) {
                m_chars[units++] = pair[k];
            }
        }
        decoded += count;
        used += size;
    }
    return finish(decoded > N ? -1 : 0);
}

template <unsigned N>
int WStringC<N>::sprintf(const char* fmt, ...)
{
    if (fmt == nullptr || std::strlen(fmt) > N) {
        return -1;
    }
    char scratch[2 * N + 2];
    va_list args;
    va_start(args, fmt);
    const int produced = std::vsnprintf(scratch, sizeof(scratch), fmt, args);
    va_end(args);
    if (produced < 0) {
        return -1;
    }
    // Output cut by the scratch bound is longer than N in any case.
    *this = static_cast<size_t>(produced) < sizeof(scratch) ? WStringC(scratch) : WStringC();
    return produced;
}

template <unsigned N>
void WStringC<N>::appendUnit(char16_t c)
{
    if (m_length < N) {
        m_chars[m_length++] = c;
        m_chars[m_length] = 0;
    }
}

template <unsigned N>
const WStringC<N>& WStringC<N>::operator+=(char16_t c)
{
    appendUnit(c);
    return *this;
}

template <unsigned N>
const WStringC<N>& WStringC<N>::operator+=(char c)
{
    appendUnit(static_cast<unsigned char>(c));
    return *this;
}

template <unsigned N>
const WStringC<N>& WStringC<N>::operator+=(const WStringC& other)
{
    const WStringC o = other; // appending a string to itself
    unsigned int pos = m_length;
    for (unsigned int i = 0; i <= o.m_length && pos < N; ++i, ++pos) {
        m_chars[pos] = o.m_chars[i];
    }
    m_chars[pos] = 0;
    m_length = m_length + o.m_length < N ? m_length + o.m_length : N;
    return *this;
}

template <unsigned N>
const WStringC<N>& WStringC<N>::operator+=(const char16_t* s)
{
    return *this += WStringC(s);
}

template <unsigned N>
const WStringC<N>& WStringC<N>::operator+=(const char* s)
{
    return *this += WStringC(s);
}

template <unsigned N>
WStringC<N> WStringC<N>::operator+(const WStringC& other) const
{
    WStringC result = *this;
    result += other;
    return result;
}

template <unsigned N>
void WStringC<N>::substr(unsigned short pos, unsigned short len)
{
    if (static_cast<unsigned int>(pos) + len > m_length) {
        return;
    }
    std::memmove(m_chars, m_chars + pos, len * sizeof(char16_t));
    for (unsigned int i = len; i < N; ++i) {
        m_chars[i] = 0;
    }
    m_length = len;
}

template <unsigned N>
bool WStringC<N>::operator==(const WStringC& other) const
{
    return m_length == other.m_length && std::memcmp(m_chars, other.m_chars, m_length * sizeof(char16_t)) == 0;
}

template <unsigned N>
bool WStringC<N>::operator<=(const WStringC& other) const
{
    char mine[3 * N + 1];
    char theirs[3 * N + 1];
    convertToUtf8(mine, sizeof(mine));
    other.convertToUtf8(theirs, sizeof(theirs));
    return std::strcmp(mine, theirs) <= 0; // strcmp compares as unsigned bytes
}

template class WStringC<10>;
template class WStringC<16>;
template class WStringC<24>;
template class WStringC<30>;
template class WStringC<32>;
template class WStringC<60>;
template class WStringC<64>;
template class WStringC<240>;
template class WStringC<254>;
template class WStringC<255>;

char16_t* wstrcpy(char16_t* dst, const char16_t* src)
{
    unsigned int i = 0;
    do {
        dst[i] = src[i];
    } while (src[i++] != 0);
    return dst;
}

char16_t* wstrncpy(char16_t* dst, const char16_t* src, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i) {
        dst[i] = src[i];
        if (src[i] == 0) {
            break;
        }
    }
    return dst;
}

} // namespace ODM
