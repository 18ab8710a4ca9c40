// Receiver items written into their records and read back: every field
// survives, older record versions are read, short buffers and other
// versions are refused without touching the item.
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_PositionConfig.h"
#include "Qcf/QCF_RawDataAutoLogConfig.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qcf/QCF_RawDataRingBufferConfig.h"
#include "Qcf/QCF_SatSettingsConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace QCF;
using BytesT = std::vector<unsigned char>;

BytesT recordOf(CCF::ConfigBaseC& item)
{
    BytesT buffer(CCF::CONFIG_BUFFER_SIZE);
    unsigned short length = static_cast<unsigned short>(buffer.size());
    EXPECT_EQ(item.serialize2Buffer(length, buffer.data()), CPI::RC_OK);
    buffer.resize(length);
    return buffer;
}

// Decodes a record offered in a buffer of `room` bytes, as the set files do.
long decode(CCF::ConfigBaseC& item, const BytesT& record, unsigned short room)
{
    BytesT buffer(std::max<size_t>(room, record.size()), 0);
    std::copy(record.begin(), record.end(), buffer.begin());
    return item.deserializeFromBuffer(room, buffer.data());
}

// One item kind: a fresh object, one with every field off its default, the
// record's version and size, and the minimum room both directions need.
struct ItemCaseT {
    const char* name;
    std::function<std::shared_ptr<CCF::ConfigBaseC>()> fresh;
    std::function<std::shared_ptr<CCF::ConfigBaseC>()> changed;
    unsigned char version;
    size_t recordSize;
    unsigned short minRoom;
};

std::vector<ItemCaseT> itemCases()
{
    return {
        {"antenna", [] { return std::make_shared<AntennaConfigC>(); },
         [] {
             auto item = std::make_shared<AntennaConfigC>();
             item->setStaticHeight({1.25f, false});
             item->setMovingHeight({2.5f, true});
             item->setRoverAntennaName(u"My antenna");
             return item;
         },
         2, AntennaConfigC::RECORD_SIZE, AntennaConfigC::MIN_ROOM},
        {"position", [] { return std::make_shared<PositionConfigC>(); },
         [] {
             auto item = std::make_shared<PositionConfigC>();
             item->setPositionRate(200);
             item->setEngineMode(3);
             item->setModeThreshold(7.5f);
             item->setEngineFlag(false);
             item->setValue(-12.125);
             return item;
         },
         2, PositionConfigC::RECORD_SIZE, PositionConfigC::MIN_ROOM},
        {"satellites", [] { return std::make_shared<SatSettingsConfigC>(); },
         [] {
             auto item = std::make_shared<SatSettingsConfigC>();
             item->setTrackingMode(SatSettingsConfigC::TRACKING_MAXIMUM);
             item->setElevationMask(15);
             item->setHealthOverrideOn(true);
             item->setSatelliteHealth(1, 2);
             item->setSatelliteHealth(32, 1);
             item->setSbasOn(true);
             item->setSbasSelection(4);
             item->setSbasValue(9);
             item->setFlag(true);
             return item;
         },
         3, SatSettingsConfigC::RECORD_SIZE, SatSettingsConfigC::MIN_ROOM},
        {"raw-data log", [] { return std::make_shared<RawDataLogConfigC>(); },
         [] {
             auto item = std::make_shared<RawDataLogConfigC>();
             RawDataLogConfigC::DataT d;
             d.mdbType = 2;
             d.logMode = 3;
             d.logAfterTime = BSS::TIM::GpsC(1, 5000);
             d.logForMinimum = BSS::TIM::GpsC(0, 300000);
             d.staticRate = 5000;
             d.kinematicRate = 250;
             d.timeOrSize = 1;
             d.maxFileSize = 4096;
             d.maxLogTime = BSS::TIM::GpsC(2, 7);
             d.storageMedium = 0;
             d.text[0] = 'x';
             d.text[254] = 'y';
             d.rinexFormat = true;
             d.obsSmoothing = false;
             d.splitFiles = true;
             d.fileSplitTime = BSS::TIM::GpsC(0, 60000);
             d.deleteFiles = true;
             d.deleteFilesAfter = BSS::TIM::GpsC(3, 0);
             d.splitTracks = true;
             item->setData(d);
             return item;
         },
         4, RawDataLogConfigC::RECORD_SIZE, RawDataLogConfigC::MIN_ROOM},
        {"auto log", [] { return std::make_shared<RawDataAutoLogConfigC>(); },
         [] {
             auto item = std::make_shared<RawDataAutoLogConfigC>();
             RawDataAutoLogConfigC::DataT d;
             d.autoLoggingOn = true;
             d.criteria = 5;
             d.criteriaTime = BSS::TIM::GpsC(0, 1000);
             d.criteriaDistance = 0.5f;
             d.criteriaHeightDiff = 0.25f;
             d.stopAndGoPosition = 0.1f;
             d.stopAndGoTime = BSS::TIM::GpsC(0, 3000);
             d.pointStorageType = 1;
             d.startCriteria = 0;
             d.cqMonitorOn = true;
             d.cqLimit = 0.05f;
             d.beepCriteria = 0;
             item->setData(d);
             return item;
         },
         1, RawDataAutoLogConfigC::RECORD_SIZE, RawDataAutoLogConfigC::MIN_ROOM},
        {"ring buffers", [] { return std::make_shared<RawDataRingBufferConfigC>(); },
         [] {
             auto item = std::make_shared<RawDataRingBufferConfigC>();
             for (unsigned i = 0; i < RawDataRingBufferConfigC::BUFFERS; ++i) {
                 RawDataRingBufferConfigC::RingBuffConfigDataT b;
                 b.mdbType = 1;
                 b.number = static_cast<uint8_t>(9 - i);
                 b.on = i % 2 == 0;
                 b.staticRate = 100 * (i + 1);
                 b.kinematicRate = 50 * (i + 1);
                 b.dataIntervalTime = BSS::TIM::GpsC(0, 60000 * (i + 1));
                 b.continueFlag = 0;
                 b.numberOfFiles = static_cast<uint8_t>(i + 3);
                 b.fileSplitTime = BSS::TIM::GpsC(0, 1000 * i);
                 b.dynamicMode = true;
                 b.obsSmoothing = false;
                 b.storageMedium = 2;
                 item->setBuffer(i, b);
             }
             return item;
         },
         4, RawDataRingBufferConfigC::RECORD_SIZE, RawDataRingBufferConfigC::MIN_ROOM},
    };
}

TEST(ItemRecordTest, EveryItemRoundTripsThroughItsRecord)
{
    for (const ItemCaseT& c : itemCases()) {
        SCOPED_TRACE(c.name);
        auto changed = c.changed();
        const BytesT record = recordOf(*changed);
        ASSERT_EQ(record.size(), c.recordSize);
        EXPECT_EQ(record[0], 0);
        EXPECT_EQ(record[1], c.version);

        auto fresh = c.fresh();
        EXPECT_NE(recordOf(*fresh), record) << "the changed values must differ from the defaults";
        ASSERT_EQ(decode(*fresh, record, c.minRoom), CPI::RC_OK);
        EXPECT_EQ(recordOf(*fresh), record);
    }
}

TEST(ItemRecordTest, ShortBuffersAndOtherVersionsAreRefusedAndLeaveTheItem)
{
    for (const ItemCaseT& c : itemCases()) {
        SCOPED_TRACE(c.name);
        auto changed = c.changed();
        BytesT record = recordOf(*changed);
        const BytesT defaults = recordOf(*c.fresh());

        BytesT out(c.minRoom);
        unsigned short length = static_cast<unsigned short>(c.minRoom - 1);
        EXPECT_EQ(changed->serialize2Buffer(length, out.data()), CPI::RC_IVPARAM);

        auto target = c.fresh();
        EXPECT_EQ(decode(*target, record, static_cast<unsigned short>(c.minRoom - 1)), CPI::RC_IVPARAM);
        EXPECT_EQ(recordOf(*target), defaults);

        record[1] = static_cast<unsigned char>(c.version + 1);
        EXPECT_EQ(decode(*target, record, c.minRoom), CPI::RC_NOTOK);
        record[1] = c.version;
        record[0] = 1;
        EXPECT_EQ(decode(*target, record, c.minRoom), CPI::RC_NOTOK);
        EXPECT_EQ(recordOf(*target), defaults);
    }
}

TEST(ItemRecordTest, DefaultRawDataLogRecordCarriesAnEmptyText)
{
    RawDataLogConfigC item;
    const BytesT record = recordOf(item);
    ASSERT_EQ(record.size(), 306u);
    EXPECT_EQ(BytesT(record.end() - 255, record.end()), BytesT(255, 0));
    RawDataLogConfigC read;
    ASSERT_EQ(decode(read, record, RawDataLogConfigC::MIN_ROOM), CPI::RC_OK);
    EXPECT_TRUE(read.getData().obsSmoothing);
    EXPECT_EQ(read.getData().fileSplitTime.getMilliseconds(), 3600000u);
    EXPECT_EQ(read.getData().storageMedium, 1);
}

TEST(ItemRecordTest, RingBufferRecordOfTheOlderVersionFillsTheMissingFields)
{
    // Version 3: 20 bytes a buffer, without continue flag, file count and split time.
    BytesT record{0, 3};
    for (unsigned i = 0; i < RawDataRingBufferConfigC::BUFFERS; ++i) {
        const BytesT buffer{2, static_cast<unsigned char>(i), 1,
                            0xE8, 0x03, 0, 0,  // static rate 1000
                            0xF4, 0x01, 0, 0,  // kinematic rate 500
                            0, 0, 0x40, 0x77, 0x1B, 0,  // 0 weeks, 1 800 000 ms
                            1, 0, 2};
        record.insert(record.end(), buffer.begin(), buffer.end());
    }
    ASSERT_EQ(record.size(), 202u);
    RawDataRingBufferConfigC item;
    ASSERT_EQ(decode(item, record, RawDataRingBufferConfigC::MIN_ROOM), CPI::RC_OK);
    for (unsigned i = 0; i < RawDataRingBufferConfigC::BUFFERS; ++i) {
        const auto& b = item.getBuffer(i);
        EXPECT_EQ(b.number, i);
        EXPECT_TRUE(b.on);
        EXPECT_EQ(b.staticRate, 1000u);
        EXPECT_EQ(b.kinematicRate, 500u);
        EXPECT_EQ(b.dataIntervalTime.getMilliseconds(), 1800000u);
        EXPECT_EQ(b.continueFlag, 1);
        EXPECT_EQ(b.numberOfFiles, 0);
        EXPECT_EQ(b.fileSplitTime.getMilliseconds(), 0u);
        EXPECT_TRUE(b.dynamicMode);
        EXPECT_FALSE(b.obsSmoothing);
        EXPECT_EQ(b.storageMedium, 2);
    }
}

TEST(ItemRecordTest, AntennaNameCountBeyondTheFieldEndsTheNameAtThirtyCharacters)
{
    AntennaConfigC item;
    item.setRoverAntennaName(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    EXPECT_EQ(std::u16string(item.getRoverAntennaName()), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    BytesT record = recordOf(item);
    // The name field is full (31 units); a larger count copies the whole field.
    const size_t countAt = 2 + 5 + 5;
    for (unsigned char count : {31, 200}) {
        record[countAt] = count;
        for (size_t i = 0; i < 2; ++i) {
            record[countAt + 1 + 60 + i] = 'Z'; // a 31st character where the terminator was
        }
        AntennaConfigC read;
        ASSERT_EQ(decode(read, record, AntennaConfigC::MIN_ROOM), CPI::RC_OK);
        EXPECT_EQ(std::u16string(read.getRoverAntennaName()), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    }
    // A short count copies only that many characters.
    record[countAt] = 3;
    AntennaConfigC read;
    ASSERT_EQ(decode(read, record, AntennaConfigC::MIN_ROOM), CPI::RC_OK);
    EXPECT_EQ(std::u16string(read.getRoverAntennaName()), u"ABC");
}

} // namespace
