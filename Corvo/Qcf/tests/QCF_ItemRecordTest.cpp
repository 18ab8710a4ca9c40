// Receiver items written into their records and read back: every field
// survives, older record versions are read, short buffers and other
// versions are refused without touching the item.
#include "Ccf/tests/CcfRecordImage.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_EventInOutConfig.h"
#include "Qcf/QCF_ExtOscillatorConfig.h"
#include "Qcf/QCF_HiddenPntConfig.h"
#include "Qcf/QCF_MeteoTiltConfig.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "Qcf/QCF_PPSOutConfig.h"
#include "Qcf/QCF_PowerConfig.h"
#include "Qcf/QCF_PositionConfig.h"
#include "Qcf/QCF_RawDataAutoLogConfig.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "Qcf/QCF_RawDataRingBufferConfig.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/QCF_SatSettingsConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace QCF;
using BytesT = CCF::TEST::RecordBytesT;
using CCF::TEST::recordImageOf;

// Decodes a record offered in a buffer of `room` bytes, as the set files do.
long decode(CCF::ConfigBaseC& item, const BytesT& record, unsigned short room)
{
    // The buffer covers the whole record even when the announced room is smaller, so a refusal
    // comes from the length the item is told and not from missing bytes. A room larger than the
    // record is filled up with zeros behind it.
    BytesT buffer(std::max<size_t>(room, record.size()), 0);
    std::copy(record.begin(), record.end(), buffer.begin());
    // The item is told `room`, not the buffer's real size. With a 979-byte record and a room of
    // 79, the bytes are all there but the item must behave as if it had 79.
    return item.deserializeFromBuffer(room, buffer.data());
}

// Builds an active notification. Callers vary port and mode so that entries swapped or merged
// between lists show up in the record image.
NotifyConfigItemC notification(unsigned char port, unsigned char mode)
{
    NotifyConfigItemC item;
    item.setActive(true);
    item.setPort(port);
    item.setMode(mode);
    return item;
}

// An NTRIP input of RTCM 3 corrections with every field off its default.
RtmeInConfigItemC realtimeInput()
{
    RtmeInConfigItemC entry;
    entry.setActive(true);
    entry.setPort(1);
    entry.m_ucAcceptance = RtmeInConfigItemC::ACCEPT_USERDEF;
    entry.m_ucEngineFlags = 2;
    entry.m_ucRefReceiverType = 3;
    // Copies the 17 characters without a terminator, so the name ends where the untouched default
    // contents of the field begin.
    std::copy_n(u"Reference antenna", 17, entry.m_wszRefAntennaName);
    entry.m_ucService = SERVICE_FKP;
    entry.m_ucCasterType = CASTER_NTRIP;
    // A mark far into the array makes the comparison depend on its distant bytes, which a copy
    // that stopped early would leave at zero.
    entry.m_aucTextA[260] = 9;
    entry.m_bSendUserId = true;
    std::strcpy(entry.m_szUserId1, "first");
    std::strcpy(entry.m_szUserId2, "second");
    std::strcpy(entry.m_szNtripUser, "surveyor");
    std::strcpy(entry.m_szNtripPassword, "client-secret");
    std::strcpy(entry.m_szNtripMountPoint, "VRS3");
    entry.m_ucFormat = FORMAT_RTCM3;
    entry.m_ucCmrVariant = 2;
    entry.m_ucCmrStationId = 31;
    entry.m_ucRtcm2Message = 9;
    // 1023 and, further down, 4095 are the largest station ids RTCM 2 (ten bits) and RTCM 3
    // (twelve bits) can carry. Both need two bytes in the record, so a value cut to one byte would
    // be noticed.
    entry.m_usRtcm2StationId = 1023;
    entry.m_ucRtcm2Version = RTCM2_1;
    entry.m_bEightBitsPerByte = true;
    entry.m_usRtcm3StationId = 4095;
    return entry;
}

// One item kind: a fresh object, one with every field off its default, the
// record's version and size, and the minimum room both directions need.
struct ItemCaseT {
    const char* name;
    // Both factories return a new object on each call, so a test can decode into one object and
    // take the defaults from another without sharing state.
    std::function<std::shared_ptr<CCF::ConfigBaseC>()> fresh;
    std::function<std::shared_ptr<CCF::ConfigBaseC>()> changed;
    unsigned char version;
    // The size of the record written for the `changed` object. For items with notification lists
    // it depends on how many that object holds, so adding one to a case means adjusting this
    // number too.
    size_t recordSize;
    // The tests use this value as the smallest accepted length and one less as a length that must
    // be refused. It is a length to announce, not the size of the record.
    unsigned short minRoom;
};

// The table drives both the round-trip and the refusal test, so a new item kind gets both checks
// from one entry. An entry here must refuse decoding at one byte below its minimum room; the
// real-time items do not work that way and have their own table further down.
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
             // Satellites 1 and 32 are the two ends of the GPS numbering, and their different
             // values keep them apart if the order were mixed up.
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
             // Times are given as weeks and milliseconds. One week and 5000 ms puts a value in
             // both parts, so losing either changes the record.
             d.logAfterTime = BSS::TIM::GpsC(1, 5000);
             d.logForMinimum = BSS::TIM::GpsC(0, 300000);
             d.staticRate = 5000;
             d.kinematicRate = 250;
             d.timeOrSize = 1;
             d.maxFileSize = 4096;
             d.maxLogTime = BSS::TIM::GpsC(2, 7);
             d.storageMedium = 0;
             // The text takes the last 255 bytes of the record, so these two marks sit on its
             // first and last byte and show a copy that is shifted or one byte short.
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
                 // The numbers run against the positions: ten buffers get 9 down to 0. A decoder
                 // that filled in the position instead of the stored number would fail the
                 // comparison.
                 b.number = static_cast<uint8_t>(9 - i);
                 b.on = i % 2 == 0;
                 // The rates and times grow with the index, so buffers that changed places would
                 // be noticed. Buffer 0 gets 100 and 50, buffer 9 gets 1000 and 500.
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
        {"NMEA output", [] { return std::make_shared<NmeaOutConfigC>(); },
         [] {
             auto item = std::make_shared<NmeaOutConfigC>();
             NmeaOutConfigItemC entry;
             entry.setActive(true);
             entry.setPort(3);
             // Three bytes are the two letters and their terminator.
             std::memcpy(entry.m_acTalker, "GN", 3);
             // A reference into the entry: its settings must be complete before the entry is
             // copied into the list below. The message type is left alone, because it belongs to
             // the position in the array.
             NmeaMessageCfgT& gga = entry.m_aMessageCfg[0];
             gga.use = true;
             gga.outputTrigger = 2;
             gga.pointType = 1;
             gga.outputDelay = 250;
             gga.rate = 200;
             gga.coordQualityControl = 2;
             gga.maxCoordQuality = 0.125f;
             // The list receives two copies of the entry; the second then gets another port, so
             // the two stay distinguishable in the record.
             item->m_vecItems = {entry, entry};
             item->m_vecItems[1].setPort(4);
             return item;
         },
         6, 423, NmeaOutConfigC::MIN_ROOM},
        {"PPS output", [] { return std::make_shared<PPSOutConfigC>(); },
         [] {
             auto item = std::make_shared<PPSOutConfigC>();
             item->m_bPPSOn = true;
             item->m_ulPeriod = 1000;
             item->m_bDelayOn = true;
             // A negative delay shows that the sign survives the way through the record.
             item->m_lDelay = -40;
             item->m_ucPolarity = 0;
             item->m_vecNotifications = {notification(1, 2), notification(6, 1)};
             return item;
         },
         1, 21, PPSOutConfigC::MIN_ROOM},
        {"event inputs", [] { return std::make_shared<EventInOutConfigC>(); },
         [] {
             auto item = std::make_shared<EventInOutConfigC>();
             for (EventChannelCfgT& channel : item->m_aChannels) {
                 channel.timeGuard = 20;
                 channel.polarity = 1;
                 channel.eventMode = 3;
                 channel.factoryBias = false;
                 channel.internalBias = -15;
                 channel.externalBias = 120;
                 // Six characters without a terminator; the rest of the description keeps its
                 // default contents.
                 std::copy_n(u"Camera", 6, channel.description);
             }
             // The channels hold different numbers of notifications, two and one, so that lists
             // assigned to the wrong channel are noticed. Each takes 4 bytes, which gives a record
             // of 2 + 2 * 179 + 3 * 4 = 372 bytes.
             item->m_aChannels[0].notifications = {notification(2, 1), notification(3, 4)};
             item->m_aChannels[1].notifications = {notification(7, 1)};
             return item;
         },
         3, 2 + 2 * 179 + 3 * 4, EventInOutConfigC::MIN_ROOM},
        {"meteo sensor", [] { return std::make_shared<MeteoConfigC>(); },
         [] {
             auto item = std::make_shared<MeteoConfigC>();
             MeteoTiltCfgItemC entry;
             entry.setActive(true);
             entry.setPort(2);
             entry.m_ulRate = 10000;
             entry.m_bFlag = true;
             entry.m_vecNotifications = {notification(1, 1)};
             item->m_vecItems = {entry};
             return item;
         },
         1, 16, MeteoTiltConfigC::MIN_ROOM},
        {"occupation", [] { return std::make_shared<OccupationConfigC>(); },
         [] {
             auto item = std::make_shared<OccupationConfigC>();
             item->m_ucPointOccupation = OccupationConfigC::INSTANTANEOUS_OCCUPATION;
             item->m_ucAutoOccupy = OccupationConfigC::TIMED_AUTO_OCCUPY;
             item->m_bAutoStop = true;
             item->m_ucRealtimeStop = ACCURACY_INDICATOR;
             item->m_ucPostProcessingStop = SAT_TIME_INDICATOR;
             item->m_usNumberOfPositions = 7;
             item->m_dPositionQuality = 0.02;
             item->m_dHeightQuality = 0.03;
             item->m_ulStopTime = 120000;
             item->m_ulNumberOfObservations = 300;
             item->m_aulSatellitesTime[4] = 900;
             item->m_bAutoStore = true;
             item->m_ucEndSurvey = OccupationConfigC::AUTO_SURVEY_END_AND_OFF;
             item->m_ucBeepFlags = 1;
             return item;
         },
         2, OccupationConfigC::RECORD_SIZE, OccupationConfigC::MIN_ROOM},
        {"oscillator", [] { return std::make_shared<ExtOscillatorConfigC>(); },
         [] {
             auto item = std::make_shared<ExtOscillatorConfigC>();
             item->m_ucValueA = 0;
             item->m_ucExtOscillator = 5;
             item->m_ucValueB = 0;
             item->m_adCoefficients[1] = 3.5e-19;
             item->m_ucValueC = 0;
             return item;
         },
         1, ExtOscillatorConfigC::RECORD_SIZE, ExtOscillatorConfigC::MIN_ROOM},
        {"hidden point", [] { return std::make_shared<HiddenPntConfigC>(); },
         [] {
             auto item = std::make_shared<HiddenPntConfigC>();
             HiddenPntConfigItemC entry;
             entry.setActive(true);
             entry.setPort(3);
             item->m_vecItems = {entry};
             return item;
         },
         1, HiddenPntConfigC::RECORD_SIZE, HiddenPntConfigC::MIN_ROOM},
        {"power", [] { return std::make_shared<PowerConfigC>(); },
         [] {
             auto item = std::make_shared<PowerConfigC>();
             item->m_abWakeupSource[1] = false;
             item->m_ucExtPowerFailureRecovery = 1;
             item->m_ucPreferredBattery = 2;
             return item;
         },
         1, PowerConfigC::RECORD_SIZE, PowerConfigC::MIN_ROOM},
    };
}

// Items are compared through their record images: encode the changed item, decode that into a
// fresh one, encode again. A field the decoder drops or misplaces returns as a default and makes
// the second image differ.
TEST(ItemRecordTest, EveryItemRoundTripsThroughItsRecord)
{
    for (const ItemCaseT& c : itemCases()) {
        SCOPED_TRACE(c.name);
        auto changed = c.changed();
        const BytesT record = recordImageOf(*changed);
        // A fatal check, because the next lines index into the record and would be meaningless on
        // one of the wrong size.
        ASSERT_EQ(record.size(), c.recordSize);
        // Each record starts with a zero byte followed by its version; the decoders test both
        // before taking anything over.
        EXPECT_EQ(record[0], 0);
        EXPECT_EQ(record[1], c.version);

        auto fresh = c.fresh();
        // Guards the test itself. If the changed item encoded like a fresh one, the final
        // comparison would pass even with a decoder that did nothing.
        EXPECT_NE(recordImageOf(*fresh), record) << "the changed values must differ from the defaults";
        // Announces exactly the minimum room, so the limit itself is shown to be accepted; the
        // next test shows that one byte less is not.
        ASSERT_EQ(decode(*fresh, record, c.minRoom), CPI::RC_OK);
        EXPECT_EQ(recordImageOf(*fresh), record);
    }
}

TEST(ItemRecordTest, ShortBuffersAndOtherVersionsAreRefusedAndLeaveTheItem)
{
    for (const ItemCaseT& c : itemCases()) {
        SCOPED_TRACE(c.name);
        auto changed = c.changed();
        BytesT record = recordImageOf(*changed);
        const BytesT defaults = recordImageOf(*c.fresh());

        // The buffer has the full minimum size and only the announced length is one short, so the
        // refusal rests on the length check.
        BytesT out(c.minRoom);
        unsigned short length = static_cast<unsigned short>(c.minRoom - 1);
        EXPECT_EQ(changed->serialize2Buffer(length, out.data()), CPI::RC_IVPARAM);

        auto target = c.fresh();
        // Too little room gives RC_IVPARAM, while a record with an unexpected header gives
        // RC_NOTOK further down. The two codes let a caller tell a bad buffer from a bad record.
        EXPECT_EQ(decode(*target, record, static_cast<unsigned short>(c.minRoom - 1)), CPI::RC_IVPARAM);
        EXPECT_EQ(recordImageOf(*target), defaults);

        // One above the current version stands for a record that is too new. Older versions are
        // not tried here, since several items accept them.
        record[1] = static_cast<unsigned char>(c.version + 1);
        EXPECT_EQ(decode(*target, record, c.minRoom), CPI::RC_NOTOK);
        // The version is restored before the first byte is spoiled, so that each refusal has a
        // single cause.
        record[1] = c.version;
        record[0] = 1;
        EXPECT_EQ(decode(*target, record, c.minRoom), CPI::RC_NOTOK);
        // The same target went through both refused attempts, so this one comparison covers them
        // together.
        EXPECT_EQ(recordImageOf(*target), defaults);
    }
}

TEST(ItemRecordTest, DefaultRawDataLogRecordCarriesAnEmptyText)
{
    RawDataLogConfigC item;
    const BytesT record = recordImageOf(item);
    // A literal instead of RECORD_SIZE, so that a change to the constant cannot quietly change the
    // stored format. The 255 text bytes leave 51 for the header and the other fields.
    ASSERT_EQ(record.size(), 306u);
    EXPECT_EQ(BytesT(record.end() - 255, record.end()), BytesT(255, 0));
    RawDataLogConfigC read;
    ASSERT_EQ(decode(read, record, RawDataLogConfigC::MIN_ROOM), CPI::RC_OK);
    // These defaults are not zero, for example one hour as the file split time, so they show that
    // real values and not merely blank bytes came through the record.
    EXPECT_TRUE(read.getData().obsSmoothing);
    EXPECT_EQ(read.getData().fileSplitTime.getMilliseconds(), 3600000u);
    EXPECT_EQ(read.getData().storageMedium, 1);
}

TEST(ItemRecordTest, RingBufferRecordOfTheOlderVersionFillsTheMissingFields)
{
    // Version 3: 20 bytes a buffer, without continue flag, file count and split time.
    BytesT record{0, 3};
    for (unsigned i = 0; i < RawDataRingBufferConfigC::BUFFERS; ++i) {
        // Numbers are stored with the low byte first: E8 03 is 0x03E8 = 1000, F4 01 is 0x01F4 =
        // 500 and 40 77 1B 00 is 0x001B7740 = 1800000. The lines add up to 3 + 4 + 4 + 6 + 3 = 20
        // bytes.
        const BytesT buffer{2, static_cast<unsigned char>(i), 1,
                            0xE8, 0x03, 0, 0,  // static rate 1000
                            0xF4, 0x01, 0, 0,  // kinematic rate 500
                            0, 0, 0x40, 0x77, 0x1B, 0,  // 0 weeks, 1 800 000 ms
                            1, 0, 2};
        record.insert(record.end(), buffer.begin(), buffer.end());
    }
    // Two header bytes and ten buffers of 20 bytes. The check catches a slip in the hand-written
    // bytes before the decoder is blamed for it.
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
        // The fields this version lacks get fixed values: continue flag 1, no files and a split
        // time of zero.
        EXPECT_EQ(b.continueFlag, 1);
        EXPECT_EQ(b.numberOfFiles, 0);
        EXPECT_EQ(b.fileSplitTime.getMilliseconds(), 0u);
        // The last three stored bytes 1, 0, 2 must arrive here. Reading them correctly shows that
        // the decoder takes no bytes for the absent fields, and the following buffer's number
        // confirms the 20-byte step.
        EXPECT_TRUE(b.dynamicMode);
        EXPECT_FALSE(b.obsSmoothing);
        EXPECT_EQ(b.storageMedium, 2);
    }
}

TEST(ItemRecordTest, AntennaNameCountBeyondTheFieldEndsTheNameAtThirtyCharacters)
{
    AntennaConfigC item;
    item.setRoverAntennaName(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    // Of the 36 characters given, 30 are kept, the alphabet and "0123", because the 31st unit of
    // the field is needed for the terminator.
    EXPECT_EQ(std::u16string(item.getRoverAntennaName()), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    BytesT record = recordImageOf(item);
    // The name field is full (31 units); a larger count copies the whole field.
    const size_t countAt = 2 + 5 + 5;
    // The count byte lies at offset 12, behind the two header bytes and two heights of 5 bytes
    // each, a float and a flag. 31 is exactly the field's size and 200 lies far beyond it; both
    // must end in the same 30 characters.
    for (unsigned char count : {31, 200}) {
        record[countAt] = count;
        for (size_t i = 0; i < 2; ++i) {
            // Skips the count byte and 30 units of two bytes. Setting both bytes of the last unit
            // leaves no terminator in the stored name, so the decoder has to place one itself.
            record[countAt + 1 + 60 + i] = 'Z'; // a 31st character where the terminator was
        }
        AntennaConfigC read;
        ASSERT_EQ(decode(read, record, AntennaConfigC::MIN_ROOM), CPI::RC_OK);
        EXPECT_EQ(std::u16string(read.getRoverAntennaName()), u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    }
    // A short count copies only that many characters.
    record[countAt] = 3;
    // A new object is used, so the short result cannot come from what an earlier round left
    // behind. The stored field still holds all 31 units; the count alone limits the name to "ABC".
    AntennaConfigC read;
    ASSERT_EQ(decode(read, record, AntennaConfigC::MIN_ROOM), CPI::RC_OK);
    EXPECT_EQ(std::u16string(read.getRoverAntennaName()), u"ABC");
}

} // namespace

// The unnamed namespace ends above, but its helpers stay visible to the rest of this source file.
TEST(ItemRecordTest, NmeaMessagesAreReadOnlyIntoThePositionOfTheirType)
{
    NmeaOutConfigC item;
    BytesT record = recordImageOf(item);
    // The 423 bytes are 3 for the header and count plus two entries of 210, each made of 6 bytes
    // and twelve messages of 17. Both entries are written even though the count is 0.
    ASSERT_EQ(record.size(), 423u); // 0, 6, count 0 and two default entries
    EXPECT_EQ(record[2], 0);

    NmeaOutConfigC one;
    NmeaOutConfigItemC entry;
    // The type is not simply the position plus one: type 10 sits at position 9, but position 10
    // holds type 12, since 11 is left out. That gap supplies the unmatched type used below.
    entry.m_aMessageCfg[9].use = true; // LLQ (10) at position 9
    entry.m_aMessageCfg[9].rate = 5000;
    entry.m_aMessageCfg[10].use = true; // VTG (12) at position 10
    one.m_vecItems = {entry};
    record = recordImageOf(one);
    // A stored record of type 11 fits no position: the entry keeps VTG.
    const size_t vtgType = 3 + 6 + 10 * 17 + 16;
    // Offset 195: 3 header bytes, 6 bytes ahead of the messages, ten messages of 17 bytes, then
    // the type as the last byte of the eleventh.
    record[vtgType] = 11;
    NmeaOutConfigC read;
    ASSERT_EQ(decode(read, record, NmeaOutConfigC::MIN_ROOM), CPI::RC_OK);
    ASSERT_EQ(read.m_vecItems.size(), 1u);
    const auto& messages = read.m_vecItems[0].m_aMessageCfg;
    EXPECT_TRUE(messages[9].use);
    EXPECT_EQ(messages[9].rate, 5000u);
    // The stored record had `use` set, yet nothing of it is taken over, because its type no longer
    // matches the position. The name check below shows that the position's own type was not
    // overwritten either.
    EXPECT_FALSE(messages[10].use);
    EXPECT_STREQ(messages[10].getName(), "VTG");
    NmeaMessageCfgT unknown;
    unknown.type = 14;
    EXPECT_STREQ(unknown.getName(), "---");

    // Decoding appends to the entries already there.
    ASSERT_EQ(decode(read, record, NmeaOutConfigC::MIN_ROOM), CPI::RC_OK);
    // One entry from each decoding. Whoever wants the record's entries alone must decode into an
    // item whose list is empty.
    EXPECT_EQ(read.m_vecItems.size(), 2u);
}

TEST(ItemRecordTest, OneChannelEventRecordChangesTheFirstChannelOnly)
{
    EventInOutConfigC stored;
    stored.m_aChannels[0].eventMode = 2;
    stored.m_aChannels[0].timeGuard = 99;
    BytesT record = recordImageOf(stored);
    // The rest is still a current record with both channels. Under version 1 the decoder must stop
    // after the first and ignore the bytes of the second.
    record[1] = 1; // the first version holds one channel record
    EventInOutConfigC item;
    // The second channel gets values off its defaults, so that a decoder resetting it would be
    // noticed as well as one overwriting it.
    item.m_aChannels[1].eventMode = 4;
    item.m_aChannels[1].notifications = {notification(5, 1)};
    ASSERT_EQ(decode(item, record, EventInOutConfigC::MIN_ROOM), CPI::RC_OK);
    EXPECT_EQ(item.m_aChannels[0].eventMode, 2);
    EXPECT_EQ(item.m_aChannels[0].timeGuard, 99u);
    // Channel numbers start at one: index 0 is channel 1 and index 1 is channel 2, whatever the
    // record's version.
    EXPECT_EQ(item.m_aChannels[0].channel, 1);
    EXPECT_EQ(item.m_aChannels[1].eventMode, 4);
    EXPECT_EQ(item.m_aChannels[1].channel, 2);
    EXPECT_EQ(item.m_aChannels[1].notifications.size(), 1u);
}

TEST(ItemRecordTest, SensorRecordsHoldOneSensorWithOneNotification)
{
    TiltConfigC item;
    MeteoTiltCfgItemC entry;
    entry.setActive(true);
    entry.m_vecNotifications = {notification(1, 1), notification(2, 1)};
    // Two sensors with two notifications each go in, but the record has space for one of each, so
    // the surplus is dropped in writing without an error.
    item.m_vecItems = {entry, entry};
    const BytesT record = recordImageOf(item);
    EXPECT_EQ(record.size(), 16u);
    TiltConfigC read;
    ASSERT_EQ(decode(read, record, MeteoTiltConfigC::MIN_ROOM), CPI::RC_OK);
    ASSERT_EQ(read.m_vecItems.size(), 1u);
    EXPECT_EQ(read.m_vecItems[0].m_vecNotifications.size(), 1u);

    // A record without a sensor leaves the list as it is.
    const BytesT empty = recordImageOf(*std::make_shared<TiltConfigC>());
    ASSERT_EQ(decode(read, empty, MeteoTiltConfigC::MIN_ROOM), CPI::RC_OK);
    // The sensor from the first decoding is still there: an empty record neither clears the list
    // nor adds a default entry.
    EXPECT_EQ(read.m_vecItems.size(), 1u);
}

TEST(ItemRecordTest, OlderRecordsKeepTheFieldsTheyLack)
{
    // An occupation record of the first version has no beep flags.
    OccupationConfigC occupation;
    // Three different values tell the possible sources apart: 0 in the writing item, 1 in the
    // reading item and 3 expected. The result shows that decoding a first-version record sets the
    // flags itself, replacing what the item held before.
    occupation.m_ucBeepFlags = 0;
    BytesT record = recordImageOf(occupation);
    record[1] = 1;
    // The beep flags are the record's last byte, so removing that byte gives the older layout.
    record.pop_back();
    OccupationConfigC read;
    read.m_ucBeepFlags = 1;
    ASSERT_EQ(decode(read, record, OccupationConfigC::MIN_ROOM), CPI::RC_OK);
    EXPECT_EQ(read.m_ucBeepFlags, 3);

    // A version-3 input record lacks caster type and NTRIP texts (112 bytes).
    RtmeInConfigC input;
    input.m_vecItems = {realtimeInput()};
    const BytesT full = recordImageOf(input);
    BytesT v3{0, 3, 1};
    // Offset 369: 3 header bytes, 7 up to and including the name's count, 62 for the 31 name
    // units, then 1 + 261 + 1 + 34 for the fields up to the caster type.
    const size_t ntripAt = 3 + 7 + 62 + 1 + 261 + 1 + 34;
    v3.insert(v3.end(), full.begin() + 3, full.begin() + ntripAt);
    // Resumes 112 bytes later, at 481, and copies the last 10 bytes of the first entry, which ends
    // at 3 + 488 = 491. The finished record has 379 bytes with its single entry.
    v3.insert(v3.end(), full.begin() + ntripAt + 112, full.begin() + 3 + 488);
    RtmeInConfigC old;
    ASSERT_EQ(decode(old, v3, RtmeInConfigC::MIN_ROOM), CPI::RC_OK);
    ASSERT_EQ(old.m_vecItems.size(), 1u);
    const RtmeInConfigItemC& entry = old.m_vecItems[0];
    EXPECT_EQ(entry.m_ucCasterType, 0);
    EXPECT_STREQ(entry.m_szNtripPassword, "");
    // Format and station id now lie 112 bytes earlier than in the current version, and the user id
    // lies ahead of the gap. Checking both sides shows that the decoder skips exactly the missing
    // part.
    EXPECT_EQ(entry.m_ucFormat, FORMAT_RTCM3);
    EXPECT_EQ(entry.m_usRtcm3StationId, 4095);
    EXPECT_STREQ(entry.m_szUserId2, "second");

    // A version-3 output record lacks the link request's option and
    // reference ids at the end of each entry (136 bytes instead of 140).
    RtmeOutConfigC output;
    output.m_vecItems.resize(2);
    // The values go into the second entry, because it is found correctly only if the decoder
    // advances by 136 bytes and not by 140.
    output.m_vecItems[1].m_usRtcm3StationId = 4001;
    output.m_vecItems[1].m_bRefIds = true;
    const BytesT current = recordImageOf(output);
    ASSERT_EQ(current.size(), 3u + 2 * 140);
    BytesT outputV3{0, 3, 2};
    // Visits the entries at offsets 3 and 143 and leaves out the last 4 bytes of each, giving 3 +
    // 2 * 136 = 275 bytes.
    for (size_t at = 3; at < current.size(); at += 140) {
        outputV3.insert(outputV3.end(), current.begin() + static_cast<long>(at),
                        current.begin() + static_cast<long>(at) + 136);
    }
    RtmeOutConfigC oldOutput;
    ASSERT_EQ(decode(oldOutput, outputV3, static_cast<unsigned short>(outputV3.size())), CPI::RC_OK);
    ASSERT_EQ(oldOutput.m_vecItems.size(), 2u);
    EXPECT_EQ(oldOutput.m_vecItems[1].m_usRtcm3StationId, 4001);
    // The flag was set in the writing item but went with the cut bytes, so the entry must show its
    // default here.
    EXPECT_FALSE(oldOutput.m_vecItems[1].m_bRefIds);
    EXPECT_EQ(oldOutput.m_vecItems[1].m_ucOptionValue, 0);
}

TEST(ItemRecordTest, InputNamesBeyondTheFieldAreCutAndSkipped)
{
    RtmeInConfigC input;
    input.m_vecItems = {realtimeInput()};
    BytesT record = recordImageOf(input);
    // The first entry's name grows to 40 characters: 18 more bytes.
    const size_t countAt = 3 + 6;
    // The name occupies 62 bytes as long as its count fits the field, as with the 17 characters
    // written here. A larger count makes the stored name itself longer, 80 bytes for 40
    // characters, and moves everything behind it.
    record[countAt] = 40;
    BytesT name(80, 0);
    for (size_t i = 0; i < 40; ++i) {
        // Writes the low byte of each two-byte character; the high byte stays zero from the
        // initialisation.
        name[2 * i] = static_cast<unsigned char>('A' + i % 26);
    }
    record.erase(record.begin() + countAt + 1, record.begin() + countAt + 1 + 62);
    record.insert(record.begin() + countAt + 1, name.begin(), name.end());
    RtmeInConfigC read;
    ASSERT_EQ(decode(read, record, static_cast<unsigned short>(record.size())), CPI::RC_OK);
    ASSERT_EQ(read.m_vecItems.size(), 1u);
    // 30 of the 40 characters remain, the alphabet and "ABCD", leaving the last unit of the field
    // for the terminator.
    EXPECT_EQ(std::u16string(read.m_vecItems[0].m_wszRefAntennaName), u"ABCDEFGHIJKLMNOPQRSTUVWXYZABCD");
    // These fields lie behind the name. They are found only if the decoder skips all 80 stored
    // bytes and not just the part it kept.
    EXPECT_EQ(read.m_vecItems[0].m_usRtcm3StationId, 4095);
    EXPECT_STREQ(read.m_vecItems[0].m_szNtripMountPoint, "VRS3");
}

TEST(ItemRecordTest, RecordsEndingInsideAnEntryAreRefusedWithoutReadingBeyondThem)
{
    // Each record is offered in a buffer of exactly the given length, cut
    // anywhere inside the entries its count announces: nothing behind the
    // buffer is read (the address sanitizer would stop the test).
    RtmeInConfigC input;
    input.m_vecItems = {realtimeInput(), realtimeInput()};
    RtmeOutConfigC output;
    output.m_vecItems = {RtmeOutConfigItemC{}, RtmeOutConfigItemC{}};
    struct CaseT {
        const char* name;
        // Points to one of the local items above, which outlive the table; nothing is owned here.
        CCF::ConfigBaseC* item;
        std::function<std::shared_ptr<CCF::ConfigBaseC>()> fresh;
    };
    const CaseT cases[] = {
        {"input", &input, [] { return std::make_shared<RtmeInConfigC>(); }},
        {"output", &output, [] { return std::make_shared<RtmeOutConfigC>(); }},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.name);
        const BytesT record = recordImageOf(*c.item);
        // Lengths below 80 are refused for their size alone, so the cuts start where the entries
        // themselves must be checked. Steps of 7 let the cut fall at changing places within the
        // fields.
        for (size_t cut = 80; cut < record.size(); cut += 7) {
            // An allocation of exactly `cut` bytes instead of the decode helper, whose buffer
            // would hold the whole record and hide a read beyond the end.
            auto exact = std::make_unique<unsigned char[]>(cut);
            std::copy_n(record.begin(), cut, exact.get());
            auto read = c.fresh();
            EXPECT_EQ(read->deserializeFromBuffer(static_cast<unsigned short>(cut), exact.get()), CPI::RC_IVPARAM)
                << "cut " << cut;
            // The decoder must take all announced entries or none. An output record cut at 143
            // holds the first entry completely (3 + 140), yet that entry must not be left in the
            // list.
            EXPECT_EQ(recordImageOf(*read), recordImageOf(*c.fresh())) << "nothing appended at cut " << cut;
        }
    }
}

TEST(ItemRecordTest, HiddenPointRecordHoldsOneDevice)
{
    HiddenPntConfigC item;
    HiddenPntConfigItemC entry;
    entry.setActive(true);
    item.m_vecItems = {entry, entry};
    const BytesT record = recordImageOf(item);
    // The size does not grow with the list: the second entry is left out, and an empty list yields
    // the same number of bytes.
    EXPECT_EQ(record.size(), HiddenPntConfigC::RECORD_SIZE);
    HiddenPntConfigC read;
    ASSERT_EQ(decode(read, record, HiddenPntConfigC::MIN_ROOM), CPI::RC_OK);
    EXPECT_EQ(read.m_vecItems.size(), 1u);
    // An empty item still writes a default entry record, which reads as none.
    const BytesT empty = recordImageOf(*std::make_shared<HiddenPntConfigC>());
    EXPECT_EQ(empty.size(), HiddenPntConfigC::RECORD_SIZE);
    HiddenPntConfigC none;
    ASSERT_EQ(decode(none, empty, HiddenPntConfigC::MIN_ROOM), CPI::RC_OK);
    EXPECT_TRUE(none.m_vecItems.empty());
}

// The correction links' records: the encoders need room for both entry
// records (992 and 283 bytes) while the decoders take any record of at
// least 80 bytes that holds the entries its count announces.
TEST(ItemRecordTest, RealtimeItemsRoundTripThroughTheirRecords)
{
    // A separate table, because `minRoom` applies to the encoder alone here. An input record of
    // 979 bytes decodes in less than the 992 the encoder asks for, so the shared refusal test
    // would not hold.
    const std::vector<ItemCaseT> cases = {
        {"real-time input", [] { return std::make_shared<RtmeInConfigC>(); },
         [] {
             auto item = std::make_shared<RtmeInConfigC>();
             item->m_vecItems = {realtimeInput(), realtimeInput()};
             // Different formats keep the two otherwise equal entries apart, so reading the first
             // one twice would be noticed.
             item->m_vecItems[1].m_ucFormat = FORMAT_RTCM2;
             return item;
         },
         5, 979, RtmeInConfigC::MIN_ROOM},
        {"real-time output", [] { return std::make_shared<RtmeOutConfigC>(); },
         [] {
             auto item = std::make_shared<RtmeOutConfigC>();
             RtmeOutConfigItemC entry;
             entry.setActive(true);
             entry.setPort(2);
             entry.m_usEndOfMessage = 0x000D;
             entry.m_bTimeSlicing = true;
             entry.m_ucNumTSRefStn = 2;
             entry.m_ucTSRefStnNo = 1;
             entry.m_ucCasterType = CASTER_NTRIP;
             std::strcpy(entry.m_szNtripPassword, "server-secret");
             std::strcpy(entry.m_szNtripMountPoint, "BASE1");
             entry.m_ucFormat = FORMAT_RTCM3;
             entry.m_ulCmrInfoRate = 30000;
             entry.m_ulRtcm2Rate2 = 20000;
             entry.m_ucRtcm2PosMessages = POS_MODE_3_22;
             entry.m_usRtcm3StationId = 4095;
             entry.m_bRtcm3ExtendedObs = false;
             entry.m_ulRtcm3InfoRate = 5000;
             entry.m_ucOptionValue = RtmeOutConfigItemC::OPTION_VALUE_SET;
             entry.m_bRefIds = true;
             entry.m_ucRefId1 = 4;
             entry.m_ucRefId2 = 3;
             // With a single entry the record still has 3 + 2 * 140 = 283 bytes; the second place
             // is written too, and the count tells the decoder to ignore it.
             item->m_vecItems = {entry};
             return item;
         },
         4, 283, 283},
    };
    for (const ItemCaseT& c : cases) {
        SCOPED_TRACE(c.name);
        auto changed = c.changed();
        const BytesT record = recordImageOf(*changed);
        ASSERT_EQ(record.size(), c.recordSize);
        EXPECT_EQ(record[1], c.version);
        auto fresh = c.fresh();
        // Offers the record at its own length, without padding, so the decoder must not ask for
        // more than the record holds.
        ASSERT_EQ(decode(*fresh, record, static_cast<unsigned short>(record.size())), CPI::RC_OK);
        EXPECT_EQ(recordImageOf(*fresh), record);

        BytesT out(c.minRoom);
        unsigned short length = static_cast<unsigned short>(c.minRoom - 1);
        EXPECT_EQ(changed->serialize2Buffer(length, out.data()), CPI::RC_IVPARAM);
        // One byte below the decoder's lower limit of 80. The buffer still contains the full
        // record, so the announced length is the reason for the refusal.
        EXPECT_EQ(decode(*fresh, record, 79), CPI::RC_IVPARAM);
        BytesT other = record;
        other[1] = static_cast<unsigned char>(c.version + 1);
        EXPECT_EQ(decode(*fresh, other, static_cast<unsigned short>(other.size())), CPI::RC_NOTOK);
    }

    // An empty input item: 0, 5, 0 and two default records.
    const BytesT empty = recordImageOf(*std::make_shared<RtmeInConfigC>());
    // 3 + 2 * 488 bytes, the same size as with two entries in use; the zero count in the third
    // byte marks both as unused.
    ASSERT_EQ(empty.size(), 979u);
    EXPECT_EQ(BytesT(empty.begin(), empty.begin() + 3), (BytesT{0, 5, 0}));
}
