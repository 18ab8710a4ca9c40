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

} // namespace
