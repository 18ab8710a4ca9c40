/*
 * Copies, compares and converts zero-terminated strings of 16-bit characters. The copying helpers
 * are not told the size of the destination, so the caller must provide the room. The UTF-8 pair
 * treats each 16-bit unit as one character of one to three bytes, and reports through its result
 * how far the text fitted or was valid.
 */
#include "Bss/Bss_Uti/BSS_UTI_WString.h"

void BSS_UTI_AsciiToWChar(char16_t* dst, const char* src, unsigned short n)
{
    for (unsigned short i = 0; i < n; ++i) {
        // Without the unsigned cast, a signed char 0xE9 would widen to 0xFFE9 instead of 0x00E9.
        dst[i] = static_cast<unsigned char>(src[i]);
        if (dst[i] == 0) {
            return;
        }
    }
}

namespace {
char narrow(char16_t c)
{
    return c >= 255 ? ' ' : static_cast<char>(c);
}
} // namespace

void BSS_UTI_WCharToAscii(const char16_t* src, char* dst)
{
    do {
        *dst++ = narrow(*src);
    } while (*src++ != 0);
}

void BSS_UTI_WCharToAscii(const char16_t* src, char* dst, unsigned short n)
{
    unsigned short i = 0;
    for (; i < n && src[i] != 0; ++i) {
        dst[i] = narrow(src[i]);
    }
    if (i < n) {
        dst[i] = '\0';
    }
}

unsigned short BSS_UTI_wcslen(const char16_t* s)
{
    unsigned short n = 0;
    while (s[n] != 0) {
        ++n;
    }
    return n;
}

char16_t* BSS_UTI_wcscpy(char16_t* dst, const char16_t* src)
{
    char16_t* out = dst;
    while ((*out++ = *src++) != 0) {
    }
    return dst;
}

char16_t* BSS_UTI_wcscat(char16_t* dst, const char16_t* src)
{
    // dst must already be terminated, with room behind its text for src and the terminator.
    BSS_UTI_wcscpy(dst + BSS_UTI_wcslen(dst), src);
    return dst;
}

char16_t* BSS_UTI_wcsncpy(char16_t* dst, const char16_t* src, unsigned short n)
{
    for (unsigned short i = 0; i < n; ++i) {
        dst[i] = src[i];
    }
    return dst;
}

signed char BSS_UTI_wcscmp(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b) {
        // Tested before the end, so a shorter string sorts first: "ab" against "abc" compares 0
        // with 'c' and gives -1.
        if (*a != *b) {
            return *a > *b ? 1 : -1;
        }
        if (*a == 0) {
            return 0;
        }
    }
}

short BSS_UTI_WCharToUtf8(const char16_t* src, unsigned short length, unsigned short size, char* dst)
{
    if (dst == nullptr || size < length + 1) {
        return -1;
    }
    // `needed` counts the bytes of every character, `written` only those stored.
    int needed = 0;
    int written = 0;
    bool fits = true;
    for (unsigned short i = 0; i < length && src[i] != 0; ++i) {
        const unsigned c = src[i];
        unsigned char bytes[3];
        int n = 0;
        if (c < 0x80) {
            bytes[n++] = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            bytes[n++] = static_cast<unsigned char>(0xC0 | (c >> 6));
            bytes[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else {
            // For 0x20AC the three parts are 0x2, 0x02 and 0x2C, giving the bytes E2 82 AC.
            bytes[n++] = static_cast<unsigned char>(0xE0 | (c >> 12));
            bytes[n++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            bytes[n++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
        needed += n;
        // Once a character is left out, later ones are too: the text stays a prefix.
        fits = fits && written + n <= size;
        if (fits) {
            for (int k = 0; k < n; ++k) {
                dst[written++] = static_cast<char>(bytes[k]);
            }
        }
    }
    // Text that fills dst to the last byte gets no terminator: 0x20AC with size 3 stores three
    // bytes and returns 3.
    if (written < size) {
        dst[written] = '\0';
    }
    return static_cast<short>(needed);
}

signed char BSS_UTI_Utf8ToWChar(const char* src, unsigned short length, short& used, char16_t* dst)
{
    if (src == nullptr) {
        used = 0;
        return 0;
    }
    for (unsigned short i = 0; i < length; ++i) {
        dst[i] = 0;
    }
    // A character takes at most three bytes, so this limit covers whatever fits dst.
    const int limit = used < 0 ? 3 * length : used;
    const auto* in = reinterpret_cast<const unsigned char*>(src);
    int pos = 0;
    unsigned short chars = 0;
    // pos moves on only after a character is stored, so `used` counts the bytes of completely
    // decoded characters, on errors too.
    auto finish = [&](signed char result) {
        used = static_cast<short>(pos);
        return result;
    };
    while (pos < limit && in[pos] != 0) {
        // Reached only when another nonzero byte follows, so text of exactly `length` characters
        // succeeds; dst then holds no terminator.
        if (chars == length) {
            return finish(-1);
        }
        const unsigned char lead = in[pos];
        int n = 1;
        unsigned value = lead;
        if (lead >= 0x80 && lead < 0xC0) {
            return finish(-3);
        }
        if (lead >= 0xC0) {
            n = lead < 0xE0 ? 2 : 3;
            value = lead & (n == 2 ? 0x1F : 0x0F);
        }
        // Checked before the continuation bytes are read, so none beyond the limit is touched.
        if (pos + n > limit) {
            return finish(-2);
        }
        for (int k = 1; k < n; ++k) {
            const unsigned char next = in[pos + k];
            if (next < 0x80 || next > 0xBF) {
                return finish(-3);
            }
            // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 3 * 64 + 0x29
            // = 0xE9.
            value = (value << 6) | (next & 0x3F);
        }
        dst[chars++] = static_cast<char16_t>(value);
        pos += n;
    }
    return finish(0);
}
