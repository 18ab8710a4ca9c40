// Codes on points, free codes and features through the record handles:
// code instances stored with their owners and read back through the owners'
// sets, the owner filter, owner types, copies into another job, and free
// codes with their creator applications.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbAbstractPointRef.h"
#include "Api/ODM_DbApplicationExtent.h"
#include "Api/ODM_DbCodeAttributeInstanceSet.h"
#include "Api/ODM_DbCodeDescriptorExtent.h"
#include "Api/ODM_DbCodeDescriptorRef.h"
#include "Api/ODM_DbCodeInstanceExtent.h"
#include "Api/ODM_DbCodeInstanceSet.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbFeatureFilter.h"
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbFreeCodeExtent.h"
#include "Api/ODM_DbFreeCodeRef.h"
#include "Api/ODM_DbTransaction.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ODM::DbAbstractPointC;
using ODM::DbAbstractPointRefC;
using ODM::DbApplicationC;
using ODM::DbApplicationRefC;
using ODM::DbCodeDescriptorC;
using ODM::DbCodeDescriptorRefC;
using ODM::DbCodeInstanceC;
using ODM::DbCodeInstanceExtentC;
using ODM::DbCodeInstanceFilterListC;
using ODM::DbCodeInstanceIteratorC;
using ODM::DbCodeInstanceRefC;
using ODM::DbCodeInstanceSortCriterionC;
using ODM::DbCodeInstParentFilterC;
using ODM::DbFeatureC;
using ODM::DbFeatureExtentC;
using ODM::DbFeatureRefC;
using ODM::DbFreeCodeC;
using ODM::DbFreeCodeExtentC;
using ODM::DbFreeCodeIteratorC;
using ODM::DbFreeCodeRefC;
using ODM::DbFreeCodeSortCriterionC;
using ODM::DbRefAnyC;
using OdmTest::dbErrorOf;
using OwnerT = DbCodeInstanceC::CodeOwnerTypeT;

// The code ids of the code instances an iterator walks, in order.
std::vector<std::u16string> codeIdsOf(DbCodeInstanceIteratorC& iterator)
{
    // The code id is not read from the instance itself but through its descriptor, so an instance
    // walked here must have one. The iterator is read from where it stands and is at its end
    // afterwards.
    std::vector<std::u16string> ids;
    DbCodeInstanceRefC element;
    while (iterator.Next(element)) {
        ids.emplace_back(element->GetDescriptor()->GetCodeId());
    }
    return ids;
}

// The tests build codes, owners and code instances in the fixture's job and read them back through
// the handles.
class DbCodeInstanceTest : public OdmTest::DbJobFixture {
protected:
    // Call this inside an open transaction, as it begins none. The descriptor is made in the job,
    // so the caller uses the pointer but does not delete it. Descriptors made one after the other
    // get ascending unique ids, on which the sort tests rely.
    DbCodeDescriptorC* storeCode(const char16_t* codeId)
    {
        DbCodeDescriptorC* code = DbCodeDescriptorC::CreateCodeDescriptor(m_database.get());
        code->SetCodeId(codeId);
        return code;
    }
};

// Two coded free codes: each owner's set lists its own codes only, in the
// order asked for, and the owner filter selects by owner type and unique
// id, so a point of a free code's unique id does not take its codes.
TEST_F(DbCodeInstanceTest, CodesAreReadBackThroughTheirOwners)
{
    // The unique ids are what the two halves of the test share: the record pointers of the first
    // transaction are not used after the reopen.
    unsigned long firstId = 0;
    unsigned long secondId = 0;
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbFreeCodeC* first = DbFreeCodeC::CreateFreeCode(m_database.get());
        first->SetTimeStamp(77.5);
        DbFreeCodeC* second = DbFreeCodeC::CreateFreeCode(m_database.get());
        // Created in this order, so their unique ids ascend C, A, B.
        DbCodeDescriptorC* c = storeCode(u"C");
        DbCodeDescriptorC* a = storeCode(u"A");
        DbCodeDescriptorC* b = storeCode(u"B");
        // The instances are made in the order B, C, A, unlike the descriptors, so sorting by
        // creation and by descriptor gives different lists. C gets the edit time 1.0 and the
        // others 2.0, which leaves a tie between B and A for the creation order to settle.
        for (DbCodeDescriptorC* code : {b, c, a}) {
            DbCodeInstanceC* instance = code->CreateCodeInstance(false);
            instance->SetOwner(DbFreeCodeRefC(first));
            instance->SetLastEditTime(code == c ? 1.0 : 2.0);
        }
        // The second owner takes code A, which the first has too. The sets must therefore be told
        // apart by owner, as the descriptor alone would not do it.
        DbCodeInstanceC* onSecond = a->CreateCodeInstance(false);
        onSecond->SetOwner(DbFreeCodeRefC(second));
        // The first mask is set and the second then cleared: 0x05 sets two bits, 0x04 takes one
        // back, and 0x01 is read after the reopen.
        onSecond->ModifyCodeInstStatus(0x05, 0x04);
        onSecond->SetLastEditTime(12.25);
        // The unique ids are read after the checkpoint and before the commit, while the new
        // records are still at hand in their transaction.
        transaction.Checkpoint();
        firstId = first->GetUniqueId();
        secondId = second->GetUniqueId();
        transaction.Commit();
    }
    // After the reopen the checks read what was stored, not objects left over from the first
    // transaction.
    reopen();
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    DbFreeCodeExtentC freeCodes(m_database.get(), false);
    const DbFreeCodeRefC second = freeCodes.CreateRefForUniqueId(secondId);
    const ODM::DbCodeInstanceSetC* secondSet = second->GetCodeInstanceSet();
    EXPECT_EQ(secondSet->Cardinality(), 1u);
    // The set refers back to the very object it was asked from, so the pointers themselves are
    // compared and not the unique ids.
    EXPECT_EQ(secondSet->GetParent(), second.Ptr());
    DbCodeInstanceIteratorC onSecond;
    secondSet->SetupIterator(nullptr, onSecond);
    // GetElement gives the element the iterator stands on without stepping past it. The
    // cardinality of 1 checked above means there is one to read.
    const DbCodeInstanceRefC instance = onSecond.GetElement();
    EXPECT_EQ(instance->GetOwnerType(), DbCodeInstanceC::COT_FreeCode);
    EXPECT_EQ(instance->GetCodeInstStatus(), 0x01);
    EXPECT_EQ(instance->GetLastEditTime(), 12.25);
    // The owner comes back as a reference of any type. It may be turned into a free code reference
    // here because the owner type checked above is COT_FreeCode.
    EXPECT_EQ(DbFreeCodeRefC(instance->GetOwner())->GetUniqueId(), secondId);

    const DbFreeCodeRefC first = freeCodes.CreateRefForUniqueId(firstId);
    EXPECT_EQ(first->GetTimeStamp(), 77.5);
    const ODM::DbCodeInstanceSetC* firstSet = first->GetCodeInstanceSet();
    EXPECT_EQ(firstSet->Cardinality(), 3u);
    EXPECT_FALSE(firstSet->IsEmpty());
    struct OrderCaseT {
        const char* what;
        ODM::SortorderEnumT order;
        std::int32_t key;
        std::vector<std::u16string> codes;
    };
    // Sorting by descriptor follows the unique ids of the descriptors, C, A, B, and not the code
    // texts, which would give A, B, C. By last edit C comes first with 1.0, then B before A, as
    // both have 2.0 and B was made earlier. Key 4 falls back to the order of creation.
    const OrderCaseT orders[] = {
        {"by creation", ODM::SO_Ascending, DbCodeInstanceC::SC_UniqueId, {u"B", u"C", u"A"}},
        {"by descriptor", ODM::SO_Ascending, DbCodeInstanceC::SC_Descriptor, {u"C", u"A", u"B"}},
        {"by descriptor, backwards", ODM::SO_Descending, DbCodeInstanceC::SC_Descriptor, {u"B", u"A", u"C"}},
        {"by last edit, then creation", ODM::SO_Ascending, DbCodeInstanceC::SC_LastEditTime, {u"C", u"B", u"A"}},
        {"a key the kind has not", ODM::SO_Ascending, 4, {u"B", u"C", u"A"}},
    };
    for (const OrderCaseT& c : orders) {
        SCOPED_TRACE(c.what);
        DbCodeInstanceSortCriterionC sort(c.order, c.key);
        DbCodeInstanceIteratorC iterator;
        firstSet->SetupIterator(&sort, iterator);
        EXPECT_EQ(codeIdsOf(iterator), c.codes);
    }

    DbCodeInstanceExtentC instances(m_database.get(), false);
    DbCodeInstanceSortCriterionC byOwner(ODM::SO_Ascending, DbCodeInstanceC::SC_Owner);
    DbCodeInstanceIteratorC all;
    instances.SetupIterator(&byOwner, all);
    EXPECT_EQ(codeIdsOf(all).back(), u"A") << "the second owner's code last";
    struct FilterCaseT {
        const char* what;
        unsigned long owner;
        OwnerT type;
        std::size_t count;
    };
    // Several rows use the first owner's unique id with another type. Unique ids are counted per
    // kind, so the number alone does not name an owner and these rows must find nothing.
    const FilterCaseT filters[] = {
        {"the first free code", firstId, DbCodeInstanceC::COT_FreeCode, 3},
        {"the second free code", secondId, DbCodeInstanceC::COT_FreeCode, 1},
        {"a point of the first's unique id", firstId, DbCodeInstanceC::COT_AbstractPoint, 0},
        {"a feature of the first's unique id", firstId, DbCodeInstanceC::COT_Feature, 0},
        {"no owner", firstId, DbCodeInstanceC::COT_None, 0},
    };
    for (const FilterCaseT& c : filters) {
        SCOPED_TRACE(c.what);
        // The reference is taken from the free code extent in each row, whatever the type says.
        // The filter goes by the type it is given together with the unique id, not by the extent
        // the reference came from.
        DbCodeInstParentFilterC owner(freeCodes.CreateRefForUniqueId(c.owner), c.type);
        DbCodeInstanceFilterListC list;
        list.AppendFilter(&owner);
        EXPECT_EQ(instances.Count(&list, nullptr, nullptr), c.count);
        DbCodeInstanceIteratorC selected;
        // The filter is also passed by itself, without a list around it, and must select as many
        // instances as the list counted.
        instances.Select(&owner, nullptr, selected, nullptr);
        EXPECT_EQ(codeIdsOf(selected).size(), c.count);
        // The list already holds this filter from the count above, so a second one of the same
        // kind is refused. The check comes last in the loop so that the count is taken with one
        // filter in the list.
        EXPECT_EQ(dbErrorOf([&] { list.AppendFilter(&owner); }), 20023u) << "one owner filter per list";
    }
    transaction.Commit();
}

// Codes set on a feature through its reference are stored with owner type
// 3: after a reopen the feature's set lists them, the owner filter set from
// the feature's reference selects them and not the code of a free code of
// the same unique id, and the feature is found by its code.
TEST_F(DbCodeInstanceTest, CodesOnAFeatureAreFoundThroughTheFeature)
{
    unsigned long featureId = 0;
    unsigned long oakId = 0;
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        DbFeatureC* feature = DbFeatureC::CreateFeature(m_database.get());
        feature->SetFeatureId(u"F1");
        // The second feature gets no code. Without it the count of 1 at the end would not show
        // that the filter leaves features out.
        DbFeatureC* uncoded = DbFeatureC::CreateFeature(m_database.get());
        uncoded->SetFeatureId(u"F2");
        // The free code is the first of its kind, as the feature is of its own, so both have the
        // same unique id. The ASH set on it below would turn up among the feature's codes if the
        // owner type were ignored.
        DbFreeCodeC* freeCode = DbFreeCodeC::CreateFreeCode(m_database.get());
        DbCodeDescriptorC* oak = storeCode(u"OAK");
        DbCodeDescriptorC* ash = storeCode(u"ASH");
        // ASH is put on the feature before OAK, while the OAK descriptor was made first. Sorted by
        // descriptor the result is OAK, ASH, the reverse of the order in which the instances were
        // made.
        for (DbCodeDescriptorC* code : {ash, oak}) {
            code->CreateCodeInstance(false)->SetOwner(DbFeatureRefC(feature));
        }
        ash->CreateCodeInstance(false)->SetOwner(DbFreeCodeRefC(freeCode));
        transaction.Checkpoint();
        featureId = feature->GetUniqueId();
        oakId = oak->GetUniqueId();
        // The rest of the test has a meaning only if the two ids are equal, so it stops here if
        // they are not.
        ASSERT_EQ(freeCode->GetUniqueId(), featureId) << "the first of each kind";
        transaction.Commit();
    }
    reopen();
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    DbFeatureExtentC features(m_database.get(), false);
    const DbFeatureRefC feature = features.CreateRefForUniqueId(featureId);
    const ODM::DbCodeInstanceSetC* set = feature->GetCodeInstanceSet();
    EXPECT_EQ(set->GetParent(), feature.Ptr());
    DbCodeInstanceSortCriterionC byDescriptor(ODM::SO_Ascending, DbCodeInstanceC::SC_Descriptor);
    DbCodeInstanceIteratorC onFeature;
    set->SetupIterator(&byDescriptor, onFeature);
    // The first element is looked at before the walk. Since GetElement does not step on, the list
    // read from the same iterator below still begins with OAK.
    const DbCodeInstanceRefC first = onFeature.GetElement();
    EXPECT_EQ(first->GetOwnerType(), DbCodeInstanceC::COT_Feature);
    EXPECT_EQ(DbFeatureRefC(first->GetOwner())->GetUniqueId(), featureId);
    EXPECT_EQ(codeIdsOf(onFeature), (std::vector<std::u16string>{u"OAK", u"ASH"}));

    // The filter starts with no owner at all, so that both its type and its reference must come
    // from SetParent.
    DbCodeInstParentFilterC owner(DbRefAnyC(), DbCodeInstanceC::COT_None);
    // With a typed reference no owner type need be passed: the class of the reference decides it,
    // and both values change together.
    owner.SetParent(feature);
    EXPECT_EQ(owner.GetParentType(), DbCodeInstanceC::COT_Feature);
    EXPECT_EQ(owner.GetParentReference().GetImpl()->get_object_id().get_unique_id(), featureId);
    DbCodeInstanceExtentC instances(m_database.get(), false);
    DbCodeInstanceIteratorC selected;
    instances.Select(&owner, &byDescriptor, selected, nullptr);
    EXPECT_EQ(codeIdsOf(selected), (std::vector<std::u16string>{u"OAK", u"ASH"}));

    const ODM::DbCodeDescriptorExtentC codes(m_database.get(), false);
    // This filter goes from a code to the features that carry it. It takes a reference to the
    // descriptor, not to a code instance.
    ODM::DbFeatureCodeDescriptorFilterC coded(codes.CreateRefForUniqueId(oakId));
    ODM::DbFeatureIteratorC found;
    features.Select(&coded, nullptr, found, nullptr);
    // An iterator that found nothing has no element to give, so the test stops here before
    // GetElement is called.
    ASSERT_TRUE(found.Not_done());
    EXPECT_EQ(found.GetElement()->GetUniqueId(), featureId);
    EXPECT_EQ(features.Count(&coded, nullptr, nullptr), 1u) << "not the feature without codes";
    transaction.Commit();
}

// An owner type names the owner's class: 0 to 3 are taken, any other is
// refused, so that no code instance is stored that could never be found by
// its owner again.
TEST_F(DbCodeInstanceTest, AnOwnerTypeOutsideZeroToThreeIsRefused)
{
    // The point is on the stack and not stored. Checking the owner type needs no job and no
    // transaction.
    DbAbstractPointC point(u"P1");
    const DbRefAnyC owner(&point);
    const int types[] = {-1, 0, 1, 2, 3, 4, 7};
    for (int type : types) {
        SCOPED_TRACE(type);
        // The cases take both edges of the range: -1 and 4 lie just outside, 0 and 3 just inside,
        // and 7 is farther off.
        const bool named = type >= 0 && type <= 3;
        DbCodeInstanceC instance;
        // Each round starts from a known owner type, so that a refused call can be seen to leave
        // it as it was.
        instance.SetOwner(DbFreeCodeRefC(), DbCodeInstanceC::COT_FreeCode);
        // dbErrorOf gives 0 when the call raised no error. A refused type gives 20006.
        EXPECT_EQ(dbErrorOf([&] { instance.SetOwner(owner, static_cast<OwnerT>(type)); }), named ? 0u : 20006u);
        EXPECT_EQ(instance.GetOwnerType(), named ? type : DbCodeInstanceC::COT_FreeCode) << "nothing changed";
        EXPECT_EQ(dbErrorOf([&] { DbCodeInstParentFilterC(owner, static_cast<OwnerT>(type)); }),
                  named ? 0u : 20006u);
        // The filter is tested in both ways a type can enter it, by its constructor above and by
        // SetParent here. It starts as COT_Feature, which must still stand after a refusal.
        DbCodeInstParentFilterC filter(owner, DbCodeInstanceC::COT_Feature);
        // The reference is null here on purpose: the type is checked whether or not there is an
        // owner to go with it.
        EXPECT_EQ(dbErrorOf([&] { filter.SetParent(DbRefAnyC(), static_cast<OwnerT>(type)); }), named ? 0u : 20006u);
        EXPECT_EQ(filter.GetParentType(), named ? type : DbCodeInstanceC::COT_Feature);
    }
    DbCodeInstanceC instance;
    // Even a null reference sets the owner type when it is typed, because the choice is made from
    // the reference's class and not from the object behind it.
    instance.SetOwner(ODM::DbFeatureRefC());
    EXPECT_EQ(instance.GetOwnerType(), DbCodeInstanceC::COT_Feature);
    instance.SetOwner(DbAbstractPointRefC(&point));
    EXPECT_EQ(instance.GetOwnerType(), DbCodeInstanceC::COT_AbstractPoint);
    EXPECT_FALSE(instance.GetOwner().IsNull());
    DbCodeInstParentFilterC filter(DbRefAnyC(), DbCodeInstanceC::COT_None);
    // The filter follows the same rule as the instance: a null free code reference gives
    // COT_FreeCode, and the point given next replaces both type and reference.
    filter.SetParent(DbFreeCodeRefC());
    EXPECT_EQ(filter.GetParentType(), DbCodeInstanceC::COT_FreeCode);
    filter.SetParent(DbAbstractPointRefC(&point));
    EXPECT_EQ(filter.GetParentType(), DbCodeInstanceC::COT_AbstractPoint);
    EXPECT_FALSE(filter.GetParentReference().IsNull());
    // The caller owns what Clone returns, hence the unique_ptr.
    const std::unique_ptr<DbCodeInstParentFilterC> copy(filter.Clone());
    EXPECT_EQ(copy->GetParentType(), DbCodeInstanceC::COT_AbstractPoint);
}

// An owner that is not stored still hands out a set, never null for these two, but it is empty and
// its iterator is done at once. Callers can therefore walk the set without asking first whether
// the owner is stored.
TEST_F(DbCodeInstanceTest, ATransientOwnerHasNoCodeInstances)
{
    DbAbstractPointC point(u"P1");
    DbFreeCodeC freeCode;
    for (const ODM::DbCodeInstanceSetC* set : {point.GetCodeInstanceSet(), freeCode.GetCodeInstanceSet()}) {
        EXPECT_EQ(set->Cardinality(), 0u);
        EXPECT_TRUE(set->IsEmpty());
        DbCodeInstanceIteratorC iterator;
        set->SetupIterator(nullptr, iterator);
        EXPECT_FALSE(iterator.Not_done());
    }
    // These are the values of a free code made without arguments: time 0.0 and a null creator
    // application.
    EXPECT_EQ(freeCode.GetTimeStamp(), 0.0);
    EXPECT_TRUE(freeCode.GetCreatorApplication().IsNull());
    // The same holds one level down: a transient code instance has a set of attribute values, and
    // it is empty.
    DbCodeInstanceC instance;
    EXPECT_EQ(instance.GetCodeAttributeInstanceSet()->Cardinality(), 0u);
    EXPECT_TRUE(instance.GetCodeAttributeInstanceSet()->IsEmpty());
}

// A copy made in another job keeps the values and drops the references
// into the first job; its attribute values are not copied.
TEST_F(DbCodeInstanceTest, ACopyIntoAnotherJobDropsReferencesIntoTheFirst)
{
    // The second job is open beside the first, and the one transaction below covers the work on
    // both.
    const std::unique_ptr<ODM::DbDatabaseC> other = openOtherJob("Other");
    ODM::DbTransactionC transaction;
    transaction.Begin(true, false);
    DbCodeDescriptorC* code = storeCode(u"OAK");
    DbCodeInstanceC* source = code->CreateCodeInstance(false);
    // The owner is made in the first job, so both references of the source, descriptor and owner,
    // point into that job and neither can be carried over.
    source->SetOwner(DbFreeCodeRefC(DbFreeCodeC::CreateFreeCode(m_database.get())));
    source->ModifyCodeInstStatus(0x30, 0);
    source->SetLastEditTime(3.5);
    // The first argument names the job that takes the copy, the second the instance whose values
    // are used. Status 0x30 and edit time 3.5 are plain values and come along, while the
    // references become null. The owner type stays COT_FreeCode although the owner is gone.
    DbCodeInstanceC* copy = DbCodeInstanceC::CreateCodeInstance(other.get(), source);
    EXPECT_TRUE(copy->GetDescriptor().IsNull());
    EXPECT_TRUE(copy->GetOwner().IsNull());
    EXPECT_EQ(copy->GetOwnerType(), DbCodeInstanceC::COT_FreeCode);
    EXPECT_EQ(copy->GetCodeInstStatus(), 0x30);
    EXPECT_EQ(copy->GetLastEditTime(), 3.5);
    // Source and copy must not share a set. The copy's set names the copy as its parent.
    EXPECT_NE(copy->GetCodeAttributeInstanceSet(), source->GetCodeAttributeInstanceSet());
    EXPECT_EQ(copy->GetCodeAttributeInstanceSet()->GetParent(), copy);
    // Copying within one job is the counterpart: the descriptor reference stays valid there and is
    // kept.
    DbCodeInstanceC* same = DbCodeInstanceC::CreateCodeInstance(m_database.get(), source);
    EXPECT_EQ(same->GetDescriptor()->GetUniqueId(), code->GetUniqueId()) << "a reference into its own job is kept";
    // What the copy drops can't be put back by hand either: a descriptor of the first job is
    // refused with 20015, and the reference stays null.
    EXPECT_EQ(dbErrorOf([&] { copy->SetDescriptor(DbCodeDescriptorRefC(code)); }), 20015u);
    EXPECT_TRUE(copy->GetDescriptor().IsNull());
    // All checks were made on records of this transaction, so it is given up and neither job keeps
    // them.
    transaction.Abort();
}

// Free codes of two applications and none, ordered by application and then
// time stamp, and selected by application through the filter the job makes.
TEST_F(DbCodeInstanceTest, FreeCodesAreOrderedAndSelectedByTheirApplication)
{
    struct FreeT {
        int application;  // -1: none
        double time;
    };
    // The times are all different, so a time is enough to name a free code in the lists below. The
    // order of making, the order of times and the order by application differ from each other.
    const FreeT made[] = {{1, 30.0}, {0, 20.0}, {-1, 5.0}, {1, 10.0}, {0, 40.0}};
    std::vector<unsigned long> ids;
    std::vector<unsigned long> applicationIds;
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        std::vector<DbApplicationC*> applications;
        // Both applications are made from this one transient object, so they do not differ by
        // name, and sorting and selecting must go by the record they refer to.
        DbApplicationC named(u"survey", DbApplicationC::ApplDomainKindT{1}, 10001);
        for (int i = 0; i < 2; ++i) {
            applications.push_back(DbApplicationC::CreateApplication(m_database.get(), &named));
        }
        std::vector<DbFreeCodeC*> freeCodes;
        for (const FreeT& f : made) {
            freeCodes.push_back(DbFreeCodeC::CreateFreeCode(m_database.get()));
            freeCodes.back()->SetTimeStamp(f.time);
            // Where the index is -1 no application is set, and the free code keeps the null
            // reference it was made with.
            if (f.application >= 0) {
                freeCodes.back()->SetCreatorApplication(DbApplicationRefC(applications[f.application]));
            }
        }
        // The unique ids are collected after the checkpoint, because the second transaction finds
        // the records by them.
        transaction.Checkpoint();
        for (DbFreeCodeC* f : freeCodes) {
            ids.push_back(f->GetUniqueId());
        }
        for (DbApplicationC* a : applications) {
            applicationIds.push_back(a->GetUniqueId());
        }
        transaction.Commit();
    }
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    DbFreeCodeExtentC extent(m_database.get(), false);
    // Drains the iterator into the list of time stamps, which stand for the free codes themselves.
    const auto walk = [](DbFreeCodeIteratorC& iterator) {
        std::vector<double> times;
        DbFreeCodeRefC element;
        while (iterator.Next(element)) {
            times.push_back(element->GetTimeStamp());
        }
        return times;
    };
    struct OrderCaseT {
        std::int32_t key;
        std::vector<double> times;
    };
    // By application the null reference comes first (5.0), then the first application with 20.0
    // and 40.0, then the second with 10.0 and 30.0, each group by time. Key 3 is none of the
    // kind's keys and gives the order of unique ids.
    const OrderCaseT orders[] = {
        {DbFreeCodeC::SC_UniqueId, {30.0, 20.0, 5.0, 10.0, 40.0}},
        {DbFreeCodeC::SC_TimeStamp, {5.0, 10.0, 20.0, 30.0, 40.0}},
        {DbFreeCodeC::SC_CreatorApplication, {5.0, 20.0, 40.0, 10.0, 30.0}},
        {3, {30.0, 20.0, 5.0, 10.0, 40.0}},
    };
    for (const OrderCaseT& c : orders) {
        SCOPED_TRACE(c.key);
        DbFreeCodeSortCriterionC sort(ODM::SO_Ascending, c.key);
        DbFreeCodeIteratorC iterator;
        extent.SetupIterator(&sort, iterator);
        EXPECT_EQ(walk(iterator), c.times);
    }

    // The job's application filter, held by an owning list that hands out
    // its clone's handle.
    ODM::DbApplicationExtentC applications(m_database.get(), false);
    // The handle is put around a filter of the object layer, which is built from the reference
    // behind the application's handle. Index 1 is the second application, owner of the times 30.0
    // and 10.0.
    ODM::DbFreeCodeApplicationFilterC ofSecond(
        new ODM::FreeCodeApplicationFilterC(*applications.CreateRefForUniqueId(applicationIds[1]).GetImpl()));
    ODM::DbFreeCodeFilterListC list(true);
    list.AppendFilter(&ofSecond);
    // The list returns the base type. The cast shows that the clone it holds is still of the
    // filter's own class.
    auto* held = dynamic_cast<ODM::DbFreeCodeApplicationFilterC*>(list.GetFirstFilter());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->GetFilterType(), ODM::FT_FreeCodeApplication);
    const std::unique_ptr<ODM::DbFreeCodeApplicationFilterC> cloned(held->Clone());
    DbFreeCodeSortCriterionC byTime(ODM::SO_Ascending, DbFreeCodeC::SC_TimeStamp);
    // The list type is written out because the two pointers have different classes, from which the
    // loop could not deduce one. Each is passed to Select as a plain free code filter and must
    // select the same.
    for (ODM::DbFreeCodeFilterC* filter : std::initializer_list<ODM::DbFreeCodeFilterC*>{&list, cloned.get()}) {
        DbFreeCodeIteratorC iterator;
        extent.Select(filter, &byTime, iterator, nullptr);
        EXPECT_EQ(walk(iterator), (std::vector<double>{10.0, 30.0})) << "not the free code of no application";
    }

    // A clone of a stored free code is transient, with a set of its own.
    const DbFreeCodeRefC stored = extent.CreateRefForUniqueId(ids[0]);
    // The clone belongs to the caller. Its unique id of 0 marks it as not stored, while the time
    // 30.0 and the application are those of the first free code made.
    const std::unique_ptr<DbFreeCodeC> clone(stored->Clone());
    EXPECT_EQ(clone->GetUniqueId(), 0ul);
    EXPECT_EQ(clone->GetTimeStamp(), 30.0);
    EXPECT_EQ(clone->GetCreatorApplication()->GetUniqueId(), applicationIds[1]);
    EXPECT_TRUE(clone->GetCodeInstanceSet()->IsEmpty());
    EXPECT_EQ(clone->GetCodeInstanceSet()->GetParent(), clone.get());
    transaction.Commit();
}

}  // namespace
