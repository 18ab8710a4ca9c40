#pragma once
// printf-style formatting for StringC and the log, with the conventions the
// system's format strings were written for:
// - In both wide and narrow formats %s and %S print the text argument as it
//   is given, wide or narrow (%ls, %ws and %hs likewise): the argument's own
//   type decides, so no width prefix can mislead.
// - Integer lengths follow the original 32-bit platform: none, l, w, I, z
//   and t are 32 bits, h 16, hh 8, ll, I64, j and q 64; d and i sign-extend
//   from that width, o, u, x and X take the low bits.
// - %c prints one character code; %p a pointer; %% a percent sign.
// - Arguments are typed: integers, floating point values, narrow and wide
//   texts (StringC among them), pointers. A floating conversion takes an
//   integer argument by its value, an integer conversion refuses a floating
//   one.
// - A conversion that is unknown, lacks its argument or gets one of the
//   wrong kind is copied into the result as written, and the whole call
//   answers false; %n writes nothing anywhere and counts as unknown.
// Narrow texts are read as UTF-8; a byte that is not part of a valid UTF-8
// sequence stands for the character of the same value.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace UTL {

struct FormatArgT {
    enum class KindT { Signed, Unsigned, Real, Narrow, Wide, Pointer };
    KindT kind = KindT::Signed;
    long long integer = 0;
    unsigned long long natural = 0;
    double real = 0;
    std::string_view narrow;
    std::u16string_view wide;
    const void* pointer = nullptr;
    bool isNull = false; // a null text pointer
};

FormatArgT MakeFormatArg(const char* text);
FormatArgT MakeFormatArg(char* text);
FormatArgT MakeFormatArg(const char16_t* text);
FormatArgT MakeFormatArg(char16_t* text);
FormatArgT MakeFormatArg(const void* pointer);
FormatArgT MakeFormatArg(std::nullptr_t);

template <class T>
FormatArgT MakeFormatArg(const T& value)
{
    FormatArgT arg;
    if constexpr (std::is_enum_v<T>) {
        return MakeFormatArg(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_same_v<T, bool>) {
        arg.integer = value ? 1 : 0;
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, char>) {
        arg.integer = value;
    } else if constexpr (std::is_integral_v<T>) {
        arg.kind = FormatArgT::KindT::Unsigned;
        arg.natural = static_cast<unsigned long long>(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        arg.kind = FormatArgT::KindT::Real;
        arg.real = static_cast<double>(value);
    } else if constexpr (std::is_convertible_v<const T&, std::u16string_view> && !std::is_pointer_v<T> &&
                         !std::is_array_v<T>) {
        arg.kind = FormatArgT::KindT::Wide;
        arg.wide = value;
    } else if constexpr (std::is_convertible_v<const T&, std::string_view> && !std::is_pointer_v<T> &&
                         !std::is_array_v<T>) {
        arg.kind = FormatArgT::KindT::Narrow;
        arg.narrow = value;
    } else {
        static_assert(std::is_pointer_v<T>, "no format conversion for this argument type");
        return MakeFormatArg(static_cast<const void*>(value));
    }
    return arg;
}


// Appends the formatted text to `out`; false when a conversion was copied
// as written (see above).
bool FormatInto(std::u16string& out, std::u16string_view format, std::span<const FormatArgT> args);

// UTF-8 and UTF-16 of the utility library (see the note on narrow texts).
std::u16string WidenUtf8(std::string_view text);
std::string NarrowToUtf8(std::u16string_view text);

} // namespace UTL
