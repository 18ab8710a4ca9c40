#pragma once
// The header of a geoid model file (kind 102) or a country grid file (kind
// 113): a file header record naming the kind, then the model record the
// coordinate conversion reads - its sync value (0x9CAE geoid, 0xAE9C grid),
// its length and, within its first 50 bytes, the model's name.
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"

#include <string>
#include <vector>

namespace CDT::FIL {

// The model name of the file at `path` when its header is one of `kind`
// (102 or 113); empty when the file cannot be read or is not of that kind.
std::string readModelName(const std::string& path, unsigned char kind);

struct ModelFileT {
    std::string fileName;
    std::string modelName;
};

// The files with the extension of `kind` in `directory` (ending in '/')
// whose header is one of that kind, in the directory's order.
std::vector<ModelFileT> findModelFiles(const std::string& directory, unsigned char kind);

} // namespace CDT::FIL
