// Interpolated position requests between two epochs' solutions.
#include "Pos/Pos_Cal/CCalPositionTools.h"
#include "Pos/Pos_Cal/POS_CAL_Geodesy.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a position record shifted by dx along X, or a velocity record with dx as its X component.
// For a velocity the shift is kept out of the block, so the rotation rows still belong to the
// station.
CompInfoRecT solution(double time, double dx, double variance, bool velocity)
{
    CompInfoRecT r;
    initCompInfoRec(&r);
    POS::CAL::PosBlockT block{};
    block.adXyz[0] = -3978242.0 + (velocity ? 0.0 : dx);
    block.adXyz[1] = 3382841.0;
    block.adXyz[2] = 3649902.0;
    POS::CAL::blockFromXyz(&block);
    std::memcpy(r.adRotNorth, block.adRotNorth, sizeof r.adRotNorth);
    std::memcpy(r.adRotEast, block.adRotEast, sizeof r.adRotEast);
    std::memcpy(r.adRotUp, block.adRotUp, sizeof r.adRotUp);
    if (velocity) {
        r.adXyz[0] = dx;
    } else {
        std::memcpy(r.adXyz, block.adXyz, sizeof r.adXyz);
        std::memcpy(r.adLocal, block.adGeo, sizeof r.adLocal);
    }
    r.adCov[0] = r.adCov[2] = r.adCov[5] = variance;
    r.lCovKind = 1;
    r.dTime = time;
    r.sStatus = 0;
    return r;
}

// Two epochs one second apart are set up: X offset 0 m and velocity 1 m/s at 100 s, 2 m and 3 m/s
// at 101 s. The position variance falls from 4 to 1. The tests interpolate between the snapshot
// and the current slots.
class TimeTagTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_store.init(false), 0);
        m_tags.reset();
        // Epoch 100 s as the snapshot, 101 s as the current output, station 1.
        m_store.storeRecord(solution(100.0, 0.0, 4.0, false), 2);
        m_store.storeRecord(solution(100.0, 1.0, 1.0, true), 3);
        m_store.setSlot(1, 2, 0);
        m_store.setSlot(1, 3, 1);
        // The snapshot has to be taken while the slots still point to records 2 and 3; the later
        // epoch is mapped to records 4 and 5 afterwards.
        m_store.takeSnapshot(2);
        m_store.storeRecord(solution(101.0, 2.0, 1.0, false), 4);
        m_store.storeRecord(solution(101.0, 3.0, 1.0, true), 5);
        m_store.setSlot(1, 4, 0);
        m_store.setSlot(1, 5, 1);
    }

    // The store and the time tags of one tools object, as in an engine.
    CCalPositionTools m_tools{nullptr, nullptr, nullptr, nullptr, nullptr};
    // Both references bind to m_tools, which therefore has to be declared first.
    CCompInfo& m_store = m_tools;
    CTimeTag& m_tags = m_tools;
};

TEST_F(TimeTagTest, InterpolatesBetweenTheEpochsAndFreesTheEntry)
{
    ASSERT_EQ(m_tags.addRequest(1, 77, 100.25), 0);
    uint16_t id = 0;
    CompInfoRecT pos, vel;
    ASSERT_EQ(m_tags.interpolate(1, 1, &id, &pos, &vel), 0);
    EXPECT_EQ(id, 77);
    // A quarter of the way from 0 m to 2 m is 0.5 m; likewise the velocity below is 1 + 0.25 * (3
    // - 1) = 1.5 m/s.
    EXPECT_NEAR(pos.adXyz[0], -3978242.0 + 0.5, 1e-9);
    EXPECT_EQ(pos.dTime, 100.25);
    EXPECT_EQ(pos.adCov[0], 4.0); // the larger covariance
    EXPECT_NEAR(vel.adXyz[0], 1.5, 1e-12);
    // The answered request has left the table, so the same question finds nothing.
    EXPECT_EQ(m_tags.interpolate(1, 1, &id, &pos, &vel), TAG_NOTHING_YET);
}

TEST_F(TimeTagTest, RequestAtThePreviousEpochGetsThePreviousSolution)
{
    ASSERT_EQ(m_tags.addRequest(1, 5, 100.0005), 0);
    uint16_t id = 0;
    CompInfoRecT pos, vel;
    ASSERT_EQ(m_tags.interpolate(1, 1, &id, &pos, &vel), 0);
    // Interpolating over 0.5 ms would move X by 1 mm. The nearly exact comparison shows that the
    // previous solution is returned unchanged.
    EXPECT_DOUBLE_EQ(pos.adXyz[0], -3978242.0);
}

TEST_F(TimeTagTest, LaterRequestsWaitAndExpire)
{
    ASSERT_EQ(m_tags.addRequest(1, 9, 101.5), 0);
    uint16_t id = 0;
    CompInfoRecT pos, vel;
    // 101.5 s lies after the current epoch, so the request stays in the table instead of being
    // extrapolated.
    EXPECT_EQ(m_tags.interpolate(1, 1, &id, &pos, &vel), TAG_NOTHING_YET);
    // The request belongs to station 1, so station 0 has nothing to answer.
    EXPECT_EQ(m_tags.interpolate(0, 1, &id, &pos, &vel), TAG_NOTHING_YET);
    // At 103.0 s the request is exactly 1.5 s old and is kept; it expires only when older than
    // that, as at 103.01 s. Expiry removes it, so the last call finds nothing.
    EXPECT_EQ(m_tags.expire(103.0, 1.5, &id), 0);
    EXPECT_EQ(m_tags.expire(103.01, 1.5, &id), TAG_EXPIRED);
    EXPECT_EQ(id, 9);
    EXPECT_EQ(m_tags.expire(200.0, 1.5, &id), 0);
}

TEST_F(TimeTagTest, TenRequestsAtMostAndLateAnswers)
{
    for (uint16_t i = 0; i < CTimeTag::ENTRIES; ++i) {
        ASSERT_EQ(m_tags.addRequest(1, i, 98.0), 0);
    }
    // A full table refuses a new request even when its time could be answered, and the ten waiting
    // ones are not displaced.
    EXPECT_EQ(m_tags.addRequest(1, 10, 100.5), TAG_TABLE_FULL);
    // Two seconds before the previous epoch: answered, but late.
    uint16_t id = 99;
    CompInfoRecT pos, vel;
    // The request with id 0 was entered first and is answered first. The status only marks it as
    // late; the position is still filled in.
    EXPECT_EQ(m_tags.interpolate(1, 1, &id, &pos, &vel), TAG_EXPIRED);
    EXPECT_EQ(id, 0);
    // The motion of 2 m per second is carried back 2 s from the snapshot, which gives -4 m.
    EXPECT_NEAR(pos.adXyz[0], -3978242.0 - 4.0, 1e-9);
}

} // namespace
