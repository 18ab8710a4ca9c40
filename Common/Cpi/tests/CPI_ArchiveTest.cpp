// Archives written to and read from real archive files on a RAM-disk
// directory; the record bytes are checked against a record built by hand.
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Cpi/CPI_Archive.h"
#include "Cpi/CPI_ResultCodes.h"
#include "../../Ccf/tests/CcfTestConfigurator.h"

#include "KillSweep.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class ArchiveTest : public ::testing::Test {
protected:
    std::string temp() const { return root.ramDisk("System/temp.afg"); }

    CCF::TEST::TestRootT root;
};

TEST_F(ArchiveTest, RecordEqualsTheGoldenBytesAndReadsBack)
{
    CPI::TemporaryArchiveC archive(0x01020304, 5);
    ASSERT_TRUE(archive.SetVersionNumber(1));
    archive << static_cast<short>(0x1234);
    ASSERT_TRUE(archive.Store());
    // Header checksum: -(4+3+2+1 + 5 + 0x17 + 1) = 0xFFD9; data: -(6+0x34+0x12) = 0xFFB4.
    const Bytes golden{0x9C, 0xAE, 0x04, 0x03, 0x02, 0x01, 0x05, 0x00, 0x00, 0x00, 0x17, 0x00, 0x01,
                       0x00, 0x00, 0x00, 0xD9, 0xFF, 0x06, 0x34, 0x12, 0xB4, 0xFF};
    EXPECT_EQ(TestSupport::readBytes(temp()), golden);

    CPI::TemporaryArchiveC back(0x01020304, 5);
    ASSERT_TRUE(back.Load());
    unsigned long version = 0;
    ASSERT_TRUE(back.GetVersionNumber(&version));
    EXPECT_EQ(version, 1u);
    unsigned short wrongType = 77;
    back >> wrongType; // another tag: target and position stay
    EXPECT_EQ(wrongType, 77);
    short value = 0;
    back >> value;
    EXPECT_EQ(value, 0x1234);
    EXPECT_FALSE(back.Load()); // a second load needs Clear()
    back.Clear();
    EXPECT_TRUE(back.Load());
}

TEST_F(ArchiveTest, EveryTypeRoundTrips)
{
    CPI::TemporaryArchiveC archive(7, 8, 3);
    archive << "narrow" << u"wide" << 'c' << static_cast<unsigned char>(200) << true << static_cast<short>(-2)
            << static_cast<unsigned short>(65000) << -70000L << 4000000000UL << 1.5f << -2.25;
    ASSERT_TRUE(archive.Store());

    CPI::TemporaryArchiveC back(7, 8);
    ASSERT_TRUE(back.Load());
    char narrow[CPI::ArchiveC::MAX_READ_STRING] = {};
    char16_t wide[CPI::ArchiveC::MAX_READ_STRING / 2] = {};
    char c = 0;
    unsigned char uc = 0;
    bool flag = false;
    short s = 0;
    unsigned short us = 0;
    long l = 0;
    unsigned long ul = 0;
    float f = 0;
    double d = 0;
    back >> narrow >> wide >> c >> uc >> flag >> s >> us >> l >> ul >> f >> d;
    EXPECT_STREQ(narrow, "narrow");
    EXPECT_EQ(std::u16string(wide), u"wide");
    EXPECT_EQ(c, 'c');
    EXPECT_EQ(uc, 200);
    EXPECT_TRUE(flag);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(us, 65000);
    EXPECT_EQ(l, -70000L);
    EXPECT_EQ(ul, 4000000000UL);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -2.25);

    // Outside the read state a read gives zero and reads nothing.
    CPI::TemporaryArchiveC unread(7, 8);
    long zero = 5;
    unread >> zero;
    EXPECT_EQ(zero, 0);
}

TEST_F(ArchiveTest, ValuesBeyondTheFreeBytesAreDroppedAndAFullArchiveStores)
{
    CPI::TemporaryArchiveC archive(1, 1, 1);
    archive << std::string(10228, 'x').c_str(); // 1 + 2 + 10229 bytes: 8 left
    archive << 1.0;                              // needs 9
    archive << 9L;                               // needs 5
    archive << static_cast<unsigned char>(4);    // needs 2
    archive << static_cast<unsigned char>(5);    // needs 2: one byte left, dropped
    ASSERT_TRUE(archive.Store());
    EXPECT_EQ(TestSupport::readBytes(temp()).size(), 20u + 10239u);

    CPI::TemporaryArchiveC back(1, 1);
    ASSERT_TRUE(back.Load());
    char skipped[4] = {'k', 0};
    back >> skipped; // longer than a read accepts: skipped, target untouched
    EXPECT_STREQ(skipped, "k");
    double d = 3;
    back >> d;
    EXPECT_EQ(d, 3);
    long l = 0;
    unsigned char a = 0;
    unsigned char b = 0;
    back >> l >> a >> b;
    EXPECT_EQ(l, 9);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 0);

    CPI::TemporaryArchiveC full(2, 2, 1);
    full << std::string(10236, 'y').c_str();
    ASSERT_TRUE(full.Store());
    CPI::TemporaryArchiveC fullBack(2, 2);
    ASSERT_TRUE(fullBack.Load());
    EXPECT_EQ(TestSupport::readBytes(temp()).size(), 10259u + 10260u);
}

TEST_F(ArchiveTest, RewrittenInPlaceOrMovedToTheEndWhenTheLengthChanges)
{
    for (unsigned long key : {1ul, 2ul, 3ul}) {
        CPI::TemporaryArchiveC archive(9, key, 1);
        archive << static_cast<long>(key);
        ASSERT_TRUE(archive.Store());
    }
    const Bytes before = TestSupport::readBytes(temp());
    ASSERT_EQ(before.size(), 3u * 25u);

    CPI::TemporaryArchiveC same(9, 2, 2);
    same << 22L;
    ASSERT_TRUE(same.Store());
    Bytes after = TestSupport::readBytes(temp());
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[25 + 6], 2);  // key 2 still second
    EXPECT_EQ(after[25 + 19], 22); // with the new value

    CPI::TemporaryArchiveC longer(9, 1, 3);
    longer << 11L << 12L;
    ASSERT_TRUE(longer.Store());
    after = TestSupport::readBytes(temp());
    ASSERT_EQ(after.size(), 25u + 25u + 30u);
    EXPECT_EQ(after[6], 2);      // key 2 moved to the front
    EXPECT_EQ(after[50 + 6], 1); // key 1 now last

    for (unsigned long key : {1ul, 2ul, 3ul}) {
        CPI::TemporaryArchiveC back(9, key);
        ASSERT_TRUE(back.Load()) << key;
        long value = 0;
        back >> value;
        EXPECT_EQ(value, key == 1 ? 11 : key == 2 ? 22 : 3) << key;
    }
}

TEST_F(ArchiveTest, RecordWithABadHeaderChecksumIsSkipped)
{
    CPI::TemporaryArchiveC first(4, 4, 1);
    first << 1L;
    ASSERT_TRUE(first.Store());
    Bytes damaged = TestSupport::readBytes(temp());
    damaged[16] ^= 0xFF;
    std::filesystem::remove(temp());
    CPI::TemporaryArchiveC good(4, 4, 2);
    good << 2L;
    ASSERT_TRUE(good.Store());
    const Bytes goodRecord = TestSupport::readBytes(temp());
    damaged.insert(damaged.end(), goodRecord.begin(), goodRecord.end());
    writeFile(temp(), damaged);

    CPI::TemporaryArchiveC back(4, 4);
    ASSERT_TRUE(back.Load());
    unsigned long version = 0;
    back.GetVersionNumber(&version);
    EXPECT_EQ(version, 2u);

    CPI::TemporaryArchiveC unusable(CPI::ArchiveC::UNUSABLE, 4, 1);
    EXPECT_FALSE(unusable.Store());
    CPI::TemporaryArchiveC noVersion(4, 5);
    noVersion << 1L;
    EXPECT_FALSE(noVersion.Store());
}

// The values of the records of application 9 under the keys 1 to 4, as
// longs; a key without a record is left out.
using Contents = std::map<unsigned long, std::vector<long>>;

void storeLongs(unsigned long key, unsigned long version, const std::vector<long>& values)
{
    CPI::TemporaryArchiveC archive(9, key, version);
    for (long value : values) {
        archive << value;
    }
    if (!archive.Store()) {
        std::_Exit(2);
    }
}

// Every record whole, or an error naming what is wrong with one.
Contents contentsOf(std::string& error)
{
    Contents found;
    for (unsigned long key = 1; key <= 4; ++key) {
        CPI::TemporaryArchiveC archive(9, key);
        if (!archive.Load()) {
            if (archive.GetLoadResult() != CPI::ArchiveC::LOAD_NO_RECORD) {
                error += "key " + std::to_string(key) + ": " + archive.GetLoadFailureReason() + "; ";
            }
            continue;
        }
        std::vector<long>& values = found[key];
        for (long value = -1;; value = -1) {
            archive >> value;
            if (value == -1) {
                break;
            }
            values.push_back(value);
        }
    }
    return found;
}

// Each store is killed before each of its file calls: the archive file then
// opens and holds every record as before or after that store, never a
// record half moved or half written, and never one from before a store that
// returned.
TEST_F(ArchiveTest, AStoreKilledBeforeAnyFileCallLeavesTheArchiveBeforeOrAfterIt)
{
    const std::vector<Contents> states{
        {{1, {1}}, {2, {2}}, {3, {3}}},
        {{1, {1}}, {2, {22, 23}}, {3, {3}}},     // moved to the end: longer
        {{1, {11}}, {2, {22, 23}}, {3, {3}}},    // rewritten in place
        {{2, {22, 23}}, {3, {3}}, {1, {11, 12, 13}}}, // moved from the front
        {{2, {22, 23}}, {3, {3}}, {1, {11, 12, 13}}, {4, {4}}}, // appended
    };
    const std::filesystem::path file = temp();
    TestSupport::KillSweep sweep(file.parent_path());
    sweep.before([&] {
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            if (entry.is_regular_file()) {
                std::filesystem::remove(entry.path());
            }
        }
        for (unsigned long key : {1ul, 2ul, 3ul}) {
            storeLongs(key, 1, {static_cast<long>(key)});
        }
    });
    const auto stores = [] {
        storeLongs(2, 2, {22, 23});
        TestSupport::KillSweep::note(1, 1);
        storeLongs(1, 2, {11});
        TestSupport::KillSweep::note(1, 2);
        storeLongs(1, 3, {11, 12, 13});
        TestSupport::KillSweep::note(1, 3);
        storeLongs(4, 1, {4});
        TestSupport::KillSweep::note(1, 4);
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        std::string error;
        const Contents found = contentsOf(error);
        EXPECT_EQ(error, "");
        const auto at = std::find(states.begin(), states.end(), found);
        EXPECT_NE(at, states.end()) << "contents that no store made";
        const auto done = static_cast<std::ptrdiff_t>(run.last(1, 0));
        EXPECT_GE(at - states.begin(), done) << "an acknowledged store is lost";
        EXPECT_LE(at - states.begin(), done + 1);
        return !::testing::Test::HasFailure();
    };
    const TestSupport::KillSweep::Run counted = sweep.sweep(stores, check);
    EXPECT_FALSE(counted.killed());
    EXPECT_EQ(counted.last(1, 0), 4);
}

// Stores of two tasks into the same file, each of its own record, lose
// neither: each store rewrites the whole file.
TEST_F(ArchiveTest, StoresOfTwoTasksIntoOneFileKeepBothRecords)
{
    constexpr long STORES = 40;
    const auto storeAll = [](unsigned long key) {
        for (long n = 1; n <= STORES; ++n) {
            CPI::TemporaryArchiveC archive(9, key, 1);
            archive << n;
            EXPECT_TRUE(archive.Store());
        }
    };
    std::thread first(storeAll, 1ul);
    std::thread second(storeAll, 2ul);
    first.join();
    second.join();
    std::string error;
    EXPECT_EQ(contentsOf(error), (Contents{{1, {STORES}}, {2, {STORES}}}));
    EXPECT_EQ(error, "");
}

// A damaged archive file fails the load of the damaged record with a reason
// and loads nothing of it; the record before it still loads, and a new store
// of the damaged record makes it whole again.
TEST_F(ArchiveTest, ADamagedRecordIsRefusedWithItsReasonAndNothingOfItIsRead)
{
    storeLongs(1, 1, {1});
    storeLongs(2, 1, {2, 3});
    const Bytes whole = TestSupport::readBytes(temp());
    ASSERT_EQ(whole.size(), 25u + 30u);
    constexpr size_t second = 25; // where the record of key 2 starts
    const auto cut = [&](size_t size) { return Bytes(whole.begin(), whole.begin() + static_cast<long>(size)); };
    Bytes flipped = whole;
    flipped[second + 18 + 3] ^= 0x01; // a data byte: its header still sound
    using R = CPI::ArchiveC::LoadResultT;
    const struct {
        const char* what;
        Bytes bytes;
        R result;
        const char* reason;
    } cases[] = {
        {"cut in the header's numbers", cut(second + 5), R::LOAD_DAMAGED, "the archive file ends inside a record header"},
        {"cut in the header after the key", cut(second + 12), R::LOAD_DAMAGED,
         "the archive file ends inside a record header"},
        {"cut in the data", cut(second + 18 + 4), R::LOAD_DAMAGED, "the archive file ends inside the record"},
        {"cut before the data checksum", cut(second + 28), R::LOAD_DAMAGED, "the archive file ends inside the record"},
        {"a data byte changed", flipped, R::LOAD_DAMAGED, "the record's data checksum is wrong"},
        {"cut at the record boundary", cut(second), R::LOAD_NO_RECORD, "no record of the archive in its file"},
        {"cut after one sync byte", cut(second + 1), R::LOAD_NO_RECORD, "no record of the archive in its file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(temp(), c.bytes);
        CPI::TemporaryArchiveC back(9, 2);
        EXPECT_FALSE(back.Load());
        EXPECT_EQ(back.GetLoadResult(), c.result);
        EXPECT_STREQ(back.GetLoadFailureReason(), c.reason);
        unsigned long version = 0;
        EXPECT_FALSE(back.GetVersionNumber(&version));
        long value = -1;
        back >> value;
        EXPECT_EQ(value, -1) << "nothing of the record is read";

        CPI::TemporaryArchiveC first(9, 1);
        EXPECT_TRUE(first.Load()) << first.GetLoadFailureReason();
        EXPECT_EQ(first.GetLoadResult(), R::LOAD_OK);
        EXPECT_STREQ(first.GetLoadFailureReason(), "");

        for (const std::vector<long>& values : {std::vector<long>{4, 5}, std::vector<long>{6}}) {
            storeLongs(2, 2, values);
            std::string error;
            EXPECT_EQ(contentsOf(error), (Contents{{1, {1}}, {2, values}}));
            EXPECT_EQ(error, "");
        }
    }

    std::filesystem::remove(temp());
    CPI::TemporaryArchiveC none(9, 1);
    EXPECT_FALSE(none.Load());
    EXPECT_EQ(none.GetLoadResult(), R::LOAD_NO_FILE);
    EXPECT_FALSE(none.Load());
    EXPECT_EQ(none.GetLoadResult(), R::LOAD_REFUSED) << "a second load needs Clear()";
    none.Clear();
    EXPECT_EQ(none.GetLoadResult(), R::LOAD_OK);
}

// Sync bytes among a record's last data bytes are no cut record: a search
// for another key that meets them finds no record, and no damage.
TEST_F(ArchiveTest, SyncBytesAtTheEndOfARecordsDataAreNoDamage)
{
    CPI::TemporaryArchiveC archive(9, 1, 1);
    archive << static_cast<unsigned short>(0xAE9C);
    ASSERT_TRUE(archive.Store());
    const Bytes bytes = TestSupport::readBytes(temp());
    ASSERT_EQ(bytes[bytes.size() - 4], 0x9C);
    ASSERT_EQ(bytes[bytes.size() - 3], 0xAE);

    CPI::TemporaryArchiveC other(9, 2);
    EXPECT_FALSE(other.Load());
    EXPECT_EQ(other.GetLoadResult(), CPI::ArchiveC::LOAD_NO_RECORD) << other.GetLoadFailureReason();
    CPI::TemporaryArchiveC back(9, 1);
    EXPECT_TRUE(back.Load()) << back.GetLoadFailureReason();
}

// Sync bytes that begin no record of the numbers sought (stray ones at the
// end of the file or between two records) are no damage: the load of a
// record the file does not hold finds none. A header cut short is a
// damaged record only for the numbers it begins with.
TEST_F(ArchiveTest, StraySyncBytesAreNoDamagedRecord)
{
    storeLongs(1, 1, {1});
    storeLongs(2, 1, {2, 3});
    const Bytes whole = TestSupport::readBytes(temp());
    ASSERT_EQ(whole.size(), 25u + 30u);
    constexpr long second = 25; // where the record of key 2 starts
    CPI::ArchiveC third(9, 3, 1);
    third << 4L;
    Bytes record;
    third.appendRecordTo(record);
    const auto join = [](std::initializer_list<Bytes> parts) {
        Bytes joined;
        for (const Bytes& part : parts) {
            joined.insert(joined.end(), part.begin(), part.end());
        }
        return joined;
    };
    const auto head = [&](long size) { return Bytes(record.begin(), record.begin() + size); };
    const Bytes firstRecord(whole.begin(), whole.begin() + second);
    const Bytes secondRecord(whole.begin() + second, whole.end());
    using R = CPI::ArchiveC::LoadResultT;
    const struct {
        const char* what;
        Bytes bytes;
        unsigned long key;
        R result;
        const char* reason;
    } cases[] = {
        {"sync bytes at the end", join({whole, {0x9C, 0xAE}}), 3, R::LOAD_NO_RECORD,
         "no record of the archive in its file"},
        {"sync bytes and one more at the end", join({whole, {0x9C, 0xAE, 0x9C}}), 3, R::LOAD_NO_RECORD,
         "no record of the archive in its file"},
        {"sync bytes twice at the end", join({whole, {0x9C, 0xAE, 0x9C, 0xAE}}), 3, R::LOAD_NO_RECORD,
         "no record of the archive in its file"},
        {"sync bytes between the records", join({firstRecord, {0x9C, 0xAE}, secondRecord}), 3, R::LOAD_NO_RECORD,
         "no record of the archive in its file"},
        {"the sought header cut after its key", join({whole, head(10)}), 3, R::LOAD_DAMAGED,
         "the archive file ends inside a record header"},
        {"another header cut after its key", join({whole, head(10)}), 4, R::LOAD_NO_RECORD,
         "no record of the archive in its file"},
        {"the sought header cut in its key", join({whole, head(8)}), 3, R::LOAD_DAMAGED,
         "the archive file ends inside a record header"},
        {"another header cut in its key", join({whole, head(8)}), 4, R::LOAD_NO_RECORD,
         "no record of the archive in its file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(temp(), c.bytes);
        CPI::TemporaryArchiveC sought(9, c.key);
        EXPECT_FALSE(sought.Load());
        EXPECT_EQ(sought.GetLoadResult(), c.result);
        EXPECT_STREQ(sought.GetLoadFailureReason(), c.reason);
        for (const long key : {1L, 2L}) {
            CPI::TemporaryArchiveC stored(9, static_cast<unsigned long>(key));
            EXPECT_TRUE(stored.Load()) << stored.GetLoadFailureReason();
            long value = 0;
            stored >> value;
            EXPECT_EQ(value, key);
        }
    }
}

TEST_F(ArchiveTest, ConfigSetArchiveFollowsTheSetAndIsAnnounced)
{
    CCF::TEST::TestConfiguratorC configurator;
    CCF::TEST::RecorderC recorder;
    configurator.getConfigSetArchiveSubject()->attach(&recorder);

    CPI::ConfigSetArchiveC unnamed(3, 4, 1);
    unnamed << 1L;
    CCF::InfoConfigC info;
    info.setFileName("");
    CCF::ConfigSetProxyPtrT active;
    configurator.getActiveConfigSetProxy(active);
    ASSERT_EQ(info.activate(active, false), CPI::RC_OK);
    EXPECT_FALSE(unnamed.Store());

    info.setFileName("job7");
    ASSERT_EQ(info.activate(active, false), CPI::RC_OK);
    CPI::ConfigSetArchiveC archive(3, 4, 1);
    archive << 42L;
    ASSERT_TRUE(archive.Store());
    EXPECT_FALSE(TestSupport::readBytes(root.ramDisk("Config/job7.afg")).empty());
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0], (std::pair<unsigned short, unsigned long>(4, 3)));

    // Bound to a proxy that works on the copy: the copy is written, unannounced.
    CCF::ConfigSetProxyPtrT fresh;
    configurator.createConfigSetProxy(fresh);
    info.setFileName("job8");
    ASSERT_EQ(info.activate(fresh, false), CPI::RC_OK);
    fresh->setUseCopyOfArchiveFile(true);
    CPI::ConfigSetArchiveC copy(3, 4, 1);
    copy.SetConfigSetProxy(fresh);
    copy << 43L;
    ASSERT_TRUE(copy.Store());
    EXPECT_FALSE(TestSupport::readBytes(root.ramDisk("Config/Temp/job8.afg")).empty());
    EXPECT_EQ(recorder.events.size(), 1u);
    recorder.detach();
}

TEST_F(ArchiveTest, ConfigSetNameKeepsWhatTheNameHas)
{
    using NameT = std::u16string;
    const NameT full(CPI::ConfigSetArchiveC::NAME_UNITS, u'f');
    const struct {
        NameT name;
        NameT kept;
    } cases[] = {
        {u"job7", u"job7"},                                         // short: read up to its end only
        {u"", u""},                                                 // empty
        {full, full},                                               // full length, as before
        {full + u"xyz", full},                                      // longer: cut at the full length
    };
    CPI::ConfigSetArchiveC archive(3, 4, 1);
    archive.SetConfigSetName(full.c_str()); // a longer earlier name leaves nothing behind
    for (const auto& c : cases) {
        // Exactly the name's units and terminator on the heap, so reading past them is caught.
        std::vector<char16_t> name(c.name.begin(), c.name.end());
        name.push_back(u'\0');
        EXPECT_TRUE(archive.SetConfigSetName(name.data()));
        NameT back(CPI::ConfigSetArchiveC::NAME_UNITS, u'?');
        EXPECT_TRUE(archive.GetConfigSetName(back.data()));
        EXPECT_EQ(back, c.kept + NameT(back.size() - c.kept.size(), u'\0')) << std::string(c.name.begin(), c.name.end());
    }
}

} // namespace
