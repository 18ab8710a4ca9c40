// The typed item protocol and the receiver sets against a configurator on a
// real RAM-disk directory: copies in and out of sets, activation with
// direct store and announcement, restore after a refused application, set
// files with the receiver part, the built-in sets.
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_FlashBackup.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_ConfigSetFile.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"
#include "Pos/Pos_Ctl/POS_Records.h"
#include "Pos/Pos_Ctl/POS_SAT_SatelliteStore.h"
#include "Qcf/Qcf_Ant/QCF_ANT_BuiltInAntennas.h"
#include "Qsc/QSC_CorvoSystemController.h"
#include "QcfTestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace QCF;
using CCF::ConfigSetProxyPtrT;

// Runs a configurator on a RAM-disk directory of its own and records what it announces. Items are
// copies: get() fills one from the current set or from the set behind a proxy, and activate()
// writes it back. For the current set, activation also applies the value, stores it in the set's
// file and announces it; for a proxy's set it changes that set alone. A test that expects the
// direct store to succeed has to call saveCurrent first, and readStored then shows what reached
// the file. Built-in sets are checked by writing their images out as set files and loading them.
class CorvoConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The position engine's state lies outside the fixture, so it is initialised before each
        // test rather than carried over from the last one.
        POS::CTL::initControl();
        POS::SAT::init();
        m_configurator.getNewConfigSubject()->attach(&m_announced);
        m_configurator.getCorvoConfigSet(m_current);
    }
    // The recorder is declared after the configurator and so destroyed before it; without the
    // detach the subject would be left with a dangling pointer.
    void TearDown() override { m_configurator.getNewConfigSubject()->detach(&m_announced); }

    // Gives the current set a file, as a start does.
    void saveCurrent()
    {
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_EQ(m_current->save(), CPI::RC_OK);
        CCF::InfoConfigC info;
        // Asked for after save(), because save() may itself choose the file name, as the test of
        // the unnamed set shows.
        m_current->getInfoConfig(info);
        EXPECT_EQ(m_current->load(info.getFileName()), CPI::RC_OK);
        m_setFile = m_root.ramDisk("Config/" + std::string(info.getFileName()) + ".ffg");
    }
    // The item's record as the current set's file holds it.
    template <class Item>
    bool readStored(Item& item)
    {
        // Opens the file separately from the set, so the answer is what was stored and not what
        // the set holds in memory.
        CDT::SimpleIndexedFileC file(m_setFile.c_str());
        if (file.open() != CPI::RC_OK) {
            return false;
        }
        // An item's key in the file is its ID less 2000, so an ID of 2003 would be found under 3.
        // The result is kept in a variable so that the file is closed after a failed read too.
        const bool read = CCF::readSetItem(file, static_cast<unsigned short>(Item::ID - 2000), item);
        EXPECT_EQ(file.close(), CPI::RC_OK);
        return read;
    }
    // Gives access to a set other than the current one, which is why values activated through it
    // stay out of the running configuration.
    ConfigSetProxyPtrT freshProxy()
    {
        ConfigSetProxyPtrT proxy;
        EXPECT_EQ(m_configurator.createConfigSetProxy(proxy), CPI::RC_OK);
        return proxy;
    }

    // The drive root comes first, so it exists before the configurator is built and outlives it.
    // m_current is handed out by the configurator and is not deleted here.
    TEST::DriveRootT m_root;
    CorvoConfiguratorC m_configurator;
    USR::CorvoUserConfigSetC* m_current = nullptr;
    TEST::RecorderC m_announced;
    std::string m_setFile;
};

TEST_F(CorvoConfigTest, ActivationThroughAProxyChangesOnlyThatSet)
{
    saveCurrent();
    // The whole file is compared byte for byte afterwards, so a store of any other item would show
    // up as well.
    const auto before = TestSupport::readBytes(m_setFile);
    ConfigSetProxyPtrT proxy = freshProxy();
    PositionConfigC position;
    position.setPositionRate(50);
    ASSERT_EQ(position.activate(proxy, true), CPI::RC_OK);

    PositionConfigC fromProxy;
    ASSERT_EQ(fromProxy.get(proxy), CPI::RC_OK);
    EXPECT_EQ(fromProxy.getPositionRate(), 50u);
    PositionConfigC active;
    ASSERT_EQ(active.get(), CPI::RC_OK);
    // 1000 is the rate a set has from the start; the 50 must not have reached it.
    EXPECT_EQ(active.getPositionRate(), 1000u);
    EXPECT_EQ(TestSupport::readBytes(m_setFile), before);
    EXPECT_TRUE(m_announced.events.empty());
}

TEST_F(CorvoConfigTest, ActivatingTheSetsOwnInstanceDoesNothing)
{
    // The set's own instance, reached through a whole-set walk.
    const auto* entry = USR::CorvoUserConfigSetC::ItemTable;
    // The table ends with an entry whose item is null, which stops the walk if the ID is not
    // found.
    while (entry->item != nullptr && entry->id != PositionConfigC::ID) {
        ++entry;
    }
    ASSERT_NE(entry->item, nullptr);
    // The cast is right only because the entry was chosen by this ID; the check after it confirms
    // that the instance agrees.
    auto& own = static_cast<PositionConfigC&>(entry->item(*m_current));
    ASSERT_EQ(own.getId(), PositionConfigC::ID);
    // Source and target are the same object. No file was saved here, and an ordinary activation
    // would return RC_NOTOK for that, so RC_OK shows that no store was even tried.
    EXPECT_EQ(own.activate(true), CPI::RC_OK);
    EXPECT_TRUE(m_announced.events.empty());
}

TEST_F(CorvoConfigTest, ValueTheSystemCannotTakeYetIsKeptStoredAndAnnounced)
{
    saveCurrent();
    RawDataLogConfigC log;
    RawDataLogConfigC::DataT data;
    data.logMode = 2;
    data.staticRate = 250;
    log.setData(data);
    // The fixture connects no system controller, yet the activation succeeds: the value has to be
    // found in the set, in its file and in one announcement.
    ASSERT_EQ(log.activate(true), CPI::RC_OK);

    RawDataLogConfigC active;
    EXPECT_EQ(active.get(), CPI::RC_OK);
    EXPECT_EQ(active.getData().staticRate, 250u);
    RawDataLogConfigC stored;
    ASSERT_TRUE(readStored(stored));
    EXPECT_EQ(stored.getData().logMode, 2);
    ASSERT_EQ(m_announced.events.size(), 1u);
    EXPECT_EQ(m_announced.events[0], std::make_pair(RawDataLogConfigC::ID, 0ul));
}

TEST_F(CorvoConfigTest, RefusedApplicationRestoresAndAnnouncesThePreviousValue)
{
    saveCurrent();
    PositionConfigC good;
    good.setPositionRate(500);
    good.setEngineMode(2);
    good.setModeThreshold(5.0f);
    ASSERT_EQ(good.activate(true), CPI::RC_OK);
    // Drops the announcement of the good value, so that the count below covers the refused
    // activation alone.
    m_announced.events.clear();

    // The position engine refuses a mode without a threshold above 0.
    PositionConfigC bad;
    bad.setPositionRate(100);
    bad.setEngineMode(1);
    bad.setModeThreshold(0.0f);
    EXPECT_EQ(bad.activate(true), CPI::RC_NOTOK);

    PositionConfigC active;
    EXPECT_EQ(active.get(), CPI::RC_OK);
    // The rate of 100 was acceptable in itself, but the item is restored as a whole, so 500 comes
    // back along with the mode.
    EXPECT_EQ(active.getPositionRate(), 500u);
    POS_CTL_CONFIG engine{};
    // The engine is asked directly, since the set could be right while the engine still ran with
    // something else.
    ASSERT_EQ(POS_CTL_GetConfig(&engine), CPI::RC_OK);
    EXPECT_EQ(engine.pos_mode, 2);
    EXPECT_FLOAT_EQ(engine.pos_param, 5.0f);
    PositionConfigC stored;
    ASSERT_TRUE(readStored(stored));
    EXPECT_EQ(stored.getPositionRate(), 500u);
    // One event, not two: the refused value is never announced, only the restored one.
    ASSERT_EQ(m_announced.events.size(), 1u);
    EXPECT_EQ(m_announced.events[0].first, PositionConfigC::ID);

    // The set's instance now carries the restoring copy's cleared flag: a
    // copy of it that fails does not restore again.
    EXPECT_FALSE(active.getRestoreMasterFlag());
    active.setEngineMode(1);
    active.setModeThreshold(0.0f);
    m_announced.events.clear();
    // With the flag cleared no second restore is tried. The result is therefore RC_SET_INCOMPL
    // instead of RC_NOTOK, and nothing is announced.
    EXPECT_EQ(active.activate(true), CPI::RC_SET_INCOMPL);
    EXPECT_TRUE(m_announced.events.empty());
}

TEST_F(CorvoConfigTest, EngineModeOutsideTheKnownModesConfiguresNone)
{
    PositionConfigC position;
    position.setEngineMode(7);
    // A threshold above 0 rules out the engine's refusal of a mode without one, so only the
    // unknown mode is under test.
    position.setModeThreshold(3.0f);
    position.setEngineFlag(false);
    ASSERT_EQ(position.activate(false), CPI::RC_NOTOK); // no set file to store into
    POS_CTL_CONFIG engine{};
    ASSERT_EQ(POS_CTL_GetConfig(&engine), CPI::RC_OK);
    // Mode 7 arrives as 0 and the cleared flag as option 0. Both reached the engine although the
    // activation returned RC_NOTOK, because that came from the store.
    EXPECT_EQ(engine.pos_mode, 0);
    EXPECT_EQ(engine.pos_option, 0);
}

TEST_F(CorvoConfigTest, FailingDirectStoreIsReportedButTheValueIsActive)
{
    // The current set has never been saved: there is no file to store into.
    AntennaConfigC antenna;
    antenna.setStaticHeight({1.5f, true});
    // RC_NOTOK does not mean that the value was rejected. A failed store is not undone: the height
    // stays active and is announced, so callers cannot take this code as "nothing changed".
    EXPECT_EQ(antenna.activate(true), CPI::RC_NOTOK);
    AntennaConfigC active;
    EXPECT_EQ(active.get(), CPI::RC_OK);
    EXPECT_FLOAT_EQ(active.getStaticHeight().height, 1.5f);
    EXPECT_EQ(m_announced.events.size(), 1u);
    // The failed store must not leave a file behind, neither here nor in the list of sets.
    EXPECT_TRUE(std::filesystem::is_empty(m_root.ramDisk("Config/Default")));
    CCF::ConfigSetListC list;
    m_current->getConfigSetList(CCF::DEVICE_RAM_DISK, false, list);
    EXPECT_EQ(list.size(), 0u);
}

TEST_F(CorvoConfigTest, HealthOverridesReachThePositionEngineOnlyWhenOn)
{
    QSC::CorvoSystemControllerC system;
    // The overrides are read from the position engine below; the system controller is connected
    // for this before any item is activated.
    m_configurator.connect(&system);
    SatSettingsConfigC satellites;
    satellites.setHealthOverrideOn(true);
    satellites.setSatelliteHealth(3, 1);
    satellites.setSatelliteHealth(4, 2);
    satellites.setSatelliteHealth(5, 7); // no choice of its own: automatic
    satellites.setElevationMask(15);
    (void)satellites.activate(false); // what reaches the position engine is checked below
    POS_SAT_HEALTH_OVERRIDES overrides{};
    ASSERT_EQ(POS_SAT_GetHealthOverrideForPos(&overrides), CPI::RC_OK);
    // The engine reads the choices only with its automatic flag cleared.
    EXPECT_EQ(overrides.automatic, 0);
    // Satellites count from 1 and the engine's rows from 0: satellite 3 is row 2, satellite 4 is
    // row 3 and satellite 5 is row 4.
    EXPECT_EQ(overrides.prn[2][0], 1);
    EXPECT_EQ(overrides.prn[3][1], 2);
    EXPECT_EQ(overrides.prn[4][0], 0);

    satellites.setHealthOverrideOn(false);
    (void)satellites.activate(false); // what reaches the position engine is checked below
    ASSERT_EQ(POS_SAT_GetHealthOverrideForPos(&overrides), CPI::RC_OK);
    // The choices for satellites 3 and 4 are still in the item; switching the override off sets
    // the automatic flag, and with it the engine leaves them unread.
    EXPECT_NE(overrides.automatic, 0);
    // The controller is local and is destroyed before the configurator, so it has to be
    // disconnected here.
    m_configurator.disconnect(&system);
}

TEST_F(CorvoConfigTest, ProxyOfACommonUserSetIsNoReceiverSet)
{
    // The last argument is false for this set made with new, and true wherever a test passes a
    // local set, which a proxy must not delete.
    ConfigSetProxyPtrT proxy(new CCF::CommonConfigSetProxyC(nullptr, new CCF::USR::CommonUserConfigSetC, false));
    SatSettingsConfigC item;
    // Copying in either direction answers RC_NA, not applicable, while the consistency check has
    // only RC_NOTOK for the same situation.
    EXPECT_EQ(item.get(proxy), CPI::RC_NA);
    EXPECT_EQ(item.activate(proxy, false), CPI::RC_NA);
    EXPECT_EQ(item.checkConsistency(proxy), CPI::RC_NOTOK);
}

TEST_F(CorvoConfigTest, UnnamedSetIsSavedUnderTheFirstFreeNumberWithItsReceiverItems)
{
    ConfigSetProxyPtrT proxy = freshProxy();
    AntennaConfigC antenna;
    antenna.setRoverAntennaName(u"Pillar 7");
    ASSERT_EQ(antenna.activate(proxy, false), CPI::RC_OK);
    // The null pointer only tells by its type which kind of set is wanted. The downcast holds
    // because the configurator's proxies wrap a receiver set; with the common set of the test
    // above it would be wrong.
    auto* set = static_cast<USR::CorvoUserConfigSetC*>(
        proxy->getConfigSet(static_cast<CCF::USR::CommonUserConfigSetC*>(nullptr)));
    CCF::InfoConfigC info;
    set->getInfoConfig(info);
    info.setFileName("");
    ASSERT_EQ(info.activate(proxy, false), CPI::RC_OK);
    ASSERT_EQ(set->save(), CPI::RC_OK);
    // The information is fetched again because save() writes the name it chose into the set. The
    // directory holds no other set, so the first free number is 0, written with eight digits.
    set->getInfoConfig(info);
    EXPECT_STREQ(info.getFileName(), "00000000");
    ASSERT_TRUE(std::filesystem::exists(m_root.ramDisk("Config/00000000.ffg")));

    // A second set is loaded from the file, so the antenna name can only have come from there.
    USR::CorvoUserConfigSetC loaded;
    ASSERT_EQ(loaded.load("00000000"), CPI::RC_OK);
    AntennaConfigC read;
    ConfigSetProxyPtrT loadedProxy(new CCF::CommonConfigSetProxyC(nullptr, &loaded, true));
    ASSERT_EQ(read.get(loadedProxy), CPI::RC_OK);
    EXPECT_EQ(std::u16string(read.getRoverAntennaName()), u"Pillar 7");
}

// The common part's version record names another version: the whole load
// fails as the common set's does, and the receiver's items stay as they were.
TEST_F(CorvoConfigTest, SetFileOfAnotherVersionIsAFailedLoadThatKeepsTheReceiverItems)
{
    ConfigSetProxyPtrT written = freshProxy();
    auto* stored = static_cast<USR::CorvoUserConfigSetC*>(
        written->getConfigSet(static_cast<CCF::USR::CommonUserConfigSetC*>(nullptr)));
    CCF::InfoConfigC info;
    stored->getInfoConfig(info);
    info.setFileName("other");
    ASSERT_EQ(info.activate(written, false), CPI::RC_OK);
    ASSERT_EQ(stored->save(), CPI::RC_OK);
    CDT::SimpleIndexedFileC file(m_root.ramDisk("Config/other.ffg").c_str());
    ASSERT_EQ(file.open(), CPI::RC_OK);
    const unsigned char version[] = {0, 2};
    // Puts another version over the record that save() wrote. The rest of the file stays a proper
    // set file, so the version is all that load() can object to.
    ASSERT_EQ(file.add(0, 2, version), CPI::RC_OK);
    ASSERT_EQ(file.close(), CPI::RC_OK);

    USR::CorvoUserConfigSetC set;
    ConfigSetProxyPtrT proxy(new CCF::CommonConfigSetProxyC(nullptr, &set, true));
    PositionConfigC position;
    // 333 is neither the starting rate of 1000 nor a value in the file, so both a reset and a
    // partial load would be noticed.
    position.setPositionRate(333);
    ASSERT_EQ(position.activate(proxy, false), CPI::RC_OK);
    EXPECT_EQ(set.load("other"), CPI::RC_IVVERSION);
    PositionConfigC read;
    ASSERT_EQ(read.get(proxy), CPI::RC_OK);
    EXPECT_EQ(read.getPositionRate(), 333u);
}

TEST_F(CorvoConfigTest, SetFileOfTheCommonPartAloneLeavesTheReceiverItems)
{
    CCF::USR::CommonUserConfigSetC common;
    CCF::InfoConfigC info;
    info.setName(u"Plain");
    info.setFileName("plain");
    ConfigSetProxyPtrT commonProxy(new CCF::CommonConfigSetProxyC(nullptr, &common, true));
    // Here the proxy wraps a common set, which is enough for the information item because that
    // belongs to the common part.
    ASSERT_EQ(info.activate(commonProxy, false), CPI::RC_OK);
    ASSERT_EQ(common.save(), CPI::RC_OK);

    USR::CorvoUserConfigSetC set;
    ConfigSetProxyPtrT proxy(new CCF::CommonConfigSetProxyC(nullptr, &set, true));
    PositionConfigC position;
    position.setPositionRate(333);
    ASSERT_EQ(position.activate(proxy, false), CPI::RC_OK);
    // Receiver items missing from the file are no error: load() takes the name "Plain" from it and
    // leaves the rate of 333 alone.
    ASSERT_EQ(set.load("plain"), CPI::RC_OK);
    PositionConfigC read;
    EXPECT_EQ(read.get(proxy), CPI::RC_OK);
    EXPECT_EQ(read.getPositionRate(), 333u);
    CCF::InfoConfigC readInfo;
    set.getInfoConfig(readInfo);
    EXPECT_EQ(std::u16string(readInfo.getName()), u"Plain");
}

TEST_F(CorvoConfigTest, BuiltInSetsPerDefaultConfigurationId)
{
    USR::DefaultConfigSetC defaults;
    struct CaseT {
        unsigned long id;
        std::vector<std::u16string> names;
    };
    // Sets 2 and 4 are alike, 5 has RTK in place of DGPS, and an unknown ID such as 99 gets the
    // same single set as 0.
    const CaseT cases[] = {
        {0, {u"DEFAULT"}},
        {2, {u"PP Static(5 sec)", u"DGPS Rover", u"DGPS Reference"}},
        {4, {u"PP Static(5 sec)", u"DGPS Rover", u"DGPS Reference"}},
        {5, {u"PP Static(5 sec)", u"RTK Rover", u"RTK Reference"}},
        {6, {u"Ref Station"}},
        {7, {u"Ref Station"}},
        {8, {u"DEFAULT"}},
        {99, {u"DEFAULT"}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_EQ(defaults.getDefConfigNo(c.id), c.names.size());
        // Sets are numbered from 0, so the count itself is the first number out of range. ID 2 has
        // sets 0 to 2, and asking for 3 gives null and size 0.
        EXPECT_EQ(defaults.getFWDefConfigData(c.id, c.names.size()), nullptr);
        EXPECT_EQ(defaults.getFWDefConfigDataSize(c.id, c.names.size()), 0u);
        EXPECT_EQ(defaults.getApplDefConfigData(c.id, c.names.size()), nullptr);
        for (size_t n = 0; n < c.names.size(); ++n) {
            const std::string path = m_root.ramDisk("Config/image.ffg");
            // An image is the content of a set file, so it is written out unchanged and loaded
            // under its file name.
            TestSupport::writeBytes(path, std::vector<unsigned char>(
                                              defaults.getFWDefConfigData(c.id, n),
                                              defaults.getFWDefConfigData(c.id, n) +
                                                  defaults.getFWDefConfigDataSize(c.id, n)));
            USR::CorvoUserConfigSetC set;
            ASSERT_EQ(set.load("image"), CPI::RC_OK);
            CCF::InfoConfigC info;
            set.getInfoConfig(info);
            EXPECT_EQ(std::u16string(info.getName()), c.names[n]);
            EXPECT_EQ(info.getSetKind(), CCF::InfoConfigC::SET_FACTORY_DEFAULT);
            EXPECT_EQ(info.getConfigCreator(), 1);
            EXPECT_GT(defaults.getApplDefConfigDataSize(c.id, n), 0u);
            // Removed so that the next round cannot load this image by mistake.
            std::filesystem::remove(path);
        }
    }
}

// What each built-in set is for, read back from its image: the correction
// links, the raw-data log and the values every set but "DEFAULT" shares.
TEST_F(CorvoConfigTest, EveryBuiltInSetCarriesTheValuesOfItsPurpose)
{
    // NONE means that the set has no entry at all; INACTIVE means that an entry is there but
    // switched off.
    enum LinkT { NONE, INACTIVE, ACTIVE };
    struct OutputT {
        LinkT state;
        uint8_t port;
        uint8_t format;
    };
    // One row per built-in set: id and n select the image, and the other fields hold what must be
    // read back from it. Only the first output is described in full, since the others are just
    // required to be off.
    struct CaseT {
        unsigned long id;
        unsigned long n;
        const char16_t* name;
        LinkT input;
        size_t outputs;
        OutputT first;
        uint8_t logMode;
        uint32_t logRate;
        const char16_t* antenna;
        float antennaHeight;
    };
    const char16_t* tripod = ANT::BUILT_IN_TRIPOD_ANTENNA;
    const char16_t* pole = ANT::BUILT_IN_POLE_ANTENNA;
    // clang-format off
    const CaseT cases[] = {
        {0, 0, u"DEFAULT",          NONE,     0, {NONE, 0, 0},                 0, 1000, u"",                        0.0f},
        {2, 0, u"PP Static(5 sec)", INACTIVE, 2, {INACTIVE, 1, FORMAT_CMR},    1, 5000, tripod,                     0.0f},
        {2, 1, u"DGPS Rover",       ACTIVE,   2, {INACTIVE, 1, FORMAT_CMR},    0, 1000, pole,                       2.0f},
        {2, 2, u"DGPS Reference",   INACTIVE, 2, {ACTIVE, 1, FORMAT_RTCM2},    0, 1000, tripod,                     0.0f},
        {4, 0, u"PP Static(5 sec)", INACTIVE, 2, {INACTIVE, 1, FORMAT_CMR},    1, 5000, tripod,                     0.0f},
        {4, 1, u"DGPS Rover",       ACTIVE,   2, {INACTIVE, 1, FORMAT_CMR},    0, 1000, pole,                       2.0f},
        {4, 2, u"DGPS Reference",   INACTIVE, 2, {ACTIVE, 1, FORMAT_RTCM2},    0, 1000, tripod,                     0.0f},
        {5, 0, u"PP Static(5 sec)", INACTIVE, 2, {INACTIVE, 1, FORMAT_CMR},    1, 5000, tripod,                     0.0f},
        {5, 1, u"RTK Rover",        ACTIVE,   2, {INACTIVE, 1, FORMAT_CMR},    0, 1000, pole,                       2.0f},
        {5, 2, u"RTK Reference",    INACTIVE, 2, {ACTIVE, 1, FORMAT_CMR},      0, 1000, tripod,                     0.0f},
        {6, 0, u"Ref Station",      INACTIVE, 1, {INACTIVE, 2, FORMAT_RTCM3},  1, 1000, ANT::BUILT_IN_PILLAR_ANTENNA, 0.0f},
        {7, 0, u"Ref Station",      INACTIVE, 1, {INACTIVE, 2, FORMAT_RTCM3},  1, 1000, ANT::BUILT_IN_PILLAR_ANTENNA, 0.0f},
        {8, 0, u"DEFAULT",          NONE,     0, {NONE, 0, 0},                 0, 1000, u"",                        0.0f},
    };
    // clang-format on
    USR::DefaultConfigSetC defaults;
    const std::string path = m_root.ramDisk("Config/image.ffg");
    for (const CaseT& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " set " << c.n);
        // Checked for null before use, because the vector below is built from this pointer and the
        // size.
        const unsigned char* image = defaults.getFWDefConfigData(c.id, c.n);
        ASSERT_NE(image, nullptr);
        TestSupport::writeBytes(path, std::vector<unsigned char>(image, image + defaults.getFWDefConfigDataSize(c.id, c.n)));
        USR::CorvoUserConfigSetC set;
        ASSERT_EQ(set.load("image"), CPI::RC_OK);
        ConfigSetProxyPtrT proxy(new CCF::CommonConfigSetProxyC(nullptr, &set, true));
        CCF::InfoConfigC info;
        set.getInfoConfig(info);
        EXPECT_EQ(std::u16string(info.getName()), c.name);
        // True only for the "DEFAULT" sets, which have no correction links and keep the plain
        // starting values.
        const bool neutral = c.input == NONE;

        RtmeInConfigC input;
        ASSERT_EQ(input.get(proxy), CPI::RC_OK);
        ASSERT_EQ(input.m_vecItems.size(), neutral ? 0u : 1u);
        if (!neutral) {
            const RtmeInConfigItemC& entry = input.m_vecItems.front();
            EXPECT_EQ(entry.isActive(), c.input == ACTIVE);
            EXPECT_EQ(entry.getPortKind(), 1);
            EXPECT_EQ(entry.getPort(), 1);
            EXPECT_EQ(entry.m_ucFormat, FORMAT_CMR);
        }
        RtmeOutConfigC output;
        ASSERT_EQ(output.get(proxy), CPI::RC_OK);
        ASSERT_EQ(output.m_vecItems.size(), c.outputs);
        for (size_t i = 0; i < c.outputs; ++i) {
            const RtmeOutConfigItemC& entry = output.m_vecItems[i];
            // At most the first output may be active. "RTK Reference" has two: output 0 is on and
            // output 1 has to be off.
            EXPECT_EQ(entry.isActive(), i == 0 && c.first.state == ACTIVE) << "output " << i;
            if (i == 0) {
                EXPECT_EQ(entry.getPort(), c.first.port);
                EXPECT_EQ(entry.m_ucFormat, c.first.format);
            }
        }
        // The message choice is looked at only where RTCM2 is really sent, which is "DGPS
        // Reference".
        if (c.first.state == ACTIVE && c.first.format == FORMAT_RTCM2) {
            EXPECT_EQ(output.m_vecItems.front().m_ucRtcm2Message, 1);
        }
        if (c.first.state == ACTIVE && c.first.format == FORMAT_CMR) {
            const RtmeOutConfigItemC& cmr = output.m_vecItems.front();
            // Compared as one vector, so a failure prints all three rates together.
            EXPECT_EQ(std::vector<uint32_t>({cmr.m_ulCmrDataRate, cmr.m_ulCmrCoordRate, cmr.m_ulCmrInfoRate}),
                      std::vector<uint32_t>({1000, 10000, 15000}));
        }

        RawDataLogConfigC log;
        ASSERT_EQ(log.get(proxy), CPI::RC_OK);
        const RawDataLogConfigC::DataT& data = log.getData();
        EXPECT_EQ(data.logMode, c.logMode);
        EXPECT_EQ(data.staticRate, c.logRate);
        EXPECT_EQ(data.kinematicRate, c.logRate);
        // Both times are in milliseconds: 5000 is 5 seconds and 300000 is 5 minutes.
        EXPECT_EQ(data.logAfterTime.getTotalMs(), neutral ? 0 : 5000);
        EXPECT_EQ(data.logForMinimum.getTotalMs(), neutral ? 0 : 300000);
        // The reference station's log: RINEX, unsmoothed, split files and tracks.
        const bool station = c.first.format == FORMAT_RTCM3;
        EXPECT_EQ(data.rinexFormat, station);
        EXPECT_EQ(data.obsSmoothing, !station);
        EXPECT_EQ(data.splitFiles, station);
        EXPECT_EQ(data.splitTracks, station);
        if (station) {
            // 3600000 ms is one hour for each file.
            EXPECT_EQ(data.fileSplitTime.getTotalMs(), 3600000);
        }

        PositionConfigC position;
        ASSERT_EQ(position.get(proxy), CPI::RC_OK);
        // 200 for every set with a purpose, against the 1000 of "DEFAULT".
        EXPECT_EQ(position.getPositionRate(), neutral ? 1000u : 200u);
        SatSettingsConfigC satellites;
        ASSERT_EQ(satellites.get(proxy), CPI::RC_OK);
        EXPECT_EQ(satellites.getFlag(), !neutral);
        EXPECT_EQ(satellites.getElevationMask(), 10);
        EXPECT_FALSE(satellites.isSbasOn());
        RawDataAutoLogConfigC autoLog;
        ASSERT_EQ(autoLog.get(proxy), CPI::RC_OK);
        EXPECT_FALSE(autoLog.getData().autoLoggingOn);
        AntennaConfigC antenna;
        ASSERT_EQ(antenna.get(proxy), CPI::RC_OK);
        EXPECT_EQ(std::u16string(antenna.getRoverAntennaName()), c.antenna);
        // The static and the moving height are the same in each set: 2.0 for the rovers on the
        // pole, 0 for the others. Both numbers are exact as floats, so no tolerance is needed.
        EXPECT_EQ(antenna.getStaticHeight().height, c.antennaHeight);
        EXPECT_EQ(antenna.getMovingHeight().height, c.antennaHeight);

        std::filesystem::remove(path);
    }
}

TEST_F(CorvoConfigTest, BuiltInSetsOfTheSensorTypeTakeTheFirstFreeNames)
{
    BSS::HAL::CommonNvRamControllerC nvram;
    BSS::HAL::FlashBackupC backup(nullptr);
    // The memory is initialised before the properties are connected to it, as the sensor type is
    // later set through it.
    nvram.initNvRam(&backup);
    SensorTypePropertiesC* properties = m_configurator.getSensorTypeProperties();
    properties->connect(&nvram);
    struct CaseT {
        unsigned short sensorType;
        std::vector<std::u16string> names;
        std::vector<std::string> files;
    };
    // Names and files are in the order of the list, which is by name here and not by creation. For
    // type 3 the static set takes 00000000, the rover 00000002 as 00000001 is occupied, and the
    // reference 00000003; sorted, the reference comes before the rover.
    const CaseT cases[] = {
        {0, {u"DEFAULT"}, {"00000000"}},
        {20, {u"DEFAULT"}, {"00000000"}},
        {3, {u"PP Static(5 sec)", u"RTK Reference", u"RTK Rover"}, {"00000000", "00000003", "00000002"}},
    };
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.sensorType);
        // Each case starts from an empty directory, otherwise the sets of the previous one would
        // take up the first numbers. The Default directory goes with it and is made again.
        std::filesystem::remove_all(m_root.ramDisk("Config"));
        std::filesystem::create_directories(m_root.ramDisk("Config/Default"));
        // Occupies the second number. Three bytes are no set, so the file blocks its name but must
        // not turn up in the list.
        TestSupport::writeBytes(m_root.ramDisk("Config/00000001.ffg"), std::vector<unsigned char>{1, 2, 3});
        ASSERT_EQ(nvram.setSensorType(c.sensorType), CPI::RC_OK);
        CCF::InfoConfigC next;
        (void)m_current->createDefaultConfig(&next); // the sets it writes are checked below
        CCF::ConfigSetListC list;
        m_current->getConfigSetList(CCF::DEVICE_RAM_DISK, false, list);
        ASSERT_EQ(list.size(), c.names.size());
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(std::u16string(list[i].getName()), c.names[i]);
            EXPECT_EQ(std::string(list[i].getFileName()), c.files[i]);
            // Each set consists of two files under one number, the .afg file standing beside the
            // .ffg file.
            EXPECT_TRUE(std::filesystem::exists(m_root.ramDisk("Config/" + c.files[i] + ".afg")));
        }
    }
    // The memory object is local, so the properties have to let go of it before the test ends.
    properties->disconnect(&nvram);
}

// The developer entries on the RAM disk: the stored set is the fresh one
// under its fixed names, and loading it makes its values the running ones.
TEST_F(CorvoConfigTest, DeveloperEntriesStoreAndLoadTheTestSet)
{
    saveCurrent();
    EXPECT_EQ(loadConfig(), CPI::RC_NOTOK); // nothing stored yet
    PositionConfigC active;
    ASSERT_EQ(active.get(), CPI::RC_OK);
    // The failed load must leave the running values as they were.
    EXPECT_EQ(active.getPositionRate(), 1000u);

    ASSERT_EQ(storeConfig(), CPI::RC_OK);
    ASSERT_TRUE(std::filesystem::exists(m_root.ramDisk("Config/test1.ffg")));
    USR::CorvoUserConfigSetC stored;
    ASSERT_EQ(stored.load("test1"), CPI::RC_OK);
    CCF::InfoConfigC info;
    stored.getInfoConfig(info);
    EXPECT_EQ(std::u16string(info.getName()), u"Test ");
    EXPECT_STREQ(info.getFileName(), "test1");
    ConfigSetProxyPtrT proxy(new CCF::CommonConfigSetProxyC(nullptr, &stored, true));
    PositionConfigC position;
    ASSERT_EQ(position.get(proxy), CPI::RC_OK);
    EXPECT_EQ(position.getPositionRate(), 1000u);
    // Changed only in the stored file, through a set of its own. The running set still has 1000,
    // so 333 can reach it only by the load below.
    position.setPositionRate(333);
    ASSERT_EQ(position.activate(proxy, false), CPI::RC_OK);
    ASSERT_EQ(stored.save(), CPI::RC_OK);

    ASSERT_EQ(loadConfig(), CPI::RC_OK);
    // The item is a copy and does not follow the set, so it has to be fetched again after the
    // load.
    ASSERT_EQ(active.get(), CPI::RC_OK);
    EXPECT_EQ(active.getPositionRate(), 333u);
}

TEST_F(CorvoConfigTest, LoadedFirmwareIsListedOncePerRestart)
{
    CorvoConfiguratorC::LoadedFirmwareT kind{};
    SDI::VersionInfoC version;
    std::vector<int> kinds;
    for (int call = 0; call < 6; ++call) {
        // True starts the listing from the beginning, and false asks for the next kind. Kind and
        // version are output parameters.
        const long rc = m_configurator.getLoadedFirmware(call == 0, kind, version);
        if (call < 5) {
            ASSERT_EQ(rc, CPI::RC_OK);
            kinds.push_back(kind);
            if (call == 0) {
                EXPECT_EQ(version.getVersion(), 1);
                EXPECT_EQ(version.getRelease(), 52);
                EXPECT_EQ(version.getBuildNumber(), 506);
            }
        } else {
            EXPECT_EQ(rc, CPI::RC_NOTOK);
            // At the end the kind is left as the fifth call set it, so callers have to go by the
            // return code and not by the kind.
            EXPECT_EQ(kind, CorvoConfiguratorC::LOADED_EFI_BOARD);
        }
    }
    EXPECT_EQ(kinds, (std::vector<int>{16, 17, 18, 19, 20}));
    // A restart works after the end was reached and begins with the first kind again.
    ASSERT_EQ(m_configurator.getLoadedFirmware(true, kind, version), CPI::RC_OK);
    EXPECT_EQ(kind, CorvoConfiguratorC::LOADED_FIRMWARE);
}

TEST_F(CorvoConfigTest, DeletingASetIsRefusedWhileNoWakeUpSessionsCanBeAsked)
{
    CCF::InfoConfigC info;
    info.setFileName("00000000");
    // The fixture sets up no source of wake-up sessions. The set might be needed by one, so the
    // deletion is refused with RC_IVPARAM instead of going ahead.
    EXPECT_EQ(m_configurator.deleteUserConfig(info, false), CPI::RC_IVPARAM);
}

} // namespace
