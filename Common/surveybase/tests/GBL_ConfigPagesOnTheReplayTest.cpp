// The occupation and logging pages' settings at work on the replay of the
// real baseline: seven positions entered on the point occupation page's
// positions page stop screen 114's occupation after seven epochs, and the
// logging page's "Static only" at "60.0s" records the occupation's epochs,
// and only those, 60 s apart in the survey's raw-data file, read back from
// the disk (the recording's epochs are 30 s apart: every other one).
#include "GblSurveyScreen.h"
#include "SurveyReplayFixture.h"

#include "Dat/Dat_Mdb/DAT_MDB_MdbRecords.h"
#include "Dat/Dat_Mdb/tests/MdbTestSupport.h"
#include "GBL_ConfLog.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "Qcf/QCF_RawDataLogConfig.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_Keys.h"
#include "uikit/tests/ScreenFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cctype>
#include <string>
#include <vector>

namespace GblConfigPagesOnTheReplayTests {

class ConfigPagesOnTheReplayTest : public GBL::TEST::SurveyReplayTest {
protected:
    void TearDown() override
    {
        ABL::MessageAnswersC::Clear();
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        ABL::TEST::JobFixture::system().ClearJobs();
        GBL::TEST::SurveyReplayTest::TearDown();
    }

    // Opens the page of controller command `command` on the active set.
    static void OpenPage(unsigned long command)
    {
        ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(command));
        GUI::PresentationLoopC::ProcessPending();
    }
    // The line `id` of the page shown (a sub-page when one is open).
    static GUI::ComboLineCtrlC* Line(long id)
    {
        GUI::ApplicationC* app = GUI::AppMgntC::Instance()->GetActiveApp();
        GUI::ControllerC* screen = app != nullptr ? app->GetActiveController() : nullptr;
        GUI::BaseDialogC* page = screen != nullptr ? screen->GetActiveDialog() : nullptr;
        return page != nullptr ? dynamic_cast<GUI::ComboLineCtrlC*>(page->Find(id, true)) : nullptr;
    }
    static std::string Shows(long id)
    {
        const GUI::ComboLineCtrlC* line = Line(id);
        return line != nullptr ? ScreenTest::Utf8(line->GetInputCtrl()->GetDisplayStr().View()) : "(no line)";
    }
    // Steps the focused choice line `id` to the right until it shows `text`.
    static void StepTo(long id, const std::string& text)
    {
        for (int step = 0; step < 25 && Shows(id) != text; ++step) {
            GBL::TEST::pressKeys({GUI::KEY_CURSOR_RIGHT});
        }
        ASSERT_EQ(Shows(id), text);
    }

    // The raw-data files of the survey on the drives (ring buffers aside).
    std::vector<std::filesystem::path> SurveyLogFiles() const
    {
        std::vector<std::filesystem::path> files;
        // "<name>.mNN", NN the file's number.
        const auto isMdb = [](const std::string& name) {
            const std::size_t n = name.size();
            return n > 4 && name[n - 4] == '.' && std::tolower(static_cast<unsigned char>(name[n - 3])) == 'm' &&
                   std::isdigit(static_cast<unsigned char>(name[n - 2])) != 0 &&
                   std::isdigit(static_cast<unsigned char>(name[n - 1])) != 0;
        };
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root.dir())) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && isMdb(name) && name.rfind("rb", 0) != 0) {
                files.push_back(entry.path());
            }
        }
        return files;
    }
};

TEST_F(ConfigPagesOnTheReplayTest, SevenPositionsStopTheOccupationAndStaticOnlyLogsItsEpochsAtTheRate)
{
    // Point occupation (command 222): auto stop yes, the criterion
    // positions, its page 7, CONT, CONT.
    ASSERT_NO_FATAL_FAILURE(OpenPage(222));
    GBL::TEST::pressKeys({GUI::KEY_CURSOR_DOWN, GUI::KEY_CURSOR_DOWN});
    ASSERT_NO_FATAL_FAILURE(StepTo(3, "Yes"));
    GBL::TEST::pressKeys({GUI::KEY_CURSOR_DOWN});
    ASSERT_NO_FATAL_FAILURE(StepTo(4, "Positions"));
    GBL::TEST::pressKeys({GUI::KEY_F3});
    for (const char c : std::string("7")) {
        GUI::PresentationLoopC::PostKey(static_cast<uint16_t>(c));
    }
    GBL::TEST::pressKeys({GUI::KEY_ENTER, GUI::KEY_F1, GUI::KEY_F1});
    ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "the page closed";
    QCF::OccupationConfigC occupation;
    ASSERT_EQ(CPI::RC_OK, occupation.get());
    ASSERT_TRUE(occupation.m_bAutoStop);
    ASSERT_EQ(occupation.m_ucRealtimeStop, QCF::NUM_POS_INDICATOR);
    ASSERT_EQ(occupation.m_usNumberOfPositions, 7);

    // Raw-data logging (command 219): "Static only" at "60.0s", CONT.
    ASSERT_NO_FATAL_FAILURE(OpenPage(219));
    ASSERT_NO_FATAL_FAILURE(StepTo(GBL::ConfLogDlgC::LINE_MODE, "Static only"));
    GBL::TEST::pressKeys({GUI::KEY_CURSOR_DOWN});
    ASSERT_NO_FATAL_FAILURE(StepTo(GBL::ConfLogDlgC::LINE_RATE, "60.0s"));
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "the page closed";
    QCF::RawDataLogConfigC logging;
    ASSERT_EQ(CPI::RC_OK, logging.get());
    ASSERT_EQ(logging.getData().logMode, 1);
    ASSERT_EQ(logging.getData().staticRate, 60000u);

    // Screen 114 on a new job, the survey logging as the set says.
    ASSERT_TRUE(startOrbits());
    ASSERT_NO_FATAL_FAILURE(GBL::TEST::activateSurveyJob("AUTOSTOP"));
    GBL::SurveyControllerC* screen = GBL::TEST::openSurveyScreen();
    ASSERT_NE(screen, nullptr);
    GBL::SurveyController()->activateSurvey();
    ASSERT_TRUE(TestSupport::eventually([] { return GBL::SurveyController()->isLoggingRawData(); }));
    screen->GetModel()->SetPointId(u"A7", true);
    constexpr std::size_t START_EPOCH = 10;
    for (std::size_t k = 0; k < START_EPOCH; ++k) {
        ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
    }
    GUI::PresentationLoopC::ProcessPending();
    GBL::TEST::pressKeys({GUI::KEY_F1});
    ASSERT_EQ(screen->GetSurveyState(), GBL::SS_Occupying);

    // Epoch by epoch until the occupation stopped by itself.
    int occupied = 0;
    for (std::size_t k = START_EPOCH; k < m_rover.epochs.size() && screen->GetSurveyState() == GBL::SS_Occupying; ++k) {
        ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
        ++occupied;
        const auto counted = [&](unsigned long epochs) {
            return screen->GetSurveyState() != GBL::SS_Occupying || screen->GetModel()->GetStaticEpochs() >= epochs;
        };
        deliverUntil([&] { return counted(static_cast<unsigned long>(occupied)); });
        if (counted(occupation.m_usNumberOfPositions)) {
            deliverUntil([&] { return screen->GetSurveyState() != GBL::SS_Occupying; });
        }
    }
    EXPECT_EQ(screen->GetSurveyState(), GBL::SS_Stopped);
    EXPECT_EQ(occupied, 7) << "the occupation stopped after seven epochs";
    constexpr int64_t WEEK_MS = 604800000;
    const auto msOfWeek = [&](std::size_t k) {
        return static_cast<uint32_t>(m_rover.epochs.at(k).time.getTotalMs() % WEEK_MS);
    };
    const uint32_t firstStatic = msOfWeek(START_EPOCH);
    const uint32_t lastStatic = msOfWeek(START_EPOCH + static_cast<std::size_t>(occupied) - 1);
    ASSERT_EQ(msOfWeek(START_EPOCH + 1) - firstStatic, 30000u) << "the recording's interval";

    // Moving again: no epoch is logged any more. The file read back.
    for (std::size_t k = START_EPOCH + occupied; k < START_EPOCH + occupied + 4; ++k) {
        ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
    }
    GUI::AppMgntC::Instance()->DestroyAll();
    GUI::PresentationLoopC::ProcessPending();
    GBL::SurveyController()->deactivateSurvey();
    ASSERT_TRUE(TestSupport::eventually([] { return !GBL::SurveyController()->isLoggingRawData(); }));
    const std::vector<std::filesystem::path> files = SurveyLogFiles();
    ASSERT_EQ(files.size(), 1u) << "one survey log";
    const DatTest::FileT file = DatTest::readMdb(files.front());
    EXPECT_TRUE(file.clean);
    std::vector<uint32_t> epochs;
    for (const DatTest::RecordT& record : file.records) {
        if (record.id == DAT::MDB::MDB_OBSERVATION) {
            epochs.push_back(DatTest::get32(record.payload, 2));
        }
    }
    ASSERT_GE(epochs.size(), 3u) << "seven epochs 30 s apart, every other one logged";
    EXPECT_LE(epochs.size(), 4u);
    for (std::size_t i = 0; i < epochs.size(); ++i) {
        EXPECT_GE(epochs[i], firstStatic) << "only while static: epoch " << i;
        EXPECT_LE(epochs[i], lastStatic) << "only while static: epoch " << i;
        if (i > 0) {
            EXPECT_EQ(epochs[i] - epochs[i - 1], 60000u) << "epoch " << i;
        }
    }
}

} // namespace GblConfigPagesOnTheReplayTests
