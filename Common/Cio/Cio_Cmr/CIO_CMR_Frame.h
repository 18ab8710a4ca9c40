#pragma once
// The CMR packet: STX 0x02, status, packet type, data length N, N data
// bytes, a checksum (sum modulo 256 of status, type, length and data) and
// ETX 0x03. A packet is N + 6 bytes long.
#include <cstdint>

namespace CIO::CMR {

constexpr unsigned char STX = 0x02;
constexpr unsigned char ETX = 0x03;
constexpr unsigned char TYPE_CMR = 0x93;
constexpr unsigned char TYPE_CMR_PLUS = 0x94;
constexpr unsigned char TYPE_OWN = 7;
constexpr unsigned short MIN_PACKET_LENGTH = 6;
constexpr unsigned short MAX_PACKET_LENGTH = 255 + 6;

unsigned char calcCMRChecksum(const unsigned char* packet);
bool isCorrectCMR(const unsigned char* packet);
// Frames data already placed at offset 4. Returns the packet length, or 0
// (nothing written) when the buffer is smaller than dataLength + 6.
unsigned short wrapCMRMsg(unsigned char type, unsigned char dataLength, unsigned short bufferSize,
                          unsigned char* packet);

} // namespace CIO::CMR
