// The 100-entry position ring: handles, stale handles, failed epochs and
// the lookups by kind and rate.
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/Csc_Sta/CSC_STA_PendingNotifications.h"
#include "Csc/Csc_Sta/CSC_STA_PositionCollection.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using CSC::STA::PendingNotificationsC;
using CSC::STA::PositionCollectionC;

struct RecorderT : BSS::TSK::ObserverC {
    void update(unsigned short event, unsigned long param) override { events.emplace_back(event, param); }
    std::vector<std::pair<unsigned short, unsigned long>> events;
};

class PositionCollectionTest : public ::testing::Test {
protected:
    // A computed position of class 35/2 at the given millisecond of week.
    uint16_t add(uint32_t ms, int32_t subClass = 2)
    {
        POS::PositionC position;
        position.setCoordinateClass(ODM::PositionC::CoordinateClassEnumT{35});
        position.setCoordinateSubClass(ODM::PositionC::CoordinateSubClassEnumT{subClass});
        // The third ordinate carries the epoch in seconds, so a position read back shows which
        // entry it came from.
        position.setCoords(ODM::CoordinatePointC(0.8, 0.2, ms * 0.001));
        POS::GPSMeasDataC meas;
        meas.time = SDI::GPSTimeC(1316, ms);
        PendingNotificationsC n;
        const uint16_t handle = collection.addPosition(position, meas, n);
        // Events are only queued by addPosition. Sending them here means the recorders have them
        // by the time add() returns.
        n.send();
        return handle;
    }
    void fail(uint32_t ms, bool keepStatic)
    {
        PendingNotificationsC n;
        collection.calcFailed(BSS::TIM::GpsC(1316, ms), BSS::TIM::GpsC(0, 0), keepStatic, n);
        n.send();
    }

    PositionCollectionC collection;
};

TEST_F(PositionCollectionTest, HandlesGoStaleAfterOneHundredNewerEntries)
{
    const uint16_t first = add(1000);
    // The low byte of a handle is the entry's place in the ring.
    EXPECT_EQ(first & 0xFF, 0);
    std::vector<uint16_t> handles{first};
    for (uint32_t i = 1; i < 100; ++i) {
        handles.push_back(add(1000 + i * 1000));
    }
    POS::PositionC position;
    EXPECT_EQ(collection.getPosition(first, &position, nullptr), CPI::RC_OK);
    // The 101st entry returns to place 0. The rest of the handle must differ, as that is how the
    // old handle is recognised as stale.
    const uint16_t reused = add(200000);
    EXPECT_EQ(reused & 0xFF, 0);
    EXPECT_NE(reused, first);
    EXPECT_EQ(collection.getPosition(first, &position, nullptr), CPI::RC_NOTOK);
    EXPECT_EQ(collection.getPosition(handles[1], &position, nullptr), CPI::RC_OK);
    // handles[1] was added at 1000 + 1 * 1000 ms, hence 2.0.
    EXPECT_DOUBLE_EQ(position.getCoords().getOrd3(), 2.0);
    EXPECT_EQ(collection.getPositionHandleLast(0), reused);
}

TEST_F(PositionCollectionTest, FailedEpochWithStaticKeptLowersEveryStateToTwo)
{
    RecorderT type, used, positions;
    type.attach(collection.getPositionTypeSubject());
    positions.attach(collection.getPositionSubject());
    const uint16_t h = add(1000);
    add(2000);
    fail(3000, true);
    // After the failure kind 0 finds nothing, while kind 1 still finds the kept position.
    EXPECT_EQ(collection.getPositionHandleLast(0), PositionCollectionC::NO_HANDLE);
    EXPECT_NE(collection.getPositionHandleLast(1), PositionCollectionC::NO_HANDLE);
    // The newest entry, at 2000 ms, lies on the 1000 ms rate, so both lookups must meet at it.
    EXPECT_EQ(collection.getPositionHandleLastForRate(1000, 1), collection.getPositionHandleLast(1));
    // A failed epoch is announced with the handle still usable as event and RC_NA as parameter.
    EXPECT_EQ(positions.events.back().second, static_cast<unsigned long>(CPI::RC_NA));
    EXPECT_EQ(positions.events.back().first, collection.getPositionHandleLast(1));
    // One event from the first add and one from the failure: the second add repeats state and
    // class, so it must stay silent.
    ASSERT_EQ(type.events.size(), 2u);
    // The parameter packs the class above the lower 16 bits and the subclass into them, here 35
    // and 2.
    EXPECT_EQ(type.events[0], (std::pair<unsigned short, unsigned long>{3, 35u * 65536u + 2u}));
    EXPECT_EQ(type.events[1].first, 2);
    // Without the static position kept, kind 1 must lose its entry as well, and the announcement
    // carries NO_HANDLE.
    fail(4000, false);
    EXPECT_EQ(collection.getPositionHandleLast(1), PositionCollectionC::NO_HANDLE);
    EXPECT_EQ(positions.events.back().first, PositionCollectionC::NO_HANDLE);
    POS::PositionC p;
    EXPECT_EQ(collection.getPosition(h, &p, nullptr), CPI::RC_OK); // kept, only its state changed
}

TEST_F(PositionCollectionTest, LookupByRateSkipsOffRateEntriesAndStopsAtWeakerStates)
{
    add(1000);
    fail(1500, false);
    add(2000);
    add(2500);
    add(2700);
    struct CaseT {
        unsigned long rate;
        unsigned char kind;
        uint32_t expectedMs; // 0: none
    };
    // The newest entry on the rate wins. For 1000 the entries at 2700 and 2500 are passed over and
    // 2000 is found; for 500 it is 2500, for 100 it is 2700. No entry is a multiple of 3000, and
    // rate 0 or the unknown kind 7 must find nothing.
    const CaseT cases[] = {
        {1000, 0, 2000}, {500, 0, 2500}, {100, 0, 2700}, {3000, 0, 0}, {0, 0, 0}, {1000, 7, 0},
    };
    for (const CaseT& c : cases) {
        const uint16_t handle = collection.getPositionHandleLastForRate(c.rate, c.kind);
        if (c.expectedMs == 0) {
            EXPECT_EQ(handle, PositionCollectionC::NO_HANDLE) << c.rate;
            continue;
        }
        POS::GPSMeasDataC meas;
        // Either output pointer may be null when only the other part is wanted.
        ASSERT_EQ(collection.getPosition(handle, nullptr, &meas), CPI::RC_OK) << c.rate;
        EXPECT_EQ(meas.time.getMilliseconds(), c.expectedMs) << c.rate;
    }
}

TEST_F(PositionCollectionTest, UserRateAnnouncesOnlyEpochsOnItsRateAndZeroAnnouncesNone)
{
    RecorderT user;
    user.attach(collection.getUserPositionSubject());
    add(1000);
    add(1500);
    // No rate has been set yet, so neither epoch is announced.
    EXPECT_TRUE(user.events.empty());
    collection.setUserRate(1000);
    add(2000);
    add(2500);
    // At a rate of 1000 the epoch at 2000 is announced and the one at 2500 is not.
    EXPECT_EQ(user.events.size(), 1u);
}

TEST_F(PositionCollectionTest, EmptyCollectionReportsClassFiftyAndNoCoordinates)
{
    // Preset to a value other than 0, so that the check below proves the call writes it.
    unsigned char state = 9;
    ODM::PositionC::CoordinateClassEnumT c{};
    ODM::PositionC::CoordinateSubClassEnumT s{};
    collection.getPositionType(state, c, s);
    EXPECT_EQ(state, 0);
    EXPECT_EQ(static_cast<int32_t>(c), 50);
    double x, y, z;
    EXPECT_EQ(collection.getLastCoords(x, y, z), CPI::RC_NA);
    EXPECT_EQ(collection.getPositionTiming(nullptr, nullptr), CPI::RC_NA);
    fail(1000, true); // no entry: the state stays 0
    collection.getPositionType(state, c, s);
    EXPECT_EQ(state, 0);
}

} // namespace
