#pragma once
// File access of the geoid and grid file readers: the runtime's buffered
// file functions behind four primitives that fail with the reader's error
// number, and the scan for the QX2-style record header both file kinds begin
// with. Copies share the open file and keep their own tracked position; the
// file is closed once, by an explicit close or when the last copy goes.
// (internal to the library)

#include <cstdint>
#include <cstdio>
#include <memory>

namespace CVT {

// The four header fields every record starts with.
struct RecordHeaderT {
    uint16_t syncWord = 0;
    uint32_t recordLength = 0;
    uint8_t recordId = 0;
    uint8_t versNo = 0;
};

// What a reader requires of its record header, with its failure texts.
struct RecordKindT {
    uint16_t syncWord;
    uint8_t recordId;
    const char* wrongIdText;
    const char* wrongVersionText;
};

class GridFileC {
public:
    explicit GridFileC(long errorKind) : m_errorKind(errorKind) {}

    // Closes an open file first; the tracked position restarts at 0.
    void open(const char* name, const char* mode);
    void close();
    bool isOpen() const { return m_open; }
    void read(uint16_t size, uint16_t count, void* destination, uint16_t& itemsRead);
    // origin 0: absolute; 1: relative to the tracked position.
    void seek(int32_t offset, uint8_t origin);
    int32_t position() const { return m_position; }
    // Moves only the tracked position; the next seek starts from it.
    void setPosition(int32_t position) { m_position = position; }
    // Size of the open file in bytes (0 when closed): every count, offset
    // and length read from a header is checked against it.
    uint64_t size() const;
    std::FILE* handle() const;

    // Reads exactly `length` bytes.
    void readBytes(void* destination, uint16_t length);
    uint8_t readU8();
    uint16_t readU16();
    uint32_t readU32();
    int32_t readI32();
    float readF32();
    double readF64();

    // Finds the first header with the kind's sync word, one byte at a time,
    // checks identifier and version and leaves the position after them.
    RecordHeaderT readRecordHeader(const RecordKindT& kind);

    // Throws the reader's error number with the detail text.
    [[noreturn]] void fail(const char* text) const;

private:
    struct SharedFileT;

    long m_errorKind;
    bool m_open = false;
    int32_t m_position = 0;
    std::shared_ptr<SharedFileT> m_file;
};

} // namespace CVT

namespace CVT {

// A double truncated toward zero into a 32-bit signed integer; values beyond
// its range (and NaN) give the nearest bound, which lies outside every grid.
inline int32_t truncToInt32(double value)
{
    if (!(value > -2147483648.0)) {
        return INT32_MIN;
    }
    if (!(value < 2147483647.0)) {
        return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

// The tensor product of the quadratics through three nodes in each
// direction; n[a][b] is the node a rows north and b columns east of the
// block's south-west node, P and Q the offsets from the centre n[1][1] in
// spacings.
inline double biquadratic(const double n[3][3], double p, double q)
{
    const double a0 = n[1][1];
    const double a1 = (n[2][1] - n[0][1]) / 2;
    const double a2 = (n[1][2] - n[1][0]) / 2;
    const double a3 = (n[0][0] - n[0][2] - n[2][0] + n[2][2]) / 4;
    const double a4 = (n[2][1] + n[0][1]) / 2 - n[1][1];
    const double a5 = (n[1][2] + n[1][0]) / 2 - n[1][1];
    const double a6 = (n[0][1] - n[2][1]) / 2 + (n[2][0] - n[0][0] - n[0][2] + n[2][2]) / 4;
    const double a7 = (n[1][0] - n[1][2]) / 2 + (n[0][2] - n[0][0] - n[2][0] + n[2][2]) / 4;
    const double a8 = (n[0][0] + n[0][2] + n[2][0] + n[2][2]) / 4 + n[1][1] - (n[1][0] + n[0][1] + n[1][2] + n[2][1]) / 2;
    return a0 + a1 * p + a2 * q + a3 * p * q + a4 * p * p + a5 * q * q + a6 * p * q * q + a7 * p * p * q +
           a8 * p * p * q * q;
}

} // namespace CVT
