#include "Owi/OWI_MsgFilePath.h"

#include "Cdt/Cdt_Fil/CDT_FIL_FileSessionCodes.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Owi/OWI_Types.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>

namespace OWI {

namespace {

// The kinds a transfer may name; each has its own directory on a drive.
constexpr unsigned char TRANSFER_KINDS[] = {54,  61,  100, 101, 102, 103, 104, 105, 106, 107,
                                            111, 113, 115, 118, 119, 121, 155};

// The canonical form of an existing path, or "" when it cannot be had.
std::string canonical(const std::string& path)
{
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

bool exists(const std::string& path)
{
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0;
}

// True when the longest existing head of `path` resolves inside `root`.
bool staysInside(const std::string& root, const std::string& path)
{
    std::string head = path;
    while (!head.empty() && !exists(head)) {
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

} // namespace

bool getKindDirectory(unsigned char device, unsigned char kind, std::string& directory)
{
    const bool known = kind == FILE_KIND_PATTERN ||
                       std::find(std::begin(TRANSFER_KINDS), std::end(TRANSFER_KINDS), kind) != std::end(TRANSFER_KINDS);
    char path[CDT::FIL::PathMapC::PATH_CAPACITY];
    if (!known || device > 3 || !CDT::FIL::PathMapC::getPath(device, kind, path)) {
        return false;
    }
    directory = path;
    if (directory.empty() || directory.back() != '/') {
        directory += '/';
    }
    return true;
}

bool confineFileName(const std::string& directory, const char* name, std::string& path)
{
    if (name == nullptr || name[0] == '\0' || name[0] == '/' || name[0] == '\\') {
        return false;
    }
    std::string relative(name);
    // Control characters cannot stand in a name on the drives, and a name
    // holding a line break would split the lines of a text answer.
    const auto control = [](unsigned char c) { return c < 0x20 || c == 0x7F; };
    if (relative.find(':') != std::string::npos || std::any_of(relative.begin(), relative.end(), control)) {
        return false;
    }
    std::replace(relative.begin(), relative.end(), '\\', '/');
    size_t start = 0;
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) {
            end = relative.size();
        }
        if (relative.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    const std::string candidate = directory + relative;
    if (!CDT::FIL::PathMapC::isConfinedToDrive(candidate.c_str()) || !staysInside(directory, candidate)) {
        return false;
    }
    path = candidate;
    return true;
}

std::string narrow(const char16_t* wide)
{
    std::string text;
    for (; *wide != u'\0'; ++wide) {
        text += static_cast<char>(*wide < 0x80 ? *wide : '?');
    }
    return text;
}

unsigned char blockTransferResult(long rc, unsigned char other)
{
    switch (rc) {
    case CDT::FIL::RC_FILE_NOT_READABLE: return RESULT_FILE_FAILED;
    case CDT::FIL::RC_FILE_SHORT_WRITE: return RESULT_DEVICE_FAILED;
    case CDT::FIL::RC_FILE_OUT_OF_SEQUENCE: return RESULT_OUT_OF_RANGE;
    default: return other;
    }
}

} // namespace OWI
