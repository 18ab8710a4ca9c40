/*
 * Builds and checks QX2 frames, finds their start in a file and encodes two configuration values.
 * Building and checking share one checksum routine, which takes its range from the L stored in the
 * frame, so L must be in place before the sum is taken. The functions keep no state between calls.
 */
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Cpi/CPI_ResultCodes.h"

namespace CIO::QX2 {

uint16_t storedQX2Length(const unsigned char* frame)
{
    const unsigned char* at = frame + 2;
    return BSS::BIO::inUint16_t(at);
}

uint16_t calcQX2Checksum(unsigned short length, const unsigned char* bytes)
{
    uint16_t sum = 0;
    for (unsigned short i = 0; i < length; ++i) {
        sum = static_cast<uint16_t>(sum + bytes[i]);
    }
    // With the sum 0x1B of 05 00 16 this gives 0xFFE5; adding both yields 0 modulo 65536.
    return static_cast<uint16_t>(-sum);
}

uint16_t calcQX2Checksum(const unsigned char* frame)
{
    const uint16_t l = storedQX2Length(frame);
    // Starts at L itself and stops before the checksum: L = 5 sums the 3 bytes at offsets 2 to 4.
    return l <= 2 ? 0 : calcQX2Checksum(static_cast<unsigned short>(l - 2), frame + 2);
}

bool isCorrectQX2(const unsigned char* frame)
{
    if (frame[0] != SYNC1 || frame[1] != SYNC2) {
        return false;
    }
    const unsigned char* at = frame + storedQX2Length(frame);
    return BSS::BIO::inUint16_t(at) == calcQX2Checksum(frame);
}

uint16_t wrapQX2Msg(unsigned char id, short subId, unsigned short bodyLength, unsigned short capacity,
                    unsigned char* buffer)
{
    // Computed as unsigned so that a large body cannot wrap round and pass the capacity test.
    const unsigned length = bodyLength + 7u + (subId > 0 ? 1u : 0u);
    if (length > capacity || length > 0xFFFF) {
        return 0;
    }
    const auto l = static_cast<uint16_t>(length - 2);
    buffer[0] = SYNC1;
    buffer[1] = SYNC2;
    unsigned char* at = buffer + 2;
    BSS::BIO::outUint16_t(at, l);
    buffer[4] = id;
    if (subId >= 0 && subId <= 255) {
        buffer[5] = static_cast<unsigned char>(subId);
    }
    at = buffer + l;
    // Comes last because the sum covers L, the id and the body.
    BSS::BIO::outUint16_t(at, calcQX2Checksum(buffer));
    return static_cast<uint16_t>(length);
}

long SynchronizeToQX2Msg(std::FILE* file, unsigned char* syncBytes)
{
    int previous = EOF;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        if (previous == SYNC1 && c == SYNC2) {
            if (syncBytes) {
                syncBytes[0] = SYNC1;
                syncBytes[1] = SYNC2;
            }
            return CPI::RC_OK;
        }
        // Keeping the last byte lets 9C 9C AE synchronize on the second 9C.
        previous = c;
    }
    return CPI::RC_NOTOK;
}

unsigned char encodeOutputRate(unsigned long intervalMs)
{
    static const struct {
        unsigned long interval;
        unsigned char code;
    } rates[] = {{50, 150},      {100, 1},      {200, 2},      {500, 3},      {1000, 4},     {2000, 5},
                 {3000, 6},      {4000, 7},     {5000, 8},     {6000, 9},     {10000, 10},   {12000, 11},
                 {15000, 12},    {20000, 13},   {30000, 14},   {60000, 15},   {120000, 16},  {180000, 17},
                 {240000, 18},   {300000, 19},  {360000, 20},  {600000, 21},  {720000, 22},  {900000, 23},
                 {1200000, 24},  {1800000, 25}, {3600000, 26}};
    // Exact matches only: 1000 gives 4, but 1500 gives 0.
    for (const auto& r : rates) {
        if (r.interval == intervalMs) {
            return r.code;
        }
    }
    return 0;
}

uint16_t encodeSerialPortConfig(unsigned long baud, unsigned char a, unsigned char b, unsigned char c)
{
    static const unsigned long bauds[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400};
    for (unsigned i = 0; i < sizeof bauds / sizeof bauds[0]; ++i) {
        if (bauds[i] == baud) {
            // The index is raised by one to keep 0 for unknown rates. 9600 has index 5, so a = 1,
            // b = 0, c = 1 gives 6 + 0x10 + 0x80 = 0x96. Above 3, a runs into the bits of b.
            return static_cast<uint16_t>((i + 1) | (a << 4) | (b << 6) | (c << 7));
        }
    }
    return 0;
}

} // namespace CIO::QX2
