/*
 * Checks the typed collections of the object layer against an in-memory job whose records carry
 * one number each. A record's number doubles as the unique id of its owner, so a list of numbers
 * given to storeRecords() describes a whole family tree. The child set turns its owner into a
 * filter, the storage applies it, and a typed iterator hands out the matches, while the storage's
 * call log and last sort key show what was asked of it. The tests without a fixture drive
 * iterators, their implementations and sort criteria alone, with no job open. The error numbers
 * tell which layer refused a call.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "ODB/Odb_Ool/ODM_IteratorImplForEmptySet.h"
#include "ODB/Odb_Ool/ODM_JobImportMemento.h"
#include "ODB/Odb_Ool/ODM_OwnedObjectSet.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace OdmTest {

namespace {

// Passes the records whose number is the owner's unique id: the children
// of the owner in the in-memory job.
class NumberIsOwnerFilterC : public ODM::FilterC<MemoryRecordC> {
public:
    explicit NumberIsOwnerFilterC(const ODM::d_Ref_AnyC& owner) : FilterC(ODM::FT_ApplType, false), m_owner(owner) {}
    NumberIsOwnerFilterC(const NumberIsOwnerFilterC& other) = default;
    using FilterC::meets_condition;
    // A record numbered 1 passes for the owner with unique id 1, whatever the record's own id is.
    // The owner's id is read at each call through the reference held here.
    bool meets_condition(const MemoryRecordC* record) const override
    {
        return static_cast<uint32_t>(record->getValue()) == m_owner.get_object_id().get_unique_id();
    }
    ODM::AnyFilterC* clone() const override { return new NumberIsOwnerFilterC(*this); }

private:
    ODM::d_Ref_AnyC m_owner;
};

// Supplies what the base leaves open for a concrete set: which records count as children, and by
// which key they are counted. The tests call setOwner() before they ask such a set anything.
class ChildRecordSetC : public ODM::OwnedObjectSetT<MemoryRecordC> {
public:
    // Differs from -1, which the storage sees when no criterion is given, and from the fallback
    // key 0, so a count made with either would be noticed.
    static constexpr int32_t c_countKey = 1;

    ChildRecordSetC() : OwnedObjectSetT(nullptr) {}
    API::BaseC* GetApiBase() const override { return API::ImplObjectC::GetApiBase(); }

protected:
    std::unique_ptr<ODM::FilterC<MemoryRecordC>> makeParentFilter() const override
    {
        // Built from the owner of the moment, so a set given another owner by setOwner() filters
        // for the new one. The caller owns the filter.
        return std::make_unique<NumberIsOwnerFilterC>(ODM::d_Ref_AnyC(getOwner()));
    }
    int32_t countKey() const override { return c_countKey; }
};

using RecordIteratorC = ODM::d_IteratorC<ODM::d_RefC<MemoryRecordC>>;

class OwnedObjectSetTest : public ObjectLayerFixture {
protected:
    // The unique ids an iterator walks, by next().
    static std::vector<uint32_t> walk(RecordIteratorC& iterator)
    {
        // Drains the iterator: afterwards it stands at its end, and a test that wants the elements
        // again has to set it up anew.
        std::vector<uint32_t> uniqueIds;
        ODM::d_RefC<MemoryRecordC> element;
        while (iterator.next(element)) {
            uniqueIds.push_back(element.get_object_id().get_unique_id());
        }
        return uniqueIds;
    }
    std::size_t storageCalls(const char* name) const
    {
        // The cast is there because storage() is not const while this helper is; the call list is
        // only read.
        const std::vector<std::string>& calls = const_cast<OwnedObjectSetTest*>(this)->storage().calls();
        // Compares the text of the names, since the list holds std::string. Only an exact match
        // counts.
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), name));
    }
};

} // namespace

// Both stored records carry number 0, so a filter run with an owner id of 0 would match the two of
// them. The expected zeros therefore show that the set answers by itself.
TEST_F(OwnedObjectSetTest, AnOwnerOutsideAnyJobHasNoChildrenAndAsksNoStorage)
{
    storeRecords({0, 0});
    MemoryRecordC transient(0);
    ChildRecordSetC set;
    set.setOwner(&transient);
    ODM::d_TransactionC transaction;
    transaction.begin();
    EXPECT_EQ(set.cardinality(), 0u);
    EXPECT_TRUE(set.isEmpty());
    RecordIteratorC iterator;
    set.setupIterator(nullptr, iterator);
    EXPECT_FALSE(iterator.not_done());
    // Both counts are unsigned, so their sum is zero only if neither call was made.
    EXPECT_EQ(storageCalls("select") + storageCalls("count"), 0u);

    // A new object in the job has no unique id yet: no children either.
    MemoryRecordC* fresh = MemoryRecordC::create(m_database.get(), 0);
    set.setOwner(fresh);
    EXPECT_TRUE(set.isEmpty());
    EXPECT_EQ(storageCalls("select") + storageCalls("count"), 0u);
    transaction.abort();
}

// Record n is ids[n - 1], and the numbers 0, 0, 1, 2, 1, 1 give record 1 three children, record 2
// one, and record 3 none, as no record carries number 3.
TEST_F(OwnedObjectSetTest, ASetListsAndCountsOnlyItsOwnersChildren)
{
    // Records 1 and 2 own: 3, 5 and 6 belong to 1, 4 to 2.
    const std::vector<ODM::ObjectIdC> ids = storeRecords({0, 0, 1, 2, 1, 1});
    ODM::d_TransactionC transaction;
    transaction.begin();
    ChildRecordSetC ofFirst;
    ofFirst.setOwner(ODM::d_Ref_AnyC(ids[0]).load_object());
    ChildRecordSetC ofSecond;
    ofSecond.setOwner(ODM::d_Ref_AnyC(ids[1]).load_object());
    ChildRecordSetC ofChild;
    ofChild.setOwner(ODM::d_Ref_AnyC(ids[2]).load_object());

    EXPECT_EQ(ofFirst.cardinality(), 3u);
    // Looked at straight after cardinality(), before the calls below can reach the storage with
    // another key.
    EXPECT_EQ(storage().lastSortKey(), ChildRecordSetC::c_countKey) << "counted by the set's key";
    EXPECT_FALSE(ofFirst.isEmpty());
    RecordIteratorC iterator;
    const ODM::SortCriterionC<MemoryRecordC> byUniqueId(ODM::SO_Descending, 1);
    // Descending by unique id turns the children 3, 5, 6 into 6, 5, 3.
    ofFirst.setupIterator(&byUniqueId, iterator);
    EXPECT_EQ(walk(iterator), (std::vector<uint32_t>{ids[5].get_unique_id(), ids[4].get_unique_id(),
                                                     ids[2].get_unique_id()}));

    // Exactly one child: both answers agree.
    EXPECT_EQ(ofSecond.cardinality(), 1u);
    EXPECT_FALSE(ofSecond.isEmpty());
    EXPECT_EQ(ofChild.cardinality(), 0u);
    EXPECT_TRUE(ofChild.isEmpty());
    transaction.commit();
}

// Record 2 carries number 1 and so is a child of the owner while the job is open; the zero comes
// from closing it. The owner object outlives the close, so the set still points to a live object,
// and no transaction is open when it is asked.
TEST_F(OwnedObjectSetTest, AnOwnerWhoseJobIsClosedHasNoChildren)
{
    const std::vector<ODM::ObjectIdC> ids = storeRecords({0, 1});
    const MemoryRecordC owner(ids[0], 0);
    ChildRecordSetC set;
    set.setOwner(const_cast<MemoryRecordC*>(&owner));
    m_database->close();
    EXPECT_EQ(set.getDatabase(), nullptr);
    EXPECT_EQ(set.cardinality(), 0u);
    EXPECT_TRUE(set.isEmpty());
}

TEST_F(OwnedObjectSetTest, AnExtentSelectsAndCountsThroughItsStorage)
{
    const std::vector<ODM::ObjectIdC> ids = storeRecords({7, 3, 7});
    ODM::d_TransactionC transaction;
    transaction.begin();
    const ODM::d_ExtentC<MemoryRecordC> extent(m_database.get(), false);
    EXPECT_EQ(extent.count(nullptr, nullptr, nullptr), 3u);
    EXPECT_EQ(storage().lastSortKey(), -1) << "no sort criterion reaches the storage as none";
    RecordIteratorC iterator;
    extent.select(nullptr, nullptr, iterator, nullptr);
    // The numbers are 7, 3, 7: record 2 comes first with its 3, then records 1 and 3, equal in
    // number, in the order of their ids.
    EXPECT_EQ(walk(iterator), (std::vector<uint32_t>{ids[1].get_unique_id(), ids[0].get_unique_id(),
                                                     ids[2].get_unique_id()}))
        << "by number, the storage's own order";

    // The walk above used the iterator up, so the selection is made again before it is copied.
    extent.select(nullptr, nullptr, iterator, nullptr);
    RecordIteratorC copy(iterator);
    iterator.advance();
    EXPECT_EQ(copy.get_element().get_object_id(), ids[1]) << "a copy moves on its own";
    // After one step the original stands on record 1, whose number is 7, while the copy is still
    // on record 2 with its 3.
    EXPECT_EQ(iterator.get_element()->getValue(), 7);
    transaction.commit();
}

// Error 20003 stands for copying from an iterator without an implementation, 20009 for reading
// from one, and 20010 for reading or moving past the end.
TEST(TypedIterator, ChecksItsImplementationAndItsEnd)
{
    RecordIteratorC invalid;
    std::string text;
    EXPECT_EQ(dbErrorOf([&] { RecordIteratorC copy(invalid); }, &text), 20003u);
    EXPECT_NE(text.find("d_IteratorC<T>::d_IteratorC(const d_IteratorC<T>&)\nCopy source is invalid.\n"),
              std::string::npos);
    RecordIteratorC target;
    EXPECT_EQ(dbErrorOf([&] { target = invalid; }, &text), 20003u);
    // This text has a blank before its line break, unlike the copy constructor's, and the search
    // is exact.
    EXPECT_NE(text.find("d_IteratorC<T>::operator=()\nCopy source is invalid. \n"), std::string::npos);
    EXPECT_EQ(dbErrorOf([&] { (void)invalid.get_element(); }), 20009u);

    // Exhausted: next leaves its argument alone, get_element refuses.
    RecordIteratorC empty;
    empty.set_impl(new ODM::IteratorImplForEmptySetC());
    // The id 9 is only a mark: it shows below whether a next() that finds nothing wrote to its
    // argument.
    ODM::d_RefC<MemoryRecordC> kept(ODM::d_Ref_AnyC(ODM::ObjectIdC(ODM::DatabaseRefC(), ODM::DCI_Application, 9)));
    EXPECT_FALSE(empty.next(kept));
    EXPECT_EQ(kept.get_object_id().get_unique_id(), 9u);
    EXPECT_EQ(dbErrorOf([&] { (void)empty.get_element(); }, &text), 20010u);
    EXPECT_NE(text.find("There's no element at current iterator position"), std::string::npos);
    // The implementation's own advance() would raise 30001, so 20010 proves that the end is
    // checked before the call is passed on.
    EXPECT_EQ(dbErrorOf([&] { empty.advance(); }), 20010u) << "the iterator's own check comes first";
    empty.reset(false);
    EXPECT_FALSE(empty.not_done());
}

// Stands on one element, the id it was given, whatever its class.
class OneIdImplC : public ODM::IteratorImplI {
public:
    explicit OneIdImplC(const ODM::ObjectIdC& id) : m_id(id) {}
    // Copies m_done too, so a clone stands where its source stood.
    IteratorImplI* clone() const override { return new OneIdImplC(*this); }
    // There is no separate end position: a reset in either direction returns to the element.
    void reset(bool /*toEnd*/) override { m_done = false; }
    bool not_done() const override { return !m_done; }
    void advance() override { m_done = true; }
    // With a single element, a step back leaves it just as a step forward does.
    void stepBack() override { m_done = true; }
    void get_element(ODM::d_Ref_AnyC& out) override { out = ODM::d_Ref_AnyC(m_id); }

private:
    ODM::ObjectIdC m_id;
    bool m_done = false;
};

TEST(TypedIterator, HandsOutAnElementOfItsClassAndRefusesAnyOther)
{
    // Picks a class that differs from the iterator's own, whichever class the record is mapped to.
    const auto other = RecordIteratorC::c_classId == ODM::DCI_Feature ? ODM::DCI_Application : ODM::DCI_Feature;
    const ODM::ObjectIdC own(ODM::DatabaseRefC(), RecordIteratorC::c_classId, 4);
    const ODM::ObjectIdC foreign(ODM::DatabaseRefC(), other, 5);

    RecordIteratorC iterator;
    iterator.set_impl(new OneIdImplC(own));
    EXPECT_EQ(iterator.get_element().get_object_id(), own);
    ODM::d_RefC<MemoryRecordC> out;
    // The element is handed out first and the step taken after it, so this true is followed by
    // not_done() being false.
    EXPECT_TRUE(iterator.next(out));
    EXPECT_EQ(out.get_object_id(), own);
    EXPECT_FALSE(iterator.not_done());

    RecordIteratorC refusing;
    refusing.set_impl(new OneIdImplC(foreign));
    EXPECT_EQ(dbErrorOf([&] { (void)refusing.get_element(); }), 20005u);
    // Here `out` still holds the id from the first iterator, so a write before the class check
    // would show.
    EXPECT_EQ(dbErrorOf([&] { (void)refusing.next(out); }), 20005u);
    EXPECT_EQ(out.get_object_id(), own) << "a refused element leaves the reference as it was";
    EXPECT_TRUE(refusing.not_done()) << "and the iterator where it stood";
}

// Called without a typed iterator around it, whose own end check would answer first.
TEST(EmptySetIterator, RefusesEveryMoveItself)
{
    ODM::IteratorImplForEmptySetC impl;
    EXPECT_FALSE(impl.not_done());
    impl.reset(true);
    EXPECT_FALSE(impl.not_done());
    const std::unique_ptr<ODM::IteratorImplI> clone(impl.clone());
    EXPECT_FALSE(clone->not_done());
    EXPECT_NE(dynamic_cast<ODM::IteratorImplForEmptySetC*>(clone.get()), nullptr);

    struct CaseT {
        const char* message;
        std::function<void()> call;
    };
    ODM::d_Ref_AnyC out;
    const CaseT cases[] = {
        {"IteratorImplForEmptySetC::advance()\n advance() was called on empty set!", [&] { impl.advance(); }},
        {"IteratorImplForEmptySetC::stepBack()\n stepBack() was called on empty set!", [&] { impl.stepBack(); }},
        {"IteratorImplForEmptySetC::get_element()\n get_element() was called on empty set!",
         [&] { impl.get_element(out); }},
    };
    for (const CaseT& c : cases) {
        // A fresh text for each case, so that a message left by the case before cannot satisfy the
        // search.
        std::string text;
        EXPECT_EQ(dbErrorOf(c.call, &text), 30001u);
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
    }
}

// The record class has the keys 0 and 1. The cases -1 and 2 lie just outside on either side; the
// order asked for is kept even when the key is replaced.
TEST(SortCriterion, AKeyOutsideTheClassesKeysSortsByKeyZero)
{
    struct CaseT {
        int32_t key;
        int32_t kept;
    };
    for (const CaseT& c : {CaseT{-1, 0}, CaseT{0, 0}, CaseT{1, 1}, CaseT{2, 0}, CaseT{99, 0}}) {
        const ODM::SortCriterionC<MemoryRecordC> sort(ODM::SO_Descending, c.key);
        EXPECT_EQ(sort.getSortKey(), c.kept) << c.key;
        EXPECT_EQ(sort.getSortOrder(), ODM::SO_Descending);
    }
    const ODM::SortCriterionC<MemoryRecordC> plain;
    EXPECT_EQ(plain.getSortOrder(), ODM::SO_Ascending);
    EXPECT_EQ(plain.getSortKey(), 0);
}

TEST_F(OwnedObjectSetTest, AnImportMementoKeepsTheFirstCopyOfEachSource)
{
    ODM::JobImportMementoC memento;
    const ODM::d_Ref_AnyC source(idOf(3));
    const ODM::d_Ref_AnyC firstCopy(idOf(30));
    const ODM::d_Ref_AnyC secondCopy(idOf(31));
    // Starts out non-null, so the null below shows that an unmapped source clears the result and
    // does not merely leave it alone.
    ODM::d_Ref_AnyC out(idOf(99));
    memento.mapReference(source, out);
    EXPECT_TRUE(out.is_null()) << "never mapped";

    memento.addReferenceMapping(source, firstCopy);
    memento.addReferenceMapping(source, secondCopy);
    // Built anew from the same id: the mapping goes by the identity of the source, not by the
    // address of the reference object.
    memento.mapReference(ODM::d_Ref_AnyC(idOf(3)), out);
    EXPECT_EQ(out.get_object_id(), idOf(30)) << "another reference to the same source, the first copy";
    memento.mapReference(ODM::d_Ref_AnyC(idOf(4)), out);
    EXPECT_TRUE(out.is_null());
}

} // namespace OdmTest
