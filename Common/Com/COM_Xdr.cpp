/*
 * Converts values between program variables and a bounded memory buffer, either as big-endian
 * binary or as text fields that end in a comma. One routine per type serves both directions: the
 * stream's x_op selects encode, decode or free, and its encoding selects the form. xdrmem_create
 * must set the stream up first, and decoding must call the routines in the order used for
 * encoding, because nothing in the stream names a field. The public routines lead into shared
 * helpers, which move cursor and left together through put and take. A false result can leave part
 * of a value written or consumed.
 */
#include "Com/COM_Xdr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace COM {

namespace {

constexpr char SEPARATOR = ',';
constexpr char QUOTE = '"';
constexpr char BYTE_QUOTE = '\'';
// Bounds the buffer in readFloatingText, which adds one byte for the terminator.
constexpr unsigned MAX_FLOAT_CHARACTERS = 30;
// Digits after the point that a double written as text may have.
constexpr short MAX_ACCURACY = 30;

// Zero counts as control, so the 0 that peek gives at the end of the input passes as an end of
// text. Bytes from 0x80 up do not count.
bool isControl(int c)
{
    return c >= 0 && c < 0x20;
}

// Looks at the next byte without consuming it. An exhausted stream and a real zero byte both give
// 0, so a caller that must tell them apart has to use take.
int peek(const XDR* xdrs)
{
    return xdrs->left > 0 ? *xdrs->cursor : 0;
}

// Consumes one byte. On an empty stream it returns false and leaves c and the stream as they were.
bool take(XDR* xdrs, unsigned char& c)
{
    if (xdrs->left <= 0) {
        return false;
    }
    c = *xdrs->cursor++;
    --xdrs->left;
    return true;
}

// The comma is optional here, so the last field of a text may end without one. At most one comma
// is consumed, which keeps an empty field after it visible.
void skipSeparator(XDR* xdrs)
{
    unsigned char c = 0;
    if (peek(xdrs) == SEPARATOR) {
        take(xdrs, c);
    }
}

// Writes all count bytes or none: the room is checked before the copy. The zero set after the data
// is not counted in left, and the next put overwrites it, so encoded text stays terminated after
// each step.
bool put(XDR* xdrs, const void* bytes, size_t count)
{
    if (xdrs->left < static_cast<long>(count)) {
        return false;
    }
    std::memcpy(xdrs->cursor, bytes, count);
    xdrs->cursor += count;
    xdrs->left -= static_cast<long>(count);
    *xdrs->cursor = '\0'; // the encode stream keeps a byte for it
    return true;
}

bool putChar(XDR* xdrs, char c)
{
    return put(xdrs, &c, 1);
}

bool putText(XDR* xdrs, const char* text)
{
    return put(xdrs, text, std::strlen(text));
}

// Sends the highest of the width low bytes first: 0x1234 with width 2 shifts by 8 and then by 0,
// giving 12 34. Width must not exceed 8, the size of the local array.
bool putBigEndian(XDR* xdrs, uint64_t value, unsigned width)
{
    unsigned char bytes[8];
    for (unsigned i = 0; i < width; ++i) {
        bytes[i] = static_cast<unsigned char>(value >> (8 * (width - 1 - i)));
    }
    return put(xdrs, bytes, width);
}

// Reverse of putBigEndian: 12 34 becomes 0x12, then 0x12 << 8 | 0x34 = 0x1234. If the input runs
// out midway, the bytes already read stay consumed.
bool getBigEndian(XDR* xdrs, uint64_t& value, unsigned width)
{
    value = 0;
    for (unsigned i = 0; i < width; ++i) {
        unsigned char c = 0;
        if (!take(xdrs, c)) {
            return false;
        }
        value = value << 8 | c;
    }
    return true;
}

// Gives 0 to 15 for a hex digit of either case and -1 for anything else, including the 0 from peek
// at the end of input.
int hexValue(int c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Optional '-' (signed types only), then decimal digits, or "0x" and hex
// digits; then ',' (consumed) or the end of the text.
bool readInteger(XDR* xdrs, bool isSigned, int64_t minimum, int64_t maximum, int64_t& out)
{
    unsigned char c = 0;
    bool negative = false;
    if (peek(xdrs) == '-') {
        if (!isSigned) {
            return false;
        }
        take(xdrs, c);
        negative = true;
    }
    unsigned base = 10;
    // left > 1 must be tested before cursor[1] is read, or a lone "0" at the end of the buffer
    // would be read past.
    if (peek(xdrs) == '0' && xdrs->left > 1 && (xdrs->cursor[1] == 'x' || xdrs->cursor[1] == 'X')) {
        take(xdrs, c);
        take(xdrs, c);
        base = 16;
    }
    uint64_t magnitude = 0;
    unsigned digits = 0;
    for (;;) {
        const int digit = hexValue(peek(xdrs));
        // A hex letter in a decimal number stops the loop here and then fails the check on the
        // following character, so "12a," is refused rather than read as 12.
        if (digit < 0 || static_cast<unsigned>(digit) >= base) {
            break;
        }
        take(xdrs, c);
        magnitude = magnitude * base + static_cast<unsigned>(digit);
        if (magnitude > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            return false;
        }
        ++digits;
    }
    const int next = peek(xdrs);
    // At least one digit is required, so "-", "0x" and an empty field fail. A number must be
    // followed by a comma, a control character or the end.
    if (digits == 0 || (next != SEPARATOR && !isControl(next))) {
        return false;
    }
    skipSeparator(xdrs);
    // The magnitude is at most the int64_t maximum here, so the negation cannot overflow.
    const int64_t value = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
    // The range is that of the target type, for hex as well: "0xffff" is 65535 and is refused for
    // a short instead of becoming -1.
    if (value < minimum || value > maximum) {
        return false;
    }
    out = value;
    return true;
}

// Shared by the integer routines; the type alone fixes the binary width and the text range. T must
// be narrower than 64 bits if unsigned, because the limits are passed to readInteger as int64_t.
template <class T>
bool integer(XDR* xdrs, T* value)
{
    constexpr bool isSigned = std::numeric_limits<T>::is_signed;
    constexpr unsigned width = sizeof(T);
    switch (xdrs->x_op) {
    case XDR_FREE:
        return true;
    case XDR_ENCODE:
        if (xdrs->encoding == XDR_BINARY) {
            // Sign extension does no harm, as only the low width bytes are sent: a short of -2
            // goes out as ff fe, and the cast back to short on decoding restores -2.
            return putBigEndian(xdrs, static_cast<uint64_t>(*value), width);
        } else {
            char text[32];
            if constexpr (isSigned) {
                std::snprintf(text, sizeof text, "%lld,", static_cast<long long>(*value));
            } else {
                std::snprintf(text, sizeof text, "%llu,", static_cast<unsigned long long>(*value));
            }
            return putText(xdrs, text);
        }
    case XDR_DECODE:
        if (xdrs->encoding == XDR_BINARY) {
            uint64_t raw = 0;
            if (!getBigEndian(xdrs, raw, width)) {
                return false;
            }
            *value = static_cast<T>(raw);
            return true;
        } else {
            int64_t read = 0;
            // The result goes to a local first, so a refused text leaves the caller's value
            // unchanged.
            if (!readInteger(xdrs, isSigned, static_cast<int64_t>(std::numeric_limits<T>::min()),
                             static_cast<int64_t>(std::numeric_limits<T>::max()), read)) {
                return false;
            }
            *value = static_cast<T>(read);
            return true;
        }
    }
    return false;
}

// Drops trailing zeros of a number's fraction and then a trailing point.
void trimFraction(char* text)
{
    // Without a point the trailing zeros are part of the whole number, and trimming would turn
    // "100" into "1". With one, "1.500" becomes "1.5" and "2.000" becomes "2".
    if (std::strchr(text, '.') == nullptr) {
        return;
    }
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == '0') {
        text[--length] = '\0';
    }
    if (length > 0 && text[length - 1] == '.') {
        text[--length] = '\0';
    }
}

bool writeDoubleText(XDR* xdrs, double value)
{
    // Limits the digits to 0 through 30: -1 counts as 0 and 40 as 30. This also bounds the length
    // of the formatted text.
    const int accuracy = xdrs->accuracy < 0 ? 0 : (xdrs->accuracy > MAX_ACCURACY ? MAX_ACCURACY : xdrs->accuracy);
    const double magnitude = std::fabs(value);
    char text[400];
    // Infinities and NaN have no text form here, so encoding fails before anything is written.
    if (!std::isfinite(value)) {
        return false;
    }
    // Very small and very large values use an exponent. Zero also comes this way, but its exponent
    // is 0, so it is written as plain "0,".
    if (magnitude < 1e-15 || magnitude > 1e15) {
        char formatted[80];
        std::snprintf(formatted, sizeof formatted, "%.*e", accuracy, value);
        // The mantissa is cut off from the exponent before trimming; otherwise the last zero of
        // "2.500e+20" would be taken from the exponent.
        char* exponent = std::strchr(formatted, 'e');
        if (exponent == nullptr) {
            return false;
        }
        *exponent++ = '\0';
        trimFraction(formatted);
        const long power = std::strtol(exponent, nullptr, 10);
        if (power == 0) {
            std::snprintf(text, sizeof text, "%s,", formatted);
        } else {
            // The exponent gets a sign and at least three digits: 2.5e20 with accuracy 3 is
            // formatted as "2.500e+20" and written as "2.5e+020,".
            std::snprintf(text, sizeof text, "%se%c%03ld,", formatted, power < 0 ? '-' : '+', power < 0 ? -power : power);
        }
    } else {
        // At most 16 digits stand before the point and 30 after it, so text has ample room, also
        // for the comma appended below. A value smaller than the accuracy can show is written as
        // 0.
        std::snprintf(text, sizeof text, "%.*f", accuracy, value);
        trimFraction(text);
        std::strcat(text, ",");
    }
    return putText(xdrs, text);
}

bool readFloatingText(XDR* xdrs, double& value)
{
    char text[MAX_FLOAT_CHARACTERS + 1];
    unsigned count = 0;
    unsigned char c = 0;
    // The test for 0 is needed because strchr also finds the terminator of its string, so the end
    // of input would otherwise match as a valid character.
    while (count < MAX_FLOAT_CHARACTERS && peek(xdrs) != 0 && std::strchr("0123456789+-.Ee", peek(xdrs)) != nullptr) {
        take(xdrs, c);
        text[count++] = static_cast<char>(c);
    }
    text[count] = '\0';
    if (count == 0) {
        return false;
    }
    char* end = nullptr;
    value = std::strtod(text, &end);
    // strtod must use up all collected characters. The loop only checks the character set, so "1e"
    // or "1-2" gets this far and is refused here.
    if (end != text + count) {
        return false;
    }
    skipSeparator(xdrs);
    return true;
}

// BitsT must be the unsigned integer of the same size as T: its bits are copied to and from the
// value with memcpy, and its size is the binary width.
template <class T, class BitsT>
bool floating(XDR* xdrs, T* value)
{
    switch (xdrs->x_op) {
    case XDR_FREE:
        return true;
    case XDR_ENCODE:
        // The binary form carries the bit pattern as it is, so infinities and NaN pass here
        // although the text form refuses them.
        if (xdrs->encoding == XDR_BINARY) {
            BitsT bits = 0;
            std::memcpy(&bits, value, sizeof bits);
            return putBigEndian(xdrs, bits, sizeof bits);
        }
        if constexpr (sizeof(T) == sizeof(float)) {
            char text[64];
            if (!std::isfinite(*value)) {
                return false;
            }
            // A float always has six digits after the point and ignores the stream's accuracy: 1.5
            // becomes "1.500000e+00,".
            std::snprintf(text, sizeof text, "%.6e,", static_cast<double>(*value));
            return putText(xdrs, text);
        } else {
            return writeDoubleText(xdrs, *value);
        }
    case XDR_DECODE:
        if (xdrs->encoding == XDR_BINARY) {
            uint64_t raw = 0;
            if (!getBigEndian(xdrs, raw, sizeof(BitsT))) {
                return false;
            }
            const BitsT bits = static_cast<BitsT>(raw);
            std::memcpy(value, &bits, sizeof bits);
            return true;
        } else {
            double read = 0;
            if (!readFloatingText(xdrs, read)) {
                return false;
            }
            *value = static_cast<T>(read);
            return true;
        }
    }
    return false;
}

// One character of a text: `wide` selects the 16-bit escapes.
bool writeTextChar(XDR* xdrs, uint32_t c, bool wide)
{
    // The longest result is a wide escape such as "\x00e9", six characters and the terminator.
    char text[8];
    // These four characters get a backslash. The quote would otherwise end a text early, and
    // readTextChar refuses a bare percent sign.
    if (c == '"' || c == '%' || c == '\\' || c == '~') {
        std::snprintf(text, sizeof text, "\\%c", static_cast<char>(c));
    } else if (c < 0x20 || c >= 0x80) {
        // The number of hex digits is fixed because the reader takes exactly that many: 0xe9 is
        // "\xe9" in the narrow form and "\x00e9" in the wide one.
        std::snprintf(text, sizeof text, wide ? "\\x%04x" : "\\x%02x", static_cast<unsigned>(c));
    } else {
        text[0] = static_cast<char>(c);
        text[1] = '\0';
    }
    return putText(xdrs, text);
}

// END is separate from FAILED because a quote is the normal end for textValue, while for a single
// character it is an error.
enum class CharReadT { CHAR, END, FAILED };

// A closing double quote ends a text and is left in the stream.
CharReadT readTextChar(XDR* xdrs, uint32_t& out, bool wide)
{
    const int next = peek(xdrs);
    unsigned char c = 0;
    if (next == QUOTE) {
        return CharReadT::END;
    }
    // The order matters: the percent sign is refused without being consumed, and isControl looks
    // at c only after take has filled it.
    if (next == '%' || !take(xdrs, c) || isControl(c)) {
        return CharReadT::FAILED;
    }
    if (c != '\\') {
        out = c;
        return CharReadT::CHAR;
    }
    if (!take(xdrs, c)) {
        return CharReadT::FAILED;
    }
    if (c == '"' || c == '%' || c == '\\' || c == '~') {
        out = c;
        return CharReadT::CHAR;
    }
    if (c != 'x' && c != 'X') {
        return CharReadT::FAILED;
    }
    out = 0;
    // Exactly two or four hex digits are consumed; fewer is a failure, and a further digit belongs
    // to the next character.
    for (unsigned i = 0; i < (wide ? 4u : 2u); ++i) {
        int digit = -1;
        if (!take(xdrs, c) || (digit = hexValue(c)) < 0) {
            return CharReadT::FAILED;
        }
        out = out << 4 | static_cast<uint32_t>(digit);
    }
    return CharReadT::CHAR;
}

// Single characters, in text followed by a comma. A comma as the value is written as ",,": the
// reader takes the first as the character and the second as the separator.
template <class T>
bool character(XDR* xdrs, T* value, bool wide)
{
    switch (xdrs->x_op) {
    case XDR_FREE:
        return true;
    case XDR_ENCODE:
        if (xdrs->encoding == XDR_BINARY) {
            return putBigEndian(xdrs, static_cast<std::make_unsigned_t<T>>(*value), sizeof(T));
        }
        // The unsigned cast keeps a negative char from being sign extended: 0xe9 stays 0xe9 and
        // fits the two-digit escape.
        return writeTextChar(xdrs, static_cast<std::make_unsigned_t<T>>(*value), wide) && putChar(xdrs, SEPARATOR);
    case XDR_DECODE:
        if (xdrs->encoding == XDR_BINARY) {
            uint64_t raw = 0;
            if (!getBigEndian(xdrs, raw, sizeof(T))) {
                return false;
            }
            *value = static_cast<T>(raw);
            return true;
        } else {
            uint32_t read = 0;
            if (readTextChar(xdrs, read, wide) != CharReadT::CHAR) {
                return false;
            }
            *value = static_cast<T>(read);
            skipSeparator(xdrs);
            return true;
        }
    }
    return false;
}

// Text form of counted bytes: an optional opening quote, hex pairs up to
// ',', a quote or the end, an optional closing quote, an optional ','.
bool readHexBytes(XDR* xdrs, unsigned char* bytes, unsigned maxLength, unsigned& length)
{
    unsigned char c = 0;
    if (peek(xdrs) == BYTE_QUOTE) {
        take(xdrs, c);
    }
    // Zeroed before the loop, so an empty field such as "," gives a length of 0 and succeeds.
    length = 0;
    for (;;) {
        const int next = peek(xdrs);
        if (next == SEPARATOR || next == BYTE_QUOTE || isControl(next)) {
            break;
        }
        const int high = hexValue(next);
        take(xdrs, c);
        const int low = hexValue(peek(xdrs));
        // Checked before the byte is stored, so bytes never gets more than maxLength. An odd
        // number of digits also fails: in "abc," the c is paired with the comma, which is no hex
        // digit.
        if (high < 0 || low < 0 || length >= maxLength) {
            return false;
        }
        take(xdrs, c);
        bytes[length++] = static_cast<unsigned char>(high << 4 | low);
    }
    if (peek(xdrs) == BYTE_QUOTE) {
        take(xdrs, c);
    }
    skipSeparator(xdrs);
    return true;
}

bool writeHexBytes(XDR* xdrs, const unsigned char* bytes, unsigned length)
{
    // Only a single byte is put in quotes: 0a becomes "'0a',", two bytes become "0a1b,", and no
    // bytes at all just ",". The reader accepts each form with or without quotes.
    const bool quoted = length == 1;
    if (quoted && !putChar(xdrs, BYTE_QUOTE)) {
        return false;
    }
    for (unsigned i = 0; i < length; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        if (!put(xdrs, pair, 2)) {
            return false;
        }
    }
    return (!quoted || putChar(xdrs, BYTE_QUOTE)) && putChar(xdrs, SEPARATOR);
}

// A text of at most `maxLength` characters; `text` holds maxLength + 1
// bytes when decoding.
bool textValue(XDR* xdrs, char* text, unsigned maxLength)
{
    unsigned char c = 0;
    switch (xdrs->x_op) {
    case XDR_FREE:
        return true;
    case XDR_ENCODE: {
        // The search stops at maxLength, so the source need not be terminated when it fills its
        // room. A longer text is cut without an error.
        const size_t length = strnlen(text, maxLength);
        if (xdrs->encoding == XDR_BINARY) {
            return put(xdrs, text, length) && putChar(xdrs, '\0');
        }
        if (!putChar(xdrs, QUOTE)) {
            return false;
        }
        for (size_t i = 0; i < length; ++i) {
            if (!writeTextChar(xdrs, static_cast<unsigned char>(text[i]), false)) {
                return false;
            }
        }
        return putText(xdrs, "\",");
    }
    case XDR_DECODE:
        if (xdrs->encoding == XDR_BINARY) {
            for (unsigned length = 0;; ++length) {
                // The terminator may stand at index maxLength, but any other byte there fails.
                // With maxLength 3, "abc" fits and "abcd" is refused.
                if (!take(xdrs, c) || (c != '\0' && length == maxLength)) {
                    return false;
                }
                text[length] = static_cast<char>(c);
                if (c == '\0') {
                    return true;
                }
            }
        }
        if (!take(xdrs, c) || c != QUOTE) {
            return false;
        }
        for (unsigned length = 0;; ++length) {
            uint32_t read = 0;
            const CharReadT result = readTextChar(xdrs, read, false);
            if (result == CharReadT::END) {
                text[length] = '\0';
                // readTextChar left the closing quote in the stream, so it is consumed here before
                // the separator.
                take(xdrs, c);
                skipSeparator(xdrs);
                return true;
            }
            // Tested after the read, so a closing quote right after maxLength characters is still
            // accepted.
            if (result == CharReadT::FAILED || length == maxLength) {
                return false;
            }
            text[length] = static_cast<char>(read);
        }
    }
    return false;
}

} // namespace

// Binds the stream to a buffer that the caller keeps alive while the stream is in use. The
// accuracy for doubles is not set here.
void xdrmem_create(XDR* xdrs, unsigned char* buffer, unsigned size, XdrOpT op, XdrEncodingT encoding)
{
    xdrs->x_op = op;
    xdrs->encoding = encoding;
    xdrs->base = buffer;
    xdrs->cursor = buffer;
    xdrs->left = size;
    if (op == XDR_ENCODE && size > 0) {
        std::memset(buffer, 0, size);
        // One byte is held back for the zero that put writes after its data: a buffer of 100 bytes
        // takes 99 bytes of output.
        xdrs->left = size - 1;
    }
}

// Bytes written or consumed since xdrmem_create. When encoding, the zero after the data is not
// included: after "12," the result is 3.
unsigned xdr_getpos(const XDR* xdrs)
{
    return static_cast<unsigned>(xdrs->cursor - xdrs->base);
}

// Only x_op is set, with no buffer behind the stream, so a routine passed here must test for
// XDR_FREE before it uses any other stream member.
bool xdr_free(xdrproc_t routine, void* data)
{
    XDR xdrs;
    xdrs.x_op = XDR_FREE;
    return routine(&xdrs, data);
}

// Carries no data. When decoding text it checks that nothing more follows, so a leftover argument
// makes it fail; the binary form makes no such check.
bool xdr_void(XDR* xdrs, void*)
{
    if (xdrs->x_op == XDR_DECODE && xdrs->encoding == XDR_ASCII) {
        return isControl(peek(xdrs));
    }
    return true;
}

bool xdr_short(XDR* xdrs, short* value)
{
    return integer(xdrs, value);
}

bool xdr_u_short(XDR* xdrs, unsigned short* value)
{
    return integer(xdrs, value);
}

// Handled as a plain unsigned short: two bytes in binary, and values other than 0 and 1 pass
// unchanged.
bool xdr_bool(XDR* xdrs, unsigned short* value)
{
    return integer(xdrs, value);
}

bool xdr_long(XDR* xdrs, int32_t* value)
{
    return integer(xdrs, value);
}

// Transferred as a 32-bit integer; whether the number is a member of the intended enumeration is
// left to the caller.
bool xdr_enum(XDR* xdrs, int32_t* value)
{
    return integer(xdrs, value);
}

bool xdr_u_long(XDR* xdrs, uint32_t* value)
{
    return integer(xdrs, value);
}

bool xdr_float(XDR* xdrs, float* value)
{
    return floating<float, uint32_t>(xdrs, value);
}

bool xdr_double(XDR* xdrs, double* value)
{
    return floating<double, uint64_t>(xdrs, value);
}

bool xdr_char(XDR* xdrs, char* value)
{
    return character(xdrs, value, false);
}

bool xdr_u_char(XDR* xdrs, unsigned char* value)
{
    return character(xdrs, value, false);
}

// Uses four-digit escapes in text and two bytes in binary, so both ends must use this routine for
// such a value.
bool xdr_wchar_t(XDR* xdrs, char16_t* value)
{
    return character(xdrs, value, true);
}

// A number rather than a character: the byte 0x41 is written in text as "'41',", where xdr_u_char
// would write "A,".
bool xdr_BYTE(XDR* xdrs, unsigned char* value)
{
    switch (xdrs->x_op) {
    case XDR_FREE:
        return true;
    case XDR_ENCODE:
        if (xdrs->encoding == XDR_BINARY) {
            return put(xdrs, value, 1);
        } else {
            char text[8];
            std::snprintf(text, sizeof text, "'%02x',", *value);
            return putText(xdrs, text);
        }
    case XDR_DECODE:
        if (xdrs->encoding == XDR_BINARY) {
            return take(xdrs, *value);
        } else {
            unsigned length = 0;
            // The length test refuses an empty field, which readHexBytes itself accepts.
            return readHexBytes(xdrs, value, 1, length) && length == 1;
        }
    }
    return false;
}

// The caller supplies the storage, and decoding needs maxLength + 1 bytes there. A null pointer
// fails except when freeing, which releases nothing.
bool xdr_string(XDR* xdrs, char** text, unsigned maxLength)
{
    return xdrs->x_op == XDR_FREE || (text != nullptr && *text != nullptr && textValue(xdrs, *text, maxLength));
}

bool xdr_ustring(XDR* xdrs, unsigned char** text, unsigned maxLength)
{
    return xdrs->x_op == XDR_FREE ||
           (text != nullptr && *text != nullptr && textValue(xdrs, reinterpret_cast<char*>(*text), maxLength));
}

bool xdr_bytes(XDR* xdrs, char* bytes, unsigned short* length, unsigned maxLength)
{
    unsigned char* data = reinterpret_cast<unsigned char*>(bytes);
    switch (xdrs->x_op) {
    case XDR_FREE:
        return true;
    case XDR_ENCODE:
        if (*length > maxLength) {
            return false;
        }
        if (xdrs->encoding == XDR_ASCII) {
            return writeHexBytes(xdrs, data, *length);
        }
        // The binary length is sent twice unless it is 0: three bytes go out as 00 03 00 03 and
        // the data, an empty array as 00 00 alone.
        return putBigEndian(xdrs, *length, 2) &&
               (*length == 0 || (putBigEndian(xdrs, *length, 2) && put(xdrs, data, *length)));
    case XDR_DECODE:
        if (xdrs->encoding == XDR_ASCII) {
            unsigned read = 0;
            if (!readHexBytes(xdrs, data, maxLength, read)) {
                return false;
            }
            *length = static_cast<unsigned short>(read);
            return true;
        } else {
            uint64_t first = 0;
            uint64_t second = 0;
            if (!getBigEndian(xdrs, first, 2) || first > maxLength) {
                return false;
            }
            // Both lengths must agree, and the data must be present in full before memcpy reads it
            // straight from the buffer.
            if (first != 0 && (!getBigEndian(xdrs, second, 2) || second != first || xdrs->left < static_cast<long>(first))) {
                return false;
            }
            std::memcpy(data, xdrs->cursor, first);
            xdrs->cursor += first;
            xdrs->left -= static_cast<long>(first);
            *length = static_cast<unsigned short>(first);
            return true;
        }
    }
    return false;
}

// Adapts xdr_char to the element signature. Its address also serves as the mark by which
// xdr_vector recognises a character array.
bool xdr_char_element(XDR* xdrs, void* value)
{
    return xdr_char(xdrs, static_cast<char*>(value));
}

bool xdr_vector(XDR* xdrs, char* elements, unsigned count, unsigned size, xdrproc_t element)
{
    // A character array travels as one text instead of separate elements, so it is quoted in text
    // form and ends at its first zero.
    if (element == &xdr_char_element && size == 1) {
        if (xdrs->x_op != XDR_DECODE) {
            return textValue(xdrs, elements, count);
        }
        // Decoding goes through a local buffer because textValue may write count + 1 bytes, one
        // more than the array is taken to hold. This limits such arrays to 1024 characters.
        char text[1024 + 1];
        if (count > 1024 || !textValue(xdrs, text, count)) {
            return false;
        }
        const size_t length = std::strlen(text);
        // The terminator is copied only if there is room: with count 4, "ab" copies three bytes
        // and leaves the fourth unchanged, while "abcd" fills the array without a terminator.
        std::memcpy(elements, text, length < count ? length + 1 : count);
        return true;
    }
    // Other arrays carry no count of their own, so both ends must agree on it. A failure leaves
    // the earlier elements already converted.
    for (unsigned i = 0; i < count; ++i) {
        if (!element(xdrs, elements + static_cast<size_t>(i) * size)) {
            return false;
        }
    }
    return true;
}

} // namespace COM
