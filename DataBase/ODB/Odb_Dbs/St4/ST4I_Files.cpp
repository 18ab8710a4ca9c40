// File and date primitives of the record layer.
#include "ODB/Odb_Dbs/St4/ST4I_Frame.h"

#include "os/PathCase.h"
#include "os/ReplaceFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

// Closes fd and passes rc on. An error already in rc wins over a failed close; the close's errno
// is reported when rc was still 0.
int closeKeepingError(int fd, int rc)
{
    if (::close(fd) != 0 && rc == 0) {
        rc = errno;
    }
    return rc;
}

}  // namespace

std::string ST4I_HostPath(const std::string& path)
{
    return OS::resolvePathCase(path);
}

bool ST4I_FileExists(const std::string& path)
{
    return ST4I_FileExistsAsWritten(ST4I_HostPath(path));
}

// Any stat failure counts as absent, a refused one too. A directory counts as existing, which
// ST4I_MakeDirectories relies on.
bool ST4I_FileExistsAsWritten(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The directory alone has its case resolved; the name is appended exactly as given. No separator
// is put between them, so the directory must bring its own.
std::string ST4I_OwnFilePath(const std::string& directory, const std::string& name)
{
    return ST4I_HostPath(directory) + name;
}

int ST4I_RemoveFile(const std::string& path)
{
    return ST4I_RemoveFileAsWritten(ST4I_HostPath(path));
}

int ST4I_RemoveFileAsWritten(const std::string& path)
{
    return ::unlink(path.c_str()) == 0 ? 0 : errno;
}

// The source is looked up whatever its case, while the target keeps the caller's spelling, so a
// new name appears as it was written.
int ST4I_RenameFile(const std::string& from, const std::string& to)
{
    return ST4I_RenameFileAsWritten(ST4I_HostPath(from), to);
}

// rename replaces an existing target in one step and cannot cross file systems (EXDEV).
int ST4I_RenameFileAsWritten(const std::string& from, const std::string& to)
{
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

namespace {

int copyFileOnce(const std::string& from, const std::string& to)
{
    const int in = ::open(ST4I_HostPath(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return errno;
    }
    // The copy takes the target's place whole, once it is on the disk: a
    // copy that fails or dies on the way leaves the target as it was.
    OS::FileReplacementC copy;
    int rc = copy.begin(to.c_str());
    std::uint8_t buffer[65536];
    while (rc == 0) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0) {
            // An interrupted read leaves rc at 0, so the loop tries again; another error ends it
            // through the loop condition.
            if (errno != EINTR) {
                rc = errno;
            }
            continue;
        }
        if (n == 0) {
            break;
        }
        // A read may return less than the buffer holds, so just the n bytes it delivered are
        // passed on.
        rc = copy.write(buffer, std::size_t(n));
    }
    // A failure in begin, read or write skips the commit. An empty source gets here without a
    // single write and is committed too.
    if (rc == 0) {
        rc = copy.commit();
    }
    return closeKeepingError(in, rc);
}

}  // namespace

int ST4I_CopyFile(const std::string& from, const std::string& to)
{
    // A copy uses no session's record file (a compaction copies through
    // files of its own): any may be given back.
    return ST4I_RetryWithAFileGivenBack(nullptr, [&] { return copyFileOnce(from, to); });
}

int ST4I_GetFileSize(const std::string& path, std::uint32_t& size)
{
    size = 0;
    struct stat st {};
    if (::stat(ST4I_HostPath(path).c_str(), &st) != 0) {
        return errno;
    }
    // 4294967295 bytes still fit; one byte more would wrap to 0 in the cast, so it answers EFBIG
    // with size left at 0.
    if (std::uint64_t(st.st_size) > UINT32_MAX) {
        return EFBIG;
    }
    size = std::uint32_t(st.st_size);
    return 0;
}

int ST4I_MakeDirectories(const std::string& path)
{
    // Find the first level that does not exist, then make it and every
    // level after it.
    std::size_t missing = std::string::npos;
    // Starting at 1 keeps a leading slash from counting as a level: "/a/b" is tried as "/a" (i =
    // 2) and "/a/b" (i = 4). An empty path has no level and succeeds.
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!ST4I_FileExists(path.substr(0, i))) {
                missing = i;
                break;
            }
        }
    }
    if (missing == std::string::npos) {
        return 0;
    }
    for (std::size_t i = missing; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            const std::string level = path.substr(0, i);
            // EEXIST is no failure: another process may have made the level since the search, and
            // a doubled slash names the same level twice.
            if (!level.empty() && ::mkdir(level.c_str(), 0755) != 0 && errno != EEXIST) {
                return errno;
            }
        }
    }
    return 0;
}

// Returns bare names, without the directory, in the order readdir gives them, which is not sorted.
// Subdirectories match as well. A folder that cannot be opened gives the same empty list as one
// without matches.
std::vector<std::string> ST4I_FindFiles(const std::string& directory, const std::string& pattern)
{
    std::vector<std::string> names;
    const std::string folder = directory.empty() ? std::string(".") : ST4I_HostPath(directory);
    DIR* dir = nullptr;
    const auto openFolder = [&] {
        dir = ::opendir(folder.c_str());
        return dir != nullptr ? 0 : errno;
    };
    if (ST4I_RetryWithAFileGivenBack(nullptr, openFolder) != 0) {
        return names;
    }
    while (dirent* entry = ::readdir(dir)) {
        // Skips "." and ".." alone; other names that start with a dot are still matched.
        if (entry->d_name[0] == '.' && (entry->d_name[1] == 0 || std::strcmp(entry->d_name, "..") == 0)) {
            continue;
        }
        if (OS::matchesIgnoringCase(pattern.c_str(), entry->d_name)) {
            names.emplace_back(entry->d_name);
        }
    }
    ::closedir(dir);
    return names;
}

// Both slash kinds count as separators. An empty path has none, so ST4I_WithSeparator turns it
// into "/".
bool ST4I_EndsInSeparator(const char* path)
{
    const std::size_t n = std::strlen(path);
    return n > 0 && (path[n - 1] == '/' || path[n - 1] == '\\');
}

std::string ST4I_WithSeparator(std::string path)
{
    if (!ST4I_EndsInSeparator(path.c_str())) {
        path += '/';
    }
    return path;
}

void ST4I_ToUpper(char* text)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char above 127 can have.
    for (; *text != 0; ++text) {
        *text = char(std::toupper(static_cast<unsigned char>(*text)));
    }
}

// Counts whole days from year and month terms, then adds the time as fractions of a day. For
// 2000-01-01, y = 1999 and m = 13: 730134 - 679006 + 428 - 13 + 1 = 51544. Arguments are not
// range-checked.
double ST4I_DateToMjd(int year, int month, int day, int hour, int minute, int second, int hundredths)
{
    int y = year;
    int m = month;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counting year.
    if (m < 3) {
        y -= 1;
        m += 12;
    }
    return std::floor(365.25 * y) - 679006 + std::floor(30.6001 * (m + 1)) + (y / 400 - y / 100 + 2) + day +
           hour / 24.0 + minute / 1440.0 + second / 86400.0 + hundredths / 8640000.0;
}

double ST4I_CurrentMjd(std::tm* local)
{
    // Every record written stamps its project with the time, to the second:
    // within one second the date is the one worked out last.
    struct Stamp {
        std::time_t second = -1;
        std::tm local {};
        double mjd = 0;
    };
    // One stamp per thread, so no lock is needed. Its second starts at -1, which makes the first
    // call work the date out.
    thread_local Stamp last;
    const std::time_t now = std::time(nullptr);
    if (now != last.second) {
        localtime_r(&now, &last.local);
        // tm counts years from 1900 and months from 0. The result is local time, not UTC.
        last.mjd = ST4I_DateToMjd(last.local.tm_year + 1900, last.local.tm_mon + 1, last.local.tm_mday,
                                  last.local.tm_hour, last.local.tm_min, last.local.tm_sec, 0);
        last.second = now;
    }
    if (local != nullptr) {
        *local = last.local;
    }
    return last.mjd;
}

namespace {

// The day keeps the time of day as its fraction.
struct CalendarDay {
    int year;
    int month;
    double day;
};

// Undoes ST4I_DateToMjd. For 51544, c is 15 and b becomes 730563; the year is 1999, the days left
// in it 429, the month 14 and the day 429 - 428 = 1. The last steps turn that into January 2000.
CalendarDay julianToCalendar(double mjd)
{
    const double f = mjd - std::trunc(mjd);
    double b = mjd - f + 1 + 2400000;
    const double c = std::trunc((b - 1867216.25) / 36524.25);
    b = b - 1720995 + 1 + c - std::trunc(c / 4);
    int year = int(std::trunc((b - 122.1) / 365.25));
    const double e = year * 365.25;
    b = b - e + (e - std::trunc(e));
    int month = int(std::trunc(b / 30.6001));
    const double day = f + b - std::trunc(month * 30.6001);
    // Months come out as 4 to 15 for March to February; 14 and 15 wrap to 1 and 2 and belong to
    // the next calendar year.
    month = month - 1 > 12 ? month - 13 : month - 1;
    if (month == 1 || month == 2) {
        year += 1;
    }
    return {year, month, day};
}

}  // namespace

ST4I_BROKENDATE ST4I_MjdToDate(double mjd)
{
    ST4I_BROKENDATE date {};
    // Written as a negated comparison so that NaN, too, gives the all-zero date, as zero and
    // negative values do.
    if (!(mjd > 0)) {
        return date;
    }
    double whole = std::floor(mjd);
    long long total = std::llround((mjd - whole) * 8640000.0);  // hundredths of the day
    // Rounding can reach a full day: a fraction of 0.99999999 gives 8640000 hundredths. It is
    // carried into the next day, as the hour would otherwise wrap to 0 on the old date.
    if (total >= 8640000) {
        whole += 1;
        total -= 8640000;
    }
    const CalendarDay day = julianToCalendar(whole + double(total) / 8640000.0);
    date.year = day.year;
    date.month = day.month;
    date.day = int(day.day);
    // Sunday is 0: for 51544, a Saturday, (51544 + 3) mod 7 is 6.
    date.weekday = int(std::fmod(whole + 3, 7.0));
    date.hundredths = int(total % 100);
    date.second = int((total / 100) % 60);
    date.minute = int((total / 6000) % 60);
    date.hour = int((total / 360000) % 24);
    return date;
}

short ST4_DTtoMJD(const _IDX_DATIME& date, double& mjd)
{
    mjd = 0;
    mjd = ST4I_DateToMjd(date.usYear, date.usMonth, date.usDay, date.usHour, date.usMinute, date.usSecond,
                         date.usHundredths);
    return ST4_OK;
}

// A value that is not above zero yields a date with every field 0, still with ST4_OK.
short ST4_MJDtoDT(double mjd, _IDX_DATIME& date)
{
    const ST4I_BROKENDATE d = ST4I_MjdToDate(mjd);
    date = {std::uint16_t(d.year),   std::uint16_t(d.month),  std::uint16_t(d.day),       std::uint16_t(d.hour),
            std::uint16_t(d.minute), std::uint16_t(d.second), std::uint16_t(d.hundredths)};
    return ST4_OK;
}
