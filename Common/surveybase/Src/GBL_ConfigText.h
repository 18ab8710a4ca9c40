#pragma once
// The 8-bit text fields of the receiver's configuration items as the
// screens' wide texts.
#include "utilkit/String.h"
#include "utilkit/UTL_TextConvert.h"

#include <algorithm>
#include <cstddef>

namespace GBL {

// Puts a screen text into an 8-bit field, cut at the field's capacity; the
// rest of the field is cleared, so nothing of a longer earlier text stays.
template <std::size_t N>
void PutText(char (&field)[N], const StringC& text)
{
    std::fill(field, field + N, '\0');
    (void)UTL::UnicodeToAscii(text, field); // false only for a cut or a replaced character: both are the field's
}

// The text of an 8-bit field, read no further than the field.
template <std::size_t N>
StringC TextOf(const char (&field)[N])
{
    return UTL::AsciiToUnicode(field, N);
}

} // namespace GBL
