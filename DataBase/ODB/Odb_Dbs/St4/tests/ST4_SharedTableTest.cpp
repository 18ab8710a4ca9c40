// Several processes share one open-project table; a process killed while
// it holds the table's mutex blocks nobody.
#include "ST4_TestSupport.h"

#include "os/NamedMutex.h"

#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <thread>

namespace {

using St4Test::sampleProject;
using St4Test::St4Fixture;
namespace fs = std::filesystem;

constexpr const char* kRoleVariable = "FS_ST4_SECOND_PROCESS";

class SharedTableTest : public St4Fixture {
protected:
    std::unique_ptr<TestSupport::ChildProcess> startChild(const std::string& role)
    {
        return std::make_unique<TestSupport::ChildProcess>(
            "/proc/self/exe", std::vector<std::string>{"--gtest_filter=St4SecondProcess.Run"},
            TestSupport::environmentWith({std::string(kRoleVariable) + "=" + role + ":" + m_dir.path().string()}),
            m_dir / "child-output.txt");
    }
    void createProjects()
    {
        for (const char* name : {"PRJ0001", "PRJ0002"}) {
            ST4_PROJECT p = sampleProject(name, name);
            ASSERT_EQ(ST4_OK, ST4_Create(p));
        }
    }
};

TEST_F(SharedTableTest, TwoProcessesSeeOneTable)
{
    createProjects();
    short mine = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", mine));

    // The other process finds PRJ0001 open here and opens PRJ0002.
    auto child = startChild("open");
    ASSERT_TRUE(TestSupport::eventually([&] {
        return fs::exists(m_dir / "ready");
    })) << TestSupport::readText(m_dir / "child-output.txt");
    short theirs = 0;
    EXPECT_EQ(ST4_ERR_ALREADY_OPEN, open("PRJ0002", theirs));
    ST4_PROJECT byFile {};
    std::strcpy(byFile.szFileName, "PRJ0002");
    EXPECT_EQ(ST4_ERR_ALREADY_OPEN, ST4_Remove(byFile, 0));
    EXPECT_EQ(2, ST4I_OpenProjectCount());

    std::ofstream(m_dir / "done") << "done";
    const std::optional<int> status = child->wait(60000);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(0, WEXITSTATUS(*status)) << TestSupport::readText(m_dir / "child-output.txt");

    ASSERT_EQ(ST4_OK, open("PRJ0002", theirs));
    EXPECT_EQ(ST4_OK, ST4_Close(theirs));
    EXPECT_EQ(ST4_OK, ST4_Close(mine));
}

// A table still held when its wait runs out is not read: the open answers
// that the project is open. So the opens below, this process's and another
// one's after it, show that the dead holder's mutex was taken over.
TEST_F(SharedTableTest, HolderKilledWhileHoldingTheTableBlocksNobody)
{
    createProjects();
    auto holder = startChild("hold");
    ASSERT_TRUE(TestSupport::eventually([&] {
        return fs::exists(m_dir / "ready");
    })) << TestSupport::readText(m_dir / "child-output.txt");
    holder->signal(SIGKILL);
    ASSERT_TRUE(holder->wait(TestSupport::HANG_BOUND_MS).has_value());
    fs::remove(m_dir / "ready");

    short handle = 0;
    ASSERT_EQ(ST4_OK, open("PRJ0001", handle));
    EXPECT_EQ(1, ST4I_OpenProjectCount());
    // The other process finds PRJ0001 open here and opens PRJ0002.
    auto other = startChild("open");
    ASSERT_TRUE(TestSupport::eventually([&] {
        return fs::exists(m_dir / "ready");
    })) << TestSupport::readText(m_dir / "child-output.txt");
    EXPECT_EQ(2, ST4I_OpenProjectCount());
    std::ofstream(m_dir / "done") << "done";
    const std::optional<int> status = other->wait(TestSupport::HANG_BOUND_MS);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(0, WEXITSTATUS(*status)) << TestSupport::readText(m_dir / "child-output.txt");
    EXPECT_EQ(ST4_OK, ST4_Close(handle));
}

// Runs only as the second process of the tests above.
TEST(St4SecondProcess, Run)
{
    const char* setting = std::getenv(kRoleVariable);
    if (setting == nullptr) {
        GTEST_SKIP() << "second process of the shared-table tests";
    }
    const std::string text = setting;
    const std::string role = text.substr(0, text.find(':'));
    const fs::path dir = text.substr(text.find(':') + 1);
    if (role == "open") {
        const std::string work = (dir / "work").string() + "/";
        ASSERT_EQ(ST4_OK, ST4_SetWorkDB(work.c_str()));
        ST4_PROJECT p {};
        std::strcpy(p.szFileName, "PRJ0001");
        short handle = 0;
        ASSERT_EQ(ST4_ERR_ALREADY_OPEN, ST4_Open(p, handle, ST4_OPEN_EXCLUSIVE));
        std::strcpy(p.szFileName, "PRJ0002");
        ASSERT_EQ(ST4_OK, ST4_Open(p, handle, ST4_OPEN_EXCLUSIVE));
        std::ofstream(dir / "ready") << "ready";
        ASSERT_TRUE(TestSupport::eventually([&] { return fs::exists(dir / "done"); }));
        ASSERT_EQ(ST4_OK, ST4_Close(handle));
        EXPECT_EQ(ST4_OK, ST4_UnregisterTask());
    } else {
        OS::NamedMutexC table;
        ASSERT_EQ(0, table.open("DBM_MUTEXObjPMTable"));
        ASSERT_EQ(OS::NamedMutexC::Result::Acquired, table.lock(-1));
        std::ofstream(dir / "ready") << "ready";
        std::this_thread::sleep_for(std::chrono::minutes(5));  // until killed
    }
}

}  // namespace
