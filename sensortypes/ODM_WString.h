#pragma once
// Fixed-capacity wide string: at most N 16-bit code units held inside the
// object, never allocating, copied bitwise. Names and texts cross library
// boundaries and sit inside records in this form. The units past the length
// are zero, whatever made or changed the string.
//
// Narrow input is one byte per character, widened without sign. Every 16-bit
// unit counts as one character (no surrogate handling). Overlong input gives
// the empty string rather than a truncated one.

#include <cstddef>
#include <cstdint>

namespace ODM {

template <unsigned N>
class WStringC {
public:
    static constexpr unsigned kCapacity = N;
    static constexpr unsigned kUtf8Budget = 3 * N;

    WStringC();
    explicit WStringC(char c);
    explicit WStringC(char16_t c);
    WStringC(const char* s);
    WStringC(const char16_t* s);
    WStringC(const WStringC&) = default;
    WStringC& operator=(const WStringC&) = default;
    ~WStringC() = default;

    unsigned int length() const { return m_length; }
    bool isEmpty() const { return m_length == 0; }
    const char16_t* wcstr() const { return m_chars; }
    static unsigned int wstrlen(const char16_t* s);

    // Narrow copy including the terminator; false when buf is too small or a
    // character does not fit in a byte (buf then holds the low bytes).
    bool cstr(char* buf, unsigned int size) const;
    int atoi() const;
    long atol() const;
    double atof() const;

    // Writes what fits and returns the bytes the whole text needs (without
    // the terminator). out may be null to measure.
    unsigned int convertToUtf8(char* out, unsigned int size) const;
    // len: byte budget in (0xFFFFFFFF = 3N), bytes consumed out.
    // 0 ok, -1 more than N characters, -2 truncated character, -3 bad byte.
    int assignFromUtf8(const char* in, unsigned int& len);
    // Replaces the text with formatted output; -1 for a missing or overlong
    // format. Output longer than N characters leaves the string empty.
    int sprintf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

    const WStringC& operator+=(char16_t c);
    const WStringC& operator+=(char c);
    const WStringC& operator+=(const WStringC& other);
    const WStringC& operator+=(const char16_t* s);
    const WStringC& operator+=(const char* s);
    WStringC operator+(const WStringC& other) const;
    // Keeps the len characters from pos; no change when they do not exist.
    void substr(unsigned short pos, unsigned short len);

    bool operator==(const WStringC& other) const;
    bool operator!=(const WStringC& other) const { return !(*this == other); }
    bool operator<=(const WStringC& other) const;

private:
    void clear();
    void appendUnit(char16_t c);

    char16_t m_chars[N + 1];
    uint32_t m_length;
};

// Records hold these strings by value: N+1 units, padded to 4, then the length.
static_assert(sizeof(WStringC<10>) == 28);
static_assert(sizeof(WStringC<16>) == 40);
static_assert(sizeof(WStringC<255>) == 516);

char16_t* wstrcpy(char16_t* dst, const char16_t* src);
// Stops after copying a 0 or after count units; never pads.
char16_t* wstrncpy(char16_t* dst, const char16_t* src, unsigned int count);

extern template class WStringC<10>;
extern template class WStringC<16>;
extern template class WStringC<24>;
extern template class WStringC<30>;
extern template class WStringC<32>;
extern template class WStringC<60>;
extern template class WStringC<64>;
extern template class WStringC<240>;
extern template class WStringC<254>;
extern template class WStringC<255>;

} // namespace ODM
