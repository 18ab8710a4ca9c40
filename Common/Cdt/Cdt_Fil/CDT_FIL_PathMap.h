#pragma once
// Directory layout of the memory devices: for each file kind the directory
// its files lie in, the wildcard that lists them and their extension; and
// the default directories and files of a device. Directories are given
// below the drive root with '/' separators and a trailing '/'.
#include <string>

namespace CDT::FIL {

class PathMapC {
public:
    static constexpr unsigned PATH_CAPACITY = 776;

    PathMapC() = delete;

    // Drive root of `device` and the directory of `kind` into `path` (776
    // bytes). False for a device outside 0 to 3 and for the almanac on the
    // RAM disk (the drive root is left in `path`).
    static bool getPath(unsigned char device, unsigned char kind, char* path);
    static void addFileExtensionWildcard(unsigned char kind, char* path);
    static const char* getFileExtension(unsigned char kind);
    static void createDefDir(unsigned char device);
    static void createDefFiles(unsigned char device);
    static bool createTempCoordinateSystemDir(unsigned char device);
    static bool removeTempCoordinateSystemDir(unsigned char device);

    // A host path built from a name that came from outside must stay on the
    // simulated drive it was put on: true only when it starts with a drive
    // directory of the path map and no part of the rest climbs out ("..")
    // or starts again at the top.
    static bool isConfinedToDrive(const char* path);

    // `root` + `relative` (directories separated and ended by '/'), each
    // level that is not there under its exact name spelt as an existing one
    // that differs only in case: names on the drives match without regard
    // to case.
    static std::string matchCase(const std::string& root, const char* relative);
};

} // namespace CDT::FIL
