/*
 * Holds the names by which transfer elements are shown, sorted and found, and works out whether a
 * device has a system RAM image. That constructor sets the availability and size which the system
 * RAM transfer later relies on.
 */
#include "Cdt/CDT_TransferElement.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"

#include <cstdio>
#include <string>

namespace CDT {

namespace {

using FIL::KIND_SYSTEM;

// Cuts a long name to NAME_LENGTH - 1 characters and fills the rest with zeros, so the result is
// terminated; null gives an empty name.
void copyName(char16_t (&to)[TransferBaseElementC::NAME_LENGTH], const char16_t* from)
{
    unsigned i = 0;
    for (; from != nullptr && i + 1 < TransferBaseElementC::NAME_LENGTH && from[i] != u'\0'; ++i) {
        to[i] = from[i];
    }
    for (; i < TransferBaseElementC::NAME_LENGTH; ++i) {
        to[i] = u'\0';
    }
}

} // namespace

bool TransferBaseElementC::operator<(const TransferBaseElementC& other) const
{
    return BSS_UTI_wcscmp(m_name, other.m_name) < 0;
}

void TransferBaseElementC::setName(const char16_t* name)
{
    copyName(m_name, name);
}

void TransferBaseElementC::setSecondName(const char16_t* name)
{
    copyName(m_secondName, name);
}

void TransferFileElementC::setFileName(const char* name)
{
    std::snprintf(m_fileName, sizeof m_fileName, "%s", name != nullptr ? name : "");
}

TransferSystemRamElementC::TransferSystemRamElementC(DeviceType device)
{
    setDevice(device);
    setFileName("System.ram");
    if (device == DEVICE_RAM_DISK) {
        bIsAvailable = true;
        setSize(RAM_DISK_SIZE);
        return;
    }
    // Other devices stay unavailable without a look at their files.
    if (device != DEVICE_INTERNAL_MEMORY && device != DEVICE_CF_CARD) {
        return;
    }
    char path[FIL::PathMapC::PATH_CAPACITY];
    if (!FIL::PathMapC::getPath(device, KIND_SYSTEM, path)) {
        return;
    }
    unsigned long size = 0;
    // Zero means the size was obtained, which also proves that the image exists.
    if (BSS::HAL::PathMapC::sys_GetFileSize((std::string(path) + getFileName()).c_str(), &size) == 0) {
        bIsAvailable = true;
        setSize(static_cast<uint32_t>(size));
    }
}

} // namespace CDT
