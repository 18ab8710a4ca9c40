// Projects of a work directory: control files, the project list, create,
// open, close, reopen and remove.
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/Krf/KRF_Internal.h"

#include "ODB/Odb_Dbs/St4/ST4I_Write.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"

#include "KillSweep.h"
#include "os/SharedMemory.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <tuple>

namespace {

using St4Test::sampleProject;
using St4Test::St4Fixture;
namespace fs = std::filesystem;

// Little-endian bytes appended field by field.
struct Bytes {
    std::vector<std::uint8_t> b;
    template <typename T>
    Bytes& le(T v)
    {
        std::uint8_t raw[sizeof v];
        std::memcpy(raw, &v, sizeof v);
        b.insert(b.end(), raw, raw + sizeof v);
        return *this;
    }
    Bytes& text(const char* s)
    {
        b.insert(b.end(), s, s + std::strlen(s) + 1);
        return *this;
    }
    Bytes& zeros(std::size_t n)
    {
        b.insert(b.end(), n, 0);
        return *this;
    }
};

Bytes rectBlock(const ST4_RECTBLOCK& r)
{
    Bytes x;
    x.le(r.aucCoordSys[0]).le(r.aucCoordSys[1]).le(r.aucCoordSys[2]);
    for (const ST4_RECTCORNER& c : {r.stCorner1, r.stCorner2}) {
        x.le(c.dX).le(c.dY).le(c.dZ).le(c.ulValue).le(c.ucValue);
    }
    return x;
}

// The control file of `p` as the format says: header, then the payload in
// its own order, the tail (last update, five descriptor ids, 50 slot
// states) and two zero bytes.
std::vector<std::uint8_t> goldenControlFile(const ST4_PROJECT& p)
{
    Bytes pay;
    pay.text(p.szName).le(p.usStatusFlag).le(p.usSubKind).le(p.usKind);
    pay.text(p.szCreator).text(p.szClient).text(p.szStreet).text(p.szMapReference);
    pay.le(p.usTrfSetRef).le(p.dCreationTime);
    pay.text(p.szFieldParty).text(p.szComment);
    pay.le(p.fTimeZone).le(p.ucLeapSeconds).le(p.ucAveragingMode).le(p.ucDatumForAveraging);
    pay.le(p.fAvgLimitPos).le(p.fAvgLimitHgt).le(p.fAbsDiffLimitEasting).le(p.fAbsDiffLimitNorthing);
    pay.le(p.fAbsDiffLimitHeight).le(p.fAbsDiffLimitCartesianX).le(p.fAbsDiffLimitCartesianY);
    pay.le(p.fAbsDiffLimitCartesianZ);
    pay.le(p.dIntersectionCircle).le(p.lCodeDescriptorSorting).le(p.ulCodelistManagerTemplateId).le(p.ulReserved);
    pay.text(p.szCodelistName);
    for (const ST4_RECTBLOCK* r : {&p.stRectWGS84, &p.stRectLocal, &p.stRectLocal2}) {
        const Bytes block = rectBlock(*r);
        EXPECT_EQ(61u, block.b.size());
        pay.b.insert(pay.b.end(), block.b.begin(), block.b.end());
    }
    pay.le(p.dLastUpdate);
    for (std::int32_t id : p.alQuadTreeDescId) {
        pay.le(id);
    }
    for (std::uint8_t s : p.aucSlotState) {
        pay.le(s);
    }
    pay.zeros(2);
    const std::size_t texts = std::strlen(p.szName) + std::strlen(p.szComment) + std::strlen(p.szCreator) +
                              std::strlen(p.szFieldParty) + std::strlen(p.szClient) + std::strlen(p.szStreet) +
                              std::strlen(p.szMapReference) + std::strlen(p.szCodelistName);
    EXPECT_EQ(346 + texts, pay.b.size());
    Bytes file;
    file.le(std::uint8_t(0x0D)).le(std::uint8_t(0x0C)).le(std::uint8_t(0x0B)).le(std::uint8_t(0x0A));
    file.le(std::uint8_t(4)).le(std::uint8_t(0)).le(std::uint8_t(1)).le(std::uint8_t(0));
    file.zeros(4).le(std::uint8_t(1)).le(std::uint8_t(0)).le(std::int16_t(pay.b.size()));
    file.b.insert(file.b.end(), pay.b.begin(), pay.b.end());
    return file.b;
}

double storedLastUpdate(const std::vector<std::uint8_t>& file)
{
    std::int16_t size = 0;
    std::memcpy(&size, file.data() + 14, 2);
    double d = 0;
    std::memcpy(&d, file.data() + 16 + size - 80, 8);
    return d;
}

// The shared open-project table as the format says: a count byte, then
// entries of directory (171), job name (97) and file name (65).
std::vector<std::uint8_t> goldenTable(const std::vector<std::array<std::string, 3>>& entries)
{
    std::vector<std::uint8_t> table(33301, 0);
    table[0] = std::uint8_t(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint8_t* e = table.data() + 1 + 333 * i;
        std::memcpy(e, entries[i][0].data(), entries[i][0].size());
        std::memcpy(e + 171, entries[i][1].data(), entries[i][1].size());
        std::memcpy(e + 268, entries[i][2].data(), entries[i][2].size());
    }
    return table;
}

std::vector<std::uint8_t> sharedTable()
{
    OS::SharedMemoryC table;
    bool fresh = false;
    EXPECT_EQ(0, table.open("DBM_FMObjPMTable", 33301, fresh));
    EXPECT_FALSE(fresh);
    return std::vector<std::uint8_t>(table.data(), table.data() + table.size());
}

class ProjectTest : public St4Fixture {
protected:
    // Keeps a copy of the work directory's files as they are now; the answer
    // puts them back (written over in place, so that descriptors open on
    // them stay on them) and removes what was made since.
    std::function<void()> filesAsNow()
    {
        const fs::path saved = m_dir / "saved";
        fs::remove_all(saved);
        fs::create_directories(saved);
        for (const auto& entry : fs::directory_iterator(m_work)) {
            EXPECT_TRUE(entry.is_regular_file()) << entry.path();
            fs::copy_file(entry.path(), saved / entry.path().filename());
        }
        return [saved, work = fs::path(m_work)] {
            for (const auto& entry : fs::directory_iterator(work)) {
                if (!fs::exists(saved / entry.path().filename())) {
                    fs::remove(entry.path());
                }
            }
            for (const auto& entry : fs::directory_iterator(saved)) {
                fs::copy_file(entry.path(), work / entry.path().filename(), fs::copy_options::overwrite_existing);
            }
        };
    }

    // Job PRJ0001 with vector V1, added by a writer (a copy of this process)
    // that died with the job open: its control file stores the vectors'
    // file as open.
    ::testing::AssertionResult jobLeftOpenByADeadWriter()
    {
        ST4_PROJECT job = sampleProject("Job", "PRJ0001");
        if (const short rc = ST4_Create(job); rc != ST4_OK) {
            return ::testing::AssertionFailure() << "create: " << rc;
        }
        const pid_t writer = fork();
        if (writer == -1) {
            return ::testing::AssertionFailure() << "fork: " << errno;
        }
        if (writer == 0) {
            short handle = 0;
            ST4_VECTOR v{};
            std::strcpy(v.szVectorId, "V1");
            ::_exit(open("PRJ0001", handle) == ST4_OK && ST4_Add(handle, v) == ST4_OK ? 0 : 1);  // never closed
        }
        int status = 0;
        if (waitpid(writer, &status, 0) != writer || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return ::testing::AssertionFailure() << "the writer did not add V1";
        }
        ST4_PROJECT left;
        if (ST4I_ReadControlFile(m_work + "PRJ0001.XCF", left) != ST4_OK ||
            left.aucSlotState[9] != ST4I_SLOT_OPEN) {
            return ::testing::AssertionFailure() << "the vectors' file is not stored as open";
        }
        if (const short rc = ST4_ForceProjectListRefresh(true); rc != ST4_OK) {
            return ::testing::AssertionFailure() << "list: " << rc;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(ProjectTest, CreateOpenCloseReopenKeepsControlFileAndTableBytes)
{
    ST4_PROJECT job = sampleProject("Job A", "PRJ0001");
    const double before = ST4I_CurrentMjd();
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    const double after = ST4I_CurrentMjd();
    EXPECT_EQ(10000, job.usProjectNum);

    const fs::path control = fs::path(m_work) / "PRJ0001.XCF";
    const std::vector<std::uint8_t> created = TestSupport::readBytes(control);
    ST4_PROJECT expected = job;
    expected.usProjectNum = 10000;
    expected.dLastUpdate = storedLastUpdate(created);
    for (int slot = 0; slot < ST4I_SLOT_FEATURE_GEOMETRY; ++slot) {
        expected.aucSlotState[slot] = 1;  // every file absent
    }
    EXPECT_EQ(goldenControlFile(expected), created);
    // Stamped with the time of the create, however long it took.
    EXPECT_LE(before, expected.dLastUpdate);
    EXPECT_LE(expected.dLastUpdate, after);

    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    EXPECT_EQ(1, handle);
    EXPECT_EQ(goldenTable({{m_work, "Job A", "PRJ0001"}}), sharedTable());
    ST4_PROJECT param {};
    ASSERT_EQ(ST4_OK, ST4_GetPrjParam(handle, &param));
    EXPECT_EQ(0, std::memcmp(&param, &job, ST4_PROJECT_CALLER_PART));

    // Nothing changed: closing writes nothing back.
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    EXPECT_EQ(created, TestSupport::readBytes(control));
    EXPECT_EQ(goldenTable({}), sharedTable());

    // A changed project rewrites the tail of its control file only.
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ST4I_Lib().current->project.dLastUpdate += 1.0;
    ST4I_Lib().current->tailChanged = true;
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    std::vector<std::uint8_t> closed = TestSupport::readBytes(control);
    ASSERT_EQ(created.size(), closed.size());
    const std::size_t tail = created.size() - 80;
    EXPECT_TRUE(std::equal(created.begin(), created.begin() + tail, closed.begin()));
    EXPECT_DOUBLE_EQ(expected.dLastUpdate + 1.0, storedLastUpdate(closed));
    ST4_PROJECT stored;
    ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(control.string(), stored));
    for (int slot = 0; slot < ST4I_SLOT_FEATURE_GEOMETRY; ++slot) {
        if (slot != 19) {  // the transformation-set file's state belongs to the session
            EXPECT_EQ(1, stored.aucSlotState[slot]) << slot;
        }
    }

    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    double lastUpdate = 0;
    ASSERT_EQ(ST4_OK, ST4_GetPrjUpdate(handle, &lastUpdate));
    EXPECT_DOUBLE_EQ(expected.dLastUpdate + 1.0, lastUpdate);
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
}

TEST_F(ProjectTest, LongestTextsReadBack)
{
    ST4_PROJECT job = sampleProject(std::string(96, 'n').c_str(), std::string(64, 'F').c_str());
    std::memset(job.szComment, 'c', 192);
    std::memset(job.szCodelistName, 'l', 96);
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    ST4_PROJECT back;
    ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(m_work + job.szFileName + ".XCF", back));
    EXPECT_EQ(std::string(96, 'n'), back.szName);
    EXPECT_EQ(std::string(192, 'c'), back.szComment);
    EXPECT_EQ(std::string(96, 'l'), back.szCodelistName);
    // Every stored field, compared through the format's own field order.
    ST4_PROJECT expected = job;
    expected.dLastUpdate = back.dLastUpdate;
    std::memcpy(expected.aucSlotState, back.aucSlotState, sizeof expected.aucSlotState);
    EXPECT_EQ(goldenControlFile(expected), goldenControlFile(back));

    ST4_PROJECT tooLong = sampleProject("x", std::string(65, 'F').c_str());
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Create(tooLong));
}

TEST_F(ProjectTest, DamagedControlFilesAreRefused)
{
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    const fs::path control = fs::path(m_work) / "PRJ0001.XCF";
    const std::vector<std::uint8_t> good = TestSupport::readBytes(control);
    struct Damage {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
        std::size_t keep;  // bytes kept (the rest cut off)
    };
    const Damage damages[] = {{"magic", 0, 0x0E, good.size()},
                              {"layout", 12, 2, good.size()},
                              {"byte 13", 13, 1, good.size()},
                              {"short payload", 0, 0x0D, good.size() - 1},
                              {"size beyond every terminator", 14, 0x05, good.size()}};
    for (const Damage& d : damages) {
        std::vector<std::uint8_t> bad(good.begin(), good.begin() + std::ptrdiff_t(d.keep));
        bad[d.offset] = d.value;
        if (std::string(d.what) == "size beyond every terminator") {
            bad[15] = 0;  // payload of 5 bytes: the name runs past it
        }
        TestSupport::writeBytes(control, bad);
        ST4_PROJECT back;
        EXPECT_EQ(ST4_ERR_FORMAT, ST4I_ReadControlFile(control.string(), back)) << d.what;
    }
}

TEST_F(ProjectTest, NamesNumbersAndListOrder)
{
    // Two projects without numbers get 10000 and 10001 in scan order, keep
    // them across a rebuild of the list, and are read in file-name order.
    for (const char* name : {"PRJ0003", "PRJ0001"}) {
        ST4_PROJECT p = sampleProject(name, name);
        ASSERT_EQ(ST4_OK, ST4_Create(p));
    }
    ST4_PROJECT next {};
    ASSERT_EQ(ST4_OK, ST4_GetNextDBName(next));
    EXPECT_STREQ("PRJ0002", next.szFileName);
    ST4_PROJECT unnamed = sampleProject("Unnamed", "");
    ASSERT_EQ(ST4_OK, ST4_Create(unnamed));
    EXPECT_STREQ("PRJ0002", unnamed.szFileName);

    ST4_PROJECT again = sampleProject("Other name", "PRJ0003");
    EXPECT_EQ(ST4_ERR_EXISTS, ST4_Create(again));
    EXPECT_STREQ("PRJ0003", again.szName);  // the existing project's record comes back

    auto numbers = [] {
        std::map<std::string, int> byFile;
        ST4_PROJECT p {};
        for (short rc = ST4_Read(p, ST4_SEQ_FIRST, 0); rc == ST4_OK; rc = ST4_Read(p, ST4_SEQ_NEXT, 0)) {
            byFile[p.szFileName] = p.usProjectNum;
        }
        return byFile;
    };
    const std::map<std::string, int> first = numbers();
    ASSERT_EQ(3u, first.size());
    EXPECT_EQ(10000, first.at("PRJ0003"));
    EXPECT_EQ(10001, first.at("PRJ0001"));
    EXPECT_EQ(10002, first.at("PRJ0002"));
    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    EXPECT_EQ(first, numbers());

    ST4_PROJECT p {};
    ASSERT_EQ(ST4_OK, ST4_Read(p, ST4_SEQ_FIRST, 0));
    EXPECT_STREQ("PRJ0001", p.szFileName);
    EXPECT_EQ(ST4_ERR_NO_DATA, ST4_Read(p, ST4_SEQ_PREVIOUS, 0));
    ASSERT_EQ(ST4_OK, ST4_Read(p, ST4_SEQ_LAST, 0));
    EXPECT_STREQ("PRJ0003", p.szFileName);
    EXPECT_EQ(ST4_ERR_NO_DATA, ST4_Read(p, ST4_SEQ_NEXT, 0));

    ST4_PROJECT key {};
    std::strcpy(key.szFileName, "PRJ0002A");
    ASSERT_EQ(ST4_OK, ST4_Find(key, ST4_KEY_FILENAME, ST4_COMP_LESS, 0));
    EXPECT_STREQ("PRJ0001", key.szFileName);  // the first in sort order before the key
    std::strcpy(key.szFileName, "PRJ0002A");
    ASSERT_EQ(ST4_OK, ST4_Find(key, ST4_KEY_FILENAME, ST4_COMP_GREATER_EQUAL, 0));
    EXPECT_STREQ("PRJ0003", key.szFileName);
    key.usProjectNum = 10002;
    ASSERT_EQ(ST4_OK, ST4_Find(key, ST4_KEY_NUMBER, ST4_COMP_EQUAL, 0));
    EXPECT_STREQ("PRJ0002", key.szFileName);
    EXPECT_EQ(ST4_ERR_INVALID_KEY, ST4_Find(key, ST4_KEYTYPE(7), ST4_COMP_EQUAL, 0));
}

TEST_F(ProjectTest, HandlesOpenTwiceAndRemove)
{
    for (const char* name : {"PRJ0001", "PRJ0002", "PRJ0003"}) {
        ST4_PROJECT p = sampleProject(name, name);
        ASSERT_EQ(ST4_OK, ST4_Create(p));
    }
    short h1 = 0, h2 = 0, h3 = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", h1));
    ASSERT_EQ(ST4_OK, open("PRJ0002", h2));
    ASSERT_EQ(ST4_OK, open("PRJ0003", h3));
    EXPECT_EQ(1, h1);
    EXPECT_EQ(2, h2);
    EXPECT_EQ(3, h3);
    short again = 0;
    EXPECT_EQ(ST4_ERR_ALREADY_OPEN, open("PRJ0002", again));
    EXPECT_EQ(ST4_ERR_NOT_FOUND_DB, open("PRJ0009", again));
    ASSERT_EQ(ST4_OK, ST4_Close(h1));
    EXPECT_EQ(ST4_ERR_ALREADY_OPEN, open("PRJ0002", again));
    ASSERT_EQ(ST4_OK, open("PRJ0001", h1));
    EXPECT_EQ(1, h1);  // the smallest free handle
    EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_Close(9));
    EXPECT_EQ(ST4_OK, ST4_Close(0));  // no transformation-set file: nothing to close
    // An unknown mode is refused whether the project is open or not.
    EXPECT_EQ(ST4_ERR_INVALID_DATA, open("PRJ0003", again, ST4_OPENMODE('X')));
    ST4_PROJECT closed = sampleProject("Closed", "PRJ0004");
    ASSERT_EQ(ST4_OK, ST4_Create(closed));
    EXPECT_EQ(ST4_ERR_INVALID_DATA, open("PRJ0004", again, ST4_OPENMODE('X')));
    // Closing handle 1 moved the last entry into its place.
    EXPECT_EQ(goldenTable({{m_work, "PRJ0003", "PRJ0003"}, {m_work, "PRJ0002", "PRJ0002"},
                           {m_work, "PRJ0001", "PRJ0001"}}),
              sharedTable());

    // An open project is not removed, whichever part of its key names it.
    ST4_PROJECT byFile {};
    std::strcpy(byFile.szFileName, "PRJ0002");
    EXPECT_EQ(ST4_ERR_ALREADY_OPEN, ST4_Remove(byFile, 0));
    EXPECT_TRUE(fs::exists(fs::path(m_work) / "PRJ0002.XCF"));
    ST4_PROJECT missing {};
    std::strcpy(missing.szFileName, "PRJ0009");
    EXPECT_EQ(ST4_ERR_NOT_FOUND_DB, ST4_Remove(missing, 0));

    ASSERT_EQ(ST4_OK, ST4_Close(h2));
    std::ofstream(fs::path(m_work) / "PRJ0002.X06") << "code list";
    ASSERT_EQ(ST4_OK, ST4_Remove(byFile, 0));
    EXPECT_STREQ("PRJ0002", byFile.szName);
    EXPECT_FALSE(fs::exists(fs::path(m_work) / "PRJ0002.XCF"));
    EXPECT_FALSE(fs::exists(fs::path(m_work) / "PRJ0002.X06"));
    EXPECT_EQ(ST4_ERR_NOT_FOUND_DB, open("PRJ0002", again));
    EXPECT_EQ(ST4_OK, ST4_Close(h1));
    EXPECT_EQ(ST4_OK, ST4_Close(h3));
}

TEST_F(ProjectTest, RemovingWithAttachmentsDeletesTheAttachedFilesOfTheDirectory)
{
    const fs::path work(m_work);
    const auto attach = [](short handle, const char* file, std::uint8_t kind) {
        ST4_ATTACHMENT a{};
        std::snprintf(a.szIdentifier, sizeof a.szIdentifier, "%s", file);
        std::snprintf(a.szFileName, sizeof a.szFileName, "%s", file);
        a.ucKind = kind;
        return ST4_Add(handle, a);
    };
    for (const char* name : {"WITH", "KEEP"}) {
        ST4_PROJECT p = sampleProject(name, name);
        ASSERT_EQ(ST4_OK, ST4_Create(p));
        short handle = 0;
        ASSERT_EQ(ST4_OK, open(name, handle));
        ASSERT_EQ(ST4_OK, attach(handle, name[0] == 'W' ? "photo.jpg" : "sketch.png", 1));
        ASSERT_EQ(ST4_OK, attach(handle, "note.txt", 0));        // kept in the record, not as a file
        ASSERT_EQ(ST4_OK, attach(handle, "gone.jpg", 1));        // already missing
        ASSERT_EQ(ST4_OK, attach(handle, "../outside.txt", 1));  // not a file of the directory
        ASSERT_EQ(ST4_OK, ST4_Close(handle));
    }
    for (const fs::path& f : {work / "photo.jpg", work / "sketch.png", work / "note.txt", work / "other.jpg",
                              work / ".." / "outside.txt"}) {
        std::ofstream(f) << "bytes";
    }

    // Sizes with the attached files: "gone.jpg" is missing (3347, left out of the sum).
    ST4_PROJECT with{};
    std::strcpy(with.szFileName, "WITH");
    unsigned long own = 0;
    unsigned long all = 0;
    ASSERT_EQ(ST4_OK, ST4_GetSizeOfProject(with, own, 0));
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_GetSizeOfProject(with, all, 1));
    EXPECT_EQ(own + fs::file_size(work / "photo.jpg"), all);
    short withHandle = 0;
    ASSERT_EQ(ST4_OK, open("WITH", withHandle));
    all = 0;
    EXPECT_EQ(ST4_ERR_NOT_FOUND, ST4_GetSizeOfOpenProject(withHandle, all, 1));
    EXPECT_EQ(own + fs::file_size(work / "photo.jpg"), all);
    ASSERT_EQ(ST4_OK, ST4_Close(withHandle));
    // The enumeration with the attached files: the project's own, then photo.jpg ("gone.jpg" is missing).
    std::vector<std::string> listed;
    ST4_FILEINFO info{};
    for (short rc = ST4_GetFirstFileOfProject("WITH", info, 1); rc == ST4_OK;
         rc = ST4_GetNextFileOfProject("WITH", info, 1)) {
        listed.push_back(fs::path(info.szName).filename().string());
    }
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ("photo.jpg", listed.back());
    EXPECT_EQ(1, std::count(listed.begin(), listed.end(), "photo.jpg"));
    EXPECT_EQ(1, std::count(listed.begin(), listed.end(), "WITH.XCF"));

    ASSERT_EQ(ST4_OK, ST4_Remove(with, 1));
    EXPECT_FALSE(fs::exists(work / "photo.jpg"));
    EXPECT_FALSE(fs::exists(work / "WITH.XCF"));
    for (const fs::path& f : {work / "sketch.png", work / "note.txt", work / "other.jpg", work / ".." / "outside.txt",
                              work / "KEEP.XCF"}) {
        EXPECT_TRUE(fs::exists(f)) << f;
    }
    short again = 0;
    EXPECT_EQ(ST4_ERR_NOT_FOUND_DB, open("WITH", again));

    // Without the flag the attached files stay.
    ST4_PROJECT keep{};
    std::strcpy(keep.szFileName, "KEEP");
    ASSERT_EQ(ST4_OK, ST4_Remove(keep, 0));
    EXPECT_TRUE(fs::exists(work / "sketch.png"));
    EXPECT_FALSE(fs::exists(work / "KEEP.XCF"));
}

TEST_F(ProjectTest, SizesAreThoseOfTheFilesAndACopiedCodeListEqualsItsSource)
{
    const fs::path work(m_work);
    const auto sizeOnDisk = [&](const std::string& prefix) {
        unsigned long sum = 0;
        for (const auto& entry : fs::directory_iterator(work)) {
            if (entry.path().filename().string().rfind(prefix + ".", 0) == 0) {
                sum += static_cast<unsigned long>(entry.file_size());
            }
        }
        return sum;
    };
    ST4_PROJECT job = sampleProject("Job", "JOB");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    ST4_PROJECT lookalike = sampleProject("Job 2", "JOB2");  // "JOB2.*" is not one of JOB's files
    ASSERT_EQ(ST4_OK, ST4_Create(lookalike));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("JOB", handle));
    ST4_CODEGROUP group{};
    std::strcpy(group.szGroupName, "Trees");
    ASSERT_EQ(ST4_OK, ST4_Add(handle, group));
    ST4_PNTINFO point{};
    std::strcpy(point.szPointId, "P1");
    ASSERT_EQ(ST4_OK, ST4_Add(handle, point));
    ASSERT_EQ(ST4_OK, ST4_CloseAllPrjFiles(handle));

    unsigned long size = 1;
    ASSERT_EQ(ST4_OK, ST4_GetSizeOfOpenProject(handle, size, 0));
    EXPECT_EQ(sizeOnDisk("JOB"), size);
    EXPECT_GT(size, fs::file_size(work / "JOB.XCF"));
    ST4_PROJECT byFile{};
    std::strcpy(byFile.szFileName, "JOB");
    EXPECT_EQ(ST4_ERR_ALREADY_OPEN, ST4_GetSizeOfProject(byFile, size, 0));
    EXPECT_EQ(0u, size);
    EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_GetSizeOfOpenProject(short(handle + 5), size, 0));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));

    ASSERT_EQ(ST4_OK, ST4_GetSizeOfProject(byFile, size, 0));
    EXPECT_EQ(sizeOnDisk("JOB"), size);
    EXPECT_STREQ("Job", byFile.szName);
    ASSERT_EQ(ST4_OK, ST4_GetSizeOfCodelist(byFile, size));
    EXPECT_EQ(fs::file_size(work / "JOB.X06"), size);
    EXPECT_EQ(ST4_ERR_PARAMETER, ST4_GetSizeOfProject(byFile, size, 2));
    ST4_PROJECT missing{};
    std::strcpy(missing.szFileName, "NONE");
    EXPECT_EQ(ST4_ERR_NOT_FOUND_DB, ST4_GetSizeOfProject(missing, size, 0));
    EXPECT_EQ(ST4_ERR_NOT_FOUND_DB, ST4_GetSizeOfCodelist(missing, size));
    ST4_PROJECT noCodes{};
    std::strcpy(noCodes.szFileName, "JOB2");
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_GetSizeOfCodelist(noCodes, size));
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_GetSizeOfFile((work / "absent").c_str(), size));
    EXPECT_EQ(0u, size);
    // A file of 4 GiB or more has no size of 32 bits (a sparse one: no disk taken).
    const fs::path huge = m_dir / "huge.bin";
    std::ofstream{huge}.close();
    fs::resize_file(huge, (std::uintmax_t{1} << 32) + 1);
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_GetSizeOfFile(huge.c_str(), size)) << "the size would be 1";
    fs::resize_file(huge, 0xFFFFFFFFu);
    ASSERT_EQ(ST4_OK, ST4_GetSizeOfFile(huge.c_str(), size));
    EXPECT_EQ(0xFFFFFFFFu, size);

    // A code list copied into another directory over an older one.
    const fs::path other = m_dir / "other";
    fs::create_directories(other);
    std::ofstream(other / "COPY.X06") << "an older code list";
    const std::string otherDir = other.string();  // no final separator
    ASSERT_EQ(ST4_OK, ST4_CopyCodelist("COPY", otherDir.c_str(), "JOB", m_work.c_str()));
    EXPECT_EQ(TestSupport::readBytes(work / "JOB.X06"), TestSupport::readBytes(other / "COPY.X06"));
    // A missing source leaves the destination as it was.
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_CopyCodelist("COPY", otherDir.c_str(), "JOB2", m_work.c_str()));
    EXPECT_EQ(TestSupport::readBytes(work / "JOB.X06"), TestSupport::readBytes(other / "COPY.X06"));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(other), fs::directory_iterator()));
}

// A copy of a code list killed before any of its file-changing calls leaves
// the destination's old code list or the new one whole, never a part.
TEST_F(ProjectTest, ACodeListCopyKilledAnywhereLeavesTheOldListOrTheNewOne)
{
    ST4_PROJECT job = sampleProject("Job", "JOB");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("JOB", handle));
    for (int i = 0; i < 40; ++i) {
        ST4_CODEGROUP group{};
        std::snprintf(group.szGroupName, sizeof group.szGroupName, "Group %d", i);
        ASSERT_EQ(ST4_OK, ST4_Add(handle, group));
    }
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    const fs::path other = m_dir / "other";
    const std::string old = "an older code list";
    const std::vector<std::uint8_t> older(old.begin(), old.end());
    const std::vector<std::uint8_t> copied = TestSupport::readBytes(fs::path(m_work) / "JOB.X06");
    ASSERT_GT(copied.size(), 4096u);  // more than one write
    constexpr std::int32_t kCopied = 1;
    const std::string otherDir = other.string();
    const TestSupport::KillSweep sweep = TestSupport::KillSweep(other).before([&] {
        fs::remove_all(other);
        fs::create_directories(other);
        TestSupport::writeBytes(other / "COPY.X06", older);
    });
    const auto copy = [&] {
        TestSupport::KillSweep::note(kCopied, ST4_CopyCodelist("COPY", otherDir.c_str(), "JOB", m_work.c_str()));
    };
    long kills = 0;
    const TestSupport::KillSweep::Run whole = sweep.sweep(copy, [&](const TestSupport::KillSweep::Run& run) {
        const std::vector<std::uint8_t> left = TestSupport::readBytes(other / "COPY.X06");
        EXPECT_TRUE(left == older || left == copied) << run.killedCall();
        ++kills;
        return !::testing::Test::HasFailure();
    });
    EXPECT_GT(kills, 2);
    EXPECT_EQ(ST4_OK, whole.last(kCopied, -1));
    // A run let finish leaves the new list.
    EXPECT_EQ(ST4_OK, sweep.run(0, copy).last(kCopied, -1));
    EXPECT_EQ(copied, TestSupport::readBytes(other / "COPY.X06"));
}

// A job's new slot file whose name the directory's flush does not take to
// the disk is used all the same: the control file that records it is then
// written by a replacement that flushes that directory (here in a copy of
// this process whose flush after the file's link fails).
TEST_F(ProjectTest, ANewSlotFileWhoseNameIsNotFlushedIsUsedOnceTheControlFileRecordsIt)
{
    short job = 0;
    ASSERT_TRUE(createAndOpenJob(job));
    const std::string vectors = ST4I_Lib().current->slotPath(9);
    ASSERT_FALSE(fs::exists(vectors));
    constexpr std::int32_t kAdded = 1;
    constexpr std::int32_t kFound = 2;
    const auto addVector = [job] {
        ST4_VECTOR v{};
        std::strcpy(v.szVectorId, "V1");
        TestSupport::KillSweep::note(kAdded, ST4_Add(job, v));
        ST4_VECTOR found{};
        found.ulVecNum = v.ulVecNum;
        ST4_ITERATORSTATE state{};
        TestSupport::KillSweep::note(kFound, ST4_Find(job, found, state, ST4_KEY_VECTOR_NUMBER, ST4_COMP_EQUAL, 0));
    };
    // Each run starts from the files as they are now, written over in place
    // (the open job's descriptors stay on them), what a run made removed.
    const std::function<void()> asNow = filesAsNow();
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(m_work).before(asNow).skipSync(false).run(
        0, addVector);
    ASSERT_EQ(ST4_OK, whole.last(kAdded, -1));
    // The flush of the directory right after the slot file took its name.
    std::string directory = m_work;
    directory.pop_back();
    const auto linked = std::find_if(whole.calls.begin(), whole.calls.end(), [&](const std::string& call) {
        return call.rfind("link", 0) == 0 && call.find(vectors) != std::string::npos;
    });
    ASSERT_NE(whole.calls.end(), linked);
    const auto flushed = std::find(linked, whole.calls.end(), "fsync " + directory);
    ASSERT_NE(whole.calls.end(), flushed);
    const TestSupport::KillSweep::Run failed = TestSupport::KillSweep(m_work)
                                                   .before(asNow)
                                                   .skipSync(false)
                                                   .failCall(long(flushed - whole.calls.begin()) + 1, EIO)
                                                   .run(0, addVector);
    EXPECT_EQ(ST4_OK, failed.last(kAdded, -1));
    EXPECT_EQ(ST4_OK, failed.last(kFound, -1));
    ASSERT_EQ(ST4_OK, ST4_Close(job));
}

// Ways a project's control file is found damaged.
struct ControlFileDamage {
    const char* what;
    std::size_t keep;  // bytes kept (the rest cut off); 0: no file
    std::size_t offset;
    std::uint8_t value;
    short tail;  // what a rewrite of the tail answers
};

std::vector<ControlFileDamage> controlFileDamages(std::size_t size)
{
    return {{"gone", 0, 0, 0, ST4_ERR_INVALID_DATA},
            {"header cut", 10, 0, 'X', ST4_ERR_FORMAT},
            {"tail cut", size - 1, 0, 'X', ST4_ERR_FORMAT},
            {"magic", size, 0, 0x0E, ST4_ERR_FORMAT},
            {"release", size, 5, 7, ST4_ERR_FORMAT}};
}

void damageControlFile(const fs::path& control, const std::vector<std::uint8_t>& good, const ControlFileDamage& d)
{
    if (d.keep == 0) {
        fs::remove(control);
        return;
    }
    std::vector<std::uint8_t> bad(good.begin(), good.begin() + std::ptrdiff_t(d.keep));
    bad[d.offset] = d.value;
    TestSupport::writeBytes(control, bad);
}

// The names of the files under `directory` this process holds open.
std::vector<std::string> openFilesUnder(const std::string& directory)
{
    std::vector<std::string> open;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (!error && target.starts_with(directory)) {
            open.push_back(target);
        }
    }
    return open;
}

TEST_F(ProjectTest, ANewSlotFileIsNotMadeWhenTheControlFileCannotRecordIt)
{
    short job = 0;
    ASSERT_TRUE(createAndOpenJob(job));
    const std::string vectors = ST4I_Lib().current->slotPath(9);
    const fs::path control = fs::path(m_work) / "PRJ0001.XCF";
    const std::vector<std::uint8_t> good = TestSupport::readBytes(control);
    const auto addVector = [job](const char* id) {
        ST4_VECTOR v{};
        std::strcpy(v.szVectorId, id);
        return ST4_Add(job, v);
    };
    // The slot's creation answers 3334 whatever the tail's rewrite answered.
    for (const ControlFileDamage& d : controlFileDamages(good.size())) {
        damageControlFile(control, good, d);
        EXPECT_EQ(d.tail, ST4I_UpdateControlFileTail(ST4I_Lib().current->project)) << d.what;
        EXPECT_EQ(ST4_ERR_INVALID_DATA, addVector("V0")) << d.what;
        EXPECT_FALSE(fs::exists(vectors)) << d.what << ": a file the control file does not record";
        TestSupport::writeBytes(control, good);
    }
    // Once the control file takes the record, the file is made and what it
    // acknowledged is there after the next open.
    ASSERT_EQ(ST4_OK, addVector("V1"));
    ASSERT_EQ(ST4_OK, ST4_Close(job));
    ASSERT_EQ(ST4_OK, open("PRJ0001", job));
    ST4_VECTOR found{};
    found.ulVecNum = 1;
    ST4_ITERATORSTATE state{};
    ASSERT_EQ(ST4_OK, ST4_Find(job, found, state, ST4_KEY_VECTOR_NUMBER, ST4_COMP_EQUAL, 0));
    EXPECT_STREQ("V1", found.szVectorId);
    ASSERT_EQ(ST4_OK, ST4_Close(job));
}

// A close whose rewrite of the control file's tail fails closes every file
// all the same and answers 3349; the project stays open, and the close that
// follows, once the control file is whole again, writes the tail and closes
// it. Nothing the job acknowledged before is lost.
TEST_F(ProjectTest, ACloseWhoseControlFileTailCannotBeWrittenFailsWithEveryFileClosed)
{
    short job = 0;
    ASSERT_TRUE(createAndOpenJob(job));
    const fs::path control = fs::path(m_work) / "PRJ0001.XCF";
    const std::string directory = fs::canonical(m_work).string();
    std::vector<std::string> ids;
    for (const ControlFileDamage& d : controlFileDamages(TestSupport::readBytes(control).size())) {
        ids.push_back("V" + std::to_string(ids.size() + 1));
        ST4_VECTOR v{};
        std::strcpy(v.szVectorId, ids.back().c_str());
        ASSERT_EQ(ST4_OK, ST4_Add(job, v)) << d.what;
        const std::vector<std::uint8_t> good = TestSupport::readBytes(control);
        damageControlFile(control, good, d);
        EXPECT_EQ(ST4_ERR_CLOSE, ST4_Close(job)) << d.what;
        EXPECT_EQ(std::vector<std::string>{}, openFilesUnder(directory)) << d.what;
        TestSupport::writeBytes(control, good);
        ASSERT_EQ(ST4_OK, ST4_Close(job)) << d.what << ": the project stayed open";
        ASSERT_EQ(ST4_OK, open("PRJ0001", job)) << d.what;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            ST4_VECTOR found{};
            found.ulVecNum = std::uint32_t(i + 1);
            ST4_ITERATORSTATE state{};
            ASSERT_EQ(ST4_OK, ST4_Find(job, found, state, ST4_KEY_VECTOR_NUMBER, ST4_COMP_EQUAL, 0)) << d.what;
            EXPECT_EQ(ids[i], found.szVectorId) << d.what;
        }
    }
    ASSERT_EQ(ST4_OK, ST4_Close(job));
}

TEST_F(ProjectTest, ANewSlotFileStaysWhenOnlyTheFlushAfterTheControlFilesRenameFails)
{
    short job = 0;
    ASSERT_TRUE(createAndOpenJob(job));
    const std::string vectors = ST4I_Lib().current->slotPath(9);
    constexpr std::int32_t kFirst = 1;
    constexpr std::int32_t kSecond = 2;
    constexpr std::int32_t kFoundAfterOpen = 3;
    constexpr std::int32_t kKept = 4;
    const auto writer = [this, &job, &vectors] {
        ST4_VECTOR v{};
        std::strcpy(v.szVectorId, "V1");
        TestSupport::KillSweep::note(kFirst, ST4_Add(job, v));
        // Another opener of the project may use it already: the control
        // file records it.
        TestSupport::KillSweep::note(kKept, fs::exists(vectors));
        ST4_VECTOR w{};
        std::strcpy(w.szVectorId, "V2");
        TestSupport::KillSweep::note(kSecond, ST4_Add(job, w));
        ST4_VECTOR found{};
        found.ulVecNum = w.ulVecNum;
        ST4_ITERATORSTATE state{};
        short rc = ST4_Close(job);
        if (rc == ST4_OK) {
            rc = open("PRJ0001", job);
        }
        if (rc == ST4_OK) {
            rc = ST4_Find(job, found, state, ST4_KEY_VECTOR_NUMBER, ST4_COMP_EQUAL, 0);
        }
        TestSupport::KillSweep::note(kFoundAfterOpen, rc == ST4_OK && std::strcmp(found.szVectorId, "V2") == 0);
        (void)ST4_Close(job);
    };
    const std::function<void()> asNow = filesAsNow();
    const TestSupport::KillSweep::Run whole =
        TestSupport::KillSweep(m_work).before(asNow).skipSync(false).run(0, writer);
    ASSERT_EQ(ST4_OK, whole.last(kFirst, -1));
    // The flush of the directory after the rename that records the new file.
    std::string directory = m_work;
    directory.pop_back();
    const auto linked = std::find_if(whole.calls.begin(), whole.calls.end(), [&](const std::string& call) {
        return call.rfind("link", 0) == 0 && call.find(vectors) != std::string::npos;
    });
    ASSERT_NE(whole.calls.end(), linked);
    const auto recorded = std::find_if(linked, whole.calls.end(), [](const std::string& call) {
        return call.rfind("rename", 0) == 0 && call.find("PRJ0001.XCF") != std::string::npos;
    });
    ASSERT_NE(whole.calls.end(), recorded);
    const auto flushed = std::find(recorded, whole.calls.end(), "fsync " + directory);
    ASSERT_NE(whole.calls.end(), flushed);
    const TestSupport::KillSweep::Run failed = TestSupport::KillSweep(m_work)
                                                   .before(asNow)
                                                   .skipSync(false)
                                                   .failCall(long(flushed - whole.calls.begin()) + 1, EIO)
                                                   .run(0, writer);
    EXPECT_EQ(ST4_ERR_INVALID_DATA, failed.last(kFirst, -1)) << "the failed flush is reported";
    EXPECT_EQ(1, failed.last(kKept, -1)) << "the file the control file records stays";
    EXPECT_EQ(ST4_OK, failed.last(kSecond, -1)) << "the recorded file is used";
    EXPECT_EQ(1, failed.last(kFoundAfterOpen, -1)) << "what it acknowledged is there after the next open";
    ST4_PROJECT stored;
    ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(m_work + "PRJ0001.XCF", stored));
    EXPECT_TRUE(stored.aucSlotState[9] == ST4I_SLOT_PRESENT || stored.aucSlotState[9] == ST4I_SLOT_OPEN)
        << "the control file records the file";
    EXPECT_TRUE(fs::exists(vectors));
    asNow();
    ASSERT_EQ(ST4_OK, ST4_Close(job));
}

// Why a slot's state is wrong, as wrongSlotState tells it (slot * 10 + why).
enum WrongState : int {
    kOpenWithoutFile = 1,   // reads 3 (open), its file is not held open
    kFileWithoutOpen = 2,   // its file is held open, the state is not 3
    kAbsentFileThere = 3,   // reads 1 (absent), the file is there
    kPresentNoFile = 4,     // reads 2 (present), there is no file
    kListedOpen = 5,        // the project list's copy reads 3, the file is not held open
};

// -1 when every slot of the current session's job (the work directory's
// transformation sets and the numbering file aside) reads what its file
// is: 3 while this process holds it open, 2 closed, 1 when it is not there
// (0, not yet asked, as 1), and the project list's copy reads 3 only for a
// file held open. Otherwise the first slot that does not, with why.
long wrongSlotState(const std::string& directory)
{
    const ST4I_SESSION& session = *ST4I_Lib().current;
    std::set<std::string> held;
    for (const std::string& file : openFilesUnder(directory)) {
        held.insert(fs::path(file).filename().string());
    }
    int node = -1;
    const ST4_PROJECT* listed = nullptr;
    if (ST4I_FindProjectInList(session.project, node) == ST4_OK) {
        listed = &ST4I_Lib().currentContext->currentProjectList().nodes[std::size_t(node)];
    }
    for (int slot = 0; slot < 25; ++slot) {
        if (slot == ST4I_SLOT_TRFSET || slot == ST4I_SLOT_NUMBERING) {
            continue;
        }
        const fs::path file = session.slotPath(slot);
        const bool open = held.count(file.filename().string()) != 0;
        const std::uint8_t state = session.project.aucSlotState[slot];
        const int why = state == ST4I_SLOT_OPEN && !open                      ? kOpenWithoutFile
                        : state != ST4I_SLOT_OPEN && open                     ? kFileWithoutOpen
                        : state <= ST4I_SLOT_ABSENT && fs::exists(file)       ? kAbsentFileThere
                        : state == ST4I_SLOT_PRESENT && !fs::exists(file)     ? kPresentNoFile
                        : listed != nullptr && listed->aucSlotState[slot] == ST4I_SLOT_OPEN && !open ? kListedOpen
                                                                                                     : 0;
        if (why != 0) {
            return slot * 10 + why;
        }
    }
    return -1;
}

// The first slot whose state the control file `path` stores as 3 (open), -1
// when none does (the work directory's transformation sets aside).
long firstStoredOpen(const std::string& path)
{
    ST4_PROJECT stored;
    if (ST4I_ReadControlFile(path, stored) != ST4_OK) {
        return 100;
    }
    for (int slot = 0; slot < ST4I_SLOT_COUNT; ++slot) {
        if (slot != ST4I_SLOT_TRFSET && stored.aucSlotState[slot] == ST4I_SLOT_OPEN) {
            return slot;
        }
    }
    return -1;
}

// A job's new record file and its quad-tree file, each made and recorded
// in the control file, with one of the calls that change files failing in
// each run (a write, a flush, a rename, ...): whatever the failure, every
// slot reads what its file is, in the session and in the project list, no
// slot is stored as open once the job is closed, and the job, closed and
// opened again, takes the vector and the tree.
TEST_F(ProjectTest, EverySlotReadsWhatItsFileIsWhicheverCallOfItsCreationFails)
{
    short job = 0;
    ASSERT_TRUE(createAndOpenJob(job));
    const std::string directory = fs::canonical(m_work).string();
    const std::string control = m_work + "PRJ0001.XCF";
    constexpr std::int32_t kAfterAdd = 1;
    constexpr std::int32_t kAfterTree = 2;
    constexpr std::int32_t kClosed = 3;
    constexpr std::int32_t kStoredOpen = 4;
    constexpr std::int32_t kListedAfterClose = 5;
    constexpr std::int32_t kUsable = 6;
    // Each step of the job once it is closed is tried twice: the one call
    // that fails may be one of its.
    const auto twice = [](const std::function<short()>& step) { return step() == ST4_OK || step() == ST4_OK; };
    const auto writer = [&] {
        ST4_VECTOR v{};
        std::strcpy(v.szVectorId, "V1");
        (void)ST4_Add(job, v);  // whatever it answers, the states must tell the truth
        TestSupport::KillSweep::note(kAfterAdd, wrongSlotState(directory));
        (void)ST4I_CreateQuadTree(0);
        TestSupport::KillSweep::note(kAfterTree, wrongSlotState(directory));
        TestSupport::KillSweep::note(kClosed, twice([&] { return ST4_Close(job); }));
        TestSupport::KillSweep::note(kStoredOpen, firstStoredOpen(control));
        ST4_PROJECT listed{};
        std::strcpy(listed.szFileName, "PRJ0001");
        int node = -1;
        const bool found = ST4I_FindProjectInList(listed, node) == ST4_OK;
        TestSupport::KillSweep::note(
            kListedAfterClose,
            found ? std::count(std::begin(ST4I_Lib().currentContext->currentProjectList().nodes[std::size_t(node)].aucSlotState),
                               std::end(ST4I_Lib().currentContext->currentProjectList().nodes[std::size_t(node)].aucSlotState),
                               ST4I_SLOT_OPEN)
                  : -1);
        const bool usable = twice([&] { return open("PRJ0001", job); }) && twice([&] {
                                ST4_VECTOR w{};
                                std::strcpy(w.szVectorId, "V2");
                                return ST4_Add(job, w);
                            }) &&
                            twice([] {
                                return ST4I_QuadTreeLoaded(0) || ST4I_LoadQuadTree(0) == ST4_OK ? ST4_OK
                                                                                                : ST4I_CreateQuadTree(0);
                            }) &&
                            twice([&] { return ST4_Close(job); });
        TestSupport::KillSweep::note(kUsable, usable);
    };
    const std::function<void()> asNow = filesAsNow();
    const TestSupport::KillSweep::Run whole =
        TestSupport::KillSweep(m_work).before(asNow).skipSync(false).run(0, writer);
    EXPECT_EQ(-1, whole.last(kAfterAdd));
    EXPECT_EQ(-1, whole.last(kAfterTree));
    EXPECT_EQ(-1, whole.last(kStoredOpen));
    ASSERT_EQ(1, whole.last(kUsable));
    // Every call, or the sample of this turn on request (a quick run).
    for (const long call : TestSupport::KillSweep(m_work).quickOnRequest(40).killPoints(long(whole.calls.size()))) {
        const TestSupport::KillSweep::Run run =
            TestSupport::KillSweep(m_work).before(asNow).skipSync(false).failCall(call, EIO).run(0, writer);
        const std::string failed = whole.calls[std::size_t(call - 1)];
        EXPECT_EQ(-1, run.last(kAfterAdd)) << failed;
        EXPECT_EQ(-1, run.last(kAfterTree)) << failed;
        EXPECT_EQ(1, run.last(kClosed)) << failed;
        EXPECT_EQ(-1, run.last(kStoredOpen)) << failed;
        EXPECT_EQ(0, run.last(kListedAfterClose)) << failed;
        EXPECT_EQ(1, run.last(kUsable)) << failed;
    }
    asNow();
    ASSERT_EQ(ST4_OK, ST4_Close(job));
}

// The clock counts whole seconds: a change made within the second of the
// stamp the project was opened with leaves the stamp as it was, and the
// close stores the tail all the same (the new file as closed).
TEST_F(ProjectTest, TheCloseStoresTheTailOfAChangeWithinTheSecondOfTheLastStamp)
{
    short job = 0;
    ASSERT_TRUE(createAndOpenJob(job));
    double opened = 0;
    ASSERT_EQ(ST4_OK, ST4_GetPrjUpdate(job, &opened));
    ST4_VECTOR v{};
    std::strcpy(v.szVectorId, "V1");
    ASSERT_EQ(ST4_OK, ST4_Add(job, v));
    ST4I_Lib().current->project.dLastUpdate = opened;  // the clock had not moved on
    ASSERT_EQ(ST4_OK, ST4_Close(job));
    ST4_PROJECT stored;
    ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(m_work + "PRJ0001.XCF", stored));
    EXPECT_EQ(ST4I_SLOT_PRESENT, stored.aucSlotState[9]);
}

// A writer that died with the project open left its files stored as open:
// the next close stores them as closed though nothing else changed, and a
// close after that, with nothing to store, writes nothing.
TEST_F(ProjectTest, AFileStoredAsOpenByAWriterThatDiedIsStoredAsClosedByTheNextClose)
{
    ASSERT_TRUE(jobLeftOpenByADeadWriter());
    const std::string control = m_work + "PRJ0001.XCF";
    ST4_PROJECT left;
    ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(control, left));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    ST4_PROJECT closed;
    ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(control, closed));
    EXPECT_EQ(ST4I_SLOT_PRESENT, closed.aucSlotState[9]);
    EXPECT_EQ(left.dLastUpdate, closed.dLastUpdate) << "no change of the project's stamped";

    const std::vector<std::uint8_t> stored = TestSupport::readBytes(control);
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ST4_VECTOR found{};
    found.ulVecNum = 1;
    ST4_ITERATORSTATE state{};
    EXPECT_EQ(ST4_OK, ST4_Find(handle, found, state, ST4_KEY_VECTOR_NUMBER, ST4_COMP_EQUAL, 0));
    EXPECT_STREQ("V1", found.szVectorId);
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    EXPECT_EQ(stored, TestSupport::readBytes(control));
}

// A process out of descriptors when a whole control file is to be written
// gives one of its record files back and writes it: a new project's, a
// changed record's, and one staged for a transaction's commit. The first
// creation of the temporary it is written to fails as a full descriptor
// table fails it.
TEST_F(ProjectTest, AControlFileIsWrittenWhenTheProcessRanOutOfDescriptors)
{
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    constexpr std::int32_t kWritten = 1;
    constexpr std::int32_t kClosed = 2;
    const auto changeComment = [](const char* comment) {
        ST4_PROJECT changed{};
        std::strcpy(changed.szFileName, "PRJ0001");
        if (const short rc = ST4_Find(changed, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0); rc != ST4_OK) {
            return rc;
        }
        std::strcpy(changed.szComment, comment);
        return ST4_Update(changed);
    };
    struct Writer {
        const char* what;
        std::string temporaryOf;  // the file whose temporary's creation fails
        std::string control;      // the control file that holds the record afterwards
        const char* comment;      // the comment it holds
        std::function<void()> write;
    };
    const Writer writers[] = {
        {"a new project's", "PRJ0002.XCF", "PRJ0002.XCF", "Other",
         [] {
             ST4_PROJECT other = sampleProject("Other", "PRJ0002");
             std::strcpy(other.szComment, "Other");
             TestSupport::KillSweep::note(kWritten, ST4_Create(other));
         }},
        {"a changed record's", "PRJ0001.XCF", "PRJ0001.XCF", "changed",
         [&] { TestSupport::KillSweep::note(kWritten, changeComment("changed")); }},
        {"a record staged for a commit", ".PRJ0001.ncf", "PRJ0001.XCF", "committed",
         [&] {
             short handle = 0;
             if (open("PRJ0001", handle) != ST4_OK || ST4_OnStartTransaction(handle, 1) != ST4_OK ||
                 changeComment("committed") != ST4_OK) {
                 return;
             }
             TestSupport::KillSweep::note(kWritten, ST4_OnCommitTransaction(handle, 1));
             TestSupport::KillSweep::note(kClosed, ST4_Close(handle));
         }},
    };
    const std::function<void()> asNow = filesAsNow();
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(m_work).before(asNow).run(0, w.write);
        ASSERT_EQ(ST4_OK, whole.last(kWritten, -1));
        const std::vector<long> made = whole.replacementTemporaries(m_work + w.temporaryOf);
        ASSERT_FALSE(made.empty());
        const TestSupport::KillSweep::Run failed = TestSupport::KillSweep(m_work)
                                                       .before(asNow)
                                                       .failCall(made.front(), EMFILE)
                                                       .run(0, w.write);
        EXPECT_EQ(ST4_OK, failed.last(kWritten, -1));
        EXPECT_EQ(ST4_OK, failed.last(kClosed, ST4_OK));
        ST4_PROJECT stored;
        EXPECT_EQ(ST4_OK, ST4I_ReadControlFile(m_work + w.control, stored));
        EXPECT_STREQ(w.comment, stored.szComment);
    }
    asNow();
}

// Out of descriptors, a code list's copy and the record of a job's new file
// (written in the middle of the add that makes the file, the file open)
// try once more; the first creation of the temporary each is written to
// fails as a full descriptor table fails it. The add keeps the file it is
// making: only the files of other jobs could be given back.
TEST_F(ProjectTest, ACopyAndANewFilesRecordAreWrittenWhenTheProcessRanOutOfDescriptors)
{
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ST4_CODEGROUP group{};
    std::strcpy(group.szGroupName, "Walls");
    ASSERT_EQ(ST4_OK, ST4_Add(handle, group));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    constexpr std::int32_t kWritten = 1;
    constexpr std::int32_t kFound = 2;
    struct Writer {
        const char* what;
        std::string temporaryOf;  // the file whose temporary's creation fails
        std::function<void()> write;
        std::function<void()> check;
    };
    const std::vector<std::uint8_t> codes = TestSupport::readBytes(fs::path(m_work) / "PRJ0001.X06");
    const Writer writers[] = {
        {"a code list's copy", "COPY.X06",
         [&] { TestSupport::KillSweep::note(kWritten, ST4_CopyCodelist("COPY", m_work.c_str(), "PRJ0001", m_work.c_str())); },
         [&] { EXPECT_EQ(codes, TestSupport::readBytes(fs::path(m_work) / "COPY.X06")); }},
        {"a new file's record", "PRJ0001.XCF",
         [&] {
             short opened = 0;
             ST4_VECTOR v{};
             std::strcpy(v.szVectorId, "V1");
             if (open("PRJ0001", opened) != ST4_OK) {
                 return;
             }
             TestSupport::KillSweep::note(kWritten, ST4_Add(opened, v));
             ST4_VECTOR found{};
             found.ulVecNum = v.ulVecNum;
             ST4_ITERATORSTATE state{};
             TestSupport::KillSweep::note(kFound, ST4_Find(opened, found, state, ST4_KEY_VECTOR_NUMBER, ST4_COMP_EQUAL, 0));
             (void)ST4_Close(opened);
         },
         [&] {
             ST4_PROJECT stored;
             ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(m_work + "PRJ0001.XCF", stored));
             EXPECT_EQ(ST4I_SLOT_PRESENT, stored.aucSlotState[9]);
         }},
    };
    const std::function<void()> asNow = filesAsNow();
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(m_work).before(asNow).run(0, w.write);
        ASSERT_EQ(ST4_OK, whole.last(kWritten, -1));
        const std::vector<long> made = whole.replacementTemporaries(m_work + w.temporaryOf);
        ASSERT_FALSE(made.empty());
        const TestSupport::KillSweep::Run failed =
            TestSupport::KillSweep(m_work).before(asNow).failCall(made.front(), EMFILE).run(0, w.write);
        EXPECT_EQ(ST4_OK, failed.last(kWritten, -1));
        EXPECT_EQ(ST4_OK, failed.last(kFound, ST4_OK));
        w.check();
    }
    asNow();
}

// Out of descriptors, the reads of control files give a record file back
// and read once more, as their writes do: the list's build (its scan of the
// folder too), a read of one record, and the look, in the middle of a call,
// at whether a job's file is recorded, which gives back none of that job's
// own files. In a copy of the process, two jobs each with a file open, the
// descriptor table is filled for real.
TEST_F(ProjectTest, ControlFilesAreReadWhenTheProcessRanOutOfDescriptors)
{
    for (const char* name : {"PRJ0001", "PRJ0002"}) {
        ST4_PROJECT job = sampleProject(name, name);
        std::strcpy(job.szComment, name);
        ASSERT_EQ(ST4_OK, ST4_Create(job));
    }
    constexpr int kVectorSlot = 9;
    constexpr std::int32_t kRead = 1;
    constexpr std::int32_t kOwnFile = 2;
    constexpr std::int32_t kFilled = 3;
    constexpr std::int64_t kWrongAnswer = -2;
    // Every descriptor below a limit just above the highest one taken is
    // used: the next open fails with EMFILE. Undone by the returned step.
    const auto fillDescriptorTable = [] {
        int highest = 0;
        for (const fs::directory_entry& e : fs::directory_iterator("/proc/self/fd")) {
            highest = std::max(highest, std::stoi(e.path().filename().string()));
        }
        rlimit saved{};
        (void)::getrlimit(RLIMIT_NOFILE, &saved);
        const rlimit few{rlim_t(highest) + 4, saved.rlim_max};
        (void)::setrlimit(RLIMIT_NOFILE, &few);
        // Filled by copies of a descriptor of its own: the process's standard
        // input may be closed where a runner starts the test.
        std::vector<int> taken;
        for (int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0; fd = ::dup(taken.front())) {
            taken.push_back(fd);
        }
        TestSupport::KillSweep::note(kFilled, errno == EMFILE ? 1 : 0);
        return [taken, saved] {
            for (const int fd : taken) {
                ::close(fd);
            }
            (void)::setrlimit(RLIMIT_NOFILE, &saved);
        };
    };
    struct Reader {
        const char* what;
        std::function<std::int64_t()> read;  // 0 when it read what the file holds
        bool keepsOwnFiles;                  // the current job's open file stays open
    };
    const Reader readers[] = {
        {"the list's build",
         [] {
             if (const short rc = ST4_ForceProjectListRefresh(true); rc != ST4_OK) {
                 return std::int64_t(rc);
             }
             ST4_PROJECT found{};
             std::strcpy(found.szFileName, "PRJ0002");
             const short rc = ST4_Find(found, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0);
             return rc != ST4_OK ? rc : std::strcmp(found.szComment, "PRJ0002") == 0 ? 0 : kWrongAnswer;
         },
         false},
        {"a record's read",
         [this] {
             ST4_PROJECT stored;
             const short rc = ST4I_ReadControlFile(m_work + "PRJ0002.XCF", stored);
             return rc != ST4_OK ? rc : std::strcmp(stored.szComment, "PRJ0002") == 0 ? 0 : kWrongAnswer;
         },
         false},
        {"a file's record, in the middle of a call",
         [] { return ST4I_RecordedOnDisk(*ST4I_Lib().current, kVectorSlot) ? 0 : kWrongAnswer; }, true},
    };
    const std::function<void()> asNow = filesAsNow();
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.what);
        const TestSupport::KillSweep::Run run = TestSupport::KillSweep(m_work).before(asNow).run(0, [&] {
            short first = 0;
            short second = 0;
            ST4_VECTOR v{};
            std::strcpy(v.szVectorId, "V1");
            // Each job with its vector file open; the one opened first, whose
            // files a release would look at first, is the current one.
            double stamp = 0;
            if (open("PRJ0002", second) != ST4_OK || ST4_Add(second, v) != ST4_OK ||
                open("PRJ0001", first) != ST4_OK || ST4_Add(first, v) != ST4_OK ||
                ST4_GetPrjUpdate(second, &stamp) != ST4_OK) {
                return;
            }
            const auto restore = fillDescriptorTable();
            TestSupport::KillSweep::note(kRead, r.read());
            TestSupport::KillSweep::note(kOwnFile, ST4I_Lib().current->project.aucSlotState[kVectorSlot]);
            restore();
        });
        EXPECT_EQ(1, run.last(kFilled, -1)) << r.what << ": the descriptor table was not filled";
        EXPECT_EQ(ST4_OK, run.last(kRead, -1));
        if (r.keepsOwnFiles) {
            EXPECT_EQ(std::int64_t(ST4I_SLOT_OPEN), run.last(kOwnFile, -1));
        }
    }
    asNow();
}

// A job a writer that died left with files stored as open, on media that
// became write-protected: the close cannot store those files as closed (the
// next open takes them so all the same), nor the stamp of a change made
// since. The close lets the job go and says why (3363): it opens again, what
// it held is there. A spatial index made since that the control file could
// not take is more than a stamp: the job stays open (3349), and the close
// that follows, the media writable again, stores it.
TEST_F(ProjectTest, ACloseOnWriteProtectedMediaLetsTheJobGoWhenOnlyItsStampIsLost)
{
    ASSERT_TRUE(jobLeftOpenByADeadWriter());
    const std::string directory = fs::canonical(m_work).string();
    constexpr std::int32_t kFirstClose = 1;
    constexpr std::int32_t kOpenFiles = 2;
    constexpr std::int32_t kSecondClose = 3;
    constexpr std::int32_t kReopened = 4;
    constexpr std::int32_t kVectorsFound = 5;
    constexpr std::int32_t kTreeLoaded = 6;
    constexpr std::int32_t kLastClose = 7;
    struct CloseCase {
        const char* what;
        std::function<void(short)> change;  // made before the close
        // The writes of the control file refused, each the n-th (from 1) of
        // those made once the ones before it were refused.
        std::vector<std::size_t> refusedWrites;
        short firstClose;
        short secondClose;
        std::uint32_t vectors;
        bool treeStored;
    };
    const CloseCase cases[] = {
        {"files stored as open only", [](short) {}, {1}, ST4_ERR_ACCESS_DENIED, ST4_ERR_NOT_OPEN, 1, false},
        {"a vector added as well",
         [](short job) {
             ST4_VECTOR v{};
             std::strcpy(v.szVectorId, "V2");
             (void)ST4_Add(job, v);
         },
         {1}, ST4_ERR_ACCESS_DENIED, ST4_ERR_NOT_OPEN, 2, false},
        // The quad-tree file's record is written, the tree's is refused,
        // then the close's.
        {"a spatial index made as well", [](short) { (void)ST4I_CreateQuadTree(0); }, {2, 2}, ST4_ERR_CLOSE,
         ST4_OK, 1, true},
    };
    const std::function<void()> asNow = filesAsNow();
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto writer = [&] {
            short job = 0;
            if (open("PRJ0001", job) != ST4_OK) {
                return;
            }
            c.change(job);
            TestSupport::KillSweep::note(kFirstClose, ST4_Close(job));
            TestSupport::KillSweep::note(kOpenFiles, std::int64_t(openFilesUnder(directory).size()));
            TestSupport::KillSweep::note(kSecondClose, ST4_Close(job));
            TestSupport::KillSweep::note(kReopened, open("PRJ0001", job));
            std::uint32_t found = 0;
            ST4_VECTOR v{};
            ST4_ITERATORSTATE state{};
            for (short rc = ST4_Read(job, v, state, ST4_SEQ_FIRST, 0); rc == ST4_OK;
                 rc = ST4_Read(job, v, state, ST4_SEQ_NEXT, 0)) {
                ++found;
            }
            TestSupport::KillSweep::note(kVectorsFound, found);
            TestSupport::KillSweep::note(kTreeLoaded, ST4I_LoadQuadTree(0));
            TestSupport::KillSweep::note(kLastClose, ST4_Close(job));
        };
        TestSupport::KillSweep sweep(m_work);
        sweep.before(asNow);
        TestSupport::KillSweep::Run run = sweep.run(0, writer);
        ASSERT_EQ(ST4_OK, run.last(kFirstClose, -1));
        for (const std::size_t write : c.refusedWrites) {
            const std::vector<long> writes = run.replacementTemporaries(m_work + "PRJ0001.XCF");
            ASSERT_LE(write, writes.size());
            sweep.alsoFailCall(writes[write - 1], EROFS);
            run = sweep.run(0, writer);
        }
        EXPECT_EQ(c.firstClose, run.last(kFirstClose, -1));
        EXPECT_EQ(0, run.last(kOpenFiles, -1)) << "every file closed";
        EXPECT_EQ(c.secondClose, run.last(kSecondClose, -1));
        EXPECT_EQ(ST4_OK, run.last(kReopened, -1));
        EXPECT_EQ(c.vectors, run.last(kVectorsFound, -1));
        EXPECT_EQ(c.treeStored, run.last(kTreeLoaded, -1) == ST4_OK);
        EXPECT_EQ(ST4_OK, run.last(kLastClose, -1));
        ST4_PROJECT stored;
        ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(m_work + "PRJ0001.XCF", stored));
        EXPECT_EQ(ST4I_SLOT_PRESENT, stored.aucSlotState[9]) << "stored as closed by the last close";
    }
    asNow();
}

TEST_F(ProjectTest, TransformationSetSizeIsEstimatedFromItsControlPairs)
{
    unsigned long size = 1;
    EXPECT_EQ(ST4_ERR_NOT_FOUND_DB, ST4_GetSizeOfTrafoSet(0, size, 1, 0));
    ST4_PROJECT job = sampleProject("Job", "JOB");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("JOB", handle));
    ASSERT_EQ(ST4_OK, ST4_Create(short(0)));
    ST4_TRANSFORM first{};
    std::strcpy(first.szName, "First");
    first.ucKind = 2;
    ASSERT_EQ(ST4_OK, ST4_Add(0, first));
    ST4_TRANSFORM second{};
    std::strcpy(second.szName, "Second");
    second.ucKind = 2;
    ASSERT_EQ(ST4_OK, ST4_Add(0, second));
    ST4_TRANSFORM unused{};
    std::strcpy(unused.szName, "Unused");
    unused.ucKind = 2;
    ASSERT_EQ(ST4_OK, ST4_Add(0, unused));
    ST4_TRFSET set{};
    std::strcpy(set.szName, "Local");
    set.ulRef3 = first.ulTrfNum;
    set.ulRef4 = second.ulTrfNum;
    ASSERT_EQ(ST4_OK, ST4_Add(0, set));
    ST4_TRFSET empty{};
    std::strcpy(empty.szName, "Empty");
    ASSERT_EQ(ST4_OK, ST4_Add(0, empty));
    const auto addPairs = [](std::uint32_t transform, int n) {
        for (int i = 0; i < n; ++i) {
            ST4_TRF_CONTROL pair{};
            std::snprintf(pair.szSrcPointId, sizeof pair.szSrcPointId, "S%u-%d", transform, i);
            std::snprintf(pair.szDstPointId, sizeof pair.szDstPointId, "D%u-%d", transform, i);
            pair.ulTrfNum = transform;
            ASSERT_EQ(ST4_OK, ST4_Add(0, pair));
        }
    };
    addPairs(first.ulTrfNum, 12);
    addPairs(unused.ulTrfNum, 5);  // another set's pairs count for nothing here
    addPairs(second.ulTrfNum, 8);
    ASSERT_EQ(ST4_OK, ST4_GetSizeOfTrafoSet(0, size, 0, set.ulTrfSetNum));
    EXPECT_EQ(21000u, size);  // 20 pairs
    addPairs(second.ulTrfNum, 1);
    ASSERT_EQ(ST4_OK, ST4_GetSizeOfTrafoSet(0, size, 0, set.ulTrfSetNum));
    EXPECT_EQ(31000u, size);  // 21 pairs
    ASSERT_EQ(ST4_OK, ST4_GetSizeOfTrafoSet(0, size, 0, empty.ulTrfSetNum));
    EXPECT_EQ(11264u, size);
    EXPECT_EQ(ST4_ERR_NO_DATA, ST4_GetSizeOfTrafoSet(0, size, 0, 999));
    EXPECT_EQ(0u, size);
    ASSERT_EQ(ST4_OK, ST4_Close(0));
    ASSERT_EQ(ST4_OK, ST4_GetSizeOfTrafoSet(0, size, 1, 0));
    EXPECT_EQ(fs::file_size(fs::path(m_work) / "TRFSET.DAT"), size);

    // A project without a set of its own occupies nothing for it.
    size = 1;
    EXPECT_EQ(ST4_OK, ST4_GetSizeOfTrafoSet(handle, size, 0, 0));
    EXPECT_EQ(0u, size);
    EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_GetSizeOfTrafoSet(short(handle + 5), size, 0, 0));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    ASSERT_EQ(ST4_OK, ST4_Remove(short(0)));
}

TEST_F(ProjectTest, EnumerationListsTheProjectsFilesOnDisk)
{
    const fs::path work(m_work);
    ST4_PROJECT job = sampleProject("Job", "JOB");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    ST4_PROJECT lookalike = sampleProject("Job 2", "JOB2");
    ASSERT_EQ(ST4_OK, ST4_Create(lookalike));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("JOB", handle));
    ST4_CODEGROUP group{};
    std::strcpy(group.szGroupName, "Trees");
    ASSERT_EQ(ST4_OK, ST4_Add(handle, group));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    std::ofstream(work / "job.x99") << "another case";

    std::map<std::string, std::uintmax_t> onDisk;
    for (const auto& entry : fs::directory_iterator(work)) {
        const std::string name = entry.path().filename().string();
        if (strncasecmp(name.c_str(), "JOB.", 4) == 0) {
            onDisk[entry.path().string()] = entry.file_size();
        }
    }
    ASSERT_GE(onDisk.size(), 3u);
    std::map<std::string, std::uintmax_t> listed;
    ST4_FILEINFO info{};
    short rc = ST4_GetFirstFileOfProject("JOB", info, 0);
    while (rc == ST4_OK) {
        EXPECT_TRUE(listed.emplace(info.szName, info.ulSize).second) << info.szName;
        rc = ST4_GetNextFileOfProject("JOB", info, 0);
    }
    EXPECT_EQ(ST4_ERR_INVALID_DATA, rc);
    EXPECT_EQ(onDisk, listed);

    EXPECT_EQ(ST4_ERR_NOT_FOUND_DB, ST4_GetFirstFileOfProject("NONE", info, 0));
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_GetNextFileOfProject("JOB2", info, 0));  // no enumeration of it
    EXPECT_EQ(ST4_ERR_PARAMETER, ST4_GetFirstFileOfProject("JOB", info, 2));
}

// No file of a project is left out of its enumeration without a word: one
// whose size 32 bits do not hold, and one whose size cannot be read, are
// listed with the largest size they hold; one whose path is too long for
// the name is told of by the answer, and the enumeration goes on after it.
// A name that leads to no file is none of the project's.
TEST_F(ProjectTest, EnumerationTellsOfEveryFileItCannotReportWhole)
{
    const fs::path work(m_work);
    ST4_PROJECT job = sampleProject("Job", "JOB");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    const fs::path big = work / "JOB.BIG";
    std::ofstream(big).close();
    fs::resize_file(big, std::uintmax_t(1) << 32);  // sparse: no block of it is written
    fs::create_symlink("JOB.LOOP", work / "JOB.LOOP");
    fs::create_symlink("nowhere", work / "JOB.GONE");
    const std::string longName = "JOB." + std::string(240 - m_work.size(), 'L');
    std::ofstream(work / longName) << "a name too long for the enumeration";
    ASSERT_GE(m_work.size() + longName.size(), sizeof(ST4_FILEINFO::szName));

    using Told = std::tuple<short, std::string, std::uint32_t>;  // the answer, the name and the size
    std::multiset<Told> told;
    ST4_FILEINFO info{};
    short rc = ST4_GetFirstFileOfProject("JOB", info, 0);
    for (int calls = 0; rc != ST4_ERR_INVALID_DATA && calls < 10; ++calls) {
        told.insert({rc, info.szName, info.ulSize});
        rc = ST4_GetNextFileOfProject("JOB", info, 0);
    }
    const std::multiset<Told> expected = {
        {ST4_OK, m_work + "JOB.XCF", std::uint32_t(fs::file_size(work / "JOB.XCF"))},
        {ST4_OK, big.string(), UINT32_MAX},
        {ST4_OK, m_work + "JOB.LOOP", UINT32_MAX},
        {ST4_ERR_PATH, "", 0},
    };
    std::string seen;
    for (const auto& [answer, name, size] : told) {
        seen += std::to_string(answer) + " '" + name + "' " + std::to_string(size) + "\n";
    }
    EXPECT_TRUE(expected == told) << seen;
}

TEST_F(ProjectTest, RemovalStoppedPartWayLeavesTheProjectListedAndConsistent)
{
    short handle = 0;
    ASSERT_TRUE(createAndOpenJob(handle));
    ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(0));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    // A folder under a project file's name cannot be deleted as a file.
    fs::create_directory(fs::path(m_work) / "PRJ0001.X05");
    ST4_PROJECT byFile {};
    std::strcpy(byFile.szFileName, "PRJ0001");
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Remove(byFile, 0));

    ST4_PROJECT stored;
    ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(m_work + "PRJ0001.XCF", stored));
    EXPECT_FALSE(fs::exists(fs::path(m_work) / "PRJ0001.X00"));
    EXPECT_EQ(1, stored.aucSlotState[0]);  // its file went: marked absent
    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(false));
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    EXPECT_EQ(ST4_ERR_NOT_FOUND_DB, ST4I_OpenFileSlot(0));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));

    fs::remove(fs::path(m_work) / "PRJ0001.X05");
    EXPECT_EQ(ST4_OK, ST4_Remove(byFile, 0));
    EXPECT_TRUE(fs::is_empty(fs::path(m_work)));
}

TEST_F(ProjectTest, FilesAreFoundWhateverTheirCase)
{
    short handle = 0;
    ASSERT_TRUE(createAndOpenJob(handle));
    ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(0));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    EXPECT_TRUE(fs::exists(fs::path(m_work) / "PRJ0001.X00"));  // the Part's case on disk
    // Copied from a device that kept other case.
    fs::rename(fs::path(m_work) / "PRJ0001.X00", fs::path(m_work) / "prj0001.x00");
    fs::rename(fs::path(m_work) / "PRJ0001.XCF", fs::path(m_work) / "Prj0001.xcf");
    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(false));
    ASSERT_EQ(ST4_OK, open("Prj0001", handle));
    EXPECT_EQ(ST4_OK, ST4I_OpenFileSlot(0));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
}

TEST_F(ProjectTest, ReleaseMismatchRefusesTheOpen)
{
    struct Case {
        std::uint8_t release[4];
        short expected;
        std::uint16_t format;
        std::uint16_t meaning;
    };
    const Case cases[] = {{{4, 1, 1, 0}, ST4_OK, 0, 0},  // the format revision is not compared
                          {{4, 0, 2, 0}, ST4_ERR_MEANING, 0, 1},
                          {{5, 0, 1, 0}, ST4_ERR_FORMAT, 1, 0},
                          {{5, 0, 1, 1}, ST4_ERR_FORMAT, 1, 1}};
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    const fs::path control = fs::path(m_work) / "PRJ0001.XCF";
    const std::vector<std::uint8_t> good = TestSupport::readBytes(control);
    for (const Case& c : cases) {
        std::vector<std::uint8_t> other = good;
        std::memcpy(other.data() + 4, c.release, 4);
        TestSupport::writeBytes(control, other);
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(false));
        ST4_PROJECT p {};
        std::strcpy(p.szFileName, "PRJ0001");
        short handle = 0;
        EXPECT_EQ(c.expected, ST4_Open(p, handle, ST4_OPEN_SHARED));
        EXPECT_EQ(c.format, p.usFormatMismatch);
        EXPECT_EQ(c.meaning, p.usMeaningMismatch);
        if (c.expected == ST4_OK) {
            EXPECT_EQ(ST4_OK, ST4_Close(handle));
        } else {
            EXPECT_EQ(goldenTable({}), sharedTable());  // no entry left behind
        }
    }
}

TEST_F(ProjectTest, TheHundredAndFirstOpenProjectIsRefused)
{
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(ST4_OK, ST4I_RegisterOpenProject("/elsewhere/", ("job" + std::to_string(i)).c_str(), "F"));
    }
    short handle = 0;
    EXPECT_EQ(ST4_ERR_MEMORY, open("PRJ0001", handle));
    std::vector<std::uint8_t> table = sharedTable();
    EXPECT_EQ(100, table[0]);
    ST4I_UnregisterOpenProject("/elsewhere/", "job0", "F");
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    table = sharedTable();
    EXPECT_EQ(100, table[0]);
    // The last entry moved into the freed place; the new one is last.
    EXPECT_STREQ("job99", reinterpret_cast<const char*>(table.data() + 1 + 171));
    EXPECT_STREQ("Job", reinterpret_cast<const char*>(table.data() + 1 + 333 * 99 + 171));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    for (int i = 1; i < 100; ++i) {
        ST4I_UnregisterOpenProject("/elsewhere/", ("job" + std::to_string(i)).c_str(), "F");
    }
    EXPECT_EQ(goldenTable({}), sharedTable());
}

// A project that a killed process held open: its table entry is taken as
// free, so the project opens again (and while that process lived it was
// refused).
TEST_F(ProjectTest, AProjectHeldByAKilledProcessOpensAgain)
{
    ST4_PROJECT job = sampleProject("Job", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(job));
    int ready[2];
    int hold[2];
    ASSERT_EQ(0, pipe(ready));
    ASSERT_EQ(0, pipe(hold));
    const pid_t holder = fork();
    ASSERT_NE(-1, holder);
    if (holder == 0) {
        // Opens the project, says so, and waits to be killed.
        short handle = 0;
        const char opened = open("PRJ0001", handle) == ST4_OK ? 'o' : 'f';
        (void)!write(ready[1], &opened, 1);
        char never = 0;
        (void)!read(hold[0], &never, 1);
        _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    char opened = 0;
    ASSERT_EQ(1, read(ready[0], &opened, 1));
    close(ready[0]);
    EXPECT_EQ('o', opened);

    short handle = 0;
    EXPECT_EQ(ST4_ERR_ALREADY_OPEN, open("PRJ0001", handle));
    EXPECT_EQ(1, sharedTable()[0]);

    ASSERT_EQ(0, kill(holder, SIGKILL));
    int status = 0;
    ASSERT_EQ(holder, waitpid(holder, &status, 0));
    close(hold[1]);
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    EXPECT_EQ(goldenTable({{m_work, "Job", "PRJ0001"}}), sharedTable());
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
    EXPECT_EQ(goldenTable({}), sharedTable());
}

TEST_F(ProjectTest, UpdateRewritesTheControlFileInOneStep)
{
    ST4_PROJECT a = sampleProject("Alpha", "PRJ0001");
    ST4_PROJECT b = sampleProject("Beta", "PRJ0002");
    ASSERT_EQ(ST4_OK, ST4_Create(a));
    ASSERT_EQ(ST4_OK, ST4_Create(b));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));

    ST4_PROJECT changed = a;
    std::strcpy(changed.szName, "Alpha renamed");
    std::strcpy(changed.szFileName, "IGNORED");
    changed.usKind = 9;
    ASSERT_EQ(ST4_OK, ST4_Update(changed));
    ST4_PROJECT stored;
    ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(m_work + "PRJ0001.XCF", stored));
    EXPECT_STREQ("Alpha renamed", stored.szName);
    EXPECT_EQ(9, stored.usKind);
    EXPECT_FALSE(fs::exists(fs::path(m_work) / "IGNORED.XCF"));
    EXPECT_EQ(goldenTable({{m_work, "Alpha renamed", "PRJ0001"}}), sharedTable());
    for (const auto& entry : fs::directory_iterator(m_work)) {
        EXPECT_NE(".tmp", entry.path().extension()) << entry.path();
    }

    ST4_PROJECT clash = b;
    std::strcpy(clash.szFileName, "PRJ0001");  // the key of another project
    EXPECT_EQ(ST4_ERR_EXISTS, ST4_Update(clash));
    ST4_PROJECT withSet = a;
    withSet.usTrfSetRef = 3;  // the project has no coordinate-system file
    EXPECT_EQ(ST4_ERR_RELATION, ST4_Update(withSet));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
}

// An update naming a transformation set is checked against the project's
// coordinate-system file: a set there is taken, a key with none refused as
// naming none, and a set whose entry a read the system refuses keeps from
// being read is not taken for one that is missing: the update answers 3334
// and leaves the control file as it was.
TEST_F(ProjectTest, UpdateTellsAnUnreadableTransformationSetFromAMissingOne)
{
    ST4_PROJECT a = sampleProject("Alpha", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(a));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    ST4_TRFSET set{};
    std::strcpy(set.szName, "Local");
    ASSERT_EQ(ST4_OK, ST4_Add(handle, set));
    ST4_PROJECT withSet = a;
    withSet.usTrfSetRef = std::uint16_t(set.ulTrfSetNum);
    ASSERT_EQ(ST4_OK, ST4_Update(withSet));
    ST4_PROJECT noSuchSet = a;
    noSuchSet.usTrfSetRef = std::uint16_t(set.ulTrfSetNum + 100);
    EXPECT_EQ(ST4_ERR_RELATION, ST4_Update(noSuchSet));

    // The file opened again, none of its records' pages in memory.
    ST4I_SESSION& session = *ST4I_Lib().current;
    ASSERT_EQ(ST4_OK, ST4I_CloseFileSlot(session, 18));
    ASSERT_EQ(ST4_OK, ST4I_OpenFileSlot(18));
    ST4_PROJECT renamed = withSet;
    std::strcpy(renamed.szName, "Alpha renamed");
    {
        const TestSupport::RefusedReads refused(ST4I_SlotContext(18)->priv->file.handle(), m_work);
        ASSERT_TRUE(refused.set());
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Update(renamed));
    }
    ST4_PROJECT stored;
    ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(m_work + "PRJ0001.XCF", stored));
    EXPECT_STREQ("Alpha", stored.szName);
    EXPECT_EQ(ST4_OK, ST4_Update(renamed));
    ASSERT_EQ(ST4_OK, ST4I_ReadControlFile(m_work + "PRJ0001.XCF", stored));
    EXPECT_STREQ("Alpha renamed", stored.szName);
    EXPECT_EQ(set.ulTrfSetNum, stored.usTrfSetRef);
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
}

TEST_F(ProjectTest, ProjectListsOfThreeDirectoriesAreCached)
{
    // Directories 1..3 fill cache entries 0, 1, 2; the fourth replaces
    // entry 1, the fifth entry 0, the sixth entry 2.
    const int expectedEntry[] = {0, 1, 2, 1, 0, 2};
    for (int d = 0; d < 6; ++d) {
        const std::string dir = (m_dir / ("d" + std::to_string(d))).string() + "/";
        ASSERT_EQ(ST4_OK, ST4_SetWorkDB(dir.c_str()));
        ST4_PROJECT p = sampleProject("Job", "PRJ0001");
        ASSERT_EQ(ST4_OK, ST4_Create(p));
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
        ST4I_TASKCONTEXT* context = nullptr;
        ASSERT_EQ(ST4_OK, ST4I_GetTaskContext(context));
        EXPECT_EQ(expectedEntry[d], context->currentList) << "directory " << d;
        EXPECT_EQ(dir, context->lists[std::size_t(context->currentList)].directory);
    }
}

TEST_F(ProjectTest, TransformationSetFileOfTheWorkDirectory)
{
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Create(short(1)));
    ASSERT_EQ(ST4_OK, ST4_Create(short(0)));
    EXPECT_TRUE(fs::exists(fs::path(m_work) / "TRFSET.DAT"));
    EXPECT_EQ(ST4_ERR_EXISTS, ST4_Create(short(0)));
    ASSERT_EQ(ST4_OK, ST4_SetSecurityLevel(0, ST4_SECLEVEL_MEDIUM));
    ASSERT_EQ(ST4_OK, ST4_Close(0));
    ASSERT_EQ(ST4_OK, ST4_Remove(short(0)));
    EXPECT_FALSE(fs::exists(fs::path(m_work) / "TRFSET.DAT"));
    EXPECT_EQ(ST4_ERR_NOT_FOUND_DB, ST4_Remove(short(0)));
}

// Adds a transformation at the lowest level, where it waits to be flushed.
void addAtTheLowestLevel(short handle)
{
    ASSERT_EQ(ST4_OK, ST4_SetSecurityLevel(handle, ST4_SECLEVEL_LOW));
    ST4_TRANSFORM kept{};
    std::strcpy(kept.szName, "Kept");
    kept.ucKind = 2;
    ASSERT_EQ(ST4_OK, ST4_Add(handle, kept));
}

TEST_F(ProjectTest, ALevelChangeWhoseFlushFailsIsReported)
{
    // The transformation-set file of the work directory (handle 0) and a
    // project's files, each holding a change made at the lowest level.
    short job = 0;
    ASSERT_TRUE(createAndOpenJob(job));
    ASSERT_EQ(ST4_OK, ST4_Create(short(0)));
    for (const short handle : {short(0), job}) {
        ASSERT_NO_FATAL_FAILURE(addAtTheLowestLevel(handle));
    }
    // A change of level flushes what waits to be written first; here the
    // system fails the flush, in a copy of this process. The project keeps
    // its level then (files opened later take it), and a close of its files,
    // whose own flush fails as well, says so. The transformation-set file is
    // shared: each change was flushed when it returned, and nothing waits.
    constexpr std::int32_t kLevelResult = 1;
    constexpr std::int32_t kLevelAfter = 2;
    constexpr std::int32_t kCloseResult = 3;
    struct Case {
        short handle;
        short levelResult;
    };
    for (const Case c : {Case{0, ST4_OK}, Case{job, ST4_ERR_INVALID_DATA}}) {
        const TestSupport::KillSweep::Run run =
            TestSupport::KillSweep(m_work).before([] {}).failSync(EIO).run(0, [&c] {
                TestSupport::KillSweep::note(kLevelResult, ST4_SetSecurityLevel(c.handle, ST4_SECLEVEL_HIGH));
                ST4_SECLEVEL level = ST4_SECLEVEL_HIGH;
                if (ST4_GetSecurityLevel(c.handle, level) == ST4_OK) {
                    TestSupport::KillSweep::note(kLevelAfter, level);
                }
            });
        EXPECT_EQ(c.levelResult, run.last(kLevelResult, -1)) << "handle " << c.handle;
        if (c.handle == job) {
            EXPECT_EQ(ST4_SECLEVEL_LOW, run.last(kLevelAfter, -1));
        }
    }
    const TestSupport::KillSweep::Run closing =
        TestSupport::KillSweep(m_work).before([] {}).failSync(EIO).run(0, [job] {
            TestSupport::KillSweep::note(kCloseResult, ST4_CloseAllPrjFiles(job));
        });
    EXPECT_EQ(ST4_ERR_CLOSE, closing.last(kCloseResult, -1));
    for (const short handle : {short(0), job}) {
        EXPECT_EQ(ST4_OK, ST4_SetSecurityLevel(handle, ST4_SECLEVEL_HIGH)) << "handle " << handle;
    }
    ASSERT_EQ(ST4_OK, ST4_Close(0));
    ASSERT_EQ(ST4_OK, ST4_Close(job));
}

// A close first raises the project to the highest level, which flushes what
// waits to be written. When that flush fails (here in a copy of this process,
// and only that flush), the close says so and the project stays open; the
// next close flushes again and closes it.
TEST_F(ProjectTest, ACloseWhoseFlushFailsKeepsTheProjectOpen)
{
    short job = 0;
    ASSERT_TRUE(createAndOpenJob(job));
    ASSERT_NO_FATAL_FAILURE(addAtTheLowestLevel(job));
    constexpr std::int32_t kFirstClose = 1;
    constexpr std::int32_t kSecondClose = 2;
    const auto closeTwice = [job] {
        TestSupport::KillSweep::note(kFirstClose, ST4_Close(job));
        TestSupport::KillSweep::note(kSecondClose, ST4_Close(job));
    };
    TestSupport::KillSweep sweep(m_work);
    sweep.before([] {}).skipSync(false);
    const TestSupport::KillSweep::Run whole = sweep.run(0, closeTwice);
    ASSERT_EQ(ST4_OK, whole.last(kFirstClose, -1));
    const auto firstFlush = std::find_if(whole.calls.begin(), whole.calls.end(),
                                         [](const std::string& call) {
                                             return call.starts_with("fsync ") || call.starts_with("fdatasync ");
                                         });
    ASSERT_NE(firstFlush, whole.calls.end());
    const TestSupport::KillSweep::Run failed =
        sweep.failCall(long(firstFlush - whole.calls.begin()) + 1, EIO).run(0, closeTwice);
    EXPECT_NE(ST4_OK, failed.last(kFirstClose, -1));
    EXPECT_EQ(ST4_OK, failed.last(kSecondClose, -1)) << "the project stayed open, and closes now";
    ASSERT_EQ(ST4_OK, ST4_Close(job));
}

TEST_F(ProjectTest, OpeningMakesTheFirstCoordinateSystemsCurrent)
{
    // A project without a transformation set opens as before.
    ST4_PROJECT plainJob = sampleProject("Plain", "PLAIN");
    ASSERT_EQ(ST4_OK, ST4_Create(plainJob));
    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PLAIN", handle));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));

    ST4_PROJECT gridJob = sampleProject("Grid", "GRID");
    ASSERT_EQ(ST4_OK, ST4_Create(gridJob));
    ASSERT_EQ(ST4_OK, open("GRID", handle));
    ST4_REFELLIPS decoy{};
    std::strcpy(decoy.szName, "Decoy");
    ASSERT_EQ(ST4_OK, ST4_Add(handle, decoy));
    ST4_REFELLIPS ellipsoid{};
    std::strcpy(ellipsoid.szName, "Bessel");
    ellipsoid.dValue1 = 6377397.155;
    ASSERT_EQ(ST4_OK, ST4_Add(handle, ellipsoid));
    ST4_MAPPRJ projection{};
    std::strcpy(projection.szName, "Zone 32");
    projection.ucKind = 3;
    ASSERT_EQ(ST4_OK, ST4_Add(handle, projection));
    ST4_TESSEL tessel{};
    std::strcpy(tessel.szName, "Mesh");
    std::strcpy(tessel.szFileName1, "MESH.TSL");
    ASSERT_EQ(ST4_OK, ST4_Add(handle, tessel));
    ST4_TRFSET set{};
    std::strcpy(set.szName, "Local");
    set.ulRef1 = ellipsoid.ulEllipsNum;
    set.ulRef2 = projection.ulPrjNum;
    set.ulRef7 = tessel.ulTesselNum;  // no geoid model
    ASSERT_EQ(ST4_OK, ST4_Add(handle, set));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));

    short plain = 0;
    ASSERT_EQ(ST4_OK, open("PLAIN", plain));  // another session is current before the open
    ASSERT_EQ(ST4_OK, open("GRID", handle));
    const ST4I_IMAGES& im = ST4I_Lib().current->images;
    EXPECT_EQ(ellipsoid.ulEllipsNum, im.ellipsoid.ulEllipsNum);
    EXPECT_STREQ("Bessel", im.ellipsoid.szName);
    EXPECT_EQ(6377397.155, im.ellipsoid.dValue1);
    EXPECT_EQ(projection.ulPrjNum, im.mapProjection.ulPrjNum);
    EXPECT_STREQ("Zone 32", im.mapProjection.szName);
    EXPECT_EQ(3, im.mapProjection.ucKind);
    EXPECT_EQ(tessel.ulTesselNum, im.tessel.ulTesselNum);
    EXPECT_STREQ("MESH.TSL", im.tessel.szFileName1);
    EXPECT_EQ(0u, im.geoidModel.ulGeoidNum);
    // The open leaves the project's records as they were.
    ST4_REFELLIPS first{};
    ST4_ITERATORSTATE state{};
    ASSERT_EQ(ST4_OK, ST4_Read(handle, first, state, ST4_SEQ_FIRST, 0));
    EXPECT_STREQ("Decoy", first.szName);
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
    EXPECT_EQ(ST4_OK, ST4_Close(plain));
}

TEST_F(ProjectTest, SecurityLevels)
{
    short handle = 0;
    ASSERT_TRUE(createAndOpenJob(handle));
    ST4_SECLEVEL level = ST4_SECLEVEL_LOW;
    ASSERT_EQ(ST4_OK, ST4_GetSecurityLevel(handle, level));
    EXPECT_EQ(ST4_SECLEVEL_HIGH, level);
    EXPECT_EQ(ST4_ERR_RANGE, ST4_SetSecurityLevel(handle, ST4_SECLEVEL(3)));
    ASSERT_EQ(ST4_OK, ST4_SetSecurityLevel(handle, ST4_SECLEVEL_LOW));
    ASSERT_EQ(ST4_OK, ST4_GetSecurityLevel(handle, level));
    EXPECT_EQ(ST4_SECLEVEL_LOW, level);
    EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_GetSecurityLevel(7, level));
    ASSERT_EQ(ST4_OK, ST4_Close(handle));
}

// A work directory whose number the numbering file cannot store numbers no
// project: the create that needs it is reported and makes nothing, and the
// next one numbers the directory and its project.
TEST_F(ProjectTest, ADirectoryNumberThatCannotBeStoredIsReported)
{
    ST4_PROJECT first = sampleProject("First", "PRJ0001");
    ST4I_FailWriteAfter(0);  // the numbering file refuses the directory's record
    EXPECT_EQ(ST4_ERR_DISK_FULL, ST4_Create(first));
    EXPECT_FALSE(fs::exists(fs::path(m_work) / "PRJ0001.XCF"));
    ST4I_FailWriteAfter(-1);
    ST4_PROJECT again = sampleProject("First", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(again));
    EXPECT_EQ(10000, again.usProjectNum);
    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    ST4_PROJECT found{};
    std::strcpy(found.szFileName, "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Find(found, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(10000, found.usProjectNum);
}

TEST_F(ProjectTest, AProjectNumberThatCannotBeStoredIsReported)
{
    ST4_PROJECT second = sampleProject("Second", "PRJ0002");
    // The work directory is numbered first, so that the write refused is
    // the project's.
    ASSERT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    ST4I_FailWriteAfter(0);  // the numbering file refuses the new number
    EXPECT_EQ(ST4_ERR_DISK_FULL, ST4_Create(second));
    // A refresh that builds the list again reports the number it cannot
    // store either.
    ST4I_FailWriteAfter(0);
    EXPECT_EQ(ST4_ERR_DISK_FULL, ST4_ForceProjectListRefresh(true));
    ST4I_FailWriteAfter(-1);
    // The list is numbered again, and the number stored, by the next call.
    ST4_PROJECT found{};
    std::strcpy(found.szFileName, "PRJ0002");
    ASSERT_EQ(ST4_OK, ST4_Find(found, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0));
    const std::uint16_t number = found.usProjectNum;
    EXPECT_NE(0, number);
    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    ST4_PROJECT again{};
    std::strcpy(again.szFileName, "PRJ0002");
    ASSERT_EQ(ST4_OK, ST4_Find(again, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0));
    EXPECT_EQ(number, again.usProjectNum);
    ST4_PROJECT remove = sampleProject("Second", "PRJ0002");
    EXPECT_EQ(ST4_OK, ST4_Remove(remove, 0));
}

// The numbering file in the run's temporary directory, which ST4_Init
// removes at every start.
class ProjectNumberingTest : public St4Fixture {
protected:
    static fs::path tempDirectory() { return fs::path(std::getenv("TMPDIR")); }
    static fs::path numberingFile() { return tempDirectory() / "DBM.LST"; }
    // Where the temporary directory and the work directory both are.
    static fs::path runDirectory() { return tempDirectory().parent_path(); }

    // The second maker of the numbering file comes `after` calls past the
    // first call of the first maker that `call` picks (given the making
    // name): see the tests below.
    void secondMakerComes(const std::function<bool(const std::string&, const std::string&)>& call, long after)
    {
        using TestSupport::KillSweep;
        constexpr std::int32_t kNumbered = 1;
        const std::string making = numberingFile().string() + ".new";
        const fs::path work = m_work;
        KillSweep sweep(runDirectory());
        sweep.before([work] {
            fs::remove(numberingFile());
            fs::remove(tempDirectory() / ".DBM.LST.jnl");
            fs::remove_all(work);
            fs::create_directories(work);
        });
        const auto first = [] {
            ST4_PROJECT p = sampleProject("PRJ0001", "PRJ0001");
            if (ST4_Create(p) == ST4_OK) {
                KillSweep::note(kNumbered, p.usProjectNum);
            }
        };
        const KillSweep::Run whole = sweep.run(0, first);
        ASSERT_NE(whole.last(kNumbered, 0), 0);
        const auto found = std::find_if(whole.calls.begin(), whole.calls.end(),
                                        [&](const std::string& c) { return call(c, making); });
        ASSERT_NE(found, whole.calls.end()) << making;
        bool left = false;
        const KillSweep::Run raced = sweep
                                         .meanwhile(long(found - whole.calls.begin()) + after,
                                                    [&] {
                                                        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
                                                        left = fs::exists(making);
                                                    })
                                         .run(0, first);
        EXPECT_TRUE(left) << "the first maker's file was removed under it";
        const std::int64_t told = raced.last(kNumbered, 0);
        EXPECT_NE(told, 0);
        EXPECT_FALSE(fs::exists(making));
        EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
        EXPECT_EQ(told, listedNumber("PRJ0001"));
    }

    // The number the list gives the project `fileName`, 0 when not listed.
    static int listedNumber(const char* fileName)
    {
        ST4_PROJECT found{};
        std::snprintf(found.szFileName, sizeof found.szFileName, "%s", fileName);
        return ST4_Find(found, ST4_KEY_FILENAME, ST4_COMP_EQUAL, 0) == ST4_OK ? found.usProjectNum : 0;
    }
};

// Made, written and closed by the list's numbering without a sync of the
// file or of the folder that names it, while the project's own files are
// synced as before.
TEST_F(ProjectNumberingTest, TheNumberingFileIsNeverSynced)
{
    using TestSupport::KillSweep;
    const std::string numbering = numberingFile().string();
    const KillSweep::Run run = KillSweep(runDirectory())
                                   .before([numbering] { fs::remove(numbering); })
                                   .skipSync(false)
                                   .run(0, [] {
                                       ST4_PROJECT first = sampleProject("First", "PRJ0001");
                                       ST4_PROJECT second = sampleProject("Second", "PRJ0002");
                                       if (ST4_Create(first) != ST4_OK || ST4_Create(second) != ST4_OK) {
                                           throw std::runtime_error("create");
                                       }
                                   });
    const auto isSync = [](const std::string& call) {
        return call.starts_with("fsync ") || call.starts_with("fdatasync ");
    };
    const auto names = [](const std::string& call, const std::string& path) {
        return call.ends_with(" " + path) || call.find(" " + path + " ") != std::string::npos;
    };
    std::size_t numberingWrites = 0;
    std::size_t projectSyncs = 0;
    for (const std::string& call : run.calls) {
        numberingWrites += call.starts_with("pwrite64 ") && names(call, numbering) ? 1 : 0;
        projectSyncs += isSync(call) && call.find(m_work) != std::string::npos ? 1 : 0;
        EXPECT_FALSE(isSync(call) && (names(call, numbering) || names(call, numbering + ".new") ||
                                      names(call, tempDirectory().string())))
            << call;
    }
    EXPECT_LE(2u, numberingWrites) << "both projects were numbered in the file";
    EXPECT_LE(2u, projectSyncs) << "each project's control file reaches the disk";
    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    EXPECT_EQ(10000, listedNumber("PRJ0001"));
    EXPECT_EQ(10001, listedNumber("PRJ0002"));
}

// The temporary directory is the system's, which other programs share: a
// file there named as the numbering file in other letter case is not the
// layer's. It is neither read nor written, and the numbering makes its own.
TEST_F(ProjectNumberingTest, AFileOfAnotherCaseInTheTemporaryDirectoryIsNotTheLayers)
{
    fs::remove(numberingFile());
    const fs::path other = tempDirectory() / "dbm.lst";
    const std::string otherBytes = "another program's list\n";
    std::ofstream(other, std::ios::binary) << otherBytes;
    ST4_PROJECT first = sampleProject("First", "PRJ0001");
    ASSERT_EQ(ST4_OK, ST4_Create(first));
    EXPECT_EQ(10000, first.usProjectNum);
    EXPECT_TRUE(fs::exists(numberingFile()));
    ST4_PROJECT second = sampleProject("Second", "PRJ0002");
    ASSERT_EQ(ST4_OK, ST4_Create(second));
    EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    EXPECT_EQ(10000, listedNumber("PRJ0001"));
    EXPECT_EQ(10001, listedNumber("PRJ0002"));
    std::ifstream in(other, std::ios::binary);
    const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(otherBytes, after);
    fs::remove(other);
}

// Two processes number the projects at once where there is no numbering
// file yet: the second one comes when the first is about to give the file
// its name (just before that link), or has just made it under its making
// name (just after the call that gave it that name). The first one's file
// is left to it (still there under that name when the second is done) and
// takes the file's name whole, with the number the first was told; nothing
// stays under the making name.
TEST_F(ProjectNumberingTest, ASecondMakerOfTheNumberingFileLeavesTheFirstOnesFileAlone)
{
    secondMakerComes([](const std::string& call, const std::string& making) {
        return call.starts_with("link") && call.find(" " + making + " -> ") != std::string::npos;
    }, 1);
}

TEST_F(ProjectNumberingTest, ASecondMakerRightAfterTheFirstOnesFileIsMadeLeavesItAlone)
{
    secondMakerComes([](const std::string& call, const std::string& making) { return call.ends_with(" " + making); },
                     2);
}

// Other processes share the numbering file. A process killed before any of
// its calls leaves the file whole for them, with every number it was told
// of, though nothing of the file was synced.
TEST_F(ProjectNumberingTest, AProcessKilledWhileNumberingLeavesTheFileWholeForTheOthers)
{
    using TestSupport::KillSweep;
    constexpr std::int32_t kNumbered = 1;  // + the project's index
    static const char* const kFiles[] = {"PRJ0001", "PRJ0002"};
    const fs::path work = m_work;
    (void)KillSweep(runDirectory())
        .before([work] {
            fs::remove(numberingFile());
            fs::remove(tempDirectory() / ".DBM.LST.jnl");
            fs::remove_all(work);
            fs::create_directories(work);
        })
        .sweep(
            [] {
                // The first makes the file, the second adds to it.
                for (int i = 0; i < 2; ++i) {
                    ST4_PROJECT p = sampleProject(kFiles[i], kFiles[i]);
                    if (ST4_Create(p) == ST4_OK) {
                        KillSweep::note(kNumbered + i, p.usProjectNum);
                    }
                }
            },
            [](const KillSweep::Run& run) {
                EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true)) << run.killedCall();
                for (int i = 0; i < 2; ++i) {
                    const std::int64_t told = run.last(kNumbered + i, 0);
                    if (told != 0) {
                        EXPECT_EQ(told, listedNumber(kFiles[i])) << kFiles[i] << ", " << run.killedCall();
                    }
                }
                // The file takes numbers after the kill, and keeps them.
                ST4_PROJECT third = sampleProject("PRJ0003", "PRJ0003");
                EXPECT_EQ(ST4_OK, ST4_Create(third)) << run.killedCall();
                EXPECT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true)) << run.killedCall();
                EXPECT_EQ(third.usProjectNum, listedNumber("PRJ0003")) << run.killedCall();
                std::vector<int> listed;
                for (const char* file : {"PRJ0001", "PRJ0002", "PRJ0003"}) {
                    if (const int number = listedNumber(file); number != 0) {
                        listed.push_back(number);
                    }
                }
                EXPECT_EQ(listed.size(), std::set<int>(listed.begin(), listed.end()).size())
                    << "a number given twice, " << run.killedCall();
                return !::testing::Test::HasFailure();
            });
}

}  // namespace
