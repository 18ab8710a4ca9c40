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
// also when its process dies. A child forked without an exec shares the open
// file, and so its locks and its share mode, until it ends or closes it:
// other programs are started by a spawn (an exec), never by a bare fork. A file opened for reading is opened for
// writing underneath when the system allows it (writes stay refused), because
// Linux grants exclusive locks only on writable descriptors; where it does not,
// locks fall back to shared ones taken after a test for other holders.
//
// A writer may also store bytes through a shared mapping of the file
// (storeMapped): a store reaches the system's cache of the file at once, as
// a write does, so other openers read it, the death of the process does not
// take it back, and flush() puts it on disk with the written bytes (Linux
// writes back a file's dirty mapped pages on fdatasync). A store where the
// file has no room yet (a hole, the end) would raise SIGBUS on a full disk
// instead of failing, so only bytes the file already holds are stored so:
// those below its first hole when it was mapped, and the bytes this opener's
// writes add right after them, and cut by its own truncate(). The file is
// mapped only on file systems known to overwrite held bytes in place
// (ext2/3/4, tmpfs) with blocks of a page or more, and not while its bytes
// live inside its inode (ext4's inline data); elsewhere (one that copies on
// write needs room for any store) the caller writes. A file cut by another
// opener behind this one's back (the share modes are locks, which a program
// may ignore) can still make a store raise SIGBUS: map only files opened
// without sharing writes. Bytes reserved by fallocate() and never written
// read as held too, yet a store into them needs room: files that are mapped
// must not be given room so (none of this project's files is).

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

    // Creates a file that must not exist yet (EEXIST), for reading and
    // writing; it has its name only once the share mode is in place
    // (os/NewFile.h), so no other opener finds it unheld.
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
    // Stores `length` bytes at `offset` through the file's shared mapping,
    // made at the first store: 0 when stored; ENXIO when the bytes are not
    // all held by the file yet, or the file is not mapped (mappingError()
    // says why), and the caller writes them instead; EBADF without write
    // access; another errno when the store watch refused the store.
    [[nodiscard]] int storeMapped(std::uint64_t offset, const void* data, std::size_t length);
    // Why the file could not be mapped (0: mapped, or not tried yet).
    int mappingError() const { return m_mapError; }
    // Called before every store through a mapping, with the descriptor and
    // the bytes' range; an errno it answers refuses the store (ENXIO is
    // answered as EIO, since storeMapped's ENXIO means "write instead").
    // One for the process, none by default: a test harness that must see
    // each change of a file as a system call (testsupport/KillSweep.h)
    // makes one there.
    using StoreWatch = int (*)(int fd, std::uint64_t offset, std::size_t length);
    static void watchStores(StoreWatch watch);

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
    // Removes the name `path` only while it still leads to this open file:
    // 0 when removed; ENOENT when nothing has the name any more and ESTALE
    // when another file has it (nothing is removed then); another errno when
    // the look or the removal failed. The name is looked at, then removed:
    // nobody comes between where every opener that removes or replaces the
    // name holds its file first, as this one does, with a share mode that
    // keeps the others out.
    [[nodiscard]] int removeIfNamed(const char* path) const;

private:
    int openDescriptor(const char* path, int flags, FileAccess access, FileShare share);
    int applyShareMode(FileAccess access, FileShare share);
    short exclusiveType() const;
    // Maps the file, or maps more of it, so that the bytes below `end` can
    // be stored; false when they cannot.
    bool mapForStores(std::uint64_t end);
    void unmap();

    int m_fd = -1;
    bool m_writeAllowed = false;    // the caller asked for write access
    bool m_lockExclusive = false;   // the descriptor can hold exclusive locks
    std::uint8_t* m_map = nullptr;  // the shared mapping, from offset 0
    std::size_t m_mapLength = 0;
    bool m_mapTried = false;
    int m_mapError = 0;
    std::uint64_t m_held = 0;       // bytes from offset 0 on the file holds (see above)
};

}  // namespace OS
