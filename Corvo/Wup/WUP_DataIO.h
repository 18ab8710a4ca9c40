#pragma once
// The open session file.
#include <cstddef>
#include <cstdio>

#include "os/ReplaceFile.h"

namespace WUP {

class DataIOC {
public:
    DataIOC() = default;
    ~DataIOC() { close(); }
    DataIOC(const DataIOC&) = delete;
    DataIOC& operator=(const DataIOC&) = delete;

    // RC_FILE_OPEN when the file cannot be opened in `mode` ("rb", "wb").
    // Written files replace the old file only when closed after every write
    // succeeded: a writer stopped half-way leaves the old file whole.
    long open(const char* path, const char* mode);
    // RC_FILE_WRITE when not all bytes were written (the new contents are
    // then dropped).
    long write(const void* data, size_t size);
    // RC_FILE_END at the end of the file (also for a record cut short),
    // RC_FILE_READ for any other failure.
    long read(void* buffer, size_t size);
    // RC_FILE_WRITE when the written file could not take the old one's place.
    long close();

private:
    FILE* m_file = nullptr;
    OS::FileReplacementC m_replacement;
    bool m_writeFailed = false;
};

} // namespace WUP
