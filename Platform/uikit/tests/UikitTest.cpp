/*
 * Exercises the toolkit from the host's side: screenshots, recorded and replayed keys, key
 * translation, window messages, beeps and the remote port switch. A window that merely notes what
 * it is told is registered before each test, and the toolkit's answers are read from it. Running
 * state, window and beep switches are shared by the program, so the fixture resets them after each
 * test. Where the question is whether a key got through, the tests record a macro and read the
 * file, in which each accepted key is one KEY line.
 */
#include "uikit/GUI_FrameBuffer.h"
#include "uikit/GUI_GuiHost.h"
#include "uikit/GUI_KeyMacro.h"
#include "uikit/GUI_PegMessage.h"
#include "uikit/GUI_SimWindow.h"
#include "uikit/GUI_SubSystem.h"
#include "uikit/RSC_Beep.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Keeps the posted messages in order and counts the rest, so a test can check both that something
// was sent and how often.
struct RecordingWindow : GUI::SimWindowI {
    void postUserMessage(unsigned offset) override { messages.push_back(offset); }
    void screenChanged() override { ++screenChanges; }
    void beep() override { ++beeps; }
    std::vector<unsigned> messages;
    int screenChanges = 0;
    int beeps = 0;
};

class UikitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GUI::SubSystemC::SetSimWindowHandle(&m_window);
    }
    void TearDown() override
    {
        // Switching off a running toolkit posts a message to the window, so it is done while the
        // window is still registered; the pointer is cleared afterwards, before the window goes
        // with the fixture.
        GUI::SubSystemC::SetRunning(false);
        GUI::SubSystemC::SetSimWindowHandle(nullptr);
        RSC::SIMEnableBeep(true);
        RSC::SetBeepOn(true);
    }
    std::string path(const char* name) const { return (m_dir / name).string(); }

    // A file that cannot be opened gives an empty list, just as an empty file does.
    static std::vector<std::string> lines(const std::string& file)
    {
        std::ifstream in(file);
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) {
            result.push_back(line);
        }
        return result;
    }
    static void sendKey(uint16_t key)
    {
        PegMessage message = PegMessage::keyEvent(key);
        GUI::GuiKeyboardEvent(message);
    }

    TestSupport::TempDir m_dir{"uikit"};
    RecordingWindow m_window;
};

// Reads four bytes, lowest first: 36 84 03 00 gives 0x00038436, which is 230454. The top byte is
// made unsigned before the shift because a value from 0x80 up would not fit a signed int. The
// offset is not checked, so callers make sure of the size first.
uint32_t le32(const std::vector<unsigned char>& bytes, size_t offset)
{
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | uint32_t(bytes[offset + 3]) << 24;
}

TEST_F(UikitTest, ScreenshotIsA320x240BitmapStoredBottomUp)
{
    GUI::SubSystemC::SetRunning(true);
    GUI::FrameBufferC& screen = GUI::SubSystemC::GetFrameBuffer();
    EXPECT_EQ(screen.getPixel(0, 0), GUI::FrameBufferC::WHITE);
    screen.setPixel(0, 0, 0x123456);   // top left
    screen.setPixel(319, 239, 0xABCDEF); // bottom right
    // Columns end at 319, so 320 is the first one outside; the call must neither fail nor spill
    // into the next row.
    screen.setPixel(320, 0, 0);        // outside: ignored

    const std::string file = path("shot.bmp");
    ASSERT_EQ(GUI::GuiScreenShot(file.c_str()), 0);
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 54 bytes of header and three per pixel make 230454. A row has 960 bytes, a multiple of four,
    // so no padding is added. The test stops here on a wrong size, as the checks below index into
    // the bytes.
    ASSERT_EQ(bytes.size(), 54u + 320 * 240 * 3);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    EXPECT_EQ(le32(bytes, 2), bytes.size());
    EXPECT_EQ(le32(bytes, 10), 54u);
    EXPECT_EQ(le32(bytes, 18), 320u);
    EXPECT_EQ(le32(bytes, 22), 240u);
    EXPECT_EQ(bytes[28], 24);
    // The first stored row is the bottom one: its last pixel is (319, 239).
    const size_t bottomRight = 54 + 319 * 3;
    // A pixel is stored blue first, so 0xABCDEF reads EF, CD, AB.
    EXPECT_EQ(bytes[bottomRight], 0xEF);
    EXPECT_EQ(bytes[bottomRight + 1], 0xCD);
    EXPECT_EQ(bytes[bottomRight + 2], 0xAB);
    // The top row is stored last, behind 239 others.
    const size_t topLeft = 54 + 239 * 320 * 3;
    EXPECT_EQ(bytes[topLeft], 0x56);
    EXPECT_EQ(bytes[topLeft + 2], 0x12);
}

TEST_F(UikitTest, ScreenshotIntoAMissingFolderReportsTheError)
{
    EXPECT_NE(GUI::GuiScreenShot(path("missing/shot.bmp").c_str()), 0);
}

TEST_F(UikitTest, MacroRecordsKeysWhileRunningAndPlaysThemBack)
{
    const std::string macro = path("macro.txt");
    GUI::SubSystemC::SetRunning(true);
    ASSERT_EQ(GUI::GuiAddListener(macro.c_str()), 0);
    sendKey(55);
    sendKey(672);
    PegMessage notAKey = PegMessage::keyEvent(13);
    // Still carries key 13, but its type is no longer that of a key, so it must not be recorded.
    // The single KEY 13 expected below comes from the later press.
    notAKey.wType = 31;
    GUI::GuiKeyboardEvent(notAKey);
    GUI::GuiRemoveListener(2); // another listener: the recording goes on
    sendKey(13);
    GUI::GuiRemoveListener(GUI::KeyMacroC::LISTENER_ID);
    sendKey(27); // after the recording
    EXPECT_EQ(lines(macro), (std::vector<std::string>{"KEY 55", "KEY 672", "KEY 13"}));

    const std::string replay = path("replay.txt");
    // Playing is checked by recording it: replayed keys take the same way as pressed ones and
    // reach the listener, so the second file must equal the first.
    ASSERT_EQ(GUI::GuiAddListener(replay.c_str()), 0);
    std::string reason;
    ASSERT_TRUE(GUI::GuiMacroPlay(macro.c_str(), reason)) << reason;
    GUI::GuiRemoveListener(GUI::KeyMacroC::LISTENER_ID);
    EXPECT_EQ(lines(replay), lines(macro));
}

TEST_F(UikitTest, MacroFilesThatAreNotKeyListsAreRefusedWithTheLine)
{
    const std::string macro = path("bad.txt");
    // 70000 does not fit the 16-bit key code and would wrap to 4464, so the line has to be
    // refused. The unnamed stream closes at the end of the statement, and the file is complete
    // before it is played.
    std::ofstream(macro) << "KEY 13\nKEY 70000\n";
    std::string reason;
    EXPECT_FALSE(GUI::GuiMacroPlay(macro.c_str(), reason));
    EXPECT_NE(reason.find("line 2"), std::string::npos) << reason;
    EXPECT_FALSE(GUI::GuiMacroPlay(path("none.txt").c_str(), reason));
    EXPECT_NE(reason.find("cannot open"), std::string::npos) << reason;
}

TEST_F(UikitTest, KeysAreIgnoredWhileTheToolkitDoesNotRun)
{
    const std::string macro = path("macro.txt");
    // The listener can be added although the toolkit was never started; it is the keys that are
    // dropped, both direct ones and those from the host's messages.
    ASSERT_EQ(GUI::GuiAddListener(macro.c_str()), 0);
    sendKey(55);
    EXPECT_FALSE(GUI::GuiPreTranslateMessage({GUI::KeyMessageKindT::KeyDown, 112, 1}));
    GUI::GuiRemoveListener(GUI::KeyMacroC::LISTENER_ID);
    EXPECT_TRUE(lines(macro).empty());
}

TEST_F(UikitTest, PcKeysBecomeKeypadCodes)
{
    struct Case {
        uint32_t virtualKey;
        uint16_t key;
    };
    // Letters, digits and the ranges 112 to 123 and 641 to 646 keep their numbers, and 124, 640
    // and 647 test just beyond those ranges. Some keys share a code: 33 and 38 both give 606, 190
    // and 110 both give 46. 96 to 105 map to the digits, 48 to 57. A result of 0 means there is no
    // such key.
    const Case cases[] = {{'A', 65},  {'Z', 90},  {'0', 48},  {'9', 57},  {112, 112}, {123, 123}, {641, 641},
                          {646, 646}, {13, 13},   {8, 8},     {27, 27},   {32, 32},   {37, 608},  {38, 606},
                          {39, 609},  {40, 607},  {33, 606},  {34, 607},  {190, 46},  {110, 46},  {96, 48},
                          {105, 57},  {16, 0},    {124, 0},   {640, 0},   {647, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(GUI::KeyCodeOfVirtualKey(c.virtualKey), c.key) << c.virtualKey;
    }

    const std::string macro = path("macro.txt");
    GUI::SubSystemC::SetRunning(true);
    ASSERT_EQ(GUI::GuiAddListener(macro.c_str()), 0);
    EXPECT_TRUE(GUI::GuiPreTranslateMessage({GUI::KeyMessageKindT::KeyDown, 114, 1}));
    // The release is taken as well but records nothing, so KEY 114 appears once. Characters and
    // keys without a code are left to the host.
    EXPECT_TRUE(GUI::GuiPreTranslateMessage({GUI::KeyMessageKindT::KeyUp, 114, 1}));
    EXPECT_FALSE(GUI::GuiPreTranslateMessage({GUI::KeyMessageKindT::Char, 'a', 1}));
    EXPECT_FALSE(GUI::GuiPreTranslateMessage({GUI::KeyMessageKindT::KeyDown, 16, 1}));
    EXPECT_TRUE(GUI::GuiPreTranslateMessage({GUI::KeyMessageKindT::KeyDown, 643, 1}));
    GUI::GuiRemoveListener(GUI::KeyMacroC::LISTENER_ID);
    EXPECT_EQ(lines(macro), (std::vector<std::string>{"KEY 114", "KEY 643"}));
}

TEST_F(UikitTest, SwitchingOffTellsTheWindowOnce)
{
    GUI::SubSystemC::SetRunning(true);
    EXPECT_TRUE(GUI::SubSystemC::IsPegRunning());
    // Only a lower bound, since the number of redraws at the start is not part of the rule.
    EXPECT_GE(m_window.screenChanges, 1);
    GUI::SubSystemC::SetRunning(false);
    // The second call finds the toolkit already off and must not post the message again.
    GUI::SubSystemC::SetRunning(false);
    EXPECT_FALSE(GUI::SubSystemC::IsPegRunning());
    EXPECT_EQ(m_window.messages, std::vector<unsigned>{GUI::UM_SYSTEM_OFF});
}

TEST_F(UikitTest, WindowMessagesAnswers)
{
    EXPECT_EQ(GUI::GuiWndProc({GUI::WndMessageKindT::Paint, 0, 0}), GUI::WNDPROC_NORMAL);
    // The toolkit is not running here, and a touch still counts as handled.
    EXPECT_EQ(GUI::GuiWndProc({GUI::WndMessageKindT::MouseDown, 0, 0}), GUI::WNDPROC_HANDLED);
    EXPECT_EQ(GUI::GuiWndProc({GUI::WndMessageKindT::Other, 0, 0}), GUI::WNDPROC_DEFAULT);
}

TEST_F(UikitTest, BeepsReachTheWindowOnlyWhileEnabled)
{
    RSC::Beep(1);
    RSC::SIMEnableBeep(false);
    RSC::Beep(1);
    EXPECT_EQ(m_window.beeps, 1);
    // A beep needs both switches on. The counts run on from the one beep above, so the first two
    // cases stay at 1 and the last makes 2.
    const struct {
        bool host, user;
        int beeps;
    } cases[] = {{true, false, 1}, {false, true, 1}, {true, true, 2}};
    for (const auto& c : cases) {
        RSC::SIMEnableBeep(c.host);
        RSC::SetBeepOn(c.user);
        RSC::Beep(0);
        EXPECT_EQ(m_window.beeps, c.beeps) << "host " << c.host << ", user " << c.user;
    }
}

TEST_F(UikitTest, RemotePortSwitch)
{
    GUI::GuiEnableReceiveThread(true, 2);
    EXPECT_TRUE(GUI::SubSystemC::IsRemotePortEnabled());
    EXPECT_EQ(GUI::SubSystemC::GetRemotePortIndex(), 2);
    GUI::GuiEnableReceiveThread(false, 0);
    EXPECT_FALSE(GUI::SubSystemC::IsRemotePortEnabled());
}

} // namespace
