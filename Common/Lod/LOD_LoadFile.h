#pragma once
// A file of a load on a simulated drive, opened once through the drive (no
// link on the way leads off it) and used through its descriptor by every
// step of the load: whatever is put under its name later is neither read
// nor written by the load.
#include "Cdt/Cdt_Fil/CDT_FIL_ConfinedDir.h"

#include <ext/stdio_filebuf.h>

#include <ios>
#include <istream>
#include <string>

namespace LOD {

class LoadFileC {
public:
    LoadFileC() = default;
    ~LoadFileC();
    LoadFileC(LoadFileC&& other) noexcept;
    LoadFileC& operator=(LoadFileC&& other) noexcept;
    LoadFileC(const LoadFileC&) = delete;
    LoadFileC& operator=(const LoadFileC&) = delete;

    // The regular file at `path` (a host path on a drive), for reading; a
    // link in its place is followed while it stays on the drive. The
    // descriptor blocks as any file's does. False when the system refuses a
    // step, errno telling why.
    [[nodiscard]] bool openToRead(const char* path);
    // The file at `path` made empty or new, for writing and reading; a
    // link in its place is refused, never written through. False as above.
    [[nodiscard]] bool create(const char* path);
    void close();
    // Takes the file's name away (the entry of the directory it was opened
    // in); the open file stays usable.
    [[nodiscard]] bool remove();

    bool isOpen() const { return m_fd >= 0; }
    // -1 when not open.
    int descriptor() const { return m_fd; }
    // As the caller named it.
    const std::string& path() const { return m_path; }

private:
    [[nodiscard]] bool open(const char* path, int flags, CDT::FIL::ConfinedDirC::LastT last);

    CDT::FIL::ConfinedDirC m_dir;
    int m_fd = -1;
    std::string m_path;
};

// A stream over a duplicate of an open descriptor (the owner keeps its
// own, which shares the file offset: a reader seeks before it reads);
// failed from the start when the descriptor cannot be duplicated.
// Reads and writes go to the open file, never to a name.
class DescriptorStreamC : public std::iostream {
public:
    DescriptorStreamC(int fd, std::ios::openmode mode);

private:
    __gnu_cxx::stdio_filebuf<char> m_buffer;
};

} // namespace LOD
