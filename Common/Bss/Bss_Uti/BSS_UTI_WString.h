#pragma once
// Helpers for 16-bit wide strings (char16_t) and their UTF-8 form. Lengths
// are 16-bit.

// Widens at most n characters, each byte as an unsigned value; stops after a
// copied terminator (none is added when n is reached).
void BSS_UTI_AsciiToWChar(char16_t* dst, const char* src, unsigned short n);
// Narrows up to and including the terminator; characters of 255 and above
// become a space.
void BSS_UTI_WCharToAscii(const char16_t* src, char* dst);
// The same for at most n characters; the terminator is added only when fewer
// than n were written.
void BSS_UTI_WCharToAscii(const char16_t* src, char* dst, unsigned short n);

unsigned short BSS_UTI_wcslen(const char16_t* s);
char16_t* BSS_UTI_wcscpy(char16_t* dst, const char16_t* src);
char16_t* BSS_UTI_wcscat(char16_t* dst, const char16_t* src);
// Copies exactly n characters, terminators included, adding none.
char16_t* BSS_UTI_wcsncpy(char16_t* dst, const char16_t* src, unsigned short n);
// 1, -1 or 0 at the first difference, compared as unsigned values.
signed char BSS_UTI_wcscmp(const char16_t* a, const char16_t* b);

// Encodes at most `length` characters into `dst` of `size` bytes. -1 when
// dst is null or size < length + 1. Otherwise the number of bytes the whole
// encoding needs (without terminator); characters that do not fit are left
// out, so a result above what fits tells how much room was missing.
short BSS_UTI_WCharToUtf8(const char16_t* src, unsigned short length, unsigned short size, char* dst);
// Decodes into `dst` (cleared for `length` characters first). On entry
// `used` is the most bytes to read (-1: 3 * length), on return the bytes
// read. 0 success; -3 a bad start or continuation byte; -2 a sequence past
// the byte limit; -1 more characters than `length`.
signed char BSS_UTI_Utf8ToWChar(const char* src, unsigned short length, short& used, char16_t* dst);
