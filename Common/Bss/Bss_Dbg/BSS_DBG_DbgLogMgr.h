#pragma once
// Process-wide registry of debug log files: ten slots, each an id name and
// the file its traces go to.
#include <cstdarg>
#include <cstdint>

namespace BSS::DBG {

class DbgLogFileC;

class DbgLogMgrC {
public:
    static constexpr unsigned SLOTS = 10;
    static constexpr unsigned PATH_SIZE = 261;
    static constexpr unsigned TEXT_SIZE = 512;

    // Registers `file` under `id` in the first free slot; nothing when all
    // slots are taken or the file cannot be opened. A path not beginning
    // with '/' lies below "dbg/log/" of the CF card.
    static void addFile(const char* id, const char* file);
    // Registers `fd`, a file opened for appending by the caller (who chose
    // how to open it safely), as `file` under `id`. The descriptor is the
    // registry's from here on: closed at once when no slot is free or it
    // has no id.
    static void addOpenFile(const char* id, const char* file, int fd);
    static void removeFile(const char* id);
    static void cleanup();
    static void logWrite(DbgLogFileC* log, const char* data, long length);

protected:
    friend class DbgLogFileC;
    static void init();
    static bool isLogging(DbgLogFileC* log);
    static void logPrintf(DbgLogFileC* log, const char* format, va_list arguments);

private:
    // Refreshes the log's cached descriptor when the registry changed.
    static int32_t lookup(DbgLogFileC* log);
};

} // namespace BSS::DBG
