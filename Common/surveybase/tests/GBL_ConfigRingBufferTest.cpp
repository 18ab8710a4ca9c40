// The ring buffer page driven by key scripts: one buffer running at a
// time, a start with changed settings asking before the old files go (and
// staying stopped when they cannot), a start with the stored settings and
// a stop asking nothing, and the edit copy kept across buffers.
#include "GBL_ConfigRingBuffer.h"
#include "GblConfigScreenFixture.h"
#include "LinkFirmwareFixture.h"

#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbConfigRecorder.h"
#include "Dat/Dat_Mdb/DAT_MDB_MdbNames.h"
#include "Dat/Dat_Mdb/DAT_MDB_MultiMDBControl.h"
#include "uikit/GUI_MessageDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace GblConfigRingBufferTests {

using BufferT = QCF::RawDataRingBufferConfigC::RingBuffConfigDataT;
using Dlg = GBL::ConfigRingBufferDlgC;

class ConfigRingBufferTest : public GBL::TEST::ConfigScreenFixture {
protected:
    static QCF::RawDataRingBufferConfigC Stored()
    {
        QCF::RawDataRingBufferConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get());
        return item;
    }
    static void StoreBuffer(unsigned index, const BufferT& buffer)
    {
        QCF::RawDataRingBufferConfigC item = Stored();
        item.setBuffer(index, buffer);
        ASSERT_EQ(CPI::RC_OK, item.activate(false));
    }
    static GUI::ControllerC* ShownScreen()
    {
        auto* single = dynamic_cast<GUI::SingleControllerAppC*>(GUI::AppMgntC::Instance()->GetActiveApp());
        return single != nullptr ? single->GetSingleController() : nullptr;
    }
    static GUI::ComboLineCtrlC* Line(long id)
    {
        GUI::ControllerC* screen = ShownScreen();
        GUI::BaseDialogC* page = screen != nullptr ? screen->GetActiveDialog() : nullptr;
        return page != nullptr ? dynamic_cast<GUI::ComboLineCtrlC*>(page->Find(id, true)) : nullptr;
    }
    static std::string Key(int index)
    {
        const FKDef* key = ShownScreen()->GetFunctionKey(index);
        if (key == nullptr || !key->IsDefined()) {
            return "(none)";
        }
        return ScreenTest::Utf8(key->GetLabel().View()) + (key->IsEnabled() ? "" : " (disabled)");
    }
    static void SelectBuffer(int buffer)
    {
        for (int step = 0; step < buffer; ++step) {
            Press({GUI::KEY_CURSOR_RIGHT});
        }
    }
};

TEST_F(ConfigRingBufferTest, WhileBuffer3RunsBuffer5CannotStartButItsFilesCanGo)
{
    BufferT running;
    running.on = true;
    StoreBuffer(3, running);
    OpenScreen(new GBL::ConfigRingBufferControllerC);
    struct CaseT {
        int buffer;
        const char* f3;
        const char* f4;
        GUI::BaseCtrlC::CtrlStateT settings;
    };
    const CaseT cases[] = {
        {0, "START (disabled)", "DELETE", GUI::BaseCtrlC::CS_ReadWrite},
        {3, "STOP", "(none)", GUI::BaseCtrlC::CS_FocusUnable},
        {5, "START (disabled)", "DELETE", GUI::BaseCtrlC::CS_ReadWrite},
    };
    int shown = 0;
    for (const CaseT& c : cases) {
        SCOPED_TRACE(c.buffer);
        SelectBuffer(c.buffer - shown);
        shown = c.buffer;
        EXPECT_EQ(Key(GUI::FK_F3), c.f3);
        EXPECT_EQ(Key(GUI::FK_F4), c.f4);
        EXPECT_EQ(Line(Dlg::LINE_RATE)->GetCtrlState(), c.settings);
        EXPECT_EQ(Line(Dlg::LINE_KIND)->GetCtrlState(), c.settings);
    }
    Press({GUI::KEY_F3}); // disabled: nothing
    EXPECT_FALSE(Stored().getBuffer(5).on);
}

// Buffer 0's rate changed from 1 s to 2 s, then F3: the changed settings
// ask whether the old files may go. No leaves all as it was; yes without
// files that can be deleted (no firmware here) says so and leaves the
// buffer stopped.
TEST_F(ConfigRingBufferTest, AStartWithChangedSettingsAsksAndStaysStoppedWhenTheFilesCannotGo)
{
    ABL::MessageAnswersC::SetHeadless(true);
    OpenScreen(new GBL::ConfigRingBufferControllerC);
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT}); // kind, rate: 1 s -> 2 s
    for (const long answer : {8L, 4L}) {
        SCOPED_TRACE(answer);
        ABL::MessageAnswersC::Push(answer);
        Press({GUI::KEY_F3});
        long left = 0;
        EXPECT_FALSE(ABL::MessageAnswersC::Take(left)) << "message 1728 asked";
        EXPECT_FALSE(Stored().getBuffer(0).on);
        EXPECT_EQ(Stored().getBuffer(0).staticRate, 1000u);
        EXPECT_EQ(Key(GUI::FK_F3), "START");
    }
    EXPECT_EQ(ScreenTest::Utf8(Screen().message), "The logged files could not be deleted");
    ABL::MessageAnswersC::SetHeadless(false);
}

// The stored settings: F3 starts without asking (a question would be
// answered no, headless), F3 again stops, neither deletes anything.
TEST_F(ConfigRingBufferTest, StartingWithTheStoredSettingsAndStoppingAskNothing)
{
    ABL::MessageAnswersC::SetHeadless(true);
    OpenScreen(new GBL::ConfigRingBufferControllerC);
    SelectBuffer(2);
    Press({GUI::KEY_F3});
    EXPECT_TRUE(Stored().getBuffer(2).on);
    EXPECT_EQ(Key(GUI::FK_F3), "STOP");
    EXPECT_EQ(Line(Dlg::LINE_RATE)->GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable);
    Press({GUI::KEY_F3});
    EXPECT_FALSE(Stored().getBuffer(2).on);
    EXPECT_EQ(Key(GUI::FK_F3), "START");
    ABL::MessageAnswersC::SetHeadless(false);
}

TEST_F(ConfigRingBufferTest, EditsOfOneBufferStayWhenAnotherIsShownAndContStoresThem)
{
    BufferT zeroSplit;
    zeroSplit.fileSplitTime = BSS::TIM::GpsC(0, 0);
    StoreBuffer(1, zeroSplit);
    OpenScreen(new GBL::ConfigRingBufferControllerC);
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT, GUI::KEY_CURSOR_UP,
           GUI::KEY_CURSOR_UP}); // buffer 0 at 2 s, back on the buffer line
    SelectBuffer(1);
    EXPECT_EQ(Line(Dlg::LINE_FILE_LENGTH)->GetComboBoxCtrl()->GetSelectedId(), 1) << "0 ms shows one minute";
    EXPECT_EQ(Line(Dlg::LINE_DATA_INTERVAL), nullptr) << "kind 2: no data interval";
    Press({GUI::KEY_CURSOR_LEFT}); // back to buffer 0
    EXPECT_EQ(Line(Dlg::LINE_RATE)->GetComboBoxCtrl()->GetSelectedId(), 200) << "the edit kept";
    Press({GUI::KEY_F1});
    EXPECT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr);
    const QCF::RawDataRingBufferConfigC stored = Stored();
    EXPECT_EQ(stored.getBuffer(0).staticRate, 2000u);
    EXPECT_EQ(stored.getBuffer(0).kinematicRate, 2000u);
    EXPECT_EQ(stored.getBuffer(1).fileSplitTime.getMilliseconds(), 60000u) << "shown as one minute, stored so";
}

// The running receiver: the old files of buffer 0 lie in its ring-buffer
// directory beside those of buffer 1 and a file of another kind. A start
// with a changed rate asks 1728; yes deletes buffer 0's files on disk, and
// only those, and the buffer starts with the new rate.
class ConfigRingBufferFirmwareTest : public GBL::TEST::LinkFirmwareTest, protected ScreenTest::Keys {
protected:
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        LinkFirmwareTest::TearDown();
    }
    // The ring-buffer directory of `buffer` and the start of its files' names.
    static std::string FilesOf(unsigned char buffer, std::filesystem::path& directory)
    {
        DAT::MDB::MdbConfigRecorderC settings;
        EXPECT_EQ(DAT::MDB::MultiMDBControlC::getInstance()->getLogConfig(buffer, settings), CPI::RC_OK);
        char path[CDT::FIL::PathMapC::PATH_CAPACITY] = {};
        EXPECT_TRUE(CDT::FIL::PathMapC::getPath(settings.getStorageMedia(), 111, path));
        directory = path;
        char base[DAT::MDB::RING_BASE_SIZE];
        const char16_t* id = settings.getInstrumentId();
        DAT::MDB::makeRingBufferBase(id[0] != 0 ? id : u"0000", buffer, base);
        return base;
    }
    static std::set<std::string> FilesIn(const std::filesystem::path& directory)
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(ConfigRingBufferFirmwareTest, YesToTheQuestionDeletesTheBuffersOldFilesOnDisk)
{
    std::filesystem::path directory;
    const std::string buffer0 = FilesOf(0, directory);
    std::filesystem::path other;
    const std::string buffer1 = FilesOf(1, other);
    ASSERT_EQ(other, directory);
    std::filesystem::create_directories(directory);
    for (const std::string& name : {buffer0 + ".m00", buffer0 + ".i00", buffer0 + ".m01", buffer0 + ".i01",
                                    buffer1 + ".m00", std::string("notes.txt")}) {
        std::ofstream(directory / name) << "logged before";
    }

    auto* app = new GUI::SingleControllerAppC;
    ASSERT_TRUE(app->SetController(new GBL::ConfigRingBufferControllerC));
    ASSERT_TRUE(GUI::AppMgntC::Instance()->SetActiveApp(app));
    GUI::PresentationLoopC::ProcessPending();
    Press({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_RIGHT}); // kind, rate: 1 s -> 2 s
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_F3});

    long left = 0;
    EXPECT_FALSE(ABL::MessageAnswersC::Take(left)) << "message 1728 asked";
    // The started buffer may have begun its first files already: none of
    // buffer 0 holds what was logged before.
    const std::set<std::string> files = FilesIn(directory);
    for (const std::string& name : files) {
        if (name.rfind(buffer0 + ".", 0) == 0) {
            std::ifstream in(directory / name);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_NE(text, "logged before") << name << " of buffer 0 is still there";
        }
    }
    EXPECT_EQ(files.count(buffer0 + ".m01"), 0u);
    EXPECT_EQ(files.count(buffer1 + ".m00"), 1u) << "buffer 1's files stay";
    EXPECT_EQ(files.count("notes.txt"), 1u);
    QCF::RawDataRingBufferConfigC stored;
    ASSERT_EQ(CPI::RC_OK, stored.get());
    EXPECT_TRUE(stored.getBuffer(0).on);
    EXPECT_EQ(stored.getBuffer(0).staticRate, 2000u);
}

} // namespace GblConfigRingBufferTests
