#include "Cdt/Cdt_Fil/CDT_FIL_ConfinedDir.h"

#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace CDT::FIL {

namespace {

// The parts of `text` between '/', without empty and "." parts.
void pushParts(const std::string& text, std::deque<std::string>& parts)
{
    std::deque<std::string> found;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start && text.compare(start, end - start, ".") != 0) {
            found.emplace_back(text, start, end - start);
        }
        start = end + 1;
    }
    parts.insert(parts.begin(), found.begin(), found.end());
}

bool hasWildcard(const std::string& part)
{
    return part.find_first_of("*?") != std::string::npos;
}

// The entry of `dir` whose name differs from `name` only in letter case
// (the first by byte order when several do): names on the drives are kept
// as written and match without regard to case when the exact name is not
// there.
bool caseVariant(int dir, const std::string& name, std::string& found)
{
    const int listing = ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (entries == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return false;
    }
    found.clear();
    while (const dirent* entry = ::readdir(entries)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0 &&
            (found.empty() || std::strcmp(entry->d_name, found.c_str()) < 0)) {
            found = entry->d_name;
        }
    }
    ::closedir(entries);
    return !found.empty();
}

// The directories from the drive root down to where the walk stands; the
// descriptors are closed with it.
class TrailC {
public:
    explicit TrailC(int root) { m_dirs.push_back(root); }
    ~TrailC()
    {
        for (int fd : m_dirs) {
            ::close(fd);
        }
    }
    TrailC(const TrailC&) = delete;
    TrailC& operator=(const TrailC&) = delete;

    int current() const { return m_dirs.back(); }
    void enter(int fd) { m_dirs.push_back(fd); }
    // False at the drive root: ".." there leads off the drive.
    bool leave()
    {
        if (m_dirs.size() == 1) {
            return false;
        }
        ::close(m_dirs.back());
        m_dirs.pop_back();
        return true;
    }
    void backToRoot()
    {
        while (leave()) {
        }
    }
    // The current directory, kept by the caller; the trail forgets it.
    int release()
    {
        const int fd = m_dirs.back();
        m_dirs.pop_back();
        return fd;
    }

private:
    std::vector<int> m_dirs;
};

// The part of an absolute link target below `drive` (without its trailing
// '/'), or false when the target lies elsewhere.
bool belowDrive(const std::string& target, const std::string& drive, std::string& rest)
{
    if (drive.empty() || target.compare(0, drive.size(), drive) != 0 ||
        (target.size() > drive.size() && target[drive.size()] != '/')) {
        return false;
    }
    rest = target.substr(drive.size());
    return true;
}

} // namespace

ConfinedDirC::~ConfinedDirC()
{
    close();
}

ConfinedDirC::ConfinedDirC(ConfinedDirC&& other) noexcept
    : m_dir(std::exchange(other.m_dir, -1)), m_name(std::move(other.m_name))
{
}

ConfinedDirC& ConfinedDirC::operator=(ConfinedDirC&& other) noexcept
{
    if (this != &other) {
        close();
        m_dir = std::exchange(other.m_dir, -1);
        m_name = std::move(other.m_name);
    }
    return *this;
}

void ConfinedDirC::close()
{
    if (m_dir >= 0) {
        ::close(m_dir);
        m_dir = -1;
    }
    m_name.clear();
}

bool ConfinedDirC::open(const char* path, LastT last, bool makeDirs)
{
    close();
    const char* drive = PathMapC::driveOf(path);
    if (drive == nullptr || path[std::strlen(drive)] == '/') {
        errno = EXDEV;
        return false;
    }
    // The drive's directory itself comes from the path map, not from outside.
    const int root = ::open(drive, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        return false;
    }
    TrailC trail(root);
    // An absolute link may name the drive as configured or by its canonical path.
    std::string driveText(drive);
    while (driveText.size() > 1 && driveText.back() == '/') {
        driveText.pop_back();
    }
    char canonical[PATH_MAX];
    const std::string driveCanonical = ::realpath(drive, canonical) != nullptr ? canonical : "";

    std::deque<std::string> parts;
    pushParts(path + std::strlen(drive), parts);
    int links = 0;
    bool lastFromLink = false; // the last part is a link's target: it must be there
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        const bool isLast = parts.empty();
        if (part == "..") {
            if (!trail.leave()) {
                errno = EXDEV;
                return false;
            }
            if (isLast) {
                parts.emplace_back(".");
                break;
            }
            continue;
        }
        std::string variant;
        if (isLast && (last == LastT::KEEP || hasWildcard(part))) {
            struct stat st {};
            const bool missing = !hasWildcard(part) &&
                                 ::fstatat(trail.current(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
                                 errno == ENOENT;
            parts.push_back(missing && caseVariant(trail.current(), part, variant) ? variant : part);
            break;
        }
        const int fd = ::openat(trail.current(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno != ENOENT) {
                return false;
            }
            if (caseVariant(trail.current(), part, variant)) {
                parts.push_front(variant);
                continue;
            }
            errno = ENOENT;
            if (lastFromLink) {
                return false;
            }
            if (isLast) {
                parts.push_back(part); // a writer creates it
                break;
            }
            if (!makeDirs || (::mkdirat(trail.current(), part.c_str(), 0777) != 0 && errno != EEXIST)) {
                return false;
            }
            parts.push_front(part); // made (or made meanwhile): walk it
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int rc = errno;
            ::close(fd);
            errno = rc;
            return false;
        }
        if (S_ISLNK(st.st_mode)) {
            char target[PATH_MAX];
            const ssize_t length = ++links > MAX_LINKS ? -1 : ::readlinkat(fd, "", target, sizeof target - 1);
            const int rc = links > MAX_LINKS ? ELOOP : errno;
            ::close(fd);
            if (length <= 0 || length == static_cast<ssize_t>(sizeof target - 1)) {
                errno = length < 0 ? rc : ENAMETOOLONG;
                return false;
            }
            std::string text(target, static_cast<size_t>(length));
            if (text[0] == '/') {
                std::string rest;
                if (!belowDrive(text, driveText, rest) && !belowDrive(text, driveCanonical, rest)) {
                    errno = EXDEV;
                    return false;
                }
                trail.backToRoot();
                text = rest;
            }
            lastFromLink = lastFromLink || isLast;
            pushParts(text, parts);
            if (parts.empty()) {
                parts.emplace_back("."); // the link names a directory on the way
            }
            continue;
        }
        if (isLast) {
            ::close(fd);
            parts.push_back(part);
            break;
        }
        if (!S_ISDIR(st.st_mode)) {
            ::close(fd);
            errno = ENOTDIR;
            return false;
        }
        trail.enter(fd);
    }
    m_name = parts.empty() ? std::string(".") : parts.back();
    m_dir = trail.release();
    return true;
}

bool ConfinedDirC::resolvePart(const std::string& part, std::string& found) const
{
    found = part;
    struct stat st {};
    if (::fstatat(m_dir, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            return false;
        }
        std::string variant;
        if (!caseVariant(m_dir, part, variant)) {
            return true;
        }
        found = variant;
        if (::fstatat(m_dir, found.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            return false;
        }
    }
    return !S_ISLNK(st.st_mode);
}

int ConfinedDirC::openEntry(int flags, mode_t mode) const
{
    if (m_dir < 0) {
        errno = EBADF;
        return -1;
    }
    return ::openat(m_dir, m_name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
}

} // namespace CDT::FIL
