// The firmware thread's rewrite of the debug file's "PORT GUI" line.
#include "HostFixture.h"

#include "FirmwareThread.h"

#include <fstream>
#include <iterator>

namespace {

class GuiPortLine : public HostFixture {
protected:
    // Returns the file's whole content after the rewrite. With `create` false the file is left
    // missing and `before` is not read, so it may be null.
    std::string rewrite(const char* before, bool enabled, unsigned short index, bool create = true)
    {
        const std::string file = path("debug.def");
        if (create) {
            // The temporary stream closes at the end of this statement, so the text is on disk
            // before the rewrite opens the file.
            std::ofstream(file) << before;
        }
        std::string reason;
        EXPECT_TRUE(CFirmwareThread::rewriteGuiPortLine(file, enabled, index, reason)) << reason;
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

TEST_F(GuiPortLine, LinesAreReplacedOrAppendedAsTheSwitchSays)
{
    struct Case {
        const char* before;
        bool enabled;
        unsigned short index;
        const char* after;
    };
    // The index counts from 0 and the line from 1, so index 2 gives "PORT GUI 3". Switching off
    // overwrites the P with a semicolon, and the fifth row shows that such a line is found again,
    // that every match is replaced and that a missing last newline stays missing.
    const Case cases[] = {
        {"ECHO on\nPORT GUI 2\nLOG Position pos.log\n", false, 0, "ECHO on\n;ORT GUI 1\nLOG Position pos.log\n"},
        {"ECHO on\n", true, 2, "ECHO on\n\nPORT GUI 3\n"},
        {"", true, 0, "\nPORT GUI 1\n"},
        {"", false, 1, ""},
        {"PORT GUI 1\n;ORT GUI 2\nPORT GUI 3", true, 1, "PORT GUI 2\nPORT GUI 2\nPORT GUI 2"},
        {";ORT GUI 3\nPORT MEC 2\n", false, 2, ";ORT GUI 3\nPORT MEC 2\n"},
        {" PORT GUI 1\n", false, 0, " PORT GUI 1\n"}, // indented: not the line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rewrite(c.before, c.enabled, c.index), c.after) << c.before;
    }
}

TEST_F(GuiPortLine, AMissingFileIsCreatedAndAnUnwritableOneReported)
{
    EXPECT_EQ(rewrite(nullptr, true, 1, false), "\nPORT GUI 2\n");
    std::string reason;
    // The folder "missing" does not exist, so the file cannot be created there.
    EXPECT_FALSE(CFirmwareThread::rewriteGuiPortLine(path("missing/debug.def"), true, 0, reason));
    EXPECT_NE(reason.find("missing/debug.def"), std::string::npos) << reason;
}

} // namespace
