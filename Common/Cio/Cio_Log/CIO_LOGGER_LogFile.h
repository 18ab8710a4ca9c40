#pragma once
// Where stream logs go and how they are opened: below the CF card's
// "dbg/log/" folder only, and appended to, never truncated.
namespace CIO::LOGGER {

constexpr unsigned LOG_PATH_SIZE = 261; // 260 characters and the terminator

// The host path of log `name`. False, and an empty path, for a name that is
// empty, absolute, climbs out with "..", or is too long.
[[nodiscard]] bool makeLogPath(const char* name, char (&path)[LOG_PATH_SIZE]);
// Opens for appending, creating the file (user read and write); -1 on failure.
[[nodiscard]] int openLogFile(const char* path);
// Writes all bytes; false when fewer were written.
[[nodiscard]] bool writeLogFile(int descriptor, const unsigned char* bytes, unsigned length);
void closeLogFile(int& descriptor);
// Renames the log file to the log `name` (confined as above); on success the
// new path replaces `path`, on failure nothing changes.
[[nodiscard]] bool renameLogFile(char (&path)[LOG_PATH_SIZE], const char* name);

} // namespace CIO::LOGGER
