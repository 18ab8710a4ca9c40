/*
 * Copies text between UTF-16 strings and 8-bit buffers one code unit at a time, and tests whether
 * a path is a regular file.
 */
#include "utilkit/UTL_TextConvert.h"

#include <sys/stat.h>

namespace UTL {

bool UnicodeToAscii(const StringC& text, char* buffer, std::size_t size)
{
    if (buffer == nullptr || size == 0) {
        return false;
    }
    const std::u16string_view wide = text.View();
    const std::size_t count = wide.size() < size - 1 ? wide.size() : size - 1;
    bool unchanged = count == wide.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Each code unit is judged alone, so a character stored as a surrogate pair becomes two
        // question marks.
        const bool ascii = wide[i] < 0x80;
        buffer[i] = ascii ? static_cast<char>(wide[i]) : '?';
        unchanged = unchanged && ascii;
    }
    buffer[count] = '\0';
    return unchanged;
}

StringC AsciiToUnicode(const char* text, std::size_t maxLength)
{
    std::u16string wide;
    for (std::size_t i = 0; text != nullptr && i < maxLength && text[i] != '\0'; ++i) {
        // Without the cast a byte from 0x80 up could sign-extend: 0xFC has to become U+00FC, not
        // U+FFFC.
        wide.push_back(static_cast<unsigned char>(text[i]));
    }
    return StringC(std::move(wide));
}

bool FileExists(const char* path)
{
    struct stat info {};
    return path != nullptr && ::stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace UTL
