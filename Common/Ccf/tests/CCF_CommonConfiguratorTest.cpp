/*
 * Runs a configurator through its life: starting from stored or built-in sets, switching, copying
 * and deleting user sets, safe mode, and passing requests on to the receiver board and a screen
 * adaptor. The fixture supplies the services around it and a RAM disk of its own; start() connects
 * them and calls configure(), and unconfigure() saves the sets. A second start() within a test
 * therefore acts as a restart on the files the first one left. Hooks of the derived sets write to
 * one static journal, and failures are looked up in the status and the message log. The journal,
 * the factory image and the inconsistency flag are static, so the fixture resets them around each
 * test.
 */
#include "Ccf/CCF_CommonConfigurator.h"

#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"
#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Net/BSS_BasicSysServiceController.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_ConfigDirectory.h"
#include "Ccf/CCF_ConfigSetList.h"
#include "Ccf/CCF_GUIAdaptor.h"
#include "Ccf/CCF_InfoConfig.h"
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Ccf/CCF_USR_DefaultConfigSet.h"
#include "Ccf/CCF_RxComAccessor.h"
#include "Ccf/Ccf_Itf/CCF_ITF_DeviceData.h"
#include "Ccf/Ccf_Itf/CCF_ITF_RS232Proxy.h"
#include "Ccf/Ccf_Itf/tests/CcfItfTestDoubles.h"
#include "Ccf/tests/CcfTestConfigurator.h"
#include "Cdv/CDV_RxCommunicationController.h"
#include "Cdt/CDT_DatController.h"
#include "Cdt/CDT_LOG_MessageLogger.h"
#include "Cdt/CDT_SimpleIndexedFile.h"
#include "Cdt/tests/MessageLogRecord.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Csc/CSC_CommonSystemController.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/Lod_App/LOD_APP_AppCodes.h"
#include "Lod/Lod_App/LOD_APP_AppLoadManager.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace CCF;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector and no error. Tests that compare two files
// therefore first check that the content is not empty, or two missing files would count as equal.
// Binary mode keeps line ends as they are.
std::vector<char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the receiver's sets do in the hooks the configurator relies on,
// recorded in one journal.
std::vector<std::string>& journal()
{
    // Shared by all sets of all configurators in the program. A test that restarts clears it in
    // between, so that it sees the entries of the second start alone.
    static std::vector<std::string> entries;
    return entries;
}

// The receiver writes its default system set when there is none.
class DefaultSystemSetT : public SYS::CommonSystemConfigSetC {
public:
    // The journal entry shows that default creation was asked for. Saving here puts the set on the
    // RAM disk at once instead of waiting for unconfigure().
    void createDefaultConfig() override
    {
        journal().push_back("system defaults");
        EXPECT_EQ(save(), CPI::RC_OK);
    }
};

// One built-in default user set, "Factory", with a two-byte archive.
class FactoryDefaultsT : public USR::DefaultConfigSetI {
public:
    // Offers no default set until the fixture has filled `image`, and one afterwards. The
    // arguments are ignored here and in the other getters.
    unsigned long getDefConfigNo(unsigned long) override { return image.empty() ? 0 : 1; }
    // Points into the static vector, so it is valid until `image` is assigned or cleared. The
    // fixture clears it in its destructor, when the local configurators of the test are gone.
    const unsigned char* getFWDefConfigData(unsigned long, unsigned long) override { return image.data(); }
    unsigned long getFWDefConfigDataSize(unsigned long, unsigned long) override { return image.size(); }
    const unsigned char* getApplDefConfigData(unsigned long, unsigned long) override { return archive; }
    unsigned long getApplDefConfigDataSize(unsigned long, unsigned long) override { return sizeof archive; }

    static std::vector<unsigned char> image;
    static constexpr unsigned char archive[2] = {7, 7};
};
std::vector<unsigned char> FactoryDefaultsT::image;

// Behaves like the common user set except that two hooks leave a trace in the journal and the
// check can be made to fail.
class RecordingUserSetT : public USR::CommonUserConfigSetC {
public:
    USR::DefaultConfigSetI* getDefaultConfigSet() override { return &m_defaults; }
    // The entry is written before the result is known, so a failed check is visible too. With the
    // flag set the real check is skipped.
    long checkConsistency() override
    {
        journal().push_back("check");
        return inconsistent ? CPI::RC_NOTOK : CommonUserConfigSetC::checkConsistency();
    }
    // The base class still does the work; the journal entry only marks when it happened in
    // relation to "check".
    void activateInitConfig() override
    {
        journal().push_back("init items");
        CommonUserConfigSetC::activateInitConfig();
    }

    // Every set of this kind fails its consistency check, the defaults too.
    static inline bool inconsistent = false;

private:
    FactoryDefaultsT m_defaults;
};

// The running sets are the members `m_system` and `m_user`, so a test can look directly at what
// the configurator works on.
class ConfiguratorT : public CommonConfiguratorC {
public:
    ITF::CommonInterfControllerC* getCommonInterfaceController() override { return interfaces; }
    void getCommonConfigSet(USR::CommonUserConfigSetC*& set) override { set = &m_user; }
    void getCommonConfigSet(SYS::CommonSystemConfigSetC*& set) override { set = &m_system; }
    // Every call makes a new proxy over the same two member sets, so what is changed through one
    // proxy shows in the others.
    long getActiveConfigSetProxy(ConfigSetProxyPtrT& proxy) override
    {
        proxy = new CommonConfigSetProxyC(&m_system, &m_user, true);
        return CPI::RC_OK;
    }
    // Gives out a fresh pair of sets, apart from the running ones. The last argument is false with
    // these allocated sets and true with the members above; keep that pairing.
    long createConfigSetProxy(ConfigSetProxyPtrT& proxy) override
    {
        proxy = new CommonConfigSetProxyC(new DefaultSystemSetT, new RecordingUserSetT, false);
        return CPI::RC_OK;
    }
    // Answers the same for whichever set is asked about.
    bool checkConfigDependency(const InfoConfigC&) override { return dependent; }

    bool dependent = false;
    // Null unless a test sets it, so by default the configurator runs without an interface
    // controller and must cope with that.
    ITF::CommonInterfControllerC* interfaces = nullptr;
    DefaultSystemSetT m_system;
    RecordingUserSetT m_user;
};

// A sensor whose production set-up is complete.
class StatusControllerT : public CSC::CommonStatusControllerC {
public:
    explicit StatusControllerT(BSS::TSK::CommandTaskC& task) : CSC::CommonStatusControllerC(task, nullptr) {}
    bool isSetupIncomplete(bool) override { return incomplete; }
    bool incomplete = false;
};

// Gives the configurator a status controller whose set-up state the test chooses through
// `status.incomplete`.
class SystemControllerT : public CSC::CommonSystemControllerC {
public:
    CSC::CommonStatusControllerC* getCommonStatusController() override { return &status; }
    long attachPPPController(CDV::NET::PPPControllerC*) override { return 0; }
    long detachPPPController(CDV::NET::PPPControllerC*) override { return 0; }
    // Must stay above `status`, whose constructor takes a reference to it; members are built in
    // the order they are declared.
    BSS::TSK::CommandTaskC statusTask{48, 48};
    StatusControllerT status{statusTask};
};

// Exists for its constructor alone, so that the call can be placed among the fixture's members. In
// the fixture's constructor body it would come after the services and controllers were built.
struct TaskManagerT {
    TaskManagerT() { BSS::TSK::TEST::ensureTaskManager(); }
};

class ConfiguratorTest : public ::testing::Test {
protected:
    // The image is made here because makeSetImage() saves to the RAM disk, which the member `root`
    // has to set up first. The journal is cleared last, so that a test starts with an empty one.
    ConfiguratorTest()
    {
        FactoryDefaultsT::image = makeSetImage(u"Factory", InfoConfigC::SET_FACTORY_DEFAULT);
        dat.connect(services.getCommonHardwareController());
        journal().clear();
    }
    // Static values would otherwise reach the next test, the flag in particular if a test ended
    // while it was set.
    ~ConfiguratorTest() override
    {
        FactoryDefaultsT::image.clear();
        RecordingUserSetT::inconsistent = false;
    }

    // A set file as the receiver builds it into its firmware.
    static std::vector<unsigned char> makeSetImage(const char16_t* name, unsigned char kind)
    {
        // Declared before the proxy, which gets its address, so that the set is destroyed after
        // it.
        USR::CommonUserConfigSetC set;
        InfoConfigC info;
        info.setName(name);
        info.setSetKind(kind);
        // This name determines the file that save() writes and that is read back below as
        // Config/image.ffg.
        info.setFileName("image");
        ConfigSetProxyPtrT proxy(new CommonConfigSetProxyC(nullptr, &set, true));
        EXPECT_EQ(info.activate(proxy, false), CPI::RC_OK);
        EXPECT_EQ(set.save(), CPI::RC_OK);
        const std::string path = std::string(BSS::HAL::PathMapC::getRamDiskPath()) + "Config/image.ffg";
        const std::vector<char> bytes = readBytes(path);
        // Left in place, the file would be listed as another user set, and tests that expect
        // exactly one would fail.
        fs::remove(path);
        return {bytes.begin(), bytes.end()};
    }

    // All four partners are connected and safe mode is chosen before configure(), which does the
    // actual start. The outcome is not returned; a test asks getConfigurationStatus() or reads
    // messages().
    std::unique_ptr<ConfiguratorT> start(bool safeMode = false)
    {
        auto configurator = std::make_unique<ConfiguratorT>();
        configurator->connect(&dat);
        configurator->connect(&services);
        configurator->connect(&loader);
        configurator->connect(&systemController);
        if (safeMode) {
            configurator->activateSafeMode();
        }
        configurator->configure();
        return configurator;
    }

    // Read from the system set, which remembers the active set by name. The buffer starts zeroed,
    // so a name that is not filled in comes back empty.
    static std::u16string activeName(ConfiguratorT& configurator)
    {
        char16_t name[InfoConfigC::TEXT_LENGTH] = {};
        configurator.m_system.getActiveConfigSetName(name);
        return name;
    }

    // Read from the user set itself. Together with activeName() it shows whether the loaded set
    // and the remembered name agree.
    static InfoConfigC currentInfo(ConfiguratorT& configurator)
    {
        InfoConfigC info;
        configurator.m_user.getInfoConfig(info);
        return info;
    }

    // The lines the message log holds now, oldest first.
    std::vector<std::string> messages()
    {
        CDT::LOG::TEST::MessageLogRecordC record;
        record.Watch(*dat.getMessageLogger());
        return record.Texts();
    }

    // Must stay the first member: the ones below are built after it in this order and destroyed in
    // reverse. `root` likewise comes before the services and controllers, so the test's file tree
    // outlives them.
    TaskManagerT taskManager;
    CCF::TEST::TestRootT root;
    BSS::BasicSysServiceControllerC services;
    CDT::DatControllerC dat;
    LOD::CommonLoaderC loader;
    SystemControllerT systemController;
};

TEST_F(ConfiguratorTest, EmptyRamDiskStartsOnDefaultsWhichAreSavedAndReloadedUnchanged)
{
    std::vector<char> systemFile;
    std::vector<char> userFile;
    std::string userPath;
    {
        // The inner block destroys the first configurator before the second one starts on the same
        // files.
        auto configurator = start();
        ConfigSetListC list;
        configurator->getConfigSetList(DEVICE_RAM_DISK, list);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(std::u16string(list[0].getName()), u"Factory");
        EXPECT_EQ(activeName(*configurator), u"Factory");
        EXPECT_STREQ(currentInfo(*configurator).getFileName(), list[0].getFileName());
        EXPECT_EQ(configurator->getConfigurationStatus(), CPI::RC_OK);

        // The files are read after this call because it saves the sets; they are then the state
        // the restart has to reproduce.
        configurator->unconfigure();
        EXPECT_EQ(configurator->getConfigurationStatus(), CPI::RC_OK);
        userPath = root.ramDisk("Config/") + list[0].getFileName() + ".ffg";
        systemFile = readBytes(root.ramDisk("System/system.ffg"));
        userFile = readBytes(userPath);
        ASSERT_FALSE(systemFile.empty());
        ASSERT_FALSE(userFile.empty());
    }
    // Drops the "system defaults" entry of the first start, so that the count below concerns the
    // restart alone.
    journal().clear();
    auto restarted = start();
    EXPECT_EQ(activeName(*restarted), u"Factory");
    // The stored sets were there: no defaults were written again.
    EXPECT_EQ(std::count(journal().begin(), journal().end(), "system defaults"), 0);
    // Saves once more. Equal bytes show that loading and saving neither lost nor added anything.
    restarted->unconfigure();
    EXPECT_EQ(readBytes(root.ramDisk("System/system.ffg")), systemFile);
    EXPECT_EQ(readBytes(userPath), userFile);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ConfiguratorTest, UnreadableUserSetIsReportedWhenDefaultsReplaceIt)
{
    // A user set whose version record is gone: listed, but not loadable.
    {
        auto configurator = start();
        configurator->unconfigure();
    }
    ConfigSetListC list;
    {
        // Listing works on a configurator that was neither connected nor configured, so the file
        // name is found without another start touching the files.
        ConfiguratorT probe;
        probe.getConfigSetList(DEVICE_RAM_DISK, list);
    }
    ASSERT_EQ(list.size(), 1u);
    const std::string userPath = root.ramDisk("Config/") + list[0].getFileName() + ".ffg";
    CDT::SimpleIndexedFileC file(userPath.c_str());
    ASSERT_EQ(file.open(), CPI::RC_OK);
    ASSERT_EQ(file.del(0), CPI::RC_OK);
    ASSERT_EQ(file.close(), CPI::RC_OK);
    // Clears the log so that the single message expected below must come from the start that
    // follows.
    ASSERT_EQ(dat.getMessageLogger()->deleteMessages(), CPI::RC_OK);

    auto configurator = start();
    EXPECT_NE(configurator->getConfigurationStatus(), CPI::RC_OK);
    const std::vector<std::string> texts = messages();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(list[0].getFileName()), std::string::npos) << texts[0];
}

TEST_F(ConfiguratorTest, UnreadableSystemSetIsReported)
{
    {
        // The temporary stream is destroyed at the end of the statement, which closes the file
        // before the configurator opens it.
        std::ofstream(root.ramDisk("System/system.ffg"), std::ios::binary) << "not a set file";
    }
    auto configurator = start();
    EXPECT_NE(configurator->getConfigurationStatus(), CPI::RC_OK);
    const std::vector<std::string> texts = messages();
    // The number of messages is left open and just the first is examined, which has to name the
    // system file. The start still ends on the factory set.
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts[0].find("system.ffg"), std::string::npos) << texts[0];
    EXPECT_EQ(activeName(*configurator), u"Factory");
}

TEST_F(ConfiguratorTest, FailedSaveAtStopIsReported)
{
    auto configurator = start();
    // Removing the directory of the user sets while the configurator runs makes the save at the
    // stop fail. The system set lies in another directory, and exactly one message is expected.
    fs::remove_all(root.ramDisk("Config"));
    configurator->unconfigure();
    EXPECT_EQ(configurator->getConfigurationStatus(), CPI::RC_NOTOK);
    const std::vector<std::string> texts = messages();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("save"), std::string::npos) << texts[0];
}

TEST_F(ConfiguratorTest, MissingActiveSetFallsBackToTheFirstOfTheList)
{
    InfoConfigC bravo;
    InfoConfigC alpha;
    {
        auto configurator = start();
        const InfoConfigC factory = currentInfo(*configurator);
        bravo.setName(u"Bravo");
        alpha.setName(u"Alpha");
        // The copy also fills in the file name of the target: `bravo` and `alpha` got a name only,
        // and alpha's file name is compared at the end.
        ASSERT_EQ(configurator->copyUserConfig(factory, bravo, false), CPI::RC_OK);
        ASSERT_EQ(configurator->copyUserConfig(factory, alpha, false), CPI::RC_OK);
        configurator->unconfigure();
        // Deleted after unconfigure(), so the system set has already been saved with "Factory" as
        // the active name and the next start looks for a set that is gone.
        ASSERT_EQ(configurator->deleteUserConfig(factory, false), CPI::RC_OK);
    }
    auto configurator = start();
    // Bravo was copied first, yet Alpha is expected, so the order of creation does not decide
    // which set comes first.
    EXPECT_EQ(activeName(*configurator), u"Alpha");
    EXPECT_STREQ(currentInfo(*configurator).getFileName(), alpha.getFileName());
}

TEST_F(ConfiguratorTest, SwitchingUserSetActivatesItsItemsAndNotifiesOnce)
{
    auto configurator = start();
    InfoConfigC second;
    second.setName(u"Second");
    // Copying makes no switch, so it is done before the recorder is attached and the journal
    // cleared; what they hold afterwards belongs to the activation.
    ASSERT_EQ(configurator->copyUserConfig(currentInfo(*configurator), second, false), CPI::RC_OK);

    CCF::TEST::RecorderC recorder;
    recorder.attach(configurator->getNewConfigSubject());
    journal().clear();
    EXPECT_EQ(configurator->activateUserConfiguration(u"Second"), CPI::RC_OK);
    recorder.detach();

    // The set is checked, the items start from their defaults, then the
    // set's own items are applied, and observers hear of it once.
    EXPECT_EQ(journal(), (std::vector<std::string>{"check", "init items"}));
    EXPECT_EQ(recorder.events, (std::vector<std::pair<unsigned short, unsigned long>>{{0xFFFE, 0}}));
    EXPECT_EQ(std::u16string(currentInfo(*configurator).getName()), u"Second");
    EXPECT_STREQ(currentInfo(*configurator).getFileName(), second.getFileName());
    EXPECT_EQ(activeName(*configurator), u"Second");

    // Activating the set that is already active and naming one that does not exist both answer
    // RC_NA.
    EXPECT_EQ(configurator->activateUserConfiguration(u"Second"), CPI::RC_NA);
    EXPECT_EQ(configurator->activateUserConfiguration(u"Nowhere"), CPI::RC_NA);
}

// The same deletion is tried twice with nothing changed but `dependent`. The refusal must leave
// the file on the disk, and the second call must remove it.
TEST_F(ConfiguratorTest, DependentSetIsNotDeleted)
{
    auto configurator = start();
    const InfoConfigC factory = currentInfo(*configurator);
    const std::string path = root.ramDisk("Config/") + factory.getFileName() + ".ffg";
    configurator->dependent = true;
    EXPECT_EQ(configurator->deleteUserConfig(factory, false), CPI::RC_IVPARAM);
    EXPECT_TRUE(fs::exists(path));
    configurator->dependent = false;
    EXPECT_EQ(configurator->deleteUserConfig(factory, false), CPI::RC_OK);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(ConfiguratorTest, SafeModeReadsAndWritesNoSetFile)
{
    {
        auto configurator = start();
        configurator->unconfigure();
    }
    // With the system file gone, a start or stop that wrote it would bring it back, so its absence
    // at the end shows that safe mode saved nothing.
    fs::remove(root.ramDisk("System/system.ffg"));
    auto configurator = start(true);
    // The constructed sets run: the user set is the built-in safe one.
    EXPECT_EQ(std::u16string(currentInfo(*configurator).getName()), u"SafeConfig");
    configurator->unconfigure();
    EXPECT_FALSE(fs::exists(root.ramDisk("System/system.ffg")));
}

TEST_F(ConfiguratorTest, SafeModeStoresNothingInTheSetFilesThatAreThere)
{
    std::string userPath;
    {
        auto configurator = start();
        userPath = root.ramDisk("Config/") + currentInfo(*configurator).getFileName() + ".ffg";
        configurator->unconfigure();
    }
    // Taken after a regular stop and checked to be non-empty, because readBytes() gives an empty
    // vector for a missing file and the comparison would then prove nothing.
    const std::vector<char> systemFile = readBytes(root.ramDisk("System/system.ffg"));
    const std::vector<char> userFile = readBytes(userPath);
    ASSERT_FALSE(systemFile.empty());
    ASSERT_FALSE(userFile.empty());

    auto configurator = start(true);
    EXPECT_EQ(std::u16string(currentInfo(*configurator).getName()), u"SafeConfig");
    EXPECT_EQ(configurator->getConfigurationStatus(), CPI::RC_OK);
    EXPECT_TRUE(messages().empty());
    // The next regular start still finds the user's set as the active one.
    EXPECT_EQ(readBytes(root.ramDisk("System/system.ffg")), systemFile);
    EXPECT_EQ(readBytes(userPath), userFile);
}

TEST_F(ConfiguratorTest, DefaultsThatCannotBeActivatedAtTheStartAreReported)
{
    // The second round runs on the files the first one left, but its log is emptied first, so it
    // cannot pass on the message of the regular start.
    for (const bool safeMode : {false, true}) {
        SCOPED_TRACE(safeMode ? "safe mode" : "regular start");
        ASSERT_EQ(dat.getMessageLogger()->deleteMessages(), CPI::RC_OK);
        // Set just around start(), because the sets are checked during configure().
        RecordingUserSetT::inconsistent = true;
        auto configurator = start(safeMode);
        RecordingUserSetT::inconsistent = false;
        EXPECT_NE(configurator->getConfigurationStatus(), CPI::RC_OK);
        const std::vector<std::string> texts = messages();
        // Searches all messages, since the failed start may log others before this one.
        EXPECT_NE(std::find_if(texts.begin(), texts.end(),
                               [](const std::string& text) {
                                   return text.find("could not activate the default sets") != std::string::npos;
                               }),
                  texts.end());
    }
}

TEST_F(ConfiguratorTest, ProductionSensorStartsNoApplication)
{
    // Has to be set before start(), as the configurator looks at the status while it is being
    // configured. The sets are activated all the same; the load manager refuses to start an
    // application.
    systemController.status.incomplete = true;
    auto configurator = start();
    EXPECT_EQ(loader.getAppLoadManager()->startApp(1, nullptr, 0, 0, nullptr), LOD::APP::RC_APP_STATE);
    EXPECT_EQ(activeName(*configurator), u"Factory");
}

TEST_F(ConfiguratorTest, RegularStartRemovesTheTemporaryArchive)
{
    const std::string temporary = root.ramDisk("System/temp.afg");
    std::ofstream(temporary) << "edit in progress";
    auto configurator = start();
    EXPECT_FALSE(fs::exists(temporary));
}

TEST_F(ConfiguratorTest, IrregularStartKeepsTheTemporaryArchive)
{
    // The last run never cleared its running flag.
    BSS::HAL::HardwareControllerC* hardware = services.getCommonHardwareController();
    // The flag is written to a prepared NVRAM before init() and start(), so the hardware
    // controller finds it set as if the previous run had broken off. The assertion below confirms
    // this before the configurator is tested.
    hardware->getNvRamController()->initNvRam(hardware->getFlashBackup());
    hardware->getNvRamController()->setSensorRunningFlag(true);
    hardware->init(BSS::TSK::StartModeT{});
    hardware->start(BSS::TSK::StartModeT{});
    ASSERT_TRUE(hardware->wasIrregularShutdown());

    const std::string temporary = root.ramDisk("System/temp.afg");
    std::ofstream(temporary) << "edit in progress";
    // The returned configurator is destroyed at the end of this statement; the archive has to
    // survive that as well.
    start();
    EXPECT_TRUE(fs::exists(temporary));
    // Stopped, waited for and cleaned up here, because the test started the hardware itself and
    // the fixture does not stop it.
    hardware->stop(BSS::TSK::StopModeT{});
    EXPECT_TRUE(hardware->waitForStop(TestSupport::HANG_BOUND_MS));
    hardware->cleanup(BSS::TSK::StopModeT{});
}

TEST_F(ConfiguratorTest, ArchiveCopiesAreMadeAndPutBack)
{
    auto configurator = start();
    const InfoConfigC factory = currentInfo(*configurator);
    const std::string archive = root.ramDisk("Config/") + factory.getFileName() + ".afg";
    const std::string copy = root.ramDisk("Config/Temp/") + factory.getFileName() + ".afg";
    // Without the original there is nothing to copy, and the copy is expected to be created empty
    // instead of the call failing.
    fs::remove(archive);

    ConfigSetProxyPtrT proxy;
    ASSERT_EQ(configurator->getActiveConfigSetProxy(proxy), CPI::RC_OK);
    ASSERT_EQ(configurator->createCopyOfArchiveFile(proxy), CPI::RC_OK);
    EXPECT_TRUE(proxy->bUseCopyOfArchiveFile());
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_EQ(fs::file_size(copy), 0u);
    EXPECT_TRUE(fs::exists(root.ramDisk("System/Temp/system.afg")));

    // Written into the copy alone; the original gets this content only through the replacement
    // that follows, which also removes both copies.
    std::ofstream(copy, std::ios::binary) << "edited";
    ASSERT_EQ(configurator->replaceOrigWithCopyOfArchiveFile(proxy), CPI::RC_OK);
    EXPECT_FALSE(proxy->bUseCopyOfArchiveFile());
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_FALSE(fs::exists(root.ramDisk("System/Temp/system.afg")));
    const std::vector<char> expected{'e', 'd', 'i', 't', 'e', 'd'};
    EXPECT_EQ(readBytes(archive), expected);

    ConfigSetProxyPtrT empty;
    EXPECT_EQ(configurator->createCopyOfArchiveFile(empty), CPI::RC_NOTOK);
    EXPECT_EQ(configurator->discardCopyOfArchiveFile(proxy), CPI::RC_NOTOK); // no copies left to remove
}

// The count goes 0, 1, 2, 1, 0. The first call lifts a restriction that does not exist and must
// leave it at 0: had it gone to -1, the count would be 0 at the check that expects a restriction.
TEST_F(ConfiguratorTest, RemoteControlRestrictionsCount)
{
    ConfiguratorT configurator;
    configurator.restrictRemoteControl(false);
    EXPECT_FALSE(configurator.isRemoteControlRestricted());
    configurator.restrictRemoteControl(true);
    configurator.restrictRemoteControl(true);
    configurator.restrictRemoteControl(false);
    EXPECT_TRUE(configurator.isRemoteControlRestricted());
    configurator.restrictRemoteControl(false);
    EXPECT_FALSE(configurator.isRemoteControlRestricted());
}

// The receiver board: records what it is asked and answers `answer`.
class RxBoardT : public CDV::RxCommunicationControllerC {
public:
    // The one request with a result that is not recorded; it answers RC_NA and not `answer`.
    [[nodiscard]] long sendDownloadMsg(unsigned char*, unsigned short, unsigned short, long, unsigned char*,
                                       unsigned short) override
    {
        return CPI::RC_NA;
    }
    void setDownloadMode(bool) override {}
    [[nodiscard]] long getRxSettings(RemoteKeyboardDisplayConfigC&) override { return record("get settings"); }
    [[nodiscard]] long setRxSettings(RemoteKeyboardDisplayConfigC&) override { return record("set settings"); }
    [[nodiscard]] long sendCalibrationMsg() override { return record("calibrate"); }
    [[nodiscard]] long setLanguageToRx(const char* first, const char* second, unsigned char value) override
    {
        return record(std::string("language ") + first + " " + second + " " + std::to_string(value));
    }

    long record(const std::string& call)
    {
        calls.push_back(call);
        return answer;
    }
    std::vector<std::string> calls;
    // A value of its own, so a test that gets it back knows that the board's answer was passed
    // through unchanged.
    long answer = 0x55;
};

// Hands out the board, or refuses with `refusal`; records the rest.
class InterfacesT : public ITF::TEST::FakeInterfControllerC {
public:
    using FakeInterfControllerC::FakeInterfControllerC;
    // A refusal also sets the pointer to null, so the caller cannot reach the board by ignoring
    // the result. The board belongs to this object.
    long getRxController(CDV::RxCommunicationControllerC*& controller) override
    {
        controller = refusal == CPI::RC_OK ? &board : nullptr;
        return refusal;
    }
    void notifyTerminalDetection(unsigned char first, unsigned char second) override
    {
        calls.push_back("terminal " + std::to_string(first) + " " + std::to_string(second));
    }
    void enableApplDbgWriter(bool enable) override { calls.push_back(enable ? "debug on" : "debug off"); }
    long broadcastRequest(const unsigned char* request, unsigned short length) override
    {
        // Copies the bytes, as the sender's buffer need not live longer than the call.
        broadcasts.emplace_back(request, request + length);
        return CPI::RC_OK;
    }

    RxBoardT board;
    long refusal = CPI::RC_OK;
    std::vector<std::string> calls;
    std::vector<std::vector<unsigned char>> broadcasts;
};

TEST_F(ConfiguratorTest, ReceiverBoardRequestsGoThroughTheInterfaceController)
{
    ConfiguratorT configurator;
    // No interface controller is set yet, so requests answer RC_NA and the subject is null.
    EXPECT_EQ(configurator.setRxInTouchScreenCalibMode(), CPI::RC_NA);
    EXPECT_EQ(configurator.getRxVersionInfoSubject(), nullptr);
    configurator.enableApplDbgWriter(true); // nowhere to go: nothing happens

    // Declared before `interfaces`, which keeps a pointer to it, and so destroyed after it.
    BSS::TSK::CommandTaskC task(16, 16);
    InterfacesT interfaces(&task);
    configurator.interfaces = &interfaces;
    EXPECT_EQ(configurator.setRxInTouchScreenCalibMode(), 0x55);
    EXPECT_EQ(configurator.setLanguageToRx("de", "en", 3), 0x55);
    // The refusal itself must come back. The board sees nothing of the second calibration, so its
    // log below has just the two earlier calls.
    interfaces.refusal = CPI::RC_NOTOK;
    EXPECT_EQ(configurator.setRxInTouchScreenCalibMode(), CPI::RC_NOTOK);
    EXPECT_EQ(interfaces.board.calls, (std::vector<std::string>{"calibrate", "language de en 3"}));

    configurator.notifyTerminalDetection(3, 4);
    configurator.enableApplDbgWriter(false);
    EXPECT_EQ(interfaces.calls, (std::vector<std::string>{"terminal 3 4", "debug off"}));

    // The loader reaches the board through the accessor the configurator made.
    interfaces.refusal = CPI::RC_OK;
    RxComAccessorC accessor(&interfaces);
    CDV::RxCommunicationControllerC* board = nullptr;
    EXPECT_EQ(accessor.getRxComController(board), CPI::RC_OK);
    EXPECT_EQ(board, &interfaces.board);
}

TEST_F(ConfiguratorTest, DataControllerStationsReachTheStationProxies)
{
    BSS::TSK::CommandTaskC task(16, 16);
    InterfacesT interfaces(&task);
    ConfiguratorT configurator;
    configurator.interfaces = &interfaces;
    dat.init(BSS::TSK::StartModeT{});
    configurator.connect(&dat);
    EXPECT_EQ(interfaces.getStationProxyCollection()->getStationList(), dat.getStationList());
    // `interfaces` is local and is destroyed before the fixture's `dat`, so the collection is
    // taken off the station list while both still exist.
    interfaces.getStationProxyCollection()->disconnect(dat.getStationList());
}

// A screen adaptor that keeps what reaches it.
class AdaptorT : public GUIAdaptorI {
public:
    // Stores a copy, since the data is the caller's. A message without payload is kept as an empty
    // vector, so it still counts.
    void procMsg(const unsigned char* data, unsigned short length) override { messages.emplace_back(data, data + length); }
    // Null means that the adaptor has been taken off and has nothing to write to any more.
    void setWriter(BSS::BIO::WriterC* w) override { writer = w; ++writerChanges; }
    long getGUIMsgVersion(unsigned long& version) override
    {
        version = 4;
        return CPI::RC_OK;
    }

    std::vector<std::vector<unsigned char>> messages;
    BSS::BIO::WriterC* writer = nullptr;
    int writerChanges = 0;
};

TEST_F(ConfiguratorTest, ScreenMessagesReachTheAdaptorAndGapsAreLogged)
{
    const std::string logPath = root.ramDisk("termcomm.log");
    BSS::DBG::DbgLogMgrC::addFile("TermComm", logPath.c_str());
    BSS::TSK::CommandTaskC task(16, 16);
    InterfacesT interfaces(&task);
    ConfiguratorT configurator;
    configurator.interfaces = &interfaces;
    AdaptorT adaptor;
    unsigned long version = 0;
    // Without an adaptor there is nobody to ask, hence RC_NA; the same call succeeds once the
    // adaptor is set.
    EXPECT_EQ(configurator.getGUIMsgVersion(version), CPI::RC_NA);
    EXPECT_EQ(configurator.setGUIAdaptor(&adaptor), CPI::RC_OK);
    ASSERT_NE(adaptor.writer, nullptr);
    EXPECT_EQ(configurator.getGUIMsgVersion(version), CPI::RC_OK);
    EXPECT_EQ(version, 4u);

    // The first byte is a running number that is checked and removed, and the rest is the payload:
    // {7, 'a'} reaches the adaptor as {'a'}.
    const unsigned char seven[] = {7, 'a'};
    const unsigned char eight[] = {8, 'b', 'c'};
    const unsigned char ten[] = {10};
    configurator.procGUIMsg(seven, sizeof seven);
    configurator.procGUIMsg(eight, sizeof eight);
    configurator.procGUIMsg(ten, sizeof ten);
    // Not even a number is present, so nothing is forwarded and the sequence stays at 10. That is
    // why six calls give five messages.
    configurator.procGUIMsg(ten, 0); // nothing at all
    const unsigned char wrapHigh[] = {255};
    const unsigned char wrapLow[] = {0};
    configurator.procGUIMsg(wrapHigh, 1);
    configurator.procGUIMsg(wrapLow, 1);
    using Bytes = std::vector<unsigned char>;
    EXPECT_EQ(adaptor.messages, (std::vector<Bytes>{{'a'}, {'b', 'c'}, {}, {}, {}}));
    BSS::DBG::DbgLogMgrC::removeFile("TermComm");
    const std::vector<char> log = readBytes(logPath);
    // 10 -> 255 is a gap as well; 255 -> 0 is none.
    EXPECT_EQ(std::string(log.begin(), log.end()),
              "missing GUI messages between 8 and 10\r\nmissing GUI messages between 10 and 255\r\n");

    // What the adaptor sends goes out on the ports as message 249.
    const unsigned char reply[] = {1, 2, 3};
    EXPECT_EQ(adaptor.writer->write(reply, sizeof reply), CPI::RC_OK);
    ASSERT_EQ(interfaces.broadcasts.size(), 1u);
    // Eleven bytes in all: five, then one, the three bytes of the reply and two more. The message
    // number is the last of the first five, at index 4.
    EXPECT_EQ(interfaces.broadcasts[0].size(), 5u + 1 + sizeof reply + 2);
    EXPECT_EQ(interfaces.broadcasts[0][4], 249);

    EXPECT_EQ(configurator.setGUIAdaptor(nullptr), CPI::RC_OK);
    EXPECT_EQ(adaptor.writer, nullptr);
    // With the adaptor gone the message is dropped, so the count stays at five.
    configurator.procGUIMsg(ten, sizeof ten);
    EXPECT_EQ(adaptor.messages.size(), 5u);
}

} // namespace
