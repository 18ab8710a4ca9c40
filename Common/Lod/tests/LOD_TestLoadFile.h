#pragma once
// Builds load files and application files for the loader tests, with
// headers laid out field by field and CRC-16/ARC checksums computed here,
// apart from the code under test.
#include <cstdint>
#include <string>
#include <vector>

namespace LOD::TEST {

using Bytes = std::vector<unsigned char>;

struct DateT {
    unsigned day = 1;
    unsigned month = 1;
    unsigned year = 2005;
};

struct ObjectT {
    uint16_t type = 0;
    std::string name;
    Bytes body;
};

struct LoadFileT {
    uint16_t type = 350;
    std::string name = "TestApp";
    uint16_t major = 1;
    uint16_t minor = 0;
    DateT date;
    uint8_t reserved = 0;
    uint8_t headerFormat = 1;
    std::vector<ObjectT> objects;
};

// CRC-16/ARC, bit by bit.
uint16_t crc16Arc(const unsigned char* data, std::size_t n);
// One header of the common layout with the given body length, CRC and
// offset, the header CRC stamped; `extra` bytes (the logical header's
// info and count) follow the fields inside the header.
Bytes makeHeader(uint16_t type, const std::string& name, uint16_t major, uint16_t minor, const DateT& date,
                 uint32_t bodyLength, uint16_t bodyCRC, uint32_t bodyOffset, const Bytes& extra = {},
                 uint8_t reserved = 0, uint8_t headerFormat = 1);
// The load file: logical header, physical headers, bodies; the logical
// body checksum covers all bodies.
Bytes makeLoadFile(const LoadFileT& file);
void writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);
Bytes text(const std::string& s);

} // namespace LOD::TEST
