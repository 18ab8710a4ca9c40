// The applications' debug output on the terminal's serial port, a
// pseudo-terminal here.
#include "Cpi/CPI_Debug.h"
#include "CpiTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {


// Reads up to count bytes at the far end and returns them as text. A short read gives a shorter
// string, so the caller's comparison shows what is missing.
std::string received(CPI::TEST::PtyBedT& bed, std::size_t count)
{
    const std::vector<std::uint8_t> bytes = bed.pty.read(count, TestSupport::HANG_BOUND_MS);
    return std::string(bytes.begin(), bytes.end());
}

TEST(CpiDebugTest, FormattedTextReachesTheTerminalPort)
{
    CPI::TEST::PtyBedT bed;
    // The text comes to 4 + 1 + 1 + 2 = 8 bytes, the count read back below.
    EXPECT_EQ(CPI::TEST::captured([] { CPI::DbgPrintf("%s=%d\r\n", "rate", 5); }), "");
    EXPECT_EQ(received(bed, 8), "rate=5\r\n");
}

TEST(CpiDebugTest, TextLongerThanTheBufferIsReportedAndCut)
{
    CPI::TEST::PtyBedT bed;
    const std::string longText(600, 'x');
    // 600 characters and "|end" make 604, so the cut also takes the "|end".
    const std::string out = CPI::TEST::captured([&] { CPI::DbgPrintf("%s|end", longText.c_str()); });
    EXPECT_NE(out.find("CPI::DbgPrintf buffer overflow"), std::string::npos) << out;
    // The 511 characters that fit are written; the next text follows them.
    EXPECT_EQ(received(bed, 511), std::string(511, 'x'));

    // Exactly 511 is the longest text that passes without a report. Bytes left over from the cut
    // text would arrive ahead of these.
    const std::string fits(511, 'y');
    EXPECT_EQ(CPI::TEST::captured([&] { CPI::DbgPrintf("%s", fits.c_str()); }), "");
    EXPECT_EQ(received(bed, 511), fits);
}

TEST(CpiDebugTest, WithoutTerminalPortNothingHappens)
{
    {
        CPI::TEST::PtyBedT bed;
        // The port itself stays open, so stray output would still reach the read below.
        bed.interfaces().terminal = false;
        EXPECT_EQ(CPI::TEST::captured([] { CPI::DbgPrintf("lost %d", 1); }), "");
        EXPECT_TRUE(bed.pty.read(1, 200).empty());
    }
    // No sensor at all.
    EXPECT_EQ(CPI::TEST::captured([] { CPI::DbgPrintf("lost %d", 2); }), "");
}

} // namespace
