#pragma once
// One file of a job database as the storage lists it for the job file
// enumeration: the group it belongs to (1 the database's own files) and its
// name. The job file enumerator names this class as its FileInfoC.
#include "API_Base.h"

#include <cstddef>
#include <cstdint>

namespace ODM {

class FileInfoC : public API::ImplObjectC {
public:
    static constexpr std::size_t kFileNameChars = 240;

    FileInfoC() = default;
    FileInfoC(const FileInfoC& other) = default;
    FileInfoC& operator=(const FileInfoC& other) = default;

    std::uint8_t getFileGroup() const { return m_fileGroup; }
    const char* getFileName() const { return m_fileName; }
    // The name is cut to 240 characters; the rest of the field is cleared.
    void setFile(std::uint8_t group, const char* name);
    // Group 0 and an empty name.
    void clear();

private:
    std::uint8_t m_fileGroup = 0;
    char m_fileName[kFileNameChars + 1] = {};
};

}  // namespace ODM
