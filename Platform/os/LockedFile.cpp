#include "os/LockedFile.h"

#include "os/NewFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>

namespace OS {

namespace {

// Share-mode bytes: every opener holds a shared lock on the byte of each
// access it has; an opener that refuses an access to others holds that byte
// exclusively. Both lie far past any offset a real file reaches.
constexpr std::uint64_t kReadAccessByte = std::uint64_t(1) << 62;
constexpr std::uint64_t kWriteAccessByte = kReadAccessByte + 1;

int setLock(int fd, short type, std::uint64_t offset, std::uint64_t length)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    fl.l_pid = 0;
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) {
        return 0;
    }
    return (errno == EACCES) ? EAGAIN : errno;
}

std::atomic<LockedFileC::StoreWatch> g_storeWatch{nullptr};

// Whether a store into the file's held bytes never needs room on the disk:
// a file system that overwrites held bytes in place, with blocks no smaller
// than a page (the first store into a page of smaller blocks gives every
// hole block of that page its room), and a file whose bytes live in blocks,
// not inside its inode (ext4's inline data moves to a block at a store).
bool overwritesInPlace(int fd)
{
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0) {
        return false;
    }
    if (fs.f_type != EXT4_SUPER_MAGIC && fs.f_type != TMPFS_MAGIC) {
        return false;
    }
    if (fs.f_bsize < ::sysconf(_SC_PAGESIZE)) {
        return false;
    }
    int flags = 0;
    return fs.f_type == TMPFS_MAGIC || (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_INLINE_DATA_FL) == 0);
}

// A mapping grows by doubling, from at least this many bytes.
constexpr std::size_t kLeastMapping = std::size_t(1) << 20;

}  // namespace

LockedFileC::~LockedFileC()
{
    (void)close();   // a destructor has nobody to tell
}

int LockedFileC::createNew(const char* path, FileShare share)
{
    if (m_fd >= 0) {
        return EBUSY;
    }
    // The file takes its name with its share mode in place: an opener that
    // finds it (one that removes what nobody holds) finds it held.
    int fd = -1;
    const int rc = createReadyFile(
        AT_FDCWD, path, 0644,
        [&](int made) {
            m_fd = made;
            m_writeAllowed = true;
            m_lockExclusive = true;
            return applyShareMode(FileAccess::ReadWrite, share);
        },
        fd);
    if (rc != 0) {
        m_fd = -1;   // closed by the create
    }
    return rc;
}

int LockedFileC::open(const char* path, FileAccess access, FileShare share)
{
    const int rc = openDescriptor(path, O_RDWR, access, share);
    if (access == FileAccess::Read && (rc == EACCES || rc == EROFS || rc == EPERM)) {
        return openDescriptor(path, O_RDONLY, access, share);
    }
    return rc;
}

int LockedFileC::openDescriptor(const char* path, int flags, FileAccess access, FileShare share)
{
    if (m_fd >= 0) {
        return EBUSY;
    }
    // An opener that finds the file unlocked may take it for one nobody
    // holds (and remove it): it never comes between a maker's open and its
    // locks.
    MadeFilesLookC looking;
    struct stat found {};
    if (const int rc = looking.open(AT_FDCWD, path, flags, m_fd, found); rc != 0) {
        return rc;
    }
    m_writeAllowed = access == FileAccess::ReadWrite;
    m_lockExclusive = (flags & O_ACCMODE) == O_RDWR;
    const int rc = applyShareMode(access, share);
    looking.end();
    if (rc != 0) {
        (void)close();   // the share mode's refusal is the answer
    }
    return rc;
}

short LockedFileC::exclusiveType() const
{
    return m_lockExclusive ? F_WRLCK : F_RDLCK;
}

int LockedFileC::applyShareMode(FileAccess access, FileShare share)
{
    const bool writer = access == FileAccess::ReadWrite;
    const short readByte = share == FileShare::None ? exclusiveType() : F_RDLCK;
    const short writeByte = share != FileShare::ReadWrite ? exclusiveType() : F_RDLCK;
    int rc = setLock(m_fd, readByte, kReadAccessByte, 1);
    if (rc == 0 && (writer || share != FileShare::ReadWrite)) {
        rc = setLock(m_fd, writeByte, kWriteAccessByte, 1);
    }
    if (rc == 0 && !m_lockExclusive && share != FileShare::ReadWrite) {
        // Shared locks do not keep out other readers that refuse sharing.
        rc = share == FileShare::None ? testLockedByOther(kReadAccessByte, 2)
                                      : testLockedByOther(kWriteAccessByte, 1);
    }
    return rc == EAGAIN ? EBUSY : rc;
}

int LockedFileC::close()
{
    if (m_fd < 0) {
        return 0;
    }
    unmap();
    m_mapTried = false;
    m_mapError = 0;
    m_held = 0;
    const int rc = ::close(m_fd) == 0 ? 0 : errno;
    m_fd = -1;
    return rc;
}

int LockedFileC::readAt(std::uint64_t offset, void* buffer, std::size_t length, std::size_t& done)
{
    return readScattered(offset, &buffer, 1, length, done);
}

int LockedFileC::readScattered(std::uint64_t offset, void* const* buffers, std::size_t count, std::size_t length,
                               std::size_t& done)
{
    done = 0;
    const std::size_t total = count * length;
    while (done < total) {
        // What is still to come, from the buffer a short transfer ended in.
        constexpr std::size_t kParts = 64;
        iovec parts[kParts];
        std::size_t n = 0;
        for (std::size_t at = done; at < total && n < kParts; ++n) {
            const std::size_t within = at % length;
            parts[n].iov_base = static_cast<char*>(buffers[at / length]) + within;
            parts[n].iov_len = length - within;
            at += parts[n].iov_len;
        }
        const ssize_t got = ::preadv(m_fd, parts, static_cast<int>(n), static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return 0;
}

int LockedFileC::writeAt(std::uint64_t offset, const void* buffer, std::size_t length, std::size_t& done)
{
    done = 0;
    if (!m_writeAllowed) {
        return EBADF;
    }
    const auto* in = static_cast<const char*>(buffer);
    int rc = 0;
    while (done < length) {
        const ssize_t n = ::pwrite(m_fd, in + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            rc = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Written bytes that continue the held ones are held too: the write
    // found them room.
    if (m_mapTried && offset <= m_held) {
        m_held = std::max(m_held, offset + done);
    }
    return rc;
}

void LockedFileC::watchStores(StoreWatch watch)
{
    g_storeWatch.store(watch, std::memory_order_relaxed);
}

int LockedFileC::storeMapped(std::uint64_t offset, const void* data, std::size_t length)
{
    if (!m_writeAllowed) {
        return EBADF;
    }
    const std::uint64_t end = offset + length;
    if (end < offset || ((end > m_held || end > m_mapLength) && !mapForStores(end))) {
        return ENXIO;
    }
    if (const StoreWatch watch = g_storeWatch.load(std::memory_order_relaxed); watch != nullptr) {
        // ENXIO is this call's own answer for bytes to be written instead: a
        // refusal must not read as that.
        if (const int rc = watch(m_fd, offset, length); rc != 0) {
            return rc == ENXIO ? EIO : rc;
        }
    }
    if (length != 0) {
        std::memcpy(m_map + offset, data, length);
    }
    return 0;
}

bool LockedFileC::mapForStores(std::uint64_t end)
{
    if (!m_mapTried) {
        m_mapTried = true;
        if (!overwritesInPlace(m_fd)) {
            m_mapError = EOPNOTSUPP;
            return false;
        }
        std::uint64_t length = 0;
        if (const int rc = size(length); rc != 0) {
            m_mapError = rc;
            return false;
        }
        // Bytes past the first hole have no room on the disk yet. An empty
        // file has no hole to find (ENXIO: the offset is at its end) and
        // holds nothing until this opener's writes give it bytes.
        const off_t hole = ::lseek(m_fd, 0, SEEK_HOLE);
        if (hole < 0 && !(errno == ENXIO && length == 0)) {
            m_mapError = errno;
            return false;
        }
        m_held = hole < 0 ? 0 : std::min(length, std::uint64_t(hole));
    }
    if (m_mapError != 0 || end > m_held) {
        return false;
    }
    if (end <= m_mapLength) {
        return true;
    }
    // Pages of the mapping past the file's end are never touched: only held
    // bytes are stored.
    const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    std::size_t length = std::max({kLeastMapping, m_mapLength * 2, std::size_t(end)});
    length = (length + page - 1) / page * page;
    void* map = m_map == nullptr ? ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0)
                                 : ::mremap(m_map, m_mapLength, length, MREMAP_MAYMOVE);
    if (map == MAP_FAILED) {
        m_mapError = errno;
        unmap();
        return false;
    }
    m_map = static_cast<std::uint8_t*>(map);
    m_mapLength = length;
    return true;
}

void LockedFileC::unmap()
{
    if (m_map != nullptr) {
        (void)::munmap(m_map, m_mapLength);   // fails only for a range never mapped
    }
    m_map = nullptr;
    m_mapLength = 0;
}

int LockedFileC::flush()
{
    // The data and what it takes to read it back (the size); times of
    // access and change are left to the system.
    return ::fdatasync(m_fd) == 0 ? 0 : errno;
}

int LockedFileC::size(std::uint64_t& length) const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        return errno;
    }
    length = static_cast<std::uint64_t>(st.st_size);
    return 0;
}

int LockedFileC::truncate(std::uint64_t length)
{
    if (!m_writeAllowed) {
        return EBADF;
    }
    // The bytes cut off are no longer held, also when the cut fails part
    // way.
    m_held = std::min(m_held, length);
    while (::ftruncate(m_fd, static_cast<off_t>(length)) != 0) {
        if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

int LockedFileC::identity(std::uint64_t& device, std::uint64_t& inode) const
{
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) {
        return errno;
    }
    device = static_cast<std::uint64_t>(st.st_dev);
    inode = static_cast<std::uint64_t>(st.st_ino);
    return 0;
}

int LockedFileC::tryLock(std::uint64_t offset, std::uint64_t length)
{
    if (!m_lockExclusive) {
        const int rc = testLockedByOther(offset, length);
        if (rc != 0) {
            return rc;
        }
    }
    return setLock(m_fd, exclusiveType(), offset, length);
}

int LockedFileC::lock(std::uint64_t offset, std::uint64_t length, std::chrono::milliseconds maxWait)
{
    const auto deadline = std::chrono::steady_clock::now() + maxWait;
    for (int attempt = 0;; ++attempt) {
        const int rc = tryLock(offset, length);
        if (rc != EAGAIN) {
            return rc;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return ETIMEDOUT;
        }
        // Holders keep these locks for one operation: yield first, then
        // back off so that a long holder does not cost a whole core.
        if (attempt < 100) {
            sched_yield();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

int LockedFileC::unlock(std::uint64_t offset, std::uint64_t length)
{
    return setLock(m_fd, F_UNLCK, offset, length);
}

int LockedFileC::testLockedByOther(std::uint64_t offset, std::uint64_t length) const
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    if (::fcntl(m_fd, F_OFD_GETLK, &fl) != 0) {
        return errno;
    }
    return fl.l_type == F_UNLCK ? 0 : EAGAIN;
}

int LockedFileC::remove(const char* path)
{
    return ::unlink(path) == 0 ? 0 : errno;
}

int LockedFileC::removeIfNamed(const char* path) const
{
    struct stat held {};
    struct stat named {};
    if (::fstat(m_fd, &held) != 0) {
        return errno;
    }
    if (::stat(path, &named) != 0) {
        return errno;
    }
    if (named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
        return ESTALE;
    }
    return remove(path);
}

}  // namespace OS
