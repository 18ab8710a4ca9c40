#pragma once
// Between the screens' wide texts and the 8-bit text fields of the
// configuration and the devices.
//
// Decisions of this library:
// - UnicodeToAscii writes at most size - 1 characters and always a
//   terminator; characters outside 7-bit ASCII become '?'. It answers true
//   when the whole text went in unchanged, false when it was cut or a
//   character was replaced. A zero size or null buffer writes nothing and
//   answers false.
// - AsciiToUnicode takes each byte as the character of the same value (the
//   8-bit fields' code page); it reads up to a terminator or at most
//   maxLength bytes, for fields that are full without one.
#include "utilkit/String.h"

#include <cstddef>

namespace UTL {

bool UnicodeToAscii(const StringC& text, char* buffer, std::size_t size);
template <std::size_t N>
bool UnicodeToAscii(const StringC& text, char (&buffer)[N])
{
    return UnicodeToAscii(text, buffer, N);
}

StringC AsciiToUnicode(const char* text, std::size_t maxLength = static_cast<std::size_t>(-1));

// True when `path` names an existing regular file.
bool FileExists(const char* path);

} // namespace UTL
