/*
 * Finds model files of a given kind in a directory and reads the model name out of each. The
 * search lists files by the extension belonging to the kind, then opens each one and checks its
 * header kind, sync value and record length before taking the name. A file that fails any check
 * yields an empty name and is left out of the result.
 */
#include "Cdt/Cdt_Fil/CDT_FIL_ModelFileHeader.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace CDT::FIL {

namespace {

// The model name's field: 31 characters with its terminator.
constexpr size_t NAME_FIELD = 31;
// Long enough to hold the name field in both layouts: the later one starts at 10 and ends at 41.
constexpr uint32_t SHORTEST_MODEL_RECORD = 50;

// Where a kind of model keeps its name and which sync value must introduce its record. A new kind
// needs a row in the table below, or its files read as nameless.
struct ModelLayoutT {
    unsigned char kind;
    uint16_t sync;
    size_t nameAt; // within the model record, after its sync value and length
};

// Geoid: record id, version and creation date come before the name; grid:
// record id and version.
constexpr ModelLayoutT LAYOUTS[] = {{KIND_GEOID_MODEL, 0x9CAE, 10}, {KIND_COUNTRY_GRID, 0xAE9C, 2}};

} // namespace

// Returns an empty string for an unknown kind, an unreadable file or a mismatch, without telling
// them apart.
std::string readModelName(const std::string& path, unsigned char kind)
{
    const auto layout = std::find_if(std::begin(LAYOUTS), std::end(LAYOUTS),
                                     [kind](const ModelLayoutT& l) { return l.kind == kind; });
    if (layout == std::end(LAYOUTS)) {
        return {};
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return {};
    }
    std::string name;
    unsigned char lengthBytes[2];
    uint16_t headerLength = 0;
    if (std::fread(lengthBytes, 1, 2, file) == 2) {
        const unsigned char* cursor = lengthBytes;
        headerLength = BSS::BIO::inUint16_t(cursor);
    }
    // The stored header length includes its own two bytes: 16 means 14 more to read. Lengths below
    // 2 give an empty header instead of wrapping around.
    std::vector<unsigned char> header(headerLength > 2 ? headerLength - 2 : 0);
    unsigned char sync[6];
    unsigned char record[SHORTEST_MODEL_RECORD];
    // At least two bytes must remain for the kind. The reads run in file order and stop at the
    // first short one, and every outcome reaches the single fclose below.
    if (header.size() >= 2 && std::fread(header.data(), 1, header.size(), file) == header.size() &&
        std::fread(sync, 1, sizeof sync, file) == sizeof sync &&
        std::fread(record, 1, sizeof record, file) == sizeof record) {
        const unsigned char* headerCursor = header.data();
        const unsigned char* syncCursor = sync;
        const uint16_t headerKind = BSS::BIO::inUint16_t(headerCursor);
        const uint16_t syncValue = BSS::BIO::inUint16_t(syncCursor);
        const uint32_t length = BSS::BIO::inUint32_t(syncCursor);
        if (headerKind == kind && syncValue == layout->sync && length >= SHORTEST_MODEL_RECORD) {
            const char* text = reinterpret_cast<const char*>(record + layout->nameAt);
            // The name may fill its field without a terminator, so the scan stops after 31 bytes.
            name.assign(text, strnlen(text, std::min(NAME_FIELD, sizeof record - layout->nameAt)));
        }
    }
    std::fclose(file);
    return name;
}

// The directory must end with its separator, because file names are appended to it directly.
std::vector<ModelFileT> findModelFiles(const std::string& directory, unsigned char kind)
{
    std::vector<ModelFileT> found;
    char pattern[PathMapC::PATH_CAPACITY];
    std::snprintf(pattern, sizeof pattern, "%s", directory.c_str());
    PathMapC::addFileExtensionWildcard(kind, pattern);
    void* search = BSS::HAL::PathMapC::INVALID_HANDLE;
    BSS::HAL::FILEINFO info{};
    for (long r = BSS::HAL::PathMapC::findFirstFile(pattern, search, &info); r == CPI::RC_OK;
         r = BSS::HAL::PathMapC::findNextFile(search, &info)) {
        if (info.attributes & BSS::HAL::FILEINFO::ATTR_DIRECTORY) {
            continue;
        }
        std::string model = readModelName(directory + info.name, kind);
        if (!model.empty()) {
            // Keeps the bare file name, without the directory, beside the model name.
            found.push_back(ModelFileT{info.name, std::move(model)});
        }
    }
    BSS::HAL::PathMapC::findClose(search);
    return found;
}

} // namespace CDT::FIL
