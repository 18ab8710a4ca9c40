/*
 * A peer's name is checked twice, first as text and then by where it really leads once links are
 * resolved, because a plain-looking name can still pass through a link.
 */
#include "Com/COM_RemotePath.h"

#include <cstring>
#include <filesystem>

namespace COM {

namespace {

// Compares whole parts between slashes: "a/../b" is caught, while "a..b" and "..b" are ordinary
// names.
bool hasParentPart(const std::string& name)
{
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) {
            end = name.size();
        }
        if (name.compare(start, end - start, "..") == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The path with every symbolic link of its existing part resolved.
std::string resolved(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path real = std::filesystem::weakly_canonical(path, error);
    return error ? std::string() : real.string();
}

} // namespace

bool confinePath(const std::string& directory, const char* name, std::string& path)
{
    if (name == nullptr) {
        return false;
    }
    const size_t length = strnlen(name, MAX_REMOTE_NAME_LENGTH + 1);
    if (length == 0 || length > MAX_REMOTE_NAME_LENGTH) {
        return false;
    }
    std::string relative(name, length);
    for (char& c : relative) {
        if (c == '\\') {
            c = '/';
        }
    }
    if (relative[0] == '/' || relative.find(':') != std::string::npos || hasParentPart(relative)) {
        return false;
    }
    std::string base = resolved(directory);
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    const std::string target = resolved(directory + relative);
    // The character after the base must be a slash: with base "/data/log", the target
    // "/data/logs/x" shares the prefix but has 's' there and is refused.
    if (base.empty() || target.empty() || target.compare(0, base.size(), base) != 0 ||
        (target.size() > base.size() && target[base.size()] != '/')) {
        return false;
    }
    // The caller gets the unresolved path; the resolved one serves only the comparison.
    path = directory + relative;
    return true;
}

} // namespace COM
