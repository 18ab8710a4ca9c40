/*
 * Drives the static functions of PathMapC through their edge cases: drive directories, path
 * splitting, relative names, date conversion, file operations and directory searches. The tests
 * that touch files hold a TestRootT for their whole length and work below its dir(), so the paths
 * they read from the getters belong to that root. The default-drive test does without one and runs
 * in a child process, because the home directory is read once per process. Most tests are tables
 * of input and expected result walked by one loop, followed by single checks that need state left
 * by an earlier step.
 */
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"
#include "HalTestRoot.h"
#include "KillSweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace BSS::HAL;
namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so it is flushed and closed before the function returns and the next
// call on the file sees the full content. An existing file is cut to the new text.
void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// A file that cannot be opened reads as no text at all, so comparing the result with expected
// content also catches a missing file.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(PathMap, RootBuildsEveryDriveDirectory)
{
    // dir() ends in a slash: the table's names are appended to it directly.
    TEST::TestRootT root;
    const struct {
        const char* (*getter)();
        const char* sub;
    } drives[] = {
        {PathMapC::getTrueFFsPath, "tffs0/"},          {PathMapC::getRamDiskPath, "nvram0/"},
        {PathMapC::getDRamDiskPath, "ramdisk0/"},      {PathMapC::getInternalMemoryPath, "IntMem/"},
        {PathMapC::getCFCardSystemPath, "ata0a/system/"}, {PathMapC::getInternalMemorySystemPath, "IntMem/system/"},
        {PathMapC::getTrueFFsSystemPath, "tffs0/system/"}, {PathMapC::getSystemUserConfigPath, "tffs0/config/"},
    };
    // The getters are called inside the loop, after the root exists. The text and the directory on
    // disk are checked separately, since a correct path alone would not prove that the directory
    // was made.
    for (const auto& d : drives) {
        EXPECT_EQ(root.dir() + d.sub, d.getter());
        EXPECT_TRUE(fs::is_directory(root.dir() + d.sub)) << d.sub;
    }
    // Kept out of the table because this path can be replaced at run time, as the next steps do.
    // The startup path is compared with it while it still has its default.
    EXPECT_EQ(root.dir() + "ata0a/", PathMapC::getCFCardPath());
    EXPECT_STREQ(PathMapC::getCFCardPath(), PathMapC::getStartupPath());

    // The CF card's own directory may lie elsewhere; its system directory stays below the root.
    PathMapC::setCFCardPath("/elsewhere/card/");
    EXPECT_STREQ("/elsewhere/card/", PathMapC::getCFCardPath());
    EXPECT_EQ(root.dir() + "ata0a/system/", PathMapC::getCFCardSystemPath());
    // Without a card directory the card is the one below the root, not the
    // working directory.
    PathMapC::setCFCardPath("");
    EXPECT_EQ(root.dir() + "ata0a/", PathMapC::getCFCardPath());

    EXPECT_GT(PathMapC::getRamDiskSpace(), 0ul);
    EXPECT_LE(PathMapC::getRamDiskFreeSpace(), PathMapC::getRamDiskSpace());
}

// Takes the default drives below `home` and answers whether they lie there;
// no text it was handed stays on the stack once it has returned.
[[gnu::noinline]] bool takeDefaultDrives(const TestSupport::TempDir& home)
{
    // The pointers themselves are kept, not copies of the text, so that the last line can compare
    // addresses.
    const char* const paths[] = {PathMapC::getTrueFFsPath(), PathMapC::getRamDiskPath(),
                                 PathMapC::getInternalMemoryPath(), PathMapC::getCFCardPath()};
    const bool below = std::all_of(std::begin(paths), std::end(paths), [&](const char* path) {
        return std::string(path).starts_with(home.slashed()) && fs::is_directory(path);
    });
    // Compares addresses, not characters: a second call has to hand out the very same text, or
    // pointers taken earlier could not stay valid.
    return below && PathMapC::getTrueFFsPath() == paths[0];
}

// Without a root the drives are default directories below the home
// directory; the texts handed out for them stay valid to the end of the
// process, and a process that took them ends clean (the leak check of a
// sanitized build runs at its exit, after the static objects are gone). The
// run happens in a fresh process of its own, with a temporary home.
TEST(PathMap, DefaultDrivesLastToTheEndOfTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: the home is read on first use
    // The exit code tells what went wrong: 2 when HOME could not be set, 3 when a drive lay
    // outside the home or its text moved, 0 for success.
    const auto run = [] {
        const TestSupport::TempDir home("halhome");
        // Has to come before the first getter call, which fixes the default drives for the rest of
        // the process.
        if (::setenv("HOME", home.path().c_str(), 1) != 0) {
            std::_Exit(2);
        }
        const bool taken = takeDefaultDrives(home);
        // std::exit does not unwind the stack, so the destructor of home will not run and the
        // directory has to be removed by hand. The drives were checked before this, while they
        // still existed.
        fs::remove_all(home.path());
        std::exit(taken ? 0 : 3); // the static objects' ends and the leak check run here
    };
    // The child's code is the only result that comes back; a crash or a sanitizer's own exit code
    // fails here just as 2 or 3 does.
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// The name starts after the last slash and the extension after the last dot, so "file.tar.gz"
// splits into "file.tar" and "gz". Missing parts come from the second and third argument: "/a/b/"
// yields "def" and "dx". A path with no directory gives ".", and so does "/top", whose only slash
// is the leading one.
TEST(PathMap, ParseFilePath)
{
    const struct {
        const char* path;
        const char* dir;
        const char* name;
        const char* ext;
    } cases[] = {
        {"/a/b/file.txt", "/a/b/", "file", "txt"},
        {"/a/b/", "/a/b/", "def", "dx"},
        {"file.tar.gz", ".", "file.tar", "gz"},
        {"noext", ".", "noext", "dx"},
        {"/a/.hidden", "/a/", "def", "hidden"},
        {"/a/name.", "/a/", "name", ""},
        {"C:\\dir\\x.y", "C:/dir/", "x", "y"},
        {"/top", ".", "top", "dx"},
    };
    for (const auto& c : cases) {
        // The path goes in as a writable copy, as a string literal may not be changed. The row
        // with backslashes comes back with forward slashes in its directory.
        char path[800];
        std::strcpy(path, c.path);
        char dir[800], name[260], ext[260];
        ASSERT_EQ(CPI::RC_OK, PathMapC::parseFilePath(path, "def", "dx", dir, name, ext)) << c.path;
        EXPECT_STREQ(c.dir, dir) << c.path;
        EXPECT_STREQ(c.name, name) << c.path;
        EXPECT_STREQ(c.ext, ext) << c.path;
    }
    char dir[800], name[260], ext[260];
    char empty[1] = "";
    EXPECT_EQ(CPI::RC_NOTOK, PathMapC::parseFilePath(empty, "", "", dir, name, ext));
    // Without a slash the whole text counts as the name, and 775 characters cannot fit the 260 of
    // the name array.
    std::string tooLong(775, 'a');
    EXPECT_EQ(CPI::RC_NOTOK, PathMapC::parseFilePath(tooLong.data(), "", "", dir, name, ext));
}

// A part longer than the array it goes to refuses the whole split; a part
// that just fits is taken.
TEST(PathMap, ParseFilePathRefusesAPartItsArrayCannotHold)
{
    // Sizes include the terminator: "/a/b/" needs 6, "file" 5 and "txt" 4, so the first row fits
    // exactly and the next three are each short by one in a single array. Defaults are measured
    // too: "def" needs 4 and is refused with 3.
    const struct {
        const char* path;
        std::size_t dirSize, nameSize, extSize;
        long result;
    } cases[] = {
        {"/a/b/file.txt", 6, 5, 4, CPI::RC_OK},
        {"/a/b/file.txt", 5, 5, 4, CPI::RC_NOTOK},
        {"/a/b/file.txt", 6, 4, 4, CPI::RC_NOTOK},
        {"/a/b/file.txt", 6, 5, 3, CPI::RC_NOTOK},
        {"/a/b/", 5, 5, 4, CPI::RC_NOTOK},        // the whole path is the directory
        {"noext", 2, 6, 4, CPI::RC_OK},           // ".", then the default extension "dx"
        {"/a/.hidden", 4, 3, 6, CPI::RC_NOTOK},   // the default name "def"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.dirSize) + "/" + std::to_string(c.nameSize) + "/" +
                     std::to_string(c.extSize));
        char path[64];
        std::strcpy(path, c.path);
        // Each array is followed by a guard byte that must stay untouched.
        std::string dir(c.dirSize + 1, '#'), name(c.nameSize + 1, '#'), ext(c.extSize + 1, '#');
        // The size given is one less than the string's real length, which leaves the last byte as
        // the guard.
        EXPECT_EQ(c.result, PathMapC::parseFilePath(path, "def", "dx", {dir.data(), c.dirSize},
                                                    {name.data(), c.nameSize}, {ext.data(), c.extSize}));
        EXPECT_EQ('#', dir.back());
        EXPECT_EQ('#', name.back());
        EXPECT_EQ('#', ext.back());
        // A refusal clears all three arrays, also those whose part would have fitted. As they were
        // filled with '#', an array left untouched would show up here.
        if (c.result != CPI::RC_OK) {
            EXPECT_STREQ("", dir.c_str());
            EXPECT_STREQ("", name.c_str());
            EXPECT_STREQ("", ext.c_str());
        }
    }
}

TEST(PathMap, RelativeNamesAndCaseBlindCompare)
{
    // One "../" is put in for each base directory that has to be left: "/root/data/sub/" shares
    // nothing with "/x/y.txt", so three are needed. "Data" and "data" count as the same directory,
    // which is why the first row has none.
    const struct {
        const char* file;
        const char* base;
        const char* out;
    } cases[] = {
        {"/root/Data/job.txt", "/root/data/", "job.txt"},
        {"/root/other/job.txt", "/root/data/", "../other/job.txt"},
        {"/x/y.txt", "/root/data/sub/", "../../../x/y.txt"},
    };
    for (const auto& c : cases) {
        char out[800];
        EXPECT_EQ(CPI::RC_OK, PathMapC::generateRelativFileName(c.file, c.base, out));
        EXPECT_STREQ(c.out, out) << c.file;
        // Refused, not cut, in an array one character too small.
        std::string small(std::strlen(c.out) + 1, '#');
        // The array is told to be as long as the text without its terminator. "../other/job.txt"
        // has 16 characters and needs 17, so 16 must be refused and the 17th byte left alone.
        EXPECT_EQ(CPI::RC_NOTOK,
                  PathMapC::generateRelativFileName(c.file, c.base, {small.data(), std::strlen(c.out)}));
        EXPECT_STREQ("", small.c_str()) << c.file;
        EXPECT_EQ('#', small.back());
    }
    // The count is an upper limit; two texts that end together earlier are equal. When one ends
    // first the result is a plain -1 or 1, not a character difference, which for the 'C' of "abc"
    // would be 67 in size.
    EXPECT_EQ(0, PathMapC::_strincmp("abcD", "ABCd", 4));
    EXPECT_EQ(0, PathMapC::_strincmp("ab", "ab", 10));
    EXPECT_EQ(-1, PathMapC::_strincmp("ab", "abc", 3));
    EXPECT_EQ(1, PathMapC::_strincmp("abc", "ab", 3));
    EXPECT_EQ('A' - 'B', PathMapC::_strincmp("a", "b", 1));
    char drive[4];
    PathMapC::parseDriveName("C:\\x", drive);
    EXPECT_STREQ("C:", drive);
    // The array still holds "C:" from the call before, so a path without a drive has to clear it.
    PathMapC::parseDriveName("/x", drive);
    EXPECT_STREQ("", drive);
}

TEST(PathMap, ModifiedJulianDate)
{
    // 2000-01-01 12:00 is MJD 51544.5; 1858-11-17 00:00 is MJD 0.
    double mjd = 0;
    // The fields run from year to second, then hundredths and the day of the week, with Sunday as
    // 1: this Saturday is 7.
    PathMapC::DT_DTtoMJD({2000, 1, 1, 12, 0, 0, 0, 7}, &mjd);
    EXPECT_DOUBLE_EQ(51544.5, mjd);
    PathMapC::DT_DTtoMJD({1858, 11, 17, 0, 0, 0, 0, 4}, &mjd);
    EXPECT_DOUBLE_EQ(0.0, mjd);
    // A date just after a leap day: 60 days past 2024-01-01 (MJD 60310) gives 60370. Six hours add
    // 0.25, and 50 hundredths add half a second. The tolerance of 1e-9 days is about 0.09
    // milliseconds, far below one hundredth of a second.
    PathMapC::DT_DTtoMJD({2024, 3, 1, 6, 0, 0, 50, 6}, &mjd);
    EXPECT_NEAR(60370.25 + 0.5 / 86400.0, mjd, 1e-9);
    // MJD 60000 fell in February 2023, so this relies on the machine's clock being later than
    // that.
    EXPECT_GT(PathMapC::getActualFileTime(), 60000.0);
}

// The steps build on one another: b.txt is made by the copy, replaced by the rename, shortened to
// two bytes and removed at the end. Moving a step changes what the later ones find.
TEST(PathMap, FileHelpers)
{
    TEST::TestRootT root;
    const std::string dir = root.dir() + "IntMem/";
    writeFile(dir + "a.txt", "hello");
    EXPECT_EQ(CPI::RC_OK, PathMapC::copyFile((dir + "a.txt").c_str(), (dir + "b.txt").c_str(), false));
    EXPECT_EQ("hello", readFile(dir + "b.txt"));
    // The last argument decides whether an existing target may be replaced. A refused copy answers
    // RC_IVPARAM, while a refused rename answers RC_NOTOK, so callers cannot test both for the
    // same code.
    EXPECT_EQ(CPI::RC_IVPARAM, PathMapC::copyFile((dir + "a.txt").c_str(), (dir + "b.txt").c_str(), false));
    EXPECT_EQ(CPI::RC_NOTOK, PathMapC::copyFile((dir + "none").c_str(), (dir + "c.txt").c_str(), true));

    EXPECT_EQ(CPI::RC_NOTOK, PathMapC::renameFile((dir + "a.txt").c_str(), (dir + "b.txt").c_str(), false));
    EXPECT_EQ(CPI::RC_OK, PathMapC::renameFile((dir + "a.txt").c_str(), (dir + "b.txt").c_str(), true));
    EXPECT_FALSE(fs::exists(dir + "a.txt"));

    unsigned long size = 99;
    EXPECT_EQ(CPI::RC_OK, PathMapC::sys_GetFileSize((dir + "b.txt").c_str(), &size));
    EXPECT_EQ(5ul, size);
    // The size still holds 5 here, so the zero below shows that a failed call resets it.
    EXPECT_EQ(CPI::RC_NOTOK, PathMapC::sys_GetFileSize((dir + "none").c_str(), &size));
    EXPECT_EQ(0ul, size);

    // "r+b" opens for writing without emptying the file, so the two bytes left afterwards come
    // from sys_SetFileSize. The stream is closed before the content is read back.
    FILE* f = std::fopen((dir + "b.txt").c_str(), "r+b");
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(CPI::RC_OK, PathMapC::sys_SetFileSize(f, 2));
    std::fclose(f);
    EXPECT_EQ("he", readFile(dir + "b.txt"));

    BSS::TIM::YmdhmsC t;
    // Starts from a different time base, so TB_LOCAL afterwards can only have been set by the
    // call.
    t.setTimeBase(BSS::TIM::TB_GPS);
    EXPECT_EQ(CPI::RC_OK, PathMapC::getFileModificationTime((dir + "b.txt").c_str(), t));
    EXPECT_EQ(BSS::TIM::TB_LOCAL, t.getTimeBase());
    EXPECT_GE(t.year, 2020);
    EXPECT_EQ(CPI::RC_NOTOK, PathMapC::getFileCreationTime((dir + "none").c_str(), t));

    EXPECT_EQ(CPI::RC_OK, PathMapC::makeDir((dir + "d").c_str()));
    EXPECT_EQ(CPI::RC_NOTOK, PathMapC::makeDir((dir + "d").c_str()));
    // What follows the last slash is taken as a file name: x and x/y are made, z is not.
    PathMapC::makeDirStructure((dir + "x/y/z").c_str());
    EXPECT_TRUE(fs::is_directory(dir + "x/y"));
    EXPECT_FALSE(fs::exists(dir + "x/y/z"));
    EXPECT_EQ(CPI::RC_OK, PathMapC::removeDir((dir + "x/y").c_str()));
    EXPECT_EQ(CPI::RC_OK, PathMapC::removeFile((dir + "b.txt").c_str()));
    EXPECT_EQ(CPI::RC_NOTOK, PathMapC::removeFile((dir + "b.txt").c_str()));
}

TEST(PathMap, RenameKeepsTheTargetWhenItCannotReplaceIt)
{
    TEST::TestRootT root;
    const std::string dir = root.dir() + "IntMem/";
    fs::create_directory(dir + "folder");
    // Each row starts from "to" holding "old" and, unless said otherwise,
    // "from" holding "new".
    const struct {
        // Used as the trace text, so a failure names its row.
        const char* name;
        std::string from;
        bool overwrite;
        long result;
        const char* target; // what "to" holds afterwards
        bool fromLeft;
    } cases[] = {
        {"replaces the target", dir + "from", true, CPI::RC_OK, "new", false},
        {"an existing target refuses", dir + "from", false, CPI::RC_NOTOK, "old", true},
        {"a missing source leaves the target", dir + "missing", true, CPI::RC_NOTOK, "old", true},
        {"a directory as source leaves the target", dir + "folder", true, CPI::RC_NOTOK, "old", true},
        {"onto itself keeps the file", dir + "to", true, CPI::RC_OK, "old", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written anew for each row, since the first row consumes "from". This also
        // leaves a "from" in the rows that use another source, which is why they expect it to be
        // still there.
        writeFile(dir + "to", "old");
        writeFile(dir + "from", "new");
        // Renaming onto itself reports success, so a replace that first deleted its target would
        // lose the only copy here.
        EXPECT_EQ(c.result, PathMapC::renameFile(c.from.c_str(), (dir + "to").c_str(), c.overwrite));
        EXPECT_EQ(c.target, readFile(dir + "to"));
        EXPECT_EQ(c.fromLeft, fs::exists(dir + "from"));
    }
    // A directory is no file to replace.
    writeFile(dir + "from", "new");
    EXPECT_EQ(CPI::RC_NOTOK, PathMapC::renameFile((dir + "from").c_str(), (dir + "folder").c_str(), true));
    EXPECT_TRUE(fs::is_directory(dir + "folder"));
    EXPECT_EQ("new", readFile(dir + "from"));
}

TEST(PathMap, ReplacingRenameLeavesTheOldOrTheNewFileAtEveryKill)
{
    TEST::TestRootT root;
    const std::string dir = root.dir() + "IntMem/store/";
    TestSupport::KillSweep sweep(root.dir() + "IntMem/store");
    // Rebuilds the directory so that a list.tmp or a new list.dat left by one run cannot pass for
    // the result of the next.
    sweep.before([&] {
        fs::remove_all(dir);
        fs::create_directories(dir);
        writeFile(dir + "list.dat", "old contents");
    });
    // A new version written aside and moved over the old one, the way the
    // stores replace their files.
    const auto writer = [&] {
        // The new text goes to a second file first; list.dat is touched only by the rename, so it
        // has no moment with half its content.
        writeFile(dir + "list.tmp", "new contents");
        if (PathMapC::renameFile((dir + "list.tmp").c_str(), (dir + "list.dat").c_str(), true) != CPI::RC_OK) {
            std::_Exit(3);
        }
        // Noted only after the rename has reported success. From then on the new contents are
        // promised.
        TestSupport::KillSweep::note(1, 1);
    };
    const auto counted = sweep.sweep(writer, [&](const TestSupport::KillSweep::Run& run) {
        const std::string held = readFile(dir + "list.dat");
        // With the note made, only the new contents will do. Without it the kill may have come
        // before or after the rename took effect, so either full text is right, but an empty or
        // partial one is not.
        if (run.last(1) == 1) {
            EXPECT_EQ("new contents", held) << "killed before " << run.killedCall();
        } else {
            EXPECT_TRUE(held == "old contents" || held == "new contents")
                << "\"" << held << "\", killed before " << run.killedCall();
        }
        return !HasFailure();
    });
    // The checks above mean little unless the writer got as far as its note and there were calls
    // to be killed at.
    EXPECT_EQ(1, counted.last(1));
    EXPECT_FALSE(counted.calls.empty());
}

TEST(PathMap, FileSearchMatchesWithoutRegardToCase)
{
    TEST::TestRootT root;
    const std::string dir = root.dir() + "tffs0/";
    writeFile(dir + "One.DAT", "1");
    writeFile(dir + "two.dat", "22");
    writeFile(dir + "three.txt", "333");
    void* handle = nullptr;
    FILEINFO info{};
    // The first match is already delivered by this call, so the set begins with it and the loop
    // adds the rest. A set is used because a directory has no fixed order.
    ASSERT_EQ(CPI::RC_OK, PathMapC::findFirstFile((dir + "*.dat").c_str(), handle, &info));
    std::set<std::string> found{info.name};
    while (PathMapC::findNextFile(handle, &info) == CPI::RC_OK) {
        found.insert(info.name);
    }
    EXPECT_EQ((std::set<std::string>{"One.DAT", "two.dat"}), found);
    EXPECT_EQ(CPI::RC_OK, PathMapC::findClose(handle));
    // A handle can be closed once; the second attempt is refused.
    EXPECT_EQ(CPI::RC_NOTOK, PathMapC::findClose(handle));

    EXPECT_EQ(CPI::RC_NOTOK, PathMapC::findFirstFile((dir + "*.none").c_str(), handle, &info));
    // A search without a match leaves no open handle behind, so there is nothing to close before
    // the variable is used again.
    EXPECT_EQ(PathMapC::INVALID_HANDLE, handle);
    ASSERT_EQ(CPI::RC_OK, PathMapC::findFirstFile((dir + "three.*").c_str(), handle, &info));
    EXPECT_EQ(3u, info.size);
    EXPECT_EQ(FILEINFO::ATTR_ARCHIVE, info.attributes);
    PathMapC::findClose(handle);
}

// A search reports each entry's kind, size, write protection and times from
// the entry itself: a link is reported as the link.
TEST(PathMap, SearchReportsEachEntryAsItStands)
{
    TEST::TestRootT root;
    const std::string dir = root.dir() + "tffs0/";
    writeFile(dir + "plain.dat", "12345");
    writeFile(dir + "locked.dat", "123");
    // All three write bits are removed, so the file is read-only whoever looks at it.
    fs::permissions(dir + "locked.dat", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directory(dir + "sub.dat");
    // The link points to a directory, so a search that followed it would report ATTR_DIRECTORY
    // instead of the expected ATTR_ARCHIVE.
    fs::create_directory_symlink("sub.dat", dir + "link.dat");
    // 2021-03-04 05:06:07.89 UTC
    const struct timespec times[2] = {{1614834367, 890000000}, {1614834367, 890000000}};
    // Done after the content is written, because a write would set the modification time again.
    // The 890000000 nanoseconds come back as 89 hundredths.
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, (dir + "plain.dat").c_str(), times, 0));

    const struct {
        const char* name;
        uint32_t attributes;
        uint32_t size;
    } expected[] = {
        {"plain.dat", FILEINFO::ATTR_ARCHIVE, 5},
        {"locked.dat", FILEINFO::ATTR_ARCHIVE | FILEINFO::ATTR_READONLY, 3},
        {"sub.dat", FILEINFO::ATTR_DIRECTORY, 0}, // a directory's size is the file system's own
        {"link.dat", FILEINFO::ATTR_ARCHIVE, 7}, // the link's own text "sub.dat"
    };
    // An O_PATH descriptor only marks a place in the file system and cannot be read for entries,
    // so the search has to reach the directory through it.
    const int directory = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(directory, 0);
    void* handle = nullptr;
    FILEINFO info{};
    std::map<std::string, FILEINFO> found;
    for (long r = PathMapC::findFirstFileIn(directory, "*.dat", handle, &info); r == CPI::RC_OK;
         r = PathMapC::findNextFile(handle, &info)) {
        // Copied out under its name, since the next call fills the same info again.
        found[info.name] = info;
    }
    PathMapC::findClose(handle);
    ::close(directory);
    // Guards against extra entries, such as "." and "..", which the loop over the expected rows
    // would not notice.
    ASSERT_EQ(std::size(expected), found.size());
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_EQ(1u, found.count(e.name));
        EXPECT_EQ(e.attributes, found[e.name].attributes);
        if ((e.attributes & FILEINFO::ATTR_DIRECTORY) == 0) {
            EXPECT_EQ(e.size, found[e.name].size);
        }
    }
    const BSS::TIM::YmdhmsC& modified = found["plain.dat"].modificationTime;
    // The last value is the day of the week: 2021-03-04 was a Thursday, 5 when Sunday is 1.
    EXPECT_EQ((std::vector<int>{2021, 3, 4, 5, 6, 7, 89, 5}),
              (std::vector<int>{modified.year, modified.month, modified.day, modified.hour, modified.minute,
                                modified.second, modified.hundredths, modified.dayOfWeek}));
}
