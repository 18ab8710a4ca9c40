#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using ODM::ApplicationC;
using ODM::d_Ref_AnyC;
using ODM::d_RefC;
using ODM::d_TransactionC;
using OdmTest::MemoryRecordC;

class RefAnyTest : public OdmTest::ObjectLayerFixture {};

TEST_F(RefAnyTest, EqualityOfReferencesWithoutIds)
{
    d_TransactionC transaction;
    transaction.begin();
    MemoryRecordC* first = MemoryRecordC::create(m_database.get(), 1);
    MemoryRecordC* second = MemoryRecordC::create(m_database.get(), 2);
    EXPECT_NE(d_Ref_AnyC(first), d_Ref_AnyC(second)) << "new objects differ by address";
    EXPECT_EQ(d_Ref_AnyC(first), d_Ref_AnyC(first));
    EXPECT_EQ(d_Ref_AnyC(), d_Ref_AnyC());
    EXPECT_TRUE(!d_Ref_AnyC());
    EXPECT_FALSE(d_Ref_AnyC(first).has_object_id());

    // A new object's reference finds it through the transaction, and takes
    // its id once it has been stored.
    d_Ref_AnyC ref(first);
    EXPECT_EQ(ref.get_object(), first);
    EXPECT_TRUE(ref.is_loaded());
    transaction.checkpoint();
    EXPECT_TRUE(ref.sync_object_id());
    EXPECT_EQ(ref.get_object_id(), first->get_object_id());
    transaction.commit();
}

TEST_F(RefAnyTest, ResolvingThroughTheTransaction)
{
    const std::vector<ODM::ObjectIdC> ids = storeRecords({1, 2});
    d_TransactionC transaction;
    transaction.begin();
    d_Ref_AnyC kept(ids[0]);
    MemoryRecordC* loaded = static_cast<MemoryRecordC*>(kept.load_object());
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(kept.is_loaded());
    EXPECT_EQ(d_Ref_AnyC(ids[0]).get_object(), loaded) << "loaded once per transaction";
    EXPECT_TRUE(kept.is_in_db());
    EXPECT_FALSE(d_Ref_AnyC(idOf(99)).is_in_db()) << "a record that is not there";

    kept.delete_object();
    EXPECT_TRUE(kept.is_null());
    d_Ref_AnyC stale(ids[0]);
    EXPECT_EQ(stale.get_object(), nullptr) << "deleted in this transaction";
    EXPECT_FALSE(stale.is_loaded());

    d_Ref_AnyC none;
    none.delete_object();
    EXPECT_THROW(d_Ref_AnyC(ids[1]).check_class_id(ODM::DCI_Feature), ODM::DbErrorC);
    d_Ref_AnyC(ids[1]).check_class_id(MemoryRecordC::c_classId);
    d_Ref_AnyC(ODM::ObjectIdC()).check_class_id(ODM::DCI_Feature);
    transaction.commit();
    EXPECT_EQ(storage().records().count(ids[0].get_unique_id()), 0u);
}

TEST_F(RefAnyTest, FindOrLoadKeepsWhatItLoadedAndNothingForARefusedId)
{
    const std::vector<ODM::ObjectIdC> ids = storeRecords({1});
    d_TransactionC transaction;
    transaction.begin();
    // A record that is not there is refused, and leaves no entry behind
    // that a later look-up would take for a deleted object.
    EXPECT_THROW((void)transaction.find_or_load(idOf(99)), ODM::DbErrorC);
    EXPECT_FALSE(transaction.lookup_registered(idOf(99), nullptr));
    EXPECT_THROW((void)transaction.find_or_load(idOf(99), true), ODM::DbErrorC);
    EXPECT_FALSE(transaction.lookup_registered(idOf(99), nullptr));

    ODM::d_ObjectC* first = transaction.find_or_load(ids[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(transaction.find_or_load(ids[0]), first) << "held, not loaded again";
    ODM::d_ObjectC* reloaded = transaction.find_or_load(ids[0], true);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded, first) << "a reload takes the held copy's place";
    ODM::d_ObjectC* held = nullptr;
    EXPECT_TRUE(transaction.lookup_registered(ids[0], &held));
    EXPECT_EQ(held, reloaded);
    EXPECT_EQ(static_cast<MemoryRecordC*>(reloaded)->get_object_id(), ids[0]);
    transaction.commit();
}

TEST_F(RefAnyTest, TransientReferencesNeedNoTransaction)
{
    MemoryRecordC transient(3);
    bool resolved = false;
    bool inDatabase = true;
    unsigned long persistentError = 0;
    const ODM::ObjectIdC id = idOf(1);
    std::thread task([&] {  // a task without transaction
        d_Ref_AnyC ref(&transient);
        resolved = ref.get_object() == &transient && ref.is_loaded();
        inDatabase = ref.is_in_db();
        persistentError = OdmTest::dbErrorOf([&] { (void)d_Ref_AnyC(id).get_object(); });
    });
    task.join();
    EXPECT_TRUE(resolved);
    EXPECT_FALSE(inDatabase);
    EXPECT_EQ(persistentError, 20047u);
}

// A class derived from an application, as a caller's own may be.
class NotedApplicationC : public ApplicationC {
public:
    NotedApplicationC() : ApplicationC(ApplicationC::ApplDomainKindT(0), ApplicationC::c_firstFreeApplType) {}

    int note = 0;
};

TEST_F(RefAnyTest, ATypedReferenceGivesOnlyObjectsOfItsClass)
{
    const std::vector<ODM::ObjectIdC> ids = storeRecords({1});
    d_TransactionC transaction;
    transaction.begin();
    // The memory records are stored under the applications' class id.
    const d_RefC<ApplicationC> toRecord(ids[0]);
    EXPECT_EQ(toRecord.get(), nullptr) << "an object of another class under the id";
    EXPECT_EQ(OdmTest::dbErrorOf([&] { (void)toRecord.operator->(); }), 20005u);

    ApplicationC application(ApplicationC::ApplDomainKindT(0), ApplicationC::c_firstFreeApplType);
    NotedApplicationC noted;
    ApplicationC* const notedApplication = &noted;
    EXPECT_EQ(d_RefC<ApplicationC>(&application).get(), &application);
    EXPECT_EQ(d_RefC<ApplicationC>(notedApplication).get(), notedApplication);
    EXPECT_EQ(d_RefC<ApplicationC>(notedApplication).operator->(), notedApplication);
    transaction.commit();
}

// A moved reference hands over its id, its object and its database hold:
// the source is the null reference, and the moved one resolves as before.
TEST_F(RefAnyTest, AMovedReferenceResolvesAsTheSourceDidAndLeavesItNull)
{
    const std::vector<ODM::ObjectIdC> ids = storeRecords({1});
    d_TransactionC transaction;
    transaction.begin();
    const ODM::DatabaseRegistryEntryC* entry = ids[0].get_database_ref().get_entry();
    d_Ref_AnyC source(ids[0]);
    ODM::d_ObjectC* loaded = source.load_object();
    ASSERT_NE(loaded, nullptr);
    const uint32_t held = entry->getUseCount();
    d_Ref_AnyC moved(std::move(source));
    EXPECT_EQ(entry->getUseCount(), held);
    EXPECT_TRUE(source.is_null());
    EXPECT_FALSE(source.has_object_id());
    EXPECT_EQ(source, d_Ref_AnyC());
    EXPECT_EQ(moved.get_object_id(), ids[0]);
    EXPECT_EQ(moved.get_object(), loaded);

    d_RefC<ApplicationC> typed(ids[0]);
    d_RefC<ApplicationC> typedMoved(std::move(typed));
    EXPECT_TRUE(typed.is_null());
    EXPECT_EQ(typedMoved.get_object_id(), ids[0]);
    EXPECT_EQ(entry->getUseCount(), held + 1);
    transaction.commit();
}

class RefAnyTwoJobsTest : public OdmTest::TwoJobsFixture {};

// The jobs a reference holds: 1 for the job its id names, else 0.
uint32_t holdOf(const d_Ref_AnyC& reference, const ODM::DatabaseRegistryEntryC* job)
{
    return reference.get_object_id().get_database_ref().get_entry() == job ? 1 : 0;
}

// A reference moved onto another takes its place: the source is the null
// reference, the target resolves as the source did, and each job is held
// as often as references name it. What the target held is let go (a copy
// would hold the source's job once more; keeping the target's, its own).
TEST_F(RefAnyTwoJobsTest, AReferenceMovedOntoAnotherTakesItsPlaceAndLetsGoOfItsOwn)
{
    const std::vector<ODM::ObjectIdC> ids = storeRecords({1, 2});
    const ODM::ObjectIdC elsewhere(m_other->get_database_ref(), MemoryRecordC::c_classId, 1);
    const ODM::DatabaseRegistryEntryC* const here = ids[0].get_database_ref().get_entry();
    const ODM::DatabaseRegistryEntryC* const there = elsewhere.get_database_ref().get_entry();
    d_TransactionC transaction;
    transaction.begin();
    d_Ref_AnyC loaded(ids[0]);
    ASSERT_NE(loaded.load_object(), nullptr);
    MemoryRecordC* unnumbered = MemoryRecordC::create(m_database.get(), 3);

    struct Case {
        const char* name;
        d_Ref_AnyC target;
        d_Ref_AnyC source;
    };
    Case cases[] = {
        {"a loaded reference onto a null one", d_Ref_AnyC(), loaded},
        {"a null reference onto one of the job", d_Ref_AnyC(ids[1]), d_Ref_AnyC()},
        {"onto a reference into the other job", d_Ref_AnyC(elsewhere), loaded},
        {"a reference to an object without number", d_Ref_AnyC(ids[1]), d_Ref_AnyC(unnumbered)},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const d_Ref_AnyC expected = c.source;
        const uint32_t hereBefore = here->getUseCount();
        const uint32_t thereBefore = there->getUseCount();
        const uint32_t targetHere = holdOf(c.target, here);
        const uint32_t targetThere = holdOf(c.target, there);
        c.target = std::move(c.source);
        EXPECT_TRUE(c.source.is_null());
        EXPECT_EQ(c.source, d_Ref_AnyC());
        EXPECT_EQ(c.target, expected);
        EXPECT_EQ(c.target.get_object(), expected.get_object());
        EXPECT_EQ(here->getUseCount(), hereBefore - targetHere);
        EXPECT_EQ(there->getUseCount(), thereBefore - targetThere);
    }

    // Moved into itself, a reference stays what it was.
    d_Ref_AnyC& alias = loaded;
    const uint32_t held = here->getUseCount();
    loaded = std::move(alias);
    EXPECT_EQ(loaded.get_object_id(), ids[0]);
    EXPECT_TRUE(loaded.is_loaded());
    EXPECT_EQ(here->getUseCount(), held);

    // A typed reference moves as the untyped one does.
    d_RefC<ApplicationC> typed(ids[1]);
    d_RefC<ApplicationC> typedTarget(elsewhere);
    const uint32_t hereBefore = here->getUseCount();
    const uint32_t thereBefore = there->getUseCount();
    typedTarget = std::move(typed);
    EXPECT_TRUE(typed.is_null());
    EXPECT_EQ(typedTarget.get_object_id(), ids[1]);
    EXPECT_EQ(here->getUseCount(), hereBefore);
    EXPECT_EQ(there->getUseCount(), thereBefore - 1);
    transaction.commit();
}

} // namespace
