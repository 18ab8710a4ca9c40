// The record-layer storage writes units of work through stand-in class
// mappers into a real job: classes in rank order, removals in reverse, and
// a failed commit undone from its logs.
#include "ODM_ST4StandInMappers.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"
#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Ool/ODM_UnitOfWork.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ODM::DCI_Application;
using ODM::DCI_Feature;
using ODM::DCI_Job;
using ODM::UnitOfWorkC;
using OdmTest::StandInObjectC;

// Checks both the order of record writes and what is left after a commit breaks off. Each test
// fills a unit of work with new, changed or deleted objects, hands it to the storage inside an
// open transaction, and then compares two views: the journal, which lists the mapper calls in
// sequence, and a dump of the stored records. Setting failAtWrite in the journal makes one
// numbered write throw. After such a failure the discard has to run while the transaction is still
// open, because ending the transaction does not itself take the writes back.
class ST4UnitOfWorkTest : public OdmTest::StandInJobFixture {
protected:
    // Writes the unit in a storage transaction of its own and commits it.
    void commitUnit(UnitOfWorkC& unit, bool undoable = true)
    {
        // Without an open transaction commitUnitOfWork raises 20047, so the begin has to come
        // first.
        storage().beginTransaction(false);
        storage().commitUnitOfWork(&unit, undoable);
        storage().commitTransaction();
    }

    // A stored object as its stand-in mapper reads it (owned by the test).
    StandInObjectC* load(const ODM::ObjectIdC& id)
    {
        // The mapper is borrowed: it goes back to the storage after the read, while the object it
        // produced stays with m_loaded.
        ODM::ClassMapperI* mapper = storage().createClassMapper(id.get_class_id());
        auto* object = dynamic_cast<StandInObjectC*>(mapper->read(id));
        storage().releaseClassMapper(mapper);
        m_loaded.emplace_back(object);
        return object;
    }

    // Each object has its own heap allocation, so the returned pointer, and links made from it,
    // stay valid when the vector grows.
    StandInObjectC* fresh(ODM::DomainClassIDEnumT classId, std::int32_t value, const ODM::d_ObjectC* link = nullptr)
    {
        return m_created.emplace_back(std::make_unique<StandInObjectC>(classId, value, link)).get();
    }

    // Both vectors outlive the units, which are locals of the test bodies, so the raw pointers
    // registered in a unit do not dangle while it exists.
    std::vector<std::unique_ptr<StandInObjectC>> m_created;
    std::vector<std::unique_ptr<StandInObjectC>> m_loaded;
};

TEST_F(ST4UnitOfWorkTest, WritesClassesInRankOrderAndRemovesThemInReverse)
{
    StandInObjectC* job = fresh(DCI_Job, 1);
    StandInObjectC* application = fresh(DCI_Application, 2, job);
    StandInObjectC* feature = fresh(DCI_Feature, 3, application);
    UnitOfWorkC created(databaseRef());
    // Feature, job, application is neither the expected insert order nor its reverse, so a storage
    // that merely followed registration would fail here.
    for (StandInObjectC* object : {feature, job, application}) {
        created.add_new(object);
    }
    commitUnit(created);

    const std::string jobKey = std::to_string(job->get_unique_id());
    const std::string applicationKey = std::to_string(application->get_unique_id());
    const std::string featureKey = std::to_string(feature->get_unique_id());
    EXPECT_EQ((std::vector<std::string>{"insert Job " + jobKey, "insert Application " + applicationKey,
                                        "insert Feature " + featureKey}),
              m_journal.writes);
    // A dump line holds the record's key, its value and, after the arrow, the key it links to: the
    // application with value 2 shows as A2 pointing at the job's key.
    EXPECT_EQ((std::vector<std::string>{"info " + jobKey + " J1", "application " + applicationKey + " A2 -> " + jobKey,
                                        "freecode " + featureKey + " 3 -> " + applicationKey}),
              OdmTest::dumpStandInRecords(handle()));
    for (StandInObjectC* object : {job, application, feature}) {
        EXPECT_EQ(ODM::d_ObjectC::Stored, object->get_state());
    }

    // The journal runs on across commits, so the inserts are dropped before the removals are
    // compared.
    m_journal.writes.clear();
    UnitOfWorkC deleted(databaseRef());
    for (StandInObjectC* object : {feature, job, application}) {
        deleted.add_deleted(object->get_object_id());
    }
    commitUnit(deleted);
    EXPECT_EQ((std::vector<std::string>{"remove Feature " + featureKey, "remove Application " + applicationKey,
                                        "remove Job " + jobKey}),
              m_journal.writes);
    EXPECT_TRUE(OdmTest::dumpStandInRecords(handle()).empty());
}

// One commit that inserts, updates and removes records of the three classes
// over a stored base, failed at each of its writes in turn: the discard
// leaves the records as they were. Its order: the change naming stored
// records only, the inserts, the change naming a new record, the removals.
TEST_F(ST4UnitOfWorkTest, AFailureAtEachWriteOfAnUndoableCommitLeavesTheRecordsAsBefore)
{
    // The base is shaped for the changes below: application1 and feature1 get updated,
    // application2 and its feature2 get removed, and job2 is a stored target for a new link.
    StandInObjectC* job1 = fresh(DCI_Job, 1);
    StandInObjectC* job2 = fresh(DCI_Job, 2);
    StandInObjectC* application1 = fresh(DCI_Application, 11, job1);
    StandInObjectC* application2 = fresh(DCI_Application, 12, job1);
    StandInObjectC* feature1 = fresh(DCI_Feature, 21, application1);
    StandInObjectC* feature2 = fresh(DCI_Feature, 22, application2);
    UnitOfWorkC base(databaseRef());
    for (StandInObjectC* object : {job1, job2, application1, application2, feature1, feature2}) {
        base.add_new(object);
    }
    commitUnit(base);
    const std::vector<std::string> before = OdmTest::dumpStandInRecords(handle());

    long writes = 0;
    // The loop has no bound of its own: rounds 1 to 7 each break one write, and round 8 finds no
    // eighth write, commits and leaves through the break.
    for (long failAt = 1;; ++failAt) {
        SCOPED_TRACE("failing write " + std::to_string(failAt));
        // Failure numbers count over the whole journal, so it must be empty for failAt to mean a
        // write of this commit.
        m_journal.writes.clear();
        m_journal.failAtWrite = failAt;
        UnitOfWorkC unit(databaseRef());
        StandInObjectC* job3 = fresh(DCI_Job, 3);
        StandInObjectC* application3 = fresh(DCI_Application, 13, job3);
        // Registered out of rank order on purpose.
        StandInObjectC* feature3 = fresh(DCI_Feature, 23, application3);
        for (StandInObjectC* object : {feature3, application3, job3}) {
            unit.add_new(object);
        }
        StandInObjectC* moved = load(application1->get_object_id());
        // Registered while it still holds the stored value 11 and the link to job1; the setters
        // come afterwards, and those old values are what a discard must bring back.
        unit.add_dirty(moved, true);
        moved->setValue(111);
        moved->setLink(job2);
        StandInObjectC* renamed = load(feature1->get_object_id());
        unit.add_dirty(renamed, true);
        renamed->setValue(121);
        // application3 has no record yet, so this update must wait for its insert, whereas the
        // move to the stored job2 can be written first.
        renamed->setLink(application3);
        for (const ODM::ObjectIdC& id : {application2->get_object_id(), feature2->get_object_id()}) {
            // add_deleted receives only an id, so a loaded copy supplies the contents needed to
            // put the record back.
            unit.take_before_image(load(id), true);
            unit.add_deleted(id);
        }

        storage().beginTransaction(false);
        try {
            storage().commitUnitOfWork(&unit, true);
        } catch (const ODM::DbErrorC& error) {
            EXPECT_EQ(40001u, error.GetKind()) << error.what();
            // The failing write is journalled too: a failure at write 3 leaves three entries.
            EXPECT_EQ(static_cast<std::size_t>(failAt), m_journal.writes.size());
            m_journal.failAtWrite = 0;
            // Must precede the abort, since a discard without an open transaction is refused with
            // 20047.
            storage().discardUnitOfWork(&unit, true);
            storage().abortTransaction();
            // Stops the test at the first difference, as every later round builds on the same
            // untouched base.
            ASSERT_EQ(before, OdmTest::dumpStandInRecords(handle()));
            continue;
        }
        storage().commitTransaction();
        writes = static_cast<long>(m_journal.writes.size());
        EXPECT_NE(before, OdmTest::dumpStandInRecords(handle()));
        const auto key = [](const StandInObjectC* object) { return std::to_string(object->get_unique_id()); };
        EXPECT_EQ((std::vector<std::string>{"update Application " + key(application1), "insert Job " + key(job3),
                                            "insert Application " + key(application3),
                                            "insert Feature " + key(feature3),
                                            "update Feature " + key(feature1), "remove Feature " + key(feature2),
                                            "remove Application " + key(application2)}),
                  m_journal.writes);
        break;
    }
    // 3 inserts, 2 updates, 2 removals.
    EXPECT_EQ(7, writes);
}

// Without undo a failed commit's writes stay: the discard only lets the
// parked abstract points go.
TEST_F(ST4UnitOfWorkTest, ADiscardWithoutUndoLeavesWhatWasWritten)
{
    StandInObjectC* job = fresh(DCI_Job, 1);
    StandInObjectC* application = fresh(DCI_Application, 2, job);
    UnitOfWorkC unit(databaseRef());
    unit.add_new(application);
    unit.add_new(job);
    // Rank order puts the job first although it was registered second, so write 1 stores the job
    // and write 2, the application, fails.
    m_journal.failAtWrite = 2;
    storage().beginTransaction(false);
    EXPECT_THROW(storage().commitUnitOfWork(&unit, false), ODM::DbErrorC);
    // With undo off no insert is logged, which leaves the discard nothing to reverse.
    EXPECT_TRUE(unit.get_inserted_log().empty());
    storage().discardUnitOfWork(&unit, false);
    storage().abortTransaction();
    // The job's record survives both the discard and the abort.
    EXPECT_EQ((std::vector<std::string>{"info " + std::to_string(job->get_unique_id()) + " J1"}),
              OdmTest::dumpStandInRecords(handle()));
}

// The logs name what the last commit of a unit wrote: a unit written once
// and handed again with other changes undoes only the second write.
TEST_F(ST4UnitOfWorkTest, ADiscardUndoesOnlyTheLastCommitOfAUnit)
{
    StandInObjectC* kept = fresh(DCI_Job, 1);
    UnitOfWorkC unit(databaseRef());
    unit.add_new(kept);
    storage().beginTransaction(false);
    storage().commitUnitOfWork(&unit, true);

    // Emptied by hand so that the second commit does not receive the kept object again.
    unit.get_new_objects().clear();
    StandInObjectC* job = fresh(DCI_Job, 2);
    unit.add_new(fresh(DCI_Application, 3, job));
    unit.add_new(job);
    // The journal already holds the insert of the kept object, so 1 + 2 = 3: the new job is write
    // 2 and goes through, the application is write 3 and fails.
    m_journal.failAtWrite = static_cast<long>(m_journal.writes.size()) + 2;
    EXPECT_EQ(40001u, OdmTest::dbErrorOf([&] { storage().commitUnitOfWork(&unit, true); }));
    storage().discardUnitOfWork(&unit, true);
    // Committing rather than aborting shows that the discard alone removed the second job.
    storage().commitTransaction();
    EXPECT_EQ((std::vector<std::string>{"info " + std::to_string(kept->get_unique_id()) + " J1"}),
              OdmTest::dumpStandInRecords(handle()));
}

TEST_F(ST4UnitOfWorkTest, RefusesWithoutOpenDatabaseTransactionOrUnit)
{
    UnitOfWorkC unit(databaseRef());
    // The database is open here, so the missing transaction is what gets reported.
    EXPECT_EQ(20047u, OdmTest::dbErrorOf([&] { storage().commitUnitOfWork(&unit, true); }));
    EXPECT_EQ(20047u, OdmTest::dbErrorOf([&] { storage().discardUnitOfWork(&unit, true); }));
    storage().beginTransaction(false);
    std::string text;
    EXPECT_EQ(20003u, OdmTest::dbErrorOf([&] { storage().commitUnitOfWork(nullptr, true); }, &text));
    EXPECT_NE(std::string::npos, text.find("UnitOfWorkC        = NULL")) << text;
    EXPECT_EQ(20003u, OdmTest::dbErrorOf([&] { storage().discardUnitOfWork(nullptr, true); }));
    // A class without a mapper (its maker taken out).
    const OdmTest::MapperMakerOverrideC noMapper(ODM::DCI_Vector, nullptr);
    StandInObjectC vector(ODM::DCI_Vector, 1);
    unit.add_new(&vector);
    EXPECT_EQ(10001u, OdmTest::dbErrorOf([&] { storage().commitUnitOfWork(&unit, true); }));
    // The unit outlives the local object it points to and is used again below, so the pointer is
    // taken out first.
    unit.get_new_objects().clear();
    storage().abortTransaction();
    storage().closeDatabase();
    // Neither a database nor a transaction is open now, and 20039 instead of 20047 shows that the
    // database is checked first.
    EXPECT_EQ(20039u, OdmTest::dbErrorOf([&] { storage().commitUnitOfWork(&unit, true); }));
    EXPECT_EQ(20039u, OdmTest::dbErrorOf([&] { storage().discardUnitOfWork(&unit, true); }));
    // Gives the fixture back an open database, as the test found it.
    storage().openDatabase("Job", ODM::AS_Read_Write, databaseRef());
}

}  // namespace
