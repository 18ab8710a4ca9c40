#pragma once
// Texts in record fields: a wide text of at most N characters is stored as
// zero-terminated UTF-8 of at most 3N bytes (a field of 3N + 1 bytes or
// more), a narrow text (a file name) as it is, zero-terminated. Too long a
// text on writing, or more than N characters (a narrow field without its
// terminator) on reading, is 20027; a stored text that is not UTF-8 is
// 30009. Raised with the caller's source and line.
#include "Api/ODM_DbError.h"
#include "os/FixedText.h"

#include "ODM_WString.h"

#include <cstddef>
#include <cstring>

namespace ODM {

// Writes `text` into `field` (the rest of it cleared). `maxBytes` is the
// field's text limit, at most its size less the terminator.
template <unsigned N, std::size_t M>
void putUtf8Field(const WStringC<N>& text, char (&field)[M], unsigned int maxBytes, const char* source,
                  unsigned long line)
{
    static_assert(M > 3 * N, "the field must hold the whole text and its terminator");
    char utf8[3 * N + 1] = {};
    if (text.convertToUtf8(utf8, sizeof utf8) > maxBytes || maxBytes >= M) {
        DbErrorC::throwSpecializedError(20027, "", "", source, line);
    }
    OS::copyText(field, utf8);
}

// The text of a field of `size` bytes, read up to its terminator or its
// end.
template <unsigned N>
WStringC<N> getUtf8Field(const char* field, std::size_t size, const char* source, unsigned long line)
{
    WStringC<N> text;
    unsigned int budget = static_cast<unsigned int>(size);
    const int result = text.assignFromUtf8(field, budget);
    if (result == -1) {
        DbErrorC::throwSpecializedError(20027, "", "", source, line);
    }
    if (result != 0) {
        DbErrorC::throwSpecializedError(30009, "", "", source, line);
    }
    return text;
}

// Writes the narrow `text` (null is empty) into `field` (the rest of it
// cleared); one that does not fit with its terminator is 20027.
template <std::size_t M>
void putNarrowField(const char* text, char (&field)[M], const char* source, unsigned long line)
{
    if (text != nullptr && std::strlen(text) >= M) {
        DbErrorC::throwSpecializedError(20027, "", "", source, line);
    }
    OS::copyText(field, text);
}

// The narrow text of a field; 20027 when it fills the field without its
// terminator.
template <std::size_t M>
const char* getNarrowField(const char (&field)[M], const char* source, unsigned long line)
{
    if (std::memchr(field, 0, M) == nullptr) {
        DbErrorC::throwSpecializedError(20027, "", "", source, line);
    }
    return field;
}

}  // namespace ODM
