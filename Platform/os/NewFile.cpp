#include "os/NewFile.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OS {

namespace {

std::atomic<unsigned> g_refusedWays{0};

bool refused(NewFileWay way)
{
    return (g_refusedWays.load(std::memory_order_relaxed) & way) != 0;
}

// Whether the kernel lets this process link the descriptor `fd` itself
// (AT_EMPTY_PATH). What it asks for differs between kernels (the privilege
// CAP_DAC_READ_SEARCH, before Linux 6.10 only in the first user namespace;
// since then that, or a file opened with the caller's credentials), so the
// kernel is asked by a link that is never made: its new name is looked up
// from the descriptor as from a folder, which fails (ENOTDIR) only once the
// descriptor was let through (ENOENT where it was not).
bool mayLinkDescriptor(int fd)
{
    return !refused(DESCRIPTOR_LINKS) && ::linkat(fd, "", fd, ".", AT_EMPTY_PATH) != 0 && errno == ENOTDIR;
}

// The path through /proc that leads to the descriptor `fd` of this process.
struct OwnPath {
    explicit OwnPath(int fd) { std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd); }
    char text[32];
};

// The folder `name` lies in, as openat looks it up.
std::string folderOf(const char* name)
{
    const std::string path(name);
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The folder locks this process holds (taken or waited for), in the low
// bits, and a fork that waits for them to go, in the high bit: a child
// must not keep one alive (os/NewFile.h). A fork holds new ones back until
// it is done; the forks of two threads take turns.
std::atomic<std::uint32_t> g_folderLocks{0};
constexpr std::uint32_t kForking = std::uint32_t(1) << 31;

// Adds `count` (1: a folder lock; kForking: a fork) once no fork waits.
void countIn(std::uint32_t count)
{
    std::uint32_t seen = g_folderLocks.load(std::memory_order_relaxed);
    while (true) {
        if ((seen & kForking) != 0) {
            g_folderLocks.wait(seen, std::memory_order_relaxed);
            seen = g_folderLocks.load(std::memory_order_relaxed);
        } else if (g_folderLocks.compare_exchange_weak(seen, seen + count, std::memory_order_acquire,
                                                       std::memory_order_relaxed)) {
            return;
        }
    }
}

void beforeFork()
{
    countIn(kForking);
    for (std::uint32_t seen = g_folderLocks.load(std::memory_order_acquire); seen != kForking;
         seen = g_folderLocks.load(std::memory_order_acquire)) {
        g_folderLocks.wait(seen, std::memory_order_acquire);
    }
}

// In the parent and in the child alike: no folder lock went along, and
// none is held back any more.
void afterFork()
{
    g_folderLocks.store(0, std::memory_order_release);
    g_folderLocks.notify_all();
}

// The fork handlers are registered at the first folder lock, once: a
// registration that failed (pthread_atfork fails only without memory) is
// tried again at the next.
std::atomic<bool> g_forksWatched{false};
std::mutex g_watchingForks;

// 0 once the forks of this process wait for its folder locks; else the
// errno of the registration, and no lock may be taken: a child forked
// meanwhile would keep it.
int watchForks()
{
    if (g_forksWatched.load(std::memory_order_acquire)) {
        return 0;
    }
    const std::lock_guard<std::mutex> registering(g_watchingForks);
    if (!g_forksWatched.load(std::memory_order_relaxed)) {
        if (const int rc = ::pthread_atfork(beforeFork, afterFork, afterFork); rc != 0) {
            return rc;
        }
        g_forksWatched.store(true, std::memory_order_release);
    }
    return 0;
}

void countFolderLockOut()
{
    if (g_folderLocks.fetch_sub(1, std::memory_order_release) == (kForking | 1)) {
        g_folderLocks.notify_all();   // the fork that waited for the last one
    }
}

// Locks the folder `name` lies in (looked up from `directory`) by flock
// `operation` once no other lock refuses it: 0 with its descriptor in
// `folder`, or with -1 there where the folder cannot be opened for reading
// or not be locked (nothing is locked then); the errno of watchForks where
// the forks cannot wait for the lock, and nothing locked. unlockFolder
// lets it go.
int lockFolderOf(int directory, const char* name, int operation, int& folder)
{
    folder = -1;
    if (const int rc = watchForks(); rc != 0) {
        return rc;
    }
    countIn(1);
    const int opened = ::openat(directory, folderOf(name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int rc = -1;
    while (opened >= 0 && (rc = ::flock(opened, operation)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        if (opened >= 0) {
            ::close(opened);
        }
        countFolderLockOut();
        return 0;
    }
    folder = opened;
    return 0;
}

void unlockFolder(int& folder)
{
    if (folder >= 0) {
        ::close(folder);
        folder = -1;
        countFolderLockOut();
    }
}

// Where no file without a name can be made: made under the name, then
// readied, while the looks at the folder's files wait. A file that cannot
// be readied goes again, where the name still leads to it, before they come.
int createNamedThenReady(int directory, const char* name, mode_t mode, const std::function<int(int)>& ready, int& fd)
{
    int folder = -1;
    if (const int rc = lockFolderOf(directory, name, LOCK_EX, folder); rc != 0) {
        return rc;
    }
    const int made = ::openat(directory, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    const int rc = made < 0 ? errno : ready(made);
    if (made >= 0 && rc != 0) {
        struct stat mine {};
        struct stat named {};
        if (::fstat(made, &mine) == 0 && ::fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            mine.st_dev == named.st_dev && mine.st_ino == named.st_ino) {
            (void)::unlinkat(directory, name, 0);   // the refusal is the answer
        }
        ::close(made);
    }
    unlockFolder(folder);   // the looks come in again
    if (rc == 0) {
        fd = made;
    }
    return rc;
}

}  // namespace

int UnnamedFileC::make(int directory, const char* folder, mode_t mode)
{
    close();
    if (refused(UNNAMED_FILES)) {
        return ENOTSUP;
    }
    const int made = ::openat(directory, folder, O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (made < 0) {
        // EISDIR: a system that knows no such open took it for a folder's.
        return errno == EOPNOTSUPP || errno == EISDIR ? ENOTSUP : errno;
    }
    // Known before a byte goes in: a file that could never get its name is
    // not made.
    const bool throughProc = !refused(PROC_LINKS) && ::access(OwnPath(made).text, F_OK) == 0;
    if (!throughProc && !mayLinkDescriptor(made)) {
        ::close(made);
        return ENOTSUP;
    }
    m_fd = made;
    m_throughProc = throughProc;
    return 0;
}

int UnnamedFileC::link(int directory, const char* name) const
{
    const int rc = m_throughProc ? ::linkat(AT_FDCWD, OwnPath(m_fd).text, directory, name, AT_SYMLINK_FOLLOW)
                                 : ::linkat(m_fd, "", directory, name, AT_EMPTY_PATH);
    return rc == 0 ? 0 : errno;
}

int UnnamedFileC::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void UnnamedFileC::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);   // unnamed: it goes with its descriptor
        m_fd = -1;
    }
}

int createReadyFile(int directory, const char* name, mode_t mode, const std::function<int(int)>& ready, int& fd)
{
    fd = -1;
    UnnamedFileC file;
    int rc = file.make(directory, folderOf(name).c_str(), mode);
    if (rc == ENOTSUP) {
        return createNamedThenReady(directory, name, mode, ready, fd);
    }
    if (rc == 0) {
        rc = ready(file.descriptor());
    }
    if (rc == 0) {
        rc = file.link(directory, name);
    }
    if (rc == 0) {
        fd = file.release();
    }
    return rc;
}

int MadeFilesLookC::open(int directory, const char* name, int flags, int& fd, struct stat& found)
{
    end();
    fd = ::openat(directory, name, flags | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        return ENOENT;   // and nothing is being made under the name
    }
    // Whatever the name leads to may stand between its making and its
    // `ready`; an open it refused as well (a replacement's temporary is
    // made with a mode of its maker's and given the old file's mode as it
    // is readied). Its maker is waited for.
    int rc = lockFolderOf(directory, name, LOCK_SH, m_folder);
    const auto openName = [&] {
        fd = ::openat(directory, name, flags | O_CLOEXEC);
        return fd < 0 ? errno : 0;
    };
    if (rc == 0 && fd < 0) {
        rc = openName();
    }
    // The file opened before the lock may have lost the name since: its
    // maker refused it, or a rename put another file in its place. The
    // name is opened again until it leads to a file that has it, or to
    // none.
    while (rc == 0 && (rc = ::fstat(fd, &found) != 0 ? errno : 0) == 0 && found.st_nlink == 0) {
        ::close(fd);
        rc = openName();
    }
    if (rc != 0) {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
        end();
    }
    return rc;
}

void MadeFilesLookC::end()
{
    unlockFolder(m_folder);
}

void refuseNewFileWays(unsigned ways)
{
    g_refusedWays.store(ways, std::memory_order_relaxed);
}

}  // namespace OS
