/*
 * Translates between one-byte codes and the settings they select, such as intervals in
 * milliseconds, baud rates and half-hour zone offsets, and classifies message classes and device
 * types. Functions that work on the same table share its positions, so moving an entry changes
 * decoding and encoding together. Input that has no entry gets a fallback result rather than an
 * error, so encoding and then decoding need not return the original value. Nothing here keeps
 * mutable state, and calls may come in any order.
 */
#include "Owi/OWI_CodeTables.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace OWI {

namespace {

// Equals the 32-bit maximum even where unsigned long is wider, so compare with this value and not
// with ULONG_MAX.
constexpr unsigned long NO_INTERVAL = 0xFFFFFFFFUL;
constexpr unsigned long SECOND = 1000;
constexpr unsigned long MINUTE = 60 * SECOND;
constexpr unsigned long HOUR = 60 * MINUTE;

// Codes 1..42 in order.
constexpr std::array<uint32_t, 42> PERIODIC_MS = {
    100,         200,         500,         SECOND,      2 * SECOND,  3 * SECOND,  4 * SECOND,
    5 * SECOND,  6 * SECOND,  10 * SECOND, 12 * SECOND, 15 * SECOND, 20 * SECOND, 30 * SECOND,
    MINUTE,      2 * MINUTE,  3 * MINUTE,  4 * MINUTE,  5 * MINUTE,  6 * MINUTE,  10 * MINUTE,
    12 * MINUTE, 15 * MINUTE, 20 * MINUTE, 30 * MINUTE, HOUR,        2 * HOUR,    3 * HOUR,
    4 * HOUR,    5 * HOUR,    6 * HOUR,    7 * HOUR,    8 * HOUR,    9 * HOUR,    10 * HOUR,
    12 * HOUR,   14 * HOUR,   16 * HOUR,   18 * HOUR,   20 * HOUR,   22 * HOUR,   24 * HOUR,
};

constexpr unsigned char CODE_50MS = 150;

// Codes 0..9.
constexpr std::array<long, 10> BAUD_RATES = {150, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600};
constexpr long OTHER_BAUD_RATE = 115200;
constexpr unsigned char OTHER_BAUD_CODE = 10;

// Codes 1..10.
constexpr std::array<long, 10> RING_BUFFER_MS = {10 * MINUTE, 30 * MINUTE, HOUR,       2 * HOUR, 4 * HOUR,
                                                 6 * HOUR,    12 * HOUR,   24 * HOUR, MINUTE,   5 * MINUTE};
// Doubles as the real code for 5 minutes and the answer for unlisted lengths.
constexpr unsigned char OTHER_RING_BUFFER_CODE = 10;

// Indices 0..10 and 0..4.
constexpr unsigned long DAY = 24 * HOUR;
constexpr std::array<unsigned long, 11> SPLIT_INTERVALS_MS = {0,        10 * MINUTE, 30 * MINUTE, HOUR,
                                                              2 * HOUR, 3 * HOUR,    6 * HOUR,    12 * HOUR,
                                                              DAY,      MINUTE,      5 * MINUTE};
// 30 days is 2,592,000,000 ms, which fits an unsigned 32-bit long but not a signed one.
constexpr std::array<unsigned long, 5> DELETION_AGES_MS = {0, DAY, 2 * DAY, 7 * DAY, 30 * DAY};

// The index of an interval, searched from the last down to 1 (0 none).
template <std::size_t N>
unsigned char indexOf(const std::array<unsigned long, N>& table, unsigned long milliseconds)
{
    // The index is unsigned, so the loop must stop at 1; a test for >= 0 would never fail and the
    // index would wrap.
    for (std::size_t index = N - 1; index >= 1; --index) {
        if (table[index] == milliseconds) {
            return static_cast<unsigned char>(index);
        }
    }
    return 0;
}

// Codes 1..8.
constexpr std::array<unsigned long, 8> CODE_TABLES_MODEM_SPEEDS = {2400, 4800, 9600, 14400, 19200, 28800, 38400, 48000};
constexpr unsigned char OTHER_MODEM_CODE = 9;

// Indices 0..37 in half hours; index 30 is not a zone of its own.
constexpr std::array<signed char, 38> TIME_ZONES = {-26, -24, -22, -20, -18, -16, -14, -12, -10, -9,
                                                    -8,  -7,  -6,  -5,  -4,  -2,  0,   2,   4,   5,
                                                    6,   7,   8,   9,   10,  11,  12,  13,  14,  16,
                                                    0,   18,  19,  20,  21,  22,  24,  26};
constexpr unsigned char UNUSED_TIME_ZONE = 30;

// Both ends of the range are inclusive, and a single type has equal ends. Type 0 needs a row of
// its own because it does not adjoin 1000..1009.
struct DeviceClassT {
    unsigned char deviceClass;
    unsigned short firstType;
    unsigned short lastType;
};
// A class may own several ranges; 200 is handled apart.
constexpr DeviceClassT DEVICE_CLASSES[] = {
    {100, 1010, 1014}, {101, 0, 0},     {101, 1000, 1009}, {102, 0, 0},     {102, 1000, 1009},
    {103, 0, 0},       {103, 1000, 1009}, {106, 0, 0},     {106, 1000, 1009}, {107, 0, 0},
    {107, 1000, 1009}, {111, 0, 0},     {111, 1000, 1009}, {108, 1015, 1015}, {109, 1016, 1017},
    {110, 2, 6},       {112, 32000, 32000},
};
constexpr unsigned char ANY_DEVICE_CLASS = 200;

} // namespace

unsigned long decodeOutputRate(unsigned char code)
{
    if (code == CODE_50MS) {
        return 50;
    }
    // Code 0 must be ruled out before subtracting 1. Code 8, for example, reads element 7 and
    // gives 5000 ms.
    if (code >= 1 && code <= PERIODIC_MS.size()) {
        return PERIODIC_MS[code - 1];
    }
    return NO_INTERVAL;
}

long decodeBaudRate(unsigned char code)
{
    return code < BAUD_RATES.size() ? BAUD_RATES[code] : OTHER_BAUD_RATE;
}

// An unlisted rate such as 14400 becomes code 10, which decodeBaudRate turns into 115200.
unsigned char encodeBaudRate(long baudRate)
{
    for (unsigned char code = 0; code < BAUD_RATES.size(); ++code) {
        if (BAUD_RATES[code] == baudRate) {
            return code;
        }
    }
    return OTHER_BAUD_CODE;
}

long decodeRingBufferInterval(unsigned char code)
{
    return code >= 1 && code <= RING_BUFFER_MS.size() ? RING_BUFFER_MS[code - 1] : 0;
}

unsigned char encodeRingBufferInterval(long milliseconds)
{
    // The loop leaves out the last code because the fallback returns it anyway: 5 minutes and an
    // unlisted 45 minutes both give 10, which decodes to 300000 ms.
    for (unsigned char code = 1; code < OTHER_RING_BUFFER_CODE; ++code) {
        if (RING_BUFFER_MS[code - 1] == milliseconds) {
            return code;
        }
    }
    return OTHER_RING_BUFFER_CODE;
}

unsigned long decodeSplitInterval(unsigned char index)
{
    return index < SPLIT_INTERVALS_MS.size() ? SPLIT_INTERVALS_MS[index] : 0;
}

// An unlisted interval gives 0, the same index as no interval.
unsigned char encodeSplitInterval(unsigned long milliseconds)
{
    return indexOf(SPLIT_INTERVALS_MS, milliseconds);
}

unsigned long decodeDeletionAge(unsigned char index)
{
    return index < DELETION_AGES_MS.size() ? DELETION_AGES_MS[index] : 0;
}

unsigned char encodeDeletionAge(unsigned long milliseconds)
{
    return indexOf(DELETION_AGES_MS, milliseconds);
}

unsigned char encodeModemSpeed(unsigned long bitsPerSecond)
{
    for (unsigned char code = 1; code <= CODE_TABLES_MODEM_SPEEDS.size(); ++code) {
        if (CODE_TABLES_MODEM_SPEEDS[code - 1] == bitsPerSecond) {
            return code;
        }
    }
    return OTHER_MODEM_CODE;
}

signed char decodeTimeZone(unsigned char index)
{
    return index < TIME_ZONES.size() ? TIME_ZONES[index] : 0;
}

// Rounds down to the nearest listed offset: -3 gives index 14, which decodes to -4. Values below
// -26 keep index 0.
unsigned char encodeTimeZone(signed char halfHours)
{
    unsigned char found = 0;
    for (unsigned char index = 0; index < TIME_ZONES.size(); ++index) {
        // The last match wins, which relies on ascending offsets. Index 30 breaks that order with
        // its 0; if it were not skipped, inputs 0 to 17 would all end up as 30.
        if (index != UNUSED_TIME_ZONE && TIME_ZONES[index] <= halfHours) {
            found = index;
        }
    }
    return found;
}

bool isSpecialMessageClass(unsigned char messageClass)
{
    return messageClass == 0 || messageClass == 251 || messageClass == 252 || messageClass == 255;
}

bool isDeviceTypeInClass(unsigned short deviceType, unsigned char deviceClass)
{
    if (deviceClass == ANY_DEVICE_CLASS) {
        return true;
    }
    for (const DeviceClassT& c : DEVICE_CLASSES) {
        // A class can have several rows, so a failed range moves on to the next row instead of
        // ending the search. Type 1005 in class 101 misses 0..0 and then matches 1000..1009.
        if (c.deviceClass == deviceClass && deviceType >= c.firstType && deviceType <= c.lastType) {
            return true;
        }
    }
    return false;
}

} // namespace OWI
