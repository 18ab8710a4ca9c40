/*
 * Checks the three point-result filters without opening a database or a transaction: which
 * criteria they accept, what they hold, and how they answer when asked directly about an object.
 * The ids used here come from a database reference that names no job. One table runs all three
 * filters through the same loop by their common base class, and their clones are then cast back to
 * compare the criteria.
 */
#include "ODM_LockTestSupport.h"

#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_PointResultFilters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;

TEST(PointResultFiltersTest, TheRoleNameFilterTakesSixteenBytesAndRefusesMore)
{
    const std::string name16(16, 'r');
    const std::string name17(17, 'r');
    // Constructor and setter keep the same limit, so neither way lets in a name of 17 characters.
    EXPECT_EQ(dbErrorOf([&] { PointResRolenameFilterC filter(name17.c_str()); }), 20027u);
    PointResRolenameFilterC filter(name16.c_str());
    EXPECT_EQ(filter.getRolename(), name16);
    EXPECT_EQ(dbErrorOf([&] { filter.setRolename(name17.c_str()); }), 20027u);
    EXPECT_EQ(filter.getRolename(), name16) << "the refused name changes nothing";
    // A null name is taken as the empty one, so getRolename still gives a string that can be read.
    filter.setRolename(nullptr);
    EXPECT_STREQ(filter.getRolename(), "");
}

// The storage translates all three: in memory no result passes, and each
// copy keeps its type and criterion.
TEST(PointResultFiltersTest, FiltersKeepTheirCriteriaAndPassNoResultInMemory)
{
    const DatabaseRefC noJob;
    const PointResRolenameFilterC role("stake");
    const PointResStatusFilterC status(0x8001, 0x0100);
    const PointResParentFilterC parent(d_RefC<ApplicationC>(ObjectIdC(noJob, DCI_Application, 9)));
    // The result carries the very role name and application the filters ask for, so a false answer
    // below cannot come from a mismatch.
    PointResultC result;
    result.setRoleName("stake");
    result.setApplication(parent.getParent());
    struct RowT {
        const AnyFilterC* filter;
        FilterTypeEnumT type;
    };
    const RowT rows[] = {{&role, FT_PointResRolename}, {&status, FT_PointResStatus}, {&parent, FT_PointResParent}};
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(row.filter->getFilterType(), row.type);
        EXPECT_FALSE(row.filter->meets_condition(static_cast<const d_ObjectC*>(&result)));
        // A null object is an error, not a plain false. The cast picks the overload for the base
        // class.
        EXPECT_EQ(dbErrorOf([&] { (void)row.filter->meets_condition(static_cast<const d_ObjectC*>(nullptr)); }),
                  20003u);
        const std::unique_ptr<AnyFilterC> copy(row.filter->clone());
        EXPECT_EQ(copy->getFilterType(), row.type);
    }
    const std::unique_ptr<AnyFilterC> statusCopy(status.clone());
    EXPECT_EQ(dynamic_cast<const PointResStatusFilterC&>(*statusCopy).getPositiveMask(), 0x8001u);
    EXPECT_EQ(dynamic_cast<const PointResStatusFilterC&>(*statusCopy).getNegativeMask(), 0x0100u);
    const std::unique_ptr<AnyFilterC> parentCopy(parent.clone());
    EXPECT_EQ(dynamic_cast<const PointResParentFilterC&>(*parentCopy).getParent().get_object_id().get_unique_id(), 9u);
    const std::unique_ptr<AnyFilterC> roleCopy(role.clone());
    EXPECT_STREQ(dynamic_cast<const PointResRolenameFilterC&>(*roleCopy).getRolename(), "stake");
}

}  // namespace
