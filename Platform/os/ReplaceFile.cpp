#include "os/ReplaceFile.h"

#include "os/FileHold.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace OS {

namespace {

constexpr char TEMPORARY_MARK = ':';
constexpr char SUFFIX[] = ":XXXXXX";
constexpr std::size_t SUFFIX_LENGTH = sizeof SUFFIX - 1;

// The temporary's name beside `name`: the name with ":XXXXXX" after it
// (the X's still to be filled), cut so that the whole stays within the
// length a name may have.
std::string temporaryFor(const char* name)
{
    static constexpr std::size_t NAME_ROOM = NAME_MAX - SUFFIX_LENGTH;
    std::string temporary(name);
    if (temporary.size() > NAME_ROOM) {
        temporary.resize(NAME_ROOM);
    }
    return temporary + SUFFIX;
}

// Makes the temporary `temporary` names (its X's replaced by random
// letters and digits) in `directory`, held by `hold` from before it has
// the name (a name that exists, a link among them, is never opened): 0 or
// an errno value. With `exactMode` it takes `mode` itself, else `mode` less
// the process's umask.
int makeTemporary(FileHoldC& hold, int directory, std::string& temporary, mode_t mode, bool exactMode)
{
    static constexpr char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr int ATTEMPTS = 100;
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof LETTERS - 2);
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        for (std::size_t i = temporary.size() - SUFFIX_LENGTH + 1; i < temporary.size(); ++i) {
            temporary[i] = LETTERS[pick(random)];
        }
        const int rc = hold.makeNew(directory, temporary.c_str(), mode, exactMode);
        if (rc != EEXIST) {
            return rc;
        }
    }
    return EEXIST;
}

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Flushes the entries of the directory that holds `entry` (a name or a path,
// looked up from `directory` as openat does) to the disk; 0 or an errno value.
int flushDirectoryOf(int directory, const std::string& entry)
{
    const int fd = ::openat(directory, directoryOf(entry).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return errno;
    }
    const int rc = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return rc;
}

} // namespace

int FileReplacementC::begin(const char* path)
{
    const std::string text(path);
    const std::size_t slash = text.rfind('/');
    const int directory = ::open(directoryOf(text).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        const int rc = errno;
        abandon();
        return rc;
    }
    const int rc = begin(directory, slash == std::string::npos ? path : path + slash + 1);
    ::close(directory);
    return rc;
}

int FileReplacementC::begin(int directory, const char* name)
{
    abandon();
    const int held = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
    if (held < 0) {
        return errno;
    }
    // A replaced file keeps its mode: its temporary has that mode before a
    // byte is written, so the new contents are never open to more than the
    // old were. A new file takes the mode any program's new file takes: 0666
    // less the umask. The temporary is held from before it has its name: a
    // sweep never finds it unheld while its writer lives.
    struct stat old {};
    const bool replacing = ::fstatat(held, name, &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    std::string temporary = temporaryFor(name);
    const int rc = makeTemporary(m_hold, held, temporary, replacing ? old.st_mode & 07777 : 0666, replacing);
    if (rc != 0) {
        ::close(held);
        return rc;
    }
    m_directory = held;
    m_name = name;
    m_temporary = std::move(temporary);
    return 0;
}

int FileReplacementC::write(const void* data, std::size_t size)
{
    if (!m_hold.isHeld()) {
        return EBADF;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(m_hold.descriptor(), bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            const int rc = errno;
            abandon();
            return rc;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int FileReplacementC::commit()
{
    return publish(true, nullptr);
}

int FileReplacementC::commitAsNew(bool* named)
{
    return publish(false, named);
}

int FileReplacementC::publish(bool replace, bool* named)
{
    if (named != nullptr) {
        *named = false;
    }
    if (!m_hold.isHeld()) {
        return EBADF;
    }
    // The temporary stays open, and so locked, until it has its name or is
    // gone: a sweep that comes meanwhile finds its writer alive.
    int rc = ::fsync(m_hold.descriptor()) == 0 ? 0 : errno;
    // Once the file has its name, the temporary's name is no longer this
    // replacement's (another may have taken it since): only a file that
    // never got there is removed.
    bool placed = false;
    if (rc == 0 && replace) {
        placed = ::renameat(m_directory, m_temporary.c_str(), m_directory, m_name.c_str()) == 0;
        // The rename itself reaches the disk with the directory.
        rc = placed ? flushDirectoryOf(m_directory, m_name) : errno;
    } else if (rc == 0) {
        rc = renameAsNew(m_directory, m_temporary.c_str(), m_name.c_str(), &placed);
    }
    if (!placed) {
        ::unlinkat(m_directory, m_temporary.c_str(), 0);
    }
    // Synced already: the close loses nothing the file was given.
    m_hold.release();
    ::close(m_directory);
    m_directory = -1;
    if (named != nullptr) {
        *named = placed;
    }
    return rc;
}

int flushToDisk(std::FILE* stream)
{
    if (std::fflush(stream) != 0) {
        return errno;
    }
    return ::fsync(::fileno(stream)) == 0 ? 0 : errno;
}

int flushDirectoryOf(const char* path)
{
    return flushDirectoryOf(AT_FDCWD, std::string(path));
}

int linkAsNew(int directory, const char* from, const char* to, bool* named)
{
    const bool linked = ::linkat(directory, from, directory, to, 0) == 0;
    const int rc = linked ? flushDirectoryOf(directory, to) : errno;
    if (named != nullptr) {
        *named = linked;
    }
    return rc;
}

int renameAsNew(int directory, const char* from, const char* to, bool* named)
{
    bool moved = ::renameat2(directory, from, directory, to, RENAME_NOREPLACE) == 0;
    int rc = moved ? flushDirectoryOf(directory, to) : errno;
    if (!moved && rc == EINVAL) {
        // A file system that cannot rename without replacing can link: the
        // second name is the new file, then the first goes. A first name
        // that stays is a failure: the file has both.
        rc = linkAsNew(directory, from, to, &moved);
        if (moved && ::unlinkat(directory, from, 0) != 0 && rc == 0) {
            rc = errno;
        }
    }
    if (named != nullptr) {
        *named = moved;
    }
    return rc;
}

void FileReplacementC::abandon()
{
    // The name goes while the temporary is held: it is this replacement's
    // until then.
    if (m_hold.isHeld()) {
        ::unlinkat(m_directory, m_temporary.c_str(), 0);
        m_hold.release();
    }
    if (m_directory >= 0) {
        ::close(m_directory);
        m_directory = -1;
    }
}

int replaceFile(const char* path, const void* data, std::size_t size)
{
    FileReplacementC replacement;
    int rc = replacement.begin(path);
    if (rc == 0) {
        rc = replacement.write(data, size);
    }
    return rc == 0 ? replacement.commit() : rc;
}

bool isReplacementTemporary(std::string_view name)
{
    if (name.size() <= SUFFIX_LENGTH || name[name.size() - SUFFIX_LENGTH] != TEMPORARY_MARK) {
        return false;
    }
    for (std::size_t i = name.size() - SUFFIX_LENGTH + 1; i < name.size(); ++i) {
        if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) {
            return false;
        }
    }
    return true;
}

int sweepStaleReplacements(const char* directory)
{
    const int dirFd = ::open(directory, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return 0;
    }
    const int removed = sweepStaleReplacements(dirFd);
    ::close(dirFd);
    return removed;
}

int sweepStaleReplacements(int directory)
{
    const int dirFd = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return 0;
    }
    DIR* dir = ::fdopendir(dirFd);
    if (dir == nullptr) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        // A hold that can be had belongs to no writer any more; the name is
        // removed while it is held, so no writer can take it meanwhile.
        FileHoldC hold;
        if (isReplacementTemporary(entry->d_name) && hold.take(dirFd, entry->d_name) == 0 &&
            ::unlinkat(dirFd, entry->d_name, 0) == 0) {
            ++removed;
        }
    }
    ::closedir(dir);
    return removed;
}

} // namespace OS
