/*
 * Opens a load file in two steps, first its directory through the confined directory object and
 * then the entry within it, and keeps both open. Later steps use the descriptor, while remove
 * needs the directory. DescriptorStreamC adds stream access over a duplicate, so its end leaves
 * the owner's descriptor open.
 */
#include "Lod/LOD_LoadFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace LOD {

LoadFileC::~LoadFileC()
{
    close();
}

// The source is left with -1, so its destructor does not close the descriptor taken over.
LoadFileC::LoadFileC(LoadFileC&& other) noexcept
    : m_dir(std::move(other.m_dir)), m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path))
{
}

LoadFileC& LoadFileC::operator=(LoadFileC&& other) noexcept
{
    if (this != &other) {
        close();
        m_dir = std::move(other.m_dir);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

namespace {
// Only a plain file can be loaded; anything else fails as an invalid argument.
bool isPlainFile(const struct stat& st)
{
    if (S_ISREG(st.st_mode)) {
        return true;
    }
    // fstat succeeded, so errno has to be set by hand for the caller.
    errno = EINVAL;
    return false;
}
}  // namespace

bool LoadFileC::open(const char* path, int flags, CDT::FIL::ConfinedDirC::LastT last)
{
    // A failed open thus leaves the object closed, not on its former file. `path` must not point
    // into m_path, which is cleared here.
    close();
    if (path == nullptr || !m_dir.open(path, last)) {
        return false;
    }
    // Not blocking: a reader waits on nothing but a plain file.
    const int fd = m_dir.openEntry(flags | O_NONBLOCK, 0666);
    struct stat st {};
    int status = -1;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !isPlainFile(st) || (status = ::fcntl(fd, F_GETFL)) < 0 ||
        ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        // The clean-up calls may change errno, so the cause is saved and put back.
        const int error = errno;
        if (fd >= 0) {
            ::close(fd);
        }
        m_dir.close();
        errno = error;
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

bool LoadFileC::openToRead(const char* path)
{
    return open(path, O_RDONLY, CDT::FIL::ConfinedDirC::LastT::FOLLOW);
}

bool LoadFileC::create(const char* path)
{
    return open(path, O_RDWR | O_CREAT | O_TRUNC, CDT::FIL::ConfinedDirC::LastT::KEEP);
}

void LoadFileC::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_dir.close();
    m_path.clear();
}

bool LoadFileC::remove()
{
    if (!m_dir.isOpen()) {
        errno = EBADF;
        return false;
    }
    // Works relative to the directory held open, so renaming that directory does not misdirect it.
    return ::unlinkat(m_dir.directory(), m_dir.name().c_str(), 0) == 0;
}

DescriptorStreamC::DescriptorStreamC(int fd, std::ios::openmode mode)
    : std::iostream(nullptr), m_buffer(fd >= 0 ? ::dup(fd) : -1, mode | std::ios::binary)
{
    // The base is built before m_buffer exists and so starts with a null buffer in a bad state;
    // rdbuf installs the real one and clears the state, which is why the failure is set
    // afterwards.
    rdbuf(&m_buffer);
    if (!m_buffer.is_open()) {
        setstate(std::ios::failbit);
    }
}

} // namespace LOD
