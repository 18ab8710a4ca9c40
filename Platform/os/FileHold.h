#pragma once
// A hold of a whole file: an exclusive lock (flock) on a descriptor of the
// holder's own, which tells others that the file's maker lives. A file
// that a maker left when it died is held by nobody, and whoever takes its
// hold may remove it while holding it: a live maker's file is never taken
// so. Holds belong to the open file, not to the process: two holds in one
// process refuse each other as two processes' do, and a process that dies
// lets go of its own (a child forked without an exec keeps one until it
// ends, as a locked file's locks: os/LockedFile.h). They are apart from a
// locked file's byte-range locks.

#include <sys/types.h>

namespace OS {

class FileHoldC {
public:
    FileHoldC() = default;
    ~FileHoldC() { release(); }
    FileHoldC(const FileHoldC&) = delete;
    FileHoldC& operator=(const FileHoldC&) = delete;

    // Makes the file `name` (in the directory `directory` is open on;
    // AT_FDCWD: a path), open for reading and writing, which takes its name
    // already held (os/NewFile.h): with `mode` less the umask, or with
    // `mode` itself when `exactMode`. 0, or an errno value (EEXIST when an
    // entry has the name) and nothing made.
    [[nodiscard]] int makeNew(int directory, const char* name, mode_t mode, bool exactMode);
    // Takes the hold of the regular file `name` names, at once: 0; else
    // EWOULDBLOCK while another holds it, ENOENT when nothing has the name,
    // ESTALE when the name, once the file is held, no longer leads to it
    // (it was removed before the hold, and the name may be another maker's
    // now), EINVAL for what is no regular file, another errno when a look
    // failed; nothing is held then.
    [[nodiscard]] int take(int directory, const char* name);
    // The held file's descriptor; -1 when nothing is held.
    int descriptor() const { return m_fd; }
    bool isHeld() const { return m_fd >= 0; }
    void release();

private:
    int m_fd = -1;
};

}  // namespace OS
