#pragma once
// The one place that knows where the simulated drives lie on the host: the
// host sets a root directory and a CF-card directory before the firmware
// starts; every other part asks here for a drive's directory and appends
// its own sub-directories and file names. Also the file-system helpers the
// firmware uses instead of calling the operating system itself.
//
// Host paths use '/' as separator; every directory handed out ends with one.
// The root and CF-card directory are given with a trailing '/'.
// Without a root the drives lie below DEFAULT_ROOT ("$HOME/Brightfield/Sim/",
// "/tmp/Brightfield/Sim/" without a home directory).
// Free space and size figures are those of the file system holding the root.
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace BSS::HAL {

struct FILEINFO;
struct DT_DATIME;

class PathMapC {
public:
    static constexpr unsigned PATH_SIZE = 264;     // 263 characters and the terminator
    static constexpr unsigned MAX_ROOT_LENGTH = 249;
    static constexpr unsigned PARSE_LIMIT = 775;   // paths of parseFilePath
    // Search handle value of a search that found nothing.
    static inline void* const INVALID_HANDLE = reinterpret_cast<void*>(~uintptr_t{0});

    // An array a path part is written into, with its size in characters
    // (the terminator included).
    struct PartT {
        template <std::size_t N>
        PartT(char (&array)[N]) : text(array), size(N)
        {
        }
        PartT(char* text, std::size_t size) : text(text), size(size) {}
        char* text;
        std::size_t size;
    };

    PathMapC() = delete;

    static void setRootPath(const char* path);
    static void setCFCardPath(const char* path);
    static const char* getCFCardPath();
    static const char* getStartupPath();
    static const char* getCFCardSystemPath();
    static const char* getInternalMemoryPath();
    static const char* getInternalMemorySystemPath();
    static const char* getRamDiskPath();
    static const char* getDRamDiskPath();
    static const char* getTrueFFsPath();
    static const char* getTrueFFsSystemPath();
    static const char* getSystemUserConfigPath();
    static const char* getTsfsPath();
    static void initPaths() {}

    static unsigned long getCFCardSpace();
    static unsigned long getInternalMemorySpace();
    static unsigned long getRamDiskSpace();
    static unsigned long getTrueFFsSpace();
    static unsigned long getCFCardFreeSpace();
    static unsigned long getInternalMemoryFreeSpace();
    static unsigned long getRamDiskFreeSpace();
    static unsigned long getTrueFFsFreeSpace();

    [[nodiscard]] static long makeDir(const char* path);
    static void makeDirStructure(const char* path);
    [[nodiscard]] static long removeFile(const char* path);
    [[nodiscard]] static long removeDir(const char* path);
    [[nodiscard]] static long copyFile(const char* source, const char* destination, bool overwrite);
    // The same copy between the entries `source` and `target` of the
    // directories the descriptors are open on; a symbolic link under either
    // name is refused, never followed.
    [[nodiscard]] static long copyFileIn(int sourceDirectory, const char* source, int targetDirectory, const char* target,
                           bool overwrite);
    // With `overwrite` an existing file `to` is replaced in one step (never
    // deleted first); without it an existing `to` makes the rename fail.
    [[nodiscard]] static long renameFile(const char* from, const char* to, bool overwrite);
    [[nodiscard]] static long setFileWriteable(const char* path);
    [[nodiscard]] static long setFileReadOnly(const char* path);
    [[nodiscard]] static long findFirstFile(const char* pattern, void*& handle, FILEINFO* info);
    // The same search in the directory `directory` is open on (O_PATH will
    // do), names matched against `mask`; the entries are looked at through
    // that descriptor, and a symbolic link among them is reported as itself,
    // never followed.
    [[nodiscard]] static long findFirstFileIn(int directory, const char* mask, void*& handle, FILEINFO* info);
    [[nodiscard]] static long findNextFile(void*& handle, FILEINFO* info);
    // Refuses (RC_NOTOK) only a handle that is no open search; closing one
    // cannot fail, so its result need not be looked at.
    static long findClose(void*& handle);
    [[nodiscard]] static long sys_GetFileSize(const char* path, unsigned long* size);
    [[nodiscard]] static long sys_SetFileSize(FILE* stream, unsigned long size);
    [[nodiscard]] static long getFileModificationTime(const char* path, BSS::TIM::YmdhmsC& time);
    [[nodiscard]] static long getFileCreationTime(const char* path, BSS::TIM::YmdhmsC& time);
    static double getActualFileTime();
    static void DT_DTtoMJD(DT_DATIME dt, double* mjd);
    // A part that does not fit its array makes the split fail (RC_NOTOK,
    // every part empty): a path is never cut short.
    [[nodiscard]] static long parseFilePath(char* path, const char* defaultName, const char* defaultExt, PartT dir,
                                            PartT name, PartT ext);
    static long parseDriveName(const char* path, char* drive);
    // RC_NOTOK, and `out` empty, when the relative name does not fit `out`.
    [[nodiscard]] static long generateRelativFileName(const char* file, const char* baseDir, PartT out);
    static signed char _strincmp(const char* a, const char* b, unsigned short n);

    static char szRootPath[PATH_SIZE];
    static char szCFCardPath[PATH_SIZE];
    static char szCfCardRootPath[PATH_SIZE]; // the card below the root, when no card directory is given
    static char szTffsPath[PATH_SIZE];
    static char szNvRamPath[PATH_SIZE];
    static char szVRamPath[PATH_SIZE];
    static char szAta1aPath[PATH_SIZE];
    static char szCfCardSysPath[PATH_SIZE];
    static char szIntMemSysPath[PATH_SIZE];
    static char szTffsSysPath[PATH_SIZE];
    static char szSysUsrConfigPath[PATH_SIZE];

private:
    // Takes `directory` (closed with the search).
    [[nodiscard]] static long startSearch(int directory, int statFlags, const char* mask, void*& handle, FILEINFO* info);
    static unsigned long getSpace(const char* dir);
    static unsigned long getFreeSpace(const char* dir);
    // The derived path when a root is set; else the default one, created.
    static const char* drivePath(const char* derived, const char* subPath);
    static const char* spaceDir();
};

// Filled by the file searches.
struct FILEINFO {
    static constexpr uint32_t ATTR_READONLY = 0x01;
    static constexpr uint32_t ATTR_DIRECTORY = 0x10;
    static constexpr uint32_t ATTR_ARCHIVE = 0x20;

    char name[260];
    uint32_t attributes;
    uint32_t size;
    BSS::TIM::YmdhmsC modificationTime; // UTC
    BSS::TIM::YmdhmsC creationTime;     // UTC
};

struct DT_DATIME {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
    int32_t hundredths;
    int32_t dayOfWeek; // 1 Sunday ... 7 Saturday
};

} // namespace BSS::HAL
