/*
 * MixedChain strings together elements from MixedSegment, handing each element's end point on as
 * the next one's start, so neighbours meet. DecodePart fills a DecodedPart in three passes: fixed
 * header, index entries, then a walk of the stream that checks every entry's offset against the
 * position reached. The first inconsistency ends decoding and is described in fault, while the
 * fields read before it stay available to the caller. Failed element creation is reported through
 * gtest expectations, which do not stop the builder.
 */
#pragma once
// Segment lists for the persistence tests: element builders, a swap file in
// a test directory, and a decoder of stored part images written from the
// byte layout alone, so that the tests do not read parts back through the
// code they check.

#include <gtest/gtest.h>

#include "GMP_CircularArc.h"
#include "GMP_Clothoid.h"
#include "GMP_GeometryEnvironment.h"
#include "GMP_DataFile.h"
#include "GMP_Line.h"
#include "GMP_MultipointCurve.h"
#include "GMP_Numeric.h"
#include "GMP_Parabola2.h"
#include "GMP_Parabola3.h"
#include "GMP_Point3D.h"
#include "GMP_RefCountPtr.h"

#include "TestSupport.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace GMP::test {

// Puts the process's swap file into a test directory, once per process.
inline void UseTestSwapFile()
{
    // Being static, the directory is made on the first call and lives until the process exits, so
    // it outlasts each test that uses the swap file.
    static TestSupport::TempDir directory("geomswap");
    GeometryEnvironmentC* environment = GeometryEnvironmentC::Instance();
    // A swap file that is already open is left alone, which makes repeated calls from several
    // tests harmless.
    if (!environment->GetSwapFile(false)->IsFileOpen()) {
        EXPECT_EQ(S_OK, environment->SetSwapFilename((directory / "swap.dat").c_str()));
    }
}

// The height is a quiet NaN, not 0, so an unset height cannot pass for a real one.
inline Point3DC Plan(double x, double y)
{
    return Point3DC(x, y, GetQuietNAN4Double());
}

inline RefCountPtrC<SegmentC> Line(const Point3DC& from, const Point3DC& to)
{
    return new LineC(from, to);
}

// One element of kind (index % 6) starting at `from`, heading roughly east:
// line, arc, clothoid, quadratic parabola, cubic parabola, multipoint curve.
inline RefCountPtrC<SegmentC> MixedSegment(uint32_t index, const Point3DC& from)
{
    const double x = from.GetX();
    const double y = from.GetY();
    // Flips after each round of six: true for index 0 to 5, false for 6 to 11, true again from 12.
    // Index 1 and index 7 are thus both arcs, one ending 2.0 above its start and the other 2.0
    // below.
    const bool turn = (index / 6) % 2 == 0;
    switch (index % 6) {
    case 0:
        // The modulus 7 differs from the cycle of 6, so successive lines vary in length: index 0
        // advances x by 10, index 6 by 16, index 12 by 15.
        return Line(from, Plan(x + 10.0 + index % 7, y + 1.5));
    case 1: {
        RefCountPtrC<CircularArcC> arc = new CircularArcC();
        EXPECT_EQ(S_OK, arc->Create(from, Plan(x + 12.0, y + (turn ? 2.0 : -2.0)), 40.0, turn));
        // The returned pointer takes its reference before the local one is released, so the
        // element never drops to zero references.
        return arc.Get();
    }
    case 2: {
        RefCountPtrC<ClothoidC> clothoid = new ClothoidC();
        // East is pi/2 here, so directions count from north; the 0.05 rad offset tilts the start
        // by about 2.9 degrees.
        EXPECT_EQ(S_OK, clothoid->CreateEntry(from, std::numbers::pi / 2 - 0.05, 150.0, 20.0, turn));
        return clothoid.Get();
    }
    case 3: {
        RefCountPtrC<Parabola2C> parabola = new Parabola2C();
        EXPECT_EQ(S_OK, parabola->Create(from, Plan(x + 25.0, y + 0.4), 0.02, 0.012));
        return parabola.Get();
    }
    case 4: {
        RefCountPtrC<Parabola3C> cubic = new Parabola3C();
        // Takes the opposite of turn, so the cubic's flag differs from that of the arc and the
        // clothoid in the same round of six.
        EXPECT_EQ(S_OK, cubic->CreateEntry(from, std::numbers::pi / 2 + 0.05, 200.0, 30.0, !turn));
        return cubic.Get();
    }
    // Reached only for a remainder of 5. The inner points at x + 5 and x + 10 lie in order between
    // the ends at x and x + 15.
    default: {
        RefCountPtrC<MultipointCurveC> curve = new MultipointCurveC();
        EXPECT_EQ(S_OK, curve->SetFromPoint(from));
        EXPECT_EQ(S_OK, curve->SetToPoint(Plan(x + 15.0, y - 1.0)));
        const Point3DC inner[2] = {Plan(x + 5.0, y + 1.0), Plan(x + 10.0, y - 0.5)};
        EXPECT_EQ(S_OK, curve->AddPoints(2, inner));
        return curve.Get();
    }
    }
}

// A connected chain of `count` mixed elements from `start`.
inline std::vector<RefCountPtrC<SegmentC>> MixedChain(uint32_t count, const Point3DC& start, uint32_t firstKind = 0)
{
    std::vector<RefCountPtrC<SegmentC>> chain;
    Point3DC from = start;
    for (uint32_t i = 0; i < count; ++i) {
        // firstKind shifts the cycle: a count of 3 with firstKind 4 yields a cubic parabola, a
        // multipoint curve and a line.
        chain.push_back(MixedSegment(firstKind + i, from));
        // The end is asked of the element itself, because clothoids and cubics are created without
        // an end point and theirs is known only afterwards.
        from = *chain.back()->GetToPoint();
    }
    return chain;
}

// What a stored part image says, read from its bytes.
struct DecodedPart {
    // One 13-byte index record: 4 bytes offset, 1 byte type, 8 bytes length. The offset counts
    // from the start of the stream, not of the image.
    struct Entry {
        uint32_t offset = 0;
        uint8_t type = 0;
        double length = 0.0;
    };
    // size includes the leading flag byte. x and y are NaN when the record carries no coordinates.
    struct Vertex {
        uint32_t offset = 0;
        uint32_t size = 0;
        double x = 0.0;
        double y = 0.0;
    };
    // Number of elements; a non-empty consistent part has one vertex more than this.
    uint32_t count = 0;
    uint32_t lastVertexSize = 0;
    double length = 0.0;
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
    double reserved = 0.0;
    std::vector<Entry> entries;
    std::vector<Vertex> vertices;
    // Empty when the image is consistent.
    std::string fault;
};

// Little-endian whatever the host: bytes 01 02 00 00 give 513. Widening before the shift keeps a
// high last byte out of the sign bit of int.
inline uint32_t DecodeU32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// The bits are gathered byte by byte and then copied, so the address needs no alignment; index
// lengths start at odd places such as byte 5 of a record.
inline double DecodeF64(const uint8_t* at)
{
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits |= uint64_t(at[i]) << (8 * i);
    }
    double value = 0.0;
    std::memcpy(&value, &bits, 8);
    return value;
}

// Header, index, then the stream walked vertex record by element object
// (each object framed by its 6-byte header holding its own size).
inline DecodedPart DecodePart(const std::vector<uint8_t>& image)
{
    DecodedPart part;
    // 56 = two 4-byte integers plus six doubles.
    if (image.size() < 56) {
        part.fault = "shorter than the header";
        return part;
    }
    const uint8_t* b = image.data();
    part.count = DecodeU32(b);
    part.lastVertexSize = DecodeU32(b + 4);
    part.length = DecodeF64(b + 8);
    part.xMin = DecodeF64(b + 16);
    part.yMin = DecodeF64(b + 24);
    part.xMax = DecodeF64(b + 32);
    part.yMax = DecodeF64(b + 40);
    part.reserved = DecodeF64(b + 48);
    // Widened to size_t before multiplying, so that a large count does not wrap where size_t has
    // 64 bits. Two elements give 56 + 26 = 82.
    const size_t indexEnd = 56 + size_t(13) * part.count;
    if (image.size() < indexEnd) {
        part.fault = "index runs past the image";
        return part;
    }
    for (uint32_t k = 0; k < part.count; ++k) {
        const uint8_t* e = b + 56 + 13 * k;
        part.entries.push_back({DecodeU32(e), e[4], DecodeF64(e + 5)});
    }
    const uint8_t* stream = b + indexEnd;
    const size_t streamSize = image.size() - indexEnd;
    size_t pos = 0;
    // Runs count + 1 times, since a vertex stands before each element and one closes the chain. An
    // empty part skips the walk and must have an empty stream.
    for (uint32_t k = 0; part.count != 0 && k <= part.count; ++k) {
        if (pos >= streamSize) {
            part.fault = "stream ends before vertex " + std::to_string(k);
            return part;
        }
        const uint8_t flag = stream[pos];
        // The flag byte announces what follows: bit 1 adds 16 bytes for x and y, bit 2 adds 8, bit
        // 4 adds 4. A flag of 3 makes a record of 1 + 16 + 8 = 25 bytes.
        const uint32_t size = 1 + ((flag & 1) ? 16 : 0) + ((flag & 2) ? 8 : 0) + ((flag & 4) ? 4 : 0);
        if (pos + size > streamSize) {
            part.fault = "vertex " + std::to_string(k) + " runs past the stream";
            return part;
        }
        DecodedPart::Vertex vertex{uint32_t(pos), size, std::nan(""), std::nan("")};
        if (flag & 1) {
            vertex.x = DecodeF64(stream + pos + 1);
            vertex.y = DecodeF64(stream + pos + 9);
        }
        part.vertices.push_back(vertex);
        // The closing vertex has no index entry, hence the test on k before the entry is touched.
        if (k < part.count && part.entries[k].offset != pos) {
            part.fault = "entry " + std::to_string(k) + " names offset " + std::to_string(part.entries[k].offset) +
                         ", vertex lies at " + std::to_string(pos);
            return part;
        }
        pos += size;
        // Leaves only after pos has moved past the closing vertex, which the check for trailing
        // bytes relies on.
        if (k == part.count) {
            break;
        }
        if (pos + 6 > streamSize) {
            part.fault = "object " + std::to_string(k) + " header runs past the stream";
            return part;
        }
        const uint32_t objectSize = DecodeU32(stream + pos + 2);
        // The size counts the 6-byte header too, so anything smaller is corrupt.
        if (objectSize < 6 || pos + objectSize > streamSize) {
            part.fault = "object " + std::to_string(k) + " has a bad size";
            return part;
        }
        pos += objectSize;
    }
    // The count test in the second branch also guards back(), because an empty part has no
    // vertices.
    if (pos != streamSize) {
        part.fault = "stream holds " + std::to_string(streamSize - pos) + " bytes after the last vertex";
    } else if (part.count != 0 && part.lastVertexSize != part.vertices.back().size) {
        part.fault = "closing vertex size differs from the header";
    }
    return part;
}

} // namespace GMP::test
