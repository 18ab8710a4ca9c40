#pragma once
// The QX2 frame: 0x9C 0xAE, L (offset of the checksum, little-endian), the
// message id, an optional sub-id, the body, and a 16-bit checksum, the two's
// complement of the sum of the bytes from offset 2 up to L - 1.
#include <cstdint>
#include <cstdio>

namespace CIO::QX2 {

constexpr unsigned char SYNC1 = 0x9C;
constexpr unsigned char SYNC2 = 0xAE;
constexpr unsigned short MAX_FRAME_LENGTH = 4096;
constexpr unsigned short MIN_FRAME_LENGTH = 7;

// L, the offset of the checksum; the caller guarantees its 4 first bytes.
uint16_t storedQX2Length(const unsigned char* frame);
// Reads L from the frame; 0 for L <= 2.
uint16_t calcQX2Checksum(const unsigned char* frame);
// The two's complement of the 16-bit sum of `length` bytes.
uint16_t calcQX2Checksum(unsigned short length, const unsigned char* bytes);
// The caller guarantees that L + 2 bytes are readable.
bool isCorrectQX2(const unsigned char* frame);
// Frames a body already written at offset 5 (no sub-id: -1) or 6 (sub-id 0
// to 255). Returns the frame length, 0 (nothing written) when it does not
// fit into `capacity`.
uint16_t wrapQX2Msg(unsigned char id, short subId, unsigned short bodyLength, unsigned short capacity,
                    unsigned char* buffer);
// Reads until the last two bytes read are 0x9C 0xAE (stored in syncBytes
// when given); the file is then positioned on L. RC_NOTOK at the end of the
// file or on a read failure.
[[nodiscard]] long SynchronizeToQX2Msg(std::FILE* file, unsigned char* syncBytes);

// The output rate code of an interval in milliseconds; 0 when it has none.
unsigned char encodeOutputRate(unsigned long intervalMs);
// Baud code in bits 0-3, then a << 4, b << 6, c << 7; 0 for an unknown baud rate.
uint16_t encodeSerialPortConfig(unsigned long baud, unsigned char a, unsigned char b, unsigned char c);

} // namespace CIO::QX2
