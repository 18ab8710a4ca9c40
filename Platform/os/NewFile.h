#pragma once
// A new file that another opener finds under its name only once it is
// ready for it: the file is made without a name in its folder, given what
// a finder must see at once (its locks, its mode, its bytes), and only then
// linked to its name. A maker that dies before the link leaves nothing
// behind; one that fails leaves nothing either.
//
// The link goes through /proc/self/fd, which needs no privilege; where
// /proc is not mounted, through the descriptor itself (AT_EMPTY_PATH),
// where the kernel lets the process do that (it asks for a privilege, or
// since Linux 6.10 for a file the caller opened itself; a privilege the
// process has only in a user namespace of its own did not count before).
// Where neither is there, or the file system makes no file without a name
// (older overlayfs, NFS, vfat), a file is made under its name first and
// readied next, under an exclusive lock on its folder: a look at a file of
// that folder that decides from the file's locks whether its maker lives
// (MadeFilesLookC), in this process or another, waits meanwhile.
//
// A folder's lock is never handed down to a child forked while a maker or
// a look of this process holds it (flock locks belong to the open file
// description, which the child's copy of the descriptor would keep until
// it ends or execs, and the folder's makers and looks would wait for it):
// a fork waits for the folder locks this process holds to go. So `ready`
// must not fork. A process that cannot have its forks wait (no memory to
// register the handlers) takes no folder lock: the maker or look fails
// with that errno. A child spawned (posix_spawn, vfork) runs no fork
// handlers: it holds a folder lock it was handed only until its exec.

#include <functional>
#include <sys/stat.h>
#include <sys/types.h>

namespace OS {

// A file made without a name, given one later (or never: it goes with its
// descriptor then).
class UnnamedFileC {
public:
    UnnamedFileC() = default;
    ~UnnamedFileC() { close(); }
    UnnamedFileC(const UnnamedFileC&) = delete;
    UnnamedFileC& operator=(const UnnamedFileC&) = delete;

    // Makes the file in the folder `folder` (looked up from the directory
    // `directory` is open on, as openat does) open for reading and writing,
    // close-on-exec, with `mode` less the umask: 0; ENOTSUP, and nothing
    // made, where a file without a name cannot be made there or not be
    // given a name later; another errno.
    [[nodiscard]] int make(int directory, const char* folder, mode_t mode);
    // Gives the file the name `name` (looked up from `directory`) only while
    // no entry has it: 0, EEXIST when one has, or another errno. The file
    // stays open; a second name is made so too.
    [[nodiscard]] int link(int directory, const char* name) const;
    int descriptor() const { return m_fd; }
    // Hands the descriptor over to the caller, who closes it.
    int release();
    void close();

private:
    int m_fd = -1;
    bool m_throughProc = true;   // else linked through the descriptor itself
};

// Makes the file `name` (looked up from the directory `directory` is open
// on; AT_FDCWD: a path) open for reading and writing, close-on-exec, with
// `mode` less the umask; calls `ready` with its descriptor and gives it the
// name once that answered 0, only while no entry has the name. 0 with the
// descriptor in `fd`; else EEXIST when an entry has the name, ready's answer
// when it refused, or another errno, and no file (nor `fd`) is left. Where
// no file without a name can be made (see above) the file is made under its
// name first and `ready` follows, while no MadeFilesLookC of its folder is
// held (the lock waits for those).
[[nodiscard]] int createReadyFile(int directory, const char* name, mode_t mode, const std::function<int(int fd)>& ready,
                                  int& fd);

// A look at a file found under its name that takes the file's locks to
// learn whether its maker lives (and removes it when not): it never comes
// between a file's making under its name and its `ready`, in this process
// or another. Its open comes first: a name that leads to no file costs it
// nothing more, since a file being made has its name. Where the name leads
// to a file, the look takes a shared lock (flock) on the folder, which
// createReadyFile holds exclusively while it makes a file there under its
// name, and keeps it until end(), while the caller takes the file's locks:
// a maker that stood between its file's making and its `ready` has readied
// the file by then, or removed it. Looks do not wait for each other, a
// maker that dies lets go of its lock, and a look and a maker of one
// process exclude each other as those of two processes do (each lock is
// taken through a descriptor of its own). Where the folder cannot be
// opened for reading nothing is locked, by a look or a maker.
class MadeFilesLookC {
public:
    MadeFilesLookC() = default;
    ~MadeFilesLookC() { end(); }
    MadeFilesLookC(const MadeFilesLookC&) = delete;
    MadeFilesLookC& operator=(const MadeFilesLookC&) = delete;

    // Opens the file `name` (looked up from `directory`, as openat does)
    // with the open flags `flags` and close-on-exec: 0 with the descriptor
    // in `fd` (the caller's to close) and the file's status in `found`:
    // the file the name leads to once no maker stands before the file's
    // `ready` (one that took the name by a rename meanwhile, where it was
    // another's before); ENOENT when nothing has the name, or has it no
    // longer by then (a file its maker refused went with the refusal);
    // another errno. No descriptor is left where it fails, nor the folder
    // held.
    [[nodiscard]] int open(int directory, const char* name, int flags, int& fd, struct stat& found);
    // Lets the makers of the folder in again.
    void end();

private:
    int m_folder = -1;
};

// For tests: the ways of making a file that this process takes to be
// missing from now on, a mask of the values below (0: none), as if the
// system lacked them. Set while no file is being made.
enum NewFileWay : unsigned {
    UNNAMED_FILES = 1,   // the file system makes no file without a name
    PROC_LINKS = 2,      // /proc is not mounted
    DESCRIPTOR_LINKS = 4 // the process may not link a descriptor itself
};
void refuseNewFileWays(unsigned ways);

}  // namespace OS
