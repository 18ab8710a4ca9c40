// Ambiguity table and lock-counter slip detection.
#include "Pos/Pos_Cal/CIOAmbs.h"
#include "Pos/Pos_Cal/POS_CAL_AmbiguityTable.h"
#include "Pos/Pos_Ctl/POS_CTL_StationObs.h"

#include <gtest/gtest.h>

#include <cstring>

// Inside the engine's namespace rather than behind a using-directive: the
// directive would reach the test sources compiled after this one in the
// same unity batch, where the engine's names clash with their own.
namespace POS::CAL {
namespace {

using POS::CTL::StationObsT;

// One epoch with satellite 5 alone, phase and code on the first two slots and the same lock
// counter on both. The memset leaves the third slot without flags, which the first test relies on.
StationObsT epoch(double tow, uint16_t lock)
{
    StationObsT o;
    std::memset(&o, 0, sizeof o);
    o.tow = tow;
    o.num_sats = 1;
    o.sat[0].prn = 5;
    for (int k = 0; k < 2; ++k) {
        o.sat[0].flags[k] = POS::CTL::SO_SLOT_PHASE | POS::CTL::SO_SLOT_CODE;
        o.sat[0].cont[k] = lock;
    }
    return o;
}

// A satellite's first epoch is reported as slipped, since there is no earlier lock to compare
// with. The marks stay until clearPendingSlips sees phase on the slot, so the third slot keeps its
// mark.
TEST(SlipDetection, FirstEpochOnlyRecordsUntilPhaseClearsTheMarks)
{
    SlipRecT r;
    initSlipRec(&r);
    StationObsT o = epoch(100.0, 100);
    EXPECT_EQ(updateSlipRec(&r, &o), 1);
    EXPECT_EQ(r.acPrn[0], 5);
    EXPECT_EQ(r.acSlip[0][0], 1);
    clearPendingSlips(&r, o);
    EXPECT_EQ(r.acSlip[0][0], 0);
    EXPECT_EQ(r.acSlip[0][1], 0);
    EXPECT_EQ(r.acSlip[0][2], 1); // no phase on slot 2

    // An epoch without satellites reports nothing and leaves the record's time at 100, so the next
    // comparison would still span the gap from the last real epoch.
    StationObsT empty = o;
    empty.num_sats = 0;
    EXPECT_EQ(updateSlipRec(&r, &empty), 0);
    EXPECT_EQ(r.dTime, 100.0);
}

// The counter runs in units of 50 ms, so one second has to add at least 20: from 100, a lock of
// 119 is a slip and 120 is not. Larger growth is accepted, and a counter back at 0 is a slip.
TEST(SlipDetection, LockCounterMustGrowWithTheElapsedTime)
{
    struct Case {
        uint16_t lock;
        bool slip;
    };
    for (const Case& c : {Case{119, true}, Case{120, false}, Case{500, false}, Case{0, true}}) {
        SlipRecT r;
        initSlipRec(&r);
        StationObsT first = epoch(100.0, 100);
        updateSlipRec(&r, &first);
        // Without this the marks of the first epoch would still stand, and the cases without a
        // slip could not be told from the others.
        clearPendingSlips(&r, first);
        StationObsT second = epoch(101.0, c.lock);
        EXPECT_EQ(updateSlipRec(&r, &second), c.slip ? 1 : 0) << c.lock;
        EXPECT_EQ(r.acSlip[0][0], c.slip ? 1 : 0) << c.lock;
    }
}

// Lock counters beyond 27 minutes (32767 units of 50 ms) are held at that
// value: a wrapped, negative lock made every later fix look discontinuous.
TEST(SlipDetection, LongLockIsHeldAtTheLargestStoredValue)
{
    SlipRecT r;
    initSlipRec(&r);
    StationObsT first = epoch(1000.0, 32400);
    updateSlipRec(&r, &first);
    clearPendingSlips(&r, first);
    // The counter passes 32767 in the first step and the record then holds that value. From there
    // it can't show the 600 units that 30 s would add, yet the epochs must still count as
    // continuous.
    for (const uint16_t lock : {uint16_t{33000}, uint16_t{33600}, uint16_t{65535}}) {
        StationObsT next = epoch(r.dTime + 30.0, lock);
        EXPECT_EQ(updateSlipRec(&r, &next), 0) << lock;
        EXPECT_EQ(r.acSlip[0][0], 0) << lock;
        EXPECT_EQ(r.asLock[0][0], 32767) << lock;
    }
    // a restarted counter is still a slip
    StationObsT restarted = epoch(r.dTime + 30.0, 600);
    EXPECT_EQ(updateSlipRec(&r, &restarted), 1);
    EXPECT_EQ(r.asLock[0][0], 600);
}

TEST(SlipDetection, L1SlipMarksL2AndLongGapsReinitialise)
{
    SlipRecT r;
    initSlipRec(&r);
    // The marks are cleared by hand so that the results of markSlip show whether it set a new one:
    // the first call for L2 returns true, the repeated one false. A slip on L2 leaves L1 alone.
    r.acSlip[0][0] = r.acSlip[0][1] = 0;
    EXPECT_TRUE(markSlip(&r, 1, 0));
    EXPECT_EQ(r.acSlip[0][0], 0);
    EXPECT_FALSE(markSlip(&r, 1, 0));
    EXPECT_TRUE(markSlip(&r, 0, 0));
    EXPECT_EQ(r.acSlip[0][1], 1);

    SlipRecT g;
    initSlipRec(&g);
    StationObsT a = epoch(100.0, 100);
    updateSlipRec(&g, &a);
    clearPendingSlips(&g, a);
    // A gap of 3277 s equals 65540 units, more than a 16-bit counter can hold, so even the largest
    // lock can't prove continuity.
    StationObsT b = epoch(100.0 + 3277.0, 65535);
    EXPECT_EQ(updateSlipRec(&g, &b), 1); // the record starts again
    EXPECT_EQ(g.acSlip[0][0], 1);
}

TEST(SlipDetection, BufferWaitsForAnUntrackedSatellite)
{
    SlipRecT r;
    initSlipRec(&r);
    StationObsT o = epoch(100.0, 100);
    updateSlipRec(&r, &o);
    // The marks of the first epoch were deliberately not cleared, so they are the pending slips
    // that go into the buffer.
    SlipBufT buffer{};
    EXPECT_EQ(slipsToBuffer(r, &buffer), 1);
    StationObsT other = epoch(101.0, 120);
    other.sat[0].prn = 6;
    // Satellite 5 is absent from this epoch, so its slips stay in the buffer and the call returns
    // 1. Once it is tracked again they become loss-of-lock flags on its observations and the
    // buffer is empty.
    EXPECT_EQ(applySlipBuffer(&buffer, &other), 1);
    EXPECT_EQ(buffer.bAny, 1);
    StationObsT same = epoch(101.0, 120);
    EXPECT_EQ(applySlipBuffer(&buffer, &same), 0);
    EXPECT_EQ(buffer.bAny, 0);
    EXPECT_TRUE(same.sat[0].flags[0] & POS::CTL::SO_SLOT_LOSS_OF_LOCK);
    EXPECT_TRUE(same.sat[0].flags[1] & POS::CTL::SO_SLOT_LOSS_OF_LOCK);
}

// The column is the satellite number less one, so column 4 is satellite 5. A reset that keeps the
// slots still clears values, flags and usability, but leaves the assignment and the count.
TEST(AmbiguityTable, ResetKeepsSlotsWhenAskedAndRemovalNeedsASlot)
{
    FixedAmbOutputT t;
    resetAmbTable(&t, false);
    EXPECT_EQ(t.acSlot[0][4], AMB_NO_SLOT);
    EXPECT_EQ(t.lTableFlags, 2);
    EXPECT_EQ(t.dFixTime[1], -1.0);
    t.acSlot[0][4] = 3;
    t.aulFlags[3] = AMB_VALUE | AMB_IN_USE;
    t.adValue[3] = 12.0;
    t.sCount = 1;
    t.bUsable = 1;
    resetAmbTable(&t, true);
    EXPECT_EQ(t.acSlot[0][4], 3);
    EXPECT_EQ(t.sCount, 1);
    EXPECT_EQ(t.aulFlags[3], 0u);
    EXPECT_EQ(t.adValue[3], 0.0);
    EXPECT_EQ(t.bUsable, 0);

    // Satellite 6 has no slot, so the removal is refused and must not lower the count.
    EXPECT_EQ(removeAmbSlot(&t, 6, 0), AMB_NO_SUCH_SLOT);
    EXPECT_EQ(t.sCount, 1);
    EXPECT_EQ(removeAmbSlot(&t, 5, 0), 0);
    EXPECT_EQ(t.acSlot[0][4], AMB_NO_SLOT);
    EXPECT_EQ(t.sCount, 0);
}

TEST(AmbiguityTable, SlipsAndLostSatellitesDropTheirFixes)
{
    FixedAmbOutputT t;
    resetAmbTable(&t, false);
    t.acSlot[0][4] = 0; // satellite 5, L1
    t.acSlot[1][4] = 1; // satellite 5, L2
    t.acSlot[0][6] = 2; // satellite 7, not tracked
    for (int s = 0; s < 3; ++s) {
        t.aulFlags[s] = AMB_VALUE | AMB_IN_USE;
        t.adValue[s] = 10.0 + s;
    }
    SlipRecT r;
    initSlipRec(&r);
    StationObsT o = epoch(100.0, 100);
    updateSlipRec(&r, &o);
    clearPendingSlips(&r, o);
    // With the other marks cleared, this is the one slip of a tracked signal: slot 1 has to lose
    // its fix while slot 0 of the same satellite keeps it. Slot 2 is dropped for another reason,
    // as satellite 7 is not in the slip record.
    r.acSlip[0][1] = 1;
    mergeSlipsIntoTable(r, &t);
    EXPECT_EQ(t.aulFlags[0], AMB_VALUE | AMB_IN_USE);
    EXPECT_EQ(t.aulFlags[1], 0u);
    EXPECT_EQ(t.aulFlags[2], 0u);
    EXPECT_EQ(t.adValue[2], 0.0);

    CIOAmbs store;
    ASSERT_EQ(store.initAmbStore(true), 0);
    // The known-point state travels inside the table, so storing the table is what makes it
    // readable through the store.
    t.lKnownPointState = 2;
    store.putAmbTable(t);
    FixedAmbOutputT copy;
    store.getAmbTable(&copy);
    EXPECT_EQ(copy.adValue[0], 10.0);
    EXPECT_EQ(store.getKnownPointState(), 2);
}

} // namespace
} // namespace POS::CAL
