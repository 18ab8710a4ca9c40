#pragma once
// The common physical header at the start of record lists and packed
// configuration-set files, read from and written to C streams.
#include <cstdio>

namespace LOD::LGE {
struct CommonPhyHdrT;
}

namespace CDT::FIL {

class RecordReaderCommonFileHeaderC {
public:
    static constexpr unsigned MAX_HEADER_LENGTH = 2000;
    // The header's length, or -1 for a header of 2000 bytes or more, a name
    // or native name of 100 characters or more, or a read failure.
    [[nodiscard]] static short read(std::FILE* file, LOD::LGE::CommonPhyHdrT& header);
};

class RecordWriterCommonFileHeaderC {
public:
    // Sets uiHeaderLength to the encoded length and writes the header; its
    // length, or -1.
    [[nodiscard]] static short write(std::FILE* file, LOD::LGE::CommonPhyHdrT& header);
};

} // namespace CDT::FIL
