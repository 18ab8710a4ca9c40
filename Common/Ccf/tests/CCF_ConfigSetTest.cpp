// Set files on a real RAM-disk directory: save and load, the version
// record, proxies switching the running configuration, free names.
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_ConfigSetConfig.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_TimeConfig.h"
#include "Ccf/CCF_USR_DefaultConfigSet.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cpi/CPI_ResultCodes.h"
#include "CcfTestConfigurator.h"
#include "KillSweep.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace CCF;

// Unlike the item tests, this fixture saves no system set file. A test that needs one calls
// m_system.save() itself, and some rely on its absence.
class ConfigSetTest : public ::testing::Test {
protected:
    void SetUp() override { configurator.getNewConfigSubject()->attach(&recorder); }
    void TearDown() override { recorder.detach(); }

    CCF::TEST::TestRootT root;
    CCF::TEST::TestConfiguratorC configurator;
    CCF::TEST::RecorderC recorder;
};

TEST_F(ConfigSetTest, UserSetSavedAndLoadedGivesEqualItems)
{
    ConfigSetProxyPtrT proxy;
    configurator.createConfigSetProxy(proxy);
    InfoConfigC info;
    info.setName(u"Survey 1");
    info.setDescription(u"Bridge");
    info.setFileName("survey1");
    info.setTimeStamp(60000.25);
    // The info item must be in the proxy's user set before the save, because the file name is
    // taken from there: "survey1" becomes Config/survey1.ffg.
    ASSERT_EQ(info.activate(proxy, false), CPI::RC_OK);
    ASSERT_EQ(proxy->save(CommonConfigSetProxyC::CCF_CONFIG_SET_USER), CPI::RC_OK);

    // The file holds the version record in slot 0 and the item in slot 10.
    CDT::SimpleIndexedFileC file(root.ramDisk("Config/survey1.ffg").c_str());
    ASSERT_EQ(file.open(), CPI::RC_OK);
    unsigned char buffer[CONFIG_BUFFER_SIZE];
    unsigned short length = sizeof buffer;
    ASSERT_EQ(file.read(0, length, buffer), CPI::RC_OK);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(buffer[1], 1);
    // The length goes in as the buffer's capacity and comes back as the record's size. The first
    // read left it at 2, so it has to be set again.
    length = sizeof buffer;
    ASSERT_EQ(file.read(10, length, buffer), CPI::RC_OK);
    EXPECT_EQ(length, InfoConfigC::SERIAL_SIZE);
    EXPECT_EQ(file.close(), CPI::RC_OK);

    ConfigSetProxyPtrT other;
    configurator.createConfigSetProxy(other);
    InfoConfigC wanted;
    // The file name alone is enough to find the set; the other fields of this item stay at their
    // defaults.
    wanted.setFileName("survey1");
    ASSERT_EQ(other->load(CommonConfigSetProxyC::CCF_CONFIG_SET_USER, &wanted), CPI::RC_OK);
    InfoConfigC loaded;
    ASSERT_EQ(loaded.get(other), CPI::RC_OK);
    EXPECT_EQ(std::u16string(loaded.getName()), u"Survey 1");
    EXPECT_EQ(std::u16string(loaded.getDescription()), u"Bridge");
    // 60000.25 has an exact binary form, so comparing for equality is sound.
    EXPECT_EQ(loaded.getTimeStamp(), 60000.25);
    // The file name is no part of the info record, so the load itself has to put it into the item.
    EXPECT_STREQ(loaded.getFileName(), "survey1");
    char name[300];
    // The cast null pointer picks the overload that returns the user set. The set's own file name
    // includes the extension, while the item's does not.
    other->getConfigSet(static_cast<USR::CommonUserConfigSetC*>(nullptr))->getFileName(name);
    EXPECT_STREQ(name, "survey1.ffg");
}

TEST_F(ConfigSetTest, SetFileOfAnotherVersionIsAFailedLoad)
{
    ASSERT_EQ(configurator.m_system.save(), CPI::RC_OK);
    CDT::SimpleIndexedFileC file(root.ramDisk("System/system.ffg").c_str());
    ASSERT_EQ(file.open(), CPI::RC_OK);
    const unsigned char version[] = {0, 2};
    // Puts version 2 into slot 0, where the save had written version 1. The rest of the file stays
    // as it was, so the version alone decides the outcome.
    ASSERT_EQ(file.add(0, 2, version), CPI::RC_OK);
    EXPECT_EQ(file.close(), CPI::RC_OK);

    SYS::CommonSystemConfigSetC set;
    // A wrong version has a result of its own, so a caller can tell it from a file that cannot be
    // found, which gives RC_NOTOK.
    EXPECT_EQ(set.load("system"), CPI::RC_IVVERSION);
    EXPECT_EQ(set.load(""), CPI::RC_NOTOK);
    EXPECT_EQ(set.load("missing"), CPI::RC_NOTOK);
}

TEST_F(ConfigSetTest, SaveWithoutFileNameOrDirectoryFails)
{
    InfoConfigC info;
    info.setFileName("");
    ConfigSetProxyPtrT proxy(new CommonConfigSetProxyC(new SYS::CommonSystemConfigSetC, new USR::CommonUserConfigSetC, false));
    ASSERT_EQ(info.activate(proxy, false), CPI::RC_OK);
    EXPECT_EQ(proxy->save(CommonConfigSetProxyC::CCF_CONFIG_SET_USER), CPI::RC_NOTOK);

    // With its directory gone the system set file cannot be created, and the save has to report
    // that.
    std::filesystem::remove_all(root.ramDisk("System"));
    EXPECT_EQ(configurator.m_system.save(), CPI::RC_NOTOK);
}

TEST_F(ConfigSetTest, SetActiveNamesTheNewUserSetAndAnnouncesOnce)
{
    // Activating a user set records its name in the system set file, so the file must be there
    // first. The next test leaves this step out and gets RC_NOTOK.
    ASSERT_EQ(configurator.m_system.save(), CPI::RC_OK);
    ConfigSetProxyPtrT proxy;
    configurator.createConfigSetProxy(proxy);
    InfoConfigC info;
    info.setName(u"Stakeout");
    info.setFileName("stake");
    ASSERT_EQ(info.activate(proxy, false), CPI::RC_OK);
    TimeConfigC time;
    time.setTimeZone(12);
    ASSERT_EQ(time.activate(proxy, false), CPI::RC_OK);

    ASSERT_EQ(proxy->setActive(CommonConfigSetProxyC::CCF_CONFIG_SET_ALL), CPI::RC_OK);
    char16_t active[ConfigSetConfigC::NAME_LENGTH];
    configurator.m_system.getActiveConfigSetName(active);
    EXPECT_EQ(std::u16string(active), u"Stakeout");
    TimeConfigC current;
    EXPECT_EQ(current.get(), CPI::RC_OK);
    EXPECT_EQ(current.getTimeZone(), 12);
    // Two items were put into the proxy, yet switching the whole set gives one event, with
    // WHOLE_CONFIG_EVENT in place of an item's ID.
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].first, WHOLE_CONFIG_EVENT);
}

TEST_F(ConfigSetTest, UserSetWhoseNameCannotBeRecordedIsAFailedActivation)
{
    // No system set file: the next start would not find the new set's name.
    ConfigSetProxyPtrT proxy;
    ASSERT_EQ(configurator.createConfigSetProxy(proxy), CPI::RC_OK);
    InfoConfigC info;
    info.setName(u"Stakeout");
    info.setFileName("stake");
    ASSERT_EQ(info.activate(proxy, false), CPI::RC_OK);

    // The caller must not take this result as a sign that the old set is still in use.
    EXPECT_EQ(proxy->setActive(CommonConfigSetProxyC::CCF_CONFIG_SET_USER), CPI::RC_NOTOK);
    // The set is in force and announced all the same.
    InfoConfigC current;
    ASSERT_EQ(current.get(), CPI::RC_OK);
    EXPECT_EQ(std::u16string(current.getName()), u"Stakeout");
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].first, WHOLE_CONFIG_EVENT);
}

TEST_F(ConfigSetTest, FailedSetActivationIsNotAnnounced)
{
    // A proxy that lacks its system set refuses every operation.
    ConfigSetProxyPtrT half(new CommonConfigSetProxyC(nullptr, new USR::CommonUserConfigSetC, false));
    EXPECT_EQ(half->setActive(CommonConfigSetProxyC::CCF_CONFIG_SET_ALL), CPI::RC_NOTOK);
    EXPECT_EQ(half->save(CommonConfigSetProxyC::CCF_CONFIG_SET_ALL), CPI::RC_NOTOK);
    EXPECT_TRUE(recorder.events.empty());
}

// A configurator that holds no current sets yet: no item can be read.
class ConfiguratorWithoutSetsT : public CCF::TEST::TestConfiguratorC {
public:
    // Both overloads are replaced: overriding just one would leave the other set available and
    // would also hide the base class's overload by name.
    void getCommonConfigSet(USR::CommonUserConfigSetC*& set) override { set = nullptr; }
    void getCommonConfigSet(SYS::CommonSystemConfigSetC*& set) override { set = nullptr; }
};

TEST(ConfigSetReadTest, ASetWhoseItemsCannotBeReadAnswersTheirFailure)
{
    CCF::TEST::TestRootT root;
    ConfiguratorWithoutSetsT configurator;
    SYS::CommonSystemConfigSetC system;
    USR::CommonUserConfigSetC user;
    // RC_NA comes from the items, which find no current set to read; the set passes it on
    // unchanged.
    EXPECT_EQ(system.get(), CPI::RC_NA);
    EXPECT_EQ(user.get(), CPI::RC_NA);
}

TEST_F(ConfigSetTest, FreeNamesSkipNamesInUse)
{
    char name[16];
    ASSERT_EQ(configurator.m_user.getUniqueConfigSetFileName(".ffg", name, false), CPI::RC_OK);
    EXPECT_STREQ(name, "00000000");
    // Leaves 0 and 2 taken as set files and 1 only as an archive. A search for ".ffg" skips 0 and
    // stops at 1, because a file with the other extension does not block the name.
    for (const char* used : {"Config/00000000.ffg", "Config/00000002.ffg", "Config/00000001.afg"}) {
        std::fclose(std::fopen(root.ramDisk(used).c_str(), "wb"));
    }
    ASSERT_EQ(configurator.m_user.getUniqueConfigSetFileName(".ffg", name, false), CPI::RC_OK);
    EXPECT_STREQ(name, "00000001");
    // With true, 00000000 counts as free again although Config/00000000.ffg exists, so this search
    // does not look at the files made above.
    ASSERT_EQ(configurator.m_user.getUniqueConfigSetFileName(".ffg", name, true), CPI::RC_OK);
    EXPECT_STREQ(name, "00000000");
}

// A set file written record by record, with the creator byte as given.
void writeSetFile(const std::string& path, const char16_t* name, unsigned char creator, unsigned char kind = 0)
{
    InfoConfigC info;
    info.setName(name);
    info.setSetKind(kind);
    unsigned char buffer[CONFIG_BUFFER_SIZE];
    unsigned short length = sizeof buffer;
    // A failed ASSERT leaves this helper only; the calling test goes on, and its later checks then
    // work with an incomplete file.
    ASSERT_EQ(info.serialize2Buffer(length, buffer), CPI::RC_OK);
    // The creator is the record's last byte. It is patched after serializing because the item
    // writes the running user set's creator there, so a value given to setConfigCreator would be
    // lost.
    buffer[length - 1] = creator;
    CDT::SimpleIndexedFileC file(path.c_str());
    ASSERT_EQ(file.create(300), CPI::RC_OK);
    const unsigned char version[] = {0, 1};
    // The same layout that a saved user set has: the version record in slot 0 and the info item in
    // slot 10. A different version here would make the load fail.
    ASSERT_EQ(file.add(0, 2, version), CPI::RC_OK);
    ASSERT_EQ(file.add(10, length, buffer), CPI::RC_OK);
    EXPECT_EQ(file.close(), CPI::RC_OK);
}

// A user set that names itself creator 1, where the test configurator's own set has creator 0.
class ReceiverUserSetT : public USR::CommonUserConfigSetC {
public:
    unsigned char getConfigCreator() override { return 1; }
};

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// selection.
std::vector<std::u16string> names(const ConfigSetListC& list)
{
    std::vector<std::u16string> result;
    for (size_t i = 0; i < list.size(); ++i) {
        result.emplace_back(list[i].getName());
    }
    return result;
}

TEST_F(ConfigSetTest, ListsKeepTheOwnCreatorAndSortByName)
{
    // The file names run against the set names, so a list in directory order would fail. Each file
    // has a different creator: 0, 1 and 2.
    writeSetFile(root.ramDisk("Config/a.ffg"), u"Zulu", 0);
    writeSetFile(root.ramDisk("Config/b.ffg"), u"Alpha", 1);
    writeSetFile(root.ramDisk("Config/c.ffg"), u"Mike", 2);
    std::fclose(std::fopen(root.ramDisk("Config/c.afg").c_str(), "wb")); // archives are not listed

    ConfigSetListC common;
    configurator.m_user.getConfigSetList(2, false, common);
    EXPECT_EQ(names(common), (std::vector<std::u16string>{u"Zulu"}));
    EXPECT_STREQ(common[0].getFileName(), "a");

    ReceiverUserSetT receiver;
    ConfigSetListC own;
    receiver.getConfigSetList(2, false, own);
    // Creator 1 sees its own set and also the one with creator 0, while creator 0 saw only its
    // own. "Mike", with creator 2, appears in neither list.
    EXPECT_EQ(names(own), (std::vector<std::u16string>{u"Alpha", u"Zulu"}));

    ConfigSetListC defaults;
    // Asked for defaults, the receiver finds none: all three files are ordinary sets of kind 0.
    receiver.getConfigSetList(2, true, defaults);
    EXPECT_EQ(defaults.size(), 0u);
}

TEST_F(ConfigSetTest, CopyDeleteAndUserDefaults)
{
    writeSetFile(root.ramDisk("Config/src.ffg"), u"Source", 0);
    const std::string archive = "archive";
    std::FILE* a = std::fopen(root.ramDisk("Config/src.afg").c_str(), "wb");
    std::fwrite(archive.data(), 1, archive.size(), a);
    std::fclose(a);

    InfoConfigC from;
    from.setName(u"Source");
    from.setFileName("src");
    InfoConfigC to;
    to.setName(u"Copy");
    ASSERT_EQ(configurator.m_user.copy(from, to, false), CPI::RC_OK);
    // The copy had no file name to go by, so it chose the first free one and wrote it back into
    // the item. The steps below depend on that name.
    EXPECT_STREQ(to.getFileName(), "00000000");
    EXPECT_TRUE(std::filesystem::exists(root.ramDisk("Config/00000000.afg")));
    // Neither the source item nor its file was given a time, so this one was set by the copy.
    EXPECT_GT(to.getTimeStamp(), 50000.0);
    // Without overwrite an existing target archive refuses the copy.
    EXPECT_EQ(configurator.m_user.copy(from, to, false), CPI::RC_IVPARAM);
    // The item still carries 00000000 from the first copy, so both calls aim at the same files.
    // Overwriting replaces that set, and the list below shows "Copy" just once.
    EXPECT_EQ(configurator.m_user.copy(from, to, true), CPI::RC_OK);

    ConfigSetListC list;
    configurator.m_user.getConfigSetList(2, false, list);
    EXPECT_EQ(names(list), (std::vector<std::u16string>{u"Copy", u"Source"}));

    // A user default keeps a copy in Config/Default until it is turned back.
    ASSERT_EQ(configurator.m_user.convertConfig2UserDefault(to, false), CPI::RC_OK);
    // The conversion changes the caller's item along with the files. That is why a second
    // conversion of the same item is refused.
    EXPECT_EQ(to.getSetKind(), InfoConfigC::SET_USER_DEFAULT);
    EXPECT_TRUE(std::filesystem::exists(root.ramDisk("Config/Default/00000000.ffg")));
    EXPECT_EQ(configurator.m_user.convertConfig2UserDefault(to, false), CPI::RC_IVPARAM);
    // Deleting a user default has to remove three files: the set, its archive and the copy in
    // Config/Default.
    ASSERT_EQ(configurator.m_user.del(to, false, false), CPI::RC_OK);
    EXPECT_FALSE(std::filesystem::exists(root.ramDisk("Config/00000000.ffg")));
    EXPECT_FALSE(std::filesystem::exists(root.ramDisk("Config/00000000.afg")));
    EXPECT_FALSE(std::filesystem::exists(root.ramDisk("Config/Default/00000000.ffg")));

    InfoConfigC unnamed;
    unnamed.setFileName("");
    EXPECT_EQ(configurator.m_user.del(unnamed, false, true), CPI::RC_NA);
    // This source set was never made a user default, so there is nothing to turn back.
    EXPECT_EQ(configurator.m_user.convertUserDefault2NormalConfig(from), CPI::RC_IVPARAM);
}

// A deletion killed before each of its file-changing calls: the set is
// gone or still listed, and what the kill left never stands in the way of
// the next copy, which takes the freed file name with its own archive.
TEST_F(ConfigSetTest, ADeleteKilledAnywhereLeavesNothingInTheWayOfTheNextCopy)
{
    const std::string config = root.ramDisk("Config");
    const auto writeArchive = [&](const std::string& name, const std::string& text) {
        std::ofstream(root.ramDisk(("Config/" + name + ".afg").c_str()), std::ios::binary) << text;
    };
    // Builds the whole directory from nothing, because a killed run may leave it half changed and
    // the next run must not start from that.
    const auto prepare = [&] {
        std::filesystem::remove_all(config);
        std::filesystem::create_directories(config);
        writeSetFile(root.ramDisk("Config/src.ffg"), u"Source", 0);
        writeArchive("src", "source's records");
        writeSetFile(root.ramDisk("Config/00000000.ffg"), u"Old", 0);
        writeArchive("00000000", "old records");
    };
    InfoConfigC old;
    old.setName(u"Old");
    old.setFileName("00000000");
    const auto writer = [&] { EXPECT_EQ(configurator.m_user.del(old, false, true), CPI::RC_OK); };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
        ConfigSetListC list;
        configurator.m_user.getConfigSetList(2, false, list);
        // With both sets still listed the name 00000000 is not free yet, so the copy below would
        // prove nothing and the check ends here.
        if (names(list) == std::vector<std::u16string>{u"Old", u"Source"}) {
            return !::testing::Test::HasFailure(); // not deleted yet: the old set stays whole
        }
        EXPECT_EQ(names(list), std::vector<std::u16string>{u"Source"});
        InfoConfigC from;
        from.setName(u"Source");
        from.setFileName("src");
        InfoConfigC to;
        to.setName(u"Copy");
        // A copy without overwrite is refused when the target's archive exists. An archive left
        // behind by the kill under the freed name would therefore show up here as RC_IVPARAM.
        EXPECT_EQ(configurator.m_user.copy(from, to, false), CPI::RC_OK);
        // Reads the archive beside the name the copy chose. "old records" here would mean that the
        // new set had taken over the deleted set's data.
        std::ifstream records(root.ramDisk(("Config/" + std::string(to.getFileName()) + ".afg").c_str()));
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(records), std::istreambuf_iterator<char>()),
                  "source's records")
            << "the copy's own records, never the deleted set's";
        // The sweep gets its answer from this return value, so failed expectations are turned into
        // false.
        return !::testing::Test::HasFailure();
    };
    TestSupport::KillSweep(config).before(prepare).sweep(writer, check);
    // Puts the directory back into its starting state after the last run.
    prepare();
}

// A copy over the set "Old" (file 00000000, records "old records") from the
// set "Source", with or without records of its own.
class ConfigSetOverwriteTest : public ConfigSetTest {
protected:
    // The key under which copyOver notes its result and the tests read it back. The two must
    // agree, or a reader gets its fallback of -1, which the tests do not take as success.
    static constexpr std::int32_t kCopyResult = 1;

    std::string file(const std::string& name) const { return root.ramDisk(("Config/" + name).c_str()); }
    void writeArchive(const std::string& name, const std::string& text) const
    {
        // The stream is a temporary, closed at the end of this statement, so the text is in the
        // file before the next step runs.
        std::ofstream(file(name + ".afg"), std::ios::binary) << text;
    }
    // The records beside a set file; "none" when it has no archive.
    std::string records(const std::string& name) const
    {
        std::ifstream in(file(name + ".afg"), std::ios::binary);
        // An archive that exists but is empty gives an empty string, which stays distinct from
        // "none".
        return in ? std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()) : "none";
    }
    // The old set always has an archive, whatever the source has. Without source records a correct
    // copy must therefore remove that archive, not just leave it unwritten.
    void prepare(bool sourceRecords) const
    {
        std::filesystem::remove_all(file(""));
        std::filesystem::create_directories(file(""));
        writeSetFile(file("src.ffg"), u"Source", 0);
        if (sourceRecords) {
            writeArchive("src", "source's records");
        }
        writeSetFile(file("00000000.ffg"), u"Old", 0);
        writeArchive("00000000", "old records");
    }
    void copyOver()
    {
        InfoConfigC from;
        from.setName(u"Source");
        from.setFileName("src");
        InfoConfigC to;
        to.setName(u"Copy");
        // Names the old set's file as the target, so the copy has to write over it and cannot pick
        // a free name.
        to.setFileName("00000000");
        TestSupport::KillSweep::note(kCopyResult, configurator.m_user.copy(from, to, true));
    }
    // The sets listed beside "Source" with their records, as "name: records".
    std::vector<std::string> targets()
    {
        ConfigSetListC list;
        configurator.m_user.getConfigSetList(2, false, list);
        std::vector<std::string> found;
        for (size_t i = 0; i < list.size(); ++i) {
            if (std::u16string(list[i].getName()) != u"Source") {
                const std::u16string name = list[i].getName();
                // Narrowing each unit to a char is enough for the ASCII names used here. A copy in
                // file 00000000 without an archive reads "Copy: none".
                found.push_back(std::string(name.begin(), name.end()) + ": " + records(list[i].getFileName()));
            }
        }
        return found;
    }
    // Files of the set directory still under a working name (or a
    // temporary one beside it).
    std::vector<std::string> workFiles() const
    {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(file(""))) {
            // The mark is searched for anywhere in the name, so both "a.ffg.new" and
            // "a.ffg.new.tmp" would count.
            if (entry.path().filename().string().find(".new") != std::string::npos) {
                left.push_back(entry.path().filename().string());
            }
        }
        return left;
    }
};

struct OverwriteCaseT {
    const char* what;
    bool sourceRecords;
    const char* copied; // the copy as listed once it finished
};
const OverwriteCaseT kOverwriteCases[] = {
    {"source with records", true, "Copy: source's records"},
    {"source without records", false, "Copy: none"},
};

// Killed before each of its file-changing calls, a copy over a set leaves
// the old set, the new one or neither, never the new set with the old
// set's records; finished, the new set has the source's records or none.
TEST_F(ConfigSetOverwriteTest, AKilledCopyNeverPairsTheNewSetWithTheOldRecords)
{
    for (const OverwriteCaseT& c : kOverwriteCases) {
        SCOPED_TRACE(c.what);
        const auto check = [&](const TestSupport::KillSweep::Run& run) {
            SCOPED_TRACE("killed before call " + std::to_string(run.killedBefore) + ": " + run.killedCall());
            // A set file written over is removed before the new one takes
            // its name: a death between the two leaves neither.
            const std::vector<std::string> left = targets();
            EXPECT_LE(left.size(), 1u) << "one set of that file name";
            for (const std::string& set : left) {
                // Only the mixed pair is rejected. "Old: old records" passes for an early kill,
                // and an empty list or a new set still without records passes for a later one.
                EXPECT_NE(set, "Copy: old records");
            }
            return !::testing::Test::HasFailure();
        };
        TestSupport::KillSweep(file("")).before([&] { prepare(c.sourceRecords); }).sweep([&] { copyOver(); }, check);
        // The sweep leaves the directory in whatever state its last run ended, so it is built
        // again before the undisturbed copy.
        prepare(c.sourceRecords);
        copyOver();
        EXPECT_EQ(targets(), std::vector<std::string>{c.copied});
        // Working files are checked only after a finished copy; a killed one is not held to this.
        EXPECT_EQ(workFiles(), std::vector<std::string>{});
    }
}

// A copy whose file-changing calls fail, one at a time, reports it and
// leaves no working file behind in the set directory.
TEST_F(ConfigSetOverwriteTest, AFailedCopyLeavesNoWorkingFile)
{
    for (const OverwriteCaseT& c : kOverwriteCases) {
        SCOPED_TRACE(c.what);
        TestSupport::KillSweep sweep(file(""));
        sweep.before([&] { prepare(c.sourceRecords); });
        // A run without a forced failure comes first: it must succeed, and the calls it lists set
        // the range of the loop below.
        const TestSupport::KillSweep::Run whole = sweep.run(0, [&] { copyOver(); });
        ASSERT_EQ(whole.last(kCopyResult, -1), CPI::RC_OK);
        for (size_t call = 1; call <= whole.calls.size(); ++call) {
            SCOPED_TRACE("failed call " + std::to_string(call) + ": " + whole.calls[call - 1]);
            // Calls are numbered from 1 while the list starts at 0, hence call - 1 above. The copy
            // keeps running after the EIO, so it has the chance to clean up and report.
            const TestSupport::KillSweep::Run failed = sweep.failCall(static_cast<long>(call), EIO).run(0, [&] {
                copyOver();
            });
            EXPECT_EQ(workFiles(), std::vector<std::string>{});
            const std::vector<std::string> left = targets();
            // Not every failed call has to fail the copy. If it still reports success, the result
            // must be complete; if it reports an error, the old set, the new one or neither may be
            // left, but not the mixed pair.
            if (failed.last(kCopyResult, -1) == CPI::RC_OK) {
                EXPECT_EQ(left, std::vector<std::string>{c.copied});
            } else {
                for (const std::string& set : left) {
                    EXPECT_NE(set, "Copy: old records");
                }
            }
        }
    }
    // Refused: the target is there and may not be written over.
    prepare(true);
    InfoConfigC from;
    from.setFileName("src");
    InfoConfigC to;
    to.setName(u"Copy");
    to.setFileName("00000000");
    EXPECT_EQ(configurator.m_user.copy(from, to, false), CPI::RC_IVPARAM);
    // A refusal has to come before any change: the old set still has its own records.
    EXPECT_EQ(targets(), std::vector<std::string>{"Old: old records"});
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
}

// Built-in defaults: one set image named "Factory" and its archive image.
class ConfigSetFactoryDefaultsT : public USR::DefaultConfigSetI {
public:
    unsigned long getDefConfigNo(unsigned long) override { return 1; }
    // Hands out a pointer into the vector, which stays valid only until the vector is assigned
    // again. The tests therefore fill the image before they create the defaults.
    const unsigned char* getFWDefConfigData(unsigned long, unsigned long) override { return set.data(); }
    unsigned long getFWDefConfigDataSize(unsigned long, unsigned long) override { return set.size(); }
    const unsigned char* getApplDefConfigData(unsigned long, unsigned long) override { return archive.data(); }
    unsigned long getApplDefConfigDataSize(unsigned long, unsigned long) override { return archive.size(); }

    std::vector<unsigned char> set;
    std::vector<unsigned char> archive{9, 9};
};

class DefaultingUserSetT : public USR::CommonUserConfigSetC {
public:
    // The defaults are a member, so the returned pointer lives as long as this set does.
    USR::DefaultConfigSetI* getDefaultConfigSet() override { return &defaults; }
    ConfigSetFactoryDefaultsT defaults;
};

// The set image of a factory default named "Factory", made by the set file writer.
void giveFactoryImage(DefaultingUserSetT& set)
{
    // The image is made outside the set directory, so it is never listed or counted as a set
    // there.
    TestSupport::TempDir dir;
    const std::string image = (dir / "image.ffg").string();
    writeSetFile(image, u"Factory", 0, InfoConfigC::SET_FACTORY_DEFAULT);
    std::ifstream in(image, std::ios::binary);
    // Copies the file's bytes into memory, so the image no longer depends on the temporary
    // directory.
    set.defaults.set.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ConfigSetTest, BuiltInDefaultsReplaceOnlyFactoryDefaultsAndKeepTheUsersSetOfTheSameName)
{
    DefaultingUserSetT set;
    giveFactoryImage(set);

    writeSetFile(root.ramDisk("Config/mine.ffg"), u"Factory", 0);  // the user's, same name
    writeSetFile(root.ramDisk("Config/old.ffg"), u"Old", 0, InfoConfigC::SET_FACTORY_DEFAULT);
    InfoConfigC activeInfo;
    activeInfo.setName(u"Factory");
    // The set is a local object of the test and is passed with true, where the proxies over sets
    // made with new pass false. Keep the two paired.
    ConfigSetProxyPtrT proxy(new CommonConfigSetProxyC(nullptr, &set, true));
    ASSERT_EQ(activeInfo.activate(proxy, false), CPI::RC_OK);

    // The active set is the user's, which stays: nothing to activate instead.
    InfoConfigC next;
    // "mine" and the new default share the name "Factory", but only the set kind decides what is
    // replaced: "old" goes, "mine" stays, and the answer is false because the active set is still
    // there.
    EXPECT_FALSE(set.createDefaultConfig(&next));
    EXPECT_TRUE(std::filesystem::exists(root.ramDisk("Config/mine.ffg")));
    EXPECT_FALSE(std::filesystem::exists(root.ramDisk("Config/old.ffg")));
    ConfigSetListC list;
    set.getConfigSetList(DEVICE_RAM_DISK, false, list);
    ASSERT_EQ(list.size(), 2u);
    std::vector<unsigned char> kinds{list[0].getSetKind(), list[1].getSetKind()};
    // Both sets have the same name, so sorting by name does not settle which comes first. The
    // kinds are sorted to make the comparison independent of that.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<unsigned char>{InfoConfigC::SET_NORMAL, InfoConfigC::SET_FACTORY_DEFAULT}));
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(std::u16string(list[i].getName()), u"Factory");
        // Only the new default came with an archive image; the user's set was written without one.
        if (list[i].getSetKind() == InfoConfigC::SET_FACTORY_DEFAULT) {
            EXPECT_TRUE(std::filesystem::exists(
                root.ramDisk(("Config/" + std::string(list[i].getFileName()) + ".afg").c_str())));
        }
    }
}

TEST_F(ConfigSetTest, BuiltInDefaultsReplacingTheActiveFactoryDefaultNameItsSuccessor)
{
    DefaultingUserSetT set;
    giveFactoryImage(set);

    // Here the only set with the active name is itself a factory default, so it is replaced and
    // the caller needs to know what to activate instead.
    writeSetFile(root.ramDisk("Config/old.ffg"), u"Factory", 0, InfoConfigC::SET_FACTORY_DEFAULT);
    InfoConfigC activeInfo;
    activeInfo.setName(u"Factory");
    ConfigSetProxyPtrT proxy(new CommonConfigSetProxyC(nullptr, &set, true));
    ASSERT_EQ(activeInfo.activate(proxy, false), CPI::RC_OK);

    InfoConfigC next;
    ASSERT_TRUE(set.createDefaultConfig(&next));
    EXPECT_EQ(std::u16string(next.getName()), u"Factory");
    EXPECT_EQ(next.getSetKind(), InfoConfigC::SET_FACTORY_DEFAULT);
    // Name and kind are the same as before, so only the file name shows that the item describes
    // the new set and not the removed one.
    EXPECT_NE(std::string(next.getFileName()), "old");
    EXPECT_FALSE(std::filesystem::exists(root.ramDisk("Config/old.ffg")));
}

TEST_F(ConfigSetTest, BuiltInDefaultWhoseArchiveCannotBeWrittenLeavesNoSet)
{
    DefaultingUserSetT set;
    giveFactoryImage(set);
    // The archive's name is taken by a directory, so its image cannot be written.
    std::filesystem::create_directories(root.ramDisk("Config/00000000.afg/kept"));

    InfoConfigC next;
    // The set file could be written but its archive could not. The set must then be taken away
    // again, since a default without its archive would otherwise be listed as complete.
    EXPECT_FALSE(set.createDefaultConfig(&next));
    EXPECT_FALSE(std::filesystem::exists(root.ramDisk("Config/00000000.ffg")));
    ConfigSetListC list;
    set.getConfigSetList(DEVICE_RAM_DISK, false, list);
    EXPECT_EQ(list.size(), 0u);
}

} // namespace
