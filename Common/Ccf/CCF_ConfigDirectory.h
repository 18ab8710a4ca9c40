#pragma once
// Directories and free names of configuration files. The directories are
// the path map's file kinds: 100 "Config", 151 "System", 152 "Config/Temp",
// 153 "System/Temp", 154 "Config/Default".
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"

namespace CCF {

enum ConfigDirKindT : unsigned char {
    DIR_CONFIG = 100,
    DIR_SYSTEM = 151,
    DIR_CONFIG_TEMP = 152,
    DIR_SYSTEM_TEMP = 153,
    DIR_CONFIG_DEFAULT = 154,
};

constexpr unsigned char DEVICE_RAM_DISK = 2;
constexpr unsigned CONFIG_PATH_SIZE = CDT::FIL::PathMapC::PATH_CAPACITY;

[[nodiscard]] inline bool getConfigDirectory(unsigned char device, unsigned char kind, char* path)
{
    return CDT::FIL::PathMapC::getPath(device, kind, path);
}

// The first of the names 00000000 to 00065534 ("%08u") that with `extension`
// names no readable file in `directory`; false when all are taken.
[[nodiscard]] bool findFreeConfigSetName(const char* directory, const char* extension, char* name);

} // namespace CCF
