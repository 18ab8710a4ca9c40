/*
 * Exercises OS::confineName on a real directory tree with symbolic links. A name that stays inside
 * gives a null result and a path joined to the directory; a refused one gives a reason text and
 * leaves the output string as it was. The fixture builds the tree anew for each test, so names are
 * judged by where their links lead and not just by their spelling.
 */
#include "os/ConfinedName.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// One less than the 41 characters of the over-long name in the refusal test.
constexpr std::size_t kMaxLength = 40;

// A real directory "inside" beside a file "outside.txt", with links from
// inside to that file, to the directory above, to nowhere, and to a
// subdirectory of its own.
class ConfinedNameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_root / "inside" / "sub");
        std::ofstream(m_root / "outside.txt") << "outside";
        fs::create_symlink(m_root / "outside.txt", m_root / "inside" / "out.txt");
        fs::create_symlink(m_root.path(), m_root / "inside" / "up");
        // The target is not created, so this link resolves to nothing.
        fs::create_symlink(m_root / "nowhere", m_root / "inside" / "dangling");
        fs::create_symlink(m_root / "inside" / "sub", m_root / "inside" / "own");
    }

    // The trailing slash is needed, since the expected path is this text with the name appended
    // directly.
    std::string directory() const { return (m_root / "inside").string() + "/"; }

    TestSupport::TempDir m_root{"confined"};
};

// The files themselves need not exist. A backslash separates like a slash and comes back as one, a
// link that stays inside is allowed, and "..name" is no climb because the part is not exactly
// "..".
TEST_F(ConfinedNameTest, ANameInsideIsJoinedToItsDirectory)
{
    const struct {
        const char* name;
        const char* joined;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"sub/deeper.txt", "sub/deeper.txt"},
        {"sub\\deeper.txt", "sub/deeper.txt"},
        {"own/file.txt", "own/file.txt"},
        {"*.txt", "*.txt"},
        {"..name", "..name"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path;
        EXPECT_EQ(nullptr, OS::confineName(directory(), c.name, kMaxLength, path));
        EXPECT_EQ(directory() + c.joined, path);
    }
}

TEST_F(ConfinedNameTest, ANameLeavingItsDirectoryIsRefusedWithItsReason)
{
    const std::string absolute = (m_root / "outside.txt").string();
    const struct {
        const char* name;
        const char* reason;
    } cases[] = {
        {nullptr, "the name is empty"},
        {"", "the name is empty"},
        {"a-name-of-forty-one-letters-is-too-long.x", "the name is too long"},
        {absolute.c_str(), "the name starts at the top"},
        {"\\outside.txt", "the name starts at the top"},
        {"c:outside.txt", "the name names a drive or holds a control character"},
        {"line\nbreak", "the name names a drive or holds a control character"},
        {"../outside.txt", "the name climbs out of the directory ('..')"},
        {"sub/../../outside.txt", "the name climbs out of the directory ('..')"},
        {"..\\outside.txt", "the name climbs out of the directory ('..')"},
        {"out.txt", "the way to the name leaves the directory (a link out, or no such directory)"},
        {"up/outside.txt", "the way to the name leaves the directory (a link out, or no such directory)"},
        {"dangling", "the way to the name leaves the directory (a link out, or no such directory)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        // Lets the check below see a refusal that wrote to the output.
        std::string path = "untouched";
        const char* reason = OS::confineName(directory(), c.name, kMaxLength, path);
        ASSERT_NE(nullptr, reason);
        EXPECT_STREQ(c.reason, reason);
        EXPECT_EQ("untouched", path);
    }
    // A directory that is not there holds nothing.
    std::string path;
    EXPECT_NE(nullptr, OS::confineName((m_root / "absent").string() + "/", "plain.txt", kMaxLength, path));
}

}  // namespace
