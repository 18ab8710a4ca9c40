#include "LOD_TestLoadFile.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Lod/LOD_CommonLoader.h"
#include "Lod/LOD_LoadFile.h"
#include "Lod/LOD_EFI_EfiLoader.h"
#include "Lod/LOD_LNG_LangManager.h"
#include "Lod/Lod_App/LOD_APP_AppCodes.h"
#include "Lod/Lod_App/LOD_APP_AppLoadManager.h"
#include "Lod/Lod_App/LOD_APP_Application.h"
#include "Lod/Lod_Lge/LOD_LGE_BaseLoader.h"
#include "Lod/Lod_Lge/LOD_LGE_CompactFlashLoad.h"
#include "Lod/Lod_Lge/LOD_LGE_LoaderCodes.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/inotify.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace LOD;
using namespace LOD::TEST;
using namespace CPI;
namespace fs = std::filesystem;

namespace {

// Makes power-board loaders for type 486, as a firmware build would.
class PowerBoardFactoryC : public LGE::BaseLoaderFactoryC {
public:
    long createLoaderObj(unsigned short type, LGE::BaseLoaderC*& out) override
    {
        out = type == 486 ? new EFI::EfiLoaderC : nullptr;
        return out ? RC_OK : RC_NA;
    }
};

// A load file of one power-board object.
Bytes powerBoardFile()
{
    LoadFileT file;
    file.type = 486;
    file.objects = {{486, "Efi", Bytes(3000, 0x5C)}};
    return makeLoadFile(file);
}

class CommonLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        BSS::HAL::PathMapC::setRootPath(m_root.slashed().c_str());
        m_hardware.getNvRamController()->initNvRam(m_hardware.getFlashBackup());
    }

    unsigned char storedFlag()
    {
        unsigned char flag = 0xEE;
        unsigned short length = 1;
        EXPECT_EQ(m_hardware.getNvRamController()->readUserDefData(CommonLoaderC::OVERLOADING_ITEM, &flag, &length),
                  RC_OK);
        return flag;
    }

    TestSupport::TempDir m_root{"lodcommon"};
    BSS::HAL::HardwareControllerC m_hardware;
};

TEST_F(CommonLoaderTest, OverloadingFlagLivesInNvRam)
{
    CommonLoaderC loader;
    loader.enableOverloading();
    EXPECT_EQ(storedFlag(), 1);
    loader.disableOverloading();
    EXPECT_EQ(storedFlag(), 0);

    // An upload reads the stored flag back.
    const unsigned char on = 1;
    ASSERT_EQ(m_hardware.getNvRamController()->writeUserDefData(CommonLoaderC::OVERLOADING_ITEM, &on, 1), RC_OK);
    EXPECT_NE(loader.startUpload((m_root / "none.fw").string().c_str()), RC_OK); // no such file
    EXPECT_TRUE(loader.isOverloadingEnabled());
}

TEST_F(CommonLoaderTest, PowerBoardObjectGoesToTheEfiController)
{
    CommonLoaderC loader;
    PowerBoardFactoryC factory;
    loader.setFactory(&factory);
    const std::string path = std::string(BSS::HAL::PathMapC::getCFCardSystemPath()) + "efi.fw";
    writeFile(path, powerBoardFile());
    EXPECT_EQ(loader.startUpload(path.c_str()), RC_OK);
    EXPECT_EQ(LGE::uploadHistory()[0].processedSteps, 1u) << "the body is vetoed: the controller reads it";
    EXPECT_EQ(LGE::uploadHistory()[0].done, 1);
    EXPECT_EQ(loader.getLoadFile(), nullptr);
}

TEST_F(CommonLoaderTest, InstanceIsForgottenWithItsLoader)
{
    {
        CommonLoaderC loader;
        EXPECT_EQ(CommonLoaderC::getCommonLoaderInstance(), &loader);
        EXPECT_EQ(loader.getNumOfNodes(), 2u);
    }
    EXPECT_EQ(CommonLoaderC::getCommonLoaderInstance(), nullptr);
    EXPECT_EQ(testLoader("anything"), RC_NOTOK);
}

// Loads whose files another process swaps with links to files off the
// drive while they run: a load reads and writes the files it opened on the
// drive, never what a link swapped in later points at.
// Every language is supported, no text set is loaded yet.
class SwapTestLanguagesC : public LNG::LangManagerImpI {
public:
    long addTextSet(unsigned long, const char*) override { return RC_OK; }
    long removeTextSets(unsigned long) override { return RC_OK; }
    const char16_t* getToken(unsigned long, unsigned long) override { return u"Test application"; }
    long addFont(const char*) override { return RC_OK; }
    bool isLangSupported(const char*) override { return true; }
    bool isTextSetLoaded(const char*, unsigned long) override { return false; }
};

// Counts the opens, reads and writes of the files of a directory from the
// moment it is made.
class LoadFileWatchC {
public:
    explicit LoadFileWatchC(const fs::path& directory) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(m_fd, 0);
        EXPECT_GE(::inotify_add_watch(m_fd, directory.c_str(), IN_OPEN | IN_ACCESS | IN_MODIFY), 0);
    }
    ~LoadFileWatchC() { ::close(m_fd); }
    LoadFileWatchC(const LoadFileWatchC&) = delete;
    LoadFileWatchC& operator=(const LoadFileWatchC&) = delete;

    // The names of the files touched so far, one per event.
    std::vector<std::string> touched()
    {
        std::vector<std::string> names;
        alignas(inotify_event) char buffer[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) {
                    names.emplace_back(event->name);
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        return names;
    }

private:
    int m_fd;
};

// Runs `swap` over and over on a thread of its own until it is destroyed.
class LinkSwapperC {
public:
    explicit LinkSwapperC(std::function<void()> swap)
        : m_thread([this, swap = std::move(swap)] {
              while (!m_stop.load()) {
                  swap();
                  m_swaps.fetch_add(1);
              }
          })
    {
    }
    ~LinkSwapperC()
    {
        m_stop = true;
        m_thread.join();
    }
    LinkSwapperC(const LinkSwapperC&) = delete;
    LinkSwapperC& operator=(const LinkSwapperC&) = delete;

    // Until the swapper has swapped once more: a swapper starved of the
    // processor leaves the names as they are for every attempt meanwhile.
    void awaitSwap() const
    {
        const unsigned seen = m_swaps.load();
        while (m_swaps.load() == seen) {
            std::this_thread::yield();
        }
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<unsigned> m_swaps{0};
    std::thread m_thread;
};

// Swaps `name` and `spare` of `directory` (one of them a link).
void exchangeLoadNames(const fs::path& directory, const char* name, const char* spare)
{
    ::renameat2(AT_FDCWD, (directory / name).c_str(), AT_FDCWD, (directory / spare).c_str(), RENAME_EXCHANGE);
}

class SwappedLinkLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        BSS::HAL::PathMapC::setRootPath(m_root.slashed().c_str());
        BSS::HAL::PathMapC::setCFCardPath("");
        m_card = BSS::HAL::PathMapC::getCFCardSystemPath();
        m_system = BSS::HAL::PathMapC::getTrueFFsSystemPath();
        fs::create_directories(m_system);
        fs::create_directories(BSS::HAL::PathMapC::getDRamDiskPath());
    }

    // An application file of the test plug-in.
    static Bytes applicationFile()
    {
        LoadFileT file;
        file.name = "TestApp";
        file.date = {1, 6, 2005};
        const Bytes properties = LOD::TEST::text("App.Id = 17\r\nApp.Type = executable\r\nApp.APIVersion = 1.0\r\n");
        file.objects = {{420, "TestApp", properties},
                        {422, "TestApp", readFile(TestSupport::builtModule("testapp"))},
                        {440, "English", LOD::TEST::text("texts")}};
        return makeLoadFile(file);
    }

    TestSupport::TempDir m_root{"lodswap"};
    TestSupport::TempDir m_outside{"lodswapoutside"};
    fs::path m_card;
    fs::path m_system;
};

// A firmware file swapped with a link to a file off the drive while it is
// uploaded again and again: the upload and the controller that reads the
// power-board object read only the file on the drive.
TEST_F(SwappedLinkLoadTest, AFirmwareUploadReadsNothingOffTheDrive)
{
    BSS::HAL::HardwareControllerC hardware;
    CommonLoaderC loader;
    PowerBoardFactoryC factory;
    loader.setFactory(&factory);
    writeFile((m_card / "board.fw").string(), powerBoardFile());
    writeFile((m_outside / "victim.fw").string(), powerBoardFile());
    fs::create_symlink(m_outside / "victim.fw", m_card / "spare");

    LoadFileWatchC watch(m_outside.path());
    int loaded = 0;
    {
        LinkSwapperC swapper([this] { exchangeLoadNames(m_card, "board.fw", "spare"); });
        for (int round = 0; round < 300; ++round) {
            swapper.awaitSwap();
            const long rc = loader.startUpload((m_card / "board.fw").c_str());
            // Refused when the walk met the link, else the file on the drive.
            ASSERT_TRUE(rc == RC_OK || rc == LGE::RC_LOAD_OPEN) << rc;
            loaded += rc == RC_OK ? 1 : 0;
        }
    }
    EXPECT_EQ(watch.touched(), std::vector<std::string>{});
    EXPECT_GT(loaded, 0);
    EXPECT_EQ(loader.getLoadFile(), nullptr);
}

// An application file swapped with a link off the drive, and links off the
// drive put in place of the files it installs, while it is installed and
// uninstalled again and again: nothing off the drive is read or written.
TEST_F(SwappedLinkLoadTest, AnApplicationInstallReadsAndWritesNothingOffTheDrive)
{
    CommonLoaderC loader;
    SwapTestLanguagesC languages;
    loader.getLangManager()->setImpl(&languages);
    APP::AppLoadManagerC& manager = *loader.getAppLoadManager();
    const Bytes application = applicationFile();
    writeFile((m_card / "TestApp.aen").string(), application);
    writeFile((m_outside / "victim.aen").string(), application);
    writeFile((m_outside / "victim.dll").string(), LOD::TEST::text("keep me"));
    fs::create_symlink(m_outside / "victim.aen", m_card / "spare");

    LoadFileWatchC watch(m_outside.path());
    int installed = 0;
    {
        LinkSwapperC swapper([this] { exchangeLoadNames(m_card, "TestApp.aen", "spare"); });
        // Every other round a link to a file off the drive wherever the
        // module's name is free; in the rounds between, the planter has
        // stopped and its link is gone before the install.
        std::atomic<bool> plant{false};
        std::atomic<unsigned> pauses{0};
        LinkSwapperC planter([this, &plant, &pauses] {
            if (plant.load()) {
                ::symlink((m_outside / "victim.dll").c_str(), (m_system / "TestApp.dll").c_str());
            } else {
                ++pauses;
            }
        });
        for (int round = 0; round < 200; ++round) {
            plant = round % 2 == 1;
            if (!plant.load()) {
                const unsigned seen = pauses.load();
                while (pauses.load() == seen) {
                    std::this_thread::yield();
                }
                if (fs::is_symlink(m_system / "TestApp.dll")) {
                    fs::remove(m_system / "TestApp.dll");
                }
            }
            const long rc = manager.loadApp((m_card / "TestApp.aen").c_str());
            // Refused at the walk, refused to write through a link, or
            // installed from the file on the drive.
            ASSERT_TRUE(rc == RC_OK || rc == RC_NOTOK || rc == APP::RC_APP_UPLOAD) << rc;
            APP::ApplicationPtr app;
            if (rc == RC_OK && manager.getApp("TestApp", &app) == RC_OK) {
                ++installed;
                ASSERT_EQ(manager.unloadApp(app), RC_OK);
            }
        }
    }
    EXPECT_EQ(watch.touched(), std::vector<std::string>{});
    EXPECT_EQ(readFile((m_outside / "victim.dll").string()), LOD::TEST::text("keep me"));
    EXPECT_GT(installed, 0);
}

// From now on every fcntl(F_SETFL) of this process fails with `error`.
bool refuseFileStatusChanges(int error)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fcntl, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, F_SETFL, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (std::uint32_t(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A load file's descriptor blocks on reads as any file's does; where the
// system refuses to make it so, the open fails with the system's reason.
TEST(LoadFile, AnOpenWhoseDescriptorCannotBeMadeBlockingFailsWithTheReason)
{
    TestSupport::TempDir root{"lodloadfile"};
    BSS::HAL::PathMapC::setRootPath(root.slashed().c_str());
    const std::string path = std::string(BSS::HAL::PathMapC::getDRamDiskPath()) + "app.bin";
    std::filesystem::create_directories(BSS::HAL::PathMapC::getDRamDiskPath());
    TestSupport::writeBytes(path, std::vector<std::uint8_t>(16, 0x5A));
    {
        LOD::LoadFileC file;
        ASSERT_TRUE(file.openToRead(path.c_str()));
        EXPECT_EQ(::fcntl(file.descriptor(), F_GETFL) & O_NONBLOCK, 0);
    }
    // In a copy of this process, which answers with its exit code.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!refuseFileStatusChanges(EPERM)) {
            ::_exit(2);
        }
        LOD::LoadFileC file;
        const bool opened = file.openToRead(path.c_str());
        ::_exit(opened ? 0 : errno == EPERM ? 1 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "0: opened all the same, 2: no filter, 3: another reason";
}

} // namespace
