#pragma once
// RTCM 2 frames as the codec hands them on: the 24 data bits of each 30-bit
// word as three bytes, parity removed and the D30* inversion undone. Bytes
// 0 to 5 are the two header words; byte 5 holds N, the data words after them.
#include <cstdint>

namespace CIO::RTCM2 {

constexpr unsigned MAX_FRAME_WORDS = 33;
constexpr unsigned MAX_FRAME_LENGTH = 3 * MAX_FRAME_WORDS;
constexpr unsigned char DEFAULT_PREAMBLE = 0x66;

struct structRTCM2DecEncSettings {
    uint8_t uiBitsPerByte; // 6 (6-of-8 bytes) or 8
    bool bLineEnd;         // decoder skips CR and LF; encoder ends frames with CR
    uint8_t uiPreamble;
};

constexpr structRTCM2DecEncSettings DEFAULT_DEC_ENC_SETTINGS = {6, false, DEFAULT_PREAMBLE};

// The frame length in bytes from the word count in byte 5.
inline unsigned short frameLength(const unsigned char* frame)
{
    return static_cast<unsigned short>((frame[5] >> 3) * 3 + 6);
}

// The six parity bits D25..D30 (D25 in bit 5 down to D30 in bit 0) of the
// 24 data bits with the previous word's D29* and D30*.
unsigned char calcParity(uint32_t data, bool d29Star, bool d30Star);

} // namespace CIO::RTCM2
