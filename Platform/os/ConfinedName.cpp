#include "os/ConfinedName.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace OS {

namespace {

// The canonical form of an existing path, or "" when it cannot be had.
std::string canonical(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// There, as a file, directory or link (a dangling link too).
bool isThere(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// True when the longest existing head of `path` resolves inside `root`. A
// dangling link is there (lstat) but does not resolve, so it never passes.
bool staysInside(const std::string& root, const std::string& path)
{
    std::string head = path;
    while (!head.empty() && !isThere(head)) {
        const size_t slash = head.find_last_of('/', head.size() - 2);
        if (slash == std::string::npos) {
            return false;
        }
        head.erase(slash + 1);
    }
    const std::string resolvedRoot = canonical(root);
    const std::string resolvedHead = canonical(head);
    if (resolvedRoot.empty() || resolvedHead.empty()) {
        return false;
    }
    return resolvedHead == resolvedRoot || resolvedHead.compare(0, resolvedRoot.size() + 1, resolvedRoot + "/") == 0;
}

}  // namespace

bool climbsUp(const std::string& path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (path.compare(start, end - start, "..") == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

const char* confineName(const std::string& directory, const char* name, std::size_t maxLength, std::string& path)
{
    if (name == nullptr || name[0] == '\0') {
        return "the name is empty";
    }
    const size_t length = strnlen(name, maxLength + 1);
    if (length > maxLength) {
        return "the name is too long";
    }
    if (name[0] == '/' || name[0] == '\\') {
        return "the name starts at the top";
    }
    std::string relative(name, length);
    // Control characters cannot stand in a name on the drives, and a name
    // holding a line break would split the lines of a text answer.
    const auto control = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
    if (relative.find(':') != std::string::npos || std::any_of(relative.begin(), relative.end(), control)) {
        return "the name names a drive or holds a control character";
    }
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (climbsUp(relative)) {
        return "the name climbs out of the directory ('..')";
    }
    const std::string candidate = directory + relative;
    if (!staysInside(directory, candidate)) {
        return "the way to the name leaves the directory (a link out, or no such directory)";
    }
    path = candidate;
    return nullptr;
}

}  // namespace OS
