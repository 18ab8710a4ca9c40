/*
 * Exercises intrusive reference counting, where the count lives in the object and RefCountPtrC
 * raises and lowers it. An object made by a plain new expression carries a heap mark, and dropping
 * its count from 1 to 0 deletes it; stack, array and placement objects start without the mark. The
 * pending allocation count must be back at 0 after a new expression, whether it succeeds or
 * throws, so that no later object picks up a stale mark.
 */
#include "GMP_RefCount.h"
#include "GMP_RefCountPtr.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace {

// Counts destructions so a test sees exactly when an object is freed.
struct CountedC : GMP::RefCountC {
    explicit CountedC(int* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~CountedC() override
    {
        if (m_destroyed != nullptr) {
            ++*m_destroyed;
        }
    }
    // Not owned: the counter must outlive the object, and null turns counting off.
    int* m_destroyed;
};

struct DerivedC : CountedC {
    using CountedC::CountedC;
};

// The base is already constructed when the body throws, so the failure comes after RefCountC's
// constructor has run.
struct ThrowingC : GMP::RefCountC {
    ThrowingC() { throw std::runtime_error("construction failed"); }
};

struct HolderC : GMP::RefCountC {
    // The mark is stored here because a temporary argument is gone by the time the test can look.
    explicit HolderC(const CountedC& inner) : m_heldMark(inner.IsOnHeapAllocated()) {}
    bool m_heldMark;
};

TEST(RefCount, HeapObjectIsDeletedByLastRelease)
{
    int destroyed = 0;
    {
        GMP::RefCountPtrC<CountedC> a(new CountedC(&destroyed));
        EXPECT_TRUE(a->IsOnHeapAllocated());
        GMP::RefCountPtrC<CountedC> b = a;
        EXPECT_EQ(2u, a->GetReferenceCount());
        a = nullptr;
        EXPECT_EQ(0, destroyed);
    }
    EXPECT_EQ(1, destroyed);
    EXPECT_EQ(0, GMP::RefCountC::GetPendingAllocationCount());
}

TEST(RefCount, StackObjectSurvivesItsLastPointer)
{
    int destroyed = 0;
    {
        CountedC onStack(&destroyed);
        EXPECT_FALSE(onStack.IsOnHeapAllocated());
        {
            GMP::RefCountPtrC<CountedC> p(&onStack);
            EXPECT_EQ(1u, onStack.GetReferenceCount());
        }
        EXPECT_EQ(0u, onStack.GetReferenceCount());
        EXPECT_EQ(0, destroyed);
        // Releasing at count 0 returns 0 and leaves the object alone; its scope then destroys it
        // exactly once.
        EXPECT_EQ(0u, onStack.Release());
    }
    EXPECT_EQ(1, destroyed);
}

TEST(RefCount, OnlyTheNewObjectIsMarked)
{
    GMP::RefCountPtrC<CountedC> heap(new CountedC());
    CountedC later;
    EXPECT_TRUE(heap->IsOnHeapAllocated());
    EXPECT_FALSE(later.IsOnHeapAllocated());
}

TEST(RefCount, TemporaryBuiltDuringNewExpressionIsNotMarked)
{
    // The argument is constructed after the allocation: it must not take
    // the mark that belongs to the allocated object.
    GMP::RefCountPtrC<HolderC> holder(new HolderC(CountedC()));
    EXPECT_FALSE(holder->m_heldMark);
    EXPECT_TRUE(holder->IsOnHeapAllocated());
    EXPECT_EQ(0, GMP::RefCountC::GetPendingAllocationCount());
}

TEST(RefCount, FailedConstructionLeavesNothingPending)
{
    EXPECT_THROW(new ThrowingC(), std::runtime_error);
    EXPECT_EQ(0, GMP::RefCountC::GetPendingAllocationCount());
    CountedC onStack;
    EXPECT_FALSE(onStack.IsOnHeapAllocated());
}

TEST(RefCount, ArrayAndPlacementObjectsAreNotMarked)
{
    CountedC* array = new CountedC[3];
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(array[i].IsOnHeapAllocated());
    }
    delete[] array;
    alignas(CountedC) unsigned char storage[sizeof(CountedC)];
    CountedC* placed = new (storage) CountedC();
    EXPECT_FALSE(placed->IsOnHeapAllocated());
    placed->~CountedC();
}

TEST(RefCount, CopyTakesCountAndMark)
{
    GMP::RefCountPtrC<CountedC> heap(new CountedC());
    CountedC copy(*heap);
    // The 1 is copied from the count that heap holds on the original; no pointer refers to the
    // copy.
    EXPECT_EQ(1u, copy.GetReferenceCount());
    EXPECT_TRUE(copy.IsOnHeapAllocated());
}

TEST(RefCount, ReleaseAtZeroDoesNothing)
{
    int destroyed = 0;
    CountedC* p = new CountedC(&destroyed);
    EXPECT_EQ(0u, p->Release());
    EXPECT_EQ(0, destroyed);
    // The object is still alive at count 0, so it can go to 1 and back; that second release
    // deletes it, and p dangles afterwards.
    p->AddRef();
    EXPECT_EQ(0u, p->Release());
    EXPECT_EQ(1, destroyed);
}

TEST(RefCountPtr, SelfAssignmentKeepsTheObject)
{
    int destroyed = 0;
    GMP::RefCountPtrC<CountedC> p(new CountedC(&destroyed));
    CountedC* raw = p.Get();
    // Releasing the old pointer before adding the new reference would take the count from 1 to 0
    // and delete the object being assigned.
    p = raw;
    p = std::as_const(p); // assigned to itself
    EXPECT_EQ(0, destroyed);
    EXPECT_EQ(1u, p->GetReferenceCount());
}

TEST(RefCountPtr, CheckedAssignmentHoldsOnlyMatchingClass)
{
    GMP::RefCountPtrC<CountedC> base(new CountedC());
    GMP::RefCountPtrC<DerivedC> derived;
    derived.AssignChecked(base.Get());
    EXPECT_FALSE(derived);
    GMP::RefCountPtrC<CountedC> other(new DerivedC());
    // The static type is CountedC but the object is a DerivedC, so it is accepted, and other and
    // derived make the count 2.
    derived.AssignChecked(other.Get());
    EXPECT_TRUE(derived);
    EXPECT_EQ(2u, other->GetReferenceCount());
}

} // namespace
