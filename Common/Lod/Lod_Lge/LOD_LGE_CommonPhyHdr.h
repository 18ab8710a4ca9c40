#pragma once
// The common physical header at the start of load files, application files,
// record lists and exportable configuration-set files. On disk (little-
// endian, strings without terminator, n name bytes, w native characters):
//   0 header length, 2 object type, 4 minor, 6 major, 8 n, 9 name,
//   9+n body length (4), 13+n body CRC, 15+n body offset (4), 19+n header
//   format, 20+n reserved (0), 21+n header CRC, 23+n reserved (4), 27+n day,
//   28+n month, 29+n year (2), 31+n w, 32+n native name (2w),
//   32+n+2w two reserved words (4 each).
// Bytes past the encoded fields but inside the header length belong to the
// header and are covered by its CRC.
#include <cstdint>

namespace LOD::LGE {

constexpr unsigned NAME_CAPACITY = 100; // names of at most 99 characters
constexpr unsigned long MIN_HEADER_LENGTH = 40;
constexpr unsigned long LOG_HEADER_EXTRA = 6; // ulLogObjInfo, uiNumOfPhyObjects

struct CommonPhyHdrT {
    uint16_t uiHeaderLength = 0;
    uint16_t uiObjectType = 0;
    uint16_t uiMinorVersion = 0;
    uint16_t uiMajorVersion = 0;
    uint8_t uiNameLength = 0;
    char szName[NAME_CAPACITY] = {};
    uint32_t ulBodyLength = 0;
    uint16_t uiBodyCRC = 0;
    uint32_t ulBodyOffset = 0;
    uint8_t uiHeaderFormat = 0;
    uint8_t uiReserved = 0;
    uint16_t uiHeaderCRC = 0;
    uint32_t ulReserved1 = 0;
    uint8_t ucDay = 0;
    uint8_t ucMonth = 0;
    uint16_t uiYear = 0;
    uint8_t uiNativeNameLength = 0;
    char16_t wszNativeName[NAME_CAPACITY] = {};
    uint32_t ulReserved2 = 0;
    uint32_t ulReserved3 = 0;
};

// The decoded header of a load file (the logical object).
struct LogObjHdrT {
    CommonPhyHdrT phyHdr;
    uint32_t ulLogObjInfo = 0;
    uint16_t uiNumOfPhyObjects = 0;
};

// 40 + n + 2w.
unsigned long encodedLength(const CommonPhyHdrT& header);
// Offset of uiHeaderCRC in a header with a name of n bytes.
inline unsigned long headerCRCOffset(unsigned nameLength) { return 21ul + nameLength; }
inline unsigned long bodyOffsetOffset(unsigned nameLength) { return 15ul + nameLength; }

// Decodes every field from `size` raw bytes. False, with the panic report
// "unNameLength < 100" for a name length of 100 or more, or when the fields
// run past `size`; nothing is copied beyond the name arrays then.
[[nodiscard]] bool decodeCommonPhyHdr(const unsigned char* raw, unsigned long size, CommonPhyHdrT& header);
// Encodes the fields (the name and native name with their current lengths)
// into raw; false when they do not fit into `size` bytes. Bytes past the
// fields are left alone.
[[nodiscard]] bool encodeCommonPhyHdr(const CommonPhyHdrT& header, unsigned char* raw, unsigned long size);
// CRC-16/ARC over `length` raw bytes with the header CRC field counted as 0.
uint16_t calcHeaderCRC(const unsigned char* raw, unsigned long length, unsigned nameLength);

} // namespace LOD::LGE
