// A child started by the test helpers runs what its own arguments select,
// also when the test run that starts it is split into shards.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

namespace {

TEST(ChildProcess, GetsItsEnvironmentWithoutTheShardOfItsParentsRun)
{
    TestSupport::TempDir dir("child");
    const std::filesystem::path output = dir / "env.txt";
    TestSupport::ChildProcess child(
        "/usr/bin/env", {},
        TestSupport::environmentWith({"GTEST_TOTAL_SHARDS=3", "GTEST_SHARD_INDEX=1",
                                      "GTEST_SHARD_STATUS_FILE=" + (dir / "status").string(), "FS_CHILD_MARK=kept"}),
        output);
    const std::optional<int> status = child.wait(60000);
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status));
    const std::string environment = TestSupport::readText(output);
    EXPECT_NE(environment.find("FS_CHILD_MARK=kept\n"), std::string::npos) << environment;
    EXPECT_EQ(environment.find("GTEST_TOTAL_SHARDS"), std::string::npos) << environment;
    EXPECT_EQ(environment.find("GTEST_SHARD_INDEX"), std::string::npos) << environment;
    EXPECT_EQ(environment.find("GTEST_SHARD_STATUS_FILE"), std::string::npos) << environment;
}

// A peer's output comes back whole, standard error with it; a peer that
// ends with another status, or cannot start, answers false with the reason.
TEST(PeerOutput, GivesTheOutputOfAPeerThatEndsWell)
{
    std::string output;
    EXPECT_TRUE(TestSupport::peerOutput({"/bin/sh", "-c", "echo 1.5 2; echo note >&2"}, output));
    EXPECT_EQ(output, "1.5 2\nnote\n");
    EXPECT_FALSE(TestSupport::peerOutput({"/bin/sh", "-c", "echo no module; exit 3"}, output));
    EXPECT_EQ(output, "no module\n");
    EXPECT_FALSE(TestSupport::peerOutput({"/nonexistent/peer"}, output));
    EXPECT_NE(output.find("cannot start /nonexistent/peer"), std::string::npos) << output;
}

} // namespace
