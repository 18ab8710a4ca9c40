/*
 * GoogleTest cases that pin down how a list of averaging entries behaves when walked and edited
 * through its one built-in cursor, and what an entry copies from a technical point. The list cases
 * build entries that differ only in time stamp, so a stamp identifies the entry a call answers.
 * Stepping, removing and even isAtEnd can move the cursor, so the expectations within a case
 * depend on their order.
 */
#include "ODB/Odb_Ool/ODM_AveragePointListEntry.h"
#include "ODB/Odb_Ool/ODM_SimpleAveragePointList.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"

#include <gtest/gtest.h>

#include <vector>

namespace AveragePointListTest {

using namespace ODM;

// An entry told apart by its time stamp.
AveragePointListEntryC* entryAt(double timeStamp)
{
    // Allocated with new and never deleted in these tests; callers pass the pointer straight to
    // addEntry.
    auto* entry = new AveragePointListEntryC();
    entry->m_dTimeStamp = timeStamp;
    return entry;
}

double stampOf(const AveragePointListEntryC* entry)
{
    // The stamps used here are all positive, so -1.0 makes an unexpected null fail the comparison
    // instead of crashing the test.
    return entry != nullptr ? entry->m_dTimeStamp : -1.0;
}

TEST(AveragePointList, ANewListIsEmptyWithItsCursorPastTheEnd)
{
    SimpleAveragePointListC list;
    EXPECT_EQ(list.getSize(), 0u);
    EXPECT_EQ(list.getFirstEntry(), nullptr);
    EXPECT_EQ(list.getCurrentEntry(), nullptr);
    EXPECT_EQ(list.getNextEntry(), nullptr);
    EXPECT_EQ(list.getPreviousEntry(), nullptr);
    // With no entries, both ends hold at once.
    EXPECT_TRUE(list.isAtBegin());
    EXPECT_TRUE(list.isAtEnd());
    EXPECT_EQ(list.removeCurrentEntry(), nullptr);
    list.addEntry(nullptr);
    EXPECT_EQ(list.getSize(), 0u);
}

TEST(AveragePointList, TheCursorWalksBothWaysAndAnAddLeavesItWhereItIs)
{
    SimpleAveragePointListC list;
    for (const double stamp : {1.0, 2.0, 3.0}) {
        list.addEntry(entryAt(stamp));
    }
    list.addEntry(nullptr);
    EXPECT_EQ(list.getSize(), 3u);
    // Still past the end; isAtEnd moves it back onto the last entry.
    EXPECT_EQ(list.getCurrentEntry(), nullptr);
    EXPECT_TRUE(list.isAtEnd());
    EXPECT_EQ(stampOf(list.getCurrentEntry()), 3.0);

    EXPECT_EQ(stampOf(list.getFirstEntry()), 1.0);
    EXPECT_TRUE(list.isAtBegin());
    EXPECT_FALSE(list.isAtEnd());
    EXPECT_EQ(stampOf(list.getPreviousEntry()), 1.0);  // stays on the first
    EXPECT_EQ(stampOf(list.getNextEntry()), 2.0);
    EXPECT_EQ(stampOf(list.getNextEntry()), 3.0);
    // The first call steps off 3.0 and the second stays past the end. Overruns do not add up: a
    // single step back answers 3.0 again.
    EXPECT_EQ(list.getNextEntry(), nullptr);
    EXPECT_EQ(list.getNextEntry(), nullptr);
    EXPECT_EQ(stampOf(list.getPreviousEntry()), 3.0);
    list.addEntry(entryAt(4.0));
    EXPECT_EQ(stampOf(list.getCurrentEntry()), 3.0);
}

TEST(AveragePointList, RemovingTheCurrentEntryAnswersTheFollowingOne)
{
    SimpleAveragePointListC list;
    for (const double stamp : {1.0, 2.0, 3.0}) {
        list.addEntry(entryAt(stamp));
    }
    (void)list.getFirstEntry();  // the cursor is what counts
    EXPECT_EQ(stampOf(list.getNextEntry()), 2.0);
    // The cursor stood on 2.0, so removal leaves 1.0 and 3.0 with the cursor on 3.0.
    EXPECT_EQ(stampOf(list.removeCurrentEntry()), 3.0);
    EXPECT_EQ(list.getSize(), 2u);
    // Null here means that nothing follows, not that nothing was removed: 3.0 goes and the size
    // drops from 2 to 1.
    EXPECT_EQ(list.removeCurrentEntry(), nullptr);
    EXPECT_EQ(list.getSize(), 1u);
    EXPECT_EQ(list.getCurrentEntry(), nullptr);
    EXPECT_EQ(stampOf(list.getFirstEntry()), 1.0);

    list.removeAll();
    EXPECT_EQ(list.getSize(), 0u);
    EXPECT_EQ(list.getCurrentEntry(), nullptr);
}

TEST(AveragePointListEntry, AnEntryTakesThePointsStatusPositionAndTime)
{
    TechnicalPointC point;
    point.modifyAveragingStatus(3, 0);
    point.setTimeStamp(45000.25);
    PositionC position(CoordinateReferenceSystemC(CoordinateReferenceSystemC::CoordSystemKindT{3},
                                                  CoordinateReferenceSystemC::GeodeticDatumKindT{1},
                                                  CoordinateReferenceSystemC::HeightKindT{2}),
                       CoordinatePointC(100.0, 200.0, 30.0), CoordinateQualityC(), UndulationMementoC());
    point.setPosition(position);

    AveragePointListEntryC entry(&point);
    EXPECT_EQ(entry.m_oTechPoint.get(), &point);
    EXPECT_EQ(entry.m_ulOrigAveragingStatus, 3u);
    EXPECT_EQ(entry.m_ulTempAveragingStatus, 3u);
    EXPECT_FALSE(entry.differsTempStatusFromOrigStatus());
    EXPECT_TRUE(entry.m_oOrigPosition.isEqual(point.getPosition()));
    EXPECT_TRUE(entry.m_oHomoPosition.isEqual(point.getPosition()));
    EXPECT_TRUE(entry.m_oCachePosition.isEqual(point.getPosition()));
    // 45000.25 has an exact binary form, so comparing doubles for equality is sound.
    EXPECT_EQ(entry.m_dTimeStamp, 45000.25);
    // Only the temporary status changes, so 1 now stands against the original 3.
    entry.m_ulTempAveragingStatus = 1;
    EXPECT_TRUE(entry.differsTempStatusFromOrigStatus());

    // Distinct nonzero values, so a copy that dropped or swapped one of these fields would show
    // up.
    entry.m_dDiffPos = 0.5;
    entry.m_ulAveragingInternalState = 8;
    entry.m_ulAveragingResultState = 4;
    const AveragePointListEntryC copy(entry);
    EXPECT_EQ(copy.m_oTechPoint.get(), &point);
    // The point gave 3, so a 1 proves that the copy takes the entry's present state instead of
    // reading the point afresh.
    EXPECT_EQ(copy.m_ulTempAveragingStatus, 1u);
    EXPECT_EQ(copy.m_dDiffPos, 0.5);
    EXPECT_EQ(copy.m_ulAveragingInternalState, 8u);
    EXPECT_EQ(copy.m_ulAveragingResultState, 4u);
    EXPECT_TRUE(copy.m_oHomoPosition.isEqual(entry.m_oHomoPosition));

    // A null point is accepted and leaves status and time at zero.
    const AveragePointListEntryC none(nullptr);
    EXPECT_TRUE(none.m_oTechPoint.is_null());
    EXPECT_EQ(none.m_ulOrigAveragingStatus, 0u);
    EXPECT_EQ(none.m_dTimeStamp, 0.0);
}

}  // namespace AveragePointListTest
