#include "Bss/Bss_Hal/BSS_HAL_Win32NvRam.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "os/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace BSS::HAL {

Win32NvRamC::~Win32NvRamC() = default;

void Win32NvRamC::init(unsigned long size)
{
    m_image.reset(new (std::nothrow) unsigned char[size]);
    m_ulAllocatedMemsize = m_image ? size : 0;
    if (!m_image) {
        return;
    }
    char name[FILE_NAME_SIZE];
    getFileName(name);
    const std::string path(name);
    // What a writer killed during a replacement of the image left behind.
    OS::sweepStaleReplacements(path.substr(0, path.find_last_of('/') + 1).c_str());
    unsigned long read = 0;
    if (FILE* f = std::fopen(name, "r+b")) {
        read = static_cast<unsigned long>(std::fread(m_image.get(), 1, size, f));
        std::fclose(f);
    }
    if (read < size) {
        std::memset(m_image.get(), 0, size);
        (void)writeImage(); // a failure has been reported; the image lives on in memory
    }
}

bool Win32NvRamC::writeImage()
{
    if (!m_image) {
        return false;
    }
    char name[FILE_NAME_SIZE];
    getFileName(name);
    // Replaced whole: a writer killed on the way leaves the image before,
    // never a short file, which the next start would take for no image and
    // begin again with zeros.
    const int error = OS::replaceFile(name, m_image.get(), m_ulAllocatedMemsize);
    if (error == ENOENT) {
        return false; // no directory for the file: the image lives in memory only
    }
    if (error != 0) {
        SYS_PANIC("NV-RAM image written:%lx, %lx", error, m_ulAllocatedMemsize);
        return false;
    }
    return true;
}

void Win32NvRamC::cleanup()
{
    (void)writeImage(); // a failure has been reported; there is no one left to tell
    m_image.reset();
    m_ulAllocatedMemsize = 0;
}

} // namespace BSS::HAL
