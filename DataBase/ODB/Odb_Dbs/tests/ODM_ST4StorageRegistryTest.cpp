/*
 * Checks the registry that records which storage holds which database key, with what access status
 * and project handle. A table of cases registers holders and then puts one request to checkOpen,
 * getOpenState and getHandle; two further tests follow replacement, removal and isOpenElsewhere
 * step by step. The registry is one shared instance, so the fixture deletes it around each test
 * and the table loop deletes it again for each case.
 */
#include "ODB/Odb_Dbs/ODM_ST4StorageRegistry.h"

#include "ODB/Odb_Ool/ODM_ObjectLayerLock.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using ODM::AccessStatusEnumT;
using ODM::ST4StorageRegistryC;

constexpr const char* c_jobKey = "Job@C:,WORK(Arvena_Strata4)";

// The registry only compares storages; it never calls them.
std::array<char, 4> s_registryTestStorages{};

// Each index gives a distinct address, which is all that is needed to tell four storages apart;
// at() throws for an index above 3. No ST4StorageC lives at these addresses, so the pointer must
// not be dereferenced.
const ODM::ST4StorageC* registryTestStorage(std::size_t index)
{
    return reinterpret_cast<const ODM::ST4StorageC*>(&s_registryTestStorages.at(index));
}

// Holds the registry mutex while getOpenState runs; the tests call checkOpen and getHandle without
// taking it. The lock goes only after the return value is formed.
AccessStatusEnumT openStateOf(ST4StorageRegistryC& registry, const std::string& key)
{
    ODM::ObjectLayerLockC lock(ODM::NamedMutexC::getST4StorageRegistryMutex());
    return registry.getOpenState(key);
}

class ST4StorageRegistry : public ::testing::Test {
protected:
    void SetUp() override { ST4StorageRegistryC::deleteInstance(); }
    void TearDown() override { ST4StorageRegistryC::deleteInstance(); }
};

struct HolderT {
    AccessStatusEnumT status;
    short handle;
};

struct OpenCaseT {
    const char* what;
    std::vector<HolderT> holders;  // storages 0, 1, ... hold c_jobKey so
    const char* requestedKey;
    AccessStatusEnumT requested;
    ST4StorageRegistryC::OpenCheckT answer;
    AccessStatusEnumT openState;  // of the requested key
    short handle;                 // getHandle of the requested key
};

TEST_F(ST4StorageRegistry, OpenChecksFollowTheStrongestHolder)
{
    using ODM::AS_Exclusive;
    using ODM::AS_Not_Open;
    using ODM::AS_Read_Only;
    using ODM::AS_Read_Write;
    constexpr auto Free = ST4StorageRegistryC::OC_Free;
    constexpr auto Refused = ST4StorageRegistryC::OC_Refused;
    constexpr auto Shared = ST4StorageRegistryC::OC_Shared;
    // The rules behind the rows: an exclusive request is refused while there is an open holder, an
    // exclusive holder refuses the requests made against it, and read-only and read-write share in
    // both orders. The reported state is the strongest one, so read-only plus read-write gives
    // read-write whichever came first. A not-open request or an empty key is refused even where
    // nothing stands in its way.
    const std::vector<OpenCaseT> cases{
        {"open nowhere, read-only", {}, c_jobKey, AS_Read_Only, Free, AS_Not_Open, -1},
        {"open nowhere, read-write", {}, c_jobKey, AS_Read_Write, Free, AS_Not_Open, -1},
        {"open nowhere, exclusive", {}, c_jobKey, AS_Exclusive, Free, AS_Not_Open, -1},
        {"open nowhere, not-open", {}, c_jobKey, AS_Not_Open, Refused, AS_Not_Open, -1},
        {"empty key", {{AS_Read_Only, 3}}, "", AS_Read_Only, Refused, AS_Not_Open, -1},
        {"read-only then read-write", {{AS_Read_Only, 3}, {AS_Read_Write, 3}}, c_jobKey, AS_Read_Only, Shared,
         AS_Read_Write, 3},
        {"read-write then read-only", {{AS_Read_Write, 4}, {AS_Read_Only, 4}}, c_jobKey, AS_Read_Write, Shared,
         AS_Read_Write, 4},
        {"exclusive against read-only", {{AS_Read_Only, 5}}, c_jobKey, AS_Exclusive, Refused, AS_Read_Only, 5},
        {"read-only against read-write", {{AS_Read_Write, 6}}, c_jobKey, AS_Read_Only, Shared, AS_Read_Write, 6},
        {"read-only against exclusive", {{AS_Exclusive, 7}}, c_jobKey, AS_Read_Only, Refused, AS_Exclusive, 7},
        {"exclusive after read-only", {{AS_Read_Only, 7}, {AS_Exclusive, 7}}, c_jobKey, AS_Read_Write, Refused,
         AS_Exclusive, 7},
        {"a closed entry counts for nothing", {{AS_Not_Open, 8}}, c_jobKey, AS_Exclusive, Free, AS_Not_Open, -1},
        {"another database", {{AS_Exclusive, 9}}, "Job2@C:,WORK(Arvena_Strata4)", AS_Exclusive, Free, AS_Not_Open,
         -1},
        // The record layer takes these names for one project.
        {"name in other case, exclusive holder", {{AS_Exclusive, 10}}, "JOB@C:,WORK(Arvena_Strata4)", AS_Read_Only,
         Refused, AS_Exclusive, 10},
        {"name in other case, shared holder", {{AS_Read_Write, 11}}, "job@C:,WORK(Arvena_Strata4)", AS_Exclusive,
         Refused, AS_Read_Write, 11},
        {"name in other case, sharing", {{AS_Read_Only, 12}}, "JOB@C:,WORK(Arvena_Strata4)", AS_Read_Write, Shared,
         AS_Read_Only, 12},
    };
    for (const OpenCaseT& c : cases) {
        SCOPED_TRACE(c.what);
        ST4StorageRegistryC::deleteInstance();
        ST4StorageRegistryC* registry = ST4StorageRegistryC::getInstance();
        for (std::size_t i = 0; i < c.holders.size(); ++i) {
            registry->registerOpen(registryTestStorage(i), c_jobKey, c.holders[i].status, c.holders[i].handle);
        }
        // Storage 3 asks, and no row has more than two holders (storages 0 and 1), so the request
        // comes from a storage that holds nothing itself.
        EXPECT_EQ(c.answer, registry->checkOpen(registryTestStorage(3), c.requestedKey, c.requested));
        // The check registers nothing: in the last row a read-write request is answered as shared,
        // yet the state stays at the holder's read-only.
        EXPECT_EQ(c.openState, openStateOf(*registry, c.requestedKey));
        EXPECT_EQ(c.handle, registry->getHandle(c.requestedKey));
    }
}

TEST_F(ST4StorageRegistry, SecondRegistrationOfAStorageReplacesTheFirst)
{
    ST4StorageRegistryC* registry = ST4StorageRegistryC::getInstance();
    registry->registerOpen(registryTestStorage(0), c_jobKey, ODM::AS_Exclusive, 2);
    registry->registerOpen(registryTestStorage(0), "Other@C:,WORK(Arvena_Strata4)", ODM::AS_Read_Only, 5);
    // Exclusive access to the first key is free again, so the old entry is gone and not merely
    // joined by the new one.
    EXPECT_EQ(ST4StorageRegistryC::OC_Free, registry->checkOpen(nullptr, c_jobKey, ODM::AS_Exclusive));
    EXPECT_EQ(-1, registry->getHandle(c_jobKey));
    EXPECT_EQ(5, registry->getHandle("Other@C:,WORK(Arvena_Strata4)"));
    EXPECT_TRUE(registry->removeStorage(registryTestStorage(0)));
    // The second removal finds nothing, which shows that two registrations left a single entry.
    EXPECT_FALSE(registry->removeStorage(registryTestStorage(0)));
    EXPECT_EQ(-1, registry->getHandle("Other@C:,WORK(Arvena_Strata4)"));
}

TEST_F(ST4StorageRegistry, OpenElsewhereOnlyForAnotherHolderOfTheSameDatabase)
{
    ST4StorageRegistryC* registry = ST4StorageRegistryC::getInstance();
    EXPECT_FALSE(registry->isOpenElsewhere(registryTestStorage(0)));
    EXPECT_FALSE(registry->removeStorage(registryTestStorage(0)));
    registry->registerOpen(registryTestStorage(0), c_jobKey, ODM::AS_Read_Write, 2);
    EXPECT_FALSE(registry->isOpenElsewhere(registryTestStorage(0)));
    registry->registerOpen(registryTestStorage(1), "Job2@C:,WORK(Arvena_Strata4)", ODM::AS_Read_Write, 3);
    EXPECT_FALSE(registry->isOpenElsewhere(registryTestStorage(0)));
    // Same database as storage 0 holds, though the name differs in case; from here both holders
    // see each other, while storage 1 stays alone with Job2.
    registry->registerOpen(registryTestStorage(2), "JOB@C:,WORK(Arvena_Strata4)", ODM::AS_Read_Only, 2);
    EXPECT_TRUE(registry->isOpenElsewhere(registryTestStorage(0)));
    EXPECT_TRUE(registry->isOpenElsewhere(registryTestStorage(2)));
    EXPECT_FALSE(registry->isOpenElsewhere(registryTestStorage(1)));
    EXPECT_TRUE(registry->removeStorage(registryTestStorage(2)));
    EXPECT_FALSE(registry->isOpenElsewhere(registryTestStorage(0)));
}

}  // namespace
