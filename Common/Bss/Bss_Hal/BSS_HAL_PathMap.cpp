#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"

#include "Cpi/CPI_ResultCodes.h"
#include "os/FixedText.h"
#include "os/ReplaceFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace BSS::HAL {

char PathMapC::szRootPath[PATH_SIZE] = {};
char PathMapC::szCFCardPath[PATH_SIZE] = {};
char PathMapC::szCfCardRootPath[PATH_SIZE] = {};
char PathMapC::szTffsPath[PATH_SIZE] = {};
char PathMapC::szNvRamPath[PATH_SIZE] = {};
char PathMapC::szVRamPath[PATH_SIZE] = {};
char PathMapC::szAta1aPath[PATH_SIZE] = {};
char PathMapC::szCfCardSysPath[PATH_SIZE] = {};
char PathMapC::szIntMemSysPath[PATH_SIZE] = {};
char PathMapC::szTffsSysPath[PATH_SIZE] = {};
char PathMapC::szSysUsrConfigPath[PATH_SIZE] = {};

namespace {

using CPI::RC_IVPARAM;
using CPI::RC_NOTOK;
using CPI::RC_OK;

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

const std::string& defaultRoot()
{
    static const std::string root = [] {
        const char* home = std::getenv("HOME");
        return std::string(home && home[0] ? home : "/tmp") + "/Brightfield/Sim/";
    }();
    return root;
}

// Default paths handed out without a root; each is built once.
struct DefaultPathT {
    const char* subPath;
    char text[PathMapC::PATH_SIZE];
};

void buildDerived(char* out, const char* sub)
{
    OS::copyText(out, PathMapC::PATH_SIZE, (std::string(PathMapC::szRootPath) + sub).c_str());
    // Without a root the default drives serve (drivePath); a relative copy
    // of them must not appear in the working directory.
    if (PathMapC::szRootPath[0] == '\0') {
        return;
    }
    // Each level is created in turn; an existing directory is no error.
    PathMapC::makeDirStructure(out);
}

struct SearchT {
    explicit SearchT(int directory, int flags) : dir(directory), statFlags(flags) {}
    ~SearchT() { ::close(dir); }
    SearchT(const SearchT&) = delete;
    SearchT& operator=(const SearchT&) = delete;

    int dir; // the directory searched, its entries looked at through it
    int statFlags;
    std::vector<std::string> names;
    size_t next = 0;
};

std::mutex& searchMutex()
{
    static std::mutex m;
    return m;
}

std::set<void*>& searches()
{
    static std::set<void*> s;
    return s;
}

bool isSearchOpen(void* handle, bool remove)
{
    std::lock_guard lock(searchMutex());
    auto it = searches().find(handle);
    if (it == searches().end()) {
        return false;
    }
    if (remove) {
        searches().erase(it);
    }
    return true;
}

void fillCalendar(BSS::TIM::YmdhmsC& t, const std::tm& tm, long nanoseconds)
{
    t.year = static_cast<uint16_t>(tm.tm_year + 1900);
    t.month = static_cast<uint8_t>(tm.tm_mon + 1);
    t.day = static_cast<uint8_t>(tm.tm_mday);
    t.hour = static_cast<uint8_t>(tm.tm_hour);
    t.minute = static_cast<uint8_t>(tm.tm_min);
    t.second = static_cast<uint8_t>(tm.tm_sec);
    t.hundredths = static_cast<uint8_t>(nanoseconds / 10000000);
    t.dayOfWeek = static_cast<uint8_t>(tm.tm_wday + 1);
}

void fillUtc(BSS::TIM::YmdhmsC& t, const struct timespec& ts)
{
    std::tm tm{};
    gmtime_r(&ts.tv_sec, &tm);
    fillCalendar(t, tm, ts.tv_nsec);
}

// The status of `name` in `directory` (AT_FDCWD: `name` is a path), its
// birth time with it where the file system keeps one.
bool statusOf(int directory, const char* name, int flags, struct statx& sx)
{
    return statx(directory, name, flags, STATX_BASIC_STATS | STATX_BTIME, &sx) == 0;
}

struct timespec modifiedAt(const struct statx& sx)
{
    return {static_cast<time_t>(sx.stx_mtime.tv_sec), static_cast<long>(sx.stx_mtime.tv_nsec)};
}

// Without a birth time the file system's status-change time stands in.
struct timespec createdAt(const struct statx& sx)
{
    const struct statx_timestamp& t = (sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime : sx.stx_ctime;
    return {static_cast<time_t>(t.tv_sec), static_cast<long>(t.tv_nsec)};
}

bool fillInfo(const SearchT& search, const std::string& name, FILEINFO* info)
{
    if (info == nullptr) {
        return true;
    }
    struct statx sx{};
    if (!statusOf(search.dir, name.c_str(), search.statFlags, sx)) {
        return false;
    }
    OS::copyText(info->name, name.c_str());
    info->attributes = S_ISDIR(sx.stx_mode) ? FILEINFO::ATTR_DIRECTORY : FILEINFO::ATTR_ARCHIVE;
    if ((sx.stx_mode & S_IWUSR) == 0) {
        info->attributes |= FILEINFO::ATTR_READONLY;
    }
    info->size = static_cast<uint32_t>(sx.stx_size);
    fillUtc(info->modificationTime, modifiedAt(sx));
    fillUtc(info->creationTime, createdAt(sx));
    return true;
}

long localFileTime(const char* path, BSS::TIM::YmdhmsC& t, bool creation)
{
    struct statx sx{};
    if (path == nullptr || !statusOf(AT_FDCWD, path, 0, sx)) {
        return RC_NOTOK;
    }
    const struct timespec ts = creation ? createdAt(sx) : modifiedAt(sx);
    std::tm tm{};
    localtime_r(&ts.tv_sec, &tm);
    t.setTimeBase(BSS::TIM::TB_LOCAL);
    fillCalendar(t, tm, ts.tv_nsec);
    return RC_OK;
}

// Reads `in` to its end and hands every block to `put`, which answers
// whether it took it; false when a read or a put failed.
template <class Put>
bool copyContent(int in, Put put)
{
    unsigned char block[4096];
    for (;;) {
        const ssize_t n = ::read(in, block, sizeof block);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return n == 0;
        }
        if (!put(block, static_cast<size_t>(n))) {
            return false;
        }
    }
}

// Writes the copy to a new file beside `target` and, once it is whole and
// flushed, gives it the target's name as an upload does: renamed over an
// existing target when `overwrite`, else only while no entry has the name
// (RC_IVPARAM when one has). Whatever happens to the copier, the target
// holds its old content or the whole new one, and a new target is there
// whole or not at all. A target reached by path through a link is replaced
// where the link leads.
long writeCopy(int in, int targetDir, const char* target, int noFollow, bool overwrite)
{
    OS::FileReplacementC copy;
    int rc = 0;
    if (targetDir != AT_FDCWD) {
        rc = copy.begin(targetDir, target);
    } else if (noFollow == 0) {
        const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(target, nullptr), &std::free);
        rc = copy.begin(resolved != nullptr ? resolved.get() : target);
    } else {
        rc = copy.begin(target);
    }
    if (rc == 0 && !copyContent(in, [&](const unsigned char* data, size_t size) {
            return copy.write(data, size) == 0;
        })) {
        rc = EIO;
    }
    if (rc == 0) {
        rc = overwrite ? copy.commit() : copy.commitAsNew();
    }
    return rc == 0 ? RC_OK : rc == EEXIST && !overwrite ? RC_IVPARAM : RC_NOTOK;
}

// Copies the plain file `source` of `sourceDir` to `target` of `targetDir`
// (AT_FDCWD: paths); `noFollow` is O_NOFOLLOW or 0. An existing target is
// RC_IVPARAM unless it is to be overwritten; it must then be a plain file
// other than the source (the source itself, named otherwise or through a
// link, would be lost), and is replaced whole.
long copyBetween(int sourceDir, const char* source, int targetDir, const char* target, bool overwrite, int noFollow)
{
    struct stat existing{};
    const bool exists = ::fstatat(targetDir, target, &existing, noFollow != 0 ? AT_SYMLINK_NOFOLLOW : 0) == 0;
    if (exists && !overwrite) {
        return RC_IVPARAM;
    }
    const int in = ::openat(sourceDir, source, O_RDONLY | O_NONBLOCK | O_CLOEXEC | noFollow);
    if (in < 0) {
        return RC_NOTOK;
    }
    struct stat st{};
    long rc = RC_NOTOK;
    if (::fstat(in, &st) == 0 && S_ISREG(st.st_mode)) {
        if (!exists ||
            (S_ISREG(existing.st_mode) && (existing.st_dev != st.st_dev || existing.st_ino != st.st_ino))) {
            rc = writeCopy(in, targetDir, target, noFollow, overwrite);
        }
    }
    ::close(in);
    return rc;
}

// Copies `text` whole into `part`; false, and nothing copied, when it does
// not fit with its terminator.
bool putPart(const PathMapC::PartT& part, std::string_view text)
{
    if (text.size() >= part.size) {
        return false;
    }
    OS::copyText(part.text, part.size, text.data(), text.size());
    return true;
}

unsigned long clampToUlong32(unsigned long long value)
{
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFul : static_cast<unsigned long>(value);
}

} // namespace

void PathMapC::setRootPath(const char* path)
{
    OS::copyText(szRootPath, path);
    buildDerived(szTffsPath, "tffs0/");
    buildDerived(szNvRamPath, "nvram0/");
    buildDerived(szVRamPath, "ramdisk0/");
    buildDerived(szAta1aPath, "IntMem/");
    buildDerived(szCfCardRootPath, "ata0a/");
    buildDerived(szCfCardSysPath, "ata0a/system/");
    buildDerived(szIntMemSysPath, "IntMem/system/");
    buildDerived(szTffsSysPath, "tffs0/system/");
    buildDerived(szSysUsrConfigPath, "tffs0/config/");
}

void PathMapC::setCFCardPath(const char* path)
{
    OS::copyText(szCFCardPath, path);
}

const char* PathMapC::drivePath(const char* derived, const char* subPath)
{
    if (szRootPath[0] != '\0') {
        return derived;
    }
    // One default text per drive, built once; its directories are created
    // on every call, as the drive may have been removed in between. The
    // texts are handed out for the life of the process, also to whatever
    // runs at its exit: the table is never destroyed and so holds them to
    // the end.
    struct DefaultPathsT {
        std::mutex mutex;
        std::vector<std::unique_ptr<DefaultPathT>> entries;
    };
    static DefaultPathsT& defaults = *new DefaultPathsT;
    std::lock_guard lock(defaults.mutex);
    DefaultPathT* entry = nullptr;
    for (const std::unique_ptr<DefaultPathT>& d : defaults.entries) {
        if (std::strcmp(d->subPath, subPath) == 0) {
            entry = d.get();
        }
    }
    if (entry == nullptr) {
        entry = defaults.entries.emplace_back(new DefaultPathT{subPath, {}}).get();
        OS::copyText(entry->text, (defaultRoot() + subPath).c_str());
    }
    if (::mkdir(entry->text, 0777) != 0 && errno != EEXIST) {
        makeDirStructure(entry->text);
    }
    return entry->text;
}

const char* PathMapC::getCFCardPath()
{
    if (szCFCardPath[0] != '\0') {
        return szCFCardPath;
    }
    // Without a card directory of its own the card lies below the root as
    // every other drive does (never the empty text: that is the working
    // directory of whoever starts the program).
    return drivePath(szCfCardRootPath, "ata0a/");
}

const char* PathMapC::getStartupPath()
{
    return getCFCardPath();
}

// The CF card's system directory follows the root, never the CF-card path.
const char* PathMapC::getCFCardSystemPath() { return drivePath(szCfCardSysPath, "ata0a/system/"); }
const char* PathMapC::getInternalMemoryPath() { return drivePath(szAta1aPath, "IntMem/"); }
const char* PathMapC::getInternalMemorySystemPath() { return drivePath(szIntMemSysPath, "IntMem/system/"); }
const char* PathMapC::getRamDiskPath() { return drivePath(szNvRamPath, "nvram0/"); }
const char* PathMapC::getDRamDiskPath() { return drivePath(szVRamPath, "ramdisk0/"); }
const char* PathMapC::getTrueFFsPath() { return drivePath(szTffsPath, "tffs0/"); }
const char* PathMapC::getTrueFFsSystemPath() { return drivePath(szTffsSysPath, "tffs0/system/"); }
const char* PathMapC::getSystemUserConfigPath() { return drivePath(szSysUsrConfigPath, "tffs0/config/"); }

const char* PathMapC::getTsfsPath()
{
    static const std::string path = defaultRoot() + "tgtsvr/";
    return path.c_str();
}

const char* PathMapC::spaceDir()
{
    return szRootPath[0] != '\0' ? szRootPath : getRamDiskPath();
}

unsigned long PathMapC::getSpace(const char* dir)
{
    struct statvfs vfs{};
    if (dir == nullptr || ::statvfs(dir, &vfs) != 0) {
        return 0;
    }
    return clampToUlong32(static_cast<unsigned long long>(vfs.f_blocks) * vfs.f_frsize);
}

unsigned long PathMapC::getFreeSpace(const char* dir)
{
    struct statvfs vfs{};
    if (dir == nullptr || ::statvfs(dir, &vfs) != 0) {
        return 0;
    }
    return clampToUlong32(static_cast<unsigned long long>(vfs.f_bavail) * vfs.f_frsize);
}

unsigned long PathMapC::getCFCardSpace() { return getSpace(spaceDir()); }
unsigned long PathMapC::getInternalMemorySpace() { return getSpace(spaceDir()); }
unsigned long PathMapC::getRamDiskSpace() { return getSpace(spaceDir()); }
unsigned long PathMapC::getTrueFFsSpace() { return getSpace(spaceDir()); }
unsigned long PathMapC::getCFCardFreeSpace() { return getFreeSpace(spaceDir()); }
unsigned long PathMapC::getInternalMemoryFreeSpace() { return getFreeSpace(spaceDir()); }
unsigned long PathMapC::getRamDiskFreeSpace() { return getFreeSpace(spaceDir()); }
unsigned long PathMapC::getTrueFFsFreeSpace() { return getFreeSpace(spaceDir()); }

long PathMapC::makeDir(const char* path)
{
    return path && ::mkdir(path, 0777) == 0 ? RC_OK : RC_NOTOK;
}

void PathMapC::makeDirStructure(const char* path)
{
    if (path == nullptr) {
        return;
    }
    // Every separator past the leading one ends a level; a path ending with
    // a separator has all its levels created.
    std::string part;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        if (path[i] == '/' && i >= 1) {
            part.assign(path, i);
            ::mkdir(part.c_str(), 0777);
        }
    }
}

long PathMapC::removeFile(const char* path)
{
    return path && ::unlink(path) == 0 ? RC_OK : RC_NOTOK;
}

long PathMapC::removeDir(const char* path)
{
    return path && ::rmdir(path) == 0 ? RC_OK : RC_NOTOK;
}

long PathMapC::copyFile(const char* source, const char* destination, bool overwrite)
{
    if (source == nullptr || destination == nullptr) {
        return RC_NOTOK;
    }
    return copyBetween(AT_FDCWD, source, AT_FDCWD, destination, overwrite, 0);
}

long PathMapC::copyFileIn(int sourceDirectory, const char* source, int targetDirectory, const char* target,
                          bool overwrite)
{
    return copyBetween(sourceDirectory, source, targetDirectory, target, overwrite, O_NOFOLLOW);
}

long PathMapC::renameFile(const char* from, const char* to, bool overwrite)
{
    if (from == nullptr || to == nullptr) {
        return RC_NOTOK;
    }
    // Replacing is one step: whoever looks, or a death at any moment, finds
    // either the old target or the new one, never neither. Without
    // overwrite an existing target makes the rename fail, as the drives
    // always did.
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, overwrite ? 0 : RENAME_NOREPLACE) == 0 ? RC_OK : RC_NOTOK;
}

long PathMapC::setFileWriteable(const char* path)
{
    struct stat st{};
    if (path == nullptr || ::stat(path, &st) != 0) {
        return RC_NOTOK;
    }
    return ::chmod(path, (st.st_mode & 07777) | S_IWUSR) == 0 ? RC_OK : RC_NOTOK;
}

long PathMapC::setFileReadOnly(const char* path)
{
    struct stat st{};
    if (path == nullptr || ::stat(path, &st) != 0) {
        return RC_NOTOK;
    }
    return ::chmod(path, (st.st_mode & 07777) & ~(S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ? RC_OK : RC_NOTOK;
}

long PathMapC::findFirstFile(const char* pattern, void*& handle, FILEINFO* info)
{
    handle = INVALID_HANDLE;
    if (pattern == nullptr || pattern[0] == '\0') {
        return RC_NOTOK;
    }
    std::string text(pattern);
    const size_t cut = text.find_last_of('/');
    std::string dir = cut == std::string::npos ? std::string("./") : text.substr(0, cut + 1);
    const int directory = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        return RC_NOTOK;
    }
    return startSearch(directory, 0, cut == std::string::npos ? pattern : pattern + cut + 1, handle, info);
}

long PathMapC::findFirstFileIn(int directory, const char* mask, void*& handle, FILEINFO* info)
{
    handle = INVALID_HANDLE;
    const int held = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
    if (held < 0) {
        return RC_NOTOK;
    }
    return startSearch(held, AT_SYMLINK_NOFOLLOW, mask, handle, info);
}

long PathMapC::startSearch(int directory, int statFlags, const char* mask, void*& handle, FILEINFO* info)
{
    auto search = std::make_unique<SearchT>(directory, statFlags);
    std::string wanted(mask != nullptr ? mask : "");
    if (wanted.empty()) {
        return RC_NOTOK;
    }
    if (wanted == "*.*") {
        wanted = "*"; // also names without a dot
    }
    const int listing = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (d == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return RC_NOTOK;
    }
    while (const dirent* e = ::readdir(d)) {
        // A file being replaced (or left half-written by a dead process)
        // is no file of the drive yet.
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0 ||
            OS::isReplacementTemporary(e->d_name)) {
            continue;
        }
        // Names on the drives match without regard to case.
        if (::fnmatch(wanted.c_str(), e->d_name, FNM_CASEFOLD) == 0) {
            search->names.emplace_back(e->d_name);
        }
    }
    ::closedir(d);
    // A name without wildcards names one entry, as an open by that name
    // finds it: the exact name when it is there, else the first that differs
    // only in case.
    if (search->names.size() > 1 && wanted.find_first_of("*?[") == std::string::npos) {
        const auto exact = std::find(search->names.begin(), search->names.end(), wanted);
        const std::string one =
            exact != search->names.end() ? *exact : *std::min_element(search->names.begin(), search->names.end());
        search->names.assign(1, one);
    }
    if (search->names.empty()) {
        return RC_NOTOK;
    }
    void* h = search.release();
    {
        std::lock_guard lock(searchMutex());
        searches().insert(h);
    }
    handle = h;
    return findNextFile(handle, info);
}

long PathMapC::findNextFile(void*& handle, FILEINFO* info)
{
    if (!isSearchOpen(handle, false)) {
        return RC_NOTOK;
    }
    auto* search = static_cast<SearchT*>(handle);
    while (search->next < search->names.size()) {
        const std::string& name = search->names[search->next++];
        if (fillInfo(*search, name, info)) {
            return RC_OK; // entries removed since the search started are skipped
        }
    }
    return RC_NOTOK;
}

long PathMapC::findClose(void*& handle)
{
    if (!isSearchOpen(handle, true)) {
        return RC_NOTOK;
    }
    delete static_cast<SearchT*>(handle);
    handle = INVALID_HANDLE;
    return RC_OK;
}

long PathMapC::sys_GetFileSize(const char* path, unsigned long* size)
{
    struct stat st{};
    if (path == nullptr || ::stat(path, &st) != 0) {
        if (size) {
            *size = 0;
        }
        return RC_NOTOK;
    }
    if (size) {
        *size = static_cast<uint32_t>(st.st_size);
    }
    return RC_OK;
}

long PathMapC::sys_SetFileSize(FILE* stream, unsigned long size)
{
    if (stream == nullptr || std::fflush(stream) != 0) {
        return RC_NOTOK;
    }
    return ::ftruncate(::fileno(stream), static_cast<off_t>(size)) == 0 ? RC_OK : RC_NOTOK;
}

long PathMapC::getFileModificationTime(const char* path, BSS::TIM::YmdhmsC& time)
{
    return localFileTime(path, time, false);
}

long PathMapC::getFileCreationTime(const char* path, BSS::TIM::YmdhmsC& time)
{
    return localFileTime(path, time, true);
}

double PathMapC::getActualFileTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    DT_DATIME dt{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0, tm.tm_wday + 1};
    double mjd = 0.0;
    DT_DTtoMJD(dt, &mjd);
    return mjd;
}

void PathMapC::DT_DTtoMJD(DT_DATIME dt, double* mjd)
{
    int y = static_cast<int16_t>(dt.year);
    int m = static_cast<int16_t>(dt.month);
    if (m == 1 || m == 2) {
        y -= 1;
        m += 12;
    }
    const int a = y / 100;
    const int b = 2 - a + a / 4;
    *mjd = std::floor(365.25 * y) + std::floor(30.6001 * (m + 1)) + b - 679006 + dt.day + dt.hour / 24.0 +
           dt.minute / 1440.0 + dt.second / 86400.0 + dt.hundredths / 8640000.0;
}

long PathMapC::parseFilePath(char* path, const char* defaultName, const char* defaultExt, PartT dir, PartT name,
                             PartT ext)
{
    for (const PartT& part : {dir, name, ext}) {
        OS::copyText(part.text, part.size, "");
    }
    if (path == nullptr || path[0] == '\0' || std::strlen(path) >= PARSE_LIMIT) {
        return RC_NOTOK;
    }
    // Firmware texts may still carry '\'; the host separator replaces it,
    // in the caller's text as well.
    for (char* p = path; *p; ++p) {
        if (*p == '\\') {
            *p = '/';
        }
    }
    const std::string_view text(path);
    const std::string_view noName(defaultName ? defaultName : "");
    const std::string_view noExt(defaultExt ? defaultExt : "");
    std::string_view dirPart = text;
    std::string_view namePart = noName;
    std::string_view extPart = noExt;
    if (text.back() != '/') {
        const size_t cut = text.rfind('/');
        dirPart = cut != std::string_view::npos && cut > 0 ? text.substr(0, cut + 1) : std::string_view(".");
        const std::string_view file = cut != std::string_view::npos ? text.substr(cut + 1) : text;
        const size_t dot = file.rfind('.');
        if (dot == std::string_view::npos) {
            namePart = file;
        } else {
            namePart = dot == 0 ? noName : file.substr(0, dot);
            extPart = file.substr(dot + 1);
        }
    }
    // A part that does not fit the caller's array is refused whole, never cut.
    if (!putPart(dir, dirPart) || !putPart(name, namePart) || !putPart(ext, extPart)) {
        for (const PartT& part : {dir, name, ext}) {
            OS::copyText(part.text, part.size, "");
        }
        return RC_NOTOK;
    }
    return RC_OK;
}

long PathMapC::parseDriveName(const char* path, char* drive)
{
    drive[0] = '\0';
    if (path && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
        drive[0] = path[0];
        drive[1] = ':';
        drive[2] = '\0';
    }
    return RC_OK;
}

long PathMapC::generateRelativFileName(const char* file, const char* baseDir, PartT out)
{
    OS::copyText(out.text, out.size, "");
    std::string result;
    const char* tail = nullptr;
    bool matching = true;
    const size_t fileLength = std::strlen(file);
    for (size_t i = 0; baseDir[i] != '\0'; ++i) {
        if (!isSeparator(baseDir[i])) {
            continue;
        }
        if (matching && i < fileLength && isSeparator(file[i]) &&
            _strincmp(baseDir, file, static_cast<unsigned short>(i)) == 0) {
            tail = file + i + 1;
        } else {
            matching = false;
            result += "../";
        }
    }
    // Without any common level the whole name is the tail.
    result += tail ? tail : file;
    return putPart(out, result) ? RC_OK : RC_NOTOK;
}

signed char PathMapC::_strincmp(const char* a, const char* b, unsigned short n)
{
    for (unsigned short i = 0; i < n; ++i) {
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca == 0 && cb == 0) {
            return 0;
        }
        if (ca == 0) {
            return -1;
        }
        if (cb == 0) {
            return 1;
        }
        const int ua = (ca >= 'a' && ca <= 'z') ? ca - 32 : ca;
        const int ub = (cb >= 'a' && cb <= 'z') ? cb - 32 : cb;
        if (ua != ub) {
            return static_cast<signed char>(ua - ub);
        }
    }
    return 0;
}

} // namespace BSS::HAL
