/*
 * Checks the conversions between stored code bytes and the values they stand for, against tables
 * written out as literals. Where a conversion has a way back, the same row is decoded and then
 * encoded, so both directions have to agree on it. Values outside a table are tried as well,
 * because the converters answer them with a fallback and not with an error. The tests share no
 * state and can run in any order.
 */
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Owi/OWI_CodeTables.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// Every row of the output-rate table, and the way back for the codes that have one.
TEST(OwiCodeTables, OutputRateCodes)
{
    // 0xFFFFFFFF is the answer for a code without a rate: 0, 43 (the first after the unbroken run
    // 1 to 42), 200 and 255. Code 150 stands apart from the run and gives 50.
    const std::vector<std::pair<unsigned char, unsigned long>> rows = {
        {1, 100},         {2, 200},         {3, 500},         {4, 1000},        {5, 2000},
        {6, 3000},        {7, 4000},        {8, 5000},        {9, 6000},        {10, 10000},
        {11, 12000},      {12, 15000},      {13, 20000},      {14, 30000},      {15, 60000},
        {16, 120000},     {17, 180000},     {18, 240000},     {19, 300000},     {20, 360000},
        {21, 600000},     {22, 720000},     {23, 900000},     {24, 1200000},    {25, 1800000},
        {26, 3600000},    {27, 7200000},    {28, 10800000},   {29, 14400000},   {30, 18000000},
        {31, 21600000},   {32, 25200000},   {33, 28800000},   {34, 32400000},   {35, 36000000},
        {36, 43200000},   {37, 50400000},   {38, 57600000},   {39, 64800000},   {40, 72000000},
        {41, 79200000},   {42, 86400000},   {150, 50},        {0, 0xFFFFFFFF},  {43, 0xFFFFFFFF},
        {200, 0xFFFFFFFF}, {255, 0xFFFFFFFF},
    };
    for (const auto& [code, ms] : rows) {
        // The cast makes a failure print the code as a number; an unsigned char would be shown as
        // a character.
        SCOPED_TRACE(static_cast<int>(code));
        EXPECT_EQ(OWI::decodeOutputRate(code), ms);
        // Four codes share 0xFFFFFFFF, so it has no single way back. For the rest, 3600000 must
        // return to 26, while 7200000, decoded from 27, must encode as 0.
        if (ms != 0xFFFFFFFF) {
            // Codes 27..42 are received but never produced from an interval.
            EXPECT_EQ(CIO::QX2::encodeOutputRate(ms), code <= 26 || code == 150 ? code : 0);
        }
    }
}

TEST(OwiCodeTables, BaudRingBufferAndModemCodes)
{
    const long bauds[] = {150, 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600};
    for (unsigned char code = 0; code < 10; ++code) {
        EXPECT_EQ(OWI::decodeBaudRate(code), bauds[code]);
        EXPECT_EQ(OWI::encodeBaudRate(bauds[code]), code);
    }
    // Codes from 10 up fall back to 115200, and a rate not in the table, such as 7, encodes as 10.
    // Encoding 7 and decoding the result therefore gives 115200.
    EXPECT_EQ(OWI::decodeBaudRate(10), 115200);
    EXPECT_EQ(OWI::decodeBaudRate(200), 115200);
    EXPECT_EQ(OWI::encodeBaudRate(115200), 10);
    EXPECT_EQ(OWI::encodeBaudRate(7), 10);

    // Order matters here, not size: codes 9 and 10 hold 60000 and 300000, both shorter than code
    // 1. Code 0 is no interval, hence the index code - 1.
    const long intervals[] = {600000, 1800000, 3600000, 7200000, 14400000, 21600000, 43200000, 86400000, 60000, 300000};
    for (unsigned char code = 1; code <= 10; ++code) {
        EXPECT_EQ(OWI::decodeRingBufferInterval(code), intervals[code - 1]);
        EXPECT_EQ(OWI::encodeRingBufferInterval(intervals[code - 1]), code);
    }
    EXPECT_EQ(OWI::decodeRingBufferInterval(0), 0);
    EXPECT_EQ(OWI::decodeRingBufferInterval(11), 0);
    // An unmatched interval gets the code of 300000, so the result alone doesn't show that 777 was
    // unknown.
    EXPECT_EQ(OWI::encodeRingBufferInterval(777), 10);

    const std::vector<std::pair<unsigned long, unsigned char>> modems = {
        {2400, 1}, {4800, 2}, {9600, 3}, {14400, 4}, {19200, 5}, {28800, 6}, {38400, 7}, {48000, 8}, {57600, 9}, {0, 9}};
    for (const auto& [speed, code] : modems) {
        EXPECT_EQ(OWI::encodeModemSpeed(speed), code) << speed;
    }
}

TEST(OwiCodeTables, TimeZones)
{
    const signed char zones[38] = {-26, -24, -22, -20, -18, -16, -14, -12, -10, -9, -8, -7, -6,
                                   -5,  -4,  -2,  0,   2,   4,   5,   6,   7,   8,  9,  10, 11,
                                   12,  13,  14,  16,  0,   18,  19,  20,  21,  22, 24, 26};
    for (unsigned char index = 0; index < 38; ++index) {
        EXPECT_EQ(OWI::decodeTimeZone(index), zones[index]) << int(index);
        // Index 30 holds a second 0. Encoding 0 must give the earlier index 16, so index 30 can't
        // make the round trip.
        if (index != 30) {
            EXPECT_EQ(OWI::encodeTimeZone(zones[index]), index) << int(index);
        }
    }
    EXPECT_EQ(OWI::decodeTimeZone(38), 0);
    EXPECT_EQ(OWI::decodeTimeZone(255), 0);
    // Between entries the one just below; beyond the ends the first and the last.
    // 13 half hours is an entry of its own (index 27), so it encodes as 27.
    const std::vector<std::pair<signed char, unsigned char>> between = {
        {-128, 0}, {-30, 0}, {-25, 0}, {-23, 1}, {-3, 14}, {-1, 15}, {1, 16}, {3, 17}, {12, 26}, {15, 28},
        {17, 29}, {23, 35}, {25, 36}, {27, 37}, {127, 37}};
    // The stray 0 at index 30 must not catch a neighbour: 17 lies between 16 (index 29) and 18
    // (index 31) and has to give 29.
    for (const auto& [halfHours, index] : between) {
        EXPECT_EQ(OWI::encodeTimeZone(halfHours), index) << int(halfHours);
    }
}

TEST(OwiCodeTables, SpecialClassesAndDeviceClasses)
{
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(OWI::isSpecialMessageClass(static_cast<unsigned char>(c)), c == 0 || c == 251 || c == 252 || c == 255)
            << c;
    }
    struct CaseT {
        unsigned short type;
        unsigned char deviceClass;
        bool in;
    };
    // Pairs sit on both sides of a range's edge: class 100 takes 1010 and 1014 but neither 1009
    // nor 1015.
    const CaseT cases[] = {
        {1010, 100, true}, {1014, 100, true}, {1009, 100, false}, {1015, 100, false},
        {0, 101, true},    {1000, 102, true}, {1009, 103, true},  {1010, 106, false}, {1, 107, false},
        {1005, 111, true}, {1015, 108, true}, {1016, 109, true},  {1017, 109, true},  {1018, 109, false},
        {2, 110, true},    {6, 110, true},    {7, 110, false},    {32000, 112, true}, {32001, 112, false},
        {12345, 200, true}, {0, 104, false},  {1000, 105, false}, {1000, 113, false},
    };
    for (const CaseT& c : cases) {
        EXPECT_EQ(OWI::isDeviceTypeInClass(c.type, c.deviceClass), c.in) << c.type << " in " << int(c.deviceClass);
    }
}
