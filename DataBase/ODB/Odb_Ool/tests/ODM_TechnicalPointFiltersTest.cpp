/*
 * Checks the technical point filters on transient objects, with no stored job: the tests build
 * points and rectangles, ask a filter for its verdict, and compare it with a table row or a fixed
 * value. The coordinate system, application and rectangle filters judge a point in memory, while
 * the others answer false there and leave the work to the storage. Refusals show in two ways: the
 * rectangle accessors return a code, and the point id setters and list index accessors raise a
 * database error whose number dbErrorOf hands back, 0 when nothing was raised. Several tests also
 * check that a clone keeps the contents.
 */
#include "ODM_LockTestSupport.h"

#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_TechnicalPointFilters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;

using SystemT = CoordinateReferenceSystemC::CoordSystemKindT;
using DatumT = CoordinateReferenceSystemC::GeodeticDatumKindT;
using HeightT = CoordinateReferenceSystemC::HeightKindT;
using ClassT = PositionC::CoordinateClassEnumT;

// Takes the kinds as plain numbers, so that a table row can name an arbitrary differing kind such
// as 9. Mind the order: system, datum, height.
CoordinateReferenceSystemC crsOf(int32_t system, int32_t datum, int32_t height)
{
    return CoordinateReferenceSystemC(SystemT{system}, DatumT{datum}, HeightT{height});
}

// The defaults, class 20 and kinds (1, 1, 1), agree with the system of rectangleOf, so a test that
// gives coordinates alone varies nothing but the position.
TechnicalPointC pointAt(double ord1, double ord2, int32_t coordinateClass = 20,
                        const CoordinateReferenceSystemC& crs = crsOf(1, 1, 1))
{
    PositionC position;
    position.setCRS(crs);
    position.setCoords(CoordinatePointC(ord1, ord2, 0.0));
    position.setCoordinateClass(ClassT{coordinateClass});
    TechnicalPointC point;
    point.setPosition(position);
    return point;
}

// Minimum and maximum are passed on unchecked, which lets the consistency test build reversed
// rectangles. Datum and height kind stay 1; just the system kind can be varied.
RectangleC rectangleOf(double min1, double min2, double max1, double max2, int32_t system = 1)
{
    return RectangleC(crsOf(system, 1, 1), CoordinatePointC(min1, min2, 0.0), CoordinatePointC(max1, max2, 0.0));
}

// The filter's system is (system 1, datum 2, height 3); each row changes one
// kind of the point's and says which ignore flags let it through.
TEST(TechnicalPointFiltersTest, TheCoordinateSystemFilterComparesTheKindsItDoesNotIgnore)
{
    struct RowT {
        const char* name;
        CoordinateReferenceSystemC pointCrs;
        bool ignoreHeight;
        bool ignoreDatum;
        bool ignoreSystem;
        bool passes;
    };
    const RowT rows[] = {
        {"same kinds, nothing ignored", crsOf(1, 2, 3), false, false, false, true},
        {"other height kind", crsOf(1, 2, 9), false, false, false, false},
        {"other height kind, height ignored", crsOf(1, 2, 9), true, false, false, true},
        {"other height kind, the others ignored", crsOf(1, 2, 9), false, true, true, false},
        {"other datum kind", crsOf(1, 9, 3), false, false, false, false},
        {"other datum kind, datum ignored", crsOf(1, 9, 3), false, true, false, true},
        {"other system kind", crsOf(9, 2, 3), false, false, false, false},
        {"other system kind, system ignored", crsOf(9, 2, 3), false, false, true, true},
        {"all kinds other, all ignored", crsOf(9, 9, 9), true, true, true, true},
    };
    // The row "other height kind, the others ignored" guards against mixed-up flags: ignoring
    // datum and system must not excuse a height kind of 9 against 3.
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.name);
        // The ignore flags run height, datum, system, the reverse of the order in which crsOf
        // takes the kinds.
        const TechPointCoordinateSystemFilterC filter(crsOf(1, 2, 3), row.ignoreHeight, row.ignoreDatum,
                                                      row.ignoreSystem);
        const TechnicalPointC point = pointAt(0.0, 0.0, 20, row.pointCrs);
        EXPECT_EQ(filter.meets_condition(&point), row.passes);
        // The clone is asked through the base class with a d_ObjectC pointer, so this covers the
        // untyped entry as well. A clone that lost its ignore flags would fail the rows that pass
        // because of them.
        const std::unique_ptr<AnyFilterC> copy(filter.clone());
        EXPECT_EQ(copy->meets_condition(static_cast<const d_ObjectC*>(&point)), row.passes);
    }
}

// By the application's unique id alone: class and job are not compared.
TEST(TechnicalPointFiltersTest, TheApplicationFilterMatchesTheCreatorsUniqueId)
{
    const DatabaseRefC noJob;
    struct RowT {
        const char* name;
        uint32_t pointApplication;  // 0: none
        uint32_t filterApplication; // 0: none
        bool passes;
    };
    const RowT rows[] = {
        {"same application", 4, 4, true},
        {"other application", 4, 5, false},
        {"point without application", 0, 4, false},
        {"filter without application", 4, 0, false},
        {"neither has one", 0, 0, true},
    };
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.name);
        // Number 0 stands for a null reference here, not for an object id with unique id 0.
        const d_RefC<ApplicationC> pointApplication =
            row.pointApplication == 0 ? d_RefC<ApplicationC>()
                                      : d_RefC<ApplicationC>(ObjectIdC(noJob, DCI_Application, row.pointApplication));
        const d_RefC<ApplicationC> filterApplication =
            row.filterApplication == 0 ? d_RefC<ApplicationC>()
                                       : d_RefC<ApplicationC>(ObjectIdC(noJob, DCI_Application, row.filterApplication));
        TechnicalPointC point;
        point.setCreatorApplication(pointApplication);
        const TechPointApplicationFilterC filter(filterApplication);
        // Two null references count as a match, so a filter without application selects the points
        // that have none and refuses a point of application 4.
        EXPECT_EQ(filter.meets_condition(&point), row.passes);
    }
}

// Rectangle (0,0)-(10,10) first, (20,20)-(30,30) appended: edges count,
// class 50 never passes, an appended rectangle replaces the first until the
// appended ones are cleared.
TEST(TechnicalPointFiltersTest, TheRectangleFilterTestsTheRectanglesThatCount)
{
    struct RowT {
        const char* name;
        double ord1;
        double ord2;
        int32_t coordinateClass;
        bool appended;
        bool passes;
    };
    const RowT rows[] = {
        {"inside the first", 5.0, 5.0, 20, false, true},
        {"on the first's lower edge", 5.0, 0.0, 20, false, true},
        {"on the first's upper corner", 10.0, 10.0, 20, false, true},
        {"just beyond the first", 10.000001, 5.0, 20, false, false},
        {"inside the first, class 50", 5.0, 5.0, 50, false, false},
        {"inside the first, another appended", 5.0, 5.0, 20, true, false},
        {"inside the appended", 25.0, 25.0, 20, true, true},
        {"on the appended's edge", 20.0, 30.0, 20, true, true},
        {"inside the appended, class 50", 25.0, 25.0, 50, true, false},
        {"between both", 15.0, 15.0, 20, true, false},
    };
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.name);
        // A new filter for each row, because appending and clearing change which rectangles count.
        TechPointRectangleFilterC filter(rectangleOf(0.0, 0.0, 10.0, 10.0));
        if (row.appended) {
            // Asserted rather than expected: if the append were refused, the row's verdict would
            // be about the wrong rectangle.
            ASSERT_EQ(filter.appendRectangle(rectangleOf(20.0, 20.0, 30.0, 30.0)), TechPointRectangleFilterC::RC_Done);
        }
        const TechnicalPointC point = pointAt(row.ord1, row.ord2, row.coordinateClass);
        EXPECT_EQ(filter.meets_condition(&point), row.passes);
        // Clearing is also done for rows that appended nothing; there it must leave the verdict as
        // it was.
        filter.clearRectangles();
        // Works out the verdict for the first rectangle alone. The point (25, 25) passed while the
        // second rectangle was appended and must now fail, and (5, 5) the other way round; class
        // 50 stays refused in both states.
        const bool inFirst = row.ord1 >= 0.0 && row.ord1 <= 10.0 && row.ord2 >= 0.0 && row.ord2 <= 10.0
                             && row.coordinateClass != 50;
        EXPECT_EQ(filter.meets_condition(&point), inFirst) << "cleared, the first counts again";
    }
}

TEST(TechnicalPointFiltersTest, TheRectangleFilterHoldsAtMostThreeAppendedRectangles)
{
    TechPointRectangleFilterC filter;
    // Rectangle i spans (i, i) to (i + 1, i + 1), so the values read back below tell which index
    // was really answered.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(filter.appendRectangle(rectangleOf(i, i, i + 1.0, i + 1.0)), TechPointRectangleFilterC::RC_Done);
    }
    EXPECT_EQ(filter.appendRectangle(rectangleOf(9.0, 9.0, 10.0, 10.0)),
              TechPointRectangleFilterC::RC_AllRectanglesInUse);
    // The count covers the appended rectangles alone: the filter's first rectangle is not in it,
    // and the refused fourth append has not raised it.
    EXPECT_EQ(filter.getNumOfRectangles(), 3u);
    RectangleC out;
    EXPECT_EQ(filter.getRectangleAt(2, &out), TechPointRectangleFilterC::RC_Done);
    // Index 2 holds (2, 2)-(3, 3), hence a lower left of 2.0.
    EXPECT_EQ(out.getBottomLeft().getOrd1(), 2.0);
    // Index 3 equals the count and is the first one out of range.
    EXPECT_EQ(filter.getRectangleAt(3, &out), TechPointRectangleFilterC::RC_IndexOutOfRange);
    // Index 0 is valid, so the null destination is the sole reason for this refusal.
    EXPECT_EQ(filter.getRectangleAt(0, nullptr), TechPointRectangleFilterC::RC_NullDestination);

    const std::unique_ptr<AnyFilterC> copy(filter.clone());
    const auto& copied = dynamic_cast<const TechPointRectangleFilterC&>(*copy);
    EXPECT_EQ(copied.getNumOfRectangles(), 3u);
    EXPECT_EQ(copied.getRectangleAt(1, &out), TechPointRectangleFilterC::RC_Done);
    // Index 1 holds (1, 1)-(2, 2). The same out object was last filled from index 2, whose upper
    // value is 3.0, so a stale value would show.
    EXPECT_EQ(out.getTopRight().getOrd2(), 2.0);
    EXPECT_TRUE(copied.isSpatialFilter());
}

// CheckConsistency looks at the rectangles that count, in order, and gives
// the first finding; the distance sort looks at its system kind.
TEST(TechnicalPointFiltersTest, CheckConsistencyGivesTheFirstFinding)
{
    struct RowT {
        const char* name;
        RectangleC first;
        std::vector<RectangleC> appended;
        TechPointCheckResultT result;
    };
    const RowT rows[] = {
        {"first consistent", rectangleOf(0, 0, 1, 1), {}, TPC_Consistent},
        {"first a point", rectangleOf(1, 1, 1, 1), {}, TPC_Consistent},
        {"first of system kind 0", rectangleOf(0, 0, 1, 1, 0), {}, TPC_InvalidSystemKind},
        {"first of system kind 4", rectangleOf(0, 0, 1, 1, 4), {}, TPC_InvalidSystemKind},
        {"first of system kind 5", rectangleOf(0, 0, 1, 1, 5), {}, TPC_Consistent},
        {"first reversed in the first coordinate", rectangleOf(2, 0, 1, 1), {}, TPC_MinimumAboveMaximum},
        {"first reversed in the second coordinate", rectangleOf(0, 2, 1, 1), {}, TPC_MinimumAboveMaximum},
        {"kind before order", rectangleOf(2, 2, 1, 1, 0), {}, TPC_InvalidSystemKind},
        {"a bad first does not count once appended", rectangleOf(2, 2, 1, 1, 0), {rectangleOf(0, 0, 1, 1)},
         TPC_Consistent},
        {"second appended reversed", rectangleOf(0, 0, 1, 1),
         {rectangleOf(0, 0, 1, 1), rectangleOf(3, 0, 1, 1), rectangleOf(0, 0, 1, 1, 4)}, TPC_MinimumAboveMaximum},
        {"third appended of kind 4", rectangleOf(0, 0, 1, 1),
         {rectangleOf(0, 0, 1, 1), rectangleOf(0, 0, 1, 1), rectangleOf(0, 0, 1, 1, 4)}, TPC_InvalidSystemKind},
    };
    // Two rows fix the order of the checks. With the first rectangle (2, 2)-(1, 1) of kind 0 both
    // findings apply, and the system kind is reported. With three appended, the second is
    // reversed, 3 above 1, and is reported before the third with its kind 4 is looked at.
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.name);
        TechPointRectangleFilterC filter(row.first);
        // Once something is appended the first rectangle drops out of the check, so a first one
        // that is both reversed and of kind 0 still gives TPC_Consistent.
        for (const RectangleC& rectangle : row.appended) {
            ASSERT_EQ(filter.appendRectangle(rectangle), TechPointRectangleFilterC::RC_Done);
        }
        EXPECT_EQ(filter.checkConsistency(), row.result);
    }

    struct SortRowT {
        int32_t system;
        TechPointCheckResultT result;
    };
    // The same system kinds, 0 and 4, are refused for the distance sort as for rectangles.
    const SortRowT sortRows[] = {{0, TPC_InvalidSystemKind}, {4, TPC_InvalidSystemKind}, {1, TPC_Consistent}};
    for (const SortRowT& row : sortRows) {
        SCOPED_TRACE(row.system);
        const TechPointDistanceSortFilterC sort(crsOf(row.system, 1, 1), CoordinatePointC(1.0, 2.0, 3.0));
        EXPECT_EQ(sort.checkConsistency(), row.result);
        EXPECT_TRUE(sort.isSpatialFilter());
    }
}

// The filters the storage translates answer false for every point; each
// still checks the object it is given.
TEST(TechnicalPointFiltersTest, FiltersTheStorageTranslatesPassNoPointInMemory)
{
    std::vector<std::unique_ptr<AnyFilterC>> filters;
    filters.emplace_back(new TechPointIdFilterC());
    filters.emplace_back(new TechPointStatusFilterC(0, 1));
    // In the storage model's reading, mask 0xFF has all eight class bits set and so selects the
    // class 20 point used below; the answer in memory is false all the same.
    filters.emplace_back(new TechPointCoordinateClassFilterC(0xFF));
    filters.emplace_back(new TechPointMainPointFilterC());
    filters.emplace_back(new TechPointIdRangeFilterC());
    filters.emplace_back(new TechPointTimeRangeFilterC());
    filters.emplace_back(new TechPointCodeGroupFilterC());
    filters.emplace_back(new TechPointCodeDescriptorFilterC());
    filters.emplace_back(new TechPointDistanceSortFilterC(crsOf(1, 1, 1), CoordinatePointC()));
    filters.emplace_back(new TechPointInstrumentGroupFilterC());
    const TechnicalPointC point = pointAt(1.0, 1.0);
    // An object of the wrong class, to show that the filters check the class before they answer.
    const AbstractPointC notAPoint;
    for (const std::unique_ptr<AnyFilterC>& filter : filters) {
        SCOPED_TRACE(filter->getFilterType());
        EXPECT_FALSE(filter->meets_condition(static_cast<const d_ObjectC*>(&point)));
        // The two refusals have different numbers: 20003 for a null object, 20005 for an object
        // that is not a technical point. Both must come even from filters whose answer is false
        // anyway.
        EXPECT_EQ(dbErrorOf([&] { (void)filter->meets_condition(static_cast<const d_ObjectC*>(nullptr)); }), 20003u);
        EXPECT_EQ(dbErrorOf([&] { (void)filter->meets_condition(static_cast<const d_ObjectC*>(&notAPoint)); }),
                  20005u);
        const std::unique_ptr<AnyFilterC> copy(filter->clone());
        EXPECT_EQ(copy->getFilterType(), filter->getFilterType());
    }
    // These three do judge points in memory, so they are left out of the list above; what they
    // share with it is the refusal of a null point, asked here through the typed overload.
    const TechPointRectangleFilterC rectangle;
    const TechPointApplicationFilterC application;
    const TechPointCoordinateSystemFilterC system;
    for (const FilterC<TechnicalPointC>* filter :
         std::vector<const FilterC<TechnicalPointC>*>{&rectangle, &application, &system}) {
        SCOPED_TRACE(filter->getFilterType());
        EXPECT_EQ(dbErrorOf([&] { (void)filter->meets_condition(static_cast<const TechnicalPointC*>(nullptr)); }),
                  20003u);
    }
}

TEST(TechnicalPointFiltersTest, PointIdsTakeSixteenCharactersAndRefuseMore)
{
    // A default filter leaves no point out: a lone star with wildcards on for ids, and the widest
    // bounds for the two ranges.
    const TechPointIdFilterC all;
    EXPECT_EQ(std::u16string(all.getComparisonString()), u"*");
    EXPECT_TRUE(all.getUseWildcardsFlag());
    const TechPointIdRangeFilterC every;
    // The bounds are one-character strings, U+0001 as the lowest and U+FFFF as the highest code
    // unit, so ids that start with an ordinary character lie between them.
    EXPECT_EQ(std::u16string(every.getStartPointId()), std::u16string(1, u'\u0001'));
    EXPECT_EQ(std::u16string(every.getEndPointId()), std::u16string(1, u'\uFFFF'));
    const TechPointTimeRangeFilterC always;
    EXPECT_EQ(always.getStartDateTime(), 0.0);
    // Close to the largest finite double, so it acts as an open upper end.
    EXPECT_EQ(always.getEndDateTime(), 1.7e+308);

    const std::u16string id16(16, u'p');
    const std::u16string id17(17, u'p');
    // Sixteen characters are the limit and raise nothing; the seventeenth gives 20027, in the
    // constructors as in the setters.
    EXPECT_EQ(dbErrorOf([&] { TechPointIdFilterC filter(id16.c_str(), false); }), 0u);
    EXPECT_EQ(dbErrorOf([&] { TechPointIdFilterC filter(id17.c_str(), false); }), 20027u);
    // The start id is fine here, so the error shows that the end id is checked as well.
    EXPECT_EQ(dbErrorOf([&] { TechPointIdRangeFilterC filter(u"A", id17.c_str()); }), 20027u);

    TechPointIdFilterC id(u"P1", true);
    EXPECT_EQ(dbErrorOf([&] { id.setComparisonString(id17.c_str()); }), 20027u);
    // The length is checked before anything is stored: after a refusal the filter still has its
    // old id, not a shortened one.
    EXPECT_EQ(std::u16string(id.getComparisonString()), u"P1");
    TechPointIdRangeFilterC range(u"A", u"B");
    EXPECT_EQ(dbErrorOf([&] { range.setStartPointId(id17.c_str()); }), 20027u);
    EXPECT_EQ(dbErrorOf([&] { range.setEndPointId(id17.c_str()); }), 20027u);
    EXPECT_EQ(std::u16string(range.getStartPointId()), u"A");
    EXPECT_EQ(std::u16string(range.getEndPointId()), u"B");
    // The setter also accepts exactly sixteen characters, so its limit is the same as the
    // constructor's.
    range.setEndPointId(id16.c_str());
    EXPECT_EQ(std::u16string(range.getEndPointId()), id16);
}

TEST(TechnicalPointFiltersTest, ListsAnswerWhatWasAppendedAndRefuseIndexesBeyond)
{
    const DatabaseRefC noJob;
    // The group given to the constructor becomes entry 0, so one append makes a count of 2 and the
    // appended group 4 is found at index 1.
    TechPointCodeGroupFilterC groups(d_RefC<CodeGroupC>(ObjectIdC(noJob, DCI_CodeGroup, 3)));
    groups.appendCodeGroup(d_RefC<CodeGroupC>(ObjectIdC(noJob, DCI_CodeGroup, 4)));
    EXPECT_EQ(groups.getCount(), 2);
    EXPECT_EQ(groups.getCodeGroupAt(1).get_object_id().get_unique_id(), 4u);
    // The index equal to the count is the first one refused; a negative index gives the same error
    // instead of wrapping to a large number.
    EXPECT_EQ(dbErrorOf([&] { (void)groups.getCodeGroupAt(2); }), 20031u);
    EXPECT_EQ(dbErrorOf([&] { (void)groups.getCodeGroupAt(-1); }), 20031u);
    groups.clearCodeGroups();
    EXPECT_EQ(groups.getCount(), 0);

    TechPointCodeDescriptorFilterC descriptors;
    descriptors.appendCodeDescriptor(d_RefC<CodeDescriptorC>(ObjectIdC(noJob, DCI_CodeDescriptor, 6)));
    // The clone must bring its own entries along: index 0 answers descriptor 6, and index 1 is
    // refused just as on the original.
    const std::unique_ptr<AnyFilterC> copy(descriptors.clone());
    const auto& copied = dynamic_cast<const TechPointCodeDescriptorFilterC&>(*copy);
    EXPECT_EQ(copied.getCodeDescriptorAt(0).get_object_id().get_unique_id(), 6u);
    EXPECT_EQ(dbErrorOf([&] { (void)copied.getCodeDescriptorAt(1); }), 20031u);

    using GroupT = TechPointInstrumentGroupFilterC::InstrumentGroupKindT;
    // Kind 2 from the constructor takes index 0 and the appended kind 5 takes index 1. The second
    // argument is the exclusion mode, which appending must not change.
    TechPointInstrumentGroupFilterC instruments(GroupT{2}, true);
    instruments.appendInstrumentGroup(GroupT{5});
    EXPECT_TRUE(instruments.getExclusionMode());
    EXPECT_EQ(instruments.getCount(), 2);
    EXPECT_EQ(instruments.getInstrumentGroupAt(1), GroupT{5});
    EXPECT_EQ(dbErrorOf([&] { (void)instruments.getInstrumentGroupAt(2); }), 20031u);
}

}  // namespace
