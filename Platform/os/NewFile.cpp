#include "os/NewFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace OS {

namespace {

// The folder `name` lies in, as openat looks it up.
std::string folderOf(const char* name)
{
    const std::string path(name);
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Where the file system makes no file without a name: made under the name,
// then readied. A file that cannot be readied goes again, where the name
// still leads to it.
int createNamedThenReady(int directory, const char* name, mode_t mode, const std::function<int(int)>& ready, int& fd)
{
    const int made = ::openat(directory, name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (made < 0) {
        return errno;
    }
    const int rc = ready(made);
    if (rc != 0) {
        struct stat mine {};
        struct stat named {};
        if (::fstat(made, &mine) == 0 && ::fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            mine.st_dev == named.st_dev && mine.st_ino == named.st_ino) {
            (void)::unlinkat(directory, name, 0);   // the refusal is the answer
        }
        ::close(made);
        return rc;
    }
    fd = made;
    return 0;
}

}  // namespace

int createReadyFile(int directory, const char* name, mode_t mode, const std::function<int(int)>& ready, int& fd)
{
    fd = -1;
    const int made = ::openat(directory, folderOf(name).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (made < 0) {
        // EISDIR: a system that knows no such open took it for a folder's.
        return errno == EOPNOTSUPP || errno == EISDIR ? createNamedThenReady(directory, name, mode, ready, fd)
                                                      : errno;
    }
    int rc = ready(made);
    if (rc == 0) {
        // A link of the descriptor's own path: one that needs no privilege.
        char own[32];
        std::snprintf(own, sizeof own, "/proc/self/fd/%d", made);
        rc = ::linkat(AT_FDCWD, own, directory, name, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
    }
    if (rc != 0) {
        ::close(made);   // unnamed: it goes with its descriptor
        return rc;
    }
    fd = made;
    return 0;
}

}  // namespace OS
