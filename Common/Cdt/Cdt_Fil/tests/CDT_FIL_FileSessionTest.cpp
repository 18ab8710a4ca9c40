/*
 * Exercises the block-wise download, upload and listing sessions and the one-call delete and copy,
 * against real files under a drive root that belongs to each test. The fixture makes a Data
 * directory there, and its write() fills files with a known pattern. A session is set up with a
 * path, moved on by execute() with a number, and ended by block 0, by abort() or by its last step;
 * the tests check which numbers are refused at each point. The later tests look at what is left on
 * disk: replacement files, links, case variants, copies killed half-way and a FIFO as target.
 */
#include "Cdt/Cdt_Fil/CDT_FIL_FileDelete.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileDownload.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileSessionCodes.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileTransfer.h"
#include "Cdt/Cdt_Fil/CDT_FIL_FileUpload.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Cpi/CPI_ResultCodes.h"
#include "KillSweep.h"
#include "os/ReplaceFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace CDT::FIL;
namespace fs = std::filesystem;

namespace {

// Shared by the tests of this file, CopyKillTest included. Each test gets a new fixture object, so
// files and directories made by one test do not reach the next.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // m_root is a member and so already constructed here, before the path map is asked for the
        // drive's path.
        m_dir = std::string(BSS::HAL::PathMapC::getRamDiskPath()) + "Data/";
        fs::create_directories(m_dir);
    }

    // Writes a file of the given size and returns its contents for comparison. An existing file of
    // that name is truncated first.
    std::string write(const std::string& name, size_t size)
    {
        std::string content(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            // The term i * 7 alone repeats after 256 bytes; i / 251 shifts it so that blocks
            // differ. The blocks of 1800 start with 0, 63 (12600 + 7 = 12607, low byte 63) and
            // 126, so a block read from the wrong offset is noticed.
            content[i] = static_cast<char>(i * 7 + i / 251);
        }
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // on disk when the caller goes on.
        std::ofstream(m_dir + name, std::ios::binary) << content;
        return content;
    }

    BSS::HAL::TEST::TestRootT m_root;
    // Ends in a slash, so that a file name can be appended directly.
    std::string m_dir;
};

// Copies the block the last execute() delivered. The length decides, not a terminator, because the
// pattern contains zero bytes; its very first byte is one.
std::string blockOf(const FileDownloadC& download)
{
    const auto& info = download.getTransferInformation();
    return std::string(reinterpret_cast<const char*>(info.buffer), info.length);
}

} // namespace

// Covers one download session from set-up to close, then the size that divides evenly and the
// refused set-ups.
TEST_F(SessionTest, DownloadReturnsTheBlockAsked)
{
    const std::string content = write("job.x06", 4000);
    FileDownloadC download(1800);
    ASSERT_EQ(download.setup((m_dir + "job.x06").c_str(), 1800), CPI::RC_OK);
    // 4000 bytes in blocks of 1800 make 1800 + 1800 + 400, so the count is rounded up to 3.
    EXPECT_EQ(download.getTransferInformation().blocks, 3);
    EXPECT_STREQ(download.getTransferInformation().name, "job.x06");
    // Free choice of the block starts only after block 1 was delivered. The refusal does not end
    // the session: block 1 is accepted next.
    EXPECT_EQ(download.execute(2), RC_FILE_OUT_OF_SEQUENCE); // block 1 first
    ASSERT_EQ(download.execute(1), CPI::RC_OK);
    EXPECT_EQ(blockOf(download), content.substr(0, 1800));
    // Out of order: block 3 is the last 400 bytes, whatever came before.
    ASSERT_EQ(download.execute(3), CPI::RC_OK);
    EXPECT_EQ(blockOf(download), content.substr(3600));
    ASSERT_EQ(download.execute(2), CPI::RC_OK);
    EXPECT_EQ(blockOf(download), content.substr(1800, 1800));
    ASSERT_EQ(download.execute(2), CPI::RC_OK); // asked again after a lost reply
    EXPECT_EQ(download.getTransferInformation().block, 2);
    // The file has 3 blocks, so 4 is past its end. The session survives this too, as the following
    // block 0 still finds it open.
    EXPECT_EQ(download.execute(4), RC_FILE_OUT_OF_SEQUENCE);
    // Block 0 closes the session, after which even block 1 needs a new set-up.
    EXPECT_EQ(download.execute(0), CPI::RC_OK);
    EXPECT_EQ(download.execute(1), RC_FILE_NOT_SET_UP);

    // 3600 is exactly twice 1800: there must be 2 blocks, the second one full, and no empty third.
    write("even.dat", 3600);
    ASSERT_EQ(download.setup((m_dir + "even.dat").c_str(), 1800), CPI::RC_OK);
    EXPECT_EQ(download.getTransferInformation().blocks, 2);
    ASSERT_EQ(download.execute(1), CPI::RC_OK);
    ASSERT_EQ(download.execute(2), CPI::RC_OK);
    EXPECT_EQ(download.getTransferInformation().length, 1800);
    // Delivering the last block does not close the download, since the peer may ask for it again;
    // only block 0 or abort() frees the object for another set-up.
    EXPECT_EQ(download.setup((m_dir + "even.dat").c_str(), 1800), CPI::RC_NOTOK); // still open
    download.abort();
    // The block size may not exceed the 1800 given to the constructor. That the answer is not
    // RC_NOTOK also shows that abort() closed the session.
    EXPECT_EQ(download.setup((m_dir + "even.dat").c_str(), 1801), RC_FILE_OUT_OF_SEQUENCE);
    EXPECT_EQ(download.setup((m_dir + "missing.dat").c_str(), 100), RC_FILE_NOT_READABLE);
}

// Tries paths that climb with ".." or lie outside the drive on each of the five classes. The
// sessions report an invalid parameter, the delete counts 0 files, and the copy returns -1.
TEST_F(SessionTest, NamesLeavingTheDriveAreRefused)
{
    // A file that the delete below would hit if its pattern were accepted.
    write("job.x06", 10);
    const std::string escape = m_dir + "../../../../../../etc/passwd";
    FileDownloadC download(450);
    EXPECT_EQ(download.setup(escape.c_str(), 450), CPI::RC_IVPARAM);
    EXPECT_EQ(download.setup("/etc/passwd", 450), CPI::RC_IVPARAM);
    FileUploadC upload(450);
    EXPECT_EQ(upload.setup((m_dir + "../evil.txt").c_str(), 1), CPI::RC_IVPARAM);
    // The first parent_path() only drops the trailing slash of m_dir, the second goes up one
    // directory, which is where "../evil.txt" would have landed.
    EXPECT_FALSE(fs::exists(fs::path(m_dir).parent_path().parent_path() / "evil.txt"));
    FileListC list;
    EXPECT_EQ(list.setup((m_dir + "../*.*").c_str()), CPI::RC_IVPARAM);
    FileDeleteC del;
    // The pattern leads back into Data itself and would match job.x06, yet it is refused for the
    // ".." in it.
    EXPECT_EQ(del.execute((m_dir + "../Data/*.*").c_str(), nullptr), 0);
    EXPECT_TRUE(fs::exists(m_dir + "job.x06"));
    FileTransferC copy;
    // -1 stands for a refused name, unlike the 0 that the other tests expect when no file was
    // copied.
    EXPECT_EQ(copy.execute((m_dir + "job.x06").c_str(), (m_dir + "../../x06").c_str(), true), -1);
}

// Uploads take their blocks strictly in order, unlike downloads. The first upload is abandoned
// after 2 of 4 blocks and must leave no file, the second is completed and must stay.
TEST_F(SessionTest, UploadKeepsOnlyCompleteFiles)
{
    const std::string path = m_dir + "up.dat";
    FileUploadC upload(1800);
    ASSERT_EQ(upload.setup(path.c_str(), 4), CPI::RC_OK);
    EXPECT_STREQ(upload.getFileNameDevice(), path.c_str());
    // Nine letters and the terminator, so 10 bytes are sent as a block.
    const char data[10] = "abcdefghi";
    EXPECT_EQ(upload.execute(2, 10, data), RC_FILE_OUT_OF_SEQUENCE);
    EXPECT_EQ(upload.execute(1, 10, data), CPI::RC_OK);
    EXPECT_EQ(upload.execute(2, 10, data), CPI::RC_OK);
    // Block 2 was the last one taken, so 3 is due and 4 would leave a gap.
    EXPECT_EQ(upload.execute(4, 10, data), RC_FILE_OUT_OF_SEQUENCE);
    // The right number, but one byte more than the block size of 1800. The refusal has to come
    // before the data is read, as the array holds only 10 bytes.
    EXPECT_EQ(upload.execute(3, 1801, data), RC_FILE_OUT_OF_SEQUENCE);
    upload.abort();
    EXPECT_FALSE(fs::exists(path));

    ASSERT_EQ(upload.setup(path.c_str(), 2), CPI::RC_OK);
    EXPECT_EQ(upload.execute(1, 10, data), CPI::RC_OK);
    EXPECT_EQ(upload.execute(2, 5, data), CPI::RC_OK);
    EXPECT_EQ(upload.execute(3, 5, data), RC_FILE_OUT_OF_SEQUENCE); // beyond the announced number
    // The upload was complete with block 2, so this abort has nothing to undo: the file keeps its
    // 10 + 5 = 15 bytes.
    upload.abort();
    EXPECT_EQ(fs::file_size(path), 15u);
}

// An upload over a file that exists keeps the old contents until the last
// block arrived; one that stops early leaves the old file as it was and no
// partial file beside it.
TEST_F(SessionTest, UploadOverAFileReplacesItOnlyWhenComplete)
{
    const std::string old = write("up.dat", 300);
    const std::string path = m_dir + "up.dat";
    // Opens the path anew at each call, so it sees whichever file bears the name at that moment.
    const auto contents = [&path] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Lists the whole directory, so that a leftover is found whatever its name.
    const auto names = [this] {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            found.insert(entry.path().filename().string());
        }
        return found;
    };
    const char data[10] = "abcdefghi";
    FileUploadC upload(1800);
    // Both ways of ending an upload early must have the same outcome. The second round also shows
    // that the same object can be set up again after a block 0.
    for (const bool stopByBlockZero : {true, false}) {
        SCOPED_TRACE(stopByBlockZero ? "stopped by block 0" : "abandoned");
        ASSERT_EQ(upload.setup(path.c_str(), 3), CPI::RC_OK);
        EXPECT_EQ(upload.execute(1, 10, data), CPI::RC_OK);
        EXPECT_EQ(upload.execute(2, 10, data), CPI::RC_OK);
        EXPECT_EQ(contents(), old) << "still the old file while the upload runs";
        if (stopByBlockZero) {
            // Block 0 carries no data, so a length of 0 and a null pointer are valid here.
            EXPECT_EQ(upload.execute(0, 0, nullptr), CPI::RC_OK);
        } else {
            upload.abort();
        }
        EXPECT_EQ(contents(), old);
        EXPECT_EQ(names(), std::set<std::string>{"up.dat"}) << "no partial file left";
    }

    ASSERT_EQ(upload.setup(path.c_str(), 2), CPI::RC_OK);
    EXPECT_EQ(upload.execute(1, 10, data), CPI::RC_OK);
    EXPECT_EQ(upload.execute(2, 5, data), CPI::RC_OK);
    // Checked before abort(), to show that the last block itself puts the new file in place and no
    // closing call is needed.
    EXPECT_EQ(contents(), std::string(data, 10) + std::string(data, 5)) << "in place at the last block";
    upload.abort();
    EXPECT_EQ(contents(), std::string(data, 10) + std::string(data, 5));
    EXPECT_EQ(names(), std::set<std::string>{"up.dat"});
}

// The temporary a dead upload left is taken away by the first upload into
// its directory in this run, also when that upload is abandoned; the
// directory is read for them once, not at every upload.
TEST_F(SessionTest, TheFirstUploadIntoADirectoryClearsItsStaleTemporaries)
{
    // Gives only the names that OS::isReplacementTemporary() recognises, so finished files in the
    // directory do not disturb the comparison.
    const auto temporaries = [this] {
        std::set<std::string> found;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            if (OS::isReplacementTemporary(entry.path().filename().string())) {
                found.insert(entry.path().filename().string());
            }
        }
        return found;
    };
    write("up.dat:Ab3xY9", 10); // as a writer killed on the way leaves it
    const char data[4] = "abc";
    FileUploadC upload(450);
    ASSERT_EQ(upload.setup((m_dir + "new.dat").c_str(), 1), CPI::RC_OK);
    upload.abort();
    // No block was sent and the upload was abandoned, so the set-up alone must have done the
    // clearing.
    EXPECT_EQ(temporaries(), std::set<std::string>{}) << "cleared at the set-up";

    // Planted after the directory was cleared. Its survival below proves that the second upload
    // did not read the directory for leftovers again.
    write("up.dat:Cd4zW0", 10);
    ASSERT_EQ(upload.setup((m_dir + "up.dat").c_str(), 1), CPI::RC_OK);
    EXPECT_EQ(upload.execute(1, 3, data), CPI::RC_OK);
    upload.abort();
    EXPECT_EQ(temporaries(), std::set<std::string>{"up.dat:Cd4zW0"}) << "the directory was swept in this run";
    // The leftover bears the name of this very target and still does not hinder the upload, which
    // puts its 3 bytes in place.
    EXPECT_EQ(fs::file_size(m_dir + "up.dat"), 3u);

    // A directory made anew under the name is another directory (the old
    // one is kept aside, so the new one cannot take over its inode).
    const std::string aside = m_dir.substr(0, m_dir.size() - 1) + ".old";
    fs::rename(m_dir, aside);
    fs::create_directories(m_dir);
    write("up.dat:Ef5aB1", 10);
    ASSERT_EQ(upload.setup((m_dir + "up.dat").c_str(), 1), CPI::RC_OK);
    upload.abort();
    // The path is the same as before but the leftover is gone, so having cleared the old directory
    // does not count for the new one.
    EXPECT_EQ(temporaries(), std::set<std::string>{});
}

// A pattern copy takes the matched names only where they stay in their
// directories: links there that lead out are not read through, nor written
// through.
TEST_F(SessionTest, PatternCopiesNeitherReadNorWriteThroughLinksLeadingOut)
{
    // A directory apart from the test's drive, holding one file to be read by mistake and one to
    // be overwritten by mistake.
    TestSupport::TempDir outside{"outside"};
    std::ofstream(outside.path() / "secret.asc", std::ios::binary) << "secret";
    std::ofstream(outside.path() / "kept.asc", std::ios::binary) << "kept";
    write("a.asc", 3);
    write("b.asc", 4);
    fs::create_symlink(outside.path() / "secret.asc", m_dir + "s.asc");
    const std::string target = std::string(BSS::HAL::PathMapC::getCFCardPath()) + "Data/";
    fs::create_directories(target);
    fs::create_symlink(outside.path() / "kept.asc", target + "b.asc");

    FileTransferC copy;
    // Three names match. s.asc is skipped because its source leads out, b.asc because its target
    // does, which leaves 1 copy although overwriting is allowed.
    EXPECT_EQ(copy.execute((m_dir + "*.asc").c_str(), (target + "*.asc").c_str(), true), 1) << "a.asc only";
    EXPECT_EQ(fs::file_size(target + "a.asc"), 3u);
    EXPECT_FALSE(fs::exists(target + "s.asc")) << "the outside file is not read through the link";
    std::ifstream kept(outside.path() / "kept.asc", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept") << "nor written through one";
}

// A pattern copy treats each match as a single copy of it would: a link that
// stays on the drive is followed, for reading and for writing, and a target
// that differs from the match only in case is the one written.
TEST_F(SessionTest, PatternCopiesFollowLinksOnTheDriveAndFindCaseVariants)
{
    write("a.asc", 3);
    write("b.asc", 4);
    // The link text is relative, so it is resolved from the link's own directory and stays on the
    // drive.
    fs::create_symlink("a.asc", m_dir + "l.asc");
    const std::string target = std::string(BSS::HAL::PathMapC::getCFCardPath()) + "Data/";
    fs::create_directories(target);
    std::ofstream(target + "A.ASC", std::ios::binary) << "old";
    std::ofstream(target + "real.bin", std::ios::binary) << "old";
    fs::create_symlink("real.bin", target + "b.asc");

    FileTransferC copy;
    // The matches are a.asc, b.asc and l.asc. They end up in A.ASC, in real.bin through the link
    // b.asc, and in a new l.asc.
    EXPECT_EQ(copy.execute((m_dir + "*.asc").c_str(), (target + "*.asc").c_str(), true), 3);
    const struct {
        const char* name;
        uintmax_t size;
    } expected[] = {{"A.ASC", 3}, {"real.bin", 4}, {"l.asc", 3}};
    for (const auto& e : expected) {
        // symlink_status() does not follow links, so a link would fail this check: l.asc must
        // arrive as a file with the contents, not as a copied link.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target + e.name))) << e.name;
        EXPECT_EQ(fs::file_size(target + e.name), e.size) << e.name;
    }
    EXPECT_TRUE(fs::is_symlink(target + "b.asc")) << "written where it leads";
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(target)) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"A.ASC", "b.asc", "l.asc", "real.bin"})) << "no second a.asc";

    // A target named by its directory alone takes the matches in it.
    const std::string other = std::string(BSS::HAL::PathMapC::getCFCardPath()) + "Other/";
    fs::create_directories(other);
    // The directory is empty, so all 3 matches are copied even without leave to overwrite.
    EXPECT_EQ(copy.execute((m_dir + "?.asc").c_str(), other.c_str(), false), 3);
    EXPECT_EQ(fs::file_size(other + "b.asc"), 4u);
}

// A listing starts with execute(0), which already delivers the first file, and goes on with
// execute(1).
TEST_F(SessionTest, ListingFileByFile)
{
    FileListC empty;
    // A pattern without a match is no error at the set-up, nor at execute(0); asking for a next
    // file is refused both before and after it.
    ASSERT_EQ(empty.setup((m_dir + "*.x06").c_str()), CPI::RC_OK);
    EXPECT_EQ(empty.execute(1), RC_FILE_OUT_OF_SEQUENCE);
    EXPECT_EQ(empty.execute(0), CPI::RC_OK);
    EXPECT_EQ(empty.execute(1), RC_FILE_OUT_OF_SEQUENCE);

    write("a.x06", 5);
    write("b.X06", 7);
    write("c.dat", 1);
    fs::create_directory(m_dir + "d.x06");
    FileListC list;
    EXPECT_EQ(list.execute(0), RC_FILE_NOT_SET_UP);
    ASSERT_EQ(list.setup((m_dir + "*.x06").c_str()), CPI::RC_OK);
    EXPECT_EQ(list.setup((m_dir + "*.x06").c_str()), CPI::RC_NOTOK);
    unsigned long matches = 0;
    ASSERT_EQ(list.getNumFileMatches(matches), CPI::RC_OK);
    // a.x06 and b.X06 count, as case is ignored. c.dat does not match, and d.x06 matches but is a
    // directory.
    EXPECT_EQ(matches, 2u);
    EXPECT_EQ(list.execute(0), CPI::RC_OK);
    EXPECT_EQ(list.execute(0), RC_FILE_OUT_OF_SEQUENCE);
    // Names are gathered in a set because the order in which the files are delivered is not fixed
    // here.
    std::set<std::string> seen = {list.getFileInformation().name};
    // The file just delivered is included: 2 at the first of two files, 1 at the last, where
    // lastFile turns to 1.
    EXPECT_EQ(list.getFileInformation().filesLeft, 2u);
    EXPECT_EQ(list.getFileInformation().lastFile, 0);
    ASSERT_EQ(list.execute(1), CPI::RC_OK);
    seen.insert(list.getFileInformation().name);
    EXPECT_EQ(list.getFileInformation().filesLeft, 1u);
    EXPECT_EQ(list.getFileInformation().lastFile, 1);
    EXPECT_EQ(list.execute(2), CPI::RC_OK);
    EXPECT_EQ(list.execute(1), RC_FILE_OUT_OF_SEQUENCE);
    EXPECT_EQ(seen, (std::set<std::string>{"a.x06", "b.X06"}));
    EXPECT_EQ(list.execute(3), CPI::RC_OK);
    // execute(3) ended the listing, so even the number of matches is no longer available.
    EXPECT_EQ(list.getNumFileMatches(matches), RC_FILE_NOT_SET_UP);
}

// Copies by pattern and by name to a second drive, then deletes there with and without a date
// limit. The results are numbers of files, not return codes.
TEST_F(SessionTest, DeleteAndCopyByPattern)
{
    write("a.asc", 3);
    write("b.asc", 4);
    write("c.txt", 5);
    const std::string target = std::string(BSS::HAL::PathMapC::getCFCardPath()) + "Data/";
    fs::create_directories(target);
    FileTransferC copy;
    EXPECT_EQ(copy.execute((m_dir + "*.asc").c_str(), (target + "*.asc").c_str(), false), 2);
    EXPECT_EQ(copy.execute((m_dir + "*.asc").c_str(), (target + "*.asc").c_str(), false), 0); // exist
    EXPECT_EQ(copy.execute((m_dir + "c.txt").c_str(), (target + "d.txt").c_str(), false), 1);
    // Source and target are one file. Nothing is copied even though overwriting is allowed.
    EXPECT_EQ(copy.execute((m_dir + "c.txt").c_str(), (m_dir + "c.txt").c_str(), true), 0);
    EXPECT_EQ(fs::file_size(target + "b.asc"), 4u);

    FileDeleteC del;
    BSS::TIM::YmdhmsC longAgo;
    longAgo.year = 2005;
    longAgo.month = 6;
    longAgo.day = 30;
    // The date is an upper limit on the creation time: files made today are newer than 2005 and
    // stay.
    EXPECT_EQ(del.execute((target + "*.asc").c_str(), &longAgo), 0); // created later
    BSS::TIM::YmdhmsC future = BSS::TIM::YmdhmsC::getCurrentTime();
    future.year = static_cast<uint16_t>(future.year + 1);
    // With a limit one year ahead, a.asc and b.asc are both old enough.
    EXPECT_EQ(del.execute((target + "*.asc").c_str(), &future), 2);
    // A null date sets no limit. Only d.txt is left by now, so the count is 1.
    EXPECT_EQ(del.execute((target + "*.*").c_str(), nullptr), 1);
    EXPECT_TRUE(fs::is_empty(target));
}

// A copy whose target is its own source, under another spelling or through
// a link that stays on the drive, leaves the file as it was.
TEST_F(SessionTest, CopyOntoItsOwnSourceKeepsIt)
{
    // The link dangles until the loop writes a.asc; creating it does not need its target.
    fs::create_symlink("a.asc", m_dir + "link.asc");
    const struct {
        const char* source;
        const char* target;
    } cases[] = {
        {"*.asc", "other.name"}, // a pattern into its own directory
        {"a.asc", "./a.asc"},
        {"a.asc", "link.asc"},
        {"link.asc", "a.asc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.source) + " -> " + c.target);
        // Written afresh for each case, so that damage done by one case is not carried into the
        // next.
        const std::string content = write("a.asc", 300);
        FileTransferC copy;
        EXPECT_EQ(copy.execute((m_dir + c.source).c_str(), (m_dir + c.target).c_str(), true), 0);
        std::ifstream in(m_dir + "a.asc", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), content);
    }
}

// A copy killed before any of its file-changing calls leaves an existing
// target with its old content or the whole new one, and a new target absent
// or whole; the next upload into the directory takes away the temporary a
// killed copy left.
class CopyKillTest : public SessionTest {};

// Runs the copy over and over, killed before a different call each time, and checks what is left
// on disk after each kill. This is done once with a target to replace and once without.
TEST_F(CopyKillTest, ACopyLeavesItsTargetAsBeforeOrWholeWhereverItIsKilled)
{
    struct Case {
        const char* what;
        bool overwrite;  // and the target is there before
    };
    const std::string target = m_dir + "target.dat";
    // 700 equal bytes against 20000 patterned ones: the old, the new and a partly written target
    // cannot be confused.
    const std::string old(700, 'o');
    for (const Case& c : {Case{"onto an existing file", true}, Case{"to a new name", false}}) {
        SCOPED_TRACE(c.what);
        std::string fresh;
        TestSupport::KillSweep sweep(m_dir);
        // Puts the directory back to the starting state, as a killed run leaves it changed.
        sweep.before([&] {
            fs::remove_all(m_dir);
            fs::create_directories(m_dir);
            fresh = write("source.dat", 20000);
            if (c.overwrite) {
                std::ofstream(target, std::ios::binary) << old;
            }
        });
        const auto copy = [&] {
            // A result other than one copied file is thrown, so that a copy which merely failed is
            // not taken for one that finished.
            if (FileTransferC().execute((m_dir + "source.dat").c_str(), target.c_str(), c.overwrite) != 1) {
                throw std::runtime_error("copy failed");
            }
        };
        long tried = 0;
        const TestSupport::KillSweep::Run whole = sweep.sweep(copy, [&](const TestSupport::KillSweep::Run& run) {
            ++tried;
            std::ifstream in(target, std::ios::binary);
            const std::string now(std::istreambuf_iterator<char>(in), {});
            // For a new name the check is on existence, not contents: an empty target would read
            // the same as an absent one but already counts as a half-made file.
            const bool asBefore = c.overwrite ? now == old : !fs::exists(target);
            EXPECT_TRUE(asBefore || now == fresh) << "killed before " << run.killedCall() << ": " << now.size()
                                                  << " bytes";
            // Uploads under an unrelated name and gives up at once; the set-up is what clears away
            // the killed copy's temporary.
            FileUploadC upload(450);
            EXPECT_EQ(upload.setup((m_dir + "other.dat").c_str(), 1, false), CPI::RC_OK);
            upload.abort();
            for (const auto& entry : fs::directory_iterator(m_dir)) {
                EXPECT_FALSE(OS::isReplacementTemporary(entry.path().filename().string())) << entry.path();
            }
            // Hands the outcome of the checks back to the sweep. The number of tries is therefore
            // counted separately and printed beside the number of calls.
            return !HasFailure();
        });
        std::printf("%s: %ld of %zu kill points tried\n", c.what, tried, whole.calls.size());
        (void)sweep.run(0, copy);
        // Read after a run that was not killed: the copy must then have delivered the whole new
        // contents.
        std::ifstream in(target, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), fresh);
    }
}

// A copy writes into a plain file only: a FIFO under the target's name is
// not fed when a reader is there, and not waited on when none is.
TEST_F(SessionTest, CopyOntoAFifoNeitherFeedsNorWaitsOnIt)
{
    write("a.asc", 30);
    const std::string source = m_dir + "a.asc";
    const std::string fifo = m_dir + "pipe.asc";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // A non-blocking open for reading succeeds without a writer. With this reader present, a
    // writer's open would not block either, so only the copy's own check can keep data out.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(FileTransferC().execute(source.c_str(), fifo.c_str(), true), 0);
    char byte = 0;
    // 0 means that no writer has the pipe open, -1 that one has but sent nothing; a result of 1
    // would be a byte of a.asc.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing went into the pipe";
    ::close(reader);

    // Now there is no reader, and a plain open for writing would block. The copy therefore runs in
    // its own thread, and the flag is atomic because this thread polls it meanwhile.
    std::atomic<bool> done{false};
    std::thread copier([&] {
        EXPECT_EQ(FileTransferC().execute(source.c_str(), fifo.c_str(), true), 0);
        done = true;
    });
    // Polled instead of joining at once, since a join on a blocked copy would hang the test rather
    // than fail it.
    const bool returned = TestSupport::eventually([&] { return done.load(); });
    if (!returned) {
        // A reader lets the waiting copy go, so that the test ends.
        const int late = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        copier.join();
        ::close(late);
    } else {
        copier.join();
    }
    EXPECT_TRUE(returned) << "the copy waited for a reader of the pipe";
}
