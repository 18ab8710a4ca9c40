/*
 * Checks the table that assigns satellites and frequencies to 24 ambiguity slots and keeps
 * per-slot statistics. A test initialises the table with its frequency codes, allocates slots with
 * GetSlot, then runs epochs: observed slots are marked and EndEpoch turns the marks into epoch and
 * missing counts. The list and reference queries read those counts, and the young list also needs
 * a fresh TakeSnapshot. With two frequencies a satellite owns a pair of neighbouring slots, with
 * one it owns a single slot.
 */
#include "Pos/Pos_Cal/CIndexArray.h"
#include "Pos/Pos_Cal/CTimeManagement.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Attaches the time object and a callback that logs released satellite and frequency pairs, so
// tests can see what the table tells its owner to forget.
class IndexArrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_index.attach(&m_time, [this](int8_t sat, int8_t freq) { m_forgotten.emplace_back(sat, freq); });
        m_index.Clear();
    }
    // A failed ASSERT leaves only this helper, not the calling test.
    void initialise(std::vector<int8_t> codes)
    {
        ASSERT_EQ(m_index.Initialise(static_cast<int16_t>(codes.size()), codes.data()), 0);
    }
    // one epoch in which the given slots were observed
    void epoch(std::initializer_list<int16_t> observed)
    {
        for (int16_t slot : observed) {
            m_index.MarkObserved(slot, 160);
        }
        // Element 0 holds the count and the satellite numbers follow, hence one element more than
        // there are slots.
        uint8_t satellites[AMB_SLOTS + 1];
        m_index.EndEpoch(satellites);
    }

    CTimeManagement m_time;
    CIndexArray m_index;
    std::vector<std::pair<int8_t, int8_t>> m_forgotten;
};

} // namespace

TEST_F(IndexArrayTest, ClearedTableHasNoSlots)
{
    // A cleared map must not claim slot 0 for every satellite.
    EXPECT_EQ(m_index.GetSatGroup(7), -1);
    EXPECT_EQ(m_index.CountTrackedSats(), 0);
    const int8_t codes[2] = {0, 1};
    EXPECT_EQ(m_index.Initialise(3, codes), AMB_TOO_MANY_FREQUENCIES);
    // Initialise also clears the restart time in the attached object, so a nonzero value is
    // planted first.
    m_time.m_dRestartTime = 5.0;
    initialise({0, 1});
    EXPECT_EQ(m_time.m_dRestartTime, 0.0);
    EXPECT_EQ(m_index.GetFreq(0), 0);
    // Slots alternate between the frequencies, so the odd slot 23 belongs to the second one.
    EXPECT_EQ(m_index.GetFreq(23), 1);
    // 100 and -10 lie outside real zenith angles, so the first real value replaces them in a
    // minimum or maximum.
    EXPECT_EQ(m_index.slot(5).sZenith, 100);
    EXPECT_EQ(m_index.slot(5).cMaxZenith, -10);
}

TEST_F(IndexArrayTest, DualFrequencySlotsComeInGroups)
{
    initialise({0, 1});
    EXPECT_EQ(m_index.GetSlot(12, 0, 40), 0);
    EXPECT_EQ(m_index.GetSlot(7, 1, 50), 3); // allocates 2 and 3, returns L2
    EXPECT_EQ(m_index.GetSlot(12, 1, -1), 1);
    EXPECT_EQ(m_index.slot(1).sZenith, 100); // negative zenith leaves it
    EXPECT_EQ(m_index.GetSlot(7, 0, 45), 2);
    // Frequency code 2 was not initialised, so this is -1, distinct from the -2 that means the
    // table is full.
    EXPECT_EQ(m_index.GetSlot(7, 2, 45), -1);
    EXPECT_EQ(m_index.GetSatGroup(7), 1);
    for (int8_t sat = 20; sat < 30; ++sat) {
        EXPECT_GE(m_index.GetSlot(sat, 0, 10), 0);
    }
    // Satellites 12 and 7 plus the ten added in the loop take 12 groups of two, which is all 24
    // slots.
    EXPECT_EQ(m_index.GetSlot(30, 0, 10), -2);
}

TEST_F(IndexArrayTest, SingleFrequencyHolds24Satellites)
{
    initialise({0});
    for (int8_t sat = 1; sat <= 24; ++sat) {
        EXPECT_EQ(m_index.GetSlot(sat, 0, 10), sat - 1);
    }
    EXPECT_EQ(m_index.GetSlot(25, 0, 10), -2);
}

TEST_F(IndexArrayTest, SnapshotSlotZeroIsToldFromNoSlot)
{
    initialise({0, 1});
    m_index.GetSlot(4, 0, 30);
    m_index.TakeSnapshot();
    EXPECT_EQ(m_index.FindSnapSlot(4, 0), 0);
    // L2 was never requested, yet it is found: allocating L1 reserved the whole group.
    EXPECT_EQ(m_index.FindSnapSlot(4, 1), 1);
    EXPECT_EQ(m_index.FindSnapSlot(9, 0), -1);
    // The snapshot lookup separates an unknown satellite (-1) from an unused frequency (-2). Index
    // 30 in the next check lies beyond the 24 slots and gives -1.
    EXPECT_EQ(m_index.FindSnapSlot(4, 2), -2);
    EXPECT_EQ(m_index.GetSnapSat(30), -1);
    EXPECT_EQ(m_index.GetSnapZenith(0), 30);
}

TEST_F(IndexArrayTest, EndEpochCountsObservedAndMissing)
{
    initialise({0, 1});
    const int16_t slot = m_index.GetSlot(5, 0, 95);
    m_index.MarkUsed(5, 0, 95);
    uint8_t satellites[AMB_SLOTS + 1];
    m_index.MarkObserved(slot, 160);
    m_index.MarkObserved(slot, 120);
    m_index.EndEpoch(satellites);
    // Two marks in one epoch count the satellite once, while the weaker signal, 120, is the one
    // kept.
    EXPECT_EQ(satellites[0], 1);
    EXPECT_EQ(satellites[1], 5);
    EXPECT_EQ(m_index.slot(slot).ucMinSignal, 120);
    EXPECT_EQ(m_index.slot(slot).cMinZenith, 95); // 95 degrees: min only
    EXPECT_EQ(m_index.slot(slot).cMaxZenith, -10);
    EXPECT_EQ(m_index.slot(slot).lUsedEpochs, 1);
    epoch({});
    // The third argument is the number of missing epochs tolerated: after one empty epoch the slot
    // is found with 1 but not with 0.
    EXPECT_EQ(m_index.FindSlot(5, 0, 0), -1);
    EXPECT_EQ(m_index.FindSlot(5, 0, 1), slot);
    epoch({slot});
    // The gap restarts the consecutive count at 1, while the total goes on to 2.
    EXPECT_EQ(m_index.slot(slot).lConsecutive, 1);
    EXPECT_EQ(m_index.slot(slot).lEpochs, 2);
    EXPECT_EQ(m_index.slot(slot).lMissing, 0);
}

TEST_F(IndexArrayTest, ResetWithReleaseFreesL1AndKeepsL2Mapped)
{
    initialise({0, 1});
    m_index.GetSlot(5, 0, 30);
    m_index.GetSlot(5, 1, 30);
    epoch({0, 1});
    m_index.SetFixPending(0);
    m_index.CommitFixes();
    EXPECT_EQ(m_index.CountFixed(0), 1);
    // Releasing L1 reports only that pair through the callback. L2 keeps its slot but loses its
    // statistics, because the group still belongs to satellite 5.
    m_index.ResetSlot(0, true);
    ASSERT_EQ(m_forgotten.size(), 1u);
    EXPECT_EQ(m_forgotten[0], std::make_pair(int8_t{5}, int8_t{0}));
    EXPECT_EQ(m_index.FindSlot(5, 0, 1), -1);
    EXPECT_EQ(m_index.FindSlot(5, 1, 1), 1);
    EXPECT_EQ(m_index.GetEpochs(1), 0); // statistics of the companion cleared
    EXPECT_EQ(m_index.GetSat(1), 5);
    EXPECT_EQ(m_index.CountFixed(AMB_FREQ_ANY), 0);
    EXPECT_EQ(m_index.GetSlot(5, 0, 30), 0); // the free group is reused
}

TEST_F(IndexArrayTest, YoungListLimitIsCapped)
{
    initialise({0});
    m_index.GetSlot(1, 0, 10);
    m_index.GetSlot(2, 0, 10);
    for (int i = 0; i < 490; ++i) {
        epoch({0});
    }
    for (int i = 0; i < 20; ++i) {
        epoch({0, 1});
    }
    // mean (510 + 20) / 2 = 265: limit 10, not 26, so 20 epochs are not young
    m_index.TakeSnapshot();
    EXPECT_EQ(m_index.BuildYoungList()[0], 0);
    m_index.GetSlot(3, 0, 10);
    for (int i = 0; i < 5; ++i) {
        epoch({0, 1, 2});
    }
    m_index.TakeSnapshot();
    const int16_t* young = m_index.BuildYoungList();
    // Slot 2 has 5 epochs against a limit of 10. The list starts with its length, followed by slot
    // numbers.
    ASSERT_EQ(young[0], 1);
    EXPECT_EQ(young[1], 2);
}

TEST_F(IndexArrayTest, YoungLimitIsATenthOfTheMean)
{
    initialise({0});
    m_index.GetSlot(1, 0, 10);
    m_index.GetSlot(2, 0, 10);
    for (int i = 0; i < 63; ++i) {
        epoch({0});
    }
    for (int i = 0; i < 3; ++i) {
        epoch({0, 1});
    }
    m_index.TakeSnapshot(); // mean 69 / 2 = 34: limit 3
    const int16_t* young = m_index.BuildYoungList();
    ASSERT_EQ(young[0], 1);
    // Slot 1 has exactly 3 epochs and is listed, so the limit itself still counts as young.
    EXPECT_EQ(young[1], 1);
    epoch({0, 1});
    m_index.TakeSnapshot(); // mean 35: limit 3, four epochs are not young
    EXPECT_EQ(m_index.BuildYoungList()[0], 0);
}

TEST_F(IndexArrayTest, MissingListAddsTheL2Companion)
{
    initialise({0, 1});
    m_index.GetSlot(5, 0, 30);
    m_index.GetSlot(5, 1, 30);
    m_index.GetSlot(8, 0, 30);
    epoch({0, 1, 2});
    epoch({1, 2}); // L1 of satellite 5 missing
    const int16_t* missing = m_index.BuildMissingList();
    ASSERT_EQ(missing[0], 2);
    EXPECT_EQ(missing[1], 0);
    // Slot 1 was observed in this epoch but is listed because its L1 partner is missing. The list
    // ends with -1.
    EXPECT_EQ(missing[2], 1);
    EXPECT_EQ(missing[3], -1);
}

TEST_F(IndexArrayTest, ReferencesPreferTheHighestSatellite)
{
    initialise({0, 1});
    m_index.GetSlot(5, 0, 40);
    m_index.GetSlot(6, 0, 20);
    m_index.GetSlot(7, 0, 20);
    m_index.GetSlot(5, 1, 40);
    // Satellites 5, 6 and 7 own slots 0/1, 2/3 and 4/5, so this leaves 3 and 5 unobserved.
    epoch({0, 1, 2, 4});
    EXPECT_EQ(m_index.FindLowestZenith(0), 2); // tie keeps the lower slot
    // Without a candidate on the frequency the result is 100, not a slot number, so callers must
    // not use it as an index unchecked.
    EXPECT_EQ(m_index.FindLowestZenith(3), 100);
    EXPECT_EQ(m_index.FindLowestMinZenith(0, 0), 2);
    EXPECT_EQ(m_index.FindFixedReference(0, 0), -1);
    m_index.SetFixPending(0);
    m_index.SetFixPending(4);
    m_index.CommitFixes();
    // Slots 0 and 4 are fixed; 4 wins with zenith 20 against 40. Once it goes missing, it is
    // chosen only when one missing epoch is tolerated.
    EXPECT_EQ(m_index.FindFixedReference(0, 0), 4);
    epoch({0}); // slot 4 missing now
    EXPECT_EQ(m_index.FindFixedReference(0, 0), 0);
    EXPECT_EQ(m_index.FindFixedReference(0, 1), 4);
    // Slots 0, 1, 2 and 4 have 2, 1, 1 and 1 epochs; 5 / 4 truncates to 1.
    EXPECT_EQ(m_index.AverageEpochs(), 1);
    EXPECT_EQ(m_index.CountFloat(0), 1); // slot 2
}

TEST_F(IndexArrayTest, FullTableResetOnlyWhenNothingIsTracked)
{
    initialise({0});
    for (int8_t sat = 1; sat <= 24; ++sat) {
        m_index.GetSlot(sat, 0, 10);
    }
    m_index.MarkUsed(30, 0, 10); // nothing tracked yet: the table is emptied
    EXPECT_EQ(m_index.FindSlot(30, 0, 1), 0);
    EXPECT_EQ(m_index.FindSlot(1, 0, 1), -1);
    for (int8_t sat = 1; sat <= 23; ++sat) {
        m_index.GetSlot(sat, 0, 10);
    }
    epoch({0});
    // The table is full again, but slot 0 has been observed, so nothing is emptied and satellite
    // 31 gets no slot.
    m_index.MarkUsed(31, 0, 10);
    EXPECT_EQ(m_index.FindSlot(31, 0, 1), -1);
    EXPECT_EQ(m_index.FindSlot(30, 0, 1), 0);
}
