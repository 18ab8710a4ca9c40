#pragma once
// Single-byte text in a fixed buffer of `Capacity` characters plus the
// terminator. File names are refused when they do not fit (a cut name would
// name another file); fixed text fields of files are cut to the field.

#include <cstddef>
#include <cstring>

namespace CVT {

template <size_t Capacity>
class FixedTextT {
public:
    static constexpr size_t kCapacity = Capacity;

    const char* get() const { return m_text; }

    // Null empties the text; false (text unchanged) when it is too long.
    bool assign(const char* text)
    {
        if (text == nullptr) {
            m_text[0] = '\0';
            return true;
        }
        const size_t length = std::strlen(text);
        if (length > Capacity) {
            return false;
        }
        std::memcpy(m_text, text, length + 1);
        return true;
    }

    // At most `length` bytes, ending at the first NUL, cut to the capacity.
    void assignField(const char* bytes, size_t length)
    {
        size_t n = 0;
        while (n < length && n < Capacity && bytes[n] != '\0') {
            m_text[n] = bytes[n];
            ++n;
        }
        m_text[n] = '\0';
    }

private:
    char m_text[Capacity + 1] = {};
};

} // namespace CVT
