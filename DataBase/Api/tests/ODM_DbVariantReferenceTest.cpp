/*
 * Checks how a variant holds a reference to a technical point or a vector, first on its own and
 * then inside the named result block of a job attachment. References are put together from a
 * database, a class id and a unique id, without creating the objects they name, so the tests on
 * single variants run without a transaction. The block test writes in one transaction, reopens the
 * job and reads in a second one, reaching the block again through the attachment extent. The
 * fixture's job is the home database throughout, and a second one supplies the foreign references.
 */
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbJobAttachmentExtent.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "Api/ODM_DbTransaction.h"
#include "Api/ODM_DbVariant.h"
#include "Api/ODM_DbVectorRef.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace {

using ODM::DbGenericResultC;
using ODM::DbTechnicalPointRefC;
using ODM::DbVariantC;
using ODM::DbVectorRefC;
using ODM::VariantC;
using OdmTest::dbErrorOf;

// Gives the tests two database identities to build references in: job() is the fixture's open job
// and other() stands for a foreign one. Both ask the handle anew on each call, so job() still fits
// after a reopen.
class DbVariantReferenceTest : public OdmTest::DbJobFixture {
protected:
    ODM::DatabaseRefC job() const { return m_database->GetImpl()->get_database_ref(); }
    ODM::DatabaseRefC other() const { return m_other.GetImpl()->get_database_ref(); }

    // No point with this id has to exist: only the id is built here, and the tests compare ids
    // without touching the object.
    static DbTechnicalPointRefC pointIn(const ODM::DatabaseRefC& database, uint32_t uniqueId)
    {
        return DbTechnicalPointRefC(new ODM::d_RefC<ODM::TechnicalPointC>(
            ODM::ObjectIdC(database, ODM::DCI_TechnicalPoint, uniqueId)));
    }
    static DbVectorRefC vectorIn(const ODM::DatabaseRefC& database, uint32_t uniqueId)
    {
        return DbVectorRefC(
            new ODM::d_RefC<ODM::VectorC>(ODM::ObjectIdC(database, ODM::DCI_Vector, uniqueId)));
    }
    static ODM::ObjectIdC idOf(const ODM::DbRefAnyC& reference) { return reference.GetImpl()->get_object_id(); }

    // A second database: only its identity is needed.
    ODM::DbDatabaseC m_other{"Other"};
};

// Each kind of reference is held with its database and unique id, set by
// the constructor or the setter, and comes back as a reference of its kind
// that loads nothing yet.
TEST_F(DbVariantReferenceTest, EachReferenceKindComesBackWithItsDatabaseAndId)
{
    // One row describes one kind of reference. The functions hide the differing setter and getter
    // types, so that a single loop body can test both kinds. getOther calls the getter of the
    // other kind, which has to fail on this row's value.
    struct KindCaseT {
        const char* what;
        VariantC::ValueTypeT type;
        ODM::DomainClassIDEnumT classId;
        std::function<DbVariantC(const ODM::DatabaseRefC&, uint32_t)> construct;
        std::function<void(DbVariantC&, const ODM::DatabaseRefC&, uint32_t)> set;
        std::function<ODM::ObjectIdC(const DbVariantC&)> get;
        std::function<void(const DbVariantC&)> getOther;
    };
    const KindCaseT cases[] = {
        {"technical point", VariantC::VT_TechPointRef, ODM::DCI_TechnicalPoint,
         [](const ODM::DatabaseRefC& db, uint32_t id) { return DbVariantC(VariantC::VT_TechPointRef, pointIn(db, id)); },
         [](DbVariantC& v, const ODM::DatabaseRefC& db, uint32_t id) { v.SetTechPointRefVal(pointIn(db, id)); },
         [](const DbVariantC& v) { return idOf(v.GetTechPointRefVal()); },
         [](const DbVariantC& v) { (void)v.GetVectorRefVal(); }},
        {"vector", VariantC::VT_VectorRef, ODM::DCI_Vector,
         [](const ODM::DatabaseRefC& db, uint32_t id) { return DbVariantC(VariantC::VT_VectorRef, vectorIn(db, id)); },
         [](DbVariantC& v, const ODM::DatabaseRefC& db, uint32_t id) { v.SetVectorRefVal(vectorIn(db, id)); },
         [](const DbVariantC& v) { return idOf(v.GetVectorRefVal()); },
         [](const DbVariantC& v) { (void)v.GetTechPointRefVal(); }},
    };
    for (const KindCaseT& c : cases) {
        // Both kinds run through the same checks, so a failure message needs the kind to tell
        // which row broke.
        SCOPED_TRACE(c.what);
        const DbVariantC constructed = c.construct(job(), 7);
        EXPECT_EQ(constructed.GetValueType(), c.type);
        EXPECT_EQ(constructed.GetPhysicalQuantity(), VariantC::PQ_None);
        // The database does not count towards the size: the 32-bit id takes 4 of the 6 bytes,
        // which leaves 2 for type and quantity.
        EXPECT_EQ(constructed.GetPayloadSize(), 6u) << "type, quantity and the unique id";
        EXPECT_EQ(c.get(constructed), ODM::ObjectIdC(job(), c.classId, 7));
        EXPECT_EQ(dbErrorOf([&] { c.getOther(constructed); }), 20021u);

        // Starting from a string makes the setter replace a value that is stored in quite another
        // way.
        DbVariantC set(VariantC::VT_WString, u"text", 4);
        // The largest 32-bit id would show a loss of bits or a sign error on the way, and the
        // foreign database shows that a single variant is not bound to the job.
        c.set(set, other(), 0xFFFFFFFF);
        EXPECT_EQ(set.GetValueType(), c.type) << "a string becomes the reference";
        EXPECT_EQ(c.get(set), ODM::ObjectIdC(other(), c.classId, 0xFFFFFFFF));
        const DbVariantC copy(set);
        EXPECT_EQ(c.get(copy), c.get(set));

        // Equal by the unique id alone.
        EXPECT_TRUE(c.construct(job(), 7) == c.construct(other(), 7));
        EXPECT_FALSE(c.construct(job(), 7) == c.construct(job(), 8));

        // A null reference is held as a null reference of the kind.
        c.set(set, job(), 0);
        // Unique id 0 makes the reference null even though a database was given with it.
        EXPECT_EQ(c.get(set).get_unique_id(), 0u);
        EXPECT_TRUE(c.get(set).is_null());
    }
    // Here the handle itself is made without any id, unlike the id 0 above. Constructor and setter
    // both have to take it, and the setter also turns a null point into a null vector.
    DbVariantC fromNull(VariantC::VT_TechPointRef, DbTechnicalPointRefC());
    EXPECT_TRUE(fromNull.GetTechPointRefVal().IsNull());
    fromNull.SetVectorRefVal(DbVectorRefC());
    EXPECT_TRUE(fromNull.GetVectorRefVal().IsNull());
}

// A reference's value type is the reference's own, whatever type the
// constructor is told: no id is ever held as a number.
TEST_F(DbVariantReferenceTest, AReferenceKeepsItsOwnTypeWhateverTheConstructorIsTold)
{
    // The C++ type of the argument decides. If the told VT_Long won, the id 7 could be read back
    // as a plain number.
    EXPECT_EQ(DbVariantC(VariantC::VT_Long, pointIn(job(), 7)).GetValueType(), VariantC::VT_TechPointRef);
    // A reference type is overruled as well when it is the wrong kind: a point announced as a
    // vector stays a point.
    EXPECT_EQ(DbVariantC(VariantC::VT_VectorRef, pointIn(job(), 7)).GetValueType(), VariantC::VT_TechPointRef);
    EXPECT_EQ(DbVariantC(VariantC::VT_TechPointRef, vectorIn(job(), 7)).GetValueType(), VariantC::VT_VectorRef);
    EXPECT_EQ(DbVariantC(VariantC::VT_Double, vectorIn(job(), 7)).GetValueType(), VariantC::VT_VectorRef);
}

// A block holds references of one database: another's is refused and
// changes nothing. Stored, a reference keeps its id and comes back in the
// database of the block that holds it.
TEST_F(DbVariantReferenceTest, ABlockKeepsToTheDatabaseOfItsReferences)
{
    {
        // The inner scope ends this transaction object before the job is reopened and the reading
        // transaction is made.
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        ODM::DbJobAttachmentC* attachment = ODM::DbJobAttachmentC::CreateJobAttachment(m_database.get());
        DbGenericResultC* block = attachment->GetGenericResult("R");
        // This entry goes in first so that the refusals below have something to leave intact: id 7
        // under "p" and the payload size taken next.
        block->SetVariant("p", DbVariantC(VariantC::VT_TechPointRef, pointIn(job(), 7)));
        const unsigned payload = block->GetPayLoadSize();
        // Here the foreign reference would add a new name; the next call would overwrite an
        // existing one. Both ways in have to be refused.
        EXPECT_EQ(dbErrorOf([&] { block->SetVariant("v", DbVariantC(VariantC::VT_VectorRef, vectorIn(other(), 9))); }),
                  20019u);
        EXPECT_EQ(dbErrorOf([&] { block->SetVariant("p", DbVariantC(VariantC::VT_TechPointRef, pointIn(other(), 8))); }),
                  20019u);
        EXPECT_EQ(block->GetPayLoadSize(), payload);
        DbVariantC value;
        // A refused insert must not leave an empty entry behind under its name.
        EXPECT_FALSE(block->GetVariant("v", value));
        ASSERT_TRUE(block->GetVariant("p", value));
        EXPECT_EQ(idOf(value.GetTechPointRefVal()).get_unique_id(), 7u);
        // The name refused above is accepted as soon as the reference belongs to the job, so the
        // refusal left no trace on "v".
        block->SetVariant("v", DbVariantC(VariantC::VT_VectorRef, vectorIn(job(), 9)));
        // A null reference is still an entry of its own: after the reopen GetVariant finds "n" and
        // returns true, with a null reference as its value.
        block->SetVariant("n", DbVariantC(VariantC::VT_VectorRef, DbVectorRefC()));
        transaction.Commit();
    }
    // From here on the values have to come from storage, not from the objects filled above.
    reopen();
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    ODM::DbJobAttachmentExtentC extent(m_database.get(), false);
    ODM::DbJobAttachmentIteratorC iterator;
    // No sort order is needed, since the test created a single attachment and takes the first one
    // found.
    extent.SetupIterator(nullptr, iterator);
    ODM::DbJobAttachmentRefC element;
    ASSERT_TRUE(iterator.Next(element));
    const DbGenericResultC* block = element->PeekGenericResult();
    // The lines below dereference the block, so the test has to stop here if there is none.
    ASSERT_NE(block, nullptr);
    DbVariantC value;
    ASSERT_TRUE(block->GetVariant("p", value));
    // The whole id is compared, so the database has to match the reopened job as well as the
    // number 7.
    EXPECT_EQ(idOf(value.GetTechPointRefVal()), ODM::ObjectIdC(job(), ODM::DCI_TechnicalPoint, 7));
    ASSERT_TRUE(block->GetVariant("v", value));
    EXPECT_EQ(idOf(value.GetVectorRefVal()), ODM::ObjectIdC(job(), ODM::DCI_Vector, 9));
    ASSERT_TRUE(block->GetVariant("n", value));
    EXPECT_TRUE(value.GetVectorRefVal().IsNull());
    transaction.Commit();
}

}  // namespace
