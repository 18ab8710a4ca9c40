/*
 * Builds log paths and wraps the POSIX file calls for the loggers. An empty path marks a refused
 * name, on which opening and renaming fail, and a descriptor below 0 means closed.
 */
#include "Cio/Cio_Log/CIO_LOGGER_LogFile.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace CIO::LOGGER {

namespace {

constexpr const char* LOG_FOLDER = "dbg/log/";

// No absolute names and no ".." component: a log stays inside its folder.
bool isConfined(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\') {
        return false;
    }
    size_t begin = 0;
    while (begin <= name.size()) {
        size_t end = name.find_first_of("/\\", begin);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        // Compares whole components, so "a/../b" is refused at its second one while "a..b" passes.
        if (name.substr(begin, end - begin) == "..") {
            return false;
        }
        begin = end + 1;
    }
    // A trailing separator would name a folder, not a file.
    return name.back() != '/' && name.back() != '\\';
}

} // namespace

bool makeLogPath(const char* name, char (&path)[LOG_PATH_SIZE])
{
    path[0] = '\0';
    if (name == nullptr || !isConfined(name)) {
        return false;
    }
    const int n = std::snprintf(path, LOG_PATH_SIZE, "%s%s%s", BSS::HAL::PathMapC::getCFCardPath(), LOG_FOLDER, name);
    // snprintf returns the length it needed, so 260 still fits and 261 means the path was cut.
    if (n < 0 || static_cast<unsigned>(n) >= LOG_PATH_SIZE) {
        path[0] = '\0';
        return false;
    }
    return true;
}

int openLogFile(const char* path)
{
    if (path[0] == '\0') {
        return -1;
    }
    return ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
}

bool writeLogFile(int descriptor, const unsigned char* bytes, unsigned length)
{
    while (length > 0) {
        const ssize_t n = ::write(descriptor, bytes, length);
        if (n <= 0) {
            return false;
        }
        // A write may take only part: after 60 of 100 bytes, the loop goes on with the other 40.
        bytes += n;
        length -= static_cast<unsigned>(n);
    }
    return true;
}

void closeLogFile(int& descriptor)
{
    if (descriptor >= 0) {
        ::close(descriptor);
        // Marks the caller's descriptor closed, so a second call does nothing.
        descriptor = -1;
    }
}

bool renameLogFile(char (&path)[LOG_PATH_SIZE], const char* name)
{
    // A separate buffer keeps the old path intact until the rename has succeeded.
    char target[LOG_PATH_SIZE];
    if (!makeLogPath(name, target) || path[0] == '\0' || std::rename(path, target) != 0) {
        return false;
    }
    std::memcpy(path, target, LOG_PATH_SIZE);
    return true;
}

} // namespace CIO::LOGGER
