// Objects made in a transaction, and those it loads, live in the
// transaction's memory until it ends. Made, changed, deleted and made
// again, in one transaction and in several (with a checkpoint between, an
// abort, a reopened job), the job holds what a plain map of the same steps
// holds; so it does when loaded objects are changed, deleted, displaced by
// a reload and loaded again.
#include "ODM_ST4MapperFixture.h"

#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_SortCriterion.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include "API_Base.h"

#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FS_MADE_OBJECTS_ASAN 1
#endif
#endif
#ifdef FS_MADE_OBJECTS_ASAN
#include <sanitizer/asan_interface.h>
#endif

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using ODM::ApplicationC;

constexpr auto kMadeDomain = ApplicationC::ApplDomainKindT(1);

// What the job should hold: type and creation time by identifier.
using MadeModelT = std::map<std::u16string, std::pair<std::uint32_t, double>>;

std::u16string madeApplIdOf(int n)
{
    const std::string digits = "M" + std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

class MadeObjectsTest : public OdmTest::ST4MapperFixture {
protected:
    ApplicationC* make(int n, MadeModelT& model)
    {
        const std::u16string id = madeApplIdOf(n);
        const std::uint32_t type = 15000 + std::uint32_t(n % 7);
        auto* application = new (m_database.get(), "ApplicationC") ApplicationC(id.c_str(), kMadeDomain, type);
        application->setCreationTime(n + 0.5);
        model[id] = {type, n + 0.5};
        return application;
    }

    static void retime(ApplicationC* application, double time, MadeModelT& model)
    {
        application->setCreationTime(time);
        model[application->getApplId()].second = time;
    }

    static void erase(ApplicationC* application, MadeModelT& model)
    {
        model.erase(application->getApplId());
        delete application;
    }

    // Every application of the job, loaded in a transaction of its own.
    MadeModelT stored()
    {
        ODM::d_TransactionC transaction;
        transaction.begin();
        ODM::d_ExtentC<ApplicationC> extent(m_database.get(), false);
        const ODM::SortCriterionC<ApplicationC> byNumber(ODM::SO_Ascending, 0);
        ODM::d_IteratorC<ODM::d_RefC<ApplicationC>> iterator;
        extent.select(nullptr, &byNumber, iterator, nullptr);
        MadeModelT found;
        for (; iterator.not_done(); iterator.advance()) {
            const ApplicationC* application = iterator.get_element().get();
            found[application->getApplId()] = {application->getApplType(), application->getCreationTime()};
        }
        transaction.commit();
        return found;
    }

    // Every application of the job, loaded in the running transaction, in
    // number order (those it deleted answer null until it commits: left out).
    std::vector<ApplicationC*> loadedInOrder()
    {
        ODM::d_ExtentC<ApplicationC> extent(m_database.get(), false);
        const ODM::SortCriterionC<ApplicationC> byNumber(ODM::SO_Ascending, 0);
        ODM::d_IteratorC<ODM::d_RefC<ApplicationC>> iterator;
        extent.select(nullptr, &byNumber, iterator, nullptr);
        std::vector<ApplicationC*> found;
        for (; iterator.not_done(); iterator.advance()) {
            if (ApplicationC* application = iterator.get_element().get()) {
                found.push_back(application);
            }
        }
        return found;
    }

    // The stored application with this identifier, loaded in the running transaction.
    ApplicationC* loadById(const std::u16string& id)
    {
        for (ApplicationC* application : loadedInOrder()) {
            if (application->getApplId() == id) {
                return application;
            }
        }
        return nullptr;
    }

    // `held` loaded again from the store past the running transaction's
    // copy, which the new one replaces.
    ApplicationC* reload(ApplicationC* held)
    {
        return dynamic_cast<ApplicationC*>(m_transaction->find_or_load(held->get_object_id(), true));
    }
};

// A handle that deletes another application when it goes with the
// application it is bound to.
class DeletingHandleC final : public API::BaseC {
public:
    DeletingHandleC(ApplicationC* bound, ApplicationC* other) : API::BaseC(bound), m_other(other) {}
    ~DeletingHandleC() override { delete m_other; }
    DeletingHandleC(const DeletingHandleC&) = delete;
    DeletingHandleC& operator=(const DeletingHandleC&) = delete;

private:
    ApplicationC* m_other;
};

// More objects than the memory's first block holds, so that making and
// freeing cross from block to block.
constexpr int kMadeCount = 600;

TEST_F(MadeObjectsTest, MadeChangedDeletedAndMadeAgainTheJobHoldsWhatTheModelHolds)
{
    MadeModelT model;
    {
        SCOPED_TRACE("one transaction: made, changed, deleted, made again");
        begin();
        std::vector<ApplicationC*> made;
        for (int n = 1; n <= kMadeCount; ++n) {
            made.push_back(make(n, model));
        }
        for (int n = 0; n < kMadeCount; n += 3) {
            retime(made[n], 70000.0 + n, model);
        }
        for (int n = 1; n < kMadeCount; n += 5) {
            erase(made[n], model);
        }
        for (int n = kMadeCount + 1; n <= kMadeCount + 100; ++n) {
            ApplicationC* again = make(n, model);
            if (n % 4 == 0) {
                retime(again, 80000.0 + n, model);
            }
        }
        m_transaction->commit();
        m_transaction.reset();
        EXPECT_EQ(model, stored());
    }
    {
        SCOPED_TRACE("checkpointed: the objects kept, changed and deleted after it");
        begin();
        std::vector<ApplicationC*> made;
        for (int n = 1001; n <= 1000 + kMadeCount; ++n) {
            made.push_back(make(n, model));
        }
        m_transaction->checkpoint();
        for (int n = 0; n < kMadeCount; n += 2) {
            retime(made[n], 90000.0 + n, model);
        }
        for (int n = 1; n < kMadeCount; n += 7) {
            erase(made[n], model);
        }
        retime(loadById(madeApplIdOf(3)), 1.25, model);
        erase(loadById(madeApplIdOf(4)), model);
        make(2000, model);
        m_transaction->commit();
        m_transaction.reset();
        EXPECT_EQ(model, stored());
    }
    {
        SCOPED_TRACE("aborted: nothing it made is stored");
        begin();
        for (int n = 3001; n <= 3000 + kMadeCount; ++n) {
            MadeModelT dropped;
            make(n, dropped);
        }
        m_transaction->abort();
        m_transaction.reset();
        EXPECT_EQ(model, stored());
    }
    {
        SCOPED_TRACE("reopened, then made and deleted in the same transaction again");
        reopen();
        EXPECT_EQ(model, stored());
        begin();
        for (int n = 4001; n <= 4000 + kMadeCount; ++n) {
            ApplicationC* application = make(n, model);
            if (n % 2 == 0) {
                erase(application, model);
            }
        }
        m_transaction->commit();
        m_transaction.reset();
        reopen();
        EXPECT_EQ(model, stored());
    }
}

TEST_F(MadeObjectsTest, LoadedChangedDeletedAndLoadedAgainTheJobHoldsWhatTheModelHolds)
{
    MadeModelT model;
    begin();
    for (int n = 1; n <= kMadeCount; ++n) {
        make(n, model);
    }
    m_transaction->commit();
    m_transaction.reset();
    {
        SCOPED_TRACE("one transaction: loaded, changed, deleted, displaced by a reload, loaded again");
        begin();
        std::map<std::u16string, ApplicationC*> loaded;
        for (ApplicationC* application : loadedInOrder()) {
            loaded[application->getApplId()] = application;
        }
        ASSERT_EQ(std::size_t(kMadeCount), loaded.size());
        // A reload replaces the copy held; the new copy is then changed
        // or deleted as any other.
        for (int n = 4; n <= kMadeCount; n += 10) {
            ApplicationC*& held = loaded.at(madeApplIdOf(n));
            ApplicationC* reloaded = reload(held);
            ASSERT_NE(nullptr, reloaded);
            EXPECT_EQ(madeApplIdOf(n), reloaded->getApplId());
            held = reloaded;
        }
        for (int n = 1; n <= kMadeCount; n += 3) {
            retime(loaded.at(madeApplIdOf(n)), 50000.0 + n, model);
        }
        for (int n = 2; n <= kMadeCount; n += 5) {
            erase(loaded.at(madeApplIdOf(n)), model);
            loaded.erase(madeApplIdOf(n));
        }
        // Loaded again: the transaction answers with the copies it holds.
        for (ApplicationC* application : loadedInOrder()) {
            EXPECT_EQ(loaded.at(application->getApplId()), application);
        }
        EXPECT_EQ(loaded.size(), loadedInOrder().size());
        m_transaction->commit();
        m_transaction.reset();
        EXPECT_EQ(model, stored());
    }
    {
        SCOPED_TRACE("across transactions: loaded after a checkpoint, after an abort, after a reopen");
        begin();
        retime(loadById(madeApplIdOf(8)), 2.5, model);
        m_transaction->checkpoint();
        retime(loadById(madeApplIdOf(8)), 3.5, model);
        erase(loadById(madeApplIdOf(9)), model);
        m_transaction->commit();
        m_transaction.reset();
        begin();
        for (ApplicationC* application : loadedInOrder()) {
            MadeModelT dropped;
            retime(application, 1.0, dropped);
        }
        m_transaction->abort();
        m_transaction.reset();
        EXPECT_EQ(model, stored());
        reopen();
        begin();
        for (ApplicationC* application : loadedInOrder()) {
            if (application->getApplType() % 2 == 0) {
                erase(application, model);
            } else {
                retime(application, application->getCreationTime() + 0.25, model);
            }
        }
        m_transaction->commit();
        m_transaction.reset();
        reopen();
        EXPECT_EQ(model, stored());
    }
}

// A reload takes the stored object again in place of the copy held: what
// that copy was changed to is not written, what the new copy is changed
// to is.
TEST_F(MadeObjectsTest, AReloadDropsTheChangesOfTheCopyItDisplaces)
{
    MadeModelT model;
    begin();
    for (int n = 1; n <= 2; ++n) {
        make(n, model);
    }
    m_transaction->commit();
    m_transaction.reset();
    struct ReloadCaseT {
        int n;
        bool reloadedChanged;
    };
    begin();
    for (const ReloadCaseT& reloadCase : {ReloadCaseT{1, false}, ReloadCaseT{2, true}}) {
        SCOPED_TRACE(reloadCase.n);
        ApplicationC* held = loadById(madeApplIdOf(reloadCase.n));
        ASSERT_NE(nullptr, held);
        MadeModelT dropped;
        retime(held, 7000.0 + reloadCase.n, dropped);
        ApplicationC* reloaded = reload(held);
        ASSERT_NE(nullptr, reloaded);
        EXPECT_EQ(model.at(madeApplIdOf(reloadCase.n)).second, reloaded->getCreationTime());
        if (reloadCase.reloadedChanged) {
            retime(reloaded, 8000.0 + reloadCase.n, model);
        }
    }
    m_transaction->commit();
    m_transaction.reset();
    EXPECT_EQ(model, stored());
}

// An object deleted in a transaction is gone for that transaction: a
// reload of its id answers null as a find does, a second reload too, and
// the commit stores what the model holds. A deleted object's id is kept
// before the delete; each case deletes from a copy loaded its own way.
TEST_F(MadeObjectsTest, AReloadOfAnObjectDeletedInTheTransactionFindsNothing)
{
    MadeModelT model;
    begin();
    for (int n = 1; n <= 4; ++n) {
        make(n, model);
    }
    m_transaction->commit();
    m_transaction.reset();
    struct DeletedCaseT {
        const char* what;
        int n;
        bool reloadedBeforeTheDelete;
        bool changedBeforeTheDelete;
    };
    const DeletedCaseT cases[] = {
        {"loaded, deleted", 1, false, false},
        {"loaded, changed, deleted", 2, false, true},
        {"reloaded, deleted", 3, true, false},
    };
    begin();
    for (const DeletedCaseT& c : cases) {
        SCOPED_TRACE(c.what);
        ApplicationC* held = loadById(madeApplIdOf(c.n));
        ASSERT_NE(nullptr, held);
        if (c.reloadedBeforeTheDelete) {
            held = reload(held);
            ASSERT_NE(nullptr, held);
        }
        if (c.changedBeforeTheDelete) {
            retime(held, 6000.0 + c.n, model);
        }
        const ODM::d_ObjectC::ObjectIdC id = held->get_object_id();
        erase(held, model);
        for (int reloads = 0; reloads < 2; ++reloads) {
            EXPECT_EQ(nullptr, m_transaction->find_or_load(id, true)) << "reload " << reloads;
            EXPECT_EQ(nullptr, m_transaction->find_or_load(id)) << "find after reload " << reloads;
        }
        EXPECT_EQ(nullptr, loadById(madeApplIdOf(c.n)));
    }
    // The one left alone reloads as before.
    ApplicationC* kept = loadById(madeApplIdOf(4));
    ASSERT_NE(nullptr, kept);
    ApplicationC* reloaded = reload(kept);
    ASSERT_NE(nullptr, reloaded);
    EXPECT_EQ(madeApplIdOf(4), reloaded->getApplId());
    m_transaction->commit();
    m_transaction.reset();
    EXPECT_EQ(model, stored());
}

// An object whose deletion deletes another on the way (here through the
// handle it owns, which goes last): both places stay the transaction's,
// loaded or made in it, and the job loses both.
TEST_F(MadeObjectsTest, AnObjectDeletedWhileAnotherIsDeletedLeavesBothToTheTransaction)
{
    MadeModelT model;
    begin();
    for (int n = 1; n <= 2; ++n) {
        make(n, model);
    }
    m_transaction->commit();
    m_transaction.reset();
    begin();
    const std::vector<std::pair<ApplicationC*, ApplicationC*>> pairs = {
        {loadById(madeApplIdOf(1)), loadById(madeApplIdOf(2))},
        {make(3, model), make(4, model)},
    };
    std::vector<const void*> places;
    for (const auto& [outer, inner] : pairs) {
        ASSERT_NE(nullptr, outer);
        ASSERT_NE(nullptr, inner);
        places.insert(places.end(), {outer, inner});
        new DeletingHandleC(outer, inner);  // owned by outer
        model.erase(inner->getApplId());
        erase(outer, model);
    }
#ifdef FS_MADE_OBJECTS_ASAN
    for (const void* place : places) {
        EXPECT_TRUE(__asan_address_is_poisoned(place));
    }
#endif
    const ApplicationC* after = make(5, model);
    for (const void* place : places) {
        EXPECT_NE(place, static_cast<const void*>(after));
    }
    m_transaction->commit();
    m_transaction.reset();
    EXPECT_EQ(model, stored());
}

#ifdef FS_MADE_OBJECTS_ASAN
// A loaded object deleted, or displaced by a reload, leaves its place
// unused until the transaction ends, and a use of it after that is
// reported as one of the heap.
TEST_F(MadeObjectsTest, APlaceALoadedObjectLeftIsPoisonedAndNotReused)
{
    MadeModelT model;
    begin();
    for (int n = 1; n <= 3; ++n) {
        make(n, model);
    }
    m_transaction->commit();
    m_transaction.reset();
    begin();
    ApplicationC* first = loadById(madeApplIdOf(1));
    void* deletedPlace = first;
    erase(first, model);
    EXPECT_TRUE(__asan_address_is_poisoned(deletedPlace));
    ApplicationC* second = loadById(madeApplIdOf(2));
    void* displacedPlace = second;
    ApplicationC* reloaded = reload(second);
    ASSERT_NE(nullptr, reloaded);
    EXPECT_TRUE(__asan_address_is_poisoned(displacedPlace));
    ApplicationC* third = loadById(madeApplIdOf(3));
    for (const ApplicationC* live : {reloaded, third}) {
        EXPECT_NE(deletedPlace, static_cast<const void*>(live));
        EXPECT_NE(displacedPlace, static_cast<const void*>(live));
        EXPECT_FALSE(__asan_address_is_poisoned(live));
    }
    m_transaction->commit();
    m_transaction.reset();
    EXPECT_EQ(model, stored());
}
#endif

#ifdef FS_MADE_OBJECTS_ASAN
// The place of an object deleted before its transaction ends is not
// reused, and a use of it after the delete is reported as one of the heap.
TEST_F(MadeObjectsTest, APlaceFreedBeforeTheEndIsPoisonedAndNotReused)
{
    MadeModelT model;
    begin();
    ApplicationC* first = make(1, model);
    void* place = first;
    erase(first, model);
    EXPECT_TRUE(__asan_address_is_poisoned(place));
    ApplicationC* second = make(2, model);
    EXPECT_NE(place, static_cast<void*>(second));
    EXPECT_FALSE(__asan_address_is_poisoned(second));
    m_transaction->commit();
    m_transaction.reset();
    EXPECT_EQ(model, stored());
}
#endif

}  // namespace
