#pragma once
// The RTCM 3 frame: 0xD3, six reserved bits and a 10-bit payload length L,
// the payload, and a CRC-24Q over header and payload (most significant byte
// first). A frame is L + 6 bytes long.
#include <cstdint>

namespace CIO::RTCM3 {

constexpr unsigned char PREAMBLE = 0xD3;
constexpr unsigned short MIN_FRAME_LENGTH = 6;
constexpr unsigned short MAX_PAYLOAD_LENGTH = 1023;
constexpr unsigned short MAX_FRAME_LENGTH = MAX_PAYLOAD_LENGTH + 6;

// The payload length from the frame's header.
inline unsigned short payloadLength(const unsigned char* frame)
{
    return static_cast<unsigned short>(((frame[1] & 0x03) << 8) | frame[2]);
}

// CRC-24Q (polynomial 0x864CFB, register 0) over `length` bytes.
uint32_t crc24q(const unsigned char* bytes, unsigned length);
// The CRC of header and payload of a frame whose header is filled in.
uint32_t calcRTCM3Crc24(const unsigned char* frame);
bool isCorrectRTCM3(const unsigned char* frame);
// Frames a payload already placed at offset 3; seqNo goes into the reserved
// bits. Returns the frame length, or 0 (nothing written) when it does not fit.
unsigned short wrapRTCM3Msg(unsigned char seqNo, unsigned short payloadLength, unsigned short bufferSize,
                            unsigned char* frame);

} // namespace CIO::RTCM3
