/*
 * Tests reference counting, handle rings, rate lists and unique ids. A counter of living objects
 * shows when a shared object is really deleted. Two tests capture standard output to find the text
 * of a panic, and rely on the panic returning.
 */
#include "Bss/Bss_Uti/BSS_UTI_RateList.h"
#include "Bss/Bss_Uti/BSS_UTI_RefCounter.h"
#include "Bss/Bss_Uti/BSS_UTI_RingCollection.h"
#include "Bss/Bss_Uti/BSS_UTI_SmartPtr.h"
#include "Bss/Bss_Uti/BSS_UTI_UniqueId.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>
#include <utility>

using namespace BSS::UTI;

namespace {

// Raises the test's counter when built and lowers it when destroyed; the counter is held by
// reference and must outlive the object.
struct CountedT : ProtectedRefCounterC {
    explicit CountedT(int& alive) : m_alive(alive) { ++m_alive; }
    ~CountedT() override { --m_alive; }
    int& m_alive;
    std::string m_payload = std::string(64, 'p'); // heap memory for AddressSanitizer to watch
};

} // namespace

TEST(SmartPtrC, LastReleaseDeletesAndSelfAssignmentKeepsAlive)
{
    int alive = 0;
    {
        // The object starts with count 0, and the pointer's constructor raises it to 1.
        SmartPtrC<CountedT> first(new CountedT(alive));
        EXPECT_EQ(first->getRefCount(), 1u);
        {
            SmartPtrC<CountedT> copy(first);
            EXPECT_EQ(first->getRefCount(), 2u);
        }
        // The count goes from 1 to 2 and back, here and in the next assignment; releasing first
        // would delete the object.
        first = std::as_const(first); // assigned to itself
        first = first.get();
        EXPECT_EQ(first->getRefCount(), 1u);
        EXPECT_EQ(alive, 1);

        SmartPtrC<CountedT> none;
        SmartPtrC<CountedT> alsoNone(none);
        EXPECT_TRUE(alsoNone == nullptr);
        // `first` is null from here on, so its destructor releases nothing and `alive` is not
        // lowered twice.
        first = none; // releases the last reference
        EXPECT_EQ(alive, 0);
    }
    EXPECT_EQ(alive, 0);
}

TEST(SmartPtrC, SharedAcrossThreads)
{
    int alive = 0;
    SmartPtrC<CountedT> shared(new CountedT(alive));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Capturing by value gives each thread a reference of its own, while the loop adds and
        // drops another 1000 times.
        threads.emplace_back([shared] {
            for (int i = 0; i < 1000; ++i) {
                SmartPtrC<CountedT> local(shared);
                EXPECT_EQ(local->m_payload.size(), 64u);
            }
        });
    }
    for (auto& t : threads) {
        t.join();
    }
    // Holds only if no increment or decrement was lost between the threads.
    EXPECT_EQ(shared->getRefCount(), 1u);
    shared = nullptr;
    EXPECT_EQ(alive, 0);
}

TEST(RefCounterC, ReleaseAtZeroPanicsAndChangesNothing)
{
    struct PlainT : RefCounterC {};
    // Lives on the stack, so release() must not reach delete: releaseOnly returns false for a
    // count of 0.
    PlainT object; // never shared: count 0
    testing::internal::CaptureStdout();
    object.release();
    EXPECT_NE(testing::internal::GetCapturedStdout().find("m_ulRefCount != 0"), std::string::npos);
    EXPECT_EQ(object.getRefCount(), 0u);
}

TEST(RingCollectionC, HandlesStayValidUntilTheirSlotIsReused)
{
    RingCollectionC<std::string, 3> ring;
    const uint16_t first = ring.add("one");
    EXPECT_EQ(first, 0x0100);
    // Braces evaluate the adds from left to right, giving 0x0100, 0x0101, 0x0102 and, with slot 0
    // reused in the second lap, 0x0200.
    std::vector<uint16_t> handles{first, ring.add("two"), ring.add("three"), ring.add("four")};
    EXPECT_EQ(ring.getMgr().getTail(), 1);
    std::string value;
    // Slot 0 now answers to 0x0200, so the old handle 0x0100 no longer matches.
    EXPECT_FALSE(ring.get(first, value));
    const char* expected[] = {"two", "three", "four"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ring.get(handles[i + 1], value));
        EXPECT_EQ(value, expected[i]);
    }
    const RingCollectionMgrC& mgr = ring.getMgr();
    EXPECT_EQ(mgr.getNext(0), RingCollectionMgrC::NONE);     // head
    EXPECT_EQ(mgr.getPrevious(1), RingCollectionMgrC::NONE); // tail
    // Slot 0 is the newest record, and the one before it lies across the wrap in slot 2.
    EXPECT_EQ(mgr.getPrevious(0), 2);
    EXPECT_EQ(mgr.getNext(1), 2);
}

TEST(RingCollectionMgrC, GenerationCyclesFrom254ToOne)
{
    // With a single slot each add starts a new lap, so 254 adds reach generation 254 and the next
    // returns to 1.
    RingCollectionMgrC mgr(1);
    for (int i = 0; i < 254; ++i) {
        mgr.add();
    }
    EXPECT_EQ(mgr.getHndHead(), 254 * 256);
    mgr.add();
    EXPECT_EQ(mgr.getHndHead(), 0x0100);
}

TEST(RingCollectionMgrC, OversizedRingPanics)
{
    testing::internal::CaptureStdout();
    RingCollectionMgrC mgr(255);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("uiRingSize < 255"), std::string::npos);
}

TEST(RateListC, UpdateFollowsEveryChange)
{
    struct CountingListT : RateListC {
        void update() override { ++updates; }
        int updates = 0;
    } list;
    RateNodeC a(100), b(200);
    list.attach(&a);
    list.attach(&b);
    list.detach(&a);
    EXPECT_EQ(list.updates, 3);
    EXPECT_EQ(list.getNumOfNodes(), 1u);
    // The cast holds because only RateNodeC objects were attached.
    EXPECT_EQ(static_cast<RateNodeC*>(list.getFirst())->getRate(), 200u);
}

TEST(UniqueId, WeekAndMillisecondsOfNow)
{
    // The id's time must lie between two readings taken around the call; equality is allowed, as
    // all may fall in the same millisecond.
    const BSS::TIM::GpsC before = BSS::TIM::GpsC::getCurrentTime();
    unsigned long id[2] = {};
    BSS_UTI_generateUniqueId(id);
    const BSS::TIM::GpsC after = BSS::TIM::GpsC::getCurrentTime();
    const BSS::TIM::GpsC stamp(static_cast<unsigned short>(id[0] & 0xFFFF), id[1]);
    EXPECT_LE(before, stamp);
    EXPECT_LE(stamp, after);
    // Where unsigned long has 64 bits, this shows that the first word stays within 32.
    EXPECT_LE(id[0] >> 16, 0xFFFFu);
}
