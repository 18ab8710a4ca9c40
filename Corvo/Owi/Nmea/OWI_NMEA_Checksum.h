#pragma once
// The checksum of a text sentence: the XOR of the bytes between '$' and '*',
// written as two upper-case hexadecimal digits.
namespace OWI::NMEA {

constexpr unsigned char SENTENCE_START = '$';
constexpr unsigned char CHECKSUM_MARK = '*';

// XOR of the bytes in [from, to), printed as "%02X" into `out` (two digits
// and a terminating NUL).
void computeChecksum(const unsigned char* from, const unsigned char* to, char out[3]);

} // namespace OWI::NMEA
