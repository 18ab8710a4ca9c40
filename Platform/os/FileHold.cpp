/*
 * Makes or opens a file, locks it with flock without waiting, and keeps the descriptor until
 * release() closes it. Both calls drop an earlier hold first, even when they then fail.
 */
#include "os/FileHold.h"

#include "os/NewFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OS {

int FileHoldC::makeNew(int directory, const char* name, mode_t mode, bool exactMode)
{
    release();
    // With exactMode the file starts as 0600 and fchmod, which ignores the umask, sets the mode.
    return createReadyFile(
        directory, name, exactMode ? 0600 : mode,
        [&](int fd) {
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || (exactMode && ::fchmod(fd, mode) != 0)) {
                return errno;
            }
            return 0;
        },
        m_fd);
}

int FileHoldC::take(int directory, const char* name)
{
    release();
    MadeFilesLookC looking;
    int fd = -1;
    struct stat held {};
    // O_NONBLOCK keeps a FIFO without a writer from stalling the open before the type check.
    int rc = looking.open(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, fd, held);
    if (rc != 0) {
        return rc;
    }
    rc = S_ISREG(held.st_mode) ? 0 : EINVAL;
    if (rc == 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        rc = errno;
    }
    looking.end();
    struct stat named {};
    if (rc == 0 && ::fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) != 0) {
        rc = errno == ENOENT ? ESTALE : errno;
    }
    // The name may have changed between open and lock; the open descriptor keeps the old inode
    // from being reused, so equal numbers prove the same file.
    if (rc == 0 && (named.st_dev != held.st_dev || named.st_ino != held.st_ino)) {
        rc = ESTALE;
    }
    if (rc != 0) {
        ::close(fd);
        return rc;
    }
    m_fd = fd;
    return 0;
}

void FileHoldC::release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

}  // namespace OS
