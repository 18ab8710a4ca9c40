#include "ODB/Odb_Dbs/ODM_ST4StorageCache.h"

#include "ODB/Odb_Dbs/St4/ST4_Interface.h"

#include <gtest/gtest.h>

#include "ODB/Odb_Dbs/St4/tests/ST4_TestSupport.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// GCC says AddressSanitizer is on by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define FS_CACHE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FS_CACHE_TEST_ASAN 1
#endif
#endif

#if defined(FS_CACHE_TEST_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// While set, every non-throwing allocation of this thread fails.
thread_local bool t_nothrowAllocationsFail = false;

}  // namespace

// The test program's non-throwing allocation: the usual one, except on a
// thread that asked for failures (the record layer allocates a feature's
// payload this way).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (t_nothrowAllocationsFail) {
        return nullptr;
    }
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace {

class FailingNothrowAllocationsT {
public:
    FailingNothrowAllocationsT() { t_nothrowAllocationsFail = true; }
    ~FailingNothrowAllocationsT() { t_nothrowAllocationsFail = false; }
    FailingNothrowAllocationsT(const FailingNothrowAllocationsT&) = delete;
    FailingNothrowAllocationsT& operator=(const FailingNothrowAllocationsT&) = delete;
};

using ODM::ObjectIdC;
using ODM::ST4StorageCacheC;

ObjectIdC cacheTestId(ODM::DomainClassIDEnumT classId, uint32_t uniqueId)
{
    return ObjectIdC(ODM::DatabaseRefC(), classId, uniqueId);
}

// A blob as the record layer hands one out: malloc'd, freed by
// ST4_FreeBlobMemory.
std::uint8_t* cacheTestBlob(std::uint16_t length)
{
    auto* blob = static_cast<std::uint8_t*>(std::malloc(length));
    std::memset(blob, 0x5a, length);
    return blob;
}

ST4_APPLICATION applicationWithBlobs(uint32_t number)
{
    ST4_APPLICATION record{};
    record.ulApplNum = number;
    record.usBlobLen = 16;
    record.pBlob = cacheTestBlob(16);
    record.usBlobLen2 = 8;
    record.pBlob2 = cacheTestBlob(8);
    return record;
}

// Whether a blob has been freed: AddressSanitizer poisons freed memory and
// keeps it in quarantine, so a freed blob is not handed out again meanwhile.
// Without it nothing can be seen.
#if defined(FS_CACHE_TEST_ASAN)
constexpr bool kCacheTestSeesFrees = true;
bool cacheTestBlobFreed(const void* blob)
{
    return __asan_address_is_poisoned(blob) != 0;
}
#else
constexpr bool kCacheTestSeesFrees = false;
bool cacheTestBlobFreed(const void*)
{
    return false;
}
#endif

uint32_t cachedApplicationNumber(const ST4StorageCacheC::EntryC* entry)
{
    ST4_APPLICATION record;
    std::memcpy(&record, entry->getImage(), sizeof record);
    return record.ulApplNum;
}

// Blobs handed to the cache are freed by it, once; a leak or a second free
// fails the run under AddressSanitizer.
class ST4StorageCache : public St4Test::St4Fixture {
protected:
    void SetUp() override
    {
        St4Fixture::SetUp();
        ASSERT_TRUE(createAndOpenJob(m_handle));
    }
    void TearDown() override
    {
        m_cache.clear();
        St4Fixture::TearDown();
    }

    // The record put, whose blobs the cache now owns.
    ST4_APPLICATION putApplication(uint32_t number)
    {
        const ST4_APPLICATION record = applicationWithBlobs(number);
        m_cache.put(cacheTestId(ODM::DCI_Application, number), &record, sizeof record, m_handle);
        return record;
    }

    // Puts `feature` as feature `number` with a blob of its own; answers the
    // cache's copy.
    const ST4_FEATURE* putFeature(ST4_FEATURE& feature, uint32_t number, short handle)
    {
        feature.ulFeatNum = number;
        feature.usBlobLen = 6;
        feature.pBlob = cacheTestBlob(6);
        m_cache.put(cacheTestId(ODM::DCI_Feature, number), &feature, sizeof feature, handle);
        const ST4StorageCacheC::EntryC* entry = m_cache.get(cacheTestId(ODM::DCI_Feature, number));
        return entry == nullptr ? nullptr : static_cast<const ST4_FEATURE*>(entry->getImage());
    }

    short m_handle = -1;
    ST4StorageCacheC m_cache;
};

TEST_F(ST4StorageCache, NinthEntryEvictsTheFirstAndFreesItsBlobs)
{
    for (uint32_t number = 1; number <= 9; ++number) {
        putApplication(number);
    }
    EXPECT_EQ(ST4StorageCacheC::c_maxEntries, m_cache.size());
    EXPECT_EQ(nullptr, m_cache.get(cacheTestId(ODM::DCI_Application, 1)));
    for (uint32_t number = 2; number <= 9; ++number) {
        const ST4StorageCacheC::EntryC* entry = m_cache.get(cacheTestId(ODM::DCI_Application, number));
        ASSERT_NE(nullptr, entry) << number;
        EXPECT_EQ(sizeof(ST4_APPLICATION), ST4StorageCacheC::getEntrySize(entry));
        EXPECT_EQ(number, cachedApplicationNumber(entry));
    }
}

// Which blobs go when: an evicted entry's at once, the others' with the
// cache's clear, a feature's copy with its entry; those put without project
// handle stay with the caller.
TEST_F(ST4StorageCache, BlobsAreFreedWhenTheirEntryGoes)
{
    if (!kCacheTestSeesFrees) {
        GTEST_SKIP() << "needs AddressSanitizer to see blobs freed";
    }
    std::vector<ST4_APPLICATION> put;
    for (uint32_t number = 1; number <= ST4StorageCacheC::c_maxEntries; ++number) {
        put.push_back(putApplication(number));
    }
    ST4_APPLICATION withoutHandle = applicationWithBlobs(20);
    m_cache.put(cacheTestId(ODM::DCI_Application, 20), &withoutHandle, sizeof withoutHandle, -1);
    EXPECT_TRUE(cacheTestBlobFreed(put[0].pBlob)) << "the first entry is evicted";
    EXPECT_TRUE(cacheTestBlobFreed(put[0].pBlob2));
    for (std::size_t i = 1; i < put.size(); ++i) {
        EXPECT_FALSE(cacheTestBlobFreed(put[i].pBlob)) << i;
        EXPECT_FALSE(cacheTestBlobFreed(put[i].pBlob2)) << i;
    }

    ST4_FEATURE feature;
    const ST4_FEATURE* cached = putFeature(feature, 4, m_handle);
    ASSERT_NE(nullptr, cached);
    const std::uint8_t* featureCopy = cached->pBlob;

    m_cache.clear();
    for (std::size_t i = 1; i < put.size(); ++i) {
        EXPECT_TRUE(cacheTestBlobFreed(put[i].pBlob)) << i;
        EXPECT_TRUE(cacheTestBlobFreed(put[i].pBlob2)) << i;
    }
    EXPECT_TRUE(cacheTestBlobFreed(featureCopy));
    EXPECT_FALSE(cacheTestBlobFreed(feature.pBlob)) << "the reader's own";
    EXPECT_FALSE(cacheTestBlobFreed(withoutHandle.pBlob)) << "put without project handle";
    EXPECT_FALSE(cacheTestBlobFreed(withoutHandle.pBlob2));
    EXPECT_EQ(ST4_OK, ST4_FreeBlobMemory(m_handle, feature));
    EXPECT_EQ(ST4_OK, ST4_FreeBlobMemory(m_handle, withoutHandle));
}

TEST_F(ST4StorageCache, GetNeitherRefreshesNorRemoves)
{
    putApplication(1);
    ASSERT_NE(nullptr, m_cache.get(cacheTestId(ODM::DCI_Application, 1)));
    for (uint32_t number = 2; number <= 8; ++number) {
        putApplication(number);
        ASSERT_NE(nullptr, m_cache.get(cacheTestId(ODM::DCI_Application, 1)));
    }
    putApplication(9);
    EXPECT_EQ(nullptr, m_cache.get(cacheTestId(ODM::DCI_Application, 1)));
}

TEST_F(ST4StorageCache, LaterPutOfOneIdShadowsTheEarlier)
{
    ST4_APPLICATION first = applicationWithBlobs(7);
    first.ulSet = 1;
    m_cache.put(cacheTestId(ODM::DCI_Application, 7), &first, sizeof first, m_handle);
    ST4_APPLICATION second = applicationWithBlobs(7);
    second.ulSet = 2;
    m_cache.put(cacheTestId(ODM::DCI_Application, 7), &second, sizeof second, m_handle);
    const ST4StorageCacheC::EntryC* entry = m_cache.get(cacheTestId(ODM::DCI_Application, 7));
    ASSERT_NE(nullptr, entry);
    ST4_APPLICATION cached;
    std::memcpy(&cached, entry->getImage(), sizeof cached);
    EXPECT_EQ(2u, cached.ulSet);
    EXPECT_EQ(second.pBlob, cached.pBlob);  // the cache took the read's blobs over
    EXPECT_EQ(2u, m_cache.size());
}

TEST_F(ST4StorageCache, BadPutsThrowAndChangeNothing)
{
    putApplication(1);
    const ST4_APPLICATION record{};
    struct BadPutT {
        ObjectIdC id;
        const void* image;
        std::uint16_t size;
        unsigned long kind;
    };
    const std::vector<BadPutT> cases{
        {cacheTestId(ODM::DCI_None, 5), &record, sizeof record, 20014},
        {cacheTestId(ODM::DCI_Application, 0), &record, sizeof record, 20014},
        {cacheTestId(ODM::DCI_Application, 5), nullptr, sizeof record, 20003},
        {cacheTestId(ODM::DCI_Application, 5), &record, 0, 20029},
    };
    for (const BadPutT& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(c.kind, OdmTest::dbErrorOf([&] { m_cache.put(c.id, c.image, c.size, m_handle); }));
        EXPECT_EQ(1u, m_cache.size());
        EXPECT_NE(nullptr, m_cache.get(cacheTestId(ODM::DCI_Application, 1)));
    }
}

TEST_F(ST4StorageCache, ClearEmptiesAndFreesEveryEntry)
{
    m_cache.clear();
    EXPECT_EQ(0u, m_cache.size());
    for (uint32_t number = 1; number <= 3; ++number) {
        putApplication(number);
    }
    m_cache.clear();
    EXPECT_EQ(0u, m_cache.size());
    for (uint32_t number = 1; number <= 3; ++number) {
        EXPECT_EQ(nullptr, m_cache.get(cacheTestId(ODM::DCI_Application, number)));
    }
}

// Technical points come as a point with its coordinate or as a coordinate
// alone; an image of another size is no record whose pointers may be freed.
TEST_F(ST4StorageCache, TechnicalPointBlobsByImageSize)
{
    ST4_PNTCOORD point{};
    point.stCoord.usBlobLen = 12;
    point.stCoord.pBlob = cacheTestBlob(12);
    m_cache.put(cacheTestId(ODM::DCI_TechnicalPoint, 1), &point, sizeof point, m_handle);
    ST4_COORD coordinate{};
    coordinate.usBlobLen = 4;
    coordinate.pBlob = cacheTestBlob(4);
    m_cache.put(cacheTestId(ODM::DCI_TechnicalPoint, 2), &coordinate, sizeof coordinate, m_handle);
    std::vector<std::uint8_t> other(200, 0xff);  // every would-be pointer invalid
    m_cache.put(cacheTestId(ODM::DCI_TechnicalPoint, 3), other.data(), 200, m_handle);
    ASSERT_NE(nullptr, m_cache.get(cacheTestId(ODM::DCI_TechnicalPoint, 3)));
    EXPECT_EQ(200u, ST4StorageCacheC::getEntrySize(m_cache.get(cacheTestId(ODM::DCI_TechnicalPoint, 3))));
    m_cache.clear();
}

// A feature is copied with its own blob and payload: the reader frees its
// record, the cache its copy.
TEST_F(ST4StorageCache, FeatureIsCopiedWithItsOwnBlob)
{
    ST4_FEATURE feature;
    const ST4_FEATURE* cached = putFeature(feature, 4, m_handle);
    ASSERT_NE(nullptr, cached);
    EXPECT_EQ(4u, cached->ulFeatNum);
    EXPECT_NE(feature.pBlob, cached->pBlob);
    EXPECT_EQ(0, std::memcmp(feature.pBlob, cached->pBlob, 6));
    EXPECT_EQ(ST4_OK, ST4_FreeBlobMemory(m_handle, feature));
}

// An entry that cannot be allocated evicts nothing and stores nothing.
TEST_F(ST4StorageCache, EntryThatCannotBeAllocatedLeavesTheCacheAsItWas)
{
    for (uint32_t number = 1; number <= ST4StorageCacheC::c_maxEntries; ++number) {
        putApplication(number);
    }
    ST4_FEATURE feature;
    feature.ulFeatNum = 20;
    {
        const FailingNothrowAllocationsT failing;
        EXPECT_EQ(10001u, OdmTest::dbErrorOf([&] {
                      m_cache.put(cacheTestId(ODM::DCI_Feature, 20), &feature, sizeof feature, m_handle);
                  }));
    }
    EXPECT_EQ(ST4StorageCacheC::c_maxEntries, m_cache.size());
    EXPECT_EQ(nullptr, m_cache.get(cacheTestId(ODM::DCI_Feature, 20)));
    for (uint32_t number = 1; number <= ST4StorageCacheC::c_maxEntries; ++number) {
        EXPECT_NE(nullptr, m_cache.get(cacheTestId(ODM::DCI_Application, number))) << number;
    }
}

// The feature's copy is the cache's own: its blob goes with the entry even
// without project handle (a leak fails the run under AddressSanitizer).
TEST_F(ST4StorageCache, FeatureCopyGoesWithItsEntryWithoutProjectHandle)
{
    ST4_FEATURE feature;
    const ST4_FEATURE* cached = putFeature(feature, 5, -1);
    ASSERT_NE(nullptr, cached);
    EXPECT_NE(feature.pBlob, cached->pBlob);
    m_cache.clear();
    EXPECT_EQ(ST4_OK, ST4_FreeBlobMemory(m_handle, feature));
}

// Handle -1: the images were not read through a project; nothing is freed.
TEST_F(ST4StorageCache, WithoutProjectHandleNoBlobIsFreed)
{
    ST4_APPLICATION record = applicationWithBlobs(3);
    m_cache.put(cacheTestId(ODM::DCI_Application, 3), &record, sizeof record, -1);
    m_cache.clear();
    EXPECT_EQ(ST4_OK, ST4_FreeBlobMemory(m_handle, record));
}

// Blobs the record layer will not free when their entry goes (their
// project closed meanwhile) are said with its answer, not passed over in
// silence; a record with one blob of its two frees that one without a word.
TEST_F(ST4StorageCache, BlobsLeftAllocatedWhenTheirEntryGoesAreSaid)
{
    ST4_APPLICATION oneOfTwo = applicationWithBlobs(4);
    std::free(oneOfTwo.pBlob2);
    oneOfTwo.pBlob2 = nullptr;
    oneOfTwo.usBlobLen2 = 0;
    m_cache.put(cacheTestId(ODM::DCI_Application, 4), &oneOfTwo, sizeof oneOfTwo, m_handle);
    ::testing::internal::CaptureStderr();
    m_cache.clear();
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());

    const ST4_APPLICATION record = putApplication(5);
    ASSERT_EQ(ST4_OK, ST4_Close(m_handle));
    ::testing::internal::CaptureStderr();
    m_cache.clear();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, said.find("blobs of a cached record stay allocated")) << said;
    std::free(record.pBlob);  // the project that would free them is closed
    std::free(record.pBlob2);
    m_handle = -1;
}

}  // namespace
