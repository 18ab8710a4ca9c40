// A job's code list through its handles: codes selected through the code
// descriptor filters, and imported into a second real job with a filter
// and a memento.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbCodeDescriptorExtent.h"
#include "Api/ODM_DbCodeDescriptorFilterList.h"
#include "Api/ODM_DbJob.h"
#include "Api/ODM_DbJobImportMemento.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptorFilters.h"
#include "ODB/Odb_Ool/ODM_CodeGroup.h"
#include "ODB/Odb_Ool/ODM_d_Database.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace {

using ODM::DbCodeDescriptorExtentC;
using ODM::DbCodeDescriptorFilterC;
using ODM::DbCodeDescriptorFilterListC;
using ODM::DbCodeDescriptorIteratorC;
using ODM::DbCodeDescriptorRefC;
using OdmTest::dbErrorOf;

// The codes of the intended uses in a mask (bit n: use n), a filter of the
// kind as the code and feature interface offers them.
class UseFilterC : public DbCodeDescriptorFilterC {
public:
    // The mask goes into a new filter of the object layer, which this handle wraps. The second
    // argument is the exclusion mode, so the uses in the mask are the ones selected.
    explicit UseFilterC(std::uint32_t mask) : DbCodeDescriptorFilterC(new ODM::CodeDescrIntendedUseFilterC(mask, false))
    {
    }
    // Wraps a filter that exists already. Clone needs this, since it copies the object behind the
    // handle and not the mask.
    explicit UseFilterC(API::ImplObjectC* impl) : DbCodeDescriptorFilterC(impl) {}
    // Returns the derived type, so a clone made through the base class is still a UseFilterC. The
    // caller owns the new handle.
    UseFilterC* Clone() const override { return new UseFilterC(GetImpl()->clone()); }
};

// Each test has two real jobs: the fixture's own, which holds the codes, and a second one to
// import into.
class DbCodeListImportTest : public OdmTest::DbJobFixture {
protected:
    void SetUp() override
    {
        // The fixture's own set-up runs first, as the second job is opened through it.
        DbJobFixture::SetUp();
        m_other = openOtherJob("Other");
    }
    void TearDown() override
    {
        // The second job is let go before the fixture takes down its own, the reverse of the order
        // in SetUp.
        m_other.reset();
        DbJobFixture::TearDown();
    }

    // Codes of these ids and intended uses in one group of the job; their
    // unique ids by code id.
    std::map<std::u16string, unsigned long> storeCodes(const std::map<std::u16string, int32_t>& codes)
    {
        ODM::d_DatabaseC* job = m_database->GetImpl();
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        auto* group = new (job, "CodeGroupC") ODM::CodeGroupC(u"Trees");
        std::map<std::u16string, ODM::CodeDescriptorC*> made;
        // A map is walked in the order of its keys, so the codes are made by code id and not as
        // the test wrote them: ELM, LAMP, OAK, POST. The group is made before them because each
        // code is given a reference to it.
        for (const auto& [codeId, use] : codes) {
            made[codeId] = new (job, "CodeDescriptorC") ODM::CodeDescriptorC(codeId.c_str());
            made[codeId]->setIntendedUse(use);
            made[codeId]->setCodeGroup(ODM::d_RefC<ODM::CodeGroupC>(group));
        }
        // The unique ids are read after the checkpoint and before the commit, through the pointers
        // kept in the map.
        transaction.Checkpoint();
        std::map<std::u16string, unsigned long> ids;
        for (const auto& [codeId, descriptor] : made) {
            ids[codeId] = descriptor->get_unique_id();
        }
        transaction.Commit();
        return ids;
    }

    // The result is a set because no order is asked for. A code walked twice would not show in it,
    // so the callers check counts as well.
    static std::set<std::u16string> codeIdsOf(DbCodeDescriptorIteratorC& iterator)
    {
        std::set<std::u16string> ids;
        DbCodeDescriptorRefC element;
        while (iterator.Next(element)) {
            ids.insert(element->GetImpl()->getCodeId());
        }
        return ids;
    }

    // The job that receives the import.
    std::unique_ptr<ODM::DbDatabaseC> m_other;
};

TEST_F(DbCodeListImportTest, CodesAreSelectedThroughTheirFilterHandles)
{
    (void)storeCodes({{u"OAK", 0}, {u"LAMP", 1}, {u"POST", 1}, {u"ELM", 2}});
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    DbCodeDescriptorExtentC extent(m_database.get(), false);
    struct SelectionCaseT {
        const char* what;
        DbCodeDescriptorFilterC* filter;
        std::set<std::u16string> codes;
    };
    // The mask 1 << 1 is 2 and selects use 1, the codes LAMP and POST. The next filter has the
    // mask 3 for uses 0 and 1, which leaves out just ELM with use 2.
    UseFilterC lights(1u << 1);
    UseFilterC treesAndLights((1u << 0) | (1u << 1));
    // A list without filters restricts nothing and must select the same codes as a null filter.
    DbCodeDescriptorFilterListC empty(true);
    DbCodeDescriptorFilterListC both(true);
    both.AppendFilter(&treesAndLights);
    DbCodeDescriptorFilterListC twice(true);
    twice.AppendFilter(&lights);
    const SelectionCaseT cases[] = {
        {"no filter", nullptr, {u"OAK", u"LAMP", u"POST", u"ELM"}},
        {"one use", &lights, {u"LAMP", u"POST"}},
        {"an empty list", &empty, {u"OAK", u"LAMP", u"POST", u"ELM"}},
        {"a list holding a filter of two uses", &both, {u"OAK", u"LAMP", u"POST"}},
    };
    for (const SelectionCaseT& c : cases) {
        SCOPED_TRACE(c.what);
        DbCodeDescriptorIteratorC iterator;
        extent.Select(c.filter, nullptr, iterator, nullptr);
        EXPECT_EQ(codeIdsOf(iterator), c.codes);
        // The count takes the same filter as Select but needs no iterator, so the two answers
        // check each other.
        EXPECT_EQ(extent.Count(c.filter, nullptr, nullptr), c.codes.size());
        EXPECT_TRUE(extent.ExistsElement(c.filter, nullptr, nullptr));
    }
    // The list already holds a filter for use 1. The other mask makes no difference: a second
    // filter is refused for its kind, whatever its operands.
    EXPECT_EQ(dbErrorOf([&] { twice.AppendFilter(&treesAndLights); }), 20023u) << "one filter of a kind";
    transaction.Commit();
}

// The codes of the filter's uses are copied with their group, once per
// memento; the memento maps each to its copy.
TEST_F(DbCodeListImportTest, TheFilteredCodesAreImportedOncePerMemento)
{
    const std::map<std::u16string, unsigned long> ids = storeCodes({{u"OAK", 0}, {u"LAMP", 1}, {u"POST", 1}});
    ODM::DbJobImportMementoC memento;
    // Both counters start at 9, which no check below expects, so a 0 or 2 seen later was written
    // by the import.
    unsigned long copied = 9;
    unsigned long found = 9;
    // Source and target are both required. The calls here and below leave out one at a time, and
    // each is refused with 20003.
    EXPECT_EQ(dbErrorOf([&] {
                  (void)ODM::DbJobC::ImportCodeDescriptors(nullptr, m_other.get(), memento, copied, found, nullptr);
              }),
              20003u);
    EXPECT_EQ(dbErrorOf([&] {
                  (void)ODM::DbJobC::ImportCodeDescriptors(m_database.get(), nullptr, memento, copied, found, nullptr);
              }),
              20003u);

    UseFilterC lights(1u << 1);
    // A memento is used between PrepareImport and FinishImport. Both imports and the look-ups of
    // copies below must lie between the two calls.
    ODM::DbJobC::PrepareImport(memento);
    // The group and two codes.
    EXPECT_EQ(ODM::DbJobC::ImportCodeDescriptors(m_database.get(), m_other.get(), memento, copied, found, &lights), 3u);
    // The return value counts the group as well, 3 in all, while this counter holds the codes
    // alone.
    EXPECT_EQ(copied, 2u);
    EXPECT_EQ(found, 0u);
    // The memento remembers what it has copied, so the same call with the same filter copies
    // neither the group nor a code again.
    EXPECT_EQ(ODM::DbJobC::ImportCodeDescriptors(m_database.get(), m_other.get(), memento, copied, found, &lights), 0u)
        << "each once per memento";
    EXPECT_EQ(copied, 0u);

    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    DbCodeDescriptorExtentC copies(m_other.get(), false);
    DbCodeDescriptorIteratorC iterator;
    copies.SetupIterator(nullptr, iterator);
    EXPECT_EQ(codeIdsOf(iterator), (std::set<std::u16string>{u"LAMP", u"POST"}));
    DbCodeDescriptorExtentC originals(m_database.get(), false);
    for (const auto& [codeId, uniqueId] : ids) {
        // The code ids are plain ASCII letters, so narrowing them character by character loses
        // nothing in the trace text.
        SCOPED_TRACE(std::string(codeId.begin(), codeId.end()));
        ODM::DbRefAnyC copy;
        // The memento is asked with a reference into the first job and answers with one into the
        // second. A code that was not imported gives a null reference and no error.
        memento.MapReference(originals.CreateRefForUniqueId(uniqueId), copy);
        if (codeId == u"OAK") {
            EXPECT_TRUE(copy.IsNull()) << "filtered out";
            continue;
        }
        // The result is of any type, so it is turned into a descriptor reference and checked
        // before it is followed.
        const DbCodeDescriptorRefC typed(copy);
        ASSERT_NE(typed.Ptr(), nullptr);
        EXPECT_EQ(std::u16string(typed->GetImpl()->getCodeId()), codeId);
        // An equal code id could also belong to the original. Comparing the databases shows that
        // the reference leads into the second job.
        EXPECT_TRUE(copy.GetImpl()->get_object_id().get_database_ref() == m_other->GetImpl()->get_database_ref());
    }
    transaction.Commit();
    // The import is finished after the last MapReference, as the loop above still uses the
    // memento's mapping.
    ODM::DbJobC::FinishImport(memento);
}

}  // namespace
