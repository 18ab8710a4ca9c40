// Vectors through their handles in a real job: the bearing kept, stored and
// read back; an assignment to a stored vector written at commit, and one
// that brings a point of another job refused; copies into a job leave such
// points out; the two orders.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbTransaction.h"
#include "Api/ODM_DbVectorExtent.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DbVectorTests {

using ODM::DbTechnicalPointRefC;
using ODM::DbVectorC;
using OdmTest::dbErrorOf;

// Works on the fixture's job and reaches stored vectors through the extent, the way a user of the
// handles would. The points it refers to are ids only and are not created in either job.
class DbVectorTest : public OdmTest::DbJobFixture {
protected:
    // A reference to technical point `uniqueId` of `database`.
    static DbTechnicalPointRefC pointOf(const ODM::DbDatabaseC& database, std::uint32_t uniqueId)
    {
        return DbTechnicalPointRefC(new ODM::d_RefC<ODM::TechnicalPointC>(
            ODM::ObjectIdC(database.GetImpl()->get_database_ref(), ODM::DCI_TechnicalPoint, uniqueId)));
    }

    // The single vector of the job.
    DbVectorC* onlyVector()
    {
        // The pointer outlives the local reference and iterator, so the tests use it only within
        // the transaction in which they asked for it.
        ODM::DbVectorExtentC extent(m_database.get(), false);
        ODM::DbVectorIteratorC iterator;
        extent.SetupIterator(nullptr, iterator);
        ODM::DbVectorRefC element;
        // An ASSERT cannot be used in a function that returns a value. The test goes on after a
        // failure here, and so the callers check the pointer for null themselves.
        EXPECT_TRUE(iterator.Next(element));
        return element.Ptr();
    }
};

// The kind is held at full width in memory but stored in 8 bits, so the same bearing reads
// differently before and after the reopen.
TEST_F(DbVectorTest, TheBearingIsKeptStoredAndReadBack)
{
    // 0x1FF needs 9 bits: storage drops the top one and 0xFF comes back. The values -3.25 and
    // 0.125 are exact in binary, so they can be compared without a tolerance.
    const DbVectorC::BearingC bearing{0x1FF, -3.25, true, 0.125f};
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbVectorC* vector = DbVectorC::CreateVector(m_database.get());
        vector->SetVectorId(u"V1");
        vector->SetBearing(bearing);
        // Read before the commit, the kind still has all its 9 bits.
        const DbVectorC::BearingC held = vector->GetBearing();
        EXPECT_EQ(0x1FF, held.kind);
        EXPECT_EQ(-3.25, held.value);
        EXPECT_TRUE(held.flag);
        EXPECT_EQ(0.125f, held.secondValue);
        transaction.Commit();
    }
    reopen();
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    const DbVectorC* read = onlyVector();
    ASSERT_NE(nullptr, read);
    const DbVectorC::BearingC stored = read->GetBearing();
    EXPECT_EQ(0xFF, stored.kind) << "the low 8 bits";
    EXPECT_EQ(-3.25, stored.value);
    EXPECT_TRUE(stored.flag);
    EXPECT_EQ(0.125f, stored.secondValue);
    // A vector that belongs to no job serves as the expected value. It needs the id "V1" and the
    // stored kind 0xFF, not the 0x1FF that was set.
    DbVectorC expected(u"V1");
    expected.SetBearing({0xFF, -3.25, true, 0.125f});
    EXPECT_TRUE(read->IsEqual(expected, true));
    // Only the flag differs now, which shows that the comparison looks at the parts of the
    // bearing.
    expected.SetBearing({0xFF, -3.25, false, 0.125f});
    EXPECT_FALSE(read->IsEqual(expected, true));
    transaction.Commit();
}

// An assignment replaces the contents of a stored vector as a whole: it is either refused before
// anything changes or written at commit like a change made by a setter.
TEST_F(DbVectorTest, AnAssignmentToAStoredVectorIsWrittenAndRefusesAPointOfAnotherJob)
{
    // The owner has to live to the end of the test, because the reference taken from it is used up
    // to the closing call.
    const std::unique_ptr<ODM::DbDatabaseC> otherJob = openOtherJob("Other");
    ODM::DbDatabaseC& other = *otherJob;
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbVectorC* vector = DbVectorC::CreateVector(m_database.get());
        vector->SetVectorId(u"OLD");
        vector->SetHorizDistance(1.0);
        transaction.Commit();
    }
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbVectorC* stored = onlyVector();
        ASSERT_NE(nullptr, stored);
        DbVectorC foreign(u"FOREIGN");
        // A vector of no job accepts the foreign point; the conflict arises only when it is
        // assigned to a vector of the job.
        foreign.SetBasePoint(pointOf(other, 5));
        EXPECT_EQ(20015u, dbErrorOf([&] { *stored = foreign; }));
        // The id would read "FOREIGN" if the assignment had begun to copy before it checked the
        // points.
        EXPECT_EQ(std::u16string(u"OLD"), stored->GetVectorId()) << "nothing changed";
        DbVectorC source(u"NEW");
        source.SetHorizDistMode(3);
        source.SetHorizDistance(42.5);
        *stored = source;  // no setter after it
        // The assignment alone has to mark the vector as changed. Otherwise the commit could leave
        // it out, and the reopened job would still show "OLD" and 1.0.
        transaction.Commit();
    }
    reopen();
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    const DbVectorC* read = onlyVector();
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(std::u16string(u"NEW"), read->GetVectorId());
    EXPECT_EQ(42.5, read->GetHorizDistance());
    EXPECT_TRUE(read->HasHorizDistance());
    transaction.Commit();
    other.Close();
}

// A foreign point is treated in two ways: a copy into the job drops it silently, while a setter on
// a vector of the job raises 20015.
TEST_F(DbVectorTest, ACopyIntoAJobLeavesPointsOfAnotherJobOutAndVectorsComeInEitherOrder)
{
    const std::unique_ptr<ODM::DbDatabaseC> otherJob = openOtherJob("Other");
    ODM::DbDatabaseC& other = *otherJob;
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbVectorC source(u"b");
    source.SetBasePoint(pointOf(other, 5));
    EXPECT_TRUE(source.HasBasePoint()) << "a vector of no job keeps any point";
    // The copy succeeds without the base point, so a caller who needs the point has to check for
    // it afterwards.
    DbVectorC* copy = DbVectorC::CreateVector(m_database.get(), &source);
    EXPECT_FALSE(copy->HasBasePoint());
    EXPECT_EQ(20015u, dbErrorOf([&] { copy->SetEndPoint(pointOf(other, 6)); }));
    EXPECT_FALSE(copy->HasEndPoint());
    // An id may have 16 characters: these 17 raise 20027, and the 16 of the next call are taken.
    EXPECT_EQ(20027u, dbErrorOf([&] { copy->SetVectorId(u"0123456789ABCDEFG"); }));
    copy->SetVectorId(u"0123456789ABCDEF");
    // This vector is created second but its id sorts first, since '+' (0x2B) comes before '0'
    // (0x30). Only so do the two orders below give different lists.
    DbVectorC::CreateVector(m_database.get())->SetVectorId(u"+");
    transaction.Commit();

    transaction.Begin(false, true);
    ODM::DbVectorExtentC extent(m_database.get(), false);
    EXPECT_EQ(2u, extent.Cardinality());
    // The key comes in as a number so that a value outside the enumeration, the 7 below, can be
    // passed too. Each call sets up a new iterator on the same extent.
    const auto ids = [&](std::int32_t key) {
        ODM::DbVectorSortCriterionC sort(ODM::SO_Ascending, DbVectorC::SortCriterionEnumT(key));
        ODM::DbVectorIteratorC iterator;
        extent.SetupIterator(&sort, iterator);
        std::vector<std::u16string> listed;
        ODM::DbVectorRefC element;
        while (iterator.Next(element)) {
            // The text is copied into the list, so it does not depend on the element, which the
            // next step of the loop replaces.
            listed.emplace_back(element->GetVectorId());
        }
        return listed;
    };
    // By unique id the vectors come in the order in which they were created.
    EXPECT_EQ((std::vector<std::u16string>{u"0123456789ABCDEF", u"+"}), ids(DbVectorC::SC_UniqueId));
    EXPECT_EQ((std::vector<std::u16string>{u"+", u"0123456789ABCDEF"}), ids(DbVectorC::SC_VectorId));
    EXPECT_EQ((std::vector<std::u16string>{u"0123456789ABCDEF", u"+"}), ids(7)) << "an unknown key sorts by unique id";
    transaction.Commit();
    other.Close();
}

}  // namespace DbVectorTests
