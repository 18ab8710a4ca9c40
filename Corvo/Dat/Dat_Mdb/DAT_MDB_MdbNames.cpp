/*
 * Converts between the number of a file in a series and its two-character code, and composes file
 * names from an instrument id, a date or a ring-buffer number. The codes run through four blocks,
 * digit-digit, digit-letter, letter-digit and letter-letter, and encodeSequence and decodeSequence
 * must cut them at the same bounds of 100, 360 and 620. The functions write into the caller's
 * buffers and share no state.
 */
#include "Dat/Dat_Mdb/DAT_MDB_MdbNames.h"

#include <cstdio>
#include <cstring>

namespace DAT::MDB {

namespace {

// Value of one code character: digits 0..9, capital letters 0..25; -1 else.
int codeValue(char c, bool& letter)
{
    letter = c > '9';
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    return -1;
}

bool isLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned dayOfYear(const BSS::TIM::YmdhmsC& date)
{
    static constexpr unsigned before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // A month outside 1..12 counts as January, so the table index stays in range. 1 March 2024
    // gives 59 + 1 + 1 = 61.
    const unsigned month = date.month >= 1 && date.month <= 12 ? date.month : 1;
    return before[month - 1] + date.day + (month > 2 && isLeapYear(date.year) ? 1 : 0);
}

} // namespace

bool encodeSequence(unsigned n, char out[3])
{
    // The buffer is emptied first, so a refused number leaves an empty string. Block edges: 99 is
    // "99", 100 "0A", 359 "9Z", 360 "A0", 619 "Z9", 620 "AA" and 1295 "ZZ".
    out[0] = out[1] = out[2] = 0;
    if (n < 100) {
        out[0] = static_cast<char>('0' + n / 10);
        out[1] = static_cast<char>('0' + n % 10);
    } else if (n < 360) {
        out[0] = static_cast<char>('0' + (n - 100) / 26);
        out[1] = static_cast<char>('A' + (n - 100) % 26);
    } else if (n < 620) {
        out[0] = static_cast<char>('A' + (n - 360) / 10);
        out[1] = static_cast<char>('0' + (n - 360) % 10);
    } else if (n < SEQUENCE_LIMIT) {
        out[0] = static_cast<char>('A' + (n - 620) / 26);
        out[1] = static_cast<char>('A' + (n - 620) % 26);
    } else {
        return false;
    }
    return true;
}

int decodeSequence(const char* code)
{
    if (code == nullptr || code[0] == 0 || code[1] == 0) {
        return -1;
    }
    bool firstLetter = false, secondLetter = false;
    const int x = codeValue(code[0], firstLetter);
    const int y = codeValue(code[1], secondLetter);
    if (x < 0 || y < 0 || (firstLetter && x > 25) || (!firstLetter && x > 9)) {
        return -1;
    }
    if (!firstLetter) {
        return secondLetter ? 100 + 26 * x + y : 10 * x + y;
    }
    return secondLetter ? 620 + 26 * x + y : 360 + 10 * x + y;
}

int extensionSequence(const char* extension)
{
    if (extension == nullptr || extension[0] == 0 || std::strlen(extension) != 3) {
        return -1;
    }
    return decodeSequence(extension + 1);
}

void instrumentIdToText(const char16_t* instrumentId, char* text, unsigned size)
{
    // Testing n + 1 against size keeps room for the terminator; a null id yields an empty text.
    unsigned n = 0;
    for (; instrumentId != nullptr && n + 1 < size && instrumentId[n] != 0; ++n) {
        text[n] = static_cast<char>(instrumentId[n] & 0xFF);
    }
    text[n] = 0;
}

void makeGeneratedFileName(const char16_t* instrumentId, const BSS::TIM::YmdhmsC& now, char name[GENERATED_NAME_SIZE])
{
    char id[8];
    instrumentIdToText(instrumentId, id, sizeof id);
    // An hour beyond 23 would leave the letters a..x, so it becomes 0. Id 1234 on 1 March 2024 at
    // 14:07 gives "1234061o.m07".
    const unsigned hour = now.hour < 24 ? now.hour : 0;
    const unsigned minute = now.minute < 60 ? now.minute : 0;
    std::snprintf(name, GENERATED_NAME_SIZE, "%s%03u%c.m%02u", id, dayOfYear(now), static_cast<char>('a' + hour),
                  minute);
}

void makeRingBufferBase(const char16_t* instrumentId, unsigned ringBuffer, char base[RING_BASE_SIZE])
{
    char id[8];
    instrumentIdToText(instrumentId, id, sizeof id);
    std::snprintf(base, RING_BASE_SIZE, "rb%s%u", id, ringBuffer);
}

} // namespace DAT::MDB
