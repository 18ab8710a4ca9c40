#pragma once
// Little-endian field reads and writes on a geometry stream; each returns the
// stream's result code.

#include "GMP_Result.h"

#include <cstdint>
#include <cstring>

namespace GMP {

class StreamC;

[[nodiscard]] int32_t WriteU8(StreamC& stream, uint8_t value);
[[nodiscard]] int32_t WriteI16(StreamC& stream, int16_t value);
[[nodiscard]] int32_t WriteU32(StreamC& stream, uint32_t value);
[[nodiscard]] int32_t WriteI32(StreamC& stream, int32_t value);
[[nodiscard]] int32_t WriteF64(StreamC& stream, double value);

[[nodiscard]] int32_t ReadU8(StreamC& stream, uint8_t& value);
[[nodiscard]] int32_t ReadI16(StreamC& stream, int16_t& value);
[[nodiscard]] int32_t ReadU32(StreamC& stream, uint32_t& value);
[[nodiscard]] int32_t ReadI32(StreamC& stream, int32_t& value);
[[nodiscard]] int32_t ReadF64(StreamC& stream, double& value);

// The same little-endian fields in a byte buffer.
inline uint32_t GetU32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

inline void PutU32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        at[i] = uint8_t(value >> (8 * i));
    }
}

inline double GetF64(const uint8_t* at)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits |= uint64_t(at[i]) << (8 * i);
    }
    double value = 0.0;
    std::memcpy(&value, &bits, 8);
    return value;
}

inline void PutF64(uint8_t* at, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i) {
        at[i] = uint8_t(bits >> (8 * i));
    }
}

// Offset of the stream position from the start of the content; -1 when the
// stream has no content buffer.
int64_t StreamOffset(StreamC& stream);
// Moves to the end of an object's slot (start + stored size) unless the
// position already lies there or beyond: what a newer minor version appended
// to the object, after its nested objects, is skipped exactly once.
[[nodiscard]] int32_t SkipToSlotEnd(StreamC& stream, int64_t slotStart, uint32_t storedSize);
// Makes `target` hold `source`'s bytes, maximum size and position, through
// the plain stream operations on both sides, so that neither's overrides
// (a part's own write rules) take part: the copy of the stream-based parts.
// The source is read through its own position, which is put back.
void CopyStreamImage(StreamC& target, StreamC& source);

} // namespace GMP
