// The extents of the kinds without filters that the job's handles pass on:
// code groups walked, counted and found by name through their handles over
// a real job; the coordinate systems' handles entered for the library.
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbCodeGroupExtent.h"
#include "Api/ODM_DbTransaction.h"
#include "Api/ODM_DbTransformationSetExtent.h"
#include "ODB/Odb_Ool/ODM_HandleFactories.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ODM::DbCodeGroupC;
using ODM::DbCodeGroupExtentC;
using ODM::DbCodeGroupIteratorC;
using ODM::DbCodeGroupRefC;
using ODM::DbCodeGroupSortCriterionC;

// The tests work on the real job that the fixture opens. One helper writes groups in a transaction
// of its own and the other drains an iterator into a list of names, so a test can compare whole
// walks at once.
class DbCodeGroupExtentTest : public OdmTest::DbJobFixture {
protected:
    // Stores groups of these names, in this order.
    void storeGroups(const std::vector<std::u16string>& names)
    {
        ODM::DbTransactionC transaction;
        transaction.Begin(true, false);
        // The placement form of new makes the group inside the job's database under its type name.
        // The pointer is dropped on purpose: the commit below stores the group, and nothing here
        // may delete it.
        for (const std::u16string& name : names) {
            (void)new (m_database->GetImpl(), "CodeGroupC") ODM::CodeGroupC(name.c_str());
        }
        transaction.Commit();
    }

    // Reads from where the iterator stands, not from the start, and leaves it at its end. After a
    // Find the result is therefore just the rest of the walk.
    static std::vector<std::u16string> namesOf(DbCodeGroupIteratorC& iterator)
    {
        std::vector<std::u16string> names;
        DbCodeGroupRefC element;
        while (iterator.Next(element)) {
            names.emplace_back(element->GetImpl()->getName());
        }
        return names;
    }
};

TEST_F(DbCodeGroupExtentTest, GroupsAreWalkedInEitherOrderCountedAndFoundByName)
{
    // The names are stored out of alphabetical order, so a walk by record and a walk by name give
    // different lists and an ignored sort key would show.
    storeGroups({u"Trees", u"Air", u"Roads"});
    ODM::DbTransactionC transaction;
    transaction.Begin(false, true);
    DbCodeGroupExtentC extent(m_database.get(), false);
    EXPECT_EQ(extent.Cardinality(), 3u);

    struct OrderCaseT {
        const char* what;
        ODM::SortorderEnumT order;
        std::int32_t key;
        std::vector<std::u16string> names;
    };
    // Key 0 sorts by unique id and key 1 by name. Key 2 is outside the kind's keys and falls back
    // to the order of key 0, so it must give Trees, Air, Roads again.
    const OrderCaseT orders[] = {
        {"by unique id", ODM::SO_Ascending, 0, {u"Trees", u"Air", u"Roads"}},
        {"by name", ODM::SO_Ascending, 1, {u"Air", u"Roads", u"Trees"}},
        {"by name, backwards", ODM::SO_Descending, 1, {u"Trees", u"Roads", u"Air"}},
        {"a key the kind has not: by unique id", ODM::SO_Ascending, 2, {u"Trees", u"Air", u"Roads"}},
    };
    for (const OrderCaseT& c : orders) {
        SCOPED_TRACE(c.what);
        DbCodeGroupSortCriterionC sort(c.order, c.key);
        DbCodeGroupIteratorC iterator;
        // The same criterion is used twice, once through SetupIterator and once through Select
        // without a filter. Both ways must give the same walk.
        extent.SetupIterator(&sort, iterator);
        EXPECT_EQ(namesOf(iterator), c.names);
        DbCodeGroupIteratorC selected;
        extent.Select(nullptr, &sort, selected, nullptr);
        EXPECT_EQ(namesOf(selected), c.names) << "no filters: every group";
    }
    // A null filter restricts nothing, so the count is the cardinality, 3, and an element can be
    // selected.
    EXPECT_EQ(extent.Count(nullptr, nullptr, nullptr), 3u);
    EXPECT_TRUE(extent.ExistsElement(nullptr, nullptr, nullptr));
    EXPECT_FALSE(extent.SelectElement(nullptr, nullptr, nullptr).IsNull());

    DbCodeGroupSortCriterionC byName(ODM::SO_Ascending, 1);
    DbCodeGroupIteratorC iterator;
    extent.SetupIterator(&byName, iterator);
    // The pattern is a transient group that carries just the name to look for. Find compares it by
    // the given criterion and moves the iterator, so the walk afterwards holds Roads itself and
    // Trees, while Air, which sorts before it, is left out.
    DbCodeGroupC pattern(new ODM::CodeGroupC(u"Roads"));
    ASSERT_TRUE(extent.Find(iterator, pattern, &byName, ODM::CT_Equal, nullptr));
    EXPECT_EQ(namesOf(iterator), (std::vector<std::u16string>{u"Roads", u"Trees"})) << "stands on Roads";
    // By name Rivers would stand between Air and Roads. An equal search must fail here and not
    // settle on the next name.
    DbCodeGroupC absent(new ODM::CodeGroupC(u"Rivers"));
    EXPECT_FALSE(extent.Find(iterator, absent, &byName, ODM::CT_Equal, nullptr));
    transaction.Commit();
}

// Each role of both kinds has its maker entered when the library is
// loaded, so the object layer hands out their handles.
TEST(DbCodeListHandles, TheExtentIteratorAndSortHandlesOfBothKindsAreEntered)
{
    struct RoleCaseT {
        ODM::HandleRoleT role;
        const char* what;
    };
    // Three roles are looked up for two class ids, so six makers must be there. A null maker means
    // that the role was not entered for that class.
    for (const RoleCaseT& role : {RoleCaseT{ODM::HandleRoleT::Extent, "extent"},
                                  RoleCaseT{ODM::HandleRoleT::Iterator, "iterator"},
                                  RoleCaseT{ODM::HandleRoleT::SortCriterion, "sort criterion"}}) {
        SCOPED_TRACE(role.what);
        EXPECT_NE(ODM::getHandleMaker(role.role, ODM::CodeGroupC::c_classId), nullptr);
        EXPECT_NE(ODM::getHandleMaker(role.role, ODM::TransformationSetC::c_classId), nullptr);
    }
    // The criterion settles its key when it is made: 1 is kept, while 2 reads back as 0.
    ODM::DbTransformationSetSortCriterionC byName(ODM::SO_Ascending, 1);
    EXPECT_EQ(byName.GetImpl()->getSortKey(), 1);
    ODM::DbTransformationSetSortCriterionC unknown(ODM::SO_Ascending, 2);
    EXPECT_EQ(unknown.GetImpl()->getSortKey(), 0) << "a key the kind has not sorts by record number";
}

}  // namespace
