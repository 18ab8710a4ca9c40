/*
 * Turns each log call into a single UTF-8 entry and appends it to the log file, which is opened
 * and closed again for that one entry. The text is built before the lock is taken, so only finding
 * the path and the file access are serialized.
 */
#include "utilkit/UTL_LogManagement.h"

#include "Cio/Cio_Log/CIO_LOGGER_LogFile.h"

#include <cstdio>
#include <mutex>

namespace UTL {

void LogManagementC::Write(const char* source, int line, unsigned long level, const char* format,
                           std::span<const FormatArgT> args)
{
    std::u16string text;
    FormatInto(text, WidenUtf8(format != nullptr ? format : ""), args);
    char head[64];
    // The mask keeps the level at eight hex digits where unsigned long has 64 bits; level 100
    // prints as 00000064.
    std::snprintf(head, sizeof head, "(%d) %08lx: ", line, level & 0xFFFFFFFFul);
    std::string entry = std::string(source != nullptr ? source : "") + head + NarrowToUtf8(text);
    if (entry.empty() || entry.back() != '\n') {
        entry.push_back('\n');
    }

    static std::mutex mutex;
    std::lock_guard lock(mutex);
    char path[CIO::LOGGER::LOG_PATH_SIZE];
    if (!CIO::LOGGER::makeLogPath(FILE_NAME, path)) {
        return;
    }
    int descriptor = CIO::LOGGER::openLogFile(path);
    if (descriptor < 0) {
        return;
    }
    // An entry the file does not take is lost: logging never fails its caller.
    (void)CIO::LOGGER::writeLogFile(descriptor, reinterpret_cast<const unsigned char*>(entry.data()),
                                    static_cast<unsigned>(entry.size()));
    CIO::LOGGER::closeLogFile(descriptor);
}

} // namespace UTL
