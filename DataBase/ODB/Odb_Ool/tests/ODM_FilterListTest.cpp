/*
 * Exercises a typed filter list through small filters that count how often they are asked, so a
 * test can tell a refused object from one that was tested and failed. Filters go in through
 * appendFilter() and are read back by the cursor calls or through members(). The flag given to a
 * list's constructor decides whether it keeps clones or the caller's own pointers, and the append,
 * assignment and clone tests check which pointers come back. Refusals are compared by error
 * number, in places by text too. The last test swaps a handle maker registered outside the list
 * and has to put it back.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_MemoryStorage.h"

#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace OdmTest {
class FilteredRecordC;
}

// An explicit specialization must be seen before anything instantiates the template for this
// class, hence the forward declaration above and the class body further down.
template <>
struct ODM::DomainClassOfT<OdmTest::FilteredRecordC> {
    // The handle test at the end registers its maker under this same id.
    static constexpr DomainClassIDEnumT value = DCI_FeatureResult;
};

namespace OdmTest {

// A persistent class to filter: one number.
class FilteredRecordC : public ODM::PersistentObjectT<FilteredRecordC> {
public:
    explicit FilteredRecordC(int32_t value) : m_value(value) {}
    FilteredRecordC(const FilteredRecordC& other) = default;
    // Runs here while m_value still exists; once a base destructor runs, the derived part of the
    // object is gone.
    ~FilteredRecordC() override { record_before_image(); }
    int32_t value() const { return m_value; }
    // The one field is a plain number, so there is no reference to bring up to date and success is
    // the whole answer.
    bool sync_references() override { return true; }

private:
    int32_t m_value;
};

namespace {

using RecordFilterListC = ODM::FilterListC<FilteredRecordC, ODM::FT_FeatureResultList>;

// Passes records whose number is at least its bound; counts its tests.
class AtLeastFilterC : public ODM::FilterC<FilteredRecordC> {
public:
    // The spatial argument feeds isSpatialFilter() alone and has no influence on which records
    // pass.
    AtLeastFilterC(ODM::FilterTypeEnumT type, int32_t bound, bool spatial = false)
        : FilterC(type, false), m_bound(bound), m_spatial(spatial)
    {
    }
    // A clone takes over the bound, the spatial flag and the count reached so far, then counts on
    // its own. Tests that read the counter therefore read it on the filter whose pointer the list
    // holds, not on a clone.
    AtLeastFilterC(const AtLeastFilterC& other) = default;
    using FilterC::meets_condition;
    // Declaring this overload would hide the inherited ones, so the using line above keeps them
    // callable. The record must not be null, as it is read without a check.
    bool meets_condition(const FilteredRecordC* record) const override
    {
        // Counted before the comparison, so a record that fails the bound still shows up as asked.
        ++tests;
        return record->value() >= m_bound;
    }
    bool isSpatialFilter() const override { return m_spatial; }
    ODM::AnyFilterC* clone() const override { return new AtLeastFilterC(*this); }

    // Mutable because the const meets_condition() has to raise it.
    mutable int tests = 0;

private:
    int32_t m_bound;
    bool m_spatial;
};

// Goes through members() instead of first_filter() and next_filter(), so the result does not
// depend on where the cursor stands. The order is that of the member container, which lets callers
// check positions as well as content.
std::vector<ODM::FilterTypeEnumT> typesOf(const RecordFilterListC& list)
{
    std::vector<ODM::FilterTypeEnumT> types;
    for (const ODM::AnyFilterC* member : list.members().getMembers()) {
        types.push_back(member->getFilterType());
    }
    return types;
}

// With a list built with false the filters stay the caller's and must outlive the list, which is
// why tests declare them first. An append that throws ends the loop and leaves the earlier filters
// in the list.
void appendEach(RecordFilterListC& list, std::initializer_list<ODM::FilterC<FilteredRecordC>*> filters)
{
    for (ODM::FilterC<FilteredRecordC>* filter : filters) {
        list.appendFilter(filter);
    }
}

// Three different types, because a list takes one filter of each type.
constexpr auto kRole = ODM::FT_FeatureResRolename;
constexpr auto kStatus = ODM::FT_FeatureResStatus;
constexpr auto kParent = ODM::FT_FeatureResParent;

} // namespace

TEST(FilterList, AllMembersMustHoldAndTheFirstFalseEndsTheTest)
{
    AtLeastFilterC low(kRole, 10);
    AtLeastFilterC high(kStatus, 20);
    RecordFilterListC list(false);
    appendEach(list, {&low, &high});

    const FilteredRecordC five(5);
    const FilteredRecordC fifteen(15);
    const FilteredRecordC twentyFive(25);
    // 5 is below the first bound of 10, so the answer is settled there. 15 passes 10 but fails 20,
    // and 25 passes both.
    EXPECT_FALSE(list.meets_condition(&five));
    EXPECT_EQ(high.tests, 0) << "the second member is not asked once the first says no";
    EXPECT_FALSE(list.meets_condition(&fifteen));
    EXPECT_TRUE(list.meets_condition(&twentyFive));
    // The same record is now tested through the untyped base interface, which has to reach the
    // same answer as the typed call.
    const ODM::d_ObjectC* untyped = &twentyFive;
    EXPECT_TRUE(static_cast<const ODM::AnyFilterC&>(list).meets_condition(untyped));
}

TEST(FilterList, AnEmptyListPassesEveryObjectButNull)
{
    RecordFilterListC list(true);
    const FilteredRecordC record(1);
    EXPECT_TRUE(list.meets_condition(&record));
    std::string text;
    EXPECT_EQ(dbErrorOf([&] { (void)list.members().meets_condition(nullptr); }, &text), 20003u);
    EXPECT_NE(text.find("AnyFilterListC::meets_condition\n"), std::string::npos);
    // The cast selects the overload that takes an untyped object, so this path is checked for null
    // as well as the one through members().
    EXPECT_EQ(dbErrorOf([&] { (void)list.meets_condition(static_cast<const ODM::d_ObjectC*>(nullptr)); }), 20003u);
    EXPECT_EQ(list.first_filter(), nullptr);
    EXPECT_EQ(list.next_filter(), nullptr);
}

TEST(FilterList, AFilterRefusesAnObjectOfAnotherClassBeforeItsTest)
{
    AtLeastFilterC filter(kRole, 0);
    const MemoryRecordC other(1);
    // The call goes through the base reference because the typed overload would not accept a
    // record of another class. The untouched counter below shows that the refusal came before the
    // filter's own test.
    EXPECT_EQ(dbErrorOf([&] { (void)static_cast<const ODM::AnyFilterC&>(filter).meets_condition(&other); }), 20005u);
    EXPECT_EQ(filter.tests, 0);
}

TEST(FilterList, ASecondFilterOfOneTypeIsRefusedAndTheListStaysAsItWas)
{
    AtLeastFilterC first(kRole, 1);
    // Same type as the first but another bound: the type alone decides, so 2 against 1 makes no
    // difference.
    AtLeastFilterC second(kRole, 2);
    RecordFilterListC list(true);
    EXPECT_NE(list.appendFilter(&first), &first) << "an owning list keeps a clone";
    std::string text;
    EXPECT_EQ(dbErrorOf([&] { list.appendFilter(&second); }, &text), 20023u);
    EXPECT_NE(text.find("FilterListC<T,E>::appendFilter\nOnly one filter ptr of each type can be stored in filter list!\n"),
              std::string::npos);
    EXPECT_EQ(typesOf(list), std::vector<ODM::FilterTypeEnumT>{kRole});

    // Null has its own error number, 20014 against 20023 for a repeated type, and the untyped list
    // below answers with the same one.
    EXPECT_EQ(dbErrorOf([&] { list.appendFilter(nullptr); }, &text), 20014u);
    EXPECT_NE(text.find("FilterListC<T,E>::appendFilter\nParameter: FilterC<T>* = NULL was passed.\n"),
              std::string::npos);
    ODM::AnyFilterListC plain(false);
    EXPECT_EQ(dbErrorOf([&] { plain.appendFilter(nullptr); }), 20014u);
}

TEST(FilterList, AnAppendedListOfTheSameClassIsFlattened)
{
    AtLeastFilterC role(kRole, 1);
    AtLeastFilterC status(kStatus, 2);
    AtLeastFilterC parent(kParent, 3);
    RecordFilterListC inner(false);
    appendEach(inner, {&role, &status});
    RecordFilterListC outer(false);
    outer.appendFilter(&parent);

    // The returned pointer is not the newly added filter: parent was there before, so it stays
    // first, and role and status follow in the order they had in the inner list.
    EXPECT_EQ(outer.appendFilter(&inner), &parent) << "the answer is the first member";
    EXPECT_EQ(typesOf(outer), (std::vector<ODM::FilterTypeEnumT>{kParent, kRole, kStatus}));
    for (const ODM::AnyFilterC* member : outer.members().getMembers()) {
        EXPECT_FALSE(member->isFilterList()) << "no list inside a list";
    }

    // The same list again: refused at its first member's type, nothing added.
    EXPECT_EQ(dbErrorOf([&] { outer.appendFilter(&inner); }), 20023u);
    EXPECT_EQ(outer.members().getMembers().size(), 3u);

    // A list whose second member is already held adds not even its first.
    RecordFilterListC fresh(false);
    fresh.appendFilter(&status);
    RecordFilterListC clash(false);
    // Its type is still free in the target, so it could be added by itself. Only the status filter
    // behind it clashes, which shows that the whole list is checked before the first member goes
    // in.
    AtLeastFilterC otherRole(kRole, 9);
    appendEach(clash, {&otherRole, &status});
    EXPECT_EQ(dbErrorOf([&] { fresh.appendFilter(&clash); }), 20023u);
    EXPECT_EQ(typesOf(fresh), std::vector<ODM::FilterTypeEnumT>{kStatus});
}

TEST(FilterList, TheCursorWalksEachMemberOnce)
{
    AtLeastFilterC role(kRole, 1);
    AtLeastFilterC status(kStatus, 2);
    RecordFilterListC list(false);
    appendEach(list, {&role, &status});
    // The first call already yields the second member, so a full walk has to begin with
    // first_filter().
    EXPECT_EQ(list.next_filter(), &status) << "the append left the cursor on the first member";
    // Past the end the cursor stays there: a further call gives null again instead of wrapping
    // round, and first_filter() rewinds it.
    EXPECT_EQ(list.next_filter(), nullptr);
    EXPECT_EQ(list.next_filter(), nullptr);
    EXPECT_EQ(list.first_filter(), &role);
}

TEST(FilterList, AssignmentReleasesUnderTheTargetsOwnFlag)
{
    AtLeastFilterC role(kRole, 1);
    AtLeastFilterC status(kStatus, 2);
    {
        // Non-owning target from an owning source: the filters it held are
        // the caller's and stay alive (a delete would show under ASan).
        RecordFilterListC owning(true);
        owning.appendFilter(&role);
        RecordFilterListC borrowing(false);
        borrowing.appendFilter(&status);
        // Two things happen in order: the old members are let go under the target's old flag, here
        // false, so status is not deleted; then the source's flag is taken over, and with it the
        // duty to clone.
        borrowing = owning;
        EXPECT_TRUE(borrowing.members().ownsMembers());
        EXPECT_NE(borrowing.first_filter(), owning.first_filter()) << "clones of its own";
        EXPECT_EQ(status.tests, 0);
    }
    {
        RecordFilterListC owning(true);
        owning.appendFilter(&role);
        RecordFilterListC borrowing(false);
        borrowing.appendFilter(&status);
        // The reverse case: the target owns a clone of role and must release it while its flag is
        // still true. Taking over the false flag first would leak that clone.
        owning = borrowing;
        EXPECT_FALSE(owning.members().ownsMembers());
        EXPECT_EQ(owning.first_filter(), &status) << "the source's pointers, not owned";
    }
    const FilteredRecordC record(5);
    // Both blocks have ended and their lists are destroyed, so a filter deleted by either one
    // would be touched here. 5 is at least 2, so it passes.
    EXPECT_TRUE(status.meets_condition(&record)) << "still alive";
}

TEST(FilterList, AClonedListOwnsClonesAndTellsASpatialMember)
{
    AtLeastFilterC role(kRole, 1);
    AtLeastFilterC spatial(kStatus, 2, true);
    RecordFilterListC list(false);
    list.appendFilter(&role);
    EXPECT_FALSE(list.isSpatialFilter());
    list.appendFilter(&spatial);
    // One spatial member is enough to make the list spatial; with role alone the answer was false.
    EXPECT_TRUE(list.isSpatialFilter());

    // The caller owns what clone() returns, hence the unique_ptr. The copy owns its members
    // although the source list does not, so it can outlive role and spatial.
    std::unique_ptr<ODM::AnyFilterC> clone(list.clone());
    auto* copy = dynamic_cast<RecordFilterListC*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->members().ownsMembers());
    EXPECT_EQ(typesOf(*copy), typesOf(list));
    EXPECT_NE(copy->first_filter(), &role);
    EXPECT_EQ(copy->getFilterType(), ODM::FT_FeatureResultList);
    EXPECT_TRUE(copy->isFilterList());
}

TEST(FilterList, AListMakesItsHandleThroughTheFactoryOnce)
{
    class ListHandleC : public API::BaseC {
    public:
        explicit ListHandleC(API::ImplObjectC* impl) : API::BaseC(impl) {}
    };
    // The class's own handle family is put aside while the test's stands in.
    const ODM::HandleMakerT familyMaker = ODM::getHandleMaker(ODM::HandleRoleT::FilterList, ODM::DCI_FeatureResult);
    EXPECT_TRUE(ODM::setHandleMaker(ODM::HandleRoleT::FilterList, ODM::DCI_FeatureResult, nullptr));
    RecordFilterListC list(true);
    // Without a maker the answer is null, and that null is not remembered: the same list gets a
    // handle as soon as a maker is registered.
    EXPECT_EQ(list.GetApiBase(), nullptr);
    ASSERT_TRUE(ODM::setHandleMaker(ODM::HandleRoleT::FilterList, ODM::DCI_FeatureResult,
                                    [](API::ImplObjectC* impl) -> API::BaseC* { return new ListHandleC(impl); }));
    API::BaseC* handle = list.GetApiBase();
    EXPECT_NE(handle, nullptr);
    // The second call returns the handle made by the first, so the maker is not run again for this
    // list.
    EXPECT_EQ(list.GetApiBase(), handle);
    // The registration outlives this list, so the former maker goes back in for whatever runs
    // later in the same process.
    EXPECT_TRUE(ODM::setHandleMaker(ODM::HandleRoleT::FilterList, ODM::DCI_FeatureResult, familyMaker));
}

} // namespace OdmTest
