#pragma once
// Writes a file from numbered blocks sent by a remote peer. Blocks must come
// in order, 1 first. The blocks go to a temporary file beside the named one,
// which takes its place when the last announced block arrived: until then a
// file of that name keeps its old contents, and an upload that stops early
// leaves nothing behind.
#include "os/ReplaceFile.h"

#include <string>

namespace CDT::FIL {

class FileUploadC {
public:
    static constexpr unsigned short MAX_BLOCK = 1800;

    explicit FileUploadC(unsigned short maxBlock);
    virtual ~FileUploadC();
    FileUploadC(const FileUploadC&) = delete;
    FileUploadC& operator=(const FileUploadC&) = delete;

    // With `makeDirs` the directories on the way to `path` that are not
    // there are created.
    [[nodiscard]] long setup(const char* path, unsigned short blocks, bool makeDirs = false);
    [[nodiscard]] long execute(unsigned short block, unsigned short length, const char* data);
    void abort();
    const char* getFileNameDevice() const { return m_path.c_str(); }

private:
    unsigned short m_maxBlock;
    bool m_firstMessage = true;
    unsigned short m_blocks = 0;
    unsigned short m_lastBlock = 0;
    bool m_setUp = false;
    OS::FileReplacementC m_file;
    std::string m_path;
};

} // namespace CDT::FIL
