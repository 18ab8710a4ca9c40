/*
 * Lays out load files byte by byte so that the tests can compare the loaders with an independent
 * encoding. makeLoadFile calls makeHeader twice per header, first to measure and then with the
 * real offsets, and makeHeader stamps length and checksum last. Numbers are written low byte
 * first.
 */
#include "LOD_TestLoadFile.h"

#include <fstream>
#include <iterator>

namespace LOD::TEST {

namespace {
// Bits above the lowest 16 are dropped; 0x1234 becomes 34 12.
void put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
}
} // namespace

// Starts at 0 and shifts right, so no bytes give 0. For the single byte 0x80, seven shifts leave 1
// and the eighth gives 0xA001.
uint16_t crc16Arc(const unsigned char* data, std::size_t n)
{
    unsigned crc = 0;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        }
    }
    return static_cast<uint16_t>(crc);
}

Bytes makeHeader(uint16_t type, const std::string& name, uint16_t major, uint16_t minor, const DateT& date,
                 uint32_t bodyLength, uint16_t bodyCRC, uint32_t bodyOffset, const Bytes& extra, uint8_t reserved,
                 uint8_t headerFormat)
{
    Bytes h;
    put16(h, 0); // length, set below
    put16(h, type);
    put16(h, minor);
    // Minor comes before major in the file, the reverse of the parameter order.
    put16(h, major);
    h.push_back(static_cast<unsigned char>(name.size()));
    h.insert(h.end(), name.begin(), name.end());
    put32(h, bodyLength);
    put16(h, bodyCRC);
    put32(h, bodyOffset);
    h.push_back(headerFormat);
    h.push_back(reserved);
    // The checksum covers the whole header with its own two bytes as 0, so its place is remembered
    // and filled in at the end.
    const std::size_t crcAt = h.size();
    put16(h, 0);
    put32(h, 0);
    h.push_back(static_cast<unsigned char>(date.day));
    h.push_back(static_cast<unsigned char>(date.month));
    put16(h, date.year);
    h.push_back(0); // no native name
    put32(h, 0);
    put32(h, 0);
    h.insert(h.end(), extra.begin(), extra.end());
    // The length has to be in place before the checksum is computed over it. It is 40 plus name
    // and extra bytes, 43 for "one".
    h[0] = static_cast<unsigned char>(h.size());
    h[1] = static_cast<unsigned char>(h.size() >> 8);
    const uint16_t crc = crc16Arc(h.data(), h.size());
    h[crcAt] = static_cast<unsigned char>(crc);
    h[crcAt + 1] = static_cast<unsigned char>(crc >> 8);
    return h;
}

Bytes makeLoadFile(const LoadFileT& file)
{
    Bytes extra;
    put32(extra, 0x12345678);
    put16(extra, static_cast<unsigned>(file.objects.size()));
    // Header size depends on name and extra bytes, not on field values, so zeros serve for
    // measuring.
    const std::size_t logLength =
        makeHeader(file.type, file.name, 0, 0, file.date, 0, 0, 0, extra).size();
    std::size_t phyLength = 0;
    for (const ObjectT& o : file.objects) {
        phyLength += makeHeader(o.type, o.name, 0, 0, file.date, 0, 0, 0).size();
    }
    const uint32_t firstBody = static_cast<uint32_t>(logLength + phyLength);
    Bytes headers;
    Bytes bodies;
    for (const ObjectT& o : file.objects) {
        // Offsets count from the start of the file. One object "one" in a default file starts at
        // 53 + 43 = 96; an empty body shares its offset with the next.
        const uint32_t offset = static_cast<uint32_t>(firstBody + bodies.size());
        const Bytes h = makeHeader(o.type, o.name, file.major, file.minor, file.date,
                                   static_cast<uint32_t>(o.body.size()), crc16Arc(o.body.data(), o.body.size()), offset);
        headers.insert(headers.end(), h.begin(), h.end());
        bodies.insert(bodies.end(), o.body.begin(), o.body.end());
    }
    // Reserved byte and format are passed to the logical header alone; physical headers keep the
    // defaults.
    Bytes out = makeHeader(file.type, file.name, file.major, file.minor, file.date,
                           static_cast<uint32_t>(bodies.size()), crc16Arc(bodies.data(), bodies.size()), firstBody,
                           extra, file.reserved, file.headerFormat);
    out.insert(out.end(), headers.begin(), headers.end());
    out.insert(out.end(), bodies.begin(), bodies.end());
    return out;
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty result.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

} // namespace LOD::TEST
