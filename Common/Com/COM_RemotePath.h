#pragma once
// Paths built from names that a remote peer sent. A name is taken only when
// the path it gives stays inside the directory it is meant for.
#include <string>

namespace COM {

// Characters a remote name may have.
constexpr unsigned MAX_REMOTE_NAME_LENGTH = 255;

// `directory` (ending in '/') + `name`, with '\' read as '/'. False, and
// `path` untouched, for a name that is empty or longer than
// MAX_REMOTE_NAME_LENGTH, starts at the top ('/' or '\'), names a drive
// ("C:"), has a ".." part, or leads out of `directory` through a symbolic
// link.
bool confinePath(const std::string& directory, const char* name, std::string& path);

} // namespace COM
