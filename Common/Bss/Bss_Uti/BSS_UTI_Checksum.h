#pragma once
// Additive 16-bit checksum of bytes; the caller chooses the start value.
#include <iosfwd>

namespace BSS::UTI {

class ChecksumC {
public:
    static void calc(const unsigned char* data, unsigned long n, unsigned short& sum);
    // Over a stream, with the end and failure rules of CRC16C::calc.
    [[nodiscard]] static long calc(std::istream& in, unsigned long n, unsigned short& sum);
};

} // namespace BSS::UTI
