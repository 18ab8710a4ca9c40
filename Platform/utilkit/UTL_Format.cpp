/*
 * Builds 16-bit text from a printf-style format and a list of typed arguments, and converts
 * between UTF-8 and UTF-16. The MakeFormatArg overloads here tag a pointer argument with its kind;
 * FormatInto walks the format, parses each directive into a DirectiveT and hands it with the next
 * argument to convert. Numbers go through snprintf with a rebuilt directive, while text and
 * characters are padded here in 16-bit units. The kind is checked before converting, so a wrong or
 * missing argument leaves the directive's own text in the output and makes the answer false.
 */
#include "utilkit/UTL_Format.h"

#include <cstdio>

namespace UTL {

// A null pointer is recorded in isNull instead of being read, which lets convert print "(null)"
// for it and still print nothing for an empty string.
FormatArgT MakeFormatArg(const char* text)
{
    FormatArgT arg;
    arg.kind = FormatArgT::KindT::Narrow;
    arg.isNull = text == nullptr;
    if (text != nullptr) {
        arg.narrow = text;
    }
    return arg;
}

FormatArgT MakeFormatArg(char* text)
{
    return MakeFormatArg(static_cast<const char*>(text));
}

FormatArgT MakeFormatArg(const char16_t* text)
{
    FormatArgT arg;
    arg.kind = FormatArgT::KindT::Wide;
    arg.isNull = text == nullptr;
    if (text != nullptr) {
        arg.wide = text;
    }
    return arg;
}

FormatArgT MakeFormatArg(char16_t* text)
{
    return MakeFormatArg(static_cast<const char16_t*>(text));
}

FormatArgT MakeFormatArg(const void* pointer)
{
    FormatArgT arg;
    arg.kind = FormatArgT::KindT::Pointer;
    arg.pointer = pointer;
    return arg;
}

// A bare nullptr would fit several pointer overloads equally well and not compile. It becomes a
// Pointer argument, so it suits %p but not %s.
FormatArgT MakeFormatArg(std::nullptr_t)
{
    return MakeFormatArg(static_cast<const void*>(nullptr));
}

// Decodes sequence by sequence. A byte that starts no valid sequence is taken as a code unit of
// its own value, so a lone 0xE9 becomes U+00E9 and no input is rejected.
std::u16string WidenUtf8(std::string_view text)
{
    std::u16string out;
    // UTF-16 never needs more units than UTF-8 needs bytes, so this reservation is enough.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Number of continuation bytes the lead byte announces. Plain ASCII gets 0 and takes the
        // single-byte path below, as do stray continuation bytes and the leads 0xC0 and 0xC1.
        unsigned count = byte >= 0xF0 && byte <= 0xF4 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC2 && byte < 0xE0 ? 1 : 0;
        // The 0xE0 test above also catches these bytes, which never occur in UTF-8.
        if (byte >= 0xF5) {
            count = 0;
        }
        char32_t code = count == 3 ? byte & 0x07u : count == 2 ? byte & 0x0Fu : byte & 0x1Fu;
        // The last continuation byte must lie inside the text; a sequence cut off by the end is
        // copied byte by byte.
        bool valid = count > 0 && i + count < text.size();
        for (unsigned k = 1; valid && k <= count; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0u) == 0x80u;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Over-long forms, surrogates and values beyond Unicode are no UTF-8.
        if (valid && ((count == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
                      (count == 3 && (code < 0x10000 || code > 0x10FFFF)))) {
            valid = false;
        }
        if (!valid) {
            out.push_back(byte);
            // Only one byte is passed over, so a good sequence that starts right after a bad byte
            // is still decoded.
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            // Splits the value into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper
            // ten bits 0x3D and lower ten 0x200 give 0xD83D and 0xDE00.
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += count + 1;
    }
    return out;
}

std::string NarrowToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Joins a surrogate pair: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            // The second unit is consumed here as well.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD; // a lone surrogate has no UTF-8 form
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

namespace {

// One %-directive of a format string: flags, width, precision, size and conversion.
struct DirectiveT {
    std::string flags;
    // For width and precision, -1 means not given. A precision of 0 is a real value: it cuts %s to
    // nothing and drops the decimals of %f.
    int width = -1;
    int precision = -1;
    int bits = 32;
    char conversion = 0;
};

bool isFlag(char16_t c)
{
    return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0';
}

bool startsWith(std::u16string_view text, size_t at, std::u16string_view prefix)
{
    return text.substr(at, prefix.size()) == prefix;
}

// Reads the length prefix at `at`; the integer width it stands for.
int readLength(std::u16string_view format, size_t& at)
{
    struct LengthT {
        std::u16string_view text;
        int bits;
    };
    // The first match wins, so a longer prefix must stand before its own beginning: with "I" ahead
    // of "I64", the digits 64 would be left over as the conversion. Note that l, z and t mean 32
    // bits here, whatever the platform's own sizes.
    static constexpr LengthT lengths[] = {{u"I64", 64}, {u"I32", 32}, {u"hh", 8}, {u"ll", 64}, {u"h", 16},
                                          {u"l", 32},   {u"L", 64},   {u"w", 32}, {u"I", 32},  {u"z", 32},
                                          {u"t", 32},   {u"j", 64},   {u"q", 64}};
    for (const LengthT& length : lengths) {
        if (startsWith(format, at, length.text)) {
            at += length.text.size();
            return length.bits;
        }
    }
    return 32;
}

void appendAscii(std::u16string& out, const char* text)
{
    for (; *text != '\0'; ++text) {
        // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a unit
        // such as 0xFFE9.
        out.push_back(static_cast<unsigned char>(*text));
    }
}

// Pads with spaces up to the width and never shortens. Of the flags only '-' counts here; '0' does
// not bring zeros.
void pad(std::u16string& out, std::u16string_view text, const DirectiveT& directive)
{
    const bool left = directive.flags.find('-') != std::string::npos;
    // The test for a positive width also keeps the -1 of a missing width from turning into a huge
    // unsigned count.
    const size_t fill = directive.width > 0 && static_cast<size_t>(directive.width) > text.size() ? directive.width - text.size() : 0;
    if (!left) {
        out.append(fill, u' ');
    }
    out.append(text);
    if (left) {
        out.append(fill, u' ');
    }
}

// Rebuilds the directive for snprintf with a length that matches the C++ type really passed, not
// the one written in the format: "%-5hd" becomes "%-5lld".
std::string printfDirective(const DirectiveT& directive, const char* length, char conversion)
{
    std::string text = "%" + directive.flags;
    if (directive.width >= 0) {
        text += std::to_string(directive.width);
    }
    if (directive.precision >= 0) {
        text += "." + std::to_string(directive.precision);
    }
    return text + length + conversion;
}

template <class T>
void appendPrintf(std::u16string& out, const std::string& directive, T value)
{
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    if (n >= 0 && static_cast<size_t>(n) < sizeof buffer) {
        appendAscii(out, buffer);
        return;
    }
    // The first call returned the full length needed, so the second try has exactly that room plus
    // the terminator. Long results do occur: a width may reach 4096, and %f of 1e308 has over 300
    // digits. After an error (n below 0) nothing is appended.
    std::string large(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    std::snprintf(large.data(), large.size(), directive.c_str(), value);
    appendAscii(out, large.c_str());
}

// Converts one argument; false when it does not suit the conversion.
bool convert(std::u16string& out, const DirectiveT& directive, const FormatArgT& arg)
{
    using K = FormatArgT::KindT;
    switch (directive.conversion) {
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X': {
        if (arg.kind != K::Signed && arg.kind != K::Unsigned) {
            return false;
        }
        const unsigned long long raw = arg.kind == K::Signed ? static_cast<unsigned long long>(arg.integer) : arg.natural;
        // The argument is cut to the width the directive names. 64 is handled apart because
        // shifting a 64-bit value by 64 is undefined.
        const unsigned long long mask = directive.bits == 64 ? ~0ull : (1ull << directive.bits) - 1;
        const unsigned long long low = raw & mask;
        if (directive.conversion == 'd' || directive.conversion == 'i') {
            // Restores the sign after the cut: for %hhd and 200 the sign bit 0x80 is set, and 200
            // - 255 - 1 gives -56. With 64 bits the cast alone does it.
            const unsigned long long sign = directive.bits == 64 ? 0 : 1ull << (directive.bits - 1);
            const long long value = directive.bits == 64 || (low & sign) == 0 ? static_cast<long long>(low)
                                                                          : static_cast<long long>(low) - static_cast<long long>(mask) - 1;
            appendPrintf(out, printfDirective(directive, "ll", 'd'), value);
        } else {
            appendPrintf(out, printfDirective(directive, "ll", directive.conversion), low);
        }
        return true;
    }
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A': {
        // Integers are accepted for floating-point conversions and turned into a double first,
        // since snprintf would misread an integer passed for %f.
        double value = arg.real;
        if (arg.kind == K::Signed) {
            value = static_cast<double>(arg.integer);
        } else if (arg.kind == K::Unsigned) {
            value = static_cast<double>(arg.natural);
        } else if (arg.kind != K::Real) {
            return false;
        }
        appendPrintf(out, printfDirective(directive, "", directive.conversion), value);
        return true;
    }
    case 'c':
    case 'C': {
        if (arg.kind != K::Signed && arg.kind != K::Unsigned) {
            return false;
        }
        const char16_t c = static_cast<char16_t>(arg.kind == K::Signed ? arg.integer : static_cast<long long>(arg.natural));
        pad(out, std::u16string_view(&c, 1), directive);
        return true;
    }
    case 's':
    case 'S': {
        std::u16string text;
        if (arg.kind == K::Wide) {
            text = arg.isNull ? u"(null)" : std::u16string(arg.wide);
        } else if (arg.kind == K::Narrow) {
            text = arg.isNull ? u"(null)" : WidenUtf8(arg.narrow);
        } else {
            return false;
        }
        // Precision counts 16-bit units of the widened text, not bytes of the UTF-8 source.
        if (directive.precision >= 0 && text.size() > static_cast<size_t>(directive.precision)) {
            text.resize(static_cast<size_t>(directive.precision));
        }
        pad(out, text, directive);
        return true;
    }
    case 'p': {
        if (arg.kind != K::Pointer) {
            return false;
        }
        appendPrintf(out, "%p", arg.pointer);
        return true;
    }
    default: return false;
    }
}

} // namespace

// Appends to out without clearing it. Arguments left over after the last directive are ignored and
// do not make the answer false.
bool FormatInto(std::u16string& out, std::u16string_view format, std::span<const FormatArgT> args)
{
    bool ok = true;
    // Index of the next unused argument, shared by '*' and the conversions: "%*d" takes the width
    // first and the value after it.
    size_t next = 0;
    size_t at = 0;
    while (at < format.size()) {
        const size_t percent = format.find(u'%', at);
        if (percent == std::u16string_view::npos) {
            out.append(format.substr(at));
            break;
        }
        out.append(format.substr(at, percent - at));
        // Must come before directive parsing, because "%%" uses up no argument.
        if (startsWith(format, percent, u"%%")) {
            out.push_back(u'%');
            at = percent + 2;
            continue;
        }
        DirectiveT directive;
        size_t i = percent + 1;
        bool fits = true;
        // Reads a width or precision: digits, or '*' taking an integer argument.
        auto readNumber = [&](int& number) {
            if (i < format.size() && format[i] == u'*') {
                ++i;
                if (next >= args.size() || (args[next].kind != FormatArgT::KindT::Signed &&
                                            args[next].kind != FormatArgT::KindT::Unsigned)) {
                    fits = false;
                    return;
                }
                const FormatArgT& a = args[next++];
                const long long value = a.kind == FormatArgT::KindT::Signed ? a.integer : static_cast<long long>(a.natural);
                // Widths and precisions from arguments are held to 0 through 4096, which bounds
                // the output one directive can ask for; a negative one counts as 0.
                number = static_cast<int>(value < 0 ? 0 : value > 4096 ? 4096 : value);
                return;
            }
            int value = -1;
            while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
                value = (value < 0 ? 0 : value) * 10 + (format[i++] - u'0');
                // Capping inside the loop keeps a long run of digits from overflowing the int.
                if (value > 4096) {
                    value = 4096;
                }
            }
            number = value;
        };
        // Flags are read before the width, so in "%05d" the 0 is a flag and the width is 5.
        while (i < format.size() && isFlag(format[i])) {
            directive.flags.push_back(static_cast<char>(format[i++]));
        }
        readNumber(directive.width);
        if (i < format.size() && format[i] == u'.') {
            ++i;
            readNumber(directive.precision);
            // A point without digits means precision 0, as in printf.
            if (directive.precision < 0) {
                directive.precision = 0;
            }
        }
        directive.bits = readLength(format, i);
        // A format that ends inside a directive yields a zero conversion, which convert refuses,
        // so the unfinished text is copied as it stands.
        const char16_t conversion = i < format.size() ? format[i++] : u'\0';
        directive.conversion = conversion < 0x80 ? static_cast<char>(conversion) : '\0';
        // A mismatched argument is used up all the same, so the next
        // conversions keep their own arguments.
        const bool converted = fits && next < args.size() && convert(out, directive, args[next++]);
        if (!converted) {
            out.append(format.substr(percent, i - percent));
            ok = false;
        }
        // Parsing goes on behind the directive whether or not it was converted, so one mismatch
        // does not stop the rest of the text.
        at = i;
    }
    return ok;
}

} // namespace UTL
