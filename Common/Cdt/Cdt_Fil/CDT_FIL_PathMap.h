#pragma once
// Directory layout of the memory devices: for each file kind the directory
// its files lie in, the wildcard that lists them and their extension; and
// the default directories and files of a device. Directories are given
// below the drive root with '/' separators and a trailing '/'.
#include <string>

namespace CDT::FIL {

// The file kinds callers name. Kinds 54 and 61 are older numbers of the
// raw data and ring buffer kinds (104 and 111) and lead to the same places.
inline constexpr unsigned char KIND_RAW_DATA_ALIAS = 54;
inline constexpr unsigned char KIND_RING_BUFFER_ALIAS = 61;
inline constexpr unsigned char KIND_CONFIGURATION_SET = 100;
inline constexpr unsigned char KIND_ANTENNA_LIST = 101;
inline constexpr unsigned char KIND_GEOID_MODEL = 102;
inline constexpr unsigned char KIND_JOB_DATABASE = 103;
inline constexpr unsigned char KIND_RAW_DATA = 104;
inline constexpr unsigned char KIND_JOB = 105;
inline constexpr unsigned char KIND_TRANSFORMATION_SET = 106;
inline constexpr unsigned char KIND_CODE_LIST = 107;
inline constexpr unsigned char KIND_RING_BUFFER = 111;
inline constexpr unsigned char KIND_COUNTRY_GRID = 113;
inline constexpr unsigned char KIND_STATION_LIST = 115;
inline constexpr unsigned char KIND_SYSTEM = 118;
inline constexpr unsigned char KIND_APPLICATION = 119;
inline constexpr unsigned char KIND_FORMAT = 123;
inline constexpr unsigned char KIND_ID_TEMPLATES = 150;
inline constexpr unsigned char KIND_TEMP_COORDINATE_SYSTEM = 155;
inline constexpr unsigned char KIND_ALMANAC = 156;
inline constexpr unsigned char KIND_LOG_FILE = 157;

class PathMapC {
public:
    static constexpr unsigned PATH_CAPACITY = 776;

    PathMapC() = delete;

    // Drive root of `device` and the directory of `kind` into `path` (776
    // bytes). False for a device outside 0 to 3 and for the almanac on the
    // RAM disk (the drive root is left in `path`).
    [[nodiscard]] static bool getPath(unsigned char device, unsigned char kind, char* path);
    static void addFileExtensionWildcard(unsigned char kind, char* path);
    static const char* getFileExtension(unsigned char kind);
    static void createDefDir(unsigned char device);
    static void createDefFiles(unsigned char device);
    [[nodiscard]] static bool createTempCoordinateSystemDir(unsigned char device);
    [[nodiscard]] static bool removeTempCoordinateSystemDir(unsigned char device);

    // A host path built from a name that came from outside must stay on the
    // simulated drive it was put on: true only when it starts with a drive
    // directory of the path map and no part of the rest climbs out ("..")
    // or starts again at the top.
    static bool isConfinedToDrive(const char* path);
    // The drive directory of the path map that `path` starts with, or
    // nullptr for a path off the drives.
    static const char* driveOf(const char* path);

    // Characters a name from outside may have.
    static constexpr unsigned MAX_OUTSIDE_NAME_LENGTH = 255;

    // The one check of a file name that came from outside (a remote
    // request) and names a file in `directory` (a drive directory ending in
    // '/'): `directory` + the name into `path` when the name stays there.
    // '\' and '/' both separate parts ('/' in `path`); wildcards in the last
    // part are kept. False, and `path` untouched, for a name that is empty
    // or longer than MAX_OUTSIDE_NAME_LENGTH, starts at the top, names a
    // drive (':'), holds a control character, has a ".." part, leaves the
    // drive, or whose way passes a symbolic link - dangling or not - that
    // leads out of `directory`.
    [[nodiscard]] static bool confineName(const std::string& directory, const char* name, std::string& path);

    // `root` + `relative` (directories separated and ended by '/'), each
    // level that is not there under its exact name spelt as an existing one
    // that differs only in case: names on the drives match without regard
    // to case.
    static std::string matchCase(const std::string& root, const char* relative);
};

} // namespace CDT::FIL
