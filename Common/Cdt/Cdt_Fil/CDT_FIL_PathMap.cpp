/*
 * Turns a device number and a file kind into a directory on one of the drives, and makes the
 * default directories and files there. driveRoot picks the drive, findKind the table row, and
 * matchCase respells each level as it exists on disk before getPath hands it out.
 * addFileExtensionWildcard appends to the buffer getPath filled, so it comes second. Names from
 * outside take another way: confineName accepts one only if the joined path also passes
 * isConfinedToDrive. The tables are constant, so results vary only with the drive paths and what
 * lies on the drives.
 */
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "os/ConfinedName.h"

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>

namespace CDT::FIL {

namespace {

using HalPathMap = BSS::HAL::PathMapC;

constexpr unsigned char DEVICE_RAM_DISK = 2;

struct KindT {
    unsigned char kind;
    const char* directory;
    const char* wildcard;
    const char* extension;
};

// Each kind has one row. Extensions have no dot, and an empty one means the table has no single
// extension to offer. Directories are written without a closing '/', which matchCase adds.
constexpr KindT KINDS[] = {
    {KIND_RAW_DATA_ALIAS, "Nexo", "*.m??", ""},
    {KIND_RING_BUFFER_ALIAS, "Data/Gps/RingBuf", "rb*.m??", ""},
    {KIND_CONFIGURATION_SET, "Config", "*.?fg", ""},
    {KIND_ANTENNA_LIST, "Gps", "*.ant", "ant"},
    {KIND_GEOID_MODEL, "Data/Gps/Geoid", "*.gem", "gem"},
    {KIND_JOB_DATABASE, "Nexo", "*.x??", ""},
    {KIND_RAW_DATA, "Nexo", "*.m??", ""},
    {KIND_JOB, "Nexo", "*.x06", "x06"},
    {KIND_TRANSFORMATION_SET, "Nexo", "*.dat", "dat"},
    {KIND_CODE_LIST, "Code", "*.x06", "x06"},
    {109, "Kvf", "*.kvf", "kvf"},
    {110, "Data", "*.asc", "asc"},
    {KIND_RING_BUFFER, "Data/Gps/RingBuf", "rb*.m??", ""},
    {KIND_COUNTRY_GRID, "Data/Gps/TESSEL", "*.tesl", "tesl"},
    {KIND_STATION_LIST, "Gps", "*.fil", "fil"},
    {KIND_SYSTEM, "System", "*.fw", "fw"},
    {KIND_APPLICATION, "System", "*.a??", "app"},
    {121, "System", "*.l??", "lan"},
    {122, "System", "*.*", ""},
    {KIND_FORMAT, "Convert", "*.frt", "frt"},
    {KIND_ID_TEMPLATES, "System", "*.idg", "idg"},
    {151, "System", "*.*", ""},
    {152, "Config/Temp", "*.*", ""},
    {153, "System/Temp", "*.*", ""},
    {154, "Config/Default", "*.*", ""},
    {KIND_TEMP_COORDINATE_SYSTEM, "Nexo/Temp", "*.dat", "dat"},
    {KIND_ALMANAC, "Data/Gps", "*.sys", "sys"},
    {KIND_LOG_FILE, "Data", "*.*", ""},
    {158, "System", "*.*", ""},
};

// Parents stand before their children, because matchCase can only respell a child inside a parent
// that is already there.
const char* const DEFAULT_DIRS_MEMORY[] = {"Code", "Config", "Convert", "Data", "Data/Gps", "Data/Gps/RingBuf",
                                           "Data/Gps/Geoid", "Data/Gps/Tessel", "Nexo", "Gps", "Kvf", "System",
                                           "System/Gps"};
const char* const DEFAULT_DIRS_RAM_DISK[] = {"Code", "Config", "Config/Default", "Config/Temp", "Convert",
                                             "Data", "Data/Gps", "Data/Gps/Geoid", "Data/Gps/Tessel", "Nexo",
                                             "Gps", "System", "System/Temp"};
const char* const DEFAULT_DIRS_FLASH[] = {"Data", "System"};

const KindT* findKind(unsigned char kind)
{
    for (const KindT& k : KINDS) {
        if (k.kind == kind) {
            return &k;
        }
    }
    return nullptr;
}

const char* driveRoot(unsigned char device)
{
    switch (device) {
    case 0: return HalPathMap::getInternalMemoryPath();
    case 1: return HalPathMap::getCFCardPath();
    case 2: return HalPathMap::getRamDiskPath();
    case 3: return HalPathMap::getTrueFFsPath();
    default: return nullptr;
    }
}

bool exists(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

// Walks `relative` level by level, appending to `root`, which must therefore end in '/'. Nothing
// is created: a level found in no spelling is kept as given. For example, the table's
// "Data/Gps/TESSEL" comes out as "Data/Gps/Tessel/" once createDefDir has made that directory
// under the spelling in its own list.
std::string PathMapC::matchCase(const std::string& root, const char* relative)
{
    std::string resolved = root;
    const std::string rel(relative);
    size_t start = 0;
    while (start < rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string::npos) {
            end = rel.size();
        }
        std::string part = rel.substr(start, end - start);
        // The exact spelling wins; only when it is absent is the directory searched, and the first
        // entry readdir gives that matches without regard to case is taken.
        if (!exists(resolved + part)) {
            if (DIR* dir = ::opendir(resolved.c_str())) {
                while (const dirent* entry = ::readdir(dir)) {
                    if (::strcasecmp(entry->d_name, part.c_str()) == 0) {
                        part = entry->d_name;
                        break;
                    }
                }
                ::closedir(dir);
            }
        }
        resolved += part + "/";
        start = end + 1;
    }
    return resolved;
}

// Device 2 with kind 102, for example, gives the RAM disk root followed by "Data/Gps/Geoid/". An
// unknown device panics and leaves `path` unwritten.
bool PathMapC::getPath(unsigned char device, unsigned char kind, char* path)
{
    const char* root = driveRoot(device);
    if (root == nullptr) {
        SYS_PANIC("false", device, kind);
        return false;
    }
    // The root goes in first, so it stands alone for a kind that is not in the table, which still
    // returns true.
    std::snprintf(path, PATH_CAPACITY, "%s", root);
    if (kind == KIND_ALMANAC && device == DEVICE_RAM_DISK) {
        return false;
    }
    if (const KindT* k = findKind(kind)) {
        std::snprintf(path, PATH_CAPACITY, "%s", matchCase(root, k->directory).c_str());
    }
    return true;
}

// `path` must already hold a terminated directory ending in '/', as the wildcard is joined on
// directly: kind 102 adds "*.gem". A kind outside the table adds "*.*".
void PathMapC::addFileExtensionWildcard(unsigned char kind, char* path)
{
    const KindT* k = findKind(kind);
    const size_t used = std::strlen(path);
    if (used < PATH_CAPACITY) {
        std::snprintf(path + used, PATH_CAPACITY - used, "%s", k ? k->wildcard : "*.*");
    }
}

const char* PathMapC::getFileExtension(unsigned char kind)
{
    const KindT* k = findKind(kind);
    return k ? k->extension : "";
}

void PathMapC::createDefDir(unsigned char device)
{
    const char* root = driveRoot(device);
    if (root == nullptr) {
        return;
    }
    auto create = [root](const auto& dirs) {
        for (const char* dir : dirs) {
            // An existing directory, in any spelling, is the usual case;
            // a directory that cannot be made fails its first use.
            std::string path = matchCase(root, dir);
            // matchCase ends its result with '/', which is dropped here so that makeDir gets the
            // bare directory name.
            path.pop_back();
            (void)HalPathMap::makeDir(path.c_str());
        }
    };
    switch (device) {
    case 0:
    case 1: create(DEFAULT_DIRS_MEMORY); break;
    case 2: create(DEFAULT_DIRS_RAM_DISK); break;
    default: create(DEFAULT_DIRS_FLASH); break;
    }
}

void PathMapC::createDefFiles(unsigned char device)
{
    if (device > 1) {
        return;
    }
    char path[PATH_CAPACITY];
    if (!getPath(device, KIND_LOG_FILE, path)) {
        return;
    }
    const std::string file = std::string(path) + "logfile.txt";
    // Append mode creates the file when it is missing and leaves existing contents alone. The
    // directory is not made here, so on a fresh device createDefDir has to come first.
    if (std::FILE* f = std::fopen(file.c_str(), "a+")) {
        std::fclose(f);
    }
}

namespace {

// The directory of the temporary coordinate system, without its trailing '/'.
bool tempCoordinateSystemDir(unsigned char device, char* path)
{
    if (!PathMapC::getPath(device, KIND_TEMP_COORDINATE_SYSTEM, path)) {
        return false;
    }
    const size_t length = std::strlen(path);
    if (length > 0 && path[length - 1] == '/') {
        path[length - 1] = '\0';
    }
    return true;
}

} // namespace

const char* PathMapC::driveOf(const char* path)
{
    if (path == nullptr) {
        return nullptr;
    }
    // Wider than driveRoot: getDRamDiskPath and getCFCardSystemPath have no device number there,
    // yet paths on them count as being on a drive.
    const char* const drives[] = {HalPathMap::getInternalMemoryPath(), HalPathMap::getCFCardPath(),
                                  HalPathMap::getRamDiskPath(),        HalPathMap::getDRamDiskPath(),
                                  HalPathMap::getTrueFFsPath(),        HalPathMap::getCFCardSystemPath()};
    for (const char* drive : drives) {
        const size_t length = std::strlen(drive);
        // An empty drive path would match everything, as strncmp over zero characters returns 0.
        if (length != 0 && std::strncmp(path, drive, length) == 0) {
            return drive;
        }
    }
    return nullptr;
}

bool PathMapC::isConfinedToDrive(const char* path)
{
    const char* drive = driveOf(path);
    if (drive == nullptr) {
        return false;
    }
    const std::string rest(path + std::strlen(drive));
    return (rest.empty() || (rest[0] != '/' && rest[0] != '\\')) && !OS::climbsUp(rest);
}

bool PathMapC::confineName(const std::string& directory, const char* name, std::string& path)
{
    std::string confined;
    // OS::confineName answers nullptr for an accepted name. The result is built in a local string,
    // so `path` changes only once both checks have passed.
    if (OS::confineName(directory, name, MAX_OUTSIDE_NAME_LENGTH, confined) != nullptr
        || !isConfinedToDrive(confined.c_str())) {
        return false;
    }
    path = confined;
    return true;
}

bool PathMapC::createTempCoordinateSystemDir(unsigned char device)
{
    char path[PATH_CAPACITY];
    if (!tempCoordinateSystemDir(device, path)) {
        return false;
    }
    // A directory there already will do; a file in its place will not.
    struct stat st{};
    return HalPathMap::makeDir(path) == CPI::RC_OK || (::stat(path, &st) == 0 && S_ISDIR(st.st_mode));
}

bool PathMapC::removeTempCoordinateSystemDir(unsigned char device)
{
    char path[PATH_CAPACITY];
    return tempCoordinateSystemDir(device, path) && HalPathMap::removeDir(path) == CPI::RC_OK;
}

} // namespace CDT::FIL
