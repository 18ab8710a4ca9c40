#pragma once
// The drive of the original system matched file names without regard to
// case. A path is looked up exactly first; when it is not there, each part
// that does not exist as written is matched against its folder's entries
// ignoring ASCII case (the first match in folder order wins).
#include <string>

namespace OS {

// The existing path that `path` names ignoring case, or `path` unchanged
// when it exists as written or nothing matches.
std::string resolvePathCase(const std::string& path);

// True when `name` matches `pattern` ignoring ASCII case; '*' stands for any
// run of characters, '?' for one.
bool matchesIgnoringCase(const char* pattern, const char* name);

}  // namespace OS
