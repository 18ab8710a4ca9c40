// Assigning one record of the code kinds to a stored one: the change is
// written with the transaction, and a reference into another job is
// refused as the reference setters refuse it, leaving the record as it
// was.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbCodeAttributeDescriptorExtent.h"
#include "Api/ODM_DbCodeAttributeDescriptorSet.h"
#include "Api/ODM_DbCodeAttributeInstanceExtent.h"
#include "Api/ODM_DbCodeAttributeInstanceSet.h"
#include "Api/ODM_DbCodeDescriptorExtent.h"
#include "Api/ODM_DbCodeInstanceExtent.h"
#include "Api/ODM_DbCodeInstanceSet.h"
#include "Api/ODM_DbFreeCodeExtent.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using ODM::DbDatabaseC;
using OdmTest::dbErrorOf;

// Each test stores one record of a kind through store() and hands expectAssignmentWritten three
// callbacks: one that changes a copy, one that recognises the change, and one that points a copy
// into the second job. Both jobs are open for the whole test, since the foreign reference needs a
// real record on the other side.
class DbCodeRecordAssignmentTest : public OdmTest::DbJobFixture {
protected:
    void SetUp() override
    {
        DbJobFixture::SetUp();
        m_other = openOtherJob("Other");
    }
    void TearDown() override
    {
        // The reverse of SetUp: the second job goes first, while what the base fixture set up
        // still stands.
        m_other.reset();
        DbJobFixture::TearDown();
    }

    // The job's only record of a kind, loaded in the current transaction.
    template <class Extent>
    auto* onlyRecord()
    {
        // The count check does not stop the helper, so a wrong count still goes on to
        // SelectElement. That is why callers test the returned pointer before using it. The
        // pointer is meant for the transaction it was loaded in and has to be fetched again after
        // a reopen.
        Extent extent(m_database.get(), false);
        EXPECT_EQ(extent.Cardinality(), 1u);
        return extent.SelectElement(nullptr, nullptr, nullptr).Ptr();
    }

    // With one record of the kind stored: a changed copy assigned onto it
    // is read back after the commit; a copy that refers into the other job
    // is refused with 20015 and the record keeps the change.
    template <class Record, class Extent>
    void expectAssignmentWritten(const std::function<void(Record&)>& change,
                                 const std::function<bool(const Record&)>& changed,
                                 const std::function<void(Record&, DbDatabaseC* other)>& referToOther)
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        Record* stored = onlyRecord<Extent>();
        ASSERT_NE(stored, nullptr);
        // The change is made on a copy and not on the stored record, so if it is read back later
        // it can have come there only through the assignment operator.
        Record source(*stored);
        change(source);
        *stored = source;
        // Reopening makes the next load come from storage instead of from the object just
        // assigned. The old pointer is not used past this point; the record is looked up again.
        commitAndReopen(transaction, true);
        stored = onlyRecord<Extent>();
        ASSERT_NE(stored, nullptr);
        EXPECT_TRUE(changed(*stored)) << "the assignment was written";
        // The foreign reference is set on a copy outside the error check, so the setter has to
        // accept it there. The refusal under test belongs to the assignment onto the stored
        // record.
        Record foreign(*stored);
        referToOther(foreign, m_other.get());
        EXPECT_EQ(dbErrorOf([&] { *stored = foreign; }), 20015u);
        EXPECT_TRUE(changed(*stored)) << "nothing changed";
        // Records that referToOther created in the second job are dropped here along with the
        // transaction.
        transaction.Abort();
    }

    // Stores what `make` makes in one transaction.
    void store(const std::function<void(DbDatabaseC* job)>& make)
    {
        // A separate, committed transaction, so that expectAssignmentWritten starts its own with
        // the record already stored. If `make` throws, the transaction is destroyed while active
        // and thereby aborted.
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        make(m_database.get());
        transaction.Commit();
    }

    // The default id differs from the one storeAttribute uses, so a test can call both helpers on
    // one job and get two descriptors with different ids, OAK and TREE.
    static ODM::DbCodeDescriptorC* storeCode(DbDatabaseC* job, const char16_t* codeId = u"OAK")
    {
        ODM::DbCodeDescriptorC* code = ODM::DbCodeDescriptorC::CreateCodeDescriptor(job);
        code->SetCodeId(codeId);
        return code;
    }

    // Stores two records, the attribute and the TREE descriptor it belongs to. The extent of
    // attribute descriptors still counts one, which is what onlyRecord expects.
    static ODM::DbCodeAttributeDescriptorC* storeAttribute(DbDatabaseC* job)
    {
        ODM::DbCodeAttributeDescriptorC* attribute = ODM::DbCodeAttributeDescriptorC::CreateCodeAttributeDescriptor(job);
        attribute->SetAttrDescrName(u"height");
        attribute->SetCodeDescriptor(ODM::DbCodeDescriptorRefC(storeCode(job, u"TREE")));
        return attribute;
    }

    std::unique_ptr<DbDatabaseC> m_other;
};

TEST_F(DbCodeRecordAssignmentTest, ACodeDescriptor)
{
    store([](DbDatabaseC* job) { (void)storeCode(job); });
    expectAssignmentWritten<ODM::DbCodeDescriptorC, ODM::DbCodeDescriptorExtentC>(
        [](ODM::DbCodeDescriptorC& code) { code.SetDescription(u"changed"); },
        [](const ODM::DbCodeDescriptorC& code) {
            // The second half checks ownership: after the assignment the attribute set must name
            // the stored record as its parent, not the copy it was assigned from. The same check
            // runs again after the refused assignment.
            return std::u16string(code.GetDescription()) == u"changed" &&
                   code.GetCodeAttributeDescriptorSet()->GetParent() == &code;
        },
        [](ODM::DbCodeDescriptorC& code, DbDatabaseC* other) {
            // The group is created in the second job, which makes the reference a foreign one for
            // a descriptor of the first.
            code.SetCodeGroup(ODM::DbCodeGroupRefC(ODM::DbCodeGroupC::CreateCodeGroup(other)));
        });
}

TEST_F(DbCodeRecordAssignmentTest, ACodeAttributeDescriptor)
{
    store([](DbDatabaseC* job) { (void)storeAttribute(job); });
    expectAssignmentWritten<ODM::DbCodeAttributeDescriptorC, ODM::DbCodeAttributeDescriptorExtentC>(
        [](ODM::DbCodeAttributeDescriptorC& attribute) { attribute.SetAttrDescrName(u"changed"); },
        [](const ODM::DbCodeAttributeDescriptorC& attribute) {
            return std::u16string(attribute.GetAttrDescrName()) == u"changed";
        },
        [](ODM::DbCodeAttributeDescriptorC& attribute, DbDatabaseC* other) {
            // Replaces the reference to TREE in the first job with one to a new OAK descriptor in
            // the second.
            attribute.SetCodeDescriptor(ODM::DbCodeDescriptorRefC(storeCode(other)));
        });
}

TEST_F(DbCodeRecordAssignmentTest, ACodeInstance)
{
    store([](DbDatabaseC* job) {
        // The instance is created from its descriptor and then given a free code of the same job
        // as owner, so the reference replaced later starts out as a valid one.
        ODM::DbCodeInstanceC* code = storeCode(job)->CreateCodeInstance(false);
        code->SetOwner(ODM::DbFreeCodeRefC(ODM::DbFreeCodeC::CreateFreeCode(job)));
    });
    expectAssignmentWritten<ODM::DbCodeInstanceC, ODM::DbCodeInstanceExtentC>(
        [](ODM::DbCodeInstanceC& code) { code.SetLastEditTime(9.5); },
        [](const ODM::DbCodeInstanceC& code) {
            return code.GetLastEditTime() == 9.5 && code.GetCodeAttributeInstanceSet()->GetParent() == &code;
        },
        [](ODM::DbCodeInstanceC& code, DbDatabaseC* other) {
            code.SetOwner(ODM::DbFreeCodeRefC(ODM::DbFreeCodeC::CreateFreeCode(other)));
        });
}

TEST_F(DbCodeRecordAssignmentTest, ACodeAttributeInstance)
{
    // Builds the whole chain in one job: descriptor OAK with an instance owned by a free code,
    // then descriptor TREE with its attribute, and last the attribute instance that joins the two.
    // Two code descriptors result but a single attribute instance, the kind that is looked up.
    store([](DbDatabaseC* job) {
        ODM::DbCodeInstanceC* code = storeCode(job)->CreateCodeInstance(false);
        code->SetOwner(ODM::DbFreeCodeRefC(ODM::DbFreeCodeC::CreateFreeCode(job)));
        ODM::DbCodeAttributeInstanceC* value = storeAttribute(job)->CreateAttributeInstance(false);
        value->SetCodeInstance(ODM::DbCodeInstanceRefC(code));
    });
    // Captured by reference in both callbacks, so the value written and the value expected are the
    // same object; it outlives the call that uses them.
    const ODM::DbVariantC changedValue(ODM::VariantC::VT_Double, 4.0, ODM::VariantC::PQ_Length);
    expectAssignmentWritten<ODM::DbCodeAttributeInstanceC, ODM::DbCodeAttributeInstanceExtentC>(
        [&](ODM::DbCodeAttributeInstanceC& value) { value.SetAttributeValue(changedValue); },
        [&](const ODM::DbCodeAttributeInstanceC& value) { return value.GetAttributeValue() == changedValue; },
        [](ODM::DbCodeAttributeInstanceC& value, DbDatabaseC* other) {
            value.SetCodeAttributeDescriptor(ODM::DbCodeAttributeDescriptorRefC(storeAttribute(other)));
        });
}

TEST_F(DbCodeRecordAssignmentTest, AFreeCode)
{
    store([](DbDatabaseC* job) { (void)ODM::DbFreeCodeC::CreateFreeCode(job); });
    expectAssignmentWritten<ODM::DbFreeCodeC, ODM::DbFreeCodeExtentC>(
        [](ODM::DbFreeCodeC& freeCode) { freeCode.SetTimeStamp(123.0); },
        [](const ODM::DbFreeCodeC& freeCode) {
            return freeCode.GetTimeStamp() == 123.0 && freeCode.GetCodeInstanceSet()->GetParent() == &freeCode;
        },
        [](ODM::DbFreeCodeC& freeCode, DbDatabaseC* other) {
            // A local application that serves as the pattern for the one created in the second
            // job; the free code refers to the created record, not to this local.
            ODM::DbApplicationC named(u"survey", ODM::DbApplicationC::ApplDomainKindT{1}, 10001);
            freeCode.SetCreatorApplication(ODM::DbApplicationRefC(ODM::DbApplicationC::CreateApplication(other, &named)));
        });
}

}  // namespace
