// A commit whose mapper write fails, at each of its writes in turn: the
// transaction ends with 10005 and the job reads as it did before it began.
#include "ODM_DbJobFixture.h"
#include "ODM_DbTestKinds.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobRef.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Dbs/ODM_ClassMapperI.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Dbs/tests/ODM_ST4StandInMappers.h"
#include "ODB/Odb_Ool/ODM_ObjectId.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace DbCommitFailureTests {

using OdmTest::DbTestStationC;
using OdmTest::DbTestStationExtentC;
using OdmTest::DbTestStationIteratorC;
using OdmTest::DbTestStationRefC;

// The writes of every class counted together; the write numbered `failAt`
// fails before it reaches the library's mapper.
struct WriteCounterT {
    // Starts at zero and is raised before the comparison, so writes are numbered from 1 and a
    // failAt of 0 matches none of them.
    long writes = 0;
    long failAt = 0;

    void next()
    {
        // Equality and not "at least": a single write fails, and writes that come after it would
        // go through. The failure is therefore tied to one position in the commit.
        if (++writes == failAt) {
            ODM::DbErrorC::throwSpecializedError(40001, "injected", "", "DataBase/Api/tests/ODM_DbCommitFailureTest",
                                                 __LINE__);
        }
    }
};

// The library's mapper of a class, with its writes counted.
class CountingMapperC : public ODM::ClassMapperI {
public:
    CountingMapperC(std::unique_ptr<ODM::ClassMapperI> mapper, WriteCounterT& counter)
        : m_mapper(std::move(mapper)), m_counter(counter)
    {
    }
    // Key handling, reads and writeDone are passed on uncounted. Insert, update and remove alone
    // advance the counter, so a failAt number means the position of a record write.
    void reservePrimaryKey(unsigned short count) override { m_mapper->reservePrimaryKey(count); }
    ODM::ObjectIdC newObjectId() override { return m_mapper->newObjectId(); }
    void freePrimaryKey(const ODM::ObjectIdC& id) override { m_mapper->freePrimaryKey(id); }
    void insert(ODM::d_ObjectC* object) override
    {
        m_counter.next();
        m_mapper->insert(object);
    }
    ODM::d_ObjectC* read(const ODM::ObjectIdC& id) override { return m_mapper->read(id); }
    void update(ODM::d_ObjectC* object) override
    {
        m_counter.next();
        m_mapper->update(object);
    }
    long remove(const ODM::ObjectIdC& id) override
    {
        m_counter.next();
        return m_mapper->remove(id);
    }
    void writeDone() override { m_mapper->writeDone(); }
    ODM::ExtentImplI* createExtentImpl() override { return m_mapper->createExtentImpl(); }
    ODM::DomainClassIDEnumT getClassId() override { return m_mapper->getClassId(); }

private:
    std::unique_ptr<ODM::ClassMapperI> m_mapper;
    // Shared, not owned: the mappers of the job and of the stations advance the same count, which
    // makes the numbering run across both classes.
    WriteCounterT& m_counter;
};

class DbCommitFailureTest : public OdmTest::DbJobFixture {
protected:
    void SetUp() override
    {
        // The overrides are installed before the base fixture sets up the job, so that mappers
        // made from then on are the counting ones.
        for (ODM::DomainClassIDEnumT classId : {ODM::DCI_Job, ODM::DCI_GpsReferenceStation}) {
            // The library's maker is fetched before the override replaces it and is captured by
            // value. Looked up inside the lambda, it would find the override itself and recurse.
            ODM::ST4StorageC::ClassMapperMakerT library = ODM::ST4StorageC::getClassMapperMaker(classId);
            m_overrides.push_back(std::make_unique<OdmTest::MapperMakerOverrideC>(
                classId, [this, library](ODM::ST4StorageC& storage) -> std::unique_ptr<ODM::ClassMapperI> {
                    return std::make_unique<CountingMapperC>(library(storage), m_counter);
                }));
        }
        DbJobFixture::SetUp();
    }

    // The job's comment and every station (unique id and reference id).
    std::vector<std::string> dump()
    {
        // Reads in a transaction of its own, so no other may be active on the task when it is
        // called. The result is one job line followed by a line per station in iterator order, for
        // example "job before" and then two lines starting with "station".
        ODM::DbTransactionC transaction;
        transaction.Begin(false, true);
        std::vector<std::string> lines;
        const std::u16string comment = m_database->GetJobObject()->GetComment();
        // Narrows each UTF-16 unit to a char, which is enough for the plain ASCII comments used
        // here.
        lines.emplace_back("job " + std::string(comment.begin(), comment.end()));
        DbTestStationExtentC extent(m_database.get(), false);
        DbTestStationIteratorC iterator;
        extent.SetupIterator(nullptr, iterator);
        DbTestStationRefC station;
        while (iterator.Next(station)) {
            lines.push_back("station " + std::to_string(station->GetUniqueId()) + " " +
                            std::to_string(station->GetReferenceId()));
        }
        transaction.Commit();
        return lines;
    }

    // Changes the job and a stored station, adds two stations and deletes
    // one: five writes.
    void change(ODM::DbTransactionC& transaction, unsigned long changed, unsigned long deleted)
    {
        // Begins the transaction but leaves it active; the caller commits it and so decides where
        // the failure is observed. The five writes are two updates, two inserts and one remove.
        transaction.Begin(true, false);
        DbTestStationExtentC extent(m_database.get(), false);
        m_database->GetJobObject()->SetComment(u"changed");
        extent.CreateRefForUniqueId(changed)->SetReferenceId(99);
        DbTestStationC::CreateTestStation(m_database.get())->SetReferenceId(5);
        DbTestStationC::CreateTestStation(m_database.get())->SetReferenceId(6);
        ODM::DbObjectC::DeleteObject(extent.CreateRefForUniqueId(deleted).Ptr());
    }

    OdmTest::KindHandlesScope m_handles;
    WriteCounterT m_counter;
    std::vector<std::unique_ptr<OdmTest::MapperMakerOverrideC>> m_overrides;
};

TEST_F(DbCommitFailureTest, AWriteThatFailsLeavesTheJobAsItWas)
{
    std::vector<unsigned long> ids;
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        m_database->GetJobObject()->SetComment(u"before");
        std::vector<DbTestStationC*> made;
        for (unsigned short id : {1, 2}) {
            made.push_back(DbTestStationC::CreateTestStation(m_database.get()));
            made.back()->SetReferenceId(id);
        }
        // The checkpoint writes the stations while the transaction stays active, so their unique
        // ids can still be read through the pointers. Ids are kept because later transactions have
        // to find the stations anew.
        transaction.Checkpoint();
        for (DbTestStationC* station : made) {
            ids.push_back(station->GetUniqueId());
        }
        transaction.Commit();
    }
    const std::vector<std::string> before = dump();
    // One line for the job and one for each of the two stations.
    ASSERT_EQ(before.size(), 3u);

    for (long failAt = 1; failAt <= 5; ++failAt) {
        SCOPED_TRACE(failAt);
        // Set back in each round, because the count also holds the writes of the setup and of
        // earlier rounds. With failAt 3, for instance, the third write of this commit is the one
        // that fails.
        m_counter.writes = 0;
        m_counter.failAt = failAt;
        ODM::DbTransactionC transaction;
        change(transaction, ids[0], ids[1]);
        std::string text;
        // Commit reports its own number, 10005, in place of the injected 40001, but the text of
        // the cause must survive in the message.
        EXPECT_EQ(OdmTest::dbErrorOf([&] { transaction.Commit(); }, &text), 10005u) << text;
        EXPECT_NE(text.find("injected"), std::string::npos) << "the storage's text: " << text;
        // Shows that the commit really got as far as the write meant to fail.
        EXPECT_GE(m_counter.writes, failAt);
        EXPECT_FALSE(transaction.Is_active());
        m_counter.failAt = 0;
        // The next round depends on this too: it changes and deletes the same two stations by id,
        // so the deleted one must be back.
        EXPECT_EQ(dump(), before);
    }
    // Without a failure the same commit makes all five writes.
    m_counter.writes = 0;
    ODM::DbTransactionC transaction;
    change(transaction, ids[0], ids[1]);
    transaction.Commit();
    // The exact count proves that the loop's range of 1 to 5 reached each write of the commit.
    EXPECT_EQ(m_counter.writes, 5);
    EXPECT_NE(dump(), before);
}

TEST_F(DbCommitFailureTest, ACheckpointThatFailsEndsTheTransactionWith40007)
{
    m_counter.failAt = 1;
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    m_database->GetJobObject()->SetComment(u"lost");
    // The injected error is 40001 as before, but a checkpoint reports it as 40007 where a commit
    // reports 10005. In both cases the transaction is no longer active afterwards.
    EXPECT_EQ(OdmTest::dbErrorOf([&] { transaction.Checkpoint(); }), 40007u);
    EXPECT_FALSE(transaction.Is_active());
    m_counter.failAt = 0;
    // The first line of a dump is the job's; with nothing after the blank, the comment is still
    // empty and "lost" was not stored.
    EXPECT_EQ(dump().front(), "job ");
}

}  // namespace DbCommitFailureTests
