// Paged item lists: parts of items, their manager over a data file, and the
// list that appends, stores and reads items back part by part.

#include "GMP_DataFile.h"
#include "GMP_PersistStream.h"
#include "GMP_Result.h"
#include "GMP_Stream.h"
#include "GMP_StreamIO.h"
#include "GMP_StreamItemCollection.h"
#include "GMP_StreamItemsPart.h"
#include "GMP_StreamItemsPartManager.h"
#include "GMP_TestStreams.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace GMP;
using namespace GMP::test;

// Checks how a long list of items is kept as a series of size-limited parts in a data file. The
// list gathers new items in an open part; once that is full it is stored, and the manager records
// its ID and item count. Reading an item or saving the list stores the open part too, so a read
// can raise the manager's part count. Order matters when loading: the manager gets its data file,
// then its table, and then the list is told that the manager changed. The test item has a fixed
// size, so part boundaries can be worked out by hand.
uint32_t DecodeCount(const std::vector<uint8_t>& image)
{
    return uint32_t(image[0]) | uint32_t(image[1]) << 8 | uint32_t(image[2]) << 16 | uint32_t(image[3]) << 24;
}

// An item of exactly 100 stored bytes: its header, a number, padding.
class NumberItem : public PersistStreamC {
public:
    explicit NumberItem(uint32_t value = 0) : value(value) {}
    void GetVersion(unsigned char& major, unsigned char& minor) const override
    {
        major = 1;
        minor = 0;
    }
    uint32_t GetStreamSize() const override { return 100; }
    // Writes the header, the number and 90 bytes of padding, which must add up to what
    // GetStreamSize reports. The chained conditions stop at the first failure and return its code;
    // the base class finishes a successful save.
    int32_t Save(StreamC& stream, bool asNew, bool clearChanged) const override
    {
        uint32_t slot = 0;
        int32_t result = PrepareStreamToSaveObject(stream, asNew, slot);
        const uint8_t padding[90] = {};
        if (Failed(result) || Failed(result = WriteU32(stream, value)) || Failed(result = stream.Write(padding, 90))) {
            return result;
        }
        return PersistStreamC::Save(stream, asNew, clearChanged);
    }
    // Reads in the same order as Save writes. The slot filled in while reading the header is
    // handed to AdjustStreamPointer at the end, so both calls must use the same variable.
    int32_t Load(StreamC& stream) override
    {
        unsigned char major = 0;
        unsigned char minor = 0;
        uint32_t slot = 0;
        int32_t result = PrepareStreamToLoadObject(stream, major, minor, slot);
        uint8_t padding[90];
        if (Failed(result) || Failed(result = ReadU32(stream, value)) || Failed(result = stream.Read(padding, 90))) {
            return result;
        }
        return AdjustStreamPointer(stream, slot);
    }

    uint32_t value;
};

class ItemList : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = new DataFileC((dir / "terrain.dat").c_str());
        ASSERT_EQ(S_OK, file->Create(nullptr));
    }

    // Declared before file, so it is destroyed after it and the data file reference is released
    // while the directory object still exists.
    TestSupport::TempDir dir{"geomitems"};
    RefCountPtrC<DataFileC> file;
};

TEST_F(ItemList, PartHoldsItemsUntilFull)
{
    StreamItemsPartC part;
    EXPECT_EQ(4u, part.GetSize());
    ASSERT_EQ(S_OK, part.SetMaxSize(30000));
    // Each item costs 100 bytes plus 8 in the index, after a 4-byte count. So 277 items take 4 +
    // 277 * 108 = 29920 bytes, and one more would need 30028, over the limit of 30000.
    for (uint32_t i = 0; i < 277; ++i) {
        ASSERT_EQ(S_OK, part.AddItem(NumberItem(i))) << i;
    }
    EXPECT_EQ(29920u, part.GetSize());
    EXPECT_EQ(GMP_E_PART_FULL, part.AddItem(NumberItem(277)));
    EXPECT_TRUE(part.IsDirty());
    part.SetFirstItemIndex(1000);
    // The last index is 1000 + 277 - 1 = 1276. Item 1100 is number 100 in the part, and the values
    // were set to match that position.
    EXPECT_EQ(1276u, part.GetLastItemIndex());
    NumberItem item;
    ASSERT_EQ(S_OK, part.GetItem(1100, item));
    EXPECT_EQ(100u, item.value);
    EXPECT_EQ(E_FAIL, part.GetItem(999, item));
    EXPECT_EQ(E_FAIL, part.GetItem(1277, item));

    // The stored form: count, then offset and size per item.
    const std::vector<uint8_t> image = Bytes(part);
    EXPECT_EQ(277u, DecodeCount(image));
    StreamItemsPartC copy;
    ASSERT_EQ(S_OK, copy.SetMaxSize(30000));
    copy.Seek(0, StreamC::eSeekBegin);
    ASSERT_EQ(S_OK, copy.Write(image.data(), uint32_t(image.size())));
    copy.SetFirstItemIndex(1000);
    ASSERT_EQ(S_OK, copy.GetItem(1276, item));
    EXPECT_EQ(276u, item.value);
    std::vector<uint8_t> bad = image;
    // The count becomes 0x10FF, or 4351 items. Their index alone would take 4 + 4351 * 8 = 34812
    // bytes, more than the image or the part can hold.
    bad[0] = 0xFF;
    bad[1] = 0x10;
    copy.Seek(0, StreamC::eSeekBegin);
    EXPECT_EQ(E_INVALIDARG, copy.Write(bad.data(), uint32_t(bad.size())));
    // Position 6 is inside the index, where a partial write is refused.
    copy.Seek(6, StreamC::eSeekBegin);
    EXPECT_EQ(E_FAIL, copy.Write(image.data(), 4));

    EXPECT_EQ(E_NOTIMPL, part.UpdateItem(0, item));
    EXPECT_EQ(E_NOTIMPL, part.RemoveAllItems());
    EXPECT_EQ(0u, part.GetItemCount());
}

TEST_F(ItemList, AppendingStoresFullPartsAndReadsThemBack)
{
    StreamItemCollectionC list;
    StreamItemsPartManagerC* manager = list.GetStreamItemsPartManager();
    ASSERT_EQ(S_OK, manager->SetDataFile(file.Get()));
    // The first 277 items fill one part. Adding the last one forces that part to be stored and
    // leaves the item in a new open part, which the manager does not count yet.
    for (uint32_t i = 0; i < 278; ++i) {
        ASSERT_EQ(S_OK, list.AddItem(NumberItem(i))) << i;
    }
    EXPECT_EQ(278u, list.GetItemCount());
    EXPECT_EQ(1u, manager->GetPartCount());
    StreamItemsPartManagerC::_PARTINFO info;
    ASSERT_EQ(S_OK, manager->GetPartInfo(0, info));
    EXPECT_EQ(277u, info.count);
    EXPECT_GT(info.id, 0);
    // Once the manager names a stored part its data file can no longer be changed, since the part
    // IDs belong to that file.
    EXPECT_EQ(E_FAIL, manager->SetDataFile(nullptr));
    EXPECT_EQ(E_FAIL, manager->GetPartInfoByPartID(info.id + 100, info));

    NumberItem item;
    // Reading stores the open part first, so the manager now counts two parts and all 278 items.
    ASSERT_EQ(S_OK, list.GetItem(0, item));
    EXPECT_EQ(0u, item.value);
    EXPECT_EQ(2u, manager->GetPartCount());
    EXPECT_EQ(278u, manager->GetItemCount());
    ASSERT_EQ(S_OK, list.GetItem(277, item));
    EXPECT_EQ(277u, item.value);
    EXPECT_EQ(E_FAIL, list.GetItem(278, item));
    // The read above already stored everything, so there is nothing left to save and the result is
    // S_FALSE, not an error.
    EXPECT_EQ(S_FALSE, list.SaveItems(manager));

    StreamC stream(1000);
    ASSERT_EQ(S_OK, manager->Save(stream, true, true));
    EXPECT_EQ(32u, stream.GetSize());
    // GetStreamSize has to equal the number of bytes Save really writes.
    EXPECT_EQ(32u, manager->GetStreamSize());
}

TEST_F(ItemList, SeveralHundredItemsRoundTripThroughTheManager)
{
    StreamItemCollectionC list;
    ASSERT_EQ(S_OK, list.GetStreamItemsPartManager()->SetDataFile(file.Get()));
    for (uint32_t i = 0; i < 700; ++i) {
        // Values are three times the index, so a value that matches its own index by mistake would
        // show up.
        ASSERT_EQ(S_OK, list.AddItem(NumberItem(i * 3)));
    }
    ASSERT_EQ(S_OK, list.SaveItems(list.GetStreamItemsPartManager()));
    // The parts hold 277, 277 and 146 items.
    EXPECT_EQ(3u, list.GetStreamItemsPartManager()->GetPartCount());
    StreamC stream(1000);
    ASSERT_EQ(S_OK, list.GetStreamItemsPartManager()->Save(stream, true, true));
    // Saving leaves the stream positioned after the table; loading has to start at its beginning.
    stream.Seek(0, StreamC::eSeekBegin);

    StreamItemCollectionC loaded;
    // The file is set before the table naming its parts is loaded.
    StreamItemsPartManagerC* manager = loaded.GetStreamItemsPartManager();
    ASSERT_EQ(S_OK, manager->SetDataFile(file.Get()));
    ASSERT_EQ(S_OK, manager->Load(stream));
    EXPECT_EQ(E_FAIL, manager->SetDataFile(file.Get())) << "parts are named already";
    // The list must be told that its manager was filled from outside before its item count is
    // used.
    loaded.OnStreamItemsPartManagerChanged();
    EXPECT_EQ(700u, loaded.GetItemCount());
    EXPECT_FALSE(manager->IsDirty());
    // The indexes touch both sides of the first boundary, 276 and 277, and the start of the third
    // part, 554. The last two go back to earlier parts, so reading must not depend on rising
    // order.
    for (uint32_t i : {0u, 276u, 277u, 554u, 699u, 5u, 300u}) {
        NumberItem item;
        ASSERT_EQ(S_OK, loaded.GetItem(i, item)) << i;
        EXPECT_EQ(i * 3, item.value) << i;
    }
    // A newer format is refused.
    std::vector<uint8_t> bytes = Bytes(stream);
    bytes[6] = 2;
    StreamC newer(1000);
    Put(newer, bytes);
    StreamItemsPartManagerC refused;
    EXPECT_EQ(E_FAIL, refused.Load(newer));
}

TEST_F(ItemList, AListSavedPartWayIsSavedAgainAndGrowsOn)
{
    StreamItemCollectionC list;
    StreamItemsPartManagerC* manager = list.GetStreamItemsPartManager();
    ASSERT_EQ(S_OK, manager->SetDataFile(file.Get()));
    for (uint32_t i = 0; i < 100; ++i) {
        ASSERT_EQ(S_OK, list.AddItem(NumberItem(i)));
    }
    ASSERT_EQ(S_OK, list.SaveItems(manager));
    ASSERT_EQ(1u, manager->GetPartCount());
    // The stored part fills up (277 items) and is written again on the way.
    for (uint32_t i = 100; i < 400; ++i) {
        ASSERT_EQ(S_OK, list.AddItem(NumberItem(i))) << i;
    }
    ASSERT_EQ(S_OK, list.SaveItems(manager));
    // The first part takes 177 more items and the second gets the other 123. A count of 3 would
    // mean the refilled part had been recorded again instead of replacing its entry.
    EXPECT_EQ(2u, manager->GetPartCount());
    EXPECT_EQ(400u, manager->GetItemCount());
    StreamC stream(1000);
    ASSERT_EQ(S_OK, manager->Save(stream, true, true));
    stream.Seek(0, StreamC::eSeekBegin);

    StreamItemCollectionC loaded;
    ASSERT_EQ(S_OK, loaded.GetStreamItemsPartManager()->SetDataFile(file.Get()));
    ASSERT_EQ(S_OK, loaded.GetStreamItemsPartManager()->Load(stream));
    loaded.OnStreamItemsPartManagerChanged();
    ASSERT_EQ(400u, loaded.GetItemCount());
    // Items 99 and 100 lie on either side of the early save, 276 and 277 on either side of the
    // part boundary.
    for (uint32_t i : {0u, 99u, 100u, 276u, 277u, 399u}) {
        NumberItem item;
        ASSERT_EQ(S_OK, loaded.GetItem(i, item)) << i;
        EXPECT_EQ(i, item.value) << i;
    }
}

TEST_F(ItemList, SavingIntoAnotherManagerCopiesEveryPart)
{
    StreamItemCollectionC list;
    ASSERT_EQ(S_OK, list.GetStreamItemsPartManager()->SetDataFile(file.Get()));
    StreamItemsPartManagerC empty;
    ASSERT_EQ(S_OK, empty.SetDataFile(file.Get()));
    // While both are empty they compare equal: only the list's part is flushed.
    ASSERT_EQ(S_OK, list.AddItem(NumberItem(1)));
    // The comparison looks at the managers, not at the item still waiting in the open part.
    // SaveItems therefore treats the other manager as its own, and the part lands in the list's
    // manager.
    EXPECT_TRUE(list.GetStreamItemsPartManager()->IsEqualObject(&empty));
    EXPECT_EQ(S_OK, list.SaveItems(&empty));
    EXPECT_EQ(0u, empty.GetPartCount());
    EXPECT_EQ(1u, list.GetStreamItemsPartManager()->GetPartCount());

    // The list then holds one stored part; a longer one is built anew.
    StreamItemCollectionC longer;
    ASSERT_EQ(S_OK, longer.GetStreamItemsPartManager()->SetDataFile(file.Get()));
    for (uint32_t i = 1; i < 400; ++i) {
        ASSERT_EQ(S_OK, longer.AddItem(NumberItem(i)));
    }
    StreamItemsPartManagerC target;
    ASSERT_EQ(S_OK, target.SetDataFile(file.Get()));
    ASSERT_EQ(S_OK, longer.SaveItems(&target));
    EXPECT_EQ(399u, target.GetItemCount());
    // The 399 items split into 277 and 122.
    EXPECT_EQ(2u, target.GetPartCount());
    // The target holds parts by now, so a second save into it fails.
    EXPECT_EQ(E_FAIL, longer.SaveItems(&target));
    EXPECT_EQ(E_INVALIDARG, longer.SaveItems(nullptr));

    StreamItemCollectionC copy;
    ASSERT_EQ(S_OK, copy.GetStreamItemsPartManager()->SetDataFile(file.Get()));
    // The target is a local object, so the list gets a heap copy that a counted pointer can own.
    ASSERT_EQ(S_OK, copy.SetStreamItemsPartReader(RefCountPtrC<StreamItemsPartManagerC>(new StreamItemsPartManagerC(target))));
    EXPECT_EQ(399u, copy.GetItemCount());
    NumberItem item;
    ASSERT_EQ(S_OK, copy.GetItem(398, item));
    // Values start at 1 in this list, so index 398 holds 399.
    EXPECT_EQ(399u, item.value);
    EXPECT_EQ(E_FAIL, list.SetStreamItemsPartReader(nullptr));
}

} // namespace
