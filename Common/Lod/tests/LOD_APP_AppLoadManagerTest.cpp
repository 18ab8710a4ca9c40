/*
 * Tests installing, starting, stopping and removing applications in a temporary directory tree.
 * The fixture builds load files in memory, writes them to the card directory and hands their paths
 * to the application manager of a fresh CommonLoaderC. Results are read from return codes, from
 * the files in the system directory and from the log that lists the test module's calls.
 * LanguagesC takes the place of the language manager's implementation and can refuse texts. The
 * tests with a second thread use bounded waits and, on a hang, give up ownership of what that
 * thread still uses instead of destroying it.
 */
#include "LOD_TestLoadFile.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/LOD_LNG_LangManager.h"
#include "Lod/Lod_App/LOD_APP_AppCodes.h"
#include "Lod/Lod_App/LOD_APP_AppLoadManager.h"
#include "Lod/Lod_App/LOD_APP_Application.h"
#include "os/Thread.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifdef LOD_HAVE_LIBLZF
#include <lzf.h>
#endif

using namespace LOD;
using namespace LOD::APP;
using namespace LOD::TEST;
using namespace CPI;
namespace fs = std::filesystem;

namespace {

// Has to agree with App.Id in PROPERTIES, since app() looks the installed application up under
// this number.
constexpr unsigned long APP_ID = 17;
const std::string PROPERTIES = "App.Id = 17\r\nApp.Type = executable\r\nApp.APIVersion = 1.0\r\n";

// Lets the test tell the language manager which text sets are loaded.
class LanguagesC : public LNG::LangManagerImpI {
public:
    long addTextSet(unsigned long, const char* path) override
    {
        added.push_back(fs::path(path).filename().string());
        return refuseTexts ? RC_NOTOK : RC_OK;
    }
    long removeTextSets(unsigned long) override { return refuseRemoval ? RC_NOTOK : RC_OK; }
    const char16_t* getToken(unsigned long, unsigned long) override { return u"Test application"; }
    long addFont(const char*) override { return RC_OK; }
    // Every code but xx is supported, which lets a file ending in .axx stand for an unsupported
    // language.
    bool isLangSupported(const char* code) override { return std::string(code) != "xx"; }
    bool isTextSetLoaded(const char* code, unsigned long) override { return loaded == code; }

    std::vector<std::string> added;
    std::string loaded;
    bool refuseTexts = false;
    bool refuseRemoval = false;
};

#ifdef LOD_HAVE_LIBLZF
// The packed module: a 4-byte prefix (the unpacked size) and liblzf's stream.
Bytes packLzf(const Bytes& plain)
{
    // lzf_compress returns 0 when the output does not fit, and data that does not compress grows a
    // little, hence the slack: 1600 bytes get 1600 + 100 + 64 = 1764.
    Bytes packed(plain.size() + plain.size() / 16 + 64);
    const unsigned n = lzf_compress(plain.data(), static_cast<unsigned>(plain.size()), packed.data() + 4,
                                    static_cast<unsigned>(packed.size() - 4));
    packed.resize(4 + n);
    for (int i = 0; i < 4; ++i) {
        packed[i] = static_cast<unsigned char>(plain.size() >> (8 * i));
    }
    return packed;
}
#endif

class AppLoadManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root comes before any path is asked for, so that the directories created below lie
        // in the temporary tree.
        BSS::HAL::PathMapC::setRootPath(m_root.slashed().c_str());
        m_system = BSS::HAL::PathMapC::getTrueFFsSystemPath();
        fs::create_directories(m_system);
        BSS::HAL::PathMapC::setCFCardPath("");
        m_card = BSS::HAL::PathMapC::getCFCardSystemPath();
        fs::create_directories(BSS::HAL::PathMapC::getDRamDiskPath());
        // The path is handed to the test module through the environment and has to be set before a
        // module runs; calls() reads the file back.
        m_log = (m_root / "calls.log").string();
        ::setenv("LOD_TEST_APP_LOG", m_log.c_str(), 1);
        m_loader = std::make_unique<CommonLoaderC>();
        // The language manager only gets a pointer, so m_languages must outlive the loader; the
        // order of the members sees to that.
        m_loader->getLangManager()->setImpl(&m_languages);
        m_module = readFile(TestSupport::builtModule("testapp"));
        ASSERT_FALSE(m_module.empty()) << TestSupport::builtModule("testapp");
    }
    void TearDown() override
    {
        m_loader.reset();
        ::unsetenv("LOD_TEST_APP_LOG");
    }

    AppLoadManagerC& manager() { return *m_loader->getAppLoadManager(); }

    // Builds an installable application of three objects: the properties under 420, the module
    // under moduleType and the texts under 440. Type 422 takes the module as it is, 424 one packed
    // by packLzf. A null module means the fixture's own.
    LoadFileT appFile(DateT date = {1, 6, 2005}, uint16_t moduleType = 422, const Bytes* module = nullptr,
                      const std::string& properties = PROPERTIES)
    {
        LoadFileT file;
        file.name = "TestApp";
        file.date = date;
        file.objects = {{420, "TestApp", text(properties)},
                        {moduleType, "TestApp", module ? *module : m_module},
                        {440, "English", text("texts")}};
        return file;
    }
    // The last two letters of the extension are the language: the texts of TestApp.aen are
    // installed as TestApp.len.
    std::string writeAppFile(const LoadFileT& file, const std::string& name = "TestApp.aen")
    {
        const std::string path = m_card + name;
        writeFile(path, makeLoadFile(file));
        return path;
    }
    std::vector<std::string> calls()
    {
        // A log that does not exist yet reads as an empty list, so an empty result means that no
        // module function has run.
        std::ifstream in(m_log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    bool installed(const std::string& file) { return fs::exists(m_system + file); }
    ApplicationPtr app()
    {
        ApplicationPtr found;
        (void)manager().getApp(APP_ID, &found); // none leaves it empty, which the tests check
        return found;
    }

    TestSupport::TempDir m_root{"lodapps"};
    std::string m_system;
    std::string m_card; // where application files are loaded from
    std::string m_log;
    Bytes m_module;
    LanguagesC m_languages;
    std::unique_ptr<CommonLoaderC> m_loader;
};

TEST_F(AppLoadManagerTest, InstallsStartsAndStopsAModule)
{
    ASSERT_EQ(manager().loadApp(writeAppFile(appFile()).c_str()), RC_OK);
    for (const char* file : {"TestApp.sys", "TestApp.app", "TestApp.dll", "TestApp.len"}) {
        EXPECT_TRUE(installed(file)) << file;
    }
    EXPECT_EQ(readFile(m_system + "TestApp.dll"), m_module);
    ApplicationPtr a = app();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getState(), ApplicationC::STATE_LOADED);
    EXPECT_EQ(a->getType(), ApplicationC::TYPE_EXECUTABLE);
    EXPECT_EQ(std::u16string(a->getLongName()), u"Test application");

    unsigned long result = 0;
    // This start runs Main, which answers 3 + 4 = 7; the next one names Start17, which answers 3 *
    // 4 = 12.
    ASSERT_EQ(manager().startApp(APP_ID, "", 3, 4, &result), RC_OK);
    EXPECT_EQ(result, 7u);
    ASSERT_EQ(manager().startApp(APP_ID, "Start17", 3, 4, &result), RC_OK);
    EXPECT_EQ(result, 12u);
    EXPECT_EQ(a->getState(), ApplicationC::STATE_RUNNING);
    // Each start adds a use although Init ran once, so it takes two stops to end the application.
    EXPECT_EQ(a->getUseCnt(), 2u);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Init", "Main", "Start17"})) << "bound once";

    EXPECT_EQ(manager().unloadApp(a), RC_APP_RUNNING);
    EXPECT_EQ(manager().stopApp(APP_ID), RC_OK);
    EXPECT_EQ(a->getUseCnt(), 1u);
    // The second stop takes the use count from 1 to 0 and the state back to loaded; a third has
    // nothing left to stop.
    EXPECT_EQ(manager().stopApp(APP_ID), RC_OK);
    EXPECT_EQ(a->getState(), ApplicationC::STATE_LOADED);
    EXPECT_EQ(manager().stopApp(APP_ID), RC_APP_STATE);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Init", "Main", "Start17", "Clear"}));

    // A null entry binds and initialises only; a missing entry releases.
    ASSERT_EQ(manager().startApp(APP_ID, nullptr, 0, 0, nullptr), RC_OK);
    EXPECT_EQ(manager().stopApp(APP_ID), RC_OK);
    EXPECT_EQ(manager().startApp(APP_ID, "NoSuchEntry", 0, 0, nullptr), RC_NOTOK);
    EXPECT_EQ(a->getState(), ApplicationC::STATE_LOADED);
    EXPECT_EQ(a->getUseCnt(), 0u);
    EXPECT_EQ(manager().startApp(99, "", 0, 0, nullptr), RC_NA);
    manager().disableStart();
    EXPECT_EQ(manager().startApp(APP_ID, "", 0, 0, nullptr), RC_APP_STATE);
    manager().enableStart();

    EXPECT_EQ(manager().unloadApp(a), RC_OK);
    EXPECT_FALSE(app());
    EXPECT_TRUE(fs::is_empty(m_system));
}

TEST_F(AppLoadManagerTest, AnUnloadWhoseTextsStayLoadedFailsAndStillRemovesTheApplication)
{
    ASSERT_EQ(manager().loadApp(writeAppFile(appFile()).c_str()), RC_OK);
    ApplicationPtr a = app();
    ASSERT_TRUE(a);
    // Switched on after the install, so that only the removal of the texts fails. The error is
    // reported, but it does not keep the application or its files in place.
    m_languages.refuseRemoval = true;
    EXPECT_EQ(manager().unloadApp(a), RC_NOTOK);
    EXPECT_FALSE(app());
    EXPECT_TRUE(fs::is_empty(m_system));
}

TEST_F(AppLoadManagerTest, ReinstallFollowsTheReleaseDates)
{
    ASSERT_EQ(manager().loadApp(writeAppFile(appFile({1, 6, 2005})).c_str()), RC_OK);
    const Bytes sys = readFile(m_system + "TestApp.sys");

    // The second field of the date decides here: 5 is older than the installed 6 and is refused,
    // while 7 further down replaces the installation.
    EXPECT_EQ(manager().loadApp(writeAppFile(appFile({1, 5, 2005})).c_str()), RC_APP_OLDER);
    EXPECT_EQ(readFile(m_system + "TestApp.sys"), sys) << "installed files untouched";

    // Same release in a new language: only its texts are added.
    EXPECT_EQ(manager().loadApp(writeAppFile(appFile({1, 6, 2005}), "TestApp.ade").c_str()), RC_OK);
    EXPECT_TRUE(installed("TestApp.lde"));
    EXPECT_EQ(manager().loadApp(writeAppFile(appFile({1, 6, 2005}), "TestApp.axx").c_str()), RC_APP_LANGUAGE);
    // With en reported as loaded, the same release in English has neither a newer module nor new
    // texts to bring.
    m_languages.loaded = "en";
    EXPECT_EQ(manager().loadApp(writeAppFile(appFile({1, 6, 2005})).c_str()), RC_OK) << "nothing to do";

    ASSERT_EQ(manager().loadApp(writeAppFile(appFile({1, 7, 2005})).c_str()), RC_OK);
    std::vector<ApplicationPtr> loaded;
    EXPECT_EQ(manager().getLoadedApps(&loaded), RC_OK);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_FALSE(installed("TestApp.lde")) << "a full reinstall replaces every file";
}

// A language-only install that fails removes its own files, not the
// installed application.
TEST_F(AppLoadManagerTest, FailedLanguageInstallKeepsTheApplication)
{
    ASSERT_EQ(manager().loadApp(writeAppFile(appFile()).c_str()), RC_OK);
    // The first install needs its texts accepted, so the refusal starts only now and hits the fr
    // set alone.
    m_languages.refuseTexts = true;
    EXPECT_EQ(manager().loadApp(writeAppFile(appFile(), "TestApp.afr").c_str()), RC_APP_UPLOAD);
    EXPECT_FALSE(installed("TestApp.lfr"));
    EXPECT_TRUE(installed("TestApp.dll"));
    ASSERT_TRUE(app());
    EXPECT_EQ(manager().startApp(APP_ID, "", 1, 1, nullptr), RC_OK);
    EXPECT_EQ(manager().stopApp(APP_ID), RC_OK);
}

TEST_F(AppLoadManagerTest, CorruptFilesAreNeverLoaded)
{
    // A body byte changed in the application file: the upload refuses it.
    Bytes file = makeLoadFile(appFile());
    file[file.size() - 10] ^= 0x5A;
    writeFile(m_card + "Bad.aen", file);
    EXPECT_EQ(manager().loadApp((m_card + "Bad.aen").c_str()), RC_APP_UPLOAD);
    EXPECT_TRUE(fs::is_empty(m_system));

    // The module's own body checksum disagrees with its bytes while the load
    // file's checksums are right: refused while it is written, and removed.
    Bytes module = makeLoadFile(appFile());
    // Finds the second physical header by adding lengths: each header begins with its own length
    // in two bytes, low byte first. With a logical header of 60 bytes and a first physical header
    // of 45, the module's header starts at 105.
    const std::size_t logLength = module[0] | (module[1] << 8);
    const std::size_t moduleHeader = logLength + (module[logLength] | (module[logLength + 1] << 8));
    // The 7 is the length of the name; in the example above the changed byte is 105 + 20 = 125.
    module[moduleHeader + 13 + 7] ^= 0xFF; // uiBodyCRC behind the name "TestApp"
    writeFile(m_card + "BadModule.aen", module);
    EXPECT_EQ(manager().loadApp((m_card + "BadModule.aen").c_str()), RC_APP_UPLOAD);
    EXPECT_TRUE(fs::is_empty(m_system));
    EXPECT_FALSE(app());

    // An installed module changed afterwards: the start refuses it.
    ASSERT_EQ(manager().loadApp(writeAppFile(appFile()).c_str()), RC_OK);
    {
        // Opening for input and output keeps the content, so the file stays as long as it was and
        // byte 100 alone is replaced.
        std::fstream dll(m_system + "TestApp.dll", std::ios::in | std::ios::out | std::ios::binary);
        dll.seekp(100);
        dll.put('\x7f');
    }
    EXPECT_EQ(manager().startApp(APP_ID, "", 0, 0, nullptr), RC_NOTOK);
    EXPECT_TRUE(calls().empty());

    // A platform the file does not carry.
    manager().setSensorFamily(SENSOR_FAMILY_1);
    EXPECT_EQ(manager().loadApp(writeAppFile(appFile(), "Other.aen").c_str()), RC_APP_PLATFORM);
}

TEST_F(AppLoadManagerTest, NamesThatClimbOutOfTheSystemDirectoryAreRefused)
{
    LoadFileT file = appFile();
    // The name inside the load file is the one under test; the file on the card keeps its ordinary
    // name TestApp.aen.
    file.name = "../Escaped";
    EXPECT_NE(manager().loadApp(writeAppFile(file).c_str()), RC_OK);
    file.name = "*";
    EXPECT_NE(manager().loadApp(writeAppFile(file).c_str()), RC_OK);
    EXPECT_FALSE(fs::exists(m_root / "Escaped.dll"));
    // m_system ends in a slash, so the first parent_path only drops the slash and the second goes
    // up one directory: /a/sys/ becomes /a/sys and then /a, where ../Escaped.sys would land.
    EXPECT_FALSE(fs::exists(fs::path(m_system).parent_path().parent_path() / "Escaped.sys"));
    EXPECT_TRUE(fs::is_empty(m_system));
}

// Installed files that cannot be read are reported at the scan and kept.
TEST_F(AppLoadManagerTest, UnreadableInstalledApplicationIsKept)
{
    ASSERT_EQ(manager().loadApp(writeAppFile(appFile()).c_str()), RC_OK);
    // The old loader has to go first; a new one then has to take its knowledge from the damaged
    // files.
    m_loader.reset();
    writeFile(m_system + "TestApp.sys", text("garbage"));
    m_loader = std::make_unique<CommonLoaderC>();
    EXPECT_FALSE(app());
    EXPECT_TRUE(installed("TestApp.sys"));
    EXPECT_TRUE(installed("TestApp.dll"));
}

TEST_F(AppLoadManagerTest, ScanFindsInstalledApplications)
{
    ASSERT_EQ(manager().loadApp(writeAppFile(appFile()).c_str()), RC_OK);
    // The old loader ends before the new one is made; a plain assignment would build the new one
    // beside it.
    m_loader.reset();
    m_loader = std::make_unique<CommonLoaderC>();
    m_loader->getLangManager()->setImpl(&m_languages);
    ApplicationPtr a = app();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->getState(), ApplicationC::STATE_LOADED);
    EXPECT_EQ(std::string(a->getShortName()), "TestApp");
    EXPECT_EQ(manager().startApp(APP_ID, "Start17", 2, 5, nullptr), RC_OK);
    EXPECT_EQ(manager().stopApp(APP_ID), RC_OK);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Init", "Start17", "Clear"}));
}

TEST_F(AppLoadManagerTest, ModuleThatCannotBeLoadedIsAnError)
{
    // The load file's checksums match these bytes, so the install succeeds and the trouble shows
    // only when the start tries to bind the module.
    const Bytes notALibrary = text("this is no shared object");
    ASSERT_EQ(manager().loadApp(writeAppFile(appFile({1, 6, 2005}, 422, &notALibrary)).c_str()), RC_OK);
    EXPECT_EQ(manager().startApp(APP_ID, "", 0, 0, nullptr), RC_APP_BIND);
    EXPECT_EQ(app()->getState(), ApplicationC::STATE_LOADED);
    EXPECT_EQ(app()->getUseCnt(), 0u);
}

TEST_F(AppLoadManagerTest, FindsApplicationFilesInADirectory)
{
    writeAppFile(appFile(), "TestApp.aen");
    // Case in the extension does not matter: aDE is found and shown as de.
    writeAppFile(appFile(), "TestApp.aDE");
    writeFile(m_card + "Other.txt", text("not an application file"));
    std::vector<ApplicationPtr> found;
    ASSERT_EQ(manager().getLoadableApps(m_card.c_str(), &found), RC_OK);
    ASSERT_EQ(found.size(), 2u);
    std::vector<std::string> names;
    for (ApplicationPtr& a : found) {
        EXPECT_EQ(a->getState(), ApplicationC::STATE_LOADABLE);
        EXPECT_EQ(std::u16string(a->getLongName()), u"");
        names.push_back(a->getDisplayName());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"TestApp de", "TestApp en"}));
}

TEST_F(AppLoadManagerTest, DependenciesDecideTheStart)
{
    // The FW dependencies are measured against this version: the first file asks for 2.0 and
    // cannot start, the second asks for 1.0 and can.
    manager().setAPIVersion(VersionC(1, 0));
    ASSERT_EQ(manager().loadApp(writeAppFile(appFile({1, 6, 2005}, 422, nullptr,
                                                     PROPERTIES + "App.Dep1 = 0, FW, 2.0, m\n"))
                                    .c_str()),
              RC_OK);
    EXPECT_EQ(manager().startApp(APP_ID, "", 0, 0, nullptr), RC_APP_FIRMWARE);
    EXPECT_EQ(app()->getUseCnt(), 0u);
    EXPECT_TRUE(calls().empty());
    std::vector<ApplicationDepC> unresolved;
    EXPECT_EQ(app()->getUnresolvedDep(&unresolved), RC_OK);
    EXPECT_EQ(unresolved.size(), 1u);

    // Dated later, so it replaces the first one. Application 55 is not installed, but its
    // dependency is marked o and does not block the start as one marked m does.
    ASSERT_EQ(manager().loadApp(writeAppFile(appFile({1, 7, 2005}, 422, nullptr,
                                                     PROPERTIES + "App.Dep1 = 0, FW, 1.0, m\n"
                                                                  "App.Dep2 = 55, Missing, 1.0, o\n"))
                                    .c_str()),
              RC_OK);
    EXPECT_EQ(manager().startApp(APP_ID, "", 0, 0, nullptr), RC_OK);
    EXPECT_EQ(manager().stopApp(APP_ID), RC_OK);
}

// Runs `work` on a thread of its own and tells its result through the
// future. The thread is detached, so that one that never ends cannot hang
// the test run.
template <class WorkT>
std::future<long> onThread(WorkT work)
{
    // The future is taken while the task is still here; after the move into the thread there is
    // nothing left to ask. A future from a packaged_task, unlike one from std::async, does not
    // wait in its destructor.
    std::packaged_task<long()> task(std::move(work));
    std::future<long> result = task.get_future();
    std::thread(std::move(task)).detach();
    return result;
}

// Holds the stop of application APP_ID at the point where it holds the
// application's lock, before it looks up the application's dependencies,
// until the uninstall from another task has come to a lock the stop holds.
class StopHolderC final : public AppEventListenerI {
public:
    void afterStopping(ApplicationPtr& app) override
    {
        // Stopping APP_ID may also stop its dependency, and a second set_value on the promise
        // would throw.
        if (app->getAppId() != APP_ID) {
            return;
        }
        const uint32_t stopper = OS::ThisThread::id();
        // Told before the wait, because the test starts the uninstall only after this signal.
        inStop.set_value();
        EXPECT_TRUE(TestSupport::eventually([&] {
            return uninstaller != 0 && m_lockWaits.seen(uninstaller, stopper);
        })) << "the uninstall never came to a lock of the stop";
    }
    std::promise<void> inStop;
    std::atomic<uint32_t> uninstaller{0}; // the uninstalling thread's id, 0 until it runs

private:
    TestSupport::LockWaits m_lockWaits;
};

TEST_F(AppLoadManagerTest, UninstallDuringAStopWaitsForTheStop)
{
    // Application 18 is a library that TestApp depends on. Its text object keeps the name English,
    // so only the first two objects are renamed.
    LoadFileT base = appFile({1, 6, 2005}, 422, nullptr, "App.Id = 18\r\nApp.Type = library\r\n");
    base.name = base.objects[0].name = base.objects[1].name = "Base";
    ASSERT_EQ(manager().loadApp(writeAppFile(base, "Base.aen").c_str()), RC_OK);
    ASSERT_EQ(manager().loadApp(writeAppFile(appFile({1, 6, 2005}, 422, nullptr,
                                                     PROPERTIES + "App.Dep1 = 18, Base, 1.0, m\r\n"))
                                    .c_str()),
              RC_OK);
    // A null entry starts no function of its own, but the start takes one use of the dependency,
    // which the stop has to give back.
    ASSERT_EQ(manager().startApp(APP_ID, nullptr, 0, 0, nullptr), RC_OK);
    ApplicationPtr dependency;
    EXPECT_EQ(manager().getApp(18, &dependency), RC_OK);
    ASSERT_TRUE(dependency);
    ASSERT_EQ(dependency->getUseCnt(), 1u);

    // On the heap so that it can be left alive if the threads hang; a local object would be
    // destroyed under them.
    auto holder = std::make_unique<StopHolderC>();
    std::future<void> inStop = holder->inStop.get_future();
    manager().addAppEventListener(holder.get());

    AppLoadManagerC* apps = &manager();
    // Fetched before the stop begins, so that this thread asks the manager for nothing while the
    // stop is held.
    ApplicationPtr target = app();
    std::future<long> stop = onThread([apps] { return apps->stopApp(APP_ID); });
    // The uninstall may start only once the stop is inside the listener and holds its lock, or the
    // two would not overlap.
    ASSERT_EQ(inStop.wait_for(TestSupport::HANG_BOUND), std::future_status::ready);
    StopHolderC* held = holder.get();
    std::future<long> uninstall = onThread([apps, target, held]() mutable {
        held->uninstaller = OS::ThisThread::id();
        return apps->unloadApp(target);
    });

    const bool ended = stop.wait_for(TestSupport::HANG_BOUND) == std::future_status::ready &&
                       uninstall.wait_for(TestSupport::HANG_BOUND) == std::future_status::ready;
    if (!ended) {
        // The threads wait for each other for good: what they use must stay.
        static_cast<void>(m_loader.release());
        static_cast<void>(holder.release());
        FAIL() << "the stop and the uninstall lock each other out";
    }
    // The manager outlives the local holder, so the pointer is taken out before the test ends.
    manager().removeAppEventListener();
    EXPECT_EQ(stop.get(), RC_OK);
    EXPECT_EQ(uninstall.get(), RC_OK);
    EXPECT_FALSE(app());
    EXPECT_EQ(dependency->getUseCnt(), 0u);
}

// A collection installs its embedded application files one by one; one
// that fails ends the collection, the ones before it stay installed.
TEST_F(AppLoadManagerTest, CollectionInstallsEmbeddedApplications)
{
    LoadFileT other = appFile();
    other.name = "Broken";
    Bytes broken = makeLoadFile(other);
    // Damaged before it is embedded: makeLoadFile gives the collection matching checksums, so the
    // damage shows only when the embedded file itself is installed.
    broken[broken.size() - 3] ^= 0x11;
    LoadFileT collection;
    collection.type = ApplicationC::COLLECTION_TYPE;
    collection.name = "Suite";
    collection.objects = {{530, "TestApp", makeLoadFile(appFile())}, {530, "Broken", broken}};
    EXPECT_EQ(manager().loadApp(writeAppFile(collection, "Suite.aen").c_str()), RC_APP_UPLOAD);
    EXPECT_TRUE(app());
    EXPECT_TRUE(installed("TestApp.dll"));
    EXPECT_FALSE(installed("Broken.dll"));
    EXPECT_TRUE(fs::is_empty(BSS::HAL::PathMapC::getDRamDiskPath())) << "unpacked files are removed";
}

// Two ports install a collection each at once: each installs its own
// application, with its own loader settings.
TEST_F(AppLoadManagerTest, CollectionsInstalledFromTwoThreadsAtOnceInstallBoth)
{
    // Builds a collection with one application whose name and id are its own, so the two installs
    // share no file names.
    const auto collectionFile = [&](const std::string& name, unsigned long id) {
        LoadFileT embedded = appFile({1, 6, 2005}, 422, nullptr,
                                     "App.Id = " + std::to_string(id) + "\r\nApp.Type = executable\r\n");
        embedded.name = embedded.objects[0].name = embedded.objects[1].name = name;
        LoadFileT collection;
        collection.type = ApplicationC::COLLECTION_TYPE;
        collection.name = "Suite" + name;
        collection.objects = {{530, name, makeLoadFile(embedded)}};
        return writeAppFile(collection, "Suite" + name + ".aen");
    };
    const std::string first = collectionFile("TestApp", APP_ID);
    const std::string second = collectionFile("Other", APP_ID + 1);
    AppLoadManagerC* apps = &manager();
    // The path is captured by value, because the detached thread may outlive this test.
    std::future<long> other = onThread([apps, second] { return apps->loadApp(second.c_str()); });
    EXPECT_EQ(manager().loadApp(first.c_str()), RC_OK);
    if (other.wait_for(TestSupport::HANG_BOUND) != std::future_status::ready) {
        static_cast<void>(m_loader.release()); // the other install still uses it
        FAIL() << "the second collection's install never ended";
    }
    EXPECT_EQ(other.get(), RC_OK);
    for (const char* installedFile : {"TestApp.dll", "Other.dll"}) {
        EXPECT_TRUE(installed(installedFile)) << installedFile;
    }
    ApplicationPtr found;
    EXPECT_EQ(manager().getApp(APP_ID + 1, &found), RC_OK);
    EXPECT_TRUE(app());
}

#ifdef LOD_HAVE_LIBLZF
TEST_F(AppLoadManagerTest, CompressedModuleIsUnpackedAndBound)
{
    const Bytes packed = packLzf(m_module);
    ASSERT_EQ(manager().loadApp(writeAppFile(appFile({1, 6, 2005}, 424, &packed)).c_str()), RC_OK);
    unsigned long result = 0;
    ASSERT_EQ(manager().startApp(APP_ID, "", 20, 22, &result), RC_OK);
    // 20 + 22 = 42 comes from Main of the unpacked module.
    EXPECT_EQ(result, 42u);
    EXPECT_EQ(readFile(std::string(BSS::HAL::PathMapC::getDRamDiskPath()) + "TestApp.dll"), m_module);
    EXPECT_EQ(manager().stopApp(APP_ID), RC_OK);
    EXPECT_EQ(calls(), (std::vector<std::string>{"Init", "Main", "Clear"}));
}
#endif

} // namespace
