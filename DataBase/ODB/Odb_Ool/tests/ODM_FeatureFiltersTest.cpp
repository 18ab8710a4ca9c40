/*
 * Exercises the filters that narrow a selection of features. The parameter holders are checked
 * only through their getters, their clones and their spatial flag, because their own condition
 * test answers false and the storage does the selecting. The application filter is different: it
 * is run over features written to the test storage, first alone, then inside a list, then as a
 * clone. Filter lists are checked for refusing a second filter of one type and for passing on the
 * spatial flag of a member. Refusals are compared by error number through dbErrorOf, where 0
 * stands for a call that went through.
 */
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"

#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureFilters.h"
#include "ODB/Odb_Ool/ODM_FeatureRelation.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;
using FeatureFilterListC = FilterListC<FeatureC, FT_FeatureList>;

class FeatureFiltersTest : public OdmTest::TwoJobsFixture {
protected:
    // Builds an id in the first job from numbers alone. No object with that id has to exist, so
    // the tests can name code groups or applications that were never stored.
    ObjectIdC inJob(DomainClassIDEnumT classId, uint32_t uniqueId) const
    {
        return ObjectIdC(m_database->get_database_ref(), classId, uniqueId);
    }
};

// The corners are passed on in the order given, without sorting, so a caller can build a rectangle
// with swapped corners on purpose. Only the system kind varies; datum kind and height kind stay
// fixed, and both heights are 0.
RectangleC rectangleOf(int32_t systemKind, double x1, double y1, double x2, double y2)
{
    const CoordinateReferenceSystemC crs(CoordinateReferenceSystemC::CoordSystemKindT{systemKind},
                                         CoordinateReferenceSystemC::GeodeticDatumKindT{1},
                                         CoordinateReferenceSystemC::HeightKindT{0});
    return RectangleC(crs, CoordinatePointC(x1, y1, 0.0), CoordinatePointC(x2, y2, 0.0));
}

// Each parameter holder keeps its type and parameters through a clone (as
// an owning list takes it), leaves every feature to the storage and says
// whether it restricts by position.
TEST_F(FeatureFiltersTest, ParameterHoldersKeepWhatTheStorageReads)
{
    // One row for each holder. The make function returns a fresh filter through the common base
    // class, and read turns its parameters into one string, so that a single loop can compare
    // filters whose getters have nothing in common.
    struct CaseT {
        const char* name;
        std::function<std::unique_ptr<FeatureRecordFilterC>()> make;
        FilterTypeEnumT type;
        bool spatial;
        // The parameters as the storage's mapping reads them.
        std::function<std::string(const FeatureRecordFilterC&)> read;
    };
    // The order of these rows must match the order of the expected strings below, since the two
    // arrays are joined by index only.
    const CaseT cases[] = {
        {"status", [] { return std::make_unique<FeatureStatusFilterC>(0x6u, 0x4u); }, FT_FeatureStatus, false,
         [](const FeatureRecordFilterC& f) {
             // The cast to a reference throws std::bad_cast if the filter, or a clone of it, has
             // lost its concrete type, so reading the parameters also checks the type.
             const auto& status = dynamic_cast<const FeatureStatusFilterC&>(f);
             return std::to_string(status.getPositiveMask()) + "/" + std::to_string(status.getNegativeMask());
         }},
        {"geometry type", [] { return std::make_unique<FeatureGeometryTypeFilterC>(0x2000u, true); },
         FT_FeatureGeometryType, false,
         [](const FeatureRecordFilterC& f) {
             const auto& geometry = dynamic_cast<const FeatureGeometryTypeFilterC&>(f);
             return std::to_string(geometry.getGeometryFilterType()) + "/"
                    + std::to_string(geometry.getExclusionMode());
         }},
        {"feature type", [] { return std::make_unique<FeatureTypeFilterC>(5u, true); }, FT_FeatureType, false,
         [](const FeatureRecordFilterC& f) {
             const auto& types = dynamic_cast<const FeatureTypeFilterC&>(f);
             // The string holds the count, the first type and the exclusion flag: one type 5 with
             // exclusion on reads as 1:5/1.
             return std::to_string(types.getCount()) + ":" + std::to_string(types.getFeatureTypeAt(0)) + "/"
                    + std::to_string(types.getExclusionMode());
         }},
        {"rectangle",
         [] { return std::make_unique<FeatureRectangleFilterC>(rectangleOf(3, 1.0, 2.0, 3.0, 4.0)); },
         FT_FeatureRectangle, true,
         [](const FeatureRecordFilterC& f) {
             const RectangleC r = dynamic_cast<const FeatureRectangleFilterC&>(f).getRectangle();
             // The system kind is part of the string because a rectangle whose corners survive a
             // clone but whose system does not would select something else.
             return std::to_string(r.getCRS().getSystemKind()) + ":" + std::to_string(r.getBottomLeft().getOrd1())
                    + "," + std::to_string(r.getBottomLeft().getOrd2()) + ","
                    + std::to_string(r.getTopRight().getOrd1()) + "," + std::to_string(r.getTopRight().getOrd2());
         }},
        {"code group",
         [this] { return std::make_unique<FeatureCodeGroupFilterC>(d_RefC<CodeGroupC>(inJob(DCI_CodeGroup, 4))); },
         FT_FeatureCodeGroup, false,
         [](const FeatureRecordFilterC& f) {
             const auto& groups = dynamic_cast<const FeatureCodeGroupFilterC&>(f);
             return std::to_string(groups.getCount()) + ":"
                    + std::to_string(groups.getCodeGroupAt(0).get_object_id().get_unique_id());
         }},
        {"code descriptor",
         [this] {
             return std::make_unique<FeatureCodeDescriptorFilterC>(
                 d_RefC<CodeDescriptorC>(inJob(DCI_CodeDescriptor, 6)));
         },
         FT_FeatureCodeDescriptor, false,
         [](const FeatureRecordFilterC& f) {
             const auto& descriptors = dynamic_cast<const FeatureCodeDescriptorFilterC&>(f);
             return std::to_string(descriptors.getCount()) + ":"
                    + std::to_string(descriptors.getCodeDescriptorAt(0).get_object_id().get_unique_id());
         }},
    };
    // Masks are written in hex above but printed in decimal here: 0x2000 becomes 8192, and true
    // becomes 1. std::to_string prints a double with six decimals, hence 1.000000.
    const std::string expected[] = {"6/4", "8192/1", "1:5/1", "3:1.000000,2.000000,3.000000,4.000000", "1:4", "1:6"};
    // The feature has status bits 0x6 and type 5, the same numbers the status and type rows use,
    // so a false answer below does not come from comparing against an empty feature.
    FeatureC feature;
    feature.modifyStatus(0x6, 0);
    feature.setFeatureType(5);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const CaseT& c = cases[i];
        SCOPED_TRACE(c.name);
        // The original stays alive beside its clone, and both are read with the same function, so
        // a difference between them shows up as a difference from the expected string.
        const std::unique_ptr<FeatureRecordFilterC> filter = c.make();
        EXPECT_EQ(filter->getFilterType(), c.type);
        EXPECT_FALSE(filter->isFilterList());
        EXPECT_EQ(c.read(*filter), expected[i]);
        EXPECT_EQ(filter->isSpatialFilter(), c.spatial);
        EXPECT_FALSE(filter->meets_condition(&feature)) << "answered by the storage, never by the filter";
        const std::unique_ptr<AnyFilterC> copy(filter->clone());
        const auto* copied = dynamic_cast<const FeatureRecordFilterC*>(copy.get());
        // A fatal check, because the pointer is used on the next lines and a null one would crash
        // the test run instead of failing this case.
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copied->getFilterType(), c.type);
        EXPECT_EQ(c.read(*copied), expected[i]);
    }
}

// The setters change what the storage will read, in the filter and not in
// a clone made before.
TEST_F(FeatureFiltersTest, SettersChangeTheParametersOfTheFilterAlone)
{
    FeatureStatusFilterC status(0x6, 0);
    // The clone has to be taken before the setters run. It is read again at the end of this block
    // and must still show 0x6 after the original has gone to 0x1.
    const std::unique_ptr<AnyFilterC> statusBefore(status.clone());
    status.setPositiveMask(0x1);
    status.setNegativeMask(0x8000);
    EXPECT_EQ(status.getPositiveMask(), 0x1u) << "an unknown bit is refused by the storage, not here";
    EXPECT_EQ(status.getNegativeMask(), 0x8000u);
    EXPECT_EQ(dynamic_cast<const FeatureStatusFilterC&>(*statusBefore).getPositiveMask(), 0x6u);

    FeatureGeometryTypeFilterC geometry(0, false);
    geometry.setGeometryFilterType(0x1FFFF);
    geometry.setExclusionMode(true);
    EXPECT_EQ(geometry.getGeometryFilterType(), 0x1FFFFu);
    EXPECT_TRUE(geometry.getExclusionMode());

    // A default rectangle filter already reports its type; the rectangle itself is supplied
    // afterwards through the setter.
    FeatureRectangleFilterC rectangle;
    EXPECT_EQ(rectangle.getFilterType(), FT_FeatureRectangle);
    rectangle.setRectangle(rectangleOf(2, -1.0, -2.0, 5.0, 6.0));
    RectangleC copy = rectangle.getRectangle();
    // Only the local copy is changed. If the getter gave access to the filter's own rectangle, the
    // first ordinate of its top right corner would now read 9 instead of 5.
    copy.setTopRight(CoordinatePointC(9.0, 9.0, 9.0));
    EXPECT_EQ(rectangle.getRectangle().getTopRight().getOrd1(), 5.0) << "the getter hands out a copy";
    EXPECT_EQ(rectangle.getRectangle().getCRS().getSystemKind(), 2);
}

// The three list holders share one pattern of append, count, read by index and clear. Limits and
// duplicates are not checked on append, while an index outside the list is refused.
TEST_F(FeatureFiltersTest, ListsOfTypesGroupsAndDescriptorsByIndex)
{
    FeatureTypeFilterC types;
    EXPECT_EQ(types.getCount(), 0);
    EXPECT_FALSE(types.getExclusionMode());
    for (uint32_t type = 1; type <= 17; ++type) {
        types.appendFeatureType(type);
    }
    EXPECT_EQ(types.getCount(), 17) << "more than 16 are refused by the storage, not here";
    EXPECT_EQ(types.getFeatureTypeAt(16), 17u);
    // Clearing resets the list to empty, so index 0 below is the first type appended after it and
    // not the 1 from the loop.
    types.clearFeatureTypes();
    types.appendFeatureType(0x105);
    types.appendFeatureType(7);
    EXPECT_EQ(types.getFeatureTypeAt(0), 0x105u) << "the storage compares the low 8 bits";

    FeatureCodeGroupFilterC groups;
    groups.appendCodeGroup(d_RefC<CodeGroupC>(inJob(DCI_CodeGroup, 2)));
    groups.appendCodeGroup(d_RefC<CodeGroupC>(inJob(DCI_CodeGroup, 2)));
    EXPECT_EQ(groups.getCount(), 2) << "no duplicate check";
    FeatureCodeDescriptorFilterC descriptors(d_RefC<CodeDescriptorC>(inJob(DCI_CodeDescriptor, 1)));
    descriptors.appendCodeDescriptor(d_RefC<CodeDescriptorC>(inJob(DCI_CodeDescriptor, 3)));
    EXPECT_EQ(descriptors.getCodeDescriptorAt(1).get_object_id(), inJob(DCI_CodeDescriptor, 3));

    // At this point each of the three lists holds two entries, so 1 is the last valid index. Index
    // -1 lies just before the list and 2 just behind it, and both must give 20031.
    for (const int index : {-1, 1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(dbErrorOf([&] { (void)types.getFeatureTypeAt(index); }), index == 1 ? 0u : 20031u);
        EXPECT_EQ(dbErrorOf([&] { (void)groups.getCodeGroupAt(index); }), index == 1 ? 0u : 20031u);
        EXPECT_EQ(dbErrorOf([&] { (void)descriptors.getCodeDescriptorAt(index); }), index == 1 ? 0u : 20031u);
    }
    groups.clearCodeGroups();
    descriptors.clearCodeDescriptors();
    EXPECT_EQ(groups.getCount(), 0);
    EXPECT_EQ(descriptors.getCount(), 0);
}

// The system is judged before the corners, and the corners are judged for each axis.
TEST_F(FeatureFiltersTest, RectangleConsistency)
{
    struct CaseT {
        int32_t systemKind;
        double x1, y1, x2, y2;
        FeatureFilterCheckResultT expected;
    };
    // System kinds 1 to 3 are accepted, 0 and 4 are not. The row with kind 4 also has swapped
    // corners and still reports the system, which fixes the order of the two checks. A rectangle
    // shrunk to one point, 5,5 to 5,5, is consistent. In the last two rows only one axis is
    // swapped, first x (10 to 0), then y (10 to 0), and either one is enough.
    const CaseT cases[] = {
        {3, 0.0, 0.0, 10.0, 10.0, FCR_Consistent},
        {1, 5.0, 5.0, 5.0, 5.0, FCR_Consistent},
        {0, 0.0, 0.0, 10.0, 10.0, FCR_InappropriateSystem},
        {4, 10.0, 10.0, 0.0, 0.0, FCR_InappropriateSystem},
        {3, 10.0, 0.0, 0.0, 10.0, FCR_CornersSwapped},
        {2, 0.0, 10.0, 10.0, 0.0, FCR_CornersSwapped},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(std::to_string(c.systemKind) + " " + std::to_string(c.x1) + "," + std::to_string(c.y1));
        const FeatureRectangleFilterC filter(rectangleOf(c.systemKind, c.x1, c.y1, c.x2, c.y2));
        EXPECT_EQ(filter.checkConsistency(), c.expected);
    }
    EXPECT_EQ(FeatureRectangleFilterC().checkConsistency(), FCR_InappropriateSystem)
        << "the default rectangle has no plane system";
}

// Both constructors refuse with 20001, the one without arguments and the one taking a system and a
// point, so no instance can reach a list or the storage.
TEST_F(FeatureFiltersTest, TheDistanceSortCannotBeConstructed)
{
    EXPECT_EQ(dbErrorOf([] { FeatureDistanceSortFilterC filter; }), 20001u);
    const CoordinateReferenceSystemC crs(CoordinateReferenceSystemC::CoordSystemKindT{3},
                                         CoordinateReferenceSystemC::GeodeticDatumKindT{1},
                                         CoordinateReferenceSystemC::HeightKindT{0});
    EXPECT_EQ(dbErrorOf([&] { FeatureDistanceSortFilterC filter(crs, CoordinatePointC(1.0, 2.0, 3.0)); }), 20001u);
}

// A feature filter list holds one filter of each type and is spatial when
// a member is.
TEST_F(FeatureFiltersTest, AListHoldsOneFilterOfEachType)
{
    FeatureFilterListC list(true);
    FeatureStatusFilterC status(0x2, 0);
    FeatureGeometryTypeFilterC geometry(0x10, false);
    list.appendFilter(&status);
    list.appendFilter(&geometry);
    EXPECT_FALSE(list.isSpatialFilter());
    FeatureStatusFilterC second(0x4, 0);
    // The new filter differs from the first in its mask but not in its type, and the type alone
    // decides. The count after it shows that the refused filter was not added.
    EXPECT_EQ(dbErrorOf([&] { list.appendFilter(&second); }), 20023u);
    EXPECT_EQ(list.members().getMembers().size(), 2u);
    FeatureRectangleFilterC rectangle(rectangleOf(3, 0.0, 0.0, 1.0, 1.0));
    // The flag is false with two members that do not restrict by position and turns true once the
    // rectangle joins them.
    list.appendFilter(&rectangle);
    EXPECT_TRUE(list.isSpatialFilter());
}

// The application filter is tested in the object layer: over the storage
// it passes exactly the features of its application; without application,
// exactly those without a creator.
TEST_F(FeatureFiltersTest, TheApplicationFilterPassesExactlyTheFeaturesOfItsApplication)
{
    // Set before any feature is made, so that the features written below are still there for the
    // selections in the second transaction.
    storage().keepCopiesOf({DCI_Feature});
    std::set<uint32_t> ofThree;
    std::set<uint32_t> ofNone;
    {
        d_TransactionC transaction;
        transaction.begin();
        std::vector<std::pair<FeatureC*, uint32_t>> made;
        // Two features belong to application 3, two have none, and one belongs to 4. The last one
        // is put in neither set, so a filter that lets too much through is caught.
        for (const uint32_t application : {3u, 4u, 0u, 3u, 0u}) {
            auto* feature = new (m_database.get(), "FeatureC") FeatureC();
            if (application != 0) {
                feature->setCreatorApplication(d_RefC<ApplicationC>(inJob(DCI_Application, application)));
            }
            made.emplace_back(feature, application);
        }
        // The ids are read after the checkpoint, which writes the new features, and before the
        // commit, so the raw pointers are used only while their transaction is open.
        transaction.checkpoint();
        for (const auto& [feature, application] : made) {
            if (application == 3) {
                ofThree.insert(feature->get_unique_id());
            } else if (application == 0) {
                ofNone.insert(feature->get_unique_id());
            }
        }
        transaction.commit();
    }
    // Two distinct ids are needed in each set. With empty sets the comparisons below would also
    // hold for a filter that passes nothing.
    ASSERT_EQ(ofThree.size(), 2u);
    ASSERT_EQ(ofNone.size(), 2u);

    // Runs one selection over the extent of features without a sort order and collects the unique
    // ids. A set is returned because the order in which the features arrive does not matter.
    auto selected = [&](const FilterC<FeatureC>& filter) {
        const d_ExtentC<FeatureC> extent(m_database.get(), true);
        d_IteratorC<d_RefC<FeatureC>> iterator;
        extent.select(&filter, nullptr, iterator, nullptr);
        std::set<uint32_t> uniqueIds;
        d_RefC<FeatureC> element;
        while (iterator.next(element)) {
            uniqueIds.insert(element.get_object_id().get_unique_id());
        }
        return uniqueIds;
    };
    d_TransactionC transaction;
    transaction.begin();
    // Class and job of the application are not compared, only its unique id.
    const FeatureApplicationFilterC three(
        d_RefC<ApplicationC>(ObjectIdC(m_other->get_database_ref(), DCI_Application, 3)));
    EXPECT_EQ(selected(three), ofThree);
    EXPECT_EQ(selected(FeatureApplicationFilterC()), ofNone);
    // Starts as the filter for features without an application, which would pass two. After the
    // setter it names application 9, which no feature has, so an empty result proves that the new
    // value is used.
    FeatureApplicationFilterC changed;
    changed.setApplication(d_RefC<ApplicationC>(inJob(DCI_Application, 9)));
    EXPECT_TRUE(selected(changed).empty());
    EXPECT_EQ(changed.getApplication().get_object_id(), inJob(DCI_Application, 9));

    // In a list, as the storage keeps it for its rest filter.
    FeatureFilterListC list(true);
    // The list takes a pointer to a non-const filter, hence the cast. The filter is used again
    // below, so adding it to the list must leave it usable.
    list.appendFilter(const_cast<FeatureApplicationFilterC*>(&three));
    EXPECT_EQ(selected(list), ofThree);
    const std::unique_ptr<AnyFilterC> copy(three.clone());
    EXPECT_EQ(selected(dynamic_cast<const FilterC<FeatureC>&>(*copy)), ofThree);
    transaction.commit();
}

// Unlike the parameter holders, this filter looks into the object it is given, so it has to refuse
// what it cannot read instead of answering false.
TEST_F(FeatureFiltersTest, TheApplicationFilterRefusesNullAndOtherClasses)
{
    const FeatureApplicationFilterC filter(d_RefC<ApplicationC>(inJob(DCI_Application, 3)));
    std::string message;
    // The cast picks the overload for features, since a plain nullptr would not say which of the
    // two is meant.
    EXPECT_EQ(dbErrorOf([&] { (void)filter.meets_condition(static_cast<const FeatureC*>(nullptr)); }, &message),
              20003u);
    EXPECT_NE(message.find("FeatureApplicationFilterC::meets_condition\n"), std::string::npos);
    const FeatureRelationC relation;
    // Passing the relation as its base class gets it past the compiler, so the class can only be
    // checked at run time. The error is 20005, distinct from the 20003 for null.
    EXPECT_EQ(dbErrorOf([&] { (void)filter.meets_condition(static_cast<const d_ObjectC*>(&relation)); }), 20005u);
}

}  // namespace
