/*
 * Checks the CRC against known check values and a table-driven second implementation, and the
 * checksum against plain arithmetic. Buffer and stream forms get the same bytes and must agree.
 * The random test has a fixed seed, so a failing round can be repeated.
 */
#include "Bss/Bss_Uti/BSS_UTI_CRC16.h"
#include "Bss/Bss_Uti/BSS_UTI_Checksum.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using BSS::UTI::ChecksumC;
using BSS::UTI::CRC16C;

namespace {

// Independent CRC-16/ARC: byte-wise table of the reflected polynomial 0xA001.
unsigned short referenceCrc(const std::vector<unsigned char>& data, unsigned short crc)
{
    // Entry i is the remainder after the eight bits of i were shifted through, so one lookup
    // stands for eight bit steps. The table is built once, at the first call.
    static const std::array<unsigned short, 256> table = [] {
        std::array<unsigned short, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned short r = static_cast<unsigned short>(i);
            for (int k = 0; k < 8; ++k) {
                r = (r & 1) ? static_cast<unsigned short>((r >> 1) ^ 0xA001) : static_cast<unsigned short>(r >> 1);
            }
            t[i] = r;
        }
        return t;
    }();
    for (unsigned char b : data) {
        crc = static_cast<unsigned short>((crc >> 8) ^ table[(crc ^ b) & 0xFF]);
    }
    return crc;
}

// Single characters rather than a string literal: sizeof is 9, and no terminator enters the CRC.
const unsigned char c_check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

} // namespace

TEST(CRC16C, StandardCheckValues)
{
    const struct {
        unsigned short start;
        unsigned short expected;
    } cases[] = {{0x0000, 0xBB3D}, {0xFFFF, 0x4B37}}; // CRC-16/ARC and CRC-16/MODBUS
    for (const auto& c : cases) {
        unsigned short crc = c.start;
        CRC16C::calc(c_check, sizeof c_check, crc);
        EXPECT_EQ(crc, c.expected);
    }
}

TEST(CRC16C, MatchesIndependentImplementationOnRandomBuffersAndInPieces)
{
    std::mt19937 rng(20261213);
    for (int round = 0; round < 50; ++round) {
        std::vector<unsigned char> data(rng() % 2000);
        for (auto& b : data) {
            b = static_cast<unsigned char>(rng());
        }
        const auto start = static_cast<unsigned short>(rng());
        unsigned short whole = start;
        CRC16C::calc(data.data(), data.size(), whole);
        EXPECT_EQ(whole, referenceCrc(data, start));

        // An empty buffer needs its own case, as the modulo would divide by zero.
        const size_t cut = data.empty() ? 0 : rng() % data.size();
        unsigned short pieces = start;
        CRC16C::calc(data.data(), cut, pieces);
        // `pieces` carries the remainder of the first part into the second, which must equal one
        // pass over the whole.
        CRC16C::calc(data.data() + cut, data.size() - cut, pieces);
        EXPECT_EQ(pieces, whole);
    }
}

TEST(CRC16C, SkippedFieldDoesNotCount)
{
    // The arrays differ only at positions 3 and 4, the two that a skip of 3 counts as 0.
    unsigned char a[] = {1, 2, 3, 0xAA, 0xBB, 6};
    unsigned char b[] = {1, 2, 3, 0x12, 0x34, 6};
    unsigned short crcA = 0, crcB = 0;
    CRC16C::calc(a, sizeof a, crcA, 3);
    CRC16C::calc(b, sizeof b, crcB, 3);
    EXPECT_EQ(crcA, crcB);

    // The length is passed because the bytes are not terminated text.
    std::istringstream stream(std::string(reinterpret_cast<char*>(a), sizeof a));
    unsigned short fromStream = 0;
    EXPECT_EQ(CRC16C::calc(stream, sizeof a, fromStream, 3), CPI::RC_OK);
    EXPECT_EQ(fromStream, crcA);
}

TEST(CRC16C, StreamShorterThanAskedEndsWithOkAndUsableStream)
{
    // Nine bytes are there and 1000 are asked for, so the read hits the end; good() then shows
    // that the error bits were cleared.
    std::istringstream stream("123456789");
    unsigned short crc = 0;
    EXPECT_EQ(CRC16C::calc(stream, 1000, crc), CPI::RC_OK);
    EXPECT_EQ(crc, 0xBB3D);
    EXPECT_TRUE(stream.good());

    std::istringstream toEnd("123456789");
    crc = 0;
    EXPECT_EQ(CRC16C::calc(toEnd, 0xFFFFFFFFUL, crc), CPI::RC_OK);
    EXPECT_EQ(crc, 0xBB3D);
}

TEST(ChecksumC, AddsBytesModulo65536)
{
    // 16 + 300 * 255 = 76516 exceeds 65535, so the expected sum wraps to 10980.
    std::vector<unsigned char> data(300, 0xFF);
    unsigned short sum = 0x10;
    ChecksumC::calc(data.data(), data.size(), sum);
    EXPECT_EQ(sum, static_cast<unsigned short>(0x10 + 300 * 0xFF));

    std::istringstream stream(std::string(data.begin(), data.end()));
    unsigned short fromStream = 0x10;
    EXPECT_EQ(ChecksumC::calc(stream, 0xFFFFFFFFUL, fromStream), CPI::RC_OK);
    EXPECT_EQ(fromStream, sum);
}
