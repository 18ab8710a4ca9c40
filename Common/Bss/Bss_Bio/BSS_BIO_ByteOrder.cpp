/*
 * Turns bytes at a cursor into numbers and back, in either byte order. The public functions fix
 * only width, order and result type; the bytes themselves go through the OS helpers, and
 * floating-point values pass through an unsigned integer of the same size. The inRev functions
 * walk backwards instead, and the last two functions convert split 38-bit integers without a
 * cursor.
 */
#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"

#include "os/ByteOrder.h"

#include <cmath>
#include <cstring>

namespace BSS::BIO {

namespace {

using OS::ByteOrderT;

uint64_t inLittle(const unsigned char*& cursor, unsigned n) { return OS::inUnsigned(cursor, n, ByteOrderT::LITTLE); }

uint64_t inBig(const unsigned char*& cursor, unsigned n) { return OS::inUnsigned(cursor, n, ByteOrderT::BIG); }

void outLittle(unsigned char*& cursor, uint64_t value, unsigned n) { OS::outUnsigned(cursor, value, n, ByteOrderT::LITTLE); }

void outBig(unsigned char*& cursor, uint64_t value, unsigned n) { OS::outUnsigned(cursor, value, n, ByteOrderT::BIG); }

// Copies the bit pattern, not the numeric value. memcpy is used because reading through a cast
// pointer would break the aliasing rules; the sizes must match.
template <class T, class U>
T bitsAs(U raw)
{
    static_assert(sizeof(T) == sizeof(U));
    T value;
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

// The weight of the top part's lowest bit, and the amount to subtract when the sign bit is set.
constexpr double TWO_POW_32 = 4294967296.0;
constexpr double TWO_POW_38 = 274877906944.0;

} // namespace

uint16_t inUint16_t(const unsigned char*& cursor) { return static_cast<uint16_t>(inLittle(cursor, 2)); }
uint32_t inUint24_t(const unsigned char*& cursor) { return static_cast<uint32_t>(inLittle(cursor, 3)); }
uint32_t inUint32_t(const unsigned char*& cursor) { return static_cast<uint32_t>(inLittle(cursor, 4)); }
float inFloat(const unsigned char*& cursor) { return bitsAs<float>(static_cast<uint32_t>(inLittle(cursor, 4))); }
double inDouble(const unsigned char*& cursor) { return bitsAs<double>(inLittle(cursor, 8)); }
uint16_t inBEUint16_t(const unsigned char*& cursor) { return static_cast<uint16_t>(inBig(cursor, 2)); }
uint32_t inBEUint32_t(const unsigned char*& cursor) { return static_cast<uint32_t>(inBig(cursor, 4)); }
float inBEFloat(const unsigned char*& cursor) { return bitsAs<float>(static_cast<uint32_t>(inBig(cursor, 4))); }
double inBEDouble(const unsigned char*& cursor) { return bitsAs<double>(inBig(cursor, 8)); }

// inBig advances only the local pointer; the caller's cursor is moved back by hand. With the
// cursor at index 5, bytes 4 and 5 are read, 4 being the high one, and the cursor ends at 3.
uint16_t inRevBEUint16_t(const unsigned char*& cursor)
{
    const unsigned char* start = cursor - 1;
    const auto value = static_cast<uint16_t>(inBig(start, 2));
    cursor -= 2;
    return value;
}

uint32_t inRevBEUint32_t(const unsigned char*& cursor)
{
    const unsigned char* start = cursor - 3;
    const auto value = static_cast<uint32_t>(inBig(start, 4));
    cursor -= 4;
    return value;
}

// With the cursor at index 9 and n = 3 the destination receives bytes 9, 8, 7 and the cursor ends
// at 6.
void inRevInvByteBufferN(void* destination, const unsigned char*& cursor, unsigned int n)
{
    auto* out = static_cast<unsigned char*>(destination);
    for (unsigned int i = 0; i < n; ++i) {
        out[i] = *(cursor - i);
    }
    cursor -= n;
}

void outUint8_t(unsigned char*& cursor, uint8_t value) { *cursor++ = value; }
void outUint16_t(unsigned char*& cursor, uint16_t value) { outLittle(cursor, value, 2); }
void outUint24_t(unsigned char*& cursor, uint32_t value) { outLittle(cursor, value, 3); }
void outUint32_t(unsigned char*& cursor, uint32_t value) { outLittle(cursor, value, 4); }
void outBEUint16_t(unsigned char*& cursor, uint16_t value) { outBig(cursor, value, 2); }
void outBEUint32_t(unsigned char*& cursor, uint32_t value) { outBig(cursor, value, 4); }
void outFloat(unsigned char*& cursor, float value) { outLittle(cursor, bitsAs<uint32_t>(value), 4); }
void outDouble(unsigned char*& cursor, double value) { outLittle(cursor, bitsAs<uint64_t>(value), 8); }

// Bit 5 of the top part is the sign; its two highest bits are ignored. Top 0x3F with bottom
// 0xFFFFFFFF is 274877906943, less 2^38 gives -1. A double holds 38 bits exactly, so nothing is
// rounded.
double int38TODouble(unsigned char top, unsigned long bottom)
{
    const double value = static_cast<double>(top & 0x3F) * TWO_POW_32 + static_cast<double>(bottom & 0xFFFFFFFFUL);
    return (top & 0x20) ? value - TWO_POW_38 : value;
}

// Drops the fraction towards zero, then negates in 38 bits: -2.7 becomes 2, then top 0x3F and
// bottom 0xFFFFFFFE. The value must lie from -2^37 to 2^37 - 1 to survive the way back; 2^37
// itself would set the sign bit and read as -2^37.
void doubleTOInt38(const double* value, unsigned char* top, unsigned long* bottom)
{
    const double magnitude = std::trunc(std::fabs(*value));
    auto bits = static_cast<uint64_t>(magnitude) & 0x3FFFFFFFFFULL;
    if (*value < 0) {
        bits = (~bits + 1) & 0x3FFFFFFFFFULL;
    }
    *top = static_cast<unsigned char>(bits >> 32);
    *bottom = static_cast<unsigned long>(bits & 0xFFFFFFFFULL);
}

} // namespace BSS::BIO
