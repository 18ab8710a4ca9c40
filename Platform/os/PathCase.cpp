/*
 * Turns a path written in the wrong case into the spelling found on disk, and matches names
 * against wildcard patterns. The path lookup tries the exact spelling first, then scans folders
 * for a match, and hands back its input unchanged when a part has none. The wildcard matcher works
 * on strings alone and never touches the disk.
 */
#include "os/PathCase.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <strings.h>

namespace OS {

namespace {

bool exists(const std::string& path)
{
    struct stat st {};
    // lstat does not follow a final symbolic link, so a dangling link counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

// The entry of `folder` that equals `name` ignoring case, or empty.
std::string findEntry(const std::string& folder, const std::string& name)
{
    // An empty folder arises for the first part of a relative path.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) {
        return {};
    }
    std::string found;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

}  // namespace

std::string resolvePathCase(const std::string& path)
{
    if (path.empty() || exists(path)) {
        return path;
    }
    // Mostly a file missing from a folder that is there as written: only
    // its own name is matched then, without a look at each folder above.
    if (const std::size_t slash = path.find_last_of('/');
        slash != std::string::npos && slash > 0 && slash + 1 < path.size()) {
        const std::string folder = path.substr(0, slash);
        if (exists(folder)) {
            const std::string match = findEntry(folder, path.substr(slash + 1));
            return match.empty() ? path : folder + '/' + match;
        }
    }
    std::string resolved;
    std::size_t start = 0;
    if (path[0] == '/') {
        resolved = "/";
        start = 1;
    }
    // `resolved` keeps its trailing slash between parts, so a part is simply appended. A part's
    // match is final: no other spelling is tried if a later part fails.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(start, end - start);
        if (!part.empty()) {
            std::string candidate = resolved + part;
            if (!exists(candidate)) {
                const std::string match = findEntry(resolved, part);
                if (match.empty()) {
                    return path;
                }
                candidate = resolved + match;
            }
            resolved = candidate;
        }
        if (end < path.size()) {
            resolved += '/';
        }
        // Past the last part this gives size + 1, which ends the loop.
        start = end + 1;
    }
    return resolved;
}

bool matchesIgnoringCase(const char* pattern, const char* name)
{
    // Iterative match with one backtrack point per '*'.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name != 0) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' ||
                   (*pattern != 0 && std::tolower(static_cast<unsigned char>(*pattern)) ==
                                         std::tolower(static_cast<unsigned char>(*name)))) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
            // The last '*' takes one more character and matching restarts behind it: "*ab" on
            // "aab" fails at the second 'a', then matches from there.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which may match nothing, can remain: "a*" matches "a".
    while (*pattern == '*') {
        ++pattern;
    }
    return *pattern == 0;
}

}  // namespace OS
