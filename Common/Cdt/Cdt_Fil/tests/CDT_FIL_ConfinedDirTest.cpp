#include "Cdt/Cdt_Fil/CDT_FIL_ConfinedDir.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileDelete.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileDownload.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileTransfer.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileUpload.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "TestSupport.h"

using namespace CDT::FIL;
namespace fs = std::filesystem;

namespace {

using LastT = ConfinedDirC::LastT;

void put(const fs::path& file, const std::string& text)
{
    TestSupport::writeBytes(file, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string text(const fs::path& file)
{
    const auto bytes = TestSupport::readBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

// Every entry under `root`: files by their contents, links by their target.
std::map<std::string, std::string> tree(const fs::path& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_symlink()) {
            entries[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_regular_file()) {
            entries[name] = text(entry.path());
        } else {
            entries[name] = "/";
        }
    }
    return entries;
}

bool sameDirectory(int fd, const fs::path& expected)
{
    struct stat held {};
    struct stat there {};
    return ::fstat(fd, &held) == 0 && ::stat(expected.c_str(), &there) == 0 && held.st_dev == there.st_dev &&
           held.st_ino == there.st_ino;
}

} // namespace

// Paths walked over their drive: links that stay on it are followed
// (relative ones, and absolute ones under the drive's directory as set or
// as the system spells it), anything that leads off it, or too far, is not.
TEST(ConfinedDir, WalksFollowOnlyLinksThatStayOnTheDrive)
{
    BSS::HAL::TEST::TestRootT root;
    TestSupport::TempDir outside{"outside"};
    put(outside / "secret.dat", "secret");
    const std::string drive = BSS::HAL::PathMapC::getRamDiskPath();
    const fs::path data = fs::path(drive) / "Data";
    fs::create_directories(data / "inner");
    put(data / "top.dat", "top");
    put(data / "inner" / "file.dat", "file");
    fs::create_directory_symlink("inner", data / "rel");
    fs::create_directory_symlink(data / "inner", data / "abs");
    fs::create_directory_symlink(fs::canonical(data) / "inner", data / "canon");
    fs::create_symlink("inner/file.dat", data / "relfile.dat");
    fs::create_directory_symlink("../Data/inner", data / "up");
    fs::create_directory_symlink("..", data / "driveroot");
    fs::create_directory_symlink(outside.path(), data / "out");
    fs::create_directory_symlink("../../..", data / "outrel");
    fs::create_symlink(outside / "secret.dat", data / "outfile.dat");
    fs::create_symlink(outside / "absent.dat", data / "dangle.dat");
    fs::create_symlink("inner/absent.dat", data / "dangleinside.dat");
    fs::create_symlink("loop", data / "loop");
    fs::create_directory_symlink(BSS::HAL::PathMapC::getCFCardPath(), data / "otherdrive");

    const struct {
        std::string path; // below Data/
        LastT last;
        std::string directory; // below Data/; empty: refused
        std::string name;
    } cases[] = {
        {"top.dat", LastT::FOLLOW, ".", "top.dat"},
        {"inner/file.dat", LastT::FOLLOW, "inner", "file.dat"},
        {"rel/file.dat", LastT::FOLLOW, "inner", "file.dat"},
        {"abs/file.dat", LastT::FOLLOW, "inner", "file.dat"},
        {"canon/file.dat", LastT::FOLLOW, "inner", "file.dat"},
        {"relfile.dat", LastT::FOLLOW, "inner", "file.dat"},
        {"relfile.dat", LastT::KEEP, ".", "relfile.dat"},
        {"up/file.dat", LastT::FOLLOW, "inner", "file.dat"},
        {"driveroot/Data/top.dat", LastT::FOLLOW, ".", "top.dat"},
        {"rel/new.dat", LastT::FOLLOW, "inner", "new.dat"},
        {"rel/*.dat", LastT::FOLLOW, "inner", "*.dat"},
        {"out", LastT::KEEP, ".", "out"}, // the link itself, as a delete takes it
        {"out", LastT::FOLLOW, "", ""},
        {"out/secret.dat", LastT::FOLLOW, "", ""},
        {"out/*", LastT::KEEP, "", ""},
        {"outrel/etc/hostname", LastT::FOLLOW, "", ""},
        {"outfile.dat", LastT::FOLLOW, "", ""},
        {"dangle.dat", LastT::FOLLOW, "", ""},
        {"dangleinside.dat", LastT::FOLLOW, "", ""},
        {"loop/x.dat", LastT::FOLLOW, "", ""},
        {"loop", LastT::FOLLOW, "", ""},
        {"otherdrive/x.dat", LastT::FOLLOW, "", ""},
        {"missing/x.dat", LastT::FOLLOW, "", ""},
        {"top.dat/x.dat", LastT::FOLLOW, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ConfinedDirC dir;
        const bool opened = dir.open((data / c.path).c_str(), c.last);
        ASSERT_EQ(opened, !c.directory.empty());
        EXPECT_EQ(dir.isOpen(), opened);
        if (opened) {
            EXPECT_TRUE(sameDirectory(dir.directory(), data / c.directory));
            EXPECT_EQ(dir.name(), c.name);
        }
    }

    ConfinedDirC dir;
    EXPECT_FALSE(dir.open((outside / "secret.dat").c_str(), LastT::FOLLOW)) << "off the drives";
    EXPECT_FALSE(dir.open((drive + "/Data/top.dat").c_str(), LastT::FOLLOW)) << "starting again at the top";

    // Directories on the way are made on request, through the walk.
    ASSERT_TRUE(dir.open((data / "rel/made/deeper/x.dat").c_str(), LastT::FOLLOW, true));
    EXPECT_TRUE(sameDirectory(dir.directory(), data / "inner/made/deeper"));
    EXPECT_FALSE(dir.open((data / "out/made/x.dat").c_str(), LastT::FOLLOW, true));
    EXPECT_FALSE(fs::exists(outside / "made"));

    // The entry is opened without following a link put there since.
    ASSERT_TRUE(dir.open((data / "relfile.dat").c_str(), LastT::FOLLOW));
    const int fd = dir.openEntry(O_RDONLY);
    ASSERT_GE(fd, 0);
    char read[8] = {};
    EXPECT_EQ(::read(fd, read, sizeof read), 4);
    EXPECT_STREQ(read, "file");
    ::close(fd);
    ASSERT_TRUE(dir.open((data / "new.dat").c_str(), LastT::FOLLOW));
    fs::create_symlink(outside / "secret.dat", data / "new.dat");
    EXPECT_LT(dir.openEntry(O_RDONLY), 0);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(text(outside / "secret.dat"), "secret");
}

// A second process (here a thread) swaps a directory on the way for a link
// that leads off the drive and back, as fast as it can, while the file
// sessions run on names through it: whatever they find, nothing outside is
// read, written or removed, and links that stay on the drive keep working.
TEST(ConfinedDir, LinksSwappedInBetweenCheckAndUseLeadNowhere)
{
    BSS::HAL::TEST::TestRootT root;
    TestSupport::TempDir outside{"outside"};
    put(outside / "victim.dat", "SECRET-OUTSIDE");
    put(outside / "old.del", "keep me");
    put(outside / "only-outside.txt", "x");
    const auto outsideBefore = tree(outside.path());

    const fs::path data = fs::path(BSS::HAL::PathMapC::getRamDiskPath()) / "Data";
    fs::create_directories(data / "flip");
    put(data / "flip" / "victim.dat", "inside");
    put(data / "source.dat", "copied in");
    fs::create_directory_symlink(outside.path(), data / "spare");
    fs::create_directory_symlink(data / "flip", data / "abslink");
    const std::string flip = (data / "flip").string() + "/";

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const std::string a = (data / "flip").string();
        const std::string b = (data / "spare").string();
        while (!stop.load()) {
            ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
        }
    });

    const std::string secret = "SECRET-OUTSIDE";
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        FileDownloadC download(1800);
        if (download.setup((flip + "victim.dat").c_str(), 100) == CPI::RC_OK && download.execute(1) == CPI::RC_OK) {
            const auto& block = download.getTransferInformation();
            EXPECT_NE(std::string(reinterpret_cast<const char*>(block.buffer), block.length), secret);
        }
        download.abort();

        FileUploadC upload(1800);
        if (upload.setup((flip + "up.dat").c_str(), 1) == CPI::RC_OK) {
            (void)upload.execute(1, 3, "new"); // the swap decides; only what lands outside is checked
        }
        FileUploadC deeper(1800);
        if (deeper.setup((flip + "made/up.dat").c_str(), 1, true) == CPI::RC_OK) {
            (void)deeper.execute(1, 3, "new"); // the swap decides; only what lands outside is checked
        }

        FileDeleteC().execute((flip + "*.del").c_str(), nullptr);

        FileListC list;
        if (list.setup((flip + "*").c_str()) == CPI::RC_OK) {
            unsigned long matches = 0;
            (void)list.getNumFileMatches(matches); // none counted lists nothing
            for (unsigned long i = 0; i < matches && list.execute(i == 0 ? 0 : 1) == CPI::RC_OK; ++i) {
                EXPECT_STRNE(list.getFileInformation().name, "only-outside.txt");
            }
        }
        list.abort();

        FileTransferC copy;
        fs::remove(data / "copy.dat");
        if (copy.execute((flip + "victim.dat").c_str(), (data / "copy.dat").c_str(), true) == 1) {
            EXPECT_NE(text(data / "copy.dat"), secret);
        }
        // The swap decides how many are copied; only what lands outside is checked.
        (void)copy.execute((data / "source.dat").c_str(), (flip + "victim.dat").c_str(), true);
        (void)copy.execute((data / "source.dat").c_str(), (flip + "*.dat").c_str(), true);
    }
    stop = true;
    swapper.join();

    EXPECT_EQ(tree(outside.path()), outsideBefore);
    // The swapper has stopped with the directory under one of its two names;
    // an absolute link to it still leads there.
    const fs::path inside = fs::is_symlink(data / "flip") ? data / "spare" : data / "flip";
    fs::remove(data / "abslink");
    fs::create_directory_symlink(inside, data / "abslink");
    FileDownloadC download(1800);
    ASSERT_EQ(download.setup((data / "abslink" / "victim.dat").c_str(), 100), CPI::RC_OK);
    ASSERT_EQ(download.execute(1), CPI::RC_OK);
    const auto& block = download.getTransferInformation();
    const std::string found(reinterpret_cast<const char*>(block.buffer), block.length);
    EXPECT_TRUE(found == "inside" || found == "copied in") << found;
}

namespace {

// The names a listing by `pattern` shows, in order.
std::vector<std::string> listedNames(const std::string& pattern)
{
    std::vector<std::string> names;
    FileListC list;
    unsigned long matches = 0;
    if (list.setup(pattern.c_str()) == CPI::RC_OK && list.getNumFileMatches(matches) == CPI::RC_OK) {
        for (unsigned long i = 0; i < matches && list.execute(i == 0 ? 0 : 1) == CPI::RC_OK; ++i) {
            names.emplace_back(list.getFileInformation().name);
        }
    }
    list.abort();
    return names;
}

std::string downloaded(const std::string& path)
{
    FileDownloadC download(1800);
    if (download.setup(path.c_str(), 100) != CPI::RC_OK || download.execute(1) != CPI::RC_OK) {
        return "(not found)";
    }
    const auto& block = download.getTransferInformation();
    return std::string(reinterpret_cast<const char*>(block.buffer), block.length);
}

} // namespace

// One rule for letter case on the drives, in every file session: names keep
// the case they were written with, and a name finds the entry that differs
// from it only in case when the exact one is not there. Directories on the
// way match the same way. A name without wildcards names one entry.
TEST(ConfinedDir, NamesMatchWithoutRegardToCaseAndKeepTheirs)
{
    BSS::HAL::TEST::TestRootT root;
    const fs::path data = fs::path(BSS::HAL::PathMapC::getRamDiskPath()) / "Data";
    fs::create_directories(data / "Jobs");
    put(data / "Jobs" / "report.txt", "first");
    const std::string jobs = (data / "JOBS").string() + "/";

    FileUploadC upload(1800);
    ASSERT_EQ(CPI::RC_OK, upload.setup((jobs + "Report.TXT").c_str(), 1));
    ASSERT_EQ(CPI::RC_OK, upload.execute(1, 6, "second"));
    EXPECT_EQ((std::map<std::string, std::string>{{"Jobs", "/"}, {"Jobs/report.txt", "second"}}), tree(data))
        << "the upload replaced the file of that name, spelt as it was";
    EXPECT_EQ("second", downloaded(jobs + "REPORT.txt"));
    EXPECT_EQ((std::vector<std::string>{"report.txt"}), listedNames(jobs + "rePort.txt"));
    EXPECT_EQ(1, FileDeleteC().execute((jobs + "REPORT.TXT").c_str(), nullptr));
    EXPECT_FALSE(fs::exists(data / "Jobs" / "report.txt"));

    // Names that differ only in case, made behind the drive's back: each
    // session by one name takes the same single entry, the exact one first.
    put(data / "Jobs" / "a.txt", "lower");
    put(data / "Jobs" / "A.TXT", "upper");
    EXPECT_EQ("upper", downloaded(jobs + "A.TXT"));
    EXPECT_EQ("lower", downloaded(jobs + "a.txt"));
    EXPECT_EQ("upper", downloaded(jobs + "A.txt")) << "the first by byte order";
    EXPECT_EQ((std::vector<std::string>{"A.TXT"}), listedNames(jobs + "A.txt"));
    EXPECT_EQ(2u, listedNames(jobs + "*.txt").size()) << "a pattern matches every case";
    EXPECT_EQ(1, FileDeleteC().execute((jobs + "a.txt").c_str(), nullptr));
    EXPECT_EQ((std::map<std::string, std::string>{{"Jobs", "/"}, {"Jobs/A.TXT", "upper"}}), tree(data));

    // A new name is written as given; a directory made on the way too.
    FileUploadC made(1800);
    ASSERT_EQ(CPI::RC_OK, made.setup((jobs + "Area/New.Txt").c_str(), 1, true));
    ASSERT_EQ(CPI::RC_OK, made.execute(1, 3, "new"));
    EXPECT_EQ("new", text(data / "Jobs" / "Area" / "New.Txt"));
    EXPECT_EQ("new", downloaded(jobs + "AREA/new.txt"));
}
