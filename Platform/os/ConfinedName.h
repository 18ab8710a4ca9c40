#pragma once
// A file name that came from outside (a request, a stored record) and is
// joined to a directory must name a file in that directory: it may hold
// subdirectories, but may not start at the top, climb out through a ".."
// part, or pass a symbolic link that leads out of the directory.
#include <cstddef>
#include <string>

namespace OS {

// `directory` (ending in '/') + `name` into `path` when the name stays in
// the directory; '\' and '/' both separate parts ('/' in `path`). Null
// when it does; else the reason it does not, and `path` untouched: the
// name is empty or longer than `maxLength` characters, starts at the top,
// names a drive (':'), holds a control character, has a ".." part, or the
// way to it passes a symbolic link - dangling or not - that leads out of
// the directory (a directory that is not there holds nothing).
[[nodiscard]] const char* confineName(const std::string& directory, const char* name, std::size_t maxLength,
                                      std::string& path);

// True when a part of `path` ('/' or '\' between parts) is "..".
[[nodiscard]] bool climbsUp(const std::string& path);

}  // namespace OS
