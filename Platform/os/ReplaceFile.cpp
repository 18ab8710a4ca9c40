#include "os/ReplaceFile.h"

#include "os/FileHold.h"
#include "os/NewFile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/file.h>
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

// Gives the temporary `temporary` names its X's (random letters and digits)
// and calls `make` with it until it answers other than EEXIST (a name that
// exists is never opened nor replaced): make's answer, or EEXIST when every
// name tried was taken.
int nameTemporary(std::string& temporary, const std::function<int(const char*)>& make)
{
    static constexpr char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static constexpr int ATTEMPTS = 100;
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof LETTERS - 2);
    for (int attempt = 0; attempt < ATTEMPTS; ++attempt) {
        for (std::size_t i = temporary.size() - SUFFIX_LENGTH + 1; i < temporary.size(); ++i) {
            temporary[i] = LETTERS[pick(random)];
        }
        const int rc = make(temporary.c_str());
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
    // A replaced file keeps its mode: the new contents have that mode before
    // a byte is written, so they are never open to more than the old were. A
    // new file takes the mode any program's new file takes: 0666 less the
    // umask. They are made without a name where the file system can; else
    // under the temporary's name, held from before it has that name, so a
    // sweep never finds it unheld while its writer lives.
    struct stat old {};
    const bool replacing = ::fstatat(held, name, &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    const mode_t mode = replacing ? old.st_mode & 07777 : 0666;
    std::string temporary;
    int rc = m_unnamed.make(held, ".", replacing ? 0600 : mode);
    if (rc == 0 && replacing && ::fchmod(m_unnamed.descriptor(), mode) != 0) {
        rc = errno;
        m_unnamed.close();
    }
    if (rc == ENOTSUP) {
        temporary = temporaryFor(name);
        rc = nameTemporary(temporary, [&](const char* t) { return m_hold.makeNew(held, t, mode, replacing); });
    }
    if (rc != 0) {
        ::close(held);
        return rc;
    }
    m_directory = held;
    m_name = name;
    m_temporary = std::move(temporary);
    return 0;
}

int FileReplacementC::descriptor() const
{
    return m_unnamed.descriptor() >= 0 ? m_unnamed.descriptor() : m_hold.descriptor();
}

int FileReplacementC::write(const void* data, std::size_t size)
{
    if (!isOpen()) {
        return EBADF;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor(), bytes, size);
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
    if (!isOpen()) {
        return EBADF;
    }
    int rc = ::fsync(descriptor()) == 0 ? 0 : errno;
    bool placed = false;
    if (rc == 0 && m_unnamed.descriptor() >= 0 && !replace) {
        // Straight to its name: a writer that dies never leaves a name.
        rc = m_unnamed.link(m_directory, m_name.c_str());
        placed = rc == 0;
        if (placed) {
            rc = flushDirectoryOf(m_directory, m_name);
        }
    } else if (rc == 0 && m_unnamed.descriptor() >= 0) {
        // A name can take the place of another only by a rename: the new
        // contents get the temporary's name just before it, held (a sweep
        // meanwhile finds their writer alive), and keep it only where the
        // writer dies in between.
        std::string temporary = temporaryFor(m_name.c_str());
        rc = ::flock(m_unnamed.descriptor(), LOCK_EX | LOCK_NB) == 0
                 ? nameTemporary(temporary, [&](const char* t) { return m_unnamed.link(m_directory, t); })
                 : errno;
        if (rc == 0) {
            m_temporary = std::move(temporary);
        }
    }
    // The temporary stays open, and so locked, until the file has its name
    // or the temporary is gone: a sweep that comes meanwhile finds its
    // writer alive.
    if (rc == 0 && replace) {
        placed = ::renameat(m_directory, m_temporary.c_str(), m_directory, m_name.c_str()) == 0;
        // The rename itself reaches the disk with the directory.
        rc = placed ? flushDirectoryOf(m_directory, m_name) : errno;
    } else if (rc == 0 && !m_temporary.empty()) {
        rc = renameAsNew(m_directory, m_temporary.c_str(), m_name.c_str(), &placed);
    }
    // Once the file has its name, the temporary's name is no longer this
    // replacement's (another may have taken it since): only a file that
    // never got there loses it. Synced already: the close loses nothing the
    // file was given.
    if (placed) {
        m_temporary.clear();
    }
    abandon();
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
    // The temporary's name goes while the new contents are held: it is this
    // replacement's until then.
    if (isOpen() && !m_temporary.empty()) {
        ::unlinkat(m_directory, m_temporary.c_str(), 0);
    }
    m_temporary.clear();
    m_hold.release();
    m_unnamed.close();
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
