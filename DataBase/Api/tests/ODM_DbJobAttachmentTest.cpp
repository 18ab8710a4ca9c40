/*
 * Stores job attachments, each with an optional block of named values, and checks what comes back
 * once the job has been closed and opened again. A test begins a writing transaction, creates or
 * loads an attachment, commits, and then finds the record again through an extent and its
 * iterator. Refused calls are checked by error number through dbErrorOf: 20027 for a text that is
 * too long, 20020 for a block that is too large. The tests of block ownership and of cloning work
 * on attachments built without a database.
 */
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbJobAttachmentExtent.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace {

using ODM::DbGenericResultC;
using ODM::DbJobAttachmentC;
using ODM::DbVariantC;
using ODM::VariantC;
using OdmTest::dbErrorOf;

// Values made here are set with SetLongVal and so are read back with GetLongVal, unlike the
// VT_Double ones, which are read with GetDoubleVal.
DbVariantC longValue(int32_t value)
{
    DbVariantC variant;
    variant.SetLongVal(value);
    return variant;
}

// Both helpers count on the job holding exactly one attachment, so a test that stores several in
// turn must delete each before storing the next.
class DbJobAttachmentTest : public OdmTest::DbJobFixture {
protected:
    // The job's one attachment, read in the running transaction.
    DbJobAttachmentC* onlyAttachment()
    {
        ODM::DbJobAttachmentExtentC extent(m_database.get(), false);
        ODM::DbJobAttachmentIteratorC iterator;
        extent.SetupIterator(nullptr, iterator);
        ODM::DbJobAttachmentRefC element;
        // EXPECT is used because ASSERT needs a function returning void; a missing attachment is
        // therefore reported here, but the function still goes on to its return.
        EXPECT_TRUE(iterator.Next(element));
        EXPECT_FALSE(iterator.Next(element)) << "one attachment only";
        // The extent, iterator and ref end here while the pointer lives on; callers use it only
        // within the transaction that was running at the call.
        return element.Ptr();
    }
    // Stores one attachment with a block holding k = 1.5; `change` then
    // works on it as loaded in a second transaction, which commits; the
    // attachment as read after reopening the job goes to `check`.
    void storeChangeAndReread(const std::function<void(DbJobAttachmentC&)>& change,
                              const std::function<void(const DbJobAttachmentC&)>& check)
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbJobAttachmentC* attachment = DbJobAttachmentC::CreateJobAttachment(m_database.get());
        attachment->SetIdentifier(u"photo");
        attachment->SetFilePath("/data/photo.jpg");
        // The first GetGenericResult makes the block and gives it the name "A"; later calls return
        // this same block.
        attachment->GetGenericResult("A")->SetVariant("k", DbVariantC(VariantC::VT_Double, 1.5, VariantC::PQ_None));
        transaction.Commit();

        // The attachment is looked up again instead of reusing the pointer from above, so the
        // change is made to a stored record and not to one just created.
        transaction.Begin(true, false);
        change(*onlyAttachment());
        // Reopening makes the check read what was stored; the transaction begun in here is a
        // reading one, ended by the Commit below.
        commitAndReopen(transaction);
        check(*onlyAttachment());
        transaction.Commit();
    }
};

// The longest identifier of three-byte characters and the longest path
// come back whole; one more character is refused and changes nothing.
TEST_F(DbJobAttachmentTest, TextsAtTheirLimitsAreStoredWholeAndOneMoreIsRefused)
{
    // Sixteen characters of three bytes each in UTF-8 make 48 bytes, so a limit counted in bytes
    // instead of characters would show up here.
    const std::u16string identifier(16, u'\u20AC');
    const std::string path(240, 'p');
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbJobAttachmentC* attachment = DbJobAttachmentC::CreateJobAttachment(m_database.get());
        attachment->SetIdentifier(identifier.c_str());
        attachment->SetFilePath(path.c_str());
        // 17 characters here and 241 in the path below are each one past the limit.
        EXPECT_EQ(dbErrorOf([&] { attachment->SetIdentifier((identifier + u"x").c_str()); }), 20027u);
        EXPECT_EQ(dbErrorOf([&] { attachment->SetFilePath((path + "q").c_str()); }), 20027u);
        // Checked before the commit: a refused setter must leave the earlier text in place,
        // neither cut short nor emptied.
        EXPECT_EQ(std::u16string(attachment->GetIdentifier()), identifier);
        EXPECT_EQ(std::string(attachment->GetFilePath()), path);
        transaction.Commit();
    }
    reopen();
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    const DbJobAttachmentC* read = onlyAttachment();
    // Stops the test before a null pointer is used, which onlyAttachment alone does not prevent.
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::u16string(read->GetIdentifier()), identifier);
    EXPECT_EQ(std::string(read->GetFilePath()), path);
    transaction.Commit();
}

// Each change of a stored attachment, its block's values too, is stored
// at the commit of the transaction that made it.
TEST_F(DbJobAttachmentTest, EveryChangeOfAStoredAttachmentAndOfItsBlockIsStored)
{
    // One row per kind of change: `change` runs in the writing transaction, `check` after the
    // reopening, and `what` names the row in failure messages.
    struct ChangeT {
        const char* what;
        std::function<void(DbJobAttachmentC&)> change;
        std::function<void(const DbJobAttachmentC&)> check;
    };
    const ChangeT changes[] = {
        {"a value of its block",
         [](DbJobAttachmentC& a) {
             // The name "B" has no effect because the block exists already: k goes from 1.5 to 3.5
             // and the block remains "A".
             a.GetGenericResult("B")->SetVariant("k", DbVariantC(VariantC::VT_Double, 3.5, VariantC::PQ_None));
         },
         [](const DbJobAttachmentC& a) {
             // An ASSERT in a lambda leaves only the lambda, so the loop below still deletes the
             // attachment and goes on to the next row.
             ASSERT_NE(a.PeekGenericResult(), nullptr);
             DbVariantC value;
             ASSERT_TRUE(a.PeekGenericResult()->GetVariant("k", value));
             EXPECT_EQ(value.GetDoubleVal(), 3.5);
             EXPECT_STREQ(a.PeekGenericResult()->GetResultType(), "A") << "the block's own name stays";
         }},
        {"its block removed",
         [](DbJobAttachmentC& a) {
             a.SetGenericResult(nullptr);
             EXPECT_EQ(a.PeekGenericResult(), nullptr);
         },
         [](const DbJobAttachmentC& a) { EXPECT_EQ(a.PeekGenericResult(), nullptr); }},
        {"its block replaced",
         [](DbJobAttachmentC& a) {
             // Handed over without a copy: the attachment then holds this very pointer and owns
             // it, so there is no delete here.
             auto* block = new DbGenericResultC("C");
             block->SetVariant("m", longValue(7));
             a.SetGenericResult(block);
             EXPECT_EQ(a.PeekGenericResult(), block);
         },
         [](const DbJobAttachmentC& a) {
             ASSERT_NE(a.PeekGenericResult(), nullptr);
             EXPECT_STREQ(a.PeekGenericResult()->GetResultType(), "C");
             DbVariantC value;
             // k belonged to the replaced block; finding it here would mean that the old values
             // had been merged into the new block.
             EXPECT_FALSE(a.PeekGenericResult()->GetVariant("k", value));
             ASSERT_TRUE(a.PeekGenericResult()->GetVariant("m", value));
             EXPECT_EQ(value.GetLongVal(), 7);
         }},
        {"its path emptied",
         [](DbJobAttachmentC& a) { a.SetFilePath(nullptr); },
         [](const DbJobAttachmentC& a) {
             // A null path reads back as an empty text, not as a null pointer, and the identifier
             // is left alone.
             EXPECT_STREQ(a.GetFilePath(), "");
             EXPECT_EQ(std::u16string(a.GetIdentifier()), u"photo");
         }},
    };
    for (const ChangeT& c : changes) {
        SCOPED_TRACE(c.what);
        storeChangeAndReread(c.change, c.check);
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        // Without this the next row would store a second attachment and onlyAttachment would fail.
        DbJobAttachmentC::DeleteObject(onlyAttachment());
        transaction.Commit();
    }
}

// The block held already is kept when handed over again; one of a larger
// capacity than an attachment keeps is refused and stays the caller's.
TEST_F(DbJobAttachmentTest, ItsOwnBlockChangesNothingAndALargerOneIsRefused)
{
    DbJobAttachmentC attachment;
    DbGenericResultC* block = attachment.GetGenericResult("A");
    block->SetVariant("k", longValue(1));
    // Setting a block normally gives up the one held before; here both are the same, so deleting
    // the old one would leave the attachment with a dangling pointer.
    attachment.SetGenericResult(block);
    ASSERT_EQ(attachment.PeekGenericResult(), block);
    DbVariantC value;
    EXPECT_TRUE(block->GetVariant("k", value)) << "the block was not destroyed";

    // Lives on the stack, so it must stay the caller's: an attachment that took it would later
    // delete memory that was never allocated with new.
    DbGenericResultC larger("L", 15001);
    EXPECT_EQ(dbErrorOf([&] { attachment.SetGenericResult(&larger); }), 20020u);
    EXPECT_EQ(attachment.PeekGenericResult(), block);
}

// A clone has the attachment's attributes and a block of its own.
TEST_F(DbJobAttachmentTest, ACloneCarriesACopyOfTheBlock)
{
    DbJobAttachmentC attachment;
    attachment.SetKind(DbJobAttachmentC::KindT{2});
    attachment.SetIdentifier(u"id");
    attachment.SetFilePath("/a/b");
    attachment.GetGenericResult("A")->SetVariant("k", longValue(1));
    // The caller owns the clone, hence the unique_ptr.
    std::unique_ptr<DbJobAttachmentC> clone(attachment.Clone());
    EXPECT_EQ(clone->GetKind(), DbJobAttachmentC::KindT{2});
    EXPECT_EQ(std::u16string(clone->GetIdentifier()), u"id");
    EXPECT_STREQ(clone->GetFilePath(), "/a/b");
    ASSERT_NE(clone->PeekGenericResult(), nullptr);
    EXPECT_NE(clone->PeekGenericResult(), attachment.PeekGenericResult());
    // Writing 2 through the clone must leave the original's k at 1, which a shared block would
    // not.
    clone->GetGenericResult("A")->SetVariant("k", longValue(2));
    DbVariantC value;
    ASSERT_TRUE(attachment.PeekGenericResult()->GetVariant("k", value));
    EXPECT_EQ(value.GetLongVal(), 1);
    clone->SetGenericResult(nullptr);
    EXPECT_EQ(clone->PeekGenericResult(), nullptr);
    EXPECT_NE(attachment.PeekGenericResult(), nullptr);
}

// Takes one attachment through the whole round trip, and walks the extent itself because it also
// needs its Count.
TEST_F(DbJobAttachmentTest, AnAttachmentWithItsBlockIsStoredAndReadBack)
{
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbJobAttachmentC* attachment = DbJobAttachmentC::CreateJobAttachment(m_database.get());
    attachment->SetKind(DbJobAttachmentC::KindT{1});
    attachment->SetIdentifier(u"abcdefghijklmnop");
    EXPECT_EQ(dbErrorOf([&] { attachment->SetIdentifier(u"abcdefghijklmnopq"); }), 20027u);
    attachment->SetFilePath("/data/sketch.jpg");
    DbGenericResultC* block = attachment->GetGenericResult("A");
    // Asking under another name neither makes a second block nor renames the first.
    EXPECT_EQ(attachment->GetGenericResult("B"), block);
    EXPECT_STREQ(block->GetResultType(), "A");
    block->SetVariant("k", DbVariantC(VariantC::VT_Double, 2.5, VariantC::PQ_Length));
    // The pointers obtained above are not used past this point; everything below is loaded from
    // the reopened job.
    commitAndReopen(transaction);
    ODM::DbJobAttachmentExtentC extent(m_database.get(), false);
    ODM::DbJobAttachmentIteratorC iterator;
    extent.SetupIterator(nullptr, iterator);
    ODM::DbJobAttachmentRefC element;
    ASSERT_TRUE(iterator.Next(element));
    const DbJobAttachmentC* read = element.Ptr();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(std::u16string(read->GetIdentifier()), u"abcdefghijklmnop");
    EXPECT_STREQ(read->GetFilePath(), "/data/sketch.jpg");
    const DbGenericResultC* readBlock = read->PeekGenericResult();
    ASSERT_NE(readBlock, nullptr);
    DbVariantC value;
    ASSERT_TRUE(readBlock->GetVariant("k", value));
    EXPECT_EQ(value.GetDoubleVal(), 2.5);
    EXPECT_EQ(extent.Count(nullptr, nullptr, nullptr), 1u) << "no filters: every attachment";
    EXPECT_FALSE(iterator.Next(element));
    transaction.Commit();
}

} // namespace
