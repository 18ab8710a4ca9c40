#include "os/ReplaceFile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OS {

namespace {

constexpr char TEMPORARY_MARK = ':';
constexpr char SUFFIX[] = ":XXXXXX";
constexpr std::size_t SUFFIX_LENGTH = sizeof SUFFIX - 1;

// The temporary beside `path`: the file's own name with ":XXXXXX" after it,
// the name cut so that the whole stays within the length a name may have.
std::string temporaryFor(const char* path)
{
    static constexpr std::size_t NAME_ROOM = NAME_MAX - SUFFIX_LENGTH;
    std::string temporary(path);
    const std::size_t slash = temporary.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    if (temporary.size() - nameStart > NAME_ROOM) {
        temporary.resize(nameStart + NAME_ROOM);
    }
    return temporary + SUFFIX;
}

// Held while a temporary is made and locked, and while a sweep looks at
// one: in this process a sweep never finds a temporary not yet locked.
std::mutex& creationMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

} // namespace

int FileReplacementC::begin(const char* path)
{
    abandon();
    std::string temporary = temporaryFor(path);
    int fd = -1;
    {
        const std::lock_guard lock(creationMutex());
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) {
            return errno;
        }
        // The lock tells a sweep that the temporary's writer lives; a sweep
        // of another process that took it first removes the temporary itself.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int rc = errno;
            ::close(fd);
            return rc;
        }
    }
    // Keep the mode of the file being replaced (mkostemp makes 0600).
    struct stat old {};
    const mode_t mode = ::stat(path, &old) == 0 ? (old.st_mode & 07777) : 0644;
    if (::fchmod(fd, mode) != 0) {
        const int rc = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return rc;
    }
    m_fd = fd;
    m_path = path;
    m_temporary = std::move(temporary);
    return 0;
}

int FileReplacementC::write(const void* data, std::size_t size)
{
    if (m_fd < 0) {
        return EBADF;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(m_fd, bytes, size);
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
    if (m_fd < 0) {
        return EBADF;
    }
    int rc = ::fsync(m_fd) == 0 ? 0 : errno;
    if (::close(m_fd) != 0 && rc == 0) {
        rc = errno;
    }
    m_fd = -1;
    if (rc == 0 && ::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
        rc = errno;
    }
    if (rc != 0) {
        ::unlink(m_temporary.c_str());
        return rc;
    }
    // The rename itself reaches the disk with the directory.
    const int dir = ::open(directoryOf(m_path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

void FileReplacementC::abandon()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(m_temporary.c_str());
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
    const int dirFd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
        if (!isReplacementTemporary(entry->d_name)) {
            continue;
        }
        const std::lock_guard lock(creationMutex());
        const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // A lock that can be had belongs to no writer any more; the name is
        // removed while the lock is held, so no writer can take it meanwhile.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlinkat(dirFd, entry->d_name, 0) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(dir);
    return removed;
}

} // namespace OS
