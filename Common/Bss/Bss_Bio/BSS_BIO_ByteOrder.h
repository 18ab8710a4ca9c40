#pragma once
// Reading and writing values at a byte cursor, which moves past what was
// read or written. Values are assembled byte by byte (os/ByteOrder.h): no
// alignment needed.
#include <cstdint>

namespace BSS::BIO {

uint16_t inUint16_t(const unsigned char*& cursor);
uint32_t inUint24_t(const unsigned char*& cursor);
uint32_t inUint32_t(const unsigned char*& cursor);
float inFloat(const unsigned char*& cursor);
double inDouble(const unsigned char*& cursor);
uint16_t inBEUint16_t(const unsigned char*& cursor);
uint32_t inBEUint32_t(const unsigned char*& cursor);
float inBEFloat(const unsigned char*& cursor);
double inBEDouble(const unsigned char*& cursor);
// Big-endian read backwards: the cursor points at the last (least
// significant) byte and moves back.
uint16_t inRevBEUint16_t(const unsigned char*& cursor);
uint32_t inRevBEUint32_t(const unsigned char*& cursor);
inline int16_t inInt16_t(const unsigned char*& cursor) { return static_cast<int16_t>(inUint16_t(cursor)); }
inline int32_t inInt32_t(const unsigned char*& cursor) { return static_cast<int32_t>(inUint32_t(cursor)); }
inline int16_t inBEInt16_t(const unsigned char*& cursor) { return static_cast<int16_t>(inBEUint16_t(cursor)); }
inline int32_t inBEInt32_t(const unsigned char*& cursor) { return static_cast<int32_t>(inBEUint32_t(cursor)); }
// Copies the n bytes that end at the cursor, reversed, and moves it back by n.
void inRevInvByteBufferN(void* destination, const unsigned char*& cursor, unsigned int n);

void outUint8_t(unsigned char*& cursor, uint8_t value);
void outUint16_t(unsigned char*& cursor, uint16_t value);
void outUint24_t(unsigned char*& cursor, uint32_t value);
void outUint32_t(unsigned char*& cursor, uint32_t value);
void outBEUint16_t(unsigned char*& cursor, uint16_t value);
void outBEUint32_t(unsigned char*& cursor, uint32_t value);
void outFloat(unsigned char*& cursor, float value);
void outDouble(unsigned char*& cursor, double value);
inline void outInt16_t(unsigned char*& cursor, int16_t value) { outUint16_t(cursor, static_cast<uint16_t>(value)); }
inline void outInt32_t(unsigned char*& cursor, int32_t value) { outUint32_t(cursor, static_cast<uint32_t>(value)); }

// 38-bit two's complement integers split into a 6-bit top and a 32-bit
// bottom part (reference-station coordinates of RTCM and CMR).
double int38TODouble(unsigned char top, unsigned long bottom);
void doubleTOInt38(const double* value, unsigned char* top, unsigned long* bottom);

} // namespace BSS::BIO
