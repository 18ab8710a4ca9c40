/*
 * Feeds the ROM image loader hand-written image files and compares its whole console output with
 * the expected text. A test root is constructed before each file is written, and the output is
 * captured only around the loader call.
 */
#include "Cmn/CMN_LDR_LoadRomImage.h"

#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Hal/tests/HalTestRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The unnamed root argument is not read; it makes the caller hold a test root while the card path
// is used.
std::string runWith(const BSS::HAL::TEST::TestRootT&, const char* contents)
{
    const std::string card = BSS::HAL::PathMapC::getCFCardPath();
    std::filesystem::create_directories(card);
    // A null pointer leaves the file absent, which differs from an empty file.
    if (contents != nullptr) {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the loader opens the file.
        std::ofstream(card + "RomImage") << contents;
    }
    testing::internal::CaptureStdout();
    CMN_LDR_LoadRomImage();
    return testing::internal::GetCapturedStdout();
}

TEST(CmnLoadRomImage, ChecksTheDeclaredLengthAgainstTheBytesCounted)
{
    const std::string begin = "... erasing ...\r\n... programming ...\r\n";
    const std::string done = "... done\r\n";
    // In the bad-token case only 0x01 counts, matching the declared 1.
    const struct {
        const char* name;
        const char* contents;
        std::string expected;
    } cases[] = {
        {"missing file", nullptr, "Error: Could not open RomImage!\r\n"},
        {"matching length",
         "const unsigned char aSeg0[] = {\n    0x01, 0x02, 0x03,\n    0xFF,0x10\n};\nunsigned long ulSeg0Length = 5;\n",
         begin + done},
        {"declared longer than counted", "    0x01, 0x02\nulSeg0Length = 3;\n",
         begin + "Error: invalid image length (f:3 / c:2)!\r\n" + done},
        // A token that is no hexadecimal value ends its line; lines without
        // the four-blank indent carry no data.
        {"parsing stops at a bad token", "    0x01, 7, 0x03\n0x04, 0x05\n  0x06\nulSeg0Length = 1;\n",
         begin + done},
        {"lines after the length are not read", "ulSeg0Length = 0;\n    0x01\n", begin + done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BSS::HAL::TEST::TestRootT root;
        EXPECT_EQ(runWith(root, c.contents), c.expected);
    }
}

} // namespace
