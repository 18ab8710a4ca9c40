#pragma once
// The open session file.
#include <cstddef>
#include <cstdio>

namespace WUP {

class DataIOC {
public:
    DataIOC() = default;
    ~DataIOC() { close(); }
    DataIOC(const DataIOC&) = delete;
    DataIOC& operator=(const DataIOC&) = delete;

    // RC_FILE_OPEN when the file cannot be opened in `mode` ("rb", "wb").
    long open(const char* path, const char* mode);
    // RC_FILE_WRITE when not all bytes were written.
    long write(const void* data, size_t size);
    // RC_FILE_END at the end of the file (also for a record cut short),
    // RC_FILE_READ for any other failure.
    long read(void* buffer, size_t size);
    // RC_FILE_WRITE when buffered data could not be written.
    long close();

private:
    FILE* m_file = nullptr;
};

} // namespace WUP
