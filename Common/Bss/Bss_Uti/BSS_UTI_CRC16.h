#pragma once
// CRC-16 with the reflected polynomial 0xA001, least significant bit first,
// no final XOR (CRC-16/ARC from 0, CRC-16/MODBUS from 0xFFFF). The caller
// chooses the start value and keeps the running value between calls.
#include <iosfwd>

namespace BSS::UTI {

class CRC16C {
public:
    static void calc(const unsigned char* data, unsigned long n, unsigned short& crc);
    // The bytes at `skip` and `skip` + 1 count as 0, so a CRC field stored
    // inside the buffer does not change the result.
    static void calc(const unsigned char* data, unsigned long n, unsigned short& crc, unsigned long skip);
    // Over the next n bytes of the stream (0xFFFFFFFF: to its end). The end
    // of the stream ends the computation with RC_OK and a cleared stream
    // state; another read failure gives RC_NOTOK.
    [[nodiscard]] static long calc(std::istream& in, unsigned long n, unsigned short& crc);
    [[nodiscard]] static long calc(std::istream& in, unsigned long n, unsigned short& crc, unsigned long skip);

    static void update(unsigned char byte, unsigned short& crc);
};

} // namespace BSS::UTI
