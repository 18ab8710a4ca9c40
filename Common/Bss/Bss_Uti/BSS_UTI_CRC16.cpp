/*
 * Folds bytes into the caller's running remainder, one bit at a time. The buffer and stream forms
 * all end in update(), so the same bytes give the same result either way. No form resets the
 * value, so a long message can be fed in pieces.
 */
#include "Bss/Bss_Uti/BSS_UTI_CRC16.h"

#include "Bss/Bss_Uti/BSS_UTI_StreamBytes.h"

#include <istream>

namespace BSS::UTI {

namespace {
struct SkippingCrcT {
    unsigned short* crc;
    unsigned long skip;
};
} // namespace

void CRC16C::update(unsigned char byte, unsigned short& crc)
{
    for (int bit = 0; bit < 8; ++bit) {
        // The lowest bits of remainder and byte are compared, and both then move right, so the
        // next bit pair lines up.
        if ((crc ^ byte) & 1) {
            crc = static_cast<unsigned short>((crc >> 1) ^ 0xA001);
        } else {
            crc = static_cast<unsigned short>(crc >> 1);
        }
        byte = static_cast<unsigned char>(byte >> 1);
    }
}

void CRC16C::calc(const unsigned char* data, unsigned long n, unsigned short& crc)
{
    for (unsigned long i = 0; i < n; ++i) {
        update(data[i], crc);
    }
}

// `skip` counts from the start of this call, so for data fed in pieces it is relative to the
// piece.
void CRC16C::calc(const unsigned char* data, unsigned long n, unsigned short& crc, unsigned long skip)
{
    for (unsigned long i = 0; i < n; ++i) {
        update((i == skip || i == skip + 1) ? 0 : data[i], crc);
    }
}

long CRC16C::calc(std::istream& in, unsigned long n, unsigned short& crc)
{
    return forEachStreamByte(
        in, n, [](unsigned char byte, unsigned long, void* c) { update(byte, *static_cast<unsigned short*>(c)); },
        &crc);
}

long CRC16C::calc(std::istream& in, unsigned long n, unsigned short& crc, unsigned long skip)
{
    SkippingCrcT state{&crc, skip};
    return forEachStreamByte(
        in, n,
        [](unsigned char byte, unsigned long pos, void* c) {
            auto* s = static_cast<SkippingCrcT*>(c);
            update((pos == s->skip || pos == s->skip + 1) ? 0 : byte, *s->crc);
        },
        &state);
}

} // namespace BSS::UTI
