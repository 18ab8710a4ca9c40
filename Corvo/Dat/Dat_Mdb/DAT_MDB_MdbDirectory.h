#pragma once
// The raw-data files of a directory with their creation times, and the PC
// clock in the same time base, for the writer's searches and the automatic
// deletion of old files.
#include <cstdint>
#include <string>
#include <vector>

namespace DAT::MDB {

struct MdbFoundFileT {
    std::string name;
    int64_t created = 0; // hundredths of a second since 1970, UTC
};

// The files matching `pattern` (directory and wildcard) whose extension
// begins with "m" and whose creation time can be read.
std::vector<MdbFoundFileT> findMdbFiles(const std::string& pattern);
// The firmware's PC clock in the time base of file times.
int64_t nowInFileTime();
// Milliseconds as a span of file time.
inline int64_t fileTimeSpan(int64_t ms) { return ms / 10; }
// The extension of a file name without its dot; empty without one.
std::string extensionOf(const std::string& name);

} // namespace DAT::MDB
