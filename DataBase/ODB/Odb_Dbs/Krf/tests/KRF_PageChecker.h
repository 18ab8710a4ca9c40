#pragma once
// Reads a record file byte by byte, without the engine, and checks every
// page, link and record image in it. Tests run it over the files they write.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace KrfTest {

struct CheckedFile {
    std::vector<std::string> problems;
    // Record number -> record image, assembled from its index-19 chunks.
    std::map<std::int32_t, std::vector<std::uint8_t>> records;
    // Chunk count of each record image.
    std::map<std::int32_t, int> chunks;
    std::int32_t recordCount = 0;
    std::int32_t nextRecord = 0;
    std::int32_t freeNumbers = 0;
    std::uint16_t marker = 0;
    bool ok() const { return problems.empty(); }
    std::string report() const;
};

// `interrupted`: the file was left by a killed writer; only the leaf chains
// and the record images are checked, not the tree above them.
CheckedFile checkRecordFile(const std::string& path, bool interrupted = false);

}  // namespace KrfTest
