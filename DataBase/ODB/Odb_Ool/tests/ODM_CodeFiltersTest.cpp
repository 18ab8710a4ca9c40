/*
 * Checks the filters that select code instances by owner, free codes by application, and code
 * descriptors by group or intended use. The first two judge objects in memory, so the tests build
 * objects with chosen ids and ask the filter directly. The descriptor filters only carry
 * parameters, so their getters and clones are checked instead. The two jobs of the fixture show
 * where a filter ignores the database of an id.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptorFilters.h"
#include "ODB/Odb_Ool/ODM_CodeGroup.h"
#include "ODB/Odb_Ool/ODM_CodeInstParentFilter.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_FreeCodeApplicationFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;

class CodeFiltersTest : public OdmTest::TwoJobsFixture {
protected:
    ObjectIdC inJob(DomainClassIDEnumT classId, uint32_t uniqueId) const
    {
        return ObjectIdC(m_database->get_database_ref(), classId, uniqueId);
    }
    // Every code gets the same own id, 1, so only the owner reference and the owner type can make
    // a filter tell them apart.
    CodeInstanceC codeOf(DomainClassIDEnumT ownerClass, uint32_t ownerId, CodeInstanceC::CodeOwnerTypeT type) const
    {
        return CodeInstanceC(inJob(DCI_CodeInstance, 1), {}, d_Ref_AnyC(inJob(ownerClass, ownerId)), type, 0, 0.0);
    }
};

// The owner type tells the owner's class: the filter for point 7 passes
// the codes of point 7 only, not those of feature or free code 7.
TEST_F(CodeFiltersTest, CodeInstancesOfOneOwnerByTypeAndUniqueId)
{
    // Unique id 7 occurs for a point, a feature and a free code. The filter therefore needs the
    // owner type beside the id, and both must match.
    const CodeInstParentFilterC pointSeven(d_RefC<AbstractPointC>(inJob(DCI_AbstractPoint, 7)),
                                           CodeInstanceC::COT_AbstractPoint);
    const CodeInstanceC ofPoint = codeOf(DCI_AbstractPoint, 7, CodeInstanceC::COT_AbstractPoint);
    const CodeInstanceC ofFeature = codeOf(DCI_Feature, 7, CodeInstanceC::COT_Feature);
    const CodeInstanceC ofFreeCode = codeOf(DCI_FreeCode, 7, CodeInstanceC::COT_FreeCode);
    const CodeInstanceC ofOtherPoint = codeOf(DCI_AbstractPoint, 8, CodeInstanceC::COT_AbstractPoint);
    EXPECT_TRUE(pointSeven.meets_condition(&ofPoint));
    EXPECT_FALSE(pointSeven.meets_condition(&ofFeature));
    EXPECT_FALSE(pointSeven.meets_condition(&ofFreeCode));
    EXPECT_FALSE(pointSeven.meets_condition(&ofOtherPoint));
    EXPECT_TRUE(pointSeven.meets_condition(static_cast<const d_ObjectC*>(&ofPoint))) << "the untyped test";

    // Starts without an owner. Each setParent call with a typed reference sets the owner type from
    // the class of that reference, so the two cannot drift apart.
    CodeInstParentFilterC filter(d_Ref_AnyC(), CodeInstanceC::COT_None);
    filter.setParent(d_RefC<FeatureC>(inJob(DCI_Feature, 7)));
    EXPECT_EQ(filter.getParentType(), CodeInstanceC::COT_Feature);
    EXPECT_TRUE(filter.meets_condition(&ofFeature));
    filter.setParent(d_RefC<FreeCodeC>(inJob(DCI_FreeCode, 7)));
    EXPECT_EQ(filter.getParentType(), CodeInstanceC::COT_FreeCode);
    EXPECT_TRUE(filter.meets_condition(&ofFreeCode));
    filter.setParent(d_RefC<AbstractPointC>(inJob(DCI_AbstractPoint, 8)));
    EXPECT_TRUE(filter.meets_condition(&ofOtherPoint));
    EXPECT_EQ(filter.getParentReference().get_object_id(), inJob(DCI_AbstractPoint, 8));

    // The clone belongs to the caller and carries the parent set last, point 8, not the empty one
    // the filter was built with.
    std::unique_ptr<AnyFilterC> copy(filter.clone());
    EXPECT_EQ(copy->getFilterType(), FT_CodeInstParent);
    EXPECT_TRUE(copy->meets_condition(&ofOtherPoint));
}

TEST_F(CodeFiltersTest, CodeInstanceParentFilterRefusals)
{
    std::string message;
    const CodeInstParentFilterC filter(d_Ref_AnyC(inJob(DCI_AbstractPoint, 7)), CodeInstanceC::COT_AbstractPoint);
    EXPECT_EQ(dbErrorOf([&] { (void)filter.meets_condition(static_cast<const CodeInstanceC*>(nullptr)); }, &message),
              20003u);
    EXPECT_NE(message.find("CodeInstParentFilterC::meets_condition(const CodeInstanceC*)"), std::string::npos);
    // Through the untyped overload a code group compiles as an argument, so the wrong class is
    // caught at run time with 20005.
    const CodeGroupC group;
    EXPECT_EQ(dbErrorOf([&] { (void)filter.meets_condition(static_cast<const d_ObjectC*>(&group)); }), 20005u);

    // Owner types 4 and -1 lie outside the accepted values; the constructor and setParent both
    // refuse them with 20006.
    EXPECT_EQ(dbErrorOf([&] { CodeInstParentFilterC bad(d_Ref_AnyC(), 4); }), 20006u);
    CodeInstParentFilterC kept(d_Ref_AnyC(inJob(DCI_Feature, 2)), CodeInstanceC::COT_Feature);
    // A refused call changes nothing: the type is checked before the reference is taken over, so
    // feature 2 stays the parent and not feature 3.
    EXPECT_EQ(dbErrorOf([&] { kept.setParent(d_Ref_AnyC(inJob(DCI_Feature, 3)), -1); }), 20006u);
    EXPECT_EQ(kept.getParentType(), CodeInstanceC::COT_Feature);
    EXPECT_EQ(kept.getParentReference().get_object_id(), inJob(DCI_Feature, 2));
}

TEST_F(CodeFiltersTest, FreeCodesOfOneApplication)
{
    // Only the application's unique id is compared. Application 4 of the other job passes as well,
    // so the filter relies on being used within one job. A free code without an application is
    // just no match, not an error.
    const FreeCodeApplicationFilterC filter(d_Ref_AnyC(inJob(DCI_Application, 4)));
    EXPECT_EQ(filter.getFilterType(), FT_FreeCodeApplication);
    const FreeCodeC ofFour(inJob(DCI_FreeCode, 1), 0.0, d_RefC<ApplicationC>(inJob(DCI_Application, 4)));
    const FreeCodeC ofFive(inJob(DCI_FreeCode, 2), 0.0, d_RefC<ApplicationC>(inJob(DCI_Application, 5)));
    const FreeCodeC ofNone(inJob(DCI_FreeCode, 3), 0.0, d_RefC<ApplicationC>());
    const FreeCodeC ofFourElsewhere(ObjectIdC(m_other->get_database_ref(), DCI_FreeCode, 1), 0.0,
                                    d_RefC<ApplicationC>(ObjectIdC(m_other->get_database_ref(), DCI_Application, 4)));
    EXPECT_TRUE(filter.meets_condition(&ofFour));
    EXPECT_FALSE(filter.meets_condition(&ofFive));
    EXPECT_FALSE(filter.meets_condition(&ofNone));
    EXPECT_TRUE(filter.meets_condition(&ofFourElsewhere)) << "the unique id alone is compared";

    std::string message;
    EXPECT_EQ(dbErrorOf([&] { (void)filter.meets_condition(static_cast<const FreeCodeC*>(nullptr)); }, &message),
              20003u);
    EXPECT_NE(message.find("FreeCodeApplicationFilterC::meets_condition"), std::string::npos);
    std::unique_ptr<AnyFilterC> copy(filter.clone());
    EXPECT_TRUE(copy->meets_condition(&ofFour));
}

TEST_F(CodeFiltersTest, CodeDescriptorFiltersHoldTheirParameters)
{
    // The groups are kept in the order given, 3, 1, 3, and the repeated one is counted again.
    // Index 1 is thus group 1.
    CodeDescrGroupFilterC groups(d_RefC<CodeGroupC>(inJob(DCI_CodeGroup, 3)), true);
    groups.appendCodeGroup(d_RefC<CodeGroupC>(inJob(DCI_CodeGroup, 1)));
    groups.appendCodeGroup(d_RefC<CodeGroupC>(inJob(DCI_CodeGroup, 3)));
    ASSERT_EQ(groups.getCount(), 3) << "no duplicate check";
    EXPECT_EQ(groups.getCodeGroupAt(1).get_object_id(), inJob(DCI_CodeGroup, 1));
    EXPECT_TRUE(groups.getExclusionMode());
    // The two indexes just outside the valid 0 to 2; both raise 20031.
    for (const int index : {-1, 3}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(dbErrorOf([&] { (void)groups.getCodeGroupAt(index); }), 20031u);
    }
    std::unique_ptr<AnyFilterC> copy(groups.clone());
    EXPECT_EQ(static_cast<CodeDescrGroupFilterC&>(*copy).getCount(), 3);
    groups.clearCodeGroups();
    EXPECT_EQ(groups.getCount(), 0);
    EXPECT_EQ(CodeDescrGroupFilterC().getCount(), 0);

    CodeDescrIntendedUseFilterC uses(0x05, false);
    // Both parameters are changed after construction, so the clone must copy the current state,
    // 0x7F with exclusion on, to pass.
    uses.setIntendedUse(0x7F);
    uses.setExclusionMode(true);
    std::unique_ptr<AnyFilterC> usesCopy(uses.clone());
    EXPECT_EQ(static_cast<CodeDescrIntendedUseFilterC&>(*usesCopy).getIntendedUse(), 0x7Fu);
    EXPECT_TRUE(static_cast<CodeDescrIntendedUseFilterC&>(*usesCopy).getExclusionMode());
    EXPECT_EQ(usesCopy->getFilterType(), FT_CodeDescrIntendedUse);

    // Both become record-layer filters: their own test is never the answer.
    const CodeDescriptorC descriptor(u"TREE");
    EXPECT_FALSE(uses.meets_condition(&descriptor));
    // The group list is empty by now and exclusion is on, so nothing is excluded, yet the answer
    // is still false.
    EXPECT_FALSE(groups.meets_condition(&descriptor));
}

}  // namespace
