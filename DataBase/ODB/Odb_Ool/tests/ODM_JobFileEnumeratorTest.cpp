// The files of a closed job in a real work directory, group by group: the
// record files the directory holds for it, the files its models name and
// those of its attachments; an open job refused; a walk that failed half
// way leaving the task free to query and begin again; whether a job is
// empty.
#include "ODB/Odb_Dbs/tests/ODM_ST4JobFixture.h"

#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Ool/ODM_Connection.h"
#include "ODB/Odb_Ool/ODM_GeoidModel.h"
#include "ODB/Odb_Ool/ODM_JobAttachment.h"
#include "ODB/Odb_Ool/ODM_JobFileEnumerator.h"
#include "ODB/Odb_Ool/ODM_TESSELModel.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <cstddef>
#include <utility>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace JobFileEnumeratorTests {

using ODM::GeoidModelC;
using ODM::JobAttachmentC;
using ODM::JobFileEnumeratorC;
using ODM::TESSELModelC;

using FileT = std::pair<int, std::string>;

class JobFileEnumeratorTest : public OdmTest::ST4JobFixture {
protected:
    void SetUp() override
    {
        ST4JobFixture::SetUp();
        ASSERT_TRUE(m_other.selectStorageType(nullptr));
        m_other.connect(m_work.c_str());
        m_enumerator.useConnection(&m_other);
    }

    // Models and attachments of the job, in the order each is stored.
    void fillJob()
    {
        ODM::d_TransactionC transaction;
        transaction.begin();
        ODM::d_DatabaseC* job = m_database.get();
        (void)new (job, "GeoidModelC")
            GeoidModelC(u"G1", "geoid1.ggf", GeoidModelC::CoordSystemKindT(2), GeoidModelC::GeodeticDatumKindT(0), 0);
        (void)new (job, "GeoidModelC")
            GeoidModelC(u"G2", "", GeoidModelC::CoordSystemKindT(2), GeoidModelC::GeodeticDatumKindT(0), 0);
        (void)new (job, "GeoidModelC")
            GeoidModelC(u"G3", "geoid3.ggf", GeoidModelC::CoordSystemKindT(2), GeoidModelC::GeodeticDatumKindT(0), 0);
        (void)new (job, "TESSELModelC")
            TESSELModelC(u"T1", "tessel.tsl", "source.txt", TESSELModelC::TESSELModelKindT(1), 0);
        const struct {
            std::int32_t kind;
            const char* path;
        } attachments[] = {{1, "photo.jpg"}, {2, "not listed"}, {0, "skipped.txt"}, {7, "other.txt"}, {1, ""},
                           {1, "sketch.png"}};
        for (const auto& a : attachments) {
            auto* attachment = new (job, "JobAttachmentC") JobAttachmentC();
            attachment->setKind(JobAttachmentC::KindT(a.kind));
            attachment->setFilePath(a.path);
        }
        transaction.commit();
    }

    // Every file of the enumeration of `flags`.
    std::vector<FileT> enumerate(std::uint8_t flags)
    {
        std::vector<FileT> files;
        ODM::FileInfoC info;
        for (bool found = m_enumerator.queryFirstFile(info, "Job", flags); found;
             found = m_enumerator.queryNextFile(info)) {
            files.emplace_back(info.getFileGroup(), info.getFileName());
        }
        return files;
    }

    // The files the work directory holds for a job ("<name>.*"), as group 1
    // lists them.
    std::set<FileT> recordFilesOf(const std::string& job)
    {
        std::set<FileT> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_work)) {
            const std::string name = entry.path().filename().string();
            if (strncasecmp(name.c_str(), (job + ".").c_str(), job.size() + 1) == 0) {
                files.emplace(1, name);
            }
        }
        return files;
    }

    ODM::ConnectionC m_other;
    JobFileEnumeratorC m_enumerator;
};

TEST_F(JobFileEnumeratorTest, AClosedJobsFilesComeGroupByGroupInTheOrderOneTwoFourEight)
{
    EXPECT_EQ(1, m_enumerator.getQueryFlags());
    fillJob();
    m_database->close();
    const std::set<FileT> inDirectory = recordFilesOf("Job");
    const std::vector<FileT> files = enumerate(1 | 2 | 4 | 8);
    EXPECT_EQ(15, m_enumerator.getQueryFlags());

    // The storage's files first, named as the directory holds them.
    std::set<FileT> storageFiles;
    std::size_t first = 0;
    for (; first < files.size() && files[first].first == 1; ++first) {
        storageFiles.emplace(1, std::filesystem::path(files[first].second).filename().string());
    }
    EXPECT_EQ(first, storageFiles.size()) << "each once";
    ASSERT_FALSE(inDirectory.empty());
    EXPECT_EQ(inDirectory, storageFiles);
    const std::vector<FileT> rest(files.begin() + std::ptrdiff_t(first), files.end());
    // The models that name a file, geoid models first; the attachments of
    // kind 1 with their path (an empty one too) and of kind 2 with none.
    const std::vector<FileT> expected = {{2, "geoid1.ggf"}, {2, "geoid3.ggf"}, {2, "tessel.tsl"}, {4, "photo.jpg"},
                                         {4, ""},           {4, ""},           {4, "sketch.png"}};
    EXPECT_EQ(expected, rest);

    // After the last file the enumerator is no longer active.
    ODM::FileInfoC info;
    EXPECT_EQ(20011u, OdmTest::dbErrorOf([&] { (void)m_enumerator.queryNextFile(info); }));
    // Groups asked for alone; 8 has nothing on this storage.
    EXPECT_EQ(std::vector<FileT>(rest.begin() + 3, rest.end()), enumerate(4));
    EXPECT_EQ(std::vector<FileT>(rest.begin(), rest.begin() + 3), enumerate(2));
    EXPECT_TRUE(enumerate(8).empty());
    EXPECT_TRUE(enumerate(0).empty());
    EXPECT_EQ(20011u, OdmTest::dbErrorOf([&] { (void)m_enumerator.queryNextFile(info); }));
    // The job was closed again: it opens for writing.
    m_database->open("Job", ODM::AS_Read_Write);
}

TEST_F(JobFileEnumeratorTest, AnOpenJobIsRefused)
{
    ODM::FileInfoC info;
    std::string message;
    EXPECT_EQ(30016u, OdmTest::dbErrorOf([&] { (void)m_enumerator.queryFirstFile(info, "Job", 1); }, &message));
    EXPECT_NE(std::string::npos, message.find("Database is already open: 'Job'\n"));
    EXPECT_EQ(20003u, OdmTest::dbErrorOf([&] { (void)m_enumerator.queryFirstFile(info, nullptr, 1); }));
}

TEST_F(JobFileEnumeratorTest, AWalkThatFailedHalfWayLeavesTheTaskFreeToQueryAndBeginAgain)
{
    fillJob();
    // A TESSEL model whose stored name the object cannot hold: loading it
    // fails in the middle of the model walk.
    storage().beginTransaction(false);
    ST4_TESSEL broken{};
    broken.ulTesselNum = 900;
    std::memset(broken.szName, 'N', TESSELModelC::MAX_TESSELMODEL_NAME_SIZE + 1);
    std::strcpy(broken.szFileName1, "broken.tsl");
    ASSERT_EQ(ST4_OK, ST4_Add(handle(), broken));
    storage().commitTransaction();
    m_database->close();

    ODM::FileInfoC info;
    ASSERT_TRUE(m_enumerator.queryFirstFile(info, "Job", 2));
    EXPECT_EQ("geoid1.ggf", std::string(info.getFileName()));
    EXPECT_EQ(20027u, OdmTest::dbErrorOf([&] {
                  while (m_enumerator.queryNextFile(info)) {
                  }
              }));
    // The next query begins its own transaction, and so can the task.
    EXPECT_EQ((std::vector<FileT>{{4, "photo.jpg"}, {4, ""}, {4, ""}, {4, "sketch.png"}}), enumerate(4));
    ODM::d_TransactionC transaction;
    EXPECT_NO_THROW(transaction.begin());
}

TEST_F(JobFileEnumeratorTest, ANewEnumerationListsItsOwnJobAfterOneLeftBeforeItsEnd)
{
    fillJob();
    m_database->close();
    m_connection.createDatabase("Other");
    ODM::FileInfoC info;
    ASSERT_TRUE(m_enumerator.queryFirstFile(info, "Job", 2));
    EXPECT_EQ("geoid1.ggf", std::string(info.getFileName()));
    // "Other" has no models: nothing of "Job" may show.
    EXPECT_FALSE(m_enumerator.queryFirstFile(info, "Other", 2 | 4));
    EXPECT_EQ(20011u, OdmTest::dbErrorOf([&] { (void)m_enumerator.queryNextFile(info); }));
}

TEST_F(JobFileEnumeratorTest, AJobIsEmptyWhileFewerThanTwoFilesHoldIt)
{
    m_connection.createDatabase("Fresh");
    const bool freshIsEmpty = recordFilesOf("Fresh").size() < 2;
    EXPECT_EQ(freshIsEmpty, m_connection.isEmpty("Fresh"));
    fillJob();
    m_database->close();
    ASSERT_GE(recordFilesOf("Job").size(), 2u);
    EXPECT_FALSE(m_connection.isEmpty("Job"));
    m_database->open("Job", ODM::AS_Read_Write);
    EXPECT_EQ(30016u, OdmTest::dbErrorOf([&] { (void)m_connection.isEmpty("Job"); }));
}

}  // namespace JobFileEnumeratorTests
