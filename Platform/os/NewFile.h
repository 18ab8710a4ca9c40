#pragma once
// A new file that another opener finds under its name only once it is
// ready for it: the file is made without a name in its folder, given what
// a finder must see at once (its locks, its mode), and only then linked to
// its name. A maker that dies before the link leaves nothing behind; one
// that fails leaves nothing either.

#include <functional>
#include <sys/types.h>

namespace OS {

// Makes the file `name` (looked up from the directory `directory` is open
// on; AT_FDCWD: a path) open for reading and writing, close-on-exec, with
// `mode` less the umask; calls `ready` with its descriptor and gives it the
// name once that answered 0, only while no entry has the name. 0 with the
// descriptor in `fd`; else EEXIST when an entry has the name, ready's answer
// when it refused, or another errno, and no file (nor `fd`) is left. On a
// file system that makes no file without a name the file is made under its
// name first and `ready` follows: there another opener can find it in
// between.
[[nodiscard]] int createReadyFile(int directory, const char* name, mode_t mode, const std::function<int(int fd)>& ready,
                                  int& fd);

}  // namespace OS
