#include "Bss/Bss_Hal/BSS_HAL_Win32NvRam.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"

#include <cstdio>
#include <cstring>
#include <new>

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
    unsigned long read = 0;
    if (FILE* f = std::fopen(name, "r+b")) {
        read = static_cast<unsigned long>(std::fread(m_image.get(), 1, size, f));
        std::fclose(f);
    }
    if (read < size) {
        std::memset(m_image.get(), 0, size);
        writeImage();
    }
}

bool Win32NvRamC::writeImage()
{
    if (!m_image) {
        return false;
    }
    char name[FILE_NAME_SIZE];
    getFileName(name);
    FILE* f = std::fopen(name, "wb");
    if (f == nullptr) {
        return false; // no file: the image lives in memory only
    }
    const unsigned long ulWrite = static_cast<unsigned long>(std::fwrite(m_image.get(), 1, m_ulAllocatedMemsize, f));
    const bool closed = std::fclose(f) == 0;
    if (ulWrite != m_ulAllocatedMemsize || !closed) {
        SYS_PANIC("ulWrite == m_ulAllocatedMemsize", ulWrite, m_ulAllocatedMemsize);
        return false;
    }
    return true;
}

void Win32NvRamC::cleanup()
{
    writeImage();
    m_image.reset();
    m_ulAllocatedMemsize = 0;
}

} // namespace BSS::HAL
