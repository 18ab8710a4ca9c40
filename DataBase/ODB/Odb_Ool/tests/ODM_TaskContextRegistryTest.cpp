#include "ODB/Odb_Ool/ODM_TaskContext.h"
#include "ODB/Odb_Ool/ODM_TaskContextRegistry.h"

#include <gtest/gtest.h>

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
