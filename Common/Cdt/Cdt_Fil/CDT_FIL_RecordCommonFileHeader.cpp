/*
 * Reads and writes a header that begins with its own length, so the reader takes two bytes first
 * and the rest only once that length has passed its bounds.
 */
#include "Cdt/Cdt_Fil/CDT_FIL_RecordCommonFileHeader.h"

#include "Lod/Lod_Lge/LOD_LGE_CommonPhyHdr.h"

namespace CDT::FIL {

short RecordReaderCommonFileHeaderC::read(std::FILE* file, LOD::LGE::CommonPhyHdrT& header)
{
    unsigned char raw[MAX_HEADER_LENGTH];
    if (file == nullptr || std::fread(raw, 1, 2, file) != 2) {
        return -1;
    }
    // Low byte first: 0x2C 0x01 makes 300.
    const unsigned length = raw[0] | raw[1] << 8;
    if (length >= MAX_HEADER_LENGTH || length < LOD::LGE::MIN_HEADER_LENGTH ||
        std::fread(raw + 2, 1, length - 2, file) != length - 2) {
        return -1;
    }
    const unsigned nameLength = raw[8];
    // The first length must pass before it is used to find the second, at 31 + nameLength.
    if (nameLength >= LOD::LGE::NAME_CAPACITY || raw[31 + nameLength] >= LOD::LGE::NAME_CAPACITY) {
        return -1;
    }
    return LOD::LGE::decodeCommonPhyHdr(raw, length, header) ? static_cast<short>(length) : -1;
}

short RecordWriterCommonFileHeaderC::write(std::FILE* file, LOD::LGE::CommonPhyHdrT& header)
{
    unsigned char raw[RecordReaderCommonFileHeaderC::MAX_HEADER_LENGTH];
    // Stored in the caller's header before encoding, and it stays changed even when the write
    // fails.
    header.uiHeaderLength = static_cast<uint16_t>(LOD::LGE::encodedLength(header));
    if (file == nullptr || !LOD::LGE::encodeCommonPhyHdr(header, raw, sizeof raw) ||
        std::fwrite(raw, 1, header.uiHeaderLength, file) != header.uiHeaderLength) {
        return -1;
    }
    return static_cast<short>(header.uiHeaderLength);
}

} // namespace CDT::FIL
