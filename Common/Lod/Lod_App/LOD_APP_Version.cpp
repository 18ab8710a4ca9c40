/*
 * Keeps the major and minor numbers of a version below 100 by ignoring values out of range, and
 * compares and prints them.
 */
#include "Lod/Lod_App/LOD_APP_Version.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"

#include <cstdio>

namespace LOD::APP {

namespace {
constexpr unsigned long LIMIT = 100;
}

VersionC::VersionC(unsigned long major, unsigned long minor)
{
    // A rejected number stays 0 from the member's initializer.
    setMajorCode(major);
    setMinorCode(minor);
}

void VersionC::setMajorCode(unsigned long major)
{
    if (major < LIMIT) {
        // Replaces the top byte alone: 3 with minor 7 gives 0x03070000.
        m_packed = static_cast<uint32_t>((m_packed & 0x00FFFFFFu) | (major << 24));
    }
}

void VersionC::setMinorCode(unsigned long minor)
{
    if (minor < LIMIT) {
        m_packed = static_cast<uint32_t>((m_packed & 0xFF00FFFFu) | (minor << 16));
    }
}

void VersionC::setPacked(unsigned long packed)
{
    const unsigned long major = (packed >> 24) & 0xFF;
    const unsigned long minor = (packed >> 16) & 0xFF;
    if (major < LIMIT && minor < LIMIT) {
        // The low 16 bits are stored too and count in operator==.
        m_packed = static_cast<uint32_t>(packed);
    }
}

bool VersionC::isCompliantWith(const VersionC& required) const
{
    // 2.05 complies with 2.03, but 3.00 does not.
    return getMajorCode() == required.getMajorCode() && getMinorCode() >= required.getMinorCode();
}

void VersionC::toString(char* buf, unsigned long size) const
{
    if (!buf) {
        SYS_panicDbg("Wrong parameter", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return;
    }
    // The longest text, such as "v12.05", needs six characters and the terminator.
    if (size >= 7) {
        std::snprintf(buf, size, "v%ld.%02ld", static_cast<long>(getMajorCode()), static_cast<long>(getMinorCode()));
    } else if (size > 0) {
        buf[0] = '\0';
    }
}

} // namespace LOD::APP
