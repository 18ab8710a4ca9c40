#include "ODB/Odb_Ool/ODM_NamedMutex.h"
#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"
#include "ODB/Odb_Ool/ODM_TaskContext.h"
#include "ODB/Odb_Ool/ODM_TaskContextRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using ODM::TaskContextC;
using ODM::TaskContextRegistryC;

// Each test starts and ends without a registry.
class TaskContextRegistry : public ::testing::Test {
protected:
    void SetUp() override { TaskContextRegistryC::deleteInstance(); }
    void TearDown() override { TaskContextRegistryC::deleteInstance(); }
};

// Stands for a transaction: contexts only keep the pointer.
ODM::d_TransactionC* fakeTransaction(int& storage)
{
    return reinterpret_cast<ODM::d_TransactionC*>(&storage);
}

TEST_F(TaskContextRegistry, EachThreadSeesItsOwnContext)
{
    TaskContextRegistryC* registry = TaskContextRegistryC::getInstance();
    ASSERT_NE(nullptr, registry);
    EXPECT_EQ(registry, TaskContextRegistryC::getInstance());
    EXPECT_EQ(nullptr, registry->getContext());

    int mainTransaction = 0;
    int otherTransaction = 0;
    auto* mine = new TaskContextC;
    mine->setTransaction(fakeTransaction(mainTransaction));
    registry->setContext(mine);
    std::thread other([&] {
        EXPECT_EQ(nullptr, registry->getContext());
        auto* its = new TaskContextC;
        its->setTransaction(fakeTransaction(otherTransaction));
        registry->setContext(its);
        ASSERT_EQ(its, registry->getContext());
        EXPECT_EQ(fakeTransaction(otherTransaction), registry->getContext()->getTransaction());
    });
    other.join();
    ASSERT_EQ(mine, registry->getContext());
    EXPECT_EQ(fakeTransaction(mainTransaction), mine->getTransaction());
}

TEST_F(TaskContextRegistry, ContextStaysForTheNextUseAndIsReplacedWhole)
{
    TaskContextRegistryC* registry = TaskContextRegistryC::getInstance();
    int transaction = 0;
    auto* first = new TaskContextC;
    first->setTransaction(fakeTransaction(transaction));
    registry->setContext(first);
    first->setTransaction(nullptr);  // the transaction went
    EXPECT_EQ(first, registry->getContext());

    registry->setContext(nullptr);
    EXPECT_EQ(first, registry->getContext());
    registry->setContext(first);
    EXPECT_EQ(first, registry->getContext());

    auto* second = new TaskContextC;  // the first is deleted (the leak checker would say otherwise)
    registry->setContext(second);
    EXPECT_EQ(second, registry->getContext());
    EXPECT_EQ(nullptr, second->getTransaction());
}

TEST_F(TaskContextRegistry, AThreadNeverFindsTheContextOfAnEndedThread)
{
    TaskContextRegistryC* registry = TaskContextRegistryC::getInstance();
    for (int i = 0; i < 20; ++i) {
        std::thread thread([&] {
            EXPECT_EQ(nullptr, registry->getContext()) << i;
            registry->setContext(new TaskContextC);
        });
        thread.join();
    }
}

// A thread's context goes when the thread ends; the others' stay.
TEST_F(TaskContextRegistry, AnEndedThreadsContextGoesWithIt)
{
    TaskContextRegistryC* registry = TaskContextRegistryC::getInstance();
    registry->setContext(new TaskContextC);
    for (int i = 0; i < 5; ++i) {
        std::thread thread([&] {
            registry->setContext(new TaskContextC);
            EXPECT_EQ(2u, registry->contextCount()) << i;
        });
        thread.join();
        EXPECT_EQ(1u, registry->contextCount()) << "the ended thread's context stayed, " << i;
    }
    // A thread that ends after its registry was deleted and made again
    // leaves the new one alone.
    std::atomic<int> step{0};
    std::thread late([&] {
        registry->setContext(new TaskContextC);
        step = 1;
        while (step.load() != 2) {
            std::this_thread::yield();
        }
    });
    while (step.load() != 1) {
        std::this_thread::yield();
    }
    TaskContextRegistryC::deleteInstance();
    TaskContextRegistryC* again = TaskContextRegistryC::getInstance();
    again->setContext(new TaskContextC);
    step = 2;
    late.join();
    EXPECT_EQ(1u, again->contextCount());
}

// A thread begins a transaction right after its last one was destroyed on
// another thread, which takes that one out of every context at the same
// time: the thread's new transaction stays. A forget that looked at the
// context and then cleared it would, now and then, clear the new one the
// thread set in between; the thread checks after each set, many times over.
TEST_F(TaskContextRegistry, ForgettingATransactionOnAnotherThreadLeavesEachThreadsOwn)
{
    TaskContextRegistryC* registry = TaskContextRegistryC::getInstance();
    int own[2] = {};
    int destroyed = 0;
    std::atomic<bool> done{false};
    std::atomic<int> lost{0};
    std::thread setter([&] {
        auto* context = new TaskContextC;
        registry->setContext(context);
        for (int i = 0; i < 1000000 && lost.load() == 0; ++i) {
            context->setTransaction(fakeTransaction(destroyed));
            context->setTransaction(fakeTransaction(own[i % 2]));
            if (registry->getContext()->getTransaction() != fakeTransaction(own[i % 2])) {
                lost = i + 1;
            }
        }
        done = true;
    });
    while (!done.load()) {
        registry->forgetTransaction(fakeTransaction(destroyed));
    }
    setter.join();
    EXPECT_EQ(0, lost.load()) << "the thread's own transaction was taken out at set " << lost.load();
}

// A thread ends while the object layer's clean-up deletes the registry:
// the ending thread, already past its look at the registry and waiting for
// the task-context mutex, must not then take its context out of a registry
// deleted meanwhile (the address checker the suite is built with reports
// the freed registry). Here the test holds that mutex until the deleting
// thread has had the chance to delete.
TEST_F(TaskContextRegistry, AThreadEndingWhileTheRegistryIsDeletedLeavesItWhole)
{
    TaskContextRegistryC* registry = TaskContextRegistryC::getInstance();
    ODM::NamedMutexC* mutex = ODM::NamedMutexC::getTaskContextMutex();
    ASSERT_NE(nullptr, mutex);
    std::promise<void> contextSet;
    std::promise<void> end;
    std::thread ending([&] {
        registry->setContext(new TaskContextC);
        contextSet.set_value();
        end.get_future().wait();
    });
    contextSet.get_future().wait();
    std::future<void> deleted;
    {
        ODM::ObjectLayerLockC held(mutex);
        const unsigned waitingBefore = mutex->waiting();
        end.set_value();
        while (mutex->waiting() == waitingBefore) {  // the thread waits for the mutex at its end
            std::this_thread::yield();
        }
        deleted = std::async(std::launch::async, [] { TaskContextRegistryC::deleteInstance(); });
        // Not an assertion: a registry deleted without waiting for the thread is deleted by now.
        (void)deleted.wait_for(std::chrono::milliseconds(500));
    }
    ending.join();
    deleted.get();
    TaskContextRegistryC* again = TaskContextRegistryC::getInstance();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(0u, again->contextCount());
}

TEST_F(TaskContextRegistry, DeletedRegistryIsMadeAgainEmpty)
{
    TaskContextRegistryC::getInstance()->setContext(new TaskContextC);
    TaskContextRegistryC::deleteInstance();
    TaskContextRegistryC::deleteInstance();
    TaskContextRegistryC* registry = TaskContextRegistryC::getInstance();
    ASSERT_NE(nullptr, registry);
    EXPECT_EQ(nullptr, registry->getContext());
}

}  // namespace
