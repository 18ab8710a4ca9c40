/*
 * Checks three duties of PathMapC against a real directory tree: turning a device number and a
 * file kind into a path, creating the default directories and files, and refusing names that would
 * leave their drive or directory. Each test builds a TestRootT before it asks for a path. Expected
 * paths are put together from the drive roots of BSS::HAL::PathMapC, so the tests don't depend on
 * where those roots lie.
 */
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

using CDT::FIL::PathMapC;
namespace fs = std::filesystem;

namespace {

// Names are relative to root, with nested ones such as "Data/Gps/RingBuf" in full, so they can be
// compared with literals. The iterator throws if root doesn't exist, which fails the test.
std::set<std::string> entriesUnder(const std::string& root)
{
    std::set<std::string> dirs;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_directory()) {
            dirs.insert(fs::relative(entry.path(), root).string());
        }
    }
    return dirs;
}

} // namespace

TEST(DirectoryLayout, PathsOfKinds)
{
    BSS::HAL::TEST::TestRootT root;
    char path[PathMapC::PATH_CAPACITY];
    // A refused kind still fills path with the root of the drive, so callers must look at the
    // result and not at the text.
    EXPECT_FALSE(PathMapC::getPath(2, 156, path));
    EXPECT_EQ(std::string(path), BSS::HAL::PathMapC::getRamDiskPath());
    EXPECT_TRUE(PathMapC::getPath(1, 156, path));
    EXPECT_EQ(std::string(path), std::string(BSS::HAL::PathMapC::getCFCardPath()) + "Data/Gps/");
    EXPECT_TRUE(PathMapC::getPath(0, 200, path));
    EXPECT_EQ(std::string(path), BSS::HAL::PathMapC::getInternalMemoryPath());
    EXPECT_FALSE(PathMapC::getPath(4, 100, path));

    EXPECT_TRUE(PathMapC::getPath(2, 115, path));
    // The pattern is appended in place to what getPath wrote, so the buffer needs room for both.
    PathMapC::addFileExtensionWildcard(115, path);
    EXPECT_EQ(std::string(path), std::string(BSS::HAL::PathMapC::getRamDiskPath()) + "Gps/*.fil");
    char buffer[PathMapC::PATH_CAPACITY] = "x/";
    PathMapC::addFileExtensionWildcard(55, buffer);
    EXPECT_EQ(std::string(buffer), "x/*.*");
    // A kind without an extension gives an empty string and not null, which EXPECT_STREQ tells
    // apart.
    EXPECT_STREQ(PathMapC::getFileExtension(103), "");
    EXPECT_STREQ(PathMapC::getFileExtension(119), "app");
    EXPECT_STREQ(PathMapC::getFileExtension(42), "");
}

TEST(DirectoryLayout, DefaultDirectoriesAndFiles)
{
    BSS::HAL::TEST::TestRootT root;
    for (unsigned char device : {2, 3, 1, 0}) {
        PathMapC::createDefDir(device);
        PathMapC::createDefFiles(device);
    }
    const auto ram = entriesUnder(BSS::HAL::PathMapC::getRamDiskPath());
    EXPECT_TRUE(ram.count("Config/Default") && ram.count("Config/Temp"));
    // The default set differs by device: Kvf is expected on the CF card but not on the RAM disk.
    EXPECT_FALSE(ram.count("Kvf"));
    const auto cf = entriesUnder(BSS::HAL::PathMapC::getCFCardPath());
    EXPECT_TRUE(cf.count("Kvf") && cf.count("Data/Gps/RingBuf"));
    std::set<std::string> flash;
    // Each name is taken by value because set elements are const and the folding to lower case
    // changes it.
    for (std::string dir : entriesUnder(BSS::HAL::PathMapC::getTrueFFsPath())) {
        std::transform(dir.begin(), dir.end(), dir.begin(), ::tolower);
        flash.insert(dir);
    }
    flash.erase("config"); // the path map's own user configuration directory
    // The sets must be equal, so one extra directory, even a nested one, fails here.
    EXPECT_EQ(flash, (std::set<std::string>{"data", "system"}));
    EXPECT_TRUE(fs::exists(std::string(BSS::HAL::PathMapC::getCFCardPath()) + "Data/logfile.txt"));
    EXPECT_TRUE(fs::exists(std::string(BSS::HAL::PathMapC::getInternalMemoryPath()) + "Data/logfile.txt"));
    EXPECT_FALSE(fs::exists(std::string(BSS::HAL::PathMapC::getRamDiskPath()) + "Data/logfile.txt"));

    // "TESSEL" and "Tessel" name one directory.
    char path[PathMapC::PATH_CAPACITY];
    ASSERT_TRUE(PathMapC::getPath(1, 113, path));
    EXPECT_EQ(std::string(path), std::string(BSS::HAL::PathMapC::getCFCardPath()) + "Data/Gps/Tessel/");

    EXPECT_TRUE(PathMapC::createTempCoordinateSystemDir(2));
    EXPECT_TRUE(PathMapC::createTempCoordinateSystemDir(2)); // exists already
    EXPECT_TRUE(PathMapC::removeTempCoordinateSystemDir(2));
    EXPECT_FALSE(PathMapC::removeTempCoordinateSystemDir(2));

    // A file where the directory belongs is no directory made.
    ASSERT_TRUE(PathMapC::getPath(2, 155, path));
    std::string tempDir(path);
    // getPath ends the directory with a slash. Without it the same name can be opened as a plain
    // file, and the temporary stream closes at the end of its statement, so the file is on disk
    // before the next call.
    tempDir.pop_back();
    std::ofstream(tempDir) << "x";
    EXPECT_FALSE(PathMapC::createTempCoordinateSystemDir(2));
}

TEST(DirectoryLayout, NamesFromOutsideStayOnTheirDrive)
{
    BSS::HAL::TEST::TestRootT root;
    const std::string ram = BSS::HAL::PathMapC::getRamDiskPath();
    const std::string cf = BSS::HAL::PathMapC::getCFCardPath();
    // Two dots count as a step upwards just when they form a whole component: "job..x06" passes
    // and ".." does not. Backslashes separate components too, and a relative path is refused
    // because it names no drive.
    const struct {
        std::string path;
        bool confined;
    } cases[] = {
        {ram + "Gps/list.ant", true},
        {cf + "Data/job..x06", true},
        {cf + "Data/../../etc/passwd", false},
        {ram + "..", false},
        {ram + "Gps\\..\\..\\x", false},
        {ram + "/etc/passwd", false},
        {"/etc/passwd", false},
        {"Gps/list.ant", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathMapC::isConfinedToDrive(c.path.c_str()), c.confined) << c.path;
    }
}

// Names a remote peer sends for a file of one directory: taken only when
// they stay in it, whatever links lie on their way.
TEST(DirectoryLayout, NamesFromOutsideStayInTheirDirectory)
{
    BSS::HAL::TEST::TestRootT root;
    // A second directory away from the drive gives the links below a target that must not be
    // reached.
    TestSupport::TempDir outside{"outside"};
    const std::string dir = std::string(BSS::HAL::PathMapC::getRamDiskPath()) + "Data/";
    fs::create_directories(dir + "sub");
    fs::create_directories(dir + "inner");
    // Three kinds of link: one to a directory outside, one to an outside file that doesn't exist,
    // and one that stays within dir. The last must be accepted, so refusing links altogether would
    // fail the test.
    fs::create_directory_symlink(outside.path(), dir + "linkdir");
    fs::create_symlink(outside.path() / "absent.dat", dir + "dangling.dat");
    fs::create_symlink(dir + "inner", dir + "innerlink");
    const struct {
        // Accepted names come back as full paths with backslashes turned into slashes. Parts that
        // don't exist yet, as in "sub/new/job.x06", are no reason to refuse, and a name of exactly
        // MAX_OUTSIDE_NAME_LENGTH characters still passes.
        std::string name;
        std::string path; // empty: refused
    } cases[] = {
        {"job.x06", dir + "job.x06"},
        {"sub\\job.x06", dir + "sub/job.x06"},
        {"sub/new/job.x06", dir + "sub/new/job.x06"},
        {"*.x06", dir + "*.x06"},
        {"innerlink/job.x06", dir + "innerlink/job.x06"},
        {"job..x06", dir + "job..x06"},
        {std::string(PathMapC::MAX_OUTSIDE_NAME_LENGTH, 'a'), dir + std::string(PathMapC::MAX_OUTSIDE_NAME_LENGTH, 'a')},
        {std::string(PathMapC::MAX_OUTSIDE_NAME_LENGTH + 1, 'a'), ""},
        {"", ""},
        {"..", ""},
        {"../job.x06", ""},
        {"sub\\..\\..\\job.x06", ""},
        {"/etc/passwd", ""},
        {"\\job.x06", ""},
        {"C:job.x06", ""},
        {"linkdir/job.x06", ""},
        {"linkdir", ""},
        {"dangling.dat", ""}, // a link that leads out, though nothing is there yet
        {"line\nbreak.x06", ""},
        {"tab\t.x06", ""},
        {"del\x7f.x06", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The marker shows that a refused name leaves the output argument as it was.
        std::string path = "untouched";
        EXPECT_EQ(PathMapC::confineName(dir, c.name.c_str(), path), !c.path.empty());
        EXPECT_EQ(path, c.path.empty() ? "untouched" : c.path);
    }
    std::string path;
    EXPECT_FALSE(PathMapC::confineName(dir, nullptr, path));
    // A harmless name is refused as well when its base directory lies on no drive.
    EXPECT_FALSE(PathMapC::confineName(outside.slashed(), "job.x06", path)) << "not a drive directory";
}
