#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
