/*
 * Drives ST4StorageC against real files in a temporary directory: databases are created, listed,
 * opened, shared, measured, compacted, copied and removed, with the error number expected for each
 * refusal. The fixture connects two storages to one work directory, so a test can set one holder
 * against another; the registry of storages and the record layer's own table of open projects both
 * take part. dbErrorOf turns a database error into its number, 0 meaning none. Some tests go below
 * the storage and call the record layer directly, to see what it was left with. The lifetime test
 * needs an instance count of 0 at its start, so it uses no fixture.
 */
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"

#include "Api/ODM_DbConnection.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageFactory.h"
#include "ODB/Odb_Dbs/ODM_ST4StorageRegistry.h"
#include "ODB/Odb_Dbs/ODM_StorageFactoryRegistry.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Ool/ODM_Connection.h"
#include "ODB/Odb_Ool/ODM_DatabaseInfo.h"
#include "ODB/Odb_Ool/ODM_FileInfo.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include "KillSweep.h"
#include "TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ODM::AS_Exclusive;
using ODM::AS_Not_Open;
using ODM::AS_Read_Only;
using ODM::AS_Read_Write;
using ODM::DatabaseInfoC;
using ODM::DatabaseRefC;
using ODM::ST4StorageC;
using OdmTest::dbErrorOf;

// Each test gets a work directory of its own, and storages connected to it.
class ST4Storage : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_work = (m_dir / "work").string();
        m_first.connect(m_work.c_str());
        m_second.connect(m_work.c_str());
    }

    // The names of the work directory's files that begin with `stem` and a dot.
    std::set<std::string> filesOf(const std::string& stem) const
    {
        // The directory must exist by now, since directory_iterator throws on a missing one; the
        // fixture itself only connects to it.
        std::set<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(m_work)) {
            const std::string name = entry.path().filename().string();
            // A match at position 0 is a prefix test. With the dot, "Job" finds Job.XCF but not
            // Job2.XCF, and as the comparison is case-sensitive it does not find JOB.XCF either.
            if (name.rfind(stem + ".", 0) == 0) {
                names.insert(name);
            }
        }
        return names;
    }

    // Measures the files independently of the storage, so the tests can hold the storage's own
    // size answers against it; 0 when no file matches.
    std::uintmax_t bytesOf(const std::string& stem) const
    {
        std::uintmax_t bytes = 0;
        for (const std::string& name : filesOf(stem)) {
            bytes += fs::file_size(fs::path(m_work) / name);
        }
        return bytes;
    }

    // Declared ahead of the storages and therefore destroyed after them: a storage that a test
    // leaves open is closed by its destructor before the directory object goes.
    TestSupport::TempDir m_dir{"st4storage"};
    std::string m_work;
    ST4StorageC m_first;
    ST4StorageC m_second;
};

TEST_F(ST4Storage, ACreatedDatabaseIsListedFieldByField)
{
    std::tm unused{};
    // The creation time cannot be known exactly, so it is bracketed by readings of the clock just
    // before and just after the call.
    const double before = ODM::getCurrentTimeAsMjd(&unused);
    m_first.createDatabase("Site");
    const double after = ODM::getCurrentTimeAsMjd(&unused);
    EXPECT_TRUE(fs::exists(fs::path(m_work) / "Site.XCF"));

    DatabaseInfoC info;
    ASSERT_TRUE(m_first.getFirstDatabaseInfo(info));
    EXPECT_STREQ("Site", info.getDatabaseName());
    EXPECT_EQ(std::u16string(), std::u16string(info.getJobName()));
    EXPECT_EQ(std::u16string(), std::u16string(info.getCreator()));
    EXPECT_EQ(std::u16string(), std::u16string(info.getDescription()));
    EXPECT_GE(info.getCreationTime(), before);
    EXPECT_LE(info.getCreationTime(), after);
    EXPECT_EQ(0, info.getKind());
    EXPECT_EQ(0, info.getSubKind());
    EXPECT_EQ(AS_Not_Open, info.getMaxAccessStatus());
    EXPECT_FALSE(info.getVersionFailureFlag());
    EXPECT_FALSE(info.getSemanticFailureFlag());
    // The end of the list is answered once with false; asking again after that is error 20011.
    // Loops over the list must therefore stop at the first false.
    EXPECT_FALSE(m_first.getNextDatabaseInfo(info));
    EXPECT_EQ(20011u, dbErrorOf([&] { (void)m_first.getNextDatabaseInfo(info); }));

    // The strongest access of any storage shows in the list.
    m_second.openDatabase("Site", AS_Read_Write, DatabaseRefC());
    ASSERT_TRUE(m_first.getFirstDatabaseInfo(info));
    EXPECT_EQ(AS_Read_Write, info.getMaxAccessStatus());

    // The database name is the project's file name, its search key; the job
    // name is the job's own, which its object gives it: none yet.
    ST4_PROJECT project{};
    ASSERT_EQ(ST4_OK, ST4_GetPrjParam(m_second.getProjectHandle(), &project));
    EXPECT_STREQ("Site", project.szFileName);
    EXPECT_STREQ("", project.szName);
}

TEST_F(ST4Storage, AnEmptyWorkDirectoryListsNothing)
{
    DatabaseInfoC info;
    // A first call that finds nothing leaves no listing to go on with, so the next call fails at
    // once and does not answer false.
    EXPECT_FALSE(m_first.getFirstDatabaseInfo(info));
    EXPECT_EQ(20011u, dbErrorOf([&] { (void)m_first.getNextDatabaseInfo(info); }));
    ST4StorageC unconnected;
    EXPECT_EQ(20038u, dbErrorOf([&] { (void)unconnected.getFirstDatabaseInfo(info); }));
}

TEST_F(ST4Storage, SharedOpensUseOneProjectHandleAndKeepExclusiveOut)
{
    m_first.createDatabase("Site");
    m_first.openDatabase("Site", AS_Read_Write, DatabaseRefC());
    m_second.openDatabase("Site", AS_Read_Write, DatabaseRefC());
    EXPECT_GT(m_first.getProjectHandle(), 0);
    EXPECT_EQ(m_first.getProjectHandle(), m_second.getProjectHandle());
    EXPECT_EQ(m_first.getJobUniqueId(), m_second.getJobUniqueId());
    EXPECT_STREQ("Site", m_second.getDatabaseName());
    EXPECT_EQ(AS_Read_Write, m_second.getAccessStatus());

    ST4StorageC third;
    third.connect(m_work.c_str());
    std::string text;
    EXPECT_EQ(30016u, dbErrorOf([&] { third.openDatabase("Site", AS_Exclusive, DatabaseRefC()); }, &text));
    EXPECT_NE(std::string::npos, text.find("The database'Site' was already opened by an other task.\n")) << text;
    // A refused open must leave no half-open state behind: no name, no access status, and -1 as
    // the handle.
    EXPECT_EQ(nullptr, third.getDatabaseName());
    EXPECT_EQ(AS_Not_Open, third.getAccessStatus());
    EXPECT_EQ(-1, third.getProjectHandle());
    EXPECT_EQ(30016u, dbErrorOf([&] { third.removeDatabase("Site"); }));
    EXPECT_EQ(30016u, dbErrorOf([&] { (void)third.getProjectSize("Site"); }));
    EXPECT_TRUE(third.checkDatabase("Site"));
    // getDatabaseSize answers for a database that is open, even when asked by a storage that does
    // not hold it, whereas getProjectSize has just refused the same database with 30016.
    EXPECT_EQ(bytesOf("Site"), third.getDatabaseSize("Site"));
    EXPECT_TRUE(fs::exists(fs::path(m_work) / "Site.XCF"));

    // The first to close leaves the files to the other.
    m_first.closeDatabase();
    EXPECT_EQ(AS_Not_Open, m_first.getAccessStatus());
    EXPECT_EQ(bytesOf("Site"), m_second.getOpenDatabaseSize());
    // One holder is still enough to keep exclusive access out; it is granted below only after the
    // second close.
    EXPECT_EQ(30016u, dbErrorOf([&] { third.openDatabase("Site", AS_Exclusive, DatabaseRefC()); }));
    m_second.closeDatabase();
    EXPECT_FALSE(third.checkDatabase("Site"));
    third.openDatabase("Site", AS_Exclusive, DatabaseRefC());
    EXPECT_EQ(30016u, dbErrorOf([&] { m_first.openDatabase("Site", AS_Read_Only, DatabaseRefC()); }));
}

TEST_F(ST4Storage, OpenRefusesWhatItCannotOpen)
{
    m_first.createDatabase("Site");
    std::string text;
    EXPECT_EQ(30015u, dbErrorOf([&] { m_first.openDatabase("Elsewhere", AS_Read_Write, DatabaseRefC()); }, &text));
    EXPECT_NE(std::string::npos, text.find("ST4_Open( Project )")) << text;
    EXPECT_EQ(nullptr, m_first.getDatabaseName());
    EXPECT_EQ(-1, m_first.getProjectHandle());
    // "Site" exists and is free, so the refusal comes from the requested status alone.
    EXPECT_EQ(20043u, dbErrorOf([&] { m_first.openDatabase("Site", AS_Not_Open, DatabaseRefC()); }));
    m_first.openDatabase("Site", AS_Read_Only, DatabaseRefC());
    // Read-only opens can be shared between storages, but one storage holds one database at a
    // time, even if it is the same one again.
    EXPECT_EQ(20040u, dbErrorOf([&] { m_first.openDatabase("Site", AS_Read_Only, DatabaseRefC()); }));
    ST4StorageC unconnected;
    EXPECT_EQ(20038u, dbErrorOf([&] { unconnected.openDatabase("Site", AS_Read_Only, DatabaseRefC()); }));
}

TEST_F(ST4Storage, TheGlobalTransformationSetIsNoProject)
{
    m_first.openDatabase("GLOBAL_TRAFO_SET", AS_Read_Write, DatabaseRefC());
    // Handle 0 stands for the set while it is open, unlike the -1 of a storage with nothing open,
    // so a check for an open database cannot simply ask for a positive handle.
    EXPECT_EQ(0, m_first.getProjectHandle());
    EXPECT_EQ(0u, m_first.getJobUniqueId());
    ASSERT_EQ(ST4_OK, ST4_Create(short(0)));  // the record layer makes the set's file
    EXPECT_TRUE(fs::exists(fs::path(m_work) / "TRFSET.DAT"));
    EXPECT_EQ(fs::file_size(fs::path(m_work) / "TRFSET.DAT"), m_first.getTrafoSetSize(ODM::d_Ref_AnyC()));
    EXPECT_EQ(30016u, dbErrorOf([&] { m_second.removeDatabase("GLOBAL_TRAFO_SET"); }));
    // Compacting is refused while the same storage has the set open, hence the close before the
    // second storage compacts it.
    EXPECT_EQ(20040u, dbErrorOf([&] { m_first.compactGlobalTrafoSet(m_dir.path().c_str()); }));
    m_first.closeDatabase();

    const fs::path target = m_dir / "compacted";
    fs::create_directory(target);
    m_second.compactGlobalTrafoSet(target.c_str());
    EXPECT_TRUE(fs::exists(target / "TRFSET.DAT"));
    m_second.removeDatabase("GLOBAL_TRAFO_SET");
    EXPECT_FALSE(fs::exists(fs::path(m_work) / "TRFSET.DAT"));
}

TEST_F(ST4Storage, DatabasesAreListedMeasuredCompactedAndRemoved)
{
    // Created out of alphabetical order on purpose: the list below comes back as Alpha, Beta,
    // Codes, so it does not follow the order of creation.
    for (const char* name : {"Beta", "Alpha", "Codes"}) {
        m_first.createDatabase(name);
    }
    // A code list for "Codes": the record layer makes its file with the first key.
    m_first.openDatabase("Codes", AS_Read_Write, DatabaseRefC());
    ST4_CODEGROUP group{};
    ASSERT_EQ(ST4_OK, ST4_GetPrimaryKey(m_first.getProjectHandle(), group));
    m_first.closeDatabase();
    ASSERT_TRUE(fs::exists(fs::path(m_work) / "Codes.X06"));

    std::vector<std::string> listed;
    DatabaseInfoC info;
    for (bool more = m_first.getFirstDatabaseInfo(info); more; more = m_first.getNextDatabaseInfo(info)) {
        listed.emplace_back(info.getDatabaseName());
    }
    EXPECT_EQ((std::vector<std::string>{"Alpha", "Beta", "Codes"}), listed);

    EXPECT_EQ(bytesOf("Codes"), m_first.getProjectSize("Codes"));
    EXPECT_EQ(fs::file_size(fs::path(m_work) / "Codes.X06"), m_first.getCodelistSize("Codes"));
    // The reverse of the open case: with the database closed, getProjectSize measures it and
    // getDatabaseSize fails with 20039.
    EXPECT_EQ(20039u, dbErrorOf([&] { (void)m_first.getDatabaseSize("Codes"); }));
    std::set<std::string> files;
    ODM::FileInfoC file;
    // The last argument false starts at the first file and true asks for the next one; the loop
    // ends when no file is left.
    for (bool more = m_first.getDatabaseFiles("Codes", file, false); more;
         more = m_first.getDatabaseFiles("Codes", file, true)) {
        EXPECT_EQ(1, file.getFileGroup());
        files.insert(fs::path(file.getFileName()).filename().string());
    }
    EXPECT_EQ(filesOf("Codes"), files);
    EXPECT_FALSE(m_first.getOtherDatabaseFiles("Codes", file, false));

    // Only a code-list database (kind 1) compacts, its code list.
    const fs::path target = m_dir / "compacted";
    fs::create_directory(target);
    DatabaseInfoC codes;
    codes.setDatabaseName("Codes");
    codes.setKind(2);
    EXPECT_EQ(20042u, dbErrorOf([&] { m_first.compactDatabase(codes, target.c_str()); }));
    codes.setKind(1);
    m_first.compactDatabase(codes, target.c_str());
    EXPECT_TRUE(fs::exists(target / "Codes.X06"));
    m_second.openDatabase("Beta", AS_Read_Only, DatabaseRefC());
    // The storage holds Beta while Codes is free, so it is the storage's having a database open,
    // not the state of Codes, that makes compacting fail.
    EXPECT_EQ(20040u, dbErrorOf([&] { m_second.compactDatabase(codes, target.c_str()); }));
    m_second.closeAllProjectFiles();  // the database stays open
    EXPECT_EQ(AS_Read_Only, m_second.getAccessStatus());
    EXPECT_EQ(bytesOf("Beta"), m_second.getOpenDatabaseSize());
    m_second.closeDatabase();
    EXPECT_EQ(20039u, dbErrorOf([&] { m_second.closeAllProjectFiles(); }));

    m_first.removeDatabase("Alpha");
    EXPECT_TRUE(filesOf("Alpha").empty());
    // A second removal is an error, not a silent success.
    EXPECT_EQ(30015u, dbErrorOf([&] { m_first.removeDatabase("Alpha"); }));

    // A code list copied over another project's, and one that is not there.
    m_first.copyCodelist("Beta", m_work.c_str(), "Codes", m_work.c_str());
    EXPECT_EQ(TestSupport::readBytes(fs::path(m_work) / "Codes.X06"),
              TestSupport::readBytes(fs::path(m_work) / "Beta.X06"));
    // The target's name and directory come first and the source's after them: a missing source
    // gives 30003, while an empty target name is turned down with 20042.
    EXPECT_EQ(30003u, dbErrorOf([&] { m_first.copyCodelist("Beta", m_work.c_str(), "Gone", m_work.c_str()); }));
    EXPECT_EQ(20042u, dbErrorOf([&] { m_first.copyCodelist("", m_work.c_str(), "Codes", m_work.c_str()); }));
    // The vector still holds the three names of the first listing. The new listing also shows that
    // the copied code list added no database.
    listed.clear();
    for (bool more = m_first.getFirstDatabaseInfo(info); more; more = m_first.getNextDatabaseInfo(info)) {
        listed.emplace_back(info.getDatabaseName());
    }
    EXPECT_EQ((std::vector<std::string>{"Beta", "Codes"}), listed);
}

TEST_F(ST4Storage, NamesDifferingOnlyInCaseAreOneDatabase)
{
    m_first.createDatabase("Job");
    EXPECT_EQ(30014u, dbErrorOf([&] { m_second.createDatabase("JOB"); }));
    m_first.openDatabase("Job", AS_Exclusive, DatabaseRefC());
    EXPECT_EQ(30016u, dbErrorOf([&] { m_second.openDatabase("JOB", AS_Read_Only, DatabaseRefC()); }));
    EXPECT_EQ(30016u, dbErrorOf([&] { m_second.removeDatabase("job"); }));
    m_first.closeDatabase();

    // Either name opens the listed project, and shares its handle.
    m_first.openDatabase("JOB", AS_Read_Write, DatabaseRefC());
    m_second.openDatabase("job", AS_Read_Only, DatabaseRefC());
    EXPECT_GT(m_first.getProjectHandle(), 0);
    EXPECT_EQ(m_first.getProjectHandle(), m_second.getProjectHandle());
    // The storage answers with the name it was opened by, while the file on disk keeps the name it
    // was created with; opening as "JOB" makes no second file.
    EXPECT_STREQ("JOB", m_first.getDatabaseName());
    EXPECT_EQ((std::set<std::string>{"Job.XCF"}), filesOf("Job"));
    m_first.closeDatabase();
    m_second.closeDatabase();

    // The record layer's own table of open projects takes them for one too.
    ST4_PROJECT lower{};
    std::snprintf(lower.szFileName, sizeof lower.szFileName, "%s", "jOb");
    short handle = 0;
    // Both storages are closed by now, as an exclusive open needs; the storage registry plays no
    // part in these direct calls.
    ASSERT_EQ(ST4_OK, ST4_Open(lower, handle, ST4_OPEN_EXCLUSIVE));
    ST4_PROJECT upper{};
    std::snprintf(upper.szFileName, sizeof upper.szFileName, "%s", "JOB");
    EXPECT_EQ(ST4_ERR_ALREADY_OPEN, ST4_Remove(upper, 0));
    // The handle has to be given back before the storage removes the job, since removal is refused
    // while it is open, as the line above shows.
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
    m_first.removeDatabase("JOB");
    EXPECT_TRUE(filesOf("Job").empty());
}

TEST_F(ST4Storage, NamesAndAddressesAreChecked)
{
    struct NameCaseT {
        std::string name;
        bool valid;
    };
    // The cases mark the limits of the rule: 96 characters pass and 97 do not, an empty name
    // fails, and so does either kind of slash. The name ".." passes because it contains no
    // separator.
    for (const NameCaseT& c : {NameCaseT{std::string(96, 'n'), true}, NameCaseT{std::string(97, 'n'), false},
                               NameCaseT{"", false}, NameCaseT{"a/b", false}, NameCaseT{"..\\b", false},
                               NameCaseT{"..", true}}) {
        EXPECT_EQ(c.valid, ST4StorageC::isValidDatabaseName(c.name.c_str())) << c.name;
    }
    EXPECT_FALSE(ST4StorageC::isValidDatabaseName(nullptr));
    // A path never reaches the record layer: nothing is made outside the work directory.
    EXPECT_EQ(20042u, dbErrorOf([&] { m_first.createDatabase("../Outside"); }));
    EXPECT_FALSE(fs::exists(m_dir / "Outside.XCF"));
    // Longer than the record layer keeps: refused, never cut to another name.
    EXPECT_EQ(30003u, dbErrorOf([&] { m_first.createDatabase(std::string(70, 'n').c_str()); }));
    EXPECT_TRUE(filesOf(std::string(64, 'n')).empty());

    ST4StorageC storage;
    struct AddressCaseT {
        const char* address;
        unsigned long error;
    };
    // One storage serves for all these addresses, which works because a refused connect leaves it
    // unconnected; otherwise the next case would fail with 20035.
    for (const AddressCaseT& c : {AddressCaseT{"relative/dir", 20036}, AddressCaseT{"", 20036},
                                  AddressCaseT{"/", 20036}, AddressCaseT{"\\jobs", 20036}}) {
        EXPECT_EQ(c.error, dbErrorOf([&] { storage.connect(c.address); })) << c.address;
        EXPECT_FALSE(storage.isConnected());
    }
    EXPECT_EQ(20036u, dbErrorOf([&] { storage.connect(nullptr); }));
    // Trailing slashes are reduced to one. The second connect is then refused because the storage
    // is already connected, and the address in use stays as it was.
    storage.connect((m_work + "///").c_str());
    EXPECT_STREQ((m_work + "/").c_str(), storage.getAddress());
    EXPECT_EQ(20035u, dbErrorOf([&] { storage.connect(m_dir.path().c_str()); }));
    EXPECT_STREQ((m_work + "/").c_str(), storage.getAddress());

    // The key: separators become ',', the address upper case, the name as given.
    ST4StorageC keyed;
    keyed.connect((m_dir.path().string() + "/data\\jobs/").c_str());
    // Builds the expected address part by hand. For a directory /tmp/x the whole key would be
    // "a,b,c@,TMP,X,DATA,JOBS(Arvena_Strata4)": the final slash is dropped and the database name
    // keeps its case.
    std::string address = m_dir.path().string() + ",DATA,JOBS";
    std::replace(address.begin(), address.end(), '/', ',');
    // The parameter is unsigned char because std::toupper is undefined for negative values, which
    // a plain char may hold for non-ASCII path bytes.
    std::transform(address.begin(), address.end(), address.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    EXPECT_EQ("a,b,c@" + address + "(Arvena_Strata4)", keyed.makeDatabaseKey("a/b\\c"));
    keyed.disconnect();
    EXPECT_FALSE(keyed.isConnected());
    EXPECT_EQ(nullptr, keyed.getAddress());
}

TEST_F(ST4Storage, AFreshStorageAnswersItsInitialState)
{
    ST4StorageC fresh;
    EXPECT_FALSE(fresh.isConnected());
    EXPECT_EQ(AS_Not_Open, fresh.getAccessStatus());
    EXPECT_EQ(nullptr, fresh.getAddress());
    EXPECT_EQ(nullptr, fresh.getDatabaseName());
    EXPECT_FALSE(fresh.isTransactionActive());
    // -1 means that nothing is open; 0 would be the handle of the global transformation set.
    EXPECT_EQ(-1, fresh.getProjectHandle());
    EXPECT_STREQ("GLOBAL_TRAFO_SET", fresh.getGlobalTrafoSetName());
    unsigned long version = 0;
    fresh.getStorageVersion(version);
    EXPECT_EQ(0x10000042ul, version);
    EXPECT_FALSE(fresh.isUndoDisabled());
    EXPECT_EQ("", fresh.getDatabaseKey());
}

TEST_F(ST4Storage, ACloseTheRegistryNoLongerKnowsOfSucceeds)
{
    m_first.createDatabase("Site");
    m_first.openDatabase("Site", AS_Exclusive, DatabaseRefC());
    // The object layer's clean-up deletes the registry of storages.
    ODM::ST4StorageRegistryC::deleteInstance();
    EXPECT_EQ(0u, dbErrorOf([&] { m_first.closeDatabase(); }));
    EXPECT_EQ(AS_Not_Open, m_first.getAccessStatus());
    EXPECT_EQ(-1, m_first.getProjectHandle());
    // The record files were closed: the project opens again, also exclusively.
    m_second.openDatabase("Site", AS_Exclusive, DatabaseRefC());
    EXPECT_GT(m_second.getProjectHandle(), 0);
}

// A job a writer that died left with a file stored as open, on media that
// became write-protected: the record layer lets it go though it cannot
// store the file as closed, and so does the storage, which says so: the
// job opens again, also exclusively, in another storage.
TEST_F(ST4Storage, AJobClosedOnWriteProtectedMediaIsClosedAndSaysWhy)
{
    m_first.createDatabase("Site");
    const pid_t writer = fork();
    ASSERT_NE(-1, writer);
    // The child works on its own copy of the connected storage. It leaves through _exit, so no
    // destructors run: the storage does not close the job, and the temporary directory that the
    // parent still needs is not cleaned up. The exit code carries the result of the add.
    if (writer == 0) {
        m_first.openDatabase("Site", AS_Exclusive, DatabaseRefC());
        ST4_VECTOR v{};
        std::strcpy(v.szVectorId, "V1");
        ::_exit(ST4_Add(m_first.getProjectHandle(), v) == ST4_OK ? 0 : 1);  // never closed
    }
    int status = 0;
    ASSERT_EQ(writer, waitpid(writer, &status, 0));
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is tested first.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    m_first.activateWorkDB();
    ASSERT_EQ(ST4_OK, ST4_ForceProjectListRefresh(true));
    // Each run starts from the job as the writer left it.
    const fs::path saved = m_dir / "saved";
    // Without the recursive option only the files directly in the directory are copied. The copy
    // lies beside the work directory, so emptying that one does not touch it.
    fs::copy(m_work, saved);
    const auto asLeft = [&] {
        fs::remove_all(m_work);
        fs::copy(saved, m_work);
    };
    // Tags for the values that the closer notes during a run; the checks read them back from the
    // Run by the same tags. The -1 given to last matches none of the expected values.
    constexpr std::int32_t kClosed = 1;
    constexpr std::int32_t kStatus = 2;
    constexpr std::int32_t kOpenedElsewhere = 3;
    constexpr std::int32_t kSaysClosed = 4;
    const auto closer = [&] {
        m_first.openDatabase("Site", AS_Exclusive, DatabaseRefC());
        std::string text;
        // The close comes first because it fills the text examined next; the access status is then
        // read after the close has reported its result.
        TestSupport::KillSweep::note(kClosed, std::int64_t(dbErrorOf([&] { m_first.closeDatabase(); }, &text)));
        TestSupport::KillSweep::note(
            kSaysClosed, text.find("The database was closed;") == 0 &&
                             text.find("ST4_Close() returned 3363 (access denied: write-protected medium") !=
                                 std::string::npos);
        TestSupport::KillSweep::note(kStatus, m_first.getAccessStatus());
        // An exclusive open from another storage succeeds only if the first one really let go of
        // the job, whatever its close reported.
        TestSupport::KillSweep::note(
            kOpenedElsewhere,
            std::int64_t(dbErrorOf([&] { m_second.openDatabase("Site", AS_Exclusive, DatabaseRefC()); })));
        m_second.closeDatabase();
    };
    // The first run is left undisturbed. It proves that the close normally succeeds, and its
    // recorded calls tell which one replaces the control file.
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(m_work).before(asLeft).run(0, closer);
    ASSERT_EQ(0, whole.last(kClosed, -1));
    // The close's replacement of the control file, the one write of it.
    const std::vector<long> made = whole.replacementTemporaries((fs::path(m_work) / "Site.XCF").string());
    // Must stop the test here if the count differs: front() on an empty vector is undefined, and
    // with several replacements it would be unclear which one to fail.
    ASSERT_EQ(1u, made.size());
    // The call number from the first run fits this one because both start from the same saved
    // files and do the same work. Failing that call with EROFS imitates a write-protected medium
    // at just that moment.
    const TestSupport::KillSweep::Run refused =
        TestSupport::KillSweep(m_work).before(asLeft).failCall(made.front(), EROFS).run(0, closer);
    EXPECT_EQ(30026, refused.last(kClosed, -1)) << "a failure to close was reported";
    EXPECT_EQ(1, refused.last(kSaysClosed, -1));
    EXPECT_EQ(AS_Not_Open, refused.last(kStatus, -1));
    EXPECT_EQ(0, refused.last(kOpenedElsewhere, -1));
}

// What an iterator cached in one job never answers for the next job opened
// in the same storage, though no transaction ended in between.
TEST_F(ST4Storage, NothingCachedOutlivesTheCloseOfItsJob)
{
    m_first.createDatabase("Site");
    m_first.createDatabase("Other");
    m_first.openDatabase("Site", AS_Read_Write, DatabaseRefC());
    // The id is built with an empty database reference, so it names neither job; an entry left
    // over from "Site" would be found under it while "Other" is open.
    const ODM::ObjectIdC id(DatabaseRefC(), ODM::DCI_Application, 1);
    ST4_APPLICATION application{};
    application.ulApplNum = 1;
    m_first.getCache()->put(id, &application, sizeof application, m_first.getProjectHandle());
    // Makes sure the entry was there, since otherwise the null answer after the change of jobs
    // would prove nothing.
    ASSERT_NE(nullptr, m_first.getCache()->get(id));
    m_first.closeDatabase();

    m_first.openDatabase("Other", AS_Read_Write, DatabaseRefC());
    EXPECT_EQ(nullptr, m_first.getCache()->get(id)) << "Site's application stood for Other's";
    EXPECT_EQ(0u, m_first.getCache()->size());
}

TEST_F(ST4Storage, ADestroyedStorageLeavesItsDatabaseFree)
{
    m_first.createDatabase("Site");
    {
        ST4StorageC holder;
        holder.connect(m_work.c_str());
        holder.openDatabase("Site", AS_Exclusive, DatabaseRefC());
        // Seen from another storage while the holder lives. After the block the same question is
        // answered with false, although nobody called closeDatabase: the destructor gave the
        // database back.
        EXPECT_TRUE(m_first.checkDatabase("Site"));
    }
    EXPECT_FALSE(m_first.checkDatabase("Site"));
    m_first.openDatabase("Site", AS_Exclusive, DatabaseRefC());
}

// The name after the base and its "_": the 11-character time and the mark.
bool isTimeAndMark(const std::string& rest)
{
    // Needs 11 characters before index 4 is read: four digits, an underscore and six digits. So
    // "0312_104530" and "0312_104530ab" pass, and "0312-104530" does not.
    if (rest.size() < 11 || rest[4] != '_') {
        return false;
    }
    for (std::size_t i = 0; i < 11; ++i) {
        if (i != 4 && std::isdigit(static_cast<unsigned char>(rest[i])) == 0) {
            return false;
        }
    }
    // An empty mark is accepted too, as all_of is true for an empty range.
    return std::all_of(rest.begin() + 11, rest.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

std::string uniqueNameOf(ST4StorageC& storage, const std::string& base)
{
    // The buffer is both input and output: it goes in holding the base and comes back holding the
    // whole name. It therefore has the full permitted length plus the terminator, however short
    // the base is.
    char buffer[ST4StorageC::c_uniqueNameChars + 1] = {};
    std::snprintf(buffer, sizeof buffer, "%s", base.c_str());
    storage.createUniqueName(buffer);
    return buffer;
}

TEST_F(ST4Storage, UniqueNamesNeverRepeatAndTheirMarksStayLetters)
{
    std::set<std::string> produced;
    // Another base between two of the same: the third is still new.
    for (const char* base : {"A", "B", "A"}) {
        const std::string name = uniqueNameOf(m_first, base);
        EXPECT_EQ(std::string(base) + "_", name.substr(0, 2));
        EXPECT_TRUE(isTimeAndMark(name.substr(2))) << name;
        // insert reports false for a name already in the set, which is how a repeat is noticed;
        // the same set runs on through the later loops, so names are compared across bases as
        // well.
        EXPECT_TRUE(produced.insert(name).second) << name;
    }
    // Far more repeats than letters, from two storages.
    for (int i = 0; i < 60; ++i) {
        // Even rounds use one storage and odd rounds the other, so the names must differ between
        // storages and not only within one.
        const std::string name = uniqueNameOf(i % 2 == 0 ? m_first : m_second, "Site");
        EXPECT_EQ("Site_", name.substr(0, 5));
        EXPECT_TRUE(isTimeAndMark(name.substr(5))) << name;
        EXPECT_TRUE(produced.insert(name).second) << name;
    }
    // An empty base gets no leading underscore; the name is the time and mark alone.
    const std::string bare = uniqueNameOf(m_first, "");
    EXPECT_TRUE(isTimeAndMark(bare)) << bare;
    // Sixty characters leave too little room for the underscore, time and mark, so the base is
    // shortened. At least its first 50 characters must survive, and the names must still differ.
    const std::string longBase(60, 'L');
    for (int i = 0; i < 30; ++i) {
        const std::string name = uniqueNameOf(m_first, longBase);
        EXPECT_LE(name.size(), ST4StorageC::c_uniqueNameChars);
        EXPECT_EQ(std::string(50, 'L'), name.substr(0, 50));
        EXPECT_TRUE(produced.insert(name).second) << name;
    }
    ST4StorageC unconnected;
    EXPECT_EQ(20038u, dbErrorOf([&] { (void)uniqueNameOf(unconnected, "Site"); }));
}

TEST_F(ST4Storage, StoragesOfSeveralThreadsCountThemselvesOnce)
{
    m_first.createDatabase("Site");
    m_first.openDatabase("Site", AS_Read_Write, DatabaseRefC());
    // Taken while the fixture's storages exist, so the test compares against this count and not
    // against 0.
    const std::int16_t before = ST4StorageC::getInstanceCount();
    constexpr int kThreads = 8;
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // All eight threads wait here and start together, so that their 200 short-lived
            // storages (8 times 25) overlap as they are made and destroyed.
            start.arrive_and_wait();
            for (int round = 0; round < 25; ++round) {
                ST4StorageC storage;
                storage.connect(m_work.c_str());
                EXPECT_TRUE(storage.checkDatabase("Site"));
            }
        });
    }
    for (std::thread& thread : threads) {
        // The count may be read only after every thread has ended, when the storages they made are
        // gone.
        thread.join();
    }
    EXPECT_EQ(before, ST4StorageC::getInstanceCount());
    // The record layer was left as it was: the open project still answers.
    EXPECT_EQ(bytesOf("Site"), m_first.getOpenDatabaseSize());
    m_second.openDatabase("Site", AS_Read_Only, DatabaseRefC());
    EXPECT_EQ(m_first.getProjectHandle(), m_second.getProjectHandle());
}

TEST(ST4StorageLifetime, TheLastStorageLetsTheTasksRecordLayerContextGo)
{
    ASSERT_EQ(0, ST4StorageC::getInstanceCount()) << "storages left over by an earlier test";
    TestSupport::TempDir dir("st4lifetime");
    const std::string work = (dir / "work").string();
    // The second round shows that a storage can start afresh after the context was given up once.
    for (int round = 0; round < 2; ++round) {
        {
            ST4StorageC storage;
            EXPECT_EQ(1, ST4StorageC::getInstanceCount());
            storage.connect(work.c_str());
            storage.createDatabase("Site");
            storage.openDatabase("Site", AS_Exclusive, DatabaseRefC());
            char current[256] = {};
            ASSERT_EQ(ST4_OK, ST4_GetWorkDB(current));
            EXPECT_EQ(work + "/", current);
        }
        EXPECT_EQ(0, ST4StorageC::getInstanceCount());
        // The task's context went with the last storage: a new one starts
        // in the default directory, and the project was closed.
        char current[256] = {};
        ASSERT_EQ(ST4_OK, ST4_GetWorkDB(current));
        EXPECT_NE(work + "/", current);
        // Set by hand because the record layer no longer stands in the storage's directory. The
        // exclusive open that follows would fail if the destroyed storage had left the project
        // open.
        EXPECT_EQ(ST4_OK, ST4_SetWorkDB(work.c_str()));
        short handle = 0;
        ST4_PROJECT site{};
        std::snprintf(site.szFileName, sizeof site.szFileName, "%s", "Site");
        ASSERT_EQ(ST4_OK, ST4_Open(site, handle, ST4_OPEN_EXCLUSIVE));
        EXPECT_EQ(ST4_OK, ST4_Close(handle));
        // The direct calls above gave the task a context again without any storage, so it has to
        // be let go here for the next round to begin as the first did.
        EXPECT_EQ(ST4_OK, ST4_UnregisterTask());
        {
            ST4StorageC storage;
            storage.connect(work.c_str());
            // The next round creates "Site" again, which would be refused while the database still
            // exists.
            storage.removeDatabase("Site");
        }
    }
}

TEST_F(ST4Storage, TheFactoryIsFoundByNameThroughAConnection)
{
    ASSERT_TRUE(ODM::ST4StorageFactoryC::ensureRegistered());
    EXPECT_STREQ("Arvena_Strata4", ODM::DbConnectionC::c_szST4STORAGE_FACTORY_NAME);
    // A null name, an empty name and the factory's own name must all lead to the same kind of
    // storage.
    for (const char* name : {static_cast<const char*>(nullptr), "", "Arvena_Strata4"}) {
        ODM::ConnectionC connection;
        ASSERT_TRUE(connection.selectStorageType(name));
        connection.connect(m_work.c_str());
        ASSERT_NE(nullptr, dynamic_cast<ST4StorageC*>(connection.getStorage()));
        unsigned long version = 0;
        connection.getStorageVersion(version);
        EXPECT_EQ(0x10000042ul, version);
        // The null test has to come first, since the second test reads the name's first character.
        // Each way of choosing gets a database name of its own, so that the creations do not
        // collide.
        connection.createDatabase(name == nullptr ? "ByDefault" : *name == 0 ? "ByEmpty" : "ByName");
    }
    EXPECT_EQ((std::set<std::string>{"ByDefault.XCF"}), filesOf("ByDefault"));

    // A registry cleaned up meanwhile loses the factory until it enters again.
    ODM::ST4StorageFactoryC* factory = ODM::ST4StorageFactoryC::getInstance();
    ASSERT_NE(nullptr, factory);
    // Only the registry goes; the factory object lives on, and entering again yields the same
    // pointer, as the comparison below checks.
    ODM::StorageFactoryRegistryC::deleteInstance();
    EXPECT_FALSE(factory->isRegistered());
    ODM::ConnectionC lost;
    EXPECT_FALSE(lost.selectStorageType(nullptr));
    ASSERT_TRUE(ODM::ST4StorageFactoryC::ensureRegistered());
    EXPECT_EQ(factory, ODM::StorageFactoryRegistryC::getInstance()->findFactory("Arvena_Strata4"));
    // createStorage hands over a raw pointer that the caller must delete, which the unique_ptr
    // takes care of.
    std::unique_ptr<ODM::StorageI> made(factory->createStorage());
    EXPECT_NE(nullptr, made);
}

}  // namespace
