/*
 * Checks and builds RTCM 3 frames around a single CRC routine. A table computed at compile time
 * lets crc24q advance a whole byte per step. calcRTCM3Crc24 takes the span to cover from the
 * frame's own header, and both isCorrectRTCM3 and wrapRTCM3Msg go through it, so checking and
 * building agree on the covered bytes.
 */
#include "Cio/Cio_Rtcm3/CIO_RTCM3_Frame.h"

#include <array>

namespace CIO::RTCM3 {

namespace {
constexpr uint32_t POLYNOMIAL = 0x864CFB;

constexpr std::array<uint32_t, 256> makeTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t reg = i << 16;
        for (int bit = 0; bit < 8; ++bit) {
            // Bits shifted beyond bit 23 never reach the tested bit and are masked off below;
            // entry 1 ends up as 0x864CFB itself.
            reg = (reg & 0x800000) ? ((reg << 1) ^ POLYNOMIAL) : (reg << 1);
        }
        table[i] = reg & 0xFFFFFF;
    }
    return table;
}
constexpr std::array<uint32_t, 256> c_table = makeTable();
} // namespace

uint32_t crc24q(const unsigned char* bytes, unsigned length)
{
    uint32_t reg = 0;
    for (unsigned i = 0; i < length; ++i) {
        reg = ((reg << 8) & 0xFFFFFF) ^ c_table[((reg >> 16) ^ bytes[i]) & 0xFF];
    }
    return reg;
}

uint32_t calcRTCM3Crc24(const unsigned char* frame)
{
    return crc24q(frame, 3u + payloadLength(frame));
}

bool isCorrectRTCM3(const unsigned char* frame)
{
    if (frame[0] != PREAMBLE) {
        return false;
    }
    // The length comes unchecked from the header, so the caller must hold all L + 6 bytes.
    const unsigned char* crc = frame + 3 + payloadLength(frame);
    const uint32_t stored = (static_cast<uint32_t>(crc[0]) << 16) | (crc[1] << 8) | crc[2];
    return stored == calcRTCM3Crc24(frame);
}

unsigned short wrapRTCM3Msg(unsigned char seqNo, unsigned short payloadLength, unsigned short bufferSize,
                            unsigned char* frame)
{
    const unsigned length = payloadLength + 6u;
    if (payloadLength > MAX_PAYLOAD_LENGTH || bufferSize < length) {
        return 0;
    }
    // Only the low six bits of seqNo survive the byte casts below. seqNo 1 with 19 payload bytes
    // gives 0x0413.
    const unsigned header = (static_cast<unsigned>(seqNo) << 10) | (payloadLength & 0x3FF);
    frame[0] = PREAMBLE;
    frame[1] = static_cast<unsigned char>(header >> 8);
    frame[2] = static_cast<unsigned char>(header);
    // Must come after the header bytes, because the CRC span is read from them.
    const uint32_t crc = calcRTCM3Crc24(frame);
    frame[3 + payloadLength] = static_cast<unsigned char>(crc >> 16);
    frame[4 + payloadLength] = static_cast<unsigned char>(crc >> 8);
    frame[5 + payloadLength] = static_cast<unsigned char>(crc);
    return static_cast<unsigned short>(length);
}

} // namespace CIO::RTCM3
