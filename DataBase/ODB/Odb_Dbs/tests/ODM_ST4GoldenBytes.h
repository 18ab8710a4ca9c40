/*
 * Holds the expected little-endian images of a few doubles, eight bytes per number, so that a test
 * can compare stored bytes without running the conversion it checks. The first six bytes are zero
 * throughout, because these numbers need no more than the sign, the exponent and the top fraction
 * bits, which lie in the last two bytes. Being inline, each vector is one object shared by the
 * sources that include the header.
 */
#pragma once
// Doubles of the records written out by hand, byte by byte, little-endian.
#include <cstdint>
#include <vector>

namespace OdmTest::GoldenBytes {

inline const std::vector<std::uint8_t> kOne = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
inline const std::vector<std::uint8_t> kTwo = {0, 0, 0, 0, 0, 0, 0x00, 0x40};
inline const std::vector<std::uint8_t> kThree = {0, 0, 0, 0, 0, 0, 0x08, 0x40};
inline const std::vector<std::uint8_t> kFour = {0, 0, 0, 0, 0, 0, 0x10, 0x40};
inline const std::vector<std::uint8_t> kFive = {0, 0, 0, 0, 0, 0, 0x14, 0x40};
inline const std::vector<std::uint8_t> kSix = {0, 0, 0, 0, 0, 0, 0x18, 0x40};
inline const std::vector<std::uint8_t> kHalf = {0, 0, 0, 0, 0, 0, 0xE0, 0x3F};
// Differs from kOne in the last byte alone, 0xBF for 0x3F: the sign is that byte's top bit.
inline const std::vector<std::uint8_t> kMinusOne = {0, 0, 0, 0, 0, 0, 0xF0, 0xBF};
inline const std::vector<std::uint8_t> kOneAndHalf = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
inline const std::vector<std::uint8_t> kQuarter = {0, 0, 0, 0, 0, 0, 0xD0, 0x3F};
inline const std::vector<std::uint8_t> kEight = {0, 0, 0, 0, 0, 0, 0x20, 0x40};
inline const std::vector<std::uint8_t> kMinusTwo = {0, 0, 0, 0, 0, 0, 0x00, 0xC0};
inline const std::vector<std::uint8_t> kSixteen = {0, 0, 0, 0, 0, 0, 0x30, 0x40};
inline const std::vector<std::uint8_t> k256 = {0, 0, 0, 0, 0, 0, 0x70, 0x40};

}  // namespace OdmTest::GoldenBytes
