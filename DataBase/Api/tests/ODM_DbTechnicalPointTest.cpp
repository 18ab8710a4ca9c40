/*
 * Exercises technical points and their filters as plain objects, with no database opened and no
 * transaction begun. Points are built, changed, cloned and assigned in memory, and their equality
 * is measured against GSL's own comparison function. The filters are checked for defaults, length
 * and index limits, and for what their copies carry over. The last test then gathers one filter of
 * each kind into a list, which depends on the kind numbers the filters answer.
 */
#include "ODM_DbJobFixture.h"

#include "Api/ODM_DbTechnicalPointExtent.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gsl/gsl_math.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

using ODM::DbGenericResultC;
using ODM::DbTechnicalPointC;
using ODM::DbVariantC;
using ODM::VariantC;
using OdmTest::dbErrorOf;
using OdmTest::positionAt;
using ClassT = SDI::PositionC::CoordinateClassEnumT;
using GroupT = SDI::PositionC::InstrumentGroupKindT;

TEST(DbTechnicalPointTest, ATransientPointKeepsWhatItIsGiven)
{
    DbTechnicalPointC point;
    point.SetPosition(positionAt(1000.5, 2000.25, 312.0, 35));
    // The class is part of the position: 35 arrives with SetPosition, and the 20 set on the point
    // next is read back through GetPosition while the coordinates stay as they were.
    EXPECT_EQ(point.GetCoordinateClass(), ClassT{35});
    point.SetCoordinateClass(ClassT{20});
    EXPECT_EQ(point.GetPosition().GetCoordinateClass(), ClassT{20});
    EXPECT_EQ(point.GetPosition().GetCoords().GetOrd2(), 2000.25);
    point.SetTimeStamp(4.5e9);
    EXPECT_EQ(point.GetTimeStamp(), 4.5e9);
    point.ModifyStatus(0x9, 0x1);
    EXPECT_EQ(point.GetStatus(), 0x8u) << "a bit named in both masks ends cleared";
    // The first mask sets and the second clears: 0x3 sets two bits, 0x2 takes one away, and 0x1 is
    // left.
    point.ModifyAveragingStatus(0x3, 0x2);
    EXPECT_EQ(point.GetAveragingStatus(), 0x1u);
    EXPECT_TRUE(point.GetAbstractPoint().IsNull());
    EXPECT_TRUE(point.GetCreatorApplication().IsNull());

    SDI::GPSMeasDataC data;
    EXPECT_FALSE(point.HasGPSMeasData());
    EXPECT_FALSE(point.GetGPSMeasData(&data));

    // PeekGenericResult never makes a block, while GetGenericResult makes one on first use. The
    // type name counts only for that first call, so asking for "second" returns the block already
    // named "first".
    EXPECT_EQ(point.PeekGenericResult(), nullptr);
    DbGenericResultC* block = point.GetGenericResult("first");
    EXPECT_EQ(point.GetGenericResult("second"), block);
    EXPECT_STREQ(block->GetResultType(), "first");
    block->SetVariant("v", DbVariantC(VariantC::VT_Double, 1.5, VariantC::PQ_Length));

    const std::unique_ptr<DbTechnicalPointC> clone(point.Clone());
    EXPECT_TRUE(clone->IsEqual(point, true));
    // Fatal on failure, because the block is dereferenced a few lines down.
    ASSERT_NE(clone->PeekGenericResult(), nullptr);
    EXPECT_NE(clone->PeekGenericResult(), point.PeekGenericResult()) << "the copy's block is its own";
    DbVariantC value;
    ASSERT_TRUE(clone->PeekGenericResult()->GetVariant("v", value));
    EXPECT_EQ(value.GetDoubleVal(), 1.5);

    // Setting null drops the block of this point; the clone has its own and is still whole when it
    // is assigned from below.
    point.SetGenericResult(nullptr);
    EXPECT_EQ(point.PeekGenericResult(), nullptr);
    DbTechnicalPointC assigned;
    assigned = *clone;
    EXPECT_TRUE(assigned.IsEqual(*clone, true));
}

// Time stamps compare as GSL's gsl_fcmp with epsilon 2^-52; status,
// averaging flags and position exactly; references only on request.
TEST(DbTechnicalPointTest, EqualityAgreesWithGslFcmp)
{
    const double eps = std::ldexp(1.0, -52);
    // gsl_fcmp scales epsilon by the binary exponent of the larger value. Near 1.0 the tolerance
    // is 2 * eps, so 1 + eps is equal and 1 + 3 * eps is not. Near -2.0 it is 4 * eps, and a
    // difference of exactly that still counts as equal. At 4.8e9 it is 2^-19, about 1.9e-6, so
    // 1e-6 passes. Against 1e-320 it underflows to zero, so 0.0 differs.
    const double stamps[][2] = {{1.0, 1.0 + eps},     {1.0, 1.0 + 3 * eps},    {4.8e9, 4.8e9 + 1e-6},
                                {4.8e9, 4.8e9 * (1 + eps)}, {0.0, 1e-320}, {-2.0, -2.0 - 4 * eps}, {0.5, 0.5}};
    for (const auto& pair : stamps) {
        SCOPED_TRACE(testing::Message() << std::hexfloat << pair[0] << " " << pair[1]);
        DbTechnicalPointC a;
        a.SetTimeStamp(pair[0]);
        // Copied before its stamp is changed, so the stamp is the one thing in which the two can
        // differ.
        DbTechnicalPointC b(a);
        b.SetTimeStamp(pair[1]);
        const bool expected = gsl_fcmp(pair[0], pair[1], eps) == 0;
        EXPECT_EQ(a.IsEqual(b, false), expected);
        // Asked both ways round, since the tolerance must not depend on which point is the left
        // one.
        EXPECT_EQ(b.IsEqual(a, false), expected);
    }
    DbTechnicalPointC a;
    DbTechnicalPointC b(a);
    b.ModifyAveragingStatus(0x1, 0);
    EXPECT_FALSE(a.IsEqual(b, false));
    DbTechnicalPointC c(a);
    c.SetPosition(positionAt(1.0, 2.0, 3.0, 50));
    EXPECT_FALSE(a.IsEqual(c, false));
}

TEST(DbTechnicalPointTest, FiltersHoldTheirParametersAndCopiesTakeThemAll)
{
    const std::u16string id16(16, u'p');
    ODM::DbTechPointIdFilterC idFilter;
    EXPECT_EQ(std::u16string(idFilter.GetComparisonString()), u"*");
    EXPECT_TRUE(idFilter.GetUseWildcardsFlag());
    idFilter.SetComparisonString(id16.c_str());
    // Sixteen characters fit and seventeen are refused with 20027. The refusal leaves the earlier
    // string in place, and the constructors below keep the same limit.
    EXPECT_EQ(dbErrorOf([&] { idFilter.SetComparisonString((id16 + u"q").c_str()); }), 20027u);
    EXPECT_EQ(std::u16string(idFilter.GetComparisonString()), id16);
    EXPECT_EQ(dbErrorOf([&] { ODM::DbTechPointIdFilterC((id16 + u"q").c_str(), false); }), 20027u);
    EXPECT_EQ(dbErrorOf([&] { ODM::DbTechPointIdRangeFilterC((id16 + u"q").c_str(), u""); }), 20027u);
    ODM::DbTechPointIdRangeFilterC range;
    EXPECT_EQ(std::u16string(range.GetStartPointId()), u"\x0001");
    EXPECT_EQ(std::u16string(range.GetEndPointId()), u"\xFFFF");

    ODM::DbTechPointRectangleFilterC rectangles;
    const SDI::RectangleC box(SDI::CoordinateReferenceSystemC(), SDI::CoordinatePointC(0, 0, 0),
                              SDI::CoordinatePointC(10, 20, 0));
    // The filter is still empty, so index 0 is out of range here too; the null destination is
    // reported first.
    EXPECT_EQ(rectangles.GetRectangleAt(0, nullptr), ODM::DbTechPointRectangleFilterC::RC_NullDestination);
    SDI::RectangleC out;
    EXPECT_EQ(rectangles.GetRectangleAt(0, &out), ODM::DbTechPointRectangleFilterC::RC_IndexOutOfRange);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rectangles.AppendRectangle(box), ODM::DbTechPointRectangleFilterC::RC_Done);
    }
    // Three rectangles are the capacity. The fourth is turned away by return code, not by an
    // exception, and the count stays 3.
    EXPECT_EQ(rectangles.AppendRectangle(box), ODM::DbTechPointRectangleFilterC::RC_AllRectanglesInUse);
    EXPECT_EQ(rectangles.GetNumOfRectangles(), 3u);
    const std::unique_ptr<ODM::DbTechPointRectangleFilterC> rectanglesCopy(rectangles.Clone());
    EXPECT_EQ(rectanglesCopy->GetNumOfRectangles(), 3u);
    ASSERT_EQ(rectanglesCopy->GetRectangleAt(2, &out), ODM::DbTechPointRectangleFilterC::RC_Done);
    EXPECT_EQ(out.GetTopRight().GetOrd2(), 20.0);

    ODM::DbTechPointInstrumentGroupFilterC groups(GroupT{3}, true);
    // A group already listed is added again, not merged, so the count becomes 2 and index 2 is the
    // first one refused.
    groups.AppendInstrumentGroup(GroupT{3});
    EXPECT_EQ(groups.GetCount(), 2);
    EXPECT_EQ(dbErrorOf([&] { (void)groups.GetInstrumentGroupAt(2); }), 20031u);
    ODM::DbTechPointInstrumentGroupFilterC groupsCopy(groups);
    EXPECT_TRUE(groupsCopy.GetExclusionMode());
    EXPECT_EQ(groupsCopy.GetInstrumentGroupAt(1), 3u);

    // Each filter answers its kind number; a list holds one of each kind.
    ODM::DbTechPointStatusFilterC status(8, 0);
    ODM::DbTechPointCoordinateClassFilterC classes(0x80);
    ODM::DbTechPointMainPointFilterC main;
    ODM::DbTechPointCoordinateSystemFilterC system;
    ODM::DbTechPointTimeRangeFilterC times(1.0, 2.0);
    ODM::DbTechPointApplicationFilterC application;
    ODM::DbTechPointCodeGroupFilterC codeGroups;
    ODM::DbTechPointCodeDescriptorFilterC codeDescriptors;
    ODM::DbTechPointDistanceSortFilterC distance;
    // The order matters: the filter at index i must answer kind i + 1, from 1 for the id filter to
    // 13 for the instrument groups. The list itself answers 0.
    ODM::DbTechnicalPointFilterC* const filters[] = {&idFilter, &status,       &classes,    &main,
                                                     &range,    &system,       &times,      &application,
                                                     &codeGroups, &codeDescriptors, &rectangles, &distance,
                                                     &groups};
    ODM::DbTechnicalPointFilterListC list(true);
    EXPECT_EQ(list.GetFilterType(), 0);
    for (std::size_t i = 0; i < std::size(filters); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(filters[i]->GetFilterType(), static_cast<int>(i + 1));
        list.AppendFilter(filters[i]);
    }
    // Its masks differ from those of the first status filter, but the kind is the same, and that
    // alone makes the list refuse it with 20023.
    ODM::DbTechPointStatusFilterC second(1, 0);
    EXPECT_EQ(dbErrorOf([&] { list.AppendFilter(&second); }), 20023u);
}

}  // namespace
