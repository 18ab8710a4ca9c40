/*
 * Checks the exported abstract point and the code instance set that a point or a free code owns.
 * Points built directly from an id are loose and need no transaction, while stored objects are
 * made inside a writing transaction on the fixture's job. Refusals are checked by running a lambda
 * through dbErrorOf, which gives the database error number, or 0 when nothing was raised. The last
 * test brings in a second task to show that the set's calls respect its writer.
 */
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbCodeInstanceSet.h"
#include "Api/ODM_DbFreeCode.h"
#include "Api/ODM_DbJobAttachment.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace {

using ODM::DbAbstractPointC;
using ODM::DbCodeInstanceSetC;
using OdmTest::dbErrorOf;

class DbAbstractPointTest : public OdmTest::DbJobFixture {};

// Ids count characters, not bytes: sixteen three-byte characters are an id,
// seventeen of any kind are not; a refused id keeps the one before.
TEST_F(DbAbstractPointTest, AnIdHoldsSixteenCharactersOfAnyKind)
{
    struct IdCaseT {
        const char* what;
        std::u16string id;
        unsigned long error;
    };
    // The euro sign is one char16_t but three bytes in UTF-8, so sixteen of them are 16 characters
    // and 48 bytes; a limit counted in bytes would refuse that row.
    const IdCaseT cases[] = {
        {"sixteen letters", std::u16string(16, u'a'), 0},
        {"sixteen three-byte characters", std::u16string(16, u'\u20AC'), 0},
        {"seventeen letters", std::u16string(17, u'a'), 20027},
        {"seventeen three-byte characters", std::u16string(17, u'\u20AC'), 20027},
        {"empty", u"", 0},
    };
    for (const IdCaseT& c : cases) {
        SCOPED_TRACE(c.what);
        // The constructor and the setter are tried separately, since each must apply the limit by
        // itself.
        EXPECT_EQ(dbErrorOf([&] { DbAbstractPointC made(c.id.c_str()); }), c.error);
        DbAbstractPointC point(u"P1");
        EXPECT_EQ(dbErrorOf([&] { point.SetPointId(c.id.c_str()); }), c.error);
        // An accepted empty id replaces P1 as well; only a refused one leaves it standing.
        EXPECT_EQ(std::u16string(point.GetPointId()), c.error == 0 ? c.id : u"P1");
    }
}

TEST_F(DbAbstractPointTest, StatusIdAndEqualityAndTheMainPoint)
{
    DbAbstractPointC point(u"P1");
    point.ModifyStatus(0x0F, 0);
    // The first argument sets bits and the second clears them: 0x0F with 0x30 set is 0x3F, and
    // without 0x03 it is 0x3C.
    point.ModifyStatus(0x30, 0x03);
    EXPECT_EQ(point.GetStatus(), 0x3C);
    // Setting comes before clearing: 0x3C becomes 0x3D and then 0x3C again. The opposite order
    // would end at 0x3D.
    point.ModifyStatus(0x01, 0x01);
    EXPECT_EQ(point.GetStatus(), 0x3C) << "a bit both set and cleared ends cleared";

    DbAbstractPointC other(u"P1");
    EXPECT_FALSE(point.IsEqual(other)) << "same id, other status";
    other = point;
    EXPECT_TRUE(point.IsEqual(other));
    EXPECT_EQ(std::u16string(other.GetPointId()), u"P1");
    EXPECT_EQ(other.GetStatus(), 0x3C);
    // Changing the copy must leave the source alone; if both shared one object, they would still
    // compare equal here.
    other.SetPointId(u"P2");
    EXPECT_FALSE(point.IsEqual(other)) << "same status, other id";

    // No main point is chosen here, for any datum or filter.
    EXPECT_TRUE(point.GetCurrentMainPoint(nullptr).IsNull());
    EXPECT_TRUE(point.GetCurrentMainPoint(SDI::CoordinateReferenceSystemC::GeodeticDatumKindT{}, nullptr).IsNull());
}

TEST_F(DbAbstractPointTest, ANewPointNeedsAWritableJobAndATransaction)
{
    // The job is writable at this point, so the refusal can only come from having no transaction.
    EXPECT_EQ(dbErrorOf([&] { (void)DbAbstractPointC::CreateAbstractPoint(m_database.get()); }), 20047u);
    {
        ODM::DbTransactionC transaction;
        // With a transaction active, the 20003 below is due to the null source alone.
        transaction.Begin(true, false);
        EXPECT_EQ(dbErrorOf([&] { (void)DbAbstractPointC::CreateAbstractPoint(m_database.get(), nullptr); }), 20003u)
            << "no point to copy";
        EXPECT_EQ(dbErrorOf([&] { (void)ODM::DbJobAttachmentC::CreateJobAttachment(m_database.get(), nullptr); }),
                  20003u);
        transaction.Abort();
    }
    m_database->Close();
    // The same call is now made with a transaction but on a read-only job, which separates 30018
    // from the 20047 above.
    m_database->Open("Job", ODM::AS_Read_Only);
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    EXPECT_EQ(dbErrorOf([&] { (void)DbAbstractPointC::CreateAbstractPoint(m_database.get()); }), 30018u);
    transaction.Abort();
}

// A point that was never stored has no code instances; its set names it
// as parent and answers without a storage.
TEST_F(DbAbstractPointTest, ANewPointsCodeInstanceSetIsEmptyAndNamesThePoint)
{
    DbAbstractPointC point(u"P1");
    const DbCodeInstanceSetC* set = point.GetCodeInstanceSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set, point.GetCodeInstanceSet()) << "the point keeps one set";
    EXPECT_EQ(set->GetParent(), &point);
    EXPECT_EQ(set->Cardinality(), 0u);
    EXPECT_TRUE(set->IsEmpty());
    // A null filter counts everything, so the result must agree with Cardinality.
    EXPECT_EQ(set->Count(nullptr), 0u);
    ODM::DbCodeInstanceIteratorC iterator;
    set->SetupIterator(nullptr, iterator);
    EXPECT_FALSE(iterator.Not_done());
}

// The code instances of a stored owner, walked through the handle of its
// set: each one once, in every way the set offers.
TEST_F(DbAbstractPointTest, AStoredOwnersSetListsItsCodeInstances)
{
    ODM::d_DatabaseC* database = m_database->GetImpl();
    // Only ids leave the writing block; the owner is looked up again by its id in the reading
    // transaction.
    uint32_t owner = 0;
    std::set<unsigned long> codes;
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        auto* freeCode = new (database, "FreeCodeC") ODM::FreeCodeC();
        auto* first = new (database, "CodeDescriptorC") ODM::CodeDescriptorC(u"C0");
        auto* second = new (database, "CodeDescriptorC") ODM::CodeDescriptorC(u"C1");
        // The unique id is read after this checkpoint, and those of the code instances after the
        // next one.
        transaction.Checkpoint();
        owner = freeCode->get_unique_id();
        std::vector<ODM::CodeInstanceC*> made;
        // One code instance for each descriptor, both owned by the same free code, which gives the
        // two elements expected below.
        for (ODM::CodeDescriptorC* descriptor : {first, second}) {
            made.push_back(new (database, "CodeInstanceC") ODM::CodeInstanceC());
            made.back()->setDescriptor(ODM::d_RefC<ODM::CodeDescriptorC>(descriptor));
            made.back()->setOwner(ODM::d_RefC<ODM::FreeCodeC>(freeCode));
        }
        transaction.Checkpoint();
        for (const ODM::CodeInstanceC* code : made) {
            codes.insert(code->get_unique_id());
        }
        transaction.Commit();
    }
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    ODM::FreeCodeC* freeCode =
        ODM::d_RefC<ODM::FreeCodeC>(ODM::ObjectIdC(database->get_database_ref(), ODM::DCI_FreeCode, owner)).get();
    ASSERT_NE(freeCode, nullptr);
    auto* set = static_cast<DbCodeInstanceSetC*>(freeCode->getCodeInstanceSet()->GetApiBase());
    ASSERT_NE(set, nullptr);
    // A set's parent may be of different classes, a point in the test above and a free code here,
    // so the cast is checked at run time.
    auto* parent = dynamic_cast<ODM::DbFreeCodeC*>(set->GetParent());
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->GetUniqueId(), owner);
    EXPECT_EQ(set->Cardinality(), 2u);
    EXPECT_FALSE(set->IsEmpty());
    EXPECT_EQ(set->Count(nullptr), 2u);
    const auto listed = [](ODM::DbCodeInstanceIteratorC& iterator) {
        std::set<unsigned long> ids;
        ODM::DbCodeInstanceRefC element;
        while (iterator.Next(element)) {
            // The set of ids alone would hide a repeated element; the result of insert reveals it.
            EXPECT_TRUE(ids.insert(element->GetUniqueId()).second) << "listed twice";
        }
        return ids;
    };
    ODM::DbCodeInstanceIteratorC walked;
    set->SetupIterator(nullptr, walked);
    EXPECT_EQ(listed(walked), codes);
    ODM::DbCodeInstanceIteratorC selected;
    // Neither null argument may narrow the result. The comparison is between sets, so the order of
    // the elements is not tested.
    set->Select(nullptr, nullptr, selected);
    EXPECT_EQ(listed(selected), codes);
    transaction.Commit();
}

// A set asks the storage under the transaction mutex, as an extent does:
// while another task writes, each of its calls waits and then gives up.
TEST_F(DbAbstractPointTest, ASetsCallsWaitForAnotherTasksWriter)
{
    DbAbstractPointC point(u"P1");
    const DbCodeInstanceSetC& set = *point.GetCodeInstanceSet();
    // The other task holds its writing transaction from here until release.
    OdmTest::WriterInAnotherTask writer;
    {
        // Shortens the wait only inside this block, so that the five refused calls do not each
        // last the standard time.
        const OdmTest::ShortStandardWait shortWait(50);
        ODM::DbCodeInstanceIteratorC iterator;
        EXPECT_EQ(dbErrorOf([&] { (void)set.Cardinality(); }), 30010u);
        EXPECT_EQ(dbErrorOf([&] { (void)set.IsEmpty(); }), 30010u);
        EXPECT_EQ(dbErrorOf([&] { (void)set.Count(nullptr); }), 30010u);
        EXPECT_EQ(dbErrorOf([&] { set.SetupIterator(nullptr, iterator); }), 30010u);
        EXPECT_EQ(dbErrorOf([&] { set.Select(nullptr, nullptr, iterator); }), 30010u);
    }
    writer.release();
    // The same call answers once the writer is gone, so the refusals left the set usable.
    EXPECT_EQ(set.Cardinality(), 0u);
}

}  // namespace
