#pragma once
// Replaces a file's contents so that a reader always finds either the old
// contents or the new ones whole: the bytes go to a new file in the same
// directory, are flushed to the disk, and that file is renamed over the old
// one (the directory is flushed afterwards). A writer that dies or fails on
// the way leaves the old file untouched. The new file has no name while it
// is written (os/NewFile.h): a new file is linked straight to its name, a
// replacing one to a temporary ("<name>:XXXXXX", the name cut to fit the
// longest name a file may have; a ':' never appears in a name a peer may
// give) only just before its rename, so a writer that dies leaves a
// temporary behind only between those two steps. Where the file system
// makes no file without a name the temporary has its name from the start,
// and a writer that dies anywhere may leave it. sweepStaleReplacements
// removes what dead writers left. A writer holds its temporary
// (os/FileHold.h) from before the temporary has its name until the file
// has its own (or the temporary is gone), so a sweep never takes one that
// is still being written or moved into place, by this process or another.

#include "os/FileHold.h"
#include "os/NewFile.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace OS {

// One replacement written piece by piece. Every call returns 0 or an errno
// value; a replacement neither committed nor successful is thrown away
// (also by the destructor) and the old file stays.
class FileReplacementC {
public:
    FileReplacementC() = default;
    ~FileReplacementC() { abandon(); }
    FileReplacementC(const FileReplacementC&) = delete;
    FileReplacementC& operator=(const FileReplacementC&) = delete;

    // Starts the replacement of `path` (its directory must exist).
    [[nodiscard]] int begin(const char* path);
    // Starts the replacement of the entry `name` of the directory `directory`
    // is open on (any descriptor of it, O_PATH too): the temporary, the
    // rename and the flush all go through that descriptor, so the directory
    // is never looked up by name again. A symbolic link under `name` is
    // replaced, never written through.
    [[nodiscard]] int begin(int directory, const char* name);
    [[nodiscard]] int write(const void* data, std::size_t size);
    // Flushes the new contents and puts them in place of the old. A flush of
    // the directory that fails afterwards is reported too: the new contents
    // are in place then, but the name may not survive a power cut.
    [[nodiscard]] int commit();
    // Flushes the new contents and gives them the name only while no entry
    // has it: EEXIST, and nothing changed, when one has. A writer that dies
    // never leaves a part of the new file under the name. A failed flush of
    // the directory is reported as by commit. `named`, when given, tells
    // whether the name leads to the new file afterwards (a failure then came
    // after the move).
    [[nodiscard]] int commitAsNew(bool* named = nullptr);
    void abandon();
    bool isOpen() const { return descriptor() >= 0; }
    // Whether the new contents have the temporary's name while they are
    // written (the file system makes no file without a name): a writer that
    // dies then leaves it, and so may the others of the directory.
    bool namedWhileWritten() const { return m_hold.isHeld(); }

private:
    int publish(bool replace, bool* named);
    int descriptor() const;

    UnnamedFileC m_unnamed;   // the new contents while they have no name
    FileHoldC m_hold;         // or under the temporary's name, held
    int m_directory = -1;
    std::string m_name;
    std::string m_temporary;
};

// Gives the complete file `from` the second name `to` in the directory
// `directory` is open on (AT_FDCWD: the names are paths), only while no
// entry has that name (EEXIST, nothing changed, when one has), and flushes
// the directory so the name survives a power cut. 0 or an errno value; when
// only the flush failed, the name is there but may not survive a power cut.
// `named`, when given, tells whether `to` names the file afterwards (a
// failure then came after the new name was made).
[[nodiscard]] int linkAsNew(int directory, const char* from, const char* to, bool* named = nullptr);
// Moves the complete file `from` to the name `to` in the directory
// `directory` is open on (AT_FDCWD: the names are paths), only while no
// entry has that name (EEXIST, nothing changed, when one has), and flushes
// the directory, as linkAsNew does: a writer that dies on the way leaves
// the file under one of the names, never under both (but for the link
// below, between its two steps). A file system that cannot rename without
// replacing gets linkAsNew and then the removal of `from`, whose failure is
// reported (the file has both names then; the removal itself is not
// flushed). `named` as for linkAsNew: a caller that cleans up after a
// failure removes `from` only where `to` did not get the file, and `to`
// only where it did.
[[nodiscard]] int renameAsNew(int directory, const char* from, const char* to, bool* named = nullptr);

// For a file written through a C stream and put in place by a rename of its
// own: hands what `stream` holds (the library's buffer first) to the disk.
// 0 or an errno value.
[[nodiscard]] int flushToDisk(std::FILE* stream);
// Flushes the entries of the directory that holds `path` to the disk, so that
// a rename or a new name there survives a power cut; 0 or an errno value.
[[nodiscard]] int flushDirectoryOf(const char* path);

// The whole file at once: begin, write and commit.
[[nodiscard]] int replaceFile(const char* path, const void* data, std::size_t size);

// Whether `name` (without directory) has the form of a replacement's
// temporary; listings of a directory leave such names out.
bool isReplacementTemporary(std::string_view name);
// Removes the temporaries in `directory` (a path, or a descriptor open on
// it) whose writers are gone; the number removed.
int sweepStaleReplacements(const char* directory);
int sweepStaleReplacements(int directory);

} // namespace OS
