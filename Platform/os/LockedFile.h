#pragma once
// A disk file opened with a share mode and locked by byte ranges.
//
// The record file engine was built on file handles whose byte-range locks
// belong to the handle (not to the process), whose share mode refuses other
// openers, and whose locked bytes cannot be touched by other handles. Linux
// gives the first through open-file-description locks (F_OFD_SETLK and
// F_OFD_GETLK); share modes are emulated with locks on two bytes far beyond
// any real data; "a locked byte cannot be read" becomes an explicit test
// (lockedByOther). Locks on a byte or a range are always exclusive, as the
// engine expects.
//
// Every call returns 0 or an errno value; a share-mode refusal is EBUSY, a
// lock held by another opener EAGAIN, a lock wait that ran out ETIMEDOUT.
// Descriptors are opened close-on-exec; locks vanish when the file is closed,
// also when its process dies. A file opened for reading is opened for
// writing underneath when the system allows it (writes stay refused), because
// Linux grants exclusive locks only on writable descriptors; where it does not,
// locks fall back to shared ones taken after a test for other holders.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace OS {

enum class FileAccess { Read, ReadWrite };
// What other openers may do while this one has the file open.
enum class FileShare { None, Read, ReadWrite };

class LockedFileC {
public:
    LockedFileC() = default;
    ~LockedFileC();
    LockedFileC(const LockedFileC&) = delete;
    LockedFileC& operator=(const LockedFileC&) = delete;

    // Creates a file that must not exist yet, for reading and writing.
    [[nodiscard]] int createNew(const char* path, FileShare share);
    [[nodiscard]] int open(const char* path, FileAccess access, FileShare share);
    [[nodiscard]] int close();
    bool isOpen() const { return m_fd >= 0; }
    // A number that tells this open file from others while it is open.
    int handle() const { return m_fd; }

    // Positioned transfers; `done` receives the bytes moved.
    [[nodiscard]] int readAt(std::uint64_t offset, void* buffer, std::size_t length, std::size_t& done);
    // The bytes from `offset` on into `count` buffers of `length` bytes
    // each, one after the other, in one transfer where the system allows;
    // `done` counts them over all buffers.
    [[nodiscard]] int readScattered(std::uint64_t offset, void* const* buffers, std::size_t count, std::size_t length,
                      std::size_t& done);
    [[nodiscard]] int writeAt(std::uint64_t offset, const void* buffer, std::size_t length, std::size_t& done);
    // Puts the file's data and size on disk.
    [[nodiscard]] int flush();
    // The file's length in bytes; cutting it to `length`.
    [[nodiscard]] int size(std::uint64_t& length) const;
    [[nodiscard]] int truncate(std::uint64_t length);
    // Device and inode: tells whether two names lead to the same file.
    [[nodiscard]] int identity(std::uint64_t& device, std::uint64_t& inode) const;

    [[nodiscard]] int tryLock(std::uint64_t offset, std::uint64_t length);
    // Retries until the lock is taken or maxWait has passed (ETIMEDOUT).
    [[nodiscard]] int lock(std::uint64_t offset, std::uint64_t length, std::chrono::milliseconds maxWait);
    [[nodiscard]] int unlock(std::uint64_t offset, std::uint64_t length);
    // 0 when no other opener holds a lock touching the range, EAGAIN when one
    // does, another errno when the test itself failed.
    [[nodiscard]] int testLockedByOther(std::uint64_t offset, std::uint64_t length) const;

    [[nodiscard]] static int remove(const char* path);

private:
    int openDescriptor(const char* path, int flags, FileAccess access, FileShare share);
    int applyShareMode(FileAccess access, FileShare share);
    short exclusiveType() const;

    int m_fd = -1;
    bool m_writeAllowed = false;    // the caller asked for write access
    bool m_lockExclusive = false;   // the descriptor can hold exclusive locks
};

}  // namespace OS
