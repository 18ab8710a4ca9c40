#pragma once
// The bytes of a stake-out archive section, written by hand in the tests:
// the data of a record and its values, tag first, little-endian.
#include "Cpi/CPI_Archive.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace STO::TEST {

// The data bytes of an archive's record (its 18-byte header and 2-byte
// checksum trailer left out).
inline std::vector<unsigned char> stoArchiveData(const CPI::ArchiveC& archive)
{
    std::vector<unsigned char> image;
    archive.appendRecordTo(image);
    return {image.begin() + 18, image.end() - 2};
}

// Archive values, tag first, little-endian.
inline void stoPutUShort(std::vector<unsigned char>& b, unsigned short v)
{
    b.insert(b.end(), {0x07, static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)});
}
inline void stoPutDouble(std::vector<unsigned char>& b, std::initializer_list<unsigned char> le)
{
    b.push_back(0x0B);
    b.insert(b.end(), le);
}
inline void stoPutWide(std::vector<unsigned char>& b, const std::string& ascii)
{
    const std::size_t bytes = 2 * (ascii.size() + 1);
    b.insert(b.end(), {0x02, static_cast<unsigned char>(bytes), 0x00});
    for (const char c : ascii) {
        b.insert(b.end(), {static_cast<unsigned char>(c), 0x00});
    }
    b.insert(b.end(), {0x00, 0x00});
}

} // namespace STO::TEST
