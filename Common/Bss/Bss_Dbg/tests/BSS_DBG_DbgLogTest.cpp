#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Com/COM_ServiceFunctions.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

using namespace BSS::DBG;
namespace fs = std::filesystem;

namespace {

class DbgLogTest : public testing::Test {
protected:
    void TearDown() override { DbgLogMgrC::cleanup(); }
    std::string path(const std::string& name) const { return (m_dir / name).string(); }
    static std::string read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    TestSupport::TempDir m_dir{"dbglog"};
};

} // namespace

TEST_F(DbgLogTest, TracesGoToTheRegisteredFileOnlyWhileRegistered)
{
    DbgLogFileC log("Component");
    log.logPrintf("lost %d\n", 1);
    EXPECT_FALSE(log.isLogging());

    {
        std::ofstream(path("component.txt")) << "before\n";
    }
    DbgLogMgrC::addFile("Component", path("component.txt").c_str());
    EXPECT_TRUE(log.isLogging());
    BSS::TSK::SysComponentContainerC container;
    container.init(BSS::TSK::StartModeT{});
    log.logPrintf("kept %d\n", 2);
    DbgLogMgrC::removeFile("Component");
    EXPECT_FALSE(log.isLogging());
    log.logPrintf("lost %d\n", 3);

    const std::string text = read(path("component.txt"));
    EXPECT_EQ(text.rfind("before\n", 0), 0u);
    EXPECT_NE(text.find("\tinit component container begin\t"), std::string::npos);
    EXPECT_NE(text.find("\tinit component container end\t"), std::string::npos);
    EXPECT_NE(text.find("kept 2\n"), std::string::npos);
    EXPECT_EQ(text.find("lost"), std::string::npos);
}

TEST_F(DbgLogTest, LongTextsAreCutAndAnEleventhFileIsIgnored)
{
    DbgLogMgrC::addFile("long", path("long.txt").c_str());
    DbgLogFileC log("long");
    log.logPrintf("%s", std::string(600, 'x').c_str());
    EXPECT_EQ(read(path("long.txt")), std::string(511, 'x'));

    for (int i = 1; i < 10; ++i) {
        DbgLogMgrC::addFile(("id" + std::to_string(i)).c_str(), path("f" + std::to_string(i)).c_str());
    }
    DbgLogMgrC::addFile("eleventh", path("eleventh.txt").c_str());
    DbgLogFileC eleventh("eleventh");
    EXPECT_FALSE(eleventh.isLogging());
    EXPECT_FALSE(fs::exists(path("eleventh.txt")));

    // The registry is process-wide: give the slots back for later tests.
    DbgLogMgrC::removeFile("long");
    for (int i = 1; i < 10; ++i) {
        DbgLogMgrC::removeFile(("id" + std::to_string(i)).c_str());
    }
}

TEST_F(DbgLogTest, RelativeNamesLieBelowTheCardsLogFolder)
{
    const std::string card = path("card") + "/";
    fs::create_directories(card + "dbg/log");
    BSS::HAL::PathMapC::setCFCardPath(card.c_str());
    fs::path existing = fs::path(card) / "dbg/log/trace.txt";
    std::ofstream(existing) << "old\n";

    DbgLogMgrC::addFile("Component", "trace.txt");
    DbgLogFileC log("Component");
    log.logPrintf("new %d\n", 2);
    DbgLogMgrC::removeFile("Component");
    BSS::HAL::PathMapC::setCFCardPath("");

    EXPECT_EQ(read(existing.string()), "old\nnew 2\n");
}

// The remote debug-log request names a file of the CF card's log directory;
// whatever another process does to that name meanwhile, the client's text
// reaches no file off the drive.
namespace {

constexpr unsigned short INVALID_LOG_NAME = 2;

std::string clientLogText(const fs::path& file)
{
    const auto bytes = TestSupport::readBytes(file);
    return std::string(bytes.begin(), bytes.end());
}

// A thread swaps the log file with a link to a file outside the drive and
// back, as fast as it can, while the client adds the log, traces into it
// and removes it again.
TEST(ServiceLogFile, ALinkSwappedInAfterTheCheckTakesNoTextOffTheDrive)
{
    BSS::HAL::TEST::TestRootT root;
    TestSupport::TempDir outside{"logoutside"};
    TestSupport::writeBytes(outside / "victim.log", {});
    const fs::path logs = fs::path(BSS::HAL::PathMapC::getCFCardPath()) / "dbg" / "log";
    fs::create_directories(logs);
    TestSupport::writeBytes(logs / "race.log", {});
    fs::create_symlink(outside / "victim.log", logs / "spare");

    std::atomic<bool> stop{false};
    std::thread swapper([&] {
        const std::string a = (logs / "race.log").string();
        const std::string b = (logs / "spare").string();
        while (!stop.load()) {
            ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
        }
    });
    BSS::DBG::DbgLogFileC trace("race");
    int taken = 0;
    for (int round = 0; round < 2000; ++round) {
        // Refused (the name's check met the link) or taken: either way the
        // text goes nowhere else.
        const unsigned short added = COM::CSV_AddLogFile("race", "race.log");
        ASSERT_TRUE(added == 0 || added == INVALID_LOG_NAME) << added;
        if (trace.isLogging()) {
            ++taken;
            trace.logPrintf("peer text %d\n", round);
        }
        ASSERT_EQ(0, COM::CSV_RemLogFile("race"));
    }
    stop = true;
    swapper.join();

    EXPECT_EQ("", clientLogText(outside / "victim.log"));
    // The file itself was found whenever it was in place.
    EXPECT_GT(taken, 0);
    const fs::path inside = fs::is_symlink(logs / "race.log") ? logs / "spare" : logs / "race.log";
    EXPECT_NE(std::string::npos, clientLogText(inside).find("peer text"));
}

} // namespace
