#pragma once
// The directory that holds the last part of a path on a simulated drive,
// held open, and that last part: every later call on the entry goes through
// the directory's descriptor, so no name is looked up from the top again.
//
// The path is walked from the root of its drive one part at a time, and the
// system never follows a symbolic link on the way: a link is read here and
// followed only while its target (relative, or absolute under the drive's
// own directory) stays on the drive, and at most MAX_LINKS of them. So a
// link put in the way after a name was checked cannot lead off the drive:
// a walk that would leave it fails.
//
// Names are kept as written and match without regard to letter case: a
// part that is not there under its exact name is the entry that differs
// from it only in case, when there is one (so an upload beside "a.txt"
// named "A.TXT" writes "a.txt", and a download, listing or deletion by
// either name finds it).
#include <string>
#include <sys/types.h>

namespace CDT::FIL {

class ConfinedDirC {
public:
    static constexpr int MAX_LINKS = 40;

    // What the walk does with a link in the last part.
    enum class LastT {
        FOLLOW, // taken to its target (reading, writing); a target not there is refused
        KEEP,   // the entry itself (deleting, patterns)
    };

    ConfinedDirC() = default;
    ~ConfinedDirC();
    ConfinedDirC(ConfinedDirC&& other) noexcept;
    ConfinedDirC& operator=(ConfinedDirC&& other) noexcept;
    ConfinedDirC(const ConfinedDirC&) = delete;
    ConfinedDirC& operator=(const ConfinedDirC&) = delete;

    // Walks `path` (a host path on a drive of the path map, parts separated
    // by '/'). A last part with a wildcard ('*', '?') is kept as it is, and
    // so is a last part that is not there (a writer creates it). With
    // `makeDirs` directories on the way that are not there are created.
    // False, and nothing held, when the path is off the drives or leaves
    // its drive, a part on the way is missing or no directory, or the walk
    // meets too many links; errno tells which.
    [[nodiscard]] bool open(const char* path, LastT last, bool makeDirs = false);
    void close();
    bool isOpen() const { return m_dir >= 0; }

    // The directory (an O_PATH descriptor, for the *at calls) and the last
    // part as it stands in it.
    int directory() const { return m_dir; }
    const std::string& name() const { return m_name; }

    // How the entry `part` (one name) of the directory held stands there,
    // found as the walk finds a last part: its exact name, else the entry
    // that differs from it only in case, else `part` itself (a writer
    // creates it). False when that entry is a symbolic link, which only a
    // walk from the drive's root may follow, or cannot be looked at.
    [[nodiscard]] bool resolvePart(const std::string& part, std::string& found) const;

    // The last part opened with `flags` (O_NOFOLLOW is added: a link put
    // there since the walk is refused). -1 with errno on failure.
    [[nodiscard]] int openEntry(int flags, mode_t mode = 0) const;

private:
    int m_dir = -1;
    std::string m_name;
};

} // namespace CDT::FIL
