#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbJobAttachmentExtent.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using ODM::DbGenericResultC;
using ODM::DbJobAttachmentC;
using ODM::DbVariantC;
using ODM::VariantC;
using OdmTest::dbErrorOf;

class DbJobAttachmentTest : public OdmTest::DbJobFixture {};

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
    EXPECT_EQ(attachment->GetGenericResult("B"), block);
    EXPECT_STREQ(block->GetResultType(), "A");
    block->SetVariant("k", DbVariantC(VariantC::VT_Double, 2.5, VariantC::PQ_Length));
    transaction.Commit();

    m_database->Close();
    m_database->Open("Job", ODM::AS_Read_Write);
    transaction.Begin(false, true);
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
