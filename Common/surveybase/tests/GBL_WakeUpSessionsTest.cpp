// The wake-up sessions' screens in the running firmware, on its session
// store: the list and the editor by key script on a clock set to a fixed
// local time, the timing rules the store enforces said as the editor's
// messages, and the editor's stored default (application archive (0, 119))
// against bytes written by hand.
#include "GBL_WakeUpController.h"
#include "GBL_WakeUpModel.h"
#include "GBL_WakeUpNewEdit.h"
#include "GBL_WakeUpSurveyApplication.h"
#include "GblFirmwareScreenKeys.h"
#include "LinkFirmwareFixture.h"
#include "StatusScreenProbe.h"
#include "uikit/tests/ScreenFixture.h"

#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tim/BSS_TIM_ModJul.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdGeneratorCollection.h"
#include "Cpi/CPI_Archive.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Wup/WUP_DataManager.h"
#include "appframe/ABL_MessageAnswers.h"
#include "appframe/tests/AblJobFixture.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_EditTime.h"
#include "uikit/GUI_Keys.h"
#include "uikit/GUI_MessageDialog.h"
#include "utilkit/UTL_TextConvert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using GBL::WakeUpControllerC;
using GBL::WakeUpNewEditControllerC;
using GBL::WakeUpNewEditTimingDlgC;
using TimingLineT = WakeUpNewEditTimingDlgC::LineT;

// Midnight at the start of the day, as a modified Julian date. The time of day is the fraction
// added to it, so adding a whole number n gives midnight n days later.
constexpr double WAKE_UP_DAY = 62929.0; // 2031-03-04
constexpr double WAKE_UP_SECONDS_PER_DAY = 86400.0;

// The firmware clock set to a local time (days).
void setWakeUpLocalClock(double localDays)
{
    // The number is local already, so it is first marked as local and then converted. The
    // conversion has to come before the subtraction below, because the epoch is a GPS date.
    BSS::TIM::ModJulC time(localDays);
    time.setTimeBase(BSS::TIM::TB_LOCAL);
    // A fatal assertion in a helper leaves only the helper: if the conversion fails, the clock
    // stays as it was, the test is marked as failed and the caller carries on.
    ASSERT_TRUE(time.toTimeBase(BSS::TIM::TB_GPS));
    // Days since the GPS epoch become milliseconds. The cast cuts off the fraction, so 0.5 is
    // added to round to the nearest millisecond; otherwise an inexact double could land one
    // millisecond early.
    const auto ms = static_cast<int64_t>((time.getDate() - BSS::TIM::ModJulC::GPS_EPOCH_MJD) *
                                             WAKE_UP_SECONDS_PER_DAY * 1000.0 +
                                         0.5);
    BSS::TIM::GpsC::fromTotalMs(ms).makeToCurrentTime();
}

double atWakeUpTime(int hours, int minutes, int seconds = 0)
{
    // The seconds are summed as integers, but the divisor is a double, so the fraction of the day
    // survives. For 10:16 that is 36960 / 86400 = 0.42778, giving 62929.42778.
    return WAKE_UP_DAY + (hours * 3600 + minutes * 60 + seconds) / WAKE_UP_SECONDS_PER_DAY;
}

// A session as the store keeps it, starting at a local time.
WUP::InfoC storedWakeUpSession(unsigned short id, double start, uint32_t duration, uint16_t executions = 1,
                               uint32_t interval = 0)
{
    WUP::InfoC info;
    info.unSessionId = id;
    info.start = BSS::TIM::ModJulC(start);
    // The base belongs to the value: without it the same number could be read as GPS time, and the
    // session would start at another moment than the tests compute with atWakeUpTime.
    info.start.setTimeBase(BSS::TIM::TB_LOCAL);
    info.duration = duration;
    info.executions = executions;
    info.interval = interval;
    // Only the mode is set here. Point id, job and the remaining fields stay as InfoC constructs
    // them, so a test that depends on one of them fills it in before storing.
    info.pointInputMode = WUP::POINT_ENTER;
    return info;
}

// Runs each test against the real session store of a running firmware, starting with no sessions
// and the clock at 10:15:20 local time on the fixed day. Tests open the list with OpenList, drive
// it with key presses, fetch the open editor with Editor, and then compare the screen with what
// the store holds. The store and the clock offset are shared state, so SetUp empties the one and
// sets the other, and TearDown puts the offset back.
class WakeUpSessionsTest : public GBL::TEST::FirmwareScreenKeys<GBL::TEST::LinkFirmwareTest> {
protected:
    void SetUp() override
    {
        GBL::TEST::LinkFirmwareTest::SetUp();
        // Message boxes do not wait for a key in this mode. A test that needs a particular answer
        // pushes it before the key press that raises the box; the others just read the logged
        // message afterwards.
        ABL::MessageAnswersC::SetHeadless(true);
        ASSERT_NE(Store(), nullptr);
        ASSERT_EQ(Store()->deleteAllWakeUpSessions(), CPI::RC_OK);
        // The 20 seconds matter: the next full minute (10:16:00) differs from the current time,
        // and 10:15:00 is already past although it lies in the current minute.
        setWakeUpLocalClock(atWakeUpTime(10, 15, 20));
    }
    void TearDown() override
    {
        // The screens go first, and the queued work they leave behind is run, while the firmware
        // they use is still up. The base class is torn down last.
        GUI::AppMgntC::Instance()->DestroyAll();
        GUI::PresentationLoopC::ProcessPending();
        // The offset is static and outlives the test, so without this reset the next test in the
        // process would start in 2031.
        BSS::TIM::GpsC::c_llSysTimeOffset = 0;
        GBL::TEST::LinkFirmwareTest::TearDown();
    }

    static WUP::DataManagerC* Store() { return GBL::WakeUpModelC::GetDataManager(); }
    static std::vector<unsigned short> StoredIds()
    {
        std::vector<unsigned short> ids;
        WUP::InfoC info;
        // The walk ends at the first code other than RC_OK, so an empty result stands for an empty
        // store as well as for a failed read. The ids come in the store's order, not sorted by
        // number: the timing test expects 7 (11:00) before 1 (11:11).
        for (long rc = Store()->getFirstWakeUpSession(info); rc == CPI::RC_OK; rc = Store()->getNextWakeUpSession(info)) {
            ids.push_back(info.unSessionId);
        }
        return ids;
    }
    static WakeUpControllerC* OpenList()
    {
        // Gives null when the command opened nothing or a controller of another type, so callers
        // assert on the result before using it.
        return dynamic_cast<WakeUpControllerC*>(GBL::TEST::openCommand(10069));
    }
    static WakeUpNewEditControllerC* Editor(WakeUpControllerC* list, long id)
    {
        // Null when no editor with this id is open. The tests use that both ways: non-null after
        // F2 or F3 proves that the editor opened, null after F1 or ESC that it closed.
        return dynamic_cast<WakeUpNewEditControllerC*>(list->GetController(id));
    }
    // The label of a soft key of the list (0 to 5 F1 to F6, 6 to 11 with
    // SHIFT); empty for a hidden key.
    static std::string KeyLabel(WakeUpControllerC* list, int index)
    {
        // A missing key and an undefined one both give the empty string, so a test can check for a
        // hidden key with a plain comparison.
        const FKDef* key = list->GetFunctionKey(index);
        return key != nullptr && key->IsDefined() ? UTL::NarrowToUtf8(key->GetLabel().View()) : std::string();
    }
    static std::string TimeShown(WakeUpNewEditTimingDlgC* page, TimingLineT line)
    {
        // Reads the text on display, not the value behind it, so the formatting is tested too.
        return UTL::NarrowToUtf8(page->GetLine(line)->GetInputCtrl()->GetDisplayStr().View());
    }
    // Chooses "enter a point id" and types the id.
    static void EnterPointId(WakeUpNewEditControllerC* editor, const char* id)
    {
        GBL::WakeUpNewEditGeneralDlgC* general = editor->GetGeneralPage();
        ASSERT_TRUE(general->SetFocusCtrl(general->GetPointInputCtrl()));
        // The loop ends only when the mode is reached. It relies on the focus set above and on the
        // right cursor key stepping through all the modes, whichever one the editor opened with.
        while (general->GetPointInputMode() != WUP::POINT_ENTER) {
            Press({GUI::KEY_CURSOR_RIGHT});
        }
        // The point control is fetched only now, because the mode decides which point line the
        // page has; one taken before the loop could belong to the earlier mode.
        Enter(general, general->GetPointCtrl(), id);
    }
};

// Follows one session from the empty list through the editor's defaults, the typed values, the
// store and the table to the default saved for the next session. Each stage builds on the one
// before, so most steps that later ones need are ASSERTs.
TEST_F(WakeUpSessionsTest, ANewSessionStartsOnTheNextMinuteAndIsStoredWithItsPointInputModeAsTheNextDefault)
{
    WakeUpControllerC* list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(KeyLabel(list, 0), GBL::TEST::tokenText(6225));
    EXPECT_EQ(KeyLabel(list, 1), GBL::TEST::tokenText(6364));
    // Indexes 2 and 3 are F3 and F4, and 9 is SHIFT with F4: edit, delete and delete all. They
    // need a session to act on, so they appear only after the first one is stored, as checked
    // further down.
    for (int hidden : {2, 3, 9}) {
        EXPECT_EQ(KeyLabel(list, hidden), "") << "key " << hidden << " with no session stored";
    }

    Press({GUI::KEY_F2});
    WakeUpNewEditControllerC* editor = Editor(list, WakeUpControllerC::eNewController);
    ASSERT_NE(editor, nullptr) << GBL::TEST::screenDump();
    EXPECT_EQ(editor->GetGeneralPage()->GetPointInputMode(), WUP::POINT_SELECT) << "the stored default of a fresh set";
    // The defaults follow from the clock: 10:15:20 is rounded up to 10:16:00, three minutes of
    // duration give the end 10:19:00, and the interval of six minutes is the duration plus the
    // three minutes the interval rule demands.
    WakeUpNewEditTimingDlgC* timing = editor->GetTimingPage();
    EXPECT_EQ(TimeShown(timing, WakeUpNewEditTimingDlgC::LINE_DATE), "04.03.2031");
    EXPECT_EQ(TimeShown(timing, WakeUpNewEditTimingDlgC::LINE_START), "10:16:00");
    EXPECT_EQ(TimeShown(timing, WakeUpNewEditTimingDlgC::LINE_DURATION), "00:03:00");
    EXPECT_EQ(TimeShown(timing, WakeUpNewEditTimingDlgC::LINE_END), "10:19:00");
    EXPECT_EQ(TimeShown(timing, WakeUpNewEditTimingDlgC::LINE_REPEAT), "1");
    EXPECT_EQ(TimeShown(timing, WakeUpNewEditTimingDlgC::LINE_INTERVAL), "00:06:00");
    GUI::ComboLineCtrlC* interval = timing->GetLine(WakeUpNewEditTimingDlgC::LINE_INTERVAL);
    EXPECT_EQ(interval->GetCtrlState(), GUI::BaseCtrlC::CS_Disabled);

    ASSERT_TRUE(editor->GetTabbedDialog()->SelectPage(WakeUpNewEditControllerC::PAGE_TIMING));
    GUI::PresentationLoopC::ProcessPending();
    // The repetitions have to be entered before the interval, since the interval line is disabled
    // while the session runs once.
    Enter(timing, timing->GetLine(WakeUpNewEditTimingDlgC::LINE_REPEAT), "2");
    EXPECT_EQ(interval->GetCtrlState(), GUI::BaseCtrlC::CS_ReadWrite) << "a repeated session has an interval";
    // Times are typed as hours, a point, then two digits each for minutes and seconds: "0.0500" is
    // five minutes. The end line follows at once, 10:16:00 + 5 min = 10:21:00.
    Enter(timing, timing->GetLine(WakeUpNewEditTimingDlgC::LINE_DURATION), "0.0500");
    EXPECT_EQ(TimeShown(timing, WakeUpNewEditTimingDlgC::LINE_END), "10:21:00");
    EXPECT_EQ(GBL::TEST::shownValue(6678).value_or("(none)"), "10:21:00");
    // One hour, which the store must hold as 3600 seconds.
    Enter(timing, interval, "1.0000");

    ASSERT_TRUE(editor->GetTabbedDialog()->SelectPage(WakeUpNewEditControllerC::PAGE_GENERAL));
    GUI::PresentationLoopC::ProcessPending();
    EnterPointId(editor, "WU1");
    Press({GUI::KEY_F1});
    // A closed editor is the sign that F1 accepted the session; on a refusal it stays open, and
    // the dump shows the screen with the reason.
    ASSERT_EQ(Editor(list, WakeUpControllerC::eNewController), nullptr) << GBL::TEST::screenDump();

    WUP::InfoC stored;
    ASSERT_EQ(Store()->getFirstWakeUpSession(stored), CPI::RC_OK);
    EXPECT_EQ(stored.unSessionId, 1);
    EXPECT_EQ(std::u16string(stored.pointId), u"WU1");
    EXPECT_EQ(stored.pointInputMode, WUP::POINT_ENTER);
    EXPECT_EQ(stored.duration, 300u);
    EXPECT_EQ(stored.executions, 2);
    EXPECT_EQ(stored.interval, 3600u);
    EXPECT_EQ(stored.active, 1);
    // The start, a local time, in the store's own terms: the MJD of
    // 2031-03-04 10:16 (python3: (date(2031,3,4) - date(1858,11,17)).days).
    BSS::TIM::ModJulC start = stored.start;
    ASSERT_TRUE(start.toTimeBase(BSS::TIM::TB_LOCAL));
    // Half a second, as a fraction of a day, absorbs the rounding of the time base conversions but
    // would still reveal a start that is off by a whole second.
    EXPECT_NEAR(start.getDate(), atWakeUpTime(10, 16), 0.5 / WAKE_UP_SECONDS_PER_DAY);

    // The table shows it, flagged as the session the clock is set for.
    GUI::ListMultiColCtrlC* table = list->GetDialog()->GetTable();
    ASSERT_EQ(table->GetRowCount(), 1);
    EXPECT_EQ(table->GetCellStr(1, GBL::WakeUpDlgC::colStartTime), StringC(u"10:16"));
    EXPECT_EQ(table->GetCellStr(1, GBL::WakeUpDlgC::colStartDate), StringC(u"04.03."));
    EXPECT_EQ(table->GetCellStr(1, GBL::WakeUpDlgC::colRepeat), StringC(u"2"));
    EXPECT_EQ(table->GetCellAddOn(1), StringC(GBL::WakeUpDlgC::ACTIVE_FLAG));
    EXPECT_EQ(KeyLabel(list, 2), GBL::TEST::tokenText(6365));
    EXPECT_EQ(KeyLabel(list, 3), GBL::TEST::tokenText(6500));
    EXPECT_EQ(KeyLabel(list, 9), GBL::TEST::tokenText(5252));

    // The mode chosen is the default of the next new session, and the
    // archive (0, 119) holds it. Header: sync, application 0, archive 119,
    // length 18 + 7, version 1, checksum -(0x77 + 0x19 + 0x01) = 0xFF6F.
    // Data: tag 8 (long) with 2, checksum -(8 + 2) = 0xFFF6.
    const std::vector<unsigned char> golden{0x9C, 0xAE, 0x00, 0x00, 0x00, 0x00, 0x77, 0x00, 0x00, 0x00, 0x19,
                                            0x00, 0x01, 0x00, 0x00, 0x00, 0x6F, 0xFF, 0x08, 0x02, 0x00, 0x00,
                                            0x00, 0xF6, 0xFF};
    // The test does not depend on which file holds the archive. Every .afg file below the
    // firmware's root is read whole and searched for the 25 bytes at any position, as a file may
    // hold other records too.
    bool found = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root.dir())) {
        if (entry.path().extension() == ".afg") {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<unsigned char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            found = found || std::search(file.begin(), file.end(), golden.begin(), golden.end()) != file.end();
        }
    }
    EXPECT_TRUE(found) << "no archive file holds the record";
    // A fresh object has to read the value back from storage, so this checks loading separately
    // from the bytes compared above.
    GBL::WakeUpConfigSetC defaults;
    defaults.LoadConfig();
    EXPECT_EQ(defaults.GetPointInputMode(), WUP::POINT_ENTER);
    // The same key opened the editor with POINT_SELECT at the start of the test; now the mode of
    // the stored session is offered instead.
    Press({GUI::KEY_F2});
    editor = Editor(list, WakeUpControllerC::eNewController);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetGeneralPage()->GetPointInputMode(), WUP::POINT_ENTER);
}

// CE on the point input line of a new session takes nothing back; the
// cursor moves on to the point line the mode chose, which stays.
TEST_F(WakeUpSessionsTest, CeOnThePointInputKeepsItsModeAndTheCursorMovesOnToThePointLine)
{
    WakeUpControllerC* list = OpenList();
    ASSERT_NE(list, nullptr);
    Press({GUI::KEY_F2});
    WakeUpNewEditControllerC* editor = Editor(list, WakeUpControllerC::eNewController);
    ASSERT_NE(editor, nullptr) << GBL::TEST::screenDump();
    GBL::WakeUpNewEditGeneralDlgC* general = editor->GetGeneralPage();
    ASSERT_TRUE(general->SetFocusCtrl(general->GetPointInputCtrl()));
    // The pointer is kept so that the comparison below notices a point line that was rebuilt, even
    // if the new one looked the same.
    GUI::ComboLineCtrlC* pointLine = general->GetPointCtrl();
    Press({GUI::KEY_CE, GUI::KEY_CURSOR_DOWN});
    EXPECT_EQ(general->GetPointInputMode(), WUP::POINT_SELECT) << GBL::TEST::screenDump();
    EXPECT_EQ(general->GetPointCtrl(), pointLine) << "the point line stays";
    EXPECT_EQ(general->GetFocusCtrl(), pointLine) << GBL::TEST::screenDump();
}

// Each point input of a new session names its choice, and the point line it
// builds (the template's text for the template choice) shows no missing text.
TEST_F(WakeUpSessionsTest, EveryPointInputOfANewSessionShowsItsTexts)
{
    WakeUpControllerC* list = OpenList();
    ASSERT_NE(list, nullptr);
    Press({GUI::KEY_F2});
    WakeUpNewEditControllerC* editor = Editor(list, WakeUpControllerC::eNewController);
    ASSERT_NE(editor, nullptr) << GBL::TEST::screenDump();
    GBL::WakeUpNewEditGeneralDlgC* general = editor->GetGeneralPage();
    std::vector<long> modes;
    // Three presses visit each of the three modes once, whichever comes first. The texts are
    // checked before the key press, so the mode the editor opened with is covered as well.
    for (int choice = 0; choice < 3; ++choice) {
        ASSERT_TRUE(general->SetFocusCtrl(general->GetPointInputCtrl())) << GBL::TEST::screenDump();
        const long mode = general->GetPointInputMode();
        modes.push_back(mode);
        const std::string texts = GBL::TEST::shownTexts();
        EXPECT_FALSE(GBL::TEST::showsMissingText(texts)) << "point input " << mode << "\n" << texts;
        Press({GUI::KEY_CURSOR_RIGHT});
    }
    // The starting mode is not part of this test, so the order of the visits is sorted away. A
    // mode seen twice or left out still makes the comparison fail.
    std::ranges::sort(modes);
    EXPECT_EQ(modes, (std::vector<long>{WUP::POINT_SELECT, WUP::POINT_ENTER, WUP::POINT_TEMPLATE}));
}

TEST_F(WakeUpSessionsTest, TheEditorSaysWhichTimingRuleASessionBreaksAndStaysOpen)
{
    // Session 7 runs 11:00 to 11:10 and again from 12:00.
    WUP::InfoC other = storedWakeUpSession(7, atWakeUpTime(11, 0), 600, 2, 3600);
    // With 600 s, two executions and an interval of 3600 s, this session takes up 11:00 to 11:10
    // and 12:00 to 12:10. The rows below are placed around the first run.
    ASSERT_EQ(Store()->newWakeUpSession(other), CPI::RC_OK);
    struct RowT {
        const char* name;
        const char* start;
        const char* duration;
        const char* repetitions;
        const char* interval;
        unsigned long message;
        const char* text; // the message's text
        TimingLineT focus;
    };
    // The clock stands at 10:15:20, so 10:15:00 is past. 11:10:59 is 59 s after the other's end
    // and is refused, while 11:11:00, a full minute after, is accepted. 10:56:30 plus 3 min ends
    // at 10:59:30, too close to 11:00. Intervals of 10 and 12 min exceed the 10 min duration by 0
    // and 2 min, less than the 3 required. The accepted row must stay last, because it changes the
    // store the others are checked against.
    const RowT rows[] = {
        {"start before now", "10.1500", "0.0300", "1", nullptr, 6002, "The start time has passed",
         WakeUpNewEditTimingDlgC::LINE_START},
        {"starting 59 s after the other's end", "11.1059", "0.0300", "1", nullptr, 6004, "Overlaps wake-up session 7",
         WakeUpNewEditTimingDlgC::LINE_START},
        {"ending 30 s before the other's start", "10.5630", "0.0300", "1", nullptr, 6004, "Overlaps wake-up session 7",
         WakeUpNewEditTimingDlgC::LINE_START},
        {"duration as long as the interval", "13.0000", "0.1000", "2", "0.1000", 6005,
         "The interval must be at least 3 minutes longer than the duration", WakeUpNewEditTimingDlgC::LINE_INTERVAL},
        {"its repetition 2 min after its own end", "10.2000", "0.1000", "2", "0.1200", 6005,
         "The interval must be at least 3 minutes longer than the duration", WakeUpNewEditTimingDlgC::LINE_INTERVAL},
        {"starting a minute after the other's end", "11.1100", "0.0300", "1", nullptr, 0, nullptr,
         WakeUpNewEditTimingDlgC::LINE_START},
    };
    WakeUpControllerC* list = OpenList();
    ASSERT_NE(list, nullptr);
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.name);
        Press({GUI::KEY_F2});
        WakeUpNewEditControllerC* editor = Editor(list, WakeUpControllerC::eNewController);
        ASSERT_NE(editor, nullptr) << GBL::TEST::screenDump();
        // The point id is filled in first, so that a missing point cannot be the reason F1 is
        // refused and the timing alone decides.
        EnterPointId(editor, "P");
        WakeUpNewEditTimingDlgC* timing = editor->GetTimingPage();
        ASSERT_TRUE(editor->GetTabbedDialog()->SelectPage(WakeUpNewEditControllerC::PAGE_TIMING));
        GUI::PresentationLoopC::ProcessPending();
        Enter(timing, timing->GetLine(WakeUpNewEditTimingDlgC::LINE_START), row.start);
        Enter(timing, timing->GetLine(WakeUpNewEditTimingDlgC::LINE_DURATION), row.duration);
        Enter(timing, timing->GetLine(WakeUpNewEditTimingDlgC::LINE_REPEAT), row.repetitions);
        // Rows that run once have no interval to type, because its line is disabled for them.
        if (row.interval != nullptr) {
            Enter(timing, timing->GetLine(WakeUpNewEditTimingDlgC::LINE_INTERVAL), row.interval);
        }
        // Messages 6004 and 6005 each occur in two rows. The count taken before F1 proves that
        // this key press logged something, so the text of an earlier row cannot pass for it.
        const std::size_t logged = loggedTexts().size();
        Press({GUI::KEY_F1});
        if (row.message == 0) {
            EXPECT_EQ(Editor(list, WakeUpControllerC::eNewController), nullptr) << GBL::TEST::screenDump();
            // The new session gets id 1 although 7 is taken, and is listed after 7 because it
            // starts later.
            EXPECT_EQ(StoredIds(), (std::vector<unsigned short>{7, 1}));
            continue;
        }
        ASSERT_EQ(Editor(list, WakeUpControllerC::eNewController), editor) << "the editor stays open";
        ASSERT_GT(loggedTexts().size(), logged);
        const std::string said = NewestMessage(row.message);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: number and text must fit exactly, whatever answer is logged after them.
        EXPECT_EQ(said.rfind("Message " + std::to_string(row.message) + ": " + row.text + " - answer", 0), 0u) << said;
        EXPECT_EQ(editor->GetTabbedDialog()->GetActivePage(), WakeUpNewEditControllerC::PAGE_TIMING);
        EXPECT_TRUE(timing->GetLine(row.focus)->HasFocus());
        EXPECT_EQ(StoredIds(), std::vector<unsigned short>{7}) << "nothing stored";
        // ESC drops the refused entry, so the next row's F2 opens a new editor with fresh defaults
        // instead of meeting this one.
        Press({GUI::KEY_ESC});
        ASSERT_EQ(Editor(list, WakeUpControllerC::eNewController), nullptr);
    }
}

// The running number as the point id template of a new session: F1 is
// refused with the wake-up editor's own message, the focus goes to the point
// input and nothing is stored.
TEST_F(WakeUpSessionsTest, ARunningNumberTemplateIsRefusedWithItsOwnMessage)
{
    constexpr long RUNNING_NUMBER = 1; // the built-in template
    CCF::IDG::IdGeneratorCollectionC* templates = QCF::CorvoConfigBaseC::getCorvoConfigurator()->getIdGeneratorCollection();
    ASSERT_NE(templates, nullptr);
    // The template is chosen before the editor opens, so that the template mode finds the running
    // number as the current one for survey points.
    ASSERT_EQ(templates->SetCurrent(RUNNING_NUMBER, CPI::ID_CAT_SURVEY_POINTS), CPI::RC_OK);
    WakeUpControllerC* list = OpenList();
    ASSERT_NE(list, nullptr);
    Press({GUI::KEY_F2});
    WakeUpNewEditControllerC* editor = Editor(list, WakeUpControllerC::eNewController);
    ASSERT_NE(editor, nullptr) << GBL::TEST::screenDump();
    GBL::WakeUpNewEditGeneralDlgC* general = editor->GetGeneralPage();
    // At most three steps, one for each mode. If the template mode cannot be reached, the
    // assertion after the loop fails instead of the test hanging.
    for (int step = 0; step < 3 && general->GetPointInputMode() != WUP::POINT_TEMPLATE; ++step) {
        ASSERT_TRUE(general->SetFocusCtrl(general->GetPointInputCtrl())) << GBL::TEST::screenDump();
        Press({GUI::KEY_CURSOR_RIGHT});
    }
    ASSERT_EQ(general->GetPointInputMode(), WUP::POINT_TEMPLATE);
    // Makes sure the refusal below is really about the running number and not about some other
    // template that happened to be current.
    ASSERT_EQ(UTL::NarrowToUtf8(general->GetPointCtrl()->GetStringInputCtrl()->GetValueStr().View()), "Running number")
        << GBL::TEST::screenDump();

    Press({GUI::KEY_F1});
    ASSERT_EQ(Editor(list, WakeUpControllerC::eNewController), editor) << "the editor stays open";
    const std::string said = NewestMessage(6001);
    EXPECT_EQ(said.rfind("Message 6001: A running number cannot be the point id of a wake-up session - answer", 0), 0u)
        << said;
    EXPECT_EQ(general->GetFocusCtrl(), general->GetPointInputCtrl());
    EXPECT_TRUE(StoredIds().empty());
}

// Takes three sessions, an hour apart, through editing, a declined delete, a confirmed delete, a
// delete the store cannot carry out and finally the delete of all. Table and store are compared
// along the way, since either could change without the other.
TEST_F(WakeUpSessionsTest, StoredSessionsAreEditedAndDeletedOneByOneOrAllAtOnce)
{
    for (WUP::InfoC session : {storedWakeUpSession(1, atWakeUpTime(11, 0), 600), storedWakeUpSession(2, atWakeUpTime(12, 0), 600),
                               storedWakeUpSession(3, atWakeUpTime(13, 0), 600)}) {
        ASSERT_EQ(Store()->newWakeUpSession(session), CPI::RC_OK);
    }
    WakeUpControllerC* list = OpenList();
    ASSERT_NE(list, nullptr);
    GUI::ListMultiColCtrlC* table = list->GetDialog()->GetTable();
    ASSERT_EQ(table->GetRowCount(), 3);
    // Session 1 has the earliest start after the clock's 10:15:20, so it alone carries the flag.
    EXPECT_EQ(table->GetCellAddOn(1), StringC(GBL::WakeUpDlgC::ACTIVE_FLAG));
    EXPECT_EQ(table->GetCellAddOn(2), StringC());

    // Editing session 2: its values are shown, the change is stored.
    ASSERT_TRUE(table->SetSelectedId(2));
    Press({GUI::KEY_F3});
    WakeUpNewEditControllerC* editor = Editor(list, WakeUpControllerC::eEditController);
    ASSERT_NE(editor, nullptr) << GBL::TEST::screenDump();
    EXPECT_EQ(UTL::NarrowToUtf8(editor->GetTitleStr().View()), GBL::TEST::tokenText(5334));
    WakeUpNewEditTimingDlgC* timing = editor->GetTimingPage();
    EXPECT_EQ(TimeShown(timing, WakeUpNewEditTimingDlgC::LINE_START), "12:00:00");
    EXPECT_EQ(TimeShown(timing, WakeUpNewEditTimingDlgC::LINE_DURATION), "00:10:00");
    ASSERT_TRUE(editor->GetTabbedDialog()->SelectPage(WakeUpNewEditControllerC::PAGE_TIMING));
    GUI::PresentationLoopC::ProcessPending();
    // The session now runs 12:30 to 12:40, still clear of session 3 at 13:00, so no timing rule
    // stands in the way.
    Enter(timing, timing->GetLine(WakeUpNewEditTimingDlgC::LINE_START), "12.3000");
    Press({GUI::KEY_F1});
    ASSERT_EQ(Editor(list, WakeUpControllerC::eEditController), nullptr) << GBL::TEST::screenDump();
    // The session is loaded again by its id, so the start compared below is the saved one and not
    // what the editor had on screen.
    ASSERT_TRUE(list->GetWakeUpModel()->LoadSession(2));
    BSS::TIM::ModJulC start = list->GetWakeUpModel()->GetInfo()->start;
    ASSERT_TRUE(start.toTimeBase(BSS::TIM::TB_LOCAL));
    EXPECT_NEAR(start.getDate(), atWakeUpTime(12, 30), 0.5 / WAKE_UP_SECONDS_PER_DAY);
    EXPECT_EQ(table->GetSelectedId(), 2);
    EXPECT_EQ(table->GetCellStr(2, GBL::WakeUpDlgC::colStartTime), StringC(u"12:30"));

    // Deleting: only the answer yes deletes; the active session deleted,
    // the next one becomes active and carries the flag.
    ASSERT_TRUE(table->SetSelectedId(1));
    // The answer must be pushed before the key, because the box is raised and answered while the
    // key press is handled. The first round with no shows that the row stays; the same key with
    // yes then removes it.
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_NO);
    Press({GUI::KEY_F4});
    EXPECT_EQ(StoredIds(), (std::vector<unsigned short>{1, 2, 3}));
    EXPECT_NE(NewestMessage(67).find("1"), std::string::npos) << NewestMessage(67);
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_F4});
    EXPECT_EQ(StoredIds(), (std::vector<unsigned short>{2, 3}));
    ASSERT_EQ(table->GetRowCount(), 2);
    // Cells are addressed by session id, not by position: session 2 is now the first row, yet it
    // is still asked for as 2.
    EXPECT_EQ(table->GetCellAddOn(2), StringC(GBL::WakeUpDlgC::ACTIVE_FLAG));

    // A session the store cannot delete (its file cannot be replaced) keeps its row.
    const std::filesystem::path file = WUP::DataManagerC::getFilePath();
    // The real file is moved aside and a directory takes its name, so the store cannot put a new
    // file there and the delete fails.
    std::filesystem::rename(file, file.string() + ".kept");
    std::filesystem::create_directory(file);
    ASSERT_TRUE(table->SetSelectedId(3));
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    Press({GUI::KEY_F4});
    EXPECT_EQ(table->GetRowCount(), 2) << "the refused session keeps its row";
    // The directory has to go before the file can take its name back. The list is then read again,
    // so the last step starts from what the restored file holds.
    std::filesystem::remove(file);
    std::filesystem::rename(file.string() + ".kept", file);
    ASSERT_EQ(Store()->loadWakeUpList(), CPI::RC_OK);

    // All at once.
    ABL::MessageAnswersC::Push(GUI::MessageDialogC::MBR_YES);
    // One yes covers all the sessions; there is no question for each. With the list empty, F3 and
    // F4 lose their labels again.
    Press({GUI::KEY_SHIFT, GUI::KEY_F4});
    EXPECT_TRUE(StoredIds().empty());
    EXPECT_EQ(table->GetRowCount(), 0);
    EXPECT_EQ(KeyLabel(list, 2), "");
    EXPECT_EQ(KeyLabel(list, 3), "");
}

TEST_F(WakeUpSessionsTest, TwentyStoredSessionsLeaveNoRoomForANewOne)
{
    for (unsigned short id = 1; id <= WUP::MAX_SESSIONS; ++id) {
        // Each session starts at midnight, one day after the previous one and the first on the day
        // after the clock's, so neither a past start nor an overlap can refuse any of the twenty.
        WUP::InfoC session = storedWakeUpSession(id, WAKE_UP_DAY + id, 600);
        ASSERT_EQ(Store()->newWakeUpSession(session), CPI::RC_OK) << id;
    }
    WakeUpControllerC* list = OpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetDialog()->GetTable()->GetRowCount(), 20);
    Press({GUI::KEY_F2});
    EXPECT_EQ(Editor(list, WakeUpControllerC::eNewController), nullptr);
    // The store being full is reported on F2, before anything is typed, and no editor opens.
    EXPECT_FALSE(NewestMessage(6000).empty());
}

TEST_F(WakeUpSessionsTest, TheStoredPointInputModeDefaultsToSelectingAPoint)
{
    GBL::WakeUpModelC model;
    struct RowT {
        const char* name;
        bool write;
        unsigned long version;
        long value;
        WUP::POINTINPUT_T expected;
    };
    // The row without an archive must come first, while the configuration set is still fresh; the
    // later rows overwrite each other's record. Value 3 counts as the template mode in version 1
    // but is ignored in version 2, and 0 is not taken as a mode, so both fall back to selecting a
    // point.
    const RowT rows[] = {
        {"no archive", false, 0, 0, WUP::POINT_SELECT},
        {"version 2", true, 2, 3, WUP::POINT_SELECT},
        {"version 1", true, 1, 3, WUP::POINT_TEMPLATE},
        {"version 1 with 0", true, 1, 0, WUP::POINT_SELECT},
    };
    for (const RowT& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.write) {
            CPI::ConfigSetArchiveC archive(0, 119, row.version);
            archive << row.value;
            ASSERT_TRUE(archive.Store());
        }
        // Id 0 stands for no session, so the model takes the mode from the stored default. Called
        // with the id of a stored session, as further down, it takes that session's mode.
        model.SetPointInputMode(0);
        EXPECT_EQ(model.GetPointInputMode(), row.expected);
    }
    // A session's own mode wins; a session not stored leaves the default.
    WUP::InfoC session = storedWakeUpSession(4, atWakeUpTime(11, 0), 600);
    session.pointInputMode = WUP::POINT_ENTER;
    ASSERT_EQ(Store()->newWakeUpSession(session), CPI::RC_OK);
    // The last row left a default that yields POINT_SELECT, so POINT_ENTER can only come from
    // session 4.
    model.SetPointInputMode(4);
    EXPECT_EQ(model.GetPointInputMode(), WUP::POINT_ENTER);
    EXPECT_FALSE(model.LoadSession(9));
    EXPECT_EQ(model.GetInfo()->unSessionId, 0) << "a session not stored leaves the working one";
}

// The run opens the session's job under the database name the job store
// gave it, byte for byte, also when that name is not ASCII.
TEST_F(WakeUpSessionsTest, TheSessionsJobIsNamedAsTheJobStoreNamesIt)
{
    // The bytes C3 A4 are one letter in UTF-8. A hex escape runs on as long as hex digits follow;
    // here the "u" ends it, so the literal holds exactly the bytes meant.
    const char* databaseName = "B\xC3\xA4ume"; // UTF-8
    (void)ABL::TEST::JobFixture::createJob(databaseName, ABL::AppSystemInfoC::DEVICE_CF_CARD, u"Trees");
    WUP::InfoC session = storedWakeUpSession(5, atWakeUpTime(11, 0), 600);
    // Six characters: the five letters and the terminating zero. The session knows the job only by
    // this name, which differs from the database name, so the expected result has to come from a
    // lookup.
    std::char_traits<char16_t>::copy(session.jobName, u"Trees", 6);
    session.jobInputDevice = GBL::WakeUpModelC::GetJobInput(ABL::AppSystemInfoC::DEVICE_CF_CARD);
    ASSERT_EQ(Store()->newWakeUpSession(session), CPI::RC_OK);

    // Neither call is given a session; the only one stored is session 5, so its job is the one
    // they must find.
    EXPECT_EQ(GBL::WakeUpSurveyApplicationC::GetMeasJobFileName(), databaseName);
    EXPECT_EQ(GBL::WakeUpSurveyApplicationC::GetMeasJobDevice(), ABL::AppSystemInfoC::DEVICE_CF_CARD);
    // The job list belongs to a shared instance, so the job is removed here and does not show up
    // in later tests.
    ABL::AppSystemInfoC::Instance()->ClearJobs();
}

} // namespace
