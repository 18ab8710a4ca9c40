/*
 * Bytes and Put move whole byte vectors out of and into a stream and leave it rewound, ready for
 * the next reader. The Add functions append fields to a vector and nest: a geometry head contains
 * a spatial reference, which contains two headers.
 */
#pragma once
// Byte-level helpers for persistence tests.

#include "GMP_Result.h"
#include "GMP_Stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace GMP::test {

inline std::vector<uint8_t> Bytes(StreamC& stream)
{
    std::vector<uint8_t> bytes(stream.GetSize());
    stream.Seek(0, StreamC::eSeekBegin);
    // An empty stream skips the read, as data() of an empty vector may be null.
    if (!bytes.empty()) {
        EXPECT_EQ(S_OK, stream.Read(bytes.data(), static_cast<uint32_t>(bytes.size())));
    }
    stream.Seek(0, StreamC::eSeekBegin);
    return bytes;
}

inline void Put(StreamC& stream, const std::vector<uint8_t>& bytes)
{
    EXPECT_EQ(S_OK, stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size())));
    stream.Seek(0, StreamC::eSeekBegin);
}

// Builders for hand-made byte images.
inline void AddU16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

inline void AddU32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// Copies the host's own byte order, so it matches the little-endian integers above only on a
// little-endian machine.
inline void AddF64(std::vector<uint8_t>& b, double v)
{
    uint8_t raw[8];
    std::memcpy(raw, &v, 8);
    b.insert(b.end(), raw, raw + 8);
}

// The minor version is stored first, although the parameters name the major one first.
inline void AddHeader(std::vector<uint8_t>& b, uint8_t major, uint8_t minor, uint32_t size)
{
    b.push_back(minor);
    b.push_back(major);
    AddU32(b, size);
}

// The stored form of a spatial reference: two headers of 15, three kinds.
inline void AddSpatialReference(std::vector<uint8_t>& b, uint8_t system, uint8_t datum, uint8_t height)
{
    // Both headers state the full 6 + 6 + 3 = 15 bytes, the second one included.
    AddHeader(b, 1, 0, 15);
    AddHeader(b, 1, 0, 15);
    b.push_back(system);
    b.push_back(datum);
    b.push_back(height);
}

// The geometry head: own header of 24, type, reference kind, reference.
inline void AddGeometryHead(std::vector<uint8_t>& b, uint16_t type, uint8_t kind, uint8_t system, uint8_t datum,
                            uint8_t height)
{
    // 24 = 6 header + 2 type + 1 kind + 15 reference.
    AddHeader(b, 1, 0, 24);
    AddU16(b, type);
    b.push_back(kind);
    AddSpatialReference(b, system, datum, height);
}

} // namespace GMP::test
