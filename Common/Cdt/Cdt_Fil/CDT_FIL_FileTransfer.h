#pragma once
// Copies one file, or every file matching a pattern into a target directory.
namespace CDT::FIL {

class FileTransferC {
public:
    FileTransferC() = default;
    virtual ~FileTransferC() = default;

    // The number of files copied; -1 when a pattern's directory cannot be
    // taken or a path leaves its drive.
    [[nodiscard]] short execute(const char* source, const char* target, bool overwrite);
};

} // namespace CDT::FIL
